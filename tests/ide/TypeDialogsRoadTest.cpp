// The class, event and delegate dialogs as a user takes them in qorhost with
// the project's add-in: an event with its dispatch method, a delegate type,
// an interface with a fresh GUID and a descendant class that implements it
// go into a real Lazarus unit (fpc compiles it) and into a log4net file (mcs
// compiles the library).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "tests/editing/Log4netBuild.h"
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

// The 1-based row of the line that starts at pos.
int RowOf(const std::string& text, size_t pos) {
  return static_cast<int>(std::count(text.begin(), text.begin() + static_cast<long>(pos), '\n')) + 1;
}

class TypeDialogsRoadTest : public testing::Test {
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

TEST_F(TypeDialogsRoadTest, TypesAndAnEventAddedToALazarusUnitCompileWithFpc) {
  if (FindProgram("fpc").empty()) QOR_SKIP_MISSING() << "fpc is not installed";
  const std::string root = LazarusSources();
  if (root.empty()) QOR_SKIP_MISSING() << "the Lazarus sources (lazarus-src-2.2) are not installed";
  const std::string unit = ReadBytes(root + "/components/lazutils/lazmethodlist.pas");
  ASSERT_EQ(FpcRefusal("lazmethodlist.pas", unit), "");
  WriteBytes(work_.File("lazmethodlist.pas"), unit);
  // In TMethodList: an event with a dispatch method, then a delegate type,
  // an interface with a GUID and a class for the descendant below.
  const ProgramResult run = RunQorhost(
      "open lazmethodlist.pas\ncaret 62 3\nelapse 1000\neditorfocus\n"
      "press Ctrl+Alt+E\nfocus NameEdit\nkey Ctrl+A Del\ntype NameEdit OnChange\nclick HasDispatchBox\nclick OKBtn\n"
      "elapse 1000\ncaret 62 3\neditorfocus\n"
      "press Ctrl+Alt+D\nclick ParamWizard.ToggleWizardBtn\nfocus EventNameEdit\nkey Ctrl+A Del\n"
      "type EventNameEdit TRoadCheck\ntype TypeEdit Boolean\ntype ParametersEdit Sender: TObject; Lane: Integer\n"
      "click OKBtn\n"
      "elapse 1000\ncaret 62 3\neditorfocus\n"
      "action QorAddInterfaceAction\nfocus NameEdit\nkey Ctrl+A Del\ntype NameEdit IRoadMark\nclick GUIDBtn\n"
      "click OKBtn\n"
      "elapse 1000\ncaret 62 3\neditorfocus\n"
      "action QorAddClassAction\nfocus NameEdit\nkey Ctrl+A Del\ntype NameEdit TRoadBase\nfocus AncestorBox\n"
      "key Ctrl+A Del\ntype AncestorBox TInterfacedObject\nclick OKBtn\n"
      "print shown\nprint buffer\n");
  ASSERT_EQ(run.status, 0) << run.err << run.out;
  // Nothing but the buffer was shown: no notice of a missing dialog.
  ASSERT_EQ(run.out.compare(0, 2, "{\n"), 0) << run.out.substr(0, 400);
  const std::string& added = run.out;
  for (const char* line :
       {"  TRoadCheck = function(Sender: TObject; Lane: Integer): Boolean of object;\n",
        "  TRoadBase = class(TInterfacedObject)\n  end;\n", "    FOnChange: TNotifyEvent;\n", "    procedure Change;\n",
        "    property OnChange: TNotifyEvent read FOnChange write FOnChange;\n",
        "procedure TMethodList.Change;\nbegin\n  if Assigned(FOnChange) then FOnChange(Self);\nend;\n"})
    EXPECT_NE(added.find(line), std::string::npos) << line << "\n" << added;
  EXPECT_TRUE(std::regex_search(added, std::regex("  IRoadMark = interface\\(IInterface\\)\n  \\['\\{[0-9A-F]{8}-"
                                                  "[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}\\}'\\]\n"
                                                  "  end;\n")))
      << added;
  EXPECT_EQ(FpcRefusal("lazmethodlist.pas", added), "");

  // Add Descendant on the new class: the descendant implements the new
  // interface (its ancestor brings the interface methods).
  const size_t base = added.find("  TRoadBase = class(TInterfacedObject)\n");
  ASSERT_NE(base, std::string::npos);
  WriteBytes(work_.File("lazmethodlist.pas"), added);
  const ProgramResult descendant = RunQorhost("open lazmethodlist.pas\ncaret " + std::to_string(RowOf(added, base)) +
                                              " 5\nelapse 1000\neditorfocus\naction QorAddDescendantAction\n"
                                              "focus NameEdit\nkey Ctrl+A Del\ntype NameEdit TRoadMarker\n"
                                              "type InfoEdit IRoadMark\nclick OKBtn\nprint shown\nprint buffer\n");
  ASSERT_EQ(descendant.status, 0) << descendant.err << descendant.out;
  ASSERT_EQ(descendant.out.compare(0, 2, "{\n"), 0) << descendant.out.substr(0, 400);
  EXPECT_NE(descendant.out.find("  TRoadMarker = class(TRoadBase, IRoadMark)\n  end;\n"), std::string::npos)
      << descendant.out;
  EXPECT_EQ(FpcRefusal("lazmethodlist.pas", descendant.out), "");
}

TEST_F(TypeDialogsRoadTest, TypesAndAnEventAddedToALog4netFileCompileWithMcs) {
  std::string mcs;
  std::string missing;
  const std::filesystem::path src = Log4netSources(mcs, missing);
  if (src.empty()) QOR_SKIP_MISSING() << missing;
  const std::filesystem::path target = src / "Util" / "FormattingInfo.cs";
  const std::string original = ReadBytes(target.string());
  WriteBytes(work_.File("FormattingInfo.cs"), original);
  // A descendant of the class with a new interface, then the interface, an
  // event with its dispatch method and a delegate type.
  const ProgramResult run = RunQorhost(
      "open FormattingInfo.cs\ncaret 38 16\nelapse 1000\neditorfocus\n"
      "action QorAddDescendantAction\ntype NameEdit RoadBuffer\ntype InfoEdit IRoadMark\nclick OKBtn\n"
      "elapse 1000\ncaret 38 16\neditorfocus\n"
      "action QorAddInterfaceAction\ntype NameEdit IRoadMark\nclick OKBtn\n"
      "elapse 1000\ncaret 130 3\neditorfocus\n"
      "press Ctrl+Alt+E\ntype NameEdit Cleared\nclick HasDispatchBox\nclick OKBtn\n"
      "elapse 1000\ncaret 130 3\neditorfocus\n"
      "press Ctrl+Alt+D\nclick ParamWizard.ToggleWizardBtn\ntype EventNameEdit ClearedHandler\n"
      "type ParametersEdit object sender, int count\nclick OKBtn\n"
      "print shown\nprint buffer\n");
  ASSERT_EQ(run.status, 0) << run.err << run.out;
  ASSERT_EQ(run.out.compare(0, 15, "#region Apache "), 0) << run.out.substr(0, 400);
  const std::string& edited = run.out;
  for (const char* text : {"class RoadBuffer: FormattingInfo, IRoadMark {\n", "public interface IRoadMark {\n",
                           "\t\tprotected void DoCleared(EventArgs e) {\n\t\t\tif (Cleared != null)\n"
                           "\t\t\t\tCleared(this, e);\n\t\t}\n\t\tpublic event EventHandler Cleared;\n",
                           "public delegate void ClearedHandler(object sender, int count);\n"})
    EXPECT_NE(edited.find(text), std::string::npos) << text << "\n" << edited;

  TempDir out;
  const std::string editedPath = out.File("FormattingInfo.cs");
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
