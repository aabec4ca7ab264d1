// The Pascal copy buffer: classes and module declarations copied out of a
// unit that Free Pascal compiles give a wrapper unit that compiles alone.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "codemodel/model/items/CodeItem.h"
#include "codemodel/model/items/ModuleItem.h"
#include "editing/core/ModuleEditor.h"
#include "editing/entities/EntityTransfer.h"
#include "editing/pascal/editor/PascalCopyBuffer.h"
#include "editing/records/EntityClipboard.h"
#include "platform/rtl/text/String.h"
#include "tests/editing/EditingFixture.h"
#include "tests/support/TestSupport.h"

namespace qor {
namespace {

// The cases lean on how this unit is laid out. TKind is declared in the interface and THidden in
// the implementation, so a module copy has to keep the two apart. The body of ResetPoint uses both
// TPoint2 and THidden, so a copy with that body compiles only if both types come along.
constexpr const char* kShapes =
    "unit Shapes;\n"
    "\n"
    "interface\n"
    "\n"
    "type\n"
    "  { A point that knows its place }\n"
    "  TPoint2 = class\n"
    "  private\n"
    "    FX: Integer;\n"
    "  public\n"
    "    // the horizontal place\n"
    "    function GetX: Integer;\n"
    "    procedure SetX(AValue: Integer);\n"
    "    property X: Integer read GetX write SetX;\n"
    "  end;\n"
    "\n"
    "  TKind = (kOne, kTwo);\n"
    "\n"
    "procedure ResetPoint(P: TPoint2);\n"
    "\n"
    "implementation\n"
    "\n"
    "type\n"
    "  THidden = record\n"
    "    A: Integer;\n"
    "  end;\n"
    "\n"
    "// reads the field\n"
    "function TPoint2.GetX: Integer;\n"
    "begin\n"
    "  Result := FX;\n"
    "end;\n"
    "\n"
    "procedure TPoint2.SetX(AValue: Integer);\n"
    "begin\n"
    "  FX := AValue;\n"
    "end;\n"
    "\n"
    "procedure ResetPoint(P: TPoint2);\n"
    "var\n"
    "  H: THidden;\n"
    "begin\n"
    "  H.A := 0;\n"
    "  P.X := H.A;\n"
    "end;\n"
    "\n"
    "end.\n";

class TPascalCopyEditor : public TModuleEditor {
 public:
  using TModuleEditor::TModuleEditor;
  TSourceLanguageKind Language() const override { return TSourceLanguageKind::lanPascal; }
  // The unnamed item goes unused: what is written depends on the kind, the list and the source
  // lines alone. Those lines come from the transaction, so it has to stay open until the writer
  // returns.
  void WriteEntitiesText(TEntityCopyKind copyKind, TCodeItem*, TTextStream& stream, const TEntityList& list) override {
    TEditTransaction transaction(*this, true);
    WritePascalCopyBuffer(copyKind, list, *transaction.Lines(), stream);
  }
};

class PascalCopyBufferFpcTest : public test::EditingTest {
 protected:
  // The model and strings_ are filled from the same text, so places the parser found also hold in
  // the lines the editor reads. The editor gets bare pointers to the model and the synchronizer,
  // so both have to exist before it is made.
  void SetUp() override {
    test::EditingTest::SetUp();
    const String text = FromUtf8(kShapes);
    model_ = &Parse(text);
    strings_.SetText(text);
    sync_ = std::make_unique<TStringsSynchronizer>(strings_);
    editor_ = std::make_unique<TPascalCopyEditor>(model_, sync_.get());
    editor_->SetOptions(options_);
  }
  TCodeItem* Item(const Char* name) {
    TCodeItem* item = model_->FindChild(name);
    if (item == nullptr) {
      // Direct children of the module come first, then one level below them; the first hit ends
      // the loop. A name nested deeper fails the expectation, yet the test goes on with a null
      // item.
      for (int i = 0; i < model_->GetChildCount() && item == nullptr; ++i) item = model_->GetChild(i)->FindChild(name);
    }
    EXPECT_NE(item, nullptr) << ToUtf8(name);
    return item;
  }
  // The copy without its signature line, compiled alone.
  void ExpectCompiles(const TStringList& copy) {
    std::string unit;
    for (int i = 1; i < copy.Count(); ++i) unit += ToUtf8(copy.Get(i)) + "\n";
    // Free Pascal ties a unit's name to its file name, so this has to match the header the copy
    // carries.
    const std::string path = dir_.File("_Qo_Copy_Buffer_.pas");
    test::WriteBytes(path, unit);
    std::string output;
    EXPECT_EQ(test::CompileWithFpc(dir_.Path(), path, {}, &output), 0) << output << "\n" << unit;
  }

