// The framework of the Object Pascal parser.
//
// TCustomPascalModuleExplorer reads the text of one unit, program, library
// or package (or a fragment of one) into the code item tree under the
// explorer's model, plus messages. It is not a compiler front end: it models
// declarations and walks routine bodies only far enough to find where they
// begin and end. The concrete dialect (TDelphiModuleExplorer,
// DelphiModuleExplorer.h) supplies the grammar; this class holds what the
// grammar relies on:
//
//   - the keyword tables (PascalKeywords.h: LookupBlockKeyword,
//     LookupDirectiveKeyword), which know some words only in some language
//     modes, and the keyword id of the current token, looked up once;
//   - Explore: the module header, the declaration loop (of the dialect), the
//     closing of open containers and regions, the linking passes, design
//     information and metrics;
//   - NextToken and its bookkeeping: identifier history, pending
//     documentation-comment and attribute lines (the prolog line of the next
//     item), comment association, regions and compiler directives, metrics;
//   - the container stack (BeginBlock, PopContainer, PopAll, SetInClassBody)
//     and the default visibility;
//   - Error: records "Unexpected token ..." (or the given text) at the
//     current token and raises EBadFormat, which the declaration loops catch
//     per step.
//
// The explorer is also the tokenizer context (ITokenizerContext) of its
// Pascal tokenizer helper, so the helper reads every token through the
// explorer's NextToken and reports errors through Error.
//
// Positions: item lines are 0-based, columns 1-based (CodeItem.h). Messages
// carry 1-based lines except where a routine below says otherwise.
//
// Threads: an explorer is used by one thread at a time. The language mode is
// read once when a parse starts and holds for that parse; the comment
// signature is copied under the shared lock when the explorer is created;
// the language's validator and classifiers are held through the shared_ptr
// copies the language hands out.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "codemodel/base/CodeModelTypes.h"
#include "codemodel/lex/PascalTokenizer.h"
#include "codemodel/lex/PascalTokenizerHelpers.h"
#include "codemodel/lex/Tokenizers.h"
#include "codemodel/model/items/CodeItem.h"
#include "codemodel/model/items/ModuleItem.h"
#include "codemodel/parse/ModuleExplorer.h"
#include "codemodel/pascal/PascalKeywords.h"
#include "platform/rtl/classes/Classes.h"
#include "platform/rtl/system/ScopeExit.h"
#include "platform/rtl/text/String.h"

namespace qor {

class TClassItem;
class TProcItem;

// ---- keywords -------------------------------------------------------------------------

// The keyword ids and the look-up of words in the tables: PascalKeywords.h.

// A set of keyword ids (0 .. 69), usable as a constant.
class TKeywordSet {
 public:
  constexpr TKeywordSet() = default;
  constexpr TKeywordSet(std::initializer_list<int> ids) {
    for (int id : ids) Include(id);
  }
  // The ids first .. last.
  static constexpr TKeywordSet Range(int first, int last) {
    TKeywordSet s;
    for (int id = first; id <= last; ++id) s.Include(id);
    return s;
  }
  constexpr bool Contains(int id) const {
    return id >= 0 && id < 128 && (bits_[id >> 6] & (uint64_t{1} << (id & 63))) != 0;
  }
  constexpr TKeywordSet& Include(int id) {
    if (id >= 0 && id < 128) bits_[id >> 6] |= uint64_t{1} << (id & 63);
    return *this;
  }
  friend constexpr TKeywordSet operator+(TKeywordSet a, TKeywordSet b) {
    TKeywordSet s;
    s.bits_[0] = a.bits_[0] | b.bits_[0];
    s.bits_[1] = a.bits_[1] | b.bits_[1];
    return s;
  }

