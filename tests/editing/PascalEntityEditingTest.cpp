// Editing the entities of a Pascal unit through their dialogs (scripted
// doubles): what each kind's edit writes back, the moves a changed
// visibility or part makes, the accessors a property gains or gives up with
// the question asked and its remembered answer, the designer's refusals and
// a dialog that is not there. Each case edits tests/data/editing/renaming/
// Shapes.pas; the expected text is the unit with the listed lines changed
// (written by hand), and the cases that keep it compiling are compiled with
// fpc.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "codemodel/model/items/ClassItems.h"
#include "codemodel/model/items/MemberItems.h"
#include "editing/core/ModuleEditorHooks.h"
#include "editing/pascal/editor/RavonEditor.h"
#include "editing/pascal/operations/entities/PascalEntityEditing.h"
#include "editing/pascal/operations/members/PascalCreationalCode.h"
#include "editing/pascal/operations/members/PascalProperties.h"
#include "editing/records/EditInfoItems.h"
#include "editing/tools/TokenList.h"
#include "foundation/core/UserQuestions.h"
#include "platform/rtl/text/String.h"
#include "tests/editing/RavonEditorFixture.h"
#include "tests/support/TestSupport.h"

namespace qor {
namespace {

using test::Dialog;
using test::TScriptedEntityDialog;

// A designer that designs TShape, whose component Button1 is.
class TShapeDesigner : public TDesignerInterface {
 public:
  int Capabilities() override { return capabilities; }
  int DesignedClassKind(const String& name) override { return SameText(name, u"TShape") ? 2 : 0; }
  int ComponentFieldKind(TCodeItem* field) override {
    return field != nullptr && SameText(field->Name(), u"Button1") ? 1 : 0;
  }
  int capabilities = 0;
};

class PascalEntityEditingTest : public test::RavonEditorTest {
 protected:
  void SetUp() override {
    RavonEditorTest::SetUp();
    TModuleEditorHooks hooks;
    hooks.EditRenameScope = [](TRenameScopeData&) { return true; };
    // The snippets the dialogs may choose.
    hooks.SnippetCode = [](TSourceLanguageKind, const String& type, const String& name, String& code) {
      const std::string key = ToUtf8(type + u"/" + name);
      if (key == "method-implementation/Log")
        code = u"WriteLn('log');";
      else if (key == "property-getter/Twice")
        code = u"Result := 2 * FWidth;";
      else if (key == "property-setter/Store")
        code = u"FWidth := Value;";
      else
        return false;
      return true;
    };
    hooks_ = std::make_unique<TModuleEditorHooksScope>(std::move(hooks));
  }
  void TearDown() override {
    hooks_.reset();
    RavonEditorTest::TearDown();
  }
  std::unique_ptr<TModuleEditorHooksScope> hooks_;

