// The explorer on the main road: qorhost with the add-in opens a real Free
// Pascal unit and a C# file of the corpus, and the explorer host's tree and
// list (printed by "print form RavonForm") follow the editor: the unit's
// class and the members of the selected class, the C# file's class with
// C# captions, and after typing a new method into the unit the re-parse
// that comes once the settle delay has passed.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/TestSupport.h"

namespace qor::test {
namespace {

const std::string kQorhost = QOR_QORHOST_PATH;

// The printed forms, one block per "print form" step.
std::vector<std::string> Blocks(const std::string& out) {
  std::vector<std::string> blocks;
  std::size_t at = out.find("ContentsTree: ");
  while (at != std::string::npos) {
    const std::size_t next = out.find("ContentsTree: ", at + 1);
    blocks.push_back(out.substr(at, next == std::string::npos ? std::string::npos : next - at));
    at = next;
  }
  return blocks;
}

// The lines of the block after its "Name: Class" line, up to the next one.
std::vector<std::string> Section(const std::string& block, const std::string& header) {
  std::vector<std::string> lines;
  std::size_t at = block.find(header + "\n");
  if (at == std::string::npos) return lines;
  at += header.size() + 1;
  while (at < block.size() && block.compare(at, 2, "  ") == 0) {
    const std::size_t end = block.find('\n', at);
    lines.push_back(block.substr(at, end - at));
    at = end + 1;
  }
  return lines;
}

bool HasLineStarting(const std::vector<std::string>& lines, const std::string& start) {
  for (const std::string& line : lines) {
    if (line.compare(0, start.size(), start) == 0) return true;
  }
  return false;
}

// A tree node at any depth: the line without its indentation.
bool HasNode(const std::vector<std::string>& lines, const std::string& text) {
  for (const std::string& line : lines) {
    const size_t at = line.find_first_not_of(' ');
    if (at != std::string::npos && line.compare(at, std::string::npos, text) == 0) return true;
  }
  return false;
}

TEST(ExplorerRoadTest, TheExplorerFollowsAPascalUnitACSharpFileAndTheTyping) {
  const std::string unit = FpcSourceDir() + "/packages/fcl-sound/tests/tcwavreader.pas";
  const std::string corpus = CSharpCorpusDir();
  if (FpcSourceDir().empty() || corpus.empty())
    QOR_SKIP_MISSING() << "the Free Pascal sources or the C# corpus are missing";
  const std::string csharp = corpus + "/newtonsoft-json-10.0.3/Src/Newtonsoft.Json/Linq/JsonPath/RootFilter.cs";
  HomeScope home;
  TempDir dir;
  // The unit is typed into, so it is a copy in the host's folder.
  WriteBytes(dir.File("tcwavreader.pas"), ReadBytes(unit));
  // The desktop shows the explorer.
  WriteBytes(dir.File("explorer.dsk"), "[RavonForm]\nVisible=1\n");
  // The add-in parses on its cache's thread; each elapse waits (in real
  // time) for the parses that are due and for their results to be swapped
  // in, so that every print shows the model as of its step.
  WriteBytes(dir.File("steps.txt"),
             "desktop load explorer.dsk\n"
             "open tcwavreader.pas\n"
             "elapse 1000\n"
             "print form RavonForm\n"
             "open " +
                 csharp +
                 "\n"
                 "elapse 1000\n"
                 "print form RavonForm\n"
                 "switch tcwavreader.pas\n"
                 "elapse 1000\n"
                 "print form RavonForm\n"
                 "caret 20 1\n"
                 "edit     procedure TestAdded;\\n\n"
                 "elapse 500\n"
                 "print form RavonForm\n"
                 "elapse 4000\n"
                 "print form RavonForm\n"
                 "desktop save saved.dsk\n");
  const ProgramResult result = RunProgramCaptured({kQorhost, dir.File("steps.txt")});
  ASSERT_EQ(result.status, 0) << result.err << result.out;
  const std::vector<std::string> blocks = Blocks(result.out);
  ASSERT_EQ(blocks.size(), 5u) << result.out;

  // The unit: its class, selected, and the class's two methods.
  const std::vector<std::string> pascalTree = Section(blocks[0], "ContentsTree: TTreeView");
  // The class below its ancestor (the hierarchy order), selected.
  EXPECT_TRUE(HasNode(pascalTree, "TTestWavReader *")) << blocks[0];
  const std::vector<std::string> pascalList = Section(blocks[0], "DetailsList: TListView");
  ASSERT_EQ(pascalList.size(), 2u) << blocks[0];
  EXPECT_TRUE(HasLineStarting(pascalList, "  TestValidFile(const FileName: string)")) << blocks[0];
  EXPECT_TRUE(HasLineStarting(pascalList, "  TestValidFiles")) << blocks[0];

  // The C# file: its class, its members in C# terms (a static field with
  // its initializer, the constructor, the typed method).
  const std::vector<std::string> csharpTree = Section(blocks[1], "ContentsTree: TTreeView");
  EXPECT_TRUE(HasNode(csharpTree, "RootFilter *")) << blocks[1];
  EXPECT_FALSE(HasNode(csharpTree, "TTestWavReader")) << blocks[1];
  const std::vector<std::string> csharpList = Section(blocks[1], "DetailsList: TListView");
  EXPECT_TRUE(HasLineStarting(csharpList, "  Instance: RootFilter = new RootFilter()")) << blocks[1];
  EXPECT_TRUE(HasLineStarting(csharpList, "  ExecuteFilter(JToken root, ")) << blocks[1];

  // Back to the unit, Pascal again.
  EXPECT_EQ(Section(blocks[2], "DetailsList: TListView"), pascalList) << blocks[2];

  // Typed, but not settled yet: the list is as it was; after the settle
  // delay the re-parsed unit shows the new method among the others.
  EXPECT_EQ(Section(blocks[3], "DetailsList: TListView"), pascalList) << blocks[3];
  const std::vector<std::string> edited = Section(blocks[4], "DetailsList: TListView");
  ASSERT_EQ(edited.size(), 3u) << blocks[4];
  EXPECT_TRUE(HasLineStarting(edited, "  TestAdded")) << blocks[4];

  // The desktop saved the host's section with the explorer's values.
  const std::string saved = ReadBytes(dir.File("saved.dsk"));
  EXPECT_NE(saved.find("[RavonForm]\n"), std::string::npos) << saved;
  EXPECT_NE(saved.find("Visible=1\n"), std::string::npos) << saved;
  EXPECT_NE(saved.find("Layout="), std::string::npos) << saved;
  EXPECT_NE(saved.find("ContentsClosed="), std::string::npos) << saved;
}

TEST(ExplorerRoadTest, PrintFormNamesAMissingFormAndDesktopLoadAMissingFile) {
  HomeScope home;
  TempDir dir;
  const std::pair<const char*, const char*> cases[] = {
      {"print form NoSuchForm\n", "there is no form NoSuchForm on the screen"},
      {"desktop load missing.dsk\n", "there is no such file"},
      {"print form\n", "print form needs the form's name"},
      {"desktop open x.dsk\n", "desktop load FILE or desktop save FILE"},
  };
  for (const auto& [step, why] : cases) {
    WriteBytes(dir.File("steps.txt"), step);
    const ProgramResult result = RunProgramCaptured({kQorhost, dir.File("steps.txt")});
    EXPECT_EQ(result.status, 1) << step << result.err;
    EXPECT_NE(result.err.find(why), std::string::npos) << step << result.err;
  }
}

}  // namespace
}  // namespace qor::test
