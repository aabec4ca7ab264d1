// Adding module-level types to Pascal units: classes, interfaces, records,
// descendants and procedural types, where they go and the "type" keyword in
// front of them. The cases edit a unit under tests/data/editing/classifiers,
// which must then equal NAME.expected.pas (written by hand); each expected
// text that is meant to compile is compiled with fpc as well (a form unit
// with a form file beside it).
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "codemodel/model/items/ClassItems.h"
#include "codemodel/model/items/MemberItems.h"
#include "editing/pascal/editor/RavonEditor.h"
#include "editing/pascal/operations/types/PascalClassifiers.h"
#include "editing/pascal/operations/types/PascalDelegates.h"
#include "editing/pascal/operations/types/PascalTypeSections.h"
#include "editing/records/EntityClipboard.h"
#include "foundation/core/QoExceptions.h"
#include "platform/rtl/system/SysUtils.h"
#include "platform/rtl/text/String.h"
#include "tests/editing/RavonEditorFixture.h"
#include "tests/support/FpcUnitSample.h"
#include "tests/support/TestSupport.h"

namespace qor {
namespace {

using test::TScriptedEntityDialog;

class PascalClassifiersTest : public test::RavonEditorTest {
 public:
  void LoadUnit(const std::string& file) {
    Load(FromUtf8(test::ReadBytes(test::DataDir() + "/editing/classifiers/" + file)));
  }
  // The caret on line (0-based) at column.
  void Caret(int line, int column) {
    view_.hasCaret = true;
    view_.caretLine = line;
    view_.caretIndex = column;
  }
  TRavonEditor& Editor() { return *editor_; }
  TClassItem& ClassNamed(const char* name) { return Class(name); }
  TModuleItem& Model() { return *model_; }
  std::string Text() const { return RavonEditorTest::Text(); }
};

struct ClassifierCase {
  const char* name;
  const char* unit;
  std::function<void(PascalClassifiersTest&)> run;
  bool compiles = true;
};

class PascalClassifierCaseTest : public PascalClassifiersTest, public testing::WithParamInterface<ClassifierCase> {};

TEST_P(PascalClassifierCaseTest, TheEditedUnitEqualsItsExpectedText) {
  LoadUnit(GetParam().unit);
  GetParam().run(*this);
  const std::string expected =
      test::ReadBytes(test::DataDir() + "/editing/classifiers/" + GetParam().name + ".expected.pas");
  EXPECT_EQ(Text(), expected);
  if (GetParam().compiles && !HasFailure())
    test::ExpectFpcCompiles(ToUtf8(Model().Name()) + ".pas", expected,
                            {{ToUtf8(Model().Name()) + ".dfm", "object Main: TMain\nend\n"}});
}

std::function<bool(TEditable&)> Private() {
  return [](TEditable& e) {
    dynamic_cast<TClassItem&>(e).SetVisibility(scPrivate);
    return true;
  };
}

const ClassifierCase kClassifierCases[] = {
    // An implementation-part class of a form unit goes below the form
    // directive, after the var section, in a type section of its own.
    {"private-class-in-form-unit", "mainform.pas",
     [](PascalClassifiersTest& c) {
       TScriptedEntityDialog::script = Private();
       c.Editor().AddClass(clClass);
     }},
    {"interface-and-record", "mainform.pas",
     [](PascalClassifiersTest& c) {
       c.Editor().AddClass(clInterface);
       c.Editor().AddClass(clRecord);
     }},
    // The descendant of the class at the caret goes below it; "end" at the
    // caret is no name.
    {"descendant", "mainform.pas",
     [](PascalClassifiersTest& c) {
       c.Caret(11, 4);  // "end" of TBase
       c.Editor().AddDescendant();
     }},
    // The identifier at the caret names the new class; a class that an
    // existing class names as its ancestor goes above it.
    {"ancestor-above-descendant", "ancestorfirst.pas",
     [](PascalClassifiersTest& c) {
       c.Caret(7, 18);  // "TParentBase"
       c.Editor().AddClass(clClass);
     }},
    // A forward declaration opens the new class's own type section.
    {"forward-declaration", "mainform.pas",
     [](PascalClassifiersTest& c) {
       TScriptedEntityDialog::script = [](TEditable& e) {
         dynamic_cast<TClassItem&>(e).SetForwardDecl(true);
         return true;
       };
       c.Editor().AddClass(clClass);
     }},
    {"delegate", "mainform.pas", [](PascalClassifiersTest& c) { c.Editor().AddDelegate(); }},
    // A method gives a method type; a plain function a procedure type
    // with its result type.
    {"delegates-from-routines", "mainform.pas",
     [](PascalClassifiersTest& c) {
       c.Caret(34, 4);  // in TMain.Run
       c.Editor().DelegateFromMethod();
       auto* twice = c.Model().FindChild(u"Twice");
       ASSERT_NE(twice, nullptr);
       c.Editor().AddDelegateFromProc(0, twice);
     }},
    {"change-ancestor", "mainform.pas",
     [](PascalClassifiersTest& c) { c.Editor().ChangeClassHeader(&c.ClassNamed("TMain"), u"TComponent"); }},
};

INSTANTIATE_TEST_SUITE_P(Cases, PascalClassifierCaseTest, testing::ValuesIn(kClassifierCases),
                         test::CaseName<ClassifierCase>);

// Without a valid identifier at the caret the name is the prefix and
// "Default", numbered when taken; Cancel writes nothing.
TEST_F(PascalClassifiersTest, DefaultNamesAreNumberedAndCancelWritesNothing) {
  LoadUnit("mainform.pas");
  const std::string before = Text();
  TScriptedEntityDialog::script = [](TEditable&) { return false; };
  EXPECT_EQ(Editor().AddClassifier(&Model(), clClass, TStringList(), String()), -1);
  EXPECT_EQ(Text(), before);
  EXPECT_EQ(Model().FindChild(u"TDefault"), nullptr);
  TScriptedEntityDialog::script = nullptr;
  EXPECT_EQ(Editor().AddClassifier(&Model(), clUndefined, TStringList(), String()), -1);
  EXPECT_EQ(Text(), before);
  Editor().AddClass(clClass);
  Editor().AddClass(clClass);
  EXPECT_NE(Text().find("  TDefault = class(TObject)\n  end;\n"), std::string::npos) << Text();
  EXPECT_NE(Text().find("  TDefault1 = class(TObject)\n  end;\n"), std::string::npos) << Text();
}

TEST_F(PascalClassifiersTest, OnlyRoutinesMakeDelegates) {
  LoadUnit("mainform.pas");
  const std::string before = Text();
  Caret(11, 4);  // in TBase
  EXPECT_EQ(Message([&] { Editor().DelegateFromMethod(); }), ToUtf8(kOnlyRoutinesMakeDelegates));
  EXPECT_EQ(Message([&] { Editor().AddDelegateFromProc(0, &ClassNamed("TBase")); }),
            ToUtf8(kOnlyRoutinesMakeDelegates));
  EXPECT_EQ(Text(), before);
}

// The "type" keyword: only where the line above is not inside a type
// section.
TEST_F(PascalClassifiersTest, TheTypeKeywordGoesWhereNoTypeSectionIsOpen) {
  LoadUnit("mainform.pas");
  struct Case {
    int line;
    bool inSection;
  } cases[] = {
      {10, true},   // below "type"
      {12, true},   // below TBase's "end;"
      {13, true},   // in front of TMain
      {18, false},  // in front of the routine declaration
      {25, false},  // below "var"
      {27, false},  // below the var section
      {4, false},   // below the unit header
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(InTypeSection(Editor(), c.line), c.inSection);
  }
}

}  // namespace
}  // namespace qor

