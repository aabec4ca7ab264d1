unit Delphi7;

interface

type
  TOuter = class
    procedure Run;
  end;

implementation

procedure TOuter.Run;
begin
  Self.Index := 0;
end;

procedure TOuter.TInner.Go;
begin
end;

procedure Done;
begin
end;

end.
