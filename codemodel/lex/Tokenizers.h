// Tokenizers of Object Pascal, C# and plain text.
//
// Every parser, editor operation and analysis tool reads source code as a
// stream of tokens produced here. A tokenizer reads its text line by line
// from a TTextStream (foundation/text/TextStreams.h), keeps the current line and a
// 1-based column, and on each NextToken skips blanks and line ends and scans
// one token: its text and its kind. Lines and columns count from 1.
//
//   TQoBaseTokenizer     the line machinery, the skip set, the recorder of raw
//                        text ("mark") and the comment bookkeeping
//   TPascalTokenizer     Object Pascal (PascalTokenizer.h)
//   TCSharpTokenizer     C# (CSharpTokenizer.h)
//   TPlainTextTokenizer  words, numbers and one-character symbols
//                        (PlainTextTokenizer.h)
//   ITokenizerContext    what the declaration readers (PascalTokenizerHelpers.h,
//                        CSharpTokenizerHelpers.h, the parameter lists) pull
//                        tokens through and report problems to
//
// and the free routines CreateLanguageTokenizer, NormalizeTokenSpacing,
// SameTokenStreams / SameTokens and StripCommentDelimiters.
//
// Performance: tokens are scanned in place on the current line; a token's
// text is a view of the line (TokenView) and copied into a string (into a
// buffer that keeps its capacity) only when TokenText asks for it, so reading
// a text allocates once per line at most. Characters below 128 are classified by
// a table; the Unicode letter test is asked only above 127.
//
// Robustness: any input (binary data, NULs, lone surrogates, an unterminated
// comment or literal at the end) tokenizes to its end; every token consumes at
// least one character.
//
// A tokenizer belongs to one thread. The global syntax switches below are
// written under the shared lock (EnterSharedLock) and read without it.
#pragma once

#include <atomic>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

#include "codemodel/base/CodeModelTypes.h"
#include "codemodel/base/SourceLanguageKind.h"
#include "codemodel/lex/TokenizerChars.h"
#include "foundation/core/QoExceptions.h"
#include "foundation/text/TextStreams.h"
#include "platform/rtl/classes/Classes.h"
#include "platform/rtl/text/String.h"

namespace qor {

// ---- token kinds -------------------------------------------------------------------

enum class TTokenKind : std::uint8_t {
  End = 0,         // end of text (no token)
  Identifier = 1,  // identifier or word; Pascal numbers too when NumberMode is off
  Comment = 2,
  Directive = 3,  // Pascal "{$...}" / "(*$...*)"; C# "#" and the rest of its line
  Literal = 4,    // string or character literal
  Symbol = 5,     // one to three characters
  Number = 6,     // only in NumberMode
  Reserved = 7,   // never produced; readers treat it as unexpected
  Invalid = 8,    // unterminated literal or comment, malformed number
};

// A set of token kinds (bit n for kind n).
class TTokenKinds {
 public:
  constexpr TTokenKinds() = default;
  constexpr TTokenKinds(std::initializer_list<TTokenKind> kinds) {
    for (TTokenKind k : kinds) bits_ = static_cast<std::uint16_t>(bits_ | Bit(k));
  }
  static constexpr TTokenKinds FromBits(std::uint16_t bits) {
    TTokenKinds s;
    s.bits_ = bits;
    return s;
  }
  constexpr std::uint16_t Bits() const { return bits_; }
  constexpr bool Contains(TTokenKind k) const { return (bits_ & Bit(k)) != 0; }
  constexpr bool Empty() const { return bits_ == 0; }
  constexpr TTokenKinds operator+(TTokenKinds o) const { return FromBits(static_cast<std::uint16_t>(bits_ | o.bits_)); }
  constexpr TTokenKinds operator-(TTokenKinds o) const {
    return FromBits(static_cast<std::uint16_t>(bits_ & ~o.bits_));
  }
  constexpr TTokenKinds operator*(TTokenKinds o) const { return FromBits(static_cast<std::uint16_t>(bits_ & o.bits_)); }
  constexpr bool operator==(const TTokenKinds&) const = default;

