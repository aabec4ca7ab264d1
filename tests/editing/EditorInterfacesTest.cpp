// The editor, synchronizer and designer views: the neutral answers of the
// bases, the forwarding of the edit-column twins, the centre flag, and the
// string-list versions.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "codemodel/model/items/ClassItems.h"
#include "codemodel/model/items/MemberItems.h"
#include "editing/core/ModuleEditor.h"
#include "editing/views/EditorInterfaces.h"
#include "foundation/core/QoExceptions.h"
#include "platform/rtl/text/String.h"
#include "tests/editing/EditingFixture.h"

namespace qor {
namespace {

// Checks the view interfaces in two ways: base objects show the neutral answers, and small
// recording subclasses or plain string lists show which calls the non-virtual-looking helpers
// make. An editor helper such as EnsureCursorVisible ends in GetCursorPos and GotoPosAndTop, so
// the recorded call list is the result under test. The synchronizer tests follow one nesting
// depth, which ties OnChange and the update count of the wrapped strings to the outermost begin
// and end. The designer tests parse a small unit and pass its items to the queries. Lines and
// character indexes count from 0, and a TRect holds Left, Top, Right, Bottom, with columns in Left
// and Right.
TEST(EditorInterfaceBase, AnswersNeutralValues) {
  TEditorInterface editor;
  // The string starts as "x", and is set back to it before some of the later calls, so that a
  // method which left its argument alone would fail the comparison with the empty text.
  String text = u"x";
  int line = 7;
  int index = 7;
  TRect rect{1, 2, 3, 4};
  TPoint point{5, 6};
  editor.GetText(text);
  EXPECT_EQ(text, u"");
  text = u"x";
  editor.GetLinesText(0, 5, text);
  EXPECT_EQ(text, u"");
  EXPECT_FALSE(editor.GetCursorPos(line, index));
  EXPECT_FALSE(editor.GetCursorPosEx(line, index));
  EXPECT_FALSE(editor.GetCursorEditPos(line, index));
  EXPECT_FALSE(editor.GetSelection(rect));
  EXPECT_FALSE(editor.GetSelectionEditRect(rect));
  EXPECT_FALSE(editor.GetCaretScreenPoint(point));
  TEditorInterfaceOptions options;
  // The 3 is a marker: a false answer from GetEditorOptions must leave the caller's options as
  // they were, so defaults set beforehand survive.
  options.BlockIndent = 3;
  EXPECT_FALSE(editor.GetEditorOptions(kEditorLanguagePascal, options));
  EXPECT_EQ(options.BlockIndent, 3);
  EXPECT_FALSE(editor.IsCursorPastLineText());
  EXPECT_FALSE(editor.Focused());
  EXPECT_FALSE(editor.OpenFile(u"/src/a.pas"));
  EXPECT_FALSE(editor.SelectRange(rect));
  EXPECT_FALSE(editor.SelectEditRange(rect));
  EXPECT_FALSE(editor.HasSelection());
  EXPECT_EQ(editor.GetCursorPoint(), (TPoint{0, 0}));
  text = u"x";
  editor.GetFileName(text);
  EXPECT_EQ(text, u"");
  editor.GetSelectedTextOrWord(text);
  EXPECT_EQ(text, u"");
  // The operations without an answer do nothing and do not fail.
  editor.ExecuteViewAction();
  editor.CopyToClipboard();
  editor.CutToClipboard();
  editor.PasteFromClipboard();
  editor.SetBookmark(1, 1, 1);
  editor.GotoBookmark(1);
  editor.SetFocus();
  editor.EnsureCursorVisible();
  editor.ShowWithoutFocus();
}

// Each field starts with a value other than its cleared one, so a field that
// InitEditorInterfaceOptions forgot would show up here. The aggregate follows the declaration
// order: BlockIndent 4, RightMargin 100, UseTabs true, FontName Courier, FontSize 10. A field
// added to the struct needs a non-neutral value and a check here too.
TEST(EditorInterfaceBase, InitEditorInterfaceOptionsClearsEveryField) {
  TEditorInterfaceOptions options{4, 100, true, u"Courier", 10};
  InitEditorInterfaceOptions(options);
  EXPECT_EQ(options.BlockIndent, 0);
  EXPECT_EQ(options.RightMargin, 0);
  EXPECT_FALSE(options.UseTabs);
  EXPECT_EQ(options.FontName, u"");
  EXPECT_EQ(options.FontSize, 0);
}

// An editor that overrides only the character-index members and records
// what reaches them.
class TRecordingEditor : public TEditorInterface {
 public:
  // Without a caret the outputs stay untouched, so callers may use them only after a true answer.
  // With one, the character index is the fixed 4 that turns up in the expected calls below.
  bool GetCursorPos(int& line, int& charIndex) override {
    calls.push_back("GetCursorPos");
    if (!caret) return false;
    line = caretLine;
    charIndex = 4;
    return true;
  }
  // The rectangle is written even when the answer is false; the return value alone says whether
  // there is a selection.
  bool GetSelection(TRect& rect) override {
    calls.push_back("GetSelection");
    rect = selection;
    return hasSelection;
  }
  void GotoPos(int line, int charIndex) override {
    calls.push_back("GotoPos " + std::to_string(line) + " " + std::to_string(charIndex));
  }
  // CenterFlag is read while the call runs, which is the only moment at which GotoPosCentered has
  // it set. The call is recorded before the throw, so a failing jump still appears in the list.
  void GotoPosAndTop(int topLine, int line, int charIndex) override {
    calls.push_back("GotoPosAndTop " + std::to_string(topLine) + " " + std::to_string(line) + " " +
                    std::to_string(charIndex) + (CenterFlag() ? " centred" : ""));
    if (failGoto) throw EQoToolsException(u"no view");
  }
  bool SelectRange(const TRect& rect) override {
    // The text is written line first, as Top:Left-Bottom:Right, whereas the TRect initializer is
    // column first: TRect{2, 1, 6, 4} becomes "1:2-4:6".
    calls.push_back("SelectRange " + std::to_string(rect.Top) + ":" + std::to_string(rect.Left) + "-" +
                    std::to_string(rect.Bottom) + ":" + std::to_string(rect.Right));
    return true;
  }
  void SelectLines(int first, int last) override {
    calls.push_back("SelectLines " + std::to_string(first) + " " + std::to_string(last));
  }

