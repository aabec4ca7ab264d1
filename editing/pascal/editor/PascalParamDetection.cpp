/*
 * Guesses names, modifiers and types from Pascal source by walking tokens, without building an
 * expression tree. AnalyseExpression picks a rule by the first token, AnalyseIdentifier follows
 * the chain of calls, indexes and members behind a name, and TypeFromCastOrCreate rescans the text
 * when that chain ended at Integer or at no type. These steps share one tokenizer, so the token on
 * which one step stops is part of what the next one expects. Known names have to be collected
 * before expressions are analysed, otherwise a local falls through to the scope and Hungarian
 * lookups.
 */
#include "editing/pascal/editor/PascalParamDetection.h"

#include <memory>

#include "codemodel/base/DataTypes.h"
#include "codemodel/language/PascalLanguage.h"
#include "codemodel/language/SourceLanguage.h"
#include "codemodel/lex/PascalTokenizer.h"
#include "codemodel/lex/PascalTokenizerHelpers.h"
#include "codemodel/model/items/ClassItems.h"
#include "codemodel/model/items/CodeItem.h"
#include "codemodel/model/items/MemberItems.h"
#include "codemodel/model/items/ModuleItem.h"
#include "codemodel/pascal/DelphiModuleExplorer.h"
#include "editing/pascal/editor/PascalModuleEditor.h"
#include "editing/pascal/editor/PascalRoutineItems.h"
#include "editing/views/EditorInterfaces.h"
#include "foundation/core/QoStrUtils.h"
#include "platform/rtl/system/SysUtils.h"

