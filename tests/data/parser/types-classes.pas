unit TypesClasses;

interface

uses
  System.Classes, Generics in 'lib/Generics.pas';

type
  TShapeKind = (skCircle, skSquare);
  TShapeEvent = procedure(Sender: TObject; Kind: TShapeKind) of object;

  TShape = class;
  TShapeClass = class of TShape;

  { A shape on a canvas. }
  TShape = class(TPersistent, IInterface) {IOMETADATA version=2}
  strict private
    FLeft, FTop: Integer;
    FOnChange: TShapeEvent;
  private
    class var FCount: Integer;
  protected
    procedure Changed; virtual;
  public
    const Sides = 0;
    type TCorner = (cTopLeft, cBottomRight);
    constructor Create(AOwner: TComponent);
    property Left: Integer read FLeft write FLeft default 0;
    property OnChange: TShapeEvent read FOnChange write FOnChange;
    property Corners[Index: TCorner]: Integer read GetCorner; default;
  published
    property Top: Integer index 1 read FTop stored False;
  end;

  TSquare = class sealed(TShape)
  public
    property Left;
  end deprecated;

  TCircle = packed class abstract(TShape);

  IShape = interface(IInterface)
    ['{4A2B1C3D-0000-0000-0000-000000000001}']
    function Area: Double;
  end;

  TShapeHelper = class helper for TShape
    function Describe: string;
  end;

implementation

procedure TShape.Changed;
begin
end;

constructor TShape.Create(AOwner: TComponent);
begin
  inherited Create;
end;

end.
