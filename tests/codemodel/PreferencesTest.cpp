/*
 * Checks the code style preferences held for the source languages and once globally: their
 * defaults, the names built from prefixes and case rules, the properties derived from others, and
 * what is written to and read from the registry. Values are read through typed accessors or, by
 * published name, as text through Prop. The instances and the language objects are shared state,
 * so the fixture frees the instances around a test and holds a guard for the languages. The
 * registry suite builds on that fixture and adds a key named after the running test.
 */
#include "codemodel/language/Preferences.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>
#include <vector>

#include "codemodel/language/CSharpLanguage.h"
#include "codemodel/language/SourceLanguage.h"
#include "foundation/core/UserQuestions.h"
#include "foundation/stores/ObjectAccess.h"
#include "platform/os/Registry.h"
#include "platform/rtl/classes/Classes.h"
#include "platform/rtl/system/SysUtils.h"
#include "platform/ui/base/Dialogs.h"
#include "tests/codemodel/LanguageStateGuard.h"

namespace qor {
namespace {

// Reads a property through its published name, the way a generic editor or the registry code sees
// it. A name that can't be read fails the test without stopping it and gives an empty text.
String Prop(TPreferences& prefs, StringView name) {
  String value;
  EXPECT_TRUE(GetPublishedProp(&prefs, name, value)) << ToUtf8(String(name));
  return value;
}

// Every test starts with fresh preferences.
class PreferencesTest : public ::testing::Test {
 protected:
  // Freeing beforehand as well drops instances that other code in the same process may have
  // created and changed.
  void SetUp() override { FreeAllPreferences(); }
  void TearDown() override { FreeAllPreferences(); }

  // Fetches the instance anew on a call. A reference kept from it dangles after
  // FreeAllPreferences, so tests that free have to call this again.
  TPreferences& Pascal() { return LanguagePreferences(TSourceLanguageKind::lanPascal); }
  TPreferences& CSharp() { return LanguagePreferences(TSourceLanguageKind::lanCSharp); }

 private:
  // As a member it is made before SetUp and destroyed after TearDown, so the preferences are freed
  // before the guard goes. Tests below call DoneSourceLanguages or change the language mode and
  // don't put that back themselves.
  test::LanguageStateGuard languages_;
};

// ---- defaults and instances -------------------------------------------------------------

TEST_F(PreferencesTest, DefaultsOfEveryPublishedPropertyPerLanguage) {
  // The C# instance takes its modifier order from the language object, so the expected text is
  // read from there and not spelled out.
  const String csOrder = CSharpLanguage()->GetModifiersOrder();
  struct Case {
    const Char* name;
    String pascal;
    String csharp;
  };
  // Some rows depend on one another: "_AutoModuleNameFmt" is AutoModuleNameFormat with "[Class]"
  // for "%s", and EmptyInterfaceRoot is True where InterfaceRoot is irUnspecified. A change of one
  // default means changing its partner too.
  const std::vector<Case> cases = {
      {u"AccessVisibility", u"scPrivate", u"scStrictPrivate"},
      {u"ApplyPropCats", u"False", u"False"},
      {u"AutoDeriveModuleName", u"False", u"False"},
      {u"AutoModuleNameFormat", u"%ss", u"%s"},
      {u"_AutoModuleNameFmt", u"[Class]s", u"[Class]"},
      {u"ClassPrefix", u"T", u""},
      {u"DefaultReadAccess", u"rwField", u"rwMethod"},
      {u"DefaultWriteAccess", u"rwField", u"rwMethod"},
      {u"EmptyInterfaceRoot", u"False", u"True"},
      {u"EventDispatchBinding", u"bkStatic", u"bkStatic"},
      {u"EventDispatchPrefix", u"", u"Do"},
      {u"EventDispatchVisibility", u"scProtected", u"scStrictProtected"},
      {u"EventhandlerVisibility", u"scPrivate", u"scStrictPrivate"},
      {u"FieldParamPrefix", u"A", u"A"},
      {u"InstrumentedMethods", u"False", u"False"},
      {u"InterfacePrefix", u"I", u"I"},
      {u"InterfaceRoot", u"irIInterface", u"irUnspecified"},
      {u"IntfCallConvention", u"ccStdCall", u"ccStdCall"},
      {u"ModifiersOrder", u"", csOrder},
      {u"MulticastAddPrefix", u"add_", u"add_"},
      {u"MulticastMethodVisibility", u"scPublic", u"scPublic"},
      {u"MulticastRemovePrefix", u"remove_", u"remove_"},
      {u"MulticastUsesEventVisibility", u"True", u"True"},
      {u"NewMethodSnippet", u"", u""},
      {u"PropBinding", u"csmbNonVirtual", u"csmbNonVirtual"},
      {u"PropConstWriteParam", u"True", u"True"},
      {u"PropExtWriteCode", u"False", u"False"},
      {u"PropReadCode", u"True", u"True"},
      {u"PropReadSnippet", u"Read Code", u"Read Code"},
      {u"PropStateField", u"False", u"True"},
      {u"PropWriteCode", u"True", u"True"},
      {u"PropWriteParam", u"Value", u"Value"},
      {u"PropWriteSnippet", u"Write Code", u"Ext. Write Code"},
      {u"ReadMethodPrefix", u"Get", u"Get"},
      {u"ShowEmptyParamLists", u"False", u"True"},
      {u"StateFieldCase", u"sfcUnchanged", u"sfcCamelCase"},
      {u"StateFieldPrefix", u"F", u""},
      {u"StateFieldVisibility", u"scPrivate", u"scStrictPrivate"},
      {u"StructPrefix", u"T", u""},
      {u"UsingInModule", u"True", u"True"},
      {u"WriteMethodPrefix", u"Set", u"Set"},
  };
  // The table covers every published property, and nothing else is published.
  const auto published = GetPropList(TPreferences::StaticClassInfo(), tkAny);
  // Equal sizes here and the lookup of each name in the loop together show that the table and the
  // published properties match, as long as no name is listed twice. A newly published property
  // fails here until it gets a row.
  ASSERT_EQ(published.size(), cases.size());
  TPreferences& undefinedKind = LanguagePreferences(TSourceLanguageKind::lanUndefined);
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(String(c.name)));
    ASSERT_NE(GetPropInfo(TPreferences::StaticClassInfo(), c.name), nullptr);
    EXPECT_EQ(Prop(Pascal(), c.name), c.pascal);
    // The global instance and the one for lanUndefined start with the Pascal defaults.
    EXPECT_EQ(Prop(GlobalPreferences(), c.name), c.pascal);
    EXPECT_EQ(Prop(undefinedKind, c.name), c.pascal);
    EXPECT_EQ(Prop(CSharp(), c.name), c.csharp);
  }
  // A stored visibility has a Pascal name as text and a C# constant in code: what the table shows
  // as scStrictPrivate is kCSPrivate, and scStrictProtected is kCSProtected.
  EXPECT_EQ(CSharp().AccessVisibility(), kCSPrivate);
  EXPECT_EQ(CSharp().EventDispatchVisibility(), kCSProtected);
  EXPECT_EQ(CSharp().MulticastMethodVisibility(), kCSPublic);
}

