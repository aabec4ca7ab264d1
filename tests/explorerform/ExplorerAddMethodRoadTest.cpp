// "Add Method" as the explorer shows it, in qorhost with the add-in: the
// explorer is shown ("Torvanelle Lumen"), the unit is opened with the caret
// in a class, and the members list (DetailsList, printed by "print form
// RavonForm") is printed before Add Method, after it and after Undo Last.
//
// The new method's row must be where the members list's default order puts
// it. That order is computed here from the printed rows' names and what the
// parser says of each member (visibility, kind), not by the members view:
// visibility first (private before protected before public), then the kind
// group (fields, constructors, destructors, methods, properties, events),
// then the name ignoring case; a property's accessors and an event's
// dispatch method stand below it (the default grouping) and are out of that
// order. Undo Last must take the row out again and give
// back the unit's bytes, and the edited unit must still compile with fpc.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "codemodel/model/items/ClassItems.h"
#include "codemodel/model/items/MemberItems.h"
#include "codemodel/model/items/ModuleItem.h"
#include "platform/rtl/text/String.h"
#include "tests/codemodel/PascalParserFixture.h"
#include "tests/editing/PascalEditorFixture.h"
#include "tests/support/FpcUnitSample.h"
#include "tests/support/TestSupport.h"

namespace qor::test {
namespace {

const std::string kQorhost = QOR_QORHOST_PATH;

constexpr const char* kShowExplorerStep = "action ShowRavonExplorerAction\n";
constexpr const char* kPrintExplorerStep = "print form RavonForm\n";
// A public procedure with two parameters, through the method dialog (the
// first dialog of a test hides the parameter wizard to type them; the
// dialog keeps it hidden for the test's later sessions, which share the
// settings).
constexpr const char* kOpenMethodDialogSteps =
    "editorfocus\n"
    "press Ctrl+Alt+M\n";
constexpr const char* kHideParamWizardStep = "click ParamWizard.ToggleWizardBtn\n";
constexpr const char* kFillMethodDialogSteps =
    "type NameEdit DoRoadWork\n"
    "click ProcedureRadio\n"
    "type ParametersEdit A: Integer; const B: string\n"
    "choose VisibilitySelector public\n"
    "click OKBtn\n";
constexpr const char* kNewMethod = "DoRoadWork";
constexpr const char* kUndoLastSteps =
    "editorfocus\n"
    "press Ctrl+Alt+Z\n";

// The lines of the views' printout below the "Name: Class" header line.
std::vector<std::string> Section(const std::string& block, const std::string& header, size_t* end = nullptr) {
  std::vector<std::string> lines;
  size_t at = block.find(header + "\n");
  if (at == std::string::npos) return lines;
  at += header.size() + 1;
  while (at < block.size() && block.compare(at, 2, "  ") == 0) {
    const size_t next = block.find('\n', at);
    lines.push_back(block.substr(at + 2, next - at - 2));
    at = next + 1;
  }
  if (end != nullptr) *end = at;
  return lines;
}

// A row's member name: its caption up to the parameters, the type or the
// first blank.
std::string RowName(const std::string& row) {
  const size_t end = row.find_first_of("(:;= [<");
  return row.substr(0, end);
}

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return text;
}

// The kind group of the members list's order.
int KindGroup(const TCodeItem& item) {
  switch (item.Kind()) {
    case ckField:
      switch (static_cast<const TFieldItem&>(item).FieldKind()) {
        case fkConst: return 7;
        case fkStatic: return 9;
        default: return 8;
      }
    case ckMethod:
      switch (static_cast<const TProcItem&>(item).MethodKind()) {
        case mkConstructor: return 13;
        case mkDestructor: return 14;
        case mkOperator: return 17;
        default: return 16;
      }
    case ckProperty: return 20;
    case ckEvent: return 21;
    case ckResClause: return 10;
    default: return item.Kind() >= ckClass && item.Kind() <= ckRecordHelper ? 3 : 16;
  }
}

// The order key of the members of that name in the class: visibility, kind
// group, name; nothing when overloads of the name differ in visibility or
// kind (equal names are not ordered among themselves) or the class has no
// such member.
using TOrderKey = std::tuple<int, int, std::string>;
std::optional<TOrderKey> OrderKey(const TCodeItem& cls, const std::string& name) {
  std::optional<TOrderKey> key;
  for (int i = 0; i < cls.GetChildCount(); ++i) {
    const TCodeItem& member = *cls.GetChild(i);
    if (Lower(ToUtf8(member.Name())) != Lower(name)) continue;
    const TOrderKey own{static_cast<int>(member.Visibility()), KindGroup(member), Lower(name)};
    if (key && *key != own) return std::nullopt;
    key = own;
  }
  return key;
}

// The names the class's properties read and write through, and the names
// of the methods that may dispatch its events (the event's name without
// "On", bare or after "Do"): rows of these stand below their property or
// event, out of the order.
std::set<std::string> AccessorNames(const TCodeItem& cls) {
  std::set<std::string> names;
  for (int i = 0; i < cls.GetChildCount(); ++i) {
    if (const auto* property = dynamic_cast<const TPropertyItem*>(cls.GetChild(i))) {
      for (const String& spec : {property->ReadSpec(), property->WriteSpec()})
        if (!spec.empty()) names.insert(Lower(ToUtf8(spec)));
      if (property->Kind() == ckEvent) {
        std::string base = ToUtf8(property->Name());
        if (base.compare(0, 2, "On") == 0) base.erase(0, 2);
        names.insert(Lower(base));
        names.insert(Lower("Do" + base));
      }
    }
  }
  return names;
}

// What one run printed: the members before, after Add Method and after Undo
// Last, the selected tree node of each, and the buffer after Add Method and
// after Undo Last.
struct RoadRun {
  std::vector<std::vector<std::string>> lists;
  std::vector<std::string> selected;
  std::string edited;
  std::string undone;
  std::string failure;
};

class ExplorerAddMethodRoadTest : public PascalParserTest {
 protected:
  // The dialog's steps of kFillMethodDialogSteps, hiding the wizard in the
  // test's first dialog only.
  std::string AddMethodSteps() {
    const bool first = !wizardHidden_;
    wizardHidden_ = true;
    return std::string(kOpenMethodDialogSteps) + (first ? kHideParamWizardStep : "") + kFillMethodDialogSteps;
  }

