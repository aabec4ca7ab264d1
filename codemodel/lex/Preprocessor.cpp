/*
 * Runs Pascal source through its compiler directives, giving the caller the tokens of active code,
 * and holds the settings those directives read and change. The preprocessor pulls tokens from a
 * stack of tokenizers, one per open text; a directive may change the context, open or close a
 * condition frame, or push an included text that is read before the outer one goes on. Conditions
 * share a count of false frames, and code is active while that count is zero. An expression
 * evaluator parses conditions and asks the preprocessor for each atom's value. The context in turn
 * runs a temporary preprocessor to read back a stored switch text.
 */
#include "codemodel/lex/Preprocessor.h"

#include <cmath>
#include <utility>

#include "codemodel/lex/PascalTokenizer.h"
#include "foundation/core/QoStrUtils.h"
#include "foundation/core/WordScanner.h"
#include "platform/rtl/system/SysUtils.h"

namespace qor {

namespace {

// Long names by letter A..Z; "" for the letters without one.
constexpr std::array<const Char*, 26> kLongSwitchNames = {{
    u"ALIGN",            // A
    u"BOOLEVAL",         // B
    u"ASSERTIONS",       // C
    u"DEBUGINFO",        // D
    u"",                 // E
    u"",                 // F
    u"IMPORTEDDATA",     // G
    u"LONGSTRINGS",      // H
    u"IOCHECKS",         // I
    u"WRITEABLECONST",   // J
    u"",                 // K
    u"LOCALSYMBOLS",     // L
    u"TYPEINFO",         // M
    u"",                 // N
    u"OPTIMIZATION",     // O
    u"OPENSTRINGS",      // P
    u"OVERFLOWCHECKS",   // Q
    u"RANGECHECKS",      // R
    u"",                 // S
    u"TYPEDADDRESS",     // T
    u"SAFEDIVIDE",       // U
    u"VARSTRINGCHECKS",  // V
    u"STACKFRAMES",      // W
    u"EXTENDEDSYNTAX",   // X
    u"REFERENCEINFO",    // Y
    u"MINENUMSIZE",      // Z
}};

// 0..25 for an ASCII letter of either case, -1 otherwise.
int LetterIndex(Char c) {
  if (c >= u'A' && c <= u'Z') return c - u'A';
  if (c >= u'a' && c <= u'z') return c - u'a';
  return -1;
}

constexpr int kNoSwitch = -1;    // not a valid switch
constexpr int kSwitchKeep = -2;  // a valid switch that leaves the letter as it is

// The value letter (0..25) takes from the character after it in a switch
// list (the text is upper case).
int SwitchValue(int letter, Char c) {
  switch (letter) {
    case 0:  // A
      switch (c) {
        case u'+':
        case u'8': return 8;
        case u'-':
        case u'1': return 1;
        case u'2': return 2;
        case u'4': return 4;
        default: return kNoSwitch;
      }
    case 25:  // Z
      // Z has no 8 here and gives kNoSwitch for it, while ApplyLongSwitch takes an 8 in the long
      // form and stores 4.
      switch (c) {
        case u'+':
        case u'4': return 4;
        case u'-':
        case u'1': return 1;
        case u'2': return 2;
        default: return kNoSwitch;
      }
    case 24:  // Y
      if (c == u'+') return 1;
      if (c == u'-') return 0;
      if (c == u'D') return kSwitchYD;
      // Y is accepted with whatever character follows, so it does not end a switch list: the
      // letter keeps its value and the next entry is read.
      return kSwitchKeep;
    default:
      if (c == u'+') return 1;
      if (c == u'-') return 0;
      return kNoSwitch;
  }
}

// Only the token's side is converted, so upperWord must already be in upper case.
bool IsIdentifierWord(const TQoBaseTokenizer& t, StringView upperWord) {
  return t.TokenKind() == TTokenKind::Identifier && UpperCase(t.TokenText()) == upperWord;
}

// The form of an include name used to recognise a file that is already being
// read: '\' as '/', "." and ".." segments resolved, ".pas" added when the
// name has no extension, and relative names taken relative to the folder of
// the outermost file (where include names are resolved).
String IncludeKey(StringView name, StringView baseDir) {
  // For example, "..\inc\Defs" with baseDir "/src/app" becomes "/src/app/../inc/Defs.pas"; ".."
  // then drops "app", and the key is "/SRC/INC/DEFS.PAS".
  String path(name);
  for (Char& c : path) {
    if (c == u'\\') c = u'/';
  }
  if (ExtractFileExt(path).empty()) path += u".pas";
  if (!path.empty() && path[0] != u'/' && !baseDir.empty()) path = String(baseDir) + u"/" + path;
  std::vector<String> parts;
  std::size_t start = 0;
  const bool absolute = !path.empty() && path[0] == u'/';
  // The bound includes path.size(): a final "/" gives one last empty segment, which is dropped
  // like every empty one, and after the last segment start is size + 1, which ends the loop.
  while (start <= path.size()) {
    std::size_t end = path.find(u'/', start);
    if (end == String::npos) end = path.size();
    String part = path.substr(start, end - start);
    if (part == u"..") {
      // A ".." that has no folder to remove is kept in a relative path, where it still tells two
      // files apart, and dropped at the root of an absolute one.
      if (!parts.empty() && parts.back() != u"..") {
        parts.pop_back();
      } else if (!absolute) {
        parts.push_back(part);
      }
    } else if (!part.empty() && part != u".") {
      parts.push_back(std::move(part));
    }
    start = end + 1;
  }
  String key = absolute ? u"/" : u"";
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) key += u'/';
    key += parts[i];
  }
  // Upper case makes names that differ in case alone compare equal. The key serves for comparison;
  // Include hands OnInclude the name as written.
  return AnsiUpperCase(key);
}

