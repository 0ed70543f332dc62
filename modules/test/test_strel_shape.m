% nd_imdilate and nd_imerode against the image package on the paths beyond a plain neighbourhood:
% the SHAPE argument ("same", "full", "valid") on 1-D to 4-D arrays with odd, even and oversized
% neighbourhoods; strel objects of every shape, flat and not, and their sequences; heights that
% saturate; every class. Then the refusals that name the class of what they refuse.
pkg load image
rand('seed', 19); randn('seed', 19);

classes = {'logical', 'uint8', 'int8', 'uint16', 'int16', 'uint32', 'int32', 'uint64', 'int64', 'single', 'double'};

function A = random_array(cls, sz)
  switch cls
    case 'logical'
      A = rand(sz) > 0.5;
    case {'single', 'double'}
      A = cast(round(randn(sz) * 100) / 4, cls);
      n = numel(A);
      A(randperm(n, min(n, 2))) = Inf;
      A(randperm(n, min(n, 2))) = -Inf;
    otherwise
      lo = max(double(intmin(cls)), -1e6); hi = min(double(intmax(cls)), 1e6);
      A = cast(randi([lo hi], sz), cls);
      n = numel(A);
      A(randperm(n, min(n, 2))) = intmin(cls);
      A(randperm(n, min(n, 2))) = intmax(cls);
  end
end

function expect(got, want, what)
  if (! isequal(size(got), size(want)) || ! strcmp(class(got), class(want)) || ! isequaln(got, want))
    error('differs from the package: %s (class %s, size %s, expected size %s)', what, ...
          class(want), mat2str(size(got)), mat2str(size(want)));
  end
end

function compare(A, se, shape, what)
  what = sprintf('%s, %s, A %s', what, shape, mat2str(size(A)));
  expect(nd_imdilate(A, se, shape), imdilate(A, se, shape), ['dilation: ' what]);
  expect(nd_imerode(A, se, shape), imerode(A, se, shape), ['erosion: ' what]);
end

% The lowest or highest finite value of a class.
function v = class_limit(cls, which)
  if (any(strcmp(cls, {'single', 'double'})))
    v = realmax(cls);
  else
    v = intmax(cls);
  end
  if (strcmp(which, 'min'))
    if (any(strcmp(cls, {'single', 'double'}))) v = -v; else v = intmin(cls); end
  end
end

shapes = {'same', 'full', 'valid'};

