unit ClassPosition;

interface

type
  TShape = class
  public
    { Creates a shape. }
    class function Create: TShape;
    class procedure Register; static;
    class var Count: Integer;
    procedure Draw; overload;
    procedure Draw(Scale: Double); overload;
  end;

  TVector = record
    class operator Add(const A, B: TVector): TVector;
  end;

{ Stand-alone. }
procedure Helper;

implementation

{ Body comment. }
class function TShape.Create: TShape;
begin
  Result := nil;
end;

class procedure TShape.Register;
begin
end;

procedure TShape.Draw;
begin
end;

procedure TShape.Draw(Scale: Double);
begin
end;

class operator TVector.Add(const A, B: TVector): TVector;
begin
end;

  class procedure Helper;
begin
end;

end.
