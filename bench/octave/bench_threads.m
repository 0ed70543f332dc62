% Times the modules on 1 and on 2 threads (nd_threads) in one Octave process, the two counts
% alternating, and prints a Markdown table: the median of 5 runs of each, the speed-up, and
% whether the answers are equal. The module's whole call is timed, its output's making included
% (done by the host, on the calling thread). Run with the installed module folder on the path:
%   octave-cli --no-history --eval "addpath('<prefix>/lib/ndarray/mex'); bench_threads"
function bench_threads ()
  pkg load image
  rand ("seed", 1);
  cases = {};
  dims = [256 256 64];
  A = uint8 (randi ([0 255], dims));
  box = true (3, 3, 3);
  mask18 = box;
  mask18([1 3], [1 3], [1 3]) = false;
  cases(end+1, :) = {"nd_imdilate, 256 x 256 x 64 uint8, ones(3,3,3)", @() nd_imdilate (A, box), 1};
  cases(end+1, :) = {"nd_imdilate, 256 x 256 x 64 uint8, 18-neighbourhood", ...
                     @() nd_imdilate (A, mask18), 1};
  B = uint8 (randi ([0 255], 4096, 4096));
  disk = double (fspecial ("disk", 7) > 0);   % a disk of diameter 15
  cases(end+1, :) = {"nd_imdilate, 4096 x 4096 uint8, ones(3)", @() nd_imdilate (B, ones (3)), 1};
  cases(end+1, :) = {"nd_imdilate, 4096 x 4096 uint8, disk of 15", @() nd_imdilate (B, disk), 1};
  n = 4 * 1024 * 1024;
  s1 = randi (dims(1), n, 1); s2 = randi (dims(2), n, 1); s3 = randi (dims(3), n, 1);
  ind = randi (prod (dims), n, 1);
  cases(end+1, :) = {"nd_sub2ind, 4 M points of 256 x 256 x 64", ...
                     @() nd_sub2ind (dims, s1, s2, s3), 1};
  cases(end+1, :) = {"nd_ind2sub, 4 M indices of 256 x 256 x 64 (3 outputs)", ...
                     @() nd_ind2sub (dims, ind), 3};

  old = nd_threads ();
  printf ("| Case | 1 thread (s) | 2 threads (s) | Speed-up | Equal |\n");
  printf ("|---|---:|---:|---:|:---:|\n");
  for i = 1:rows (cases)
    [name, f, nout] = cases{i, :};
    t = zeros (2, 5);
    for r = 1:5
      for threads = 1:2
        nd_threads (threads);
        out = cell (1, nout);
        tic; [out{:}] = f (); t(threads, r) = toc;
        got{threads} = out;
      end
    end
    m = median (t, 2);
    printf ("| %s | %.4f | %.4f | %.2fx | %s |\n", name, m(1), m(2), m(1) / m(2), ...
            ifelse_text (isequal (got{1}, got{2})));
  end
  nd_threads (old);
end

function s = ifelse_text (b)
  if (b) s = "yes"; else s = "no"; end
end
