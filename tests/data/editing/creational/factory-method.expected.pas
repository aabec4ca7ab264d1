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
    class function CreateBag(AOwner: TComponent): TBag;
  end;

  TPlain = class
  end;

  TRec = record
    X: Integer;
  end;

implementation

constructor TBag.Create(AOwner: TComponent);
begin inherited Create; end;

destructor TBag.Destroy;
begin
  inherited Destroy;
end;

class function TBag.CreateBag(AOwner: TComponent): TBag;
begin
  Result := TBag.Create(AOwner);
end;

end.
