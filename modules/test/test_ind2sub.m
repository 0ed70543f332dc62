% nd_ind2sub against the host's ind2sub: random indices of every class for 1-D to 4-D dimension
% vectors and every output count from 1 to numel(dims) + 2 (fewer outputs fold the trailing
% dimensions into the last, more give ones); then inputs the module must refuse with a clear
% message, after each of which the host keeps working.
function test_ind2sub ()
  rand ("seed", 11);
  classes = {"double", "single", "int8", "uint8", "int16", "uint16", "int32", "uint32", ...
             "int64", "uint64"};
  checked = 0;
  for nd = 1:4
    for trial = 1:6
      dims = randi ([1 7], 1, nd);
      shape = randi ([0 5], 1, randi ([1 3]));
      if (numel (shape) == 1), shape(2) = 1; end
      ind = randi (prod (dims), shape);
      cls = classes{randi (numel (classes))};
      for nout = 1:(numel (dims) + 2)
        want = cell (1, nout);
        got = cell (1, nout);
        [want{:}] = ind2sub (dims, ind);
        [got{:}] = nd_ind2sub (cast (dims, classes{randi(numel (classes))}), cast (ind, cls));
        expect_same (want, got, dims, cls);
        checked += 1;
      end
    end
  end

  % No output asked for: one answer, the index itself over the folded dimensions.
  nd_ind2sub ([3 4 5], 50);
  assert (ans == 50);

  % Every class at the edges of the range: the first and the last element.
  dims = [5 4 3];
  for c = 1:numel (classes)
    ind = cast ([1 60 37], classes{c});
    [a, b, d] = ind2sub (dims, double (ind));
    [x, y, z] = nd_ind2sub (dims, ind);
    expect_same ({a, b, d}, {x, y, z}, dims, classes{c});
  end

  % The largest arrays the 32-bit indices cover.
  big = [46340 46340];
  ind = [1 46340 46341 prod(big)];
  [a, b] = ind2sub (big, ind);
  [x, y] = nd_ind2sub (big, int32 (ind));
  expect_same ({a, b}, {x, y}, big, "int32");
  % Single indices near the count, where the count itself is not a single: the largest single
  % below it is valid, the one above it is not.
  ind = single ([2147395584 46341]);
  [a, b] = ind2sub (big, double (ind));
  [x, y] = nd_ind2sub (big, ind);
  expect_same ({a, b}, {x, y}, big, "single");
  expect_error (@() nd_ind2sub (big, single (2147395840)), "index out of range: values must be integers from 1 to 2147395600");

  % Enough indices for several blocks, one bad one in the last block.
  dims = [64 64 64];
  ind = randi (prod (dims), 300, 700);
  [a, b, d] = ind2sub (dims, ind);
  [x, y, z] = nd_ind2sub (dims, ind);
  expect_same ({a, b, d}, {x, y, z}, dims, "double");
  ind(end) = prod (dims) + 1;
  expect_error (@() nd_ind2sub (dims, ind), "index out of range: values must be integers from 1 to 262144");

  % Refused inputs: the text reaches lasterr and the host carries on.
  bad = {
    {[3 4]},                     "expected 2 inputs, got 1"
    {[3 4], 1, 1},               "expected 2 inputs, got 3"
    {[3 4], 13},                 "index out of range: values must be integers from 1 to 12"
    {[3 4], 0},                  "invalid index 0: values must be integers from 1 to 12"
    {[3 4], -1},                 "invalid index -1"
    {[3 4], 2.5},                "invalid index 2.5"
    {[3 4], NaN},                "invalid index nan"
    {[3 4], Inf},                "invalid index inf"
    {[3 4], -Inf},               "invalid index -inf"
    {[3 4], uint64(2)^64 - 1},   "index out of range"
    {[3 4], intmin("int64")},    "invalid index -9223372036854775808"
    {[3 0], 1},                  "index out of range: DIMS hold no elements"
    {[3 4], true},               "IND must be a real non-sparse array of class double, single, int8, uint8, int16, uint16, int32, uint32, int64 or uint64 (got logical)"
    {[3 4], 1i},                 "(got complex double)"
    {[3 4], sparse(2)},          "(got sparse double)"
    {[3 4], "a"},                "(got char)"
    {[3 4], {1}},                "(got cell)"
    {[3 4.5], 1},                "dimension vector DIMS must contain integers"
    {[-3 4], 1},                 "dimension vector DIMS must contain integers"
    {[], 1},                     "dimension vector DIMS must not be empty"
    {ones(2, 2), 1},             "DIMS must be a real vector of non-negative integers"
    {"ab", 1},                   "DIMS must be a real vector of non-negative integers"
    {[65536 65536], 1},          "DIMS describe more than 2147483647 elements"
  };
  for i = 1:rows (bad)
    expect_error (@() nd_ind2sub (bad{i, 1}{:}), bad{i, 2});
  end
  [a, b] = nd_ind2sub ([3 4], 8);
  assert (isequal ([a b], [2 3]));
  printf ("test_ind2sub: %d random cases and %d refused inputs checked\n", checked, rows (bad));
end

function expect_same (want, got, dims, cls)
  for k = 1:numel (want)
    if (! strcmp (class (got{k}), class (want{k})) || ! isequal (size (got{k}), size (want{k})) ...
        || ! isequal (got{k}, want{k}))
      error ("test_ind2sub: output %d of %d differs from ind2sub for dims [%s], class %s:\nwant %s\ngot  %s", ...
             k, numel (want), num2str (dims), cls, mat2str (want{k}), mat2str (got{k}));
    end
  end
end

function expect_error (call, text)
  try
    call ();
  catch err
    if (isempty (strfind (lasterr (), text)) || isempty (strfind (err.message, "nd_ind2sub")))
      error ("test_ind2sub: wrong message\nwant ...%s\ngot  %s", text, lasterr ());
    end
    return;
  end
  error ("test_ind2sub: accepted, should have failed with ...%s", text);
end