TEST_F(PreferencesTest, InstancesAreCreatedOnceAndFreedExplicitly) {
  TPreferences& pascal = Pascal();
  EXPECT_EQ(&pascal, &LanguagePreferences(TSourceLanguageKind::lanPascal));
  EXPECT_EQ(pascal.Language(), TSourceLanguageKind::lanPascal);
  EXPECT_EQ(CSharp().Language(), TSourceLanguageKind::lanCSharp);
  TPreferences& undefinedKind = LanguagePreferences(TSourceLanguageKind::lanUndefined);
  EXPECT_EQ(undefinedKind.Language(), TSourceLanguageKind::lanUndefined);
  // A kind outside the known ones shares the instance of lanUndefined.
  EXPECT_EQ(&LanguagePreferences(static_cast<TSourceLanguageKind>(7)), &undefinedKind);
  EXPECT_NE(&undefinedKind, &pascal);

  TPreferences& global = GlobalPreferences();
  EXPECT_EQ(&global, &GlobalPreferences());
  EXPECT_NE(&global, &pascal);
  EXPECT_TRUE(global.IsNeutral());
  EXPECT_FALSE(pascal.IsNeutral());
  // The global instance reports Pascal as its language although it is not the Pascal instance;
  // IsNeutral is what tells the two apart.
  EXPECT_EQ(global.Language(), TSourceLanguageKind::lanPascal);

  // Both get a value that differs from the default T, so an instance that survived the freeing
  // would show. The two references must not be used after it.
  pascal.SetClassPrefix(u"C");
  global.SetClassPrefix(u"G");
  FreeAllPreferences();
  EXPECT_EQ(Pascal().ClassPrefix(), u"T");
  EXPECT_EQ(GlobalPreferences().ClassPrefix(), u"T");
  // Frees the two instances that the checks above have just created again.
  FreeAllPreferences();
  FreeAllPreferences();  // nothing left to free
}

