/*
 * Exercises forms, focus, key routing, placement and lifetime with no user present. Modal tests
 * build a form, then a TScriptedDriver holding one step per line, then call ShowModal, which takes
 * the steps and returns the modal result; the driver has to exist first, because a modal run
 * without one throws. The other tests show a form and send keys, focus changes or close requests
 * directly. Handlers append to logs and counters that the test compares afterwards, so a log
 * checks the order of events as well as their content. The application in the fixture and the
 * global screen carry the state the forms share.
 */
#include "platform/ui/controls/Forms.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/os/MainLoop.h"
#include "platform/rtl/system/Exceptions.h"
#include "platform/rtl/system/SysUtils.h"
#include "platform/ui/controls/ActnList.h"
#include "platform/ui/controls/StdCtrls.h"
#include "platform/ui/dialogs/ScriptedDriver.h"
#include "platform/ui/widgets/ExtCtrls.h"
#include "tests/support/WidgetSupport.h"

namespace qor {
namespace {

using test::Make;

// Google Test builds a new fixture for each test, so the handled exceptions and the modal level
// start afresh. The application is a member and therefore outlives the locals of a test body, such
// as drivers, logs and counters.
class FormsTest : public ::testing::Test {
 protected:
  TApplication app_;
};

// A dialog as the add-in builds them: a name edit, options in a group box
// that can be folded, and OK / Cancel anchored to the bottom right. The
// close query refuses a name with a blank in it.
class TRenameDialog : public TForm {
  QOR_PERSISTENT_CLASS(TRenameDialog)

 public:
  // The client size is set before the controls are placed, because the anchored buttons keep their
  // distance to the right and bottom edges from then on. Cancel ends at 217 + 75 = 292 and 168 +
  // 25 = 193, which leaves 8 and 7 pixels in a 300 x 200 client area.
  explicit TRenameDialog(TComponent* owner) : TForm(owner) {
    SetName(u"RenameDialog");
    SetCaption(u"Rename");
    SetBorderStyle(TFormBorderStyle::bsDialog);
    SetPosition(TPosition::poScreenCenter);
    SetClientWidth(300);
    SetClientHeight(200);
    nameEdit = Make<TEdit>(this, this, u"NameEdit", 8, 8, 284, 21);
    // Stores the whole text after each change, not the typed character, so typing shows up as
    // growing prefixes.
    nameEdit->OnChange = [this](TObject*) { changes.push_back(nameEdit->Text()); };
    fold = Make<TCheckBox>(this, this, u"Fold", 8, 36, 100, 17);
    // The handler uses options, which is assigned only further down. That works because the lambda
    // reads the member when the box is clicked, and nothing checks Fold during construction.
    fold->OnClick = [this](TObject*) {
      // Checked() already holds the new state here. Folding takes the group box from 100 to 20 and
      // the client area from 200 to 120; unfolding adds the same 80 to both. The two heights must
      // change by the same amount, or the gap between the group and the buttons would drift.
      int delta = fold->Checked() ? -80 : 80;
      options->SetHeight(options->Height() + delta);
      SetClientHeight(ClientHeight() + delta);
    };
    options = Make<TGroupBox>(this, this, u"Options", 8, 60, 284, 100);
    options->SetCaption(u"&Options");
    // The parent is the group box but the owner is still the dialog, which lets scripts say plain
    // UpdateRefs without a path.
    updateRefs = Make<TCheckBox>(this, options, u"UpdateRefs", 8, 20, 200, 17);
    updateRefs->OnClick = [this](TObject*) { ++refClicks; };
    // Both radio buttons share the group box as parent, so checking one unchecks the other.
    scopeUnit = Make<TRadioButton>(this, options, u"ScopeUnit", 8, 44, 200, 17);
    scopeProject = Make<TRadioButton>(this, options, u"ScopeProject", 8, 68, 200, 17);
    scopeUnit->SetChecked(true);
    okButton = Make<TButton>(this, this, u"OkButton", 136, 168, 75, 25);
    okButton->SetCaption(u"OK");
    okButton->SetDefault(true);
    okButton->SetModalResult(mrOk);
    okButton->SetAnchors(akRight | akBottom);
    cancelButton = Make<TButton>(this, this, u"CancelButton", 217, 168, 75, 25);
    cancelButton->SetCaption(u"Cancel");
    cancelButton->SetCancel(true);
    cancelButton->SetModalResult(mrCancel);
    cancelButton->SetAnchors(akRight | akBottom);
    // Records whether the dialog was still on screen when Cancel was clicked, which shows that the
    // refused OK had not closed it.
    cancelButton->OnClick = [this](TObject*) { stillOpenAtCancel = Visible(); };
    // The modal result is already set when the query runs, so only OK validates the name and
    // Cancel can leave with a bad one. The bool stays untouched: the exception itself keeps the
    // dialog open.
    OnCloseQuery = [this](TObject*, bool&) {
      if (ModalResult() == mrOk && nameEdit->Text().find(u' ') != String::npos) {
        throw Exception(Format(u"\"%s\" is not a valid identifier", {nameEdit->Text()}));
      }
    };
  }

