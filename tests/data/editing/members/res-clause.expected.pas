unit ResClause;

interface

type
  IFoo = interface
    procedure Bar;
  end;

  TR = class(TInterfacedObject, IFoo)
    procedure IFoo.Bar = Bar;
  public
    procedure Bar;
    procedure Baz;
  end;

implementation

procedure TR.Baz;
begin
end;

procedure TR.Bar;
begin
  
end;

end.
