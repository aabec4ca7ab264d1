// The explorer's members list over real Pascal units and a C# file: the
// owner-data rows, icon columns and indents, row painting, finding by name,
// the selections of the module search view, in-place renames, locating
// members and messages in the editor, the column width request and the
// selection kept across a filter change.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "codemodel/model/items/ModuleItem.h"
#include "explorer/filters/FilterHandler.h"
#include "explorer/views/ClassTreeBuilder.h"
#include "foundation/core/QoExceptions.h"
#include "platform/ui/controls/Keyboard.h"
#include "tests/explorerform/ExplorerFormFixture.h"

namespace qor::test {
namespace {

using Texts = std::vector<std::string>;

// A class with an implemented method (with locals), an abstract one, a
// function, and a global procedure with a local procedure. Lines 0-based.
constexpr const char* kLocsUnit =
    "unit Locs;\n"                              // 0
    "interface\n"                               // 1
    "type\n"                                    // 2
    "  TThing = class\n"                        // 3
    "  public\n"                                // 4
    "    procedure Run;\n"                      // 5
    "    procedure Stop; virtual; abstract;\n"  // 6
    "    function Count: Integer;\n"            // 7
    "  end;\n"                                  // 8
    "procedure Helper;\n"                       // 9
    "implementation\n"                          // 10
    "procedure TThing.Run;\n"                   // 11
    "var\n"                                     // 12
    "  I: Integer;\n"                           // 13
    "begin\n"                                   // 14
    "  I := 0;\n"                               // 15
    "  with Self do\n"                          // 16
    "    I := 1;\n"                             // 17
    "end;\n"                                    // 18
    "function TThing.Count: Integer;\n"         // 19
    "begin\n"                                   // 20
    "  Result := 1;\n"                          // 21
    "end;\n"                                    // 22
    "procedure Helper;\n"                       // 23
    "  procedure Inner;\n"                      // 24
    "  begin\n"                                 // 25
    "  end;\n"                                  // 26
    "begin\n"                                   // 27
    "  Inner;\n"                                // 28
    "end;\n"                                    // 29
    "end.\n";

// Splits text at line feeds, so the vector index is the 0-based line number used throughout these
// tests. A line is stored only when its line feed arrives: "a\nb" gives just "a". Text to be
// searched therefore ends with a line feed, as the units here do.
std::vector<std::string> SourceLines(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  for (char c : text) {
    if (c == '\n') {
      lines.push_back(line);
      line.clear();
    } else {
      line += c;
    }
  }
  return lines;
}

// The 0-based index of the first line at or after from that starts with
// prefix (after leading blanks); -1 when none.
int LineStarting(const std::string& text, const std::string& prefix, int from = 0) {
  const auto lines = SourceLines(text);
  for (int i = from; i < static_cast<int>(lines.size()); ++i) {
    const std::string& l = lines[static_cast<size_t>(i)];
    const auto start = l.find_first_not_of(' ');
    // Only spaces count as leading blanks. A line that is empty or all spaces has no start and is
    // passed over, which also keeps npos out of compare. A line shorter than the prefix cannot
    // match, because compare then works on the shorter remainder.
    if (start != std::string::npos && l.compare(start, prefix.size(), prefix) == 0) return i;
  }
  return -1;
}

// Adds a third file, Locs.pas, to the Pascal unit and the C# file of the base fixture, and sets up
// the keyboard state and the filter handler. The form itself is not made here: Form() creates it
// on first use, so a test can still set options before the form exists.
class ExplorerMembersTest : public ExplorerFormFixture {
 protected:
  ExplorerMembersTest() {
    ResetKeyboardState();
    // The handler has to be there before the first call to Form(), which happens in the test body
    // or in the helpers below.
    InitFilterHandler();
    Open("Locs.pas", kLocsUnit);
    // The resolved name is kept because Show() compares it with the file name the module link
    // reports.
    locs_ = host_->Files().Resolve(u"Locs.pas");
  }
  ~ExplorerMembersTest() override {
    // The form goes before the filter handler it was created under. The base destructor runs after
    // this one and would free the form too late; its own reset then finds the pointer already
    // empty.
    form_.reset();
    DoneFilterHandler();
    ResetKeyboardState();
  }
  // Makes the file the top module and then selects the tree node, which fills the details list at
  // once: the tests read the rows straight after this call without running the message loop. A
  // failed assertion returns from this helper only, so the test body goes on after it.
  void ShowNode(const String& file, const char* node) {
    Show(file);
    // The node is looked up again after Show(), since the tree follows the module. On failure the
    // message prints the whole tree, indented by level.
    ASSERT_NE(NodeNamed(node), nullptr) << ::testing::PrintToString(TreeTexts());
    Form().Controls().ContentsTree->SetSelected(NodeNamed(node));
  }
  // The row of the cache record with that name; -1 when none.
  int RowNamed(const char* name) {
    TDisplayCache& cache = Form().Members().DisplayCache();
    // The index in the cache is also the row in the list, so the result can be handed to the
    // list's row methods directly. With equal names the first row wins.
    for (int i = 0; i < cache.Count(); ++i) {
      if (ToUtf8(cache.Get(i).Name) == name) return i;
    }
    return -1;
  }
  Texts Names() {
    Texts names;
    TDisplayCache& cache = Form().Members().DisplayCache();
    for (int i = 0; i < cache.Count(); ++i) names.push_back(ToUtf8(cache.Get(i).Name));
    return names;
  }
  std::string BufferText(const String& file) {
    const auto buffer = std::dynamic_pointer_cast<host::THostEditBuffer>(ToolsAPIUtils().FindEditBuffer(file));
    // An unopened file, or a buffer of another type, gives an empty string and not a failure, so a
    // wrong file name shows up as a text mismatch in the calling test.
    return buffer ? buffer->Text() : std::string();
  }
  std::shared_ptr<host::THostEditView> ViewOf(const String& file) {
    const auto buffer = std::dynamic_pointer_cast<host::THostEditBuffer>(ToolsAPIUtils().FindEditBuffer(file));
    return View(buffer);
  }
  // The editor's caret as 0-based line and character index.
  std::pair<int, int> Caret() {
    int line = -1;
    int index = -1;
    // Both values are replaced by -1 when the editor has no position, so a partly filled result
    // cannot pass for a real caret.
    if (!Form().EditorInterface()->GetCursorPos(line, index)) return {-1, -1};
    return {line, index};
  }
  void SetDisplay(std::initializer_list<TDetailsDisplayOption> options) {
    TOptionSet set = 0;
    // Each option's ordinal is its bit number: options with the ordinals 0 and 2 give 1 | 4 = 5.
    // The result replaces the whole set, so an empty list switches every display option off. The
    // tests call this before they select a node.
    for (TDetailsDisplayOption o : options) set |= TOptionSet{1} << o;
    RavonOptions().SetDetailsDisplayOptions(set);
  }