 private:
  static constexpr std::uint16_t Bit(TTokenKind k) {
    return static_cast<std::uint16_t>(1u << static_cast<unsigned>(k));
  }
  std::uint16_t bits_ = 0;
};

// Style of the last comment started.
enum class TCommentStyle : std::uint8_t { Brace = 0, Block = 1, Line = 2 };  // {...}; (*...*) or /*...*/; //

// What the text of a comment token holds.
enum class TCommentTextMode : std::uint8_t {
  Opener = 0,     // the opener only: "{", "(*", "//", "/*"
  Whole = 1,      // the whole comment, CR LF between its lines
  FirstLine = 2,  // the opener and the rest of the first line (up to the closer)
};

// Type of a C# or plain-text number.
enum class TNumberType : std::uint8_t {
  None = 0,
  Int = 1,
  Long = 2,
  UInt = 3,
  ULong = 4,
  Double = 5,
  Float = 6,
  Decimal = 7
};
// Form of a number's digits.
enum class TNumberKind : std::uint8_t { None = 0, Integer = 1, Hex = 2, Real = 3 };

// The column a tokenizer reports after an unterminated block comment ran into
// the end of the text; the next NextToken then returns End.
inline constexpr int kEndOfTextColumn = std::numeric_limits<int>::max();

// ---- global syntax switches --------------------------------------------------------

// On in every Delphi language mode except Delphi 7; read by each Pascal
// tokenizer when it is created ("&" before a letter escapes an identifier).
extern std::atomic<bool> PascalAmpersandEscapes;
// On in the language modes with generics; chooses the generics-aware Pascal
// reader and is read by each identifier-path read.
extern std::atomic<bool> PascalGenerics;
// The C# language mode plus one (1 to 5): kCSharpGenericsVersion or more
// makes "::" one symbol and selects the generics-aware C# reader;
// kCSharpVarianceVersion or more allows in/out variance.
extern std::atomic<int> CSharpLanguageVersion;
// The C# version of a language mode, and the versions the readers test.
constexpr int CSharpVersionOf(TCSharpLanguageMode mode) { return static_cast<int>(mode) + 1; }
inline constexpr int kCSharpGenericsVersion = CSharpVersionOf(clmCSharp2);
inline constexpr int kCSharpVarianceVersion = CSharpVersionOf(clmCSharp4);

// ---- errors ----------------------------------------------------------------------

QOR_DECLARE_EXCEPTION(ETokenError, EQoToolsException);
QOR_DECLARE_EXCEPTION(ENoMoreTokens, ETokenError);

inline constexpr const Char* kInvalidToken = u"Invalid token";
inline constexpr const Char* kNoMoreTokens = u"Tokenizer: No more tokens";
inline constexpr const Char* kUnableToLocateLine = u"Tokenizer: Unable to locate line %d";
inline constexpr const Char* kIllegalLineNumber = u"Illegal Line number";
inline constexpr const Char* kIllegalUseOfMark = u"Illegal use of Mark";

// ---- the base tokenizer -------------------------------------------------------------

// The room of a tokenizer's text buffers, handed from a tokenizer that is
// done to the one that reads the next text (TQoBaseTokenizer::GiveRoom and
// TakeRoom), so that a reader of many texts grows them only once. Holds no
// text.
struct TTokenizerRoom {
  String line;
  String lineText;
  String token;
  String mark;
  std::vector<std::pair<std::size_t, std::size_t>> lineEndSpans;
};

// All flags are off, the skip set is empty and the comment text mode is
// Opener when a tokenizer is created: comments and directives come as tokens
// unless the caller skips them.
class TQoBaseTokenizer : public TObject {
 public:
  TQoBaseTokenizer(const TQoBaseTokenizer&) = delete;
  TQoBaseTokenizer& operator=(const TQoBaseTokenizer&) = delete;
  ~TQoBaseTokenizer() override;

  // ---- reading

