// Factory methods, creational code and indexers of Pascal classes. The
// cases edit tests/data/editing/creational/bags.pas, which must then equal
// NAME.expected.pas (written by hand); each expected text that is meant to
// compile is compiled with fpc as well.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "codemodel/model/items/ClassItems.h"
#include "codemodel/model/items/MemberItems.h"
#include "editing/core/EntityChecks.h"
#include "editing/pascal/editor/RavonEditor.h"
#include "editing/pascal/operations/members/PascalCreationalCode.h"
#include "editing/pascal/operations/members/PascalFactoryMethod.h"
#include "editing/pascal/operations/members/PascalIndexers.h"
#include "platform/rtl/system/SysUtils.h"
#include "platform/rtl/text/String.h"
#include "tests/editing/RavonEditorFixture.h"
#include "tests/support/FpcUnitSample.h"
#include "tests/support/TestSupport.h"

namespace qor {
namespace {

using test::TScriptedEntityDialog;

inline constexpr TQoEditorClass kScriptedIndexerDialog{u"TScriptedIndexerDialog", eidIndexerTemplate,
                                                       &ConstructEditor<TScriptedEntityDialog>};

class PascalCreationalTest : public test::RavonEditorTest {
 protected:
  void SetUp() override {
    RavonEditorTest::SetUp();
    factory_->RegisterEditor(kScriptedIndexerDialog);
    Load(FromUtf8(test::ReadBytes(test::DataDir() + "/editing/creational/bags.pas")));
  }

 public:
  TRavonEditor& Editor() { return *editor_; }
  TClassItem& ClassNamed(const char* name) { return Class(name); }
  TMethodItem& Method(const char* className, const char* name) {
    auto* method = dynamic_cast<TMethodItem*>(Class(className).FindChild(FromUtf8(name)));
    if (method == nullptr) throw std::runtime_error(std::string("no method ") + name);
    return *method;
  }
  TModuleItem& Model() { return *model_; }
  std::string Text() const { return RavonEditorTest::Text(); }
};

struct CreationalCase {
  const char* name;
  std::function<void(PascalCreationalTest&)> run;
  bool compiles = true;
};

class PascalCreationalCaseTest : public PascalCreationalTest, public testing::WithParamInterface<CreationalCase> {};

TEST_P(PascalCreationalCaseTest, TheEditedUnitEqualsItsExpectedText) {
  GetParam().run(*this);
  const std::string expected =
      test::ReadBytes(test::DataDir() + "/editing/creational/" + GetParam().name + ".expected.pas");
  EXPECT_EQ(Text(), expected);
  if (GetParam().compiles && !HasFailure()) test::ExpectFpcCompiles("Bags.pas", expected);
}

const CreationalCase kCreationalCases[] = {
    // CreateBag takes the constructor's parameter and passes it on.
    {"factory-method", [](PascalCreationalTest& c) { c.Editor().AddFactoryMethod(&c.ClassNamed("TBag")); }},
    // The constructor's code goes in front of its final "end;" (its
    // one-line body split first), the destructor's right after "begin".
    {"existing-constructor-and-destructor",
     [](PascalCreationalTest& c) {
       TPascalCreationalData data;
       data.ClassItem = &c.ClassNamed("TBag");
       data.Constructor = &c.Method("TBag", "Create");
       data.Destructor = &c.Method("TBag", "Destroy");
       data.ConstructionCode = u"FItems := TList.Create;";
       data.DestructionCode = u"FItems.Free;";
       c.Editor().ApplyCreationalCode(&data);
     }},
    // A new constructor calls the inherited one first, a new destructor
    // last.
    {"new-constructor-and-destructor",
     [](PascalCreationalTest& c) {
       TPascalCreationalData data;
       data.ClassItem = &c.ClassNamed("TPlain");
       data.NewConstructor = true;
       data.NewDestructor = true;
       data.ConstructionCode = u"WriteLn('made');";
       data.DestructionCode = u"WriteLn('gone');";
       c.Editor().ApplyCreationalCode(&data);
     }},
    // The template's accessors are the whole bodies; its creational code
    // goes into the existing constructor and destructor.
    {"indexer-from-template",
     [](PascalCreationalTest& c) {
       TScriptedEntityDialog::script = [](TEditable& e) {
         auto& info = dynamic_cast<TPascalIndexerTemplateInfo&>(e);
         info.NoTemplate = false;
         info.GetterCode = u"begin\r\n  Result := Integer(FItems[Index]);\r\nend;";
         info.SetterCode = u"begin\r\n  FItems[Index] := Pointer(Value);\r\nend;";
         info.ConstructionCode = u"FItems := TList.Create;";
         info.DestructionCode = u"FItems.Free;";
         return true;
       };
       c.Editor().ImplementIndexer(&c.ClassNamed("TBag"));
     }},
    // Without a template the accessors get the default bodies.
    {"indexer-without-template", [](PascalCreationalTest& c) { c.Editor().ImplementIndexer(&c.ClassNamed("TRec")); },
     false},
};

INSTANTIATE_TEST_SUITE_P(Cases, PascalCreationalCaseTest, testing::ValuesIn(kCreationalCases),
                         test::CaseName<CreationalCase>);

TEST_F(PascalCreationalTest, RefusalsAndCancelLeaveTheTextAsItWas) {
  const std::string before = Text();
  for (const char* name : {"IBag", "TRec"})
    EXPECT_EQ(Message([&] { Editor().AddFactoryMethod(&ClassNamed(name)); }), ToUtf8(kNoFactoryMethod)) << name;
  EXPECT_EQ(Message([&] { Editor().AddFactoryMethod(nullptr); }), ToUtf8(kNoFactoryMethod));
  EXPECT_EQ(Message([&] { Editor().ImplementIndexer(&ClassNamed("IBag")); }), ToUtf8(kNoIndexerImplementation));
  EXPECT_EQ(Message([&] { Editor().ImplementIndexer(&Model()); }), ToUtf8(kNotAllowedOnClassifier));
  TScriptedEntityDialog::script = [](TEditable&) { return false; };
  Editor().ImplementIndexer(&ClassNamed("TBag"));
  EXPECT_EQ(TScriptedEntityDialog::shown, 1);
  // Data of no class changes nothing.
  TPascalCreationalData none;
  none.NewConstructor = true;
  Editor().ApplyCreationalCode(&none);
  EXPECT_EQ(Text(), before);
}

}  // namespace
}  // namespace qor
