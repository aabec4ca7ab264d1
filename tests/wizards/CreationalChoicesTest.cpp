// The creational wizard's constructor and destructor lists over parsed
// classes: «none», the designer's handlers, the class's own constructors
// and destructors, the new constructors (inherited ones included) and the
// new destructor, the captions, and the lists' enabled states.
#include "wizards/creational/CreationalChoices.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "codemodel/csharp/CSharpModuleExplorer.h"
#include "codemodel/model/items/ClassItems.h"
#include "codemodel/model/items/CodeItemModel.h"
#include "codemodel/model/items/MemberItems.h"
#include "codemodel/model/items/ModuleItem.h"
#include "editing/dialogs/CreationalWizardData.h"
#include "editing/views/EditorInterfaces.h"
#include "tests/codemodel/PascalParserFixture.h"

namespace qor::test {
namespace {

// Stands in for a combo box and keeps what a fill puts into it. Captions and methods grow together
// in AddChoice, so the same index in both vectors is one entry; that lets a test pick an entry by
// position and hand its method to TCreationalClassData. The method pointers are not owned here.
struct TRecordedChoices : ICreationalChoices {
  void ClearChoices() override {
    // Both vectors are emptied together, or captions and methods would no longer match by index.
    // The enabled state and the selection stay, since they have setters of their own.
    captions.clear();
    methods.clear();
  }
  void AddChoice(const String& caption, TMethodItem* method) override {
    captions.push_back(ToUtf8(caption));
    methods.push_back(method);
  }
  void SetChoicesEnabled(bool on) override { enabled = on; }
  void SelectChoice(int index) override { selected = index; }
  std::vector<std::string> captions;
  std::vector<TMethodItem*> methods;
  // The start values differ from a usual fill result (enabled, index 0), so a fill that forgot
  // SetChoicesEnabled or SelectChoice would show up in the expectations.
  bool enabled = false;
  int selected = -1;
};

// The designer designs TForm1, whose OnCreate and OnDestroy handlers are
// FormCreate and FormDestroy.
class TFormDesigner : public TDesignerInterface {
 public:
  // A class other than TForm1 gets 0. TPlain is tested with this designer too and must list no
  // handlers, which shows that passing a designer is not enough: it has to design that very class.
  int DesignedClassKind(const String& className) override { return className == u"TForm1" ? 2 : 0; }
  void GetOnCreateHandler(String& name) override { name = u"FormCreate"; }
  void GetOnDestroyHandler(String& name) override { name = u"FormDestroy"; }
};

// Inherits "constructor Create(AOwner: TComponent); virtual;", a plain
// "constructor Create;" and "constructor CreateNew(AOwner: TComponent;
// Dummy: Integer);" from elsewhere.
class TInheritingModel : public TCodeItemModel {
 public:
  void CollectInheritedMembers(const TCodeItem&, const TCodeItem*, TCodeItem::TCodeItemList& target) override {
    // A new holder destroys the items of the previous call, so pointers handed out earlier are
    // valid only until the next call. The target list receives plain pointers while holder_ keeps
    // the ownership.
    holder_ = std::make_unique<TCodeItem>();
    const auto add = [this, &target](const Char* params, TBindingKind binding, const Char* name) {
      auto* method = holder_->AddChild(std::make_unique<TMethodItem>());
      method->SetName(name);
      method->SetMethodKind(mkConstructor);
      method->SetParameters(params);
      method->SetBindingKind(binding);
      target.push_back(method);
    };
    add(u"AOwner: TComponent", bkVirtual, u"Create");
    // Neither virtual nor with parameters, so it must not show up as an inherited entry; the
    // list's own new Create() covers it.
    add(u"", bkStatic, u"Create");
    add(u"AOwner: TComponent; Dummy: Integer", bkStatic, u"CreateNew");
    // A field among the inherited members checks that the fill picks constructors and passes over
    // other kinds of member.
    auto* field = holder_->AddChild(std::make_unique<TFieldItem>());
    field->SetName(u"FInherited");
    target.push_back(field);
  }

