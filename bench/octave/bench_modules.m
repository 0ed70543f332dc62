% Times each module against the host's own function on the same input, in one Octave process,
% and prints a Markdown table: host and module runs interleaved, the median and the minimum of
% `reps` runs of each (default 5), and the ratio host / module of the medians. The floor rows time
% a module call whose work is a copy (dilation by a one-element neighbourhood) against the host's
% own copy of the array (`B = A; B(1) = A(1)`): what the host boundary costs on top of the work.
% `threads` (optional, 0 or absent: the modules' default) is passed to nd_threads first; with
% `json_file` the times of every run are also written there, for scripts/bench_report.py.
% Run with the installed module folder on the path:
%   octave-cli --no-history --eval "addpath('<prefix>/lib/ndarray/mex'); bench_modules"
% scripts/bench.sh --octave runs it on one thread and on the default count.
function bench_modules (reps, threads, json_file)
  if (nargin < 1 || isempty (reps))
    reps = 5;
  end
  if (nargin >= 2 && ! isempty (threads) && threads > 0)
    nd_threads (threads);
  end
  pkg load image
  rand ("seed", 1);
  cases = {};

  % The floor: a copy, through the module and by the host.
  floors = {"uint8 1024 x 1024", "floor/u8_1024", uint8(randi ([0 255], 1024, 1024)); ...
            "single 2048 x 2048", "floor/f32_2048", single(rand (2048, 2048)); ...
            "uint8 4096 x 4096", "floor/u8_4096", uint8(randi ([0 255], 4096, 4096)); ...
            "uint8 256 x 256 x 64", "floor/u8_256x256x64", uint8(randi ([0 255], 256, 256, 64))};
  for i = 1:rows (floors)
    X = floors{i, 3};
    cases(end+1, :) = {floors{i, 2}, ["copy (floor), " floors{i, 1}], @() host_copy (X), ...
                       @() nd_imdilate (X, true), 1};
  end

  % Index conversion: 4 M random points of a 256 x 256 x 64 array.
  dims = [256 256 64];
  n = 4 * 1024 * 1024;
  s1 = randi (dims(1), n, 1); s2 = randi (dims(2), n, 1); s3 = randi (dims(3), n, 1);
  ind = randi (prod (dims), n, 1);
  cases(end+1, :) = {"sub2ind", "sub2ind, 4 M points of 256 x 256 x 64", ...
                     @() sub2ind (dims, s1, s2, s3), @() nd_sub2ind (dims, s1, s2, s3), 1};
  cases(end+1, :) = {"ind2sub", "ind2sub, 4 M indices of 256 x 256 x 64 (3 outputs)", ...
                     @() ind2sub (dims, ind), @() nd_ind2sub (dims, ind), 3};

  % Morphology of a random 256 x 256 x 64 uint8 volume: a box, and a non-separable mask (the
  % 18-neighbourhood: the box without its eight corners).
  A = uint8 (randi ([0 255], dims));
  box = true (3, 3, 3);
  mask18 = box;
  mask18([1 3], [1 3], [1 3]) = false;
  cases(end+1, :) = {"imdilate/box3", "imdilate, 256 x 256 x 64 uint8, ones(3,3,3)", ...
                     @() imdilate (A, box), @() nd_imdilate (A, box), 1};
  cases(end+1, :) = {"imdilate/ball18", "imdilate, 256 x 256 x 64 uint8, 3x3x3 without corners", ...
                     @() imdilate (A, mask18), @() nd_imdilate (A, mask18), 1};
  cases(end+1, :) = {"imerode/box3", "imerode, 256 x 256 x 64 uint8, ones(3,3,3)", ...
                     @() imerode (A, box), @() nd_imerode (A, box), 1};
  cases(end+1, :) = {"imerode/ball18", "imerode, 256 x 256 x 64 uint8, 3x3x3 without corners", ...
                     @() imerode (A, mask18), @() nd_imerode (A, mask18), 1};

  % Reconstruction, 26-connected: (a) a random mask and the marker 40 below it; (b) a long winding
  % path: in every other plane a serpentine of 128 corridors along dimension 0, joined at
  % alternate ends, the planes between closed but for one voxel that joins the end of one
  % serpentine to the start of the next; one seed at the start, grey values along the way. The
  % path is over a million voxels long: repeated dilation would need that many passes.
  marker = A - 40;
  cases(end+1, :) = {"imreconstruct/random", "imreconstruct (a), random mask, marker = mask - 40", ...
                     @() imreconstruct (marker, A), @() nd_imreconstruct (marker, A), 1};
  [seed, path] = serpentine (dims);
  cases(end+1, :) = {"imreconstruct/serpentine", "imreconstruct (b), serpentine path of 1 M voxels", ...
                     @() imreconstruct (seed, path), @() nd_imreconstruct (seed, path), 1};

  printf ("Octave %s, %d module thread(s), %d runs of each\n\n", version (), nd_threads (), reps);
  printf ("| Case | Host (ms), median / min | Module (ms), median / min | Host / module | Equal |\n");
  printf ("|---|---:|---:|---:|:---:|\n");
  results = struct ("key", {}, "name", {}, "host_ms", {}, "module_ms", {}, "equal", {});
  for i = 1:rows (cases)
    [key, name, host, module, nout] = cases{i, :};
    [t_host, t_module, want, got] = interleaved_times (host, module, nout, reps);
    equal = isequal (want, got);
    printf ("| %s | %.3f / %.3f | %.3f / %.3f | %.2fx | %s |\n", name, 1e3 * median (t_host), ...
            1e3 * min (t_host), 1e3 * median (t_module), 1e3 * min (t_module), ...
            median (t_host) / median (t_module), yes_no (equal));
    results(end+1) = struct ("key", key, "name", name, "host_ms", {1e3 * t_host}, ...
                             "module_ms", {1e3 * t_module}, "equal", equal);
  end
  if (nargin >= 3 && ! isempty (json_file))
    report = struct ("octave", version (), "threads", nd_threads (), "reps", reps, ...
                     "cases", {results});
    fid = fopen (json_file, "w");
    fputs (fid, jsonencode (report));
    fclose (fid);
  end
end

% The host's own copy of X: its first write makes the copy.
function B = host_copy (X)
  B = X;
  B(1) = X(1);
end

% The mask of the long winding path (grey values 100 to 255 on the path, 0 elsewhere) and a
% marker that is 0 but for the path's first voxel.
function [seed, path] = serpentine (dims)
  plane = zeros (dims(1), dims(2), "uint8");
  plane(:, 1:2:end - 1) = 1;
  for j = 2:2:dims(2) - 2
    plane(1 + (mod (j / 2, 2) == 1) * (dims(1) - 1), j) = 1;
  end
  path = zeros (dims, "uint8");
  for z = 1:dims(3)
    if (mod (z, 2) == 1)
      path(:, :, z) = plane;
    elseif (mod (z / 2, 2) == 1)
      path(1, dims(2) - 1, z) = 1;
    else
      path(1, 1, z) = 1;
    end
  end
  path .*= uint8 (randi ([100 255], dims));
  seed = zeros (dims, "uint8");
  seed(1) = 255;
end

% The times of `reps` runs of each function, one of each in turn, and the outputs of the last.
function [t_host, t_module, want, got] = interleaved_times (host, module, nout, reps)
  t_host = zeros (1, reps);
  t_module = zeros (1, reps);
  want = cell (1, nout);
  got = cell (1, nout);
  for r = 1:reps
    want = cell (1, nout);
    tic;
    [want{:}] = host ();
    t_host(r) = toc;
    got = cell (1, nout);
    tic;
    [got{:}] = module ();
    t_module(r) = toc;
  end
end

function s = yes_no (b)
  if (b), s = "yes"; else, s = "NO"; end
end
