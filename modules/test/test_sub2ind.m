% nd_sub2ind against the host's sub2ind: random subscripts of every class for 1-D to 4-D
% dimension vectors, with fewer subscripts than dimensions (the last runs over the folded trailing
% dimensions) and more (trailing ones); then inputs the module must refuse with a clear message,
% after each of which the host keeps working.
function test_sub2ind ()
  rand ("seed", 7); randn ("seed", 7);
  classes = {"double", "single", "int8", "uint8", "int16", "uint16", "int32", "uint32", ...
             "int64", "uint64"};
  checked = 0;
  for nd = 1:4
    for trial = 1:6
      dims = randi ([1 7], 1, nd);
      for nsubs = 1:(numel (dims) + 2)
        folded = [dims, ones(1, nsubs)];
        folded = [folded(1:nsubs-1), prod(folded(nsubs:end))];
        shape = randi ([0 5], 1, randi ([1 3]));    % any shape, empty ones included
        if (numel (shape) == 1), shape(2) = 1; end
        subs = cell (1, nsubs);
        for k = 1:nsubs
          subs{k} = randi (folded(k), shape);
        end
        cls = classes{randi (numel (classes))};
        typed = cellfun (@(s) cast (s, cls), subs, "UniformOutput", false);
        expect_same (sub2ind (dims, subs{:}), nd_sub2ind (dims, typed{:}), dims, cls);
        checked += 1;
      end
    end
  end

  % Every class of subscripts and of DIMS, mixed within one call, at the edges of the range.
  dims = [5 4 3];
  corners = {[1 5 1 5], [1 1 4 4], [1 3 1 3]};
  for c = 1:numel (classes)
    cls = classes{c};
    other = classes{mod (c, numel (classes)) + 1};
    got = nd_sub2ind (cast (dims, cls), cast (corners{1}, cls), cast (corners{2}, other), corners{3});
    expect_same (sub2ind (dims, corners{:}), got, dims, cls);
  end

  % The largest arrays the 32-bit indices cover: the last element of 46340 x 46340.
  big = [46340 46340];
  expect_same (sub2ind (big, [1 46340 46340], [1 1 46340]), ...
               nd_sub2ind (big, [1 46340 46340], [1 1 46340]), big, "double");
  expect_same (sub2ind (big, int32 (46340), int32 (46340)), ...
               nd_sub2ind (big, int32 (46340), int32 (46340)), big, "int32");
  % One long dimension, where its size is not a single: the largest single below it is valid,
  % the one above it is not.
  long = [2147483647 1];
  expect_same (sub2ind (long, 2147483520, 1), nd_sub2ind (long, single (2147483520), 1), long, "single");
  expect_error (@() nd_sub2ind (long, single (2147483647), 1), "index (2147483648,_): out of bound 2147483647 (dimensions are 2147483647x1)");

  % Enough subscripts for several blocks, one bad one in the last block.
  dims = [64 64 64];
  s = {randi(64, 1, 200000), randi(64, 1, 200000), randi(64, 1, 200000)};
  expect_same (sub2ind (dims, s{:}), nd_sub2ind (dims, s{:}), dims, "double");
  s{3}(end) = 65;
  expect_error (@() nd_sub2ind (dims, s{:}), "index (_,_,65): out of bound 64 (dimensions are 64x64x64)");

  % Refused inputs: the text reaches lasterr and the host carries on.
  bad = {
    {[3 4]},                    "expected DIMS and at least one subscript"
    {},                         "expected DIMS and at least one subscript"
    {[3 4], 4, 1},              "index (4,_): out of bound 3 (dimensions are 3x4)"
    {[3 4], 0, 1},              "index (0,_): subscripts must be integers from 1 to 3"
    {[3 4], -1, 1},             "index (-1,_): subscripts must be"
    {[3 4], 1, 1.5},            "index (_,1.5): subscripts must be integers from 1 to 4"
    {[3 4], 1, NaN},            "index (_,nan): subscripts must be"
    {[3 4], Inf, 1},            "index (inf,_): subscripts must be"
    {[3 4], -Inf, 1},           "index (-inf,_): subscripts must be"
    {[3 4], 2, 3, 2},           "index (_,_,2): out of bound 1 (dimensions are 3x4)"
    {[3 4 2], 2, 9},            "index (_,9): out of bound 8 (dimensions are 3x4x2)"
    {[3 4], uint64(2)^63, 1},   "): out of bound 3 (dimensions are 3x4)"
    {[3 4], int64(-5), 1},      "index (-5,_): subscripts must be"
    {[3 4], intmax("int8"), 1}, "index (127,_): out of bound 3"
    {[3 0], 1, 1},              "index (_,1): out of bound 0 (dimensions are 3x0)"
    {[3 4], [1 2], [1 2 3]},    "all subscripts must be of the same size"
    {[3 4], [1 2], [1; 2]},     "all subscripts must be of the same size"
    {[3 4], true, 1},           "subscript 1 must be a real non-sparse array of class double, single, int8, uint8, int16, uint16, int32, uint32, int64 or uint64 (got logical)"
    {[3 4], 1+2i, 1},           "(got complex double)"
    {[3 4], sparse(1), 1},      "(got sparse double)"
    {[3 4], "a", 1},            "(got char)"
    {[3 4], {1}, 1},            "(got cell)"
    {[3 4], struct(), 1},       "(got struct)"
    {[3 4], 1, @sin},           "subscript 2 must be a real non-sparse array"
    {[3 4.5], 1, 1},            "dimension vector DIMS must contain integers from 0 to 4.6e18"
    {[3 -4], 1, 1},             "dimension vector DIMS must contain integers"
    {[3 NaN], 1, 1},            "dimension vector DIMS must contain integers"
    {[3 Inf], 1, 1},            "dimension vector DIMS must contain integers"
    {[], 1},                    "dimension vector DIMS must not be empty"
    {[3 4; 5 6], 1, 1},         "DIMS must be a real vector of non-negative integers"
    {{3, 4}, 1, 1},             "DIMS must be a real vector of non-negative integers"
    {[3 4]+0i*[1 1]+[0 1i], 1, 1}, "DIMS must be a real vector of non-negative integers"
    {[65536 65536], 1, 1},      "DIMS describe more than 2147483647 elements"
    {[1e30 2], 1, 1},           "dimension vector DIMS must contain integers from 0 to 4.6e18"
  };
  for i = 1:rows (bad)
    expect_error (@() nd_sub2ind (bad{i, 1}{:}), bad{i, 2});
  end
  try
    [a, b] = nd_sub2ind ([3 4], 1, 1);
    error ("test_sub2ind: two outputs were accepted");
  catch err
    assert (! isempty (strfind (err.message, "too many outputs")), err.message);
  end
  assert (nd_sub2ind ([3 4], 2, 3) == 8);
  printf ("test_sub2ind: %d random cases and %d refused inputs checked\n", checked, rows (bad));
end

function expect_same (want, got, dims, cls)
  if (! strcmp (class (got), class (want)) || ! isequal (size (got), size (want)) || ! isequal (got, want))
    error ("test_sub2ind: differs from sub2ind for dims [%s], class %s:\nwant %s\ngot  %s", ...
           num2str (dims), cls, mat2str (want), mat2str (got));
  end
end

function expect_error (call, text)
  try
    call ();
  catch err
    if (isempty (strfind (lasterr (), text)) || isempty (strfind (err.message, "nd_sub2ind")))
      error ("test_sub2ind: wrong message\nwant ...%s\ngot  %s", text, lasterr ());
    end
    return;
  end
  error ("test_sub2ind: accepted, should have failed with ...%s", text);
end