 private:
  std::unique_ptr<TCodeItem> holder_;
};

class CreationalChoicesTest : public PascalParserTest {
 protected:
  void TearDown() override {
    // The explorer goes before C# parsing is stopped, and the base fixture is torn down last. The
    // flag keeps the stop call away from tests that parsed Pascal and never started C#.
    csharp_.reset();
    if (csharpStarted_) StopCSharpParsing();
    PascalParserTest::TearDown();
  }
  TClassItem& ClassOf(TModuleItem& module, const Char* name) {
    auto* cls = dynamic_cast<TClassItem*>(module.FindType(name));
    EXPECT_NE(cls, nullptr) << ToUtf8(name);
    return *cls;
  }
  // The returned module belongs to csharp_, so the reference and the class items found in it last
  // until TearDown or another call of this method.
  TModuleItem& ParseCSharp(const String& text) {
    StartCSharpParsing();
    csharpStarted_ = true;
    csharp_ = std::make_unique<TCSharpModuleExplorer>();
    csharp_->ExploreText(nullptr, text);
    return csharp_->Model();
  }
  std::unique_ptr<TCSharpModuleExplorer> csharp_;
  bool csharpStarted_ = false;
};

// Three shapes of type: a form class with handlers, two constructors and a destructor; a class
// with neither constructor nor destructor; and a record.
constexpr const char16_t* kUnit =
    u"unit Shapes;\ninterface\ntype\n"
    u"  TForm1 = class(TForm)\n"
    u"    procedure FormCreate(Sender: TObject);\n"
    u"    procedure FormDestroy(Sender: TObject);\n"
    u"  public\n"
    u"    constructor Create(AOwner: TComponent); override;\n"
    u"    constructor CreateSized(AWidth, AHeight: Integer);\n"
    u"    destructor Destroy; override;\n"
    u"  end;\n"
    u"  TPlain = class\n"
    u"    FCount: Integer;\n"
    u"  end;\n"
    u"  TPoint = record\n"
    u"    X, Y: Integer;\n"
    u"  end;\n"
    u"implementation\nend.\n";

TEST_F(CreationalChoicesTest, PascalListsPerClass) {
  TModuleItem& module = Parse(kUnit);
  TFormDesigner designer;
  struct Case {
    const Char* className;
    // Null stands for a class that is looked at without any designer.
    TDesignerInterface* designer;
    std::vector<std::string> constructors;
    std::vector<std::string> destructors;
    bool constructorsEnabled;
    bool destructorsEnabled;
  };
  // The expected order is «none», the designer's handler, the declared constructors in source
  // order, then the new one. TForm1 declares Destroy, so its destructor list ends there; TPlain
  // and TPoint declare none and get «new destructor» instead. For the record that list is filled
  // as usual but disabled.
  const Case cases[] = {
      {u"TForm1",
       &designer,
       {"\u00abnone\u00bb", "FormCreate(TObject)", "(override) Create(TComponent)", "CreateSized(Integer, Integer)",
        "\u00abnew Create()\u00bb"},
       {"\u00abnone\u00bb", "FormDestroy(TObject)", "(override) Destroy()"},
       true,
       true},
      // Not the designed class: no handlers.
      {u"TForm1",
       nullptr,
       {"\u00abnone\u00bb", "(override) Create(TComponent)", "CreateSized(Integer, Integer)",
        "\u00abnew Create()\u00bb"},
       {"\u00abnone\u00bb", "(override) Destroy()"},
       true,
       true},
      {u"TPlain",
       &designer,
       {"\u00abnone\u00bb", "\u00abnew Create()\u00bb"},
       {"\u00abnone\u00bb", "\u00abnew destructor\u00bb"},
       true,
       true},
      // A record has constructors but no destructor.
      {u"TPoint",
       nullptr,
       {"\u00abnone\u00bb", "\u00abnew Create()\u00bb"},
       {"\u00abnone\u00bb", "\u00abnew destructor\u00bb"},
       true,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.className));
    TClassItem& cls = ClassOf(module, c.className);
    // Each row gets its own data object, because the choices made at the end of the loop body are
    // stored in it.
    TCreationalClassData data(&cls, c.designer);
    TRecordedChoices constructors;
    TRecordedChoices destructors;
    FillCreationalCombos(data, constructors, destructors);
    EXPECT_EQ(constructors.captions, c.constructors);
    EXPECT_EQ(destructors.captions, c.destructors);
    EXPECT_EQ(constructors.enabled, c.constructorsEnabled);
    EXPECT_EQ(destructors.enabled, c.destructorsEnabled);
    EXPECT_EQ(constructors.selected, 0);
    EXPECT_EQ(destructors.selected, 0);
    ASSERT_FALSE(constructors.methods.empty());
    // «none» is the entry without a method, so a null method means that nothing was chosen.
    EXPECT_EQ(constructors.methods[0], nullptr);
    // The last constructor entry is the new constructor.
    EXPECT_EQ(constructors.methods.back(), &data.NewConstructor());
    // Choosing an entry means storing its method pointer. The new constructor is recognised by
    // being the data's own item, as the comparison above shows.
    data.Constructor = constructors.methods.back();
    EXPECT_TRUE(data.IsNewConstructor());
    data.Destructor = destructors.methods.back();
    // True for TPlain and TPoint. For TForm1 the last entry is "(override) Destroy()", an existing
    // destructor, so false is expected.
    EXPECT_EQ(data.IsNewDestructor(), destructors.captions.back() == "\u00abnew destructor\u00bb");
  }
  // An own constructor is no new one.
  TCreationalClassData data(&ClassOf(module, u"TForm1"), nullptr);
  TRecordedChoices constructors;
  TRecordedChoices destructors;
  FillCreationalCombos(data, constructors, destructors);
  // Without a designer no handler sits between «none» and the class's constructors, so index 1 is
  // the declared Create.
  data.Constructor = constructors.methods[1];
  EXPECT_FALSE(data.IsNewConstructor());
}

// The inherited constructors that take parameters or are virtual are
// offered as new ones, before the new plain constructor; a second fill
// does not repeat them.
TEST_F(CreationalChoicesTest, InheritedConstructorsAreOfferedAsNewOnes) {
  TModuleItem& module = Parse(kUnit);
  // The model is set globally and has to be taken out again at the end of the test, or later fills
  // would go on seeing these inherited constructors.
  SetCodeItemModel(std::make_shared<TInheritingModel>());
  TCreationalClassData data(&ClassOf(module, u"TPlain"), nullptr);
  // The data object outlives both rounds while the recorders are new in each, so a repeated entry
  // could come only from the data.
  for (int round = 0; round < 2; ++round) {
    TRecordedChoices constructors;
    TRecordedChoices destructors;
    FillCreationalCombos(data, constructors, destructors);
    // The virtual Create is offered as an override. CreateNew is static and qualifies by its two
    // parameters, so it has no override mark. The plain Create and the field are left out.
    EXPECT_EQ(constructors.captions,
              (std::vector<std::string>{"\u00abnone\u00bb", "\u00abnew (override) Create(TComponent)\u00bb",
                                        "\u00abnew CreateNew(TComponent, Integer)\u00bb", "\u00abnew Create()\u00bb"}));
  }
  SetCodeItemModel(nullptr);
}

TEST_F(CreationalChoicesTest, CSharpCaptionsNameTheClass) {
  TModuleItem& module = ParseCSharp(
      u"class Box {\n  public Box(int size) { }\n  ~Box() { }\n}\n"
      u"struct Pair {\n  public Pair(int a) { }\n}\n");
  TRecordedChoices constructors;
  TRecordedChoices destructors;
  TCreationalClassData box(&ClassOf(module, u"Box"), nullptr);
  FillCreationalCombos(box, constructors, destructors);
  EXPECT_EQ(constructors.captions, (std::vector<std::string>{"\u00abnone\u00bb", "Box(int)", "\u00abnew Box()\u00bb"}));
  // The finalizer's caption has no tilde, and since Box declares one, no new destructor is
  // offered.
  EXPECT_EQ(destructors.captions, (std::vector<std::string>{"\u00abnone\u00bb", "Box()"}));
  EXPECT_TRUE(destructors.enabled);
  TCreationalClassData pair(&ClassOf(module, u"Pair"), nullptr);
  // The recorders still hold Box's entries here, so the exact captions below also show that a fill
  // clears first. The destructor list was enabled for Box and has to be switched off for the
  // struct.
  FillCreationalCombos(pair, constructors, destructors);
  EXPECT_EQ(constructors.captions,
            (std::vector<std::string>{"\u00abnone\u00bb", "Pair(int)", "\u00abnew Pair()\u00bb"}));
  EXPECT_FALSE(destructors.enabled);
}

}  // namespace
}  // namespace qor::test
