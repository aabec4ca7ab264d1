/*
 * Carries the reading machinery the language tokenizers are built on, plus routines that compare,
 * re-space and strip token text. Lines come from a source stream into line_, scanners advance pos_
 * along it, and a token's text is either a view into that line or a copy in tokenText_, so code
 * that replaces the line first keeps the text where needed. While a mark runs, what is passed over
 * is also appended to markText_, from which the marked text is later cut. The free routines run
 * Pascal or C# tokenizers over whole texts and judge two texts equal by their tokens, not their
 * characters.
 */
#include "codemodel/lex/Tokenizers.h"

#include <algorithm>
#include <array>
#include <cassert>

#include "codemodel/lex/CSharpTokenizer.h"
#include "codemodel/lex/PascalTokenizer.h"
#include "codemodel/lex/TokenizerChars.h"
#include "platform/rtl/system/Exceptions.h"
#include "platform/rtl/system/SysUtils.h"
#include "platform/rtl/text/Unicode.h"

namespace qor {

std::atomic<bool> PascalAmpersandEscapes{false};
std::atomic<bool> PascalGenerics{false};
std::atomic<int> CSharpLanguageVersion{1};

using namespace lex_detail;

// ---- TQoBaseTokenizer: construction ---------------------------------------------------

TQoBaseTokenizer::TQoBaseTokenizer(std::unique_ptr<TTextStream> source) : source_(std::move(source)) {
  // A null source becomes an empty text, so the other methods use source_ without testing it.
  if (!source_) source_ = std::make_unique<TTextString>();
  // view_ is a second, non-owning pointer to source_, null when the source is not a TTextView. It
  // has to be derived again whenever source_ is replaced, as SetText does.
  view_ = dynamic_cast<TTextView*>(source_.get());
  lineNo_ = source_->GetLineNr();
}

TQoBaseTokenizer::~TQoBaseTokenizer() = default;

namespace {

// Moves from's room to to, both emptied first; the larger room stays with to.
template <class T>
void MoveRoom(T& from, T& to) {
  // Only capacity changes hands, never content. With 4096 characters of room in from and 256 in
  // to, the two are swapped; the other way round nothing moves, so to never ends up with less room
  // than it had.
  from.clear();
  to.clear();
  if (from.capacity() > to.capacity()) std::swap(from, to);
}

}  // namespace

void TQoBaseTokenizer::GiveRoom(TTokenizerRoom& room) {
  // The views are dropped first because line_ may point into lineBuffer_ (SetLine makes it so),
  // whose storage may leave with the room.
  line_ = StringView();
  tokenView_ = StringView();
  MoveRoom(lineBuffer_, room.line);
  MoveRoom(lineText_, room.lineText);
  MoveRoom(tokenText_, room.token);
  MoveRoom(markText_, room.mark);
  MoveRoom(lineEndSpans_, room.lineEndSpans);
}

void TQoBaseTokenizer::TakeRoom(TTokenizerRoom& room) {
  // Taking room empties the destination buffers, which would lose a line, token or mark in
  // progress; hence this is only allowed before the first token.
  assert(tokenSerial_ == 0 && lineBuffer_.empty() && lineText_.empty() && tokenText_.empty() && markText_.empty() &&
         lineEndSpans_.empty());
  MoveRoom(room.line, lineBuffer_);
  MoveRoom(room.lineText, lineText_);
  MoveRoom(room.token, tokenText_);
  MoveRoom(room.mark, markText_);
  MoveRoom(room.lineEndSpans, lineEndSpans_);
}

std::unique_ptr<TTextStream> TQoBaseTokenizer::TextSource(StringView text) {
  return std::make_unique<TTextString>(String(text));
}

std::unique_ptr<TTextStream> TQoBaseTokenizer::StringsSource(const TStrings& strings) {
  // The stream is read-only: it never writes to (or begins an update on) the list.
  return std::make_unique<TStringsText>(const_cast<TStrings*>(&strings), true);
}

std::unique_ptr<TTextStream> TQoBaseTokenizer::SourceOf(const TStrings* strings, StringView text) {
  // A list, when given, wins and text is ignored.
  return strings ? StringsSource(*strings) : TextSource(text);
}

// ---- TQoBaseTokenizer: reading -----------------------------------------------------------

TTokenKind TQoBaseTokenizer::NextToken() {
  return NextTokenWith([this] { ReadToken(); });
}

// Reads identifiers joined by "." into name. False when the first token is no identifier (name is
// then empty) or when a "." is not followed by one; name then keeps the part read, with its
// trailing ".".
bool TQoBaseTokenizer::ReadQualifiedIdent(String& name) {
  name.clear();
  if (NextToken() != TTokenKind::Identifier) return false;
  name = TokenView();
  while (NextTokenIs(u".")) {
    name += u'.';
    if (NextToken() != TTokenKind::Identifier) return false;
    name += TokenView();
  }
  return true;
}

bool TQoBaseTokenizer::ReadLines(bool notifyEmptyLines, bool blankLineRead) {
  // Here the caller has already loaded a blank line, so it is reported before the loop reads
  // further ones.
  if (blankLineRead) {
    pos_ = line_.size();
    if (notifyEmptyLines && OnEmptyLine) OnEmptyLine(this);
  }
  for (;;) {
    if (view_ != nullptr) {
      // Read in place from the view, without a call or dispatch per line.
      TTextView& view = *view_;
      if (view.Eof()) {
        pos_ = line_.size();
        return false;
      }
      // A token that is a view into a line held outside the source is copied out before that line
      // is given up; a view into the source's own text can stay as it is.
      if (textInLine_ && !lineInSource_) KeepTokenText();
      lineInSource_ = true;
      view.ReadLineView(line_);
      lineNo_ = view.GetLineNr();
    } else {
      if (source_->Eof()) {
        pos_ = line_.size();
        return false;
      }
      ReadSourceLine();
    }
    // The break is recorded before the new line's text. The new line's indentation is not
    // recorded, since pos_ is moved past it directly; breaks of blank lines are recorded too and
    // vanish when TrimLinesInPlace drops empty lines.
    if (marking_) markText_.append(kCrLf);
    const std::size_t n = line_.size();
    const std::size_t p = SkipLeadingBlanks(line_.data(), 0, n);
    if (p < n) {
      pos_ = p;
      return true;
    }
    pos_ = n;
    if (notifyEmptyLines && OnEmptyLine) OnEmptyLine(this);
  }
}

// Loads the next line for a token that spans lines. Unlike ReadLines it stops at blank lines and
// leaves pos_ at 0, because blanks and indentation are part of the token. At the end of the source
// it returns false and leaves the line and pos_ alone.
bool TQoBaseTokenizer::ReadContinuationLine() {
  if (view_ != nullptr ? view_->Eof() : source_->Eof()) return false;
  ReadSourceLine();
  if (marking_) markText_.append(kCrLf);
  pos_ = 0;
  return true;
}

bool TQoBaseTokenizer::SkipBlanks() {
  const std::size_t n = line_.size();
  if (pos_ < n) {
    std::size_t p = pos_;
    while (p < n && line_[p] <= u' ') ++p;
    Record(pos_, p);
    pos_ = p;
  }
  if (pos_ >= line_.size()) return NextLine(true);
  return true;
}

void TQoBaseTokenizer::SkipChars(const std::bitset<256>& chars) {
  const std::size_t n = line_.size();
  if (pos_ >= n) return;
  // The character at pos_ is passed over untested; only those after it must be in chars. With the
  // digits as chars, "a12b" read from index 0 stops at 3. Characters from 256 up end the run, as
  // they have no bit in the set.
  std::size_t p = pos_ + 1;
  while (p < n && line_[p] < 256 && chars.test(line_[p])) ++p;
  Record(pos_, p);
  pos_ = p;
}

void TQoBaseTokenizer::SetLine(StringView s) {
  // The token's text may lie in lineBuffer_, which is overwritten below.
  if (textInLine_) KeepTokenText();
  lineInSource_ = false;
  lineBuffer_.assign(s);
  line_ = lineBuffer_;
  std::size_t p = 0;
  while (p < line_.size() && line_[p] <= u' ') ++p;
  pos_ = p;
}

void TQoBaseTokenizer::SetColumn(int c) {
  const std::size_t n = line_.size();
  // Columns count from 1 and are clamped to the line: for "abc", column 2 gives index 1, column 9
  // gives 3 (the line's end), and 0 or less gives 0.
  if (c <= 1) {
    pos_ = 0;
  } else {
    const std::size_t p = static_cast<std::size_t>(c) - 1;
    pos_ = p > n ? n : p;
  }
}

void TQoBaseTokenizer::SetText(StringView text) {
  // The old token is discarded, so its text needs no copy. A running mark, the skip kinds and the
  // modes are not touched, which lets NormalizeTokenSpacing reuse one configured tokenizer.
  textInLine_ = false;
  if (auto* s = dynamic_cast<TTextString*>(source_.get())) {
    s->SetTextReset(text);
  } else {
    source_ = TextSource(text);
    view_ = dynamic_cast<TTextView*>(source_.get());
  }
  line_ = StringView();
  lineInSource_ = false;
  pos_ = 0;
  tokenText_.clear();
  kind_ = TTokenKind::End;
  ++tokenSerial_;
  lineNo_ = source_->GetLineNr();
}

void TQoBaseTokenizer::GotoLine(int line, int column, bool skipBlanks) {
  if (line < 0) throw EQoToolsException(kIllegalLineNumber);
  // The current token keeps its text while the source is read again.
  if (textInLine_ && !lineInSource_) KeepTokenText();
  ++tokenSerial_;
  auto* strings = dynamic_cast<TStringsText*>(source_.get());
  if (line == 0) {
    source_->Reset();
    lineNo_ = source_->GetLineNr();
    line_ = StringView();
    pos_ = 0;
  } else if (strings) {
    strings->SetLineNr(line - 1);
    lineNo_ = source_->GetLineNr();
    if (!NextLine(false)) throw ENoMoreTokens(Format(kUnableToLocateLine, {line}));
  } else {
    source_->Reset();
    lineNo_ = source_->GetLineNr();
    line_ = StringView();
    pos_ = 0;
    while (source_->GetLineNr() < line) {
      if (!NextLine(false)) throw ENoMoreTokens(Format(kUnableToLocateLine, {line}));
    }
  }
  SetColumn(column);
  if (skipBlanks) SkipBlanks();
}

// Shortens the current symbol to its first keep characters and gives the rest back to the scanner.
// Splitting ">>" with keep 1 leaves ">" as the token and moves pos_ back by one, so the second ">"
// is read next. Does nothing for other kinds, or unless 0 < keep < size.
void TQoBaseTokenizer::SplitToken(std::size_t keep) {
  const std::size_t size = TokenView().size();
  if (kind_ != TTokenKind::Symbol || keep == 0 || keep >= size) return;
  const std::size_t drop = size - keep;
  if (pos_ > line_.size() || pos_ < drop) return;
  const bool kept = !textInLine_ && TokenTextStays();
  if (textInLine_ || kept) tokenView_ = tokenView_.substr(0, keep);
  if (!textInLine_) tokenText_.resize(keep);
  ++tokenSerial_;
  // The shortened token has a new serial; a text that counted as kept before has to carry it
  // along.
  if (kept) keptSerial_ = tokenSerial_;
  pos_ -= drop;
  // The characters given back will be recorded again when they are read, so they leave the record
  // now.
  if (marking_ && markText_.size() >= drop) markText_.resize(markText_.size() - drop);
}

void TQoBaseTokenizer::SetSkipKinds(TTokenKinds kinds) {
  skipKinds_ = kinds;
  // End and Invalid are taken out of the set in effect, so a caller cannot make the reader skip
  // past the end of the text or an error. skipKinds_ keeps the set as given.
  effectiveSkip_ = kinds - TTokenKinds{TTokenKind::End, TTokenKind::Invalid};
}

// ---- TQoBaseTokenizer: positions -------------------------------------------------------

int TQoBaseTokenizer::TokenColumn() const {
  // Counts back from the position after the token: column 8 and the text "end" give 5. The
  // subtraction is signed because a long token text can exceed the column.
  return ClampToInt(static_cast<long long>(Column()) - static_cast<long long>(TokenView().size()));
}

int TQoBaseTokenizer::EndOfLineColumn() const { return ClampToInt(static_cast<long long>(line_.size()) + 1); }

std::size_t TQoBaseTokenizer::TextPosition() const {
  const auto* source = dynamic_cast<const TTextView*>(source_.get());  // TTextString too
  if (!source) throw EInvalidCast(u"Invalid class typecast");
  const StringView text = source->Text();
  const int lineNr = source->GetLineNr();
  // Start of the current line: after lineNr - 1 line ends (CR, LF or CR LF).
  std::size_t at = 0;
  for (int i = 1; i < lineNr && at < text.size(); ++i) {
    while (at < text.size() && text[at] != u'\r' && text[at] != u'\n') ++at;
    if (at < text.size()) {
      if (text[at] == u'\r' && at + 1 < text.size() && text[at + 1] == u'\n') ++at;
      ++at;
    }
  }
  return at + std::min(pos_, line_.size()) + 1;
}

// ---- TQoBaseTokenizer: marking ----------------------------------------------------------

void TQoBaseTokenizer::StartMark() {
  markText_.clear();
  lineEndSpans_.clear();
  // npos means that no token start is known for this mark, so MarkedTextView has nothing to cut
  // off.
  markTokenStart_ = npos;
  marking_ = true;
  rawMark_ = false;
}

String TQoBaseTokenizer::GetMarkText() {
  // Ends the mark and returns the record as it stands: line breaks, blanks and the current token
  // included, unlike MarkedTextView.
  if (!marking_) throw EQoToolsException(kIllegalUseOfMark);
  marking_ = false;
  // A copy of exactly its length; the record keeps its capacity for the next mark.
  String text(markText_);
  markText_.clear();
  return text;
}

namespace {

// Trims every line of text[0, n), drops the empty ones and joins the rest with
// one blank, in place; returns the new length. Each line after the first
// loses at least its line break, so the text written never overtakes the text
// still to be read.
std::size_t TrimLinesInPlace(Char* text, std::size_t n) {
  std::size_t w = 0;
  std::size_t p = 0;
  while (p < n) {
    std::size_t e = p;
    while (e < n && text[e] != u'\r' && text[e] != u'\n') ++e;
    std::size_t a = p, b = e;
    while (a < b && text[a] <= u' ') ++a;
    while (b > a && text[b - 1] <= u' ') --b;
    if (b > a) {
      // The blank is written only between kept lines, so dropped lines leave none behind. "  a
      // \r\n\r\n b" first gives "a" (w 1), skips the empty line, then adds a blank and "b", which
      // returns 3.
      if (w > 0) text[w++] = u' ';
      if (w != a) std::char_traits<Char>::move(text + w, text + a, b - a);
      w += b - a;
    }
    p = e;
    if (p < n && text[p] == u'\r' && p + 1 < n && text[p + 1] == u'\n') ++p;
    if (p < n) ++p;
  }
  return w;
}

}  // namespace

StringView TQoBaseTokenizer::MarkedTextView(bool includeCurrentToken) {
  if (!marking_) {
    lineEndSpans_.clear();
    throw EQoToolsException(kIllegalUseOfMark);
  }
  marking_ = false;
  // The record is cut down in place: it holds the text until the next mark
  // and keeps its capacity (and the spans theirs) for it.
  std::size_t size = markText_.size();
  // The current token is left out by cutting the record where that token began. The comparison
  // with size keeps a start beyond the record from lengthening it.
  if (!includeCurrentToken && markTokenStart_ != npos && markTokenStart_ <= size) size = markTokenStart_;
  Char* const text = markText_.data();
  // A raw mark loses only its outer blanks; line breaks and line comments inside it stay.
  if (rawMark_) {
    lineEndSpans_.clear();
    std::size_t first = 0;
    while (first < size && text[first] <= u' ') ++first;
    while (size > first && text[size - 1] <= u' ') --size;
    return StringView(text + first, size - first);
  }
  if (!lineEndSpans_.empty()) {
    // Drop the tokens that run to the end of their line, then trim every
    // line and join the non-empty ones with one blank.
    std::size_t at = 0;
    std::size_t kept = 0;
    // These tokens must go before lines are joined, or a "//" comment would swallow what follows
    // it. For "a // x\r\nb" the span is 2 to 6: two characters are kept, the three from index 6
    // move down to 2, and trimming then gives "a b". Spans past the cut are ignored, and one
    // reaching over it is clamped.
    for (const auto& [from, to] : lineEndSpans_) {
      if (from >= size) break;
      if (from < at) continue;
      if (kept != at) std::char_traits<Char>::move(text + kept, text + at, from - at);
      kept += from - at;
      at = std::min(to, size);
    }
    if (at < size) {
      if (kept != at) std::char_traits<Char>::move(text + kept, text + at, size - at);
      kept += size - at;
    }
    size = kept;
    lineEndSpans_.clear();
  }
  return StringView(text, TrimLinesInPlace(text, size));
}

String TQoBaseTokenizer::GetMarkedText(bool includeCurrentToken) { return String(MarkedTextView(includeCurrentToken)); }

void TQoBaseTokenizer::StartComment(TCommentStyle style, int column) {
  commentStyle_ = style;
  commentLine_ = LineNo();
  commentColumn_ = column;
  // Only the characters before the 1-based column are looked at: for column 5, indexes 0 to 3. A
  // comment in column 1 therefore stands on its own line.
  const std::size_t end = column > 1 ? std::min(static_cast<std::size_t>(column) - 1, line_.size()) : 0;
  bool own = true;
  for (std::size_t i = 0; i < end; ++i) {
    if (line_[i] > u' ') {
      own = false;
      break;
    }
  }
  commentOnOwnLine_ = own;
}

// ---- TQoBaseTokenizer: scanner helpers ----------------------------------------------------

void TQoBaseTokenizer::EmitToLineEnd(std::size_t start, TTokenKind kind, StringView text) {
  tokenText_.assign(text);
  kind_ = kind;
  pos_ = line_.size();
  if (marking_) {
    // The span is noted in positions of the record, not of the line, since MarkedTextView cuts
    // markText_ with it. The record gets the full source text even where the token's text is just
    // "//".
    const std::size_t from = markText_.size();
    Record(start, pos_);
    lineEndSpans_.emplace_back(from, markText_.size());
  }
}

void TQoBaseTokenizer::ScanLineComment(std::size_t start) {
  if (trackComments_) StartComment(TCommentStyle::Line, ClampToInt(static_cast<long long>(start) + 1));
  if (commentTextMode_ == TCommentTextMode::Opener) {
    EmitToLineEnd(start, TTokenKind::Comment, u"//");
  } else {
    EmitToLineEnd(start, TTokenKind::Comment, StringView(line_).substr(start));
  }
}

// Expects pos_ just after the opener, so that the "*" of "(*" cannot serve as part of the closer.
// What the caller left in tokenText_ stays in front, as text is only appended. A closer2 of 0
// means a closer of one character.
void TQoBaseTokenizer::ScanBlockComment(std::size_t openerStart, Char closer1, Char closer2, TCommentStyle style,
                                        bool allowDirective) {
  kind_ = TTokenKind::Comment;
  if (trackComments_) StartComment(style, ClampToInt(static_cast<long long>(openerStart) + 1));
  if (allowDirective && pos_ < line_.size() && line_[pos_] == u'$') {
    tokenText_ += u'$';
    kind_ = TTokenKind::Directive;
    ++pos_;
  }
  std::size_t chunkStart = openerStart;
  bool firstLine = true;
  for (;;) {
    // Taken anew on each pass, because ReadContinuationLine replaces the line.
    const StringView line(line_);
    std::size_t end = StringView::npos;  // index after the closer
    std::size_t at = pos_;
    while (at < line.size()) {
      at = FindChar(line.data(), at, line.size(), closer1);
      if (at == npos) break;
      if (closer2 == 0) {
        end = at + 1;
        break;
      }
      if (at + 1 < line.size() && line[at + 1] == closer2) {
        end = at + 2;
        break;
      }
      // Moves on by one character only: in "**)" the first "*" is not followed by ")", but the
      // second one is and closes the comment.
      ++at;
    }
    const bool found = end != StringView::npos;
    if (!found) end = line.size();
    // A directive keeps its full text in every mode; a comment keeps what the mode asks for. The
    // mark below records each chunk regardless.
    if (kind_ == TTokenKind::Directive || commentTextMode_ == TCommentTextMode::Whole ||
        (firstLine && commentTextMode_ == TCommentTextMode::FirstLine)) {
      tokenText_.append(line_.data() + pos_, end - pos_);
    }
    Record(chunkStart, end);
    if (found) {
      pos_ = end;
      return;
    }
    if (!ReadContinuationLine()) {
      // The source ended before the closer. The token becomes Invalid and pos_ goes to the
      // end-of-text position instead of staying in the last line.
      kind_ = TTokenKind::Invalid;
      pos_ = kEndOfTextPos;
      return;
    }
    if (kind_ == TTokenKind::Directive || commentTextMode_ == TCommentTextMode::Whole) tokenText_.append(kCrLf);
    chunkStart = 0;
    firstLine = false;
  }
}

// ---- TDefaultTokenizerContext -----------------------------------------------------------

void TDefaultTokenizerContext::Error(const String&) { Abort(); }

// ---- free routines --------------------------------------------------------------------------

std::unique_ptr<TQoBaseTokenizer> CreateLanguageTokenizer(const TStrings* strings, StringView text,
                                                          TSourceLanguageKind language) {
  std::unique_ptr<TQoBaseTokenizer> t;
  if (language == TSourceLanguageKind::lanCSharp) {
    t = std::make_unique<TCSharpTokenizer>(strings, text);
  } else {
    t = std::make_unique<TPascalTokenizer>(strings, text);
  }
  t->SetNumberMode(true);
  t->SetTolerateInvalid(true);
  // The routines below need the whole text: NormalizeTokenSpacing writes it back and
  // SameTokenStreams compares it.
  t->SetCommentTextMode(TCommentTextMode::Whole);
  return t;
}

namespace {

// A token that runs to the end of its source line: nothing may follow it on
// the same line.
bool EndsLine(TTokenKind kind, const String& text, TSourceLanguageKind language) {
  if (kind == TTokenKind::Comment) return text.size() >= 2 && text[0] == u'/' && text[1] == u'/';
  // A C# directive takes up the rest of its line, while a Pascal one ends at its closer and may be
  // followed by more tokens.
  if (kind == TTokenKind::Directive) return language == TSourceLanguageKind::lanCSharp;
  return false;
}

bool IsWordKind(TTokenKind k) { return k == TTokenKind::Identifier || k == TTokenKind::Number; }

}  // namespace

String NormalizeTokenSpacing(StringView text, TSourceLanguageKind language) {
  // Without blanks or line breaks there is nothing to take out.
  if (std::none_of(text.begin(), text.end(), [](Char c) { return c <= u' '; })) return String(text);
  auto tokenizer = CreateLanguageTokenizer(nullptr, text, language);
  std::unique_ptr<TQoBaseTokenizer> probe;  // re-reads two adjacent tokens written without a blank
  String result;
  String prevText;
  String joined;
  TTokenKind prevKind = TTokenKind::End;
  for (;;) {
    const TTokenKind kind = tokenizer->NextToken();
    if (kind == TTokenKind::End) break;
    if (kind == TTokenKind::Invalid) return String(text);
    const String& tokenText = tokenizer->TokenText();
    if (prevKind != TTokenKind::End) {
      if (EndsLine(prevKind, prevText, language)) {
        result.append(kCrLf);
      } else if ((IsWordKind(prevKind) && IsWordKind(kind)) ||
                 (prevKind == TTokenKind::Literal && kind == TTokenKind::Literal)) {
        // Two words would run together, "a" and "b" into "ab". So can two literals: in Pascal 'a'
        // and 'b' would become 'a''b', a single literal.
        result += u' ';
      } else {
        if (!probe) probe = CreateLanguageTokenizer(nullptr, u"", language);
        joined.assign(prevText);
        joined.append(tokenText);
        probe->SetText(joined);
        // The blank may go only if the joined text reads as exactly these two tokens and then
        // ends. "a" and "+" pass; ":" and "=" would read as ":=", so they stay apart.
        const bool same = probe->NextToken() == prevKind && probe->TokenText() == prevText &&
                          probe->NextToken() == kind && probe->TokenText() == tokenText &&
                          probe->NextToken() == TTokenKind::End;
        if (!same) result += u' ';
      }
    }
    result.append(tokenText);
    // Copied, because tokenText refers to the tokenizer's own string, which the next token
    // changes.
    prevText.assign(tokenText);
    prevKind = kind;
  }
  // The result must read as the same tokens; anything else keeps the text.
  auto original = CreateLanguageTokenizer(nullptr, text, language);
  auto rebuilt = CreateLanguageTokenizer(nullptr, result, language);
  // The probe sees only two neighbours at a time, so the whole result is read once more against
  // the original, case included.
  if (!SameTokenStreams(*original, *rebuilt, true)) return String(text);
  return result;
}

bool SameTokenStreams(TQoBaseTokenizer& a, TQoBaseTokenizer& b, bool caseSensitive) {
  for (;;) {
    const TTokenKind ka = a.NextToken();
    const TTokenKind kb = b.NextToken();
    if (ka != kb) return false;
    // The kinds are equal here, so both streams ended together.
    if (ka == TTokenKind::End) return true;
    const String& ta = a.TokenText();
    const String& tb = b.TokenText();
    // Literals are compared exactly even where case does not count: Begin equals BEGIN, but 'Abc'
    // differs from 'abc'.
    if (caseSensitive || ka == TTokenKind::Literal) {
      if (ta != tb) return false;
    } else if (!AnsiSameText(ta, tb)) {
      return false;
    }
  }
}

bool SameTokens(StringView textA, StringView textB, TSourceLanguageKind language) {
  auto a = CreateLanguageTokenizer(nullptr, textA, language);
  auto b = CreateLanguageTokenizer(nullptr, textB, language);
  return SameTokenStreams(*a, *b, language == TSourceLanguageKind::lanCSharp);
}

bool StripDirectiveDelimiters(StringView token, StringView& body) {
  // A missing closer is accepted: "{$R+}" and "{$R+" both give "R+". The body is a view into the
  // caller's text, and it is left unset when the token is no directive.
  if (token.starts_with(u"{$")) {
    token.remove_prefix(2);
    if (token.ends_with(u'}')) token.remove_suffix(1);
  } else if (token.starts_with(u"(*$")) {
    token.remove_prefix(3);
    if (token.ends_with(u"*)")) token.remove_suffix(2);
  } else {
    return false;
  }
  body = token;
  return true;
}

bool StripCommentDelimiters(String& s) {
  // s is modified even when the result is false: it is trimmed, and a lone "{" ends up empty.
  s = Trim(s);
  if (s.empty()) return false;
  switch (s[0]) {
    case u'(':
      // The second character is removed without being checked, so the caller must pass a comment,
      // not just any text in parentheses. "(* a *)" becomes " a ", inner blanks included.
      if (s.size() < 2) return false;
      s.erase(0, 2);
      if (!s.empty() && s.back() == u')') s.erase(s.size() >= 2 ? s.size() - 2 : 0);
      return true;
    case u'/': {
      if (s.size() < 2) return false;
      const bool block = s[1] == u'*';
      s.erase(0, 2);
      if (block && s.size() >= 2 && s[s.size() - 2] == u'*' && s.back() == u'/') s.resize(s.size() - 2);
      return true;
    }
    case u'{':
      s.erase(0, 1);
      if (s.empty()) return false;
      if (s.back() == u'}') s.pop_back();
      return true;
    default: return false;
  }
}

}  // namespace qor
