unit Appended;

interface

type
  TS = class(TObject)
  public
    procedure Zeta;
    procedure Gamma;
    procedure Beta;
  end;

implementation

procedure TS.Zeta;
begin
end;

procedure TS.Gamma;
begin
end;

procedure TS.Beta;
begin
  
end;

end.