TEST_F(PreferencesTest, SetLanguageAndForceWriteAccessorsActOnlyOnChange) {
  TPreferences prefs;
  EXPECT_EQ(prefs.Language(), TSourceLanguageKind::lanUndefined);
  prefs.SetLanguage(TSourceLanguageKind::lanCSharp);
  // Changing the language applies its defaults, and the class prefix is empty in C#.
  EXPECT_EQ(prefs.ClassPrefix(), u"");
  prefs.SetClassPrefix(u"C");
  prefs.SetLanguage(TSourceLanguageKind::lanCSharp);  // unchanged: the defaults are not applied again
  EXPECT_EQ(prefs.ClassPrefix(), u"C");

  // Both values are the opposite of what forcing sets, so its effect can be seen.
  prefs.SetPropWriteCode(false);
  prefs.SetDefaultWriteAccess(rwNone);
  // Turning it on moves the write access from rwNone to rwMethod and switches both write code
  // options on.
  prefs.SetForceWriteAccessors(true);
  EXPECT_EQ(prefs.DefaultWriteAccess(), rwMethod);
  EXPECT_TRUE(prefs.PropWriteCode());
  EXPECT_TRUE(prefs.PropExtWriteCode());
  prefs.SetDefaultWriteAccess(rwField);
  prefs.SetForceWriteAccessors(true);  // unchanged: the user's choice stays
  EXPECT_EQ(prefs.DefaultWriteAccess(), rwField);
  // Turning it off takes nothing back: PropExtWriteCode stays true and the write access stays as
  // last set.
  prefs.SetForceWriteAccessors(false);
  EXPECT_FALSE(prefs.ForceWriteAccessors());
  EXPECT_EQ(prefs.DefaultWriteAccess(), rwField);
  EXPECT_TRUE(prefs.PropExtWriteCode());
}

TEST_F(PreferencesTest, ForceWriteAccessorsAllForcesTheLanguageInstancesOnly) {
  // SetUp has freed the instances, so the call has to create the ones it forces.
  ForceWriteAccessorsAll();
  for (auto kind :
       {TSourceLanguageKind::lanUndefined, TSourceLanguageKind::lanPascal, TSourceLanguageKind::lanCSharp}) {
    TPreferences& prefs = LanguagePreferences(kind);
    EXPECT_TRUE(prefs.ForceWriteAccessors());
    EXPECT_EQ(prefs.DefaultWriteAccess(), rwMethod);
    EXPECT_TRUE(prefs.PropExtWriteCode());
    EXPECT_TRUE(prefs.PropWriteCode());
  }
  // The order counts because setting a language applies its defaults, and the C# default of
  // PropExtWriteCode is False. Done after forcing, it would undo part of it.
  EXPECT_EQ(CSharp().Language(), TSourceLanguageKind::lanCSharp);  // given its language before forcing
  EXPECT_EQ(CSharp().StateFieldCase(), sfcCamelCase);
  // The global instance is left out and keeps its defaults.
  EXPECT_FALSE(GlobalPreferences().ForceWriteAccessors());
  EXPECT_EQ(GlobalPreferences().DefaultWriteAccess(), rwField);
}

// ---- names --------------------------------------------------------------------------