// The folder comes without a trailing "/", except for the root itself: "src\main.pas" gives "src",
// "/main.pas" gives "/", and a bare file name gives an empty string.
String FolderOf(StringView fileName) {
  String path(fileName);
  for (Char& c : path) {
    if (c == u'\\') c = u'/';
  }
  const std::size_t slash = path.rfind(u'/');
  if (slash == String::npos) return String();
  return slash == 0 ? String(u"/") : path.substr(0, slash);
}

}  // namespace

// Either case of the letter works. The result is empty both for a character that is no letter and
// for a letter without a long name.
StringView LongSwitchName(Char letter) {
  const int i = LetterIndex(letter);
  return i < 0 ? StringView() : StringView(kLongSwitchNames[static_cast<std::size_t>(i)]);
}

// ============================================================================
// TCompilerContext
// ============================================================================

TCompilerContext::TCompilerContext()
    : defines_(std::make_unique<TStringList>()), ifExpressions_(std::make_unique<TStringList>()) {
  // The duplicates setting takes effect on a sorted list, so the two settings belong together:
  // adding a name that is already there then changes nothing.
  defines_->SetDuplicates(TDuplicates::dupIgnore);
  defines_->SetSorted(true);
  ResetSwitches();
}

TCompilerContext::~TCompilerContext() = default;

void TCompilerContext::ResetSwitches() {
  // Each slot holds a value rather than a flag: 0 and 1 for off and on, a size for A and Z, and
  // kSwitchYD as a third state of Y. Z's 1, set by the loop, is therefore a size.
  switches_.fill(0);
  for (Char c : StringView(u"CDGHILNOPVXZ")) switches_[static_cast<std::size_t>(c - u'A')] = 1;
  switches_[0] = 8;           // A
  switches_[24] = kSwitchYD;  // Y
}

// Names in the define list win; the rest are worked out from compilerVersion_ on each call and are
// not stored, so Defines() does not list them unless they were also added there. An empty name is
// never defined.
bool TCompilerContext::IsDefined(StringView name) const {
  if (name.empty()) return false;
  if (defines_->IndexOf(String(name)) >= 0) return true;
  if (!implicitSymbols_) return false;
  const String u = UpperCase(name);
  if (u == u"MSWINDOWS" || u == u"WIN32" || u == u"CPU386") return true;
  const int v = compilerVersion_;
  if (u == u"CONDITIONALEXPRESSIONS") return v >= kConditionalExpressionsVersion;
  // The index needs no check here because SetCompilerVersion keeps compilerVersion_ within the
  // table. Just the current version's symbol counts, not those of earlier versions.
  if (u == kCompilerVersions[static_cast<std::size_t>(v)].Symbol) return true;
  if (v == 8 && u == u"VER180") return true;
  if (u == u"CLR") return v == 5 || v == 7 || v == 9;
  if (u == u"UNICODE") return v > 9;
  return false;
}

