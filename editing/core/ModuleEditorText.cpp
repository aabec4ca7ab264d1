// The text, selection and template commands of TModuleEditor: line
// commands, comment toggling, tokens at the caret, stepping between
// entities, surrounding with templates, and inserting templates, snippets
// and to-do texts.
#include <algorithm>
#include <memory>
#include <vector>

#include "codemodel/lex/Tokenizers.h"
#include "codemodel/model/ClassItems.h"
#include "codemodel/model/CodeItem.h"
#include "codemodel/model/ModuleItem.h"
#include "editing/core/ModuleEditor.h"
#include "editing/core/ModuleEditorHooks.h"
#include "foundation/QoExceptions.h"
#include "foundation/QoStrUtils.h"
#include "platform/rtl/ScopeExit.h"
#include "platform/rtl/Sort.h"
#include "platform/rtl/SysUtils.h"

namespace qor {

namespace {

constexpr const Char* kLineComment = u"//";

// The number of leading blanks.
int LeadingBlanks(const String& s) {
  // Tabs are not counted, so callers pass lines whose leading tabs have already been expanded.
  size_t i = 0;
  while (i < s.size() && s[i] == u' ') ++i;
  return static_cast<int>(i);
}

bool StartsWithLineComment(const String& s) { return TrimLeft(s).starts_with(kLineComment); }

// "//" in front of a line indented by fewer than two columns, else over its
// first two columns, so that the code keeps its column.
String CommentLine(const String& expanded) {
  // With one blank, " x" becomes "// x" and the code moves right by two. With four, "    x"
  // becomes "//  x" and x stays in column 4.
  if (LeadingBlanks(expanded) < 2) return kLineComment + expanded;
  return kLineComment + expanded.substr(2);
}

// The first "//" after the leading blanks becomes two blanks.
String UncommentLine(const String& expanded) {
  const size_t at = expanded.find_first_not_of(u" \t");
  // A line that is blank or does not start with "//" comes back unchanged, so a mixed block can be
  // uncommented without harming its code lines.
  if (at == String::npos || expanded.compare(at, 2, kLineComment) != 0) return expanded;
  String line = expanded;
  line.replace(at, 2, u"  ");
  return line;
}

// The lines of a template text with the caret marker taken out; the line
// and column of the marker (-1 when there is none).
struct TMarkedLines {
  std::vector<String> lines;
  int markerLine = -1;
  int markerColumn = -1;
};

TMarkedLines SplitMarked(const String& text) {
  TMarkedLines result;
  TStringList split;
  if (!text.empty()) split.SetText(text);
  for (int i = 0; i < split.Count(); ++i) {
    const String line = split.Get(i);
    const size_t at = line.find(kCaretMarker);
    // Only the first marker sets the caret position, but the markers of every line are removed
    // below, so none of them reaches the source text.
    if (at != String::npos && result.markerLine < 0) {
      result.markerLine = i;
      result.markerColumn = static_cast<int>(at);
    }
    result.lines.push_back(at == String::npos ? line : StringReplace(line, kCaretMarker, u"", rfReplaceAll));
  }
  return result;
}

// The lines joined with blanks, the marker's column counted in the join.
String JoinMarked(const TMarkedLines& marked, int& markerColumn) {
  String text;
  markerColumn = -1;
  for (size_t i = 0; i < marked.lines.size(); ++i) {
    if (i > 0) text += u' ';
    // The column is taken after the joining blank is added. For "if (" and "x)" with the marker at
    // column 1 of the second line, the text so far has 5 characters and the marker lands in column
    // 6.
    if (static_cast<int>(i) == marked.markerLine) markerColumn = static_cast<int>(text.size()) + marked.markerColumn;
    text += marked.lines[i];
  }
  return text;
}

// text with insert at column (0-based), padded with blanks to reach it.
String InsertAt(String text, int column, const String& insert) {
  if (static_cast<int>(text.size()) < column) text.append(static_cast<size_t>(column) - text.size(), u' ');
  text.insert(static_cast<size_t>(column), insert);
  return text;
}

String QuoteLine(TSourceLanguageKind language, const String& text) {
  // C# text is escaped in the C manner; every other language gets Pascal quoting, where an
  // apostrophe is doubled: it's becomes 'it''s'.
  if (language == TSourceLanguageKind::lanCSharp) return u"\"" + CEscapeString(text) + u"\"";
  return u"'" + StringReplace(text, u"'", u"''", rfReplaceAll) + u"'";
}

// The kinds that enclose members.
bool IsClassifier(const TCodeItem* item) { return item != nullptr && kClassLikeKinds.Contains(item->Kind()); }

}  // namespace

// ---- shared -------------------------------------------------------------------------

bool TModuleEditor::FlushAndGetSelection(TRect& rect) {
  // Edits still pending in the synchronizer are flushed first; otherwise the selection could refer
  // to text that differs from what the following command reads.
  if (synchronizer_ != nullptr) synchronizer_->Flush();
  return editorInterface_ != nullptr && editorInterface_->GetSelection(rect);
}

bool TModuleEditor::SelectedLineRange(int& first, int& last) {
  TRect rect;
  if (FlushAndGetSelection(rect)) {
    first = rect.Top;
    last = rect.Bottom;
    if (rect.Right == 0 && rect.Top < rect.Bottom) --last;
    return true;
  }
  int charIndex = 0;
  // Without a selection the caret's line is the range, so the line commands built on this also
  // work on a single line.
  if (editorInterface_ == nullptr || !editorInterface_->GetCursorPos(first, charIndex)) return false;
  last = first;
  return true;
}

// Indentation and letter case do not count, so sorting orders lines by their code and not by how
// deep they are indented.
int TModuleEditor::CompareTrimmedLines(const String& a, const String& b) { return AnsiCompareText(Trim(a), Trim(b)); }

// ---- line commands --------------------------------------------------------------------

void TModuleEditor::DuplicateLines() {
  int first = 0;
  int last = 0;
  if (!SelectedLineRange(first, last)) return;
  TEditTransaction transaction(*this, false, true);
  // buffer_ is shared by the commands of this editor and supplies the text that InsertBuffer and
  // ReplaceLines write. Each command has to clear it before filling it, or lines left by an
  // earlier one would be written too.
  buffer_.Clear();
  for (int i = first; i <= last; ++i) buffer_.Add(GetLine(i));
  InsertBuffer(nullptr, last + 1, false);
}

void TModuleEditor::ReverseLines() {
  TRect rect;
  int first = 0;
  int last = -1;
  if (FlushAndGetSelection(rect)) {
    first = rect.Top;
    last = rect.Right == 0 && rect.Top < rect.Bottom ? rect.Bottom - 1 : rect.Bottom;
  }
  // Without a selection, last is still -1 and first is 0, so this test also catches that case. It
  // comes before the transaction, so nothing has been started when the exception leaves.
  if (last <= first) throw EQoToolsException(kReverseNeedsLines);
  TEditTransaction transaction(*this, false, true);
  buffer_.Clear();
  for (int i = last; i >= first; --i) buffer_.Add(GetLine(i));
  ReplaceLines(nullptr, first, false, last - first + 1);
  editorInterface_->SelectLines(first, last);
}

void TModuleEditor::SortSelectedLines() {
  TRect rect;
  if (!FlushAndGetSelection(rect)) return;
  const int first = rect.Top;
  // An empty selection in column 0 gives last = first - 1 here, a count of 0, and the next test
  // ends the command.
  const int last = rect.Right == 0 ? rect.Bottom - 1 : rect.Bottom;
  if (last - first + 1 < 2) return;
  TEditTransaction transaction(*this, false, true);
  std::vector<String> lines;
  for (int i = first; i <= last; ++i) lines.push_back(GetLine(i));
  SafeSort(lines, [](const String& a, const String& b) { return CompareTrimmedLines(a, b); });
  buffer_.Clear();
  buffer_.AddStrings(lines);
  ReplaceLines(nullptr, first, true, last - first + 1);
  // The new selection ends at the start of the line after the block. Read back by the rule above,
  // it gives the same first and last, so the command can be repeated on the same lines.
  editorInterface_->SelectRange(TRect{0, first, 0, last + 1});
}

void TModuleEditor::MoveSelectionDown() { MoveSelectionBy(1); }
void TModuleEditor::MoveSelectionUp() { MoveSelectionBy(-1); }

// Down: the line below the block is deleted and inserted above it; up: the
// line above is inserted below the block and deleted. A selection that ends
// at the start of a line leaves that line where it is and keeps ending at
// the start of the line after the block.
void TModuleEditor::MoveSelectionBy(int delta) {
  TRect rect;
  int caretLine = 0;
  int caretIndex = 0;
  if (synchronizer_ != nullptr) synchronizer_->Flush();
  if (editorInterface_ == nullptr) return;
  const bool selected = editorInterface_->GetSelectionEditRect(rect);
  if (!selected) {
    if (!editorInterface_->GetCursorPos(caretLine, caretIndex)) return;
    rect = TRect{0, caretLine, 0, caretLine};
  }
  const bool endsAtLineStart = selected && rect.Right == 0 && rect.Top < rect.Bottom;
  const int last = endsAtLineStart ? rect.Bottom - 1 : rect.Bottom;
  // The first line has nothing above it to swap with. The bounds at the other end are tested below
  // against LineCount.
  if (delta < 0 && rect.Top <= 0) return;
  TEditTransaction transaction(*this, false, true);
  buffer_.Clear();
  if (delta > 0) {
    if (last + 1 >= LineCount()) return;
    buffer_.Add(GetLine(last + 1));
    DeleteLines(nullptr, last + 1, 1);
    InsertBuffer(nullptr, rect.Top, false);
  } else {
    if (last >= LineCount()) return;
    buffer_.Add(GetLine(rect.Top - 1));
    InsertBuffer(nullptr, last + 1, false);
    DeleteLines(nullptr, rect.Top - 1, 1);
  }
  if (selected)
    editorInterface_->SelectEditRange(
        TRect{rect.Left, rect.Top + delta, rect.Right, (endsAtLineStart ? last + 1 : last) + delta});
  else
    editorInterface_->GotoPos(caretLine + delta, caretIndex);
}

// Commenting writes "//" in front of a line indented by fewer than two
// columns and over the first two columns of any other line; uncommenting
// turns the first "//" of a line into two blanks. A line indented by two
// columns or more therefore comes back byte for byte (leading tabs come
// back as blanks, or as the options' tab mode writes them); a line indented
// by less comes back two columns further right.
void TModuleEditor::ToggleCommentSelection() {
  int first = 0;
  int last = 0;
  if (!SelectedLineRange(first, last)) return;
  TEditTransaction transaction(*this);
  const int tabWidth = Options().BlockIndention();
  const String commentText = Options().CommentText();
  // The first line alone decides the direction for the whole block. When commenting, a line that
  // already has "//" gets a second one, which a later uncomment takes off again, leaving the
  // original comment in place.
  const bool uncomment = StartsWithLineComment(GetLine(first));
  buffer_.Clear();
  if (!uncomment) {
    if (!commentText.empty()) buffer_.Add(commentText);
    for (int i = first; i <= last; ++i) buffer_.Add(CommentLine(ExpandLeadingTabs(GetLine(i), tabWidth)));
  } else {
    const String marker = Trim(commentText);
    for (int i = first; i <= last; ++i) {
      const String line = ExpandLeadingTabs(GetLine(i), tabWidth);
      if (i == first && !marker.empty()) {
        const String trimmed = Trim(line);
        // When commenting, the options' text went in as a line of its own above the block. Here
        // that line is recognised by its beginning, ignoring case, and left out of the buffer, so
        // the block shrinks by one line. The comparison is cut to the marker's length, so text
        // that follows the marker does not matter.
        if (AnsiSameText(StringView(trimmed).substr(0, std::min(trimmed.size(), marker.size())), marker)) continue;
      }
      buffer_.Add(UncommentLine(line));
    }
  }
  ReplaceLines(nullptr, first, true, last - first + 1);
}

// ---- tokens -----------------------------------------------------------------------------

bool TModuleEditor::WordAtPosition(TSourceLanguageKind language, const String& text, int& pos, String& word) {
  std::unique_ptr<TQoBaseTokenizer> tokenizer;
  if (language == TSourceLanguageKind::lanPascal)
    tokenizer = std::make_unique<TPascalTokenizer>(StringView(text));
  else if (language == TSourceLanguageKind::lanCSharp)
    tokenizer = std::make_unique<TCSharpTokenizer>(StringView(text));
  else
    return WordAtPos(text, pos, word);
  // The caret's line is tokenized alone, so it may start or end inside a string or comment.
  // Tolerating invalid tokens keeps such a line from failing outright.
  tokenizer->SetTolerateInvalid(true);
  bool found = false;
  int start = 0;
  String token;
  for (TTokenKind kind = tokenizer->NextToken(); kind != TTokenKind::End; kind = tokenizer->NextToken()) {
    if (tokenizer->LineNo() > 1) break;
    const int column = tokenizer->TokenColumn();
    // Past pos: the token before wins, unless there is none yet.
    if (found && column > pos) break;
    found = true;
    start = column;
    token = tokenizer->TokenText();
    if (column + static_cast<int>(token.size()) > pos) break;
    // Scanning stops at an invalid token, which is itself the answer, since the token boundaries
    // after it cannot be relied on.
    if (kind == TTokenKind::Invalid) break;
  }
  if (!found) return false;
  pos = start;
  word = token;
  return true;
}

bool TModuleEditor::LanguageTokenAt(const String& text, int& pos, String& word) {
  // With the option off the language stays undefined, and WordAtPosition then falls back to the
  // plain word rule of WordAtPos.
  TSourceLanguageKind language = TSourceLanguageKind::lanUndefined;
  if (Options().SelectLanguageToken()) {
    // The editor's language; a base editor takes the module's.
    language = Language();
    TModuleItem* module = GetModuleItem();
    if (language == TSourceLanguageKind::lanUndefined && module != nullptr)
      language = DefaultLanguageKind(module->GetLanguageKind());
  }
  return WordAtPosition(language, text, pos, word);
}

void TModuleEditor::SelectToken() {
  TRect rect;
  // An existing selection is kept, so the copy, cut and paste variants act on what the user has
  // selected and look for a token only when there is none.
  if (FlushAndGetSelection(rect)) return;
  int line = 0;
  int charIndex = 0;
  if (editorInterface_ == nullptr || !editorInterface_->GetCursorPos(line, charIndex)) return;
  String text;
  {
    TEditTransaction transaction(*this, true, true);
    text = GetLine(line);
  }
  // Token positions count from 1 and caret and selection columns from 0, hence the + 1 here and
  // the - 1 when the range is selected.
  int pos = charIndex + 1;
  String word;
  if (!LanguageTokenAt(text, pos, word)) return;
  editorInterface_->SelectRange(TRect{pos - 1, line, pos - 1 + static_cast<int>(word.size()), line});
}

void TModuleEditor::SelectTokenThen(void (TEditorInterface::*action)()) {
  SelectToken();
  // The action runs even when no token was found, so it must cope with an empty selection.
  if (editorInterface_ != nullptr) (editorInterface_->*action)();
}

void TModuleEditor::SelectTokenAndCopy() { SelectTokenThen(&TEditorInterface::CopyToClipboard); }
void TModuleEditor::SelectTokenAndCut() { SelectTokenThen(&TEditorInterface::CutToClipboard); }
void TModuleEditor::SelectTokenAndPaste() { SelectTokenThen(&TEditorInterface::PasteFromClipboard); }

void TModuleEditor::SelectMethodBody() {
  if (synchronizer_ != nullptr) synchronizer_->Flush();
  TTextRange range;
  // A body that cannot be found raises an exception with a message instead of leaving the caret
  // where it was without explanation.
  if (!GetMethodBodyRect(range)) throw EQoToolsException(kNoMethodBodyToSelect);
  if (editorInterface_ != nullptr)
    editorInterface_->SelectRange(TRect{range.StartPos - 1, range.StartLine, range.EndPos - 1, range.EndLine});
}

// ---- navigation -------------------------------------------------------------------------

void TModuleEditor::GotoEntity(TCodeItem* item) {
  // Accepts nullptr, which lets the stepping commands below pass on a missing neighbour without
  // testing it. A negative line number means there is no place to go to.
  if (item == nullptr || editorInterface_ == nullptr || item->LineNr() < 0) return;
  editorInterface_->GotoPosCentered(item->GetStartLine(), item->LineNr(), std::max(item->ItemStartPos() - 1, 0));
}

void TModuleEditor::GotoNextEntity() {
  TCodeItem* item = EntityAtCursor(false);
  if (item == nullptr || item->Kind() <= ckModule || item->Parent() == nullptr) return;
  TCodeItem* next = item->GetNextSibling();
  // From the last member the step goes to the entity after the parent. It climbs one level only;
  // if the parent has no next sibling either, the caret stays.
  if (next == nullptr) next = item->Parent()->GetNextSibling();
  GotoEntity(next);
}

void TModuleEditor::GotoPreviousEntity() {
  TCodeItem* item = EntityAtCursor(false);
  if (item == nullptr || item->Kind() <= ckModule || item->Parent() == nullptr) return;
  TCodeItem* previous = item->GetPreviousSibling();
  // From the first member the step goes up to the enclosing entity, but not to the module itself,
  // so the first entity directly below the module has no predecessor.
  if (previous == nullptr && item->Parent()->Kind() != ckModule) previous = item->Parent();
  GotoEntity(previous);
}

void TModuleEditor::FindIdentifier(int direction) {
  if (synchronizer_ != nullptr) synchronizer_->Flush();
  // Any direction other than 1 is passed on as 0, the previous occurrence. The value -1 is thus
  // kept for CustomIdentifierSearch, where it opens the dialog.
  if (ModuleEditorHooks().SearchIdentifier) ModuleEditorHooks().SearchIdentifier(*this, direction == 1 ? 1 : 0);
}

void TModuleEditor::CustomIdentifierSearch() {
  if (synchronizer_ != nullptr) synchronizer_->Flush();
  if (ModuleEditorHooks().SearchIdentifier) ModuleEditorHooks().SearchIdentifier(*this, -1);
}

void TModuleEditor::ReverseAssignment() {
  if (synchronizer_ != nullptr) synchronizer_->Flush();
  if (ModuleEditorHooks().ReverseAssignment) ModuleEditorHooks().ReverseAssignment(*this);
}

// ---- surround ----------------------------------------------------------------------------

bool TModuleEditor::GetSurroundWizardText(const String& wizardName, const TStrings&, TSurroundTemplateData& data,
                                          TRect&) {
  // Answering true means that data is complete; false sends SurroundWithTemplate on to the
  // template chooser. The marker behind ")" puts the caret after the closing parenthesis.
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
    // Cancel must not answer false, because the template chooser would then open. Abort leaves the
    // whole command by a silent exception instead.
    if (!dialog || !dialog(data)) Abort();
    return true;
  }
  return false;
}

