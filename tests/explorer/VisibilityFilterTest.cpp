// The visibility filter controller's set algebra in both languages.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "codemodel/language/PascalLanguage.h"
#include "codemodel/language/SourceLanguage.h"
#include "explorer/filters/VisibilityFilter.h"
#include "platform/rtl/system/Exceptions.h"

namespace qor {
namespace {

constexpr auto kPascal = TSourceLanguageKind::lanPascal;
constexpr auto kCSharp = TSourceLanguageKind::lanCSharp;

class VisibilityFilterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitSourceLanguages();
    filter_ = std::make_unique<TVisibilityFilterController>(nullptr);
    filter_->OnChange = [this](TObject*) { ++changes_; };
  }
  void TearDown() override {
    filter_.reset();
    DoneSourceLanguages();
  }
  // Checks the slots whose letter in pattern is 'x' ("x.xxx").
  void Check(const char* pattern) {
    for (int i = 0; i < kVisibilityFilterSlots; ++i) filter_->GetAction(i)->SetChecked(pattern[i] == 'x');
  }
  std::string Checked() const {
    std::string out;
    for (int i = 0; i < kVisibilityFilterSlots; ++i) out += filter_->GetAction(i)->Checked() ? 'x' : '.';
    return out;
  }
  std::string Shown() const {
    std::string out;
    for (int i = 0; i < kVisibilityFilterSlots; ++i) out += filter_->GetAction(i)->Visible() ? 'x' : '.';
    return out;
  }

  std::unique_ptr<TVisibilityFilterController> filter_;
  int changes_ = 0;
};

TEST_F(VisibilityFilterTest, FilterOfTheCheckedActions) {
  // Bits: 0 default, 1 strict private / C# private, 2 private / internal,
  // 3 strict protected / protected, 4 protected / protected internal,
  // 5 public, 6 published, 7 automated.
  const struct {
    TSourceLanguageKind language;
    const char* checked;
    uint8_t allowed;
    uint8_t filter;
  } cases[] = {
      {kPascal, "xxxxx", 0xFF, 0xFF}, {kPascal, "x.xxx", 0xFF, 0xF9},  // private hides strict private too
      {kPascal, "xx.xx", 0xFF, 0xE7},                                  // protected and strict protected
      {kPascal, "xxxx.", 0xFF, 0xBF}, {kPascal, "xxxx.", 0x3F, 0xFF},  // published is not allowed: never filtered out
      {kPascal, ".....", 0xFF, 0x80},                                  // automated always
      {kPascal, ".....", 0x3F, 0xC0}, {kCSharp, "xxxxx", 0x3F, 0xFF}, {kCSharp, "x.xxx", 0x3F, 0xFD},  // private
      {kCSharp, "xx.xx", 0x3F, 0xFB},  // internal: protected still adds protected internal
      {kCSharp, "xx..x", 0x3F, 0xE3},  // neither internal nor protected
      {kCSharp, ".....", 0x3F, 0xC0},
  };
  for (const auto& c : cases) {
    filter_->SetLanguage(c.language);
    filter_->SetAllowed(TVisibilities::FromBits(c.allowed));
    Check(c.checked);
    EXPECT_EQ(int(filter_->GetFilter().ToBits()), int(c.filter)) << int(c.language) << " " << c.checked;
  }
}

TEST_F(VisibilityFilterTest, SetFilterChecksTheSlotsOnce) {
  const struct {
    TSourceLanguageKind language;
    uint8_t set;
    const char* checked;
  } cases[] = {
      {kPascal, 0x02, ".x..."},  // strict private brings private
      {kPascal, 0x08, "..x.."},  // strict protected brings protected
      {kPascal, 0x61, "x..xx"}, {kPascal, 0x00, "....."},
      {kCSharp, 0x10, "....."},  // protected internal alone has no slot
      {kCSharp, 0x28, "...xx"}, {kCSharp, 0x3F, "xxxxx"},
  };
  for (const auto& c : cases) {
    filter_->SetLanguage(c.language);
    Check("xxxxx");
    changes_ = 0;
    filter_->SetFilter(TVisibilities::FromBits(c.set));
    EXPECT_EQ(Checked(), c.checked) << int(c.set);
    EXPECT_EQ(changes_, std::string(c.checked) == "xxxxx" ? 0 : 1) << int(c.set);
  }
  // Inside an update the change is told once, at the end.
  filter_->BeginUpdate();
  filter_->SetFilter({});
  filter_->SetFilter({scPublic});
  EXPECT_EQ(changes_, 0);
  filter_->EndUpdate();
  EXPECT_EQ(changes_, 1);
  filter_->SetFilter({scPublic});
  EXPECT_EQ(changes_, 1);
}

TEST_F(VisibilityFilterTest, AllowedVisibilitiesShowTheirActions) {
  EXPECT_EQ(int(filter_->GetAllowed().ToBits()), int(PascalLanguage()->GetVisibilities().ToBits()));
  filter_->SetAllowed({scPrivate, scPublic});
  EXPECT_EQ(int(filter_->GetAllowed().ToBits()), 0x26);  // completed by strict private
  EXPECT_EQ(Shown(), ".x.x.");
  filter_->SetLanguage(kCSharp);
  filter_->SetAllowed({kCSProtected, kCSPublic});
  EXPECT_EQ(int(filter_->GetAllowed().ToBits()), 0x28);  // C# sets are taken as they are
  EXPECT_EQ(Shown(), "...xx");
}

TEST_F(VisibilityFilterTest, ALanguageSwitchKeepsTheUncheckedVisibilities) {
  EXPECT_EQ(ToUtf8(filter_->GetAction(1)->Caption()), "Show private visibility");
  EXPECT_EQ(filter_->GetAction(4)->ImageIndex(), 20);
  Check("xxx.x");  // public unchecked
  filter_->SetLanguage(kCSharp);
  EXPECT_EQ(Checked(), "xxxx.");  // public is the fifth slot in C#
  EXPECT_EQ(ToUtf8(filter_->GetAction(2)->Caption()), "Show internal visibility");
  EXPECT_EQ(filter_->GetAction(4)->ImageIndex(), 70);
  EXPECT_EQ(ToUtf8(filter_->GetAction(3)->Hint()),
            "@Show protected visibility|Show protected visibility or Ctrl+Shift+Click to show all "
            "visibilities.\\N\\NPopup menu contains all visibility filters\\NFilter bar can be customized to show all "
            "filters.");
  // Back in Pascal, public is still unchecked; published, which C# has
  // no slot for, comes back unchecked while the allowed set holds it.
  filter_->SetLanguage(kPascal);
  EXPECT_EQ(Checked(), "xxx..");
  EXPECT_EQ(filter_->SlotVisibility(4), scPublished);
  EXPECT_THROW(filter_->GetAction(5), EListError);
}

TEST_F(VisibilityFilterTest, ClicksReportUnlessUpdatingAndEnabledReachesAllActions) {
  TAction* action = filter_->GetAction(3);
  action->SetAutoCheck(true);
  action->Execute();
  EXPECT_FALSE(action->Checked());
  EXPECT_EQ(changes_, 1);
  filter_->BeginUpdate();
  action->Execute();
  EXPECT_EQ(changes_, 1);
  filter_->EndUpdate();
  EXPECT_EQ(changes_, 1);  // a click inside an update is not a change of the update
  filter_->SetEnabled(false);
  for (int i = 0; i < kVisibilityFilterSlots; ++i) EXPECT_FALSE(filter_->GetAction(i)->Enabled());
  EXPECT_FALSE(filter_->Enabled());
}

}  // namespace
}  // namespace qor
