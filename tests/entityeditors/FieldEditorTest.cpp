// The field dialog of both languages driven by scripts: the kinds each
// classifier allows, the colon's type suggestion, the constant rules, the
// C# modifiers, the visibilities, every check of OK, what it copies back,
// and the confirmed fields compiled with fpc and mcs.
#include "entityeditors/properties/FieldEditor.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "codemodel/language/CSharpLanguage.h"
#include "codemodel/language/Preferences.h"
#include "codemodel/language/SourceLanguage.h"
#include "codemodel/model/items/ClassItems.h"
#include "codemodel/model/items/ModuleItem.h"
#include "editing/records/EditInfoItems.h"
#include "foundation/core/UserQuestions.h"
#include "foundation/stores/FormStateStore.h"
#include "platform/os/MainLoop.h"
#include "platform/rtl/system/SysUtils.h"
#include "platform/ui/dialogs/ScriptedDriver.h"
#include "tests/support/TestSupport.h"
#include "tools/doc/DocFrame.h"

namespace qor {
namespace {

std::string U8(StringView s) { return ToUtf8(s); }

class FieldEditorTest : public ::testing::Test {
 protected:
  // The languages must be up before their modes are set, and the editor setup comes before the
  // field editor is added to it. Both modes and the form states are reset, so a test does not
  // depend on the one before.
  FieldEditorTest() {
    InitEditorFactory();
    InitSourceLanguages();
    SetDelphiLanguageMode(kDefaultDelphiLanguageMode);
    CSharpLanguage()->SetLanguageMode(kDefaultCSharpLanguageMode);
    FormStateStore().States().Clear();
    InitEntityEditors();
    InitFieldEditor();
    pascal_.SetLanguageKind(TSourceLanguageKind::lanPascal);
    csharp_.SetLanguageKind(TSourceLanguageKind::lanCSharp);
  }
  // The language modes are put back before the languages are shut down, since CSharpLanguage() is
  // needed for it. The members, with the application and the modules, are still alive at this
  // point.
  ~FieldEditorTest() override {
    DoneEntityEditors();
    CSharpLanguage()->SetLanguageMode(kDefaultCSharpLanguageMode);
    SetDelphiLanguageMode(kDefaultDelphiLanguageMode);
    DoneSourceLanguages();
    DoneEditorFactory();
  }

  // Adds a new class on each call, even under a name used before, so table cases can start from a
  // class without other members.
  TClassItem& Owner(TModuleItem& module, const char16_t* name, TClassKind kind = clClass) {
    auto* owner = module.Add<TClassItem>();
    owner->SetName(name);
    owner->SetClassKind(kind);
    return *owner;
  }

  // A field being added to owner, as Add Field fills it.
  TFieldEditInfo& NewField(TClassItem& owner, const char16_t* name = u"FField", const char16_t* type = u"Integer") {
    auto* field = owner.Add<TFieldEditInfo>(nullptr);
    field->SetName(name);
    field->SetDataName(type);
    // The two languages use different visibility constants. The owner is asked for its language,
    // so the module's language kind has to be set beforehand, as the constructor does.
    field->SetVisibility(owner.GetLanguageKind() == TSourceLanguageKind::lanCSharp ? kCSPrivate : scPrivate);
    return *field;
  }

  // Runs the script against the item's dialog and returns true only if it was confirmed. The
  // driver is created first because Edit does not return until the dialog closes. An exception is
  // reported as a failure and gives false.
  bool Run(TFieldItem& item, StringView script) {
    TScriptedDriver driver(script);
    bool ok = false;
    try {
      ok = item.Edit();
    } catch (const Exception& e) {
      ADD_FAILURE() << U8(e.Message());
    }
    // Steps that were not reached mean the dialog closed too early, which is how a script ending
    // in CancelBtn proves that OK did not close it.
    EXPECT_EQ(driver.PendingSteps(), 0);
    EXPECT_FALSE(driver.Failure().has_value()) << U8(driver.Failure().value_or(String()));
    // The texts are copied before the driver goes out of scope and replace those of the previous
    // run.
    shown_ = driver.ShownTexts();
    return ok;
  }

  // One form serves both languages and stays readable after Run, so the checks on its controls
  // describe the latest item loaded.
  TQoFieldEditorForm& Form() { return TFieldEditor::SharedForm().Get(); }

