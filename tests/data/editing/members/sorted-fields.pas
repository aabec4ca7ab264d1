unit SortedFields;

interface

type
  TE = class
  private
    FAlpha: Integer;
    FGamma: Integer;
  end;

implementation

end.
