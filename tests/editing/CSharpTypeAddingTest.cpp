// Adding types and using directives to C# modules: each case runs one
// operation on a small module and compares the whole text afterwards (or
// the refusal's text, with the module unchanged). The dialogs are doubles
// that answer OK and record what they were shown.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "codemodel/language/Preferences.h"
#include "codemodel/model/items/ClassItems.h"
#include "codemodel/model/items/MemberItems.h"
#include "editing/csharp/editor/CSharpModuleEditor.h"
#include "editing/csharp/entities/CSharpTypeAdding.h"
#include "foundation/core/QoExceptions.h"
#include "platform/rtl/system/Exceptions.h"
#include "platform/rtl/text/String.h"
#include "tests/editing/CSharpEditorFixture.h"

namespace qor {
namespace {

using test::CSharpEditorTest;

const char* const kShapes =
    "using System;\n"
    "\n"
    "namespace Demo\n"
    "{\n"
    "    public class Shape\n"
    "    {\n"
    "        private int side;\n"
    "\n"
    "        public int Area(int scale)\n"
    "        {\n"
    "            return side * scale;\n"
    "        }\n"
    "\n"
    "        public T Pick<T>(T a, T b)\n"
    "        {\n"
    "            return a;\n"
    "        }\n"
    "    }\n"
    "\n"
    "    public struct Point\n"
    "    {\n"
    "    }\n"
    "}\n";

// Has no namespace to hold a new type, so the type is expected at the end of the module and
// without indentation.
const char* const kNoNamespace =
    "using System;\n"
    "\n"
    "public class Shape\n"
    "{\n"
    "}\n";

const char* const kInnerUsings =
    "namespace Demo\n"
    "{\n"
    "    using System;\n"
    "    using System.Text;\n"
    "\n"
    "    class Shape { }\n"
    "}\n";

// The interface has ancestors of its own. Its descendant must name IShape alone and not repeat
// IComparable and IDisposable.
const char* const kInterfaces =
    "namespace Demo\n"
    "{\n"
    "    public interface IShape: IComparable, IDisposable\n"
    "    {\n"
    "    }\n"
    "}\n";

// One operation with its starting point. Exactly one of `expected` and `error` is set: a null
// `expected` sends the test down the refusal path, where `error` must hold the text to compare.
struct TypeCase {
  const char* name;
  const char* input;
  int caretLine;
  int caretIndex;
  std::function<void(CSharpEditorTest& t)> run;
  const char* expected;  // the text afterwards; nullptr: error, text unchanged
  const char* error = nullptr;
};

// Supplies dialogs that accept the prepared item as it is, so the text a case writes comes from
// the editor's own proposal. Cases can change `answer` to steer the input box or install empty
// hooks over these.
class CSharpTypeAddingTest : public CSharpEditorTest, public ::testing::WithParamInterface<TypeCase> {
 protected:
  void SetUp() override {
    CSharpEditorTest::SetUp();
    TCSharpEditorHooks hooks;
    // Records the declaration at the moment the dialog would open, before anything is written, and
    // accepts it without a change.
    hooks.EditClass = [this](TClassItem& item) {
      shown.push_back(ToUtf8(item.GetDeclaration()));
      return true;
    };
    hooks.EditDelegate = [this](TDelegateItem& item) {
      shown.push_back(ToUtf8(item.GetDeclaration()));
      return true;
    };
    // The caption, prompt and proposed value are joined into one string, so a single comparison
    // covers all three. This happens before `value` is overwritten, which keeps the proposal and
    // not the answer in the record.
    hooks.InputQuery = [this](const String& caption, const String& prompt, String& value) {
      shown.push_back(ToUtf8(caption + u"|" + prompt + u"|" + value));
      // A null answer plays the Cancel button: the proposal stays in `value` and false is
      // returned.
      if (answer == nullptr) return false;
      value = FromUtf8(answer);
      return true;
    };
    scope_ = std::make_unique<TCSharpEditorHooksScope>(std::move(hooks));
  }
  // Drops the hooks, whose closures point to this fixture, and puts the C# preference back to the
  // value it had before the test, since several cases change it and it is not part of the fixture.
  void TearDown() override {
    scope_.reset();
    LanguagePreferences(TSourceLanguageKind::lanCSharp).SetUsingInModule(usingInModule_);
    CSharpEditorTest::TearDown();
  }

 public:
  std::vector<std::string> shown;
  // What the input box returns; null cancels it. The cases that test a refused name replace it
  // before they call UseUnit.
  const char* answer = "System.IO";

