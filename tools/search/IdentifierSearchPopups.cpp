/*
 * Gives the user feedback on an identifier search and lets them pick the identifier to search for.
 * TQorIdentifierSearchContext is the entry: ShowFeedback sends the searcher's state to the match
 * list or to the hint, PickIdentifier runs the modal dialog, and ShowMatch moves the editor to a
 * match chosen in the list. List and hint are single instances, created on first use, hidden
 * rather than freed between searches, and deleted by FinalizeIdentifierSearchPopups. Both go away
 * on a timer or on the defocus message. The rules for ranges, texts, filtering and placement are
 * free functions that touch no window.
 */
#include "tools/search/IdentifierSearchPopups.h"

#include <algorithm>

#include "editing/views/EditorInterfaces.h"
#include "foundation/core/QoExceptions.h"
#include "foundation/core/Timers.h"
#include "foundation/forms/ControlsEx.h"
#include "foundation/forms/DefocusTracker.h"
#include "foundation/stores/FormStateStore.h"
#include "platform/rtl/system/Exceptions.h"
#include "platform/rtl/system/SysUtils.h"
#include "platform/rtl/text/Unicode.h"
#include "platform/ui/base/Graphics.h"
#include "platform/ui/base/ImgList.h"
#include "platform/ui/controls/Hints.h"
#include "platform/ui/controls/Menus.h"
#include "platform/ui/controls/StdCtrls.h"
#include "platform/ui/widgets/ComCtrls.h"
#include "platform/ui/widgets/ExtCtrls.h"