void TModuleEditor::SurroundWithTemplate(const TStrings* macros, const String& wizardName) {
  if (synchronizer_ != nullptr) synchronizer_->Flush();
  if (editorInterface_ == nullptr) return;
  TEditTransaction transaction(*this);
  // This has to come before the range is read, since the selection it makes is what gets the
  // parentheses.
  if (wizardName == kParenthesesWizard && !editorInterface_->HasSelection()) SelectParenthesesExpression();
  TRect range;
  const bool hasSelection = editorInterface_->GetSelectionEditRect(range);
  if (!hasSelection) {
    int line = 0;
    int column = 0;
    if (!editorInterface_->GetCursorEditPos(line, column)) return;
    range = TRect{column, line, column, line};
  }

  TStringList values;
  if (macros != nullptr) {
    // Macros from the caller replace the class and member names found at the caret; only token is
    // set in both cases.
    values.Assign(*macros);
  } else {
    TCodeItem* scope = nullptr;
    TCodeItem* item = nullptr;
    ItemAtCursor(scope, item);
    TCodeItem* classifier = scope;
    while (classifier != nullptr && !IsClassifier(classifier)) classifier = classifier->Parent();
    values.Add(u"classname=" + (classifier != nullptr ? String(classifier->Name()) : String()));
    values.Add(u"membername=" + (item != nullptr ? String(item->Name()) : String()));
  }
  String token;
  editorInterface_->GetSelectedTextOrWord(token);
  // The token is the selected text, or the word at the caret without a selection.
  values.SetValues(u"token", token);

  TSurroundTemplateData data;
  if (!GetSurroundWizardText(wizardName, values, data, range)) {
    const auto& chooser = ModuleEditorHooks().ChooseSurroundTemplate;
    TPoint point;
    if (!editorInterface_->GetCaretScreenPoint(point)) {
      // The chooser opens at the caret, failing that at the mouse, failing that at (0, 0). The
      // point is reset first so that a failed call cannot leave half a result in it.
      point = TPoint{};
      if (ModuleEditorHooks().MousePosition) ModuleEditorHooks().MousePosition(point);
    }
    TModuleItem* module = GetModuleItem();
    const TSourceLanguageKind language =
        module != nullptr ? module->GetLanguageKind() : TSourceLanguageKind::lanUndefined;
    if (!chooser || !chooser(language, point, values, data)) return;
  }

  int caretLine = 0;
  int caretColumn = 0;
  // The range may be changed by this call: narrowed to a word, shortened by a line or widened to a
  // method body. The lines replaced below must be those of the changed range, and caretLine counts
  // from its Top.
  BuildSurroundBuffer(data, range, hasSelection, caretLine, caretColumn);
  ReplaceLines(nullptr, range.Top, true, range.Bottom - range.Top + 1);
  editorInterface_->GotoEditPos(range.Top + caretLine, caretColumn);
}

