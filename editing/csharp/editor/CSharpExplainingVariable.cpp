/*
 * Replaces the selected C# expression with a new local variable. Execute finds the method at the
 * caret and the declaration line, then turns the body and the expression into token lists;
 * matching, scope and assignment are tested on indexes into those lists, and an index becomes a
 * text range again only for the edit. Nothing is written before the question and the dialog are
 * answered. The occurrences are then replaced from last to first and the declaration goes in last,
 * so positions taken at the start stay right. The lists are only appended to, so one object serves
 * one Execute.
 */
#include "editing/csharp/editor/CSharpExplainingVariable.h"

#include <algorithm>
#include <memory>

#include "codemodel/lex/CSharpTokenizer.h"
#include "codemodel/lex/Tokenizers.h"
#include "codemodel/model/items/CodeItem.h"
#include "codemodel/model/items/MemberItems.h"
#include "editing/core/ModuleEditorData.h"
#include "editing/core/TextRangeEdits.h"
#include "editing/csharp/editor/CSharpModuleEditor.h"
#include "editing/records/ModuleEditorOptions.h"
#include "editing/views/EditorInterfaces.h"
#include "foundation/core/QoExceptions.h"
#include "foundation/core/QoStrUtils.h"
#include "foundation/core/UserQuestions.h"
#include "platform/rtl/system/Exceptions.h"
#include "platform/rtl/system/SysUtils.h"

