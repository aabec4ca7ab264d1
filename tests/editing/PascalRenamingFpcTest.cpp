// Renaming local variables in real Free Pascal units: in routines of the
// sample units that compile, the first local variable of each gets a new
// name through RenameInBody (the routine's own scope). Each changed unit
// compiles with fpc -Mdelphi, and its object code, compiled without debug
// information, is byte for byte the original's: a local's name leaves no
// trace there, so any other change (an occurrence of another scope renamed,
// or one of its own left) shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "codemodel/model/items/CodeItem.h"
#include "codemodel/model/items/MemberItems.h"
#include "codemodel/model/items/ModuleItem.h"
#include "editing/pascal/editor/PascalIdentifiers.h"
#include "editing/pascal/editor/PascalModuleEditor.h"
#include "editing/pascal/operations/code/PascalLocalVars.h"
#include "editing/pascal/operations/code/PascalRenaming.h"
#include "foundation/core/QoExceptions.h"
#include "platform/rtl/text/String.h"
#include "tests/editing/PascalEditorFixture.h"
#include "tests/support/FpcUnitSample.h"
#include "tests/support/TestSupport.h"

namespace qor {
namespace {

constexpr int kRoutines = 200;

// Compiles text as name into folder without debug information; the object
// file's bytes, "" when it did not compile.
std::string CompileObjectCode(const std::string& folder, const std::string& name, const std::string& text,
                              const std::string& includeDir, std::string& output) {
  std::filesystem::create_directories(folder);
  const std::string path = folder + "/" + name;
  test::WriteBytes(path, text);
  if (test::CompileWithFpc(folder, path, {"-Fi" + includeDir, "-g-"}, &output) != 0) return std::string();
  const std::string stem = std::filesystem::path(name).stem().string();
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    std::string lower = entry.path().filename().string();
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    if (lower == stem + ".o") return test::ReadBytes(entry.path().string());
  }
  return std::string();
}

// The routines with a body of their own, nested ones included.
void CollectBodies(TCodeItem& parent, std::vector<TProcItem*>& bodies) {
  for (int i = 0; i < parent.GetChildCount(); ++i) {
    TCodeItem* child = parent.GetChild(i);
    auto* proc = dynamic_cast<TProcItem*>(child);
    if (proc != nullptr && proc->ImplRef() == nullptr && proc->LineNr() >= 0 && !proc->GetBadFormat() &&
        proc->BeginLine() > proc->LineNr())
      bodies.push_back(proc);
    CollectBodies(*child, bodies);
  }
}

bool HoldsInclude(const std::vector<std::string>& lines, int first, int last) {
  for (int i = std::max(first, 0); i <= last && i < static_cast<int>(lines.size()); ++i) {
    std::string lower = lines[static_cast<size_t>(i)];
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    if (lower.find("{$i ") != std::string::npos || lower.find("{$include") != std::string::npos) return true;
  }
  return false;
}

class PascalRenamingFpcTest : public test::PascalEditorTest {
 protected:
  test::TempDir dir_;
};

TEST_F(PascalRenamingFpcTest, RenamedLocalsLeaveTheObjectCodeAsItWas) {
  std::vector<std::string> candidates;
  if (const std::string missing = test::FpcSampleMissing(candidates); !missing.empty()) QOR_SKIP_MISSING() << missing;
  int renamed = 0;
  int units = 0;
  int serial = 0;
  std::map<std::string, int> skipped;
  for (size_t next = 0; renamed < kRoutines && next < candidates.size(); ++next) {
    String text;
    if (!test::ReadSampleUnit(candidates[next], text)) continue;
    std::string original = ToUtf8(text);
    if (!original.empty() && original.back() != '\n') original += '\n';
    const std::string name = std::filesystem::path(candidates[next]).filename().string();
    const std::string includeDir = std::filesystem::path(candidates[next]).parent_path().string();
    const std::string folder = dir_.File(std::to_string(next));
    std::string output;
    const std::string before = CompileObjectCode(folder + "/a", name, original, includeDir, output);
    if (before.empty()) continue;  // not a unit that compiles alone

    Load(FromUtf8(original));
    std::vector<TProcItem*> bodies;
    CollectBodies(*model_, bodies);
    const std::vector<std::string> lines = Lines();
    int inUnit = 0;
    for (TProcItem* proc : bodies) {
      if (renamed + inUnit >= kRoutines) break;
      if (HoldsInclude(lines, proc->GetHeaderLastLine() + 1, proc->GetLastLine())) {
        ++skipped["an include file in the body"];
        continue;
      }
      TStringList locals;
      CollectLocalVariables(*editor_, *proc, locals);
      if (locals.Count() == 0) continue;
      const String oldName = locals.Names(0);
      String newName;
      do newName = FromUtf8("QorRenamed" + std::to_string(++serial));
      while (ContainsIdentifier(*editor_, newName));
      const std::string textBefore = Text();
      try {
        RenameInBody(*editor_, *proc, oldName, false, newName);
      } catch (const EQoToolsException& e) {
        EXPECT_EQ(Text(), textBefore) << name << ": a refusal changed the text";
        std::string message = ToUtf8(e.Message());
        ++skipped[message.substr(0, message.find(" at line"))];
        continue;
      }
      EXPECT_NE(Text(), textBefore) << name << ": " << ToUtf8(oldName) << " was not renamed";
      ++inUnit;
    }
    if (inUnit == 0) continue;
    ++units;
    const std::string after = CompileObjectCode(folder + "/b", name, Text(), includeDir, output);
    EXPECT_FALSE(after.empty()) << name << " no longer compiles after renaming locals\n" << output;
    if (after.empty()) continue;
    EXPECT_TRUE(after == before) << name << ": the object code changed after renaming locals";
    renamed += inUnit;
  }
  EXPECT_GE(renamed, kRoutines) << "the sample holds too few routines with locals";
  std::string summary;
  for (const auto& [reason, count] : skipped) summary += "\n  " + reason + ": " + std::to_string(count);
  std::cout << "renamed a local in " << renamed << " routines of " << units << " units; left:" << summary << "\n";
}

}  // namespace
}  // namespace qor
