/*
 * Finds the line where a new module-level type can stand and writes its declaration there, with a
 * "type" keyword when the lines above do not supply one. A caller settles the line through
 * ModuleLevelTypeLine, directly or by ClassifierInsertLine, and InsertTypeLines then asks
 * InTypeSection about the keyword and inserts one prepared buffer. The model's child positions are
 * consulted first; TypeSectionStartFor scans the raw text for what the model does not hold. Lines
 * are 0-based, and a child with a negative line counts as absent from the text.
 */
#include "editing/pascal/operations/types/PascalTypeSections.h"

#include <algorithm>

#include "codemodel/base/CodeModelTypes.h"
#include "codemodel/model/items/ClassItems.h"
#include "codemodel/model/items/CodeItem.h"
#include "codemodel/model/items/ModuleItem.h"
#include "editing/pascal/editor/PascalModuleEditor.h"
#include "foundation/core/QoStrUtils.h"
#include "platform/rtl/system/SysUtils.h"
#include "platform/rtl/text/Unicode.h"

namespace qor {

namespace {

// The first word of the line, when the line starts with it (no leading
// blank): the section keywords of a module stand there.
String LeadingWord(const String& text) {
  // An indented line, a blank line or a comment gives an empty word, which the upward scan in
  // TypeSectionStartFor passes over.
  size_t end = 0;
  while (end < text.size() && IsIdentChar(text[end])) ++end;
  return text.substr(0, end);
}

bool IsTypeKeywordLine(const String& text) {
  const String first = TrimLeft(text);
  // The character behind the four letters decides: "type TA" passes, "types" does not. The size
  // test comes first because a bare "type" has no fifth character.
  return StartsText(u"type", first) && (first.size() == 4 || !IsIdentChar(first[4]));
}

// Whether item lies in the part (interface or implementation) of visibility.
bool SamePart(const TCodeItem& item, TVisibility visibility) {
  return kImplementationSectionVisibilities.Contains(item.Visibility()) ==
         kImplementationSectionVisibilities.Contains(visibility);
}

}  // namespace

bool InTypeSection(const TPascalModuleEditor& editor, int line) {
  if (line > 0 && AnsiSameText(Trim(editor.GetLine(line - 1)), u"type")) return true;
  TModuleItem* module = editor.GetModuleItem();
  if (module == nullptr) return false;
  for (int i = 0; i < module->GetChildCount(); ++i) {
    const TCodeItem* child = module->GetChild(i);
    if (child->LineNr() < 0 || !kPascalTypeKinds.Contains(child->Kind())) continue;
    if (child->GetLastLine() == line - 1) return true;
    // A type whose own line opens the section ("type TA = ...") leaves the
    // text in front of it outside.
    if (child->GetStartLine() == line) return !IsTypeKeywordLine(editor.GetLine(line));
  }
  // Past blank lines, comments, directives and declarations the model has no
  // item for (a forward declaration): the section keyword above.
  return TypeSectionStartFor(editor, line) >= 0;
}

int ClassifierInsertLine(TPascalModuleEditor& editor, const TClassItem& classItem) {
  int line = editor.TypeInsertLine(classItem);
  TModuleItem* module = editor.GetModuleItem();
  if (module == nullptr) return line;
  const TVisibility visibility = classItem.Visibility();
  int below = -1;
  int above = -1;
  for (int i = 0; i < module->GetChildCount(); ++i) {
    const auto* other = dynamic_cast<const TClassItem*>(module->GetChild(i));
    if (other == nullptr || other == &classItem || other->LineNr() < 0 || !SamePart(*other, visibility)) continue;
    // The ancestor is declared first, a descendant after the new type.
    if (!classItem.Ancestor().empty() && other->SameName(classItem.Ancestor()))
      below = std::max(below, other->GetLastLine() + 1);
    if (other->Kind() == classItem.Kind() && !other->Ancestor().empty() && classItem.SameName(other->Ancestor()))
      above = above < 0 ? other->GetStartLine() : std::min(above, other->GetStartLine());
  }
  // Say the editor proposes 10, the ancestor ends at 19 and a descendant starts at 30: the minimum
  // keeps 10 and the maximum lifts it to 20. If the ancestor ended below the descendant's start,
  // both could not be met, and the descendant's limit wins.
  if (above >= 0) line = std::min(line, above);
  if (below >= 0 && (above < 0 || below <= above)) line = std::max(line, below);
  return ModuleLevelTypeLine(editor, line);
}

int ModuleLevelTypeLine(const TPascalModuleEditor& editor, int line) {
  TModuleItem* module = editor.GetModuleItem();
  // Each step moves down; a declaration is passed once at most.
  for (int step = 0; module != nullptr && step <= module->GetChildCount(); ++step) {
    line = editor.ModuleLevelLine(line);
    bool moved = false;
    for (int i = 0; i < module->GetChildCount(); ++i) {
      const TCodeItem* child = module->GetChild(i);
      if (child->LineNr() < 0 || child->Kind() == ckUses) continue;
      if (child->GetStartLine() < line && line <= child->GetLastLine()) {
        line = child->GetLastLine() + 1;
        moved = true;
      }
    }
    if (!moved) break;
  }
  return editor.ClampLine(line);
}

int InsertTypeLines(TPascalModuleEditor& editor, TCodeItem* item, int line, const TStrings& declaration,
                    const TStrings* prologLines) {
  TEditTransaction transaction(editor);
  const bool needType = !InTypeSection(editor, line);
  TStringList& buffer = editor.Buffer();
  buffer.Clear();
  const bool afterTypeLine = line > 0 && AnsiSameText(Trim(editor.GetLine(line - 1)), u"type");
  // Text above gets a separating blank line, except when the new type directly follows a bare
  // "type" line.
  if (line > 0 && !editor.IsBlankLine(line - 1) && (needType || !afterTypeLine)) buffer.Add(String());
  if (needType) buffer.Add(u"type");
  if (prologLines != nullptr) buffer.AddStrings(*prologLines);
  const int first = line + buffer.Count();
  const String indent = StringOfChar(u' ', std::max(editor.Options().BlockIndention(), 0));
  for (int i = 0; i < declaration.Count(); ++i) buffer.Add(indent + declaration.Get(i));
  if (!editor.IsBlankLine(line) || line >= editor.TextLineCount()) buffer.Add(String());
  editor.InsertBuffer(item, line, true);
  return first;
}

int TypeSectionStartFor(const TPascalModuleEditor& editor, int line) {
  for (int i = std::min(line, editor.TextLineCount()) - 1; i >= 0; --i) {
    const String word = LeadingWord(editor.GetLine(i));
    if (word.empty()) continue;
    if (SameText(word, u"type")) return i + 1;
    for (const Char* keyword : {u"var", u"const", u"resourcestring", u"threadvar", u"implementation", u"interface",
                                u"procedure", u"function", u"constructor", u"destructor", u"uses", u"begin",
                                u"initialization", u"finalization", u"unit", u"program", u"library"}) {
      if (SameText(word, keyword)) return -1;
    }
  }
  return -1;
}

}  // namespace qor
