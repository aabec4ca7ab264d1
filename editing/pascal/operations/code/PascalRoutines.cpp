#include "editing/pascal/operations/code/PascalRoutines.h"

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <vector>

#include "codemodel/language/IdentValidators.h"
#include "codemodel/lex/PascalTokenizer.h"
#include "codemodel/lex/Tokenizers.h"
#include "codemodel/model/items/ClassItems.h"
#include "codemodel/model/items/CodeItem.h"
#include "codemodel/model/items/MemberItems.h"
#include "codemodel/model/items/ModuleItem.h"
#include "editing/core/CaretTargets.h"
#include "editing/core/TextRangeEdits.h"
#include "editing/dialogs/Confirmations.h"
#include "editing/entities/EntityDeletion.h"
#include "editing/pascal/editor/PascalHeadings.h"
#include "editing/pascal/editor/PascalIdentifiers.h"
#include "editing/pascal/editor/PascalModuleEditor.h"
#include "editing/pascal/editor/PascalParamDetection.h"
#include "editing/pascal/editor/PascalRoutineItems.h"
#include "editing/pascal/operations/code/PascalRenaming.h"
#include "editing/pascal/operations/members/PascalMethodBodies.h"
#include "editing/pascal/operations/uses/UsesClauses.h"
#include "editing/records/EditInfoItems.h"
#include "editing/records/EditResult.h"
#include "editing/records/ModuleEditorOptions.h"
#include "editing/tools/LineWrapping.h"
#include "editing/tools/TokenList.h"
#include "editing/views/EditorInterfaces.h"
#include "foundation/core/QoExceptions.h"
#include "foundation/core/QoStrUtils.h"
#include "foundation/core/UserQuestions.h"
#include "platform/rtl/system/SysUtils.h"

