/*
 * Checks the parameter wizard from its rules up to its frame, for Pascal and C#. The rule tests
 * call the free functions for validation, rename tracking, unique names and type suggestions
 * directly, while the frame tests load a list into a frame attached to a combo box, work its
 * fields, list, actions and keys, and read back the rows and the rendered text. Both kinds share
 * one base fixture that resets the histories, type name stores and clipboard, because those are
 * global and would carry over between tests. Each row carries the index its parameter had in the
 * loaded text, or -1 if it is new, and rename tracking rests on that number. The last test
 * compares the frame's rendering with the parser's over parameter lists taken from the Free Pascal
 * sources.
 */
#include "entityeditors/edits/ParamWizardFrame.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "codemodel/base/DataTypes.h"
#include "codemodel/language/Preferences.h"
#include "codemodel/language/SourceLanguage.h"
#include "foundation/core/QoExceptions.h"
#include "foundation/core/UserQuestions.h"
#include "foundation/forms/DefocusTracker.h"
#include "foundation/forms/FormEx.h"
#include "foundation/text/TextFiles.h"
#include "platform/os/Clipboard.h"
#include "platform/os/MainLoop.h"
#include "platform/rtl/system/SysUtils.h"
#include "tests/support/PascalHeadings.h"
#include "tests/support/TestSupport.h"
#include "tests/support/WidgetSupport.h"

