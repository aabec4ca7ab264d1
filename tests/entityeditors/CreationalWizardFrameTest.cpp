// The "Creational Wizard" page over parsed classes: each preset's choices
// and code per language and class kind, what Store writes, the checks of
// Validate and the "member changed" question.
#include "entityeditors/creational/CreationalWizardFrame.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "codemodel/csharp/CSharpModuleExplorer.h"
#include "codemodel/language/Preferences.h"
#include "codemodel/model/items/ClassItems.h"
#include "codemodel/model/items/MemberItems.h"
#include "codemodel/model/items/ModuleItem.h"
#include "editing/dialogs/CreationalWizardData.h"
#include "editing/views/EditorInterfaces.h"
#include "entityeditors/edits/ParamEditing.h"
#include "foundation/core/QoExceptions.h"
#include "foundation/core/UserQuestions.h"
#include "foundation/stores/ProductFolders.h"
#include "platform/os/Registry.h"
#include "platform/rtl/system/Files.h"
#include "platform/ui/widgets/ExtCtrls.h"
#include "tests/codemodel/PascalParserFixture.h"
#include "tests/support/TestSupport.h"

namespace qor::test {
namespace {

// Plays the dialog's side of the page: the frame asks it for the name, type and default value of
// the edited member. The answers are plain fields, so a test describes another member by assigning
// them before SetData.
struct THost : IMemberCreationalWizardHost {
  String GetDefaultValue() override { return defaultValue; }
  String GetFieldName() override { return fieldName; }
  TCodeItemKind GetMemberKind() override { return ckField; }
  String GetTypeName() override { return typeName; }
  String fieldName;
  String typeName;
  String defaultValue;
};

// One type per situation the page tells apart. TOwner has no constructor, so only a new one can be
// proposed. TForm1 has an overriding, a virtual and a plain constructor, plus FormCreate, which
// counts only when a designer names it as the handler. TPoint is a record and takes no destructor,
// and IShape has no method bodies at all.
constexpr const char16_t* kUnit =
    u"unit Owners;\ninterface\ntype\n"
    u"  TOwner = class\n"
    u"  end;\n"
    u"  TForm1 = class(TForm)\n"
    u"    procedure FormCreate(Sender: TObject);\n"
    u"  public\n"
    u"    constructor Create(AOwner: TComponent); override;\n"
    u"    constructor CreateVirtual(AOwner: TComponent); virtual;\n"
    u"    constructor CreatePlain;\n"
    u"  end;\n"
    u"  TPoint = record\n"
    u"  end;\n"
    u"  IShape = interface\n"
    u"  end;\n"
    u"implementation\nend.\n";

// Keeps one frame per test and feeds it through Load, which pairs the host's answers with fresh
// wizard data. Settings are read and written below a temporary folder, and the caches that could
// carry settings from one test to the next are emptied on both sides.
class CreationalWizardFrameTest : public PascalParserTest {
 protected:
  void SetUp() override {
    PascalParserTest::SetUp();
    // Both folders are redirected before the caches are flushed and the frame is built, so
    // whatever is read afterwards comes from the temporary home and not from the settings of the
    // account running the tests.
    env_ = std::make_unique<EnvScope>("XDG_CONFIG_HOME", home_.File("config"));
    machine_ = std::make_unique<EnvScope>("QOR_MACHINE_REGISTRY_DIR", home_.File("machine"));
    ASSERT_TRUE(ForceDirectories(home_.FileU("machine")));
    ClearCheckedFolders();
    FlushRegistryCache();
    host_ = std::make_shared<THost>();
    frame_ = std::make_unique<TCreationalWizardFrame>(nullptr);
    frame_->SetHost(host_);
  }
  void TearDown() override {
    // Users go before what they use: the frame holds a raw pointer to the data, and the data
    // refers to a class of the parsed module, which in C# tests belongs to the explorer. The
    // environment scopes are left to the fixture's destructor, so the flush below still runs with
    // the redirected folders.
    frame_.reset();
    data_.reset();
    csharp_.reset();
    // Stopped only if ParseCSharp started it, and only after the explorer is gone.
    if (csharpStarted_) StopCSharpParsing();
    FreeAllPreferences();
    ClearCheckedFolders();
    FlushRegistryCache();
    PascalParserTest::TearDown();
  }
  // Returns null, with a failure recorded, when the name is missing or its type is not a class
  // item. ASSERT_NE cannot be used here because it returns without a value.
  TClassItem* ClassOf(TModuleItem& module, const Char* name) {
    auto* cls = dynamic_cast<TClassItem*>(module.FindType(name));
    EXPECT_NE(cls, nullptr) << ToUtf8(name);
    return cls;
  }
  // The returned module belongs to csharp_, so it stays valid until the next call or TearDown, and
  // a second call replaces the first module together with its classes.
  TModuleItem& ParseCSharp(const String& text) {
    StartCSharpParsing();
    csharpStarted_ = true;
    csharp_ = std::make_unique<TCSharpModuleExplorer>();
    csharp_->ExploreText(nullptr, text);
    return csharp_->Model();
  }
  // The frame over a new member of cls.
  void Load(TClassItem* cls, const Char* field, const Char* type, const Char* defaultValue = u"") {
    // The host is filled before SetData, so the frame never combines the new class with the name
    // or type of the previous member.
    host_->fieldName = field;
    host_->typeName = type;
    host_->defaultValue = defaultValue;
    // The frame keeps only a raw pointer to the data. Replacing data_ and calling SetData
    // therefore belong together, with no other frame call in between.
    data_ = std::make_unique<TCreationalClassData>(cls, nullptr);
    // This becomes Members(0), the entry that Store fills in. The null item marks it as a member
    // that does not exist in the source yet.
    data_->AddMember(nullptr);
    frame_->SetData(data_.get());
  }
  // Gives "-" when nothing is selected, which keeps that state apart from the «none» entry, a real
  // item of the list with an index of its own.
  std::string Chosen(TComboBox* combo) const {
    const int index = combo->ItemIndex();
    return index >= 0 ? ToUtf8(combo->Items().Get(index)) : std::string("-");
  }

