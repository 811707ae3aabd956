program IfThenElse;
var
  a, b: Integer;
begin
  if a > b then a := b else b := a;
  if a = 0 then
  begin
    a := 1; b := 2
  end
  else if b = 0 then b := 1;
  if (a > 0) and (b > 0) then Writeln('both');
  if a > 0 then if b > 0 then Writeln('nested') else Writeln('inner else');
end.
