unit ResClause;

interface

type
  IFoo = interface
    procedure Bar;
  end;

  TR = class(TInterfacedObject, IFoo)
  public
    procedure Baz;
  end;

implementation

procedure TR.Baz;
begin
end;

end.
