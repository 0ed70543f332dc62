% Times each example module against the host's own function on the same input, in one Octave
% process, and prints a Markdown table: the median of 3 runs of each, and the ratio host / module.
% Run with the installed module folder on the path:
%   octave-cli --no-history --eval "addpath('<prefix>/lib/ndarray/mex'); bench_modules"
function bench_modules ()
  rand ("seed", 1);
  cases = {};

  % Index conversion: 4 M random points of a 256 x 256 x 64 array.
  dims = [256 256 64];
  n = 4 * 1024 * 1024;
  s1 = randi (dims(1), n, 1); s2 = randi (dims(2), n, 1); s3 = randi (dims(3), n, 1);
  ind = randi (prod (dims), n, 1);
  cases(end+1, :) = {"sub2ind, 4 M points of 256 x 256 x 64", ...
                     @() sub2ind (dims, s1, s2, s3), @() nd_sub2ind (dims, s1, s2, s3), 1};
  cases(end+1, :) = {"ind2sub, 4 M indices of 256 x 256 x 64 (3 outputs)", ...
                     @() ind2sub (dims, ind), @() nd_ind2sub (dims, ind), 3};

  printf ("| Case | Host (s) | Module (s) | Host / module | Equal |\n");
  printf ("|---|---:|---:|---:|:---:|\n");
  for i = 1:rows (cases)
    [name, host, module, nout] = cases{i, :};
    [t_host, want] = median_time (host, nout);
    [t_module, got] = median_time (module, nout);
    printf ("| %s | %.4f | %.4f | %.1fx | %s |\n", name, t_host, t_module, t_host / t_module, ...
            yes_no (isequal (want, got)));
  end
end

% The median of 3 timed runs, and the outputs of the last.
function [t, out] = median_time (f, nout)
  times = zeros (1, 3);
  out = cell (1, nout);
  for r = 1:3
    tic;
    [out{:}] = f ();
    times(r) = toc;
  end
  t = median (times);
end

function s = yes_no (b)
  if (b), s = "yes"; else, s = "NO"; end
end