void TModuleEditor::BuildSurroundBuffer(const TSurroundTemplateData& data, TRect& range, bool hasSelection,
                                        int& caretLine, int& caretColumn) {
  const int tabWidth = Options().BlockIndention();
  const TMarkedLines prefix = SplitMarked(data.Prefix);
  const TMarkedLines suffix = SplitMarked(data.Suffix);
  TModuleItem* module = GetModuleItem();
  const TSourceLanguageKind language =
      module != nullptr ? DefaultLanguageKind(module->GetLanguageKind()) : TSourceLanguageKind::lanPascal;
  // The range holds edit columns, in which a tab counts at its full width, so columns are applied
  // to lines with their leading tabs expanded.
  auto expanded = [&](int line) { return ExpandLeadingTabs(GetLine(line), tabWidth); };
  buffer_.Clear();

  switch (data.Style) {
    case TSurroundTemplateStyle::stsSingleLine: {
      if (!hasSelection) {
        int pos = range.Left + 1;
        String word;
        // The word at the caret becomes the range. If there is none, or the template does not ask
        // for it, the range stays empty and prefix and suffix meet at the caret.
        if (data.WordSelect && WordAtPosition(language, expanded(range.Top), pos, word)) {
          range.Left = pos - 1;
          range.Right = range.Left + static_cast<int>(word.size());
        } else {
          range.Left = range.Right;
        }
      }
      int prefixMarker = -1;
      int suffixMarker = -1;
      const String prefixText = JoinMarked(prefix, prefixMarker);
      const String suffixText = JoinMarked(suffix, suffixMarker);
      const int prefixLength = static_cast<int>(prefixText.size());
      caretLine = 0;
      caretColumn = range.Left;
      if (range.Top == range.Bottom) {
        // The suffix goes in first because it lies to the right and does not move range.Left. For
        // "x := a+b;" with columns 5 to 8 and parentheses, the line becomes "x := (a+b);" and the
        // caret 8 + 1 + 1 = 10, right behind the ")".
        String line = InsertAt(expanded(range.Top), range.Right, suffixText);
        line = InsertAt(line, range.Left, prefixText);
        buffer_.Add(line);
        if (prefixMarker >= 0)
          caretColumn = range.Left + prefixMarker;
        else if (suffixMarker >= 0)
          caretColumn = range.Right + prefixLength + suffixMarker;
      } else {
        buffer_.Add(InsertAt(expanded(range.Top), range.Left, prefixText));
        for (int i = range.Top + 1; i < range.Bottom; ++i) buffer_.Add(expanded(i));
        buffer_.Add(InsertAt(expanded(range.Bottom), range.Right, suffixText));
        if (prefixMarker >= 0) {
          caretColumn = range.Left + prefixMarker;
        } else if (suffixMarker >= 0) {
          caretLine = range.Bottom - range.Top;
          // The prefix stands on another line here, so its length does not shift the suffix,
          // unlike in the case of one line.
          caretColumn = range.Right + suffixMarker;
        }
      }
      return;
    }
    case TSurroundTemplateStyle::stsMultiLine: {
      if (hasSelection && range.Right == 0 && range.Top < range.Bottom) --range.Bottom;
      int unused = -1;
      const String prefixText = JoinMarked(prefix, unused);
      const String suffixText = JoinMarked(suffix, unused);
      for (int i = range.Top; i <= range.Bottom; ++i) {
        const String line = expanded(i);
        const int lead = LeadingBlanks(line);
        String code = line.substr(static_cast<size_t>(lead));
        if (data.CorrectQuotes) code = QuoteLine(language, code);
        // Each line is wrapped on its own behind its indentation. With quotes corrected for
        // Pascal, prefix S.Add( and suffix ); turn "  it's" into "  S.Add('it''s');". Caret
        // markers are dropped, and the caret goes to the end of the last line.
        buffer_.Add(line.substr(0, static_cast<size_t>(lead)) + prefixText + code + suffixText);
      }
      caretLine = buffer_.Count() - 1;
      caretColumn = static_cast<int>(buffer_.Get(caretLine).size());
      return;
    }
    case TSurroundTemplateStyle::stsDefault: break;
  }

  // Block.
  if (!hasSelection && data.SelectEntity) {
    TTextRange body;
    if (!GetMethodBodyRect(body)) throw EQoToolsException(kNoMethodBodyToExpand);
    range = TRect{body.StartPos - 1, body.StartLine, body.EndPos - 1, body.EndLine};
  }
  int indent = GetLineIndent(range.Top);
  // A blank line says nothing about the indentation. A lone caret in it gives its own column;
  // otherwise the nearest line above with text decides, and 0 remains when there is none.
  if (indent == 0 && IsBlankText(GetLine(range.Top))) {
    if (range.Top == range.Bottom && range.Left == range.Right && range.Left > 0) {
      indent = range.Left;
    } else {
      for (int i = range.Top - 1; i >= 0; --i) {
        if (!IsBlankText(GetLine(i))) {
          indent = GetLineIndent(i);
          break;
        }
      }
    }
  }
  // A selection ending in column 0 must not pull the following line into the block.
  if (range.Right == 0 && range.Top < range.Bottom) {
    --range.Bottom;
    range.Right = static_cast<int>(GetLine(range.Bottom).size());
  }
  int steps = data.Indent;
  // A negative step moves the surrounding lines out and leaves the block alone: with indent 4, a
  // width of 2 and -1, they go to column 2. A step of +1 keeps them at 4 and moves the block to 6.
  if (steps < 0) {
    indent = std::max(0, indent + steps * tabWidth);
    steps = 0;
  }
  const String outer(static_cast<size_t>(indent), u' ');
  const String inner(static_cast<size_t>(steps * tabWidth), u' ');
  for (const String& line : prefix.lines) buffer_.Add(outer + line);
  const int blockStart = buffer_.Count();
  for (int i = range.Top; i <= range.Bottom; ++i) buffer_.Add(inner + expanded(i));
  const int suffixStart = buffer_.Count();
  for (const String& line : suffix.lines) buffer_.Add(outer + line);

  // The caret goes to the block's first line unless a marker says otherwise. The prefix marker
  // wins over the suffix marker, and CaretOnFirstLine over both. Marker columns grow by indent
  // because the lines were written behind outer.
  caretLine = blockStart;
  caretColumn = indent;
  if (data.CaretOnFirstLine) {
    if (blockStart < suffixStart) caretColumn = LeadingBlanks(buffer_.Get(blockStart));
  } else if (prefix.markerLine >= 0) {
    caretLine = prefix.markerLine;
    caretColumn = prefix.markerColumn + indent;
  } else if (suffix.markerLine >= 0) {
    caretLine = suffixStart + suffix.markerLine;
    caretColumn = suffix.markerColumn + indent;
  }
}

