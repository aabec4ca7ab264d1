unit SortedFields;

interface

type
  TE = class
  private
    FAlpha: Integer;
    FBeta: Integer;
    FGamma: Integer;
  end;

implementation

end.
