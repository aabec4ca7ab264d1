/*
 * Turns the code model's enumerations into keywords and display names, reads some keywords back
 * into enumerations, and cuts C# modifier sets down to combinations that fit a declaration. The
 * text lookups index constant tables by enumerator ordinal, so the order of each table is part of
 * its meaning. The modifier filters first mask the set by the kind of parent or member; methods
 * and properties then pass through one shared normalising step that settles on a single binding.
 * The only mutable state is the pair of atomic language modes, which the store functions at the
 * end write and which the method and class filters read on each call.
 */
#include "codemodel/base/CodeModelTypes.h"

#include <atomic>
#include <iterator>

#include "platform/rtl/system/SysUtils.h"

namespace qor {

namespace {

// Looks up a table by ordinal; out-of-range values (only reachable by casting
// an integer) give the empty text rather than reading past the table.
template <size_t N>
String TableText(const Char* const (&table)[N], unsigned index) {
  // The index is unsigned, so a negative value converted to it becomes very large and fails this
  // same comparison.
  return index < N ? String(table[index]) : String();
}

// Position is the enumerator's ordinal, here and in the tables below. A new enumerator needs its
// text at the matching index; one past the end of a table gets the empty text at run time.
constexpr const Char* kModuleTypeNames[] = {u"mtNone", u"mtUnknown", u"mtProgram",
                                            u"mtUnit", u"mtLibrary", u"mtPackage"};

constexpr const Char* kCSModifierWords[] = {u"abstract", u"extern",  u"new",       u"override", u"readonly",
                                            u"sealed",   u"static",  u"unsafe",    u"virtual",  u"volatile",
                                            u"internal", u"private", u"protected", u"public",   u"async"};
// Catches a missing or extra word at compile time, but not two words that have changed places.
static_assert(std::size(kCSModifierWords) == kCSModifierCount);

constexpr const Char* kVisibilityKeywords[] = {u"default",   u"strict private", u"private",   u"strict protected",
                                               u"protected", u"public",         u"published", u"automated"};

constexpr const Char* kMethodKindKeywords[] = {u"constructor", u"destructor", u"procedure",
                                               u"function",    u"operator",   u"method"};

// Ordinals 1 and 2 share the word "virtual", so turning a binding into text and back does not keep
// them apart: BindingKindFromKeyword returns 1 for both.
constexpr const Char* kBindingKindKeywords[] = {u"static", u"virtual", u"virtual", u"override", u"dynamic", u"message"};

constexpr const Char* kCallConventionKeywords[] = {u"default", u"register", u"pascal",   u"cdecl",
                                                   u"stdcall", u"export",   u"safecall", u"far"};

constexpr const Char* kHintDirectiveKeywords[] = {u"deprecated", u"platform", u"library", u"experimental",
                                                  u"unimplemented"};

constexpr const Char* kClassKindKeywords[] = {
    u"", u"class", u"interface", u"record", u"object", u"dispinterface", u"class helper", u"record helper", u"module"};
static_assert(std::size(kClassKindKeywords) == kClassKindCount);

constexpr const Char* kModuleSectionKeywords[] = {u"interface", u"implementation", u"initialization", u"finalization"};

constexpr const Char* kClassDirectiveKeywords[] = {u"abstract", u"pureabstract", u"sealed",  u"new",    u"unsafe",
                                                   u"packed",   u"static",       u"partial", u"forward"};

constexpr const Char* kCodeSectionKeywords[] = {u"",     u"var",   u"class var", u"const", u"resourcestring",
                                                u"type", u"label", u"threadvar"};

constexpr const Char* kFieldKindNames[] = {u"Instance Field", u"Static Field", u"Constant", u"resourcestring"};

constexpr const Char* kSeverityNames[] = {u"Error", u"Warning", u"Information"};

constexpr const Char* kDelphiModeNames[] = {u"Delphi 7 win32",      u"Delphi 2005 win32",   u"Delphi 2006 win32",
                                            u"Delphi 2009 win32",   u"Delphi 2010 win32",   u"Delphi XE win32",
                                            u"Delphi XE2 win32/64", u"Delphi XE3 win32/64", u"Delphi XE4 win32/64",
                                            u"Delphi XE5 win32/64", u"Delphi XE6 win32/64", u"Delphi XE7 win32/64",
                                            u"Delphi XE8 win32/64", u"Delphi 10 Seattle",   u"Delphi 10.1 Berlin",
                                            u"Delphi 10.2 Tokyo",   u"Delphi.Net",          u"Delphi.Net 2"};
static_assert(std::size(kDelphiModeNames) == kDelphiLanguageModeCount);

constexpr const Char* kCSharpModeNames[] = {u"C# version 1", u"C# version 2", u"C# version 3", u"C# version 4",
                                            u"C# version 5"};
static_assert(std::size(kCSharpModeNames) == kCSharpLanguageModeCount);

// Constant-initialised: no start-up code runs for them.
constinit std::atomic<int32_t> g_delphiMode{kDefaultDelphiLanguageMode};
constinit std::atomic<int32_t> g_csharpMode{kDefaultCSharpLanguageMode};

// Builds a Pascal assignment that stores the combined or reduced delegate back into its target.
// With call Combine, target FOnClick, type THandler and handler Click it gives "FOnClick :=
// THandler(System.Delegate.Combine(System.Delegate(@FOnClick), System.Delegate(@Click)));".
String DelegateCode(StringView call, StringView target, StringView delegateType, StringView handler) {
  String fmt = u"%s := %s(System.Delegate.";
  // The call name becomes part of the format string itself, so it must not contain a percent sign.
  // The other three texts go in as arguments, with the target used twice.
  fmt += call;
  fmt += u"(System.Delegate(@%s), System.Delegate(@%s)));";
  return Format(fmt, {target, delegateType, target, handler});
}

}  // namespace

// ---- names -------------------------------------------------------------------

String CodeItemKindName(TCodeItemKind kind) {
  return kind < std::size(kCodeItemKindNames) ? String(kCodeItemKindNames[kind]) : String();
}
String CodeItemKindDisplayName(TCodeItemKind kind) {
  String name = CodeItemKindName(kind);
  // The length test leaves a bare "ck" as it is, so stripping the prefix cannot produce an empty
  // name.
  if (name.size() > 2 && name.starts_with(u"ck")) name.erase(0, 2);
  return name;
}
String VisibilityName(TVisibility v) {
  return v < std::size(kVisibilityNames) ? String(kVisibilityNames[v]) : String();
}
String ModuleTypeName(TModuleType t) { return TableText(kModuleTypeNames, t); }
String CSModifierKeyword(TCSModifier m) { return TableText(kCSModifierWords, m); }

// ---- keyword tables ----------------------------------------------------------

String VisibilityKeyword(TVisibility v) { return TableText(kVisibilityKeywords, v); }

String CSVisibilityKeyword(TVisibility v) {
  // The same ordinals read differently in C#: 1 is "strict private" in VisibilityKeyword but
  // "private" here, and 2 is "private" there but "internal" here. Everything above 4 becomes
  // "public", so unlike the table lookups this gives no empty text for large values.
  switch (static_cast<int>(v)) {
    case 0: return u"default";
    case 1: return u"private";
    case 2: return u"internal";
    case 3: return u"protected";
    case 4: return u"protected internal";
    default: return u"public";
  }
}

String MethodKindKeyword(TMethodKind k) { return TableText(kMethodKindKeywords, k); }
String BindingKindKeyword(TBindingKind k) { return TableText(kBindingKindKeywords, k); }
String CallConventionKeyword(TCallConvention c) { return TableText(kCallConventionKeywords, c); }
String HintDirectiveKeyword(THintDirective d) { return TableText(kHintDirectiveKeywords, d); }

String ClassKindKeyword(TClassKind k, TSourceLanguageKind language) {
  // Only the record keyword depends on the language; an undefined language takes the table's word,
  // as Pascal does.
  if (k == clRecord && language == TSourceLanguageKind::lanCSharp) return u"struct";
  return TableText(kClassKindKeywords, k);
}

// A view of the table's text: every section a parse reads is named by it.
StringView ModuleSectionKeyword(TModuleSectionKind k) {
  // The view points at a string literal, which lives as long as the program, so callers may keep
  // it.
  return static_cast<unsigned>(k) < std::size(kModuleSectionKeywords) ? StringView(kModuleSectionKeywords[k])
                                                                      : StringView();
}
String ClassDirectiveKeyword(TClassDirective d) { return TableText(kClassDirectiveKeywords, d); }
String CodeSectionKeyword(TCodeSectionKind k) { return TableText(kCodeSectionKeywords, k); }
String FieldKindName(TFieldKind k) { return TableText(kFieldKindNames, k); }

String MessageSeverityName(int severity) {
  // Negative severities stop here, and values of 3 or more get the empty text from TableText.
  if (severity < 0) return String();
  return TableText(kSeverityNames, static_cast<unsigned>(severity));
}

String DelphiLanguageModeName(TDelphiLanguageMode m) {
  if (m < 0) return String();
  return TableText(kDelphiModeNames, static_cast<unsigned>(m));
}

String CSharpLanguageModeName(TCSharpLanguageMode m) {
  if (m < 0) return String();
  return TableText(kCSharpModeNames, static_cast<unsigned>(m));
}

namespace {
template <size_t N>
void FillNames(TStrings& strings, const Char* const (&table)[N]) {
  // Clear and Add run inside one update bracket, so listeners see a single change. Either call may
  // throw, hence the EndUpdate in the handler: without it the list would stay in its updating
  // state.
  strings.BeginUpdate();
  try {
    strings.Clear();
    for (const Char* name : table) strings.Add(name);
  } catch (...) {
    strings.EndUpdate();
    throw;
  }
  strings.EndUpdate();
}
}  // namespace

void GetDelphiLanguageModeNames(TStrings& strings) { FillNames(strings, kDelphiModeNames); }
void GetCSharpLanguageModeNames(TStrings& strings) { FillNames(strings, kCSharpModeNames); }

// ---- keyword to value ----------------------------------------------------------

bool BindingKindFromKeyword(StringView word, TBindingKind& kind) {
  for (unsigned i = 0; i < std::size(kBindingKindKeywords); ++i) {
    // The first match wins and case is ignored. When nothing matches, kind keeps the value the
    // caller gave it.
    if (SameText(word, kBindingKindKeywords[i])) {
      kind = static_cast<TBindingKind>(i);
      return true;
    }
  }
  return false;
}

bool MethodKindFromKeyword(StringView word, TMethodKind& kind) {
  // The shortest word accepted below is "operator" with eight letters, so nothing valid is lost.
  // The test also guarantees a first character for the switch to read.
  if (word.size() < 6) return false;
  const Char* keyword = nullptr;
  TMethodKind candidate = mkProcedure;
  // The first letter picks the one possible keyword and a single full comparison then decides.
  // "method" appears in the keyword table but is not accepted here, since M falls to the default
  // case.
  switch (UpperCase(word.substr(0, 1))[0]) {
    case u'C':
      keyword = u"CONSTRUCTOR";
      candidate = mkConstructor;
      break;
    case u'D':
      keyword = u"DESTRUCTOR";
      candidate = mkDestructor;
      break;
    case u'F':
      keyword = u"FUNCTION";
      candidate = mkFunction;
      break;
    case u'O':
      keyword = u"OPERATOR";
      candidate = mkOperator;
      break;
    case u'P':
      keyword = u"PROCEDURE";
      candidate = mkProcedure;
      break;
    default: return false;
  }
  if (!SameText(word, keyword)) return false;
  kind = candidate;
  return true;
}

TClassKind ClassKindFromKeyword(StringView word, TSourceLanguageKind language) {
  // Compares against the text ClassKindKeyword would write for this language, so both directions
  // stay in step: in C# "struct" gives clRecord and "record" gives clUndefined.
  for (int k = clClass; k <= clModule; ++k) {
    const auto kind = static_cast<TClassKind>(k);
    if (AnsiSameText(word, ClassKindKeyword(kind, language))) return kind;
  }
  return clUndefined;
}

// ---- kind conversions ------------------------------------------------------------

TClassKind ClassKindOfItemKind(TCodeItemKind kind) {
  // The offset arithmetic needs the item kinds from ckClass to ckRecordHelper to stand in the same
  // order as the class kinds from clClass on. Reordering either enumeration breaks it without a
  // compile error.
  if (kind >= ckClass && kind <= ckRecordHelper) return static_cast<TClassKind>(clClass + (kind - ckClass));
  if (kind == ckModule) return clModule;
  return clUndefined;
}

TCodeItemKind ItemKindOfClassKind(TClassKind kind) {
  // Indexed by class kind and the reverse of ClassKindOfItemKind, so the two must be changed
  // together.
  static constexpr TCodeItemKind kTable[] = {ckNone,          ckClass,  ckInterface,    ckRecord, ckObject,
                                             ckDispInterface, ckHelper, ckRecordHelper, ckModule};
  return static_cast<unsigned>(kind) < std::size(kTable) ? kTable[kind] : ckNone;
}

TCodeSectionKind SectionKindOfFieldKind(TFieldKind kind) {
  switch (kind) {
    case fkStatic: return cskClassVar;
    case fkConst: return cskConst;
    case fkResourceString: return cskResourceString;
    // Instance fields end up here, as does any value outside the enumeration.
    default: return cskVar;
  }
}

// Procedures and functions can overload each other under one name, so both map to mkMethod;
// constructors, destructors and operators keep their own kind.
TMethodKind OverloadKindOf(TMethodKind kind) { return (kind == mkProcedure || kind == mkFunction) ? mkMethod : kind; }

TMethodKind MethodKindSortOrder(TMethodKind kind) {
  // Gives procedures, functions and methods one sort rank, so ordering by kind does not separate
  // them.
  return (kind == mkFunction || kind == mkMethod) ? mkProcedure : kind;
}

// ---- visibility sets and directives --------------------------------------------------

TVisibilities CompleteVisibilityFilter(TVisibilities set) {
  // Either member of a private or protected pair brings in the other: a set holding only scPrivate
  // returns with scStrictPrivate as well. The set is passed by value, so the caller's copy is
  // unchanged.
  if (set.Contains(scPrivate)) set.Include(scStrictPrivate);
  if (set.Contains(scStrictPrivate)) set.Include(scPrivate);
  if (set.Contains(scProtected)) set.Include(scStrictProtected);
  if (set.Contains(scStrictProtected)) set.Include(scProtected);
  return set;
}

String HintDirectivesText(THintDirectives set, StringView deprecatedText, StringView separator) {
  String result;
  // Output follows enumerator order. With deprecated and platform set, the text 'old' and the
  // separator ", ", the result is "deprecated 'old', platform".
  for (int d = hdDeprecated; d <= hdUnimplemented; ++d) {
    const auto directive = static_cast<THintDirective>(d);
    if (!set.Contains(directive)) continue;
    result += HintDirectiveKeyword(directive);
    // The text is inserted as given, with no quotes added, and is dropped when deprecated is not
    // in the set.
    if (directive == hdDeprecated && !deprecatedText.empty()) {
      result += u' ';
      result += deprecatedText;
    }
    result += separator;
  }
  // Each directive appended its own separator, so a non-empty result ends with exactly one to cut
  // off.
  if (!result.empty()) result.resize(result.size() - separator.size());
  return result;
}

String HintDirectivesSuffix(THintDirectives set, StringView deprecatedText, StringView separator) {
  String text = HintDirectivesText(set, deprecatedText, separator);
  // The leading space is added only when there is text, so the result can be appended directly to
  // a declaration.
  if (!text.empty()) text.insert(text.begin(), u' ');
  return text;
}

String ClassDirectivesText(TClassDirectives directives) {
  // Gives one word at most: abstract wins over sealed, and other directives are not written.
  if (directives.Contains(cldAbstract)) return u"abstract";
  if (directives.Contains(cldSealed)) return u"sealed";
  return String();
}

String FormatDelegateCombine(StringView target, StringView delegateType, StringView handler) {
  return DelegateCode(u"Combine", target, delegateType, handler);
}

String FormatDelegateRemove(StringView target, StringView delegateType, StringView handler) {
  return DelegateCode(u"Remove", target, delegateType, handler);
}

// ---- C# modifier algebra ------------------------------------------------------------

TVisibility VisibilityFromCSModifiers(TCSModifiers m) {
  // The order decides conflicting sets: public beats private, and both beat the rest. Internal is
  // tested before protected so that the pair gives protected internal and not just one of the two.
  if (m.Contains(csPublic)) return kCSPublic;
  if (m.Contains(csPrivate)) return kCSPrivate;
  if (m.Contains(csInternal)) return m.Contains(csProtected) ? kCSProtectedInternal : kCSInternal;
  if (m.Contains(csProtected)) return kCSProtected;
  return kCSDefault;
}

TCSModifiers CSModifiersFromVisibility(TVisibility v) {
  // Reads the ordinals as CSVisibilityKeyword does. Ordinal 4 is the one that needs two modifiers,
  // and everything above it becomes public.
  switch (static_cast<int>(v)) {
    case 0: return {};
    case 1: return {csPrivate};
    case 2: return {csInternal};
    case 3: return {csProtected};
    case 4: return {csProtected, csInternal};
    default: return {csPublic};
  }
}

TCSMethodBinding CSBindingFromModifiers(TCSModifiers m) {
  // Conflicts resolve in the order abstract, sealed, virtual, override, static. Sealed alone
  // counts as a sealed override, because a C# method can be sealed only when it overrides.
  if (m.Contains(csAbstract)) return m.Contains(csOverride) ? csmbOverrideAbstract : csmbAbstract;
  if (m.Contains(csSealed)) return csmbOverrideSealed;
  if (m.Contains(csVirtual)) return csmbVirtual;
  if (m.Contains(csOverride)) return csmbOverride;
  if (m.Contains(csStatic)) return csmbStatic;
  return csmbNonVirtual;
}

TCSModifiers CSModifiersFromBinding(TCSMethodBinding b) {
  switch (b) {
    case csmbVirtual: return {csVirtual};
    case csmbOverride: return {csOverride};
    case csmbStatic: return {csStatic};
    case csmbAbstract: return {csAbstract};
    case csmbOverrideAbstract: return {csAbstract, csOverride};
    case csmbOverrideSealed: return {csOverride, csSealed};
    default: return {};
  }
}

// Reduces the set to one binding and writes back just that binding's modifiers. For example
// {csSealed, csNew, csPublic} reads as a sealed override and becomes {csPublic, csOverride,
// csSealed}: override is added and new is removed.
void NormalizeCSMethodModifiers(TCSModifiers& m) {
  TCSMethodBinding binding = CSBindingFromModifiers(m);
  // C# does not allow private members to be virtual, abstract or override, so private wins and the
  // binding is dropped; static may stay.
  if (m.Contains(csPrivate) && binding != csmbNonVirtual && binding != csmbStatic) binding = csmbNonVirtual;
  const TCSModifiers bindingBits = CSModifiersFromBinding(binding);
  m = (m - kCSBindingModifiers) | bindingBits;
  // C# forbids new together with override. The test uses the chosen binding's bits, so it also
  // covers an override that was only implied by sealed.
  if (bindingBits.Contains(csOverride)) m.Exclude(csNew);
  // An abstract method has no implementation, so it cannot be declared as implemented externally.
  if (m.Contains(csAbstract)) m.Exclude(csExtern);
}

// The parent kind is judged first, and for interfaces, properties and events it settles the result
// whatever the method kind. Only ordinary methods reach the normalising step at the end.
void FilterCSMethodModifiers(TCSModifiers& m, TCodeItemKind parentKind, TMethodKind methodKind) {
  if (parentKind == ckInterface) {
    m &= TCSModifiers{csNew};
    return;
  }
  if (parentKind == ckProperty) {
    // Accessors keep only their own access modifier.
    m &= kCSAccessModifiers;
    return;
  }
  if (parentKind == ckEvent) {
    m = {};
    return;
  }
  switch (methodKind) {
    case mkConstructor:
      // A static constructor takes no access modifier in C#, so those survive only on instance
      // constructors.
      if (m.Contains(csStatic)) {
        m &= TCSModifiers{csExtern, csStatic, csUnsafe};
      } else {
        m &= TCSModifiers{csExtern, csUnsafe} | kCSAccessModifiers;
      }
      return;
    case mkDestructor: m &= TCSModifiers{csExtern, csUnsafe}; return;
    // C# requires operators to be public and static, so both are added even when the input lacks
    // them: an empty set comes back as {csStatic, csPublic}.
    case mkOperator: m = (m & TCSModifiers{csExtern, csUnsafe}) | TCSModifiers{csStatic, csPublic}; return;
    default: break;
  }
  // Structs cannot be inherited from. This must run before normalising, which would otherwise turn
  // a lone sealed into a sealed override. Override itself stays, since a struct can override
  // methods such as ToString.
  if (parentKind == ckRecord) m -= TCSModifiers{csAbstract, csSealed, csVirtual};
  // Async arrived with C# 5, so the result depends on the mode in force at the time of the call.
  if (CSharpLanguageMode() != clmCSharp5) m.Exclude(csAsync);
  NormalizeCSMethodModifiers(m);
}

void FilterCSFieldModifiers(TCSModifiers& m) { m &= kCSFieldModifierMask; }

void FilterCSPropertyModifiers(TCSModifiers& m, TCodeItemKind parentKind, bool isIndexer) {
  if (parentKind == ckInterface) {
    m &= TCSModifiers{csNew};
    return;
  }
  m.Exclude(csAsync);
  // C# has no static indexers.
  if (isIndexer) m.Exclude(csStatic);
  if (parentKind == ckRecord) m -= TCSModifiers{csAbstract, csSealed, csVirtual};
  // Must be noted before normalising, where abstract takes precedence and its binding carries no
  // virtual. Virtual is put back afterwards, so a property holding both keeps both. For records
  // the line above has already removed them, so the flag is false.
  const bool abstractVirtual = m.Contains(csAbstract) && m.Contains(csVirtual);
  NormalizeCSMethodModifiers(m);
  if (abstractVirtual) m.Include(csVirtual);
}

void FilterCSClassModifiers(TCSModifiers& m) {
  // C# 1 has its own, separate mask, so the same set can come out differently after a mode change.
  m &= CSharpLanguageMode() == clmCSharp1 ? kCSClassModifierMaskCSharp1 : kCSClassModifierMask;
}

void FilterCSEnumModifiers(TCSModifiers& m) { m &= kCSEnumModifierMask; }
void FilterCSDelegateModifiers(TCSModifiers& m) { m &= kCSDelegateModifierMask; }

// ---- modes --------------------------------------------------------------------------

TDelphiLanguageMode DelphiLanguageMode() {
  // The acquire load pairs with the release store below, so a thread that sees a new mode also
  // sees what the storing thread wrote before it. The two modes are separate atomics, and reading
  // both gives no joint snapshot.
  return static_cast<TDelphiLanguageMode>(g_delphiMode.load(std::memory_order_acquire));
}

TCSharpLanguageMode CSharpLanguageMode() {
  return static_cast<TCSharpLanguageMode>(g_csharpMode.load(std::memory_order_acquire));
}

namespace detail {
void StoreDelphiLanguageMode(TDelphiLanguageMode mode) { g_delphiMode.store(mode, std::memory_order_release); }
void StoreCSharpLanguageMode(TCSharpLanguageMode mode) { g_csharpMode.store(mode, std::memory_order_release); }
}  // namespace detail

}  // namespace qor
