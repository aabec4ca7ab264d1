/*
 * Prepares a procedural type item, lets the user edit it in a dialog and inserts its declaration
 * into the module text. AddDelegate fills the item with fixed defaults and AddDelegateFromProc
 * with a routine's signature; both then pass it to WriteDelegate inside an open TEditTransaction.
 * WriteDelegate chooses the line, writes the text and derives the item's positions from the line
 * it gets back. The pending holder keeps the item in the module only once Keep is reached, so a
 * cancelled dialog returns before any text is inserted.
 */
#include "editing/pascal/operations/types/PascalDelegates.h"

#include <algorithm>
#include <memory>

#include "codemodel/base/CodeModelTypes.h"
#include "codemodel/language/LanguageInterfaces.h"
#include "codemodel/model/items/ClassItems.h"
#include "codemodel/model/items/CodeItem.h"
#include "codemodel/model/items/MemberItems.h"
#include "codemodel/model/items/ModuleItem.h"
#include "editing/core/CaretTargets.h"
#include "editing/entities/NewEntityProlog.h"
#include "editing/pascal/editor/PendingChild.h"
#include "editing/pascal/editor/RavonEditor.h"
#include "editing/pascal/operations/types/PascalTypeSections.h"
#include "foundation/core/QoExceptions.h"
#include "platform/rtl/system/SysUtils.h"

