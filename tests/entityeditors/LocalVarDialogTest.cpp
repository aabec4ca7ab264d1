// The local variable dialog driven as a user would: its three modes, the
// name list from the lookup history, the initializer and the replace box,
// the colon typed after a name, the checks of OK and what it writes back.
#include "entityeditors/small/LocalVarDialog.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "codemodel/base/DataTypes.h"
#include "entityeditors/edits/TypeNames.h"
#include "entityeditors/small/RecordItem.h"
#include "foundation/stores/FormStateStore.h"
#include "platform/os/MainLoop.h"
#include "platform/ui/controls/Forms.h"
#include "platform/ui/dialogs/ScriptedDriver.h"
#include "tests/codemodel/PascalParserFixture.h"
#include "tests/support/TestSupport.h"

namespace qor {
namespace {

// Fixture that adds the type name stores and a known lookup history to the Pascal parser fixture.
// The base is set up first and torn down last. Tests either load a form and look at its controls,
// or run the dialog under a script and compare the record it was given with what they expect.
class LocalVarDialogTest : public test::PascalParserTest {
 protected:
  void SetUp() override {
    test::PascalParserTest::SetUp();
    // The stores have to exist before a history is put into them below.
    InitTypeNameStores();
    FormStateStore().States().Clear();
    // "Index" is there twice, in different case, so the name list has a duplicate to drop and an
    // order to change.
    SetVarLookupHistory(TSourceLanguageKind::lanPascal, {u"Index=Integer", u"Caption=string", u"index=Integer"});
    SetVarLookupHistory(TSourceLanguageKind::lanCSharp, {});
  }
  void TearDown() override {
    // Every accepted dialog adds to the history, so it is emptied here, while the stores still
    // exist.
    SetVarLookupHistory(TSourceLanguageKind::lanPascal, {});
    SetTypeNamesHistory(TSourceLanguageKind::lanPascal, {});
    DoneTypeNameStores();
    test::PascalParserTest::TearDown();
  }

  static TLocalVarData Record(const Char* name, uint8_t mode, uint8_t options, int occurrences = 0,
                              TSourceLanguageKind language = TSourceLanguageKind::lanPascal) {
    TLocalVarData data;
    // Fills in the defaults, among them the type name Integer that several tests expect. The
    // options and the count are set afterwards so that they aren't overwritten.
    InitLocalVarData(name, data, language, mode);
    data.Options = options;
    data.OccurrenceCount = occurrences;
    return data;
  }

  std::unique_ptr<TQoLocalVarEditorForm> Loaded(TLocalVarData& data) {
    std::unique_ptr<TQoLocalVarEditorForm> form(CreateForm<TQoLocalVarEditorForm>(nullptr));
    // This wrapper ends with the function, so the returned form is meant for looking at its
    // controls. A test that executes the form makes its own wrapper, which lives until the dialog
    // has closed.
    TRecordItem<TLocalVarData> item(data);
    form->LoadItem(item);
    return form;
  }