  // Set once in the constructor and not deleted here; the dialog is passed to Make as the owner of
  // each control.
  TEdit* nameEdit;
  TCheckBox* fold;
  TGroupBox* options;
  TCheckBox* updateRefs;
  TRadioButton* scopeUnit;
  TRadioButton* scopeProject;
  TButton* okButton;
  TButton* cancelButton;
  std::vector<String> changes;
  int refClicks = 0;
  bool stillOpenAtCancel = false;
};

TEST_F(FormsTest, ADialogIsFilledByTheScriptAndItsCloseQueryKeepsItOpen) {
  auto* dialog = CreateForm<TRenameDialog>(&app_);
  // The text of a type step runs to the end of its line, blanks included. The error box needs no
  // answer step: after expect has matched its text, the next click goes to the dialog again.
  TScriptedDriver driver(
      u"# a name with a blank is refused\n"
      u"type NameEdit Ne w\n"
      u"click UpdateRefs\n"
      u"click ScopeProject\n"
      u"click OkButton\n"
      u"expect \"Ne w\" is not a valid identifier\n"
      u"click CancelButton\n");
  EXPECT_EQ(dialog->ShowModal(), mrCancel);
  EXPECT_EQ(driver.PendingSteps(), 0);
  EXPECT_FALSE(driver.Failure().has_value());
  // Key by key, one change each.
  EXPECT_EQ(dialog->changes, (std::vector<String>{u"N", u"Ne", u"Ne ", u"Ne w"}));
  // Typed input marks the edit as modified, while SetText from code does not.
  EXPECT_TRUE(dialog->nameEdit->Modified());
  EXPECT_TRUE(dialog->updateRefs->Checked());
  // One click step gives one OnClick, even though the click also changes the checked state.
  EXPECT_EQ(dialog->refClicks, 1);
  EXPECT_TRUE(dialog->scopeProject->Checked());
  EXPECT_FALSE(dialog->scopeUnit->Checked());
  // The close query's exception was shown through the application and the
  // dialog stayed open until Cancel.
  ASSERT_EQ(driver.Boxes().size(), 1u);
  EXPECT_EQ(driver.Boxes()[0].type, TMsgDlgType::mtError);
  EXPECT_EQ(driver.Boxes()[0].caption, app_.Title());
  EXPECT_EQ(app_.HandledExceptions(), std::vector<String>{u"\"Ne w\" is not a valid identifier"});
  EXPECT_TRUE(dialog->stillOpenAtCancel);
  EXPECT_FALSE(dialog->Visible());
  EXPECT_FALSE(dialog->Modal());
  EXPECT_EQ(app_.ModalLevel(), 0);
}

TEST_F(FormsTest, TheReadmeExampleRuns) {
  auto* dialog = CreateForm<TRenameDialog>(&app_);
  // The second type step replaces the refused text instead of adding to it, so the edit ends as
  // NewName. Enter then reaches the default button, whose modal result is mrOk, and this time the
  // close query finds no blank.
  TScriptedDriver driver(
      u"type NameEdit Ne w\n"
      u"click OkButton\n"
      u"expect \"Ne w\" is not a valid identifier\n"
      u"type NameEdit NewName\n"
      u"key Enter\n");
  EXPECT_EQ(dialog->ShowModal(), mrOk);
  EXPECT_EQ(dialog->nameEdit->Text(), u"NewName");
  EXPECT_EQ(driver.PendingSteps(), 0);
}

TEST_F(FormsTest, CodeSettersRunTheHandlersAndFoldingMovesTheBottomAnchoredButtons) {
  auto* dialog = CreateForm<TRenameDialog>(&app_);
  // Centred on the 1920 x 1080 screen.
  EXPECT_EQ(dialog->ClientWidth(), 300);
  // The rectangles are taken before folding so the later checks can compare against the original
  // positions.
  TRect ok = dialog->okButton->BoundsRect();
  TRect cancel = dialog->cancelButton->BoundsRect();
  dialog->updateRefs->SetChecked(true);
  EXPECT_EQ(dialog->refClicks, 1);
  dialog->updateRefs->SetChecked(true);  // no change, no click
  EXPECT_EQ(dialog->refClicks, 1);
  // Setting the text from code raises a single change for the whole string, where typing raises
  // one per key.
  dialog->nameEdit->SetText(u"NewName");
  EXPECT_EQ(dialog->changes, std::vector<String>{u"NewName"});
  EXPECT_FALSE(dialog->nameEdit->Modified());
  // SetChecked runs the Fold handler, and shrinking the client area then moves the buttons through
  // their anchors: OK goes from top 168 to 88 with its size unchanged.
  dialog->fold->SetChecked(true);
  EXPECT_EQ(dialog->ClientHeight(), 120);
  EXPECT_EQ(dialog->options->Height(), 20);
  EXPECT_EQ(dialog->okButton->BoundsRect(), (TRect{ok.Left, ok.Top - 80, ok.Right, ok.Bottom - 80}));
  EXPECT_EQ(dialog->cancelButton->BoundsRect(),
            (TRect{cancel.Left, cancel.Top - 80, cancel.Right, cancel.Bottom - 80}));
  // The edit was given no anchors to the bottom, so a lower client height leaves it in place.
  EXPECT_EQ(dialog->nameEdit->Top(), 8);
  dialog->fold->SetChecked(false);
  // Unfolding must be an exact round trip, with no offset left from the first move.
  EXPECT_EQ(dialog->okButton->BoundsRect(), ok);
}

TEST_F(FormsTest, ModalRunsNeverBlock) {
  auto* dialog = CreateForm<TRenameDialog>(&app_);
  // Without a driver.
  EXPECT_THROW(dialog->ShowModal(), EScriptError);
  EXPECT_FALSE(dialog->Visible());
  // A driver whose script runs out names the form and the last shown text.
  {
    // Enter presses OK, the close query refuses the blank in the name, and the dialog is still
    // open with no step left. ShowModal then throws instead of waiting for input that cannot come.
    TScriptedDriver driver(u"type NameEdit a b\nkey Enter\n");
    try {
      dialog->ShowModal();
      ADD_FAILURE() << "the run must fail";
    } catch (const EScriptError& e) {
      // The message has to name the form and the last text shown, since that is what tells a test
      // author where the script stopped.
      EXPECT_NE(e.Message().find(u"RenameDialog"), String::npos) << ToUtf8(e.Message());
      EXPECT_NE(e.Message().find(u"\"a b\" is not a valid identifier"), String::npos) << ToUtf8(e.Message());
    }
    // Leaving through an exception must undo the modal state just as a normal return does, or
    // later modal runs would start at the wrong level.
    EXPECT_FALSE(dialog->Visible());
    EXPECT_EQ(app_.ModalLevel(), 0);
    // The failure sticks.
    EXPECT_THROW(MessageDlg(u"later", TMsgDlgType::mtConfirmation, mbYesNo), EScriptError);
  }
  // A visible form cannot be shown modally.
  dialog->Show();
  // No driver is alive at this point either, yet the error is EInvalidOperation and not
  // EScriptError: the check for a visible form comes first.
  EXPECT_THROW(dialog->ShowModal(), EInvalidOperation);
}

TEST_F(FormsTest, HandlerExceptionsAreShownAndTheRunGoesOnButTheSilentAbortIsNot) {
  auto* form = CreateForm<TForm>(&app_);
  auto* abortButton = Make<TButton>(form, form, u"AbortButton", 0, 0, 75, 25);
  // Abort ends the handler without a box or an entry among the handled exceptions, so both lists
  // below hold only the text from FailButton.
  abortButton->OnClick = [](TObject*) { Abort(); };
  auto* failButton = Make<TButton>(form, form, u"FailButton", 0, 30, 75, 25);
  failButton->OnClick = [](TObject*) { throw EInvalidOperation(u"Nothing to rearrange"); };
  auto* done = Make<TButton>(form, form, u"Done", 0, 60, 75, 25);
  done->SetModalResult(mrYes);
  int closeQueries = 0;
  // The first query gives 1 > 1, which refuses, and the second 2 > 1, which allows. That is why
  // the script clicks Done twice; a refused close drops back into the run and needs a new click to
  // end it.
  form->OnCloseQuery = [&](TObject*, bool& canClose) { canClose = ++closeQueries > 1; };
  TScriptedDriver driver(u"click AbortButton\nclick FailButton\nclick Done\nclick Done\n");
  EXPECT_EQ(form->ShowModal(), mrYes);
  EXPECT_EQ(app_.HandledExceptions(), std::vector<String>{u"Nothing to rearrange"});
  EXPECT_EQ(driver.ShownTexts(), std::vector<String>{u"Nothing to rearrange"});
  EXPECT_EQ(closeQueries, 2);
}

TEST_F(FormsTest, NestedModalFormsAndBoxesTakeTheirStepsFromTheSameScript) {
  auto* outer = CreateForm<TForm>(&app_);
  outer->SetName(u"Outer");
  auto* open = Make<TButton>(outer, outer, u"Open", 0, 0, 75, 25);
  auto* result = Make<TEdit>(outer, outer, u"Result", 0, 30, 75, 21);
  // Runs inside the outer form's modal loop, so the inner ShowModal and its message boxes take
  // steps while the outer click step is still being handled. Capturing locals by reference is
  // sound because the inner form is both shown and deleted before this handler returns.
  open->OnClick = [&](TObject*) {
    auto* inner = CreateForm<TForm>(outer);
    inner->SetName(u"Inner");
    auto* edit = Make<TEdit>(inner, inner, u"Value", 0, 0, 75, 21);
    auto* ok = Make<TButton>(inner, inner, u"Ok", 0, 30, 75, 25);
    ok->SetModalResult(mrOk);
    ok->SetDefault(true);
    inner->OnCloseQuery = [&](TObject*, bool& canClose) {
      // A modal box opened from within a close query is a third level on the same script.
      // Answering No leaves canClose false and returns to the inner form.
      canClose = MessageDlg(u"Keep " + edit->Text() + u"?", TMsgDlgType::mtConfirmation, mbYesNo) == mrYes;
    };
    if (inner->ShowModal() == mrOk) result->SetText(edit->Text());
    // The outer form owns the inner one and would otherwise keep it until its own end. The edit's
    // text has to be copied to result before this.
    delete inner;
  };
  auto* close = Make<TButton>(outer, outer, u"Close", 0, 60, 75, 25);
  close->SetModalResult(mrClose);
  // Enter presses the inner default button and raises the question for 42. After No, BkSp removes
  // the last character, so the second Enter asks about 4, and Yes lets the inner form close with
  // mrOk.
  TScriptedDriver driver(
      u"click Open\n"
      u"type Value 42\n"
      u"key Enter\n"
      u"answer No\n"
      u"key BkSp\n"
      u"key Enter\n"
      u"expect Keep 4?\n"
      u"answer Yes\n"
      u"click Close\n");
  EXPECT_EQ(outer->ShowModal(), mrClose);
  EXPECT_EQ(result->Text(), u"4");
  EXPECT_EQ(driver.ShownTexts(), (std::vector<String>{u"Keep 42?", u"Keep 4?"}));
  // Only the boxes add to the results; the mrOk and mrClose of the two forms do not appear.
  EXPECT_EQ(driver.Results(), (std::vector<TModalResult>{mrNo, mrYes}));
  EXPECT_EQ(driver.PendingSteps(), 0);
}

TEST_F(FormsTest, FocusMovesWithExitsUpAndEntersDownAndTheKillFocusFirst) {
  auto* form = CreateForm<TForm>(&app_);
  auto* left = Make<TPanel>(form, form, u"Left", 0, 0, 100, 100);
  auto* right = Make<TPanel>(form, form, u"Right", 100, 0, 100, 100);
  auto* a = Make<TEdit>(form, left, u"A", 0, 0, 50, 21);
  auto* b = Make<TEdit>(form, left, u"B", 0, 30, 50, 21);
  auto* c = Make<TEdit>(form, right, u"C", 0, 0, 50, 21);
  std::vector<String> log;
  // The panels get handlers too, because entering or leaving a control also enters or leaves the
  // containers around it. Each lambda copies w, since the loop variable is gone by the time an
  // event fires.
  for (TWinControl* w : std::initializer_list<TWinControl*>{left, right, a, b, c}) {
    w->OnEnter = [&log, w](TObject*) { log.push_back(u"enter " + w->Name()); };
    w->OnExit = [&log, w](TObject*) { log.push_back(u"exit " + w->Name()); };
    w->OnKillFocus = [&log, w](TObject*, TWinControl* to) {
      // A null target means the focus goes to no control at all, as when the form is hidden.
      log.push_back(u"kill " + w->Name() + u" -> " + (to ? to->Name() : String(u"none")));
    };
  }
  form->Show();
  // The first tab stop takes the focus when the form is shown.
  EXPECT_EQ(Screen()->ActiveControl(), a);
  EXPECT_EQ(log, (std::vector<String>{u"enter Left", u"enter A"}));
  log.clear();
  // A and C share only the form as a common ancestor, so both the old panel and the new one take
  // part. Exits run from the inner control outwards, enters from the outer container inwards.
  c->SetFocus();
  EXPECT_EQ(log, (std::vector<String>{u"kill A -> C", u"exit A", u"exit Left", u"enter Right", u"enter C"}));
  log.clear();
  // Hiding and showing again keeps the focus without events.
  form->Hide();
  EXPECT_EQ(Screen()->ActiveControl(), nullptr);
  form->Show();
  EXPECT_TRUE(c->Focused());
  EXPECT_EQ(log, std::vector<String>{u"kill C -> none"});
  log.clear();
  // An exit handler that moves the focus elsewhere wins.
  c->OnExit = [&](TObject*) {
    log.push_back(u"exit C");
    a->SetFocus();
  };
  b->SetFocus();
  EXPECT_TRUE(a->Focused());
  // A focused control that is hidden gives the focus to the form.
  a->SetVisible(false);
  EXPECT_EQ(Screen()->ActiveControl(), nullptr);
  // A hidden control refuses the focus with an exception instead of ignoring the call.
  EXPECT_THROW(a->SetFocus(), EInvalidOperation);
  // A focused control that is freed leaves the focus with its parent, as
  // the platform does, and nothing dangling.
  b->SetFocus();
  delete b;
  // The two views differ here: the screen reports the panel that now holds the focus, while the
  // form has cleared its reference to the deleted edit.
  EXPECT_EQ(Screen()->ActiveControl(), left);
  EXPECT_EQ(form->ActiveControl(), nullptr);
  c->SetFocus();
  EXPECT_TRUE(c->Focused());
}

TEST_F(FormsTest, AnExitPostedFromTheKillFocusRunsAfterTheFocusMoved) {
  ManualClock clock;
  TMainLoop loop(&clock);
  auto* form = CreateForm<TForm>(&app_);
  auto* list = Make<TEdit>(form, form, u"List", 0, 0, 50, 21);
  auto* other = Make<TEdit>(form, form, u"Other", 0, 30, 50, 21);
  TWinControl* focusAtSyncExit = nullptr;
  std::vector<TWinControl*> focusAtExit;
  // The kill-focus handler runs before the move, so it can only queue the exit. The message is
  // addressed by handle and delivered when messages are processed.
  list->OnKillFocus = [&](TObject*, TWinControl*) { PostMessage(list->Handle(), CM_EXIT); };
  list->OnExit = [&](TObject*) { focusAtExit.push_back(Screen()->ActiveControl()); };
  form->Show();
  // Read before the focus moves, so it holds the starting control, List.
  focusAtSyncExit = Screen()->ActiveControl();
  other->SetFocus();
  // The synchronous exit saw the new focus already (the platform's order);
  // the posted one comes with the next messages.
  ASSERT_EQ(focusAtExit.size(), 1u);
  EXPECT_EQ(focusAtSyncExit, list);
  app_.ProcessMessages();
  // The first entry comes from the synchronous exit and the second from the posted one; both see
  // Other as the focused control.
  EXPECT_EQ(focusAtExit, (std::vector<TWinControl*>{other, other}));
  // A message posted to a control that is freed meanwhile is dropped.
  PostMessage(other->Handle(), CM_EXIT);
  int otherExits = 0;
  other->OnExit = [&](TObject*) { ++otherExits; };
  delete other;
  app_.ProcessMessages();
  // Other was focused when it was deleted, so the zero covers two cases: the queued message was
  // dropped, and deletion itself ran no exit handler.
  EXPECT_EQ(otherExits, 0);
}

TEST_F(FormsTest, TabAndArrowsWalkTheTabOrder) {
  auto* form = CreateForm<TForm>(&app_);
  Make<TEdit>(form, form, u"First", 0, 0, 50, 21);
  auto* group = Make<TGroupBox>(form, form, u"Group", 0, 30, 200, 100);
  auto* r1 = Make<TRadioButton>(form, group, u"R1", 8, 20, 100, 17);
  auto* r2 = Make<TRadioButton>(form, group, u"R2", 8, 40, 100, 17);
  auto* r3 = Make<TRadioButton>(form, group, u"R3", 8, 60, 100, 17);
  auto* hidden = Make<TEdit>(form, form, u"Hidden", 0, 140, 50, 21);
  hidden->SetVisible(false);
  auto* disabled = Make<TEdit>(form, form, u"Disabled", 0, 170, 50, 21);
  disabled->SetEnabled(false);
  auto* last = Make<TButton>(form, form, u"Last", 0, 200, 75, 25);
  r2->SetChecked(true);
  // Move "Last" before the group in the tab order.
  last->SetTabOrder(1);
  form->Show();
  std::vector<String> order{Screen()->ActiveControl()->Name()};
  for (int i = 0; i < 3; ++i) {
    form->PressKey(VK_TAB);
    order.push_back(Screen()->ActiveControl()->Name());
  }
  // Only the checked radio button is a tab stop; the hidden and the disabled
  // edits are skipped; the walk wraps.
  EXPECT_EQ(order, (std::vector<String>{u"First", u"Last", u"R2", u"First"}));
  // Going backwards from First wraps to R2, and the second step reaches Last.
  form->PressKey(VK_TAB, ssShift);
  form->PressKey(VK_TAB, ssShift);
  EXPECT_EQ(Screen()->ActiveControl(), last);
  form->PressKey(VK_TAB);
  EXPECT_EQ(Screen()->ActiveControl(), r2);
  // Arrows move among the radio buttons of the group and check them.
  int clicks = 0;
  r3->OnClick = [&](TObject*) { ++clicks; };
  form->PressKey(VK_DOWN);
  EXPECT_TRUE(r3->Focused());
  EXPECT_TRUE(r3->Checked());
  EXPECT_FALSE(r2->Checked());
  EXPECT_EQ(clicks, 1);
  // R3 is the last button of the group, so Down wraps round to R1 instead of leaving the group.
  form->PressKey(VK_DOWN);
  EXPECT_TRUE(r1->Focused());
  EXPECT_TRUE(r1->Checked());
  EXPECT_FALSE(r3->Checked());
}

TEST_F(FormsTest, TheKeyboardPipelineOrder) {
  auto* form = CreateForm<TForm>(&app_);
  auto* edit = Make<TEdit>(form, form, u"Edit", 0, 0, 100, 21);
  auto* memo = Make<TMemo>(form, form, u"Memo", 0, 30, 100, 60);
  auto* ok = Make<TButton>(form, form, u"Ok", 0, 100, 75, 25);
  ok->SetDefault(true);
  auto* other = Make<TButton>(form, form, u"Other", 80, 100, 75, 25);
  auto* cancel = Make<TButton>(form, form, u"Cancel", 160, 100, 75, 25);
  cancel->SetCancel(true);
  auto* list = new TActionList(form);
  auto* action = new TAction(form);
  action->SetActionList(list);
  action->SetShortCut(ShortCut('D', ssCtrl));
  std::vector<String> log;
  action->OnExecute = [&](TObject*) { log.push_back(u"action"); };
  ok->OnClick = [&](TObject*) { log.push_back(u"ok"); };
  other->OnClick = [&](TObject*) { log.push_back(u"other"); };
  cancel->OnClick = [&](TObject*) { log.push_back(u"cancel"); };
  // With key preview on, the form's handlers get a key before the focused control does. Without it
  // the form entries would be missing from the logs.
  form->SetKeyPreview(true);
  form->OnKeyDown = [&](TObject*, TWord& key, TShiftState) { log.push_back(u"form down " + IntToStr(key)); };
  form->OnKeyPress = [&](TObject*, char32_t& c) {
    log.push_back(u"form press " + IntToStr(c));
    if (c == U'x') c = 0;  // swallowed
  };
  edit->OnKeyDown = [&](TObject*, TWord& key, TShiftState) {
    log.push_back(u"edit down " + IntToStr(key));
    // Handlers take the key by reference, and setting it to zero marks it as consumed.
    if (key == VK_LEFT) key = 0;
  };
  edit->OnKeyPress = [&](TObject*, char32_t& c) { log.push_back(u"edit press " + IntToStr(c)); };
  edit->OnKeyUp = [&](TObject*, TWord& key, TShiftState) { log.push_back(u"edit up " + IntToStr(key)); };
  form->Show();
  ASSERT_TRUE(edit->Focused());

  // A shortcut is taken before anything else sees the key.
  form->PressKey('D', ssCtrl);
  EXPECT_EQ(log, (std::vector<String>{u"action", u"edit up 68"}));
  log.clear();
  // A plain key: the form first (KeyPreview), then the control, then the
  // character; the form may swallow it.
  form->TypeText(u"ax");
  EXPECT_EQ(log,
            (std::vector<String>{u"form down 65", u"edit down 65", u"form press 97", u"edit press 97", u"edit up 65",
                                 u"form down 88", u"edit down 88", u"form press 120", u"edit up 88"}));
  EXPECT_EQ(edit->Text(), u"a");
  log.clear();
  // A consumed key-down stops the edit's own handling, not the key-up.
  edit->SetSelStart(1);
  form->PressKey(VK_LEFT);
  EXPECT_EQ(edit->SelStart(), 1);
  log.clear();
  // Enter: the edit does not want it, so the default button is pressed and
  // nobody sees the key-down.
  form->PressKey(VK_RETURN);
  EXPECT_EQ(log, (std::vector<String>{u"ok", u"edit up 13"}));
  log.clear();
  // A memo wants Enter.
  memo->SetFocus();
  // The memo has no handlers of its own, so only the form's entries appear, and the default button
  // is not pressed.
  form->PressKey(VK_RETURN);
  EXPECT_EQ(memo->Text(), u"\r\n");
  EXPECT_EQ(log, (std::vector<String>{u"form down 13", u"form press 13"}));
  log.clear();
  // With another button focused, Enter presses that one; Esc the cancel one.
  other->SetFocus();
  form->PressKey(VK_RETURN);
  form->PressKey(VK_ESCAPE);
  form->PressKey(VK_SPACE);
  // Space types no character on a button; its key-up presses it.
  EXPECT_EQ(log, (std::vector<String>{u"other", u"cancel", u"form down 32", u"form press 32", u"other"}));
}

TEST_F(FormsTest, AcceleratorsFocusClickAndToggle) {
  auto* form = CreateForm<TForm>(&app_);
  auto* label = Make<TLabel>(form, form, u"NameLabel", 0, 0, 50, 13);
  label->SetCaption(u"&Name:");
  auto* edit = Make<TEdit>(form, form, u"NameEdit", 60, 0, 100, 21);
  // A label cannot hold the focus itself, so its accelerator passes the focus on to this control.
  label->SetFocusControl(edit);
  auto* box = Make<TCheckBox>(form, form, u"Box", 0, 30, 100, 17);
  box->SetCaption(u"&Public");
  auto* button = Make<TButton>(form, form, u"Go", 0, 60, 75, 25);
  button->SetCaption(u"&Go");
  int goes = 0;
  button->OnClick = [&](TObject*) { ++goes; };
  form->Show();
  // Starts away from the edit, so that Alt+N has a focus change to show.
  box->SetFocus();
  form->PressKey('N', ssAlt);
  EXPECT_TRUE(edit->Focused());
  form->PressKey('P', ssAlt);
  EXPECT_TRUE(box->Focused());
  EXPECT_TRUE(box->Checked());
  // The check box takes no characters: a plain letter is an accelerator.
  form->PressKey('G');
  EXPECT_EQ(goes, 1);
  // In the edit, the letter is typed.
  edit->SetFocus();
  // PressKey takes a key code; without Shift it arrives in the edit as a lower-case g.
  form->PressKey('G');
  EXPECT_EQ(goes, 1);
  EXPECT_EQ(edit->Text(), u"g");
  // The label forgets a freed focus control.
  delete edit;
  EXPECT_EQ(label->FocusControl(), nullptr);
  // The accelerator still exists but has no target left, and the key must not touch the deleted
  // edit.
  form->PressKey('N', ssAlt);
}

TEST_F(FormsTest, PlacementCentresOnTheScreenOrTheOwnerAndStaysInTheWorkArea) {
  TScreen& screen = app_.Screen();
  // The primary monitor deliberately starts at x = 1280, so a calculation that assumes the origin
  // at 0, 0 gives wrong results below.
  TMonitor left;
  left.BoundsRect = TRect{0, 0, 1280, 1024};
  left.WorkareaRect = TRect{0, 0, 1280, 984};
  TMonitor right;
  right.BoundsRect = TRect{1280, 0, 3200, 1080};
  right.WorkareaRect = TRect{1280, 0, 3200, 1040};
  right.Primary = true;
  screen.SetMonitors({left, right});
  EXPECT_EQ(screen.PrimaryMonitor().Left(), 1280);
  EXPECT_EQ(screen.WorkAreaRect(), right.WorkareaRect);
  EXPECT_EQ(screen.DesktopRect(), (TRect{0, 0, 3200, 1080}));
  // The point lies on neither monitor, and the nearest one is returned.
  EXPECT_EQ(screen.MonitorFromPoint(TPoint{-50, 10}).Left(), 0);
  // The rectangle covers 80 columns of the left monitor and 120 of the right one; the larger
  // overlap decides.
  EXPECT_EQ(screen.MonitorFromRect(TRect{1200, 0, 1400, 100}).Left(), 1280);

  auto* dialog = CreateForm<TForm>(&app_);
  dialog->SetBounds(0, 0, 400, 300);
  dialog->SetPosition(TPosition::poScreenCenter);
  dialog->SetDefaultMonitor(TDefaultMonitor::dmPrimary);
  dialog->Show();
  // Centring uses the full monitor and not the work area: (1920 - 400) / 2 = 760 and (1080 - 300)
  // / 2 = 390, where a work area height of 1040 would give 370.
  EXPECT_EQ(dialog->BoundsRect(), (TRect{1280 + 760, 390, 1280 + 1160, 690}));
  dialog->Hide();

  auto* owner = CreateForm<TForm>(&app_);
  owner->SetBounds(100, 100, 600, 600);
  owner->Show();
  auto* child = CreateForm<TForm>(owner);
  child->SetBounds(0, 0, 200, 100);
  child->SetPosition(TPosition::poOwnerFormCenter);
  child->Show();
  // Centred on the owner form: 100 + (600 - 200) / 2 = 300 and 100 + (600 - 100) / 2 = 350.
  EXPECT_EQ(child->BoundsRect(), (TRect{300, 350, 500, 450}));
  // Every showing places the form again while Position says so.
  child->Hide();
  child->SetLeft(5);
  child->Show();
  EXPECT_EQ(child->Left(), 300);
  child->Hide();
  child->SetPosition(TPosition::poDesigned);
  child->SetLeft(5);
  child->Show();
  EXPECT_EQ(child->Left(), 5);

  // Made fully visible inside the work area of its monitor.
  child->SetBounds(1200, 950, 200, 100);
  // The form would reach 1400 and 1050, past the work area limits of 1280 and 984, so it is
  // shifted to 1080 and 884 with its size kept.
  child->MakeFullyVisible(&screen.Monitors(0));
  EXPECT_EQ(child->BoundsRect(), (TRect{1080, 884, 1280, 984}));
  // Maximising fills the work area and restoring brings the bounds back.
  child->SetWindowState(TWindowState::wsMaximized);
  EXPECT_EQ(child->BoundsRect(), left.WorkareaRect);
  child->SetWindowState(TWindowState::wsNormal);
  EXPECT_EQ(child->BoundsRect(), (TRect{1080, 884, 1280, 984}));
}

TEST_F(FormsTest, FramesCarryTheirControlsAndNamesReachIntoThem) {
  auto* form = CreateForm<TForm>(&app_);
  auto* frame = Make<TFrame>(form, form, u"Params", 0, 0, 200, 100);
  // Two edits may both be called NameEdit because one is owned by the frame and the other by the
  // form.
  auto* edit = Make<TEdit>(frame, frame, u"NameEdit", 0, 0, 100, 21);
  auto* own = Make<TEdit>(form, form, u"NameEdit", 0, 110, 100, 21);
  EXPECT_EQ(form->FindControl(u"Params.NameEdit"), edit);
  // Lookup ignores case, and a name without a path finds the form's own control, not the one
  // inside the frame.
  EXPECT_EQ(form->FindControl(u"nameedit"), own);
  EXPECT_EQ(form->FindControl(u"Params.Missing"), nullptr);
  EXPECT_EQ(form->FindControl(u""), nullptr);
  form->Show();
  // The edit's own flag is not changed; disabling the frame is enough to disable what it contains.
  frame->SetEnabled(false);
  EXPECT_FALSE(edit->IsEnabled());
  EXPECT_FALSE(edit->CanFocus());
  TScriptedDriver driver(u"type Params.NameEdit x\n");
  // The frame is enabled again before it is hidden, so the script step can fail only on
  // visibility. The form must be hidden as well, since ShowModal rejects a visible form before it
  // takes a step.
  frame->SetEnabled(true);
  frame->SetVisible(false);
  EXPECT_FALSE(edit->Showing());
  form->Hide();
  EXPECT_THROW(form->ShowModal(), EScriptError);
  EXPECT_NE(driver.Failure()->find(u"not visible"), String::npos);
}

TEST_F(FormsTest, CloseHidesFreesOrStays) {
  auto* form = CreateForm<TForm>(&app_);
  // The reference turns false once the form is freed, which allows the check after the raw pointer
  // has become invalid.
  TControlRef<TForm> ref(form);
  TCloseAction action = TCloseAction::caHide;
  bool allow = true;
  form->OnCloseQuery = [&](TObject*, bool& canClose) { canClose = allow; };
  form->OnClose = [&](TObject*, TCloseAction& a) { a = action; };
  form->Show();
  allow = false;
  // The action is still caHide, so staying visible shows that a refused query stops the close
  // before the action applies.
  form->Close();
  EXPECT_TRUE(form->Visible());
  allow = true;
  action = TCloseAction::caNone;
  form->Close();
  EXPECT_TRUE(form->Visible());
  action = TCloseAction::caHide;
  form->Close();
  EXPECT_FALSE(form->Visible());
  form->Show();
  action = TCloseAction::caFree;
  form->Close();
  EXPECT_TRUE(ref);  // freed later, not inside its own handler
  app_.ProcessMessages();
  EXPECT_FALSE(ref);
}

TEST_F(FormsTest, OnCreateRunsOnceAfterTheConstructorAndOnDestroyWhileTheControlsExist) {
  std::vector<String> log;
  struct TLoggingForm : TForm {
    // The handlers capture log by reference. Since the parameter is itself a reference, they refer
    // to the caller's vector and stay valid after the constructor returns.
    TLoggingForm(TComponent* owner, std::vector<String>& log) : TForm(owner) {
      auto* e = Make<TEdit>(this, this, u"Edit", 0, 0, 10, 10);
      OnCreate = [&log](TObject*) { log.push_back(u"create"); };
      // Reading the edit's name proves that the control is still alive when OnDestroy runs.
      OnDestroy = [&log, e](TObject*) { log.push_back(u"destroy " + e->Name()); };
    }
  };
  auto* form = CreateForm<TLoggingForm>(&app_, log);
  form->Show();
  form->Hide();
  form->Show();
  delete form;
  EXPECT_EQ(log, (std::vector<String>{u"create", u"destroy Edit"}));
  EXPECT_EQ(Screen()->FormCount(), 0);
}

// A form that fails while it is made, after it made its controls and a
// component of its own (each counted while it lives).
int gLiveParts = 0;

// Counts itself in gLiveParts from construction to destruction, so a part that is not freed leaves
// the counter above zero.
class TCountedPanel : public TPanel {
 public:
  explicit TCountedPanel(TComponent* owner) : TPanel(owner) { ++gLiveParts; }
  ~TCountedPanel() override { --gLiveParts; }
};

class TCountedComponent : public TComponent {
 public:
  explicit TCountedComponent(TComponent* owner) : TComponent(owner) { ++gLiveParts; }
  ~TCountedComponent() override { --gLiveParts; }
};

// Selects the stage at which TFailingForm throws; the numeric value only serves to label a failing
// case.
enum class TFailure { kConstructor, kLoaded, kOnCreate };

// Builds four counted parts with different ownership and then throws at the chosen stage. Two
// panels and a component are owned by the form, one panel being nested in the other, and a further
// component without an owner belongs to a member vector. Cleaning up must reach them by each of
// these routes.
class TFailingForm : public TForm {
 public:
  TFailingForm(TComponent* owner, TFailure failure, bool show) : TForm(owner), failure_(failure) {
    auto* panel = new TCountedPanel(this);
    panel->SetParent(this);
    (new TCountedPanel(this))->SetParent(panel);
    new TCountedComponent(this);
    owned_.push_back(std::make_unique<TCountedComponent>(nullptr));
    OnCreate = [this, show](TObject*) {
      if (show) Show();
      if (failure_ == TFailure::kOnCreate) throw EInvalidOperation(u"OnCreate failed");
    };
    // A throw from here means the destructor of this class does not run; C++ destroys only the
    // finished members and bases. The ownerless component goes with owned_, the rest with the base
    // class.
    if (failure_ == TFailure::kConstructor) {
      if (show) Show();
      throw EInvalidOperation(u"the constructor failed");
    }
  }
  void Loaded() override {
    TForm::Loaded();
    if (failure_ == TFailure::kLoaded) throw EInvalidOperation(u"Loaded failed");
  }

