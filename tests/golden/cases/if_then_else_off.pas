program IfOff;
var
  a, b: Integer;
begin
  if a > b then a := b else b := a;
  if a = 0 then
  begin
    a := 1;
  end
  else b := 1;
  if a > 0 then Writeln('positive');
end.
