// The module editor's transactions and line operations over the string-list
// synchronizer and an editor with a caret.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "codemodel/model/items/CodeItem.h"
#include "codemodel/model/items/ModuleItem.h"
#include "editing/core/HostEditorSync.h"
#include "editing/core/ModuleEditor.h"
#include "editing/core/TextRangeEdits.h"
#include "editing/entities/EntityDeletion.h"
#include "editing/text/lines/IdentifierReplacement.h"
#include "editing/tools/LineWrapping.h"
#include "foundation/core/QoExceptions.h"
#include "platform/os/MainLoop.h"
#include "platform/rtl/system/Exceptions.h"
#include "platform/rtl/system/SysUtils.h"
#include "platform/rtl/text/String.h"
#include "tests/editing/EditingFixture.h"

namespace qor {
namespace {

// Each line gets its own CR LF, the last one too, so the joined text splits back into exactly as
// many lines as the vector held; SetUpFields relies on that for its count of 29.
String JoinCrLf(const std::vector<String>& lines) {
  String text;
  for (const String& line : lines) text += line + u"\r\n";
  return text;
}

// A string-list synchronizer that records its writes.
class TRecordingSynchronizer : public TStringsSynchronizer {
 public:
  using TStringsSynchronizer::TStringsSynchronizer;
  // The call is recorded before it is passed on, so the log shows the order in which the editor
  // asked for writes, with the line numbers that held at that moment.
  void DeleteLines(int index, int count) override {
    calls.push_back("Delete " + std::to_string(index) + " " + std::to_string(count));
    TStringsSynchronizer::DeleteLines(index, count);
  }
  void InsertLines(int index, const TStrings& lines) override {
    calls.push_back("Insert " + std::to_string(index) + " " + std::to_string(lines.Count()));
    TStringsSynchronizer::InsertLines(index, lines);
  }
  std::vector<std::string> calls;
};

// A module editor that counts SyncFromEditor and can fail in it.
class TCountingEditor : public TModuleEditor {
 public:
  using TModuleEditor::TModuleEditor;
  // Counts first and throws second, so a failed call is counted too. The throw comes before the
  // inherited method runs, which puts the failure inside the opening of a transaction.
  void SyncFromEditor() override {
    ++syncs;
    if (failSync) throw EQoToolsException(u"sync failed");
    TModuleEditor::SyncFromEditor();
  }
  int syncs = 0;
  bool failSync = false;
};

// Fixture for tests that edit one parsed text. The same text goes into the model and the string
// list, so item line numbers and list indexes agree at the start, both counted from 0. Because
// strings_, sync_ and editor_ are declared in this order, they are destroyed in reverse: the
// editor goes before the synchronizer it writes through, and that before its list.
class ModuleEditorTest : public test::EditingTest {
 protected:
  // unit U with class TA whose fields F4 .. F25 stand on lines 4 .. 25.
  void SetUpFields() {
    std::vector<String> lines = {u"unit U;", u"interface", u"type", u"  TA = class"};
    for (int i = 4; i <= 25; ++i) lines.push_back(u"    F" + FromUtf8(std::to_string(i)) + u": Integer;");
    lines.insert(lines.end(), {u"  end;", u"implementation", u"end."});
    Load(JoinCrLf(lines));
    class_ = model_->FindItemAtLine(3);
    ASSERT_NE(class_, nullptr);
  }
  // Builds a fresh synchronizer and editor around the new text, so call logs, counters, markers
  // and handlers set earlier are gone afterwards. A test that loops over cases calls this again
  // for each case, and must set its handlers after loading.
  void Load(const String& text) {
    model_ = &Parse(text);
    strings_.SetText(text);
    sync_ = std::make_unique<TRecordingSynchronizer>(strings_);
    editor_ = std::make_unique<TCountingEditor>(model_, sync_.get());
    editor_->SetEditorInterface(&caret_);
    editor_->SetOptions(options_);
  }
  // Looks the field up by name, so the argument is the line the field had when loaded, not where
  // it is now. This lets a test ask where F13 went after an edit. The check is an EXPECT because a
  // fatal assertion cannot be used in a function that returns a value.
  TCodeItem* Field(int line) {
    TCodeItem* field = class_->FindChild(u"F" + FromUtf8(std::to_string(line)));
    EXPECT_NE(field, nullptr) << line;
    return field;
  }
  // ReplaceLines takes its new text from the editor's buffer, so tests fill it here just before
  // the call. An empty vector leaves an empty buffer, which turns a replacement into a plain
  // deletion.
  void SetBuffer(const std::vector<String>& lines) {
    editor_->Buffer().Clear();
    editor_->Buffer().AddStrings(lines);
  }