namespace qor {

namespace {

// The directives a declaration of the interface section keeps of a routine
// that had none, and that an implementation keeps of the declaration it
// loses: what a routine's only heading must say.
constexpr TMethodDirectives kSoleHeadingDirectives{pdOverload, pdUnsafe, pdInline};

// The first line (0-based) of the routine's heading that holds a compiler
// directive; -1 when none. A heading copied from such a one would hold one
// branch of its conditional parts only.
int DirectiveLineOfHeading(const TPascalModuleEditor& editor, const TProcItem& proc) {
  const TStrings* lines = editor.TextLines();
  if (lines == nullptr || proc.LineNr() < 0 || proc.LineNr() >= lines->Count()) return -1;
  TStringList heading;
  const int last = std::min(std::max(proc.GetHeaderLastLine(), proc.LineNr()), lines->Count() - 1);
  for (int i = proc.LineNr(); i <= last; ++i) heading.Add(lines->Get(i));
  try {
    TPascalTokenizer tokenizer(heading);
    tokenizer.SetTolerateInvalid(true);
    for (TTokenKind kind = tokenizer.NextToken(); kind != TTokenKind::End; kind = tokenizer.NextToken())
      if (kind == TTokenKind::Directive) return proc.LineNr() + tokenizer.LineNo() - 1;
  } catch (const Exception&) {
    return proc.LineNr();  // text the tokenizer cannot read counts as holding one
  }
  return -1;
}

bool IsValidRoutineName(const TCodeItem& owner, const String& name) {
  if (name.empty()) return false;
  const std::shared_ptr<TIdentifierValidator> validator = owner.GetIdentifierValidator();
  if (validator != nullptr) return validator->IsValidIdentifier(name);
  return TPascalIdentValidator().IsValidIdentifier(name);
}

// The declaration and implementation of a stand-alone routine. A routine
// that occurs once is its own implementation (a forward declaration without
// one is a declaration). False for an unplaced or badly formed routine.
bool RoutinePair(TProcItem& proc, TProcItem*& decl, TProcItem*& impl) {
  if (proc.GetBadFormat() || proc.LineNr() < 0) return false;
  if (const std::optional<TRoutinePair> pair = DeclarationAndImplementation(proc)) {
    decl = pair->Declaration;
    impl = pair->Implementation;
    return true;
  }
  if (proc.HasDirective(pdForward)) {
    decl = &proc;
    impl = nullptr;
  } else {
    decl = nullptr;
    impl = &proc;
  }
  return true;
}

std::unique_ptr<TProcData> CopyRoutine(const TProcItem& source, TCodeItem* owner) {
  auto copy = std::make_unique<TProcData>();
  copy->Assign(source);
  copy->SetDeclRef(nullptr);
  copy->SetImplRef(nullptr);
  copy->SetOwnerOverride(owner);
  return copy;
}

// The trailing "Event" (ignoring case) and then a leading "T" go.
String NameFromDelegate(const String& delegateName) {
  String name = delegateName;
  static constexpr StringView kEvent = u"Event";
  if (name.size() >= kEvent.size() && AnsiSameText(name.substr(name.size() - kEvent.size()), String(kEvent))) {
    const size_t cut = name.size() - kEvent.size();
    // Never between the two halves of a surrogate pair.
    if (cut == 0 || !(name[cut - 1] >= 0xD800 && name[cut - 1] <= 0xDBFF)) name.resize(cut);
  }
  if (!name.empty() && (name[0] == u'T' || name[0] == u't')) name.erase(0, 1);
  return name;
}

// An implementation that is about to be its routine's only heading takes
// what that heading must carry from the declaration that goes.
void KeepSoleHeadingParts(const TProcItem& decl, TProcItem& impl) {
  TMethodDirectives directives = impl.Directives();
  for (TMethodDirective d : {pdOverload, pdUnsafe, pdInline})
    if (decl.HasDirective(d)) directives.Include(d);
  impl.SetDirectives(directives);
  impl.SetCallConvention(decl.CallConvention());
  impl.SetHintDirectives(decl.HintDirectivesField());
  impl.SetDeprecatedText(decl.DeprecatedText());
}

// The declaration's lines and the blank line after it go; its prolog
// lines stay.
void DeleteDeclarationKeepingProlog(TPascalModuleEditor& editor, TProcItem& decl) {
  const int count = editor.TextLineCount();
  const int first = decl.LineNr();
  if (first < 0 || first >= count) return;
  int last = std::clamp(std::max(decl.GetLastLine(), first), first, count - 1);
  if (last + 1 < count && editor.IsBlankLine(last + 1)) ++last;
  editor.DeleteLines(&decl, first, last - first + 1);
}

}  // namespace

void DefaultRoutineBody(TPascalModuleEditor& editor, const TProcItem& proc, String& text) {
  const TMethodKind kind = proc.MethodKind();
  text = (kind == mkFunction || kind == mkOperator) ? String(u"Result := ;") : String();
  text = PrependToDoText(editor, text, String(proc.Name()));
}

void FillRoutineFromSelection(TPascalModuleEditor& editor, TProcItem& proc) {
  try {
    int line = 0;
    int column = 0;
    TProcItem* atCaret = nullptr;
    if (!editor.GetProcAtCursor(line, column, atCaret) || atCaret == nullptr) return;
    const TStrings* lines = editor.TextLines();
    if (lines == nullptr || line < 0 || line >= lines->Count()) return;
    // The call's name is the identifier at the caret, or just before it.
    const String text = lines->Get(line);
    size_t start = std::min(static_cast<size_t>(std::max(column, 0)), text.size());
    while (start > 0 && IsIdentChar(text[start - 1])) --start;
    TPascalValueParamParser parser;
    parser.Parse(*lines, line, static_cast<int>(start));
    TPascalParamDetector detector(editor, atCaret, proc.GetOwnerItem());
    detector.SetArguments(parser.Arguments());
    proc.SetParameters(detector.Params().GetText());
    TPascalAssignmentAnalyzer analyzer(*lines);
    analyzer.Analyze(line);
    if (analyzer.HasAssignment() && analyzer.IsInExpression(line, column)) {
      proc.SetMethodKind(mkFunction);
      proc.SetDataName(detector.ParamDeclaration(Trim(analyzer.AssignedText())));
    }
  } catch (const std::logic_error&) {
    throw;  // a programming error is never taken for "found nothing"
  } catch (const std::exception&) {
    String word;
    if (editor.EditorInterface() != nullptr) editor.EditorInterface()->GetSelectedTextOrWord(word);
    word = Trim(word);
    const TCodeItem* owner = proc.GetOwnerItem();
    if (owner != nullptr && IsValidRoutineName(*owner, word)) proc.SetName(word);
  }
}

bool AddProcedureAtCursor(TPascalModuleEditor& editor) {
  if (editor.Synchronizer() != nullptr) editor.Synchronizer()->Flush();
  return AddProcedure(editor, nullptr, nullptr);
}

bool AddProcedure(TPascalModuleEditor& editor, TCodeItem* context, TDelegateItem* delegate) {
  TEditTransaction transaction(editor);
  TModuleItem* module = editor.GetModuleItem();
  if (module == nullptr) throw EInvalidOperation(kEditorWithoutModule);
  if (context == nullptr) context = module;
  auto info = std::make_unique<TProcedureInfoItem>();
  const bool local = IsRoutineKind(context->Kind()) && dynamic_cast<TProcItem*>(context) != nullptr;
  if (local) {
    auto* enclosing = static_cast<TProcItem*>(context);
    if (enclosing->ImplRef() != nullptr) context = enclosing->ImplRef();
    info->SetIndention(GetItemIndent(editor, *context) + editor.Options().BlockIndention());
  }
  info->SetOwnerOverride(context);

  String name;
  if (delegate != nullptr) {
    name = NameFromDelegate(String(delegate->Name()));
    info->SetParameters(delegate->Parameters());
    info->SetMethodKind(delegate->MethodKind());
    info->SetDataName(delegate->DataNameField());
    info->SetCallConvention(delegate->CallConvention());
  } else {
    if (editor.EditorInterface() != nullptr) editor.EditorInterface()->GetSelectedTextOrWord(name);
    name = Trim(name);
    info->SetName(name);
    FillRoutineFromSelection(editor, *info);
    name = info->Name();
  }
  if (!IsValidRoutineName(*context, name)) name = kNewProcedureName;
  info->SetName(context->MakeUniqueName(name));

  const bool isUnit = module->ModuleType() == mtUnit;
  info->CanBePublic = isUnit && !local;
  info->SetIsPublic(info->CanBePublic);

  std::unique_ptr<IPrologEditor> prolog = editor.CreatePrologEditor(*info);
  if (!info->Edit()) return false;
  prolog->UpdateLines(-1);

  const bool forward = info->HasDirective(pdForward);
  const bool isPublic = info->CanBePublic && info->GetIsPublic();
  const bool needDecl = forward || isPublic;
  std::unique_ptr<TProcData> impl = CopyRoutine(*info, context);
  if (needDecl) CopyDeclarationToImplementation(*info, *impl);
  int implLine = editor.ImplementationInsertLine(context);
  int declLine = editor.DeclarationInsertLine(context, !forward);
  if (!local) {
    implLine = editor.ModuleLevelLine(implLine);
    declLine = editor.ModuleLevelLine(declLine);
  }
  declLine = std::min(declLine, implLine);

  String body;
  DefaultRoutineBody(editor, *impl, body);
  const int header = editor.InsertImplementation(*impl, implLine, needDecl ? nullptr : &prolog->Lines(), body);
  editor.MarkNewImplementation(header);
  TProcItem* completed = impl.get();
  std::unique_ptr<TProcData> decl;
  if (needDecl) {
    decl = CopyRoutine(*info, context);
    decl->SetDirective(pdExternal, false);
    decl->SetDirective(pdDelayed, false);
    decl->SetExternalSpec(String());
    const int line = editor.InsertDeclaration(*decl, declLine, &prolog->Lines());
    editor.EditResult().AddSelectedLine(line);
    completed = decl.get();
  } else {
    editor.EditResult().AddSelectedLine(header);
  }
  CompleteUnitsOfItem(editor, *completed, isPublic);
  return true;
}

void EditRoutine(TPascalModuleEditor& editor, TProcData& proc) {
  TProcItem* decl = nullptr;
  TProcItem* impl = nullptr;
  if (!RoutinePair(proc, decl, impl)) throw EQoToolsException(kCannotEditBadRoutine);
  bool leftProlog = false;
  {
    TEditTransaction transaction(editor);
    TProcItem* source = decl != nullptr ? decl : impl;
    if (source == nullptr) return;
    TModuleItem* module = editor.GetModuleItem();
    TCodeItem* parent = source->Parent() != nullptr ? source->Parent() : module;
    auto info = std::make_unique<TProcedureInfoItem>();
    info->Assign(*source);
    info->SetDeclRef(nullptr);
    info->SetImplRef(nullptr);
    info->SetOwnerOverride(parent);
    if (decl != nullptr) MarkItemStart(editor, *decl);
    if (impl != nullptr) MarkItemStart(editor, *impl);
    if (impl != nullptr && impl->HasDirective(pdExternal)) {
      info->SetDirective(pdExternal, true);
      info->SetExternalSpec(impl->ExternalSpec());
      info->SetDirective(pdDelayed, impl->HasDirective(pdDelayed));
    }
    const bool local = dynamic_cast<TProcItem*>(parent) != nullptr && IsRoutineKind(parent->Kind());
    const bool isUnit = module != nullptr && module->ModuleType() == mtUnit;
    info->CanBePublic = isUnit && !local;
    const bool declInInterface = decl != nullptr && module != nullptr && decl->LineNr() < module->ImplLineNr();
    info->SetIsPublic(info->CanBePublic && declInInterface);
    const bool hadDecl = decl != nullptr;
    const bool wasPublic = info->GetIsPublic();
    const TMethodDirectives oldDirectives = info->Directives();
    const String oldName = String(info->Name());

    // The headings are written again after the dialog: checked before it.
    if (decl != nullptr) CheckHeadingRewritable(editor, *decl);
    if (impl != nullptr && impl != decl) CheckHeadingRewritable(editor, *impl);
    std::unique_ptr<IPrologEditor> prolog = editor.CreatePrologEditor(*source);
    if (!info->Edit()) return;
    prolog->UpdateLines(-1);
    if (prolog->IsModified()) ReplaceItemProlog(editor, *source, prolog->Lines());
    const bool isPublic = info->CanBePublic && info->GetIsPublic();
    const bool forward = info->HasDirective(pdForward);
    const bool needDecl = isPublic || forward;
    const bool external = info->HasDirective(pdExternal);

    // The parameter renames.
    if (!info->Renames.empty()) {
      TStringList renames;
      for (const auto& [from, to] : info->Renames) renames.Add(from + u"=" + to);
      if (ConfirmParameterRenames(editor, renames)) {
        const TIntelliReplaceOptions* replace = editor.Options().IntelliReplaceOptions();
        const bool plainText = replace != nullptr && replace->PlainText();
        const bool includeProlog = replace != nullptr && replace->IncludeProlog();
        for (const auto& [from, to] : info->Renames) {
          if (from.empty() || to.empty()) continue;
          if (impl != nullptr) RenameInBody(editor, *impl, from, plainText, to);
          if (includeProlog) {
            if (decl != nullptr) RenameInProlog(editor, *decl, from, plainText, to);
            if (impl != nullptr && impl != decl) RenameInProlog(editor, *impl, from, plainText, to);
          }
        }
      }
    }

    // The implementation.
    std::unique_ptr<TProcData> newImpl;
    if (impl != nullptr) {
      const bool wasExternal = oldDirectives.Contains(pdExternal);
      const bool becomesExternal = !wasExternal && external;
      const bool hasCode = becomesExternal && HasBodyCode(editor, *impl);
      impl->AssignDeclaration(*info);
      if (needDecl) CopyDeclarationToImplementation(*info, *impl);
      if (wasExternal && !external) {
        String bodyText;
        DefaultRoutineBody(editor, *impl, bodyText);
        TStringList bodyLines;
        if (bodyText.empty())
          bodyLines.Add(String());
        else
          bodyLines.SetText(bodyText);
        const String indent = StringOfChar(u' ', std::max(impl->Indention(), 0));
        const String step = StringOfChar(u' ', std::max(editor.Options().BlockIndention(), 0));
        TStringList& buffer = editor.Buffer();
        buffer.Clear();
        buffer.Add(indent + u"begin");
        for (int i = 0; i < bodyLines.Count(); ++i) buffer.Add(indent + step + bodyLines.Get(i));
        buffer.Add(indent + u"end;");
        const int headerLast = impl->GetHeaderLastLine();
        const int added = buffer.Count();
        editor.InsertBuffer(impl, headerLast + 1, true);
        impl->SetBeginLine(headerLast + 1);
        impl->SetEndLine(headerLast + added);
        impl->SetBodyEndLine(headerLast + added);
      } else if (!wasExternal && external) {
        if (hasCode) {
          AskUser(Format(kLeftCodeInExternal, {impl->Name()}), TMsgDlgType::mtWarning,
                  TMsgDlgButtons{TMsgDlgBtn::mbOK});
          editor.EditResult().SetCaretPosition(impl->LineNr(), impl->LineNr(), -1);
        } else {
          const int first = impl->GetBodyStartLine();
          const int last = impl->GetLastLine();
          if (first > impl->GetHeaderLastLine() && last >= first) {
            editor.DeleteLines(impl, first, last - first + 1);
            impl->SetBeginLine(impl->GetHeaderLastLine());
            impl->SetEndLine(impl->GetHeaderLastLine());
            impl->SetBodyEndLine(impl->GetHeaderLastLine());
          }
        }
      }
      editor.UpdateDeclaration(*impl);
      if (!needDecl) editor.EditResult().AddSelectedLine(impl->LineNr());
    } else if (!needDecl || (isPublic && !external)) {
      newImpl = CopyRoutine(*info, parent);
      if (needDecl) CopyDeclarationToImplementation(*info, *newImpl);
      String bodyText;
      DefaultRoutineBody(editor, *newImpl, bodyText);
      const int at = local ? editor.ImplementationInsertLine(parent)
                           : editor.ModuleLevelLine(editor.ImplementationInsertLine(parent));
      const int header = editor.InsertImplementation(*newImpl, at, nullptr, bodyText);
      editor.EditResult().AddSelectedLine(header);
      impl = newImpl.get();
    }

    // The declaration.
    std::unique_ptr<TProcData> newDecl;
    if (needDecl && hadDecl) {
      const TVisibility visibility = decl->Visibility();
      decl->AssignDeclaration(*info);
      decl->SetVisibility(visibility);
      if (impl != nullptr) {
        decl->SetDirective(pdExternal, false);
        decl->SetDirective(pdDelayed, false);
        decl->SetExternalSpec(String());
      }
      if (wasPublic == isPublic) {
        editor.UpdateDeclaration(*decl);
      } else {
        TIPrologStore store(*decl, *editor.Lines());
        TStringList prologLines;
        prologLines.Assign(store.Lines());
        DeleteItemLines(editor, *decl, nullptr);
        decl->SetLineNr(-1);
        editor.InsertDeclaration(*decl, editor.ModuleLevelLine(editor.DeclarationInsertLine(parent, isPublic)),
                                 &prologLines);
      }
      editor.EditResult().AddSelectedLine(decl->LineNr());
    } else if (needDecl) {
      newDecl = CopyRoutine(*info, parent);
      newDecl->SetDirective(pdExternal, false);
      newDecl->SetDirective(pdDelayed, false);
      newDecl->SetExternalSpec(String());
      const int at = local ? editor.DeclarationInsertLine(parent, isPublic)
                           : editor.ModuleLevelLine(editor.DeclarationInsertLine(parent, isPublic));
      const int line = editor.InsertDeclaration(*newDecl, at, nullptr);
      editor.EditResult().AddSelectedLine(line);
      decl = newDecl.get();
    } else if (hadDecl) {
      if (decl->HasProlog()) {
        DeleteDeclarationKeepingProlog(editor, *decl);
        leftProlog = true;
      } else {
        DeleteItemLines(editor, *decl, nullptr);
      }
      decl->SetLineNr(-1);
      decl = nullptr;
    }

    TProcItem* completed = needDecl && decl != nullptr ? decl : impl;
    if (completed != nullptr) {
      CompleteUnitsOfItem(editor, *completed, isPublic);
      if (oldName != String(info->Name())) OfferRenameReferences(editor, *completed, oldName, String(info->Name()));
    }
  }
  if (leftProlog) AskUser(kLeftPrologInInterface, TMsgDlgType::mtInformation, TMsgDlgButtons{TMsgDlgBtn::mbOK});
}

void DeleteRoutine(TPascalModuleEditor& editor, TProcData& proc) {
  TProcItem* decl = nullptr;
  TProcItem* impl = nullptr;
  if (!RoutinePair(proc, decl, impl)) throw EQoToolsException(kCannotDeleteBadRoutine);
  if (decl != nullptr && impl != nullptr && decl != impl) {
    const TProcItem* first = decl->LineNr() <= impl->LineNr() ? decl : impl;
    const TProcItem* second = first == decl ? impl : decl;
    if (first->GetLastLine() >= second->GetStartLine()) throw EQoToolsException(kCannotDeleteRedefinedRoutine);
  }
  TEditTransaction transaction(editor);
  if (editor.TextLineCount() == 0) return;
  if (impl != nullptr) DeleteItemLines(editor, *impl, nullptr);
  if (decl != nullptr && decl != impl) DeleteItemLines(editor, *decl, nullptr);
  editor.EditResult().MarkSelectionChanged();
}

void RenameRoutine(TPascalModuleEditor& editor, TProcData& proc, const String& oldName, const String& newName) {
  TEditTransaction transaction(editor);
  TProcItem* decl = proc.DeclRef() != nullptr ? proc.DeclRef() : &proc;
  CheckHeadingRewritable(editor, *decl);
  if (TProcItem* impl = decl->ImplRef(); impl != nullptr && impl->LineNr() >= 0) CheckHeadingRewritable(editor, *impl);
  decl->SetName(newName);
  editor.UpdateDeclaration(*decl);
  editor.EditResult().AddSelectedLine(decl->LineNr());
  if (TProcItem* impl = decl->ImplRef(); impl != nullptr && impl->LineNr() >= 0) {
    CopyDeclarationToImplementation(*decl, *impl);
    editor.UpdateDeclaration(*impl);
  }
  OfferRenameReferences(editor, *decl, oldName, newName);
}

void SyncDeclarationAndImplementation(TPascalModuleEditor& editor) {
  if (editor.Synchronizer() != nullptr) editor.Synchronizer()->Flush();
  int line = 0;
  int column = 0;
  if (editor.EditorInterface() == nullptr || !editor.EditorInterface()->GetCursorPos(line, column))
    throw EInvalidOperation(kEditorWithoutCaret);
  // The messages name the line as the editor shows it.
  const int shownLine = line + 1;
  TCodeItem* item = EntityAtCursor(editor, false);
  if (item == nullptr) throw EQoToolsException(Format(kNoEntityToSynchronize, {shownLine}));
  auto* proc = dynamic_cast<TProcItem*>(item);
  if (proc == nullptr || !IsRoutineKind(item->Kind()))
    throw EQoToolsException(Format(kCannotSynchronizeEntity, {item->Name(), shownLine}));
  if (proc->DeclRef() == nullptr && proc->ImplRef() == nullptr)
    throw EQoToolsException(Format(kNoDeclImplAssociated, {item->Name(), shownLine}));
  TProcItem* target = proc->DeclRef() != nullptr ? proc->DeclRef() : proc->ImplRef();
  CheckHeadingRewritable(editor, *target);
  if (const int directive = DirectiveLineOfHeading(editor, *proc); directive >= 0)
    throw EQoToolsException(Format(kHeadingToCopyHoldsDirective, {item->Name(), directive + 1}));
  TEditTransaction transaction(editor);
  if (TProcItem* decl = proc->DeclRef()) {
    decl->SetMethodKind(proc->MethodKind());
    decl->SetParameters(proc->Parameters());
    const auto* method = dynamic_cast<const TMethodItem*>(decl);
    if (method == nullptr || method->GetBindingKind() != bkMessage) decl->SetDataName(proc->DataNameField());
    decl->SetHintDirectives(decl->HintDirectivesField() | proc->HintDirectivesField());
    if (!proc->DeprecatedText().empty()) decl->SetDeprecatedText(proc->DeprecatedText());
    editor.UpdateDeclaration(*decl);
    editor.EditResult().AddSelectedLine(decl->LineNr());
  } else {
    TProcItem* impl = proc->ImplRef();
    CopyDeclarationToImplementation(*proc, *impl);
    editor.UpdateDeclaration(*impl);
    editor.EditResult().AddSelectedLine(impl->LineNr());
  }
}

void ChangeRoutinesVisibility(TPascalModuleEditor& editor, TCodeItem* item, const TEntityList& list,
                              TVisibility visibility) {
  if (item == nullptr || IsClassLikeKind(item->Kind())) editor.RaiseNotImplemented({});
  TModuleItem* module = editor.GetModuleItem();
  if (module == nullptr || module->ModuleType() != mtUnit) return;
  bool leftProlog = false;
  {
    TEditTransaction transaction(editor);
    const int implLine = module->ImplLineNr();
    std::vector<TProcData*> routines;
    for (TCodeItem* entry : list) {
      auto* proc = dynamic_cast<TProcData*>(entry);
      if (proc == nullptr || proc->LineNr() < 0 || proc->IsNested()) continue;
      if (std::find(routines.begin(), routines.end(), proc) == routines.end()) routines.push_back(proc);
    }
    std::sort(routines.begin(), routines.end(),
              [](const TProcData* a, const TProcData* b) { return a->LineNr() < b->LineNr(); });
    const bool makePublic = visibility != scStrictPrivate && visibility != scPrivate;
    if (makePublic) {
      std::vector<TProcItem*> taken;
      std::vector<TCodeItem*> forwards;
      for (TProcData* proc : routines) {
        if (proc->LineNr() < implLine) continue;
        TProcItem* routine = proc;
        // An implementation of a forward declaration: the declaration.
        if (TProcItem* decl = proc->DeclRef()) {
          if (decl->LineNr() < implLine) continue;
          routine = decl;
        }
        if (std::find(taken.begin(), taken.end(), routine) != taken.end()) continue;
        taken.push_back(routine);
        if (routine->ImplRef() != nullptr) forwards.push_back(routine);
      }
      // A routine in a conditional block (a routine of one branch, or a
      // nested one that the other branch's code makes look top-level) would
      // get a declaration every branch compiles.
      const int sectionDepth = editor.ConditionalDepthAt(implLine);
      for (const TProcItem* routine : taken) {
        if (editor.ConditionalDepthAt(routine->LineNr()) > sectionDepth)
          throw EQoToolsException(Format(kRoutineInConditionalBlock, {routine->Name(), routine->LineNr() + 1}));
        if (const int line = DirectiveLineOfHeading(editor, *routine); line >= 0)
          throw EQoToolsException(Format(kHeadingToCopyHoldsDirective, {routine->Name(), line + 1}));
      }
      if (!taken.empty()) {
        const int line = editor.ModuleLevelLine(editor.DeclarationInsertLine(module, true));
        TStringList collected;
        if (!editor.IsBlankLine(line - 1)) collected.Add(String());
        std::vector<int> starts;
        for (TProcItem* routine : taken) {
          MarkItemStart(editor, *routine);
          std::unique_ptr<TProcData> declaration = CopyRoutine(*routine, module);
          declaration->SetDirectives(routine->Directives() & kSoleHeadingDirectives);
          declaration->SetExternalSpec(String());
          starts.push_back(collected.Count());
          WrapLines(editor, *declaration, collected);
          collected.Add(String());
        }
        if (editor.IsBlankLine(line) && collected.Count() > 0) collected.Delete(collected.Count() - 1);
        editor.Buffer().Assign(collected);
        editor.InsertBuffer(nullptr, line, true);
        for (int start : starts) editor.EditResult().AddSelectedLine(line + start);
        if (!forwards.empty()) DeleteEntities(editor, forwards, false);
      }
    } else {
      std::vector<TProcItem*> withImpl;
      std::vector<TProcItem*> whole;
      std::vector<TProcItem*> declarations;
      for (TProcData* proc : routines) {
        // An implementation listed for its interface declaration: the
        // declaration.
        TProcItem* decl = proc->DeclRef() != nullptr ? proc->DeclRef() : proc;
        if (decl->LineNr() < 0 || decl->LineNr() >= implLine || decl->DeclRef() != nullptr) continue;
        if (std::find(declarations.begin(), declarations.end(), decl) == declarations.end())
          declarations.push_back(decl);
      }
      // The implementations' headings are written again: checked first.
      for (const TProcItem* decl : declarations) {
        if (decl->ImplRef() != nullptr && decl->ImplRef()->LineNr() >= 0)
          CheckHeadingRewritable(editor, *decl->ImplRef());
      }
      for (TProcItem* proc : declarations) {
        if (proc->ImplRef() != nullptr && proc->ImplRef()->LineNr() >= 0)
          withImpl.push_back(proc);
        else
          whole.push_back(proc);
      }
      // The routines without implementation go whole.
      TStringList moved;
      std::vector<int> wholeSizes;
      const TStrings* text = editor.TextLines();
      for (TProcItem* proc : whole) {
        const int before = moved.Count();
        for (int i = proc->GetStartLine(); i <= proc->GetLastLine() && text != nullptr && i < text->Count(); ++i)
          moved.Add(text->Get(i));
        wholeSizes.push_back(moved.Count() - before);
        moved.Add(String());
      }
      // The declarations go, the last first; a prolog stays in place.
      std::vector<TProcItem*> deleted = withImpl;
      deleted.insert(deleted.end(), whole.begin(), whole.end());
      std::sort(deleted.begin(), deleted.end(),
                [](const TProcItem* a, const TProcItem* b) { return a->LineNr() > b->LineNr(); });
      std::vector<int> wholeOffsets;
      for (TProcItem* proc : whole) wholeOffsets.push_back(proc->LineNr() - proc->GetStartLine());
      for (TProcItem* decl : deleted) {
        const bool keepProlog = decl->HasProlog() && std::find(whole.begin(), whole.end(), decl) == whole.end();
        if (keepProlog) {
          DeleteDeclarationKeepingProlog(editor, *decl);
          leftProlog = true;
        } else {
          DeleteItemLines(editor, *decl, nullptr);
        }
        // Gone from the text: the insertion lines below must not see it.
        decl->SetLineNr(-1);
      }
      if (!whole.empty()) {
        const int line = editor.ModuleLevelLine(editor.ImplementationInsertLine(module));
        TStringList collected;
        if (!editor.IsBlankLine(line - 1)) collected.Add(String());
        const int offset = collected.Count();
        collected.AddStrings(moved);
        if (editor.IsBlankLine(line) && collected.Count() > 0) collected.Delete(collected.Count() - 1);
        editor.Buffer().Assign(collected);
        editor.InsertBuffer(nullptr, line, false);
        int at = line + offset;
        for (size_t i = 0; i < whole.size(); ++i) {
          editor.EditResult().AddSelectedLine(at + wholeOffsets[i]);
          at += wholeSizes[i] + 1;
        }
      }
      // A routine that the implementation section calls above its
      // implementation needs a forward declaration there once the interface
      // one is gone, or the unit no longer compiles.
      std::vector<std::unique_ptr<TProcData>> forwards;
      std::vector<TProcItem*> impls;
      for (TProcItem* decl : withImpl) {
        TProcItem* impl = decl->ImplRef();
        if (!IdentifierInLines(editor, String(decl->Name()), module->ImplLineNr() + 1, impl->GetStartLine() - 1))
          continue;
        std::unique_ptr<TProcData> forward = CopyRoutine(*decl, module);
        TMethodDirectives directives = decl->Directives() & kSoleHeadingDirectives;
        directives.Include(pdForward);
        forward->SetDirectives(directives);
        forward->SetExternalSpec(String());
        forward->SetIsPublic(false);
        forward->SetLineNr(-1);
        forward->SetPrologLine(-1);
        const int line = editor.InsertDeclaration(
            *forward, editor.ModuleLevelLine(editor.DeclarationInsertLine(module, false)), nullptr);
        editor.EditResult().AddSelectedLine(line);
        forwards.push_back(std::move(forward));
      }
      for (TProcItem* decl : withImpl) {
        TProcItem* impl = decl->ImplRef();
        CopyDeclarationToImplementation(*decl, *impl);
        KeepSoleHeadingParts(*decl, *impl);
        impl->SetIsPublic(false);
        impls.push_back(impl);
      }
      std::sort(impls.begin(), impls.end(),
                [](const TProcItem* a, const TProcItem* b) { return a->LineNr() > b->LineNr(); });
      for (TProcItem* impl : impls) {
        editor.UpdateDeclaration(*impl);
        editor.EditResult().AddSelectedLine(impl->LineNr());
      }
    }
  }
  if (leftProlog) AskUser(kLeftPrologInInterface, TMsgDlgType::mtInformation, TMsgDlgButtons{TMsgDlgBtn::mbOK});
}

}  // namespace qor
