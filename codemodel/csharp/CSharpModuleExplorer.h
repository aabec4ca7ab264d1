// The C# parser.
//
// TCSharpModuleExplorer reads the text of one C# source file into the code
// item tree under the explorer's model, plus messages. Like the Pascal parser
// it models declarations only: namespaces, using directives and extern
// aliases, classes, structs, interfaces, enumerations and delegates (nested,
// generic, partial), and their members (fields and constants, events,
// properties and indexers with their accessors, methods, constructors,
// destructors, operators). Member bodies are skipped by counting braces.
//
// A declaration is read by a small state machine (TCSDeclaration): modifiers,
// then a type, then a name; the token after the name decides what the member
// is (a method after "(", a field after "=", ",", ";", a property after "{",
// an indexer after "["). A "(" right after the type is a constructor.
//
// Errors: every grammar failure records "Unexpected token ..." (or the given
// text) at the offending token and raises EBadFormat; the declaration loop
// catches it, marks the item being declared BadFormat and goes on. A failing
// declaration whose offending token is "=" or ">" (the "=>" of an
// expression-bodied member, the "=" of a property initializer: syntax newer
// than C# 5) is passed over up to its ";" or its balanced braces, and an
// error inside an accessor block passes over the rest of the block, so that
// one declaration gives one message. Unbalanced braces are repaired by parent
// recovery ("Recovered ... parent") and by closing open containers without
// end positions at the end of the text.
//
// Directives: #region and #endregion build the region tree; every other
// directive, #if included, is passed over, so both branches of a conditional
// are read.
//
// Positions: item lines are 0-based, columns 1-based (CodeItem.h); messages
// carry the 1-based line and the start column of their token.
//
// Threads: one explorer per parse and thread. The language mode is read once
// when a parse starts; the explorer options and the interface prefix are read
// when the explorer is created (the signature and the prefix under the shared
// lock).
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <set>
#include <span>
#include <utility>
#include <vector>

#include "codemodel/base/CodeModelTypes.h"
#include "codemodel/lex/CSharpTokenizer.h"
#include "codemodel/lex/CSharpTokenizerHelpers.h"
#include "codemodel/lex/Tokenizers.h"
#include "codemodel/model/items/CodeItem.h"
#include "codemodel/model/items/ModuleItem.h"
#include "codemodel/parse/ModuleExplorer.h"
#include "platform/rtl/classes/Classes.h"
#include "platform/rtl/classes/TypInfo.h"
#include "platform/rtl/text/String.h"

namespace qor {

class TClassItem;
class TLanguageObserver;
class TMethodItem;
class TPropertyItem;

// ---- keywords -----------------------------------------------------------------------

// The C# keyword ids; kcsAbstract .. kcsPublic (10 .. 23) are the modifiers,
// in the order of TCSModifier.
enum TCSharpKeyword : uint8_t {
  kcsNamespace,
  kcsClass,
  kcsInterface,
  kcsStruct,
  kcsEnum,
  kcsUsing,
  kcsConst,
  kcsDelegate,
  kcsEvent,
  kcsOperator,
  kcsAbstract,
  kcsExtern,
  kcsNew,
  kcsOverride,
  kcsReadonly,
  kcsSealed,
  kcsStatic,
  kcsUnsafe,
  kcsVirtual,
  kcsVolatile,
  kcsInternal,
  kcsPrivate,
  kcsProtected,
  kcsPublic
};
inline constexpr int kCSharpKeywordCount = 24;
// The bit of the contextual "async" in a declaration's modifier set.
inline constexpr int kCSharpAsyncBit = 24;
inline constexpr int kNoCSharpKeyword = -1;

// The id of word (compared exactly), kNoCSharpKeyword when it is none.
int LookupCSharpKeyword(StringView word);
// The word of an id ("namespace" .. "public"); empty out of range.
String CSharpKeywordText(int id);

// ---- messages -------------------------------------------------------------------------

inline constexpr const Char* kCSUnexpectedToken = u"Unexpected token \"%s\"";
inline constexpr const Char* kCSUnhandled = u"Unhandled \"%s\"";
inline constexpr const Char* kRecoveredNamespaceParent = u"Recovered namespace parent";
inline constexpr const Char* kRecoveredTypeParent = u"Recovered type parent";
inline constexpr const Char* kRecoveredMemberParent = u"Recovered member parent";
inline constexpr const Char* kUnmatchedCSRegion = u"Unmatched #region";
inline constexpr const Char* kUnmatchedCSEndRegion = u"Unmatched #endregion";
inline constexpr const Char* kCSUnsupportedEncoding = u"Unsupported encoding in input stream";
inline constexpr const Char* kCombinedFieldDeclaration = u"Combined field declaration cannot be edited";
inline constexpr const Char* kCombinedEventDeclaration = u"Combined event cannot be edited";
inline constexpr const Char* kIrregularCSMetaDataInLine = u"Irregular Comment or Attribute in %s in line %d";
// The name of the class made for members that lost their type.
inline constexpr const Char* kRecoveredClassName = u"::recovered::";

// ---- options ----------------------------------------------------------------------------

inline constexpr StringView kCSharpLanguageModeNames[] = {u"clmCSharp1", u"clmCSharp2", u"clmCSharp3", u"clmCSharp4",
                                                          u"clmCSharp5"};
inline constexpr TTypeInfo TypeInfoTCSharpLanguageMode = EnumTypeInfo(u"TCSharpLanguageMode", kCSharpLanguageModeNames);

class TCSharpExplorerOptions : public TModuleExplorerOptions {
  QOR_PERSISTENT_CLASS(TCSharpExplorerOptions)