 private:
  uint64_t bits_[2] = {0, 0};
};

// ---- messages ----------------------------------------------------------------------------

inline constexpr const Char* kUnexpectedToken = u"Unexpected token \"%s\"";
inline constexpr const Char* kUnsupportedEncoding = u"Unsupported encoding in input stream";
inline constexpr const Char* kRegionNameUnterminated = u"Error in region name (unterminated string)";
inline constexpr const Char* kUsesClauseUnterminated = u"Error in uses clause (unterminated string)";
inline constexpr const Char* kIrregularMetaDataInLine = u"Irregular Comment or Attribute in %s in line %d";
inline constexpr const Char* kUnmatchedEndRegion = u"Unmatched $ENDREGION";
inline constexpr const Char* kUnmatchedRegion = u"Unmatched $REGION";
inline constexpr const Char* kVariantRecordsNotSupported = u"variant records not supported";

// The token kinds the explorer's NextToken passes over at the start of a
// parse: comments, compiler directives and kind 7.
inline constexpr TTokenKinds kDefaultSkipKinds{TTokenKind::Comment, TTokenKind::Directive, TTokenKind::Reserved};

// The length of a comment token's opener: 1 for "{", 2 for "(*" and "//".
size_t CommentOpenerLength(StringView comment);
// A comment whose text after the opener starts with "IOMETADATA " (with the
// blank): a class's IO metadata.
bool IsIOMetaDataComment(StringView comment);

// Ends the tokenizer's recording when the scope ends, on every way out, so
// that a reader that fails never leaves the tokenizer recording the rest of
// the text. Ending a running mark cannot fail (GetMarkText raises only when
// no mark runs), so the guard is safe while an exception unwinds.
inline auto EndMarkOnExit(TQoBaseTokenizer& tokenizer) {
  return ScopeExit([&tokenizer]() noexcept {
    if (tokenizer.Marking()) static_cast<void>(tokenizer.GetMarkText());
  });
}

// ---- positions ----------------------------------------------------------------------------

// An identifier as the history keeps it: its text, its 1-based line, the
// 1-based column just after it and the prolog line pending when it was read.
struct TIdentPos {
  String Text;
  int Line = 0;
  int Column = 0;
  int PrologLine = -1;
};

// Where an item starts: 0-based line, 1-based start column, prolog line.
struct TItemPos {
  int Line = 0;
  int Column = 0;
  int PrologLine = -1;
};

// ---- class variables ------------------------------------------------------------------------

// The metrics handler class of the Pascal parsers: a plain
// TExplorerMetricsHandler until the metrics tool installs its own (nullptr
// restores the plain one). Any thread may read it.
using TMetricsHandlerFactory = std::unique_ptr<TExplorerMetricsHandler> (*)(TModuleExplorer* explorer);
void SetPascalMetricsHandlerClass(TMetricsHandlerFactory factory);
TMetricsHandlerFactory PascalMetricsHandlerClass();
// The design-information extractor class run after complete parses (none
// until the IDE integration installs one).
void SetPascalDesignInfoExtractorClass(TDesignInfoExtractorClass extractorClass);
TDesignInfoExtractorClass PascalDesignInfoExtractorClass();

// A run of tokens a reader has scanned itself on the tokenizer's current
// line, up to a one-character symbol at Close: its last two identifiers (the
// last one in Ident[1]) and its last token (Kind End when it holds none).
// [Start, End) are 0-based indexes of the line.
struct TScannedToken {
  size_t Start = 0;
  size_t End = 0;
  TTokenKind Kind = TTokenKind::End;
};
struct TScannedRun {
  size_t Close = StringView::npos;
  int Idents = 0;
  TScannedToken Ident[2];
  TScannedToken Last;
};

// ---- the explorer --------------------------------------------------------------------------

class TCustomPascalModuleExplorer : public TModuleExplorer, public ITokenizerContext {
 public:
  // The comment options are copied from the registry's Pascal options (the
  // signature under the shared lock); defaults when there is no registry.
  TCustomPascalModuleExplorer();
  ~TCustomPascalModuleExplorer() override;

  // Parses strings when given, else text (see the class comment). Nothing
  // while inhibited.
  void Explore(const TStrings* strings, bool memberList, StringView text) override;

  // 1: the text is a fragment of implementation code (no module header; the
  // model then spans the whole text). 0: a whole module.
  void SetExploreLevel(int level);
  int ExploreLevel() const { return exploreLevel_; }

