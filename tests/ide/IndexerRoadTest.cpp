// The source indexer as a user drives it in qorhost: the indexer window
// shown by its command, its scan options dialog, a search over the files it
// indexed, and the editor's "Next Indexer Match" stepping through them.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/TestSupport.h"

namespace qor::test {
namespace {

const std::string kQorhost = QOR_QORHOST_PATH;

class IndexerRoadTest : public testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(work_.File("src/old"));
    WriteBytes(work_.File("src/a.pas"),
               "unit a;\ninterface\nprocedure Test;\nimplementation\nprocedure Test; begin Test; Test end;\nend.\n");
    WriteBytes(work_.File("src/b.pas"), "unit b;\nvar Test: Integer;\nend.\n");
    WriteBytes(work_.File("src/old/c.pas"), "unit c;\nvar Test: Integer;\nend.\n");
    WriteBytes(work_.File("src/notes.txt"), "Test\n");
  }

  // Runs the steps after the options dialog took the root path and the
  // exclusion; qorhost's output.
  std::string Run(const std::string& steps, int status = 0) {
    WriteBytes(scripts_.File("steps.txt"), "folder " + work_.Path() +
                                               "\naction QorShowSourceIndexerAction\n"
                                               "form QorSourceIndexerForm key Shift+F5\n"
                                               "type RootPathsCombo " +
                                               work_.File("src") + "\ntype ExcludePathsCombo old\n" + steps);
    const ProgramResult run = RunProgramCaptured({kQorhost, scripts_.File("steps.txt")});
    EXPECT_EQ(run.status, status) << run.err;
    std::string out = run.out + run.err;
    const std::string dir = work_.Path() + "/";
    for (std::size_t at; (at = out.find(dir)) != std::string::npos;) out.replace(at, dir.size(), "");
    return out;
  }

  HomeScope home_;
  TempDir scripts_;
  TempDir work_;
};

TEST_F(IndexerRoadTest, TheOptionsDialogScansAndASearchListsTheMatchesOfTwoFiles) {
  // Two files: both expanded, the first selected; the excluded folder and
  // the text file are not indexed.
  EXPECT_EQ(Run("click OkButton\nelapse 100\n"
                "form QorSourceIndexerForm type SearchEdit test\nform QorSourceIndexerForm key Enter\n"
                "print form QorSourceIndexerForm\n"),
            "Viewer: TTreeView\n"
            "  a.pas  in  src/a.pas *\n"
            "    3     procedure Test;\n"
            "    5     [3] procedure Test; begin Test; Test end;\n"
            "  b.pas  in  src/b.pas\n"
            "    2     var Test: Integer;\n");
}

TEST_F(IndexerRoadTest, NextIndexerMatchOpensEachMatchInTurn) {
  EXPECT_EQ(Run("click OkButton\nelapse 100\n"
                "form QorSourceIndexerForm type SearchEdit Integer\nform QorSourceIndexerForm key Enter\n"
                "open src/a.pas\neditorfocus\npress Shift+Alt+F8\nprint modules\nprint caret\n"),
            "src/a.pas\nsrc/b.pas\n2 11\n");
}

TEST_F(IndexerRoadTest, CancelledOptionsScanNothingAndTheListButtonSaysItIsMissing) {
  EXPECT_EQ(Run("click RootPathsComboButton\nclick CancelButton\nelapse 100\n"
                "form QorSourceIndexerForm type SearchEdit Test\nform QorSourceIndexerForm key Enter\n"
                "print form QorSourceIndexerForm\nprint shown\n"),
            "Viewer: TTreeView\n"
            "The list editor is not available yet\n");
}

}  // namespace
}  // namespace qor::test
