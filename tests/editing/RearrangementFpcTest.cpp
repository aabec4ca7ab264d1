// Rearranging real Free Pascal units: on a sample of units that compile,
// "Order implementations like interface" runs on every top-level class and
// on the module, and, from the original text again, every class's members
// are sorted by visibility, kind and name through RearrangeClass. Each
// changed unit still compiles, ppudump lists the same symbols with the same
// visibilities, and reordering implementations leaves the interface
// checksum as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "codemodel/language/MemberSorting.h"
#include "codemodel/model/items/ClassItems.h"
#include "codemodel/model/items/CodeItem.h"
#include "codemodel/model/items/ModuleItem.h"
#include "corpus/PascalCorpus.h"
#include "editing/sorting/MemberSorter.h"
#include "editing/sorting/Rearrangement.h"
#include "foundation/core/QoExceptions.h"
#include "platform/rtl/system/Sort.h"
#include "platform/rtl/text/String.h"
#include "tests/editing/CommandFixture.h"
#include "tests/editing/PascalEditorFixture.h"
#include "tests/support/FpcUnitSample.h"
#include "tests/support/TestSupport.h"

namespace qor {
namespace {

constexpr size_t kSampleUnits = test::SampleSize(100);

bool SortMembers(TCodeItem&, std::vector<TCodeItem*>& members, std::vector<TCodeItem*>&, TArrangeFlags& flags) {
  SafeSort(members, [](const TCodeItem* a, const TCodeItem* b) { return CompareByVisibilityKindName(a, b); });
  flags = kArrangeMembers;
  return true;
}

class RearrangementFpcTest : public test::CommandTest {
 protected:
  // Runs arrange on every top-level class (and then on the module, when
  // asked), parsing the current text anew before each; the refusals are
  // counted by message.
  void ArrangeAll(const TArrangeFunc& arrange, bool module, std::map<std::string, int>& refusals, size_t& arranged) {
    const size_t count = test::TopLevelClasses(*model_).size();
    for (size_t i = 0; i <= count; ++i) {
      Load(FromUtf8(Text()));
      const std::vector<TClassItem*> classes = test::TopLevelClasses(*model_);
      if (classes.size() != count) {
        ADD_FAILURE() << "the classes changed while rearranging";
        return;
      }
      if (i == count && !module) break;
      TCodeItem* item = i < count ? static_cast<TCodeItem*>(classes[i]) : model_;
      if (i < count && classes[i]->HasDirectiveWarning()) {
        ++refusals["compiler directives (asked, answered Cancel)"];
        continue;
      }
      try {
        RearrangeClass(*editor_, item, arrange);
        ++arranged;
      } catch (const ENothingToArrange&) {
      } catch (const EQoToolsException& e) {
        std::string message = ToUtf8(e.Message());
        if (message.find('(') != std::string::npos) message = message.substr(0, message.find('('));
        ++refusals[message];
      }
    }
  }

  test::TempDir dir_;
};

TEST_F(RearrangementFpcTest, RearrangedUnitsCompileAndKeepTheirSymbolsAndInterface) {
  std::vector<std::string> candidates;
  if (const std::string missing = test::FpcSampleMissing(candidates); !missing.empty()) QOR_SKIP_MISSING() << missing;
  InitSortingOptions();
  size_t units = 0;
  size_t reordered = 0;
  size_t sorted = 0;
  size_t arranged = 0;
  std::map<std::string, int> refusals;
  test::SampleUnit unit;
  for (size_t next = 0; units < kSampleUnits && test::NextCompilingSampleUnit(candidates, next, dir_, unit);) {
    const std::string& name = unit.name;
    const std::string& includeDir = unit.includeDir;
    const std::string& folder = unit.folder;
    const std::string& before = unit.ppu;
    std::string output;
    Load(unit.text);
    const std::string original = Text();
    ++units;
    const std::vector<std::string> symbols = test::PpuSymbols(before);
    EXPECT_FALSE(symbols.empty()) << name;

    // The changed text compiles to the same symbols; the compiled unit's
    // path, "" when not checked or failed.
    auto check = [&](const std::string& sub, const std::string& what) {
      const test::EditedUnitResult edited =
          test::CompileEditedUnit(folder + "/" + sub, name, original, Text(), includeDir);
      if (!edited.notChecked.empty()) {
        ++refusals["not checked: " + edited.notChecked];
        return std::string();
      }
      const std::string& after = edited.ppu;
      EXPECT_FALSE(after.empty()) << name << " no longer compiles after " << what << "\n" << edited.output;
      if (!after.empty()) {
        EXPECT_EQ(test::PpuSymbols(after), symbols) << name << " after " << what;
      }
      return after;
    };

    // "Order implementations like interface": classes and module.
    ArrangeAll(ArrangeImplementationsLikeDeclarations, true, refusals, arranged);
    if (Text() != original) {
      ++reordered;
      const std::string after = check("impl", "ordering implementations");
      if (!after.empty()) {
        EXPECT_FALSE(test::PpuInterfaceChecksum(after).empty()) << name;
        EXPECT_EQ(test::PpuInterfaceChecksum(after), test::PpuInterfaceChecksum(before)) << name;
      }
    }

    // The members sorted, from the original text.
    Load(FromUtf8(original));
    ArrangeAll(SortMembers, false, refusals, arranged);
    if (Text() != original) {
      ++sorted;
      check("sort", "sorting its classes");
    }
  }
  DoneSortingOptions();
  EXPECT_GE(units, kSampleUnits);
  // The sample exercises both operations.
  EXPECT_GT(reordered, 0u);
  EXPECT_GT(sorted, 0u);
  std::string summary;
  for (const auto& [message, count] : refusals) summary += "\n  " + message + ": " + std::to_string(count);
  std::cout << units << " units, " << arranged << " items arranged; " << reordered
            << " units with implementations reordered, " << sorted << " with classes sorted; refused:" << summary
            << "\n";
}

}  // namespace
}  // namespace qor
