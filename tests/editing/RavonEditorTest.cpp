// The concrete Pascal editor: its interfaces and options, and adding fields,
// methods and resolution clauses. The placement cases are fixtures under
// tests/data/editing/members: NAME.pas is edited and must then equal
// NAME.expected.pas (written by hand); each expected text that is meant to
// compile is compiled with fpc as well.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "codemodel/model/items/ClassItems.h"
#include "codemodel/model/items/MemberItems.h"
#include "editing/core/ModuleEditorHooks.h"
#include "editing/pascal/editor/RavonEditor.h"
#include "editing/pascal/operations/members/PascalMemberAdding.h"
#include "editing/pascal/operations/members/PascalMemberPlacement.h"
#include "editing/records/EditInfoItems.h"
#include "foundation/core/UserQuestions.h"
#include "foundation/stores/ConfigStore.h"
#include "foundation/stores/ObjectAccess.h"
#include "platform/rtl/classes/TypInfo.h"
#include "platform/rtl/system/SysUtils.h"
#include "platform/rtl/text/String.h"
#include "tests/editing/RavonEditorFixture.h"
#include "tests/support/ConfigStoreFixture.h"
#include "tests/support/FpcUnitSample.h"
#include "tests/support/TestSupport.h"

namespace qor {
namespace {

using test::TScriptedEntityDialog;

using test::Dialog;

// The script sets nothing but the visibility. Name, parameters and method kind stay as the editor
// proposed them, so cases that use it also test those proposals.
std::function<bool(TEditable&)> PublicProcedure() {
  return Dialog<TMethodItem>([](TMethodItem& m) { m.SetVisibility(scPublic); });
}

// Declared ahead because the two types need each other: a case's run takes the fixture by
// reference, while the fixture's base class is a template over the case type.
class RavonMemberCaseTest;

// One row of the fixture table. The run function performs the edit between loading the source text
// and comparing the result, so it must leave the finished text in the editor and need not check
// anything itself.
struct MemberCase {
  // Also the stem of both fixture files: "appended" reads appended.pas and appended.expected.pas,
  // so renaming a case means renaming its two files.
  const char* name;
  std::function<void(RavonMemberCaseTest&)> run;
  // Rows that give two values keep true. Set it to false only when the expected text cannot
  // compile on its own, since that row is then checked by text comparison alone.
  bool compiles = true;
};

// The case functions are plain lambdas outside the class, so whatever they need from the protected
// or inherited state has to be passed through the public members here.
class RavonMemberCaseTest : public test::RavonEditorTest, public testing::WithParamInterface<MemberCase> {
 public:
  using RavonEditorTest::Class;
  // The class is looked up by name at every call, so a case that edits twice does not hold on to
  // an item from before the first edit.
  void AddMember(const char* className, TCodeItemKind kind, const char* name) {
    editor_->AddMemberToClass(&Class(className), kind, FromUtf8(name));
  }
  TRavonEditor& Editor() { return *editor_; }
  TQorPascalEditorOptions& Options() { return options_; }
  test::TRootDesigner& Designer() { return designer_; }
};

// The edited text is compared first and the compiler runs last. It is given the expected text
// rather than the edited one; by then the two are known to be equal, so one compilation vouches
// for both.
TEST_P(RavonMemberCaseTest, TheEditedUnitEqualsItsExpectedText) {
  const std::string base = test::DataDir() + "/editing/members/" + GetParam().name;
  Load(FromUtf8(test::ReadBytes(base + ".pas")));
  GetParam().run(*this);
  const std::string expected = test::ReadBytes(base + ".expected.pas");
  EXPECT_EQ(Text(), expected);
  // After a mismatch the compiler would only be judging the handwritten file, which says nothing
  // about the editor, so the test stops here.
  if (!GetParam().compiles || HasFailure()) return;
  std::vector<std::string> candidates;
  // A missing compiler skips only the compile step. The text comparison above has already been
  // made by then, so a machine without fpc still checks the edit.
  if (const std::string missing = test::FpcSampleMissing(candidates); !missing.empty()) QOR_SKIP_MISSING() << missing;
  test::TempDir dir;
  std::string output;
  // The file is named after the unit because fpc expects a unit's name and its file name to agree.
  // The name comes from the model, as the fixture file name, such as public-above-end, is no
  // Pascal identifier.
  const std::string unitName = ToUtf8(model_->Name());
  EXPECT_FALSE(test::CompileUnitText(dir.File("c"), unitName + ".pas", expected, dir.Path(), &output).empty())
      << output;
}

// The dialog script is static state shared by all rows, so a row that depends on certain dialog
// answers assigns it before adding the member. The text each row must produce is found only in its
// expected file.
const MemberCase kMemberCases[] = {
    {"public-above-published",
     [](RavonMemberCaseTest& c) {
       TScriptedEntityDialog::script = PublicProcedure();
       c.AddMember("TA", ckMethod, "DoIt");
     }},
    {"public-above-end",
     [](RavonMemberCaseTest& c) {
       TScriptedEntityDialog::script = PublicProcedure();
       c.AddMember("TB", ckMethod, "Run");
     }},
    {"sorted-between",
     [](RavonMemberCaseTest& c) {
       TScriptedEntityDialog::script = PublicProcedure();
       c.AddMember("TS", ckMethod, "Beta");
     }},
    {"sorted-constructor",
     [](RavonMemberCaseTest& c) {
       // A constructor is not what the dialog proposes for a new method, so the script has to set
       // the kind as well. Class TS is the one used for Beta, which lets the two rows show how the
       // kind affects the sorted position.
       TScriptedEntityDialog::script = Dialog<TMethodItem>([](TMethodItem& m) {
         m.SetVisibility(scPublic);
         m.SetMethodKind(mkConstructor);
       });
       c.AddMember("TS", ckMethod, "Create");
     }},
    {"appended",
     [](RavonMemberCaseTest& c) {
       // Same class, name and script as sorted-between, so the option alone accounts for the
       // different position. It has to be off before the member is added, since the position is
       // chosen during that call.
       c.Options().SetInsertMembersSorted(false);
       TScriptedEntityDialog::script = PublicProcedure();
       c.AddMember("TS", ckMethod, "Beta");
     }},
    {"class-var-after-fields",
     [](RavonMemberCaseTest& c) {
       TScriptedEntityDialog::script = Dialog<TFieldItem>([](TFieldItem& f) { f.SetFieldKind(fkStatic); });
       c.AddMember("TC", ckField, "FCount");
     }},
    {"var-after-class-fields",
     [](RavonMemberCaseTest& c) {
       TScriptedEntityDialog::script = nullptr;  // the defaults: a private instance field of type Integer
       c.AddMember("TD", ckField, "FNew");
     }},
    {"sorted-fields", [](RavonMemberCaseTest& c) { c.AddMember("TE", ckField, "FBeta"); }},
    {"short-form",
     [](RavonMemberCaseTest& c) {
       TScriptedEntityDialog::script = PublicProcedure();
       c.AddMember("TShort", ckMethod, "Run");
     }},
    // A {$R *.dfm} needs the form file: not compiled.
    {"form-directive",
     [](RavonMemberCaseTest& c) {
       TScriptedEntityDialog::script = PublicProcedure();
       c.AddMember("TForm1", ckMethod, "Run");
     },
     false},
    {"override-function",
     [](RavonMemberCaseTest& c) {
       // SetDataName gives a function its result type. Parameters are one Pascal source string,
       // with semicolons between the groups, exactly as they would appear between the parentheses.
       TScriptedEntityDialog::script = Dialog<TMethodItem>([](TMethodItem& m) {
         m.SetVisibility(scPublic);
         m.SetMethodKind(mkFunction);
         m.SetParameters(u"A: Integer; const B: string");
         m.SetDataName(u"Integer");
         m.SetBindingKind(bkOverride);
       });
       c.AddMember("TDerived", ckMethod, "Calc");
     }},
    // "Result := ;" is the placeholder the user completes: not compiled.
    {"new-function",
     [](RavonMemberCaseTest& c) {
       TScriptedEntityDialog::script = Dialog<TMethodItem>([](TMethodItem& m) {
         m.SetVisibility(scPublic);
         m.SetMethodKind(mkFunction);
         m.SetDataName(u"Integer");
       });
       c.AddMember("TF", ckMethod, "Total");
     },
     false},
    {"implementations",
     [](RavonMemberCaseTest& c) {
       TModuleEditorHooks hooks;
       // The hook answers for one snippet type and one name and returns false for the rest, so the
       // edit produces the trace line only if the editor asks with exactly these two values.
       hooks.SnippetCode = [](TSourceLanguageKind, const String& type, const String& name, String& code) {
         if (type != kMethodImplementationSnippetType || name != u"Trace") return false;
         // The snippet begins and ends with a line break, so the expected file also fixes what
         // becomes of blank edges around inserted code.
         code = u"\r\nWriteLn('trace');\r\n";
         return true;
       };
       // The hooks apply while this object lives, so it must stay in scope until
       // AddMethodImplementations has returned.
       TModuleEditorHooksScope scope(std::move(hooks));
       TClassItem& cls = c.Class("TI");
       TEntityList methods;
       // The methods are handed over in reverse alphabetical order, Stop, Run, Reset. The expected
       // file thereby fixes the order of the written bodies for a list that does not arrive
       // sorted.
       for (const char* name : {"Stop", "Run", "Reset"}) methods.push_back(cls.FindChild(FromUtf8(name)));
       c.Editor().AddMethodImplementations(methods, u"Trace");
     }},
    // The class's last implementation closes a conditional branch: the new
    // one goes below the block, where it is compiled with the declaration.
    {"conditional-implementation",
     [](RavonMemberCaseTest& c) {
       TScriptedEntityDialog::script = PublicProcedure();
       c.AddMember("TK", ckMethod, "Beta");
     }},
    {"res-clause",
     [](RavonMemberCaseTest& c) {
       TScriptedEntityDialog::script = nullptr;
       // Answers the question whether a missing implementing method should be created. Yes makes
       // the edit write the method in addition to the clause; the No branch is tested in
       // ResolutionClauseDefaultsAndTheImplementingMethodQuestion.
       QuestionHandlerScope yes([](TDialogRequest&) { return mrYes; });
       c.AddMember("TR", ckResClause, "");
     }},
    {"from-data",
     [](RavonMemberCaseTest& c) {
       // AddMethodFromData works on the class whose name matches the designer's root. With another
       // root name the call would leave the text unchanged.
       c.Designer().rootName = u"TForm1";
       TAddMethodData data;
       data.MethodName = u"ButtonKey";
       data.Params = {{TAddMethodParam::kConst, u"Sender", u"TObject"}, {TAddMethodParam::kVar, u"Key", u"word"}};
       data.CallInherited = true;
       c.Editor().AddMethodFromData(data);
       // A handler that exists is left alone.
       c.Editor().AddMethodFromData(data);
     }},
};

INSTANTIATE_TEST_SUITE_P(Fixtures, RavonMemberCaseTest, testing::ValuesIn(kMemberCases), test::CaseName<MemberCase>);

}  // namespace
}  // namespace qor