namespace qor {
namespace {

constexpr TSourceLanguageKind kPascal = TSourceLanguageKind::lanPascal;
constexpr TSourceLanguageKind kCSharp = TSourceLanguageKind::lanCSharp;

// Turns a String into UTF-8 so that it can be compared with narrow literals and printed in failure
// messages.
std::string U8(const String& s) { return ToUtf8(s); }

// The message of what body raises ("" when nothing), and whether it was the
// add-in's error.
struct Raised {
  std::string message;
  // Stays false when nothing is raised, so it means something only beside a message.
  bool qoTools = false;
};
// Runs body and turns an exception into a value that a table can compare. Exceptions of other
// types pass through and fail the test. An error with an empty message would look like success
// here, so the callers compare exact texts or check that the message isn't empty.
template <class F>
Raised RaisedBy(F&& body) {
  try {
    // Handlers are tried in order, so the add-in's own type has to come before the general one,
    // which would otherwise take its errors and leave qoTools false.
    body();
  } catch (const EQoToolsException& e) {
    return {U8(e.Message()), true};
  } catch (const Exception& e) {
    return {U8(e.Message()), false};
  }
  return {};
}

// The languages, the type name stores, empty histories and a fresh
// clipboard for every test.
class ParamWizardBase : public ::testing::Test {
 protected:
  // The languages come first, since the histories reset below are kept per language. Emptying them
  // matters because suggestions and the name drop-down read them.
  ParamWizardBase() {
    InitSourceLanguages();
    InitTypeNameStores();
    Clipboard().SetBackend(nullptr);
    for (TSourceLanguageKind language : {kPascal, kCSharp}) {
      SetParamHistory(language, {});
      SetVarLookupHistory(language, {});
      SetTypeNamesHistory(language, {});
    }
  }
  ~ParamWizardBase() override {
    // Resets the clipboard again, so that what a test copied is gone before the next one.
    Clipboard().SetBackend(nullptr);
    DoneTypeNameStores();
    FreeAllPreferences();
    DoneSourceLanguages();
  }
  test::HomeScope home_;
};

// ---- the rules ----------------------------------------------------------------------------

using ParamRulesTest = ParamWizardBase;

// Pascal compares names without regard to case, so "A: Integer; a: string" is a duplicate while C#
// accepts "int a, string A". The message uses the spelling of the repeated name, and of the two
// duplicates in "A, B: Integer; A: string; B: Char" it names B.
TEST_F(ParamRulesTest, ValidationTable) {
  const struct {
    TSourceLanguageKind language;
    const Char* text;
    const char* error;  // "" passes
  } cases[] = {
      {kPascal, u"A, B: Integer", ""},
      {kPascal, u"A: Integer; a: string", "Duplicate parameter name a not allowed"},
      {kPascal, u"A, B: Integer; A: string; B: Char", "Duplicate parameter name B not allowed"},
      {kCSharp, u"int a, string A", ""},
      {kCSharp, u"int a, string a", "Duplicate parameter name a not allowed"},
      {kPascal, u"A: Integer = 1; B: Integer", "Optional parameters must be last"},
      {kPascal, u"A: Integer; B: Integer = 1; C: string = ''", ""},
      {kCSharp, u"int a = 1, int b", "Optional parameters must be last"},
      {kCSharp, u"ref int a = 1", "Optional parameters cannot have \"ref\" modifier"},
      {kCSharp, u"int x, out int a = 1", "Optional parameters cannot have \"out\" modifier"},
      {kCSharp, u"params int[] a, int b", "Single parameters variable must be last in list"},
      {kCSharp, u"int b, params int[] a", ""},
      {kCSharp, u"int b, this string s", "\"this\" modifier only allowed for first parameter"},
      {kCSharp, u"this string s, out int b", "\"out\" parameters not allowed in extension methods"},
      {kCSharp, u"this string s, ref int b", ""},
      {kCSharp, u"out int b, int c", ""},
  };
  for (const auto& c : cases) {
    // Parsed outside RaisedBy, so a text that fails to parse breaks the test instead of passing
    // for a validation error.
    const auto list = ParseParamList(c.text, c.language);
    const Raised r = RaisedBy([&] { ValidateParamList(*list); });
    EXPECT_EQ(r.message, c.error) << U8(c.text);
    if (*c.error) {
      EXPECT_TRUE(r.qoTools) << U8(c.text);
    }
  }
}

// A row's number links it to a parameter of the initial text. With "A, B" and the rows X@0, B@1
// and C@-1, X differs from A and gives the pair A=X, B is unchanged, and C has no old name. A new
// name that another initial parameter had counts as cyclic, even if that parameter's row is gone.
TEST_F(ParamRulesTest, RenameTrackingTable) {
  const struct {
    TSourceLanguageKind language;
    const Char* initial;
    // The number in a row is the parameter's index in initial, or -1 for a row added later.
    std::vector<TParamRow> rows;
    const char* renames;  // "old=new;..."
    bool cyclic;
  } cases[] = {
      // A renamed, B kept, a new row ignored.
      {kPascal, u"A, B: Integer", {{u"X: Integer", 0}, {u"B: Integer", 1}, {u"C: Integer", -1}}, "A=X;", false},
      // A swap is cyclic.
      {kPascal, u"A, B: Integer", {{u"B: Integer", 0}, {u"A: Integer", 1}}, "", true},
      // Deleting B and renaming A to B: conservative, also refused.
      {kPascal, u"A, B: Integer", {{u"B: Integer", 0}}, "", true},
      // A change of letter case only is a rename in Pascal, without the check.
      {kPascal, u"Abc, B: Integer", {{u"ABC: Integer", 0}, {u"B: Integer", 1}}, "Abc=ABC;", false},
      // In C# names differing in case are other names: a is taken by the first.
      {kCSharp, u"int a, int A", {{u"int b", 0}, {u"int a", 1}}, "", true},
      {kCSharp, u"int a, int b", {{u"int x", 0}, {u"int y", 1}}, "a=x;b=y;", false},
      // Moved rows keep their data.
      {kPascal, u"A: Integer; B: string", {{u"B: string", 1}, {u"A: Integer", 0}}, "", false},
  };
  for (const auto& c : cases) {
    // Starts with a pair already in the list, to tell appending from replacing: a successful call
    // keeps it and adds to it, while a cyclic error empties the list.
    TParamRenamePairs renames{{u"stale", u"pair"}};
    const Raised r = RaisedBy([&] { CollectParamRenames(c.initial, c.rows, c.language, &renames); });
    std::string got;
    for (const auto& [from, to] : renames) got += U8(from) + "=" + U8(to) + ";";
    if (c.cyclic) {
      EXPECT_EQ(r.message, U8(kCyclicRenames)) << U8(c.initial);
      EXPECT_FALSE(r.qoTools) << "a plain error";
      EXPECT_EQ(got, "") << "the pairs are cleared";
    } else {
      EXPECT_EQ(r.message, "") << U8(c.initial);
      EXPECT_EQ(got, std::string("stale=pair;") + c.renames) << U8(c.initial);
    }
  }
  // Without an initial text nothing is collected.
  TParamRenamePairs none;
  // The row claims index 0, but an empty initial text has no parameter for it to be compared with.
  CollectParamRenames(u"", {{u"B: Integer", 0}}, kPascal, &none);
  EXPECT_TRUE(none.empty());
}

// A name that is free stays as it is; otherwise the first free number from 1 is appended. With
// newparam and NEWPARAM1 taken, Pascal gives NewParam2, while in C# newparam doesn't clash with
// NewParam at all.
TEST_F(ParamRulesTest, UniqueNamesAndTypeSuggestions) {
  const struct {
    TSourceLanguageKind language;
    const Char* name;
    std::vector<String> names;
    const Char* unique;
  } names[] = {
      {kPascal, u"NewParam", {}, u"NewParam"},
      {kPascal, u"NewParam", {u"NewParam"}, u"NewParam1"},
      {kPascal, u"NewParam", {u"newparam", u"NEWPARAM1"}, u"NewParam2"},
      {kCSharp, u"NewParam", {u"newparam"}, u"NewParam"},
      {kCSharp, u"a", {u"a", u"a1", u"a2"}, u"a3"},
  };
  for (const auto& c : names) EXPECT_EQ(U8(UniqueParamName(c.name, c.names, c.language)), U8(c.unique));

  // The variable history first, then the Hungarian prefix, then the class
  // prefix and the name.
  AddVarLookupHistory(u"Count", u"Cardinal", kPascal);
  test::TempDir dir;
  // The lookup file has one section per language, which maps a prefix to a type: sName gives
  // string in Pascal and iCount gives int in C#.
  test::WriteBytes(dir.File("h.txt"), "[Object Pascal]\r\ns=string\r\n[C#]\r\ni=int\r\n");
  LoadHungarianLookup(dir.FileU("h.txt"));
  LanguagePreferences(kPascal).SetClassPrefix(u"T");
  LanguagePreferences(kPascal).SetStateFieldCase(sfcCamelCase);
  // With an empty class prefix the last resort is the name itself, so Count suggests Count in C#,
  // while widget becomes TWidget in Pascal.
  LanguagePreferences(kCSharp).SetClassPrefix(u"");
  const struct {
    TSourceLanguageKind language;
    const Char* name;
    const Char* type;
  } suggestions[] = {
      {kPascal, u"count", u"Cardinal"},  // history, by Pascal's case rule
      {kPascal, u"sName", u"string"},   {kPascal, u"widget", u"TWidget"},
      {kCSharp, u"iCount", u"int"},     {kCSharp, u"Count", u"Count"},  // no C# history entry
  };
  for (const auto& c : suggestions) EXPECT_EQ(U8(SuggestParamType(c.name, c.language)), U8(c.type)) << U8(c.name);
  // The fixture doesn't make this call itself, so the test drops the prefixes it loaded before
  // they can affect a later suggestion.
  FreeHungarianLookups();
}

// ---- the frame ------------------------------------------------------------------------------

class ParamWizardFrameTest : public ParamWizardBase {
 protected:
  // The geometry matters to the height checks below. The combo ends at 8 + 21 = 29 and the frame
  // starts at 36, which leaves a gap of 7; with the frame's height of 150 this makes the 157 by
  // which the form shrinks when the wizard is hidden.
  ParamWizardFrameTest() {
    form_ = CreateForm<TFormEx>(&app_);
    form_->SetName(u"ParamDialog");
    form_->SetBounds(100, 100, 460, 300);
    combo_ = test::Make<TComboBox>(form_, form_, u"ParamsCombo", 8, 8, 420, 21);
    // Counts change events of the combo, to show that the frame updates its text without raising
    // one.
    combo_->OnChange = [this](TObject*) { ++comboChanges_; };
    frame_ = new TQoParamWizardFrame(form_);
    frame_->SetBounds(8, 36, 420, 150);
    frame_->SetParent(form_);
    frame_->AttachParamsCombo(combo_);
    frame_->OnParamsChanged = [this](TObject*) { ++changes_; };
    form_->Show();
  }
  ~ParamWizardFrameTest() override {
    // The combo and the frame belong to the form and go with it. This runs in the destructor body,
    // while app_ still exists, and before defocus tracking is shut down.
    delete form_;
    DoneDefocusTracking();
  }