void TModuleEditor::SurroundEntityWithAttributes() {
  TEditTransaction transaction(*this);
  TCodeItem* item = EntityAtCursor(true);
  if (item == nullptr) throw EQoToolsException(kNoEntityHere);
  // A class takes itself as the owner and a member the nearest class around it; outside any class
  // the macro gets an empty name.
  TCodeItem* owner = IsClassifier(item) ? item : item->Parent();
  while (owner != nullptr && !IsClassifier(owner)) owner = owner->Parent();
  TStringList macros;
  macros.Add(u"classname=" + (owner != nullptr ? String(owner->Name()) : String()));
  TPoint point;
  if (editorInterface_ == nullptr || !editorInterface_->GetCaretScreenPoint(point)) {
    point = TPoint{};
    if (ModuleEditorHooks().MousePosition) ModuleEditorHooks().MousePosition(point);
  }
  String text;
  const auto& chooser = ModuleEditorHooks().ChooseAttributes;
  TModuleItem* module = GetModuleItem();
  if (!chooser ||
      !chooser(module != nullptr ? module->GetLanguageKind() : TSourceLanguageKind::lanUndefined, point, macros, text))
    return;
  InsertAboveEntities(TEntityList{item}, text);
}

void TModuleEditor::InsertAboveEntities(const TEntityList& list, const String& text) {
  TEditTransaction transaction(*this);
  std::vector<TCodeItem*> entries(list.begin(), list.end());
  std::erase(entries, nullptr);
  SafeSort(entries, [](const TCodeItem* a, const TCodeItem* b) {
    if (a->LineNr() != b->LineNr()) return a->LineNr() < b->LineNr() ? -1 : 1;
    return a->ItemStartPos() < b->ItemStartPos() ? -1 : (a->ItemStartPos() > b->ItemStartPos() ? 1 : 0);
  });
  TStringList textLines;
  textLines.SetText(text);
  // Working from the last entity up keeps the line numbers of those still to come valid, since
  // text inserted at a line shifts only what is below it.
  for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
    TCodeItem* entry = *it;
    if (entry->LineNr() < 0) continue;
    const int line = entry->LineNr();
    // The text takes the indentation of the entity it goes above, so it is built anew for each
    // entry.
    const String indent(static_cast<size_t>(GetItemIndent(*entry)), u' ');
    buffer_.Clear();
    for (int i = 0; i < textLines.Count(); ++i) buffer_.Add(indent + textLines.Get(i));
    InsertBuffer(nullptr, line, true);
    editResult_->AddSelectedLine(line);
  }
}

