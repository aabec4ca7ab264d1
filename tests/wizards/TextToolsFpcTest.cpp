// The whole-module text wizards over real Free Pascal units: each unit of
// the sample that compiles alone has its reserved words recased (only the
// case of its bytes may change), then its white space untabified, trimmed
// and tabified, and must compile with fpc after each stage. Where a unit
// indents with tabs only (a run of tabs, then fewer blanks than a tab
// holds), Untabify then Tabify must give back its bytes. The sample's
// units indent with blanks, so each unit is also taken as Tabify writes it
// (a unit indented with tabs only, compiled in the second stage) and must
// come back from Untabify then Tabify byte for byte.
#include <gtest/gtest.h>

#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "editing/tools/ModuleEditorWizards.h"
#include "platform/rtl/system/SysUtils.h"
#include "platform/rtl/text/String.h"
#include "tests/editing/PascalEditorFixture.h"
#include "tests/support/FpcUnitSample.h"
#include "tests/support/TestSupport.h"
#include "wizards/texttools/ReservedWordStyle.h"
#include "wizards/texttools/TextWizards.h"

namespace qor {
namespace {

constexpr size_t kSampleUnits = test::SampleSize(100);
constexpr int kTabWidth = 2;

// Every line's leading white space is tabs, then fewer than kTabWidth
// blanks; a line of white space only is empty; the last line holds code.
bool IndentsWithTabsOnly(const std::string& text) {
  size_t start = 0;
  bool lastBlank = true;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, end - start);
    start = end + 1;
    size_t i = 0;
    while (i < line.size() && line[i] == '\t') ++i;
    size_t blanks = 0;
    while (i + blanks < line.size() && line[i + blanks] == ' ') ++blanks;
    const size_t body = i + blanks;
    const bool blank = line.find_first_not_of(" \t") == std::string::npos;
    if (blank && !line.empty()) return false;
    if (!blank && (blanks >= static_cast<size_t>(kTabWidth) || (body < line.size() && line[body] <= ' '))) {
      return false;
    }
    lastBlank = blank;
  }
  return !lastBlank;
}

class TextToolsFpcTest : public test::PascalEditorTest {
 protected:
  void SetUp() override {
    test::PascalEditorTest::SetUp();
    RegisterTextWizards();
    ResetResWordFmtOptions();
    ResWordFmtOptions().SetDontAskMeAgain(true);
    ResWordFmtOptions().SetReservedWordStyle(TReservedWordStyle::rwsUpper);
    options_.SetBlockIndention(kTabWidth);
  }
  void TearDown() override {
    UnregisterTextWizards();
    ResetResWordFmtOptions();
    test::PascalEditorTest::TearDown();
  }
  void Run(const String& text, std::initializer_list<const Char*> wizards) {
    Load(text);
    for (const Char* wizard : wizards) RunWizardByName(*editor_, wizard);
  }

  test::TempDir dir_;
};

TEST_F(TextToolsFpcTest, UnitsKeepCompilingAndTabsComeBack) {
  std::vector<std::string> candidates;
  if (const std::string missing = test::FpcSampleMissing(candidates); !missing.empty()) QOR_SKIP_MISSING() << missing;
  size_t units = 0;
  size_t recased = 0;
  size_t respaced = 0;
  size_t roundTrips = 0;
  size_t tabbedRoundTrips = 0;
  std::map<std::string, int> notChecked;
  test::SampleUnit unit;
  for (size_t next = 0; units < kSampleUnits && test::NextCompilingSampleUnit(candidates, next, dir_, unit);) {
    const std::string original = ToUtf8(unit.text) + (ToUtf8(unit.text).ends_with("\n") ? "" : "\n");
    ++units;
    Run(FromUtf8(original), {TFormatReservedWordsWizard::kClassName});
    const std::string formatted = Text();
    EXPECT_EQ(ToUtf8(AnsiLowerCase(FromUtf8(formatted))), ToUtf8(AnsiLowerCase(FromUtf8(original))))
        << unit.name << ": more than the case changed";
    if (formatted != original) {
      ++recased;
      const test::EditedUnitResult edited =
          test::CompileEditedUnit(unit.folder + "-case", unit.name, original, formatted, unit.includeDir);
      if (!edited.notChecked.empty()) {
        ++notChecked["reserved words: " + edited.notChecked];
      } else {
        EXPECT_FALSE(edited.ppu.empty()) << unit.name << " no longer compiles with its reserved words recased\n"
                                         << edited.output;
      }
    }
    Run(FromUtf8(original),
        {TExpandTabsWizard::kClassName, TTrimWhiteSpaceWizard::kClassName, TOptimalFillTabsWizard::kClassName});
    const std::string spaced = Text();
    if (spaced != original) {
      ++respaced;
      const test::EditedUnitResult edited =
          test::CompileEditedUnit(unit.folder + "-space", unit.name, original, spaced, unit.includeDir);
      if (!edited.notChecked.empty()) {
        ++notChecked["white space: " + edited.notChecked];
      } else {
        EXPECT_FALSE(edited.ppu.empty()) << unit.name << " no longer compiles after Untabify, Trim and Tabify\n"
                                         << edited.output;
      }
    }
    Run(FromUtf8(original), {TOptimalFillTabsWizard::kClassName});
    const std::string tabbed = Text();
    EXPECT_TRUE(IndentsWithTabsOnly(tabbed)) << unit.name << ": Tabify left blanks that fill a tab";
    for (const std::string* text : {&original, &tabbed}) {
      if (!IndentsWithTabsOnly(*text)) continue;
      Run(FromUtf8(*text), {TExpandTabsWizard::kClassName, TOptimalFillTabsWizard::kClassName});
      EXPECT_EQ(Text(), *text) << unit.name << ": Untabify then Tabify changed the bytes";
      ++(text == &original ? roundTrips : tabbedRoundTrips);
    }
  }
  EXPECT_GE(units, kSampleUnits);
  EXPECT_GT(recased, 0u);
  EXPECT_GT(respaced, 0u);
  EXPECT_EQ(tabbedRoundTrips, units);
  std::cout << units << " units: " << recased << " recased, " << respaced << " with white space changed; " << roundTrips
            << " indented with tabs only as they stand and " << tabbedRoundTrips
            << " as Tabify writes them came back byte for byte; not checked:" << test::CountsText(notChecked) << "\n";
}

}  // namespace
}  // namespace qor
