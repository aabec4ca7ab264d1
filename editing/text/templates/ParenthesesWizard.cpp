/*
 * Finds the expression around the caret by reading a routine's body token by token, and selects it
 * in the view. The base class holds the scan; a Pascal and a C# subclass supply the tokenizer, the
 * reserved words, the operators and terminators, and the place where the body opens. The scan
 * reads from the body's start to the token at the caret while it tracks where the expression may
 * begin, then reads on to find its end. A separate function tells whether the caret splits a
 * token, using the word lookup instead of the scan.
 */
#include "editing/text/templates/ParenthesesWizard.h"

#include <memory>
#include <span>
#include <vector>

#include "codemodel/csharp/CSharpModuleExplorer.h"
#include "codemodel/lex/CSharpTokenizer.h"
#include "codemodel/lex/PascalTokenizer.h"
#include "codemodel/lex/Tokenizers.h"
#include "codemodel/model/items/CodeItem.h"
#include "codemodel/model/items/MemberItems.h"
#include "codemodel/model/items/ModuleItem.h"
#include "codemodel/pascal/DelphiExplorerSupport.h"
#include "editing/core/ModuleEditor.h"
#include "editing/text/lines/TokenSelection.h"
#include "editing/views/EditorInterfaces.h"
#include "platform/rtl/system/SysUtils.h"

namespace qor {

namespace {

// (column, line), both 0-based.
struct TPos {
  int col = 0;
  int line = 0;
};

// A strict order: a position is not before itself, so a caret exactly at a token's end belongs to
// the token that follows.
bool Before(TPos a, TPos b) { return a.line < b.line || (a.line == b.line && a.col < b.col); }

// The open brackets before the caret: the position just after each.
class TBraceStack {
 public:
  void Push(Char bracket, TPos pos) { items_.push_back(TItem{pos, bracket}); }
  // A closing bracket removes the top only when it matches it.
  void Pop(Char bracket) {
    if (items_.empty()) return;
    const Char top = items_.back().bracket;
    if ((bracket == u')' && top == u'(') || (bracket == u']' && top == u'[')) items_.pop_back();
  }
  TPos Top() const { return items_.empty() ? TPos{} : items_.back().pos; }
  bool Empty() const { return items_.empty(); }
  size_t Count() const { return items_.size(); }

 private:
  struct TItem {
    TPos pos;
    Char bracket;
  };
  std::vector<TItem> items_;
};

bool IsOneOf(StringView text, std::initializer_list<const Char*> words, bool ignoreCase) {
  for (const Char* word : words) {
    if (ignoreCase ? SameText(text, word) : text == StringView(word)) return true;
  }
  return false;
}

// The editor's own lines come first, then the synchronizer's; the result is null when there are
// neither, and callers must test it.
const TStrings* EditorLines(const TModuleEditor& editor) {
  if (editor.Lines() != nullptr) return editor.Lines();
  return editor.Synchronizer() != nullptr ? editor.Synchronizer()->Lines() : nullptr;
}

class TParenthesesWizard {
 public:
  TParenthesesWizard(TModuleEditor& editor, std::span<const Char* const> reservedWords, bool ignoreCase)
      : editor_(editor), reservedWords_(reservedWords), ignoreCase_(ignoreCase) {}
  virtual ~TParenthesesWizard() = default;
  TParenthesesWizard(const TParenthesesWizard&) = delete;
  TParenthesesWizard& operator=(const TParenthesesWizard&) = delete;

  void SelectExpression();

 protected:
  // Operators carry an expression on to the next operand, while a terminator ends it and lets the
  // following token begin a new one. The scan asks both about the tokenizer's current token, and a
  // token may be both, as the C# assignment signs are.
  virtual bool IsOperator() const = 0;
  virtual bool IsTerminator() const = 0;
  // Reads up to the token that opens the routine's body; false without one.
  virtual bool StartBody(const TProcItem& routine) = 0;
  // The last line of the routine's body.
  virtual int BodyEndLine(const TProcItem& routine) const { return routine.GetBodyLastLine(); }
  virtual std::unique_ptr<TQoBaseTokenizer> CreateTokenizer(const TStrings& lines) const = 0;

