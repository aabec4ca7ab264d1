// Editing C# entities through their dialogs (doubles that change the copy
// as a user would and press OK): the declaration rewritten in place, method
// bodies added, removed or commented out, accessor blocks rebuilt, a new
// name followed by its references. Each case compares the whole text and
// the message view.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "codemodel/model/items/ClassItems.h"
#include "codemodel/model/items/MemberItems.h"
#include "editing/core/ModuleEditorHooks.h"
#include "editing/csharp/editor/CSharpModuleEditor.h"
#include "editing/csharp/entities/CSharpEntityEditing.h"
#include "foundation/core/QoExceptions.h"
#include "platform/rtl/text/String.h"
#include "tests/editing/CSharpEditorFixture.h"
#include "tests/editing/EditingFixture.h"

namespace qor {
namespace {

using test::CSharpEditorTest;

// Runs one edit per row through EditItem: each row gives a C# text, the entity to find in it, the
// hooks that take the place of its dialog, and either the text or the refusal expected. Cases()
// builds the rows, mostly with small builders that wrap an edit function in a hook returning true.
// The parameterized test adds a message collector to these hooks, sets the row's options, loads
// the text, edits the item and compares. The two tests after it go around EditItem and call
// RebuildProperty and CanEditEntity directly on a loaded editor.
struct EditCase {
  const char* name;
  const char* input;
  const char16_t* cls;
  const char16_t* member;  // nullptr: the class itself
  TCSharpEditorHooks hooks;
  const char* expected;  // nullptr: error, text unchanged
  // The whole list is compared, in order, so the empty default means that the edit must report
  // nothing.
  std::vector<std::string> messages = {};
  // The test chooses its branch by this field, not by expected: a row whose expected is null must
  // set it, and a row that sets it has its input compared instead of expected.
  const char* error = nullptr;
  // Changes the fixture's options for this row only; an empty function leaves the defaults of
  // SetUp.
  std::function<void(TCSharpEditorOptions&)> options = {};
};

TCSharpEditorHooks MethodDialog(const std::function<void(TCSharpMethodInfoItem&)>& edit) {
  TCSharpEditorHooks hooks;
  // The lambda holds its own copy of edit: the parameter may refer to a temporary that ends with
  // the call, while the hook lives on in the table of cases.
  hooks.EditMethod = [edit](TCSharpMethodInfoItem& m) {
    edit(m);
    return true;
  };
  return hooks;
}

TCSharpEditorHooks FieldDialog(const std::function<void(TFieldEditInfo&)>& edit) {
  TCSharpEditorHooks hooks;
  // The second argument, the creational data, is left as it comes, so these rows change nothing
  // but the copied field.
  hooks.EditField = [edit](TFieldEditInfo& f, std::unique_ptr<TCSharpCreationalData>&) {
    edit(f);
    return true;
  };
  return hooks;
}

TCSharpEditorHooks EventDialog(const std::function<void(TCSharpEventInfoItem&)>& edit) {
  TCSharpEditorHooks hooks;
  hooks.EditEvent = [edit](TCSharpEventInfoItem& e) {
    edit(e);
    return true;
  };
  return hooks;
}

TCSharpEditorHooks PropertyDialog(const std::function<void(TPropertyEditInfo&)>& edit) {
  TCSharpEditorHooks hooks;
  // As in FieldDialog, the creational data is not touched; accessors are asked for through
  // CSharpEditLinks(p) inside edit.
  hooks.EditProperty = [edit](TPropertyEditInfo& p, std::unique_ptr<TCSharpCreationalData>&) {
    edit(p);
    return true;
  };
  return hooks;
}

// The set replaces all the modifiers of the copy, so public is listed again to stay in the
// declaration. The row that makes Later concrete relies on the same rule: it passes csPublic
// alone, and abstract goes.
void MakeAbstract(TCSharpMethodInfoItem& m) { m.SetCSModifiers(TCSModifiers{csPublic, csAbstract}); }

// One method for each form a body can take: empty on its own lines, with code on its own lines,
// with code on one line, absent, and empty on one line. Inline also calls Busy(1), a line that
// must stay as it is when Busy's parameter is renamed.
const char* const kRunner =
    "public abstract class Runner\n"
    "{\n"
    "    public void Empty()\n"
    "    {\n"
    "    }\n"
    "\n"
    "    public int Busy(int n)\n"
    "    {\n"
    "        return n * 2;\n"
    "    }\n"
    "\n"
    "    public void Inline() { Busy(1); }\n"
    "\n"
    "    public abstract void Later(int n);\n"
    "\n"
    "    public void OneLine() { }\n"
    "}\n";

// The field count is read in the getter and both read and written in Add, so a rename has to reach
// the declaration and three references. The property Count differs from it only in case and must
// keep its name.
const char* const kStore =
    "public class Store\n"
    "{\n"
    "    private int count;\n"
    "\n"
    "    public int Count\n"
    "    {\n"
    "        get { return count; }\n"
    "    }\n"
    "\n"
    "    public delegate void Handler(int a);\n"
    "\n"
    "    public void Add() { count = count + 1; }\n"
    "}\n";

// The rows are built when the suite is instantiated, outside the body of a test. They should
// therefore hold only data and hooks; a change to shared state belongs inside a lambda that runs
// during the edit. The expected texts also fix the layout: a body on several lines is commented
// out by putting // before its whole lines, so "    {" becomes "//    {", while a body on one line
// stays behind the new declaration as "; // { Busy(1); }".
std::vector<EditCase> Cases() {
  return {
      {"abstract_removes_an_empty_body", kRunner, u"Runner", u"Empty", MethodDialog(MakeAbstract),
       "public abstract class Runner\n{\n    public abstract void Empty();\n\n    public int Busy(int n)\n    {\n"
       "        return n * 2;\n    }\n\n    public void Inline() { Busy(1); }\n\n"
       "    public abstract void Later(int n);\n\n    public void OneLine() { }\n}\n"},
      {"abstract_comments_out_a_body_with_code",
       kRunner,
       u"Runner",
       u"Busy",
       MethodDialog(MakeAbstract),
       "public abstract class Runner\n{\n    public void Empty()\n    {\n    }\n\n    public abstract int Busy(int "
       "n);\n"
       "//    {\n//        return n * 2;\n//    }\n\n    public void Inline() { Busy(1); }\n\n"
       "    public abstract void Later(int n);\n\n    public void OneLine() { }\n}\n",
       {"Commented non-empty method block in method Runner.Busy"}},
      {"abstract_comments_out_a_one_line_body",
       kRunner,
       u"Runner",
       u"Inline",
       MethodDialog(MakeAbstract),
       "public abstract class Runner\n{\n    public void Empty()\n    {\n    }\n\n    public int Busy(int n)\n    {\n"
       "        return n * 2;\n    }\n\n    public abstract void Inline(); // { Busy(1); }\n\n"
       "    public abstract void Later(int n);\n\n    public void OneLine() { }\n}\n",
       {"Commented non-empty method block in method Runner.Inline"}},
      {"concrete_gets_a_body", kRunner, u"Runner", u"Later",
       MethodDialog([](TCSharpMethodInfoItem& m) { m.SetCSModifiers(TCSModifiers{csPublic}); }),
       "public abstract class Runner\n{\n    public void Empty()\n    {\n    }\n\n    public int Busy(int n)\n    {\n"
       "        return n * 2;\n    }\n\n    public void Inline() { Busy(1); }\n\n"
       "    public void Later(int n) {\n\n    }\n\n    public void OneLine() { }\n}\n"},
      {"snippet_goes_inside_a_one_line_body", kRunner, u"Runner", u"OneLine",
       MethodDialog([](TCSharpMethodInfoItem& m) { m.BodySnippetName = u"Log"; }),
       "public abstract class Runner\n{\n    public void Empty()\n    {\n    }\n\n    public int Busy(int n)\n    {\n"
       "        return n * 2;\n    }\n\n    public void Inline() { Busy(1); }\n\n"
       "    public abstract void Later(int n);\n\n    public void OneLine() {\n        Log(\"OneLine\");\n    }\n}\n"},
      {"field_type_and_name", kStore, u"Store", u"count", FieldDialog([](TFieldEditInfo& f) {
         // Name and type change in one edit: "private int count;" becomes "private long total;",
         // and the getter and Add follow the name. The type of the property Count stays int.
         f.SetName(u"total");
         f.SetDataName(u"long");
       }),
       "public class Store\n{\n    private long total;\n\n    public int Count\n    {\n        get { return total; }\n"
       "    }\n\n    public delegate void Handler(int a);\n\n    public void Add() { total = total + 1; }\n}\n"},
      {"property_to_auto_property", kStore, u"Store", u"Count",
       PropertyDialog([](TPropertyEditInfo& p) { p.SetDirective(prAutoImplemented, true); }),
       "public class Store\n{\n    private int count;\n\n    public int Count { get; }\n\n"
       "    public delegate void Handler(int a);\n\n    public void Add() { count = count + 1; }\n}\n"},
      {"setter_added_getter_kept", kStore, u"Store", u"Count",
       PropertyDialog([](TPropertyEditInfo& p) { CSharpEditLinks(p).WriteAccess = 2; }),
       "public class Store\n{\n    private int count;\n\n    public int Count {\n        get { return count; }\n"
       "        set {\n\n        }\n    }\n\n"
       "    public delegate void Handler(int a);\n\n    public void Add() { count = count + 1; }\n}\n"},
      {"setter_added_to_a_one_line_property",
       "class Box\n{\n    int size;\n    public int Size { get { return size; } }\n}\n", u"Box", u"Size",
       PropertyDialog([](TPropertyEditInfo& p) { CSharpEditLinks(p).WriteAccess = 2; }),
       "class Box\n{\n    int size;\n    public int Size {\n        get { return size; }\n        set {\n\n"
       "        }\n    }\n}\n"},
      {"event_renamed_in_its_class",
       "class Button\n{\n    public event System.EventHandler Click;\n    void Fire() { Click(this, null); }\n}\n",
       u"Button", u"Click",
       [] {
         // The enclosing lambda is called on the spot, so the row stores finished hooks of the
         // same shape as EventDialog returns. The new name must also appear in the call inside
         // Fire.
         TCSharpEditorHooks hooks;
         hooks.EditEvent = [](TCSharpEventInfoItem& e) {
           e.SetName(u"Pressed");
           return true;
         };
         return hooks;
       }(),
       "class Button\n{\n    public event System.EventHandler Pressed;\n    void Fire() { Pressed(this, null); }\n}\n"},
      {"parameter_renamed_in_the_body", kRunner, u"Runner", u"Busy", MethodDialog([](TCSharpMethodInfoItem& m) {
         // Set inside the dialog because the test drops these options before each edit; a value
         // set while the table is built would be gone by then.
         CSharpIntelliReplaceOptions().SetParamRenameMode(prmEnabled);
         m.SetParameters(u"int count");
         // The parameters are handed over as plain text, which does not tell that count is the
         // former n. This entry maps the old name to the new one, and so "return n * 2;" becomes
         // "return count * 2;".
         m.Renames[u"n"] = u"count";
       }),
       "public abstract class Runner\n{\n    public void Empty()\n    {\n    }\n\n    public int Busy(int count)\n"
       "    {\n        return count * 2;\n    }\n\n    public void Inline() { Busy(1); }\n\n"
       "    public abstract void Later(int n);\n\n    public void OneLine() { }\n}\n"},
      {"copied_setter_after_a_new_getter_gets_its_empty_line",
       "class Box\n{\n    int size;\n\n    public int Size\n    {\n        set { size = value; }\n    }\n}\n",
       u"Box",
       u"Size",
       PropertyDialog([](TPropertyEditInfo& p) { CSharpEditLinks(p).ReadAccess = 2; }),
       "class Box\n{\n    int size;\n\n    public int Size {\n        get {\n\n        }\n\n"
       "        set { size = value; }\n    }\n}\n",
       {},
       nullptr,
       [](TCSharpEditorOptions& o) { o.SetEmptyLineBeforeSetter(true); }},
      {"copied_setter_without_a_getter_loses_its_empty_line",
       "class Box\n{\n    int size;\n\n    public int Size\n    {\n        get { return size; }\n\n"
       "        set\n        {\n            size = value;\n        }\n    }\n}\n",
       u"Box", u"Size", PropertyDialog([](TPropertyEditInfo& p) { CSharpEditLinks(p).ReadAccess = 0; }),
       "class Box\n{\n    int size;\n\n    public int Size {\n        set\n        {\n            size = value;\n"
       "        }\n    }\n}\n"},
      {"copied_getter_keeps_the_empty_line_above_it",
       "class Box\n{\n    int size;\n\n    public int Size\n    {\n\n        get { return size; }\n    }\n}\n", u"Box",
       u"Size", PropertyDialog([](TPropertyEditInfo& p) { CSharpEditLinks(p).WriteAccess = 2; }),
       "class Box\n{\n    int size;\n\n    public int Size {\n\n        get { return size; }\n        set {\n\n"
       "        }\n    }\n}\n"},
      {"event_gets_add_and_remove_accessors",
       "class Button\n{\n    public event System.EventHandler Click;\n\n    void Fire() { }\n}\n", u"Button", u"Click",
       EventDialog([](TCSharpEventInfoItem& e) { e.SetIsMulticast(true); }),
       "class Button\n{\n    public event System.EventHandler Click {\n        add {\n        }\n"
       "        remove {\n        }\n    }\n\n    void Fire() { }\n}\n"},
      {"event_accessors_on_lines_of_their_own_without_compact_blocks",
       "class Button\n{\n    public event System.EventHandler Click;\n\n    void Fire() { }\n}\n",
       u"Button",
       u"Click",
       EventDialog([](TCSharpEventInfoItem& e) { e.SetIsMulticast(true); }),
       "class Button\n{\n    public event System.EventHandler Click\n    {\n        add\n        {\n        }\n"
       "        remove\n        {\n        }\n    }\n\n    void Fire() { }\n}\n",
       {},
       nullptr,
       [](TCSharpEditorOptions& o) { o.SetCompactBlocks(false); }},
      {"event_accessors_removed",
       "class Button\n{\n    public event System.EventHandler Click\n    {\n        add { }\n        remove { }\n"
       "    }\n\n    void Fire() { }\n}\n",
       u"Button", u"Click", EventDialog([](TCSharpEventInfoItem& e) { e.SetIsMulticast(false); }),
       "class Button\n{\n    public event System.EventHandler Click;\n\n    void Fire() { }\n}\n"},
      {"field_dialog_not_available",
       kStore,
       u"Store",
       u"count",
       TCSharpEditorHooks{},
       nullptr,
       {},
       "The field dialog is not available yet"},
  };
}

// Takes WithParamInterface and not TestWithParam, which would bring a second testing::Test base
// beside the one that CSharpEditorTest already has.
class CSharpEntityEditingTest : public CSharpEditorTest, public ::testing::WithParamInterface<EditCase> {};

TEST_P(CSharpEntityEditingTest, RewritesTheEntity) {
  const EditCase& c = GetParam();
  std::vector<std::string> messages;
  // A copy, since GetParam() gives a const row and the message hook still has to be added.
  TCSharpEditorHooks hooks = c.hooks;
  // Captures the local list by reference; the list is declared before the scope that installs the
  // hooks, so it is destroyed after it.
  hooks.AddMessage = [&messages](const String& text) { messages.push_back(ToUtf8(text)); };
  TCSharpEditorHooksScope scope(std::move(hooks));
  TModuleEditorHooks snippets;
  snippets.ExpandMacros = test::ExpandTestMacros;
  // Knows the one snippet Log and answers false for other names. Its code still holds a macro,
  // which ExpandTestMacros fills in: for the method OneLine the body gets Log("OneLine");.
  snippets.SnippetCode = [](TSourceLanguageKind, const String&, const String& name, String& code) {
    if (name != u"Log") return false;
    code = u"Log(\"<!MemberName!>\");";
    return true;
  };
  TModuleEditorHooksScope snippetScope(std::move(snippets));
  // These options are shared between tests. Dropping them first keeps the rename mode set by the
  // parameter row from reaching the rows that run after it.
  FreeCSharpIntelliReplaceOptions();
  // Must come before Load, which passes options_ to the editor it creates.
  if (c.options) c.options(options_);
  Load(c.input);
  TCodeItem* item = c.member == nullptr ? Class(c.cls) : Member(c.cls, c.member);
  // Stops the row here if the entity is not found, so that a mistyped class or member name shows
  // up as such and not as a failed edit.
  ASSERT_NE(item, nullptr);
  if (c.error == nullptr) {
    editor_->EditItem(item);
    EXPECT_EQ(Text(), c.expected);
  } else {
    try {
      editor_->EditItem(item);
      // Reached only when EditItem returns normally. It records a failure without leaving the
      // test, so the text and the messages are still compared.
      ADD_FAILURE() << "no refusal";
    } catch (const Exception& e) {
      EXPECT_EQ(ToUtf8(e.Message()), c.error);
    }
    // A refused edit must leave no partial change behind.
    EXPECT_EQ(Text(), c.input);
  }
  // Checked for both outcomes, so a refusal may not add messages that its row does not list.
  EXPECT_EQ(messages, c.messages);
}

// The generator turns each row's name into a part of the test's name, so a new row needs one that
// no other row has, made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, CSharpEntityEditingTest, ::testing::ValuesIn(Cases()),
                         [](const auto& param) { return std::string(param.param.name); });

// The property's line moved sideways after the edit began (indentShift is
// its indentation then, 4): the property's columns follow by as many, so
// that its declaration is found and rewritten where it now is.
TEST_F(CSharpEditorTest, RebuildPropertyShiftsTheColumnsByTheMovedIndentation) {
  // No move, a move to the right and a move to the left: the line then starts with 4, 8 or 2
  // blanks.
  for (const int moved : {0, 4, -2}) {
    SCOPED_TRACE(moved);
    Load("class Box\n{\n    int size;\n    public int Size { get { return size; } }\n}\n");
    auto* property = dynamic_cast<TPropertyItem*>(Member(u"Box", u"Size"));
    ASSERT_NE(property, nullptr);
    // Item positions count from 1, so four blanks put the property at column 5.
    ASSERT_EQ(property->ItemStartPos(), 5);
    const int indention = property->Indention();
    const String line = String(static_cast<size_t>(4 + moved), u' ') + u"public int Size { get { return size; } }";
    // Changes the text without parsing it again. The model still holds the old columns, which is
    // the state that RebuildProperty has to cope with.
    strings_.Put(3, line);
    TPropertyEditInfo copy(nullptr);
    copy.Assign(*property);
    CSharpEditLinks(copy).ReadAccess = 2;
    // A new type makes the rewrite visible: if the declaration were looked for at its old column,
    // the text would not come out as "public long Size" behind the moved blanks.
    copy.SetDataName(u"long");
    // The last argument is the indentation before the move. With moved = 4 the line now has 8
    // blanks, the shift is 8 - 4 = 4, and the start goes from 5 to 9; with moved = -2 it is 2 - 4
    // = -2, and the start goes to 3.
    RebuildProperty(*editor_, *property, copy, 4);
    EXPECT_EQ(property->ItemStartPos(), 5 + moved);
    EXPECT_EQ(property->Indention(), indention + moved);
    EXPECT_EQ(Text(), "class Box\n{\n    int size;\n" + std::string(static_cast<size_t>(4 + moved), ' ') +
                          "public long Size { get { return size; } }\n}\n");
  }
}

// The explorer edits these names in place instead of opening a dialog.
TEST_F(CSharpEditorTest, CanEditEntityNamespacesEnumsTheirValuesAndTheDesignedClass) {
  // The capabilities are a plain field so that the loop can change them between two questions.
  // Form1 is the only name reported as a designed class.
  class TDesigner : public TDesignerInterface {
   public:
    int Capabilities() override { return capabilities; }
    int DesignedClassKind(const String& name) override { return name == u"Form1" ? 1 : 0; }
    int capabilities = 32;
  } designer;
  Load(
      "namespace App\n{\n    enum Color { Red, Green }\n    class Form1\n    {\n        int size;\n"
      "        void Paint() { }\n    }\n    delegate void Done();\n}\n");
  TCodeItem::TCodeItemList found;
  model_->GetItemsByName(u"App", found, TCodeItems{ckNameSpace}, true);
  ASSERT_EQ(found.size(), 1U);
  TCodeItem::TCodeItemList enums;
  model_->GetItemsByName(u"Color", enums, TCodeItems{ckEnum}, true);
  ASSERT_EQ(enums.size(), 1U);
  TCodeItem* color = enums.front();
  TCodeItem* green = color->FindChild(u"Green");
  ASSERT_NE(green, nullptr);
  TClassItem* form = Class(u"Form1");
  ASSERT_NE(form, nullptr);
  TCodeItem::TCodeItemList delegates;
  model_->GetItemsByName(u"Done", delegates, TCodeItems{ckDelegate}, true);
  ASSERT_EQ(delegates.size(), 1U);
  // Two answers are expected for each item, and only the designed class has different ones. The
  // null item checks that asking about nothing gives false.
  const struct {
    const char* what;
    TCodeItem* item;
    bool withoutDesigner;
    bool withDesigner;
  } cases[] = {
      {"namespace", found.front(), true, true},
      {"enum", color, true, true},
      {"enum value", green, true, true},
      {"designed class", form, false, true},
      {"field", Member(u"Form1", u"size"), false, false},
      {"method", Member(u"Form1", u"Paint"), false, false},
      {"delegate", delegates.front(), false, false},
      {"nothing", nullptr, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(CanEditEntity(*editor_, c.item), c.withoutDesigner);
    editor_->SetDesigner(&designer);
    EXPECT_EQ(CanEditEntity(*editor_, c.item), c.withDesigner);
    // With this value the designer is still set, yet the answers must be those given without one.
    designer.capabilities = 16;  // cannot rename the designed class
    EXPECT_EQ(CanEditEntity(*editor_, c.item), c.withoutDesigner);
    designer.capabilities = 32;
    // Gives the next row the same start, without a designer. It also matters at the end: designer
    // is a local of this test, while editor_ belongs to the fixture and outlives it.
    editor_->SetDesigner(nullptr);
  }
}

}  // namespace
}  // namespace qor
