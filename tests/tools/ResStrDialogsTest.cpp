// The resource-string dialogs driven by the user's steps: the convert dialog
// of one literal, the convert strings dialog and its rules, and the option
// pages of the string conversion and the string scanner.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/core/QoExceptions.h"
#include "foundation/forms/Editable.h"
#include "foundation/stores/FormStateStore.h"
#include "platform/os/MainLoop.h"
#include "platform/os/Registry.h"
#include "platform/regex/Regex.h"
#include "platform/rtl/system/Files.h"
#include "platform/rtl/system/SysUtils.h"
#include "platform/ui/controls/Forms.h"
#include "platform/ui/dialogs/ScriptedDriver.h"
#include "tests/support/TestSupport.h"
#include "tools/resstr/ConvertStringsRules.h"
#include "tools/resstr/IdentEditForm.h"
#include "tools/resstr/ResStrOptionsForms.h"
#include "tools/resstr/ResStrScopeForm.h"

namespace qor {
namespace {

std::string U8(StringView s) { return ToUtf8(s); }

// Gives each test an application with its main loop, the options and an empty list of tokens,
// which are what the dialogs are created from.
class ResStrDialogsTest : public testing::Test {
 protected:
  void SetUp() override {
    // Drops cached settings of an earlier test before the objects below are created. The home
    // directory is a member and therefore already set up at this point.
    FlushRegistryCache();
    loop_ = std::make_unique<TMainLoop>();
    app_ = std::make_unique<TApplication>();
    options_ = std::make_unique<TResStrOptions>(TResStrCharPolicy::Unicode, false);
    // The expected identifiers of the tests count on "C" for constants, and on the default "S" for
    // resource strings.
    options_->SetConstPrefix(u"C");
  }
  void TearDown() override {
    // Taken down in the reverse order of SetUp, and by hand rather than by the destructors, so
    // that all three are gone before the last flush while the home directory still exists.
    options_.reset();
    app_.reset();
    loop_.reset();
    FlushRegistryCache();
  }

  // Entries: text, identifier, 0-based line, kind.
  void AddEntry(const char16_t* text, const char16_t* ident, int line, TSectionType kind = stResourceString) {
    TStringTokenData data;
    data.Text = text;
    data.Ident = ident;
    data.Line = line;
    data.Kind = kind;
    list_.Add(std::move(data));
  }
  // One string for each entry, with the kind as its number: 0 resource string, 1 constant, 2
  // unlocalized, 3 custom mark. Order, name and kind are thus compared in one step.
  std::vector<std::string> Idents() const {
    std::vector<std::string> out;
    for (int i = 0; i < list_.Count(); ++i) out.push_back(U8(list_[i].Ident) + ":" + std::to_string(list_[i].Kind));
    return out;
  }

