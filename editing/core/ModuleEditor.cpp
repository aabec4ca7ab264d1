#include "editing/core/ModuleEditor.h"

#include <algorithm>
#include <climits>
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
#include "foundation/core/UserQuestions.h"
#include "foundation/text/BufTextFile.h"
#include "foundation/text/TextStreams.h"
#include "platform/os/Clipboard.h"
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

// 1-based position pos as an index into s, kept within 0 .. size.
size_t IndexOfPos(const String& s, int pos) {
  if (pos <= 1) return 0;
  return std::min(static_cast<size_t>(pos - 1), s.size());
}

// s without the characters from startPos up to endPos (1-based, exclusive).
String CutRange(const String& s, int startPos, int endPos) {
  const size_t from = IndexOfPos(s, startPos);
  const size_t to = std::max(from, IndexOfPos(s, endPos));
  return s.substr(0, from) + s.substr(to);
}

bool SameIdentifier(TSourceLanguageKind kind, const String& a, const String& b) {
  if (TSourceLanguage* language = GetSourceLanguage(kind)) return language->CompareNames(a, b) == 0;
  return kind == TSourceLanguageKind::lanCSharp ? a == b : AnsiSameText(a, b);
}

}  // namespace

// ---- construction and binding --------------------------------------------------------

TModuleEditor::TModuleEditor(TModuleItem* moduleItem, TEditSynchronizer* synchronizer)
    : editResult_(std::make_unique<TEditResult>(moduleItem)), moduleItem_(moduleItem), synchronizer_(synchronizer) {
  editResult_->ModuleItemSource = [this] { return GetModuleItem(); };
}

TModuleEditor::~TModuleEditor() = default;

void TModuleEditor::SetSynchronizer(TEditSynchronizer* synchronizer) {
  if (synchronizer == synchronizer_) return;
  if (IsEditing()) ResetEdit();
  synchronizer_ = synchronizer;
}

TModuleItem* TModuleEditor::GetModuleItem() const { return OnGetModuleItem ? OnGetModuleItem() : moduleItem_; }

int TModuleEditor::ModuleChildCount() const {
  TModuleItem* module = GetModuleItem();
  return module != nullptr ? module->GetChildCount() : 0;
}

TCodeItem* TModuleEditor::ModuleChild(int index) const {
  TModuleItem* module = GetModuleItem();
  return module != nullptr ? module->GetChild(index) : nullptr;
}

// ---- transactions ---------------------------------------------------------------------

void TModuleEditor::DoBeforeEdit() {
  if (OnBeforeEdit) OnBeforeEdit(this);
}