  bool Next() { return tokenizer_->NextToken() != TTokenKind::End; }
  TTokenKind Kind() const { return tokenizer_->TokenKind(); }
  StringView Token() const { return tokenizer_->TokenView(); }
  bool IsSymbol(const Char* symbol) const { return Kind() == TTokenKind::Symbol && Token() == StringView(symbol); }
  bool IsReservedWord() const {
    if (Kind() != TTokenKind::Identifier) return false;
    for (const Char* word : reservedWords_) {
      if (ignoreCase_ ? SameText(Token(), word) : Token() == StringView(word)) return true;
    }
    return false;
  }
  // The tokenizer counts lines and columns from 1, TPos from 0.
  TPos TokenStart() const { return TPos{tokenizer_->TokenColumn() - 1, tokenizer_->LineNo() - 1}; }
  // The tokenizer's column stands just after the token it has read, so this end is exclusive.
  TPos TokenEnd() const { return TPos{tokenizer_->Column() - 1, tokenizer_->LineNo() - 1}; }

  TQoBaseTokenizer& Tokenizer() const { return *tokenizer_; }

 private:
  bool IsBracket() const {
    return Kind() == TTokenKind::Symbol && Token().size() == 1 &&
           IsOneOf(Token(), {u"(", u")", u"[", u"]", u"{", u"}"}, false);
  }

  TModuleEditor& editor_;
  // A view, not a copy: the word table must outlive the wizard.
  std::span<const Char* const> reservedWords_;
  bool ignoreCase_;
  // Null until SelectExpression creates it, so the token helpers above may only run after that.
  std::unique_ptr<TQoBaseTokenizer> tokenizer_;
};

void TParenthesesWizard::SelectExpression() {
  TEditorInterface* view = editor_.EditorInterface();
  int caretLine = 0;
  int caretColumn = 0;
  if (view == nullptr || !view->GetCursorPos(caretLine, caretColumn)) return;
  const TStrings* lines = EditorLines(editor_);
  TModuleItem* module = editor_.GetModuleItem();
  if (lines == nullptr || module == nullptr) return;
  // The routine implementation at the caret: a declaration whose body is
  // elsewhere does not count.
  TCodeItem* item = FindChildAt(module, caretLine, caretColumn);
  while (item != nullptr && dynamic_cast<TProcItem*>(item) == nullptr) item = item->Parent();
  const auto* routine = dynamic_cast<TProcItem*>(item);
  if (routine == nullptr || routine->ImplRef() != nullptr) return;

  tokenizer_ = CreateTokenizer(*lines);
  // Skipped tokens never reach the scan, so a comma or bracket inside a comment cannot move the
  // expression's edges.
  tokenizer_->SetSkipKinds(TTokenKinds{TTokenKind::Comment, TTokenKind::Directive});
  tokenizer_->SetNumberMode(true);
  tokenizer_->SetTolerateInvalid(true);
  if (!StartBody(*routine)) return;
  const TPos caret{caretColumn, caretLine};
  // A caret in the routine's header is not in its body.
  if (Before(caret, TokenEnd())) return;
  const int bodyEnd = BodyEndLine(*routine);

  // With nothing read yet, each position stands just after the token that opens the body, the
  // earliest place an expression can begin.
  TPos start = TokenEnd();
  TPos end = start;
  TPos lastComma = start;
  TPos previous = start;
  TBraceStack stack;
  // True when the next token begins an expression: at the body's start and after a terminator.
  bool newOperand = true;
  for (;;) {
    // Taken before the next token is read, so when the loop ends this is the end of the token
    // before the caret's.
    previous = TokenEnd();
    if (!Next()) return;
    // Must come before newOperand is set again, since it needs the answer for the token before. In
    // x := a + b * c with the caret in b, the sign := sets newOperand, a becomes the start, and
    // the loop ends at b with the start still at a.
    if (newOperand) start = TokenStart();
    newOperand = IsTerminator();
    // Leaves before the bracket and comma handling, so the caret's own token is neither pushed nor
    // popped.
    if (Before(caret, TokenEnd())) break;
    if (Kind() != TTokenKind::Symbol) continue;
    if (IsSymbol(u"(") || IsSymbol(u"["))
      stack.Push(Token()[0], TokenEnd());
    else if (IsSymbol(u")") || IsSymbol(u"]"))
      stack.Pop(Token()[0]);
    else if (IsSymbol(u","))
      lastComma = TokenEnd();
  }

  // The caret's token.
  if (IsBracket()) newOperand = true;
  // A bracket still open after the start narrows the expression to its inside: in Foo(a + b, c)
  // with the caret in b, the start moves from Foo to a.
  if (!stack.Empty() && Before(start, stack.Top())) start = stack.Top();
  if (Before(start, lastComma)) {
    // The start moves past the comma and the blanks after it: in Foo(a, b + c) with the caret in c
    // it ends up at b.
    start = lastComma;
    const String line = lines->Get(start.line);
    while (start.col < static_cast<int>(line.size()) && line[static_cast<size_t>(start.col)] <= u' ') ++start.col;
  }
  // On a terminator or a bracket the expression is what stands before it. In N:=TObject.Create
  // with the caret in the := sign, the start is still at N and previous is the end of N, so N is
  // selected.
  if (newOperand) {
    end = previous;
  } else {
    // An operand at the caret is taken whole before the next token is looked at; if no operator
    // follows, the expression ends there.
    if (!IsOperator()) {
      end = TokenEnd();
      if (!Next()) return;
    }
    if (IsOperator()) {
      // The operands and operators that follow, up to a terminator or the
      // bracket that closes one opened before the expression.
      const size_t depth = stack.Count();
      end = TokenEnd();
      for (;;) {
        // Reaching the end of the text or passing the body's last line gives up without selecting
        // anything.
        if (!Next() || TokenEnd().line > bodyEnd) return;
        if (IsTerminator()) break;
        if (IsSymbol(u"(") || IsSymbol(u"[")) {
          stack.Push(Token()[0], TokenEnd());
        } else if (IsSymbol(u")") || IsSymbol(u"]")) {
          // At the starting depth this bracket closes one opened before the expression, so it
          // stays outside. One opened later is popped and becomes part of the selection.
          if (stack.Count() <= depth) break;
          stack.Pop(Token()[0]);
        } else if (IsSymbol(u",") && stack.Count() <= depth) {
          break;
        }
        // Reached only by tokens that passed the stops above, so the end never includes the one
        // that stops the loop.
        end = TokenEnd();
      }
    }
  }
  // An empty or reversed range leaves the view's selection as it was.
  if (Before(start, end)) view->SelectRange(TRect{start.col, start.line, end.col, end.line});
}

class TPascalParenthesesWizard final : public TParenthesesWizard {
 public:
  explicit TPascalParenthesesWizard(TModuleEditor& editor) : TParenthesesWizard(editor, DelphiReservedWords(), true) {}

