// The indexer window over a small tree: searching tabs, module searches,
// the keys of the search edit and the viewers, the match viewer's texts,
// stepping through matches and the reports' texts.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "foundation/controls/HistoryCombos.h"
#include "foundation/text/TextFiles.h"
#include "platform/os/BackgroundWork.h"
#include "platform/os/MainLoop.h"
#include "platform/rtl/system/Files.h"
#include "platform/rtl/system/SysUtils.h"
#include "platform/ui/controls/Forms.h"
#include "platform/ui/controls/StdCtrls.h"
#include "platform/ui/widgets/ComCtrls.h"
#include "platform/ui/widgets/ExtCtrls.h"
#include "tests/support/TestSupport.h"
#include "tools/indexer/SourceIndexerForm.h"

namespace qor {
namespace {

namespace fs = std::filesystem;

// Runs the real indexer window over four small files and checks what a user would see: tabs, tree
// lines, focus and the calls made to the host. SetUp creates the window and waits for the first
// scan to end, so a test body starts with a ready index. RecordingHost stands in for the IDE and
// notes its calls as short texts. Nodes renders the viewer's tree as indented lines, which lets a
// test compare a whole result at once.
void Write(const std::string& path, const std::string& text) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// The host's part the viewer uses: opening and positioning are recorded.
class RecordingHost : public ISourceIndexerServices {
 public:
  bool IsHosted() override { return true; }
  bool FileAvailable(const String& fileName) override { return FileExists(fileName); }
  bool FocusEditor() override { return false; }
  void ShowIndexer() override { calls.push_back("show"); }
  void GetTopFileName(String& fileName) override { fileName.clear(); }
  // Comes from disk, so the lines shown in the viewer are the ones SetUp wrote.
  void GetFileText(const String& fileName, String& text) override { LoadTextFile(fileName, text); }
  // Adds no paths, and the next method no project files, so only the search path decides what is
  // indexed.
  void GetSearchPaths(int, TStrings&) override {}
  void GetProjectFiles(TStrings&, int) override {}
  void GetSettingsKey(String& key) override { key.clear(); }
  int GetHostKind() override { return kIndexerHostIDE; }
  // Records the bare file name, which keeps the expected texts free of the temporary folder's
  // path.
  void OpenFile(const String& fileName) override { calls.push_back("open " + ToUtf8(ExtractFileName(fileName))); }
  void GotoFilePos(const String& fileName, int line, int column) override {
    calls.push_back("goto " + ToUtf8(ExtractFileName(fileName)) + " " + std::to_string(line) + ":" +
                    std::to_string(column));
  }
  void GetIdentifierAtCursor(String& identifier) override { identifier = wordAtCursor; }

  std::vector<std::string> calls;
  String wordAtCursor;
};

class SourceIndexerFormTest : public ::testing::Test {
 protected:
  // The form goes before the application object, and both go while the loop, the host and the
  // temporary folder still exist.
  void TearDown() override {
    form_.reset();
    app_.reset();
  }

