program JoinElseIf;
var
  c: Char;
  n: Integer;
begin
  if c = 'a' then n := 1 else if c = 'b' then n := 2 else if c = 'c' then n := 3 else n := 0;
  case n of
    1: if c = 'a' then n := 10 else if c = 'b' then n := 20;
    2: n := 0;
  else if c = 'z' then n := 26;
    n := n + 1;
  end;
end.
