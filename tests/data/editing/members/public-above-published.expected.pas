unit PublicAbove;
{$M+}

interface

type
  TA = class(TObject)
  private
    FX: Integer;
  public
    procedure DoIt;
  published
    procedure Pub;
  end;

implementation

procedure TA.DoIt;
begin
  
end;

procedure TA.Pub;
begin
end;

end.