TEST_F(PreferencesTest, StateFieldAndFieldParamNames) {
  struct Case {
    TSourceLanguageKind language;
    String prefix;  // StateFieldPrefix
    TStateFieldCase fieldCase;
    const Char* input;
    const Char* stateField;  // StateFieldName(input)
    const Char* stripped;    // StripStateFieldPrefix(input)
    const Char* param;       // FieldParamName(input)
  };
  const auto pas = TSourceLanguageKind::lanPascal;
  const auto cs = TSourceLanguageKind::lanCSharp;
  // A state field is prefix plus name, with no look at a prefix already there: FCount becomes
  // FFCount. C# first drops the qualifier and applies the case, so IList.Count gives count.
  // Stripping removes the prefix when an upper-case letter follows: FCount gives Count, while Flag
  // and a lone F stay. In C# it also raises the first letter, so count gives Count. The parameter
  // name is "A" plus the stripped name in all rows.
  const std::vector<Case> cases = {
      {pas, u"F", sfcUnchanged, u"Count", u"FCount", u"Count", u"ACount"},
      {pas, u"F", sfcUnchanged, u"FCount", u"FFCount", u"Count", u"ACount"},
      // Its F is not followed by an upper-case letter.
      {pas, u"F", sfcUnchanged, u"Flag", u"FFlag", u"Flag", u"AFlag"},
      {pas, u"F", sfcUnchanged, u"F", u"FF", u"F", u"AF"},
      {pas, u"F", sfcUnchanged, u"F\u00c4rger", u"FF\u00c4rger", u"\u00c4rger", u"A\u00c4rger"},
      // Case-sensitive prefix; Pascal never re-cases or unqualifies.
      {pas, u"F", sfcUnchanged, u"fCount", u"FfCount", u"fCount", u"AfCount"},
      {pas, u"F", sfcCamelCase, u"IFoo.Count", u"FIFoo.Count", u"IFoo.Count", u"AIFoo.Count"},
      {pas, u"", sfcUnchanged, u"Count", u"Count", u"Count", u"ACount"},
      {cs, u"", sfcCamelCase, u"Count", u"count", u"Count", u"ACount"},
      {cs, u"", sfcCamelCase, u"count", u"count", u"Count", u"ACount"},
      {cs, u"", sfcCamelCase, u"IList.Count", u"count", u"IList.Count", u"AIList.Count"},
      {cs, u"", sfcCamelCase, u"\u00c4pfel", u"\u00c4pfel", u"\u00c4pfel", u"A\u00c4pfel"},  // camel case: A-Z only
      {cs, u"_", sfcCamelCase, u"Count", u"_count", u"Count", u"ACount"},
      {cs, u"_", sfcCamelCase, u"_Count", u"__Count", u"Count", u"ACount"},
      {cs, u"m_", sfcLowerCase, u"MyCount", u"m_mycount", u"MyCount", u"AMyCount"},
      {cs, u"m_", sfcLowerCase, u"m_Count", u"m_m_count", u"Count", u"ACount"},
      {cs, u"", sfcUpperCase, u"MyCount\u00e4", u"MYCOUNT\u00c4", u"MyCount\u00e4", u"AMyCount\u00e4"},
      {cs, u"", sfcUnchanged, u"Ns.MyCount", u"MyCount", u"Ns.MyCount", u"ANs.MyCount"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(String(c.input)) + " / " + ToUtf8(c.prefix));
    TPreferences prefs;
    // The language comes first, because setting it applies defaults that would overwrite the
    // prefix and the case.
    prefs.SetLanguage(c.language);
    prefs.SetStateFieldPrefix(c.prefix);
    prefs.SetStateFieldCase(c.fieldCase);
    EXPECT_EQ(prefs.StateFieldName(c.input), c.stateField);
    EXPECT_EQ(prefs.StripStateFieldPrefix(c.input), c.stripped);
    EXPECT_EQ(prefs.FieldParamName(c.input), c.param);
  }
  // The defaults of the language instances.
  EXPECT_EQ(Pascal().StateFieldName(u"Count"), u"FCount");
  EXPECT_EQ(CSharp().StateFieldName(u"Count"), u"count");
  EXPECT_EQ(Pascal().FieldParamName(u"FCount"), u"ACount");
  EXPECT_EQ(Pascal().FieldParamName(u"Flag"), u"AFlag");
  // Without the language objects the C# names are still unqualified.
  DoneSourceLanguages();
  EXPECT_EQ(CSharp().StateFieldName(u"IList.Count"), u"count");
}

// ---- derived properties ------------------------------------------------------------------

TEST_F(PreferencesTest, AutoModuleNameFmtRoundTrips) {
  struct Case {
    const Char* written;  // to _AutoModuleNameFmt
    const Char* format;   // AutoModuleNameFormat afterwards
  };
  // In "100%[Class]" the literal "%" is doubled for the format and the placeholder becomes "%s",
  // which gives "100%%%s". Of two placeholders the second stays plain text, since the format
  // receives a single class name.
  const std::vector<Case> cases = {
      {u"[Class]Utils", u"%sUtils"}, {u"[Class]", u"%s"},
      {u"My[Class]s", u"My%ss"},     {u"[Class][Class]", u"%s[Class]"},  // only the first is the placeholder
      {u"Utils", u"Utils"},          {u"", u""},
      {u"100%[Class]", u"100%%%s"},                             // other "%" are kept as text
      {u"[Class]%s%d", u"%s%%s%%d"}, {u"[class]", u"[class]"},  // the placeholder is case-sensitive
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(String(c.written)));
    TPreferences prefs;
    // Written by published name, as an editor or a stored value would do it; the text is converted
    // and lands in AutoModuleNameFormat.
    ASSERT_TRUE(SetPublishedProp(&prefs, u"_AutoModuleNameFmt", c.written));
    EXPECT_EQ(prefs.AutoModuleNameFormat(), c.format);
    // Reading turns the format back, so the user sees what was typed and no doubled "%".
    EXPECT_EQ(prefs.AutoModuleNameFmt(), c.written);
  }
  // A format that was stored by hand and cannot be applied reads as it is.
  TPreferences prefs;
  // One class name can't fill these: "%d" wants a number, "%s%s" wants two arguments and "%" is
  // incomplete.
  for (const Char* bad : {u"%d", u"%s%s", u"%"}) {
    prefs.SetAutoModuleNameFormat(bad);
    EXPECT_EQ(prefs.AutoModuleNameFmt(), bad);
  }
}