  // Members are destroyed in reverse order, so the environment variables are restored before the
  // temporary folder they point into is removed.
  TempDir home_;
  std::unique_ptr<EnvScope> env_;
  std::unique_ptr<EnvScope> machine_;
  std::shared_ptr<THost> host_;
  std::unique_ptr<TCreationalWizardFrame> frame_;
  std::unique_ptr<TCreationalClassData> data_;
  std::unique_ptr<TCSharpModuleExplorer> csharp_;
  bool csharpStarted_ = false;
};

enum class Preset { Composition, Aggregate, Owned, DefaultValue, Reset, CompositionThenReset };

// Clicks the items instead of calling the frame's methods, so the enabled state takes part: the
// "owned in a record" row expects that clicking the disabled item changes nothing.
void RunPreset(TCreationalWizardFrame& frame, Preset preset) {
  switch (preset) {
    case Preset::Composition: frame.Presets()->ClickItem(frame.CompositionItem()); break;
    case Preset::Aggregate: frame.Presets()->ClickItem(frame.AggregateItem()); break;
    case Preset::Owned: frame.Presets()->ClickItem(frame.OwnedItem()); break;
    case Preset::DefaultValue: frame.Presets()->ClickItem(frame.DefaultValueItem()); break;
    case Preset::Reset: frame.Presets()->ClickItem(frame.ResetItem()); break;
    // Reset on a freshly loaded frame would prove little, so Composition first fills in both the
    // constructor and the destructor side.
    case Preset::CompositionThenReset:
      frame.Composition();
      frame.Presets()->ClickItem(frame.ResetItem());
      break;
  }
}

// A row holds the member to load, the preset to click and the expected state of the controls
// afterwards.
struct PresetCase {
  const char* what;
  const Char* className;  // in kUnit
  const Char* field;
  const Char* type;
  const Char* defaultValue;
  Preset preset;
  const char* constructor;
  const char* constructionCode;
  // Expected both for the check box and for whether the parameter name can be edited.
  bool parameter;
  const char* paramName;
  // Compared only in rows with a parameter; elsewhere pmNone is just a filler.
  TParamModifier modifier;
  const char* destructor;
  const char* destructionCode;
};

TEST_F(CreationalWizardFrameTest, EachPresetPerClassKind) {
  TModuleItem& module = Parse(kUnit);
  const char* none = "\u00abnone\u00bb";
  const char* newCreate = "\u00abnew Create()\u00bb";
  const char* newDestructor = "\u00abnew destructor\u00bb";
  // The expected code follows from name and type. TStrings is abstract, so Composition creates a
  // TStringList. Aggregate swaps the leading F for A, giving AOwner for FOwner, and passes a
  // string as const but a component without a modifier. A default value given by the host wins, as
  // in FCount := 42; with an empty one the rules supply 0 for an Integer.
  const PresetCase cases[] = {
      {"composition of a list", u"TOwner", u"FList", u"TStrings", u"", Preset::Composition, newCreate,
       "FList := TStringList.Create;", false, "", pmNone, newDestructor, "FreeAndNil(FList);"},
      {"aggregate owner", u"TOwner", u"FOwner", u"TComponent", u"", Preset::Aggregate, newCreate, "FOwner := AOwner;",
       true, "AOwner", pmNone, none, ""},
      {"aggregate string", u"TOwner", u"FName", u"string", u"", Preset::Aggregate, newCreate, "FName := AName;", true,
       "AName", pmConst, none, ""},
      {"owned alone", u"TOwner", u"FList", u"TStringList", u"", Preset::Owned, none, "", false, "", pmNone,
       newDestructor, "FreeAndNil(FList);"},
      {"default value of the host", u"TOwner", u"FCount", u"Integer", u"42", Preset::DefaultValue, newCreate,
       "FCount := 42;", false, "", pmNone, none, ""},
      {"default value of the rules", u"TOwner", u"FCount", u"Integer", u"", Preset::DefaultValue, newCreate,
       "FCount := 0;", false, "", pmNone, none, ""},
      {"reset", u"TOwner", u"FList", u"TStrings", u"", Preset::CompositionThenReset, none, "", false, "", pmNone, none,
       ""},
      // The first constructor of a class that has some is its own.
      {"composition in a form", u"TForm1", u"FList", u"TStrings", u"", Preset::Composition,
       "(override) Create(TComponent)", "FList := TStringList.Create;", false, "", pmNone, newDestructor,
       "FreeAndNil(FList);"},
      // A record has no destructor: Owned is disabled, Composition leaves it.
      {"composition in a record", u"TPoint", u"FList", u"TStrings", u"", Preset::Composition, newCreate,
       "FList := TStringList.Create;", false, "", pmNone, none, ""},
      {"owned in a record", u"TPoint", u"FList", u"TStrings", u"", Preset::Owned, none, "", false, "", pmNone, none,
       ""},
  };
  for (const PresetCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Each row gets new data although the frame is shared, so choices made by one preset must not
    // show up in the next row.
    Load(ClassOf(module, c.className), c.field, c.type, c.defaultValue);
    ASSERT_TRUE(frame_->IsApplicable());
    RunPreset(*frame_, c.preset);
    EXPECT_EQ(Chosen(frame_->ConstructorCombo()), c.constructor);
    EXPECT_EQ(ToUtf8(frame_->ConstructorCodeEdit()->Text()), c.constructionCode);
    EXPECT_EQ(frame_->ConstructorParamBox()->Checked(), c.parameter);
    EXPECT_EQ(frame_->ParamNameEdit()->Enabled(), c.parameter);
    EXPECT_EQ(ToUtf8(frame_->ParamNameEdit()->Text()), c.paramName);
    // The modifier has a meaning only when a parameter is added, so the combo is not read
    // otherwise.
    if (c.parameter) {
      EXPECT_EQ(ParamModifierComboValue(*frame_->ParamSpecCombo()), c.modifier);
    }
    EXPECT_EQ(Chosen(frame_->DestructorCombo()), c.destructor);
    EXPECT_EQ(ToUtf8(frame_->DestructorCodeEdit()->Text()), c.destructionCode);
  }
  // Loaded again without a preset to read the enabled states themselves. Only the destructor side
  // is closed for a record; Composition stays available because its constructor half still
  // applies.
  Load(ClassOf(module, u"TPoint"), u"FList", u"TStrings");
  EXPECT_FALSE(frame_->OwnedItem()->Enabled());
  EXPECT_FALSE(frame_->DestructorCombo()->Enabled());
  EXPECT_TRUE(frame_->CompositionItem()->Enabled());
  // An interface has no bodies: not applicable.
  Load(ClassOf(module, u"IShape"), u"FList", u"TStrings");
  // The record loaded just before had constructor choices, so the zero count below shows that the
  // list was emptied and not merely left alone.
  EXPECT_FALSE(frame_->IsApplicable());
  EXPECT_EQ(frame_->ConstructorCombo()->Items().Count(), 0);
}

// C# objects are garbage collected, so Composition writes construction code but leaves the
// destructor at «none». The class has a constructor of its own, which is chosen instead of a new
// one.
TEST_F(CreationalWizardFrameTest, CSharpCompositionDestroysNothing) {
  TModuleItem& module = ParseCSharp(u"class Bag {\n  public Bag() { }\n}\n");
  Load(ClassOf(module, u"Bag"), u"items", u"List<int>");
  frame_->Composition();
  EXPECT_EQ(Chosen(frame_->ConstructorCombo()), "Bag()");
  EXPECT_EQ(ToUtf8(frame_->ConstructorCodeEdit()->Text()), "items = new List<int>();");
  EXPECT_EQ(Chosen(frame_->DestructorCombo()), "\u00abnone\u00bb");
  // Runs on the same load, so the new code has to replace the one from Composition. The field has
  // no F prefix to swap: items becomes AItems.
  frame_->Aggregate();
  EXPECT_EQ(ToUtf8(frame_->ConstructorCodeEdit()->Text()), "items = AItems;");
  frame_->AssignDefaultValue();
  EXPECT_EQ(ToUtf8(frame_->ConstructorCodeEdit()->Text()), "items = ;");
}

TEST_F(CreationalWizardFrameTest, StoreWritesTheChoiceIntoTheFirstMember) {
  TModuleItem& module = Parse(kUnit);
  Load(ClassOf(module, u"TOwner"), u"FName", u"string");
  // The two presets add up: Aggregate fills the constructor side with its parameter, and Owned
  // then adds the destructor side without clearing the first.
  frame_->Aggregate();
  frame_->Owned();
  frame_->Store();
  // TOwner declares neither a constructor nor a destructor, so both choices can only be new ones.
  EXPECT_TRUE(data_->IsNewConstructor());
  EXPECT_TRUE(data_->IsNewDestructor());
  const TCreationalWizardMember& member = data_->Members(0);
  EXPECT_EQ(ToUtf8(member.ConstructionCode), "FName := AName;");
  EXPECT_EQ(ToUtf8(member.ParamName), "AName");
  EXPECT_EQ(member.ParamModifier, pmConst);
  EXPECT_EQ(ToUtf8(member.DestructionCode), "FreeAndNil(FName);");
  EXPECT_EQ(ToUtf8(member.Name), "FName");
  EXPECT_EQ(ToUtf8(member.TypeName), "string");
  // Storing again after a reset must overwrite the earlier result. If Store skipped empty choices,
  // the old construction code would survive in the data.
  frame_->Reset();
  frame_->Store();
  EXPECT_EQ(data_->Constructor, nullptr);
  EXPECT_EQ(data_->Destructor, nullptr);
  EXPECT_EQ(ToUtf8(data_->Members(0).ConstructionCode), "");

  // An existing member has no data: nothing to choose, nothing stored.
  frame_->SetData(nullptr);
  EXPECT_FALSE(frame_->IsApplicable());
  EXPECT_EQ(frame_->ConstructorCombo()->Items().Count(), 0);
  // Neither call has an expectation of its own: with null data both must simply return, and an
  // exception would fail the test.
  frame_->Store();
  frame_->Validate();
}

// Records the questions in order and supplies the reply. The handlers read the answer at the
// moment of the question, so a test can change it between rows.
struct Asked {
  std::vector<std::string> texts;
  TModalResult answer = mrOk;
};

TEST_F(CreationalWizardFrameTest, ValidateChecksTheConstructorAndAsksAfterAChange) {
  TModuleItem& module = Parse(kUnit);
  Asked asked;
  // The handler captures asked by reference, so asked is declared first and outlives the scope
  // that installs the handler.
  QuestionHandlerScope questions([&asked](TDialogRequest& request) {
    asked.texts.push_back(ToUtf8(request.text));
    return asked.answer;
  });
  TClassItem* form = ClassOf(module, u"TForm1");
  // Loads afresh, selects the constructor by its caption and requests a parameter, since the
  // checks in this test concern adding one. A failed ASSERT leaves only this lambda, not the whole
  // test.
  const auto choose = [this, form](const char* caption) {
    Load(form, u"FOwner", u"TComponent");
    ASSERT_TRUE(frame_->ConstructorCombo()->ChooseItem(FromUtf8(caption))) << caption;
    frame_->ConstructorParamBox()->SetChecked(true);
  };
  struct Case {
    const char* constructor;
    TModalResult answer;
    const char* error;  // "" none, "abort" the silent abort
    bool asks;
  };
  // The designer's handler comes into the list only with a designer, so the
  // form's own constructors are checked here and the handler below.
  const Case cases[] = {
      {"(override) Create(TComponent)", mrOk, "Virtual constructors cannot have additonal parameters", false},
      {"(override) CreateVirtual(TComponent)", mrOk, "", true},
      {"(override) CreateVirtual(TComponent)", mrCancel, "abort", true},
      {"CreatePlain()", mrOk, "", false},
  };
  // An overriding constructor must keep the parameter list of its ancestor, so the new parameter
  // is refused outright. A virtual one may still change: OK accepts it after the question, Cancel
  // aborts silently. A plain constructor passes without a question.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.constructor);
    asked.texts.clear();
    asked.answer = c.answer;
    choose(c.constructor);
    // Stays empty when Validate returns normally, which is what "" in the table stands for.
    std::string error;
    try {
      frame_->Validate();
    } catch (const EAbort&) {
      error = "abort";
    } catch (const EQoToolsException& e) {
      error = ToUtf8(e.Message());
    }
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(asked.texts.size(), c.asks ? 1u : 0u);
    // The count above is checked without stopping the test, so the text is read only if there is
    // one.
    if (c.asks && !asked.texts.empty()) {
      EXPECT_EQ(asked.texts[0], "Selected constructor is virtual.\rAdd new parameter anyway?");
    }
  }

