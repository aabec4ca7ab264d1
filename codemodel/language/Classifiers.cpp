/*
 * Answers what each kind of class may contain and how a requested visibility is adjusted, for
 * Pascal and for C#. The answers sit in two constant tables with one row per TClassKind ordinal,
 * and most classifier methods just read a field of their row. Pascal fields that change with the
 * language mode hold one value per mode group; the group is worked out on each call, so installed
 * classifiers follow a mode change without being rebuilt. The C# rows don't depend on the mode.
 * The install functions give a language object its classifiers for class kinds, namespaces and
 * enumerations.
 */
#include "codemodel/language/Classifiers.h"

#include <array>
#include <cstdint>
#include <memory>
#include <utility>

#include "codemodel/language/PascalLanguage.h"
#include "codemodel/language/Preferences.h"
#include "codemodel/language/SourceLanguage.h"
#include "platform/rtl/system/SysUtils.h"

namespace qor {

namespace {

// ---- mode groups ------------------------------------------------------------------

// The Pascal answers change at three points: after Delphi 7, after Delphi
// 2005, and in the .NET modes (which also count as "after Delphi 2005").
enum TModeGroup : uint8_t { mgDelphi7, mgDelphi2005, mgLaterWin32, mgDotNet };

// The order of the tests matters: modes up to dlmDelphi7Win32 are caught by the comparison, and
// the .NET modes must be sorted out before the last line, which takes whatever is left as a later
// Win32 mode. The result indexes ByMode, so the enumerators must stay 0 to 3.
TModeGroup CurrentModeGroup() {
  const TDelphiLanguageMode m = DelphiLanguageMode();
  if (m <= dlmDelphi7Win32) return mgDelphi7;
  if (m == dlmDelphi9Win32) return mgDelphi2005;
  if (IsDotNetMode(m)) return mgDotNet;
  return mgLaterWin32;
}

// One answer per mode group.
template <class T>
struct ByMode {
  // Indexed by TModeGroup in declaration order. A further group needs a longer array and one more
  // value in each helper below, and in rows that list their values directly, such as the
  // fieldKinds of clClass.
  std::array<T, 4> values;
  constexpr T At(TModeGroup g) const { return values[g]; }
};

// This helper and the next three spell out the four columns, so that a table row names the point
// where its answer changes instead of repeating values.
template <class T>
constexpr ByMode<T> Always(T v) {
  return {{v, v, v, v}};
}
// `before` in the Delphi 7 mode, `from` in every later mode.
template <class T>
constexpr ByMode<T> AfterDelphi7(T before, T from) {
  // AfterDelphi7(false, true) becomes {false, true, true, true}: false for Delphi 7, true for
  // Delphi 2005, later Win32 and .NET.
  return {{before, from, from, from}};
}
// `before` in the Delphi 7 and 2005 modes, `from` in every later mode.
template <class T>
constexpr ByMode<T> AfterDelphi2005(T before, T from) {
  return {{before, before, from, from}};
}
// `win32` outside the .NET modes, `net` in them.
template <class T>
constexpr ByMode<T> InDotNet(T win32, T net) {
  return {{win32, win32, win32, net}};
}

// The adjusted visibility for each requested one, by ordinal.
using TVisibilityMap = std::array<TVisibility, 8>;

// The identity map, which also shows the index order of the maps below: entry n answers for the
// visibility with ordinal n, from scDefault (0) to scAutomated (7). A visibility inserted into the
// enumeration would shift the entries of every map.
constexpr TVisibilityMap kKeepVisibility = {scDefault,   scStrictPrivate, scPrivate,   scStrictProtected,
                                            scProtected, scPublic,        scPublished, scAutomated};
// Used for kinds without visibility sections: interfaces, dispinterfaces, and records up to Delphi
// 2005.
constexpr TVisibilityMap kAllDefault = {scDefault, scDefault, scDefault, scDefault,
                                        scDefault, scDefault, scDefault, scDefault};
// Records from Delphi 2006 on: protected is private, published and
// automated are public.
constexpr TVisibilityMap kRecordVisibility = {scDefault, scStrictPrivate, scPrivate, scStrictProtected,
                                              scPrivate, scPublic,        scPublic,  scPublic};
// Old-style objects: strict private .. protected are private, the rest default.
constexpr TVisibilityMap kObjectVisibility = {scDefault, scPrivate, scPrivate, scPrivate,
                                              scPrivate, scDefault, scDefault, scDefault};
// Helpers: no strict visibilities, no published or automated sections.
constexpr TVisibilityMap kHelperVisibility = {scDefault,   scPrivate, scPrivate, scProtected,
                                              scProtected, scPublic,  scPublic,  scPublic};
// Modules: strict private .. protected are private, the rest public.
constexpr TVisibilityMap kModuleVisibility = {scPublic,  scPrivate, scPrivate, scPrivate,
                                              scPrivate, scPublic,  scPublic,  scPublic};

enum TDefaultAncestorRule : uint8_t {
  darNone,           // no default ancestor
  darTObject,        // "TObject"
  darInterfaceRoot,  // by the InterfaceRoot preference; "IInterface" and "IUnknown" count
};

// ---- the Pascal answer table -------------------------------------------------------

struct TPascalAnswers {
  // Also the source for SupportsEvents, which looks for ckEvent in it.
  ByMode<TCodeItems> memberKinds;
  ByMode<bool> nestedTypes;
  ByMode<bool> memberBodies;
  ByMode<TFieldKinds> fieldKinds;
  TBindingKinds bindingKinds;
  ByMode<TMethodKinds> methodKinds;
  // A row may list the strict visibilities for every mode, since GetVisibilities intersects the
  // set with what the language allows.
  ByMode<TVisibilities> visibilities;  // before the language's mask
  ByMode<TVisibilityMap> adjust;       // after the Delphi 7 strict mapping
  bool ancestor;
  ByMode<bool> interfaces;
  ByMode<bool> multipleAncestors;
  ByMode<bool> visibilitySections;
  ByMode<bool> classMethods;
  ByMode<bool> classVars;
  // True means from Delphi 2005 on, false means in no mode; SupportsClassDirectives adds the mode
  // test.
  bool classDirectivesAfterDelphi7;
  bool canBePacked;
  bool propertyOverride;
  bool reintroduce;
  // A rule instead of a name, because the root interface comes from a preference, which a constant
  // table can't hold.
  TDefaultAncestorRule defaultAncestor;
};

// The range follows the declaration order of the enumeration, so a binding kind inserted between
// bkStatic and bkMessage would join this set by itself.
constexpr TBindingKinds kAllBindings = TBindingKinds::Range(bkStatic, bkMessage);
constexpr TBindingKinds kStaticBinding = {bkStatic};
constexpr TFieldKinds kNoFields = {};
constexpr TFieldKinds kInstanceField = {fkInstance};
constexpr TFieldKinds kStaticField = {fkStatic};
constexpr TFieldKinds kAllFieldKinds = {fkInstance, fkStatic, fkConst};
constexpr TMethodKinds kProcFunc = {mkProcedure, mkFunction};
constexpr TMethodKinds kClassMethodKinds = {mkConstructor, mkDestructor, mkProcedure, mkFunction};
// Shared by records and both helper kinds: constructors are allowed, destructors are not.
constexpr TMethodKinds kRecordMethodKinds = {mkConstructor, mkProcedure, mkFunction};
constexpr TMethodKinds kWithOperator = {mkOperator};
constexpr TVisibilities kDefaultOnly = {scDefault};

// By TClassKind ordinal.
constexpr TPascalAnswers kPascalAnswers[kClassKindCount] = {
    // clUndefined: nothing allowed, visibilities unchanged.
    {.memberKinds = Always(TCodeItems{}),
     .nestedTypes = Always(false),
     .memberBodies = Always(false),
     .fieldKinds = Always(kNoFields),
     .bindingKinds = {},
     .methodKinds = Always(TMethodKinds{}),
     .visibilities = Always(TVisibilities{}),
     .adjust = Always(kKeepVisibility),
     .ancestor = false,
     .interfaces = Always(false),
     .multipleAncestors = Always(false),
     .visibilitySections = Always(false),
     .classMethods = Always(false),
     .classVars = Always(false),
     .classDirectivesAfterDelphi7 = false,
     .canBePacked = false,
     .propertyOverride = false,
     .reintroduce = false,
     .defaultAncestor = darNone},
    // clClass
    {.memberKinds = AfterDelphi7(kDelphi7ClassContent, kFullTypeContent),
     .nestedTypes = AfterDelphi7(false, true),
     .memberBodies = Always(true),
     .fieldKinds = {{kInstanceField, TFieldKinds{fkInstance, fkConst}, kAllFieldKinds, kAllFieldKinds}},
     .bindingKinds = kAllBindings,
     .methodKinds = InDotNet(kClassMethodKinds, kClassMethodKinds | kWithOperator),
     .visibilities = Always(kAllVisibilities),
     .adjust = Always(kKeepVisibility),
     .ancestor = true,
     .interfaces = Always(true),
     .multipleAncestors = Always(false),
     .visibilitySections = Always(true),
     .classMethods = Always(true),
     .classVars = AfterDelphi7(false, true),
     .classDirectivesAfterDelphi7 = true,
     .canBePacked = true,
     .propertyOverride = true,
     .reintroduce = true,
     .defaultAncestor = darTObject},
    // clInterface
    {.memberKinds = Always(TCodeItems{ckMethod, ckProperty, ckEvent}),
     .nestedTypes = Always(false),
     .memberBodies = Always(false),
     .fieldKinds = Always(kNoFields),
     .bindingKinds = kStaticBinding,
     .methodKinds = Always(kProcFunc),
     .visibilities = Always(kDefaultOnly),
     .adjust = Always(kAllDefault),
     .ancestor = true,
     .interfaces = Always(false),
     .multipleAncestors = InDotNet(false, true),
     .visibilitySections = Always(false),
     .classMethods = Always(false),
     .classVars = Always(false),
     .classDirectivesAfterDelphi7 = false,
     .canBePacked = false,
     .propertyOverride = false,
     .reintroduce = false,
     .defaultAncestor = darInterfaceRoot},
    // clRecord: fields only before Delphi 2006, a full type from then on.
    {.memberKinds = AfterDelphi2005(TCodeItems{ckField}, kFullTypeContent),
     .nestedTypes = AfterDelphi2005(false, true),
     .memberBodies = AfterDelphi2005(false, true),
     .fieldKinds = AfterDelphi2005(kInstanceField, kAllFieldKinds),
     .bindingKinds = {bkStatic, bkOverride},
     .methodKinds = AfterDelphi2005(kRecordMethodKinds, kRecordMethodKinds | kWithOperator),
     .visibilities = AfterDelphi2005(kDefaultOnly, TVisibilities{scDefault, scStrictPrivate, scPrivate, scPublic}),
     .adjust = AfterDelphi2005(kAllDefault, kRecordVisibility),
     .ancestor = false,
     .interfaces = InDotNet(false, true),
     .multipleAncestors = Always(false),
     .visibilitySections = AfterDelphi2005(false, true),
     .classMethods = AfterDelphi2005(false, true),
     .classVars = AfterDelphi2005(false, true),
     .classDirectivesAfterDelphi7 = false,
     .canBePacked = true,
     .propertyOverride = false,
     .reintroduce = false,
     .defaultAncestor = darNone},
    // clObject
    {.memberKinds = Always(TCodeItems{ckField, ckMethod}),
     .nestedTypes = Always(false),
     .memberBodies = Always(true),
     .fieldKinds = Always(kInstanceField),
     .bindingKinds = kStaticBinding,
     .methodKinds = Always(kProcFunc),
     .visibilities = Always(TVisibilities{scDefault, scPrivate}),
     .adjust = Always(kObjectVisibility),
     .ancestor = true,
     .interfaces = Always(false),
     .multipleAncestors = Always(false),
     .visibilitySections = Always(true),
     .classMethods = Always(false),
     .classVars = Always(false),
     .classDirectivesAfterDelphi7 = false,
     .canBePacked = true,
     .propertyOverride = false,
     .reintroduce = false,
     .defaultAncestor = darNone},
    // clDispInterface: no members at all.
    {.memberKinds = Always(TCodeItems{}),
     .nestedTypes = Always(false),
     .memberBodies = Always(false),
     .fieldKinds = Always(kNoFields),
     .bindingKinds = kStaticBinding,
     .methodKinds = Always(kProcFunc),
     .visibilities = Always(kDefaultOnly),
     .adjust = Always(kAllDefault),
     .ancestor = false,
     .interfaces = Always(false),
     .multipleAncestors = Always(false),
     .visibilitySections = Always(false),
     .classMethods = Always(false),
     .classVars = Always(false),
     .classDirectivesAfterDelphi7 = false,
     .canBePacked = false,
     .propertyOverride = false,
     .reintroduce = false,
     .defaultAncestor = darNone},
    // clHelper
    {.memberKinds = Always(TCodeItems{ckField, ckMethod, ckProperty}),
     .nestedTypes = Always(true),
     .memberBodies = Always(true),
     .fieldKinds = Always(kStaticField),
     .bindingKinds = kAllBindings,
     .methodKinds = Always(kRecordMethodKinds | kWithOperator),
     .visibilities = Always(kAllVisibilities - TVisibilities{scAutomated}),
     .adjust = Always(kHelperVisibility),
     .ancestor = true,
     .interfaces = Always(true),
     .multipleAncestors = Always(false),
     .visibilitySections = Always(true),
     .classMethods = Always(true),
     .classVars = Always(true),
     .classDirectivesAfterDelphi7 = false,
     .canBePacked = false,
     .propertyOverride = false,
     .reintroduce = false,
     .defaultAncestor = darNone},
    // clRecordHelper
    {.memberKinds = Always(TCodeItems{ckField, ckMethod, ckProperty}),
     .nestedTypes = Always(true),
     .memberBodies = Always(true),
     .fieldKinds = Always(kStaticField),
     .bindingKinds = kStaticBinding,
     .methodKinds = Always(kRecordMethodKinds),
     .visibilities = Always(TVisibilities::Range(scDefault, scPublic)),
     .adjust = Always(kHelperVisibility),
     .ancestor = false,
     .interfaces = Always(false),
     .multipleAncestors = Always(false),
     .visibilitySections = Always(true),
     .classMethods = Always(true),
     .classVars = Always(true),
     .classDirectivesAfterDelphi7 = false,
     .canBePacked = false,
     .propertyOverride = false,
     .reintroduce = false,
     .defaultAncestor = darNone},
    // clModule
    {.memberKinds = Always(kPascalModuleContent),
     .nestedTypes = Always(false),
     .memberBodies = Always(true),
     .fieldKinds = Always(kNoFields),
     .bindingKinds = kStaticBinding,
     .methodKinds = Always(kProcFunc),
     .visibilities = Always(TVisibilities{scPrivate, scPublic}),
     .adjust = Always(kModuleVisibility),
     .ancestor = false,
     .interfaces = Always(false),
     .multipleAncestors = Always(false),
     .visibilitySections = Always(true),
     .classMethods = Always(false),
     .classVars = Always(false),
     .classDirectivesAfterDelphi7 = false,
     .canBePacked = false,
     .propertyOverride = false,
     .reintroduce = false,
     .defaultAncestor = darNone},
};

// A class kind outside the enumeration answers as the undefined kind.
const TPascalAnswers& PascalAnswers(TClassKind kind) {
  // The cast turns a negative value into a very large one, so a single comparison catches both
  // ends of the range.
  return kPascalAnswers[static_cast<unsigned>(kind) < kClassKindCount ? kind : clUndefined];
}

// The visibilities the Pascal language allows in the current mode.
TVisibilities PascalLanguageVisibilities() {
  // Asking the language object keeps the classifiers in step with the rule it applies itself.
  if (const TSourceLanguage* pascal = PascalLanguage()) return pascal->GetVisibilities();
  // Before the language objects exist: the same rule (no strict
  // visibilities in the Delphi 7 mode).
  TVisibilities all = kAllVisibilities;
  if (DelphiLanguageMode() == dlmDelphi7Win32) all -= TVisibilities{scStrictPrivate, scStrictProtected};
  return all;
}

// Read from the preferences on each call, so a changed InterfaceRoot shows in the next default
// ancestor.
TInterfaceRoot PascalInterfaceRoot() { return LanguagePreferences(TSourceLanguageKind::lanPascal).InterfaceRoot(); }

// ---- the C# answer table ----------------------------------------------------------

// The C# adjusted visibility for 0-5 (higher values are first made 5).
using TCSharpVisibilityMap = std::array<TVisibility, 6>;

// C# visibilities share the TVisibility type and its ordinals with the Pascal ones. kCSPublic (5)
// is the last index here, so larger values have to be clamped before a lookup.
constexpr TCSharpVisibilityMap kCSharpKeep = {kCSDefault,   kCSPrivate,           kCSInternal,
                                              kCSProtected, kCSProtectedInternal, kCSPublic};
// Leaves a module two outcomes: default and public become public, and what lies between becomes
// private. Internal (2), for example, gives private.
constexpr TCSharpVisibilityMap kCSharpModule = {kCSPublic, kCSPrivate, kCSPrivate, kCSPrivate, kCSPrivate, kCSPublic};
// For kinds whose members carry no visibility of their own: interfaces and the kinds that use
// kCSharpOther.
constexpr TCSharpVisibilityMap kCSharpAllDefault = {kCSDefault, kCSDefault, kCSDefault,
                                                    kCSDefault, kCSDefault, kCSDefault};

// Plain values without ByMode, as these answers are the same in every C# mode. What does depend on
// the mode, such as generics and "partial", is decided in TCSharpLanguage.
struct TCSharpAnswers {
  TCodeItems memberKinds;
  bool nestedTypes;
  bool memberBodies;
  bool interfaces;
  // Points to a literal, which keeps the table constant; GetDefaultAncestor makes a String of it.
  const Char* defaultAncestor;
  TFieldKinds fieldKinds;
  TBindingKinds bindingKinds;
  TMethodKinds methodKinds;
  TVisibilities visibilities;
  // A pointer, so that several rows can share one map. AdjustVisibility dereferences it without a
  // test, so a new row must set it.
  const TCSharpVisibilityMap* adjust;
  bool ancestor;
  bool multipleAncestors;
  bool visibilitySections;
};

// Covers the declaration order from mkConstructor to mkMethod. The struct row takes mkDestructor
// out again, because a C# struct can't have a finalizer.
constexpr TMethodKinds kAllMethodKinds = TMethodKinds::Range(mkConstructor, mkMethod);
// Differs from the Pascal kProcFunc by mkMethod.
constexpr TMethodKinds kCSharpRoutineKinds = {mkProcedure, mkFunction, mkMethod};
constexpr TVisibilities kCSharpVisibilities = TVisibilities::Range(kCSDefault, kCSPublic);

// Every kind that is not a class, interface, struct or module.
constexpr TCSharpAnswers kCSharpOther = {.memberKinds = {},
                                         .nestedTypes = false,
                                         .memberBodies = false,
                                         .interfaces = false,
                                         .defaultAncestor = u"",
                                         .fieldKinds = kNoFields,
                                         .bindingKinds = kStaticBinding,
                                         .methodKinds = kCSharpRoutineKinds,
                                         .visibilities = kDefaultOnly,
                                         .adjust = &kCSharpAllDefault,
                                         .ancestor = false,
                                         .multipleAncestors = false,
                                         .visibilitySections = false};

// By TClassKind ordinal.
constexpr TCSharpAnswers kCSharpAnswers[kClassKindCount] = {
    kCSharpOther,  // clUndefined
    // clClass
    {.memberKinds = kCSharpTypeContent,
     .nestedTypes = true,
     .memberBodies = true,
     .interfaces = true,
     .defaultAncestor = u"System.Object",
     .fieldKinds = kAllFieldKinds,
     .bindingKinds = {bkStatic, bkVirtual, bkAbstract, bkOverride},
     .methodKinds = kAllMethodKinds,
     .visibilities = kCSharpVisibilities,
     .adjust = &kCSharpKeep,
     .ancestor = true,
     .multipleAncestors = false,
     .visibilitySections = true},
    // clInterface
    {.memberKinds = {ckMethod, ckProperty, ckEvent},
     .nestedTypes = false,
     .memberBodies = false,
     .interfaces = false,
     .defaultAncestor = u"",
     .fieldKinds = kNoFields,
     .bindingKinds = kStaticBinding,
     .methodKinds = kCSharpRoutineKinds,
     .visibilities = kDefaultOnly,
     .adjust = &kCSharpAllDefault,
     .ancestor = true,
     .multipleAncestors = true,
     .visibilitySections = false},
    // clRecord: the struct. Protected is not allowed, but the classifier
    // keeps it; the language maps it onto an allowed visibility.
    {.memberKinds = kCSharpTypeContent,
     .nestedTypes = true,
     .memberBodies = true,
     .interfaces = true,
     .defaultAncestor = u"",
     .fieldKinds = kAllFieldKinds,
     .bindingKinds = {bkStatic, bkOverride},
     .methodKinds = kAllMethodKinds - TMethodKinds{mkDestructor},
     .visibilities = {kCSDefault, kCSPrivate, kCSInternal, kCSPublic},
     .adjust = &kCSharpKeep,
     .ancestor = false,
     .multipleAncestors = false,
     .visibilitySections = true},
    kCSharpOther,  // clObject
    kCSharpOther,  // clDispInterface
    kCSharpOther,  // clHelper
    kCSharpOther,  // clRecordHelper
    // clModule
    {.memberKinds = kCSharpModuleContent,
     .nestedTypes = false,
     .memberBodies = false,
     .interfaces = false,
     .defaultAncestor = u"",
     .fieldKinds = kNoFields,
     .bindingKinds = kStaticBinding,
     .methodKinds = kCSharpRoutineKinds,
     .visibilities = kCSharpVisibilities,
     .adjust = &kCSharpModule,
     .ancestor = false,
     .multipleAncestors = false,
     .visibilitySections = true},
};

// Same guard as in PascalAnswers: a kind out of range reads the clUndefined row, which here is
// kCSharpOther.
const TCSharpAnswers& CSharpAnswers(TClassKind kind) {
  return kCSharpAnswers[static_cast<unsigned>(kind) < kClassKindCount ? kind : clUndefined];
}

// C# visibilities above public become public.
TVisibility ClampCSharpVisibility(TVisibility v) { return v > kCSPublic ? kCSPublic : v; }

}  // namespace

// ============================================================================
// TDelphiClassifierKind
// ============================================================================

TCodeItems TDelphiClassifierKind::GetMemberKinds() const {
  // Row by class kind, column by mode group, the pattern of most Pascal answers below. A record
  // gives just ckField up to Delphi 2005 and kFullTypeContent in later modes.
  return PascalAnswers(ClassKind()).memberKinds.At(CurrentModeGroup());
}

bool TDelphiClassifierKind::SupportsNestedTypes() const {
  // Classes have them from Delphi 2005 on, records one mode group later, and both helper kinds in
  // every mode.
  return PascalAnswers(ClassKind()).nestedTypes.At(CurrentModeGroup());
}

TVisibility TDelphiClassifierKind::AdjustVisibility(TVisibility visibility) const {
  const TModeGroup group = CurrentModeGroup();
  // A value outside the enumeration is taken as the highest visibility.
  TVisibility v = visibility > scAutomated ? scAutomated : visibility;
  // Strict visibilities must be folded before the lookup, because kKeepVisibility would hand them
  // back unchanged. For a class in the Delphi 7 group scStrictPrivate becomes scPrivate and stays
  // so; for clObject scStrictProtected becomes scProtected and the map then makes it scPrivate.
  if (group == mgDelphi7) {
    if (v == scStrictPrivate) v = scPrivate;
    if (v == scStrictProtected) v = scProtected;
  }
  // The cap above leaves v at 7 or less, so it stays within the eight entries of the map.
  return PascalAnswers(ClassKind()).adjust.At(group)[v];
}

// For interfaces the name follows the InterfaceRoot preference. A preference other than
// irIInterface and irIUnknown gives an empty name, as do the kinds with darNone.
String TDelphiClassifierKind::GetDefaultAncestor() const {
  switch (PascalAnswers(ClassKind()).defaultAncestor) {
    case darTObject: return u"TObject";
    case darInterfaceRoot:
      switch (PascalInterfaceRoot()) {
        case irIInterface: return u"IInterface";
        case irIUnknown: return u"IUnknown";
        default: return String();
      }
    default: return String();
  }
}

bool TDelphiClassifierKind::HasMemberBodies() const {
  // False in every mode for interfaces, dispinterfaces and clUndefined, and for records up to
  // Delphi 2005.
  return PascalAnswers(ClassKind()).memberBodies.At(CurrentModeGroup());
}

// Accepts more than GetDefaultAncestor returns: both root interface names count whatever the
// preference says, so "iunknown" passes even while the preference is irIInterface. Case is
// ignored, as in Pascal source. An empty name counts as the default for every kind, including
// those that have none.
bool TDelphiClassifierKind::IsDefaultAncestor(const String& name) const {
  if (name.empty()) return true;
  switch (PascalAnswers(ClassKind()).defaultAncestor) {
    case darTObject: return AnsiSameText(name, u"TObject");
    case darInterfaceRoot: return AnsiSameText(name, u"IInterface") || AnsiSameText(name, u"IUnknown");
    default: return false;
  }
}

TFieldKinds TDelphiClassifierKind::GetFieldKinds() const {
  // For a class the set grows in two steps: instance fields in Delphi 7, constants added in Delphi
  // 2005, static fields added in the later modes.
  return PascalAnswers(ClassKind()).fieldKinds.At(CurrentModeGroup());
}

// Takes no mode group, as a row holds one set for all modes.
TBindingKinds TDelphiClassifierKind::GetBindingKinds() const { return PascalAnswers(ClassKind()).bindingKinds; }

TMethodKinds TDelphiClassifierKind::GetMethodKinds() const {
  // Operators set the two helper kinds apart: clHelper has them in every mode, clRecordHelper in
  // none.
  return PascalAnswers(ClassKind()).methodKinds.At(CurrentModeGroup());
}

TVisibilities TDelphiClassifierKind::GetVisibilities() const {
  // The row says what the class kind allows, the language what the current mode allows, and a
  // visibility must be in both. For a class the row is the full set, so the language's answer
  // alone decides.
  return PascalAnswers(ClassKind()).visibilities.At(CurrentModeGroup()) & PascalLanguageVisibilities();
}

// Independent of the mode: true for classes, interfaces, old-style objects and clHelper.
bool TDelphiClassifierKind::SupportsAncestor() const { return PascalAnswers(ClassKind()).ancestor; }

bool TDelphiClassifierKind::SupportsInterfaces() const {
  // Records are the one kind whose answer changes, to true in the .NET modes; classes and clHelper
  // are true throughout.
  return PascalAnswers(ClassKind()).interfaces.At(CurrentModeGroup());
}

bool TDelphiClassifierKind::SupportsMultipleAncestors() const {
  // True for interfaces in the .NET modes and nowhere else.
  return PascalAnswers(ClassKind()).multipleAncestors.At(CurrentModeGroup());
}

bool TDelphiClassifierKind::HasVisibilitySections() const {
  // Records gain sections after Delphi 2005, in the same step in which kRecordVisibility replaces
  // kAllDefault; the other kinds give one answer for all modes.
  return PascalAnswers(ClassKind()).visibilitySections.At(CurrentModeGroup());
}

bool TDelphiClassifierKind::SupportsClassMethods() const {
  // False for clObject although it can hold methods; for records true after Delphi 2005.
  return PascalAnswers(ClassKind()).classMethods.At(CurrentModeGroup());
}

bool TDelphiClassifierKind::SupportsClassVars() const {
  // Classes get class variables one mode group earlier than records; the helpers have them in
  // every mode.
  return PascalAnswers(ClassKind()).classVars.At(CurrentModeGroup());
}

bool TDelphiClassifierKind::SupportsClassDirectives() const {
  // Only the clClass row sets the flag, so the answer is true for classes outside the Delphi 7
  // group and false otherwise.
  return PascalAnswers(ClassKind()).classDirectivesAfterDelphi7 && CurrentModeGroup() != mgDelphi7;
}

bool TDelphiClassifierKind::SupportsEvents() const {
  const TModeGroup group = CurrentModeGroup();
  // The interface row lists ckEvent for all modes, so without the group test interfaces would
  // claim events in the Win32 modes too.
  return group == mgDotNet && PascalAnswers(ClassKind()).memberKinds.At(group).Contains(ckEvent);
}

// Excludes clObject alone, so clUndefined and modules also answer true.
bool TDelphiClassifierKind::IsNotObject() const { return ClassKind() != clObject; }

// Set for classes, records and old-style objects, whatever the mode.
bool TDelphiClassifierKind::CanBePacked() const { return PascalAnswers(ClassKind()).canBePacked; }

// Like SupportsReintroduce below, true for clClass alone; helpers answer false although they can
// hold properties and methods.
bool TDelphiClassifierKind::SupportsPropertyOverride() const { return PascalAnswers(ClassKind()).propertyOverride; }

bool TDelphiClassifierKind::SupportsReintroduce() const { return PascalAnswers(ClassKind()).reintroduce; }

// ============================================================================
// TCSharpClassifierKind
// ============================================================================

TCodeItems TCSharpClassifierKind::GetMemberKinds() const { return CSharpAnswers(ClassKind()).memberKinds; }

// True for classes and structs, the same two rows that have member bodies.
bool TCSharpClassifierKind::SupportsNestedTypes() const { return CSharpAnswers(ClassKind()).nestedTypes; }

// The language is passed along because the same kind is worded differently: a clRecord is a
// "struct" in C#.
String TCSharpClassifierKind::GetKeyword() const {
  return ClassKindKeyword(ClassKind(), TSourceLanguageKind::lanCSharp);
}

TVisibility TCSharpClassifierKind::AdjustVisibility(TVisibility visibility) const {
  // The clamp must come first, because the map has six entries and scPublished (6) would lie
  // behind its end. Read as public (5), it gives public for a class and default for an interface.
  return (*CSharpAnswers(ClassKind()).adjust)[ClampCSharpVisibility(visibility)];
}

String TCSharpClassifierKind::GetDefaultAncestor() const { return CSharpAnswers(ClassKind()).defaultAncestor; }

bool TCSharpClassifierKind::HasMemberBodies() const { return CSharpAnswers(ClassKind()).memberBodies; }

// Leaves the class kind out of account and compares with exact case, in contrast to the Pascal
// version.
bool TCSharpClassifierKind::IsDefaultAncestor(const String& name) const {
  return name.empty() || name == u"System.Object";
}

// Classes and structs allow instance, static and constant fields; the other kinds allow none.
TFieldKinds TCSharpClassifierKind::GetFieldKinds() const { return CSharpAnswers(ClassKind()).fieldKinds; }

// Nothing can derive from a C# struct, so its row lacks virtual and abstract, but it keeps
// override for the methods inherited from System.Object.
TBindingKinds TCSharpClassifierKind::GetBindingKinds() const { return CSharpAnswers(ClassKind()).bindingKinds; }

TMethodKinds TCSharpClassifierKind::GetMethodKinds() const { return CSharpAnswers(ClassKind()).methodKinds; }

// For a struct this set is narrower than what AdjustVisibility returns. Protected (3) passes the
// classifier unchanged; TCSharpLanguage::AdjustVisibility, when given this set, then steps down to
// internal (2).
TVisibilities TCSharpClassifierKind::GetVisibilities() const { return CSharpAnswers(ClassKind()).visibilities; }

bool TCSharpClassifierKind::SupportsAncestor() const { return CSharpAnswers(ClassKind()).ancestor; }

// False for interfaces, whose base interfaces count as ancestors instead; GetClassDeclaration then
// leaves out the item's Interfaces text.
bool TCSharpClassifierKind::SupportsInterfaces() const { return CSharpAnswers(ClassKind()).interfaces; }

// True for interfaces alone, which lets GetClassDeclaration append their additional ancestors.
bool TCSharpClassifierKind::SupportsMultipleAncestors() const { return CSharpAnswers(ClassKind()).multipleAncestors; }

bool TCSharpClassifierKind::HasVisibilitySections() const { return CSharpAnswers(ClassKind()).visibilitySections; }

// ============================================================================
// namespaces
// ============================================================================

TVisibility TPascalNameSpaceClassifier::AdjustVisibility(TVisibility) const { return scDefault; }

// The same set as in the clModule row, so namespaces and modules accept the same members.
TCodeItems TCSharpNameSpaceClassifier::GetMemberKinds() const { return kCSharpModuleContent; }

// Published and automated become public and the rest is kept. The clModule row differs here: it
// turns protected into private.
TVisibility TCSharpNameSpaceClassifier::AdjustVisibility(TVisibility visibility) const {
  return ClampCSharpVisibility(visibility);
}

TVisibilities TCSharpNameSpaceClassifier::GetVisibilities() const { return kCSharpVisibilities; }

// ============================================================================
// the languages' classifier classes
// ============================================================================

std::shared_ptr<TClassifierKind> CreatePascalClassifier(TClassKind kind) {
  // A plain function, so that its address fits the create parameter of InstallClassifiers.
  return std::make_shared<TDelphiClassifierKind>(kind);
}

std::shared_ptr<TClassifierKind> CreateCSharpClassifier(TClassKind kind) {
  return std::make_shared<TCSharpClassifierKind>(kind);
}

namespace {

// One classifier from create for every class kind, then the namespace
// classifier and the enumeration classifier.
void InstallClassifiers(TSourceLanguage& language, std::shared_ptr<TClassifierKind> (*create)(TClassKind),
                        std::shared_ptr<TClassifierKind> namespaceClassifier) {
  // The loop includes clUndefined, so that kind gets a classifier too, one whose row allows no
  // members.
  for (int k = 0; k < kClassKindCount; ++k) {
    const auto kind = static_cast<TClassKind>(k);
    language.SetClassifier(kind, create(kind));
  }
  // Moved because the parameter is not used again; the language takes over this reference.
  language.SetNamespaceClassifier(std::move(namespaceClassifier));
  // Both languages use the same enumeration classifier type, but each call makes an object of its
  // own.
  language.SetEnumClassifier(std::make_shared<TEnumClassifier>());
}

}  // namespace

void InstallPascalClassifiers(TSourceLanguage& language) {
  InstallClassifiers(language, &CreatePascalClassifier, std::make_shared<TPascalNameSpaceClassifier>());
}

// Runs inside the TCSharpLanguage constructor, so it works through the TSourceLanguage setters and
// relies on nothing that a further derived class would set up later.
void InstallCSharpClassifiers(TSourceLanguage& language) {
  InstallClassifiers(language, &CreateCSharpClassifier, std::make_shared<TCSharpNameSpaceClassifier>());
}

}  // namespace qor
