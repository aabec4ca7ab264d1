unit SortedConstructor;

interface

type
  TS = class(TObject)
  public
    constructor Create;
    procedure Alpha;
    procedure Gamma;
  end;

implementation

constructor TS.Create;
begin
  inherited;
end;

procedure TS.Alpha;
begin
end;

procedure TS.Gamma;
begin
end;

end.
