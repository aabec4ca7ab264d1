// The simulated IDE's behaviour: what the user does and the notices that
// go out, in the IDE's order, and the services over the model.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/core/Services.h"
#include "host/shell/IdeDriver.h"
#include "tests/host/HostFixture.h"

namespace qor::host::test {
namespace {

// Records into one log the IDE notices and, for every module the IDE reports
// opened, its module's and source buffer's notices; also what the module is
// called at the time of the notice.
class TWatcher : public IOTAIDENotifier {
 public:
  // Both references are borrowed, so the host and the log must outlive the watcher.
  TWatcher(THost& host, TSharedLog& log) : host_(host), log_(log) {}
  // The module is looked up while the notice runs, so a line shows whether the host already knows
  // the file and under which name. A refused or not yet created module leaves the part in brackets
  // out, as in "ide 0 a.pas".
  void FileNotification(TOTAFileNotification code, const String& fileName, bool& cancel) override {
    const auto module = host_.FindModule(fileName);
    log_.lines.push_back("ide " + std::to_string(code) + " " + Name(fileName) +
                         (module ? " (module " + Name(module->GetFileName()) + ")" : ""));
    // Notifiers are attached inside the opened notice, early enough to catch the first view's
    // ViewInserted, which follows it. The module's notifier goes into keep before the buffer's,
    // and a test that picks keep[0] relies on this order.
    if (code == ofnFileOpened && module) {
      auto onModule = std::make_shared<TLogNotifier>("module", log_);
      module->AddNotifier(onModule);
      keep.push_back(onModule);
      if (auto buffer = module->SourceBuffer()) {
        auto onBuffer = std::make_shared<TLogNotifier>("buffer", log_);
        buffer->AddNotifier(onBuffer);
        keep.push_back(onBuffer);
      }
    }
    // cancel is set but not cleared here, so a true value that came in stays true.
    if (cancelOpening && code == ofnFileOpening) cancel = true;
  }
  // Without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole string is kept.
  // "/tmp/x/Main.pas" gives "Main.pas".
  static std::string Name(const String& path) { return ToUtf8(path.substr(path.rfind(u'/') + 1)); }

  // One class serves both interfaces, so the tag is what tells a module's line from a buffer's, as
  // in "module Modified" and "buffer Modified".
  class TLogNotifier : public IOTAModuleNotifier, public IOTAEditorNotifier {
   public:
    TLogNotifier(std::string tag, TSharedLog& log) : tag_(std::move(tag)), log_(log) {}
    void AfterSave() override { Log("AfterSave"); }
    void BeforeSave() override { Log("BeforeSave"); }
    void Destroyed() override { Log("Destroyed"); }
    void Modified() override { Log("Modified"); }
    // The call is logged before it answers, so a refusal also leaves a line.
    bool CheckOverwrite() override {
      Log("CheckOverwrite");
      return allowOverwrite;
    }
    void ModuleRenamed(const String& newName) override { Log("ModuleRenamed " + Name(newName)); }
    void ViewNotification(const std::shared_ptr<IOTAEditView>& view, TOperation operation) override {
      // The view list does not show the change yet.
      const auto buffer = view->GetBuffer();
      // Counting during the notice pins down when the list changes: inserting the first view logs
      // "views 0" and removing the last one logs "views 1". A view without a buffer logs -1.
      const int views = buffer ? buffer->GetEditViewCount() : -1;
      Log((operation == opInsert ? "ViewInserted" : "ViewRemoved") + std::string(" (views ") + std::to_string(views) +
          ")");
    }
    void ViewActivated(const std::shared_ptr<IOTAEditView>&) override { Log("ViewActivated"); }
    // Answer given to CheckOverwrite; false makes the save fail.
    bool allowOverwrite = true;

   private:
    void Log(const std::string& call) { log_.lines.push_back(tag_ + " " + call); }
    std::string tag_;
    TSharedLog& log_;
  };

  // Notifiers in the order they were attached, which lets a test change the answers of one already
  // in use.
  std::vector<std::shared_ptr<TLogNotifier>> keep;
  // While true, the opening notice is answered with cancel and the open yields no module.
  bool cancelOpening = false;