  // Opens name (text) with the caret on the 1-based row's first character,
  // and runs the road.
  RoadRun Run(const std::string& name, const std::string& text, int row) {
    RoadRun run;
    WriteBytes(work_.File(name), text);
    // Each elapse lets the add-in's parse of its step land; the one after
    // Undo Last covers the settle delay of a changed buffer.
    const std::string script = "folder " + work_.Path() + "\n" + kShowExplorerStep + "open " + name + "\n" +
                               CaretOnFirstCharacterStep(text, row) + "elapse 1000\n" + kPrintExplorerStep +
                               AddMethodSteps() + "elapse 1000\n" + kPrintExplorerStep + "print buffer\n" +
                               kUndoLastSteps + "elapse 3000\n" + kPrintExplorerStep + "print buffer\n";
    WriteBytes(scriptPath_, script);
    const ProgramResult result = RunProgramCaptured({kQorhost, scriptPath_});
    if (result.status != 0) {
      run.failure = "qorhost failed: " + result.err + result.out;
      return run;
    }
    // Three printouts, each the tree, then the list; the buffers after the
    // second and the third.
    std::vector<size_t> starts;
    for (size_t at = result.out.find("ContentsTree: "); at != std::string::npos;
         at = result.out.find("ContentsTree: ", at + 1))
      starts.push_back(at);
    if (starts.size() != 3) {
      run.failure = "expected three printouts of the explorer:\n" + result.out;
      return run;
    }
    starts.push_back(result.out.size());
    for (size_t b = 0; b < 3; ++b) {
      const std::string block = result.out.substr(starts[b], starts[b + 1] - starts[b]);
      for (const std::string& node : Section(block, "ContentsTree: TTreeView")) {
        if (node.size() > 2 && node.compare(node.size() - 2, 2, " *") == 0) {
          const size_t from = node.find_first_not_of(' ');
          run.selected.push_back(node.substr(from, node.size() - 2 - from));
        }
      }
      size_t end = 0;
      run.lists.push_back(Section(block, "DetailsList: TListView", &end));
      if (end == 0) {
        run.failure = "no members list in the printout:\n" + block;
        return run;
      }
      if (b == 1) run.edited = block.substr(end);
      if (b == 2) run.undone = block.substr(end);
    }
    return run;
  }

