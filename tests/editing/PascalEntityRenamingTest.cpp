// Renaming the entities of a Pascal unit through the concrete editor: each
// kind's declaration, the references the rename options select, the scope
// dialog's answers, the designer's share and its refusals. The cases rename
// one entity of tests/data/editing/renaming/Shapes.pas each; the expected
// text is the unit with the listed lines changed (written by hand), and the
// cases meant to keep the unit compiling are compiled with fpc.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "codemodel/model/items/ClassItems.h"
#include "codemodel/model/items/MemberItems.h"
#include "editing/core/ModuleEditorData.h"
#include "editing/core/ModuleEditorHooks.h"
#include "editing/pascal/editor/RavonEditor.h"
#include "editing/pascal/operations/code/PascalRenaming.h"
#include "editing/pascal/operations/entities/PascalEntityRenaming.h"
#include "foundation/core/MessageServer.h"
#include "foundation/core/UserQuestions.h"
#include "platform/rtl/text/String.h"
#include "tests/editing/RavonEditorFixture.h"
#include "tests/support/TestSupport.h"

namespace qor {
namespace {

// A designer that owns the entities named in its sets and records what it
// was asked to rename.
class TRenameDesigner : public TDesignerInterface {
 public:
  // The bit mask the tests steer the rename with: in the designer test 0 makes renames of designed
  // entities refused, while 8 lets a component through, 16 an event handler and 32 the designed
  // class.
  int Capabilities() override { return capabilities; }
  // The answer depends on the name alone. With designedClass left empty no named class matches, so
  // a designer without settings designs nothing.
  int DesignedClassKind(const String& className) override { return SameText(className, designedClass) ? 2 : 0; }
  int ComponentFieldKind(TCodeItem* field) override {
    return field != nullptr && SameText(field->Name(), component) ? 1 : 0;
  }
  bool IsEventHandler(TCodeItem* method) override { return method != nullptr && SameText(method->Name(), handler); }
  // Like the other two Rename methods, this only records the call and reports success. The source
  // stays untouched, so whatever text changes in a test was written by the editor itself.
  bool RenameRoot(const String& className, const String& newName) override {
    calls.push_back("root " + ToUtf8(className) + " " + ToUtf8(newName));
    return true;
  }
  bool RenameComponent(const String& className, const String& oldName, const String& newName) override {
    calls.push_back("component " + ToUtf8(className) + " " + ToUtf8(oldName) + " " + ToUtf8(newName));
    return true;
  }
  bool RenameEventHandler(const String& className, const String& oldName, const String& newName) override {
    calls.push_back("handler " + ToUtf8(className) + " " + ToUtf8(oldName) + " " + ToUtf8(newName));
    return true;
  }
  void GetRootClassName(String& name) override { name = designedClass; }

  // Stays 0 unless a case sets it, which is the state in which renaming a designed entity is
  // refused.
  int capabilities = 0;
  String designedClass;
  String component;
  String handler;
  // One entry per request in call order, the kind first and the new name last, such as "component
  // TShape Button1 Knob". Entries pile up over renames, so a test that loops has to clear them.
  std::vector<std::string> calls;
};

// The rename options a case changes, put back after it.
class TRenameOptionsGuard {
 public:
  // PascalIntelliReplaceOptions hands out one shared object that the cases modify in place. The
  // guard copies it when constructed and assigns the copy back when destroyed, so a case's changes
  // do not reach the next test.
  TRenameOptionsGuard() : saved_(PascalIntelliReplaceOptions()) {}
  ~TRenameOptionsGuard() { PascalIntelliReplaceOptions() = saved_; }
  // A copied guard would write the saved options back a second time, at a moment nobody chose, so
  // copying is ruled out.
  TRenameOptionsGuard(const TRenameOptionsGuard&) = delete;
  TRenameOptionsGuard& operator=(const TRenameOptionsGuard&) = delete;

 private:
  TQorIntelliReplaceOptions saved_;
};

// Shared by the table-driven cases and the single tests. A test loads Shapes.pas, adjusts the
// dialog's answer, the options or the designer, calls Rename, and compares the text, the dialogs
// shown and the messages with what it expects. The helpers are public because the functions in the
// case table are not members and reach the fixture from outside.
class PascalEntityRenamingTest : public test::RavonEditorTest {
 protected:
  void SetUp() override {
    RavonEditorTest::SetUp();
    // The capturing server has to be in place before a rename runs, since Messages casts the
    // current server to this type. The former one is kept here until TearDown gives it back.
    previousServer_ = SetMessageServer(std::make_unique<TCapturingMessageServer>());
    Install(true);
  }
  void TearDown() override {
    // Undone in the reverse order of SetUp. The hook's lambda holds this fixture's address, so the
    // hooks go before anything else is taken down.
    hooks_.reset();
    SetMessageServer(std::move(previousServer_));
    RavonEditorTest::TearDown();
  }

