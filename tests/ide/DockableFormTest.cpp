// The dockable tool windows: captions on docking and floating, the tab of a
// tabbed dock host, the settle timer, showing, and the desktop
// registrations over the simulated IDE's desktop.
#include <gtest/gtest.h>

#include "foundation/core/Timers.h"
#include "host/shell/Desktop.h"
#include "ide/bridge/DockableForm.h"
#include "platform/os/MainLoop.h"
#include "platform/ui/controls/Forms.h"
#include "platform/ui/widgets/ExtCtrls.h"

namespace qor::test {
namespace {

// A window with a long caption when floating and a short one when docked.
class TCaptionForm : public TIDEDockableForm {
 public:
  // The counter lives outside the form, so a test can still read it after the form has been
  // deleted.
  TCaptionForm(TComponent* owner, int* updates) : TIDEDockableForm(owner, u"QoEventInfoForm"), updates_(updates) {}

 protected:
  void UpdateDockCaption() override {
    ++*updates_;
    // Floating() decides the text, so the caption is right only if this runs again after each
    // change between docked and floating.
    SetDockCaption(Floating() ? u"Qor Lumen" : u"Qor");
  }

 private:
  int* updates_;
};

class DockableFormTest : public ::testing::Test {
 protected:
  // The timers are initialized before any form is created, since a new dockable form waits on one
  // for its first caption update.
  DockableFormTest() {
    InitializeTimers();
    host_ = CreateForm<TForm>(nullptr);
    host_->SetName(u"TabDockHost");
    tabs_ = new TTabSet(host_);
    // Docking looks for a tab set of this name. A later test renames it to get a host without one.
    tabs_->SetName(u"DockTab");
    tabs_->SetParent(host_);
    tabs_->Tabs().Add(u"Messages");
    // Equal to the form's floating caption, which is how the tab that belongs to the form is
    // recognized when it docks.
    tabs_->Tabs().Add(u"Qor Lumen");
    site_ = new TPanel(host_);
    site_->SetParent(host_);
    form_ = CreateForm<TCaptionForm>(nullptr, &updates_);
  }
  ~DockableFormTest() override {
    // The form goes before the host whose panel it may be docked in. The tab set and the panel are
    // owned by host_ and are freed with it.
    delete form_;
    delete host_;
    FinalizeTimers();
  }
  // Time moves in steps of 10 ms with the messages processed after each, so a timer started in one
  // step can fire in a later one. A value between steps is rounded up: Elapse(25) advances 30 ms.
  void Elapse(std::uint64_t ms) {
    for (std::uint64_t t = 0; t < ms; t += 10) {
      clock_.Advance(10);
      loop_.ProcessMessages();
    }
  }
  std::vector<String> Tabs() const {
    std::vector<String> tabs;
    for (int i = 0; i < tabs_->Tabs().Count(); ++i) tabs.push_back(tabs_->Tabs()[i]);
    return tabs;
  }