  // Skips blanks (characters up to code 32) and line ends and scans the next
  // token; repeats while its kind is in the skip set. Returns the kind.
  // Invalid without TolerateInvalid raises ETokenError "Invalid token"; End
  // with RaiseAtEnd raises ENoMoreTokens "Tokenizer: No more tokens". After an
  // invalid token the tokenizer continues after the invalid text.
  TTokenKind NextToken();
  // NextToken is an identifier.
  bool NextIdent() { return NextToken() == TTokenKind::Identifier; }
  // NextToken is the symbol s (exact comparison).
  bool NextTokenIs(StringView s) { return NextToken() == TTokenKind::Symbol && TokenView() == s; }
  // The current token is the symbol s; reads nothing.
  bool TokenIs(StringView s) const { return kind_ == TTokenKind::Symbol && TokenView() == s; }
  // Reads an identifier and, while the next token is ".", a dot and another
  // identifier; name is the joined text. False when an identifier is missing
  // (name then holds what was read). On success the token after the name is
  // current.
  bool ReadQualifiedIdent(String& name);
  // Reads source lines until one holds a character above the blank (false at
  // the end of the source); the column goes to that character. While marking,
  // CR LF is appended to the mark for each line read; OnEmptyLine is called
  // for each blank line passed when notifyEmptyLines is set. Inline: most
  // lines are read from a view while not marking, and the reader of the
  // next token (or of a run of them) takes its first line without a call.
  bool NextLine(bool notifyEmptyLines);
  // Advances over blanks (recording them when marking); at the end of the
  // line calls NextLine(true). False at the end of the source.
  bool SkipBlanks();
  // Advances the column by one, then over the characters in the set
  // (characters above 255 are never in it).
  void SkipChars(const std::bitset<256>& chars);
  // Makes s the current line; the column goes to its first non-blank
  // character (or past its end).
  void SetLine(StringView s);
  // Column := c clamped to 1 .. Length(Line) + 1.
  void SetColumn(int c);
  // Replaces the source text (a string source is reused, any other source is
  // replaced by one); the current line, token text and kind are cleared.
  void SetText(StringView text);
  // Positions the tokenizer on a 1-based line and column, then skips blanks
  // when asked. Over a string-list source the line is reached directly, over
  // any other source by re-reading from the start. Line 0 only resets the
  // source. A negative line raises EQoToolsException "Illegal Line number", a
  // line beyond the text ENoMoreTokens "Tokenizer: Unable to locate line %d".
  // Lines are read with NextLine, so a blank target line leaves the tokenizer
  // on the next non-blank line.
  void GotoLine(int line, int column, bool skipBlanks);
  // Shortens the current symbol token to its first keep characters and moves
  // the column back, so that the next NextToken reads the rest again (used to
  // read "TFoo<T>=" as ">" followed by "="). Nothing for other tokens.
  void SplitToken(std::size_t keep);

  // The skip set as set (kinds End and Invalid are never actually skipped).
  TTokenKinds SkipKinds() const { return skipKinds_; }
  void SetSkipKinds(TTokenKinds kinds);

  // ---- the current token and line

