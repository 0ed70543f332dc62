% nhood_max against a plain loop over the members, on shapes where borders, wrapping steps,
% NHOOD dimensions beyond A's and several block tasks matter; then every refusal's text.
function test_nhood_max ()
  rand ("seed", 3);
  cases = {
    magic(5),           ones(3);                  % whole 3 x 3 box
    magic(5),           [1 1 0];                  % a row, even centre
    reshape(1:12, 3, 4), [0 1; 1 0];              % even sizes: centre is the first middle
    rand(6, 1),         [1; 1; 1; 1];             % a column of members
    rand(7, 5),         true(1, 9);               % members beyond A's width: clipped, not wrapped
    rand(4, 5, 3),      rand(3, 3, 3) > 0.5;      % 3-D
    rand(5, 6),         cat(3, [0 1 0], [1 0 1]); % NHOOD of more dimensions than A
    rand(300, 2, 120),  [1 0 1];                  % several block tasks
    rand(3, 4),         zeros(3);                 % no member: -Inf everywhere
    zeros(0, 4),        ones(3);                  % empty A
    rand(3, 4),         zeros(0, 2);              % empty NHOOD
  };
  for k = 1:rows (cases)
    [A, N] = cases{k, :};
    got = nhood_max (A, N);
    want = plain_nhood_max (A, double (N));
    assert (isequal (got, want), "case %d: nhood_max differs from the plain loop", k);
  end

  % Every refusal reaches Octave as an error with the module's text.
  refusals = {
    {},                    "nhood_max: expected 2 inputs, got 0";
    {1, 1, 1},             "nhood_max: expected 2 inputs, got 3";
    {int8(1), 1},          "nhood_max: A must be a real non-sparse array of class double (got int8)";
    {1, "a"},              "nhood_max: NHOOD must be a real non-sparse array of class logical or double (got char)";
    {1, [1 2]},            "nhood_max: NHOOD must hold 0s and 1s only";
    {[1 NaN 2; 3 4 NaN], 1}, "nhood_max: A(3) is NaN, which has no order";
    {late_nans(), [1 1]},  sprintf("nhood_max: A(%d) is NaN, which has no order", sub2ind ([300 2 120], 5, 2, 115));
  };
  for k = 1:rows (refusals)
    [args, text] = refusals{k, :};
    assert_error (@() nhood_max (args{:}), text);
  end
  assert_error (@() two_outputs (), "nhood_max: too many outputs: at most 1, asked for 2");
end

% NaNs in the last of several block tasks: the first one in A is named.
function A = late_nans ()
  A = ones (300, 2, 120);
  A(7, 1, 116) = NaN;
  A(5, 2, 115) = NaN;
end

function two_outputs ()
  [a, b] = nhood_max (1, 1);
end

% B(x) = max over the members o of N with x + o inside A of A(x + o); -Inf where none is.
function B = plain_nhood_max (A, N)
  nd = max (ndims (A), ndims (N));
  sa = [size(A), ones(1, nd - ndims (A))];
  sn = [size(N), ones(1, nd - ndims (N))];
  centre = floor ((sn + 1) / 2);
  x = cell (1, nd);
  [x{:}] = ind2sub (sa, (1:numel (A))');
  x = cell2mat (x);                       % one row of subscripts per element of A
  B = -Inf (size (A));
  for m = find (N(:))'
    o = cell (1, nd);
    [o{:}] = ind2sub (sn, m);
    y = x + (cell2mat (o) - centre);
    inside = all (y >= 1 & y <= sa, 2);
    y = num2cell (y(inside, :), 1);
    B(inside) = max (B(inside), A(sub2ind (sa, y{:})));
  end
end