 private:
  THost& host_;
  TSharedLog& log_;
};

// Puts a watcher on the fixture's host before the test body runs, so a test compares whole
// sequences of notices instead of single calls.
class HostBehaviourTest : public THostFixture {
 protected:
  // The base constructor has already created the host, so it can be dereferenced here.
  HostBehaviourTest() {
    watcher = std::make_shared<TWatcher>(*host, log);
    host->IdeNotifiers().Add(watcher);
  }
  // The watcher writes to the log, which goes before the base's shutdown.
  ~HostBehaviourTest() override { host->Shutdown(); }
  // Hands over the lines and leaves the log empty, so a comparison covers just the notices since
  // the previous call. Tests also call it and drop the result to skip the notices of their setup.
  std::vector<std::string> TakeLog() { return std::exchange(log.lines, {}); }

  // Declared before the watcher, which refers to it, so it is destroyed after the fixture's own
  // reference to the watcher.
  TSharedLog log;
  std::shared_ptr<TWatcher> watcher;
};

TEST_F(HostBehaviourTest, OpeningAFormUnitGoesThroughItsFormFileInTheIdesOrder) {
  // The form file next to the unit is what turns Main.pas into a module with two editors.
  Write("Main.dfm", "object MainForm: TMainForm\r\n  object Button1: TButton\r\n  end\r\nend\r\n");
  Write("Main.pas", "unit Main;\r\nend.\r\n");
  const auto module = host->OpenFile(u"Main.pas");
  ASSERT_TRUE(module);
  // During the opened notice the module still carries the form file's name, though it is found by
  // Main.pas. Once OpenFile returns, its name is Main.pas, which the next check shows.
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{"ide 0 Main.pas", "ide 1 Main.pas (module Main.dfm)",
                                                 "buffer ViewInserted (views 0)", "buffer ViewActivated"}));
  EXPECT_EQ(module->GetFileName(), host->Files().Resolve(u"Main.pas"));
  ASSERT_EQ(module->GetModuleFileCount(), 2);
  auto form = Supports<IOTAFormEditor>(module->GetModuleFileEditor(0));
  ASSERT_TRUE(form) << "the form editor comes first";
  EXPECT_TRUE(Supports<IOTAEditBuffer>(module->GetModuleFileEditor(1)));
  EXPECT_EQ(form->GetRootComponent()->GetComponentType(), u"TMainForm");
  // Component names are matched without regard to case: "button1" finds Button1.
  EXPECT_EQ(form->FindComponent(u"button1")->GetComponentType(), u"TButton");
  EXPECT_EQ(form->FindComponent(u"Button2"), nullptr);
  EXPECT_TRUE(form->FindComponent(u"Button1")->Delete());
  EXPECT_EQ(form->FindComponent(u"Button1"), nullptr);
  EXPECT_FALSE(form->GetRootComponent()->Delete()) << "the root stays";

  // Opening it again only brings it to the front.
  EXPECT_EQ(host->OpenFile(u"Main.pas"), module);
  // No ide line and no second ViewInserted: the same module comes back and its existing view is
  // activated.
  EXPECT_EQ(TakeLog(), std::vector<std::string>{"buffer ViewActivated"});
}

TEST_F(HostBehaviourTest, OpeningCanBeCancelledAndMissingOrOutsideFilesAreRefused) {
  Write("a.pas", "x");
  watcher->cancelOpening = true;
  EXPECT_EQ(host->OpenFile(u"a.pas"), nullptr);
  // A cancelled open must not leave a half-made module in the list.
  EXPECT_TRUE(host->Modules().empty());
  watcher->cancelOpening = false;
  EXPECT_EQ(host->OpenFile(u"missing.pas"), nullptr);
  // The file really exists beside the root, so the two refusals below come from its place and not
  // from a missing file. Both the relative and the absolute spelling are tried.
  qor::test::WriteBytes(dir_.Path() + "/../outside.pas", "x");
  EXPECT_EQ(host->OpenFile(u"../outside.pas"), nullptr);
  EXPECT_EQ(host->OpenFile(FromUtf8(dir_.Path() + "/../outside.pas")), nullptr);
  // The single line belongs to the cancelled open. The missing and outside names are turned down
  // before any notice goes out.
  EXPECT_EQ(TakeLog(), std::vector<std::string>{"ide 0 a.pas"});
}