namespace qor {
namespace {

using test::TScriptedEntityDialog;

// The numbers at the right are zero-based lines, the same numbering the editor, the caret and the
// tests below use. Inserting or removing a line here shifts nearly every expected index, so new
// sample code is better loaded by the test that needs it.
constexpr const Char* kUnit =
    u"unit U;\n"                                // 0
    u"\n"                                       // 1
    u"interface\n"                              // 2
    u"\n"                                       // 3
    u"type\n"                                   // 4
    u"  IFoo = interface\n"                     // 5
    u"    procedure Bar;\n"                     // 6
    u"    function Qux: Integer;\n"             // 7
    u"  end;\n"                                 // 8
    u"\n"                                       // 9
    u"  TA = class(TInterfacedObject, IFoo)\n"  // 10
    u"  private\n"                              // 11
    u"    FX: Integer;\n"                       // 12
    u"  public\n"                               // 13
    u"    procedure Alpha;\n"                   // 14
    u"    procedure Gamma;\n"                   // 15
    u"  end;\n"                                 // 16
    u"\n"                                       // 17
    u"  TOneLine = class(TObject) end;\n"       // 18
    u"\n"                                       // 19
    u"implementation\n"                         // 20
    u"\n"                                       // 21
    u"procedure TA.Alpha;\n"                    // 22
    u"begin\n"                                  // 23
    u"end;\n"                                   // 24
    u"\n"                                       // 25
    u"procedure TA.Gamma;\n"                    // 26
    u"begin\n"                                  // 27
    u"end;\n"                                   // 28
    u"\n"                                       // 29
    u"end.\n";                                  // 30

// Each test starts from a freshly loaded kUnit. A test that calls Load again replaces that text,
// and the line numbers noted beside kUnit no longer apply to it.
class RavonEditorUnitTest : public test::RavonEditorTest {
 protected:
  // GoogleTest calls only the most derived SetUp, so the base version has to be called here, and
  // before Load, which works on what the base prepares.
  void SetUp() override {
    RavonEditorTest::SetUp();
    Load(kUnit);
  }
  std::vector<std::string> Lines() const { return test::LinesOf(strings_); }
  // Finds the first line equal to the whole text, indentation included. A missing line yields the
  // number of lines, not -1, so callers test for absence by comparing with Lines().size().
  int IndexOf(const std::string& line) const {
    const std::vector<std::string> lines = Lines();
    return static_cast<int>(std::find(lines.begin(), lines.end(), line) - lines.begin());
  }
  // Sets the position the editor sees as the caret until it is changed again. Edits may move it
  // too, so tests that add several members place it anew; setting hasCaret to false takes it away.
  void Caret(int line, int index = 4) {
    view_.hasCaret = true;
    view_.caretLine = line;
    view_.caretIndex = index;
  }
};

TEST_F(RavonEditorUnitTest, TheThreeInterfacesAnswerTheEditorItself) {
  // Held through the base type on purpose: the lookups have to find the interfaces without being
  // told the concrete editor class.
  TModuleEditor* editor = editor_.get();
  EXPECT_FALSE(ClassModuleEditorOf(editor).IsNull());
  EXPECT_FALSE(RefactoringModuleEditorOf(editor).IsNull());
  EXPECT_FALSE(EntityInsightEditorOf(editor).IsNull());
  EXPECT_FALSE(PascalModuleEditorOf(editor).IsNull());
  // Compares addresses. With several base classes each interface may lie at its own offset, and
  // the static_cast yields the matching one, so equality shows that the editor itself answers and
  // not a separate helper object.
  EXPECT_EQ(&ClassModuleEditorOf(editor), static_cast<IClassModuleEditor*>(editor_.get()));
  EXPECT_EQ(&EntityInsightEditorOf(editor), static_cast<IEntityInsightEditor*>(editor_.get()));
  // The base Pascal editor has none of them.
  TPascalModuleEditor plain(model_, sync_.get());
  EXPECT_TRUE(ClassModuleEditorOf(&plain).IsNull());
  EXPECT_TRUE(EntityInsightEditorOf(&plain).IsNull());
}

TEST_F(RavonEditorUnitTest, CoreStateAndAnswers) {
  EXPECT_EQ(editor_->LastEventVisibility(), scPublished);
  editor_->SetLastEventVisibility(scPublic);
  EXPECT_EQ(editor_->LastEventVisibility(), scPublic);
  // The kinds that may never move.
  const TCodeItems unmovable = editor_->UnmovableKinds();
  for (TCodeItemKind kind : {ckNone, ckError, ckCustom, ckModule, ckModuleSection, ckUses, ckQoTag, ckVar, ckNameSpace,
                             ckEnumValue, ckCodeSection, ckVisibility, ckVariantSection})
    EXPECT_TRUE(unmovable.Contains(kind)) << ToUtf8(kCodeItemKindNames[kind]);
  for (TCodeItemKind kind : {ckField, ckMethod, ckProperty, ckClass, ckProcedure, ckEnum, ckMethodImpl})
    EXPECT_FALSE(unmovable.Contains(kind)) << ToUtf8(kCodeItemKindNames[kind]);
  // mrsClass reads as mrsModule.
  TQorIntelliReplaceOptions& rename = PascalIntelliReplaceOptions();
  // The rename options are one object for the whole process, so the scope is kept here and put
  // back below; otherwise later tests would run with mrsNone.
  const TPascalMemberRenameScope saved = rename.MethodRenameScope();
  // The stored default is mrsClass, yet the editor answers mrsModule. The next lines show that
  // mrsNone passes through unchanged, so the mapping touches the class scope and not every value.
  EXPECT_EQ(editor_->MemberRenameScope(), mrsModule);
  rename.SetMethodRenameScope(mrsNone);
  EXPECT_EQ(editor_->MemberRenameScope(), mrsNone);
  rename.SetMethodRenameScope(saved);
  EXPECT_EQ(editor_->IntelliReplaceOptions(), &rename);
  EXPECT_EQ(options_.IntelliReplaceOptions(), &rename);
  EXPECT_EQ(Message([&] { editor_->Reserved6(); }), "This function is not implemented");
  // An operation of a group not written yet refuses the same way;
  // AddDelegateDefault is AddDelegate.
  EXPECT_EQ(Message([&] { editor_->AddDelegateDefault(); }), Message([&] { editor_->AddDelegate(); }));
}

TEST_F(RavonEditorUnitTest, BookmarkMethodBodyPutsTheCaretAndTheBookmarkInTheBody) {
  // The argument is the line of the implementation header. From header 22 the method skips "begin"
  // on 23 and lands on 24, which in this empty body is the line of "end;".
  editor_->BookmarkMethodBody(22);
  EXPECT_EQ(view_.caretLine, 24);
  // Each entry is line, index and bookmark number. The view keeps them all, which is why the
  // second call below is checked through back().
  EXPECT_EQ(view_.bookmarks, (std::vector<std::vector<int>>{{24, 0, kDefaultAddMethodBookmark}}));
  TRavonEditorHooks hooks;
  hooks.AddMethodBookmark = [] { return 3; };
  TRavonEditorHooksScope scope(std::move(hooks));
  editor_->BookmarkMethodBody(26);
  EXPECT_EQ(view_.bookmarks.back(), (std::vector<int>{28, 0, 3}));
}

TEST_F(RavonEditorUnitTest, AnAddedMethodGetsItsBookmarkAndItsLineInTheEditResult) {
  TScriptedEntityDialog::script = [](TEditable& e) {
    dynamic_cast<TMethodItem&>(e).SetVisibility(scPublic);
    return true;
  };
  editor_->AddMemberToClass(&Class("TA"), ckMethod, u"Beta");
  const std::vector<std::string> lines = Lines();
  ASSERT_EQ(lines[15], "    procedure Beta;");
  ASSERT_EQ(lines[27], "procedure TA.Beta;");
  EXPECT_EQ(view_.bookmarks, (std::vector<std::vector<int>>{{29, 0, kDefaultAddMethodBookmark}}));
  EXPECT_EQ(editor_->EditResult().FirstSelectedLine(), 15);
  // The selection starts at the new declaration, while the focus line is the class header on 10,
  // which keeps the top of the class in view.
  EXPECT_EQ(editor_->EditResult().FocusLine(), 10);
  // The chosen visibility of a class is the next default.
  EXPECT_EQ(options_.AddMethodVisibility(), scPublic);
}

// What refuses changes nothing.
TEST_F(RavonEditorUnitTest, RefusalsAndCancelLeaveTheTextAsItWas) {
  const std::string before = Text();
  // An enum is a valid item kind but not one this operation adds, and the next call passes the
  // module where a class is expected. The two refusals have different messages, so they must not
  // be merged into one check.
  EXPECT_EQ(Message([&] { editor_->AddMemberToClass(&Class("TA"), ckEnum, u"X"); }),
            "This function is not implemented");
  EXPECT_EQ(Message([&] { editor_->AddMemberToClass(model_, ckMethod, u"X"); }), ToUtf8(kNotAllowedOnClassifier));
  // A class whose "end" shares the header's line has no line for a member.
  for (TCodeItemKind kind : {ckField, ckMethod, ckResClause, ckProperty, ckEvent})
    EXPECT_EQ(Message([&] { editor_->AddMemberToClass(&Class("TOneLine"), kind, u"X"); }),
              "Cannot perform operation on bad formatted item TOneLine");
  // All refusals so far came before the dialog. Were it shown first, the user would fill it in for
  // nothing.
  EXPECT_EQ(TScriptedEntityDialog::shown, 0);
  // A script that returns false stands for Cancel. From here the five kinds pass their checks and
  // reach the dialog, hence exactly five showings.
  TScriptedEntityDialog::script = [](TEditable&) { return false; };
  for (TCodeItemKind kind : {ckField, ckMethod, ckResClause, ckProperty, ckEvent})
    editor_->AddMemberToClass(&Class("TA"), kind, u"X");
  EXPECT_EQ(TScriptedEntityDialog::shown, 5);
  EXPECT_EQ(Text(), before);
  // The text alone would not reveal a half-added item left in the model. The count fits one field,
  // two methods and two visibility sections.
  EXPECT_EQ(Class("TA").GetChildCount(), 5);
}

// A short-form class whose header line holds more than the class cannot
// take a new header.
TEST_F(RavonEditorUnitTest, ShortFormClassesSharingTheirLineAreRefused) {
  TScriptedEntityDialog::script = nullptr;
  // In the first sample the "type" keyword stands in front of the class on its line, in the second
  // another class follows it. Giving the class an "end" of its own would mean rewriting a line
  // that also belongs to something else.
  for (const char* text :
       {"unit Y;\ninterface\ntype TP = class(TObject);\nimplementation\nend.\n",
        "unit Y;\ninterface\ntype\n  TP = class(TObject); TQ = class(TObject);\nimplementation\nend.\n"}) {
    Load(FromUtf8(text));
    EXPECT_EQ(Message([&] { editor_->AddMemberToClass(&Class("TP"), ckMethod, u"Run"); }),
              "Cannot perform operation on bad formatted item TP");
    EXPECT_EQ(Text(), text);
  }
  EXPECT_EQ(TScriptedEntityDialog::shown, 0);
}

TEST_F(RavonEditorUnitTest, AShortFormClassWithACommentBehindItsHeaderIsRefusedUnchanged) {
  TScriptedEntityDialog::script = nullptr;
  const char* text = "unit Y;\ninterface\ntype\n  TP = class(TObject); // the plug-in base\nimplementation\nend.\n";
  Load(FromUtf8(text));
  // The header cannot be rewritten without the comment: refused, nothing written.
  EXPECT_EQ(Message([&] { editor_->AddMemberToClass(&Class("TP"), ckField, u"FValue"); }),
            "Cannot perform operation on bad formatted item TP");
  EXPECT_EQ(Text(), text);
}

TEST_F(RavonEditorUnitTest, TheVisibilityAtTheCaretAndTheNameRules) {
  // The caret in the private section: a private method, after the field.
  Caret(12);
  TScriptedEntityDialog::script = nullptr;
  editor_->AddMemberToClass(&Class("TA"), ckMethod, u"TA");  // the class's name: the default name
  std::vector<std::string> lines = Lines();
  EXPECT_EQ(lines[13], "    procedure NewMethod;");
  EXPECT_EQ(lines[14], "  public");
  editor_->AddMemberToClass(&Class("TA"), ckMethod, u"NewMethod");  // taken: made unique
  lines = Lines();
  EXPECT_EQ(lines[14], "    procedure NewMethod1;");
  // An invalid name, and no name with the selection on a word.
  view_.hasCaret = false;
  // "1x" starts with a digit and is no identifier, so the default field name FField is used. It
  // sorts ahead of FX and moves it from 12 to 13, the line selected next.
  editor_->AddMemberToClass(&Class("TA"), ckField, u"1x");
  lines = Lines();
  EXPECT_EQ(lines[12], "    FField: Integer;");  // sorted in front of FX
  // Columns 4 to 6, end exclusive, cover the two letters of FX. The selected word becomes the
  // proposed name, and as that field exists, the new one is FX1.
  view_.Select(13, 4, 13, 6);                    // "FX"
  editor_->AddMemberToClass(&Class("TA"), ckField, u"");
  EXPECT_EQ(Lines()[14], "    FX1: Integer;");
}

TEST_F(RavonEditorUnitTest, ImplementationsNextToTheOneAtTheCaret) {
  TScriptedEntityDialog::script = [](TEditable& e) {
    // The cast is to a reference, so a dialog shown with another item type raises std::bad_cast
    // instead of passing unnoticed.
    auto& info = dynamic_cast<TMethodInfoItem&>(e);
    info.SetVisibility(scPublic);
    info.ImplPlacement = 3;  // before the implementation at the caret
    return true;
  };
  Caret(27, 1);  // in TA.Gamma
  // The declaration of Zed moves TA.Gamma from 26 to 27, and Zed is written there. Its header,
  // begin, body, end and blank line take five lines, so Gamma ends up on 32. By name Zed would
  // follow Gamma, so the placement choice wins over the sorting.
  editor_->AddMemberToClass(&Class("TA"), ckMethod, u"Zed");
  std::vector<std::string> lines = Lines();
  EXPECT_EQ(lines[27], "procedure TA.Zed;");
  EXPECT_EQ(lines[32], "procedure TA.Gamma;");
  TScriptedEntityDialog::script = [](TEditable& e) {
    auto& info = dynamic_cast<TMethodInfoItem&>(e);
    info.SetVisibility(scPublic);
    info.ImplPlacement = 2;  // after it
    return true;
  };
  // One declaration line has been added since, so TA.Alpha starts on 23 and its "begin" is 24. The
  // declaration of Aaa then shifts Alpha to 24; its four lines, the blank one included, put the
  // new implementation on 28.
  Caret(24, 1);  // in TA.Alpha
  editor_->AddMemberToClass(&Class("TA"), ckMethod, u"Aaa");
  lines = Lines();
  EXPECT_EQ(lines[14], "    procedure Aaa;");
  EXPECT_EQ(lines[24], "procedure TA.Alpha;");
  EXPECT_EQ(lines[28], "procedure TA.Aaa;");
}

TEST_F(RavonEditorUnitTest, TheAnalysisHooksFillTheNewMemberAndTheirFailuresKeepTheDefaults) {
  TRavonEditorHooks hooks;
  // Fills the item as if it had read a call at the caret. Returning true tells the editor to use
  // what was filled in.
  hooks.DetectMethodFromCall = [](TRavonEditor&, TMethodItem& m) {
    m.SetName(u"Compute");
    m.SetParameters(u"A: Integer");
    m.SetMethodKind(mkFunction);
    m.SetDataName(u"string");
    return true;
  };
  hooks.AnalyzeFieldAssignment = [](TRavonEditor&, TProcItem& proc, TFieldAnalysis& analysis) {
    // The analyzer is given the routine that contains the caret, so this check fails if the caret
    // or the lookup points to another method.
    EXPECT_EQ(ToUtf8(proc.Name()), "Alpha");
    analysis.name = u"FCount";
    analysis.typeName = u"Int64";
    return true;
  };
  {
    // The hooks are passed as a copy, because the same object is changed and used again after this
    // block.
    TRavonEditorHooksScope scope(hooks);
    TScriptedEntityDialog::script = nullptr;
    Caret(23, 2);  // in the body of TA.Alpha
    editor_->AddMemberToClass(&Class("TA"), ckMethod, u"");
    Caret(IndexOf("procedure TA.Alpha;") + 1, 2);  // the new body had the caret
    editor_->AddMemberToClass(&Class("TA"), ckField, u"");
  }
  std::vector<std::string> lines = Lines();
  EXPECT_EQ(lines[12], "    FCount: Int64;");
  // FCount on 12 pushes FX to 13, "public" to 14 and Alpha to 15, so Compute follows on 16 in
  // sorted order.
  EXPECT_EQ(lines[16], "    function Compute(A: Integer): string;");
  EXPECT_GT(IndexOf("function TA.Compute(A: Integer): string;"), IndexOf("procedure TA.Alpha;"));
  // A hook that raises: the defaults.
  hooks.DetectMethodFromCall = [](TRavonEditor&, TMethodItem&) -> bool { throw EQoToolsException(u"odd statement"); };
  hooks.AnalyzeFieldAssignment = [](TRavonEditor&, TProcItem&, TFieldAnalysis&) -> bool {
    throw std::runtime_error("odd");
  };
  TRavonEditorHooksScope scope(hooks);
  Caret(IndexOf("procedure TA.Alpha;") + 1, 2);
  editor_->AddMemberToClass(&Class("TA"), ckField, u"FOther");
  editor_->AddMemberToClass(&Class("TA"), ckMethod, u"Plain");
  lines = Lines();
  // FCount, FOther and FX now fill 12 to 14, "public" is 15, and Alpha, Compute and Gamma are 16
  // to 18, which leaves 19 for Plain.
  EXPECT_EQ(lines[13], "    FOther: Integer;");
  EXPECT_EQ(lines[19], "    procedure Plain;");
  // A programming error in an analysis is not swallowed.
  hooks.DetectMethodFromCall = [](TRavonEditor&, TMethodItem&) -> bool { throw std::logic_error("bug"); };
  // The scope above holds its own copy, so changing the hooks object has no effect until it is
  // installed again. This inner scope takes over until the end of the test.
  TRavonEditorHooksScope failing(hooks);
  // std::logic_error and std::runtime_error are separate branches of std::exception. A handler
  // widened to the common base would hide this error and make the test fail.
  EXPECT_THROW(editor_->AddMemberToClass(&Class("TA"), ckMethod, u"Broken"), std::logic_error);
  // An index equal to the number of lines means not found: the exception left no declaration
  // behind.
  EXPECT_EQ(IndexOf("    procedure Broken;"), static_cast<int>(Lines().size()));
}

TEST_F(RavonEditorUnitTest, ResolutionClauseDefaultsAndTheImplementingMethodQuestion) {
  std::vector<String> asked;
  QuestionHandlerScope no([&](TDialogRequest& request) {
    asked.push_back(request.text);
    return mrNo;
  });
  std::vector<String> names;
  TScriptedEntityDialog::script = [&](TEditable& e) {
    names.emplace_back(dynamic_cast<TResClauseItem&>(e).Name());
    return true;
  };
  TClassItem& cls = Class("TA");
  // With an empty name each call proposes the next interface method that has no clause yet: Bar,
  // then Qux, and NotFound once both are taken. The clauses therefore have to be added one after
  // another to the same class.
  editor_->AddMemberToClass(&cls, ckResClause, u"");
  editor_->AddMemberToClass(&cls, ckResClause, u"");
  editor_->AddMemberToClass(&cls, ckResClause, u"");
  EXPECT_EQ(names, (std::vector<String>{u"IFoo.Bar", u"IFoo.Qux", u"IFoo.NotFound"}));
  ASSERT_EQ(asked.size(), 3u);
  // The question separates its two sentences with a single carriage return, which is part of the
  // text compared here.
  EXPECT_EQ(ToUtf8(asked[0]), "Implementing method \"Bar\" not found.\rCreate it?");
  const std::vector<std::string> lines = Lines();
  // The default section: below the header.
  EXPECT_EQ(lines[11], "    procedure IFoo.Bar = Bar;");
  EXPECT_EQ(lines[12], "    function IFoo.Qux = Qux;");
  EXPECT_EQ(lines[13], "    procedure IFoo.NotFound = NotFound;");
  EXPECT_EQ(lines[14], "  private");
  // Answered No: no method.
  EXPECT_EQ(cls.FindChild(u"Bar", TCodeItems{ckMethod}), nullptr);
  // A class without interfaces: IUnknown._AddRef.
  Load(u"unit V;\ninterface\ntype\n  TB = class\n  end;\nimplementation\nend.\n");
  // The dialog script still appends to this list by reference, so the names from TA are removed
  // before TB is tried.
  names.clear();
  editor_->AddMemberToClass(&Class("TB"), ckResClause, u"");
  EXPECT_EQ(names, (std::vector<String>{u"IUnknown._AddRef"}));
  EXPECT_EQ(test::LinesOf(strings_)[4], "    function IUnknown._AddRef = _AddRef;");
}

TEST_F(RavonEditorUnitTest, OverloadsAndHelpersAndDelegates) {
  TScriptedEntityDialog::script = [](TEditable& e) {
    auto& info = dynamic_cast<TMethodInfoItem&>(e);
    info.SetVisibility(scPublic);
    // Alpha is taken, so the editor would propose a numbered name. Setting it back makes a real
    // overload, which Pascal accepts only when the methods are marked.
    info.SetName(u"Alpha");  // the dialog takes the name back
    info.SetParameters(u"A: Integer");
    info.SetOverload(true);
    info.MarkOverloads = true;
    return true;
  };
  editor_->AddMemberToClass(&Class("TA"), ckMethod, u"Alpha");
  std::vector<std::string> lines = Lines();
  EXPECT_EQ(lines[14], "    procedure Alpha; overload;");
  EXPECT_EQ(lines[15], "    procedure Alpha(A: Integer); overload;");
  // A method from a method pointer type takes its signature and name.
  TDelegateItem delegate;
  delegate.SetName(u"TChangeEvent");
  delegate.SetParameters(u"Sender: TObject");
  TScriptedEntityDialog::script = nullptr;
  // Called on the member adder directly, as AddMemberToClass has no argument for a method pointer
  // type. The name is derived from the type: TChangeEvent loses its leading T and the trailing
  // Event and becomes Change.
  TPascalMemberAdder(*editor_).AddMethod(Class("TA"), u"", &delegate);
  lines = Lines();
  EXPECT_EQ(lines[13], "    procedure Change(Sender: TObject);");  // the event handler visibility: private
  // A field of a class helper is a class field.
  Load(
      u"unit W;\ninterface\ntype\n  TH = class helper for TObject\n  public\n    procedure P;\n  end;\nimplementation\n"
      u"procedure TH.P;\nbegin\nend;\nend.\n");
  editor_->AddMemberToClass(&Class("TH"), ckField, u"FCount");
  lines = test::LinesOf(strings_);
  EXPECT_EQ(lines[4], "  private");
  EXPECT_EQ(lines[5], "  class var");
  EXPECT_EQ(lines[6], "    FCount: Integer;");
}

TEST_F(RavonEditorUnitTest, DesignerHandlersOnlyForTheDesignedClass) {
  TAddMethodData data;
  data.MethodName = u"Clicked";
  const std::string before = Text();
  // No class has this name, so the call does nothing. It reports no error either, which is why the
  // unchanged text is the only thing to check.
  designer_.rootName = u"TMissing";
  editor_->AddMethodFromData(data);
  designer_.rootName = u"TA";
  data.MethodKind = mkConstructor;  // not an event type
  editor_->AddMethodFromData(data);
  EXPECT_EQ(Text(), before);
  // A function type with a to-do line; the option is restored.
  data.MethodKind = mkFunction;
  data.ResultType = u"boolean";
  data.Params = {{TAddMethodParam::kOut, u"Value", u"string"}, {TAddMethodParam::kArrayOf, u"Items", u"integer"}};
  data.AddToDo = true;
  // Switches sorting off for this one call. The check on InsertMembersSorted below makes sure that
  // the user's own setting is back afterwards.
  data.SortDeclaration = false;
  editor_->AddMethodFromData(data);
  EXPECT_TRUE(options_.InsertMembersSorted());
  const std::vector<std::string> lines = Lines();
  EXPECT_EQ(lines[10], "  TA = class(TInterfacedObject, IFoo)");
  // The handler goes directly below the class header, in the section without a visibility keyword.
  // The type names given in lower case, boolean and integer, come out as Boolean and Integer.
  EXPECT_EQ(lines[11], "    function Clicked(out Value: string; Items: array of Integer): Boolean;");
  const auto header = std::find(lines.begin(), lines.end(),
                                "function TA.Clicked(out Value: string; Items: array of Integer): Boolean;");
  // Must be fatal: the next line dereferences the iterator two lines further on, past the header
  // and "begin", which is not allowed at the end of the list.
  ASSERT_NE(header, lines.end());
  EXPECT_EQ(*(header + 2), "  // TODO -cQo: <!Location!> default body inserted");
}

TEST_F(RavonEditorUnitTest, AWholeBodyIsWrittenAsGiven) {
  // The placement object is used directly here instead of through an editor operation, so the test
  // opens the transaction around the write itself.
  TEditTransaction transaction(*editor_);
  TClassItem& cls = Class("TA");
  auto* alpha = dynamic_cast<TMethodItem*>(cls.FindChild(u"Alpha"));
  ASSERT_NE(alpha, nullptr);
  TStringList prolog;
  prolog.Add(u"{ again }");
  // The returned value is the header's line, not the insertion line. Inserting at 29 gives a blank
  // line there, the prolog on 30 and the header on 31; the given text, split at its carriage
  // returns, follows from 32, where the caret is put.
  const int header = TPascalMemberPlacement(*editor_).WriteImplementation(cls, *alpha, false, 29, &prolog, true,
                                                                          u"var\r  I: Integer;\rbegin\rend;");
  EXPECT_EQ(header, 31);
  const std::vector<std::string> lines = Lines();
  EXPECT_EQ(
      std::vector<std::string>(lines.begin() + 29, lines.begin() + 37),
      (std::vector<std::string>{"", "{ again }", "procedure TA.Alpha;", "var", "  I: Integer;", "begin", "end;", ""}));
  EXPECT_EQ(editor_->EditResult().CaretLine(), 32);
}

TEST_F(RavonEditorUnitTest, BodiesIntoImplementationsSkipWhatNeedsNone) {
  Load(
      u"unit X;\ninterface\ntype\n  TX = class\n  public\n    procedure A; virtual; abstract;\n    procedure B;\n  "
      u"end;\n"
      u"implementation\nprocedure TX.B; begin end;\nend.\n");
  TModuleEditorHooks hooks;
  hooks.SnippetCode = [](TSourceLanguageKind, const String&, const String& name, String& code) {
    code = u"// " + name;
    return true;
  };
  TModuleEditorHooksScope scope(std::move(hooks));
  TClassItem& cls = Class("TX");
  // Three entries, one result. A is abstract and may have no body, the class itself is no method,
  // and only B receives the snippet. Its one-line "begin end;" is spread over separate lines to
  // make room for it.
  editor_->AddMethodImplementations(TEntityList{cls.FindChild(u"A"), &cls, cls.FindChild(u"B")}, u"note");
  EXPECT_EQ(Text(),
            "unit X;\ninterface\ntype\n  TX = class\n  public\n    procedure A; virtual; abstract;\n    procedure B;\n"
            "  end;\nimplementation\nprocedure TX.B;\nbegin\n  // note\nend;\nend.\n");
}

// The new member read from the caret statement by the parameter detector and
// the assignment analyzer.
TEST_F(RavonEditorUnitTest, ANewMethodAndFieldTakeTheirNameAndTypesFromTheCaretStatement) {
  Load(
      u"unit U;\n"                           // 0
      u"\n"                                  // 1
      u"interface\n"                         // 2
      u"\n"                                  // 3
      u"type\n"                              // 4
      u"  TA = class\n"                      // 5
      u"  public\n"                          // 6
      u"    procedure Alpha(N: Integer);\n"  // 7
      u"  end;\n"                            // 8
      u"\n"                                  // 9
      u"implementation\n"                    // 10
      u"\n"                                  // 11
      u"procedure TA.Alpha(N: Integer);\n"   // 12
      u"var\n"                               // 13
      u"  S: string;\n"                      // 14
      u"begin\n"                             // 15
      u"  Compute(1, 'abc', N);\n"           // 16
      u"  S := Describe(N, 2.5);\n"          // 17
      u"  Total := N * 2;\n"                 // 18
      u"end;\n"                              // 19
      u"\n"                                  // 20
      u"end.\n");
  TScriptedEntityDialog::script = nullptr;
  auto has = [&](const std::string& line) { return IndexOf(line) < static_cast<int>(Lines().size()); };
  // The call stands alone, so a procedure is made. The literal 1 gives "Value: Integer", 'abc'
  // gives a const string with the numbered name Value1, and the variable N passes on its own name
  // and type.
  Caret(16, 4);  // inside "Compute"
  editor_->AddMemberToClass(&Class("TA"), ckMethod, u"");
  EXPECT_TRUE(has("    procedure Compute(Value: Integer; const Value1: string; N: Integer);")) << Text();
  // The earlier declaration and body have moved the text, so the line is searched for again. Here
  // the call is assigned to S, so the method becomes a function with the type of S, string, and
  // 2.5 gives an Extended parameter.
  Caret(IndexOf("  S := Describe(N, 2.5);"), 7);  // on "Describe"
  editor_->AddMemberToClass(&Class("TA"), ckMethod, u"");
  EXPECT_TRUE(has("    function Describe(N: Integer; Value: Extended): string;")) << Text();
  // Total is declared nowhere, so its type comes from the right-hand side: N is an Integer, and N
  // * 2 stays one.
  Caret(IndexOf("  Total := N * 2;"), 2);
  editor_->AddMemberToClass(&Class("TA"), ckField, u"");
  EXPECT_TRUE(has("    Total: Integer;")) << Text();
}

}  // namespace
}  // namespace qor

