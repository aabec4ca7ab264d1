unit Bodies;

interface

procedure Outer;
procedure Next;

implementation

procedure Outer;
type
  TCallback = reference to procedure(Code: Integer);
  TLocal = record
    A: Integer;
  end;
var
  R: record X, Y: Integer; end;
label
  Again, Done;

  procedure Inner;
  var
    N: Integer;
  begin
    case R.X of
      1: N := 0;
    end;
  end;

  function Twice(V: Integer): Integer;
  begin
    Result := V * 2;
  end;

begin
  try
    Run(procedure begin Inner; end);
    Run(procedure(Code: Integer)
      begin
      end);
  finally
  end;
end;

procedure Next; assembler;
asm
  mov eax, 1
end;

end.
