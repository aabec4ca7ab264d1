// The C# property dialog driven by scripts: the indexer switch and its
// names, the auto-implemented property by C# mode, the state field by
// owner and binding, the snippets, every check and question of OK, and what
// it copies back into the item and its links.
#include "entityeditors/properties/CSPropertyEditor.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "codemodel/language/CSharpLanguage.h"
#include "codemodel/language/Preferences.h"
#include "codemodel/language/SourceLanguage.h"
#include "codemodel/model/items/ClassItems.h"
#include "codemodel/model/items/ModuleItem.h"
#include "editing/records/EditInfoItems.h"
#include "entityeditors/dialogs/ComboHistory.h"
#include "entityeditors/properties/CSPropertyLinkFields.h"
#include "foundation/core/UserQuestions.h"
#include "foundation/stores/FormStateStore.h"
#include "platform/os/MainLoop.h"
#include "platform/rtl/system/SysUtils.h"
#include "platform/ui/dialogs/ScriptedDriver.h"
#include "tests/entityeditors/CSPropertyTestLinks.h"
#include "tests/support/TestSupport.h"
#include "tools/doc/DocFrame.h"
#include "wizards/properties/PropertyLinks.h"
#include "wizards/snippets/CodeSnippets.h"
#include "wizards/snippets/QorCodeSnippets.h"

namespace qor {
namespace {

std::string U8(StringView s) { return ToUtf8(s); }

class CSPropertyEditorTest : public ::testing::Test {
 protected:
  CSPropertyEditorTest() {
    InitEditorFactory();
    InitSourceLanguages();
    CSharpLanguage()->SetLanguageMode(kDefaultCSharpLanguageMode);
    InitCodeSnippets();
    InitQorCodeSnippets();
    RegisterPropertyLinks();
    FormStateStore().States().Clear();
    InitEntityEditors();
    InitCSPropertyEditor();
    ClearComboHistory(kCSPropArrayHistoryKey);
    module_.SetLanguageKind(TSourceLanguageKind::lanCSharp);
    owner_ = &Owner(u"Lane");
  }
  ~CSPropertyEditorTest() override {
    DoneEntityEditors();
    UnregisterPropertyLinks();
    DoneCodeSnippets();
    CSharpLanguage()->SetLanguageMode(kDefaultCSharpLanguageMode);
    DoneSourceLanguages();
    DoneEditorFactory();
  }

  TClassItem& Owner(const char16_t* name, TClassKind kind = clClass) {
    auto* owner = module_.Add<TClassItem>();
    owner->SetName(name);
    owner->SetClassKind(kind);
    return *owner;
  }

  // A property being added, as Add Property fills it.
  TPropertyEditInfo& NewProperty(const char16_t* name = u"Width", TClassItem* owner = nullptr) {
    TClassItem& cls = owner != nullptr ? *owner : *owner_;
    auto* property = cls.Add<TPropertyEditInfo>(nullptr);
    property->SetName(name);
    property->SetDataName(u"int");
    property->SetVisibility(kCSPublic);
    GiveAddPropertyLinks(cls, *property);
    return *property;
  }

  bool Run(TPropertyItem& item, StringView script) {
    TScriptedDriver driver(script);
    bool ok = false;
    try {
      ok = item.Edit();
    } catch (const Exception& e) {
      ADD_FAILURE() << U8(e.Message());
    }
    EXPECT_EQ(driver.PendingSteps(), 0);
    EXPECT_FALSE(driver.Failure().has_value()) << U8(driver.Failure().value_or(String()));
    shown_ = driver.ShownTexts();
    return ok;
  }

  TQoCSPropertyEditorForm& Form() { return TCSPropertyEditor::SharedForm().Get(); }

