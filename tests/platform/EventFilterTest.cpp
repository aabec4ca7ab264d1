#include "platform/ui/controls/EventFilter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/rtl/system/Exceptions.h"
#include "platform/rtl/system/SysUtils.h"
#include "platform/ui/controls/Forms.h"
#include "platform/ui/controls/StdCtrls.h"
#include "platform/ui/dialogs/ScriptedDriver.h"
#include "platform/ui/widgets/ComCtrls.h"
#include "tests/support/WidgetSupport.h"

namespace qor {
namespace {

using test::Make;

// A private message number above WM_USER, so it can't collide with the system's window messages.
constexpr UINT kCloseUp = WM_USER + 1;

// A drop-down list shown below an edit without taking the activation; it
// closes when told to.
class TDropDown : public TForm {
  QOR_PERSISTENT_CLASS(TDropDown)

 public:
  explicit TDropDown(TComponent* owner) : TForm(owner) {
    SetName(u"DropDown");
    SetBorderStyle(TFormBorderStyle::bsNone);
    SetFormStyle(TFormStyle::fsStayOnTop);
    SetBounds(100, 150, 200, 120);
    list = Make<TListView>(this, this, u"List", 0, 0, 200, 120);
  }
  // The close message is counted and handled here without reaching the base class. Every other
  // message must be passed on, or the form would lose its normal behaviour.
  void WndProc(TMessage& message) override {
    if (message.Msg == kCloseUp) {
      ++closeUps;
      Hide();
      return;
    }
    TForm::WndProc(message);
  }
  TListView* list;
  int closeUps = 0;
};

class EventFilterTest : public ::testing::Test {
 protected:
  EventFilterTest() {
    form_ = CreateForm<TForm>(&app_);
    form_->SetName(u"Editor");
    form_->SetBounds(100, 100, 400, 300);
    edit_ = Make<TEdit>(form_, form_, u"TypeEdit", 8, 8, 200, 21);
    button_ = Make<TButton>(form_, form_, u"OtherButton", 8, 40, 75, 25);
    drop_ = CreateForm<TDropDown>(&app_);
  }
  // The installed filters capture the fixture or locals of a test by reference, so the filter has
  // to go before the forms are destroyed. Both calls are also made when nothing is installed or
  // tracked.
  ~EventFilterTest() override {
    RemoveEventFilter();
    UntrackWindow();
  }
  // What the filter saw, one line an event.
  void Record() {
    InstallEventFilter([this](const TInputEvent& e) {
      // The names are indexed by the numeric value of the event kind, so their order must follow
      // TInputEventKind.
      static const char* const kinds[] = {"activate", "app", "down", "ncdown", "wheel", "key", "char", "dblclick"};
      std::string line = kinds[static_cast<int>(e.kind)];
      // Application activation comes without a target, so its line is just "app on" or "app off".
      if (e.target) line += " " + ToUtf8(e.target->Name());
      if (e.kind == TInputEventKind::Activate || e.kind == TInputEventKind::ActivateApp)
        line += e.active ? " on" : " off";
      if (e.kind == TInputEventKind::KeyDown) line += " " + std::to_string(e.key);
      if (e.kind == TInputEventKind::Char) line += " " + std::to_string(static_cast<int>(e.ch));
      if (e.kind == TInputEventKind::MouseWheel) line += " " + std::to_string(e.wheelDelta);
      log_.push_back(line);
    });
  }
  TApplication app_;
  TForm* form_;
  TEdit* edit_;
  TButton* button_;
  TDropDown* drop_;
  std::vector<std::string> log_;
};

TEST_F(EventFilterTest, SeesAClickOnAControlOutsideATrackedPopup) {
  form_->Show();
  edit_->SetFocus();
  drop_->ShowNoActivate();
  TrackWindow(drop_, edit_);
  std::vector<std::string> chains;
  InstallEventFilter([&](const TInputEvent& e) {
    // The filter also gets keys and activation changes, which must not close the popup.
    if (e.kind != TInputEventKind::MouseDown && e.kind != TInputEventKind::NcMouseDown) return;
    std::string chain;
    // The chain starts at the clicked control and ends at its form, giving for example "List <
    // DropDown".
    for (TControl* c : ParentChain(e.target)) chain += (chain.empty() ? "" : " < ") + ToUtf8(c->Name());
    chains.push_back(chain);
    // The message goes to the popup's WndProc during the click, before the button's own handler
    // has run.
    if (!IsInsideTracked(e.target)) SendToTracked(kCloseUp);
  });
  ClickControl(drop_->list);  // inside the popup
  ClickControl(edit_);        // the companion
  EXPECT_EQ(drop_->closeUps, 0);
  EXPECT_TRUE(drop_->Visible());
  int clicks = 0;
  button_->OnClick = [&](TObject*) { ++clicks; };
  ClickControl(button_);
  EXPECT_EQ(drop_->closeUps, 1);
  EXPECT_FALSE(drop_->Visible());
  EXPECT_EQ(clicks, 1);  // the click goes on to the button
  EXPECT_EQ(chains, (std::vector<std::string>{"List < DropDown", "TypeEdit < Editor", "OtherButton < Editor"}));
  // The cursor went to the button's centre on the screen.
  EXPECT_EQ(Screen()->CursorPos(), button_->ClientToScreen(TPoint{37, 12}));

  // The scripted click goes through the same filter.
  drop_->ShowNoActivate();
  // The modal result lets the scripted click end ShowModal. The form is hidden first so that it
  // can be shown again as modal, and the driver must exist before ShowModal, which returns only
  // once the form is closed.
  button_->SetModalResult(mrOk);
  form_->Hide();
  TScriptedDriver driver(u"click OtherButton");
  EXPECT_EQ(form_->ShowModal(), mrOk);
  EXPECT_EQ(drop_->closeUps, 2);
  EXPECT_EQ(chains.back(), "OtherButton < Editor");
}

TEST_F(EventFilterTest, SeesKeysCharactersActivationAndTheWheel) {
  Record();
  form_->Show();
  edit_->SetFocus();
  // A key press gives two events, first the key and then its character. Shift+A logs 65 for both,
  // as the code of capital A equals that of the key, and Enter logs 13 twice.
  form_->PressKey('A', ssShift);
  form_->PressKey(VK_RETURN);
  WheelControl(edit_, -120);
  app_.SetActive(false);
  app_.SetActive(true);
  auto* other = CreateForm<TForm>(&app_);
  other->SetName(u"Other");
  other->Show();
  // When another form is shown, its activation is reported before the deactivation of the old one.
  EXPECT_EQ(log_, (std::vector<std::string>{"activate Editor on", "key TypeEdit 65", "char TypeEdit 65",
                                            "key TypeEdit 13", "char TypeEdit 13", "wheel TypeEdit -120", "app off",
                                            "app on", "activate Other on", "activate Editor off"}));
  // The close box of a form's caption, from the script.
  log_.clear();
  other->Hide();
  TScriptedDriver driver(u"close");
  EXPECT_EQ(other->ShowModal(), mrCancel);
  // The click on the close box counts as a press outside the client area. Only its presence is
  // checked, since showing the form adds lines of its own.
  EXPECT_NE(std::find(log_.begin(), log_.end(), "ncdown Other"), log_.end());
}

TEST_F(EventFilterTest, OneFilterAtATimeAndFreedTrackedWindowsAreForgotten) {
  Record();
  EXPECT_TRUE(EventFilterInstalled());
  // A second filter is refused with an exception and does not replace the first.
  EXPECT_THROW(InstallEventFilter([](const TInputEvent&) {}), EInvalidOperation);
  RemoveEventFilter();
  EXPECT_FALSE(EventFilterInstalled());
  ClickControl(button_);  // no filter: nothing seen, nothing breaks
  EXPECT_TRUE(log_.empty());

  TrackWindow(drop_, edit_);
  EXPECT_EQ(TrackedWindow(), drop_);
  EXPECT_EQ(TrackedCompanion(), edit_);
  EXPECT_TRUE(IsInsideTracked(drop_->list));
  EXPECT_FALSE(IsInsideTracked(button_));
  TrackWindow(drop_, nullptr);  // exactly one companion: the new pair replaces the old
  EXPECT_FALSE(IsInsideTracked(edit_));
  // Freeing the popup ends the tracking, so nothing is left pointing to it and SendToTracked
  // returns 0 without sending.
  delete drop_;
  EXPECT_EQ(TrackedWindow(), nullptr);
  EXPECT_EQ(SendToTracked(kCloseUp), 0);
  // No target is never inside, even now that the tracked window and its companion are both null.
  EXPECT_FALSE(IsInsideTracked(nullptr));
}

// A hook type of its own, as a library's closure is.
struct TForeignHook {
  std::vector<std::string>* log;
  void operator()(const TInputEvent& e) const {
    if (e.kind == TInputEventKind::MouseDown) log->push_back("foreign");
  }
};

TEST_F(EventFilterTest, MessageHooksSeeWhatTheFilterSeesAfterItInTheirOrder) {
  Record();
  const int before = MessageHookCount();
  TMessageHookId second = 0;
  const TMessageHookId first = AddMessageHook([this, &second](const TInputEvent& e) {
    if (e.kind != TInputEventKind::MouseDown) return;
    log_.push_back("first");
    // Removed while the event is handed out: it is not called any more.
    RemoveMessageHook(second);
  });
  second = AddMessageHook([this](const TInputEvent& e) {
    if (e.kind == TInputEventKind::MouseDown) log_.push_back("second");
  });
  const TMessageHookId foreign = AddMessageHook(TForeignHook{&log_});
  EXPECT_NE(first, second);
  EXPECT_NE(second, foreign);
  EXPECT_EQ(MessageHookCount(), before + 3);
  ClickControl(button_);
  EXPECT_EQ(log_, (std::vector<std::string>{"down OtherButton", "first", "foreign"}));
  EXPECT_EQ(MessageHookCount(), before + 2);
  // The ones of a library's types go at its unload; the others stay.
  EXPECT_EQ(DropMessageHooks([](const std::type_info& type) { return type == typeid(TForeignHook); }), 1);
  EXPECT_EQ(MessageHookCount(), before + 1);
  RemoveMessageHook(first);
  EXPECT_EQ(MessageHookCount(), before);
  log_.clear();
  ClickControl(button_);
  EXPECT_EQ(log_, (std::vector<std::string>{"down OtherButton"}));
}

TEST_F(EventFilterTest, APopupShownWithoutActivationLeavesTheFocusUntilItsListTakesIt) {
  form_->Show();
  edit_->SetFocus();
  std::vector<std::string> log;
  // The control receiving the focus can be null, in which case the name is left empty.
  edit_->OnKillFocus = [&](TObject*, TWinControl* to) { log.push_back("kill to " + ToUtf8(to ? to->Name() : u"")); };
  edit_->OnExit = [&](TObject*) { log.push_back("exit"); };
  drop_->ShowNoActivate();
  EXPECT_TRUE(form_->Active());
  EXPECT_FALSE(drop_->Active());
  EXPECT_TRUE(edit_->Focused());
  // The test stops here on a wrong count, as the next lines index the form list. The popup comes
  // after the editor because it was shown without activation.
  ASSERT_EQ(Screen()->FormCount(), 2);
  EXPECT_EQ(Screen()->Forms(0), form_);
  EXPECT_EQ(Screen()->Forms(1), drop_);
  EXPECT_EQ(drop_->FormStyle(), TFormStyle::fsStayOnTop);
  EXPECT_TRUE(log.empty());
  drop_->ShowNoActivate();  // shown already: nothing changes
  EXPECT_EQ(Screen()->FormCount(), 2);
  // The list takes the focus: the popup becomes active, the edit only
  // loses the focus (no exit: its form is deactivated).
  drop_->list->SetFocus();
  EXPECT_TRUE(drop_->Active());
  EXPECT_TRUE(drop_->list->Focused());
  EXPECT_EQ(log, (std::vector<std::string>{"kill to List"}));
  // Hiding the active popup hands the activation back to the editor form, which returns the focus
  // to the edit that had it before.
  drop_->Hide();
  EXPECT_TRUE(form_->Active());
  EXPECT_TRUE(edit_->Focused());
}

}  // namespace
}  // namespace qor
