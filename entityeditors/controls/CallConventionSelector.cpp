/*
 * Fills a drop-down list once, at construction, and afterwards maps between items and conventions
 * through the integer kept in each item's object slot, not through the item's position.
 */
#include "entityeditors/controls/CallConventionSelector.h"

namespace qor {

namespace {
// Relies on ccFar being the highest ordinal; a convention added after it would not be listed.
constexpr int kCallConventionCount = static_cast<int>(ccFar) + 1;
}  // namespace

TCallConventionSelector::TCallConventionSelector(TComponent* owner) : TCustomComboBox(owner) {
  SetStyle(TComboBoxStyle::csDropDownList);
  Items().BeginUpdate();
  for (int c = 0; c < kCallConventionCount; ++c) {
    Items().AddObject(CallConventionKeyword(static_cast<TCallConvention>(c)),
                      reinterpret_cast<TObject*>(static_cast<intptr_t>(c)));
  }
  Items().EndUpdate();
  SetItemIndex(0);
}

TCallConvention TCallConventionSelector::GetCallConvention() const {
  const int index = ItemIndex();
  if (index < 0 || index >= Items().Count()) return ccDefault;
  return static_cast<TCallConvention>(reinterpret_cast<intptr_t>(Items().Objects(index)));
}

void TCallConventionSelector::SetCallConvention(TCallConvention convention) {
  for (int i = 0; i < Items().Count(); ++i) {
    if (reinterpret_cast<intptr_t>(Items().Objects(i)) == static_cast<intptr_t>(convention)) {
      SetItemIndex(i);
      return;
    }
  }
  // A convention without an item falls back to the first one, ordinal 0.
  SetItemIndex(0);
}

}  // namespace qor
