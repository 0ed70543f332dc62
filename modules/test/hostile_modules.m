% Drives every module in MEXDIR with generated bad and edge arguments: every argument count from
% 0 to 6, one hostile value in each position of a plausible call, and seeded random mixtures.
% Each call either returns or raises a host error; where the host's own function answers the same
% call (sub2ind, ind2sub; imdilate, imerode, imreconstruct within what the modules document as
% equal), the answers must be equal. Prints one summary line per module and a total
% ("hostile: N calls, ...") that scripts/test-hostile.sh looks for; a crash ends the host first.
function hostile_modules (mexdir)
  pkg load image
  rand ("seed", 12); randn ("seed", 12);
  files = dir (fullfile (mexdir, "*.mex"));
  assert (numel (files) > 0, "hostile_modules: no modules in %s", mexdir);
  pool = hostile_values ();
  total = 0; returned = 0; refused = 0; compared = 0;
  % nd_threads comes last: its hostile calls change the count the other modules run on.
  names = sort (cellfun (@(f) f(1:end-4), {files.name}, "UniformOutput", false));
  names = [names(! strcmp (names, "nd_threads")), names(strcmp (names, "nd_threads"))];
  threads = 1;
  if (any (strcmp (names, "nd_threads")))
    threads = nd_threads ();
  end
  for f = 1:numel (names)
    name = names{f};
    base = plausible_call (name);
    calls = {};
    % Argument counts 0 to 6 (plausible values, then pool values), each with 0 to 3 outputs.
    for n = 0:6
      args = cell (1, n);
      for k = 1:n
        if (k <= numel (base)) args{k} = base{k}; else args{k} = pool{k}; end
      end
      for nout = 0:3
        calls{end+1} = {nout, args};
      end
    end
    % One hostile value in each position of the plausible call, and one position past it.
    for p = 1:(numel (base) + 1)
      for v = 1:numel (pool)
        args = base;
        args{p} = pool{v};
        calls{end+1} = {1 + (p == 2 && strcmp (name, "nd_ind2sub")), args};
      end
    end
    % Seeded mixtures of plausible and hostile values.
    mix = [base, pool];
    for t = 1:300
      n = randi ([0 4]);
      pick = randi (numel (mix), 1, 4);
      calls{end+1} = {randi([0 3]), mix(pick(1:n))};
    end
    calls = [calls, targeted_calls(name)];

    ok = 0; err = 0;
    for c = 1:numel (calls)
      nout = calls{c}{1};
      args = calls{c}{2};
      out = cell (1, nout);
      try
        [out{:}] = feval (name, args{:});
        ok += 1;
        compared += check_against_host (name, args, out);
      catch e
        if (strncmp (e.message, "hostile:", 8))
          rethrow (e);
        end
        err += 1;
      end
    end
    printf ("hostile %s: %d calls, %d returned, %d raised a host error\n", name, numel (calls), ok, err);
    total += numel (calls); returned += ok; refused += err;
  end
  printf ("hostile: the modules ran on %d threads (NDARRAY_THREADS=%s)\n", threads, getenv ("NDARRAY_THREADS"));
  printf ("hostile: %d calls into %d modules, %d returned (%d checked against the host), %d raised a host error, no crash\n", ...
          total, numel (files), returned, compared, refused);
end

% A call that the module accepts; the hostile values replace one argument at a time.
function base = plausible_call (name)
  switch (name)
    case "nd_sub2ind"
      base = {[3 4 5], 2, 3, 4};
    case "nd_ind2sub"
      base = {[3 4 5], [7 60]};
    case {"nd_imdilate", "nd_imerode"}
      base = {uint8(magic (4)), ones(3)};
    case "nd_imreconstruct"
      base = {uint8([1 2 0; 3 4 0]), uint8([5 5 5; 5 5 5]), 8};
    case "nd_threads"
      base = {2};
    otherwise
      base = {1, 1};
  end
end