namespace qor {

namespace {

constexpr TSourceLanguageKind kPascal = TSourceLanguageKind::lanPascal;

// The kinds a member chain or a scope lookup accepts as a type.
constexpr TCodeItems kTypeLikeKinds =
    kClassLikeKinds | TCodeItems{ckDelegate, ckFunctionPointer, ckMethodReference, ckEnum, ckUnhandledType};

// A comment, directive or invalid token is never a token of interest; the
// readers below see identifiers, literals, numbers and symbols.
bool IsIdentifier(const TQoBaseTokenizer& tokenizer, StringView word) {
  // The kind is tested as well as the text, so a string literal 'as' is not taken for the
  // operator. Case is ignored, as in Pascal.
  return tokenizer.TokenKind() == TTokenKind::Identifier && SameText(tokenizer.TokenView(), word);
}

bool IsReservedPascalWord(const String& word) {
  const TSourceLanguage* language = PascalLanguage();
  return language != nullptr && language->IsReservedWord(word);
}

// What a member or type found by name gives: a member its type (and
// whether it is an array property), a type itself as an unnamed value.
// False for any other item.
bool TakeChildType(TParam& param, const TCodeItem& child, bool& indexedProperty) {
  // Members are tested before types. The type branch leaves indexedProperty alone, so callers set
  // it to false beforehand.
  if (const auto* member = dynamic_cast<const TMemberItem*>(&child)) {
    param.SetTypeName(member->GetDataName());
    param.SetDefaultValue(String());
    const auto* property = dynamic_cast<const TPropertyItem*>(member);
    indexedProperty = property != nullptr && property->HasPropertyDirective(prArray);
    return true;
  }
  if (kTypeLikeKinds.Contains(child.Kind())) {
    param.SetTypeName(String(child.Name()));
    // A type's own name would make a poor parameter name. Left empty, it is replaced by a "Value"
    // name in SetArguments.
    param.SetName(String());
    return true;
  }
  return false;
}

void FillWordList(TStringList& list, StringView words) {
  size_t at = 0;
  while (at < words.size()) {
    size_t end = words.find(u' ', at);
    if (end == StringView::npos) end = words.size();
    // The test end > at drops the empty words that doubled or trailing blanks would give.
    if (end > at) list.Add(String(words.substr(at, end - at)));
    at = end + 1;
  }
}

bool InWordList(const TStringList& list, StringView word) {
  for (int i = 0; i < list.Count(); ++i) {
    if (SameText(list.Get(i), word)) return true;
  }
  return false;
}

// The adjacent literals are joined into one string, so each piece but the last must end in a
// blank. Without it "file" and "finalization" would become one word that matches nothing.
constexpr StringView kStatementStopWords =
    u"array asm begin case class const constructor destructor dispinterface do downto exports file "
    u"finalization function goto if implementation in initialization inline interface label library mod "
    u"object of out packed procedure program property raise record repeat resourcestring sealed set static "
    u"then threadvar to try type unit unsafe until uses var while xor";

}  // namespace

// ---- TPascalValueParamParser ------------------------------------------------------

TPascalValueParamParser::TPascalValueParamParser() = default;
TPascalValueParamParser::~TPascalValueParamParser() = default;

void TPascalValueParamParser::Parse(const TStrings& lines, int line, int column) {
  // Cleared before anything can return, so a failed parse leaves no arguments of an earlier call.
  arguments_.Clear();
  TPascalTokenizer tokenizer(lines);
  tokenizer.SetNumberMode(true);
  tokenizer.SetTolerateInvalid(true);
  tokenizer.SetSkipKinds(TTokenKinds{});
  try {
    // The tokenizer counts lines and columns from 1, the caret from 0.
    tokenizer.GotoLine(line + 1, column + 1, false);
  } catch (const ENoMoreTokens&) {
    return;
  }
  TTokenKind kind = tokenizer.NextToken();
  while (kind == TTokenKind::Identifier || kind == TTokenKind::Comment || kind == TTokenKind::Directive)
    kind = tokenizer.NextToken();
  if (!tokenizer.TokenIs(u"(")) return;

  TPascalTokenizerHelper helper(tokenizer, nullptr);
  // Stores the text between the mark and the current separator, then marks the start of the next
  // argument. Blank text adds nothing, so an empty pair of brackets gives no arguments.
  auto complete = [&] {
    const String text = tokenizer.GetMarkedText(false);
    if (!IsBlankText(text)) arguments_.Add(text);
    tokenizer.StartMark();
  };
  tokenizer.StartMark();
  int depth = 1;
  bool closed = false;
  // The bound lets a tenth argument in, because that is how the check after the loop recognises
  // too many. In a call with twelve arguments reading stops at the tenth comma with ten texts
  // stored, and all of them are dropped.
  while (!closed && arguments_.Count() < kMaxArguments + 1) {
    kind = tokenizer.NextToken();
    if (kind == TTokenKind::End || kind == TTokenKind::Invalid) return;
    if (kind != TTokenKind::Symbol) continue;
    const StringView symbol = tokenizer.TokenView();
    // Depth starts at 1 for the call's own bracket. In Foo(a, Bar(b, c)) the second comma is met
    // at depth 2, so the arguments are "a" and "Bar(b, c)".
    if (symbol == u"(") {
      ++depth;
    } else if (symbol == u")") {
      if (--depth == 0) closed = true;
    } else if (symbol == u"," && depth == 1) {
      complete();
    } else if (symbol == u";") {
      closed = true;
    } else if (symbol == u"[") {
      try {
        // The opening bracket is already read, hence the 1. Skipping to its partner keeps the
        // commas of a set such as [x, y] from splitting the argument.
        helper.SkipSquareBrackets(1);
      } catch (const EAbort&) {
        return;  // the text ended inside the brackets
      }
    }
  }
  if (closed) complete();
  if (arguments_.Count() > kMaxArguments) arguments_.Clear();
}

// ---- TCustomPascalParamDetector ----------------------------------------------------

TCustomPascalParamDetector::TCustomPascalParamDetector()
    : known_(kPascal), params_(kPascal), tokenizer_(std::make_unique<TPascalTokenizer>(StringView())) {
  // The settings are made once; later analyses only exchange the text with SetText. With comments
  // and directives skipped, the token after a name is the one that really continues the
  // expression.
  tokenizer_->SetSkipKinds(TTokenKinds{TTokenKind::Comment, TTokenKind::Directive});
  tokenizer_->SetNumberMode(true);
  tokenizer_->SetTolerateInvalid(true);
}

TCustomPascalParamDetector::~TCustomPascalParamDetector() = default;

String TCustomPascalParamDetector::DefaultType() { return PascalDataTypeName(TDataType::dtInteger); }

bool TCustomPascalParamDetector::IsUndeterminedType(const String& typeName) {
  return typeName.empty() || PascalDataTypeOf(typeName) == TDataType::dtInteger;
}

void TCustomPascalParamDetector::SetDefaultType(TParam& param) { param.SetTypeName(DefaultType()); }

void TCustomPascalParamDetector::DefaultIndexedType(TParam&) {}
bool TCustomPascalParamDetector::MemberType(TParam&, bool& indexedProperty) {
  indexedProperty = false;
  return false;
}
void TCustomPascalParamDetector::SelfType(TParam&) {}
bool TCustomPascalParamDetector::ScopeMemberType(TParam&, bool& indexedProperty) {
  indexedProperty = false;
  return false;
}

void TCustomPascalParamDetector::CollectKnown(TProcItem* proc) {
  for (TProcItem* routine = proc; routine != nullptr; routine = dynamic_cast<TProcItem*>(routine->Parent())) {
    // The climb ends at the first parent that is not a routine, so members of an enclosing class
    // do not become known names. They are found later through ScopeMemberType.
    if (!routine->IsRoutine()) break;
    known_.AddList(*routine->GetParamList());
    CollectLocals(*routine);
  }
}

void TCustomPascalParamDetector::CollectLocals(TProcItem& proc) {
  const TStrings* lines = Lines();
  if (lines == nullptr) return;
  // The body's declarations are explored into a copy, so that the model's
  // routine keeps its own children.
  std::unique_ptr<TProcItem> copy = CloneRoutine(proc);
  TDelphiModuleExplorer explorer;
  explorer.ExploreRoutineBody(copy.get(), lines);
  for (int i = 0; i < copy->GetChildCount(); ++i) {
    TCodeItem* child = copy->GetChild(i);
    if (child->Kind() == ckProcedure) {
      auto* local = dynamic_cast<TProcItem*>(child);
      // A nested function is known by its result type. One without a result cannot be part of an
      // expression and is left out.
      if (local != nullptr && local->GetDataType() != TDataType::dtVoid)
        known_.Add(pmNone, String(local->Name()), local->GetDataName());
    } else if (child->Kind() == ckField) {
      auto* field = dynamic_cast<TFieldItem*>(child);
      if (field == nullptr) continue;
      if (field->FieldKind() == fkResourceString)
        known_.Add(pmConst, String(field->Name()), PascalDataTypeName(TDataType::dtString));
      else
        known_.Add(pmNone, String(field->Name()), String(field->DataNameField()));
      // A local explored without a type name gets Integer here, so that the entries added for
      // fields have a type to copy.
      if (known_.Last()->TypeName().empty()) SetDefaultType(*known_.Last());
    }
  }
}

void TCustomPascalParamDetector::SetArguments(const TStrings& arguments) {
  params_.Clear();
  for (int i = 0; i < arguments.Count(); ++i) {
    // The parameter joins the list unnamed and gets its name after the analysis, so
    // UniqueValueName sees the names of earlier arguments. For the arguments 1 and 'a' this gives
    // Value as Integer and Value1 as a const string.
    TParam* param = params_.Add(pmNone, String(), DefaultType());
    AnalyseExpression(*param, arguments.Get(i));
    if (param->Name().empty()) param->SetName(UniqueValueName());
  }
}

void TCustomPascalParamDetector::ParamDeclaration(const String& text, String& typeName) {
  TParamList list(kPascal);
  TParam* param = list.Add(pmNone, String(), DefaultType());
  AnalyseExpression(*param, text);
  typeName = param->TypeName();
}

String TCustomPascalParamDetector::UniqueValueName() const {
  const String base = u"Value";
  if (!params_.Contains(base)) return base;
  for (int n = 1;; ++n) {
    String name = base + IntToStr(n);
    if (!params_.Contains(name)) return name;
  }
}

void TCustomPascalParamDetector::AnalyseExpression(TParam& param, const String& text) {
  TPascalTokenizer& t = *tokenizer_;
  t.SetText(text);
  switch (t.NextToken()) {
    case TTokenKind::Identifier:
      // Afterwards the tokenizer stands on the first token that does not belong to the chain,
      // which is where an "as" for the whole chain must be. The order matters:
      // TypeFromCastOrCreate restarts the text and would lose that position.
      AnalyseIdentifier(param);
      if (IsIdentifier(t, u"as"))
        TypeAfterAs(param);
      else if (IsUndeterminedType(param.TypeName()))
        TypeFromCastOrCreate(param, text);
      break;
    case TTokenKind::Literal:
      param.SetTypeName(PascalDataTypeName(TDataType::dtString));
      param.SetModifier(pmConst);
      break;
    case TTokenKind::Number: param.SetTypeName(t.NumberKind() == TNumberKind::Real ? u"Extended" : u"Integer"); break;
    // Text that starts with a symbol, such as (a + b), keeps the Integer that the caller put in.
    default: break;
  }
}

void TCustomPascalParamDetector::AnalyseIdentifier(TParam& param) {
  TPascalTokenizer& t = *tokenizer_;
  // These fixed names return without moving the tokenizer. Their type is not undetermined, so no
  // second scan follows, and the parameter stays unnamed.
  if (IsIdentifier(t, u"True") || IsIdentifier(t, u"False")) {
    param.SetTypeName(u"Boolean");
    return;
  }
  if (IsIdentifier(t, u"Format")) {
    param.SetTypeName(PascalDataTypeName(TDataType::dtString));
    return;
  }
  bool indexedProperty = false;
  ResolveIdentifier(param, indexedProperty);
  TPascalTokenizerHelper helper(t, nullptr);
  t.NextToken();
  // A round takes at most one call, then its index brackets, then one member. In
  // List.Items[0].Name the first round types List and moves to Items, the second consumes [0] and
  // moves to Name, with the parameter retyped at each member.
  while (t.TokenKind() == TTokenKind::Symbol) {
    if (t.TokenIs(u"(")) {
      helper.ReadBracketed(u'(', u')', false);
      t.NextToken();
      // A bracket behind a call indexes the call's result, no longer the property itself.
      indexedProperty = false;
    }
    while (t.TokenIs(u"[")) {
      helper.SkipSquareBrackets(1);
      t.NextToken();
      // The first bracket behind an array property only completes the property, whose type is
      // already that of one element. A further bracket, as in Items[0][1], indexes that element
      // and needs a new type.
      if (!indexedProperty) {
        const String& type = param.TypeName();
        // String lists are recognised by name, so their items are typed even when no module can
        // look up the class.
        if (SameText(type, u"TStrings") || SameText(type, u"TStringList") || SameText(type, u"IStringList")) {
          param.SetTypeName(PascalDataTypeName(TDataType::dtString));
          param.SetName(String());
          param.SetModifier(pmConst);
        } else {
          DefaultIndexedType(param);
        }
      }
      indexedProperty = false;
    }
    if (t.TokenIs(u".") && t.NextToken() == TTokenKind::Identifier) {
      // The answer can be ignored, because the module detector's override sets a type even when it
      // finds no member.
      MemberType(param, indexedProperty);
      t.NextToken();
      continue;
    }
    break;
  }
}

bool TCustomPascalParamDetector::ResolveIdentifier(TParam& param, bool& indexedProperty) {
  TPascalTokenizer& t = *tokenizer_;
  indexedProperty = false;
  if (IsIdentifier(t, u"inherited")) {
    // A bare "inherited" names nothing, so the name is cleared and the type stays as it came in.
    if (t.NextToken() != TTokenKind::Identifier) {
      param.SetName(String());
      return true;
    }
  }
  const String& token = t.TokenText();
  // A reserved word must not become a parameter name, so this test stands before SetName.
  if (IsReservedPascalWord(token)) {
    SetDefaultType(param);
    return false;
  }
  param.SetName(token);
  // Known names are tried before Self and the scope, so a local hides a class member of the same
  // name, as it does in Pascal.
  const int known = known_.Find(token);
  if (known >= 0) {
    const TParam& entry = *known_.GetParam(known);
    param.SetTypeName(entry.TypeName());
    param.SetModifier(entry.Modifier());
    param.SetDefaultValue(String());
    // The declared type is certain here, so the prefix may change the name but not the type.
    ApplyHungarianName(param);
    return true;
  }
  if (SameText(token, u"Self")) {
    SelfType(param);
    return true;
  }
  // Certain knowledge goes first, the prefix guess second and Integer last. ScopeMemberType reads
  // the tokenizer's current token again, so the tokenizer must not advance before this call.
  if (!ScopeMemberType(param, indexedProperty) && !ApplyHungarianType(param)) SetDefaultType(param);
  return true;
}

bool TCustomPascalParamDetector::ApplyHungarianType(TParam& param) {
  String ident = param.Name();
  String typeName;
  // The lookup works on copies and may rewrite the identifier, so the parameter stays untouched
  // when nothing matches.
  if (!HungarianLookup(kPascal, ident, typeName, true)) return false;
  param.SetTypeName(typeName);
  param.SetDefaultValue(String());
  param.SetName(ident);
  return true;
}

void TCustomPascalParamDetector::ApplyHungarianName(TParam& param) {
  String ident = param.Name();
  String typeName;
  // The types have to agree before the name is shortened, otherwise a name that merely looks
  // prefixed would lose its first letters.
  if (HungarianLookup(kPascal, ident, typeName, true) && SameText(typeName, param.TypeName())) param.SetName(ident);
}

void TCustomPascalParamDetector::TypeAfterAs(TParam& param) {
  // The tokenizer stands on "as". A name with a unit in front, such as Classes.TStrings, is taken
  // whole.
  TPascalTokenizerHelper helper(*tokenizer_, nullptr);
  try {
    const String name = helper.ReadQualifiedName();
    if (!name.empty()) param.SetTypeName(name);
  } catch (const EAbort&) {
    // "as" without a type name: the type stays.
  }
}

void TCustomPascalParamDetector::TypeFromCastOrCreate(TParam& param, const String& text) {
  TPascalTokenizer& t = *tokenizer_;
  // Starts again from the beginning, since the first pass stopped somewhere inside the text. It
  // looks for an "as" further on or for a constructor call: TFoo.Create(nil) gives TFoo, the
  // identifier before ".Create".
  t.SetText(text);
  String previous;
  String lastIdentifier;
  for (TTokenKind kind = t.NextToken(); kind != TTokenKind::End; kind = t.NextToken()) {
    if (kind == TTokenKind::Identifier) {
      if (SameText(t.TokenView(), u"as")) {
        if (t.NextToken() == TTokenKind::Identifier) {
          const String type = t.TokenText();
          const TTokenKind after = t.NextToken();
          // A symbol behind the type means that the cast is one part of a larger expression. In a
          // + (b as TFoo).Count a ")" follows, so TFoo is not taken, while in a + b as TFoo the
          // text ends and it is.
          if (after != TTokenKind::Symbol || t.TokenIs(u";")) param.SetTypeName(type);
          return;
        }
        if (t.TokenKind() == TTokenKind::End) return;
      } else if (SameText(t.TokenView(), u"Create") && previous == u".") {
        if (!lastIdentifier.empty()) param.SetTypeName(lastIdentifier);
        return;
      }
    }
    // The tokenizer's kind is asked again instead of using the loop variable, because the "as"
    // branch may have moved on by one token.
    if (t.TokenKind() == TTokenKind::Identifier) lastIdentifier = t.TokenText();
    previous = t.TokenText();
  }
}

// ---- TPascalParamDetector --------------------------------------------------------------

TPascalParamDetector::TPascalParamDetector(TPascalModuleEditor& editor, TProcItem* proc, TCodeItem* context)
    : editor_(editor) {
  // Done here and not in the base constructor, where the virtual Lines() would still be the base
  // one and give no text to explore for locals.
  SetRoutine(context, proc);
}

void TPascalParamDetector::SetRoutine(TCodeItem* context, TProcItem* proc) {
  // CollectKnown only appends, so entries of the previous routine would otherwise stay in front
  // and hide the new ones.
  Known().Clear();
  context_ = context;
  CollectKnown(proc);
}

const TStrings* TPascalParamDetector::Lines() const {
  if (editor_.Lines() != nullptr) return editor_.Lines();
  return editor_.Synchronizer() != nullptr ? editor_.Synchronizer()->Lines() : nullptr;
}

void TPascalParamDetector::DefaultIndexedType(TParam& param) {
  TModuleItem* module = editor_.GetModuleItem();
  TCodeItem* type = module != nullptr ? module->FindType(param.TypeName(), kClassLikeKinds) : nullptr;
  if (type != nullptr) {
    for (int i = 0; i < type->GetChildCount(); ++i) {
      const auto* property = dynamic_cast<const TPropertyItem*>(type->GetChild(i));
      // Both directives are required: other array properties cannot be reached by a bracket
      // directly behind the value. With a default property of type TItem, List[0] becomes TItem.
      if (property != nullptr && property->HasPropertyDirective(prArray) &&
          property->HasPropertyDirective(prDefaultArray)) {
        param.SetTypeName(property->GetDataName());
        param.SetDefaultValue(String());
        return;
      }
    }
  }
  SetDefaultType(param);
}

bool TPascalParamDetector::MemberType(TParam& param, bool& indexedProperty) {
  indexedProperty = false;
  const String token = Tokenizer().TokenText();
  if (IsReservedPascalWord(token)) {
    SetDefaultType(param);
    return false;
  }
  param.SetName(token);
  TModuleItem* module = editor_.GetModuleItem();
  // On entry the parameter's type is that of the value left of the dot, so the lookup must come
  // before the type is overwritten.
  TCodeItem* type = module != nullptr ? module->FindType(param.TypeName(), kTypeLikeKinds) : nullptr;
  int index = -1;
  if (type != nullptr && type->IndexOfLookupName(token, index)) {
    if (TakeChildType(param, *type->GetChild(index), indexedProperty)) return true;
  }
  // The owner's type must not survive a failed lookup, or Foo.Count would be typed like Foo. The
  // member's name is tried for a prefix, then Integer is taken.
  if (!ApplyHungarianType(param)) SetDefaultType(param);
  return false;
}

void TPascalParamDetector::SelfType(TParam& param) {
  // Without a context the parameter keeps the name Self and its incoming type.
  if (context_ == nullptr) return;
  param.SetTypeName(String(context_->Name()));
  const auto* classItem = dynamic_cast<const TClassItem*>(context_);
  param.SetName(classItem != nullptr ? classItem->GetInstanceName() : String());
}

bool TPascalParamDetector::ScopeMemberType(TParam& param, bool& indexedProperty) {
  indexedProperty = false;
  const String token = Tokenizer().TokenText();
  for (TCodeItem* scope = context_; scope != nullptr; scope = scope->Parent()) {
    int index = -1;
    if (!scope->IndexOfLookupName(token, index)) continue;
    // The innermost scope that has the name decides. If its item is neither a member nor a type
    // the search ends there, since an outer item of that name is hidden.
    return TakeChildType(param, *scope->GetChild(index), indexedProperty);
  }
  return false;
}

// ---- TPascalAssignmentAnalyzer ----------------------------------------------------

TPascalAssignmentAnalyzer::TPascalAssignmentAnalyzer(const TStrings& lines)
    : lines_(lines), tokenizer_(std::make_unique<TPascalTokenizer>(lines)) {
  tokenizer_->SetSkipKinds(TTokenKinds{TTokenKind::Comment, TTokenKind::Directive});
  tokenizer_->SetNumberMode(true);
  tokenizer_->SetTolerateInvalid(true);
  FillWordList(stopWords_, kStatementStopWords);
  // Before the ":=" these words show that the line is no assignment. They are missing from the
  // expression list because there "is" is an operator and the other four end the statement
  // properly.
  FillWordList(stopWords_, u"is else end except finally");
  FillWordList(expressionStopWords_, kStatementStopWords);
  // A "for" left of ":=" opens a loop and is handled by ReadStatement, but inside an expression it
  // means that the end was missed.
  FillWordList(expressionStopWords_, u"for");
  Reset();
}

TPascalAssignmentAnalyzer::~TPascalAssignmentAnalyzer() = default;

void TPascalAssignmentAnalyzer::Reset() {
  statementStart_ = TPoint{};
  assignPos_ = TPoint{};
  assignedText_.clear();
  expressionText_.clear();
  forLoop_ = false;
  hasAssignment_ = false;
  hasCompleteExpression_ = false;
}

bool TPascalAssignmentAnalyzer::IsBeforeOrAtAssignment(int line, int column) const {
  // The ":=" column itself belongs to this side, and IsInExpression begins one column later, so no
  // position satisfies both. Without an assignment the comparison runs against the reset position,
  // so HasAssignment has to be asked first.
  return line < assignPos_.Y || (line == assignPos_.Y && column <= assignPos_.X);
}

bool TPascalAssignmentAnalyzer::IsInExpression(int line, int column) const {
  return hasCompleteExpression_ && (line > assignPos_.Y || (line == assignPos_.Y && column > assignPos_.X));
}

void TPascalAssignmentAnalyzer::Analyze(int line) {
  Reset();
  if (lines_.Count() == 0 || line < 0) return;
  try {
    tokenizer_->GotoLine(line + 1, 1, true);
  } catch (const ENoMoreTokens&) {
    return;
  }
  ReadStatement();
}

void TPascalAssignmentAnalyzer::ReadStatement() {
  TPascalTokenizer& t = *tokenizer_;
  auto here = [&t] { return TPoint{t.Column() - 1, t.LineNo() - 1}; };
  t.StartMark();
  statementStart_ = here();
  for (;;) {
    const TTokenKind kind = t.NextToken();
    if (kind == TTokenKind::End || kind == TTokenKind::Invalid) return;
    if (kind == TTokenKind::Identifier) {
      if (SameText(t.TokenView(), u"for")) {
        // A second "for" before any ":=" means that the read has run into another statement.
        if (forLoop_) return;
        forLoop_ = true;
        // Blanks are passed before marking, so both the start position and the assigned text begin
        // at the control variable.
        t.SkipBlanks();
        t.StartMark();
        statementStart_ = here();
        continue;
      }
      // In "if a then b := 1" the read stops at "if", so an assignment nested in another statement
      // is not reported.
      if (InWordList(stopWords_, t.TokenView())) return;
    } else if (t.TokenIs(u":=")) {
      break;
    } else if (t.TokenIs(u";")) {
      return;
    }
  }
  // Uses the column where the token starts, not the one behind it. For "  Count := A + 1;" that is
  // X = 8, with "Count" as assigned text.
  assignPos_ = TPoint{t.TokenColumn() - 1, t.LineNo() - 1};
  assignedText_ = t.GetMarkedText(false);
  hasAssignment_ = true;
  // The range of a loop is not an assigned value, so "for i := 0 to 9 do" reports an assignment to
  // i but no complete expression.
  if (forLoop_) return;

  t.StartMark();
  for (;;) {
    const TTokenKind kind = t.NextToken();
    if (kind == TTokenKind::End || kind == TTokenKind::Invalid) return;
    // Pascal allows the last statement of a block to omit its ";", so the words that close a block
    // or branch also complete the expression.
    const bool ends = t.TokenIs(u";") || (kind == TTokenKind::Identifier &&
                                          (SameText(t.TokenView(), u"end") || SameText(t.TokenView(), u"else") ||
                                           SameText(t.TokenView(), u"finally") || SameText(t.TokenView(), u"except")));
    if (ends) {
      expressionText_ = t.GetMarkedText(false);
      hasCompleteExpression_ = true;
      return;
    }
    // Another ":=" or a statement word shows that the terminator is missing. The expression text
    // stays empty, while the assignment found before remains valid.
    if (t.TokenIs(u":=") || (kind == TTokenKind::Identifier && InWordList(expressionStopWords_, t.TokenView()))) return;
  }
}

}  // namespace qor
