unit NewFunction;

interface

type
  TF = class
  end;

implementation

end.
