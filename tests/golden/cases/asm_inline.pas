program AsmInline;
procedure Beep; inline($B0/$07/$CD/$29);
function Twice(x: Integer): Integer; assembler;
asm
        mov     ax, x
        shl     ax, 1   { times two }
end;
procedure Clear;
begin
  asm
    xor ax, ax
      mov bx, ax
  end;
  inline($90/$90);
  Beep;
end;
begin
  Clear;
  if Twice(2) = 4 then asm nop end;
end.
