/*
 * Swaps the sides of assignments by reading the lines as tokens and rebuilding one output line per
 * statement. ReverseAssignment flushes the synchronizer and picks the installed reverser or the
 * built-in one, TAssignmentReverser, whose constructor settles the language and whose Execute does
 * the rest. Execute takes the range from the selection or the caret, walks the statements with
 * Next, cuts out each side with TextBetween and replaces the lines in a single write at the end. A
 * token that does not fit goes to Unexpected, which throws, so a refusal leaves the lines as they
 * were.
 */
#include "editing/text/lines/ReverseAssignment.h"

#include <algorithm>
#include <memory>
#include <span>

#include "codemodel/lex/CSharpTokenizer.h"
#include "codemodel/lex/PascalTokenizer.h"
#include "codemodel/lex/Tokenizers.h"
#include "codemodel/model/items/ModuleItem.h"
#include "editing/core/ModuleEditor.h"
#include "editing/core/ModuleEditorHooks.h"
#include "editing/views/EditorInterfaces.h"
#include "foundation/core/QoExceptions.h"
#include "foundation/core/QoStrUtils.h"
#include "platform/rtl/system/SysUtils.h"

namespace qor {

namespace {

// Words that have no place inside a plain assignment; meeting one on either side makes Execute
// refuse, except where an end word is tested first.
constexpr const Char* kPascalStartWords[] = {u"array",
                                             u"asm",
                                             u"begin",
                                             u"case",
                                             u"class",
                                             u"const",
                                             u"constructor",
                                             u"destructor",
                                             u"dispinterface",
                                             u"do",
                                             u"downto",
                                             u"exports",
                                             u"file",
                                             u"finalization",
                                             u"for",
                                             u"function",
                                             u"goto",
                                             u"if",
                                             u"implementation",
                                             u"initialization",
                                             u"interface",
                                             u"label",
                                             u"library",
                                             u"object",
                                             u"of",
                                             u"out",
                                             u"packed",
                                             u"procedure",
                                             u"program",
                                             u"property",
                                             u"raise",
                                             u"record",
                                             u"repeat",
                                             u"resourcestring",
                                             u"set",
                                             u"then",
                                             u"threadvar",
                                             u"to",
                                             u"try",
                                             u"type",
                                             u"unit",
                                             u"uses",
                                             u"var",
                                             u"while",
                                             u"with"};
// Words that close the right side without a ";". "goto" is in both lists: after the operator it
// ends the statement, because that loop tests end words before start words, while before the
// operator it is refused.
constexpr const Char* kPascalEndWords[] = {u"else", u"end", u"except", u"finally", u"goto", u"until"};
constexpr const Char* kCSharpStartWords[] = {
    u"abstract",  u"break",    u"case",      u"catch",   u"checked",   u"class",     u"const",    u"continue",
    u"default",   u"delegate", u"do",        u"else",    u"enum",      u"event",     u"explicit", u"extern",
    u"finally",   u"fixed",    u"for",       u"foreach", u"goto",      u"if",        u"implicit", u"in",
    u"interface", u"internal", u"is",        u"lock",    u"namespace", u"object",    u"operator", u"override",
    u"params",    u"private",  u"protected", u"public",  u"readonly",  u"return",    u"sealed",   u"static",
    u"struct",    u"switch",   u"throw",     u"try",     u"typeof",    u"unchecked", u"unsafe",   u"using",
    u"virtual",   u"volatile", u"while"};

// (column, line), 0-based.
struct TPos {
  int col = 0;
  int line = 0;
};

// Serves one run: the constructor fixes the language and Execute creates the tokenizer. The
// private helpers look at the tokenizer's current token or at lines_, so they may be called only
// once Execute has set both.
class TAssignmentReverser {
 public:
  // An undefined editor language falls back to the module's. Anything but Pascal and C# is refused
  // here, before Execute opens its transaction.
  explicit TAssignmentReverser(TModuleEditor& editor) : editor_(editor) {
    TSourceLanguageKind language = editor.Language();
    if (TModuleItem* module = editor.GetModuleItem(); language == TSourceLanguageKind::lanUndefined && module)
      language = DefaultLanguageKind(module->GetLanguageKind());
    pascal_ = language == TSourceLanguageKind::lanPascal;
    if (!pascal_ && language != TSourceLanguageKind::lanCSharp) editor.RaiseNotImplemented({});
    operator_ = pascal_ ? u":=" : u"=";
  }

  void Execute();