TEST_F(PreferencesTest, EmptyInterfaceRootFollowsInterfaceRoot) {
  TPreferences prefs;
  // A named root, so the derived flag reads false.
  prefs.SetInterfaceRoot(irIUnknown);
  EXPECT_FALSE(prefs.EmptyInterfaceRoot());
  prefs.SetEmptyInterfaceRoot(false);  // unchanged: IUnknown stays
  EXPECT_EQ(prefs.InterfaceRoot(), irIUnknown);
  prefs.SetEmptyInterfaceRoot(true);
  EXPECT_EQ(prefs.InterfaceRoot(), irUnspecified);
  EXPECT_TRUE(prefs.EmptyInterfaceRoot());
  prefs.SetEmptyInterfaceRoot(false);
  // Leaving the empty state gives irIInterface. The irIUnknown from before is not remembered,
  // since InterfaceRoot is the one value behind both properties.
  EXPECT_EQ(prefs.InterfaceRoot(), irIInterface);
}

TEST_F(PreferencesTest, VisibilitiesAreReadAdjustedToTheLanguage) {
  TPreferences& pascal = Pascal();
  TPreferences& global = GlobalPreferences();
  TPreferences& cs = CSharp();
  // Strict visibilities are stored here so that the mode changes below have something to adjust.
  pascal.SetAccessVisibility(scStrictPrivate);
  pascal.SetStateFieldVisibility(scStrictProtected);
  global.SetAccessVisibility(scStrictPrivate);
  cs.SetStateFieldVisibility(kCSPrivate);

  SetDelphiLanguageMode(dlmDelphi10_1Win32);
  EXPECT_EQ(pascal.AccessVisibility(), scStrictPrivate);
  EXPECT_EQ(pascal.StateFieldVisibility(), scStrictProtected);

  // Delphi 7 has no strict visibilities.
  SetDelphiLanguageMode(dlmDelphi7Win32);
  // The adjustment happens on reading: scStrictPrivate is given as scPrivate and scStrictProtected
  // as scProtected, while the stored values stay strict, as the end of this test shows.
  EXPECT_EQ(pascal.AccessVisibility(), scPrivate);
  EXPECT_EQ(pascal.StateFieldVisibility(), scProtected);
  EXPECT_EQ(global.AccessVisibility(), scPrivate);
  // Reading by published name gives the adjusted value too, and not the stored one.
  EXPECT_EQ(Prop(pascal, u"AccessVisibility"), u"scPrivate");
  // The C# numbers keep their C# meaning whatever the Pascal mode.
  EXPECT_EQ(cs.AccessVisibility(), kCSPrivate);
  EXPECT_EQ(cs.StateFieldVisibility(), kCSPrivate);
  // Visibilities C# does not have are brought into its range.
  cs.SetAccessVisibility(scPublished);
  EXPECT_EQ(cs.AccessVisibility(), kCSPublic);
  cs.SetStateFieldVisibility(scPublished);
  EXPECT_EQ(cs.StateFieldVisibility(), scPublished);  // as stored in the C# instance

  // Without language objects the values read as stored.
  DoneSourceLanguages();
  // The adjustment needs the language objects; without them the strict values from the start of
  // the test reappear.
  EXPECT_EQ(pascal.AccessVisibility(), scStrictPrivate);
  EXPECT_EQ(pascal.StateFieldVisibility(), scStrictProtected);
}

TEST_F(PreferencesTest, ModifiersOrderIsTheCSharpLanguagesInTheCSharpInstance) {
  TPreferences& cs = CSharp();
  EXPECT_EQ(cs.ModifiersOrder(), CSharpLanguage()->GetModifiersOrder());
  // The C# instance passes the text on to the language, which completes a partial order with the
  // modifiers not named.
  cs.SetModifiersOrder(u"static public");
  const String expected = CSharpLanguage()->GetModifiersOrder();
  // The 20 characters are "async ", "static " and "public " with 6, 7 and 7. The language has put
  // async in front of the two words given.
  EXPECT_EQ(expected.substr(0, 20), u"async static public ");
  EXPECT_EQ(cs.ModifiersOrder(), expected);
  // A change made through the language shows in the preferences.
  CSharpLanguage()->SetModifiersOrder(u"private");
  EXPECT_EQ(Prop(cs, u"ModifiersOrder"), CSharpLanguage()->GetModifiersOrder());

  // Elsewhere it is a plain text that leaves the language alone.
  const String languageOrder = CSharpLanguage()->GetModifiersOrder();
  TPreferences& pascal = Pascal();
  pascal.SetModifiersOrder(u"public static");
  EXPECT_EQ(pascal.ModifiersOrder(), u"public static");
  TPreferences& global = GlobalPreferences();
  // Giving the global instance the language C# does not make it the C# instance: its order remains
  // a text of its own.
  global.SetLanguage(TSourceLanguageKind::lanCSharp);
  global.SetModifiersOrder(u"new");
  EXPECT_EQ(global.ModifiersOrder(), u"new");
  // Neither of the two writes above has reached the language.
  EXPECT_EQ(CSharpLanguage()->GetModifiersOrder(), languageOrder);

  // A C# instance made before the language objects exist starts from the
  // default order.
  DoneSourceLanguages();
  // Freeing comes after the language objects are gone, so the next call has to build its C#
  // instance without them.
  FreeAllPreferences();
  EXPECT_EQ(CSharp().ModifiersOrder(), test::DefaultModifiersOrderText());
}

