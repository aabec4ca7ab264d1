#include "codemodel/pascal/DelphiRoutineExplorer.h"

#include <memory>
#include <utility>

#include "codemodel/model/items/MemberItems.h"
#include "codemodel/model/items/ModuleItem.h"
#include "codemodel/pascal/DelphiExplorerSupport.h"
#include "codemodel/pascal/ScannedRuns.h"

#include "codemodel/lex/PascalTokenizer.h"
#include "platform/rtl/system/Exceptions.h"
#include "platform/rtl/system/SysUtils.h"

namespace qor {

namespace {

constexpr const Char* kUnexpectedDirective = u"Unexpected directive";
constexpr const Char* kIllegalProcedureDirectives = u"Illegal procedure directives";
constexpr const Char* kNotAProcDirective = u"Reserved word %d is not a proc directive";

// What EXTERNAL's text stops at (besides ";" and the end of the text).
constexpr TKeywordSet kExternalStopSet{kwBegin,          kwAsm,       kwImplementation, kwVar,       kwConst,
                                       kwResourceString, kwType,      kwLabel,          kwThreadVar, kwConstructor,
                                       kwDestructor,     kwProcedure, kwFunction,       kwOperator,  kwDelayed};
// The words an external clause ends at or refuses: its stop set and the
// block keywords.
constexpr TKeywordLetters kExternalStopLetters =
    KeywordLettersOf(kExternalStopSet + TKeywordSet::Range(0, kLastBlockKeyword));

// An external clause that starts at from (just after EXTERNAL) in
// line and is simple: it ends with ";" on the same line and holds only
// blanks, ASCII identifiers that neither stop it nor are block keywords,
// plain decimal numbers, literals of one quoted part and "+". The clause's
// tokens are added to run, and the result is the ";"; npos for any other
// clause (run holds some of its tokens then). The tokens are those the
// Pascal tokenizer reads there.
// Inlined into its two readers, as the other scans of a heading.
[[gnu::always_inline]] inline size_t ScanSimpleExternalClause(StringView line, size_t from, TDelphiLanguageMode mode,
                                                              TScannedRun& run) {
  using TToken = TScannedToken;
  constexpr size_t npos = StringView::npos;
  const size_t n = line.size();
  size_t p = from;
  while (p < n) {
    const Char c = line[p];
    if (c <= u' ') {
      ++p;
      continue;
    }
    size_t e = p + 1;
    if (c == u'\'') {
      for (;;) {
        // Names in external clauses are long: their closing quote is searched for as the tokenizer does.
        const size_t q = lex_detail::FindChar(line.data(), e, n, u'\'');
        if (q == lex_detail::npos) return npos;
        e = q + 1;
        if (e < n && line[e] == u'\'') {
          ++e;
          continue;
        }
        break;
      }
      if (e < n && line[e] == u'#') return npos;
      run.Last = TToken{p, e, TTokenKind::Literal};
    } else if (c == u';') {
      return p;
    } else if (c == u'+') {
      run.Last = TToken{p, e, TTokenKind::Symbol};
    } else {
      // A word, or what ends the scan.
      int id = kNoKeyword;
      if (ScanRunWord(line, p, run, mode, id, &kExternalStopLetters) != TRunWord::Word ||
          kExternalStopSet.Contains(id) || (id != kNoKeyword && id <= kLastBlockKeyword)) {
        return npos;
      }
      continue;
    }
    p = e;
  }
  return npos;
}

// A dotted name that starts at from in line (blanks before it) and is
// plain: ASCII identifiers that are no block keywords, joined by "." with
// nothing between. PartCount is 0 for any other name; else the name runs from
// Start to the run's last token's end, its last part starts at LastStart,
// and At is the first character above the blank after it (the line's size
// at its end). The tokens are those the Pascal tokenizer reads there.
struct TPlainName {
  TScannedRun Run;
  size_t Start = 0;
  size_t LastStart = 0;
  size_t At = 0;
  int PartCount = 0;
};
// Inlined into its three readers: the call cost much of a short name's scan.
[[gnu::always_inline]] inline void ScanPlainDottedName(StringView line, size_t from, TDelphiLanguageMode mode,
                                                       TPlainName& name) {
  const size_t n = line.size();
  size_t p = from;
  while (p < n && line[p] <= u' ') ++p;
  name.Start = p;
  int parts = 0;
  for (;;) {
    if (p >= n) return;
    name.LastStart = p;
    int id = kNoKeyword;
    if (ScanRunWord(line, p, name.Run, mode, id, &kBlockKeywordLetters) != TRunWord::Word ||
        name.Run.Last.Kind != TTokenKind::Identifier || (id != kNoKeyword && id <= kLastBlockKeyword)) {
      return;
    }
    ++parts;
    if (p < n && line[p] == u'.') {
      // ".." is another symbol.
      if (p + 1 < n && line[p + 1] == u'.') return;
      ++p;
      continue;
    }
    break;
  }
  while (p < n && line[p] <= u' ') ++p;
  name.At = p;
  name.PartCount = parts;
}

// A result type that starts at from (just after ":") in line and is plain:
// a plain dotted name (see ScanPlainDottedName), then ";" on the same line.
// Close (the ";") is npos for any other type; the name runs from nameStart
// to the last token's end.
TScannedRun ScanPlainResultType(StringView line, size_t from, TDelphiLanguageMode mode, size_t& nameStart) {
  TPlainName name;
  ScanPlainDottedName(line, from, mode, name);
  if (name.PartCount == 0 || name.At >= line.size() || line[name.At] != u';') return {};
  nameStart = name.Start;
  name.Run.Close = name.At;
  return name.Run;
}

// A routine's name that starts at from (just after its keyword) in line and
// is plain: a plain dotted name (see ScanPlainDottedName), then on the same
// line a symbol that ends a routine's name and cannot start a longer one:
// "(" (not "(*"), ":" (not ":="), ";" or "=". False for any other name (one
// with generic parameters among them); else name's Run.Close is that symbol.
bool ScanPlainRoutineName(StringView line, size_t from, TDelphiLanguageMode mode, TPlainName& name) {
  ScanPlainDottedName(line, from, mode, name);
  const size_t n = line.size();
  const size_t at = name.At;
  if (name.PartCount == 0 || at >= n) return false;
  const Char d = at + 1 < n ? line[at + 1] : Char(0);
  switch (line[at]) {
    case u'(':
      if (d == u'*') return false;
      break;
    case u':':
      if (d == u'=') return false;
      break;
    case u';':
    case u'=': break;
    default: return false;
  }
  name.Run.Close = at;
  return true;
}

// The directives that are one word and read nothing after it: they set a
// flag of the routine or its calling convention (SetPlainDirective).
constexpr TKeywordSet kPlainRoutineDirectives{
    kwForward,     kwOverload, kwUnsafe,   kwInline, kwDelayed, kwVirtual, kwDynamic, kwAbstract, kwOverride, kwStatic,
    kwReintroduce, kwFinal,    kwRegister, kwPascal, kwCDecl,   kwStdCall, kwExport,  kwSafeCall, kwFar};

// The flag of a directive keyword from kwForward .. kwDelayed or kwVirtual
// .. kwFinal (RoutineDirectiveOf refuses the other ids).
[[gnu::always_inline]] inline TMethodDirective FlagDirectiveOf(int keywordId) {
  return keywordId <= kwDelayed ? static_cast<TMethodDirective>(pdForward + (keywordId - kwForward))
                                : static_cast<TMethodDirective>(pdVirtual + (keywordId - kwVirtual));
}

// What a directive of kPlainRoutineDirectives sets on the routine. Inlined
// into its two readers.
[[gnu::always_inline]] inline void SetPlainDirective(TProcItem& routine, int keywordId) {
  if (keywordId < kwRegister || keywordId > kwFar) {
    routine.SetDirective(FlagDirectiveOf(keywordId), true);
    return;
  }
  const auto convention = static_cast<TCallConvention>(ccRegister + (keywordId - kwRegister));
  const TCallConvention current = routine.CallConvention();
  // EXPORT and FAR never replace one of the five real conventions.
  const bool weak = convention == ccExport || convention == ccFar;
  const bool currentWeak = current == ccDefault || current == ccExport || current == ccFar;
  if (!weak || currentWeak) routine.SetCallConvention(convention);
}

// The end of a heading after its parameter list or its name, scanned in
// place when it is plain (ScanPlainHeadingEnd): the run up to its last ";",
// the result type's name in the line (ResultEnd 0 when there is none), the
// directives of kPlainRoutineDirectives and EXTERNAL in their order, and
// the part of the line from just after EXTERNAL to its ";" (ExternalEnd
// npos when there is none).
constexpr int kMaxPlainDirectives = 4;
struct TPlainHeadingEnd {
  // The run is the result type's (Name.Run), so that it is scanned in place.
  TPlainName Name;
  size_t ResultStart = 0;
  size_t ResultEnd = 0;
  size_t ExternalStart = 0;
  size_t ExternalEnd = StringView::npos;
  int Directives[kMaxPlainDirectives];
  int DirectiveCount = 0;
};

// From from in line, just after the current token current (the ")" of the
// parameter list, or the ":" or ";" that ended the name): for ")" blanks
// and then ";" or ":" (not ":="); after ":" (only when resultAllowed) a plain
// dotted name (see ScanPlainDottedName) and ";"; then any number of
// directives of kPlainRoutineDirectives, each with blanks around it and its
// ";", and one simple external clause (see ScanSimpleExternalClause) after
// EXTERNAL (up to kMaxPlainDirectives; the run ends before the rest). False when
// the end is no plain one, or when after a ";" no such directive follows
// (nothing to pass over then). The tokens are those the Pascal tokenizer
// reads there.
bool ScanPlainHeadingEnd(StringView line, size_t from, Char current, bool resultAllowed, TDelphiLanguageMode mode,
                         TPlainHeadingEnd& end) {
  using lex_detail::IsIdStart;
  constexpr size_t npos = StringView::npos;
  const size_t n = line.size();
  TScannedRun& run = end.Name.Run;
  size_t p = from;
  size_t close = npos;
  Char symbol = current;
  if (current == u')') {
    while (p < n && line[p] <= u' ') ++p;
    if (p >= n) return false;
    symbol = line[p];
    if (symbol == u';') {
      close = p;
    } else if (symbol == u':' && !(p + 1 < n && line[p + 1] == u'=')) {
      run.Last = TScannedToken{p, p + 1, TTokenKind::Symbol};
      ++p;
    } else {
      return false;
    }
  } else if (current != u':' && current != u';') {
    return false;
  }
  if (symbol == u':') {
    if (!resultAllowed) return false;
    ScanPlainDottedName(line, p, mode, end.Name);
    if (end.Name.PartCount == 0 || end.Name.At >= n || line[end.Name.At] != u';') return false;
    end.ResultStart = end.Name.Start;
    end.ResultEnd = run.Last.End;
    close = end.Name.At;
  }
  // close is npos only after a current ";": the scan of directives starts at from.
  while (end.DirectiveCount < kMaxPlainDirectives) {
    size_t q = close == npos ? from : close + 1;
    while (q < n && line[q] <= u' ') ++q;
    // Each word is looked at before it is added to the run.
    if (q >= n || line[q] >= 128 || !IsIdStart(line[q])) break;
    int id = kNoKeyword;
    const size_t e = ScanAsciiIdent(line, q, mode, id);
    if (e == npos) break;
    if (id == kwExternal && end.ExternalEnd == npos) {
      const TScannedRun before = run;
      AddRunIdent(run, q, e);
      const size_t semicolon = ScanSimpleExternalClause(line, e, mode, run);
      if (semicolon == npos) {
        run = before;
        break;
      }
      end.ExternalStart = e;
      end.ExternalEnd = semicolon;
      close = semicolon;
    } else {
      if (!kPlainRoutineDirectives.Contains(id)) break;
      size_t r = e;
      while (r < n && line[r] <= u' ') ++r;
      if (r >= n || line[r] != u';') break;
      AddRunIdent(run, q, e);
      close = r;
    }
    end.Directives[end.DirectiveCount++] = id;
  }
  if (close == npos) return false;
  run.Close = close;
  return true;
}

// The directives a stand-alone procedure may carry.
constexpr TMethodDirectives kProcedureDirectives{pdForward, pdExternal, pdOverload, pdUnsafe, pdInline, pdDelayed};

// What ends a local type section: the keyword is handed back to the loop.
constexpr TKeywordSet kLocalTypeSectionEnd{kwBegin,          kwAsm,   kwEnd,      kwVar, kwConst,
                                           kwResourceString, kwLabel, kwThreadVar};

TMethodKind MethodKindOfKeyword(int keywordId) {
  switch (keywordId) {
    case kwConstructor: return mkConstructor;
    case kwDestructor: return mkDestructor;
    case kwFunction: return mkFunction;
    case kwOperator: return mkOperator;
    default: return mkProcedure;
  }
}

}  // namespace

// ============================================================================
// routine keywords
// ============================================================================

const TKeywordSet& TDelphiRoutineExplorer::RoutineDirectiveStopSet() {
  static constexpr TKeywordSet kSet = TKeywordSet{kwEnd, kwClass, kwInterface, kwDispId} +
                                      TKeywordSet::Range(kwConstructor, kwProperty) +
                                      TKeywordSet::Range(kwPrivate, kwStrict) + TKeywordSet::Range(kwForward, kwFinal);
  return kSet;
}

TMethodDirective TDelphiRoutineExplorer::RoutineDirectiveOf(int keywordId) {
  if ((keywordId >= kwForward && keywordId <= kwDelayed) || (keywordId >= kwVirtual && keywordId <= kwFinal)) {
    return FlagDirectiveOf(keywordId);
  }
  throw Exception(Format(kNotAProcDirective, {keywordId}));
}

void TDelphiRoutineExplorer::ParseRoutineKeyword(int keywordId) {
  const TMethodKind kind = MethodKindOfKeyword(keywordId);
  // No token is read while previous is in use.
  const StringView previous = PreviousTokenText();
  // Its character when it is one (":", "="), else 0; the words it is
  // compared with are looked at only at their lengths.
  const Char symbol = previous.size() == 1 ? previous[0] : Char(0);
  // The type of a field, variable or parameter: the field reader skips it.
  if (symbol == u':') return;
  const bool atModelLevel = Container() == &ModelRef();
  if (symbol == u'=' && atModelLevel) {
    ParseProceduralType(kind, false, false);
    return;
  }
  // A procedural type in a routine's local type section ("= procedure",
  // "reference to procedure", "array of procedure") or after "of" / "to"
  // in a variable's type: read over it like a field's type. A routine of
  // its own never follows these words.
  const bool declarations = !InRoutineBody() && !InClassBody();
  if (declarations && ((symbol == u'=' && ContainerIsRoutine()) ||
                       (previous.size() == 2 && (SameText(previous, u"of") || SameText(previous, u"to"))))) {
    try {
      ParseProceduralType(kind, true, false);
    } catch (const ETokenError&) {
    }
    // The token after the type (the next declaration, or BEGIN) is the
    // loop's.
    if (!AtEnd()) PushBack();
    return;
  }

  const bool classRoutine = previous.size() == 5 && SameText(previous, u"class") && SameText(Ident(0).Text, u"class");
  const TItemPos keywordPos = CurrentPos();
  const int prolog = classRoutine ? Ident(0).PrologLine : keywordPos.PrologLine;
  TItemPos memberPos = classRoutine ? IdentItemPos(0) : keywordPos;
  memberPos.PrologLine = prolog;
  TItemPos procedurePos = keywordPos;
  procedurePos.PrologLine = prolog;
  SetDeclState(cskUndefined);

  TCodeItem* const container = Container();
  const int childrenBefore = container->GetChildCount();
  const bool fpcGeneric = genericRoutinePending_;
  genericRoutinePending_ = false;
  try {
    const bool anonymousAllowed = InRoutineBody() && LanguageSupportsGenerics();
    TRoutinePath path;
    ReadRoutinePath(path, anonymousAllowed);
    if (localRoutine_ != nullptr && (path.Count > 1 || (path.Count == 1 && StackCount() > 1))) {
      // Reading one routine's declarations: a method implementation, or a
      // named routine inside a body, lies outside it; nothing outside the
      // routine is touched.
      localStop_ = true;
      PushBack();
      return;
    }
    // A heading in another branch of a conditional ends the copy of it that
    // is open.
    if (path.Count > 0 && BrokenCopiesPending()) CloseBrokenCopies(path.LastPart());
    if (path.Count == 0) {
      AddAnonymousMethodLine(keywordPos.Line + 1);
    } else if (path.Count == 1) {
      if (InClassBody()) {
        ParseMethodDeclaration(kind, path, memberPos, classRoutine);
        // A Free Pascal generic method is marked: its item holds what the
        // dialect reads of it.
        if (fpcGeneric && container->GetChildCount() > childrenBefore) container->GetLastChild()->SetBadFormat(true);
      } else {
        if (!path.LastArgs().empty()) UnexpectedToken();
        ParseProcedure(kind, path, procedurePos);
      }
    } else if (InClassBody()) {
      ParseResolutionClause(kind, path, procedurePos);
    } else {
      ParseMethodImplementation(kind, path, memberPos, classRoutine);
    }
  } catch (const ETokenError&) {
    // The item is marked already. In a class body the rest of the member
    // goes with it; elsewhere the loop goes on with the current token.
    if (InClassBody() && ContainerClass() != nullptr && Container() == container) {
      SkipRestOfMember(container->GetChildCount() > childrenBefore ? container->GetLastChild() : nullptr);
      return;
    }
  }
  PushBack();
}

void TDelphiRoutineExplorer::AddAnonymousMethodLine(int line) {
  // Lines come in text order; a second parse of the same routine
  // (ExploreRoutineBody) meets lines the main parse recorded already.
  TIntList& lines = ModelRef().AnonymousMethodLines();
  if (lines.Count() == 0 || lines.Last() < line) lines.Add(line);
}

void TDelphiRoutineExplorer::ReadRoutinePath(TRoutinePath& path, bool anonymousAllowed) {
  TPascalTokenizer& t = Tokenizer();
  // A plain name on the keyword's line (most headings) is scanned in place
  // (see PassScannedRun), its text taken from the line as it stands. Inside
  // bodies, where a reserved word may end the name, it is read token by
  // token.
  if (!anonymousAllowed && !MetricsActive() && AttributeDepth() == 0 && !t.Marking() && !PushedBack()) {
    const StringView line = t.LineView();
    const size_t from = static_cast<size_t>(t.Column() - 1);
    TPlainName name;
    if (from <= line.size() && ScanPlainRoutineName(line, from, Mode(), name)) {
      // A line of the source's own text stays as it is: the name is made a
      // string where the model keeps it.
      const StringView text = line.substr(name.Start, name.Run.Last.End - name.Start);
      if (t.LineStays()) {
        path.Source = text;
      } else {
        path.Text = String(text);
      }
      path.Count = name.PartCount;
      path.LastStart = name.LastStart - name.Start;
      path.LastNameEnd = text.size();
      path.LastArgCount = 0;
      PassScannedRun(name.Run);
      return;
    }
  }
  const bool generics = PascalGenerics.load(std::memory_order_relaxed);
  // The first part's name while it lies in the source's own text: made a
  // string once it is known whether more parts follow.
  StringView first;
  const auto takeFirst = [&path, &first] {
    if (!first.empty()) path.Text = String(first);
    first = StringView();
  };
  for (;;) {
    if (NextToken() == TTokenKind::Identifier) {
      if (anonymousAllowed && path.Count == 0 && IsReservedWord()) return;
      ValidateName();
      const StringView name = TokenView();
      if (path.Count == 0) {
        // A one-part name (most headings) is the model's name as it stands.
        if (Tokenizer().TokenTextStays()) {
          first = Tokenizer().StayingTokenView();
        } else {
          path.Text = String(name);
        }
        path.LastStart = 0;
      } else {
        // Room for the rest of a qualified name, made once.
        if (path.Count == 1) {
          path.Text.reserve((first.empty() ? path.Text.size() : first.size()) + name.size() + 24);
          if (!first.empty()) path.Text.assign(first);
          first = StringView();
        }
        path.Text += u'.';
        path.LastStart = path.Text.size();
        path.Text += name;
        if (path.HasArity) {
          path.Arity += u'.';
          path.ArityLastStart = path.Arity.size();
          path.Arity += name;
        }
      }
      ++path.Count;
      path.LastNameEnd = path.LastStart + name.size();
      path.LastArgCount = 0;
    } else {
      if (anonymousAllowed && path.Count == 0) return;
      UnexpectedToken();
    }
    NextToken();
    if (generics && (TokenIs(u"<") || TokenIs(u"<>"))) {
      takeFirst();
      if (!path.HasArity) {
        // The parts before this one hold no parameters: their arity text is
        // their text.
        path.HasArity = true;
        path.Arity.assign(path.Text, 0, path.LastNameEnd);
        path.ArityLastStart = path.LastStart;
      }
      if (TokenIs(u"<")) {
        TGenericParamList params;
        Helper().ReadGenericParams(&params);
        path.Text += params.GetText();
        path.LastArgCount = params.Count();
        if (path.LastArgCount > 0) {
          path.Arity += u'<';
          path.Arity.append(static_cast<size_t>(path.LastArgCount - 1), u',');
          path.Arity += u'>';
        }
      } else {
        path.Text += u"<>";
      }
      NextToken();
    }
    if (!TokenIs(u".")) {
      takeFirst();
      return;
    }
  }
}

void TDelphiRoutineExplorer::ParseMethodDeclaration(TMethodKind kind, TRoutinePath& path, const TItemPos& position,
                                                    bool classRoutine) {
  auto* method = Container()->Add<TMethodItem>();
  PlaceItem(*method, position);
  if (classRoutine) method->SetDirective(pdClassMethod, true);
  if (path.LastArgCount > 0) method->SetGenericName(String(path.LastName()), path.LastArgCount);
  try {
    ParseRoutineHeading(method, kind, position, path.Whole());
    // A heading that an identifier ends before any ";" holds syntax the
    // dialect does not know ("function F: specialize TList<T>;").
    if (IsIdent() && PreviousTokenText() != u";" && !IsDirectiveKeyword()) UnexpectedToken();
  } catch (const ETokenError&) {
    method->SetBadFormat(true);
    SetStandardEnd(*method);
    throw;
  }
  SetStandardEnd(*method);
  // The heading is whole: the error is the member's and the next one is read
  // as it stands.
  if (method->HasDirective(pdForward)) {
    method->SetBadFormat(true);
    AddMessageAtToken(kUnexpectedDirective, TMessageSeverity::Error);
  }
}

void TDelphiRoutineExplorer::ParseMethodImplementation(TMethodKind kind, TRoutinePath& path, const TItemPos& position,
                                                       bool classRoutine) {
  PopAll();
  TModuleItem& model = ModelRef();
  if (model.ImplLineNr() < 0) {
    // A fragment that starts with method bodies: implementation code from
    // here on.
    model.SetImplLineNr(TokenLine());
    ComputeDefaultVisibility();
  }
  auto* impl = model.Add<TMethodImplItem>();
  PlaceItem(*impl, position);
  if (classRoutine) impl->SetDirective(pdClassMethod, true);
  const int count = path.Count;
  const StringView name = path.LastPart();
  const StringView lastName = path.LastName();
  // The qualifier: the parts before the last one, without the "." between.
  // RefBaseClass is BaseClass unless generic parameters stand in the path.
  impl->SetParsedBaseClass(path.Whole().substr(0, path.LastStart - 1), &model.TextStore());
  if (path.HasArity) impl->SetRefBaseClass(path.Arity.substr(0, path.ArityLastStart - 1));
  if (path.LastArgCount > 0) impl->SetGenericName(String(lastName), path.LastArgCount);
  // Whatever happens, the body that follows belongs to the implementation.
  const auto finish = [this, impl] {
    SetStandardEnd(*impl);
    SetContainer(impl);
  };
  try {
    ParseRoutineHeading(impl, kind, position, name);
    if (impl->HasDirective(pdForward) || impl->HasDirective(pdExternal)) Error(kUnexpectedDirective);
    if (count > 2 && !NestedTypesSupported()) UnexpectedToken();
  } catch (const ETokenError&) {
    impl->SetBadFormat(true);
    finish();
    throw;
  }
  finish();
}

void TDelphiRoutineExplorer::ParseProcedure(TMethodKind kind, TRoutinePath& path, const TItemPos& position) {
  if (StackCount() > 1) PopAll();
  if (AtEnd()) UnexpectedToken();
  auto* proc = Container()->Add<TProcData>();
  PlaceItem(*proc, position);
  // A routine with a body becomes the container of what follows; in a
  // unit's interface part (no implementation line yet) none has one.
  const auto finish = [this, proc] {
    SetStandardEnd(*proc);
    if (!proc->HasDirective(pdForward) && !proc->HasDirective(pdExternal) && ModelRef().ImplLineNr() >= 0) {
      SetContainer(proc);
    }
  };
  try {
    ParseRoutineHeading(proc, kind, position, path.Whole());
    if (!(proc->Directives() - kProcedureDirectives).Empty()) Error(kIllegalProcedureDirectives);
  } catch (const ETokenError&) {
    proc->SetBadFormat(true);
    finish();
    throw;
  }
  finish();
}

void TDelphiRoutineExplorer::ParseResolutionClause(TMethodKind kind, TRoutinePath& path, const TItemPos& position) {
  auto* clause = Container()->Add<TResClauseItem>();
  PlaceItem(*clause, position);
  clause->SetMethodKind(kind);
  clause->SetParsedName(path.Whole(), ItemTextStore());
  try {
    if (!TokenIs(u"=")) UnexpectedToken();
    clause->SetImplMethod(Helper().NextIdent());
    NextToken();
    if (!TokenIs(u";")) UnexpectedToken();
  } catch (const ETokenError&) {
    clause->SetBadFormat(true);
    SetStandardEnd(*clause);
    throw;
  }
  SetStandardEnd(*clause);
}

// ============================================================================
// the heading
// ============================================================================

void TDelphiRoutineExplorer::ParseRoutineHeading(TProcItem* routine, TMethodKind kind, const TItemPos& position,
                                                 StringView name) {
  routine->SetMethodKind(kind);
  routine->SetParsedName(name, ItemTextStore());
  routine->SetLineNr(position.Line);
  routine->SetItemStartPos(position.Column);
  TPascalTokenizer& t = Tokenizer();
  // Where the heading's texts go.
  TTextStore* const store = ItemTextStore();
  const bool parameters = TokenIs(u"(");
  // A parameter list scanned in place on its line is passed over together
  // with the end of the heading after it.
  TPlainHeadingEnd end;
  TScannedRun& run = end.Name.Run;
  String listText;
  if (parameters) routine->SetParsedParameters(ReadParameterView(listText, &run), store);
  const bool listPending = run.Close != StringView::npos;
  // A plain end of the heading on the same line (the result type and the
  // directives that stand alone, each with its ";") is scanned in place (see
  // PassScannedRun); the loop below goes on from its last ";". It starts
  // after the ")" of the list, or after the ":" or ";" that ended the name.
  Char current = Char(0);
  size_t from = 0;
  if (listPending) {
    current = u')';
    from = run.Close + 1;
    run.Last = TScannedToken{run.Close, from, TTokenKind::Symbol};
    run.Close = StringView::npos;
  } else if (IsSymbol() && TokenView().size() == 1 && (TokenView()[0] == u')') == parameters) {
    current = TokenView()[0];
    from = t.Position();
  }
  if (current != 0 && !MetricsActive() && AttributeDepth() == 0 && !t.Marking() && !PushedBack() &&
      from <= t.LineView().size() &&
      ScanPlainHeadingEnd(t.LineView(), from, current, IsFunctionLikeKind(kind), Mode(), end)) {
    routine->SetParsedDataName(t.LineView().substr(end.ResultStart, end.ResultEnd - end.ResultStart), store);
    for (int i = 0; i < end.DirectiveCount; ++i) {
      if (end.Directives[i] != kwExternal) {
        SetPlainDirective(*routine, end.Directives[i]);
        continue;
      }
      routine->SetDirective(pdExternal, true);
      routine->SetParsedExternalSpec(ScannedRunView(t.LineView(), end.ExternalStart, end.ExternalEnd), store);
    }
    // The run ends with a ";": the token after it is read at once.
    PassScannedRun(run);
    NextToken();
  } else {
    // The list alone first: its ")" becomes current. Its run is scanned
    // again (the one above goes on into the end; this is rare).
    if (listPending) {
      TScannedRun list;
      ReadParameterView(listText, &list);
      PassScannedRun(list);
    }
    if (parameters) NextToken();
    if (TokenIs(u":")) {
      if (!IsFunctionLikeKind(kind)) UnexpectedToken();
      routine->SetParsedDataName(ReadResultType(), store);
    } else {
      routine->SetParsedDataName(StringView(), store);
    }
    if (IsSymbol() && !TokenIs(u";")) UnexpectedToken();
    if (TokenIs(u";")) NextToken();
  }
  while (IsIdent() && ApplyRoutineDirective(*routine, DirectiveKeyword())) {
    if (TokenIs(u";")) NextToken();
  }
}

String TDelphiRoutineExplorer::ReadResultType() {
  TPascalTokenizer& t = Tokenizer();
  // As the parameter lists (see PassScannedRun).
  if (!MetricsActive() && AttributeDepth() == 0 && !t.Marking()) {
    const StringView line = t.LineView();
    const size_t from = static_cast<size_t>(t.Column() - 1);
    size_t nameStart = 0;
    const TScannedRun run = from <= line.size() ? ScanPlainResultType(line, from, Mode(), nameStart) : TScannedRun{};
    if (run.Close != StringView::npos) {
      String name(line.substr(nameStart, run.Last.End - nameStart));
      PassScannedRun(run);
      return name;
    }
  }
  return Helper().NextTypeName();
}

bool TDelphiRoutineExplorer::ApplyRoutineDirective(TProcItem& routine, int keywordId) {
  switch (keywordId) {
    case kwExternal:
      routine.SetDirective(pdExternal, true);
      ReadExternalSpec(routine);
      return true;
    case kwForward:
    case kwOverload:
    case kwUnsafe:
    case kwInline:
    case kwDelayed:
    case kwVirtual:
    case kwDynamic:
    case kwAbstract:
    case kwOverride:
    case kwStatic:
    case kwReintroduce:
    case kwFinal:
    case kwRegister:
    case kwPascal:
    case kwCDecl:
    case kwStdCall:
    case kwExport:
    case kwSafeCall:
    case kwFar:
      SetPlainDirective(routine, keywordId);
      NextToken();
      return true;
    case kwMessage:
      routine.SetDirective(pdMessage, true);
      NextToken();
      routine.SetParsedDataName(ReadTypeText(RoutineDirectiveStopSet()), ItemTextStore());
      return true;
    case kwDispId:
      NextToken();
      routine.SetDispID(ReadTypeText(RoutineDirectiveStopSet()));
      return true;
    case kwDeprecated:
    case kwPlatform:
    case kwLibrary:
    case kwExperimental: {
      // The reader starts a fresh set; hints met before other directives
      // ("deprecated; overload; platform;") are kept.
      const THintDirectives before = routine.HintDirectivesField();
      const String deprecatedText = routine.DeprecatedText();
      ReadHintDirectives(&routine, true, true, false);
      routine.SetHintDirectives(routine.HintDirectivesField() | before);
      if (routine.DeprecatedText().empty()) routine.SetDeprecatedText(deprecatedText);
      return true;
    }
    default: return false;
  }
}

void TDelphiRoutineExplorer::ReadExternalSpec(TProcItem& routine) {
  TPascalTokenizer& t = Tokenizer();
  // A simple external clause on one line is scanned in place (see
  // PassScannedRun); its text is then the trimmed text before the ";".
  if (!MetricsActive() && AttributeDepth() == 0 && !t.Marking() && IsIdent()) {
    const StringView line = t.LineView();
    const size_t from = static_cast<size_t>(t.Column() - 1);
    TScannedRun run;
    if (from <= line.size()) run.Close = ScanSimpleExternalClause(line, from, Mode(), run);
    if (run.Close != StringView::npos) {
      // Stored before the run is passed: the line may not stay.
      routine.SetParsedExternalSpec(ScannedRunView(line, from, run.Close), ItemTextStore());
      PassScannedRun(run);
      return;
    }
  }
  Tokenizer().StartMark();
  const auto endMark = EndMarkOnExit(Tokenizer());
  for (;;) {
    const TTokenKind kind = NextToken();
    if (kind == TTokenKind::End) break;
    if (kind == TTokenKind::Symbol) {
      if (TokenIs(u";")) break;
      if (TokenIs(u"+")) continue;
      UnexpectedToken();
    }
    if (kind == TTokenKind::Reserved) UnexpectedToken();
    if (kind == TTokenKind::Identifier) {
      const int id = DirectiveKeyword();
      if (kExternalStopSet.Contains(id)) break;
      if (id != kNoKeyword && id <= kLastBlockKeyword) UnexpectedToken();
    }
  }
  routine.SetParsedExternalSpec(Tokenizer().GetMarkedText(false), ItemTextStore());
}

// ============================================================================
// local declarations
// ============================================================================

void TDelphiRoutineExplorer::ParseRoutineDeclarations(TProcItem* routine, bool wholeBody, bool& cancelled) {
  cancelled = false;
  if (routine == nullptr) return;
  // The explorer reads the whole module again afterwards, however this ends.
  ScopeExit reset([this]() noexcept {
    localRoutine_ = nullptr;
    localStop_ = false;
  });
  localRoutine_ = routine;
  localStop_ = false;
  Tokenizer().GotoLine(routine->GetHeaderLastLine() + 1, routine->HeaderEndPos() + 1, false);
  SetDeclState(cskUndefined);
  SetCurrentVisibility(scDefault);
  bool inStatements = false;
  const int bodyStartLine = routine->GetBodyStartLine();
  for (;;) {
    if (!wholeBody && Tokenizer().LineNo() - 1 >= bodyStartLine) return;
    const bool resumed = PushedBack();
    const TTokenKind kind = TakeToken();
    if (kind == TTokenKind::End) return;
    const int line = Tokenizer().LineNo();
    const int column = Tokenizer().Column();
    try {
      const int id = kind == TTokenKind::Identifier ? BlockKeyword() : kNoKeyword;
      switch (id) {
        case kwBegin:
        case kwAsm:
          BeginBlock(id);
          inStatements = true;
          if (id == kwAsm) SkipAsmBlock();
          break;
        case kwEnd: {
          // Only the bodies of nested routines end here; an END without
          // an open block ends the declarations.
          if (StackCount() <= 1) return;
          TCodeItem* before = Container();
          PopContainer(true);
          // The routine's own END (whole bodies): nothing after it is its.
          if (!routine->ContainsItem(Container())) return;
          if (Container() != before) inStatements = false;
          break;
        }
        case kwVar:
        case kwConst:
        case kwResourceString:
        case kwType:
        case kwLabel:
        case kwThreadVar:
          if (inStatements) break;
          ParseCodeSection(id, true);
          if (id == kwType) SkipLocalTypeSection();
          if (id == kwLabel) ReadLabelList();
          break;
        case kwCase:
        case kwTry: BeginBlock(id); break;
        case kwProcedure:
        case kwFunction: {
          TCodeItem* before = Container();
          ParseRoutineKeyword(id);
          if (localStop_) return;
          if (Container() != before) {
            inStatements = false;
            SetDeclState(cskUndefined);
          }
          break;
        }
        case kNoKeyword:
          if (kind == TTokenKind::Identifier && !inStatements) {
            switch (DeclState()) {
              case cskVar:
              case cskClassVar:
              case cskConst:
              case cskResourceString: ParseFieldList(false); break;
              case cskType:
              case cskLabel: break;
              default: UnexpectedToken();
            }
          } else if (kind == TTokenKind::Symbol && TokenIs(u"[") && AttributesAllowed()) {
            SkipAttribute();
          }
          break;
        default: break;
      }
    } catch (const ETokenError&) {
      // The step ends; the next one goes on after the offending token.
    }
    // A token taken again that the step handed back unread is skipped, so
    // the loop always moves on.
    if (resumed && PushedBack() && Tokenizer().LineNo() == line && Tokenizer().Column() == column) ClearPushBack();
    if (PollCancel(Tokenizer().LineNo())) {
      cancelled = true;
      return;
    }
  }
}

void TDelphiRoutineExplorer::SkipLocalTypeSection() {
  bool reExamine = false;
  for (;;) {
    const TTokenKind kind = reExamine ? Kind() : NextToken();
    reExamine = false;
    if (kind == TTokenKind::End) return;
    if (kind == TTokenKind::Symbol) {
      if (TokenIs(u"(")) {
        Helper().ReadBracketed(u'(', u')', false);
      } else if (TokenIs(u"[")) {
        Helper().SkipSquareBrackets(1);
      }
      continue;
    }
    if (kind != TTokenKind::Identifier) continue;
    const int id = BlockKeyword();
    if (kLocalTypeSectionEnd.Contains(id)) {
      PushBack();
      return;
    }
    if (id == kwRecord) {
      // The reader stops on the token after the record's END.
      SkipInlineRecord();
      reExamine = true;
    } else if (id == kwProcedure || id == kwFunction) {
      // A local routine ends the section; a procedural type's keyword
      // follows "=", "to" (reference to) or "of" (array of).
      const StringView previous = PreviousTokenText();
      if (previous != u"=" && !SameText(previous, u"to") && !SameText(previous, u"of")) {
        PushBack();
        return;
      }
    }
  }
}

void TDelphiRoutineExplorer::ReadLabelList() {
  // label a, b; (numbers are labels too).
  for (;;) {
    const TTokenKind kind = NextToken();
    if (kind != TTokenKind::Identifier && kind != TTokenKind::Number) UnexpectedToken();
    if (kind == TTokenKind::Identifier) ValidateName();
    NextToken();
    if (TokenIs(u";")) return;
    if (!TokenIs(u",")) UnexpectedToken();
  }
}

}  // namespace qor
