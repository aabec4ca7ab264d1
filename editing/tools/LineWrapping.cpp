/*
 * Cuts overlong declaration lines into several at break points that a language tokenizer confirms.
 * WrapLines splits an item's declaration and feeds each line to a TStringWrapper, which appends
 * straight to the caller's list; only the lines added there are indented afterwards. WrapLine
 * repeats FindBreak on what remains of a line until the rest fits or has no usable break.
 */
#include "editing/tools/LineWrapping.h"

#include <algorithm>
#include <memory>

#include "codemodel/lex/CSharpTokenizer.h"
#include "codemodel/lex/PascalTokenizer.h"
#include "codemodel/lex/Tokenizers.h"
#include "codemodel/model/items/CodeItem.h"
#include "editing/core/ModuleEditor.h"
#include "foundation/core/QoStrUtils.h"
#include "platform/rtl/system/SysUtils.h"

namespace qor {

namespace {

// The position of the first character above the blank, the length when none.
size_t LeadingBlanks(const String& s) {
  size_t i = 0;
  while (i < s.size() && s[i] <= u' ') ++i;
  return i;
}

}  // namespace

// The indention is limited by the margin after its own correction: a wrapMargin of 10 becomes 40,
// so a wrapIndention of 30 becomes 20.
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
  const size_t lead = LeadingBlanks(line);
  // Built once from the original line, so a third or fourth line is indented like the second
  // instead of drifting to the right.
  const String continuation(lead + static_cast<size_t>(wrapIndention_), u' ');
  // A cut inside the indentation would add an empty line and move nothing
  // forward; the first line keeps its own indentation the same way.
  size_t indent = lead;
  for (;;) {
    size_t cut = line.size();
    if (static_cast<int>(line.size()) > wrapMargin_) {
      cut = static_cast<size_t>(FindBreak(line));
      // Each pass has to consume more than the indentation that the next line gets back, or the
      // loop would not end; the rest is then written whole, even beyond the margin.
      if (cut <= indent) cut = line.size();
    }
    output_.Add(TrimRight(line.substr(0, cut)));
    if (cut >= line.size()) return;
    line = continuation + TrimLeft(line.substr(cut));
    indent = continuation.size();
  }
}

// Only token starts are tested, so a blank or comma inside a string literal cannot become a break.
int TStringWrapper::FindBreak(const String& line) const {
  std::unique_ptr<TQoBaseTokenizer> tokenizer;
  if (language_ == TSourceLanguageKind::lanCSharp)
    tokenizer = std::make_unique<TCSharpTokenizer>(StringView(line));
  else
    tokenizer = std::make_unique<TPascalTokenizer>(StringView(line));
  tokenizer->SetTolerateInvalid(true);
  const int length = static_cast<int>(line.size());
  // The first token is read outside the loop because a break before it would leave nothing on the
  // cut line.
  TTokenKind kind = tokenizer->NextToken();
  if (kind == TTokenKind::End || kind == TTokenKind::Invalid) return length;
  int candidate = -1;
  for (;;) {
    kind = tokenizer->NextToken();
    if (kind == TTokenKind::End || kind == TTokenKind::Invalid || tokenizer->LineNo() > 1) break;
    // The scan ends at a line comment, so the comment is never split off from the token before it.
    if (kind == TTokenKind::Comment && IsLineComment(tokenizer->TokenText())) break;
    const int start = tokenizer->TokenColumn() - 1;
    // The break falls between the break character and the token: the
    // character stays at the end of the cut line.
    if (start > 0 && start <= length && IsBreakChar(line[static_cast<size_t>(start - 1)])) candidate = start;
    const int endColumn = start + static_cast<int>(tokenizer->TokenText().size());  // 1-based last column
    // Tested after the candidate is updated, so the token that crosses the margin can itself move
    // down. With margin 40, a 5-character token at start 37 ends in column 42; if a comma precedes
    // it, the cut is 37. Without a candidate the scan goes on to the first break beyond the
    // margin.
    if (candidate >= 0 && endColumn >= wrapMargin_ + 1) break;
  }
  return candidate >= 0 ? candidate : length;
}

void WrapLines(const TModuleEditor& editor, const TCodeItem& item, TStrings& lines) {
  const TModuleEditorOptions& options = editor.Options();
  TStringWrapper wrapper(lines, options.BlockIndention(), options.WrapMargin(), options.WrapIndention());
  wrapper.SetLanguage(DefaultLanguageKind(item.GetLanguageKind()));
  // The list may already hold lines of the caller, which must keep their indentation.
  const int first = lines.Count();
  TStringList declaration;
  declaration.SetText(item.GetDeclaration());
  wrapper.WrapStrings(declaration);
  if (lines.Count() > first && item.Indention() > 0) IndentLineRange(lines, first, lines.Count() - 1, item.Indention());
}

}  // namespace qor