namespace qor {

namespace {

// Pixels right of and below the caret, so that the popup does not cover the match.
constexpr int kAnchorOffset = 16;
// The collapse glyphs of the entity dialogs: image 0 marks the current row
// and the options button.
constexpr const Char* kGlyphImages = u"COLLAPSING_IMAGES";
constexpr int kGlyphCount = 4;
constexpr int kCurrentGlyph = 0;

// Both windows have no owner component; these pointers are what keeps them, and
// FinalizeIdentifierSearchPopups deletes them.
TIdentFindMatchForm* g_matchForm = nullptr;
TQorPopupHintWindow* g_hint = nullptr;

TPoint Anchor(TIdentifierSearcher& searcher) {
  TPoint point;
  // Without a caret position the mouse position serves, and without a screen the origin.
  if (!searcher.Editor().GetCaretScreenPoint(point)) {
    point = Screen() != nullptr ? Screen()->CursorPos() : TPoint{};
  }
  return TPoint{point.X + kAnchorOffset, point.Y + kAnchorOffset};
}

}  // namespace

// ---- logic ---------------------------------------------------------------------------

bool MatchContextRange(int contextSize, int count, int index, int& first, int& last) {
  // An impossible request leaves both bounds at -1, and the caller then shows no rows.
  first = last = -1;
  if (contextSize <= 0 || index < 0 || index >= count) return false;
  // The window spans 2 * contextSize + 1 matches and slides at the ends instead of shrinking. With
  // contextSize 2 and 10 matches, index 5 gives 3 to 7 and index 0 gives 0 to 4.
  last = index < contextSize ? 2 * contextSize : index + contextSize;
  first = std::max(index - contextSize, 0);
  // Past the end the window is pushed back: index 9 of 10 first gives last = 11, which becomes 9,
  // with first = 5. If there are too few matches to fill it, as with 3, it covers them all from 0.
  if (last >= count) {
    last = count - 1;
    first = 2 * contextSize < count ? last - 2 * contextSize : 0;
  }
  return true;
}

// Index counts from 0 and is shown from 1. Boundary 1 adds the first-match note, 2 the last-match
// note, and other values leave the note empty.
String SearchHintText(const String& searchText, int index, int count, int boundary) {
  String note;
  if (boundary == 1) note = String(u"\r\n\r\n") + kFirstMatchNote;
  if (boundary == 2) note = String(u"\r\n\r\n") + kLastMatchNote;
  return Format(kSearchHintFormat, {searchText, index + 1, count, note});
}

// Here the boundary note replaces the count instead of following it. Away from a boundary, index 2
// of 7 is formatted with 3 and 7.
String OccurrencesText(int index, int count, int boundary) {
  if (boundary == 1) return kFirstMatchNote;
  if (boundary == 2) return kLastMatchNote;
  return Format(kOccurrencesFormat, {index + 1, count});
}

bool IsSearchIdentifier(StringView text) {
  // The empty test must come first, since text[0] is read right after it. "_x1" passes, "1x" does
  // not.
  if (text.empty() || !(IsLetter(text[0]) || text[0] == u'_')) return false;
  return std::all_of(text.begin() + 1, text.end(), [](Char c) { return IsLetterOrDigit(c) || c == u'_'; });
}

// Keeps the identifiers that contain the text, and selects the first one that begins with it. The
// selected value is an index into shown, not into all: "item" against GetItem, Item and ItemCount
// shows all three and selects 1.
void FilterIdentifiers(const TStrings& all, const String& text, std::vector<String>& shown, int& selected) {
  shown.clear();
  selected = -1;
  // Blank text shows the whole list and selects nothing. Trimming serves this test only; the
  // matching below uses the text as typed.
  const bool everything = Trim(text).empty();
  for (int i = 0; i < all.Count(); ++i) {
    const String& identifier = all[i];
    if (!everything && !ContainsText(identifier, text)) continue;
    // The position is taken before push_back, so shown.size() is the index this identifier is
    // about to get.
    if (!everything && selected < 0 && identifier.size() >= text.size() &&
        SameText(StringView(identifier).substr(0, text.size()), text))
      selected = static_cast<int>(shown.size());
    shown.push_back(identifier);
  }
}

// Right and bottom are corrected before left and top, so a window larger than the work area keeps
// its top left corner visible. In an area from 0 to 1920, a window 400 wide at 1800 moves to 1520.
TPoint PlaceInWorkArea(TPoint anchor, int width, int height, const TRect& workArea) {
  TPoint at = anchor;
  if (at.X + width > workArea.Right) at.X = workArea.Right - width;
  if (at.Y + height > workArea.Bottom) at.Y = workArea.Bottom - height;
  if (at.X < workArea.Left) at.X = workArea.Left;
  if (at.Y < workArea.Top) at.Y = workArea.Top;
  return at;
}

// ---- the match list --------------------------------------------------------------------

TIdentFindMatchForm::TIdentFindMatchForm(TComponent* owner) : TFormEx(owner) {
  SetName(u"IdentFindMatchForm");
  SetCaption(u"Find identifier");
  SetBorderStyle(TFormBorderStyle::bsNone);
  SetFormStyle(TFormStyle::fsStayOnTop);
  // Lets the form's OnKeyDown see Escape even while the list has the focus.
  SetKeyPreview(true);
  SetClientWidth(400);
  SetClientHeight(160);
  MainPanel = PlaceControl<TPanel>(this, u"MainPanel", 0, 0, 400, 160);
  MainPanel->SetBevelOuter(TBevelCut::bvNone);
  HeaderPnl = PlaceControl<TPanel>(MainPanel, u"HeaderPnl", 0, 0, 400, 18);
  HeaderPnl->SetColor(clSkyBlue);
  HeaderLbl = PlaceControl<TLabel>(HeaderPnl, u"HeaderLbl", 4, 2, 0, 13);
  HeaderLbl->SetFontStyle(TFontStyles{fsBold});
  HeaderLbl->SetCaption(u"Find Identifier");
  OptionsBtn = PlaceControl<TBitBtn>(HeaderPnl, u"OptionsBtn", 382, 1, 16, 16);
  OptionsBtn->SetHint(u"Options...");
  OptionsBtn->SetShowHint(true);
  OptionsBtn->SetGlyph(kGlyphImages);
  OptionsBtn->SetImageIndex(kCurrentGlyph);
  OptionsBtn->OnClick = [this](TObject*) { OptionsClick(); };
  SearchPanel = PlaceControl<TPanel>(MainPanel, u"SearchPanel", 0, 18, 400, 17);
  PlaceControl<TLabel>(SearchPanel, u"SearchCaptionLbl", 4, 2, 0, 13)->SetCaption(u"Search");
  SearchLbl = PlaceControl<TLabel>(SearchPanel, u"SearchLbl", 60, 2, 0, 13);
  SearchLbl->SetFontStyle(TFontStyles{fsBold});
  MatchPanel = PlaceControl<TPanel>(MainPanel, u"MatchPanel", 0, 35, 400, 17);
  MatchPanel->SetColor(clCream);
  PlaceControl<TLabel>(MatchPanel, u"MatchCaptionLbl", 4, 2, 0, 13)->SetCaption(u"Match");
  OccurencesLbl = PlaceControl<TLabel>(MatchPanel, u"OccurencesLbl", 60, 2, 0, 13);
  OccurencesLbl->SetFontStyle(TFontStyles{fsBold});
  ContextPanel = PlaceControl<TPanel>(MainPanel, u"ContextPanel", 0, 52, 400, 108);
  ContextPanel->SetBevelOuter(TBevelCut::bvNone);
  ListView = PlaceControl<TListView>(ContextPanel, u"ListView", 2, 2, 389, 100);
  ListView->SetReadOnly(true);
  ListView->SetRowSelect(true);
  auto* glyphs = new TImageList(this);
  glyphs->SetResourceName(kGlyphImages);
  glyphs->AddBlank(kGlyphCount);
  ListView->SetSmallImages(glyphs);
  ListView->Columns() = {TListColumn{u"#", 41}, TListColumn{u"Line", 45}, TListColumn{u"Source", 299}};
  // The double click also covers the current row, which the selection handler below passes over.
  ListView->OnDblClick = [this](TObject*) { SelectRow(ListView->ItemIndex()); };
  // Selecting another row jumps to its match at once. The current row is left out because its
  // match is already the one shown.
  ListView->OnSelectItem = [this](TObject*, int index, bool selected) {
    if (selected && index != current_) SelectRow(index);
  };
  OnKeyDown = [this](TObject*, TWord& key, TShiftState shift) {
    if (key == VK_ESCAPE && shift == 0) {
      // A zeroed key is taken as handled and goes no further.
      key = 0;
      Close();
    }
  };
  HideTimer = new TOneShotTimer(this);
  HideTimer->SetName(u"HideTimer");
  // Holds only until ShowFor sets the interval from the options.
  HideTimer->SetInterval(3000);
  HideTimer->SetRetriggerable(true);
  HideTimer->SetEnabled(false);
  HideTimer->OnTimer = [this](TObject*) { Close(); };
  // The countdown starts when the window loses activation and stops when it is activated again, so
  // a window in use does not vanish.
  OnActivate = [this](TObject*) { HideTimer->SetEnabled(false); };
  OnDeactivate = [this](TObject*) { HideTimer->SetEnabled(true); };
  CreateMenu();
  // Must follow the creation of the controls, because it sets the list's column headers.
  RestoreState();
}

void TIdentFindMatchForm::RestoreState() {
  TFormStateStore& store = FormStateStore();
  if (store.RestoreBounds(*this)) SetPosition(TPosition::poDesigned);
  const TFormState* state = store.States().Find(ClassName());
  // With no stored state the defaults stay: context expanded, headers as the list has them.
  if (state == nullptr) return;
  TStringList lines;
  lines.SetText(state->CustomState);
  contextCollapsed_ = lines.Values(kContextCollapsedState) == u"1";
  // The entry is looked up by name first, so a state without it does not switch the headers off. A
  // missing collapsed entry needs no such test, since an empty value simply reads as expanded.
  if (lines.IndexOfName(kContextHeaderState) >= 0)
    ListView->SetShowColumnHeaders(lines.Values(kContextHeaderState) == u"1");
}

void TIdentFindMatchForm::DoClose(TCloseAction& action) {
  // Comes first, so that no further defocus message is asked for on behalf of a window that is
  // closing.
  StopDefocusTracking(ClassName());
  HideTimer->SetEnabled(false);
  TFormStateStore& store = FormStateStore();
  store.StoreBounds(*this);
  TFormState* state = store.FindOrAdd(*this);
  TStringList lines;
  // Starts from the stored lines and changes two of them, so other entries in the custom state
  // survive.
  lines.SetText(state->CustomState);
  lines.SetValues(kContextCollapsedState, contextCollapsed_ ? u"1" : u"0");
  lines.SetValues(kContextHeaderState, ListView->ShowColumnHeaders() ? u"1" : u"0");
  state->CustomState = lines.Text();
  TFormEx::DoClose(action);
  // Set after the base call so that it has the last word. The form is reused through g_matchForm,
  // and freeing it here would leave that pointer dangling.
  action = TCloseAction::caHide;
}

void TIdentFindMatchForm::WndProc(TMessage& message) {
  if (message.Msg == kDefocusMessage) {
    Close();
    return;
  }
  TFormEx::WndProc(message);
}

void TIdentFindMatchForm::OptionsClick() {
  // While the menu is open, a loss of focus must not close the window beneath it.
  StopDefocusTracking(ClassName());
  const TPoint below = OptionsBtn->ClientToScreen(TPoint{0, OptionsBtn->Height()});
  Popup->Popup(below.X, below.Y);
  // Runs a menu command that may still be waiting in the queue before the window closes, so that
  // DoClose saves the state the command changed.
  if (Application() != nullptr) Application()->ProcessMessages();
  Close();
}

void TIdentFindMatchForm::CreateMenu() {
  Popup = new TPopupMenu(this);
  Popup->SetName(u"Popup");
  // The items belong to the form; the returned pointer lets OnPopup below update the checks.
  const auto add = [this](const Char* name, const Char* caption, TNotifyEvent click) {
    auto* item = new TMenuItem(this);
    item->SetName(name);
    item->SetCaption(caption);
    item->OnClick = std::move(click);
    Popup->Items().Add(item);
    return item;
  };
  TMenuItem* context =
      add(u"ShowContextItem", u"Show context", [this](TObject*) { SetContextCollapsed(!contextCollapsed_); });
  TMenuItem* headers = add(u"ContextHeadersItem", u"Show context headers",
                           [this](TObject*) { ListView->SetShowColumnHeaders(!ListView->ShowColumnHeaders()); });
  add(u"Separator1", u"-", nullptr);
  // This item and the next change the shared search options rather than the form, and the list on
  // screen is not searched again.
  TMenuItem* caseSensitive = add(u"CaseSensitiveItem", u"Case sensitive search", [](TObject*) {
    TIdentifierSearchOptions& options = IdentifierSearchOptions();
    options.SetCaseSensitive(!options.CaseSensitive());
  });
  TMenuItem* plainText = add(u"PlainTextItem", u"Plain text search", [](TObject*) {
    TIdentifierSearchOptions& options = IdentifierSearchOptions();
    options.SetPlainText(!options.PlainText());
  });
  add(u"AdvancedOptionsItem", u"Advanced Options...", [this](TObject*) {
    Close();
    throw EQoToolsException(kSearchOptionsNotAvailable);
  });
  add(u"Separator2", u"-", nullptr);
  add(u"CloseItem", u"Close window", [this](TObject*) { Close(); });
  // The checks are set afresh at each opening, since the options are shared and may have changed
  // elsewhere. With a context size of 0 there are no rows to show, hence the disabled item.
  Popup->OnPopup = [this, context, headers, caseSensitive, plainText](TObject*) {
    context->SetChecked(!contextCollapsed_);
    context->SetEnabled(IdentifierSearchOptions().ContextSize() > 0);
    headers->SetChecked(ListView->ShowColumnHeaders());
    caseSensitive->SetChecked(IdentifierSearchOptions().CaseSensitive());
    plainText->SetChecked(IdentifierSearchOptions().PlainText());
  };
}

void TIdentFindMatchForm::SetContextCollapsed(bool value) {
  // Kept in the member because DoClose writes it to the stored state.
  contextCollapsed_ = value;
  Layout();
}

void TIdentFindMatchForm::Layout() {
  // Two conditions must hold: the options ask for context, and the user has not collapsed it.
  const bool expanded = showContext_ && !contextCollapsed_;
  ListView->SetVisible(!contextCollapsed_);
  ContextPanel->SetVisible(expanded);
  ContextPanel->SetHeight(ListView->Top() + ListView->Height() + 4);
  // Without context the window ends where the context panel would begin.
  const int height = ContextPanel->Top() + (expanded ? ContextPanel->Height() : 0);
  const auto right = [](const TControl& c) { return c.Left() + c.Width(); };
  // The widest caption decides, with the header also reserving room for the button, and the left
  // margin is repeated on the right. A header label at 4 with width 100 needs 104 + 16 + 4, plus
  // 4, so 128.
  int width = std::max({right(*SearchLbl), right(*OccurencesLbl), right(*HeaderLbl) + OptionsBtn->Width() + 4}) +
              HeaderLbl->Left();
  if (expanded) width = std::max(width, ListView->Width() + 1);
  MainPanel->SetBounds(0, 0, width, height);
  for (TPanel* panel : {HeaderPnl, SearchPanel, MatchPanel, ContextPanel}) panel->SetWidth(width);
  OptionsBtn->SetLeft(width - OptionsBtn->Width() - 2);
  // The corner named by the anchor option stays put while the size changes. Anchored right, a
  // window at 100 that goes from 400 to 250 wide moves to 250, and its right edge remains at 500.
  const TWindowAnchorPos anchor = IdentifierSearchOptions().FeedbackAnchor();
  int left = Left();
  int top = Top();
  if (anchor == wapTopRight || anchor == wapBottomRight) left += Width() - width;
  if (anchor == wapBottomLeft || anchor == wapBottomRight) top += Height() - height;
  SetBounds(left, top, width, height);
}

// Rebuilds the rows around the current match and sizes the list to them. Layout has to run
// afterwards, because it reads showContext_ and the list's height.
void TIdentFindMatchForm::FillContext(TIdentifierSearcherMatches& matches, int index) {
  showContext_ = IdentifierSearchOptions().ContextSize() > 0;
  rows_.clear();
  current_ = -1;
  if (!showContext_) {
    ListView->Clear();
    return;
  }
  int first = 0;
  int last = 0;
  ListView->BeginUpdate();
  ListView->Clear();
  if (MatchContextRange(IdentifierSearchOptions().ContextSize(), matches.GetCount(), index, first, last)) {
    for (int i = first; i <= last; ++i) {
      const TIdentifierSearchMatch& m = matches.GetItem(i);
      // Row n of rows_ must describe row n of the list, as SelectRow looks matches up by list row.
      // Line and column are stored as the match gives them; only the displayed numbers are raised
      // by 1.
      rows_.push_back(TRow{i + 1, m.Line(), m.Column(), m.GetTrimmedLine()});
      TListItem& item = ListView->AddItem(IntToStr(i + 1));
      item.SubItems = {IntToStr(m.Line() + 1), m.GetTrimmedLine()};
      item.ImageIndex = i == index ? kCurrentGlyph : -1;
      // The position among the rows, not the match number: with context size 2, match index 9 of
      // 10 lands on row 4.
      if (i == index) current_ = static_cast<int>(rows_.size()) - 1;
    }
  }
  ListView->EndUpdate();
  const int count = ListView->ItemCount();
  // The list is made just high enough for its last row, or for the header when it is empty.
  ListView->SetHeight((count > 0 ? ListView->ItemRect(count - 1).Bottom : ListView->HeaderHeight()) + 2);
  if (current_ >= 0) {
    const int keep = current_;
    current_ = -2;  // the row the window selects itself selects no match
    ListView->SetItemIndex(keep);
    ListView->MakeVisible(keep);
    current_ = keep;
  }
}

void TIdentFindMatchForm::ShowFor(TIdentifierSearcher& searcher, TPoint anchor) {
  const TIdentifierSearchOptions& options = IdentifierSearchOptions();
  TIdentifierSearcherMatches& matches = searcher.Matches();
  const int index = searcher.Index();
  const int boundary = IdentifierSearchBoundary();
  // Stops a countdown left from the previous search before the window is filled again.
  HideTimer->SetEnabled(false);
  HideTimer->SetInterval(static_cast<std::uint32_t>(options.AutoHideTime()));
  // Editor and length are kept because SelectRow needs them later, when no searcher is passed in.
  editor_ = &searcher.Editor();
  searchLength_ = static_cast<int>(matches.SearchText().size());
  SearchLbl->SetCaption(matches.SearchText());
  // The order matters: rows and captions first, then Layout, which measures them, and then the
  // placement, which needs the final width and height.
  FillContext(matches, index);
  OccurencesLbl->SetCaption(OccurrencesText(index, matches.GetCount(), boundary));
  OccurencesLbl->SetFontColor(boundary != 0 ? options.WindowEOFColor() : clWindowText);
  Layout();
  // Without automatic placement the window stays where it is.
  const TPoint at = options.AutoPositionWindow() ? anchor : TPoint{Left(), Top()};
  // Uses the work area of the monitor that holds the point, so the window stays on that monitor.
  const TPoint placed = PlaceInWorkArea(at, Width(), Height(), MonitorWorkAreaAt(at));
  SetBounds(placed.X, placed.Y, Width(), Height());
  SetWindowAlpha(*this, options.FeedbackOpacity());
  // Shown without taking activation, so the user can go on typing in the editor.
  ShowNoActivate();
  StartDefocusTracking(this, kDefocusMessage, ClassName(), nullptr);
  // Showing may have fired the activation handlers; the countdown is to begin only with a later
  // deactivation.
  HideTimer->SetEnabled(false);
}

void TIdentFindMatchForm::SelectRow(int row) {
  // The value -2 marks that FillContext is setting the selection itself. The list's handler lets
  // that event through, and it is turned away here.
  if (row < 0 || row >= static_cast<int>(rows_.size()) || current_ == -2) return;
  const TRow& r = rows_[static_cast<std::size_t>(row)];
  GetIdentifierSearchContext()->ShowMatch(editor_, r.Line, searchLength_, r.Column);
  Close();
}

// Created on the first call and shared from then on; callers must not delete it.
TIdentFindMatchForm& IdentFindMatchForm() {
  if (g_matchForm == nullptr) g_matchForm = new TIdentFindMatchForm(nullptr);
  return *g_matchForm;
}

// ---- the hint --------------------------------------------------------------------------

TQorPopupHintWindow::TQorPopupHintWindow(TComponent* owner) : TQoSuperHintWindow(owner) {
  SetName(u"IdentifierSearchHint");
  HideTimer = new TOneShotTimer(this);
  HideTimer->SetInterval(4000);
  HideTimer->OnTimer = [this](TObject*) { HideHint(); };
}

// Answers with the text that CalcHintRect stored last, whatever object is asked about.
bool TQorPopupHintWindow::GetHintSource(TObject*, String& text, TShortCut& shortCut) {
  text = text_;
  shortCut = scNone;
  return true;
}

TRect TQorPopupHintWindow::CalcHintRect(int maxWidth, const String& hint, TObject* data) {
  // Stored before the base call, so that GetHintSource already knows this text if it is asked
  // while the hint is measured.
  text_ = hint;
  return TQoSuperHintWindow::CalcHintRect(maxWidth, hint, data);
}

void TQorPopupHintWindow::ShowFor(TIdentifierSearcher& searcher) {
  const TIdentifierSearchOptions& options = IdentifierSearchOptions();
  const int boundary = IdentifierSearchBoundary();
  SetColor(boundary != 0 ? options.HintEOFColor() : clInfoBk);
  // Switching the timer off and on restarts the full countdown for each search, even when the hint
  // is still visible. Unlike the match list, the hint counts down from the moment it is shown.
  HideTimer->SetEnabled(false);
  HideTimer->SetInterval(static_cast<std::uint32_t>(options.AutoHideTime()));
  HideTimer->SetEnabled(true);
  const String text =
      SearchHintText(searcher.Matches().SearchText(), searcher.Index(), searcher.Matches().GetCount(), boundary);
  // The right edge of the work area limits the width of the text, or 1024 when there is no screen.
  TRect rect = CalcHintRect(Screen() != nullptr ? Screen()->WorkAreaRect().Right : 1024, text, nullptr);
  const TPoint at = Anchor(searcher);
  // Moves the measured rectangle to the anchor and keeps its size: 200 by 40 at (500, 300) becomes
  // (500, 300, 700, 340).
  rect = TRect{at.X, at.Y, at.X + rect.Right - rect.Left, at.Y + rect.Bottom - rect.Top};
  StartDefocusTracking(this, kDefocusMessage, ClassName(), nullptr);
  SetWindowAlpha(*this, options.FeedbackOpacity());
  ActivateHint(rect, text, nullptr);
}

// Timer and defocus message both end here. The window object stays for the next search.
void TQorPopupHintWindow::HideHint() {
  HideTimer->SetEnabled(false);
  ReleaseHint();
  StopDefocusTracking(ClassName());
}

void TQorPopupHintWindow::WndProc(TMessage& message) {
  if (message.Msg == kDefocusMessage) {
    HideHint();
    return;
  }
  TQoSuperHintWindow::WndProc(message);
}

TQorPopupHintWindow& SearchHintWindow() {
  if (g_hint == nullptr) g_hint = new TQorPopupHintWindow(nullptr);
  return *g_hint;
}

void FinalizeIdentifierSearchPopups() {
  // Tracking is ended before the deletes, because it was started with pointers to these windows.
  if (g_matchForm != nullptr) StopDefocusTracking(g_matchForm->ClassName());
  if (g_hint != nullptr) StopDefocusTracking(g_hint->ClassName());
  delete g_matchForm;
  // Cleared so that a second call does nothing and a later request creates a new window.
  g_matchForm = nullptr;
  delete g_hint;
  g_hint = nullptr;
}

// ---- the dialog ------------------------------------------------------------------------

TQorCustomFindIdentForm::TQorCustomFindIdentForm(TComponent* owner) : TFormEx(owner) {
  SetName(u"QorCustomFindIdentForm");
  SetCaption(u"Find Identifier");
  SetBorderStyle(TFormBorderStyle::bsDialog);
  SetPosition(TPosition::poScreenCenter);
  SetClientWidth(300);
  SetClientHeight(300);
  FindEdit = PlaceControl<TEdit>(this, u"FindEdit", 8, 8, 284, 21);
  ListBox = PlaceControl<TListView>(this, u"ListBox", 8, 34, 284, 170);
  ListBox->SetReadOnly(true);
  ListBox->SetRowSelect(true);
  ListBox->SetShowColumnHeaders(false);
  ListBox->Columns() = {TListColumn{u"Identifier", 280}};
  DirectionGroup = PlaceControl<TRadioGroup>(this, u"DirectionGroup", 8, 210, 284, 50);
  DirectionGroup->SetCaption(u"Direction");
  DirectionGroup->Items().Add(u"&Forward");
  DirectionGroup->Items().Add(u"&Backward");
  DirectionGroup->SetItemIndex(0);
  auto* ok = PlaceControl<TButton>(this, u"OKBtn", 136, 268, 75, 25);
  ok->SetCaption(u"OK");
  ok->SetModalResult(mrOk);
  ok->SetDefault(true);
  auto* cancel = PlaceControl<TButton>(this, u"CancelBtn", 217, 268, 75, 25);
  cancel->SetCaption(u"Cancel");
  cancel->SetModalResult(mrCancel);
  cancel->SetCancel(true);
  // Filter and CopySelected write to this box themselves; the flag keeps those writes from
  // starting another filter run.
  FindEdit->OnChange = [this](TObject*) {
    if (!updating_) Filter();
  };
  FindEdit->OnKeyDown = [this](TObject*, TWord& key, TShiftState shift) { FindEditKeyDown(key, shift); };
  ListBox->OnSelectItem = [this](TObject*, int, bool selected) {
    if (selected && !updating_) {
      // A choice from the list is final text, so the next filter run must not complete it.
      autoCompleteNext_ = false;
      CopySelected();
    }
  };
  ListBox->OnDblClick = [this](TObject*) {
    // Takes the same way out as the OK button, so CloseQuery still checks the text.
    if (ListBox->ItemIndex() >= 0) SetModalResult(mrOk);
  };
  SetActiveControl(FindEdit);
}

void TQorCustomFindIdentForm::SetIdentifiers(const TStrings& identifiers) {
  // Works on its own copy, so filtering does not depend on the caller's list.
  identifiers_.Assign(identifiers);
  Filter();
}

void TQorCustomFindIdentForm::Filter() {
  int selected = -1;
  // A copy on purpose: the box's text is replaced below, while the typed length is still needed.
  const String text = FindEdit->Text();
  FilterIdentifiers(identifiers_, text, shown_, selected);
  // Without the flag, SetText below would run Filter again and clear shown_ while entry still
  // refers to one of its elements.
  updating_ = true;
  ListBox->Clear();
  for (const String& identifier : shown_) ListBox->AddItem(identifier);
  if (selected >= 0) {
    ListBox->SetItemIndex(selected);
    // Typing "Ite" with Item as the match puts "Item" in the box with the caret at 3 and one
    // character selected, so the next key typed replaces the completion. The selected entry is at
    // least as long as the text, so the subtraction cannot wrap.
    if (autoCompleteNext_) {
      const String& entry = shown_[static_cast<std::size_t>(selected)];
      FindEdit->SetText(entry);
      FindEdit->SetSelStart(static_cast<int>(text.size()));
      FindEdit->SetSelLength(static_cast<int>(entry.size() - text.size()));
    }
  }
  updating_ = false;
}

void TQorCustomFindIdentForm::CopySelected() {
  const int index = ListBox->ItemIndex();
  if (index < 0 || index >= static_cast<int>(shown_.size())) return;
  // The list is not filtered by the copied name, so the arrow keys can go on through the same
  // rows.
  updating_ = true;
  FindEdit->SetText(shown_[static_cast<std::size_t>(index)]);
  updating_ = false;
}

void TQorCustomFindIdentForm::FindEditKeyDown(TWord& key, TShiftState shift) {
  // F4 has code 115 and falls into this range too, which is why the reset below must come after
  // this line.
  if (key == u' ' || (key >= 48 && key <= 255)) autoCompleteNext_ = true;
  const bool ctrlEnd = key == VK_END && (shift & ssCtrl) != 0;
  if (key != VK_UP && key != VK_DOWN && key != VK_F4 && !ctrlEnd) return;
  if (key == VK_UP || key == VK_DOWN || key == VK_F4) autoCompleteNext_ = false;
  // The key is left to the edit box when the list cannot take the focus.
  if (!ListBox->CanFocus()) return;
  const int count = ListBox->ItemCount();
  const int index = ListBox->ItemIndex();
  // Moves stop at the ends: with 5 rows, Down on row 4 stays at 4 and Up on row 0 stays at 0. With
  // nothing selected, the first row is taken, or the last with Ctrl+End; an empty list leaves -1.
  // F4 keeps an existing selection and copies it again.
  int next = index;
  if (index < 0) {
    if (count > 0) next = ctrlEnd ? count - 1 : 0;
  } else if (key == VK_UP) {
    next = std::max(index - 1, 0);
  } else if (key == VK_DOWN) {
    next = std::min(index + 1, count - 1);
  } else if (ctrlEnd) {
    next = count - 1;
  }
  // Mutes the list's selection handler; the copy is made explicitly right after.
  updating_ = true;
  if (next >= 0) ListBox->SetItemIndex(next);
  updating_ = false;
  CopySelected();
  // Marks the key as handled, so the edit box does not move its caret as well.
  key = 0;
}

bool TQorCustomFindIdentForm::CloseQuery() {
  // The text is checked untrimmed, so a leading or trailing blank is refused. The exception is
  // thrown only for OK; Cancel closes with any text.
  if (ModalResult() == mrOk && !IsSearchIdentifier(FindEdit->Text()))
    throw EQoToolsException(Format(kNotAnIdentifier, {FindEdit->Text()}));
  return TFormEx::CloseQuery();
}

bool ExecuteCustomFindDialog(const TStrings& identifiers, String& text, bool& forward) {
  // Reset first, so a cancelled dialog returns an empty text and false.
  text.clear();
  forward = false;
  std::unique_ptr<TQorCustomFindIdentForm> form(CreateForm<TQorCustomFindIdentForm>(nullptr));
  form->SetIdentifiers(identifiers);
  if (form->ShowModal() != mrOk) return false;
  text = form->FindEdit->Text();
  // Anything but the second button counts as forward, including no selection.
  forward = form->DirectionGroup->ItemIndex() != 1;
  return true;
}

// ---- the context -----------------------------------------------------------------------

bool TQorIdentifierSearchContext::PickIdentifier(TStrings& identifiers, String& identifier, bool& forward) {
  // Cancel leaves through Abort's silent exception, so a return from this method means that an
  // identifier was picked.
  if (!ExecuteCustomFindDialog(identifiers, identifier, forward)) Abort();
  return true;
}

void TQorIdentifierSearchContext::ShowFeedback(TIdentifierSearcher& searcher) {
  // The match list gets its anchor from here, while the hint works out its own.
  switch (IdentifierSearchOptions().FeedbackStyle()) {
    case sfsContext: IdentFindMatchForm().ShowFor(searcher, Anchor(searcher)); break;
    case sfsHint: SearchHintWindow().ShowFor(searcher); break;
    case sfsNone: break;
  }
}

// The object passed in is not used: the jump goes to whichever editor topEditor_ yields, and
// nothing happens if there is none.
void TQorIdentifierSearchContext::ShowMatch(TObject*, int line, int length, int column) {
  std::unique_ptr<TEditorInterface> editor = topEditor_ ? topEditor_() : nullptr;
  if (!editor) return;
  editor->GotoPos(line, column);
  // The selection stays on one line: column 4 with length 6 runs from 4 to 10.
  editor->SelectRange(TRect{column, line, column + length, line});
  editor->EnsureCursorVisible();
}

}  // namespace qor
