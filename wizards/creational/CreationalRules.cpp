/*
 * Turns a member's name and type into code that creates, destroys or initialises it, or into a
 * parameter modifier, using name=value rules kept per language. Load fills four rule lists from an
 * ini file and falls back on the built-in rules, writing restored sections to the file. The
 * queries share Lookup, which picks a rule by type name, by kind of type or by default, and
 * expands its macros. The kind comes from one lookup object shared by all wizards and guarded by a
 * lock. A wizard must be loaded before it is asked, which Create sees to.
 */
#include "wizards/creational/CreationalRules.h"

#include <mutex>
#include <utility>

#include "codemodel/base/DataTypes.h"
#include "foundation/core/QoExceptions.h"
#include "foundation/core/QoStrUtils.h"
#include "foundation/stores/ProductFolders.h"
#include "foundation/text/StoreFiles.h"
#include "foundation/text/TextFiles.h"
#include "foundation/text/Utf8IniFile.h"
#include "platform/rtl/system/Files.h"
#include "platform/rtl/system/SysUtils.h"
#include "wizards/templates/MacroExp.h"

namespace qor {

namespace {

// Indexed by the value of TCreationalList in SectionName, so the order here must follow that
// enumeration.
constexpr const Char* kSectionSuffixes[] = {kConstructionSection, kDestructionSection, kDefaultValuesSection,
                                            kParameterModifiersSection};

// The order in which the lists are read (and restored).
constexpr TCreationalList kLoadOrder[] = {TCreationalList::Construction, TCreationalList::Destruction,
                                          TCreationalList::DefaultValues, TCreationalList::ParameterModifiers};

// The language is part of the section name, which lets both languages keep their rules in one
// file.
String SectionName(TSourceLanguageKind language, TCreationalList list) {
  return LanguageKindName(language) + kSectionSuffixes[static_cast<int>(list)];
}

// The first line of text that an ini file would not read as written, with
// its reason; 0 when every line reads.
struct TBadLine {
  // Counted from 1, which leaves 0 free to mean that no line is bad.
  int Line = 0;
  const Char* Reason = nullptr;
};

TBadLine FindBadLine(const String& text) {
  TStringList lines;
  lines.SetText(text);
  bool inSection = false;
  for (int i = 0; i < lines.Count(); ++i) {
    const String line = Trim(lines.Get(i));
    if (line.empty() || line[0] == u';') continue;
    if (line[0] == u'[') {
      // For a lone "[" the test of the last character already fails, so size() - 2 is not computed
      // on a string of length 1.
      if (line.back() != u']' || Trim(StringView(line).substr(1, line.size() - 2)).empty())
        return {i + 1, kRuleBadSection};
      inSection = true;
      continue;
    }
    if (!inSection) return {i + 1, kRuleBeforeSection};
    const size_t eq = line.find(u'=');
    if (eq == String::npos) return {i + 1, kRuleWithoutEquals};
    if (Trim(StringView(line).substr(0, eq)).empty()) return {i + 1, kRuleWithoutName};
  }
  return {};
}

std::mutex& LookupLock() {
  static std::mutex lock;
  return lock;
}

std::shared_ptr<ICreationalTypeLookup>& LookupSlot() {
  static std::shared_ptr<ICreationalTypeLookup> lookup;
  return lookup;
}

void AddRule(TCreationalRules& rules, const String& name, const Char* value) { rules.push_back({name, value}); }

// The Pascal names of the data types from Integer to PString, in order.
std::vector<TDataType> PascalRuleTypes() {
  std::vector<TDataType> types;
  // Depends on the enumerators from dtInteger to dtPString being consecutive. A type added between
  // them gets a rule by itself, with the zero value unless PascalDataTypeValue has a case for it.
  for (int t = static_cast<int>(TDataType::dtInteger); t <= static_cast<int>(TDataType::dtPString); ++t)
    types.push_back(static_cast<TDataType>(t));
  return types;
}

const Char* PascalDataTypeValue(TDataType type) {
  switch (type) {
    case TDataType::dtBoolean:
    case TDataType::dtByteBool:
    case TDataType::dtWordBool:
    case TDataType::dtLongBool: return u"<!membername!> := True;";
    case TDataType::dtString:
    case TDataType::dtShortString:
    case TDataType::dtAnsiString:
    case TDataType::dtPChar:
    case TDataType::dtPAnsiChar:
    case TDataType::dtPWideChar: return u"<!membername!> := '';";
    case TDataType::dtChar:
    case TDataType::dtAnsiChar:
    case TDataType::dtWideChar: return u"<!membername!> := #0;";
    // A pointer to a string takes no string literal.
    case TDataType::dtPString: return u"<!membername!> := nil;";
    // For a member Count of type Integer this becomes "Count := 0;".
    default: return u"<!membername!> := 0;";
  }
}

void AddPascalDataTypeRules(TCreationalRules& rules) {
  for (TDataType type : PascalRuleTypes()) AddRule(rules, PascalDataTypeName(type), PascalDataTypeValue(type));
}

constexpr const Char* kCSharpNumbers[] = {u"int", u"sbyte", u"short", u"byte", u"long", u"ushort", u"uint", u"ulong"};
constexpr const Char* kCSharpReals[] = {u"float", u"double", u"decimal"};

void AddCSharpValueRules(TCreationalRules& rules, bool withVoid) {
  for (const Char* name : kCSharpNumbers) AddRule(rules, name, u"<!membername!> = 0;");
  AddRule(rules, u"bool", u"<!membername!> = false;");
  for (const Char* name : kCSharpReals) AddRule(rules, name, u"<!membername!> = 0;");
  AddRule(rules, u"string", u"<!membername!> = string.Empty;");
  // The doubled backslash reaches the generated code as one, giving the C# literal '\0'.
  AddRule(rules, u"char", u"<!membername!> = '\\0';");
  // Only the construction list asks for this rule: there void would otherwise reach the default
  // rule and become "new void()". The default rule of the default values already gives the same
  // text as this one.
  if (withVoid) AddRule(rules, u"void", u"<!membername!> = ;");
}

void ReportOnce(const String& fileName, const String& message) {
  try {
    // Load calls this in the middle of falling back to other rules, so a failing report must not
    // end the load; only EAbort passes through.
    ReportDamagedStoreFile(fileName, message);
  } catch (const EAbort&) {
    throw;
  } catch (const Exception&) {
    // A report that cannot be shown changes nothing of the rules.
  }
}

}  // namespace

// ---- the type lookup ------------------------------------------------------------------

std::shared_ptr<ICreationalTypeLookup> CreationalTypeLookup() {
  std::lock_guard<std::mutex> lock(LookupLock());
  std::shared_ptr<ICreationalTypeLookup>& slot = LookupSlot();
  // Callers never get nullptr. They hold a shared pointer, so the lookup they were given lives on
  // while they use it, even when another one is set meanwhile.
  if (slot == nullptr) slot = std::make_shared<TNullTypeLookup>();
  return slot;
}

std::shared_ptr<ICreationalTypeLookup> SetCreationalTypeLookup(std::shared_ptr<ICreationalTypeLookup> lookup) {
  std::lock_guard<std::mutex> lock(LookupLock());
  // Answers the lookup that was set before, which the caller can pass back later to restore it. It
  // is nullptr when none was set or asked for yet; setting nullptr brings back TNullTypeLookup at
  // the next request.
  return std::exchange(LookupSlot(), std::move(lookup));
}

// ---- the rule engine ------------------------------------------------------------------

std::unique_ptr<TCreationalWizard> TCreationalWizard::Create(TSourceLanguageKind language, const String& fileName) {
  std::unique_ptr<TCreationalWizard> wizard;
  if (language == TSourceLanguageKind::lanCSharp) {
    wizard = std::make_unique<TCSharpCreationalWizard>();
  } else {
    // Any language other than C# gets the Pascal rules.
    wizard = std::make_unique<TPascalCreationalWizard>();
  }
  // Loading waits until the object is complete, because it calls the language's overrides of the
  // default rules; a call from the base constructor would not reach them.
  wizard->Load(fileName);
  return wizard;
}

std::unique_ptr<TCreationalWizard> TCreationalWizard::Create(TSourceLanguageKind language) {
  return Create(language, CreationalWizardFileName());
}

TCreationalRules TCreationalWizard::BuiltInRules(TCreationalList list) const {
  TCreationalRules rules;
  switch (list) {
    case TCreationalList::Construction: GetConstructionDefaults(rules); break;
    case TCreationalList::Destruction: GetDestructionDefaults(rules); break;
    case TCreationalList::DefaultValues: GetDefaultValueDefaults(rules); break;
    case TCreationalList::ParameterModifiers: GetParameterModifierDefaults(rules); break;
  }
  return rules;
}

// Appends the rules it reads to lists_, so it expects a wizard whose lists are still empty, as
// Create provides. An empty file name means built-in rules and no file access; a missing file
// skips the check below, and its empty lists are restored and written.
void TCreationalWizard::Load(const String& fileName) {
  const auto builtIn = [this] {
    for (TCreationalList list : kLoadOrder) lists_[static_cast<int>(list)] = BuiltInRules(list);
  };
  if (fileName.empty()) {
    builtIn();
    return;
  }
  if (FileExists(fileName)) {
    try {
      String text;
      int encoding = 0;
      LoadTextFileEnc(fileName, encoding, text);
      // The whole text is checked, not just the sections of this language, so a bad line among the
      // Pascal rules also puts the C# wizard on its built-in rules.
      const TBadLine bad = FindBadLine(text);
      if (bad.Line > 0) {
        damaged_ = true;
        ReportOnce(fileName, Format(kCreationalRulesBadLine, {fileName, bad.Line, bad.Reason}));
      }
    } catch (const EAbort&) {
      throw;
    } catch (const Exception& e) {
      damaged_ = true;
      ReportOnce(fileName, Format(kCreationalRulesUnreadable, {fileName, e.Message()}));
    }
    // Leaving here keeps a damaged file as the user wrote it, since UpdateFile is not reached. All
    // four lists become built-in, including those whose sections were readable.
    if (damaged_) {
      builtIn();
      return;
    }
  }
  TUtf8IniFile ini(fileName);
  // Set before the sections are read, and in step with Find: names that differ only in case are
  // separate rules in C# and the same rule in Pascal.
  ini.SetCaseSensitive(language_ == TSourceLanguageKind::lanCSharp);
  bool restored = false;
  for (TCreationalList list : kLoadOrder) {
    const String section = SectionName(language_, list);
    TCreationalRules& rules = lists_[static_cast<int>(list)];
    TStringList values;
    ini.ReadSectionValues(section, values);
    for (int i = 0; i < values.Count(); ++i) {
      const String line = values.Get(i);
      // Splits at the first equals sign, because values hold their own: "int=<!membername!> = 0;"
      // gives the name "int" and the value "<!membername!> = 0;".
      const size_t eq = line.find(u'=');
      if (eq == String::npos) continue;
      rules.push_back({line.substr(0, eq), line.substr(eq + 1)});
    }
    // A section with even one rule is taken as it stands, without adding the built-in ones.
    // Deleting a single rule therefore lasts, while emptying a section brings all its built-in
    // rules back.
    if (!rules.empty()) continue;
    rules = BuiltInRules(list);
    for (const TCreationalRule& rule : rules) ini.WriteString(section, rule.Name, rule.Value);
    restored = true;
  }
  // When every section had rules, the file is not written at all.
  if (!restored) return;
  try {
    ini.UpdateFile();
  } catch (const EAbort&) {
    throw;
  } catch (const Exception& e) {
    // The restored rules are already in lists_, so a file that cannot be written costs only the
    // report.
    ReportOnce(fileName, Format(kCreationalRulesNotWritten, {fileName, e.Message()}));
  }
}

const String* TCreationalWizard::Find(const TCreationalRules& rules, StringView name) const {
  const bool exact = language_ == TSourceLanguageKind::lanCSharp;
  for (const TCreationalRule& rule : rules) {
    // The first match wins, so of two rules with the same name the later one has no effect. In C#
    // a type String does not match the rule "string"; in Pascal it does.
    if (exact ? rule.Name == name : SameText(rule.Name, name)) return &rule.Value;
  }
  return nullptr;
}

// With the built-in Pascal rules, a member FItems of type TStrings has a rule under its type name
// and gives "FItems := TStringList.Create;" without asking the type lookup. A class TFoo has none
// and construction has no class rule, so the default rule answers "FFoo := TFoo.Create();" for a
// member FFoo when no constructor parameters are known.
String TCreationalWizard::Lookup(TCreationalList list, const String& memberName, const String& typeName,
                                 bool ctorLookup) const {
  const TCreationalRules& rules = Rules(list);
  String code;
  if (const String* own = Find(rules, typeName)) code = *own;
  String ctorParams;
  // A rule under the type's own name that has an empty value counts as no rule, and the search
  // goes on by kind.
  if (code.empty()) {
    const std::shared_ptr<ICreationalTypeLookup> lookup = CreationalTypeLookup();
    TCodeItemKind kind = ckNone;
    if (ctorLookup) {
      // Only construction needs the parameters, so only it asks for them. A rule found by type
      // name skips this, and its ctorparams macro expands to nothing.
      TCreationalTypeInfo info = lookup->GetTypeKindAndCtorParams(language_, typeName);
      kind = info.Kind;
      ctorParams = std::move(info.CtorParams);
    } else {
      kind = lookup->GetTypeKind(language_, typeName);
    }
    const Char* key = kind == ckClass       ? kClassRuleKey
                      : kind == ckInterface ? kInterfaceRuleKey
                      : kind == ckRecord    ? kStructRuleKey
                                            : nullptr;
    const String* found = key != nullptr ? Find(rules, key) : nullptr;
    // Tests for a missing rule, not an empty one: an empty rule for the kind is an answer and
    // keeps the default rule out.
    if (found == nullptr) found = Find(rules, kDefaultRuleKey);
    if (found != nullptr) code = *found;
  }
  if (code.empty()) return String();
  TStringList macros;
  macros.Add(u"membername=" + memberName);
  macros.Add(u"typename=" + typeName);
  macros.Add(u"ctorparams=" + ctorParams);
  return TrimRight(ExpandMacros(code, macros));
}

String TCreationalWizard::ConstructionCode(const String& memberName, const String& typeName) const {
  return Lookup(TCreationalList::Construction, memberName, typeName, true);
}

String TCreationalWizard::DestructionCode(const String& memberName, const String& typeName) const {
  return Lookup(TCreationalList::Destruction, memberName, typeName, false);
}

String TCreationalWizard::DefaultValueCode(const String& memberName, const String& typeName) const {
  return Lookup(TCreationalList::DefaultValues, memberName, typeName, false);
}

TParamModifier TCreationalWizard::ParameterModifier(const String& typeName) const {
  const TParamModifier modifier =
      StrToParamModifier(Trim(Lookup(TCreationalList::ParameterModifiers, String(), typeName, false)));
  // Modifiers that come after pmThis in the enumeration are answered as pmNone, so this test
  // depends on the order of the enumerators.
  return modifier <= pmThis ? modifier : pmNone;
}

// ---- the built-in rules ------------------------------------------------------------------

void TPascalCreationalWizard::GetConstructionDefaults(TCreationalRules& rules) const {
  AddPascalDataTypeRules(rules);
  AddRule(rules, u"Pointer", u"GetMem(<!membername!>, SizeOf( ));");
  // TStrings is an abstract class, so the rule creates its usual descendant instead of letting the
  // default rule call TStrings.Create.
  AddRule(rules, u"TStrings", u"<!membername!> := TStringList.Create;");
  AddRule(rules, kInterfaceRuleKey, u"<!membername!> := T<!typename!>.Create();");
  AddRule(rules, kDefaultRuleKey, u"<!membername!> := <!typename!>.Create(<!ctorparams!>);");
}

void TPascalCreationalWizard::GetDefaultValueDefaults(TCreationalRules& rules) const {
  AddPascalDataTypeRules(rules);
  // Only classes and interfaces are known to accept nil. Other types without a rule of their own
  // get the default, an assignment with its value left open.
  AddRule(rules, kClassRuleKey, u"<!membername!> := nil;");
  AddRule(rules, kInterfaceRuleKey, u"<!membername!> := nil;");
  AddRule(rules, kDefaultRuleKey, u"<!membername!> := ;");
}

void TPascalCreationalWizard::GetDestructionDefaults(TCreationalRules& rules) const {
  AddRule(rules, u"PChar", u"StrDispose(<!membername!>);");
  AddRule(rules, u"PAnsiChar", u"StrDispose(<!membername!>);");
  AddRule(rules, u"Pointer", u"FreeMem(<!membername!>, SizeOf( ));");
  // An interface reference is released by setting it to nil; FreeAndNil from the default rule is
  // meant for objects.
  AddRule(rules, kInterfaceRuleKey, u"<!membername!> := nil;");
  // Empty on purpose and not the same as leaving it out: Lookup finds it and answers no code for a
  // record, where the default rule would give FreeAndNil.
  AddRule(rules, kStructRuleKey, u"");
  AddRule(rules, kDefaultRuleKey, u"FreeAndNil(<!membername!>);");
}

void TPascalCreationalWizard::GetParameterModifierDefaults(TCreationalRules& rules) const {
  // With const, strings and interfaces are passed without touching their reference counts.
  AddRule(rules, u"string", u"const");
  AddRule(rules, kInterfaceRuleKey, u"const");
  AddRule(rules, kStructRuleKey, u"const");
  AddRule(rules, kDefaultRuleKey, u"none");
}

void TCSharpCreationalWizard::GetConstructionDefaults(TCreationalRules& rules) const {
  AddCSharpValueRules(rules, true);
  // There are no rules by kind, so every type not named above comes here: a member x of type Foo
  // with the parameters "a, b" gives "x = new Foo(a, b);".
  AddRule(rules, kDefaultRuleKey, u"<!membername!> = new <!typename!>(<!ctorparams!>);");
}

void TCSharpCreationalWizard::GetDefaultValueDefaults(TCreationalRules& rules) const {
  AddCSharpValueRules(rules, false);
  AddRule(rules, kDefaultRuleKey, u"<!membername!> = ;");
}

void TCSharpCreationalWizard::GetDestructionDefaults(TCreationalRules& rules) const {
  // Managed members need nothing in a destructor.
  AddRule(rules, kDefaultRuleKey, u"");
}

void TCSharpCreationalWizard::GetParameterModifierDefaults(TCreationalRules& rules) const {
  AddRule(rules, kDefaultRuleKey, u"none");
}

// ---- the shortcuts ----------------------------------------------------------------------

String CreationalWizardFileName() {
  const String dir = SharedDataDir();
  // An empty name makes Load use the built-in rules without a file, and makes
  // EditCreationalWizardSettings raise its exception.
  if (dir.empty()) return String();
  return AddBackslashIfNotEmpty(dir) + kCreationalWizardFileName;
}

// Each of these shortcuts creates a wizard and loads the rules again, so changes to the file count
// from the next call. For many members, one wizard kept and asked repeatedly saves the reading.
String ConstructionCodeFor(TSourceLanguageKind language, const String& memberName, const String& typeName) {
  return TCreationalWizard::Create(language)->ConstructionCode(memberName, typeName);
}

String DestructionCodeFor(TSourceLanguageKind language, const String& memberName, const String& typeName) {
  return TCreationalWizard::Create(language)->DestructionCode(memberName, typeName);
}

String DefaultValueCodeFor(TSourceLanguageKind language, const String& memberName, const String& typeName) {
  return TCreationalWizard::Create(language)->DefaultValueCode(memberName, typeName);
}

TParamModifier ParameterModifierFor(TSourceLanguageKind language, const String& typeName) {
  return TCreationalWizard::Create(language)->ParameterModifier(typeName);
}

void EditCreationalWizardSettings() {
  const String fileName = CreationalWizardFileName();
  // Both wizards are dropped at once; they are created for what Load does on the way, which is to
  // write missing sections, so the file that is opened shows the rules of both languages.
  TCreationalWizard::Create(TSourceLanguageKind::lanCSharp, fileName);
  TCreationalWizard::Create(TSourceLanguageKind::lanPascal, fileName);
  const TOpenFileHandler open = CreationalWizardFileOpener().Get();
  // The tests run in this order so that the handler is called only when it is set and there is a
  // name to open. A handler answering false is reported like a missing one.
  if (fileName.empty() || !open || !open(fileName))
    throw EQoToolsException(Format(kCannotOpenCreationalRules, {fileName}));
}

// Hands out the slot itself, so the code that can open files sets its handler through this
// reference.
TOpenFileHandlerSlot& CreationalWizardFileOpener() {
  static TOpenFileHandlerSlot opener;
  return opener;
}

}  // namespace qor
