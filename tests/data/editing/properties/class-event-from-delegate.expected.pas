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
    FName: string;
    FOnResize: TResizeEvent;
    function GetTotal: Integer;
  protected
    procedure DoResize(NewSize: Integer);
  public
    constructor Create;
    destructor Destroy; override;
  published
    property OnResize: TResizeEvent read FOnResize write FOnResize;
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

procedure TShape.DoResize(NewSize: Integer);
begin
  if Assigned(FOnResize) then FOnResize(Self, NewSize);
end;

end.
