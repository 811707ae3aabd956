program Records;
type
  TPoint = record x, y: Integer; end;
  PNode = ^TNode;
  TNode = record
    Value: Integer;
    Next: PNode;
    Inner: record a, b: Byte; end;
  end;
  TShape = record
    Name: string[20];
    case Kind: Byte of
      0: ();
      1: (Radius: Real);
      2: (Width, Height: Real; Filled: Boolean);
      3: ()
  end;
  TBase = object
    Id: Integer;
    constructor Init;
    procedure Show; virtual;
  end;
  TDerived = object(TBase)
  private
    Count: Integer;
    procedure Step;
  public
    Total: LongInt;
    procedure Show; virtual;
    destructor Done; virtual;
  end;
  TColor = (Red, Green, Blue);
  TColors = set of TColor;
  TProc = procedure(x: Integer);
  TFunc = function(a, b: Real): Real;
  TMatrix = array[1..3, 1..3] of Real;
begin
end.
