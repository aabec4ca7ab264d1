// The identifier search's context for the IDE: the match list near the
// caret, the hint bubble and the "Find Identifier" dialog.
//
//   TQorIdentifierSearchContext  the search context the add-in registers:
//                                PickIdentifier runs the dialog (Cancel
//                                ends the command silently, EAbort);
//                                ShowFeedback shows the match list
//                                (sfsContext), the hint (sfsHint) or nothing
//                                (sfsNone); ShowMatch moves the caret of the
//                                IDE's top edit view to the match and selects it
//   TIdentFindMatchForm          the match list: the search text, "n of m"
//                                (or the boundary note in WindowEOFColor) and
//                                the neighbouring matches, "#", "Line" and
//                                "Source" a row, the current one marked;
//                                clicking a row selects that match and closes
//                                the list; Esc closes it, and so does the
//                                hide timer AutoHideTime after the user left
//                                the window, and any work elsewhere (the
//                                defocus tracking's message 1024); its menu
//                                (also below the options button) collapses
//                                the rows, shows the column headers and
//                                switches the case-sensitive and plain-text
//                                options. Closing stores its place and the
//                                custom values "ContextCollapsed" and
//                                "ContextHeader" in the form state store; a
//                                new list starts from them
//   TQorPopupHintWindow          the hint: a rich hint titled "Find
//                                identifier" with the search text and
//                                "Occurence n of m", hidden by its timer
//                                (AutoHideTime) or by work elsewhere
//   TQorCustomFindIdentForm      "Find Identifier": the identifiers filtered
//                                by the text typed, the direction, OK refused
//                                for a text that is no identifier
//
// The rows of the match list (MatchContextRange): with C = ContextSize, N
// matches and the current one I: Last := I + C (2C while I < C), First :=
// max(I - C, 0); when Last >= N: Last := N - 1 and First := Last - 2C when
// 2C < N, else 0. ContextSize 0 shows no rows.
//
// The dialog's filter (FilterIdentifiers): a text without a character above
// a blank shows every identifier and selects none; else the identifiers
// containing the text (ignoring case), in list order, the first that begins
// with it selected.
//
// Layout of the match list: the window is as high as the context panel's
// top, plus the list's top, height and 4 while the rows show; as wide as
// the widest of the search text, the count and the header with its button,
// plus the header's left, and at least the list's width + 1 while the rows
// show. With FeedbackAnchor on the right a change of width keeps the right
// edge, on the bottom a change of height keeps the bottom edge. Both
// windows take their transparency from FeedbackOpacity.
//
// Both windows are kept hidden between searches; FinalizeIdentifierSearchPopups
// frees them (the library's end). Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "explorer/navigation/IdentifierSearch.h"
#include "foundation/forms/DefocusTracker.h"
#include "foundation/forms/FormEx.h"
#include "foundation/forms/SuperHints.h"

namespace qor {

class TBitBtn;
class TEdit;
class TLabel;
class TListView;
class TMenuItem;
class TOneShotTimer;
class TPanel;
class TPopupMenu;
class TRadioGroup;

inline constexpr const Char* kSearchHintFormat = u"@Find identifier|Search: %s\r\nOccurence %d of %d%s";
inline constexpr const Char* kFirstMatchNote = u"First match - no further matches found";
inline constexpr const Char* kLastMatchNote = u"Last match - no further matches found";
inline constexpr const Char* kOccurrencesFormat = u"%d of %d";
inline constexpr const Char* kNotAnIdentifier = u"Search text \"%s\" is not a valid identifier";
// The options dialog the menu's "Advanced Options..." would open.
inline constexpr const Char* kSearchOptionsNotAvailable = u"The options dialog is not available yet";
// The custom values of the match list's form state.
inline constexpr const Char* kContextCollapsedState = u"ContextCollapsed";
inline constexpr const Char* kContextHeaderState = u"ContextHeader";

// The first and last match rows (see the header); false when none shows.
[[nodiscard]] bool MatchContextRange(int contextSize, int count, int index, int& first, int& last);
// The hint's text for the current index (0-based), the count and the
// boundary state (0, 1 first, 2 last).
String SearchHintText(const String& searchText, int index, int count, int boundary);
// The match list's "n of m", or the boundary's note.
String OccurrencesText(int index, int count, int boundary);
// A letter or '_' first, then letters, digits and '_'.
bool IsSearchIdentifier(StringView text);
// The identifiers shown for text; selected the index (in shown) of the
// first one beginning with text, -1 when none.
void FilterIdentifiers(const TStrings& all, const String& text, std::vector<String>& shown, int& selected);
// The window's top left for a size at the anchor, kept inside workArea:
// right and bottom limits first, then left and top.
TPoint PlaceInWorkArea(TPoint anchor, int width, int height, const TRect& workArea);

class TIdentFindMatchForm : public TFormEx {
  QOR_PERSISTENT_CLASS(TIdentFindMatchForm)

