//Qo#:description=List of objects
//Qo#:getter=Result := FItems[Index];
//Qo#:setter=FItems[Index] := Value;
//Qo#:ctor=FItems := TList.Create;
//Qo#:dtor=FItems.Free;
private
  FItems: TList;