  // A designer method takes no parameter.
  struct TDesigner : TDesignerInterface {
    int DesignedClassKind(const String& name) override { return name == u"TForm1" ? 2 : 0; }
    // Naming FormCreate here is what brings this ordinary method into the constructor list.
    void GetOnCreateHandler(String& name) override { name = u"FormCreate"; }
  } designer;
  host_->fieldName = u"FOwner";
  // Built by hand because Load passes no designer.
  data_ = std::make_unique<TCreationalClassData>(form, &designer);
  frame_->SetData(data_.get());
  ASSERT_TRUE(frame_->ConstructorCombo()->ChooseItem(u"FormCreate(TObject)"));
  frame_->ConstructorParamBox()->SetChecked(true);
  // The inner handler compares the message and rethrows, so both the text and the exception type
  // are checked. Without the rethrow EXPECT_THROW would see no exception and fail.
  EXPECT_THROW(
      {
        try {
          frame_->Validate();
        } catch (const EQoToolsException& e) {
          EXPECT_EQ(ToUtf8(e.Message()), "Designer methods cannot have additonal parameters");
          throw;
        }
      },
      EQoToolsException);
}

// A rename after a constructor was chosen, then OK without a visit of the
// page: the question; Yes shows the page and keeps the dialog open.
TEST_F(CreationalWizardFrameTest, AChangedMemberAsksWhetherToCheckTheSettings) {
  TModuleItem& module = Parse(kUnit);
  TPageControl pages(nullptr);
  TTabSheet general(&pages);
  general.SetPageControl(&pages);
  TTabSheet page(&pages);
  page.SetPageControl(&pages);
  page.SetCaption(u"Creational Wizard");
  // The frame sits on a real tab sheet, so that answering Yes has a page to bring to the front.
  frame_->SetParent(&page);
  Asked asked;
  QuestionHandlerScope questions([&asked](TDialogRequest& request) {
    asked.texts.push_back(ToUtf8(request.text));
    return asked.answer;
  });
  const std::string question =
      "Member was changed since defining creational wizard settings.\r\nCreational wizard is not auto updated - "
      "suggested only.\r\nCheck creational wizard settings?";
  struct Case {
    bool chooseConstructor;
    TModalResult answer;
    bool aborts;
    bool asks;
    bool showsPage;
  };
  // Yes and Cancel both stop the OK, but only Yes switches to the wizard page. No lets the dialog
  // close with the settings as they are.
  const Case cases[] = {
      {true, mrYes, true, true, true},
      {true, mrNo, false, true, false},
      {true, mrCancel, true, true, false},
      // Nothing chosen: nothing to check.
      {false, mrYes, false, false, false},
  };
  for (const Case& c : cases) {
    Load(ClassOf(module, u"TOwner"), u"FCount", u"Integer");
    if (c.chooseConstructor) frame_->Composition();
    // The Yes row leaves the wizard page in front, so each row starts from the general page again.
    pages.SetActivePage(&general);
    // Takes the place of a rename and follows the preset, because the question is about changes
    // made after the settings were chosen.
    frame_->MarkChanged(true);
    asked.texts.clear();
    asked.answer = c.answer;
    bool aborted = false;
    try {
      frame_->Validate();
    } catch (const EAbort&) {
      aborted = true;
    }
    EXPECT_EQ(aborted, c.aborts);
    EXPECT_EQ(asked.texts, c.asks ? std::vector<std::string>{question} : std::vector<std::string>{});
    EXPECT_EQ(pages.ActivePage() == &page, c.showsPage);
    // The mark is cleared in every row, even after Cancel and even when no question was asked.
    EXPECT_FALSE(frame_->Changed());
    // Asked once: the second OK goes through.
    asked.texts.clear();
    // Called outside the try block with the same answer still set: a second question answered Yes
    // or Cancel would abort and fail the test.
    frame_->Validate();
    EXPECT_TRUE(asked.texts.empty());
  }
  // The page is a local and is destroyed before TearDown releases the frame, so the frame is
  // detached from it first.
  frame_->SetParent(nullptr);
}

}  // namespace
}  // namespace qor::test