  // The tree node the explorer selects in the unit when it shows it: the
  // default class. Empty when none is selected.
  std::string DefaultNode(const std::string& name, const std::string& text) {
    WriteBytes(work_.File(name), text);
    WriteBytes(scriptPath_, "folder " + work_.Path() + "\n" + kShowExplorerStep + "open " + name + "\nelapse 1000\n" +
                                kPrintExplorerStep);
    const ProgramResult result = RunProgramCaptured({kQorhost, scriptPath_});
    for (const std::string& node : Section(result.out, "ContentsTree: TTreeView")) {
      if (node.size() > 2 && node.compare(node.size() - 2, 2, " *") == 0) {
        const size_t from = node.find_first_not_of(' ');
        return node.substr(from, node.size() - 2 - from);
      }
    }
    return "";
  }

  // Checks the rows of the class (parsed from text) against the order: the
  // rows not below a property, taken in pairs, never go down. Answers the
  // first pair that does, "" when none.
  std::string OrderFault(const std::vector<std::string>& rows, const std::string& text, const String& className) {
    TModuleItem& model = Parse(FromUtf8(text));
    const TCodeItem* cls = model.FindChild(className, TCodeItems{ckClass});
    if (cls == nullptr) return "the parser finds no class " + ToUtf8(className);
    const std::set<std::string> accessors = AccessorNames(*cls);
    std::optional<TOrderKey> last;
    std::string lastRow;
    for (const std::string& row : rows) {
      const std::string name = RowName(row);
      if (accessors.count(Lower(name)) != 0) continue;
      const std::optional<TOrderKey> key = OrderKey(*cls, name);
      if (!key) continue;
      if (last && *key < *last) return "\"" + row + "\" comes after \"" + lastRow + "\"";
      last = key;
      lastRow = row;
    }
    return "";
  }

  // The new method's row is there once, and every row before it that is
  // in the order is below it, every one after it above it.
  std::string PlaceFault(const std::vector<std::string>& rows, const std::string& text, const String& className) {
    TModuleItem& model = Parse(FromUtf8(text));
    const TCodeItem* cls = model.FindChild(className, TCodeItems{ckClass});
    if (cls == nullptr) return "the parser finds no class " + ToUtf8(className);
    const std::optional<TOrderKey> own = OrderKey(*cls, kNewMethod);
    if (!own) return "the parser finds no single new method";
    const auto at =
        std::find_if(rows.begin(), rows.end(), [](const std::string& row) { return RowName(row) == kNewMethod; });
    if (at == rows.end()) return "the new method has no row";
    if (std::count_if(rows.begin(), rows.end(), [](const std::string& row) { return RowName(row) == kNewMethod; }) != 1)
      return "the new method has more than one row";
    const std::set<std::string> accessors = AccessorNames(*cls);
    for (auto row = rows.begin(); row != rows.end(); ++row) {
      if (row == at || accessors.count(Lower(RowName(*row))) != 0) continue;
      const std::optional<TOrderKey> key = OrderKey(*cls, RowName(*row));
      if (!key) continue;
      if (row < at && *own < *key) return "\"" + *row + "\" is above the new method";
      if (row > at && *key < *own) return "\"" + *row + "\" is below the new method";
    }
    return "";
  }