  // The token's text as a string, made from the view on the first call for
  // each token.
  const String& TokenText() const {
    if (textInLine_) KeepTokenText();
    return tokenText_;
  }
  // The token's text without a copy; valid until the next token is read or
  // the current line changes (see TokenTextStays).
  StringView TokenView() const { return textInLine_ ? tokenView_ : StringView(tokenText_); }
  // The token was read from the source's own text, which stays unchanged
  // until SetText or the end of the source's lifetime: StayingTokenView then
  // points there (also after TokenText made the string), and a reader may
  // keep that view past the next token.
  bool TokenTextStays() const { return textInLine_ ? lineInSource_ : keptSerial_ == tokenSerial_; }
  // The token's text in the source's own text; only while TokenTextStays.
  StringView StayingTokenView() const { return tokenView_; }
  // Exchanges the token text with other (a reader that keeps the previous
  // token's text takes it without a copy just before the next NextToken,
  // which sets the text anew).
  void SwapTokenText(String& other) {
    if (textInLine_) KeepTokenText();
    tokenText_.swap(other);
  }
  TTokenKind TokenKind() const { return kind_; }
  // Changes whenever the current token may have changed (each NextToken,
  // SplitToken, SetText and GotoLine): lets a reader keep what it derived
  // from a token until the next one.
  std::uint64_t TokenSerial() const { return tokenSerial_; }
  // The current line without a copy; valid until the tokenizer reads
  // another line.
  StringView LineView() const { return line_; }
  // The current line is the source's own text (see TokenTextStays).
  bool LineStays() const { return lineInSource_; }
  // Makes the one-character symbol at 0-based index start of the current
  // line the current token, as NextToken makes it when it reads it there: for
  // a reader that has scanned the line up to it itself. Not while marking.
  void TakeSymbolAt(std::size_t start) { TakeTokenAt(start, start + 1, TTokenKind::Symbol); }
  // Makes line[start, end) of the current line a token of the given kind,
  // the current one, as NextToken makes it when it reads such a token there
  // (the next token is read from end): for a reader that has scanned the
  // line up to it itself (PeekPlainToken). Not while marking.
  void TakeTokenAt(std::size_t start, std::size_t end, TTokenKind kind) {
    ++tokenSerial_;
    tokenText_.clear();
    pos_ = end;
    markTokenStart_ = markText_.size();
    Emit(start, kind);
  }
  // Makes 0-based index p of the current line the place the next token is
  // read from (the current token stays): for a reader that has passed over
  // tokens with PeekPlainToken and leaves the rest to NextToken.
  void SkipTo(std::size_t p) { pos_ = p < line_.size() ? p : line_.size(); }
  // The 0-based index of the next character to read in the current line
  // (Column - 1).
  std::size_t Position() const { return pos_; }
  // A copy of the current line (the tokenizer reads lines in place).
  const String& Line() const {
    lineText_.assign(line_);
    return lineText_;
  }
  // 1-based column of the next character to read; Length(Line) + 1 at the end
  // of the line; kEndOfTextColumn after a comment ran into the end of the text.
  int Column() const { return pos_ >= kEndOfTextPos ? kEndOfTextColumn : static_cast<int>(pos_) + 1; }
  // The 1-based number of the current line (the source's line count).
  int LineNo() const { return lineNo_; }
  // Column - Length(TokenText): the start column of a one-line token whose
  // text is its whole source span.
  int TokenColumn() const;
  int EndOfLineColumn() const;
  // For a string or text-view source only: the 1-based index in the whole text of the
  // character at Column. Re-reads the text; meant for occasional use. Any
  // other source raises EInvalidOperation "Invalid class typecast".
  std::size_t TextPosition() const;

  // ---- the room of the buffers

  // Hands the room of the text buffers to room, emptied, when the tokenizer
  // is done: it must not be read afterwards (its token and line may lie in
  // that room).
  void GiveRoom(TTokenizerRoom& room);
  // Takes the room from room (left empty) for the buffers, before the first
  // token is read; changes nothing the tokenizer answers.
  void TakeRoom(TTokenizerRoom& room);

  // ---- marking (recording the raw source text)

  // Clears the mark and starts recording; clears RawMark. A second StartMark
  // restarts the record.
  void StartMark();
  // The raw mark; ends marking. EQoToolsException "Illegal use of Mark" when
  // not marking.
  String GetMarkText();
  // GetMarkText without the current token's source text unless asked; then,
  // when RawMark is set, trimmed only; otherwise every line trimmed, empty
  // lines dropped and the lines joined with one blank. Tokens that run to the
  // end of their line (// comments, C# directives) are dropped from the
  // joined text so that no later token becomes part of them.
  String GetMarkedText(bool includeCurrentToken);
  // GetMarkedText's text without a copy, for a reader that only looks at it
  // or joins it to a text of its own: the record is cut down to it in place
  // and the view stays valid until the next StartMark. Ends marking (and
  // raises) as GetMarkedText.
  StringView MarkedTextView(bool includeCurrentToken);
  const String& MarkText() const { return markText_; }
  bool Marking() const { return marking_; }
  // The mark holds a multi-line literal and is returned trimmed only.
  bool RawMark() const { return rawMark_; }

