// Pasting C# entity clipboard text: the pasted type prepared for the target
// (renamed, access and bodies adapted to the target's kind, an interface
// implemented through the wizard), the drop-option menus and their tags,
// duplicates renamed in the pasted text, and the groups inserted at their
// sorted places. Each case compares the whole text, the menu offered and
// the message view.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "codemodel/model/items/ClassItems.h"
#include "editing/csharp/editor/CSharpModuleEditor.h"
#include "editing/csharp/transfer/CSharpImportEditor.h"
#include "editing/csharp/transfer/CSharpPaste.h"
#include "foundation/core/QoExceptions.h"
#include "platform/rtl/text/String.h"
#include "tests/editing/CSharpEditorFixture.h"

namespace qor {
namespace {

using test::CSharpEditorTest;

// One row of a paste table, filled positionally, so the order of the fields is part of every row
// below: a new field belongs at the end, with a default. The first five have no default; a row
// that stops after `expected` claims that the paste succeeds with no message and no menu.
struct PasteCase {
  const char* name;
  const char* target;     // the module
  const char16_t* into;   // the class pasted into (nullptr: the module)
  const char* clipboard;  // with its signature line
  // Also picks the branch in `Run`: with text here the paste must end without an exception, with
  // nullptr it must throw and leave the module exactly as `target` had it.
  const char* expected;   // nullptr: refused, text unchanged
  std::vector<std::string> messages = {};
  // Compared in full and in order, separators ("-") included. An empty list is a claim too: if the
  // editor offers a menu, the recorded captions make the row fail.
  std::vector<std::string> menu = {};  // the captions offered (none: no menu)
  // A tag, not a position in `menu`. A negative value makes the hook return false, which stands
  // for the user dismissing the menu.
  int choice = -1;                     // the tag the menu answers
  // Read only when `expected` is nullptr. Left out, the refusal has to be a silent abort, which
  // `Message` reports as "<abort>".
  const char* error = nullptr;
};

class CSharpPasteTest : public CSharpEditorTest {
 public:
  // Loads the row's module afresh, pastes with recording hooks in place, then compares text,
  // messages and menu. Since nothing carries over from an earlier row, the rows can be reordered
  // or run alone. `ImplementInterface` stays unset here, which the "no wizard" case relies on.
  void Run(const PasteCase& c) {
    SCOPED_TRACE(c.name);
    Load(std::string(c.target));
    std::vector<std::string> messages;
    std::vector<std::string> menu;
    TCSharpEditorHooks hooks;
    hooks.AddMessage = [&messages](const String& text) { messages.push_back(ToUtf8(text)); };
    // Records the captions before answering, so a dismissed menu is checked as strictly as an
    // accepted one.
    hooks.ChooseDropOption = [&menu, &c](const std::vector<TDropChoice>& choices, int& tag) {
      for (const TDropChoice& choice : choices) menu.push_back(ToUtf8(choice.Caption));
      tag = c.choice;
      return c.choice >= 0;
    };
    // Declared after `messages` and `menu`, which the hooks capture by reference: locals are
    // destroyed in reverse order, so the scope ends while both still exist.
    TCSharpEditorHooksScope scope(hooks);
    TStringList lines;
    lines.SetText(FromUtf8(c.clipboard));
    // Looked up only after `Load`, because the item belongs to the model just built. The cast
    // gives both arms of the conditional one pointer type.
    TCodeItem* target = c.into != nullptr ? static_cast<TCodeItem*>(Class(c.into)) : model_;
    // A fatal assertion returns from `Run` only; the calling loop still goes on to the next row.
    ASSERT_NE(target, nullptr);
    const std::string error = Message([&] { editor_->PasteText(target, target, nullptr, lines); });
    if (c.expected == nullptr) {
      EXPECT_EQ(error, c.error != nullptr ? c.error : "<abort>");
      EXPECT_EQ(Text(), c.target);
    } else {
      EXPECT_EQ(error, "<none>");
      EXPECT_EQ(Text(), c.expected);
    }
    // Checked for refused pastes as well, so a row without messages also proves that the refusal
    // wrote nothing to the message view.
    EXPECT_EQ(messages, c.messages);
    EXPECT_EQ(menu, c.menu);
  }
};

// Holds a class, a struct and an interface, so the same module serves each target kind. The
// members already there show where a pasted one is sorted in: `Clone` lands between `Value` and
// `Run`.
constexpr const char* kTarget =
    "namespace N\n"
    "{\n"
    "    public class B\n"
    "    {\n"
    "        public int Value;\n"
    "\n"
    "        public void Run()\n"
    "        {\n"
    "        }\n"
    "    }\n"
    "\n"
    "    public struct S\n"
    "    {\n"
    "        public int X;\n"
    "    }\n"
    "\n"
    "    public interface I\n"
    "    {\n"
    "        void Go();\n"
    "    }\n"
    "}\n";

// The clipboard type is always a class `A`; only the target differs. C# allows no protected
// members in a struct, hence the changed access there. That change happens before sorting: `p` is
// pasted first but ends up private, so it comes after the internal `q`. In the interface, `Stop`
// follows `Go` and the property `Size` comes after the methods.
TEST_F(CSharpPasteTest, MembersArePreparedForTheTargetKind) {
  const std::vector<PasteCase> cases = {
      {"a class's members into a class: the class's name follows the target", kTarget, u"B",
       "//ViDEZ:MEMBERSCOPY;Language=C#\n"
       "class A\n"
       "{\n"
       "    public A Clone()\n"
       "    {\n"
       "        return new A();\n"
       "    }\n"
       "}\n",
       "namespace N\n"
       "{\n"
       "    public class B\n"
       "    {\n"
       "        public int Value;\n"
       "\n"
       "        public B Clone()\n"
       "        {\n"
       "            return new B();\n"
       "        }\n"
       "\n"
       "        public void Run()\n"
       "        {\n"
       "        }\n"
       "    }\n"
       "\n"
       "    public struct S\n"
       "    {\n"
       "        public int X;\n"
       "    }\n"
       "\n"
       "    public interface I\n"
       "    {\n"
       "        void Go();\n"
       "    }\n"
       "}\n"},
      {"into a struct protected becomes private, protected internal internal", kTarget, u"S",
       "//ViDEZ:MEMBERSCOPY;Language=C#\n"
       "class A\n"
       "{\n"
       "    protected int p;\n"
       "    protected internal int q;\n"
       "}\n",
       "namespace N\n"
       "{\n"
       "    public class B\n"
       "    {\n"
       "        public int Value;\n"
       "\n"
       "        public void Run()\n"
       "        {\n"
       "        }\n"
       "    }\n"
       "\n"
       "    public struct S\n"
       "    {\n"
       "        public int X;\n"
       "        internal int q;\n"
       "        private int p;\n"
       "    }\n"
       "\n"
       "    public interface I\n"
       "    {\n"
       "        void Go();\n"
       "    }\n"
       "}\n"},
      {"into an interface: bodies go even with code, accessors become auto, no access", kTarget, u"I",
       "//ViDEZ:MEMBERSCOPY;Language=C#\n"
       "class A\n"
       "{\n"
       "    public int Size\n"
       "    {\n"
       "        get { return 1; }\n"
       "        set { }\n"
       "    }\n"
       "\n"
       "    public void Stop()\n"
       "    {\n"
       "        System.Console.WriteLine(1);\n"
       "    }\n"
       "}\n",
       "namespace N\n"
       "{\n"
       "    public class B\n"
       "    {\n"
       "        public int Value;\n"
       "\n"
       "        public void Run()\n"
       "        {\n"
       "        }\n"
       "    }\n"
       "\n"
       "    public struct S\n"
       "    {\n"
       "        public int X;\n"
       "    }\n"
       "\n"
       "    public interface I\n"
       "    {\n"
       "        void Go();\n"
       "\n"
       "        void Stop();\n"
       "\n"
       "        int Size { get; set; }\n"
       "    }\n"
       "}\n"},
  };
  for (const PasteCase& c : cases) Run(c);
}

// Class, namespace and module give the drop menu three levels to offer, and the field `Count` is
// the name the duplicate test collides with.
constexpr const char* kModule =
    "namespace N\n"
    "{\n"
    "    public class B\n"
    "    {\n"
    "        public int Count;\n"
    "    }\n"
    "}\n";

// The rename must reach the body of `Twice`: left as `Count * 2` it would still compile, but would
// silently read the target's own field. The target's `Count` keeps its name, since code elsewhere
// may use it.
TEST_F(CSharpPasteTest, DuplicatesAreRenamedInThePastedText) {
  Run({"a clashing member is renamed, its uses in the pasted text follow",
       kModule,
       u"B",
       "//ViDEZ:MEMBERSCOPY;Language=C#\n"
       "class A\n"
       "{\n"
       "    public int Count;\n"
       "\n"
       "    public int Twice()\n"
       "    {\n"
       "        return Count * 2;\n"
       "    }\n"
       "}\n",
       "namespace N\n"
       "{\n"
       "    public class B\n"
       "    {\n"
       "        public int Count;\n"
       "        public int Count1;\n"
       "\n"
       "        public int Twice()\n"
       "        {\n"
       "            return Count1 * 2;\n"
       "        }\n"
       "    }\n"
       "}\n",
       {"Warning: Renamed duplicate Field Count to Count1."}});
}

// The rows show that tags are independent of the captions' positions: in the delegate menu, tag 4
// selects the first caption, "Create Event", and tag 1 the fifth, "Add entities to namespace N".
// Tag 3 adds to the module.
TEST_F(CSharpPasteTest, DropOptionsOfferThePlacesAndTheirTagsDecide) {
  // Pasted twice with different answers. As an event the delegate `Notify` gives only its name,
  // and the member becomes `OnNotify`; the delegate declaration itself is not copied.
  const char* delegateCopy =
      "//ViDEZ:MODULECOPY;Language=C#\n"
      "public delegate void Notify(int code);\n";
  const char* classCopy =
      "//ViDEZ:CLASSCOPY;Language=C#\n"
      "public class C\n"
      "{\n"
      "}\n";
  // The last two rows carry a signature line that does not match the text below it, a namespace
  // copy without a namespace and a members copy holding just an enum. Their empty menus show that
  // this is refused before any place is offered.
  const std::vector<PasteCase> cases = {
      {"a single delegate onto a class: create an event",
       kModule,
       u"B",
       delegateCopy,
       "namespace N\n"
       "{\n"
       "    public class B\n"
       "    {\n"
       "        public int Count;\n"
       "        public event Notify OnNotify;\n"
       "    }\n"
       "}\n",
       {},
       {"Create Event", "Create Event Handler method", "-", "Add types to Class B", "Add entities to namespace N",
        "Add entities to Module"},
       4},
      {"a single delegate onto a class: add it to the namespace",
       kModule,
       u"B",
       delegateCopy,
       "namespace N\n"
       "{\n"
       "    public class B\n"
       "    {\n"
       "        public int Count;\n"
       "    }\n"
       "\n"
       "    public delegate void Notify(int code);\n"
       "}\n",
       {},
       {"Create Event", "Create Event Handler method", "-", "Add types to Class B", "Add entities to namespace N",
        "Add entities to Module"},
       1},
      {"a class onto a class: nested type",
       kModule,
       u"B",
       classCopy,
       "namespace N\n"
       "{\n"
       "    public class B\n"
       "    {\n"
       "        public class C\n"
       "        {\n"
       "        }\n"
       "\n"
       "        public int Count;\n"
       "    }\n"
       "}\n",
       {},
       {"Add Class C as nested type to Class B", "Add Class C to namespace N", "Add Class C to Module"},
       0},
      {"the menu dismissed: nothing changes",
       kModule,
       u"B",
       classCopy,
       nullptr,
       {},
       {"Add Class C as nested type to Class B", "Add Class C to namespace N", "Add Class C to Module"},
       -1},
      {"a namespace onto the module: to the module",
       kModule,
       nullptr,
       "//ViDEZ:NAMESPACECOPY;Language=C#\n"
       "namespace M\n"
       "{\n"
       "    class D\n"
       "    {\n"
       "    }\n"
       "}\n",
       "namespace N\n"
       "{\n"
       "    public class B\n"
       "    {\n"
       "        public int Count;\n"
       "    }\n"
       "}\n"
       "\n"
       "namespace M\n"
       "{\n"
       "    class D\n"
       "    {\n"
       "    }\n"
       "}\n",
       {},
       {"Add as nested namespace to namespace N", "Add entities to namespace N", "Add namespace M to Module"},
       3},
      {"no namespace on a namespace copy",
       kModule,
       nullptr,
       "//ViDEZ:NAMESPACECOPY;Language=C#\n"
       "class D\n"
       "{\n"
       "}\n",
       nullptr,
       {},
       {},
       -1,
       "No namespace found on clipboard"},
      {"members of an enum copy into an interface are not accepted",
       kModule,
       u"B",
       "//ViDEZ:MEMBERSCOPY;Language=C#\n"
       "enum E { One }\n",
       nullptr,
       {},
       {},
       -1,
       "Operation cancelled: No type found to copy"},
  };
  for (const PasteCase& c : cases) Run(c);
}

TEST_F(CSharpPasteTest, AnInterfaceIsImplementedInsteadOfCopied) {
  const char* interfaceCopy =
      "//ViDEZ:MEMBERSCOPY;Language=C#\n"
      "interface IShape\n"
      "{\n"
      "    int Area();\n"
      "}\n";
  // Without the wizard the paste says so before it writes.
  Run({"no wizard",
       kModule,
       u"B",
       interfaceCopy,
       nullptr,
       {},
       {},
       -1,
       "The Implement Interface wizard is not available yet"});
  // The second half does not use `Run`, because a `PasteCase` has no place for a wizard hook. It
  // loads the module again and installs its own hooks.
  Load(std::string(kModule));
  std::vector<std::string> implemented;
  TCSharpEditorHooks hooks;
  // The wizard implements the members in the target and takes them out of
  // the pasted text: nothing is left to copy.
  hooks.ImplementInterface = [&implemented](TCSharpImportEditor& import, TClassItem& target,
                                            TClassItem& interfaceItem) {
    implemented.push_back(ToUtf8(target.Name()) + " implements " + ToUtf8(interfaceItem.Name()));
    // The children are collected first and deleted in one call, so that the loop does not index
    // into a list that shrinks under it.
    TEntityList members;
    for (int i = 0; i < interfaceItem.GetChildCount(); ++i) members.push_back(interfaceItem.GetChild(i));
    import.DeleteEntitiesDirect(members);
    return true;
  };
  TCSharpEditorHooksScope scope(hooks);
  TStringList lines;
  lines.SetText(FromUtf8(interfaceCopy));
  TCodeItem* b = Class(u"B");
  EXPECT_EQ(Message([&] { editor_->PasteText(b, b, nullptr, lines); }), "<none>");
  EXPECT_EQ(implemented, std::vector<std::string>{"B implements IShape"});
  // The hook never touches the target, so the base list `: IShape` is the paste's own work, and
  // the missing `Area` shows that removed members are not copied afterwards.
  EXPECT_EQ(Text(),
            "namespace N\n"
            "{\n"
            "    public class B: IShape\n"
            "    {\n"
            "        public int Count;\n"
            "    }\n"
            "}\n");
}

}  // namespace
}  // namespace qor
