/*
 * Creates classes, structs, interfaces and delegates in the text, and also rewrites a class's
 * ancestor and adds using directives. A new type begins as an item outside the text: it gets an
 * owner, a unique name and defaults, passes through a dialog, and is written only once that is
 * accepted. InsertClassifier and InsertDelegate share the writing: StartTypeText fills the
 * editor's buffer and fixes the line numbers, FinishTypeText indents and inserts it. The shared
 * buffer has to stay untouched by others between the two. Positions in the item are set after the
 * insertion, when the lines exist.
 */
#include "editing/csharp/entities/CSharpTypeAdding.h"

#include <memory>

#include "codemodel/base/DataTypes.h"
#include "codemodel/csharp/CSharpModuleExplorer.h"
#include "codemodel/language/LanguageInterfaces.h"
#include "codemodel/language/Preferences.h"
#include "codemodel/language/SourceLanguage.h"
#include "codemodel/model/items/ClassItems.h"
#include "codemodel/model/items/CodeItem.h"
#include "codemodel/model/items/MemberItems.h"
#include "codemodel/model/items/ModuleItem.h"
#include "editing/core/CaretTargets.h"
#include "editing/csharp/editor/CSharpModuleEditor.h"
#include "editing/tools/LineWrapping.h"
#include "foundation/core/QoExceptions.h"
#include "foundation/core/QoStrUtils.h"
#include "foundation/forms/Editable.h"
#include "platform/rtl/system/SysUtils.h"