TEST_F(PreferencesTest, InterfacePrefixIsSafeToReadFromAnotherThread) {
  // Created before the thread starts, so the test is about reading and writing the prefix and not
  // about creating the instance.
  TPreferences& prefs = Pascal();
  std::atomic<bool> stop{false};
  std::atomic<int> bad{0};
  std::thread reader([&] {
    while (!stop.load()) {
      const String prefix = LanguagePreferences(TSourceLanguageKind::lanPascal).InterfacePrefix();
      if (prefix != u"I" && prefix != u"Intf") bad.fetch_add(1);
    }
  });
  // The last round has i = 1999, an odd number, so the prefix ends as I, which the final check
  // relies on.
  for (int i = 0; i < 2000; ++i) prefs.SetInterfacePrefix(i % 2 ? u"I" : u"Intf");
  stop.store(true);
  reader.join();
  EXPECT_EQ(bad.load(), 0);
  EXPECT_EQ(prefs.InterfacePrefix(), u"I");
}

TEST_F(PreferencesTest, FirstUseFromSeveralThreadsCreatesOneInstance) {
  // A slot for each thread, sized beforehand: the threads write to different elements and the
  // vector does not grow, so no lock is needed.
  std::vector<TPreferences*> seen(4, nullptr);
  std::vector<std::thread> threads;
  for (size_t i = 0; i < seen.size(); ++i) {
    // The index is captured by value, because the loop changes it while the threads run.
    threads.emplace_back([&seen, i] { seen[i] = &LanguagePreferences(TSourceLanguageKind::lanPascal); });
  }
  for (auto& t : threads) t.join();
  // Compared after all threads are joined. SetUp had freed the instances, so the first use did
  // happen in the threads.
  for (TPreferences* p : seen) EXPECT_EQ(p, &Pascal());
}

// ---- the registry ----------------------------------------------------------------------

class PreferencesRegistryTest : public PreferencesTest {
 protected:
  // Gives the test an empty key named after it, so tests don't see each other's values. A failed
  // assertion here keeps the test body from running.
  void SetUp() override {
    PreferencesTest::SetUp();
    key_ = u"\\Software\\QorTest\\Preferences\\" +
           FromUtf8(::testing::UnitTest::GetInstance()->current_test_info()->name());
    TRegistry reg;
    // Values left by an earlier run would otherwise turn up in the sets of names compared below.
    reg.DeleteKey(key_);
    ASSERT_TRUE(reg.OpenKey(key_, true));
  }

  // Names of the values under a subkey of the test's key. A subkey that can't be opened gives an
  // empty set, the same as one without values.
  std::set<String> ValueNames(const String& subkey) {
    TRegistry reg;
    std::set<String> result;
    if (!reg.OpenKeyReadOnly(key_ + u"\\" + subkey)) return result;
    TStringList names;
    reg.GetValueNames(names);
    for (int i = 0; i < names.Count(); ++i) result.insert(names[i]);
    return result;
  }

  String key_;
};

