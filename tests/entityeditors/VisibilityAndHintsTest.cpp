/*
 * Drives the controls of the entity dialogs on a live form and checks what a user would see:
 * captions, items, positions and hints. The fixture fixes the process-wide Pascal mode before a
 * control is made, because the visibility lists are drawn from it and can follow it when it
 * changes. Popups and modal dialogs are answered by a TScriptedDriver, which has to be alive
 * before the call that opens them. Expected pixel values follow from the bounds passed to Make, so
 * a change of those bounds means working the numbers out again.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "codemodel/language/CSharpLanguage.h"
#include "codemodel/language/PascalLanguage.h"
#include "codemodel/language/SourceLanguage.h"
#include "entityeditors/controls/CollapsibleGroups.h"
#include "entityeditors/controls/HintDirectives.h"
#include "entityeditors/controls/VisibilitySelectors.h"
#include "platform/os/MainLoop.h"
#include "platform/ui/controls/Forms.h"
#include "platform/ui/dialogs/ScriptedDriver.h"
#include "tests/support/TestSupport.h"
#include "tests/support/WidgetSupport.h"

namespace qor {
namespace {

using test::Make;

std::string U8(const String& s) { return ToUtf8(s); }

// The order matters at both ends. The mode found at the start is put back at the end, so a test
// may switch modes without affecting the next one. The destructor deletes the form first, while
// the images, the languages and app_ that its controls may use still exist.
class EntityWidgetsTest : public ::testing::Test {
 protected:
  EntityWidgetsTest() {
    mode_ = DelphiLanguageMode();
    InitSourceLanguages();
    SetDelphiLanguageMode(dlmDelphi10_1Win32);
    form_ = CreateForm<TForm>(&app_);
    form_->SetName(u"EntityDialog");
    form_->SetBounds(100, 100, 400, 400);
    form_->SetClientHeight(360);
    form_->Show();
  }
  ~EntityWidgetsTest() override {
    delete form_;
    FreeCollapseImages();
    DoneSourceLanguages();
    SetDelphiLanguageMode(mode_);
  }

  // Only the comma separates the entries, as keywords such as "strict private" hold blanks
  // themselves.
  static std::string Items(const TStrings& items) {
    std::string s;
    for (int i = 0; i < items.Count(); ++i) s += (i ? "," : "") + U8(items.Get(i));
    return s;
  }

  TDelphiLanguageMode mode_;
  // Declared before app_, so it is built first and destroyed last.
  TMainLoop loop_;
  TApplication app_;
  TForm* form_;
};

// ---- visibility choosers ------------------------------------------------------------------

TEST_F(EntityWidgetsTest, TheSelectorFollowsTheLanguageAndKeepsTheNearestVisibility) {
  auto* selector = Make<TVisibilitySelector>(form_, form_, u"VisibilitySel", 8, 8, 200, 120);
  selector->RebuildItems();
  EXPECT_EQ(U8(selector->Caption()), "Visibility");
  EXPECT_EQ(selector->Columns(), 2);
  EXPECT_EQ(Items(selector->Items()),
            "default,strict private,private,strict protected,protected,public,published,automated");
  // The language switch converts the selected value to one that C# has. Published and automated
  // have no C# item and become public; Pascal's private becomes internal, while strict private
  // becomes C#'s private.
  const struct {
    TVisibility pascal;
    TVisibility csharp;
    const char* csharpKeyword;
  } cases[] = {
      {scPublished, scPublic, "public"},
      {scStrictPrivate, kCSPrivate, "private"},
      {scPrivate, kCSInternal, "internal"},
      {scAutomated, scPublic, "public"},
  };
  for (const auto& c : cases) {
    // Back to Pascal first, since the pass before left the selector in C# and c.pascal has to be
    // set as a Pascal visibility.
    selector->SetLanguage(PascalLanguage());
    selector->SetVisibility(c.pascal);
    EXPECT_EQ(selector->GetVisibility(), c.pascal);
    selector->SetLanguage(CSharpLanguage());
    EXPECT_EQ(Items(selector->Items()), "default,private,internal,protected,protected internal,public");
    EXPECT_EQ(selector->GetVisibility(), c.csharp) << U8(VisibilityName(c.pascal));
    EXPECT_EQ(U8(selector->Items().Get(selector->ItemIndex())), c.csharpKeyword);
  }
  // A Pascal mode without the strict visibilities rebuilds through the observer.
  selector->SetLanguage(PascalLanguage());
  selector->SetVisibility(scStrictProtected);
  // No RebuildItems call follows: the mode change alone has to drop the two strict entries, and
  // the selected strict protected falls back to protected.
  SetDelphiLanguageMode(dlmDelphi7Win32);
  EXPECT_EQ(Items(selector->Items()), "default,private,protected,public,published,automated");
  EXPECT_EQ(selector->GetVisibility(), scProtected);
  // Enabled visibilities disable the other buttons.
  selector->SetEnabledVisibilities(TVisibilities{scPublic, scPrivate});
  std::string enabled;
  for (int i = 0; i < selector->ButtonCount(); ++i) enabled += selector->Buttons(i)->Enabled() ? "1" : "0";
  // One digit per button in item order. Private is at index 1 and public at index 3 of the six,
  // which gives 010100.
  EXPECT_EQ(enabled, "010100");
}

TEST_F(EntityWidgetsTest, TheSecondColumnWidensForLongKeywords) {
  // The columns share the width less 10, so at 160 both start from H = 75. The keyword needs 12
  // more: the first column shrinks to 75 - 12 = 63, the second grows to 75 + 12 = 87 and starts at
  // 8 + 63 = 71. The right edge stays at 71 + 87 = 158. With C# at 200 the same sums give 95 - 55
  // = 40, 95 + 55 = 150 and a left of 48.
  const struct {
    int width;
    bool csharp;
    int firstWidth;  // of the first column's buttons
    int secondLeft;  // of the second column's buttons
    int secondWidth;
  } cases[] = {
      {200, false, 95, 103, 95},  // "published" fits: unchanged
      {160, false, 63, 71, 87},   // H 75, Extra 12
      {200, true, 40, 48, 150},   // "protected internal": H 95, Extra 55
  };
  for (const auto& c : cases) {
    auto* selector = Make<TVisibilitySelector>(form_, form_, u"", 8, 8, c.width, 120);
    selector->SetLanguage(c.csharp ? static_cast<TSourceLanguage*>(CSharpLanguage()) : nullptr);
    selector->RebuildItems();
    selector->ArrangeColumns();
    // Buttons fill the first column before the second. Six C# buttons give (6 + 1) / 2 = 3, so
    // "protected" heads the second column.
    const int second = (selector->ButtonCount() + 1) / 2;
    EXPECT_EQ(selector->Buttons(0)->Width(), c.firstWidth) << c.width << c.csharp;
    EXPECT_EQ(selector->Buttons(second)->Left(), c.secondLeft) << c.width << c.csharp;
    EXPECT_EQ(selector->Buttons(second)->Width(), c.secondWidth) << c.width << c.csharp;
    delete selector;
  }
}

TEST_F(EntityWidgetsTest, TheComboKeepsAnAdjustedNeighbourOfItsEnabledSet) {
  auto* combo = Make<TVisibilityCombo>(form_, form_, u"VisibilityCombo", 8, 8, 60, 21);
  EXPECT_EQ(combo->Style(), TComboBoxStyle::csDropDownList);
  EXPECT_EQ(combo->EnabledVisibilities(), kAllVisibilities);
  EXPECT_EQ(combo->GetVisibility(), scDefault) << "nothing selected";
  combo->SetVisibility(scProtected);
  EXPECT_EQ(U8(combo->Text()), "protected");
  // Protected is no longer offered; the selection moves to the more restricted private and not up
  // to public.
  combo->SetEnabledVisibilities(TVisibilities{scPrivate, scPublic, scPublished});
  EXPECT_EQ(Items(combo->Items()), "private,public,published");
  EXPECT_EQ(combo->GetVisibility(), scPrivate);
  // C#: the enabled set meets the language's.
  combo->SetLanguage(CSharpLanguage());
  // Of the enabled three, private appears as internal, public stays and published has no C# item.
  EXPECT_EQ(Items(combo->Items()), "internal,public");
  EXPECT_EQ(combo->GetVisibility(), kCSInternal);
  // Tracking the Pascal mode only while asked to.
  combo->SetLanguage(PascalLanguage());
  combo->SetEnabledVisibilities(kAllVisibilities);
  combo->SetTrackLanguageChanges(false);
  SetDelphiLanguageMode(dlmDelphi7Win32);
  // With tracking off the list keeps its eight entries, though the mode now lacks the strict ones.
  EXPECT_EQ(combo->Items().Count(), 8);
  combo->SetTrackLanguageChanges(true);
  // The mode is still Delphi 7 from the step above, so it is first moved away and then back to
  // give the combo a real change to follow. Eight entries less the two strict ones leave 6.
  SetDelphiLanguageMode(dlmDelphi10_1Win32);
  SetDelphiLanguageMode(dlmDelphi7Win32);
  EXPECT_EQ(combo->Items().Count(), 6);
  // Opening widens the list to its widest item.
  combo->SetLanguage(CSharpLanguage());
  combo->SetDroppedDown(true);
  EXPECT_GE(combo->DropDownWidth(), combo->Canvas().TextWidth(u"protected internal"));
  EXPECT_GT(combo->DropDownWidth(), combo->Width());
}

// ---- collapsible groups ---------------------------------------------------------------------

TEST_F(EntityWidgetsTest, FoldingAGroupShrinksTheDialogAndShowsTheExpandButton) {
  // The box covers 100 to 220 in a client height of 360. One button sits above it and one below,
  // both anchored to the bottom, yet only the lower one may move when the form shrinks.
  auto* box = Make<TGroupBox>(form_, form_, u"OptionsBox", 8, 100, 300, 120);
  box->SetCaption(u"&Options");
  auto* above = Make<TButton>(form_, form_, u"AboveBtn", 8, 60, 75, 25);
  above->SetAnchors(akLeft | akBottom);
  auto* below = Make<TButton>(form_, form_, u"OKBtn", 8, 320, 75, 25);
  below->SetAnchors(akLeft | akBottom);
  MakeCollapsible(*box);
  MakeCollapsible(*box);  // once only
  ASSERT_TRUE(IsCollapsible(*box));
  EXPECT_EQ(U8(box->Caption()), "");
  TCollapseBtn* expand = FindExpandButton(*box);
  ASSERT_NE(expand, nullptr);
  EXPECT_EQ(expand->Parent(), form_);
  EXPECT_FALSE(expand->Visible());
  EXPECT_EQ(U8(expand->Hint()), "@Expand|Expand Options");
  EXPECT_EQ(expand->Left(), 14);
  EXPECT_EQ(expand->Top(), 99);
  EXPECT_EQ(expand->Width(), form_->Canvas().TextWidth(u"Options") + 2 + 32);
  TCollapseBtn* collapse = nullptr;
  // Each pass overwrites the result, so collapse ends as the last child of the box, or null if
  // that child is of another type.
  for (int i = 0; i < box->ControlCount(); ++i) collapse = dynamic_cast<TCollapseBtn*>(box->Controls(i));
  ASSERT_NE(collapse, nullptr);
  EXPECT_EQ(U8(collapse->Hint()), "@Collapse|Collapse Options");
  EXPECT_EQ(collapse->ImageIndex(), kCollapseGlyph);
  EXPECT_EQ(expand->ImageIndex(), kExpandGlyph);

  const int height = form_->ClientHeight();
  collapse->Click();
  EXPECT_FALSE(box->Visible());
  // The box is 120 high and the form loses 100, so 20 stay where it was for the expand button.
  EXPECT_EQ(form_->ClientHeight(), height - 100);
  EXPECT_TRUE(expand->Visible());
  EXPECT_EQ(expand->Top(), 99) << "pinned while the form shrank";
  EXPECT_EQ(above->Top(), 60);
  EXPECT_EQ(below->Top(), 220) << "moves with the bottom edge";
  EXPECT_EQ(expand->Anchors(), akLeft | akBottom) << "anchors restored";
  expand->Click();
  EXPECT_TRUE(box->Visible());
  EXPECT_EQ(form_->ClientHeight(), height);
  EXPECT_FALSE(expand->Visible());
  EXPECT_EQ(below->Top(), 320);
  EXPECT_EQ(CollapseImages().Count(), 4);
}

// ---- the drop popup ---------------------------------------------------------------------------

TEST_F(EntityWidgetsTest, ChoosingADropOption) {
  // A value that no option carries, so an untouched result can be told from a chosen one.
  int value = -7;
  TDropHandlerOptions options;
  EXPECT_FALSE(ChooseDropOption(options, value));
  AddDropOptionEx(u"Move here", 3, false, options);
  EXPECT_FALSE(ChooseDropOption(options, value)) << "a single disabled option is not performed";
  options.clear();
  AddDropOption(u"Move here", 3, options);
  // No driver is alive here, so a single enabled option has to be taken without opening a popup.
  EXPECT_TRUE(ChooseDropOption(options, value));
  EXPECT_EQ(value, 3);
  AddDropOption(u"Copy here", 4, options);
  AddDropOptionEx(u"Link here", 5, false, options);
  // The popup opens at the cursor, so a known position is set to compare with the recorded one.
  Screen()->SetCursorPos(TPoint{300, 200});
  {
    // Each driver lives in its own block, so one script is finished before the next begins.
    TScriptedDriver driver(u"popup Copy here\n");
    EXPECT_TRUE(ChooseDropOption(options, value));
    EXPECT_EQ(value, 4);
    ASSERT_EQ(driver.Popups().size(), 1u);
    EXPECT_EQ(driver.Popups()[0].x, 300);
    EXPECT_EQ(driver.Popups()[0].y, 200);
  }
  {
    value = -7;
    TScriptedDriver driver(u"dismiss\n");
    EXPECT_FALSE(ChooseDropOption(options, value));
    EXPECT_EQ(value, -7);
  }
  {
    TScriptedDriver driver(u"popup Link here\n");
    EXPECT_ANY_THROW(ChooseDropOption(options, value)) << "a disabled item cannot be chosen";
  }
}

// ---- hint directives ---------------------------------------------------------------------------

TEST_F(EntityWidgetsTest, TheHintNamesTheCurrentAndTheAvailableDirectives) {
  // The message appears only behind deprecated: "unused" is passed with platform and experimental
  // and must not show up.
  const struct {
    THintDirectives set;
    const Char* message;
    const char* current;
  } cases[] = {
      {THintDirectives{}, u"", "[]"},
      {THintDirectives{hdDeprecated, hdLibrary}, u"'Use Other'", "[deprecated 'Use Other', library]"},
      {THintDirectives{hdPlatform, hdExperimental}, u"unused", "[platform, experimental]"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(U8(HintDirsHintText(c.set, c.message)),
              std::string("Current: ") + c.current + "\rAvailable: [deprecated, platform, library, experimental]");
  }
  auto* button = new THintDirsButton(form_);
  EXPECT_EQ(U8(button->Name()), "HintDirsBtn");
  EXPECT_EQ(U8(button->Caption()), "Hint Directives...");
  EXPECT_EQ(button->Width(), 101);
  EXPECT_EQ(button->Height(), 21);
  EXPECT_NE(U8(button->Hint()).find("Current: []"), std::string::npos);
  EXPECT_EQ(U8((new THintDirsButton(form_))->Name()), "") << "the name is taken once";
  button->SetFlat(true);
  // Setting the property has no effect on this button.
  EXPECT_FALSE(button->Flat());
}

TEST_F(EntityWidgetsTest, ThePickerOpensBelowTheButtonInsideTheWorkArea) {
  // Two monitors side by side. The second rectangle of each is its work area, which leaves out 30
  // pixels at the bottom of the first and at the top of the second.
  Screen()->SetMonitors({TMonitor{TRect{0, 0, 1024, 768}, TRect{0, 0, 1024, 738}, true},
                         TMonitor{TRect{1024, 0, 2048, 768}, TRect{1024, 30, 2048, 768}, false}});
  // The picker is 220 by 180. From 1000 it would pass the edge at 1024, so X becomes 804; from 700
  // it would pass 738, so Y becomes 558. The point -50, -50 lies on no monitor and is brought to
  // the corner of the first work area.
  const struct {
    TPoint point;
    TPoint place;
  } cases[] = {
      {{100, 100}, {100, 100}},       {{1000, 100}, {1024 - 220, 100}},  // near the right edge: shifted left
      {{100, 700}, {100, 738 - 180}},                                    // near the bottom: shifted up
      {{1100, 5}, {1100, 30}},                                           // the second monitor's work area
      {{-50, -50}, {0, 0}},
  };
  for (const auto& c : cases) {
    const TPoint p = HintDirsFormPlace(c.point, 220, 180);
    EXPECT_EQ(p.X, c.place.X) << c.point.X << "," << c.point.Y;
    EXPECT_EQ(p.Y, c.place.Y) << c.point.X << "," << c.point.Y;
  }
  // The screen outlives the test, so the made-up monitors are taken back.
  Screen()->SetMonitors({});
}

TEST_F(EntityWidgetsTest, OkTakesTheBoxesAndTheMessageAndCancelChangesNothing) {
  auto* button = Make<THintDirsButton>(form_, form_, u"HintDirsBtn", 8, 8, 101, 21);
  button->SetDirectives(THintDirectives{hdDeprecated});
  button->SetMessage(u"'Gone'");
  {
    // Unchecking deprecated disables the message but keeps it.
    TScriptedDriver driver(u"click DeprecatedBox\nclick PlatformBox\nclick OKBtn\n");
    // Click runs the dialog, and the script works its controls before Click returns.
    button->Click();
  }
  EXPECT_EQ(button->Directives(), THintDirectives{hdPlatform});
  EXPECT_EQ(U8(button->Message()), "'Gone'");
  EXPECT_NE(U8(button->Hint()).find("Current: [platform]"), std::string::npos);
  {
    TScriptedDriver driver(u"click LibraryBox\nclick CancelBtn\n");
    button->Click();
  }
  // Cancel drops the checked library box, so the set from the OK before it remains.
  EXPECT_EQ(button->Directives(), THintDirectives{hdPlatform});
  // Both are in and out: they fill the dialog at the start and take its result on OK.
  THintDirectives set{hdExperimental};
  String message;
  {
    TScriptedDriver driver(u"click DeprecatedBox\ntype DeprecatedInfoEdit 'Use New'\nclick OKBtn\n");
    EXPECT_TRUE(ExecuteHintDirsDialog(set, message, nullptr));
  }
  EXPECT_EQ(set, (THintDirectives{hdDeprecated, hdExperimental}));
  EXPECT_EQ(U8(message), "'Use New'");
  {
    // The message edit is disabled while deprecated is unchecked.
    TScriptedDriver driver(u"click DeprecatedBox\ntype DeprecatedInfoEdit x\nclick OKBtn\n");
    // The set holds deprecated from the block above, so the click unchecks it, the edit becomes
    // disabled and typing into it throws. Without that block the same click would check the box
    // instead.
    EXPECT_ANY_THROW(static_cast<void>(ExecuteHintDirsDialog(set, message, nullptr)));
  }
}

}  // namespace
}  // namespace qor
