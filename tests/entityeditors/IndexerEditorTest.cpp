// The indexer dialog driven by scripts: the template list and its
// none-found case, what a getter-only template enables, C#'s "this" and the
// accessor visibilities by C# mode, every check of OK, and what it copies
// back into a Pascal indexer and its links.
#include "entityeditors/properties/IndexerEditor.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "codemodel/language/CSharpLanguage.h"
#include "codemodel/language/Preferences.h"
#include "codemodel/language/SourceLanguage.h"
#include "codemodel/model/items/ClassItems.h"
#include "codemodel/model/items/ModuleItem.h"
#include "editing/pascal/operations/members/PascalIndexers.h"
#include "editing/pascal/operations/members/PascalProperties.h"
#include "foundation/core/UserQuestions.h"
#include "foundation/stores/FormStateStore.h"
#include "platform/os/MainLoop.h"
#include "platform/rtl/system/SysUtils.h"
#include "platform/ui/dialogs/ScriptedDriver.h"
#include "tests/support/TestSupport.h"
#include "tools/doc/DocFrame.h"
#include "wizards/properties/PropertyLinks.h"

namespace qor {
namespace {

// Turns the program's strings into UTF-8, so they compare with narrow literals and print readably
// in failure messages.
std::string U8(StringView s) { return ToUtf8(s); }

// The quotation marks are UTF-8 bytes in literals of their own. A hex escape takes in every hex
// digit that follows, so the "d" of "do" would become part of the escape if the pieces were
// joined.
constexpr const char* kNoTemplate =
    "\xC2\xAB"
    "do not apply indexer implementation"
    "\xC2\xBB";
constexpr const char* kNoneFound =
    "\xC2\xAB"
    "no indexer implementations found"
    "\xC2\xBB";

// Fixture that gives the dialog a Pascal class and a C# class to work on. A test usually installs
// the template files, makes an indexer with one of the two helpers, passes it with a script to
// Run, and then reads both the item and the form, which Run leaves alive in form_. The
// registrations made in the constructor are global, so the destructor has to undo them for the
// next test.
class IndexerEditorTest : public ::testing::Test {
 protected:
  IndexerEditorTest() {
    InitEditorFactory();
    InitSourceLanguages();
    // The language mode belongs to the shared C# language object, so it can be set only after the
    // languages are registered. The destructor resets it before they are removed, because one test
    // changes it.
    CSharpLanguage()->SetLanguageMode(kDefaultCSharpLanguageMode);
    RegisterPropertyLinks();
    FormStateStore().States().Clear();
    InitEntityEditors();
    InitIndexerEditor();
    // One module per language. The class road_ supplies the Pascal items and lane_ the C# ones.
    pascal_.SetLanguageKind(TSourceLanguageKind::lanPascal);
    csharp_.SetLanguageKind(TSourceLanguageKind::lanCSharp);
    road_ = pascal_.Add<TClassItem>();
    road_->SetName(u"TRoad");
    lane_ = csharp_.Add<TClassItem>();
    lane_->SetName(u"Lane");
  }
  ~IndexerEditorTest() override {
    DoneEntityEditors();
    UnregisterPropertyLinks();
    CSharpLanguage()->SetLanguageMode(kDefaultCSharpLanguageMode);
    DoneSourceLanguages();
    DoneEditorFactory();
  }

  // The fixture templates in the shared Indexers folder.
  void InstallTemplates() {
    // The folder may not exist yet, and copy_file doesn't create directories.
    const std::string folder = ToUtf8(TIndexerTemplateStore::IndexersFolder());
    std::filesystem::create_directories(folder);
    // Two files per language, so each list also shows that the other language's templates are left
    // out. "Shout.CS" checks that the extension is matched without regard to case. The dialog
    // lists titles, not file names: ListIndexer.pas appears as "List of objects".
    for (const char* name : {"ListIndexer.pas", "ReadOnlyIndexer.pas", "ListIndexer.cs", "Shout.CS"})
      std::filesystem::copy_file(test::DataDir() + "/indexers/" + name, folder + "/" + name,
                                 std::filesystem::copy_options::overwrite_existing);
  }

