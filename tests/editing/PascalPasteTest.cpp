// Pascal entity copy, paste and import on small units: what a copy of local
// routines and of classes writes, which entries a copy or a deletion takes,
// and where pasted text goes in a module or a routine. The units the pastes
// make are compiled with fpc -Mdelphi where it is installed.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "codemodel/model/items/ClassItems.h"
#include "codemodel/model/items/CodeItem.h"
#include "codemodel/model/items/MemberItems.h"
#include "codemodel/model/items/ModuleItem.h"
#include "editing/entities/EntityTransfer.h"
#include "editing/pascal/editor/PascalCopyBuffer.h"
#include "editing/pascal/editor/PascalModuleEditor.h"
#include "editing/pascal/operations/paste/PascalPaste.h"
#include "editing/records/EntityClipboard.h"
#include "foundation/core/QoExceptions.h"
#include "foundation/text/TextStreams.h"
#include "platform/rtl/text/String.h"
#include "tests/editing/PascalEditorFixture.h"
#include "tests/support/TestSupport.h"

namespace qor {
namespace {

using test::Unit;

// Outer has the local routines A and B, B its own local routine C.
constexpr const char* kLocals =
    "unit Locals;\n"
    "\n"
    "interface\n"
    "\n"
    "procedure Outer;\n"
    "procedure Other;\n"
    "\n"
    "implementation\n"
    "\n"
    "procedure Outer;\n"
    "\n"
    "  procedure A;\n"
    "  begin\n"
    "    WriteLn('a');\n"
    "  end;\n"
    "\n"
    "  procedure B;\n"
    "\n"
    "    procedure C;\n"
    "    begin\n"
    "    end;\n"
    "\n"
    "  begin\n"
    "    C;\n"
    "  end;\n"
    "\n"
    "begin\n"
    "  A;\n"
    "  B;\n"
    "end;\n"
    "\n"
    "procedure Other;\n"
    "begin\n"
    "end;\n"
    "\n"
    "end.\n";

// Two consecutive classes, an interface and a routine.
constexpr const char* kClasses =
    "unit Classes2;\n"
    "\n"
    "interface\n"
    "\n"
    "uses\n"
    "  SysUtils;\n"
    "\n"
    "type\n"
    "  TFirst = class\n"
    "  public\n"
    "    function Twice(AValue: Integer): Integer;\n"
    "  end;\n"
    "\n"
    "  TSecond = class\n"
    "  public\n"
    "    procedure Show;\n"
    "  end;\n"
    "\n"
    "  IShape = interface\n"
    "    procedure Draw;\n"
    "  end;\n"
    "\n"
    "function Square(AValue: Integer): Integer;\n"
    "\n"
    "implementation\n"
    "\n"
    "function TFirst.Twice(AValue: Integer): Integer;\n"
    "begin\n"
    "  Result := AValue * 2;\n"
    "end;\n"
    "\n"
    "procedure TSecond.Show;\n"
    "begin\n"
    "  WriteLn(IntToStr(Square(3)));\n"
    "end;\n"
    "\n"
    "function Square(AValue: Integer): Integer;\n"
    "begin\n"
    "  Result := AValue * AValue;\n"
    "end;\n"
    "\n"
    "end.\n";

// The smallest paste target: two empty sections and no uses clause. Pasted text can therefore be
// looked for directly behind "interface" or "implementation", and a result compiles only if it
// needs no other unit.
const String kEmptyUnit = Unit({"unit Target;", "", "interface", "", "implementation", "", "end."});

// A copy is held as plain lines in a TStringList, not as items of the model. That is why a test
// can copy from one loaded unit, load another and paste there, while item pointers have to be
// looked up again after a Load.
class PascalPasteTest : public test::PascalEditorTest {
 protected:
  void Edit(const std::function<void()>& f) {
    TEditTransaction transaction(*editor_);
    f();
  }
  // Takes the list before the output, the other way round from CopyEntitiesToStrings, so that a
  // call reads from source to result.
  void Copy(TEntityCopyKind kind, TCodeItem* container, const TEntityList& list, TStringList& copy) {
    CopyEntitiesToStrings(*editor_, kind, container, copy, list);
  }
  // Compares whole lines, indentation included: "    procedure C;" is counted only where it stands
  // behind exactly four blanks.
  static int CountLines(const TStrings& lines, const String& text) {
    int count = 0;
    for (int i = 0; i < lines.Count(); ++i) count += lines.Get(i) == text ? 1 : 0;
    return count;
  }
  // The lines, each ended by a line feed.
  static String Joined(const TStrings& lines) {
    // The last line gets a line feed too, so a pattern ending in "\n" can match at the end of the
    // text. A pattern that starts with "\n" cannot match the first line.
    String text;
    for (int i = 0; i < lines.Count(); ++i) text += lines.Get(i) + u"\n";
    return text;
  }
  // Searches the joined text, so one pattern can span several lines and pin down their order and
  // indentation at once.
  static bool Holds(const TStrings& lines, const char* text) {
    return Joined(lines).find(FromUtf8(text)) != String::npos;
  }
  // The edited text compiled as its unit; skipped without fpc.
  void ExpectCompiles(const std::string& unitName) {
    // Callers compare the text they are about to compile first, so those checks have already run
    // when a missing fpc ends this one.
    if (test::FindProgram("fpc").empty())
      QOR_SKIP_MISSING() << "fpc is not installed: the edited unit was not compiled";
    // Pascal names ignore case, so "target" serves as the file name for the unit Target. A second
    // call in one test writes over the same file.
    const std::string path = dir_.File(unitName + ".pas");
    test::WriteBytes(path, Text());
    std::string output;
    EXPECT_EQ(test::CompileWithFpc(dir_.Path(), path, {}, &output), 0) << output << "\n" << Text();
  }
  TCodeItem* Decl(const char* name) {
    // The interface declaration of a routine (the first one found).
    return Find(name, ckProcedure);
  }
  // Find yields the declaration of a routine that has one, and ImplRef leads from there to the
  // body, which is where local routines hang. A routine without such a link, such as a local one,
  // is returned itself; a name that is not found gives null.
  TProcItem* Impl(const char* name) {
    auto* proc = dynamic_cast<TProcItem*>(Find(name, ckProcedure));
    return proc != nullptr && proc->ImplRef() != nullptr ? proc->ImplRef() : proc;
  }
  test::TempDir dir_;
};

TEST_F(PascalPasteTest, LocalRoutinesCopyAsAProceduresCopyWithoutWrapper) {
  Load(FromUtf8(kLocals));
  TCodeItem* a = Find("A", ckProcedure);
  TCodeItem* b = Find("B", ckProcedure);
  TCodeItem* c = Find("C", ckProcedure);
  // C lies inside B, which is listed: it comes along once, with B.
  TStringList copy;
  // The kind asked for is eckModule, yet the marker expected below is PROCEDURECOPY: the entries
  // are local routines, and that decides the form of the copy.
  Copy(eckModule, Impl("Outer"), {a, b, c}, copy);
  ASSERT_GT(copy.Count(), 0);
  EXPECT_EQ(copy.Get(0), u"//ViDEZ:PROCEDURECOPY");
  EXPECT_FALSE(Holds(copy, "unit "));
  EXPECT_FALSE(Holds(copy, "implementation"));
  EXPECT_TRUE(Holds(copy, "  procedure A;\n  begin\n    WriteLn('a');\n  end;\n"));
  // Listing C as well as B could write it twice, which would make this 2; leaving it out of B's
  // text would make it 0.
  EXPECT_EQ(CountLines(copy, u"    procedure C;"), 1);
  // Without a list: the local routines of the routine.
  TStringList all;
  Copy(eckModule, Impl("Outer"), {}, all);
  ASSERT_GT(all.Count(), 0);
  EXPECT_EQ(all.Get(0), u"//ViDEZ:PROCEDURECOPY");
  EXPECT_TRUE(Holds(all, "  procedure B;"));
}

TEST_F(PascalPasteTest, ALocalRoutineWithTopLevelRoutinesIsReplacedInACopyButNotInADeletion) {
  Load(FromUtf8(kLocals));
  TCodeItem* a = Find("A", ckProcedure);
  TCodeItem* c = Find("C", ckProcedure);
  TCodeItem* other = Decl("Other");
  TCodeItem* outer = Decl("Outer");
  {
    // The list mixes levels: A is local to Outer, while Other stands at the top of the unit. A
    // module copy cannot hold A by itself, so the list has to change although the kind stays.
    TEntityList list{a, other};
    TEntityCopyKind kind = eckModule;
    AdjustCopyKind(list, kind);
    EXPECT_EQ(kind, eckModule);
    // The enclosing routine's declaration takes the local routine's place.
    EXPECT_EQ(list, (TEntityList{outer, other}));
  }
  {
    // A deletion takes what was listed, never the enclosing routine.
    TEntityList list{a, other};
    editor_->CheckDeleteEntities(list);
    EXPECT_EQ(list, (TEntityList{a, other}));
  }
  {
    // ... and only drops what goes with a listed routine anyway.
    TEntityList list{c, outer, other};
    // C is two levels down, in B within Outer. The listed Outer is the interface declaration, so
    // the check has to get from there to the body to see that C goes with it.
    editor_->CheckDeleteEntities(list);
    EXPECT_EQ(list, (TEntityList{outer, other}));
  }
  {
    // A class copy is never adjusted.
    TEntityList list{a, other};
    // The same list as in the first block, so the different outcome comes from the kind alone.
    TEntityCopyKind kind = eckClass;
    AdjustCopyKind(list, kind);
    EXPECT_EQ(kind, eckClass);
    EXPECT_EQ(list, (TEntityList{a, other}));
  }
}

TEST_F(PascalPasteTest, TwoConsecutiveClassesShareOneTypeLineAndBringTheirMethods) {
  Load(FromUtf8(kClasses));
  TStringList copy;
  Copy(eckClass, model_, {Find("TFirst", ckClass), Find("TSecond", ckClass)}, copy);
  ASSERT_GT(copy.Count(), 2);
  EXPECT_EQ(copy.Get(0), u"//ViDEZ:CLASSCOPY");
  EXPECT_EQ(copy.Get(1), u"unit _Qo_Copy_Buffer_;");
  EXPECT_EQ(CountLines(copy, u"type"), 1);
  const String text = Joined(copy);
  // The line feeds on both sides match the section keyword on a line of its own and not the word
  // inside other text.
  const size_t impl = text.find(u"\nimplementation\n");
  // Has to stop the test: npos is the largest size_t, so the "less than" check below would pass
  // for any text found if the section were absent.
  ASSERT_NE(impl, String::npos);
  EXPECT_LT(text.find(u"TSecond = class"), impl);
  EXPECT_GT(text.find(u"function TFirst.Twice"), impl);
  EXPECT_GT(text.find(u"procedure TSecond.Show;"), text.find(u"function TFirst.Twice"));
  // TSecond.Show calls Square, but a class copy brings the listed classes and their methods, not
  // the routines their bodies use. The call itself reads "Square(3)" and does not match this
  // pattern.
  EXPECT_EQ(text.find(u"function Square"), String::npos);
  EXPECT_EQ(copy.Get(copy.Count() - 1), u"end.");
}

TEST_F(PascalPasteTest, NamespaceAndEnumerationCopiesWriteNothing) {
  Load(FromUtf8(kClasses));
  for (TEntityCopyKind kind : {eckNamespace, eckEnum}) {
    TStringList out;
    TStringsText stream(&out, false);
    EXPECT_THROW(WritePascalCopyBuffer(kind, {Find("TFirst", ckClass)}, strings_, stream), EQoToolsException);
    // The exception alone would not tell whether a marker line had been written before the
    // refusal.
    EXPECT_EQ(out.Count(), 0);
  }
}

TEST_F(PascalPasteTest, AClassCopyOntoTheModuleIsImportedOrFindsNothingToInsert) {
  Load(FromUtf8(kClasses));
  // Both copies are taken while the source unit is loaded, because the items they are made from
  // belong to its model.
  TStringList classCopy;
  Copy(eckClass, model_, {Find("TFirst", ckClass)}, classCopy);
  TStringList moduleCopy;
  Copy(eckModule, model_, {Decl("Square")}, moduleCopy);
  Load(kEmptyUnit);
  const std::string before = Text();
  // A try block instead of EXPECT_THROW, because the message is compared too; ADD_FAILURE is
  // reached only if the paste returns normally.
  try {
    editor_->PasteText(model_, model_, nullptr, classCopy);
    ADD_FAILURE() << "no refusal";
  } catch (const EQoToolsException& e) {
    EXPECT_EQ(e.Message(), String(kNothingFoundToInsert));
  }
  EXPECT_EQ(Text(), before);

  // A module copy with a routine: declaration and implementation go in.
  editor_->PasteText(model_, model_, nullptr, moduleCopy);
  // The routine's header is the same in both sections, so the pattern includes the section keyword
  // to tell the declaration from the implementation checked next.
  EXPECT_NE(Text().find("interface\n\nfunction Square(AValue: Integer): Integer;\n"), std::string::npos) << Text();
  EXPECT_NE(Text().find("implementation\n\nfunction Square(AValue: Integer): Integer;\nbegin\n"), std::string::npos)
      << Text();
  ExpectCompiles("target");
}

TEST_F(PascalPasteTest, AMembersCopyIntoAModuleBecomesRoutines) {
  TStringList members;
  // Written by hand to put the special cases into one class: a comment above a method, a virtual
  // directive, a method without a body and a constructor.
  members.SetText(
      FromUtf8("//ViDEZ:MEMBERSCOPY\n"
               "unit _Qo_Copy_Buffer_;\n"
               "interface\n"
               "type\n"
               "  TSource = class\n"
               "    // doubles\n"
               "    function Twice(AValue: Integer): Integer; virtual;\n"
               "    procedure Pending;\n"
               "    constructor Create;\n"
               "  end;\n"
               "implementation\n"
               "function TSource.Twice(AValue: Integer): Integer;\n"
               "begin\n"
               "  Result := AValue + AValue;\n"
               "end;\n"
               "constructor TSource.Create;\n"
               "begin\n"
               "end;\n"
               "end.\n"));
  Load(kEmptyUnit);
  editor_->PasteText(nullptr, model_, nullptr, members);
  const std::string text = Text();
  EXPECT_NE(text.find("// doubles\nfunction Twice(AValue: Integer): Integer;\n"), std::string::npos) << text;
  // The "TSource." qualifier is gone from the header, while the body is carried over unchanged.
  EXPECT_NE(text.find("function Twice(AValue: Integer): Integer;\nbegin\n  Result := AValue + AValue;\nend;"),
            std::string::npos)
      << text;
  // Pending has only a declaration in the copy, so the paste has to supply a body; without one the
  // unit would not compile.
  EXPECT_NE(text.find("procedure Pending;\nbegin\n"), std::string::npos) << text;
  // A constructor cannot stand outside a class, so Create arrives as a plain procedure.
  EXPECT_NE(text.find("procedure Create;"), std::string::npos) << text;
  EXPECT_EQ(text.find("virtual"), std::string::npos) << text;
  ExpectCompiles("target");

  // Pasted again: the names are taken, the new routines get fresh ones.
  Load(FromUtf8(text));
  // PasteText works on the caller's own list, so the marker is put at the front again before the
  // list serves a second time. The unit now holds Twice, and the pasted function becomes Twice1.
  members.Insert(0, u"//ViDEZ:MEMBERSCOPY");
  editor_->PasteText(nullptr, model_, nullptr, members);
  EXPECT_NE(Text().find("function Twice1(AValue: Integer): Integer;"), std::string::npos) << Text();
  ExpectCompiles("target");
}

TEST_F(PascalPasteTest, AMembersCopyWithoutMethodsIsRefused) {
  TStringList members;
  // The marker and the unit frame are well formed but hold no class, so the refusal comes from the
  // lack of methods and not from an unreadable copy.
  members.SetText(FromUtf8("//ViDEZ:MEMBERSCOPY\nunit _Qo_Copy_Buffer_;\ninterface\nimplementation\nend.\n"));
  Load(kEmptyUnit);
  const std::string before = Text();
  try {
    editor_->PasteText(nullptr, model_, nullptr, members);
    ADD_FAILURE() << "no refusal";
  } catch (const EQoToolsException& e) {
    EXPECT_EQ(e.Message(), String(kNoMethodsToConvert));
  }
  EXPECT_EQ(Text(), before);
}

TEST_F(PascalPasteTest, AProceduresCopyInsideABodyGoesBeforeBegin) {
  Load(FromUtf8(kLocals));
  TStringList copy;
  Copy(eckModule, Impl("Outer"), {Find("A", ckProcedure)}, copy);
  Load(FromUtf8(kLocals));
  // Looked up after the second Load, since the item must belong to the unit being edited. It is
  // the implementation that is wanted: the declaration has no "begin" to paste in front of.
  TProcItem* other = Impl("Other");
  editor_->PasteText(other, model_, nullptr, copy);
  // The text goes between the header and "begin", which makes A local to Other. It keeps the two
  // blanks of indentation it had in Outer.
  EXPECT_NE(Text().find("procedure Other;\n  procedure A;\n  begin\n    WriteLn('a');\n  end;\n\nbegin\nend;"),
            std::string::npos)
      << Text();
  ExpectCompiles("locals");
}

TEST_F(PascalPasteTest, AProceduresCopyOntoTheModuleIsImportedAsImplementationCode) {
  Load(FromUtf8(kLocals));
  TStringList copy;
  Copy(eckModule, Impl("Outer"), {Find("A", ckProcedure)}, copy);
  Load(kEmptyUnit);
  editor_->PasteText(model_, model_, nullptr, copy);
  // With the module as the target there is no routine to nest in, so the procedure lands at the
  // top of the implementation section, still indented by two blanks.
  EXPECT_NE(Text().find("implementation\n\n  procedure A;\n"), std::string::npos) << Text();
  ExpectCompiles("target");
}

TEST_F(PascalPasteTest, RefusedPastesLeaveTheTextAsItWas) {
  Load(FromUtf8(kClasses));
  TStringList procedures;
  procedures.SetText(u"//ViDEZ:PROCEDURECOPY\nprocedure X;\nbegin\nend;\n");
  const std::string before = Text();
  TCodeItem* shape = Find("IShape", ckInterface);
  TCodeItem* draw = shape->FindChild(u"Draw");
  ASSERT_NE(draw, nullptr);
  struct Case {
    const char* what;
    TCodeItem* item;
    TCodeItem* container;
    String message;
  };
  // Draw is used in both roles: as the item, where it is an interface method and has no body to
  // hold local procedures, and as the container, where a method is not accepted.
  const Case cases[] = {
      {"an interface method", draw, shape, u"Cannot paste local procedures in Draw"},
      {"a container that is no class or module", nullptr, draw, u"Pasting into this content is not implemented"},
  };
  for (const Case& c : cases) {
    // A fresh list for each case, so that a paste which changes its lines before refusing cannot
    // influence the next one.
    TStringList lines;
    lines.Assign(procedures);
    try {
      editor_->PasteText(c.item, c.container, nullptr, lines);
      ADD_FAILURE() << c.what << ": no refusal";
    } catch (const EQoToolsException& e) {
      EXPECT_EQ(e.Message(), c.message) << c.what;
    }
    EXPECT_EQ(Text(), before) << c.what;
  }
  TStringList foreign;
  // MEMBERSCOPY itself is a kind the module accepts; here the language named in the marker does
  // not fit the Pascal editor.
  foreign.SetText(u"//ViDEZ:MEMBERSCOPY;Language=C#\nclass A {}\n");
  EXPECT_THROW(editor_->PasteText(nullptr, model_, nullptr, foreign), EQoToolsException);
  EXPECT_EQ(Text(), before);
}

// An import that fails after it has written.
class TFailingImportEditor : public TPascalModuleEditor {
 public:
  using TPascalModuleEditor::TPascalModuleEditor;
  // Runs the real import first and throws afterwards, so the text has already changed when the
  // exception reaches PasteText. Throwing before the base call would leave nothing to put back.
  void ImportDeclarations(TStrings& lines, bool asFragment) override {
    TPascalModuleEditor::ImportDeclarations(lines, asFragment);
    throw EQoToolsException(u"failed after the routines");
  }
};

TEST_F(PascalPasteTest, APasteThatFailsPartWayPutsTheTextBack) {
  Load(FromUtf8(kClasses));
  TStringList moduleCopy;
  Copy(eckModule, model_, {Decl("Square")}, moduleCopy);
  Load(kEmptyUnit);
  // Built on the model and sync object of the unit just loaded, hence after Load. The view and the
  // options have to be set on this editor too, as it takes the place of the fixture's own.
  editor_ = std::make_unique<TFailingImportEditor>(model_, sync_.get());
  editor_->SetEditorInterface(&view_);
  editor_->SetOptions(options_);
  const std::string before = Text();
  EXPECT_THROW(editor_->PasteText(model_, model_, nullptr, moduleCopy), EQoToolsException);
  // The same kind of paste succeeds with the ordinary editor, so equal text here means that the
  // routine already written was taken out again.
  EXPECT_EQ(Text(), before);
}

TEST_F(PascalPasteTest, ToStandAloneRoutineKeepsOnlyRoutineDirectives) {
  TProcData proc;
  proc.SetMethodKind(mkConstructor);
  // Of these five, virtual and abstract make sense only for a method and are dropped; overload,
  // inline and forward are valid on a routine and stay.
  proc.SetDirectives(TMethodDirectives{pdVirtual, pdOverload, pdInline, pdAbstract, pdForward});
  ToStandAloneRoutine(proc);
  EXPECT_EQ(proc.MethodKind(), mkProcedure);
  EXPECT_TRUE(proc.Directives() == (TMethodDirectives{pdOverload, pdInline, pdForward}));
  // The second kind is tried on the same object. An operator yields a value and so becomes a
  // function, where the constructor became a procedure.
  proc.SetMethodKind(mkOperator);
  ToStandAloneRoutine(proc);
  EXPECT_EQ(proc.MethodKind(), mkFunction);
}

}  // namespace
}  // namespace qor
