// A getter-only template: the array is read, never written.
//qo#:DESCRIPTION=Read-only lookup
//Qo#:getter=if Index < 0 then\N  Result := nil\Nelse\N  Result := FLookup[Index];
// Qo#:setter=this line is an ordinary comment
//Qo#:notes=a key the templates do not have
//Qo#:dtor
private
  FLookup: array of TObject;
//Qo#:ctor=after the first declaration: ignored