  // A Pascal indexer as Add Indexer fills it.
  TPascalIndexerTemplateInfo& PascalIndexer() {
    // Each call adds another item to the class, so a loop that calls this for every case never
    // sees the changes of the case before.
    auto* info = road_->Add<TPascalIndexerTemplateInfo>(nullptr);
    info->SetName(u"Items");
    info->SetDataName(u"Integer");
    info->SetVisibility(scPublic);
    info->SetDirective(prArray, true);
    info->SetDirective(prDefaultArray, true);
    info->SetArrayStr(u"Index: Integer");
    // The accesses and accessor visibilities are kept in the edit links, not in the item itself.
    // Both accesses start as rwMethod, which lets a test see a template without a setter turn the
    // write access off.
    TPascalPropertyEditLinks& links = PascalEditLinks(*info);
    links.ReadAccess = rwMethod;
    links.WriteAccess = rwMethod;
    links.ReadMethodVisibility = scPrivate;
    links.WriteMethodVisibility = scPrivate;
    return *info;
  }
  TIndexerTemplateInfo& CSharpIndexer() {
    auto* info = lane_->Add<TIndexerTemplateInfo>(nullptr);
    // A C# indexer has no name of its own, so the keyword stands in the name field.
    info->SetName(u"this");
    info->SetDataName(u"int");
    info->SetVisibility(kCSPublic);
    info->SetDirective(prArray, true);
    info->SetArrayStr(u"int index");
    return *info;
  }

  // The dialog on item with the steps; the form stays for the checks.
  bool Run(TIndexerTemplateInfo& item, StringView script) {
    // Any form from an earlier Run in the same test is destroyed here, so checks on form_ always
    // concern the latest run.
    form_.reset(CreateForm<TQorIndexerForm>(nullptr));
    TScriptedDriver driver(script);
    bool ok = false;
    // An exception becomes a test failure instead of leaving the function, so the driver checks
    // below still run and show how far the script got.
    try {
      form_->LoadItem(item);
      ok = form_->ExecuteItem();
    } catch (const Exception& e) {
      ADD_FAILURE() << U8(e.Message());
    }
    // Steps left over mean the dialog closed sooner than the script expected, for instance when OK
    // was accepted although it should have been refused.
    EXPECT_EQ(driver.PendingSteps(), 0);
    EXPECT_FALSE(driver.Failure().has_value()) << U8(driver.Failure().value_or(String()));
    // The driver ends with this function, so the texts are copied out for the caller.
    shown_ = driver.ShownTexts();
    return ok;
  }

  std::vector<std::string> Templates() const {
    std::vector<std::string> items;
    for (int i = 0; i < form_->ImplementationCombo()->Items().Count(); ++i)
      items.push_back(U8(form_->ImplementationCombo()->Items().Get(i)));
    return items;
  }

