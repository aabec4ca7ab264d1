unit Inventory;

{ A second sample unit for the string scanner: format strings, repeated
  texts, assertions and lines tagged as not to be translated. }

interface

uses
  SysUtils, Classes;

type
  TStockItem = record
    Name: string;
    Count: Integer;
    Price: Currency;
  end;

  TInventory = class
  private
    FItems: TList;
  public
    constructor Create;
    destructor Destroy; override;
    procedure Add(const AName: string; ACount: Integer; APrice: Currency);
    function Describe(Index: Integer): string;
    function Summary: string;
  end;

implementation

const
  SectionName = 'Inventory';  // constants are never scanned

constructor TInventory.Create;
begin
  inherited Create;
  FItems := TList.Create;
end;

destructor TInventory.Destroy;
begin
  FItems.Free;
  inherited Destroy;
end;

procedure TInventory.Add(const AName: string; ACount: Integer; APrice: Currency);
var
  Item: ^TStockItem;
begin
  Assert(AName <> '', 'An item needs a name');
  if ACount < 0 then
    raise EArgumentException.CreateFmt('Negative count for %s: %d', [AName, ACount]);
  New(Item);
  Item^.Name := AName;
  Item^.Count := ACount;
  Item^.Price := APrice;
  FItems.Add(Item);
end;

function TInventory.Describe(Index: Integer): string;
var
  Item: ^TStockItem;
begin
  if (Index < 0) or (Index >= FItems.Count) then
    raise EArgumentException.Create('Index out of range');
  Item := FItems[Index];
  Result := Format('%s: %d in stock at %.2f each', [Item^.Name, Item^.Count, Item^.Price]);
  if Item^.Count = 0 then
    Result := Result + ' (sold out)';
end;

function TInventory.Summary: string;
begin
  case FItems.Count of
    0: Result := 'The inventory is empty';
    1: Result := 'One item';
  else
    Result := Format('%d items', [FItems.Count]);
  end;
  Result := Result + ' (sold out)' + #13#10 + 'Caf'#233' & Bar';
  WriteLn('INVENTORY-LOG'); // do not localize
end;

end.
