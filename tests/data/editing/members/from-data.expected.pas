unit FromData;

interface

type
  TForm1 = class(TObject)
    FButton: TObject;
    procedure ButtonKey(const Sender: TObject; var Key: Word);
    procedure FormShow(Sender: TObject);
  private
    FX: Integer;
  end;

implementation

procedure TForm1.ButtonKey(const Sender: TObject; var Key: Word);
begin
  inherited;
end;

procedure TForm1.FormShow(Sender: TObject);
begin
end;

end.
