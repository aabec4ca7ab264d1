#include "editing/pascal/operations/entities/PascalEntityEditing.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "codemodel/model/items/ClassItems.h"
#include "codemodel/model/items/CodeItem.h"
#include "codemodel/model/items/MemberItems.h"
#include "codemodel/model/items/ModuleItem.h"
#include "editing/core/EntityChecks.h"
#include "editing/core/ModuleEditor.h"
#include "editing/core/ModuleEditorHooks.h"
#include "editing/core/TextRangeEdits.h"
#include "editing/dialogs/Confirmations.h"
#include "editing/dialogs/DesignerChecks.h"
#include "editing/entities/EntityCommenting.h"
#include "editing/pascal/editor/PascalHeadings.h"
#include "editing/pascal/editor/PascalRoutineItems.h"
#include "editing/pascal/editor/PendingChild.h"
#include "editing/pascal/editor/RavonEditor.h"
#include "editing/pascal/operations/code/PascalRenaming.h"
#include "editing/pascal/operations/entities/PascalEntityRenaming.h"
#include "editing/pascal/operations/members/PascalMemberAdding.h"
#include "editing/pascal/operations/members/PascalMemberPlacement.h"
#include "editing/pascal/operations/members/PascalMethodBodies.h"
#include "editing/pascal/operations/members/PascalProperties.h"
#include "editing/pascal/operations/types/PascalTypeSections.h"
#include "editing/records/EditInfoItems.h"
#include "editing/text/templates/CodeTemplates.h"
#include "editing/tools/TokenList.h"
#include "editing/views/EditorInterfaces.h"
#include "foundation/core/QoExceptions.h"
#include "foundation/core/QoStrUtils.h"
#include "foundation/core/UserQuestions.h"
#include "foundation/forms/Editable.h"
#include "foundation/forms/MessageDialogs.h"
#include "platform/rtl/system/SysUtils.h"