  HomeScope home_;
  TempDir scripts_;
  TempDir work_;
  std::string scriptPath_ = scripts_.File("steps.txt");
  bool wizardHidden_ = false;
};

std::vector<std::string> Without(std::vector<std::string> rows, const std::string& name) {
  rows.erase(std::remove_if(rows.begin(), rows.end(), [&](const std::string& row) { return RowName(row) == name; }),
             rows.end());
  return rows;
}

std::vector<std::string> Names(const std::vector<std::string>& rows) {
  std::vector<std::string> names;
  for (const std::string& row : rows) names.push_back(RowName(row));
  return names;
}

TEST_F(ExplorerAddMethodRoadTest, TheSamplesNewMethodStandsInItsSortedPlaceAndUndoLastTakesItOut) {
  const std::string text = ReadBytes(std::string(QOR_TEST_DATA_DIR) + "/../../samples/Greeting.pas");
  ASSERT_FALSE(text.empty());
  const RoadRun run = Run("Greeting.pas", text, 14);
  ASSERT_TRUE(run.failure.empty()) << run.failure;
  EXPECT_EQ(run.selected, (std::vector<std::string>(3, "TGreeter")));
  // The private field, then the public constructor, then the public methods
  // by name: the new one between the constructor and Farewell.
  EXPECT_EQ(Names(run.lists[0]), (std::vector<std::string>{"FName", "Create", "Farewell", "Greet"}));
  EXPECT_EQ(Names(run.lists[1]), (std::vector<std::string>{"FName", "Create", "DoRoadWork", "Farewell", "Greet"}));
  EXPECT_NE(run.lists[1][2].find("(A: Integer; const B: string)"), std::string::npos) << run.lists[1][2];
  EXPECT_EQ(Without(run.lists[1], kNewMethod), run.lists[0]);
  EXPECT_EQ(run.lists[2], run.lists[0]);
  EXPECT_EQ(run.undone, text);
  std::string output;
  EXPECT_NE(CompileUnitText(work_.File("fpc"), "Greeting.pas", run.edited, work_.Path(), &output), "")
      << output << run.edited;
}

// The unit open first, then the explorer shown: the show command binds the
// module in front at once, so the explorer shows the unit's tree and
// members within a millisecond of the IDE's clock (the tracker's delay for a
// newly active module is far longer), and Add Method works on it once the
// caret the user then puts into the class is followed (showing the explorer
// leaves the caret where it was).
TEST_F(ExplorerAddMethodRoadTest, ShowingTheExplorerOverAnOpenUnitShowsItAtOnceAndAddMethodWorks) {
  const std::string text = ReadBytes(std::string(QOR_TEST_DATA_DIR) + "/../../samples/Greeting.pas");
  ASSERT_FALSE(text.empty());
  WriteBytes(work_.File("Greeting.pas"), text);
  WriteBytes(scriptPath_, "folder " + work_.Path() + "\nopen Greeting.pas\n" + kShowExplorerStep + "elapse 1\n" +
                              kPrintExplorerStep + CaretOnFirstCharacterStep(text, 14) + "elapse 1000\n" +
                              AddMethodSteps() + "elapse 1000\n" + kPrintExplorerStep);
  const ProgramResult result = RunProgramCaptured({kQorhost, scriptPath_});
  ASSERT_EQ(result.status, 0) << result.err << result.out;
  const size_t second = result.out.find("ContentsTree: ", 1);
  ASSERT_NE(second, std::string::npos) << result.out;
  const std::string shown = result.out.substr(0, second);
  const std::string edited = result.out.substr(second);
  const std::vector<std::string> tree = Section(shown, "ContentsTree: TTreeView");
  EXPECT_NE(std::find(tree.begin(), tree.end(), "TGreeter *"), tree.end()) << shown;
  EXPECT_EQ(Names(Section(shown, "DetailsList: TListView")),
            (std::vector<std::string>{"FName", "Create", "Farewell", "Greet"}))
      << shown;
  EXPECT_EQ(Names(Section(edited, "DetailsList: TListView")),
            (std::vector<std::string>{"FName", "Create", "DoRoadWork", "Farewell", "Greet"}))
      << edited;
}

// The explorer shown first, then the unit opened and the caret put into its
// second class before the first parse has landed: the explorer's default
// class (the first class) is listed, but the caret stays where the user put
// it, and Add Method adds to the caret's class.
TEST_F(ExplorerAddMethodRoadTest, TheCaretPlacedBeforeTheFirstParseStaysAndAddMethodAddsToItsClass) {
  const std::string text =
      "unit Pair;\n"          // 1
      "{$mode delphi}\n"      // 2
      "interface\n"           // 3
      "type\n"                // 4
      "  TFirst = class\n"    // 5
      "  public\n"            // 6
      "    procedure One;\n"  // 7
      "  end;\n"              // 8
      "  TSecond = class\n"   // 9
      "  public\n"            // 10
      "    procedure Two;\n"  // 11
      "  end;\n"              // 12
      "implementation\n"      // 13
      "procedure TFirst.One;\nbegin\nend;\n"
      "procedure TSecond.Two;\nbegin\nend;\n"
      "end.\n";
  WriteBytes(work_.File("Pair.pas"), text);
  WriteBytes(scriptPath_, "folder " + work_.Path() + "\n" + kShowExplorerStep + "open Pair.pas\ncaret 11 5\n" +
                              "print caret\nelapse 1000\nprint caret\n" + kPrintExplorerStep + AddMethodSteps() +
                              "print caret\nprint buffer\n");
  const ProgramResult result = RunProgramCaptured({kQorhost, scriptPath_});
  ASSERT_EQ(result.status, 0) << result.err << result.out;
  ASSERT_EQ(result.out.compare(0, 10, "11 5\n11 5\n"), 0) << result.out;
  // The default class is the one listed.
  const std::vector<std::string> tree = Section(result.out, "ContentsTree: TTreeView");
  EXPECT_NE(std::find(tree.begin(), tree.end(), "TFirst *"), tree.end()) << result.out;
  const size_t unitAt = result.out.find("unit Pair;");
  ASSERT_NE(unitAt, std::string::npos) << result.out;
  const std::string edited = result.out.substr(unitAt);
  const size_t second = edited.find("  TSecond = class");
  const size_t declared = edited.find("procedure DoRoadWork(A: Integer; const B: string);");
  ASSERT_NE(declared, std::string::npos) << edited;
  EXPECT_GT(declared, second) << edited;
  EXPECT_NE(edited.find("procedure TSecond.DoRoadWork("), std::string::npos) << edited;
  EXPECT_EQ(edited.find("TFirst.DoRoadWork"), std::string::npos) << edited;
  std::string output;
  EXPECT_NE(CompileUnitText(work_.File("fpc"), "Pair.pas", edited, work_.Path(), &output), "") << output << edited;
}

// Units of the Free Pascal sample (see AddMethodRoadTest) that compile as
// they stand; the class the explorer selects in each (its default class)
// gets the method, when it is a plain class with members.
constexpr size_t kRoadUnits = 6;

TEST_F(ExplorerAddMethodRoadTest, InRealUnitsTheNewMethodStandsInItsSortedPlaceAndUndoLastTakesItOut) {
  std::vector<std::string> candidates;
  if (const std::string missing = FpcSampleMissing(candidates); !missing.empty()) QOR_SKIP_MISSING() << missing;
  TempDir dir;
  size_t units = 0;
  std::map<std::string, int> skipped;
  std::string names;
  SampleUnit unit;
  for (size_t next = 0; units < kRoadUnits && NextCompilingSampleUnit(candidates, next, dir, unit);) {
    std::string text = ToUtf8(unit.text);
    if (!text.empty() && text.back() != '\n') text += '\n';
    // The caret goes into the class the explorer selects, so that the
    // members list shows the class that gets the method.
    const std::string hostName = std::filesystem::path(unit.name).stem().string() + ".pas";
    const std::string shown = DefaultNode(hostName, text);
    const TClassItem* target = nullptr;
    for (TClassItem* cls : TopLevelClassesLastFirst(Parse(FromUtf8(text)), TCodeItems{ckClass})) {
      if (ToUtf8(cls->Name()) == shown) target = cls;
    }
    if (target == nullptr || !target->GenericNameText().empty() ||
        target->FindChild(FromUtf8(kNewMethod), TCodeItems{ckMethod}) != nullptr) {
      ++skipped["the explorer selects no plain class"];
      continue;
    }
    // An empty class (an exception class, say) has no order to check.
    if (target->GetChildCount() == 0) {
      ++skipped["the explorer's class is empty"];
      continue;
    }
    const String className = String(target->Name());
    const int row = target->LineNr() + 1;
    const std::string where = unit.name + " " + ToUtf8(className);
    const RoadRun run = Run(hostName, text, row);
    ++units;
    names += " " + unit.name;
    if (!run.failure.empty()) {
      ADD_FAILURE() << where << ": " << run.failure;
      continue;
    }
    EXPECT_EQ(run.selected, (std::vector<std::string>(3, ToUtf8(className)))) << where;
    EXPECT_FALSE(run.lists[0].empty()) << where;
    EXPECT_EQ(run.lists[1].size(), run.lists[0].size() + 1) << where;
    // The list as it was, with the new row in its place.
    EXPECT_EQ(Without(run.lists[1], kNewMethod), run.lists[0]) << where;
    EXPECT_EQ(PlaceFault(run.lists[1], run.edited, className), "") << where;
    EXPECT_EQ(OrderFault(run.lists[0], text, className), "") << where;
    // Undo Last: the list and the bytes as they were.
    EXPECT_EQ(run.lists[2], run.lists[0]) << where;
    EXPECT_EQ(run.undone, text) << where;
    const EditedUnitResult edited = CompileEditedUnit(unit.folder, unit.name, text, run.edited, unit.includeDir);
    if (!edited.notChecked.empty()) {
      ++skipped["not compiled: " + edited.notChecked];
      continue;
    }
    EXPECT_FALSE(edited.ppu.empty()) << where << " no longer compiles after Add Method\n"
                                     << edited.output << "\n"
                                     << run.edited;
  }
  EXPECT_EQ(units, kRoadUnits) << "too few sample units";
  std::cout << "[ road ] " << units << " units:" << names << CountsText(skipped) << "\n";
}

}  // namespace
}  // namespace qor::test