// ---- templates, snippets, to-do texts -------------------------------------------------------

void TModuleEditor::ApplyTemplate(const String& templateText) {
  InsertTemplate(ClassAtCursor(kClassLikeKinds), templateText, nullptr);
}

void TModuleEditor::InsertTemplate(TCodeItem* item, const String& templateText, const TStrings* macros) {
  TEditTransaction transaction(*this);
  TStringList lines;
  const auto& expand = ModuleEditorHooks().ExpandClassTemplate;
  // Outside a class the name is empty. Without the hook the text is pasted as it stands, with its
  // macros unexpanded.
  if (expand)
    expand(templateText, item != nullptr ? String(item->Name()) : String(), macros, lines);
  else
    lines.SetText(templateText);
  insertingTemplate_ = true;
  // The flag is set only around PasteMembers, and the scope guard clears it even when the paste
  // raises, so later pastes are not taken for templates.
  ScopeExit done([this] { insertingTemplate_ = false; });
  PasteMembers(item, lines, 0);
}

void TModuleEditor::ExpandCodeSnippet(const String& typeName, const String& snippetName, TStrings& lines,
                                      const TStrings* macros) {
  // Clearing comes first, so a missing name, hook or snippet leaves the caller with an empty list
  // and not with old lines.
  lines.Clear();
  if (snippetName.empty()) return;
  String code;
  const auto& snippets = ModuleEditorHooks().SnippetCode;
  if (!snippets || !snippets(DefaultLanguageKind(Language()), typeName, snippetName, code)) return;
  if (macros != nullptr && ModuleEditorHooks().ExpandMacros) code = ModuleEditorHooks().ExpandMacros(code, *macros);
  TStringList split;
  split.SetText(code);
  for (int i = 0; i < split.Count(); ++i) lines.Add(ExpandLeadingTabs(split.Get(i), Options().BlockIndention()));
}

void TModuleEditor::ExpandToDoText(const String& location, String& text) {
  text = Options().ToDoText();
  if (ModuleEditorHooks().ExpandMacros) {
    TStringList macros;
    macros.Add(u"Location=" + location);
    text = ModuleEditorHooks().ExpandMacros(text, macros);
  }
  // Trimming comes before the line breaks are unescaped, so breaks written as escapes at the end
  // of the option text survive.
  text = UnescapeLineBreaks(TrimRight(text));
}

void TModuleEditor::DefaultTodoBodyComment(String& text) {
  // The word Location is put in literally; it is the name of the macro that ExpandToDoText
  // defines, not a place in the code.
  text = Format(kTodoBodyFormat, {String(u"Location"), String(kDefaultBodyInserted)});
}

}  // namespace qor
