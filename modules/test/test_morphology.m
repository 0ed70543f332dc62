% nd_imdilate and nd_imerode against the image package's imdilate and imerode: every supported
% class, 1-D to 4-D, odd and even neighbourhoods, class extremes, and bad arguments.
pkg load image
rand('seed', 7); randn('seed', 7);

function A = random_array(cls, sz)
  switch cls
    case 'logical'
      A = rand(sz) > 0.6;
    case {'single', 'double'}
      A = cast(round(randn(sz) * 100) / 4, cls);
      n = numel(A);
      A(randperm(n, min(n, 3))) = Inf;
      A(randperm(n, min(n, 3))) = -Inf;
      A(randperm(n, min(n, 2))) = realmax(cls);
      A(randperm(n, min(n, 2))) = -realmax(cls);
    otherwise
      % randi draws from at most 2^53 values: 64-bit classes get their extremes below.
      lo = max(double(intmin(cls)), -2^51); hi = min(double(intmax(cls)), 2^51);
      A = cast(randi([lo hi], sz), cls);
      n = numel(A);
      A(randperm(n, min(n, 3))) = intmin(cls);
      A(randperm(n, min(n, 3))) = intmax(cls);
  end
end

function check(A, nh, expect_dil, expect_ero, what)
  got = nd_imdilate(A, nh);
  if (! isequal(got, expect_dil) || ! strcmp(class(got), class(expect_dil)))
    error('nd_imdilate differs from imdilate: %s, class %s, size %s, nhood %s', what, ...
          class(A), mat2str(size(A)), mat2str(size(nh)));
  end
  got = nd_imerode(A, nh);
  if (! isequal(got, expect_ero) || ! strcmp(class(got), class(expect_ero)))
    error('nd_imerode differs from imerode: %s, class %s, size %s, nhood %s', what, ...
          class(A), mat2str(size(A)), mat2str(size(nh)));
  end
end

function compare(A, nh, what)
  check(A, nh, imdilate(A, nh), imerode(A, nh), what);
end

classes = {'logical', 'uint8', 'int8', 'uint16', 'int16', 'uint32', 'int32', 'uint64', 'int64', 'single', 'double'};
% Array sizes from 1-D to 4-D, and neighbourhoods: odd and even boxes, lines, random masks
% (centre set or not), larger than the array in some dimension.
sizes = {[1 17], [13 1], [9 11], [16 7 5], [6 5 4 3]};
nhoods = {true(3), true(2), true(4, 3), true(1, 5), true(6, 1), ...
          logical([1 0 1; 0 0 1; 1 1 0]), logical([0 1; 1 1; 1 0]), ...
          true(3, 3, 3), true(2, 3, 2), rand(3, 4, 3) > 0.5, rand(2, 2, 2) > 0.3, ...
          rand(3, 3, 3, 2) > 0.5, true(1, 1, 4), true(25, 1), ...
          double(rand(5, 2) > 0.5), uint8(rand(3, 3) > 0.5)};
for c = 1:numel(classes)
  for s = 1:numel(sizes)
    A = random_array(classes{c}, sizes{s});
    for k = 1:numel(nhoods)
      nh = nhoods{k};
      if (ndims(nh) > ndims(A))
        continue;  % see below: the package misreads such neighbourhoods
      end
      compare(A, nh, sprintf('nhood %d', k));
    end
  end
end

% NaN never wins a comparison: it survives only where every member reads NaN or the padding.
for cls = {'single', 'double'}
  A = random_array(cls{1}, [12 10 3]);
  A(rand(size(A)) > 0.8) = NaN;
  A(:, 4, :) = NaN;
  compare(A, true(3, 3, 3), 'NaN');
  compare(A, logical([1 1 0; 0 1 1]), 'NaN, mask');
  compare(A, true(2, 1), 'NaN, even line');
end

% Constant arrays at the class extremes: the padding must not show through.
for c = 1:numel(classes)
  cls = classes{c};
  if (strcmp(cls, 'logical'))
    values = {false, true};
  elseif (any(strcmp(cls, {'single', 'double'})))
    values = {-Inf, Inf, -realmax(cls), realmax(cls)};
  else
    values = {intmin(cls), intmax(cls)};
  end
  for v = values
    A = repmat(cast(v{1}, cls), 7, 6, 2);
    compare(A, true(3, 3, 3), 'constant extreme');
    compare(A, logical([0 1 0; 1 0 1]), 'constant extreme, mask without centre');
  end
end

% A neighbourhood with more dimensions than A: A has extent 1 there, so only the centre slice
% ((size - 1) / 2, 0-based) reaches inside. The package itself returns garbage for these, so the
% reference is its result for that slice.
for c = 1:numel(classes)
  A = random_array(classes{c}, [8 9]);
  for nh = {true(3, 3, 3), rand(3, 3, 2) > 0.4, rand(2, 3, 4) > 0.4, rand(3, 3, 3, 3) > 0.4}
    n = nh{1};
    idx = repmat({':'}, 1, ndims(n));
    for d = 3:ndims(n)
      idx{d} = floor((size(n, d) - 1) / 2) + 1;
    end
    slice = n(idx{:});
    check(A, n, imdilate(A, slice), imerode(A, slice), 'nhood beyond A');
  end
end

% Empty neighbourhoods and neighbourhoods without members: everything becomes the padding.
for c = 1:numel(classes)
  A = random_array(classes{c}, [5 4]);
  compare(A, zeros(3), 'no members');
  compare(A, [], 'empty nhood');
end
% Empty arrays keep their size and class.
for c = 1:numel(classes)
  A = random_array(classes{c}, [0 4]);
  compare(A, true(3), 'empty A');
end

% Bad arguments: the error reaches the host, which keeps running.
bad = {
  {@() nd_imdilate(uint8(1))}, 'expected 2 to 3 inputs';
  {@() nd_imerode(uint8(1), true(3), 'same', 1)}, 'expected 2 to 3 inputs';
  {@() nd_imdilate(complex(int32(magic(3)), int32(1)), true(3))}, 'A must be a real non-sparse array';
  {@() nd_imerode(magic(3) + 1i, true(3))}, 'A must be a real non-sparse array';
  {@() nd_imdilate(sparse(magic(3)), true(3))}, 'A must be a real non-sparse array';
  {@() nd_imdilate('abc', true(3))}, 'A must be a real non-sparse array';
  {@() nd_imdilate({1}, true(3))}, 'A must be a real non-sparse array';
  {@() nd_imdilate(magic(3), {1})}, 'SE must be a strel object or a real non-sparse array';
  {@() nd_imdilate(magic(3), [1 2 0])}, 'SE must contain only 0s and 1s';
  {@() nd_imerode(magic(3), [1 NaN])}, 'SE must contain only 0s and 1s';
  {@() nd_imerode(magic(3), [1 -1])}, 'SE must contain only 0s and 1s';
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
if (! isequal(nd_imdilate(uint8([1 5 2]), true(1, 3)), uint8([5 5 5])))
  error('the host stopped working after the errors');
end
disp('test_morphology: all cases equal');
