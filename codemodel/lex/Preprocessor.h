// Conditional compilation of Object Pascal source.
//
// The unit dependency analyzer has to see a Pascal module as the compiler
// would: with the code of false conditional branches removed, include files
// read in place and compiler switches tracked. This header offers
//
//   TCompilerContext             the defined symbols, the switch letters A to
//                                Z, the compiler version (an index into the
//                                version table below) and the $IF atoms to take
//                                as true; also a settings object of its own
//                                (the texts CompilerSwitches, Defines and
//                                IfExpressions can be edited and stored)
//   TBooleanExpressionEvaluator  OR / AND / NOT and parentheses over atoms
//                                judged by a callback, both operands always
//                                evaluated
//   TPascalPreprocessor          a token filter over a TPascalTokenizer that
//                                follows $IFDEF / $IFNDEF / $IFOPT / $IF with
//                                $ELSE / $ELSEIF / $ENDIF / $IFEND, applies
//                                $DEFINE / $UNDEF, switch lists ("A8,B-") and
//                                long switch names ("ALIGN ON"), reads include
//                                files through a callback, and hands every
//                                token of the active code to its caller
//   ECompilationConditionError   raised for a malformed conditional when no
//                                error handler is set
//
// Conditional directives are followed in excluded code too (so nesting is
// matched), but defines, includes and switches are applied only in active
// code. Include files are followed to kMaxIncludeDepth levels; an include of a
// file that is already being read (directly or through others) is refused and
// reported, so a cycle of includes never recurses.
//
// All of this is single-threaded: one preprocessor belongs to one thread.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "codemodel/lex/PascalTokenizer.h"
#include "codemodel/lex/Tokenizers.h"
#include "platform/rtl/classes/Classes.h"
#include "platform/rtl/classes/Persistent.h"
#include "platform/rtl/system/Exceptions.h"
#include "platform/rtl/text/String.h"

namespace qor {

QOR_DECLARE_EXCEPTION(ECompilationConditionError, Exception);

// ---- messages -----------------------------------------------------------------------

inline constexpr const Char* kUnmatchedElse = u"Unmatched ELSE";
inline constexpr const Char* kUnmatchedElseIf = u"Unmatched ELSEIF";
inline constexpr const Char* kUnmatchedConditionalDefine = u"Unmatched conditional define";
inline constexpr const Char* kBadIfdefCondition = u"Bad IFDEF condition";
inline constexpr const Char* kBadIfndefCondition = u"Bad IFNDEF condition";
inline constexpr const Char* kBadIfoptCondition = u"Bad IFOPT condition";
// An include of a file that is already being read; %s is the file name.
inline constexpr const Char* kRecursiveInclude = u"Include file \"%s\" includes itself";
// An include beyond kMaxIncludeDepth nested levels; %s is the file name, %d the limit.
inline constexpr const Char* kIncludeTooDeep = u"Include file \"%s\" nested more than %d levels deep";
// Every preprocessor message is formatted with this, followed by CR LF and
// the text of the current line.
inline constexpr const Char* kConditionErrorAt = u"%s at line %d; column %d";
// The expression evaluator's errors (they make the expression false).
inline constexpr const Char* kIncompleteExpression = u"incomplete expression";
inline constexpr const Char* kExpected = u"\"%s\" expected";
inline constexpr const Char* kExpressionTooDeep = u"expression nested too deeply";

// ---- the compiler version table ------------------------------------------------------

struct TCompilerVersionInfo {
  const Char* Symbol;  // the VER... symbol the version defines
  double Number;       // the number CompilerVersion comparisons use
};

inline constexpr int kCompilerVersionCount = 23;
inline constexpr int kDefaultCompilerVersion = 8;

inline constexpr std::array<TCompilerVersionInfo, kCompilerVersionCount> kCompilerVersions = {{
    {u"VER120", 12}, {u"VER130", 13}, {u"VER140", 14},   {u"VER150", 15},   {u"VER170", 17}, {u"VER170", 17},
    {u"VER180", 18}, {u"VER180", 18}, {u"VER185", 18.5}, {u"VER190", 18.5}, {u"VER200", 20}, {u"VER210", 21},
    {u"VER220", 22}, {u"VER230", 23}, {u"VER240", 24},   {u"VER250", 25},   {u"VER260", 26}, {u"VER270", 27},
    {u"VER280", 28}, {u"VER290", 29}, {u"VER300", 30},   {u"VER310", 31},   {u"VER320", 32},
}};

// The first version index that knows $IF, $ELSEIF, $IFEND and
// CONDITIONALEXPRESSIONS.
inline constexpr int kConditionalExpressionsVersion = 3;

// The long name of a switch letter ("ALIGN" for A), or "" for the letters
// E, F, K, N and S, which have none, and for anything that is not a letter.
StringView LongSwitchName(Char letter);

// The value switch Y holds for "YD".
inline constexpr std::uint8_t kSwitchYD = 68;  // 'D'

// ---- the compiler context ------------------------------------------------------------

// Published properties (in name order): CompilerSwitches, CompilerVersion,
// Defines, IfExpressions.
class TCompilerContext : public TPersistent {
  QOR_PERSISTENT_CLASS(TCompilerContext)

