% The outputs the modules make as arrays of the host's own (their elements written by the module
% alone, neither cleared nor copied on return): class, size and values for every class a module
% gives back, at the empty, 1 x 1, 2-D, N-D and large (huge-page) sizes; a new output shares
% nothing with the inputs or with earlier results; and neither calls that succeed nor calls that
% fail after making their outputs leave memory behind.
function test_outputs ()
  rand ("seed", 5);
  classes = {"logical", "uint8", "uint16", "int16", "single", "double"};
  shapes = {[0 0], [0 3], [3 0 2], [1 1], [1 7], [7 1], [5 6], [4 3 2], [3 1 2 1 2], ...
            [2 3 1], [1024 1024], [256 256 64], [2048 2048]};
  for c = 1:numel (classes)
    for s = 1:numel (shapes)
      A = cast (randi ([0 200], shapes{s}), classes{c});
      copy = A;
      for k = 1:2  % the second output is made while the first is still held
        B{k} = nd_imdilate (A, true);
        expect_equal (B{k}, A, sprintf ("%s %s, call %d", classes{c}, mat2str (shapes{s}), k));
      end
      assert (isequal (A, copy), "the input changed");
      B{1}(1:end) = 0;
      if (! isempty (A))
        assert (isequal (B{2}, A), "a result shares the storage of another");
      end
      B = {};
    end
  end

  % The double outputs of the index modules: 1 x 1, N-D, and every output of nd_ind2sub.
  dims = [7 8 9];
  for shape = {[1 1], [0 4], [3 4 5], [1000 1000]}
    ind = randi (prod (dims), shape{1});
    [i1, i2, i3] = ind2sub (dims, ind);
    [s1, s2, s3] = nd_ind2sub (dims, ind);
    expect_equal (s1, i1, "ind2sub 1"); expect_equal (s2, i2, "ind2sub 2");
    expect_equal (s3, i3, "ind2sub 3");
    expect_equal (nd_sub2ind (dims, s1, s2, s3), ind, "sub2ind");
  end

  % 200 calls that succeed, their 8 MB outputs dropped at once: none is left behind.
  A = zeros (1024, 1024);
  before = vm_size_kib ();
  for k = 1:200
    B = nd_imdilate (A, true);
  end
  clear B
  kept = vm_size_kib () - before;
  assert (kept < 64 * 1024, "200 calls left %d KiB behind", kept);

  % 200 calls that fail after making three 8 MB outputs (huge-page advised) each: the host's
  % address space does not grow by their size.
  ind = ones (1024, 1024);
  ind(end) = 1e6;
  before = vm_size_kib ();
  for k = 1:200
    try
      [s1, s2, s3] = nd_ind2sub ([7 8 9], ind);
      error ("nd_ind2sub accepted an index out of range");
    catch err
      assert (! isempty (strfind (err.message, "index out of range")), err.message);
    end
    try
      nd_sub2ind ([7 8 9], ind, ind, ind);
      error ("nd_sub2ind accepted a subscript out of range");
    catch err
      assert (! isempty (strfind (err.message, "out of bound")), err.message);
    end
  end
  grown = vm_size_kib () - before;
  assert (grown < 64 * 1024, "200 failed calls left %d KiB behind", grown);
  printf ("test_outputs: ok (address space grew by %d KiB over 400 failed calls)\n", grown);
end

function expect_equal (got, want, what)
  assert (strcmp (class (got), class (want)), "%s: class %s, expected %s", what, class (got), ...
          class (want));
  assert (isequal (size (got), size (want)), "%s: size %s, expected %s", what, ...
          mat2str (size (got)), mat2str (size (want)));
  assert (isequal (got, want), "%s: values differ", what);
end

function kib = vm_size_kib ()
  text = fileread ("/proc/self/status");
  kib = str2double (regexp (text, 'VmSize:\s*(\d+)', "tokens", "once"){1});
end
