unit Rows;

interface

uses Classes;

type
  TProc = procedure(A: Integer);
  TMeth = procedure(A: Integer) of object;
  TRef = reference to procedure;
  TSet = set of Byte;
  TShape = class
  private
    FWidth: Integer;
    FOnChange: TNotifyEvent;
    class var FCount: Integer;
  public
    const Limit = 10;
  public
    constructor Create;
    class constructor Init;
    destructor Destroy; override;
    procedure Draw; virtual;
    procedure Paint; virtual; abstract;
    procedure Resize; dynamic;
    procedure WMSize(var Msg); message 5;
    class function Count: Integer;
    class procedure Reset; static;
    function GetWidth: Integer;
    procedure SetWidth(Value: Integer);
    property Width: Integer read GetWidth write SetWidth;
    property Height: Integer read FWidth;
    property Depth: Integer write SetWidth;
  published
    property OnChange: TNotifyEvent read FOnChange write FOnChange;
  end;
  TSquare = class(TShape)
  protected
    property Width: Integer read GetWidth write SetWidth; override;
  end;
  IDisp = dispinterface
    ['{00000000-0000-0000-0000-000000000001}']
    property Name: WideString readonly dispid 1;
    property Title: WideString writeonly dispid 2;
    property Text: WideString dispid 3;
  end;
  IBase = interface
    procedure Run;
  end;
  TImpl = class(TInterfacedObject, IBase)
    procedure IBase.Run = Go;
    procedure Go;
  end;
  TVec = record
    X: Integer;
    class operator Add(A, B: TVec): TVec;
  end;
  TVariant = record
    case Integer of
      0: (A: Integer);
  end;

procedure Standalone;
function Compute: Integer;

implementation

resourcestring
  SHello = 'Hello';

procedure Standalone;
  procedure Inner;
    procedure Deeper;
    begin
    end;
  begin
  end;
begin
end;

function Compute: Integer;
begin
  Result := 0;
end;

constructor TShape.Create;
begin
end;

procedure TShape.Draw;
begin
end;

end.