 public:
  // Version index 8, no defines, no if-expressions, the default switches.
  TCompilerContext();
  TCompilerContext(const TCompilerContext&) = delete;
  TCompilerContext& operator=(const TCompilerContext&) = delete;
  ~TCompilerContext() override;

  // True when the name is in Defines (ignoring case); otherwise, ignoring
  // case: MSWINDOWS, WIN32 and CPU386 always; CONDITIONALEXPRESSIONS from
  // version index 3; the VER symbol of the version index (and VER180 at index
  // 8); CLR at the indexes 5, 7 and 9; UNICODE above index 9. These implicit
  // symbols cannot be undefined. With ImplicitSymbols off (a target other
  // than the Delphi compilers, such as Free Pascal on Linux) only Defines
  // count.
  bool IsDefined(StringView name) const;
  // On at creation; Assign copies it.
  bool ImplicitSymbols() const { return implicitSymbols_; }
  void SetImplicitSymbols(bool on) { implicitSymbols_ = on; }
  // Adds or removes the symbol (a symbol is stored once, with the case it was
  // first given).
  void SetDefined(StringView name, bool defined);

  // The byte of a switch letter A to Z (either case): 0 off, 1 on; A and Z
  // hold a size (1, 2, 4 or 8); Y may hold kSwitchYD. Any other character
  // reads as 0 and is not stored.
  std::uint8_t GetSwitch(Char letter) const;
  void SetSwitch(Char letter, std::uint8_t value);

  // Empties Defines and IfExpressions and resets the switches to their
  // defaults; the version stays.
  void Clear();
  // Copies defines, switches, if-expressions and version from another
  // context; any other source raises EConvertError.
  void Assign(const TPersistent& source) override;

  // "{$" + each letter's switch text + "," ... with the final comma replaced
  // by "}": A and Z as letter and number, Y as "YD" when it holds D, every
  // other letter with "+" (non-zero) or "-". At the defaults:
  // {$A8,B-,C+,D+,E-,F-,G+,H+,I+,J-,K-,L+,M-,N+,O+,P+,Q-,R-,S-,T-,U-,V+,W-,X+,YD,Z1}
  String CompilerSwitches() const;
  // Runs the text through a preprocessor at its defaults (which applies the
  // text's switch directives to its own context) and copies all 26 switch
  // bytes from there: letters the text does not set take their defaults.
  void SetCompilerSwitches(StringView text);

  // The defines and the if-expressions as one text joined by ";" (empty
  // fields kept, as JoinFields / SplitFields do).
  String Defines() const;
  void SetDefines(StringView text);
  String IfExpressions() const;
  void SetIfExpressions(StringView text);

  // The version index 0 .. kCompilerVersionCount - 1; SetCompilerVersion
  // clamps other values into that range.
  int CompilerVersion() const { return compilerVersion_; }
  void SetCompilerVersion(int index);
  // The number of the version index ("CompilerVersion" in $IF expressions).
  double CompilerVersionNumber() const { return kCompilerVersions[static_cast<std::size_t>(compilerVersion_)].Number; }

  // The lists themselves: Defines is sorted, ignores duplicates and compares
  // ignoring case; IfExpressions is a plain list.
  TStringList& DefineList() { return *defines_; }
  const TStringList& DefineList() const { return *defines_; }
  TStringList& IfExpressionList() { return *ifExpressions_; }
  const TStringList& IfExpressionList() const { return *ifExpressions_; }

 private:
  void ResetSwitches();

  int compilerVersion_ = kDefaultCompilerVersion;
  std::unique_ptr<TStringList> defines_;
  std::unique_ptr<TStringList> ifExpressions_;
  std::array<std::uint8_t, 26> switches_{};
  bool implicitSymbols_ = true;
};

// ---- $IF expressions -------------------------------------------------------------------

// Evaluates a $IF expression read from a Pascal tokenizer (not owned)
// positioned at the token before the expression:
//
//   Or     = And {"OR" And}          both operands always evaluated
//   And    = Factor {"AND" Factor}
//   Factor = "NOT" Factor | "(" Or ")" | atom
//
// An atom is the current token followed by the tokens up to (not including)
// the next operator keyword (AND, OR, NOT, ignoring case) or an unbalanced
// ")", with every character up to the blank removed ("Defined ( X )" gives
// "Defined(X)"); its truth is OnAtom (false without a handler).
//
// A malformed expression (tokens left over: "incomplete expression"; a
// missing ")": "\")\" expected"; a missing operand; nesting deeper than
// kMaxExpressionDepth) is false with HasError set; so is one whose OnAtom
// raises.
class TBooleanExpressionEvaluator : public TObject {
 public:
  static constexpr int kMaxExpressionDepth = 256;

  explicit TBooleanExpressionEvaluator(TQoBaseTokenizer& tokenizer) : tokenizer_(tokenizer) {}