  // Puts the same text into the combo and the frame, as in a dialog that has just opened. The
  // combo is set silently, so comboChanges_ doesn't count it.
  void Load(const String& text) {
    combo_->SetTextSilently(text);
    frame_->LoadParamsText(text);
  }
  // Writes the rows as "text@data|", for example "A: Integer@0|NewParam: Integer@-1|", so that one
  // comparison covers order, text and origin.
  std::string Rows() const {
    std::string s;
    for (const TParamRow& row : frame_->Rows()) s += U8(row.text) + "@" + std::to_string(row.data) + "|";
    return s;
  }
  std::string Text() const { return U8(frame_->GetParamsText()); }
  // Focuses the first row given and then adds the others to the selection. The list must not be
  // empty, as its first element is read unchecked.
  void Select(std::initializer_list<int> rows) {
    frame_->SelectRow(*rows.begin());
    for (int r : rows) frame_->ListView()->SetSelected(r, true);
  }

  TMainLoop loop_;
  TApplication app_;
  TFormEx* form_;
  TComboBox* combo_;
  TQoParamWizardFrame* frame_;
  int changes_ = 0;
  int comboChanges_ = 0;
};

// A group is split into rows that each repeat the modifier and type, and neighbours that match are
// joined again on output: "const A, B: string" becomes two rows and comes back as one declaration.
// An untyped "var X" stays a row without a type.
TEST_F(ParamWizardFrameTest, LoadingMakesOneRowPerParameterAndRendersTheGroupsBack) {
  const struct {
    TSourceLanguageKind language;
    const Char* text;
    const char* rows;
    const char* rendered;
  } cases[] = {
      {kPascal, u"const A, B: string", "const A: string@0|const B: string@1|", "const A, B: string"},
      {kPascal, u"var X; Y: Integer = 5", "var X@0|Y: Integer = 5@1|", "var X; Y: Integer = 5"},
      {kPascal, u"", "", ""},
      {kCSharp, u"int a, ref string b, params object[] c", "int a@0|ref string b@1|params object[] c@2|",
       "int a, ref string b, params object[] c"},
  };
  for (const auto& c : cases) {
    // Set before loading, because the frame parses the text by its current language.
    frame_->SetLanguage(c.language);
    Load(c.text);
    EXPECT_EQ(Rows(), c.rows) << U8(c.text);
    EXPECT_EQ(Text(), c.rendered) << U8(c.text);
    // The frame keeps the loaded text as the base that later renames are measured against.
    EXPECT_EQ(U8(frame_->InitialText()), U8(c.text));
  }
  // The first row is focused and fills the fields.
  frame_->SetLanguage(kPascal);
  Load(u"const A, B: string; C: Integer = 3");
  EXPECT_EQ(frame_->ListView()->ItemFocused(), 0);
  EXPECT_EQ(U8(frame_->NameEdit()->Text()), "A");
  EXPECT_EQ(U8(frame_->ModifierCombo()->Text()), "const");
  EXPECT_EQ(U8(frame_->TypeEdit()->Text()), "string");
  EXPECT_TRUE(frame_->NameEdit()->Enabled());
  // Row 2 is C, as A and B of the group take rows 0 and 1.
  frame_->SelectRow(2);
  EXPECT_EQ(U8(frame_->DefaultEdit()->Text()), "3");
  EXPECT_EQ(U8(frame_->ModifierCombo()->Text()), "none");
  // No rows: empty, disabled fields.
  Load(u"");
  EXPECT_EQ(U8(frame_->NameEdit()->Text()), "");
  EXPECT_FALSE(frame_->NameEdit()->Enabled());
  EXPECT_FALSE(frame_->TypeEdit()->Enabled());
}

TEST_F(ParamWizardFrameTest, ALoadErrorCollapsesTheWizardOrPassesOn) {
  std::vector<std::string> boxes;
  // Answers the message boxes in place of a user and keeps their texts, so the test can't block on
  // one.
  const QuestionHandlerScope scope([&](TDialogRequest& request) {
    boxes.push_back(U8(request.text));
    return mrOk;
  });
  const int height = form_->ClientHeight();
  Load(u"A: Integer;; ) B");
  EXPECT_EQ(Rows(), "");
  EXPECT_EQ(U8(frame_->InitialText()), "");
  // Must hold before boxes[0] is read.
  ASSERT_EQ(boxes.size(), 1u);
  // A result of 0 from rfind with start 0 means that the message begins with this text.
  EXPECT_EQ(boxes[0].rfind("Error loading parameters in parameter wizard\r\n", 0), 0u) << boxes[0];
  EXPECT_NE(boxes[0].find("\r\nParameter Wizard collapsed to allowing modifing parameters."), std::string::npos);
  EXPECT_FALSE(frame_->WizardVisible());
  // The frame's height of 150 and the gap of 7 above it are taken from the form.
  EXPECT_EQ(form_->ClientHeight(), height - 150 - 7);
  EXPECT_TRUE(combo_->Enabled());
  // Attributes cannot be rendered again: refused the same way.
  frame_->SetLanguage(kCSharp);
  // The first error has hidden the wizard, so it has to be shown again before a second collapse
  // can be seen.
  frame_->SetWizardVisible(true);
  Load(u"[In] int a");
  EXPECT_EQ(boxes.size(), 2u);
  EXPECT_NE(boxes[1].find("Cannot reformat parameter list containing Attributes"), std::string::npos);
  // The stand-alone dialog raises instead.
  frame_->SetWizardVisible(true);
  frame_->SetRaiseLoadErrors(true);
  // In this mode the error goes to the caller: no box is added, and the wizard stays visible.
  EXPECT_NE(RaisedBy([&] { frame_->LoadParamsText(u"[In] int a"); }).message, "");
  EXPECT_TRUE(frame_->WizardVisible());
  EXPECT_EQ(boxes.size(), 2u);
}

// Editing the type changes all selected rows but reports one change. The rows are grouped afresh
// on output, so A, B and C still share a declaration after their type becomes Double.
TEST_F(ParamWizardFrameTest, FieldsApplyToTheFocusedRowOrToEverySelectedRow) {
  Load(u"A, B, C: Integer; D: string");
  // Leaves changes made by loading out of the count.
  changes_ = 0;
  // The type of three selected rows; each keeps its name.
  Select({0, 1, 2});
  frame_->TypeEdit()->SetText(u"Double");
  EXPECT_EQ(Text(), "A, B, C: Double; D: string");
  EXPECT_EQ(U8(combo_->Text()), "A, B, C: Double; D: string");
  EXPECT_EQ(comboChanges_, 0) << "the combo's text is set silently";
  EXPECT_EQ(changes_, 1);
  // A modifier for the focused row alone.
  frame_->SelectRow(3);
  ParamModifierComboSelect(*frame_->ModifierCombo(), pmConst);
  // Calls the handler by hand, in place of the event a user's choice in the combo would bring.
  frame_->ModifierCombo()->OnChange(frame_->ModifierCombo());
  EXPECT_EQ(Text(), "A, B, C: Double; const D: string");
  // An invalid default value is dropped, a valid one taken.
  frame_->DefaultEdit()->SetText(u"'x");
  EXPECT_EQ(Text(), "A, B, C: Double; const D: string");
  frame_->DefaultEdit()->SetText(u"'x'");
  EXPECT_EQ(Text(), "A, B, C: Double; const D: string = 'x'");
  // An invalid name leaves the row; a valid one renames it.
  frame_->NameEdit()->SetText(u"1D");
  EXPECT_EQ(U8(frame_->Rows()[3].text), "const D: string = 'x'");
  frame_->NameEdit()->SetText(u"E");
  EXPECT_EQ(U8(frame_->Rows()[3].text), "const E: string = 'x'");
  // The origin survives every edit of the row, so the change from D to E can still be reported as
  // a rename.
  EXPECT_EQ(frame_->Rows()[3].data, 3);
}

TEST_F(ParamWizardFrameTest, ANameWithAColonTakesTheSuggestedType) {
  // Stored as Caption but typed as caption below; the entry is found because Pascal ignores case.
  AddVarLookupHistory(u"Caption", u"string", kPascal);
  frame_->AddNew();
  EXPECT_TRUE(frame_->NameEdit()->Focused());
  // The colon asks for the suggestion. It is removed together with the space before it, and the
  // focus moves on to the type field.
  frame_->NameEdit()->SetText(u"caption :");
  EXPECT_EQ(U8(frame_->NameEdit()->Text()), "caption");
  // Pascal string parameters get const.
  EXPECT_EQ(Text(), "const caption: string");
  EXPECT_TRUE(frame_->TypeEdit()->Focused());
  // The Suggest action keeps only the focused row selected.
  AddVarLookupHistory(u"Size", u"Int64", kPascal);
  frame_->AddParam(u"Size", u"");
  Select({1, 0});
  frame_->SelectRow(1);
  // Two rows are now selected and row 1 has the focus. If the suggestion went to the whole
  // selection, as an edited type does, caption would become Int64 too.
  frame_->ListView()->SetSelected(0, true);
  frame_->SuggestType();
  EXPECT_EQ(frame_->ListView()->SelCount(), 1);
  EXPECT_EQ(Text(), "const caption: string; Size: Int64");
}

TEST_F(ParamWizardFrameTest, NewRowsAreNumberedAndMarkedAsNew) {
  Load(u"A: Integer");
  frame_->AddNew();
  frame_->AddNew();
  frame_->AddNew();
  // The -1 keeps new rows out of rename tracking. The numbers go on from the names already in the
  // list.
  EXPECT_EQ(Rows(), "A: Integer@0|NewParam: Integer@-1|NewParam1: Integer@-1|NewParam2: Integer@-1|");
  EXPECT_EQ(frame_->ListView()->ItemFocused(), 3);
  // Insert at the focused row, duplicate below it with a unique name.
  frame_->SelectRow(0);
  // The new row takes position 0 and pushes A down to row 1, which is why row 1 is duplicated
  // next.
  frame_->InsertNew();
  EXPECT_EQ(U8(frame_->Rows()[0].text), "NewParam3: Integer");
  frame_->SelectRow(1);
  frame_->DuplicateFocused();
  EXPECT_EQ(U8(frame_->Rows()[2].text), "A1: Integer");
  EXPECT_EQ(frame_->ListView()->ItemFocused(), 2);
  // AddParam takes a valid name and the type.
  frame_->AddParam(u"Name", u"string");
  // An invalid name doesn't prevent the row: it gets the next free default name instead, here
  // NewParam4.
  frame_->AddParam(u"not valid", u"");
  EXPECT_EQ(U8(frame_->Rows()[frame_->Rows().size() - 2].text), "Name: string");
  EXPECT_EQ(U8(frame_->Rows().back().text), "NewParam4: Integer");
  // C#: the first data type's C# name.
  frame_->SetLanguage(kCSharp);
  Load(u"");
  frame_->AddNew();
  EXPECT_EQ(Text(), "int NewParam");
}

// A dragged row lands on the target's position. Moving 0 to 2 gives B,C,A,D, so going down it ends
// after the target, and moving 3 to 0 gives D,A,B,C. After a deletion the focus goes to the row
// now at the first deleted position, or to the last row if there is none: deleting C and D leaves
// the focus on B.
TEST_F(ParamWizardFrameTest, MovingDeletingAndDraggingRows) {
  const struct {
    std::vector<int> selected;  // the first is focused
    const char* op;
    int arg;
    const char* names;
    int focused;
  } cases[] = {
      {{0}, "move", -1, "A,B,C,D", 0},  // not past the top
      {{0}, "move", 1, "B,A,C,D", 1},  {{3}, "move", 1, "A,B,C,D", 3},  {{3}, "move", -1, "A,B,D,C", 2},
      {{1, 2}, "delete", 0, "A,D", 1}, {{3, 2}, "delete", 0, "A,B", 1},  // beyond the end: the last row
      {{0}, "drag", 2, "B,C,A,D", 2},                                    // downwards: after the target
      {{3}, "drag", 0, "D,A,B,C", 0},
  };
  for (const auto& c : cases) {
    // Loaded anew for each case, so that no case depends on the order left by the one before.
    Load(u"A, B, C, D: Integer");
    changes_ = 0;
    frame_->SelectRow(c.selected.front());
    for (int r : c.selected) frame_->ListView()->SetSelected(r, true);
    if (std::string(c.op) == "move") frame_->MoveFocused(c.arg);
    if (std::string(c.op) == "delete") frame_->DeleteSelected();
    if (std::string(c.op) == "drag") {
      EXPECT_TRUE(frame_->ListView()->DragItem(c.selected.front(), c.arg));
    }
    std::string names;
    const auto list = frame_->BuildParamList(false);
    for (int i = 0; i < list->Count(); ++i) names += (i > 0 ? "," : "") + U8(list->GetParam(i)->Name());
    EXPECT_EQ(names, c.names) << c.op << " " << c.arg;
    EXPECT_EQ(frame_->ListView()->ItemFocused(), c.focused) << c.op << " " << c.arg;
    // Whatever the operation, the combo has to show the same list as the frame.
    EXPECT_EQ(U8(combo_->Text()), Text());
  }
  // A drop on the dragged row itself or below the rows is refused.
  Load(u"A, B: Integer");
  EXPECT_FALSE(frame_->ListView()->DragItem(1, 1));
  // A target of -1 stands for the empty space below the rows.
  EXPECT_FALSE(frame_->ListView()->DragItem(0, -1));
  EXPECT_EQ(Text(), "A, B: Integer");
  // Deleting every row clears and disables the fields.
  frame_->ListView()->SelectAll();
  frame_->DeleteSelected();
  EXPECT_EQ(Rows(), "");
  EXPECT_FALSE(frame_->NameEdit()->Enabled());
}

TEST_F(ParamWizardFrameTest, TheCyclicRenameErrorUnchecksTheBoxAndASecondOkPasses) {
  Load(u"A, B: Integer");
  frame_->SelectRow(0);
  // Swaps the names by way of C, so that no two rows share a name on the way: A,B becomes C,B,
  // then C,A, then B,A.
  frame_->NameEdit()->SetText(u"C");
  frame_->SelectRow(1);
  frame_->NameEdit()->SetText(u"A");
  frame_->SelectRow(0);
  frame_->NameEdit()->SetText(u"B");
  EXPECT_EQ(Text(), "B, A: Integer");
  const Raised first = RaisedBy([&] { frame_->ValidateParams(); });
  EXPECT_EQ(first.message, U8(kCyclicRenames));
  EXPECT_FALSE(first.qoTools);
  // The failed check itself unchecks the box. That is why the same list passes the second time,
  // now without renames to propagate.
  EXPECT_FALSE(frame_->RenameBox()->Checked());
  EXPECT_EQ(RaisedBy([&] { frame_->ValidateParams(); }).message, "");
  TParamRenamePairs renames;
  frame_->CollectRenames(&renames);
  EXPECT_TRUE(renames.empty());
  // A plain rename is collected; without rename allowed nothing.
  frame_->RenameBox()->SetChecked(true);
  Load(u"A, B: Integer");
  // Loading focused row 0, so this text renames A.
  frame_->NameEdit()->SetText(u"Count");
  frame_->CollectRenames(&renames);
  ASSERT_EQ(renames.size(), 1u);
  EXPECT_EQ(U8(renames[0].first + u"=" + renames[0].second), "A=Count");
  frame_->SetRenameAllowed(false);
  // The list still holds A=Count from the previous call. The frame empties it even when renaming
  // isn't allowed, whereas CollectParamRenames keeps pairs that are already there.
  frame_->CollectRenames(&renames);
  EXPECT_TRUE(renames.empty());
}

TEST_F(ParamWizardFrameTest, OkRefusesAnInvalidNameInTheNameField) {
  Load(u"A: Integer = 1; B: Integer");
  EXPECT_EQ(RaisedBy([&] { frame_->ValidateParams(); }).message, "Optional parameters must be last");
  Load(u"A: Integer");
  // The row refuses this name and stays A, so the list alone would pass. Validation also looks at
  // the field, or OK would silently drop what the user sees there.
  frame_->NameEdit()->SetText(u"Not Valid");
  const Raised r = RaisedBy([&] { frame_->ValidateParams(); });
  EXPECT_TRUE(r.qoTools);
  EXPECT_EQ(r.message, "\"Not Valid\" is not a valid identifier");
}

TEST_F(ParamWizardFrameTest, HidingEditingAndShowingReloadsWithoutRenames) {
  Load(u"A: Integer");
  frame_->SetRenameAllowed(true);
  const int height = form_->ClientHeight();
  int toggles = 0;
  // Plays the part of the dialog, which reloads the wizard from the combo on a toggle. The handler
  // runs on hiding as well as on showing, hence the two toggles counted below.
  frame_->OnWizardToggled = [&](TObject*) {
    ++toggles;
    frame_->ReloadFromEditedCombo();
  };
  // While the wizard is shown the combo only displays the result. Hiding the wizard makes it
  // editable.
  EXPECT_FALSE(combo_->Enabled());
  EXPECT_EQ(U8(frame_->ToggleButton()->Hint()), U8(kHideParamWizardHint));
  EXPECT_EQ(frame_->ToggleButton()->Parent(), form_);
  // The toggle button takes the combo's old place at 8 and moves it right by its own width.
  EXPECT_EQ(combo_->Left(), 8 + frame_->ToggleButton()->Width());
  frame_->FindActionNamed(u"ToggleWizardAction")->Execute();
  EXPECT_FALSE(frame_->WizardVisible());
  EXPECT_FALSE(frame_->Visible());
  EXPECT_EQ(form_->ClientHeight(), height - 157);
  EXPECT_TRUE(combo_->Enabled());
  EXPECT_EQ(U8(frame_->ToggleButton()->Hint()), U8(kShowParamWizardHint));
  combo_->SetText(u"A: Integer; B: string");
  // The text was changed by hand while the wizard was hidden, so it is parsed again and the rows
  // are numbered from it. Their link to the first text is lost, and renaming is therefore switched
  // off.
  frame_->SetWizardVisible(true);
  EXPECT_EQ(toggles, 2);
  EXPECT_EQ(form_->ClientHeight(), height);
  EXPECT_EQ(Rows(), "A: Integer@0|B: string@1|");
  EXPECT_FALSE(frame_->RenameAllowed());
  frame_->UpdateActionStates();
  EXPECT_FALSE(frame_->RenameBox()->Enabled());
  // Unchanged text: no reload, rename stays as it is.
  frame_->SetRenameAllowed(true);
  frame_->SetWizardVisible(false);
  // The combo's text still matches the rows, so they and their origins are kept.
  frame_->SetWizardVisible(true);
  EXPECT_TRUE(frame_->RenameAllowed());
}

TEST_F(ParamWizardFrameTest, ShortcutsReachTheFrameThroughTheForm) {
  Load(u"A: Integer");
  // The focus is put back on the list before each key, since adding a row moves it to the name
  // field and keys such as Delete mean something else there.
  frame_->ListView()->SetFocus();
  form_->PressKey(VK_INSERT, ssCtrl);
  EXPECT_EQ(Text(), "A, NewParam: Integer");
  frame_->ListView()->SetFocus();
  // Moves the row just added above A. It keeps the focus, so it is also the one that Delete
  // removes.
  form_->PressKey(VK_UP, ssCtrl);
  EXPECT_EQ(Text(), "NewParam, A: Integer");
  frame_->ListView()->SetFocus();
  form_->PressKey(VK_DELETE, 0);  // Delete in the list
  EXPECT_EQ(Text(), "A: Integer");
  // Action states.
  frame_->SelectRow(0);
  frame_->UpdateActionStates();
  // With a single row there is nowhere to move, up or down.
  EXPECT_FALSE(frame_->FindActionNamed(u"MoveUpAction")->Enabled());
  EXPECT_FALSE(frame_->FindActionNamed(u"MoveDownAction")->Enabled());
  EXPECT_TRUE(frame_->FindActionNamed(u"DeleteAction")->Enabled());
  EXPECT_FALSE(frame_->FindActionNamed(u"PasteAction")->Enabled()) << "an empty clipboard";
  // The toolbar's buttons run the actions.
  const int rows = static_cast<int>(frame_->Rows().size());
  frame_->Toolbar()->ClickItem(frame_->Toolbar()->FindItem(u"AddActionButton"));
  EXPECT_EQ(static_cast<int>(frame_->Rows().size()), rows + 1);
  // Removes the row that the Add button has just appended and focused, which brings the count
  // back.
  frame_->Toolbar()->ClickItem(frame_->Toolbar()->FindItem(u"DeleteActionButton"));
  EXPECT_EQ(static_cast<int>(frame_->Rows().size()), rows);
  EXPECT_EQ(frame_->Toolbar()->ShownItems().size(), 5u);
  // Cut copies the selected rows, then deletes them.
  frame_->AddParam(u"B", u"string");
  frame_->SelectRow(0);
  frame_->ListView()->SetFocus();
  // Ctrl+X has to copy before it deletes: A leaves the list but is found on the clipboard.
  form_->PressKey('X', ssCtrl);
  EXPECT_EQ(Text(), "B: string");
  EXPECT_EQ(U8(Clipboard().AsText()), "A: Integer");
  // Disabling the frame disables the list and the fields.
  frame_->SetEnabled(false);
  EXPECT_FALSE(frame_->ListView()->Enabled());
  EXPECT_FALSE(frame_->NameEdit()->Enabled());
  EXPECT_FALSE(combo_->Enabled());
  // Action states are worked out on this call, so it comes after the change of the enabled state.
  frame_->UpdateActionStates();
  EXPECT_FALSE(frame_->FindActionNamed(u"AddAction")->Enabled());
  frame_->SetEnabled(true);
  EXPECT_TRUE(frame_->ListView()->Enabled());
  EXPECT_TRUE(frame_->NameEdit()->Enabled());
}

// Rows are recorded from first to last and the newest entry stands first, so Count comes before S.
// The parameter history keeps the whole declaration, the variable history just name and type, as
// in "S=string", and the third list the type alone.
TEST_F(ParamWizardFrameTest, RecordingHistoryFillsThreeLists) {
  Load(u"const S: string; Count: Integer");
  frame_->RecordParamHistory();
  EXPECT_EQ(ParamHistory(kPascal), (std::vector<String>{u"Count: Integer", u"const S: string"}));
  EXPECT_EQ(VarLookupHistory(kPascal), (std::vector<String>{u"Count=Integer", u"S=string"}));
  EXPECT_EQ(TypeNamesHistory(kPascal), (std::vector<String>{u"Integer", u"string"}));
  EXPECT_EQ(U8(ParamHistoryName(kPascal)), "Object PascalParameters");
  EXPECT_EQ(U8(ParamHistoryName(kCSharp)), "C#Parameters");
  // Hidden: nothing is recorded.
  frame_->SetWizardVisible(false);
  Load(u"X: Byte");
  // Two entries are there from before. A third would show that the hidden wizard still records.
  frame_->RecordParamHistory();
  EXPECT_EQ(ParamHistory(kPascal).size(), 2u);
  // At most 200 entries, newest first.
  for (int i = 0; i < 250; ++i) AddParamHistory(kPascal, u"P" + IntToStr(i) + u": Integer");
  EXPECT_EQ(ParamHistory(kPascal).size(), 200u);
  EXPECT_EQ(U8(ParamHistory(kPascal).front()), "P249: Integer");
}

TEST_F(ParamWizardFrameTest, TheNameDropDownFiltersByTheLanguagesCaseRule) {
  // The entry that is no parameter list can't be parsed, so it must be left out without an error.
  SetParamHistory(kPascal, {u"aValue: Integer", u"Abc: string", u"b: Byte", u"not a list ((", u"AnyName: Char"});
  SetParamHistory(kCSharp, {u"int aValue", u"string Abc", u"byte b"});
  // Sets the language on both the frame and its name edit, rebuilds the list from the history, and
  // returns the captions that match the typed text.
  auto names = [&](TSourceLanguageKind language, const String& typed) {
    frame_->SetLanguage(language);
    frame_->NameEdit()->SetLanguage(language);
    TParamDropDownForm& form = dynamic_cast<TParamDropDownForm&>(frame_->NameEdit()->GetDropDownForm());
    form.ResetList();
    form.SetSearchText(typed);
    std::string s;
    for (int i = 0; i < static_cast<int>(form.Matches().size()); ++i) s += U8(form.ItemCaption(i)) + "|";
    return s;
  };
  EXPECT_EQ(names(kPascal, u"a"), "aValue: Integer|Abc: string|AnyName: Char|");
  // C# respects case, so "a" finds aValue but not Abc. In Pascal it finds both, and AnyName as
  // well.
  EXPECT_EQ(names(kCSharp, u"a"), "int aValue|");
  EXPECT_EQ(names(kCSharp, u""), "int aValue|string Abc|byte b|");
  // Typing in the name edit opens the list without completing the text.
  frame_->SetLanguage(kPascal);
  Load(u"X: Integer");
  frame_->NameEdit()->SetFocus();
  frame_->NameEdit()->SetText(u"");
  // Typed through the form as key input, because setting the text in code would not show what a
  // user's typing does.
  form_->TypeText(u"a");
  EXPECT_EQ(U8(frame_->NameEdit()->Text()), "a");
  EXPECT_TRUE(frame_->NameEdit()->IsDroppedDown());
  frame_->NameEdit()->CloseUp();
  // Accepting an entry fills the fields and the row.
  frame_->SetLanguage(kPascal);
  Load(u"X: Integer");
  frame_->NameEdit()->SetLanguage(kPascal);
  TParamDropDownForm& form = dynamic_cast<TParamDropDownForm&>(frame_->NameEdit()->GetDropDownForm());
  form.ResetList();
  form.SetSearchText(u"ab");
  // The index counts the matches, not the history: "ab" leaves Abc alone at position 0, though it
  // is the second entry stored.
  form.AcceptItem(0);
  EXPECT_EQ(Text(), "Abc: string");
  // The history changed under the list.
  SetParamHistory(kPascal, {});
  // The open form still has a match whose history entry is gone. It has to answer with this text
  // instead of reading past the end.
  EXPECT_EQ(U8(form.ItemCaption(0)), "matches out of sync");
}

// ---- modifier combos and the clipboard ------------------------------------------------------

TEST_F(ParamWizardFrameTest, ModifierCombosOfferTheLanguagesModifiers) {
  // The fill depends on the language: Pascal and C# each offer their own modifiers after "none",
  // and an undefined language offers nothing else.
  TComboBox& combo = *frame_->ModifierCombo();
  const struct {
    TSourceLanguageKind language;
    const char* items;
  } cases[] = {{kPascal, "none,const,var,out,"},
               {kCSharp, "none,out,ref,params,this,"},
               {TSourceLanguageKind::lanUndefined, "none,"}};
  for (const auto& c : cases) {
    ParamModifierComboFill(combo, c.language);
    std::string items;
    for (int i = 0; i < combo.Items().Count(); ++i) items += U8(combo.Items().Get(i)) + ",";
    EXPECT_EQ(items, c.items);
  }
  ParamModifierComboFill(combo, kCSharp);
  ParamModifierComboSelect(combo, pmRef);
  EXPECT_EQ(ParamModifierComboValue(combo), pmRef);
  // C# has no var modifier, so the selection falls back to "none" at index 0.
  ParamModifierComboSelect(combo, pmVar);
  EXPECT_EQ(combo.ItemIndex(), 0);
  EXPECT_EQ(ParamModifierComboValue(combo), pmNone);
  // With nothing selected there is no item to look up, and the value has to be pmNone.
  combo.SetItemIndex(-1);
  EXPECT_EQ(ParamModifierComboValue(combo), pmNone);
}

TEST_F(ParamWizardFrameTest, PrivateFormatRoundTripsInBothLanguages) {
  const struct {
    TSourceLanguageKind language;
    const Char* text;
    std::vector<int> copied;
    const Char* format;
    const char* block;
    const char* after;
  } cases[] = {
      {kPascal,
       u"const A, B: string; C: Integer = 2",
       {0, 2},
       kPascalParamsFormat,
       "//Language=Object Pascal\r\nconst A: string; C: Integer = 2\r\n",
       "const A, B: string; C: Integer = 2; const A1: string; C1: Integer = 2"},
      {kCSharp,
       u"ref int a, string b = \"x\"",
       {1},
       kCSharpParamsFormat,
       "//Language=C#\r\nstring b = \"x\"\r\n",
       "ref int a, string b = \"x\", string b1 = \"x\""},
  };
  for (const auto& c : cases) {
    frame_->SetLanguage(c.language);
    Load(c.text);
    frame_->SelectRow(c.copied.front());
    // Rows 0 and 2 are copied in the Pascal case. B lies between them in the group but isn't
    // selected, so A goes to the block as a declaration of its own.
    for (int r : c.copied) frame_->ListView()->SetSelected(r, true);
    frame_->CopySelected();
    const TClipboardBlock block = Clipboard().GetBlock(RegisterClipboardFormat(c.format));
    // Keeps the two reads from the end of the block within its bounds.
    ASSERT_GE(block.size(), 2u);
    // The block holds UTF-16 text, so its terminating zero takes two bytes.
    EXPECT_EQ(block[block.size() - 1], 0);
    EXPECT_EQ(block[block.size() - 2], 0);
    EXPECT_EQ(U8(ClipboardBlockToText(block)), c.block);
    EXPECT_TRUE(Clipboard().HasText()) << "plain text beside the private format";
    frame_->ListView()->SetFocus();
    frame_->UpdateActionStates();
    EXPECT_TRUE(frame_->FindActionNamed(u"PasteAction")->Enabled());
    frame_->PasteParams();
    // The pasted rows go to the end and get free names: A and C are taken, so they arrive as A1
    // and C1.
    EXPECT_EQ(Text(), c.after);
    // Pasted rows count as new, even when they are copies of loaded ones.
    EXPECT_EQ(frame_->Rows().back().data, -1);
    EXPECT_EQ(frame_->ListView()->ItemFocused(), static_cast<int>(frame_->Rows().size()) - 1);
  }
}

TEST_F(ParamWizardFrameTest, PlainTextAsksFirstAndOtherLanguagesAreRefused) {
  std::vector<std::string> questions;
  TModalResult answer = mrOk;
  // The handler captures answer by reference, so the test can switch it to Cancel further down.
  const QuestionHandlerScope scope([&](TDialogRequest& request) {
    questions.push_back(U8(request.text));
    return answer;
  });
  // Another program's text, in both languages.
  const struct {
    TSourceLanguageKind language;
    const Char* clip;
    const char* question;
    const char* pasted;
  } cases[] = {
      {kPascal, u"var X: Integer;\r\nY: string", "Paste plain text as Object Pascal parameter list?",
       "var X: Integer; Y: string"},
      {kCSharp, u"int x,\nout string y", "Paste plain text as C# parameter list?", "int x, out string y"},
  };
  for (const auto& c : cases) {
    frame_->SetLanguage(c.language);
    Load(u"");
    // Puts plain text on the clipboard without a private format, which is what brings up the
    // question. Line breaks between parameters are accepted.
    Clipboard().SetAsText(c.clip);
    questions.clear();
    frame_->PasteParams();
    EXPECT_EQ(questions, std::vector<std::string>{c.question});
    EXPECT_EQ(Text(), c.pasted);
  }
  // Cancel pastes nothing.
  answer = mrCancel;
  Load(u"");
  frame_->PasteParams();
  EXPECT_EQ(Text(), "");
  answer = mrOk;
  // A Pascal copy pasted into a C# frame: only the plain text serves.
  frame_->SetLanguage(kPascal);
  Load(u"A: Integer");
  frame_->CopySelected();
  frame_->SetLanguage(kCSharp);
  Load(u"");
  questions.clear();
  // PasteParamList is called directly here, so that its error reaches the test.
  TParamList list(kCSharp);
  EXPECT_NE(RaisedBy([&] { PasteParamList(list); }).message, "") << "\"A: Integer\" is no C# list";
  EXPECT_EQ(questions, std::vector<std::string>{"Paste plain text as C# parameter list?"});
  // A C# block naming Object Pascal.
  Clipboard().SetBlock(RegisterClipboardFormat(kCSharpParamsFormat),
                       TextToClipboardBlock(u"//Language=Object Pascal\r\nint a\r\n"));
  // The format is the C# one, but its first line names Object Pascal. The block is refused by that
  // line, although "int a" itself would parse as C#.
  const Raised r = RaisedBy([&] { PasteParamList(list); });
  EXPECT_EQ(r.message, "Cannot convert Object Pascal parameters to C#");
  EXPECT_TRUE(r.qoTools);
  // A refused paste must leave the target list as it was.
  EXPECT_TRUE(list.Empty());
}

TEST_F(ParamWizardFrameTest, MalformedPrivateBlocksAreRefusedWithinTheirSize) {
  // Writes the text as UTF-16 with the low byte first and adds no terminating zero, which blocks
  // from TextToClipboardBlock do have.
  auto bytes = [](const String& s) {
    TClipboardBlock b;
    for (Char c : s) {
      b.push_back(static_cast<std::uint8_t>(c & 0xFF));
      b.push_back(static_cast<std::uint8_t>(c >> 8));
    }
    return b;
  };
  const struct {
    const char* what;
    TClipboardBlock block;
    const char* error;
  } cases[] = {
      {"no terminating zero", bytes(u"//Language=Object Pascal\r\nA: Integer\r\n"), "Invalid parameter format"},
      {"odd size",
       [&] {
         TClipboardBlock b = TextToClipboardBlock(u"//Language=Object Pascal\r\nA: Integer\r\n");
         // One more byte after a valid block makes its size odd, so it can't consist of whole
         // UTF-16 characters.
         b.push_back(0);
         return b;
       }(),
       "Invalid parameter format"},
      {"three lines", TextToClipboardBlock(u"//Language=Object Pascal\r\nA: Integer\r\nB: Byte\r\n"),
       "Invalid parameter format"},
      {"one line", TextToClipboardBlock(u"//Language=Object Pascal"), "Invalid parameter format"},
      {"no language line", TextToClipboardBlock(u"Language=Object Pascal\r\nA: Integer\r\n"),
       "Invalid parameter format"},
      {"empty block", TClipboardBlock{}, "Invalid parameter format"},
      {"unknown language", TextToClipboardBlock(u"//Language=Modula\r\nA: Integer\r\n"),
       "Cannot convert Modula parameters to Object Pascal"},
      {"case of the name", TextToClipboardBlock(u"//Language=object pascal\r\nA: Integer\r\n"), ""},
      // Text after the zero is not read.
      {"after the zero",
       [&] {
         TClipboardBlock b = TextToClipboardBlock(u"//Language=Object Pascal\r\nA: Integer\r\n");
         // These characters follow the terminating zero. Reading by the block's size instead would
         // add B to the list or count too many lines.
         TClipboardBlock extra = bytes(u"\r\nB: Byte");
         b.insert(b.end(), extra.begin(), extra.end());
         return b;
       }(),
       ""},
  };
  for (const auto& c : cases) {
    Clipboard().SetBlock(RegisterClipboardFormat(kPascalParamsFormat), c.block);
    TParamList list(kPascal);
    const Raised r = RaisedBy([&] { PasteParamList(list); });
    EXPECT_EQ(r.message, c.error) << c.what;
    // The accepted blocks must give A alone, whatever follows the zero and however the language
    // name is capitalised.
    if (!*c.error) {
      EXPECT_EQ(U8(list.GetText()), "A: Integer") << c.what;
    } else {
      EXPECT_TRUE(r.qoTools) << c.what;
    }
  }
}

// ---- real code -------------------------------------------------------------------------------

TEST_F(ParamWizardFrameTest, RealFreePascalListsRenderBackAsTheParserRendersThem) {
  const std::string root = test::FpcSourceDir();
  // The sources aren't part of the project, so their absence skips the test instead of failing it.
  if (root.empty())
    QOR_SKIP_MISSING() << "Free Pascal sources not found (package fpc-source-3.2.2, or set QOR_FPC_SOURCE)";
  std::vector<String> texts;
  for (const std::filesystem::path& file : test::CorpusFiles(root, 400)) {
    const String source = LoadTextFile(FromUtf8(file.string()));
    for (const test::ParamText& p : test::ExtractParamTexts(source)) {
      std::unique_ptr<TParamList> list;
      try {
        list = ParseParamList(p.text, kPascal);
        // Lists that can't be rendered again, such as those with attributes, would collapse the
        // wizard, so they are sorted out here along with texts that don't parse.
        list->CheckCanReformat();
      } catch (const Exception&) {
        continue;  // refused by the parser too: the frame collapses (tested above)
      }
      if (list->Empty()) continue;
      texts.push_back(p.text);
      if (texts.size() == 2000) break;
    }
    // The inner break leaves just the loop over one file, so the full sample has to be checked
    // again to stop reading files.
    if (texts.size() == 2000) break;
  }
  // A smaller sample would let the comparison pass on little or no data.
  ASSERT_EQ(texts.size(), 2000u);
  int failures = 0, grouped = 0, rows = 0;
  for (const String& text : texts) {
    frame_->LoadParamsText(text);
    // The yardstick is the parser's own rendering, not the source text, so different spacing or
    // line breaks in the sources don't count as failures.
    const String expected = ParseParamList(text, kPascal)->GetPascalText();
    rows += static_cast<int>(frame_->Rows().size());
    // A comma with a space is taken as the sign of names that share a declaration, the case where
    // splitting into rows and joining again can go wrong.
    if (expected.find(u", ") != String::npos) ++grouped;
    // The counter is raised only on a mismatch, and the first ten are printed in full. The rest
    // are just counted.
    if (frame_->GetParamsText() != expected && ++failures <= 10) {
      ADD_FAILURE() << U8(text) << "\n  frame:  " << Text() << "\n  parser: " << U8(expected);
    }
    // A load error would hide the wizard, and the following texts would then be tested against a
    // collapsed frame, so the test ends here.
    ASSERT_TRUE(frame_->WizardVisible()) << U8(text);
  }
  EXPECT_EQ(failures, 0);
  EXPECT_GE(grouped, 100) << "the sample holds grouped declarations";
  // Every list in the sample has at least one parameter, so more than 2000 rows show that some
  // lists have several.
  EXPECT_GT(rows, 2000);
}

}  // namespace
}  // namespace qor
