unit NewFunction;

interface

type
  TF = class
  public
    function Total: Integer;
  end;

implementation

function TF.Total: Integer;
begin
  Result := ;
end;

end.