  String locs_;
};

// Compares the list with the display cache row by row, then changes the selected class and at last
// the cache alone, to show that the list holds no captions of its own.
TEST_F(ExplorerMembersTest, RowsAreOwnerDataOfTheCacheAsPrintFormReadsThem) {
  ShowNode(pascal_, "TBase");
  TListView& list = *Form().Controls().DetailsList;
  TDisplayCache& cache = Form().Members().DisplayCache();
  EXPECT_TRUE(list.OwnerData());
  ASSERT_EQ(list.ItemCount(), 3);
  // The loop below reads both by the same index, so the counts have to agree first.
  ASSERT_EQ(list.ItemCount(), cache.Count());
  // The road prints a list through ItemCount and Item(i).Caption.
  for (int i = 0; i < list.ItemCount(); ++i) EXPECT_EQ(list.Item(i).Caption, cache.Get(i).Caption) << i;
  EXPECT_EQ(Names(), (Texts{"FWidth", "Paint", "Width"}));
  // Another class: the rows follow.
  Form().Controls().ContentsTree->SetSelected(NodeNamed("TShape"));
  // The list and cache references taken above are still used here: selecting another class refills
  // the same two objects.
  ASSERT_EQ(list.ItemCount(), 1);
  EXPECT_EQ(ToUtf8(list.Item(0).Caption), ToUtf8(cache.Get(0).Caption));
  EXPECT_EQ(Names(), (Texts{"Draw"}));
  // A row the cache no longer has is "out of sync".
  cache.Delete(0);
  // The list was not told about the deletion and still counts one row. Asking for its caption goes
  // to the cache with an index it no longer has, and the placeholder text comes back.
  EXPECT_EQ(list.Item(0).Caption, kOutOfSyncText);
}

// The display options decide how many icon columns a view has, and that count decides the image
// lists and the indent. Small images serve the first column and state images the second; a third
// has to be made by indenting. So 0, 1, 2 and 3 columns give the indents -1, 0, 0 and 1.
TEST_F(ExplorerMembersTest, IconColumnsGiveTheCaptionIndent) {
  struct Case {
    const char* label;
    bool searchView;
    const char* node;
    std::initializer_list<TDetailsDisplayOption> options;
    int columns;
    int indent;
  };
  // Which options count depends on the view. A class view counts type, visibility and info. The
  // module view counts type and the visibility of procedures, so "all three" still gives one
  // column there. The module search view counts the type alone, even with four options set.
  const Case cases[] = {
      {"class, none", false, "TBase", {}, 0, -1},
      {"class, type", false, "TBase", {ddShowType}, 1, 0},
      {"class, type+visibility", false, "TBase", {ddShowType, ddShowVisibility}, 2, 0},
      {"class, all three", false, "TBase", {ddShowType, ddShowVisibility, ddShowInfo}, 3, 1},
      {"class, visibility+info", false, "TBase", {ddShowVisibility, ddShowInfo}, 2, 0},
      {"module, all three", false, "Module", {ddShowType, ddShowVisibility, ddShowInfo}, 1, 0},
      {"module, type+proc visibility", false, "Module", {ddShowType, ddShowProcVisibility}, 2, 0},
      {"module search, all", true, nullptr, {ddShowType, ddShowVisibility, ddShowInfo, ddShowProcVisibility}, 1, 0},
      {"module search, none", true, nullptr, {ddShowVisibility, ddShowInfo}, 0, -1},
  };
  Show(pascal_);
  // Stands in for the tree's module search entry. It is declared outside the loop because tree
  // nodes hold only its address, and it has to outlive each node that refers to it.
  TExplorerReferenceItem search(nullptr, kCustomModuleSearch);
  search.SetName(kModuleSearchText);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    SetDisplay(c.options);
    TTreeNode* node = nullptr;
    if (c.searchView) {
      // The node stores a plain integer. The item is cast to TCodeItem* before it becomes a
      // number, since the reader turns the number back into that base pointer and no adjustment
      // between derived and base class could happen at that point.
      node = Form().Controls().ContentsTree->Items().AddObject(
          nullptr, kModuleSearchText, reinterpret_cast<std::intptr_t>(static_cast<TCodeItem*>(&search)));
      Form().Controls().ContentsTree->SetSelected(node);
    } else {
      ASSERT_NE(NodeNamed(c.node), nullptr) << ::testing::PrintToString(TreeTexts());
      Form().Controls().ContentsTree->SetSelected(NodeNamed(c.node));
    }
    TListView& list = *Form().Controls().DetailsList;
    // An empty list would let the indent loop below pass without checking anything.
    ASSERT_GT(list.ItemCount(), 0);
    EXPECT_EQ(Form().Members().CountIconColumns(), c.columns);
    EXPECT_EQ(Form().Members().IconColumns(), c.columns);
    EXPECT_EQ(list.SmallImages() != nullptr, c.columns >= 1);
    EXPECT_EQ(list.StateImages() != nullptr, c.columns >= 2);
    for (int i = 0; i < list.ItemCount(); ++i) {
      // Child rows are indented further by their nesting, so the case's indent holds only for the
      // others.
      if (!Form().Members().DisplayCache().Get(i).IsChild) {
        EXPECT_EQ(list.Item(i).Indent, c.indent) << i;
      }
    }
    if (c.searchView) {
      // The node is deselected before it is deleted, and both happen before the next case. The
      // form lives until the fixture is destroyed, longer than the local search item, so no node
      // may be left pointing to it.
      Form().Controls().ContentsTree->SetSelected(nullptr);
      Form().Controls().ContentsTree->Items().Delete(node);
    }
  }
}

TEST_F(ExplorerMembersTest, ALocalProcedureRowIsIndentedByItsNesting) {
  // With one icon column an unnested row has indent 0, so any indent seen here comes from the
  // nesting alone.
  SetDisplay({ddShowType});
  ShowNode(locs_, "Module");
  const int inner = RowNamed("Inner");
  ASSERT_GE(inner, 0) << ::testing::PrintToString(Names());
  const int helper = RowNamed("Helper");
  ASSERT_GE(helper, 0);
  TListView& list = *Form().Controls().DetailsList;
  ASSERT_TRUE(Form().Members().DisplayCache().Get(inner).IsChild);
  EXPECT_EQ(list.Item(helper).Indent, 0);
  // Inner is declared inside Helper, one level down: 0 for the single icon column plus 1 for the
  // nesting.
  EXPECT_EQ(list.Item(inner).Indent, 1);
}

TEST_F(ExplorerMembersTest, TypingFindsByNameNotByCaptionIgnoringCaseAndWrapsOnce) {
  ShowNode(pascal_, "TBase");
  TListView& list = *Form().Controls().DetailsList;
  const int field = RowNamed("FWidth");
  const int paint = RowNamed("Paint");
  const int width = RowNamed("Width");
  // The expected rows below are plain numbers, so the order FWidth, Paint, Width is fixed first.
  ASSERT_EQ((std::vector<int>{field, paint, width}), (std::vector<int>{0, 1, 2}));
  // The field's caption is longer than its name: the caption is not searched.
  const String caption = Form().Members().DisplayCache().Get(field).Caption;
  // These two checks give the later search for the caption its meaning: the caption begins with
  // the name and goes on after it, so a search over captions would find it.
  ASSERT_NE(ToUtf8(caption), "FWidth");
  ASSERT_TRUE(ToUtf8(caption).starts_with("FWidth"));
  struct Case {
    const char* text;
    int start;
    bool wrap;
    int expected;
  };
  // The start row itself is searched: "w" from 2 finds row 2. Only the beginning of a name counts,
  // so "W" from 0 passes over FWidth and stops at Width. "fw" from 1 tries rows 1 and 2 and
  // reaches row 0 only when wrapping; "X" gives -1 after one round.
  const Case cases[] = {
      {"paint", 0, false, 1}, {"W", 0, false, 2}, {"w", 2, false, 2},   {"fw", 1, true, 0},
      {"fw", 1, false, -1},   {"Pa", 2, true, 1}, {"Pa", 2, false, -1}, {"X", 1, true, -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(list.FindItem(TItemFind::ifPartialString, FromUtf8(c.text), c.start, c.wrap), c.expected)
        << c.text << " from " << c.start << (c.wrap ? " wrapping" : "");
  }
  // The text is now longer than the name it starts with, so no name can begin with it, although
  // row 0 shows exactly this caption.
  EXPECT_EQ(list.FindItem(TItemFind::ifPartialString, caption, 0, true), -1);
  // Typing: the first character searches from the row after the focused
  // one (wrapping once), the next ones extend the text from the focused
  // row; a key that types nothing starts the text anew.
  Form().Show();
  // Typed keys go to the focused control, and a control can take the focus only on a form that is
  // showing.
  list.SetFocus();
  ASSERT_TRUE(list.Focused());
  list.SetItemIndex(paint);
  struct Key {
    const char16_t* typed;  // nullptr: Home
    int row;
  };
  // Starting at Paint, "w" searches from row 2 and finds Width; "I" makes it "wI", which Width
  // still matches. Home goes to row 0 and drops the text. "f" then starts at row 1 and wraps to
  // FWidth. "x" makes "fx", which matches nothing, so the focus stays. "P" extends that to "fxP"
  // and does not jump to Paint.
  const Key keys[] = {{u"w", width}, {u"I", width}, {nullptr, field}, {u"f", field}, {u"x", field}, {u"P", field}};
  for (const Key& k : keys) {
    if (k.typed != nullptr) {
      Form().TypeText(k.typed);
    } else {
      Form().PressKey(VK_HOME);
    }
    EXPECT_EQ(list.ItemFocused(), k.row) << (k.typed != nullptr ? ToUtf8(k.typed) : "Home");
    // The selection moves along with the focus, so exactly one row is selected after each key,
    // also after one that found nothing.
    EXPECT_EQ(list.SelectedIndexes(), (std::vector<int>{k.row}));
  }
  // The tip is the declaration.
  EXPECT_EQ(list.InfoTip(paint), Form().Members().DisplayCache().GetCodeItem(paint)->GetDeclaration());
}

// Paint belongs to TBase and Draw to TShape. The search view lists both, so a selection there can
// span two classes, while GetSelection returns a single container. The test goes through an empty
// selection, a mixed one with and without validation, and an ordinary class view.
TEST_F(ExplorerMembersTest, TheModuleSearchViewRefusesMembersOfTwoClassifiers) {
  Show(pascal_);
  TQoExplorerForm& form = Form();
  TExplorerReferenceItem search(nullptr, kCustomModuleSearch);
  search.SetName(kModuleSearchText);
  TTreeNode* node = form.Controls().ContentsTree->Items().AddObject(
      nullptr, kModuleSearchText, reinterpret_cast<std::intptr_t>(static_cast<TCodeItem*>(&search)));
  // Selecting the node turns the view into the module search; the list then holds the members of
  // the whole unit.
  form.Controls().ContentsTree->SetSelected(node);
  ASSERT_TRUE(form.Members().ViewIsModuleSearch());
  const int paint = RowNamed("Paint");
  const int draw = RowNamed("Draw");
  ASSERT_GE(paint, 0) << ::testing::PrintToString(Names());
  ASSERT_GE(draw, 0);
  TCodeItem* container = nullptr;
  std::vector<TCodeItem*> list;
  // Nothing selected.
  EXPECT_TRUE(form.Members().SelectedMembers(1, true).empty());
  try {
    // The last argument asks for validation: with true an unusable selection raises an exception,
    // with false the call returns normally and leaves the container null when nothing is selected.
    form.Members().GetSelection(container, list, true);
    ADD_FAILURE() << "no exception";
  } catch (const EQoToolsException& e) {
    EXPECT_EQ(FromUtf8(e.what()), kNoMembersSelectedText);
  }
  form.Members().GetSelection(container, list, false);
  EXPECT_EQ(container, nullptr);

  form.Controls().DetailsList->SetSelected(paint, true);
  // Adds to the selection, so both rows are selected from here on.
  form.Controls().DetailsList->SetSelected(draw, true);
  try {
    form.Members().GetSelection(container, list, true);
    ADD_FAILURE() << "no exception";
  } catch (const EQoToolsException& e) {
    EXPECT_EQ(FromUtf8(e.what()), kDifferentClassifiersText);
  }
  // Without validation the other classifier's row is skipped.
  form.Members().GetSelection(container, list, false);
  // Rows are taken from the top of the list, so the upper of the two selected ones sets the
  // container, whichever was selected first. min finds it without relying on the sort order.
  TCodeItem* first = form.Members().DisplayCache().GetCodeItem(std::min(paint, draw));
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0], first);
  EXPECT_EQ(container, first->GetOwnerItem());
  // Mode 2 takes every row; mode 0 nothing outside a container view.
  EXPECT_EQ(form.Members().SelectedMembers(2, true).size(), 2u);
  EXPECT_TRUE(form.Members().SelectedMembers(0, true).empty());
  // The class view below needs the search view gone, and the node has to be removed while the item
  // it points to still exists.
  form.Controls().ContentsTree->SetSelected(nullptr);
  form.Controls().ContentsTree->Items().Delete(node);
  // A class view: its tree item is the container.
  form.Controls().ContentsTree->SetSelected(NodeNamed("TBase"));
  form.Controls().DetailsList->SetSelected(RowNamed("Paint"), true);
  form.Members().GetSelection(container, list, true);
  EXPECT_EQ(container, TContentsTree::NodeItem(NodeNamed("TBase")));
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(ToUtf8(list[0]->Name()), "Paint");
}

