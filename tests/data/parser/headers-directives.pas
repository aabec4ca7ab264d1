unit HeadersDirectives;

{ Compiler directives inside declaration headers: the item is marked, and
  an item whose header holds none is not. }

interface

type
  TConv = procedure(A: Integer); {$IFDEF WINDOWS}stdcall{$ELSE}cdecl{$ENDIF};
  TList = class({$IFDEF FPC}TFPList{$ELSE}TList{$ENDIF})
  private
    FCount: {$IFDEF BIG}Int64{$ELSE}Integer{$ENDIF};
    FPlain: Integer;
  const
    CInit = {$IFDEF X}1{$ELSE}2{$ENDIF};
  public
    function Count: Integer;{$IFDEF USE_INLINE}inline;{$ENDIF}
    procedure Call(A: Integer); {$IFNDEF WINDOWS}cdecl{$ELSE}stdcall{$ENDIF};
    procedure Params(A: Integer{$IFDEF WIDE}; B: WideString{$ENDIF});
    procedure Plain;
    {$IFDEF DEBUG}
    procedure Between;
    {$ENDIF}
    property Size: Integer read FCount {$IFDEF RW}write FCount{$ENDIF};
    property Other: Integer read FPlain;
  end;
  TSet = set of (a, {$IFDEF X}b, {$ENDIF}c);

procedure Proc(A: Integer); {$IFDEF FPC}inline;{$ENDIF}
procedure PlainProc;

implementation

function TList.Count: Integer;{$IFDEF USE_INLINE}inline;{$ENDIF}
begin
  Result := FCount;
end;

procedure TList.Call(A: Integer);
begin
  {$IFDEF X}Proc(A);{$ENDIF}
end;

procedure TList.Params(A: Integer{$IFDEF WIDE}; B: WideString{$ENDIF});
begin
end;

procedure TList.Plain;
begin
end;

procedure TList.Between;
begin
end;

procedure Proc(A: Integer);
begin
end;

procedure PlainProc;
begin
end;

end.
