#include "codemodel/pascal/DelphiModuleExplorer.h"

#include <cassert>

#include "codemodel/language/PascalLanguage.h"
#include "codemodel/language/SourceLanguage.h"
#include "codemodel/lex/PascalTokenizer.h"
#include "codemodel/model/items/ModuleItem.h"
#include "codemodel/pascal/DelphiExplorerSupport.h"
#include "codemodel/pascal/ScannedRuns.h"
#include "foundation/core/QoStrUtils.h"
#include "platform/rtl/system/SysUtils.h"

namespace qor {

namespace {

bool IsHintDirective(int id) { return id >= kwDeprecated && id <= kwExperimental; }

THintDirective HintOf(int id) {
  switch (id) {
    case kwPlatform: return hdPlatform;
    case kwLibrary: return hdLibrary;
    case kwExperimental: return hdExperimental;
    default: return hdDeprecated;
  }
}

TCallConvention CallConventionOf(int id) {
  switch (id) {
    case kwRegister: return ccRegister;
    case kwPascal: return ccPascal;
    case kwCDecl: return ccCDecl;
    case kwStdCall: return ccStdCall;
    case kwExport: return ccExport;
    case kwSafeCall: return ccSafeCall;
    case kwFar: return ccFar;
    default: return ccDefault;
  }
}

TClassKind ClassKindOfKeyword(int id) {
  switch (id) {
    case kwClass: return clClass;
    case kwInterface: return clInterface;
    case kwRecord: return clRecord;
    case kwObject: return clObject;
    case kwDispInterface: return clDispInterface;
    default: return clUndefined;
  }
}

TVisibility VisibilityOfKeyword(int id) {
  switch (id) {
    case kwPrivate: return scPrivate;
    case kwProtected: return scProtected;
    case kwPublic: return scPublic;
    case kwPublished: return scPublished;
    case kwAutomated: return scAutomated;
    default: return scDefault;
  }
}

TFieldKind FieldKindOfState(TCodeSectionKind state) {
  switch (state) {
    case cskClassVar: return fkStatic;
    case cskConst: return fkConst;
    case cskResourceString: return fkResourceString;
    default: return fkInstance;
  }
}

// The keywords that end a property without ";": END, CLASS, INTERFACE, the
// routine keywords, PROPERTY and the visibility words.
constexpr TKeywordSet kPropertyEndKeywords = TKeywordSet{kwEnd, kwClass, kwInterface} +
                                             TKeywordSet::Range(kwConstructor, kwProperty) +
                                             TKeywordSet::Range(kwPrivate, kwStrict);
// The routine directives that may stand, each with its ";", after a
// property's ";".
constexpr TKeywordSet kPropertyTrailingDirectives =
    TKeywordSet{kwOverload, kwInline, kwVirtual, kwDynamic, kwAbstract, kwOverride, kwReintroduce, kwFinal};

// text without the blanks and control characters at either end, and
// without one ";" at its end and the blanks before that.
StringView TrimTrailingSemicolon(StringView text) {
  size_t first = 0;
  size_t last = text.size();
  while (first < last && text[first] <= u' ') ++first;
  while (last > first && text[last - 1] <= u' ') --last;
  if (last > first && text[last - 1] == u';') {
    --last;
    while (last > first && text[last - 1] <= u' ') --last;
  }
  return text.substr(first, last - first);
}

// The text of a token a scan took from line (it lies in line: no bounds
// check is needed).
StringView TokenTextIn(StringView line, const TScannedToken& token) {
  return StringView(line.data() + token.Start, token.End - token.Start);
}

// An unhandled type's text: "name = ", lead and its first token, then a
// blank when spaced and rest, made in text (whose room serves every type of
// the parse); answered as a view of it.
StringView UnhandledTypeText(String& text, StringView name, StringView lead, StringView token, bool spaced = false,
                             StringView rest = StringView()) {
  text.clear();
  text.append(name).append(u" = ").append(lead).append(token);
  if (spaced) text += u' ';
  text.append(rest);
  return text;
}

// An unhandled type's head, a blank when spaced, and the rest of its text,
// made in text as above.
StringView JoinTypeText(String& text, StringView head, bool spaced, StringView rest) {
  text.clear();
  text.append(head);
  if (spaced) text += u' ';
  text.append(rest);
  return text;
}

// A field type that is one plain name with its ";" after it on the same line
// ("Count: Integer;"), from from (just after the ":") of line: the name, read
// as the Pascal tokenizer reads it, and the ";" as the run's close. Close is
// npos for anything else: a dotted or generic name, a block keyword, a
// comment, a type that goes on on the next line.
TScannedRun ScanPlainFieldType(StringView line, size_t from, TDelphiLanguageMode mode) {
  const size_t n = line.size();
  size_t p = from;
  while (p < n && line[p] <= u' ') ++p;
  if (p >= n) return {};
  TScannedRun run;
  int id = kNoKeyword;
  if (ScanRunWord(line, p, run, mode, id) != TRunWord::Word || run.Last.Kind != TTokenKind::Identifier ||
      (id != kNoKeyword && id <= kLastBlockKeyword)) {
    return {};
  }
  while (p < n && line[p] <= u' ') ++p;
  if (p >= n || line[p] != u';') return {};
  run.Close = p;
  return run;
}

// The rest of an unhandled type on the tokenizer's current line, from from
// (just after the type's first token): when it is made of names that are no
// block keyword, plain decimal numbers and symbols other than "[" and "]", up
// to a ";" on that line, the run up to that ";" (its Close), read as the
// Pascal tokenizer reads it; nameFirst tells whether a name comes first.
// Close is npos for anything else (comments, literals, "&" names, keywords
// such as OF CONST or RECORD that the token-by-token read looks at, brackets,
// a type that goes on on the next line).
TScannedRun ScanPlainTypeRest(const TPascalTokenizer& t, size_t from, TDelphiLanguageMode mode, bool& nameFirst) {
  const StringView line = t.LineView();
  const size_t n = line.size();
  TScannedRun run;
  nameFirst = false;
  bool first = true;
  size_t p = from;
  for (;;) {
    while (p < n && line[p] <= u' ') ++p;
    if (p >= n) return {};
    if (lex_detail::IsDigit09(line[p])) {
      int id = kNoKeyword;
      if (ScanRunWord(line, p, run, mode, id) != TRunWord::Word) return {};
      first = false;
      continue;
    }
    size_t start = 0;
    size_t end = 0;
    const TTokenKind kind = t.PeekPlainToken(p, start, end);
    if (kind == TTokenKind::Identifier) {
      const int id = LookupDirectiveKeyword(line.substr(start, end - start), mode);
      if (id != kNoKeyword && id <= kLastBlockKeyword) return {};
      AddRunIdent(run, start, end);
      if (first) nameFirst = true;
    } else if (kind == TTokenKind::Symbol) {
      const Char c = line[start];
      if (c == u';') {
        run.Close = start;
        return run;
      }
      if (c == u'[' || c == u']') return {};
      run.Last = TScannedToken{start, end, TTokenKind::Symbol};
    } else {
      return {};
    }
    first = false;
    p = end;
  }
}

// The plain start of a procedural field type ("OnClick: procedure(Sender:
// TObject) of object;", "Get: function(P: Pointer): Integer; cdecl;"), from
// from (just after the ":") on the tokenizer's current line: PROCEDURE or
// FUNCTION, a parameter list of names, plain decimal numbers and symbols
// other than "[" and "]", ": Name", then "of object", one calling convention
// and ";", as ParseProceduralType and ReadProceduralDirectives read them,
// up to the last ";" before the line ends or holds anything else: the run up
// to that ";" (its Close), read as the Pascal tokenizer reads it; convention
// is the one met before it. Close is npos for anything else, which the
// token-by-token read decides: comments, literals, "&" names, square
// brackets, dotted or generic result names, the keywords that read looks at
// (any block keyword but VAR and CONST in the list, and INLINE), a type that
// goes on on the next line before its first ";".
TScannedRun ScanPlainProceduralType(const TPascalTokenizer& t, size_t from, TDelphiLanguageMode mode,
                                    TCallConvention& convention) {
  const StringView line = t.LineView();
  const size_t n = line.size();
  TScannedRun run;
  size_t p = from;
  // The token read last: [start, end) and its keyword id.
  size_t start = 0;
  size_t end = 0;
  int id = kNoKeyword;
  // Reads the next token; names, numbers and symbols but ";" become the run's
  // last token. Its kind: End at the end of the line or at a "//" comment,
  // Invalid for what the scan does not take.
  const auto next = [&]() __attribute__((always_inline)) {
    while (p < n && line[p] <= u' ') ++p;
    start = p;
    id = kNoKeyword;
    if (p >= n || (line[p] == u'/' && p + 1 < n && line[p + 1] == u'/')) return TTokenKind::End;
    if (lex_detail::IsDigit09(line[p])) {
      if (ScanRunWord(line, p, run, mode, id) != TRunWord::Word) return TTokenKind::Invalid;
      end = p;
      return TTokenKind::Number;
    }
    const TTokenKind kind = t.PeekPlainToken(p, start, end);
    if (kind == TTokenKind::Identifier) {
      id = LookupDirectiveKeyword(StringView(line.data() + start, end - start), mode);
      AddRunIdent(run, start, end);
    } else if (kind == TTokenKind::Symbol) {
      const Char c = line[start];
      if (c == u'[' || c == u']') return TTokenKind::Invalid;
      if (c != u';') run.Last = TScannedToken{start, end, TTokenKind::Symbol};
    } else {
      return TTokenKind::Invalid;
    }
    p = end;
    return kind;
  };
  const auto isSymbol = [&](TTokenKind kind, Char c) { return kind == TTokenKind::Symbol && line[start] == c; };
  const auto isBlockKeyword = [&](TTokenKind kind) {
    return kind == TTokenKind::Identifier && id != kNoKeyword && id <= kLastBlockKeyword;
  };
  const auto isWord = [&](TTokenKind kind, StringView word) {
    return kind == TTokenKind::Identifier && SameText(StringView(line.data() + start, end - start), word);
  };

  TTokenKind kind = next();
  if (kind != TTokenKind::Identifier || (id != kwProcedure && id != kwFunction)) return {};
  kind = next();
  if (isSymbol(kind, u'(')) {
    for (int depth = 1; depth > 0;) {
      kind = next();
      if (kind == TTokenKind::Identifier) {
        if (id != kNoKeyword && ((id <= kLastBlockKeyword && id != kwVar && id != kwConst) || id == kwInline)) {
          return {};
        }
      } else if (kind == TTokenKind::Symbol) {
        const Char c = line[start];
        if (c == u'(') ++depth;
        if (c == u')') --depth;
      } else if (kind != TTokenKind::Number) {
        return {};
      }
    }
    kind = next();
  }
  // A block keyword here ends the procedural type for the other reader.
  if (isBlockKeyword(kind)) return {};
  if (isSymbol(kind, u':')) {
    kind = next();
    if (kind != TTokenKind::Identifier || isBlockKeyword(kind)) return {};
    kind = next();
  }
  // The directives: the run as it stands at each ";", the one to close it at.
  TScannedRun closed;
  TCallConvention current = ccDefault;
  convention = ccDefault;
  for (;;) {
    if (isSymbol(kind, u';')) {
      closed = run;
      closed.Close = start;
      convention = current;
      run.Last = TScannedToken{start, end, TTokenKind::Symbol};
      kind = next();
    } else if (isWord(kind, u"of")) {
      if (!isWord(next(), u"object")) return closed;
      kind = next();
    } else if (kind == TTokenKind::Identifier && id >= kwRegister && id <= kwFar && current == ccDefault) {
      current = CallConventionOf(id);
      kind = next();
    } else {
      return closed;
    }
  }
}

// A plain property on the tokenizer's current line, from from (just after
// PROPERTY): its name, ": Type" unless it is a redeclaration, READ and WRITE
// specifiers, and the ";" (the run's close), each name plain and no block
// keyword, as ParseProperty reads them; Read and Write are the last
// specifier names of their kind (kind End when there is none). Close is npos
// for anything else, which the token-by-token read takes: dotted, generic
// or indexed names, array properties, the other specifiers, comments, a
// property that goes on on the next line.
struct TPlainProperty {
  TScannedRun Run;
  TScannedToken Name;
  TScannedToken Type;
  TScannedToken Read;
  TScannedToken Write;
};

TPlainProperty ScanPlainProperty(StringView line, size_t from, TDelphiLanguageMode mode) {
  const size_t n = line.size();
  TPlainProperty property;
  TScannedRun& run = property.Run;
  size_t p = from;
  int id = kNoKeyword;
  // The next token is a name that is no block keyword: it becomes the run's
  // last token, its keyword id is id.
  const auto name = [&]() __attribute__((always_inline)) {
    while (p < n && line[p] <= u' ') ++p;
    return p < n && ScanRunWord(line, p, run, mode, id) == TRunWord::Word && run.Last.Kind == TTokenKind::Identifier &&
           (id == kNoKeyword || id > kLastBlockKeyword);
  };
  // The next token is the one-character symbol c.
  const auto symbol = [&](Char c) __attribute__((always_inline)) {
    while (p < n && line[p] <= u' ') ++p;
    return p < n && line[p] == c && !(c == u':' && p + 1 < n && line[p + 1] == u'=');
  };
  if (!name()) return {};
  property.Name = run.Last;
  if (symbol(u':')) {
    run.Last = TScannedToken{p, p + 1, TTokenKind::Symbol};
    ++p;
    if (!name()) return {};
    property.Type = run.Last;
  }
  for (;;) {
    if (symbol(u';')) {
      run.Close = p;
      return property;
    }
    if (!name() || (id != kwRead && id != kwWrite)) return {};
    TScannedToken& specifier = id == kwRead ? property.Read : property.Write;
    if (!name()) return {};
    specifier = run.Last;
  }
}

std::unique_ptr<TModuleExplorer> CreateDelphiExplorer() { return std::make_unique<TDelphiModuleExplorer>(); }
std::unique_ptr<TModuleExplorerOptions> CreateDelphiOptions() { return std::make_unique<TDelphiExplorerOptions>(); }

}  // namespace

// ---- options ------------------------------------------------------------------------------------

TDelphiExplorerOptions::TDelphiExplorerOptions() { SetFileExtensions(u"pas;dpr;dpk;inc"); }

const TClassInfo& TDelphiExplorerOptions::PublishedClassInfo() const { return StaticClassInfo(); }

const TClassInfo& TDelphiExplorerOptions::StaticClassInfo() {
  using T = TDelphiExplorerOptions;
  static const TClassInfo info =
      TClassInfoBuilder<T>(u"TDelphiExplorerOptions", u"DelphiModuleExplorer",
                           &TModuleExplorerOptions::StaticClassInfo())
          .Boolean(u"DelphiDotNetSyntax", &T::DelphiDotNetSyntax, &T::SetDelphiDotNetSyntax)
          .Boolean(u"FixEvents", &T::FixEvents, &T::SetFixEvents)
          .Default()
          .Enum(u"LanguageMode", TypeInfoTDelphiLanguageMode, &T::LanguageMode, &T::SetLanguageMode)
          .Build();
  return info;
}

void TDelphiExplorerOptions::Assign(const TPersistent& source) {
  TModuleExplorerOptions::Assign(source);
  if (const auto* other = dynamic_cast<const TDelphiExplorerOptions*>(&source); other != nullptr && other != this) {
    SetFixEvents(other->FixEvents());
  }
}

bool TDelphiExplorerOptions::DelphiDotNetSyntax() const { return IsDotNetMode(DelphiLanguageMode()); }

void TDelphiExplorerOptions::SetDelphiDotNetSyntax(bool on) {
  if (TPascalLanguage* language = PascalLanguage()) {
    language->SetDotNet(on);
  } else if (on != IsDotNetMode(DelphiLanguageMode())) {
    SetDelphiLanguageMode(on ? dlmDelphiDotNet2 : kDefaultDelphiLanguageMode);
  }
}

TDelphiLanguageMode TDelphiExplorerOptions::LanguageMode() const { return DelphiLanguageMode(); }

void TDelphiExplorerOptions::SetLanguageMode(TDelphiLanguageMode mode) {
  if (mode < dlmDelphi7Win32 || mode > dlmDelphiDotNet2) return;
  SetDelphiLanguageMode(mode);
}

// ---- registration -------------------------------------------------------------------------------

const TModuleExplorerClass kDelphiModuleExplorerClass{u"TDelphiModuleExplorer", TSourceLanguageKind::lanPascal,
                                                      &CreateDelphiExplorer};
const TModuleExplorerOptionsClass kDelphiExplorerOptionsClass{u"TDelphiExplorerOptions", TSourceLanguageKind::lanPascal,
                                                              &CreateDelphiOptions};

void RegisterDelphiExplorer() {
  TModuleExplorerRegistry* registry = ModuleExplorerRegistry();
  if (registry == nullptr) return;
  registry->RegisterOptions(kDelphiExplorerOptionsClass);
  registry->RegisterExplorer(kDelphiModuleExplorerClass);
}

void UnregisterDelphiExplorer() {
  TModuleExplorerRegistry* registry = ModuleExplorerRegistry();
  if (registry == nullptr) return;
  registry->UnregisterExplorer(kDelphiModuleExplorerClass);
  registry->UnregisterOptions(kDelphiExplorerOptionsClass);
}

void StartPascalParsing() {
  InitSourceLanguages();
  InitModuleExplorerRegistry();
  InitDelphiExplorerSupport();
  RegisterDelphiExplorer();
  TStringList lines;
  lines.SetText(FromAnsi(kDefaultGlobalDelegates));
  SetGlobalDelegates(std::make_shared<const TGlobalDelegateList>(
      ParseGlobalDelegateLines(lines, *PascalLanguage()->GetIdentifierValidator())));
}

void StopPascalParsing() {
  UnregisterDelphiExplorer();
  DoneDelphiExplorerSupport();
  DoneModuleExplorerRegistry();
  DoneSourceLanguages();
}

// ---- the explorer -------------------------------------------------------------------------------

TDelphiModuleExplorer::TDelphiModuleExplorer() {
  localProceduralTypes_.SetCaseSensitive(false);
  localProceduralTypes_.SetDuplicates(TDuplicates::dupIgnore);
  localProceduralTypes_.SetSorted(true);
}

TDelphiModuleExplorer::~TDelphiModuleExplorer() = default;

bool TDelphiModuleExplorer::LookupModuleKind(StringView word, TModuleType& kind) const {
  return TCustomPascalModuleExplorer::LookupModuleKind(word, kind);
}

void TDelphiModuleExplorer::PrepareExplore() {
  TCustomPascalModuleExplorer::PrepareExplore();
  SetDotRule(Mode() != dlmDelphi7Win32);
  SetAttributesAllowed(Mode() >= dlmD2010Win32);
  fixEvents_ = true;
  if (TModuleExplorerRegistry* registry = ModuleExplorerRegistry()) {
    if (const auto* options =
            dynamic_cast<const TDelphiExplorerOptions*>(&registry->Options(TSourceLanguageKind::lanPascal))) {
      fixEvents_ = options->FixEvents();
    }
  }
  localProceduralTypes_.Clear();
}

bool TDelphiModuleExplorer::IsKnownEventType(const TPropertyItem& property) const {
  return ::qor::IsKnownEventType(property, &localProceduralTypes_, fixEvents_);
}

const TKeywordSet& TDelphiModuleExplorer::PropertyStopSet() {
  static constexpr TKeywordSet kSet = TKeywordSet{kwEnd, kwClass, kwInterface} +
                                      TKeywordSet::Range(kwConstructor, kwProperty) +
                                      TKeywordSet::Range(kwPrivate, kwStrict) + TKeywordSet::Range(kwRead, kwDispId);
  return kSet;
}

// ---- the declaration loop -----------------------------------------------------------------------------

void TDelphiModuleExplorer::ParseDeclarations(bool& cancelled) {
  cancelled = false;
  stepCancelled_ = false;
  SetDeclState(cskUndefined);
  int stalledSteps = 0;
  for (;;) {
    const bool resumed = PushedBack();
    const int line = Tokenizer().LineNo();
    const int column = Tokenizer().Column();
    bool more = true;
    try {
      more = DispatchToken();
    } catch (const ETokenError&) {
      // The step ends; the message is recorded already. In a class body the
      // rest of the member goes with it.
      if (InClassBody() && ContainerClass() != nullptr) {
        try {
          SkipRestOfMember(nullptr);
        } catch (const ETokenError&) {
        }
      }
    }
    if (!more) break;
    // Progress: a token taken again that the step handed back without
    // reading anything is skipped, so no input makes the loop spin.
    const bool moved = Tokenizer().LineNo() != line || Tokenizer().Column() != column;
    if (!moved && resumed && PushedBack()) ClearPushBack();
    stalledSteps = moved ? 0 : stalledSteps + 1;
    assert(stalledSteps < 3 && "the declaration loop makes no progress");
    if (stepCancelled_ || PollCancel(Tokenizer().LineNo())) {
      cancelled = true;
      break;
    }
    if (AtEnd()) break;
  }
}

bool TDelphiModuleExplorer::DispatchToken() {
  // Outside class bodies and type sections, names that are no block keyword
  // and most symbols are passed over in one step (the progress handler is
  // still called once for each).
  const bool passive = !PushedBack() && !InClassBody() && DeclState() != cskType && !BrokenCopiesPending();
  TTokenKind kind;
  if (passive) {
    bool namePassed = false;
    kind = SkipPassiveTokens(namePassed, stepCancelled_);
    // What this step does with a name that is no block keyword.
    if (namePassed) genericRoutinePending_ = false;
    if (stepCancelled_) return true;
  } else {
    kind = TakeToken();
  }
  // The name of a type heading in another branch ends the copy of it that
  // is open (in a class body it would read as a field).
  if (kind == TTokenKind::Identifier && BrokenCopiesPending()) CloseBrokenCopies(Token());
  switch (kind) {
    case TTokenKind::End: return false;
    case TTokenKind::Identifier: break;
    case TTokenKind::Symbol:
      if (TokenIs(u"<")) {
        if (DeclState() == cskType && GenericsAllowed()) {
          try {
            if (ParseGenericParams()) ParseTypeBody();
          } catch (const EBadFormat&) {
            PushBack();
          }
        }
      } else if (TokenIs(u"[")) {
        if (AttributesAllowed()) SkipAttribute();
      }
      return true;
    default: return true;
  }

  const int id = DirectiveKeyword();
  // A "generic" prefix holds only for the routine right after it.
  if (id != kwClass && (id < kwConstructor || id > kwOperator)) genericRoutinePending_ = false;
  switch (id) {
    case kwAsm:
      // Statements follow: a type or var section before them has ended.
      SetDeclState(cskUndefined);
      BeginBlock(kwAsm);
      SkipAsmBlock();
      return true;
    case kwBegin:
      SetDeclState(cskUndefined);
      BeginBlock(id);
      return true;
    case kwCase:
    case kwTry: BeginBlock(id); return true;
    case kwEnd: PopContainer(true); return true;
    case kwImplementation:
    case kwInitialization:
    case kwFinalization: ParseModuleSection(id); return true;
    case kwVar:
    case kwConst:
    case kwResourceString:
    case kwType:
    case kwThreadVar: {
      if (InClassBody()) {
        TClassItem* cls = ContainerClass();
        if (Mode() != dlmDelphi7Win32 && cls != nullptr &&
            (cls->Kind() == ckClass || cls->Kind() == ckRecord || cls->Kind() == ckHelper ||
             cls->Kind() == ckRecordHelper)) {
          ParseCodeSection(id, false);
          return true;
        }
        SetInClassBody(false);
      }
      if (Container() == &ModelRef()) {
        const StringView previous = PreviousTokenText();
        if (id == kwConst && SameText(previous, u"OF")) return true;
        if (id == kwType && previous == u"=") return true;
        switch (id) {
          case kwVar: SetDeclState(cskVar); break;
          case kwConst: SetDeclState(cskConst); break;
          case kwResourceString: SetDeclState(cskResourceString); break;
          case kwType: SetDeclState(cskType); break;
          default: SetDeclState(cskThreadVar); break;
        }
      }
      return true;
    }
    case kwLabel: SetInClassBody(false); return true;
    case kwPacked:
    case kwClass:
    case kwInterface:
    case kwRecord:
    case kwObject:
    case kwDispInterface: ParseClassType(id); return true;
    case kwConstructor:
    case kwDestructor:
    case kwProcedure:
    case kwFunction:
    case kwOperator: ParseRoutineKeyword(id); return true;
    case kwProperty:
      if (InClassBody()) ParseProperty();
      return true;
    case kwUses:
      PopAll();
      ParseUsesClause();
      return true;
    default: break;
  }
  if (InClassBody() && id >= kwPrivate && id <= kwStrict) {
    ParseVisibilitySection(id);
  } else if (DeclState() == cskType) {
    ParseTypeDefinition();
  } else if (InClassBody()) {
    ParseFieldList(true);
  }
  return true;
}

void TDelphiModuleExplorer::ParseModuleSection(int keywordId) {
  PopAll();
  TModuleItem& model = ModelRef();
  const int line = TokenLine();
  const int column = TokenStartColumn();
  const TModuleSectionKind kind = keywordId == kwImplementation   ? msImplementation
                                  : keywordId == kwInitialization ? msInitialization
                                                                  : msFinalization;
  TModuleSectionItem* section = TModuleItem::AddModuleSection(&model, kind);
  section->SetLineNr(line);
  section->SetItemStartPos(column);
  section->SetPrologLine(PrologLine());
  section->SetEndPosition(line - 1, std::max(1, Tokenizer().Column() - 1));
  SetDeclState(cskUndefined);
  if (model.ModuleType() == mtUnknown) model.SetModuleType(mtUnit);
  if (keywordId == kwImplementation && model.ImplLineNr() < 0) model.SetImplLineNr(line);
  ComputeDefaultVisibility();
}

void TDelphiModuleExplorer::ParseInterfaceSection() {
  TModuleItem& model = ModelRef();
  const int line = TokenLine();
  if (model.ModuleType() == mtUnknown) {
    model.SetModuleType(mtUnit);
    ComputeDefaultVisibility();
  }
  if (model.ModuleType() == mtUnit && model.IntfLineNr() < 0) model.SetIntfLineNr(line);
  TModuleSectionItem* section = TModuleItem::AddModuleSection(&model, msInterface);
  section->SetLineNr(line);
  section->SetItemStartPos(TokenStartColumn());
  section->SetPrologLine(PrologLine());
  section->SetEndPosition(line - 1, std::max(1, Tokenizer().Column() - 1));
}

// ---- uses clauses ---------------------------------------------------------------------------------

void TDelphiModuleExplorer::ParseUsesClause() {
  auto* clause = Container()->Add<TUsesClause>();
  PlaceItem(*clause, CurrentPos());

  const TTokenKinds savedSkip = GetSkipKinds();
  const bool savedHarmless = DirectivesHarmless();
  SetSkipKinds(savedSkip + TTokenKinds{TTokenKind::Directive});
  SetDirectivesHarmless(false);
  SetDirectiveSeen(false);
  TPascalTokenizer& t = Tokenizer();
  const auto endMark = EndMarkOnExit(t);
  // The units read so far go to the clause at the end, or when the clause
  // is left on an error; their texts to the store the clause hangs in.
  TTextStore* const store = ItemTextStore();
  size_t count = 0;
  const auto takeUnits = [&] {
    clause->ReserveUnits(count);
    for (size_t i = 0; i < count; ++i) clause->AddParsedUnit(usesUnits_[i].name, usesUnits_[i].path, store);
    count = 0;
  };
  t.StartMark();
  try {
    try {
      for (;;) {
        if (count == usesUnits_.size()) usesUnits_.emplace_back();
        TUsesUnit& unit = usesUnits_[count];
        Helper().ReadQualifiedNameInto(unit.name);
        unit.path.clear();
        try {
          if (IdentIs(u"IN")) {
            const TTokenKind kind = t.NextToken();
            // The tokenizer gives an unterminated literal as an invalid token.
            const bool unterminated = kind == TTokenKind::Invalid && !Token().empty() && Token()[0] == u'\'';
            if (kind != TTokenKind::Literal && !unterminated) UnexpectedToken();
            if (unterminated || !TryPascalStrToStr(Token(), unit.path)) {
              AddPlainMessage(kUsesClauseUnterminated, t.LineNo() - 1, t.Column(), TMessageSeverity::Error);
              unit.path.clear();
            }
            NextToken();
          }
          if (IdentIs(u"AS")) {
            if (t.NextToken() != TTokenKind::Identifier || IsBlockKeyword()) UnexpectedToken();
            NextToken();
          }
        } catch (const ETokenError&) {
          ++count;
          throw;
        }
        ++count;
        if (!IsSymbol()) UnexpectedToken();
        if (TokenIs(u",")) continue;
        if (TokenIs(u";")) break;
        UnexpectedToken();
      }
    } catch (...) {
      takeUnits();
      throw;
    }
    takeUnits();
    clause->SetParsedUsesList(t.MarkedTextView(false), store);
  } catch (const ETokenError&) {
    clause->SetBadFormat(true);
    if (t.Marking()) clause->SetParsedUsesList(t.MarkedTextView(false), store);
  }
  SetSkipKinds(savedSkip);
  SetDirectivesHarmless(savedHarmless);
  if (!AtEnd()) PushBack();
  SetStandardEnd(*clause);
  clause->SetHasDirective(DirectiveSeen());
}

// ---- type definitions ------------------------------------------------------------------------------

void TDelphiModuleExplorer::ParseTypeDefinition() {
  try {
    NextToken();
    if (!IsSymbol()) UnexpectedToken();
    if (TokenIs(u"<")) {
      if (!ParseGenericParams()) return;
    }
    if (!TokenIs(u"=")) UnexpectedToken();
    ParseTypeBody();
  } catch (const EBadFormat&) {
    if (!AtEnd()) PushBack();
  }
}

void TDelphiModuleExplorer::ParseTypeBody() {
  const TTokenKind kind = NextToken();
  // The name is identifier history entry 0 until the next token is read;
  // only the unhandled types below take it, which read it first.
  const int id = kind == TTokenKind::Identifier ? BlockKeyword() : kNoKeyword;
  switch (id) {
    case kwType: ParseUnhandledType(Ident(0), u""); return;
    case kwPacked:
    case kwClass:
    case kwInterface:
    case kwRecord:
    case kwObject:
    case kwDispInterface: ParseClassType(id); return;
    case kwProcedure: ParseProceduralType(mkProcedure, false, false); return;
    case kwFunction: ParseProceduralType(mkFunction, false, false); return;
    case kNoKeyword: break;
    default: UnexpectedToken();
  }
  switch (kind) {
    case TTokenKind::Identifier:
      if (LanguageSupportsGenerics() && SameText(TokenView(), u"reference")) {
        ParseReferenceType();
        return;
      }
      [[fallthrough]];
    case TTokenKind::Literal:
    case TTokenKind::Number: ParseUnhandledType(Ident(0), u""); return;
    case TTokenKind::Symbol:
      if (TokenIs(u"(") || TokenIs(u"+") || TokenIs(u"-") || TokenIs(u"^")) {
        ParseUnhandledType(Ident(0), u"");
        return;
      }
      [[fallthrough]];
    default: UnexpectedToken();
  }
}

TUnhandledTypeItem* TDelphiModuleExplorer::NewUnhandledType(const TIdentPos& name, StringView text, int category) {
  auto* item = Container()->Add<TUnhandledTypeItem>();
  const TItemPos pos = NamePos(name);
  item->SetParsedName(name.Text, ItemTextStore());
  PlaceItem(*item, pos);
  item->SetTypeCategory(category);
  item->SetParsedTypeText(text, ItemTextStore());
  return item;
}

void TDelphiModuleExplorer::ParseUnhandledType(const TIdentPos& name, StringView lead) {
  TUnhandledTypeItem* item = NewUnhandledType(name, StringView(), 0);
  ReadUnhandledRest(*item, lead);
}

void TDelphiModuleExplorer::ReadUnhandledRest(TUnhandledTypeItem& item, StringView lead) {
  TPascalTokenizer& t = Tokenizer();
  TTextStore* const store = ItemTextStore();
  const bool firstIsIdent = IsIdent();
  const StringView token = TokenView();
  // A plain rest up to a ";" on the same line (most aliases, pointers,
  // subranges, sets and one-line enumerations) is scanned in place, under
  // the conditions of PassScannedRun: its text is the line's, trimmed, as
  // the mark below would give it, and the ";" is then current.
  if (!MetricsActive() && AttributeDepth() == 0 && !t.Marking()) {
    const size_t from = t.Position();
    bool nameFirst = false;
    const TScannedRun run = ScanPlainTypeRest(t, from, Mode(), nameFirst);
    if (run.Close != StringView::npos) {
      const bool spaced = firstIsIdent && nameFirst;
      item.SetParsedTypeText(UnhandledTypeText(typeText_, item.Name(), lead, token, spaced,
                                               ScannedRunView(t.LineView(), from, run.Close + 1)),
                             store);
      PassScannedRun(run);
      SetEndAtCurrent(item);
      return;
    }
  }
  // The text so far, which stays when the read fails.
  item.SetParsedTypeText(UnhandledTypeText(typeText_, item.Name(), lead, token), store);
  const auto endMark = EndMarkOnExit(t);
  t.StartMark();
  // A word right after the first one is set apart by a blank; the text is
  // made once, at the end (or when the read fails).
  bool spaced = false;
  try {
    bool first = true;
    bool reExamine = false;
    for (;;) {
      if (!reExamine) NextToken();
      reExamine = false;
      if (first && firstIsIdent && IsIdent()) spaced = true;
      first = false;
      if (AtEnd()) UnexpectedToken();
      if (TokenIs(u";")) break;
      if (!IsIdent()) continue;
      const int id = BlockKeyword();
      if (id == kNoKeyword || id == kwPacked) continue;
      if (id == kwConst && SameText(PreviousTokenText(), u"OF")) continue;
      if (id == kwRecord) {
        SkipInlineRecord();
        reExamine = true;
        continue;
      }
      UnexpectedToken();
    }
    item.SetParsedTypeText(JoinTypeText(typeText_, item.TypeText(), spaced, t.MarkedTextView(true)), store);
    SetEndAtCurrent(item);
  } catch (const ETokenError&) {
    // The text made so far stays; the item is marked and gets an end, so
    // that no editor acts on a range that holds only its first line.
    if (spaced) item.SetParsedTypeText(JoinTypeText(typeText_, item.TypeText(), true, StringView()), store);
    item.SetBadFormat(true);
    SetEndAtLast(item);
    throw;
  }
}

void TDelphiModuleExplorer::ParseReferenceType() {
  const TIdentPos name = Ident(0);
  const String word = Token();
  NextToken();
  if (IdentIs(u"to")) {
    NextToken();
    const int id = BlockKeyword();
    if (id != kwProcedure && id != kwFunction) UnexpectedToken();
    IdentRef(0) = name;
    ParseProceduralType(id == kwFunction ? mkFunction : mkProcedure, false, true);
    return;
  }
  const String lead = word + (IsIdent() ? u" " : u"");
  if (TokenIs(u";")) {
    TUnhandledTypeItem* item = NewUnhandledType(name, UnhandledTypeText(typeText_, name.Text, lead, TokenView()), 0);
    SetEndAtCurrent(*item);
    return;
  }
  ParseUnhandledType(name, lead);
}

bool TDelphiModuleExplorer::ParseGenericParams() {
  if (!GenericsAllowed()) UnexpectedToken();
  const TIdentPos name = Ident(0);
  TGenericParamList list;
  try {
    Helper().ReadGenericParams(&list);
  } catch (const EBadFormat&) {
    if (!AtEnd()) PushBack();
    return false;
  }
  NextToken();
  if (!TokenIs(u"=")) {
    if (!AtEnd()) PushBack();
    return false;
  }
  const String params = list.GetText();
  ResetIdentHistory();
  TIdentPos& entry = IdentRef(0);
  entry = name;
  entry.Text += params;
  entry.Column += static_cast<int>(params.size());
  return true;
}

// ---- procedural types ---------------------------------------------------------------------------------

TDelegateItem* TDelphiModuleExplorer::ParseProceduralType(TMethodKind kind, bool inFieldType, bool methodReference) {
  // Only a procedural type outside a field type makes an item with this
  // name, copied into the explorer's room for it (nothing read up to the
  // item declares another type).
  TIdentPos& name = typeName_;
  if (!inFieldType) name = Ident(0);
  auto stops = [this] {
    const int id = DirectiveKeyword();
    return id != kNoKeyword && id <= kLastBlockKeyword;
  };
  NextToken();
  if (AtEnd()) UnexpectedToken();
  if (stops()) {
    if (!inFieldType) PushBack();
    return nullptr;
  }
  String params;
  if (TokenIs(u"(")) {
    // Inside a field type the field's mark goes on and the text is not kept;
    // otherwise the list is read as a routine heading's.
    if (inFieldType) {
      Helper().ReadBracketed(u'(', u')', true);
    } else {
      params = ReadParameterText();
    }
    NextToken();
    if (AtEnd()) UnexpectedToken();
    if (stops()) {
      if (!inFieldType) PushBack();
      return nullptr;
    }
  }
  String result;
  bool hasResult = false;
  if (TokenIs(u":")) {
    if (inFieldType) {
      SkipFieldResultType();
    } else {
      result = ReadResultType();
    }
    hasResult = true;
  }
  bool ofObject = false;
  TCallConvention convention = ccDefault;
  ReadProceduralDirectives(ofObject, convention);
  if (inFieldType) return nullptr;

  if (hasResult != IsFunctionLikeKind(kind)) UnexpectedToken();
  if (Mode() == dlmDelphi7Win32) SetInClassBody(false);
  SetDeclState(cskType);
  auto* item = Container()->Add<TDelegateItem>();
  item->SetKind(methodReference ? ckMethodReference : ofObject ? ckDelegate : ckFunctionPointer);
  const TItemPos pos = NamePos(name);
  item->SetParsedName(name.Text, ItemTextStore());
  PlaceItem(*item, pos);
  item->SetMethodKind(kind);
  item->SetParameters(std::move(params));
  item->SetDataName(std::move(result));
  item->SetCallConvention(convention);
  proceduralTypeName_.assign(item->Name());
  localProceduralTypes_.Add(proceduralTypeName_);
  if (!AtEnd()) PushBack();
  SetStandardEnd(*item);
  return item;
}

void TDelphiModuleExplorer::SkipFieldResultType() {
  // Helper().NextTypeName() reads generic arguments with a mark of its own,
  // which would end the field's.
  Helper().PassIdent();
  for (;;) {
    NextToken();
    if (GenericsAllowed() && TokenIs(u"<")) {
      Helper().ReadBracketed(u'<', u'>', true);
      NextToken();
    }
    if (!TokenIs(u".")) return;
    Helper().PassIdent();
  }
}

void TDelphiModuleExplorer::ReadProceduralDirectives(bool& ofObject, TCallConvention& convention) {
  for (;;) {
    if (TokenIs(u";")) {
      NextToken();
      continue;
    }
    if (IdentIs(u"of")) {
      NextToken();
      if (!IdentIs(u"object")) UnexpectedToken();
      ofObject = true;
      NextToken();
      continue;
    }
    const int id = DirectiveKeyword();
    if (id >= kwRegister && id <= kwFar) {
      if (convention != ccDefault) AddMessageAtToken(kCallingConventionRedefined, TMessageSeverity::Warning);
      convention = CallConventionOf(id);
      NextToken();
      continue;
    }
    break;
  }
}

// ---- class types ---------------------------------------------------------------------------------------

void TDelphiModuleExplorer::ParseClassType(int keywordId) {
  const bool afterEquals = PreviousTokenText() == u"=";
  bool packed = false;
  int id = keywordId;
  if (id == kwPacked) {
    const TIdentPos name = Ident(0);
    NextToken();
    const int next = IsIdent() ? BlockKeyword() : kNoKeyword;
    if (next != kwClass && next != kwInterface && next != kwRecord && next != kwObject && next != kwDispInterface) {
      if (afterEquals && DeclState() == cskType && !ContainerIsRoutine()) {
        // packed arrays, sets and files
        ParseUnhandledType(name, u"packed ");
      } else if (!AtEnd()) {
        PushBack();
      }
      return;
    }
    packed = true;
    id = next;
    const TClassKind kind = ClassKindOfKeyword(id);
    bool canBePacked = true;
    if (TPascalLanguage* language = PascalLanguage()) {
      if (const TPascalClassifierKind* classifier = AsPascalClassifier(language->GetClassifier(kind).get())) {
        canBePacked = classifier->CanBePacked();
      }
    }
    if (!canBePacked) AddMessageAtToken(Format(kUnexpectedToken, {String(u"packed")}), TMessageSeverity::Error);
  }

  if (!afterEquals) {
    if (id == kwInterface) {
      ParseInterfaceSection();
    } else if (id == kwRecord) {
      BeginBlock(kwRecord);
    }
    return;
  }
  if (ContainerIsRoutine()) {
    if (id == kwRecord) BeginBlock(kwRecord);
    return;
  }

  // A type declaration. The name is copied from the history, which the
  // tokens after it change, into the explorer's room for it.
  TIdentPos& name = typeName_;
  name = packed ? Ident(1) : Ident(0);
  const String keyword = Token();
  NextTokenRaw();
  if (IdentIs(u"OF")) {
    TUnhandledTypeItem* item = NewUnhandledType(name, StringView(), 2);
    try {
      const String target = Helper().ReadQualifiedName();
      item->SetParsedTypeText(UnhandledTypeText(typeText_, item->Name(), u"class of ", target, false, u";"),
                              ItemTextStore());
      if (!TokenIs(u";")) UnexpectedToken();
      SetEndAtCurrent(*item);
    } catch (const ETokenError&) {
      item->SetBadFormat(true);
      SetEndAtLast(*item);
      throw;
    }
    return;
  }
  if (TokenIs(u";")) {
    TUnhandledTypeItem* item =
        NewUnhandledType(name, UnhandledTypeText(typeText_, name.Text, u"", keyword, false, u";"), 1);
    SetEndAtCurrent(*item);
    return;
  }

  TClassItem* cls = NewClassItem(ClassKindOfKeyword(id), packed, name);
  if (SameText(Ident(0).Text, u"CLASS")) IdentRef(0).Text.clear();
  bool inAncestorList = false;
  try {
    ParseClassHeader(*cls, inAncestorList);
  } catch (const ETokenError&) {
    cls->SetBadFormat(true);
    // An ancestor list the grammar does not take is passed over to its ")",
    // so that "TX = class(...);" stays body-less and the declarations after
    // it are not read as members.
    if (inAncestorList) {
      int depth = 1;
      while (!AtEnd() && !TokenIs(u";")) {
        if (TokenIs(u"(")) {
          ++depth;
        } else if (TokenIs(u")") && --depth == 0) {
          NextToken();
          break;
        }
        NextToken();
      }
    }
  }

  if (TokenIs(u";")) {
    // No body: "TX = class(TY);".
    cls->SetNormalized(false);
    SetEndAtCurrent(*cls);
    if (NestedTypesSupported()) {
      TCodeItem* parent = cls->Parent() != nullptr ? cls->Parent() : &ModelRef();
      SetContainer(parent);
      if (!IsClassLikeKind(parent->Kind())) SetInClassBody(false);
    } else {
      if (InClassBody()) {
        SetInClassBody(false);
      } else {
        PopAll();
      }
    }
    // The type section goes on after the declaration.
    SetDeclState(cskType);
    SetCurrentVisibility(cls->Visibility());
    return;
  }

  if (NestedTypesSupported() && InClassBody()) {
    PushContainer(cls);
  } else {
    SetInClassBody(true);
  }
  cls->SetHeaderEndLine(std::max(cls->LineNr(), LastTokenLine() - 1));
  cls->SetHeaderEndPos(std::max(1, LastTokenColumn() - 1));
  if (!AtEnd()) PushBack();
}

TClassItem* TDelphiModuleExplorer::NewClassItem(TClassKind kind, bool packed, const TIdentPos& name) {
  if (!(NestedTypesSupported() && DeclState() == cskType)) {
    if (InClassBody()) {
      SetInClassBody(false);
    } else {
      PopAll();
    }
  }
  auto* cls = Container()->Add<TClassItem>();
  cls->SetClassKind(kind);
  const TItemPos pos = NamePos(name);
  cls->SetParsedName(name.Text, ItemTextStore());
  const StringView text = cls->Name();
  const size_t lt = text.find(u'<');
  if (lt != String::npos) {
    TGenericParamList params;
    try {
      params.SetText(StringView(text).substr(lt));
      cls->SetGenericName(String(text.substr(0, lt)), params.Count());
    } catch (const Exception&) {
      // A parameter text the list does not take: the plain name stays.
    }
  }
  PlaceItem(*cls, pos);
  cls->SetNormalized(true);
  if (packed) cls->SetPacked(true);
  SetContainer(cls);
  SetCurrentVisibility(scDefault);
  SetDeclState(cskVar);
  return cls;
}

void TDelphiModuleExplorer::ParseClassHeader(TClassItem& cls, bool& inAncestorList) {
  if (Mode() != dlmDelphi7Win32 && IsIdent() && Token().size() >= 6) {
    bool matched = true;
    if (SameText(Token(), u"ABSTRACT")) {
      cls.SetDirective(cldAbstract, true);
    } else if (SameText(Token(), u"SEALED")) {
      cls.SetDirective(cldSealed, true);
    } else if (SameText(Token(), u"HELPER")) {
      cls.SetClassKind(cls.ClassKind() == clRecord ? clRecordHelper : clHelper);
    } else {
      matched = false;
    }
    if (matched) NextTokenRaw();
  }
  // Free Pascal's external classes ("class external 'java.lang' name
  // 'Object'"), syntax the dialect does not know: read over, the class is
  // marked, and the header goes on.
  if ((cls.ClassKind() == clClass || cls.ClassKind() == clInterface) && IdentIs(u"EXTERNAL")) {
    AddMessageAtToken(Format(kUnexpectedToken, {Token()}), TMessageSeverity::Error);
    cls.SetBadFormat(true);
    NextTokenRaw();
    if (Kind() == TTokenKind::Literal) NextTokenRaw();
    if (IdentIs(u"NAME")) {
      NextTokenRaw();
      if (Kind() == TTokenKind::Literal) NextTokenRaw();
    }
  }
  if (TokenIs(u"(")) {
    inAncestorList = true;
    ReadAncestorList(cls);
    inAncestorList = false;
  }
  if (cls.ClassKind() == clHelper || cls.ClassKind() == clRecordHelper) {
    if (!IdentIs(u"FOR")) UnexpectedToken();
    cls.SetHelperTarget(Helper().NextTypeName());
  }
  if (TokenIs(u"[")) {
    if (cls.ClassKind() == clInterface || cls.ClassKind() == clDispInterface) {
      ReadInterfaceGuid(cls);
    } else {
      if (!AttributesAllowed()) UnexpectedToken();
      SkipAttribute();
      NextToken();
    }
  }
}

void TDelphiModuleExplorer::ReadAncestorList(TClassItem& cls) {
  if (cls.ClassKind() == clDispInterface) UnexpectedToken();
  String first = Helper().NextTypeName();
  const std::shared_ptr<TClassifierKind> classifier = cls.GetClassifier();
  // A record's first name is its first interface (below); it is its ancestor
  // only while the list is read.
  const bool record = cls.ClassKind() == clRecord;
  if (classifier == nullptr || classifier->SupportsAncestor()) {
    if (record) {
      cls.SetAncestorText(first);
    } else {
      cls.SetAncestorText(std::move(first));
    }
  }
  if (!IsSymbol()) UnexpectedToken();
  String rest;
  int count = 1;
  while (TokenIs(u",")) {
    if (rest.empty()) {
      rest = Helper().NextTypeName();
    } else {
      rest += u", ";
      rest += Helper().NextTypeName();
    }
    ++count;
    if (!IsSymbol()) UnexpectedToken();
  }
  if (!TokenIs(u")")) UnexpectedToken();
  switch (cls.ClassKind()) {
    case clClass:
    case clHelper: cls.SetInterfaces(std::move(rest)); break;
    case clInterface:
      if (count > 1 && (classifier == nullptr || !classifier->SupportsMultipleAncestors())) UnexpectedToken();
      cls.SetAdditionalAncestors(std::move(rest));
      break;
    case clRecord:
      if (classifier != nullptr && !classifier->SupportsInterfaces()) UnexpectedToken();
      cls.SetAncestorText(String());
      cls.SetInterfaces(rest.empty() ? first : first + u", " + rest);
      break;
    default:
      if (count > 1) UnexpectedToken();
      break;
  }

  if (cls.ClassKind() != clClass) {
    NextToken();
    return;
  }
  // A comment right after the list may hold the class's IO metadata.
  // The end of the ")" stays the end of the last token.
  const int lastLine = Tokenizer().LineNo();
  const int lastColumn = Tokenizer().Column();
  TPascalTokenizer& t = Tokenizer();
  const TCommentTextMode savedMode = t.CommentTextMode();
  bool sawComment = false;
  {
    SkipKindsGuard guard(*this);
    SetSkipKinds(guard.Saved() - TTokenKinds{TTokenKind::Comment});
    t.SetCommentTextMode(TCommentTextMode::Whole);
    SetIOMetaDataExpected(true);
    // Both settings come back also when the read raises.
    ScopeExit restore([this, &t, savedMode]() noexcept {
      SetIOMetaDataExpected(false);
      t.SetCommentTextMode(savedMode);
    });
    while (NextToken() == TTokenKind::Comment) {
      sawComment = true;
      if (IsIOMetaDataComment(Token())) {
        if (cls.IOMetaData().empty()) cls.SetIOMetaData(Token());
        ClearPendingCommentLine();
      }
    }
  }
  if (sawComment) RestoreLastTokenPosition(lastLine, lastColumn);
}

void TDelphiModuleExplorer::ReadInterfaceGuid(TClassItem& cls) {
  const TTokenKind kind = NextToken();
  if (kind == TTokenKind::Literal || (kind == TTokenKind::Identifier && !IsBlockKeyword())) {
    const String guid = Token();
    NextToken();
    if (TokenIs(u"]")) {
      cls.SetGUID(guid);
      // The GUID's "[" is no attribute of the first member.
      ClearPendingLines();
      NextToken();
      return;
    }
  }
  // Attributes in brackets.
  if (!AttributesAllowed() || AttributeDepth() <= 0) UnexpectedToken();
  int depth = 1;
  for (;;) {
    if (AtEnd()) UnexpectedToken();
    if (TokenIs(u"[")) {
      ++depth;
    } else if (TokenIs(u"]")) {
      if (--depth == 0) break;
    }
    NextToken();
  }
  if (TClassItem* container = ContainerClass()) container->SetAttributeWarning(true);
  NextToken();
}

// ---- class bodies ----------------------------------------------------------------------------------------

void TDelphiModuleExplorer::ParseVisibilitySection(int keywordId) {
  Irregular(PrologLine());
  std::unique_ptr<TVisibilityItem> item = std::make_unique<TVisibilityItem>();
  item->SetLineNr(TokenLine());
  item->SetItemStartPos(TokenStartColumn());
  TVisibility visibility = VisibilityOfKeyword(keywordId);
  try {
    if (keywordId == kwStrict) {
      NextToken();
      const int next = DirectiveKeyword();
      if (next == kwPrivate) {
        visibility = scStrictPrivate;
      } else if (next == kwProtected) {
        visibility = scStrictProtected;
      } else {
        UnexpectedToken();
      }
    }
  } catch (const ETokenError&) {
    if (!AtEnd()) PushBack();
    return;
  }
  SetCurrentVisibility(visibility);
  item->SetVisibility(visibility);
  SetEndAtCurrent(*item);
  Container()->AddChild(std::move(item));
  SetDeclState(cskVar);
}

TCodeSectionItem* TDelphiModuleExplorer::ParseCodeSection(int keywordId, bool local) {
  TCodeSectionKind state = cskUndefined;
  TItemPos pos = CurrentPos();
  switch (keywordId) {
    case kwVar:
      if (SameText(Ident(0).Text, u"CLASS")) {
        state = cskClassVar;
        pos = IdentItemPos(0);
      } else {
        state = cskVar;
      }
      break;
    case kwConst: state = cskConst; break;
    case kwType: state = cskType; break;
    case kwResourceString:
      if (local) state = cskResourceString;
      break;
    case kwLabel:
      if (local) state = cskLabel;
      break;
    case kwThreadVar:
      if (local) state = cskThreadVar;
      break;
    default: break;
  }
  if (state == cskUndefined) UnexpectedToken();
  if (state == cskClassVar) {
    Irregular(Ident(0).PrologLine);
  } else {
    Irregular(PrologLine());
  }
  auto* item = Container()->Add<TCodeSectionItem>();
  item->SetSectionKind(state);
  item->SetLineNr(pos.Line);
  item->SetItemStartPos(pos.Column);
  item->SetVisibility(CurrentVisibility());
  SetEndAtCurrent(*item);
  SetDeclState(state);
  return item;
}

TFieldItem* TDelphiModuleExplorer::ParseFieldList(bool checkSeparator) {
  const TCodeSectionKind state = DeclState();
  const TItemPos pos = CurrentPos();
  // The names are joined in a buffer the explorer keeps, and the model
  // takes them once they are read.
  String& names = fieldNames_;
  names.assign(TokenView());
  // A hint directive after a member's ";" is the member's; a field of that
  // name has ":", "," or "=" after it.
  bool nameRead = false;
  THintDirective hint = hdDeprecated;
  if (checkSeparator && PreviousTokenText() == u";" && AtHintDirective(hint)) {
    if (TCodeItem* member = MemberEndingAtLastToken()) {
      NextToken();
      if (!TokenIs(u":") && !TokenIs(u",") && !TokenIs(u"=")) {
        ReadTrailingHints(*member, hint);
        return nullptr;
      }
      nameRead = true;
    }
  } else if (checkSeparator && IdentIs(u"GENERIC")) {
    // Free Pascal's generic routines ("generic function F<T>: T;"), syntax
    // the dialect does not know: the routine is read and marked.
    NextToken();
    const int id = DirectiveKeyword();
    if (id == kwClass || (id >= kwConstructor && id <= kwFunction)) {
      AddMessageAt(Format(kUnexpectedToken, {names}), pos.Line + 1, pos.Column, TMessageSeverity::Error);
      SetGenericRoutinePending(true);
      PushBack();
      return nullptr;
    }
    nameRead = true;
  }
  auto* field = Container()->Add<TFieldItem>();
  PlaceItem(*field, pos);
  field->SetFieldKind(FieldKindOfState(state));
  field->SetParsedName(names, ItemTextStore());
  try {
    if (!nameRead) NextToken();
    if (TokenIs(u",")) {
      // The names so far stay the field's if the next one is not read.
      try {
        while (TokenIs(u",")) {
          Helper().PassIdent();
          names.append(u", ").append(TokenView());
          NextToken();
        }
      } catch (...) {
        field->SetParsedName(names, ItemTextStore());
        throw;
      }
      field->SetParsedName(names, ItemTextStore());
    }
    if (!IsSymbol()) UnexpectedToken();
    const bool colon = TokenIs(u":");
    const bool equals = TokenIs(u"=");
    if (checkSeparator) {
      switch (state) {
        case cskUndefined:
        case cskVar:
        case cskClassVar:
          if (!colon) UnexpectedToken();
          break;
        case cskConst:
          if (!colon && !equals) UnexpectedToken();
          break;
        case cskResourceString:
          if (!equals) UnexpectedToken();
          break;
        default: UnexpectedToken();
      }
    }
    if (colon) ReadFieldType(*field);
    if (TokenIs(u"=")) {
      if (checkSeparator && state != cskConst && state != cskResourceString) UnexpectedToken();
      ReadInitializer(*field);
    }
    ReadHintDirectives(field, true, false, false);
  } catch (const ETokenError&) {
    if (checkSeparator) {
      SkipRestOfMember(field);
      return field;
    }
    field->SetBadFormat(true);
  }
  if (!AtEnd()) PushBack();
  SetStandardEnd(*field);
  return field;
}

TCodeItem* TDelphiModuleExplorer::MemberEndingAtLastToken() const {
  TCodeItem* member = Container() != nullptr ? Container()->GetLastChild() : nullptr;
  if (member == nullptr) return nullptr;
  const TCodeItemKind kind = member->Kind();
  if (kind != ckField && kind != ckMethod && kind != ckProperty && kind != ckEvent) return nullptr;
  // It ended at the token before the current one.
  if (member->EndLine() != LastTokenLine() - 1 || member->EndPos() != LastTokenColumn() - 1) return nullptr;
  return member;
}

void TDelphiModuleExplorer::ReadTrailingHints(TCodeItem& member, THintDirective first) {
  // The current token is the one after the first hint word.
  try {
    member.SetHintDirectives(member.HintDirectivesField() | THintDirectives{first});
    if (Kind() == TTokenKind::Literal) {
      if (first != hdDeprecated || Mode() < dlmD2009Win32) UnexpectedToken();
      member.SetDeprecatedText(Token());
      NextToken();
    }
    THintDirective hint = hdDeprecated;
    while (AtHintDirective(hint)) ReadHintDirective(member, hint);
    if (!TokenIs(u";")) UnexpectedToken();
    SetEndAtCurrent(member);
  } catch (const ETokenError&) {
    SkipRestOfMember(&member);
  }
}

void TDelphiModuleExplorer::SkipRestOfMember(TCodeItem* made) {
  int depth = 0;
  while (!AtEnd()) {
    if (IsSymbol()) {
      if (TokenIs(u"(") || TokenIs(u"[")) {
        ++depth;
      } else if ((TokenIs(u")") || TokenIs(u"]")) && depth > 0) {
        --depth;
      } else if (depth == 0 && TokenIs(u";")) {
        break;
      }
    } else if (depth == 0 && IsIdent()) {
      const int id = DirectiveKeyword();
      if (id == kwEnd || (id >= kwPrivate && id <= kwStrict)) {
        PushBack();
        break;
      }
    }
    NextToken();
  }
  if (made == nullptr) return;
  made->SetBadFormat(true);
  if (TokenIs(u";")) {
    SetEndAtCurrent(*made);
  } else {
    SetEndAtLast(*made);
  }
}

void TDelphiModuleExplorer::ReadFieldType(TFieldItem& field) {
  TPascalTokenizer& t = Tokenizer();
  // Plain types on the line of the ":" are scanned in place, under the
  // conditions of PassScannedRun.
  const StringView line = t.LineView();
  const size_t from = static_cast<size_t>(t.Column() - 1);
  const bool inPlace = !MetricsActive() && AttributeDepth() == 0 && !t.Marking() && from <= line.size();
  // One plain name and its ";" (most fields): the ";" is then current, as
  // after the token-by-token read below.
  if (inPlace) {
    const TScannedRun run = ScanPlainFieldType(line, from, Mode());
    if (run.Close != StringView::npos) {
      field.SetParsedDataName(TokenTextIn(line, run.Last), ItemTextStore());
      PassScannedRun(run);
      return;
    }
  }
  const auto endMark = EndMarkOnExit(t);
  // The plain start of a procedural type, up to a ";" on the line, is passed
  // over in place; the directives after it are read as ParseProceduralType
  // reads them, with the mark started after the ";". A mark started at the
  // ":" would have held the run's text before the same record, so the text
  // is the run's, trimmed, and the mark's after what joins them, made in the
  // explorer's room for it.
  String& head = fieldType_;
  head.clear();
  String separator(u" ");
  bool done = false;
  bool first = true;
  bool reExamine = false;
  if (inPlace) {
    TCallConvention convention = ccDefault;
    const TScannedRun run = ScanPlainProceduralType(t, from, Mode(), convention);
    if (run.Close != StringView::npos) {
      head.assign(ScannedRunView(line, from, run.Close + 1));
      // What joins the mark's text to the run's: the blanks after the ";"
      // when the mark keeps what follows them on the line, else one blank.
      size_t after = run.Close + 1;
      while (after < line.size() && line[after] <= u' ') ++after;
      if (after < line.size() && line.substr(after, 2) != u"//") {
        separator = line.substr(run.Close + 1, after - run.Close - 1);
      }
      PassScannedRun(run);
      t.StartMark();
      bool ofObject = false;
      ReadProceduralDirectives(ofObject, convention);
      // As after ParseProceduralType in the loop below.
      done = IsIdent();
      reExamine = true;
      first = false;
    }
  }
  if (head.empty()) t.StartMark();
  while (!done) {
    if (!reExamine) NextToken();
    reExamine = false;
    if (AtEnd()) UnexpectedToken();
    if (TokenIs(u";") || TokenIs(u"=")) break;
    if (IsIdent()) {
      const int id = DirectiveKeyword();
      if (id == kwRecord) {
        SkipInlineRecord();
        reExamine = true;
      } else if (id == kwProcedure || id == kwFunction) {
        const StringView previous = PreviousTokenText();
        if (previous != u":" && !SameText(previous, u"OF")) UnexpectedToken();
        ParseProceduralType(id == kwFunction ? mkFunction : mkProcedure, true, false);
        if (IsIdent()) break;
        reExamine = true;
      } else if (!first && (id == kwEnd || IsHintDirective(id))) {
        break;
      } else if (id != kNoKeyword && id != kwPacked && id <= kLastBlockKeyword) {
        UnexpectedToken();
      }
    }
    first = false;
  }
  StringView text = t.MarkedTextView(false);
  if (!head.empty()) {
    if (!text.empty()) head.append(separator).append(text);
    text = head;
  }
  field.SetParsedDataName(TrimTrailingSemicolon(text), ItemTextStore());
}

void TDelphiModuleExplorer::ReadInitializer(TFieldItem& field) {
  TPascalTokenizer& t = Tokenizer();
  const auto endMark = EndMarkOnExit(t);
  t.StartMark();
  int parens = 0;
  bool first = true;
  for (;;) {
    const TTokenKind kind = t.NextToken();
    if (kind == TTokenKind::End || kind == TTokenKind::Reserved || kind == TTokenKind::Invalid) break;
    if (kind == TTokenKind::Directive) NoteDirective();
    if (kind == TTokenKind::Symbol) {
      const String& s = Token();
      if (s == u"(") {
        ++parens;
      } else if (s == u")") {
        --parens;
      } else if (s == u";" && parens <= 0) {
        break;
      }
    } else if (kind == TTokenKind::Identifier) {
      const int id = LookupDirectiveKeyword(Token(), Mode());
      if (!first && (id == kwEnd || IsHintDirective(id))) break;
      if (id != kNoKeyword && id <= kLastBlockKeyword && id != kwOperator) UnexpectedToken();
    }
    first = false;
  }
  field.SetInitializer(Trim(t.MarkedTextView(false)));
}

void TDelphiModuleExplorer::SkipInlineRecord() {
  int depth = 1;
  bool first = true;
  bool reExamine = false;
  for (;;) {
    if (!reExamine) NextToken();
    reExamine = false;
    if (AtEnd() || TokenIs(u"=")) return;
    if (IsIdent()) {
      const int id = DirectiveKeyword();
      if (id == kwRecord) {
        ++depth;
      } else if (id == kwCase || id == kwPacked) {
      } else if (id == kwProcedure || id == kwFunction) {
        const StringView previous = PreviousTokenText();
        if (previous != u":" && !SameText(previous, u"OF")) UnexpectedToken();
        ParseProceduralType(id == kwFunction ? mkFunction : mkProcedure, true, false);
        reExamine = true;
      } else if (id == kwEnd) {
        if (--depth == 0) break;
      } else if (!first && IsHintDirective(id)) {
        return;
      } else if (id != kNoKeyword && id <= kLastBlockKeyword) {
        UnexpectedToken();
      }
    }
    first = false;
  }
  // Hint directives after the END are read over.
  NextToken();
  while (IsIdent() && IsHintDirective(DirectiveKeyword())) {
    NextToken();
    if (Kind() == TTokenKind::Literal) NextToken();
  }
}

// ---- properties -------------------------------------------------------------------------------------------

StringView TDelphiModuleExplorer::ReadSpecifierName() {
  String& name = specifierName_;
  Helper().PassIdent();
  name.assign(TokenView());
  for (;;) {
    NextToken();
    if (TokenIs(u"[")) {
      name += u'[';
      name += Helper().ReadBracketed(u'[', u']', false);
      name += u']';
      continue;
    }
    if (TokenIs(u".")) {
      name += u'.';
      Helper().PassIdent();
      name += TokenView();
      continue;
    }
    return name;
  }
}

String TDelphiModuleExplorer::ReadTypeText(const TKeywordSet& stopSet) {
  if (AtEnd() || Kind() == TTokenKind::Invalid || TokenIs(u";")) return String();
  if (IsBlockKeyword() && !stopSet.Contains(BlockKeyword())) UnexpectedToken();
  String text = Token();
  TPascalTokenizer& t = Tokenizer();
  const auto endMark = EndMarkOnExit(t);
  t.StartMark();
  for (;;) {
    const TTokenKind kind = NextToken();
    if (kind == TTokenKind::End || kind == TTokenKind::Invalid || TokenIs(u";")) break;
    if (kind == TTokenKind::Identifier) {
      const int id = DirectiveKeyword();
      if (stopSet.Contains(id)) break;
      if (id != kNoKeyword && id <= kLastBlockKeyword) UnexpectedToken();
    }
  }
  const String& raw = t.MarkText();
  const bool blank = !raw.empty() && raw[0] <= u' ';
  const StringView rest = t.MarkedTextView(false);
  if (!rest.empty()) {
    if (blank) text += u' ';
    text += rest;
  }
  return text;
}

void TDelphiModuleExplorer::ParseProperty() {
  const bool classProperty = SameText(PreviousTokenText(), u"class") && SameText(Ident(0).Text, u"CLASS");
  const TItemPos pos = classProperty ? IdentItemPos(0) : CurrentPos();
  SetDeclState(cskUndefined);
  // A plain property on the line of its keyword is scanned in place, under
  // the conditions of PassScannedRun: its ";" is then current, as after the
  // token-by-token read of its specifiers below.
  TPascalTokenizer& t = Tokenizer();
  TPlainProperty plain;
  if (!MetricsActive() && AttributeDepth() == 0 && !t.Marking()) {
    plain = ScanPlainProperty(t.LineView(), t.Position(), Mode());
  }
  const bool inPlace = plain.Run.Close != StringView::npos;
  const StringView line = t.LineView();
  const auto text = [line](const TScannedToken& token) { return TokenTextIn(line, token); };
  if (!inPlace) {
    if (NextToken() != TTokenKind::Identifier) return;
    if (IsBlockKeyword()) UnexpectedToken();
  }
  auto* property = Container()->Add<TPropertyItem>();
  if (inPlace) {
    property->SetParsedName(text(plain.Name), ItemTextStore());
  } else {
    property->SetParsedName(TokenView(), ItemTextStore());
  }
  PlaceItem(*property, pos);
  TTextStore* const store = ItemTextStore();
  if (classProperty) property->SetDirective(prStatic, true);
  try {
    bool redeclaration = true;
    if (inPlace) {
      if (plain.Type.Kind != TTokenKind::End) {
        property->SetParsedDataName(text(plain.Type), store);
        redeclaration = false;
      }
      if (plain.Read.Kind != TTokenKind::End) property->SetParsedReadSpec(text(plain.Read), store);
      if (plain.Write.Kind != TTokenKind::End) property->SetParsedWriteSpec(text(plain.Write), store);
      PassScannedRun(plain.Run);
    } else {
      NextToken();
      if (IsBlockKeyword()) UnexpectedToken();
      if (TokenIs(u"[")) {
        property->SetArrayStr(Helper().ReadBracketed(u'[', u']', false));
        property->SetDirective(prArray, true);
        NextToken();
        if (IsBlockKeyword()) UnexpectedToken();
        if (!TokenIs(u":")) UnexpectedToken();
      }
      if (TokenIs(u":")) {
        Helper().PassIdent();
        Helper().ReadTypeNameInto(fieldType_);
        property->SetParsedDataName(fieldType_, store);
        redeclaration = false;
      }
    }
    if (redeclaration) property->SetDirective(prOverride, true);

    bool ended = false;
    while (!ended && !TokenIs(u";")) {
      if (!IsIdent()) UnexpectedToken();
      const int id = DirectiveKeyword();
      switch (id) {
        case kwRead: property->SetParsedReadSpec(ReadSpecifierName(), store); break;
        case kwWrite: property->SetParsedWriteSpec(ReadSpecifierName(), store); break;
        case kwAdd:
          property->SetIsMulticast(true);
          property->SetParsedReadSpec(ReadSpecifierName(), store);
          break;
        case kwRemove:
          property->SetIsMulticast(true);
          property->SetParsedWriteSpec(ReadSpecifierName(), store);
          break;
        case kwIndex:
          if (redeclaration) UnexpectedToken();
          NextToken();
          property->SetIndexStr(Trim(ReadTypeText(PropertyStopSet())));
          property->SetDirective(prIndex, true);
          break;
        case kwImplements: {
          String list;
          for (;;) {
            const String name = Helper().NextTypeName();
            if (!list.empty()) list += u", ";
            list += name;
            if (!TokenIs(u",")) break;
          }
          property->SetImplementsStr(list);
          if (!TokenIs(u";") && !PropertyStopSet().Contains(DirectiveKeyword())) UnexpectedToken();
          break;
        }
        case kwStored:
          property->SetStorageStr(Helper().ReadQualifiedName());
          property->SetDirective(prStored, true);
          break;
        case kwDefault:
          property->SetDefaultSpec(dsDefault);
          NextToken();
          property->SetDefaultStr(ReadTypeText(PropertyStopSet()));
          break;
        case kwNoDefault:
          property->SetDefaultSpec(dsNoDefault);
          NextToken();
          if (IsBlockKeyword()) UnexpectedToken();
          break;
        case kwReadOnly:
          property->SetDirective(prReadOnly, true);
          NextToken();
          break;
        case kwWriteOnly:
          property->SetDirective(prWriteOnly, true);
          NextToken();
          break;
        case kwDispId:
          NextToken();
          property->SetDispID(ReadTypeText(PropertyStopSet()));
          break;
        default:
          if (kPropertyEndKeywords.Contains(id)) {
            ended = true;
          } else {
            UnexpectedToken();
          }
          break;
      }
    }
    // Checked at the token that ends the specifiers, before anything after
    // the ";" is read.
    if (property->HasPropertyDirective(prReadOnly) && property->HasPropertyDirective(prWriteOnly)) UnexpectedToken();
    if (!ended) {
      // After the ";": an array property may be the class's default one.
      NextToken();
      if (IdentIs(u"DEFAULT")) {
        property->SetDirective(prDefaultArray, true);
        if (redeclaration) property->SetDirective(prArray, true);
        NextToken();
        if (IsSymbol() && !TokenIs(u";")) UnexpectedToken();
      }
      // A routine directive written after a property ("property Width ...;
      // override;") belongs to the property, whatever the compiler thinks of
      // it: no field may follow a property, so it never starts one.
      while (IsIdent() && kPropertyTrailingDirectives.Contains(DirectiveKeyword())) {
        NextToken();
        if (!TokenIs(u";")) UnexpectedToken();
        NextToken();
      }
    }
  } catch (const ETokenError&) {
    // The rest of the member goes with it.
    SkipRestOfMember(property);
    FinishProperty(property);
    return;
  }
  if (!AtEnd()) PushBack();
  SetStandardEnd(*property);
  FinishProperty(property);
}

void TDelphiModuleExplorer::FinishProperty(TPropertyItem* property) {
  if (!IsKnownEventType(*property)) return;
  TCodeItem* parent = property->Parent();
  auto event = std::make_unique<TEventItem>();
  event->Assign(*property);
  delete property;
  if (parent != nullptr) parent->AddChild(std::move(event));
}

// ---- variant parts and hint directives ----------------------------------------------------------------------

void TDelphiModuleExplorer::ParseVariantPart() {
  auto* item = Container()->Add<TRecordVariantSection>();
  PlaceItem(*item, CurrentPos());
  const String keyword = Token();
  TPascalTokenizer& t = Tokenizer();
  const auto endMark = EndMarkOnExit(t);
  t.StartMark();
  int depth = 0;
  try {
    for (;;) {
      const TTokenKind kind = NextToken();
      if (kind == TTokenKind::End || kind == TTokenKind::Reserved) break;
      if (kind != TTokenKind::Identifier) continue;
      const int id = BlockKeyword();
      if (id == kwRecord) {
        ++depth;
      } else if (id == kwEnd) {
        if (--depth < 0) break;
      } else if (id != kNoKeyword && id != kwCase && id != kwPacked && !item->GetBadFormat()) {
        // The part is marked and the rest of it passed over to its END, so
        // that none of its tokens makes a member of the record.
        AddMessageAtToken(Format(kUnexpectedToken, {Token()}), TMessageSeverity::Error);
        item->SetBadFormat(true);
      }
    }
  } catch (const ETokenError&) {
    item->SetBadFormat(true);
  }
  item->SetParsedName(keyword + u" " + t.GetMarkedText(false), ItemTextStore());
  if (!AtEnd()) PushBack();
  SetEndAtLast(*item);
}

bool TDelphiModuleExplorer::AtHintDirective(THintDirective& hint) const {
  const int id = DirectiveKeyword();
  if (IsHintDirective(id)) {
    hint = HintOf(id);
    return true;
  }
  // Free Pascal's, which no keyword table of the dialect holds.
  if (IdentIs(u"UNIMPLEMENTED") && !(DotRule() && PreviousTokenText() == u".")) {
    hint = hdUnimplemented;
    return true;
  }
  return false;
}

void TDelphiModuleExplorer::ReadHintDirective(TCodeItem& item, THintDirective hint) {
  item.SetHintDirectives(item.HintDirectivesField() | THintDirectives{hint});
  NextToken();
  if (Kind() == TTokenKind::Literal) {
    if (hint != hdDeprecated || Mode() < dlmD2009Win32) UnexpectedToken();
    item.SetDeprecatedText(Token());
    NextToken();
  }
}

void TDelphiModuleExplorer::ReadHintDirectives(TCodeItem* item, bool currentIsRead, bool acrossSemicolons,
                                               bool strictEnd) {
  item->SetHintDirectives(THintDirectives{});
  item->SetDeprecatedText(String());
  if (!currentIsRead) NextToken();
  for (;;) {
    if (AtEnd()) return;
    THintDirective hint = hdDeprecated;
    if (AtHintDirective(hint)) {
      ReadHintDirective(*item, hint);
      continue;
    }
    if (IsIdent() || !TokenIs(u";")) {
      if (strictEnd) UnexpectedToken();
      return;
    }
    if (!acrossSemicolons) return;
    NextToken();
  }
}

// ---- the global delegates -----------------------------------------------------------------------------

void TDelphiModuleExplorer::EditGlobalDelegates() { ::qor::EditGlobalDelegates(); }

void TDelphiModuleExplorer::LoadGlobalDelegates() { ::qor::LoadGlobalDelegates(); }

}  // namespace qor
