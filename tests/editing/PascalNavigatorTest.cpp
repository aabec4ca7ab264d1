// Navigate Down and Up over a form class with constructors, a destructor,
// the form's OnCreate handler, overloads and a property with accessors,
// stand-alone and local routines, the uses clauses and the module sections.
#include "editing/pascal/editor/PascalEditorTools.h"

#include <gtest/gtest.h>

#include <string>

#include "editing/views/EditorInterfaces.h"
#include "platform/rtl/text/String.h"
#include "tests/editing/PascalToolsFixture.h"

namespace qor {
namespace {

// Runs the editor's Down and Up navigation over one Pascal unit held in memory and checks where
// the caret and the top line end up. Each test loads its unit through the fixture, puts the caret
// on a line with Navigate, and compares the returned "line:column top" text with one built by At.
// A navigation that finds no target reads "stays". Line numbers are looked up in the text with
// LineOf instead of being written down, so they are 0-based indexes that follow the unit when it
// is edited. The designer stub supplies the one fact the unit's text does not hold, which method
// handles OnCreate.
const char* const kNavigationUnit = R"(unit Nav;

interface

uses Classes;

type
  TForm1 = class(TObject)
  private
    FCount: Integer;
    function GetCount: Integer;
    procedure SetCount(Value: Integer);
  public
    constructor Create;
    destructor Destroy; override;
    procedure FormCreate(Sender: TObject);
    procedure Load; overload;
    procedure Load(const Name: string); overload;
    procedure Plain;
    property Count: Integer read GetCount write SetCount;
  end;

procedure Helper;

implementation

uses SysUtils;

constructor TForm1.Create;
begin
  inherited Create;
end;

destructor TForm1.Destroy;
begin
  inherited Destroy;
end;

procedure TForm1.FormCreate(Sender: TObject);
begin
  FCount := 0;
end;

function TForm1.GetCount: Integer;
begin
  Result := FCount;
end;

procedure TForm1.SetCount(Value: Integer);
begin
  FCount := Value;
end;

procedure TForm1.Load;
begin
end;

procedure TForm1.Load(const Name: string);
begin
end;

procedure TForm1.Plain;
begin
  Load;
end;

procedure TForm1.Missing;
begin
end;

procedure Helper;
begin
end;

procedure Local;
begin
  Helper;
end;

procedure Outer;

  procedure Inner;
  begin
    Helper;
  end;

begin
  Inner;
end;

initialization
  Helper;
finalization
  Helper;
end.
)";

// The form designer of TForm1: its OnCreate handler is FormCreate.
class TFormDesigner : public TDesignerInterface {
 public:
  // TForm1 declares FormCreate, so this answer makes it the third stop of the cycle that starts
  // with Create and Destroy.
  void GetOnCreateHandler(String& name) override { name = u"FormCreate"; }
  void GetOnDestroyHandler(String& name) override { name = u"FormDestroy"; }  // not declared
};

class PascalNavigatorTest : public test::PascalToolsTest {
 protected:
  // Runs before each test, so a test that loads another unit does not change what the next one
  // starts with. The designer has to be set before any navigation that expects FormCreate in the
  // cycle.
  void SetUp() override {
    PascalToolsTest::SetUp();
    Load(FromUtf8(kNavigationUnit));
    editor_->SetDesigner(&designer_);
  }
  // Finds the first, case-sensitive match. In "    procedure Load; overload;" the word "Load" is
  // at 14, after four blanks and "procedure ", and the lower-case "load" in "overload" cannot
  // match. The unit is plain ASCII, so the byte offset is also the column.
  int ColumnOf(int line, const std::string& word) const {
    return static_cast<int>(Lines()[static_cast<size_t>(line)].find(word));
  }
  // Navigates from the start of the caret line's text; "line:column top".
  std::string Navigate(int line, bool down) {
    view_.hasCaret = true;
    view_.caretLine = line;
    // Puts the caret on the first character that is not a blank. The line must hold some text,
    // since a blank line would give no usable index.
    view_.caretIndex = static_cast<int>(Lines()[static_cast<size_t>(line)].find_first_not_of(' '));
    // Both values are reset so that the result describes this call alone: the count tells whether
    // the caret was moved at all, and a top line left at -1 would show in the text.
    view_.gotoCount = 0;
    view_.topLine = -1;
    editor_->NavigateDeclImpl(down);
    // The caret fields cannot tell this by themselves, because a jump to the starting position
    // would look the same as no jump.
    if (view_.gotoCount == 0) return "stays";
    return std::to_string(view_.caretLine) + ":" + std::to_string(view_.caretIndex) + " top " +
           std::to_string(view_.topLine);
  }
  // Must give exactly the format of Navigate, as the two strings are compared whole.
  static std::string At(int line, int column, int top) {
    return std::to_string(line) + ":" + std::to_string(column) + " top " + std::to_string(top);
  }

