// The event dialogs of both languages driven by scripts: the dispatch name,
// the checks of OK with the overload question, the C# modifier rule and what
// they copy back.
#include "entityeditors/types/EventEditor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "codemodel/language/SourceLanguage.h"
#include "codemodel/model/items/ClassItems.h"
#include "codemodel/model/items/ModuleItem.h"
#include "editing/csharp/editor/CSharpModuleEditor.h"
#include "entityeditors/controls/CollapsibleGroups.h"
#include "entityeditors/types/TypeDialogs.h"
#include "foundation/core/UserQuestions.h"
#include "foundation/stores/FormStateStore.h"
#include "platform/os/MainLoop.h"
#include "platform/rtl/system/SysUtils.h"
#include "platform/ui/dialogs/ScriptedDriver.h"
#include "tests/support/TestSupport.h"
#include "tools/doc/DocFrame.h"

// The Pascal item lives beside the Pascal property operations, whose header
// cannot be read together with the C# module editor's
// (PascalEventInfoAccess.cpp).
namespace qor {
// Declared by hand, so a parameter list changed on the other side shows up as an undefined symbol
// at link time, not as a compile error here.
TEventInfoItem* AddPascalEventInfo(TClassItem& owner);
bool PascalDispatchCreate(TEventInfoItem& item);
String PascalDispatchName(TEventInfoItem& item);
TBindingKind PascalDispatchBinding(TEventInfoItem& item);
void UseFieldAccess(TEventInfoItem& item);
}  // namespace qor

namespace qor {
namespace {

std::string U8(StringView s) { return ToUtf8(s); }

// Makes a text fit for one script step. Steps are separated by line breaks, so a raw CR or LF
// inside an expected text would end the step early. A text of "a", CR, LF, "b" comes out as a\r\nb
// on a single line.
String Escaped(StringView text) {
  String step;
  for (Char c : text) step += c == u'\r' ? String(u"\\r") : c == u'\n' ? String(u"\\n") : String(1, c);
  return step;
}

class EventEditorTest : public ::testing::Test {
 protected:
  // The members, among them the application and the question routing, are already built when this
  // body runs. The factory and the languages come up before the editors are registered, and both
  // modules get their language before a class is added to them.
  EventEditorTest() {
    InitEditorFactory();
    InitSourceLanguages();
    SetDelphiLanguageMode(kDefaultDelphiLanguageMode);
    // The store outlives a single test, so a dialog state left by an earlier one could change
    // which groups a form shows.
    FormStateStore().States().Clear();
    InitEntityEditors();
    RegisterTypeEntityEditors();
    pascal_.SetLanguageKind(TSourceLanguageKind::lanPascal);
    csharp_.SetLanguageKind(TSourceLanguageKind::lanCSharp);
    road_ = pascal_.Add<TClassItem>();
    road_->SetName(u"TRoad");
    road_->SetClassKind(clClass);
    csRoad_ = csharp_.Add<TClassItem>();
    csRoad_->SetName(u"Road");
    csRoad_->SetClassKind(clClass);
  }
  // Shuts down in the opposite order of the constructor. The body runs before the members are
  // destroyed, so the application, the loop and the modules still exist while the editors go. The
  // Delphi mode is reset while the languages are still up.
  ~EventEditorTest() override {
    DoneEntityEditors();
    SetDelphiLanguageMode(kDefaultDelphiLanguageMode);
    DoneSourceLanguages();
    DoneEditorFactory();
  }

  // Each call adds one more item to TRoad and it stays there, so a test that calls this twice with
  // the default name has two OnChange events in the class.
  TEventInfoItem& PascalEvent(const char16_t* name = u"OnChange") {
    TEventInfoItem* item = AddPascalEventInfo(*road_);
    item->SetName(name);
    item->SetDataName(u"TNotifyEvent");
    item->SetVisibility(scPublished);
    UseFieldAccess(*item);
    return *item;
  }