TEST_F(HostBehaviourTest, AReadOnlyFolderIsOpenedFromButNeverWrittenOrRenamedInto) {
  qor::test::TempDir other;
  qor::test::WriteBytes(other.File("b.pas"), "unit b;\nend.\n");
  EXPECT_EQ(host->OpenFile(other.FileU("b.pas")), nullptr);  // not yet readable
  ASSERT_TRUE(host->AllowReading(other.PathU()));
  // A folder that does not exist cannot be allowed.
  EXPECT_FALSE(host->AllowReading(other.PathU() + u"/missing"));
  const TFileSystemRoot& files = host->Files();
  // Readable, not writable; relative names stay below the root.
  EXPECT_EQ(files.Resolve(other.FileU("b.pas")), other.FileU("b.pas"));
  // An empty string is the refusal, so callers must test for it before using the result as a path.
  EXPECT_EQ(files.ResolveWritable(other.FileU("b.pas")), u"");
  // The name starts in the readable folder but climbs out of it, so permission for the folder does
  // not cover it.
  EXPECT_EQ(files.Resolve(other.FileU("../b.pas")), u"");
  EXPECT_THROW(files.Write(other.FileU("c.pas"), "x"), EFCreateError);
  const auto module = host->OpenFile(other.FileU("b.pas"));
  ASSERT_NE(module, nullptr);
  EXPECT_TRUE(module->SourceBuffer()->IsReadOnly());
  EXPECT_FALSE(module->SourceBuffer()->TopView()->InsertAtCaret("x")) << "read only";
  // With the buffer's flag cleared, the failures below can only come from the folder's own write
  // protection.
  module->SourceBuffer()->SetIsReadOnly(false);  // as the add-in does once the user agrees
  ASSERT_TRUE(module->SourceBuffer()->TopView()->InsertAtCaret("x"));
  EXPECT_FALSE(host->SaveModule(module));
  // As a target b2.pas is acceptable, since SaveModuleAs takes it further down. A rename would
  // also move the original out of the read-only folder, so it fails.
  EXPECT_FALSE(host->RenameModule(module, u"b2.pas"));
  EXPECT_FALSE(host->SaveModuleAs(module, other.FileU("b2.pas")));
  EXPECT_FALSE(host->SaveModuleAs(module, u"../b2.pas"));
  EXPECT_EQ(qor::test::ReadBytes(other.File("b.pas")), "unit b;\nend.\n");
  // Saved as a file of the root, the module takes that name.
  ASSERT_TRUE(host->SaveModuleAs(module, u"b2.pas"));
  EXPECT_EQ(module->FileName(), FromUtf8(dir_.File("b2.pas")));
  // A single x shows that the first, refused insertion left nothing in the buffer.
  EXPECT_EQ(qor::test::ReadBytes(dir_.File("b2.pas")), "xunit b;\nend.\n");
  EXPECT_EQ(qor::test::ReadBytes(other.File("b.pas")), "unit b;\nend.\n");
  EXPECT_FALSE(module->SourceBuffer()->GetModified());
  errors.clear();  // the refused writes were reported
}