 public:
  void LoadShapes() {
    original = test::ReadBytes(test::DataDir() + "/editing/renaming/Shapes.pas");
    Load(FromUtf8(original));
  }
  TCodeItem& Member(const char* className, const char* name) {
    TCodeItem* item = Class(className).FindChild(FromUtf8(name));
    if (item == nullptr) throw std::runtime_error(std::string("no member ") + name);
    return *item;
  }
  TCodeItem& Type(const char* name) {
    TCodeItem* item = model_->FindChild(FromUtf8(name), kClassLikeKinds);
    if (item == nullptr) item = model_->FindChild(FromUtf8(name));
    if (item == nullptr) throw std::runtime_error(std::string("no type ") + name);
    return *item;
  }
  std::string Edit(TCodeItem& item) {
    return Message([&] { editor_->EditItem(&item); });
  }
  std::string Expected(const std::vector<std::pair<int, std::string>>& changes, std::vector<int> removed = {},
                       std::vector<std::pair<int, std::string>> inserted = {}) const {
    std::vector<std::string> lines;
    std::istringstream in(original);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    for (const auto& [number, text] : changes) lines.at(static_cast<size_t>(number - 1)) = text;
    // Insertions before the (1-based, original) line, then removals.
    std::vector<std::vector<std::string>> before(lines.size() + 1);
    for (const auto& [number, text] : inserted) before.at(static_cast<size_t>(number - 1)).push_back(text);
    std::string text;
    for (size_t i = 0; i <= lines.size(); ++i) {
      for (const std::string& line : before[i]) text += line + "\n";
      if (i == lines.size()) break;
      if (std::find(removed.begin(), removed.end(), static_cast<int>(i + 1)) != removed.end()) continue;
      text += lines[i] + "\n";
    }
    return text;
  }
  TRavonEditor& Editor() { return *editor_; }
  std::string original;
  std::vector<std::string> asked;
};

struct EditCase {
  const char* name;
  std::function<TCodeItem&(PascalEntityEditingTest&)> item;
  std::function<bool(TEditable&)> dialog;
  // The answers to the questions, in order (mrYes, mrNo ...); the questions.
  std::vector<TModalResult> answers;
  std::vector<std::string> asked;
  std::vector<std::pair<int, std::string>> changes;
  std::vector<int> removed;
  std::vector<std::pair<int, std::string>> inserted;
  bool compiles = true;
};

void PrintTo(const EditCase& c, std::ostream* os) { *os << c.name; }

auto MemberOf(const char* className, const char* name) {
  return [className, name](PascalEntityEditingTest& t) -> TCodeItem& { return t.Member(className, name); };
}

const EditCase kEditCases[] = {
    {"field-renamed",
     MemberOf("TShape", "FHeight"),
     Dialog<TFieldEditInfo>([](TFieldEditInfo& f) { f.SetName(u"FDepth"); }),
     {},
     {},
     {{18, "    FDepth: Integer;"},
      {29, "    property Height: Integer read FDepth write FDepth;"},
      {55, "  Result := Index * FDepth;"}},
     {},
     {}},
    {"field-made-public-moves-to-its-section",
     MemberOf("TShape", "FHeight"),
     Dialog<TFieldEditInfo>([](TFieldEditInfo& f) { f.SetVisibility(scPublic); }),
     {},
     {},
     {},
     {18},
     {{25, "    FHeight: Integer;"}}},
    {"field-dialog-cancelled", MemberOf("TShape", "FHeight"), [](TEditable&) { return false; }, {}, {}, {}, {}, {}},
    {"method-made-private-moves-with-its-section",
     MemberOf("TShape", "Resize"),
     Dialog<TMethodInfoItem>([](TMethodInfoItem& m) { m.SetVisibility(scPrivate); }),
     {},
     {},
     {},
     {26},
     {{23, "    procedure Resize(Factor: Integer);"}}},
    {"method-parameter-renamed-in-the-body",
     MemberOf("TShape", "Resize"),
     Dialog<TMethodInfoItem>([](TMethodInfoItem& m) {
       m.SetParameters(u"Scale: Integer");
       m.Renames[u"Factor"] = u"Scale";
     }),
     {mrYes},
     {"Rename Parameters:\r\nFactor => Scale"},
     {{26, "    procedure Resize(Scale: Integer);"},
      {64, "procedure TShape.Resize(Scale: Integer);"},
      {69, "  FWidth := FWidth * Scale;"}},
     {},
     {}},
    {"method-parameter-rename-declined",
     MemberOf("TShape", "Resize"),
     Dialog<TMethodInfoItem>([](TMethodInfoItem& m) {
       m.SetParameters(u"Scale: Integer");
       m.Renames[u"Factor"] = u"Scale";
     }),
     {mrNo},
     {"Rename Parameters:\r\nFactor => Scale"},
     {{26, "    procedure Resize(Scale: Integer);"}, {64, "procedure TShape.Resize(Scale: Integer);"}},
     {},
     {},
     false},
    {"method-renamed",
     MemberOf("TShape", "Step1"),
     Dialog<TMethodInfoItem>([](TMethodInfoItem& m) { m.SetName(u"Prepare"); }),
     {},
     {},
     {{27, "    procedure Prepare;"}, {61, "  Prepare;"}, {74, "procedure TShape.Prepare;"}},
     {},
     {}},
    // Renamed to a name the class has: both become overloads.
    {"method-renamed-as-an-overload",
     MemberOf("TShape", "Step1"),
     Dialog<TMethodInfoItem>([](TMethodInfoItem& m) {
       m.SetName(u"Resize");
       m.SetOverload(true);
       m.MarkOverloads = true;
     }),
     {},
     {},
     {{26, "    procedure Resize(Factor: Integer); overload;"},
      {27, "    procedure Resize; overload;"},
      {61, "  Resize;"},
      {74, "procedure TShape.Resize;"}},
     {},
     {}},
    // The chosen snippet goes in front of the body's "end;".
    {"method-given-a-snippet",
     MemberOf("TShape", "Resize"),
     Dialog<TMethodInfoItem>([](TMethodInfoItem& m) { m.BodySnippet = u"Log"; }),
     {},
     {},
     {},
     {},
     {{72, "  WriteLn('log');"}}},
    // The kept getter's body is the chosen snippet.
    {"property-getter-refilled-from-a-snippet",
     MemberOf("TShape", "Width"),
     Dialog<TPropertyEditInfo>([](TPropertyEditInfo& p) { PascalEditLinks(p).GetterSnippet = u"Twice"; }),
     {},
     {},
     {{44, "  Result := 2 * FWidth;"}},
     {},
     {}},
    {"property-write-field-becomes-a-setter",
     MemberOf("TShape", "Height"),
     Dialog<TPropertyEditInfo>([](TPropertyEditInfo& p) { p.SetWriteSpec(u"SetHeight"); }),
     {},
     {},
     {{29, "    property Height: Integer read FHeight write SetHeight;"}},
     {},
     // Without a setter snippet chosen the body is empty.
     {{23, "    procedure SetHeight(Value: Integer);"},
      {74, "procedure TShape.SetHeight(Value: Integer);\nbegin\n  \nend;\n"}}},
    // A class property reads a class field: the state field moves to a
    // class var section of its visibility.
    {"property-made-static-moves-its-state-field",
     MemberOf("TShape", "Height"),
     Dialog<TPropertyEditInfo>([](TPropertyEditInfo& p) { p.SetStatic(true); }),
     {},
     {},
     {{29, "    class property Height: Integer read FHeight write FHeight;"}},
     {18},
     {{20, "  class var"}, {20, "    FHeight: Integer;"}}},
    // The setter holds code: asked, No with "Don't ask me again" ticked
    // keeps it and remembers the answer.
    {"property-setter-given-up-is-asked-for",
     MemberOf("TShape", "Width"),
     Dialog<TPropertyEditInfo>([](TPropertyEditInfo& p) { p.SetWriteSpec(u"FWidth"); }),
     {mrNo},
     {"Property access method SetWidth still contains code.\rDelete method?"},
     {{28, "    property Width: Integer read GetWidth write FWidth;"}},
     {},
     {}},
    // A module-level class moved to the implementation part goes with
    // "type" in front of it, below the implementations' type section
    // start (there is none: above the first implementation).
    {"class-moved-to-the-implementation",
     [](PascalEntityEditingTest& t) -> TCodeItem& { return t.Type("TSquare"); },
     Dialog<TClassItem>([](TClassItem& c) { c.SetVisibility(scPrivate); }),
     {},
     {},
     {},
     {34, 35, 36, 37, 38},
     {{42, "type"},
      {42, "  TSquare = class(TShape)"},
      {42, "  public"},
      {42, "    procedure Draw; override;"},
      {42, "  end;"},
      {42, ""}}},
    // The forward line opens the class's own type section.
    {"class-given-a-forward-declaration",
     [](PascalEntityEditingTest& t) -> TCodeItem& { return t.Type("TSquare"); },
     Dialog<TClassItem>([](TClassItem& c) { c.SetForwardDecl(true); }),
     {},
     {},
     {},
     {},
     {{8, "  TSquare = class;"}}},
    // TShape is declared forward already: a second one would not compile.
    {"class-declared-forward-gets-no-second-line",
     [](PascalEntityEditingTest& t) -> TCodeItem& { return t.Type("TShape"); },
     Dialog<TClassItem>([](TClassItem& c) { c.SetForwardDecl(true); }),
     {},
     {},
     {},
     {},
     {}},
    // Moved and declared forward: both land in the implementation's new
    // type section.
    {"class-moved-and-declared-forward",
     [](PascalEntityEditingTest& t) -> TCodeItem& { return t.Type("TSquare"); },
     Dialog<TClassItem>([](TClassItem& c) {
       c.SetVisibility(scPrivate);
       c.SetForwardDecl(true);
     }),
     {},
     {},
     {},
     {34, 35, 36, 37, 38},
     {{42, "type"},
      {42, "  TSquare = class;"},
      {42, "  TSquare = class(TShape)"},
      {42, "  public"},
      {42, "    procedure Draw; override;"},
      {42, "  end;"},
      {42, ""}}},
    {"class-made-deprecated-with-a-text",
     [](PascalEntityEditingTest& t) -> TCodeItem& { return t.Type("TSquare"); },
     Dialog<TClassItem>([](TClassItem& c) {
       c.SetHintDirectives(THintDirectives{hdDeprecated, hdPlatform});
       c.SetDeprecatedText(u"'use TShape'");
     }),
     {},
     {},
     {{38, "  end deprecated 'use TShape' platform;"}},
     {},
     {}},
};

class PascalEntityEditCaseTest : public PascalEntityEditingTest, public testing::WithParamInterface<EditCase> {};

TEST_P(PascalEntityEditCaseTest, TheEditedUnitEqualsItsExpectedText) {
  const EditCase& c = GetParam();
  LoadShapes();
  options_.SetAccessMethodDelMode(dmAsk);
  size_t next = 0;
  std::vector<bool> ticked;
  QuestionHandlerScope questions([&](TDialogRequest& request) {
    asked.push_back(ToUtf8(request.text));
    const TModalResult answer = next < c.answers.size() ? c.answers[next++] : mrCancel;
    return answer;
  });
  TScriptedEntityDialog::script = c.dialog;
  EXPECT_EQ(Edit(c.item(*this)), "<none>");
  EXPECT_EQ(TScriptedEntityDialog::shown, 1);
  EXPECT_EQ(asked, c.asked);
  const std::string expected = Expected(c.changes, c.removed, c.inserted);
  EXPECT_EQ(Text(), expected);
  if (c.compiles && !HasFailure()) test::ExpectFpcCompiles("Shapes.pas", expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, PascalEntityEditCaseTest, testing::ValuesIn(kEditCases), test::CaseName<EditCase>);

TEST_F(PascalEntityEditingTest, TheDesignersEntitiesAreRefusedWithTheirReason) {
  struct Case {
    const char* which;
    int capabilities;
    const char* outcome;
  };
  const Case cases[] = {
      {"class", 0, "Cannot edit designer class TShape."},
      {"class", 32, "Cannot edit designer class TShape.\rOnly renaming is allowed."},
      {"component", 0, "Cannot edit Component Button1"},
      {"component", 8, "Cannot edit Component Button1\rOnly renaming is allowed."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.which) + " " + std::to_string(c.capabilities));
    LoadShapes();
    TShapeDesigner designer;
    designer.capabilities = c.capabilities;
    Editor().SetDesigner(&designer);
    TCodeItem& item = std::string(c.which) == "class" ? Type("TShape") : Member("TShape", "Button1");
    EXPECT_EQ(Edit(item), c.outcome);
    EXPECT_EQ(TScriptedEntityDialog::shown, 0);
    EXPECT_EQ(Text(), original);
    Editor().SetDesigner(nullptr);
  }
}

// Renamed in place rather than edited: the designed class of a designer
// that renames it, and TCount, which the model keeps as text.
TEST_F(PascalEntityEditingTest, TheDesignedClassAndTextOnlyTypesAreRenamedInPlace) {
  struct Case {
    const char* type;
    int capabilities;  // -1: no designer
    bool inPlace;
  };
  const Case cases[] = {
      {"TCount", -1, true}, {"TCount", 0, true},    {"TShape", -1, false},  {"TShape", 0, false},
      {"TShape", 32, true}, {"TSquare", 32, false}, {"TNotify", 32, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.type) + " " + std::to_string(c.capabilities));
    LoadShapes();
    TShapeDesigner designer;
    designer.capabilities = c.capabilities;
    if (c.capabilities >= 0) Editor().SetDesigner(&designer);
    EXPECT_EQ(CanEditPascalEntity(Editor(), &Type(c.type)), c.inPlace);
    Editor().SetDesigner(nullptr);
  }
  LoadShapes();
  EXPECT_FALSE(CanEditPascalEntity(Editor(), &Member("TShape", "FWidth")));
  EXPECT_FALSE(CanEditPascalEntity(Editor(), nullptr));
}

// The creational code the field and property dialogs chose is written
// with the edit: here a new destructor that frees the member.
TEST_F(PascalEntityEditingTest, TheChosenCreationalCodeIsWrittenWithTheEdit) {
  for (const char* which : {"FHeight", "Height"}) {
    SCOPED_TRACE(which);
    LoadShapes();
    const auto creational = [this] {
      auto data = std::make_shared<TPascalCreationalData>();
      data->ClassItem = &Class("TShape");
      data->NewDestructor = true;
      data->DestructionCode = u"FHeight := 0;";
      return data;
    };
    if (std::string(which) == "FHeight")
      TScriptedEntityDialog::script =
          Dialog<TFieldEditInfo>([&](TFieldEditInfo& f) { f.CreationalData = creational(); });
    else
      TScriptedEntityDialog::script =
          Dialog<TPropertyEditInfo>([&](TPropertyEditInfo& p) { p.CreationalData = creational(); });
    EXPECT_EQ(Edit(Member("TShape", which)), "<none>");
    const std::string expected = Expected({}, {},
                                          {{25, "    destructor Destroy; override;"},
                                           {42, "destructor TShape.Destroy;"},
                                           {42, "begin"},
                                           {42, "  FHeight := 0;"},
                                           {42, "  inherited Destroy;"},
                                           {42, "end;"},
                                           {42, ""}});
    EXPECT_EQ(Text(), expected);
    if (!HasFailure()) test::ExpectFpcCompiles("Shapes.pas", expected);
  }
}

// A prolog editor whose documentation the dialog changed to lines.
class TChangedProlog : public IPrologEditor {
 public:
  explicit TChangedProlog(std::vector<std::string> lines) : wanted_(std::move(lines)) {}
  TStringList& Lines() override { return lines_; }
  void UpdateLines(int indent) override {
    indents.push_back(indent);
    lines_.Clear();
    for (const std::string& line : wanted_) lines_.Add(FromUtf8(line));
  }
  bool IsModified() override { return true; }
  static inline std::vector<int> indents;