  bool Evaluate();
  bool HasError() const { return hasError_; }
  // The message of the last error ("" when there was none).
  const String& ErrorMessage() const { return errorMessage_; }
  TQoBaseTokenizer& Tokenizer() const { return tokenizer_; }

  std::function<bool(const String& atom)> OnAtom;

 private:
  bool OrExpression(int depth);
  bool AndExpression(int depth);
  bool Factor(int depth);
  bool Atom();
  bool IsOperator(StringView word) const;
  bool AtOperator() const;

  TQoBaseTokenizer& tokenizer_;
  bool hasError_ = false;
  String errorMessage_;
};

// ---- the preprocessor ------------------------------------------------------------------

// One frame of the condition stack.
enum class TConditionKind : std::uint8_t { IfDef = 0, IfNDef = 1, IfOpt = 2, If = 3 };

struct TConditionFrame {
  bool Value = false;  // this branch is active
  bool Taken = false;  // a branch of this conditional has been active
  TConditionKind Kind = TConditionKind::IfDef;
};

// Receives the full text of an error message.
using TPreprocessorErrorEvent = std::function<void(const String& message)>;
// Supplies the text of an include file: true with text set, or false when it
// cannot be supplied. The name is the directive's, in its own case, trimmed
// and decoded when it was written as a Pascal string.
using TPreprocessorIncludeEvent = std::function<bool(const String& fileName, String& text)>;

class TPascalPreprocessor : public TObject {
 public:
  // Include files nested deeper than this are refused.
  static constexpr int kMaxIncludeDepth = 32;

  // A context at its defaults, a Pascal tokenizer over the text as the first
  // include level, no conditions, Active on. fileName, when given, names the
  // text for the check against a file including itself.
  explicit TPascalPreprocessor(StringView text, StringView fileName = {});
  ~TPascalPreprocessor() override;
  TPascalPreprocessor(const TPascalPreprocessor&) = delete;
  TPascalPreprocessor& operator=(const TPascalPreprocessor&) = delete;

  // The kind of the next token of the active code (End at the end of the
  // outermost text). Conditional directives and include directives that were
  // read are consumed; every other directive of the active code is applied
  // and returned as a Directive token. Comments and invalid tokens are
  // returned (unless the skip set holds their kind).
  TTokenKind NextToken();
  const String& TokenText() const { return Tokenizer().TokenText(); }
  TTokenKind TokenKind() const { return Tokenizer().TokenKind(); }
  // As on the tokenizer, over the filtered stream.
  bool NextIdent() { return NextToken() == TTokenKind::Identifier; }
  bool NextTokenIs(StringView symbol) { return NextToken() == TTokenKind::Symbol && TokenText() == symbol; }
  bool ReadQualifiedIdent(String& name);

  // Kinds of the filtered stream that NextToken passes over (directives are
  // still processed). End and Invalid are never skipped. Empty at creation.
  TTokenKinds SkipKinds() const { return skipKinds_; }
  void SetSkipKinds(TTokenKinds kinds) { skipKinds_ = kinds; }

  // Copies a context (defines, switches, if-expressions, version) into the
  // preprocessor's own.
  void SetContext(const TCompilerContext& context);
  TCompilerContext& Context() { return context_; }
  const TCompilerContext& Context() const { return context_; }

  // The current code is not excluded.
  bool Active() const { return active_; }
  // The tokenizer being read (the top of the include stack).
  TPascalTokenizer& Tokenizer() const { return *includes_.back().Tokenizer; }
  // Open include levels beyond the outermost text (0 while reading it).
  int IncludeDepth() const { return static_cast<int>(includes_.size()) - 1; }
  const std::vector<TConditionFrame>& Conditions() const { return conditions_; }

  TPreprocessorErrorEvent OnError;
  TPreprocessorIncludeEvent OnInclude;

 private:
  struct IncludeLevel {
    std::unique_ptr<TPascalTokenizer> Tokenizer;
    String FileName;
    String Key;  // the name as compared against later includes ("" when unnamed)
  };

  void PushText(StringView text, StringView fileName);
  void ConfigureTokenizer(TPascalTokenizer& tokenizer) const;
  // Processes the current directive token; true when it is consumed (a
  // conditional, or an include that was read).
  bool ProcessDirective();
  [[nodiscard]] bool ApplySwitchList(StringView upper);
  void ApplyLongSwitch(std::uint8_t letterIndex, TPascalTokenizer& body);
  bool Include(StringView rest);
  bool EvaluateExpression(TPascalTokenizer& body);
  bool AtomValue(const String& atom) const;
  // The condition stack; Active is kept as "no frame is false".
  void Push(bool value, TConditionKind kind);
  void Pop();
  void SetInnermost(bool value, bool taken);
  void Error(StringView message);

  TCompilerContext context_;
  std::vector<IncludeLevel> includes_;
  String baseDir_;  // folder of the outermost file's name
  std::vector<TConditionFrame> conditions_;
  std::size_t falseFrames_ = 0;
  TTokenKinds skipKinds_;
  bool active_ = true;
};

}  // namespace qor
