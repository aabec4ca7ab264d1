/*
 * Fills two visibility choosers from a source language and keeps their selection across refills.
 * Each entry carries the ordinal of its visibility, so reading and selecting never depend on the
 * keyword shown. A new language, a notification from the Pascal observer or, for the combo, a new
 * enabled set leads to RebuildItems, which notes the choice, refills the list and selects the
 * adjusted choice through FindVisibility. The selector also rearranges its columns afterwards,
 * since other keywords need other widths.
 */
#include "entityeditors/controls/VisibilitySelectors.h"
#include "codemodel/language/PascalLanguage.h"

#include <algorithm>
#include <cstdint>

namespace qor {

namespace {

// Bounds the loops over ordinals 0 to 7 and the check of ordinals read back from the combo's
// items.
constexpr int kVisibilityCount = 8;

TSourceLanguage* LanguageOr(TSourceLanguage* language) { return language ? language : PascalLanguage(); }

// The first of visibilities (in order) equal to v; else the language's
// adjustment of v to the set of visibilities when it is among them; -1 when
// neither.
template <class VisibilityAt>
int FindVisibility(TSourceLanguage* language, int count, VisibilityAt at, TVisibility v) {
  TVisibilities available;
  for (int i = 0; i < count; ++i) {
    if (at(i) == v) return i;
    // Collected during the search; the set is complete when the adjustment needs it, because the
    // loop runs to its end only without an exact match.
    available.Include(at(i));
  }
  if (!language) return -1;
  const TVisibility w = language->AdjustVisibility(v, available);
  // An adjustment that returns v itself is no help, as v was just found missing. Past this test
  // the second loop is sure to find an entry.
  if (w == v || !available.Contains(w)) return -1;
  for (int i = 0; i < count; ++i) {
    if (at(i) == w) return i;
  }
  return -1;
}

// Watches the Pascal language whatever language the control is set to. The callback captures the
// control, which in turn owns the observer.
std::unique_ptr<TLanguageObserver> PascalObserver(std::function<void()> changed) {
  auto observer = std::make_unique<TLanguageObserver>(PascalLanguage());
  observer->OnLanguageChanged = [changed = std::move(changed)](TObject*) { changed(); };
  return observer;
}

}  // namespace

// ---- the selector ------------------------------------------------------------------------

TVisibilitySelector::TVisibilitySelector(TComponent* owner) : TCustomRadioGroup(owner) {
  SetCaption(kVisibilityCaption);
  SetColumns(2);
  // The group starts without buttons. RebuildItems has to run once to fill it; SetLanguage with
  // this same language returns early and does not.
  language_ = PascalLanguage();
  observer_ = PascalObserver([this] {
    RebuildItems();
    ArrangeColumns();
  });
}

TVisibilitySelector::~TVisibilitySelector() = default;

void TVisibilitySelector::SetLanguage(TSourceLanguage* language) {
  if (language == language_) return;
  language_ = language;
  RebuildItems();
  ArrangeColumns();
}

TVisibility TVisibilitySelector::GetVisibility() const {
  const int index = ItemIndex();
  return index >= 0 && index < ButtonCount() ? static_cast<TVisibility>(Buttons(index)->Tag()) : scDefault;
}

void TVisibilitySelector::SetVisibility(TVisibility visibility) {
  const int index = FindVisibility(
      language_, ButtonCount(), [this](int i) { return static_cast<TVisibility>(Buttons(i)->Tag()); }, visibility);
  if (index >= 0) SetItemIndex(index);
}

// The set is not stored, unlike the combo's, so it has to be applied again after the buttons are
// rebuilt. Disabling the selected button does not change the selection.
void TVisibilitySelector::SetEnabledVisibilities(TVisibilities set) {
  for (int i = 0; i < ButtonCount(); ++i) {
    Buttons(i)->SetEnabled(Enabled() && set.Contains(static_cast<TVisibility>(Buttons(i)->Tag())));
  }
}

void TVisibilitySelector::RebuildItems() {
  TSourceLanguage* language = LanguageOr(language_);
  if (!language) return;
  const TVisibilities allowed = language->GetVisibilities();
  // Must be read before Clear, which takes the buttons and their tags away. Without a selection it
  // is scDefault, which is then adjusted like any other value.
  const TVisibility remembered = GetVisibility();
  Items().BeginUpdate();
  Items().Clear();
  for (int v = 0; v < kVisibilityCount; ++v) {
    if (allowed.Contains(static_cast<TVisibility>(v))) {
      Items().Add(language->GetVisibilityKeyword(static_cast<TVisibility>(v)));
    }
  }
  Items().EndUpdate();
  // The tags need a second pass because the buttons are matched to the items only after EndUpdate.
  // Both passes go in ascending order, so allowed ordinals 1, 3 and 4 give buttons 0, 1 and 2 the
  // tags 1, 3 and 4.
  int button = 0;
  for (int v = 0; v < kVisibilityCount; ++v) {
    if (allowed.Contains(static_cast<TVisibility>(v)) && button < ButtonCount()) Buttons(button++)->SetTag(v);
  }
  const TVisibility adjusted = language->AdjustVisibility(remembered, allowed);
  if (allowed.Contains(adjusted)) SetVisibility(adjusted);
}

void TVisibilitySelector::ArrangeColumns() {
  const int count = ButtonCount();
  if (Columns() != 2 || count <= 1) return;
  const int h = (Width() - 10) / 2;
  // The first column takes the odd button: with 5 buttons it holds indexes 0 to 2 and the second
  // starts at 3.
  const int second = (count + 1) / 2;
  // Once a shift has taken the second column below h + 8, a further call changes nothing.
  if (Buttons(second)->Left() < h + 8) return;
  int widest = 0;
  for (int i = second; i < count; ++i) widest = std::max(widest, Canvas().TextWidth(Buttons(i)->Caption()));
  // With width 185, h is 87; a widest caption of 90 gives extra = 27. The first column shrinks to
  // 60, and the second moves left by 27 and becomes 185 - 60 - 10 = 115 wide.
  const int extra = widest + 24 - h;
  if (extra <= 0) return;
  for (int i = 0; i < second; ++i) {
    TRadioButton* b = Buttons(i);
    b->SetBounds(b->Left(), b->Top(), h - extra, b->Height());
  }
  for (int i = second; i < count; ++i) {
    TRadioButton* b = Buttons(i);
    b->SetBounds(b->Left() - extra, b->Top(), Width() - (h - extra) - 10, b->Height());
  }
}

void TVisibilitySelector::Resize() {
  // The inherited call runs first, so the columns are adjusted from the bounds it leaves.
  TCustomRadioGroup::Resize();
  ArrangeColumns();
}

// ---- the combo ----------------------------------------------------------------------------

TVisibilityCombo::TVisibilityCombo(TComponent* owner) : TCustomComboBox(owner) {
  language_ = PascalLanguage();
  SetStyle(TComboBoxStyle::csDropDownList);
  SetTrackLanguageChanges(true);
  RebuildItems();
}

TVisibilityCombo::~TVisibilityCombo() = default;

void TVisibilityCombo::SetLanguage(TSourceLanguage* language) {
  if (language == language_) return;
  language_ = language;
  RebuildItems();
}

void TVisibilityCombo::SetEnabledVisibilities(TVisibilities set) {
  if (set == enabled_) return;
  enabled_ = set;
  RebuildItems();
}

// The observer's existence is the flag itself. Switching tracking on does not refill the list, so
// a mode change missed while it was off shows only after the next RebuildItems.
void TVisibilityCombo::SetTrackLanguageChanges(bool value) {
  if (value == TrackLanguageChanges()) return;
  if (value) {
    observer_ = PascalObserver([this] { RebuildItems(); });
  } else {
    observer_.reset();
  }
}

TVisibility TVisibilityCombo::GetVisibility() const {
  const int index = ItemIndex();
  if (index < 0 || index >= Items().Count()) return scDefault;
  // The object slot holds a plain ordinal cast to a pointer and must not be dereferenced. Ordinal
  // 0 is stored as a null pointer, so null here is a valid visibility.
  const auto value = reinterpret_cast<std::intptr_t>(Items().Objects(index));
  return value >= 0 && value < kVisibilityCount ? static_cast<TVisibility>(value) : scDefault;
}

void TVisibilityCombo::SetVisibility(TVisibility visibility) {
  if (Items().Count() == 0) RebuildItems();
  const int index = FindVisibility(
      language_, Items().Count(),
      [this](int i) { return static_cast<TVisibility>(reinterpret_cast<std::intptr_t>(Items().Objects(i))); },
      visibility);
  if (index >= 0) SetItemIndex(index);
}

void TVisibilityCombo::RebuildItems() {
  TSourceLanguage* language = LanguageOr(language_);
  if (!language) return;
  const TVisibilities allowed =
      TVisibilities::FromBits(static_cast<std::uint8_t>(language->GetVisibilities().ToBits() & enabled_.ToBits()));
  const TVisibility remembered = GetVisibility();
  Items().BeginUpdate();
  Items().Clear();
  for (int v = 0; v < kVisibilityCount; ++v) {
    if (allowed.Contains(static_cast<TVisibility>(v))) {
      Items().AddObject(language->GetVisibilityKeyword(static_cast<TVisibility>(v)),
                        reinterpret_cast<TObject*>(static_cast<std::intptr_t>(v)));
    }
  }
  Items().EndUpdate();
  const TVisibility adjusted = language->AdjustVisibility(remembered, allowed);
  // When even the adjusted visibility is not allowed, nothing is selected here and GetVisibility
  // gives scDefault.
  if (allowed.Contains(adjusted)) SetVisibility(adjusted);
}

// The width has to be set before the inherited call. For a control 120 wide with a widest item of
// 130, the list becomes 138 wide, or 155 when it has more items than fit without scrolling.
void TVisibilityCombo::DropDown() {
  int widest = 0;
  for (int i = 0; i < Items().Count(); ++i) widest = std::max(widest, Canvas().TextWidth(Items().Get(i)));
  // The text, its margins and room for a scroll bar.
  SetDropDownWidth(std::max(Width(), widest + 8 + (Items().Count() > DropDownCount() ? 17 : 0)));
  TCustomComboBox::DropDown();
}

}  // namespace qor
