// Copy and paste through the concrete Pascal editor, checked by compiling
// the results with fpc -Mdelphi: members copies, members and routines
// pasted into a class, classes and module copies imported into a unit (the
// taken names renamed), the refusals, a paste that fails part way, and class
// copies out of real Free Pascal units pasted into an empty unit.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "codemodel/model/items/ClassItems.h"
#include "codemodel/model/items/CodeItem.h"
#include "codemodel/model/items/MemberItems.h"
#include "codemodel/model/items/ModuleItem.h"
#include "editing/core/ModuleEditor.h"
#include "editing/entities/EntityTransfer.h"
#include "editing/pascal/editor/RavonEditor.h"
#include "editing/pascal/operations/paste/RavonPaste.h"
#include "editing/records/EntityClipboard.h"
#include "foundation/core/QoExceptions.h"
#include "platform/rtl/text/String.h"
#include "tests/editing/PascalEditorFixture.h"
#include "tests/editing/RavonEditorFixture.h"
#include "tests/support/FpcUnitSample.h"
#include "tests/support/TestSupport.h"

namespace qor {
namespace {

// The members lean on each other in ways the tests use: Step needs FCount and FTotal, Count reads
// FCount, Text needs SysUtils for IntToStr, and Show needs both the implementation-only THidden
// and the routine Square. Twice and Square use nothing but their parameter, so they compile in any
// class. A change here can turn a copy that compiles alone into one that does not.
constexpr const char* kSource =
    "unit Source;\n"
    "\n"
    "interface\n"
    "\n"
    "uses\n"
    "  SysUtils;\n"
    "\n"
    "type\n"
    "  TCounter = class\n"
    "  private\n"
    "    FCount: Integer;\n"
    "    class var FTotal: Integer;\n"
    "  public\n"
    "    // steps on\n"
    "    procedure Step(ABy: Integer);\n"
    "    function Twice(AValue: Integer): Integer;\n"
    "    function Text: string;\n"
    "    property Count: Integer read FCount;\n"
    "  end;\n"
    "\n"
    "  TSecond = class\n"
    "  public\n"
    "    procedure Show;\n"
    "  end;\n"
    "\n"
    "function Square(AValue: Integer): Integer;\n"
    "\n"
    "implementation\n"
    "\n"
    "type\n"
    "  THidden = record\n"
    "    A: Integer;\n"
    "  end;\n"
    "\n"
    "procedure TCounter.Step(ABy: Integer);\n"
    "begin\n"
    "  Inc(FCount, ABy);\n"
    "  Inc(FTotal);\n"
    "end;\n"
    "\n"
    "function TCounter.Twice(AValue: Integer): Integer;\n"
    "begin\n"
    "  Result := AValue * 2;\n"
    "end;\n"
    "\n"
    "function TCounter.Text: string;\n"
    "begin\n"
    "  Result := IntToStr(FCount);\n"
    "end;\n"
    "\n"
    "procedure TSecond.Show;\n"
    "var\n"
    "  H: THidden;\n"
    "begin\n"
    "  H.A := Square(2);\n"
    "  WriteLn(H.A);\n"
    "end;\n"
    "\n"
    "function Square(AValue: Integer): Integer;\n"
    "begin\n"
    "  Result := AValue * AValue;\n"
    "end;\n"
    "\n"
    "end.\n";

// There is no uses clause, so whatever is pasted here has to compile with System alone or bring
// its units along. The tests search for exact runs of this text, indentation included, so a change
// of layout here breaks their expectations.
constexpr const char* kTarget =
    "unit Target;\n"
    "\n"
    "interface\n"
    "\n"
    "type\n"
    "  TTarget = class\n"
    "  private\n"
    "    FName: string;\n"
    "  public\n"
    "    procedure Hello;\n"
    "  end;\n"
    "\n"
    "  IShape = interface\n"
    "    procedure Draw;\n"
    "  end;\n"
    "\n"
    "implementation\n"
    "\n"
    "procedure TTarget.Hello;\n"
    "begin\n"
    "  FName := 'x';\n"
    "end;\n"
    "\n"
    "end.\n";

// The unit is named Target like the one above, so results pasted into either are compiled as
// target.pas.
constexpr const char* kEmpty = "unit Target;\n\ninterface\n\nimplementation\n\nend.\n";

// Tests here follow one pattern: load a unit, take a copy as a string list, load another unit,
// paste the list into it, then read Text() and mostly compile it. The string list is what survives
// the second Load, so anything else needed from the first unit must be saved before it.
class RavonPasteFpcTest : public test::RavonEditorTest {
 protected:
  // The item of that name among the module's children and theirs.
  TCodeItem* Item(const char* name) const {
    const String wanted = FromUtf8(name);
    for (int i = 0; i < model_->GetChildCount(); ++i) {
      // A match directly under the module wins over one inside an earlier child only if it comes
      // first, since each child is checked together with its own children before the next. Method
      // implementations are passed over, so a method name gives the declaration in its class:
      // "Step" is found as a child of TCounter, not as the body below.
      TCodeItem* child = model_->GetChild(i);
      if (child->Name() == wanted && child->Kind() != ckMethodImpl) return child;
      if (TCodeItem* inner = child->FindChild(wanted); inner != nullptr && IsClassLikeKind(child->Kind())) return inner;
    }
    // A misspelt name ends the test here instead of handing a null item on to the copy.
    throw std::runtime_error(std::string("no item ") + name);
  }
  TCodeItem* Uses() const {
    for (int i = 0; i < model_->GetChildCount(); ++i) {
      if (model_->GetChild(i)->Kind() == ckUses) return model_->GetChild(i);
    }
    throw std::runtime_error("no uses clause");
  }
  // The edited text compiled as its unit (file name); fpc's messages on
  // failure.
  void ExpectCompiles(const std::string& name, const std::string& what) { ExpectTextCompiles(name, Text(), what); }
  // The counter gives each compile a folder of its own, so a test that builds source.pas and then
  // target.pas does so in folders 1 and 2 and neither sees the other's output. An empty ppu path
  // means the compile failed; the check does not stop the test.
  void ExpectTextCompiles(const std::string& name, const std::string& text, const std::string& what) {
    std::string output;
    const std::string ppu =
        test::CompileUnitText(dir_.File(std::to_string(++compiles_)), name, text, dir_.Path(), &output);
    EXPECT_FALSE(ppu.empty()) << what << "\n" << output << "\n" << text;
  }
  static std::string Body(const TStringList& copy) {
    std::string text;
    // Starts at 1 to drop the marker line that says what kind of copy it is; what remains is plain
    // Pascal beginning with the unit line.
    for (int i = 1; i < copy.Count(); ++i) text += ToUtf8(copy.Get(i)) + "\n";
    return text;
  }
  static size_t Count(const std::string& text, const std::string& part) {
    size_t count = 0;
    // The search resumes one character after each hit, so overlapping occurrences would each
    // count.
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
  }
  void SetUp() override {
    test::RavonEditorTest::SetUp();
    // The check covers the whole fixture, so it also applies to the tests that only compare text
    // and never run the compiler.
    if (test::FindProgram("fpc").empty()) QOR_SKIP_MISSING() << "fpc not found (package fpc)";
  }

