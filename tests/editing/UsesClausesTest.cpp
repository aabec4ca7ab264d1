// The uses-clause tools on small modules: the normalizer's aliases, scope
// names, groups and widths; the formatter's layouts and the clauses it
// leaves alone; the mover in both directions with the emptied clause; and
// AddUnitsToUses in a unit, a program and a library with the removal from
// the implementation clause.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "codemodel/language/MemberSorting.h"
#include "codemodel/model/items/ClassItems.h"
#include "codemodel/model/items/MemberItems.h"
#include "codemodel/model/items/ModuleItem.h"
#include "editing/pascal/editor/PascalModuleEditor.h"
#include "editing/pascal/operations/uses/UsesClauses.h"
#include "foundation/core/MessageServer.h"
#include "foundation/core/UserQuestions.h"
#include "foundation/stores/DebugOptions.h"
#include "platform/rtl/text/String.h"
#include "tests/editing/PascalToolsFixture.h"
#include "tests/editing/TextModuleCache.h"
#include "tests/support/TestSupport.h"

namespace qor {
namespace {

// Checks the uses-clause tools from the inside out: first the normalizer alone on comma-separated
// names, then the editor commands that format, move, add and auto-complete units in small modules.
// The editor tests share a fixture that captures messages, answers questions from its own fields
// and stands in for the project settings where a test needs them. After many edits the clause
// items left in the model are compared with a fresh parse of the text, because later commands work
// from those items. The completion tests add an in-memory cache of units to look types up in.
std::vector<std::string> LinesOfList(const TStrings& list) {
  std::vector<std::string> lines;
  for (int i = 0; i < list.Count(); ++i) lines.push_back(ToUtf8(list.Get(i)));
  return lines;
}

// Feeds the entries in the given order and returns the finished lines, the keyword on the first
// and the semicolon on the last. Entry order matters to the callers, since it decides which
// duplicate survives and the order within a group.
std::vector<std::string> Normalized(TUsesClauseNormalizer& normalizer, const std::string& commaText) {
  TStringList entries;
  entries.SetCommaText(FromUtf8(commaText));
  TStringList lines;
  normalizer.Normalize(entries, lines);
  return LinesOfList(lines);
}

// ---- the normalizer ---------------------------------------------------------------------------

TEST(UsesClauseNormalizerTest, GroupsByScopeNameInScopeOrderAndPutsTheRestLast) {
  TUsesClauseNormalizer normalizer;
  normalizer.SetScopeNames(u"System;Vcl");
  normalizer.SetGroupOrder(kUnitScopeNamesGroup);
  // Only the groups are ordered here: System comes before Vcl as in the scope list, while
  // Vcl.Forms stays ahead of Vcl.Controls as in the input. Windows has no scope prefix and no
  // search folder to resolve it, so it goes last.
  EXPECT_EQ(Normalized(normalizer, "Windows,Vcl.Forms,System.SysUtils,Vcl.Controls"),
            (std::vector<std::string>{"uses", "  System.SysUtils,", "  Vcl.Forms, Vcl.Controls,", "  Windows;"}));
}

TEST(UsesClauseNormalizerTest, ScopeNamesResolveAgainstTheUnitsOfTheSearchFolders) {
  test::TempDir dir;
  test::WriteBytes(dir.File("Winapi.Windows.dcu"), "x");
  test::WriteBytes(dir.File("System.SysUtils.pas"), "x");
  test::WriteBytes(dir.File("Readme.txt"), "x");
  TUsesClauseNormalizer normalizer;
  // A quoted folder must lose its quotes, and a folder that does not exist must be passed over
  // without spoiling the rest of the list.
  normalizer.SetSearchFolders(u"\"" + dir.PathU() + u"\";/no/such/folder");
  // The names come back sorted and without their extension, from source and compiled units alike.
  // The text file is not a unit and is left out.
  EXPECT_EQ(LinesOfList(normalizer.KnownUnits()), (std::vector<std::string>{"System.SysUtils", "Winapi.Windows"}));
  normalizer.SetScopeNames(u"Winapi;System");
  // A known unit takes its spelling; an unknown one stays as it is.
  EXPECT_EQ(Normalized(normalizer, "windows,SysUtils,system.sysutils,Other"),
            (std::vector<std::string>{"uses", "  Winapi.Windows, System.SysUtils, Other;"}));
  EXPECT_EQ(ToUtf8(normalizer.GetScopeNames()), "Winapi;System");
}

TEST(UsesClauseNormalizerTest, AnAliasTakesItsTargetAndTheLaterDuplicateGoes) {
  TUsesClauseNormalizer normalizer;
  normalizer.SetAliases(u"WinTypes=Winapi.Windows;WinProcs=Winapi.Windows");
  // Both WinTypes and wintypes turn into Winapi.Windows, which is already first in the list, so
  // four entries shrink to two.
  EXPECT_EQ(Normalized(normalizer, "Winapi.Windows,WinTypes,Classes,wintypes"),
            (std::vector<std::string>{"uses", "  Winapi.Windows, Classes;"}));
  // The first entry keeps its place even when it is the alias and the real name follows.
  EXPECT_EQ(Normalized(normalizer, "WinProcs,Winapi.Windows"), (std::vector<std::string>{"uses", "  Winapi.Windows;"}));
  // No entries give no lines at all, not a bare keyword.
  EXPECT_TRUE(Normalized(normalizer, "").empty());
}

TEST(UsesClauseNormalizerTest, LinesKeepWithinTheWidthUnlessOneEntryIsLonger) {
  TUsesClauseNormalizer normalizer;
  // The width counts the indent and the comma or semicolon that ends the line.
  normalizer.Width = 24;
  normalizer.Indent = 2;
  const std::vector<std::string> lines = Normalized(normalizer, "Aaaa,Bbbb,Cccc,Dddd,Eeee,AVeryLongUnitNameIndeed,F");
  ASSERT_GE(lines.size(), 3U);
  for (size_t i = 1; i < lines.size(); ++i) {
    // With the indent and comma this name takes 2 + 23 + 1 = 26 columns, more than the width. It
    // can't be split, so it gets a line to itself and is exempt from the limit.
    if (lines[i] == "  AVeryLongUnitNameIndeed,") continue;
    EXPECT_LE(lines[i].size(), 24U) << lines[i];
  }
  // Width 24, indent 2: "Aaaa, Bbbb, Cccc, Dddd" plus "," is 25 wide, so
  // three fit on the first line.
  EXPECT_EQ(lines, (std::vector<std::string>{"uses", "  Aaaa, Bbbb, Cccc,", "  Dddd, Eeee,",
                                             "  AVeryLongUnitNameIndeed,", "  F;"}));
  normalizer.OnePerLine = true;
  EXPECT_EQ(Normalized(normalizer, "A,B"), (std::vector<std::string>{"uses", "  A,", "  B;"}));
}

// ---- the editor fixture -------------------------------------------------------------------------

class FakeEnvironment : public TUsesClauseEnvironment {
 public:
  // The answers come from the public fields below, so a test can change the project between two
  // commands without installing another environment.
  bool HasActiveProject() const override { return project; }
  String ProjectOption(const String& name) const override {
    if (name == u"DCC_UnitSearchPath") return searchPath;
    if (name == u"DCC_UnitAlias") return aliases;
    if (name == u"DCC_Namespace") return scopeNames;
    return String();
  }
  // The counter is mutable because this override is const. It lets a test see how often a command
  // asks for the folders.
  String LibraryPath() const override {
    ++libraryPathReads;
    return libraryPath;
  }
  String ExpandMacros(const String& text) const override { return StringReplace(text, u"$(Lib)", libraryRoot, true); }
  String Framework() const override { return framework; }

