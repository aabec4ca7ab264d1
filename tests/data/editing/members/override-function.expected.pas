unit OverrideFunction;

interface

type
  TBase = class
  public
    function Calc(A: Integer; const B: string): Integer; virtual;
  end;

  TDerived = class(TBase)
  public
    function Calc(A: Integer; const B: string): Integer; override;
  end;

implementation

function TBase.Calc(A: Integer; const B: string): Integer;
begin
  Result := A;
end;

function TDerived.Calc(A: Integer; const B: string): Integer;
begin
  Result := inherited Calc(A, B);
end;

end.
