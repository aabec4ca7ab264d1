/*
 * Checks what TFormEx adds to the platform's form: font and icon adjustment on loading, shortcuts
 * in owned frames, file drops passed on to the main form, text selection on a repeated showing,
 * and embedding in a panel. The forms are built through CreateForm or CreateEmbedded, since part
 * of the behaviour takes effect around construction and not in the constructor itself. Where it
 * helps, a plain TForm runs through the same steps for comparison. The help system hook is tested
 * last, without a form.
 */
#include "foundation/forms/FormEx.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/rtl/streams/Resources.h"
#include "platform/rtl/system/Exceptions.h"
#include "platform/ui/controls/ActnList.h"
#include "platform/ui/controls/StdCtrls.h"
#include "platform/ui/widgets/ExtCtrls.h"
#include "tests/support/WidgetSupport.h"

namespace qor {
namespace {

using test::Make;

// The dialog icon and the help system are global and would carry over into the next test, so the
// destructor resets them. Its body runs before app_ is destroyed.
class FormExTest : public ::testing::Test {
 protected:
  ~FormExTest() override {
    SetDialogIcon(String());
    SetQoHelpSystem(nullptr);
  }
  TApplication app_;
};

// A form whose constructor stands for its stored layout.
class TLayoutForm : public TFormEx {
 public:
  // Font, scaling and automatic scrolling are set here, before the form's loading step, so
  // differences seen after CreateForm come from that step. Scrolling is switched on so that
  // finding it off proves something.
  TLayoutForm(TComponent* owner, const String& fontName, int fontSize, bool scaled) : TFormEx(owner) {
    TFont font = Font();
    font.Name = fontName;
    font.Size = fontSize;
    SetFont(font);
    SetScaled(scaled);
    SetAutoScroll(true);
    label = Make<TLabel>(this, this, u"Label", 0, 0, 10, 10);
  }
  TLabel* label;
};

TEST_F(FormExTest, TheLoadedFontRuleAndTheDialogIcon) {
  // Two independent rules are covered: "MS Sans Serif" becomes "Tahoma" whether scaled or not,
  // while size 10 becomes 8 only in the scaled cases. Another font keeps its name, as Arial 10
  // scaled ends as Arial 8.
  struct Case {
    const Char* name;
    int size;
    bool scaled;
    const Char* expectedName;
    int expectedSize;
  } cases[] = {
      {u"MS Sans Serif", 10, true, u"Tahoma", 8},
      {u"Arial", 10, true, u"Arial", 8},
      {u"MS Sans Serif", 10, false, u"Tahoma", 10},
      {u"Segoe UI", 9, false, u"Segoe UI", 9},
  };
  for (const Case& c : cases) {
    auto* form = CreateForm<TLayoutForm>(&app_, c.name, c.size, c.scaled);
    EXPECT_EQ(form->Font().Name, c.expectedName);
    EXPECT_EQ(form->Font().Size, c.expectedSize);
    // The controls with the parent's font follow.
    EXPECT_EQ(form->label->Font().Name, c.expectedName);
    EXPECT_FALSE(form->AutoScroll());
    EXPECT_EQ(form->PopupMode(), TPopupMode::pmAuto);
    EXPECT_EQ(form->Icon(), u"");
    delete form;
  }
  // An icon name that is not a resource clears the icon.
  SetDialogIcon(kDialogIconName);
  EXPECT_EQ(DialogIcon(), u"");
  // The same name is accepted once a resource exists under it, so registration has to come before
  // SetDialogIcon.
  RegisterResource(kDialogIconName, "icon bytes");
  SetDialogIcon(kDialogIconName);
  EXPECT_EQ(DialogIcon(), kDialogIconName);
  // Created after the icon was set, this form picks it up; the forms in the loop above were
  // created without one and had an empty icon.
  auto* form = CreateForm<TLayoutForm>(&app_, u"Tahoma", 8, true);
  EXPECT_EQ(form->Icon(), kDialogIconName);
  SetDialogIcon(u"");
  EXPECT_EQ(DialogIcon(), u"");
  UnregisterResource(kDialogIconName);
  // A sizeable tool window turns automatic scrolling off.
  form->SetAutoScroll(true);
  form->SetBorderStyle(TFormBorderStyle::bsSizeToolWin);
  EXPECT_FALSE(form->AutoScroll());
}

TEST_F(FormExTest, ShortcutsReachTheActionListsOfOwnedFramesButNotOfOwnedForms) {
  auto* form = CreateForm<TFormEx>(&app_);
  // The frame is owned by the form and in turn owns the action list, so the shortcut search has to
  // go down through owned frames.
  auto* frame = Make<TFrame>(form, form, u"Frame", 0, 0, 100, 100);
  auto* edit = Make<TEdit>(frame, frame, u"Edit", 0, 0, 50, 21);
  auto* frameList = new TActionList(frame);
  auto* frameAction = new TAction(frame);
  frameAction->SetActionList(frameList);
  frameAction->SetShortCut(ShortCut('L', ssCtrl));
  std::vector<String> ran;
  frameAction->OnExecute = [&](TObject*) { ran.push_back(u"frame"); };
  // Also owned by the form, but being a form itself it must keep its shortcuts to itself: Ctrl+K
  // pressed in the outer form may not run its action.
  auto* ownedForm = CreateForm<TForm>(form);
  auto* otherList = new TActionList(ownedForm);
  auto* otherAction = new TAction(ownedForm);
  otherAction->SetActionList(otherList);
  otherAction->SetShortCut(ShortCut('K', ssCtrl));
  otherAction->OnExecute = [&](TObject*) { ran.push_back(u"other form"); };
  bool handledByEvent = false;
  // While handledByEvent is false the handler declines the key and the search goes on to the
  // action lists.
  form->OnShortCut = [&](TWord key, TShiftState, bool& handled) { handled = handledByEvent && key == 'L'; };
  form->Show();
  ASSERT_TRUE(edit->Focused());
  form->PressKey('L', ssCtrl);
  form->PressKey('K', ssCtrl);
  EXPECT_EQ(ran, std::vector<String>{u"frame"});
  // The platform's form looks only at the lists it owns itself.
  EXPECT_FALSE(static_cast<TForm*>(form)->TForm::IsShortCut('L', ssCtrl));
  // The form's own handler comes first.
  handledByEvent = true;
  form->PressKey('L', ssCtrl);
  // Still the single entry from the first Ctrl+L: the handler took the key, so the frame's action
  // did not run a second time.
  EXPECT_EQ(ran.size(), 1u);
}

TEST_F(FormExTest, UnhandledDropsGoToTheMainForm) {
  // Has to be created before the drop form, because the application's first form becomes its main
  // form.
  auto* main = CreateForm<TForm>(&app_);
  ASSERT_EQ(app_.MainForm(), main);
  std::vector<String> mainGot;
  TPoint mainAt;
  main->OnDropFiles = [&](TObject*, const TStrings& files, TPoint at) {
    mainGot = files.ToVector();
    mainAt = at;
  };
  struct TDropForm : TFormEx {
    using TFormEx::TFormEx;
    // Records the drop and reports through handled whether it was dealt with; false lets the files
    // go on to the main form.
    void FilesDropped(const TStrings& files, int x, int y, bool& handled) override {
      seen = files.ToVector();
      where = TPoint{x, y};
      handled = handle;
    }
    std::vector<String> seen;
    TPoint where;
    bool handle = false;
  };
  auto* form = CreateForm<TDropForm>(&app_);
  TStringList files;
  files.Add(u"/home/user/Unit1.pas");
  files.Add(u"/home/user/Unit2.pas");
  // Neither form sees this drop. The same call after SetAcceptFiles(true) reaches both, with the
  // same point.
  form->DropFiles(files, TPoint{12, 34});
  EXPECT_TRUE(form->seen.empty());  // AcceptFiles is off
  EXPECT_TRUE(mainGot.empty());
  form->SetAcceptFiles(true);
  EXPECT_TRUE(form->DragAcceptFiles());
  form->DropFiles(files, TPoint{12, 34});
  EXPECT_EQ(form->seen, files.ToVector());
  EXPECT_EQ(form->where, (TPoint{12, 34}));
  EXPECT_EQ(mainGot, files.ToVector());
  EXPECT_EQ(mainAt, (TPoint{12, 34}));
  mainGot.clear();
  form->handle = true;
  // The main form's list was cleared before, so its staying empty shows that a handled drop is not
  // passed on.
  form->DropFiles(files, TPoint{1, 2});
  EXPECT_TRUE(mainGot.empty());
}

TEST_F(FormExTest, FromTheSecondShowingTheActiveEditIsSelected) {
  // The second pass repeats the steps with a plain TForm, showing that the selection is added by
  // TFormEx.
  for (bool formEx : {true, false}) {
    TCustomForm* form = formEx ? static_cast<TCustomForm*>(CreateForm<TFormEx>(&app_)) : CreateForm<TForm>(&app_);
    auto* edit = Make<TEdit>(form, form, u"Edit", 0, 0, 100, 21);
    edit->SetText(u"OldName");
    form->SetActiveControl(edit);
    form->Show();
    // The user clicks into the text; the dialog closes and opens again.
    edit->SetSelStart(3);
    form->Hide();
    // Placing the caret at 3 dropped any selection, so a length found after the next Show comes
    // from that showing.
    EXPECT_EQ(edit->SelLength(), 0);
    form->Show();
    EXPECT_TRUE(edit->Focused());
    // All 7 characters of "OldName" are selected on the second showing of a TFormEx; the plain
    // form leaves the length at 0.
    EXPECT_EQ(edit->SelLength(), formEx ? 7 : 0) << formEx;
    if (formEx) {
      EXPECT_TRUE(static_cast<TFormEx*>(form)->ShownBefore());
    }
    delete form;
  }
}

TEST_F(FormExTest, EmbeddedFormsFillTheirParent) {
  auto* host = CreateForm<TForm>(&app_);
  auto* panel = Make<TPanel>(host, host, u"Panel", 10, 10, 200, 150);
  panel->SetColor(clSkyBlue);
  // The panel becomes both parent and owner, and the form takes on its colour and loses its
  // border.
  auto* embedded = TFormEx::CreateEmbedded<TFormEx>(panel);
  EXPECT_EQ(embedded->Parent(), panel);
  EXPECT_EQ(embedded->Owner(), panel);
  EXPECT_EQ(embedded->BorderStyle(), TFormBorderStyle::bsNone);
  EXPECT_EQ(embedded->Color(), clSkyBlue);
  auto* edit = Make<TEdit>(embedded, embedded, u"Edit", 0, 0, 50, 21);
  embedded->Show();
  // Bounds are relative to the panel, so its own position of 10, 10 does not appear: the form
  // starts at 0, 0 and spans 200 by 150.
  EXPECT_EQ(embedded->BoundsRect(), (TRect{0, 0, 200, 150}));
  EXPECT_EQ(embedded->ClientWidth(), 200);
  host->Show();
  // The search for the parent form passes over the embedded one and ends at the outermost form,
  // which also handles the focus.
  EXPECT_EQ(edit->ParentForm(), host);
  EXPECT_TRUE(edit->Focused());
  panel->SetWidth(300);
  EXPECT_EQ(embedded->Width(), 300);
}

// An embedded form whose creation fails leaves its parent as it was.
TEST_F(FormExTest, AnEmbeddedFormWhoseCreationFailsIsGoneFromItsParent) {
  struct TFailingEmbedded : TFormEx {
    // The constructor succeeds and adds a child; the failure comes only when OnCreate fires, so a
    // complete form has to be taken down again.
    explicit TFailingEmbedded(TComponent* owner) : TFormEx(owner) {
      Make<TEdit>(this, this, u"Edit", 0, 0, 50, 21);
      OnCreate = [](TObject*) { throw EInvalidOperation(u"OnCreate failed"); };
    }
  };
  auto* host = CreateForm<TForm>(&app_);
  auto* panel = Make<TPanel>(host, host, u"Panel", 10, 10, 200, 150);
  EXPECT_THROW(TFormEx::CreateEmbedded<TFailingEmbedded>(panel), EInvalidOperation);
  // Parent and owner keep separate lists, and the failed form must have left both.
  EXPECT_EQ(panel->ControlCount(), 0);
  EXPECT_EQ(panel->ComponentCount(), 0);
  delete host;
}

TEST_F(FormExTest, TheHelpHookAnswersNoHelpUntilOneIsInstalled) {
  EXPECT_EQ(QoHelpSystem().GetHelpContext(u"TRenameDialog"), 0);
  EXPECT_EQ(QoHelpSystem().GetDefaultHelpContext(), 0);
  EXPECT_TRUE(QoHelpSystem().CanShowHelp());
  struct THelp : TNullQoHelpSystem {
    // Overrides a single query and inherits the rest; unknown names give 0, the same answer as
    // without help.
    int GetHelpContext(const String& name) override { return name == u"TRenameDialog" ? 1200 : 0; }
  };
  SetQoHelpSystem(std::make_shared<THelp>());
  EXPECT_EQ(QoHelpSystem().GetHelpContext(u"TRenameDialog"), 1200);
  // Passing nullptr brings back the default that answers 0, so QoHelpSystem() can still be called
  // afterwards.
  SetQoHelpSystem(nullptr);
  EXPECT_EQ(QoHelpSystem().GetHelpContext(u"TRenameDialog"), 0);
}

}  // namespace
}  // namespace qor
