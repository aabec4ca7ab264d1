// Input histories: the MRU rules, the manager's store round trip, the
// history combo's paste and keys, and the external completion with its
// word steps.
#include "foundation/controls/HistoryCombos.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/os/Registry.h"
#include "platform/rtl/system/SysUtils.h"
#include "platform/ui/controls/Forms.h"
#include "tests/support/TestSupport.h"
#include "tests/support/WidgetSupport.h"

namespace qor {
namespace {

// Runs history lists, their store, and the combos that use them, from the plain list routines up
// to single key presses. THistoryManager holds the named lists; LoadFromStore and SaveToStore move
// them to and from a config store, while combos read and write them under their history key. The
// combo tests share one global manager, so they must start and end with it empty. Joined turns a
// list into one comma-separated string for comparing, so an entry with a comma in it would look
// like two.
std::string Joined(const TStrings& list) {
  std::string text;
  for (int i = 0; i < list.Count(); ++i) text += (i ? "," : "") + ToUtf8(list[i]);
  return text;
}

TEST(MruTest, LimitsAndAdditions) {
  // -1 keeps 60 entries and 0 keeps 30; any other negative limit is raised to 1, and 7 is used as
  // it stands.
  struct Case {
    int max;
    int kept;
  } limits[] = {{-1, 60}, {0, 30}, {-5, 1}, {-2, 1}, {7, 7}};
  for (const Case& c : limits) {
    TStringList list;
    for (int i = 0; i < 100; ++i) list.Add(IntToStr(i));
    TrimMRUList(list, c.max);
    EXPECT_EQ(list.Count(), c.kept) << c.max;
    // Trimming cuts from the end, since new entries are put at the front.
    EXPECT_EQ(list[0], u"0");
  }
  TStringList list;
  list.SetCommaText(u"a,b,c");
  AddToHistoryList(u"a", list, -1);
  EXPECT_EQ(Joined(list), "a,b,c");
  AddToHistoryList(u"", list, -1);
  EXPECT_EQ(Joined(list), "a,b,c");
  // An entry already in the list moves to the front instead of appearing twice.
  AddToHistoryList(u"c", list, -1);
  EXPECT_EQ(Joined(list), "c,a,b");
  // The list becomes d,c,a,b and is then cut to two entries.
  AddToHistoryList(u"d", list, 2);
  EXPECT_EQ(Joined(list), "d,c");
  AddNameValueToMRU(u"x", u"1", list, -1);
  AddNameValueToMRU(u"y", u"2", list, -1);
  // The old entry is found by its name, not its whole text: y=2,x=1,d,c becomes x=3,y=2,d,c, and
  // the limit of 3 drops the c.
  AddNameValueToMRU(u"x", u"3", list, 3);
  EXPECT_EQ(Joined(list), "x=3,y=2,d");
}

TEST(HistoryManagerTest, TheStoreRoundTripSkipsBlankNamesAndCutsTo60) {
  test::HomeScope home;
  FlushRegistryCache();
  auto store = TConfigStore::CreateRegistry(TRootKey::CurrentUser, u"Software\\Orvel Software\\Qor\\13.0");
  {
    TStringList eighty;
    // Twenty more than loading keeps, so the cut shows: entries 0 to 59 survive.
    for (int i = 0; i < 80; ++i) eighty.Add(Format(u"entry %d", {i}));
    store->WriteStrings(u"Histories\\RenameLocal", eighty);
    TStringList two;
    two.SetCommaText(u"x,y");
    store->WriteStrings(u"Histories\\   ", two);
    store->WriteStrings(u"Histories\\Parameters", two);
  }
  THistoryManager manager;
  // Filled before loading to show that LoadFromStore replaces the lists and does not merge into
  // them.
  manager.GetHistoryList(u"Stale").Add(u"gone");
  manager.LoadFromStore(*store, kHistoriesSection);
  ASSERT_EQ(manager.Count(), 2);
  EXPECT_EQ(manager.Names(0), u"Parameters");
  EXPECT_EQ(manager.Names(1), u"RenameLocal");
  EXPECT_EQ(manager.GetHistoryList(u" renamelocal ").Count(), 60);  // trimmed, ignoring case
  EXPECT_EQ(manager.GetHistoryList(u"RenameLocal")[59], u"entry 59");
  EXPECT_EQ(Joined(manager.GetHistoryList(u"Parameters")), "x,y");

  // Asking for an unknown name creates its list, which is then saved with the others.
  manager.GetHistoryList(u"PropArray").Add(u"Items");
  manager.RemoveList(u"parameters");
  manager.SaveToStore(*store, kHistoriesSection);
  THistoryManager again;
  again.LoadFromStore(*store, kHistoriesSection);
  ASSERT_EQ(again.Count(), 3);  // the removed history's key stays
  EXPECT_EQ(Joined(again.GetHistoryList(u"PropArray")), "Items");
  EXPECT_EQ(again.GetHistoryList(u"RenameLocal").Count(), 60);
  // A missing section leaves the manager empty.
  again.LoadFromStore(*store, u"History");
  EXPECT_EQ(again.Count(), 0);
  EXPECT_THROW(again.DeleteList(0), EListError);
}

// The combo sits in a panel, not directly on the form, so the form-wide load and save have to
// reach nested controls.
class HistoryComboTest : public testing::Test {
 protected:
  HistoryComboTest() {
    // Lists left by another test would change the counts checked here.
    HistoryManager().Clear();
    form_ = CreateForm<TForm>(&app_);
    panel_ = test::Make<TPanel>(form_, form_, u"Panel", 0, 0, 300, 100);
    combo_ = test::Make<THistoryCombo>(form_, panel_, u"Combo", 0, 0, 200, 21);
    combo_->SetHistoryKey(u" Parameters ");
  }
  ~HistoryComboTest() override { HistoryManager().Clear(); }
  TApplication app_;
  TForm* form_;
  TPanel* panel_;
  THistoryCombo* combo_;
};

TEST_F(HistoryComboTest, FormsLoadAndSaveTheirCombos) {
  EXPECT_EQ(combo_->HistoryKey(), u"Parameters");
  EXPECT_EQ(combo_->MaxEntries(), -1);
  EXPECT_EQ(combo_->DropDownCount(), 16);
  HistoryManager().GetHistoryList(u"Parameters").SetCommaText(u"one,two");
  HistoryManager().LoadFormHistories(*form_);
  EXPECT_EQ(Joined(combo_->Items()), "one,two");
  combo_->SetText(u"three");
  HistoryManager().SaveFormHistories(*form_);
  EXPECT_EQ(Joined(HistoryManager().GetHistoryList(u"Parameters")), "three,one,two");
  // "{-}" neither loads nor saves; an empty text is not saved.
  combo_->SetHistoryKey(kNoHistory);
  combo_->SetText(u"four");
  combo_->SaveComboHistory();
  combo_->Items().Clear();
  combo_->LoadComboHistory();
  EXPECT_EQ(combo_->Items().Count(), 0);
  // Back to the real key: the list still has its three entries, so neither "four" nor the empty
  // text was saved, and "{-}" created no list of its own.
  combo_->SetHistoryKey(u"Parameters");
  combo_->SetText(String());
  combo_->SaveComboHistory();
  EXPECT_EQ(HistoryManager().GetHistoryList(u"Parameters").Count(), 3);
  EXPECT_EQ(HistoryManager().Count(), 1);
}

TEST_F(HistoryComboTest, PastedLinesAreJoinedWithSingleBlanks) {
  // A line break and the blanks around it become one blank, while blanks at the outer ends stay.
  // Text without a line break is pasted unchanged.
  struct Case {
    const Char* pasted;
    const Char* text;
  } cases[] = {
      {u"  first  \r\n   middle   \r\n   last  ", u"  first middle last  "},
      {u"one line  ", u"one line  "},
      {u"a\nb", u"a b"},
  };
  for (const Case& c : cases) {
    combo_->SetText(String());
    combo_->PasteText(c.pasted);
    EXPECT_EQ(combo_->Text(), c.text);
  }
  combo_->SetText(u"[x]");
  // Selects only the x, so the pasted text has to replace it between the brackets.
  combo_->SetSelStart(1);
  combo_->SetSelLength(1);
  combo_->PasteText(u"p\r\nq");
  EXPECT_EQ(combo_->Text(), u"[p q]");
  // Text of blanks alone leaves completion on, but a blank followed by a letter turns it off.
  combo_->SetText(u"   ");
  combo_->UpdateAutoComplete();
  EXPECT_TRUE(combo_->AutoComplete());
  combo_->SetText(u" a");
  combo_->UpdateAutoComplete();
  EXPECT_FALSE(combo_->AutoComplete());
}

TEST(ExternalAutoCompleteTest, CompletionKeepsTheTypedCaseAndWordStepsMove) {
  TApplication app;
  TForm* form = CreateForm<TForm>(&app);
  auto* combo = test::Make<TExternalAutoCompleteCombo>(form, form, u"Combo", 0, 0, 200, 21);
  // The keys are sent to the form, which needs a focused combo to pass them to.
  form->Show();
  combo->SetFocus();
  TStringList words;
  words.SetSorted(true);
  words.Add(u"TStrings");
  words.Add(u"TStringList");
  words.Add(u"TObject");
  combo->SetExternalList(&words);
  EXPECT_FALSE(combo->ExtendedUIMode());
  int selects = 0;
  combo->OnSelect = [&](TObject*) { ++selects; };
  // Eight letters typed leave the caret at 8, and the added "ist" is selected so that the next key
  // replaces it.
  for (char32_t c : std::u32string(U"tstringl")) form->PressKey(0, 0, c);
  EXPECT_EQ(combo->Text(), u"tstringlist");
  EXPECT_EQ(combo->SelStart(), 8);
  EXPECT_EQ(combo->SelLength(), 3);
  EXPECT_GT(selects, 0);
  // Backspace removes the tail only.
  form->PressKey(0, 0, U'\b');
  EXPECT_EQ(combo->Text(), u"tstringl");
  EXPECT_EQ(combo->SelLength(), 0);
  // Word steps over TStringList with the first two letters typed.
  combo->SetText(String());
  for (char32_t c : std::u32string(U"TS")) form->PressKey(0, 0, c);
  // TStringList sorts before TStrings, so it is the match for two letters. The word steps below
  // count on this text and caret.
  ASSERT_EQ(combo->Text(), u"TStringList");
  ASSERT_EQ(combo->SelStart(), 2);
  // The next capital after the caret is the L at 7, which leaves 11 - 7 = 4 letters selected.
  form->PressKey(VK_RIGHT, ssAlt);
  EXPECT_EQ(combo->SelStart(), 7);
  EXPECT_EQ(combo->SelLength(), 4);  // "List"
  combo->SetSelStart(2);
  combo->SetSelLength(9);
  // The step back stops at the S at 1, so 11 - 1 = 10 letters are selected.
  form->PressKey(VK_LEFT, ssAlt);
  EXPECT_EQ(combo->SelStart(), 1);
  EXPECT_EQ(combo->SelLength(), 10);  // everything after the first letter
  // An unsorted list takes the first entry in order; no match types the key.
  TStringList plain;
  plain.Add(u"beta");
  plain.Add(u"bravo");
  combo->SetExternalList(&plain);
  combo->SetText(String());
  form->PressKey(0, 0, U'b');
  EXPECT_EQ(combo->Text(), u"beta");
  // The key replaces the selected "eta", and "br" now matches bravo. The x then replaces "avo" in
  // the same way, and as nothing starts with "brx" no tail is added.
  form->PressKey(0, 0, U'r');
  EXPECT_EQ(combo->Text(), u"bravo");
  form->PressKey(0, 0, U'x');
  EXPECT_EQ(combo->Text(), u"brx");
}

}  // namespace
}  // namespace qor
