unit SortedBetween;

interface

type
  TS = class(TObject)
  public
    procedure Alpha;
    procedure Beta;
    procedure Gamma;
  end;

implementation

procedure TS.Alpha;
begin
end;

procedure TS.Beta;
begin
  
end;

procedure TS.Gamma;
begin
end;

end.
