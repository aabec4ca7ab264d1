unit FormDirective;

interface

type
  TForm1 = class(TObject)
  public
    procedure Run;
    procedure Show;
  end;

implementation

{$R *.dfm}

procedure TForm1.Run;
begin
  
end;

end.