 public:
  explicit TIdentFindMatchForm(TComponent* owner);

  // Copies what it shows from the searcher; anchor the screen point below
  // the caret.
  void ShowFor(TIdentifierSearcher& searcher, TPoint anchor);
  // The row's match selected through the registered context; then closes.
  void SelectRow(int row);
  // The context rows hidden (the window keeps its header lines) or shown.
  void SetContextCollapsed(bool value);
  bool ContextCollapsed() const { return contextCollapsed_; }
  // The options button: the menu below it, then the window closes.
  void OptionsClick();
  void WndProc(TMessage& message) override;

  TPanel* MainPanel = nullptr;
  TPanel* HeaderPnl = nullptr;
  TLabel* HeaderLbl = nullptr;
  TBitBtn* OptionsBtn = nullptr;
  TPanel* SearchPanel = nullptr;
  TLabel* SearchLbl = nullptr;
  TPanel* MatchPanel = nullptr;
  TLabel* OccurencesLbl = nullptr;
  TPanel* ContextPanel = nullptr;
  TListView* ListView = nullptr;
  // Closes the window AutoHideTime after the user left it.
  TOneShotTimer* HideTimer = nullptr;
  // "Show context", "Show context headers", "Case sensitive search", "Plain
  // text search", "Advanced Options...", "Close window".
  TPopupMenu* Popup = nullptr;

 protected:
  void DoClose(TCloseAction& action) override;

 private:
  struct TRow {
    int Number;
    int Line;
    int Column;
    String Source;
  };
  void Layout();
  void FillContext(TIdentifierSearcherMatches& matches, int index);
  void CreateMenu();
  void RestoreState();

  std::vector<TRow> rows_;
  bool showContext_ = true;
  bool contextCollapsed_ = false;
  int current_ = -1;
  int searchLength_ = 0;
  TObject* editor_ = nullptr;
};

class TQorPopupHintWindow : public TQoSuperHintWindow {
  QOR_PERSISTENT_CLASS(TQorPopupHintWindow)

 public:
  explicit TQorPopupHintWindow(TComponent* owner);

  // Shows the hint for the searcher 16 pixels right of and below the caret
  // (else the mouse), and (re)starts the hide timer.
  void ShowFor(TIdentifierSearcher& searcher);
  // Hides the hint and ends its tracking.
  void HideHint();
  // The hint's own text, without a shortcut.
  bool GetHintSource(TObject* data, String& text, TShortCut& shortCut) override;
  TRect CalcHintRect(int maxWidth, const String& hint, TObject* data) override;
  void WndProc(TMessage& message) override;

  TOneShotTimer* HideTimer = nullptr;

 private:
  String text_;
};

class TQorCustomFindIdentForm : public TFormEx {
  QOR_PERSISTENT_CLASS(TQorCustomFindIdentForm)

 public:
  explicit TQorCustomFindIdentForm(TComponent* owner);

  void SetIdentifiers(const TStrings& identifiers);
  void Filter();
  bool CloseQuery() override;

  TEdit* FindEdit = nullptr;
  TListView* ListBox = nullptr;
  TRadioGroup* DirectionGroup = nullptr;

 private:
  void FindEditKeyDown(TWord& key, TShiftState shift);
  void CopySelected();

  TStringList identifiers_;
  std::vector<String> shown_;
  bool autoCompleteNext_ = false;
  bool updating_ = false;
};

// The dialog: true with the text and the direction on OK.
[[nodiscard]] bool ExecuteCustomFindDialog(const TStrings& identifiers, String& text, bool& forward);

class TQorIdentifierSearchContext : public IIdentifierSearchContext {
 public:
  // The editor of the IDE's top edit view, made for each match shown.
  using TEditorFactory = std::function<std::unique_ptr<TEditorInterface>()>;
  explicit TQorIdentifierSearchContext(TEditorFactory topEditor) : topEditor_(std::move(topEditor)) {}

  bool PickIdentifier(TStrings& identifiers, String& identifier, bool& forward) override;
  void ShowFeedback(TIdentifierSearcher& searcher) override;
  void ShowMatch(TObject* editor, int line, int length, int column) override;

 private:
  TEditorFactory topEditor_;
};

// The match list and the hint, made on first use.
TIdentFindMatchForm& IdentFindMatchForm();
TQorPopupHintWindow& SearchHintWindow();
void FinalizeIdentifierSearchPopups();

}  // namespace qor
