// The parse of pasted Pascal text: a whole unit (a copy's wrapper unit), or
// with asFragment implementation code without a module header (explore
// level 1). The explorer owns the model; the lines are read, not kept.
#pragma once

#include "codemodel/model/ModuleItem.h"
#include "codemodel/pascal/DelphiModuleExplorer.h"
#include "platform/rtl/Classes.h"

namespace qor {

struct TPastedModule {
  TPastedModule(const TStrings& lines, bool asFragment) {
    if (asFragment) explorer.SetExploreLevel(1);
    explorer.ExploreText(&lines, {});
  }
  TModuleItem& Model() const { return explorer.Model(); }
  TDelphiModuleExplorer explorer;
};

}  // namespace qor
