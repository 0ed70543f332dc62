% nd_imreconstruct against the image package's imreconstruct: every supported class, 1-D to 4-D,
% every connectivity and the default, markers above the mask, class extremes, long propagation
% paths, and bad arguments.
pkg load image
rand('seed', 11); randn('seed', 11);

function A = random_array(cls, sz)
  switch cls
    case 'logical'
      A = rand(sz) > 0.4;
    case {'single', 'double'}
      A = cast(round(randn(sz) * 100) / 4, cls);
      n = numel(A);
      A(randperm(n, min(n, 2))) = Inf;
      A(randperm(n, min(n, 2))) = -Inf;
      A(randperm(n, min(n, 1))) = realmax(cls);
      A(randperm(n, min(n, 1))) = -realmax(cls);
    otherwise
      % randi draws from at most 2^53 values: 64-bit classes get their extremes below.
      A = cast(randi([max(double(intmin(cls)), -2^51) min(double(intmax(cls)), 2^51)], sz), cls);
      n = numel(A);
      A(randperm(n, min(n, 2))) = intmin(cls);
      A(randperm(n, min(n, 2))) = intmax(cls);
  end
end

function compare(marker, mask, conn, what)
  if (isempty(conn))
    want = imreconstruct(marker, mask);
    got = nd_imreconstruct(marker, mask);
    conn = 'default';
  else
    want = imreconstruct(marker, mask, conn);
    got = nd_imreconstruct(marker, mask, conn);
  end
  if (! isequal(got, want) || ! strcmp(class(got), class(want)))
    error('nd_imreconstruct differs from imreconstruct: %s, class %s, size %s, conn %s', what, ...
          class(mask), mat2str(size(mask)), num2str(conn));
  end
end

% Markers: below the mask (the mask minus a step, or the mask where a sparse set of seeds is),
% and an independent random array, partly above the mask (clipped to it).
function markers = markers_for(mask)
  cls = class(mask);
  if (islogical(mask))
    below = mask & (rand(size(mask)) > 0.9);
    other = rand(size(mask)) > 0.8;
  else
    if (isinteger(mask))
      step = cast(double(intmax(cls)) / 8, cls);
      low = intmin(cls);
    else
      step = cast(40, cls);
      low = -Inf;
    end
    below = mask - step;  % integer classes saturate at their minimum
    seeds = repmat(cast(low, cls), size(mask));
    pick = rand(size(mask)) > 0.97;
    seeds(pick) = mask(pick);
    markers = {below, seeds, random_array(cls, size(mask))};
    return;
  end
  markers = {below, other};
end

classes = {'logical', 'uint8', 'int8', 'uint16', 'int16', 'uint32', 'int32', 'uint64', 'int64', 'single', 'double'};
sizes = {[1 23], [19 1], [14 11], [9 8 7], [5 6 4 3], [2 3], [3 2 2], [1 4 3], [2 1 3 2]};
% Connectivity arrays as conndef gives them, 2-D to 4-D, a column, the centre alone, and
% symmetric masks of other shapes (more dimensions than the arrays: their centre slice counts).
sym = rand(3, 3, 3) > 0.5;
sym = sym | flip(flip(flip(sym, 1), 2), 3);
sym(2, 2, 2) = true;
conns = {[], 4, 8, 6, 18, 26, conndef(2, 'minimal'), conndef(2, 'maximal'), ...
         conndef(3, 'minimal'), conndef(4, 'minimal'), conndef(4, 'maximal'), ones(3, 1), ...
         [1 0 0; 0 1 0; 0 0 1], int8([0 0 1; 0 1 0; 1 0 0]), sym, 1, true};
for c = 1:numel(classes)
  for s = 1:numel(sizes)
    mask = random_array(classes{c}, sizes{s});
    markers = markers_for(mask);
    for m = 1:numel(markers)
      for k = 1:numel(conns)
        compare(markers{m}, mask, conns{k}, sprintf('marker %d', m));
      end
    end
  end
end

% Long propagation: a serpentine corridor, along dimension 0 and along dimension 1, in 2-D and
% through the planes of a volume; the marker is one seed at the start.
S = zeros(40, 39);
S(:, 1:2:end) = 1;
for j = 2:2:38
  S(1 + (mod(j / 2, 2) == 1) * 39, j) = 1;
