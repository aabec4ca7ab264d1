#include "editing/entities/EntityCommenting.h"

#include <algorithm>

#include "codemodel/model/items/CodeItem.h"
#include "editing/core/ModuleEditor.h"
#include "editing/core/ModuleEditorHooks.h"
#include "foundation/core/QoStrUtils.h"
#include "platform/rtl/system/SysUtils.h"

namespace qor {

namespace {

// "//" in front of a line indented by fewer than two columns, else over its
// first two columns (as the comment toggle of the text commands writes).
String CommentOutLine(const String& expanded) {
  size_t blanks = 0;
  while (blanks < expanded.size() && expanded[blanks] == u' ') ++blanks;
  return blanks < 2 ? u"//" + expanded : u"//" + expanded.substr(2);
}

}  // namespace

void CommentOutEntity(TModuleEditor& editor, TCodeItem* item) {
  if (item == nullptr || item->LineNr() < 0) return;
  TEditTransaction transaction(editor);
  const int tabWidth = editor.Options().BlockIndention();
  editor.Buffer().Clear();
  if (!editor.Options().CommentEntityText().empty()) {
    String text = editor.Options().CommentEntityText();
    if (ModuleEditorHooks().ExpandMacros) {
      TStringList macros;
      macros.Add(u"Location=" + String(item->Name()));
      text = ModuleEditorHooks().ExpandMacros(text, macros);
    }
    editor.Buffer().Add(TrimRight(text));
  }
  const int first = item->GetStartLine();
  const int last = std::max(item->GetLastLine(), first);
  for (int i = first; i <= last; ++i)
    editor.Buffer().Add(CommentOutLine(ExpandLeadingTabs(editor.GetLine(i), tabWidth)));
  editor.ReplaceLines(item, first, false, last - first + 1);
}

}  // namespace qor