  test::HomeScope home_;
  TMainLoop loop_;
  TApplication app_;
};

TEST_F(LocalVarDialogTest, TheModesShowTheirCaptionAndBoxes) {
  struct Case {
    uint8_t mode;
    uint8_t options;
    int occurrences;
    const Char* caption;
    bool initializerShown;
    bool initializerEnabled;
    bool replaceShown;
    bool replaceEnabled;
  };
  // Mode 0 adds, mode 1 edits and mode 2 adds an explaining variable. The last two cases differ
  // only in the number of occurrences: with 3 the replace box can be used, with 1 there is nothing
  // further to replace and it is disabled.
  const Case cases[] = {
      {0, 0, 0, u"Add local variable", true, false, false, false},
      {0, TLocalVarData::kWithInitializer, 0, u"Add local variable", true, true, false, false},
      {1, 0, 0, u"Edit local variable", true, false, false, false},
      {2, TLocalVarData::kExplainingVariable, 3, u"Add Explaining variable", false, false, true, true},
      {2, TLocalVarData::kExplainingVariable, 1, u"Add Explaining variable", false, false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.caption) + " " + std::to_string(c.occurrences));
    TLocalVarData data = Record(u"Value", c.mode, c.options, c.occurrences);
    // Every case asks for replacement, so a box that appears unchecked was cleared by the dialog.
    data.ReplaceAll = true;
    auto form = Loaded(data);
    EXPECT_EQ(form->Caption(), c.caption);
    EXPECT_EQ(form->InitializerBox()->Visible(), c.initializerShown);
    if (c.initializerShown) {
      EXPECT_EQ(form->InitializerBox()->Enabled(), c.initializerEnabled);
    }
    // The option only makes the box available. It starts unchecked in every case, and the edit
    // beside it is disabled until it is checked.
    EXPECT_FALSE(form->InitializerBox()->Checked());
    EXPECT_FALSE(form->InitializerEdit()->Enabled());
    EXPECT_EQ(form->ReplaceAllExpressionsBox()->Visible(), c.replaceShown);
    if (c.replaceShown) {
      EXPECT_EQ(form->ReplaceAllExpressionsBox()->Enabled(), c.replaceEnabled);
      // Checked follows enabled: with a single occurrence the box is cleared even though the
      // record asked for replacement.
      EXPECT_EQ(form->ReplaceAllExpressionsBox()->Checked(), c.replaceEnabled);
      EXPECT_EQ(form->ReplaceAllExpressionsBox()->Caption(),
                u"&Replace all occurences (" + IntToStr(c.occurrences) +
                    u") of the selected expression with the local variable.");
    }
    EXPECT_EQ(form->NameEdit()->Text(), u"Value");
    EXPECT_EQ(form->TypeEdit()->GetTypeName(), u"Integer");
  }
}

TEST_F(LocalVarDialogTest, TheNamesComeFromTheLookupHistorySortedAndOnce) {
  TLocalVarData data = Record(u"", 0, 0);
  auto form = Loaded(data);
  const TStringList& names = form->NameEdit()->Items();
  // The three history entries become two: "index" counts as a repeat of "Index", the first
  // spelling is kept, and sorting puts Caption in front.
  ASSERT_EQ(names.Count(), 2);
  EXPECT_EQ(names.Get(0), u"Caption");
  EXPECT_EQ(names.Get(1), u"Index");
}

// One run: the record's name, mode and options, the steps, whether OK ended
// it, the boxes shown on the way, and the record afterwards.
struct LocalVarCase {
  const char* title;
  const Char* name;
  const Char* type;
  uint8_t mode;
  uint8_t options;
  int occurrences;
  const char* steps;
  bool ok;
  // The texts of all message boxes in the order they appeared. An empty list means that none may
  // appear.
  std::vector<const char*> boxes;
  // Compared only when OK ended the dialog; after Cancel the original name is expected instead.
  const char* name2;
  const char* type2;
  const char* initializer;
  // Also used only after OK, since Cancel must leave the record's true as it was.
  bool replaceAll;
};

// A refused or failed check returns to the dialog, so those scripts go on with a correction or
// with Cancel. Checking the initializer box fills in a default for the type: Boolean gets "True",
// while TRoadThing has none, so OK complains until 7 is typed. Unchecking the box again gives an
// empty initializer. A comma separates names without a question, a blank only after one.
const LocalVarCase kCases[] = {
    {"a name and a type",
     u"",
     u"Integer",
     0,
     0,
     0,
     "type NameEdit Count\ntype TypeEdit Word\nclick OKBtn\n",
     true,
     {},
     "Count",
     "Word",
     "",
     false},
    {"two names with a comma",
     u"",
     u"Integer",
     0,
     0,
     0,
     "type NameEdit A, B\nclick OKBtn\n",
     true,
     {},
     "A, B",
     "Integer",
     "",
     false},
    {"two names with a blank, accepted",
     u"",
     u"Integer",
     0,
     0,
     0,
     "type NameEdit A B\nclick OKBtn\nanswer OK\n",
     true,
     {"Variable name list does not seem to be valid:\r\nA B\r\nAccept anyway?"},
     "A B",
     "Integer",
     "",
     false},
    {"two names with a blank, refused",
     u"",
     u"Integer",
     0,
     0,
     0,
     "type NameEdit A B\nclick OKBtn\nanswer Cancel\nclick CancelBtn\n",
     false,
     {"Variable name list does not seem to be valid:\r\nA B\r\nAccept anyway?"},
     "",
     "Integer",
     "",
     false},
    {"no name",
     u"",
     u"Integer",
     0,
     0,
     0,
     "click OKBtn\nanswer OK\ntype NameEdit X\nclick OKBtn\n",
     true,
     {"Identifier name and type name must be defined"},
     "X",
     "Integer",
     "",
     false},
    {"blanks trimmed",
     u"",
     u"Integer",
     0,
     0,
     0,
     "type NameEdit \\sTotal\\s\nclick OKBtn\n",
     true,
     {},
     "Total",
     "Integer",
     "",
     false},
    {"the creational default of a Boolean",
     u"Done",
     u"Boolean",
     0,
     TLocalVarData::kWithInitializer,
     0,
     "click InitializerBox\nclick OKBtn\n",
     true,
     {},
     "Done",
     "Boolean",
     "True",
     false},
    {"an empty initializer",
     u"Done",
     u"TRoadThing",
     0,
     TLocalVarData::kWithInitializer,
     0,
     "click InitializerBox\nclick OKBtn\nanswer OK\ntype InitializerEdit 7\nclick OKBtn\n",
     true,
     {"Initializer cannot be empty"},
     "Done",
     "TRoadThing",
     "7",
     false},
    {"Initialize checked and unchecked",
     u"Done",
     u"Integer",
     0,
     TLocalVarData::kWithInitializer,
     0,
     "click InitializerBox\nclick InitializerBox\nclick OKBtn\n",
     true,
     {},
     "Done",
     "Integer",
     "",
     false},
    {"replace all, unchecked",
     u"Part",
     u"Integer",
     2,
     TLocalVarData::kExplainingVariable,
     4,
     "click ReplaceAllExpressionsBox\nclick OKBtn\n",
     true,
     {},
     "Part",
     "Integer",
     "",
     false},
    {"replace all, kept",
     u"Part",
     u"Integer",
     2,
     TLocalVarData::kExplainingVariable,
     4,
     "click OKBtn\n",
     true,
     {},
     "Part",
     "Integer",
     "",
     true},
    {"Cancel",
     u"Part",
     u"Integer",
     0,
     0,
     0,
     "type NameEdit X\nclick CancelBtn\n",
     false,
     {},
     "Part",
     "Integer",
     "",
     false},
};

TEST_F(LocalVarDialogTest, OkChecksTheEntriesAndWritesTheRecordBack) {
  for (const LocalVarCase& c : kCases) {
    SCOPED_TRACE(c.title);
    TLocalVarData data = Record(c.name, c.mode, c.options, c.occurrences);
    // Replaces the default type before the dialog reads the record, because the proposed
    // initializer depends on it.
    data.TypeName = c.type;
    // Starts as true in every case. OK in the modes that don't show the box turns it to false, and
    // Cancel keeps it, so both outcomes can be told apart.
    data.ReplaceAll = true;
    TScriptedDriver driver(FromUtf8(c.steps));
    EXPECT_EQ(ShowLocalVarDialog(data), c.ok);
    std::vector<String> boxes;
    for (const TDialogRequest& box : driver.Boxes()) boxes.push_back(box.text);
    std::vector<String> expected;
    for (const char* box : c.boxes) expected.push_back(FromUtf8(box));
    // The whole lists are compared, so an unexpected extra box fails the case as much as a missing
    // one.
    EXPECT_EQ(boxes, expected);
    EXPECT_EQ(data.Name, c.ok ? FromUtf8(c.name2) : String(c.name));
    EXPECT_EQ(data.TypeName, FromUtf8(c.type2));
    EXPECT_EQ(data.Initializer, FromUtf8(c.initializer));
    EXPECT_EQ(data.ReplaceAll, c.ok ? c.replaceAll : true);
    if (c.ok) {
      // OK puts the declaration at the front of the history, for example "Count=Word". Several
      // names stay together in one entry, such as "A, B=Integer".
      EXPECT_EQ(VarLookupHistory(TSourceLanguageKind::lanPascal).front(), data.Name + u"=" + data.TypeName);
    }
  }
}

TEST_F(LocalVarDialogTest, AColonAfterTheNameOpensTheTypeList) {
  TLocalVarData data = Record(u"", 0, 0);
  // The colon moves on to the type and isn't kept in the name. Esc closes only the opened list, so
  // the dialog is still there for OK.
  TScriptedDriver driver(u"type NameEdit Count:\nkey Esc\nclick OKBtn\n");
  std::unique_ptr<TQoLocalVarEditorForm> form(CreateForm<TQoLocalVarEditorForm>(nullptr));
  TRecordItem<TLocalVarData> item(data);
  form->LoadItem(item);
  EXPECT_TRUE(form->ExecuteItem());
  // The list window is made when it first opens.
  EXPECT_NE(form->TypeEdit()->DropDownForm(), nullptr);
  EXPECT_EQ(data.Name, u"Count");
}

TEST_F(LocalVarDialogTest, AProposedNameStartsInTheType) {
  for (const bool proposed : {false, true}) {
    SCOPED_TRACE(proposed);
    TLocalVarData data = Record(u"Count", 0, proposed ? TLocalVarData::kFocusType : 0);
    // The keys go where the focus starts.
    TScriptedDriver driver(u"key End\nkey Z\nclick OKBtn\n");
    EXPECT_TRUE(ShowLocalVarDialog(data));
    // End and Z append a "z" to whichever field has the focus. Without the option that is the
    // name, giving "Countz"; with it the type becomes "Integerz" and the proposed name stays as it
    // was.
    EXPECT_EQ(data.Name, proposed ? u"Count" : u"Countz");
    EXPECT_EQ(data.TypeName, proposed ? u"Integerz" : u"Integer");
  }
}

}  // namespace
}  // namespace qor
