/*
 * Lines up chosen tokens by measuring their columns with a tokenizer and inserting blanks before
 * them. The wizard copies the selected lines, has AlignLines change the copy, and writes it back
 * only if some line differs. Lines are neither added nor removed on the way, so the copy and the
 * selection match index by index. The one piece of state kept between runs is the remembered mask.
 */
#include "wizards/texttools/CodeAlignment.h"

#include <memory>

#include "codemodel/lex/CSharpTokenizer.h"
#include "codemodel/lex/PascalTokenizer.h"
#include "editing/core/ModuleEditor.h"
#include "foundation/core/QoExceptions.h"
#include "foundation/core/UserQuestions.h"
#include "wizards/texttools/CodeAlignmentDialog.h"

namespace qor {

namespace {

uint16_t g_rememberedMask = 0;

std::unique_ptr<TQoBaseTokenizer> LineTokenizer(const String& line, TSourceLanguageKind language) {
  std::unique_ptr<TQoBaseTokenizer> tokenizer;
  if (language == TSourceLanguageKind::lanCSharp) {
    tokenizer = std::make_unique<TCSharpTokenizer>(line);
  } else {
    tokenizer = std::make_unique<TPascalTokenizer>(line);
  }
  // Nothing is skipped, so comments come through as tokens, and with only the opener as their text
  // they can equal table entries such as "//".
  tokenizer->SetSkipKinds(TTokenKinds());
  tokenizer->SetCommentTextMode(TCommentTextMode::Opener);
  tokenizer->SetTrackComments(true);
  tokenizer->SetTolerateInvalid(true);
  return tokenizer;
}

}  // namespace

int AlignmentTokenColumn(const String& line, StringView token, TSourceLanguageKind language) {
  std::unique_ptr<TQoBaseTokenizer> tokenizer = LineTokenizer(line, language);
  int column = 0;
  for (;;) {
    const TTokenKind kind = tokenizer->NextToken();
    // Text the tokenizer cannot read ends the search but keeps the column found so far.
    if (kind == TTokenKind::End || kind == TTokenKind::Invalid) break;
    if (tokenizer->TokenView() != token) continue;
    // Each match overwrites the previous one, so the last wins: "+" in "b + c + d" gives 7, not 3.
    column = kind == TTokenKind::Comment ? tokenizer->CommentColumn() : tokenizer->TokenColumn();
  }
  return column;
}

int MaxAlignmentColumn(const TStrings& lines, StringView token, TSourceLanguageKind language) {
  int column = 0;
  for (int i = 0; i < lines.Count(); ++i)
    column = std::max(column, AlignmentTokenColumn(lines.Get(i), token, language));
  return column;
}

void AlignOnToken(TStrings& lines, StringView token, int column, TSourceLanguageKind language) {
  for (int i = 0; i < lines.Count(); ++i) {
    const String line = lines.Get(i);
    const int at = AlignmentTokenColumn(line, token, language);
    if (at <= 0 || at >= column) continue;
    String aligned = line;
    // Columns are 1-based, string indexes 0-based: a token at 5 with target 9 gets four blanks at
    // index 4 and then starts at 9.
    aligned.insert(static_cast<size_t>(at - 1), static_cast<size_t>(column - at), u' ');
    lines.Put(i, aligned);
  }
}

void AlignLines(TStrings& lines, uint16_t mask, TSourceLanguageKind language) {
  std::array<int, kAlignmentTokenCount> columns{};
  for (int i = 0; i < kAlignmentTokenCount; ++i) {
    if ((mask & (1u << i)) != 0) columns[i] = MaxAlignmentColumn(lines, kAlignmentTokens[i], language);
  }
  // Each round finishes the leftmost pending token and zeroes its column, so the loop ends after
  // at most one round per token.
  for (;;) {
    int next = -1;
    for (int i = 0; i < kAlignmentTokenCount; ++i) {
      if (columns[i] > 0 && (next < 0 || columns[i] < columns[next])) next = i;
    }
    if (next < 0) break;
    // Measured again because earlier rounds may have pushed this token right. With "ab := 1; // x"
    // and "abcd := 2; // y", aligning ":=" at 6 moves the first comment from 10 to 12, where the
    // second already is.
    const int column = MaxAlignmentColumn(lines, kAlignmentTokens[next], language);
    AlignOnToken(lines, kAlignmentTokens[next], column, language);
    columns[next] = 0;
  }
}

uint16_t RememberedAlignmentMask() { return g_rememberedMask; }
void SetRememberedAlignmentMask(uint16_t mask) { g_rememberedMask = mask; }

void TCodeAlignmentWizard::Execute() {
  TRect rect;
  if (EditorInterface() == nullptr || !EditorInterface()->GetSelection(rect)) {
    throw EQoToolsException(kSelectLinesToAlign);
  }
  const int first = rect.Top;
  const int last = rect.Right == 0 && rect.Top < rect.Bottom ? rect.Bottom - 1 : rect.Bottom;
  if (last - first + 1 < 2) throw EQoToolsException(kSelectLinesToAlign);
  TModuleEditor& editor = Editor();
  TEditTransaction transaction(editor, false, true);
  if (last >= editor.LineCount()) throw EQoToolsException(kSelectLinesToAlign);
  TStringList lines;
  for (int i = first; i <= last; ++i) lines.Add(editor.GetLine(i));
  // The dialog works on a local copy, so cancelling leaves the remembered mask as it was.
  uint16_t mask = RememberedAlignmentMask();
  if (!ShowAlignmentDialog(mask)) return;
  SetRememberedAlignmentMask(mask);
  TStringList aligned;
  aligned.Assign(lines);
  AlignLines(aligned, mask, Language());
  bool changed = false;
  // The original lines were kept aside for this comparison, which avoids rewriting text that would
  // stay the same.
  for (int i = 0; i < lines.Count() && !changed; ++i) changed = lines.Get(i) != aligned.Get(i);
  if (!changed) {
    AskUser(kAlignmentChangedNothing, TMsgDlgType::mtInformation, TMsgDlgButtons{TMsgDlgBtn::mbOK});
    return;
  }
  // The buffer must hold the new lines before ReplaceLines is called; the count passed there is
  // that of the old lines, which is equal.
  editor.Buffer().Assign(aligned);
  editor.ReplaceLines(nullptr, first, false, lines.Count());
}

void RegisterCodeAlignmentWizard() { RegisterModuleEditorWizard(WizardClassOf<TCodeAlignmentWizard>()); }
void UnregisterCodeAlignmentWizard() { UnregisterModuleEditorWizard(WizardClassOf<TCodeAlignmentWizard>()); }

}  // namespace qor
