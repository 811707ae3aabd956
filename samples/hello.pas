program Hello;
{ A small program to show what Pellux does to a layout. }
const Greeting='Hello, world';Count=3;
var i:integer;total:longint;
procedure Show(const s:string;n:integer);
var k:integer;
begin for k:=1 to n do
if k mod 2=0 then writeln(s,' (',k,')') else
begin write(k:2);writeln(': ',s) end
end;
function Sum(n:integer):longint;
var k:integer;s:longint;
begin s:=0;k:=1;while k<=n do begin s:=s+k;inc(k) end;Sum:=s end;
begin
Show(Greeting,Count);
total:=Sum(10);
case total of 0:writeln('none');55:writeln('sum of 1..10 is ',total);else writeln('?') end;
repeat dec(total,20) until total<0
end.