  bool project = true;
  String searchPath;
  String aliases;
  String scopeNames;
  String libraryPath;
  String libraryRoot;
  String framework;
  mutable int libraryPathReads = 0;
};

// The fixture for the editor commands. A test sets the options and the prepared answer, loads a
// text, runs a command and then compares text, messages, questions and model.
class UsesClausesTest : public test::PascalToolsTest {
 protected:
  void SetUp() override {
    PascalToolsTest::SetUp();
    InitSortingOptions();
    sorting_ = PascalSortingOptions();
    previousServer_ = SetMessageServer(std::make_unique<TCapturingMessageServer>());
    // Records each question before answering it, so a test can check both the wording and that
    // nothing was asked. The box is set only if the request has one, and checkDontAsk and answer
    // are read when the question comes, so a test may change them between commands.
    questions_ = std::make_unique<QuestionHandlerScope>([this](TDialogRequest& request) {
      questions.push_back(ToUtf8(request.text));
      if (!request.checkBoxText.empty()) request.checkBoxChecked = checkDontAsk;
      return answer;
    });
  }
  void TearDown() override {
    // The handler holds a pointer to this fixture, so it goes first. The rest is undone in the
    // reverse order of SetUp.
    questions_.reset();
    SetMessageServer(std::move(previousServer_));
    DoneSortingOptions();
    PascalToolsTest::TearDown();
  }
  void LoadText(const std::string& text) {
    Load(FromUtf8(text));
    // The options are handed over after each load. The editor works on the fixture's own object: a
    // ticked \"Don't ask me again\" can be read back from pascalOptions_.
    editor_->SetOptions(pascalOptions_);
  }
  TCapturingMessageServer& Messages() { return static_cast<TCapturingMessageServer&>(MessageServer()); }
  std::vector<std::string> MessageTexts() {
    std::vector<std::string> texts;
    for (const String& text : Messages().Texts()) texts.push_back(ToUtf8(text));
    return texts;
  }
  TUsesClause* Clause(bool interfaceSection) { return editor_->FindUsesClause(interfaceSection); }
  // Puts the caret on the first match of the text within its line, plus an offset in characters.
  // The text must occur in the module, and lines and columns count from 0.
  void CaretAt(const std::string& text, int offset = 0) {
    const int line = LineOf(text);
    view_.hasCaret = true;
    view_.caretLine = line;
    view_.caretIndex = static_cast<int>(Lines()[static_cast<size_t>(line)].find(text)) + offset;
  }
  // Passes all clauses to the formatter in one command, which matters for the test that counts how
  // often the library path is read.
  void FormatAll(bool mode) {
    TEntityList clauses;
    for (int i = 0; i < model_->GetChildCount(); ++i)
      if (model_->GetChild(i)->Kind() == ckUses) clauses.push_back(model_->GetChild(i));
    editor_->FormatUsesClauses(clauses, mode);
  }
  // The text after a re-parse agrees with the clause items the edit left.
  void ExpectModelMatchesText() {
    // Each clause becomes one string of line, units and end column: \"uses Y;\" on the third line
    // gives 2:Y:7. Both lists are sorted because only the clauses are compared, not the order of
    // the model's children.
    TModuleItem& fresh = Parse(FromUtf8(Text()));
    std::vector<std::string> before;
    std::vector<std::string> after;
    for (int i = 0; i < model_->GetChildCount(); ++i)
      if (auto* clause = dynamic_cast<TUsesClause*>(model_->GetChild(i)))
        before.push_back(std::to_string(clause->LineNr()) + ":" + ToUtf8(clause->Units().CommaText()) + ":" +
                         std::to_string(clause->HeaderEndPos()));
    for (int i = 0; i < fresh.GetChildCount(); ++i)
      if (auto* clause = dynamic_cast<TUsesClause*>(fresh.GetChild(i)))
        after.push_back(std::to_string(clause->LineNr()) + ":" + ToUtf8(clause->Units().CommaText()) + ":" +
                        std::to_string(clause->HeaderEndPos()));
    std::sort(before.begin(), before.end());
    std::sort(after.begin(), after.end());
    EXPECT_EQ(before, after);
  }