 private:
  // Pascal words match in any case, C# words exactly, so "BEGIN" counts in Pascal while "If" is an
  // ordinary name in C#. The token kind rules out strings and symbols.
  bool IsWordIn(std::span<const Char* const> words) const {
    if (tokenizer_->TokenKind() != TTokenKind::Identifier) return false;
    for (const Char* word : words) {
      if (pascal_ ? SameText(tokenizer_->TokenView(), word) : tokenizer_->TokenView() == StringView(word)) return true;
    }
    return false;
  }
  bool IsStartWord() const { return pascal_ ? IsWordIn(kPascalStartWords) : IsWordIn(kCSharpStartWords); }
  bool IsEndWord() const { return pascal_ && IsWordIn(kPascalEndWords); }
  bool IsSymbol(StringView symbol) const {
    return tokenizer_->TokenKind() == TTokenKind::Symbol && tokenizer_->TokenView() == symbol;
  }
  bool AtEnd() const { return tokenizer_->TokenKind() == TTokenKind::End; }
  // Reads the next token; a comment or directive refuses.
  void Next() {
    tokenizer_->NextToken();
    const TTokenKind kind = tokenizer_->TokenKind();
    if (kind == TTokenKind::Comment || kind == TTokenKind::Directive) Unexpected();
  }
  // The tokenizer counts lines and columns from 1, TPos from 0.
  TPos Start() const { return TPos{tokenizer_->TokenColumn() - 1, tokenizer_->LineNo() - 1}; }
  // An exclusive end, the column just past the current token: "Foo" starting at column 0 ends at
  // 3.
  TPos End() const { return TPos{tokenizer_->Column() - 1, tokenizer_->LineNo() - 1}; }
  [[noreturn]] void Unexpected() const;
  // The source from one position to another, each line trimmed, joined by
  // one blank.
  String TextBetween(TPos from, TPos to) const;
  bool RestOfLineBlank(TPos from) const {
    const String line = lines_->Get(from.line);
    for (size_t i = static_cast<size_t>(from.col); i < line.size(); ++i) {
      if (line[i] > u' ') return false;
    }
    return true;
  }

