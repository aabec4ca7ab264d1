// The C# member sorter on a real C# library: every top-level class of
// log4net sorted by kind then visibility keeps every line of its body, and
// the library still compiles with mcs.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "codemodel/csharp/CSharpModuleExplorer.h"
#include "codemodel/model/items/ClassItems.h"
#include "codemodel/model/items/CodeItem.h"
#include "codemodel/model/items/ModuleItem.h"
#include "editing/core/ModuleEditor.h"
#include "editing/sorting/CSharpSortOrder.h"
#include "editing/sorting/MemberSorter.h"
#include "foundation/core/QoExceptions.h"
#include "platform/rtl/system/SysUtils.h"
#include "platform/rtl/text/String.h"
#include "tests/codemodel/PascalParserFixture.h"
#include "tests/editing/Log4netBuild.h"
#include "tests/support/TestSupport.h"

namespace qor {
namespace {

class TCSharpEditor : public TModuleEditor {
 public:
  using TModuleEditor::TModuleEditor;
  TSourceLanguageKind Language() const override { return TSourceLanguageKind::lanCSharp; }
};

// The range includes both ends, and an empty one, such as 0 to -1, gives an empty result. Sorting
// makes the comparison blind to order and trimming to indentation, but repeated lines stay, so a
// line lost or written twice still shows.
std::vector<std::string> Content(const TStrings& lines, int first, int last) {
  std::vector<std::string> out;
  for (int i = first; i <= last; ++i) {
    const std::string text = ToUtf8(Trim(lines.Get(i)));
    if (!text.empty()) out.push_back(text);
  }
  std::sort(out.begin(), out.end());
  return out;
}

class MemberSorterMcsTest : public test::PascalParserTest {
 protected:
  MemberSorterMcsTest() : PascalParserTest(false) {}
};

TEST_F(MemberSorterMcsTest, SortedLog4netClassesKeepEveryLineAndCompile) {
  std::string mcs;
  std::string missing;
  const std::filesystem::path src = test::Log4netSources(mcs, missing);
  if (src.empty()) QOR_SKIP_MISSING() << missing;
  // SortCSItems is not given an order by its caller here, so the order is reset first and doesn't
  // depend on what ran before.
  ResetCSSortOrder();
  test::TempDir dir;
  std::vector<std::string> files;
  int sortedClasses = 0;
  int refused = 0;
  int index = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(src)) {
    if (!entry.is_regular_file() || entry.path().extension() != ".cs") continue;
    if (entry.path().filename() == "AssemblyVersionInfo.cs") continue;
    const std::string bytes = test::ReadBytes(entry.path().string());
    String text = FromUtf8(bytes);
    if (ToUtf8(text) != bytes) text = FromUtf8(bytes);  // kept as read; mcs reads UTF-8
    TCSharpModuleExplorer explorer;
    explorer.ExploreText(nullptr, text);
    TStringList lines;
    lines.SetText(text);
    TStringsSynchronizer sync(lines);
    TCSharpEditor editor(&explorer.Model(), &sync);
    // The regions have to be known before SortClassText runs, and are worked out while the model
    // and the lines still agree.
    UpdateRegions(explorer.Model());
    TCodeItem::TCodeItemList found;
    explorer.Model().GetItems(found, TCodeItems{ckClass, ckRecord}, true);
    std::vector<TCodeItem*> classes;
    for (TCodeItem* item : found) {
      // Left out are items without a place in the text, those without a block whose body could be
      // replaced, and those with fewer than two members, where there is nothing to reorder.
      if (item->LineNr() < 0 || !item->HasBlockBounds() || SortableMembers(*item).size() < 2) continue;
      if (item->Parent() != nullptr && (item->Parent()->Kind() == ckClass || item->Parent()->Kind() == ckRecord))
        continue;  // nested classes move with their owner's body
      classes.push_back(item);
    }
    // The lowest class comes first. Sorting can change the number of lines of a body, for instance
    // through added blank lines; working upwards, the classes still to be done lie above the
    // change and keep their bounds.
    std::sort(classes.begin(), classes.end(),
              [](const TCodeItem* a, const TCodeItem* b) { return a->LineNr() > b->LineNr(); });
    for (TCodeItem* cls : classes) {
      std::vector<TCodeItem*> members = SortableMembers(*cls);
      SortCSItems(members, 5);
      TStringList sorted;
      try {
        // The result goes into a list of its own and the file's lines are not touched yet, so a
        // refused class simply stays as it was and the file is still compiled.
        SortClassText(TSorterKind::CSharp, *cls, members, sorted, editor);
      } catch (const EQoToolsException& e) {
        // The one refusal these sources may meet: a conditional directive
        // between the members, which would pair with other lines once moved.
        ++refused;
        const int first = cls->BlockBounds()->StartLine + 1;
        const int last = cls->BlockBounds()->EndLine - 1;
        bool conditional = false;
        for (int line = first; line <= last; ++line)
          if (ToUtf8(Trim(lines.Get(line))).starts_with("#if")) conditional = true;
        EXPECT_TRUE(conditional) << entry.path().string() << " " << ToUtf8(cls->Name()) << ": " << ToUtf8(e.Message());
        continue;
      }
      const int first = cls->BlockBounds()->StartLine + 1;
      const int last = cls->BlockBounds()->EndLine - 1;
      // Compared before the replacement, while lines still holds the old body between the block's
      // first and last line.
      EXPECT_EQ(Content(sorted, 0, sorted.Count() - 1), Content(lines, first, last))
          << entry.path().string() << " " << ToUtf8(cls->Name());
      TEditTransaction edit(editor);
      editor.Buffer().Assign(sorted);
      editor.ReplaceLines(cls, first, false, last - first + 1);
      ++sortedClasses;
    }
    // All files go into one folder, so a running number replaces the name; equal names from
    // different source folders would overwrite each other. Files without a sorted class are
    // written as well, because the library needs them.
    const std::string out = dir.File(std::to_string(index++) + ".cs");
    test::WriteBytes(out, ToUtf8(lines.Text()));
    files.push_back(out);
  }
  // Classes whose body opens with a region are sorted too: all but the
  // few with conditional directives between their members.
  ASSERT_GT(sortedClasses, 160);
  EXPECT_LT(refused, 10);
  const test::ProgramResult result = test::CompileLog4net(mcs, files, dir.File("log4net.dll"));
  // The compiler output is cut to keep a failure readable when many files report errors.
  EXPECT_EQ(result.status, 0) << result.out.substr(0, 4000) << result.err.substr(0, 2000);
  std::cout << sortedClasses << " classes sorted, " << refused << " refused\n";
}

}  // namespace
}  // namespace qor
