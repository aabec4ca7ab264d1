// The uses-clause formatter and normalizer checked by the Free Pascal
// compiler: Format Uses (the simple layouts) over every uses clause of real
// units keeps each unit compiling with the same interface checksum; and the
// normalizer's scope names, resolved against a tree of dotted unit files,
// give a clause that compiles without the compiler's namespace option.
#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "codemodel/language/MemberSorting.h"
#include "codemodel/model/items/ModuleItem.h"
#include "editing/pascal/editor/PascalModuleEditor.h"
#include "editing/pascal/operations/uses/UsesClauses.h"
#include "foundation/core/MessageServer.h"
#include "platform/rtl/text/String.h"
#include "tests/editing/PascalEditorFixture.h"
#include "tests/support/FpcUnitSample.h"
#include "tests/support/TestSupport.h"

namespace qor {
namespace {

// Runs the editor's uses-clause formatter and lets the Free Pascal compiler judge the result. The
// first test walks sample units that compile, formats their clauses, recompiles the units whose
// text changed and compares interface checksums, with tallies that stop the test from passing on
// too little work. The second builds its own small tree of units and checks that the resolved
// names need no namespace option. Both share a fixture that captures the messages of the editor
// commands and holds a temporary folder for the compiler's files.
constexpr size_t kSampleUnits = test::SampleSize(300);

class UsesClausesFpcTest : public test::PascalEditorTest {
 protected:
  void SetUp() override {
    PascalEditorTest::SetUp();
    InitSortingOptions();
    // The captured messages tell the first test which clauses were left alone. The earlier server
    // is kept so that TearDown can put it back.
    previousServer_ = SetMessageServer(std::make_unique<TCapturingMessageServer>());
  }
  void TearDown() override {
    SetMessageServer(std::move(previousServer_));
    DoneSortingOptions();
    PascalEditorTest::TearDown();
  }
  // The cast holds only between SetUp and TearDown, while the capturing server is installed.
  TCapturingMessageServer& Messages() { return static_cast<TCapturingMessageServer&>(MessageServer()); }
  test::TempDir dir_;