 public:
  // With a scope dialog (scope answered, or Cancel for mrsNone with
  // cancel), or without any.
  void Install(bool withDialog) {
    // Ends the current hook scope before the next one begins. Assigning straight to hooks_ would
    // construct the new scope while the old one still exists and destroy the old one last.
    hooks_.reset();
    TModuleEditorHooks hooks;
    // Without a dialog EditRenameScope remains an empty function, which is how the editor learns
    // that there is nobody to ask for the scope.
    if (withDialog) {
      hooks.EditRenameScope = [this](TRenameScopeData& data) {
        // Recorded before the answer is given, so a cancelled dialog counts as shown too, and the
        // number is the scope the editor offered. A case answering mrsModule therefore still
        // records "Draw->Paint in TShape scope 1".
        shown.push_back(ToUtf8(data.FormerName) + "->" + ToUtf8(data.NewName) + " in " + ToUtf8(data.BaseClass) +
                        " scope " + std::to_string(data.RenameScope));
        // Cancelling returns false and leaves data.RenameScope as it came in.
        if (cancel) return false;
        data.RenameScope = answer;
        return true;
      };
    }
    hooks_ = std::make_unique<TModuleEditorHooksScope>(std::move(hooks));
  }
  void LoadShapes() {
    // The bytes as read are kept as the base for Expected. Loading again starts from the
    // unmodified unit, which the looping tests rely on between their rows.
    original = test::ReadBytes(test::DataDir() + "/editing/renaming/Shapes.pas");
    Load(FromUtf8(original));
  }
  // Looks in the class as currently loaded, so it needs LoadShapes first. A misspelt name throws
  // with that name instead of passing a null item on to the rename.
  TCodeItem& Member(const char* className, const char* name) {
    TCodeItem* item = Class(className).FindChild(FromUtf8(name));
    if (item == nullptr) throw std::runtime_error(std::string("no member ") + name);
    return *item;
  }
  TCodeItem& TopLevel(const char* name) {
    // The classifier rather than its forward declaration.
    TCodeItem* item = model_->FindChild(FromUtf8(name), kClassLikeKinds);
    // Names that are not class-like, such as the subrange TCount, are found by this second lookup,
    // which takes any kind.
    if (item == nullptr) item = model_->FindChild(FromUtf8(name));
    if (item == nullptr) throw std::runtime_error(std::string("no type ") + name);
    return *item;
  }
  std::string Rename(TCodeItem& item, const char* newName) {
    return Message([&] { editor_->RenameItem(&item, String(item.Name()), FromUtf8(newName)); });
  }
  // The original with the lines (1-based) replaced.
  std::string Expected(const std::vector<std::pair<int, std::string>>& changes) const {
    // Changes replace whole lines one for one, so a rename that adds or removes a line cannot be
    // expressed here. For example {25, "    procedure Paint; virtual;"} overwrites lines[24]. A
    // number outside the file, 0 included, makes at() throw.
    std::vector<std::string> lines;
    std::istringstream in(original);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    for (const auto& [number, text] : changes) lines.at(static_cast<size_t>(number - 1)) = text;
    std::string text;
    // getline drops the line break and each line gets one back, so the result equals the original
    // only if the data file ends with a line break.
    for (const std::string& line : lines) text += line + "\n";
    return text;
  }
  std::vector<std::string> Messages() const {
    std::vector<std::string> texts;
    // The cast is valid only between SetUp and TearDown, while the capturing server is the current
    // one.
    for (const String& text : static_cast<TCapturingMessageServer&>(MessageServer()).Texts())
      texts.push_back(ToUtf8(text));
    return texts;
  }

  // Not attached by SetUp: a test that needs a designer fills in its fields and passes its address
  // to SetDesigner. The other tests rename without one.
  TRenameDesigner renameDesigner;
  // What the scope dialog answers unless a case sets something else, so cases using Defaults get
  // their references renamed within the class.
  TPascalMemberRenameScope answer = mrsClass;
  bool cancel = false;
  std::vector<std::string> shown;
  std::string original;
  // As a member it saves the options before SetUp runs and restores them after TearDown, also when
  // a test fails or leaves early.
  TRenameOptionsGuard options;