  // Built from the top and destroyed from the bottom: the loop and the application exist before
  // the question routing and the modules and are still there when those go.
  test::HomeScope home_;
  TMainLoop loop_;
  TApplication app_;
  QuestionHandlerScope questions_{RouteQuestionsToDialogs()};
  TModuleItem pascal_;
  TModuleItem csharp_;
  std::vector<String> shown_;
};

TEST_F(FieldEditorTest, TheEditorIsRegisteredForFieldsOfBothLanguages) {
  int index = -1;
  // The lookup also writes to index, which this test does not use. The comparison is by the
  // address of the class record.
  EXPECT_EQ(TEditorFactory::Instance()->FindEditorClass(ekField, index), &TFieldEditor::kClass);
  TClassItem& road = Owner(pascal_, u"TRoad");
  TFieldEditInfo& field = NewField(road);
  EXPECT_EQ(field.EditorId(), ekField);
  // Cancelled at once: the run only serves to load the form so that its caption and groups can be
  // read.
  ASSERT_FALSE(Run(field, u"click CancelBtn\n"));
  EXPECT_EQ(U8(Form().Caption()), "Edit TRoad field");
  EXPECT_FALSE(Form().ModifiersGroup()->Visible());
  EXPECT_FALSE(Form().CreationalPage()->TabVisible());
  TClassItem& lane = Owner(csharp_, u"Lane");
  // The same form is loaded again, now for C#, and has to show the modifiers group that the Pascal
  // run hid.
  ASSERT_FALSE(Run(NewField(lane, u"count", u"int"), u"click CancelBtn\n"));
  EXPECT_EQ(U8(Form().Caption()), "Edit Lane field");
  EXPECT_TRUE(Form().ModifiersGroup()->Visible());
  // The editor takes field items only. Its constructor refuses another kind of item with an
  // exception, before a form is shown.
  TMethodItem method;
  EXPECT_THROW(TFieldEditor editor(method), EInvalidCast);
}

// The kind radios follow the classifier; a kind set of nothing or only
// instance fields disables the group.
TEST_F(FieldEditorTest, TheKindGroupFollowsTheClassifier) {
  // The last column is true only where a kind other than instance is allowed. A record in the
  // Delphi 7 mode has just instance fields, so its first radio is enabled while the group as a
  // whole is not. An interface allows none of the three.
  const struct {
    TModuleItem* module;
    TClassKind kind;
    TDelphiLanguageMode mode;
    bool instance, statics, constant, group;
  } cases[] = {
      {&pascal_, clClass, kDefaultDelphiLanguageMode, true, true, true, true},
      {&pascal_, clRecord, kDefaultDelphiLanguageMode, true, true, true, true},
      {&pascal_, clRecord, dlmDelphi7Win32, true, false, false, false},
      {&pascal_, clInterface, kDefaultDelphiLanguageMode, false, false, false, false},
      {&csharp_, clClass, kDefaultDelphiLanguageMode, true, true, true, true},
      {&csharp_, clRecord, kDefaultDelphiLanguageMode, true, true, true, true},
      {&csharp_, clInterface, kDefaultDelphiLanguageMode, false, false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.kind));
    // Set before the dialog is loaded, because the allowed kinds depend on the mode. Each row sets
    // its own, so the Delphi 7 row does not affect the next.
    SetDelphiLanguageMode(c.mode);
    TClassItem& owner = Owner(*c.module, u"Owner", c.kind);
    // The field keeps the type name Integer even in C#. That does no harm because the dialog is
    // cancelled and OK's checks do not run.
    ASSERT_FALSE(Run(NewField(owner), u"click CancelBtn\n"));
    TRadioGroup& group = *Form().FieldKindGroup();
    EXPECT_EQ(group.Buttons(0)->Enabled(), c.instance);
    EXPECT_EQ(group.Buttons(1)->Enabled(), c.statics);
    EXPECT_EQ(group.Buttons(2)->Enabled(), c.constant);
    EXPECT_EQ(group.Enabled(), c.group);
    EXPECT_EQ(U8(group.Items().Get(0)) + "|" + U8(group.Items().Get(1)) + "|" + U8(group.Items().Get(2)),
              "Instance Field|Static Field|Constant");
  }
}

// A colon typed after the name moves on to the type with a suggestion.
TEST_F(FieldEditorTest, AColonAfterTheNameSuggestsTheType) {
  // Makes "_" the field prefix that the C# cases below expect to be dropped from the suggestion.
  LanguagePreferences(TSourceLanguageKind::lanCSharp).SetStateFieldPrefix(u"_");
  // A prefix is dropped only if a capital follows. FCount loses its F and becomes TCount, but
  // Fcount stays whole and becomes TFcount. In C#, _Count gives Count and count is capitalised to
  // Count, while _x keeps its underscore and stays _x. The colon, and a blank before it, do not
  // remain in the name.
  const struct {
    TModuleItem* module;
    const char16_t* typed;
    const char* name;
    const char* type;
  } cases[] = {
      {&pascal_, u"FCount:", "FCount", "TCount"}, {&pascal_, u"Fcount:", "Fcount", "TFcount"},
      {&pascal_, u"Width :", "Width", "TWidth"},  {&csharp_, u"_Count:", "_Count", "Count"},
      {&csharp_, u"count:", "count", "Count"},    {&csharp_, u"_x:", "_x", "_x"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(U8(c.typed));
    TClassItem& owner = Owner(*c.module, u"Owner");
    // Name and type start empty, so the name is exactly what was typed and the type can only be
    // the suggestion.
    TFieldEditInfo& field = NewField(owner, u"", u"");
    ASSERT_FALSE(Run(field, String(u"type NameEdit ") + c.typed + u"\nclose\n"));
    EXPECT_EQ(U8(Form().NameEdit()->Text()), c.name);
    EXPECT_EQ(U8(Form().TypeEdit()->Text()), c.type);
    // The focus has moved to the type, so the user can go on typing there.
    EXPECT_EQ(Form().ActiveControl(), Form().TypeEdit());
  }
  // Without the focus a colon is only a character of the name.
  TFieldEditInfo& field = NewField(Owner(pascal_, u"TRoad"));
  // LoadItem fills the form without showing it, so the name edit does not have the focus when its
  // text is set.
  TQoFieldEditorForm& form = Form();
  form.LoadItem(field);
  form.NameEdit()->SetText(u"FCount:");
  EXPECT_EQ(U8(form.NameEdit()->Text()), "FCount:");
  EXPECT_EQ(U8(form.TypeEdit()->Text()), "Integer");
}

// A Pascal constant has no type and needs an initializer; a Pascal field of
// another kind loses its initializer; a C# constant keeps its type.
TEST_F(FieldEditorTest, TheConstantRules) {
  TClassItem& road = Owner(pascal_, u"TRoad");
  TFieldEditInfo& constant = NewField(road, u"Lanes");
  // The field starts with the type Integer. Choosing Constant is enough for OK to store an empty
  // type with the initializer 4.
  ASSERT_TRUE(Run(constant, u"choose FieldKindGroup Constant\ntype InitializerEdit 4\nclick OKBtn\n"));
  EXPECT_EQ(constant.FieldKind(), fkConst);
  EXPECT_EQ(U8(constant.GetDataName()), "");
  EXPECT_EQ(U8(constant.Initializer()), "4");

  TFieldEditInfo& instance = NewField(road, u"FWidth");
  // An initializer that the dialog would not let the user enter for this kind, so that OK has
  // something to remove.
  instance.SetInitializer(u"3");
  // The first run only looks at the disabled edit. Because it is cancelled, the item still has its
  // "3" when the second run confirms it.
  ASSERT_FALSE(Run(instance, u"click CancelBtn\n"));
  EXPECT_FALSE(Form().InitializerEdit()->Enabled());
  ASSERT_TRUE(Run(instance, u"click OKBtn\n"));
  EXPECT_EQ(U8(instance.Initializer()), "");
  EXPECT_EQ(instance.FieldKind(), fkInstance);

  TClassItem& lane = Owner(csharp_, u"Lane");
  TFieldEditInfo& sharp = NewField(lane, u"Max", u"int");
  // The initializer is typed while the field is still an instance field, which works because C#
  // allows an initializer there too.
  ASSERT_TRUE(Run(sharp, u"type InitializerEdit 10\nchoose FieldKindGroup Constant\nclick OKBtn\n"));
  EXPECT_EQ(sharp.FieldKind(), fkConst);
  EXPECT_EQ(U8(sharp.GetDataName()), "int");
  EXPECT_EQ(U8(sharp.Initializer()), "10");
  EXPECT_TRUE(Form().InitializerEdit()->Enabled());
}

TEST_F(FieldEditorTest, EveryCheckOfOkKeepsTheDialogOpen) {
  TClassItem& road = Owner(pascal_, u"TRoad");
  // Takes the name that one of the cases below types into the dialog.
  NewField(road, u"FLength");
  TClassItem& lane = Owner(csharp_, u"Lane");
  // In the second case the initializer consists of blanks only and counts as empty. The C# case
  // fills in an initializer first, so that the missing type is what OK complains about. Ctrl+A
  // without Del is enough before typing, since the typed text replaces the selection.
  const struct {
    TClassItem* owner;
    const char16_t* steps;
    const char* message;
  } cases[] = {
      {&road, u"choose FieldKindGroup Constant\n", "Constant initializer cannot be empty"},
      {&road, u"choose FieldKindGroup Constant\ntype InitializerEdit \\s\\s\n", "Constant initializer cannot be empty"},
      {&road, u"focus TypeEdit\nkey Ctrl+A Del\n", "Void fields are not allowed"},
      {&lane, u"type InitializerEdit 1\nchoose FieldKindGroup Constant\nfocus TypeEdit\nkey Ctrl+A Del\n",
       "Void fields are not allowed"},
      {&road, u"choose VisibilitySelector published\n", "Publishing fields  of type Integer is not allowed"},
      {&road, u"focus NameEdit\nkey Ctrl+A\ntype NameEdit FLength\n", "\"FLength\" already exists"},
      {&road, u"focus NameEdit\nkey Ctrl+A\ntype NameEdit 1st\n", "\"1st\" is not a valid identifier"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    TFieldEditInfo& field = NewField(*c.owner, u"FWidth");
    // "expect" checks the message while it is shown, and the CancelBtn step needs a dialog that OK
    // has left open.
    const String script = String(c.steps) + u"click OKBtn\nexpect " + FromUtf8(c.message) + u"\nclick CancelBtn\n";
    EXPECT_FALSE(Run(field, script));
    ASSERT_FALSE(shown_.empty());
    EXPECT_EQ(U8(shown_.back()), c.message);
    // Two of the cases change the name in the dialog. The item must still have its old one, so a
    // refused OK copies nothing of it back.
    EXPECT_EQ(U8(field.Name()), "FWidth");
  }
}

// The C# modifier boxes, the static kind and the visibility's access bits
// go into the modifiers; automated is shown and stored as public.
TEST_F(FieldEditorTest, TheCSharpModifiersAndTheVisibility) {
  TClassItem& lane = Owner(csharp_, u"Lane");
  TFieldEditInfo& field = NewField(lane, u"count", u"int");
  // Three boxes, the static kind and a new visibility are changed in one run, to see them end up
  // together in a single set of modifiers.
  ASSERT_TRUE(Run(field,
                  u"click ReadOnlyBox\nclick NewBox\nclick UnsafeBox\nchoose FieldKindGroup Static Field\n"
                  u"choose VisibilitySelector protected\nclick OKBtn\n"));
  EXPECT_EQ(field.FieldKind(), fkStatic);
  EXPECT_EQ(field.Visibility(), kCSProtected);
  // The set has to match exactly: protected replaces the private access the field was created
  // with, and the static kind appears as csStatic.
  EXPECT_EQ(field.GetCSModifiers(), (TCSModifiers{csProtected, csReadonly, csNew, csUnsafe, csStatic}));
  // The declaration has its own order of modifiers, which is not the order of the clicks: new
  // comes before readonly although ReadOnlyBox was clicked first.
  EXPECT_EQ(U8(field.GetDeclaration()), "protected static new readonly unsafe int count;");

  // Loaded back: the boxes and the static kind from the modifiers.
  ASSERT_FALSE(Run(field, u"click CancelBtn\n"));
  EXPECT_TRUE(Form().ReadOnlyBox()->Checked());
  EXPECT_FALSE(Form().VolatileBox()->Checked());
  EXPECT_EQ(Form().SelectedFieldKind(), fkStatic);

  TFieldEditInfo& automated = NewField(lane, u"shown", u"int");
  // A visibility that the C# selector has no button for.
  automated.SetVisibility(scAutomated);
  ASSERT_FALSE(Run(automated, u"click CancelBtn\n"));
  // The form already shows public, but the item is only changed by the confirmed run below.
  EXPECT_EQ(Form().VisibilitySelector()->GetVisibility(), kCSPublic);
  for (int i = 0; i < Form().VisibilitySelector()->ButtonCount(); ++i)
    EXPECT_NE(Form().VisibilitySelector()->Buttons(i)->Tag(), scAutomated);
  // OK is clicked without touching the selector, so the value shown is the value stored.
  ASSERT_TRUE(Run(automated, u"click OKBtn\n"));
  EXPECT_EQ(automated.Visibility(), kCSPublic);
}

TEST_F(FieldEditorTest, DocumentationMacros) {
  TClassItem& lane = Owner(csharp_, u"Lane");
  TFieldEditInfo& field = NewField(lane, u"count", u"int");
  TQoFieldEditorForm& form = Form();
  // The macros are answered from the loaded controls; no dialog has to be open for it.
  form.LoadItem(field);
  const auto macro = [&](const char16_t* name) {
    String value;
    return form.DocFrame()->MacroResolver().OnResolveMacro(name, value) ? U8(value) : std::string("<none>");
  };
  EXPECT_EQ(macro(u"classname"), "Lane");
  EXPECT_EQ(macro(u"membername"), "count");
  EXPECT_EQ(macro(u"typename"), "int");
  EXPECT_EQ(macro(u"parameters"), "");
  EXPECT_EQ(macro(u"visibility"), "private");
  EXPECT_EQ(macro(u"returns"), "<none>");
}

// What OK confirms is a declaration the compilers take.
TEST_F(FieldEditorTest, TheConfirmedFieldsCompileWithFpcAndMcs) {
  // Both compilers are needed: if either one is missing, the whole test is skipped, not just its
  // half.
  const bool haveFpc = !test::FindProgram("fpc").empty();
  const bool haveMcs = !test::FindProgram("mcs").empty();
  if (!haveFpc || !haveMcs) QOR_SKIP_MISSING() << "fpc or mcs is not installed";
  test::TempDir dir;
  {
    TClassItem& road = Owner(pascal_, u"TRoad");
    // The name typed with a colon also sets the type to TCount, which is why the unit text below
    // declares a TCount.
    const char16_t* scripts[] = {
        u"focus NameEdit\nkey Ctrl+A\ntype NameEdit FCount:\nclick OKBtn\n",
        (u"focus NameEdit\nkey Ctrl+A\ntype NameEdit Lanes\nchoose FieldKindGroup Constant\n"
         u"type InitializerEdit 4\nclick OKBtn\n"),
        u"focus NameEdit\nkey Ctrl+A\ntype NameEdit FTotal\nchoose FieldKindGroup Static Field\nclick OKBtn\n",
    };
    std::string members;
    // The order of the scripts matters for the unit: the plain field comes first, because after a
    // const line a declaration without its own section keyword would be read as another constant.
    for (const char16_t* script : scripts) {
      TFieldEditInfo& field = NewField(road);
      ASSERT_TRUE(Run(field, script)) << U8(script);
      // The section keyword is put in front here, by the kind of the field, because a constant and
      // a class variable need one inside a Pascal class.
      const char* section = field.FieldKind() == fkConst ? "const " : field.FieldKind() == fkStatic ? "class var " : "";
      members += std::string("  ") + section + U8(field.GetDeclaration()) + "\n";
    }
    const std::string text = "unit Road;\n{$mode delphi}\ninterface\ntype\n  TCount = Integer;\n  TRoad = class\n" +
                             members + "  end;\nimplementation\nend.\n";
    test::WriteBytes(dir.File("road.pas"), text);
    // -FE sends the compiled unit into the temporary directory, so nothing is left in the working
    // directory.
    const test::ProgramResult run =
        test::RunProgramCaptured({"fpc", "-Mdelphi", "-FE" + dir.Path(), dir.File("road.pas")});
    // On failure the whole source is printed with the compiler's output, since the file itself
    // lies in a temporary directory.
    EXPECT_EQ(run.status, 0) << text << "\n" << run.out << run.err;
  }
  {
    TClassItem& lane = Owner(csharp_, u"Lane");
    // One field each for readonly, a public constant and static volatile. Readonly and volatile
    // are kept apart because C# does not allow them on the same field.
    const char16_t* scripts[] = {
        u"click ReadOnlyBox\nclick OKBtn\n",
        u"type InitializerEdit 10\nchoose FieldKindGroup Constant\nchoose VisibilitySelector public\nclick OKBtn\n",
        u"click VolatileBox\nchoose FieldKindGroup Static Field\nclick OKBtn\n",
    };
    std::string members;
    int n = 0;
    for (const char16_t* script : scripts) {
      // The fields are called f0, f1 and f2, so the scripts need not rename them and the class has
      // no duplicate member.
      TFieldEditInfo& field = NewField(lane, (u"f" + IntToStr(n++)).c_str(), u"int");
      ASSERT_TRUE(Run(field, script)) << U8(script);
      members += "    " + U8(field.GetDeclaration()) + "\n";
    }
    const std::string text = "namespace Road\n{\n  public class Lane\n  {\n" + members + "  }\n}\n";
    test::WriteBytes(dir.File("Lane.cs"), text);
    // Built as a library because the class has no Main. Warnings about unused private fields do
    // not change the exit status, which is all that is checked.
    const test::ProgramResult run =
        test::RunProgramCaptured({"mcs", "-target:library", "-out:" + dir.File("Lane.dll"), dir.File("Lane.cs")});
    EXPECT_EQ(run.status, 0) << text << "\n" << run.out << run.err;
  }
}

}  // namespace
}  // namespace qor
