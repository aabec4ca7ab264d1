unit ShortForm;

interface

type
  TShort = class(TObject)
  public
    procedure Run;
  end;

implementation

procedure TShort.Run;
begin
  
end;

end.
