/*
 * Builds a code model from C# source text: one pass over the tokens, in which declarations become
 * items hung under a stack of open containers. The main loop reads a token and hands it to a
 * dispatcher, which fills a shared declaration record (modifiers, type, name) until the following
 * symbol shows what is being declared. A failed declaration raises an exception, the item is
 * marked as badly formed and reading resumes nearby. Lines kept in the model count from 0, while
 * the tokenizer counts from 1. Start-up code registers the explorer and keeps the language's
 * identifier validator in step with the language mode.
 */
#include "codemodel/csharp/CSharpModuleExplorer.h"

#include <algorithm>
#include <atomic>

#include "codemodel/csharp/CSharpIdentValidator.h"
#include "codemodel/language/CSharpLanguage.h"
#include "codemodel/language/Preferences.h"
#include "codemodel/language/SourceLanguage.h"
#include "codemodel/lex/CSharpTokenizer.h"
#include "codemodel/model/items/ClassItems.h"
#include "codemodel/model/items/MemberItems.h"
#include "foundation/core/QoStrUtils.h"
#include "foundation/text/TextStreams.h"
#include "platform/rtl/system/ScopeExit.h"
#include "platform/rtl/system/SysUtils.h"
#include "platform/rtl/text/TextEncoding.h"

namespace qor {

// ---- keywords ------------------------------------------------------------------------------

namespace {

// The position of a word in this table is its keyword id, so the order must agree with the kcs
// constants. The modifiers stand together at the end, from "abstract" to "public", because range
// tests and the modifier bit mask rely on that. Words such as "partial", "where" and "async" are
// absent and therefore reach the parser as plain identifiers.
constexpr const Char* kCSharpKeywords[kCSharpKeywordCount] = {
    u"namespace", u"class",    u"interface", u"struct",   u"enum",     u"using",    u"const",     u"delegate",
    u"event",     u"operator", u"abstract",  u"extern",   u"new",      u"override", u"readonly",  u"sealed",
    u"static",    u"unsafe",   u"virtual",   u"volatile", u"internal", u"private",  u"protected", u"public"};

constexpr bool IsModifierKeyword(int id) { return id >= kcsAbstract && id <= kcsPublic; }

// A wider list than the keyword table: it does not drive the parser but is handed to the language
// object at start-up. Adding a word here has no effect on dispatch.
constexpr const Char* kReservedWords[] = {
    u"abstract",  u"as",         u"async",    u"base",      u"bool",     u"break",     u"byte",     u"case",
    u"catch",     u"char",       u"checked",  u"class",     u"const",    u"continue",  u"decimal",  u"default",
    u"delegate",  u"do",         u"double",   u"else",      u"enum",     u"event",     u"explicit", u"extern",
    u"false",     u"finally",    u"fixed",    u"float",     u"for",      u"foreach",   u"goto",     u"if",
    u"implicit",  u"in",         u"int",      u"interface", u"internal", u"is",        u"lock",     u"long",
    u"namespace", u"new",        u"null",     u"operator",  u"out",      u"override",  u"params",   u"private",
    u"protected", u"public",     u"readonly", u"ref",       u"return",   u"sbyte",     u"sealed",   u"short",
    u"sizeof",    u"stackalloc", u"static",   u"string",    u"struct",   u"switch",    u"this",     u"throw",
    u"true",      u"try",        u"typeof",   u"uint",      u"ulong",    u"unchecked", u"unsafe",   u"ushort",
    u"using",     u"virtual",    u"void",     u"volatile",  u"while"};

// Both hooks are plain factory pointers that may be null; atomics let them be set while another
// thread reads them.
std::atomic<TCSharpMetricsHandlerFactory> gMetricsHandlerClass{nullptr};
std::atomic<TDesignInfoExtractorClass> gDesignInfoExtractorClass{nullptr};

bool IsClassKindItem(const TCodeItem* item) {
  if (item == nullptr) return false;
  const TCodeItemKind k = item->Kind();
  return k == ckClass || k == ckInterface || k == ckRecord;
}

// A null item counts as module level, so callers need not test the container first.
bool IsNamespaceOrModel(const TCodeItem* item) {
  return item == nullptr || item->Kind() == ckModule || item->Kind() == ckNameSpace;
}

// The name part of a qualified, possibly generic name, upper case: the key
// of the class and interface name lists.
String NameKey(StringView name) {
  // The arguments are cut off before the last separator is looked for, otherwise a dot inside them
  // would be found. "N.List<A.B>" becomes "N.List", then "List", then "LIST".
  const size_t angle = name.find(u'<');
  if (angle != StringView::npos) name = name.substr(0, angle);
  const size_t dot = name.find_last_of(u".:");
  if (dot != StringView::npos) name = name.substr(dot + 1);
  return AnsiUpperCase(name);
}

// The number of arguments of the first angle-bracket run of name (0 without).
int GenericCount(StringView name) {
  // Commas count only at depth 1, so nested arguments are not added. For "M<A<B,C>,D>" the first
  // comma is met at depth 2 and ignored, the second at depth 1, which gives 2. An empty "<>" gives
  // 1.
  const size_t angle = name.find(u'<');
  if (angle == StringView::npos) return 0;
  int depth = 0;
  int count = 1;
  for (size_t i = angle; i < name.size(); ++i) {
    const Char c = name[i];
    if (c == u'<') {
      ++depth;
    } else if (c == u'>') {
      if (--depth == 0) break;
    } else if (c == u',' && depth == 1) {
      ++count;
    }
  }
  return count;
}

std::unique_ptr<TModuleExplorer> CreateCSharpExplorer() { return std::make_unique<TCSharpModuleExplorer>(); }
std::unique_ptr<TModuleExplorerOptions> CreateCSharpOptions() { return std::make_unique<TCSharpExplorerOptions>(); }

// Ends the tokenizer's recording on every way out.
auto EndMarkOnExit(TQoBaseTokenizer& tokenizer) {
  // A recording left open by an exception would go on into the next declaration. The text is
  // discarded; after a normal read that has already ended the recording nothing happens.
  return ScopeExit([&tokenizer]() noexcept {
    if (tokenizer.Marking()) static_cast<void>(tokenizer.GetMarkText());
  });
}

}  // namespace

// Matching is case-sensitive and exact, as C# requires. Callers compare the result with
// kNoCSharpKeyword to tell a plain identifier from a keyword.
int LookupCSharpKeyword(StringView word) {
  const size_t n = word.size();
  // A cheap rejection before the table scan: the shortest keyword is "new" (3), the longest are
  // words like "namespace" (9), and the first letters run from "a" to "v". A new table entry
  // outside these bounds would not be found until they are widened. The length test comes first,
  // so an empty word is not indexed.
  if (n < 3 || n > 9 || word[0] < u'a' || word[0] > u'v') return kNoCSharpKeyword;
  for (int id = 0; id < kCSharpKeywordCount; ++id) {
    const Char* kw = kCSharpKeywords[id];
    if (kw[0] == word[0] && word == kw) return id;
  }
  return kNoCSharpKeyword;
}

String CSharpKeywordText(int id) {
  // An id outside the table yields an empty text instead of an out-of-bounds read.
  if (id < 0 || id >= kCSharpKeywordCount) return String();
  return String(kCSharpKeywords[id]);
}

std::span<const Char* const> CSharpReservedWords() { return kReservedWords; }

// ---- options --------------------------------------------------------------------------------

TCSharpExplorerOptions::TCSharpExplorerOptions() { SetFileExtensions(u"cs"); }

const TClassInfo& TCSharpExplorerOptions::PublishedClassInfo() const { return StaticClassInfo(); }

const TClassInfo& TCSharpExplorerOptions::StaticClassInfo() {
  using T = TCSharpExplorerOptions;
  // Built once, on first use, and shared by all instances. The quoted names are the published
  // property names, so renaming one changes how the property is looked up.
  static const TClassInfo info =
      TClassInfoBuilder<T>(u"TCSharpExplorerOptions", u"CSharpModuleExplorer",
                           &TModuleExplorerOptions::StaticClassInfo())
          .Boolean(u"FixAncestors", &T::FixAncestors, &T::SetFixAncestors)
          .Default()
          .Enum(u"LanguageMode", TypeInfoTCSharpLanguageMode, &T::LanguageMode, &T::SetLanguageMode)
          .Str(u"ModifiersOrder", &T::ModifiersOrder, &T::SetModifiersOrder)
          .Build();
  return info;
}

void TCSharpExplorerOptions::Assign(const TPersistent& source) {
  TModuleExplorerOptions::Assign(source);
  // Only FixAncestors is copied here, because the language mode and the modifier order are not
  // held in this object: their accessors go straight to global language state. A source of another
  // options class passes on just the base settings.
  if (const auto* other = dynamic_cast<const TCSharpExplorerOptions*>(&source); other != nullptr && other != this) {
    SetFixAncestors(other->FixAncestors());
  }
}

TCSharpLanguageMode TCSharpExplorerOptions::LanguageMode() const { return CSharpLanguageMode(); }

void TCSharpExplorerOptions::SetLanguageMode(TCSharpLanguageMode mode) {
  // A mode outside C# 1 to C# 5 is ignored and the current one stays in force.
  if (mode < clmCSharp1 || mode > clmCSharp5) return;
  SetCSharpLanguageMode(mode);
}

String TCSharpExplorerOptions::ModifiersOrder() const {
  // The order belongs to the language object. Without one, reading gives an empty text and writing
  // is dropped silently.
  const TCSharpLanguage* language = CSharpLanguage();
  return language != nullptr ? language->GetModifiersOrder() : String();
}

void TCSharpExplorerOptions::SetModifiersOrder(const String& text) {
  if (TCSharpLanguage* language = CSharpLanguage()) language->SetModifiersOrder(text);
}

// ---- class variables --------------------------------------------------------------------------

void SetCSharpMetricsHandlerClass(TCSharpMetricsHandlerFactory factory) { gMetricsHandlerClass.store(factory); }
TCSharpMetricsHandlerFactory CSharpMetricsHandlerClass() { return gMetricsHandlerClass.load(); }
void SetCSharpDesignInfoExtractorClass(TDesignInfoExtractorClass extractorClass) {
  gDesignInfoExtractorClass.store(extractorClass);
}
TDesignInfoExtractorClass CSharpDesignInfoExtractorClass() { return gDesignInfoExtractorClass.load(); }

// ---- the explorer ---------------------------------------------------------------------------------

TCSharpModuleExplorer::TCSharpModuleExplorer() : TModuleExplorer(TSourceLanguageKind::lanCSharp) {
  // FixAncestors is read again at the start of every parse (ResetState).
  comments_ = TCommentSettings::Read(TSourceLanguageKind::lanCSharp);
  // "I" is accepted whatever the preferences say; a different preferred prefix is added as a
  // second one. The preferences are asked for only once the source languages have been
  // initialized.
  interfacePrefixes_.push_back(u"I");
  if (SourceLanguagesInitialized()) {
    const String prefix = LanguagePreferences(TSourceLanguageKind::lanCSharp).InterfacePrefix();
    if (!prefix.empty() && prefix != u"I") interfacePrefixes_.push_back(prefix);
  }
}

TCSharpModuleExplorer::~TCSharpModuleExplorer() = default;

std::unique_ptr<TExplorerMetricsHandler> TCSharpModuleExplorer::CreateMetricsHandler() {
  // The factory may be unset or may return null; in both cases the general handler is used, so the
  // caller gets a usable object.
  if (TCSharpMetricsHandlerFactory factory = CSharpMetricsHandlerClass()) {
    if (std::unique_ptr<TExplorerMetricsHandler> handler = factory(this)) return handler;
  }
  return std::make_unique<TExplorerMetricsHandler>(this);
}

void TCSharpModuleExplorer::FreeTokenizers() {
  // The helper was created on a reference to the tokenizer, so it has to go first. The metrics
  // pointer is merely cleared, as it is not owned here.
  helper_.reset();
  tokenizer_.reset();
  metrics_ = nullptr;
}

// Brings the per-parse state back to its start values, so one explorer can parse several texts.
// Names of classes and interfaces learned from an earlier text must not influence the ancestor
// decisions in the next one.
void TCSharpModuleExplorer::ResetState() {
  lastTokenLine_ = 0;
  lastTokenCol_ = 0;
  ClearPendingLines();
  attributeDepth_ = 0;
  container_ = nullptr;
  stack_.clear();
  decl_ = TCSDeclaration{};
  classNames_.clear();
  interfaceNames_.clear();
  pushedBack_ = false;
  // Minus one matches no token position, so the first failing token of a parse may be retried.
  retryLine_ = -1;
  retryColumn_ = -1;
  inBody_ = false;
  skipKinds_ = TTokenKinds{TTokenKind::Comment, TTokenKind::Directive, TTokenKind::Reserved};
  // Read for each parse, so a changed option takes effect without a new explorer. Without a
  // registry or C# options the previous value stays.
  if (TModuleExplorerRegistry* registry = ModuleExplorerRegistry()) {
    if (const auto* cs =
            dynamic_cast<const TCSharpExplorerOptions*>(&registry->Options(TSourceLanguageKind::lanCSharp)))
      fixAncestors_ = cs->FixAncestors();
  }
  effectiveCommentMode_ = comments_.EffectiveMode();
  TModuleItem& model = Model();
  model.SetModuleType(mtUnit);
  // Regions nest below this root. The root itself stands for the whole text and is not closed by
  // an #endregion.
  region_ = &model.RootRegion();
  region_->StartLine = 0;
  region_->EndLine = 0;
}

// Prepares tokenizer, helper, metrics and container stack; it does not read the first token. False
// means there is nothing to parse, either because the text is empty or because its encoding is not
// supported, and the old model has been cleared by then.
bool TCSharpModuleExplorer::ExploreText(const TStrings* strings, StringView text, bool force) {
  FreeTokenizers();
  ClearModel();
  Model().SetLanguageKind(TSourceLanguageKind::lanCSharp);
  if (!force && strings == nullptr && text.empty()) return false;
  // The mode is fixed for the whole parse, so a change of the global setting midway cannot mix two
  // sets of rules.
  mode_ = CSharpLanguageMode();
  ResetState();
  tokenizer_ = std::make_unique<TCSharpTokenizer>(strings, text);
  // The explorer is never freed through the interface: a non-owning pointer.
  std::shared_ptr<ITokenizerContext> context(std::shared_ptr<void>(), static_cast<ITokenizerContext*>(this));
  helper_ = CreateCSharpTokenizerHelper(*tokenizer_, std::move(context));
  // The tokenizer is told to skip nothing, since comments and directives must reach NextToken,
  // which evaluates them for prolog lines and regions and then drops them itself through
  // skipKinds_.
  tokenizer_->SetSkipKinds(TTokenKinds{});
  tokenizer_->SetTrackComments(true);
  if (tokenizer_->Source().GetEncoding() >= teUtf16BE) {
    Messages().AddMessage(kCSUnsupportedEncoding, 1, 1, TMessageSeverity::Error);
    Model().SetModuleType(mtNone);
    return false;
  }
  comments_.SetUpTokenizer(*tokenizer_, effectiveCommentMode_, pendingCommentLine_);
  tokenizer_->SetNumberMode(true);
  tokenizer_->SetTolerateInvalid(true);
  metrics_ = &MetricsHandler();
  metrics_->ExploreStart(*tokenizer_);
  // The module is the bottom of the stack and stays there until the parse ends; PopContainer
  // relies on this and treats a size of 1 as "nothing open".
  stack_.push_back(&Model());
  container_ = &Model();
  return true;
}

void TCSharpModuleExplorer::Explore(const TStrings* strings, bool memberList, StringView text) {
  if (Inhibited() != 0) return;
  UpdateGuard update(*this);
  // Runs on every way out, including the early return and an exception, so no pointer into the
  // tokenizer or the model outlives the parse.
  ScopeExit finish([this]() noexcept {
    FreeTokenizers();
    container_ = nullptr;
    region_ = nullptr;
    stack_.clear();
    decl_ = TCSDeclaration{};
  });
  if (!ExploreText(strings, text, false)) return;
  bool cancelled = false;
  for (;;) {
    // A pushed-back token is still the tokenizer's current one, so clearing the flag is enough to
    // process it again.
    if (pushedBack_) {
      pushedBack_ = false;
    } else {
      NextToken();
    }
    if (AtEnd()) break;
    // The handler sits inside the loop, so a broken declaration costs that declaration and not the
    // rest of the text.
    try {
      ParseStep();
    } catch (const ETokenError&) {
      RecoverFromError();
    }
    if (PollCancel(tokenizer_->LineNo())) {
      cancelled = true;
      break;
    }
  }
  // Also done after a cancel, so a partly read model still has end positions for its open items.
  // The warnings, the design information and the final metrics are then left out.
  CloseAtEnd();
  if (cancelled) return;
  TModuleItem& model = Model();
  ReportClassWarnings(model, MessageFlags(), comments_.detailedHints, Messages());
  if (memberList) return;
  if (TDesignInfoExtractorClass extractorClass = CSharpDesignInfoExtractorClass()) {
    if (std::unique_ptr<TDesignInfoExtractorBase> extractor = extractorClass()) {
      extractor->Initialize(model, strings, text);
    }
  }
  // Needs the tokenizer's source, so it must run before the exit handler frees the tokenizer.
  MetricsHandler().ExploreDone(tokenizer_->Source());
}

// Whatever is still on the stack lacks its closing brace: it is closed by force and marked as
// badly formed. The module and the open regions then end on the last line.
void TCSharpModuleExplorer::CloseAtEnd() {
  TModuleItem& model = Model();
  while (stack_.size() > 1) PopContainer(false);
  container_ = &model;
  const int lastLine = std::max(0, tokenizer_->LineNo() - 1);
  model.SetEndLine(lastLine);
  model.SetEndPos(std::max(0, lastTokenCol_ - 1));
  if (region_ == nullptr) return;
  region_->EndLine = lastLine;
  // Each region still open below the root is reported at its own start, with 1 added because
  // messages count lines from 1.
  while (region_->Parent() != nullptr) {
    Messages().AddMessageFmt(kUnmatchedCSRegion, region_->StartLine + 1, 0, TMessageSeverity::Error);
    region_ = region_->Parent();
    region_->EndLine = lastLine;
  }
}

// Brings the parser back to a point where a new declaration can begin. LastItem is the item in
// progress; it is null when the error came before an item was created or after one was finished.
void TCSharpModuleExplorer::RecoverFromError() {
  if (TCodeItem* last = decl_.LastItem) {
    last->SetBadFormat(true);
    // An item whose declaration failed before its end ends at the token
    // before the offending one.
    if (last->EndLine() < last->LineNr() || (last->EndLine() == last->LineNr() && last->EndPos() == 0)) {
      last->SetEndPosition(std::max(last->LineNr(), lastTokenLine_ - 1), std::max(1, lastTokenCol_ - 1));
    }
  }
  ClearDeclaration();
  decl_.LastItem = nullptr;
  if (container_ != nullptr && (container_->Kind() == ckProperty || container_->Kind() == ckEvent)) {
    // Inside an accessor block: the rest of the block goes with the
    // property or event.
    container_->SetBadFormat(true);
    // One level is open for the accessor block itself, and the offending token has already been
    // read, so it must be counted too. If it is the closing brace, depth drops to 0 and the loop
    // is not entered; if it is an opening brace, two closing braces are needed.
    int depth = 1;
    if (TokenIs(u"{")) ++depth;
    if (TokenIs(u"}")) --depth;
    while (depth > 0) {
      const TTokenKind kind = NextToken();
      // At the end of the text the container stays open and CloseAtEnd closes it.
      if (kind == TTokenKind::End) return;
      if (TokenIs(u"{")) ++depth;
      if (TokenIs(u"}")) --depth;
    }
    PopContainer(true);
    return;
  }
  // The offending token is read again as the start of the next declaration,
  // but never twice: a token that fails again right away is passed over.
  const bool again = TokenLine() == retryLine_ && TokenStartColumn() == retryColumn_;
  if ((IsIdent() || TokenIs(u"}") || TokenIs(u"[")) && !again) {
    retryLine_ = TokenLine();
    retryColumn_ = TokenStartColumn();
    PushBack();
  } else if (TokenIs(u"=") || TokenIs(u">")) {
    SkipRestOfDeclaration();
  }
}

void TCSharpModuleExplorer::SkipRestOfDeclaration() {
  // Newer syntax in a declaration ("=>", a property initializer): the rest
  // of it up to its ";" or its balanced braces.
  int parens = 0;
  // Only a semicolon outside all brackets ends the declaration. In "{ a; b; } " the inner
  // semicolons are passed over and the closing brace ends the skip.
  int braces = 0;
  if (TokenIs(u";")) return;
  for (;;) {
    const TTokenKind kind = NextToken();
    if (kind == TTokenKind::End) return;
    if (kind != TTokenKind::Symbol) continue;
    const String& t = Token();
    if (t == u"(") {
      ++parens;
    } else if (t == u")") {
      if (parens > 0) --parens;
    } else if (t == u"{") {
      ++braces;
    } else if (t == u"}") {
      // A closing brace with none open belongs to the enclosing type, so it is given back for
      // ParseStep to close that type.
      if (braces == 0) {
        PushBack();
        return;
      }
      if (--braces == 0 && parens == 0) return;
    } else if (t == u";" && parens == 0 && braces == 0) {
      return;
    }
  }
}

// ---- dispatch ---------------------------------------------------------------------------------------

void TCSharpModuleExplorer::ParseStep() {
  // Looks at one token and calls the method for it. decl_.State tells how far the current
  // declaration has come: 0 nothing, 1 started, 2 modifiers read, 3 type read, 4 name read.
  // Several calls may be needed for one declaration: "public int x;" takes one for "public", one
  // for "int" and one for "x".
  switch (Kind()) {
    case TTokenKind::Identifier: {
      const int id = Keyword();
      switch (id) {
        case kcsNamespace: ParseNamespace(); return;
        case kcsClass: ParseTypeDeclaration(clClass); return;
        case kcsInterface: ParseTypeDeclaration(clInterface); return;
        case kcsStruct: ParseTypeDeclaration(clRecord); return;
        case kcsEnum: ParseEnum(); return;
        case kcsUsing: ParseUsing(); return;
        case kcsConst: ParseConstant(); return;
        case kcsDelegate: ParseDelegate(); return;
        case kcsEvent: ParseEvent(); return;
        case kcsOperator: ParseOperator(); return;
        default: break;
      }
      if (IsModifierKeyword(id)) {
        ModifierRead(id);
        return;
      }
      ParseIdentifier();
      return;
    }
    case TTokenKind::Symbol: {
      if (TokenIs(u"(")) {
        // A parenthesis directly after one name means a constructor: the name was taken for a
        // type, and no second name followed. In any other state it is an error.
        if (decl_.State != 3) Error(String());
        ParseConstructor();
      } else if (TokenIs(u"[")) {
        // Attributes are not stored; the class only gets a flag that it has some. At namespace
        // level there is no class to flag.
        if (TClassItem* cls = ContainerClass()) cls->SetAttributeWarning(true);
        Helper().SkipSquareBrackets(1);
      } else if (TokenIs(u"}")) {
        // Leftover modifiers or a type before the brace are reported, yet the block is still
        // closed, otherwise all following types would land inside this one.
        if (decl_.State > 0) AddMessageAtToken(Format(kCSUnexpectedToken, {Token()}), TMessageSeverity::Error);
        ClearDeclaration();
        PopContainer(true);
      } else if (TokenIs(u"~")) {
        ParseDestructor();
      } else {
        Error(String());
      }
      return;
    }
    default: Error(String());
  }
}

void TCSharpModuleExplorer::ParseIdentifier() {
  // The same method sees the type and, on a later call, the name. For "int x;" the first call
  // stores "int" and pushes "x" back, the second call takes "x" as the name and lets the symbol
  // after it decide.
  if (decl_.State <= 2) {
    // "async" is a modifier only ahead of the type and directly in a class or struct; elsewhere it
    // stays an ordinary name.
    if (AsyncAllowed() && Token() == u"async" && IsClassKindItem(container_) &&
        (container_->Kind() == ckClass || container_->Kind() == ckRecord)) {
      ModifierRead(kCSharpAsyncBit);
      return;
    }
    // Called before the type text is read, because it records the current token as the start of
    // the declaration if no modifier has done so.
    TypeRead();
    String type = Helper().ReadTypeName();
    type += Helper().ReadTypeSuffix(true);
    decl_.Type = type;
    // Reading a type stops on the token after it, which has to be seen again as the name or as the
    // parenthesis of a constructor.
    PushBack();
    return;
  }
  if (decl_.State == 4) Error(String());
  // State 3: the name.
  decl_.Name = Helper().ReadTypeName();
  ParseAfterName();
}

void TCSharpModuleExplorer::ParseAfterName() {
  if (IsIdent()) {
    // In "partial void F()" the word "partial" was taken as the type and "void" as the name, and
    // the current token is "F". The parts are shifted by one place: type "void", name "F".
    if (mode_ >= clmCSharp3 && decl_.Type == u"partial" && decl_.Name == u"void") {
      decl_.Type = u"void";
      decl_.Name = Helper().ReadTypeName();
      if (!TokenIs(u"(") && !TokenIs(u"<")) Error(String());
      ParseMethod(true);
      return;
    }
    Error(String());
  }
  if (Kind() != TTokenKind::Symbol) Error(String());
  if (TokenIs(u"(") || TokenIs(u"<")) {
    ParseMethod(false);
  } else if (TokenIs(u",") || TokenIs(u"=")) {
    ParseField();
  } else if (TokenIs(u";")) {
    // "extern alias X;" arrives looking like a field of type "alias". It is told apart by having
    // "extern" as its sole modifier and standing outside a type.
    const uint32_t externOnly = uint32_t{1} << kcsExtern;
    if (mode_ >= clmCSharp2 && decl_.Modifiers == externOnly && IsNamespaceOrModel(container_) &&
        decl_.Type == u"alias") {
      ParseExternAlias();
    } else {
      ParseField();
    }
  } else if (TokenIs(u"[")) {
    // In "int this[int i]" the type is "int" and the name "this"; the bracket marks the indexer, a
    // brace an ordinary property.
    ParseProperty(true);
  } else if (TokenIs(u"{")) {
    ParseProperty(false);
  } else {
    Error(String());
  }
}

// ---- token bookkeeping ----------------------------------------------------------------------------

TTokenKind TCSharpModuleExplorer::NextToken() {
  if (pushedBack_) {
    pushedBack_ = false;
    return Kind();
  }
  TCSharpTokenizer& t = *tokenizer_;
  // Saved before reading on, so these hold the position just behind the previous token. Header
  // ends and the ends of unfinished items are taken from them.
  lastTokenLine_ = t.LineNo();
  lastTokenCol_ = t.Column();
  // The pending comment and attribute lines are dropped one step late for an identifier: it may
  // open a declaration, and StartDeclaration must still find them while it is the current token.
  if (t.TokenKind() == TTokenKind::Identifier && attributeDepth_ == 0) ClearPendingLines();
  for (;;) {
    const TTokenKind kind = t.NextToken();
    switch (kind) {
      case TTokenKind::Identifier: break;
      case TTokenKind::Comment:
        HandleComment();
        metrics_->CommentFound(t);
        break;
      case TTokenKind::Directive:
        // A directive separates a comment from the declaration below it, so the comment no longer
        // counts as its prolog.
        pendingCommentLine_ = -1;
        HandleDirective();
        break;
      case TTokenKind::Literal:
      case TTokenKind::Number:
        if (attributeDepth_ == 0) ClearPendingLines();
        break;
      case TTokenKind::Symbol: {
        const String& s = t.TokenText();
        if (s == u"[") {
          // Only the first of several attribute sections sets the line, so the prolog starts at
          // the topmost one. Inside the brackets nothing clears the pending lines.
          if (attributeDepth_ == 0 && pendingAttributeLine_ < 0) pendingAttributeLine_ = t.LineNo() - 1;
          ++attributeDepth_;
        } else if (s == u"]") {
          if (attributeDepth_ > 0) --attributeDepth_;
        } else if (s != u"~" && attributeDepth_ == 0) {
          ClearPendingLines();
        }
        break;
      }
      case TTokenKind::Invalid:
        ClearPendingLines();
        AddMessageAtToken(kInvalidToken, TMessageSeverity::Error);
        break;
      default: ClearPendingLines(); break;
    }
    // End and invalid tokens are returned even if skipping were set for them, so callers can stop
    // on them.
    if (kind == TTokenKind::End || kind == TTokenKind::Invalid || !skipKinds_.Contains(kind)) return kind;
  }
}

int TCSharpModuleExplorer::PrologLine() const { return EarlierPrologLine(pendingAttributeLine_, pendingCommentLine_); }

void TCSharpModuleExplorer::Irregular(int line) {
  // A negative line stands for "no comment" and is ignored, as is a comment outside a type. The
  // class is flagged in any case, while the hint is issued only with detailed hints on.
  if (line < 0) return;
  TClassItem* cls = ContainerClass();
  if (cls == nullptr) return;
  cls->SetIrregularMetaDataWarning(true);
  if (comments_.detailedHints) {
    Messages().AddMessage(Format(kIrregularCSMetaDataInLine, {cls->Name(), line + 1}), line + 1, 1,
                          TMessageSeverity::Hint);
  }
}

void TCSharpModuleExplorer::HandleComment() {
  const TCSharpTokenizer& t = *tokenizer_;
  const int line = t.CommentLine() - 1;
  const String& text = t.TokenText();
  // The first two characters are the comment opener, so the signature is compared from the third
  // one on.
  const bool signed_ = text.size() >= 2 && StringView(text).substr(2).starts_with(comments_.signature);
  const bool irregular =
      AssociateComment(effectiveCommentMode_, signed_, t.CommentOnOwnLine(), line, pendingCommentLine_);
  // Comments between the statements of a method are normal, so they are not reported there.
  if (irregular && !inBody_) Irregular(line);
}

void TCSharpModuleExplorer::HandleDirective() {
  const TCSharpTokenizer& t = *tokenizer_;
  StringView rest(t.TokenText());
  if (!rest.empty() && rest[0] == u'#') rest = rest.substr(1);
  const String text = Trim(rest);
  const int line = t.LineNo() - 1;
  bool regionDirective = false;
  if (StartsText(u"ENDREGION", text)) {
    regionDirective = true;
    // The root has no parent, so an #endregion without an open region is reported instead of
    // closing the root.
    if (region_ != nullptr && region_->Parent() != nullptr) {
      region_->EndLine = line;
      region_ = region_->Parent();
    } else {
      AddMessageAtToken(kUnmatchedCSEndRegion, TMessageSeverity::Error);
    }
  } else if (StartsText(u"REGION", text)) {
    regionDirective = true;
    if (region_ != nullptr) {
      auto region = std::make_unique<TSourceRegion>();
      // Six is the length of "region": "region  Helpers" leaves "Helpers" after trimming.
      region->Caption = Trim(StringView(text).substr(6));
      region->StartLine = line;
      region_ = region_->AddRegion(std::move(region));
    }
  }
  if (regionDirective) {
    if (TClassItem* cls = ContainerClass()) cls->SetRegionWarning(true);
  }
}

void TCSharpModuleExplorer::AddMessageAtToken(const String& msg, TMessageSeverity severity) {
  Messages().AddMessageFmt(msg, tokenizer_->LineNo(), tokenizer_->TokenColumn(), severity);
}

// ---- ITokenizerContext ------------------------------------------------------------------------------

void TCSharpModuleExplorer::Error(const String& msg) {
  // An empty message stands for the usual "unexpected token" text with the current token filled
  // in.
  const String text = msg.empty() ? Format(kCSUnexpectedToken, {Token()}) : msg;
  AddMessageAtToken(text, TMessageSeverity::Error);
  // Control does not come back, and callers count on it: the code after a failed check assumes
  // that the check has passed.
  throw EBadFormat(text);
}

void TCSharpModuleExplorer::ValidateIdentifier() {
  const int id = Keyword();
  // "event" and "new" are let through here; ValidateName is the strict form that refuses every
  // keyword of the table.
  if (id != kNoCSharpKeyword && id != kcsEvent && id != kcsNew) Error(String());
}

// Of the keywords, only "new" may stand directly before a bracket, and only before "(".
void TCSharpModuleExplorer::CheckBracketAfterKeyword(Char openChar) {
  const int id = Keyword();
  if (id == kNoCSharpKeyword) return;
  if (openChar == u'(' && id == kcsNew) return;
  Error(String());
}

void TCSharpModuleExplorer::ValidateName() {
  if (Keyword() != kNoCSharpKeyword) Error(String());
}

void TCSharpModuleExplorer::Warning(const String& msg) { AddMessageAtToken(msg, TMessageSeverity::Warning); }

// ---- the declaration state machine --------------------------------------------------------------------

void TCSharpModuleExplorer::StartDeclaration() {
  // Must run while the first token of the declaration is current, since position and prolog are
  // taken from it. Later steps call it only from state 0, so the earliest token wins.
  decl_.Line = TokenLine();
  decl_.Column = TokenStartColumn();
  decl_.PrologLine = PrologLine();
  decl_.Modifiers = 0;
  decl_.Type.clear();
  decl_.Name.clear();
  decl_.LastItem = nullptr;
  decl_.State = 1;
}

void TCSharpModuleExplorer::ModifierRead(int bit) {
  if (decl_.State == 0) StartDeclaration();
  // A modifier after the type has no place in C#, so the declaration is given up.
  if (decl_.State >= 3) Error(String());
  decl_.State = 2;
  // The bit number is the keyword id, so a repeated modifier changes nothing.
  decl_.Modifiers |= uint32_t{1} << bit;
}

void TCSharpModuleExplorer::TypeRead() {
  if (decl_.State == 0) StartDeclaration();
  // A type that nothing has used is reported before being replaced: for "foo class X" the message
  // names "foo". Callers that have used the word, as with "partial", clear it first.
  if ((decl_.State == 2 || decl_.State == 3) && !decl_.Type.empty()) {
    AddMessageAtToken(Format(kCSUnhandled, {decl_.Type}), TMessageSeverity::Error);
  }
  if (decl_.State == 4) Error(String());
  decl_.State = 3;
}

void TCSharpModuleExplorer::NameRead() {
  // An enumeration without modifiers arrives here in state 0, so its "enum" token becomes the
  // start of the declaration.
  if (decl_.State == 0) StartDeclaration();
  if (decl_.State == 4) Error(String());
  decl_.State = 4;
}

void TCSharpModuleExplorer::ClearDeclaration() {
  // The last item survives, so an error later in its body can still mark it. Code that has
  // finished an item sets LastItem to null itself.
  TCodeItem* last = decl_.LastItem;
  decl_ = TCSDeclaration{};
  decl_.LastItem = last;
}

TCSModifiers TCSharpModuleExplorer::DeclModifiers() const {
  // Shifting by the first modifier's id moves "abstract" to bit 0 and drops the lower ids, among
  // them "const". By table position "static" is 16 and "public" 23, so "public static" ends up as
  // bits 6 and 13.
  return TCSModifiers::FromBits(static_cast<uint16_t>((decl_.Modifiers >> kcsAbstract) & kCSAllModifiers.ToBits()));
}

void TCSharpModuleExplorer::ApplyDeclaration(TCodeItem& item) {
  // Copies the record into the item, so name, type and position must be complete by now. The type
  // is stored only for items that are members.
  item.SetParsedName(decl_.Name, ItemStore());
  if (auto* member = dynamic_cast<TMemberItem*>(&item)) member->SetParsedDataName(decl_.Type, ItemStore());
  item.SetLineNr(decl_.Line);
  item.SetItemStartPos(decl_.Column);
  item.SetPrologLine(decl_.PrologLine);
  item.SetCSModifiers(DeclModifiers());
}

template <class T>
T* TCSharpModuleExplorer::NewItem(TCodeItem* parent) {
  auto* item = parent->Add<T>();
  // Noted at once, so an error from here on marks this very item. The parent owns it.
  decl_.LastItem = item;
  return item;
}

// ---- containers ------------------------------------------------------------------------------------------

TClassItem* TCSharpModuleExplorer::ContainerClass() const {
  if (!IsClassKindItem(container_)) return nullptr;
  return dynamic_cast<TClassItem*>(container_);
}

void TCSharpModuleExplorer::PushContainer(TCodeItem* item) {
  stack_.push_back(item);
  container_ = item;
  // Only a real block has a header end and bounds. The header ends where the previous token ended;
  // clearing the declaration lets the members inside start from state 0. An item that ends in ";"
  // keeps the declaration.
  if (TokenIs(u"{")) {
    item->SetHeaderEndLine(std::max(0, lastTokenLine_ - 1));
    item->SetHeaderEndPos(std::max(1, lastTokenCol_ - 1));
    TBlockBounds& bounds = item->GetBlockBounds();
    bounds.StartLine = TokenLine();
    bounds.StartCol = TokenStartColumn();
    ClearDeclaration();
  }
}

void TCSharpModuleExplorer::PopContainer(bool setEnd, bool readAfter) {
  TModuleItem& model = Model();
  // The module itself is not popped: a surplus closing brace only moves its end line.
  if (stack_.size() <= 1) {
    container_ = &model;
    model.SetEndLine(TokenLine());
    return;
  }
  TCodeItem* item = stack_.back();
  stack_.pop_back();
  // With setEnd the current token must be the one that ends the item, since the end position is
  // read from it.
  if (setEnd) {
    item->SetEndLine(TokenLine());
    item->SetEndPos(std::max(1, TokenEndColumn() - 1));
    TBlockBounds& bounds = item->GetBlockBounds();
    bounds.EndLine = TokenLine();
    bounds.EndCol = TokenEndColumn();
    if (readAfter) {
      NextToken();
      // An optional semicolon after the brace, as in "class A { };", still belongs to the item.
      // Any other token is pushed back for the next declaration.
      if (TokenIs(u";")) {
        item->SetEndLine(TokenLine());
        item->SetEndPos(std::max(1, TokenEndColumn() - 1));
      } else if (!AtEnd()) {
        PushBack();
      }
    }
  } else {
    // A forced close ends the item on the line before the current token, but not above its own
    // first line. The item is marked as badly formed, because its closing brace was not found.
    const int endLine = std::max(item->LineNr(), TokenLine() - 1);
    item->SetEndLine(endLine);
    item->SetEndPos(kMaxPosition);
    item->SetBadFormat(true);
    TBlockBounds& bounds = item->GetBlockBounds();
    bounds.EndLine = endLine;
    bounds.EndCol = 0;
  }
  if (item == container_) {
    container_ = item->Parent() != nullptr ? item->Parent() : &model;
  }
}

void TCSharpModuleExplorer::AddRecoveryMessage(const Char* text, bool formatted) {
  const int line = tokenizer_->LineNo() - 1;
  if (formatted) {
    Messages().AddMessageFmt(text, line, 1, TMessageSeverity::Error);
  } else {
    Messages().AddMessage(text, line, 1, TMessageSeverity::Error);
  }
}

// A namespace inside a type means that braces were missing earlier. The open items are closed by
// force until a namespace or the module is on top.
void TCSharpModuleExplorer::RecoverNamespaceParent() {
  if (IsNamespaceOrModel(container_)) return;
  AddRecoveryMessage(kRecoveredNamespaceParent, true);
  while (stack_.size() > 1 && !IsNamespaceOrModel(container_)) PopContainer(false);
  if (stack_.size() <= 1) container_ = &Model();
}

// A type may stand in a namespace, a class or a struct, but not in an interface, an enumeration or
// a member; containers of those kinds are closed first.
void TCSharpModuleExplorer::RecoverTypeParent() {
  auto fits = [this]() {
    return IsNamespaceOrModel(container_) || container_->Kind() == ckClass || container_->Kind() == ckRecord;
  };
  if (fits()) return;
  AddRecoveryMessage(kRecoveredTypeParent, true);
  while (stack_.size() > 1 && !fits()) PopContainer(false);
  if (stack_.size() <= 1) container_ = &Model();
}

void TCSharpModuleExplorer::RecoverMemberParent() {
  if (IsClassKindItem(container_)) return;
  if (!IsNamespaceOrModel(container_)) {
    // A member or enumeration that was never closed.
    AddRecoveryMessage(kRecoveredMemberParent, false);
    while (stack_.size() > 1 && !IsClassKindItem(container_) && !IsNamespaceOrModel(container_)) PopContainer(false);
    if (stack_.size() <= 1) container_ = &Model();
    if (IsClassKindItem(container_)) return;
  }
  // At namespace or module level: the last type there takes the member.
  TCodeItem* owner = container_;
  // Searched from the end, since the nearest type above is the likely owner: when a surplus brace
  // closed class A too early, the methods after it go back into A.
  for (int i = owner->GetChildCount() - 1; i >= 0; --i) {
    TCodeItem* child = owner->GetChild(i);
    if (IsClassKindItem(child)) {
      AddRecoveryMessage(kRecoveredMemberParent, true);
      // The type is opened again on the stack, so the next closing brace closes it a second time
      // and corrects its end.
      stack_.push_back(child);
      container_ = child;
      return;
    }
  }
  AddRecoveryMessage(kRecoveredMemberParent, true);
  // No type exists at this level, so the member gets an artificial class with a fixed name, placed
  // at the member's own position and marked as badly formed.
  auto* cls = owner->Add<TClassItem>();
  cls->SetName(kRecoveredClassName);
  cls->SetClassKind(clClass);
  cls->SetBadFormat(true);
  cls->SetLineNr(decl_.Line);
  cls->SetItemStartPos(std::max(1, decl_.Column));
  stack_.push_back(cls);
  container_ = cls;
}

// ---- namespaces, using directives, extern aliases ------------------------------------------------------------

void TCSharpModuleExplorer::ParseNamespace() {
  TypeRead();
  // The helper's name readers stop on the token behind the name, so the brace can be tested
  // without reading on. NextIdent is the exception in use here: after it the identifier itself is
  // still current.
  decl_.Name = Helper().NextQualifiedName();
  NameRead();
  RecoverNamespaceParent();
  auto* ns = NewItem<TNameSpaceItem>(container_);
  ApplyDeclaration(*ns);
  if (!TokenIs(u"{")) Error(String());
  PushContainer(ns);
}

void TCSharpModuleExplorer::ParseUsing() {
  // Inside a type "using" cannot be a directive; the word is passed over without starting a
  // declaration.
  if (!IsNamespaceOrModel(container_)) return;
  TypeRead();
  const TTokenKind kind = NextToken();
  // "using (" is a statement that has slipped out of a method body; no item is made for it.
  if (kind == TTokenKind::Symbol && TokenIs(u"(")) {
    ClearDeclaration();
    return;
  }
  if (kind != TTokenKind::Identifier || Keyword() != kNoCSharpKeyword) Error(String());
  String name = Helper().ReadTypeName();
  NameRead();
  auto* clause = NewItem<TUsesClause>(container_);
  ApplyDeclaration(*clause);
  // A plain directive has no name of its own. For "using A = B.C;" the clause is named "A" and
  // "B.C" becomes its unit; for "using B.C;" the name stays empty.
  clause->SetName(String());
  if (TokenIs(u"=")) {
    clause->SetParsedName(name, ItemStore());
    name = Helper().NextTypeName();
  }
  TTextStore* const store = ItemStore();
  clause->AddParsedUnit(name, StringView(), store);
  clause->SetParsedUsesList(name, store);
  if (!TokenIs(u";")) Error(String());
  clause->SetEndPosition(TokenLine(), std::max(1, TokenEndColumn() - 1));
  ClearDeclaration();
  decl_.LastItem = nullptr;
}

void TCSharpModuleExplorer::ParseExternAlias() {
  // The caller has already read the alias name and stands on the semicolon, which gives the end
  // position.
  NameRead();
  auto* clause = NewItem<TUsesClause>(container_);
  ApplyDeclaration(*clause);
  clause->SetExternAlias(true);
  clause->SetParsedName(decl_.Name, ItemStore());
  clause->SetEndPosition(TokenLine(), std::max(1, TokenEndColumn() - 1));
  ClearDeclaration();
  decl_.LastItem = nullptr;
}

// ---- types -----------------------------------------------------------------------------------------------------

bool TCSharpModuleExplorer::IsInterfaceName(const String& name) const {
  // Decides what the first entry after the colon of a class is. Types declared earlier in the same
  // text are certain knowledge and come first; the spelling is consulted only for unknown names
  // and only if FixAncestors is on.
  const String key = NameKey(name);
  if (classNames_.count(key) != 0) return false;
  if (interfaceNames_.count(key) != 0) return true;
  if (!fixAncestors_) return false;
  StringView plain(name);
  const size_t angle = plain.find(u'<');
  if (angle != StringView::npos) plain = plain.substr(0, angle);
  const size_t dot = plain.find_last_of(u".:");
  if (dot != StringView::npos) plain = plain.substr(dot + 1);
  for (const String& prefix : interfacePrefixes_) {
    if (plain.size() > 1 && plain.size() > prefix.size() && plain.starts_with(prefix)) {
      // The letter after the prefix must not be a small one: "IList" is taken for an interface,
      // while "Item" is not, because "t" follows the "I".
      const Char next = plain[prefix.size()];
      if (!(next >= u'a' && next <= u'z')) return true;
    }
  }
  return false;
}

void TCSharpModuleExplorer::ReadGenericParameters(TCodeItem& item) {
  // Generics came with C# 2, so in C# 1 mode the angle bracket is an error.
  if (mode_ < clmCSharp2) Error(String());
  bool hasAttributes = false;
  int count = 0;
  String text;
  Helper().ReadGenericParams(hasAttributes, count, text);
  if (hasAttributes) {
    if (auto* cls = dynamic_cast<TClassItem*>(&item)) cls->SetAttributeWarning(true);
  }
  item.SetGenericName(String(item.Name()), count);
  // Also for the edit-info reader's scratch items, which hang in no model.
  item.SetParsedName(String(item.Name()) + text);
  // Moves past the closing ">", because callers go on by testing the token that follows.
  NextToken();
}

void TCSharpModuleExplorer::ReadConstraintClauses(TCodeItem& item) {
  // Each pass reads one clause. "where" is no table keyword, so it is recognized by its text, and
  // the loop ends at the brace or semicolon after the last clause.
  while (IdentIs(u"where")) {
    if (mode_ < clmCSharp2) Error(String());
    const String param = Helper().NextIdent();
    if (NextToken() != TTokenKind::Symbol || !TokenIs(u":")) Error(String());
    String clause = u"where " + param + u": ";
    bool first = true;
    for (;;) {
      if (NextToken() != TTokenKind::Identifier) Error(String());
      String part;
      const int id = Keyword();
      // Three constraints are keywords and need their own branch: "class", "struct" and "new()".
      // Each branch leaves the token after the constraint current, which is then tested for a
      // comma.
      if (id == kcsClass || id == kcsStruct) {
        part = Token();
        NextToken();
      } else if (id == kcsNew) {
        if (NextToken() != TTokenKind::Symbol || !TokenIs(u"(")) Error(String());
        if (NextToken() != TTokenKind::Symbol || !TokenIs(u")")) Error(String());
        part = u"new()";
        NextToken();
      } else if (id != kNoCSharpKeyword) {
        Error(String());
      } else {
        part = Helper().ReadTypeName();
      }
      if (!first) clause += u", ";
      clause += part;
      first = false;
      if (!TokenIs(u",")) break;
    }
    // Clauses are put one per line in a uniform spelling: "where T:class,new()" is stored as
    // "where T: class, new()".
    String all = item.TypeConstraints();
    if (!all.empty()) all += u"\r\n";
    item.SetTypeConstraints(all + clause);
  }
}

void TCSharpModuleExplorer::ParseTypeDeclaration(TClassKind kind) {
  bool partial = false;
  // "partial" was read as a type by ParseIdentifier. It is turned into a flag and cleared,
  // otherwise TypeRead would report it as unhandled.
  if (mode_ >= clmCSharp2 && decl_.State == 3 && decl_.Type == u"partial") {
    partial = true;
    decl_.Type.clear();
  }
  TypeRead();
  decl_.Name = Helper().NextIdent();
  NameRead();
  RecoverTypeParent();
  auto* cls = NewItem<TClassItem>(container_);
  cls->SetClassKind(kind);
  if (partial) cls->SetDirective(cldPartial, true);
  // Registered before the base list is read, so later types that name this one are classified by
  // its real kind. Structs are left out, as they cannot be inherited from.
  if (kind == clClass) classNames_.insert(NameKey(decl_.Name));
  if (kind == clInterface) interfaceNames_.insert(NameKey(decl_.Name));
  ApplyDeclaration(*cls);
  NextToken();
  if (TokenIs(u"<")) ReadGenericParameters(*cls);
  if (TokenIs(u":")) {
    std::vector<String> names;
    names.push_back(Helper().NextTypeName());
    for (;;) {
      // After a base type an identifier can only open a constraint clause, which is read below.
      if (IsIdent()) break;  // a constraint clause
      if (TokenIs(u",")) {
        names.push_back(Helper().NextTypeName());
        continue;
      }
      if (!TokenIs(u"{")) Error(String());
      break;
    }
    auto join = [&names](size_t from) {
      String text;
      for (size_t i = from; i < names.size(); ++i) {
        if (i > from) text += u", ";
        text += names[i];
      }
      return text;
    };
    // The same list is stored by kind: an interface takes its first entry as ancestor and the rest
    // as additional ones, a struct has interfaces only, and for a class the first entry has to be
    // judged. "class A : B, IC" gives ancestor "B" and interfaces "IC"; "class A : IC, ID" gives
    // no ancestor.
    switch (kind) {
      case clInterface:
        cls->SetAncestorText(names.front());
        cls->SetAdditionalAncestors(join(1));
        break;
      case clRecord: cls->SetInterfaces(join(0)); break;
      default:
        if (IsInterfaceName(names.front())) {
          cls->SetInterfaces(join(0));
        } else {
          cls->SetAncestorText(names.front());
          cls->SetInterfaces(join(1));
        }
        break;
    }
  }
  ReadConstraintClauses(*cls);
  if (!TokenIs(u"{")) Error(String());
  PushContainer(cls);
}

void TCSharpModuleExplorer::ParseEnum() {
  NameRead();
  RecoverTypeParent();
  auto* item = NewItem<TEnumItem>(container_);
  ApplyDeclaration(*item);
  // The name is read after the item exists, so it is set separately; the declaration record held
  // none when it was applied.
  item->SetParsedName(Helper().NextIdent(), ItemStore());
  NextToken();
  if (TokenIs(u":")) item->SetBaseType(Helper().NextQualifiedName());
  if (!TokenIs(u"{")) Error(String());
  PushContainer(item);
  ClearDeclaration();
  decl_.LastItem = nullptr;
  NextToken();
  // The whole body is read here and not through ParseStep, because enumeration values have neither
  // type nor modifiers. Every pass starts on a value, an attribute or the closing brace.
  for (;;) {
    if (IsIdent()) {
      if (Keyword() != kNoCSharpKeyword) Error(String());
      NameRead();
      decl_.Name = Token();
      auto* value = NewItem<TEnumValueItem>(item);
      ApplyDeclaration(*value);
      NextToken();
      if (TokenIs(u"=")) value->SetInitializer(ReadExpression(true));
      // A value followed by a comma includes it in its range. The last one ends at the token
      // before the closing brace, which belongs to the enumeration.
      if (TokenIs(u",")) {
        value->SetEndPosition(TokenLine(), std::max(1, TokenEndColumn() - 1));
        ClearDeclaration();
        decl_.LastItem = nullptr;
        NextToken();
        continue;
      }
      if (TokenIs(u"}")) {
        value->SetEndPosition(std::max(0, lastTokenLine_ - 1), std::max(1, lastTokenCol_ - 1));
        ClearDeclaration();
        decl_.LastItem = nullptr;
        PopContainer(true);
        return;
      }
      Error(String());
    }
    if (TokenIs(u"[")) {
      Helper().SkipSquareBrackets(1);
      NextToken();
      continue;
    }
    // Reached for an empty enumeration or after a trailing comma, as in "{ A, B, }".
    if (TokenIs(u"}")) {
      PopContainer(true);
      return;
    }
    Error(String());
  }
}

void TCSharpModuleExplorer::ParseDelegate() {
  TypeRead();
  String type = Helper().NextTypeName();
  type += Helper().ReadTypeSuffix(true);
  decl_.Type = type;
  // The return type and its suffix, such as "[]", have been read, so the name must be current.
  if (!IsIdent()) Error(String());
  decl_.Name = Helper().ReadQualifiedName();
  NameRead();
  RecoverTypeParent();
  auto* item = NewItem<TDelegateItem>(container_);
  item->SetMethodKind(mkFunction);
  ApplyDeclaration(*item);
  item->SetDataName(decl_.Type);
  if (TokenIs(u"<")) ReadGenericParameters(*item);
  if (!TokenIs(u"(")) Error(String());
  item->SetParameters(ReadParameters());
  // Reading the parameters stops on the closing parenthesis; this step leads to a constraint
  // clause or the semicolon.
  NextToken();
  ReadConstraintClauses(*item);
  if (!TokenIs(u";")) Error(String());
  item->SetEndPosition(TokenLine(), std::max(1, TokenEndColumn() - 1));
  ClearDeclaration();
  decl_.LastItem = nullptr;
}

// ---- members ------------------------------------------------------------------------------------------------------

String TCSharpModuleExplorer::ReadParameters() { return Helper().ReadBracketed(u'(', u')', false, false); }

// Returns the source text of an initializer and leaves the token that ended it current: a comma, a
// semicolon or, for an enumeration value, the closing brace. Commas within any kind of bracket do
// not end it, so "new D<int, string>()" is read as a whole.
String TCSharpModuleExplorer::ReadExpression(bool enumValue) {
  TCSharpTokenizer& t = *tokenizer_;
  t.StartMark();
  auto endMark = EndMarkOnExit(t);
  int parens = 0;
  int brackets = 0;
  int braces = 0;
  int angles = 0;
  // The position right behind "=" is kept, so that a ">" starting exactly there can be recognized
  // as the second half of "=>". With a space between them it is not.
  const int afterLine = tokenizer_->LineNo();
  const int afterColumn = tokenizer_->Column();
  bool firstToken = true;
  for (;;) {
    const TTokenKind kind = NextToken();
    if (kind == TTokenKind::End || kind == TTokenKind::Invalid) Error(String());
    // "=>" after a member name: an expression-bodied member (newer than C# 5).
    if (firstToken && TokenIs(u">") && tokenizer_->LineNo() == afterLine && TokenStartColumn() == afterColumn) {
      Error(String());
    }
    firstToken = false;
    if (kind == TTokenKind::Identifier) {
      const int id = Keyword();
      // Other declaration keywords cannot occur in an initializer. Meeting "public", say, means
      // that the semicolon is missing, and stopping here saves the next declaration from being
      // swallowed.
      if (id != kNoCSharpKeyword && id != kcsNew) Error(String());
      continue;
    }
    if (kind != TTokenKind::Symbol) continue;
    const String& s = Token();
    const bool zero = parens == 0 && brackets == 0 && braces == 0 && angles == 0;
    if (zero && (s == u"," || s == u";" || (enumValue && s == u"}"))) break;
    if (s == u"(") {
      ++parens;
    } else if (s == u")") {
      if (parens > 0) --parens;
    } else if (s == u"[") {
      ++brackets;
    } else if (s == u"]") {
      if (brackets > 0) --brackets;
    } else if (s == u"{") {
      ++braces;
    } else if (s == u"}") {
      if (braces > 0) --braces;
    } else if (s == u"<") {
      ++angles;
    } else if (s == u">") {
      if (angles > 0) --angles;
    } else if (s == u">>") {
      // One token closes two levels: in "List<List<int>>" the count goes from 2 to 0. The lower
      // bound of 0 covers a shift operator, which closes nothing.
      angles = std::max(0, angles - 2);
    }
  }
  return t.GetMarkedText(false);
}

// Shared by fields and events: makes one item for each name in "int a, b = 2;". On entry the token
// after the first name is current, and setup may read an initializer but must stop on the comma or
// semicolon behind it.
template <class T, class Setup>
void TCSharpModuleExplorer::ReadDeclarators(const Char* combinedWarning, Setup setup) {
  T* first = nullptr;
  bool combined = false;
  for (;;) {
    auto* item = NewItem<T>(container_);
    ApplyDeclaration(*item);
    if (combined) item->SetBadFormat(true);
    setup(*item);
    item->SetEndPosition(TokenLine(), std::max(1, TokenEndColumn() - 1));
    if (first == nullptr) first = item;
    if (TokenIs(u";")) break;
    if (!TokenIs(u",")) Error(String());
    // Once a second name turns up, the first item is marked afterwards and one warning is given
    // for the whole group; later items are marked as they are created.
    if (!combined) {
      combined = true;
      first->SetBadFormat(true);
      Messages().AddMessageFmt(combinedWarning, decl_.Line + 1, decl_.Column, TMessageSeverity::Warning);
    }
    // Type and modifiers are kept for the next name, but it gets its own position. A prolog line
    // of -1 leaves the comment above with the first item alone.
    decl_.Name = Helper().NextIdent();
    decl_.Line = TokenLine();
    decl_.Column = TokenStartColumn();
    decl_.PrologLine = -1;
    NextToken();
    if (!TokenIs(u",") && !TokenIs(u";") && !TokenIs(u"=")) Error(String());
  }
  ClearDeclaration();
  decl_.LastItem = nullptr;
}

void TCSharpModuleExplorer::ParseField() {
  NameRead();
  RecoverMemberParent();
  // The bit may come from ParseConstant, which shares this method. A constant must have an
  // initializer, while a field may go without.
  const bool isConst = (decl_.Modifiers & (uint32_t{1} << kcsConst)) != 0;
  ReadDeclarators<TFieldItem>(kCombinedFieldDeclaration, [this, isConst](TFieldItem& field) {
    if (isConst) field.SetFieldKind(fkConst);
    if (TokenIs(u"=")) {
      field.SetInitializer(ReadExpression(false));
    } else if (isConst) {
      Error(String());
    }
  });
}

void TCSharpModuleExplorer::ParseConstant() {
  TypeRead();
  // "const" is no modifier in the table, but it travels as a bit so that ParseField can recognize
  // it; DeclModifiers drops it again.
  decl_.Modifiers |= uint32_t{1} << kcsConst;
  String type = Helper().NextTypeName();
  type += Helper().ReadTypeSuffix(true);
  decl_.Type = type;
  if (!IsIdent()) Error(String());
  decl_.Name = Token();
  // A keyword is also delivered as an identifier token, so the name needs this check of its own.
  Helper().Context().ValidateName();
  NextToken();
  if (!TokenIs(u"=")) Error(String());
  ParseField();
}

void TCSharpModuleExplorer::ParseEvent() {
  TypeRead();
  String type = Helper().NextTypeName();
  type += Helper().ReadTypeSuffix(true);
  decl_.Type = type;
  if (!IsIdent()) Error(String());
  decl_.Name = Helper().ReadTypeName();
  NameRead();
  RecoverMemberParent();
  // A brace means written accessors; otherwise the event is declared like a field and may list
  // several names.
  if (TokenIs(u"{")) {
    auto* event = NewItem<TEventItem>(container_);
    event->SetIsMulticast(true);
    ApplyDeclaration(*event);
    ParseAccessorBlock(*event, true);
    ClearDeclaration();
    decl_.LastItem = nullptr;
    return;
  }
  if (!TokenIs(u",") && !TokenIs(u";") && !TokenIs(u"=")) Error(String());
  ReadDeclarators<TEventItem>(kCombinedEventDeclaration, [this](TEventItem& event) {
    // Without accessors the event serves as its own reader and writer.
    event.SetReadSpec(decl_.Name);
    event.SetWriteSpec(decl_.Name);
    if (TokenIs(u"=")) event.SetInitializer(ReadExpression(false));
  });
}

void TCSharpModuleExplorer::ParseProperty(bool indexer) {
  NameRead();
  RecoverMemberParent();
  auto* property = NewItem<TPropertyItem>(container_);
  ApplyDeclaration(*property);
  if (indexer) {
    property->SetDirective(prArray, true);
    property->SetArrayStr(Helper().ReadBracketed(u'[', u']', false, false));
    // Reading the index parameters stops on the closing bracket, so one more step is needed to
    // reach the accessor block.
    NextToken();
    if (!TokenIs(u"{")) Error(String());
  }
  ParseAccessorBlock(*property, false);
  ClearDeclaration();
  decl_.LastItem = nullptr;
}

void TCSharpModuleExplorer::ParseAccessorBlock(TPropertyItem& owner, bool isEvent) {
  const Char* const words[2] = {isEvent ? u"add" : u"get", isEvent ? u"remove" : u"set"};
  // Must be taken before PushContainer, which clears the declaration record at the brace.
  const TCSModifiers ownerModifiers = DeclModifiers();
  const TCSharpLanguageMode mode = mode_;
  PushContainer(&owner);
  decl_.LastItem = &owner;
  NextToken();
  if (!TokenIs(u"}")) {
    bool seen[2] = {false, false};
    // At most two accessors, in either order. Each pass reads attributes and access words, then
    // the accessor's word, then its body.
    for (int n = 0; n < 2; ++n) {
      int line = -1;
      int column = 0;
      uint32_t access = 0;
      for (;;) {
        if (TokenIs(u"[")) {
          // The accessor starts at its first attribute or access word; if it has none, its own
          // word gives the position further down.
          if (line < 0) {
            line = TokenLine();
            column = TokenStartColumn();
          }
          Helper().SkipSquareBrackets(1);
          NextToken();
          continue;
        }
        const int id = Keyword();
        if (id == kNoCSharpKeyword) break;
        // Only "internal", "private", "protected" and "public" lie from here on in the table; any
        // other keyword before an accessor is an error.
        if (id < kcsInternal) Error(String());
        if (line < 0) {
          line = TokenLine();
          column = TokenStartColumn();
        }
        access |= uint32_t{1} << (id - kcsAbstract);
        NextToken();
      }
      if (!IsIdent()) Error(String());
      int which = -1;
      if (Token() == words[0]) which = 0;
      if (Token() == words[1]) which = 1;
      // Anything but the two expected words is refused, and so is a second "get" in the same
      // block.
      if (which < 0 || seen[which]) Error(String());
      seen[which] = true;
      if (line < 0) {
        line = TokenLine();
        column = TokenStartColumn();
      }
      if (which == 0) {
        owner.SetReadSpec(Token());
      } else {
        owner.SetWriteSpec(Token());
      }
      auto* accessor = owner.Add<TMethodItem>();
      decl_.LastItem = accessor;
      accessor->SetMethodKind(mkMethod);
      accessor->SetParsedName(Token(), ItemStore());
      accessor->SetLineNr(line);
      accessor->SetItemStartPos(column);
      // The accessor takes over the owner's modifiers, but its visibility comes only from words
      // written before it. In "public int X { get; private set; }" the getter has the default
      // visibility and the setter a private one.
      accessor->SetCSModifiers(ownerModifiers);
      const TCSModifiers own = TCSModifiers::FromBits(static_cast<uint16_t>(access));
      accessor->SetVisibility(own.Empty() ? scDefault : VisibilityFromCSModifiers(own));
      NextToken();
      const bool noBody = TokenIs(u";");
      ParseMethodBody(*accessor, false);
      // "get;" without a body means an automatic property only from C# 3 on, and only if the
      // property would otherwise need an implementation.
      if (noBody && mode >= clmCSharp3 && !isEvent && owner.NeedsImplementation()) {
        owner.SetDirective(prAutoImplemented, true);
      }
      // Back to the owner, so an error between the accessors marks the property or event and not
      // the finished accessor.
      decl_.LastItem = &owner;
      NextToken();
      if (n == 0 && TokenIs(u"}")) {
        // An event must have both accessors, while a property may stop after one.
        if (isEvent) Error(String());
        break;
      }
    }
    if (!TokenIs(u"}")) Error(String());
  }
  PopContainer(true);
}

// Skips the body by counting braces; statements are not stored. readNext is true when the caller
// still stands on the token before the body. On return the closing brace or semicolon is current.
void TCSharpModuleExplorer::ParseMethodBody(TMethodItem& method, bool readNext) {
  if (readNext) NextToken();
  PushContainer(&method);
  if (TokenIs(u";")) {
    method.SetEndPosition(TokenLine(), std::max(1, TokenEndColumn() - 1));
    PopContainer(true, false);
    return;
  }
  if (!TokenIs(u"{")) {
    // The method is closed before the error is raised, so recovery continues in the class and not
    // inside the method.
    PopContainer(false);
    Error(String());
  }
  // Set for the time of the skip and reset on every way out, including errors; otherwise irregular
  // comments in the rest of the text would go unreported.
  inBody_ = true;
  ScopeExit leave([this]() noexcept { inBody_ = false; });
  // PushContainer has placed the block at the brace: keep its line.
  if (!method.HasBlockBounds()) method.SetHasBody(true);
  int depth = 1;
  for (;;) {
    const TTokenKind kind = NextToken();
    if (kind == TTokenKind::End || kind == TTokenKind::Invalid) Error(String());
    if (kind == TTokenKind::Identifier) {
      const int id = Keyword();
      // Keywords that can occur within statements. Any other, such as "public", shows that a
      // closing brace is missing and the next member has begun. The method then stays open, and
      // RecoverMemberParent closes it when that member is parsed.
      const bool allowed = id == kNoCSharpKeyword || id == kcsUsing || id == kcsConst || id == kcsNew ||
                           id == kcsUnsafe || (id == kcsDelegate && mode_ >= clmCSharp2);
      if (!allowed) Error(String());
    } else if (kind == TTokenKind::Number) {
      metrics_->NumberFound(&method, *tokenizer_);
    } else if (kind == TTokenKind::Symbol) {
      if (TokenIs(u"{")) {
        ++depth;
      } else if (TokenIs(u"}") && --depth == 0) {
        // The last argument leaves the closing brace as the current token, which
        // ParseAccessorBlock needs in order to read on by itself.
        PopContainer(true, false);
        return;
      }
    }
  }
}

void TCSharpModuleExplorer::ParseMethod(bool partial) {
  NameRead();
  RecoverMemberParent();
  auto* method = NewItem<TMethodItem>(container_);
  method->SetMethodKind(mkMethod);
  ApplyDeclaration(*method);
  if (partial) method->SetDirective(pdPartial, true);
  if (TokenIs(u"<")) {
    ReadGenericParameters(*method);
  } else if (const int count = GenericCount(method->Name()); count > 0) {
    method->SetGenericName(String(method->Name().substr(0, method->Name().find(u'<'))), count);
  }
  if (!TokenIs(u"(")) Error(String());
  method->SetParsedParameters(ReadParameters(), ItemStore());
  NextToken();
  ReadConstraintClauses(*method);
  ParseMethodBody(*method, false);
  ClearDeclaration();
  decl_.LastItem = nullptr;
}

void TCSharpModuleExplorer::ParseConstructor() {
  NameRead();
  RecoverMemberParent();
  auto* method = NewItem<TMethodItem>(container_);
  method->SetMethodKind(mkConstructor);
  // The class name was read as a type, because nothing had shown yet that it is a constructor. It
  // is moved to the name, and the type is left empty.
  decl_.Name = decl_.Type;
  decl_.Type.clear();
  ApplyDeclaration(*method);
  method->SetParsedParameters(ReadParameters(), ItemStore());
  NextToken();
  if (TokenIs(u":")) {
    NextToken();
    // A call to another constructor is checked for its form and skipped; its arguments are not
    // kept.
    if (!IdentIs(u"base") && !IdentIs(u"this")) Error(String());
    if (NextToken() != TTokenKind::Symbol || !TokenIs(u"(")) Error(String());
    Helper().ReadBracketed(u'(', u')', false, false);
    NextToken();
  }
  ParseMethodBody(*method, false);
  ClearDeclaration();
  decl_.LastItem = nullptr;
}

void TCSharpModuleExplorer::ParseDestructor() {
  // "~" is the current token here, so the item starts at it and not at the name.
  TypeRead();
  decl_.Name = Helper().NextIdent();
  decl_.Type.clear();
  NameRead();
  RecoverMemberParent();
  auto* method = NewItem<TMethodItem>(container_);
  method->SetMethodKind(mkDestructor);
  ApplyDeclaration(*method);
  if (NextToken() != TTokenKind::Symbol || !TokenIs(u"(")) Error(String());
  if (NextToken() != TTokenKind::Symbol || !TokenIs(u")")) Error(String());
  // The closing parenthesis is still current, hence the request to read on first.
  ParseMethodBody(*method, true);
  ClearDeclaration();
  decl_.LastItem = nullptr;
}

void TCSharpModuleExplorer::ParseOperator() {
  // Every operator has something before the word: a result type, or "implicit" or "explicit",
  // which were read as a type. Without it the declaration is broken.
  if (decl_.State != 3) Error(String());
  const TTokenKind kind = NextToken();
  String op;
  String target;
  // An identifier is either the target type of a conversion or an operator that is a word, such as
  // "true"; which one is settled below by the declaration's type.
  if (kind == TTokenKind::Identifier) {
    target = Helper().ReadTypeName();
    op = target;
  } else if (kind == TTokenKind::Symbol && !Token().empty() &&
             StringView(u"!%&*+-/<=>^|~").find(Token()[0]) != StringView::npos) {
    op = Token();
    NextToken();
  } else {
    Error(String());
  }
  decl_.Name = op;
  NameRead();
  RecoverMemberParent();
  auto* method = NewItem<TMethodItem>(container_);
  method->SetMethodKind(mkOperator);
  // For "implicit operator int(A a)" the record holds type "implicit" and name "int". They are
  // exchanged, so the method is named "implicit" and returns "int".
  if (decl_.Type == u"implicit" || decl_.Type == u"explicit") {
    decl_.Name = decl_.Type;
    decl_.Type = target + Helper().ReadTypeSuffix(true);
  }
  if (!TokenIs(u"(")) Error(String());
  ApplyDeclaration(*method);
  method->SetParsedParameters(ReadParameters(), ItemStore());
  ParseMethodBody(*method, true);
  ClearDeclaration();
  decl_.LastItem = nullptr;
}

// ---- registration ---------------------------------------------------------------------------------------------

const TModuleExplorerClass kCSharpModuleExplorerClass{u"TCSharpModuleExplorer", TSourceLanguageKind::lanCSharp,
                                                      &CreateCSharpExplorer};
// Pairs the published class name and language with the factory function, so the registry can
// create options without knowing the class.
const TModuleExplorerOptionsClass kCSharpExplorerOptionsClass{u"TCSharpExplorerOptions", TSourceLanguageKind::lanCSharp,
                                                              &CreateCSharpOptions};

void RegisterCSharpExplorer() {
  TModuleExplorerRegistry* registry = ModuleExplorerRegistry();
  if (registry == nullptr) return;
  // Options go in before the explorer and come out after it, so a registered explorer finds its
  // options.
  registry->RegisterOptions(kCSharpExplorerOptionsClass);
  registry->RegisterExplorer(kCSharpModuleExplorerClass);
}

void UnregisterCSharpExplorer() {
  TModuleExplorerRegistry* registry = ModuleExplorerRegistry();
  if (registry == nullptr) return;
  registry->UnregisterExplorer(kCSharpModuleExplorerClass);
  registry->UnregisterOptions(kCSharpExplorerOptionsClass);
}

namespace {

// Keeps CSharpLanguageVersion at the language mode + 1.
std::unique_ptr<TLanguageObserver> gSynchronizer;

void SynchronizeTokenizers() {
  // Runs at start-up and after each change of the language object. The version number is stored
  // first, then the validator is replaced by the one for the current mode, so names are judged by
  // the same rules as the parser uses.
  SharedLockGuard lock;
  const TCSharpLanguageMode mode = CSharpLanguageMode();
  CSharpLanguageVersion.store(CSharpVersionOf(mode));
  if (TCSharpLanguage* language = CSharpLanguage()) {
    if (mode == clmCSharp1) {
      language->SetIdentifierValidator(std::make_shared<TCSharp1IdentValidator>());
    } else {
      language->SetIdentifierValidator(std::make_shared<TCSharp2IdentValidator>());
    }
  }
}

}  // namespace

void StartCSharpParsing() {
  TCSharpLanguage* language = CSharpLanguage();
  // A repeated call for the same language object does nothing. If the language object has been
  // replaced, a new observer is set up for the new one.
  if (language == nullptr || (gSynchronizer && gSynchronizer->Language() == language)) return;
  // Filled only when empty, so a second start does not enter the words twice.
  if (language->ReservedWords().Count() == 0) {
    for (const Char* word : kReservedWords) language->AddReservedWord(word);
  }
  gSynchronizer = std::make_unique<TLanguageObserver>(language);
  gSynchronizer->OnLanguageChanged = [](TObject*) { SynchronizeTokenizers(); };
  // The observer reports later changes only, so the present state has to be applied once by hand.
  SynchronizeTokenizers();
  RegisterCSharpExplorer();
}

void StopCSharpParsing() {
  UnregisterCSharpExplorer();
  if (gSynchronizer) {
    // The validator is put back only if the observed language is still the current one; a language
    // object that has been replaced is left alone.
    if (TCSharpLanguage* language = CSharpLanguage(); language != nullptr && gSynchronizer->Language() == language) {
      language->SetIdentifierValidator(language->CreateIdentifierValidator());
    }
  }
  gSynchronizer.reset();
}

}  // namespace qor
