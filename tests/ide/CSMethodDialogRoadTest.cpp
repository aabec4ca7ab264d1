// The C# member commands as a user takes them in qorhost with the project's
// add-in: Ctrl+Alt+M in a class of a real C# library (log4net, from the
// corpus) opens the C# method dialog, its OK writes the method, and the
// library still compiles with mcs; a C# operation that exists only for
// Pascal shows the not-implemented notice and changes nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/editing/Log4netBuild.h"
#include "tests/support/TestSupport.h"

namespace qor::test {
namespace {

const std::string kQorhost = QOR_QORHOST_PATH;

constexpr const char* kNotImplementedNotice =
    "This C# operation is not supported in this version.\r\nC# refactoring support is being added "
    "continuously,\r\nPlease check the Qor Lumen web-site\r\nfor the latest version available";

class CSMethodDialogRoadTest : public ::testing::Test {
 protected:
  ProgramResult RunQorhost(const std::string& script) {
    WriteBytes(scriptPath_, "folder " + work_.Path() + "\n" + script);
    return RunProgramCaptured({kQorhost, scriptPath_});
  }

  HomeScope home_;
  TempDir scripts_;
  TempDir work_;
  std::string scriptPath_ = scripts_.File("steps.txt");
};

TEST_F(CSMethodDialogRoadTest, MethodsAddedThroughTheDialogToALog4netClassCompileWithMcs) {
  std::string mcs;
  std::string missing;
  const std::filesystem::path src = Log4netSources(mcs, missing);
  if (src.empty()) QOR_SKIP_MISSING() << missing;
  const std::filesystem::path target = src / "Util" / "CyclicBuffer.cs";
  const std::string original = ReadBytes(target.string());
  WriteBytes(work_.File("CyclicBuffer.cs"), original);
  // The caret on the class's first field; a method, then a constructor.
  std::string script =
      "open CyclicBuffer.cs\n"
      "caret 347 3\n"
      "elapse 1000\n"
      "editorfocus\n"
      "press Ctrl+Alt+M\n"
      "click ParamWizard.ToggleWizardBtn\n"
      "type NameEdit Compact\n"
      "type ParametersEdit int keep, bool force\n"
      "choose VisibilitySelector internal\n"
      "click BindVirtual\n"
      "click OKBtn\n"
      "elapse 1000\n"
      "caret 347 3\n"
      "editorfocus\n"
      "press Ctrl+Alt+M\n"
      "click ConstructorRadio\n"
      "type ParametersEdit int maxSize, bool unused\n"
      "click OKBtn\n"
      "expect A constructor named CyclicBuffer with a different signature already exists. Continue?\n"
      "answer OK\n"
      "print shown\n"
      "print buffer\n";
  const ProgramResult run = RunQorhost(script);
  ASSERT_EQ(run.status, 0) << run.err << run.out;
  // The overload question was the only text shown.
  const std::string question =
      "A constructor named CyclicBuffer with a different signature already exists. Continue?\n";
  ASSERT_EQ(run.out.rfind(question, 0), 0u) << run.out;
  const std::string edited = run.out.substr(question.size());
  EXPECT_NE(edited.find("\t\tinternal virtual void Compact(int keep, bool force)"), std::string::npos) << edited;
  // The constructor takes the visibility the last method was given.
  EXPECT_NE(edited.find("\t\tinternal CyclicBuffer(int maxSize, bool unused) {"), std::string::npos) << edited;

  // The library with the edited file.
  TempDir out;
  const std::string editedPath = out.File("CyclicBuffer.cs");
  WriteBytes(editedPath, edited);
  std::vector<std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(src)) {
    if (!entry.is_regular_file() || entry.path().extension() != ".cs") continue;
    files.push_back(entry.path() == target ? editedPath : entry.path().string());
  }
  const ProgramResult compiled = CompileLog4net(mcs, files, out.File("log4net.dll"));
  EXPECT_EQ(compiled.status, 0) << compiled.out << compiled.err;
}

TEST_F(CSMethodDialogRoadTest, AnOperationCSharpLacksShowsTheNoticeAndChangesNothing) {
  const std::string text =
      "namespace Road\n"
      "{\n"
      "  public enum Side { Left, Right }\n"
      "  public class Lane\n"
      "  {\n"
      "    private int width;\n"
      "  }\n"
      "}\n";
  WriteBytes(work_.File("Lane.cs"), text);
  // Editing an enum has no C# operation yet.
  const ProgramResult run = RunQorhost(
      "open Lane.cs\ncaret 3 16\nelapse 1000\neditorfocus\npress Ctrl+E\nclick OKBtn\nprint shown\n"
      "print buffer\n");
  ASSERT_EQ(run.status, 0) << run.err << run.out;
  std::string expected = "Editing this type\r\n";
  expected += kNotImplementedNotice;
  expected += "\n";
  expected += text;
  EXPECT_EQ(run.out, expected);
}

}  // namespace
}  // namespace qor::test
