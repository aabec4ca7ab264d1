/*
 * Supplies shared paste settings wherever a caller passes null.
 */
#include "editing/ModuleEditorData.h"

namespace qor {

TPastePrototypeSettings& DefaultPastePrototypeSettings() {
  // Built on the first call and never deleted, so the returned reference stays valid until exit.
  static TPastePrototypeSettings* settings = [] {
    auto* made = new TPastePrototypeSettings(false);
    made->SetFourthFlag(true);
    return made;
  }();
  return *settings;
}

TPastePrototypeSettings* DefaultPasteSettings(TPastePrototypeSettings* settings) {
  return settings != nullptr ? settings : &DefaultPastePrototypeSettings();
}

}  // namespace qor
