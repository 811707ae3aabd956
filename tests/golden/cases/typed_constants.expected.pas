program TypedConstants;

type
  TPoint = record
    X, Y: Integer;
  end;

  TLine = record
    A, B: TPoint;
  end;

const
  Mask = (1 shl 4) - 1;
  Limit = 100;
  Title = 'Typed constants';
  Origin: TPoint =
  (
    X: 0;
    Y: 0
  );
  Diagonal: TLine =
  (
    A:
    (
      X: 0;
      Y: 0
    );
    B:
    (
      X: 10;
      Y: 10
    )
  );
  Primes: array [1 .. 5] of Integer =
  (
    2, 3, 5, 7, 11
  );
  Unit3: array [1 .. 3, 1 .. 3] of Integer =
  (
    (
      1, 0, 0
    ),
    (
      0, 1, 0
    ),
    (
      0, 0, 1
    )
  );
  Letters: set of Char = ['a' .. 'z'];
  Nothing: array [1 .. 0] of Integer = ();

(*----------------------------------------------------------------------------*)
begin
end.