  // Parses the local declarations of routine from lines into the routine's
  // own module (Routine's children are replaced), through the dialect's
  // ParseRoutineDeclarations; the state helpers below (ResetParseState,
  // StartTokenizer, FinishParse) are meant for it.
  void ExploreRoutineBody(TProcItem* routine, const TStrings* lines);

  // ---- the virtual operations
  // "program", "unit", "library", "package" (ignoring case) give mtProgram ..
  // mtPackage.
  virtual bool LookupModuleKind(StringView word, TModuleType& kind) const;
  // The declaration loop; cancelled is set when the cancel poll stopped it.
  virtual void ParseDeclarations(bool& cancelled) = 0;
  // The local declarations of one routine. Base: nothing.
  virtual void ParseRoutineDeclarations(TProcItem* routine, bool wholeBody, bool& cancelled);
  // After the tokenizer exists and before the first token. Base: the metrics
  // handler's ExploreStart.
  virtual void PrepareExplore();
  // Base: unless currentIsRead, reads one token and pushes it back.
  virtual void ReadHintDirectives(TCodeItem* item, bool currentIsRead, bool acrossSemicolons, bool strictEnd);
  // Base: nothing.
  virtual void ParseRoutineHeading(TProcItem* routine, TMethodKind kind, const TItemPos& position, StringView name);
  // Base: Error "variant records not supported".
  virtual void ParseVariantPart();
  // A routine keyword (CONSTRUCTOR .. OPERATOR, id in keywordId) met by a
  // declaration loop; the current token is the keyword. Base: nothing.
  virtual void ParseRoutineKeyword(int keywordId);
  // Base: nothing.
  virtual void EditGlobalDelegates();
  virtual void LoadGlobalDelegates();

  // ---- ITokenizerContext
  // Records the message (empty: "Unexpected token "<token>"") as an error at
  // the current token and raises EBadFormat with it.
  [[noreturn]] void Error(const String& msg) final;
  // Error "Unexpected token "<token>"": the grammar does not take the
  // current token here.
  [[noreturn]] void UnexpectedToken() { TCustomPascalModuleExplorer::Error(String()); }
  void ValidateIdentifier() override {}
  void CheckBracketAfterKeyword(Char openChar) override;
  void ValidateName() override;
  String NormalizeText(const String& s) override { return TModuleExplorer::NormalizeText(s); }
  String NormalizeMarkedText(String&& s) override { return TModuleExplorer::NormalizeText(std::move(s)); }
  // A warning at the end of the previous token (0-based line).
  void Warning(const String& msg) override;
  TTokenKinds GetSkipKinds() override { return skipKinds_; }
  void SetSkipKinds(TTokenKinds kinds) override { skipKinds_ = kinds; }
  bool IsReservedWord() override { return IsBlockKeyword(); }
  // The next token whose kind is not in the skip set, with all bookkeeping.
  TTokenKind NextToken() override;

  // The language mode of the running (or last) parse.
  TDelphiLanguageMode Mode() const { return mode_; }

 protected:
  // An instance of PascalMetricsHandlerClass.
  std::unique_ptr<TExplorerMetricsHandler> CreateMetricsHandler() override;

