// The class dialogs of both languages driven by scripts: what they show by
// kind, every check of OK, the GUID button, what they copy back and the
// interface history.
#include "entityeditors/types/ClassEditor.h"

#include <gtest/gtest.h>

#include <memory>
#include <regex>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "codemodel/language/SourceLanguage.h"
#include "codemodel/model/items/ModuleItem.h"
#include "entityeditors/dialogs/ComboHistory.h"
#include "entityeditors/types/TypeDialogs.h"
#include "foundation/core/UserQuestions.h"
#include "foundation/stores/FormStateStore.h"
#include "platform/os/MainLoop.h"
#include "platform/rtl/system/SysUtils.h"
#include "platform/ui/dialogs/ScriptedDriver.h"
#include "tests/support/TestSupport.h"
#include "tools/doc/DocFrame.h"

namespace qor {
namespace {

// Narrows a string to UTF-8 so that it compares with plain literals and a failed check prints it
// readably.
std::string U8(StringView s) { return ToUtf8(s); }

// An expect step for a text with line breaks.
String ExpectStep(StringView text) {
  // A script step ends at its line break, so breaks inside the text must be written as escapes.
  // "A", CR, LF, "B" becomes one line: expect, a blank, A\r\nB, then the real line break that
  // closes the step.
  String step = u"expect ";
  for (Char c : text) step += c == u'\r' ? String(u"\\r") : c == u'\n' ? String(u"\\n") : String(1, c);
  return step + u"\n";
}

// Brings up the editor factory, languages and class editors for each test and offers one Pascal
// and one C# module to hang classes on. The members are built before the constructor body and
// destroyed after the destructor body, so home, main loop and application surround all the
// registration and its undoing.
class ClassEditorTest : public ::testing::Test {
 protected:
  ClassEditorTest() {
    InitEditorFactory();
    InitSourceLanguages();
    // The language mode is global, so it is put to a known value here and again in the destructor.
    // A test that switches to .NET would otherwise change what the next one sees.
    SetDelphiLanguageMode(kDefaultDelphiLanguageMode);
    FormStateStore().States().Clear();
    InitEntityEditors();
    RegisterTypeEntityEditors();
    // The interface history is found by a key, not through the fixture, so names recorded by an
    // earlier test have to go before this one counts them.
    ClearComboHistory(kInterfaceSupportHistoryKey);
    pascal_.SetLanguageKind(TSourceLanguageKind::lanPascal);
    csharp_.SetLanguageKind(TSourceLanguageKind::lanCSharp);
  }
  ~ClassEditorTest() override {
    DoneEntityEditors();
    SetDelphiLanguageMode(kDefaultDelphiLanguageMode);
    DoneSourceLanguages();
    DoneEditorFactory();
  }

  // Adds a class to the parent and returns it by reference; it lives in the parent's tree. Names
  // may repeat: several tests put more than one TRoad in the same module, and the messages they
  // expect show that a name left as loaded does not get in the way of the other checks.
  TClassItem& NewClass(TCodeItem& parent, TClassKind kind, const char16_t* name = u"TRoad") {
    auto* item = parent.Add<TClassItem>();
    item->SetClassKind(kind);
    item->SetName(name);
    return *item;
  }

  // Opens the item's dialog under a script and returns whether it was accepted. The driver has to
  // exist before Edit, which does not return until the script has closed the dialog.
  bool Run(TClassItem& item, StringView script) {
    TScriptedDriver driver(script);
    bool ok = false;
    try {
      // An exception leaves ok false and is reported as a test failure here, so the checks of the
      // driver below still run and show how far the script came.
      ok = item.Edit();
    } catch (const Exception& e) {
      ADD_FAILURE() << U8(e.Message());
    }
    // Steps left over mean that the dialog closed earlier than the script expected, which the
    // result of Edit alone would not reveal.
    EXPECT_EQ(driver.PendingSteps(), 0);
    EXPECT_FALSE(driver.Failure().has_value()) << U8(driver.Failure().value_or(String()));
    // The driver ends with this function, so its texts are kept in the fixture for the caller to
    // look at.
    shown_ = driver.ShownTexts();
    return ok;
  }

