// The editing options (defaults, clamps, the AutoIDESync rule, persistence
// through both configuration stores, the per-language objects) and the
// wizard registry with its runs.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "codemodel/model/items/ModuleItem.h"
#include "editing/core/ModuleEditor.h"
#include "editing/records/ModuleEditorOptions.h"
#include "editing/tools/ModuleEditorWizards.h"
#include "foundation/core/QoExceptions.h"
#include "foundation/stores/ConfigStore.h"
#include "foundation/stores/ObjectAccess.h"
#include "platform/os/Registry.h"
#include "platform/rtl/text/String.h"
#include "tests/editing/EditingFixture.h"
#include "tests/support/ConfigStoreFixture.h"
#include "tests/support/TestSupport.h"

namespace qor {
namespace {

// Exercises the editing options alone, through both store backends and through the per-language
// lookup, then runs test wizards on a small parsed unit. Options are set by setter or by published
// name and read back, so both routes must obey the same rules. The per-language objects, the
// registered classes and the wizard log are process-wide state, which is why tests and fixtures
// reset or unregister what they touch. The C# options class here differs from the plain one only
// in its language and in owning a rename object.
class TCSharpTestOptions : public TModuleEditorOptions {
 public:
  TSourceLanguageKind Language() const override { return TSourceLanguageKind::lanCSharp; }
  TIntelliReplaceOptions* IntelliReplaceOptions() override { return &rename; }
  TIntelliReplaceOptions rename;
};

TEST(ModuleEditorOptionsTest, Defaults) {
  TModuleEditorOptions o;
  EXPECT_EQ(o.AccessMethodDelMode(), dmAsk);
  EXPECT_EQ(o.AddMethodVisibility(), scPublic);
  EXPECT_EQ(o.AddPropertyVisibility(), scPublic);
  EXPECT_TRUE(o.AddToDoItem());
  EXPECT_TRUE(o.AutoCompleteUsedUnits());
  EXPECT_FALSE(o.AutoIDESync());
  EXPECT_EQ(o.BlockIndention(), 2);
  EXPECT_FALSE(o.CanAutoIDESync());
  EXPECT_EQ(o.CommentEntityText(), u"// TODO: <!Location!>");
  EXPECT_EQ(o.CommentText(), u"");
  EXPECT_EQ(o.DefaultRenameScope(), rsMethod);
  EXPECT_TRUE(o.DeleteAccessMembers());
  EXPECT_FALSE(o.ExplicitlyImplementInterfaces());
  EXPECT_EQ(o.ExtractMethodMode(), exmTODOComment);
  EXPECT_EQ(o.ImplementInterfaceVisibility(), scStrictPrivate);
  EXPECT_TRUE(o.InsertMembersSorted());
  EXPECT_FALSE(o.AppendMembers());
  EXPECT_EQ(o.InterfaceWizardStyle(), idsShowAlways);
  EXPECT_EQ(o.PropertyCompletionMode(), pcmConfirmation);
  EXPECT_FALSE(o.ReplaceAllExpressions());
  EXPECT_FALSE(o.SelectLanguageToken());
  EXPECT_EQ(o.ToDoText(), u"// TODO -cQo: <!Location!> default body inserted");
  EXPECT_FALSE(o.UseTabs());
  EXPECT_TRUE(o.WarnClearEventHandler());
  EXPECT_EQ(o.WrapIndention(), 4);
  EXPECT_EQ(o.WrapMargin(), 80);
  // The plain options own no rename object, so a caller has to expect null here; the C# test class
  // returns the address of its member instead.
  EXPECT_EQ(o.IntelliReplaceOptions(), nullptr);
  EXPECT_EQ(o.Language(), TSourceLanguageKind::lanUndefined);
  // Pins the size of the published set: publishing another property, or withdrawing one, fails
  // here until the number is adjusted.
  EXPECT_EQ(GetPropList(o.PublishedClassInfo(), tkAny).size(), 25u);

  TIntelliReplaceOptions r;
  EXPECT_TRUE(r.IncludeProlog());
  EXPECT_EQ(r.ParamRenameMode(), prmAsk);
  EXPECT_TRUE(r.PlainText());
  EXPECT_TRUE(r.RenameDefaultNames());
}

// The cases show the ranges 1 to 12 for BlockIndention, 40 to 1024 for WrapMargin and 0 to 20 for
// WrapIndention. A value outside moves to the nearer bound, so 5000 is stored as 1024 and -3 as 0.
TEST(ModuleEditorOptionsTest, ClampsThroughTheSettersAndThePublishedProperties) {
  struct Case {
    const Char* prop;
    const Char* value;
    int stored;
  };
  const Case cases[] = {
      {u"BlockIndention", u"0", 1}, {u"BlockIndention", u"20", 12}, {u"BlockIndention", u"7", 7},
      {u"WrapMargin", u"10", 40},   {u"WrapMargin", u"5000", 1024}, {u"WrapMargin", u"100", 100},
      {u"WrapIndention", u"-3", 0}, {u"WrapIndention", u"21", 20},  {u"WrapIndention", u"20", 20},
  };
  for (const Case& c : cases) {
    // A new object for each case starts from the defaults 2, 80 and 4. No expected value equals
    // its default, so a write that was silently dropped would fail too.
    TModuleEditorOptions o;
    ASSERT_TRUE(SetPublishedProp(&o, c.prop, c.value)) << ToUtf8(c.prop);
    String text;
    ASSERT_TRUE(GetPublishedProp(&o, c.prop, text));
    EXPECT_EQ(ToUtf8(text), std::to_string(c.stored)) << ToUtf8(c.prop) << " " << ToUtf8(c.value);
  }
}

TEST(ModuleEditorOptionsTest, AutoIDESyncNeedsCanAutoIDESync) {
  TModuleEditorOptions o;
  // Without CanAutoIDESync the request is ignored without an error, and it is not remembered for
  // later either: the getter stays False.
  o.SetAutoIDESync(true);
  EXPECT_FALSE(o.AutoIDESync());
  // A True result means only that the property was found and written to, not that its value
  // changed.
  ASSERT_TRUE(SetPublishedProp(&o, u"CanAutoIDESync", u"True"));  // its setter does nothing
  EXPECT_FALSE(o.CanAutoIDESync());
  // One call raises both flags. Afterwards the setter works normally, so sync can be switched off
  // again while CanAutoIDESync stays True.
  o.EnableAutoIDESync();
  EXPECT_TRUE(o.CanAutoIDESync());
  EXPECT_TRUE(o.AutoIDESync());
  o.SetAutoIDESync(false);
  EXPECT_FALSE(o.AutoIDESync());
}

using test::Backend;

class ModuleEditorOptionsStoreTest : public test::ConfigStoreFixture {
 protected:
  ModuleEditorOptionsStoreTest() : ConfigStoreFixture(u"Software\\QorTest\\Editing") {}
};

TEST_P(ModuleEditorOptionsStoreTest, EverySettingSurvivesASaveAndALoad) {
  TModuleEditorOptions saved;
  // Has to come before saving, as AutoIDESync cannot be True without it. Every value set below
  // differs from its default, so a setting that Save or Load skips shows up as a difference
  // between the two objects.
  saved.EnableAutoIDESync();
  saved.SetAccessMethodDelMode(dmDelete);
  saved.SetAddMethodVisibility(scProtected);
  saved.SetAddPropertyVisibility(scPublished);
  saved.SetAddToDoItem(false);
  saved.SetAutoCompleteUsedUnits(false);
  saved.SetBlockIndention(5);
  saved.SetCommentEntityText(u"// moved: <!Location!>");
  saved.SetCommentText(u"// old code");
  saved.SetDefaultRenameScope(rsModule);
  saved.SetDeleteAccessMembers(false);
  saved.SetExtractMethodMode(exmRemove);
  saved.SetImplementInterfaceVisibility(scPublic);
  saved.SetInsertMembersSorted(false);
  saved.SetInterfaceWizardStyle(idsShowNever);
  saved.SetPropertyCompletionMode(pcmDisabled);
  saved.SetReplaceAllExpressions(true);
  saved.SetSelectLanguageToken(true);
  saved.SetToDoText(u"// later");
  saved.SetUseTabs(true);
  saved.SetWarnClearEventHandler(false);
  saved.SetWrapIndention(9);
  saved.SetWrapMargin(132);
  auto store = Open();
  saved.Save(*store, u"Editor");
  // The first store is given up and a new one opened, so the values read below come from what was
  // really written and not from the old object.
  store = Reopen(std::move(store));

  TModuleEditorOptions loaded;
  loaded.EnableAutoIDESync();
  // Enabling has already set AutoIDESync to True. Clearing it proves that the True found later was
  // loaded, while CanAutoIDESync stays on so that the setter accepts it.
  loaded.SetAutoIDESync(false);
  loaded.Load(*store, u"Editor");
  // Compares the text form of each property, so a newly published one is included by itself. It is
  // tested properly only if it also gets a non-default value above.
  for (const TPropInfo* prop : GetPropList(saved.PublishedClassInfo(), tkDefaultKinds)) {
    String a;
    String b;
    ASSERT_TRUE(GetPublishedProp(&saved, prop->name, a));
    ASSERT_TRUE(GetPublishedProp(&loaded, prop->name, b));
    EXPECT_EQ(ToUtf8(a), ToUtf8(b)) << ToUtf8(prop->name);
  }
  EXPECT_TRUE(loaded.AutoIDESync());
  EXPECT_EQ(loaded.WrapMargin(), 132);
  // CanAutoIDESync is True in the saved object and still leaves no value behind: it must be
  // enabled anew in each object before loading.
  EXPECT_FALSE(store->Store().ValueExists(u"Editor", u"CanAutoIDESync"));
  EXPECT_FALSE(store->Store().ValueExists(u"Editor", u"ExplicitlyImplementInterfaces"));
}

TEST_P(ModuleEditorOptionsStoreTest, AStoredAutoIDESyncSurvivesWhenSyncIsEnabledBeforeLoading) {
  auto store = Open();
  {
    TModuleEditorOptions o;
    o.EnableAutoIDESync();
    o.Save(*store, u"Editor");
  }
  store = Reopen(std::move(store));
  {
    TModuleEditorOptions o;
    o.EnableAutoIDESync();
    o.SetAutoIDESync(false);
    o.Load(*store, u"Editor");
    EXPECT_TRUE(o.AutoIDESync());
    // Saves what was just loaded, so a True lost on the way in would be written back as False and
    // fail the check below.
    o.Save(*store, u"Editor");
  }
  store = Reopen(std::move(store));
  EXPECT_EQ(ToUtf8(store->ReadString(u"Editor", u"AutoIDESync", u"")), "True");
  // Options that cannot follow the host store nothing of it.
  TModuleEditorOptions unsynced;
  unsynced.Save(*store, u"Unsynced");
  EXPECT_FALSE(store->Store().ValueExists(u"Unsynced", u"AutoIDESync"));
}

TEST_P(ModuleEditorOptionsStoreTest, TheCSharpOptionsStoreExplicitInterfaces) {
  TCSharpTestOptions saved;
  saved.SetExplicitlyImplementInterfaces(true);
  saved.rename.SetParamRenameMode(prmEnabled);
  saved.rename.SetPlainText(false);
  auto store = Open();
  saved.Save(*store, u"CSharp");
  // The rename options are written as an object of their own under a subkey, and read back the
  // same way; this test does not rely on Save or Load to include them.
  store->WriteObject(saved.IntelliReplaceOptions(), u"CSharp\\Rename");
  store = Reopen(std::move(store));
  TCSharpTestOptions loaded;
  loaded.Load(*store, u"CSharp");
  store->ReadObject(loaded.IntelliReplaceOptions(), u"CSharp\\Rename");
  EXPECT_TRUE(loaded.ExplicitlyImplementInterfaces());
  EXPECT_EQ(loaded.rename.ParamRenameMode(), prmEnabled);
  EXPECT_FALSE(loaded.rename.PlainText());
  // Left at its default on purpose: storing the neighbouring settings must not disturb it.
  EXPECT_TRUE(loaded.rename.IncludeProlog());
}

// Runs each TEST_P above twice, once on the INI store and once on the registry store.
INSTANTIATE_TEST_SUITE_P(Stores, ModuleEditorOptionsStoreTest, testing::Values(Backend::Ini, Backend::Registry),
                         test::BackendName);

TEST(EditorOptionsForTest, OneObjectPerLanguageOfItsRegisteredClass) {
  // Objects are kept once made, so a plain C# object left by an earlier test would be returned in
  // place of one from the class registered next.
  FreeEditorOptions();
  // Only the factory is passed, so the language this class serves has to come from the Language()
  // of an object it makes.
  RegisterEditorOptionsClass([] { return std::make_unique<TCSharpTestOptions>(); });
  TModuleEditorOptions& csharp = EditorOptionsFor(TSourceLanguageKind::lanCSharp);
  EXPECT_EQ(&csharp, &EditorOptionsFor(TSourceLanguageKind::lanCSharp));
  EXPECT_EQ(csharp.Language(), TSourceLanguageKind::lanCSharp);
  TModuleEditorOptions& pascal = EditorOptionsFor(TSourceLanguageKind::lanPascal);
  EXPECT_EQ(&pascal, &EditorOptionsFor(TSourceLanguageKind::lanPascal));
  EXPECT_NE(&pascal, &csharp);
  EXPECT_EQ(pascal.Language(), TSourceLanguageKind::lanUndefined);  // no class registered: the plain options
  // Numbers outside the supported languages raise, unlike a known language without a registered
  // class, which gets plain options.
  EXPECT_THROW(EditorOptionsFor(static_cast<TSourceLanguageKind>(3)), EQoToolsException);
  EXPECT_THROW(EditorOptionsFor(static_cast<TSourceLanguageKind>(255)), EQoToolsException);
  UnregisterEditorOptionsClass(TSourceLanguageKind::lanCSharp);
  // Unregistering alone would leave the C# object already made in use; freeing it makes the next
  // lookup build a plain one.
  FreeEditorOptions();
  EXPECT_EQ(EditorOptionsFor(TSourceLanguageKind::lanCSharp).Language(), TSourceLanguageKind::lanUndefined);
  FreeEditorOptions();
}

class TPascalOptionsEditor : public TModuleEditor {
 public:
  using TModuleEditor::TModuleEditor;
  TSourceLanguageKind Language() const override { return TSourceLanguageKind::lanPascal; }
};

TEST(EditorOptionsForTest, AnEditorWithoutOptionsTakesThoseOfItsOwnLanguage) {
  TPascalOptionsEditor pascal(nullptr, nullptr);
  EXPECT_EQ(&pascal.Options(), &EditorOptionsFor(TSourceLanguageKind::lanPascal));
  TModuleEditor base(nullptr, nullptr);
  EXPECT_EQ(&base.Options(), &EditorOptionsFor(TSourceLanguageKind::lanUndefined));
  TModuleEditorOptions own;
  pascal.SetOptions(own);
  // The addresses match, so the editor refers to the caller's object and makes no copy; that
  // object has to live as long as the editor uses it.
  EXPECT_EQ(&pascal.Options(), &own);
}

// ---- wizards

struct TWizardLog {
  int executed = 0;
  int freed = 0;
  // The number of flushes at the moment Execute started: -1 means it has not run, 0 that it ran
  // before any flush.
  int flushesSeen = -1;
  bool raise = false;
  TSourceLanguageKind toolLanguage = TSourceLanguageKind::lanUndefined;
};
// Global because the runner creates and destroys the wizard itself, leaving the test no object to
// ask afterwards.
TWizardLog wizardLog;

class TCountingSynchronizer : public TStringsSynchronizer {
 public:
  using TStringsSynchronizer::TStringsSynchronizer;
  // Does not call the base, so a run only counts the flush and leaves the strings as they are.
  bool Flush() override {
    ++flushes;
    return true;
  }
  int flushes = 0;
};

class TActionShortCutWizard : public TModuleEditorWizard {
 public:
  static constexpr const Char* kClassName = u"TActionShortCutWizard";
  static constexpr uint32_t kSupportedLanguages = LanguageBit(TSourceLanguageKind::lanPascal);
  using TModuleEditorWizard::TModuleEditorWizard;
  ~TActionShortCutWizard() override { ++wizardLog.freed; }
  void Execute() override {
    ++wizardLog.executed;
    // The cast holds only because WizardTest gives its editor a counting synchronizer; running
    // this wizard on an editor with another kind would be undefined behaviour.
    wizardLog.flushesSeen = static_cast<TCountingSynchronizer*>(Synchronizer())->flushes;
    wizardLog.toolLanguage = Language();
    // Thrown after the log is filled in, so a failing run still counts as executed.
    if (wizardLog.raise) throw EQoToolsException(u"wizard failed");
  }
};

// Has no counting destructor, so a run of this wizard leaves the freed count unchanged.
class TEveryLanguageWizard : public TModuleEditorWizard {
 public:
  static constexpr const Char* kClassName = u"TEveryLanguageWizard";
  static constexpr uint32_t kSupportedLanguages = kAllLanguages;
  using TModuleEditorWizard::TModuleEditorWizard;
  void Execute() override { ++wizardLog.executed; }
};

class WizardTest : public test::EditingTest {
 protected:
  void SetUp() override {
    test::EditingTest::SetUp();
    wizardLog = TWizardLog{};
    model_ = &Parse(u"unit U;\r\ninterface\r\nimplementation\r\nend.\r\n");
    strings_.SetText(u"unit U;\r\ninterface\r\nimplementation\r\nend.\r\n");
    sync_ = std::make_unique<TCountingSynchronizer>(strings_);
    editor_ = std::make_unique<TModuleEditor>(model_, sync_.get());
    RegisterModuleEditorWizard(WizardClassOf<TActionShortCutWizard>());
    RegisterModuleEditorWizard(WizardClassOf<TEveryLanguageWizard>());
  }
  void TearDown() override {
    // One test has already removed this class by the time it gets here, so unregistering an absent
    // class must do no harm.
    UnregisterModuleEditorWizard(WizardClassOf<TActionShortCutWizard>());
    UnregisterModuleEditorWizard(WizardClassOf<TEveryLanguageWizard>());
    test::EditingTest::TearDown();
  }
  TModuleItem* model_ = nullptr;
  TStringList strings_;
  std::unique_ptr<TCountingSynchronizer> sync_;
  // Declared last and so destroyed first, before the synchronizer and the strings it works on.
  std::unique_ptr<TModuleEditor> editor_;
};

TEST_F(WizardTest, TheRegistryListsAClassOnceAndFindsItIgnoringCase) {
  const int count = ModuleEditorWizardCount();
  RegisterModuleEditorWizard(WizardClassOf<TActionShortCutWizard>());
  EXPECT_EQ(ModuleEditorWizardCount(), count);
  int index = -1;
  EXPECT_TRUE(FindModuleEditorWizard(u"tactionshortcutwizard", index));
  // Compares addresses: the registry returns the very descriptor that WizardClassOf yields, and
  // the lower-case "c" in the name still matches.
  EXPECT_EQ(FindModuleEditorWizardClass(u"TActionShortcutWizard"), &WizardClassOf<TActionShortCutWizard>());
  EXPECT_EQ(FindModuleEditorWizardClass(u"TNoSuchWizard"), nullptr);
  UnregisterModuleEditorWizard(WizardClassOf<TActionShortCutWizard>());
  EXPECT_EQ(ModuleEditorWizardCount(), count - 1);
  EXPECT_FALSE(FindModuleEditorWizard(u"TActionShortCutWizard", index));
}

TEST_F(WizardTest, RunByNameFlushesThenExecutesAndFrees) {
  RunWizardByName(*editor_, u"TActionShortcutWizard");
  EXPECT_EQ(wizardLog.executed, 1);
  EXPECT_EQ(wizardLog.flushesSeen, 1);
  EXPECT_EQ(wizardLog.freed, 1);
  EXPECT_EQ(wizardLog.toolLanguage, TSourceLanguageKind::lanUndefined);  // the base editor's language
  // An unknown name is ignored without an exception and before any flush, so both counts stay at
  // 1.
  RunWizardByName(*editor_, u"TUnknownWizard");
  EXPECT_EQ(wizardLog.executed, 1);
  EXPECT_EQ(sync_->flushes, 1);
}

TEST_F(WizardTest, APascalOnlyWizardOnCSharpRaisesBeforeFlushing) {
  // Changing the model alone is enough for the refusal, although the editor still reports
  // lanUndefined: the support check goes by the module's language.
  model_->SetLanguageKind(TSourceLanguageKind::lanCSharp);
  try {
    RunWizardByName(*editor_, u"TActionShortCutWizard");
    FAIL() << "no error";
  } catch (const EQoToolsException& e) {
    EXPECT_EQ(ToUtf8(e.Message()), "Wizard TActionShortCutWizard does not support this source language");
  }
  EXPECT_EQ(sync_->flushes, 0);
  EXPECT_EQ(wizardLog.executed, 0);
  // The destructor counts every instance, so zero shows that the wizard was not even created.
  EXPECT_EQ(wizardLog.freed, 0);
  RunWizardByName(*editor_, u"TEveryLanguageWizard");
  EXPECT_EQ(wizardLog.executed, 1);
}

TEST_F(WizardTest, TheWizardIsFreedWhenExecuteRaises) {
  wizardLog.raise = true;
  // The exception reaches the caller unchanged, yet the wizard is destroyed exactly once on the
  // way out.
  EXPECT_THROW(RunWizard(*editor_, WizardClassOf<TActionShortCutWizard>()), EQoToolsException);
  EXPECT_EQ(wizardLog.executed, 1);
  EXPECT_EQ(wizardLog.freed, 1);
}

}  // namespace
}  // namespace qor