 private:
  std::unique_ptr<TQorMessageServer> previousServer_;
};

TEST_F(UsesClausesFpcTest, FormattedClausesKeepEveryUnitCompilingWithItsInterface) {
  std::vector<std::string> candidates;
  if (const std::string missing = test::FpcSampleMissing(candidates); !missing.empty()) QOR_SKIP_MISSING() << missing;
  size_t units = 0;
  size_t changed = 0;
  size_t clauses = 0;
  std::map<std::string, int> skipped;
  test::SampleUnit unit;
  // The loop ends when the sample is full or the helper finds no further unit. A unit without a
  // uses clause does not count towards the sample, so the mode below alternates over formatted
  // units only.
  for (size_t next = 0; units < kSampleUnits && test::NextCompilingSampleUnit(candidates, next, dir_, unit);) {
    Load(unit.text);
    TEntityList list;
    for (int i = 0; i < model_->GetChildCount(); ++i)
      if (model_->GetChild(i)->Kind() == ckUses && model_->GetChild(i)->LineNr() >= 0)
        list.push_back(model_->GetChild(i));
    if (list.empty()) {
      ++skipped["unit without a uses clause"];
      continue;
    }
    // Half of the units wrapped, half one unit per line.
    const bool mode = units % 2 == 1;
    // Without this the clauses skipped in earlier units would be tallied again.
    Messages().Clear();
    editor_->FormatUsesClauses(list, mode);
    clauses += list.size();
    for (const String& message : Messages().Texts()) {
      const std::string text = ToUtf8(message);
      const char* why = text.find("directive") != std::string::npos  ? "directives"
                        : text.find("comments") != std::string::npos ? "comments"
                                                                     : "an unsupported token";
      ++skipped[std::string("clause left alone for ") + why];
    }
    std::string text = ToUtf8(unit.text);
    // A unit file that ends without a newline would otherwise differ from the editor's text by
    // that newline alone and count as rewritten.
    if (!text.empty() && text.back() != '\n') text += '\n';
    ++units;
    // An unchanged unit counts as a sample unit but not as a rewritten one, and is not compiled a
    // second time.
    if (Text() == text) continue;
    const test::EditedUnitResult edited =
        test::CompileEditedUnit(unit.folder, unit.name, text, Text(), unit.includeDir);
    if (!edited.notChecked.empty()) {
      ++skipped["not checked: " + edited.notChecked];
      continue;
    }
    // Counted only once the compiler has given a verdict, so the closing check on this tally (more
    // than 150 for a sample of 300) cannot be met by units that were never checked.
    ++changed;
    ASSERT_FALSE(edited.ppu.empty()) << unit.name << " no longer compiles after Format Uses\n"
                                     << edited.output << "\n"
                                     << Text();
    EXPECT_EQ(test::PpuInterfaceChecksum(edited.ppu), test::PpuInterfaceChecksum(unit.ppu)) << unit.name;
  }
  EXPECT_GE(units, kSampleUnits) << "not enough sample units compile";
  EXPECT_GT(changed, kSampleUnits / 2) << "too few clauses were rewritten to check the formatter";
  std::string report;
  for (const auto& [reason, count] : skipped) report += "\n  " + reason + ": " + std::to_string(count);
  std::cout << units << " units, " << clauses << " clauses, " << changed << " rewritten and compiled" << report << "\n";
}

// A tree of dotted units: Sys.Alpha, Sys.Beta and Gui.Forms, and a unit that
// names them by their short names.
TEST_F(UsesClausesFpcTest, NormalisedScopeNamesCompileWithoutTheNamespaceOption) {
  if (test::FindProgram("fpc").empty()) QOR_SKIP_MISSING() << "fpc is not installed";
  const std::string lib = dir_.File("lib");
  std::filesystem::create_directories(lib);
  for (const char* name : {"Sys.Alpha", "Sys.Beta", "Gui.Forms"}) {
    // Each prefix is three letters and a dot, so substr(4) leaves the short name: Sys.Alpha
    // declares XAlpha, Gui.Forms declares XForms.
    test::WriteBytes(lib + "/" + name + ".pas", std::string("unit ") + name + ";\ninterface\nconst X" +
                                                    std::string(name).substr(4) + " = 1;\nimplementation\nend.\n");
  }
  // The second text names Sys.Alpha twice; the normaliser keeps one.
  const std::string usesText = "unit Main;\ninterface\nuses Alpha, Forms, Beta, Sys.Alpha;\nimplementation\nend.\n";
  std::string output;
  const std::string out = dir_.File("out");
  std::filesystem::create_directories(out);
  test::WriteBytes(dir_.File("Main.pas"), usesText);
  const std::string original = "unit Main;\ninterface\nuses Alpha, Forms, Beta;\nimplementation\nend.\n";
  test::WriteBytes(dir_.File("Main.pas"), original);
  // The control for this test: the short names compile with -FN for both scopes and fail without
  // it. If they compiled either way, the last check would prove nothing about the formatter.
  ASSERT_EQ(test::CompileWithFpc(out, dir_.File("Main.pas"), {"-Fu" + lib, "-FNSys", "-FNGui"}, &output), 0) << output;
  ASSERT_NE(test::CompileWithFpc(out, dir_.File("Main.pas"), {"-Fu" + lib}, &output), 0)
      << "the short names must need the namespace option";

  PascalSortingOptions()->SetGroupAndSortUsesClause(true);
  class Environment : public TUsesClauseEnvironment {
   public:
    explicit Environment(String folder) : folder_(std::move(folder)) {}
    bool HasActiveProject() const override { return true; }
    String ProjectOption(const String& name) const override {
      if (name == u"DCC_Namespace") return u"Sys;Gui";
      if (name == u"DCC_UnitSearchPath") return folder_;
      return String();
    }
    String LibraryPath() const override { return String(); }
    String ExpandMacros(const String& text) const override { return text; }
    String Framework() const override { return String(); }

   private:
    String folder_;
  } environment(FromUtf8(lib));
  // The scope is given a pointer, so the environment is declared first and outlives it.
  TUsesClauseEnvironmentScope scope(&environment);
  // Both texts must end as the same clause: in the second, Alpha resolves to Sys.Alpha and meets
  // the entry already spelled that way.
  for (const std::string& text : {original, usesText}) {
    Load(FromUtf8(text));
    editor_->FormatUsesClauses(TEntityList{editor_->FindUsesClause(true)}, false);
    EXPECT_EQ(Lines()[2], "uses");
    EXPECT_EQ(Lines()[3], "  Sys.Alpha, Sys.Beta,");
    EXPECT_EQ(Lines()[4], "  Gui.Forms;");
    test::WriteBytes(dir_.File("Main.pas"), Text());
    EXPECT_EQ(test::CompileWithFpc(out, dir_.File("Main.pas"), {"-Fu" + lib}, &output), 0) << output << Text();
  }
}

}  // namespace
}  // namespace qor
