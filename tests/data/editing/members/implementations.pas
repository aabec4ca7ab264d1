unit Implementations;

interface

type
  TI = class
  public
    procedure Run;
    procedure Stop;
    procedure Reset;
  end;

implementation

procedure TI.Run; begin end;

procedure TI.Stop;
begin
  Run;
end;

end.
