unit CondImpl;

interface

type
  TK = class
  public
    procedure Alpha;
    procedure Beta;
  end;

implementation

{$ifdef QOR_NEVER_DEFINED}
procedure TK.Alpha;
begin
end;
{$else}
procedure TK.Alpha;
begin
end;
{$endif}

procedure TK.Beta;
begin
  
end;

end.