namespace qor {

namespace {

// A tokenizer over the body text: comments and directives skipped.
std::unique_ptr<TCSharpTokenizer> BodyTokenizer(const TStrings& lines) {
  // CollectTokens gives the expression's tokenizer the same settings. If the two skipped different
  // kinds, a comment inside the selection would keep equal code from matching.
  auto t = std::make_unique<TCSharpTokenizer>(lines);
  t->SetSkipKinds(TTokenKinds{TTokenKind::Comment, TTokenKind::Directive});
  t->SetTolerateInvalid(true);
  return t;
}

bool IsSymbol(const TTokenListEntry& entry, StringView text) {
  return entry.Kind == TTokenKind::Symbol && entry.Text == text;
}

// The whole token text is compared, so "==" after an occurrence is a read and not an assignment.
bool IsAssignmentSymbol(const TTokenListEntry& entry) {
  if (entry.Kind != TTokenKind::Symbol) return false;
  // The backslash keeps the three characters from being read as the trigraph for "#".
  static constexpr StringView kAssignments[] = {u"=",  u"+=", u"-=",  u"*=",  u"/=",   u"%=", u"&=",
                                                u"|=", u"^=", u"<<=", u">>=", u"?\?=", u"++", u"--"};
  return std::find(std::begin(kAssignments), std::end(kAssignments), StringView(entry.Text)) != std::end(kAssignments);
}

}  // namespace

TCSAddExplainingVarRefactoring::TCSAddExplainingVarRefactoring(TCustomCSModuleEditor& editor)
    : TModuleEditorTool(editor), csEditor_(&editor) {}

// Keeps the line after the last token above the selection that ends a statement, a block or a
// switch label. When the selection starts on the second line of a statement, no ";" was met on its
// first line, so the declaration goes above the whole statement.
int TCSAddExplainingVarRefactoring::FindInsertLine(const TMethodItem& method, int selectionTop) const {
  const TBlockBounds& bounds = *method.BlockBounds();
  const TStrings* lines = Editor().Lines();
  int insertLine = bounds.StartLine + 1;
  if (lines != nullptr) {
    std::unique_ptr<TCSharpTokenizer> t = BodyTokenizer(*lines);
    try {
      t->GotoLine(bounds.StartLine + 1, std::max(bounds.StartCol, 1), false);
      bool label = false;
      for (TTokenKind kind = t->NextToken(); kind != TTokenKind::End && t->LineNo() - 1 < selectionTop;
           kind = t->NextToken()) {
        // After "}" too: a declaration before it would be inside the block
        // that it closes, out of the selection's scope. And after the ":"
        // of a switch label: before the label it would stand outside any
        // switch section.
        if (kind == TTokenKind::Identifier && (t->TokenView() == u"case" || t->TokenView() == u"default")) {
          label = true;
        } else if (t->TokenIs(u";") || t->TokenIs(u"{") || t->TokenIs(u"}") || (label && t->TokenIs(u":"))) {
          insertLine = t->LineNo();
          label = false;
        } else if (t->TokenIs(u"(") && label) {
          label = false;  // default(T)
        }
      }
    } catch (const ETokenError&) {
      // the text ends inside the body
    }
  }
  while (insertLine < selectionTop && IsBlankLine(insertLine)) ++insertLine;
  // The selected code reads the variable, so the declaration may not go below it.
  return std::min(insertLine, selectionTop);
}

// Each body token gets an entry in bodyTokens_, tokenEndLines_ and tokenEnds_ at the same index;
// OccurrenceRange depends on the three staying in step.
void TCSAddExplainingVarRefactoring::CollectTokens(const TMethodItem& method, const String& expression) {
  const TBlockBounds& bounds = *method.BlockBounds();
  if (const TStrings* lines = Editor().Lines()) {
    std::unique_ptr<TCSharpTokenizer> t = BodyTokenizer(*lines);
    try {
      t->GotoLine(bounds.StartLine + 1, std::max(bounds.StartCol, 1), false);
      for (TTokenKind kind = t->NextToken(); kind != TTokenKind::End; kind = t->NextToken()) {
        const int line = t->LineNo() - 1;
        if (line > bounds.EndLine) break;
        const int column = t->Column();
        TTokenListEntry& entry = bodyTokens_.Add(kind, t->TokenText());
        entry.Line = line;
        // TokenColumn() counts from 1, the entry from 0; OccurrenceRange adds the 1 back.
        entry.Column = std::max(0, t->TokenColumn() - 1);
        tokenEndLines_.push_back(line);
        tokenEnds_.push_back(column);
        if (line == bounds.EndLine && column >= bounds.EndCol) break;  // the closing brace
      }
    } catch (const ETokenError&) {
      // the text ends inside the body
    }
  }
  TCSharpTokenizer e{StringView(expression)};
  e.SetSkipKinds(TTokenKinds{TTokenKind::Comment, TTokenKind::Directive});
  e.SetTolerateInvalid(true);
  try {
    for (TTokenKind kind = e.NextToken(); kind != TTokenKind::End; kind = e.NextToken())
      expressionTokens_.Add(kind, e.TokenText());
  } catch (const ETokenError&) {
    // an unterminated literal ends the expression
  }
}

bool TCSAddExplainingVarRefactoring::AssignedAfter(int index) const {
  const int after = index + expressionTokens_.Count();
  // "a.b" is three tokens, so for an occurrence at index 4 the deciding token is the one at index
  // 7.
  if (after < bodyTokens_.Count() && IsAssignmentSymbol(bodyTokens_.Items(after))) return true;
  // "++x" and "--x".
  return index > 0 && (IsSymbol(bodyTokens_.Items(index - 1), u"++") || IsSymbol(bodyTokens_.Items(index - 1), u"--"));
}

TTextRange TCSAddExplainingVarRefactoring::OccurrenceRange(int index) const {
  const size_t last = static_cast<size_t>(index + expressionTokens_.Count() - 1);
  const TTokenListEntry& first = bodyTokens_.Items(index);
  return TTextRange{first.Line, first.Column + 1, tokenEndLines_[last], tokenEnds_[last]};
}

void TCSAddExplainingVarRefactoring::Execute() {
  TCustomCSModuleEditor& editor = *csEditor_;
  TEditorInterface* view = EditorInterface();
  // The method and its block bounds come from the model, so pending text changes are flushed
  // before either is looked up.
  if (Synchronizer() != nullptr) Synchronizer()->Flush();
  const auto [caretLine, caretIndex] = editor.CaretPlace();
  TMethodItem& method = editor.MethodAt(caretLine, caretIndex);
  TRect selection;
  if (!view->GetSelection(selection)) throw EQoToolsException(kNoTextSelectedToExtract);
  String expression;
  view->GetSelectedTextOrWord(expression);
  expression = Trim(expression);
  if (expression.empty()) throw EQoToolsException(kNoTextSelectedToExtract);
  if (selection.Top <= method.BlockBounds()->StartLine) throw EQoToolsException(kCSSelectionOutsideMethodBlock);

  int skipped = 0;
  {
    TEditTransaction transaction(editor);
    const int insertLine = FindInsertLine(method, selection.Top);
    CollectTokens(method, expression);

    // The block depth of every body token; an occurrence after the end of
    // the block that holds the declaration is out of its scope.
    std::vector<int> depth(static_cast<size_t>(bodyTokens_.Count()));
    // A brace gets the depth of the code around it: the tokens of "{ a { b } }" have the depths 0
    // 1 1 2 1 0.
    for (int i = 0, d = 0; i < bodyTokens_.Count(); ++i) {
      const TTokenListEntry& token = bodyTokens_.Items(i);
      if (IsSymbol(token, u"}")) --d;
      depth[static_cast<size_t>(i)] = d;
      if (IsSymbol(token, u"{")) ++d;
    }
    int scopeStart = bodyTokens_.Count();
    for (int i = 0; i < bodyTokens_.Count(); ++i) {
      if (bodyTokens_.Items(i).Line >= insertLine) {
        scopeStart = i;
        break;
      }
    }
    // The first token at or below the declaration line stands for the block that the variable will
    // live in.
    const int scopeDepth = scopeStart < bodyTokens_.Count() ? depth[static_cast<size_t>(scopeStart)] : 0;
    // The next switch section of the same block ends it too: the variable
    // would be in scope there but never assigned.
    int scopeEnd = bodyTokens_.Count();
    for (int i = scopeStart; i < bodyTokens_.Count(); ++i) {
      const int d = depth[static_cast<size_t>(i)];
      const TTokenListEntry& token = bodyTokens_.Items(i);
      const bool label = d == scopeDepth && token.Kind == TTokenKind::Identifier &&
                         (token.Text == u"case" || (token.Text == u"default" && i + 1 < bodyTokens_.Count() &&
                                                    IsSymbol(bodyTokens_.Items(i + 1), u":")));
      // A label that is itself the first token opens the section of the declaration, so only a
      // later one ends the scope.
      if (d < scopeDepth || (label && i > scopeStart)) {
        scopeEnd = i;
        break;
      }
    }

    int firstBefore = -1;
    // The search goes on behind the whole match, so occurrences never overlap and their ranges can
    // be replaced independently.
    for (int index = 0, from = 0; bodyTokens_.Find(expressionTokens_, from, index);
         from = index + expressionTokens_.Count()) {
      if (index > 0 && IsSymbol(bodyTokens_.Items(index - 1), u".")) continue;
      TTokenListEntry& at = bodyTokens_.Items(index);
      if (at.Line < insertLine) {
        if (firstBefore < 0) firstBefore = index;
        continue;
      }
      if (index >= scopeEnd) break;
      // An assigned occurrence is marked and still recorded: it is part of the count given to the
      // dialog and is reported at the end if it was skipped.
      at.Assigned = AssignedAfter(index);
      occurrences_.push_back(index);
    }
    if (firstBefore >= 0 && AskUser(kExpressionBeforeInitLine, TMsgDlgType::mtConfirmation, mbOKCancel) != mrOk) {
      const TTokenListEntry& at = bodyTokens_.Items(firstBefore);
      view->GotoPos(at.Line, at.Column);
      Abort();
    }

    const int count = static_cast<int>(occurrences_.size());
    TLocalVarData data;
    InitLocalVarData(kDefaultName, data, TSourceLanguageKind::lanCSharp, 2);
    data.Options = TLocalVarData::kExplainingVariable;
    data.OccurrenceCount = count;
    // With a single occurrence there is nothing to choose, so the stored preference is neither
    // read here nor overwritten after the dialog.
    if (count > 1) data.ReplaceAll = Options().ReplaceAllExpressions();
    if (!EditLocalVarData(data)) return;
    if (count > 1) Options().SetReplaceAllExpressions(data.ReplaceAll);

    if (data.ReplaceAll) {
      // From last to first: the new name seldom has the expression's length, and a replacement
      // further up would shift the columns of later occurrences on the same line.
      for (auto it = occurrences_.rbegin(); it != occurrences_.rend(); ++it) {
        if (bodyTokens_.Items(*it).Assigned) {
          ++skipped;
          continue;
        }
        ReplaceTextRange(editor, nullptr, OccurrenceRange(*it), true, data.Name);
      }
    } else {
      ReplaceTextRange(editor, nullptr,
                       TTextRange{selection.Top, selection.Left + 1, selection.Bottom, selection.Right + 1}, true,
                       data.Name);
    }

    // Read before the insertion, while selection.Top still names the selected line.
    const int indent = GetLineIndent(selection.Top);
    Buffer().Clear();
    Buffer().Add(String(static_cast<size_t>(indent), u' ') + data.TypeName + u" " + data.Name + u" = " + expression +
                 u";");
    InsertBuffer(nullptr, insertLine);
    int column = indent;
    if (Options().UseTabs()) {
      const int width = std::max(Options().BlockIndention(), 1);
      // The column counts characters, and a full indent step is one tab: indent 10 with width 4
      // gives 2 tabs and 2 spaces, so column 4.
      column = indent / width + indent % width;
    }
    editor.EditResult().SetCaretPosition(insertLine + 1, insertLine + 1, column);
  }
  // Asked outside the block above, when the edit transaction has already ended.
  if (skipped > 0)
    AskUser(Format(kSkippedAssignmentsInfo, {skipped}), TMsgDlgType::mtInformation, TMsgDlgButtons{TMsgDlgBtn::mbOK});
}

}  // namespace qor