  TPascalSortingOptions* sorting_ = nullptr;
  TPascalEditorOptions pascalOptions_;
  std::vector<std::string> questions;
  // Questions are answered No unless a test says otherwise, so an addition that asks does not
  // remove units by accident.
  TModalResult answer = mrNo;
  bool checkDontAsk = false;

 private:
  std::unique_ptr<TQorMessageServer> previousServer_;
  std::unique_ptr<QuestionHandlerScope> questions_;
};

// Several tests address this text by index: the interface units are at 5, the implementation
// keyword at 9 and its units at 10. A line added here shifts them all.
constexpr const char* kUnit = R"(unit Sample;

interface

uses
  SysUtils, Classes;

implementation

uses
  Math, StrUtils;

end.
)";

// ---- the clause's positions ---------------------------------------------------------------------

TEST_F(UsesClausesTest, TheRescanAgreesWithTheParserOnTheClausePositions) {
  // Two traps for the rescan: a semicolon inside the comment behind the first clause, and a space
  // before the semicolon of the second, which also spans several lines.
  LoadText("unit A;\ninterface\nuses X in 'x.pas', Y; // c;\nimplementation\nuses\n  Z,\n  W ;\nend.\n");
  for (bool section : {true, false}) {
    TUsesClause* clause = Clause(section);
    ASSERT_NE(clause, nullptr);
    // The parser's values are taken before the rescan, which may overwrite them in the same item.
    const int line = clause->HeaderEndLine();
    const int pos = clause->HeaderEndPos();
    const String list = clause->UsesList();
    TEditTransaction transaction(*editor_);
    ASSERT_TRUE(RescanUsesClause(*editor_, *clause));
    EXPECT_EQ(clause->HeaderEndLine(), line);
    EXPECT_EQ(clause->HeaderEndPos(), pos) << "the column behind the ';'";
    EXPECT_EQ(ToUtf8(clause->UsesList()), ToUtf8(list));
  }
  // The first clause, \"uses X in 'x.pas', Y;\", is 21 characters long, so the column behind its
  // semicolon is 21 counted from 0. The semicolon in the comment lies further right and must not
  // be taken.
  EXPECT_EQ(Clause(true)->HeaderEndPos(), 21);
  EXPECT_EQ(ToUtf8(Clause(true)->GetUnitPath(0)), "x.pas");
}

// ---- the formatter ------------------------------------------------------------------------------

TEST_F(UsesClausesTest, FormatWrapsOrPutsOneUnitPerLineByModeAndOption) {
  struct Case {
    bool forceSingle;
    bool mode;
    std::vector<std::string> clause;
  };
  // The option swaps the meaning of the two commands: units go one per line when exactly one of
  // forceSingle and mode is true.
  const std::vector<Case> cases = {
      {false, false, {"uses", "  SysUtils, Classes;"}},
      {false, true, {"uses", "  SysUtils,", "  Classes;"}},
      {true, false, {"uses", "  SysUtils,", "  Classes;"}},
      {true, true, {"uses", "  SysUtils, Classes;"}},
  };
  for (const Case& c : cases) {
    // The starting layout matches neither result, so every case has to rewrite the clause.
    LoadText("unit A;\ninterface\nuses SysUtils,\n     Classes;\nimplementation\nend.\n");
    sorting_->SetForceSingleLineUses(c.forceSingle);
    editor_->FormatUsesClauses(TEntityList{Clause(true)}, c.mode);
    std::vector<std::string> expected = {"unit A;", "interface"};
    expected.insert(expected.end(), c.clause.begin(), c.clause.end());
    expected.insert(expected.end(), {"implementation", "end."});
    EXPECT_EQ(Lines(), expected) << c.forceSingle << c.mode;
    ExpectModelMatchesText();
  }
}

TEST_F(UsesClausesTest, FormatInAProgramPutsOneUnitPerLineInBothCommands) {
  for (bool mode : {false, true}) {
    LoadText("program P;\nuses A, B in 'b.pas', C;\nbegin\nend.\n");
    FormatAll(mode);
    EXPECT_EQ(Lines(),
              (std::vector<std::string>{"program P;", "uses", "  A,", "  B in 'b.pas',", "  C;", "begin", "end."}));
  }
}

TEST_F(UsesClausesTest, FormatWrapsBelowTheWidth) {
  // A margin of 40 allows 39 columns. The first line takes 37 up to the comma behind Epsilon, and
  // \" Zeta,\" would bring it to 43, so it wraps there.
  pascalOptions_.SetWrapMargin(40);
  LoadText(
      "unit A;\ninterface\nuses Alpha, Beta, Gamma, Delta, Epsilon, Zeta, Eta, Theta, Iota, Kappa;\n"
      "implementation\nend.\n");
  FormatAll(false);
  EXPECT_EQ(Lines(), (std::vector<std::string>{"unit A;", "interface", "uses", "  Alpha, Beta, Gamma, Delta, Epsilon,",
                                               "  Zeta, Eta, Theta, Iota, Kappa;", "implementation", "end."}));
  for (const std::string& line : Lines()) EXPECT_LE(line.size(), 39U);
  // The custom width replaces the margin and is exclusive as well: 20 allows 19 columns. \"
  // Alpha, Beta,\" takes 14, and \" Gamma,\" would make it 21.
  sorting_->SetCustomUsesWrapWidth(true);
  sorting_->SetUsesWrapWidth(20);
  FormatAll(false);
  EXPECT_EQ(Lines()[3], "  Alpha, Beta,");
  for (const std::string& line : Lines()) EXPECT_LE(line.size(), 19U);
}

TEST_F(UsesClausesTest, FormatKeepsTheInAndAsPartsAndTheTextAroundTheClause) {
  // The keyword shares its line with \"interface\", and a comment follows the semicolon. The
  // clause must move to lines of its own while the text on both sides of it stays.
  LoadText("unit A;\ninterface uses X in 'x.pas', Y as Z; // note\nimplementation\nend.\n");
  FormatAll(true);
  EXPECT_EQ(Lines(), (std::vector<std::string>{"unit A;", "interface", "uses", "  X in 'x.pas',", "  Y as Z; // note",
                                               "implementation", "end."}));
}

TEST_F(UsesClausesTest, FormatLeavesClausesWithDirectivesCommentsOrUnknownTokensAlone) {
  const std::string text =
      "unit A;\ninterface\nuses A, {$IFDEF X} B, {$ENDIF} C;\nimplementation\nuses D, { why } E;\nend.\n";
  LoadText(text);
  FormatAll(true);
  EXPECT_EQ(Text(), text);
  // Each clause is refused on its own with its own reason, and the implementation clause is
  // reported first.
  EXPECT_EQ(MessageTexts(), (std::vector<std::string>{
                                "implementation uses clause contains comments and cannot be normalized.",
                                "interface uses clause contains compiler directive(s) and cannot be normalized."}));
}

TEST_F(UsesClausesTest, FormatAtCursorNeedsAClause) {
  LoadText(kUnit);
  CaretAt("implementation");
  // Only the line is changed, which takes the caret from the keyword to the end of the module,
  // outside both clauses.
  view_.caretLine = LineOf("end.");
  EXPECT_EQ(Message([&] { editor_->FormatUsesClauseAtCursor(false); }), "No uses clause at cursor position");
  CaretAt("Math");
  editor_->FormatUsesClauseAtCursor(true);
  EXPECT_EQ(Lines()[9], "uses");
  EXPECT_EQ(Lines()[10], "  Math,");
  EXPECT_EQ(Lines()[11], "  StrUtils;");
}

TEST_F(UsesClausesTest, FormatNormalisesWithTheProjectsScopeNamesAliasesAndSearchPath) {
  test::TempDir dir;
  test::WriteBytes(dir.File("Winapi.Windows.dcu"), "x");
  test::WriteBytes(dir.File("System.SysUtils.dcu"), "x");
  test::WriteBytes(dir.File("Vcl.Forms.dcu"), "x");
  FakeEnvironment environment;
  environment.libraryRoot = dir.PathU();
  // The folder reaches the normalizer only after the macro is expanded. If the expansion were left
  // out, no unit would be found and the names would stay short.
  environment.libraryPath = u"$(Lib)";
  environment.scopeNames = u"System;Vcl;Winapi";
  environment.aliases = u"WinTypes=Winapi.Windows";
  TUsesClauseEnvironmentScope scope(&environment);
  sorting_->SetGroupAndSortUsesClause(true);
  LoadText("unit A;\ninterface\nuses Windows, Forms, SysUtils, WinTypes, Mine;\nimplementation\nend.\n");
  FormatAll(false);
  // Windows and WinTypes both end as Winapi.Windows, one directly and one by the alias, so five
  // entries give four. Each group starts a new line, and Mine, found in no folder, comes last.
  EXPECT_EQ(Lines(), (std::vector<std::string>{"unit A;", "interface", "uses", "  System.SysUtils,", "  Vcl.Forms,",
                                               "  Winapi.Windows,", "  Mine;", "implementation", "end."}));
  EXPECT_TRUE(MessageTexts().empty());

  // The folders are listed once per command, not once per clause.
  LoadText("unit A;\ninterface\nuses Windows;\nimplementation\nuses SysUtils;\nend.\n");
  // Reset, because the format command above has already read the path.
  environment.libraryPathReads = 0;
  FormatAll(false);
  EXPECT_EQ(Lines()[3], "  Winapi.Windows;");
  EXPECT_EQ(Lines()[6], "  System.SysUtils;");
  EXPECT_EQ(environment.libraryPathReads, 1);

  // Without scope names grouping is given up with a message, but the clause is still formatted:
  // the alias is replaced, and Forms keeps its short name although Vcl.Forms lies in the folder.
  environment.scopeNames.clear();
  LoadText("unit A;\ninterface\nuses WinTypes, Forms;\nimplementation\nend.\n");
  FormatAll(false);
  EXPECT_EQ(Lines()[3], "  Winapi.Windows, Forms;");
  EXPECT_EQ(MessageTexts(), (std::vector<std::string>{"Grouping not possible when no unit scope names are defined."}));
}

// ---- the mover ----------------------------------------------------------------------------------

TEST_F(UsesClausesTest, MovingAUnitTakesItsWholeEntryToTheOtherClause) {
  LoadText("unit A;\ninterface\nuses X in 'x.pas', Y;\nimplementation\nuses Z;\nend.\n");
  CaretAt("'x.pas'", 2);  // on the literal: the entry is X's
  TUsesClauseMover(*editor_).MoveUnitAtCaret(*Clause(true));
  // The entry leaves with its \"in\" part and one comma, and is appended behind the last unit of
  // the other clause.
  EXPECT_EQ(Lines(), (std::vector<std::string>{"unit A;", "interface", "uses Y;", "implementation",
                                               "uses Z, X in 'x.pas';", "end."}));
  ExpectModelMatchesText();
}

TEST_F(UsesClausesTest, MovingTheLastInterfaceUnitRemovesTheEmptiedClause) {
  LoadText("unit A;\n\ninterface\n\nuses\n  Classes;\n\nimplementation\n\nend.\n");
  CaretAt("Classes");
  TUsesClauseMover(*editor_).MoveUnitAtCaret(*Clause(true));
  // Only the two lines of the emptied clause go. The blank lines around it stay, which is why two
  // are left under \"interface\". The implementation had no clause, so one is written for it.
  EXPECT_EQ(Text(), "unit A;\n\ninterface\n\n\nimplementation\n\nuses\n  Classes;\n\nend.\n");
  // The item must leave the model along with the text, or later commands would find a clause that
  // no longer exists.
  EXPECT_EQ(Clause(true), nullptr);
  ExpectModelMatchesText();
}

TEST_F(UsesClausesTest, MovingFromTheImplementationClauseAddsToTheInterfaceClause) {
  LoadText(kUnit);
  CaretAt("StrUtils", 3);
  TUsesClauseMover(*editor_).MoveUnitAtCaret(*Clause(false));
  EXPECT_EQ(Lines()[5], "  SysUtils, Classes, StrUtils;");
  EXPECT_EQ(Lines()[10], "  Math;");
  // Adding to the interface can ask about removing the same unit from the implementation. The
  // mover takes the unit out first, so nothing is left to ask about.
  EXPECT_TRUE(questions.empty()) << "the unit left the implementation clause already";
  ExpectModelMatchesText();
}

TEST_F(UsesClausesTest, TheMoverRefusesOutsideAUnitOrAnEntry) {
  LoadText(kUnit);
  // The caret is inside the clause here but on the keyword, so there is no entry to move.
  CaretAt("uses", 2);
  EXPECT_EQ(Message([&] { TUsesClauseMover(*editor_).MoveUnitAtCaret(*Clause(true)); }), "Unable to move module");
  view_.hasCaret = true;
  view_.caretLine = LineOf("Classes");
  // Column 30 lies behind the end of the line, which is 20 characters long.
  view_.caretIndex = 30;
  EXPECT_EQ(Message([&] { TUsesClauseMover(*editor_).MoveUnitAtCaret(*Clause(true)); }), "Unable to move module");
  EXPECT_EQ(Message([&] { TUsesClauseMover(*editor_).RemoveUnitFromClause(*Clause(true), u"Nope"); }),
            "Unable to move module");
  EXPECT_EQ(Text(), kUnit);
  // A program has no second section to move a unit to.
  LoadText("program P;\nuses A;\nbegin\nend.\n");
  CaretAt("A;");
  EXPECT_EQ(Message([&] { TUsesClauseMover(*editor_).MoveUnitAtCaret(*Clause(false)); }), "Unable to move module");
}

TEST_F(UsesClausesTest, RemovingAUnitTakesItsEntryAndOneComma) {
  struct Case {
    std::string clause;
    std::string name;
    std::string result;
  };
  // The first or a middle entry takes the comma behind it along, the last one the comma before it,
  // since no comma may stand before the semicolon. Names match in any case, as \"c\" does for C.
  // Block comments and directives between the entries stay, while the \"in\" and \"as\" parts go
  // with their unit.
  const std::vector<Case> cases = {
      {"uses A, B, C;", "A", "uses B, C;"},
      {"uses A, B, C;", "B", "uses A, C;"},
      {"uses A,\t B;", "A", "uses B;"},
      {"uses A, B, C;", "c", "uses A, B;"},
      {"uses A in 'a.pas' {here}, B;", "A", "uses {here} B;"},
      {"uses A, {c} (* d *) B;", "B", "uses A {c} (* d *);"},
      {"uses {$ifdef X} A, {$endif} B;", "A", "uses {$ifdef X} {$endif} B;"},
      {"uses A, B in 'b.pas' as BB;", "B", "uses A;"},
  };
  for (const Case& c : cases) {
    LoadText("unit A;\ninterface\n" + c.clause + "\nimplementation\nend.\n");
    TUsesClauseMover(*editor_).RemoveUnitFromClause(*Clause(true), FromUtf8(c.name));
    EXPECT_EQ(Lines()[2], c.result) << c.clause << " - " << c.name;
    ExpectModelMatchesText();
  }
}

// A unit's text holding a directive, or a comment that cannot stay on its
// line, is refused before anything is written, naming the line; so is a
// move out of a clause with a directive anywhere (the unit could leave or
// enter a conditional part), and the last unit of a clause whose comment
// the emptied clause would take with it.
TEST_F(UsesClausesTest, TheMoverKeepsDirectivesAndCommentsOrRefusesNamingTheLine) {
  struct Case {
    std::string unit;   // the unit text
    std::string caret;  // the caret goes on it (move), else removal of name
    std::string name;
    std::string message;
  };
  const std::string head = "unit A;\ninterface\nimplementation\nuses\n  ";
  const std::vector<Case> cases = {
      {"{$ifdef pas2js} js, {$endif} Classes;", "Classes", "",
       "Unable to move module Classes: the uses clause holds a compiler directive (line 5)."},
      {"{$ifdef pas2js} js, {$endif} Classes;", "js", "",
       "Unable to move module js: the uses clause holds a compiler directive (line 5)."},
      {"{$ifdef pas2js} js, {$endif} Classes;", "", "Classes",
       "Unable to move module Classes: the uses clause holds a compiler directive (line 5)."},
      {"A, // the next\n  B;", "", "B", "Unable to move module B: a comment would go with it (line 5)."},
      {"{ only } Zed;", "Zed", "", "Unable to move module Zed: a comment would go with it (line 5)."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.unit + " " + c.caret + c.name);
    LoadText(head + c.unit + "\nend.\n");
    const std::string before = Text();
    std::string message;
    // A case with a caret text goes through the move, one without through the removal by name, so
    // both entry points are held to the same refusals.
    if (!c.caret.empty()) {
      CaretAt(c.caret, 1);
      message = Message([&] { TUsesClauseMover(*editor_).MoveUnitAtCaret(*Clause(false)); });
    } else {
      message = Message([&] { TUsesClauseMover(*editor_).RemoveUnitFromClause(*Clause(false), FromUtf8(c.name)); });
    }
    EXPECT_EQ(message, c.message);
    // The refusal must come before the first write. The text is compared as a whole so that half
    // an edit would show.
    EXPECT_EQ(Text(), before);
  }
}

// Move Entity Up / Down reach the mover when the entity at the caret is a
// uses clause; elsewhere they are left to the entity move.
TEST_F(UsesClausesTest, MoveEntityAtAUsesClauseMovesTheUnitAtTheCaret) {
  LoadText(kUnit);
  CaretAt("Classes", 2);
  ASSERT_TRUE(MoveUsesUnitAtCursor(*editor_));
  EXPECT_EQ(Lines()[5], "  SysUtils;");
  EXPECT_EQ(Lines()[10], "  Math, StrUtils, Classes;");
  EXPECT_EQ(view_.caretLine, 5);
  // Before the move the caret was at column 14, two into Classes. \"  SysUtils;\" is only 11
  // characters long, so it is pulled back to 11.
  EXPECT_EQ(view_.caretIndex, 11);  // the caret's column, within its shortened line
  ExpectModelMatchesText();
  LoadText("unit A;\ninterface\ntype\n  T = class\n    procedure P;\n  end;\nimplementation\nend.\n");
  CaretAt("procedure", 2);
  const std::string before = Text();
  // False tells the caller that there was no uses clause at the caret, and the text must be
  // untouched.
  EXPECT_FALSE(MoveUsesUnitAtCursor(*editor_));
  EXPECT_EQ(Text(), before);
}

// ---- AddUnitsToUses -----------------------------------------------------------------------------

TEST_F(UsesClausesTest, AddingToAUnitSkipsUnitsPresentAndWraps) {
  pascalOptions_.SetWrapMargin(40);
  LoadText("unit A;\ninterface\nuses SysUtils, Windows, Messages, Variants;\nimplementation\nend.\n");
  // Names may be parted by commas or spaces and may be quoted. sysutils is already there in
  // another case and Classes is given twice, so only Classes and Graphics are added.
  const TUsesAddition last = editor_->AddUnitsToUses(true, u"Classes, sysutils Graphics \"Classes\"", false);
  // \"uses SysUtils, Windows, Messages,\" takes 33 of the 39 columns, and \" Variants,\" would
  // bring it to 43. A unit already present can therefore move to the next line too.
  EXPECT_EQ(Lines(), (std::vector<std::string>{"unit A;", "interface", "uses SysUtils, Windows, Messages,",
                                               "  Variants, Classes, Graphics;", "implementation", "end."}));
  // The result holds the clause's last line after the edit, counted from 0, which is 3 here.
  EXPECT_EQ(last, (TUsesAddition{TUsesAddition::TOutcome::Added, 3}));
  ExpectModelMatchesText();
  // When all names are present, or the list holds no name, the result equals a default one, which
  // tells \"nothing to do\" apart from both an addition and an unreadable clause.
  EXPECT_EQ(editor_->AddUnitsToUses(true, u"Classes,SYSUTILS", false), TUsesAddition{});
  EXPECT_EQ(editor_->AddUnitsToUses(true, u" , ", false), TUsesAddition{});
}

TEST_F(UsesClausesTest, AClauseThatCannotBeReadIsLeftAloneAndSaysSo) {
  // The model places the implementation clause on a line that holds none.
  LoadText("unit A;\ninterface\nuses X, Y;\nimplementation\nuses Z;\nend.\n");
  const std::string before = Text();
  // Index 3 is the line \"implementation\", so a scan that starts there meets no uses keyword.
  Clause(false)->SetLineNr(3);
  EXPECT_EQ(editor_->AddUnitsToUses(false, u"Math", false).Outcome, TUsesAddition::TOutcome::ClauseUnreadable);
  EXPECT_EQ(Text(), before);
  // Moving a unit there refuses before the unit leaves its own clause.
  CaretAt("X");
  EXPECT_EQ(Message([&] { TUsesClauseMover(*editor_).MoveUnitAtCaret(*Clause(true)); }), "Unable to move module");
  EXPECT_EQ(Text(), before);
}

TEST_F(UsesClausesTest, AddingToAClauseOfSeveralLinesKeepsItsOwnSemicolon) {
  LoadText("unit A;\ninterface\nuses\n  SysUtils; // a; b\nimplementation\nend.\n");
  EXPECT_EQ(editor_->AddUnitsToUses(true, u"Classes", true).Outcome, TUsesAddition::TOutcome::Added);
  // The unit goes before the clause's own semicolon. A search for the last semicolon on the line
  // would land inside the comment.
  EXPECT_EQ(Lines()[3], "  SysUtils, Classes; // a; b");
  EXPECT_EQ(editor_->EditResult().CaretLine(), 2);
  ExpectModelMatchesText();
}

TEST_F(UsesClausesTest, AddingToAProgramOrLibraryPutsOneUnitPerLine) {
  for (const std::string head : {"program P;", "library L;"}) {
    // The last unit is indented deeper than the first on purpose: new units copy the indent of the
    // last line, and the existing lines keep theirs.
    LoadText(head + "\nuses\n  A,\n    B;\nbegin\nend.\n");
    EXPECT_EQ(editor_->AddUnitsToUses(true, u"C,D", false).LastLine, 5);
    EXPECT_EQ(Lines(), (std::vector<std::string>{head, "uses", "  A,", "    B,", "    C,", "    D;", "begin", "end."}));
    ExpectModelMatchesText();
  }
}

TEST_F(UsesClausesTest, WithoutAClauseANewOneIsWritten) {
  LoadText("unit A;\n\ninterface\n\nimplementation\n\nend.\n");
  EXPECT_EQ(editor_->AddUnitsToUses(false, u"Math", false).Outcome, TUsesAddition::TOutcome::Added);
  // The new clause gets one blank line on each side, and the blank line already under the keyword
  // is not doubled.
  EXPECT_EQ(Text(), "unit A;\n\ninterface\n\nimplementation\n\nuses\n  Math;\n\nend.\n");
  // This clause lands above the one just written and pushes it down. The model check below shows
  // that the lower item's position moved along.
  EXPECT_EQ(editor_->AddUnitsToUses(true, u"Classes, SysUtils", false).Outcome, TUsesAddition::TOutcome::Added);
  EXPECT_EQ(Text(), "unit A;\n\ninterface\n\nuses\n  Classes, SysUtils;\n\nimplementation\n\nuses\n  Math;\n\nend.\n");
  ExpectModelMatchesText();
  LoadText("program P;\nbegin\nend.\n");
  EXPECT_EQ(editor_->AddUnitsToUses(true, u"Classes", false).Outcome, TUsesAddition::TOutcome::Added);
  // A program has no section keyword, so the clause goes under the heading.
  EXPECT_EQ(Text(), "program P;\n\nuses\n  Classes;\n\nbegin\nend.\n");
}

TEST_F(UsesClausesTest, AddingToTheInterfaceTakesTheUnitsOutOfTheImplementationByOption) {
  // Confirm, answered No with "Don't ask me again": no removal and no
  // later question.
  LoadText(kUnit);
  answer = mrNo;
  checkDontAsk = true;
  EXPECT_EQ(editor_->AddUnitsToUses(true, u"Math", false).Outcome, TUsesAddition::TOutcome::Added);
  ASSERT_EQ(questions.size(), 1U);
  EXPECT_EQ(questions[0], "Remove module(s) from implementation uses clause?\r\n\r\nMath");
  // The ticked box is stored in the options even though the answer was No, so the addition of
  // StrUtils below asks nothing and removes nothing.
  EXPECT_EQ(pascalOptions_.RemoveModuleFromImplUses(), afmDisabled);
  EXPECT_EQ(Lines()[10], "  Math, StrUtils;");
  EXPECT_EQ(editor_->AddUnitsToUses(true, u"StrUtils", false).Outcome, TUsesAddition::TOutcome::Added);
  EXPECT_EQ(questions.size(), 1U);
  EXPECT_EQ(Lines()[10], "  Math, StrUtils;");

  // Confirm answered Yes.
  pascalOptions_.SetRemoveModuleFromImplUses(afmConfirm);
  LoadText(kUnit);
  answer = mrYes;
  checkDontAsk = false;
  EXPECT_EQ(editor_->AddUnitsToUses(true, u"StrUtils", false).Outcome, TUsesAddition::TOutcome::Added);
  EXPECT_EQ(Lines()[10], "  Math;");
  // Answering Yes without the box leaves the option as it was.
  EXPECT_EQ(pascalOptions_.RemoveModuleFromImplUses(), afmConfirm);

  // Enabled: removed without a question, reported in the message view.
  pascalOptions_.SetRemoveModuleFromImplUses(afmEnabled);
  LoadText(kUnit);
  // The list still holds the two questions asked above.
  questions.clear();
  EXPECT_EQ(editor_->AddUnitsToUses(true, u"Math,StrUtils", false).Outcome, TUsesAddition::TOutcome::Added);
  EXPECT_TRUE(questions.empty());
  EXPECT_EQ(Lines()[5], "  SysUtils, Classes, Math, StrUtils;");
  // Both units have left the implementation clause, so the emptied clause goes as well.
  EXPECT_EQ(Text().find("implementation\n\nuses"), std::string::npos) << Text();
  // This is the only message of the whole test, so the removal confirmed with Yes above was not
  // reported.
  EXPECT_EQ(MessageTexts(), (std::vector<std::string>{"Auto removed modules from implementation uses clause: Math\r\n"
                                                      "StrUtils"}));
  ExpectModelMatchesText();
}

// ---- automatic completion -----------------------------------------------------------------------

class UsesCompletionTest : public UsesClausesTest {
 protected:
  void SetUp() override {
    UsesClausesTest::SetUp();
    RegisterExplorer();
    debugOptions_.Assign(DebugOptions());
    // Set before the cache is built. The earlier options are saved first, since they are shared
    // beyond this fixture.
    DebugOptions().SetCreateThread(false);
    cache_ = std::make_unique<test::TTextCache>();
    // unit name, the types it declares
    const std::vector<std::pair<std::string, std::string>> units = {
        {"Alpha", "TShared"},           {"Beta", "TShared"},         {"Gamma", "TOnlyGamma"},
        {"Vcl.StdCtrls", "TButton"},    {"FMX.StdCtrls", "TButton"}, {"FMI.Grids", "TGrid"},
        {"VCLHelpers", "THelperThing"}, {"System", "TObjectLike"},   {"Delta", "TDeltaItem"},
    };
    for (const auto& [unit, type] : units)
      cache_->Add(FromUtf8("/src/" + unit + ".pas"), FromUtf8("unit " + unit + ";\ninterface\ntype\n  " + type +
                                                              " = class\n  end;\nimplementation\nend.\n"));
    pascalOptions_.SetAutoCompleteUsedUnits(true);
  }
  void TearDown() override {
    // The cache goes before the saved options return, so it lives its whole life under the
    // settings it was built with.
    cache_.reset();
    DebugOptions().Assign(debugOptions_);
    UsesClausesTest::TearDown();
  }
  // Runs the completion and returns the units of the chosen clause afterwards, or an empty string
  // if there is still no such clause. Repeated calls build on each other until the next load.
  std::string Complete(const std::string& typeNames, bool interfaceSection = true) {
    TStringList names;
    names.SetCommaText(FromUtf8(typeNames));
    CompleteUsedUnits(*editor_, names, interfaceSection);
    return ToUtf8(Clause(interfaceSection) != nullptr ? Clause(interfaceSection)->Units().CommaText() : String());
  }

