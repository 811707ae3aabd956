program Headings;
uses Crt, Dos, Printer, Strings, WinDos, Objects, Drivers, Memory, Views, Menus, Dialogs, App, StdDlg;
procedure Forwarded(x: Integer); forward;
function FarAway(const s: string; var n: Integer): Boolean; far; external 'LIB' index 3;
procedure Handler; interrupt;
begin
end;
procedure Outer(a, b: Integer);
var
  k: Integer;
  procedure Inner(c: Integer);
  begin
    k := c;
  end;
begin
  Inner(a + b);
end;
procedure Forwarded(x: Integer);
begin
  Outer(x, x);
end;
begin
  Forwarded(1);
end.
