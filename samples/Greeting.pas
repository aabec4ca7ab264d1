unit Greeting;

{ A small unit with hard-coded strings, for the string scanner. }

interface

uses
  SysUtils;

resourcestring
  SAlreadyResourced = 'This one is a resource string already';

type
  TGreeter = class
  private
    FName: string;
  public
    constructor Create(const AName: string);
    function Greet: string;
    function Farewell(Count: Integer): string;
  end;

implementation

const
  DefaultName = 'World';

constructor TGreeter.Create(const AName: string);
begin
  if AName = '' then
    FName := DefaultName
  else
    FName := AName;
end;

function TGreeter.Greet: string;
begin
  Result := 'Hello, ' + FName + '!'#13#10'Nice to meet you.';
end;

function TGreeter.Farewell(Count: Integer): string;
begin
  Result := Format('Goodbye %s, %d times', [FName, Count]);
  if Count > 3 then
    raise Exception.Create('Too many farewells');
end;

end.
