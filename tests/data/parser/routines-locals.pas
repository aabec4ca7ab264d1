unit Locals;

interface

type
  TWorker = class
    procedure Run(Count: Integer);
  end;

implementation

procedure TWorker.Run(Count: Integer);
label
  Retry, 10;
const
  Limit = 10;
  Name: string = 'x';
resourcestring
  SHello = 'Hello';
type
  TPoint = record
    X, Y: Integer;
  end;
  TProc = procedure(Value: Integer) of object;
  TFunc = reference to function: Integer;
var
  I, J: Integer;
  P: TPoint;

  function Nested(V: Integer): Integer;
  var
    K: Integer;
  begin
    Result := V;
  end;

var
  After: Boolean;
begin
  I := Limit;
end;

procedure OnOneLine; var X: Integer; begin
end;

procedure OnTheBeginLine;
var A: Integer;
var B: Integer; begin
  A := B;
end;

procedure Broken;
var
  Good: Integer;
  Bad Integer;
  AlsoGood: string;
threadvar
  T: Integer;
begin
end;

end.
