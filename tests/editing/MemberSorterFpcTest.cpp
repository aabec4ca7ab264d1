// The Pascal member sorter on real Free Pascal units: every class of a
// sample of units that compile (with fpc -Mdelphi, or in the mode the unit
// sets) is sorted by visibility, kind and name. Each sorted body holds the
// same lines as before (keyword lines aside), each unit still compiles, and
// ppudump lists the same symbols with the same visibilities before and
// after.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "codemodel/language/MemberSorting.h"
#include "codemodel/model/ClassItems.h"
#include "codemodel/model/CodeItem.h"
#include "codemodel/model/ModuleItem.h"
#include "corpus/PascalCorpus.h"
#include "editing/MemberSorter.h"
#include "editing/ModuleEditor.h"
#include "foundation/QoExceptions.h"
#include "foundation/QoStrUtils.h"
#include "platform/rtl/Sort.h"
#include "platform/rtl/String.h"
#include "platform/rtl/SysUtils.h"
#include "tests/editing/CommandFixture.h"
#include "tests/support/FpcUnits.h"
#include "tests/support/TestSupport.h"

namespace qor {
namespace {

constexpr size_t kSampleUnits = 100;

// ppudump's symbols as "<symbol line> : <visibility>", sorted (the ids and
// offsets that a new order changes left out).
std::vector<std::string> PpuSymbols(const std::string& ppu) {
  std::string dump;
  EXPECT_EQ(test::RunProgram({test::FindProgram("ppudump"), ppu}, &dump), 0) << ppu;
  std::vector<std::string> out;
  std::istringstream in(dump);
  std::string line;
  std::string symbol;
  while (std::getline(in, line)) {
    const size_t first = line.find_first_not_of(' ');
    if (first == std::string::npos) continue;
    const std::string text = line.substr(first);
    if (text.find(" symbol ") != std::string::npos && text.find(':') == std::string::npos) {
      symbol = text;
    } else if (text.starts_with("Visibility") && !symbol.empty()) {
      out.push_back(symbol + " : " + text.substr(text.find(':') + 1));
      symbol.clear();
    }
  }
  std::sort(out.begin(), out.end());
  return out;
}

class MemberSorterFpcTest : public test::CommandTest {
 protected:
  test::TempDir dir_;
};

TEST_F(MemberSorterFpcTest, SortedClassesKeepEveryLineCompileAndKeepTheirSymbols) {
  if (test::FindProgram("fpc").empty() || test::FindProgram("ppudump").empty())
    GTEST_SKIP() << "fpc or ppudump not found (package fpc)";
  const std::string root = test::FpcSourceDir();
  if (root.empty() || !std::filesystem::exists(root)) GTEST_SKIP() << "fpc-source-3.2.2 is not installed";
  InitSortingOptions();
  const std::vector<std::string> candidates = test::FpcFclCandidateUnits(root);
  size_t units = 0;
  size_t sortedClasses = 0;
  std::map<std::string, int> refusals;
  int index = 0;
  for (const std::string& path : candidates) {
    if (units >= kSampleUnits) break;
    const std::string bytes = test::ReadBytes(path);
    const String text = FromUtf8(bytes);
    if (ToUtf8(text) != bytes || ModuleKindOfText(text) != mtUnit || bytes.find('\r') != std::string::npos) continue;
    const std::string name = std::filesystem::path(path).filename().string();
    const std::string includeDir = std::filesystem::path(path).parent_path().string();
    const std::string folder = dir_.File(std::to_string(index++));
    std::string output;
    Load(text);
    const std::string before = test::CompileUnitAlone(folder + "/a", name, Text(), includeDir, &output);
    if (before.empty()) continue;  // not a unit that compiles alone
    // The classes of the unit, the last first, so that earlier ones keep
    // their lines.
    std::vector<TCodeItem*> classes;
    for (TClassItem* cls : TopLevelClasses())
      if (SortableMembers(*cls).size() >= 2) classes.push_back(cls);
    bool changed = false;
    for (TCodeItem* cls : classes) {
      if (static_cast<TClassItem*>(cls)->Warnings().Contains(cwDirective)) {
        ++refusals["compiler directives (asked, answered Cancel)"];
        continue;
      }
      std::vector<TCodeItem*> members = SortableMembers(*cls);
      SafeSort(members, [](const TCodeItem* a, const TCodeItem* b) { return CompareByVisibilityKindName(a, b); });
      TStringList sorted;
      try {
        SortClassText(TSorterKind::Pascal, *cls, members, sorted, *editor_);
      } catch (const EQoToolsException& e) {
        ++refusals[RefusalKey(e)];
        continue;
      }
      const int first = cls->GetHeaderLastLine() + 1;
      const int last = cls->GetLastLine() - 1;
      std::vector<String> body;
      for (int line = first; line <= last; ++line) body.push_back(strings_.Get(line));
      const std::vector<std::string> have = test::ContentLines(sorted.ToVector());
      const std::vector<std::string> want = test::ContentLines(body);
      if (have != want) {
        std::vector<std::string> lost;
        std::vector<std::string> added;
        std::set_difference(want.begin(), want.end(), have.begin(), have.end(), std::back_inserter(lost));
        std::set_difference(have.begin(), have.end(), want.begin(), want.end(), std::back_inserter(added));
        ADD_FAILURE() << name << " " << ToUtf8(cls->Name()) << ": lost " << testing::PrintToString(lost) << ", added "
                      << testing::PrintToString(added);
      }
      ReplaceClassBody(*cls, sorted);
      ++sortedClasses;
      changed = true;
    }
    ++units;
    if (!changed) continue;
    std::string notChecked;
    const std::string after =
        test::CompileRewrittenUnit(folder, name, Text(), ToUtf8(text), includeDir, &output, &notChecked);
    if (!notChecked.empty()) {
      ++refusals["not checked: " + notChecked];
      --units;
      continue;
    }
    EXPECT_FALSE(after.empty()) << name << " no longer compiles after sorting\n" << output;
    if (after.empty()) continue;
    const std::vector<std::string> symbols = PpuSymbols(before);
    EXPECT_FALSE(symbols.empty()) << name;
    EXPECT_EQ(PpuSymbols(after), symbols) << name;
  }
  DoneSortingOptions();
  EXPECT_GE(units, kSampleUnits);
  std::string summary;
  for (const auto& [message, count] : refusals) summary += "\n  " + message + ": " + std::to_string(count);
  std::cout << units << " units, " << sortedClasses << " classes sorted; refused:" << summary << "\n";
}

}  // namespace
}  // namespace qor
