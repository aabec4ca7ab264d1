// Adding properties and events to Pascal classifiers: the accessors, the
// state field and the dispatch method each at its place, in a class, a
// record, a record helper and an interface. The cases edit
// tests/data/editing/properties/shapes.pas, which must then equal
// NAME.expected.pas (written by hand); each expected text that is meant to
// compile is compiled with fpc as well.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "codemodel/language/Preferences.h"
#include "codemodel/model/items/ClassItems.h"
#include "codemodel/model/items/MemberItems.h"
#include "editing/core/ModuleEditorHooks.h"
#include "editing/pascal/editor/RavonEditor.h"
#include "editing/pascal/operations/members/PascalProperties.h"
#include "editing/records/EditInfoItems.h"
#include "platform/rtl/system/SysUtils.h"
#include "platform/rtl/text/String.h"
#include "tests/editing/RavonEditorFixture.h"
#include "tests/support/FpcUnitSample.h"
#include "tests/support/TestSupport.h"
#include "wizards/templates/MacroExp.h"

namespace qor {
namespace {

using test::TScriptedEntityDialog;

// The Pascal preferences a case changes, put back after it.
class TPreferencesGuard {
 public:
  TPreferencesGuard() : p_(LanguagePreferences(TSourceLanguageKind::lanPascal)) {
    read_ = p_.DefaultReadAccess();
    write_ = p_.DefaultWriteAccess();
    stateField_ = p_.PropStateField();
    prefix_ = p_.EventDispatchPrefix();
  }
  ~TPreferencesGuard() {
    p_.SetDefaultReadAccess(read_);
    p_.SetDefaultWriteAccess(write_);
    p_.SetPropStateField(stateField_);
    p_.SetEventDispatchPrefix(prefix_);
  }
  TPreferences& operator*() { return p_; }
  TPreferences* operator->() { return &p_; }

 private:
  TPreferences& p_;
  TRWAccess read_;
  TRWAccess write_;
  bool stateField_;
  String prefix_;
};

class PascalPropertiesTest : public test::RavonEditorTest {
 protected:
  void SetUp() override {
    RavonEditorTest::SetUp();
    // The predefined accessor snippets of the snippet store.
    TModuleEditorHooks hooks;
    hooks.SnippetCode = [](TSourceLanguageKind, const String& type, const String& name, String& code) {
      if (type == kPropertyGetterSnippetType && name == u"Read Code")
        code = u"Result := <!FieldName!>;";
      else if (type == kPropertySetterSnippetType && name == u"Write Code")
        code = u"<!FieldName!> := <!WriteParam!>;";
      else
        return false;
      return true;
    };
    hooks.ExpandMacros = [](const String& text, const TStrings& macros) {
      return ExpandMacros(StringView(text), macros);
    };
    hooks_ = std::make_unique<TModuleEditorHooksScope>(std::move(hooks));
  }
  void TearDown() override {
    hooks_.reset();
    RavonEditorTest::TearDown();
  }

 public:
  void LoadShapes() { Load(FromUtf8(test::ReadBytes(test::DataDir() + "/editing/properties/shapes.pas"))); }
  void AddMember(const char* className, TCodeItemKind kind, const char* name) {
    editor_->AddMemberToClass(&Class(className), kind, FromUtf8(name));
  }
  TRavonEditor& Editor() { return *editor_; }
  TClassItem& ClassNamed(const char* name) { return Class(name); }
  TModuleItem& Model() { return *model_; }
  TPreferencesGuard preferences;