  // test is in a.pas, b.pas and c.pas but not in d.pas. a.pas has it three times on one line and
  // also has the longer word Tests.
  void SetUp() override {
    Write(dir_.File("src/a.pas"), "unit a;\nprocedure Test;\nbegin Test; Test; Test end;\nx := Tests;\n");
    Write(dir_.File("src/b.pas"), "unit b;\n\tvar Test: Integer;\n");
    Write(dir_.File("src/c.pas"), "unit c;\nTest\n");
    Write(dir_.File("src/d.pas"), "unit d;\nOther\n");
    app_ = std::make_unique<TApplication>();
    host_ = std::make_shared<RecordingHost>();
    form_ = std::make_unique<TSourceIndexerForm>(nullptr, host_);
    form_->Indexer().Options().SetSearchPath(dir_.FileU("src"));
    // Only starts the scan. Its end is handled in the main loop, so the loop below has to process
    // messages until the indexer stops scanning.
    form_->Indexer().RefreshIndex();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (form_->Indexer().Scanning() && std::chrono::steady_clock::now() < deadline) {
      // Sleeps only when no message was waiting, to avoid spinning without slowing down a busy
      // loop.
      if (loop_.ProcessMessages() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // After the deadline of 20 seconds this fails instead of hanging, and a fatal failure in SetUp
    // keeps the test body from running.
    ASSERT_EQ(form_->Indexer().State(), isReady);
  }

  // Two blanks stand for each level and " *" marks a selected node. A file's match lines appear
  // here once its node has been expanded.
  std::vector<std::string> Nodes(TViewerTab& tab) {
    std::vector<std::string> lines;
    for (TTreeNode* n = tab.Viewer().Tree().Items().GetFirstNode(); n != nullptr; n = n->GetNext()) {
      std::string text = ToUtf8(n->Text());
      const std::string dir = dir_.Path() + "/";
      // The folder can occur more than once in a node's text; each round removes one occurrence,
      // so the loop ends.
      for (std::size_t at; (at = text.find(dir)) != std::string::npos;) text.replace(at, dir.size(), "");
      lines.push_back(std::string(n->Level() * 2, ' ') + text + (n->Selected() ? " *" : ""));
    }
    return lines;
  }

  TMainLoop loop_;
  test::HomeScope home_;
  test::TempDir dir_;
  std::unique_ptr<TApplication> app_;
  std::shared_ptr<RecordingHost> host_;
  std::unique_ptr<TSourceIndexerForm> form_;
};

TEST_F(SourceIndexerFormTest, SearchesListFilesAndTheirMatchLines) {
  form_->SearchText(u"test");
  TViewerTab& tab = form_->ActiveTab();
  EXPECT_EQ(ToUtf8(tab.Sheet().Caption()), "test");
  // Three files stay collapsed, the first selected.
  EXPECT_EQ(Nodes(tab),
            (std::vector<std::string>{"a.pas  in  src/a.pas *", "b.pas  in  src/b.pas", "c.pas  in  src/c.pas"}));
  // Expanding brings the match lines with line numbers from 1. A line with several matches is
  // listed once with their number in front, as [3] for the third line of a.pas. Its fourth line
  // has only Tests and is no exact match.
  TTreeNode* first = tab.Viewer().Tree().Items().GetFirstNode();
  first->Expand();
  EXPECT_EQ(Nodes(tab)[1], "  2     procedure Test;");
  EXPECT_EQ(Nodes(tab)[2], "  3     [3] begin Test; Test; Test end;");

  form_->MatchModeCombo->SetItemIndex(iimStartsWidth);
  // The handler is called by hand after the index is set. It repeats the search in the same tab,
  // and the file expanded above is collapsed again, which leaves three lines.
  form_->MatchModeCombo->OnChange(form_->MatchModeCombo);
  EXPECT_EQ(Nodes(tab).size(), 3u);

  // Two files or fewer are expanded.
  form_->MatchModeCombo->SetItemIndex(iimExact);
  form_->SearchText(u"Integer");
  EXPECT_EQ(Nodes(form_->ActiveTab()),
            (std::vector<std::string>{"b.pas  in  src/b.pas *", "  2     var Test: Integer;"}));
  // The report puts a tab before the line number, and the tab that indents the source line is
  // trimmed.
  EXPECT_EQ(ToUtf8(form_->ActiveTab().Viewer().ReportLines()[1]), "\t2      var Test: Integer;");
}

// Positions sent to the host count from 0: "procedure Test;" on the second line gives 1:10. The
// third line of a.pas is one stop despite its three matches, and the tab in b.pas counts as one
// column, giving 1:5.
TEST_F(SourceIndexerFormTest, StepsThroughMatchesAndOpensThem) {
  form_->SearchText(u"Test");
  TSourceIndexerViewer& viewer = form_->ActiveTab().Viewer();
  viewer.GotoMatch(true);
  viewer.GotoMatch(true);
  viewer.GotoMatch(true);
  viewer.GotoMatch(true);
  viewer.GotoMatch(false);
  EXPECT_EQ(host_->calls, (std::vector<std::string>{"goto a.pas 1:10", "goto a.pas 2:6", "goto b.pas 1:5",
                                                    "goto c.pas 1:0", "goto b.pas 1:5"}));
  // The selection moves from the match line to the file node above it, so b.pas stays the current
  // file.
  viewer.CollapseAll();
  TTreeNode* selected = viewer.Tree().Selected();
  ASSERT_NE(selected, nullptr);
  EXPECT_EQ(selected->Level(), 0);
  // A file node's Data is the number of its entry in the viewer.
  EXPECT_EQ(ToUtf8(ExtractFileName(viewer.Entry(static_cast<int>(selected->Data())).FileName())), "b.pas");
  host_->calls.clear();
  // With a file node selected there is no line to go to, so the file is opened without a goto.
  viewer.ShowSelectedMatch();
  EXPECT_EQ(host_->calls, (std::vector<std::string>{"open b.pas", "show"}));
}

TEST_F(SourceIndexerFormTest, ModuleSearchesKeepTheirFileAndTabsCloseToTheLastOne) {
  // The blanks around the text are trimmed, and the caption's star marks a tab that is tied to one
  // file. The search opens a second tab, which also makes the tab row visible.
  ASSERT_TRUE(form_->SearchInFile(dir_.FileU("src/a.pas"), u" Tests "));
  EXPECT_EQ(form_->TabCount(), 2);
  TViewerTab& module = form_->ActiveTab();
  EXPECT_EQ(ToUtf8(module.Sheet().Caption()), "Tests *");
  EXPECT_TRUE(form_->TabRowVisible());
  // The word is in all four files, yet only a.pas is listed: a new search in this tab stays within
  // its file.
  form_->Search(module, u"unit", false);
  EXPECT_EQ(Nodes(module), (std::vector<std::string>{"a.pas  in  src/a.pas *", "  1     unit a;"}));
  EXPECT_EQ(ToUtf8(module.Sheet().Caption()), "unit *");
  // module must not be used after this call, as its tab is gone.
  form_->CloseTab(module);
  ASSERT_EQ(form_->TabCount(), 1);
  EXPECT_FALSE(form_->TabRowVisible());
  form_->SearchText(u"Other");
  // Closing the last tab empties it instead of removing it, so there is still an active tab to
  // ask.
  form_->CloseTab(form_->ActiveTab());
  EXPECT_EQ(form_->TabCount(), 1);
  EXPECT_TRUE(Nodes(form_->ActiveTab()).empty());
  EXPECT_EQ(ToUtf8(form_->ActiveTab().Sheet().Caption()), "<empty>");
}

TEST_F(SourceIndexerFormTest, KeysOfTheSearchEditAndTheViewer) {
  TViewerTab& tab = form_->ActiveTab();
  form_->Show();
  form_->SearchEdit->SetFocus();
  form_->TypeText(u"Other");
  form_->PressKey(VK_RETURN);
  // If the drop-down list is still open after the first Return, a second one is sent to get the
  // search started.
  if (form_->SearchEdit->DroppedDown()) form_->PressKey(VK_RETURN);
  EXPECT_EQ(Nodes(tab), (std::vector<std::string>{"d.pas  in  src/d.pas *", "  2     Other"}));
  EXPECT_TRUE(tab.Viewer().Tree().Focused());
  // A letter typed in the viewer starts a new search text; a digit or a
  // dash does not.
  form_->TypeText(u"x");
  // The letter replaces the old text "Other" instead of being added to it, and the focus returns
  // to the edit.
  EXPECT_EQ(ToUtf8(form_->SearchEdit->Text()), "x");
  EXPECT_TRUE(form_->SearchEdit->Focused());
  for (const Char* typed : {u"7", u"-"}) {
    // The letter above moved the focus to the edit, so it has to be put back into the tree first.
    tab.Viewer().Tree().SetFocus();
    form_->TypeText(typed);
    EXPECT_EQ(ToUtf8(form_->SearchEdit->Text()), "x");
    EXPECT_TRUE(tab.Viewer().Tree().Focused());
  }
}

TEST_F(SourceIndexerFormTest, ErrorHintAndSingleOccurrences) {
  EXPECT_EQ(form_->ErrorsHint(), u"");
  // unit is dropped because the other files have it too, and Test because b.pas and c.pas do. The
  // remaining words come in descending order, from x down to a.
  const std::vector<String> single = form_->SingleOccurrences(dir_.FileU("src/a.pas"));
  std::vector<std::string> got;
  for (const String& s : single) got.push_back(ToUtf8(s));
  const std::string a = dir_.File("src/a.pas");
  EXPECT_EQ(got, (std::vector<std::string>{"x  in  " + a, "Tests  in  " + a, "procedure  in  " + a, "end  in  " + a,
                                           "begin  in  " + a, "a  in  " + a}));
}

}  // namespace
}  // namespace qor
