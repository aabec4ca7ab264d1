// Go to inherited method as a user takes it in qorhost with the project's
// add-in, over real Lazarus units: from an overriding method the ancestor's
// unit comes to the front at the ancestor's method, and a method nothing
// above declares, or a place that is no method, says why.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/TestSupport.h"

namespace qor::test {
namespace {

const std::string kQorhost = QOR_QORHOST_PATH;

std::string LazarusDir() {
  if (const char* env = std::getenv("QOR_LAZARUS_SOURCE"))
    return std::filesystem::is_directory(env) ? std::string(env) : std::string();
  std::error_code ec;
  std::vector<std::string> versions;
  for (const auto& entry : std::filesystem::directory_iterator("/usr/lib/lazarus", ec))
    if (std::filesystem::exists(entry.path() / "components/lazutils/lazloggerbase.pas"))
      versions.push_back(entry.path());
  std::sort(versions.begin(), versions.end());
  return versions.empty() ? std::string() : versions.back();
}

// The number of the first line of the file that holds text (1-based); 0.
int LineOf(const std::string& file, const std::string& text) {
  const std::string bytes = ReadBytes(file);
  const std::size_t at = bytes.find(text);
  return at == std::string::npos
             ? 0
             : 1 + static_cast<int>(std::count(bytes.begin(), bytes.begin() + static_cast<long>(at), '\n'));
}

class InheritedMethodRoadTest : public ::testing::Test {
 protected:
  std::string Run(const std::string& steps) {
    WriteBytes(scriptPath_, "folder " + work_.Path() + "\n" + steps);
    const ProgramResult run = RunProgramCaptured({kQorhost, scriptPath_});
    EXPECT_EQ(run.status, 0) << run.err;
    return run.out;
  }

  HomeScope home_;
  TempDir scripts_;
  TempDir work_;
  std::string scriptPath_ = scripts_.File("steps.txt");
};

TEST_F(InheritedMethodRoadTest, AnOverriddenMethodOfALazarusClassOpensTheAncestorsUnitAtIt) {
  const std::string lazarus = LazarusDir();
  if (lazarus.empty()) QOR_SKIP_MISSING() << "the Lazarus sources (lazarus-src-2.2) are not installed";
  const std::string base = lazarus + "/components/lazutils/lazloggerbase.pas";
  const std::string logger = lazarus + "/components/lazutils/lazlogger.pas";
  // TLazLoggerFile (lazlogger) overrides DoInit of TLazLogger (lazloggerbase)
  // through TLazLoggerWithGroupParam (lazloggerbase).
  const int override = LineOf(logger, "    procedure DoInit; override;");
  const int implementation = LineOf(base, "procedure TLazLogger.DoInit;");
  ASSERT_GT(override, 0);
  ASSERT_GT(implementation, 0);
  const std::string out = Run("open " + base + "\nopen " + logger + "\ncaret " + std::to_string(override) +
                              " 16\nelapse 1000\naction QorGotoInheritedMethodAction\nprint shown\nprint caret\n"
                              "print buffer\n");
  // Nothing shown; the caret at the ancestor's implementation of the
  // method, in the ancestor's unit, which is in front.
  EXPECT_EQ(out, std::to_string(implementation) + " 1\n" + ReadBytes(base)) << out.substr(0, 200);
}

TEST_F(InheritedMethodRoadTest, WithoutAnAncestorsMethodOrAMethodTheCommandSaysWhy) {
  WriteBytes(work_.File("Own.pas"),
             "unit Own;\n"
             "interface\n"
             "type\n"
             "  TOwn = class\n"
             "    procedure Fresh;\n"  // 5
             "    procedure Draw; virtual;\n"
             "  end;\n"
             "  TChild = class(TOwn)\n"
             "    procedure Draw; override;\n"  // 9
             "  end;\n"
             "implementation\n"
             "procedure TOwn.Fresh; begin end;\n"
             "procedure TOwn.Draw; begin end;\n"  // 13
             "procedure TChild.Draw; begin end;\n"
             "end.\n");
  struct Case {
    const char* caret;
    const char* expected;
  };
  const std::vector<Case> cases = {
      {"9 16", "13 1\n"},   // the same unit's ancestor
      {"14 18", "13 1\n"},  // from the implementation
      {"5 16", "5 16\nInherited method Fresh not found\n"},
  };
  for (const Case& c : cases) {
    const std::string out = Run(std::string("open Own.pas\ncaret ") + c.caret +
                                "\nelapse 1000\naction QorGotoInheritedMethodAction\nprint caret\nprint shown\n");
    EXPECT_EQ(out, c.expected) << c.caret;
  }
  // No method at the caret: the command is not enabled there.
  WriteBytes(scriptPath_, "folder " + work_.Path() +
                              "\nopen Own.pas\ncaret 3 2\nelapse 1000\n"
                              "action QorGotoInheritedMethodAction\n");
  const ProgramResult run = RunProgramCaptured({kQorhost, scriptPath_});
  EXPECT_NE(run.status, 0);
  EXPECT_NE(run.err.find("action QorGotoInheritedMethodAction: the action is disabled"), std::string::npos) << run.err;
}

}  // namespace
}  // namespace qor::test
