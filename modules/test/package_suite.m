% package_suite (NAME): runs one of the host's own test files for the functions the modules stand
% in for against the modules. NAME is "imerode" (the image package's imerode.cc-tst: imerode and
% imdilate), "imreconstruct" (its imreconstruct.cc-tst) or "sub2ind" (Octave's sub2ind.cc-tst:
% sub2ind and ind2sub). The file is read where it is installed, written into a temporary folder
% with the names of the functions under test replaced by the modules' (the files are the host's:
% never copied into this repository), and run with `test`. When a test fails against the modules,
% the original file is run as well: every test that passes against the original functions must
% pass against the modules (all of them when the originals pass all, else at least as many). The test_package_*.m scripts call it,
% one suite each, so that they run side by side.
function package_suite (name)
  pkg load image
  package = fileparts(which('imerode'));
  tests_dir = '';
  try
    tests_dir = __octave_config_info__('octtestsdir');
  end
  if (isempty(tests_dir))
    tests_dir = fullfile(OCTAVE_HOME, 'share', 'octave', OCTAVE_VERSION, 'etc', 'tests');
  end
  switch (name)
    case 'imerode'
      original = installed(fullfile(package, 'imerode.cc-tst'), 'the image package''s tests of imerode');
      names = {'imerode', 'imdilate'};
    case 'imreconstruct'
      original = installed(fullfile(package, 'imreconstruct.cc-tst'), 'the image package''s tests of imreconstruct');
      names = {'imreconstruct'};
    case 'sub2ind'
      original = installed(fullfile(tests_dir, 'libinterp', 'corefcn', 'sub2ind.cc-tst'), 'Octave''s tests of sub2ind');
      names = {'sub2ind', 'ind2sub'};
    otherwise
      error('package_suite: no suite %s', name);
  end

  work = tempname();
  mkdir(work);
  cleanup = onCleanup(@() remove_folder(work));
  text = fileread(original);
  for n = names
    text = regexprep(text, ['(?<![\w.])' n{1} '(?=\s*\()'], ['nd_' n{1}]);
  end
  [~, base] = fileparts(original);
  ours = fullfile(work, [base '.tst']);
  fid = fopen(ours, 'w');
  fputs(fid, text);
  fclose(fid);

  log_ours = fullfile(work, [base '.ours.log']);
  fid = fopen(log_ours, 'w');
  [n_ours, max_ours] = test(ours, 'quiet', fid);
  fclose(fid);
  if (n_ours == max_ours && max_ours > 0)
    % Nothing fails: no need to time the originals (minutes for the reconstruction tests).
    printf('package_suite: the modules pass all %d tests of %s\n', max_ours, base);
    return;
  end
  [n_host, max_host] = host_counts(original, work);
  printf('%s: the modules pass %d of %d, the host %d of %d\n', base, n_ours, max_ours, n_host, max_host);
  if (max_ours != max_host || n_ours < n_host || (n_host == max_host && n_ours != max_ours))
    printf('%s', fileread(log_ours));
    error('package_suite: the modules fail tests of %s that the host passes', base);
  end
  printf('package_suite: every test of %s the host passes passes against the modules\n', base);
end

function path = installed(path, what)
  if (isempty(path) || ! exist(path, 'file'))
    error('package_suite: %s is missing (%s): install octave and octave-image', what, path);
  end
end

function remove_folder(folder)
  confirm_recursive_rmdir(false, 'local');
  rmdir(folder, 's');
end

% The counts of the original file against the host's functions. They take minutes (the
% reconstruction tests alone about four), so they are kept in the working folder (the build
% tree), keyed by the file's text and the host's versions, and run again only when those change.
function [n, nmax] = host_counts(original, work)
  info = pkg('describe', 'image');
  key = hash('md5', [fileread(original) OCTAVE_VERSION info{1}.version]);
  cache = fullfile(pwd(), 'package_suites_host_counts.txt');
  if (exist(cache, 'file'))
    lines = strsplit(fileread(cache), "\n");
    for k = 1:numel(lines)
      parts = strsplit(strtrim(lines{k}), ' ');
      if (numel(parts) == 3 && strcmp(parts{1}, key))
        n = str2double(parts{2});
        nmax = str2double(parts{3});
        return;
      end
    end
  end
  [~, base] = fileparts(original);
  fid = fopen(fullfile(work, [base '.host.log']), 'w');
  [n, nmax] = test(original, 'quiet', fid);
  fclose(fid);
  fid = fopen(cache, 'a');
  fprintf(fid, '%s %d %d\n', key, n, nmax);
  fclose(fid);
end

