unit AncestorFirst;

{$mode delphi}

interface

type
  TParentBase = class(TObject)
  end;

  TChild = class(TParentBase)
  end;

implementation

end.
