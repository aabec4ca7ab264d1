/*
 * Reads dotted names, type names, identifier paths and generic parameter lists from a Pascal
 * tokenizer, and renders parameter lists back to text. The readers share one tokenizer and work
 * from its current token. Name readers stop on the first token after the name, while the bracket
 * and parameter-list readers stop on the closer, which their caller then passes with Next.
 * Refusals go through Error, and the code after such a call relies on it not returning. Setting a
 * list from text runs the same parameter reader with a parser object as its context, so both
 * routes accept the same syntax.
 */
#include "codemodel/lex/PascalTokenizerHelpers.h"

#include <algorithm>

#include "codemodel/lex/PascalTokenizer.h"
#include "platform/rtl/system/SysUtils.h"

namespace qor {

// ---- TPascalTokenizerHelper ------------------------------------------------------------

TPascalTokenizerHelper::TPascalTokenizerHelper(TPascalTokenizer& tokenizer, std::shared_ptr<ITokenizerContext> context)
    : TTokenizerHelperBase(tokenizer, std::move(context)) {}

TPascalTokenizerHelper::~TPascalTokenizerHelper() = default;

// The current token is taken as the first part whatever its kind; a caller that needs an
// identifier there checks it first, as ReadQualifiedName does through PassIdent.
String TPascalTokenizerHelper::ReadDottedName() {
  String name = tokenizer_.TokenText();
  AppendDottedParts(name);
  return name;
}

// The loop test itself reads the token after each part, so the token that ends the name is already
// current on return: from "A" in "A.B.C;" name becomes "A.B.C" and ";" is current.
void TPascalTokenizerHelper::AppendDottedParts(String& name) {
  while (Next() == TTokenKind::Symbol && tokenizer_.TokenIs(u".")) {
    name += u'.';
    PassIdent();
    name += tokenizer_.TokenView();
  }
}

String TPascalTokenizerHelper::ReadQualifiedName() {
  PassIdent();
  return ReadDottedName();
}

void TPascalTokenizerHelper::ReadQualifiedNameInto(String& name) {
  PassIdent();
  name.assign(tokenizer_.TokenView());
  AppendDottedParts(name);
}

String TPascalTokenizerHelper::ReadTypeName() { return ReadDottedName(); }

void TPascalTokenizerHelper::ReadTypeNameInto(String& name) {
  name.assign(tokenizer_.TokenView());
  AppendDottedParts(name);
}

// Splitting changes the tokenizer: ">=" becomes a current ">" with "=" still to be read. Asking
// again about the same closer is harmless, as it then matches the plain ">"; ReadGenericParams
// does so after a constraint.
bool TPascalTokenizerHelper::AtAngleCloser() {
  if (tokenizer_.TokenIs(u">")) return true;
  if (tokenizer_.TokenIs(u">=")) {
    tokenizer_.SplitToken(1);
    return true;
  }
  return false;
}

// The callback only adjusts depth, and the run ends when the opener is balanced. In "<A<B, C>, D>"
// the first comma lies at depth 2, so count ends as 2.
String TPascalTokenizerHelper::ReadBracketed(Char open, Char close, bool keepMark, int* count) {
  return ReadBracketedRun(open, keepMark, count, [&](StringView t, int& depth) {
    if (t == u"[") {
      SkipSquareBrackets(1);
    } else if (t[0] == open) {
      ++depth;
    } else if (t[0] == close) {
      // ">=" closes like ">" followed by "=" (TFoo<T>=...).
      if (close == u'>' && t.size() > 1) tokenizer_.SplitToken(1);
      --depth;
    }
  });
}

void TPascalTokenizerHelper::SkipSquareBrackets(int depth) {
  SkipSquareRun(depth, [](StringView) {});
}

// Each turn of the outer loop reads one group, the names that share a constraint list. "<T, U:
// class; V>" takes two turns and returns 3, with ">" left current for the caller to pass. Without
// a list the same syntax is checked and only the number is returned.
int TPascalTokenizerHelper::ReadGenericParams(TGenericParamList* list) {
  int count = 0;
  for (;;) {
    // Attribute brackets before the group's first name.
    String attributes;
    Next();
    while (tokenizer_.TokenIs(u"[")) {
      // The mark collects the text inside the brackets, and the brackets are added back around it,
      // so "[A][B] T" gives "[A] [B]" once the last blank is dropped.
      tokenizer_.StartMark();
      SkipSquareBrackets(1);
      attributes += u'[';
      attributes += tokenizer_.GetMarkedText(false);
      attributes += u"] ";
      Next();
    }
    if (!attributes.empty()) attributes.pop_back();

    // The group's names.
    const int groupStart = list ? list->Count() : 0;
    bool first = true;
    for (;;) {
      if (tokenizer_.TokenKind() != TTokenKind::Identifier) Error();
      context_->ValidateName();
      // Only the group's first name carries the attributes; the names after it get an empty text.
      if (list) list->Add(first ? attributes : String(), tokenizer_.TokenText(), String());
      first = false;
      if (Next() != TTokenKind::Symbol) Error();
      ++count;
      if (!tokenizer_.TokenIs(u",")) break;
      Next();
    }

    // Constraints of the group.
    if (tokenizer_.TokenIs(u":")) {
      String constraints;
      for (;;) {
        if (Next() != TTokenKind::Identifier) Error();
        const String& word = tokenizer_.TokenText();
        // These two words are taken as single tokens; any other identifier is read as a type name,
        // which may have dots and, with the generics-aware helper, arguments.
        if (SameText(word, u"class") || SameText(word, u"record")) {
          constraints += word;
          Next();
        } else {
          constraints += ReadTypeName();
        }
        constraints += u", ";
        if (tokenizer_.TokenKind() != TTokenKind::Symbol) Error();
        if (tokenizer_.TokenIs(u",")) continue;
        if (tokenizer_.TokenIs(u";") || AtAngleCloser()) break;
        Error();
      }
      // Drops the ", " added after the last constraint. The loop is left only after at least one
      // was added, so there are always two characters to remove.
      constraints.resize(constraints.size() - 2);
      if (list) {
        // Every name of the group gets its own copy of the constraint text, which is what lets
        // GroupEnd join them again.
        for (int i = groupStart; i < list->Count(); ++i) list->GetItem(i).Constraints = constraints;
      }
    }

    if (tokenizer_.TokenKind() != TTokenKind::Symbol) Error();
    if (tokenizer_.TokenIs(u";")) continue;
    if (AtAngleCloser()) return count;
    Error();
  }
}

void TPascalTokenizerHelper::ReadIdentPath(TGenericIdentPath& path, bool rawArgs, bool stopAtReserved) {
  const bool generics = PascalGenerics.load(std::memory_order_relaxed);
  // Taken before any part is appended, so a reserved word can end the read only when the caller
  // passed in an empty path.
  const bool pathWasEmpty = path.empty();
  // Most paths have one or two parts (Name, Class.Name).
  if (path.capacity() < 2) path.reserve(2);
  bool firstPart = true;
  for (;;) {
    if (Next() == TTokenKind::Identifier) {
      // The reserved word stays current and path is unchanged, so the caller can go on from that
      // word.
      if (stopAtReserved && firstPart && pathWasEmpty && context_->IsReservedWord()) return;
      context_->ValidateName();
      path.push_back(TGenericIdentifer{tokenizer_.TokenText(), String(), 0});
    } else {
      if (stopAtReserved && firstPart) return;
      Error();
    }
    firstPart = false;
    Next();
    if (generics) {
      if (tokenizer_.TokenIs(u"<")) {
        TGenericIdentifer& part = path.back();
        if (rawArgs) {
          int count = 0;
          const String run = ReadBracketed(u'<', u'>', false, &count);
          // ReadBracketed returns the text without its brackets and stops on the closer, so they
          // are added here and the Next below passes the ">".
          part.Args = u"<" + run + u">";
          part.ArgCount = count;
        } else {
          TGenericParamList params;
          ReadGenericParams(&params);
          part.Args = params.GetText();
          part.ArgCount = params.Count();
        }
        Next();
      } else if (tokenizer_.TokenIs(u"<>")) {
        // The tokenizer reads "<>" as one symbol, so it needs its own case. ArgCount stays 0:
        // JoinIdentPath shows the "<>", JoinIdentPathArity leaves it out.
        path.back().Args = u"<>";
        Next();
      }
    }
    if (!tokenizer_.TokenIs(u".")) return;
  }
}

// ---- TPascalGenericsTokenizerHelper -------------------------------------------------------

String TPascalGenericsTokenizerHelper::ReadTypeName() {
  String name;
  ReadTypeNameInto(name);
  return name;
}

void TPascalGenericsTokenizerHelper::ReadTypeNameInto(String& name) {
  name.assign(tokenizer_.TokenView());
  for (;;) {
    Next();
    if (tokenizer_.TokenIs(u"<")) {
      const String run = ReadBracketed(u'<', u'>', false);
      name += u'<';
      name += run;
      // The closer is still current after the run and is appended from the tokenizer; a ">=" has
      // been split by then, so "TFoo<T>=" gives "TFoo<T>".
      name += tokenizer_.TokenView();
      Next();
    }
    if (!tokenizer_.TokenIs(u".")) return;
    name += u'.';
    PassIdent();
    name += tokenizer_.TokenView();
  }
}

std::unique_ptr<TPascalTokenizerHelper> CreatePascalTokenizerHelper(TPascalTokenizer& tokenizer,
                                                                    std::shared_ptr<ITokenizerContext> context) {
  // The setting is read once here and fixes how the helper reads type names for its lifetime,
  // whereas ReadIdentPath reads the setting again on each call.
  if (PascalGenerics.load(std::memory_order_relaxed)) {
    return std::make_unique<TPascalGenericsTokenizerHelper>(tokenizer, std::move(context));
  }
  return std::make_unique<TPascalTokenizerHelper>(tokenizer, std::move(context));
}

String JoinIdentPath(const TGenericIdentPath& path, int count) {
  const size_t n = count <= 0 ? 0 : std::min(path.size(), static_cast<size_t>(count));
  String s;
  for (size_t i = 0; i < n; ++i) {
    if (i > 0) s += u'.';
    s += path[i].Name;
    s += path[i].Args;
  }
  return s;
}

String JoinIdentPathArity(const TGenericIdentPath& path, int count) {
  const size_t n = count <= 0 ? 0 : std::min(path.size(), static_cast<size_t>(count));
  String s;
  for (size_t i = 0; i < n; ++i) {
    if (i > 0) s += u'.';
    s += path[i].Name;
    // The test also keeps ArgCount - 1 from wrapping to a huge size when cast. One argument gives
    // "<>", three give "<,,>".
    if (path[i].ArgCount > 0) {
      s += u'<';
      s.append(static_cast<size_t>(path[i].ArgCount - 1), u',');
      s += u'>';
    }
  }
  return s;
}

// ---- TGenericParam / TGenericParamList ----------------------------------------------------

bool TGenericParam::SameGroup(const TGenericParam& a, const TGenericParam& b) {
  return !a.HasAttributes() && !b.HasAttributes() &&
         SameTokens(a.Constraints, b.Constraints, TSourceLanguageKind::lanPascal);
}

// The limit is inclusive: GetItem passes Count() - 1, so an empty list refuses every index, while
// InsertParam passes Count() to allow insertion at the end.
void TGenericParamList::CheckIndex(int index, int limit) const {
  if (index < 0 || index > limit) throw EListError(Format(u"List index out of bounds (%d)", {index}));
}

TGenericParam& TGenericParamList::GetItem(int index) const {
  CheckIndex(index, Count() - 1);
  return *items_[static_cast<size_t>(index)];
}

TGenericParam& TGenericParamList::Add(const String& attributes, const String& name, const String& constraints) {
  // The constructor takes the name last, unlike Add. Items are held by pointer, so the returned
  // reference survives later growth of the list.
  items_.push_back(std::make_unique<TGenericParam>(attributes, constraints, name));
  return *items_.back();
}

TGenericParam& TGenericParamList::Insert(int index, const String& attributes, const String& constraints,
                                         const String& name) {
  return InsertParam(index, std::make_unique<TGenericParam>(attributes, constraints, name));
}

TGenericParam& TGenericParamList::InsertParam(int index, std::unique_ptr<TGenericParam> param) {
  CheckIndex(index, Count());
  // A null parameter is replaced by an empty one, since the other methods dereference the items
  // without a check.
  if (!param) param = std::make_unique<TGenericParam>();
  auto at = items_.insert(items_.begin() + index, std::move(param));
  return **at;
}

String TGenericParamList::GetNamesRange(int first, int last) const {
  String s;
  // Bounds are clamped, not refused: 1 to 9 on three items gives the last two names, and an empty
  // or reversed range gives "".
  const int from = std::max(first, 0);
  const int to = std::min(last, Count());
  for (int i = from; i < to; ++i) {
    if (i > from) s += u", ";
    s += items_[static_cast<size_t>(i)]->Name;
  }
  return s;
}

String TGenericParamList::GetNamesText() const {
  if (items_.empty()) return String();
  return u"<" + GetNamesRange(0, Count()) + u">";
}

// A group has at least one member, so GetText moves forward on each turn. A parameter with
// attributes stands alone, because SameGroup refuses it on either side.
int TGenericParamList::GroupEnd(int start) const {
  if (start >= Count()) return Count();
  const TGenericParam& first = GetItem(start);
  int end = start + 1;
  while (end < Count() && TGenericParam::SameGroup(first, *items_[static_cast<size_t>(end)])) ++end;
  return end;
}

String TGenericParamList::GetText() const {
  if (items_.empty()) return String();
  String s;
  int i = 0;
  while (i < Count()) {
    const int end = GroupEnd(i);
    const TGenericParam& first = *items_[static_cast<size_t>(i)];
    if (i > 0) s += u"; ";
    if (first.HasAttributes()) {
      s += first.Attributes;
      s += u' ';
    }
    s += GetNamesRange(i, end);
    if (!first.Constraints.empty()) {
      s += u": ";
      s += first.Constraints;
    }
    i = end;
  }
  return u"<" + s + u">";
}

void TGenericParamList::SetText(StringView text) {
  TPascalGenericParamParser parser(*this);
  parser.Parse(text);
}

// ---- TPascalGenericParamParser ---------------------------------------------------------------

// The context is bound to the tokenizer before the tokenizer is built; it
// first reads it once the constructor has run.
TPascalGenericParamParser::TPascalGenericParamParser(TGenericParamList& list)
    : TDefaultTokenizerContext(tokenizer_), list_(list), tokenizer_(StringView()) {
  tokenizer_.SetSkipKinds(
      TTokenKinds{TTokenKind::Comment, TTokenKind::Directive, TTokenKind::Literal, TTokenKind::Reserved});
  // The helper's context is this parser; it shares no ownership of it.
  helper_ = std::make_unique<TPascalGenericsTokenizerHelper>(
      tokenizer_, std::shared_ptr<ITokenizerContext>(std::shared_ptr<ITokenizerContext>(), this));
}

TPascalGenericParamParser::~TPascalGenericParamParser() = default;

// The list is cleared first and filled as tokens are read, so after a refusal partway it holds the
// parameters added up to that point.
void TPascalGenericParamParser::Parse(StringView text) {
  list_.Clear();
  // Kept because Error quotes the whole text in its message.
  text_.assign(text);
  if (Trim(text).empty()) return;
  tokenizer_.SetText(text);
  if (!tokenizer_.NextTokenIs(u"<")) Error(String());
  helper_->ReadGenericParams(&list_);
}

void TPascalGenericParamParser::Error(const String&) {
  // The throw is what ends a failed read: the helper's loops carry on as if the token were valid
  // once Error returns.
  throw EGenericParamListError(String(kIllegalGenericParamList) + u"\r\n" + text_);
}

}  // namespace qor
