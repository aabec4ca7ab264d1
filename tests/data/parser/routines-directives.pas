unit Directives;

interface

type
  IFoo = interface
    ['{5E0E1D7A-3C4B-4F51-9A4E-7D3C2B1A0F9E}']
    procedure Bar;
    function Baz: Integer; dispid 3;
  end;

  TImpl = class(TInterfacedObject, IFoo)
  strict private
    procedure IFoo.Bar = DoBar;
    function IFoo.Baz = DoBaz;
  protected
    procedure DoBar; virtual; abstract;
    function DoBaz: Integer; dynamic;
    procedure WMSize(var Msg: TWMSize); message WM_SIZE;
  public
    constructor Create(AOwner: TObject); reintroduce; overload;
    destructor Destroy; override;
    procedure Old; deprecated 'use New'; platform;
  end;

function Exported(A: Integer): Integer; stdcall; export;
function Converted(A: Integer): Integer; export; stdcall;
procedure Switched; stdcall; cdecl;
function Ticks: Cardinal; stdcall; external 'kernel32.dll' name 'GetTickCount';
procedure Late; external LibName + '.dll' delayed;
procedure Broken; virtual;
procedure Inlined(X: Integer); inline;

implementation

procedure Forwarded(X: Integer); forward;

function Exported(A: Integer): Integer;
begin
  Forwarded(A);
  Result := A;
end;

procedure Forwarded(X: Integer);
begin
end;

procedure TImpl.Missing; external 'x';
begin
end;

end.
