// The notifier bundle over the simulated IDE: what it attaches to, each
// module and buffer watched once, the ".pas" names held until the module
// carries them (re-checked 50 ms later, on the timer pool's next tick, at most 100 held, none lost), the
// project source of a ".bdsproj", renames, and the clean-up that leaves only
// the registrations of objects the IDE destroyed behind.
#include "ide/bridge/OtaNotifications.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/core/Timers.h"
#include "platform/rtl/system/SysUtils.h"
#include "tests/ide/IdeHostFixture.h"

namespace qor::test {
namespace {

// The base fixture, with its simulated IDE, is complete before this constructor body starts the
// timers. Each bundle event becomes one line of text in log_, so a test compares lines such as
// "file 1 b.pas" and thereby checks order and repetition as well as arrival.
class OtaNotificationsTest : public IdeHostFixture {
 protected:
  OtaNotificationsTest() { InitializeTimers(); }
  ~OtaNotificationsTest() override {
    // Must precede FinalizeTimers: left to member destruction, the bundle would go only after this
    // body, with the timers already finished. By then log_ would be gone too, since it is declared
    // after bundle_, and the handlers write to it.
    bundle_.reset();
    FinalizeTimers();
  }

  void Elapse(int ms) {
    // Small steps with a message pass after each let a timer fire near its due time instead of
    // after one big jump. A value that is no multiple of 10 is rounded up: 15 gives two steps, so
    // 20 ms.
    for (int t = 0; t < ms; t += 10) {
      clock_.Advance(10);
      loop_.ProcessMessages();
    }
  }
  // The bundle, with every event written to the log.
  TOTANotifications& Bundle() {
    // The handlers are set only after construction, so whatever happens while the bundle attaches
    // to open modules leaves no line in the log.
    bundle_ = std::make_unique<TOTANotifications>();
    // The code is logged as its number, and the cancel flag is left unnamed and untouched, so
    // logging never vetoes a file operation.
    bundle_->OnFileNotification = [this](TOTAFileNotification code, const String& name, bool&) {
      Log("file " + std::to_string(code) + " " + Base(name));
    };
    bundle_->OnEditorModified = [this](IOTAEditBuffer* b) { Log("editor modified " + Base(b->GetFileName())); };
    bundle_->OnEditorDestroyed = [this](IOTAEditBuffer* b) { Log("editor destroyed " + Base(b->GetFileName())); };
    bundle_->OnModuleModified = [this](IOTAModule* m) { Log("module modified " + Base(m->GetFileName())); };
    bundle_->OnModuleSaved = [this](IOTAModule* m) { Log("module saved " + Base(m->GetFileName())); };
    bundle_->OnModuleRenamed = [this](IOTAModule*, const String& oldName, const String& newName) {
      Log("renamed " + Base(oldName) + " " + Base(newName));
    };
    bundle_->OnViewActivated = [this](const std::shared_ptr<IOTAEditView>& view) {
      Log("view activated " + Base(view->GetBuffer()->GetFileName()));
    };
    bundle_->OnViewNotification = [this](const std::shared_ptr<IOTAEditView>& view, TOperation op) {
      Log("view " + std::to_string(static_cast<int>(op)) + " " + Base(view->GetBuffer()->GetFileName()));
    };
    return *bundle_;
  }
  static std::string Base(const String& name) { return ToUtf8(ExtractFileName(name)); }
  void Log(const std::string& line) { log_.push_back(line); }
  // Hands out the lines and leaves the log empty, so each check sees only what happened since the
  // previous call. Tests also call it just to discard lines they don't care about.
  std::vector<std::string> Take() { return std::exchange(log_, {}); }
  // Compares whole lines, not parts: "file 1 u1.pas" does not also count "file 1 u10.pas", which
  // the full-queue test depends on.
  static int Count(const std::vector<std::string>& log, const std::string& line) {
    return static_cast<int>(std::count(log.begin(), log.end(), line));
  }
  // A failed ASSERT leaves only this helper, not the calling test, which then goes on to its own
  // checks.
  void Type(const std::shared_ptr<host::THostEditBuffer>& buffer) { ASSERT_TRUE(buffer->Change(buffer->Text() + "x")); }

