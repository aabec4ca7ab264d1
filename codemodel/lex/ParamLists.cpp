/*
 * Turns parameter list text into TParam objects and back, for Pascal and C#, and derives
 * signatures for comparing lists. SetText picks the parser for the list's language; the parser
 * clears the list and adds parameters as it reads, and GetText writes them out in a uniform style.
 * The Pascal parser gathers a group of names and cuts type and default from the line by column,
 * while the C# parser reads token by token with the tokenizer helper. Each parameter points back
 * to its list, so that a change reaches the cached signatures. The free routines at the end wrap a
 * temporary list; those that return names, types or signatures fall back to the given text when it
 * cannot be parsed.
 */
#include "codemodel/lex/ParamLists.h"

#include <algorithm>
#include <array>

#include "codemodel/base/CodeModelTypes.h"
#include "codemodel/base/DataTypes.h"
#include "codemodel/lex/CSharpTokenizer.h"
#include "codemodel/lex/PascalTokenizer.h"
#include "foundation/core/QoExceptions.h"
#include "foundation/core/UserQuestions.h"
#include "platform/rtl/system/SysUtils.h"

namespace qor {

namespace {

constexpr TSourceLanguageKind kPascal = TSourceLanguageKind::lanPascal;
constexpr TSourceLanguageKind kCSharp = TSourceLanguageKind::lanCSharp;

// Indexed by the numeric value of TParamModifier, in both directions: ParamModifierToStr looks up
// by it and StrToParamModifier casts the index back. The order must follow the enum.
constexpr std::array<const Char*, 8> kModifierKeywords = {u"",    u"const",  u"var",  u"out",
                                                          u"ref", u"params", u"this", u"constref"};

// Every language other than C# is treated as Pascal.
TSourceLanguageKind ListLanguageOf(TSourceLanguageKind language) { return language == kCSharp ? kCSharp : kPascal; }

bool IsBlank(StringView s) {
  return std::all_of(s.begin(), s.end(), [](Char c) { return c <= u' '; });
}

// Asked at each use, not stored, so a change of the language mode affects existing parameters too.
bool CSharpDefaultsSupported() { return CSharpLanguageMode() >= clmCSharp4; }

[[noreturn]] void RaiseIndexError(int index) { throw EListError(Format(u"List index out of bounds (%d)", {index})); }

// The trimmed text of line between the 1-based columns from (inclusive) and
// to (exclusive), both clamped to the line.
String CutColumns(const String& line, int from, int to) {
  // The type long long keeps len + 1 from overflowing, and clamping makes wild columns harmless.
  // For "A: Integer" and the columns 3 to 11, a is 2 and b is 10, the cut is " Integer" and the
  // result "Integer". A reversed or empty range gives an empty string.
  const long long len = static_cast<long long>(line.size());
  const long long a = std::clamp<long long>(from, 1, len + 1) - 1;
  const long long b = std::clamp<long long>(to, 1, len + 1) - 1;
  if (b <= a) return String();
  return Trim(StringView(line).substr(static_cast<std::size_t>(a), static_cast<std::size_t>(b - a)));
}

// A Pascal text spanning several lines (or holding a "//" comment) as one
// line: each line without its "//" comment, trimmed, the non-empty ones
// joined by a blank. Types and defaults are cut from a single line, so
// every parameter keeps its own type; the dropped comments cannot swallow
// the parameters after them.
String JoinPascalLines(StringView text) {
  // Works in two passes. The tokenizer first finds where real line comments start, so a "//"
  // inside a string is not taken for one; then the lines are cut and joined. "A: Integer; // x"
  // followed by "B: Byte" has its cut at column 13, keeps 12 characters of the first line and
  // becomes "A: Integer; B: Byte".
  TStringList lines;
  lines.SetText(text);
  std::vector<int> cuts(static_cast<std::size_t>(lines.Count()), 0);  // 1-based column of a "//", 0: none
  {
    TPascalTokenizer tokenizer(lines);
    tokenizer.SetTolerateInvalid(true);
    tokenizer.SetTrackComments(true);
    while (tokenizer.NextToken() != TTokenKind::End) {
      if (tokenizer.TokenKind() != TTokenKind::Comment || tokenizer.CommentStyle() != TCommentStyle::Line) continue;
      const int line = tokenizer.LineNo() - 1;
      if (line >= 0 && line < lines.Count()) cuts[static_cast<std::size_t>(line)] = tokenizer.CommentColumn();
    }
  }
  String joined;
  for (int i = 0; i < lines.Count(); ++i) {
    String line = lines[i];
    const int cut = cuts[static_cast<std::size_t>(i)];
    // The column is 1-based, so column - 1 characters remain. The test makes sure that resize
    // never lengthens the line.
    if (cut > 0 && static_cast<std::size_t>(cut) <= line.size() + 1) line.resize(static_cast<std::size_t>(cut) - 1);
    const String piece = Trim(line);
    if (piece.empty()) continue;
    if (!joined.empty()) joined += u' ';
    joined += piece;
  }
  return joined;
}

// A cheap test that may say yes too often: a "//" inside a string also counts, and JoinPascalLines
// then finds no comment to cut there.
bool NeedsJoin(StringView text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const Char c = text[i];
    if (c == u'\r' || c == u'\n') return true;
    if (c == u'/' && i + 1 < text.size() && text[i + 1] == u'/') return true;
  }
  return false;
}

// Tells names from numbers among the words the Pascal parser sees. "&" is allowed because Pascal
// uses it to escape keywords as names, and characters above 127 are accepted without a closer
// look.
bool IsNameStart(Char c) {
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_' || c == u'&' || c > 127;
}

// The modifier a Pascal word stands for, pmNone when none.
TParamModifier PascalModifierWord(StringView word) {
  if (SameText(word, u"const")) return pmConst;
  if (SameText(word, u"var")) return pmVar;
  if (SameText(word, u"out")) return pmOut;
  if (SameText(word, u"constref")) return pmConstRef;
  return pmNone;
}

template <class Part>
String JoinRange(const std::vector<std::unique_ptr<TParam>>& items, int first, int last, Part part) {
  // Clamping last to at least first makes a reversed or outlying range give an empty string
  // instead of an error.
  const int n = static_cast<int>(items.size());
  first = std::clamp(first, 0, n);
  last = std::clamp(last, first, n);
  String s;
  for (int i = first; i < last; ++i) {
    if (i > first) s += u", ";
    s += part(*items[static_cast<std::size_t>(i)]);
  }
  return s;
}

}  // namespace

