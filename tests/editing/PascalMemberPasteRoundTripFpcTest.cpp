// Members copied out of the classes of real Free Pascal units and pasted
// into a new empty descendant of each class, in the same unit: every unit
// still compiles with fpc.
//
// Each public top-level class with visibility sections gets a descendant
// declared right below it; all the class's members are copied (the members
// copy of the class) and pasted into the descendant, where the copy's class
// name becomes the descendant's, the methods the class declares virtual
// become overrides, and each method brings its body. The unit is compiled
// once all its classes are done. QOR_PASTE_ROUNDTRIP_UNITS sets how many
// units are checked (a few in the suite; 50 and more from the shell); the
// counts are printed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "codemodel/model/items/ClassItems.h"
#include "codemodel/model/items/CodeItem.h"
#include "codemodel/model/items/ModuleItem.h"
#include "editing/entities/EntityTransfer.h"
#include "editing/pascal/editor/RavonEditor.h"
#include "editing/records/EntityClipboard.h"
#include "foundation/core/QoExceptions.h"
#include "platform/rtl/text/String.h"
#include "tests/editing/PascalEditorFixture.h"
#include "tests/editing/RavonEditorFixture.h"
#include "tests/support/FpcUnitSample.h"
#include "tests/support/TestSupport.h"

namespace qor {
namespace {

constexpr size_t kUnitsLookedAt = 400;

int WantedUnits() {
  const char* value = std::getenv("QOR_PASTE_ROUNDTRIP_UNITS");
  const int wanted = value != nullptr ? std::atoi(value) : 0;
  return wanted > 0 ? wanted : 3;
}

class PascalMemberPasteRoundTripFpcTest : public test::RavonEditorTest {
 protected:
  // The names of the public top-level classes with visibility sections and
  // placed members, without generic parameters.
  std::vector<String> ClassNames() const {
    std::vector<String> names;
    for (TClassItem* cls : test::TopLevelClasses(*model_, TCodeItems{ckClass})) {
      const auto classifier = cls->GetClassifier();
      if (cls->Parent() != model_ || cls->LineNr() < 0 || !kInterfaceSectionVisibilities.Contains(cls->Visibility()) ||
          classifier == nullptr || !classifier->HasVisibilitySections() || cls->Name().find(u'<') != String::npos)
        continue;
      bool members = false;
      for (int i = 0; i < cls->GetChildCount() && !members; ++i)
        members = cls->GetChild(i)->LineNr() >= 0 &&
                  TCodeItems{ckField, ckMethod, ckProperty, ckEvent}.Contains(cls->GetChild(i)->Kind());
      if (members) names.push_back(String(cls->Name()));
    }
    return names;
  }
};

TEST_F(PascalMemberPasteRoundTripFpcTest, EveryClassesMembersPastedIntoANewDescendantKeepTheUnitCompiling) {
  std::vector<std::string> candidates;
  if (const std::string missing = test::FpcSampleMissing(candidates); !missing.empty()) QOR_SKIP_MISSING() << missing;
  const int wanted = WantedUnits();
  test::TempDir work;
  size_t next = 0;
  int units = 0;
  int classes = 0;
  int members = 0;
  std::map<std::string, int> skipped;
  test::SampleUnit unit;
  for (size_t looked = 0;
       looked < kUnitsLookedAt && units < wanted && test::NextCompilingSampleUnit(candidates, next, work, unit);
       ++looked) {
    Load(unit.text);
    const std::vector<String> names = ClassNames();
    if (names.empty()) {
      ++skipped["no class with members"];
      continue;
    }
    int pasted = 0;
    for (size_t n = 0; n < names.size(); ++n) {
      TClassItem& source = Class(ToUtf8(names[n]).c_str());
      const String descendant = u"TQoPasted" + IntToStr(static_cast<int>(n));
      // The descendant below the class.
      const int below = source.GetLastLine() + 1;
      strings_.Insert(below, u"  end;");
      strings_.Insert(below, u"  " + descendant + u" = class(" + names[n] + u")");
      strings_.Insert(below, String());
      Load(FromUtf8(Text()));
      TStringList copy;
      TClassItem& copied = Class(ToUtf8(names[n]).c_str());
      try {
        CopyEntitiesToStrings(*editor_, eckMembers, &copied, copy, {});
      } catch (const EQoToolsException& e) {
        // A member the copy cannot take whole: the class stays as it was.
        ++skipped["class not copied: " + ToUtf8(e.Message()).substr(0, 40)];
        strings_.Delete(below + 2);
        strings_.Delete(below + 1);
        strings_.Delete(below);
        continue;
      }
      TClassItem& target = Class(ToUtf8(descendant).c_str());
      const int before = target.GetChildCount();
      editor_->PasteText(&target, &target, nullptr, copy);
      Load(FromUtf8(Text()));
      members += Class(ToUtf8(descendant).c_str()).GetChildCount() - before;
      ++pasted;
    }
    const std::string edited = Text();
    const test::EditedUnitResult result =
        test::CompileEditedUnit(unit.folder + "/paste", unit.name, ToUtf8(unit.text) + "\n", edited, unit.includeDir);
    if (!result.notChecked.empty()) {
      ++skipped[result.notChecked];
      continue;
    }
    EXPECT_FALSE(result.ppu.empty()) << unit.name << "\n" << result.output << "\n" << edited;
    ++units;
    classes += pasted;
  }
  std::cout << "units " << units << ", classes " << classes << ", members " << members << test::CountsText(skipped)
            << "\n";
  EXPECT_GE(units, wanted) << test::CountsText(skipped);
}

}  // namespace
}  // namespace qor
