// The accelerator key wizard: the keys of captions, clashes, free keys and
// proposals on small forms made here, the parent-control filter, the
// wizard's window driven as a user does, and real Lazarus forms whose
// clashes the proposals take away.
#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <set>
#include <string>
#include <vector>

#include "editing/tools/ModuleEditorWizards.h"
#include "foundation/core/UserQuestions.h"
#include "host/core/FormDesigner.h"
#include "platform/os/Registry.h"
#include "platform/rtl/text/String.h"
#include "platform/ui/controls/Forms.h"
#include "platform/ui/controls/StdCtrls.h"
#include "platform/ui/dialogs/ScriptedDriver.h"
#include "platform/ui/widgets/ExtCtrls.h"
#include "tests/editing/CommandFixture.h"
#include "tests/support/TestSupport.h"
#include "wizards/shortcuts/AcceleratorKeys.h"
#include "wizards/shortcuts/ShortcutWizards.h"

namespace qor {
namespace {

// A form with controls of these captions, in this order, on it.
class TestForm {
 public:
  // Builds the form without an owner, so form_ alone frees it. Each button gets the form as owner
  // and as parent. The counter runs before the name is made, so the names start at Button1, while
  // indexed access through Controls starts at 0: the second caption is on Button2, which is
  // Controls(1).
  explicit TestForm(const std::vector<const char*>& captions) : form_(std::make_unique<TForm>(nullptr)) {
    form_->SetName(u"Form1");
    int n = 0;
    for (const char* caption : captions) {
      auto* button = new TButton(form_.get());
      button->SetName(u"Button" + IntToStr(++n));
      button->SetCaption(FromUtf8(caption));
      button->SetParent(form_.get());
    }
  }
  TForm& Form() { return *form_; }