TEST_F(HostBehaviourTest, TypingSwitchingSavingAndClosingSendTheIdesNotices) {
  Write("a.pas", "ab\r\n");
  Write("b.pas", "cd\r\n");
  TIdeDriver ide(host);
  ASSERT_TRUE(ide.Open(u"a.pas"));
  ASSERT_TRUE(ide.Open(u"b.pas"));
  TakeLog();

  ASSERT_TRUE(ide.SwitchTo(u"a.pas"));
  // The arguments are line, then column, while TOTAEditPos holds column, then line. (1, 2) puts
  // the caret between a and b.
  ASSERT_TRUE(ide.MoveCaret(1, 2));
  ASSERT_TRUE(ide.Type(u"Ü\n"));
  EXPECT_EQ(ide.Buffer()->Text(), "aÜ\r\nb\r\n");
  EXPECT_EQ(ide.View()->GetCursorPos(), (TOTAEditPos{1, 2}));
  // The two typed characters give two pairs of Modified, with the buffer's notice ahead of the
  // module's.
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{"buffer ViewActivated", "buffer Modified", "module Modified",
                                                 "buffer Modified", "module Modified"}));

  // Closing a modified file asks; Cancel keeps it, No discards it.
  std::vector<TPromptAnswer> answers = {TPromptAnswer::Cancel, TPromptAnswer::No};
  // Answers are used up in order, and front() on an empty vector is undefined, so this test may
  // raise two questions at most. The vector is captured by reference and must live as long as
  // prompts can come.
  host->SetPromptHandler([&](const String&) {
    const TPromptAnswer answer = answers.front();
    answers.erase(answers.begin());
    return answer;
  });
  EXPECT_FALSE(ide.Close());
  // Cancel is decided before the closing notice, so listeners hear nothing of the attempt.
  EXPECT_EQ(TakeLog(), std::vector<std::string>{});
  ASSERT_TRUE(ide.Close());
  EXPECT_EQ(host->Questions(), (std::vector<String>{u"Save changes to a.pas?", u"Save changes to a.pas?"}));
  // The closing notice goes out while the module can still be found. The view then goes, the
  // buffer is destroyed before its module, and last b.pas, now in front, reports its activation.
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{"ide 2 a.pas (module a.pas)", "buffer ViewRemoved (views 1)",
                                                 "buffer Destroyed", "module Destroyed", "buffer ViewActivated"}));
  EXPECT_EQ(qor::test::ReadBytes(Path("a.pas")), "ab\r\n") << "No discarded the change";
  EXPECT_EQ(ide.Buffer()->FileName(), host->Files().Resolve(u"b.pas")) << "the page shown before comes to the front";

  // Save writes the file between BeforeSave and AfterSave.
  ASSERT_TRUE(ide.Type(u"!"));
  TakeLog();
  ASSERT_TRUE(ide.Save());
  // The caret of b.pas was not moved after opening, so the typed character lands at the start.
  EXPECT_EQ(qor::test::ReadBytes(Path("b.pas")), "!cd\r\n");
  EXPECT_FALSE(ide.Buffer()->GetModified());
  // Here the module is told before the buffer, the reverse of Modified. CheckOverwrite is absent
  // because the file on disk did not change since it was opened.
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{"module BeforeSave", "buffer BeforeSave", "module AfterSave",
                                                 "buffer AfterSave"}));
  ASSERT_TRUE(ide.Close());
  EXPECT_EQ(host->Questions().size(), 2u) << "an unmodified file closes without asking";
  EXPECT_EQ(host->TopBuffer(), nullptr);
}

// Covers the conflict between an edited buffer and a newer file: the module's notifier is asked
// first, and its refusal ends the save.
TEST_F(HostBehaviourTest, SavingOverAFileChangedOnDiskAsksTheModuleNotifiers) {
  Write("a.pas", "one");
  TIdeDriver ide(host);
  ASSERT_TRUE(ide.Open(u"a.pas"));
  ASSERT_TRUE(ide.Type(u"x"));
  // Guards the index below; without an opened module there would be no notifier to reach.
  ASSERT_FALSE(watcher->keep.empty());
  watcher->keep[0]->allowOverwrite = false;  // the module's notifier
  Write("a.pas", "another");                 // another program changed the file
  TakeLog();
  EXPECT_FALSE(ide.Save());
  // BeforeSave is missing, so the refusal comes before the save proper starts.
  EXPECT_EQ(TakeLog(), std::vector<std::string>{"module CheckOverwrite"});
  EXPECT_TRUE(host->Questions().empty()) << "a notifier's refusal asks nobody";
  EXPECT_EQ(qor::test::ReadBytes(Path("a.pas")), "another");
  watcher->keep[0]->allowOverwrite = true;
  // A Yes is ready in case the host puts its own question once the notifier agrees.
  host->SetPromptHandler([](const String&) { return TPromptAnswer::Yes; });
  EXPECT_TRUE(ide.Save());
  // The buffer wins as a whole: "xone" is x typed before the text loaded at opening, with nothing
  // merged from "another".
  EXPECT_EQ(qor::test::ReadBytes(Path("a.pas")), "xone");
}