  // Declared first and so destroyed last, after everything that may still use it.
  test::HomeScope home_;
  std::unique_ptr<TMainLoop> loop_;
  std::unique_ptr<TApplication> app_;
  std::unique_ptr<TResStrOptions> options_;
  TStringTokenList list_;
};

// ---- the rules -------------------------------------------------------------------------

TEST_F(ResStrDialogsTest, AKindChangeRePrefixesTheIdentifier) {
  // The old kind's prefix is cut off if the identifier starts with it, and the new kind's prefix
  // is put in front. Only resource strings have a prefix of their own; the other three kinds share
  // the constant prefix. When old and new prefix are equal the identifier is returned as it is.
  // "sHello" does not start with "S", so nothing is cut and it becomes "CsHello".
  struct Case {
    const char16_t* ident;
    TSectionType from;
    TSectionType to;
    const char16_t* constPrefix;
    const char* result;
  } cases[] = {
      {u"SHello", stResourceString, stConst, u"C", "CHello"},
      {u"CHello", stConst, stResourceString, u"C", "SHello"},
      {u"SHello", stResourceString, stConst, u"S", "SHello"},   // equal prefixes: unchanged
      {u"Hello", stResourceString, stConst, u"C", "CHello"},    // no old prefix: the new one still goes in front
      {u"sHello", stResourceString, stConst, u"C", "CsHello"},  // the old prefix compares with its case
      {u"CHello", stConst, stUnlocalized, u"C", "CHello"},      // both constant prefixes
      {u"CHello", stCustomMark, stResourceString, u"C", "SHello"},
  };
  for (const Case& c : cases) {
    options_->SetConstPrefix(c.constPrefix);
    EXPECT_EQ(U8(RePrefixIdent(c.ident, c.from, c.to, *options_)), c.result) << U8(c.ident);
  }
  // The kinds form a ring in the order of their numbers, and the last one leads back to the
  // resource string.
  EXPECT_EQ(NextKind(stResourceString), stConst);
  EXPECT_EQ(NextKind(stCustomMark), stResourceString);
}

// Column 0 is the identifier, 1 the text and 2 the line. Rows start sorted by line, ascending. A
// click on the current column turns the direction, a click on another one sorts by it ascending.
// For the clicks 1, 1, 2 the second one turns column 1 to descending, and the third must not carry
// that over to column 2.
TEST_F(ResStrDialogsTest, SortOrderFollowsTheHeaderClicks) {
  AddEntry(u"'b'", u"SB", 5);
  AddEntry(u"'A'", u"Sc", 1);
  AddEntry(u"'c'", u"Sa", 9);
  struct Case {
    std::vector<int> clicks;
    std::vector<int> lines;  // the rows' lines after the clicks
    int column;
    bool descending;
  } cases[] = {
      {{}, {1, 5, 9}, 2, false},        {{2}, {9, 5, 1}, 2, true},
      {{2, 2}, {1, 5, 9}, 2, false},    {{0}, {9, 5, 1}, 0, false},     // Sa, SB, Sc ignoring case
      {{0, 0}, {1, 5, 9}, 0, true},     {{2, 1}, {1, 5, 9}, 1, false},  // 'A', 'b', 'c'
      {{1, 1, 2}, {1, 5, 9}, 2, false},                                 // another column sorts ascending
  };
  for (const Case& c : cases) {
    // New for each case, because the sort state lives in the rules and every case counts its
    // clicks from the initial order.
    TConvertStringsRules rules(*options_);
    rules.Load(list_);
    for (int column : c.clicks) (void)rules.ClickColumn(column);
    std::vector<int> lines;
    for (const TConvertRow& row : rules.Rows()) lines.push_back(row.Line);
    EXPECT_EQ(lines, c.lines) << c.clicks.size();
    EXPECT_EQ(rules.SortColumn(), c.column);
    EXPECT_EQ(rules.Descending(), c.descending);
  }
}

// The check stops at the first row it refuses and gives that row with its message. Names are
// compared without regard to case, and the later one of a pair is reported in its own spelling:
// "sone" in row 2, not "SOne" in row 0. Reserved words and empty names are refused like malformed
// ones.
TEST_F(ResStrDialogsTest, ConvertChecksEveryIdentifier) {
  struct Case {
    std::vector<const char16_t*> idents;
    int row;
    const char* message;
  } cases[] = {
      {{u"SOne", u"STwo"}, -1, ""},
      {{u"SOne", u"STwo", u"sone"}, 2, "Duplicate Identifier \"sone\""},
      {{u"SOne", u"begin"}, 1, "\"begin\" is not a valid identifier"},
      {{u"1st", u"SOne"}, 0, "\"1st\" is not a valid identifier"},
      {{u"SOne", u""}, 1, "\"\" is not a valid identifier"},
  };
  for (const Case& c : cases) {
    TStringTokenList list;
    for (size_t i = 0; i < c.idents.size(); ++i) {
      TStringTokenData data;
      data.Text = u"'t" + IntToStr(static_cast<int>(i)) + u"'";
      data.Ident = c.idents[i];
      // Ascending lines keep the rows in the order of the entries under the initial sort, so the
      // expected row is also the index in the case.
      data.Line = static_cast<int>(i);
      list.Add(std::move(data));
    }
    TConvertStringsRules rules(*options_);
    rules.Load(list);
    const auto problem = rules.CheckConvert();
    // -1 stands for no problem, as no row can have that number.
    EXPECT_EQ(problem ? problem->row : -1, c.row) << c.message;
    EXPECT_EQ(problem ? U8(problem->message) : "", c.message);
  }
}

// ---- the convert strings dialog ------------------------------------------------------

struct EditorLink : TConvertStringsEditorLink {
  // Both calls go into one list as text, so that a test can check their order among each other and
  // not only their number.
  void SelectLine(int line, int offset) override {
    calls.push_back("select " + std::to_string(line) + "/" + std::to_string(offset));
  }
  void ScrollLines(int delta) override { calls.push_back("scroll " + std::to_string(delta)); }
  std::vector<std::string> calls;
};

struct DialogCase {
  const char* name;
  // One step for each line, played while the dialog is open.
  const char16_t* script;
  TConvertStringsResult result;
  std::vector<std::string> idents;  // "ident:kind" of the list afterwards
};

// The dialog works on its own rows and writes them to the list only on Convert. That is why Cancel
// after a change of kind leaves all three entries alone, and why Rescan returns the list
// unchanged.
TEST_F(ResStrDialogsTest, ConvertStringsDialogSteps) {
  // The first Down in the list focuses the first row, since none is focused before; two of them
  // reach the second row. In the mark case End goes to the last row, which becomes unlocalized
  // (2), and Up to the middle one, which becomes a custom mark (3); both names change from "S" to
  // "C". After a refused rescan the dialog stays open, so its OK still converts.
  const DialogCase cases[] = {
      {"Convert keeps the list",
       u"click OKBtn\n",
       TConvertStringsResult::Convert,
       {"SHello:0", "SWorld:0", "SAgain:0"}},
      {"Cancel",
       u"focus IdentList\nkey Down\nclick ConstBtn\nclick CancelBtn\n",
       TConvertStringsResult::Cancel,
       {"SHello:0", "SWorld:0", "SAgain:0"}},
      {"a kind command on the selected rows re-prefixes",
       u"focus IdentList\nkey Down\nkey Shift+Down\nclick ConstBtn\nclick OKBtn\n",
       TConvertStringsResult::Convert,
       {"CHello:1", "CWorld:1", "SAgain:0"}},
      {"and back",
       u"focus IdentList\nkey Down\nclick ConstBtn\nclick ResourceStringBtn\nclick OKBtn\n",
       TConvertStringsResult::Convert,
       {"SHello:0", "SWorld:0", "SAgain:0"}},
      {"mark kinds",
       u"focus IdentList\nkey End\nclick UnlocalizedBtn\nfocus IdentList\nkey Up\nclick CustomMarkBtn\n"
       u"click OKBtn\n",
       TConvertStringsResult::Convert,
       {"SHello:0", "CWorld:3", "CAgain:2"}},
      {"exclude the focused row",
       u"focus IdentList\nkey Down\nkey Down\nclick ExcludeBtn\nclick OKBtn\n",
       TConvertStringsResult::Convert,
       {"SHello:0", "SAgain:0"}},
      {"exclude all", u"click SelectAllBtn\nclick ExcludeBtn\nclick OKBtn\n", TConvertStringsResult::Convert, {}},
      {"a changed filter asks to rescan",
       u"click OptionsBtn\nfocus MinLengthEdit\ntype MinLengthEdit 5\nclick OKBtn\n"
       u"expect Changed string scan filter requires rescanning.\\r\\nRescanning reverts changes made in this dialog"
       u"\\r\\nRescan now?\nanswer OK\n",
       TConvertStringsResult::Rescan,
       {"SHello:0", "SWorld:0", "SAgain:0"}},
      {"a rescan refused stays",
       u"click OptionsBtn\nfocus MinLengthEdit\ntype MinLengthEdit 5\nclick OKBtn\n"
       u"answer Cancel\nclick OKBtn\n",
       TConvertStringsResult::Convert,
       {"SHello:0", "SWorld:0", "SAgain:0"}},
  };
  for (const DialogCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Earlier cases remove or rename entries, so each one starts from a newly filled list.
    list_.Clear();
    AddEntry(u"'Hello'", u"SHello", 3);
    AddEntry(u"'World'", u"SWorld", 7);
    AddEntry(u"'Hello again'", u"SAgain", 9);
    // Back to 2 for each case: the two rescan cases type 5, and the question appears only if that
    // differs from the value the options hold.
    options_->Filter().SetMinStringLength(2);
    options_->SetIdentCase(icMixedcase);
    // The driver must exist before the dialog opens, because the call below returns only when the
    // dialog has been closed.
    TScriptedDriver driver(c.script);
    EXPECT_EQ(ShowConvertStringsDialog(list_, nullptr, *options_), c.result);
    // Steps left over would mean that the dialog closed earlier than the script expects, which the
    // result alone might not show.
    EXPECT_EQ(driver.PendingSteps(), 0);
    EXPECT_EQ(Idents(), c.idents);
  }
}

// The first OK closes the options page, the answer settles the question, and the last OK converts.
TEST_F(ResStrDialogsTest, ReflectedSettingsRebuildEveryIdentifier) {
  AddEntry(u"'Hello'", u"SHello", 3);
  AddEntry(u"'World'", u"XWorld", 7, stConst);
  TScriptedDriver driver(
      u"click OptionsBtn\nchoose Pages String conversion\nchoose IdentCaseCombo UPPERCASE\nclick OKBtn\n"
      u"expect Reflect changed settings?\nanswer OK\nclick OKBtn\n");
  EXPECT_EQ(ShowConvertStringsDialog(list_, nullptr, *options_), TConvertStringsResult::Convert);
  EXPECT_EQ(driver.PendingSteps(), 0);
  EXPECT_EQ(options_->IdentCase(), icUppercase);
  // The names are built anew from text, kind and settings instead of being converted: "XWorld"
  // does not become "XWORLD" but "CWORLD", from the constant prefix and the literal.
  EXPECT_EQ(Idents(), (std::vector<std::string>{"SHELLO:0", "CWORLD:1"}));
  // Answering Cancel keeps the identifiers.
  TScriptedDriver cancel(
      u"click OptionsBtn\nchoose Pages String conversion\nchoose IdentCaseCombo lowercase\nclick OKBtn\n"
      u"answer Cancel\nclick OKBtn\n");
  EXPECT_EQ(ShowConvertStringsDialog(list_, nullptr, *options_), TConvertStringsResult::Convert);
  EXPECT_EQ(Idents(), (std::vector<std::string>{"SHELLO:0", "CWORLD:1"}));
}

// Uses the form directly instead of the function that shows it, so that the list and the rules can
// be looked at between the steps and after the dialog has closed.
TEST_F(ResStrDialogsTest, TheDuplicateRowIsSelectedAndARenameIsChecked) {
  AddEntry(u"'Hello'", u"SHello", 3);
  AddEntry(u"'World'", u"CHello", 7, stConst);
  std::unique_ptr<TQoIdentEditForm> form(CreateForm<TQoIdentEditForm>(nullptr, list_, *options_, nullptr));
  TListView* list = form->List();
  // An in-place rename that is no identifier stays as it was.
  list->SetItemFocused(0);
  dynamic_cast<TButton*>(form->FindComponent(u"RenameBtn"))->Click();
  ASSERT_TRUE(list->IsEditing());
  // While a name is edited in place its row must not be removed. OK is no longer the default
  // button either, so Enter can end the edit without also closing the dialog.
  EXPECT_FALSE(dynamic_cast<TButton*>(form->FindComponent(u"ExcludeBtn"))->Enabled());
  EXPECT_FALSE(dynamic_cast<TButton*>(form->FindComponent(u"OKBtn"))->Default());
  std::string message;
  try {
    // The refusal comes as an exception out of EndEdit, after which the old caption must still be
    // there.
    list->EndEdit(u"no way");
  } catch (const EQoToolsException& e) {
    message = U8(e.Message());
  }
  EXPECT_EQ(message, "\"no way\" is not a valid identifier");
  EXPECT_EQ(U8(list->Item(0).Caption), "SHello");
  // The default button has to come back even though the edit ended with an exception; otherwise
  // Enter would stay without effect in the dialog.
  EXPECT_TRUE(dynamic_cast<TButton*>(form->FindComponent(u"OKBtn"))->Default());
  // A double click cycles the kind: const, then resourcestring again.
  list->SetItemFocused(1);
  // Three double clicks take the constant through unlocalized and custom mark to resource string.
  // The first two steps stay within the constant prefix and keep "CHello"; the third gives
  // "SHello", which row 0 already has. The duplicate that OK reports below comes from this.
  list->MouseDblClick();
  EXPECT_EQ(U8(form->Rules().Row(1).Ident), "CHello");
  EXPECT_EQ(form->Rules().Row(1).Kind, stUnlocalized);
  list->MouseDblClick();
  list->MouseDblClick();
  EXPECT_EQ(U8(form->Rules().Row(1).Ident), "SHello");
  // The icon follows the kind, and 0 is that of the resource string.
  EXPECT_EQ(list->Item(1).ImageIndex, 0);

  TScriptedDriver driver(u"click OKBtn\nexpect Duplicate Identifier \"SHello\"\nclick CancelBtn\n");
  EXPECT_EQ(form->ShowModal(), mrCancel);
  // Of the two equal names the later row is focused and selected, so that the user can rename it
  // at once. The selection is read after Cancel, which leaves it in place.
  EXPECT_EQ(list->ItemIndex(), 1);
  EXPECT_EQ(list->ItemFocused(), 1);
}

// A single selected row is passed on at once, with its line and the scroll offset from the
// options: 3/4, then 7/4. Shift+Up makes it two selected rows, and no third select may appear
// before the scroll calls.
TEST_F(ResStrDialogsTest, TheEditorFollowsTheSelection) {
  AddEntry(u"'Hello'", u"SHello", 3);
  AddEntry(u"'World'", u"SWorld", 7);
  options_->SetScrollOffset(4);
  EditorLink editor;
  TScriptedDriver driver(
      u"focus IdentList\nkey Down\nkey Down\nkey Shift+Up\nclick ScrollUpBtn\nclick ScrollDownBtn\nclick CancelBtn\n");
  EXPECT_EQ(ShowConvertStringsDialog(list_, &editor, *options_), TConvertStringsResult::Cancel);
  EXPECT_EQ(editor.calls, (std::vector<std::string>{"select 3/4", "select 7/4", "scroll -1", "scroll 1"}));
  // Without an editor the scroll commands are hidden.
  TScriptedDriver hidden(u"click ScrollUpBtn\n");
  // A hidden button cannot be clicked, so the script itself fails on its first step.
  EXPECT_THROW((void)ShowConvertStringsDialog(list_, nullptr, *options_), EScriptError);
}

// The dialog keeps its layout as name and value lines in the stored state of the form. The first
// part checks what is written on closing, the second what a new form makes of a state edited by
// hand.
TEST_F(ResStrDialogsTest, ColumnWidthsAndSortColumnAreKept) {
  AddEntry(u"'Hello'", u"SHello", 3);
  {
    // The click moves the sort from the line column to column 0, so that the stored sort column
    // differs from the initial one.
    TScriptedDriver driver(u"click IdentifierHeader\nclick OKBtn\n");
    EXPECT_EQ(ShowConvertStringsDialog(list_, nullptr, *options_), TConvertStringsResult::Convert);
  }
  // The form made here serves only to look up its state and is gone at the end of the statement;
  // the state belongs to the store and is used further on.
  TFormState* state = FormStateStore().FindOrAdd(
      *std::unique_ptr<TQoIdentEditForm>(CreateForm<TQoIdentEditForm>(nullptr, list_, *options_, nullptr)));
  ASSERT_NE(state, nullptr);
  EXPECT_EQ(U8(state->CustomState), "Column_0=180\r\nColumn_1=180\r\nColumn_2=60\r\nSortColumn=0\r\n");
  // The three kinds of entry a reader has to cope with: a usable width, one that is no number, and
  // a column that is missing.
  state->CustomState = u"Column_0=99\r\nColumn_1=x\r\nSortColumn=1\r\n";
  std::unique_ptr<TQoIdentEditForm> form(CreateForm<TQoIdentEditForm>(nullptr, list_, *options_, nullptr));
  // The stored width replaces the initial 180.
  EXPECT_EQ(form->List()->Columns()[0].Width, 99);
  EXPECT_EQ(form->List()->Columns()[1].Width, 180);  // unreadable: kept
  EXPECT_EQ(form->Rules().SortColumn(), 1);
}

// Registration and initialisation come before the first call, and are undone in the reverse order.
TEST_F(ResStrDialogsTest, TheWrapperEditorIsRegisteredForItsId) {
  // Must live through both registration and removal, since the last check asks it whether the
  // editor class is gone.
  TEditorFactory factory;
  RegisterResStrDialogs();
  AddEntry(u"'Hello'", u"SHello", 3);
  InitResStrUtils();
  {
    TScriptedDriver driver(u"click CancelBtn\n");
    // This entry point has no result for a cancelled dialog: Cancel comes out as EAbort, and 0 is
    // returned for OK.
    EXPECT_THROW(EditStringTokens(list_, nullptr), EAbort);
  }
  {
    TScriptedDriver driver(u"click OKBtn\n");
    EXPECT_EQ(EditStringTokens(list_, nullptr), 0);
  }
  DoneResStrUtils();
  UnregisterResStrDialogs();
  int index = 0;
  // After the removal the identifier must lead to no class any more.
  EXPECT_EQ(factory.FindEditorClass(kStringIdentTypesEditorId, index), nullptr);
}

// ---- the convert dialog ----------------------------------------------------------------

TEST_F(ResStrDialogsTest, ConvertDialogCaptionsAndScopes) {
  // The allowed scopes are a set of bits: 1 interface, 2 implementation, 4 local, 8 file. If the
  // wanted scope is not among them, the first allowed one is checked. With 0b0011 the local scope
  // is missing and the interface is taken; with 0b1010 the interface is missing and the
  // implementation is taken.
  struct Case {
    std::uint8_t section;
    std::uint8_t tokenKind;
    TIdentifierScopes allowed;
    TIdentifierScope scope;
    const char* caption;
    const char* label;
    const char* checked;
  } cases[] = {
      {stResourceString, 4, 0b1111, risLocal, "Convert to resourcestring", "&String", "LocalRadio"},
      {stConst, 6, 0b0011, risLocal, "Convert to const", "&Number", "InterfaceRadio"},
      {stConst, 0, 0b1010, risModuleInterface, "Convert to const", "E&xpression", "ImplementationRadio"},
  };
  for (const Case& c : cases) {
    TResStrScopeData data;
    data.SectionType = c.section;
    data.TokenKind = c.tokenKind;
    data.AllowedScopes = c.allowed;
    data.Scope = c.scope;
    std::unique_ptr<TQoResStrScopeForm> form(CreateForm<TQoResStrScopeForm>(nullptr));
    form->LoadData(data);
    EXPECT_EQ(U8(form->Caption()), c.caption);
    EXPECT_EQ(U8(dynamic_cast<TLabel*>(form->FindComponent(u"TextLabel"))->Caption()), c.label);
    // The names below are listed in the order of the bits, so the counter serves as the bit
    // number. A change of that order would test the wrong radio button.
    int bit = 0;
    for (const char16_t* name : {u"InterfaceRadio", u"ImplementationRadio", u"LocalRadio", u"FileRadio"}) {
      auto* radio = dynamic_cast<TRadioButton*>(form->FindComponent(name));
      EXPECT_EQ(radio->Enabled(), (c.allowed & (1u << bit)) != 0) << U8(name);
      EXPECT_EQ(radio->Checked(), U8(name) == c.checked) << U8(name);
      ++bit;
    }
    // Browsing goes with permission for the file scope, whether or not that scope is chosen. The
    // combo box next needs the file scope to be checked, which it is in none of these cases.
    EXPECT_EQ(dynamic_cast<TButton*>(form->FindComponent(u"BrowseBtn"))->Enabled(), (c.allowed & 8) != 0);
    EXPECT_FALSE(dynamic_cast<TWinControl*>(form->FindComponent(u"FileCombo"))->Enabled());
  }
}

// OK runs the checks and closes only if they pass; a refused entry shows its message and leaves
// the dialog open for the next steps. The data takes over identifier, scope and file on success
// only, so the cancelled cases expect the values they started with.
TEST_F(ResStrDialogsTest, ConvertDialogSteps) {
  const std::string existing = home_.File("strings.pas");
  // The external file case needs a file that really exists, since the dialog looks for it on OK.
  test::WriteBytes(existing, "unit strings;\n");
  // The last case but one keeps a pointer into the path string above, which therefore has to
  // outlive the table. Ctrl+A comes before typing an identifier because typed text replaces only
  // what is selected.
  struct Case {
    const char* name;
    std::u16string script;
    bool ok;
    const char* ident;
    TIdentifierScope scope;
    const char* file;
  } cases[] = {
      {"OK takes the identifier", u"key Ctrl+A\ntype IdentEdit SNew\nclick OKBtn\n", true, "SNew", risModuleInterface,
       ""},
      {"an invalid identifier stays",
       u"key Ctrl+A\ntype IdentEdit 1x\nclick OKBtn\nexpect \"1x\" is not a valid identifier\nfocus IdentEdit\n"
       u"key Ctrl+A\ntype IdentEdit SOk\nclick OKBtn\n",
       true, "SOk", risModuleInterface, ""},
      {"the local scope", u"click LocalRadio\nclick OKBtn\n", true, "SHello", risLocal, ""},
      {"a missing external file",
       u"click FileRadio\ntype FileCombo /no/such.pas\nclick OKBtn\n"
       u"expect File \"/no/such.pas\" not found\nclick CancelBtn\n",
       false, "SHello", risModuleInterface, ""},
      {"an existing external file", u"click FileRadio\ntype FileCombo " + FromUtf8(existing) + u"\nclick OKBtn\n", true,
       "SHello", risFile, existing.c_str()},
      {"browse says it is not there",
       u"click BrowseBtn\nexpect The file dialog is not available yet.\nclick CancelBtn\n", false, "SHello",
       risModuleInterface, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TResStrScopeData data;
    data.Text = u"'Hello'";
    data.TokenKind = 4;
    data.Ident = u"SHello";
    data.AllowedScopes = 0b1111;
    TScriptedDriver driver(c.script);
    EXPECT_EQ(ShowConvertDialog(data), c.ok);
    EXPECT_EQ(driver.PendingSteps(), 0);
    EXPECT_EQ(U8(data.Ident), c.ident);
    EXPECT_EQ(data.Scope, c.scope);
    EXPECT_EQ(U8(data.FileName), c.file);
  }
}

// ---- the option pages --------------------------------------------------------------------

TEST_F(ResStrDialogsTest, PreviewOfTheIdentifierRules) {
  // The parts are prefix, module name, module separator and the words joined by the word
  // separator: "S", "MODULENAME", "_", then "HELLO_WORLD". Without the module its separator is
  // dropped too, so the second case gives "SHelloWorld" in spite of the "_".
  struct Case {
    const char16_t* prefix;
    const char16_t* word;
    bool module;
    const char16_t* moduleConcat;
    TResStrIdentifierCase identCase;
    const char* preview;
  } cases[] = {
      {u"S", u"_", true, u"_", icUppercase, "SMODULENAME_HELLO_WORLD"},
      {u"S", u"", false, u"_", icMixedcase, "SHelloWorld"},
      {u"rs", u"", true, u"", icLowercase, "rsmodulenamehelloworld"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(U8(ResStrPreviewIdent(c.prefix, c.word, c.module, c.moduleConcat, c.identCase)), c.preview);
  }
  // The page builds it from its controls as the user types.
  std::unique_ptr<TResStrOptionsForm> form(CreateForm<TResStrOptionsForm>(nullptr, *options_));
  // Fills the controls from the options. The "S" in the expected preview comes from here, as the
  // script does not type a prefix.
  form->LoadOptions();
  TScriptedDriver driver(
      u"type WordConcatEdit _\nclick PrefixModuleBox\ntype ModuleConcatEdit _\nchoose IdentCaseCombo UPPERCASE\n"
      u"click CancelBtn\n");
  EXPECT_EQ(form->ShowModal(), mrCancel);
  // The form still exists after Cancel, and the preview reads its controls, not the options, which
  // Cancel leaves alone.
  EXPECT_EQ(U8(form->Preview()), "SMODULENAME_HELLO_WORLD");
}

// Gets the message of the regular expression engine itself, so that the expected texts below need
// not repeat its wording. The modifiers matter: in the extended form blanks and "#" comments are
// skipped, and an expression may compile in one form but not in the other.
std::string RegexError(const char16_t* expression) {
  try {
    TRegExpr expr(expression, kDefaultRegExprModifiers | rmExtended | rmIgnoreCase);
  } catch (const Exception& e) {
    return U8(e.Message());
  }
  return "<compiled>";
}

// Every case puts one unacceptable value into an otherwise valid page. OK must show the message
// and keep the form open, which the following click on Cancel proves.
TEST_F(ResStrDialogsTest, OptionPagesRefuseWhatTheSettingsCannotTake) {
  // If this expression compiled, the filter case below would wait for the marker text as its
  // message, so that is ruled out first.
  ASSERT_NE(RegexError(u"("), "<compiled>");
  struct Case {
    const char* name;
    // In a script "\s" stands for a blank, so the external file case types a name of one blank,
    // which counts as no file.
    std::u16string steps;
    std::string message;
  } cases[] = {
      {"word concatenation", u"type WordConcatEdit -\n", "\"-\" is not a valid word concatenation string"},
      {"module concatenation", u"type ModuleConcatEdit -\n", "- is not a valid module concatenation string"},
      {"string prefix", u"type IdentPrefixEdit 9\n", "9 is not a valid identifier prefix"},
      {"const prefix", u"type ConstPrefixEdit 9\n", "9 is not a valid identifier prefix"},
      {"no external file", u"click ExternalRadio\ntype FileCombo \\s\n", "No external file defined"},
      {"unlocalized tag", u"choose Pages String scanner\ntype UnlocalizedEdit do not localize\n",
       "Invalid unlocalized comment tag"},
      {"custom mark tag", u"choose Pages String scanner\ntype CustomMarkEdit TODO\n",
       "Invalid custom mark comment tag"},
      {"line filter", u"choose Pages String scanner\nfocus LineFilterMemo\nkey Ctrl+A\ntype LineFilterMemo (\n",
       RegexError(u"(")},
      {"string filter", u"choose Pages String scanner\nfocus StringFilterMemo\ntype StringFilterMemo [a\n",
       RegexError(u"[a")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TScriptedDriver driver(c.steps + u"click OKBtn\nexpect " + FromUtf8(c.message) + u"\nclick CancelBtn\n");
    EXPECT_FALSE(ShowResStrOptions(kResStrOptionsPageKey, *options_));
    EXPECT_EQ(driver.PendingSteps(), 0);
  }
  // The prefix cases typed "9" into both fields; neither may have reached the options.
  EXPECT_EQ(U8(options_->ConstPrefix()), "C");
  EXPECT_EQ(U8(options_->IdentPrefix()), "S");
}

// Applies both pages with one OK and then checks the options, the working filter and what a new
// form shows.
TEST_F(ResStrDialogsTest, OptionPagesApplyWhatTheyShow) {
  // The line filter starts filled and in use, so that emptying it in the script is a change that
  // can be seen.
  options_->Filter().SetLineFilter(u"assert");
  options_->Filter().SetUseLineFilter(true);
  // Accepted: a tag after blanks, an expression that compiles only with x
  // (white space and a "#" comment ignored), both prefixes.
  TScriptedDriver driver(
      u"type IdentPrefixEdit rs\ntype ConstPrefixEdit c\nclick MarkSectionBox\n"
      u"choose Pages String scanner\ntype UnlocalizedEdit \\s\\s// x\n"
      u"focus StringFilterMemo\ntype StringFilterMemo a b # an open ( in a comment\n"
      u"focus LineFilterMemo\nkey Ctrl+A\nkey Del\n"
      u"choose DefaultConversionCombo custom mark\ntype ScrollOffsetEdit 7\nclick CaseSensitiveBox\nclick OKBtn\n");
  ASSERT_TRUE(ShowResStrOptions(kResStrOptionsPageKey, *options_));
  EXPECT_EQ(driver.PendingSteps(), 0);
  EXPECT_EQ(U8(options_->IdentPrefix()), "rs");
  EXPECT_EQ(U8(options_->ConstPrefix()), "c");
  EXPECT_FALSE(options_->MarkSection());
  // The two leading blanks belong to the tag and are kept as typed.
  EXPECT_EQ(U8(options_->UnlocalizedComment()), "  // x");
  EXPECT_EQ(options_->DefaultConversion(), stCustomMark);
  EXPECT_EQ(options_->ScrollOffset(), 7);
  const TStringScanFilter& filter = options_->Filter();
  EXPECT_TRUE(filter.CaseSensitive());
  EXPECT_TRUE(filter.UseStringFilter());
  // Stored as typed, with its blanks and the comment.
  EXPECT_EQ(U8(filter.StringFilter()), "a b # an open ( in a comment");
  // The blank between "a" and "b" does not count and the rest is a comment, so the expression
  // looks for "ab" and finds it within the text.
  EXPECT_TRUE(filter.IsStringFiltered(u"'xxabxx'"));
  EXPECT_FALSE(filter.IsStringFiltered(u"'xxAbxx'"));  // case-sensitive now
  // The emptied line filter is off and keeps its expression; the page shows
  // it empty the next time.
  EXPECT_FALSE(filter.UseLineFilter());
  EXPECT_EQ(U8(filter.LineFilter()), "assert");
  // A second form is needed to see the page as it opens the next time, filled from the options
  // alone.
  std::unique_ptr<TResStrOptionsForm> form(CreateForm<TResStrOptionsForm>(nullptr, *options_));
  form->LoadOptions();
  EXPECT_EQ(U8(dynamic_cast<TMemo*>(form->FindComponent(u"LineFilterMemo"))->Text()), "");
}

// Both passes share the steps up to the question and differ in the answer. Cancel leaves the page
// open and creates nothing, so the first pass needs a further click to close it; after OK the unit
// is written and the page closes by itself.
TEST_F(ResStrDialogsTest, AMissingExternalUnitIsCreatedOnRequest) {
  const std::string file = home_.File("MyStrings.pas");
  const std::u16string choose = u"click ExternalRadio\ntype FileCombo " + FromUtf8(file) + u"\nclick OKBtn\n" +
                                u"expect External string File " + FromUtf8(file) + u" not found\\r\\nCreate now?\n";
  {
    TScriptedDriver driver(choose + u"answer Cancel\nclick CancelBtn\n");
    EXPECT_FALSE(ShowResStrOptions(kResStrOptionsPageKey, *options_));
    EXPECT_EQ(driver.PendingSteps(), 0);
    // The second pass depends on this as well: with the file in place the question would not be
    // asked again.
    EXPECT_FALSE(FileExists(FromUtf8(file)));
  }
  TScriptedDriver driver(choose + u"answer OK\n");
  ASSERT_TRUE(ShowResStrOptions(kResStrOptionsPageKey, *options_));
  EXPECT_EQ(driver.PendingSteps(), 0);
  // The unit takes its name from the file name without its extension.
  std::string expected = "unit MyStrings;\n\ninterface\n\nuses\n  SysUtils, Classes;\n\nimplementation\n\nend.\n";
  std::string text = test::ReadBytes(file);
  // Carriage returns are dropped before the comparison, so either form of line break passes.
  std::string unix;
  for (char ch : text) {
    if (ch != '\r') unix += ch;
  }
  EXPECT_EQ(unix, expected);
  // Choosing the external file sets two options, the scope and the path, and they have to agree.
  EXPECT_EQ(options_->DefaultStringScope(), risFile);
  EXPECT_EQ(U8(options_->DefaultStringFile()), file);
}

TEST_F(ResStrDialogsTest, TheSyntaxPageThatCannotBeOpenedSaysSo) {
  std::unique_ptr<TResStrOptionsForm> form(CreateForm<TResStrOptionsForm>(nullptr, *options_));
  form->LoadOptions();
  // The link is on the scanner page, which must be in front before a script can click it.
  form->ShowPage(kStringScanOptionsPageKey);
  int opened = 0;
  // The return value tells the form whether the page could be opened. False makes it show the
  // message, and the form stays open for Cancel.
  form->OpenSyntaxPage = [&](const String&) {
    ++opened;
    return false;
  };
  TScriptedDriver driver(u"click SyntaxLink\nexpect Cannot open syntax document\nclick CancelBtn\n");
  EXPECT_EQ(form->ShowModal(), mrCancel);
  EXPECT_EQ(driver.PendingSteps(), 0);
}

}  // namespace
}  // namespace qor

namespace qor {
namespace {

// With several rows selected the editor follows the focused row once the
// selection has rested for the delay.
TEST(ResStrDialogsTimerTest, SeveralSelectedRowsFollowAfterTheDelay) {
  test::HomeScope home;
  FlushRegistryCache();
  // Time stands still except where it is moved explicitly, so the result does not depend on how
  // fast the test runs.
  ManualClock clock(1000);
  TMainLoop loop(&clock);
  TApplication app;
  InitializeTimers();
  {
    TResStrOptions options(TResStrCharPolicy::Unicode, false);
    TStringTokenList list;
    // The lines double as the identity of the rows in the recorded calls.
    for (int line : {3, 7, 9}) {
      TStringTokenData data;
      data.Text = u"'t" + IntToStr(line) + u"'";
      data.Ident = u"ST" + IntToStr(line);
      data.Line = line;
      list.Add(std::move(data));
    }
    // Keeps the lines only; the offset and the scroll calls play no part here.
    struct Link : TConvertStringsEditorLink {
      void SelectLine(int line, int) override { calls.push_back(line); }
      void ScrollLines(int) override {}
      std::vector<int> calls;
    } editor;
    std::vector<std::vector<int>> seen;
    TScriptedDriver driver(
        u"focus IdentList\nkey Down\nkey Shift+Down\nwait 500\nkey Shift+Down\nwait 500\nwait 400\nclick CancelBtn\n");
    // The waits of the script must move the same clock the main loop reads, otherwise the delay
    // would never pass.
    driver.SetClock(&clock);
    EXPECT_EQ(ShowConvertStringsDialog(list, &editor, options), TConvertStringsResult::Cancel);
    EXPECT_EQ(driver.PendingSteps(), 0);
    // The first row at once; the focused third row only after the last
    // change had rested, once.
    EXPECT_EQ(editor.calls, (std::vector<int>{3, 9}));
  }
  // Comes after the inner block, when the dialog and the options are gone, and before the loop and
  // the application are destroyed.
  FinalizeTimers();
  FlushRegistryCache();
}

}  // namespace
}  // namespace qor