namespace qor {
namespace {

// Keeps the order in which the property list is delivered, so a caller that compares whole lists
// also depends on that order.
std::vector<std::string> PublishedNames(const TClassInfo& info) {
  std::vector<std::string> names;
  for (const TPropInfo* prop : GetPropList(info, tkDefaultKinds)) names.push_back(ToUtf8(prop->name));
  return names;
}

TEST(RavonEditorOptionsTest, DefaultsAndPublishedProperties) {
  TQorPascalEditorOptions options;
  EXPECT_TRUE(options.PasteClassInsertsType());
  EXPECT_EQ(options.RemoveModuleFromImplUses(), afmConfirm);
  EXPECT_EQ(options.Language(), TSourceLanguageKind::lanPascal);
  const std::vector<std::string> names = PublishedNames(options.PublishedClassInfo());
  // Only membership is tested, so further published properties do not break this check. The list
  // of the rename options below is compared as a whole and has to be extended with each new
  // property there.
  for (const char* name : {"PasteClassInsertsType", "RemoveModuleFromImplUses", "InsertMembersSorted", "WrapMargin"})
    EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
  String value;
  ASSERT_TRUE(GetPublishedProp(&options, u"RemoveModuleFromImplUses", value));
  EXPECT_EQ(ToUtf8(value), "afmConfirm");

  TQorIntelliReplaceOptions rename;
  EXPECT_EQ(rename.MethodRenameScope(), mrsClass);
  EXPECT_EQ(rename.PropertyRenameScope(), mrsClass);
  EXPECT_TRUE(rename.RenameClassInUnit());
  EXPECT_TRUE(rename.RenameFieldInMethods());
  EXPECT_TRUE(rename.RenameFieldInPropAccess());
  EXPECT_TRUE(rename.IncludeProlog());
  EXPECT_EQ(PublishedNames(rename.PublishedClassInfo()),
            (std::vector<std::string>{"IncludeProlog", "MethodRenameScope", "ParamRenameMode", "PlainText",
                                      "PropertyRenameScope", "RenameClassInUnit", "RenameDefaultNames",
                                      "RenameFieldInMethods", "RenameFieldInPropAccess"}));
  // One process-wide object until it is freed.
  TQorIntelliReplaceOptions& shared = PascalIntelliReplaceOptions();
  EXPECT_EQ(&shared, &PascalIntelliReplaceOptions());
}

TEST(RavonEditorOptionsTest, TheRegisteredClassOfPascal) {
  // Emptied before registering so that an options object made earlier in the process cannot answer
  // the lookup. The cleanup at the end keeps this registration from reaching later tests.
  FreeEditorOptions();
  RegisterQorPascalEditorOptions();
  EXPECT_NE(dynamic_cast<TQorPascalEditorOptions*>(&EditorOptionsFor(TSourceLanguageKind::lanPascal)), nullptr);
  UnregisterPascalEditorOptions();
  FreeEditorOptions();
}

class RavonEditorOptionsStoreTest : public test::ConfigStoreFixture {
 protected:
  RavonEditorOptionsStoreTest() : ConfigStoreFixture(u"Software\\QorTest\\RavonEditor") {}
};

// The values saved are chosen against the defaults, for example afmDisabled instead of afmConfirm
// and mrsModule instead of mrsClass. A property that was not stored would come back with its
// default and be noticed.
TEST_P(RavonEditorOptionsStoreTest, TheOptionsSurviveASaveAndALoad) {
  TQorPascalEditorOptions saved;
  saved.SetPasteClassInsertsType(false);
  saved.SetRemoveModuleFromImplUses(afmDisabled);
  saved.SetInsertMembersSorted(false);
  TQorIntelliReplaceOptions rename;
  rename.SetMethodRenameScope(mrsModule);
  rename.SetPropertyRenameScope(mrsNone);
  rename.SetRenameClassInUnit(false);
  rename.SetRenameFieldInMethods(false);
  rename.SetRenameFieldInPropAccess(false);
  auto store = Open();
  saved.Save(*store, u"Pascal");
  store->WriteObject(&rename, u"Pascal\\Rename");
  // The first store is given up and opened again, so the values read below come from what was
  // written and not from the object that wrote them.
  store = Reopen(std::move(store));
  // Read as raw strings, which fixes the stored form: enumeration values are kept by name, not by
  // number. Renaming such a value would make existing settings unreadable.
  EXPECT_EQ(ToUtf8(store->Store().ReadString(u"Pascal", u"RemoveModuleFromImplUses", u"")), "afmDisabled");
  EXPECT_EQ(ToUtf8(store->Store().ReadString(u"Pascal\\Rename", u"MethodRenameScope", u"")), "mrsModule");
  // New objects are loaded, as the saved ones would pass every check below even if loading did
  // nothing.
  TQorPascalEditorOptions loaded;
  loaded.Load(*store, u"Pascal");
  EXPECT_FALSE(loaded.PasteClassInsertsType());
  EXPECT_EQ(loaded.RemoveModuleFromImplUses(), afmDisabled);
  EXPECT_FALSE(loaded.InsertMembersSorted());
  TQorIntelliReplaceOptions back;
  store->ReadObject(&back, u"Pascal\\Rename");
  EXPECT_EQ(back.MethodRenameScope(), mrsModule);
  EXPECT_EQ(back.PropertyRenameScope(), mrsNone);
  EXPECT_FALSE(back.RenameClassInUnit());
  EXPECT_FALSE(back.RenameFieldInMethods());
  EXPECT_FALSE(back.RenameFieldInPropAccess());
}

// Runs the same round trip against the ini file and the registry, so both have to accept the
// nested path Pascal\Rename and the stored names.
INSTANTIATE_TEST_SUITE_P(Stores, RavonEditorOptionsStoreTest,
                         testing::Values(test::Backend::Ini, test::Backend::Registry), test::BackendName);

}  // namespace
}  // namespace qor
