/*
 * Turns template, snippet and to-do texts into lines for a module editor, leaving their expansion
 * to optional hooks. Templates are pasted into the module within a transaction, while snippets and
 * to-do texts only go back to the caller. Without a hook a template or to-do text is used
 * unexpanded, but a snippet yields no lines.
 */
#include "editing/text/templates/CodeTemplates.h"

#include "codemodel/model/items/ClassItems.h"
#include "codemodel/model/items/CodeItem.h"
#include "editing/core/CaretTargets.h"
#include "editing/core/ModuleEditor.h"
#include "editing/core/ModuleEditorHooks.h"
#include "foundation/core/QoStrUtils.h"
#include "platform/rtl/system/ScopeExit.h"
#include "platform/rtl/system/SysUtils.h"

namespace qor {

void ApplyTemplate(TModuleEditor& editor, const String& templateText) {
  InsertTemplate(editor, ClassAtCursor(editor, kClassLikeKinds), templateText, nullptr);
}

void InsertTemplate(TModuleEditor& editor, TCodeItem* item, const String& templateText, const TStrings* macros) {
  TEditTransaction transaction(editor);
  TStringList lines;
  const auto& expand = ModuleEditorHooks().ExpandClassTemplate;
  if (expand)
    expand(templateText, item != nullptr ? String(item->Name()) : String(), macros, lines);
  else
    lines.SetText(templateText);
  TEditorModeScope inserting(editor, TEditorModeScope::InsertingTemplate);
  editor.PasteMembers(item, lines, 0);
}

void ExpandCodeSnippet(TModuleEditor& editor, const String& typeName, const String& snippetName, TStrings& lines,
                       const TStrings* macros) {
  // Cleared before the early returns, so a failed lookup leaves no lines of an earlier call
  // behind.
  lines.Clear();
  if (snippetName.empty()) return;
  String code;
  const auto& snippets = ModuleEditorHooks().SnippetCode;
  if (!snippets || !snippets(DefaultLanguageKind(editor.Language()), typeName, snippetName, code)) return;
  if (macros != nullptr && ModuleEditorHooks().ExpandMacros) code = ModuleEditorHooks().ExpandMacros(code, *macros);
  TStringList split;
  split.SetText(code);
  for (int i = 0; i < split.Count(); ++i) lines.Add(ExpandLeadingTabs(split.Get(i), editor.Options().BlockIndention()));
}

void ExpandToDoText(TModuleEditor& editor, const String& location, String& text) {
  text = editor.Options().ToDoText();
  if (ModuleEditorHooks().ExpandMacros) {
    TStringList macros;
    macros.Add(u"Location=" + location);
    text = ModuleEditorHooks().ExpandMacros(text, macros);
  }
  // Trimmed before the line breaks are unescaped, so an escaped break at the very end of the text
  // survives the trim.
  text = UnescapeLineBreaks(TrimRight(text));
}

void DefaultTodoBodyComment(String& text) {
  // The word Location goes in literally as a placeholder; no real location is filled in here.
  text = Format(kTodoBodyFormat, {String(u"Location"), String(kDefaultBodyInserted)});
}

}  // namespace qor