  TModuleEditor& editor_;
  bool pascal_ = true;
  String operator_;
  // Borrowed from the editor, not owned; null until Execute fetches it.
  const TStrings* lines_ = nullptr;
  std::unique_ptr<TQoBaseTokenizer> tokenizer_;
};

void TAssignmentReverser::Unexpected() const {
  const bool end = AtEnd();
  String text = end ? String(u"\u00abnone\u00bb") : String(tokenizer_->TokenView());
  int line = end ? lines_->Count() : tokenizer_->LineNo();
  int column = end ? 1 : tokenizer_->TokenColumn();
  const TTokenKind kind = tokenizer_->TokenKind();
  if ((kind == TTokenKind::Comment || kind == TTokenKind::Directive) && tokenizer_->CommentLine() > 0) {
    // A comment is named by its text on its first line.
    line = tokenizer_->CommentLine();
    column = tokenizer_->CommentColumn();
    const String source = lines_->Get(line - 1);
    const size_t from = std::min(static_cast<size_t>(column - 1), source.size());
    // A comment that runs on to later lines is cut at the end of its first line.
    const size_t to = line == tokenizer_->LineNo()
                          ? std::min(static_cast<size_t>(tokenizer_->Column() - 1), source.size())
                          : source.size();
    text = Trim(source.substr(from, to > from ? to - from : 0));
  }
  if (!end && editor_.EditorInterface() != nullptr) editor_.EditorInterface()->GotoPos(line - 1, column - 1);
  throw EQoToolsException(Format(kUnexpectedAssignmentToken, {text, line, column}));
}

// For "A := Foo(X," followed by "    Y);" the right side runs from column 5 of the first line to
// column 6 of the second and gives "Foo(X, Y)". A blank line in between adds nothing, not even a
// second blank.
String TAssignmentReverser::TextBetween(TPos from, TPos to) const {
  String result;
  for (int line = from.line; line <= to.line; ++line) {
    const String text = lines_->Get(line);
    const size_t first = line == from.line ? static_cast<size_t>(from.col) : 0;
    const size_t last = line == to.line ? std::min(static_cast<size_t>(to.col), text.size()) : text.size();
    const String part = first < last ? Trim(text.substr(first, last - first)) : String();
    if (part.empty()) continue;
    if (!result.empty()) result += u' ';
    result += part;
  }
  return result;
}

void TAssignmentReverser::Execute() {
  TEditorInterface* view = editor_.EditorInterface();
  if (view == nullptr) return;
  TEditTransaction transaction(editor_);
  lines_ = editor_.Lines();
  if (lines_ == nullptr) return;
  TRect range;
  if (!view->GetSelection(range)) {
    int line = 0;
    int column = 0;
    if (!view->GetCursorPos(line, column)) return;
    range = TRect{column, line, column, line};
  }
  if (range.Bottom > range.Top && range.Right <= 0) {
    --range.Bottom;
    range.Right = static_cast<int>(lines_->Get(range.Bottom).size());
  }
  if (range.Top < 0 || range.Top >= lines_->Count()) return;
  if (pascal_)
    tokenizer_ = std::make_unique<TPascalTokenizer>(*lines_);
  else
    tokenizer_ = std::make_unique<TCSharpTokenizer>(*lines_);
  // Nothing is skipped, so comments and directives arrive as tokens and Next can refuse them;
  // skipped ones would slip into a joined line or vanish between statements.
  tokenizer_->SetSkipKinds(TTokenKinds{});
  tokenizer_->SetTrackComments(true);
  tokenizer_->SetNumberMode(true);
  tokenizer_->SetTolerateInvalid(true);
  tokenizer_->GotoLine(range.Top + 1, 1, false);

  Next();
  if (AtEnd()) return;
  // The first token decides where replacing starts, so blank lines at the top of the selection
  // stay, and the indentation of its line serves every new line.
  const int firstLine = Start().line;
  const String firstText = lines_->Get(firstLine);
  size_t blanks = 0;
  while (blanks < firstText.size() && firstText[blanks] <= u' ') ++blanks;
  const String indent = firstText.substr(0, blanks);

  // Collected apart from the editor's buffer, so that a refusal in a later statement drops the
  // earlier results too.
  TStringList buffer;
  bool endWord = false;
  TPos ending;
  for (;;) {
    // The left side: up to the operator.
    const TPos leftStart = Start();
    TPos leftEnd = leftStart;
    while (!(tokenizer_->TokenKind() == TTokenKind::Symbol && tokenizer_->TokenView() == StringView(operator_))) {
      if (AtEnd() || IsSymbol(u";") || IsEndWord() || IsStartWord()) Unexpected();
      // Moves only past accepted tokens, so the operator stays outside the left side.
      leftEnd = End();
      Next();
    }
    // The right side: up to ";" or an end word.
    Next();
    const TPos rightStart = Start();
    TPos rightEnd = rightStart;
    while (!IsSymbol(u";") && !IsEndWord()) {
      if (AtEnd() || IsStartWord()) Unexpected();
      rightEnd = End();
      Next();
    }
    endWord = !IsSymbol(u";");
    ending = endWord ? Start() : End();
    const String left = TextBetween(leftStart, leftEnd);
    const String right = TextBetween(rightStart, rightEnd);
    // "  Total := Count;" becomes "  Count := Total;". Before an end word no ";" is added, since
    // the source had none there.
    buffer.Add(indent + right + u" " + operator_ + u" " + left + (endWord ? u"" : u";"));
    if (endWord) break;
    // Whole lines are replaced, so further statements on the range's last line must be read too:
    // with "A := B; C := D;", stopping after the first would lose the second. A trailing comment
    // also keeps the loop going, and Next then refuses it.
    if (ending.line >= range.Bottom && RestOfLineBlank(ending)) break;
    Next();
    if (AtEnd()) break;
  }
  int lastLine = ending.line;
  if (endWord) {
    // The end word stays on its line, which must hold nothing before it.
    const String text = lines_->Get(ending.line);
    // "A := B end" on one line is refused here, as replacing that line would lose the "end".
    for (int i = 0; i < ending.col; ++i) {
      if (text[static_cast<size_t>(i)] > u' ') Unexpected();
    }
    lastLine = ending.line - 1;
  }
  // Keeps the line count passed below at one or more.
  if (lastLine < firstLine) Unexpected();
  editor_.Buffer().Assign(buffer);
  // The block shrinks to one line per statement: a statement over three lines becomes one, and
  // blank lines between statements disappear.
  editor_.ReplaceLines(nullptr, firstLine, true, lastLine - firstLine + 1);
  view->GotoPos(firstLine, 0);
}

}  // namespace

void ReverseAssignment(TModuleEditor& editor) {
  if (editor.Synchronizer() != nullptr) editor.Synchronizer()->Flush();
  // The return leaves out the built-in reverser, which would otherwise work on the same lines a
  // second time.
  if (ModuleEditorHooks().ReverseAssignment) {
    ModuleEditorHooks().ReverseAssignment(editor);
    return;
  }
  ReverseAssignments(editor);
}

// Does not flush; a direct caller has to flush the synchronizer first, as ReverseAssignment does.
void ReverseAssignments(TModuleEditor& editor) {
  TAssignmentReverser reverser(editor);
  reverser.Execute();
}

}  // namespace qor
