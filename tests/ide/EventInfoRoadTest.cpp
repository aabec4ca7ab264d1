// The event handler view as a user opens it in qorhost on a real Lazarus
// form unit (the .pas with its .lfm): every handler with the component and
// event wired to it, the handler candidate no event uses as an unwired row,
// and the rows of the handler the caret stands in.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/TestSupport.h"

namespace qor::test {
namespace {

const std::string kQorhost = QOR_QORHOST_PATH;
constexpr const char* kFormUnit = "components/ideintf/actionseditorstd";

std::string LazarusDir() {
  for (const char* dir : {"/usr/lib/lazarus/2.2.6", "/usr/share/lazarus/2.2.6"}) {
    if (std::filesystem::exists(std::string(dir) + "/" + kFormUnit + ".lfm")) return dir;
  }
  return std::string();
}

class EventInfoRoadTest : public testing::Test {
 protected:
  // Runs the steps on a copy of the form unit; qorhost's output.
  std::string Run(const std::string& steps, int status = 0) {
    const std::string source = LazarusDir() + "/" + kFormUnit;
    WriteBytes(work_.File("Form.pas"), ReadBytes(source + ".pas"));
    WriteBytes(work_.File("Form.lfm"), ReadBytes(source + ".lfm"));
    WriteBytes(scripts_.File("steps.txt"),
               "folder " + work_.Path() + "\nopen Form.pas\nelapse 1000\neditorfocus\n" + steps);
    const ProgramResult run = RunProgramCaptured({kQorhost, scripts_.File("steps.txt")});
    EXPECT_EQ(run.status, status) << run.err;
    return run.out + run.err;
  }

  HomeScope home_;
  TempDir scripts_;
  TempDir work_;
};

TEST_F(EventInfoRoadTest, EachHandlerWithItsComponentAndEventAndTheUnwiredOne) {
  if (LazarusDir().empty()) QOR_SKIP_MISSING() << "the Lazarus sources (lazarus-src-2.2) are not installed";
  // The form's own events have no component path; btnOKClick is declared in
  // the form's published part but no event of the form file uses it.
  EXPECT_EQ(Run("action QorShowEventHandlersAction\nprint form QoEventInfoForm\n"),
            "EventList: TListView\n"
            "   |  | btnOKClick\n"
            "   | OnClose | FormActStandardClose\n"
            "   | OnCreate | FormCreate\n"
            "  tvActStdList | OnDblClick | tvActStdListDblClick\n");
}

TEST_F(EventInfoRoadTest, ClickingARowPutsTheCaretInsideItsHandler) {
  if (LazarusDir().empty()) QOR_SKIP_MISSING() << "the Lazarus sources (lazarus-src-2.2) are not installed";
  // A click on the tree's row puts the caret on the first line inside the
  // handler's body, in the column the implementation starts in (its heading
  // starts the line).
  const std::string out =
      Run("action QorShowEventHandlersAction\n"
          "form QoEventInfoForm click EventList tvActStdList\n"
          "print caret\n");
  const std::string pas = ReadBytes(LazarusDir() + "/" + kFormUnit + ".pas");
  // The implementation's heading line, 1-based, and the line after its begin.
  std::size_t at = pas.find("procedure TFormActStandard.tvActStdListDblClick");
  ASSERT_NE(at, std::string::npos);
  const std::size_t begin = pas.find("begin", at);
  int beginRow = 1;
  for (std::size_t i = 0; i < begin; ++i) beginRow += pas[i] == '\n';
  EXPECT_EQ(out, std::to_string(beginRow + 1) + " 1\n");
}

TEST_F(EventInfoRoadTest, TheIndexerCommandsShowTheIndexer) {
  if (LazarusDir().empty()) QOR_SKIP_MISSING() << "the Lazarus sources (lazarus-src-2.2) are not installed";
  // Without an index the next match is none: the window shows its empty
  // viewer and nothing else is said.
  EXPECT_EQ(Run("action QorShowSourceIndexerAction\naction QorNextIndexerMatchAction\n"
                "print form QorSourceIndexerForm\nprint shown\n"),
            "Viewer: TTreeView\n");
}

TEST_F(EventInfoRoadTest, FindSelectedComponentNeedsANamedSelectionAndThenTheIndexer) {
  if (LazarusDir().empty()) QOR_SKIP_MISSING() << "the Lazarus sources (lazarus-src-2.2) are not installed";
  const std::string out =
      Run("page designer\ndesigner select -\naction QorFindComponentRefsAction\n"
          "designer select tvActStdList\naction QorFindComponentRefsAction\nprint shown\n"
          "print form QorSourceIndexerForm\n");
  // The name is searched in the form's unit, in a tab of its own beside
  // the empty first one: its lines are those grep finds the whole word on.
  std::string grepped;
  ASSERT_EQ(RunProgram({"grep", "-nw", "tvActStdList", work_.File("Form.pas")}, &grepped), 0);
  std::string expected = "No component selected in designer\nViewer: TTreeView\nViewer: TTreeView\n  Form.pas  in  " +
                         work_.File("Form.pas") + " *\n";
  std::istringstream lines(grepped);
  for (std::string line; std::getline(lines, line);) {
    const std::string number = line.substr(0, line.find(':'));
    expected += "    " + number + std::string(number.size() < 5 ? 5 - number.size() : 0, ' ');
    expected += "\n";
  }
  std::istringstream got(out);
  std::vector<std::string> gotLines;
  for (std::string line; std::getline(got, line);) gotLines.push_back(line);
  std::istringstream want(expected);
  std::vector<std::string> wantLines;
  for (std::string line; std::getline(want, line);) wantLines.push_back(line);
  ASSERT_EQ(gotLines.size(), wantLines.size()) << out;
  for (std::size_t i = 0; i < wantLines.size(); ++i) {
    EXPECT_EQ(gotLines[i].substr(0, wantLines[i].size()), wantLines[i]) << out;
  }
}

}  // namespace
}  // namespace qor::test