 public:
  // FileExtensions "cs", FixAncestors on.
  TCSharpExplorerOptions();

  TSourceLanguageKind Language() const override { return TSourceLanguageKind::lanCSharp; }
  // The base properties, then FixAncestors, LanguageMode and ModifiersOrder.
  const TClassInfo& PublishedClassInfo() const override;
  static const TClassInfo& StaticClassInfo();
  // The base settings and, from another TCSharpExplorerOptions, FixAncestors.
  void Assign(const TPersistent& source) override;

  // A base class whose name looks like an interface name ("I" and no
  // lower-case letter after it) is taken as an interface (any thread).
  bool FixAncestors() const { return fixAncestors_.load(); }
  void SetFixAncestors(bool on) { fixAncestors_.exchange(on); }
  // Views of the C# language object (nothing is stored here).
  TCSharpLanguageMode LanguageMode() const;
  void SetLanguageMode(TCSharpLanguageMode mode);
  String ModifiersOrder() const;
  void SetModifiersOrder(const String& text);

 private:
  std::atomic<bool> fixAncestors_{true};
};

// ---- class variables ----------------------------------------------------------------------

// The metrics handler class of the C# parser: a plain TExplorerMetricsHandler
// until the metrics tool installs its own (nullptr restores the plain one).
using TCSharpMetricsHandlerFactory = std::unique_ptr<TExplorerMetricsHandler> (*)(TModuleExplorer* explorer);
void SetCSharpMetricsHandlerClass(TCSharpMetricsHandlerFactory factory);
TCSharpMetricsHandlerFactory CSharpMetricsHandlerClass();
// The design-information extractor run after complete parses (none until the
// IDE integration installs one).
void SetCSharpDesignInfoExtractorClass(TDesignInfoExtractorClass extractorClass);
TDesignInfoExtractorClass CSharpDesignInfoExtractorClass();

// ---- the explorer ---------------------------------------------------------------------------

class TCSharpModuleExplorer : public TModuleExplorer, public ITokenizerContext {
 public:
  // The comment options and FixAncestors come from the registry's C# options
  // (defaults without a registry); the interface prefixes are "I" and the C#
  // preferences' InterfacePrefix when it is set and differs.
  TCSharpModuleExplorer();
  ~TCSharpModuleExplorer() override;

  // Parses strings when given, else text. memberList: no design information
  // and no metrics at the end. Nothing while inhibited.
  void Explore(const TStrings* strings, bool memberList, StringView text) override;

  // Prepares a parse without running it: clears the model, resets the state
  // and creates the tokenizer over strings or text. False without force when
  // neither is given, and for an unsupported encoding (with the message
  // "Unsupported encoding in input stream" and module type mtNone).
  bool ExploreText(const TStrings* strings, StringView text, bool force);
  using TModuleExplorer::ExploreText;

