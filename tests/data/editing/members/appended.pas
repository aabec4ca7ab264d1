unit Appended;

interface

type
  TS = class(TObject)
  public
    procedure Zeta;
    procedure Gamma;
  end;

implementation

procedure TS.Zeta;
begin
end;

procedure TS.Gamma;
begin
end;

end.