namespace qor {

namespace {

// The entity dialog registered for the item; never the default editor,
// which would answer OK for a dialog the user never saw.
bool RunDialog(TEditable& item, const Char* what) {
  int index = -1;
  const TEditorFactory* factory = TEditorFactory::Instance();
  if (factory == nullptr || factory->FindEditorClass(item.EditorId(), index) == nullptr)
    throw EQoToolsException(Format(kPascalDialogNotAvailable, {String(what)}));
  return item.Edit();
}

TClassItem* OwnerClass(const TCodeItem& item) {
  for (TCodeItem* walk = item.Parent(); walk != nullptr; walk = walk->Parent()) {
    if (auto* classItem = dynamic_cast<TClassItem*>(walk); classItem != nullptr && IsClassLikeKind(walk->Kind()))
      return classItem;
  }
  return nullptr;
}

bool Placed(const TCodeItem& item) { return item.LineNr() >= 0; }

// The prolog lines above the item (comments and attributes).
void PrologLines(const TRavonEditor& editor, const TCodeItem& item, TStringList& lines) {
  lines.Clear();
  if (!item.HasProlog()) return;
  for (int i = item.PrologLine(); i < item.LineNr(); ++i) lines.Add(editor.GetLine(i));
}

// The item's declaration written again where it stands (its trailing
// comments kept); checked by the caller.
void Regenerate(TRavonEditor& editor, TCodeItem& item) {
  if (Placed(item)) editor.UpdateDeclaration(item);
}

// Deletes the item's lines (prolog to last line) and writes its
// declaration at the line place answers (read after the deletion), with
// the prolog lines. The trailing comments of its last line go along.
template <class Place>
int MoveMember(TRavonEditor& editor, TClassItem& classItem, TCodeItem& item, Place place) {
  const THeadingRewrite heading = HeadingRewrite(editor, item);
  if (!heading.Refusal.empty()) throw EQoToolsException(heading.Refusal);
  TStringList prolog;
  PrologLines(editor, item, prolog);
  const int first = item.GetStartLine();
  const int count = item.GetLastLine() - first + 1;
  editor.DeleteLines(&item, first, count);
  item.SetLineNr(kNoLine);
  item.SetPrologLine(kNoLine);
  TPascalMemberPlacement placement(editor);
  const int line = place(placement);
  const int declLine = placement.InsertMember(classItem, item, line, prolog.Count() > 0 ? &prolog : nullptr);
  if (!heading.Tail.empty())
    ReplaceLineText(editor, item.GetLastLine(), editor.GetLine(item.GetLastLine()) + heading.Tail, false);
  return declLine;
}

// The body of an implementation holds code: anything between "begin" and
// "end;" but blanks.
bool BodyHoldsCode(const TRavonEditor& editor, const TProcItem& impl) {
  if (!Placed(impl)) return false;
  const int first = impl.GetHeaderLastLine() + 1;
  const int last = impl.GetLastLine();
  String text;
  for (int i = first; i <= last; ++i) text += Trim(editor.GetLine(i)) + u" ";
  text = Trim(text);
  return !SameText(text, u"begin end;") && !SameText(text, u"begin end");
}

// The implementation's lines and the blank line after them.
void DeleteImplementationLines(TRavonEditor& editor, TProcItem& impl) {
  if (!Placed(impl)) return;
  const int first = impl.GetStartLine();
  int last = impl.GetLastLine();
  if (last + 1 < editor.TextLineCount() && editor.IsBlankLine(last + 1)) ++last;
  editor.DeleteLines(nullptr, first, last - first + 1);
}

// The method's declaration and implementation leave the text and the model.
void DeleteMethodEverywhere(TRavonEditor& editor, TMethodItem& method) {
  TProcItem* impl = method.ImplRef() != &method ? method.ImplRef() : nullptr;
  if (impl != nullptr) {
    DeleteImplementationLines(editor, *impl);
    impl->Detach().reset();
  }
  if (Placed(method)) {
    const int first = method.GetStartLine();
    editor.DeleteLines(nullptr, first, method.GetLastLine() - first + 1);
  }
  method.Detach().reset();
}

void RaiseDesignerOnly(const Char* format, const TCodeItem& item, bool canRename) {
  String text = Format(format, {item.Name()});
  if (canRename) text += u"\r" + String(kOnlyRenamingAllowed);
  throw EQoToolsException(text);
}

// The text of the class's "end" line from "end" to its ";" (quoted
// strings skipped): its start and length in the line, or a start of
// String::npos when the line does not hold "end" and the semicolon alone
// with the hint directives between them (a comment there, or more code on
// the line in front of "end").
std::pair<size_t, size_t> ClassEndSpan(const String& line) {
  constexpr std::pair<size_t, size_t> none{String::npos, 0};
  size_t start = 0;
  while (start < line.size() && (line[start] == u' ' || line[start] == u'\t')) ++start;
  if (line.size() < start + 3 || !SameText(line.substr(start, 3), u"end")) return none;
  if (line.size() > start + 3 && IsIdentChar(line[start + 3])) return none;
  bool quoted = false;
  for (size_t i = start + 3; i < line.size(); ++i) {
    const Char ch = line[i];
    if (ch == u'\'') {
      quoted = !quoted;
    } else if (!quoted) {
      if (ch == u';') return {start, i - start + 1};
      if (ch == u'{' || (ch == u'(' && i + 1 < line.size() && line[i + 1] == u'*') ||
          (ch == u'/' && i + 1 < line.size() && line[i + 1] == u'/'))
        return none;
    }
  }
  return none;
}

// The class's "end" line takes its hint directives and deprecation text;
// what follows the ";" (a comment) stays.
void RewriteClassEnd(TRavonEditor& editor, const TClassItem& classItem) {
  const int last = classItem.GetLastLine();
  const String line = editor.GetLine(last);
  const auto [start, length] = ClassEndSpan(line);
  if (start == String::npos) throw EQoToolsException(Format(kClassEndNotRewritable, {classItem.Name()}));
  const String end =
      u"end" + HintDirectivesSuffix(classItem.GetHintDirectives(), classItem.DeprecatedText(), u" ") + u";";
  ReplaceLineText(editor, last, line.substr(0, start) + end + line.substr(start + length), false);
}

// The module already declares the class forward ("TFoo = class;").
bool HasForwardDeclaration(const TModuleItem& module, const TClassItem& classItem) {
  const String name = BaseTypeName(String(classItem.Name()));
  for (int i = 0; i < module.GetChildCount(); ++i) {
    const TCodeItem* other = module.GetChild(i);
    if (other == &classItem || !Placed(*other) || !SameText(BaseTypeName(String(other->Name())), name)) continue;
    if (const auto* forward = dynamic_cast<const TClassItem*>(other); forward != nullptr && forward->ForwardDecl())
      return true;
    if (const auto* type = dynamic_cast<const TUnhandledTypeItem*>(other);
        type != nullptr && IsForwardDeclarationText(type->TypeText()))
      return true;
  }
  return false;
}

// "TFoo = class;" at the start of the type section that holds classLine
// (forward and full declaration must share one section); the line it
// went to, or -1 when there is no such section.
int InsertForwardDeclaration(TRavonEditor& editor, const TClassItem& classItem, int classLine) {
  const int at = TypeSectionStartFor(editor, classLine);
  if (at < 0) return -1;
  editor.Buffer().Clear();
  editor.Buffer().Add(StringOfChar(u' ', std::max(editor.Options().BlockIndention(), 0)) +
                      Format(u"%s = %s;", {classItem.Name(), ClassKindKeyword(classItem.ClassKind())}));
  editor.InsertBuffer(nullptr, at, true);
  return at;
}

// The text holds a comment or a compiler directive (quoted strings
// skipped).
bool HoldsComment(const String& text) {
  bool quoted = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const Char ch = text[i];
    if (ch == u'\'') {
      quoted = !quoted;
    } else if (!quoted && (ch == u'{' || (ch == u'(' && i + 1 < text.size() && text[i + 1] == u'*') ||
                           (ch == u'/' && i + 1 < text.size() && text[i + 1] == u'/'))) {
      return true;
    }
  }
  return false;
}

// An access method kept whose body the dialog's snippet replaces: the
// lines between the implementation's "begin" and "end;" lines.
struct TBodyRefill {
  TProcItem* Impl = nullptr;
  TStringList Lines;
};

// The refill of the access method named spec by the snippet (of type
// snippetType) chosen in the dialog; none without a snippet, an
// implementation or snippet text. A body that is not written as "begin"
// and "end;" on lines of their own, or that holds a comment or a directive
// the snippet would drop, refuses the edit (called before its first write).
std::unique_ptr<TBodyRefill> PlanBodyRefill(TRavonEditor& editor, TClassItem& classItem, TPropertyItem& property,
                                            const String& spec, const Char* snippetType, const String& snippet) {
  if (IsBlankText(snippet) || spec.empty()) return nullptr;
  auto* method = dynamic_cast<TMethodItem*>(classItem.FindChild(spec, TCodeItems{ckMethod}));
  TProcItem* impl = method != nullptr && method->ImplRef() != method ? method->ImplRef() : nullptr;
  if (impl == nullptr || !Placed(*impl)) return nullptr;
  auto refill = std::make_unique<TBodyRefill>();
  TStringList macros;
  PascalPropertyMacros(property, macros);
  ExpandCodeSnippet(editor, snippetType, snippet, refill->Lines, &macros);
  while (refill->Lines.Count() > 0 && IsBlankText(refill->Lines.Get(0))) refill->Lines.Delete(0);
  while (refill->Lines.Count() > 0 && IsBlankText(refill->Lines.Get(refill->Lines.Count() - 1)))
    refill->Lines.Delete(refill->Lines.Count() - 1);
  if (refill->Lines.Count() == 0) return nullptr;
  const int begin = impl->GetBodyStartLine();
  const int end = impl->GetLastLine();
  bool plain =
      begin < end && SameText(Trim(editor.GetLine(begin)), u"begin") && SameText(Trim(editor.GetLine(end)), u"end;");
  for (int i = begin + 1; plain && i < end; ++i) plain = !HoldsComment(editor.GetLine(i));
  if (!plain) throw EQoToolsException(Format(kAccessorBodyNotReplaceable, {spec}));
  refill->Impl = impl;
  return refill;
}

void ApplyBodyRefill(TRavonEditor& editor, const TBodyRefill& refill) {
  const int begin = refill.Impl->GetBodyStartLine();
  const int end = refill.Impl->GetLastLine();
  const String indent =
      StringOfChar(u' ', GetLineIndent(editor, refill.Impl->LineNr()) + editor.Options().BlockIndention());
  editor.DeleteLines(nullptr, begin + 1, end - begin - 1);
  editor.Buffer().Clear();
  for (int i = 0; i < refill.Lines.Count(); ++i) editor.Buffer().Add(indent + refill.Lines.Get(i));
  editor.InsertBuffer(nullptr, begin + 1, true);
  editor.EditResult().AddSelectedLine(begin + 1);
}

// The specifiers of property completion's defaults: the state field, the
// access method, or none.
void SetCompletedSpecifiers(TPropertyItem& property, const TPascalPropertyEditLinks& links) {
  const auto spec = [&property](TRWAccessEx access, bool reader) -> String {
    if (access == rwField) return property.StateFieldNameFor();
    if (access == rwMethod) return reader ? property.GetReadMethodName() : property.GetWriteMethodName();
    return String();
  };
  property.SetReadSpec(spec(links.ReadAccess, true));
  property.SetWriteSpec(spec(links.WriteAccess, false));
}

// The prolog editor the dialog edits the entity's documentation through.
std::unique_ptr<IPrologEditor> EntityPrologEditor(TRavonEditor& editor, TCodeItem& entity, TCodeItem& copy) {
  if (const auto& make = ModuleEditorHooks().MakeEntityPrologEditor) {
    if (std::unique_ptr<IPrologEditor> prolog = make(editor, entity, copy)) return prolog;
  }
  return editor.CreatePrologEditor(entity);
}

// After OK: the prolog rendered at the entity's indentation replaces the
// entity's prolog lines when the dialog changed it.
void WriteBackProlog(TRavonEditor& editor, TCodeItem& entity, IPrologEditor& prolog) {
  prolog.UpdateLines(-2);
  if (prolog.IsModified()) ReplaceItemProlog(editor, entity, prolog.Lines());
}

}  // namespace

