// Renaming in C# modules: an entity's declaration and the references in the
// scope of its kind, never text in comments and strings nor a qualified use
// that may belong to another type (listed in the message view instead);
// the refusals; the type-parameter notice; Rename in Scope with its dialog.
// Each case compares the changed lines of the whole text and the messages.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "codemodel/model/items/ClassItems.h"
#include "codemodel/model/items/MemberItems.h"
#include "editing/core/ModuleEditorData.h"
#include "editing/core/ModuleEditorHooks.h"
#include "editing/csharp/editor/CSharpModuleEditor.h"
#include "editing/csharp/entities/CSharpRenaming.h"
#include "foundation/core/QoExceptions.h"
#include "platform/rtl/system/Exceptions.h"
#include "platform/rtl/text/String.h"
#include "tests/editing/CSharpEditorFixture.h"

namespace qor {
namespace {

using test::CSharpEditorTest;

const char* const kShapes =
    "namespace Demo\n"                                                     // 0
    "{\n"                                                                  // 1
    "    public class Shape\n"                                             // 2
    "    {\n"                                                              // 3
    "        private int count;\n"                                         // 4
    "        // count of the sides, see Shape\n"                           // 5
    "        public string Label = \"count Shape\";\n"                     // 6
    "        public Shape(Shape other)\n"                                  // 7
    "        {\n"                                                          // 8
    "            count = other.count + this.count;\n"                      // 9
    "        }\n"                                                          // 10
    "        public int Count\n"                                           // 11
    "        {\n"                                                          // 12
    "            get { return count; }\n"                                  // 13
    "        }\n"                                                          // 14
    "        public int Area() { return count; }\n"                        // 15
    "        public int this[int i] { get { return i; } }\n"               // 16
    "        int a, b;\n"                                                  // 17
    "    }\n"                                                              // 18
    "\n"                                                                   // 19
    "    public class Other\n"                                             // 20
    "    {\n"                                                              // 21
    "        private int count;\n"                                         // 22
    "        public int Get(Shape s) { return count + s.Area(); }\n"       // 23
    "        public Demo.Shape Make() { return new Demo.Shape(null); }\n"  // 24
    "    }\n"                                                              // 25
    "\n"                                                                   // 26
    "    public class Box<T>\n"                                            // 27
    "    {\n"                                                              // 28
    "        public T Item;\n"                                             // 29
    "    }\n"                                                              // 30
    "}\n";                                                                 // 31

using TLines = std::vector<std::pair<int, const char*>>;

// One rename and its whole expected outcome. A line that is not in `changed` must stay as it is in
// kShapes, and an empty `messages` means that nothing may be reported. When `error` is set, the
// operation must throw with that exact text.
struct RenameCase {
  const char* name;
  std::function<void(CSharpEditorTest& t)> run;
  TLines changed;
  std::vector<std::string> messages = {};
  const char* error = nullptr;
};

TCodeItem* ShapeMember(CSharpEditorTest& t, const String& name, TCodeItems kinds = kAllKinds) {
  return t.Class(u"Shape")->FindChild(name, kinds);
}

const RenameCase kCases[] = {
    {"field_in_its_class_only",
     [](CSharpEditorTest& t) { t.editor_->RenameItem(ShapeMember(t, u"count"), u"count", u"total"); },
     {{4, "        private int total;"},
      {9, "            total = other.count + this.total;"},
      {13, "            get { return total; }"},
      {15, "        public int Area() { return total; }"}},
     {"Line 10: other.count was not renamed: it may be a member of another type"}},
    {"class_in_the_module",
     [](CSharpEditorTest& t) { t.editor_->RenameItem(t.Class(u"Shape"), u"Shape", u"Figure"); },
     {{2, "    public class Figure"},
      {7, "        public Figure(Figure other)"},
      {23, "        public int Get(Figure s) { return count + s.Area(); }"},
      {24, "        public Demo.Figure Make() { return new Demo.Figure(null); }"}}},
    {"method_with_module_scope_leaves_other_types_uses",
     [](CSharpEditorTest& t) {
       CSharpIntelliReplaceOptions().SetRenameMethod(irsModule);
       t.editor_->RenameItem(ShapeMember(t, u"Area", TCodeItems{ckMethod}), u"Area", u"Size");
     },
     {{15, "        public int Size() { return count; }"}},
     {"Line 24: s.Area was not renamed: it may be a member of another type"}},
    {"method_without_scope_renames_the_declaration",
     [](CSharpEditorTest& t) {
       t.editor_->RenameItem(ShapeMember(t, u"Area", TCodeItems{ckMethod}), u"Area", u"Size");
     },
     {{15, "        public int Size() { return count; }"}}},
    {"property_renames_its_state_field",
     [](CSharpEditorTest& t) {
       t.editor_->RenameItem(ShapeMember(t, u"Count", TCodeItems{ckProperty}), u"Count", u"Total");
     },
     {{4, "        private int total;"},
      {9, "            total = other.count + this.total;"},
      {11, "        public int Total"},
      {13, "            get { return total; }"},
      {15, "        public int Area() { return total; }"}},
     {"Line 10: other.count was not renamed: it may be a member of another type"}},
    {"constructor_refused",
     [](CSharpEditorTest& t) { t.editor_->RenameEntity(ShapeMember(t, u"Shape", TCodeItems{ckMethod}), u"Figure"); },
     {},
     {},
     "Cannot rename constructors and destructors"},
    {"combined_field_refused",
     [](CSharpEditorTest& t) { t.editor_->RenameItem(ShapeMember(t, u"a"), u"a", u"c"); },
     {},
     {},
     "Operation not allowed on bad formatted or combined entity a"},
    {"accessor_refused",
     [](CSharpEditorTest& t) {
       // The accessor is a child of the property item, so it takes two lookups to reach: the
       // property by its kind, then "get" inside it.
       t.editor_->RenameEntity(ShapeMember(t, u"Count", TCodeItems{ckProperty})->FindChild(u"get"), u"read");
     },
     {},
     {},
     "Cannot rename property access methods"},
};

// Replaces the message view and the notice box with recorders, so a test can compare what the user
// would have been told. The lists belong to the fixture object, which googletest creates anew for
// each test, so nothing recorded carries over.
class CSharpRenamingTest : public CSharpEditorTest, public ::testing::WithParamInterface<RenameCase> {
 protected:
  // The base fixture is set up first, then the hooks are installed, and the rename options are
  // reset last, so that each case starts from the same options whatever ran before it.
  void SetUp() override {
    CSharpEditorTest::SetUp();
    TCSharpEditorHooks hooks;
    // The closure keeps a pointer to this fixture, so the hooks must not stay installed after the
    // fixture is gone; TearDown drops the scope for that reason.
    hooks.AddMessage = [this](const String& text) { messages.push_back(ToUtf8(text)); };
    // Answers the notice as if OK had been pressed and writes tickNotice into the check box. The
    // text is recorded before the answer, so the size of `notices` is the number of times the box
    // was shown.
    hooks.InformWithCheckBox = [this](const String& text, bool& checked) {
      notices.push_back(ToUtf8(text));
      checked = tickNotice;
      return true;
    };
    // Held in a member and not in a local, because the hooks have to stay in place after SetUp
    // returns, through the whole test body.
    scope_ = std::make_unique<TCSharpEditorHooksScope>(std::move(hooks));
    // One case sets the method scope to the module. Without this reset,
    // method_without_scope_renames_the_declaration would depend on the order in which the cases
    // run.
    FreeCSharpIntelliReplaceOptions();
  }
  // Undoes SetUp in reverse: options, then hooks, then the base fixture. The scope is released
  // explicitly here, while the fixture its closures point to is still whole.
  void TearDown() override {
    FreeCSharpIntelliReplaceOptions();
    scope_.reset();
    CSharpEditorTest::TearDown();
  }

