/*
 * Carries out the edit dialogs for existing C# entities and writes the accepted result into both
 * source text and model. EditEntityItem picks the function for the item's type; each one checks
 * the format, opens a transaction, lets the dialog change a copy and returns if the dialog is
 * cancelled. After that the order matters: prolog and body are changed while the item still holds
 * its old declaration, then the copy's declaration is assigned and written, and the rename is
 * propagated with the old name saved beforehand. The block helpers all stage their lines in the
 * editor's one shared buffer, which they clear before filling it.
 */
#include "editing/csharp/entities/CSharpEntityEditing.h"

#include <algorithm>
#include <memory>

#include "codemodel/csharp/CSharpEditInfo.h"
#include "codemodel/language/CSharpLanguage.h"
#include "codemodel/language/SourceLanguage.h"
#include "codemodel/model/items/ClassItems.h"
#include "codemodel/model/items/CodeItem.h"
#include "codemodel/model/items/MemberItems.h"
#include "editing/core/TextRangeEdits.h"
#include "editing/csharp/editor/CSharpModuleEditor.h"
#include "editing/csharp/entities/CSharpRenaming.h"
#include "editing/csharp/members/CSharpCreationalCode.h"
#include "editing/csharp/members/CSharpMemberAdding.h"
#include "editing/dialogs/Confirmations.h"
#include "editing/dialogs/DesignerChecks.h"
#include "editing/text/templates/CodeTemplates.h"
#include "foundation/core/QoExceptions.h"
#include "foundation/core/QoStrUtils.h"
#include "foundation/forms/Editable.h"
#include "platform/rtl/system/SysUtils.h"