  // ---- comment bookkeeping (recorded at every comment start with TrackComments)

  void StartComment(TCommentStyle style, int column);
  TCommentStyle CommentStyle() const { return commentStyle_; }
  bool CommentOnOwnLine() const { return commentOnOwnLine_; }
  int CommentLine() const { return commentLine_; }
  int CommentColumn() const { return commentColumn_; }

  // ---- flags

  TCommentTextMode CommentTextMode() const { return commentTextMode_; }
  void SetCommentTextMode(TCommentTextMode mode) { commentTextMode_ = mode; }
  bool TrackComments() const { return trackComments_; }
  void SetTrackComments(bool on) { trackComments_ = on; }
  bool NumberMode() const { return numberMode_; }
  void SetNumberMode(bool on) { numberMode_ = on; }
  bool RaiseAtEnd() const { return raiseAtEnd_; }
  void SetRaiseAtEnd(bool on) { raiseAtEnd_ = on; }
  bool TolerateInvalid() const { return tolerateInvalid_; }
  void SetTolerateInvalid(bool on) { tolerateInvalid_ = on; }
  TNumberType NumberType() const { return numberType_; }
  TNumberKind NumberKind() const { return numberKind_; }

  TTextStream& Source() const { return *source_; }
  // The source when it is a text view (the lines stay in its text), else nullptr.
  const TTextView* SourceView() const { return view_; }

  // Called for every blank line passed while reading tokens.
  TNotifyEvent OnEmptyLine;

 protected:
  // Takes ownership of the source; the first NextToken reads its first line.
  // Each concrete class calls InitSyntax at the end of its constructor (a
  // subclass that overrides InitSyntax calls it from its own constructor).
  explicit TQoBaseTokenizer(std::unique_ptr<TTextStream> source);

  static std::unique_ptr<TTextStream> TextSource(StringView text);
  // A read-only stream over the list; the list stays the caller's and must
  // outlive the tokenizer.
  static std::unique_ptr<TTextStream> StringsSource(const TStrings& strings);
  // Over the list when one is given, else over the text.
  static std::unique_ptr<TTextStream> SourceOf(const TStrings* strings, StringView text);

  // NextToken with the given scanner in place of ReadToken: a subclass that
  // passes its own final ReadToken has it called without virtual dispatch.
  // A subclass may call it with kMayMark false while not marking (the mark
  // is then not touched) when its scanner, passed that flag too, leaves
  // tokenText_ alone for the tokens it emits as views: the text is then
  // cleared only at the end.
  template <bool kMayMark = true, class ReadFn>
  TTokenKind NextTokenWith(ReadFn&& read) {
    ++tokenSerial_;
    return ReadTokensWith<kMayMark>(read);
  }
  // NextTokenWith for a token already counted in TokenSerial.
  template <bool kMayMark = true, class ReadFn>
  TTokenKind ReadTokensWith(ReadFn&& read) {
    do {
      textInLine_ = false;
      if constexpr (kMayMark) tokenText_.clear();
      kind_ = TTokenKind::End;
      const std::size_t n = line_.size();
      if (pos_ < n) {
        std::size_t p = pos_;
        const Char* s = line_.data();
        while (p < n && s[p] <= u' ') ++p;
        if constexpr (kMayMark) Record(pos_, p);
        pos_ = p;
      }
      if (pos_ >= line_.size() && !NextLine(true)) {
        if constexpr (kMayMark) {
          markTokenStart_ = markText_.size();
        } else {
          tokenText_.clear();
        }
        break;
      }
      if constexpr (kMayMark) markTokenStart_ = markText_.size();
      read();
    } while (effectiveSkip_.Contains(kind_));

    if (kind_ == TTokenKind::Invalid || kind_ == TTokenKind::End) [[unlikely]] {
      if (kind_ == TTokenKind::Invalid && !tolerateInvalid_) throw ETokenError(kInvalidToken);
      if (kind_ == TTokenKind::End && raiseAtEnd_) throw ENoMoreTokens(kNoMoreTokens);
    }
    return kind_;
  }