% Values of every class and shape, and edge values of each.
function pool = hostile_values ()
  pool = {[], zeros(0, 3), zeros(3, 0, 2), zeros(1, 1, 0), 0, 1, -1, 0.5, NaN, Inf, -Inf, ...
          [NaN 2], [Inf 3], 2^31, 2^31 - 1, 2^32, 2^53, 1e300, -1e300, realmax, realmin, ...
          [2^31 2], [2^16 2^16], [65536 32768], [1e9 1e9 1e9], [0 3], [3 0 2], -[3 4], ...
          [1.5 2], ones(1, 40), 2 * ones(1, 33), [3 4 5], [1 2; 3 4], ones(3, 3, 3), ...
          reshape(1:24, 2, 3, 4), NaN(2, 2), Inf(3), -ones(2), ...
          int8(-5), uint8(255), int16([1 2 3]), uint16(7), int32([2 3]), uint32(2^32 - 1), ...
          intmax("int32"), intmin("int32"), intmax("int64"), intmin("int64"), ...
          intmax("uint64"), uint8(magic (5)), uint16(magic (4)), int16(-magic (3)), ...
          single(NaN), single([3 4]), single(Inf(2)), single(magic (4)), ...
          true, false, logical([1 0 1]), true(3), false(2, 2, 2), rand(4, 5, 3) > 0.5, ...
          "abc", "", ["ab"; "cd"], {1, 2}, {}, {[3 4], 1}, struct("a", 1), struct([]), ...
          struct("a", {1, 2}), @sin, @(x) x, sparse([1 0; 0 1]), sparse(3, 3), ...
          sparse(logical([1 0 1])), 1 + 2i, complex(1, 0), [1 2] + 1i, complex(uint8(3), uint8(1)), ...
          single(1i), uint8(ones(2, 3)), uint8(ones(3, 2)), uint8(ones(4, 4, 2)), ...
          double(magic (4)), single(ones(3, 3))};
end

% Calls aimed at one module: marker and mask of different sizes and classes, huge dimensions.
function calls = targeted_calls (name)
  calls = {};
  switch (name)
    case "nd_imreconstruct"
      a = uint8(magic (4));
      for other = {uint8(ones(3)), uint8(ones(4, 4, 2)), uint16(a), single(a), a', ...
                   uint8(ones(1, 16)), uint8(zeros(0, 4)), zeros(4), logical(a), a(:, 1:3)}
        calls{end+1} = {1, {a, other{1}}};
        calls{end+1} = {1, {other{1}, a}};
        for conn = {4, 6, 8, 18, 26, 0, -1, 5, NaN, Inf, 2^40, [4 8], "8", ones(3), true(3, 3, 3), ...
                    1, true, ones(3, 1), ones(1, 3), zeros(3), [0 1 0; 1 0 1; 0 1 0], ...
                    [1 0 0; 0 1 0; 0 0 0], 2 * ones(3), NaN(3), ones(3, 3, 3, 3), ones(3, 3, 1, 3), ...
                    int8(ones(3)), sparse(ones(3)), ones(3) + 1i, {ones(3)}, strel("square", 3), ...
                    struct("conn", ones(3))}
          calls{end+1} = {1, {a, a, conn{1}}};
          calls{end+1} = {1, {other{1}, a, conn{1}}};
        end
      end
      calls{end+1} = {1, {zeros(0, 0, 'uint8'), zeros(0, 0, 'uint8')}};
      calls{end+1} = {1, {true(2, 3, 4), true(2, 3, 4), 26}};
      calls{end+1} = {1, {single([NaN Inf; -Inf 0]), single([Inf Inf; Inf Inf])}};
      calls{end+1} = {1, {[NaN 1; 2 3], [NaN NaN; 5 5]}};
    case {"nd_imdilate", "nd_imerode"}
      a = uint8(magic (5));
      for se = {ones(3), ones(1, 9), ones(9, 1), true(3, 3, 3), zeros(3), [], ones(0, 3), ...
                ones(4), ones(2, 2), NaN(3), Inf(3), -ones(3), 2 * ones(3), uint8(ones(3)), ...
                logical(eye(5)), ones(7, 7, 7), ones(1, 1, 1, 3), "se", {1}, sparse(ones(3))}
        calls{end+1} = {1, {a, se{1}}};
        calls{end+1} = {1, {zeros(0, 5, 'uint8'), se{1}}};
        calls{end+1} = {1, {single([NaN Inf -Inf]), se{1}}};
        calls{end+1} = {1, {true(3, 3, 3), se{1}}};
      end
      % Structuring elements as objects, and things that look like them; the shape argument.
      for se = {strel("square", 3), strel("octagon", 3), getsequence(strel("square", 4)), ...
                strel("arbitrary", true(3), magic(3)), strel("ball", 2, 2), ...
                strel("arbitrary", []), strel("arbitrary", true(3, 3, 3)), ...
                struct("nhood", true(3), "height", zeros(3), "flat", true), ...
                struct("nhood", {true(3), true(2)}), {strel("square", 3)}, containers.Map(), @strel}
        for shape = {"same", "full", "valid", "Full", "", "fullx", ["full"; "same"], {"full"}, 3, ...
                     strel("square", 3)}
          calls{end+1} = {1, {a, se{1}, shape{1}}};
          calls{end+1} = {1, {true(4, 5), se{1}, shape{1}}};
          calls{end+1} = {1, {single([NaN Inf -Inf]), se{1}, shape{1}}};
        end
        calls{end+1} = {1, {zeros(0, 5, "uint8"), se{1}, "full"}};
        calls{end+1} = {1, {int8(magic (4)), se{1}, "valid"}};
      end
    case "nd_sub2ind"
      for dims = {[2^31 2], [2^30 4], [46341 46341], [65536 32768], [1e10 1], ...
                  [Inf 3], [NaN 3], [0 3], [-3 4], [3.5 4], int64([2^40 2]), uint64([3 4])}
        calls{end+1} = {1, {dims{1}, 1, 1}};
        calls{end+1} = {1, {dims{1}, [1 2], [1 2]}};
        calls{end+1} = {1, {dims{1}, 2^31, 1}};
      end
    case "nd_ind2sub"
      for dims = {[2^31 2], [2^30 4], [46341 46341], [65536 32768], [1e10 1], ...
                  [Inf 3], [NaN 3], [0 3], [-3 4], [3.5 4], int64([2^40 2]), uint64([3 4])}
        calls{end+1} = {2, {dims{1}, 1}};
        calls{end+1} = {2, {dims{1}, [1 2^31]}};
        calls{end+1} = {3, {dims{1}, 2^53}};
      end
  end
