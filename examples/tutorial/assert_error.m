% Calls f and fails unless it raises an error whose message is exactly `text`.
function assert_error (f, text)
  try
    f ();
  catch err
    assert (err.message, text);
    return;
  end
  error ("no error raised; expected: %s", text);
end
