// What the analysis, documentation and metrics tools (a later subsystem) do
// with the code model, as the code model offers it to them.
//
//   - The documentation parser, before it reads a module's comments, empties
//     the module's documentation items (TModuleItem::ClearDocItems) and, for
//     every item it documents, the item's two document references, comment
//     lines and comment text (ClearItemDocumentation). It then adds its own
//     documentation items (classes derived from TDocItem) to the module and
//     sets the item's reference 0 to the documentation block and 1 to the
//     one-line summary.
//   - The Pascal metrics handler reports one message per line of the
//     module's AnonymousMethodLines (ReportAnonymousMethods).
#pragma once

#include "codemodel/model/items/CodeItem.h"
#include "codemodel/model/items/ModuleItem.h"

namespace qor {

inline constexpr const Char* kAnonymousMethodMessage = u"Anonymous method";
inline constexpr const Char* kAnonymousMethodsCategory = u"Anonymous methods";

// Clears the item's document references, comment lines and comment text.
inline void ClearItemDocumentation(TCodeItem& item) {
  item.TCodeItem::ClearDocItems();
  item.FreeCommentLines();
  item.SetCommentText(String());
}

// One hint "Anonymous method" in the category
// "Anonymous methods" per line of the module's AnonymousMethodLines.
inline void ReportAnonymousMethods(const TModuleItem& module, TMessagesItem& messages) {
  const TIntList& lines = module.AnonymousMethodLines();
  for (int i = 0; i < lines.Count(); ++i) {
    TMessageDetails* message = messages.AddMessage(kAnonymousMethodMessage, lines[i], 0, TMessageSeverity::Hint);
    message->Category = kAnonymousMethodsCategory;
  }
}

}  // namespace qor