 private:
  std::unique_ptr<TQorMessageServer> previousServer_;
  std::unique_ptr<TModuleEditorHooksScope> hooks_;
};

// One rename of one entity and everything it may leave behind. The comparisons are exact: an empty
// shown or listed means that no dialog may appear or no message may be listed.
struct RenameCase {
  const char* name;
  // A function rather than an item, because the table is built before any unit is loaded and the
  // item belongs to the model of the loaded unit.
  std::function<TCodeItem&(PascalEntityRenamingTest&)> item;
  const char* newName;
  // Runs after loading and before the rename. It can change the shared options or the fixture's
  // answer and cancel.
  std::function<void(PascalEntityRenamingTest&, TQorIntelliReplaceOptions&)> setUp;
  std::vector<std::pair<int, std::string>> changes;
  // The scope dialogs shown ("old->new in Class scope N"), then the lines
  // listed in the message view.
  std::vector<std::string> shown;
  std::vector<std::string> listed;
  // False where the expected text is known not to compile, as when a renamed field is still read
  // under its former name by a property. Such a case checks the text alone.
  bool compiles = true;
};

// googletest finds this overload by argument lookup and prints the case's name on failure instead
// of the bytes of the struct.
void PrintTo(const RenameCase& c, std::ostream* os) { *os << c.name; }

// The closure keeps only the pointer to the name, which is sound for the string literals the table
// passes. The lookup itself waits until the test has loaded the unit.
auto ClassNamed(const char* name) {
  return [name](PascalEntityRenamingTest& t) -> TCodeItem& { return t.TopLevel(name); };
}
auto MemberOf(const char* className, const char* name) {
  return [className, name](PascalEntityRenamingTest& t) -> TCodeItem& { return t.Member(className, name); };
}
auto Scope(TPascalMemberRenameScope scope) {
  return [scope](PascalEntityRenamingTest& t, TQorIntelliReplaceOptions&) { t.answer = scope; };
}
// Leaves the options and the fixture's default answer as they are.
void Defaults(PascalEntityRenamingTest&, TQorIntelliReplaceOptions&) {}

const RenameCase kRenameCases[] = {
    {"field-follows-in-the-class-and-its-methods",
     MemberOf("TShape", "FHeight"),
     "FDepth",
     Defaults,
     {{18, "    FDepth: Integer;"},
      {29, "    property Height: Integer read FDepth write FDepth;"},
      {55, "  Result := Index * FDepth;"}},
     {},
     {}},
    {"field-alone-without-rename-in-methods",
     MemberOf("TShape", "FHeight"),
     "FDepth",
     [](PascalEntityRenamingTest&, TQorIntelliReplaceOptions& o) { o.SetRenameFieldInMethods(false); },
     {{18, "    FDepth: Integer;"}},
     {},
     {},
     false},
    // Nothing else names Resize outside the with statement: listed, left.
    {"method-reference-in-a-with-statement-is-listed",
     MemberOf("TShape", "Resize"),
     "Scale",
     Defaults,
     {{26, "    procedure Scale(Factor: Integer);"}, {64, "procedure TShape.Scale(Factor: Integer);"}},
     {"Resize->Scale in TShape scope 1"},
     {"Line 71: Resize was not renamed to Scale: a with statement may bind it to another object"},
     false},
    {"method-in-its-class",
     MemberOf("TShape", "Draw"),
     "Paint",
     Scope(mrsClass),
     {{25, "    procedure Paint; virtual;"}, {50, "  Paint;"}, {58, "procedure TShape.Paint;"}},
     {"Draw->Paint in TShape scope 1"},
     {},
     false},  // TSquare.Draw overrides nothing now
    {"method-in-the-module",
     MemberOf("TShape", "Draw"),
     "Paint",
     Scope(mrsModule),
     {{25, "    procedure Paint; virtual;"},
      {37, "    procedure Paint; override;"},
      {50, "  Paint;"},
      {58, "procedure TShape.Paint;"},
      {79, "procedure TSquare.Paint;"},
      {81, "  inherited Paint;"}},
     {"Draw->Paint in TShape scope 1"},
     {}},
    {"method-scope-dialog-cancelled",
     MemberOf("TShape", "Draw"),
     "Paint",
     [](PascalEntityRenamingTest& t, TQorIntelliReplaceOptions&) { t.cancel = true; },
     {{25, "    procedure Paint; virtual;"}, {58, "procedure TShape.Paint;"}},
     {"Draw->Paint in TShape scope 1"},
     {},
     false},
    {"method-scope-none",
     MemberOf("TShape", "Draw"),
     "Paint",
     [](PascalEntityRenamingTest&, TQorIntelliReplaceOptions& o) { o.SetMethodRenameScope(mrsNone); },
     {{25, "    procedure Paint; virtual;"}, {58, "procedure TShape.Paint;"}},
     {},
     {},
     false},
    {"default-name-left-without-rename-default-names",
     MemberOf("TShape", "Step1"),
     "Prepare",
     [](PascalEntityRenamingTest&, TQorIntelliReplaceOptions& o) { o.SetRenameDefaultNames(false); },
     {{27, "    procedure Prepare;"}, {74, "procedure TShape.Prepare;"}},
     {},
     {},
     false},
    {"default-name-with-rename-default-names",
     MemberOf("TShape", "Step1"),
     "Prepare",
     Defaults,
     {{27, "    procedure Prepare;"}, {61, "  Prepare;"}, {74, "procedure TShape.Prepare;"}},
     {"Step1->Prepare in TShape scope 1"},
     {}},
    {"property-with-its-accessors-and-state-field",
     MemberOf("TShape", "Width"),
     "Breadth",
     Defaults,
     {{17, "    FBreadth: Integer;"},
      {20, "    function GetBreadth: Integer;"},
      {21, "    procedure SetBreadth(Value: Integer);"},
      {28, "    property Breadth: Integer read GetBreadth write SetBreadth;"},
      {42, "function TShape.GetBreadth: Integer;"},
      {44, "  Result := FBreadth;"},
      {47, "procedure TShape.SetBreadth(Value: Integer);"},
      {49, "  FBreadth := Value; // FWidth"},
      {69, "  FBreadth := FBreadth * Factor;"}},
     {},
     {}},
    {"property-field-renamed-only-in-its-accessors",
     MemberOf("TShape", "Width"),
     "Breadth",
     [](PascalEntityRenamingTest&, TQorIntelliReplaceOptions& o) { o.SetRenameFieldInMethods(false); },
     {{17, "    FBreadth: Integer;"},
      {20, "    function GetBreadth: Integer;"},
      {21, "    procedure SetBreadth(Value: Integer);"},
      {28, "    property Breadth: Integer read GetBreadth write SetBreadth;"},
      {42, "function TShape.GetBreadth: Integer;"},
      {44, "  Result := FBreadth;"},
      {47, "procedure TShape.SetBreadth(Value: Integer);"},
      {49, "  FBreadth := Value; // FWidth"}},
     {},
     {},
     false},  // Resize still names FWidth
    {"property-reading-and-writing-its-field",
     MemberOf("TShape", "Height"),
     "Depth",
     Defaults,
     {{18, "    FDepth: Integer;"},
      {29, "    property Depth: Integer read FDepth write FDepth;"},
      {55, "  Result := Index * FDepth;"}},
     {},
     {}},
    // GetSide is Top's as well: it stays.
    {"property-with-a-shared-getter",
     MemberOf("TShape", "Left"),
     "Leftmost",
     Defaults,
     {{30, "    property Leftmost: Integer index 0 read GetSide;"}},
     {},
     {}},
    {"event-with-its-state-field",
     MemberOf("TShape", "OnChange"),
     "OnResize",
     Defaults,
     {{19, "    FOnResize: TNotify;"}, {32, "    property OnResize: TNotify read FOnResize write FOnResize;"}},
     {},
     {}},
    {"class-in-the-whole-unit",
     ClassNamed("TShape"),
     "TFigure",
     Defaults,
     {{8, "  TFigure = class;"},
      {10, "  TNotify = procedure(Sender: TFigure) of object;"},
      {15, "  TFigure = class(TObject)"},
      {35, "  TSquare = class(TFigure)"},
      {42, "function TFigure.GetWidth: Integer;"},
      {47, "procedure TFigure.SetWidth(Value: Integer);"},
      {53, "function TFigure.GetSide(Index: Integer): Integer;"},
      {58, "procedure TFigure.Draw;"},
      {64, "procedure TFigure.Resize(Factor: Integer);"},
      {66, "  Shape: TFigure;"},
      {74, "procedure TFigure.Step1;"}},
     {},
     {}},
    // Without RenameClassInUnit: the implementations' class names and the
    // descendants' ancestor lists follow, nothing else (the comment never).
    {"class-without-rename-in-unit",
     ClassNamed("TShape"),
     "TFigure",
     [](PascalEntityRenamingTest&, TQorIntelliReplaceOptions& o) { o.SetRenameClassInUnit(false); },
     {{8, "  TFigure = class;"},
      {15, "  TFigure = class(TObject)"},
      {35, "  TSquare = class(TFigure)"},
      {42, "function TFigure.GetWidth: Integer;"},
      {47, "procedure TFigure.SetWidth(Value: Integer);"},
      {53, "function TFigure.GetSide(Index: Integer): Integer;"},
      {58, "procedure TFigure.Draw;"},
      {64, "procedure TFigure.Resize(Factor: Integer);"},
      {74, "procedure TFigure.Step1;"}},
     {},
     {},
     false},
    {"delegate-with-its-references",
     ClassNamed("TNotify"),
     "TChangeEvent",
     Defaults,
     {{10, "  TChangeEvent = procedure(Sender: TShape) of object;"},
      {19, "    FOnChange: TChangeEvent;"},
      {32, "    property OnChange: TChangeEvent read FOnChange write FOnChange;"}},
     {},
     {}},
    {"other-type-always-in-the-whole-unit",
     ClassNamed("TCount"),
     "TDigit",
     [](PascalEntityRenamingTest&, TQorIntelliReplaceOptions& o) { o.SetRenameClassInUnit(false); },
     {{12, "  TDigit = 0..9;"}, {24, "    Button1: TDigit;"}},
     {},
     {}},
};

// Adds the parameter to the plain fixture, so that TEST_F and TEST_P tests use the same helpers.
class PascalEntityRenameCaseTest : public PascalEntityRenamingTest, public testing::WithParamInterface<RenameCase> {};

TEST_P(PascalEntityRenameCaseTest, TheRenamedUnitEqualsItsExpectedText) {
  const RenameCase& c = GetParam();
  LoadShapes();
  // The options are passed by reference to the shared object, so the editor sees what the case
  // changes here.
  c.setUp(*this, PascalIntelliReplaceOptions());
  // Read after setUp, since the value to be kept is the case's own: the TCount case turns the
  // option off and still expects references renamed in the whole unit.
  const bool classInUnit = PascalIntelliReplaceOptions().RenameClassInUnit();
  // The item is looked up only now, in the model of the text just loaded.
  EXPECT_EQ(Rename(c.item(*this), c.newName), "<none>");
  const std::string expected = Expected(c.changes);
  EXPECT_EQ(Text(), expected);
  EXPECT_EQ(shown, c.shown);
  EXPECT_EQ(Messages(), c.listed);
  // An option set for the call only is back as it was.
  EXPECT_EQ(PascalIntelliReplaceOptions().RenameClassInUnit(), classInUnit);
  // The expected text is what gets compiled, which says something about the editor only once the
  // comparison above has held. After a failure the compiler run is skipped.
  if (c.compiles && !HasFailure()) test::ExpectFpcCompiles("Shapes.pas", expected);
}

// ValuesIn copies the table, and each entry becomes a test of its own.
INSTANTIATE_TEST_SUITE_P(Cases, PascalEntityRenameCaseTest, testing::ValuesIn(kRenameCases),
                         test::CaseName<RenameCase>);

TEST_F(PascalEntityRenamingTest, WithoutAScopeDialogTheRenameSaysSoAndRenamesNoReference) {
  LoadShapes();
  // Replaces the hooks SetUp installed with a set that has no scope dialog.
  Install(false);
  std::vector<std::string> asked;
  // Catches the notice that would otherwise be put to the user and answers OK, keeping its text
  // for the comparison below.
  QuestionHandlerScope questions([&asked](TDialogRequest& request) {
    asked.push_back(ToUtf8(request.text));
    return mrOk;
  });
  // The missing dialog is reported but does not fail the rename.
  EXPECT_EQ(Rename(Member("TShape", "Draw"), "Paint"), "<none>");
  EXPECT_EQ(asked, (std::vector<std::string>{"The other references of Draw were not renamed: the dialog that offers "
                                             "their rename is not available"}));
  EXPECT_EQ(Text(), Expected({{25, "    procedure Paint; virtual;"}, {58, "procedure TShape.Paint;"}}));
}

TEST_F(PascalEntityRenamingTest, TheDesignerRenamesItsEntitiesOrTheRenameIsRefused) {
  struct Case {
    const char* name;
    int capabilities;
    const char* outcome;
    std::vector<std::string> calls;
  };
  // The same three entities are renamed twice: without any capability each is refused and the
  // designer is never called, and with the one matching bit each leads to exactly one call.
  const Case cases[] = {
      {"component", 0, "Cannot rename components", {}},
      {"handler", 0, "Cannot rename Event Handler methods", {}},
      {"class", 0, "Cannot rename designer class TShape.", {}},
      {"component", 8, "<none>", {"component TShape Button1 Knob"}},
      {"handler", 16, "<none>", {"handler TShape Draw Knob"}},
      {"class", 32, "<none>", {"root TShape TKnob"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.capabilities));
    LoadShapes();
    renameDesigner.capabilities = c.capabilities;
    // All three roles are set in every row, so the outcome depends on the item picked and the
    // capability bit alone.
    renameDesigner.designedClass = u"TShape";
    renameDesigner.component = u"Button1";
    renameDesigner.handler = u"Draw";
    // The designer outlives the rows, so calls from the row before would otherwise be compared
    // again.
    renameDesigner.calls.clear();
    editor_->SetDesigner(&renameDesigner);
    // These two options and the cancelled dialog switch off the renaming of references that would
    // otherwise mix with the designer's share. The ancestor list of TSquare follows the class
    // regardless.
    PascalIntelliReplaceOptions().SetRenameClassInUnit(false);
    PascalIntelliReplaceOptions().SetRenameFieldInMethods(false);
    cancel = true;
    shown.clear();
    const std::string which = c.name;
    TCodeItem& item = which == "component" ? Member("TShape", "Button1")
                      : which == "handler" ? Member("TShape", "Draw")
                                           : TopLevel("TShape");
    EXPECT_EQ(Rename(item, which == "class" ? "TKnob" : "Knob"), c.outcome);
    EXPECT_EQ(renameDesigner.calls, c.calls);
    // The designer changes the source; this editor writes only the
    // references the options select (here: none without the designer's
    // change, which the double does not make).
    if (which == "class") {
      // The descendants' ancestor lists follow the designed class; its
      // method implementations are the designer's.
      EXPECT_EQ(Text(), c.capabilities == 0 ? original : Expected({{35, "  TSquare = class(TKnob)"}}));
    } else {
      // Holds for the refused and the delegated rows alike: even the declaration is left to the
      // designer, and this one only records.
      EXPECT_EQ(Text(), original);
    }
  }
}

TEST_F(PascalEntityRenamingTest, ARenameThatTheDeclarationRefusesChangesNothing) {
  struct Case {
    const char* type;
    const char* member;
    const char* newName;
    const char* outcome;
  };
  // The outcomes differ by rule: a field cannot take the name of another field, "1st" starts with
  // a digit and "begin" is a reserved word.
  const Case cases[] = {
      {"TShape", "FWidth", "FHeight", "\"FHeight\" already exists"},
      // A method may take another's name as an overload: asked, and the
      // silent answer (No) ends the rename.
      {"TShape", "Draw", "Resize", "<abort>"},
      {"TShape", "Width", "1st", "\"1st\" is not a valid identifier"},
      {"TShape", "Draw", "begin", "\"begin\" is not a valid identifier"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.newName);
    LoadShapes();
    EXPECT_EQ(Rename(Member(c.type, c.member), c.newName), c.outcome);
    // The refusal has to come without a partial edit, so the whole text is compared and not just
    // the declaration.
    EXPECT_EQ(Text(), original);
  }
}

TEST_F(PascalEntityRenamingTest, TheIdeRenamedHandlerIsRenamedInTheDesignedClass) {
  LoadShapes();
  // RenameHandler is given no class, only the two names, so the class has to come from the
  // designer. No capability and no handler are set here, and the rename still goes through.
  renameDesigner.designedClass = u"TShape";
  editor_->SetDesigner(&renameDesigner);
  // The IDE has renamed the declaration and the implementation already.
  strings_.Put(24, u"    procedure Paint; virtual;");
  strings_.Put(57, u"procedure TShape.Paint;");
  answer = mrsClass;
  // Draw is no longer declared at this point. What is left for the editor is the references, and
  // the scope dialog is asked about them as in an ordinary rename.
  editor_->RenameHandler(u"Draw", u"Paint");
  EXPECT_EQ(shown, (std::vector<std::string>{"Draw->Paint in TShape scope 1"}));
  EXPECT_EQ(Text(),
            Expected({{25, "    procedure Paint; virtual;"}, {50, "  Paint;"}, {58, "procedure TShape.Paint;"}}));
}

}  // namespace
}  // namespace qor
