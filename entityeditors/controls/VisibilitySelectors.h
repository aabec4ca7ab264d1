// Visibility choosers of the entity dialogs: TVisibilitySelector, a
// two-column radio group, and TVisibilityCombo, a drop-down list. Both list
// exactly the visibilities their language offers (the combo: of those, the
// enabled ones), in ordinal order with the language's keywords, and keep a
// sensible choice when the language or the allowed set changes: the
// remembered visibility adjusted by the language's rule
// (TSourceLanguage::AdjustVisibility). Both follow changes of the Pascal
// language mode through an observer (the combo only while
// TrackLanguageChanges is set).
//
// The selector's buttons carry their visibility as their tag, the combo's
// items as their object. SetVisibility selects the first entry of that
// visibility; when there is none, the language's adjustment of it to the
// entries' set, when that is among them; else the choice stays.
//
// ArrangeColumns widens the selector's second column for long keywords
// ("strict protected"): with 2 columns and more than one button, H = (width
// - 10) div 2; when the second column starts at H + 8 or further right and
// its widest caption + 24 exceeds H by Extra > 0, the first column narrows
// to H - Extra and the second moves left by Extra, taking width - (H -
// Extra) - 10.
//
// Main thread only.
#pragma once

#include <memory>

#include "codemodel/base/CodeModelTypes.h"
#include "codemodel/language/SourceLanguage.h"
#include "platform/rtl/text/String.h"
#include "platform/ui/controls/StdCtrls.h"
#include "platform/ui/widgets/ExtCtrls.h"

namespace qor {

inline constexpr const Char* kVisibilityCaption = u"Visibility";

class TVisibilitySelector : public TCustomRadioGroup {
  QOR_PERSISTENT_CLASS(TVisibilitySelector)

 public:
  explicit TVisibilitySelector(TComponent* owner);
  ~TVisibilitySelector() override;

  TSourceLanguage* Language() const { return language_; }
  void SetLanguage(TSourceLanguage* language);
  // The selected button's visibility; scDefault when none is selected.
  TVisibility GetVisibility() const;
  void SetVisibility(TVisibility visibility);
  // Every button is enabled when the group is and its visibility is in set.
  void SetEnabledVisibilities(TVisibilities set);
  void RebuildItems();
  void ArrangeColumns();

 protected:
  void Resize() override;

 private:
  TSourceLanguage* language_ = nullptr;
  std::unique_ptr<TLanguageObserver> observer_;
};

class TVisibilityCombo : public TCustomComboBox {
  QOR_PERSISTENT_CLASS(TVisibilityCombo)

 public:
  explicit TVisibilityCombo(TComponent* owner);
  ~TVisibilityCombo() override;

  TSourceLanguage* Language() const { return language_; }
  void SetLanguage(TSourceLanguage* language);
  TVisibilities EnabledVisibilities() const { return enabled_; }
  void SetEnabledVisibilities(TVisibilities set);
  bool TrackLanguageChanges() const { return observer_ != nullptr; }
  void SetTrackLanguageChanges(bool value);
  // The selected item's visibility when it is 0 to 7; scDefault otherwise.
  TVisibility GetVisibility() const;
  // Without items, RebuildItems first.
  void SetVisibility(TVisibility visibility);
  void RebuildItems();

 protected:
  // Widens the list to its widest item, then opens it.
  void DropDown() override;

 private:
  TSourceLanguage* language_ = nullptr;
  TVisibilities enabled_ = kAllVisibilities;
  std::unique_ptr<TLanguageObserver> observer_;
};

}  // namespace qor
