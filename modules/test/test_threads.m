% nd_threads and the modules on 1 and 2 threads: nd_threads reads and sets the count (and refuses
% what it must); every module gives the same answer, bit for bit, and the same refusal, on 1 and
% on 2 threads, for arrays large enough that the work is split (slabs of rows, the box's lines by
% blocks and by columns, blocks of points). It ends with workers waiting: `clear mex` unloads the
% modules, a module loads again and runs, `clear all`; the registration runs the session under
% `timeout` and wants exit status 0 (test/CMakeLists.txt).
function test_threads ()
  pkg load image
  rand ("seed", 3);

  % The count: read, set, previous returned, 0 back to the default, refusals.
  start = nd_threads ();
  assert (isa (start, "double") && isscalar (start) && start >= 1);
  assert (nd_threads (2) == start);
  assert (nd_threads () == 2);
  assert (nd_threads (int8 (1)) == 2);
  assert (nd_threads () == 1);
  nd_threads (0);
  assert (nd_threads () == start);
  for bad = {-1, 257, 1.5, NaN, Inf, [1 2], "2", {2}, 1i}
    assert (! isempty (refusal (@() nd_threads (bad{1}))));
  end
  assert (! isempty (refusal (@() nd_threads (1, 2))));
  assert (strcmp (refusal (@() nd_threads (1.5)), "nd_threads: N must be an integer from 0 to 256"));

  % The modules' calls: each answer on 1 and 2 threads.
  conn18 = true (3, 3, 3); conn18([1 3 7 9 19 21 25 27]) = false;
  a3 = uint8 (randi ([0 255], 120, 90, 40));
  f3 = single (randn (64, 50, 30)); f3(rand (size (f3)) < 0.01) = NaN;
  a2 = uint16 (randi ([0 65535], 2100, 300));
  mask = a3; marker = a3 - 40;
  dims = [60 70 80];
  n = 300000;
  s1 = randi (60, n, 1); s2 = randi (70, n, 1); s3 = randi (80, n, 1);
  bad = s3; bad(100000) = 81; badFirst = s1; badFirst(250000) = 0;
  ind = sub2ind (dims, s1, s2, s3);
  calls = {
    "dilate box 3-D",     @() nd_imdilate (a3, ones (3, 3, 3))
    "erode box 3-D",      @() nd_imerode (a3, ones (5, 3, 3))
    "dilate 18 3-D",      @() nd_imdilate (a3, conn18)
    "erode 18 single",    @() nd_imerode (f3, conn18)
    "dilate box 2-D",     @() nd_imdilate (a2, ones (3))
    "erode disk 2-D",     @() nd_imerode (a2, double (fspecial ("disk", 7) > 0))
    "reconstruct 26",     @() nd_imreconstruct (marker, mask)
    "reconstruct 6",      @() nd_imreconstruct (marker, mask, 6)
    "sub2ind",            @() nd_sub2ind (dims, s1, s2, s3)
    "sub2ind int32",      @() nd_sub2ind (dims, int32 (s1), uint16 (s2), single (s3))
    "ind2sub",            @() outputs3 (dims, ind)
    "ind2sub folded",     @() outputs2 (dims, ind)
    "sub2ind refused",    @() refusal (@() nd_sub2ind (dims, badFirst, s2, bad))
    "ind2sub refused",    @() refusal (@() nd_ind2sub (dims, [ind; 336001]))
  };
  for c = 1:rows (calls)
    nd_threads (1);
    one = calls{c, 2} ();
    nd_threads (2);
    two = calls{c, 2} ();
    if (! isequaln (one, two) || ! strcmp (class (one), class (two)))
      error ("test_threads: %s differs between 1 and 2 threads", calls{c, 1});
    end
  end
  assert (strcmp (calls{13, 2} (), ...
                  "nd_sub2ind: index (_,_,81): out of bound 80 (dimensions are 60x70x80)"));
  % The answers themselves: the host's own.
  assert (isequal (nd_imdilate (a3, conn18), imdilate (a3, conn18)));
  assert (isequal (nd_sub2ind (dims, s1, s2, s3), ind));

  % Unload with workers waiting, load again, run, and clear everything.
  assert (nd_threads () == 2);
  nd_imdilate (a3, ones (3, 3, 3));
  clear mex
  assert (nd_threads () == 2);      % the pool outlives the modules: the count too
  assert (isequal (nd_imerode (a3, conn18), imerode (a3, conn18)));
  clear all
  disp ("test_threads: ok");
end

function text = refusal (f)
  text = "";
  try
    f ();
  catch e
    text = e.message;
  end
end

function c = outputs3 (dims, ind)
  c = cell (1, 3);
  [c{:}] = nd_ind2sub (dims, ind);
end

function c = outputs2 (dims, ind)
  c = cell (1, 2);
  [c{:}] = nd_ind2sub (dims, ind);
end
