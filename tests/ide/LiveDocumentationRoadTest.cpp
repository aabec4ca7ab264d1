// The live documentation window as a user works it in qorhost on a real
// Free Pascal unit: it follows the caret from routine to routine, a
// routine's documentation typed into it and saved lands above the routine
// (the unit still compiles with fpc and keeps every other byte), and a
// comment changed in the code while the window edits it stays, with a
// warning in the message view.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/TestSupport.h"

namespace qor::test {
namespace {

const std::string kQorhost = QOR_QORHOST_PATH;
constexpr const char* kWindow = "QorLiveDocumentationForm";

class LiveDocumentationRoadTest : public testing::Test {
 protected:
  void SetUp() override {
    if (FpcSourceDir().empty()) return;
    original_ = ReadBytes(FpcSourceDir() + "/packages/fcl-base/src/base64.pp");
    // The module cache reads .pas units.
    WriteBytes(work_.File("base64.pas"), original_);
  }
  // Runs the steps on the copy of the unit, the window opened by its
  // command first; qorhost's output.
  std::string Run(const std::string& steps, int status = 0) {
    WriteBytes(scripts_.File("steps.txt"), "folder " + work_.Path() +
                                               "\nopen base64.pas\nelapse 1000\neditorfocus\nclearmessages\n"
                                               "action QorLiveDocAction\n" +
                                               steps);
    const ProgramResult run = RunProgramCaptured({kQorhost, scripts_.File("steps.txt")});
    EXPECT_EQ(run.status, status) << run.err;
    return run.out + run.err;
  }
  static std::string At(int row, int column) {
    return "caret " + std::to_string(row) + " " + std::to_string(column) + "\nelapse 1000\n";
  }
  // The 1-based row of the line that starts with text.
  int Row(const std::string& text) const {
    const std::size_t at = original_.find("\n" + text);
    EXPECT_NE(at, std::string::npos) << text;
    int row = 2;
    for (std::size_t i = 0; i < at; ++i) row += original_[i] == '\n';
    return row;
  }
  std::string Saved() const { return ReadBytes(work_.File("base64.pas")); }

  HomeScope home_;
  TempDir scripts_;
  TempDir work_;
  std::string original_;
};

// The window's print: the entity label, the one-liner, the memo.
std::string Shown(const std::string& entity, const std::string& doc) {
  return "EntityLbl: TLabel\n" + (entity.empty() ? std::string() : "  " + entity + "\n") +
         "OneLinerEdit: TEdit\nDocMemo: TMemo\n" + (doc.empty() ? std::string() : "  " + doc + "\n");
}

TEST_F(LiveDocumentationRoadTest, FollowsTheCaretFromRoutineToRoutine) {
  if (FpcSourceDir().empty()) QOR_SKIP_MISSING() << "Free Pascal sources not found (package fpc-source-3.2.2)";
  const std::string print = std::string("print form ") + kWindow + "\n";
  const std::string out =
      Run(At(Row("function EncodeStringBase64"), 12) + print + At(Row("function DecodeStringBase64"), 12) + print +
          At(Row("function TBase64EncodingStream.Flush"), 35) + print);
  // The implementation of a method shows its declaration.
  EXPECT_EQ(out, Shown("EncodeStringBase64(...)", "") + Shown("DecodeStringBase64(...)", "") +
                     Shown("TBase64EncodingStream::Flush( )", ""));
}

TEST_F(LiveDocumentationRoadTest, SavedDocumentationGoesAboveTheRoutineAndTheUnitCompiles) {
  if (FpcSourceDir().empty()) QOR_SKIP_MISSING() << "Free Pascal sources not found (package fpc-source-3.2.2)";
  if (FindProgram("fpc").empty()) QOR_SKIP_MISSING() << "fpc is not installed";
  const int decode = Row("function DecodeStringBase64");
  const std::string out =
      Run(At(decode, 12) + std::string("form ") + kWindow +
          " type DocMemo Decodes a base64 text.\n"
          "form " +
          kWindow + " click Toolbar.CommitBtn\nelapse 1000\n" + "print form " + kWindow + "\nsave\nprint messages\n");
  EXPECT_EQ(out, Shown("DecodeStringBase64(...)", "Decodes a base64 text."));
  std::string expected = original_;
  expected.insert(expected.find("\nfunction DecodeStringBase64") + 1, "/// Decodes a base64 text.\n");
  EXPECT_TRUE(Saved() == expected) << Saved().substr(Saved().find("function EncodeStringBase64"), 200);
  std::string messages;
  const std::filesystem::path units = work_.File("units");
  std::filesystem::create_directories(units);
  EXPECT_EQ(CompileWithFpc(units.string(), work_.File("base64.pas"), {}, &messages), 0) << messages;
}

TEST_F(LiveDocumentationRoadTest, ACommentChangedInTheCodeMeanwhileStaysWithAWarning) {
  if (FpcSourceDir().empty()) QOR_SKIP_MISSING() << "Free Pascal sources not found (package fpc-source-3.2.2)";
  // A documented routine first; then its documentation edited in the
  // window while the same comment is changed in the code.
  std::string documented = original_;
  documented.insert(documented.find("\nfunction DecodeStringBase64") + 1, "/// Decodes.\n");
  WriteBytes(work_.File("base64.pas"), documented);
  const int decode = Row("function DecodeStringBase64") + 1;
  const std::string window = std::string("form ") + kWindow;
  // The typing goes in front of the shown text; the code's comment gets a
  // word at its end.
  const std::string out =
      Run(At(decode, 12) + window + " type DocMemo Base64 text.\\s\n" + At(decode - 1, 13) + "edit \\sagain\n" +
          window + " click Toolbar.CommitBtn\nelapse 1000\nsave\nprint messages\n");
  EXPECT_NE(out.find("WARNING: Entity comment was changed while editing documentation. Existing comments left in code"),
            std::string::npos)
      << out;
  std::string expected = documented;
  expected.replace(expected.find("/// Decodes.\n"), 13, "/// Base64 text. Decodes.\n/// Decodes. again\n");
  EXPECT_TRUE(Saved() == expected) << Saved().substr(Saved().find("function EncodeStringBase64"), 200);
}

}  // namespace
}  // namespace qor::test
