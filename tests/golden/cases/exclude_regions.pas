program Exclude;
var
  a: Integer;
begin
  a := 1;
  {+e} this line's text after the start comment stays
      a   :=   2  ;   { laid out by hand }

   x ! y   (* not Pascal at all *)
  {-e}
  a:=3;
{+E}
 b  :=  4;
{-E}
  a:=5;
end.
