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
#include "codemodel/model/items/ClassItems.h"
#include "codemodel/model/items/CodeItem.h"
#include "codemodel/model/items/ModuleItem.h"
#include "corpus/PascalCorpus.h"
#include "editing/core/ModuleEditor.h"
#include "editing/sorting/MemberSorter.h"
#include "foundation/core/QoExceptions.h"
#include "foundation/core/QoStrUtils.h"
#include "platform/rtl/system/Sort.h"
#include "platform/rtl/system/SysUtils.h"
#include "platform/rtl/text/String.h"
#include "tests/editing/CommandFixture.h"
#include "tests/editing/PascalEditorFixture.h"
#include "tests/support/FpcUnitSample.h"
#include "tests/support/TestSupport.h"

namespace qor {
namespace {

constexpr size_t kSampleUnits = test::SampleSize(100);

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
  std::vector<std::string> candidates;
  if (const std::string missing = test::FpcSampleMissing(candidates); !missing.empty()) QOR_SKIP_MISSING() << missing;
  InitSortingOptions();
  size_t units = 0;
  size_t sortedClasses = 0;
  std::map<std::string, int> refusals;
  test::SampleUnit unit;
  for (size_t next = 0; units < kSampleUnits && test::NextCompilingSampleUnit(candidates, next, dir_, unit);) {
    const std::string& name = unit.name;
    const std::string& includeDir = unit.includeDir;
    const std::string& folder = unit.folder;
    const std::string& before = unit.ppu;
    std::string output;
    Load(unit.text);
    // The classes of the unit, the last first, so that earlier ones keep
    // their lines.
    std::vector<TClassItem*> classes = test::TopLevelClassesLastFirst(*model_, kClassLikeKinds);
    std::erase_if(classes, [](const TClassItem* cls) { return SortableMembers(*cls).size() < 2; });
    bool changed = false;
    for (TClassItem* cls : classes) {
      if (cls->Warnings().Contains(cwDirective)) {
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
      ReplaceClassBody(*cls, sorted);
      ++sortedClasses;
      changed = true;
    }
    ++units;
    if (!changed) continue;
    const test::EditedUnitResult edited = test::CompileEditedUnit(folder, name, ToUtf8(unit.text), Text(), includeDir);
    if (!edited.notChecked.empty()) {
      ++refusals["not checked: " + edited.notChecked];
      --units;
      continue;
    }
    const std::string& after = edited.ppu;
    EXPECT_FALSE(after.empty()) << name << " no longer compiles after sorting\n" << edited.output;
    if (after.empty()) continue;
    const std::vector<std::string> symbols = test::PpuSymbols(before);
    EXPECT_FALSE(symbols.empty()) << name;
    EXPECT_EQ(test::PpuSymbols(after), symbols) << name;
  }
  DoneSortingOptions();
  EXPECT_GE(units, kSampleUnits);
  std::cout << units << " units, " << sortedClasses << " classes sorted; refused:" << test::CountsText(refusals)
            << "\n";
}

}  // namespace
}  // namespace qor
