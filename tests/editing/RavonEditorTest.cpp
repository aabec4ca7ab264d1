// The concrete Pascal editor: its interfaces and options, and adding fields,
// methods and resolution clauses. The placement cases are fixtures under
// tests/data/editing/members: NAME.pas is edited and must then equal
// NAME.expected.pas (written by hand); each expected text that is meant to
// compile is compiled with fpc as well.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "codemodel/model/ClassItems.h"
#include "codemodel/model/MemberItems.h"
#include "editing/EditInfoItems.h"
#include "editing/ModuleEditorHooks.h"
#include "editing/RavonEditor.h"
#include "foundation/ConfigStore.h"
#include "foundation/UserQuestions.h"
#include "platform/rtl/String.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/TypInfo.h"
#include "tests/editing/RavonEditorFixture.h"
#include "tests/support/ConfigStoreFixture.h"
#include "tests/support/FpcUnitSample.h"
#include "tests/support/TestSupport.h"

namespace qor {
namespace {

using test::TScriptedEntityDialog;

// The dialog script that sets what the dialog would.
template <class Item>
std::function<bool(TEditable&)> Dialog(std::function<void(Item&)> edit) {
  return [edit](TEditable& editable) {
    auto* item = dynamic_cast<Item*>(&editable);
    EXPECT_NE(item, nullptr);
    if (item != nullptr) edit(*item);
    return true;
  };
}

std::function<bool(TEditable&)> PublicProcedure() {
  return Dialog<TMethodItem>([](TMethodItem& m) { m.SetVisibility(scPublic); });
}

class RavonMemberCaseTest;

struct MemberCase {
  const char* name;
  std::function<void(RavonMemberCaseTest&)> run;
  bool compiles = true;
};

class RavonMemberCaseTest : public test::RavonEditorTest, public testing::WithParamInterface<MemberCase> {
 public:
  using RavonEditorTest::Class;
  void AddMember(const char* className, TCodeItemKind kind, const char* name) {
    editor_->AddMemberToClass(&Class(className), kind, FromUtf8(name));
  }
  TRavonEditor& Editor() { return *editor_; }
  TQorPascalEditorOptions& Options() { return options_; }
  test::TRootDesigner& Designer() { return designer_; }
};

TEST_P(RavonMemberCaseTest, TheEditedUnitEqualsItsExpectedText) {
  const std::string base = test::DataDir() + "/editing/members/" + GetParam().name;
  Load(FromUtf8(test::ReadBytes(base + ".pas")));
  GetParam().run(*this);
  const std::string expected = test::ReadBytes(base + ".expected.pas");
  EXPECT_EQ(Text(), expected);
  if (!GetParam().compiles || HasFailure()) return;
  std::vector<std::string> candidates;
  if (const std::string missing = test::FpcSampleMissing(candidates); !missing.empty()) GTEST_SKIP() << missing;
  test::TempDir dir;
  std::string output;
  const std::string unitName = ToUtf8(LowerCase(model_->Name()));
  EXPECT_FALSE(test::CompileUnitText(dir.File("c"), unitName + ".pas", expected, dir.Path(), &output).empty())
      << output;
}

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
         TScriptedEntityDialog::script = Dialog<TMethodItem>([](TMethodItem& m) {
           m.SetVisibility(scPublic);
           m.SetMethodKind(mkConstructor);
         });
         c.AddMember("TS", ckMethod, "Create");
     }},
    {"appended",
     [](RavonMemberCaseTest& c) {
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
    {"sorted-fields",
     [](RavonMemberCaseTest& c) { c.AddMember("TE", ckField, "FBeta"); }},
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
         hooks.SnippetCode = [](TSourceLanguageKind, const String& type, const String& name, String& code) {
           if (type != kMethodImplementationSnippetType || name != u"Trace") return false;
           code = u"\r\nWriteLn('trace');\r\n";
           return true;
         };
         TModuleEditorHooksScope scope(std::move(hooks));
         TClassItem& cls = c.Class("TI");
         TEntityList methods;
         for (const char* name : {"Stop", "Run", "Reset"}) methods.push_back(cls.FindChild(FromUtf8(name)));
         c.Editor().AddMethodImplementations(methods, u"Trace");
     }},
    {"res-clause",
     [](RavonMemberCaseTest& c) {
         TScriptedEntityDialog::script = nullptr;
         QuestionHandlerScope yes([](TDialogRequest&) { return mrYes; });
         c.AddMember("TR", ckResClause, "");
     }},
    {"from-data",
     [](RavonMemberCaseTest& c) {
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

INSTANTIATE_TEST_SUITE_P(Fixtures, RavonMemberCaseTest, testing::ValuesIn(kMemberCases),
                         [](const testing::TestParamInfo<MemberCase>& param) {
                           std::string name = param.param.name;
                           for (char& ch : name)
                             if (ch == '-') ch = '_';
                           return name;
                         });

}  // namespace
}  // namespace qor