// Goes from edits that leave the name as it is, through invalid names, to a real rename. The real
// one comes last because the steps before it look for a row named Helper and compare with the
// untouched text.
TEST_F(ExplorerMembersTest, RenamingInPlaceChangesTheBufferOnlyForAnotherValidName) {
  SetDisplay({ddShowType});
  ShowNode(locs_, "Module");
  TListView& list = *Form().Controls().DetailsList;
  const std::string before = BufferText(locs_);
  ASSERT_EQ(before, kLocsUnit);
  // Runs one complete edit of the Helper row and returns false if the list refuses to start it.
  // The row is looked up by name each time, as the list may have been filled again since. It
  // returns a value, so it uses EXPECT only: the fatal assertions need a void function.
  const auto edit = [&](const char* text) {
    const int row = RowNamed("Helper");
    EXPECT_GE(row, 0) << ::testing::PrintToString(Names());
    // A row that does not have the focus refuses to be edited.
    list.SetItemFocused(row);
    if (!list.StartEdit(row)) return false;
    // The edit starts with the name, not the caption.
    EXPECT_EQ(ToUtf8(list.EditText()), "Helper");
    EXPECT_TRUE(Form().LabelEditing());
    list.EndEdit(FromUtf8(text));
    EXPECT_FALSE(Form().LabelEditing());
    return true;
  };
  // Blanks and tabs around the text are trimmed before the comparison, so all three count as the
  // old name and the buffer is not written.
  for (const char* same : {"Helper", "  Helper ", "Helper\t"}) {
    ASSERT_TRUE(edit(same)) << same;
    EXPECT_EQ(BufferText(locs_), before) << "'" << same << "'";
  }
  // An invalid identifier raises the validator's error and changes nothing.
  for (const char* invalid : {"1Helper", "Hel per", "begin"}) {
    // Done without the helper above, since EndEdit throws here. The names fail for different
    // reasons: a leading digit, a blank inside that trimming does not reach, and a reserved word.
    const int row = RowNamed("Helper");
    list.SetItemFocused(row);
    ASSERT_TRUE(list.StartEdit(row));
    EXPECT_THROW(list.EndEdit(FromUtf8(invalid)), Exception) << invalid;
    // The exception cuts the normal end of the edit short, so the test clears the editing flag
    // itself before the next round.
    Form().SetLabelEditing(false);
    EXPECT_EQ(BufferText(locs_), before) << invalid;
  }
  // A real rename renames the declaration and the implementation.
  ASSERT_TRUE(edit(" Assist "));
  const std::string after = BufferText(locs_);
  EXPECT_EQ(LineStarting(after, "procedure Assist;"), LineStarting(before, "procedure Helper;")) << after;
  EXPECT_EQ(LineStarting(after, "procedure Assist;", 11), LineStarting(before, "procedure Helper;", 11)) << after;
  EXPECT_EQ(LineStarting(after, "procedure Helper;"), -1) << after;
}