  // The refusal of OK after steps, then Cancel.
  std::string Refusal(TClassItem& item, StringView steps) {
    // The click on Cancel doubles as proof that OK left the dialog open: had OK closed it, Run
    // would return true and that step would remain pending. The steps passed in must end with a
    // line break, since the OK step is appended directly.
    const bool ok = Run(item, String(steps) + u"click OKBtn\nclick CancelBtn\n");
    EXPECT_FALSE(ok);
    // Takes the last text because a dialog may show others first, as the helper's interface notice
    // does. An empty result means that nothing was shown.
    return shown_.empty() ? std::string() : U8(shown_.back());
  }

  // Edit uses this same shared form, so its controls can still be read after Run has returned, and
  // a change made to it beforehand is in effect during the next Run.
  TQoPascalClassEditorForm& PascalForm() { return TPascalClassEditor::SharedForm().Get(); }
  TQoCSharpClassEditorForm& CSharpForm() { return TCSharpClassEditor::SharedForm().Get(); }

  test::HomeScope home_;
  TMainLoop loop_;
  TApplication app_;
  // Questions become dialogs for the length of a test, which lets the script answer them and the
  // driver record their texts.
  QuestionHandlerScope questions_{RouteQuestionsToDialogs()};
  TModuleItem pascal_;
  TModuleItem csharp_;
  std::vector<String> shown_;
};

TEST_F(ClassEditorTest, EachLanguageOpensItsOwnDialog) {
  int index = -1;
  EXPECT_EQ(TEditorFactory::Instance()->FindEditorClass(ekPascalClass, index), &TPascalClassEditor::kClass);
  EXPECT_EQ(TEditorFactory::Instance()->FindEditorClass(ekCSharpClass, index), &TCSharpClassEditor::kClass);
  TClassItem& pascal = NewClass(pascal_, clClass);
  ASSERT_FALSE(Run(pascal, u"click CancelBtn\n"));
  EXPECT_EQ(U8(PascalForm().Caption()), "Edit class");
  // The same kind that Pascal calls a record is captioned struct in the C# dialog, on the form as
  // well as on its page.
  TClassItem& csharp = NewClass(csharp_, clRecord, u"Road");
  ASSERT_FALSE(Run(csharp, u"click CancelBtn\n"));
  EXPECT_EQ(U8(CSharpForm().Caption()), "Edit struct");
  EXPECT_EQ(U8(CSharpForm().ClassPage()->Caption()), "struct");
  // A field is a code item but not a class, so the editor must refuse it on construction, before
  // any form is loaded.
  TFieldItem field;
  EXPECT_THROW(TPascalClassEditor editor(field), EInvalidCast);
}

TEST_F(ClassEditorTest, ThePascalKindDecidesWhatTheDialogOffers) {
  // InfoEdit changes its meaning with the kind: interfaces, a GUID or a helper's target, and the
  // label is what tells the user which. The four flags are the visible GUID button and the enabled
  // InfoEdit, AncestorBox and DirectiveCombo.
  const struct {
    TClassKind kind;
    const char* caption;
    const char* infoLabel;
    bool guid;
    bool infoEnabled;
    bool ancestorEnabled;
    bool styleEnabled;
  } cases[] = {
      {clClass, "Edit class", "&Interfaces", false, true, true, true},
      {clInterface, "Edit interface", "&GUID", true, true, true, false},
      {clDispInterface, "Edit dispinterface", "&GUID", true, true, false, false},
      {clRecord, "Edit record", "&Interfaces", false, false, false, false},
      {clObject, "Edit object", "&Interfaces", false, false, true, false},
      {clHelper, "Edit class helper", "&Target class", false, true, true, false},
      {clRecordHelper, "Edit record helper", "&Target record", false, true, false, false},
  };
  // All kinds go through the one shared form in turn, so a control left over from the kind before
  // would be noticed. The record, for instance, follows the dispinterface and must hide the GUID
  // button again.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.caption);
    TClassItem& item = NewClass(pascal_, c.kind);
    ASSERT_FALSE(Run(item, u"click CancelBtn\n"));
    TQoPascalClassEditorForm& form = PascalForm();
    EXPECT_EQ(U8(form.Caption()), c.caption);
    EXPECT_EQ(U8(form.InfoLabel()->Caption()), c.infoLabel);
    EXPECT_EQ(form.GUIDBtn()->Visible(), c.guid);
    EXPECT_EQ(form.InfoEdit()->Enabled(), c.infoEnabled);
    EXPECT_EQ(form.AncestorBox()->Enabled(), c.ancestorEnabled);
    EXPECT_EQ(form.DirectiveCombo()->Enabled(), c.styleEnabled);
    // Neither box is offered to any of the seven kinds in the default Delphi mode.
    EXPECT_FALSE(form.PartialBox()->Enabled());
    EXPECT_FALSE(form.StaticBox()->Enabled());
    // A module-level type chooses its visibility and may get a forward
    // declaration.
    EXPECT_TRUE(form.ForwardBox()->Enabled());
    EXPECT_TRUE(form.VisibilityCombo()->Enabled());
  }
}

TEST_F(ClassEditorTest, EveryPascalCheckOfOkKeepsTheDialogOpen) {
  // Stays in the module for the whole test, so that the first row has a name to collide with.
  auto& taken = NewClass(pascal_, clClass, u"TTaken");
  (void)taken;
  // Each row should fail exactly the check it names. The rows about a bad interface or target
  // therefore fill in an ancestor first, because interfaces without one have a refusal of their
  // own. Pascal names ignore case, which makes IRoad and iroad duplicates, and a dotted name is
  // checked part by part, so the empty part in Sys..TObject is invalid.
  const struct {
    TClassKind kind;
    const char16_t* steps;
    const char* message;
  } cases[] = {
      {clClass, u"type NameEdit TTaken\n", "\"TTaken\" already exists"},
      {clClass, u"type NameEdit 1Road\n", "\"1Road\" is not a valid identifier"},
      // One ancestor for a class; the interfaces belong in InfoEdit.
      {clClass, u"type AncestorBox TObject, IRoad\n", "Invalid ancestor list"},
      {clClass, u"type AncestorBox Sys..TObject\n", "\"Sys..TObject\" is not a valid identifier"},
      {clClass, u"type AncestorBox TObject\ntype InfoEdit IRoad, IPath, iroad\n", "Duplicate interface defined"},
      {clClass, u"type AncestorBox TObject\ntype InfoEdit IRoad, 2Path\n", "\"2Path\" is not a valid identifier"},
      {clClass, u"type InfoEdit IRoad\n", "Ancestor must be defined to support interfaces."},
      {clHelper, u"type AncestorBox TObject\ntype InfoEdit Not A Target\n",
       "\"Not A Target\" is not a valid identifier"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    TClassItem& item = NewClass(pascal_, c.kind);
    EXPECT_EQ(Refusal(item, c.steps), c.message);
  }
  // A helper that implements interfaces needs an ancestor, whatever its
  // target.
  TClassItem& helper = NewClass(pascal_, clHelper, u"TRoadHelper");
  // Target and interfaces are set on the item itself, since InfoEdit shows a helper's target and
  // gives no way to type its interfaces.
  helper.SetHelperTarget(u"TRoad");
  helper.SetInterfaces(u"IRoad");
  // Two texts appear: the notice about the interfaces, which the expect step consumes, and then
  // the refusal, which is the one compared.
  EXPECT_EQ(Refusal(helper, ExpectStep(kHelperInterfacesInfo)), "Ancestor must be defined for supported interfaces.");
}

TEST_F(ClassEditorTest, SeveralAncestorsWhereTheKindAllowsThem) {
  // A .NET interface may name several; each once, each a dotted name.
  SetDelphiLanguageMode(dlmDelphiDotNet);
  TClassItem& item = NewClass(pascal_, clInterface, u"IRoad");
  // Differing in case alone is not enough in Pascal, so this pair counts as one ancestor given
  // twice.
  EXPECT_EQ(Refusal(item, u"type AncestorBox IPath, ipath\n"), "Duplicate ancestor defined");
  TClassItem& ok = NewClass(pascal_, clInterface, u"IRoad2");
  // The list is split on OK: the first name becomes the ancestor and the rest the additional
  // ancestors. The reload below joins them again with a comma and a blank.
  ASSERT_TRUE(Run(ok, u"type AncestorBox IPath, Sys.IWay\nclick OKBtn\n"));
  EXPECT_EQ(U8(ok.Ancestor()), "IPath");
  EXPECT_EQ(U8(ok.AdditionalAncestors()), "Sys.IWay");
  ASSERT_FALSE(Run(ok, u"click CancelBtn\n"));
  EXPECT_EQ(U8(PascalForm().AncestorBox()->Text()), "IPath, Sys.IWay");
}

TEST_F(ClassEditorTest, AGenericAncestorIsCheckedByItsName) {
  TClassItem& item = NewClass(pascal_, clClass);
  // The type arguments take no part in the identifier check but are stored with the name. In the
  // refusal below the message quotes the whole text, although the leading 3 is what makes it
  // invalid.
  ASSERT_TRUE(Run(item, u"type AncestorBox TFPGList<Integer>\nclick OKBtn\n"));
  EXPECT_EQ(U8(item.Ancestor()), "TFPGList<Integer>");
  TClassItem& bad = NewClass(pascal_, clClass);
  EXPECT_EQ(Refusal(bad, u"type AncestorBox 3List<Integer>\n"), "\"3List<Integer>\" is not a valid identifier");
}

TEST_F(ClassEditorTest, EveryCSharpCheckOfOkKeepsTheDialogOpen) {
  TClassItem& outer = NewClass(csharp_, clClass, u"Outer");
  // The nested flag puts the class inside Outer instead of the module. The rows with private or
  // protected visibility need that, while the row for the New modifier needs the opposite, as it
  // is refused at module level.
  const struct {
    bool nested;
    TClassKind kind;
    const char16_t* steps;
    const char* message;
  } cases[] = {
      {true, clClass, u"choose VisibilityCombo private\nchoose DirectiveCombo Sealed\n",
       "Invalid style (Sealed) for private classifier"},
      {true, clClass, u"choose VisibilityCombo private\nchoose DirectiveCombo Abstract\n",
       "Invalid style (Abstract) for private classifier"},
      {false, clClass, u"click NewBox\n", "New modifier only allowed for nested classifiers"},
      {false, clClass, u"click StaticBox\ntype AncestorBox Base\n",
       "Static classes cannot specify ancestor or interface support"},
      {false, clClass, u"click StaticBox\ntype InfoEdit IDisposable\n",
       "Static classes cannot specify ancestor or interface support"},
      {true, clClass, u"click StaticBox\nchoose VisibilityCombo protected\n",
       "Static classes cannot have (internal) protected visibility"},
      {true, clClass, u"click StaticBox\nchoose VisibilityCombo protected internal\n",
       "Static classes cannot have (internal) protected visibility"},
      {false, clClass, u"click StaticBox\nchoose DirectiveCombo Sealed\n",
       "Static classes cannot be sealed or abstract"},
      {false, clClass, u"type AncestorBox Base, Other\n", "Invalid ancestor list"},
      {false, clClass, u"type InfoEdit IDisposable, IDisposable\n", "Duplicate interface defined"},
      // C# names are case-sensitive: these two differ.
      {false, clInterface, u"type AncestorBox IPath, ipath, IPath\n", "Duplicate ancestor defined"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    // The cast gives both branches the common type TCodeItem and keeps the result a reference, so
    // the new class is added to the real parent.
    TClassItem& item = NewClass(c.nested ? static_cast<TCodeItem&>(outer) : csharp_, c.kind, u"Road");
    EXPECT_EQ(Refusal(item, c.steps), c.message);
  }
  TClassItem& nested = NewClass(outer, clClass, u"Inner");
  ASSERT_TRUE(Run(nested, u"click NewBox\nclick OKBtn\n"));
  // What the dialog calls New is stored as cldReintroduce. Opening the item again must turn the
  // directive back into a checked box.
  EXPECT_TRUE(nested.Directives().Contains(cldReintroduce));
  ASSERT_FALSE(Run(nested, u"click CancelBtn\n"));
  EXPECT_TRUE(CSharpForm().NewBox()->Checked());
  TClassItem& pair = NewClass(csharp_, clInterface, u"IRoad");
  // The counterpart of the last refused row: without the third, exact repeat the two spellings are
  // accepted and both are stored.
  ASSERT_TRUE(Run(pair, u"type AncestorBox IPath, ipath\nclick OKBtn\n"));
  EXPECT_EQ(U8(pair.Ancestor()), "IPath");
  EXPECT_EQ(U8(pair.AdditionalAncestors()), "ipath");
}

TEST_F(ClassEditorTest, TheCSharpModeGatesPartialAndStatic) {
  // Each of the three kinds may be partial, but static is offered to a class alone.
  const struct {
    TClassKind kind;
    bool partial;
    bool isStatic;
  } cases[] = {{clClass, true, true}, {clRecord, true, false}, {clInterface, true, false}};
  for (const auto& c : cases) {
    TClassItem& item = NewClass(csharp_, c.kind, u"Road");
    ASSERT_FALSE(Run(item, u"click CancelBtn\n"));
    EXPECT_EQ(CSharpForm().PartialBox()->Enabled(), c.partial);
    EXPECT_EQ(CSharpForm().StaticBox()->Enabled(), c.isStatic);
  }
}

TEST_F(ClassEditorTest, TheDirectivesAreWhatTheControlsShow) {
  TClassItem& item = NewClass(pascal_, clClass);
  // Preset directives show whether OK merges with the old set or replaces it. The expected set is
  // Abstract and Packed: the single style combo lets Abstract displace Sealed, and the preset
  // cldForward is gone too.
  item.SetDirectives(TClassDirectives{cldSealed, cldForward});
  ASSERT_TRUE(Run(item, u"type AncestorBox TObject\nchoose DirectiveCombo Abstract\nclick PackedBox\nclick OKBtn\n"));
  EXPECT_EQ(item.Directives(), (TClassDirectives{cldAbstract, cldPacked}));
  ASSERT_FALSE(Run(item, u"click CancelBtn\n"));
  EXPECT_EQ(U8(PascalForm().DirectiveCombo()->Text()), "Abstract");
  TClassItem& csharp = NewClass(csharp_, clClass, u"Road");
  ASSERT_TRUE(Run(csharp, u"click PartialBox\nclick UnsafeBox\nchoose DirectiveCombo Sealed\nclick OKBtn\n"));
  EXPECT_EQ(csharp.Directives(), (TClassDirectives{cldSealed, cldPartial, cldUnsafe}));
}

TEST_F(ClassEditorTest, TheGuidButtonGivesAFreshVersionFourGuidInQuotes) {
  TClassItem& item = NewClass(pascal_, clInterface, u"IRoad");
  // Collects the GUIDs of three runs on the same item. From the second run on, the button has to
  // replace a GUID that is already in the field, and three distinct entries at the end prove that
  // each click gave a new one.
  std::set<std::string> seen;
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(Run(item, u"click GUIDBtn\nclick OKBtn\n"));
    const std::string guid = U8(item.GUID());
    // The 4 that opens the third group is the version, and 8, 9, A or B at the start of the fourth
    // group is the variant. Letters must be upper case, and quotes and braces belong to the stored
    // text.
    EXPECT_TRUE(std::regex_match(
        guid, std::regex("'\\{[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}\\}'")))
        << guid;
    seen.insert(guid);
  }
  EXPECT_EQ(seen.size(), 3u);
  // Position 0 means that the declaration begins with this text; the GUID must follow somewhere in
  // brackets, with its quotes.
  EXPECT_EQ(U8(item.GetDeclaration()).find("IRoad = interface"), 0u) << U8(item.GetDeclaration());
  EXPECT_NE(U8(item.GetDeclaration()).find("[" + U8(item.GUID()) + "]"), std::string::npos)
      << U8(item.GetDeclaration());
  // The bytes are written in the order given, without swapping the first three groups: 01 23 45 67
  // gives 01234567. The quotes are not part of this result.
  EXPECT_EQ(U8(GuidToString(TGuidBytes{0x01, 0x23, 0x45, 0x67, 0x89, 0xab, 0xcd, 0xef, 0xfe, 0xdc, 0xba, 0x98, 0x76,
                                       0x54, 0x32, 0x10})),
            "{01234567-89AB-CDEF-FEDC-BA9876543210}");
}

TEST_F(ClassEditorTest, AGuidTheSystemCannotGiveIsReportedAndTheTextStays) {
  TClassItem& item = NewClass(pascal_, clInterface, u"IRoad");
  item.SetGUID(u"'{00000000-0000-0000-0000-000000000001}'");
  // The source is replaced on the shared form, the one Run is about to open, so the failure can be
  // brought about at will.
  PascalForm().GuidSource = []() -> TGuidBytes { throw std::runtime_error("no entropy"); };
  // OK still succeeds after the message, because the old GUID was left in the field.
  ASSERT_TRUE(Run(item, u"click GUIDBtn\nexpect Unable to retrieve GUID\nclick OKBtn\n"));
  EXPECT_EQ(U8(shown_.at(0)), "Unable to retrieve GUID");
  EXPECT_EQ(U8(item.GUID()), "'{00000000-0000-0000-0000-000000000001}'");
}

TEST_F(ClassEditorTest, AHelperKeepsItsInterfacesAndANestedTypeItsVisibility) {
  TClassItem& helper = NewClass(pascal_, clHelper, u"TRoadHelper");
  helper.SetAncestorText(u"TBaseHelper");
  helper.SetHelperTarget(u"TRoad");
  helper.SetInterfaces(u"IRoad");
  // The notice comes up on opening and has to be consumed before the first input. Ctrl+A and Del
  // then clear the loaded target, so OK reads TPath and nothing else.
  ASSERT_TRUE(Run(helper, ExpectStep(kHelperInterfacesInfo) + u"focus InfoEdit\nkey Ctrl+A Del\n" +
                              u"type InfoEdit TPath\nclick OKBtn\n"));
  EXPECT_EQ(U8(shown_.at(0)), U8(kHelperInterfacesInfo));
  EXPECT_EQ(U8(helper.HelperTarget()), "TPath");
  // InfoEdit held the target here, so its new text must not end up in the interfaces.
  EXPECT_EQ(U8(helper.Interfaces()), "IRoad");

  TClassItem& outer = NewClass(pascal_, clClass, u"TOuter");
  TClassItem& inner = NewClass(outer, clClass, u"TInner");
  inner.SetVisibility(scProtected);
  TQoPascalClassEditorForm& form = PascalForm();
  // Loaded by hand rather than through Run, because the combo has to be changed between loading
  // and OK.
  form.LoadItem(inner);
  EXPECT_FALSE(form.VisibilityCombo()->Enabled());
  EXPECT_FALSE(form.ForwardBox()->Enabled());
  // Code can set a disabled combo where a user cannot. This makes the control differ from the
  // item, so the last check can tell whether OK copied it back.
  form.VisibilityCombo()->SetVisibility(scPublic);
  form.SetModalResult(mrOk);
  ASSERT_TRUE(form.CloseQuery());
  // The result was set just to have CloseQuery run as it would for OK; it is cleared so that
  // ExecuteItem does not start with an answer already given.
  form.SetModalResult(mrNone);
  TScriptedDriver driver(u"click OKBtn\n");
  ASSERT_TRUE(form.ExecuteItem());
  EXPECT_EQ(inner.Visibility(), scProtected);
}

TEST_F(ClassEditorTest, TheInterfaceHistoryJoinsTheKnownNames) {
  // Seeds one entry, so that the order and the count can be seen once the dialog adds its own.
  AddComboHistory(kInterfaceSupportHistoryKey, u"IPath");
  TClassItem& item = NewClass(pascal_, clClass);
  ASSERT_TRUE(Run(item, u"type AncestorBox TObject\ntype InfoEdit IRoad, IWay\nclick OKBtn\n"));
  EXPECT_EQ(U8(item.Interfaces()), "IRoad, IWay");
  const std::vector<String> history = ComboHistory(kInterfaceSupportHistoryKey);
  ASSERT_EQ(history.size(), 2u);
  // The newest entry comes first, and the text of the field is recorded as one entry, not split at
  // the comma.
  EXPECT_EQ(U8(history.at(0)), "IRoad, IWay");
  // Cancel records too; the list is sorted and has each name once.
  AddComboHistory(kInterfaceSupportHistoryKey, u"ipath");
  TClassItem& other = NewClass(pascal_, clClass, u"TOther");
  ASSERT_FALSE(Run(other, u"click CancelBtn\n"));
  const TStrings& items = PascalForm().InfoEdit()->Items();
  ASSERT_EQ(items.Count(), 2);
  EXPECT_EQ(U8(items.Get(0)), "ipath");
  EXPECT_EQ(U8(items.Get(1)), "IRoad, IWay");
  // A kind without interfaces neither lists nor records them.
  TClassItem& record = NewClass(pascal_, clRecord, u"TRec");
  ASSERT_TRUE(Run(record, u"click OKBtn\n"));
  // The shared form listed two names a moment ago, so the list must have been emptied for the
  // record.
  EXPECT_EQ(PascalForm().InfoEdit()->Items().Count(), 0);
  EXPECT_EQ(ComboHistory(kInterfaceSupportHistoryKey).size(), 2u);
}

TEST_F(ClassEditorTest, DocumentationMacrosReadTheControls) {
  csharp_.SetFileName(u"/src/Road.cs");
  TClassItem& item = NewClass(csharp_, clClass, u"Road");
  item.SetVisibility(kCSInternal);
  TQoCSharpClassEditorForm& form = CSharpForm();
  form.LoadItem(item);
  // Changes the control and not the item, which is still called Road, so the answer Lane can have
  // come from the control alone.
  form.NameEdit()->SetText(u"Lane");
  const auto macro = [&](const char16_t* name) {
    String value = u"<unanswered>";
    return form.DocFrame()->MacroResolver().OnResolveMacro(name, value) ? U8(value) : std::string("<none>");
  };
  EXPECT_EQ(macro(u"classname"), "Lane");
  EXPECT_EQ(macro(u"visibility"), "internal");
  EXPECT_EQ(macro(u"modulename"), "/src/Road.cs");
  // Member name, type name and parameters are recognised for a class but empty, unlike author
  // below, which the resolver declines.
  EXPECT_EQ(macro(u"membername"), "");
  EXPECT_EQ(macro(u"typename"), "");
  EXPECT_EQ(macro(u"parameters"), "");
  EXPECT_EQ(macro(u"author"), "<none>");
  TScriptedDriver driver(u"click CancelBtn\n");
  EXPECT_FALSE(form.ExecuteItem());
}

}  // namespace
}  // namespace qor