// Looking the name up first makes both directions repeatable: defining a present name or
// undefining an absent one does nothing.
void TCompilerContext::SetDefined(StringView name, bool defined) {
  if (name.empty()) return;
  const String s(name);
  const int index = defines_->IndexOf(s);
  if (defined && index < 0) {
    defines_->Add(s);
  } else if (!defined && index >= 0) {
    defines_->Delete(index);
  }
}

// A character that is no ASCII letter reads as 0, and SetSwitch ignores it.
std::uint8_t TCompilerContext::GetSwitch(Char letter) const {
  const int i = LetterIndex(letter);
  return i < 0 ? 0 : switches_[static_cast<std::size_t>(i)];
}

void TCompilerContext::SetSwitch(Char letter, std::uint8_t value) {
  const int i = LetterIndex(letter);
  if (i >= 0) switches_[static_cast<std::size_t>(i)] = value;
}

// The compiler version and the implicit-symbol setting survive a Clear; defines, expressions and
// switches go back to their starting state.
void TCompilerContext::Clear() {
  defines_->Clear();
  ifExpressions_->Clear();
  ResetSwitches();
}

// Copies the contents of the string lists, so the two contexts stay independent afterwards. A
// source of another class is left to the base class.
void TCompilerContext::Assign(const TPersistent& source) {
  const auto* other = dynamic_cast<const TCompilerContext*>(&source);
  if (!other) {
    TPersistent::Assign(source);
    return;
  }
  if (other == this) return;
  defines_->Assign(*other->defines_);
  ifExpressions_->Assign(*other->ifExpressions_);
  switches_ = other->switches_;
  compilerVersion_ = other->compilerVersion_;
  implicitSymbols_ = other->implicitSymbols_;
}

// Writes all 26 letters as one switch directive, a form ApplySwitchList can read back. After
// ResetSwitches it starts "{$A8,B-,C+" and ends "X+,YD,Z1}".
String TCompilerContext::CompilerSwitches() const {
  String r = u"{$";
  for (std::size_t i = 0; i < switches_.size(); ++i) {
    const Char letter = static_cast<Char>(u'A' + i);
    const std::uint8_t value = switches_[i];
    r.push_back(letter);
    if (i == 0 || i == 25) {
      r += IntToStr(value);
    } else if (i == 24 && value == kSwitchYD) {
      r.push_back(u'D');
    } else {
      r.push_back(value != 0 ? u'+' : u'-');
    }
    r.push_back(u',');
  }
  // The loop leaves a comma after the last entry; the closing brace takes its place.
  r.back() = u'}';
  return r;
}

// The text is run through a temporary preprocessor with a context of its own, and just the
// switches are copied back. Letters the text does not mention therefore end at their defaults, not
// at their former values, and a $DEFINE in the text does not reach this context.
void TCompilerContext::SetCompilerSwitches(StringView text) {
  TPascalPreprocessor preprocessor(text);
  // A stored settings text is applied as far as it makes sense; a stray
  // conditional in it is no reason to refuse the rest.
  preprocessor.OnError = [](const String&) {};
  // The tokens themselves are of no interest: NextToken applies the switches as it passes each
  // directive.
  while (preprocessor.NextToken() != TTokenKind::End) {
  }
  switches_ = preprocessor.Context().switches_;
}

String TCompilerContext::Defines() const { return JoinFields(*defines_, u';'); }

void TCompilerContext::SetDefines(StringView text) { SplitFields(text, MakeCharSet(u";"), *defines_); }

String TCompilerContext::IfExpressions() const { return JoinFields(*ifExpressions_, u';'); }

void TCompilerContext::SetIfExpressions(StringView text) { SplitFields(text, MakeCharSet(u";"), *ifExpressions_); }

// Clamping to the table's range is what lets IsDefined index kCompilerVersions unchecked.
void TCompilerContext::SetCompilerVersion(int index) {
  if (index < 0) index = 0;
  if (index >= kCompilerVersionCount) index = kCompilerVersionCount - 1;
  compilerVersion_ = index;
}

// ============================================================================
// TBooleanExpressionEvaluator
// ============================================================================