// ---- the dispatch ------------------------------------------------------------------------

void EditPascalItem(TRavonEditor& editor, TCodeItem& item) {
  if (auto* field = dynamic_cast<TFieldItem*>(&item)) return EditField(editor, *field);
  if (auto* method = dynamic_cast<TMethodItem*>(&item)) return EditMethod(editor, *method);
  if (auto* property = dynamic_cast<TPropertyItem*>(&item)) return EditProperty(editor, *property);
  if (auto* clause = dynamic_cast<TResClauseItem*>(&item)) return EditResClause(editor, *clause);
  if (auto* classItem = dynamic_cast<TClassItem*>(&item); classItem != nullptr && IsClassLikeKind(item.Kind()))
    return EditClass(editor, *classItem);
  if (auto* delegate = dynamic_cast<TDelegateItem*>(&item)) return EditDelegate(editor, *delegate);
  editor.TPascalModuleEditor::EditItem(&item);
}

bool CanEditPascalEntity(const TRavonEditor& editor, const TCodeItem* item) {
  if (item == nullptr) return false;
  return CanEditEntity(static_cast<const TModuleEditor&>(editor), item) || item->Kind() == ckUnhandledType;
}

// ---- classes -------------------------------------------------------------------------------

void EditClass(TRavonEditor& editor, TClassItem& classItem) {
  TDesignerInterface* designer = editor.Designer();
  if (designer != nullptr && classItem.Kind() == ckClass && designer->IsDesignedClass(String(classItem.Name())))
    RaiseDesignerOnly(kCannotEditDesignerClass, classItem, (designer->Capabilities() & kDesignerRenamesClass) != 0);
  if (!Placed(classItem) || classItem.Stub()) RaiseBadFormatted(&classItem);
  TModuleItem* module = editor.GetModuleItem();
  const bool moduleLevel = classItem.Parent() == module;
  TEditTransaction transaction(editor);
  CheckHeadingRewritable(editor, classItem);
  TCodeItem& parent = *classItem.Parent();
  TPendingChild<TClassItem> copy(parent, std::make_unique<TClassItem>());
  copy->SetClassKind(classItem.ClassKind());
  copy->AssignDeclaration(classItem);
  copy->SetForwardDecl(false);
  const String oldName = String(classItem.Name());
  const TVisibility oldVisibility = classItem.Visibility();
  const std::unique_ptr<IPrologEditor> prolog = EntityPrologEditor(editor, classItem, *copy);
  if (!RunDialog(*copy, u"class")) return;
  if (!moduleLevel) {
    copy->SetVisibility(oldVisibility);
    copy->SetForwardDecl(false);
  }
  const bool movePart = moduleLevel && kImplementationSectionVisibilities.Contains(copy->Visibility()) !=
                                           kImplementationSectionVisibilities.Contains(oldVisibility);
  const bool hintsChanged = copy->GetHintDirectives() != classItem.GetHintDirectives() ||
                            copy->DeprecatedText() != classItem.DeprecatedText();
  // The "end" line is rewritten below: checked before the first write.
  if (hintsChanged && classItem.Normalized() &&
      ClassEndSpan(editor.GetLine(classItem.GetLastLine())).first == String::npos)
    throw EQoToolsException(Format(kClassEndNotRewritable, {classItem.Name()}));
  const bool addForward = copy->ForwardDecl() && !HasForwardDeclaration(*module, classItem);
  // The forward line opens the class's type section: a section that starts
  // on the class's own line ("type TFoo = class") has no line to put it on.
  if (addForward && !movePart && TypeSectionStartFor(editor, classItem.GetStartLine()) < 0)
    throw EQoToolsException(Format(kForwardDeclarationNoSection, {classItem.Name()}));
  // A class in short form gets a body ("end" with the directives it had).
  WriteBackProlog(editor, classItem, *prolog);
  const bool hadBody = classItem.Normalized();
  TPascalMemberPlacement(editor).EnsureClassBody(classItem);
  classItem.AssignDeclaration(*copy);
  classItem.SetForwardDecl(false);
  // The class keeps its part until the new place is found.
  classItem.SetVisibility(oldVisibility);
  editor.UpdateDeclaration(classItem);
  if (hintsChanged || !hadBody) RewriteClassEnd(editor, classItem);
  RenameClassReferences(editor, classItem, oldName, false, String(classItem.Name()));
  if (!movePart) {
    if (addForward) InsertForwardDeclaration(editor, classItem, classItem.GetStartLine());
    editor.EditResult().SetFocusLine(classItem.LineNr());
    return;
  }
  // The declaration moves to the other part: with "type" in front unless
  // it lands inside a type section (a forward declaration and its class
  // must stay in one section).
  const int first = classItem.GetStartLine();
  int last = classItem.GetLastLine();
  if (last + 1 < editor.TextLineCount() && editor.IsBlankLine(last + 1)) ++last;
  int target = editor.TypeInsertLine(*copy);
  classItem.SetVisibility(copy->Visibility());
  TStringList buffer;
  const bool needsType = !InTypeSection(editor, target);
  if (editor.IsBlankLine(target))
    ++target;
  else if (target > 0 && !editor.IsBlankLine(target - 1))
    buffer.Add(String());
  if (needsType) buffer.Add(u"type");
  for (int i = first; i <= last; ++i) buffer.Add(editor.GetLine(i));
  if (!editor.IsBlankLine(last)) buffer.Add(String());
  const int count = last - first + 1;
  const auto insert = [&editor, &buffer](int at) {
    editor.Buffer().Assign(buffer);
    editor.InsertBuffer(nullptr, at, false);
  };
  if (target > last) {
    insert(target);
    editor.DeleteLines(nullptr, first, count);
    target -= count;
  } else {
    editor.DeleteLines(nullptr, first, count);
    insert(target);
  }
  int classLine = target + (buffer.Count() > 0 && buffer.Get(0).empty() ? 1 : 0) + (needsType ? 1 : 0);
  if (addForward) {
    const int forwardLine = InsertForwardDeclaration(editor, classItem, classLine);
    if (forwardLine >= 0) ++classLine;
  }
  editor.EditResult().SetFocusLine(classLine);
  editor.EditResult().AddSelectedLine(classLine);
}

