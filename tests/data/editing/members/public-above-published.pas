unit PublicAbove;
{$M+}

interface

type
  TA = class(TObject)
  private
    FX: Integer;
  published
    procedure Pub;
  end;

implementation

procedure TA.Pub;
begin
end;

end.
