unit FromData;

interface

type
  TForm1 = class(TObject)
    FButton: TObject;
    procedure FormShow(Sender: TObject);
  private
    FX: Integer;
  end;

implementation

procedure TForm1.FormShow(Sender: TObject);
begin
end;

end.
