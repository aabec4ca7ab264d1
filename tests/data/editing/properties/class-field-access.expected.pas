unit Shapes;

{$mode delphi}

interface

uses
  Classes;

type
  TResizeEvent = procedure(Sender: TObject; NewSize: Integer) of object;
  TMeasureEvent = function(Sender: TObject): Integer of object;

  IShape = interface
    function Area: Integer;
  end;

  TSize2 = record
    W, H: Integer;
  end;

  TIntHelper = record helper for Integer
    function Twice: Integer;
  end;

  TShape = class
  private
    FCount: Integer;
    FName: string;
    function GetTotal: Integer;
  public
    constructor Create;
    destructor Destroy; override;
    property Count: Integer read FCount write FCount;
  end;

implementation

function TIntHelper.Twice: Integer;
begin
  Result := Self * 2;
end;

function TShape.GetTotal: Integer;
begin
  Result := Length(FName);
end;

constructor TShape.Create;
begin
  inherited Create;
end;

destructor TShape.Destroy;
begin
  inherited Destroy;
end;

end.