namespace qor {

namespace {

const TCSharpEditorOptions* CSOptions(const TCSharpModuleEditor& editor) {
  return dynamic_cast<const TCSharpEditorOptions*>(&editor.Options());
}

bool CompactBlocks(const TCSharpModuleEditor& editor) {
  const TCSharpEditorOptions* options = CSOptions(editor);
  // Editor options of another type than the C# ones count as compact.
  return options == nullptr || options->CompactBlocks();
}

void AddMessage(const String& text) {
  if (CSharpEditorHooks().AddMessage) CSharpEditorHooks().AddMessage(text);
}

// The dialog of the hook, else the editor registered for the item; without
// either the operation stops before its first write.
template <class T, class Hook>
bool RunDialog(T& item, const Hook& hook, const Char* what) {
  if (hook) return hook(item);
  int index = -1;
  const TEditorFactory* factory = TEditorFactory::Instance();
  if (factory != nullptr && factory->FindEditorClass(item.EditorId(), index) != nullptr) return item.Edit();
  throw EQoToolsException(Format(kEntityDialogNotAvailable, {String(what)}));
}

// A changed prolog is written over the old one at the entity's indentation.
void UpdateProlog(TCSharpModuleEditor& editor, TCodeItem& entity, const TCodeItem& copy) {
  std::unique_ptr<IPrologEditor> prolog = editor.CreatePrologEditor(copy);
  if (!prolog->IsModified()) return;
  prolog->UpdateLines(-2);
  ReplaceItemProlog(editor, entity, prolog->Lines());
}

// Starts at the parent, so a class passed in gives the class around it, and a member of a nested
// class gives the innermost one.
TClassItem* OwnerClass(const TCodeItem& item) {
  for (TCodeItem* walk = item.Parent(); walk != nullptr; walk = walk->Parent()) {
    if (auto* classItem = dynamic_cast<TClassItem*>(walk)) return classItem;
  }
  return nullptr;
}

void SelectInParent(TCSharpModuleEditor& editor, const TCodeItem& item) {
  editor.EditResult().AddSelectedLine(item.LineNr());
  if (item.Parent() != nullptr && item.Parent()->LineNr() >= 0)
    editor.EditResult().SetFocusLine(item.Parent()->LineNr());
}

int LineIndent(const TCSharpModuleEditor& editor, int line) { return GetLineIndent(editor, line); }

bool IsPartial(const TMethodItem& method) { return method.HasDirective(pdPartial); }

bool CSharp3OrLater(const TCodeItem& item) {
  const auto* language = dynamic_cast<const TCSharpLanguage*>(item.GetLanguage());
  // An item whose language is not the C# one is treated as C# 3 or later.
  return language == nullptr || language->GetLanguageMode() >= clmCSharp3;
}

// The generated body of a method: the snippet of its info item, the to-do
// text; one empty line when both give nothing.
void GeneratedBody(TCSharpModuleEditor& editor, TMethodItem& method, const TMethodItem& info, TStringList& body) {
  const auto* csInfo = dynamic_cast<const TCSharpMethodInfoItem*>(&info);
  if (csInfo != nullptr && !csInfo->BodySnippetName.empty()) {
    TStringList macros;
    MethodMacros(method, macros);
    ExpandCodeSnippet(editor, kMethodImplementationSnippets, csInfo->BodySnippetName, body, &macros);
    TrimBlankLinesAtEnds(body);
  }
  // Only an info item from the method dialog carries its own to-do choice; for any other method
  // the editor's general option decides.
  const bool addToDo = csInfo != nullptr ? csInfo->AddToDo : editor.Options().AddToDoItem();
  if (addToDo) {
    String text;
    ExpandToDoText(editor, Format(u"%s.%s", {method.GetBaseClass(), method.Name()}), text);
    if (!text.empty()) body.Add(text);
  }
  // InsertBlock then still gets a line to put between the braces.
  if (body.Count() == 0) body.Add(String());
}

// Deletes the block of item and ends its header with ";".
void RemoveBlock(TCSharpModuleEditor& editor, TCodeItem& item, const String& ending) {
  const TBlockBounds bounds = *item.BlockBounds();
  const int header = bounds.StartLine;
  const String first = editor.GetLine(header);
  const String last = editor.GetLine(bounds.EndLine);
  const String tail = last.substr(std::min(last.size(), static_cast<size_t>(std::max(0, bounds.EndCol - 1))));
  String head = TrimRight(first.substr(0, static_cast<size_t>(std::max(0, bounds.StartCol - 1))));
  if (IsBlankText(head)) {
    // "{" on a line of its own: the header is the line above.
    const int headerLine = header - 1;
    editor.Buffer().Clear();
    editor.Buffer().Add(TrimRight(editor.GetLine(headerLine)) + ending + tail);
    // The count takes in the header line, the brace line and everything down to the closing brace,
    // so the whole block collapses into one line.
    editor.ReplaceLines(nullptr, headerLine, false, bounds.EndLine - headerLine + 1);
    return;
  }
  editor.Buffer().Clear();
  editor.Buffer().Add(head + ending + tail);
  editor.ReplaceLines(nullptr, header, false, bounds.EndLine - header + 1);
}

bool IsEmptyBlock(const TCSharpModuleEditor& editor, const TCodeItem& item) { return !editor.HasBlockContent(item); }

// The item has a block in braces (a declaration ending in ";" has none,
// whatever bounds the parser gave it).
bool HasBraceBlock(const TCSharpModuleEditor& editor, const TCodeItem& item) {
  const TBlockBounds* bounds = item.BlockBounds();
  if (bounds == nullptr) return false;
  const String line = editor.GetLine(bounds->StartLine);
  const size_t at = static_cast<size_t>(std::max(0, bounds->StartCol - 1));
  return at < line.size() && line[at] == u'{';
}

// A body after the header's last line of item: "{" (own line, or " {" at
// the header's end with CompactBlocks), the lines indented by
// BlockIndention, "}".
void InsertBlock(TCSharpModuleEditor& editor, TCodeItem& item, const TStrings& inner) {
  const int header = item.GetHeaderLastLine() >= 0 ? item.GetHeaderLastLine() : item.LineNr();
  String text = TrimRight(editor.GetLine(header));
  // The ";" of a declaration without body has to go before " {" is added or a brace line follows.
  if (!text.empty() && text.back() == u';') text = TrimRight(text.substr(0, text.size() - 1));
  const bool compact = CompactBlocks(editor);
  if (compact) text += u" {";
  editor.Buffer().Clear();
  editor.Buffer().Add(text);
  editor.ReplaceLines(nullptr, header, false, 1);
  // The header has been written from the buffer, which is now emptied to collect the lines that go
  // below it.
  editor.Buffer().Clear();
  if (!compact) editor.Buffer().Add(u"{");
  TStringList body;
  body.Assign(inner);
  IndentLines(body, editor.Options().BlockIndention());
  for (int i = 0; i < body.Count(); ++i) editor.Buffer().Add(body.Get(i));
  editor.AppendCloseBrace(0);
  if (header + 1 < editor.LineCount() && !editor.IsBlankLine(header + 1)) {
    const String next = Trim(editor.GetLine(header + 1));
    // Before the class's closing brace no blank line is needed.
    if (next != u"}") editor.Buffer().Add(String());
  }
  // The second indentation step: the body lines already have BlockIndention relative to the
  // braces, and now the whole buffer moves to the item's column. With an item at indent 4 and a
  // block indention of 2, the closing brace ends up at 4 and the body at 6.
  IndentLines(editor.Buffer(), LineIndent(editor, item.LineNr()));
  // An empty body line carries no blanks.
  for (int i = 0; i < editor.Buffer().Count(); ++i) {
    if (IsBlankText(editor.Buffer().Get(i))) editor.Buffer().Put(i, String());
  }
  editor.InsertBuffer(nullptr, header + 1, true);
}

// Keeps the user's code as comments when the new declaration allows no body. The buffer gets
// exactly as many lines as it replaces, so nothing below the method moves.
void CommentOutBlock(TCSharpModuleEditor& editor, TMethodItem& method) {
  AddMessage(Format(kCommentedMethodBlock, {method.GetBaseClass(), method.Name()}));
  const TBlockBounds bounds = *method.BlockBounds();
  const int header = method.GetHeaderLastLine() >= 0 ? method.GetHeaderLastLine() : method.LineNr();
  editor.Buffer().Clear();
  if (bounds.StartLine == header) {
    String text = editor.GetLine(header);
    // Steps back over the blanks before "{" so that ";" follows the header directly: in "  void
    // F() { x(); }" the position goes from 11 to 10, and the line becomes "  void F(); // { x();
    // }".
    size_t at = static_cast<size_t>(std::max(0, bounds.StartCol - 1));
    while (at > 0 && (text[at - 1] == u' ' || text[at - 1] == u'\t')) --at;
    text.insert(at, u"; //");
    editor.Buffer().Add(text);
  } else {
    editor.Buffer().Add(TrimRight(editor.GetLine(header)) + u";");
    for (int i = header + 1; i < bounds.StartLine; ++i) editor.Buffer().Add(editor.GetLine(i));
    editor.Buffer().Add(u"//" + editor.GetLine(bounds.StartLine));
  }
  for (int i = bounds.StartLine + 1; i <= bounds.EndLine; ++i) editor.Buffer().Add(u"//" + editor.GetLine(i));
  editor.ReplaceLines(nullptr, header, false, bounds.EndLine - header + 1);
}

// The ranges of the item's edit information.
std::unique_ptr<TCSharpEditInfo> EditInfoOf(TCSharpModuleEditor& editor, TCodeItem& item) {
  return editor.GetEditInfo(item);
}

// The old accessor's own text, for the rebuilt block. With a prolog: its
// lines from the prolog's first to the accessor's last (cut after its end
// column), common indentation removed. Without: the first line from the
// accessor's start column, then the further lines without their common
// indentation. An accessor that starts a line of its own below a blank
// line brings that blank line along (first).
void AccessorBodyLines(const TCSharpModuleEditor& editor, const TCodeItem& accessor, TStrings& lines) {
  const int first = accessor.LineNr();
  const int last = std::max(first, accessor.EndLine());
  const int start = accessor.PrologLine() >= 0 ? std::min(accessor.PrologLine(), first) : first;
  const String startText = editor.GetLine(start);
  const size_t startCol = start == first ? static_cast<size_t>(std::max(0, accessor.ItemStartPos() - 1)) : 0;
  // With a prolog startCol is 0, the text before it is empty and the accessor counts as starting
  // its own line.
  const bool ownLine = IsBlankText(startText.substr(0, std::min(startText.size(), startCol)));
  if (ownLine && start > 0 && editor.IsBlankLine(start - 1)) lines.Add(String());
  const auto cut = [&](int line) {
    String text = editor.GetLine(line);
    // The end is cut before the start, because both columns refer to the uncut line. In "  int P {
    // get { return p; } set; }" the getter has start column 11 and EndPos 27: resizing to 27 and
    // erasing 10 characters leaves "get { return p; }".
    if (line == last && accessor.EndPos() > 0)
      text.resize(std::min(text.size(), static_cast<size_t>(accessor.EndPos())));
    if (line == first && start == first) text.erase(0, std::min(text.size(), startCol));
    return TrimRight(text);
  };
  TStringList rest;
  // The first line has lost its indentation with the cut, so it stays out of rest; otherwise it
  // would make the common indentation zero.
  if (start == first) lines.Add(Trim(cut(first)));
  for (int line = start == first ? first + 1 : start; line <= last; ++line) rest.Add(cut(line));
  RemoveCommonIndent(rest, editor.Options().BlockIndention());
  for (int i = 0; i < rest.Count(); ++i) lines.Add(rest.Get(i));
}

}  // namespace

// The field is looked up by the name the property gives it now. After a rename in the model this
// would search for the new name, so the old field has to be fetched beforehand.
TCodeItem* StateFieldOf(TPropertyItem& property) {
  if (property.Parent() == nullptr) return nullptr;
  return property.Parent()->FindChild(property.StateFieldNameFor(), TCodeItems{ckField});
}

void ReplaceHead(TCSharpModuleEditor& editor, TCodeItem& item, const String& text) {
  const std::unique_ptr<TCSharpEditInfo> info = EditInfoOf(editor, item);
  // Without a head range the text argument is not used and the item's own declaration is written,
  // so callers assign the new declaration before they come here.
  if (!info->HasHeadRange()) {
    editor.UpdateDeclaration(item);
    return;
  }
  const TCSharpRange& r = info->HeadRange();
  ReplaceTextRange(editor, &item, TTextRange{r.StartLine, r.StartCol, r.EndLine, r.EndCol}, false, text);
}

// Compares what the new declaration needs with what the text has, and acts only on a difference.
// Partial methods from C# 3 on are left alone when both old and new are partial, since they are
// valid with or without a body.
void SyncMethodBody(TCSharpModuleEditor& editor, TMethodItem& method, const TMethodItem& newMethod, bool force) {
  if (CSharp3OrLater(method) && IsPartial(method) && IsPartial(newMethod)) return;
  const bool needed = newMethod.NeedsImplementation();
  const bool present = HasBraceBlock(editor, method);
  if (needed == present) return;
  TEditTransaction transaction(editor);
  if (needed) {
    TStringList body;
    GeneratedBody(editor, method, newMethod, body);
    InsertBlock(editor, method, body);
    return;
  }
  // An empty block is deleted even without force, while one with code survives as a comment: a
  // method made abstract loses "{ }" but keeps "{ return 1; }" behind "//".
  if (force || IsEmptyBlock(editor, method)) {
    RemoveBlock(editor, method, u";");
  } else {
    CommentOutBlock(editor, method);
  }
}

// Derives the field's name, type and static kind from the property, which must therefore hold its
// new declaration already. The old name is saved first, because the rename below needs both.
void UpdateStateField(TCSharpModuleEditor& editor, TFieldItem& field, const TPropertyItem& property) {
  TEditTransaction transaction(editor);
  const String oldName = String(field.Name());
  field.SetDataName(property.GetDataName());
  field.SetName(property.StateFieldNameFor());
  field.SetFieldKind(property.IsStaticProperty() ? fkStatic : fkInstance);
  editor.UpdateDeclaration(field);
  const String newName = String(field.Name());
  if (oldName != newName) {
    // With field renaming enabled the new name is propagated like any other rename; otherwise
    // RenameStateField confines it to the property itself.
    if (editor.IntelliReplaceOptions().RenameField() != irsDisabled) {
      PropagateRename(editor, &field, oldName, newName);
    } else if (editor.IntelliReplaceOptions().RenameStateField()) {
      auto* owner = const_cast<TPropertyItem*>(&property);
      (void)RenameIdentifierInScope(editor, *owner, &field, oldName, newName, false, false);
    }
  }
  editor.EditResult().AddSelectedLine(field.LineNr());
}

bool CanEditEntity(const TCSharpModuleEditor& editor, const TCodeItem* item) {
  if (item == nullptr) return false;
  // The cast selects the overload for the base editor. Without it this function would call itself
  // without end.
  if (CanEditEntity(static_cast<const TModuleEditor&>(editor), item)) return true;
  return TCodeItems{ckNameSpace, ckEnum, ckEnumValue}.Contains(item->Kind());
}

// Rebuilds the accessor block only if the set of accessors or the need for bodies has changed,
// then writes the declaration. indentShift is not a difference but the indentation the property's
// line had before the edit.
void RebuildProperty(TCSharpModuleEditor& editor, TPropertyItem& property, TPropertyItem& newProperty,
                     int indentShift) {
  TEditTransaction transaction(editor);
  const TCodeItem* oldGetter = property.FindChild(u"get", TCodeItems{ckMethod});
  const TCodeItem* oldSetter = property.FindChild(u"set", TCodeItems{ckMethod});
  const bool oldBodies = property.NeedsImplementation();
  const bool newBodies = newProperty.NeedsImplementation();
  TCSharpPropertyEditLinks& links = CSharpEditLinks(newProperty);
  // The value 2 marks an accessor that is wanted in the block. A property with only a getter
  // compares 0 with WriteAccess 2 when a setter is added, so the block is rebuilt.
  const bool changed = (oldGetter != nullptr ? 2 : 0) != links.ReadAccess ||
                       (oldSetter != nullptr ? 2 : 0) != links.WriteAccess || oldBodies != newBodies;
  if (changed && HasBraceBlock(editor, property)) {
    if (newBodies) {
      const TCSharpEditorOptions* options = CSOptions(editor);
      const bool getter = links.ReadAccess == 2;
      TStringList accessors;
      if (getter) {
        // An accessor that already has a body keeps its own text; a new one, or one that was just
        // "get;", is generated. The old text must be collected here, before RemoveBlock deletes
        // it.
        if (oldBodies && oldGetter != nullptr && oldGetter->LineNr() >= 0) {
          AccessorBodyLines(editor, *oldGetter, accessors);
        } else {
          AppendPropertyAccessor(editor, newProperty, true, links.GetterSnippet, accessors);
        }
      }
      if (links.WriteAccess == 2) {
        if (oldBodies && oldSetter != nullptr && oldSetter->LineNr() >= 0) {
          TStringList setter;
          AccessorBodyLines(editor, *oldSetter, setter);
          // The setter may bring along the blank line that stood above it. It is dropped when no
          // getter precedes the setter, and one is added when the options want a gap and there is
          // none.
          const bool blankFirst = setter.Count() > 0 && IsBlankText(setter.Get(0));
          if (blankFirst && !getter) {
            setter.Delete(0);
          } else if (!blankFirst && getter && options != nullptr && options->EmptyLineBeforeSetter()) {
            setter.Insert(0, String());
          }
          for (int i = 0; i < setter.Count(); ++i) accessors.Add(setter.Get(i));
        } else {
          AppendPropertyAccessor(editor, newProperty, false, links.SetterSnippet, accessors);
        }
      }
      // An empty ending leaves the bare header, to which InsertBlock then attaches the new block.
      RemoveBlock(editor, property, String());
      InsertBlock(editor, property, accessors);
    } else {
      String text = u" { ";
      if (links.ReadAccess == 2) text += u"get; ";
      if (links.WriteAccess == 2) text += u"set; ";
      // For a getter alone text is " { get; ", which is trimmed and closed to " { get; }" behind
      // the header.
      RemoveBlock(editor, property, TrimRight(text) + u" }");
    }
  }
  // The header line may have moved sideways (a rewritten prolog or block):
  // the property's columns follow it.
  const int shift = LineIndent(editor, property.LineNr()) - indentShift;
  if (shift != 0) {
    const int indention = property.Indention();
    property.SetItemStartPos(std::max(1, property.ItemStartPos() + shift));
    property.SetIndention(std::max(0, indention + shift));
  }
  property.AssignDeclaration(newProperty);
  editor.UpdateDeclaration(property);
}

// When accessors are needed, an existing block is replaced by generated ones; when they are not,
// the block gives way to ";". An event that needs none and has none keeps its text.
void RebuildEventAccessors(TCSharpModuleEditor& editor, TEventItem& event, TEventItem& newEvent) {
  TEditTransaction transaction(editor);
  const bool present = HasBraceBlock(editor, event);
  if (newEvent.NeedsImplementation()) {
    TStringList accessors;
    AppendEventAccessors(editor, accessors);
    if (present) RemoveBlock(editor, event, String());
    InsertBlock(editor, event, accessors);
  } else if (present) {
    RemoveBlock(editor, event, u";");
  }
}

void EditClassifier(TCSharpModuleEditor& editor, TClassItem& classItem) {
  TCSharpModuleEditor::CheckRegularFormat(classItem);
  TDesignerInterface* designer = editor.Designer();
  if (designer != nullptr && designer->IsActive() && designer->IsDesignedClass(String(classItem.Name())))
    throw EQoToolsException(Format(kCannotEditComponent, {classItem.Name()}));
  TEditTransaction transaction(editor);
  auto copy = std::make_unique<TClassItem>();
  copy->Assign(classItem);
  // The copy is not a child in the model, so it is told its owner explicitly.
  copy->SetOwnerOverride(classItem.Parent());
  if (!RunDialog(*copy, CSharpEditorHooks().EditClass, u"class")) return;
  const String oldName = String(classItem.Name());
  UpdateProlog(editor, classItem, *copy);
  classItem.AssignDeclaration(*copy);
  editor.UpdateDeclaration(classItem);
  PropagateRename(editor, &classItem, oldName, String(classItem.Name()));
  editor.EditResult().SetFocusLine(classItem.LineNr());
  editor.EditResult().AddSelectedLine(classItem.LineNr());
}

void EditDelegate(TCSharpModuleEditor& editor, TDelegateItem& delegate) {
  TCSharpModuleEditor::CheckRegularFormat(delegate);
  TEditTransaction transaction(editor);
  auto copy = std::make_unique<TDelegateItem>();
  copy->Assign(delegate);
  copy->SetOwnerOverride(delegate.Parent());
  if (!RunDialog(*copy, CSharpEditorHooks().EditDelegate, u"delegate")) return;
  const String oldName = String(delegate.Name());
  UpdateProlog(editor, delegate, *copy);
  delegate.AssignDeclaration(*copy);
  String head = copy->GetDeclaration();
  // The head goes in without the declaration's closing ";".
  if (!head.empty() && head.back() == u';') head.pop_back();
  ReplaceHead(editor, delegate, head);
  PropagateRename(editor, &delegate, oldName, String(delegate.Name()));
  SelectInParent(editor, delegate);
}

void EditField(TCSharpModuleEditor& editor, TFieldItem& field) {
  TCSharpModuleEditor::CheckRegularFormat(field);
  TDesignerInterface* designer = editor.Designer();
  if (designer != nullptr && designer->IsComponentField(&field)) {
    String text = Format(kCannotEditComponent, {field.Name()});
    // With this capability bit set, a second line tells the user that only renaming is allowed.
    if ((designer->Capabilities() & 8) != 0) text += String(u"\r") + kOnlyRenamingAllowed;
    throw EQoToolsException(text);
  }
  TEditTransaction transaction(editor);
  auto copy = std::make_unique<TFieldEditInfo>(designer);
  copy->Assign(field);
  copy->SetOwnerOverride(field.Parent());
  std::unique_ptr<TCSharpCreationalData> creational;
  const auto& hook = CSharpEditorHooks().EditField;
  // An empty function sends RunDialog straight to the editor registered for the item; creational
  // then stays null and no creational code is applied.
  const bool ok = hook ? hook(*copy, creational) : RunDialog(*copy, std::function<bool(TFieldEditInfo&)>(), u"field");
  if (!ok) return;
  const String oldName = String(field.Name());
  if (creational != nullptr) ApplyCreationalCode(editor, creational.get());
  UpdateProlog(editor, field, *copy);
  field.AssignDeclaration(*copy);
  editor.UpdateDeclaration(field);
  PropagateRename(editor, &field, oldName, String(field.Name()));
  SelectInParent(editor, field);
  editor.SelectionFirst = field.LineNr();
  editor.SelectionLast = field.LineNr();
}

void EditMethod(TCSharpModuleEditor& editor, TMethodItem& method) {
  TCSharpModuleEditor::CheckRegularFormat(method);
  TDesignerInterface* designer = editor.Designer();
  if (designer != nullptr && designer->IsEventHandler(&method))
    throw EQoToolsException(Format(kCannotEditEventHandler, {method.Name()}));
  // An accessor is a method item too, but it is edited through the event or property that owns it.
  if (auto* event = dynamic_cast<TEventItem*>(method.Parent())) {
    EditEvent(editor, *event);
    return;
  }
  if (auto* property = dynamic_cast<TPropertyItem*>(method.Parent())) {
    EditProperty(editor, *property);
    return;
  }
  TEditTransaction transaction(editor);
  if (TClassItem* classItem = OwnerClass(method)) editor.PrepareClassBlock(*classItem);
  auto copy = std::make_unique<TCSharpMethodInfoItem>(!editor.Options().InsertMembersSorted(), mimEdit);
  copy->Assign(method);
  copy->SetOwnerOverride(method.Parent());
  // Editing an existing method adds a to-do text only if the dialog asks for it.
  copy->AddToDo = false;
  const auto& hook = CSharpEditorHooks().EditMethod;
  if (!(hook ? hook(*copy) : RunDialog(*copy, std::function<bool(TCSharpMethodInfoItem&)>(), u"method"))) return;
  const String oldName = String(method.Name());
  UpdateProlog(editor, method, *copy);
  // Applies while the method has a body and keeps it. If the body has yet to be created,
  // SyncMethodBody puts the snippet and the to-do text into it instead.
  if (copy->NeedsImplementation() && HasBraceBlock(editor, method)) {
    if (!copy->Renames.empty()) {
      TStringList renames;
      for (const auto& [from, to] : copy->Renames) renames.Add(from + u"=" + to);
      if (ConfirmParameterRenames(editor, renames)) {
        for (const auto& [from, to] : copy->Renames) (void)editor.RenameInItem(method, from, to);
      }
    }
    if (copy->AddToDo || !copy->BodySnippetName.empty()) {
      // A body on one line ("{ }") is opened first, so that the lines go
      // inside it, not above the method.
      editor.EnsureOpenBlock(method);
      TStringList lines;
      if (!copy->BodySnippetName.empty()) {
        TStringList macros;
        MethodMacros(method, macros);
        ExpandCodeSnippet(editor, kMethodImplementationSnippets, copy->BodySnippetName, lines, &macros);
        // Runs backwards so that a deletion does not shift the lines still to be checked.
        for (int i = lines.Count() - 1; i >= 0; --i) {
          if (IsBlankText(lines.Get(i))) lines.Delete(i);
        }
      }
      if (copy->AddToDo) {
        String text;
        ExpandToDoText(editor, Format(u"%s.%s", {method.GetBaseClass(), method.Name()}), text);
        if (!text.empty()) lines.Add(text);
      }
      if (lines.Count() > 0) {
        editor.Buffer().Assign(lines);
        IndentLines(editor.Buffer(), LineIndent(editor, method.LineNr()) + editor.Options().BlockIndention());
        // Inserting at the line of the closing brace pushes the brace down, so the new lines end
        // the body. The bounds are read here because EnsureOpenBlock may have moved that line.
        editor.InsertBuffer(nullptr, method.BlockBounds()->EndLine, true);
      }
    }
  }
  // Has to be compared before AssignDeclaration, which gives the method the copy's parameters and
  // would make both sides equal.
  const bool parametersChanged = copy->GetParamsText() != method.GetParamsText();
  SyncMethodBody(editor, method, *copy, false);
  method.AssignDeclaration(*copy);
  if (parametersChanged) {
    editor.UpdateDeclaration(method);
  } else {
    // With unchanged parameters only the head range is rewritten, so text outside it keeps the
    // user's formatting.
    const auto* language = dynamic_cast<const TCSharpLanguage*>(method.GetLanguage());
    ReplaceHead(editor, method, language != nullptr ? language->GetMethodHeader(method) : method.GetDeclaration());
  }
  SelectInParent(editor, method);
  PropagateRename(editor, &method, oldName, String(method.Name()));
}

void EditEvent(TCSharpModuleEditor& editor, TEventItem& event) {
  TCSharpModuleEditor::CheckRegularFormat(event);
  TClassItem* classItem = OwnerClass(event);
  if (classItem == nullptr) throw EQoToolsException(Format(kBadOrIrregularEntity, {event.Name()}));
  TEditTransaction transaction(editor);
  editor.PrepareClassBlock(*classItem);
  auto copy = std::make_unique<TCSharpEventInfoItem>();
  copy->Assign(event);
  copy->SetOwnerOverride(classItem);
  const auto& hook = CSharpEditorHooks().EditEvent;
  if (!(hook ? hook(*copy) : RunDialog(*copy, std::function<bool(TCSharpEventInfoItem&)>(), u"event"))) return;
  const String oldName = String(event.Name());
  AddEventDispatchMethod(editor, *classItem, *copy);
  // The block is touched only when its presence disagrees with the new declaration, so
  // hand-written accessors survive a change of name or type.
  if (copy->NeedsImplementation() != HasBraceBlock(editor, event)) RebuildEventAccessors(editor, event, *copy);
  UpdateProlog(editor, event, *copy);
  event.AssignDeclaration(*copy);
  editor.UpdateDeclaration(event);
  SelectInParent(editor, event);
  PropagateRename(editor, &event, oldName, String(event.Name()));
}

void EditProperty(TCSharpModuleEditor& editor, TPropertyItem& property) {
  TCSharpModuleEditor::CheckRegularFormat(property);
  TClassItem* classItem = OwnerClass(property);
  if (classItem == nullptr) throw EQoToolsException(Format(kBadOrIrregularEntity, {property.Name()}));
  TEditTransaction transaction(editor);
  editor.PrepareClassBlock(*classItem);
  auto copy = std::make_unique<TPropertyEditInfo>(editor.Designer());
  copy->Assign(property);
  copy->SetOwnerOverride(classItem);
  TCSharpPropertyEditLinks& links = CSharpEditLinks(*copy);
  // The dialog starts from the accessors found in the model, and RebuildProperty later compares
  // its answer with the same children.
  links.ReadAccess = property.FindChild(u"get", TCodeItems{ckMethod}) != nullptr ? 2 : 0;
  links.WriteAccess = property.FindChild(u"set", TCodeItems{ckMethod}) != nullptr ? 2 : 0;
  TCodeItem* stateField = StateFieldOf(property);
  links.CreateStateField = stateField != nullptr;
  // Saved now, because links refers to the copy's data, which the dialog may change.
  const bool oldState = links.CreateStateField;
  std::unique_ptr<TCSharpCreationalData> creational;
  const auto& hook = CSharpEditorHooks().EditProperty;
  const bool ok =
      hook ? hook(*copy, creational) : RunDialog(*copy, std::function<bool(TPropertyEditInfo&)>(), u"property");
  if (!ok) return;
  const String oldName = String(property.Name());
  // Measured before the prolog and the block are rewritten, so that RebuildProperty can tell how
  // far the line has moved.
  const int indentShift = LineIndent(editor, property.LineNr());
  UpdateProlog(editor, property, *copy);
  if (creational != nullptr) ApplyCreationalCode(editor, creational.get());
  RebuildProperty(editor, property, *copy, indentShift);
  // An existing field that is still wanted follows the property's new name and type, a newly
  // wanted one is created, and one no longer wanted is deleted with all its lines. Without a field
  // before or after, none of the branches applies. This runs after RebuildProperty because the
  // field is derived from the new declaration.
  if (links.CreateStateField == oldState && stateField != nullptr) {
    if (auto* field = dynamic_cast<TFieldItem*>(stateField)) UpdateStateField(editor, *field, property);
  } else if (links.CreateStateField && !oldState) {
    EnsureStateField(editor, *classItem, property);
  } else if (!links.CreateStateField && oldState && stateField != nullptr && stateField->LineNr() >= 0) {
    editor.DeleteLines(stateField, stateField->GetStartLine(),
                       stateField->GetLastLine() - stateField->GetStartLine() + 1);
  }
  SelectInParent(editor, property);
  PropagateRename(editor, &property, oldName, String(property.Name()));
}

void EditEntityItem(TCSharpModuleEditor& editor, TCodeItem& item) {
  // The first matching cast wins, so a type derived from another one in this list has to be tested
  // before its base.
  if (auto* field = dynamic_cast<TFieldItem*>(&item)) return EditField(editor, *field);
  if (auto* method = dynamic_cast<TMethodItem*>(&item)) return EditMethod(editor, *method);
  if (auto* event = dynamic_cast<TEventItem*>(&item)) return EditEvent(editor, *event);
  if (auto* property = dynamic_cast<TPropertyItem*>(&item)) return EditProperty(editor, *property);
  if (auto* classItem = dynamic_cast<TClassItem*>(&item)) return EditClassifier(editor, *classItem);
  if (auto* delegate = dynamic_cast<TDelegateItem*>(&item)) return EditDelegate(editor, *delegate);
  editor.RaiseNotImplemented(u"Editing this type");
}

}  // namespace qor
