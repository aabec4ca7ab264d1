unit Bags;

{$mode delphi}

interface

uses
  Classes;

type
  IBag = interface
  end;

  TBag = class
  private
    FItems: TList;
    function GetItems(Index: Integer): Integer;
    procedure SetItems(Index: Integer; const Value: Integer);
  public
    constructor Create(AOwner: TComponent);
    destructor Destroy; override;
    property Items[Index: Integer]: Integer read GetItems write SetItems; default;
  end;

  TPlain = class
  end;

  TRec = record
    X: Integer;
  end;

implementation

constructor TBag.Create(AOwner: TComponent);
begin
  inherited Create;
  FItems := TList.Create;
end;

destructor TBag.Destroy;
begin
  FItems.Free;
  inherited Destroy;
end;

function TBag.GetItems(Index: Integer): Integer;
begin
  Result := Integer(FItems[Index]);
end;

procedure TBag.SetItems(Index: Integer; const Value: Integer);
begin
  FItems[Index] := Pointer(Value);
end;

end.
