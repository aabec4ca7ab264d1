// Stand-alone routines on real Free Pascal units: a public routine made
// private and public again gives the unit back byte for byte (and compiles
// while private), and routines added through the routine dialog (answered
// by a script) leave the unit compiling with both new routines in it.
#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "codemodel/model/items/MemberItems.h"
#include "codemodel/model/items/ModuleItem.h"
#include "editing/pascal/editor/RavonEditor.h"
#include "editing/records/EditInfoItems.h"
#include "editing/tools/LineWrapping.h"
#include "foundation/core/QoExceptions.h"
#include "platform/rtl/system/SysUtils.h"
#include "platform/rtl/text/String.h"
#include "tests/editing/PascalEditorFixture.h"
#include "tests/editing/RavonEditorFixture.h"
#include "tests/support/FpcUnitSample.h"
#include "tests/support/TestSupport.h"

namespace qor {
namespace {

using test::TScriptedEntityDialog;

constexpr size_t kSampleUnits = test::SampleSize(60);
constexpr size_t kRoundTrips = test::SampleSize(20);

inline constexpr TQoEditorClass kScriptedRoutineDialog{u"TScriptedRoutineDialog", eidRoutine,
                                                       &ConstructEditor<TScriptedEntityDialog>};

class PascalRoutinesFpcTest : public test::RavonEditorTest {
 protected:
  void SetUp() override {
    RavonEditorTest::SetUp();
    factory_->RegisterEditors({&kScriptedRoutineDialog});
  }

