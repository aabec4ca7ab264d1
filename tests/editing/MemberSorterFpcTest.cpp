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

// The trimmed lines that are not blank, without a leading section keyword
// (those the sorter writes anew), in sorted order: what a body must still
// hold after sorting.
std::vector<std::string> ContentLines(const std::vector<String>& lines) {
  static const char* const kKeywords[] = {"strict private", "strict protected", "private",   "protected", "public",
                                          "published",      "automated",        "class var", "var",       "const"};
  std::vector<std::string> out;
  for (const String& line : lines) {
    std::string text = ToUtf8(Trim(line));
    std::string lower = text;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    for (const std::string keyword : kKeywords) {
      if (lower.starts_with(keyword) &&
          (lower.size() == keyword.size() || !std::isalnum(static_cast<unsigned char>(lower[keyword.size()])))) {
        text = ToUtf8(Trim(FromUtf8(text.substr(keyword.size()))));
        break;
      }
    }
    if (!text.empty()) out.push_back(text);
  }
  std::sort(out.begin(), out.end());
  return out;
}

class MemberSorterFpcTest : public test::CommandTest {
 protected:
  test::TempDir dir_;
};

TEST_F(MemberSorterFpcTest, SortedClassesKeepEveryLineCompileAndKeepTheirSymbols) {
  std::string root;
  if (const std::string missing = test::MissingFpcSample(root); !missing.empty()) GTEST_SKIP() << missing;
  InitSortingOptions();
  const std::vector<std::string> candidates = test::FpcSampleCandidates(root);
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
    const std::string before = test::CompileFpcUnit(folder + "/a", name, Text(), includeDir, &output);
    if (before.empty()) continue;  // not a unit that compiles alone
    // The classes of the unit, the last first, so that earlier ones keep
    // their lines.
    std::vector<TCodeItem*> classes;
    for (TClassItem* cls : test::TopLevelClasses(*model_)) {
      if (SortableMembers(*cls).size() >= 2) classes.push_back(cls);
    }
    std::sort(classes.begin(), classes.end(),
              [](const TCodeItem* a, const TCodeItem* b) { return a->LineNr() > b->LineNr(); });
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
        std::string message = ToUtf8(e.Message());
        if (message.find('(') != std::string::npos) message = message.substr(0, message.find('('));
        ++refusals[message];
        continue;
      }
      const int first = cls->GetHeaderLastLine() + 1;
      const int last = cls->GetLastLine() - 1;
      std::vector<String> body;
      for (int line = first; line <= last; ++line) body.push_back(strings_.Get(line));
      const std::vector<std::string> have = ContentLines(sorted.ToVector());
      const std::vector<std::string> want = ContentLines(body);
      if (have != want) {
        std::vector<std::string> lost;
        std::vector<std::string> added;
        std::set_difference(want.begin(), want.end(), have.begin(), have.end(), std::back_inserter(lost));
        std::set_difference(have.begin(), have.end(), want.begin(), want.end(), std::back_inserter(added));
        ADD_FAILURE() << name << " " << ToUtf8(cls->Name()) << ": lost " << testing::PrintToString(lost) << ", added "
                      << testing::PrintToString(added);
      }
      {
        TEditTransaction edit(*editor_);
        editor_->Buffer().Assign(sorted);
        if (last >= first)
          editor_->ReplaceLines(cls, first, false, last - first + 1);
        else
          editor_->InsertBuffer(cls, first, false);
      }
      ++sortedClasses;
      changed = true;
    }
    ++units;
    if (!changed) continue;
    std::string notChecked;
    const std::string after =
        test::CompileChangedFpcUnit(folder, name, Text(), ToUtf8(text), includeDir, &output, &notChecked);
    if (!notChecked.empty()) {
      ++refusals["not checked: " + notChecked];
      --units;
      continue;
    }
    EXPECT_FALSE(after.empty()) << name << " no longer compiles after sorting\n" << output;
    if (after.empty()) continue;
    const std::vector<std::string> symbols = test::PpuSymbols(before);
    EXPECT_FALSE(symbols.empty()) << name;
    EXPECT_EQ(test::PpuSymbols(after), symbols) << name;
  }
  DoneSortingOptions();
  EXPECT_GE(units, kSampleUnits);
  std::string summary;
  for (const auto& [message, count] : refusals) summary += "\n  " + message + ": " + std::to_string(count);
  std::cout << units << " units, " << sortedClasses << " classes sorted; refused:" << summary << "\n";
}

}  // namespace
}  // namespace qor
