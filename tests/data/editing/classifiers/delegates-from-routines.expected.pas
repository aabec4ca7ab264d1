unit MainForm;

{$mode delphi}

interface

uses
  Classes;

type
  TRunEvent = procedure of object;

  TTwiceEvent = function(X: Integer): Integer;

  TBase = class
  end;

  TMain = class(TBase)
  public
    procedure Run;
  end;

function Twice(X: Integer): Integer;

implementation

{$R *.dfm}

var
  GCount: Integer;

function Twice(X: Integer): Integer;
begin
  Result := X * 2;
end;

procedure TMain.Run;
begin
  Inc(GCount);
end;

end.
