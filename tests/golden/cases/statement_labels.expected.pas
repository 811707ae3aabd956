program Labels;

label
  10, 20, Done;

var
  i: Integer;

(*----------------------------------------------------------------------------*)
begin
  i := 0;
  
10:

  i := i + 1;
  if i < 5
    then
      GOTO 10;
  begin
    
  20:
  
    i := i - 1;
    if i > 0
      then
        GOTO 20
  end;
  
Done:

  Writeln(i);
end.