  test::HomeScope home_;
  TMainLoop loop_;
  TApplication app_;
  QuestionHandlerScope questions_{RouteQuestionsToDialogs()};
  TModuleItem module_;
  TClassItem* owner_ = nullptr;
  std::vector<String> shown_;
};

TEST_F(CSPropertyEditorTest, TheEditorIsRegisteredForCSharpProperties) {
  int index = -1;
  EXPECT_EQ(TEditorFactory::Instance()->FindEditorClass(ekCSProperty, index), &TCSPropertyEditor::kClass);
  TPropertyEditInfo& property = NewProperty();
  EXPECT_EQ(property.EditorId(), ekCSProperty);
  ASSERT_TRUE(Run(property, u"click OKBtn\n"));
  EXPECT_EQ(U8(Form().Caption()), "Edit Lane property");
  // The defaults of Add Property: both accessors with a state field and
  // the preferences' snippets.
  const TCSAccessorFields fields = LoadCSAccessorFields(property);
  EXPECT_TRUE(fields.Get);
  EXPECT_TRUE(fields.Set);
  EXPECT_TRUE(fields.StateField);
  EXPECT_EQ(U8(fields.SetterSnippet), "Ext. Write Code");
  TFieldItem field;
  EXPECT_THROW(TCSPropertyEditor editor(field), EInvalidCast);
}

TEST_F(CSPropertyEditorTest, TheIndexerBoxRenamesToThisAndBack) {
  TPropertyEditInfo& property = NewProperty();
  ASSERT_FALSE(Run(property, u"click ArrayBox\nclick CancelBtn\n"));
  TQoCSPropertyEditorForm& form = Form();
  EXPECT_EQ(U8(form.NameEdit()->Text()), "this");
  EXPECT_FALSE(form.NameEdit()->Enabled());
  EXPECT_EQ(U8(form.ArrayEdit()->Text()), "int Index");
  EXPECT_TRUE(form.ArrayEdit()->Enabled());
  EXPECT_FALSE(form.AutoImplementedBox()->Enabled());
  EXPECT_FALSE(form.StateFieldBox()->Enabled());
  EXPECT_FALSE(form.StateFieldBox()->Checked());
  EXPECT_FALSE(form.ModifiersFrame()->BindingRadio(csmbStatic)->Enabled());

  // Unchecked again: the item's name; a new indexer's "this" gives the
  // owner's first free name from NewProperty.
  ASSERT_FALSE(Run(property, u"click ArrayBox\nclick ArrayBox\nclick CancelBtn\n"));
  EXPECT_EQ(U8(form.NameEdit()->Text()), "Width");
  EXPECT_EQ(U8(form.ArrayEdit()->Text()), "");
  EXPECT_FALSE(form.ArrayEdit()->Enabled());
  NewProperty(u"NewProperty");
  TPropertyEditInfo& indexer = NewProperty(u"this");
  indexer.SetDirective(prArray, true);
  indexer.SetArrayStr(u"string key");
  // Off and on again: the indexer's own parameters.
  ASSERT_TRUE(Run(indexer, u"click ArrayBox\nclick ArrayBox\nclick OKBtn\n"));
  EXPECT_EQ(U8(indexer.Name()), "this");
  EXPECT_EQ(U8(indexer.ArrayStr()), "string key");
  EXPECT_TRUE(indexer.HasPropertyDirective(prArray));
  EXPECT_EQ(U8(indexer.GetDeclaration()), "public int this[string key]");
  ASSERT_TRUE(Run(indexer, u"click ArrayBox\nclick OKBtn\n"));
  EXPECT_EQ(U8(indexer.Name()), "NewProperty1");
  EXPECT_FALSE(indexer.HasPropertyDirective(prArray));
  EXPECT_EQ(U8(indexer.ArrayStr()), "");
}

TEST_F(CSPropertyEditorTest, AutoImplementedNeedsCSharp3AndTakesBothAccessors) {
  const struct {
    TCSharpLanguageMode mode;
    bool enabled;
  } cases[] = {{clmCSharp1, false}, {clmCSharp2, false}, {clmCSharp3, true}, {kDefaultCSharpLanguageMode, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    CSharpLanguage()->SetLanguageMode(c.mode);
    ASSERT_FALSE(Run(NewProperty(), u"click CancelBtn\n"));
    EXPECT_EQ(Form().AutoImplementedBox()->Enabled(), c.enabled);
  }
  TPropertyEditInfo& property = NewProperty();
  ASSERT_TRUE(Run(property, u"click SetBox\nclick AutoImplementedBox\nclick OKBtn\n"));
  TQoCSPropertyEditorForm& form = Form();
  EXPECT_TRUE(form.GetBox()->Checked());
  EXPECT_TRUE(form.SetBox()->Checked());
  EXPECT_FALSE(form.GetBox()->Enabled());
  EXPECT_FALSE(form.SetBox()->Enabled());
  EXPECT_FALSE(form.StateFieldBox()->Enabled());
  EXPECT_FALSE(form.GetterCombo()->Enabled());
  EXPECT_FALSE(form.SetterCombo()->Enabled());
  EXPECT_TRUE(property.HasPropertyDirective(prAutoImplemented));
  const TCSAccessorFields fields = LoadCSAccessorFields(property);
  EXPECT_TRUE(fields.Get && fields.Set);
  EXPECT_FALSE(fields.StateField);
  EXPECT_EQ(U8(fields.GetterSnippet + fields.SetterSnippet), "");
  // An interface has no member bodies: no auto-implemented property.
  ASSERT_FALSE(Run(NewProperty(u"Size", &Owner(u"IRoad", clInterface)), u"click CancelBtn\n"));
  EXPECT_FALSE(Form().AutoImplementedBox()->Enabled());
}

TEST_F(CSPropertyEditorTest, TheStateFieldFollowsTheOwnerAndTheBinding) {
  const struct {
    const char16_t* steps;
    TClassItem* owner;
    bool enabled;
  } cases[] = {
      {u"", nullptr, true},
      {u"click BindAbstract\n", nullptr, false},
      {u"click BindOverrideAbstract\n", nullptr, false},
      {u"click ExternBox\n", nullptr, false},
      {u"click BindVirtual\n", nullptr, true},
      {u"", &Owner(u"IRoad", clInterface), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(U8(c.steps));
    ASSERT_FALSE(Run(NewProperty(u"Width", c.owner), String(c.steps) + u"click CancelBtn\n"));
    EXPECT_EQ(Form().StateFieldBox()->Enabled(), c.enabled);
    if (!c.enabled) {
      EXPECT_FALSE(Form().StateFieldBox()->Checked());
    }
  }
}

// Without a state field a snippet that uses it is dropped; chosen again
// afterwards it asks at OK.
TEST_F(CSPropertyEditorTest, ASnippetThatUsesAMissingStateFieldIsDroppedOrConfirmed) {
  TPropertyEditInfo& property = NewProperty();
  ASSERT_FALSE(Run(property, u"click StateFieldBox\nclick CancelBtn\n"));
  EXPECT_EQ(U8(Form().SetterCombo()->SnippetName()), "");
  EXPECT_EQ(U8(Form().GetterCombo()->SnippetName()), "");

  const char* question = "Access code refers to state field although no state field is created.\rAccept anyway?";
  ASSERT_FALSE(Run(property, String(u"click StateFieldBox\nchoose SetterCombo Ext. Write Code\nclick OKBtn\n") +
                                 u"expect " + FromUtf8(question) + u"\nanswer Cancel\nclick CancelBtn\n"));
  ASSERT_TRUE(Run(property, String(u"click StateFieldBox\nchoose SetterCombo Write Code\nclick OKBtn\n") + u"expect " +
                                FromUtf8(question) + u"\nanswer OK\n"));
  const TCSAccessorFields fields = LoadCSAccessorFields(property);
  EXPECT_FALSE(fields.StateField);
  EXPECT_EQ(U8(fields.SetterSnippet), "Write Code");
}

TEST_F(CSPropertyEditorTest, EveryCheckOfOkKeepsTheDialogOpen) {
  NewProperty(u"Height");
  const struct {
    const char16_t* name;
    const char16_t* steps;
    const char* message;
  } cases[] = {
      {u"Width", u"click GetBox\nclick SetBox\n", "Property without read or write access is not allowed"},
      {u"Width", u"focus TypeEdit\nkey Ctrl+A Del\n", "Void properties are not allowed"},
      // C#'s state field of "count" is "count" itself.
      {u"count", u"", "Cannot create / update state field: field would have same name as property"},
      {u"Width", u"focus NameEdit\nkey Ctrl+A\ntype NameEdit Height\n", "\"Height\" already exists"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    TPropertyEditInfo& property = NewProperty(c.name);
    const String script = String(c.steps) + u"click OKBtn\nexpect " + FromUtf8(c.message) + u"\nclick CancelBtn\n";
    EXPECT_FALSE(Run(property, script));
    ASSERT_FALSE(shown_.empty());
    EXPECT_EQ(U8(shown_.back()), c.message);
    EXPECT_EQ(U8(property.Name()), U8(c.name));
  }
  // Accepted: the same name without a state field, a name whose field
  // differs, and blanks inside the name removed.
  TPropertyEditInfo& count = NewProperty(u"count");
  EXPECT_TRUE(Run(count, u"click StateFieldBox\nclick OKBtn\n"));
  TPropertyEditInfo& upper = NewProperty(u"Count");
  EXPECT_TRUE(Run(upper, u"click OKBtn\n"));
  TPropertyEditInfo& blanks = NewProperty(u"Wi");
  EXPECT_TRUE(Run(blanks, u"focus NameEdit\nkey Ctrl+A\ntype NameEdit \\sLane\\sCount\\s\nclick OKBtn\n"));
  EXPECT_EQ(U8(blanks.Name()), "LaneCount");
}

TEST_F(CSPropertyEditorTest, TheCopyBackWritesTheModifiersAndTheLinks) {
  TPropertyEditInfo& property = NewProperty();
  ASSERT_TRUE(Run(property,
                  u"click BindVirtual\nclick UnsafeBox\nchoose VisibilitySelector protected\nclick SetBox\n"
                  u"type TypeEdit long\nclick OKBtn\n"));
  EXPECT_EQ(property.GetCSModifiers(), (TCSModifiers{csProtected, csVirtual, csUnsafe}));
  EXPECT_EQ(U8(property.GetDataName()), "long");
  const TCSAccessorFields fields = LoadCSAccessorFields(property);
  EXPECT_TRUE(fields.Get);
  EXPECT_FALSE(fields.Set);
  EXPECT_EQ(U8(fields.SetterSnippet), "");
  EXPECT_EQ(U8(property.GetDeclaration()), "protected virtual unsafe long Width");

  TPropertyEditInfo& indexer = NewProperty();
  ASSERT_TRUE(Run(indexer, u"click ArrayBox\ntype ArrayEdit string name, int at\nclick OKBtn\n"));
  EXPECT_EQ(U8(ComboHistory(kCSPropArrayHistoryKey).at(0)), "string name, int at");
}

TEST_F(CSPropertyEditorTest, DocumentationMacros) {
  TPropertyEditInfo& property = NewProperty();
  TQoCSPropertyEditorForm& form = Form();
  form.LoadItem(property);
  const auto macro = [&](const char16_t* name) {
    String value;
    return form.DocFrame()->MacroResolver().OnResolveMacro(name, value) ? U8(value) : std::string("<none>");
  };
  EXPECT_EQ(macro(u"classname"), "Lane");
  EXPECT_EQ(macro(u"membername"), "Width");
  EXPECT_EQ(macro(u"typename"), "int");
  EXPECT_EQ(macro(u"visibility"), "public");
  EXPECT_EQ(macro(u"parameters"), "");
  EXPECT_EQ(macro(u"other"), "<none>");
}

}  // namespace
}  // namespace qor