  // The clock is declared before the loop that keeps a pointer to it, so it is built first and
  // destroyed last.
  ManualClock clock_{1000};
  TMainLoop loop_{&clock_};
  TApplication application_;
  TForm* host_ = nullptr;
  TTabSet* tabs_ = nullptr;
  TPanel* site_ = nullptr;
  int updates_ = 0;
  TCaptionForm* form_ = nullptr;
};

TEST_F(DockableFormTest, CreationNamesTheFormAfterItsSectionAndUpdatesTheCaptionOnceShortlyAfter) {
  EXPECT_EQ(form_->Name(), u"QoEventInfoForm");
  EXPECT_EQ(form_->DeskSection(), u"QoEventInfoForm");
  EXPECT_TRUE(form_->AutoSave());
  EXPECT_TRUE(form_->SaveStateNecessary());
  // The constructor itself does not update the caption; that is left to the settle timer.
  EXPECT_EQ(updates_, 0);
  Elapse(300);
  EXPECT_EQ(updates_, 1);
  EXPECT_EQ(form_->Caption(), u"Qor Lumen");
  // A further second without an update shows that the timer fires once and does not repeat.
  Elapse(1000);
  EXPECT_EQ(updates_, 1);
}

TEST_F(DockableFormTest, DockingIntoTabsGivesTheShortCaptionAndRenamesTheTabAndFloatingRestoresIt) {
  // Lets the update from creation pass first, so that it does not mix with those caused by
  // docking.
  Elapse(300);
  form_->ManualDock(site_);
  EXPECT_EQ(form_->Caption(), u"Qor");
  // The tab reading "Qor Lumen", the caption before docking, takes the new one. "Messages" does
  // not match and stays.
  EXPECT_EQ(Tabs(), (std::vector<String>{u"Messages", u"Qor"}));
  Elapse(300);
  const int before = updates_;
  form_->ManualFloat();
  // Undocking: at once (the window still sits in its site then), and once
  // more when it has settled.
  EXPECT_EQ(updates_, before + 1);
  Elapse(300);
  EXPECT_EQ(updates_, before + 2);
  EXPECT_EQ(form_->Caption(), u"Qor Lumen");
}

TEST_F(DockableFormTest, ATabWithAnotherTextOrAHostWithoutDockTabStaysAsItIs) {
  Elapse(300);
  tabs_->Tabs().Put(1, u"qor lumen");  // the text is compared with its case
  form_->ManualDock(site_);
  EXPECT_EQ(form_->Caption(), u"Qor");
  EXPECT_EQ(Tabs(), (std::vector<String>{u"Messages", u"qor lumen"}));
  form_->ManualFloat();
  // The text still differs by case and now the tab set has another name as well. The form's own
  // caption changes all the same.
  tabs_->SetName(u"Tabs");
  form_->ManualDock(site_);
  EXPECT_EQ(form_->Caption(), u"Qor");
  EXPECT_EQ(Tabs(), (std::vector<String>{u"Messages", u"qor lumen"}));
}

TEST_F(DockableFormTest, DestroyingADockedWindowCallsNoUpdate) {
  // No time has elapsed since creation, so the timer is still pending when the form is deleted
  // below.
  form_->ManualDock(site_);
  const int before = updates_;
  delete form_;
  // Keeps the fixture's destructor from deleting the form a second time.
  form_ = nullptr;
  Elapse(500);
  EXPECT_EQ(updates_, before);
}

TEST_F(DockableFormTest, ShowingAFloatingWindowShowsItAndADockedOneIsForcedVisibleAndFocused) {
  form_->ShowDockable();
  EXPECT_TRUE(form_->Visible());
  // A floating window is simply shown. Only the docked one below needs its host to force it
  // visible and to pass it the focus.
  EXPECT_EQ(form_->ForceShowCount(), 0);
  form_->ManualDock(site_);
  form_->Activate();
  EXPECT_EQ(form_->ForceShowCount(), 1);
  EXPECT_EQ(form_->FocusWindowCount(), 1);
}

TEST_F(DockableFormTest, ADockHostHoldsItsFormFillingItAndAnswersNoShortcut) {
  auto* dockHost = CreateForm<TIDEDockHostForm>(nullptr, String(u"QorSourceIndexerForm"));
  // Owned by the dock host, so deleting that one at the end frees this form too.
  auto* hosted = CreateForm<TForm>(dockHost);
  dockHost->HostForm(*hosted);
  EXPECT_EQ(hosted->Parent(), dockHost);
  EXPECT_EQ(hosted->Align(), TAlign::alClient);
  EXPECT_TRUE(hosted->Visible());
  // The handler claims any key, yet IsShortCut must answer false, so the host form does not let it
  // decide.
  dockHost->OnShortCut = [](TWord, TShiftState, bool& handled) { handled = true; };
  EXPECT_FALSE(dockHost->IsShortCut('A', ssCtrl));
  delete dockHost;
}

TEST(DesktopRegistrationTest, TheSwitchGatesTheRegistrationsAndUnregisteringForgetsTheClassToo) {
  // The registration functions are not handed this object, yet their effect is read from it, so it
  // has to exist before the first call.
  host::THostDesktop desktop;
  // Any address will do as the form variable, as long as registering and unregistering pass the
  // same one.
  void* variable = &desktop;
  RegisterDesktopForm(false, u"TRavonForm", variable, u"RavonForm");
  EXPECT_TRUE(desktop.Fields().empty());
  EXPECT_TRUE(desktop.FormClasses().empty());

  RegisterDesktopForm(true, u"TRavonForm", variable, u"RavonForm");
  ASSERT_EQ(desktop.Fields().size(), 1u);
  EXPECT_EQ(desktop.Fields()[0].Name, u"RavonForm");
  ASSERT_EQ(desktop.FormClasses().size(), 1u);
  EXPECT_EQ(desktop.FormClasses()[0].ClassName, u"TRavonForm");
  EXPECT_EQ(desktop.FormClasses()[0].Section, u"RavonForm");
  EXPECT_EQ(desktop.FormClasses()[0].Name, u"RavonForm");
  // The switch gates unregistering as well: with false the field stays registered.
  UnregisterDesktopForm(false, u"TRavonForm", variable);
  EXPECT_EQ(desktop.Fields().size(), 1u);
  UnregisterDesktopForm(true, u"TRavonForm", variable);
  EXPECT_TRUE(desktop.Fields().empty());
  EXPECT_TRUE(desktop.FormClasses().empty());

  // An IDE without the field hooks: the class alone.
  desktop.SetFieldHooksOffered(false);
  RegisterDesktopForm(true, u"TRavonForm", variable, u"RavonForm");
  EXPECT_TRUE(desktop.Fields().empty());
  EXPECT_EQ(desktop.FormClasses().size(), 1u);
  UnregisterDesktopForm(true, u"TRavonForm", variable);
  EXPECT_TRUE(desktop.FormClasses().empty());
}

}  // namespace
}  // namespace qor::test
