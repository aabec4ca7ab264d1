// "Add Property" and "Edit Property" through the property dialog as a user
// takes them in qorhost with the project's add-in, on a real Lazarus unit:
// the dialog's choices land in the unit, fpc still compiles it, and "Undo
// Last" (Ctrl+Alt+Z) gives back the bytes as they were.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/ide/RoadUnit.h"
#include "tests/support/FpcUnitSample.h"
#include "tests/support/TestSupport.h"

namespace qor::test {
namespace {

const std::string kQorhost = QOR_QORHOST_PATH;

// The newest Lazarus sources below /usr/lib/lazarus (or QOR_LAZARUS_SOURCE).
std::string LazarusSources() {
  if (const char* env = std::getenv("QOR_LAZARUS_SOURCE"))
    return std::filesystem::is_directory(env) ? std::string(env) : std::string();
  std::error_code ec;
  std::vector<std::string> versions;
  for (const auto& entry : std::filesystem::directory_iterator("/usr/lib/lazarus", ec))
    if (std::filesystem::exists(entry.path() / "components/lazutils/lazmethodlist.pas"))
      versions.push_back(entry.path());
  std::sort(versions.begin(), versions.end());
  return versions.empty() ? std::string() : versions.back();
}

class PropertyDialogRoadTest : public testing::Test {
 protected:
  ProgramResult RunQorhost(const std::string& script) {
    WriteBytes(scriptPath_, "folder " + work_.Path() + "\n" + script);
    return RunProgramCaptured({kQorhost, scriptPath_});
  }
  // fpc's messages when the text does not compile, "" when it does.
  std::string FpcRefusal(const std::string& name, const std::string& text) {
    std::string output;
    if (CompileUnitText(work_.File("fpc"), name, text, work_.Path(), &output).empty()) return output + text;
    return std::string();
  }

  HomeScope home_;
  TempDir scripts_;
  TempDir work_;
  std::string scriptPath_ = scripts_.File("steps.txt");
};

TEST_F(PropertyDialogRoadTest, AddPropertyWritesTheDialogsChoicesIntoALazarusUnit) {
  if (FindProgram("fpc").empty()) QOR_SKIP_MISSING() << "fpc is not installed";
  const std::string root = LazarusSources();
  if (root.empty()) QOR_SKIP_MISSING() << "the Lazarus sources (lazarus-src-2.2) are not installed";
  const std::string unit = ReadBytes(root + "/components/lazutils/lazmethodlist.pas");
  ASSERT_EQ(FpcRefusal("lazmethodlist.pas", unit), "");
  WriteBytes(work_.File("lazmethodlist.pas"), unit);
  // The caret in TMethodList's public section; the new property reads its
  // state field, writes through a method and has a default.
  const ProgramResult run = RunQorhost(
      "open lazmethodlist.pas\n"
      "caret 62 3\n"
      "elapse 1000\n"
      "editorfocus\n"
      "press Ctrl+Alt+P\n"
      "type NameEdit Limit\n"
      "type TypeEdit Integer\n"
      "click ReadFieldRadio\n"
      "click WriteMethodRadio\n"
      "choose DefaultSpecGroup default\n"
      "type DefaultStrEdit 16\n"
      "click OKBtn\n"
      "print shown\n"
      "print buffer\n"
      "editorfocus\n"
      "press Ctrl+Alt+Z\n"
      "print buffer\n");
  ASSERT_EQ(run.status, 0) << run.err << run.out;
  ASSERT_GT(run.out.size(), 2 * unit.size()) << run.out;
  // Nothing but the buffers was shown: no notice of a missing dialog.
  const size_t first = run.out.find("{\n *****");
  ASSERT_NE(first, std::string::npos) << run.out;
  EXPECT_EQ(run.out.substr(0, first), "") << run.out;
  const std::string undone = run.out.substr(run.out.size() - unit.size());
  EXPECT_EQ(undone, unit) << "Undo Last did not restore the bytes";
  const std::string edited = run.out.substr(first, run.out.size() - unit.size() - first);
  for (const char* line : {"    property Limit: Integer read FLimit write SetLimit default 16;\n",
                           "    FLimit: Integer;\n", "    procedure SetLimit(const Value: Integer);\n",
                           "procedure TMethodList.SetLimit(const Value: Integer);\nbegin\n  FLimit := Value;\nend;\n"})
    EXPECT_NE(edited.find(line), std::string::npos) << line << "\n" << edited;
  EXPECT_EQ(FpcRefusal("lazmethodlist.pas", edited), "");

  // Edit Property on the new property: its write access becomes the field;
  // the setter, which holds code, goes after the question.
  const std::string property = "    property Limit: Integer read FLimit write SetLimit default 16;\n";
  const size_t at = edited.find(property);
  ASSERT_NE(at, std::string::npos);
  const int row = static_cast<int>(std::count(edited.begin(), edited.begin() + static_cast<long>(at), '\n')) + 1;
  WriteBytes(work_.File("lazmethodlist.pas"), edited);
  const ProgramResult edit = RunQorhost("open lazmethodlist.pas\ncaret " + std::to_string(row) +
                                        " 15\nelapse 1000\neditorfocus\npress Ctrl+E\nclick WriteFieldRadio\n"
                                        "click OKBtn\nanswer Yes\nprint shown\nprint buffer\neditorfocus\n"
                                        "press Ctrl+Alt+Z\nprint buffer\n");
  ASSERT_EQ(edit.status, 0) << edit.err << edit.out;
  const std::string asked = "Property access method SetLimit still contains code.";
  ASSERT_EQ(edit.out.compare(0, asked.size(), asked), 0) << edit.out;
  ASSERT_GT(edit.out.size(), edited.size()) << edit.out;
  EXPECT_EQ(edit.out.substr(edit.out.size() - edited.size()), edited) << "Undo Last did not restore the bytes";
  const size_t start = edit.out.find("{\n *****");
  ASSERT_NE(start, std::string::npos) << edit.out;
  const std::string changed = edit.out.substr(start, edit.out.size() - edited.size() - start);
  EXPECT_NE(changed.find("    property Limit: Integer read FLimit write FLimit default 16;\n"), std::string::npos)
      << changed;
  EXPECT_EQ(changed.find("SetLimit"), std::string::npos) << changed;
  EXPECT_EQ(FpcRefusal("lazmethodlist.pas", changed), "");
}

// A refusal of the OK check keeps the dialog open with its message; Cancel
// then leaves the unit as it was.
TEST_F(PropertyDialogRoadTest, ARefusedOkAndCancelLeaveTheUnitAsItWas) {
  WriteBytes(work_.File("road.pas"), kRoadUnit);
  const ProgramResult run = RunQorhost(
      "open road.pas\n"
      "caret 8 3\n"
      "elapse 1000\n"
      "editorfocus\n"
      "press Ctrl+Alt+P\n"
      "click ReadNoneRadio\n"
      "click WriteNoneRadio\n"
      "click OKBtn\n"
      "click CancelBtn\n"
      "print shown\n"
      "print buffer\n");
  ASSERT_EQ(run.status, 0) << run.err << run.out;
  std::string expected = "Property without read or write specifier is not allowed\n";
  expected.append(kRoadUnit);
  EXPECT_EQ(run.out, expected);
}

}  // namespace
}  // namespace qor::test