// Every kind of class member is renamed in place with what follows it: a
// field's uses, a method's implementation, a property's state field.
TEST_F(ExplorerMembersTest, RenamingAClassMemberInPlaceRenamesItsDeclarationAndWhatFollowsIt) {
  struct Case {
    const char* member;
    const char* newName;
    std::vector<std::string> lines;  // lines the buffer then holds (after their blanks)
    const char* gone;                // a text it no longer holds
  };
  // The field takes the property's read clause with it. The property takes its state field with
  // it, so FWidth becomes FBreadth; this rests on the property links the base fixture registers.
  // The text in the last column is searched anywhere in the buffer: "Width" covers FWidth as well,
  // while renaming the field checks only for "FWidth", since the property keeps its name.
  const Case cases[] = {
      {"FWidth", "FSize", {"FSize: Integer;", "property Width: Integer read FSize;"}, "FWidth"},
      {"Paint", "Render", {"procedure Render;", "procedure TBase.Render;"}, "Paint"},
      {"Width", "Breadth", {"FBreadth: Integer;", "property Breadth: Integer read FBreadth;"}, "Width"},
  };
  int round = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.member);
    // A unit of its own for each rename.
    const std::string name = "Shapes" + std::to_string(++round);
    std::string text = kShapesUnit;
    // Replaces the first 12 characters, "unit Shapes;", so that the unit's name agrees with its
    // file: the first round gives "unit Shapes1;" in Shapes1.pas.
    text.replace(0, std::string("unit Shapes;").size(), "unit " + name + ";");
    Open(name + ".pas", text.c_str());
    const String file = host_->Files().Resolve(FromUtf8(name + ".pas"));
    ShowNode(file, "TBase");
    TListView& list = *Form().Controls().DetailsList;
    const int row = RowNamed(c.member);
    ASSERT_GE(row, 0) << ::testing::PrintToString(Names());
    list.SetItemFocused(row);
    ASSERT_TRUE(list.StartEdit(row));
    list.EndEdit(FromUtf8(c.newName));
    const std::string after = BufferText(file);
    for (const std::string& line : c.lines) EXPECT_GE(LineStarting(after, line.c_str()), 0) << line << "\n" << after;
    EXPECT_EQ(after.find(c.gone), std::string::npos) << after;
  }
}

