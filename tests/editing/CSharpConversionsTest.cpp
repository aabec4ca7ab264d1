// The C# member conversions, field encapsulation, Break Up Property and
// Replace Method with Method Object: a table of conversions on one class
// with their exact results, each compiled with mcs; the refusals with
// their texts; the list conversion; the owner type of a method object.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "codemodel/model/items/ClassItems.h"
#include "codemodel/model/items/MemberItems.h"
#include "editing/core/ModuleEditorData.h"
#include "editing/core/ModuleEditorHooks.h"
#include "editing/csharp/conversions/CSharpFieldEncapsulation.h"
#include "editing/csharp/conversions/CSharpMemberConversions.h"
#include "editing/csharp/conversions/CSharpMethodObject.h"
#include "editing/csharp/conversions/CSharpPropertyBreakUp.h"
#include "editing/csharp/entities/CSharpTypeAdding.h"
#include "editing/entities/EntityCommands.h"
#include "foundation/core/UserQuestions.h"
#include "platform/os/MainLoop.h"
#include "tests/editing/CSharpEditorFixture.h"
#include "tests/support/TestSupport.h"

namespace qor {
namespace {

// Twice reads Size, so encapsulating Size has a reference to follow: `return Size * 2` ends as
// `return size * 2`. Fixed is readonly and has to come out with a getter alone, even though the
// options ask for a setter; its state name would be `fixed`, a C# keyword, so it becomes `_fixed`.
// The private count already has the form of a state field and keeps its name while the property
// Count is built over it.
const char* const kFields =
    "namespace N {\n"
    "    public class A {\n"
    "        public int Size = 3;\n"
    "        public static string Label;\n"
    "        public readonly int Fixed = 1;\n"
    "        private int count;\n"
    "        public int Twice() { return Size * 2; }\n"
    "    }\n"
    "}\n";

// Total carries an attribute, which has to move along when the method becomes a property or a
// field. Sum has parameters, so as a property it turns into the indexer `this[int a, int b]`. Log
// returns nothing and takes a ref argument, so the call to its method object must repeat `ref` and
// be followed by a bare `return;`.
const char* const kMethods =
    "using System;\n"
    "\n"
    "namespace N {\n"
    "    public class A {\n"
    "        [Obsolete]\n"
    "        public int Total() {\n"
    "            return 42;\n"
    "        }\n"
    "        public int Sum(int a, int b) {\n"
    "            return a + b;\n"
    "        }\n"
    "        public void Log(string text, ref int calls) {\n"
    "            calls++;\n"
    "            Console.WriteLine(text);\n"
    "        }\n"
    "    }\n"
    "}\n";

// The doc comment of Count has to follow the property into whatever replaces it, and appears twice
// when the property is broken up into two methods. The indexer has no name of its own: converted
// it becomes NewMethod, broken up it becomes get_this. Auto has accessors without bodies, so in
// the table it is turned into a field, while its conversion to a method is among the refusals.
const char* const kProperties =
    "namespace N {\n"
    "    public class A {\n"
    "        private int count;\n"
    "        /// <summary>The count.</summary>\n"
    "        public int Count {\n"
    "            get { return count; }\n"
    "            set { count = value; }\n"
    "        }\n"
    "        public int this[int i] {\n"
    "            get { return i * 2; }\n"
    "        }\n"
    "        public int Auto { get; set; }\n"
    "    }\n"
    "}\n";

// Selects the editor entry point a table row goes through. Run and the refusal test each switch
// over it, so a new value needs a branch in both.
enum class Op { Convert, BreakUp, MethodObject };

// One row of the conversion table, read by two tests: one compares the resulting text, the other
// builds the results with mcs.
struct ConversionCase {
  // Besides labelling failures, the name becomes the namespace of the result in the compile test,
  // so it has to be a valid C# identifier and differ from the names of the other rows.
  const char* name;
  // Has to contain `namespace N `, which the compile test replaces with the name of the row.
  const char* source;
  Op op;
  // Looked up in class A, so a source for this table needs a class of that name. An indexer is
  // found as "this".
  const char* member;
  // The target of Op::Convert. The other two operations do not read it, and their rows hold
  // ckNone.
  TCodeItemKind kind;
  // mrNone also states that no question may come up; with another value exactly one is expected.
  TModalResult answer;  // to "Delete property state field?"
  // False for two rows. After FieldToMethod, Twice still says `Size * 2` although Size is a method
  // now, and PropertyToMethodDeletingTheStateField returns a count that is no longer declared.
  bool compiles;        // the result builds with mcs
  // Compared with the whole text, so the place of the new member, the blank lines around it and
  // the indentation all count.
  const char* expected;
};

// Stands in for the dialogs by hooks whose answers a test can switch through the flags below. The
// hooks take effect through the scope objects that a test creates itself, so a test that needs a
// dialog has to open the matching scope first. GoogleTest builds a new fixture for each test, so
// flags and counters start from their defaults every time.
class CSharpConversionsTest : public test::CSharpEditorTest {
 protected:
  void SetUp() override {
    CSharpEditorTest::SetUp();
    // The lambdas capture `this` and read the flags when they are called, so a test may change a
    // flag after SetUp and still affect the next dialog.
    hooks_.EditFieldToPropertyOptions = [this](TFieldToPropertyOptions& o) {
      // Counted before the answer is given, so a cancelled dialog counts as well.
      ++optionDialogs_;
      o.WriteAccess = setter_ ? rwMethod : rwNone;
      o.IntelliReplaceField = true;
      return optionsOk_;
    };
    // The name is recorded before the answer, which lets a test check the name proposed for the
    // new class.
    csHooks_.EditClass = [this](TClassItem& item) {
      classDialogName_ = ToUtf8(item.Name());
      return classOk_;
    };
  }

