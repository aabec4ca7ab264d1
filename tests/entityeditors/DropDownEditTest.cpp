#include "entityeditors/edits/DropDownEdit.h"

#include <gtest/gtest.h>

#include <vector>

#include "codemodel/language/SourceLanguage.h"
#include "entityeditors/edits/TypeNames.h"
#include "foundation/forms/DefocusTracker.h"
#include "platform/os/MainLoop.h"
#include "platform/ui/controls/EventFilter.h"
#include "platform/ui/controls/Forms.h"
#include "tests/support/TestSupport.h"
#include "tests/support/WidgetSupport.h"

namespace qor {
namespace {

using test::Make;

// ---- the text model ----------------------------------------------------------------

TEST(CompletionModelTest, TypedTextAndCompletion) {
  struct Case {
    const Char* text;
    int selStart, selEnd;
    const Char* typed;
  } cases[] = {
      {u"TStringList", 4, 11, u"TStr"},        // the completion is selected
      {u"TStringList", 4, 8, u"TStringList"},  // a selection inside the text
      {u"TStringList", 11, 11, u"TStringList"}, {u"", 0, 0, u""}, {u"TStringList", 0, 11, u""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TypedTextOf({c.text, c.selStart, c.selEnd}), c.typed) << ToUtf8(c.text) << " " << c.selStart;
  }
  // The typed characters keep their case.
  TEditSelection completed = CompletedText(u"tstr", u"TStringList");
  EXPECT_EQ(completed.text, u"tstringList");
  EXPECT_EQ(completed.selStart, 4);
  EXPECT_EQ(completed.selEnd, 11);
}

TEST(CompletionModelTest, CamelCaseWords) {
  struct Case {
    const Char* text;
    int selStart, selEnd;
    bool next;  // else previous
    int typedLength;
    bool moved;
    int newStart, newEnd;
  } cases[] = {
      // "TStr" completed to TStringList: Alt+Right takes "String", leaving "List".
      {u"TStringList", 4, 11, true, 4, true, 7, 11},
      // Alt+Left then gives back the whole word "String".
      {u"TStringList", 7, 11, false, 4, true, 1, 11},
      // The last word: the selection starts at the end, nothing more to take.
      {u"TStringList", 7, 11, true, 4, true, 11, 11},
      {u"TStringList", 11, 11, true, 4, false, 11, 11},
      // An empty selection at the end: Alt+Left selects nothing but moves to the word start.
      {u"TStringList", 11, 11, false, 4, true, 7, 7},
      // Without a capital before the selection everything after the typed part comes back.
      {u"integer", 5, 7, false, 3, true, 3, 7},
      {u"integer", 3, 7, false, 3, false, 3, 7},
      {u"integer", 5, 7, false, -1, false, 5, 7},
      {u"", 0, 0, true, -1, false, 0, 0},
      {u"", 0, 0, false, -1, false, 0, 0},
      {u"TStringList", 0, 11, false, 0, false, 0, 11},
  };
  for (const Case& c : cases) {
    TEditSelection edit{c.text, c.selStart, c.selEnd};
    bool moved = c.next ? SelectNextWordIn(edit) : SelectPreviousWordIn(edit, c.typedLength);
    EXPECT_EQ(moved, c.moved) << ToUtf8(c.text) << " " << c.selStart << " " << c.next;
    EXPECT_EQ(edit.selStart, c.newStart) << ToUtf8(c.text) << " " << c.selStart << " " << c.next;
    EXPECT_EQ(edit.selEnd, c.newEnd) << ToUtf8(c.text) << " " << c.selStart << " " << c.next;
  }
}

// ---- the control --------------------------------------------------------------------

class DropDownEditTest : public ::testing::Test {
 protected:
  DropDownEditTest() {
    InitSourceLanguages();
    InitTypeNameStores();
    TStringList& presets = TypePresets()->GetPresets(TSourceLanguageKind::lanPascal);
    presets.SetText(u"TStringList\r\nTList\r\nInteger\r\nTStrings\r\n");
    form_ = CreateForm<TForm>(&app_);
    form_->SetName(u"Editor");
    form_->SetBounds(100, 100, 400, 300);
    edit_ = Make<TTypeNameEdit>(form_, form_, u"TypeEdit", 8, 8, 200, 21);
    edit_->SetTabStop(true);
    other_ = Make<TButton>(form_, form_, u"OtherButton", 8, 60, 75, 25);
    other_->SetTabStop(true);
    other_->SetDefault(true);
    other_->OnClick = [this](TObject*) { ++defaultClicks_; };
    form_->Show();
    edit_->SetFocus();
  }
  ~DropDownEditTest() override {
    delete form_;
    DoneDefocusTracking();
    DoneTypeNameStores();
    DoneSourceLanguages();
  }
  TCustomForm* Active() { return Screen()->ActiveForm(); }
  void Type(StringView text) { Active()->TypeText(text); }
  void Key(TWord key, TShiftState shift = 0) { Active()->PressKey(key, shift); }

