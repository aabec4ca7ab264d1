// The incremental search bars: an edit with a drop-down result window.
//
//   TSearchBarOptions           case sensitivity and sub-string matching,
//                               shared by every search bar and the
//                               explorer's member filter ("\SearchBar")
//   TSearchBarOptionsObserver   hears of every change of the options (a
//                               form that filters by them owns one)
//   TCustomSearchEdit           the edit: search states, the drop-down form
//                               placed below it, the keys that drive the list
//   TCustomSearchForm           the drop-down form: the typed text, the
//                               matching rule, accepting a row, the list's
//                               row drawing; a derived form fills the list
//   TSearchEditPopupMenu        the edit menu with the two option toggles
//   TExplorerSearchEdit         the explorer's member search edit
//
// Search states of an edit: 0 idle, 1 searching (the form shows below the
// edit without taking the focus), 2 closing. The form is made on the first
// use, owned by the edit, only hidden when a search ends; its bounds live in
// the form state store, and without stored bounds it opens 401 x 601 below
// the edit, moved up or left to stay inside the monitor's work area.
//
// Matching: the compared search text is the typed text, upper-cased unless
// CaseSensitive; a name matches when it (upper-cased alike) holds the search
// text at its start, or anywhere with SubStrings.
//
// Main thread only.
#pragma once

#include <memory>
#include <vector>

#include "explorer/filters/SearchText.h"
#include "foundation/forms/ControlsEx.h"
#include "foundation/forms/FormEx.h"
#include "platform/rtl/classes/Component.h"
#include "platform/rtl/classes/Persistent.h"
#include "platform/rtl/classes/TypInfo.h"
#include "platform/rtl/text/String.h"
#include "platform/ui/controls/Menus.h"
#include "platform/ui/widgets/ComCtrls.h"

namespace qor {

class TCustomSearchForm;

inline constexpr const Char* kSearchBarKey = u"\\SearchBar";
inline constexpr const Char* kSearchEmptyText = u"Search...";
inline constexpr const Char* kSearchListEmptyText = u"Enter search text - no search matches available";
inline constexpr const Char* kSearchFormCaption = u"Qor :: Search Member";
inline constexpr const Char* kSubStringSearchCaption = u"Sub string search";
inline constexpr const Char* kCaseSensitiveSearchCaption = u"Case sensitive search";
inline constexpr const Char* kExplorerSearchHint =
    u"@Member Search bar|Enter (partial) name to search entity in module.\r\nNote: member filters are active.";
// The search text of a form that shows nothing: no typed text equals it.
inline constexpr const Char* kResetSearchText = u"\x01\x02\x03";
inline constexpr int kSearchFormWidth = 401;
inline constexpr int kSearchFormHeight = 601;
inline constexpr int kMaxRecentSearchTexts = 30;

// ---- options --------------------------------------------------------------------------

class TSearchBarOptions : public TPersistent, public IPublished {
  QOR_PERSISTENT_CLASS(TSearchBarOptions)

 public:
  const TClassInfo& PublishedClassInfo() const override { return StaticClassInfo(); }
  static const TClassInfo& StaticClassInfo();

  bool CaseSensitive() const { return caseSensitive_; }
  // A change reaches every observer.
  void SetCaseSensitive(bool value);
  bool SubStrings() const { return subStrings_; }
  void SetSubStrings(bool value);

 private:
  friend void ResetSearchBarOptions();
  bool caseSensitive_ = false;
  bool subStrings_ = true;
};

// Joins the process-wide multicaster when created and leaves it when freed.
class TSearchBarOptionsObserver : public TComponent {
  QOR_PERSISTENT_CLASS(TSearchBarOptionsObserver)

 public:
  explicit TSearchBarOptionsObserver(TComponent* owner);
  ~TSearchBarOptionsObserver() override;

  TNotifyEvent OnChange;
};

// The observers of the options, in the order they joined.
class TSearchBarOptionsMulticaster {
 public:
  void Add(TSearchBarOptionsObserver* observer);
  void Remove(TSearchBarOptionsObserver* observer);
  int Count() const { return static_cast<int>(observers_.size()); }
  // OnChange of every observer (one that an earlier handler freed is skipped).
  void Notify(TObject* sender);

 private:
  std::vector<TSearchBarOptionsObserver*> observers_;
};

TSearchBarOptions& SearchBarOptions();
TSearchBarOptionsMulticaster& SearchBarOptionsMulticaster();
// The options' case and sub-string switches, as the name matching takes them.
TMemberSearchOptions MemberSearchOptions();
// The options back to their defaults, without notifying.
void ResetSearchBarOptions();

// ---- the edit -------------------------------------------------------------------------

class TCustomSearchEdit : public TEditEx {
  QOR_PERSISTENT_CLASS(TCustomSearchEdit)

 public:
  // Empty text "Search...", hints shown, the auto-complete list on.
  explicit TCustomSearchEdit(TComponent* owner);
  ~TCustomSearchEdit() override;

  // The form, created on first use and placed (see the header); then its
  // search text is the edit's text.
  TCustomSearchForm* GetSearchForm();
  // The form when it was made, else nullptr.
  TCustomSearchForm* SearchForm() const { return form_; }
  int SearchState() const { return state_; }