void EditDelegate(TRavonEditor& editor, TDelegateItem& delegate) {
  if (!Placed(delegate)) RaiseBadFormatted(&delegate);
  TEditTransaction transaction(editor);
  CheckHeadingRewritable(editor, delegate);
  TPendingChild<TDelegateItem> copy(*delegate.Parent(), std::make_unique<TDelegateItem>());
  copy->AssignDeclaration(delegate);
  const String oldName = String(delegate.Name());
  const std::unique_ptr<IPrologEditor> prolog = EntityPrologEditor(editor, delegate, *copy);
  if (!RunDialog(*copy, u"delegate")) return;
  WriteBackProlog(editor, delegate, *prolog);
  delegate.AssignDeclaration(*copy);
  editor.UpdateDeclaration(delegate);
  editor.EditResult().AddSelectedLine(delegate.LineNr());
  RenameTypeReferences(editor, &delegate, oldName, String(delegate.Name()));
}

// ---- fields --------------------------------------------------------------------------------

void EditField(TRavonEditor& editor, TFieldItem& field) {
  TDesignerInterface* designer = editor.Designer();
  if (designer != nullptr && designer->IsComponentField(&field))
    RaiseDesignerOnly(kCannotEditComponent, field, (designer->Capabilities() & kDesignerRenamesComponents) != 0);
  TClassItem* classItem = OwnerClass(field);
  if (!Placed(field) || classItem == nullptr) RaiseBadFormatted(&field);
  TEditTransaction transaction(editor);
  CheckHeadingRewritable(editor, field);
  TPendingChild<TFieldEditInfo> copy(*classItem, std::make_unique<TFieldEditInfo>(designer));
  copy->AssignDeclaration(field);
  const String oldName = String(field.Name());
  const std::unique_ptr<IPrologEditor> prolog = EntityPrologEditor(editor, field, *copy);
  if (!RunDialog(*copy, u"field")) return;
  copy->SetVisibility(TPascalMemberPlacement::AdjustedVisibility(*classItem, copy->Visibility()));
  if (copy->CreationalData != nullptr) editor.ApplyCreationalCode(copy->CreationalData.get());
  WriteBackProlog(editor, field, *prolog);
  const bool moves = copy->Visibility() != field.Visibility() || copy->FieldKind() != field.FieldKind();
  field.AssignDeclaration(*copy);
  int line = field.LineNr();
  if (!moves) {
    Regenerate(editor, field);
  } else {
    line = MoveMember(editor, *classItem, field, [&](TPascalMemberPlacement& placement) {
      placement.EnsureClassBody(*classItem);
      return placement.FieldInsertLine(*classItem, field.FieldKind(), String(field.Name()), field.Visibility());
    });
  }
  RenameFieldReferences(editor, field, oldName, String(field.Name()));
  editor.EditResult().AddSelectedLine(line);
}

