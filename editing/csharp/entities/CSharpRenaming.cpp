/*
 * Renames entities in two stages: first the declaration, written by RenameDeclaration or handed to
 * the form designer, then the references in the scope set for the entity's kind. RenameItem
 * chooses the route, and the routes that succeed meet in PropagateRename, which strips type
 * parameters, finds the scope and calls RenameIdentifierInScope. That function turns the scope
 * into line ranges for RenameInLines, where tokens are matched and lines rewritten. RenameInScope
 * is a separate path: it takes a word from the view and a scope from a dialog, and replaces by
 * name alone, without the check on qualifiers. Line numbers are 0-based and token columns 1-based
 * throughout.
 */
#include "editing/csharp/entities/CSharpRenaming.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "codemodel/csharp/CSharpIdentValidator.h"
#include "codemodel/csharp/CSharpModuleExplorer.h"
#include "codemodel/language/LanguageInterfaces.h"
#include "codemodel/lex/CSharpTokenizer.h"
#include "codemodel/lex/PlainTextTokenizer.h"
#include "codemodel/model/items/ClassItems.h"
#include "codemodel/model/items/CodeItem.h"
#include "codemodel/model/items/MemberItems.h"
#include "codemodel/model/items/ModuleItem.h"
#include "editing/core/CaretTargets.h"
#include "editing/core/ModuleEditorData.h"
#include "editing/core/ModuleEditorHooks.h"
#include "editing/csharp/editor/CSharpModuleEditor.h"
#include "editing/csharp/entities/CSharpEntityEditing.h"
#include "editing/dialogs/EntityDialogs.h"
#include "editing/text/lines/IdentifierReplacement.h"
#include "foundation/core/QoExceptions.h"
#include "foundation/core/QoStrUtils.h"
#include "foundation/forms/MessageDialogs.h"
#include "platform/rtl/system/SysUtils.h"

