unit FpcSyntax;

{ Free Pascal syntax the Delphi dialect does not know, inside class bodies:
  each unexpected token ends its member, the items made of it are marked,
  the members after it stand as written. Hint directives after a member's
  ";" are the member's. }

interface

type
  TFoo = class
  private
    FList: specialize TFPGList<Integer>;
    FX, FY: Integer;
  public
    generic function Find<T>(const A: T): Integer;
    generic class procedure Swap<T>(var A, B: T);
    class operator :=(A: Integer): TFoo;
    class operator +(A, B: TFoo): TFoo;
    function Items: specialize TFPGList<Integer>;
    property List: specialize TFPGList<Integer> read FList;
    property X: Integer read FX; deprecated;
    property Y: Integer read FY; unimplemented;
    property Z: Integer read FX; platform;
    property W: Integer read FY; experimental;
    property V: Integer read FX; deprecated 'use W'; library;
    property U: Integer read FY;
    Platform: string;
    procedure Last;
  end;

  JLObject = class external 'java.lang' name 'Object';

  TRec = record
    case Integer of
      1: (Handler: procedure; cdecl;
          Flags: LongInt);
      2: (Other: Pointer);
  end;

implementation

generic function TFoo.Find<T>(const A: T): Integer;
begin
  Result := 0;
end;

generic class procedure TFoo.Swap<T>(var A, B: T);
begin
end;

procedure TFoo.Last;
begin
end;

end.