  // ---- the current token
  TPascalTokenizer& Tokenizer() const { return *tokenizer_; }
  TPascalTokenizerHelper& Helper() const { return *helper_; }
  bool HasTokenizer() const { return tokenizer_ != nullptr; }
  TTokenKind Kind() const { return tokenizer_->TokenKind(); }
  const String& Token() const { return tokenizer_->TokenText(); }
  // Token without a copy (valid until the next token).
  StringView TokenView() const { return tokenizer_->TokenView(); }
  bool AtEnd() const { return Kind() == TTokenKind::End; }
  bool IsIdent() const { return Kind() == TTokenKind::Identifier; }
  bool IsSymbol() const { return Kind() == TTokenKind::Symbol; }
  // The current token is the symbol s.
  bool TokenIs(StringView s) const { return tokenizer_->TokenIs(s); }
  // The current token is an identifier equal to word ignoring case.
  bool IdentIs(StringView word) const;
  // The current token's keyword id under the context rules (no keyword after
  // "." outside dlmDelphi7Win32; OPERATOR only after the identifier CLASS),
  // kNoKeyword when none. BlockKeyword answers only ids 0 .. 26.
  int DirectiveKeyword() const;
  int BlockKeyword() const;
  bool IsBlockKeyword() const { return BlockKeyword() != kNoKeyword; }
  bool IsDirectiveKeyword() const { return DirectiveKeyword() != kNoKeyword; }
  StringView PreviousTokenText() const { return prevTokenView_; }
  // 0-based line of the current token, its 1-based start column.
  int TokenLine() const { return tokenizer_->LineNo() - 1; }
  int TokenStartColumn() const { return tokenizer_->TokenColumn(); }
  // Where an item starting at the current token starts.
  TItemPos CurrentPos() const { return TItemPos{TokenLine(), TokenStartColumn(), PrologLine()}; }
  // Where an item starting at identifier history entry i starts.
  TItemPos IdentItemPos(int i) const { return NamePos(Ident(i)); }
  // Where an item named by the identifier starts.
  static TItemPos NamePos(const TIdentPos& name) {
    return TItemPos{name.Line - 1, name.Column - static_cast<int>(name.Text.size()), name.PrologLine};
  }
  // A new item at pos (line, start column, prolog line) with the current
  // visibility.
  void PlaceItem(TCodeItem& item, const TItemPos& pos) const;

  // The parameter list of a routine heading, from its "(" (the current
  // token) to the ")" that closes it (current afterwards): the text
  // Helper().ReadBracketed(u'(', u')', false) gives, with the same tokens
  // read through NextToken as far as what follows can tell. With pending, a
  // list scanned in place on its line is not passed over: its run (Close at
  // the ")") is left in *pending and the "(" stays current, for the caller to
  // add what follows on the line and pass over the run (PassScannedRun);
  // pending->Close stays npos otherwise.
  String ReadParameterText(TScannedRun* pending = nullptr);
  // The same text as a view: of the line, for a list on one line taken as
  // it stands (valid while the line is current), of buffer for such a list
  // that is normalised, else of the explorer's own buffer (valid until the
  // next list is read).
  StringView ReadParameterView(String& buffer, TScannedRun* pending = nullptr);

  // Leaves the state NextToken leaves after reading from the current token
  // through the run to its closing symbol, which becomes the current token.
  // Only for runs of identifiers, numbers, literals and symbols other than
  // "[" and "]" outside attribute runs (attribute depth 0), with no metrics
  // handler active and no mark running: NextToken changes nothing else for
  // them.
  void PassScannedRun(const TScannedRun& run);
  // PassScannedRun's part for the tokens of run in line, the source's line
  // lineNo: the identifier history and the previous token as NextToken
  // leaves them after the last of them (the current token is not touched).
  void NoteScannedTokens(const TScannedRun& run, StringView line, int lineNo);
  // ReadParameterText for a simple list whose first line, from the "(" the
  // current token, gave firstRun (and spaced) and ended before its ")": when
  // the list goes on as a simple one up to its ")" on a later line, it is
  // passed over with its text in text; false (nothing read) otherwise.
  bool ReadSimpleListLines(const TScannedRun& firstRun, bool spaced, String& text);

  // Reads tokens as NextToken does and passes over those a declaration step
  // would do nothing with: identifiers that are no block keyword in the
  // mode, numbers, literals, and symbols other than "[" while attributes are
  // allowed.
  // Returns the kind of the first other token, which is current. After a
  // directive that ended a branch (BrokenCopiesPending) the next token is
  // returned whatever it is. namePassed tells whether an identifier was
  // passed over. With a progress handler, PollCancel is called with the line
  // after each token passed over, as once per declaration step; when it
  // cancels, cancelled is set and that token is current.
  TTokenKind SkipPassiveTokens(bool& namePassed, bool& cancelled);
  // SkipPassiveTokens' run over names and symbols, read off the lines with
  // PeekPlainToken while the lines stay in the source, no mark runs, no
  // attribute is open and the skip set holds neither kind; the current token
  // is left already. With numbers, the run passes over numbers and literals
  // too (TakeNumberOrLiteralAt). True when the run ended at a token it made
  // current (the one to return, or the one polled when cancelled); false
  // when the next token is one for NextToken: the tokens passed are left and
  // the tokenizer reads on from it.
  // kPolled: a progress handler is called after each token passed over.
  template <bool kPolled>
  bool PassPlainTokens(bool& namePassed, bool& cancelled, bool numbers);

