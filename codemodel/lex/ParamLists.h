// Parameter lists of routines, methods, events, delegates and indexers.
//
// The code model keeps a routine's parameters as one text in the syntax of
// its language. Whenever the system needs to look inside such a text (to
// compare overloads, to build the signature key that matches a declaration
// with its implementation, to list names or types, to render the list again,
// to check a text typed by the user) it parses the text into a TParamList:
// an owned list of TParam objects of one language (TPascalParam or
// TCSharpParam, chosen by the list's language).
//
//   TParam / TPascalParam / TCSharpParam   one parameter: modifier, name,
//                                          type text, default value
//   TParamList                             the list; parse, render, compare
//   TPascalParamParser / TCSharpParamParser  the parsers behind SetText
//   EParamListError                        the parsers' (silent) error
//
// and the free routines ParseParamList, CreateParam, ParamNames, ParamTypes,
// ParamSignature, ParamSignatureWithDefaults, SameParamLists,
// CheckParamList and the modifier keyword conversions.
//
// Signature keys. A parameter's key is its type text (or "&" for an untyped
// Pascal parameter) with normalised token spacing, mapped to its short type
// code (DataTypeCode, DataTypes.h); C# keys of out, ref and this parameters
// are preceded by the keyword and ":". A list's key is "+" followed by the
// parameter keys separated by "+" ("+" alone for no parameters), so two
// lists have equal keys only when their parameters have equal keys one by
// one. A list computes its keys once and keeps them until the list or one
// of its parameters changes.
//
// Texts spanning several lines are parsed as if their lines were joined by a
// blank; "//" comments are dropped from Pascal texts before parsing, so that
// they cannot swallow the rest of the list.
//
// C# defaults exist from the C# 4 language mode on (CSharpLanguageMode(),
// CodeModelTypes.h); in earlier modes a C# default value is dropped when it is
// set and never rendered.
//
// A list and its parameters belong to one thread (the kept keys are filled
// on first use).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "codemodel/base/SourceLanguageKind.h"
#include "codemodel/lex/CSharpTokenizer.h"
#include "codemodel/lex/CSharpTokenizerHelpers.h"
#include "codemodel/lex/PascalTokenizer.h"
#include "codemodel/lex/Tokenizers.h"
#include "platform/rtl/classes/Classes.h"
#include "platform/rtl/system/Exceptions.h"
#include "platform/rtl/text/String.h"

namespace qor {

// ---- errors and messages ---------------------------------------------------------

// A silent abort: handlers that report errors skip it unless a caller
// converts it (CheckCSharpParamList does).
QOR_DECLARE_EXCEPTION(EParamListError, EAbort);

// Followed by CR and the whole text that failed to parse.
inline constexpr const Char* kIllegalParamList = u"Illegal parameter list:";
inline constexpr const Char* kIllegalDefaultValue = u"Illegal default value: %s";
inline constexpr const Char* kCannotReformatParamList = u"Cannot reformat parameter list containing Attributes";
inline constexpr const Char* kCannotReformatParamListDirectives =
    u"Cannot reformat parameter list containing compiler directives";
inline constexpr const Char* kRemoveFinalSemicolon = u"Remove illegal final \";\" from parameter list?";

// ---- modifiers ---------------------------------------------------------------------

enum TParamModifier : std::uint8_t { pmNone = 0, pmConst, pmVar, pmOut, pmRef, pmParams, pmThis, pmConstRef };

// "const", "var", "out", "ref", "params", "this", "constref"; pmNone and any
// value outside the enumeration give an empty text.
String ParamModifierToStr(TParamModifier modifier);
// The first modifier whose keyword equals s exactly (so "Var" and "" give
// pmNone).
TParamModifier StrToParamModifier(StringView s);

// ---- parameters ----------------------------------------------------------------------

class TParamList;

class TParam : public TObject {
 public:
  TParam(const TParam&) = delete;
  TParam& operator=(const TParam&) = delete;
  ~TParam() override;