// ---- modifiers -------------------------------------------------------------------------

String ParamModifierToStr(TParamModifier modifier) {
  // A value outside the table gives an empty string, the same as pmNone.
  const auto index = static_cast<std::size_t>(modifier);
  return index < kModifierKeywords.size() ? String(kModifierKeywords[index]) : String();
}

// The comparison is exact, so "Const" gives pmNone here, whereas PascalModifierWord ignores case.
// The loop starts at 1 because entry 0 is the empty word.
TParamModifier StrToParamModifier(StringView s) {
  for (std::size_t i = 1; i < kModifierKeywords.size(); ++i) {
    if (s == kModifierKeywords[i]) return static_cast<TParamModifier>(i);
  }
  return pmNone;
}

// ---- TParam --------------------------------------------------------------------------------

TParam::~TParam() = default;

// The owner keeps signatures built from its parameters, so a setter that stores a new value has to
// end here. A parameter that is not in a list has nobody to notify.
void TParam::Changed() {
  if (owner_ != nullptr) owner_->Changed();
}

void TParam::SetName(String name) {
  name_ = std::move(name);
  Changed();
}

void TParam::SetModifier(TParamModifier modifier) {
  modifier_ = modifier;
  Changed();
}

void TParam::SetTypeName(String typeName) {
  typeName_ = std::move(typeName);
  Changed();
}

// Stores without checking. It is kept apart from SetDefaultValue so that a default can be cleared
// without tokenizing.
void TParam::StoreDefaultValue(const String& s) {
  defaultValue_ = Trim(s);
  Changed();
}

// The check comes first, so when it throws the previous default is still in place.
void TParam::SetDefaultValue(const String& s) {
  CheckDefaultValue(s);
  StoreDefaultValue(s);
}

// A lexical check only: any text without an Invalid token passes, whether or not it is an
// expression. An unterminated string fails. Blank text is valid because it means no default.
bool TParam::IsValidDefaultValue(const String& s) const {
  if (IsBlank(s)) return true;
  std::unique_ptr<TQoBaseTokenizer> tokenizer = CreateLanguageTokenizer(nullptr, s, Language());
  for (;;) {
    const TTokenKind kind = tokenizer->NextToken();
    if (kind == TTokenKind::End) return true;
    if (kind == TTokenKind::Invalid) return false;
  }
}