// ---- methods -------------------------------------------------------------------------------

void RemoveImplementation(TRavonEditor& editor, TMethodItem& method) {
  TProcItem* impl = method.ImplRef() != &method ? method.ImplRef() : nullptr;
  if (impl == nullptr || !Placed(*impl)) return;
  TEditTransaction transaction(editor);
  if (!BodyHoldsCode(editor, *impl) ||
      AskUser(Format(kRemoveMethodImplementation, {method.Name()}), TMsgDlgType::mtConfirmation, mbYesNo) == mrYes) {
    DeleteImplementationLines(editor, *impl);
    impl->Detach().reset();
    return;
  }
  const int first = impl->GetStartLine();
  const int last = impl->GetLastLine();
  CommentOutEntity(editor, impl);
  if (editor.EditorInterface() != nullptr) editor.EditorInterface()->SelectLines(first, last);
}

void DeleteAccessMethod(TRavonEditor& editor, TMethodItem& method) {
  TProcItem* impl = method.ImplRef() != &method ? method.ImplRef() : nullptr;
  TEditTransaction transaction(editor);
  if (impl != nullptr && BodyHoldsCode(editor, *impl)) {
    TModuleEditorOptions& options = editor.Options();
    switch (options.AccessMethodDelMode()) {
      case dmLeave: return;
      case dmDelete: break;
      case dmAsk: {
        bool dontAsk = false;
        const TModalResult answer =
            AskUserWithCheckBox(Format(kAccessMethodStillHasCode, {method.Name()}), TMsgDlgType::mtConfirmation,
                                TMsgDlgButtons{TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo}, kDontAskMeAgain, dontAsk);
        if (dontAsk) options.SetAccessMethodDelMode(answer == mrYes ? dmDelete : dmLeave);
        if (answer != mrYes) return;
        break;
      }
    }
  }
  DeleteMethodEverywhere(editor, method);
}