TEST_F(HostBehaviourTest, RenameMovesTheFilesAndReportsTheNewName) {
  Write("Old.dfm", "object F: TF\r\nend\r\n");
  Write("Old.pas", "unit Old;");
  Write("Taken.pas", "unit Taken;");
  TIdeDriver ide(host);
  ASSERT_TRUE(ide.Open(u"Old.pas"));
  TakeLog();
  // An existing target and one outside the root both fail, and neither sends a notice: the log
  // below holds just the successful rename.
  EXPECT_FALSE(ide.Rename(u"Taken.pas"));
  EXPECT_FALSE(ide.Rename(u"../Escaped.pas"));
  ASSERT_TRUE(ide.Rename(u"New.pas"));
  EXPECT_EQ(TakeLog(), std::vector<std::string>{"module ModuleRenamed New.pas"});
  // The bytes move unchanged, so the unit heading still says Old.
  EXPECT_EQ(qor::test::ReadBytes(Path("New.pas")), "unit Old;");
  EXPECT_EQ(qor::test::ReadBytes(Path("New.dfm")), "object F: TF\r\nend\r\n");
  // The open module is kept and can be found under its new name, while the old name finds nothing.
  EXPECT_EQ(host->FindModule(u"New.pas"), ide.Buffer()->Module());
  EXPECT_EQ(host->FindModule(u"Old.pas"), nullptr);
  EXPECT_EQ(ide.Buffer()->GetFileName(), host->Files().Resolve(u"New.pas"));
}

TEST_F(HostBehaviourTest, ModuleAndEditorServicesAnswerOverTheModel) {
  Write("a.pas", "a");
  Write("B.pas", "b");
  host->OpenFile(u"a.pas");
  host->OpenFile(u"B.pas");
  const auto services = host->Services();
  auto modules = QueryService<IOTAModuleServices>(services);
  auto editors = QueryService<IOTAEditorServices>(services);
  auto actions = QueryService<IOTAActionServices>(services);
  ASSERT_TRUE(modules && editors && actions);
  EXPECT_EQ(modules->GetModuleCount(), 2);
  EXPECT_EQ(modules->CurrentModule()->GetFileName(), host->Files().Resolve(u"B.pas"));
  // B.pas was opened second and so has index 1; asking for b.PAS gives the same module.
  EXPECT_EQ(modules->FindModule(host->Files().Resolve(u"b.PAS")), modules->GetModule(1)) << "names ignore case";
  EXPECT_EQ(editors->GetTopBuffer()->GetFileName(), host->Files().Resolve(u"B.pas"));
  std::shared_ptr<IOTAEditBufferIterator> iterator;
  ASSERT_TRUE(editors->GetEditBufferIterator(iterator));
  ASSERT_EQ(iterator->GetCount(), 2);
  EXPECT_EQ(iterator->GetEditBuffer(0)->GetFileName(), host->Files().Resolve(u"a.pas")) << "in open order";
  // With two buffers the valid indexes are 0 and 1; one past the end answers null instead of
  // throwing.
  EXPECT_EQ(iterator->GetEditBuffer(2), nullptr);
  EXPECT_TRUE(actions->CloseFile(u"a.pas"));
  EXPECT_EQ(modules->GetModuleCount(), 1);
  EXPECT_FALSE(actions->OpenFile(u"nothere.pas"));

  // The services object was fetched before this switch, so the later query shows that availability
  // is decided at the time of asking.
  host->SetServiceAvailable(TOTAServiceKind::AboutBox, false);
  EXPECT_EQ(QueryService<IOTAAboutBoxServices>(services), nullptr);
  EXPECT_TRUE(QueryService<IOTASplashScreenServices>(services));
}

