% times_two doubles every element whatever the shape (large ones come from the host's own zeros),
% and refuses anything but one real double array.
function test_times_two ()
  inputs = {[1 2; 3 4], zeros(0, 3), -Inf, reshape(1:24, 2, 3, 4), rand(200, 100), [NaN 1]};
  for k = 1:numel (inputs)
    assert (isequaln (times_two (inputs{k}), 2 * inputs{k}), "input %d", k);
  end
  refusals = {
    {},             "times_two: expected 1 input, got 0";
    {1, 2},         "times_two: expected 1 input, got 2";
    {single(1)},    "times_two: A must be a real non-sparse array of class double (got single)";
    {[1i 2]},       "times_two: A must be a real non-sparse array of class double (got complex double)";
    {sparse(1)},    "times_two: A must be a real non-sparse array of class double (got sparse double)";
  };
  for k = 1:rows (refusals)
    [args, text] = refusals{k, :};
    assert_error (@() times_two (args{:}), text);
  end
end
