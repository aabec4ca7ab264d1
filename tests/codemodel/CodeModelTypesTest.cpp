#include "codemodel/base/CodeModelTypes.h"

#include <gtest/gtest.h>

#include <vector>

#include "codemodel/language/CSharpLanguage.h"
#include "codemodel/language/SourceLanguage.h"
#include "foundation/stores/SettingsKey.h"
#include "platform/rtl/classes/Classes.h"

namespace qor {
namespace {

// Restores the process-wide modes a test changes.
class ModeGuard {
 public:
  // Both modes are read in the initializer list, before InitSourceLanguages runs in the body, so
  // the destructor returns to the state from before the guard existed. Declare the guard ahead of
  // the first mode change in a test.
  ModeGuard() : delphi_(DelphiLanguageMode()), csharp_(CSharpLanguageMode()) { InitSourceLanguages(); }
  ~ModeGuard() {
    SetDelphiLanguageMode(delphi_);
    SetCSharpLanguageMode(csharp_);
  }

 private:
  TDelphiLanguageMode delphi_;
  TCSharpLanguageMode csharp_;
};

// Builds a set from C# keywords. A word that CSModifierFromKeyword does not know fails the running
// test and is named in the message. Order and repetition of the words have no effect on the
// resulting set.
TCSModifiers Words(std::initializer_list<const Char*> words) {
  TCSModifiers set;
  for (const Char* w : words) {
    TCSModifier m;
    EXPECT_TRUE(TCSharpLanguage::CSModifierFromKeyword(w, m)) << ToUtf8(w);
    set.Include(m);
  }
  return set;
}

// Prints a set from the lowest bit to the highest, so equal sets give equal text however they were
// built: protected plus internal reads "internal protected". Comparing texts instead of sets makes
// a failed expectation readable.
String Text(TCSModifiers set) {
  String text;
  for (int i = 0; i < 16; ++i) {
    if ((set.ToBits() >> i) & 1) {
      if (!text.empty()) text += u' ';
      // Bits from kCSModifierCount upwards have no keyword. They are printed under a label of
      // their own, so a stray bit makes the comparison fail instead of disappearing from the text.
      text += i < kCSModifierCount ? CSModifierKeyword(static_cast<TCSModifier>(i)) : String(u"bit15");
    }
  }
  return text;
}

// ---- kind groups -------------------------------------------------------------

TEST(CodeModelTypes, KindGroupsAreTheListedOrdinals) {
  // Rebuilds a mask from plain ordinals, without the enum names, so that moving an enumerator
  // breaks the comparison: mask({3}) is 8. The shifted 1 is unsigned because ordinal 31 needs the
  // top bit.
  auto mask = [](std::initializer_list<int> ordinals) {
    uint32_t bits = 0;
    for (int o : ordinals) bits |= uint32_t{1} << o;
    return bits;
  };
  EXPECT_EQ(kClassLikeKinds.ToBits(), mask({18, 19, 20, 21, 22, 23, 24}));
  EXPECT_EQ(kContainerKinds.ToBits(), mask({3, 11, 12, 18, 19, 20, 21, 22, 23, 24}));
  EXPECT_EQ(kEntityKinds.ToBits(), mask({6, 7, 8, 12, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 31}));
  // Kinds are stored as bits of a 32-bit word, so ordinal 31 is the last one that fits. A further
  // kind would need wider storage.
  EXPECT_EQ(static_cast<int>(ckMethodImpl), 31);
  EXPECT_EQ(static_cast<int>(dlmDelphiDotNet), 16);
  EXPECT_TRUE(IsEntityKind(ckMethodImpl));
  // ckVariantSection has ordinal 30, the one gap between 29 and 31 in the entity list above. It
  // guards against someone turning that list into a plain range.
  EXPECT_FALSE(IsEntityKind(ckVariantSection));
  EXPECT_TRUE(IsContainerKind(ckNameSpace));
  EXPECT_FALSE(IsContainerKind(ckProcedure));
}

// Each mask is tied down twice, by its keywords and by its number. The words show which modifier
// is meant, while the number also catches two modifiers swapping their bits, which the word lists
// alone would follow without complaint.
TEST(CodeModelTypes, CSModifierMasksMatchTheirWordLists) {
  EXPECT_EQ(kCSAccessModifiers, Words({u"internal", u"private", u"protected", u"public"}));
  EXPECT_EQ(kCSFieldModifierMask, Words({u"new", u"readonly", u"static", u"unsafe", u"volatile"}) | kCSAccessModifiers);
  EXPECT_EQ(kCSClassModifierMask, Words({u"abstract", u"new", u"sealed", u"static", u"unsafe"}) | kCSAccessModifiers);
  // Differs from the mask above by static alone: 0x3CE5 without 0x40 is 0x3CA5.
  // FilterCSClassModifiers chooses between the two by language mode.
  EXPECT_EQ(kCSClassModifierMaskCSharp1, Words({u"abstract", u"new", u"sealed", u"unsafe"}) | kCSAccessModifiers);
  EXPECT_EQ(kCSEnumModifierMask, Words({u"new"}) | kCSAccessModifiers);
  EXPECT_EQ(kCSDelegateModifierMask, Words({u"new", u"unsafe"}) | kCSAccessModifiers);
  EXPECT_EQ(kCSBindingModifiers, Words({u"abstract", u"override", u"sealed", u"static", u"virtual"}));
  EXPECT_EQ(kCSFieldModifierMask.ToBits(), 0x3ED4);
  EXPECT_EQ(kCSClassModifierMask.ToBits(), 0x3CE5);
  EXPECT_EQ(kCSClassModifierMaskCSharp1.ToBits(), 0x3CA5);
  EXPECT_EQ(kCSEnumModifierMask.ToBits(), 0x3C04);
  EXPECT_EQ(kCSDelegateModifierMask.ToBits(), 0x3C84);
}

TEST(CodeModelTypes, SmallSetOperations) {
  TVisibilities set{scPrivate, scPublic};
  // scPrivate is bit 2 and scPublic bit 5, so the set holds 0x04 + 0x20 = 0x24.
  EXPECT_EQ(set.ToBits(), 0x24);
  EXPECT_EQ(set.Count(), 2);
  // Include and Exclude work on the set itself and can be chained. Adding scAutomated (0x80) and
  // taking away scPrivate (0x04) turns 0x24 into 0xA0.
  set.Include(scAutomated).Exclude(scPrivate);
  EXPECT_EQ(set.ToBits(), 0xA0);
  EXPECT_EQ((TVisibilities{scPublic, scPublished} - TVisibilities{scPublished}), TVisibilities{scPublic});
  EXPECT_TRUE(TVisibilities{scPublic}.IsSubsetOf(set));
  EXPECT_TRUE(TCodeItems{ckMethodImpl}.Contains(ckMethodImpl));
  // The highest bit has to survive as an unsigned value; with signed storage the same pattern
  // would be negative.
  EXPECT_EQ(TCodeItems{ckMethodImpl}.ToBits(), 0x80000000u);
}

TEST(CodeModelTypes, SmallSetRangeHoldsBothEnds) {
  // Both ends belong to the range, and whatever lies between them by ordinal comes along:
  // scStrictProtected is 3, between scPrivate at 2 and scProtected at 4. Reordering the enum
  // therefore changes what a range contains.
  EXPECT_EQ(TVisibilities::Range(scPrivate, scProtected), (TVisibilities{scPrivate, scStrictProtected, scProtected}));
  EXPECT_EQ(TVisibilities::Range(scPublic, scPublic), TVisibilities{scPublic});
  // A range whose first value is above its last is empty. The ends are not swapped.
  EXPECT_TRUE(TVisibilities::Range(scPublic, scPrivate).Empty());
  // Up to the highest bit of the storage.
  EXPECT_EQ(TCodeItems::Range(ckVariantSection, ckMethodImpl).ToBits(), 0xC0000000u);
  // All 32 bits are in use here. In C++ a shift of a 32-bit value by 32 is undefined, so a full
  // range cannot be computed as (1 << 32) - 1 in that width.
  EXPECT_EQ(kAllKinds.ToBits(), 0xFFFFFFFFu);
  EXPECT_EQ(kAllVisibilities.ToBits(), 0xFF);
  EXPECT_EQ(TCSModifiers::Range(csAbstract, csAsync).Count(), kCSModifierCount);
}

// ---- keyword tables -------------------------------------------------------------

TEST(CodeModelTypes, KeywordTables) {
  // Indexed by the ordinal of TVisibility, so the entries have to stay in enum order.
  const std::vector<String> visibility = {u"default",   u"strict private", u"private",   u"strict protected",
                                          u"protected", u"public",         u"published", u"automated"};
  for (int v = 0; v < 8; ++v) EXPECT_EQ(VisibilityKeyword(static_cast<TVisibility>(v)), visibility[v]);

  // The strict Pascal levels take the plain C# words, and the non-strict ones the wider C# level:
  // strict private becomes private, private becomes internal, strict protected becomes protected,
  // protected becomes protected internal. The last three ordinals share public, so this table
  // cannot be inverted.
  const std::vector<String> csVisibility = {u"default", u"private", u"internal", u"protected", u"protected internal",
                                            u"public",  u"public",  u"public"};
  for (int v = 0; v < 8; ++v) EXPECT_EQ(CSVisibilityKeyword(static_cast<TVisibility>(v)), csVisibility[v]);

  EXPECT_EQ(MethodKindKeyword(mkConstructor), u"constructor");
  EXPECT_EQ(MethodKindKeyword(mkMethod), u"method");
  // Pascal declares an abstract method as virtual and adds abstract as a separate directive, so
  // the keyword for the binding itself is virtual.
  EXPECT_EQ(BindingKindKeyword(bkAbstract), u"virtual");
  EXPECT_EQ(BindingKindKeyword(bkMessage), u"message");
  EXPECT_EQ(CallConventionKeyword(ccSafeCall), u"safecall");
  EXPECT_EQ(HintDirectiveKeyword(hdExperimental), u"experimental");
  EXPECT_EQ(HintDirectiveKeyword(hdUnimplemented), u"unimplemented");
  EXPECT_EQ(ModuleSectionKeyword(msFinalization), u"finalization");
  EXPECT_EQ(ClassDirectiveKeyword(cldReintroduce), u"new");
  EXPECT_EQ(CodeSectionKeyword(cskUndefined), u"");
  EXPECT_EQ(CodeSectionKeyword(cskClassVar), u"class var");
  EXPECT_EQ(CodeSectionKeyword(cskThreadVar), u"threadvar");
  EXPECT_EQ(FieldKindName(fkInstance), u"Instance Field");
  EXPECT_EQ(FieldKindName(fkStatic), u"Static Field");
  EXPECT_EQ(FieldKindName(fkConst), u"Constant");
  EXPECT_EQ(FieldKindName(fkResourceString), u"resourcestring");
  EXPECT_EQ(MessageSeverityName(0), u"Error");
  EXPECT_EQ(MessageSeverityName(1), u"Warning");
  EXPECT_EQ(MessageSeverityName(2), u"Information");
  // Numbers outside 0 to 2 give an empty name on both sides of the range, so callers may pass an
  // unknown severity.
  EXPECT_EQ(MessageSeverityName(3), u"");
  EXPECT_EQ(MessageSeverityName(-1), u"");
}

// The keyword for a class kind depends on the language: clRecord is record in Pascal and struct in
// C#. Kinds without a C# word of their own, such as clDispInterface, keep the Pascal one.
TEST(CodeModelTypes, ClassKindKeywordsPerLanguage) {
  const TSourceLanguageKind pas = TSourceLanguageKind::lanPascal;
  const TSourceLanguageKind cs = TSourceLanguageKind::lanCSharp;
  EXPECT_EQ(ClassKindKeyword(clUndefined, pas), u"");
  EXPECT_EQ(ClassKindKeyword(clRecord, pas), u"record");
  EXPECT_EQ(ClassKindKeyword(clRecord, cs), u"struct");
  EXPECT_EQ(ClassKindKeyword(clRecordHelper, pas), u"record helper");
  EXPECT_EQ(ClassKindKeyword(clDispInterface, cs), u"dispinterface");

  struct Case {
    const Char* word;
    TSourceLanguageKind language;
    TClassKind expected;
  };
  // The way back ignores case in both languages but demands the whole word and the right language.
  // So "Class" is found for C#, "Struct" is unknown in Pascal, and "classes" does not match
  // through its beginning. An unknown or empty word gives clUndefined.
  const Case cases[] = {
      {u"struct", cs, clRecord},  {u"Struct", pas, clUndefined},    {u"record", cs, clUndefined},
      {u"RECORD", pas, clRecord}, {u"class helper", pas, clHelper}, {u"Class", cs, clClass},
      {u"module", pas, clModule}, {u"", pas, clUndefined},          {u"classes", pas, clUndefined},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ClassKindFromKeyword(c.word, c.language), c.expected) << ToUtf8(c.word);
  }
}

TEST(CodeModelTypes, LanguageModeNames) {
  EXPECT_EQ(DelphiLanguageModeName(dlmDelphi7Win32), u"Delphi 7 win32");
  EXPECT_EQ(DelphiLanguageModeName(dlmDelphi9Win32), u"Delphi 2005 win32");
  EXPECT_EQ(DelphiLanguageModeName(dlmDelphiXE2Win32), u"Delphi XE2 win32/64");
  EXPECT_EQ(DelphiLanguageModeName(dlmDelphiXE9Win32), u"Delphi 10 Seattle");
  EXPECT_EQ(DelphiLanguageModeName(dlmDelphiDotNet2), u"Delphi.Net 2");
  EXPECT_EQ(CSharpLanguageModeName(clmCSharp3), u"C# version 3");

  TStringList list;
  // The old entry has to be gone afterwards: the count of 18 below would be 19 if the names were
  // appended.
  list.Add(u"stale");
  int changes = 0;
  // Counts notifications. Clearing the list and adding 18 names without BeginUpdate and EndUpdate
  // around them would fire many times.
  list.OnChange = [&](TObject*) { ++changes; };
  GetDelphiLanguageModeNames(list);
  EXPECT_EQ(changes, 1);  // one update bracket
  ASSERT_EQ(list.Count(), 18);
  EXPECT_EQ(list[0], u"Delphi 7 win32");
  EXPECT_EQ(list[17], u"Delphi.Net 2");
  // Reuses the list that still holds 18 Delphi names, so the count of 5 shows again that the
  // content is replaced.
  GetCSharpLanguageModeNames(list);
  ASSERT_EQ(list.Count(), 5);
  EXPECT_EQ(list[4], u"C# version 5");
}

// ---- keyword to value -------------------------------------------------------------

TEST(CodeModelTypes, BindingKindFromKeyword) {
  TBindingKind kind = bkMessage;
  EXPECT_TRUE(BindingKindFromKeyword(u"VIRTUAL", kind));
  EXPECT_EQ(kind, bkVirtual);
  EXPECT_TRUE(BindingKindFromKeyword(u"Dynamic", kind));
  EXPECT_EQ(kind, bkDynamic);
  kind = bkMessage;
  // abstract is refused as a binding word, in line with BindingKindKeyword, which writes
  // bkAbstract as virtual.
  EXPECT_FALSE(BindingKindFromKeyword(u"abstract", kind));
  EXPECT_FALSE(BindingKindFromKeyword(u"", kind));
  EXPECT_EQ(kind, bkMessage);
}

TEST(CodeModelTypes, MethodKindFromKeyword) {
  struct Case {
    const Char* word;
    bool found;
    TMethodKind kind;
  };
  // Whole words in any case are accepted. Beginnings ("funct"), extensions ("functions") and words
  // with something in front ("xfunction") are refused, and so is "method", although
  // MethodKindKeyword produces it for mkMethod.
  const Case cases[] = {
      {u"function", true, mkFunction},
      {u"FUNCTION", true, mkFunction},
      {u"Function", true, mkFunction},
      {u"constructor", true, mkConstructor},
      {u"Destructor", true, mkDestructor},
      {u"operator", true, mkOperator},
      {u"procedure", true, mkProcedure},
      {u"method", false, mkMethod},
      {u"Proc", false, mkMethod},
      {u"funct", false, mkMethod},
      {u"functions", false, mkMethod},
      {u"xfunction", false, mkMethod},
      {u"", false, mkMethod},
  };
  for (const Case& c : cases) {
    // Starting from mkMethod lets the refused rows prove that the argument stays untouched, since
    // they expect the same value afterwards.
    TMethodKind kind = mkMethod;
    EXPECT_EQ(MethodKindFromKeyword(c.word, kind), c.found) << ToUtf8(c.word);
    EXPECT_EQ(kind, c.kind) << ToUtf8(c.word);
  }
}

TEST(CodeModelTypes, KindConversions) {
  // Walks the class kinds by number from clClass to clRecordHelper and demands that each survives
  // the trip to an item kind and back. A kind inserted between those ends is covered without a
  // change here, but both conversions must know it.
  for (int k = clClass; k <= clRecordHelper; ++k) {
    const auto classKind = static_cast<TClassKind>(k);
    EXPECT_EQ(ClassKindOfItemKind(ItemKindOfClassKind(classKind)), classKind);
  }
  EXPECT_EQ(ItemKindOfClassKind(clRecordHelper), ckRecordHelper);
  EXPECT_EQ(ItemKindOfClassKind(clModule), ckModule);
  EXPECT_EQ(ItemKindOfClassKind(clUndefined), ckNone);
  EXPECT_EQ(ClassKindOfItemKind(ckModule), clModule);
  // Item kinds that are no class kind, such as fields and enums, come back as clUndefined and not
  // as a nearby value.
  EXPECT_EQ(ClassKindOfItemKind(ckField), clUndefined);
  EXPECT_EQ(ClassKindOfItemKind(ckEnum), clUndefined);

  EXPECT_EQ(SectionKindOfFieldKind(fkInstance), cskVar);
  EXPECT_EQ(SectionKindOfFieldKind(fkStatic), cskClassVar);
  EXPECT_EQ(SectionKindOfFieldKind(fkConst), cskConst);
  EXPECT_EQ(SectionKindOfFieldKind(fkResourceString), cskResourceString);

  // Both arrays are indexed by the ordinal of TMethodKind. Constructors, destructors and operators
  // stand for themselves. Procedures, functions and methods fall together, as mkMethod when
  // overloads are compared and as mkProcedure when methods are sorted.
  const TMethodKind overload[] = {mkConstructor, mkDestructor, mkMethod, mkMethod, mkOperator, mkMethod};
  const TMethodKind sortOrder[] = {mkConstructor, mkDestructor, mkProcedure, mkProcedure, mkOperator, mkProcedure};
  for (int k = mkConstructor; k <= mkMethod; ++k) {
    EXPECT_EQ(OverloadKindOf(static_cast<TMethodKind>(k)), overload[k]);
    EXPECT_EQ(MethodKindSortOrder(static_cast<TMethodKind>(k)), sortOrder[k]);
  }
}

TEST(CodeModelTypes, CompleteVisibilityFilter) {
  struct Case {
    TVisibilities in, out;
  };
  // Having either the strict or the plain form of private or protected pulls in its partner, in
  // both directions. {scProtected, scStrictPrivate} thus grows to four members, while public,
  // published and automated have no partner and pass unchanged.
  const Case cases[] = {
      {{}, {}},
      {{scPrivate}, {scPrivate, scStrictPrivate}},
      {{scStrictPrivate}, {scPrivate, scStrictPrivate}},
      {{scStrictProtected, scPublic}, {scProtected, scStrictProtected, scPublic}},
      {{scProtected, scStrictPrivate}, {scProtected, scStrictProtected, scPrivate, scStrictPrivate}},
      {{scPublished, scAutomated}, {scPublished, scAutomated}},
  };
  for (const Case& c : cases) EXPECT_EQ(CompleteVisibilityFilter(c.in), c.out) << int(c.in.ToBits());
}

TEST(CodeModelTypes, HintAndClassDirectiveTexts) {
  // The message belongs to deprecated and stands right after it, ahead of the separator. Without
  // hdDeprecated it is dropped, as the platform and experimental case shows.
  EXPECT_EQ(HintDirectivesText({hdDeprecated, hdLibrary}, u"'Use Bar'", u"; "), u"deprecated 'Use Bar'; library");
  // Directives come out in a fixed order, not in the order the set was written: library and
  // deprecated give "deprecated library".
  EXPECT_EQ(HintDirectivesText({hdLibrary, hdDeprecated}, u"", u" "), u"deprecated library");
  EXPECT_EQ(HintDirectivesText({hdPlatform, hdExperimental}, u"'x'", u"; "), u"platform; experimental");
  EXPECT_EQ(HintDirectivesText({}, u"'x'", u"; "), u"");
  // The suffix form puts the separator in front, so it can be appended to a declaration directly.
  // An empty set yields nothing at all, not a lone blank.
  EXPECT_EQ(HintDirectivesSuffix({hdPlatform}, u"", u" "), u" platform");
  EXPECT_EQ(HintDirectivesSuffix({}, u"", u" "), u"");

  // At most one word is produced: abstract wins over sealed, and packed, static and pure abstract
  // add no text.
  EXPECT_EQ(ClassDirectivesText({cldAbstract, cldSealed}), u"abstract");
  EXPECT_EQ(ClassDirectivesText({cldSealed, cldPacked}), u"sealed");
  EXPECT_EQ(ClassDirectivesText({cldPacked, cldStatic, cldPureAbstract}), u"");
}

// The field name appears twice, as the target and as the first operand, because combining or
// removing delegates returns a new delegate that has to be assigned back.
TEST(CodeModelTypes, DelegateCombineAndRemove) {
  EXPECT_EQ(FormatDelegateCombine(u"FOnClick", u"TNotifyEvent", u"Value"),
            u"FOnClick := TNotifyEvent(System.Delegate.Combine(System.Delegate(@FOnClick), "
            u"System.Delegate(@Value)));");
  EXPECT_EQ(FormatDelegateRemove(u"FOnClick", u"TNotifyEvent", u"Value"),
            u"FOnClick := TNotifyEvent(System.Delegate.Remove(System.Delegate(@FOnClick), "
            u"System.Delegate(@Value)));");
}

TEST(CodeModelTypes, SettingsBaseKey) {
  // The root of the key depends on the version: 13 and 19 share one, 12 lies under another. The
  // number is always written with ".0" in these keys.
  EXPECT_EQ(SettingsBaseKey(13), u"Software\\Orvel Software\\Qor\\13.0");
  EXPECT_EQ(SettingsBaseKey(19), u"Software\\Orvel Software\\Qor\\19.0");
  EXPECT_EQ(SettingsBaseKey(12), u"Software\\Torvanelle\\Ravon\\12.0");
}

// ---- C# visibility and binding -------------------------------------------------------

TEST(CodeModelTypesCSModifiers, VisibilityFromAndToModifiers) {
  struct Case {
    std::initializer_list<const Char*> words;
    int visibility;
  };
  // public wins over private, and private over protected; protected with internal is a level of
  // its own, 4. Without an access word the result is 0, whatever other modifiers are set.
  const Case fromModifiers[] = {
      {{}, 0},
      {{u"static", u"virtual"}, 0},
      {{u"private"}, 1},
      {{u"internal"}, 2},
      {{u"protected"}, 3},
      {{u"protected", u"internal"}, 4},
      {{u"public"}, 5},
      {{u"public", u"private"}, 5},
      {{u"private", u"protected"}, 1},
  };
  for (const Case& c : fromModifiers) {
    EXPECT_EQ(static_cast<int>(VisibilityFromCSModifiers(Words(c.words))), c.visibility)
        << ToUtf8(Text(Words(c.words)));
  }
  // Visibility 4 needs two modifiers. They read "internal protected" because Text prints in bit
  // order, not in the usual C# order. Ordinals 5 to 7 all become public, so published and
  // automated do not survive a round trip.
  const std::vector<String> toModifiers = {u"",       u"private", u"internal", u"protected", u"internal protected",
                                           u"public", u"public",  u"public"};
  for (int v = 0; v < 8; ++v) EXPECT_EQ(Text(CSModifiersFromVisibility(static_cast<TVisibility>(v))), toModifiers[v]);
}

TEST(CodeModelTypesCSModifiers, BindingFromAndToModifiers) {
  struct Case {
    std::initializer_list<const Char*> words;
    TCSMethodBinding binding;
  };
  // Contradictory sets are settled by precedence: abstract beats sealed, virtual beats override,
  // and override beats static. sealed alone already counts as csmbOverrideSealed, since in C# a
  // method can be sealed only together with override.
  const Case cases[] = {
      {{}, csmbNonVirtual},
      {{u"public", u"new"}, csmbNonVirtual},
      {{u"abstract"}, csmbAbstract},
      {{u"abstract", u"override"}, csmbOverrideAbstract},
      {{u"abstract", u"sealed"}, csmbAbstract},
      {{u"sealed"}, csmbOverrideSealed},
      {{u"virtual", u"override"}, csmbVirtual},
      {{u"override", u"static"}, csmbOverride},
      {{u"static"}, csmbStatic},
  };
  for (const Case& c : cases) EXPECT_EQ(CSBindingFromModifiers(Words(c.words)), c.binding);

  // The way back writes the complete form, so sealed returns as "override sealed". Undefined and
  // non-virtual both give an empty set and cannot be told apart afterwards.
  const std::pair<TCSMethodBinding, const Char*> back[] = {
      {csmbUndefined, u""},
      {csmbNonVirtual, u""},
      {csmbVirtual, u"virtual"},
      {csmbOverride, u"override"},
      {csmbStatic, u"static"},
      {csmbAbstract, u"abstract"},
      {csmbOverrideAbstract, u"abstract override"},
      {csmbOverrideSealed, u"override sealed"},
  };
  for (const auto& [binding, text] : back) EXPECT_EQ(Text(CSModifiersFromBinding(binding)), text);
}

// Input and expected modifiers of one case. An initializer_list does not own its words, so a case
// must not outlive the table it was written in.
struct ModifierCase {
  std::initializer_list<const Char*> in;
  std::initializer_list<const Char*> out;
};

TEST(CodeModelTypesCSModifiers, NormalizeMethodModifiers) {
  // A private method loses virtual and abstract but keeps extern and static. Next to override, new
  // disappears. {sealed, new} ends as {override, sealed}, because sealed implies override and
  // override in turn removes new. abstract pushes out extern, and virtual pushes out static.
  const ModifierCase cases[] = {
      {{u"private", u"virtual"}, {u"private"}},
      {{u"private", u"abstract", u"extern"}, {u"private", u"extern"}},
      {{u"private", u"static"}, {u"private", u"static"}},
      {{u"override", u"new"}, {u"override"}},
      {{u"abstract", u"extern"}, {u"abstract"}},
      {{u"sealed", u"new"}, {u"override", u"sealed"}},
      {{u"public", u"static", u"virtual"}, {u"public", u"virtual"}},
      {{u"new", u"virtual", u"unsafe"}, {u"new", u"virtual", u"unsafe"}},
      {{u"abstract", u"override", u"new"}, {u"abstract", u"override"}},
      {{u"protected", u"async"}, {u"protected", u"async"}},
  };
  for (const ModifierCase& c : cases) {
    TCSModifiers m = Words(c.in);
    // Works in place, so the message below builds the input again from the case instead of
    // printing m.
    NormalizeCSMethodModifiers(m);
    EXPECT_EQ(Text(m), Text(Words(c.out))) << "from " << ToUtf8(Text(Words(c.in)));
  }
}

// ---- the filters, one table each ---------------------------------------------------------

TEST(CodeModelTypesCSFilters, FieldKeepsMask3ED4) {
  // The second row empties the set completely: the filter only takes bits away and does not supply
  // a default access modifier.
  const ModifierCase cases[] = {
      {{u"abstract", u"extern", u"new", u"override", u"readonly", u"sealed", u"static", u"unsafe", u"virtual",
        u"volatile", u"internal", u"private", u"protected", u"public", u"async"},
       {u"new", u"readonly", u"static", u"unsafe", u"volatile", u"internal", u"private", u"protected", u"public"}},
      {{u"abstract", u"virtual", u"override", u"sealed", u"extern", u"async"}, {}},
      {{u"public", u"readonly"}, {u"public", u"readonly"}},
  };
  for (const ModifierCase& c : cases) {
    TCSModifiers m = Words(c.in);
    FilterCSFieldModifiers(m);
    EXPECT_EQ(Text(m), Text(Words(c.out)));
  }
  // Starting from the full set makes the remaining bits equal to the mask itself, which the word
  // rows cannot prove for combinations they do not list.
  TCSModifiers all = kCSAllModifiers;
  FilterCSFieldModifiers(all);
  EXPECT_EQ(all.ToBits(), 0x3ED4);
}

// The filter reads the current C# mode on each call. static stays from C# 2 on, the version that
// introduced static classes, and goes in C# 1.
TEST(CodeModelTypesCSFilters, ClassKeepsMask3CE5AndInCSharp1Mask3CA5) {
  ModeGuard guard;
  struct Case {
    TCSharpLanguageMode mode;
    std::initializer_list<const Char*> in;
    std::initializer_list<const Char*> out;
  };
  // The filter is a pure mask and settles no conflicts: static and abstract stay side by side,
  // unlike in NormalizeCSMethodModifiers.
  const Case cases[] = {
      {clmCSharp5, {u"public", u"static", u"sealed", u"virtual", u"readonly"}, {u"public", u"static", u"sealed"}},
      {clmCSharp2, {u"static", u"abstract", u"async"}, {u"static", u"abstract"}},
      {clmCSharp1, {u"public", u"static", u"sealed", u"unsafe"}, {u"public", u"sealed", u"unsafe"}},
      {clmCSharp1, {u"new", u"abstract", u"extern"}, {u"new", u"abstract"}},
  };
  for (const Case& c : cases) {
    SetCSharpLanguageMode(c.mode);
    TCSModifiers m = Words(c.in);
    FilterCSClassModifiers(m);
    EXPECT_EQ(Text(m), Text(Words(c.out))) << "mode " << int(c.mode);
  }
  for (auto [mode, mask] :
       {std::pair{clmCSharp5, 0x3CE5}, std::pair{clmCSharp2, 0x3CE5}, std::pair{clmCSharp1, 0x3CA5}}) {
    SetCSharpLanguageMode(mode);
    TCSModifiers all = kCSAllModifiers;
    FilterCSClassModifiers(all);
    EXPECT_EQ(all.ToBits(), mask) << "mode " << int(mode);
  }
}

TEST(CodeModelTypesCSFilters, EnumKeepsMask3C04) {
  // What stays is new (0x04) and the four access modifiers (0x3C00), together 0x3C04.
  const ModifierCase cases[] = {
      {{u"new", u"public", u"unsafe", u"static"}, {u"new", u"public"}},
      {{u"internal", u"sealed"}, {u"internal"}},
  };
  for (const ModifierCase& c : cases) {
    TCSModifiers m = Words(c.in);
    FilterCSEnumModifiers(m);
    EXPECT_EQ(Text(m), Text(Words(c.out)));
  }
  TCSModifiers all = kCSAllModifiers;
  FilterCSEnumModifiers(all);
  EXPECT_EQ(all.ToBits(), 0x3C04);
}

TEST(CodeModelTypesCSFilters, DelegateKeepsMask3C84) {
  // Same as for enums plus unsafe (0x80), as a delegate's signature may contain pointers: 0x3C04 +
  // 0x80 = 0x3C84.
  const ModifierCase cases[] = {
      {{u"new", u"public", u"unsafe", u"static"}, {u"new", u"public", u"unsafe"}},
      {{u"private", u"virtual", u"async"}, {u"private"}},
  };
  for (const ModifierCase& c : cases) {
    TCSModifiers m = Words(c.in);
    FilterCSDelegateModifiers(m);
    EXPECT_EQ(Text(m), Text(Words(c.out)));
  }
  TCSModifiers all = kCSAllModifiers;
  FilterCSDelegateModifiers(all);
  EXPECT_EQ(all.ToBits(), 0x3C84);
}

TEST(CodeModelTypesCSFilters, MethodRulesByOwnerAndKind) {
  ModeGuard guard;
  // Set explicitly because one row below expects async to stay, which an older mode would remove.
  SetCSharpLanguageMode(clmCSharp5);
  struct Case {
    TCodeItemKind owner;
    TMethodKind kind;
    std::initializer_list<const Char*> in;
    std::initializer_list<const Char*> out;
  };
  // Owner and kind select the rule. Interface members keep new only, property accessors their
  // access words, event accessors nothing. A static constructor loses its access modifier, and a
  // destructor keeps extern and unsafe. Operators are the one case where modifiers are added:
  // static and public are forced, replacing private, even for an empty set. Struct methods lose
  // virtual, abstract and sealed.
  const Case cases[] = {
      {ckInterface, mkFunction, {u"new", u"public", u"virtual", u"static"}, {u"new"}},
      {ckProperty, mkMethod, {u"private", u"static", u"virtual", u"unsafe"}, {u"private"}},
      {ckProperty, mkMethod, {u"protected", u"internal", u"new"}, {u"protected", u"internal"}},
      {ckEvent, mkMethod, {u"private", u"static"}, {}},
      {ckClass,
       mkConstructor,
       {u"static", u"public", u"extern", u"unsafe", u"virtual"},
       {u"static", u"extern", u"unsafe"}},
      {ckClass, mkConstructor, {u"public", u"extern", u"virtual", u"new"}, {u"public", u"extern"}},
      {ckClass, mkDestructor, {u"public", u"extern", u"unsafe", u"virtual"}, {u"extern", u"unsafe"}},
      {ckClass, mkOperator, {u"extern", u"virtual", u"private"}, {u"extern", u"static", u"public"}},
      {ckClass, mkOperator, {}, {u"static", u"public"}},
      {ckRecord, mkProcedure, {u"public", u"virtual", u"abstract", u"sealed", u"override"}, {u"public", u"override"}},
      {ckClass, mkProcedure, {u"public", u"async", u"virtual"}, {u"public", u"async", u"virtual"}},
      {ckClass, mkFunction, {u"private", u"virtual", u"new"}, {u"private", u"new"}},
      {ckNone, mkFunction, {u"override", u"new", u"public"}, {u"override", u"public"}},
  };
  for (const Case& c : cases) {
    TCSModifiers m = Words(c.in);
    FilterCSMethodModifiers(m, c.owner, c.kind);
    EXPECT_EQ(Text(m), Text(Words(c.out)))
        << "owner " << int(c.owner) << " kind " << int(c.kind) << " from " << ToUtf8(Text(Words(c.in)));
  }
  // async needs the C# 5 mode.
  SetCSharpLanguageMode(clmCSharp4);
  TCSModifiers m = Words({u"public", u"async"});
  FilterCSMethodModifiers(m, ckClass, mkProcedure);
  EXPECT_EQ(Text(m), u"public");
}

// Properties follow the method rules with differences: async never stays, and struct properties
// lose virtual, sealed and abstract. With ckNone as owner, override still removes new.
TEST(CodeModelTypesCSFilters, PropertyRules) {
  struct Case {
    TCodeItemKind owner;
    bool indexer;
    std::initializer_list<const Char*> in;
    std::initializer_list<const Char*> out;
  };
  const Case cases[] = {
      {ckInterface, false, {u"new", u"public", u"static"}, {u"new"}},
      {ckClass, false, {u"public", u"async", u"static"}, {u"public", u"static"}},
      {ckClass, true, {u"public", u"static", u"virtual"}, {u"public", u"virtual"}},
      {ckRecord, false, {u"public", u"virtual", u"sealed", u"abstract"}, {u"public"}},
      // abstract and virtual both set: the normalisation keeps abstract and
      // virtual comes back.
      {ckClass, false, {u"protected", u"abstract", u"virtual"}, {u"protected", u"abstract", u"virtual"}},
      {ckClass, false, {u"private", u"override", u"new"}, {u"private", u"new"}},
      {ckNone, false, {u"public", u"override", u"new"}, {u"public", u"override"}},
  };
  for (const Case& c : cases) {
    TCSModifiers m = Words(c.in);
    FilterCSPropertyModifiers(m, c.owner, c.indexer);
    EXPECT_EQ(Text(m), Text(Words(c.out))) << "owner " << int(c.owner) << " from " << ToUtf8(Text(Words(c.in)));
  }
}

}  // namespace
}  // namespace qor
