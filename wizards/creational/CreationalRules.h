// The creational wizard's rules: the code that creates, initialises and
// frees a member of a class, chosen by the member's type name.
//
// Each language has four rule lists of "Name=Code" lines: construction,
// destruction, default values and parameter modifiers. They are kept in the
// user-editable UTF-8 ini file "CreationalWizard.txt" in the shared data
// folder, four sections per language named after the language's display
// name ("Object Pascal", "C#") with the suffixes ".construction",
// ".destruction", ".defaultvalues" and ".parameter-modifiers". A name is a
// type name as written in the source ("TStrings", "int"), a kind key
// (".class.", ".interface.", ".struct.") or the fallback ".default.". A code
// may use the macros <!membername!>, <!typename!> and <!ctorparams!>; a
// parameter modifier is one of "const", "var", "out", "ref", "params",
// "this" or "none".
//
// Loading (every TCreationalWizard reads the file anew, so an edit of the
// file counts from the next question on): the sections are read in the
// order construction, destruction, default values, parameter modifiers, the
// lines of each in file order. A section that yields no line gets the
// built-in rules of the language, which are also written into the file (the
// file is created when missing), so that an emptied section is restored. A
// file that does not parse (a line before the first section, a line without
// '=' or without a name before it, a section header without its ']', an
// encoding that cannot be read) is reported once for that state of the file
// (foundation/text/StoreFiles.h) naming its line; the built-in rules of
// every list are used then and the file is left exactly as it is. A file
// that cannot be written keeps the rules in memory and is reported the same
// way.
//
// Lookup of a member's code: the first line named as the type name (names
// compare as the language compares them: ignoring case in Pascal, exactly
// in C#); when there is none or its code is empty, the kind key of the type
// as the type lookup knows it (ckClass ".class.", ckInterface ".interface.",
// ckRecord ".struct.") when the list has it, else ".default.". The code is
// then expanded with the three macros (ctorparams: the constructor
// parameters the lookup gives for construction code, else empty) and loses
// its trailing white space.
//
// The built-in C# destruction rules are ".default.=" alone: a managed
// member needs no code in a destructor, and a bare member expression is no
// C# statement. The built-in Pascal lines of PString assign nil (a pointer
// to a string takes no string literal).
//
// Main thread (the shortcuts read and may write the file).
#pragma once

#include <memory>
#include <vector>

#include "codemodel/base/CodeModelTypes.h"
#include "codemodel/base/SourceLanguageKind.h"
#include "codemodel/lex/ParamLists.h"
#include "platform/os/ShellOpen.h"
#include "platform/rtl/text/String.h"

namespace qor {

inline constexpr const Char* kCreationalWizardFileName = u"CreationalWizard.txt";
inline constexpr const Char* kConstructionSection = u".construction";
inline constexpr const Char* kDestructionSection = u".destruction";
inline constexpr const Char* kDefaultValuesSection = u".defaultvalues";
inline constexpr const Char* kParameterModifiersSection = u".parameter-modifiers";
inline constexpr const Char* kClassRuleKey = u".class.";
inline constexpr const Char* kInterfaceRuleKey = u".interface.";
inline constexpr const Char* kStructRuleKey = u".struct.";
inline constexpr const Char* kDefaultRuleKey = u".default.";

// Reports of the rules file (file, line, reason; file, error).
inline constexpr const Char* kCreationalRulesBadLine =
    u"The creational wizard rules %s cannot be read at line %d: %s\r\nThe built-in rules are used.";
inline constexpr const Char* kCreationalRulesUnreadable =
    u"The creational wizard rules %s cannot be read: %s\r\nThe built-in rules are used.";
inline constexpr const Char* kCreationalRulesNotWritten = u"The creational wizard rules %s cannot be written: %s";
inline constexpr const Char* kCannotOpenCreationalRules = u"Cannot open %s";
// The reasons of kCreationalRulesBadLine.
inline constexpr const Char* kRuleBeforeSection = u"a line before the first section";
inline constexpr const Char* kRuleWithoutEquals = u"a line without '='";
inline constexpr const Char* kRuleWithoutName = u"a line without a name before '='";
inline constexpr const Char* kRuleBadSection = u"a section header without ']'";

// ---- the type lookup ------------------------------------------------------------------

// What a type lookup knows of a type name.
struct TCreationalTypeInfo {
  TCodeItemKind Kind = ckNone;  // ckClass, ckInterface, ckRecord; anything else names no kind
  String CtorParams;            // the constructor parameters (GetTypeKindAndCtorParams only)
};

// Tells the kind of a type, so that the kind keys can apply.
class ICreationalTypeLookup {
 public:
  virtual ~ICreationalTypeLookup() = default;
  virtual TCodeItemKind GetTypeKind(TSourceLanguageKind language, const String& typeName) = 0;
  virtual TCreationalTypeInfo GetTypeKindAndCtorParams(TSourceLanguageKind language, const String& typeName) = 0;
};

// Knows no type: ckNone, no parameters.
class TNullTypeLookup : public ICreationalTypeLookup {
 public:
  TCodeItemKind GetTypeKind(TSourceLanguageKind, const String&) override { return ckNone; }
  TCreationalTypeInfo GetTypeKindAndCtorParams(TSourceLanguageKind, const String&) override { return {}; }
};

// The process-wide lookup (a TNullTypeLookup until another is installed).
std::shared_ptr<ICreationalTypeLookup> CreationalTypeLookup();
// Installs a lookup (nullptr: the null lookup again); answers the previous.
std::shared_ptr<ICreationalTypeLookup> SetCreationalTypeLookup(std::shared_ptr<ICreationalTypeLookup> lookup);

// ---- the rule engine ------------------------------------------------------------------

// One rule: a type name or key, and its value.
struct TCreationalRule {
  String Name;
  String Value;
};
using TCreationalRules = std::vector<TCreationalRule>;

enum class TCreationalList : unsigned char { Construction, Destruction, DefaultValues, ParameterModifiers };

class TCreationalWizard {
 public:
  virtual ~TCreationalWizard() = default;
  TCreationalWizard(const TCreationalWizard&) = delete;
  TCreationalWizard& operator=(const TCreationalWizard&) = delete;