  // Hands the focus back to where the user works.
  virtual void FocusTarget() = 0;
  // Only while searching: remembers the text, hides the form, clears the
  // text, and with returnFocus (or while the edit has the focus) calls
  // FocusTarget; the state is 0 afterwards.
  virtual void EndSearch(bool returnFocus);
  // State 1; the form is shown without being activated; its search text is
  // the edit's text.
  virtual void BeginSearch();
  // A non-empty text to the top of the auto-complete list (at most 30).
  void RememberSearchText();

  void KeyDown(TWord& key, TShiftState shift) override;
  void KeyPress(char32_t& key) override;
  void WndProc(TMessage& message) override;

 protected:
  // The derived bar's form (owned by this edit).
  virtual TCustomSearchForm* CreateSearchForm() = 0;
  void Change() override;
  void DoEnter() override;
  void DoKillFocus(TWinControl* newFocus) override;
  // Enter and Esc come to the edit, not to the form's buttons.
  unsigned GetDialogCode() const override;
  void Notification(TComponent* component, TOperation operation) override;

 private:
  bool IsDestroying() const { return HasState(csDestroying); }
  TCustomSearchForm* form_ = nullptr;
  int state_ = 0;
};

// ---- the form -------------------------------------------------------------------------

class TCustomSearchForm : public TFormEx {
  QOR_PERSISTENT_CLASS(TCustomSearchForm)

 public:
  explicit TCustomSearchForm(TComponent* owner);
  ~TCustomSearchForm() override;

  TListViewEx* ListView() const { return listView_; }
  TCustomSearchEdit* Edit() const { return edit_; }
  // Attaches the edit (watched; nullptr detaches).
  void SetEdit(TCustomSearchEdit* edit);
  const String& RawSearchText() const { return rawSearchText_; }
  const String& SearchText() const { return searchText_; }
  bool BoundsRestored() const { return boundsRestored_; }
  bool ListFocusing() const { return listFocusing_; }

  // Remembers text; its compared form becomes SearchText and UpdateList
  // runs only when that changed.
  void SetSearchText(const String& text);
  bool NameMatches(const String& name) const;
  // With an edit, its EndSearch; without one the form closes.
  void CloseSearch(bool returnFocus);
  void FocusList();
  // A valid row is focused and selected.
  void SelectRow(int index);
  // Selects the first candidate when no row is selected; with accept and a
  // single candidate (one row, or one behind a skipped first row) the
  // candidate is taken and the search closes; otherwise the list gets the
  // focus.
  void AcceptSearch(bool accept);
  // The last row when none is selected; the list gets the focus.
  void SelectLastRow();
  // The options changed: the typed text again, then UpdateList in any case.
  void ReapplySearch();

  // The background of an unselected row; the base leaves it.
  virtual void GetItemColor(TListItem& item, TColor& color);
  // Both texts := kResetSearchText; the list holds no rows.
  virtual void ResetSearch();
  // The first row is a header, not a candidate.
  virtual bool SkipFirstRow() = 0;
  // The user reached a candidate.
  virtual void ItemSelected(TListItem& item) = 0;
  // Refills the list for SearchText.
  virtual void UpdateList() = 0;

  void WndProc(TMessage& message) override;
  bool DialogKey(TWord key, TShiftState shift) override;

 protected:
  // The list's rows on demand.
  virtual void ListViewData(TListItem& item) = 0;
  void ListViewSelectItem(int index, bool selected);
  void ListViewDblClick();
  // Draws one row (the default drawing is suppressed).
  void ListViewCustomDrawItem(TCanvas& canvas, const TRect& rect, TListItem& item, const TItemDrawState& state,
                              bool& defaultDraw);
  void DoCreate() override;
  void DoShow() override;
  void DoHide() override;
  void DoClose(TCloseAction& action) override;
  void Notification(TComponent* component, TOperation operation) override;

 private:
  void FormKeyDown(TWord& key, TShiftState shift);
  void FormDeactivate();

  TListViewEx* listView_ = nullptr;
  String rawSearchText_;
  String searchText_;
  bool boundsRestored_ = false;
  bool listFocusing_ = false;
  TCustomSearchEdit* edit_ = nullptr;
  // Where the focus went when the list lost it: the form is deactivated
  // before the control there has the focus.
  TWinControl* focusGoingTo_ = nullptr;
};

// ---- the menus and the explorer's edit ----------------------------------------------

class TSearchEditPopupMenu : public TDefaultEditPopupMenu {
  QOR_PERSISTENT_CLASS(TSearchEditPopupMenu)

 public:
  explicit TSearchEditPopupMenu(TCustomEdit* edit);
  TMenuItem* SubStringItem() const { return subStringItem_; }
  TMenuItem* CaseSensitiveItem() const { return caseSensitiveItem_; }
  // The standard items, and both toggles checked by the options.
  void UpdateItems() override;

 private:
  TMenuItem* subStringItem_;
  TMenuItem* caseSensitiveItem_;
};

class TExplorerSearchEdit : public TEditEx {
  QOR_PERSISTENT_CLASS(TExplorerSearchEdit)

 public:
  explicit TExplorerSearchEdit(TComponent* explorerForm);

 protected:
  // Losing the focus to another form while it is its form's active
  // control clears that.
  void DoKillFocus(TWinControl* newFocus) override;
};

}  // namespace qor