bool TBooleanExpressionEvaluator::Evaluate() {
  // Refusals at any depth of the parse are thrown and end here, where they become a false result
  // with hasError_ and the message set. An exception derived from Exception that OnAtom raises is
  // treated the same way.
  hasError_ = false;
  errorMessage_.clear();
  try {
    // The caller leaves the tokenizer on the word before the expression. From here on each parsing
    // method starts with its first token current and leaves the first token it did not use as the
    // current one.
    tokenizer_.NextToken();
    const bool result = OrExpression(0);
    // Something is left over, such as the ")" in "A)", which Atom stops at and no open group
    // claims.
    if (tokenizer_.TokenKind() != TTokenKind::End) throw ECompilationConditionError(kIncompleteExpression);
    return result;
  } catch (const Exception& e) {
    hasError_ = true;
    errorMessage_ = e.Message();
    return false;
  }
}

// Comparison signs are not operators at this level; they stay inside the atom, and its evaluation
// is left to OnAtom.
bool TBooleanExpressionEvaluator::IsOperator(StringView word) const {
  return SameText(word, u"AND") || SameText(word, u"OR") || SameText(word, u"NOT");
}

bool TBooleanExpressionEvaluator::AtOperator() const {
  return tokenizer_.TokenKind() == TTokenKind::Identifier && IsOperator(tokenizer_.TokenText());
}

// OR binds weakest, then AND, then NOT. The depth is passed on unchanged here and in
// AndExpression; just NOT and parentheses raise it in Factor.
bool TBooleanExpressionEvaluator::OrExpression(int depth) {
  bool result = AndExpression(depth);
  while (IsIdentifierWord(tokenizer_, u"OR")) {
    tokenizer_.NextToken();
    // Read into a variable first because the operand must be parsed to move the tokenizer on;
    // inside "||" it would be passed over once result is true, and its tokens would be left
    // unread.
    const bool right = AndExpression(depth);  // always evaluated
    result = result || right;
  }
  return result;
}

bool TBooleanExpressionEvaluator::AndExpression(int depth) {
  bool result = Factor(depth);
  while (IsIdentifierWord(tokenizer_, u"AND")) {
    tokenizer_.NextToken();
    const bool right = Factor(depth);  // always evaluated
    result = result && right;
  }
  return result;
}

bool TBooleanExpressionEvaluator::Factor(int depth) {
  // Each "(" or NOT is a further recursive call, so this limit turns very deep nesting into an
  // ordinary expression error before the call stack can run out.
  if (depth >= kMaxExpressionDepth) throw ECompilationConditionError(kExpressionTooDeep);
  if (IsIdentifierWord(tokenizer_, u"NOT")) {
    tokenizer_.NextToken();
    // NOT takes just the next factor: "NOT A AND B" is read as (NOT A) AND B.
    return !Factor(depth + 1);
  }
  if (tokenizer_.TokenIs(u"(")) {
    tokenizer_.NextToken();
    const bool result = OrExpression(depth + 1);
    if (!tokenizer_.TokenIs(u")")) throw ECompilationConditionError(Format(kExpected, {u")"}));
    tokenizer_.NextToken();
    return result;
  }
  return Atom();
}

bool TBooleanExpressionEvaluator::Atom() {
  // An operand is missing: the end, a closing parenthesis or an operator
  // where an atom should start.
  if (tokenizer_.TokenKind() == TTokenKind::End || tokenizer_.TokenIs(u")") || AtOperator()) {
    throw ECompilationConditionError(kIncompleteExpression);
  }
  // Joins tokens into one text up to an operator, the end or a ")" that the atom did not open.
  // "Defined(FOO) and X" gives "Defined(FOO)" and stops at "and"; "CompilerVersion >= 18.5" gives
  // "CompilerVersion>=18.5".
  String atom = tokenizer_.TokenText();
  int open = 0;
  for (;;) {
    const TTokenKind kind = tokenizer_.NextToken();
    if (kind == TTokenKind::End || AtOperator()) break;
    if (tokenizer_.TokenIs(u"(")) {
      ++open;
    } else if (tokenizer_.TokenIs(u")")) {
      // This ")" closes a group opened in Factor, so it stays current for Factor to check.
      if (open == 0) break;
      --open;
    }
    atom += tokenizer_.TokenText();
  }
  atom = WithoutBlanks(atom);
  // Without a handler each atom is false, which is not an error.
  return OnAtom ? OnAtom(atom) : false;
}