end
V = zeros(40, 39, 5);
V(:, :, [1 3 5]) = repmat(S, [1 1 3]);
V(1, 39, 2) = 1;
V(1, 1, 4) = 1;
for cls = {'uint8', 'int16', 'single', 'double'}
  for shape = {S, S.', V}
    mask = cast(shape{1}, cls{1}) .* cast(randi([50 100], size(shape{1})), cls{1});
    marker = zeros(size(mask), cls{1});
    marker(1) = 120;
    for k = 1:numel(conns)
      if (ndims(mask) == 2 || isempty(conns{k}) || conns{k} > 8)
        compare(marker, mask, conns{k}, 'serpentine');
      end
    end
  end
end
compare(S > 0 & false, S > 0, 4, 'serpentine, logical, no seed');
seed = false(size(V)); seed(1) = true;
compare(seed, V > 0, 26, 'serpentine, logical');

% Constant arrays at the class extremes, and a marker at the maximum over a mask at the minimum.
for c = 1:numel(classes)
  cls = classes{c};
  if (strcmp(cls, 'logical'))
    lo = false; hi = true;
  elseif (any(strcmp(cls, {'single', 'double'})))
    lo = -Inf; hi = Inf;
  else
    lo = intmin(cls); hi = intmax(cls);
  end
  for v = {lo, hi}
    A = repmat(cast(v{1}, cls), 6, 5, 3);
    compare(A, A, [], 'constant extreme');
  end
  compare(repmat(cast(hi, cls), 6, 5), repmat(cast(lo, cls), 6, 5), 8, 'marker above mask');
  mask = repmat(cast(hi, cls), 7, 6);
  marker = repmat(cast(lo, cls), 7, 6);
  marker(4, 3) = hi;
  compare(marker, mask, 4, 'one seed at the maximum');
end
% Outputs of 16384 elements and more are made by the host's own functions, for every class: the
% result is right, and a second call makes a second array (the first one keeps its values).
for c = 1:numel(classes)
  mask = random_array(classes{c}, [40 30 20]);
  markers = markers_for(mask);
  compare(markers{1}, mask, [], 'large');
  first = nd_imreconstruct(markers{1}, mask);
  second = nd_imreconstruct(markers{end}, mask);
  if (! isequal(first, imreconstruct(markers{1}, mask)) || ! isequal(second, imreconstruct(markers{end}, mask)))
    error('nd_imreconstruct: a second large output changed the first (class %s)', classes{c});
  end
end

% Empty arrays keep their size and class.
for c = 1:numel(classes)
  A = random_array(classes{c}, [0 3]);
  compare(A, A, [], 'empty');
end

% Bad arguments: the error reaches the host, which keeps running.
bad = {
  {@() nd_imreconstruct(uint8(1))}, 'expected 2 to 3 inputs';
  {@() nd_imreconstruct(uint8(1), uint8(1), 8, 1)}, 'expected 2 to 3 inputs';
  {@() nd_imreconstruct(uint8(magic(3)), magic(3))}, 'MARKER and MASK must be of the same class';
  {@() nd_imreconstruct(true(3), uint8(magic(3)))}, 'MARKER and MASK must be of the same class';
  {@() nd_imreconstruct(uint8(ones(3, 4)), uint8(ones(4, 3)))}, 'MARKER and MASK must be of the same size';
  {@() nd_imreconstruct(ones(3, 3, 2), ones(3, 3))}, 'MARKER and MASK must be of the same size';
  {@() nd_imreconstruct(complex(int32(magic(3)), int32(1)), int32(magic(3)))}, 'MARKER must be a real non-sparse array';
  {@() nd_imreconstruct(magic(3), magic(3) + 1i)}, 'MASK must be a real non-sparse array';
  {@() nd_imreconstruct(sparse(magic(3)), sparse(magic(3)))}, 'MARKER must be a real non-sparse array';
  {@() nd_imreconstruct(magic(3), magic(3), 5)}, 'CONN must be 4, 8, 6, 18 or 26';
  {@() nd_imreconstruct(magic(3), magic(3), 4.5)}, 'CONN must be 4, 8, 6, 18 or 26';
  {@() nd_imreconstruct(magic(3), magic(3), NaN)}, 'CONN must be 4, 8, 6, 18 or 26';
  {@() nd_imreconstruct(magic(3), magic(3), -Inf)}, 'CONN must be 4, 8, 6, 18 or 26';
  {@() nd_imreconstruct(magic(3), magic(3), 1e300)}, 'CONN must be 4, 8, 6, 18 or 26';
  {@() nd_imreconstruct(magic(3), magic(3), int64(-9e18))}, 'CONN must be 4, 8, 6, 18 or 26';
  {@() nd_imreconstruct(magic(3), magic(3), [4 8])}, 'CONN must be a real scalar';
  {@() nd_imreconstruct(magic(3), magic(3), 'a')}, 'CONN must be a real scalar';
  {@() nd_imreconstruct(magic(3), magic(3), ones(1, 3))}, 'CONN must be a real scalar or an array of size 3 x 1 or 3 x 3 x ... x 3 (got 1 x 3)';
  {@() nd_imreconstruct(magic(3), magic(3), ones(4))}, 'CONN must be a real scalar or an array of size 3 x 1 or 3 x 3 x ... x 3 (got 4 x 4)';
  {@() nd_imreconstruct(magic(3), magic(3), zeros(1, 1, 3))}, 'CONN must be a real scalar or an array of size 3 x 1 or 3 x 3 x ... x 3 (got 1 x 1 x 3)';
  {@() nd_imreconstruct(magic(3), magic(3), 0)}, 'CONN must have its centre set';
  {@() nd_imreconstruct(magic(3), magic(3), [0 1 0; 1 0 1; 0 1 0])}, 'CONN must have its centre set';
  {@() nd_imreconstruct(magic(3), magic(3), [1 0 0; 0 1 0; 0 0 0])}, 'CONN must be symmetric about its centre';
  {@() nd_imreconstruct(magic(3), magic(3), 2 * ones(3))}, 'CONN must contain only 0s and 1s';
  {@() nd_imreconstruct(magic(3), magic(3), NaN(3))}, 'CONN must contain only 0s and 1s';
  {@() nd_imreconstruct(magic(3), magic(3), {ones(3)})}, 'CONN must be a real scalar or a real non-sparse array of 0s and 1s of a numeric or logical class (got cell)';
  {@() nd_imreconstruct(magic(3), magic(3), sparse(ones(3)))}, '(got sparse double)';
  {@() nd_imreconstruct(magic(3), magic(3), strel('square', 3))}, '(got strel)';
};
for b = 1:rows(bad)
  f = bad{b, 1}{1};
  try
    f();
    error('no error for bad input %d', b);
  catch err
    if (isempty(strfind(err.message, bad{b, 2})) || isempty(strfind(lasterr(), bad{b, 2})))
      error('bad input %d: unexpected message "%s"', b, err.message);
    end
  end
end
if (! isequal(nd_imreconstruct(uint8([0 5 0]), uint8([9 9 9])), uint8([5 5 5])))
  error('the host stopped working after the errors');
end
disp('test_imreconstruct: all cases equal');