namespace qor {
namespace {

// A class whose header is written in conditional branches: the new class
// goes below its "end;", never between its header and its body.
TEST_F(PascalClassifiersTest, ANewClassPassesAClassWithAConditionalHeader) {
  Load(
      FromUtf8("unit Cond;\n{$mode delphi}\ninterface\ntype\n  TA = class\n  end;\n\n{$ifdef FOO}\n"
               "  TB = class(TA)\n{$else}\n  TB = class(TObject)\n{$endif}\n    X: Integer;\n  end;\n\n"
               "implementation\nend.\n"));
  TScriptedEntityDialog::script = [](TEditable& e) {
    dynamic_cast<TClassItem&>(e).SetName(u"TC");
    return true;
  };
  ASSERT_GE(Editor().AddClassifier(&Model(), clClass, TStringList(), u"TA"), 0);
  EXPECT_NE(Text().find("{$endif}\n    X: Integer;\n  end;\n"), std::string::npos) << Text();
  EXPECT_NE(Text().find("  TC = class(TA)\n  end;\n"), std::string::npos) << Text();
  test::ExpectFpcCompiles("Cond.pas", Text());
}

}  // namespace
}  // namespace qor

namespace qor {
namespace {

// Member text given with a new classifier is copied entities: other text is
// refused before anything is written.
TEST_F(PascalClassifiersTest, MemberTextWithoutTheCopyBufferSignatureIsRefusedBeforeTheClassIsWritten) {
  LoadUnit("ancestorfirst.pas");
  const std::string before = Text();
  TStringList lines;
  lines.Add(u"    FCount: Integer;");
  EXPECT_EQ(Message([&] { (void)Editor().AddClassifier(&Model(), clClass, lines, String()); }),
            ToUtf8(kPasteSignatureNotFound));
  EXPECT_EQ(Text(), before);
  EXPECT_EQ(Model().FindChild(u"TDefault"), nullptr);
}

}  // namespace
}  // namespace qor