  // A member and not a local of SetUp, because the editor is given its address there and navigates
  // later, in the test bodies.
  TFormDesigner designer_;
};

TEST_F(PascalNavigatorTest, CyclesAndTogglesBetweenDeclarationsAndImplementations) {
  const int createDecl = LineOf("constructor Create;");
  const int destroyDecl = LineOf("destructor Destroy;");
  const int handlerDecl = LineOf("procedure FormCreate(");
  const int loadDecl = LineOf("procedure Load; overload;");
  const int load2Decl = LineOf("procedure Load(const");
  const int plainDecl = LineOf("procedure Plain;");
  const int countField = LineOf("FCount: Integer;");
  const int getDecl = LineOf("function GetCount");
  const int setDecl = LineOf("procedure SetCount");
  const int countProp = LineOf("property Count");
  const int createImpl = LineOf("constructor TForm1.Create;");
  const int destroyImpl = LineOf("destructor TForm1.Destroy;");
  const int handlerImpl = LineOf("procedure TForm1.FormCreate(");
  const int getImpl = LineOf("function TForm1.GetCount");
  const int setImpl = LineOf("procedure TForm1.SetCount");
  const int loadImpl = LineOf("procedure TForm1.Load;");
  const int load2Impl = LineOf("procedure TForm1.Load(const");
  const int plainImpl = LineOf("procedure TForm1.Plain;");
  const int helperDecl = LineOf("procedure Helper;");
  // The same text stands in the interface and in the implementation, so the search starts one line
  // after the declaration to reach the second one.
  const int helperImpl = LineOf("procedure Helper;", helperDecl + 1);
  const int localImpl = LineOf("procedure Local;");
  const int outer = LineOf("procedure Outer;");
  const int inner = LineOf("procedure Inner;");
  // Inner's own begin is at inner + 1. Starting at inner + 4, the blank line after Inner's end,
  // finds the begin of Outer at inner + 5.
  const int outerBegin = LineOf("begin", inner + 4);

  const struct {
    const char* what;
    int line;
    bool down;
    std::string target;
  } cases[] = {
      // Up on a declaration cycles constructors, destructors and the OnCreate
      // handler; the last one wraps to the first.
      {"Up on the constructor", createDecl, false, At(destroyDecl, ColumnOf(destroyDecl, "Destroy"), destroyDecl)},
      {"Up on the destructor", destroyDecl, false, At(handlerDecl, ColumnOf(handlerDecl, "FormCreate"), handlerDecl)},
      {"Up on the handler", handlerDecl, false, At(createDecl, ColumnOf(createDecl, "Create"), createDecl)},
      // Down on a declaration toggles to the first line inside the body.
      {"Down on the constructor", createDecl, true, At(createImpl + 2, 0, createImpl)},
      // Down on an implementation cycles the implementations.
      {"Down in the constructor", createImpl, true, At(destroyImpl + 2, 0, destroyImpl)},
      {"Down in the handler", handlerImpl, true, At(createImpl + 2, 0, createImpl)},
      // Up on an implementation lands on the declaration's name.
      {"Up in Plain", plainImpl, false, At(plainDecl, ColumnOf(plainDecl, "Plain"), plainDecl)},
      {"Down in Plain", plainImpl, true, At(plainDecl, ColumnOf(plainDecl, "Plain"), plainDecl)},
      {"Down on Plain", plainDecl, true, At(plainImpl + 2, 0, plainImpl)},
      // Overloads.
      {"Up on Load", loadDecl, false, At(load2Decl, ColumnOf(load2Decl, "Load"), load2Decl)},
      {"Up on Load(Name)", load2Decl, false, At(loadDecl, ColumnOf(loadDecl, "Load"), loadDecl)},
      {"Down on Load", loadDecl, true, At(loadImpl + 1, 0, loadImpl)},  // an empty body: its begin line
      {"Down in Load", loadImpl, true, At(load2Impl + 1, 0, load2Impl)},
      // The property, its accessors and its state field.
      {"Up on the property", countProp, false, At(countField, 0, countField)},
      {"Down on the property", countProp, true, At(getImpl + 2, 0, getImpl)},
      {"Up on the getter", getDecl, false, At(setDecl, ColumnOf(setDecl, "SetCount"), setDecl)},
      {"Down in the setter", setImpl, true, At(countField, 0, countField)},
      // Stand-alone routines.
      {"Down on Helper", helperDecl, true, At(helperImpl + 1, 0, helperImpl)},
      {"Up in Helper", helperImpl, false, At(helperDecl, ColumnOf(helperDecl, "Helper"), helperDecl)},
      {"Down on Local's header", localImpl, true, At(localImpl + 2, 0, localImpl)},
      {"Up in Local's body", localImpl + 2, false, At(localImpl, ColumnOf(localImpl, "Local"), localImpl)},
      // A nested routine and the routine around it.
      {"Down on Inner's header", inner, true, At(inner + 2, 0, inner)},
      {"Up in Inner's body", inner + 2, false, At(inner, ColumnOf(inner, "Inner"), inner)},
      {"Down on Outer's header", outer, true, At(outerBegin + 1, 0, outer)},
      {"Up in Outer's body", outerBegin + 1, false, At(outer, ColumnOf(outer, "Outer"), outer)},
      // An implementation without declaration does nothing on Down.
      {"Down in Missing", LineOf("procedure TForm1.Missing;"), true, "stays"},
      {"Up in Missing", LineOf("procedure TForm1.Missing;"), false, "stays"},  // its declaration is a stub
  };
  // Navigate sets the caret anew for each row, so the rows do not depend on their order, and a
  // failing row does not keep the others from running.
  for (const auto& c : cases) EXPECT_EQ(Navigate(c.line, c.down), c.target) << c.what;
  EXPECT_EQ(Text(), kNavigationUnit);  // navigation never writes
}

TEST_F(PascalNavigatorTest, UsesClausesAndModuleSections) {
  const int interfaceUses = LineOf("uses Classes;");
  const int implementationUses = LineOf("uses SysUtils;");
  const int interfaceLine = LineOf("interface");
  const int implementationLine = LineOf("implementation");
  const int initializationLine = LineOf("initialization");
  const int finalizationLine = LineOf("finalization");
  // The two uses clauses lead to each other, Down from the interface and Up from the
  // implementation. Here the target line is also the top line.
  EXPECT_EQ(Navigate(interfaceUses, true), At(implementationUses, 0, implementationUses));
  EXPECT_EQ(Navigate(implementationUses, false), At(interfaceUses, 0, interfaceUses));
  EXPECT_EQ(Navigate(interfaceLine, true), At(implementationLine, 0, implementationLine));
  EXPECT_EQ(Navigate(implementationLine, true), At(initializationLine, 0, initializationLine));
  // Down runs through the sections in the order of the text and starts again at the interface
  // after the last one. Up from the interface takes the same wrap backwards.
  EXPECT_EQ(Navigate(finalizationLine, true), At(interfaceLine, 0, interfaceLine));  // wraps
  EXPECT_EQ(Navigate(interfaceLine, false), At(finalizationLine, 0, finalizationLine));
}

TEST_F(PascalNavigatorTest, NothingWithoutATargetOrACaret) {
  Load(u"unit Two;\n\ninterface\n\nuses Classes;\n\nimplementation\n\nend.\n");
  EXPECT_EQ(Navigate(4, true), "stays");  // no implementation uses clause
  // Navigate would set hasCaret to true again, so the editor is called directly here and the count
  // is reset by hand.
  view_.hasCaret = false;
  view_.gotoCount = 0;
  editor_->NavigateDeclImpl(true);
  EXPECT_EQ(view_.gotoCount, 0);
}

}  // namespace
}  // namespace qor