  // Held without ownership: it points at the model that Parse hands out by reference, and each
  // Load points it at a new one.
  TModuleItem* model_ = nullptr;
  TCodeItem* class_ = nullptr;
  TStringList strings_;
  std::unique_ptr<TRecordingSynchronizer> sync_;
  std::unique_ptr<TCountingEditor> editor_;
  test::TCaretEditor caret_;
  // The editor reads this object while it works, so a change made after Load, even inside an open
  // transaction, affects the next edit.
  TModuleEditorOptions options_;
};

// OnChange fires once when the outermost level opens and once when it ends, which gives 2 in total
// however deep the nesting. OnBeforeEdit fires for each level, here twice, while SyncFromEditor
// runs for the outermost one alone.
TEST_F(ModuleEditorTest, NestedTransactionsSyncOnceAndCommitOnce) {
  SetUpFields();
  int changes = 0;
  sync_->OnChange = [&](TObject*) { ++changes; };
  int beforeEdits = 0;
  editor_->OnBeforeEdit = [&](TObject* sender) {
    EXPECT_EQ(sender, editor_.get());
    ++beforeEdits;
  };
  // Set before the transaction opens, because opening it is what carries the host editor's file
  // name over to the model.
  caret_.fileName = u"/src/u.pas";
  {
    TEditTransaction outer(*editor_);
    // Lines gives the synchronizer's own list, not a copy, and goes back to null once the
    // outermost level ends.
    EXPECT_EQ(outer.Lines(), &strings_);
    EXPECT_EQ(model_->FileName(), u"/src/u.pas");
    {
      TEditTransaction inner(*editor_, true);
      EXPECT_EQ(sync_->UpdateCount(), 2);
    }
    EXPECT_EQ(changes, 1);  // the inner end commits nothing
    EXPECT_TRUE(editor_->IsEditing());
    EXPECT_EQ(editor_->Lines(), &strings_);
  }
  EXPECT_EQ(editor_->syncs, 1);
  EXPECT_EQ(beforeEdits, 2);
  EXPECT_EQ(changes, 2);
  EXPECT_FALSE(editor_->IsEditing());
  EXPECT_EQ(editor_->Lines(), nullptr);
}

TEST_F(ModuleEditorTest, AnExceptionInsideAnInnerTransactionKeepsTheDepthBalanced) {
  SetUpFields();
  try {
    TEditTransaction outer(*editor_);
    try {
      TEditTransaction inner(*editor_);
      SetBuffer({u"    G: Integer;"});
      editor_->ReplaceLines(nullptr, 4, false, 1);
      throw EQoToolsException(u"command failed");
    } catch (const EQoToolsException&) {
      // Unwinding has already destroyed the inner transaction when this handler runs, so one level
      // of two is left. Rethrowing then takes the outer one down as well.
      EXPECT_EQ(sync_->UpdateCount(), 1);
      throw;
    }
  } catch (const EQoToolsException& e) {
    EXPECT_EQ(e.Message(), u"command failed");
  }
  EXPECT_EQ(sync_->UpdateCount(), 0);
  // What was written before the failure stays.
  EXPECT_EQ(strings_.Get(4), u"    G: Integer;");
}

TEST_F(ModuleEditorTest, AFailingSyncFromEditorEndsTheLevelItOpened) {
  SetUpFields();
  editor_->failSync = true;
  // C++ runs no destructor for an object whose constructor threw. The level opened before the
  // failing sync must therefore be closed by the opening code itself, or the count would stay at 1
  // and a later transaction would count as nested.
  EXPECT_THROW(TEditTransaction transaction(*editor_), EQoToolsException);
  EXPECT_EQ(sync_->UpdateCount(), 0);
  EXPECT_FALSE(editor_->IsEditing());
  editor_->failSync = false;
  {
    // A second transaction shows that the failure left no state behind: it starts at level 1
    // again.
    TEditTransaction transaction(*editor_);
    EXPECT_EQ(sync_->UpdateCount(), 1);
  }
  EXPECT_EQ(sync_->UpdateCount(), 0);
}

TEST_F(ModuleEditorTest, UnknownModuleTypeIsRefusedBeforeTheSynchronizer) {
  // Statements without a module header, so the parser does not take the text for a unit. The type
  // is then set to mtNone to have the exact value the check refuses.
  Load(u"x := 1;\r\ny := 2;\r\n");
  ASSERT_NE(model_->ModuleType(), mtUnit) << static_cast<int>(model_->ModuleType());
  // The type of a model that no module header was found for.
  model_->SetModuleType(mtNone);
  int changes = 0;
  sync_->OnChange = [&](TObject*) { ++changes; };
  try {
    TEditTransaction transaction(*editor_);
    FAIL() << "no exception";
  } catch (const EQoToolsException& e) {
    EXPECT_EQ(e.Message(), kUnknownModuleType);
  }
  // No change event and no open level: the refusal comes before the synchronizer is touched, so
  // there is nothing to undo.
  EXPECT_EQ(changes, 0);
  EXPECT_EQ(sync_->UpdateCount(), 0);
  {
    // Either flag alone gets past the module type check: the third argument here, the second in
    // the next block.
    TEditTransaction forced(*editor_, false, true);
    EXPECT_EQ(sync_->UpdateCount(), 1);
  }
  {
    TEditTransaction readOnly(*editor_, true, false);
    EXPECT_EQ(sync_->UpdateCount(), 1);
  }
  // Two transactions got through, each firing once at its start and once at its end; the refused
  // one added nothing.
  EXPECT_EQ(changes, 4);
}

// A transaction ends in its destructor, and an exception leaving a destructor would terminate the
// program. The failure is therefore handed to the main loop's handler, and the level is still
// closed.
TEST_F(ModuleEditorTest, AFailingEndGoesToTheExceptionHandler) {
  SetUpFields();
  TMainLoop loop;
  std::vector<String> reported;
  loop.SetExceptionHandler([&](const std::exception& e) {
    // The project's Exception type carries its text as a String; any other standard exception is
    // read through what() and converted.
    const auto* ex = dynamic_cast<const Exception*>(&e);
    reported.push_back(ex != nullptr ? ex->Message() : FromUtf8(e.what()));
  });
  int changes = 0;
  sync_->OnChange = [&](TObject*) {
    // The first event belongs to the opening and must pass; the second is the commit at the end,
    // which is the step under test.
    if (++changes == 2) throw EQoToolsException(u"re-parse failed");
  };
  { TEditTransaction transaction(*editor_); }
  EXPECT_EQ(reported, (std::vector<String>{u"re-parse failed"}));
  EXPECT_EQ(sync_->UpdateCount(), 0);
  EXPECT_EQ(editor_->Lines(), nullptr);
}

TEST_F(ModuleEditorTest, SetSynchronizerResetsAnOpenTransaction) {
  SetUpFields();
  TStringList other;
  TStringsSynchronizer second(other);
  // Opened by hand, with no matching end call: changing the synchronizer has to release the level
  // on the old one, since a later end would reach the new one.
  editor_->BeginEdit();
  editor_->SetSynchronizer(&second);
  EXPECT_EQ(sync_->UpdateCount(), 0);
  EXPECT_EQ(editor_->Lines(), nullptr);
  EXPECT_EQ(editor_->Synchronizer(), &second);
  // Setting the same synchronizer again is harmless and opens no edit.
  editor_->SetSynchronizer(&second);
  EXPECT_FALSE(editor_->IsEditing());
}

// An editor made without a synchronizer is a fault of its maker: every
// write names it instead of ending as silently as a user's Cancel.
TEST_F(ModuleEditorTest, AnEditorWithoutSynchronizerRaisesAWiringError) {
  SetUpFields();
  editor_->SetSynchronizer(nullptr);
  // Covers opening a transaction, undoing, and line operations called with no transaction open.
  // Each must reach the same error by its own path.
  const std::vector<std::function<void()>> writes = {
      [&] { editor_->BeginEdit(); },
      [&] { UndoLastEdit(*editor_); },
      [&] { editor_->ReplaceLines(Field(4), 4, false, 1); },
      [&] { editor_->DeleteLines(Field(5), 5, 1); },
  };
  for (size_t i = 0; i < writes.size(); ++i) {
    try {
      writes[i]();
      // A non-fatal failure keeps the loop going, so one run reports every write that misbehaves,
      // by its index.
      ADD_FAILURE() << "no exception from write " << i;
    } catch (const EAbort&) {
      ADD_FAILURE() << "the silent abort from write " << i;
    } catch (const EInvalidOperation& e) {
      EXPECT_EQ(e.Message(), u"The module editor has no edit synchronizer") << i;
    }
  }
  EXPECT_FALSE(editor_->IsEditing());
  // The former synchronizer still exists but is detached, so the failed writes must not have
  // opened a level on it.
  EXPECT_EQ(sync_->UpdateCount(), 0);
}

TEST_F(ModuleEditorTest, ReplaceLinesShiftsOnlyTheDifference) {
  struct Case {
    int inserted;                                 // lines 10 to 12 replaced by this many
    std::vector<std::pair<int, int>> fieldLines;  // field F<n>: line afterwards
    int classEnd;
  };
  const Case cases[] = {
      {5, {{9, 9}, {10, 10}, {12, 12}, {13, 15}, {25, 27}}, 28},
      {1, {{9, 9}, {10, 10}, {11, 9}, {13, 11}, {25, 23}}, 24},
      {3, {{10, 10}, {12, 12}, {13, 13}, {25, 25}}, 26},
      {0, {{9, 9}, {10, 7}, {13, 10}}, 23},
  };
  for (const Case& c : cases) {
    SetUpFields();
    // Lives for one pass of the loop, so it is closed before the next SetUpFields replaces the
    // editor it refers to.
    TEditTransaction transaction(*editor_);
    std::vector<String> lines;
    for (int i = 0; i < c.inserted; ++i) lines.push_back(u"    // new");
    SetBuffer(lines);
    // No item is named as the one being rewritten, so every item below the edit takes part in the
    // shift. The model is not parsed again, which is why fields whose text is gone can still be
    // looked up.
    editor_->ReplaceLines(nullptr, 10, false, 3);
    for (const auto& [field, line] : c.fieldLines)
      EXPECT_EQ(Field(field)->LineNr(), line) << c.inserted << " F" << field;
    EXPECT_EQ(class_->EndLine(), c.classEnd) << c.inserted;
    EXPECT_EQ(strings_.Count(), 29 - 3 + c.inserted);
  }
}

TEST_F(ModuleEditorTest, ReplaceLinesKeepsTheCaret) {
  struct Case {
    int caretLine, caretIndex;
    int index, count;
    std::vector<String> buffer;
    int line, column;
    // Number of requests to move the caret. It is 1 even where the position comes out the same,
    // and 0 where the caret lies outside the replaced lines.
    int gotos;
  };
  const Case cases[] = {
      // lines 10..14 by 2: line 12 (10 + 2, the line below the new text), the column clipped
      {12, 30, 10, 5, {u"a", u"bc"}, 12, 17, 1},
      {12, 3, 10, 5, {u"a", u"bc"}, 12, 3, 1},
      // lines 10..11 by nothing: line 10, column 0
      {11, 0, 10, 2, {}, 10, 0, 1},
      // the caret on the first replaced line goes to its start line
      {10, 2, 10, 3, {u"xyz1"}, 10, 2, 1},
      {10, 9, 10, 3, {u"xyz1"}, 10, 4, 1},
      // column below 1 becomes 0
      {11, -5, 10, 3, {u"one", u"two"}, 11, 0, 1},
      // outside the replaced lines: not moved
      {20, 4, 10, 3, {u"x"}, 20, 4, 0},
      {9, 4, 10, 3, {u"x"}, 9, 4, 0},
      // an insertion never moves the caret
      {10, 4, 10, 0, {u"x"}, 10, 4, 0},
  };
  for (const Case& c : cases) {
    SetUpFields();
    caret_.hasCaret = true;
    caret_.caretLine = c.caretLine;
    caret_.caretIndex = c.caretIndex;
    // The caret object outlives the reloads, so its counter has to be reset for each case.
    caret_.gotoCount = 0;
    TEditTransaction transaction(*editor_);
    SetBuffer(c.buffer);
    editor_->ReplaceLines(nullptr, c.index, false, c.count);
    EXPECT_EQ(caret_.caretLine, c.line) << c.caretLine << "/" << c.caretIndex;
    EXPECT_EQ(caret_.caretIndex, c.column) << c.caretLine << "/" << c.caretIndex;
    EXPECT_EQ(caret_.gotoCount, c.gotos) << c.caretLine << "/" << c.caretIndex;
  }
  // No caret: nothing is asked to move.
  SetUpFields();
  caret_.hasCaret = false;
  caret_.gotoCount = 0;
  TEditTransaction transaction(*editor_);
  SetBuffer({u"x"});
  editor_->ReplaceLines(nullptr, 10, false, 2);
  EXPECT_EQ(caret_.gotoCount, 0);
}

TEST_F(ModuleEditorTest, ReplaceLinesReindentsTheBufferWithTheOptions) {
  SetUpFields();
  // With a block of 4 and tabs on, 8 leading blanks become two tabs, while 6 become one tab and
  // the 2 blanks left over.
  options_.SetBlockIndention(4);
  options_.SetUseTabs(true);
  TEditTransaction transaction(*editor_);
  SetBuffer({u"        X: Integer;", u"      Y: Integer;"});
  editor_->ReplaceLines(nullptr, 4, true, 1);
  EXPECT_EQ(strings_.Get(4), u"\t\tX: Integer;");
  EXPECT_EQ(strings_.Get(5), u"\t  Y: Integer;");
  options_.SetUseTabs(false);
  // With tabs off the conversion runs the other way: two tabs of width 4 become 8 blanks.
  ReplaceLineText(*editor_, 6, u"\t\tZ: Integer;", true);
  EXPECT_EQ(strings_.Get(6), u"        Z: Integer;");
}

TEST_F(ModuleEditorTest, TheItemBeingRewrittenIsNotShifted) {
  SetUpFields();
  TEditTransaction transaction(*editor_);
  TCodeItem* f13 = Field(13);
  SetBuffer({u"    A: Integer;", u"    B: Integer;"});
  // One line becomes two, so items below move down by 1: F14 goes to 15. F13 is below the edit as
  // well but is passed as the item being rewritten, so its line number is left to the caller.
  editor_->ReplaceLines(f13, 10, false, 1);
  EXPECT_EQ(f13->LineNr(), 13);
  EXPECT_EQ(Field(14)->LineNr(), 15);
  // The model can be skipped: markers and the result still move.
  int* marker = editor_->LineMarkers().Add(20);
  editor_->EditResult().SetFocusLine(20);
  editor_->LinesInserted(nullptr, 5, 2, TModelShift::Skip);
  EXPECT_EQ(Field(14)->LineNr(), 15);
  EXPECT_EQ(*marker, 22);
  EXPECT_EQ(editor_->EditResult().FocusLine(), 22);
}

TEST_F(ModuleEditorTest, LineMarkersFollowTheEdits) {
  struct Case {
    bool insert;
    int line, count;
    int expected;
  };
  const Case cases[] = {
      {false, 18, 5, 25},  // 5 lines deleted at line 18
      {true, 30, 2, 32},   // 2 lines inserted at the marker's line
      {true, 31, 2, 30},   // below it: unchanged
      {false, 28, 5, 25},  // a marker inside the deleted lines moves by the whole count
  };
  for (const Case& c : cases) {
    SetUpFields();
    int* marker = editor_->LineMarkers().Add(30);
    if (c.insert)
      editor_->LinesInserted(nullptr, c.line, c.count);
    else
      editor_->LinesDeleted(nullptr, c.line, c.count);
    EXPECT_EQ(*marker, c.expected) << c.line;
    // A marker is removed by the pointer Add returned, so that pointer must be kept until then and
    // not read afterwards.
    editor_->LineMarkers().Remove(marker);
    EXPECT_EQ(editor_->LineMarkers().Count(), 0);
  }
}

TEST_F(ModuleEditorTest, DeleteLinesAndLineAccess) {
  SetUpFields();
  TEditTransaction transaction(*editor_);
  // A count of zero or less is accepted and writes nothing, so callers may pass a computed count
  // without checking it.
  editor_->DeleteLines(nullptr, 5, 0);
  editor_->DeleteLines(nullptr, 5, -2);
  EXPECT_TRUE(sync_->calls.empty());
  editor_->DeleteLines(nullptr, 5, 2);
  EXPECT_EQ(sync_->calls, (std::vector<std::string>{"Delete 5 2"}));
  EXPECT_EQ(Field(7)->LineNr(), 5);
  EXPECT_EQ(editor_->GetLine(5), u"    F7: Integer;");
  EXPECT_EQ(editor_->GetLine(-1), u"");
  EXPECT_EQ(editor_->GetLine(100), u"");
  // GetLine gives an empty string past the end, but such a line does not count as blank. Code that
  // walks over blank lines with this test therefore stops at the end of the text.
  EXPECT_FALSE(editor_->IsBlankLine(100));
  EXPECT_FALSE(editor_->IsBlankLine(5));
  // Put goes straight to the list, past the synchronizer, so the text changes without a recorded
  // write or any shift of the model.
  strings_.Put(6, u" \t ");
  EXPECT_TRUE(editor_->IsBlankLine(6));
  strings_.Put(7, u"\t  x");
  EXPECT_EQ(GetLineIndent(*editor_, 7), 4);  // a tab of BlockIndention 2, then two blanks
  TCodeItem* f10 = Field(10);
  EXPECT_EQ(GetItemIndent(*editor_, *f10), 4);
  f10->SetItemStartPos(1);
  MarkItemStart(*editor_, *f10);
  // Start positions count from 1 and indentation from 0, so 4 leading blanks give position 5.
  EXPECT_EQ(f10->ItemStartPos(), 5);
  EXPECT_EQ(f10->Indention(), 4);
  f10->SetItemStartPos(1);
  MarkItemStart(*editor_, *f10);  // once per item
  EXPECT_EQ(f10->ItemStartPos(), 1);
}

TEST_F(ModuleEditorTest, ReplaceIdentifierIsTokenAwareAndKeepsColumns) {
  Load(JoinCrLf({u"unit U;", u"implementation", u"procedure P;", u"var count, count2: Integer;", u"begin",
                 u"  count := Count + count2; { count } s := 'count';", u"  Count := 1;", u"end;", u"end."}));
  bool replaced = false;
  {
    TEditTransaction transaction(*editor_);
    // Mind the order of the names: this function takes the new name before the old one, while
    // ReplaceIdentifier takes the old name first and the new one last.
    replaced = ReplaceIdentifierInLines(*editor_, 5, 6, false, u"ItemCount", u"Count");
  }
  EXPECT_TRUE(replaced);
  EXPECT_EQ(strings_.Get(5), u"  ItemCount := ItemCount + count2; { count } s := 'count';");
  EXPECT_EQ(strings_.Get(6), u"  ItemCount := 1;");
  EXPECT_EQ(strings_.Get(3), u"var count, count2: Integer;");
  // A range that ends inside a line, and a start inside one.
  {
    TEditTransaction transaction(*editor_);
    // Positions count from 1 and the end is exclusive: "count" fills columns 5 to 9, so an end of
    // 10 just includes it.
    EXPECT_TRUE(ReplaceIdentifier(*editor_, TTextRange{3, 1, 3, 10}, u"count", false, u"n"));
    EXPECT_EQ(strings_.Get(3), u"var n, count2: Integer;");
    // The first ItemCount starts in column 3, before the range start of 4, and is left alone
    // although part of it lies inside. The second starts in column 16 and is replaced.
    EXPECT_TRUE(ReplaceIdentifier(*editor_, TTextRange{5, 4, 5, 40}, u"ItemCount", false, u"X"));
    EXPECT_EQ(strings_.Get(5), u"  ItemCount := X + count2; { count } s := 'count';");
  }
  // Plain text reads words in comments and literals as well.
  {
    TEditTransaction transaction(*editor_);
    // Even in plain text mode whole words are matched: ItemCount and count2 both contain the old
    // name and stay as they are.
    EXPECT_TRUE(ReplaceIdentifierInLines(*editor_, 5, 5, true, u"total", u"count"));
  }
  EXPECT_EQ(strings_.Get(5), u"  ItemCount := X + count2; { total } s := 'total';");
  // Equal names, or nothing found: false, nothing written.
  sync_->calls.clear();
  int changes = 0;
  sync_->OnChange = [&](TObject*) { ++changes; };
  // Called with no transaction around it. Identical names are sorted out before one is opened, as
  // the unchanged event count shows.
  EXPECT_FALSE(ReplaceIdentifierInLines(*editor_, 0, 8, false, u"Count", u"Count"));
  EXPECT_EQ(changes, 0);
  EXPECT_FALSE(ReplaceIdentifierInLines(*editor_, 0, 8, false, u"Y", u"NotThere"));
  EXPECT_TRUE(sync_->calls.empty());
  // Pascal compares ignoring case, but a different case is still a rename.
  EXPECT_TRUE(ReplaceIdentifierInLines(*editor_, 6, 6, false, u"itemcount", u"ItemCount"));
  EXPECT_EQ(strings_.Get(6), u"  itemcount := 1;");
}

// Only the two exact "Count" tokens in code change. The lower-case variable, the word in the //
// comment and the one in the string literal stay.
TEST_F(ModuleEditorTest, ReplaceIdentifierInACSharpModelComparesExactly) {
  TModuleItem model;
  model.SetLanguageKind(TSourceLanguageKind::lanCSharp);
  // An edit is refused while the module type is mtNone, so a model built by hand needs a real type
  // first.
  model.SetModuleType(mtUnit);
  TStringList strings;
  strings.AddStrings(std::vector<String>{u"count = Count + count2; // Count", u"s = \"Count\"; Count++;"});
  TStringsSynchronizer sync(strings);
  // Has neither an editor interface nor options set; replacing an identifier works without both
  // and opens its own transaction.
  TModuleEditor editor(&model, &sync);
  EXPECT_TRUE(ReplaceIdentifierInLines(editor, 0, 1, false, u"Total", u"Count"));
  EXPECT_EQ(strings.ToVector(), (std::vector<String>{u"count = Total + count2; // Count", u"s = \"Count\"; Total++;"}));
}

TEST_F(ModuleEditorTest, DeleteEntitiesDeletesRunsBottomUp) {
  Load(JoinCrLf({u"unit U;",         // 0
                 u"interface",       // 1
                 u"implementation",  // 2
                 u"",                // 3
                 u"procedure A;",    // 4
                 u"begin",           // 5
                 u"end;",            // 6
                 u"",                // 7
                 u"procedure B;",    // 8
                 u"begin",           // 9
                 u"end;",            // 10
                 u"",                // 11
                 u"procedure C;",    // 12
                 u"begin",           // 13
                 u"end;",            // 14
                 u"",                // 15
                 u"procedure D;",    // 16
                 u"begin",           // 17
                 u"end;",            // 18
                 u"",                // 19
                 u"end."}));         // 20
  TCodeItem* a = model_->FindItemAtLine(4);
  TCodeItem* b = model_->FindItemAtLine(8);
  TCodeItem* d = model_->FindItemAtLine(16);
  TCodeItem* section = model_->FindItemAtLine(3);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  ASSERT_NE(d, nullptr);
  ASSERT_EQ(a->GetLastLine(), 6);
  // A and B with their separators are one run; D another; the section is
  // no entity and is left out.
  DeleteEntities(*editor_, {d, b, section, a}, false);
  EXPECT_EQ(sync_->calls, (std::vector<std::string>{"Delete 16 4", "Delete 4 8"}));
  EXPECT_EQ(strings_.ToVector(), (std::vector<String>{u"unit U;", u"interface", u"implementation", u"", u"procedure C;",
                                                      u"begin", u"end;", u"", u"end."}));
  TCodeItem* c = model_->FindItemAtLine(4);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->Name(), u"C");
  EXPECT_EQ(sync_->UpdateCount(), 0);
}

TEST_F(ModuleEditorTest, DeleteEntityLinesMarksTheSelectionChanged) {
  Load(JoinCrLf({u"unit U;", u"interface", u"implementation", u"procedure A;", u"begin", u"end;", u"", u"end."}));
  TCodeItem* a = model_->FindItemAtLine(3);
  ASSERT_NE(a, nullptr);
  DeleteEntityLines(*editor_, *a);
  // The blank line after the procedure goes with it, so 4 of the 8 lines are left.
  EXPECT_EQ(strings_.ToVector(), (std::vector<String>{u"unit U;", u"interface", u"implementation", u"end."}));
  EXPECT_TRUE(editor_->EditResult().HasFlag(TEditResult::kSelectionChanged));
  // Outside a transaction there are no lines: nothing to delete.
  TCodeItem* section = model_->FindItemAtLine(2);
  // Clears the write recorded for the procedure, so that the check below sees nothing but the next
  // call.
  sync_->calls.clear();
  DeleteItemLines(*editor_, *section, nullptr);
  EXPECT_TRUE(sync_->calls.empty());
}

// Ranges count lines from 0 and columns from 1, with an exclusive end: {0, 2, 0, 4} covers "bc" of
// "abcdef". An end column past the line, such as 99, is cut to its length. Deleting {0, 3, 1, 5}
// keeps "ab" and joins it with "ijk", what follows column 4 of the second line.
TEST_F(ModuleEditorTest, TextRanges) {
  struct Case {
    bool del;
    TTextRange range;
    bool join;
    String text;
    std::vector<String> expected;
  };
  const std::vector<String> base = {u"abcdef", u"  ghijk", u"    lmnop"};
  const Case cases[] = {
      {false, {0, 2, 0, 4}, false, u"XY", {u"aXYdef", u"  ghijk", u"    lmnop"}},
      {false, {0, 2, 0, 99}, false, u"XY", {u"aXY", u"  ghijk", u"    lmnop"}},
      {false, {0, 2, 0, 4}, false, u"X\r\nY", {u"aX", u"Ydef", u"  ghijk", u"    lmnop"}},
      {false, {0, 2, 2, 7}, true, u"X", {u"aXnop"}},
      // not joined: the end line keeps its indentation and what follows EndPos
      {false, {0, 2, 2, 7}, false, u"X", {u"aX", u"    nop"}},
      {false, {0, 2, 1, 2}, false, u"X", {u"aX", u"  ghijk", u"    lmnop"}},
      // blank lines at the ends of the new text go: here both
      {false, {0, 1, 1, 8}, false, u"", {u"    lmnop"}},
      {false, {1, 1, 2, 5}, false, u"", {u"abcdef", u"    lmnop"}},
      {true, {0, 2, 0, 4}, false, u"", {u"adef", u"  ghijk", u"    lmnop"}},
      {true, {0, 1, 0, 7}, false, u"", {u"  ghijk", u"    lmnop"}},
      {true, {0, 3, 1, 5}, false, u"", {u"abijk", u"    lmnop"}},
      {true, {0, 1, 1, 8}, false, u"", {u"    lmnop"}},
      {true, {1, 1, 1, 3}, false, u"", {u"abcdef", u"ghijk", u"    lmnop"}},
  };
  for (const Case& c : cases) {
    Load(JoinCrLf({u"unit U;", u"interface", u"implementation", u"end."}));
    // The parsed unit serves to let a transaction open; its text is then swapped for the plain
    // sample lines. No item is passed to the range functions, so the model's lines play no part in
    // the result.
    strings_.Clear();
    strings_.AddStrings(base);
    TEditTransaction transaction(*editor_);
    // Deleting a range must leave the caller's buffer as it was, which the check after a deletion
    // compares against this line.
    SetBuffer({u"kept"});
    if (c.del)
      DeleteTextRange(*editor_, nullptr, c.range, false);
    else
      ReplaceTextRange(*editor_, nullptr, c.range, c.join, c.text);
    EXPECT_EQ(strings_.ToVector(), c.expected)
        << c.range.StartLine << ":" << c.range.StartPos << "-" << c.range.EndLine << ":" << c.range.EndPos;
    if (c.del) {
      EXPECT_EQ(editor_->Buffer().ToVector(), (std::vector<String>{u"kept"}));
    }
  }
}

TEST_F(ModuleEditorTest, ReplaceItemProlog) {
  Load(JoinCrLf({u"unit U;", u"interface", u"type", u"  // old comment", u"  // second line", u"  TA = class",
                 u"  end;", u"implementation", u"end."}));
  TCodeItem* cls = model_->FindItemAtLine(5);
  ASSERT_NE(cls, nullptr);
  ASSERT_EQ(cls->GetStartLine(), 3);
  TStringList prolog;
  prolog.AddStrings(std::vector<String>{u"  { new }", u"  { comment }", u"  [Attr]"});
  ReplaceItemProlog(*editor_, *cls, prolog);
  EXPECT_EQ(strings_.ToVector(),
            (std::vector<String>{u"unit U;", u"interface", u"type", u"  { new }", u"  { comment }", u"  [Attr]",
                                 u"  TA = class", u"  end;", u"implementation", u"end."}));
  EXPECT_EQ(cls->LineNr(), 6);
  EXPECT_EQ(cls->PrologLine(), 3);
  EXPECT_EQ(cls->EndLine(), 7);
  EXPECT_EQ(sync_->UpdateCount(), 0);
  ReplaceItemProlog(*editor_, *cls, TStringList());
  EXPECT_EQ(cls->LineNr(), 3);
  EXPECT_EQ(cls->PrologLine(), -1);
  EXPECT_EQ(strings_.Get(3), u"  TA = class");
  // An item with line -1 has no place in the text, so there is nowhere to put a prolog, and the
  // call must raise an error instead of writing.
  cls->SetLineNr(-1);
  try {
    ReplaceItemProlog(*editor_, *cls, prolog);
    FAIL() << "no exception";
  } catch (const EQoToolsException& e) {
    EXPECT_EQ(e.Message(), kVirtualItemNoLine);
  }
}

TEST_F(ModuleEditorTest, SyncOptionsFromTheHostEditor) {
  SetUpFields();
  caret_.hostOptions = std::make_unique<TEditorInterfaceOptions>();
  caret_.hostOptions->BlockIndent = 20;
  caret_.hostOptions->RightMargin = 10;
  caret_.hostOptions->UseTabs = true;
  // Only while both switches are on.
  { TEditTransaction transaction(*editor_); }
  EXPECT_EQ(options_.BlockIndention(), 2);
  options_.SetAutoIDESync(true);
  // Setting the option alone is not enough: it reads back as false until EnableAutoIDESync has
  // been called as well.
  EXPECT_FALSE(options_.AutoIDESync());
  options_.EnableAutoIDESync();
  { TEditTransaction transaction(*editor_); }
  // The host's values pass through the limits of the options: a block indentation of 20 is cut to
  // 12, and a margin of 10 is raised to 40.
  EXPECT_EQ(options_.BlockIndention(), 12);
  EXPECT_EQ(options_.WrapMargin(), 40);
  EXPECT_TRUE(options_.UseTabs());
  EXPECT_EQ(caret_.askedLanguage, kEditorLanguagePascal);
  // A host that cannot answer leaves the options.
  caret_.hostOptions.reset();
  options_.SetBlockIndention(3);
  // Called directly, without a transaction, so the result depends on the missing host answer alone
  // and not on the switches.
  SyncOptionsFromIDE(*editor_);
  EXPECT_EQ(options_.BlockIndention(), 3);
}

TEST(StringWrapper, WrapLineRules) {
  struct Case {
    String line;
    std::vector<String> expected;
  };
  const Case cases[] = {
      // shorter than the margin: unchanged but for trailing blanks
      {u"  procedure Short;   ", {u"  procedure Short;"}},
      // leading tabs are expanded (tab width 2)
      {u"\tprocedure Short;", {u"  procedure Short;"}},
      // the last break that fits ("const" ends in column 60), the rest
      // indented by the line's own indentation + 4
      {u"  procedure DoSomething(const AFirstArgument: Integer; const ASecond: string; var C: Byte);",
       {u"  procedure DoSomething(const AFirstArgument: Integer; const", u"      ASecond: string; var C: Byte);"}},
      // no break fits: the first one beyond the margin
      {u"  AVeryLongIdentifierWithoutAnyBreakPointsInsideItThatRunsPastTheMargin+1 := (x);",
       {u"  AVeryLongIdentifierWithoutAnyBreakPointsInsideItThatRunsPastTheMargin+1", u"      := (x);"}},
      // one unbreakable long token ends the wrapping
      {u"  X := 'a string literal that is much longer than the wrap margin of sixty characters';",
       {u"  X :=", u"      'a string literal that is much longer than the wrap margin of sixty characters';"}},
      {u"ThisIsOneSingleIdentifierLongerThanTheMarginOfSixtyCharactersForSure;",
       {u"ThisIsOneSingleIdentifierLongerThanTheMarginOfSixtyCharactersForSure;"}},
      // scanning stops at a // comment: the last break before it is taken,
      // and the comment itself is never cut
      {u"  procedure P; // a comment that goes on beyond the margin of sixty columns",
       {u"  procedure", u"      P; // a comment that goes on beyond the margin of sixty columns"}},
      {u"  P; // a comment that goes on beyond the margin of sixty columns for sure",
       {u"  P; // a comment that goes on beyond the margin of sixty columns for sure"}},
      {u"", {u""}},
      {u"     ", {u""}},
  };
  for (const Case& c : cases) {
    TStringList out;
    // Tab width 2, margin 60, continuation indentation 4. The last is added to the line's own
    // indentation, so a line indented by 2 continues at 6.
    TStringWrapper wrapper(out, 2, 60, 4);
    wrapper.WrapLine(c.line);
    EXPECT_EQ(out.ToVector(), c.expected) << ToUtf8(c.line);
    // The limit is looser than the margin because a line with no fitting break is cut at the first
    // one beyond it. The last line is left out, since a remainder without any break stays whole
    // however long it is.
    for (int i = 0; i + 1 < out.Count(); ++i) EXPECT_LE(out.Get(i).size(), 80u);
  }
}

TEST(StringWrapper, ContinuationLinesAreCutAgainAndSettingsAreClamped) {
  TStringList out;
  // All three settings are out of range: the tab width rises to 1, the margin to 40, and the
  // indentation of 50 falls to 20. It is limited by the corrected margin; half of the 10 passed in
  // would be 5.
  TStringWrapper wrapper(out, 0, 10, 50);
  TStringList out5;
  TStringWrapper five(out5, 2, 40, 5);
  EXPECT_EQ(wrapper.TabWidth(), 1);
  EXPECT_EQ(wrapper.WrapMargin(), 40);
  EXPECT_EQ(wrapper.WrapIndention(), 20);  // half the margin it really has
  EXPECT_TRUE(wrapper.IsBreakChar(u'('));
  EXPECT_TRUE(wrapper.IsBreakChar(u' '));
  EXPECT_FALSE(wrapper.IsBreakChar(u'.'));
  TStringList in;
  in.Add(u"f(aaaaaaaaaa, bbbbbbbbbb, cccccccccc, dddddddddd, eeeeeeeeee, ffffffffff, gggggggggg, hhhhhhhhhh);");
  five.WrapStrings(in);
  // The first line has 37 characters, and one more argument would exceed 40. The second comes to
  // exactly 40 with its 5 blanks of indentation, so a line may fill the margin completely.
  EXPECT_EQ(out5.ToVector(),
            (std::vector<String>{u"f(aaaaaaaaaa, bbbbbbbbbb, cccccccccc,", u"     dddddddddd, eeeeeeeeee, ffffffffff,",
                                 u"     gggggggggg, hhhhhhhhhh);"}));
  // Without the blank as break point the cut falls after the comma.
  TStringList out2;
  TStringWrapper commas(out2, 2, 40, 2);
  commas.SetBreakChar(u' ', false);
  // With no blanks in the text, three arguments take 35 characters and the fourth would reach past
  // 40, so the cut falls after the third comma.
  commas.WrapLine(u"f(aaaaaaaaaa,bbbbbbbbbb,cccccccccc,dddddddddd);");
  EXPECT_EQ(out2.ToVector(), (std::vector<String>{u"f(aaaaaaaaaa,bbbbbbbbbb,cccccccccc,", u"  dddddddddd);"}));
  // A blank after the comma is the character before the next token.
  out2.Clear();
  commas.WrapLine(u"f(aaaaaaaaaa, bbbbbbbbbb, cccccccccc, dddddddddd);");
  // The comma is no longer directly before the next token, so the opening parenthesis is the one
  // break left. The remainder is 50 characters long and stays whole, having no break to use.
  EXPECT_EQ(out2.ToVector(), (std::vector<String>{u"f(", u"  aaaaaaaaaa, bbbbbbbbbb, cccccccccc, dddddddddd);"}));
}

TEST_F(ModuleEditorTest, WrapLinesIndentsByTheItem) {
  Load(JoinCrLf({u"unit U;", u"interface", u"type", u"  TA = class",
                 u"    procedure DoSomething(const AFirstArgument: Integer; const ASecondArgument: string; var "
                 u"AThird: Byte);",
                 u"  end;", u"implementation", u"end."}));
  TCodeItem* method = model_->FindItemAtLine(4);
  ASSERT_NE(method, nullptr);
  // The item's own indentation is what the wrapped lines are set in by, and the margin is counted
  // from there: 4 plus 50 gives the limit of 54 checked below.
  method->SetIndention(4);
  options_.SetWrapMargin(50);
  TStringList lines;
  lines.Add(u"before");
  // Appends to the list and keeps what is already there, hence the line "before" at index 0. At
  // least two more lines prove that the declaration was really cut.
  WrapLines(*editor_, *method, lines);
  ASSERT_GE(lines.Count(), 3);
  EXPECT_EQ(lines.Get(0), u"before");
  for (int i = 1; i < lines.Count(); ++i) {
    EXPECT_EQ(lines.Get(i).substr(0, 4), u"    ") << i;
    EXPECT_LE(lines.Get(i).size(), 4u + 50u) << ToUtf8(lines.Get(i));
  }
  // Putting the trimmed pieces together with single blanks must give back the declaration, which
  // shows that wrapping lost no text. This holds for cuts at blanks; a cut elsewhere would gain a
  // blank and fail the comparison.
  String joined;
  for (int i = 1; i < lines.Count(); ++i) joined += Trim(lines.Get(i)) + u" ";
  EXPECT_EQ(Trim(joined), method->GetDeclaration());
}

}  // namespace
}  // namespace qor