  std::unique_ptr<TOTANotifications> bundle_;
  std::vector<std::string> log_;
};

TEST_F(OtaNotificationsTest, AttachesToTheOpenModulesAndRelaysTheirEventsOnce) {
  const auto a = Open("a.pas", "unit a;\n");
  // a.pas is open before the bundle exists, so its watchers come from the constructor and not from
  // an "opened" report.
  TOTANotifications& bundle = Bundle();
  EXPECT_EQ(bundle.EditorNotifiers().size(), 1u);
  EXPECT_EQ(bundle.ModuleNotifiers().size(), 1u);
  EXPECT_EQ(a->Notifiers().Count(), 1);

  const auto b = Open("b.pas", "unit b;\n");
  // The comparison is exact: opening b.pas gives these four lines in this order, and a.pas adds
  // nothing.
  EXPECT_EQ(Take(), (std::vector<std::string>{"file 0 b.pas", "file 1 b.pas", "view 0 b.pas", "view activated b.pas"}));
  // Reported opened again (its form file, a project): still watched once.
  bool cancel = false;
  // Both files are watched already. A second notifier on either would raise the counts above 2 and
  // double the lines logged for each edit below.
  host_->FileNotification(ofnFileOpened, b->GetFileName(), cancel);
  host_->FileNotification(ofnFileOpened, a->GetFileName(), cancel);
  EXPECT_EQ(bundle.EditorNotifiers().size(), 2u);
  EXPECT_EQ(bundle.ModuleNotifiers().size(), 2u);
  Take();
  Type(b);
  // One edit gives one line from the buffer and one from the module, the buffer's first.
  EXPECT_EQ(Take(), (std::vector<std::string>{"editor modified b.pas", "module modified b.pas"}));
  ASSERT_TRUE(host_->SaveModule(b->Module()));
  EXPECT_EQ(Count(Take(), "module saved b.pas"), 1);
  b->OpenView();
  EXPECT_EQ(Count(Take(), "view 0 b.pas"), 1);
}

TEST_F(OtaNotificationsTest, AFormUnitIsReportedOpenedOnceItsModuleCarriesTheUnitsName) {
  // The form file has to be on disk before the unit opens. It is what makes the "opened" report
  // wait; b.pas in the previous test has none and is reported at once.
  Write("f.dfm", "object Form1: TForm1\nend\n");
  Bundle();
  const auto f = Open("f.pas", "unit f;\n");
  const auto log = Take();
  EXPECT_EQ(Count(log, "file 1 f.pas"), 0);
  ASSERT_EQ(bundle_->IDENotifier()->QueuedFiles().size(), 1u);
  Elapse(200);  // the next pool tick after 50 ms
  EXPECT_EQ(Take(), (std::vector<std::string>{"file 1 f.pas"}));
  EXPECT_TRUE(bundle_->IDENotifier()->QueuedFiles().empty());
  // Its module and buffer are watched.
  Type(f);
  // Exactly one line from each: the delayed report attached the watchers, and attached them once.
  EXPECT_EQ(Take(), (std::vector<std::string>{"editor modified f.pas", "module modified f.pas"}));
  // A further wait stays silent, so a name that has been reported is not checked or reported
  // again.
  Elapse(200);
  EXPECT_TRUE(Take().empty());
}

TEST_F(OtaNotificationsTest, HeldNamesAreKeptOnceAndDroppedWhenTheirModuleClosesFirst) {
  Write("g.dfm", "object Form1: TForm1\nend\n");
  Write("h.dfm", "object Form2: TForm2\nend\n");
  Bundle();
  TOTAIDENotifier& ide = *bundle_->IDENotifier();
  Open("g.pas", "unit g;\n");
  const auto h = Open("h.pas", "unit h;\n");
  ASSERT_EQ(ide.QueuedFiles().size(), 2u);
  Take();
  // The module closes while its name is still held. The name is then dropped without a report,
  // whereas g.pas, held at the same time, is still reported.
  ASSERT_TRUE(host_->CloseModule(h->Module(), true));
  Elapse(200);  // the next pool tick after 50 ms
  const auto log = Take();
  EXPECT_EQ(Count(log, "file 1 g.pas"), 1);
  EXPECT_EQ(Count(log, "file 1 h.pas"), 0);
  EXPECT_TRUE(ide.QueuedFiles().empty());
}

// Reports "opened" to the bundle's IDE notifier a second time, while the
// IDE still names the module after its form file.
class TEchoNotifier final : public IOTAIDENotifier {
 public:
  explicit TEchoNotifier(TOTAIDENotifier* target) : target_(target) {}
  void FileNotification(TOTAFileNotification code, const String& fileName, bool& cancel) override {
    // Calls the target directly and not through the host, so the echo does not set off another
    // round of notifications. Other codes are ignored.
    if (code == ofnFileOpened) target_->FileNotification(code, fileName, cancel);
  }