 private:
  std::unique_ptr<TCSharpEditorHooksScope> scope_;
  // Read when the fixture object is constructed, ahead of SetUp and the case, so it holds the
  // value from before any change made by this test.
  bool usingInModule_ = LanguagePreferences(TSourceLanguageKind::lanCSharp).UsingInModule();
};

// Gives the tests without a parameter their own suite name, as googletest requires when TEST_F and
// TEST_P are both in use.
class CSharpTypeAddingDialogTest : public CSharpTypeAddingTest {};

const TypeCase kTypeCases[] = {
    {"class_named_after_word_at_caret", kShapes, 4, 18, [](CSharpEditorTest& t) { t.editor_->AddClass(1); },
     "using System;\n\nnamespace Demo\n{\n    public class Shape\n    {\n        private int side;\n\n"
     "        public int Area(int scale)\n        {\n            return side * scale;\n        }\n\n"
     "        public T Pick<T>(T a, T b)\n        {\n            return a;\n        }\n    }\n\n"
     "    public struct Point\n    {\n    }\n\n    public class Shape1 {\n\n    }\n}\n"},
    {"class_named_default_on_keyword", kShapes, 6, 10, [](CSharpEditorTest& t) { t.editor_->AddClass(1); },
     "using System;\n"
     "\n"
     "namespace Demo\n"
     "{\n"
     "    public class Shape\n"
     "    {\n"
     "        private int side;\n"
     "\n"
     "        public int Area(int scale)\n"
     "        {\n"
     "            return side * scale;\n"
     "        }\n"
     "\n"
     "        public T Pick<T>(T a, T b)\n"
     "        {\n"
     "            return a;\n"
     "        }\n"
     "    }\n"
     "\n"
     "    public struct Point\n"
     "    {\n"
     "    }\n"
     "\n"
     "    public class Default {\n"
     "\n"
     "    }\n"
     "}\n"},
    {"class_in_module_without_namespace", kNoNamespace, 1, 0, [](CSharpEditorTest& t) { t.editor_->AddClass(1); },
     "using System;\n"
     "\n"
     "public class Shape\n"
     "{\n"
     "}\n"
     "\n"
     "public class Default {\n"
     "\n"
     "}\n"},
    {"class_own_line_braces", kNoNamespace, 1, 0,
     [](CSharpEditorTest& t) {
       // Turns off the layout the other cases expect, in which the opening brace shares the line
       // of the header. It has to be set before AddClass, which writes the text.
       t.options_.SetCompactBlocks(false);
       t.editor_->AddClass(1);
     },
     "using System;\n"
     "\n"
     "public class Shape\n"
     "{\n"
     "}\n"
     "\n"
     "public class Default\n"
     "{\n"
     "\n"
     "}\n"},
    {"interface", kShapes, 1, 0, [](CSharpEditorTest& t) { t.editor_->AddClass(2); },
     "using System;\n"
     "\n"
     "namespace Demo\n"
     "{\n"
     "    public class Shape\n"
     "    {\n"
     "        private int side;\n"
     "\n"
     "        public int Area(int scale)\n"
     "        {\n"
     "            return side * scale;\n"
     "        }\n"
     "\n"
     "        public T Pick<T>(T a, T b)\n"
     "        {\n"
     "            return a;\n"
     "        }\n"
     "    }\n"
     "\n"
     "    public struct Point\n"
     "    {\n"
     "    }\n"
     "\n"
     "    public interface IDefault {\n"
     "\n"
     "    }\n"
     "}\n"},
    {"struct", kShapes, 1, 0, [](CSharpEditorTest& t) { t.editor_->AddClass(3); },
     "using System;\n"
     "\n"
     "namespace Demo\n"
     "{\n"
     "    public class Shape\n"
     "    {\n"
     "        private int side;\n"
     "\n"
     "        public int Area(int scale)\n"
     "        {\n"
     "            return side * scale;\n"
     "        }\n"
     "\n"
     "        public T Pick<T>(T a, T b)\n"
     "        {\n"
     "            return a;\n"
     "        }\n"
     "    }\n"
     "\n"
     "    public struct Point\n"
     "    {\n"
     "    }\n"
     "\n"
     "    public struct Default {\n"
     "\n"
     "    }\n"
     "}\n"},
    {"descendant_of_class", kShapes, 4, 18, [](CSharpEditorTest& t) { t.editor_->AddDescendant(); },
     "using System;\n"
     "\n"
     "namespace Demo\n"
     "{\n"
     "    public class Shape\n"
     "    {\n"
     "        private int side;\n"
     "\n"
     "        public int Area(int scale)\n"
     "        {\n"
     "            return side * scale;\n"
     "        }\n"
     "\n"
     "        public T Pick<T>(T a, T b)\n"
     "        {\n"
     "            return a;\n"
     "        }\n"
     "    }\n"
     "\n"
     "    public struct Point\n"
     "    {\n"
     "    }\n"
     "\n"
     "    public class Shape1: Shape {\n"
     "\n"
     "    }\n"
     "}\n"},
    {"descendant_of_interface", kInterfaces, 2, 22, [](CSharpEditorTest& t) { t.editor_->AddDescendant(); },
     "namespace Demo\n"
     "{\n"
     "    public interface IShape: IComparable, IDisposable\n"
     "    {\n"
     "    }\n"
     "\n"
     "    public interface IShape1: IShape {\n"
     "\n"
     "    }\n"
     "}\n"},
    {"descendant_of_struct_refused", kShapes, 19, 20, [](CSharpEditorTest& t) { t.editor_->AddDescendant(); }, nullptr,
     "Operation not allowed on this classifier type"},
    {"delegate_default", kShapes, 1, 0, [](CSharpEditorTest& t) { t.editor_->AddDelegateDefault(); },
     "using System;\n"
     "\n"
     "namespace Demo\n"
     "{\n"
     "    public class Shape\n"
     "    {\n"
     "        private int side;\n"
     "\n"
     "        public int Area(int scale)\n"
     "        {\n"
     "            return side * scale;\n"
     "        }\n"
     "\n"
     "        public T Pick<T>(T a, T b)\n"
     "        {\n"
     "            return a;\n"
     "        }\n"
     "    }\n"
     "\n"
     "    public struct Point\n"
     "    {\n"
     "    }\n"
     "\n"
     "    public delegate void NewDelegate();\n"
     "}\n"},
    {"delegate_nested_in_class", kShapes, 4, 18, [](CSharpEditorTest& t) { t.editor_->AddDelegateDefault(); },
     "using System;\n"
     "\n"
     "namespace Demo\n"
     "{\n"
     "    public class Shape\n"
     "    {\n"
     "        public delegate void NewDelegate();\n"
     "\n"
     "        private int side;\n"
     "\n"
     "        public int Area(int scale)\n"
     "        {\n"
     "            return side * scale;\n"
     "        }\n"
     "\n"
     "        public T Pick<T>(T a, T b)\n"
     "        {\n"
     "            return a;\n"
     "        }\n"
     "    }\n"
     "\n"
     "    public struct Point\n"
     "    {\n"
     "    }\n"
     "}\n"},
    {"delegate_from_method", kShapes, 8, 20, [](CSharpEditorTest& t) { t.editor_->DelegateFromMethod(); },
     "using System;\n"
     "\n"
     "namespace Demo\n"
     "{\n"
     "    public class Shape\n"
     "    {\n"
     "        private int side;\n"
     "\n"
     "        public int Area(int scale)\n"
     "        {\n"
     "            return side * scale;\n"
     "        }\n"
     "\n"
     "        public T Pick<T>(T a, T b)\n"
     "        {\n"
     "            return a;\n"
     "        }\n"
     "    }\n"
     "\n"
     "    public struct Point\n"
     "    {\n"
     "    }\n"
     "\n"
     "    public delegate int AreaEvent(int scale);\n"
     "}\n"},
    {"delegate_from_generic_method", kShapes, 13, 18, [](CSharpEditorTest& t) { t.editor_->DelegateFromMethod(); },
     "using System;\n"
     "\n"
     "namespace Demo\n"
     "{\n"
     "    public class Shape\n"
     "    {\n"
     "        private int side;\n"
     "\n"
     "        public int Area(int scale)\n"
     "        {\n"
     "            return side * scale;\n"
     "        }\n"
     "\n"
     "        public T Pick<T>(T a, T b)\n"
     "        {\n"
     "            return a;\n"
     "        }\n"
     "    }\n"
     "\n"
     "    public struct Point\n"
     "    {\n"
     "    }\n"
     "\n"
     "    public delegate T PickEvent<T>(T a, T b);\n"
     "}\n"},
    {"delegate_from_field_refused", kShapes, 6, 22, [](CSharpEditorTest& t) { t.editor_->DelegateFromMethod(); },
     nullptr, "Only procedure and method signatures can be used to create delegates"},
    {"class_header_new_ancestor", kShapes, 4, 18,
     [](CSharpEditorTest& t) { t.editor_->ChangeClassHeader(t.Class(u"Shape"), u"Figure"); },
     "using System;\n"
     "\n"
     "namespace Demo\n"
     "{\n"
     "    public class Shape: Figure\n"
     "    {\n"
     "        private int side;\n"
     "\n"
     "        public int Area(int scale)\n"
     "        {\n"
     "            return side * scale;\n"
     "        }\n"
     "\n"
     "        public T Pick<T>(T a, T b)\n"
     "        {\n"
     "            return a;\n"
     "        }\n"
     "    }\n"
     "\n"
     "    public struct Point\n"
     "    {\n"
     "    }\n"
     "}\n"},
    {"using_in_namespace_without_usings", kShapes, 4, 18,
     [](CSharpEditorTest& t) {
       // Asks for the directive inside the namespace. Demo has none yet, so there is no last one
       // to follow, and it becomes the first line after the opening brace with no blank line
       // added; the "using System;" at module level does not attract it.
       LanguagePreferences(TSourceLanguageKind::lanCSharp).SetUsingInModule(false);
       t.editor_->UseUnit(0);
     },
     "using System;\n"
     "\n"
     "namespace Demo\n"
     "{\n"
     "    using System.IO;\n"
     "    public class Shape\n"
     "    {\n"
     "        private int side;\n"
     "\n"
     "        public int Area(int scale)\n"
     "        {\n"
     "            return side * scale;\n"
     "        }\n"
     "\n"
     "        public T Pick<T>(T a, T b)\n"
     "        {\n"
     "            return a;\n"
     "        }\n"
     "    }\n"
     "\n"
     "    public struct Point\n"
     "    {\n"
     "    }\n"
     "}\n"},
    {"using_after_last_in_namespace", kInnerUsings, 5, 10,
     [](CSharpEditorTest& t) {
       LanguagePreferences(TSourceLanguageKind::lanCSharp).SetUsingInModule(false);
       t.editor_->UseUnit(0);
     },
     "namespace Demo\n"
     "{\n"
     "    using System;\n"
     "    using System.Text;\n"
     "    using System.IO;\n"
     "\n"
     "    class Shape { }\n"
     "}\n"},
    {"using_not_a_dotted_name_refused", kShapes, 4, 18,
     [](CSharpEditorTest& t) {
       // `run` receives the base fixture, so `answer` is reached by a cast. It holds because
       // WritesTheType, the one caller of these cases, passes a CSharpTypeAddingTest. The two dots
       // leave an empty part in the name, and the message quotes the name as typed.
       static_cast<CSharpTypeAddingTest&>(t).answer = "System..IO";
       t.editor_->UseUnit(0);
     },
     nullptr, "\"System..IO\" is not a valid namespace name"},
    {"using_there_already_refused", kShapes, 4, 18,
     [](CSharpEditorTest& t) {
       static_cast<CSharpTypeAddingTest&>(t).answer = " System ";
       t.editor_->UseUnit(0);
     },
     nullptr, "The using directive for System is there already"},
    {"class_dialog_not_available", kShapes, 4, 18,
     [](CSharpEditorTest& t) {
       // Covers the fixture's hooks with empty ones for the length of this lambda. The exception
       // thrown by AddClass unwinds the scope as well, so it is gone before TearDown releases the
       // outer one.
       TCSharpEditorHooksScope none{TCSharpEditorHooks{}};
       t.editor_->AddClass(1);
     },
     nullptr, "The class dialog is not available yet"},
    {"delegate_dialog_not_available", kShapes, 8, 20,
     [](CSharpEditorTest& t) {
       // The caret is on the method Area, so the signature is acceptable and the refusal can only
       // come from the dialog that is not there.
       TCSharpEditorHooksScope none{TCSharpEditorHooks{}};
       t.editor_->DelegateFromMethod();
     },
     nullptr, "The delegate dialog is not available yet"},
    {"using_input_not_available", kShapes, 4, 18,
     [](CSharpEditorTest& t) {
       TCSharpEditorHooksScope none{TCSharpEditorHooks{}};
       t.editor_->UseUnit(0);
     },
     nullptr, "The namespace input of Use is not available yet"},
    {"using_in_module_after_last", kShapes, 4, 18,
     [](CSharpEditorTest& t) {
       LanguagePreferences(TSourceLanguageKind::lanCSharp).SetUsingInModule(true);
       t.editor_->UseUnit(0);
     },
     "using System;\n"
     "using System.IO;\n"
     "\n"
     "namespace Demo\n"
     "{\n"
     "    public class Shape\n"
     "    {\n"
     "        private int side;\n"
     "\n"
     "        public int Area(int scale)\n"
     "        {\n"
     "            return side * scale;\n"
     "        }\n"
     "\n"
     "        public T Pick<T>(T a, T b)\n"
     "        {\n"
     "            return a;\n"
     "        }\n"
     "    }\n"
     "\n"
     "    public struct Point\n"
     "    {\n"
     "    }\n"
     "}\n"},
};

// Runs one row of the table. The caret is placed after the load, since the operations take their
// name, class or method from the word or item under it.
TEST_P(CSharpTypeAddingTest, WritesTheType) {
  const TypeCase& c = GetParam();
  Load(c.input);
  Caret(c.caretLine, c.caretIndex);
  // Taken from the editor after loading and not from c.input, so that the refusal path compares
  // two texts obtained in the same way.
  const std::string before = Text();
  if (c.expected != nullptr) {
    c.run(*this);
    EXPECT_EQ(Text(), c.expected);
  } else {
    try {
      c.run(*this);
      // Marks an operation that returned although it should have been refused. It does not throw,
      // so the check that the text is unchanged still runs.
      ADD_FAILURE() << "no refusal";
    } catch (const Exception& e) {
      EXPECT_EQ(ToUtf8(e.Message()), c.error);
    }
    // A refusal must leave no trace: no half-written type and no blank line inserted ahead of it.
    EXPECT_EQ(Text(), before);
  }
}

// The dialogs see the prepared item; the input box proposes "System".
TEST_F(CSharpTypeAddingDialogTest, DialogsSeeThePreparedItemAndTheProposal) {
  Load(kShapes);
  Caret(8, 20);
  editor_->DelegateFromMethod();
  editor_->UseUnit(0);
  // The records stand in the order of the two calls. The last part of the second one is the
  // proposal "System", although the box went on to return "System.IO".
  EXPECT_EQ(shown, (std::vector<std::string>{"public delegate int AreaEvent(int scale);",
                                             "Use namespace (preliminary version)|&namespace|System"}));
}

// A cancelled dialog or input box leaves the text alone; a kind of none
// writes nothing and answers -1.
TEST_F(CSharpTypeAddingDialogTest, CancelAndNoKindChangeNothing) {
  Load(kShapes);
  Caret(4, 18);
  const std::string before = Text();
  answer = nullptr;
  editor_->UseUnit(0);
  TCSharpEditorHooks cancelling;
  cancelling.EditClass = [](TClassItem&) { return false; };
  cancelling.EditDelegate = [](TDelegateItem&) { return false; };
  // From here on both editing dialogs cancel. The input box was tried before this point because
  // the new hooks do not include one.
  TCSharpEditorHooksScope scope(std::move(cancelling));
  EXPECT_EQ(AddClassifier(*editor_, model_, clClass, nullptr, String()), -1);
  editor_->AddDelegateDefault();
  TStringList none;
  // Leaves through the kind and not the dialog: an undefined kind gives nothing to declare. The
  // member list is empty, so the refusal tested further down does not apply here.
  EXPECT_EQ(editor_->AddClassifier(model_, clUndefined, none, String()), -1);
  EXPECT_EQ(Text(), before);
  // Members to paste into the new type: the C# paste path is not there,
  // so nothing is written.
  TStringList members;
  // A single entry is enough to ask for pasting. The list is what makes this call throw where the
  // cancelled one with the same kind above returned -1.
  members.Add(u"int size;");
  try {
    (void)editor_->AddClassifier(model_, clClass, members, String());
    ADD_FAILURE() << "no refusal";
  } catch (const EQoToolsException& e) {
    EXPECT_EQ(ToUtf8(e.Message()), "Pasting members into a new C# type is not available yet");
  }
  // The refusal has to come before the header of the class is written, or an empty type would be
  // left behind.
  EXPECT_EQ(Text(), before);
}

// The new type's line is the answer, focused and selected.
TEST_F(CSharpTypeAddingDialogTest, AnswersAndSelectsTheNewTypesLine) {
  Load(kNoNamespace);
  Caret(1, 0);
  const int line = AddClassifier(*editor_, nullptr, clClass, nullptr, u"Shape");
  EXPECT_EQ(line, 6);
  EXPECT_EQ(ToUtf8(strings_.Get(line)), "public class Default: Shape {");
  // The selection is checked in the editor and again in the result it hands out, which must agree
  // with the returned line.
  EXPECT_EQ(editor_->SelectionFirst, line);
  EXPECT_EQ(editor_->EditResult().FirstSelectedLine(), line);
}

// Creates one test for each row of kTypeCases and names it after the row, so a failure shows which
// operation broke.
INSTANTIATE_TEST_SUITE_P(Cases, CSharpTypeAddingTest, ::testing::ValuesIn(kTypeCases),
                         [](const auto& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace qor