 private:
  std::unique_ptr<TModuleEditorHooksScope> hooks_;
};

using test::Dialog;

std::function<bool(TEditable&)> WithDispatch() {
  return Dialog<TPascalEventInfoItem>([](TPascalEventInfoItem& e) { e.CreateDispatchMethod = true; });
}

struct PropertyCase {
  const char* name;
  std::function<void(PascalPropertiesTest&)> run;
  bool compiles = true;
};

class PascalPropertyCaseTest : public PascalPropertiesTest, public testing::WithParamInterface<PropertyCase> {};

TEST_P(PascalPropertyCaseTest, TheEditedUnitEqualsItsExpectedText) {
  LoadShapes();
  GetParam().run(*this);
  const std::string expected =
      test::ReadBytes(test::DataDir() + "/editing/properties/" + GetParam().name + ".expected.pas");
  EXPECT_EQ(Text(), expected);
  if (GetParam().compiles && !HasFailure()) test::ExpectFpcCompiles("Shapes.pas", expected);
}

const PropertyCase kPropertyCases[] = {
    // The preferences' defaults: read and write the state field.
    {"class-field-access", [](PascalPropertiesTest& c) { c.AddMember("TShape", ckProperty, "Count"); }},
    // A state field read and a setter written before the property, its
    // body from the "Write Code" snippet.
    {"class-field-read-setter",
     [](PascalPropertiesTest& c) {
       c.preferences->SetDefaultWriteAccess(rwMethod);
       c.AddMember("TShape", ckProperty, "Count");
     }},
    // A getter the class has already is reused; a new setter and field.
    {"class-existing-getter",
     [](PascalPropertiesTest& c) {
       c.preferences->SetDefaultReadAccess(rwMethod);
       c.preferences->SetDefaultWriteAccess(rwMethod);
       c.preferences->SetPropStateField(true);
       c.AddMember("TShape", ckProperty, "Total");
     }},
    // An interface property: both accessors, with the interface call
    // convention, and no bodies.
    {"interface-methods", [](PascalPropertiesTest& c) { c.AddMember("IShape", ckProperty, "Color"); }},
    {"record-field-access", [](PascalPropertiesTest& c) { c.AddMember("TSize2", ckProperty, "Depth"); }},
    // A record helper reads and writes through methods with default bodies
    // (the getter's "Result := ;" is for the user to finish).
    {"record-helper-methods", [](PascalPropertiesTest& c) { c.AddMember("TIntHelper", ckProperty, "Half"); }, false},
    // A new event reads and writes its state field; the TNotifyEvent
    // dispatch method has no parameters and passes Self.
    {"class-event-dispatch",
     [](PascalPropertiesTest& c) {
       TScriptedEntityDialog::script = WithDispatch();
       c.AddMember("TShape", ckEvent, "OnChange");
     }},
    // From a delegate: the name, the type and the dispatch method's
    // parameters without Sender.
    {"class-event-from-delegate",
     [](PascalPropertiesTest& c) {
       TScriptedEntityDialog::script = WithDispatch();
       c.preferences->SetEventDispatchPrefix(u"Do");
       auto* delegate = dynamic_cast<TDelegateItem*>(c.Model().FindChild(u"TResizeEvent"));
       ASSERT_NE(delegate, nullptr);
       AddEvent(c.Editor(), c.ClassNamed("TShape"), String(), delegate);
     }},
    // A function type's dispatch method returns the event's result, with a
    // to-do default for an unassigned event.
    {"class-event-function",
     [](PascalPropertiesTest& c) {
       TScriptedEntityDialog::script = WithDispatch();
       auto* delegate = dynamic_cast<TDelegateItem*>(c.Model().FindChild(u"TMeasureEvent"));
       ASSERT_NE(delegate, nullptr);
       AddEvent(c.Editor(), c.ClassNamed("TShape"), String(), delegate);
     },
     false},
};

INSTANTIATE_TEST_SUITE_P(Cases, PascalPropertyCaseTest, testing::ValuesIn(kPropertyCases),
                         test::CaseName<PropertyCase>);

}  // namespace
}  // namespace qor

namespace qor {
namespace {

// The last field of a class may go without ";" before its "end": a member
// written below it gives it one.
TEST_F(PascalPropertiesTest, AMemberBelowAFieldWithoutItsSemicolonGivesItOne) {
  Load(FromUtf8(
      "unit NoSemi;\n{$mode delphi}\ninterface\nuses\n  Classes;\ntype\n  TS = class\n  protected\n    FB: Integer;\n"
      "    FA: Integer\n  end;\nimplementation\nend.\n"));
  test::TScriptedEntityDialog::script = WithDispatch();
  AddMember("TS", ckEvent, "OnChange");
  EXPECT_NE(Text().find("    FB: Integer;\n    FA: Integer;\n    procedure Change;\n"), std::string::npos) << Text();
  test::ExpectFpcCompiles("NoSemi.pas", Text());
}

}  // namespace
}  // namespace qor

namespace qor {
namespace {

// The type of a new property is what the assignment at the caret assigns:
// behind ":=" the target's type, in front of it the value's; elsewhere
// Integer.
TEST_F(PascalPropertiesTest, TheTypeComesFromTheAssignmentAtTheCaret) {
  const char* unit =
      "unit P;\n{$mode delphi}\ninterface\ntype\n  TA = class\n    procedure Run;\n  end;\nimplementation\n"
      "procedure TA.Run;\nvar\n  S: string;\nbegin\n  S := 'x';\nend;\nend.\n";
  struct Case {
    int line;
    int column;
    const char* declaration;
  } cases[] = {
      {12, 8, ": string read FName write FName;"},  // behind ":=": the type of S
      {12, 2, ": string read FName write FName;"},  // on S: the type of 'x'
      {5, 4, ": Integer read FName write FName;"},  // outside a routine: the default
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line * 100 + c.column);
    Load(FromUtf8(unit));
    view_.hasCaret = true;
    view_.caretLine = c.line;
    view_.caretIndex = c.column;
    AddMember("TA", ckProperty, "Name");
    EXPECT_NE(Text().find(std::string("    property Name") + c.declaration), std::string::npos) << Text();
  }
}

}  // namespace
}  // namespace qor
