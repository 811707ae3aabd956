program CaseBranches;

var
  i, x, y: Integer;
  ch: Char;

(*----------------------------------------------------------------------------*)
begin
  
  case i of
    1: x := 0;
    2, 3:
      begin
        x := 1;
        y := 2;
      end;
    4 .. 9: if x > 0
      then
        y := 1;
    else
      y := 2;
  end;
  
  case ch of
    'a' .. 'z', 'A' .. 'Z': Writeln('letter');
    '0' .. '9':
      begin
        Writeln('digit');
      end;
    else
      Writeln('other');
      x := 0;
  end;
  
end.