  const String& Name() const { return name_; }
  void SetName(String name);
  TParamModifier Modifier() const { return modifier_; }
  void SetModifier(TParamModifier modifier);
  // The type as written; empty for an untyped Pascal parameter.
  const String& TypeName() const { return typeName_; }
  void SetTypeName(String typeName);
  // The trimmed default value, empty when none.
  const String& DefaultValue() const { return defaultValue_; }
  bool HasDefault() const { return !defaultValue_.empty(); }
  // Checks s (CheckDefaultValue) and stores it trimmed. The C# parameter
  // stores only a blank text before the C# 4 mode and ignores any other.
  virtual void SetDefaultValue(const String& s);

  // The list that owns the parameter, nullptr when none.
  TParamList* Owner() const { return owner_; }

  virtual TSourceLanguageKind Language() const = 0;
  // The parameter's signature key (see the head of this file).
  virtual String GetSignature() const = 0;
  // The key, then "=" and the default value when there is one.
  String DeclarationWithDefault() const;
  // The text a call passes: the name (C# adds "out " or "ref ").
  virtual String GetArgumentText() const;
  // Whether s names this parameter: ignoring case in Pascal, exactly in C#.
  virtual bool SameName(StringView s) const;
  virtual bool SupportsDefaults() const;
  // The declaration of this parameter alone in its language.
  virtual String GetDeclaration() const = 0;
  // Equal modifiers and type texts equal token by token (SameTokens).
  bool SameGroup(const TParam& other) const;

  // A blank text is valid; otherwise it is valid when it tokenizes in the
  // parameter's language to its end without an invalid token. An invalid
  // value raises EParamListError "Illegal default value: %s".
  void CheckDefaultValue(const String& s) const;
  bool IsValidDefaultValue(const String& s) const;

 protected:
  TParam() = default;
  // The type text (or "&") normalised and mapped to its short code.
  String TypeKey() const;
  // Stores s trimmed and tells the owner.
  void StoreDefaultValue(const String& s);

 private:
  friend class TParamList;
  void Changed();

  String name_;
  TParamModifier modifier_ = pmNone;
  String typeName_;
  String defaultValue_;
  TParamList* owner_ = nullptr;
};

class TPascalParam final : public TParam {
 public:
  TPascalParam() = default;
  TSourceLanguageKind Language() const override { return TSourceLanguageKind::lanPascal; }
  String GetSignature() const override;
  // Modifier and blank, name, ": " and the type, " = " and the default.
  String GetDeclaration() const override;
};

class TCSharpParam final : public TParam {
 public:
  TCSharpParam() = default;
  TSourceLanguageKind Language() const override { return TSourceLanguageKind::lanCSharp; }
  // "out:", "ref:" or "this:" before the type key for those modifiers.
  String GetSignature() const override;
  void SetDefaultValue(const String& s) override;
  String GetArgumentText() const override;
  bool SameName(StringView s) const override;
  // From the C# 4 mode on.
  bool SupportsDefaults() const override;
  // Modifier and blank, type, blank, name; from C# 4 on " = " and the default.
  String GetDeclaration() const override;
};

// ---- the list ------------------------------------------------------------------------

class TParamList : public TObject {
 public:
  // Any language but C# makes a Pascal list.
  explicit TParamList(TSourceLanguageKind language = TSourceLanguageKind::lanPascal);
  ~TParamList() override;
  TParamList(const TParamList&) = delete;
  TParamList& operator=(const TParamList&) = delete;

  TSourceLanguageKind Language() const { return language_; }
  // The parsed text contained attributes in square brackets.
  bool HasAttributes() const { return hasAttributes_; }
  void SetHasAttributes(bool value) { hasAttributes_ = value; }
  // The parsed Pascal text contained compiler directives: the parameters are
  // those of every branch read together.
  bool HasDirectives() const { return hasDirectives_; }
  void SetHasDirectives(bool value) { hasDirectives_ = value; }