namespace qor {

namespace {

inline constexpr const Char* kUsingExists = u"The using directive for %s is there already";

// The dialog of the hook, else the editor registered for the item; without
// either the operation stops before its first write.
template <class T>
bool RunTypeDialog(T& item, const std::function<bool(T&)>& hook, const Char* what) {
  // The hook has priority over a registered editor. A false answer means that the dialog was not
  // accepted, and the callers then return before they write.
  if (hook) return hook(item);
  int index = -1;
  const TEditorFactory* factory = TEditorFactory::Instance();
  if (factory != nullptr && factory->FindEditorClass(item.EditorId(), index) != nullptr) return item.Edit();
  throw EQoToolsException(Format(kTypeDialogNotAvailable, {String(what)}));
}

// The word completes the message that a dialog is missing. Kinds other than interface and record
// count as "class".
const Char* DialogName(TClassKind kind) {
  switch (kind) {
    case clInterface: return u"interface";
    case clRecord: return u"struct";
    default: return u"class";
  }
}

bool IsCSharpReservedWord(const String& word) {
  for (const Char* reserved : CSharpReservedWords()) {
    if (word == reserved) return true;
  }
  return false;
}

// The selected text or the word at the caret when it is a valid
// identifier, else the kind's prefix and "Default"; unique in container.
String NewTypeName(TCSharpModuleEditor& editor, const TCodeItem& container, const TClassItem& item) {
  String word;
  if (editor.EditorInterface() != nullptr) editor.EditorInterface()->GetSelectedTextOrWord(word);
  word = Trim(word);
  const std::shared_ptr<TIdentifierValidator> validator = container.GetIdentifierValidator();
  // The reserved words are tested in addition to the validator. A missing validator also leads to
  // the default name, so a word that could not be checked is never proposed.
  if (word.empty() || validator == nullptr || !validator->IsValidIdentifier(word) || IsCSharpReservedWord(word))
    word = item.GetClassPrefix() + kDefaultTypeName;
  return container.MakeUniqueName(word);
}

// A type of the module of that kind and name (not item itself).
const TClassItem* SameKindType(const TCSharpModuleEditor& editor, const TClassItem& item, const String& name) {
  TModuleItem* module = editor.GetModuleItem();
  if (module == nullptr || name.empty()) return nullptr;
  TCodeItem::TCodeItemList found;
  module->GetItemsByName(name, found, kClassLikeKinds, true);
  // Matching the name is not enough: an interface does not serve as the model of a class that has
  // the same name. The item is compared by address, so it cannot become its own model.
  for (TCodeItem* candidate : found) {
    const auto* type = dynamic_cast<const TClassItem*>(candidate);
    if (type != nullptr && type != &item && type->ClassKind() == item.ClassKind()) return type;
  }
  return nullptr;
}

// Lets callers pass nullptr for "no lines"; it counts as an empty list.
int CountOf(const TStrings* lines) { return lines != nullptr ? lines->Count() : 0; }

// Above line there is nothing, a blank line or the container's opening
// brace: no blank line is needed above a new type there.
bool NoBlankNeededAbove(const TCSharpModuleEditor& editor, const TCodeItem& container, int line) {
  const TBlockBounds* bounds = container.Kind() != ckModule ? container.BlockBounds() : nullptr;
  return line <= 0 || editor.IsBlankLine(line - 1) || (bounds != nullptr && bounds->StartLine == line - 1);
}

// At line there is a blank line, the end of the text or the container's
// closing brace.
bool NoBlankNeededBelow(const TCSharpModuleEditor& editor, const TCodeItem& container, int line) {
  const TBlockBounds* bounds = container.Kind() != ckModule ? container.BlockBounds() : nullptr;
  // The line is the one that the insertion pushes down, so it is looked at before the text goes
  // in. The test against LineCount comes first and keeps IsBlankLine within the text.
  return line >= editor.LineCount() || editor.IsBlankLine(line) || (bounds != nullptr && bounds->EndLine == line);
}

// Where a new type's text goes: the insertion line, the lines of its
// prolog and of its header.
struct TTypeText {
  // The editor line on which the buffer's first line lands; this may be the blank separator, so it
  // can differ from both lines below.
  int line = 0;
  int prologLine = 0;
  int itemLine = 0;
};

// The container's block opened, the insertion line found, and the buffer
// started: a blank line unless one is there, the prolog, the declaration.
TTypeText StartTypeText(TCSharpModuleEditor& editor, TCodeItem& container, TCodeItem& item,
                        const TStrings* prologLines) {
  // Splitting "{ }" into lines moves what follows, so it has to happen before the insertion line
  // is worked out.
  editor.SplitOneLineBlock(&container);
  TTypeText text;
  text.line = editor.MemberInsertLine(container, item);
  TStringList& buffer = editor.Buffer();
  buffer.Clear();
  if (!NoBlankNeededAbove(editor, container, text.line)) buffer.Add(String());
  text.prologLine = text.line + buffer.Count();
  for (int i = 0; i < CountOf(prologLines); ++i) buffer.Add(prologLines->Get(i));
  text.itemLine = text.line + buffer.Count();
  // Laid out without indentation, because FinishTypeText indents the whole buffer at once; an
  // indentation set here would be added twice.
  item.SetIndention(0);
  WrapLines(editor, item, buffer);
  return text;
}

// A blank line below unless one is there, the buffer indented for the
// container and inserted; the item placed.
void FinishTypeText(TCSharpModuleEditor& editor, TCodeItem& container, TCodeItem& item, const TTypeText& text,
                    const TStrings* prologLines) {
  TStringList& buffer = editor.Buffer();
  // Added after the callers have computed their end lines from the buffer's count, so the
  // separator is not taken for part of the type.
  if (!NoBlankNeededBelow(editor, container, text.line)) buffer.Add(String());
  const int indent = editor.MemberIndent(&container);
  IndentLines(buffer, indent);
  editor.InsertBuffer(&item, text.line, true);
  // Set after the insertion, to the line computed beforehand. The prolog line is left alone when
  // there is no prolog, and the start column is 1-based: an indentation of 4 gives 5.
  item.SetLineNr(text.itemLine);
  if (CountOf(prologLines) > 0) item.SetPrologLine(text.prologLine);
  item.SetItemStartPos(indent + 1);
}

void SelectNewType(TCSharpModuleEditor& editor, int line) {
  editor.EditResult().AddSelectedLine(line);
  editor.SelectionFirst = line;
  editor.SelectionLast = line;
}

// The caller keeps the returned editor in a variable until the type is inserted, since the lines
// it passes on belong to that editor.
std::unique_ptr<IPrologEditor> NewProlog(TCSharpModuleEditor& editor, const TCodeItem& item) {
  std::unique_ptr<IPrologEditor> prolog = editor.CreatePrologEditor(item);
  prolog->UpdateLines(0);
  return prolog;
}

}  // namespace

bool RunClassDialog(TClassItem& item) {
  return RunTypeDialog<TClassItem>(item, CSharpEditorHooks().EditClass, DialogName(item.ClassKind()));
}

int AddClassifier(TCSharpModuleEditor& editor, TCodeItem* container, TClassKind kind, const TStrings* memberLines,
                  const String& ancestor) {
  // Refusals come in stages: an undefined kind or a missing container gives -1, as does a dialog
  // that is not accepted, while member lines raise an exception.
  if (kind == clUndefined) return -1;
  // Member lines would go in through the C# paste path, which this editor
  // does not have: refused before anything is written.
  if (CountOf(memberLines) > 0) throw EQoToolsException(kMemberLinesNotAvailable);
  TEditTransaction transaction(editor);
  TCodeItem* target = editor.TypeContainer(container);
  if (target == nullptr) return -1;
  auto item = std::make_unique<TClassItem>();
  // The item stays owned by this function. The override merely tells it which container it is
  // meant for, before it has a place there.
  item->SetOwnerOverride(target);
  item->SetClassKind(kind);
  item->SetName(NewTypeName(editor, *target, *item));
  // The kind's default ancestor (System.Object) is not written: it is
  // what the type has without one, and a struct may not name it.
  const std::shared_ptr<TClassifierKind> classifier = item->GetClassifier();
  if (classifier == nullptr || !classifier->IsDefaultAncestor(ancestor)) item->SetAncestorText(ancestor);
  if (item->SupportsInterfaces()) {
    // With an ancestor of the same kind in this module, the new type starts with that type's
    // interfaces, and the dialog shows them for editing. An ancestor not found in the module
    // leaves the list empty.
    if (const TClassItem* model = SameKindType(editor, *item, ancestor)) item->SetInterfaces(model->Interfaces());
  }
  if (!RunTypeDialog<TClassItem>(*item, CSharpEditorHooks().EditClass, DialogName(kind))) return -1;
  // Made after the dialog, so that the prolog is built from the item as the user left it.
  const std::unique_ptr<IPrologEditor> prolog = NewProlog(editor, *item);
  return InsertClassifier(editor, *item, target, &prolog->Lines());
}

int InsertClassifier(TCSharpModuleEditor& editor, TClassItem& item, TCodeItem* container, const TStrings* prologLines) {
  TTypeText text = StartTypeText(editor, *container, item, prologLines);
  TStringList& buffer = editor.Buffer();
  // The buffer's last line at this moment is the end of the header, which may be wrapped over
  // several lines. It has to be taken before the brace is appended.
  const int headerEnd = text.line + buffer.Count() - 1;
  editor.AppendOpenBrace(0);
  const int blockStart = text.line + buffer.Count() - 1;
  buffer.Add(String());
  editor.AppendCloseBrace(0);
  const int blockEnd = text.line + buffer.Count() - 1;
  FinishTypeText(editor, *container, item, text, prologLines);
  item.SetHeaderEndLine(headerEnd);
  TBlockBounds& bounds = item.GetBlockBounds();
  bounds.StartLine = blockStart;
  // Read back from the editor after the insertion, because only there the line has its
  // indentation. The brace ends its line, so the line's length is its 1-based column.
  bounds.StartCol = static_cast<int>(editor.GetLine(blockStart).size());
  bounds.EndLine = blockEnd;
  bounds.EndCol = static_cast<int>(editor.GetLine(blockEnd).size());
  item.SetEndPosition(blockEnd, bounds.EndCol);
  item.SetNormalized(true);
  editor.EditResult().SetFocusLine(text.itemLine);
  SelectNewType(editor, text.itemLine);
  return text.itemLine;
}

void AddClass(TCSharpModuleEditor& editor, int kind) {
  // Checked as an int before the cast, so that no value outside clClass to clRecord becomes a
  // TClassKind.
  if (kind < clClass || kind > clRecord) throw EQoToolsException(kNotAllowedOnClassifier);
  TCodeItem* scope = nullptr;
  TCodeItem* item = nullptr;
  ItemAtCursor(editor, scope, item);
  const auto classKind = static_cast<TClassKind>(kind);
  String ancestor;
  if (TModuleItem* module = editor.GetModuleItem(); module != nullptr && module->GetLanguage() != nullptr) {
    // The ancestor stays empty when the module, its language or the classifier is missing. The
    // default passed here is recognised again in AddClassifier and left out of the declaration.
    if (const std::shared_ptr<TClassifierKind> classifier = module->GetLanguage()->GetClassifier(classKind))
      ancestor = classifier->GetDefaultAncestor();
  }
  (void)AddClassifier(editor, item != nullptr ? item : scope, classKind, nullptr, ancestor);
}

void AddDescendant(TCSharpModuleEditor& editor) {
  // Structs are not among the kinds asked for, since nothing can inherit from them in C#. The new
  // type goes beside its base, into the base's parent, and has the same kind.
  TClassItem* base = ClassAtCursor(editor, TCodeItems{ItemKindOfClassKind(clClass), ItemKindOfClassKind(clInterface)});
  (void)AddClassifier(editor, base->Parent(), base->ClassKind(), nullptr, String(base->Name()));
}

int InsertDelegate(TCSharpModuleEditor& editor, TCodeItem* container, TDelegateItem& item,
                   const TStrings* prologLines) {
  TTypeText text = StartTypeText(editor, *container, item, prologLines);
  // A delegate has no block, so its header ends where the buffer ends. The line is needed before
  // FinishTypeText, which may append a blank one.
  const int endLine = text.line + editor.Buffer().Count() - 1;
  FinishTypeText(editor, *container, item, text, prologLines);
  item.SetHeaderEndLine(endLine);
  item.SetEndPosition(endLine, static_cast<int>(editor.GetLine(endLine).size()));
  // The module and a container without a line have no header that could take the focus.
  if (container->LineNr() >= 0 && container->Kind() != ckModule) editor.EditResult().SetFocusLine(container->LineNr());
  SelectNewType(editor, text.itemLine);
  return text.itemLine;
}

void AddDelegate(TCSharpModuleEditor& editor, TCodeItem* container) {
  TEditTransaction transaction(editor);
  TCodeItem* target = container;
  const auto* classItem = dynamic_cast<const TClassItem*>(container);
  const std::shared_ptr<TClassifierKind> classifier = classItem != nullptr ? classItem->GetClassifier() : nullptr;
  // A class that accepts delegates as members is used directly; for anything else, null included,
  // TypeContainer looks for the place.
  if (classifier == nullptr || !classifier->GetMemberKinds().Contains(ckDelegate))
    target = editor.TypeContainer(container);
  if (target == nullptr) return;
  auto item = std::make_unique<TDelegateItem>();
  item->SetOwnerOverride(target);
  item->SetVisibility(kCSPublic);
  // The dialog starts from a complete declaration: public, returning void and with a free name.
  item->SetDataName(CSharpDataTypeName(TDataType::dtVoid));
  item->SetName(target->MakeUniqueName(kNewDelegateName));
  if (!RunTypeDialog<TDelegateItem>(*item, CSharpEditorHooks().EditDelegate, u"delegate")) return;
  const std::unique_ptr<IPrologEditor> prolog = NewProlog(editor, *item);
  (void)InsertDelegate(editor, target, *item, &prolog->Lines());
}

void AddDelegateFromProc(TCSharpModuleEditor& editor, TCodeItem* container, TCodeItem& method) {
  auto* source = dynamic_cast<TMethodItem*>(&method);
  if (source == nullptr) throw EQoToolsException(kOnlyMethodsToDelegates);
  TEditTransaction transaction(editor);
  TCodeItem* target = editor.TypeContainer(container);
  if (target == nullptr) return;
  String baseName = String(source->Name());
  String typeParams;
  // The type parameters are split off so that the format can place them apart from the base name:
  // Map<T> must not have its new ending appended behind the brackets. Without a validator the full
  // name serves as the base and the parameters stay empty.
  if (const std::shared_ptr<TIdentifierValidator> validator = source->GetIdentifierValidator()) {
    int generic = 0;
    validator->SplitGenericName(String(source->Name()), baseName, generic, typeParams);
  }
  auto item = std::make_unique<TDelegateItem>();
  item->SetOwnerOverride(target);
  // Unique among the types beside it, where the compiler looks for a clash.
  item->SetName(target->MakeUniqueName(Format(kDelegateEventName, {baseName, typeParams})));
  item->SetVisibility(kCSPublic);
  // Parameters and return type are copied as the method declares them, so that the method fits the
  // delegate; the dialog can still change both.
  item->SetParameters(String(source->Parameters()));
  item->SetMethodKind(mkMethod);
  item->SetDataName(source->GetDataName());
  if (!RunTypeDialog<TDelegateItem>(*item, CSharpEditorHooks().EditDelegate, u"delegate")) return;
  const std::unique_ptr<IPrologEditor> prolog = NewProlog(editor, *item);
  (void)InsertDelegate(editor, target, *item, &prolog->Lines());
}

void DelegateFromMethod(TCSharpModuleEditor& editor) {
  TCodeItem* item = EntityAtCursor(editor, false);
  if (item == nullptr || dynamic_cast<TMethodItem*>(item) == nullptr) throw EQoToolsException(kOnlyMethodsToDelegates);
  // The null container leaves the choice of the place to TypeContainer.
  AddDelegateFromProc(editor, nullptr, *item);
}

void ChangeClassHeader(TCSharpModuleEditor& editor, TClassItem& classItem, const String& newAncestor) {
  // Checked before the transaction and before the model changes. The ancestor is then set in the
  // item first, because UpdateDeclaration gets nothing but the item to write from.
  TCSharpModuleEditor::CheckRegularFormat(classItem);
  TEditTransaction transaction(editor);
  classItem.SetAncestor(newAncestor);
  editor.UpdateDeclaration(classItem);
  editor.EditResult().SetFocusLine(classItem.LineNr());
  editor.EditResult().AddSelectedLine(classItem.LineNr());
}

void UseNamespace(TCSharpModuleEditor& editor) {
  const auto& input = CSharpEditorHooks().InputQuery;
  // The missing input box is reported before anything else happens; a cancelled one ends the
  // command without a message.
  if (!input) throw EQoToolsException(kUsingInputNotAvailable);
  String name = kUseNamespaceDefault;
  if (!input(kUseNamespaceCaption, kUseNamespacePrompt, name)) return;
  name = Trim(name);
  TModuleItem* module = editor.GetModuleItem();
  const std::shared_ptr<TIdentifierValidator> validator =
      module != nullptr ? module->GetIdentifierValidator() : std::shared_ptr<TIdentifierValidator>();
  // Without a validator just the empty name is refused. Dotted names such as System.IO are
  // expected here, hence not IsValidIdentifier.
  if (name.empty() || (validator != nullptr && !validator->IsValidDottedName(name)))
    throw EQoToolsException(Format(kInvalidNamespaceName, {name}));
  if (editor.Synchronizer() != nullptr) (void)editor.Synchronizer()->Flush();
  TEditTransaction transaction(editor);
  // The preference decides between the top level of the module and the type container around the
  // caret.
  TCodeItem* container = LanguagePreferences(TSourceLanguageKind::lanCSharp).UsingInModule()
                             ? module
                             : editor.TypeContainer(EntityAtCursor(editor, false));
  if (container == nullptr) return;
  // The last using of the container (by line), and one of the same name.
  const TCodeItem* last = nullptr;
  for (int i = 0; i < container->GetChildCount(); ++i) {
    const auto* clause = dynamic_cast<const TUsesClause*>(container->GetChild(i));
    if (clause == nullptr || clause->LineNr() < 0 || clause->ExternAlias()) continue;
    // The comparison is exact and takes unnamed clauses: System and System.IO are different, and a
    // clause with a Name of its own is no duplicate.
    if (clause->Name().empty() && clause->UsesListView() == StringView(name))
      throw EQoToolsException(Format(kUsingExists, {name}));
    // The children need not come in the order of their lines, so the greatest last line is sought.
    if (last == nullptr || clause->GetLastLine() > last->GetLastLine()) last = clause;
  }
  editor.SplitOneLineBlock(container);
  TUsesClause clause;
  clause.SetOwnerOverride(container);
  clause.SetUsesList(name);
  int line = 0;
  if (last != nullptr) {
    line = last->GetLastLine() + 1;
  } else if (const TBlockBounds* bounds = container->BlockBounds();
             bounds != nullptr && container->Kind() != ckModule) {
    line = bounds->StartLine + 1;
  }
  TStringList& buffer = editor.Buffer();
  buffer.Clear();
  // One line that is indented here directly; the type text above is indented by FinishTypeText
  // instead.
  buffer.Add(StringOfChar(u' ', editor.MemberIndent(container)) + clause.GetDeclaration());
  editor.InsertBuffer(nullptr, line, true);
  editor.EditResult().Clear();
}

}  // namespace qor