  // Expects the source to be loaded already and leaves the result in the editor, where the caller
  // reads it with Text().
  void Run(Op op, const char* member, TCodeItemKind kind) {
    TCodeItem* item = Member(u"A", FromUtf8(member));
    // A failed ASSERT leaves this helper but not the test that called it. The caller goes on with
    // the unconverted text, so one unknown member name can show up as several failures.
    ASSERT_NE(item, nullptr) << member;
    switch (op) {
      case Op::Convert: editor_->ConvertEntity(Class(u"A"), item, kind); break;
      case Op::BreakUp: BreakUpProperty(*editor_, item); break;
      case Op::MethodObject: editor_->ConvertMethodToClass(item); break;
    }
  }

  // mcs builds the texts (one file each) as a library; the compiler's
  // messages when it does not.
  static std::string McsErrors(const std::vector<std::string>& texts) {
    // Callers check beforehand that mcs can be found. Without that check the program name in the
    // argument list might be empty.
    test::TempDir dir;
    std::vector<std::string> argv{test::FindProgram("mcs"), "-target:library", "-out:" + dir.File("c.dll")};
    // Each text gets a file of its own because C# wants using directives ahead of the namespaces
    // of a file: joined into one file, the `using System;` of a second text would stand too late.
    for (size_t i = 0; i < texts.size(); ++i) {
      argv.push_back(dir.File("Converted" + std::to_string(i) + ".cs"));
      test::WriteBytes(argv.back(), texts[i]);
    }
    const test::ProgramResult result = test::RunProgramCaptured(argv);
    // Output is dropped when mcs succeeds, so warnings do not count. This matters for method
    // objects: the old body stays below the new `return`, and mcs may warn about unreachable code
    // there. On failure the messages are returned, so a comparison with "" prints them.
    return result.status == 0 ? std::string() : result.out + result.err;
  }
  // The vector type is spelled out to reach the other overload. A bare `{text}` could be taken for
  // a std::string and call this function again without end.
  static std::string McsErrors(const std::string& text) { return McsErrors(std::vector<std::string>{text}); }

