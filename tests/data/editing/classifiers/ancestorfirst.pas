unit AncestorFirst;

{$mode delphi}

interface

type
  TChild = class(TParentBase)
  end;

implementation

end.
