/*
 * Runs edit transactions on a module's text and keeps the model, the line markers and the edit
 * result in step with each change of lines. BeginEdit takes the line list from the synchronizer,
 * ReplaceLines and DeleteLines write through the synchronizer, and LinesInserted and LinesDeleted
 * then pass the shift on. Callers fill the buffer before ReplaceLines and hold a TEditTransaction
 * around the work, since lines_ is valid only while the synchronizer is updating. The entity
 * operations are mostly stubs that raise until a language editor overrides them.
 */
#include "editing/core/ModuleEditor.h"

#include <algorithm>
#include <unordered_set>

#include "codemodel/language/LanguageInterfaces.h"
#include "codemodel/language/SourceLanguage.h"
#include "codemodel/lex/CSharpTokenizer.h"
#include "codemodel/lex/PascalTokenizer.h"
#include "codemodel/lex/PlainTextTokenizer.h"
#include "codemodel/lex/Tokenizers.h"
#include "codemodel/model/items/ClassItems.h"
#include "codemodel/model/items/CodeItem.h"
#include "codemodel/model/items/CodeItemModel.h"
#include "codemodel/model/items/MemberItems.h"
#include "codemodel/model/items/ModuleItem.h"
#include "editing/core/HostEditorSync.h"
#include "editing/core/ModuleEditorHooks.h"
#include "foundation/core/QoExceptions.h"
#include "foundation/core/QoStrUtils.h"
#include "platform/os/MainLoop.h"
#include "platform/rtl/system/Exceptions.h"
#include "platform/rtl/system/ScopeExit.h"
#include "platform/rtl/system/Sort.h"
#include "platform/rtl/system/SysUtils.h"

