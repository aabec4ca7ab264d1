unit TypesRecovery;

interface

uses A, B in 'unterminated, C;

type
  TBroken = class(TBase, ) end;
  TGood = class
    FA: Integer;
    FB = 2;
    property P: Integer read FA
    procedure Next;
    property Q: Integer readonly writeonly;
  end;
  TArr = array[0..1] of
  TAfter = Integer;

implementation

end.