 private:
  std::unique_ptr<TForm> form_;
};

// One line per row, in the order given: the key, a star when the row is marked, a space and the
// caption with its ampersand. A marked row with key O and caption &OK gives "O* &OK". Tests
// compare this text, so they check order, marks and captions at once.
std::string RowsText(const std::vector<TAcceleratorRow>& rows) {
  std::string text;
  for (const TAcceleratorRow& row : rows) {
    text += ToUtf8(row.Key) + (row.Marked ? "*" : "") + " " + ToUtf8(row.Caption) + "\n";
  }
  return text;
}

class AcceleratorKeysTest : public testing::Test {
 protected:
  // A fixture member is built before the test body and destroyed after it, so the application
  // outlives the forms the tests make as locals.
  TApplication app_;
};

TEST_F(AcceleratorKeysTest, KeysOfCaptions) {
  struct Case {
    const char* caption;
    const char* key;
  };
  // A doubled ampersand is a literal one and marks nothing. In R&&&D the first two make that
  // literal and the third marks D. An ampersand with nothing after it gives the word "undefined",
  // while a caption with no ampersand gives an empty key.
  const Case cases[] = {
      {"&OK", "O"},   {"Save &as", "A"}, {"a&", "undefined"}, {"R&&D", "undefined"},
      {"R&&&D", "D"}, {"Plain", ""},     {"&1st", "1"},
  };
  for (const Case& c : cases) EXPECT_EQ(ToUtf8(AcceleratorKeyOf(FromUtf8(c.caption))), c.key) << c.caption;
}

TEST_F(AcceleratorKeysTest, ClashesAreMarkedAfterTheFirstAndFreeKeysOmitTheTaken) {
  TestForm form({"&Open", "&OK", "a&", "&Cancel", "Plain"});
  const std::vector<TAcceleratorRow> rows = CollectAcceleratorRows(form.Form());
  // Rows come sorted by key, not in form order, and equal keys keep the form's order: &Open was
  // added before &OK, so only &OK is marked. The row with no usable key is marked even though
  // nothing else shares its key. Plain has no row at all.
  EXPECT_EQ(RowsText(rows), "C &Cancel\nO &Open\nO* &OK\nundefined* a&\n");
  // C and O are gone from the 36 letters and digits, which leaves 34. The "undefined" row takes no
  // key away.
  EXPECT_EQ(ToUtf8(FreeAcceleratorKeys(rows)), "ABDEFGHIJKLMNPQRSTUVWXYZ0123456789");
}

TEST_F(AcceleratorKeysTest, NoFreeKeyLeft) {
  std::vector<TAcceleratorRow> rows;
  // Takes all 26 letters and 10 digits, so no candidate remains. The rows are made by hand with a
  // null control, since only their keys matter here.
  for (const char* k : {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O", "P", "Q", "R",
                        "S", "T", "U", "V", "W", "X", "Y", "Z", "0", "1", "2", "3", "4", "5", "6", "7", "8", "9"}) {
    rows.push_back({FromUtf8(k), u"", u"", u"", nullptr, false});
  }
  EXPECT_EQ(ToUtf8(FreeAcceleratorKeys(rows)), "none");
  // With nothing free the caption comes back unchanged, so a caller cannot count on a proposal
  // removing the clash.
  EXPECT_EQ(ToUtf8(ProposeAcceleratorCaption(u"&Open", rows)), "&Open");
}

TEST_F(AcceleratorKeysTest, Proposals) {
  struct Case {
    const char* what;
    std::vector<const char*> captions;
    const char* caption;
    const char* proposal;
  };
  // Word starts are tried before other letters. In "Save &As" A is taken, so the free S at the
  // first word wins; in "&Open" the only word start is O, so the next letter, p, is used. The old
  // marker is removed, but a doubled ampersand stays doubled.
  const std::vector<Case> cases = {
      {"a word start taken, the next letter", {"&OK", "&Open"}, "&Open", "O&pen"},
      {"a later word's start", {"&All", "Save &As"}, "Save &As", "&Save As"},
      {"a marker at the end", {"a&"}, "a&", "&a"},
      {"an escaped ampersand stays", {"&Save", "&Save && Open"}, "&Save && Open", "Save && &Open"},
      {"a word start after a tab", {"&Go", "&Go\tmore"}, "&Go\tmore", "Go\t&more"},
      {"digits count", {"&X", "&X1"}, "&X1", "X&1"},
  };
  for (const Case& c : cases) {
    TestForm form(c.captions);
    // The rows include the caption being changed, so its own present key counts as taken too.
    EXPECT_EQ(ToUtf8(ProposeAcceleratorCaption(FromUtf8(c.caption), CollectAcceleratorRows(form.Form()))), c.proposal)
        << c.what;
  }
}

TEST_F(AcceleratorKeysTest, TheParentFilterText) {
  // The options are shared by the whole process, so the test resets them before it starts and
  // again at the end, to keep its filter from reaching other tests.
  ResetFormShortcutOptions();
  TFormShortcutOptions& options = FormShortcutOptions();
  EXPECT_EQ(ToUtf8(options.ParentControls()), "TTabSheet;TNoteBook");
  // Semicolons and commas both separate names, spaces around a name are dropped and so are empty
  // entries. The text reads back joined by semicolons.
  options.SetParentControls(u"TPanel; TGroupBox,,");
  EXPECT_EQ(ToUtf8(options.ParentControls()), "TPanel;TGroupBox");
  EXPECT_TRUE(options.IsParentControl(u"tgroupbox"));
  // A list with no names left falls back to the default classes instead of matching nothing.
  options.SetParentControls(u" ; ,");
  EXPECT_EQ(ToUtf8(options.ParentControls()), "TTabSheet;TNoteBook");
  ResetFormShortcutOptions();
}

TEST_F(AcceleratorKeysTest, RootsAreTheFormAndItsFilteredParentsWithControls) {
  ResetFormShortcutOptions();
  FormShortcutOptions().SetParentControls(u"TPanel");
  TForm form(nullptr);
  form.SetName(u"Form1");
  form.SetCaption(u"Main");
  auto* full = new TPanel(&form);
  full->SetName(u"Full");
  full->SetParent(&form);
  auto* button = new TButton(&form);
  button->SetName(u"Inside");
  button->SetParent(full);
  auto* empty = new TPanel(&form);
  empty->SetName(u"Empty");
  empty->SetParent(&form);
  // The form comes first, then the panel holding a button. The other panel matches the filter as
  // well but has no controls, so it is left out.
  const std::vector<TWinControl*> roots = AcceleratorRoots(form);
  ASSERT_EQ(roots.size(), 2u);
  EXPECT_EQ(ToUtf8(AcceleratorRootText(*roots[0])), "Form1: TForm - Main");
  EXPECT_EQ(roots[1], full);
  ResetFormShortcutOptions();
}

// ---- the window, as a user drives it

class ShortcutWindowTest : public testing::Test {
 protected:
  void SetUp() override { ResetFormShortcutOptions(); }
  void TearDown() override { ResetFormShortcutOptions(); }
  TApplication app_;
  test::HomeScope home_;
  // Declared last, so it is destroyed first, while the application still exists.
  QuestionHandlerScope questions_{RouteQuestionsToDialogs()};
};

TEST_F(ShortcutWindowTest, ModifyTakesTheProposalForAMarkedRow) {
  TestForm form({"&OK", "&Open", "&Cancel"});
  // The driver must exist before the window is shown, because the steps run inside ShowModal. The
  // final Esc closes the window and lets ShowModal return.
  TScriptedDriver driver(
      u"focus AcceleratorList\n"
      u"key Down\n"  // C
      u"key Down\n"  // O &OK
      u"key Down\n"  // O* &Open
      u"click ModifyBtn\n"
      u"click OK\n"
      u"key Esc\n");
  std::unique_ptr<TShortCutWizardForm> window(CreateForm<TShortCutWizardForm>(nullptr, form.Form(), nullptr));
  EXPECT_EQ(ToUtf8(window->FreeKeys()), "ABDEFGHIJKLMNPQRSTUVWXYZ0123456789");
  window->ShowModal();
  // Leftover steps mean the script stopped early; the driver's failure text then explains why the
  // checks below fail.
  EXPECT_EQ(driver.PendingSteps(), 0) << (driver.Failure() ? ToUtf8(*driver.Failure()) : "");
  EXPECT_EQ(ToUtf8(form.Form().Controls(1)->Caption()), "O&pen");
  // The window refreshes its rows after the change: the third row loses its mark and moves from O
  // to P. The window is closed by now but still owned here, so its rows can be read.
  EXPECT_EQ(RowsText(window->Rows()), "C &Cancel\nO &OK\nP O&pen\n");
}

TEST_F(ShortcutWindowTest, TheWizardNeedsADesignedForm) {
  TStringList lines;
  TStringsSynchronizer sync(lines);
  TModuleEditor editor(nullptr, &sync);
  RegisterShortcutWizards();
  TFormAcceleratorWizard accelerators(editor);
  TActionShortCutWizard actions(editor);
  std::string message;
  try {
    accelerators.Execute();
  } catch (const Exception& e) {
    message = ToUtf8(e.Message());
  }
  // The message starts empty, so this also fails if nothing was thrown. The second check is just
  // as strict, because the first text would still be there.
  EXPECT_EQ(message, "No form editor currently active");
  try {
    actions.Execute();
  } catch (const Exception& e) {
    message = ToUtf8(e.Message());
  }
  EXPECT_EQ(message, "Unable to run action list shortcut wizard - no associated designer");
  UnregisterShortcutWizards();
}

TEST_F(ShortcutWindowTest, TheFilterIsKeptUnderItsKey) {
  FormShortcutOptions().SetParentControls(u"TPanel, TGroupBox");
  TStringList lines;
  TStringsSynchronizer sync(lines);
  TModuleEditor editor(nullptr, &sync);
  TFormAcceleratorWizard wizard(editor);
  {
    TRegistry reg(TRootKey::CurrentUser);
    ASSERT_TRUE(reg.OpenKey(u"\\Software\\Test\\AccelKeyWizard", true));
    wizard.SaveSettings(reg);
    EXPECT_EQ(ToUtf8(reg.ReadString(u"ParentControls")), "TPanel;TGroupBox");
  }
  // Back to the defaults, so that the last check can pass only if LoadSettings really restores the
  // filter.
  ResetFormShortcutOptions();
  TRegistry reg(TRootKey::CurrentUser);
  // Opened without leave to create the key, so it must exist from the save above.
  ASSERT_TRUE(reg.OpenKey(u"\\Software\\Test\\AccelKeyWizard", false));
  wizard.LoadSettings(reg);
  EXPECT_EQ(ToUtf8(FormShortcutOptions().ParentControls()), "TPanel;TGroupBox");
}

// ---- real Lazarus forms

const char* const kLazarusForms[] = {
    "components/pas2js/frmpas2jsatompackagesettings.lfm",
    "components/pas2js/frmpas2jsvscodeextensionsettings.lfm",
    "components/lazreport/source/lr_pgopt.lfm",
    "components/fpweb/fpwebnewhtmlinputunit.lfm",
};

class AcceleratorLazarusTest : public testing::Test {
 protected:
  TApplication app_;
};

std::string LazarusDir() {
  for (const char* dir : {"/usr/lib/lazarus/2.2.6", "/usr/share/lazarus/2.2.6"}) {
    if (std::filesystem::exists(std::string(dir) + "/components")) return dir;
  }
  // An empty result means neither folder has the sources, and the test is then skipped.
  return std::string();
}

TEST_F(AcceleratorLazarusTest, TheProposalsGiveEveryControlADistinctKey) {
  const std::string dir = LazarusDir();
  if (dir.empty()) QOR_SKIP_MISSING() << "the Lazarus sources (lazarus-src-2.2) are not installed";
  int forms = 0;
  int modified = 0;
  for (const char* name : kLazarusForms) {
    const std::string path = dir + "/" + name;
    if (!std::filesystem::exists(path)) QOR_SKIP_MISSING() << path << " is missing";
    host::THostFormDesigner designer(test::ReadBytes(path));
    auto* root = dynamic_cast<TWinControl*>(designer.GetRoot());
    ASSERT_NE(root, nullptr) << name;
    std::vector<TAcceleratorRow> rows = CollectAcceleratorRows(*root);
    // Keeps the later checks from passing on a form that yielded few or no rows.
    ASSERT_GE(rows.size(), 4u) << name;
    std::vector<std::string> visible;
    // The texts without their markers are noted before any caption changes, for the comparison at
    // the end.
    for (const TAcceleratorRow& row : rows) visible.push_back(ToUtf8(StripHotKey(row.Caption)));
    int marked = 0;
    for (const TAcceleratorRow& row : rows) marked += row.Marked ? 1 : 0;
    EXPECT_GT(marked, 0) << name << " has no clash to take away";
    // Modify on the first marked row with the proposal, until none is left.
    for (int guard = 0; guard < 100; ++guard) {
      // The loop is bounded because a proposal may equal the old caption, which would leave the
      // row marked forever. If marks remain after 100 passes, the checks below report them.
      auto it = std::find_if(rows.begin(), rows.end(), [](const TAcceleratorRow& r) { return r.Marked; });
      if (it == rows.end()) break;
      it->Control->SetCaption(ProposeAcceleratorCaption(it->Caption, rows));
      ++modified;
      // One new caption changes which keys are taken and which rows are marked, so the rows are
      // collected afresh before the next proposal.
      rows = CollectAcceleratorRows(*root);
    }
    std::set<std::string> keys;
    for (const TAcceleratorRow& row : rows) {
      EXPECT_FALSE(row.Marked) << name << ": " << ToUtf8(row.Caption);
      // A length of one rules out the word "undefined".
      EXPECT_EQ(row.Key.size(), 1u) << name << ": " << ToUtf8(row.Caption);
      EXPECT_TRUE(keys.insert(ToUtf8(row.Key)).second) << name << ": " << ToUtf8(row.Key) << " twice";
    }
    // What the user sees stays, but for the underlined letter.
    std::multiset<std::string> before(visible.begin(), visible.end());
    // New keys change the row order and two controls may share a text, so the comparison ignores
    // order but counts repeats.
    std::multiset<std::string> after;
    for (const TAcceleratorRow& row : rows) after.insert(ToUtf8(StripHotKey(row.Caption)));
    EXPECT_EQ(after, before) << name;
    ++forms;
  }
  std::cout << forms << " Lazarus forms, " << modified << " captions given a free accelerator\n";
}

}  // namespace
}  // namespace qor
