unit CondImpl;

interface

type
  TK = class
  public
    procedure Alpha;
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

end.