void TParam::CheckDefaultValue(const String& s) const {
  if (!IsValidDefaultValue(s)) throw EParamListError(Format(kIllegalDefaultValue, {s}));
}

// An empty type name, as in the Pascal parameter "const A", is replaced by "&" so that untyped
// parameters get a key as well. Spacing is normalized first, so that layout does not influence the
// code.
String TParam::TypeKey() const {
  const TSourceLanguageKind language = Language();
  const String normalized =
      NormalizeTokenSpacing(typeName_.empty() ? StringView(u"&") : StringView(typeName_), language);
  return DataTypeCode(language, normalized);
}

// Built on the signature, not on the declared text: the result is the type key, "=" and the
// default, without the parameter's name.
String TParam::DeclarationWithDefault() const {
  String s = GetSignature();
  if (HasDefault()) {
    s += u'=';
    s += defaultValue_;
  }
  return s;
}

String TParam::GetArgumentText() const { return name_; }

// Ignores case, as Pascal does; TCSharpParam overrides it with an exact comparison.
bool TParam::SameName(StringView s) const { return AnsiSameText(name_, s); }

bool TParam::SupportsDefaults() const { return true; }

// Decides whether two neighbours can share one type in Pascal text. The plain comparison is a
// shortcut; types that differ as strings are compared token by token. Names and defaults play no
// part, so GroupEnd checks defaults itself.
bool TParam::SameGroup(const TParam& other) const {
  if (modifier_ != other.modifier_) return false;
  if (typeName_ == other.typeName_) return true;
  return SameTokens(typeName_, other.typeName_, Language());
}

// ---- TPascalParam --------------------------------------------------------------------------

String TPascalParam::GetSignature() const { return TypeKey(); }

String TPascalParam::GetDeclaration() const {
  String s = ParamModifierToStr(Modifier());
  if (!s.empty()) s += u' ';
  s += Name();
  if (!TypeName().empty()) {
    s += u": ";
    s += TypeName();
  }
  if (HasDefault()) {
    s += u" = ";
    s += DefaultValue();
  }
  return s;
}

// ---- TCSharpParam --------------------------------------------------------------------------

String TCSharpParam::GetSignature() const {
  // "out", "ref" and "this" become part of the signature, so "ref int" and "int" give different
  // keys. "params" is left out, which makes such a parameter equal to one with the same array
  // type.
  const TParamModifier m = Modifier();
  if (m == pmOut || m == pmRef || m == pmThis) return ParamModifierToStr(m) + u':' + TypeKey();
  return TypeKey();
}

// While the language mode has no default values, a non-blank text is ignored without an error and
// the stored value stays; blank text still clears it.
void TCSharpParam::SetDefaultValue(const String& s) {
  if (SupportsDefaults()) {
    TParam::SetDefaultValue(s);
  } else if (IsBlank(s)) {
    StoreDefaultValue(String());
  }
}

// C# wants "out" and "ref" repeated at the call, so they belong to the argument text; the other
// modifiers do not.
String TCSharpParam::GetArgumentText() const {
  const TParamModifier m = Modifier();
  if (m == pmOut || m == pmRef) return ParamModifierToStr(m) + u' ' + Name();
  return Name();
}

bool TCSharpParam::SameName(StringView s) const { return Name() == s; }

bool TCSharpParam::SupportsDefaults() const { return CSharpDefaultsSupported(); }

String TCSharpParam::GetDeclaration() const {
  String s = ParamModifierToStr(Modifier());
  if (!s.empty()) s += u' ';
  if (!TypeName().empty()) {
    s += TypeName();
    s += u' ';
  }
  s += Name();
  // A stored default is kept but not written while the language mode does not support it, so it
  // shows up again when the mode changes.
  if (HasDefault() && SupportsDefaults()) {
    s += u" = ";
    s += DefaultValue();
  }
  return s;
}

// ---- TParamList ----------------------------------------------------------------------------

TParamList::TParamList(TSourceLanguageKind language) : language_(ListLanguageOf(language)) {}

TParamList::~TParamList() = default;

// Takes ownership and clamps the index, so any value is accepted. The raw pointer is taken before
// the move and remains usable as long as the parameter is in the list, because growing the vector
// moves only the unique_ptr objects.
TParam* TParamList::Adopt(int index, std::unique_ptr<TParam> param) {
  index = std::clamp(index, 0, Count());
  param->owner_ = this;
  TParam* p = param.get();
  items_.insert(items_.begin() + index, std::move(param));
  Changed();
  return p;
}

