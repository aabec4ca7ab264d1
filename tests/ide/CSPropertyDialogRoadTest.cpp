// Add Property in a C# class as a user takes it in qorhost with the
// project's add-in: Ctrl+Alt+P in a class of log4net (from the corpus)
// opens the C# property dialog, its OK writes the property with its
// accessors and state field, and the library still compiles with mcs.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/editing/Log4netBuild.h"
#include "tests/support/TestSupport.h"

namespace qor::test {
namespace {

const std::string kQorhost = QOR_QORHOST_PATH;

class CSPropertyDialogRoadTest : public ::testing::Test {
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

TEST_F(CSPropertyDialogRoadTest, PropertiesAddedThroughTheDialogToALog4netClassCompileWithMcs) {
  std::string mcs;
  std::string missing;
  const std::filesystem::path src = Log4netSources(mcs, missing);
  if (src.empty()) QOR_SKIP_MISSING() << missing;
  const std::filesystem::path target = src / "Util" / "CyclicBuffer.cs";
  WriteBytes(work_.File("CyclicBuffer.cs"), ReadBytes(target.string()));
  // The caret on the class's first field: a property with its state field,
  // then an auto-implemented one, then a read-only one.
  const ProgramResult run = RunQorhost(
      "open CyclicBuffer.cs\n"
      "caret 347 3\n"
      "elapse 1000\n"
      "editorfocus\n"
      "press Ctrl+Alt+P\n"
      "focus NameEdit\n"
      "key Ctrl+A\n"
      "type NameEdit Capacity\n"
      "click OKBtn\n"
      "elapse 1000\n"
      "caret 347 3\n"
      "editorfocus\n"
      "press Ctrl+Alt+P\n"
      "focus NameEdit\n"
      "key Ctrl+A\n"
      "type NameEdit Label\n"
      "focus TypeEdit\n"
      "key Ctrl+A\n"
      "type TypeEdit string\n"
      "click AutoImplementedBox\n"
      "click OKBtn\n"
      "elapse 1000\n"
      "caret 347 3\n"
      "editorfocus\n"
      "press Ctrl+Alt+P\n"
      "focus NameEdit\n"
      "key Ctrl+A\n"
      "type NameEdit Size\n"
      "click SetBox\n"
      "click OKBtn\n"
      "print shown\n"
      "print buffer\n");
  ASSERT_EQ(run.status, 0) << run.err << run.out;
  const std::string edited = run.out;
  EXPECT_NE(edited.find("public int Capacity"), std::string::npos) << edited;
  EXPECT_NE(edited.find("private int capacity;"), std::string::npos) << edited;
  EXPECT_NE(edited.find("public string Label { get; set; }"), std::string::npos) << edited;
  EXPECT_NE(edited.find("public int Size"), std::string::npos) << edited;
  EXPECT_NE(edited.find("private int size;"), std::string::npos) << edited;
  // The read-only property has no set accessor.
  const size_t size = edited.find("public int Size");
  ASSERT_NE(size, std::string::npos);
  EXPECT_EQ(edited.substr(size, edited.find("}\n\n", size) - size).find("set"), std::string::npos) << edited;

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

}  // namespace
}  // namespace qor::test