namespace qor {

TTextRange TextRangeFromRect(const TRect& rect) { return TTextRange{rect.Top, rect.Left, rect.Bottom, rect.Right}; }

[[noreturn]] void RaiseNoSynchronizer() { throw EInvalidOperation(u"The module editor has no edit synchronizer"); }

// ---- construction and binding --------------------------------------------------------

TModuleEditor::TModuleEditor(TModuleItem* moduleItem, TEditSynchronizer* synchronizer)
    : editResult_(std::make_unique<TEditResult>(moduleItem)), moduleItem_(moduleItem), synchronizer_(synchronizer) {
  // The edit result asks for the module through this editor, so it follows OnGetModuleItem when
  // that is set later. The captured pointer stays valid because the editor owns the result and
  // cannot be copied.
  editResult_->ModuleItemSource = [this] { return GetModuleItem(); };
}

TModuleEditor::~TModuleEditor() = default;

void TModuleEditor::SetSynchronizer(TEditSynchronizer* synchronizer) {
  if (synchronizer == synchronizer_) return;
  // IsEditing implies a synchronizer, so Reset needs no null test. The lines belong to the old
  // synchronizer and must be dropped with it.
  if (IsEditing()) {
    synchronizer_->Reset();
    lines_ = nullptr;
  }
  synchronizer_ = synchronizer;
}

TModuleItem* TModuleEditor::GetModuleItem() const { return OnGetModuleItem ? OnGetModuleItem() : moduleItem_; }

// ---- transactions ---------------------------------------------------------------------

TStrings* TModuleEditor::BeginEdit(bool readOnly, bool force) {
  // Fires at every nesting level and for read-only edits too, before the module is fetched, so a
  // handler can still influence which model is checked.
  if (OnBeforeEdit) OnBeforeEdit(this);
  TModuleItem* module = GetModuleItem();
  if (!readOnly && !force && module != nullptr && module->ModuleType() == mtNone)
    throw EQoToolsException(kUnknownModuleType);
  if (synchronizer_ == nullptr) RaiseNoSynchronizer();
  // Must be read before BeginUpdate; afterwards an outermost transaction could not be told from a
  // nested one.
  const bool wasUpdating = synchronizer_->IsUpdating();
  lines_ = synchronizer_->BeginUpdate(readOnly, force);
  if (!wasUpdating) {
    try {
      SyncFromEditor();
    } catch (...) {
      try {
        // The level has to be closed here: when BeginEdit throws, the TEditTransaction under
        // construction never runs its destructor.
        EndEdit();
      } catch (...) {
        // the failure of SyncFromEditor is the one to report
      }
      throw;
    }
  }
  return lines_;
}

TStrings* TModuleEditor::EndEdit() {
  // The lines are taken again on every path: after the outermost end (which
  // may fail in its commit) the synchronizer's list is no text any more.
  ScopeExit take(
      [this] { lines_ = synchronizer_ != nullptr && synchronizer_->IsUpdating() ? synchronizer_->Lines() : nullptr; });
  if (synchronizer_ != nullptr) synchronizer_->EndUpdate();
  // Computed afresh because the return value is evaluated before the scope guard runs; lines_
  // still holds the old pointer at this point.
  return synchronizer_ != nullptr && synchronizer_->IsUpdating() ? synchronizer_->Lines() : nullptr;
}

bool TModuleEditor::IsEditing() const { return synchronizer_ != nullptr && synchronizer_->IsUpdating(); }

void TModuleEditor::SyncFromEditor() {
  TModuleItem* module = GetModuleItem();
  if (editorInterface_ != nullptr && module != nullptr) {
    String fileName;
    editorInterface_->GetFileName(fileName);
    module->SetFileName(fileName);
  }
  if (Options().CanAutoIDESync() && Options().AutoIDESync()) SyncOptionsFromIDE(*this);
}

// ---- the surround wizards ------------------------------------------------------------

bool TModuleEditor::GetSurroundWizardText(const String& wizardName, const TStrings&, TSurroundTemplateData& data,
                                          TRect&) {
  if (wizardName == kParenthesesWizard) {
    InitSurroundTemplateData(data);
    data.Prefix = u"(";
    // The marker goes behind the closing parenthesis: a + b becomes (a + b) followed by the
    // marker.
    data.Suffix = String(u")") + kCaretMarker;
    data.Style = TSurroundTemplateStyle::stsSingleLine;
    data.Indent = 0;
    return true;
  }
  if (wizardName == kMultiLineWizard) {
    const auto& dialog = ModuleEditorHooks().EditMultiLineSurround;
    // A dialog that was never installed counts as cancelled.
    if (!dialog || !dialog(data)) Abort();
    return true;
  }
  return false;
}

// Binds the reference to one of the editor's two flags once, so the destructor needs no mode. The
// editor must outlive the scope.
TEditorModeScope::TEditorModeScope(TModuleEditor& editor, TMode mode, bool on)
    : flag_(mode == InsertingTemplate ? editor.insertingTemplate_ : editor.pastingPrototype_) {
  flag_ = on;
}

TEditorModeScope::~TEditorModeScope() { flag_ = false; }

TEditTransaction::TEditTransaction(TModuleEditor& editor, bool readOnly, bool force)
    : editor_(editor), lines_(editor.BeginEdit(readOnly, force)) {}

TEditTransaction::~TEditTransaction() {
  try {
    // The destructor may run while another exception unwinds the stack, where letting a second one
    // out would terminate the process.
    editor_.EndEdit();
  } catch (const std::exception& e) {
    HandleException(e);
  } catch (...) {
    HandleException(Exception(u"Unknown failure at the end of an edit transaction"));
  }
}

// ---- lines ------------------------------------------------------------------------------

String TModuleEditor::GetLine(int index) const {
  if (lines_ == nullptr || index < 0 || index >= lines_->Count()) return String();
  return lines_->Get(index);
}

bool TModuleEditor::IsBlankLine(int index) const {
  // A line outside the text is not blank, although GetLine answers an empty string for it, so a
  // loop that skips blank lines stops at the edge of the text.
  if (lines_ == nullptr || index < 0 || index >= lines_->Count()) return false;
  return IsBlankText(lines_->Get(index));
}

// ---- primitive edits -----------------------------------------------------------------

void TModuleEditor::ReplaceLines(TCodeItem* item, int index, bool reindent, int count) {
  if (synchronizer_ == nullptr) RaiseNoSynchronizer();
  int caretLine = 0;
  int caretIndex = 0;
  // Read before the write, because the caret is judged against the old line numbers.
  const bool caretKnown = editorInterface_ != nullptr && editorInterface_->GetCursorPos(caretLine, caretIndex);
  bool caretInside = false;
  // Converts the buffer in place, so its lines stay converted after the call.
  if (reindent) ConvertLinesLeadingWhiteSpace(buffer_, Options().BlockIndention(), Options().UseTabs());
  const int inserted = buffer_.Count();
  if (count >= 1) {
    // One write for both: a line replaced by one costs that line.
    synchronizer_->ReplaceLines(index, count, buffer_);
    caretInside = caretKnown && index <= caretLine && caretLine <= index + count - 1;
  } else {
    synchronizer_->InsertLines(index, buffer_);
  }
  if (caretInside) {
    if (index < caretLine)
      caretLine = std::min(caretLine, index + inserted);
    else
      caretLine = index;
    // Uses the length of the new line, so the caret cannot end up behind its text; a line past the
    // end gives 0.
    caretIndex = caretIndex < 1 ? 0 : std::min(caretIndex, static_cast<int>(GetLine(caretLine).size()));
    editorInterface_->GotoPos(caretLine, caretIndex);
  }
  const int diff = inserted - std::max(count, 0);
  if (diff > 0)
    LinesInserted(item, index + std::max(count, 0), diff);
  else if (diff < 0)
    LinesDeleted(item, index + inserted, -diff);
}

void TModuleEditor::DeleteLines(TCodeItem* item, int index, int count) {
  // Tested before the synchronizer, so an empty deletion does nothing even on an editor without
  // one.
  if (count <= 0) return;
  if (synchronizer_ == nullptr) RaiseNoSynchronizer();
  // The text changes first: if this throws, no stored position has been shifted.
  synchronizer_->DeleteLines(index, count);
  LinesDeleted(item, index, count);
}

void TModuleEditor::LinesDeleted(TCodeItem* item, int line, int count, TModelShift shift) {
  // Skip spares only the model. The markers and the edit result shift in either case, also when
  // there is no module.
  if (shift == TModelShift::Shift) {
    if (TModuleItem* module = GetModuleItem()) module->LinesDeleted(item, line, count);
  }
  lineMarkers_.LinesDeleted(line, count);
  editResult_->LinesDeleted(line, count);
}

void TModuleEditor::LinesInserted(TCodeItem* item, int line, int count, TModelShift shift) {
  if (shift == TModelShift::Shift) {
    if (TModuleItem* module = GetModuleItem()) module->LinesInserted(item, line, count);
  }
  lineMarkers_.LinesInserted(line, count);
  editResult_->LinesInserted(line, count);
}

// ==== entity operations ============================================================

void TModuleEditor::CheckTransferEntities(TEntityCopyKind, TCodeItem*, TEntityList& list) { CheckDeleteEntities(list); }

void TModuleEditor::CheckDeleteEntities(TEntityList& list) {
  // Has to come before the nesting step: an undeletable parent in the list, such as a ckVisibility
  // item, would otherwise push out its children and then be removed itself, leaving neither.
  RemoveUndeletableKinds(list);
  std::unordered_set<const TCodeItem*> seen;
  // The set is captured by reference so that copies of the predicate made by the algorithm share
  // it. The list A, B, A becomes A, B.
  std::erase_if(list, [&seen](const TCodeItem* item) { return !seen.insert(item).second; });
  RemoveNestedEntries(list);
}

void TModuleEditor::RaiseNotImplemented(const String& name) {
  // An empty name yields "This function is not implemented".
  throw EQoToolsException(Format(kNotImplemented, {name.empty() ? String(kThisFunction) : name}));
}

// ---- lookups ---------------------------------------------------------------------------

bool TModuleEditor::FindType(const String& name, TCodeItems kinds, TTypeLocation& location) {
  // Reset before the early return, so a failed look-up leaves no module name from an earlier one.
  location = TTypeLocation{};
  const std::shared_ptr<TCodeItemModel> model = GetCodeItemModel();
  TModuleItem* module = GetModuleItem();
  if (model == nullptr || module == nullptr) return false;
  return model->FindDeclaringModule(module->GetLanguage(), name, true, location.ModuleName, kinds);
}

void TModuleEditor::GetRefTypeAsCode(const String&, TCodeItems, TStrings&) { RaiseNotImplemented(u"GetRefTypeAsCode"); }

void TModuleEditor::GetConvertTargets(TCodeItems& fromKinds, TCodeItems& toKinds) {
  // Two empty sets mean that the base offers no conversion.
  fromKinds = TCodeItems();
  toKinds = TCodeItems();
}

// ---- the base stubs --------------------------------------------------------------------

void TModuleEditor::BreakUpProperty(TCodeItem*) { RaiseNotImplemented({}); }
// The empty braces pass an empty name, which selects the general wording of the refusal.
void TModuleEditor::DeleteCopiedEntities(TEntityCopyKind, TCodeItem*, TEntityList&) { RaiseNotImplemented({}); }
void TModuleEditor::WriteEntitiesText(TEntityCopyKind, TCodeItem*, TTextStream&, const TEntityList&) {
  RaiseNotImplemented({});
}
void TModuleEditor::PasteText(TCodeItem*, TCodeItem*, TPastePrototypeSettings*, TStrings&) { RaiseNotImplemented({}); }
void TModuleEditor::PasteMembers(TCodeItem*, TStrings&, int) { RaiseNotImplemented({}); }
void TModuleEditor::ApplyCreationalCode(TCreationalWizardData*) { RaiseNotImplemented({}); }
void TModuleEditor::AddMemberToClass(TCodeItem*, TCodeItemKind) { RaiseNotImplemented({}); }
void TModuleEditor::AddParameter() { RaiseNotImplemented({}); }
void TModuleEditor::ChangeMembersVisibility(TCodeItem*, const TEntityList&, TVisibility) { RaiseNotImplemented({}); }
void TModuleEditor::CommentEntities(const TEntityList&) { RaiseNotImplemented({}); }
void TModuleEditor::SortSelectedMembers() { RaiseNotImplemented({}); }
// These names are phrases that fit the message: "Deleting this type is not implemented".
void TModuleEditor::DeleteItem(TCodeItem*) { RaiseNotImplemented(u"Deleting this type"); }
void TModuleEditor::EditItem(TCodeItem*) { RaiseNotImplemented(u"Editing this type"); }
void TModuleEditor::RenameItem(TCodeItem*, const String&, const String&) { RaiseNotImplemented(u"Renaming this type"); }
void TModuleEditor::RenameInScope() { RaiseNotImplemented({}); }

}  // namespace qor
