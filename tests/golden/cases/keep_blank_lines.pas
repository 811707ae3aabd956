program KeepBlank;

var
  i: Integer;


procedure A;
begin

  i := 1;

end;
begin
  A;

  for i := 1 to 3 do A;
end.
