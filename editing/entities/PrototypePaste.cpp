/*
 * Pastes members of one classifier into another by turning them into text and handing that text to
 * the editor's PasteText. CopyMembersInto selects members and goes through PastePrototypeInto,
 * which produces the text by copying or cutting; ImplementInterface uses that path for an
 * interface of the same module and fetched source text for others. All of them, like the clipboard
 * paste, end in PastePrototypeText, which adjusts the indentation first.
 */
#include "editing/entities/PrototypePaste.h"

#include <memory>

#include "codemodel/language/LanguageInterfaces.h"
#include "codemodel/language/SourceLanguage.h"
#include "codemodel/model/items/ClassItems.h"
#include "codemodel/model/items/CodeItem.h"
#include "codemodel/model/items/ModuleItem.h"
#include "editing/core/CaretTargets.h"
#include "editing/core/ModuleEditor.h"
#include "editing/core/ModuleEditorData.h"
#include "editing/entities/EntityTransfer.h"
#include "foundation/core/QoExceptions.h"
#include "foundation/core/QoStrUtils.h"
#include "platform/os/Clipboard.h"
#include "platform/rtl/system/ScopeExit.h"
#include "platform/rtl/system/SysUtils.h"

namespace qor {

namespace {

// Null for a null item or one that is not a class item, so callers need only one test.
std::shared_ptr<TClassifierKind> ClassifierOf(const TCodeItem* item) {
  const auto* classItem = dynamic_cast<const TClassItem*>(item);
  return classItem != nullptr ? classItem->GetClassifier() : nullptr;
}

}  // namespace

void CopyMembersInto(TModuleEditor& editor, TCodeItem* targetClass, TCodeItem* sourceClassifier) {
  const std::shared_ptr<TClassifierKind> classifier = ClassifierOf(targetClass);
  if (classifier == nullptr || !classifier->SupportsInterfaces() || sourceClassifier == nullptr) return;
  TEditTransaction transaction(editor);
  static constexpr TCodeItems kCopied{ckField, ckMethod, ckProperty, ckEvent, ckResClause};
  TEntityList members;
  for (int i = 0; i < sourceClassifier->GetChildCount(); ++i) {
    TCodeItem* child = sourceClassifier->GetChild(i);
    // Children of other kinds, such as nested types, are left out of the paste.
    if (kCopied.Contains(child->Kind())) members.push_back(child);
  }
  PastePrototypeInto(editor, sourceClassifier, targetClass, nullptr, true, false, members);
  // Set after the paste, so that focus and caret end on the class's line whatever the paste
  // recorded.
  editor.EditResult().SetFocusLine(targetClass->LineNr());
  editor.EditResult().SetCaretPosition(targetClass->LineNr(), targetClass->LineNr(), -1);
}

void ImplementInterface(TModuleEditor& editor, TCodeItem* classItem, const String& interfaceName) {
  const std::shared_ptr<TClassifierKind> classifier = ClassifierOf(classItem);
  if (classifier == nullptr || !classifier->SupportsInterfaces()) return;
  TEditTransaction transaction(editor);
  TModuleItem* module = editor.GetModuleItem();
  TSourceLanguage* language = module != nullptr ? module->GetLanguage() : nullptr;
  // Resolved once up front, so the local search, the wider search and the error text all use the
  // same name.
  const String name = language != nullptr ? language->ResolveAlias(interfaceName) : interfaceName;
  if (module != nullptr) {
    // A local interface has model items that can be copied directly; one from elsewhere is
    // available here only as code lines.
    if (TCodeItem* local = module->FindType(name, TCodeItems{ckInterface})) {
      CopyMembersInto(editor, classItem, local);
      return;
    }
  }
  TTypeLocation location;
  // Fails before any code is requested or pasted.
  if (!editor.FindType(name, TCodeItems{ckInterface}, location))
    throw EQoToolsException(Format(kInterfaceNotFound, {name}));
  TStringList lines;
  editor.GetRefTypeAsCode(name, TCodeItems{ckInterface}, lines);
  PastePrototypeText(editor, classItem, classItem, nullptr, lines);
}

void PastePrototypeInto(TModuleEditor& editor, TCodeItem* source, TCodeItem* target, TPastePrototypeSettings* settings,
                        bool prototype, bool move, const TEntityList& list) {
  if ((source != nullptr && source->Kind() == ckEnum) || (target != nullptr && target->Kind() == ckEnum))
    editor.RaiseNotImplemented(kThisFunction);
  settings = DefaultPasteSettings(settings);
  TEditTransaction transaction(editor);
  const bool wholeModule = source != nullptr && (source->Kind() == ckModule || source->Kind() == ckNameSpace);
  // Any source other than a module or namespace, a null one included, is copied as members.
  const TEntityCopyKind copyKind = wholeModule ? eckModule : eckMembers;
  TStringList text;
  // The cut may drop entries from the list it is given, so it works on a copy and the caller's
  // list stays whole.
  TEntityList entries = list;
  // A move within one and the same item is done as a copy, so nothing is deleted from it.
  if (move && source != target)
    TransferEntitiesToStrings(editor, copyKind, source, text, entries);
  else
    CopyEntitiesToStrings(editor, copyKind, source, text, entries);
  TCodeItems scopeKinds = kClassLikeKinds;
  for (TCodeItemKind kind : {ckModule, ckNameSpace, ckEnum}) scopeKinds.Include(kind);
  // Climbs from the target to the nearest item that can hold members: a method yields its class.
  // The scope is null when no ancestor qualifies.
  TCodeItem* scope = target;
  while (scope != nullptr && !scopeKinds.Contains(scope->Kind())) scope = scope->Parent();
  TEditorModeScope pasting(editor, TEditorModeScope::PastingPrototype, prototype);
  PastePrototypeText(editor, target, scope, settings, text);
}

void PastePrototypeText(TModuleEditor& editor, TCodeItem* target, TCodeItem* scope, TPastePrototypeSettings* settings,
                        TStrings& lines) {
  // Works on the caller's list in place, so lines stay converted after the call.
  ConvertLinesLeadingWhiteSpace(lines, editor.Options().BlockIndention(), editor.Options().UseTabs());
  editor.PasteText(target, scope, settings, lines);
}

void PastePrototypeFromClipboard(TModuleEditor& editor, TCodeItem* target, TCodeItem* scope,
                                 TPastePrototypeSettings* settings) {
  TStringList lines;
  lines.SetText(Clipboard().AsText());
  PastePrototypeText(editor, target, scope, settings, lines);
}

void PasteEntity(TModuleEditor& editor) {
  TCodeItem* scope = nullptr;
  TCodeItem* item = nullptr;
  ItemAtCursor(editor, scope, item);
  // An item may be missing, but without a scope there is nowhere to paste and the command does
  // nothing.
  if (scope != nullptr) PastePrototypeFromClipboard(editor, item, scope, nullptr);
}

void PastePrototype(TModuleEditor& editor) { editor.RaiseNotImplemented(u"Paste prototype"); }

}  // namespace qor