TEST_F(HostBehaviourTest, ProjectsJoinTheGroupWithTheirSourceAndConfigurations) {
  Write("App.dpr", "program App;\r\nbegin\r\nend.\r\n");
  Write("App.bdsproj", "<project/>");
  const auto project = host->OpenProject(u"App.bdsproj", false);
  ASSERT_TRUE(project);
  // Opening the project also shows its source in a view, but App.dpr gets no file notices of its
  // own.
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{"ide 0 App.bdsproj", "ide 1 App.bdsproj (module App.bdsproj)",
                                                 "buffer ViewInserted (views 0)", "buffer ViewActivated"}));
  auto modules = QueryService<IOTAModuleServices>(host->Services());
  std::shared_ptr<IOTAProjectGroup> group;
  // The group is itself one of the modules and is recognised by its interface. The check below
  // makes sure it is the same object the service calls the main group.
  for (int i = 0; i < modules->GetModuleCount(); ++i) {
    if (auto g = Supports<IOTAProjectGroup>(modules->GetModule(i))) group = g;
  }
  ASSERT_TRUE(group);
  EXPECT_EQ(group, modules->GetMainProjectGroup());
  ASSERT_EQ(group->GetProjectCount(), 1);
  auto active = group->GetActiveProject();
  ASSERT_TRUE(active);
  EXPECT_EQ(active->GetPersonality(), u"Delphi.Personality");
  EXPECT_EQ(active->GetPlatform(), u"Win32");
  // The source buffer belongs to the project's module; there is no separate module for App.dpr.
  EXPECT_EQ(host->FindBuffer(u"App.dpr")->Module(), project);

  auto configurations = Supports<IOTAProjectOptionsConfigurations>(active->GetProjectOptions());
  ASSERT_TRUE(configurations);
  project->Options()->FindConfiguration(u"Base")->SetValue(u"DCC_UnitSearchPath", u"lib;common");
  // The value refers to its own name, which stands for the parent's value: with inheritance on,
  // "debug;$(DCC_UnitSearchPath)" becomes "debug;lib;common". With it off, the text comes back as
  // it was set.
  project->Options()->FindConfiguration(u"Debug")->SetValue(u"DCC_UnitSearchPath", u"debug;$(DCC_UnitSearchPath)");
  auto debug = configurations->GetActiveConfiguration();
  EXPECT_EQ(debug->GetName(), u"Debug");
  EXPECT_EQ(debug->GetValue(u"DCC_UnitSearchPath", false), u"debug;$(DCC_UnitSearchPath)");
  EXPECT_EQ(debug->GetValue(u"DCC_UnitSearchPath", true), u"debug;lib;common");
  EXPECT_EQ(configurations->GetConfiguration(2)->GetValue(u"dcc_unitsearchpath", true), u"lib;common")
      << "a value not set here is the parent's";
  // With inheritance off, a value missing here reads as empty, even though Base has one.
  EXPECT_EQ(configurations->GetConfiguration(2)->GetValue(u"DCC_UnitSearchPath", false), u"");

  ASSERT_TRUE(host->CloseModule(project, true));
  // The group outlives its project, and no stale pointer remains as the active one.
  EXPECT_EQ(group->GetProjectCount(), 0);
  EXPECT_EQ(group->GetActiveProject(), nullptr);
}