TParam* TParamList::Insert(int index, TParamModifier modifier, const String& name, const String& typeName,
                           const String& defaultValue) {
  // The fields are written directly because the parameter has no owner to notify yet; Adopt
  // reports the change once for all of them. The default goes through SetDefaultValue so that the
  // check and the C# language mode apply.
  std::unique_ptr<TParam> param = CreateParam(language_);
  param->modifier_ = modifier;
  param->name_ = name;
  param->typeName_ = typeName;
  TParam* p = Adopt(index, std::move(param));
  if (!defaultValue.empty()) p->SetDefaultValue(defaultValue);
  return p;
}

TParam* TParamList::Add(TParamModifier modifier, const String& name, const String& typeName,
                        const String& defaultValue) {
  return Insert(Count(), modifier, name, typeName, defaultValue);
}

TParam* TParamList::InsertParam(int index, std::unique_ptr<TParam> param) {
  if (!param) throw EInvalidOperation(u"No parameter to insert");
  // The list parses, writes and compares in one language, so a parameter of the other kind is
  // refused.
  if (param->Language() != language_) throw EInvalidOperation(u"Parameter of another language");
  return Adopt(index, std::move(param));
}

// Parameters are recreated through Add, not shared, so the copies are of this list's language even
// when the other list differs.
void TParamList::AddList(const TParamList& other) {
  if (&other == this) {
    // Adding to items_ while iterating over it would invalidate the iterators, and an open end
    // would never be reached. The count is therefore fixed first: a list of 2 becomes 4.
    const int n = Count();
    for (int i = 0; i < n; ++i) {
      const TParam& p = *items_[static_cast<std::size_t>(i)];
      const String name = p.Name(), type = p.TypeName(), def = p.DefaultValue();
      Add(p.Modifier(), name, type, def);
    }
    return;
  }
  for (const auto& p : other.items_) Add(p->Modifier(), p->Name(), p->TypeName(), p->DefaultValue());
}

void TParamList::Delete(int index) {
  if (index < 0 || index >= Count()) RaiseIndexError(index);
  items_.erase(items_.begin() + index);
  Changed();
}

void TParamList::Clear() {
  items_.clear();
  // The flags describe the text that was parsed, so they go together with the parameters.
  hasAttributes_ = false;
  hasDirectives_ = false;
  Changed();
}

TParam* TParamList::GetParam(int index) const {
  if (index < 0 || index >= Count()) RaiseIndexError(index);
  return items_[static_cast<std::size_t>(index)].get();
}

// SameName is virtual, so the search ignores case in a Pascal list and respects it in a C# list.
// The first match wins, and -1 means none.
int TParamList::Find(StringView name) const {
  for (int i = 0; i < Count(); ++i) {
    if (items_[static_cast<std::size_t>(i)]->SameName(name)) return i;
  }
  return -1;
}

// Returns Count() when no parameter has a default, so 0 up to the result is the range in front of
// the first default in either case.
int TParamList::FirstDefaultIndex() const {
  for (int i = 0; i < Count(); ++i) {
    if (items_[static_cast<std::size_t>(i)]->HasDefault()) return i;
  }
  return Count();
}

// Returns the index behind the run of parameters that can be written with one type. A parameter
// with a default stands alone, since Pascal allows a default only for a single name. For "A, B:
// Integer; C: Integer = 1" the group at 0 ends at 2 and the group at 2 ends at 3.
int TParamList::GroupEnd(int start) const {
  const int n = Count();
  start = std::clamp(start, 0, n);
  if (start == n) return n;
  const TParam& head = *items_[static_cast<std::size_t>(start)];
  int i = start + 1;
  if (head.HasDefault()) return i;
  while (i < n) {
    const TParam& p = *items_[static_cast<std::size_t>(i)];
    if (p.HasDefault() || !head.SameGroup(p)) break;
    ++i;
  }
  return i;
}

String TParamList::GetNamesRange(int first, int last) const {
  return JoinRange(items_, first, last, [](const TParam& p) { return p.GetArgumentText(); });
}

String TParamList::GetTypesRange(int first, int last) const {
  return JoinRange(items_, first, last, [](const TParam& p) { return p.TypeName(); });
}