  // The lines of the text from first to last.
  std::vector<String> TextLinesOf(int first, int last) const {
    std::vector<String> out;
    for (int i = first; i <= last && i < strings_.Count(); ++i) out.push_back(strings_.Get(i));
    return out;
  }
  bool Blank(int line) const { return line >= 0 && line < strings_.Count() && Trim(strings_.Get(line)).empty(); }
  // Whether the editor writes the item's heading as it stands.
  bool WrittenAsItStands(const TCodeItem& item) {
    TStringList wrapped;
    WrapLines(*editor_, item, wrapped);
    std::vector<String> lines;
    for (int i = 0; i < wrapped.Count(); ++i) lines.push_back(wrapped.Get(i));
    return lines == TextLinesOf(item.LineNr(), item.GetHeaderLastLine());
  }
  // The last public routine of the interface section that the editor can
  // move and move back without rewriting text it did not mean to: placed
  // outside conditional blocks, without prolog, its declaration and
  // implementation headings in the editor's layout and without the
  // directives that its implementation takes over while it is private.
  TProcData* RoundTripCandidate(std::string& reason) {
    const int impl = model_->ImplLineNr();
    TProcData* found = nullptr;
    reason = "no public routine with implementation";
    for (int i = 0; i < model_->GetChildCount(); ++i) {
      auto* decl = dynamic_cast<TProcData*>(model_->GetChild(i));
      if (decl == nullptr || decl->LineNr() < 0 || decl->LineNr() >= impl) continue;
      TProcItem* body = decl->ImplRef();
      if (body == nullptr || body->LineNr() < 0) continue;
      if (decl->HasProlog() || body->HasProlog()) {
        reason = "prolog";
        continue;
      }
      if (editor_->ConditionalDepthAt(decl->LineNr()) != 0 || editor_->ConditionalDepthAt(body->LineNr()) != 0) {
        reason = "conditional block";
        continue;
      }
      if ((decl->Directives() & TMethodDirectives{pdOverload, pdUnsafe, pdInline}).ToBits() != 0 ||
          decl->CallConvention() != body->CallConvention() || decl->HintDirectivesField().ToBits() != 0) {
        reason = "directives the implementation would take over";
        continue;
      }
      int sameName = 0;
      for (int j = 0; j < model_->GetChildCount(); ++j)
        sameName += model_->GetChild(j)->SameName(decl->Name()) && model_->GetChild(j)->GetDeclarationLink() == nullptr;
      if (sameName > 1) {
        reason = "overloaded name";
        continue;
      }
      if (!WrittenAsItStands(*decl) || !WrittenAsItStands(*body)) {
        reason = "heading in another layout";
        continue;
      }
      found = decl;
    }
    return found;
  }
  // The routine's declaration sits where a new interface declaration goes:
  // last in the section, set off by blank lines.
  bool InItsInsertionPlace(const TProcData& decl) const {
    const int last = decl.GetHeaderLastLine();
    return Blank(decl.LineNr() - 1) && Blank(last + 1) && last + 2 < strings_.Count() &&
           SameText(Trim(strings_.Get(last + 2)), u"implementation");
  }
  // Makes the public routine name private and public again; its text while
  // private goes to privateText. False when the routine was not found.
  bool RoundTrip(const String& name, std::string& privateText, int* insertLine = nullptr) {
    TProcData* decl = nullptr;
    for (int i = 0; i < model_->GetChildCount(); ++i) {
      auto* proc = dynamic_cast<TProcData*>(model_->GetChild(i));
      if (proc != nullptr && proc->Name() == name && proc->ImplRef() != nullptr) decl = proc;
    }
    if (decl == nullptr) return false;
    editor_->ChangeMembersVisibility(model_, TEntityList{decl}, scPrivate);
    privateText = Text();
    Load(FromUtf8(privateText));
    if (insertLine != nullptr) *insertLine = editor_->DeclarationInsertLine(model_, true);
    TProcData* impl = nullptr;
    for (int i = 0; i < model_->GetChildCount(); ++i) {
      auto* proc = dynamic_cast<TProcData*>(model_->GetChild(i));
      if (proc != nullptr && proc->Name() == name && proc->LineNr() >= model_->ImplLineNr()) impl = proc;
    }
    if (impl == nullptr) return false;
    editor_->ChangeMembersVisibility(model_, TEntityList{impl}, scPublic);
    Load(FromUtf8(Text()));
    return true;
  }
};

// Where the declaration already sits where the editor puts a new one, the
// round trip gives the unit back byte for byte; elsewhere the declaration
// moves to that place, the unit compiles to the same symbols, and a second
// round trip changes no byte.
TEST_F(PascalRoutinesFpcTest, PublicToPrivateToPublicRestoresTheBytes) {
  std::vector<std::string> candidates;
  if (const std::string missing = test::FpcSampleMissing(candidates); !missing.empty()) QOR_SKIP_MISSING() << missing;
  test::TempDir dir;
  size_t units = 0;
  size_t restored = 0;
  size_t moved = 0;
  std::map<std::string, int> skipped;
  test::SampleUnit unit;
  // Most units of the sample declare classes only: the units are read until
  // enough of them have a routine to move.
  for (size_t next = 0; restored + moved < kRoundTrips && test::NextCompilingSampleUnit(candidates, next, dir, unit);) {
    ++units;
    Load(unit.text);
    std::string reason;
    TProcData* decl = RoundTripCandidate(reason);
    if (decl == nullptr) {
      ++skipped[reason];
      continue;
    }
    const String name = String(decl->Name());
    const bool layoutInPlace = InItsInsertionPlace(*decl);
    const int declLine = decl->LineNr();
    const std::string original = ToUtf8(unit.text);
    std::string privateText;
    int insertLine = -1;
    ASSERT_TRUE(RoundTrip(name, privateText, &insertLine)) << unit.name << " " << ToUtf8(name);
    // The lines above the declaration stay as they were while it is private.
    const bool inPlace = layoutInPlace && insertLine == declLine - 1;
    EXPECT_NE(privateText, original) << unit.name;
    std::string output;
    EXPECT_FALSE(test::CompileUnitText(unit.folder + "/p", unit.name, privateText, unit.includeDir, &output).empty())
        << unit.name << " does not compile with " << ToUtf8(name) << " private\n"
        << output;
    const std::string once = Text();
    if (inPlace) {
      EXPECT_EQ(once, original) << unit.name << " " << ToUtf8(name);
      ++restored;
      continue;
    }
    const test::EditedUnitResult edited =
        test::CompileEditedUnit(unit.folder, unit.name, original, once, unit.includeDir);
    if (!edited.notChecked.empty()) {
      ++skipped["not checked: " + edited.notChecked];
      continue;
    }
    EXPECT_FALSE(edited.ppu.empty()) << unit.name << " does not compile after the round trip\n" << edited.output;
    if (!edited.ppu.empty()) {
      const std::vector<std::string> before = test::PpuSymbols(unit.ppu);
      const std::vector<std::string> after = test::PpuSymbols(edited.ppu);
      std::vector<std::string> lost;
      std::vector<std::string> gained;
      std::set_difference(before.begin(), before.end(), after.begin(), after.end(), std::back_inserter(lost));
      std::set_difference(after.begin(), after.end(), before.begin(), before.end(), std::back_inserter(gained));
      EXPECT_TRUE(lost.empty() && gained.empty())
          << unit.name << " " << ToUtf8(name) << "\n lost: " << ::testing::PrintToString(lost)
          << "\n gained: " << ::testing::PrintToString(gained);
    }
    ASSERT_TRUE(RoundTrip(name, privateText)) << unit.name << " " << ToUtf8(name);
    EXPECT_EQ(Text(), once) << unit.name << " " << ToUtf8(name) << ": the second round trip changed the text";
    ++moved;
  }
  std::cout << "units: " << units << ", restored: " << restored << ", moved and stable: " << moved
            << test::CountsText(skipped) << "\n";
  EXPECT_GE(restored, 1u);
  EXPECT_EQ(restored + moved, kRoundTrips) << "the sample has fewer units with a routine to move than the check needs";
}

TEST_F(PascalRoutinesFpcTest, AddedPublicAndPrivateRoutinesCompile) {
  std::vector<std::string> candidates;
  if (const std::string missing = test::FpcSampleMissing(candidates); !missing.empty()) QOR_SKIP_MISSING() << missing;
  test::TempDir dir;
  size_t units = 0;
  size_t checked = 0;
  std::map<std::string, int> skipped;
  test::SampleUnit unit;
  for (size_t next = 0; units < kSampleUnits && test::NextCompilingSampleUnit(candidates, next, dir, unit);) {
    ++units;
    Load(unit.text);
    view_.hasCaret = true;
    view_.caretLine = 0;
    view_.caretIndex = 0;
    for (bool isPublic : {true, false}) {
      TScriptedEntityDialog::script = [isPublic](TEditable& e) {
        auto& info = dynamic_cast<TProcedureInfoItem&>(e);
        info.SetName(isPublic ? u"QorAddedPublic" : u"QorAddedPrivate");
        // Procedures: a function's new body "Result := ;" waits for the
        // user's expression and does not compile as it stands.
        info.SetMethodKind(mkProcedure);
        info.SetParameters(u"const S: string; N: Integer");
        info.SetIsPublic(isPublic);
        return true;
      };
      // The text a real command would parse again before the next one.
      EXPECT_TRUE(editor_->AddProcedure(nullptr, nullptr)) << unit.name;
      Load(FromUtf8(Text()));
    }
    const test::EditedUnitResult edited =
        test::CompileEditedUnit(unit.folder, unit.name, ToUtf8(unit.text), Text(), unit.includeDir);
    if (!edited.notChecked.empty()) {
      ++skipped["not checked: " + edited.notChecked];
      continue;
    }
    ++checked;
    EXPECT_FALSE(edited.ppu.empty()) << unit.name << " no longer compiles after adding routines\n" << edited.output;
    if (edited.ppu.empty()) continue;
    const std::vector<std::string> after = test::PpuSymbols(edited.ppu);
    const auto has = [&](const char* symbol) {
      return std::any_of(after.begin(), after.end(), [&](const std::string& line) {
        return UpperCase(FromUtf8(line)).find(FromUtf8(symbol)) != String::npos;
      });
    };
    EXPECT_TRUE(has("QORADDEDPUBLIC")) << unit.name;
  }
  std::cout << "units: " << units << ", compiled: " << checked << test::CountsText(skipped) << "\n";
  EXPECT_EQ(units, kSampleUnits);
  EXPECT_GT(checked, kSampleUnits / 2);
}

}  // namespace
}  // namespace qor