TEST_F(HostBehaviourTest, KeysGoToTheBindingsNewestFirstAndUnhandledOnesOnToTheIde) {
  Write("a.pas", "a");
  host->OpenFile(u"a.pas");
  // Registers a single key and a two-key sequence, and logs which binding was called. The log is
  // held by reference, so the vector must outlive the binding's callbacks.
  struct TBinding : IOTAKeyboardBinding {
    TBinding(std::string name, std::vector<std::string>& log, TKeyBindingResult answer)
        : name_(std::move(name)), log_(log), answer_(answer) {}
    TBindingType GetBindingType() override { return btPartial; }
    String GetDisplayName() override { return FromUtf8(name_); }
    String GetName() override { return FromUtf8(name_); }
    void BindKeyboard(IOTAKeyBindingServices& services) override {
      // This callback gives the answer chosen in the constructor, so the test decides whether the
      // key stops here. The logged number is 0x4000 | 'K', that is 16384 + 75 = 16459.
      services.AddKeyBinding(
          {0x4000 | 'K'},
          [this](IOTAKeyContext& context, TShortCut key, TKeyBindingResult& r) {
            log_.push_back(name_ + " " + std::to_string(key) + (context.GetEditBuffer() ? " with buffer" : ""));
            r = answer_;
          },
          nullptr);
      // The sequence reports krHandled whatever answer_ is, so even the binding that passes K on
      // will consume it.
      services.AddKeyBinding(
          {0x4000 | 'Q', 'F'},
          [this](IOTAKeyContext&, TShortCut, TKeyBindingResult& r) {
            log_.push_back(name_ + " chord");
            r = krHandled;
          },
          nullptr);
    }
    std::string name_;
    std::vector<std::string>& log_;
    TKeyBindingResult answer_;
  };
  std::vector<std::string> calls;
  auto keyboard = QueryService<IOTAKeyboardServices>(host->Services());
  const int older = keyboard->AddKeyboardBinding(std::make_shared<TBinding>("older", calls, krHandled));
  const int newer = keyboard->AddKeyboardBinding(std::make_shared<TBinding>("newer", calls, krNextProc));
  EXPECT_TRUE(host->PressKey(0x4000 | 'K'));
  // The newer binding is called first and answers krNextProc, so the key goes on to the older one,
  // whose krHandled makes PressKey return true.
  EXPECT_EQ(calls, (std::vector<std::string>{"newer 16459 with buffer", "older 16459 with buffer"}));
  calls.clear();
  // The first key of a sequence counts as taken, so PressKey returns true although no callback has
  // run yet.
  EXPECT_TRUE(host->PressKey(0x4000 | 'Q'));
  EXPECT_TRUE(calls.empty()) << "waits for the second key";
  EXPECT_TRUE(host->PressKey('F'));
  // The newer binding handled the sequence, so the older one is not reached.
  EXPECT_EQ(calls, std::vector<std::string>{"newer chord"});
  keyboard->RemoveKeyboardBinding(older);
  calls.clear();
  // The one binding left passes the key on, so nobody handles it and PressKey returns false.
  EXPECT_FALSE(host->PressKey(0x4000 | 'K'));
  EXPECT_EQ(calls, std::vector<std::string>{"newer 16459 with buffer"});
  EXPECT_FALSE(host->PressKey('Z'));
  // The list holds just the unhandled presses. The first K and both keys of the sequence were
  // taken and do not appear.
  EXPECT_EQ(host->KeysPassedOn(), (std::vector<TShortCut>{0x4000 | 'K', 'Z'}));
  // The index from AddKeyboardBinding still fits after the older binding was removed, so indexes
  // do not shift.
  keyboard->RemoveKeyboardBinding(newer);
  EXPECT_EQ(host->Keyboard().Count(), 0);
}

