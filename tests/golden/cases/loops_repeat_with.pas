program Loops;
type
  TPoint = record x, y: Integer; end;
var
  i, j: Integer;
  p: TPoint;
begin
  for i := 1 to 10 do j := j + i;
  for i := 10 downto 1 do begin j := j - i; Writeln(j) end;
  while (i > 0) and (j < 100) do i := i - 1;
  repeat i := i + 1; j := j * 2 until (i = 0) or (j > 5);
  repeat until KeyPressed;
  with p do begin x := 1; y := 2 end;
  with p do x := 3;
end.