TEST_F(ExplorerMembersTest, EditingIsRefusedForRowsThatCannotBeRenamed) {
  SetDisplay({ddShowType});
  ShowNode(locs_, "Module");
  TListView& list = *Form().Controls().DetailsList;
  // The rows that are not members (sections, uses) refuse; a routine is
  // accepted; an unfocused row refuses.
  int refused = 0;
  for (int row = 0; row < list.ItemCount(); ++row) {
    TCodeItem* item = Form().Members().DisplayCache().GetCodeItem(row);
    // Rows without a code item have no kind to judge by.
    if (item == nullptr) continue;
    list.SetItemFocused(row);
    const bool started = list.StartEdit(row);
    const TCodeItemKind kind = item->Kind();
    // Sections, uses, variables and the module itself cannot be renamed from the list; any other
    // kind met in this view is expected to accept.
    const bool expected = !(kind == ckModuleSection || kind == ckUses || kind == ckVar || kind == ckModule);
    EXPECT_EQ(started, expected) << ToUtf8(item->Name()) << " kind " << int(kind);
    if (!expected) ++refused;
    // An edit left open would carry over to the next row and keep the form's editing flag set.
    if (started) list.CancelEdit();
    EXPECT_FALSE(Form().LabelEditing());
  }
  const int helper = RowNamed("Helper");
  ASSERT_GE(helper, 0);
  // Focuses some row other than Helper: row 1 if Helper is row 0, otherwise row 0.
  list.SetItemFocused(helper == 0 ? 1 : 0);
  EXPECT_FALSE(list.StartEdit(helper));
}

TEST_F(ExplorerMembersTest, TheListedClassSetsTheDesignerClassKindAndGuardsDesignerRenames) {
  // The form file is written before the unit is opened, so it is already there when the unit is
  // shown and its classes are judged.
  Write("Two.dfm",
        "object MainForm: TMainForm\n"
        "  object Button1: TButton\n"
        "    OnClick = Button1Click\n"
        "  end\n"
        "end\n");
  Open("Two.pas",
       "unit Two;\n"
       "interface\n"
       "type\n"
       "  THelper = class(TObject)\n"
       "    Count: Integer;\n"
       "  end;\n"
       "  TMainForm = class(TForm)\n"
       "    Button1: TButton;\n"
       "    procedure Button1Click(Sender: TObject);\n"
       "  private\n"
       "    FValue: Integer;\n"
       "  end;\n"
       "implementation\n"
       "{$R *.dfm}\n"
       "procedure TMainForm.Button1Click(Sender: TObject); begin end;\n"
       "end.\n");
  const String two = host_->Files().Resolve(u"Two.pas");
  ShowNode(two, "TMainForm");
  TQoExplorerForm& form = Form();
  // The form file makes the form class the designer's visual root.
  EXPECT_EQ(form.Filters().DesignerClassKind(), 2);
  EXPECT_TRUE(Action("ComponentFilterAction").Visible());
  // The component and the handler are renamed in place only as far as the
  // designer can rename them; a plain field always is.
  TDesignerInterface* designer = form.Designer();
  // The designer is dereferenced from here on, so a null one ends the test.
  ASSERT_NE(designer, nullptr);
  const int capabilities = designer->Capabilities();
  TListView& list = *form.Controls().DetailsList;
  struct Case {
    const char* member;
    bool component;
    bool handler;
    bool editable;
  };
  // Whether the first two rows can be edited is read from the designer's capabilities: the bit of
  // value 8 decides for the component and the bit of value 16 for the handler. A value of 8 alone
  // would allow Button1 and refuse Button1Click. FValue is neither and does not depend on the
  // designer.
  const Case cases[] = {
      {"Button1", true, false, (capabilities & 8) != 0},
      {"Button1Click", false, true, (capabilities & 16) != 0},
      {"FValue", false, false, true},
  };
  for (const Case& c : cases) {
    const int row = RowNamed(c.member);
    ASSERT_GE(row, 0) << ::testing::PrintToString(Names());
    TCodeItem* item = form.Members().DisplayCache().GetCodeItem(row);
    EXPECT_EQ(designer->IsComponentField(item), c.component) << c.member;
    EXPECT_EQ(designer->IsEventHandler(item), c.handler) << c.member;
    list.SetItemFocused(row);
    EXPECT_EQ(list.StartEdit(row), c.editable) << c.member;
    // Called whether or not the edit started, so that no open edit reaches the next member.
    list.CancelEdit();
  }
  // THelper is in the same unit but has no object in the form file. The kind therefore follows the
  // listed class and not the file, and the component filter disappears with it.
  form.Controls().ContentsTree->SetSelected(NodeNamed("THelper"));
  EXPECT_EQ(form.Filters().DesignerClassKind(), 0);
  EXPECT_FALSE(Action("ComponentFilterAction").Visible());
}