TEST_F(PreferencesRegistryTest, StoredRulesDecideWhatIsWritten) {
  // Written for every case of the table, forced or not. "_AutoModuleNameFmt" is in none of the
  // sets; it is derived from AutoModuleNameFormat, which is stored instead.
  const std::set<String> always = {u"AccessVisibility",      u"ClassPrefix",
                                   u"DefaultReadAccess",     u"DefaultWriteAccess",
                                   u"EmptyInterfaceRoot",    u"EventDispatchBinding",
                                   u"EventDispatchPrefix",   u"EventDispatchVisibility",
                                   u"FieldParamPrefix",      u"InterfacePrefix",
                                   u"InterfaceRoot",         u"IntfCallConvention",
                                   u"MulticastAddPrefix",    u"MulticastMethodVisibility",
                                   u"MulticastRemovePrefix", u"MulticastUsesEventVisibility",
                                   u"PropConstWriteParam",   u"PropExtWriteCode",
                                   u"PropReadCode",          u"PropReadSnippet",
                                   u"PropStateField",        u"PropWriteCode",
                                   u"PropWriteParam",        u"PropWriteSnippet",
                                   u"ReadMethodPrefix",      u"StateFieldPrefix",
                                   u"StateFieldVisibility",  u"StructPrefix",
                                   u"WriteMethodPrefix"};
  struct Case {
    TSourceLanguageKind language;
    bool forced;
    std::set<String> extra;
  };
  // Forcing the write accessors changes the extras. Pascal loses four of its five, keeps
  // ShowEmptyParamLists and gains EventhandlerVisibility; C# keeps ModifiersOrder and
  // StateFieldCase and gains EventhandlerVisibility and UsingInModule.
  const std::vector<Case> cases = {
      {TSourceLanguageKind::lanPascal,
       false,
       {u"ApplyPropCats", u"AutoDeriveModuleName", u"AutoModuleNameFormat", u"InstrumentedMethods",
        u"ShowEmptyParamLists"}},
      {TSourceLanguageKind::lanPascal, true, {u"EventhandlerVisibility", u"ShowEmptyParamLists"}},
      {TSourceLanguageKind::lanUndefined, true, {u"EventhandlerVisibility", u"ShowEmptyParamLists"}},
      {TSourceLanguageKind::lanCSharp,
       false,
       {u"ApplyPropCats", u"AutoDeriveModuleName", u"AutoModuleNameFormat", u"InstrumentedMethods", u"ModifiersOrder",
        u"NewMethodSnippet", u"PropBinding", u"StateFieldCase"}},
      // The C# page edits the modifier order, so it is written while forced too.
      {TSourceLanguageKind::lanCSharp,
       true,
       {u"EventhandlerVisibility", u"ModifiersOrder", u"StateFieldCase", u"UsingInModule"}},
  };
  int n = 0;
  for (const Case& c : cases) {
    // Labels a failure with the kind times ten plus 1 when forced.
    SCOPED_TRACE(static_cast<int>(c.language) * 10 + c.forced);
    TPreferences prefs;
    // The language is set before forcing, since its defaults would otherwise replace the forced
    // values.
    prefs.SetLanguage(c.language);
    prefs.SetForceWriteAccessors(c.forced);
    // A key for each case, as values from the case before would spoil the exact comparison. The
    // counter has moved on by the time the names are read, hence n - 1 there.
    const String langKey = key_ + u"\\Lang" + IntToStr(n++);
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(langKey, true));
    ASSERT_TRUE(SavePreferencesToRegistry(prefs, reg));
    // CurrentPath has no leading backslash, so it is cut off the expected path.
    EXPECT_EQ(reg.CurrentPath(), langKey.substr(1));  // the caller's key is kept
    std::set<String> expected = always;
    expected.insert(c.extra.begin(), c.extra.end());
    EXPECT_EQ(ValueNames(u"Lang" + IntToStr(n - 1) + u"\\Preferences"), expected);
  }

  // The start-up case: a fresh Pascal instance after ForceWriteAccessorsAll.
  ForceWriteAccessorsAll();
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey(key_ + u"\\Pascal", true));
  // The suffix is added to the subkey name as it is, its blank included, giving "Preferences BDS
  // 19".
  ASSERT_TRUE(SaveLanguagePreferences(TSourceLanguageKind::lanPascal, reg, u" BDS 19"));
  const std::set<String> names = ValueNames(u"Pascal\\Preferences BDS 19");
  // The instance is forced, so the names follow the forced rules: the event handler visibility is
  // there and ApplyPropCats is not.
  EXPECT_EQ(names.count(u"EventhandlerVisibility"), 1u);
  EXPECT_EQ(names.count(u"ApplyPropCats"), 0u);
  TRegistry check;
  ASSERT_TRUE(check.OpenKeyReadOnly(key_ + u"\\Pascal\\Preferences BDS 19"));
  EXPECT_EQ(check.ReadString(u"DefaultWriteAccess"), u"rwMethod");
  EXPECT_EQ(check.ReadString(u"PropExtWriteCode"), u"True");
}