  // NextToken with the directives-harmless flag false for this one call.
  TTokenKind NextTokenRaw();
  // The pushed-back token when there is one (the flag is cleared), else
  // NextToken.
  TTokenKind TakeToken() {
    if (pushedBack_) {
      pushedBack_ = false;
      return Kind();
    }
    return NextToken();
  }
  // The next NextToken-free step takes the current token again.
  void PushBack() { pushedBack_ = true; }
  bool PushedBack() const { return pushedBack_; }
  void ClearPushBack() { pushedBack_ = false; }
  // Pushes back the current token when it is an identifier, a kind-7 token
  // or "["; true only for "[".
  bool UngetToken();

  // ---- identifier history
  const TIdentPos& Ident(int i) const { return IdentSlot((identTop_ ^ i) & 1); }
  TIdentPos& IdentRef(int i) { return IdentSlot((identTop_ ^ i) & 1); }
  // The 1-based start column of history entry i.
  int IdentColumn(int i) const;
  void ResetIdentHistory();

  // ---- prolog lines
  // The earlier of the pending attribute and comment lines (-1: none).
  int PrologLine() const { return EarlierPrologLine(pendingAttributeLine_, pendingCommentLine_); }
  int PendingCommentLine() const { return pendingCommentLine_; }
  void ClearPendingCommentLine() { pendingCommentLine_ = -1; }
  void ClearPendingLines() {
    pendingCommentLine_ = -1;
    pendingAttributeLine_ = -1;
  }
  // A documentation comment or attribute at line (0-based) that no item
  // takes: the current class gets cwIrregularMetaData and, with detailed
  // hints, the hint "Irregular Comment or Attribute in <class> in line <n>".
  void Irregular(int line);

  // ---- positions of the last tokens
  // The end of the token before the current one: its 1-based line and the
  // column after it.
  int LastTokenLine() const { return lastTokenLine_; }
  int LastTokenColumn() const { return lastTokenCol_; }
  // Puts the end of the last token back (a reader that looked past comments).
  void RestoreLastTokenPosition(int line, int column) {
    lastTokenLine_ = line;
    lastTokenCol_ = column;
  }
  // While set, a comment that starts with "IOMETADATA " is class metadata:
  // it is neither a documentation comment nor irregular.
  void SetIOMetaDataExpected(bool on) { ioMetaDataExpected_ = on; }
  // End positions: at the current token (its line, the column after it - 1),
  // at the token before it, and the standard end (at the current token when
  // it is ";", else at the one before).
  void SetEndAtCurrent(TCodeItem& item) const;
  void SetEndAtLast(TCodeItem& item) const;
  void SetStandardEnd(TCodeItem& item) const;

  // ---- messages
  // "%s in line %d col %d" (the given 1-based line and column).
  void AddMessageAt(const String& msg, int line, int column, TMessageSeverity severity);
  // Plain text (taken over, so a formatted text is not copied again).
  void AddPlainMessage(String msg, int line, int column, TMessageSeverity severity);
  // Formatted at the current token (1-based line, start column).
  void AddMessageAtToken(const String& msg, TMessageSeverity severity);