void EditMethod(TRavonEditor& editor, TMethodItem& method) {
  TMethodItem* decl = &method;
  if (auto* linked = dynamic_cast<TMethodItem*>(method.DeclRef()); linked != nullptr) decl = linked;
  // A method written only as an implementation has no declaration, or a
  // placeholder the parser made for it.
  TMethodItem* stub = decl->Stub() ? decl : nullptr;
  const bool declared = stub == nullptr && dynamic_cast<TMethodImplItem*>(decl) == nullptr;
  TProcItem* impl = nullptr;
  if (declared)
    impl = decl->ImplRef() != decl ? decl->ImplRef() : nullptr;
  else
    impl = stub != nullptr && stub->ImplRef() != nullptr ? stub->ImplRef() : &method;
  TClassItem* classItem = nullptr;
  if (declared || stub != nullptr) {
    classItem = OwnerClass(*decl);
  } else if (TModuleItem* module = editor.GetModuleItem()) {
    const String base = BaseTypeName(String(static_cast<TMethodImplItem*>(decl)->BaseClass()));
    classItem = dynamic_cast<TClassItem*>(module->FindChild(base, kClassLikeKinds));
  }
  if (classItem == nullptr || !Placed(declared ? *decl : *impl)) RaiseBadFormatted(decl);
  const TProcItem& source = declared ? static_cast<const TProcItem&>(*decl) : *impl;
  TDesignerInterface* designer = editor.Designer();
  if (designer != nullptr && declared && designer->IsAssignedEventHandler(decl))
    throw EQoToolsException(Format(kEventHandlerIsWired, {decl->Name()}));
  TEditTransaction transaction(editor);
  if (declared) CheckHeadingRewritable(editor, *decl);
  if (impl != nullptr && Placed(*impl)) CheckHeadingRewritable(editor, *impl);
  TPascalMemberPlacement placement(editor);
  const bool sorted = editor.Options().InsertMembersSorted();
  TPendingChild<TMethodInfoItem> copy(*classItem, std::make_unique<TMethodInfoItem>(!sorted, mimEdit));
  copy->AssignDeclaration(source);
  copy->SetName(BaseTypeName(String(source.Name())));
  copy->SetMethodKind(source.MethodKind());
  copy->SetParameters(source.Parameters());
  copy->SetDataName(source.DataNameField());
  copy->SetDirectives(source.Directives());
  copy->SetCallConvention(source.CallConvention());
  if (!declared) copy->SetVisibility(placement.AdjustedVisibility(*classItem, scPrivate));
  if (impl == nullptr && decl->NeedsImplementation()) copy->BodySnippet = kDefaultMethodBodySnippet;
  const String oldName = String(copy->Name());
  const TVisibility oldVisibility = decl->Visibility();
  TCodeItem& documented = declared ? static_cast<TCodeItem&>(*decl) : *impl;
  const std::unique_ptr<IPrologEditor> prolog = EntityPrologEditor(editor, documented, *copy);
  if (!RunDialog(*copy, u"method")) return;
  copy->SetVisibility(placement.AdjustedVisibility(*classItem, copy->Visibility()));
  // A handler renamed in letter case only: the designer renames it, so
  // that the form names it as the code does.
  const String newName = String(copy->Name());
  if (designer != nullptr && declared && newName != oldName && SameText(newName, oldName) &&
      designer->IsEventHandler(decl) && (designer->Capabilities() & kDesignerRenamesEventHandlers) != 0 &&
      !designer->RenameEventHandler(String(classItem->Name()), oldName, newName))
    throw EQoToolsException(Format(kDesignerRefusedHandlerRename, {oldName, newName}));

  // Parameter renames the user confirms reach the body and the prolog.
  TStringList renames;
  for (const auto& [from, to] : copy->Renames) renames.Add(from + u"=" + to);
  const bool renameParameters = renames.Count() > 0 && ConfirmParameterRenames(editor, renames);
  const TIntelliReplaceOptions* replace = editor.Options().IntelliReplaceOptions();
  const bool plainText = replace != nullptr && replace->PlainText();
  const bool includeProlog = replace != nullptr && replace->IncludeProlog();

  WriteBackProlog(editor, documented, *prolog);
  TMethodItem* target = decl;
  if (!declared) {
    // A method with an implementation alone gets a declaration.
    placement.EnsureClassBody(*classItem);
    TMethodItem* added = stub;
    if (added != nullptr)
      added->SetStub(false);
    else
      added = classItem->AddChild(std::make_unique<TMethodItem>());
    added->AssignDeclaration(*copy);
    added->SetMethodKind(copy->MethodKind());
    added->SetParameters(copy->Parameters());
    added->SetDataName(copy->DataNameField());
    added->SetDirectives(copy->Directives());
    added->SetCallConvention(copy->CallConvention());
    const int at =
        placement.MethodInsertLine(*classItem, added->Visibility(), added->MethodKind(), String(added->Name()));
    editor.EditResult().AddSelectedLine(placement.InsertMember(*classItem, *added, at, nullptr));
    added->SetImplRef(impl);
    impl->SetDeclRef(added);
    target = added;
  } else {
    target->AssignDeclaration(*copy);
    target->SetMethodKind(copy->MethodKind());
    target->SetParameters(copy->Parameters());
    target->SetDataName(copy->DataNameField());
    target->SetDirectives(copy->Directives());
    target->SetCallConvention(copy->CallConvention());
    if (target->Visibility() == oldVisibility) {
      Regenerate(editor, *target);
      editor.EditResult().AddSelectedLine(target->LineNr());
    } else {
      editor.EditResult().AddSelectedLine(MoveMember(editor, *classItem, *target, [&](TPascalMemberPlacement& p) {
        return p.MethodInsertLine(*classItem, target->Visibility(), target->MethodKind(), String(target->Name()));
      }));
    }
  }
  if (renameParameters) {
    for (const auto& [from, to] : copy->Renames) {
      RenameInBody(editor, *target, from, plainText, to);
      if (includeProlog) RenameInProlog(editor, *target, from, plainText, to);
    }
  }
  impl = target->ImplRef() != target ? target->ImplRef() : nullptr;
  if (target->NeedsImplementation() && impl == nullptr) {
    // The body of the snippet the dialog chose (the default body without
    // one).
    const String body = copy->BodySnippet.empty()
                            ? NewMethodBody(editor, *target)
                            : SnippetMethodBody(editor, *target, copy->BodySnippet, copy->AddToDo, true);
    placement.AddImplementation(*classItem, *target, true, -1, body);
  } else if (!target->NeedsImplementation() && impl != nullptr) {
    RemoveImplementation(editor, *target);
  } else if (impl != nullptr && Placed(*impl)) {
    CopyDeclarationToImplementation(*target, *impl);
    impl->SetName(BaseTypeName(String(target->Name())));
    editor.UpdateDeclaration(*impl);
    // A snippet chosen in the dialog goes in front of the body's "end;".
    if (!IsBlankText(copy->BodySnippet))
      TPascalMemberAdder(editor).AddMethodImplementations(TEntityList{target}, copy->BodySnippet);
  }
  // The other methods of the name become overloads when the dialog says so.
  if (copy->MarkOverloads) MarkSameNameOverloads(editor, *classItem, target->Name(), target);
  RenameMethodReferences(editor, *target, oldName, String(target->Name()));
}