TEST_F(PreferencesRegistryTest, SaveAndLoadRoundTrip) {
  const QuestionHandlerScope routing(RouteQuestionsToDialogs());  // questions reach the scripted dialogs
  ForceWriteAccessorsAll();
  TPreferences& saved = CSharp();
  // Values that mostly differ from the C# defaults, so a property that is not written or not read
  // back shows.
  saved.SetAccessVisibility(kCSInternal);
  saved.SetClassPrefix(u"C\u00e4");
  saved.SetDefaultReadAccess(rwNone);
  saved.SetEventDispatchBinding(bkVirtual);
  // An empty text must come back empty and not as the default I.
  saved.SetInterfacePrefix(u"");
  saved.SetInterfaceRoot(irIUnknown);
  saved.SetIntfCallConvention(ccSafeCall);
  saved.SetModifiersOrder(u"public static");
  saved.SetPropReadSnippet(u"Getter = body; x");
  saved.SetStateFieldCase(sfcUpperCase);
  saved.SetStateFieldPrefix(u"m_");
  saved.SetUsingInModule(false);
  saved.SetApplyPropCats(true);  // not stored while forced
  // Read back and not taken from the literal, because the language completes the order.
  const String savedOrder = saved.ModifiersOrder();

  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey(key_ + u"\\CSharp", true));
  ASSERT_TRUE(SaveLanguagePreferences(TSourceLanguageKind::lanCSharp, reg));

  std::vector<std::pair<String, String>> stored;
  TObjectAccess access(&saved);
  for (int i = 0; i < access.Count(); ++i) {
    // Keeps the properties that saving writes, with their values as text. They are copied now
    // because the instance is freed before the comparison.
    if (access.CanReadWrite(i) && access.IsStored(i))
      stored.emplace_back(access.GetPropName(i), access.GetPropValue(i));
  }

  FreeAllPreferences();
  // The modifier order lives in the language object, so freeing the preferences does not reset it.
  // Without this line the loading could fail to set it and nobody would notice.
  CSharpLanguage()->SetModifiersOrder(test::DefaultModifiersOrderText());
  // Puts the new instances into the forced state the old ones were saved in.
  ForceWriteAccessorsAll();
  ScriptedDialogs dialogs;
  ASSERT_TRUE(LoadLanguagePreferences(TSourceLanguageKind::lanCSharp, reg));
  // Loading valid values has to go through without a question to the user.
  EXPECT_EQ(dialogs.Count(), 0);
  TPreferences& loaded = CSharp();
  for (const auto& [name, value] : stored) EXPECT_EQ(Prop(loaded, name), value) << ToUtf8(name);
  // EmptyInterfaceRoot was stored as False beside it. Applied to the C# default irUnspecified,
  // that alone would give irIInterface, so the stored root has to win.
  EXPECT_EQ(loaded.InterfaceRoot(), irIUnknown);  // not undone by EmptyInterfaceRoot
  EXPECT_EQ(loaded.InterfacePrefix(), u"");
  EXPECT_FALSE(loaded.ApplyPropCats());
  // Loading has passed the order on to the language as well.
  EXPECT_EQ(CSharpLanguage()->GetModifiersOrder(), savedOrder);

  // Loading reads every property present, stored rule or not; a missing
  // subkey changes nothing.
  TRegistry pascalKey;
  ASSERT_TRUE(pascalKey.OpenKey(key_ + u"\\Pascal\\Preferences", true));
  // Neither of these two values would be written for a forced Pascal instance, which is what
  // Pascal() gives at this point.
  pascalKey.WriteString(u"ApplyPropCats", u"True");
  pascalKey.WriteString(u"StateFieldCase", u"sfcLowerCase");
  // Back to the parent key, because loading opens the Preferences subkey itself.
  ASSERT_TRUE(pascalKey.OpenKey(key_ + u"\\Pascal", false));
  ASSERT_TRUE(LoadPreferencesFromRegistry(Pascal(), pascalKey));
  EXPECT_TRUE(Pascal().ApplyPropCats());
  EXPECT_EQ(Pascal().StateFieldCase(), sfcLowerCase);
  EXPECT_FALSE(LoadPreferencesFromRegistry(Pascal(), pascalKey, u" BDS 19"));
  // The caller's key is still the current one, even after the load that found no subkey.
  EXPECT_EQ(pascalKey.CurrentPath(), key_.substr(1) + u"\\Pascal");
}

TEST_F(PreferencesRegistryTest, LoadFromReadOnlyKeyAndSaveToReadOnlyRegistry) {
  {
    TRegistry writer;
    ASSERT_TRUE(writer.OpenKey(key_ + u"\\Pascal\\Preferences", true));
    writer.WriteString(u"ClassPrefix", u"K");
  }
  TRegistry reader;
  // Opened for reading only, so loading must get by without write access.
  ASSERT_TRUE(reader.OpenKeyReadOnly(key_ + u"\\Pascal"));
  ASSERT_TRUE(LoadLanguagePreferences(TSourceLanguageKind::lanPascal, reader));
  EXPECT_EQ(Pascal().ClassPrefix(), u"K");

  // A registry that may not create the subkey saves nothing.
  {
    TRegistry writer;
    // Creates the parent key alone, so saving would still have to create the Preferences subkey.
    ASSERT_TRUE(writer.CreateKey(key_ + u"\\CSharp"));
  }
  TRegistry readOnly(TRootKey::CurrentUser, true);
  ASSERT_TRUE(readOnly.OpenKeyReadOnly(key_ + u"\\CSharp"));
  EXPECT_FALSE(SaveLanguagePreferences(TSourceLanguageKind::lanCSharp, readOnly));
  // Holds for a missing subkey as well as for an empty one; either way no value was written.
  EXPECT_TRUE(ValueNames(u"CSharp\\Preferences").empty());
}

}  // namespace
}  // namespace qor