  // ---- ITokenizerContext
  // Records the message (empty: "Unexpected token "<token>"") as an error at
  // the current token and raises EBadFormat.
  [[noreturn]] void Error(const String& msg) override;
  // A keyword of the table other than event and new is an error.
  void ValidateIdentifier() override;
  // A keyword of the table is an error, except new inside parentheses.
  void CheckBracketAfterKeyword(Char openChar) override;
  // A keyword of the table is an error.
  void ValidateName() override;
  String NormalizeText(const String& s) override { return TModuleExplorer::NormalizeText(s); }
  String NormalizeMarkedText(String&& s) override { return TModuleExplorer::NormalizeText(std::move(s)); }
  // A warning at the current token.
  void Warning(const String& msg) override;
  TTokenKinds GetSkipKinds() override { return skipKinds_; }
  void SetSkipKinds(TTokenKinds kinds) override { skipKinds_ = kinds; }
  bool IsReservedWord() override { return Keyword() != kNoCSharpKeyword; }
  // The pushed-back token, or the next one whose kind is not in the skip set
  // (with comments, regions, attributes and pending prolog lines handled).
  TTokenKind NextToken() override;

  // The language mode of the running (or last) parse.
  TCSharpLanguageMode Mode() const { return mode_; }

 protected:
  // An instance of CSharpMetricsHandlerClass.
  std::unique_ptr<TExplorerMetricsHandler> CreateMetricsHandler() override;

  // ---- the current token
  TCSharpTokenizer& Tokenizer() const { return *tokenizer_; }
  TCSharpTokenizerHelper& Helper() const { return *helper_; }
  bool HasTokenizer() const { return tokenizer_ != nullptr; }
  TTokenKind Kind() const { return tokenizer_->TokenKind(); }
  const String& Token() const { return tokenizer_->TokenText(); }
  bool AtEnd() const { return Kind() == TTokenKind::End; }
  bool IsIdent() const { return Kind() == TTokenKind::Identifier; }
  bool TokenIs(StringView s) const { return tokenizer_->TokenIs(s); }
  bool IdentIs(StringView word) const { return IsIdent() && Token() == word; }
  // The keyword id of the current token (kNoCSharpKeyword for others).
  int Keyword() const { return IsIdent() ? LookupCSharpKeyword(Token()) : kNoCSharpKeyword; }
  int TokenLine() const { return tokenizer_->LineNo() - 1; }
  int TokenStartColumn() const { return tokenizer_->TokenColumn(); }
  // The column after the current token.
  int TokenEndColumn() const { return tokenizer_->Column(); }
  void PushBack() { pushedBack_ = true; }
  // Reads tokens over the current one until the next is not an identifier
  // path: the modifiers reader of the edit information uses the raw loop.
  bool PushedBack() const { return pushedBack_; }

  // The modifier keywords from clmCSharp5: also "async" where allowed.
  bool AsyncAllowed() const { return mode_ >= clmCSharp5; }

 private:
  // The store of the texts of the items this explorer makes: they all hang
  // in its model, so no item walks its parents to find it.
  TTextStore* ItemStore() const { return &Model().TextStore(); }
  friend class TCSharpEditInfoExtractor;

  // The declaration being read.
  struct TCSDeclaration {
    int Line = 0;
    int Column = 0;
    int PrologLine = -1;
    uint32_t Modifiers = 0;  // bits by keyword id, kCSharpAsyncBit for async
    String Type;
    String Name;
    int State = 0;  // 0 none, 1 started, 2 modifiers, 3 type read, 4 name read
    TCodeItem* LastItem = nullptr;
  };

  // ---- the parse
  void ResetState();
  void FreeTokenizers();
  void ParseStep();
  // An ETokenError ended a step: mark, clear, resynchronize.
  void RecoverFromError();
  void SkipRestOfDeclaration();
  void CloseAtEnd();

  // ---- token bookkeeping
  void HandleComment();
  void HandleDirective();
  void Irregular(int line);
  int PrologLine() const;
  void ClearPendingLines() {
    pendingCommentLine_ = -1;
    pendingAttributeLine_ = -1;
  }

  // ---- the declaration state machine
  void StartDeclaration();
  void ModifierRead(int bit);
  void TypeRead();
  void NameRead();
  void ClearDeclaration();
  // Name, DataName (member items), positions, prolog line and modifiers.
  void ApplyDeclaration(TCodeItem& item);
  TCSModifiers DeclModifiers() const;
  template <class T>
  T* NewItem(TCodeItem* parent);

