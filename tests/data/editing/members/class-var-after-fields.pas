unit ClassVarAfterFields;

interface

type
  TC = class
  private
    FA: Integer;
    FB: Integer;
  public
    procedure Run;
  end;

implementation

procedure TC.Run;
begin
end;

end.