TEST_F(ExplorerMembersTest, LocateMemberGoesToTheBodyOrTheDeclarationLine) {
  // With this option off the view's top line is the located item's own line, which the loop below
  // relies on.
  RavonOptions().ScrollToDoc = false;
  ShowNode(locs_, "TThing");
  const std::string text = kLocsUnit;
  struct Case {
    const char* member;
    bool implementation;
    int line;
  };
  const int runImpl = LineStarting(text, "procedure TThing.Run;");
  const int countImpl = LineStarting(text, "function TThing.Count");
  const Case cases[] = {
      // The line after the body's begin.
      {"Run", true, LineStarting(text, "begin", runImpl) + 1},
      {"Count", true, LineStarting(text, "begin", countImpl) + 1},
      // Declarations.
      {"Run", false, LineStarting(text, "procedure Run;")},
      {"Count", false, LineStarting(text, "function Count")},
      // Without an implementation the declaration's line either way.
      {"Stop", true, LineStarting(text, "procedure Stop;")},
      {"Stop", false, LineStarting(text, "procedure Stop;")},
  };
  const auto lines = SourceLines(text);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.member) + (c.implementation ? " implementation" : " declaration"));
    const int row = RowNamed(c.member);
    ASSERT_GE(row, 0) << ::testing::PrintToString(Names());
    TCodeItem* item = Form().Members().DisplayCache().GetCodeItem(row);
    TCodeItem* target = nullptr;
    // Besides the line, the call sets target to the item whose header is shown: the
    // implementation, or the declaration when that is asked for or there is no implementation. The
    // checks below need it.
    EXPECT_EQ(TExplorerMembers::MemberTargetLine(*item, c.implementation, 0, target), c.line);
    Form().Members().LocateMember(item, c.implementation, false, false);
    const auto [line, index] = Caret();
    EXPECT_EQ(line, c.line);
    // At the located item's column: its header starts there.
    const std::string& source = lines[static_cast<size_t>(target->LineNr())];
    EXPECT_EQ(index, static_cast<int>(source.find_first_not_of(' '))) << source;
    // The top line is the item's own line.
    EXPECT_EQ(ViewOf(locs_)->GetTopPos().Line - 1, target->LineNr());
  }
  // In rearrange mode 1 a routine is shown at its own line.
  TCodeItem* run = Form().Members().DisplayCache().GetCodeItem(RowNamed("Run"));
  TCodeItem* target = nullptr;
  EXPECT_EQ(TExplorerMembers::MemberTargetLine(*run, true, 1, target), run->LineNr());
  EXPECT_EQ(target, run);
}

TEST_F(ExplorerMembersTest, AMessageIsLocatedAtItsLineAndColumnWithStatementsThreeLinesLower) {
  Show(locs_);
  const std::string text = kLocsUnit;
  // Messages count lines and columns from 1: the "with" of line 16 (0-based)
  // at column 3.
  const int withLine = LineStarting(text, "with Self");
  const int assignLine = LineStarting(text, "I := 0;");
  TMessagesItem messages;
  messages.SetCategory(kWithStatementsCategory);
  // The category is set on the message as well as on the item that holds it. It is what marks the
  // message as a with statement, for which the view is scrolled to three lines above: 16 - 3 = 13.
  messages.AddMessage(u"with statement", withLine + 1, 3, TMessageSeverity::Hint)->Category = kWithStatementsCategory;
  TMessagesItem other;
  other.SetCategory(u"Other");
  other.AddMessage(u"assignment", assignLine + 1, 3, TMessageSeverity::Hint);
  const auto lines = SourceLines(text);
  struct Case {
    TMessagesItem* item;
    int line;
    int column;
    int top;  // -1: not checked
  };
  const Case cases[] = {{&messages, withLine, 2, withLine - 3}, {&other, assignLine, 2, -1}};
  for (const Case& c : cases) {
    // The two message items are locals and the node keeps only an address, so the node is removed
    // again at the end of each round.
    TTreeNode* node = Form().Controls().ContentsTree->Items().AddObject(
        nullptr, u"Messages", reinterpret_cast<std::intptr_t>(static_cast<TCodeItem*>(c.item)));
    Form().Controls().ContentsTree->SetSelected(node);
    ASSERT_EQ(Form().Members().ViewKind(), ckError);
    ASSERT_EQ(Form().Controls().DetailsList->ItemCount(), 1);
    // The message to locate is given by the focused row; the test does not select it.
    Form().Controls().DetailsList->SetItemFocused(0);
    Form().Members().LocateSelectedMember(false, false, false);
    const auto [line, index] = Caret();
    EXPECT_EQ(line, c.line);
    EXPECT_EQ(index, c.column);
    // The caret stands on the message's text.
    EXPECT_EQ(lines[static_cast<size_t>(line)].substr(static_cast<size_t>(index), 4),
              c.item == &messages ? "with" : "I :=");
    if (c.top >= 0) {
      EXPECT_EQ(ViewOf(locs_)->GetTopPos().Line - 1, c.top);
    }
    Form().Controls().ContentsTree->SetSelected(nullptr);
    Form().Controls().ContentsTree->Items().Delete(node);
  }
}

// PropertyFilterAction is a toggle, so running it twice hides the properties and brings them back.
// The selection is carried over by member and not by row number, and only from the list as it was
// just before the change.
TEST_F(ExplorerMembersTest, TheSelectionIsRestoredAcrossAFilterChange) {
  ShowNode(pascal_, "TBase");
  TQoExplorerForm& form = Form();
  TListView& list = *form.Controls().DetailsList;
  list.SetSelected(RowNamed("Paint"), true);
  list.SetSelected(RowNamed("Width"), true);
  list.SetItemFocused(RowNamed("Width"));
  form.Filters().SetShowTypes(false);
  // The remembered selection is used up within the change; one left pending could be applied to a
  // later, unrelated list.
  EXPECT_FALSE(form.Members().HasPendingMemberSelection());
  // The properties go: Paint stays selected and is focused nowhere.
  form.FindAction(u"PropertyFilterAction")->Execute();
  EXPECT_EQ(Names(), (Texts{"FWidth", "Paint"}));
  EXPECT_EQ(list.SelectedIndexes(), (std::vector<int>{1}));
  // Width had the focus and is gone. The focus does not move on to a neighbouring row.
  EXPECT_EQ(list.ItemFocused(), -1);
  // They come back, without their selection.
  form.FindAction(u"PropertyFilterAction")->Execute();
  EXPECT_EQ(Names(), (Texts{"FWidth", "Paint", "Width"}));
  // Only Paint was selected when the second change began, so Width returns unselected.
  EXPECT_EQ(list.SelectedIndexes(), (std::vector<int>{1}));
  EXPECT_FALSE(form.Members().HasPendingMemberSelection());
}

