unit ShortForm;

interface

type
  TShort = class(TObject);

implementation

end.