// ============================================================================
// TPascalPreprocessor
// ============================================================================

TPascalPreprocessor::TPascalPreprocessor(StringView text, StringView fileName) { PushText(text, fileName); }

TPascalPreprocessor::~TPascalPreprocessor() = default;

void TPascalPreprocessor::ConfigureTokenizer(TPascalTokenizer& tokenizer) const {
  tokenizer.SetTrackComments(true);
  tokenizer.SetNumberMode(true);
  tokenizer.SetTolerateInvalid(true);
  // SetContext repeats this version test for texts that are already open; the two must stay the
  // same.
  tokenizer.SetAmpersandEscapes(context_.CompilerVersion() > 3);
}

// The first text fixes baseDir_ for all later includes, and its own key is made without a base.
// With "src/main.pas" outermost, the key is "SRC/MAIN.PAS" and baseDir_ is "src", so an include of
// "main.pas" gets the same key and is seen as recursive. A text without a name keeps an empty key,
// which Include does not compare.
void TPascalPreprocessor::PushText(StringView text, StringView fileName) {
  IncludeLevel level;
  level.Tokenizer = std::make_unique<TPascalTokenizer>(text);
  level.FileName = String(fileName);
  if (!fileName.empty()) {
    // Include names are relative to the folder of the outermost file.
    level.Key = includes_.empty() ? IncludeKey(fileName, {}) : IncludeKey(fileName, baseDir_);
  }
  if (includes_.empty()) baseDir_ = FolderOf(fileName);
  ConfigureTokenizer(*level.Tokenizer);
  // From here on NextToken reads from this text until its end, then returns to the one below.
  includes_.push_back(std::move(level));
}

// The context is copied, so later directives change the preprocessor's own copy and not the
// caller's object. Open tokenizers took their "&" setting from the former version and have to be
// told the new one.
void TPascalPreprocessor::SetContext(const TCompilerContext& context) {
  context_.Assign(context);
  for (IncludeLevel& level : includes_) level.Tokenizer->SetAmpersandEscapes(context_.CompilerVersion() > 3);
}

TTokenKind TPascalPreprocessor::NextToken() {
  for (;;) {
    const TTokenKind kind = Tokenizer().NextToken();
    if (kind == TTokenKind::End) {
      // The end of an included text is hidden from the caller. The outermost level is never
      // popped, so a tokenizer remains after the final End.
      if (includes_.size() > 1) {
        includes_.pop_back();
        continue;
      }
      return kind;
    }
    // Directives are handled before the test of active_, since conditionals in inactive code must
    // still be counted to find the matching closer. One that ProcessDirective does not consume
    // goes on as an ordinary token, subject to the two tests below.
    if (kind == TTokenKind::Directive) {
      if (ProcessDirective()) continue;
    }
    if (!active_) continue;
    // Invalid tokens in active code reach the caller even when the skip set names them.
    if (kind != TTokenKind::Invalid && skipKinds_.Contains(kind)) continue;
    return kind;
  }
}

// On success the current token is the first one after the name. On failure name holds what was
// read so far, such as "System." when no identifier follows the dot.
bool TPascalPreprocessor::ReadQualifiedIdent(String& name) {
  name.clear();
  if (NextToken() != TTokenKind::Identifier) return false;
  name = TokenText();
  while (NextTokenIs(u".")) {
    name += u'.';
    if (NextToken() != TTokenKind::Identifier) return false;
    name += TokenText();
  }
  return true;
}

// With OnError set this returns, so each caller must be able to go on afterwards; without it the
// call throws.
void TPascalPreprocessor::Error(StringView message) {
  const TPascalTokenizer& t = Tokenizer();
  const int line = t.LineNo();
  // The directive's start column when it starts on the current line (a
  // directive spanning lines is reported at the start of its last line).
  int column = t.CommentLine() == line ? t.CommentColumn() : 1;
  if (column < 1) column = 1;
  String full = Format(kConditionErrorAt, {message, line, column});
  full += u"\r\n";
  full += t.Line();
  if (OnError) {
    OnError(full);
    return;
  }
  throw ECompilationConditionError(std::move(full));
}