  // Appends (inserts) a new parameter of the list's language and returns it.
  // The default value goes through SetDefaultValue, so an invalid default
  // raises after the parameter has been added (without a default).
  TParam* Add(TParamModifier modifier, const String& name, const String& typeName,
              const String& defaultValue = String());
  // index is clamped to 0 .. Count.
  TParam* Insert(int index, TParamModifier modifier, const String& name, const String& typeName,
                 const String& defaultValue = String());
  // Inserts an existing parameter, which must be of the list's language
  // (EInvalidOperation otherwise); index is clamped to 0 .. Count.
  TParam* InsertParam(int index, std::unique_ptr<TParam> param);
  // Appends copies (modifier, name, type, default) of other's parameters.
  void AddList(const TParamList& other);
  // An index out of range raises EListError "List index out of bounds (%d)".
  void Delete(int index);
  // Also clears HasAttributes and HasDirectives.
  void Clear();

  int Count() const { return static_cast<int>(items_.size()); }
  bool Empty() const { return items_.empty(); }
  // An index out of range raises EListError "List index out of bounds (%d)".
  TParam* GetParam(int index) const;
  TParam* First() const { return items_.empty() ? nullptr : items_.front().get(); }
  TParam* Last() const { return items_.empty() ? nullptr : items_.back().get(); }

  // Index of the first parameter whose SameName accepts name, -1 when none.
  int Find(StringView name) const;
  bool Contains(StringView name) const { return Find(name) >= 0; }
  // Index of the first parameter with a default value, else Count.
  int FirstDefaultIndex() const;
  // The index after the group that starts at start: the following
  // parameters belong to it while they have no default value and SameGroup
  // holds with the one at start. A parameter with a default value is a
  // group of its own. start is clamped to 0 .. Count.
  int GroupEnd(int start) const;

  // Argument texts (GetArgumentText) / type texts of the parameters first
  // to last - 1 joined by ", "; the range is clamped to the list.
  String GetNamesRange(int first, int last) const;
  String GetNamesText() const { return GetNamesRange(0, Count()); }
  String GetTypesRange(int first, int last) const;
  String GetTypesText() const { return GetTypesRange(0, Count()); }

  // "+" and the parameters' keys separated by "+" ("+" alone when empty).
  const String& GetSignature() const;
  // The same with DeclarationWithDefault per parameter.
  const String& GetSignatureWithDefaults() const;

  // Groups (GroupEnd) joined by "; ": modifier and blank, names joined by
  // ", ", ": " and the type, " = " and the default.
  String GetPascalText() const;
  // GetDeclaration of every parameter, joined by ", ".
  String GetCSharpText() const;
  // The text in the list's language.
  String GetText() const;
  // Parses a text of the list's language into the list (cleared first).
  // Raises EParamListError for a text that is no parameter list and
  // ETokenError "Invalid token" for a text that does not tokenize.
  void SetText(StringView text);

  // Raises EParamListError "Cannot reformat parameter list containing
  // Attributes" when HasAttributes is set, kCannotReformatParamListDirectives
  // when HasDirectives is: a rendering would drop them.
  void CheckCanReformat() const;

 private:
  friend class TParam;
  TParam* Adopt(int index, std::unique_ptr<TParam> param);
  void Changed() { keysValid_ = false; }
  void FillKeys() const;

  TSourceLanguageKind language_;
  bool hasAttributes_ = false;
  bool hasDirectives_ = false;
  std::vector<std::unique_ptr<TParam>> items_;
  mutable bool keysValid_ = false;
  mutable String signature_;
  mutable String signatureWithDefaults_;
};

// ---- the parsers ---------------------------------------------------------------------

// Reads a text into a list; created per parse. The list is not owned.
class TParamParser : public TObject {
 public:
  explicit TParamParser(TParamList& list) : list_(list) {}
  TParamParser(const TParamParser&) = delete;
  TParamParser& operator=(const TParamParser&) = delete;
  // Clears the list, then fills it from text.
  virtual void Parse(StringView text) = 0;

 protected:
  // Raises EParamListError "Illegal parameter list:" + CR + the text.
  [[noreturn]] void RaiseIllegal() const;