  virtual void InitSyntax() {}
  // Scans one token starting at the current position, which is never at a
  // blank or past the line; sets the token text, kind and position, records
  // the token's source text in the mark, and consumes at least one character.
  virtual void ReadToken() = 0;

  // ---- for the scanners
  // Positions inside the line are 0-based indexes (pos_ = Column - 1).

  // NextToken passes over tokens of this kind.
  bool Skips(TTokenKind kind) const { return effectiveSkip_.Contains(kind); }
  // Only while marking: records the blanks line_[from, start) and the
  // current token line_[start, pos_) as NextToken records them, in one append.
  void RecordToken(std::size_t from, std::size_t start) {
    markTokenStart_ = markText_.size() + (start - from);
    markText_.append(line_.data() + from, pos_ - from);
  }

  // The token is line_[start, pos_): a view of the line; TokenText copies it
  // when asked.
  template <bool kMayMark = true>
  void Emit(std::size_t start, TTokenKind kind) {
    tokenView_ = StringView(line_.data() + start, pos_ - start);
    textInLine_ = true;
    kind_ = kind;
    if constexpr (kMayMark) Record(start, pos_);
  }
  // A token that runs from start to the end of the line (a line comment or a
  // C# directive), with the text as given.
  void EmitToLineEnd(std::size_t start, TTokenKind kind, StringView text);
  // A // comment starting at start.
  void ScanLineComment(std::size_t start);
  // A block comment whose opener (already in tokenText_) starts at
  // openerStart; pos_ is after the opener. closer2 is 0 for a one-character
  // closer. A '$' right after the opener makes it a directive when allowed.
  void ScanBlockComment(std::size_t openerStart, Char closer1, Char closer2, TCommentStyle style, bool allowDirective);
  // Reads one more line, whatever it holds, for a token that spans lines;
  // appends CR LF to the mark. False at the end of the source.
  bool ReadContinuationLine();
  // Makes the next line of the source current: in place when the source
  // holds its text, else copied into lineBuffer_.
  void ReadSourceLine() {
    // A token in a line about to be overwritten keeps its text.
    if (textInLine_ && !lineInSource_) KeepTokenText();
    if (view_ != nullptr) {
      view_->ReadLineView(line_);
      lineInSource_ = true;
      lineNo_ = view_->GetLineNr();
      return;
    }
    lineInSource_ = source_->ReadLineView(line_);
    if (!lineInSource_) {
      source_->ReadLine(lineBuffer_);
      line_ = lineBuffer_;
    }
    lineNo_ = source_->GetLineNr();
  }
  // Copies the token's text from its view (textInLine_) into tokenText_.
  void KeepTokenText() const {
    tokenText_.assign(tokenView_);
    keptSerial_ = lineInSource_ ? tokenSerial_ : kNoSerial;
    textInLine_ = false;
  }
  // Appends line_[from, to) to the mark when marking.
  void Record(std::size_t from, std::size_t to) {
    if (marking_) markText_.append(line_.data() + from, to - from);
  }

  static constexpr std::size_t kEndOfTextPos = static_cast<std::size_t>(kEndOfTextColumn) - 1;

  std::unique_ptr<TTextStream> source_;
  // The source when it is a text view (a string or a view): its lines are
  // read without virtual dispatch.
  TTextView* view_ = nullptr;
  // The current line: a view into the source's text (lineInSource_), or
  // into lineBuffer_.
  StringView line_;
  bool lineInSource_ = false;
  String lineBuffer_;
  // The source's line count, taken after each change of the source's
  // position (LineNo is asked for every token).
  int lineNo_ = 0;
  mutable String lineText_;
  std::size_t pos_ = 0;
  // The token's text: the view tokenView_ of the line when textInLine_ (Emit),
  // else tokenText_ (scanners that build the text write it there; TokenText
  // copies the view into it when asked).
  mutable String tokenText_;
  StringView tokenView_;
  mutable bool textInLine_ = false;
  // The serial of the token whose view, in the source's own text, KeepTokenText
  // copied into tokenText_: tokenView_ then still lies there (TokenTextStays),
  // whatever line is current later. Set only there, so that reading a token
  // costs no store for it.
  static constexpr std::uint64_t kNoSerial = ~std::uint64_t{0};
  mutable std::uint64_t keptSerial_ = kNoSerial;
  TTokenKind kind_ = TTokenKind::End;
  std::uint64_t tokenSerial_ = 0;
  TNumberType numberType_ = TNumberType::None;
  TNumberKind numberKind_ = TNumberKind::None;
  TCommentTextMode commentTextMode_ = TCommentTextMode::Opener;
  bool numberMode_ = false;
  bool marking_ = false;
  bool rawMark_ = false;
  String markText_;