// falseFrames_ equals the number of frames whose Value is false, and active_ follows from it. A
// true condition inside a false one leaves the count at 1, so the inner code stays inactive
// without a look at the outer frames. Taken starts equal to Value: the first branch has been used
// exactly when it is true.
void TPascalPreprocessor::Push(bool value, TConditionKind kind) {
  conditions_.push_back(TConditionFrame{value, value, kind});
  if (!value) ++falseFrames_;
  active_ = falseFrames_ == 0;
}

// Does nothing on an empty stack, which the handling of an unmatched ENDIF or IFEND relies on.
void TPascalPreprocessor::Pop() {
  if (conditions_.empty()) return;
  if (!conditions_.back().Value) --falseFrames_;
  conditions_.pop_back();
  active_ = falseFrames_ == 0;
}

// Needs at least one open frame; callers test for that. The count moves just when Value really
// changes, otherwise a repeated false would be counted twice and code would stay inactive after
// the Pop.
void TPascalPreprocessor::SetInnermost(bool value, bool taken) {
  TConditionFrame& f = conditions_.back();
  if (f.Value != value) {
    if (value) {
      --falseFrames_;
    } else {
      ++falseFrames_;
    }
  }
  f.Value = value;
  f.Taken = taken;
  active_ = falseFrames_ == 0;
}

// The result tells whether the body is a switch list at all, which its first entry decides.
// "R+,Q-" sets R to 1, finds the comma at index 2 and reads Q at index 3. "IFDEF X" fails at once,
// since F is no value for I, and is then read as a word. A bad later entry ends the list, but the
// entries before it stay applied.
bool TPascalPreprocessor::ApplySwitchList(StringView upper) {
  const std::size_t n = upper.size();
  auto switchAt = [&](std::size_t i, int& letter, int& value) {
    if (i + 1 >= n) return false;
    letter = LetterIndex(upper[i]);
    if (letter < 0) return false;
    value = SwitchValue(letter, upper[i + 1]);
    return value != kNoSwitch;
  };
  int letter = 0;
  int value = 0;
  if (!switchAt(0, letter, value)) return false;
  std::size_t i = 0;
  for (;;) {
    // In inactive code the list is still recognised, so that it is not taken for a word, but
    // nothing is stored.
    if (active_ && value != kSwitchKeep) {
      context_.SetSwitch(static_cast<Char>(u'A' + letter), static_cast<std::uint8_t>(value));
    }
    if (i + 2 >= n || upper[i + 2] != u',') break;
    i += 3;
    if (!switchAt(i, letter, value)) break;
  }
  return true;
}

// Expects body just after the long name; letter is an index from 0 to 25. ON gives 8 for A, 4 for
// Z and 1 for the others; OFF gives 1 for A and Z, whose smallest size is 1, and 0 for the others.
// Any other value leaves the switch alone.
void TPascalPreprocessor::ApplyLongSwitch(std::uint8_t letter, TPascalTokenizer& body) {
  const TTokenKind kind = body.NextToken();
  const String value = UpperCase(body.TokenText());
  const bool sized = letter == 0 || letter == 25;  // A, Z
  int result = -1;
  if (kind == TTokenKind::Identifier && value == u"ON") {
    result = letter == 0 ? 8 : (letter == 25 ? 4 : 1);
  } else if (kind == TTokenKind::Identifier && value == u"OFF") {
    result = sized ? 1 : 0;
  } else if (sized && kind == TTokenKind::Number && value.size() == 1) {
    switch (value[0]) {
      case u'1': result = 1; break;
      case u'2': result = 2; break;
      case u'4': result = 4; break;
      case u'8': result = letter == 25 ? 4 : 8; break;
      default: break;
    }
  }
  if (result >= 0) context_.SetSwitch(static_cast<Char>(u'A' + letter), static_cast<std::uint8_t>(result));
}

