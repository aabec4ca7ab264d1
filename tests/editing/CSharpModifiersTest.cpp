// The modifier and type commands of the C# editor on lists of entities:
// each case names the entities (Class.Member), runs one command and compares
// the whole text (or the refusal, with the text unchanged) and the lines of
// the message view.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "codemodel/model/items/ClassItems.h"
#include "editing/csharp/editor/CSharpModuleEditor.h"
#include "editing/csharp/entities/CSharpModifiers.h"
#include "foundation/core/QoExceptions.h"
#include "platform/rtl/text/String.h"
#include "tests/editing/CSharpEditorFixture.h"

namespace qor {
namespace {

using test::CSharpEditorTest;

// The numbers at the right are zero-based line indexes. The cases below name the lines they change
// by these numbers, so a line inserted here shifts the expectations for the lines after it. The
// members differ in what a rewrite has to cope with: no modifiers at all, modifiers in either
// order, two fields in one declaration, and a property whose getter returns a field.
const char* const kMembers =
    "class Store\n"                                    // 0
    "{\n"                                              // 1
    "    int count;\n"                                 // 2
    "    public static int total;\n"                   // 3
    "    static public void Reset() { }\n"             // 4
    "    int a, b;\n"                                  // 5
    "    private string name;\n"                       // 6
    "    public string Name\n"                         // 7
    "    {\n"                                          // 8
    "        get { return name; }\n"                   // 9
    "    }\n"                                          // 10
    "    public Store() { }\n"                         // 11
    "    public event System.EventHandler Changed;\n"  // 12
    "}\n";

// One row of the table. The rows are written positionally, so the order of the fields matters, and
// a row that expects messages but no refusal has to spell out nullptr for error first.
struct ModifierCase {
  const char* name;
  // Resolved when the test runs, since the items exist only after the text is loaded; "Store"
  // picks the constructor, which shares its name with the class.
  std::vector<const char16_t*> members;  // of class Store
  std::function<void(TCSharpModuleEditor& e, const TEntityList& list)> run;
  // The changed lines: "line|text" over the input; empty with an error.
  std::vector<std::pair<int, const char*>> changed;
  // Null means that the command must succeed; otherwise this is the exact text of the exception it
  // must throw.
  const char* error = nullptr;
  // Compared as a whole and in order, so the empty default also asserts that the command writes
  // nothing to the message view.
  std::vector<std::string> messages = {};
};

// The first string of a row becomes part of the test name, so it has to be unique and made of
// letters, digits and underscores, as GoogleTest requires.
const ModifierCase kCases[] = {
    {"public_inserted_before_a_field_without_modifiers",
     {u"count"},
     [](TCSharpModuleEditor& e, const TEntityList& l) { e.ChangeVisibility(l, kCSPublic); },
     {{2, "    public int count;"}}},
    {"access_replaced_others_kept",
     {u"total"},
     [](TCSharpModuleEditor& e, const TEntityList& l) { e.ChangeVisibility(l, kCSProtected); },
     {{3, "    protected static int total;"}}},
    {"written_in_the_modifier_order",
     {u"Reset"},
     [](TCSharpModuleEditor& e, const TEntityList& l) { e.ChangeVisibility(l, kCSInternal); },
     {{4, "    internal static void Reset() { }"}}},
    {"several_entities_last_first",
     {u"count", u"name", u"total"},
     [](TCSharpModuleEditor& e, const TEntityList& l) { e.ChangeVisibility(l, kCSInternal); },
     {{2, "    internal int count;"}, {3, "    internal static int total;"}, {6, "    internal string name;"}}},
    {"unchanged_set_writes_nothing",
     {u"name"},
     [](TCSharpModuleEditor& e, const TEntityList& l) { e.ChangeVisibility(l, kCSPrivate); },
     {}},
    {"static_set",
     {u"name"},
     [](TCSharpModuleEditor& e, const TEntityList& l) { e.SetFieldKind(l, fkStatic); },
     {{6, "    private static string name;"}}},
    {"static_cleared",
     {u"total"},
     [](TCSharpModuleEditor& e, const TEntityList& l) { e.SetFieldKind(l, fkInstance); },
     {{3, "    public int total;"}}},
    {"other_field_kind_changes_nothing",
     {u"count", u"total"},
     [](TCSharpModuleEditor& e, const TEntityList& l) { e.SetFieldKind(l, fkConst); },
     {}},
    {"combined_field_skipped_others_changed",
     {u"a", u"count"},
     [](TCSharpModuleEditor& e, const TEntityList& l) { e.ChangeVisibility(l, kCSPublic); },
     {{2, "    public int count;"}},
     nullptr,
     {"Field a skipped because it could not unambiguously be modified"}},
    {"type_of_a_field",
     {u"count"},
     [](TCSharpModuleEditor& e, const TEntityList& l) { e.ChangeType(l, u"long"); },
     {{2, "    long count;"}}},
    {"type_of_a_property_and_its_state_field",
     {u"Name"},
     [](TCSharpModuleEditor& e, const TEntityList& l) { e.ChangeType(l, u"object"); },
     {{6, "    private object name;"}, {7, "    public object Name"}}},
    {"void_method",
     {u"Reset"},
     [](TCSharpModuleEditor& e, const TEntityList& l) { e.ChangeType(l, u"int"); },
     {{4, "    public static int Reset() { }"}}},
    {"void_refused_for_a_field",
     {u"Reset", u"count"},
     [](TCSharpModuleEditor& e, const TEntityList& l) { e.ChangeType(l, u"void"); },
     {},
     "Unable to assign void type to Field"},
    {"type_refused_for_a_constructor",
     {u"count", u"Store"},
     [](TCSharpModuleEditor& e, const TEntityList& l) { e.ChangeType(l, u"long"); },
     {},
     "Unable to return type for constructors and destructors"},
    {"modifiers_dialog_not_available",
     {u"count"},
     [](TCSharpModuleEditor& e, const TEntityList& l) { e.ChangeModifiers(l); },
     {},
     "The Change Modifiers dialog is not available yet"},
};

class CSharpModifiersTest : public CSharpEditorTest, public ::testing::WithParamInterface<ModifierCase> {};

TEST_P(CSharpModifiersTest, RewritesTheModifiers) {
  const ModifierCase& c = GetParam();
  std::vector<std::string> messages;
  TCSharpEditorHooks hooks;
  hooks.AddMessage = [&messages](const String& text) { messages.push_back(ToUtf8(text)); };
  // The hook holds messages by reference; the vector is declared before the scope and is therefore
  // destroyed after it.
  TCSharpEditorHooksScope scope(std::move(hooks));
  Load(kMembers);
  TEntityList list;
  for (const char16_t* name : c.members) {
    // The u16string_view makes this a comparison of characters; two plain pointers would compare
    // addresses. The constructor is looked up among the children of the class with the method kind
    // given explicitly.
    TCodeItem* item = name == std::u16string_view(u"Store") ? Class(u"Store")->FindChild(name, TCodeItems{ckMethod})
                                                            : Member(u"Store", name);
    // Ends the case on a misspelled member, so that no null item reaches the command.
    ASSERT_NE(item, nullptr) << ToUtf8(name);
    list.push_back(item);
  }
  TStringList expected;
  expected.SetText(FromUtf8(kMembers));
  for (const auto& [line, text] : c.changed) expected.Put(line, FromUtf8(text));
  if (c.error == nullptr) {
    c.run(*editor_, list);
  } else {
    try {
      c.run(*editor_, list);
      // Reached when the command returns normally although the row expects a refusal.
      ADD_FAILURE() << "no refusal";
    } catch (const Exception& e) {
      EXPECT_EQ(ToUtf8(e.Message()), c.error);
    }
  }
  EXPECT_EQ(Text(), test::TextOf(expected));
  EXPECT_EQ(messages, c.messages);
}

INSTANTIATE_TEST_SUITE_P(Cases, CSharpModifiersTest, ::testing::ValuesIn(kCases),
                         [](const auto& param) { return std::string(param.param.name); });

// The dialog's choice within its mask: abstract and public set, the access
// bits it did not touch kept.
TEST_F(CSharpEditorTest, ChangeModifiersAppliesTheDialogsChoice) {
  Load(kMembers);
  // Starts with a value that the assertion below rejects, so the test also shows that the hook was
  // called.
  TClassKind shownKind = clUndefined;
  TCSharpEditorHooks hooks;
  hooks.EditModifiers = [&shownKind](TClassKind kind, TCSModifiers& modifiers, TCSModifiers& mask) {
    shownKind = kind;
    // The mask tells which modifiers the choice covers, and the other set holds their values.
    // Static and readonly are in both and get set; private is outside the mask and survives, so
    // "private string name" becomes "private static readonly string name".
    modifiers = TCSModifiers{csStatic, csReadonly};
    mask = TCSModifiers{csStatic, csReadonly};
    return true;
  };
  TCSharpEditorHooksScope scope(std::move(hooks));
  editor_->ChangeModifiers(TEntityList{Member(u"Store", u"name")});
  EXPECT_EQ(shownKind, clClass);
  EXPECT_EQ(ToUtf8(strings_.Get(6)), "    private static readonly string name;");
}

// A member may not be more accessible than its type: a field of a private
// or protected nested type stays as it is, with a message; the others of
// the list change.
TEST_F(CSharpEditorTest, AFieldIsNotMadeMoreAccessibleThanItsType) {
  // Three fields have a type that internal would outreach, written as a plain name, as a qualified
  // array and as an enum; plain has a built-in type and is the one that may change.
  Load(
      "class Outer\n"
      "{\n"
      "    private class Secret { }\n"
      "    protected enum Mode { A }\n"
      "    private Secret secret;\n"
      "    private Outer.Secret[] secrets;\n"
      "    private Mode mode;\n"
      "    private int plain;\n"
      "}\n");
  std::vector<std::string> messages;
  TCSharpEditorHooks hooks;
  hooks.AddMessage = [&messages](const String& text) { messages.push_back(ToUtf8(text)); };
  TCSharpEditorHooksScope scope(std::move(hooks));
  editor_->ChangeVisibility(TEntityList{Member(u"Outer", u"secret"), Member(u"Outer", u"secrets"),
                                        Member(u"Outer", u"mode"), Member(u"Outer", u"plain")},
                            kCSInternal);
  EXPECT_EQ(Text(),
            "class Outer\n{\n    private class Secret { }\n    protected enum Mode { A }\n    private Secret secret;\n"
            "    private Outer.Secret[] secrets;\n    private Mode mode;\n    internal int plain;\n}\n");
  // The messages come in the reverse of the list, because the entities are handled from the last
  // to the first. The type is reported by its bare name: "Outer.Secret[]" appears as Secret.
  EXPECT_EQ(messages,
            (std::vector<std::string>{
                "Field mode skipped because its type Mode is less accessible than the modifiers asked for",
                "Field secrets skipped because its type Secret is less accessible than the modifiers asked for",
                "Field secret skipped because its type Secret is less accessible than the modifiers asked for"}));
}

}  // namespace
}  // namespace qor
