unit GenericImpl;

interface

type
  TPair<TKey, TValue> = class
  public
    procedure Clear;
    procedure Put(const Key: TKey; const Value: TValue); overload;
    procedure Put(const Key: TKey); overload;
    function Find<TResult>(const Key: TKey): TResult;
  type
    TNode = class
      procedure Visit;
    end;
  end;

implementation

procedure TPair<K, V>.Clear;
begin
end;

procedure TPair<TKey, TValue>.Put(const Key: TKey; const Value: TValue);
begin
end;

procedure TPair<TKey, TValue>.Put(const Key: TKey);
begin
end;

function TPair<K, V>.Find<R>(const Key: K): R;
begin
end;

procedure TPair<A, B>.TNode.Visit;
begin
end;

procedure TOther.Lost;
begin
end;

procedure TOther.AlsoLost;
begin
end;

end.