// Builds both signatures together and caches them until keysValid_ is cleared. An empty list gives
// "+", and two parameters give "+k1+k2", since the strings start with "+" and another one precedes
// each further key. Only the second string gets "=" and the default.
void TParamList::FillKeys() const {
  if (keysValid_) return;
  signature_.assign(u"+");
  signatureWithDefaults_.assign(u"+");
  for (std::size_t i = 0; i < items_.size(); ++i) {
    if (i > 0) {
      signature_ += u'+';
      signatureWithDefaults_ += u'+';
    }
    const TParam& p = *items_[i];
    const String key = p.GetSignature();
    signature_ += key;
    signatureWithDefaults_ += key;
    if (p.HasDefault()) {
      signatureWithDefaults_ += u'=';
      signatureWithDefaults_ += p.DefaultValue();
    }
  }
  keysValid_ = true;
}

// The reference points into the cache, whose text is rewritten by the next fill after a change.
// Copy it to keep it longer.
const String& TParamList::GetSignature() const {
  FillKeys();
  return signature_;
}

const String& TParamList::GetSignatureWithDefaults() const {
  FillKeys();
  return signatureWithDefaults_;
}

// Writes one group per round and continues at its end. Grouping depends on the parameters and not
// on how they were typed, so "A: Byte; B: Byte" comes back as "A, B: Byte". The head's modifier,
// type and default stand for the whole group.
String TParamList::GetPascalText() const {
  String s;
  const int n = Count();
  for (int i = 0; i < n;) {
    const int end = GroupEnd(i);
    const TParam& head = *items_[static_cast<std::size_t>(i)];
    if (!s.empty()) s += u"; ";
    const String modifier = ParamModifierToStr(head.Modifier());
    if (!modifier.empty()) {
      s += modifier;
      s += u' ';
    }
    for (int j = i; j < end; ++j) {
      if (j > i) s += u", ";
      s += items_[static_cast<std::size_t>(j)]->Name();
    }
    if (!head.TypeName().empty()) {
      s += u": ";
      s += head.TypeName();
    }
    if (head.HasDefault()) {
      s += u" = ";
      s += head.DefaultValue();
    }
    i = end;
  }
  return s;
}

String TParamList::GetCSharpText() const {
  return JoinRange(items_, 0, Count(), [](const TParam& p) { return p.GetDeclaration(); });
}

String TParamList::GetText() const { return language_ == kCSharp ? GetCSharpText() : GetPascalText(); }

// Replaces the contents. The parser clears the list first and adds parameters while reading, so
// after an exception the list holds what was read up to the error and not its former contents.
void TParamList::SetText(StringView text) {
  if (language_ == kCSharp) {
    TCSharpParamParser parser(*this);
    parser.Parse(text);
  } else {
    TPascalParamParser parser(*this);
    parser.Parse(text);
  }
}

// The parsers skip attributes and directives and leave only these flags behind, so text generated
// from the list would lose them. Call this before replacing source text with GetText.
void TParamList::CheckCanReformat() const {
  if (hasAttributes_) throw EParamListError(kCannotReformatParamList);
  if (hasDirectives_) throw EParamListError(kCannotReformatParamListDirectives);
}

// ---- parsers -----------------------------------------------------------------------------------

void TParamParser::RaiseIllegal() const {
  // Quotes the text as it was passed to Parse, not the joined line, so text_ must be set before
  // anything can fail.
  String msg = kIllegalParamList;
  msg += u'\r';
  msg += text_;
  throw EParamListError(msg);
}

// Pascal ---------------------------------------------------------------------------------------

void TPascalParamParser::EndGroup(const TPascalTokenizer& tokenizer, int endColumn) {
  // The parser has taken the word for a modifier, but no name followed, so the word itself is the
  // name.
  if (names_.empty() && modifierIsName_) {
    // "out: Integer", "constref; ...": a parameter called out or constref.
    names_.push_back(modifierWord_);
    modifier_ = pmNone;
  }
  String typeName;
  String defaultValue;
  if (inType_) {
    // Type and default come from the raw line by column, which keeps literals and inner spacing as
    // written. This works only because Parse has joined the text into a single line.
    const String& line = tokenizer.Line();
    // For "A: Integer = 5" the type starts at column 3, "=" is at 12 and the end is 15, so the
    // cuts give "Integer" and "5". A missing type or default is an error.
    if (equalsColumn_ > 0) {
      typeName = CutColumns(line, typeStart_, equalsColumn_);
      defaultValue = CutColumns(line, equalsColumn_ + 1, endColumn);
      if (defaultValue.empty()) RaiseIllegal();
    } else {
      typeName = CutColumns(line, typeStart_, endColumn);
    }
    if (typeName.empty()) RaiseIllegal();
  }
  // A type or modifier without a name is an error. A group with nothing in it passes and adds
  // nothing, which is how a trailing ";" is accepted.
  if (names_.empty() && (inType_ || modifier_ != pmNone)) RaiseIllegal();
  for (const String& name : names_) list_.Add(modifier_, name, typeName, defaultValue);
  names_.clear();
  inType_ = false;
  modifier_ = pmNone;
  modifierIsName_ = false;
  directiveAfterModifier_ = false;
  modifierWord_.clear();
  equalsColumn_ = 0;
  typeStart_ = tokenizer.Column();
}

