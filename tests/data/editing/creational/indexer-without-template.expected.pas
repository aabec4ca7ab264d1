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
  public
    constructor Create(AOwner: TComponent);
    destructor Destroy; override;
  end;

  TPlain = class
  end;

  TRec = record
    X: Integer;
  private
    function GetItems(Index: Integer): Integer;
    procedure SetItems(Index: Integer; const Value: Integer);
  public
    property Items[Index: Integer]: Integer read GetItems write SetItems; default;
  end;

implementation

constructor TBag.Create(AOwner: TComponent);
begin inherited Create; end;

destructor TBag.Destroy;
begin
  inherited Destroy;
end;

function TRec.GetItems(Index: Integer): Integer;
begin
  Result := ;
end;

procedure TRec.SetItems(Index: Integer; const Value: Integer);
begin
  
end;

end.
