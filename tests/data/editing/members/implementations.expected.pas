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

procedure TI.Reset;
begin
  WriteLn('trace');
end;

procedure TI.Run;
begin
  WriteLn('trace');
end;

procedure TI.Stop;
begin
  Run;
  WriteLn('trace');
end;

end.
