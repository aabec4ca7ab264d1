// The shared steps of the Pascal copy and paste operations: the parse of
// pasted text, items by position and lines taken out of a text.
//
// The parse of pasted Pascal text: a whole unit (a copy's wrapper unit), or
// with asFragment implementation code without a module header (explore
// level 1). The explorer owns the model; the lines are read, not kept.
#pragma once

#include <algorithm>

#include "codemodel/model/items/CodeItem.h"
#include "codemodel/model/items/ModuleItem.h"
#include "codemodel/pascal/DelphiModuleExplorer.h"
#include "platform/rtl/classes/Classes.h"

namespace qor {

struct TPastedModule {
  TPastedModule(const TStrings& lines, bool asFragment) {
    if (asFragment) explorer.SetExploreLevel(1);
    explorer.ExploreText(&lines, {});
  }
  TModuleItem& Model() const { return explorer.Model(); }
  TDelphiModuleExplorer explorer;
};

// Position order: by line, then by column.
inline bool ItemsByPosition(const TCodeItem* a, const TCodeItem* b) {
  if (a->LineNr() != b->LineNr()) return a->LineNr() < b->LineNr();
  return a->ItemStartPos() < b->ItemStartPos();
}

// Lines first .. last of lines (clamped) appended to out.
inline void AppendLines(const TStrings& lines, int first, int last, TStrings& out) {
  for (int i = std::max(0, first); i <= last && i < lines.Count(); ++i) out.Add(lines.Get(i));
}

// The prolog lines (comments, attributes) above a placed item appended to
// out.
inline void AppendProlog(const TStrings& lines, const TCodeItem& item, TStrings& out) {
  if (item.LineNr() >= 0) AppendLines(lines, item.GetStartLine(), item.LineNr() - 1, out);
}

}  // namespace qor