TEST_F(HostBehaviourTest, MessagesPluginsMacrosAndOptionsAreRecorded) {
  const auto services = host->Services();
  auto messages = QueryService<IOTAMessageServices>(services);
  auto group = messages->AddMessageGroup(u"Qor");
  // Group names ignore case, so this finds the existing group and the count stays at 2, including
  // one that was there before.
  EXPECT_EQ(messages->AddMessageGroup(u"QOR"), group);
  EXPECT_EQ(messages->GetGroupCount(), 2);
  TOTAMessageRef parent = 0, child = 0;
  // The 0 means no parent, and the call fills in the reference passed after it. The second message
  // hands that reference back to become a child of the first.
  messages->AddToolMessage(u"/p/a.pas", u"first", u"[Qor]", 3, 4, 0, parent, group);
  messages->AddToolMessage(u"/p/a.pas", u"second", u"[Qor]", 5, 6, parent, child, group);
  messages->AddTitleMessage(u"title", nullptr);
  messages->ShowMessageView(group);
  const auto& records = host->Messages().Records();
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[1].Text, u"second");
  EXPECT_EQ(records[1].Parent, parent);
  EXPECT_NE(parent, child);
  // A message given a null group lands in Build.
  EXPECT_EQ(records[2].Group, u"Build");
  EXPECT_EQ(host->Messages().Shown(), std::vector<String>{u"Qor"});
  messages->ClearMessageGroup(group);
  // Clearing the group removes its two messages, parent and child, and leaves the title in Build.
  EXPECT_EQ(host->Messages().Records().size(), 1u);

  auto about = QueryService<IOTAAboutBoxServices>(services);
  // The pixel vector holds 48 * 48 = 2304 entries, matching the stated width and height.
  TOTABitmap image{48, 48, std::vector<std::uint32_t>(48 * 48)};
  const int info = about->AddPluginInfo(u"Qor Lumen", u"three\nlines\nhere", image, false, u"", u"");
  QueryService<IOTASplashScreenServices>(services)->AddPluginBitmap(u"Qor Lumen", {24, 24, {}}, false, u"", u"v");
  ASSERT_EQ(host->Plugins().size(), 2u);
  EXPECT_EQ(host->Plugins()[0].BitmapWidth, 48);
  EXPECT_TRUE(host->Plugins()[1].Splash);
  // The index from AddPluginInfo removes the about box entry; the splash entry stays.
  about->RemovePluginInfo(info);
  EXPECT_EQ(host->Plugins().size(), 1u);

  auto ide = QueryService<IOTAServices>(services);
  host->SetRootMacro(u"Platform", u"Win32");
  // Macro names ignore case, $(bds) stands for the host's root directory, and an unknown macro is
  // left in the text as written.
  EXPECT_EQ(ide->ExpandRootMacro(u"$(bds)/lib/$(PLATFORM)/$(Unknown)"),
            host->RootDirectory() + u"/lib/Win32/$(Unknown)");
  auto options = ide->GetEnvironmentOptions();
  // std::get throws when the variant holds another type, so these lines check the type of an
  // option as well as its value.
  EXPECT_EQ(std::get<std::int64_t>(options->GetOptionValue(u"gutterwidth")), 30);
  EXPECT_TRUE(std::get<bool>(options->GetOptionValue(u"VisibleGutter")));
  EXPECT_EQ(std::get<String>(options->GetOptionValue(u"EditorFont")), u"Courier New");
  // An unknown option gives an empty variant rather than an exception, so callers must look before
  // they use std::get.
  EXPECT_TRUE(std::holds_alternative<std::monostate>(options->GetOptionValue(u"NoSuchOption")));
}

TEST_F(HostBehaviourTest, WizardsNeedAUniqueIdAndGetDestroyedWhenTheIdeDropsThem) {
  // Combining the recorder with the wizard interface lets the test see which notifier calls the
  // host makes on a wizard.
  struct TWizard : TRecordingNotifier, IOTAWizard {
    explicit TWizard(String id) : id_(std::move(id)) {}
    String GetIDString() override { return id_; }
    String GetName() override { return u"w"; }
    TWizardState GetState() override { return 0; }
    void Execute() override {}
    String id_;
  };
  auto wizards = QueryService<IOTAWizardServices>(host->Services());
  auto first = std::make_shared<TWizard>(u"Orvel Software.Qor Lumen");
  auto kept = std::make_shared<TWizard>(u"Other");
  const int index = wizards->AddWizard(first);
  ASSERT_GE(index, 0);
  // A second wizard with an ID already in use is refused with -1, as is null, so callers must
  // check the index before keeping it for removal.
  EXPECT_EQ(wizards->AddWizard(std::make_shared<TWizard>(u"Orvel Software.Qor Lumen")), -1);
  EXPECT_EQ(wizards->AddWizard(nullptr), -1);
  wizards->RemoveWizard(index);
  // A count of 1 means the local pointer is the last owner.
  EXPECT_EQ(first.use_count(), 1) << "the IDE dropped its reference";
  EXPECT_EQ(first->destroyed, 0) << "removal by the add-in calls nothing";
  ASSERT_GE(wizards->AddWizard(kept), 0);
  // The fixture's destructors call Shutdown again, so it has to tolerate repeated calls.
  host->Shutdown();
  // The wizard still registered at shutdown hears Destroyed exactly once and nothing else.
  EXPECT_EQ(kept->calls, std::vector<std::string>{"Destroyed"});
}

}  // namespace
}  // namespace qor::host::test