// Runs as a small state machine. Before the ":" it collects an optional modifier and the names;
// behind it, with inType_ set, it only notes the column of the first "=" and waits for ";". State
// is reset at the start because an earlier Parse may have ended in an exception.
void TPascalParamParser::Parse(StringView text) {
  text_ = String(text);
  list_.Clear();
  modifier_ = pmNone;
  modifierIsName_ = false;
  directiveAfterModifier_ = false;
  modifierWord_.clear();
  inType_ = false;
  typeStart_ = 1;
  equalsColumn_ = 0;
  names_.clear();

  const String joined = NeedsJoin(text) ? JoinPascalLines(text) : String();
  // The join is empty when none was needed or when nothing but comments was found; the given text
  // is scanned in both cases.
  TPascalTokenizer tokenizer(joined.empty() ? text : StringView(joined));
  tokenizer.SetSkipKinds({TTokenKind::Comment, TTokenKind::Literal, TTokenKind::Reserved});

  for (;;) {
    const TTokenKind kind = tokenizer.NextToken();
    if (kind == TTokenKind::End) break;
    if (kind == TTokenKind::Directive) {
      list_.SetHasDirectives(true);
      if (modifier_ != pmNone && names_.empty()) directiveAfterModifier_ = true;
      continue;
    }
    if (kind == TTokenKind::Identifier) {
      // Words in a type or default are not examined, since EndGroup cuts them by column.
      if (inType_) continue;
      const String& word = tokenizer.TokenText();
      const TParamModifier m = PascalModifierWord(word);
      if (m != pmNone && modifier_ != pmNone && names_.empty() && directiveAfterModifier_) {
        // "{$IFDEF X}constref{$ELSE}const{$ENDIF} A": the branches'
        // modifiers stand for one; the first is kept.
        continue;
      }
      if (m != pmNone && modifier_ == pmNone && names_.empty()) {
        modifier_ = m;
        // These two words can also be parameter names. Whether one is a modifier or a name shows
        // only at the next symbol, so modifierWord_ keeps the spelling for that case.
        modifierIsName_ = m == pmOut || m == pmConstRef;
        modifierWord_ = word;
      } else if (m == pmConst || m == pmVar || !IsNameStart(word[0])) {
        RaiseIllegal();  // reserved words and numbers are no names
      } else {
        names_.push_back(word);
      }
      continue;
    }
    if (kind != TTokenKind::Symbol) continue;
    const String& symbol = tokenizer.TokenText();
    if (inType_) {
      if (symbol == u";") {
        EndGroup(tokenizer, tokenizer.TokenColumn());
      } else if (symbol == u"=" && equalsColumn_ == 0) {
        // Only the first "=" separates type and default; a later one belongs to the default, as in
        // "A: Boolean = 1 = 2".
        equalsColumn_ = tokenizer.TokenColumn();
      }
      continue;
    }
    if (symbol == u",") {
      if (names_.empty() && modifierIsName_) {
        // "out, b: Integer": out is the first name.
        names_.push_back(modifierWord_);
        modifier_ = pmNone;
        modifierIsName_ = false;
        directiveAfterModifier_ = false;
      }
    } else if (symbol == u":") {
      inType_ = true;
      typeStart_ = tokenizer.Column();
    } else if (symbol == u";") {
      EndGroup(tokenizer, tokenizer.TokenColumn());
    } else if (symbol == u"[") {
      // The attribute's content is dropped and only the flag remembers it. Nested brackets are
      // counted so that the matching "]" ends the skip.
      list_.SetHasAttributes(true);
      int depth = 1;
      while (depth > 0) {
        const TTokenKind k = tokenizer.NextToken();
        if (k == TTokenKind::End) break;
        if (k != TTokenKind::Symbol) continue;
        if (tokenizer.TokenText() == u"[")
          ++depth;
        else if (tokenizer.TokenText() == u"]")
          --depth;
      }
    } else {
      RaiseIllegal();
    }
  }
  // The last group has no ";" behind it, so it is closed here with the column where the text ends.
  EndGroup(tokenizer, tokenizer.Column());
}