 protected:
  bool IsOperatorWord() const {
    return Kind() == TTokenKind::Identifier &&
           IsOneOf(Token(), {u"and", u"as", u"div", u"in", u"is", u"mod", u"not", u"or", u"shl", u"shr", u"xor"}, true);
  }
  bool IsOperator() const override {
    if (IsOperatorWord()) return true;
    return Kind() == TTokenKind::Symbol &&
           IsOneOf(Token(), {u"*", u"/", u"+", u"-", u"=", u">", u"<", u"<>", u"<=", u">="}, false);
  }
  bool IsTerminator() const override {
    // The first character is enough, as it covers both the plain colon and the := sign.
    if (Kind() == TTokenKind::Symbol) return !Token().empty() && (Token()[0] == u':' || Token()[0] == u';');
    // Reserved words end an expression unless they are operators or can be operands: without these
    // exceptions x = nil would be cut off before nil.
    return IsReservedWord() && !IsOperatorWord() && !IsOneOf(Token(), {u"string", u"nil"}, true);
  }
  bool StartBody(const TProcItem& routine) override {
    const int last = routine.GetLastLine();
    // The routine's lines count from 0 and GotoLine's from 1.
    Tokenizer().GotoLine(routine.GetBodyStartLine() + 1, 1, false);
    // GotoLine leaves the line to read: nothing of it is current yet.
    for (;;) {
      if (!Next() || Tokenizer().LineNo() - 1 > last) return false;
      // Declarations before the first begin are read over. A body without one fails at the line
      // limit above, and nothing is selected.
      if (Kind() == TTokenKind::Identifier && SameText(Token(), u"begin")) return true;
    }
  }
  std::unique_ptr<TQoBaseTokenizer> CreateTokenizer(const TStrings& lines) const override {
    return std::make_unique<TPascalTokenizer>(lines);
  }
};

class TCSharpParenthesesWizard final : public TParenthesesWizard {
 public:
  explicit TCSharpParenthesesWizard(TModuleEditor& editor) : TParenthesesWizard(editor, CSharpReservedWords(), false) {}