namespace qor {

namespace {

// Decided by the parent's kind alone, so a getter or setter counts whatever its own method kind
// says. An item without a parent is no accessor.
bool IsAccessor(const TCodeItem& item) { return item.Parent() != nullptr && item.Parent()->Kind() == ckProperty; }

// An item that is no TMethodItem gives a null cast and so the answer false; callers need not test
// the kind first.
bool IsStructor(const TCodeItem& item) {
  const auto* method = dynamic_cast<const TMethodItem*>(&item);
  return method != nullptr && (method->MethodKind() == mkConstructor || method->MethodKind() == mkDestructor);
}

// The name is a parameter because RenameItem asks with the old name, which need not be what the
// item answers at that moment. A true answer also proves that editor.Designer() is not null, and
// RenameItem relies on that.
bool IsDesignedClass(TCSharpModuleEditor& editor, const TCodeItem& item, const String& name) {
  const auto* classItem = dynamic_cast<const TClassItem*>(&item);
  return classItem != nullptr && classItem->ClassKind() == clClass && editor.Designer() != nullptr &&
         editor.Designer()->IsDesignedClass(name);
}

// The nearest class-like ancestor wins, so a member of Inner nested in Outer gives "Inner".
// Without such an ancestor the result is empty.
String OwnerClassName(const TCodeItem& item) {
  for (const TCodeItem* walk = item.Parent(); walk != nullptr; walk = walk->Parent()) {
    if (IsClassLikeKind(walk->Kind())) return String(walk->Name());
  }
  return String();
}

// Without the hook the text is dropped; a rename does not depend on anyone showing its messages.
void AddMessage(const String& text) {
  if (CSharpEditorHooks().AddMessage) CSharpEditorHooks().AddMessage(text);
}

// An item with a block of its own (or the module) only takes the focus. A member or delegate gets
// its line selected, and the focus goes to the enclosing type or namespace when its direct parent
// is one.
void SelectItem(TCSharpModuleEditor& editor, const TCodeItem& item) {
  const TCodeItemKind kind = item.Kind();
  if (kind == ckModule || kind == ckNameSpace || kind == ckEnum || IsClassLikeKind(kind)) {
    editor.EditResult().SetFocusLine(item.LineNr());
    return;
  }
  editor.EditResult().AddSelectedLine(item.LineNr());
  if (const TCodeItem* parent = item.Parent()) {
    const TCodeItemKind p = parent->Kind();
    if (p == ckNameSpace || p == ckEnum || IsClassLikeKind(p)) editor.EditResult().SetFocusLine(parent->LineNr());
  }
}

// The generic reader of C# 2 on: a name that has type parameters has them
// in any language mode of the module.
void SplitGeneric(const String& name, String& baseName, String& typeParams) {
  static const TCSharp2IdentValidator reader;
  // The outputs get their defaults first: should the reader leave them alone, the whole name is
  // the base and there are no type parameters.
  baseName = name;
  typeParams.clear();
  int generic = 0;
  reader.SplitGenericName(name, baseName, generic, typeParams);
}

// The scope of a rename of item by the options: nullptr for none.
TCodeItem* RenameScope(TCSharpModuleEditor& editor, TCodeItem& item) {
  switch (editor.IntelliReplaceOptions().Scope(item.Kind())) {
    case irsClassifier:
      // The walk starts at the item itself, so a renamed class is its own scope, while a field
      // gets the class around it. An enum directly in a namespace has no class-like ancestor: the
      // result is nullptr and its references stay as they are.
      for (TCodeItem* walk = &item; walk != nullptr; walk = walk->Parent()) {
        if (IsClassLikeKind(walk->Kind())) return walk;
      }
      return nullptr;
    case irsNameSpace:
      for (TCodeItem* walk = &item; walk != nullptr; walk = walk->Parent()) {
        if (walk->Kind() == ckNameSpace) return walk;
      }
      // An item outside any namespace falls back to the whole module, unlike the classifier case
      // above, which gives up.
      return editor.GetModuleItem();
    case irsModule: return editor.GetModuleItem();
    case irsDisabled: break;
  }
  return nullptr;
}

// The names a qualified reference of item may stand behind: for a type or
// namespace the namespaces of the module and the types around it, for a
// member "this" and the names of its own type and those around it.
std::vector<String> OwnQualifiers(TCSharpModuleEditor& editor, const TCodeItem* item) {
  std::vector<String> names;
  // Without an item nothing vouches for a qualifier, so with the empty list each name behind a dot
  // is reported instead of renamed.
  if (item == nullptr) return names;
  const TCodeItemKind kind = item->Kind();
  const bool type = kind == ckNameSpace || kind == ckDelegate || kind == ckEnum || IsClassLikeKind(kind);
  if (!type) names.push_back(u"this");
  for (const TCodeItem* walk = item->Parent(); walk != nullptr && walk->Kind() != ckModule; walk = walk->Parent()) {
    // Enum names count too: for the value Red of the enum Color this adds "Color", which lets
    // Color.Red follow the rename.
    if (IsClassLikeKind(walk->Kind()) || walk->Kind() == ckEnum) names.push_back(String(walk->Name()));
  }
  if (type) {
    if (TModuleItem* module = editor.GetModuleItem()) {
      TCodeItem::TCodeItemList spaces;
      module->GetItems(spaces, TCodeItems{ckNameSpace}, true);
      for (const TCodeItem* space : spaces) {
        // "A.B" is written "A.B": its last part stands before the type.
        const String name = String(space->Name());
        const size_t dot = name.rfind(u'.');
        names.push_back(dot == String::npos ? name : name.substr(dot + 1));
      }
    }
  }
  return names;
}

// The identifier characters the text starts with; empty when it starts
// with anything else.
String LeadingWord(const String& text) {
  // Characters above 127 all count as letters, and a leading digit is let through: "count + 1"
  // gives "count", "12ab" stays "12ab", "+ 1" gives an empty text. The caller has to validate the
  // result.
  size_t end = 0;
  auto identChar = [](Char c) {
    return c == u'_' || (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c > 127;
  };
  while (end < text.size() && identChar(text[end])) ++end;
  return text.substr(0, end);
}

// One hit, noted while the copy is being read and applied afterwards. The line is the editor's
// 0-based line, not the tokenizer's.
struct TReplacement {
  int line;
  int column;  // 1-based
  int length;
};

}  // namespace

bool CanRenameEntity(TCSharpModuleEditor& editor, const TCodeItem& item) {
  // Comes before the kind tests, because an accessor is itself an item of kind ckMethod and could
  // pass the method test below.
  if (IsAccessor(item)) return false;
  if (IsClassLikeKind(item.Kind())) return !IsDesignedClass(editor, item, String(item.Name()));
  if (const auto* method = dynamic_cast<const TMethodItem*>(&item)) {
    const TMethodKind kind = method->MethodKind();
    return kind != mkConstructor && kind != mkDestructor && kind != mkOperator;
  }
  if (const auto* property = dynamic_cast<const TPropertyItem*>(&item)) return !property->IsIndexerProperty();
  return true;
}

void RenameEntity(TCSharpModuleEditor& editor, TCodeItem& item, const String& newName) {
  // These checks run before RenameItem, so a constructor or accessor is refused before the
  // designer is asked whether the method is an event handler.
  if (dynamic_cast<TMethodItem*>(&item) != nullptr) {
    if (IsStructor(item)) throw EQoToolsException(kCannotRenameStructors);
    if (IsAccessor(item)) throw EQoToolsException(kCannotRenameAccessMethods);
  }
  RenameItem(editor, item, String(item.Name()), newName);
}

void RenameDeclaration(TCSharpModuleEditor& editor, TCodeItem& item, const String& newName) {
  TEditTransaction transaction(editor);
  // The old name is copied before SetName replaces it. The declaration is rewritten before the
  // references are searched, so the search no longer meets the old name there and what it finds
  // are the uses.
  const String oldName = String(item.Name());
  item.SetName(newName);
  editor.UpdateName(item);
  SelectItem(editor, item);
  PropagateRename(editor, &item, oldName, newName);
}

void RenameItem(TCSharpModuleEditor& editor, TCodeItem& item, const String& oldName, const String& newName) {
  CheckNotCombined(item);
  // Compared with the item's present name, not with oldName; an unchanged name ends here without a
  // transaction or a message.
  if (newName == item.Name()) return;
  const TCodeItemKind kind = item.Kind();
  TDesignerInterface* designer = editor.Designer();
  if (IsClassLikeKind(kind)) {
    TEditTransaction transaction(editor);
    if (!IsDesignedClass(editor, item, oldName)) {
      RenameDeclaration(editor, item, newName);
      return;
    }
    // The designer needs no null test here, since IsDesignedClass has just answered true. Without
    // the capability bit 0x20 the rename is refused with the class name in the message.
    if ((designer->Capabilities() & 0x20) == 0)
      throw EQoToolsException(Format(kCannotRenameDesignerClass, {item.Name()}));
    // For the designed class the declaration is left to the designer and RenameDeclaration is not
    // called. If it answers false, no reference is touched, so code and form do not drift apart.
    if (designer->RenameRoot(oldName, newName)) {
      PropagateRename(editor, &item, oldName, newName);
      editor.EditResult().SetFocusLine(item.LineNr());
    }
    return;
  }
  switch (kind) {
    case ckDelegate:
    case ckNameSpace:
    case ckEnum:
    case ckEnumValue:
    case ckEvent: RenameDeclaration(editor, item, newName); return;
    case ckField:
      if (designer != nullptr && designer->IsComponentField(&item)) {
        if ((designer->Capabilities() & 8) == 0) throw EQoToolsException(kCannotRenameComponents);
        TEditTransaction transaction(editor);
        // The designer identifies the component by its class and old name. As with the designed
        // class, references follow only after it has agreed.
        if (designer->RenameComponent(OwnerClassName(item), oldName, newName))
          PropagateRename(editor, &item, oldName, newName);
        return;
      }
      RenameDeclaration(editor, item, newName);
      return;
    case ckMethod:
      // Event handlers are tested before accessors and constructors. The designer does the rename,
      // since the form refers to the method by name; a false answer leaves the references alone.
      if (designer != nullptr && designer->IsEventHandler(&item)) {
        if ((designer->Capabilities() & 0x10) == 0) throw EQoToolsException(kCannotRenameEventHandlers);
        TEditTransaction transaction(editor);
        if (designer->RenameEventHandler(OwnerClassName(item), oldName, newName)) {
          editor.EditResult().AddSelectedLine(item.LineNr());
          PropagateRename(editor, &item, oldName, newName);
        }
        return;
      }
      if (IsAccessor(item)) throw EQoToolsException(Format(kCannotRenameAccessMethod, {item.Name()}));
      if (IsStructor(item)) throw EQoToolsException(kCannotRenameStructors);
      RenameDeclaration(editor, item, newName);
      return;
    case ckProperty: {
      auto& property = dynamic_cast<TPropertyItem&>(item);
      // This outer transaction holds the property's rename and that of its state field together,
      // although RenameDeclaration opens one of its own.
      TEditTransaction transaction(editor);
      // The state field is found by the old name, before the rename.
      TCodeItem* field = StateFieldOf(property);
      RenameDeclaration(editor, item, newName);
      if (auto* stateField = dynamic_cast<TFieldItem*>(field)) UpdateStateField(editor, *stateField, property);
      return;
    }
    default: editor.RaiseNotImplemented(u"Renaming this type");
  }
}

void PropagateRename(TCSharpModuleEditor& editor, TCodeItem* item, const String& oldName, const String& newName) {
  String oldBase;
  String oldParams;
  String newBase;
  String newParams;
  SplitGeneric(oldName, oldBase, oldParams);
  SplitGeneric(newName, newBase, newParams);
  TCSharpIntelliReplaceOptions& options = editor.IntelliReplaceOptions();
  // Type parameters are compared apart from the base name. "List<T>" to "List<K>" informs the user
  // and then stops below, as both bases are "List"; "List<T>" to "Bag<K>" informs as well and
  // still renames List to Bag.
  if (options.WarnTypeParamRename() && oldParams != newParams) {
    bool checked = false;
    const auto& inform = CSharpEditorHooks().InformWithCheckBox;
    const bool ok =
        inform ? inform(kTypeParamsNotPropagated, checked)
               : MessageDlgWithCheckBox(kTypeParamsNotPropagated, TMsgDlgType::mtInformation,
                                        TMsgDlgButtons{TMsgDlgBtn::mbOK}, String(), std::nullopt, checked) == mrOk;
    // The tick is stored only when the box was confirmed with OK; closing it otherwise keeps the
    // information switched on.
    if (ok) options.SetWarnTypeParamRename(!checked);
  }
  if (item == nullptr || oldBase == newBase) return;
  TCodeItem* scope = RenameScope(editor, *item);
  if (scope == nullptr) return;
  (void)RenameIdentifierInScope(editor, *scope, item, oldBase, newBase, options.IncludeProlog(), options.PlainText());
}

namespace {

// The lines first .. last: identifier tokens (of every word with
// plainText, as prolog lines are read) named oldName become newName.
bool RenameInLines(TCSharpModuleEditor& editor, int first, int last, const TCodeItem* item, const String& oldName,
                   const String& newName, bool plainText) {
  // Covers a scope without a place in the text (a negative line) and an empty module, whose last
  // line is 0 - 1 = -1.
  if (first < 0 || last < first) return false;
  // The tokenizer reads this copy, so the edits made at the end cannot shift the text under it.
  TStringList copy;
  for (int i = first; i <= last; ++i) copy.Add(editor.GetLine(i));
  std::unique_ptr<TQoBaseTokenizer> tokenizer;
  if (plainText)
    tokenizer = std::make_unique<TPlainTextTokenizer>(copy);
  else
    tokenizer = std::make_unique<TCSharpTokenizer>(copy);
  // The code may be half typed, and a range starts and ends at lines rather than at complete
  // constructs, so invalid tokens must not stop the reading.
  tokenizer->SetTolerateInvalid(true);
  const std::vector<String> qualifiers = OwnQualifiers(editor, item);

  std::vector<TReplacement> replacements;
  // The two significant tokens before the current one.
  String previous;
  String beforePrevious;
  for (TTokenKind kind = tokenizer->NextToken(); kind != TTokenKind::End; kind = tokenizer->NextToken()) {
    if (kind == TTokenKind::Comment || kind == TTokenKind::Directive) continue;
    const String text = tokenizer->TokenText();
    if (kind == TTokenKind::Identifier && text == oldName) {
      const int line = first + tokenizer->LineNo() - 1;
      const bool qualified = previous == u"." && !plainText;
      // For "this.count" beforePrevious is "this" and the name is replaced. For "a.b.count" it is
      // "b", the part next to the dot, and unless that is an own qualifier the use goes to the
      // messages. Plain text has no qualified names, so each match is replaced.
      if (!qualified || std::find(qualifiers.begin(), qualifiers.end(), beforePrevious) != qualifiers.end()) {
        replacements.push_back({line, tokenizer->TokenColumn(), static_cast<int>(text.size())});
      } else {
        AddMessage(Format(kNotRenamedQualified, {line + 1, beforePrevious, oldName}));
      }
    }
    beforePrevious = previous;
    previous = text;
  }
  // Right to left, so that the columns of a line stay valid.
  for (auto it = replacements.rbegin(); it != replacements.rend(); ++it) {
    // Renaming x in "x = x + 1" replaces column 5 (index 4) first, then column 1. One line takes
    // the place of one line, so the other noted line numbers hold as well.
    String lineText = editor.GetLine(it->line);
    lineText.replace(static_cast<size_t>(it->column - 1), static_cast<size_t>(it->length), newName);
    editor.Buffer().Clear();
    editor.Buffer().Add(lineText);
    editor.ReplaceLines(nullptr, it->line, false, 1);
  }
  return !replacements.empty();
}

}  // namespace

bool RenameIdentifierInScope(TCSharpModuleEditor& editor, TCodeItem& scope, const TCodeItem* item,
                             const String& oldName, const String& newName, bool includeProlog, bool plainText) {
  if (oldName.empty() || oldName == newName) return false;
  TEditTransaction transaction(editor);
  // The module's lines are read once, as C#; includeProlog and plainText have no effect on this
  // path.
  if (scope.Kind() == ckModule) return RenameInLines(editor, 0, editor.LineCount() - 1, item, oldName, newName, false);
  int first = scope.LineNr();
  int last = scope.GetLastLine();
  if (const TBlockBounds* bounds = scope.BlockBounds()) {
    first = first >= 0 ? std::min(first, bounds->StartLine) : bounds->StartLine;
    last = bounds->EndLine;
  }
  // The code is read as C#: comments and strings never change; the prolog
  // (comments and attributes) is read as plain text when asked.
  bool changed = RenameInLines(editor, first, last, item, oldName, newName, false);
  // The prolog's range ends at first - 1, so no line is read twice. The call stands before "||
  // changed", since the other way round a change in the code would skip the prolog.
  if (includeProlog && scope.HasProlog() && scope.PrologLine() < first)
    changed = RenameInLines(editor, scope.PrologLine(), first - 1, item, oldName, newName, plainText) || changed;
  return changed;
}

void RenameInScope(TCSharpModuleEditor& editor) {
  // Flushed before the module and the entity at the caret are fetched, as both are looked up in
  // the code model.
  if (editor.Synchronizer() != nullptr) (void)editor.Synchronizer()->Flush();
  TEditorInterface* view = editor.EditorInterface();
  if (view == nullptr) throw EInvalidOperation(kNoEditorView);
  TModuleItem* module = editor.GetModuleItem();
  TCodeItem* item = EntityAtCursor(editor, false);
  if (item == nullptr) item = module;
  const std::shared_ptr<TIdentifierValidator> validator =
      module != nullptr ? module->GetIdentifierValidator() : std::shared_ptr<TIdentifierValidator>();
  auto reserved = [](const String& word) {
    for (const Char* w : CSharpReservedWords()) {
      if (word == w) return true;
    }
    return false;
  };
  String name;
  TRect selection;
  const bool hasSelection = view->GetSelection(selection);
  if (hasSelection) {
    String text;
    view->GetSelectedTextOrWord(text);
    // A selection may hold more than a name, so its first word becomes the proposal. If that is
    // neither a reserved word nor a valid identifier, the dialog starts with an empty name instead
    // of failing.
    name = LeadingWord(Trim(text));
    if (!reserved(name) && (validator == nullptr || !validator->IsValidIdentifier(name))) name.clear();
  } else {
    view->GetSelectedTextOrWord(name);
    name = Trim(name);
    // Reserved words pass without the check, so a keyword such as int can be replaced too.
    if (!reserved(name) && validator != nullptr) CheckIdentifier(*validator, name);
  }
  if (!ModuleEditorHooks().ExecuteRenameLocalDialog) throw EQoToolsException(kRenameInScopeDialogNotAvailable);
  TEditTransaction transaction(editor);
  TQorRenameLocalData data;
  data.Item = item;
  data.FormerName = name;
  data.NewName = name;
  // Offers the scopes from the inside out: for a method in a class in a namespace these are
  // method, class, namespace and then the module. The loop stops before the module so that it is
  // not listed twice. A field is no scope itself; its class comes first.
  for (TCodeItem* walk = item; walk != nullptr && walk != module; walk = walk->Parent()) {
    const TCodeItemKind kind = walk->Kind();
    if (kind == ckMethod || kind == ckProperty || kind == ckEnum || IsClassLikeKind(kind) || kind == ckNameSpace)
      data.Scopes.push_back(walk);
  }
  if (module != nullptr) data.Scopes.push_back(module);
  data.ScopeItem = item != nullptr && item != module ? DefaultRenameScopeItem(editor, item) : module;
  data.PlainText = editor.IntelliReplaceOptions().PlainText();
  data.IncludeProlog = editor.IntelliReplaceOptions().IncludeProlog();
  if (hasSelection) {
    data.HasSelectionScope = true;
    data.SelectionRange = selection;
    CollectIdentifiers(editor, selection, data.SelectionIdentifiers);
  }
  if (!ExecuteRenameLocalDialog(data)) Abort();
  const String newName = Trim(data.NewName);
  // An empty or unchanged name ends the command quietly, whereas cancelling the dialog leaves
  // through Abort().
  if (data.FormerName.empty() || newName.empty() || newName == data.FormerName) return;
  // Code is read as C# (comments and strings stay); PlainText reads the
  // prolog lines only.
  if (data.SelectionScopeChosen && data.HasSelectionScope) {
    // The selection's columns count from 0 and those of TTextRange from 1: Left = 4 becomes column
    // 5.
    const TRect& r = data.SelectionRange;
    (void)ReplaceIdentifier(editor, TTextRange{r.Top, r.Left + 1, r.Bottom, r.Right + 1}, data.FormerName, false,
                            newName);
    return;
  }
  TCodeItem* scope = data.ScopeItem != nullptr ? data.ScopeItem : module;
  if (scope == nullptr) return;
  if (scope->Kind() == ckModule) {
    (void)ReplaceIdentifierInLines(editor, 0, editor.LineCount() - 1, false, newName, data.FormerName);
    return;
  }
  // The range starts at the item's own column, or at column 1 when none is set, and ends past the
  // last line's text: a line of 10 characters gives the end column 12.
  const int firstLine = scope->LineNr();
  const int lastLine = scope->GetLastLine();
  (void)ReplaceIdentifier(editor,
                          TTextRange{firstLine, std::max(1, scope->ItemStartPos()), lastLine,
                                     static_cast<int>(editor.GetLine(lastLine).size()) + 2},
                          data.FormerName, false, newName);
  // The range above begins at the declaration, so the lines of the prolog need a pass of their
  // own.
  if (data.IncludeProlog && scope->HasProlog() && scope->PrologLine() < firstLine)
    (void)ReplaceIdentifierInLines(editor, scope->PrologLine(), firstLine - 1, data.PlainText, newName,
                                   data.FormerName);
}

}  // namespace qor