  std::unique_ptr<test::TTextCache> cache_;
  TDebugOptions debugOptions_;
};

constexpr const char* kSmallUnit =
    "unit U;\ninterface\nuses Beta;\ntype\n  TMine = class\n  end;\nimplementation\nend.\n";

TEST_F(UsesCompletionTest, TheUnitOfAnUnusedTypeIsAddedAndReported) {
  LoadText(kSmallUnit);
  // Of four names only TOnlyGamma leads to a unit: Integer and TNowhere are declared in none of
  // the cached units, and TMine belongs to the edited unit itself.
  EXPECT_EQ(Complete("TOnlyGamma,Integer,TMine,TNowhere"), "Beta,Gamma");
  ASSERT_EQ(Messages().Messages().size(), 1U);
  EXPECT_EQ(ToUtf8(Messages().Messages()[0].Text), "Auto Completed uses clause. Added: Gamma");
  EXPECT_EQ(Messages().Messages()[0].Line, 3) << "the clause's last line + 1";
  EXPECT_EQ(Messages().ShowCount(), 1);
  // A type of two units, one of them used, adds nothing; nor does a type of
  // System.
  EXPECT_EQ(Complete("TShared,TObjectLike"), "Beta,Gamma");
  // The implementation clause is made when needed, its units counted too.
  EXPECT_EQ(Complete("TDeltaItem", false), "Delta");
  // Delta is already used by the implementation clause, so the interface clause gains nothing.
  EXPECT_EQ(Complete("TDeltaItem"), "Beta,Gamma");
}

TEST_F(UsesCompletionTest, NothingWithoutTheOptionOrIntoABlockedClause) {
  pascalOptions_.SetAutoCompleteUsedUnits(false);
  LoadText(kSmallUnit);
  EXPECT_EQ(Complete("TOnlyGamma"), "Beta");
  // The entry point for a single type must respect the option too. The call below it adds nothing
  // either and serves to read the clause.
  CompleteUnitOfType(*editor_, u"TOnlyGamma", true);
  EXPECT_EQ(Complete("TOnlyGamma"), "Beta");
  pascalOptions_.SetAutoCompleteUsedUnits(true);
  LoadText("unit U;\ninterface\nuses Beta {$IFDEF X}, Alpha{$ENDIF};\nimplementation\nend.\n");
  // Checks the setup: if the directive went unnoticed, the unchanged text below would not show
  // that the clause was blocked.
  ASSERT_TRUE(Clause(true)->HasDirective());
  const std::string before = Text();
  Complete("TOnlyGamma");
  EXPECT_EQ(Text(), before);
  CompleteUnitOfType(*editor_, u"TOnlyGamma", false);
  EXPECT_EQ(ToUtf8(Clause(false)->Units().CommaText()), "Gamma") << "the other clause is not blocked";
}

TEST_F(UsesCompletionTest, FrameworkUnitsOtherThanTheProjectsAreLeftOut) {
  FakeEnvironment environment;
  TUsesClauseEnvironmentScope scope(&environment);
  struct Case {
    bool project;
    const char* framework;
    const char* units;
  };
  // The framework compares in any case, as \"vcl\" does with Vcl.StdCtrls, and picks one of the
  // two units of TButton. FMI.Grids is left out in every case. Without a project no framework unit
  // is taken, while VCLHelpers stays throughout.
  const Case cases[] = {
      {true, "FMX", "FMX.StdCtrls,VCLHelpers"},
      {true, "vcl", "Vcl.StdCtrls,VCLHelpers"},
      {false, "", "VCLHelpers"},
  };
  for (const Case& c : cases) {
    environment.project = c.project;
    environment.framework = FromUtf8(c.framework);
    LoadText("unit U;\ninterface\nimplementation\nend.\n");
    EXPECT_EQ(Complete("TButton,TGrid,THelperThing"), c.units) << c.framework;
  }
}

TEST_F(UsesCompletionTest, TheTypesAnItemUses) {
  LoadText(
      "unit U;\ninterface\ntype\n  TMine = class(TBase, IOne, ITwo)\n    FField: TFieldType;\n"
      "    function Go(A: TArg; var B: TArg2; C: Integer): TResultType;\n"
      "    property Items[Index: TIndex]: TItem read FField;\n  end;\n"
      "  TProc = procedure(Sender: TSender) of object;\n  TFunc = function(X: TX): TY;\n"
      "implementation\nend.\n");
  auto names = [&](const char* name, TCodeItemKind kind) {
    TCodeItem* item = Find(name, kind);
    TStringList list;
    CollectUsedTypeNames(*item, list);
    return ToUtf8(list.CommaText());
  };
  // A class gives its ancestor and interfaces only. The types of its members are collected when
  // the member itself is asked for.
  EXPECT_EQ(names("TMine", ckClass), "TBase,IOne,ITwo");
  EXPECT_EQ(names("FField", ckField), "TFieldType");
  // Parameter types come first, the result last. Integer is listed as well, since the collector
  // does not look types up. The completion drops it later because no unit declares it.
  EXPECT_EQ(names("Go", ckMethod), "TArg,TArg2,Integer,TResultType");
  // The accessor FField is not a type and must not appear.
  EXPECT_EQ(names("Items", ckProperty), "TIndex,TItem");
  EXPECT_EQ(names("TProc", ckDelegate), "TSender");
  EXPECT_EQ(names("TFunc", ckFunctionPointer), "TX,TY");
}

TEST_F(UsesCompletionTest, TheUnitsOfAnItemAreCompletedOnce) {
  cache_->Add(u"/src/Epsilon.pas",
              u"unit Epsilon;\ninterface\ntype\n  TArg = class end;\n  TRes = class end;\n"
              u"implementation\nend.\n");
  LoadText(
      "unit U;\ninterface\ntype\n  TMine = class\n    function Go(A: TArg; B: TOnlyGamma): TRes;\n  end;\n"
      "implementation\nend.\n");
  CompleteUnitsOfItem(*editor_, *Find("Go", ckMethod), true);
  // The types lead to Epsilon, Gamma and Epsilon again. The repeated unit is added once, and both
  // units share one message instead of one per type.
  EXPECT_EQ(ToUtf8(Clause(true)->Units().CommaText()), "Epsilon,Gamma");
  EXPECT_EQ(MessageTexts(), (std::vector<std::string>{"Auto Completed uses clause. Added: Epsilon, Gamma"}));
  ExpectModelMatchesText();
}

}  // namespace
}  // namespace qor