% SHAPE on 1-D to 4-D, odd and even neighbourhoods, every class.
cases = {
  [17 1],      {true(3, 1), logical([1 0 1 1]'), true(2, 1)}
  [1 12],      {true(1, 4), logical([0 1 1 0 1])}
  [9 8],       {true(3), true(4, 2), logical([1 0 0; 0 1 0; 0 1 1]), logical([0 1; 1 1])}
  [7 6 5],     {true(3, 3, 3), true(2, 3, 2), rand(3, 4, 2) > 0.4, true(1, 1, 4)}
  [5 4 3 4],   {true(3, 3, 3, 3), true(2, 2, 2, 2), rand(3, 2, 3, 2) > 0.4}
};
for c = 1:numel(classes)
  for k = 1:rows(cases)
    A = random_array(classes{c}, cases{k, 1});
    for n = cases{k, 2}
      for s = shapes
        compare(A, n{1}, s{1}, sprintf('nhood %s', mat2str(size(n{1}))));
      end
    end
  end
end

% A neighbourhood of one member is a plain shift in the package, NaN copied (where a comparison
% would skip it), as a neighbourhood, a flat strel or a non-flat one whatever its height.
for cls = {'single', 'double'}
  A = random_array(cls{1}, [9 8 3]);
  A(rand(size(A)) > 0.7) = NaN;
  % (The last one reaches nothing: it lies beyond A's rows.)
  for n = {logical([0 0 1]), logical([0 1; 0 0]), true, cat(3, false(2), [0 0; 0 1]), ...
           logical([1 zeros(1, 20)])'}
    for s = shapes
      compare(A, n{1}, s{1}, 'one member, NaN');
      compare(A, strel('arbitrary', n{1}), s{1}, 'one member, NaN, flat strel');
      compare(A, strel('arbitrary', n{1}, 7 * ones(size(n{1}))), s{1}, 'one member, NaN, height 7');
    end
  end
end

% Neighbourhoods larger than A: "full" and "same" as the package; "valid", which the package
% refuses (it cannot make a negative size), is empty: max(size(A) - size(SE) + 1, 0).
for c = 1:numel(classes)
  A = random_array(classes{c}, [3 2]);
  for n = {true(5, 4), true(6, 1), rand(4, 5) > 0.3}
    compare(A, n{1}, 'same', 'larger nhood');
    compare(A, n{1}, 'full', 'larger nhood');
    want = max(size(A) - size(n{1}) + 1, 0);
    expect(nd_imdilate(A, n{1}, 'valid'), zeros(want, classes{c}), 'dilation: larger nhood, valid');
    expect(nd_imerode(A, n{1}, 'valid'), zeros(want, classes{c}), 'erosion: larger nhood, valid');
  end
  % An empty A keeps its size whatever the shape.
  for s = shapes
    compare(random_array(classes{c}, [0 4]), true(3), s{1}, 'empty A');
  end
end

% strel objects of every shape the package makes, flat: dilation by the whole neighbourhood,
% erosion by the sequence in order, each with every SHAPE; the sequences themselves as SE too.
A2 = magic(23)(1:19, :);
A3 = reshape(randperm(11 * 12 * 9), [11 12 9]);
strels = {
  {'disk', 3, 0}, {'disk', 5, 0}, {'square', 5}, {'square', 4}, {'rectangle', [3 6]}, ...
  {'rectangle', [4 1]}, {'diamond', 3}, {'octagon', 3}, {'octagon', 6}, {'line', 7, 0}, ...
  {'line', 9, 30}, {'line', 6, 45}, {'line', 9, 90}, {'line', 8, 135}, {'line', 10, -20}, ...
  {'pair', [2 -3]}, {'periodicline', 2, [1 -2]}, {'arbitrary', [1 1 0; 0 1 1; 0 1 0]}, ...
  {'arbitrary', logical([0 1; 1 1; 1 0])}
};
for k = 1:numel(strels)
  se = strel(strels{k}{:});
  what = sprintf('strel %s %s', strels{k}{1}, mat2str(strels{k}{2}));
  for cls = {'double', 'uint8', 'int16', 'logical', 'single', 'int32', 'uint64'}
    if (strcmp(cls{1}, 'logical'))
      A = A2 > 200;
    else
      A = cast(A2, cls{1});
    end
    for s = shapes
      compare(A, se, s{1}, what);
      compare(A, getsequence(se), s{1}, [what ' (sequence)']);
    end
  end
end
for s = shapes
  for se = {strel('cube', 3), strel('cube', 4), strel('arbitrary', rand(3, 3, 3) > 0.4)}
    compare(A3, se{1}, s{1}, '3-D strel');
    compare(uint16(A3), getsequence(se{1}), s{1}, '3-D strel (sequence)');
  end
end

% Non-flat strels: heights added (dilation) or subtracted (erosion) in A's class: rounded to it
% first, then saturating at its limits; NaN never wins, infinities stay.
heights = {[1 2 3; 4 5 6; 7 8 9], [0.5 -0.5 1.5; 2.5 -2.5 0.4; 0 0.6 -0.6], ...
           [300 -300 0; 1e6 -1e6 1; 7.5 -7.5 0.49], [-1 -2 -3; -4 -5 -6; -7 -8 -9] * 40};
% (One member off the centre: the package takes that as a plain shift, flat whatever its height.)
nhoods = {true(3), logical([1 1 0; 0 1 1; 0 1 0]), logical([0 0 0; 0 0 1; 0 0 0])};
for c = 2:numel(classes)
  cls = classes{c};
  A = random_array(cls, [13 11]);
  A(3, :) = class_limit(cls, 'min');
  A(5, :) = class_limit(cls, 'max');
  if (any(strcmp(cls, {'single', 'double'})))
    A(7, 2:3) = NaN;
  end
  for h = heights
    for n = nhoods
      se = strel('arbitrary', n{1}, h{1});
      for s = shapes
        compare(A, se, s{1}, sprintf('non-flat, heights %s', mat2str(h{1})));
      end
    end
  end
  for b = {strel('ball', 3, 2), strel('ball', 2, 40)}
    compare(A, b{1}, 'same', 'ball');
    compare(A, b{1}, 'full', 'ball');
  end
end

% Refusals name the class of what they refuse, as the host calls it.
bad = {
  {@() nd_imdilate(magic(4), struct('nhood', true(3)))}, '(got struct)';
  {@() nd_imerode(magic(4), {true(3)})}, '(got cell)';
  {@() nd_imerode(magic(4), @sin)}, '(got function_handle)';
  {@() nd_imerode(magic(4), containers.Map())}, '(got containers.Map)';
  {@() nd_imdilate(strel('square', 3), true(3))}, 'A must be a real non-sparse array of class logical, uint8, uint16, int16, int8, int32, uint32, int64, uint64, single or double (got strel)';
  {@() nd_imreconstruct(strel('square', 3), strel('square', 3))}, '(got strel)';
  {@() nd_imerode(magic(4), true(3), 'Same')}, 'SHAPE must be "same", "full" or "valid"';
  {@() nd_imerode(magic(4), true(3), 3)}, 'SHAPE must be "same", "full" or "valid"';
  {@() nd_imdilate(magic(4), true(3), {'full'})}, 'SHAPE must be "same", "full" or "valid"';
  {@() nd_imdilate(magic(4), true(3), ['full'; 'same'])}, 'SHAPE must be "same", "full" or "valid"';
  {@() nd_imerode(true(4), strel('arbitrary', true(3), ones(3)))}, 'A of class logical takes only flat structuring elements';
  {@() nd_imdilate(true(4), strel('ball', 2, 2))}, 'A of class logical takes only flat structuring elements';
};
for b = 1:rows(bad)
  f = bad{b, 1}{1};
  try
    f();
    error('no error for bad input %d', b);
  catch err
    if (isempty(strfind(err.message, bad{b, 2})))
      error('bad input %d: unexpected message "%s"', b, err.message);
    end
  end
end
disp('test_strel_shape: all cases equal');