// Returns true just when a new text was pushed; on false the directive itself goes on to the
// caller as a token.
bool TPascalPreprocessor::Include(StringView rest) {
  String name = Trim(rest);
  if (!name.empty() && name[0] == u'\'') {
    String decoded;
    static_cast<void>(TryPascalStrToStr(name, decoded));  // an unterminated literal gives what was decoded
    name = Trim(decoded);
  }
  if (name.empty()) return false;
  const String key = IncludeKey(name, baseDir_);
  // Compares with the texts still open, so including one file twice in a row is allowed while
  // including it from within itself is not. This and the depth limit come before OnInclude, so no
  // text is requested for a refused name.
  for (const IncludeLevel& level : includes_) {
    if (!level.Key.empty() && level.Key == key) {
      Error(Format(kRecursiveInclude, {name}));
      return false;
    }
  }
  if (IncludeDepth() >= kMaxIncludeDepth) {
    Error(Format(kIncludeTooDeep, {name, kMaxIncludeDepth}));
    return false;
  }
  if (!OnInclude) return false;
  String text;
  if (!OnInclude(name, text)) return false;
  PushText(text, name);
  return true;
}

bool TPascalPreprocessor::EvaluateExpression(TPascalTokenizer& body) {
  TBooleanExpressionEvaluator evaluator(body);
  evaluator.OnAtom = [this](const String& atom) { return AtomValue(atom); };
  // A malformed expression evaluates to false, even after a NOT, so the ELSE branch of its $IF
  // becomes the active one.
  return evaluator.Evaluate();
}

bool TPascalPreprocessor::AtomValue(const String& atom) const {
  const String a = UpperCase(WithoutBlanks(atom));
  static constexpr StringView kDefined = u"DEFINED(";
  if (a.starts_with(kDefined)) {
    StringView name = StringView(a).substr(kDefined.size());
    if (!name.empty() && name.back() == u')') name.remove_suffix(1);
    const String trimmed = Trim(name);
    return !trimmed.empty() && context_.IsDefined(trimmed);
  }
  if (a == u"TRUE") return true;
  // Texts in this list count as true as they stand, compared without blanks or case. They come
  // before the version test, so a listed comparison holds whatever the current version is.
  const TStringList& expressions = context_.IfExpressionList();
  for (int i = 0; i < expressions.Count(); ++i) {
    const String e = WithoutBlanks(expressions.Get(i));
    if (!e.empty() && AnsiSameText(e, a)) return true;
  }
  static constexpr StringView kVersion = u"COMPILERVERSION";
  if (a.starts_with(kVersion)) {
    StringView rest = StringView(a).substr(kVersion.size());
    // The two-character operators must come first: "<=18" would otherwise match "<" and leave
    // "=18", which is no number.
    static constexpr StringView kOperators[] = {u"<=", u"<>", u">=", u"<", u"=", u">"};
    for (StringView op : kOperators) {
      if (!rest.starts_with(op)) continue;
      double number = 0;
      // An operand that is no finite number, or is zero, makes the comparison false for each
      // operator, "<>" included.
      if (!TryStrToFloat(rest.substr(op.size()), number) || !std::isfinite(number) || number == 0) return false;
      const double v = context_.CompilerVersionNumber();
      if (op == u"<=") return v <= number;
      if (op == u"<>") return v != number;
      if (op == u">=") return v >= number;
      if (op == u"<") return v < number;
      if (op == u"=") return v == number;
      return v > number;
    }
  }
  return false;
}

