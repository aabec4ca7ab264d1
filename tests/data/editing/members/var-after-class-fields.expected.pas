unit VarAfterClassFields;

interface

type
  TD = class
  private
  class var
    FShared: Integer;
  var
    FNew: Integer;
  public
    procedure Run;
  end;

implementation

procedure TD.Run;
begin
end;

end.