// C# ------------------------------------------------------------------------------------------------

// The context is bound to the tokenizer before the tokenizer is built; it
// first reads it once the constructor has run.
TCSharpParamParser::TCSharpParamParser(TParamList& list)
    : TParamParser(list), TDefaultTokenizerContext(tokenizer_), tokenizer_(StringView()) {}

TCSharpParamParser::~TCSharpParamParser() = default;

// Reports the helper's errors as an illegal list. RaiseIllegal throws, which meets the helper's
// demand that Error does not return.
void TCSharpParamParser::Error(const String&) { RaiseIllegal(); }

String TCSharpParamParser::NormalizeText(const String& s) { return NormalizeTokenSpacing(s, kCSharp); }

// Expects "=" as the current token and stops at a comma outside brackets or at the end of the
// text, leaving that token for Parse to examine. In "= F(1, 2), int b" the "(" raises depth to 1,
// so the first comma is passed over and the second one ends the value.
String TCSharpParamParser::ReadDefaultValue() {
  TCSharpTokenizer& t = tokenizer_;
  t.StartMark();
  t.SetTolerateInvalid(true);
  int depth = 0;
  for (;;) {
    const TTokenKind kind = t.NextToken();
    if (kind == TTokenKind::End) break;
    if (kind == TTokenKind::Invalid) RaiseIllegal();
    if (kind != TTokenKind::Symbol) continue;
    const String& symbol = t.TokenText();
    if (symbol == u"," && depth == 0) break;
    const Char c = symbol[0];
    if (c == u'(' || c == u'[' || c == u'{') {
      ++depth;
    } else if ((c == u')' || c == u']' || c == u'}') && depth > 0) {
      --depth;
    }
  }
  t.SetTolerateInvalid(false);
  String value = t.GetMarkedText(false);
  // Catches "int a =" and "int a = , int b", where nothing follows the "=".
  if (IsBlank(value)) RaiseIllegal();
  return value;
}

// Reads one parameter per round: attributes, modifier, type with suffix, name and default, then a
// comma or the end. For "ref A.B[] x, int y" the first round has modifier pmRef, type "A.B[]" and
// name "x".
void TCSharpParamParser::Parse(StringView text) {
  text_ = String(text);
  list_.Clear();
  // A previous Parse that ended in an exception may have left its helper behind, so it is dropped
  // before the tokenizer gets new text.
  helper_.reset();
  tokenizer_.SetText(text);
  tokenizer_.SetSkipKinds({TTokenKind::Comment, TTokenKind::Directive, TTokenKind::Literal, TTokenKind::Reserved});
  // The parser is the helper's context; it outlives the helper.
  helper_ = CreateCSharpTokenizerHelper(
      tokenizer_, std::shared_ptr<ITokenizerContext>(std::shared_ptr<void>(), static_cast<ITokenizerContext*>(this)));
  TCSharpTokenizer& t = tokenizer_;

  bool afterComma = false;
  for (;;) {
    TTokenKind kind = t.NextToken();
    if (kind == TTokenKind::End) {
      // Empty text is an empty list, but nothing after a comma is an error. The flag is never
      // reset because the loop starts another round only behind a comma.
      if (afterComma) RaiseIllegal();
      break;
    }
    while (t.TokenIs(u"[")) {
      // Stops on the closing "]", so the NextToken below moves on to the next attribute or to the
      // parameter itself.
      helper_->SkipSquareBrackets(1);
      list_.SetHasAttributes(true);
      kind = t.NextToken();
    }
    if (kind != TTokenKind::Identifier) RaiseIllegal();
    TParamModifier modifier = pmNone;
    // A reference to the tokenizer's text, so it is compared with all modifiers before the next
    // token is read. Unlike in Pascal, none of these words can also be a plain name.
    const String& word = t.TokenText();
    if (word == u"out")
      modifier = pmOut;
    else if (word == u"params")
      modifier = pmParams;
    else if (word == u"ref")
      modifier = pmRef;
    else if (word == u"this")
      modifier = pmThis;
    if (modifier != pmNone && t.NextToken() != TTokenKind::Identifier) RaiseIllegal();

    String typeName = helper_->ReadTypeName();
    const String suffix = helper_->ReadTypeSuffix(true);
    if (!suffix.empty()) typeName += NormalizeTokenSpacing(suffix, kCSharp);
    if (t.TokenKind() != TTokenKind::Identifier) RaiseIllegal();
    // Added without its default, which follows in the text; SetDefaultValue then applies the check
    // and the language mode.
    TParam* param = list_.Add(modifier, t.TokenText(), typeName);

    kind = t.NextToken();
    if (t.TokenIs(u"=")) {
      param->SetDefaultValue(ReadDefaultValue());
      // ReadDefaultValue has moved on, so the kind read before it is outdated.
      kind = t.TokenKind();
    }
    if (kind == TTokenKind::End) break;
    if (!t.TokenIs(u",")) RaiseIllegal();
    afterComma = true;
  }
  helper_.reset();
}

