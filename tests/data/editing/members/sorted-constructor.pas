unit SortedConstructor;

interface

type
  TS = class(TObject)
  public
    procedure Alpha;
    procedure Gamma;
  end;

implementation

procedure TS.Alpha;
begin
end;

procedure TS.Gamma;
begin
end;

end.
