unit PublicAboveEnd;

interface

type
  TB = class
  private
    FX: Integer;
  public
    procedure Run;
  end;

implementation

procedure TB.Run;
begin
  
end;

end.
