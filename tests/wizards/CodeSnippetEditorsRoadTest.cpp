// The code snippet editors as a user reaches them in qorhost: from the
// method dialog's implementation combo to "Edit Code Snippets", a snippet
// added there, and the snippet still there after qorhost restarts, in the
// combo and in the per-user snippet file.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/TestSupport.h"

namespace qor::test {
namespace {

const std::string kQorhost = QOR_QORHOST_PATH;

constexpr const char* kUnit =
    "unit Road;\n"
    "\n"
    "interface\n"
    "\n"
    "type\n"
    "  TRoad = class\n"
    "  public\n"
    "    procedure Open;\n"
    "  end;\n"
    "\n"
    "implementation\n"
    "\n"
    "procedure TRoad.Open;\n"
    "begin\n"
    "end;\n"
    "\n"
    "end.\n";

class CodeSnippetEditorsRoadTest : public testing::Test {
 protected:
  // One qorhost session on the unit with the caret in the class; its output.
  std::string Run(const std::string& steps) {
    WriteBytes(work_.File("Road.pas"), kUnit);
    WriteBytes(scripts_.File("steps.txt"), "folder " + work_.Path() +
                                               "\nopen Road.pas\nelapse 1000\neditorfocus\ncaret 8 10\nelapse 1000\n" +
                                               steps + "print shown\n");
    const ProgramResult run = RunProgramCaptured({kQorhost, scripts_.File("steps.txt")});
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    return run.out;
  }
  // The Pascal snippet file wherever the per-user data folder put it.
  std::string SnippetFile() const {
    for (const auto& entry : std::filesystem::recursive_directory_iterator(home_.Path()))
      if (entry.path().filename() == "PascalCodeSnippets.xml") return ReadBytes(entry.path().string());
    return std::string();
  }

  HomeScope home_;
  TempDir scripts_;
  TempDir work_;
};

TEST_F(CodeSnippetEditorsRoadTest, ASnippetAddedInTheTypeDialogSurvivesARestart) {
  const std::string first =
      Run("action QorAddMethodAction\n"
          "choose ImplementationCombo \xC2\xAB"
          "edit snippets...\xC2\xBB\n"
          "key Insert\n"
          "type NameEdit Trace call\n"
          "type CodeMemo Log('<!MemberName!>');\n"
          "click OKBtn\n"
          "click CloseBtn\n"
          "click CancelBtn\n");
  EXPECT_EQ(first.find("not available"), std::string::npos) << first;
  const std::string file = SnippetFile();
  EXPECT_NE(file.find("<code-snippet name=\"Trace call\" code=\"Log(&apos;&lt;!MemberName!&gt;&apos;);\" "
                      "state=\"custom\"/>"),
            std::string::npos)
      << file;
  // The second session offers it in the combo (choosing a missing entry
  // fails the script) and keeps the file as it was.
  const std::string second =
      Run("action QorAddMethodAction\n"
          "choose ImplementationCombo Trace call\n"
          "click CancelBtn\n");
  EXPECT_EQ(second.find("not available"), std::string::npos) << second;
  EXPECT_EQ(SnippetFile(), file);
}

}  // namespace
}  // namespace qor::test
