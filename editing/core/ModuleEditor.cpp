/*
 * Runs edits on a module's text while keeping the model, the line markers and the edit result in
 * step with it. An edit opens with BeginEdit, usually through TEditTransaction, which makes the
 * synchronizer's lines available in lines_. The text operations prepare the shared buffer_ and end
 * in ReplaceLines or DeleteLines, which write through the synchronizer and then report the shift
 * in line numbers. The entity part finds the item or class at the caret and filters lists of
 * entities; operations without a general form raise a refusal.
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

namespace {

// A module editor writes through the synchronizer it was made with; one
// without is a fault of the code that made it, not a user's Cancel.
[[noreturn]] void RaiseNoSynchronizer() { throw EInvalidOperation(u"The module editor has no edit synchronizer"); }

bool HasLineBreak(const String& s) { return s.find_first_of(u"\r\n") != String::npos; }

// The position of the first character above the blank, the length when none.
size_t FirstNonBlank(const String& s) {
  size_t i = 0;
  while (i < s.size() && s[i] <= u' ') ++i;
  return i;
}

// The buffer from text: one line per line of text (one empty line for "").
void SetBufferText(TStringList& buffer, const String& text) {
  buffer.Clear();
  if (HasLineBreak(text))
    buffer.SetText(text);
  else
    buffer.Add(text);
}

// Flush, then the caret; the silent abort when the view has none.
void CaretPosition(const TModuleEditor& editor, int& line, int& charIndex) {
  if (editor.Synchronizer() != nullptr) editor.Synchronizer()->Flush();
  if (editor.EditorInterface() == nullptr)
    throw EInvalidOperation(u"The module editor has no editor view to read the caret from");
  if (!editor.EditorInterface()->GetCursorPos(line, charIndex)) Abort();
}

// 1-based position pos as an index into s, kept within 0 .. size.
size_t IndexOfPos(const String& s, int pos) {
  // Positions before the start become index 0 and those past the end become the size: in "abc",
  // position 3 gives 2 and position 10 gives 3.
  if (pos <= 1) return 0;
  return std::min(static_cast<size_t>(pos - 1), s.size());
}

// s without the characters from startPos up to endPos (1-based, exclusive).
String CutRange(const String& s, int startPos, int endPos) {
  const size_t from = IndexOfPos(s, startPos);
  // An end before the start removes nothing. For "abcdef", 2 to 4 cuts "bc" and leaves "adef".
  const size_t to = std::max(from, IndexOfPos(s, endPos));
  return s.substr(0, from) + s.substr(to);
}

}  // namespace

// ---- construction and binding --------------------------------------------------------

TModuleEditor::TModuleEditor(TModuleItem* moduleItem, TEditSynchronizer* synchronizer)
    : editResult_(std::make_unique<TEditResult>(moduleItem)), moduleItem_(moduleItem), synchronizer_(synchronizer) {
  // The module is looked up at each call, so a handler set in OnGetModuleItem later is still
  // honoured.
  editResult_->ModuleItemSource = [this] { return GetModuleItem(); };
}

TModuleEditor::~TModuleEditor() = default;

void TModuleEditor::SetSynchronizer(TEditSynchronizer* synchronizer) {
  if (synchronizer == synchronizer_) return;
  // An open edit belongs to the old synchronizer: it is reset there, and lines_ is dropped because
  // it points into that synchronizer's list. Setting the same synchronizer again leaves an open
  // edit alone.
  if (IsEditing()) {
    synchronizer_->Reset();
    lines_ = nullptr;
  }
  synchronizer_ = synchronizer;
}

TModuleItem* TModuleEditor::GetModuleItem() const { return OnGetModuleItem ? OnGetModuleItem() : moduleItem_; }

// ---- transactions ---------------------------------------------------------------------

TStrings* TModuleEditor::BeginEdit(bool readOnly, bool force) {
  // Runs before the module is looked up, so the handler can still influence which one is found.
  if (OnBeforeEdit) OnBeforeEdit(this);
  TModuleItem* module = GetModuleItem();
  // A module of unknown type may be read but not written, unless the caller forces it.
  if (!readOnly && !force && module != nullptr && module->ModuleType() == mtNone)
    throw EQoToolsException(kUnknownModuleType);
  if (synchronizer_ == nullptr) RaiseNoSynchronizer();
  // Must be read before BeginUpdate, which makes the answer true in any case. Only the outermost
  // begin takes over the view's file name and options.
  const bool wasUpdating = synchronizer_->IsUpdating();
  lines_ = synchronizer_->BeginUpdate(readOnly, force);
  if (!wasUpdating) {
    try {
      SyncFromEditor();
    } catch (...) {
      try {
        // Balances the BeginUpdate above. A caller that gets the exception has no transaction to
        // end: the destructor of TEditTransaction does not run when its constructor throws.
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
  // A nested end still answers the open lines, the outermost one nullptr.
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
  // Options are taken from the host only when it can supply them and the user's setting asks for
  // it.
  if (Options().CanAutoIDESync() && Options().AutoIDESync()) SyncOptionsFromIDE();
}

void TModuleEditor::SyncOptionsFromIDE() {
  if (editorInterface_ == nullptr) return;
  TEditorInterfaceOptions options;
  // The current values go in first, so a setting the call leaves untouched comes back unchanged.
  options.BlockIndent = Options().BlockIndention();
  options.RightMargin = Options().WrapMargin();
  options.UseTabs = Options().UseTabs();
  const int language = Language() == TSourceLanguageKind::lanCSharp ? kEditorLanguageCSharp : kEditorLanguagePascal;
  if (!editorInterface_->GetEditorOptions(language, options)) return;
  // The setters clamp what the host supplies: a right margin of 20 is stored as 40, a block indent
  // of 0 as 1.
  Options().SetBlockIndention(options.BlockIndent);
  Options().SetWrapMargin(options.RightMargin);
  Options().SetUseTabs(options.UseTabs);
}

void TModuleEditor::UndoLastEdit() {
  if (synchronizer_ == nullptr) RaiseNoSynchronizer();
  synchronizer_->UndoLastEdit();
}

// ---- the surround wizards ------------------------------------------------------------

bool TModuleEditor::GetSurroundWizardText(const String& wizardName, const TStrings&, TSurroundTemplateData& data,
                                          TRect&) {
  // True means data is filled; an unknown wizard name answers false and leaves data as it was.
  if (wizardName == kParenthesesWizard) {
    InitSurroundTemplateData(data);
    data.Prefix = u"(";
    data.Suffix = String(u")") + kCaretMarker;
    data.Style = TSurroundTemplateStyle::stsSingleLine;
    data.Indent = 0;
    return true;
  }
  if (wizardName == kMultiLineWizard) {
    const auto& dialog = ModuleEditorHooks().EditMultiLineSurround;
    // A missing dialog is treated like a cancelled one: both end the operation with the silent
    // abort.
    if (!dialog || !dialog(data)) Abort();
    return true;
  }
  return false;
}

TEditorModeScope::TEditorModeScope(TModuleEditor& editor, TMode mode, bool on)
    : flag_(mode == InsertingTemplate ? editor.insertingTemplate_ : editor.pastingPrototype_) {
  flag_ = on;
}

// Clears the flag rather than restoring the value it had before the scope.
TEditorModeScope::~TEditorModeScope() { flag_ = false; }

TEditTransaction::TEditTransaction(TModuleEditor& editor, bool readOnly, bool force)
    : editor_(editor), lines_(editor.BeginEdit(readOnly, force)) {}

// An exception leaving a destructor would end the process, so a failing commit is reported here.
// Code that must react to the failure has to call EndEdit itself.
TEditTransaction::~TEditTransaction() {
  try {
    editor_.EndEdit();
  } catch (const std::exception& e) {
    HandleException(e);
  } catch (...) {
    HandleException(Exception(u"Unknown failure at the end of an edit transaction"));
  }
}

// ---- lines ------------------------------------------------------------------------------

String TModuleEditor::GetLine(int index) const {
  // Outside an edit or the text the answer is an empty string, which callers cannot tell from an
  // empty line.
  if (lines_ == nullptr || index < 0 || index >= lines_->Count()) return String();
  return lines_->Get(index);
}

bool TModuleEditor::IsBlankLine(int index) const {
  // Unlike GetLine, a line outside the text does not count as blank, so a loop over blank lines
  // stops at either end.
  if (lines_ == nullptr || index < 0 || index >= lines_->Count()) return false;
  return IsBlankText(lines_->Get(index));
}

void TModuleEditor::NonBlankLinesAround(int top, int last, int& inside, int& above) const {
  inside = -1;
  above = -1;
  for (int i = top; i <= last && inside < 0; ++i) {
    if (!IsBlankText(GetLine(i))) inside = i;
  }
  for (int i = top - 1; i >= 0 && above < 0; --i) {
    if (!IsBlankText(GetLine(i))) above = i;
  }
}

int TModuleEditor::GetLineIndent(int line) const { return IndentWidth(GetLine(line), Options().BlockIndention()); }

int TModuleEditor::GetItemIndent(const TCodeItem& item) const { return GetLineIndent(item.LineNr()); }

void TModuleEditor::MarkItemStart(TCodeItem& item) const {
  if (item.HasFlag(kItemFlagStartMarked)) return;
  // Set even for an item without a line, so the start is determined at most once per item.
  item.SetFlag(kItemFlagStartMarked, true);
  if (item.LineNr() < 0) return;
  // Positions are 1-based: an indentation of 4 columns gives start position 5.
  item.SetItemStartPos(GetItemIndent(item) + 1);
}

// ---- primitive edits -----------------------------------------------------------------

void TModuleEditor::ReplaceLines(TCodeItem* item, int index, bool reindent, int count) {
  // The caller has filled buffer_ with the new lines. A count below 1 makes this a pure insertion
  // before index, and an empty buffer a pure deletion.
  if (synchronizer_ == nullptr) RaiseNoSynchronizer();
  int caretLine = 0;
  int caretIndex = 0;
  // Read before the write, which may move the caret in the view.
  const bool caretKnown = editorInterface_ != nullptr && editorInterface_->GetCursorPos(caretLine, caretIndex);
  bool caretInside = false;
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
  if (count <= 0) return;
  if (synchronizer_ == nullptr) RaiseNoSynchronizer();
  // The text goes first, so a failing write leaves the model and the markers unshifted.
  synchronizer_->DeleteLines(index, count);
  LinesDeleted(item, index, count);
}

void TModuleEditor::LinesDeleted(TCodeItem* item, int line, int count, TModelShift shift) {
  // Any other value leaves the model alone, for a caller that adjusts it itself; markers and edit
  // result move in both cases.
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

void TModuleEditor::ReplaceLineText(int line, const String& text, bool reindent) {
  // Overwrites buffer_, so its former content is lost. Text with line breaks turns the one line
  // into several.
  SetBufferText(buffer_,
                reindent ? ConvertLeadingWhiteSpace(text, Options().BlockIndention(), Options().UseTabs()) : text);
  ReplaceLines(nullptr, line, reindent, 1);
}

void TModuleEditor::ReplaceTextRange(TCodeItem* item, const TTextRange& range, bool joinLines, const String& text) {
  if (range.StartLine >= range.EndLine) {
    String line = GetLine(range.StartLine);
    // The range is cut first and the text goes in at its start: in "abcdef", replacing 3 to 5 by
    // "X" gives "abXef".
    line = CutRange(line, range.StartPos, range.EndPos);
    line.insert(IndexOfPos(line, range.StartPos), text);
    if (HasLineBreak(line)) {
      SetBufferText(buffer_, line);
      ReplaceLines(item, range.StartLine, false, 1);
    } else {
      ReplaceLineText(range.StartLine, line, false);
    }
    return;
  }
  const String startLine = GetLine(range.StartLine);
  const String endLine = GetLine(range.EndLine);
  String first = startLine.substr(0, IndexOfPos(startLine, range.StartPos)) + text;
  if (joinLines) {
    // What remains of the first line, the new text and the rest of the last line become one piece,
    // split again only where text has line breaks.
    first += endLine.substr(IndexOfPos(endLine, range.EndPos));
    SetBufferText(buffer_, first);
  } else {
    SetBufferText(buffer_, first);
    const size_t lead = FirstNonBlank(endLine);
    const size_t end = IndexOfPos(endLine, range.EndPos);
    // The rest of the last line stays a line of its own and keeps its indentation: "  foo bar" cut
    // before position 7 becomes "  bar". An end within the leading blanks keeps the whole line.
    buffer_.Add(end > lead ? endLine.substr(0, lead) + endLine.substr(end) : endLine);
  }
  // Blank lines left over at either end are dropped instead of being written.
  TrimBlankLinesAtEnds(buffer_);
  ReplaceLines(item, range.StartLine, false, range.EndLine - range.StartLine + 1);
}

void TModuleEditor::DeleteTextRange(TCodeItem* item, const TTextRange& range, bool reindent) {
  // buffer_ is shared by the edits, so a caller that has already filled it gets its content back,
  // also when the deletion throws.
  const std::vector<String> saved = buffer_.ToVector();
  ScopeExit restore([&] {
    buffer_.Clear();
    buffer_.AddStrings(saved);
  });
  if (range.StartLine < range.EndLine) {
    const String startLine = GetLine(range.StartLine);
    const String endLine = GetLine(range.EndLine);
    const String joined =
        startLine.substr(0, IndexOfPos(startLine, range.StartPos)) + endLine.substr(IndexOfPos(endLine, range.EndPos));
    buffer_.Clear();
    // When nothing but blanks remains, the buffer stays empty and ReplaceLines removes the lines
    // altogether.
    if (!IsBlankText(joined)) buffer_.Add(joined);
    ReplaceLines(item, range.StartLine, false, range.EndLine - range.StartLine + 1);
    return;
  }
  const String line = CutRange(GetLine(range.StartLine), range.StartPos, range.EndPos);
  if (IsBlankText(line))
    DeleteLines(item, range.StartLine, 1);
  else
    ReplaceLineText(range.StartLine, line, reindent);
}

void TModuleEditor::ReplaceItemProlog(TCodeItem& item, const TStrings& lines) {
  if (item.LineNr() < 0) throw EQoToolsException(kVirtualItemNoLine);
  TEditTransaction transaction(*this);
  buffer_.Assign(lines);
  const int first = item.GetStartLine();
  // Replaces the lines from the old prolog's start up to the item's own line. Without a prolog the
  // count is 0 and the new lines are inserted above the item.
  ReplaceLines(nullptr, first, true, item.LineNr() - first);
  item.SetPrologLine(lines.Count() > 0 ? item.LineNr() - lines.Count() : kNoLine);
}

// ==== entity operations ============================================================

// ---- finding the target ----------------------------------------------------------------

TCodeItem* TModuleEditor::EntityAtCursor(bool preferDeclaration) {
  int line = 0;
  int charIndex = 0;
  CaretPosition(*this, line, charIndex);
  TCodeItem* item = FindChildAt(GetModuleItem(), line, charIndex);
  // Relies on the order of the kinds: the module itself and the kinds before it are no entities.
  if (item == nullptr || item->Kind() <= ckModule) return nullptr;
  if (preferDeclaration && IsRoutineKind(item->Kind())) {
    // A caret in the implementation then answers the declaration, if the routine has one.
    if (auto* proc = dynamic_cast<TProcItem*>(item); proc != nullptr && proc->DeclRef() != nullptr)
      return proc->DeclRef();
  }
  return item;
}

void TModuleEditor::ItemAtCursor(TCodeItem*& scope, TCodeItem*& item) {
  int line = 0;
  int charIndex = 0;
  CaretPosition(*this, line, charIndex);
  scope = nullptr;
  item = nullptr;
  FindItemAndScope(GetModuleItem(), line, charIndex, item, scope);
}

TClassItem* TModuleEditor::ClassAtCursor(TCodeItems kindMask) {
  TCodeItem* scope = nullptr;
  TCodeItem* item = nullptr;
  ItemAtCursor(scope, item);
  // The scope is used rather than the item, so a caret on a member finds the class around it. No
  // class at all is refused like a class of the wrong kind.
  auto* classItem = dynamic_cast<TClassItem*>(scope);
  if (classItem == nullptr || !kindMask.Contains(classItem->Kind())) RaiseNotAllowedOnClassifier();
  return classItem;
}

TClassItem* TModuleEditor::CurrentClass(TCodeItemKind memberKind) {
  TClassItem* classItem = ClassAtCursor(kClassLikeKinds);
  const std::shared_ptr<TClassifierKind> classifier = classItem->GetClassifier();
  // The classifier decides which members it can hold, so an operation that adds one is refused
  // before it writes.
  if (classifier == nullptr || !classifier->GetMemberKinds().Contains(memberKind)) RaiseNotAllowedOnClassifier();
  return classItem;
}

void TModuleEditor::CheckTransferEntities(TEntityCopyKind, TCodeItem*, TEntityList& list) { CheckDeleteEntities(list); }

void TModuleEditor::CheckDeleteEntities(TEntityList& list) {
  // The order matters. This step removes nullptr, which the last one would dereference, and
  // undeletable parents, whose children would otherwise be dropped as nested entries.
  RemoveUndeletableKinds(list);
  std::unordered_set<const TCodeItem*> seen;
  // Keeps the first of equal entries, so no item is deleted twice.
  std::erase_if(list, [&seen](const TCodeItem* item) { return !seen.insert(item).second; });
  RemoveNestedEntries(list);
}

void TModuleEditor::RaiseNotImplemented(const String& name) {
  throw EQoToolsException(Format(kNotImplemented, {name.empty() ? String(kThisFunction) : name}));
}

// ---- lookups ---------------------------------------------------------------------------

bool TModuleEditor::FindType(const String& name, TCodeItems kinds, TTypeLocation& location) {
  // Cleared first, so a failed search leaves no old module name behind.
  location = TTypeLocation{};
  const std::shared_ptr<TCodeItemModel> model = GetCodeItemModel();
  TModuleItem* module = GetModuleItem();
  if (model == nullptr || module == nullptr) return false;
  return model->FindDeclaringModule(module->GetLanguage(), name, true, location.ModuleName, kinds);
}

void TModuleEditor::GetRefTypeAsCode(const String&, TCodeItems, TStrings&) { RaiseNotImplemented(u"GetRefTypeAsCode"); }

void TModuleEditor::GetConvertTargets(TCodeItems& fromKinds, TCodeItems& toKinds) {
  fromKinds = TCodeItems();
  toKinds = TCodeItems();
}

// ---- the base stubs --------------------------------------------------------------------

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
// Operations on a single item name themselves in the refusal, here "Deleting this type is not
// implemented"; an empty name gives "This function is not implemented".
void TModuleEditor::DeleteItem(TCodeItem*) { RaiseNotImplemented(u"Deleting this type"); }
void TModuleEditor::EditItem(TCodeItem*) { RaiseNotImplemented(u"Editing this type"); }
void TModuleEditor::RenameItem(TCodeItem*, const String&, const String&) { RaiseNotImplemented(u"Renaming this type"); }
void TModuleEditor::RenameInScope() { RaiseNotImplemented({}); }

}  // namespace qor
