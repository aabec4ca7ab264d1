{ The unit's documentation. }
unit FrameworkRegions;

interface

{$REGION 'Types'}
type
  TA = class
    {$REGION 'Fields'}
    FX: Integer; // trailing comment
    {$ENDREGION}
    {$IFDEF DEBUG}
    FDebug: Boolean;
    {$ENDIF}
  end;
{$ENDREGION}

{$REGION 'never closed}

implementation

{$R *.dfm}

{$ENDREGION}
{$ENDREGION}

end.