  TModuleEditorHooks hooks_;
  TCSharpEditorHooks csHooks_;
  bool setter_ = true;
  bool optionsOk_ = true;
  bool classOk_ = true;
  // Tells a cancelled dialog from a refusal that came before it: the text is unchanged in both
  // cases, but the count differs.
  int optionDialogs_ = 0;
  std::string classDialogName_;
};

// The rows fix details that are easy to lose. FieldToMethod turns the initializer into the result,
// so `Size = 3` gives `return 3;`, while MethodToField drops the body and with it the 42.
// PropertyToItsStateField removes the private count without a question, whereas converting Count
// to a method asks first. New members do not simply take the place of the old one: Auto moves
// ahead of count when it becomes a field.
const ConversionCase kConversions[] = {
    {"EncapsulateField", kFields, Op::Convert, "Size", ckProperty, mrNone, true,
     "namespace N {\n"
     "    public class A {\n"
     "        private int size = 3;\n"
     "        public static string Label;\n"
     "        public readonly int Fixed = 1;\n"
     "        private int count;\n"
     "        public int Twice() { return size * 2; }\n"
     "\n"
     "        public int Size {\n"
     "            get {\n"
     "                return size;\n"
     "            }\n"
     "            set {\n"
     "                size = value;\n"
     "            }\n"
     "        }\n"
     "\n"
     "    }\n"
     "}\n"},
    {"EncapsulateStaticField", kFields, Op::Convert, "Label", ckProperty, mrNone, true,
     "namespace N {\n"
     "    public class A {\n"
     "        public int Size = 3;\n"
     "        private static string label;\n"
     "        public readonly int Fixed = 1;\n"
     "        private int count;\n"
     "        public int Twice() { return Size * 2; }\n"
     "\n"
     "        public static string Label {\n"
     "            get {\n"
     "                return label;\n"
     "            }\n"
     "            set {\n"
     "                label = value;\n"
     "            }\n"
     "        }\n"
     "\n"
     "    }\n"
     "}\n"},
    {"EncapsulateReadOnlyFieldWhoseStateNameIsAKeyword", kFields, Op::Convert, "Fixed", ckProperty, mrNone, true,
     "namespace N {\n"
     "    public class A {\n"
     "        public int Size = 3;\n"
     "        public static string Label;\n"
     "        private readonly int _fixed = 1;\n"
     "        private int count;\n"
     "        public int Twice() { return Size * 2; }\n"
     "\n"
     "        public int Fixed {\n"
     "            get {\n"
     "                return _fixed;\n"
     "            }\n"
     "        }\n"
     "\n"
     "    }\n"
     "}\n"},
    {"EncapsulateStateNamedField", kFields, Op::Convert, "count", ckProperty, mrNone, true,
     "namespace N {\n"
     "    public class A {\n"
     "        public int Size = 3;\n"
     "        public static string Label;\n"
     "        public readonly int Fixed = 1;\n"
     "        private int count;\n"
     "        public int Twice() { return Size * 2; }\n"
     "\n"
     "        public int Count {\n"
     "            get {\n"
     "                return count;\n"
     "            }\n"
     "            set {\n"
     "                count = value;\n"
     "            }\n"
     "        }\n"
     "\n"
     "    }\n"
     "}\n"},
    {"FieldToMethod", kFields, Op::Convert, "Size", ckMethod, mrNone, false,
     "namespace N {\n"
     "    public class A {\n"
     "        public static string Label;\n"
     "        public readonly int Fixed = 1;\n"
     "        private int count;\n"
     "\n"
     "        public int Size() {\n"
     "            return 3;\n"
     "        }\n"
     "\n"
     "        public int Twice() { return Size * 2; }\n"
     "    }\n"
     "}\n"},
    {"MethodToField", kMethods, Op::Convert, "Total", ckField, mrNone, true,
     "using System;\n"
     "\n"
     "namespace N {\n"
     "    public class A {\n"
     "        [Obsolete]\n"
     "        public int Total;\n"
     "        public int Sum(int a, int b) {\n"
     "            return a + b;\n"
     "        }\n"
     "        public void Log(string text, ref int calls) {\n"
     "            calls++;\n"
     "            Console.WriteLine(text);\n"
     "        }\n"
     "    }\n"
     "}\n"},
    {"MethodToProperty", kMethods, Op::Convert, "Total", ckProperty, mrNone, true,
     "using System;\n"
     "\n"
     "namespace N {\n"
     "    public class A {\n"
     "        public int Sum(int a, int b) {\n"
     "            return a + b;\n"
     "        }\n"
     "        public void Log(string text, ref int calls) {\n"
     "            calls++;\n"
     "            Console.WriteLine(text);\n"
     "        }\n"
     "\n"
     "        [Obsolete]\n"
     "        public int Total {\n"
     "            get {\n"
     "                return 42;\n"
     "            }\n"
     "        }\n"
     "\n"
     "    }\n"
     "}\n"},
    {"MethodWithParametersToIndexer", kMethods, Op::Convert, "Sum", ckProperty, mrNone, true,
     "using System;\n"
     "\n"
     "namespace N {\n"
     "    public class A {\n"
     "        [Obsolete]\n"
     "        public int Total() {\n"
     "            return 42;\n"
     "        }\n"
     "        public void Log(string text, ref int calls) {\n"
     "            calls++;\n"
     "            Console.WriteLine(text);\n"
     "        }\n"
     "\n"
     "        public int this[int a, int b] {\n"
     "            get {\n"
     "                return a + b;\n"
     "            }\n"
     "        }\n"
     "\n"
     "    }\n"
     "}\n"},
    {"PropertyToItsStateField", kProperties, Op::Convert, "Count", ckField, mrNone, true,
     "namespace N {\n"
     "    public class A {\n"
     "        /// <summary>The count.</summary>\n"
     "        public int Count;\n"
     "        public int this[int i] {\n"
     "            get { return i * 2; }\n"
     "        }\n"
     "        public int Auto { get; set; }\n"
     "    }\n"
     "}\n"},
    {"AutoPropertyToField", kProperties, Op::Convert, "Auto", ckField, mrNone, true,
     "namespace N {\n"
     "    public class A {\n"
     "        public int Auto;\n"
     "        private int count;\n"
     "        /// <summary>The count.</summary>\n"
     "        public int Count {\n"
     "            get { return count; }\n"
     "            set { count = value; }\n"
     "        }\n"
     "        public int this[int i] {\n"
     "            get { return i * 2; }\n"
     "        }\n"
     "    }\n"
     "}\n"},
    {"PropertyToMethodKeepingTheStateField", kProperties, Op::Convert, "Count", ckMethod, mrNo, true,
     "namespace N {\n"
     "    public class A {\n"
     "        private int count;\n"
     "\n"
     "        /// <summary>The count.</summary>\n"
     "        public int Count() {\n"
     "            return count;\n"
     "        }\n"
     "\n"
     "        public int this[int i] {\n"
     "            get { return i * 2; }\n"
     "        }\n"
     "        public int Auto { get; set; }\n"
     "    }\n"
     "}\n"},
    {"PropertyToMethodDeletingTheStateField", kProperties, Op::Convert, "Count", ckMethod, mrYes, false,
     "namespace N {\n"
     "    public class A {\n"
     "        /// <summary>The count.</summary>\n"
     "        public int Count() {\n"
     "            return count;\n"
     "        }\n"
     "\n"
     "        public int this[int i] {\n"
     "            get { return i * 2; }\n"
     "        }\n"
     "        public int Auto { get; set; }\n"
     "    }\n"
     "}\n"},
    {"IndexerToMethod", kProperties, Op::Convert, "this", ckMethod, mrNone, true,
     "namespace N {\n"
     "    public class A {\n"
     "        private int count;\n"
     "\n"
     "        public int NewMethod(int i) {\n"
     "            return i * 2;\n"
     "        }\n"
     "\n"
     "        /// <summary>The count.</summary>\n"
     "        public int Count {\n"
     "            get { return count; }\n"
     "            set { count = value; }\n"
     "        }\n"
     "        public int Auto { get; set; }\n"
     "    }\n"
     "}\n"},
    {"BreakUpProperty", kProperties, Op::BreakUp, "Count", ckNone, mrNone, true,
     "namespace N {\n"
     "    public class A {\n"
     "        private int count;\n"
     "\n"
     "        /// <summary>The count.</summary>\n"
     "        public int get_Count() {\n"
     "            return count;\n"
     "        }\n"
     "\n"
     "        /// <summary>The count.</summary>\n"
     "        public void set_Count(int value) {\n"
     "            count = value;\n"
     "        }\n"
     "\n"
     "        public int this[int i] {\n"
     "            get { return i * 2; }\n"
     "        }\n"
     "        public int Auto { get; set; }\n"
     "    }\n"
     "}\n"},
    {"BreakUpIndexer", kProperties, Op::BreakUp, "this", ckNone, mrNone, true,
     "namespace N {\n"
     "    public class A {\n"
     "        private int count;\n"
     "\n"
     "        public int get_this(int i) {\n"
     "            return i * 2;\n"
     "        }\n"
     "\n"
     "        /// <summary>The count.</summary>\n"
     "        public int Count {\n"
     "            get { return count; }\n"
     "            set { count = value; }\n"
     "        }\n"
     "        public int Auto { get; set; }\n"
     "    }\n"
     "}\n"},
    {"MethodObject", kMethods, Op::MethodObject, "Sum", ckNone, mrNone, true,
     "using System;\n"
     "\n"
     "namespace N {\n"
     "    public class A {\n"
     "        [Obsolete]\n"
     "        public int Total() {\n"
     "            return 42;\n"
     "        }\n"
     "        public int Sum(int a, int b) {\n"
     "            ASum instance = new ASum(this);\n"
     "            return instance.Sum(a, b);\n"
     "            // TODO:\n"
     "            return a + b;\n"
     "        }\n"
     "        public void Log(string text, ref int calls) {\n"
     "            calls++;\n"
     "            Console.WriteLine(text);\n"
     "        }\n"
     "    }\n"
     "\n"
     "    internal class ASum {\n"
     "        public ASum(A Owner) {\n"
     "            owner = Owner;\n"
     "        }\n"
     "\n"
     "        private readonly A owner;\n"
     "        internal int Sum(int a, int b) {\n"
     "            return a + b;\n"
     "        }\n"
     "\n"
     "    }\n"
     "}\n"},
    {"VoidMethodObjectWithARefParameter", kMethods, Op::MethodObject, "Log", ckNone, mrNone, true,
     "using System;\n"
     "\n"
     "namespace N {\n"
     "    public class A {\n"
     "        [Obsolete]\n"
     "        public int Total() {\n"
     "            return 42;\n"
     "        }\n"
     "        public int Sum(int a, int b) {\n"
     "            return a + b;\n"
     "        }\n"
     "        public void Log(string text, ref int calls) {\n"
     "            ALog instance = new ALog(this);\n"
     "            instance.Log(text, ref calls);\n"
     "            return;\n"
     "            // TODO:\n"
     "            calls++;\n"
     "            Console.WriteLine(text);\n"
     "        }\n"
     "    }\n"
     "\n"
     "    internal class ALog {\n"
     "        public ALog(A Owner) {\n"
     "            owner = Owner;\n"
     "        }\n"
     "\n"
     "        private readonly A owner;\n"
     "        internal void Log(string text, ref int calls) {\n"
     "            calls++;\n"
     "            Console.WriteLine(text);\n"
     "        }\n"
     "\n"
     "    }\n"
     "}\n"},
};

TEST_F(CSharpConversionsTest, ConversionsGiveTheirText) {
  TModuleEditorHooksScope scope(hooks_);
  TCSharpEditorHooksScope csScope(csHooks_);
  // Both hook scopes stay open for all rows, while the source is loaded afresh for each one,
  // because a conversion changes the text in the editor.
  for (const ConversionCase& c : kConversions) {
    SCOPED_TRACE(c.name);
    Load(std::string(c.source));
    // Declared inside the loop together with the handler, so each row is checked against its own
    // questions and its own answer.
    std::vector<std::string> questions;
    // The text is recorded before answering, so a question that comes up in a row with mrNone is
    // caught below instead of passing unnoticed.
    QuestionHandlerScope answers([&](TDialogRequest& request) {
      questions.push_back(ToUtf8(request.text));
      return c.answer;
    });
    Run(c.op, c.member, c.kind);
    EXPECT_EQ(Text(), c.expected);
    // A row with an answer expects the state field question once and nothing else. For example,
    // PropertyToMethodKeepingTheStateField answers mrNo and expects a list of one entry, while
    // EncapsulateField expects an empty list.
    EXPECT_EQ(questions, c.answer == mrNone ? std::vector<std::string>{}
                                            : std::vector<std::string>{ToUtf8(kDeleteStateFieldQuestion)});
  }
}

// What mcs says of each result (the sources build as they are).
TEST_F(CSharpConversionsTest, ConversionResultsCompile) {
  // The comparison of texts is a separate test, so it still runs on a machine without mcs.
  if (test::FindProgram("mcs").empty()) QOR_SKIP_MISSING() << "mcs not found (package mono-mcs)";
  TModuleEditorHooksScope scope(hooks_);
  TCSharpEditorHooksScope csScope(csHooks_);
  // Each source and each result in a namespace of its own, all in one
  // build.
  const auto renamed = [](std::string text, const std::string& name) {
    // The trailing blank belongs to the pattern, which makes it 12 characters long, the count
    // passed to replace below. It also keeps a longer name that starts with N from matching.
    const size_t at = text.find("namespace N ");
    EXPECT_NE(at, std::string::npos) << name;
    // The lambda returns a string, so it cannot use ASSERT, which needs a void function. EXPECT
    // records the failure and this check avoids the call of replace with npos, which would throw.
    if (at != std::string::npos) text.replace(at, 12, "namespace " + name + " ");
    return text;
  };
  // The unconverted sources are built first, so an error in the second build can be put down to a
  // conversion. They need different namespaces because each of them declares a class A in N.
  EXPECT_EQ(
      McsErrors(std::vector<std::string>{renamed(kFields, "F"), renamed(kMethods, "M"), renamed(kProperties, "P")}),
      "");
  std::vector<std::string> results;
  for (const ConversionCase& c : kConversions) {
    // These rows still have their text checked in the test above.
    if (!c.compiles) continue;
    Load(std::string(c.source));
    // The questions themselves are not checked here; the handler just has to give the same answer
    // so that the same text results.
    QuestionHandlerScope answers([&](TDialogRequest&) { return c.answer; });
    Run(c.op, c.member, c.kind);
    // Without the new namespace the results would clash, since each one declares class A again.
    // With it, the row MethodObject has its A and ASum in `namespace MethodObject`.
    results.push_back(renamed(Text(), c.name));
  }
  const size_t compiled = results.size();
  EXPECT_EQ(McsErrors(results), "");
  // The table has 17 rows, two of which are marked as not compiling, which leaves 15. The fixed
  // number keeps a row from dropping out of the build unnoticed, so it has to be adjusted whenever
  // a compiling row is added or removed.
  EXPECT_EQ(compiled, 15u);
}

// The setter's method of a broken-up property returns nothing: declared
// with the property's type, its body (the old accessor's) would not
// compile.
TEST_F(CSharpConversionsTest, TheSetterMethodOfABrokenUpPropertyIsVoid) {
  Load(std::string(kProperties));
  BreakUpProperty(*editor_, Member(u"A", u"Count"));
  // The parameter has to be called `value`, because the accessor body `count = value;` is taken
  // over as it stands and uses the implicit parameter of a C# setter.
  EXPECT_NE(Text().find("public void set_Count(int value) {\n"), std::string::npos) << Text();
  EXPECT_NE(Text().find("public int get_Count() {\n"), std::string::npos) << Text();
}

// The method object's constructor takes, and its field holds, the owner
// class; the owner's own name in the moved method stays the owner's too.
TEST_F(CSharpConversionsTest, TheMethodObjectKeepsTheOwnerType) {
  TCSharpEditorHooksScope csScope(csHooks_);
  // The body names Counter in three roles: as the type of a local, in a `new` expression and as
  // the qualifier of a static field. None of them may turn into CounterNext when the method is
  // copied into the class of that name.
  Load(
      std::string("namespace N {\n"
                  "    public class Counter {\n"
                  "        public static int Start = 1;\n"
                  "        public int Next(int step) {\n"
                  "            Counter other = new Counter();\n"
                  "            return Counter.Start + step;\n"
                  "        }\n"
                  "    }\n"
                  "}\n"));
  editor_->ConvertMethodToClass(Member(u"Counter", u"Next"));
  // The proposed name is the owner's name followed by the method's: Counter and Next give
  // CounterNext. The hook has seen it before the class was accepted.
  EXPECT_EQ(classDialogName_, "CounterNext");
  EXPECT_EQ(Text(),
            "namespace N {\n"
            "    public class Counter {\n"
            "        public static int Start = 1;\n"
            "        public int Next(int step) {\n"
            "            CounterNext instance = new CounterNext(this);\n"
            "            return instance.Next(step);\n"
            "            // TODO:\n"
            "            Counter other = new Counter();\n"
            "            return Counter.Start + step;\n"
            "        }\n"
            "    }\n"
            "\n"
            "    internal class CounterNext {\n"
            "        public CounterNext(Counter Owner) {\n"
            "            owner = Owner;\n"
            "        }\n"
            "\n"
            "        private readonly Counter owner;\n"
            "        internal int Next(int step) {\n"
            "            Counter other = new Counter();\n"
            "            return Counter.Start + step;\n"
            "        }\n"
            "\n"
            "    }\n"
            "}\n");
  // Stands after the comparison of the text, so that part is checked without mcs as well.
  if (test::FindProgram("mcs").empty()) QOR_SKIP_MISSING() << "mcs not found (package mono-mcs)";
  EXPECT_EQ(McsErrors(Text()), "");
}

// A method on one line: its statement goes below the call.
TEST_F(CSharpConversionsTest, AMethodObjectOfAOneLineMethod) {
  TCSharpEditorHooksScope csScope(csHooks_);
  // Twice has no access modifier and is therefore private in A. Its copy has to be declared
  // internal, or A could not call it through the instance.
  Load(
      std::string("class A {\n"
                  "    int Twice(int a) { return a * 2; }\n"
                  "}\n"));
  editor_->ConvertMethodToClass(Member(u"A", u"Twice"));
  // The new class goes to its sorted place in the module.
  EXPECT_EQ(Text(),
            "internal class ATwice {\n"
            "    public ATwice(A Owner) {\n"
            "        owner = Owner;\n"
            "    }\n"
            "\n"
            "    private readonly A owner;\n"
            "    internal int Twice(int a) { return a * 2; }\n"
            "\n"
            "}\n"
            "\n"
            "class A {\n"
            "    int Twice(int a) {\n"
            "        ATwice instance = new ATwice(this);\n"
            "        return instance.Twice(a);\n"
            "        // TODO:\n"
            "        return a * 2; }\n"
            "}\n");
}

// A cancelled class dialog, options dialog or question changes nothing;
// a missing options dialog says so.
TEST_F(CSharpConversionsTest, CancelledDialogsChangeNothing) {
  TModuleEditorHooksScope scope(hooks_);
  TCSharpEditorHooksScope csScope(csHooks_);
  Load(std::string(kMethods));
  // SetUp has installed the hook already; it reads this flag when the dialog is asked for.
  classOk_ = false;
  // Declining the class dialog ends the command quietly, without a message. The text check that
  // follows shows that neither the new class nor the call was written before the dialog.
  EXPECT_EQ(Message([&] { editor_->ConvertMethodToClass(Member(u"A", u"Sum")); }), "<none>");
  EXPECT_EQ(Text(), kMethods);
  Load(std::string(kFields));
  optionsOk_ = false;
  EXPECT_EQ(Message([&] { editor_->ConvertEntity(Class(u"A"), Member(u"A", u"Size"), ckProperty); }), "<none>");
  // Shows that the dialog really was asked for, so the unchanged text comes from the cancel and
  // not from an earlier refusal.
  EXPECT_EQ(optionDialogs_, 1);
  EXPECT_EQ(Text(), kFields);
  Load(std::string(kProperties));
  {
    // Converting Count to a method is the conversion that asks about the state field. Cancelling
    // is different from answering no: mrNo keeps the field and converts, mrCancel drops the whole
    // conversion.
    QuestionHandlerScope answers([](TDialogRequest&) { return mrCancel; });
    // A cancelled question surfaces as an abort, unlike the two declined dialogs above, which
    // simply return.
    EXPECT_EQ(Message([&] { editor_->ConvertEntity(Class(u"A"), Member(u"A", u"Count"), ckMethod); }), "<abort>");
  }
  EXPECT_EQ(Text(), kProperties);
  // Opened over the first scope with no hook set, so there is no options dialog to ask. The
  // conversion has to say so by its message and leave the text alone; optionsOk_ is still false
  // but no longer plays a part.
  TModuleEditorHooksScope none(TModuleEditorHooks{});
  Load(std::string(kFields));
  EXPECT_EQ(Message([&] { editor_->ConvertEntity(Class(u"A"), Member(u"A", u"Size"), ckProperty); }),
            ToUtf8(kFieldToPropertyDialogNotAvailable));
  EXPECT_EQ(Text(), kFields);
}

// One row of the refusal table: an operation that must fail with exactly this message and leave
// the source as it was.
struct Refusal {
  const char* name;
  Op op;
  const char* className;
  const char* member;
  TCodeItemKind kind;
  const char* message;
};

// The members each bring a reason to refuse: Max is a constant, Setter cannot be read, Auto has no
// accessor bodies, x and y share a declaration, Reset returns nothing, and Value in the interface
// has no body. This source is never built, and the test compares the text with it after every
// attempt, so new members can be added for new rows.
const char* const kRefused =
    "using System;\n"
    "\n"
    "namespace N {\n"
    "    public class A {\n"
    "        public const int Max = 10;\n"
    "        private int count;\n"
    "        public int Count {\n"
    "            get { return count; }\n"
    "        }\n"
    "        public int Setter {\n"
    "            set { count = value; }\n"
    "        }\n"
    "        public int Auto { get; set; }\n"
    "        public int x, y;\n"
    "        public void Reset() {\n"
    "            count = 0;\n"
    "        }\n"
    "        public A() {\n"
    "        }\n"
    "        public int Twice(int a) { return a * 2; }\n"
    "        public static int Thrice(int a) { return a * 3; }\n"
    "        public override string ToString() { return \"A\"; }\n"
    "        public T First<T>(T a) { return a; }\n"
    "        public event EventHandler Changed;\n"
    "    }\n"
    "\n"
    "    public interface I {\n"
    "        int Value();\n"
    "    }\n"
    "}\n";

// Members are given by the name the model knows them by: the constructor is "A" like its class,
// and the generic method is "First<T>" with its type parameter. The same member can be refused for
// different reasons: Twice fails as a method to method conversion because nothing would change,
// and as a method to event conversion because that pair is not supported.
const Refusal kRefusals[] = {
    {"Constant", Op::Convert, "A", "Max", ckProperty, "Constants cannot be converted"},
    {"VoidMethodToField", Op::Convert, "A", "Reset", ckField, "Only non-void methods can be converted to fields"},
    {"VoidMethodToProperty", Op::Convert, "A", "Reset", ckProperty,
     "Only non-void methods can be converted to properties"},
    {"ConstructorToProperty", Op::Convert, "A", "A", ckProperty,
     "Only non-void methods can be converted to properties"},
    {"PropertyWithoutGetterToMethod", Op::Convert, "A", "Setter", ckMethod,
     "Cannot convert property without read access method to method."},
    {"AutoPropertyToMethod", Op::Convert, "A", "Auto", ckMethod,
     "Cannot convert property Auto: its accessors have no bodies"},
    {"OwnKind", Op::Convert, "A", "Twice", ckMethod, "Method Twice is a Method already: nothing to convert"},
    {"EventToField", Op::Convert, "A", "Changed", ckField,
     "Unsupported member conversion. Cannot convert Event to Field"},
    {"IntoAnEvent", Op::Convert, "A", "Twice", ckEvent,
     "Unsupported member conversion. Cannot convert Method to Event"},
    {"SharedDeclaration", Op::Convert, "A", "x", ckProperty,
     "Cannot convert x: its declaration is shared with y. Split the declaration first"},
    {"GenericMethod", Op::Convert, "A", "First<T>", ckProperty,
     "Unsupported member conversion. Cannot convert generic Method to Property"},
    {"InterfaceMethodToField", Op::Convert, "I", "Value", ckField, "Invalid conversion for this Classifier type"},
    {"BreakUpAutoProperty", Op::BreakUp, "A", "Auto", ckNone,
     "Cannot convert property Auto: its accessors have no bodies"},
    {"BreakUpAnEvent", Op::BreakUp, "A", "Changed", ckNone, "Only properties can be broken up into methods"},
    {"MethodObjectWithoutBody", Op::MethodObject, "I", "Value", ckNone, "No method (implementation) found."},
    {"MethodObjectOfAConstructor", Op::MethodObject, "A", "A", ckNone, "No method (implementation) found."},
    {"MethodObjectOfAStaticMethod", Op::MethodObject, "A", "Thrice", ckNone,
     "Cannot replace static method Thrice with a method object: it has no instance to hand on"},
    {"MethodObjectOfAnOverride", Op::MethodObject, "A", "ToString", ckNone,
     "Cannot replace override method ToString with a method object: the new class has nothing to override"},
    {"MethodObjectOfAGenericMethod", Op::MethodObject, "A", "First<T>", ckNone,
     "Cannot replace First<T> with a method object: generic types and methods are not supported"},
};

TEST_F(CSharpConversionsTest, RefusalsComeBeforeAnyChange) {
  TModuleEditorHooksScope scope(hooks_);
  TCSharpEditorHooksScope csScope(csHooks_);
  for (const Refusal& r : kRefusals) {
    SCOPED_TRACE(r.name);
    // Loaded again for every row, so a row that did change the text by mistake cannot spoil the
    // ones after it.
    Load(std::string(kRefused));
    TCodeItem* item = Member(FromUtf8(r.className), FromUtf8(r.member));
    // Ends the whole test on an unknown name, so the editor is never handed a null item here.
    ASSERT_NE(item, nullptr);
    TCodeItem* owner = Class(FromUtf8(r.className));
    // Repeats the switch of Run because Run looks members up in class A, while these rows name
    // their class.
    EXPECT_EQ(Message([&] {
                switch (r.op) {
                  case Op::Convert: editor_->ConvertEntity(owner, item, r.kind); break;
                  case Op::BreakUp: BreakUpProperty(*editor_, item); break;
                  case Op::MethodObject: editor_->ConvertMethodToClass(item); break;
                }
              }),
              r.message);
    // The message alone would not show a refusal that came halfway, after part of the text had
    // been rewritten.
    EXPECT_EQ(Text(), kRefused);
  }
  // An accessor, and an encapsulation with nothing left to convert (a
  // plain exception).
  Load(std::string(kRefused));
  // An accessor is a child of its property in the model, so it is not found through Member but
  // through the property Count.
  TCodeItem* getter = Member(u"A", u"Count")->FindChild(u"get");
  ASSERT_NE(getter, nullptr);
  EXPECT_EQ(Message([&] { editor_->ConvertEntity(Class(u"A"), getter, ckField); }), ToUtf8(kConvertAccessMethods));
  try {
    // Called directly, since ConvertEntity answers for a constant with "Constants cannot be
    // converted", as the first row shows. Here the constant is left out of the list, nothing
    // remains, and the function reports the empty rest.
    EncapsulateCSharpFields(*editor_, *Class(u"A"), TEntityList{Member(u"A", u"Max")});
    ADD_FAILURE() << "no exception";
  } catch (const EQoToolsException&) {
    // This handler comes before the general one, because a tools exception that is also an
    // Exception would otherwise be caught below and pass the check of the message.
    ADD_FAILURE() << "a tools exception";
  } catch (const Exception& e) {
    EXPECT_EQ(ToUtf8(e.Message()), "No fields left to convert.\r\nComponents and consts cannot be converted");
  }
  // Holds for all rows and the two extra cases together: no refusal may first bother the user with
  // the options dialog.
  EXPECT_EQ(optionDialogs_, 0);
  EXPECT_EQ(Text(), kRefused);
}

// The fields of a list are encapsulated together (one options dialog);
// each other member is converted on its own, and one that fails goes to
// the application's exception handler while the rest go on.
TEST_F(CSharpConversionsTest, ConvertMembersEncapsulatesTheFieldsAndGoesOnAfterAFailure) {
  TModuleEditorHooksScope scope(hooks_);
  TCSharpEditorHooksScope csScope(csHooks_);
  // Takes the exceptions that ConvertMembers does not let out. The handler is set before the
  // conversion starts, so the failure in the middle of the list ends up in `reported`.
  TMainLoop loop;
  std::vector<std::string> reported;
  loop.SetExceptionHandler([&](const std::exception& e) {
    // The handler receives a std::exception. The project's own Exception carries its text in
    // Message(), which needs converting to UTF-8; anything else is reported by what().
    const auto* ex = dynamic_cast<const Exception*>(&e);
    reported.push_back(ex != nullptr ? ToUtf8(ex->Message()) : e.what());
  });
  // Total reads Size, and both are in the list, so the result also shows whether a converted
  // method follows the rename of the field: its getter has to return `size + 1`.
  Load(
      std::string("class A {\n"
                  "    public int Size = 3;\n"
                  "    int Total() {\n"
                  "        return Size + 1;\n"
                  "    }\n"
                  "    void Reset() {\n"
                  "    }\n"
                  "    public string Name;\n"
                  "    int Sum(int a, int b) {\n"
                  "        return a + b;\n"
                  "    }\n"
                  "}\n"));
  // Fields and methods are mixed on purpose of the check: Size and Name are apart in the list and
  // still have to share one dialog. Reset, which cannot be converted, stands before Name and Sum,
  // so stopping at the failure would leave Sum a method.
  TEntityList list{Member(u"A", u"Total"), Member(u"A", u"Size"), Member(u"A", u"Reset"), Member(u"A", u"Name"),
                   Member(u"A", u"Sum")};
  editor_->ConvertMembers(Class(u"A"), list, ckProperty);
  EXPECT_EQ(optionDialogs_, 1);
  // Exactly one failure, with the same message that a single conversion of a void method gives.
  EXPECT_EQ(reported, std::vector<std::string>{"Only non-void methods can be converted to properties"});
  // Reset is left as it was. The new properties stand in the order Name, Size, this, Total, which
  // is not the order of the list, and Sum has become the indexer.
  EXPECT_EQ(Text(),
            "class A {\n"
            "    private int size = 3;\n"
            "    void Reset() {\n"
            "    }\n"
            "    private string name;\n"
            "    public string Name {\n"
            "        get {\n"
            "            return name;\n"
            "        }\n"
            "        set {\n"
            "            name = value;\n"
            "        }\n"
            "    }\n"
            "\n"
            "    public int Size {\n"
            "        get {\n"
            "            return size;\n"
            "        }\n"
            "        set {\n"
            "            size = value;\n"
            "        }\n"
            "    }\n"
            "\n"
            "    int this[int a, int b] {\n"
            "        get {\n"
            "            return a + b;\n"
            "        }\n"
            "    }\n"
            "\n"
            "    int Total {\n"
            "        get {\n"
            "            return size + 1;\n"
            "        }\n"
            "    }\n"
            "\n"
            "}\n");
  if (test::FindProgram("mcs").empty()) QOR_SKIP_MISSING() << "mcs not found (package mono-mcs)";
  EXPECT_EQ(McsErrors(Text()), "");
}

// The command converts the member at the caret; Convert to Property on a
// field encapsulates it.
TEST_F(CSharpConversionsTest, ConvertMemberAtTheCaret) {
  TModuleEditorHooksScope scope(hooks_);
  Load(std::string(kFields));
  Caret(2, 20);  // Size
  // Gets no member and no class: both have to be found from the caret, which is why it is placed
  // first.
  ConvertMember(*editor_, ckProperty);
  EXPECT_EQ(optionDialogs_, 1);
  EXPECT_NE(Text().find("        private int size = 3;\n"), std::string::npos) << Text();
  EXPECT_NE(Text().find("        public int Size {\n"), std::string::npos) << Text();
  TCodeItems from;
  TCodeItems to;
  // Fills both sets. They name the kinds that take part in conversions, not the pairs that work:
  // Method is in both, yet converting a method to a method is refused.
  editor_->GetConvertTargets(from, to);
  EXPECT_EQ(from, (TCodeItems{ckField, ckMethod, ckProperty}));
  EXPECT_EQ(to, (TCodeItems{ckField, ckMethod, ckProperty}));
}

// The renamed field keeps away from the words of its class: a parameter
// "count" would take the references of a field renamed "count". A field
// named like its type is refused: renaming its references would rename the
// type. The options dialog is not asked for either.
TEST_F(CSharpConversionsTest, EncapsulationNamesTheFieldClearOfTheClassWords) {
  TModuleEditorHooksScope scope(hooks_);
  // With the usual state name the constructor would read `count = count;`, which assigns the
  // parameter to itself and never sets the field. The underscore in `_count = count;` keeps the
  // two apart.
  Load(
      std::string("class Binder {\n"
                  "}\n"
                  "\n"
                  "class A {\n"
                  "    public int Count;\n"
                  "    public Binder Binder;\n"
                  "    public A(int count) {\n"
                  "        Count = count;\n"
                  "    }\n"
                  "}\n"));
  editor_->ConvertEntity(Class(u"A"), Member(u"A", u"Count"), ckProperty);
  EXPECT_EQ(Text(),
            "class Binder {\n"
            "}\n"
            "\n"
            "class A {\n"
            "    private int _count;\n"
            "    public Binder Binder;\n"
            "    public A(int count) {\n"
            "        _count = count;\n"
            "    }\n"
            "\n"
            "    public int Count {\n"
            "        get {\n"
            "            return _count;\n"
            "        }\n"
            "        set {\n"
            "            _count = value;\n"
            "        }\n"
            "    }\n"
            "\n"
            "}\n");
  // The refusal is checked on top of the first conversion, so the text to compare with is the
  // converted one and not the source.
  const std::string converted = Text();
  EXPECT_EQ(Message([&] { editor_->ConvertEntity(Class(u"A"), Member(u"A", u"Binder"), ckProperty); }),
            "Cannot encapsulate Binder: the field has the name of its type, which a rename of its references would "
            "change");
  // Still 1 from the conversion of Count, so the refusal of Binder came before its dialog.
  EXPECT_EQ(optionDialogs_, 1);
  EXPECT_EQ(Text(), converted);
}

// An async method awaits its copy, then returns.
TEST_F(CSharpConversionsTest, AnAsyncMethodObjectAwaitsItsCopy) {
  TCSharpEditorHooksScope csScope(csHooks_);
  Load(
      std::string("using System.Threading.Tasks;\n"
                  "\n"
                  "namespace N {\n"
                  "    public class A {\n"
                  "        public async Task Pause() {\n"
                  "            await Task.Delay(1);\n"
                  "        }\n"
                  "    }\n"
                  "}\n"));
  editor_->ConvertMethodToClass(Member(u"A", u"Pause"));
  // The call and the return have to be two statements: an async method declared as Task has no
  // value to return, so `return await instance.Pause();` would not compile.
  EXPECT_NE(Text().find("            APause instance = new APause(this);\n"
                        "            await instance.Pause();\n"
                        "            return;\n"),
            std::string::npos)
      << Text();
  if (test::FindProgram("mcs").empty()) QOR_SKIP_MISSING() << "mcs not found (package mono-mcs)";
  EXPECT_EQ(McsErrors(Text()), "");
}

// A parameter named "async" does not make the method async: the call is
// not awaited.
TEST_F(CSharpConversionsTest, AParameterNamedAsyncLeavesTheCallUnawaited) {
  TCSharpEditorHooksScope csScope(csHooks_);
  // In C# `async` is a keyword just in certain places, so it is allowed as a parameter name.
  // Looking for the word anywhere in the declaration would mistake this method for an async one.
  Load(
      std::string("namespace N {\n"
                  "    public class A {\n"
                  "        public void Pause(bool async) {\n"
                  "            System.Console.WriteLine(async);\n"
                  "        }\n"
                  "    }\n"
                  "}\n"));
  editor_->ConvertMethodToClass(Member(u"A", u"Pause"));
  // The source has no `await` at all, so searching the whole text is enough. In a method that is
  // not async the awaited call would not build either.
  EXPECT_EQ(Text().find("await"), std::string::npos) << Text();
  if (test::FindProgram("mcs").empty()) QOR_SKIP_MISSING() << "mcs not found (package mono-mcs)";
  EXPECT_EQ(McsErrors(Text()), "");
}

// A method of a private nested class gets a private method object beside
// it: a public constructor of an internal class could not take the owner.
TEST_F(CSharpConversionsTest, AMethodObjectOfAPrivateNestedClassIsPrivate) {
  TCSharpEditorHooksScope csScope(csHooks_);
  Load(
      std::string("namespace N {\n"
                  "    public class Outer {\n"
                  "        private class Inner {\n"
                  "            public int Twice(int a) {\n"
                  "                return a * 2;\n"
                  "            }\n"
                  "        }\n"
                  "    }\n"
                  "}\n"));
  // The nested class is looked up by its simple name, without Outer.
  editor_->ConvertMethodToClass(Member(u"Inner", u"Twice"));
  // The eight blanks are part of the check: they put the new class inside Outer, on the level of
  // Inner. Inner can still use it there, because a nested type may access the private members of
  // the class around it.
  EXPECT_NE(Text().find("        private class InnerTwice {\n"), std::string::npos) << Text();
  if (test::FindProgram("mcs").empty()) QOR_SKIP_MISSING() << "mcs not found (package mono-mcs)";
  EXPECT_EQ(McsErrors(Text()), "");
}

}  // namespace
}  // namespace qor