end

% Where the host's own function answers the same call, the module's answer must equal it.
% Returns 1 when a comparison was made.
function n = check_against_host (name, args, out)
  n = 0;
  switch (name)
    case "nd_sub2ind"
      host = @sub2ind;
    case "nd_ind2sub"
      host = @ind2sub;
    case {"nd_imdilate", "nd_imerode", "nd_imreconstruct"}
      % The image package is the reference where the modules document equal results: arrays of
      % the six classes without NaN, 0/1 neighbourhoods of no more dimensions than the array, and
      % a marker of the mask's class and size that nowhere exceeds it.
      if (! comparable_morphology (name, args))
        return;
      end
      host = str2func (name(4:end));
    otherwise
      return;
  end
  nout = max (1, numel (out));
  expected = cell (1, nout);
  try
    [expected{:}] = host (args{:});
  catch
    return;
  end
  if (isempty (out))
    return;
  end
  for k = 1:numel (out)
    if (! isequal (double (out{k}), double (expected{k})))
      error ("hostile: %s disagrees with the host for output %d", name, k);
    end
  end
  n = 1;
end

function ok = comparable_morphology (name, args)
  ok = false;
  classes = {"logical", "uint8", "uint16", "int16", "single", "double"};
  if (numel (args) < 2)
    return;
  end
  a = args{1}; b = args{2};
  plain = @(x) (isnumeric (x) || islogical (x)) && isreal (x) && ! issparse (x) && ! isempty (x);
  if (! plain (a) || ! plain (b) || ! any (strcmp (class (a), classes)) || any (isnan (a(:))))
    return;
  end
  if (strcmp (name, "nd_imreconstruct"))
    ok = numel (args) == 2 && strcmp (class (a), class (b)) && isequal (size (a), size (b)) ...
         && ! any (isnan (b(:))) && all (a(:) <= b(:));
  else
    ok = numel (args) == 2 && all (b(:) == 0 | b(:) == 1) && ndims (b) <= ndims (a);
  end
end
