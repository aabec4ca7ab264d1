// The vocabulary of the code model: the enumerations and sets that code
// items, languages, parsers and editors exchange, the keyword tables that turn
// those values into source text and back, the conversions between the
// model's Pascal-shaped directives and the sixteen-bit set of C# modifiers,
// the display names of the language modes and the registry base key.
//
// Every set is a TSmallSet: bit n stands for the member of ordinal n, stored
// in the smallest integer that holds it. A named set is written as the union
// of its members and ranges of members (TCodeItems::Range(ckClass,
// ckRecordHelper) | TCodeItems{ckModule}); its bits are what settings store.
//
// Everything here is a pure function of its arguments, except where a routine
// reads one of the two process-wide language modes (declared at the end; the
// language objects of SourceLanguage.h change them). The modes are atomics,
// so a background parse may read them while the main thread changes them.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <type_traits>

#include "codemodel/base/SourceLanguageKind.h"
#include "platform/rtl/classes/Classes.h"
#include "platform/rtl/classes/TypInfo.h"
#include "platform/rtl/text/String.h"

namespace qor {

// ---- sets --------------------------------------------------------------------

// A set over an enumeration of at most sizeof(Bits) * 8 members.
template <class E, class Bits>
class TSmallSet {
  static_assert(std::is_unsigned_v<Bits>);

 public:
  using Element = E;
  using BitsType = Bits;

  constexpr TSmallSet() = default;
  constexpr TSmallSet(std::initializer_list<E> items) {
    for (E e : items) bits_ = static_cast<Bits>(bits_ | Bit(e));
  }
  static constexpr TSmallSet FromBits(Bits bits) {
    TSmallSet s;
    s.bits_ = bits;
    return s;
  }
  // The members first .. last, both included, in ordinal order (empty when
  // last comes before first).
  static constexpr TSmallSet Range(E first, E last) {
    TSmallSet s;
    for (unsigned e = static_cast<unsigned>(first); e <= static_cast<unsigned>(last); ++e) s.Include(static_cast<E>(e));
    return s;
  }
  constexpr Bits ToBits() const { return bits_; }

  constexpr bool Contains(E e) const { return (bits_ & Bit(e)) != 0; }
  constexpr bool Empty() const { return bits_ == 0; }
  constexpr TSmallSet& Include(E e) {
    bits_ = static_cast<Bits>(bits_ | Bit(e));
    return *this;
  }
  constexpr TSmallSet& Exclude(E e) {
    bits_ = static_cast<Bits>(bits_ & static_cast<Bits>(~Bit(e)));
    return *this;
  }
  constexpr TSmallSet& Set(E e, bool on) { return on ? Include(e) : Exclude(e); }
  // The number of members.
  constexpr int Count() const {
    int n = 0;
    for (Bits b = bits_; b != 0; b = static_cast<Bits>(b & (b - 1))) ++n;
    return n;
  }

  friend constexpr TSmallSet operator|(TSmallSet a, TSmallSet b) {
    return FromBits(static_cast<Bits>(a.bits_ | b.bits_));
  }
  friend constexpr TSmallSet operator&(TSmallSet a, TSmallSet b) {
    return FromBits(static_cast<Bits>(a.bits_ & b.bits_));
  }
  // Set difference: the members of a that are not in b.
  friend constexpr TSmallSet operator-(TSmallSet a, TSmallSet b) {
    return FromBits(static_cast<Bits>(a.bits_ & static_cast<Bits>(~b.bits_)));
  }
  constexpr TSmallSet& operator|=(TSmallSet b) { return *this = *this | b; }
  constexpr TSmallSet& operator&=(TSmallSet b) { return *this = *this & b; }
  constexpr TSmallSet& operator-=(TSmallSet b) { return *this = *this - b; }
  friend constexpr bool operator==(TSmallSet a, TSmallSet b) { return a.bits_ == b.bits_; }
  // True when every member of this set is in other.
  constexpr bool IsSubsetOf(TSmallSet other) const { return (bits_ & static_cast<Bits>(~other.bits_)) == 0; }

  static constexpr Bits Bit(E e) { return static_cast<Bits>(Bits{1} << static_cast<unsigned>(e)); }

