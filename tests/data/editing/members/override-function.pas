unit OverrideFunction;

interface

type
  TBase = class
  public
    function Calc(A: Integer; const B: string): Integer; virtual;
  end;

  TDerived = class(TBase)
  end;

implementation

function TBase.Calc(A: Integer; const B: string): Integer;
begin
  Result := A;
end;

end.
