/*
 * Writes a new class-like type into the Pascal module's text, and changes the header of an
 * existing one. AddClass and AddDescendant only choose a kind and an ancestor; AddClassifier then
 * builds a pending item, names it, lets the user edit it and hands it to WriteClassifier, which
 * inserts the declaration, an optional forward line and any copied members. The item's line fields
 * have to match the inserted text, so they are set between the insertion and the later steps. The
 * text changes run inside edit transactions.
 */
#include "editing/pascal/operations/types/PascalClassifiers.h"

#include <algorithm>
#include <memory>

#include "codemodel/language/IdentValidators.h"
#include "codemodel/language/LanguageInterfaces.h"
#include "codemodel/language/SourceLanguage.h"
#include "codemodel/model/items/ClassItems.h"
#include "codemodel/model/items/CodeItem.h"
#include "codemodel/model/items/ModuleItem.h"
#include "editing/core/CaretTargets.h"
#include "editing/core/EntityChecks.h"
#include "editing/entities/NewEntityProlog.h"
#include "editing/entities/PrototypePaste.h"
#include "editing/pascal/editor/PendingChild.h"
#include "editing/pascal/editor/RavonEditor.h"
#include "editing/pascal/operations/members/PascalMemberPlacement.h"
#include "editing/pascal/operations/types/PascalTypeSections.h"
#include "editing/records/EntityClipboard.h"
#include "foundation/core/QoExceptions.h"
#include "platform/rtl/system/SysUtils.h"