  // ---- the container stack
  TCodeItem* Container() const { return container_; }
  // Makes item the current container (declaration state cskUndefined,
  // default visibility recomputed).
  void SetContainer(TCodeItem* item);
  // The current container as a class item, else nullptr.
  TClassItem* ContainerClass() const;
  // The current container is a routine (a procedure, method or method
  // implementation).
  bool ContainerIsRoutine() const { return container_ != nullptr && IsRoutineKind(container_->Kind()); }
  void PushContainer(TCodeItem* item);
  void PushMarker(int keywordId);
  int StackCount() const { return static_cast<int>(stack_.size()); }
  // The top entry: a marker (keyword id, item nullptr) or an item (marker -1).
  bool TopIsMarker(int keywordId) const;
  TCodeItem* TopItem() const;
  // BEGIN, ASM, CASE, TRY or RECORD (see the Delphi grammar).
  void BeginBlock(int keywordId);
  // On END: pops one entry (see the Delphi grammar for the end positions).
  void PopContainer(bool setEnd);
  // Pops without end positions until one entry is left, leaves class-body
  // mode and makes the model the current container.
  void PopAll();
  bool InClassBody() const { return inClassBody_; }
  // Entering pushes the current container; leaving calls PopAll.
  void SetInClassBody(bool value);
  // The current visibility from the container: scPublic in a unit's
  // interface section, scPrivate elsewhere at module level.
  void ComputeDefaultVisibility();

  // ---- state shared with the grammar
  TModuleItem& ModelRef() const { return Model(); }
  // The text store of the model, which holds every item the parse adds:
  // what the items' SetParsed... setters take (asking an item for its
  // holding store walks its parents, as deep as the nesting goes). A
  // routine's body explored in place adds its items below the routine, so
  // they take the store that holds the routine (none for a detached one).
  TTextStore* ItemTextStore() const { return bodyStore_ ? *bodyStore_ : &Model().TextStore(); }
  TCodeSectionKind DeclState() const { return declState_; }
  void SetDeclState(TCodeSectionKind state) { declState_ = state; }
  TVisibility CurrentVisibility() const { return visibility_; }
  void SetCurrentVisibility(TVisibility v) { visibility_ = v; }
  bool DirectivesHarmless() const { return directivesHarmless_; }
  void SetDirectivesHarmless(bool on) { directivesHarmless_ = on; }
  bool InRoutineBody() const { return inRoutineBody_; }
  void SetInRoutineBody(bool on) { inRoutineBody_ = on; }
  bool DirectiveSeen() const { return directiveSeen_; }
  void SetDirectiveSeen(bool on) { directiveSeen_ = on; }
  bool AttributesAllowed() const { return attributesAllowed_; }
  void SetAttributesAllowed(bool on) { attributesAllowed_ = on; }
  // The "." rule of keyword lookup (off in dlmDelphi7Win32).
  bool DotRule() const { return dotRule_; }
  void SetDotRule(bool on) { dotRule_ = on; }
  int AttributeDepth() const { return attributeDepth_; }
  // A metrics handler that is no null handler takes the tokens.
  bool MetricsActive() const { return metricsActive_; }
  bool InAsmBlock() const { return inAsm_; }
  // Nested types are supported (every mode but dlmDelphi7Win32).
  bool NestedTypesSupported() const { return mode_ != dlmDelphi7Win32; }
  // Generic type parameters are allowed (dlmD2009Win32 .. dlmDelphi10_2Win32
  // and dlmDelphiDotNet2).
  bool GenericsAllowed() const;
  // The language supports generics (dlmD2009Win32 .. dlmDelphi10_2Win32).
  bool LanguageSupportsGenerics() const;

  // ---- compiler directives in headers
  // Records the current token, a compiler directive, as one of the parse,
  // and follows the conditional structure it opens, continues or closes.
  // NextToken does it for the directives it passes over; a reader that takes
  // tokens from the tokenizer directly does it for those it meets.
  void NoteDirective();
  // Marks every item of the subtree below root (root excluded) whose header,
  // from its first token to its header end, holds a recorded directive
  // (modules, module sections and uses clauses keep their own marks), and
  // the alternative that follows each broken copy (below).
  void MarkDirectiveHeaders(TCodeItem& root) const;

