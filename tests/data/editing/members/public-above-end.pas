unit PublicAboveEnd;

interface

type
  TB = class
  private
    FX: Integer;
  end;

implementation

end.