// ---- free routines -----------------------------------------------------------------------------

std::unique_ptr<TParamList> ParseParamList(StringView text, TSourceLanguageKind language) {
  auto list = std::make_unique<TParamList>(language);
  list->SetText(text);
  return list;
}

std::unique_ptr<TParam> CreateParam(TSourceLanguageKind language) {
  if (language == kCSharp) return std::make_unique<TCSharpParam>();
  return std::make_unique<TPascalParam>();
}

// For display, so any Exception gives back the text unchanged instead of failing. ParamTypes
// follows the same pattern.
String ParamNames(StringView text, TSourceLanguageKind language) {
  if (IsBlank(text)) return String();
  try {
    return ParseParamList(text, language)->GetNamesText();
  } catch (const Exception&) {
    return String(text);
  }
}

String ParamTypes(StringView text, TSourceLanguageKind language) {
  if (IsBlank(text)) return String();
  try {
    return ParseParamList(text, language)->GetTypesText();
  } catch (const Exception&) {
    return String(text);
  }
}

String ParamSignature(StringView text, TSourceLanguageKind language) {
  // "+" is also what an empty list yields, so blank text gets the right key without parsing. Text
  // that cannot be parsed gets "+" and itself, which still allows a comparison.
  if (IsBlank(text)) return u"+";
  try {
    return ParseParamList(text, language)->GetSignature();
  } catch (const Exception&) {
    return String(u"+").append(text);
  }
}

String ParamSignatureWithDefaults(StringView text, TSourceLanguageKind language) {
  if (IsBlank(text)) return u"+";
  try {
    return ParseParamList(text, language)->GetSignatureWithDefaults();
  } catch (const Exception&) {
    return String(text);
  }
}

// Equal text is accepted without parsing, so even illegal lists can be equal. Otherwise both are
// parsed, and an exception reaches the caller. The generated texts are compared, so for Pascal "A:
// Byte; B: Byte" equals "A, B: Byte", while different names make the lists differ.
bool SameParamLists(const String& a, const String& b, TSourceLanguageKind language) {
  const String ta = Trim(a);
  const String tb = Trim(b);
  if (ta == tb) return true;
  if (ta.empty() || tb.empty()) return false;
  const auto la = ParseParamList(ta, language);
  const auto lb = ParseParamList(tb, language);
  return SameTokens(la->GetText(), lb->GetText(), la->Language());
}

void CheckParamList(String& text, TSourceLanguageKind language) {
  if (language == kCSharp) {
    CheckCSharpParamList(text);
  } else {
    CheckPascalParamList(text);
  }
}

// The text is changed only when the user agrees to remove the final ";". With No it stays and
// still parses, since the empty last group adds nothing; any other answer ends the operation
// through Abort.
void CheckPascalParamList(String& text) {
  String trimmed = TrimRight(text);
  if (!trimmed.empty() && trimmed.back() == u';') {
    switch (AskUser(kRemoveFinalSemicolon, TMsgDlgType::mtConfirmation, mbYesNoCancel)) {
      case mrYes:
        trimmed.pop_back();
        text = TrimRight(trimmed);
        break;
      case mrNo: break;
      default: Abort();
    }
  }
  // The list is thrown away; it is filled only so that an illegal text raises its exception.
  TParamList list(kPascal);
  list.SetText(text);
}

// Converts the parser's exception into EQoToolsException with the same message; exceptions of
// other types pass through unchanged.
void CheckCSharpParamList(const String& text) {
  try {
    TParamList list(kCSharp);
    list.SetText(text);
  } catch (const EParamListError& e) {
    throw EQoToolsException(e.Message());
  }
}

}  // namespace qor