  test::HomeScope home_;
  TMainLoop loop_;
  TApplication app_;
  // Sends the program's questions and messages to dialogs for the fixture's lifetime, where a
  // script can wait for them with "expect".
  QuestionHandlerScope questions_{RouteQuestionsToDialogs()};
  TModuleItem pascal_;
  TModuleItem csharp_;
  TClassItem* road_ = nullptr;
  TClassItem* lane_ = nullptr;
  // Declared after the modules and the application, so it is destroyed before them and the form
  // never outlives the items it was loaded with.
  std::unique_ptr<TQorIndexerForm> form_;
  std::vector<String> shown_;
};

TEST_F(IndexerEditorTest, TheEditorIsRegisteredAndRunsADialogPerCall) {
  int index = -1;
  EXPECT_EQ(TEditorFactory::Instance()->FindEditorClass(ekIndexerTemplate, index), &TIndexerTemplateEditor::kClass);
  InstallTemplates();
  TPascalIndexerTemplateInfo& info = PascalIndexer();
  EXPECT_EQ(info.EditorId(), ekIndexerTemplate);
  TScriptedDriver driver(u"choose ImplementationCombo List of objects\nclick OKBtn\n");
  // Edit finds the editor through the factory registration, not through form_, so the driver is
  // set up here by hand instead of by Run.
  EXPECT_TRUE(info.Edit());
  EXPECT_FALSE(driver.Failure().has_value()) << U8(driver.Failure().value_or(String()));
  EXPECT_FALSE(info.NoTemplate);
  // An item of another kind is refused as soon as the editor is constructed, before there is any
  // dialog.
  TFieldItem field;
  EXPECT_THROW(TIndexerTemplateEditor editor(field), EInvalidCast);
}

TEST_F(IndexerEditorTest, WithoutTemplatesOkAlwaysFails) {
  TPascalIndexerTemplateInfo& info = PascalIndexer();
  // OK shows the message and leaves the dialog open, so the script still needs Cancel to end it.
  // The false answer comes from that Cancel.
  ASSERT_FALSE(Run(info, u"click OKBtn\nexpect No indexer implementation selected.\nclick CancelBtn\n"));
  EXPECT_EQ(Templates(), std::vector<std::string>{kNoneFound});
  EXPECT_FALSE(form_->GetterBox()->Checked());
  EXPECT_FALSE(form_->ReadBindingCombo()->Enabled());
  // With no templates to offer, the hint tells the user which folder is searched.
  EXPECT_NE(U8(form_->ImplementationCombo()->Hint()).find(U8(TIndexerTemplateStore::IndexersFolder())),
            std::string::npos);
  // Cancel leaves the item as it was.
  EXPECT_TRUE(info.NoTemplate);
  // PascalIndexer sets no read specifier, so an empty one shows that the refused OK copied nothing
  // back.
  EXPECT_EQ(U8(info.ReadSpec()), "");
}

TEST_F(IndexerEditorTest, TheTemplateDecidesTheAccessors) {
  InstallTemplates();
  const struct {
    const char16_t* choice;
    bool getter, setter, readCombos, writeCombos;
  } cases[] = {
      {u"List of objects", true, true, true, true},
      {u"Read-only lookup", true, false, true, false},
      {u"\u00abdo not apply indexer implementation\u00bb", false, false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(U8(c.choice));
    TPascalIndexerTemplateInfo& info = PascalIndexer();
    // Cancel is enough here: the controls follow the choice at once, not only on OK.
    ASSERT_FALSE(Run(info, String(u"choose ImplementationCombo ") + c.choice + u"\nclick CancelBtn\n"));
    // The entry for no template comes first, then the titles of the Pascal files alone.
    EXPECT_EQ(Templates(), (std::vector<std::string>{kNoTemplate, "List of objects", "Read-only lookup"}));
    EXPECT_EQ(form_->GetterBox()->Checked(), c.getter);
    EXPECT_EQ(form_->SetterBox()->Checked(), c.setter);
    // The two boxes only display what the template contains. They are disabled in every case, even
    // when checked.
    EXPECT_FALSE(form_->GetterBox()->Enabled());
    EXPECT_FALSE(form_->SetterBox()->Enabled());
    EXPECT_EQ(form_->ReadBindingCombo()->Enabled(), c.readCombos);
    EXPECT_EQ(form_->ReadVisibilityCombo()->Enabled(), c.readCombos);
    EXPECT_EQ(form_->WriteBindingCombo()->Enabled(), c.writeCombos);
    EXPECT_EQ(form_->WriteVisibilityCombo()->Enabled(), c.writeCombos);
  }
}

// C#: "this" stays, no default box, no bindings; the accessor visibilities
// from C# 2 on.
TEST_F(IndexerEditorTest, CSharpKeepsThisAndGatesTheAccessorVisibilities) {
  InstallTemplates();
  const struct {
    TCSharpLanguageMode mode;
    bool visibilities;
  } cases[] = {{clmCSharp1, false}, {clmCSharp2, true}, {kDefaultCSharpLanguageMode, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    // Set before Run, because the dialog decides which combos to enable while it is loaded and
    // used.
    CSharpLanguage()->SetLanguageMode(c.mode);
    TIndexerTemplateInfo& info = CSharpIndexer();
    ASSERT_TRUE(Run(info, u"choose ImplementationCombo List of objects\nclick OKBtn\n"));
    EXPECT_EQ(Templates(), (std::vector<std::string>{kNoTemplate, "List of objects", "Upper-case extension"}));
    EXPECT_FALSE(form_->NameEdit()->Enabled());
    EXPECT_FALSE(form_->DefaultArrayBox()->Visible());
    // The template has a getter, and in Pascal the same choice enables this combo. In C# it stays
    // disabled in every mode, while the visibility combos depend on the mode.
    EXPECT_FALSE(form_->ReadBindingCombo()->Enabled());
    EXPECT_EQ(form_->ReadVisibilityCombo()->Enabled(), c.visibilities);
    EXPECT_EQ(form_->WriteVisibilityCombo()->Enabled(), c.visibilities);
    EXPECT_EQ(U8(info.Name()), "this");
    // The chosen template is read from the form after the dialog has closed, which works because
    // Run keeps the form.
    EXPECT_EQ(U8(form_->Chosen().CtorCode), "items = new System.Collections.ArrayList();");
    EXPECT_EQ(U8(form_->Chosen().FileName), ToUtf8(TIndexerTemplateStore::IndexersFolder()) + "/ListIndexer.cs");
  }
}

TEST_F(IndexerEditorTest, EveryCheckOfOkKeepsTheDialogOpen) {
  InstallTemplates();
  const char16_t* list = u"choose ImplementationCombo List of objects\n";
  // Each case spoils one entry and leaves the rest valid, so only one check can object. Ctrl+A
  // selects the old text so that typing replaces it, and "\s" types a blank: two blanks count as
  // no array parameters, although the field isn't empty.
  const struct {
    const char16_t* steps;
    const char* message;
  } cases[] = {
      {u"focus ArrayEdit\nkey Ctrl+A\ntype ArrayEdit \\s\\s\n", "Indexer requires array parameters."},
      {u"focus NameEdit\nkey Ctrl+A\ntype NameEdit 9Items\n", "\"9Items\" is not a valid identifier"},
      {u"", "No indexer implementation selected."},
      {u"focus TypeEdit\nkey Ctrl+A Del\n", "Void properties are not allowed"},
      {u"choose VisibilityCombo published\nfocus TypeEdit\nkey Ctrl+A\ntype TypeEdit Pointer\n",
       "Publishing  of type Pointer is not allowed"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    TPascalIndexerTemplateInfo& info = PascalIndexer();
    // The case about the missing template must not choose one. The others must, or that check
    // could answer in place of the one under test.
    const bool choose = std::string(c.message) != "No indexer implementation selected.";
    // Cancel comes after the expected message, so the script can finish only if the refused OK
    // left the dialog open.
    const String script =
        String(choose ? list : u"") + c.steps + u"click OKBtn\nexpect " + FromUtf8(c.message) + u"\nclick CancelBtn\n";
    EXPECT_FALSE(Run(info, script));
    ASSERT_FALSE(shown_.empty());
    EXPECT_EQ(U8(shown_.back()), c.message);
  }
}

TEST_F(IndexerEditorTest, TheCopyBackFillsThePascalIndexerAndItsLinks) {
  InstallTemplates();
  // Set before the dialog runs; the name comes back below as the write parameter in the links.
  LanguagePreferences(TSourceLanguageKind::lanPascal).SetPropWriteParam(u"AValue");
  TPascalIndexerTemplateInfo& info = PascalIndexer();
  // The blank typed inside "Ro ads" doesn't reach the name, which ends up as "Roads". The default
  // box starts checked because PascalIndexer sets prDefaultArray, so one click clears it.
  ASSERT_TRUE(Run(info,
                  u"choose ImplementationCombo List of objects\nfocus NameEdit\nkey Ctrl+A\n"
                  u"type NameEdit Ro\\sads\nchoose ReadBindingCombo Virtual\nchoose WriteVisibilityCombo protected\n"
                  u"click DefaultArrayBox\nclick OKBtn\n"));
  EXPECT_EQ(U8(info.Name()), "Roads");
  EXPECT_FALSE(info.HasPropertyDirective(prDefaultArray));
  EXPECT_TRUE(info.HasPropertyDirective(prArray));
  // Both specifiers are built from the new name: "Roads" gives GetRoads and SetRoads, with nothing
  // left of "Items".
  EXPECT_EQ(U8(info.ReadSpec()), "GetRoads");
  EXPECT_EQ(U8(info.WriteSpec()), "SetRoads");
  EXPECT_FALSE(info.NoTemplate);
  EXPECT_EQ(U8(info.GetterCode), "begin\r\n  Result := FItems[Index];\r\nend;");
  EXPECT_EQ(U8(info.SetterCode), "begin\r\n  FItems[Index] := Value;\r\nend;");
  EXPECT_EQ(U8(info.ConstructionCode), "FItems := TList.Create;");
  EXPECT_EQ(U8(info.DestructionCode), "FItems.Free;");
  // The template file, whose declarations the module editor pastes.
  EXPECT_EQ(U8(info.TemplateText), ToUtf8(TIndexerTemplateStore::IndexersFolder()) + "/ListIndexer.pas");
  const TPascalPropertyEditLinks& links = PascalEditLinks(info);
  EXPECT_EQ(links.ReadAccess, rwMethod);
  EXPECT_EQ(links.WriteAccess, rwMethod);
  // Only the read binding was chosen in the script. The write binding stays static, so the two are
  // copied separately.
  EXPECT_EQ(links.ReadBinding, bkVirtual);
  EXPECT_EQ(links.WriteBinding, bkStatic);
  EXPECT_EQ(links.WriteMethodVisibility, scProtected);
  EXPECT_TRUE(links.ConstWriteParam);
  EXPECT_EQ(U8(links.WriteParamName), "AValue");

  // A getter-only template: no write access, no write specifier.
  TPascalIndexerTemplateInfo& lookup = PascalIndexer();
  // This item also starts with rwMethod for writing. The template has no setter, so OK has to take
  // that access away, not just leave it alone.
  ASSERT_TRUE(Run(lookup, u"choose ImplementationCombo Read-only lookup\nclick OKBtn\n"));
  EXPECT_EQ(PascalEditLinks(lookup).WriteAccess, rwNone);
  EXPECT_EQ(U8(lookup.WriteSpec()), "");
  EXPECT_EQ(U8(lookup.SetterCode), "");
  EXPECT_EQ(U8(lookup.GetterCode),
            "begin\r\n  if Index < 0 then\r\n    Result := nil\r\n  else\r\n    Result := FLookup[Index];\r\nend;");
}

TEST_F(IndexerEditorTest, TheTypeSuggestionUsesTheItemsLanguage) {
  TIndexerTemplateInfo& info = CSharpIndexer();
  ASSERT_FALSE(Run(info, u"click CancelBtn\n"));
  // The form keeps its loaded item after Cancel, so the suggestion can be asked for afterwards.
  // Pascal puts a "T" before the name, "Items" giving "TItems", while the C# name is returned
  // unchanged.
  EXPECT_EQ(U8(form_->TypeEdit()->SuggestTypeName()), "this");
  TPascalIndexerTemplateInfo& pascal = PascalIndexer();
  ASSERT_FALSE(Run(pascal, u"click CancelBtn\n"));
  EXPECT_EQ(U8(form_->TypeEdit()->SuggestTypeName()), "TItems");
}

}  // namespace
}  // namespace qor
