unit EventsProperties;

interface

type
  TChangeEvent = procedure(Sender: TObject; Value: Integer) of object;
  TFilter = function(const S: string): Boolean;

  TWidget = class
  private
    FOnClick: TWidgetHandler;
  published
    property OnClick: TWidgetHandler read FOnClick write FOnClick;
    property OnChange: TChangeEvent read FOnChange write FOnChange;
    property Changed: TChangeEvent read FOnChange;
    property Notify: TNotifyEvent read FNotify write FNotify;
    property Once: TWidgetHandler read FOnce;
    property OnCount: Integer read FCount;
    property On_Load: TLoader read FLoad write FLoad;
    property Filter: TFilter read FFilter;
    property OnItems[Index: Integer]: TItemHandler read GetItem; default;
  end;

implementation

end.