  // ---- conditional headings
  // Every branch of a conditional is read. A class or routine whose heading
  // stands in one branch, still open when a later branch of the same
  // conditional begins a heading of the same name ({$IFDEF A} TX =
  // class(TA) {$ELSE} TX = class(TB) {$ENDIF} ...), is a broken copy: the
  // grammar calls this with the name of each class or routine heading it
  // meets, before it makes the item. Each such open item (a container, or on
  // the container stack) is closed before the new heading, marked BadFormat
  // and HeaderHasDirective, and the parse goes on as it stood before the
  // branch, so the new heading starts the declaration again; the members and
  // the body that follow are the new one's. A branch without such a heading
  // leaves the item open ({$IFDEF A} function F: Boolean; {$ELSE} const C =
  // 1; {$ENDIF} begin ...: the body is F's).
  void CloseBrokenCopies(StringView headingName);
  // A branch has ended since the item of a heading of that name began.
  bool BrokenCopiesPending() const { return !endedBranches_.empty(); }

  // The asm block: reads tokens in asm mode until a block keyword other than
  // TYPE and PACKED (never right after "@") or the end, which is pushed back.
  void SkipAsmBlock();
  // Skips an attribute: the current token is its "["; the current class
  // gets cwAttribute.
  void SkipAttribute();
  // SkipAttribute's run when its tokens up to the closing "]" are names,
  // plain decimal numbers and symbols on the current line: passed over in
  // place, with the "]" current and the state NextToken would leave.
  // False, with nothing read, for any other run.
  bool PassPlainBrackets();

  // ---- parse state for ExploreRoutineBody and Explore
  // Resets the token bookkeeping and the container stack (the model on it
  // and current), the region (rootRegion: nullptr for the model's) and the
  // skip set.
  void ResetParseState(TSourceRegion* rootRegion);
  // A new tokenizer and helper over strings or text; tolerateInvalid as
  // given. Reads the mode and sets the tokenizer up (numbers, comments). The
  // text is read in place: it must stay unchanged until FinishParse.
  void StartTokenizer(const TStrings* strings, StringView text, bool tolerateInvalid);
  // Frees the tokenizer and helper, clears the container and region, leaves
  // class-body mode.
  void FinishParse();

 private:
  struct TStackEntry {
    TCodeItem* Item;
    int Marker;
  };
  // A position in the text: 0-based line, 1-based column.
  struct TTextPos {
    int Line;
    int Column;
    friend bool operator<(const TTextPos& a, const TTextPos& b) {
      return a.Line != b.Line ? a.Line < b.Line : a.Column < b.Column;
    }
  };

  // The part of NextToken before it reads: the current token goes to the
  // history (identifier history, previous token, end of the last token).
  void LeaveToken();
  // LeaveToken for a token whose text stays in the source (kStays: only
  // views are kept) or not (its text is copied or moved); LeaveCopiedToken
  // is the second, kept out of line, as such tokens are few: those of copied
  // lines and those whose text a scanner built (comments, for one).
  template <bool kStays>
  void LeaveTokenAs();
  [[gnu::noinline]] void LeaveCopiedToken();
  // NoteScannedTokens for a line that stays in the source (kStays: only
  // views are kept) or not (the texts are copied).
  template <bool kStays>
  void NoteScannedTokensAs(const TScannedRun& run, StringView line, int lineNo);
  // What reading the symbol s does to the attribute depth and the pending
  // prolog lines; true when it opens an attribute ("[" where attributes are
  // allowed).
  bool NoteSymbol(StringView s);
  // NextToken's part for every token but a name without a metrics handler
  // and a symbol, both not skipped: what reading kind (the current token's)
  // does, then the same for each further token while the kind is skipped.
  // Returns the kind of the token NextToken returns.
  [[gnu::noinline]] TTokenKind NoteTokens(TTokenKind kind);
  void ReadModuleHeader();
  void HandleComment();
  void HandleDirective();
  // The conditional structure: {$IF...} opens a frame, {$ELSE...} ends the
  // frame's current branch, {$ENDIF} / {$IFEND} closes the frame. pos: the
  // directive's position.
  void TrackConditional(StringView directive, const TTextPos& pos);
  void CloseRegions();
  void PopEntry(bool setEnd);

