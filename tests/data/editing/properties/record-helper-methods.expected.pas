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
  public
    function GetHalf: Integer;
    procedure SetHalf(const Value: Integer);
    property Half: Integer read GetHalf write SetHalf;
  end;

  TShape = class
  private
    FName: string;
    function GetTotal: Integer;
  public
    constructor Create;
    destructor Destroy; override;
  end;

implementation

function TIntHelper.GetHalf: Integer;
begin
  Result := ;
end;

procedure TIntHelper.SetHalf(const Value: Integer);
begin
  
end;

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
