unit Collect;

interface

const
  Greeting = 'Hello from a constant';

resourcestring
  SExisting = 'Already a resource string';

type
  TThing = class
    procedure Show(const Caption: string);
    function Name: string;
  end;

implementation

procedure TThing.Show(const Caption: string);
var
  S: string;
begin
  S := 'Hello world';
  S := 'hello world!';
  Assert(S <> '', 'An assertion');
  S := 'Tagged text'; // do not localize
  S := 'x';
  S := '%d';
  S := 'abc' + 'ABC';
  S := {'not scanned'} 'abc'; // 'nor this'
end;

function TThing.Name: string;
const
  Local = 'Local constant';
begin
  Result := 'It''s a name'#13#10 + #9'Tabbed';
  Assert(Result <> 'abc');
end;

end.