// Paints rows onto a canvas that records its operations and checks their order, positions and
// colours. Three option flags give three icon columns, which fixes the offsets expected below.
TEST_F(ExplorerMembersTest, RowsArePaintedWithTheirColoursIconsCaptionAndFocus) {
  SetDisplay({ddShowType, ddShowVisibility, ddShowInfo});
  // Gives the icon columns images to draw; what is on them does not matter, as only the positions
  // are compared.
  Form().Controls().ModelImages->AddBlank(80);
  ShowNode(pascal_, "TBase");
  TQoExplorerForm& form = Form();
  const TRavonOptions& options = RavonOptions();
  // One column is an image plus a pixel of space. With images 16 wide, w is 17: the icons are at
  // 1, 18 and 35, the text at 53, and the left edge of the focus frame at 51.
  const int w = form.Controls().ModelImages->Width() + 1;
  struct Case {
    const char* label;
    TItemDrawState state;
    TColor background;
    TColor text;
  };
  const Case cases[] = {
      {"plain", {false, false, false}, clWindow, clWindowText},
      {"selected, focused list", {true, true, true}, clHighlight, clHighlightText},
      {"selected, list without focus", {true, false, false}, options.UnfocusedSelectionColor(), clBtnText},
  };
  TListView& list = *form.Controls().DetailsList;
  const int row = RowNamed("Paint");
  const TRect rect{0, 17, 200, 34};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // A new canvas for each case, so that the first recorded operation belongs to this row.
    TCanvas canvas;
    TListItem& item = list.Item(row);
    bool defaultDraw = true;
    form.Members().DetailsListCustomDrawItem(canvas, rect, item, c.state, defaultDraw);
    // The handler has painted the whole row and tells the list to leave out its own drawing.
    EXPECT_FALSE(defaultDraw);
    const auto& ops = canvas.Ops();
    ASSERT_FALSE(ops.empty());
    // The background has to come first, since filling the rectangle later would cover the icons
    // and the text.
    EXPECT_EQ(ops[0].kind, TCanvas::OpKind::FillRect);
    EXPECT_EQ(ops[0].color, c.background);
    std::vector<int> images;
    for (const auto& op : ops) {
      if (op.kind == TCanvas::OpKind::DrawImage) images.push_back(op.at.X);
    }
    // Kind, visibility, info: one column each, 1 pixel in.
    EXPECT_EQ(images, (std::vector<int>{1, 1 + w, 1 + 2 * w}));
    EXPECT_EQ(canvas.Texts(), (std::vector<String>{form.Members().DisplayCache().Get(row).Caption}));
    const auto text =
        std::find_if(ops.begin(), ops.end(), [](const auto& op) { return op.kind == TCanvas::OpKind::TextOut; });
    EXPECT_EQ(text->at.X, 1 + 3 * w + 1);
    EXPECT_EQ(text->color, c.text);
    const auto frame =
        std::find_if(ops.begin(), ops.end(), [](const auto& op) { return op.kind == TCanvas::OpKind::FrameRect; });
    // The frame needs both: a focused row in a list that does not have the focus gets none.
    if (c.state.focused && c.state.listFocused) {
      ASSERT_NE(frame, ops.end());
      EXPECT_EQ(frame->rect.Left, text->at.X - 2);
    } else {
      EXPECT_EQ(frame, ops.end());
    }
  }
  // A favorite row without focus in the selection, a container row, and a
  // row outside the cache.
  TCanvas canvas;
  form.Members().DisplayCache().Get(row).Favorite = true;
  bool defaultDraw = true;
  form.Members().DetailsListCustomDrawItem(canvas, rect, list.Item(row), TItemDrawState{true, false, false},
                                           defaultDraw);
  EXPECT_EQ(canvas.Ops()[0].color, options.SelectedFavoriteColor());
  // The canvas is used again for the rest of the test, and each check reads the first operation or
  // all texts, so the earlier ones have to go.
  canvas.ClearOps();
  form.Members().DetailsListCustomDrawItem(canvas, rect, list.Item(row), TItemDrawState{}, defaultDraw);
  EXPECT_EQ(canvas.Ops()[0].color, options.FavoriteColor());
  canvas.ClearOps();
  form.Members().DisplayCache().Delete(row);
  // The cache has lost a record but the list still counts it: with three members the cache now
  // holds 2, so row 2 exists in the list only. The assertion makes sure of that before the row is
  // painted.
  const int gone = form.Members().DisplayCache().Count();
  ASSERT_LT(gone, list.ItemCount());
  form.Members().DetailsListCustomDrawItem(canvas, rect, list.Item(gone), TItemDrawState{}, defaultDraw);
  EXPECT_EQ(canvas.Texts(), (std::vector<String>{kMemberNotAvailableText}));

  ShowNode(locs_, "Module");
  // A class listed in the module view is a container row and has a background of its own.
  const int thing = RowNamed("TThing");
  ASSERT_GE(thing, 0) << ::testing::PrintToString(Names());
  canvas.ClearOps();
  form.Members().DetailsListCustomDrawItem(canvas, rect, list.Item(thing), TItemDrawState{}, defaultDraw);
  EXPECT_EQ(canvas.Ops()[0].color, options.ContainerColor());
  // In rearrange mode the rearrange colour.
  form.ViewOrder().SetRearrangeMode(1);
  canvas.ClearOps();
  // The mode's colour is expected on row 0, whatever kind of row that is.
  form.Members().DetailsListCustomDrawItem(canvas, rect, list.Item(0), TItemDrawState{}, defaultDraw);
  EXPECT_EQ(canvas.Ops()[0].color, options.RearrangeColor());
}