 private:
  Bits bits_ = 0;
};

// ---- item kinds ----------------------------------------------------------------

enum TCodeItemKind : uint8_t {
  ckNone,
  ckError,
  ckCustom,
  ckModule,
  ckModuleSection,
  ckUses,
  ckDelegate,
  ckFunctionPointer,
  ckMethodReference,
  ckQoTag,
  ckVar,
  ckNameSpace,
  ckEnum,
  ckEnumValue,
  ckUnhandledType,
  ckCodeSection,
  ckVisibility,
  ckProcedure,
  ckClass,
  ckInterface,
  ckRecord,
  ckObject,
  ckDispInterface,
  ckHelper,
  ckRecordHelper,
  ckField,
  ckMethod,
  ckProperty,
  ckEvent,
  ckResClause,
  ckVariantSection,
  ckMethodImpl
};
inline constexpr int kCodeItemKindCount = 32;

// "ckNone", "ckError" ...: the kinds' names, as settings store them.
inline constexpr StringView kCodeItemKindNames[] = {u"ckNone",
                                                    u"ckError",
                                                    u"ckCustom",
                                                    u"ckModule",
                                                    u"ckModuleSection",
                                                    u"ckUses",
                                                    u"ckDelegate",
                                                    u"ckFunctionPointer",
                                                    u"ckMethodReference",
                                                    u"ckQoTag",
                                                    u"ckVar",
                                                    u"ckNameSpace",
                                                    u"ckEnum",
                                                    u"ckEnumValue",
                                                    u"ckUnhandledType",
                                                    u"ckCodeSection",
                                                    u"ckVisibility",
                                                    u"ckProcedure",
                                                    u"ckClass",
                                                    u"ckInterface",
                                                    u"ckRecord",
                                                    u"ckObject",
                                                    u"ckDispInterface",
                                                    u"ckHelper",
                                                    u"ckRecordHelper",
                                                    u"ckField",
                                                    u"ckMethod",
                                                    u"ckProperty",
                                                    u"ckEvent",
                                                    u"ckResClause",
                                                    u"ckVariantSection",
                                                    u"ckMethodImpl"};
static_assert(std::size(kCodeItemKindNames) == kCodeItemKindCount);
inline constexpr TTypeInfo TypeInfoTCodeItemKind = EnumTypeInfo(u"TCodeItemKind", kCodeItemKindNames);
inline constexpr TTypeInfo TypeInfoTCodeItems = SetTypeInfo(u"TCodeItems", TypeInfoTCodeItemKind);

using TCodeItems = TSmallSet<TCodeItemKind, uint32_t>;

// ckClass .. ckRecordHelper.
inline constexpr TCodeItems kClassLikeKinds = TCodeItems::Range(ckClass, ckRecordHelper);
// The procedural types: delegates, function pointers and method references.
inline constexpr TCodeItems kProceduralTypeKinds = TCodeItems::Range(ckDelegate, ckMethodReference);
// The members of a class-like kind that are no type: field .. resolution
// clause.
inline constexpr TCodeItems kClassMemberKinds = TCodeItems::Range(ckField, ckResClause);
// The kinds whose children GetItems descends into: module, namespace,
// enumeration and the class-like kinds.
inline constexpr TCodeItems kContainerKinds = TCodeItems{ckModule, ckNameSpace, ckEnum} | kClassLikeKinds;
// What the editors treat as one entity: delegate kinds, enumerations,
// routines, the class-like kinds, fields, methods, properties, events,
// resolution clauses and method implementations.
inline constexpr TCodeItems kEntityKinds =
    kProceduralTypeKinds | TCodeItems{ckEnum, ckProcedure, ckMethodImpl} | kClassLikeKinds | kClassMemberKinds;
// Every kind.
inline constexpr TCodeItems kAllKinds = TCodeItems::Range(ckNone, ckMethodImpl);

constexpr bool IsClassLikeKind(TCodeItemKind k) { return kClassLikeKinds.Contains(k); }
constexpr bool IsContainerKind(TCodeItemKind k) { return kContainerKinds.Contains(k); }
constexpr bool IsEntityKind(TCodeItemKind k) { return kEntityKinds.Contains(k); }
// The routines: stand-alone procedures, methods and method implementations.
constexpr bool IsRoutineKind(TCodeItemKind k) { return k == ckProcedure || k == ckMethod || k == ckMethodImpl; }

// The published name of a kind ("ckClass").
String CodeItemKindName(TCodeItemKind kind);
// The kind's name for the user: the published name without its "ck"
// ("Class", "Method", "Procedure", "Property", "MethodImpl").
String CodeItemKindDisplayName(TCodeItemKind kind);

// ---- visibilities ----------------------------------------------------------------

// C# items use ordinals 0-5 with the meanings of the kCS... constants below.
enum TVisibility : uint8_t {
  scDefault,
  scStrictPrivate,
  scPrivate,
  scStrictProtected,
  scProtected,
  scPublic,
  scPublished,
  scAutomated
};
using TVisibilities = TSmallSet<TVisibility, uint8_t>;
// scDefault .. scAutomated.
inline constexpr TVisibilities kAllVisibilities = TVisibilities::Range(scDefault, scAutomated);
// The two visibilities Delphi 7 lacks.
inline constexpr TVisibilities kStrictVisibilities = {scStrictPrivate, scStrictProtected};

inline constexpr TVisibility kCSDefault = scDefault;              // 0: no modifier
inline constexpr TVisibility kCSPrivate = scStrictPrivate;        // 1
inline constexpr TVisibility kCSInternal = scPrivate;             // 2
inline constexpr TVisibility kCSProtected = scStrictProtected;    // 3
inline constexpr TVisibility kCSProtectedInternal = scProtected;  // 4
inline constexpr TVisibility kCSPublic = scPublic;                // 5

// The published names of the visibilities and their type.
inline constexpr StringView kVisibilityNames[] = {u"scDefault",         u"scStrictPrivate", u"scPrivate",
                                                  u"scStrictProtected", u"scProtected",     u"scPublic",
                                                  u"scPublished",       u"scAutomated"};
static_assert(std::size(kVisibilityNames) == scAutomated + 1);
inline constexpr TTypeInfo TypeInfoTVisibility = EnumTypeInfo(u"TVisibility", kVisibilityNames);

String VisibilityName(TVisibility v);  // "scPublic"

// ---- class kinds and directives -------------------------------------------------

enum TClassKind : uint8_t {
  clUndefined,
  clClass,
  clInterface,
  clRecord,
  clObject,
  clDispInterface,
  clHelper,
  clRecordHelper,
  clModule
};
inline constexpr int kClassKindCount = 9;

// hdUnimplemented is Free Pascal's; a parsed source that has it keeps it.
enum THintDirective : uint8_t { hdDeprecated, hdPlatform, hdLibrary, hdExperimental, hdUnimplemented };
using THintDirectives = TSmallSet<THintDirective, uint8_t>;

enum TClassDirective : uint8_t {
  cldAbstract,
  cldPureAbstract,
  cldSealed,
  cldReintroduce,
  cldUnsafe,
  cldPacked,
  cldStatic,
  cldPartial,
  cldForward
};
using TClassDirectives = TSmallSet<TClassDirective, uint16_t>;

enum TEnumDirective : uint8_t { eoReintroduce, eoFlags };
using TEnumDirectives = TSmallSet<TEnumDirective, uint8_t>;

enum TDelegateDirective : uint8_t { doReintroduce, doUnsafe };
using TDelegateDirectives = TSmallSet<TDelegateDirective, uint8_t>;

// ---- routines ------------------------------------------------------------------

// mkFunction, mkOperator and mkMethod have a result type (function-like).
enum TMethodKind : uint8_t { mkConstructor, mkDestructor, mkProcedure, mkFunction, mkOperator, mkMethod };
using TMethodKinds = TSmallSet<TMethodKind, uint8_t>;

constexpr bool IsFunctionLikeKind(TMethodKind k) { return k == mkFunction || k == mkOperator || k == mkMethod; }

enum TBindingKind : uint8_t { bkStatic, bkVirtual, bkAbstract, bkOverride, bkDynamic, bkMessage };
using TBindingKinds = TSmallSet<TBindingKind, uint8_t>;

enum TCSMethodBinding : uint8_t {
  csmbUndefined,
  csmbNonVirtual,
  csmbVirtual,
  csmbOverride,
  csmbStatic,
  csmbAbstract,
  csmbOverrideAbstract,
  csmbOverrideSealed
};

enum TCallConvention : uint8_t { ccDefault, ccRegister, ccPascal, ccCDecl, ccStdCall, ccExport, ccSafeCall, ccFar };
// The published names of the calling conventions and their type.
inline constexpr StringView kCallConventionNames[] = {u"ccDefault", u"ccRegister", u"ccPascal",   u"ccCDecl",
                                                      u"ccStdCall", u"ccExport",   u"ccSafeCall", u"ccFar"};
static_assert(std::size(kCallConventionNames) == ccFar + 1);
inline constexpr TTypeInfo TypeInfoTCallConvention = EnumTypeInfo(u"TCallConvention", kCallConventionNames);

enum TMethodDirective : uint8_t {
  pdForward,
  pdExternal,
  pdOverload,
  pdUnsafe,
  pdInline,
  pdDelayed,
  pdVirtual,
  pdDynamic,
  pdAbstract,
  pdMessage,
  pdOverride,
  pdStatic,
  pdReintroduce,
  pdSealed,
  pdPartial,
  pdClassMethod,
  pdAsync,
  pdLocked,
  pdEmpty
};
using TMethodDirectives = TSmallSet<TMethodDirective, uint32_t>;

// ---- fields and properties ---------------------------------------------------------

enum TFieldDirective : uint8_t { foReintroduce, foReadOnly, foVolatile, foUnsafe };
using TFieldDirectives = TSmallSet<TFieldDirective, uint8_t>;

enum TFieldKind : uint8_t { fkInstance, fkStatic, fkConst, fkResourceString };
using TFieldKinds = TSmallSet<TFieldKind, uint8_t>;

enum TPropertyDirective : uint8_t {
  prArray,
  prDefaultArray,
  prIndex,
  prStored,
  prReadOnly,
  prWriteOnly,
  prStatic,
  prVirtual,
  prOverride,
  prAbstract,
  prExternal,
  prReintroduce,
  prSealed,
  prUnsafe,
  prAutoImplemented,
  prNotify
};
using TPropertyDirectives = TSmallSet<TPropertyDirective, uint16_t>;

enum TDefaultSpecifier : uint8_t { dsUnspecified, dsDefault, dsNoDefault };

// TRWAccess is the subrange rwNone .. rwMethod.
enum TRWAccessEx : uint8_t { rwNone, rwField, rwMethod, rwCustom };
using TRWAccess = TRWAccessEx;

enum TInterfaceRoot : uint8_t { irIInterface, irIUnknown, irUnspecified };

// ---- modules and sections -------------------------------------------------------------

enum TModuleType : uint8_t { mtNone, mtUnknown, mtProgram, mtUnit, mtLibrary, mtPackage };
enum TModuleSectionKind : uint8_t { msInterface, msImplementation, msInitialization, msFinalization };
enum TCodeSectionKind : uint8_t {
  cskUndefined,
  cskVar,
  cskClassVar,
  cskConst,
  cskResourceString,
  cskType,
  cskLabel,
  cskThreadVar
};

enum TClassItemWarning : uint8_t { cwRegion, cwDirective, cwAttribute, cwIrregularMetaData };
using TClassItemWarnings = TSmallSet<TClassItemWarning, uint8_t>;

String ModuleTypeName(TModuleType t);  // "mtUnit"

// ---- editor ids -------------------------------------------------------------------------

// The editor ids the code items answer (TEditable::EditorId): the entity
// editor registered for an id edits the items that name it.
enum TCodeItemEditorId : uint16_t {
  eidRoutine = 20,    // a stand-alone routine (Pascal)
  eidClass = 21,      // classes, interfaces, records and the other class-like types
  eidField = 22,      // fields, constants, variables
  eidMethod = 23,     // methods (Pascal)
  eidProperty = 24,   // properties and events (Pascal)
  eidResClause = 25,  // a method resolution clause
  eidModule = 26,
  eidDelegate = 27,  // procedural types (Pascal)
  eidCSharpMethod = 29,
  eidCSharpProperty = 30,
  eidCSharpClass = 31,
  eidCSharpDelegate = 32,
};

// ---- language modes -------------------------------------------------------------------

// Ordinals 16 and 17 are the .NET modes; "from" and "after" compare ordinals.
enum TDelphiLanguageMode : int32_t {
  dlmDelphi7Win32,
  dlmDelphi9Win32,
  dlmDelphi10Win32,
  dlmD2009Win32,
  dlmD2010Win32,
  dlmDelphiXEWin32,
  dlmDelphiXE2Win32,
  dlmDelphiXE3Win32,
  dlmDelphiXE4Win32,
  dlmDelphiXE5Win32,
  dlmDelphiXE6Win32,
  dlmDelphiXE7Win32,
  dlmDelphiXE8Win32,
  dlmDelphiXE9Win32,
  dlmDelphi10_1Win32,
  dlmDelphi10_2Win32,
  dlmDelphiDotNet,
  dlmDelphiDotNet2
};
inline constexpr int kDelphiLanguageModeCount = 18;

enum TCSharpLanguageMode : int32_t { clmCSharp1, clmCSharp2, clmCSharp3, clmCSharp4, clmCSharp5 };
inline constexpr int kCSharpLanguageModeCount = 5;

// The modes at start-up.
inline constexpr TDelphiLanguageMode kDefaultDelphiLanguageMode = dlmDelphi10_1Win32;
inline constexpr TCSharpLanguageMode kDefaultCSharpLanguageMode = clmCSharp5;

constexpr bool IsDotNetMode(TDelphiLanguageMode m) { return m == dlmDelphiDotNet || m == dlmDelphiDotNet2; }

// ---- C# modifiers -----------------------------------------------------------------

// The fifteen C# modifier words, by index; bits 10-13 are the access bits.
enum TCSModifier : uint8_t {
  csAbstract,
  csExtern,
  csNew,
  csOverride,
  csReadonly,
  csSealed,
  csStatic,
  csUnsafe,
  csVirtual,
  csVolatile,
  csInternal,
  csPrivate,
  csProtected,
  csPublic,
  csAsync
};
inline constexpr int kCSModifierCount = 15;
using TCSModifiers = TSmallSet<TCSModifier, uint16_t>;

// "internal", "private", "protected" and "public".
inline constexpr TCSModifiers kCSAccessModifiers = TCSModifiers::Range(csInternal, csPublic);
inline constexpr TCSModifiers kCSAllModifiers = TCSModifiers::Range(csAbstract, csAsync);
// "abstract", "override", "sealed", "static" and "virtual".
inline constexpr TCSModifiers kCSBindingModifiers = {csAbstract, csOverride, csSealed, csStatic, csVirtual};

// What the item filters keep: the access modifiers and these.
inline constexpr TCSModifiers kCSFieldModifierMask =
    kCSAccessModifiers | TCSModifiers{csNew, csReadonly, csStatic, csUnsafe, csVolatile};
inline constexpr TCSModifiers kCSClassModifierMask =
    kCSAccessModifiers | TCSModifiers{csAbstract, csNew, csSealed, csStatic, csUnsafe};
// C# 1 has no static classes.
inline constexpr TCSModifiers kCSClassModifierMaskCSharp1 = kCSClassModifierMask - TCSModifiers{csStatic};
inline constexpr TCSModifiers kCSEnumModifierMask = kCSAccessModifiers | TCSModifiers{csNew};
inline constexpr TCSModifiers kCSDelegateModifierMask = kCSAccessModifiers | TCSModifiers{csNew, csUnsafe};

// The default order in which modifiers are written: internal, protected,
// private, public, async, static, virtual, abstract, override, sealed, new,
// extern, readonly, volatile, unsafe.
inline constexpr TCSModifier kDefaultCSModifiersOrder[kCSModifierCount] = {
    csInternal, csProtected, csPrivate, csPublic, csAsync,    csStatic,   csVirtual, csAbstract,
    csOverride, csSealed,    csNew,     csExtern, csReadonly, csVolatile, csUnsafe};

// The modifier's word ("abstract" .. "async").
String CSModifierKeyword(TCSModifier m);

// ---- keyword tables ------------------------------------------------------------------

String VisibilityKeyword(TVisibility v);    // "default", "strict private", ...
String CSVisibilityKeyword(TVisibility v);  // 0 "default" .. 4 "protected internal", other "public"
String MethodKindKeyword(TMethodKind k);    // "constructor" .. "method"
// Abstract methods are written "virtual" with a separate abstract directive.
String BindingKindKeyword(TBindingKind k);
String CallConventionKeyword(TCallConvention c);
String HintDirectiveKeyword(THintDirective d);
// Empty for clUndefined; for C# clRecord is "struct".
String ClassKindKeyword(TClassKind k, TSourceLanguageKind language = TSourceLanguageKind::lanPascal);
StringView ModuleSectionKeyword(TModuleSectionKind k);
String ClassDirectiveKeyword(TClassDirective d);
String CodeSectionKeyword(TCodeSectionKind k);  // empty for cskUndefined
String FieldKindName(TFieldKind k);             // "Instance Field", "Static Field", "Constant", "resourcestring"
String MessageSeverityName(int severity);       // "Error", "Warning", "Information"; other values ""
String DelphiLanguageModeName(TDelphiLanguageMode m);
String CSharpLanguageModeName(TCSharpLanguageMode m);
// Clear the list and fill it with the 18 or 5 names in ordinal order, in one
// update bracket.
void GetDelphiLanguageModeNames(TStrings& strings);
void GetCSharpLanguageModeNames(TStrings& strings);

// ---- keyword to value -----------------------------------------------------------------

// The first binding kind whose keyword equals word ignoring case ("virtual"
// gives bkVirtual); false when none.
bool BindingKindFromKeyword(StringView word, TBindingKind& kind);
// "constructor", "destructor", "function", "operator", "procedure" in any
// case; false for words under six characters. Never mkMethod.
bool MethodKindFromKeyword(StringView word, TMethodKind& kind);
// The first class kind clClass .. clModule whose keyword for the language
// equals word ignoring case; clUndefined when none.
TClassKind ClassKindFromKeyword(StringView word, TSourceLanguageKind language);

// ---- kind conversions -----------------------------------------------------------------

TClassKind ClassKindOfItemKind(TCodeItemKind kind);
TCodeItemKind ItemKindOfClassKind(TClassKind kind);
TCodeSectionKind SectionKindOfFieldKind(TFieldKind kind);
// mkProcedure and mkFunction give mkMethod (the overload check's kind).
TMethodKind OverloadKindOf(TMethodKind kind);
// mkFunction and mkMethod give mkProcedure (member sorting).
TMethodKind MethodKindSortOrder(TMethodKind kind);

// ---- visibility sets, hint and class directives ----------------------------------------

// Adds strict private with private and the reverse, strict protected with
// protected and the reverse.
TVisibilities CompleteVisibilityFilter(TVisibilities set);

// The keywords of the set in ordinal order separated by separator; the
// deprecated entry carries deprecatedText (quotes included) after a blank
// when that is not empty.
String HintDirectivesText(THintDirectives set, StringView deprecatedText, StringView separator);
// The same, preceded by one blank when not empty.
String HintDirectivesSuffix(THintDirectives set, StringView deprecatedText, StringView separator);
// "abstract", else "sealed", else empty.
String ClassDirectivesText(TClassDirectives directives);

// ---- .NET multicast delegate code ----------------------------------------------------

String FormatDelegateCombine(StringView target, StringView delegateType, StringView handler);
String FormatDelegateRemove(StringView target, StringView delegateType, StringView handler);

// ---- C# modifier algebra ----------------------------------------------------------------

TVisibility VisibilityFromCSModifiers(TCSModifiers modifiers);
TCSModifiers CSModifiersFromVisibility(TVisibility visibility);
TCSMethodBinding CSBindingFromModifiers(TCSModifiers modifiers);
TCSModifiers CSModifiersFromBinding(TCSMethodBinding binding);
// Keeps one consistent binding: a private method is not virtual, abstract,
// overriding or sealed; override drops new; abstract drops extern.
void NormalizeCSMethodModifiers(TCSModifiers& modifiers);
// The rules behind the items' FilterCSModifiers. parentKind is the item kind
// of the member's owner. The method and class filters read the C# mode.
void FilterCSMethodModifiers(TCSModifiers& modifiers, TCodeItemKind parentKind, TMethodKind methodKind);
void FilterCSFieldModifiers(TCSModifiers& modifiers);
void FilterCSPropertyModifiers(TCSModifiers& modifiers, TCodeItemKind parentKind, bool isIndexer);
void FilterCSClassModifiers(TCSModifiers& modifiers);
// Enumerations keep "new" and the access bits; delegates also "unsafe".
void FilterCSEnumModifiers(TCSModifiers& modifiers);
void FilterCSDelegateModifiers(TCSModifiers& modifiers);

// ---- the process-wide language modes --------------------------------------------------

// The current modes (dlmDelphi10_1Win32 and clmCSharp5 at start). Any thread
// may read them. They change only through the language objects
// (TPascalLanguage / TCSharpLanguage::SetLanguageMode in SourceLanguage.h),
// which notify the languages' observers.
TDelphiLanguageMode DelphiLanguageMode();
TCSharpLanguageMode CSharpLanguageMode();

namespace detail {
// Raw stores used by the language objects; they notify nobody.
void StoreDelphiLanguageMode(TDelphiLanguageMode mode);
void StoreCSharpLanguageMode(TCSharpLanguageMode mode);
}  // namespace detail

}  // namespace qor