 protected:
  bool IsOperatorWord() const {
    return Kind() == TTokenKind::Identifier && IsOneOf(Token(), {u"as", u"sizeof", u"typeof"}, false);
  }
  bool IsOperator() const override {
    if (IsOperatorWord()) return true;
    return Kind() == TTokenKind::Symbol &&
           IsOneOf(Token(), {u"+",  u"-",  u"*",  u"/",  u"%",  u"&",  u"|",  u"^",   u"!",   u"~",  u"&&", u"||",
                             u"++", u"--", u">>", u"<<", u"==", u"!=", u"<",  u">",   u"<=",  u">=", u"=",  u"+=",
                             u"-=", u"*=", u"/=", u"%=", u"&=", u"|=", u"^=", u"<<=", u">>=", u"?",  u":"},
                   false);
  }
  bool IsTerminator() const override {
    if (Kind() == TTokenKind::Symbol) {
      return IsOneOf(
          Token(),
          {u"=", u"+=", u"-=", u"*=", u"/=", u"%=", u"&=", u"|=", u"^=", u"<<=", u">>=", u"?", u":", u"{", u"}", u";"},
          false);
    }
    // Literals, base and the built-in type names can stand within an expression. In return x ==
    // null with the caret in x, return makes x the start, and null is kept because it is excepted
    // here.
    return IsReservedWord() && !IsOperatorWord() &&
           !IsOneOf(Token(),
                    {u"true", u"false", u"base", u"null", u"int", u"sbyte", u"short", u"byte", u"long", u"ushort",
                     u"uint", u"ulong", u"bool", u"float", u"double", u"decimal", u"string", u"char"},
                    false);
  }
  bool StartBody(const TProcItem& routine) override {
    const TBlockBounds* bounds = routine.BlockBounds();
    // Without block bounds there is no body to read, so the scan stops before it starts.
    if (bounds == nullptr) return false;
    Tokenizer().GotoLine(bounds->StartLine + 1, 1, false);
    for (;;) {
      if (!Next() || Tokenizer().LineNo() - 1 > bounds->EndLine) return false;
      if (IsSymbol(u"{")) return true;
    }
  }
  // Uses the same bounds as StartBody, so the scan's beginning and its limit come from one source.
  int BodyEndLine(const TProcItem& routine) const override {
    const TBlockBounds* bounds = routine.BlockBounds();
    return bounds != nullptr ? bounds->EndLine : TParenthesesWizard::BodyEndLine(routine);
  }
  std::unique_ptr<TQoBaseTokenizer> CreateTokenizer(const TStrings& lines) const override {
    return std::make_unique<TCSharpTokenizer>(lines);
  }
};

}  // namespace

void SelectPascalExpression(TModuleEditor& editor) {
  TPascalParenthesesWizard wizard(editor);
  wizard.SelectExpression();
}

void SelectCSharpExpression(TModuleEditor& editor) {
  TCSharpParenthesesWizard wizard(editor);
  wizard.SelectExpression();
}

bool CaretInsideToken(TModuleEditor& editor, String& token) {
  TEditorInterface* view = editor.EditorInterface();
  int line = 0;
  int column = 0;
  if (view == nullptr || !view->GetCursorPos(line, column)) return false;
  const TStrings* lines = EditorLines(editor);
  if (lines == nullptr || line < 0 || line >= lines->Count()) return false;
  // The editor's own language wins; the module's is used only when that one is undefined.
  TSourceLanguageKind language = editor.Language();
  if (TModuleItem* module = editor.GetModuleItem(); language == TSourceLanguageKind::lanUndefined && module != nullptr)
    language = DefaultLanguageKind(module->GetLanguageKind());
  const String text = lines->Get(line);
  // The caret's column counts from 0 and the lookup's position from 1; the lookup changes pos to
  // the word's start.
  int pos = column + 1;
  String word;
  if (!WordAtPosition(language, text, pos, word)) return false;
  const int first = pos - 1;
  // The lookup may return a word that only lies near the caret, so the position is tested again,
  // strictly on both sides. For a word of three characters at column 4, the columns 5 and 6 are
  // inside, while 4 and 7 are its edges.
  if (first < column && column < first + static_cast<int>(word.size())) {
    token = word;
    return true;
  }
  return false;
}

}  // namespace qor