TStrings* TModuleEditor::BeginEdit(bool readOnly, bool force) {
  DoBeforeEdit();
  TModuleItem* module = GetModuleItem();
  if (!readOnly && !force && module != nullptr && module->ModuleType() == mtNone)
    throw EQoToolsException(kUnknownModuleType);
  if (synchronizer_ == nullptr) RaiseNoSynchronizer();
  const bool wasUpdating = synchronizer_->IsUpdating();
  lines_ = synchronizer_->BeginUpdate(readOnly, force);
  if (!wasUpdating) {
    try {
      SyncFromEditor();
    } catch (...) {
      try {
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
  return synchronizer_ != nullptr && synchronizer_->IsUpdating() ? synchronizer_->Lines() : nullptr;
}

void TModuleEditor::ResetEdit() {
  if (synchronizer_ != nullptr) synchronizer_->Reset();
  lines_ = nullptr;
}

bool TModuleEditor::IsEditing() const { return synchronizer_ != nullptr && synchronizer_->IsUpdating(); }

void TModuleEditor::SyncFromEditor() {
  TModuleItem* module = GetModuleItem();
  if (editorInterface_ != nullptr && module != nullptr) {
    String fileName;
    editorInterface_->GetFileName(fileName);
    module->SetFileName(fileName);
  }
  if (Options().CanAutoIDESync() && Options().AutoIDESync()) SyncOptionsFromIDE();
}

void TModuleEditor::SyncOptionsFromIDE() {
  if (editorInterface_ == nullptr) return;
  TEditorInterfaceOptions options;
  options.BlockIndent = Options().BlockIndention();
  options.RightMargin = Options().WrapMargin();
  options.UseTabs = Options().UseTabs();
  const int language = Language() == TSourceLanguageKind::lanCSharp ? kEditorLanguageCSharp : kEditorLanguagePascal;
  if (!editorInterface_->GetEditorOptions(language, options)) return;
  Options().SetBlockIndention(options.BlockIndent);
  Options().SetWrapMargin(options.RightMargin);
  Options().SetUseTabs(options.UseTabs);
}

void TModuleEditor::UndoLastEdit() {
  if (synchronizer_ == nullptr) RaiseNoSynchronizer();
  synchronizer_->UndoLastEdit();
}

// ---- the navigation history ----------------------------------------------------------

void TModuleEditor::RecordHistoryItem() {
  if (editResult_->HistoryItem() != nullptr) return;
  const auto& make = ModuleEditorHooks().MakeHistoryItem;
  if (!make) return;
  String fileName;
  if (editorInterface_ != nullptr) editorInterface_->GetFileName(fileName);
  TCodeItem* item = EntityAtCursor(false);
  if (std::unique_ptr<TObject> history = make(fileName, item)) editResult_->SetHistoryItem(std::move(history));
}

// ---- the surround wizards ------------------------------------------------------------

bool TModuleEditor::GetSurroundWizardText(const String& wizardName, const TStrings&, TSurroundTemplateData& data,
                                          TRect&) {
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
    if (!dialog || !dialog(data)) Abort();
    return true;
  }
  return false;
}

TEditTransaction::TEditTransaction(TModuleEditor& editor, bool readOnly, bool force)
    : editor_(editor), lines_(editor.BeginEdit(readOnly, force)) {}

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
  if (lines_ == nullptr || index < 0 || index >= lines_->Count()) return String();
  return lines_->Get(index);
}

bool TModuleEditor::IsBlankLine(int index) const {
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
  item.SetFlag(kItemFlagStartMarked, true);
  if (item.LineNr() < 0) return;
  item.SetItemStartPos(GetItemIndent(item) + 1);
}

// ---- primitive edits -----------------------------------------------------------------

void TModuleEditor::ReplaceLines(TCodeItem* item, int index, bool reindent, int count) {
  if (synchronizer_ == nullptr) RaiseNoSynchronizer();
  int caretLine = 0;
  int caretIndex = 0;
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
  synchronizer_->DeleteLines(index, count);
  LinesDeleted(item, index, count);
}

void TModuleEditor::LinesDeleted(TCodeItem* item, int line, int count, TModelShift shift) {
  if (shift == TModelShift::Shift) {
    if (TModuleItem* module = GetModuleItem()) module->LinesDeleted(item, line, count);
  }
  for (auto& cell : lineMarkers_) {
    if (*cell >= line) *cell = ShiftLine(*cell, line, -static_cast<int64_t>(count));
  }
  editResult_->LinesDeleted(line, count);
}

void TModuleEditor::LinesInserted(TCodeItem* item, int line, int count, TModelShift shift) {
  if (shift == TModelShift::Shift) {
    if (TModuleItem* module = GetModuleItem()) module->LinesInserted(item, line, count);
  }
  for (auto& cell : lineMarkers_) {
    if (*cell >= line) *cell = ShiftLine(*cell, line, count);
  }
  editResult_->LinesInserted(line, count);
}

void TModuleEditor::SetBufferText(const String& text) {
  buffer_.Clear();
  if (HasLineBreak(text))
    buffer_.SetText(text);
  else
    buffer_.Add(text);
}

void TModuleEditor::ReplaceLineText(int line, const String& text, bool reindent) {
  SetBufferText(reindent ? ConvertLeadingWhiteSpace(text, Options().BlockIndention(), Options().UseTabs()) : text);
  ReplaceLines(nullptr, line, reindent, 1);
}

void TModuleEditor::ReplaceTextRange(TCodeItem* item, const TTextRange& range, bool joinLines, const String& text) {
  if (range.StartLine >= range.EndLine) {
    String line = GetLine(range.StartLine);
    line = CutRange(line, range.StartPos, range.EndPos);
    line.insert(IndexOfPos(line, range.StartPos), text);
    if (HasLineBreak(line)) {
      SetBufferText(line);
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
    first += endLine.substr(IndexOfPos(endLine, range.EndPos));
    SetBufferText(first);
  } else {
    SetBufferText(first);
    const size_t lead = FirstNonBlank(endLine);
    const size_t end = IndexOfPos(endLine, range.EndPos);
    buffer_.Add(end > lead ? endLine.substr(0, lead) + endLine.substr(end) : endLine);
  }
  TrimBlankLinesAtEnds(buffer_);
  ReplaceLines(item, range.StartLine, false, range.EndLine - range.StartLine + 1);
}

void TModuleEditor::DeleteTextRange(TCodeItem* item, const TTextRange& range, bool reindent) {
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
  ReplaceLines(nullptr, first, true, item.LineNr() - first);
  item.SetPrologLine(lines.Count() > 0 ? item.LineNr() - lines.Count() : kNoLine);
}

void TModuleEditor::DeleteItemLines(TCodeItem& item, TBitArray* marks) {
  const int count = LineCount();
  if (count == 0 || item.LineNr() < 0) return;
  const int first = std::clamp(item.GetStartLine(), 0, count - 1);
  int last = std::clamp(std::max(item.GetLastLine(), first), 0, count - 1);
  if (last + 1 < count && IsBlankLine(last + 1)) ++last;
  if (marks == nullptr) {
    DeleteLines(&item, first, last - first + 1);
    return;
  }
  for (int i = first; i <= last && i < marks->Count(); ++i) marks->SetBit(i, true);
}

void TModuleEditor::DeleteEntities(std::vector<TCodeItem*> list, bool keepAllKinds) {
  if (!keepAllKinds) {
    static constexpr TCodeItemKind kKept[] = {ckError, ckCustom,      ckModule,    ckModuleSection,
                                              ckVar,   ckCodeSection, ckVisibility};
    std::erase_if(list, [](const TCodeItem* item) {
      return item == nullptr || std::find(std::begin(kKept), std::end(kKept), item->Kind()) != std::end(kKept);
    });
  }
  std::erase(list, nullptr);
  if (list.empty()) return;
  SafeSort(list, [](const TCodeItem* a, const TCodeItem* b) {
    if (a->LineNr() != b->LineNr()) return a->LineNr() < b->LineNr() ? -1 : 1;
    if (a->ItemStartPos() != b->ItemStartPos()) return a->ItemStartPos() < b->ItemStartPos() ? -1 : 1;
    return 0;
  });
  TEditTransaction transaction(*this);
  TBitArray marks(LineCount());
  for (auto it = list.rbegin(); it != list.rend(); ++it) DeleteItemLines(**it, &marks);
  int line = marks.Count() - 1;
  while (line >= 0) {
    if (!marks.GetBit(line)) {
      --line;
      continue;
    }
    const int runEnd = line;
    while (line >= 0 && marks.GetBit(line)) --line;
    DeleteLines(nullptr, line + 1, runEnd - line);
  }
}

void TModuleEditor::DeleteEntityLines(TCodeItem& item) {
  TEditTransaction transaction(*this);
  DeleteItemLines(item, nullptr);
  editResult_->MarkSelectionChanged();
}

bool TModuleEditor::ReplaceIdentifierInLines(int firstLine, int lastLine, bool plainText, const String& newName,
                                             const String& oldName) {
  return ReplaceIdentifier(TTextRange{firstLine, 1, lastLine, kMaxPosition}, oldName, plainText, newName);
}

bool TModuleEditor::ReplaceIdentifier(const TTextRange& range, const String& oldName, bool plainText,
                                      const String& newName) {
  if (oldName == newName) return false;
  TEditTransaction transaction(*this);
  const int count = LineCount();
  const int firstLine = std::max(range.StartLine, 0);
  const int lastLine = std::min(range.EndLine, count - 1);
  if (firstLine > lastLine) return false;
  // The tokenizer reads a copy: the lines themselves change as the
  // replacements are written back.
  TStringList copy;
  for (int i = firstLine; i <= lastLine; ++i) copy.Add(GetLine(i));
  if (range.StartPos > 1) {
    String head = copy.Get(0);
    const size_t blanks = IndexOfPos(head, range.StartPos);
    head.replace(0, blanks, blanks, u' ');
    copy.Put(0, head);
  }
  TModuleItem* module = GetModuleItem();
  const TSourceLanguageKind language =
      module != nullptr ? DefaultLanguageKind(module->GetLanguageKind()) : TSourceLanguageKind::lanPascal;
  std::unique_ptr<TQoBaseTokenizer> tokenizer;
  if (plainText)
    tokenizer = std::make_unique<TPlainTextTokenizer>(copy);
  else if (language == TSourceLanguageKind::lanCSharp)
    tokenizer = std::make_unique<TCSharpTokenizer>(copy);
  else
    tokenizer = std::make_unique<TPascalTokenizer>(copy);
  tokenizer->SetTolerateInvalid(true);

  bool replaced = false;
  int offsetLine = -1;
  int offset = 0;
  for (TTokenKind kind = tokenizer->NextToken(); kind != TTokenKind::End; kind = tokenizer->NextToken()) {
    if (kind != TTokenKind::Identifier) continue;
    const int line = firstLine + tokenizer->LineNo() - 1;
    const int column = tokenizer->TokenColumn();
    const int tokenEnd = column + static_cast<int>(tokenizer->TokenText().size());
    if (line > range.EndLine || (line == range.EndLine && tokenEnd > range.EndPos)) break;
    if (!SameIdentifier(language, tokenizer->TokenText(), oldName)) continue;
    if (line != offsetLine) {
      offsetLine = line;
      offset = 0;
    }
    String text = GetLine(line);
    const size_t at = static_cast<size_t>(column - 1 + offset);
    if (at > text.size()) continue;
    text.replace(at, tokenizer->TokenText().size(), newName);
    offset += static_cast<int>(newName.size()) - static_cast<int>(tokenizer->TokenText().size());
    buffer_.Clear();
    buffer_.Add(text);
    ReplaceLines(nullptr, line, false, 1);
    replaced = true;
  }
  return replaced;
}

void TModuleEditor::WrapLines(const TCodeItem& item, TStrings& lines) {
  TStringWrapper wrapper(lines, Options().BlockIndention(), Options().WrapMargin(), Options().WrapIndention());
  wrapper.SetLanguage(DefaultLanguageKind(item.GetLanguageKind()));
  const int first = lines.Count();
  TStringList declaration;
  declaration.SetText(item.GetDeclaration());
  wrapper.WrapStrings(declaration);
  if (lines.Count() > first && item.Indention() > 0) IndentLineRange(lines, first, lines.Count() - 1, item.Indention());
}

// ---- line markers -----------------------------------------------------------------------

int* TModuleEditor::AddLineMarker(int line) {
  lineMarkers_.push_back(std::make_unique<int>(line));
  return lineMarkers_.back().get();
}

void TModuleEditor::RemoveLineMarker(int* cell) {
  std::erase_if(lineMarkers_, [cell](const std::unique_ptr<int>& p) { return p.get() == cell; });
}

// ---- line wrapping ------------------------------------------------------------------

TStringWrapper::TStringWrapper(TStrings& output, int tabWidth, int wrapMargin, int wrapIndention)
    : output_(output),
      tabWidth_(std::max(tabWidth, 1)),
      wrapMargin_(std::max(wrapMargin, 40)),
      wrapIndention_(std::clamp(wrapIndention, 0, std::max(wrapMargin, 40) / 2)) {
  for (int c = 1; c <= 32; ++c) breakChars_.set(static_cast<size_t>(c));
  for (Char c : String(u"(,;{")) breakChars_.set(c);
}

bool TStringWrapper::IsBreakChar(Char c) const { return c < 256 && breakChars_.test(c); }

void TStringWrapper::SetBreakChar(Char c, bool on) {
  if (c < 256) breakChars_.set(c, on);
}

void TStringWrapper::WrapStrings(const TStrings& list) {
  for (int i = 0; i < list.Count(); ++i) WrapLine(list.Get(i));
}

void TStringWrapper::WrapLine(const String& text) {
  String line = TrimRight(ExpandLeadingTabs(text, tabWidth_));
  const size_t lead = FirstNonBlank(line);
  const String continuation(lead + static_cast<size_t>(wrapIndention_), u' ');
  // A cut inside the indentation would add an empty line and move nothing
  // forward; the first line keeps its own indentation the same way.
  size_t indent = lead;
  for (;;) {
    size_t cut = line.size();
    if (static_cast<int>(line.size()) > wrapMargin_) {
      cut = static_cast<size_t>(FindBreak(line));
      if (cut <= indent) cut = line.size();
    }
    output_.Add(TrimRight(line.substr(0, cut)));
    if (cut >= line.size()) return;
    line = continuation + TrimLeft(line.substr(cut));
    indent = continuation.size();
  }
}

int TStringWrapper::FindBreak(const String& line) const {
  std::unique_ptr<TQoBaseTokenizer> tokenizer;
  if (language_ == TSourceLanguageKind::lanCSharp)
    tokenizer = std::make_unique<TCSharpTokenizer>(StringView(line));
  else
    tokenizer = std::make_unique<TPascalTokenizer>(StringView(line));
  tokenizer->SetTolerateInvalid(true);
  const int length = static_cast<int>(line.size());
  TTokenKind kind = tokenizer->NextToken();
  if (kind == TTokenKind::End || kind == TTokenKind::Invalid) return length;
  int candidate = -1;
  for (;;) {
    kind = tokenizer->NextToken();
    if (kind == TTokenKind::End || kind == TTokenKind::Invalid || tokenizer->LineNo() > 1) break;
    if (kind == TTokenKind::Comment && IsLineComment(tokenizer->TokenText())) break;
    const int start = tokenizer->TokenColumn() - 1;
    // The break falls between the break character and the token: the
    // character stays at the end of the cut line.
    if (start > 0 && start <= length && IsBreakChar(line[static_cast<size_t>(start - 1)])) candidate = start;
    const int endColumn = start + static_cast<int>(tokenizer->TokenText().size());  // 1-based last column
    if (candidate >= 0 && endColumn >= wrapMargin_ + 1) break;
  }
  return candidate >= 0 ? candidate : length;
}

// ==== entity operations ============================================================

namespace {

// The resource text of a missing item.
constexpr const Char* kNoneText = u"none";

// The designer can edit the designed class.
constexpr int kDesignerEditsClass = 32;

String JoinCrLf(const TStrings& lines) {
  String text;
  for (int i = 0; i < lines.Count(); ++i) text += lines.Get(i) + u"\r\n";
  return text;
}

// Children of item sorted by position (stable for equal positions).
std::vector<TCodeItem*> ChildrenByPosition(const TCodeItem& item) {
  std::vector<TCodeItem*> children;
  children.reserve(static_cast<size_t>(item.GetChildCount()));
  for (int i = 0; i < item.GetChildCount(); ++i) children.push_back(item.GetChild(i));
  std::stable_sort(children.begin(), children.end(), [](const TCodeItem* a, const TCodeItem* b) {
    if (a->LineNr() != b->LineNr()) return a->LineNr() < b->LineNr();
    return a->ItemStartPos() < b->ItemStartPos();
  });
  return children;
}

bool ChildMatches(const TCodeItem& child, TCodeItems kinds, TVisibilities visibilities) {
  return kinds.Contains(child.Kind()) && visibilities.Contains(child.Visibility()) && child.LineNr() >= 0;
}

// Puts text on the clipboard and reads it back: the user's clipboard holds
// the copy, or the operation fails.
void PublishToClipboard(const TStrings& lines) {
  const String text = JoinCrLf(lines);
  Clipboard().SetAsText(text);
  if (!Clipboard().HasText() || Clipboard().AsText() != text) throw EQoToolsException(kClipboardRefusedText);
}

}  // namespace

// ---- finding the target ----------------------------------------------------------------

void TModuleEditor::CaretPosition(int& line, int& charIndex) {
  if (synchronizer_ != nullptr) synchronizer_->Flush();
  if (editorInterface_ == nullptr || !editorInterface_->GetCursorPos(line, charIndex)) Abort();
}

TCodeItem* TModuleEditor::EntityAtCursor(bool preferDeclaration) {
  int line = 0;
  int charIndex = 0;
  CaretPosition(line, charIndex);
  TCodeItem* item = FindChildAt(GetModuleItem(), line, charIndex);
  if (item == nullptr || item->Kind() <= ckModule) return nullptr;
  if (preferDeclaration && IsRoutineKind(item->Kind())) {
    if (auto* proc = dynamic_cast<TProcItem*>(item); proc != nullptr && proc->DeclRef() != nullptr)
      return proc->DeclRef();
  }
  return item;
}

void TModuleEditor::ItemAtCursor(TCodeItem*& scope, TCodeItem*& item) {
  int line = 0;
  int charIndex = 0;
  CaretPosition(line, charIndex);
  scope = nullptr;
  item = nullptr;
  FindItemAndScope(GetModuleItem(), line, charIndex, item, scope);
}

TClassItem* TModuleEditor::ClassAtCursor(TCodeItems kindMask) {
  TCodeItem* scope = nullptr;
  TCodeItem* item = nullptr;
  ItemAtCursor(scope, item);
  auto* classItem = dynamic_cast<TClassItem*>(scope);
  if (classItem == nullptr || !kindMask.Contains(classItem->Kind())) RaiseNotAllowedOnClassifier();
  return classItem;
}

TClassItem* TModuleEditor::CurrentClass(TCodeItemKind memberKind) {
  TClassItem* classItem = ClassAtCursor(kClassLikeKinds);
  const std::shared_ptr<TClassifierKind> classifier = classItem->GetClassifier();
  if (classifier == nullptr || !classifier->GetMemberKinds().Contains(memberKind)) RaiseNotAllowedOnClassifier();
  return classItem;
}

TCodeItem* TModuleEditor::FindFirstChildOf(const TCodeItem& item, TCodeItems kinds, TVisibilities visibilities) {
  for (TCodeItem* child : ChildrenByPosition(item)) {
    if (ChildMatches(*child, kinds, visibilities)) return child;
  }
  return nullptr;
}

TCodeItem* TModuleEditor::FindLastChildOf(const TCodeItem& item, TCodeItems kinds, TVisibilities visibilities) {
  const std::vector<TCodeItem*> children = ChildrenByPosition(item);
  for (auto it = children.rbegin(); it != children.rend(); ++it) {
    if (ChildMatches(**it, kinds, visibilities)) return *it;
  }
  return nullptr;
}

// ---- checks ----------------------------------------------------------------------------

void TModuleEditor::RaiseBadFormatted(const TCodeItem* item) {
  const String name = item != nullptr ? String(item->Name()) : String(u"\u00AB") + kNoneText + u"\u00BB";
  throw EQoToolsException(Format(kBadFormattedItem, {name}));
}

void TModuleEditor::CheckNotCombined(const TCodeItem& item) {
  if (item.GetBadFormat()) throw EQoToolsException(Format(kBadFormattedOrCombined, {item.Name()}));
}

void TModuleEditor::RaiseNotAllowedOnClassifier() { throw EQoToolsException(kNotAllowedOnClassifier); }

void TModuleEditor::RemoveUndeletableKinds(TEntityList& list) {
  std::erase_if(list,
                [](const TCodeItem* item) { return item == nullptr || kUndeletableKinds.Contains(item->Kind()); });
}

void TModuleEditor::RemoveNestedEntries(TEntityList& list) {
  for (int i = static_cast<int>(list.size()) - 1; i >= 0 && list.size() > 1; --i) {
    const auto index = static_cast<size_t>(i);
    bool nested = false;
    for (const TCodeItem* parent = list[index]->Parent(); parent != nullptr && !nested; parent = parent->Parent())
      nested = std::find(list.begin(), list.end(), parent) != list.end();
    if (nested) list.erase(list.begin() + i);
  }
}

void TModuleEditor::CheckCanDelete(TCodeItem* item) {
  if (item == nullptr) Abort();
  CheckNotCombined(*item);
  if (kUndeletableKinds.Contains(item->Kind())) throw EQoToolsException(kCannotDeleteEntity);
}

void TModuleEditor::CheckMove(TCodeItem* item, TCodeItem* target) {
  if (item == nullptr) throw EQoToolsException(kNothingToMove);
  if (target == nullptr) throw EQoToolsException(kNoEntityInDirection);
  if (UnmovableKinds().Contains(item->Kind())) throw EQoToolsException(kCannotMoveKind);
  if (item->GetBadFormat() || target->GetBadFormat() || item->LineNr() < 0 || target->LineNr() < 0)
    throw EQoToolsException(kCannotMoveBadFormatted);
}

void TModuleEditor::CheckTransferEntities(TEntityCopyKind, TCodeItem*, TEntityList& list) { CheckDeleteEntities(list); }

void TModuleEditor::CheckDeleteEntities(TEntityList& list) {
  RemoveUndeletableKinds(list);
  std::unordered_set<const TCodeItem*> seen;
  std::erase_if(list, [&seen](const TCodeItem* item) { return !seen.insert(item).second; });
  RemoveNestedEntries(list);
}

bool TModuleEditor::ConfirmDelete(TCodeItem* item) {
  CheckCanDelete(item);
  const String text = Format(kConfirmDeleteEntity, {CodeItemKindDisplayName(item->Kind()), item->Name()});
  return AskUser(text, TMsgDlgType::mtConfirmation, TMsgDlgButtons{TMsgDlgBtn::mbOK, TMsgDlgBtn::mbCancel}) == mrOk;
}

bool TModuleEditor::CanEditEntity(TCodeItem* item) {
  return item != nullptr && item->Kind() == ckClass && designer_ != nullptr &&
         (designer_->Capabilities() & kDesignerEditsClass) != 0 && designer_->IsDesignedClass(String(item->Name()));
}

void TModuleEditor::RaiseNotImplemented(const String& name) {
  throw EQoToolsException(Format(kNotImplemented, {name.empty() ? String(kThisFunction) : name}));
}

// ---- lookups ---------------------------------------------------------------------------

bool TModuleEditor::FindType(const String& name, TCodeItems kinds, TTypeLocation& location) {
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

// ---- copy, cut, paste ------------------------------------------------------------------

void TModuleEditor::WriteEntities(TEntityCopyKind copyKind, TCodeItem* container, TTextStream& stream,
                                  const TEntityList& list) {
  TOptimalFillFilter filter(&stream, Options().BlockIndention(), Options().UseTabs());
  WriteEntitiesText(copyKind, container, filter, list);
}

void TModuleEditor::WriteEntitiesTo(TEntityCopyKind copyKind, TCodeItem* container, const TEntityList& list,
                                    TStringList& text) {
  TStringsText stream(&text, false);
  WriteEntities(copyKind, container, stream, list);
}

void TModuleEditor::TransferThrough(TEntityCopyKind copyKind, TCodeItem* container, TEntityList& list,
                                    const std::function<void(const TStringList&)>& publish) {
  TEditTransaction transaction(*this);
  CheckTransferEntities(copyKind, container, list);
  TStringList text;
  WriteEntitiesTo(copyKind, container, list, text);
  publish(text);
  DeleteCopiedEntities(copyKind, container, list);
  editResult_->MarkSelectionChanged();
}

void TModuleEditor::TransferEntities(TEntityCopyKind copyKind, TCodeItem* container, TTextStream& stream,
                                     TEntityList& list) {
  TransferThrough(copyKind, container, list, [&stream](const TStringList& text) { stream.WriteStrings(text); });
}

void TModuleEditor::CopyEntitiesToClipboard(TEntityCopyKind copyKind, TCodeItem* container, const TEntityList& list) {
  TStringList text;
  WriteEntitiesTo(copyKind, container, list, text);
  if (text.Count() > 0) PublishToClipboard(text);
}

void TModuleEditor::CopyEntitiesToFile(TEntityCopyKind copyKind, TCodeItem* container, const String& fileName,
                                       const TEntityList& list) {
  TStringList text;
  WriteEntitiesTo(copyKind, container, list, text);
  TBufTextFile file(fileName, TTextStreamMode::Create, TBufTextFileEncoding::Default, TBufTextFile::kDefaultBufferSize);
  file.WriteStrings(text);
  file.Close();
}

void TModuleEditor::CopyEntitiesToStrings(TEntityCopyKind copyKind, TCodeItem* container, TStrings& strings,
                                          const TEntityList& list) {
  TStringList text;
  WriteEntitiesTo(copyKind, container, list, text);
  TStringsText stream(&strings, false);
  stream.WriteStrings(text);
}

void TModuleEditor::TransferEntitiesToClipboard(TEntityCopyKind copyKind, TCodeItem* container, TEntityList& list) {
  TransferThrough(copyKind, container, list, [](const TStringList& text) {
    if (text.Count() > 0) PublishToClipboard(text);
  });
}

void TModuleEditor::TransferEntitiesToStrings(TEntityCopyKind copyKind, TCodeItem* container, TStrings& strings,
                                              TEntityList& list) {
  TransferThrough(copyKind, container, list, [&strings](const TStringList& text) {
    TStringsText stream(&strings, false);
    stream.WriteStrings(text);
  });
}

void TModuleEditor::CheckPasteBuffer(TStrings& lines, TEntityCopyKind& copyKind) {
  TStringList probe;
  probe.Assign(lines);
  TEntityCopyKind kind = eckClass;
  TSourceLanguageKind language = TSourceLanguageKind::lanUndefined;
  if (!ParseEntityClipboardHeader(probe, kind, language)) throw EQoToolsException(kPasteSignatureNotFound);
  if (language == TSourceLanguageKind::lanUndefined || language != Language())
    throw EQoToolsException(kPasteLanguageMix);
  lines.Delete(0);
  copyKind = kind;
}

void TModuleEditor::PastePrototypeFromClipboard(TCodeItem* target, TCodeItem* scope,
                                                TPastePrototypeSettings* settings) {
  TStringList lines;
  lines.SetText(Clipboard().AsText());
  PastePrototypeText(target, scope, settings, lines);
}

void TModuleEditor::PastePrototypeText(TCodeItem* target, TCodeItem* scope, TPastePrototypeSettings* settings,
                                       TStrings& lines) {
  ConvertLinesLeadingWhiteSpace(lines, Options().BlockIndention(), Options().UseTabs());
  PasteText(target, scope, settings, lines);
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
void TModuleEditor::AddOperatorsToClass(TCodeItem*) { RaiseNotImplemented({}); }
void TModuleEditor::AddParameter() { RaiseNotImplemented({}); }
void TModuleEditor::BreakUpProperty(TCodeItem*) { RaiseNotImplemented({}); }
void TModuleEditor::ChangeMembersVisibility(TCodeItem*, const TEntityList&, TVisibility) { RaiseNotImplemented({}); }
void TModuleEditor::CommentEntities(const TEntityList&) { RaiseNotImplemented({}); }
void TModuleEditor::CopyEntity() { RaiseNotImplemented({}); }
void TModuleEditor::CutEntity() { RaiseNotImplemented({}); }
void TModuleEditor::SortAllClasses(bool) { RaiseNotImplemented({}); }
void TModuleEditor::SortMembers(const TEntityList&) { RaiseNotImplemented({}); }
void TModuleEditor::SortClass() { RaiseNotImplemented({}); }
void TModuleEditor::SortSelectedMembers() { RaiseNotImplemented({}); }
void TModuleEditor::DeleteItem(TCodeItem*) { RaiseNotImplemented(u"Deleting this type"); }
void TModuleEditor::EditItem(TCodeItem*) { RaiseNotImplemented(u"Editing this type"); }
void TModuleEditor::PastePrototype() { RaiseNotImplemented(u"Paste prototype"); }
void TModuleEditor::RenameItem(TCodeItem*, const String&, const String&) { RaiseNotImplemented(u"Renaming this type"); }
void TModuleEditor::RenameInScope() { RaiseNotImplemented({}); }
void TModuleEditor::UnwrapDeclarations(const TEntityList&) { RaiseNotImplemented(u"TModuleEditor.UnwrapDeclarations"); }

void TModuleEditor::PasteEntity() {
  TCodeItem* scope = nullptr;
  TCodeItem* item = nullptr;
  ItemAtCursor(scope, item);
  if (scope != nullptr) PastePrototypeFromClipboard(item, scope, nullptr);
}

}  // namespace qor