  test::TempDir dir_;
  int compiles_ = 0;
};

TEST_F(RavonPasteFpcTest, AMembersCopyIsAWrapperUnitWithTheClassAndItsMethods) {
  Load(FromUtf8(kSource));
  TStringList copy;
  // The four items are complete in themselves: Step changes FCount and FTotal, and Count reads
  // FCount. That is why the copy can be compiled alone at the end; without either field it could
  // not.
  CopyEntitiesToStrings(*editor_, eckMembers, &Class("TCounter"), copy,
                        {Item("FCount"), Item("FTotal"), Item("Step"), Item("Count")});
  ASSERT_GT(copy.Count(), 2);
  EXPECT_EQ(copy.Get(0), u"//ViDEZ:MEMBERSCOPY");
  EXPECT_EQ(copy.Get(1), u"unit _Qo_Copy_Buffer_;");
  const std::string body = Body(copy);
  EXPECT_NE(body.find("type\n  TCounter = class\n  private\n    FCount: Integer;\n    class var FTotal: Integer;\n"),
            std::string::npos)
      << body;
  EXPECT_NE(body.find("  public\n    // steps on\n    procedure Step(ABy: Integer);\n    property Count"),
            std::string::npos)
      << body;
  EXPECT_NE(body.find("implementation\n\nprocedure TCounter.Step(ABy: Integer);\nbegin\n"), std::string::npos) << body;
  // Covers the declaration and the body at once, since neither may appear for a member that was
  // not chosen.
  EXPECT_EQ(body.find("Twice"), std::string::npos) << body;
  EXPECT_EQ(copy.Get(copy.Count() - 1), u"end.");
  // The file carries the wrapper unit's name in lower case, and the body is compiled without any
  // of the source unit beside it.
  ExpectTextCompiles("_qo_copy_buffer_.pas", body, "the members copy alone");
}

TEST_F(RavonPasteFpcTest, MembersCopiedIntoAnotherClassKeepBothUnitsCompiling) {
  Load(FromUtf8(kSource));
  // Saved now because the Load of the target replaces the editor's text, while the source is
  // compiled only at the end of the test.
  const std::string source = Text();
  TStringList copy;
  CopyEntitiesToStrings(*editor_, eckMembers, &Class("TCounter"), copy,
                        {Item("FCount"), Item("FTotal"), Item("Step"), Item("Count")});
  EXPECT_EQ(Text(), source);
  Load(FromUtf8(kTarget));
  TClassItem& target = Class("TTarget");
  // The item is the member the paste was made on and the container is the class around it; other
  // tests pass the class for both.
  editor_->PasteText(target.FindChild(u"Hello"), &target, nullptr, copy);
  // FTotal arrives in a class var block of its own after the plain fields. In Pascal such a block
  // runs on until the next section keyword, so a plain field written below it would become a class
  // variable too.
  const std::string text = Text();
  // Each at its visibility, the fields before the methods.
  EXPECT_NE(
      text.find("  private\n    FCount: Integer;\n    FName: string;\n  class var\n    FTotal: Integer;\n  public\n"),
      std::string::npos)
      << text;
  EXPECT_NE(text.find("    procedure Hello;\n    // steps on\n    procedure Step(ABy: Integer);\n"), std::string::npos)
      << text;
  EXPECT_NE(text.find("    property Count: Integer read FCount;\n  end;"), std::string::npos) << text;
  // Only the class name in the header changes, from TCounter.Step to TTarget.Step; the body is
  // carried over as it was.
  EXPECT_NE(text.find("procedure TTarget.Step(ABy: Integer);\nbegin\n  Inc(FCount, ABy);\n  Inc(FTotal);\nend;"),
            std::string::npos)
      << text;
  ExpectTextCompiles("source.pas", source, "the source");
  ExpectCompiles("target.pas", "the target with the members");
}

TEST_F(RavonPasteFpcTest, AMethodCutFromOneClassAndPastedIntoAnotherKeepsBothCompiling) {
  Load(FromUtf8(kSource));
  TStringList cut;
  TEntityList list{Item("Twice")};
  TransferEntitiesToStrings(*editor_, eckMembers, &Class("TCounter"), cut, list);
  // The name stands in the source only in the declaration and the implementation header, so its
  // absence shows that the cut removed both.
  EXPECT_EQ(Text().find("Twice"), std::string::npos) << Text();
  ExpectCompiles("source.pas", "the source without the method");
  Load(FromUtf8(kTarget));
  TClassItem& target = Class("TTarget");
  editor_->PasteText(&target, &target, nullptr, cut);
  EXPECT_NE(Text().find("function TTarget.Twice(AValue: Integer): Integer;\nbegin\n  Result := AValue * 2;\nend;"),
            std::string::npos)
      << Text();
  ExpectCompiles("target.pas", "the target with the method");
}

TEST_F(RavonPasteFpcTest, AModuleCopyImportsTypesRoutinesAndUsesIntoAnEmptyUnit) {
  Load(FromUtf8(kSource));
  TStringList copy;
  // All five are needed for the result to compile: TSecond.Show uses THidden and Square, and
  // TCounter.Text needs the uses clause for IntToStr.
  CopyEntitiesToStrings(*editor_, eckModule, model_, copy,
                        {Uses(), Item("TCounter"), Item("TSecond"), Item("THidden"), Item("Square")});
  Load(FromUtf8(kEmpty));
  editor_->PasteText(model_, model_, nullptr, copy);
  const std::string text = Text();
  // The two classes share one "type" line; the private record has its own.
  EXPECT_EQ(Count(text, "type\n"), 2u) << text;
  EXPECT_NE(text.find("type\n  TCounter = class"), std::string::npos) << text;
  EXPECT_NE(text.find("  end;\n\n  TSecond = class"), std::string::npos) << text;
  // Pascal wants a type declared before its use, and Show has a local variable of THidden, so the
  // record must land above that body.
  EXPECT_LT(text.find("THidden = record"), text.find("procedure TSecond.Show;")) << text;
  EXPECT_LT(text.find("TSecond = class"), text.find("function Square(AValue: Integer): Integer;")) << text;
  EXPECT_NE(text.find("SysUtils"), std::string::npos) << text;
  ExpectCompiles("target.pas", "the module copy in an empty unit");
}

TEST_F(RavonPasteFpcTest, AClassPastedOntoAModuleThatHasItsNameIsRenamed) {
  Load(FromUtf8(kSource));
  TStringList copy;
  CopyEntitiesToStrings(*editor_, eckClass, model_, copy, {Item("TCounter")});
  // Pasted back into the unit it came from, so TCounter is taken and the copy becomes TCounter1.
  // The uses clause need not be copied, as the unit already has SysUtils for Text.
  editor_->PasteText(model_, model_, nullptr, copy);
  const std::string text = Text();
  EXPECT_NE(text.find("  TCounter1 = class\n"), std::string::npos) << text;
  EXPECT_NE(text.find("procedure TCounter1.Step(ABy: Integer);"), std::string::npos) << text;
  EXPECT_NE(text.find("function TCounter1.Text: string;"), std::string::npos) << text;
  // The search text ends right after "class", and "TCounter1" does not match it, so one hit means
  // the original kept its name and was not doubled.
  EXPECT_EQ(Count(text, "  TCounter = class\n"), 1u) << text;
  ExpectCompiles("source.pas", "the unit with the renamed copy");
}

TEST_F(RavonPasteFpcTest, AnOverloadOfAnotherSignatureIsPastedBesideTheMethod) {
  std::string overloaded = kTarget;
  // 16 is the length of "procedure Hello;". The implementation header reads "procedure
  // TTarget.Hello;" and does not match, so only the declaration gains the directive, which both
  // methods need in order to share a name.
  overloaded.replace(overloaded.find("procedure Hello;"), 16, "procedure Hello; overload;");
  Load(FromUtf8(overloaded));
  TStringList routine;
  // A procedure copy is the bare routine below its marker, with no wrapper unit. The body assigns
  // FName, which resolves only once the routine has become a method of TTarget.
  routine.SetText(u"//ViDEZ:PROCEDURECOPY\nprocedure Hello(A: Integer); overload;\nbegin\n  FName := 'y';\nend;\n");
  TClassItem& target = Class("TTarget");
  editor_->PasteText(&target, &target, nullptr, routine);
  const std::string text = Text();
  // Not public: the copy has no interface section.
  EXPECT_NE(
      text.find(
          "    FName: string;\n    procedure Hello(A: Integer); overload;\n  public\n    procedure Hello; overload;\n"),
      std::string::npos)
      << text;
  // The overload directive stays on the declaration and is left off the implementation header.
  EXPECT_NE(text.find("procedure TTarget.Hello(A: Integer);\nbegin\n  FName := 'y';\nend;"), std::string::npos) << text;
  ExpectCompiles("target.pas", "the overload beside the method");
}

TEST_F(RavonPasteFpcTest, RoutinesPastedIntoAClassBecomeMethods) {
  Load(FromUtf8(kSource));
  TStringList copy;
  CopyEntitiesToStrings(*editor_, eckModule, model_, copy, {Item("Square")});
  Load(FromUtf8(kTarget));
  TClassItem& target = Class("TTarget");
  // The copy is a module copy, but the only thing in it is a routine, and the paste goes to a
  // class. Square had an interface declaration in its unit, and it arrives as a public method.
  editor_->PasteText(target.FindChild(u"Hello"), &target, nullptr, copy);
  const std::string text = Text();
  EXPECT_NE(text.find("  public\n    procedure Hello;\n    function Square(AValue: Integer): Integer;\n  end;"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("function TTarget.Square(AValue: Integer): Integer;\nbegin\n  Result := AValue * AValue;\nend;"),
            std::string::npos)
      << text;
  ExpectCompiles("target.pas", "the routine as a method");
}

TEST_F(RavonPasteFpcTest, RefusedPastesLeaveTheTextAsItWas) {
  Load(FromUtf8(kSource));
  TStringList classCopy;
  CopyEntitiesToStrings(*editor_, eckClass, model_, classCopy, {Item("TSecond")});
  TStringList fields;
  CopyEntitiesToStrings(*editor_, eckMembers, &Class("TCounter"), fields, {Item("FCount")});
  TStringList procedures;
  procedures.SetText(u"//ViDEZ:PROCEDURECOPY\nprocedure X;\nbegin\nend;\n");
  Load(FromUtf8(kTarget));
  TClassItem& shape = Class("IShape");
  // The item and container pointers belong to the model of the target, so the cases are built
  // after its Load, while the three copies were made before it.
  struct Case {
    const char* what;
    bool insertTypes;
    TCodeItem* item;
    TCodeItem* container;
    const TStringList* lines;
    String message;
  };
  // The type import is on in the last two cases, so their refusals must come from the target
  // itself: an interface holds no fields, and a routine pasted onto a method would become local to
  // it, for which Draw has no body.
  const Case cases[] = {
      {"a class copy onto the module without type import", false, model_, model_, &classCopy, kNothingFoundToInsert},
      {"only a field into an interface", true, &shape, &shape, &fields, kNoMembersToInsert},
      {"procedures into an interface method", true, shape.FindChild(u"Draw"), &shape, &procedures,
       u"Cannot paste local procedures in Draw"},
  };
  const std::string before = Text();
  for (const Case& c : cases) {
    options_.SetPasteClassInsertsType(c.insertTypes);
    TStringList lines;
    // Each paste gets its own list, so nothing it does to the lines reaches a later use; classCopy
    // is pasted again after the loop.
    lines.Assign(*c.lines);
    try {
      editor_->PasteText(c.item, c.container, nullptr, lines);
      // Reached only when the paste returned normally. An exception of another type is not caught
      // here and ends the test.
      ADD_FAILURE() << c.what << ": no refusal";
    } catch (const EQoToolsException& e) {
      EXPECT_EQ(e.Message(), c.message) << c.what;
    }
    EXPECT_EQ(Text(), before) << c.what;
  }
  // With the type import on, the same class copy goes in.
  options_.SetPasteClassInsertsType(true);
  // Shows that the option, not the copy, caused the first refusal. Only the text is checked:
  // TSecond.Show uses THidden and Square, which this unit lacks.
  editor_->PasteText(model_, model_, nullptr, classCopy);
  EXPECT_NE(Text().find("  TSecond = class\n"), std::string::npos) << Text();
}

// Names the target class has already: a method, and a field in another
// case; a routine of a method's name that is not an overload of it. Each
// pasted member takes the first free number, its uses in the pasted bodies
// follow.
TEST_F(RavonPasteFpcTest, MembersAndRoutinesOfNamesTheClassHasArePastedWithANumber) {
  TStringList takenMembers;
  takenMembers.SetText(
      u"//ViDEZ:MEMBERSCOPY\nunit _Qo_Copy_Buffer_;\ninterface\ntype\n  TX = class\n  public\n    Other: Integer;\n"
      u"    function Hello: Integer;\n  end;\nimplementation\nfunction TX.Hello: Integer;\nbegin\n  Result := "
      u"1;\nend;\n"
      u"end.\n");
  TStringList takenField;
  takenField.SetText(
      u"//ViDEZ:MEMBERSCOPY\nunit _Qo_Copy_Buffer_;\ninterface\ntype\n  TX = class\n  private\n    fname: Integer;\n"
      u"  end;\nimplementation\nend.\n");
  TStringList takenRoutine;
  takenRoutine.SetText(u"//ViDEZ:PROCEDURECOPY\nprocedure Hello(A: Integer); overload;\nbegin\nend;\n");
  struct Case {
    const char* what;
    const TStringList* lines;
    std::vector<std::string> parts;
  };
  // The unit pasted into has a parameterless procedure Hello without the overload directive and a
  // field FName. So "Other" is free and stays, Hello becomes Hello1, and fname clashes because
  // Pascal ignores case, yet keeps its own spelling as fname1. The overload directive on the
  // pasted routine alone is not enough for the two to share the name.
  const Case cases[] = {
      {"a method of a name the class has",
       &takenMembers,
       {"  public\n    Other: Integer;\n    procedure Hello;\n    function Hello1: Integer;\n  end;",
        "function TTarget.Hello1: Integer;\nbegin\n  Result := 1;\nend;"}},
      {"a field of a name the class has, in other case",
       &takenField,
       {"  private\n    FName: string;\n    fname1: Integer;\n  public\n"}},
      {"an overload of a method that is none",
       &takenRoutine,
       {"    procedure Hello1(A: Integer); overload;\n", "procedure TTarget.Hello1(A: Integer);\nbegin\nend;"}},
  };
  for (const Case& c : cases) {
    // A fresh unit for each case, so an earlier Hello1 cannot push the next one to Hello2; the
    // class is looked up again because the Load comes first.
    Load(FromUtf8(kTarget));
    TClassItem& target = Class("TTarget");
    TStringList lines;
    lines.Assign(*c.lines);
    editor_->PasteText(&target, &target, nullptr, lines);
    for (const std::string& part : c.parts) EXPECT_NE(Text().find(part), std::string::npos) << c.what << "\n" << Text();
    ExpectCompiles("target.pas", c.what);
  }
}

// An editor whose pastes fail after they have written.
class TFailingRavonEditor : public TRavonEditor {
 public:
  using TRavonEditor::TRavonEditor;
  // The base does its work first and the exception follows, so by then the text has been written
  // to and there is something to undo. Throwing at the start would test nothing but a refusal.
  void ImportDeclarations(TStrings& lines, bool asFragment) override {
    TRavonEditor::ImportDeclarations(lines, asFragment);
    throw EQoToolsException(u"failed after the import");
  }
  void PasteProcedures(TClassItem* classItem, TStrings& lines, bool asLocal) override {
    TRavonEditor::PasteProcedures(classItem, lines, asLocal);
    throw EQoToolsException(u"failed after the methods");
  }
};

TEST_F(RavonPasteFpcTest, APasteThatFailsPartWayPutsTheTextBack) {
  Load(FromUtf8(kSource));
  TStringList copy;
  CopyEntitiesToStrings(*editor_, eckModule, model_, copy, {Uses(), Item("TCounter"), Item("Square")});
  Load(FromUtf8(kTarget));
  // Swapped in after both Loads, over the same model and sync object, so the copy was made by the
  // ordinary editor. The new one has to be given the view and the options before it can stand in
  // for the old.
  editor_ = std::make_unique<TFailingRavonEditor>(model_, sync_.get());
  editor_->SetEditorInterface(&view_);
  editor_->SetOptions(options_);
  const std::string before = Text();
  TClassItem& target = Class("TTarget");
  const struct {
    const char* what;
    TCodeItem* item;
    TCodeItem* container;
  } cases[] = {{"the import", model_, model_}, {"the methods", &target, &target}};
  for (const auto& c : cases) {
    TStringList lines;
    lines.Assign(copy);
    EXPECT_THROW(editor_->PasteText(c.item, c.container, nullptr, lines), EQoToolsException) << c.what;
    // The text must match exactly after each failure, which also gives the second case the same
    // starting point as the first.
    EXPECT_EQ(Text(), before) << c.what;
  }
}

// Class copies out of real units: wherever a class copied with the unit's
// uses clauses makes a wrapper unit that compiles alone (the class needs
// nothing else of its unit), the same copy pasted into an empty unit
// compiles too.
TEST_F(RavonPasteFpcTest, ClassesOfRealUnitsPastedIntoAnEmptyUnitCompile) {
  std::vector<std::string> candidates;
  const std::string missing = test::FpcSampleMissing(candidates);
  if (!missing.empty()) QOR_SKIP_MISSING() << missing;
  constexpr int kWanted = static_cast<int>(test::SampleSize(15));
  constexpr size_t kUnits = 100;
  test::TempDir work;
  size_t next = 0;
  int checked = 0;
  std::map<std::string, int> skipped;
  test::SampleUnit unit;
  // Drawing the next unit comes last in the condition, so no further unit is looked for once
  // enough classes are checked or the cap on units is reached.
  for (size_t units = 0;
       units < kUnits && checked < kWanted && test::NextCompilingSampleUnit(candidates, next, work, unit); ++units) {
    Load(unit.text);
    TEntityList uses;
    for (int i = 0; i < model_->GetChildCount(); ++i) {
      // Takes the clauses of both sections, where a unit has two.
      if (model_->GetChild(i)->Kind() == ckUses) uses.push_back(model_->GetChild(i));
    }
    for (TClassItem* cls : test::TopLevelClasses(*model_, TCodeItems{ckClass, ckRecord, ckInterface})) {
      if (checked >= kWanted) break;
      // A class has to be visible outside its unit and stand directly in the module; nested ones
      // are counted as skipped.
      if (!kInterfaceSectionVisibilities.Contains(cls->Visibility()) || cls->Parent() != model_) {
        ++skipped["not a public class of the module"];
        continue;
      }
      TEntityList list = uses;
      list.push_back(cls);
      TStringList copy;
      CopyEntitiesToStrings(*editor_, eckClass, model_, copy, list);
      std::string output;
      // Named by the class's line, so several classes tried from one unit get separate folders.
      const std::string folder = unit.folder + "/" + std::to_string(cls->LineNr());
      // This compile is a filter and not a check: a class that fails it depends on more of its
      // unit, and is counted and passed over.
      if (test::CompileUnitText(folder + "/copy", "_qo_copy_buffer_.pas", Body(copy), unit.includeDir, &output)
              .empty()) {
        ++skipped["needs more of its unit"];
        continue;
      }
      // What must arrive: the class's declaration line and the first line
      // of each of its method implementations.
      std::vector<std::string> expected{ToUtf8(strings_.Get(cls->LineNr()))};
      TCodeItem::TCodeItemList implementations;
      cls->CollectMethodImplementations(implementations);
      for (const TCodeItem* impl : implementations) {
        // A negative line means the implementation has no place in the text. The lines are read
        // here, before the empty unit is loaded, because that replaces the text they come from.
        if (impl->LineNr() >= 0) expected.push_back(ToUtf8(strings_.Get(impl->LineNr())));
      }
      // Pasted by an editor of its own over an empty unit.
      test::RavonEditorTest::Load(FromUtf8(kEmpty));
      editor_->PasteText(model_, model_, nullptr, copy);
      const std::string pasted = Text();
      const std::string ppu = test::CompileUnitText(folder + "/paste", "target.pas", pasted, unit.includeDir, &output);
      EXPECT_FALSE(ppu.empty()) << unit.name << " line " << folder << "\n" << output << "\n" << pasted;
      // The lines are expected unchanged, since no name is taken in an empty unit and nothing
      // needs a number. The added line break keeps a longer line with the same beginning from
      // matching.
      for (const std::string& line : expected) EXPECT_NE(pasted.find(line + "\n"), std::string::npos) << line;
      ++checked;
      break;  // one class of each unit: the editor now edits the empty unit
    }
  }
  // The loops stop at kWanted, so this fails only when the sample or the cap on units runs out
  // first; the counts of skipped classes then tell why.
  EXPECT_GE(checked, kWanted) << "classes checked: " << checked << test::CountsText(skipped);
}

}  // namespace
}  // namespace qor