// ---- properties and events -----------------------------------------------------------------

void EditProperty(TRavonEditor& editor, TPropertyItem& property) {
  TClassItem* classItem = OwnerClass(property);
  if (!Placed(property) || classItem == nullptr) RaiseBadFormatted(&property);
  const bool event = property.Kind() == ckEvent;
  TEditTransaction transaction(editor);
  CheckHeadingRewritable(editor, property);
  std::unique_ptr<TPropertyItem> made;
  if (event)
    made = std::make_unique<TPascalEventInfoItem>();
  else
    made = std::make_unique<TPropertyEditInfo>(editor.Designer());
  TPendingChild<TPropertyItem> copy(*classItem, std::move(made));
  copy->AssignDeclaration(property);
  const String oldName = String(property.Name());
  const String oldRead = property.ReadSpec();
  const String oldWrite = property.WriteSpec();
  const bool wasStatic = property.IsStaticProperty();
  // A property without access (not an override redeclaration) is offered
  // the accessor defaults of a new one.
  bool completed = false;
  if (!event && oldRead.empty() && oldWrite.empty() && !property.HasPropertyDirective(prOverride) &&
      ConfirmPropertyCompletion(editor, oldName)) {
    InitPropertyLinks(*classItem, PascalEditLinks(*copy));
    completed = true;
  }
  const std::unique_ptr<IPrologEditor> prolog = EntityPrologEditor(editor, property, *copy);
  if (!RunDialog(*copy, event ? u"event" : u"property")) return;
  copy->SetVisibility(TPascalMemberPlacement::AdjustedVisibility(*classItem, copy->Visibility()));
  TPascalPropertyEditLinks& links = PascalEditLinks(*copy);
  if (completed && copy->ReadSpec().empty() && copy->WriteSpec().empty()) SetCompletedSpecifiers(*copy, links);
  const String newRead = copy->ReadSpec();
  const String newWrite = copy->WriteSpec();
  // The kept access methods whose bodies the chosen snippets replace.
  const std::unique_ptr<TBodyRefill> setterRefill =
      SameText(oldWrite, newWrite)
          ? PlanBodyRefill(editor, *classItem, *copy, newWrite, kPropertySetterSnippetType, links.SetterSnippet)
          : nullptr;
  const std::unique_ptr<TBodyRefill> getterRefill =
      SameText(oldRead, newRead)
          ? PlanBodyRefill(editor, *classItem, *copy, newRead, kPropertyGetterSnippetType, links.GetterSnippet)
          : nullptr;

  // The state field the property keeps follows its static flag: a class
  // property reads a class field, an instance property an instance field
  // (a class field an instance property had before may stay). Checked
  // before the first write.
  TFieldItem* movedField = nullptr;
  const TFieldKind wantedKind = copy->IsStaticProperty() ? fkStatic : fkInstance;
  for (const String& spec : {newRead, newWrite}) {
    if (spec.empty() || (!SameText(spec, oldRead) && !SameText(spec, oldWrite))) continue;
    auto* field = dynamic_cast<TFieldItem*>(classItem->FindChild(spec, TCodeItems{ckField}));
    if (field == nullptr || !Placed(*field) || field == movedField) continue;
    if (field->FieldKind() != fkInstance && field->FieldKind() != fkStatic) continue;
    if (field->FieldKind() == wantedKind || (!wasStatic && field->FieldKind() == fkStatic)) continue;
    CheckHeadingRewritable(editor, *field);
    movedField = field;
  }

  WriteBackProlog(editor, property, *prolog);
  if (auto* info = dynamic_cast<TPropertyEditInfo*>(copy.operator->());
      info != nullptr && info->CreationalData != nullptr)
    editor.ApplyCreationalCode(info->CreationalData.get());

  // The accessors the property now names and the class lacks.
  // Only a specifier the dialog changed: one the property had may name an
  // inherited member.
  const auto lacks = [&](const String& spec) {
    return !spec.empty() && !SameText(spec, oldRead) && !SameText(spec, oldWrite) &&
           classItem->FindChild(spec) == nullptr;
  };
  if ((lacks(newRead) && SameText(newRead, copy->StateFieldNameFor())) ||
      (lacks(newWrite) && SameText(newWrite, copy->StateFieldNameFor())) ||
      (links.CreateStateField && lacks(copy->StateFieldNameFor())))
    AddStateField(editor, *classItem, *copy);
  if (lacks(newRead) && SameText(newRead, copy->GetReadMethodName())) AddGetter(editor, *classItem, *copy, false);
  if (lacks(newWrite) && SameText(newWrite, copy->GetWriteMethodName())) AddSetter(editor, *classItem, *copy, false);

  // The access methods and the state field given up.
  const auto givenUp = [&](const String& old) {
    return !old.empty() && !SameText(old, newRead) && !SameText(old, newWrite);
  };
  for (const String& old : {oldWrite, oldRead}) {
    if (!givenUp(old)) continue;
    TCodeItem* member = classItem->FindChild(old);
    if (auto* method = dynamic_cast<TMethodItem*>(member)) {
      DeleteAccessMethod(editor, *method);
    } else if (auto* field = dynamic_cast<TFieldItem*>(member); field != nullptr && Placed(*field)) {
      const int first = field->GetStartLine();
      editor.DeleteLines(nullptr, first, field->GetLastLine() - first + 1);
      field->Detach().reset();
    }
  }

  if (setterRefill != nullptr) ApplyBodyRefill(editor, *setterRefill);
  if (getterRefill != nullptr) ApplyBodyRefill(editor, *getterRefill);
  if (movedField != nullptr) {
    movedField->SetFieldKind(wantedKind);
    const TVisibility visibility = movedField->Visibility();
    editor.EditResult().AddSelectedLine(
        MoveMember(editor, *classItem, *movedField, [&](TPascalMemberPlacement& placement) {
          return placement.FieldInsertLine(*classItem, wantedKind, String(movedField->Name()), visibility);
        }));
  }

  property.AssignDeclaration(*copy);
  int line = property.LineNr();
  if (copy->Visibility() == property.Visibility()) {
    Regenerate(editor, property);
  } else {
    line = MoveMember(editor, *classItem, property, [&](TPascalMemberPlacement& placement) {
      return placement.PropertyInsertLine(*classItem, property.Visibility(), property.Kind(), String(property.Name()));
    });
  }
  editor.EditResult().AddSelectedLine(line);
  RenamePropertyReferences(editor, property, oldName, String(property.Name()));
}