  TModuleItem* model_ = nullptr;
  TStringList strings_;
  std::unique_ptr<TStringsSynchronizer> sync_;
  // Declared after sync_ and strings_, so it is destroyed before them and never outlives what it
  // points to.
  std::unique_ptr<TPascalCopyEditor> editor_;
  TModuleEditorOptions options_;
  test::TempDir dir_;
};

TEST_F(PascalCopyBufferFpcTest, AClassCopyIsAWrapperUnitThatCompilesAlone) {
  if (test::FindProgram("fpc").empty()) QOR_SKIP_MISSING() << "fpc not found (package fpc)";
  {
    // The source itself is sound Pascal.
    const std::string path = dir_.File("shapes.pas");
    test::WriteBytes(path, kShapes);
    std::string output;
    // An assertion, since a failed compile of the copy would say nothing if the source did not
    // compile either.
    ASSERT_EQ(test::CompileWithFpc(dir_.Path(), path, {}, &output), 0) << output;
  }
  TStringList copy;
  CopyEntitiesToStrings(*editor_, eckClass, model_, copy, {Item(u"TPoint2")});
  ASSERT_GE(copy.Count(), 3);
  EXPECT_EQ(copy.Get(0), u"//ViDEZ:CLASSCOPY");
  EXPECT_EQ(copy.Get(1), u"unit _Qo_Copy_Buffer_;");
  const String text = copy.Text();
  EXPECT_NE(text.find(u"{ A point that knows its place }"), String::npos);
  // This comment stands above the method body in the implementation, so finding it shows that more
  // than the class declaration was copied.
  EXPECT_NE(text.find(u"// reads the field"), String::npos);
  // ResetPoint takes a TPoint2 but was not selected, so using the class is not enough to be copied
  // with it.
  EXPECT_EQ(text.find(u"ResetPoint"), String::npos);
  ExpectCompiles(copy);

  // The paste side recognises it as a Pascal class copy.
  TEntityCopyKind kind = eckEnum;
  kind = CheckPasteBuffer(*editor_, copy);
  EXPECT_EQ(kind, eckClass);
  EXPECT_TRUE(IsUnitText(copy));
}

TEST_F(PascalCopyBufferFpcTest, AModuleCopyPutsPrivateItemsIntoTheImplementation) {
  if (test::FindProgram("fpc").empty()) QOR_SKIP_MISSING() << "fpc not found (package fpc)";
  TStringList copy;
  // ResetPoint is listed ahead of the types it needs. Pascal wants them declared before use, so
  // the compile below also checks the order in which the copy is written.
  CopyEntitiesToStrings(*editor_, eckModule, model_, copy,
                        {Item(u"ResetPoint"), Item(u"THidden"), Item(u"TKind"), Item(u"TPoint2")});
  EXPECT_EQ(copy.Get(0), u"//ViDEZ:MODULECOPY");
  const String text = copy.Text();
  const size_t implementation = text.find(u"implementation");
  ASSERT_NE(implementation, String::npos);
  EXPECT_GT(text.find(u"THidden = record"), implementation);
  EXPECT_LT(text.find(u"TKind = (kOne, kTwo);"), implementation);
  ExpectCompiles(copy);
}

TEST_F(PascalCopyBufferFpcTest, RoutinesAreWrittenWithoutAUnitAndOtherKindsAreRefused) {
  TStringList copy;
  CopyEntitiesToStrings(*editor_, eckProcedure, model_, copy, {Item(u"ResetPoint")});
  ASSERT_GE(copy.Count(), 2);
  EXPECT_EQ(copy.Get(0), u"//ViDEZ:PROCEDURECOPY");
  EXPECT_EQ(copy.Get(1), u"procedure ResetPoint(P: TPoint2);");
  EXPECT_EQ(copy.Text().find(u"unit "), String::npos);
  TStringList none;
  none.Add(u"kept");
  // The target already holds a line, so the check after this shows that a refused kind leaves the
  // caller's strings as they were.
  EXPECT_THROW(CopyEntitiesToStrings(*editor_, eckEnum, model_, none, {Item(u"TKind")}), EQoToolsException);
  EXPECT_EQ(none.ToVector(), (std::vector<String>{u"kept"}));
}

}  // namespace
}  // namespace qor
