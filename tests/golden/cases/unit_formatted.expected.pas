unit Formatted;
interface

uses
  Crt, Dos;

const
  Max = 10;

type
  TShape = object
    x, y: Integer;
    constructor Init(ax, ay: Integer);
    procedure   Draw; virtual;
    function    Area: Real; virtual;
    destructor  Done; virtual;
  end;

procedure   Show(x: Integer);
function    Twice(x: Integer): Integer;

(*----------------------------------------------------------------------------*)
implementation

(*----------------------------------------------------------------------------*)
constructor TShape.Init(ax, ay: Integer);
  begin
    x := ax;
    y := ay;
  end;

(*----------------------------------------------------------------------------*)
procedure TShape.Draw;
  begin
  end;

(*----------------------------------------------------------------------------*)
function TShape.Area: Real;
  begin
    Area := 0;
  end;

(*----------------------------------------------------------------------------*)
destructor TShape.Done;
  begin
  end;

(*----------------------------------------------------------------------------*)
procedure Show(x: Integer);
  
  var
    s: string;
  
  begin
    Str(x, s);
    Writeln(s);
  end;

(*----------------------------------------------------------------------------*)
function Twice(x: Integer): Integer;
  begin
    Twice := 2 * x;
  end;

(*----------------------------------------------------------------------------*)
begin
  Show(Twice(2));
end.