namespace qor {

namespace {

// Throws instead of answering null, so both callers can hold a reference, and they call it before
// they open the transaction.
TModuleItem& ModuleOf(TRavonEditor& editor) {
  TModuleItem* module = editor.GetModuleItem();
  if (module == nullptr) throw EInvalidOperation(kEditorWithoutModule);
  return *module;
}

// The line for a new procedural type: after the last one of its part (else
// the editor's TypeInsertLine), but never below the part's first classifier,
// whose members may name it.
int DelegateInsertLine(TRavonEditor& editor, const TDelegateItem& delegate) {
  int line = editor.TypeInsertLine(delegate);
  TModuleItem& module = *editor.GetModuleItem();
  const bool implementationPart = kImplementationSectionVisibilities.Contains(delegate.Visibility());
  const TCodeItem* lastDelegate = nullptr;
  const TCodeItem* firstClass = nullptr;
  for (int i = 0; i < module.GetChildCount(); ++i) {
    const TCodeItem* child = module.GetChild(i);
    // The pending delegate is itself a child of the module and must not serve as its own
    // neighbour; a negative line marks a child that is not in the text.
    if (child == &delegate || child->LineNr() < 0 ||
        kImplementationSectionVisibilities.Contains(child->Visibility()) != implementationPart)
      continue;
    if (TCodeItems{ckDelegate, ckFunctionPointer, ckMethodReference}.Contains(child->Kind())) {
      if (lastDelegate == nullptr || child->LineNr() > lastDelegate->LineNr()) lastDelegate = child;
    } else if (kClassLikeKinds.Contains(child->Kind())) {
      if (firstClass == nullptr || child->LineNr() < firstClass->LineNr()) firstClass = child;
    }
  }
  if (lastDelegate != nullptr) line = lastDelegate->GetLastLine() + 1;
  // With the last procedural type ending at 20 the line is 21; a first class starting at 15 pulls
  // it up to 15, one starting at 30 leaves 21.
  if (firstClass != nullptr) line = std::min(line, firstClass->GetStartLine());
  return ModuleLevelTypeLine(editor, line);
}

// Shows the dialog of the prepared delegate and writes it; the module keeps
// it when it is in the text.
void WriteDelegate(TRavonEditor& editor, TPendingChild<TDelegateItem>& pending) {
  TDelegateItem& delegate = *pending;
  TNewEntityPrologEditor prolog(delegate, TStringList());
  if (!delegate.Edit()) return;
  // InsertTypeLines clamps the same option in the same way, so the indention and start column
  // stored below match the text it writes.
  const int indent = std::max(editor.Options().BlockIndention(), 0);
  prolog.UpdateLines(indent);
  // Computed after the dialog, because the part is chosen by the visibility the delegate has when
  // the dialog closes.
  const int line = DelegateInsertLine(editor, delegate);
  TStringList declaration;
  declaration.SetText(delegate.GetDeclaration());
  delegate.SetIndention(indent);
  delegate.SetLineNr(kNoLine);
  const int first = InsertTypeLines(editor, &delegate, line, declaration, &prolog.Lines());
  delegate.SetLineNr(first);
  delegate.SetItemStartPos(indent + 1);
  delegate.SetHeaderEndLine(first + declaration.Count() - 1);
  delegate.SetEndLine(first + declaration.Count() - 1);
  delegate.SetPrologLine(prolog.Lines().Count() > 0 ? first - prolog.Lines().Count() : -1);
  pending.Keep();  // the module keeps it: it is in the text now
  editor.EditResult().SetFocusLine(first);
  editor.EditResult().AddSelectedLine(first);
}

}  // namespace

void AddDelegate(TRavonEditor& editor) {
  if (TEditSynchronizer* synchronizer = editor.Synchronizer()) (void)synchronizer->Flush();
  TModuleItem& module = ModuleOf(editor);
  TEditTransaction transaction(editor);
  TPendingChild<TDelegateItem> pending(module, std::make_unique<TDelegateItem>());
  pending->SetName(module.MakeUniqueName(kNewEventTypeName));
  pending->SetVisibility(scPublic);
  pending->SetParameters(IsDotNetMode(DelphiLanguageMode()) ? u"Sender: System.Object; E: EventArgs"
                                                            : u"Sender: TObject");
  pending->SetMethodKind(mkProcedure);
  WriteDelegate(editor, pending);
}

void AddDelegateFromProc(TRavonEditor& editor, TCodeItem* proc) {
  auto* routine = dynamic_cast<TProcItem*>(proc);
  if (routine == nullptr) throw EQoToolsException(kOnlyRoutinesMakeDelegates);
  TModuleItem& module = ModuleOf(editor);
  TEditTransaction transaction(editor);
  // Without a validator the whole name is the base and the type parameters stay empty. A split
  // into Convert and <T> gives TConvertEvent<T>, with the parameters kept at the end.
  String baseName = String(routine->Name());
  String typeParams;
  if (const std::shared_ptr<TIdentifierValidator> validator = module.GetIdentifierValidator()) {
    int isGeneric = 0;
    validator->SplitGenericName(String(routine->Name()), baseName, isGeneric, typeParams);
  }
  TPendingChild<TDelegateItem> pending(module, std::make_unique<TDelegateItem>());
  TDelegateItem& delegate = *pending;
  delegate.SetName(module.MakeUniqueName(Format(u"T%sEvent%s", {baseName, typeParams})));
  delegate.SetVisibility(scPublic);
  delegate.SetParameters(String(routine->Parameters()));
  delegate.SetCallConvention(routine->CallConvention());
  if (routine->IsFunctionLike()) {
    delegate.SetMethodKind(mkFunction);
    delegate.SetDataName(routine->GetDataName());
  } else {
    delegate.SetMethodKind(mkProcedure);
  }
  // A routine of no class is called through a plain procedure type.
  const TProcItem* declaration = routine->DeclRef() != nullptr ? routine->DeclRef() : routine;
  if (declaration->Kind() == ckProcedure) delegate.SetKind(ckFunctionPointer);
  WriteDelegate(editor, pending);
}

void DelegateFromMethod(TRavonEditor& editor) {
  TCodeItem* entity = EntityAtCursor(editor, true);
  if (dynamic_cast<TProcItem*>(entity) == nullptr) throw EQoToolsException(kOnlyRoutinesMakeDelegates);
  AddDelegateFromProc(editor, entity);
}

}  // namespace qor
