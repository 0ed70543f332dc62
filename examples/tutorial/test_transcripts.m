% The Octave sessions shown in docs/writing-a-module.md are what the installed modules print: each
% ```octave block there is replayed, its ">> " lines run in one workspace per block, and the lines
% that follow each command, blank lines and trailing blanks aside, must be its output (an error
% shows as "error: <message>").
function test_transcripts ()
  page = fullfile (fileparts (mfilename ("fullpath")), "..", "..", "docs", "writing-a-module.md");
  text = fileread (page);
  blocks = regexp (text, "```octave\n(.*?)```", "tokens");
  assert (numel (blocks) > 0, "no octave block in %s", page);
  for b = 1:numel (blocks)
    lines = strsplit (blocks{b}{1}, "\n");
    commands = {};
    expected = {};
    for k = 1:numel (lines)
      if (strncmp (lines{k}, ">> ", 3))
        commands{end+1} = lines{k}(4:end);
        expected{end+1} = {};
      elseif (! isempty (commands))
        expected{end}{end+1} = lines{k};
      end
    end
    shown = replay (commands);
    for c = 1:numel (commands)
      want = significant (expected{c});
      got = significant (strsplit (shown{c}, "\n"));
      assert (isequal (got, want), "block %d, '%s' prints:\n%s\nthe page shows:\n%s", b,
              commands{c}, strjoin (got, "\n"), strjoin (want, "\n"));
    end
  end
end

% The output of each command, all run in this function's workspace in turn.
function zz_shown = replay (zz_commands)
  zz_shown = cell (size (zz_commands));
  for zz_c = 1:numel (zz_commands)
    try
      zz_shown{zz_c} = evalc (zz_commands{zz_c});
    catch zz_err
      zz_shown{zz_c} = ["error: " zz_err.message];
    end
  end
end

% The lines that carry text, without their trailing blanks.
function lines = significant (lines)
  lines = regexprep (lines, '\s+$', '');
  lines = lines(! cellfun (@isempty, lines));
end
