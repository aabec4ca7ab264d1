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
  public
    constructor Create;
    destructor Destroy; override;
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

constructor TPlain.Create;
begin
  inherited Create;
  WriteLn('made');
end;

destructor TPlain.Destroy;
begin
  WriteLn('gone');
  inherited Destroy;
end;

end.