 private:
  TTokenKinds skipKinds_;
  TTokenKinds effectiveSkip_;
  // Mark length before the current token's source text (npos: the current
  // token is not in the mark).
  std::size_t markTokenStart_ = static_cast<std::size_t>(-1);
  // Spans of the mark that hold tokens running to the end of their line.
  std::vector<std::pair<std::size_t, std::size_t>> lineEndSpans_;
  TCommentStyle commentStyle_ = TCommentStyle::Brace;
  bool commentOnOwnLine_ = false;
  int commentLine_ = 0;
  int commentColumn_ = 0;
  bool trackComments_ = false;
  bool raiseAtEnd_ = false;
  bool tolerateInvalid_ = false;

  // NextLine's loop, for every line its inline part does not read: from
  // another source, while marking, with a token to keep, and after a blank
  // line (blankLineRead: the current line was just read and is blank).
  bool ReadLines(bool notifyEmptyLines, bool blankLineRead);
};

[[gnu::always_inline]] inline bool TQoBaseTokenizer::NextLine(bool notifyEmptyLines) {
  TTextView* const view = view_;
  if (view != nullptr && !marking_ && (lineInSource_ || !textInLine_) && !view->Eof()) [[likely]] {
    lineInSource_ = true;
    view->ReadLineView(line_);
    lineNo_ = view->GetLineNr();
    const std::size_t n = line_.size();
    const std::size_t p = lex_detail::SkipLeadingBlanks(line_.data(), 0, n);
    if (p < n) [[likely]] {
      pos_ = p;
      return true;
    }
    return ReadLines(notifyEmptyLines, true);
  }
  return ReadLines(notifyEmptyLines, false);
}

// ---- the readers' context ------------------------------------------------------------

// What the declaration readers pull tokens through and report to. Held by
// the readers as a shared_ptr (a context that is not shared can be passed as a
// non-owning shared_ptr).
class ITokenizerContext {
 public:
  virtual ~ITokenizerContext() = default;
  // Reports an error at the current token and does not return (raises). Msg
  // may be empty.
  virtual void Error(const String& msg) = 0;
  // For each identifier inside a square-bracket run; may reject it by Error.
  virtual void ValidateIdentifier() = 0;
  // For each identifier inside a run opened by openChar ('(', '[', '<').
  virtual void CheckBracketAfterKeyword(Char openChar) = 0;
  // After each identifier part of a name.
  virtual void ValidateName() = 0;
  // The recorded text of a bracketed run: the text to keep.
  virtual String NormalizeText(const String& s) = 0;
  // NormalizeText of a recorded text the context may take over (a context
  // that keeps most texts as they are returns them without a copy).
  virtual String NormalizeMarkedText(String&& s) { return NormalizeText(s); }
  // A tolerated oddity; returns normally.
  virtual void Warning(const String& msg) = 0;
  virtual TTokenKinds GetSkipKinds() = 0;
  // Whether the current token is a reserved word.
  virtual bool IsReservedWord() = 0;
  // Advances the tokenizer and returns the new kind.
  virtual TTokenKind NextToken() = 0;
  virtual void SetSkipKinds(TTokenKinds kinds) = 0;
};

// Restores a context's skip set when a reader's run ends, however it ends.
class SkipKindsGuard {
 public:
  explicit SkipKindsGuard(ITokenizerContext& context) : context_(context), saved_(context.GetSkipKinds()) {}
  ~SkipKindsGuard() {
    try {
      context_.SetSkipKinds(saved_);
    } catch (...) {
    }
  }
  SkipKindsGuard(const SkipKindsGuard&) = delete;
  SkipKindsGuard& operator=(const SkipKindsGuard&) = delete;
  TTokenKinds Saved() const { return saved_; }

