unit TypesRecords;

interface

type
  TPoint3 = packed record
    X, Y, Z: Single;
  end;

  TVariant = record
    Name: string[20];
    case Kind: Byte of
      0: (I: Integer);
      1: (P: record A, B: Word; end);
  end;

  TPair<TKey, TValue> = record
    Key: TKey;
    Value: TValue;
    class operator Equal(const A, B: TPair<TKey, TValue>): Boolean;
  end;

  TIntHelper = record helper for Integer
    function ToHex: string;
  end;

  TCompare<T> = reference to function(const A, B: T): Integer;
  TCallback = procedure(Data: Pointer); stdcall;
  TMatrix = array[0..3, 0..3] of Single;
  PMatrix = ^TMatrix;
  TFlags = set of (fA, fB, fC);

implementation

end.
