unit ClassVarAfterFields;

interface

type
  TC = class
  private
    FA: Integer;
    FB: Integer;
  class var
    FCount: Integer;
  public
    procedure Run;
  end;

implementation

procedure TC.Run;
begin
end;

end.