 private:
  ITokenizerContext& context_;
  TTokenKinds saved_;
};

// True for the text of a "//" comment token.
inline bool IsLineComment(const String& tokenText) {
  return tokenText.size() >= 2 && tokenText[0] == u'/' && tokenText[1] == u'/';
}

// The warnings the readers give for a // comment or a directive inside a
// bracketed run.
inline constexpr const Char* kLineCommentInParams = u"// style comment in parameter list can cause import problems";
inline constexpr const Char* kDirectiveInParams = u"Directive in parameter list can cause import problems";

// The silent context over one tokenizer (not owned): Error raises the silent
// abort (EAbort), the checks and Warning do nothing, NormalizeText returns the
// text unchanged, IsReservedWord is false, and NextToken and the skip set go to
// the tokenizer.
class TDefaultTokenizerContext : public ITokenizerContext {
 public:
  explicit TDefaultTokenizerContext(TQoBaseTokenizer& tokenizer) : tokenizer_(tokenizer) {}

  void Error(const String& msg) override;
  void ValidateIdentifier() override {}
  void CheckBracketAfterKeyword(Char) override {}
  void ValidateName() override {}
  String NormalizeText(const String& s) override { return s; }
  void Warning(const String&) override {}
  TTokenKinds GetSkipKinds() override { return tokenizer_.SkipKinds(); }
  bool IsReservedWord() override { return false; }
  TTokenKind NextToken() override { return tokenizer_.NextToken(); }
  void SetSkipKinds(TTokenKinds kinds) override { tokenizer_.SetSkipKinds(kinds); }

 private:
  TQoBaseTokenizer& tokenizer_;
};

// ---- free routines -------------------------------------------------------------------

// A TCSharpTokenizer for C#, else a TPascalTokenizer, over the list when one
// is given (it must outlive the tokenizer) or else over the text, with
// NumberMode and TolerateInvalid on and the comment text mode Whole.
std::unique_ptr<TQoBaseTokenizer> CreateLanguageTokenizer(const TStrings* strings, StringView text,
                                                          TSourceLanguageKind language);

// The text's tokens re-joined: one blank only between two consecutive
// identifiers or numbers (in any mix), between two consecutive literals, and
// between two tokens that would otherwise read as one ("- -" in C#); a token
// that runs to the end of its line (a // comment, a C# directive) is followed
// by a line break. Comments and directives keep their whole text. A text
// without any character up to the blank, and a text holding an invalid token,
// come back unchanged.
String NormalizeTokenSpacing(StringView text, TSourceLanguageKind language);

// Reads a token from a and one from b until the kinds or the texts differ;
// true when both reach the end together. Without caseSensitive the texts are
// compared ignoring case, except literals, which always compare exactly.
bool SameTokenStreams(TQoBaseTokenizer& a, TQoBaseTokenizer& b, bool caseSensitive);
// SameTokenStreams over two CreateLanguageTokenizer tokenizers, case-sensitive
// for C#.
bool SameTokens(StringView textA, StringView textB, TSourceLanguageKind language);

// Trims s and removes the comment delimiters: "(*" and a closing "*)", "//",
// "/*" and a closing "*/", "{" and a closing "}". False for any other text,
// for a text starting with "(" or "/" that is shorter than two characters,
// and for a lone "{".
bool StripCommentDelimiters(String& s);

// The text of a Pascal compiler directive between its opener ("{$" or "(*$")
// and its closer ("}" or "*)", when present) into body. False, and body
// unchanged, for a text that opens no directive.
bool StripDirectiveDelimiters(StringView token, StringView& body);

}  // namespace qor