  std::unique_ptr<TPascalTokenizer> tokenizer_;
  std::unique_ptr<TPascalTokenizerHelper> helper_;
  std::vector<TStackEntry> stack_;
  TCodeItem* container_ = nullptr;
  TCodeSectionKind declState_ = cskUndefined;
  TVisibility visibility_ = scPrivate;
  bool inClassBody_ = false;
  // While a routine's body is explored in place: the store its items take.
  std::optional<TTextStore*> bodyStore_;
  bool directivesHarmless_ = true;
  bool inRoutineBody_ = false;
  bool pushedBack_ = false;
  bool directiveSeen_ = false;
  bool attributesAllowed_ = false;
  bool dotRule_ = true;
  bool inAsm_ = false;
  bool metricsActive_ = false;
  bool ioMetaDataExpected_ = false;
  TExplorerMetricsHandler* metrics_ = nullptr;
  // The previous token's text: a view into the source's text when it stays
  // there (TokenTextStays), else into prevTokenText_, which then holds it.
  StringView prevTokenView_;
  String prevTokenText_;
  // The module's name while the header is read; the module copies it.
  String moduleName_;
  // A parameter list over several lines joined (ReadParameterView).
  String listLines_;
  // The room of the buffers of the last text's tokenizer, for the next one.
  TTokenizerRoom tokenizerRoom_;
  TTokenKind prevTokenKind_ = TTokenKind::End;
  // DirectiveKeyword's look-up of the token with that serial, in that mode
  // (reset with each new tokenizer).
  mutable std::uint64_t keywordSerial_ = kNoTokenSerial;
  mutable TDelphiLanguageMode keywordMode_ = kDefaultDelphiLanguageMode;
  mutable int keywordId_ = 0;
  // DirectiveKeyword's answer for a token that is OPERATOR: the keyword only
  // after the identifier CLASS (kept out of line, as it is rare).
  [[gnu::noinline, gnu::cold]] int OperatorKeyword() const;
  // Records id as LookupDirectiveKeyword's answer for the current token in
  // the current mode, for a caller that looked the token up already (a block
  // keyword's id is its directive id too). DirectiveKeyword's context rules
  // still apply to it.
  void SeedDirectiveKeyword(int id) const {
    keywordSerial_ = tokenizer_->TokenSerial();
    keywordMode_ = mode_;
    keywordId_ = id;
  }
  static constexpr std::uint64_t kNoTokenSerial = ~std::uint64_t{0};
  // The last two identifiers: Ident(0) is idents_[identTop_]; a new one
  // flips identTop_ and overwrites the older entry (no strings moved).
  // An entry whose text stays in the source (TokenTextStays) holds only the
  // view in identViews_ until it is asked for (identPending_).
  TIdentPos& IdentSlot(int slot) const {
    if (identPending_[slot]) {
      idents_[slot].Text.assign(identViews_[slot]);
      identPending_[slot] = false;
    }
    return idents_[slot];
  }
  mutable TIdentPos idents_[2];
  StringView identViews_[2];
  mutable bool identPending_[2] = {false, false};
  int identTop_ = 0;
  int lastTokenLine_ = 0;
  int lastTokenCol_ = 0;
  int pendingCommentLine_ = -1;
  int pendingAttributeLine_ = -1;
  int attributeDepth_ = 0;
  TSourceRegion* region_ = nullptr;
  // The directives of the parse, in text order.
  std::vector<TTextPos> directives_;
  // The start of the current branch of each open conditional, innermost
  // last; the branches that have ended since the last declaration step.
  struct TConditional {
    TTextPos BranchStart;
    int Serial;
  };
  struct TBranch {
    TTextPos Start;
    TTextPos End;
    int Serial;  // of its conditional
  };
  std::vector<TConditional> conditionals_;
  std::vector<TBranch> endedBranches_;
  int conditionalSerial_ = 0;
  // The broken copies of the parse (items of the model, never freed while
  // it runs).
  std::vector<TCodeItem*> brokenCopies_;
  TTokenKinds skipKinds_ = kDefaultSkipKinds;
  int exploreLevel_ = 0;
  TDelphiLanguageMode mode_ = kDefaultDelphiLanguageMode;
  // comment options
  TCommentSettings comments_;
  TCommentAssociationMode effectiveCommentMode_ = camEnabled;
};

}  // namespace qor
