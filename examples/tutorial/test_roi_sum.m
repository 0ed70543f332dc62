% roi_sum against Octave's own indexing, for every class it takes and boxes that touch each end of
% A, hold one element or none; then every refusal's text.
function test_roi_sum ()
  A = reshape (mod ((1:120) * 37, 101), 4, 5, 6);
  boxes = {
    [1 1 1], [4 5 6];    % all of A
    [2 3 4], [2 2 3];    % inside
    [4 5 6], [1 1 1];    % the last element
    [1 2 1], [4 1 6];    % one column of every plane
    [2 2 2], [2 0 2];    % empty
  };
  classes = {"double", "single", "logical", "int8", "uint8", "int16", "uint16", "int32", ...
             "uint32", "int64", "uint64"};
  for c = 1:numel (classes)
    if (strcmp (classes{c}, "logical")) X = A > 50; else X = cast (A, classes{c}); end
    for b = 1:rows (boxes)
      [first, sz] = boxes{b, :};
      [s, where] = roi_sum (X, first, sz);
      [s_want, where_want] = plain_roi_sum (X, first, sz);
      assert (isequal (s, s_want) && isequal (where, where_want),
              "%s, box %d: roi_sum differs from indexing", classes{c}, b);
    end
  end
  % NaN never counts as the largest; a box of NaNs has no largest element.
  [s, where] = roi_sum ([NaN 1 NaN 3 2], [1 1], [1 5]);
  assert (isnan (s) && isequal (where, [1 4]));
  [~, where] = roi_sum ([NaN NaN], [1 1], [1 2]);
  assert (isequal (where, zeros (1, 0)));

  refusals = {
    {A, [1 1 1]},              "roi_sum: expected 3 inputs, got 2";
    {{1}, 1, 1},               "roi_sum: A must be a real non-sparse array of class logical, double, single, int8, uint8, int16, uint16, int32, uint32, int64 or uint64 (got cell)";
    {A, [1 1], [1 1 1]},       "roi_sum: FIRST must have one entry per dimension of A (3)";
    {A, [1 1 1], int8([1 1 1])}, "roi_sum: SIZE must be a real non-sparse array of class double (got int8)";
    {A, [1 1.5 1], [1 1 1]},   "roi_sum: FIRST must hold whole numbers";
    {A, [1 1 1], [1 Inf 1]},   "roi_sum: SIZE must hold whole numbers";
    {A, [0 1 1], [1 1 1]},     "roi_sum: the box leaves A in dimension 1";
    {A, [1 1 1], [1 -1 1]},    "roi_sum: the box leaves A in dimension 2";
    {A, [1 1 2], [1 1 6]},     "roi_sum: the box leaves A in dimension 3";
  };
  for k = 1:rows (refusals)
    [args, text] = refusals{k, :};
    assert_error (@() roi_sum (args{:}), text);
  end
  assert_error (@() three_outputs (), "roi_sum: too many outputs: at most 2, asked for 3");
end

function three_outputs ()
  [a, b, c] = roi_sum (1, [1 1], [1 1]);
end

function [s, where] = plain_roi_sum (X, first, sz)
  index = arrayfun (@(f, n) f:(f + n - 1), first, sz, "UniformOutput", false);
  box = X(index{:});
  s = sum (double (box(:)));
  where = zeros (1, 0);
  if (any (! isnan (double (box(:)))))
    [~, i] = max (box(:));
    where = cell (1, numel (first));
    [where{:}] = ind2sub (sz, i);
    where = cell2mat (where) + first - 1;
  end
end