TEST_F(ExplorerMembersTest, AResizePostsTheColumnWidth) {
  ShowNode(pascal_, "TBase");
  TListView& list = *Form().Controls().DetailsList;
  ASSERT_EQ(list.Columns().size(), 1u);
  EXPECT_FALSE(list.ShowColumnHeaders());
  // Any other width would do; it only has to differ from the present one, so that the column is
  // out of date.
  list.SetWidth(list.Width() + 37);
  const int width = list.ClientWidth();
  // This has to be checked before the messages run: it shows that the column is not resized inside
  // the resize itself but by a posted message, which the next call handles.
  EXPECT_NE(list.Columns()[0].Width, width);
  loop_.ProcessMessages();
  EXPECT_EQ(list.Columns()[0].Width, width);
}

TEST_F(ExplorerMembersTest, TheAddCommandsFollowTheClassifierOfTheView) {
  struct Case {
    const char* label;
    bool csharp;
    const char* node;
    bool resClause;
    bool indexer;
    bool field;
  };
  // The resource clause belongs to Pascal, so its add command and its filter are hidden for the C#
  // class, while the other commands stay visible for both.
  const Case cases[] = {
      {"Pascal class", false, "TBase", true, true, true},
      {"C# class", true, "Box", false, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ShowNode(c.csharp ? csharp_ : pascal_, c.node);
    EXPECT_EQ(Action("AddResClauseAction").Visible(), c.resClause);
    EXPECT_EQ(Action("ResClauseFilterAction").Visible(), c.resClause);
    EXPECT_EQ(Action("AddIndexerAction").Visible(), c.indexer);
    EXPECT_EQ(Action("AddFieldAction").Visible(), c.field);
    EXPECT_TRUE(Action("AddMethodAction").Visible());
    EXPECT_TRUE(Form().Members().ViewIsClassifier());
    EXPECT_TRUE(Form().Members().ViewHasVisibility());
  }
}

// A class with property accessors, a state field and an event with its
// dispatch method; a C# class with backing fields.
constexpr const char* kAccessUnit =
    "unit Access;\n"
    "interface\n"
    "uses Classes;\n"
    "type\n"
    "  TGauge = class\n"
    "  private\n"
    "    FWidth: Integer;\n"
    "    FOnChange: TNotifyEvent;\n"
    "    function GetHeight: Integer;\n"
    "    procedure SetWidth(Value: Integer);\n"
    "  protected\n"
    "    procedure DoChange; virtual;\n"
    "    procedure Refresh;\n"
    "  public\n"
    "    property Width: Integer read FWidth write SetWidth;\n"
    "    property Height: Integer read GetHeight;\n"
    "  published\n"
    "    property OnChange: TNotifyEvent read FOnChange write FOnChange;\n"
    "  end;\n"
    "implementation\n"
    "function TGauge.GetHeight: Integer;\nbegin\n  Result := 0;\nend;\n"
    "procedure TGauge.SetWidth(Value: Integer);\nbegin\n  FWidth := Value;\nend;\n"
    "procedure TGauge.DoChange;\nbegin\nend;\n"
    "procedure TGauge.Refresh;\nbegin\nend;\n"
    "end.\n";

// width is the backing field of Width. depth has no property, so it is an ordinary field: it is
// not grouped, and hiding the accessors does not remove it.
constexpr const char* kAccessFile =
    "namespace Access\n"
    "{\n"
    "  public class Gauge\n"
    "  {\n"
    "    private int width;\n"
    "    private int depth;\n"
    "    public void Reset() { }\n"
    "    public int Width { get { return width; } set { width = value; } }\n"
    "  }\n"
    "}\n";

// Each row as the list shows it: "> " before a row indented below the one
// above, then the name.
Texts IndentedNames(TDisplayCache& cache) {
  // The mark tells only that a row is a child, not how deep it is, so rows at different depths
  // would look alike here.
  Texts rows;
  for (int i = 0; i < cache.Count(); ++i)
    rows.push_back((cache.Get(i).IsChild ? "> " : "") + ToUtf8(cache.Get(i).Name));
  return rows;
}

// The options' default member grouping reaches the list: the accessors
// below their property, the dispatch method below its event, the C#
// backing field below its property; with the property accessors hidden
// (HideAccessors) no accessor or state field is listed at all.
TEST_F(ExplorerMembersTest, TheDefaultGroupingAndHiddenAccessorsShapeTheList) {
  // The options' default grouping (the fixture's lists leave out the
  // grouping of accessors).
  RavonOptions().SetMemberSortOptions(SetOf({dsoGroupAccess, dsoGroupCSFields, dsoGroupDispatchMethods}));
  // These two files are opened by this test alone, after the grouping is set, so their lists are
  // built with it from the start.
  Open("Access.pas", kAccessUnit);
  Open("Access.cs", kAccessFile);
  struct Case {
    const char* file;
    const char* node;
    bool hide;
    // The accessors are private, but each is listed below its property and not in the private
    // group. With hide set, GetHeight, SetWidth and the fields FWidth and FOnChange go, and so do
    // C#'s width, get and set. DoChange stays, because a dispatch method is not an accessor.
    Texts rows;
  };
  // In the default order (visibility, kind, name); the dispatch method goes
  // right below its event, before the event's state field.
  const Case cases[] = {
      {"Access.pas",
       "TGauge",
       false,
       {"Refresh", "Height", "> GetHeight", "Width", "> FWidth", "> SetWidth", "OnChange", "> DoChange",
        "> FOnChange"}},
      {"Access.pas", "TGauge", true, {"Refresh", "Height", "Width", "OnChange", "> DoChange"}},
      {"Access.cs", "Gauge", false, {"Reset", "Width", "> width", "> get", "> set", "depth"}},
      {"Access.cs", "Gauge", true, {"Reset", "Width", "depth"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + (c.hide ? " accessors hidden" : " accessors shown"));
    ShowNode(host_->Files().Resolve(FromUtf8(c.file)), c.node);
    // Set in every round, also to false, since all cases share one form and the setting of the
    // round before would otherwise remain. It is changed while the class is already listed, so the
    // list has to rebuild itself.
    Form().Filters().SetHideAccessors(c.hide);
    EXPECT_EQ(IndentedNames(Form().Members().DisplayCache()), c.rows);
  }
}

}  // namespace
}  // namespace qor::test
