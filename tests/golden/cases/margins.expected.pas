    program Margins;
    
    var
       Alpha, Beta, Gamma: Integer;
    
    procedure Compute(x: Integer);
       begin
          if x > 0
             then
                
                while x > 0 do
                   begin
                      Alpha := Alpha + Beta * Gamma - x;
                      Beta := Beta + 1;
                      x := x - 1;
                      Gamma := Alpha + Beta + Gamma + Alpha +
                               Beta + Gamma;
                   end;
                
       end;
    
    begin
       Compute(3);
    end.