  // The wizard of a language (C# for lanCSharp, Pascal for any other), its
  // rules read from fileName (empty: the built-in rules, nothing written).
  static std::unique_ptr<TCreationalWizard> Create(TSourceLanguageKind language, const String& fileName);
  // The same over CreationalWizardFileName().
  static std::unique_ptr<TCreationalWizard> Create(TSourceLanguageKind language);

  TSourceLanguageKind Language() const { return language_; }
  const TCreationalRules& Rules(TCreationalList list) const { return lists_[static_cast<int>(list)]; }
  // The file did not parse (the built-in rules are used).
  bool FileDamaged() const { return damaged_; }

  String ConstructionCode(const String& memberName, const String& typeName) const;
  String DestructionCode(const String& memberName, const String& typeName) const;
  String DefaultValueCode(const String& memberName, const String& typeName) const;
  // The modifier of the value found for the type ("none", and any word that
  // is not one of the six modifiers, give pmNone).
  TParamModifier ParameterModifier(const String& typeName) const;

  // The built-in rules of a list.
  TCreationalRules BuiltInRules(TCreationalList list) const;

 protected:
  explicit TCreationalWizard(TSourceLanguageKind language) : language_(language) {}
  virtual void GetConstructionDefaults(TCreationalRules& rules) const = 0;
  virtual void GetDefaultValueDefaults(TCreationalRules& rules) const = 0;
  virtual void GetDestructionDefaults(TCreationalRules& rules) const = 0;
  virtual void GetParameterModifierDefaults(TCreationalRules& rules) const = 0;

 private:
  void Load(const String& fileName);
  // The value of the first rule of that name; nullptr when none.
  const String* Find(const TCreationalRules& rules, StringView name) const;
  String Lookup(TCreationalList list, const String& memberName, const String& typeName, bool ctorLookup) const;

  TSourceLanguageKind language_;
  TCreationalRules lists_[4];
  bool damaged_ = false;
};

class TPascalCreationalWizard final : public TCreationalWizard {
 public:
  TPascalCreationalWizard() : TCreationalWizard(TSourceLanguageKind::lanPascal) {}

 protected:
  void GetConstructionDefaults(TCreationalRules& rules) const override;
  void GetDefaultValueDefaults(TCreationalRules& rules) const override;
  void GetDestructionDefaults(TCreationalRules& rules) const override;
  void GetParameterModifierDefaults(TCreationalRules& rules) const override;
};

class TCSharpCreationalWizard final : public TCreationalWizard {
 public:
  TCSharpCreationalWizard() : TCreationalWizard(TSourceLanguageKind::lanCSharp) {}

 protected:
  void GetConstructionDefaults(TCreationalRules& rules) const override;
  void GetDefaultValueDefaults(TCreationalRules& rules) const override;
  void GetDestructionDefaults(TCreationalRules& rules) const override;
  void GetParameterModifierDefaults(TCreationalRules& rules) const override;
};

// ---- the shortcuts ----------------------------------------------------------------------

// The full path of the rules file: the shared data folder and the file
// name; "" when there is no shared folder.
String CreationalWizardFileName();

// One question to a fresh wizard of the language (so the file is read anew).
String ConstructionCodeFor(TSourceLanguageKind language, const String& memberName, const String& typeName);
String DestructionCodeFor(TSourceLanguageKind language, const String& memberName, const String& typeName);
String DefaultValueCodeFor(TSourceLanguageKind language, const String& memberName, const String& typeName);
TParamModifier ParameterModifierFor(TSourceLanguageKind language, const String& typeName);

// Writes any missing sections of both languages (a C# wizard, then a
// Pascal one) and opens the file with the opener below; EQoToolsException
// "Cannot open %s" when it cannot be opened.
void EditCreationalWizardSettings();
// The opener of the rules file (ShellOpen until a test installs another).
TOpenFileHandlerSlot& CreationalWizardFileOpener();

}  // namespace qor