  // ---- containers
  TCodeItem* Container() const { return container_; }
  TClassItem* ContainerClass() const;
  void PushContainer(TCodeItem* item);
  // Closes the top container: setEnd gives it the current "}" as its end
  // (a following ";" extends it; any other token is pushed back unless
  // readAfter is off); without setEnd it ends on the line before, marked
  // BadFormat.
  void PopContainer(bool setEnd, bool readAfter = true);
  void RecoverNamespaceParent();
  void RecoverTypeParent();
  void RecoverMemberParent();
  void AddRecoveryMessage(const Char* text, bool formatted);

  // ---- messages
  void AddMessageAtToken(const String& msg, TMessageSeverity severity);

  // ---- the grammar: framework and types
  void ParseNamespace();
  void ParseUsing();
  void ParseExternAlias();
  void ParseTypeDeclaration(TClassKind kind);
  void ParseEnum();
  void ParseDelegate();
  void ParseIdentifier();
  void ParseAfterName();
  // "<" is current: generic parameters appended to item's name, generic
  // name set; the next token is read.
  void ReadGenericParameters(TCodeItem& item);
  void ReadConstraintClauses(TCodeItem& item);
  bool IsInterfaceName(const String& name) const;

  // ---- the grammar: members
  void ParseField();
  // The names of a field or event declaration, from the symbol after the
  // first name: one item each (setup reads what follows the name); a ","
  // makes the declaration combined (every item BadFormat, one warning).
  template <class T, class Setup>
  void ReadDeclarators(const Char* combinedWarning, Setup setup);
  void ParseConstant();
  void ParseEvent();
  void ParseProperty(bool indexer);
  void ParseAccessorBlock(TPropertyItem& owner, bool isEvent);
  void ParseMethod(bool partial);
  void ParseConstructor();
  void ParseDestructor();
  void ParseOperator();
  // readNext: the symbol after the head is still to be read.
  void ParseMethodBody(TMethodItem& method, bool readNext);
  // The expression after "=" (the current token) up to "," or ";" at depth
  // 0 (also "}" for enumeration values), which becomes current.
  String ReadExpression(bool enumValue);
  // The parameters between "(" (current) and ")" (current afterwards).
  String ReadParameters();

  std::unique_ptr<TCSharpTokenizer> tokenizer_;
  std::unique_ptr<TCSharpTokenizerHelper> helper_;
  TExplorerMetricsHandler* metrics_ = nullptr;
  std::vector<TCodeItem*> stack_;
  TCodeItem* container_ = nullptr;
  TCSDeclaration decl_;
  TSourceRegion* region_ = nullptr;
  int lastTokenLine_ = 0;
  int lastTokenCol_ = 0;
  int pendingCommentLine_ = -1;
  int pendingAttributeLine_ = -1;
  int attributeDepth_ = 0;
  bool pushedBack_ = false;
  // The token last read again after an error.
  int retryLine_ = -1;
  int retryColumn_ = -1;
  bool inBody_ = false;
  TTokenKinds skipKinds_{TTokenKind::Comment, TTokenKind::Directive, TTokenKind::Reserved};
  // Upper-case unqualified names of the classes and interfaces declared so far.
  std::set<String> classNames_;
  std::set<String> interfaceNames_;
  std::vector<String> interfacePrefixes_;
  TCSharpLanguageMode mode_ = kDefaultCSharpLanguageMode;
  // options
  bool fixAncestors_ = true;
  TCommentSettings comments_;
  TCommentAssociationMode effectiveCommentMode_ = camEnabled;
};

// ---- the language support ------------------------------------------------------------------

// The reserved words of C#, in the order the language object's list is filled.
std::span<const Char* const> CSharpReservedWords();

// ---- registration -----------------------------------------------------------------------------

extern const TModuleExplorerClass kCSharpModuleExplorerClass;
extern const TModuleExplorerOptionsClass kCSharpExplorerOptionsClass;

// Registers the explorer and its options with the global registry (nothing
// when there is none) / removes them.
void RegisterCSharpExplorer();
void UnregisterCSharpExplorer();

// The C# start-up: fills the C# language's reserved words, creates the
// observer that keeps CSharpLanguageVersion at the language mode + 1 and the
// language's validator a TCSharp2IdentValidator in every mode but clmCSharp1
// (run once now, then on every mode change) and registers the explorer. The
// stop puts the language's own validator back. Needs the
// languages (InitSourceLanguages); the registry when it exists. Calling it
// again while started changes nothing.
void StartCSharpParsing();
void StopCSharpParsing();

}  // namespace qor