 public:
  std::vector<std::string> messages;
  std::vector<std::string> notices;
  // The state the notice's check box is given when it is closed. A test sets it between two calls
  // to play a user who ticks the box the second time.
  bool tickNotice = false;

 private:
  std::unique_ptr<TCSharpEditorHooksScope> scope_;
};

// Builds the full expected module by putting the given lines over a copy of kShapes, by zero-based
// index. An empty list yields kShapes unchanged, which is what the refusal cases compare with.
// Lines can be replaced this way but not added or removed.
std::string Changed(const TLines& lines) {
  TStringList expected;
  expected.SetText(FromUtf8(kShapes));
  for (const auto& [line, text] : lines) expected.Put(line, FromUtf8(text));
  return test::TextOf(expected);
}

// Text and messages are compared after either outcome. For a refusal both lists in the table are
// empty, so the same two checks prove that nothing was written or reported before the exception.
TEST_P(CSharpRenamingTest, RenamesTheDeclarationAndItsReferences) {
  const RenameCase& c = GetParam();
  Load(kShapes);
  if (c.error == nullptr) {
    c.run(*this);
  } else {
    try {
      c.run(*this);
      // Reached when the operation returned normally. ADD_FAILURE records the failure without
      // throwing, so it does not land in the handler below, and the comparisons after it still
      // run.
      ADD_FAILURE() << "no refusal";
    } catch (const Exception& e) {
      EXPECT_EQ(ToUtf8(e.Message()), c.error);
    }
  }
  EXPECT_EQ(Text(), Changed(c.changed));
  EXPECT_EQ(messages, c.messages);
}

// The case name becomes part of the test name, so names in the table have to be unique and made of
// letters, digits and underscores, as googletest demands.
INSTANTIATE_TEST_SUITE_P(Cases, CSharpRenamingTest, ::testing::ValuesIn(kCases),
                         [](const auto& param) { return std::string(param.param.name); });

// A suite of its own for the plain tests, since googletest does not let TEST_F and TEST_P share
// one suite name. It inherits the recorders and the reset of the options. GetParam must not be
// called in these tests, because they have no parameter.
class CSharpRenamingNoticeTest : public CSharpRenamingTest {};

// Asks the question without renaming anything. The refusals match those of the table (constructor
// and accessor), with the indexer added: its name is the keyword "this", so there is no identifier
// to change.
TEST_F(CSharpRenamingNoticeTest, CanRenameAnswersByKind) {
  Load(kShapes);
  TCodeItem* count = ShapeMember(*this, u"Count", TCodeItems{ckProperty});
  const std::vector<std::pair<TCodeItem*, bool>> cases = {
      {Class(u"Shape"), true},
      {ShapeMember(*this, u"count"), true},
      {ShapeMember(*this, u"Area", TCodeItems{ckMethod}), true},
      {ShapeMember(*this, u"Shape", TCodeItems{ckMethod}), false},
      {count, true},
      {count->FindChild(u"get"), false},
      {ShapeMember(*this, u"this", TCodeItems{ckProperty}), false},
  };
  for (const auto& [item, expected] : cases) {
    // Stops the test when a lookup found nothing. The failure text of the next check reads the
    // item's name, which would dereference the null pointer.
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(editor_->CanRenameEntity(item), expected) << ToUtf8(item->Name());
  }
}

// A change of the type parameters only is not written in the code: the
// notice says so each time until its check box is ticked.
TEST_F(CSharpRenamingNoticeTest, TypeParameterNoticeRepeatsUntilTicked) {
  Load(kShapes);
  // Box<T> to Box<U> differs only between the angle brackets, so there is no new class name to
  // follow. PropagateRename is called directly, without an edit of the declaration, which is why
  // the text must still equal kShapes at the end.
  PropagateRename(*editor_, Class(u"Box"), u"Box<T>", u"Box<U>");
  EXPECT_EQ(notices.size(), 1u);
  tickNotice = true;
  // The second call still shows the notice, because the box was unticked the first time; this
  // showing is the one that gets ticked. The third call is then silent and the count stays at 2.
  PropagateRename(*editor_, Class(u"Box"), u"Box<T>", u"Box<V>");
  EXPECT_EQ(notices.size(), 2u);
  PropagateRename(*editor_, Class(u"Box"), u"Box<T>", u"Box<W>");
  EXPECT_EQ(notices.size(), 2u);
  // front() on an empty vector is undefined, so the test must stop here if no notice was recorded.
  ASSERT_FALSE(notices.empty());
  EXPECT_EQ(notices.front(),
            "Modified Type parameters are not propagated in code.\r\nUse \"Rename Local\" to rename type parameter "
            "identifiers");
  EXPECT_EQ(Text(), kShapes);
}

// Rename in Scope: the identifier at the caret in the scope the dialog
// chose; a selection that starts with a non-identifier names nothing.
TEST_F(CSharpRenamingNoticeTest, RenameInScopeReplacesInTheChosenScope) {
  Load(kShapes);
  std::vector<std::string> asked;
  TModuleEditorHooks hooks;
  // Stands in for the dialog: it notes the identifier it was offered, fills in the new name and
  // accepts. `asked` is declared before the hook scope and so outlives the closure that refers to
  // it.
  hooks.ExecuteRenameLocalDialog = [&asked](TQorRenameLocalData& data) {
    asked.push_back(ToUtf8(data.FormerName));
    data.NewName = u"other2";
    return true;
  };
  TModuleEditorHooksScope scope(std::move(hooks));
  Caret(9, 21);  // "other" in the constructor
  editor_->RenameInScope();
  EXPECT_EQ(Text(), Changed({{7, "        public Shape(Shape other2)"},
                             {9, "            count = other2.count + this.count;"}}));
  Load(kShapes);
  // Columns 31 to 38, end exclusive, cover a space, the plus sign, a space and "this". The
  // selection starts with something other than an identifier, so no name is taken from the word at
  // its end.
  view_.Select(9, 31, 9, 38);  // " + this"
  editor_->RenameInScope();
  EXPECT_EQ(Text(), kShapes);
  // The dialog opened both times, the second time with an empty former name. It was accepted with
  // a new name even then, so the unchanged text shows that an empty former name replaces nothing.
  EXPECT_EQ(asked, (std::vector<std::string>{"other", ""}));
}

TEST_F(CSharpRenamingNoticeTest, RenameInScopeWithoutItsDialogSaysSo) {
  Load(kShapes);
  Caret(9, 21);
  // Hooks without any function in them stand for a program in which no dialog was installed. The
  // scope covers the rest of the test.
  TModuleEditorHooksScope none{TModuleEditorHooks{}};
  try {
    editor_->RenameInScope();
    ADD_FAILURE() << "no refusal";
  } catch (const EQoToolsException& e) {
    EXPECT_EQ(ToUtf8(e.Message()), "The Rename in Scope dialog is not available yet");
  }
  EXPECT_EQ(Text(), kShapes);
}

// The designer owns the designed class, its component fields and its event
// handlers: renames of them go through it, or are refused when it cannot do
// them, and edits are refused, before anything is written.
class TFormDesigner : public TDesignerInterface {
 public:
  // Read from a field so that each case can choose what this designer is able to do. In the table
  // below 0x20 goes with a rename of the class, 8 with one of a component and 0x10 with one of an
  // event handler.
  int Capabilities() override { return capabilities; }
  bool IsActive() override { return true; }
  int DesignedClassKind(const String& className) override { return className == u"Shape" ? 1 : 0; }
  // Goes by the name alone, as does IsEventHandler, and accepts a null item by answering false.
  // The cases reach these members through Shape.
  bool IsComponentField(TCodeItem* field) override { return field != nullptr && field->Name() == u"count"; }
  bool IsEventHandler(TCodeItem* method) override { return method != nullptr && method->Name() == u"Area"; }
  // The three rename methods note the call with its arguments and report success without touching
  // the text. The record is what shows that the editor turned to the designer, and with which
  // names.
  bool RenameRoot(const String& oldName, const String& newName) override {
    calls.push_back("root " + ToUtf8(oldName) + " " + ToUtf8(newName));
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

  int capabilities = 0;
  std::vector<std::string> calls;
};

// Each entity is tried without the matching capability, where the rename must be refused, and with
// it, where the designer must be asked exactly once. Editing is refused either way; with
// capability 8 the component's message adds that renaming is allowed.
TEST_F(CSharpRenamingNoticeTest, TheDesignersEntitiesGoThroughTheDesignerOrAreRefused) {
  struct Case {
    int capabilities;
    std::function<void(CSharpRenamingNoticeTest& t)> run;
    const char* error;  // nullptr: the designer was asked
    const char* call;
  };
  const Case cases[] = {
      {0, [](auto& t) { t.editor_->RenameItem(t.Class(u"Shape"), u"Shape", u"Figure"); },
       "Cannot rename designer class Shape.", nullptr},
      {0x20, [](auto& t) { t.editor_->RenameItem(t.Class(u"Shape"), u"Shape", u"Figure"); }, nullptr,
       "root Shape Figure"},
      {0, [](auto& t) { t.editor_->RenameItem(ShapeMember(t, u"count"), u"count", u"total"); },
       "Cannot rename components", nullptr},
      {8, [](auto& t) { t.editor_->RenameItem(ShapeMember(t, u"count"), u"count", u"total"); }, nullptr,
       "component Shape count total"},
      {0, [](auto& t) { t.editor_->RenameItem(ShapeMember(t, u"Area", TCodeItems{ckMethod}), u"Area", u"Size"); },
       "Cannot rename Event Handler methods", nullptr},
      {0x10, [](auto& t) { t.editor_->RenameItem(ShapeMember(t, u"Area", TCodeItems{ckMethod}), u"Area", u"Size"); },
       nullptr, "handler Shape Area Size"},
      {0, [](auto& t) { t.editor_->EditItem(ShapeMember(t, u"count")); }, "Cannot edit Component count", nullptr},
      {8, [](auto& t) { t.editor_->EditItem(ShapeMember(t, u"count")); },
       "Cannot edit Component count\rOnly renaming is allowed.", nullptr},
      {0, [](auto& t) { t.editor_->EditItem(ShapeMember(t, u"Area", TCodeItems{ckMethod})); },
       "Cannot edit (wired) Event Handler method Area", nullptr},
      {0, [](auto& t) { t.editor_->EditItem(t.Class(u"Shape")); }, "Cannot edit Component Shape", nullptr},
  };
  for (const Case& c : cases) {
    Load(kShapes);
    // A new designer for each case starts with an empty call list. It lives for one pass of the
    // loop, so the editor must let go of its address before the pass ends.
    TFormDesigner designer;
    designer.capabilities = c.capabilities;
    editor_->SetDesigner(&designer);
    if (c.error != nullptr) {
      try {
        c.run(*this);
        ADD_FAILURE() << "no refusal: " << c.error;
      } catch (const EQoToolsException& e) {
        EXPECT_EQ(ToUtf8(e.Message()), c.error);
      }
      // A refusal has to come before the designer is asked. If it came afterwards, the form could
      // already carry a new name that the code does not have.
      EXPECT_TRUE(designer.calls.empty()) << c.error;
      EXPECT_EQ(Text(), kShapes) << c.error;
    } else {
      // The designer rewrites the declaration; the references follow.
      c.run(*this);
      EXPECT_EQ(designer.calls, std::vector<std::string>{c.call});
    }
    // Detaches the designer while it still exists. Otherwise the editor would hold a dangling
    // pointer during the next Load or the teardown.
    editor_->SetDesigner(nullptr);
  }
}

// A class and a delegate edited through their dialogs: the declaration
// rewritten, a delegate's head replaced up to its ";", the new name followed
// in the module.
TEST_F(CSharpRenamingNoticeTest, EditedClassAndDelegateFollowTheirNewNames) {
  Load(
      "namespace Demo\n"
      "{\n"
      "    public delegate void Handler(int a);\n"
      "    public class Shape\n"
      "    {\n"
      "        public Handler OnDraw;\n"
      "        public Shape Copy() { return new Shape(); }\n"
      "    }\n"
      "}\n");
  // This local scope puts editing dialogs in place for the rest of the test and ends before
  // TearDown releases the fixture's own scope, so the two are undone in the reverse order of their
  // installation.
  TCSharpEditorHooks hooks;
  // Changes the item as a user would in the dialog. The true it returns accepts the edit; writing
  // the declaration and following the new name are left to EditItem.
  hooks.EditClass = [](TClassItem& item) {
    item.SetName(u"Figure");
    item.SetAncestorText(u"System.IDisposable");
    return true;
  };
  hooks.EditDelegate = [](TDelegateItem& item) {
    item.SetName(u"DrawHandler");
    item.SetParameters(u"int a, int b");
    return true;
  };
  TCSharpEditorHooksScope scope(std::move(hooks));
  editor_->EditItem(Class(u"Shape"));
  // Loads the rewritten text again, so that the delegate is looked up in a module read from the
  // text as it now stands and not as it was before the class edit.
  Load(Text());
  editor_->EditItem(model_->FindChild(u"Demo")->FindChild(u"Handler"));
  // Both renames show up beyond the declarations: Shape becomes Figure in the return type and in
  // the "new" expression of Copy, and Handler becomes DrawHandler as the type of OnDraw. The
  // semicolon after the delegate must appear once, since the replaced head reaches up to it.
  EXPECT_EQ(Text(),
            "namespace Demo\n{\n    public delegate void DrawHandler(int a, int b);\n"
            "    public class Figure: System.IDisposable\n    {\n        public DrawHandler OnDraw;\n"
            "        public Figure Copy() { return new Figure(); }\n    }\n}\n");
}

}  // namespace
}  // namespace qor
