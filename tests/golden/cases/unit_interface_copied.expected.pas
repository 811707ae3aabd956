unit Copied;
interface
  uses   Crt;
  const  Max  =  10;
  procedure   Show(x: Integer);

(*----------------------------------------------------------------------------*)
implementation

uses
  Dos;

(*----------------------------------------------------------------------------*)
procedure Show(x: Integer);
  begin
    if x > Max
      then
        x := Max;
    Writeln(x);
  end;

end.
