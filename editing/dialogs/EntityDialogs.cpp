/*
 * Helpers that read the code model and the editor's text for dialogs working on an entity. Two of
 * them climb the parent chain, one to find the class that supplies template macros and one to find
 * where a rename scope starts. Another styles a name label and can undo that styling on a later
 * call. The last tokenizes a range of the buffer into a sorted list of identifiers.
 */
#include "editing/dialogs/EntityDialogs.h"

#include <algorithm>
#include <memory>

#include "codemodel/language/IdentValidators.h"
#include "codemodel/language/SourceLanguage.h"
#include "codemodel/lex/PlainTextTokenizer.h"
#include "codemodel/lex/Tokenizers.h"
#include "codemodel/model/items/ClassItems.h"
#include "codemodel/model/items/CodeItem.h"
#include "codemodel/model/items/ModuleItem.h"
#include "editing/core/ModuleEditor.h"
#include "editing/records/ModuleEditorOptions.h"
#include "platform/rtl/system/SysUtils.h"
#include "platform/ui/controls/Controls.h"

namespace qor {

void MemberMacros(TCodeItem* member, TStrings& macros) {
  // Cleared before the class is looked up, so a member outside a class leaves the list empty
  // instead of keeping the macros of an earlier member.
  macros.Clear();
  TCodeItem* owner = member != nullptr ? member->Parent() : nullptr;
  while (owner != nullptr && !kClassLikeKinds.Contains(owner->Kind())) owner = owner->Parent();
  auto* classItem = dynamic_cast<TClassItem*>(owner);
  if (classItem == nullptr) return;
  String trimmed = String(classItem->Name());
  if (const std::shared_ptr<TIdentifierValidator> validator = classItem->GetIdentifierValidator())
    trimmed = StripGenericSuffix(*validator, trimmed);
  const String prefix = classItem->GetClassPrefix();
  // The generic suffix is gone by now. With prefix "T", TList becomes List, while a class named
  // just T keeps its name because the result may not be empty.
  if (!prefix.empty() && trimmed.size() > prefix.size() && trimmed.starts_with(prefix)) trimmed.erase(0, prefix.size());
  macros.Add(u"Classname=" + String(classItem->Name()));
  macros.Add(u"TrimmedClassName=" + trimmed);
}

void MarkDefaultNameLabel(TCodeItem* parent, TCodeItem* item, TControl& label) {
  bool mark = false;
  if (parent != nullptr && item != nullptr && !item->Name().empty() && item->Name().back() >= u'0' &&
      item->Name().back() <= u'9') {
    mark = true;
    for (int i = 0; i < parent->GetChildCount() && mark; ++i) {
      const TCodeItem* child = parent->GetChild(i);
      if (child == item || child->Kind() != item->Kind()) continue;
      const TSourceLanguage* language = child->GetLanguage();
      // The sibling's own language decides whether letter case matters; without a language the
      // comparison ignores case.
      if (language != nullptr ? language->CompareNames(child->Name(), item->Name()) == 0
                              : AnsiSameText(child->Name(), item->Name()))
        mark = false;
    }
  }
  if (mark) {
    label.SetFontColor(clRed);
    label.SetFontStyle(fsBold);
    if (label.Hint().empty()) label.SetHint(kDuplicateDefaultName);
    return;
  }
  label.SetParentFont(true);
  // Only the hint set by this function is removed, so a hint the caller gave the label survives
  // repeated calls.
  if (label.Hint() == kDuplicateDefaultName) label.SetHint(String());
}

TCodeItem* DefaultRenameScopeItem(TModuleEditor& editor, TCodeItem* item) {
  TCodeItems kinds;
  switch (editor.Options().DefaultRenameScope()) {
    case rsClass:
      kinds = kClassLikeKinds;
      kinds.Include(ckEnum);
      break;
    case rsModule: kinds = TCodeItems{ckModule}; break;
    case rsMethod: kinds = TCodeItems{ckMethod}; break;
  }
  // The walk starts at item itself, so an item already of a wanted kind is its own scope. If the
  // walk runs past the root, the result is item, which is null only when null came in.
  for (TCodeItem* walk = item; walk != nullptr; walk = walk->Parent()) {
    if (kinds.Contains(walk->Kind())) return walk;
  }
  return item;
}

void CollectIdentifiers(TModuleEditor& editor, const TRect& range, TStringList& list) {
  TModuleItem* module = editor.GetModuleItem();
  TSourceLanguage* language = module != nullptr ? module->GetLanguage() : nullptr;
  list.SetCaseSensitive(
      DefaultLanguageKind(module != nullptr ? module->GetLanguageKind() : TSourceLanguageKind::lanPascal) ==
      TSourceLanguageKind::lanCSharp);
  // Duplicates are dropped only while the list is sorted, so both settings are needed. Under a
  // case-insensitive rule Foo followed by foo leaves one entry, Foo. Entries already in the list
  // are not cleared.
  list.SetDuplicates(TDuplicates::dupIgnore);
  list.SetSorted(true);
  TEditTransaction transaction(editor, true, true);
  TStringList text;
  const int last = std::min(range.Bottom, editor.LineCount() - 1);
  for (int i = std::max(range.Top, 0); i <= last; ++i) {
    String line = editor.GetLine(i);
    // Right is exclusive and counts from the start of the line. If Bottom lies past the last line,
    // no line is cut here.
    if (i == range.Bottom) line = line.substr(0, std::min(line.size(), static_cast<size_t>(std::max(range.Right, 0))));
    if (i == range.Top) {
      const size_t from = std::min(line.size(), static_cast<size_t>(std::max(range.Left, 0)));
      // Text before Left becomes blanks instead of being removed, which keeps the columns. With
      // Left 4 and Right 7, "x = foo + y" is first cut to "x = foo" and then becomes four blanks
      // and "foo".
      line = String(from, u' ') + line.substr(from);
    }
    text.Add(line);
  }
  TPlainTextTokenizer tokenizer(text);
  // The range may begin or end in the middle of a string or comment, so its text need not be valid
  // code by itself.
  tokenizer.SetTolerateInvalid(true);
  for (TTokenKind kind = tokenizer.NextToken(); kind != TTokenKind::End; kind = tokenizer.NextToken()) {
    if (kind != TTokenKind::Identifier) continue;
    if (language != nullptr && language->IsReservedWord(tokenizer.TokenText())) continue;
    list.Add(tokenizer.TokenText());
  }
}

}  // namespace qor
