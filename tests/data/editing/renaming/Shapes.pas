unit Shapes;

{$mode delphi}

interface

type
  TShape = class;

  TNotify = procedure(Sender: TShape) of object;

  TCount = 0..9;

  { TShape draws itself }
  TShape = class(TObject)
  private
    FWidth: Integer;
    FHeight: Integer;
    FOnChange: TNotify;
    function GetWidth: Integer;
    procedure SetWidth(Value: Integer);
    function GetSide(Index: Integer): Integer;
  public
    Button1: TCount;
    procedure Draw; virtual;
    procedure Resize(Factor: Integer);
    procedure Step1;
    property Width: Integer read GetWidth write SetWidth;
    property Height: Integer read FHeight write FHeight;
    property Left: Integer index 0 read GetSide;
    property Top: Integer index 1 read GetSide;
    property OnChange: TNotify read FOnChange write FOnChange;
  end;

  TSquare = class(TShape)
  public
    procedure Draw; override;
  end;

implementation

function TShape.GetWidth: Integer;
begin
  Result := FWidth;
end;

procedure TShape.SetWidth(Value: Integer);
begin
  FWidth := Value; // FWidth
  Draw;
end;

function TShape.GetSide(Index: Integer): Integer;
begin
  Result := Index * FHeight;
end;

procedure TShape.Draw;
begin
  WriteLn('Draw');
  Step1;
end;

procedure TShape.Resize(Factor: Integer);
var
  Shape: TShape;
begin
  Shape := Self;
  FWidth := FWidth * Factor;
  with Shape do
    Resize(2);
end;

procedure TShape.Step1;
begin
  Button1 := 1;
end;

procedure TSquare.Draw;
begin
  inherited Draw;
end;

end.