  TParamList& list_;
  String text_;
};

// Groups of names, an optional modifier (const, var, out or constref in any
// letter case) and an optional ": type = default", separated by ";". Names
// may be separated by commas or blanks; "[...]" attributes before a group are
// skipped (HasAttributes), compiler directives too (HasDirectives). A
// modifier word that follows a modifier or a name of its group, or an "out"
// or "constref" that stands alone before ":", ";", "," or the end, is a name
// ("var out: Text", "constref: Integer"). Refused: other symbols between names, a group with a type or
// modifier but no name, an empty type and a name that starts with a digit or
// "$".
class TPascalParamParser : public TParamParser {
 public:
  using TParamParser::TParamParser;
  void Parse(StringView text) override;

 private:
  void EndGroup(const TPascalTokenizer& tokenizer, int endColumn);

  TParamModifier modifier_ = pmNone;
  bool modifierIsName_ = false;          // the modifier came from a word that may be a name: out, constref
  bool directiveAfterModifier_ = false;  // a compiler directive followed the modifier
  String modifierWord_;
  bool inType_ = false;
  int typeStart_ = 1;
  int equalsColumn_ = 0;  // column of the first "=" of the type, 0 when none
  std::vector<String> names_;
};

// Comma-separated parameters: "[...]" attributes, an optional modifier (out,
// params, ref, this), the type with its suffix ("?", "*", array ranks), the
// name and an optional "= default" that runs to the next "," outside
// brackets. The generic-aware type reader is used from C# 2 on. A trailing
// "," and an "=" without a value are refused.
// The parser is the readers' context: the default one over its tokenizer,
// with Error refusing the text and the recorded runs' token spacing
// normalised.
class TCSharpParamParser : public TParamParser, private TDefaultTokenizerContext {
 public:
  explicit TCSharpParamParser(TParamList& list);
  ~TCSharpParamParser() override;
  void Parse(StringView text) override;

 private:
  void Error(const String& msg) override;
  String NormalizeText(const String& s) override;

  String ReadDefaultValue();

  TCSharpTokenizer tokenizer_;
  std::unique_ptr<TCSharpTokenizerHelper> helper_;
};

// ---- free routines ------------------------------------------------------------------

// A new list holding the parsed text (parse errors propagate).
std::unique_ptr<TParamList> ParseParamList(StringView text, TSourceLanguageKind language);
// A TCSharpParam for lanCSharp, else a TPascalParam.
std::unique_ptr<TParam> CreateParam(TSourceLanguageKind language);

// These never raise. A blank text has no character above the blank.
// GetNamesText; empty for a blank text; the text itself when it does not parse.
String ParamNames(StringView text, TSourceLanguageKind language);
// GetTypesText; empty for a blank text; the text itself when it does not parse.
String ParamTypes(StringView text, TSourceLanguageKind language);
// GetSignature; "+" for a blank text; "+" followed by the text when it does
// not parse.
String ParamSignature(StringView text, TSourceLanguageKind language);
// GetSignatureWithDefaults; "+" for a blank text; the text itself when it
// does not parse.
String ParamSignatureWithDefaults(StringView text, TSourceLanguageKind language);

// True when the trimmed texts are equal; false when only one is blank;
// otherwise both are parsed (errors propagate) and their renderings compared
// token by token with the language's case rule (Pascal ignores case except in
// literals, C# compares exactly).
bool SameParamLists(const String& a, const String& b, TSourceLanguageKind language);

// CheckCSharpParamList for lanCSharp, else CheckPascalParamList.
void CheckParamList(String& text, TSourceLanguageKind language);
// When the text ends with ";" (after trailing blanks), asks through AskUser
// (foundation/core/UserQuestions.h) "Remove illegal final ";" from parameter
// list?" (Yes, No, Cancel): Cancel (also the silent answer) raises EAbort,
// Yes removes the ";" and the blanks around it from the end of text, No
// keeps it. Then parses the text; parse errors propagate unchanged.
void CheckPascalParamList(String& text);
// Parses the text; an EParamListError is raised again as EQoToolsException
// with the same message, so that it is shown.
void CheckCSharpParamList(const String& text);

}  // namespace qor