 private:
  // Not owned. The notifier must outlive this object's registration, which is why the test removes
  // the echo before the bundle goes.
  TOTAIDENotifier* target_;
};

TEST_F(OtaNotificationsTest, AHeldNameReportedAgainIsHeldOnce) {
  Write("k.dfm", "object Form1: TForm1\nend\n");
  Bundle();
  TOTAIDENotifier& ide = *bundle_->IDENotifier();
  const int echo = host_->IdeNotifiers().Add(std::make_shared<TEchoNotifier>(&ide));
  Open("k.pas", "unit k;\n");
  // One entry although the name was reported twice, and it is held as the full resolved path, not
  // as the short name passed to Open.
  EXPECT_EQ(ide.QueuedFiles(), (std::vector<String>{host_->Files().Resolve(u"k.pas")}));
  Elapse(200);  // the next pool tick after 50 ms
  EXPECT_EQ(Count(Take(), "file 1 k.pas"), 1);
  host_->IdeNotifiers().Remove(echo);
}

TEST_F(OtaNotificationsTest, AFullQueueReportsItsOldestNameInsteadOfLosingIt) {
  Bundle();
  // Three more than fit. With the limit at 100, names u0 to u99 fill the queue; u100, u101 and
  // u102 then push out u0, u1 and u2, which are reported early, and 100 stay held.
  const int units = kMaxQueuedFiles + 3;
  for (int i = 0; i < units; ++i) {
    const std::string name = "u" + std::to_string(i);
    Write(name + ".dfm", "object F: TF\nend\n");
    Open(name + ".pas", "unit " + name + ";\n");
  }
  EXPECT_EQ(static_cast<int>(bundle_->IDENotifier()->QueuedFiles().size()), kMaxQueuedFiles);
  Elapse(200);  // the next pool tick after 50 ms
  EXPECT_TRUE(bundle_->IDENotifier()->QueuedFiles().empty());
  const auto log = Take();
  // The log was not emptied in between, so it holds the early reports and the delayed ones
  // together. Each unit has to appear once, whichever way it came.
  for (int i = 0; i < units; ++i) EXPECT_EQ(Count(log, "file 1 u" + std::to_string(i) + ".pas"), 1) << i;
}

TEST_F(OtaNotificationsTest, AProjectOpenedAsBdsprojWatchesItsDprBuffer) {
  Write("p.dpr", "program p;\nbegin\nend.\n");
  Write("p.bdsproj", "<BorlandProject/>\n");
  Bundle();
  ASSERT_TRUE(host_->OpenProject(u"p.bdsproj", true));
  const auto dpr = host_->FindBuffer(u"p.dpr");
  ASSERT_TRUE(dpr);
  // The IDE is asked to open the ".bdsproj", yet the watcher sits on the buffer of the ".dpr"
  // beside it.
  EXPECT_EQ(dpr->Notifiers().Count(), 1);
  Take();
  Type(dpr);
  EXPECT_EQ(Count(Take(), "editor modified p.dpr"), 1);
}

TEST_F(OtaNotificationsTest, RenamesReportTheNameBeforeEach) {
  const auto a = Open("a.pas", "unit a;\n");
  Bundle();
  ASSERT_TRUE(host_->RenameModule(a->Module(), u"b.pas"));
  // The second rename has to name b.pas as the old name, so the notifier must store the new name
  // after each report. Keeping the name it attached with would give "renamed a.pas c.pas".
  ASSERT_TRUE(host_->RenameModule(a->Module(), u"c.pas"));
  const auto log = Take();
  EXPECT_EQ(Count(log, "renamed a.pas b.pas"), 1);
  EXPECT_EQ(Count(log, "renamed b.pas c.pas"), 1);
  EXPECT_EQ(bundle_->ModuleNotifiers().front()->FileName(), a->Module()->GetFileName());
}

TEST_F(OtaNotificationsTest, DestroyingTheBundleUnregistersOnlyFromLiveObjects) {
  const auto a = Open("a.pas", "unit a;\n");
  const auto b = Open("b.pas", "unit b;\n");
  Bundle();
  EXPECT_EQ(host_->IdeNotifiers().Count(), 1);
  // Closing b.pas makes the IDE destroy its objects. The bundle has to forget those watchers now,
  // or its own clean-up would later try to unregister from objects that are gone.
  ASSERT_TRUE(host_->CloseModule(b->Module(), true));
  const auto log = Take();
  EXPECT_EQ(Count(log, "editor destroyed b.pas"), 1);
  EXPECT_EQ(bundle_->EditorNotifiers().size(), 1u);
  EXPECT_EQ(bundle_->ModuleNotifiers().size(), 1u);
  // A destroyed notifier never calls back.
  EXPECT_EQ(a->Notifiers().Count(), 1);
  EXPECT_EQ(a->Module()->Notifiers().Count(), 1);
  bundle_.reset();
  EXPECT_EQ(a->Notifiers().Count(), 0);
  EXPECT_EQ(a->Module()->Notifiers().Count(), 0);
  EXPECT_EQ(host_->IdeNotifiers().Count(), 0);
  // The buffer is still alive and changes once more; a watcher left on it would write a line here.
  Type(a);
  EXPECT_TRUE(Take().empty());
}

TEST_F(OtaNotificationsTest, TheIdeShuttingDownFirstLeavesNothingToUnregister) {
  Open("a.pas", "unit a;\n");
  Bundle();
  // The IDE lets go of everything first, so the bundle's lists are empty and its IDE notifier is
  // null before the reset below, which must cope with having nothing to undo.
  host_->Shutdown();
  EXPECT_EQ(bundle_->IDENotifier(), nullptr);
  EXPECT_TRUE(bundle_->EditorNotifiers().empty());
  EXPECT_TRUE(bundle_->ModuleNotifiers().empty());
  bundle_.reset();
}

TEST_F(OtaNotificationsTest, TheModuleNotifierAsksOverwriteAndClearsItsEventsWhenDestroyed) {
  const auto a = Open("a.pas", "unit a;\n");
  // Used alone, without a bundle. The local pointer keeps the notifier alive after the module has
  // dropped it, so it can still be questioned below.
  auto notifier = std::make_shared<TOTAModuleNotifier>(a->Module());
  EXPECT_TRUE(notifier->CheckOverwrite());
  int asked = 0, destroyed = 0;
  // The comma expression counts the call and then answers false, the opposite of what the notifier
  // says without a handler.
  notifier->OnCheckOverwrite = [&](IOTAModule*) { return ++asked, false; };
  notifier->OnDestroyed = [&](TOTANotifier&) { ++destroyed; };
  ASSERT_GE(notifier->Register(), 0);
  EXPECT_FALSE(notifier->CheckOverwrite());
  ASSERT_TRUE(host_->CloseModule(a->Module(), true));
  EXPECT_EQ(destroyed, 1);
  EXPECT_FALSE(notifier->HasIDEObject());
  EXPECT_TRUE(notifier->CheckOverwrite());  // events cleared
  EXPECT_EQ(asked, 1);
  notifier->Unregister();  // nothing left to do
}

}  // namespace
}  // namespace qor::test