namespace qor {

namespace {

// The selection or the word at the caret, trimmed.
String WordAtCaret(TRavonEditor& editor) {
  String word;
  if (editor.EditorInterface() != nullptr) editor.EditorInterface()->GetSelectedTextOrWord(word);
  return Trim(word);
}

// name when the module's validator takes it as a type name, else the
// class prefix and "Default"; made unique among the module's children.
String ClassifierName(const TModuleItem& module, const TClassItem& classItem, const String& name) {
  // Without a validator the name only has to be a plain ASCII identifier. An empty or invalid name
  // such as "3Foo" is dropped whole, not repaired, and the default name takes its place.
  const std::shared_ptr<TIdentifierValidator> validator = module.GetIdentifierValidator();
  const bool valid =
      !name.empty() && (validator == nullptr ? IsValidAsciiIdentifier(name) : validator->IsValidName(ckClass, name));
  return module.MakeUniqueName(valid ? name : classItem.GetClassPrefix() + kDefaultClassSuffix);
}

// The "end" line of a classifier: "end", its hint directives and ";".
String EndLine(const TClassItem& classItem) {
  String text = u"end";
  // The hints come out in the order of this list, whatever order they were set in: deprecated and
  // platform together give "end deprecated platform;".
  const THintDirectives hints = classItem.GetHintDirectives();
  for (THintDirective hint : {hdDeprecated, hdPlatform, hdLibrary, hdExperimental, hdUnimplemented}) {
    if (hints.Contains(hint)) text += u" " + HintDirectiveKeyword(hint);
  }
  return text + u";";
}

void FlushSynchronizer(TRavonEditor& editor) {
  if (TEditSynchronizer* synchronizer = editor.Synchronizer()) (void)synchronizer->Flush();
}

}  // namespace

// Returns the line of the class header. An empty lines writes a bare class, and a null or empty
// prologLines writes no prolog.
int WriteClassifier(TRavonEditor& editor, TClassItem& classItem, const TStrings& lines, const TStrings* prologLines) {
  // The member text is copied entities; anything else is refused before the
  // class is written.
  if (lines.Count() > 0) {
    // The header is parsed on a copy, so lines still has its signature when the members are pasted
    // below.
    TStringList probe;
    probe.Assign(lines);
    TEntityCopyKind copyKind{};
    TSourceLanguageKind language{};
    if (!ParseEntityClipboardHeader(probe, copyKind, language)) throw EQoToolsException(kPasteSignatureNotFound);
  }
  TEditTransaction transaction(editor);
  const int line = ClassifierInsertLine(editor, classItem);
  TStringList declaration;
  TStringList header;
  header.SetText(classItem.GetDeclaration());
  declaration.AddStrings(header);
  declaration.Add(EndLine(classItem));
  const int indent = std::max(editor.Options().BlockIndention(), 0);
  classItem.SetIndention(indent);
  classItem.SetLineNr(kNoLine);
  const int first = InsertTypeLines(editor, &classItem, line, declaration, prologLines);
  // The positions follow from first, the line of the header. With first 40, a header of two lines
  // and a prolog of three, the header ends at 41, "end" is at 42 and the prolog starts at 37.
  classItem.SetLineNr(first);
  classItem.SetItemStartPos(indent + 1);
  classItem.SetHeaderEndLine(first + header.Count() - 1);
  classItem.SetEndLine(first + header.Count());
  classItem.SetPrologLine(prologLines != nullptr && prologLines->Count() > 0 ? first - prologLines->Count() : -1);
  classItem.SetNormalized(true);
  if (classItem.ForwardDecl()) {
    // Forward and full declaration share one type section.
    const int at = TypeSectionStartFor(editor, first);
    // The section start counts only when it lies above the class. With first 40, a start of 30
    // puts the forward line at 30, while -1 puts it at 40.
    const int forwardLine = at >= 0 && at < first ? at : first;
    editor.Buffer().Clear();
    editor.Buffer().Add(StringOfChar(u' ', indent) +
                        Format(u"%s = %s;", {classItem.Name(), ClassKindKeyword(classItem.ClassKind())}));
    editor.InsertBuffer(nullptr, forwardLine, true);
  }
  // Members go in last, because the class must already have its place in the text to receive them.
  if (lines.Count() > 0) {
    TStringList members;
    members.Assign(lines);
    PastePrototypeText(editor, &classItem, &classItem, nullptr, members);
  }
  editor.EditResult().SetFocusLine(classItem.LineNr());
  editor.EditResult().AddSelectedLine(classItem.LineNr());
  // Read from the item and not from first, which was taken before the forward line and the members
  // went in.
  return classItem.LineNr();
}

// Returns the header line, or -1 for an undefined kind or a cancelled dialog; in both cases no
// text has been written.
int AddClassifier(TRavonEditor& editor, TModuleItem& module, TClassKind kind, const TStrings& lines,
                  const String& ancestor, const String& name) {
  if (kind == clUndefined) return -1;
  FlushSynchronizer(editor);
  TEditTransaction transaction(editor);
  // The item joins the module before it is in the text, so every way out ahead of Keep leaves it
  // pending.
  TPendingChild<TClassItem> pending(module, std::make_unique<TClassItem>());
  TClassItem& classItem = *pending;
  classItem.SetClassKind(kind);
  classItem.SetVisibility(scPublic);
  // A given name wins over the word at the caret. One made of blanks still counts as given: it
  // trims to empty and ends as the default name.
  classItem.SetName(ClassifierName(module, classItem, name.empty() ? WordAtCaret(editor) : Trim(name)));
  if (!ancestor.empty()) {
    classItem.SetAncestor(ancestor);
    // A type of that name and kind in the module lends its interfaces.
    if (classItem.SupportsInterfaces()) {
      if (const auto* model = dynamic_cast<const TClassItem*>(module.FindChild(ancestor, TCodeItems{classItem.Kind()})))
        classItem.SetInterfaces(model->Interfaces());
    }
  }
  TNewEntityPrologEditor prolog(classItem, TStringList());
  if (!classItem.Edit()) return -1;
  // Done after the dialog, so that the prolog reflects the edited item, and at the same indent
  // WriteClassifier gives the class.
  prolog.UpdateLines(std::max(editor.Options().BlockIndention(), 0));
  const int line = WriteClassifier(editor, classItem, lines, &prolog.Lines());
  pending.Keep();  // the module keeps it: it is in the text now
  return line;
}

void AddClass(TRavonEditor& editor, int kind) {
  TModuleItem* module = editor.GetModuleItem();
  if (module == nullptr) throw EInvalidOperation(kEditorWithoutModule);
  const auto classKind = static_cast<TClassKind>(kind);
  String ancestor;
  // Without a language or a classifier for this kind, the ancestor stays empty and the header gets
  // none.
  if (const TSourceLanguage* language = module->GetLanguage()) {
    if (const std::shared_ptr<TClassifierKind> classifier = language->GetClassifier(classKind))
      ancestor = classifier->GetDefaultAncestor();
  }
  (void)AddClassifier(editor, *module, classKind, TStringList(), ancestor);
}

// The new type takes the kind of the class or interface at the cursor and names it as ancestor. No
// name is passed, so the selection or the word at the caret is proposed, made unique in the
// module.
void AddDescendant(TRavonEditor& editor) {
  TModuleItem* module = editor.GetModuleItem();
  if (module == nullptr) throw EInvalidOperation(kEditorWithoutModule);
  TClassItem* base = ClassAtCursor(editor, TCodeItems{ckClass, ckInterface});
  if (base == nullptr) RaiseNotAllowedOnClassifier();
  (void)AddClassifier(editor, *module, base->ClassKind(), TStringList(), String(base->Name()));
}

void ChangeClassHeader(TRavonEditor& editor, TClassItem& classItem, const String& ancestor) {
  TEditTransaction transaction(editor);
  // The class needs a body before its header is rewritten with the new ancestor.
  TPascalMemberPlacement(editor).EnsureClassBody(classItem);
  classItem.SetAncestor(Trim(ancestor));
  editor.UpdateDeclaration(classItem);
  editor.EditResult().SetFocusLine(classItem.LineNr());
}

void AddInterfaceToClass(TRavonEditor& editor, TClassItem& classItem, const String& interfaceName) {
  // An interface already implemented leaves before the transaction opens, so a repeated call
  // changes nothing.
  if (classItem.ImplementsInterface(interfaceName)) return;
  TStringList interfaces;
  // The current list is read first and written back whole, which keeps the existing interfaces and
  // puts the new one at the end.
  classItem.GetInterfaceList(interfaces);
  interfaces.Add(interfaceName);
  TEditTransaction transaction(editor);
  classItem.SetInterfaceList(interfaces);
  editor.UpdateDeclaration(classItem);
}

}  // namespace qor
