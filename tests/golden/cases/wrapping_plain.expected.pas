program Wrapping;

var
  FirstValue, SecondValue, ThirdValue, FourthValue, Total: LongInt;

(*------------------------------------------------------------------*)
begin
  Total := FirstValue + SecondValue + ThirdValue + FourthValue +
      FirstValue * SecondValue - ThirdValue;
  if (FirstValue > SecondValue)
      and (SecondValue > ThirdValue)
      or (ThirdValue > FourthValue) and (Total > 0)
    then
      Total := 0;
  WriteSomething(FirstValue, SecondValue, ThirdValue, FourthValue,
      FirstValue, SecondValue, ThirdValue);
  FirstValue := 1;
  SecondValue := 2;
  ThirdValue := 3;
  FourthValue := 4;
  Total := 5;
  FirstValue := 6;
  Writeln(
'This is a very long string literal that cannot possibly fit into the room of one line'
      );
end.