  // Unlike the Pascal events, these are not added to the class: csEvents_ owns them and the owner
  // override ties them to Road. Holding them by pointer keeps earlier references valid when the
  // vector grows.
  TCSharpEventInfoItem& CSharpEvent(const char16_t* name = u"Click") {
    csEvents_.push_back(std::make_unique<TCSharpEventInfoItem>());
    TCSharpEventInfoItem& item = *csEvents_.back();
    item.SetOwnerOverride(csRoad_);
    item.SetName(name);
    item.SetDataName(u"EventHandler");
    item.SetVisibility(kCSPublic);
    return item;
  }

  // Edits the item with the script at work and returns whether the dialog was confirmed. The
  // driver has to exist before Edit, which comes back only once the dialog is closed. An exception
  // becomes a test failure and counts as not confirmed.
  bool Run(TEventInfoItem& item, StringView script) {
    TScriptedDriver driver(script);
    bool ok = false;
    try {
      ok = item.Edit();
    } catch (const Exception& e) {
      ADD_FAILURE() << U8(e.Message());
    }
    // A step left over means that the dialog closed earlier than the script expected. The tests
    // that click CancelBtn after OKBtn rely on this to prove that OK kept the dialog open.
    EXPECT_EQ(driver.PendingSteps(), 0);
    EXPECT_FALSE(driver.Failure().has_value()) << U8(driver.Failure().value_or(String()));
    // Copied out because the driver ends with this function. Each run replaces the texts of the
    // run before.
    shown_ = driver.ShownTexts();
    return ok;
  }

  // The forms are shared, so the tests can still read captions, boxes and groups after Run has
  // returned. What they see is the state of the latest run.
  TQoPascalEventEditorForm& PascalForm() { return TEventInfoEditor::SharedForm().Get(); }
  TQoCSEventEditorForm& CSharpForm() { return TCSEventEditor::SharedForm().Get(); }

