unit ConditionalHeadings;

{ Class and routine headings inside the branches of a conditional. The copy
  a branch leaves open is broken: it ends before the next branch's heading,
  and the members, body and implementations go to the copy that declares
  them. }

interface

type
{$IFDEF FPC}
  TFoo = class(TObject)
{$ELSE}
  TFoo = class(TPersistent)
{$ENDIF}
  private
    FCount: Integer;
  public
    procedure Run;
    function Count: Integer;
    procedure Extra(A: Integer); overload;
    procedure Extra(A, B: Integer); overload;
  end;

  TOuter = class
  type
  {$IF DEFINED(A)}
    TInner = class(TA)
  {$ELSEIF DEFINED(B)}
    TInner = class(TB)
  {$ELSE}
    TInner = class(TC)
  {$ENDIF}
      procedure Step;
    end;
  end;

  { Both branches declare the whole class: two declarations, each
    implementation links to the one that declares it. }
{$IFDEF WINDOWS}
  TPort = class
    procedure Open;
  end;
{$ELSE}
  TPort = class
    procedure Open;
    procedure Select;
  end;
{$ENDIF}

procedure Plain;

implementation

procedure TFoo.Run;
begin
end;

function TFoo.Count: Integer;
begin
  Result := FCount;
end;

procedure TOuter.TInner.Step;
begin
end;

procedure TPort.Open;
begin
end;

procedure TPort.Select;
begin
end;

{$IFDEF A}
procedure Helper(A: Integer);
{$ELSE}
procedure Helper(A: Integer; B: Integer);
{$ENDIF}
  procedure Nested;
  begin
  end;
begin
  Nested;
end;

{$IFDEF A}
procedure TFoo.Extra(A: Integer);
{$ELSE}
procedure TFoo.Extra(A, B: Integer);
{$ENDIF}
begin
end;

{ A branch without a second heading keeps the body with the first. }
{$IFDEF OVERLOADS}
procedure Plain;
{$ELSE}
const
  Level = 1;
{$ENDIF}
var
  X: Integer;
begin
  X := Level;
end;

end.