 private:
  // Kept as a member because Loaded and OnCreate need it after the constructor has returned.
  TFailure failure_;
  std::vector<std::unique_ptr<TCountedComponent>> owned_;
};

TEST_F(FormsTest, AFormWhoseConstructionThrowsLeavesNothingBehind) {
  struct Case {
    TFailure failure;
    bool show;
    bool ownedByTheApplication;
  };
  const Case cases[] = {
      {TFailure::kConstructor, false, true}, {TFailure::kConstructor, true, true},
      {TFailure::kConstructor, true, false}, {TFailure::kLoaded, false, true},
      {TFailure::kLoaded, false, false},     {TFailure::kOnCreate, false, true},
      {TFailure::kOnCreate, true, true},     {TFailure::kOnCreate, true, false},
  };
  // Has no owner, so it must be deleted by hand, and it does not become the main form. It stands
  // for a form that was active before the failure and must be active again afterwards.
  auto* other = CreateForm<TForm>(nullptr);
  other->Show();
  for (const Case& c : cases) {
    const std::string label = std::to_string(static_cast<int>(c.failure)) + (c.show ? " shown" : "") +
                              (c.ownedByTheApplication ? " owned" : "");
    // Reset for each case, so that a leak in one does not make the following ones fail too.
    gLiveParts = 0;
    const int components = app_.ComponentCount();
    TComponent* owner = c.ownedByTheApplication ? &app_ : nullptr;
    EXPECT_THROW(CreateForm<TFailingForm>(owner, c.failure, c.show), EInvalidOperation) << label;
    EXPECT_EQ(gLiveParts, 0) << label;
    EXPECT_EQ(app_.ComponentCount(), components) << label;
    EXPECT_EQ(app_.MainForm(), nullptr) << label;
    // The one remaining form is other; a failing form that had already been shown must be gone
    // from the screen's list.
    EXPECT_EQ(Screen()->FormCount(), 1) << label;
    EXPECT_EQ(Screen()->ActiveForm(), other) << label;
    EXPECT_TRUE(other->Active()) << label;
  }
  delete other;
}

}  // namespace
}  // namespace qor