  // The order of these members matters: they are built from the top and destroyed from the bottom,
  // so the loop and the application outlive the question routing and the modules.
  test::HomeScope home_;
  TMainLoop loop_;
  TApplication app_;
  // Sends questions through dialogs, where a script can meet them with "expect" and "answer".
  QuestionHandlerScope questions_{RouteQuestionsToDialogs()};
  TModuleItem pascal_;
  TModuleItem csharp_;
  TClassItem* road_ = nullptr;
  TClassItem* csRoad_ = nullptr;
  // Declared after csharp_, so the events are destroyed before the class that their owner override
  // points to.
  std::vector<std::unique_ptr<TCSharpEventInfoItem>> csEvents_;
  std::vector<String> shown_;
};

// Pascal drops a leading "On" in any case if a new word follows, and otherwise puts "_" in front:
// OnChange gives Change, Once gives _Once. "On" alone would leave nothing, so it gives _On. C#
// drops it by the same rule but then puts "Do" in front, so Click and OnClick both give DoClick.
TEST_F(EventEditorTest, TheDispatchNameComesFromTheEventName) {
  const struct {
    TSourceLanguageKind language;
    const char16_t* event;
    const char* dispatch;
  } cases[] = {
      {TSourceLanguageKind::lanPascal, u"OnChange", "Change"},
      {TSourceLanguageKind::lanPascal, u"Change", "_Change"},
      {TSourceLanguageKind::lanPascal, u"ONCLICK", "CLICK"},
      {TSourceLanguageKind::lanPascal, u"On_Idle", "_Idle"},
      // "On" that does not start a word stays: Once is no "On" event.
      {TSourceLanguageKind::lanPascal, u"Once", "_Once"},
      {TSourceLanguageKind::lanPascal, u"Onion", "_Onion"},
      {TSourceLanguageKind::lanPascal, u"On", "_On"},
      {TSourceLanguageKind::lanCSharp, u"Click", "DoClick"},
      {TSourceLanguageKind::lanCSharp, u"OnClick", "DoClick"},
      {TSourceLanguageKind::lanCSharp, u"Once", "DoOnce"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(U8(c.event));
    EXPECT_EQ(U8(EventDispatchName(c.event, c.language)), c.dispatch);
  }
}

TEST_F(EventEditorTest, TheDialogProposesAndTakesTheDispatchMethod) {
  TEventInfoItem& item = PascalEvent();
  // No dispatch name is typed: checking the box is enough for OnChange to yield Change.
  ASSERT_TRUE(Run(item, u"click HasDispatchBox\nchoose DispatchBindingBox Dynamic\nclick OKBtn\n"));
  EXPECT_TRUE(PascalDispatchCreate(item));
  EXPECT_EQ(U8(PascalDispatchName(item)), "Change");
  EXPECT_EQ(PascalDispatchBinding(item), bkDynamic);
  EXPECT_EQ(U8(PascalForm().Caption()), "Edit TRoad Event");

  // The box is checked while the event is still called OnEvent. CopyBtn is clicked after the
  // rename, and the stored dispatch name follows OnResize, not the old name.
  TEventInfoItem& renamed = PascalEvent(u"OnEvent");
  ASSERT_TRUE(Run(renamed,
                  u"click HasDispatchBox\nfocus NameEdit\nkey Ctrl+A Del\n"
                  u"type NameEdit OnResize\nclick CopyBtn\nclick OKBtn\n"));
  EXPECT_EQ(U8(renamed.Name()), "OnResize");
  EXPECT_EQ(U8(PascalDispatchName(renamed)), "Resize");

  TCSharpEventInfoItem& csharp = CSharpEvent();
  ASSERT_TRUE(Run(csharp, u"click HasDispatchBox\nclick OKBtn\n"));
  EXPECT_TRUE(csharp.CreateDispatchMethod);
  EXPECT_EQ(U8(csharp.DispatchMethodName), "DoClick");
  // C# has no dynamic binding.
  EXPECT_EQ(CSharpForm().DispatchBindingBox()->Items().IndexOf(u"Dynamic"), -1);
  // Counting the entries as well shows that Dynamic is absent from a filled list and not from an
  // empty one.
  EXPECT_EQ(CSharpForm().DispatchBindingBox()->Items().Count(), 2);
}

TEST_F(EventEditorTest, EveryCheckOfOkKeepsTheDialogOpen) {
  // One field serves two cases, since its name is refused both for the event and for its dispatch
  // method.
  auto* field = road_->Add<TFieldItem>();
  field->SetName(u"FTaken");
  // Each case starts from a new OnChange event. The typed "onchange" differs from it only in case
  // and is still refused, so the comparison ignores case.
  const struct {
    const char16_t* steps;
    const char* message;
  } cases[] = {
      {u"focus NameEdit\nkey Ctrl+A Del\ntype NameEdit FTaken\n", "\"FTaken\" already exists"},
      {u"focus DataNameCombo\nkey Ctrl+A Del\n", "Void events are not allowed"},
      {u"click HasDispatchBox\nfocus DispatchNameEdit\nkey Ctrl+A Del\ntype DispatchNameEdit onchange\n",
       "Dispatch method cannot have the same name as the event"},
      {u"click HasDispatchBox\nfocus DispatchNameEdit\nkey Ctrl+A Del\ntype DispatchNameEdit 1Fire\n",
       "\"1Fire\" is not a valid identifier"},
      {u"click HasDispatchBox\nfocus DispatchNameEdit\nkey Ctrl+A Del\ntype DispatchNameEdit FTaken\n",
       "\"FTaken\" already exists"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    TEventInfoItem& item = PascalEvent();
    // CancelBtn can only be clicked if OK left the dialog open. Otherwise that step would stay
    // pending and Run would report it.
    EXPECT_FALSE(Run(item, String(c.steps) + u"click OKBtn\nclick CancelBtn\n"));
    ASSERT_FALSE(shown_.empty());
    EXPECT_EQ(U8(shown_.back()), c.message);
  }
}

TEST_F(EventEditorTest, ADispatchNameOfAPlainMethodAsksForOverloads) {
  auto* method = road_->Add<TMethodItem>();
  // This is the name the dialog proposes for OnChange, so checking the box is all it takes to
  // cause the clash.
  method->SetName(u"Change");
  method->SetMethodKind(mkProcedure);
  // Taken after the method is added, so that only the two events below can raise the count.
  const int children = road_->GetChildCount();
  const String question = Escaped(Format(kMarkDispatchOverloadQuestion, {String(u"Change")}));
  // Cancel: no message, the dialog stays open.
  TEventInfoItem& declined = PascalEvent();
  // The first Cancel answers the question and CancelBtn then closes the dialog, which must still
  // be open for that step.
  EXPECT_FALSE(
      Run(declined, u"click HasDispatchBox\nclick OKBtn\nexpect " + question + u"\nanswer Cancel\nclick CancelBtn\n"));
  ASSERT_EQ(shown_.size(), 1u);
  EXPECT_EQ(U8(shown_.at(0)), U8(Format(kMarkDispatchOverloadQuestion, {String(u"Change")})));
  // The box was checked in the dialog, but a cancelled run does not copy it back to the item.
  EXPECT_FALSE(PascalDispatchCreate(declined));
  // OK takes the clash.
  TEventInfoItem& accepted = PascalEvent();
  // The class holds two events named OnChange by now, and the unchanged name does not stop OK.
  ASSERT_TRUE(Run(accepted, u"click HasDispatchBox\nclick OKBtn\nanswer OK\n"));
  EXPECT_TRUE(PascalDispatchCreate(accepted));
  EXPECT_EQ(U8(PascalDispatchName(accepted)), "Change");
  // The check put nothing into the class (the two events are its own).
  EXPECT_EQ(road_->GetChildCount(), children + 2);
  // In C# a method of that name is an overload: no question.
  auto* csMethod = csRoad_->Add<TMethodItem>();
  // Matches the dispatch name proposed for the event Click.
  csMethod->SetName(u"DoClick");
  csMethod->SetMethodKind(mkMethod);
  csMethod->SetParameters(u"int lane");
  TCSharpEventInfoItem& csharp = CSharpEvent();
  // A text is still shown here, and answering it with Cancel keeps the dialog open for CancelBtn.
  // The last check only rules out the wording of the Pascal question.
  EXPECT_FALSE(Run(csharp, u"click HasDispatchBox\nclick OKBtn\nanswer Cancel\nclick CancelBtn\n"));
  ASSERT_FALSE(shown_.empty());
  EXPECT_EQ(U8(shown_.at(0)).find("A procedure named"), std::string::npos) << U8(shown_.at(0));
}

TEST_F(EventEditorTest, AnAbstractOrExternCSharpEventHasNoAccessors) {
  // C# allows abstract members only in an abstract class.
  csRoad_->SetDirectives(TClassDirectives{cldAbstract});
  // "enabled" is the state of the multicast box when the dialog closes, "multicast" is what OK
  // stored. In the last row abstract clears and disables the box, and virtual enables it again
  // without restoring the check.
  const struct {
    const char16_t* steps;
    bool enabled;
    bool multicast;
  } cases[] = {
      {u"", true, true},
      {u"click ModifiersFrame.ExternBox\n", false, false},
      {u"click ModifiersFrame.BindAbstract\n", false, false},
      // Enabled again, but left unchecked.
      {u"click ModifiersFrame.BindAbstract\nclick ModifiersFrame.BindVirtual\n", true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(U8(c.steps));
    TCSharpEventInfoItem& item = CSharpEvent();
    // Starts as true, so a false result can only come from the dialog.
    item.SetIsMulticast(true);
    ASSERT_TRUE(Run(item, String(c.steps) + u"click OKBtn\n"));
    EXPECT_EQ(CSharpForm().MulticastBox()->Enabled(), c.enabled);
    EXPECT_EQ(item.IsMulticast(), c.multicast);
  }
  TCSharpEventInfoItem& item = CSharpEvent();
  ASSERT_TRUE(Run(item, u"click ModifiersFrame.BindVirtual\nchoose VisibilitySelector protected\nclick OKBtn\n"));
  EXPECT_EQ(U8(item.GetDeclaration()), "protected virtual event EventHandler Click;");
}

TEST_F(EventEditorTest, ThePascalCopyBackClearsWhatAnEventDoesNotHave) {
  // The item is first given an index, a stored clause, a nodefault and a dispatch ID, so that each
  // cleared value below is a real change.
  TEventInfoItem& item = PascalEvent();
  item.SetDirective(prIndex, true);
  item.SetIndexStr(u"3");
  item.SetDirective(prStored, true);
  item.SetStorageStr(u"False");
  item.SetDefaultSpec(dsNoDefault);
  item.SetDispID(u"7");
  ASSERT_TRUE(Run(item, u"click StaticBox\nclick OKBtn\n"));
  // Both the directive flag and its text have to go: the index flag together with "3", the stored
  // flag together with "False".
  EXPECT_FALSE(item.HasPropertyDirective(prIndex));
  EXPECT_FALSE(item.HasPropertyDirective(prStored));
  EXPECT_EQ(U8(item.IndexStr()), "");
  EXPECT_EQ(U8(item.StorageStr()), "");
  EXPECT_EQ(item.DefaultSpec(), dsUnspecified);
  EXPECT_EQ(U8(item.DispID()), "");
  EXPECT_TRUE(item.IsStaticProperty());
  EXPECT_EQ(U8(item.ReadSpec()), "FOnChange");
  EXPECT_EQ(U8(item.WriteSpec()), "FOnChange");
  EXPECT_EQ(U8(item.GetDeclaration()), "class property OnChange: TNotifyEvent read FOnChange write FOnChange;");
}

TEST_F(EventEditorTest, TheFormStateKeepsTheDispatchGroup) {
  // The state is put into the store before the dialog runs. Its key is the class name of the form,
  // and the custom state switches the dispatch group off.
  auto* state = new TFormState;
  state->Key = u"TQoPascalEventEditorForm";
  state->CustomState = u"DispatchMethod=False\r\n";
  state->Width = 460;
  state->Height = 420;
  FormStateStore().States().Add(state);
  TEventInfoItem& item = PascalEvent();
  ASSERT_FALSE(Run(item, u"click CancelBtn\n"));
  EXPECT_FALSE(PascalForm().DispatchGroup()->Visible());
  // The cancelled run leaves the entry with the same text, line break included.
  EXPECT_EQ(U8(FormStateStore().FindOrAdd(PascalForm(), String())->CustomState), "DispatchMethod=False\r\n");
}

TEST_F(EventEditorTest, DocumentationMacrosReadTheControls) {
  pascal_.SetFileName(u"/src/road.pas");
  TEventInfoItem& item = PascalEvent();
  TQoPascalEventEditorForm& form = PascalForm();
  // Fills the controls without showing the dialog, so the macros can be asked with no script
  // running.
  form.LoadItem(item);
  // Changes only the control while the item is still called OnChange. The answer OnResize below
  // therefore comes from the dialog.
  form.NameEdit()->SetText(u"OnResize");
  const auto macro = [&](const char16_t* name) {
    String value = u"<unanswered>";
    return form.DocFrame()->MacroResolver().OnResolveMacro(name, value) ? U8(value) : std::string("<none>");
  };
  EXPECT_EQ(macro(u"classname"), "TRoad");
  EXPECT_EQ(macro(u"membername"), "OnResize");
  EXPECT_EQ(macro(u"typename"), "TNotifyEvent");
  EXPECT_EQ(macro(u"parameters"), "");
  EXPECT_EQ(macro(u"visibility"), "published");
  EXPECT_EQ(macro(u"modulename"), "/src/road.pas");
  EXPECT_EQ(macro(u"author"), "<none>");
  // The driver must be in place before ExecuteItem shows the loaded form, because its script is
  // what closes it.
  TScriptedDriver driver(u"click CancelBtn\n");
  EXPECT_FALSE(form.ExecuteItem());
}

}  // namespace
}  // namespace qor