// ---- resolution clauses --------------------------------------------------------------------

void EditResClause(TRavonEditor& editor, TResClauseItem& clause) {
  TClassItem* classItem = OwnerClass(clause);
  if (!Placed(clause) || classItem == nullptr) RaiseBadFormatted(&clause);
  TEditTransaction transaction(editor);
  CheckHeadingRewritable(editor, clause);
  TPendingChild<TResClauseItem> copy(*classItem, std::make_unique<TResClauseItem>());
  copy->AssignDeclaration(clause);
  if (!RunDialog(*copy, u"resolution clause")) return;
  const bool moves = copy->Visibility() != clause.Visibility();
  clause.AssignDeclaration(*copy);
  int line = clause.LineNr();
  if (!moves) {
    Regenerate(editor, clause);
  } else {
    line = MoveMember(editor, *classItem, clause, [&](TPascalMemberPlacement& placement) {
      return placement.ResClauseInsertLine(*classItem, clause.Visibility());
    });
  }
  editor.EditResult().AddSelectedLine(line);
  const String implementing = clause.ImplMethod();
  if (implementing.empty() || classItem->FindChild(implementing, TCodeItems{ckMethod}) != nullptr) return;
  if (AskUser(Format(kImplementingMethodNotFound, {implementing}), TMsgDlgType::mtConfirmation, mbYesNo) != mrYes)
    return;
  editor.AddMemberToClass(classItem, ckMethod, implementing);
}

}  // namespace qor