  std::vector<std::string> calls;
  // These fields steer the answers: caret and caretLine those of GetCursorPos, hasSelection and
  // selection those of GetSelection, and failGoto makes GotoPosAndTop throw after recording.
  bool caret = true;
  int caretLine = 10;
  bool hasSelection = false;
  bool failGoto = false;
  TRect selection;
};

// The base passes edit columns on unchanged as character indexes, so column 8 arrives as index 8.
// An editor in which the two differ, for instance through tabs, has to override the edit-column
// members itself.
TEST(EditorInterfaceBase, EditColumnMembersForwardToTheCharacterIndexOnes) {
  TRecordingEditor editor;
  int line = 0;
  int column = 0;
  EXPECT_TRUE(editor.GetCursorEditPos(line, column));
  EXPECT_EQ(line, 10);
  EXPECT_EQ(column, 4);
  TRect rect;
  EXPECT_FALSE(editor.GetSelectionEditRect(rect));
  editor.GotoEditPos(3, 8);
  editor.GotoEditPosAndTop(1, 3, 8);
  EXPECT_TRUE(editor.SelectEditRange(TRect{2, 1, 6, 4}));
  // The base drops the top line: SelectLinesAndTop(5, 9, 2) arrives as SelectLines 5 9, and the 2
  // is not passed on in a further call.
  editor.SelectLinesAndTop(5, 9, 2);
  EXPECT_EQ(editor.calls, (std::vector<std::string>{"GetCursorPos", "GetSelection", "GotoPos 3 8",
                                                    "GotoPosAndTop 1 3 8", "SelectRange 1:2-4:6", "SelectLines 5 9"}));
}

TEST(EditorInterfaceBase, EnsureCursorVisibleScrollsThreeLinesAboveTheCaret) {
  struct Case {
    bool caret;
    int line;
    std::vector<std::string> calls;
  };
  const Case cases[] = {
      {true, 10, {"GetCursorPos", "GotoPosAndTop 7 10 4"}},
      {true, 3, {"GetCursorPos", "GotoPosAndTop 0 3 4"}},
      {true, 1, {"GetCursorPos", "GotoPosAndTop 0 1 4"}},
      {false, 10, {"GetCursorPos"}},
  };
  for (const Case& c : cases) {
    TRecordingEditor editor;
    editor.caret = c.caret;
    editor.caretLine = c.line;
    editor.EnsureCursorVisible();
    EXPECT_EQ(editor.calls, c.calls) << c.line;
  }
}

// The flag is shared by all editors, as the static accessor shows, so a value left behind by one
// jump would centre later ones. GotoPosCentered must therefore put back the value it found, also
// when GotoPosAndTop throws.
TEST(EditorInterfaceBase, GotoPosCenteredRestoresTheFlagOnEveryPath) {
  TRecordingEditor editor;
  // The test needs the flag clear at the start; a scope left open by an earlier test would make
  // the later checks meaningless.
  ASSERT_FALSE(TEditorInterface::CenterFlag());
  editor.GotoPosCentered(1, 5, 2);
  EXPECT_FALSE(TEditorInterface::CenterFlag());
  editor.failGoto = true;
  EXPECT_THROW(editor.GotoPosCentered(1, 6, 0), EQoToolsException);
  EXPECT_FALSE(TEditorInterface::CenterFlag());
  {
    // A set flag (the explorer applying a centred result) stays set.
    TCenterFlagScope outer(true);
    EXPECT_THROW(editor.GotoPosCentered(1, 7, 0), EQoToolsException);
    EXPECT_TRUE(TEditorInterface::CenterFlag());
  }
  EXPECT_FALSE(TEditorInterface::CenterFlag());
  EXPECT_EQ(editor.calls, (std::vector<std::string>{"GotoPosAndTop 1 5 2 centred", "GotoPosAndTop 1 6 0 centred",
                                                    "GotoPosAndTop 1 7 0 centred"}));
}

TEST(EditorInterfaceBase, CursorHelpersFollowGetCursorPos) {
  TRecordingEditor editor;
  int line = 0;
  EXPECT_TRUE(editor.GetCursorLine(line));
  EXPECT_EQ(line, 10);
  EXPECT_EQ(editor.GetCursorPoint(), (TPoint{4, 10}));
  editor.caret = false;
  EXPECT_FALSE(editor.GetCursorLine(line));
  EXPECT_EQ(editor.GetCursorPoint(), (TPoint{0, 0}));
  editor.hasSelection = true;
  EXPECT_TRUE(editor.HasSelection());
}

TEST(EditorInterfaceBase, SelectionEndingAtColumnZeroConvertsToARangeEndingThere) {
  // Lines 2 to 5 with no character of line 5: whole-line callers take 2..4.
  const TRect selection{4, 2, 0, 5};
  const TTextRange range = TextRangeFromRect(selection);
  EXPECT_EQ(range, (TTextRange{2, 4, 5, 0}));
  // This is the adjustment a whole-line caller makes for itself. The Top < Bottom condition keeps
  // an empty selection at column 0 from ending on the line before its start.
  const int lastWholeLine = selection.Right == 0 && selection.Top < selection.Bottom ? selection.Bottom - 1 : 0;
  EXPECT_EQ(lastWholeLine, 4);
}

TEST(StringsEditorInterface, GetTextAndClippedLineRanges) {
  TStringList lines;
  for (int i = 0; i < 10; ++i) lines.Add(u"line" + FromUtf8(std::to_string(i)));
  TStringsEditorInterface editor(lines);
  String text;
  editor.GetText(text);
  EXPECT_EQ(text, lines.Text());
  struct Case {
    int first;
    int last;
    String expected;
  };
  const Case cases[] = {
      {3, 100, u"line3\r\nline4\r\nline5\r\nline6\r\nline7\r\nline8\r\nline9\r\n"},
      {12, 20, u""},
      {10, 10, u""},
      {2, 2, u"line2\r\n"},
      {0, 1, u"line0\r\nline1\r\n"},
      {5, 4, u""},
      {-1, 3, u""},
  };
  for (const Case& c : cases) {
    editor.GetLinesText(c.first, c.last, text);
    EXPECT_EQ(text, c.expected) << c.first << ".." << c.last;
  }
  // Everything else is the base's.
  int line = 0;
  int index = 0;
  EXPECT_FALSE(editor.GetCursorPos(line, index));
}

// Three begins raise the depth to 3, yet OnChange fires once and the strings see a single
// BeginUpdate. Two ends bring the depth to 1 without a further event. Reset then closes what is
// left in one step, which gives the second event.
TEST(StringsSynchronizer, NestingAndResetFireOnChangeAtTheOuterEdges) {
  TStringList strings;
  TStringsSynchronizer sync(strings);
  int changes = 0;
  sync.OnChange = [&](TObject* sender) {
    EXPECT_EQ(sender, &sync);
    ++changes;
  };
  EXPECT_EQ(sync.BeginUpdate(false, false), &strings);
  sync.BeginUpdate(true, true);
  sync.BeginUpdate(false, false);
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(strings.UpdateCount(), 1);
  sync.EndUpdate();
  sync.EndUpdate();
  EXPECT_TRUE(sync.IsUpdating());
  EXPECT_EQ(changes, 1);
  sync.Reset();
  EXPECT_FALSE(sync.IsUpdating());
  EXPECT_EQ(changes, 2);
  EXPECT_EQ(strings.UpdateCount(), 0);
  // Ending or resetting an idle synchronizer does nothing.
  sync.EndUpdate();
  sync.Reset();
  EXPECT_EQ(changes, 2);
  EXPECT_EQ(sync.UpdateCount(), 0);
  // A full pair after the reset fires twice more, from 2 to 4, which shows that Reset left the
  // synchronizer ready for use.
  sync.BeginUpdate(false, false);
  sync.EndUpdate();
  EXPECT_EQ(changes, 4);
}

// OnChange throws during the outermost begin. The caller gets no transaction and will not call
// EndUpdate, so both the depth and the update count of the strings must be back at 0; otherwise
// the strings would stay locked in an update.
TEST(StringsSynchronizer, AFailingFirstBeginUpdateLeavesDepthZero) {
  TStringList strings;
  TStringsSynchronizer sync(strings);
  sync.OnChange = [](TObject*) { throw EQoToolsException(u"refused"); };
  EXPECT_THROW(sync.BeginUpdate(false, false), EQoToolsException);
  EXPECT_FALSE(sync.IsUpdating());
  EXPECT_EQ(sync.UpdateCount(), 0);
  EXPECT_EQ(strings.UpdateCount(), 0);
}

TEST(StringsSynchronizer, OnChangeFiresAlsoWhenTheStringsFailToEndTheirUpdate) {
  // The list accepts the start of an update and throws only at its end, where TStringList reports
  // the change through SetUpdateState(false).
  struct FailingList : TStringList {
    void SetUpdateState(bool updating) override {
      if (!updating) throw EStringListError(u"end failed");
    }
  } strings;
  TStringsSynchronizer sync(strings);
  int changes = 0;
  sync.OnChange = [&](TObject*) { ++changes; };
  sync.BeginUpdate(false, false);
  // The exception reaches the caller, but the closing OnChange still fires, which makes 2 with the
  // one from the begin, and the depth is 0. A listener that counts begins and ends thus stays
  // balanced.
  EXPECT_THROW(sync.EndUpdate(), EStringListError);
  EXPECT_EQ(changes, 2);
  EXPECT_FALSE(sync.IsUpdating());
}

// Leaving the block destroys the synchronizer with its depth at 1. The second event and the update
// count of 0 show that the destructor closes the transaction. The strings and the counter are
// declared outside the block because the destructor still uses them.
TEST(StringsSynchronizer, DestructionResetsAnOpenTransaction) {
  TStringList strings;
  int changes = 0;
  {
    TStringsSynchronizer sync(strings);
    sync.OnChange = [&](TObject*) { ++changes; };
    sync.BeginUpdate(false, false);
  }
  EXPECT_EQ(changes, 2);
  EXPECT_EQ(strings.UpdateCount(), 0);
}

TEST(StringsSynchronizer, InsertTextPlacement) {
  struct Case {
    int line;
    int charIndex;
    std::vector<String> expected;
  };
  const Case cases[] = {
      {0, 0, {u"XYabc", u"de"}},       // in front of the line
      {0, 2, {u"abXYc", u"de"}},       // behind the second character
      {0, 9, {u"abcXY", u"de"}},       // beyond the length: appended
      {0, 3, {u"abcXY", u"de"}},       // at the length
      {1, -4, {u"abc", u"XYde"}},      // a negative index counts as 0
      {5, 0, {u"abc", u"de", u"XY"}},  // past the end: a third line
      {2, 0, {u"abc", u"de", u"XY"}},  // at the end: a third line
      {-1, 0, {u"abc", u"de"}},        // a negative line: nothing
  };
  for (const Case& c : cases) {
    TStringList strings;
    strings.AddStrings(std::vector<String>{u"abc", u"de"});
    TStringsSynchronizer sync(strings);
    sync.InsertText(c.line, c.charIndex, u"XY");
    EXPECT_EQ(strings.ToVector(), c.expected) << c.line << "/" << c.charIndex;
  }
}

TEST(StringsSynchronizer, LineWrites) {
  TStringList strings;
  strings.AddStrings(std::vector<String>{u"a", u"b", u"c", u"d"});
  TStringsSynchronizer sync(strings);
  TStringList insert;
  insert.AddStrings(std::vector<String>{u"x", u"y", u"z"});
  sync.InsertLines(1, insert);
  EXPECT_EQ(strings.ToVector(), (std::vector<String>{u"a", u"x", u"y", u"z", u"b", u"c", u"d"}));
  // The arguments are the first line and a count, not a last line: (2, 2) removes indexes 2 and 3,
  // which are y and z.
  sync.DeleteLines(2, 2);
  EXPECT_EQ(strings.ToVector(), (std::vector<String>{u"a", u"x", u"b", u"c", u"d"}));
  // Deleting past the end stops at the end, as the host synchronizer does.
  sync.DeleteLines(3, 10);
  EXPECT_EQ(strings.ToVector(), (std::vector<String>{u"a", u"x", u"b"}));
  sync.DeleteLines(7, 1);
  sync.DeleteLines(-1, 1);
  EXPECT_EQ(strings.Count(), 3);
  sync.SetText(u"one\r\ntwo\r\n");
  EXPECT_EQ(strings.ToVector(), (std::vector<String>{u"one", u"two"}));
  EXPECT_EQ(sync.Lines(), &strings);
  EXPECT_FALSE(sync.CanUndoLastEdit());
  // CanUndoLastEdit answers false here, and calling UndoLastEdit all the same raises an exception,
  // so callers must ask first.
  EXPECT_THROW(sync.UndoLastEdit(), EInvalidOperation);
  EXPECT_TRUE(sync.Flush());
}

TEST(EventInfoList, AddCopyToAndBounds) {
  TEventInfoList list;
  list.Add(u"Panel1.Button1", u"OnClick", u"Button1Click");
  list.Add(u"Form1", u"OnCreate", u"FormCreate");
  TEventInfoList other;
  other.Add(u"Edit1", u"OnChange", u"Edit1Change");
  // CopyTo appends to the target instead of replacing it: the one Edit1 entry stays at index 0 and
  // the two copied ones follow at 1 and 2.
  list.CopyTo(other);
  ASSERT_EQ(other.Count(), 3);
  EXPECT_EQ(other.Items(1).ComponentPath, u"Panel1.Button1");
  EXPECT_EQ(other.Items(2).HandlerName, u"FormCreate");
  // A copy: clearing the source leaves it.
  list.Clear();
  EXPECT_EQ(other.Items(2).EventName, u"OnCreate");
  // Copying a list onto itself must stop at the count it had on entry, so 3 entries become 6. A
  // loop that read the growing count would not end.
  other.CopyTo(other);
  EXPECT_EQ(other.Count(), 6);
  EXPECT_THROW(other.Items(6), EListError);
  EXPECT_THROW(other.Items(-1), EListError);
}

class DesignerTest : public test::EditingTest {};

TEST_F(DesignerTest, BaseAnswersNoDesigner) {
  TDesignerInterface designer;
  TModuleItem& model = Parse(
      u"unit U;\r\ninterface\r\ntype\r\n  TForm1 = class\r\n    Button1: TButton;\r\n    procedure "
      u"Button1Click(Sender: TObject);\r\n  end;\r\nimplementation\r\nend.\r\n");
  TCodeItem* cls = model.FindItemAtLine(3);
  ASSERT_NE(cls, nullptr);
  TCodeItem* field = model.FindItemAtLine(4);
  TCodeItem* method = model.FindItemAtLine(5);
  ASSERT_NE(field, nullptr);
  ASSERT_NE(method, nullptr);
  EXPECT_EQ(designer.Root(), nullptr);
  EXPECT_FALSE(designer.IsDotNetDesigner());
  EXPECT_EQ(designer.Capabilities(), 0);
  EXPECT_EQ(designer.DesignedClassKind(u"TForm1"), 0);
  EXPECT_FALSE(designer.IsDesignedClass(u"TForm1"));
  EXPECT_EQ(designer.ComponentFieldKind(field), 0);
  EXPECT_FALSE(designer.IsComponentField(field));
  EXPECT_FALSE(designer.IsEventHandler(method));
  EXPECT_FALSE(designer.IsAssignedEventHandler(method));
  EXPECT_FALSE(designer.IsActive());
  TEventInfoList events;
  EXPECT_FALSE(designer.GetEventAssignments(u"TForm1", u"", events));
  EXPECT_FALSE(designer.RenameRoot(u"TForm1", u"TMain"));
  EXPECT_FALSE(designer.RenameComponent(u"TForm1", u"Button1", u"OkButton"));
  EXPECT_FALSE(designer.RenameEventHandler(u"TForm1", u"Button1Click", u"OkClick"));
  EXPECT_FALSE(designer.DeleteComponent(u"TForm1", u"Button1"));
  EXPECT_FALSE(designer.CanSelectInDesigner());
  EXPECT_FALSE(designer.CanShowNonVisual());
  EXPECT_EQ(TDesignerInterface::GetFirstSelectedComponent(designer), nullptr);
  String name = u"x";
  designer.GetRootClassName(name);
  EXPECT_EQ(name, u"");
  designer.GetOnCreateHandler(name);
  EXPECT_EQ(name, u"");
  TStringList methods;
  designer.GetMethodNames(cls, methods);
  EXPECT_EQ(methods.Count(), 0);
  // This operation raises an exception instead of quietly doing nothing, and the message is
  // compared because the exception type alone is used for many errors. FAIL leaves the test when
  // nothing is thrown.
  try {
    designer.ShowNonVisualComponents(false);
    FAIL() << "no exception";
  } catch (const EQoToolsException& e) {
    EXPECT_EQ(e.Message(), kHidingComponentsUnsupported);
  }
}

// A designer that knows one handler and counts the questions.
class TOneHandlerDesigner : public TDesignerInterface {
 public:
  // Only the name is compared, without the class, so the parsed unit must not hold a second method
  // of that name that is meant to be no handler.
  bool IsEventHandler(TCodeItem* method) override { return method->Name() == handler; }
  bool GetEventAssignments(const String& className, const String& handlerName, TEventInfoList& list) override {
    // The entries are added even when the answer is false, which lets a test offer a filled list
    // together with a failed query.
    ++asked;
    askedFor = className + u"." + handlerName;
    for (int i = 0; i < assignments; ++i) list.Add(u"Button1", u"OnClick", handlerName);
    return answer;
  }
  void GetSelectedComponents(std::vector<TComponent*>& list) override {
    for (TComponent* c : selected) list.push_back(c);
  }
  String handler = u"Button1Click";
  int assignments = 1;
  bool answer = true;
  int asked = 0;
  String askedFor;
  std::vector<TComponent*> selected;
};

// IsAssignedEventHandler asks IsEventHandler first and looks for assignments only after a yes, so
// Helper costs no query. For a handler the result needs both a true answer and a list that is not
// empty: two entries with a false answer still give false.
TEST_F(DesignerTest, IsAssignedEventHandlerAsksOnlyForHandlers) {
  TModuleItem& model = Parse(
      u"unit U;\r\ninterface\r\ntype\r\n  TForm1 = class\r\n    procedure Button1Click(Sender: TObject);\r\n    "
      u"procedure Helper;\r\n  end;\r\nimplementation\r\nend.\r\n");
  TCodeItem* handler = model.FindItemAtLine(4);
  TCodeItem* helper = model.FindItemAtLine(5);
  ASSERT_NE(handler, nullptr);
  ASSERT_NE(helper, nullptr);
  struct Case {
    TCodeItem* method;
    int assignments;
    bool answer;
    bool expected;
    int asked;
  };
  const Case cases[] = {
      {helper, 1, true, false, 0},  // no event handler: no question
      {handler, 1, true, true, 1},
      {handler, 0, true, false, 1},   // a handler without assignments
      {handler, 2, false, false, 1},  // the designer could not answer
  };
  for (const Case& c : cases) {
    TOneHandlerDesigner designer;
    designer.assignments = c.assignments;
    designer.answer = c.answer;
    EXPECT_EQ(designer.IsAssignedEventHandler(c.method), c.expected) << ToUtf8(c.method->Name());
    EXPECT_EQ(designer.asked, c.asked);
    if (c.asked > 0) {
      // The query carries the name of the class that owns the method, taken from the model, and
      // the plain method name.
      EXPECT_EQ(designer.askedFor, u"TForm1.Button1Click");
    }
  }
}

TEST(DesignerSelection, FirstSelectedComponent) {
  TComponent first(nullptr);
  TComponent second(nullptr);
  TOneHandlerDesigner designer;
  // The selection order decides: GetFirstSelectedComponent returns the first entry that
  // GetSelectedComponents delivers. The pointers refer to components on the stack, which outlive
  // the call.
  designer.selected = {&first, &second};
  EXPECT_EQ(TDesignerInterface::GetFirstSelectedComponent(designer), &first);
}

}  // namespace
}  // namespace qor
