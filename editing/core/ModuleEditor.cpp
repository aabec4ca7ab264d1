#include "editing/core/ModuleEditor.h"

#include <algorithm>
#include <climits>

#include "codemodel/language/SourceLanguage.h"
#include "codemodel/lex/Tokenizers.h"
#include "codemodel/model/CodeItem.h"
#include "codemodel/model/ModuleItem.h"
#include "editing/core/ModuleEditorHooks.h"
#include "foundation/QoExceptions.h"
#include "foundation/QoStrUtils.h"
#include "platform/os/MainLoop.h"
#include "platform/rtl/ScopeExit.h"
#include "platform/rtl/Sort.h"
#include "platform/rtl/SysUtils.h"

namespace qor {

TTextRange TextRangeFromRect(const TRect& rect) { return TTextRange{rect.Top, rect.Left, rect.Bottom, rect.Right}; }

namespace {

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
  if (synchronizer_ == nullptr) Abort();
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
  if (synchronizer_ == nullptr) Abort();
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
  if (synchronizer_ == nullptr) Abort();
  int caretLine = 0;
  int caretIndex = 0;
  const bool caretKnown = editorInterface_ != nullptr && editorInterface_->GetCursorPos(caretLine, caretIndex);
  bool caretInside = false;
  if (count >= 1) {
    synchronizer_->DeleteLines(index, count);
    caretInside = caretKnown && index <= caretLine && caretLine <= index + count - 1;
  }
  if (reindent) ConvertLinesLeadingWhiteSpace(buffer_, Options().BlockIndention(), Options().UseTabs());
  const int inserted = buffer_.Count();
  synchronizer_->InsertLines(index, buffer_);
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
  if (synchronizer_ == nullptr) Abort();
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

}  // namespace qor