// Returns true when the directive is used up and the caller should not see it: conditionals, and
// includes whose text was pushed. Switches, defines and unknown words return false, so they are
// also passed on as tokens while code is active.
bool TPascalPreprocessor::ProcessDirective() {
  String body;
  {
    StringView t;
    if (!StripDirectiveDelimiters(Tokenizer().TokenText(), t)) return false;
    body = String(t);
  }
  if (body.size() < 2) return false;
  const String upper = UpperCase(body);
  if (ApplySwitchList(upper)) return false;
  if (body.size() < 3) return false;

  TPascalTokenizer words(body);
  words.SetNumberMode(true);
  words.SetTolerateInvalid(true);
  words.SetSkipKinds({TTokenKind::Comment});
  if (words.NextToken() != TTokenKind::Identifier) return false;
  const String word = UpperCase(words.TokenText());
  // Below this version IF, ELSEIF and IFEND are not recognised and open, change or close no frame.
  const bool expressions = context_.CompilerVersion() >= kConditionalExpressionsVersion;

  if (word == u"ENDIF" || (expressions && word == u"IFEND")) {
    const bool wantIf = word == u"IFEND";
    // IFEND belongs to an $IF frame and ENDIF to the other kinds. The test for an empty stack must
    // come first, as back() needs a frame.
    if (conditions_.empty() || (conditions_.back().Kind == TConditionKind::If) != wantIf) {
      Error(kUnmatchedConditionalDefine);
    }
    // A mismatched closer still closes the innermost frame: the source most
    // likely means it to (ENDIF closes $IF in newer compilers), and keeping the
    // frame open would misplace every later conditional of the file.
    Pop();
    return true;
  }
  if (word == u"ELSE") {
    if (conditions_.empty()) {
      Error(kUnmatchedElse);
      return true;
    }
    // ELSE is active just when no earlier branch was. Marking the frame taken keeps a further ELSE
    // or ELSEIF of the same frame inactive.
    SetInnermost(!conditions_.back().Taken, true);
    return true;
  }
  if (expressions && word == u"ELSEIF") {
    if (conditions_.empty()) {
      Error(kUnmatchedElseIf);
      return true;
    }
    // After an ELSEIF of a frame that is not an $IF frame the branch is
    // still chosen as an ELSEIF would choose it.
    if (conditions_.back().Kind != TConditionKind::If) Error(kUnmatchedElseIf);
    // The expression is evaluated just while no branch has been taken. A true one marks the frame
    // taken, so in IF false, ELSEIF true, ELSE the last branch gets false.
    if (!conditions_.back().Taken) {
      const bool value = EvaluateExpression(words);
      SetInnermost(value, value);
    } else {
      SetInnermost(false, true);
    }
    return true;
  }
  if (word == u"IFDEF" || word == u"IFNDEF") {
    const bool negate = word == u"IFNDEF";
    const TConditionKind kind = negate ? TConditionKind::IfNDef : TConditionKind::IfDef;
    if (words.NextToken() == TTokenKind::Identifier) {
      const bool defined = context_.IsDefined(words.TokenText());
      Push(negate ? !defined : defined, kind);
    } else {
      // A malformed condition is false: its ELSE branch is the active one.
      Push(false, kind);
      Error(negate ? kBadIfndefCondition : kBadIfdefCondition);
    }
    return true;
  }
  if (word == u"IFOPT") {
    bool ok = false;
    bool value = false;
    // The size and letter tests refuse identifiers such as "_" or a longer word, which then count
    // as a malformed condition.
    if (words.NextToken() == TTokenKind::Identifier && words.TokenText().size() == 1 &&
        LetterIndex(words.TokenText()[0]) >= 0) {
      const Char letter = words.TokenText()[0];
      if (words.NextToken() == TTokenKind::Symbol && (words.TokenText() == u"+" || words.TokenText() == u"-")) {
        ok = true;
        value = context_.GetSwitch(letter) == (words.TokenText() == u"+" ? 1 : 0);
      }
    }
    // The frame is pushed before the error is reported, so that when OnError returns, the matching
    // ENDIF still finds a frame to close.
    Push(ok && value, TConditionKind::IfOpt);
    if (!ok) Error(kBadIfoptCondition);
    return true;
  }
  if (expressions && word == u"IF") {
    Push(EvaluateExpression(words), TConditionKind::If);
    return true;
  }

  // Everything else applies to active code only.
  if (!active_) return false;
  if (word == u"DEFINE" || word == u"UNDEF") {
    // Without an identifier after the word nothing changes.
    if (words.NextToken() == TTokenKind::Identifier) context_.SetDefined(words.TokenText(), word == u"DEFINE");
    return false;
  }
  if (word == u"INCLUDE" || word == u"I") {
    // The rest of the text after the word, in its own case.
    std::size_t p = 0;
    while (p < body.size() && body[p] <= u' ') ++p;
    // Takes the name from the raw text, as a file name need not be a single token. For "I 'a
    // b.inc'" p is 1, and Include trims and unquotes the rest.
    p += words.TokenText().size();
    return Include(StringView(body).substr(p < body.size() ? p : body.size()));
  }
  for (std::uint8_t letter = 0; letter < 26; ++letter) {
    // The second test keeps the letters without a long name, stored as empty strings, from
    // matching.
    if (word == kLongSwitchNames[letter] && kLongSwitchNames[letter][0] != 0) {
      ApplyLongSwitch(letter, words);
      break;
    }
  }
  return false;
}

}  // namespace qor