 private:
  std::vector<std::string> wanted_;
  TStringList lines_;
};

// The prolog the dialog changed replaces the entity's prolog lines, and
// goes along when the entity moves; a cancelled dialog writes nothing.
TEST_F(PascalEntityEditingTest, TheChangedPrologIsWrittenBack) {
  struct Case {
    const char* name;
    std::function<TCodeItem&(PascalEntityEditingTest&)> item;
    std::function<bool(TEditable&)> dialog;
    std::vector<std::string> prolog;
    std::vector<std::pair<int, std::string>> changes;
    std::vector<int> removed;
    std::vector<std::pair<int, std::string>> inserted;
  };
  const Case cases[] = {
      {"class",
       [](PascalEntityEditingTest& t) -> TCodeItem& { return t.Type("TShape"); },
       [](TEditable&) { return true; },
       {"  { TShape draws and sizes itself }"},
       {{14, "  { TShape draws and sizes itself }"}},
       {},
       {}},
      {"moved field",
       MemberOf("TShape", "FHeight"),
       Dialog<TFieldEditInfo>([](TFieldEditInfo& f) { f.SetVisibility(scPublic); }),
       {"    // The height"},
       {},
       {18},
       {{25, "    // The height"}, {25, "    FHeight: Integer;"}}},
      {"method",
       MemberOf("TShape", "Step1"),
       [](TEditable&) { return true; },
       {"    // Step one"},
       {},
       {},
       {{27, "    // Step one"}}},
      {"cancelled", MemberOf("TShape", "Step1"), [](TEditable&) { return false; }, {"    // Step one"}, {}, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LoadShapes();
    TModuleEditorHooks hooks = ModuleEditorHooks();
    int made = 0;
    hooks.MakeEntityPrologEditor = [&](TModuleEditor&, TCodeItem& entity, TCodeItem& copy) {
      ++made;
      EXPECT_EQ(entity.Name(), copy.Name());
      return std::make_unique<TChangedProlog>(c.prolog);
    };
    TModuleEditorHooksScope scope(std::move(hooks));
    TChangedProlog::indents.clear();
    TScriptedEntityDialog::script = c.dialog;
    EXPECT_EQ(Edit(c.item(*this)), "<none>");
    EXPECT_EQ(made, 1);
    const std::string expected = Expected(c.changes, c.removed, c.inserted);
    EXPECT_EQ(Text(), expected);
    EXPECT_EQ(TChangedProlog::indents, std::string(c.name) == "cancelled" ? std::vector<int>{} : std::vector<int>{-2});
    if (!HasFailure()) test::ExpectFpcCompiles("Shapes.pas", expected);
  }
}

// A class property made an instance property: its class field becomes an
// instance field.
TEST_F(PascalEntityEditingTest, AnInstancePropertyReadsAnInstanceField) {
  const std::string head = "unit Box;\n\n{$mode delphi}\n\ninterface\n\ntype\n  TBox = class(TObject)\n  private\n";
  const std::string text =
      head +
      "    FWidth: Integer;\n  class var\n    FSize: Integer;\n  public\n"
      "    class property Size: Integer read FSize write FSize;\n  end;\n\nimplementation\n\nend.\n";
  Load(FromUtf8(text));
  TScriptedEntityDialog::script = Dialog<TPropertyEditInfo>([](TPropertyEditInfo& p) { p.SetStatic(false); });
  TCodeItem* box = model_->FindChild(u"TBox", kClassLikeKinds);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(Edit(*box->FindChild(u"Size")), "<none>");
  const std::string expected = head +
                               "    FSize: Integer;\n    FWidth: Integer;\n  class var\n  public\n"
                               "    property Size: Integer read FSize write FSize;\n  end;\n\nimplementation\n\nend.\n";
  EXPECT_EQ(Text(), expected);
  if (!HasFailure()) test::ExpectFpcCompiles("Box.pas", expected);
}

// The setter's body holds a comment the snippet would drop: refused before
// the first write.
TEST_F(PascalEntityEditingTest, ASnippetDoesNotReplaceABodyWithComments) {
  LoadShapes();
  TScriptedEntityDialog::script = Dialog<TPropertyEditInfo>([](TPropertyEditInfo& p) {
    p.SetName(u"Breadth");
    PascalEditLinks(p).SetterSnippet = u"Store";
  });
  EXPECT_EQ(Edit(Member("TShape", "Width")),
            "Cannot replace the body of SetWidth with the snippet: it holds comments or directives, or its \"begin\" "
            "and \"end;\" do not stand on lines of their own. Nothing was changed");
  EXPECT_EQ(Text(), original);
}

// A property without access is offered the accessor defaults of a new
// property; declined, it stays as it is.
TEST_F(PascalEntityEditingTest, APropertyWithoutAccessIsOfferedCompletion) {
  const std::string head =
      "unit Box;\n\n{$mode delphi}\n\ninterface\n\ntype\n  TBase = class(TObject)\n  private\n    FSize: Integer;\n"
      "  public\n    property Size: Integer read FSize;\n  end;\n\n  TBox = class(TBase)\n  public\n";
  const std::string tail = "  end;\n\nimplementation\n\nend.\n";
  struct Case {
    const char* property;
    TModalResult answer;
    std::vector<std::string> asked;
    bool completed;
  };
  const Case cases[] = {
      {"    property Size: Integer;\n", mrYes, {"Property Completion: Suggest accessor defaults for Size?"}, true},
      {"    property Size: Integer;\n", mrNo, {"Property Completion: Suggest accessor defaults for Size?"}, false},
      // A redeclaration that only overrides is never completed.
      {"    property Size;\n", mrYes, {}, false},
      // Nor is a property with access; the inherited field it reads is
      // not declared again.
      {"    property Size: Integer read FSize;\n", mrYes, {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.property + std::string(c.answer == mrYes ? " yes" : " no"));
    const std::string text = head + c.property + tail;
    Load(FromUtf8(text));
    options_.SetPropertyCompletionMode(pcmConfirmation);
    std::vector<std::string> questions;
    QuestionHandlerScope handler([&](TDialogRequest& request) {
      questions.push_back(ToUtf8(request.text));
      return c.answer;
    });
    TRWAccessEx seenRead = rwCustom;
    TScriptedEntityDialog::script =
        Dialog<TPropertyEditInfo>([&seenRead](TPropertyEditInfo& p) { seenRead = PascalEditLinks(p).ReadAccess; });
    TCodeItem* box = model_->FindChild(u"TBox", kClassLikeKinds);
    ASSERT_NE(box, nullptr);
    TCodeItem* size = box->FindChild(u"Size");
    ASSERT_NE(size, nullptr);
    EXPECT_EQ(Edit(*size), "<none>");
    EXPECT_EQ(questions, c.asked);
    EXPECT_EQ(seenRead != rwNone, c.completed);
    if (c.completed) {
      EXPECT_NE(Text(), text);
      if (!HasFailure()) test::ExpectFpcCompiles("Box.pas", Text());
    } else {
      EXPECT_EQ(Text(), text);
    }
  }
}

// A designer whose event handler Draw is not wired to an event: it records
// the renames it is asked for and makes them when it may.
class THandlerDesigner : public TDesignerInterface {
 public:
  int Capabilities() override { return 16; }
  bool IsEventHandler(TCodeItem* method) override { return method != nullptr && SameText(method->Name(), u"Draw"); }
  bool IsAssignedEventHandler(TCodeItem*) override { return false; }
  bool RenameEventHandler(const String& className, const String& oldName, const String& newName) override {
    renames.push_back(ToUtf8(className + u"." + oldName + u">" + newName));
    return accepts;
  }
  std::vector<std::string> renames;
  bool accepts = true;
};

// A handler renamed in letter case only goes through the designer first;
// when the designer does not rename it, the edit stops before its first
// write. Other renames of a handler are not the designer's here.
TEST_F(PascalEntityEditingTest, ACaseOnlyHandlerRenameGoesThroughTheDesigner) {
  struct Case {
    const char* newName;
    bool accepts;
    std::vector<std::string> renames;
    const char* outcome;
    bool written;
  };
  const Case cases[] = {
      {"DRAW", true, {"TShape.Draw>DRAW"}, "<none>", true},
      {"DRAW",
       false,
       {"TShape.Draw>DRAW"},
       "The form designer did not rename the event handler Draw to DRAW. Nothing was changed",
       false},
      {"Draw", true, {}, "<none>", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.newName) + (c.accepts ? " accepted" : " refused"));
    LoadShapes();
    THandlerDesigner designer;
    designer.accepts = c.accepts;
    Editor().SetDesigner(&designer);
    const String newName = FromUtf8(c.newName);
    TScriptedEntityDialog::script = Dialog<TMethodInfoItem>([&newName](TMethodInfoItem& m) { m.SetName(newName); });
    EXPECT_EQ(Edit(Member("TShape", "Draw")), c.outcome);
    EXPECT_EQ(designer.renames, c.renames);
    EXPECT_EQ(Text(),
              c.written
                  ? Expected({{25, "    procedure DRAW; virtual;"}, {50, "  DRAW;"}, {58, "procedure TShape.DRAW;"}})
                  : original);
    Editor().SetDesigner(nullptr);
  }
}

// A method written only as an implementation gets a private declaration.
TEST_F(PascalEntityEditingTest, AMethodWithoutDeclarationGetsAPrivateOne) {
  original = test::ReadBytes(test::DataDir() + "/editing/renaming/Shapes.pas");
  const std::string declaration = "    procedure Step1;\n";
  std::string text = original;
  text.erase(text.find(declaration), declaration.size());
  Load(FromUtf8(text));
  TCodeItem* impl = nullptr;
  for (int i = 0; i < model_->GetChildCount(); ++i) {
    auto* method = dynamic_cast<TMethodImplItem*>(model_->GetChild(i));
    if (method != nullptr && method->Name() == u"Step1") impl = method;
  }
  ASSERT_NE(impl, nullptr);
  // The parser links it to a placeholder that is not in the text.
  const TProcItem* placeholder = dynamic_cast<TMethodImplItem*>(impl)->DeclRef();
  ASSERT_TRUE(placeholder == nullptr || placeholder->LineNr() < 0);
  TScriptedEntityDialog::script = [](TEditable&) { return true; };
  EXPECT_EQ(Edit(*impl), "<none>");
  // Back where the private methods are, the unit compiles again.
  const std::string expected = Expected({}, {27}, {{23, "    procedure Step1;"}});
  EXPECT_EQ(Text(), expected);
  if (!HasFailure()) test::ExpectFpcCompiles("Shapes.pas", expected);
}

// The "end" line of a class takes the hint directives the dialog set;
// a comment behind its ";" stays, one between "end" and ";" refuses the
// edit before its first write, and a class without body gets one.
// A class whose line opens its type section has no line above it for a
// forward declaration: the edit says so and writes nothing.
TEST_F(PascalEntityEditingTest, AForwardLineWithoutASectionLineIsRefused) {
  const std::string text =
      "unit Box;\n\n{$mode delphi}\n\ninterface\n\ntype TBox = class(TObject)\n    F: Integer;\n  end;\n"
      "\nimplementation\n\nend.\n";
  Load(FromUtf8(text));
  TScriptedEntityDialog::script = Dialog<TClassItem>([](TClassItem& item) { item.SetForwardDecl(true); });
  TCodeItem* box = model_->FindChild(u"TBox", kClassLikeKinds);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(Edit(*box), "Cannot add a forward declaration of TBox: its type section starts on its own line");
  EXPECT_EQ(Text(), text);
}

TEST_F(PascalEntityEditingTest, TheEndLineTakesTheHintDirectivesAndKeepsItsComments) {
  struct Case {
    const char* name;
    const char* declaration;
    THintDirectives hints;
    const char* outcome;
    const char* written;
  };
  const Case cases[] = {
      {"cleared",
       "  TBox = class(TObject)\n    F: Integer;\n  end platform; // the box\n",
       {},
       "<none>",
       "  TBox = class(TObject)\n    F: Integer;\n  end; // the box\n"},
      {"added", "  TBox = class(TObject)\n    F: Integer;\n  end; { the box }\n", THintDirectives{hdExperimental},
       "<none>", "  TBox = class(TObject)\n    F: Integer;\n  end experimental; { the box }\n"},
      {"comment inside",
       "  TBox = class(TObject)\n    F: Integer;\n  end { the box } platform;\n",
       {},
       "Cannot write the hint directives of TBox: its \"end\" line holds more than \"end\", the directives and "
       "\";\"",
       nullptr},
      {"short form", "  TBox = class(TObject);\n", THintDirectives{hdPlatform}, "<none>",
       "  TBox = class(TObject)\n  end platform;\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string head = "unit Box;\n\n{$mode delphi}\n\ninterface\n\ntype\n";
    const std::string tail = "\nimplementation\n\nend.\n";
    const std::string text = head + c.declaration + tail;
    Load(FromUtf8(text));
    TScriptedEntityDialog::script = Dialog<TClassItem>([&c](TClassItem& item) { item.SetHintDirectives(c.hints); });
    TCodeItem* box = model_->FindChild(u"TBox", kClassLikeKinds);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(Edit(*box), c.outcome);
    const std::string expected = c.written != nullptr ? head + c.written + tail : text;
    EXPECT_EQ(Text(), expected);
    if (c.written != nullptr && !HasFailure()) test::ExpectFpcCompiles("Box.pas", expected);
  }
}

TEST_F(PascalEntityEditingTest, AnUnregisteredDialogIsNotTakenAsAnswered) {
  LoadShapes();
  factory_->UnregisterEditors({&test::kScriptedFieldDialog, &test::kScriptedMethodDialog});
  EXPECT_EQ(Edit(Member("TShape", "FHeight")), "The field dialog is not available yet");
  EXPECT_EQ(Edit(Member("TShape", "Draw")), "The method dialog is not available yet");
  EXPECT_EQ(Text(), original);
}

// The setter given up holds code: the answer, and with "Don't ask me again"
// the mode it leaves behind (which then decides without asking).
TEST_F(PascalEntityEditingTest, AGivenUpSetterWithCodeIsDeletedOrKeptAsTheUserSays) {
  struct Case {
    TAccessMethodDelMode mode;
    TModalResult answer;
    bool tick;
    bool asked;
    bool deleted;
    TAccessMethodDelMode modeAfter;
  };
  const Case cases[] = {
      {dmAsk, mrYes, false, true, true, dmAsk},       {dmAsk, mrNo, false, true, false, dmAsk},
      {dmAsk, mrYes, true, true, true, dmDelete},     {dmAsk, mrNo, true, true, false, dmLeave},
      {dmDelete, mrNo, false, false, true, dmDelete}, {dmLeave, mrYes, false, false, false, dmLeave},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.mode) + " " + std::to_string(c.answer) + " " + std::to_string(c.tick));
    LoadShapes();
    options_.SetAccessMethodDelMode(c.mode);
    int questions = 0;
    QuestionHandlerScope handler([&](TDialogRequest& request) {
      ++questions;
      if (!request.checkBoxText.empty()) request.checkBoxChecked = c.tick;
      return c.answer;
    });
    TScriptedEntityDialog::script = Dialog<TPropertyEditInfo>([](TPropertyEditInfo& p) { p.SetWriteSpec(u"FWidth"); });
    EXPECT_EQ(Edit(Member("TShape", "Width")), "<none>");
    EXPECT_EQ(questions, c.asked ? 1 : 0);
    EXPECT_EQ(Text().find("SetWidth") == std::string::npos, c.deleted) << Text();
    EXPECT_EQ(options_.AccessMethodDelMode(), c.modeAfter);
  }
}

}  // namespace
}  // namespace qor
