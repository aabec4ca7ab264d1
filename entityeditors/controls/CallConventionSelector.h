// The calling-convention selector of the routine dialogs: a drop-down list
// of the calling conventions in ordinal order, each shown by its keyword
// ("default", "register", "pascal", "cdecl", "stdcall", "export",
// "safecall", "far") and holding its value as the item's object.
//
// Main thread only.
#pragma once

#include "codemodel/base/CodeModelTypes.h"
#include "platform/ui/controls/StdCtrls.h"

namespace qor {

inline constexpr const Char* kCallConventionCaption = u"Callin&g convention";

class TCallConventionSelector : public TCustomComboBox {
  QOR_PERSISTENT_CLASS(TCallConventionSelector)

 public:
  // A drop-down list holding every convention, ccDefault selected.
  explicit TCallConventionSelector(TComponent* owner);

  // The selected convention; ccDefault when nothing is selected.
  TCallConvention GetCallConvention() const;
  // Selects the convention's item (without events).
  void SetCallConvention(TCallConvention convention);
};

}  // namespace qor
