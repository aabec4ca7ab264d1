unit FormDirective;

interface

type
  TForm1 = class(TObject)
  public
    procedure Show;
  end;

implementation

{$R *.dfm}

end.