  test::HomeScope home_;
  TMainLoop loop_;
  TApplication app_;
  TForm* form_;
  TTypeNameEdit* edit_;
  TButton* other_;
  int defaultClicks_ = 0;
};

TEST_F(DropDownEditTest, TypingCompletesThePrefixAndWalksCamelCaseWords) {
  Type(u"TStr");
  EXPECT_EQ(edit_->Text(), u"TStringList");
  EXPECT_EQ(edit_->SelText(), u"ingList");
  EXPECT_TRUE(edit_->IsDroppedDown());
  Key(VK_RIGHT, ssAlt);
  EXPECT_EQ(edit_->SelText(), u"List");
  Key(VK_LEFT, ssAlt);
  EXPECT_EQ(edit_->SelText(), u"StringList");
  EXPECT_EQ(edit_->Text(), u"TStringList");
}

TEST_F(DropDownEditTest, APrefixThatNothingStartsWithIsTypedAsItIs) {
  Type(u"Stri");
  EXPECT_EQ(edit_->Text(), u"Stri");
  EXPECT_EQ(edit_->SelLength(), 0);
  EXPECT_EQ(edit_->CaretIndex(), 4);
}

TEST_F(DropDownEditTest, BackspaceRemovesExactlyTheCompletedPart) {
  Type(u"TStr");
  Key(VK_BACK);
  EXPECT_EQ(edit_->Text(), u"TStr");
  EXPECT_EQ(edit_->SelLength(), 0);
  Key(VK_BACK);
  EXPECT_EQ(edit_->Text(), u"TSt");
  // A code point outside the basic plane goes as a whole.
  edit_->SetText(u"T\U0001F600");
  edit_->SetSelStart(3);
  Key(VK_BACK);
  EXPECT_EQ(edit_->Text(), u"T");
}

TEST_F(DropDownEditTest, EnterWithTheListOpenAcceptsWithoutTheDefaultButton) {
  Type(u"tstr");
  ASSERT_TRUE(edit_->IsDroppedDown());
  EXPECT_EQ(edit_->Text(), u"tstringList");
  Key(VK_RETURN);
  EXPECT_FALSE(edit_->IsDroppedDown());
  EXPECT_TRUE(edit_->KeyHandled());
  EXPECT_EQ(edit_->Text(), u"TStringList");  // the completion's own spelling
  EXPECT_EQ(edit_->CaretIndex(), 11);
  EXPECT_EQ(defaultClicks_, 0);
  // The release of that Enter is swallowed.
  TWord up = VK_RETURN;
  edit_->KeyUp(up, 0);
  EXPECT_EQ(up, 0);
  // With the list closed Enter goes to the dialog.
  Key(VK_RETURN);
  EXPECT_EQ(defaultClicks_, 1);
  // Esc closes an open list the same way.
  edit_->Clear();
  Type(u"I");
  ASSERT_TRUE(edit_->IsDroppedDown());
  Key(VK_ESCAPE);
  EXPECT_FALSE(edit_->IsDroppedDown());
  EXPECT_EQ(edit_->Text(), u"Integer");
}

TEST_F(DropDownEditTest, ClicksAndActivationElsewhereCloseTheList) {
  Type(u"T");
  ASSERT_TRUE(edit_->IsDroppedDown());
  TSearchDropDownForm* list = edit_->DropDownForm();
  EXPECT_EQ(DefocusTrackingName(), list->ClassName());
  ClickControl(edit_);
  WheelControl(list->ListView(), -120);
  EXPECT_TRUE(edit_->IsDroppedDown());
  ClickControl(other_);
  EXPECT_FALSE(edit_->IsDroppedDown());
  EXPECT_EQ(DefocusTrackingName(), u"");
  // Another window's activation.
  edit_->SetFocus();
  Type(u"I");
  ASSERT_TRUE(edit_->IsDroppedDown());
  TForm* another = CreateForm<TForm>(&app_);
  another->Show();
  EXPECT_FALSE(edit_->IsDroppedDown());
  delete another;
  // The focus leaving the edit closes it once the focus has moved.
  edit_->SetFocus();
  Type(u"I");
  ASSERT_TRUE(edit_->IsDroppedDown());
  Key(VK_TAB);
  EXPECT_TRUE(other_->Focused());
  app_.ProcessMessages();
  EXPECT_FALSE(edit_->IsDroppedDown());
}

TEST_F(DropDownEditTest, TheListIsAlphabeticalAndTakesTheChosenRow) {
  AddTypeNameHistory(u"TList", TSourceLanguageKind::lanPascal);  // a second source of the same name
  edit_->InvalidateTypeNames();
  std::vector<String> selected;
  edit_->OnSelect = [&](TObject*) { selected.push_back(edit_->Text()); };
  Key(VK_DOWN);
  ASSERT_TRUE(edit_->IsDroppedDown());
  auto* list = static_cast<TTypeSearchForm*>(edit_->DropDownForm());
  EXPECT_EQ(list->MatchesText(), u"Integer\r\nTList\r\nTStringList\r\nTStrings\r\n");
  EXPECT_EQ(list->ListView()->ItemCount(), 4);
  EXPECT_EQ(list->ItemCaption(7), kMatchesOutOfSync);
  // The focus went into the list; typing there goes on filtering in the edit.
  EXPECT_TRUE(list->ListView()->Focused());
  Type(u"TS");
  EXPECT_EQ(edit_->Text(), u"TStringList");
  EXPECT_EQ(list->MatchesText(), u"TStringList\r\nTStrings\r\n");
  // Down in the list, then Enter takes the row.
  Key(VK_DOWN);
  Key(VK_RETURN);
  EXPECT_FALSE(edit_->IsDroppedDown());
  EXPECT_EQ(edit_->Text(), u"TStrings");
  EXPECT_EQ(selected, (std::vector<String>{u"TStrings"}));
  EXPECT_TRUE(edit_->Focused());
  // Hidden, the list is reset.
  EXPECT_EQ(list->ListView()->ItemCount(), 0);
}

TEST_F(DropDownEditTest, TheListStaysWithinTheWorkArea) {
  // Near the bottom of the 1080 pixel screen (work area to 1040).
  form_->SetTop(950);
  edit_->CloseUp();
  edit_->ShowDropDown(false);
  TSearchDropDownForm* list = edit_->DropDownForm();
  EXPECT_EQ(list->Top(), 1040 - kDropDownBottomMargin);
  EXPECT_EQ(list->Width(), edit_->Width());
  EXPECT_EQ(list->Left(), edit_->ClientToScreen(TPoint{0, 0}).X);
  // The popup did not take the activation.
  EXPECT_TRUE(form_->Active());
  EXPECT_TRUE(edit_->Focused());
  // Higher up it opens right below the edit; an empty list is 24 + 2 high.
  edit_->CloseUp();
  form_->SetTop(100);
  edit_->SetText(u"xyz");
  edit_->ShowDropDown(false);
  EXPECT_EQ(list->Top(), edit_->ClientToScreen(TPoint{0, edit_->Height()}).Y);
  EXPECT_EQ(list->ListView()->ItemCount(), 0);
  EXPECT_EQ(list->ClientHeight(), 26);
  EXPECT_EQ(list->ListView()->EmptyText(), kNoMatches);
}

TEST_F(DropDownEditTest, TheButtons) {
  EXPECT_EQ(edit_->ButtonPanel()->Width(), 34);
  EXPECT_EQ(edit_->ButtonPanel()->Left(), edit_->ClientWidth() - 34);
  edit_->SetShowSecondButton(false);
  EXPECT_EQ(edit_->ButtonPanel()->Width(), 17);
  EXPECT_FALSE(edit_->SecondButton()->Visible());
  EXPECT_EQ(edit_->ButtonPanel()->Left(), edit_->ClientWidth() - 17);
  // The drop-down button toggles the list.
  ClickControl(edit_->DropDownButton());
  EXPECT_TRUE(edit_->IsDroppedDown());
  ClickControl(edit_->DropDownButton());
  EXPECT_FALSE(edit_->IsDroppedDown());
  // The second button suggests a type.
  edit_->SetShowSecondButton(true);
  int clicks = 0;
  edit_->OnButtonClick = [&](TObject*) { ++clicks; };
  edit_->OnSuggestType = [](String& name) { name = u"TSuggested"; };
  ClickControl(edit_->SecondButton());
  EXPECT_EQ(edit_->Text(), u"TSuggested");
  EXPECT_EQ(clicks, 1);
  EXPECT_TRUE(edit_->Focused());
  // Disabling the edit disables both buttons.
  edit_->SetEnabled(false);
  EXPECT_FALSE(edit_->DropDownButton()->Enabled());
  EXPECT_FALSE(edit_->SecondButton()->Enabled());
}

}  // namespace
}  // namespace qor
