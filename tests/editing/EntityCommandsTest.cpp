// The module editor's entity commands: moving with the blank lines that
// belong to an entity, deleting with the question asked while the buffer is
// pinned, conversions' refusals, the designer checks, the confirmations
// that remember "Don't ask me again" in the settings, and the helpers of
// the entity dialogs.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "codemodel/model/items/ClassItems.h"
#include "codemodel/model/items/CodeItem.h"
#include "codemodel/model/items/MemberItems.h"
#include "codemodel/model/items/ModuleItem.h"
#include "editing/core/ModuleEditor.h"
#include "editing/core/ModuleEditorData.h"
#include "editing/core/ModuleEditorHooks.h"
#include "editing/dialogs/Confirmations.h"
#include "editing/dialogs/CreationalWizard.h"
#include "editing/dialogs/CreationalWizardData.h"
#include "editing/dialogs/DesignerChecks.h"
#include "editing/dialogs/EntityDialogs.h"
#include "editing/dialogs/ParamWizard.h"
#include "editing/entities/EntityCommands.h"
#include "editing/entities/EntityCommenting.h"
#include "editing/entities/EntityDeletion.h"
#include "editing/entities/EntityMoving.h"
#include "editing/entities/Favorites.h"
#include "editing/entities/PrototypePaste.h"
#include "editing/records/EntityClipboard.h"
#include "editing/views/EditorInterfaces.h"
#include "foundation/core/UserQuestions.h"
#include "foundation/forms/Editable.h"
#include "foundation/forms/MessageDialogs.h"
#include "foundation/stores/ConfigStore.h"
#include "platform/ui/controls/StdCtrls.h"
#include "platform/ui/widgets/ExtCtrls.h"
#include "tests/editing/CommandFixture.h"
#include "tests/support/TestSupport.h"
#include "wizards/templates/MacroExp.h"

namespace qor {
namespace {

using TextLines = std::vector<std::string>;

// Lines 0 .. 22.
constexpr const Char* kUnit =
    u"unit U;\r\n"            // 0
    u"interface\r\n"          // 1
    u"type\r\n"               // 2
    u"  TA = class\r\n"       // 3
    u"    F: Integer;\r\n"    // 4
    u"    procedure M1;\r\n"  // 5
    u"    procedure M2;\r\n"  // 6
    u"    procedure M3;\r\n"  // 7
    u"  end;\r\n"             // 8
    u"implementation\r\n"     // 9
    u"procedure TA.M1;\r\n"   // 10
    u"begin\r\n"              // 11
    u"end;\r\n"               // 12
    u"\r\n"                   // 13
    u"procedure TA.M2;\r\n"   // 14
    u"begin\r\n"              // 15
    u"end;\r\n"               // 16
    u"\r\n"                   // 17
    u"procedure TA.M3;\r\n"   // 18
    u"begin\r\n"              // 19
    u"end;\r\n"               // 20
    u"\r\n"                   // 21
    u"end.\r\n";              // 22

// Each test gets a freshly loaded kUnit. A test that needs another text calls Load again in its
// body and looks its items up after that, because the lines passed to At refer to the text loaded
// last.
class EntityCommandsTest : public test::CommandTest {
 protected:
  void SetUp() override {
    test::CommandTest::SetUp();
    Load(kUnit);
  }
  // Lines count from 0, as in the numbers beside kUnit. A line without an item is reported with
  // its number, but null is still returned and the test goes on, so a caller that depends on the
  // item's type checks the cast result itself.
  TCodeItem* At(int line) {
    TCodeItem* item = model_->FindItemAtLine(line);
    EXPECT_NE(item, nullptr) << line;
    return item;
  }
};

// ---- moving

TEST_F(EntityCommandsTest, MoveDownCarriesTheBlankLineAndTheCaretFollows) {
  // The ten lines before the implementations are kept to show that moving a method body leaves the
  // class declaration and the order of its members alone.
  const auto head = LinesTo(10);
  // The caret stands one line below the routine's header, in column 2, so the check further down
  // can tell "follows the entity" from "jumps to its first line".
  Caret(11, 2);
  MoveEntityDown(*editor_, At(10));
  EXPECT_EQ(LinesTo(10), head);
  // Each block is three lines of code plus the blank line after it. M2's block 14..17 comes up to
  // 10..13, M1's takes 14..17, and M3 keeps its place at 18.
  EXPECT_EQ(LinesFrom(10), (TextLines{"procedure TA.M2;", "begin", "end;", "", "procedure TA.M1;", "begin", "end;", "",
                                      "procedure TA.M3;", "begin", "end;", "", "end."}));
  EXPECT_EQ(editor_->EditResult().FirstSelectedLine(), 14);
  // The header was at 10 and the caret at 11. The header is now at 14, so the caret keeps its
  // offset of one line and lands on 15, with the column unchanged.
  EXPECT_EQ(editor_->EditResult().CaretLine(), 15);
  EXPECT_EQ(editor_->EditResult().CaretColumn(), 2);
  EXPECT_TRUE(editor_->EditResult().CenterCaret());
  // The move runs inside an update of the buffer; the level has to be closed again when the
  // command returns.
  EXPECT_FALSE(sync_->IsUpdating());
}

// M3's block 18..21 goes in front of M2's, which starts at 14. The caret was on the header line,
// offset 0, so the first selected line and the caret line are both 14.
TEST_F(EntityCommandsTest, MoveUpInsertsAboveThePreviousSibling) {
  const auto head = LinesTo(10);
  Caret(18, 0);
  MoveEntityUp(*editor_, At(18));
  EXPECT_EQ(LinesTo(10), head);
  EXPECT_EQ(LinesFrom(10), (TextLines{"procedure TA.M1;", "begin", "end;", "", "procedure TA.M3;", "begin", "end;", "",
                                      "procedure TA.M2;", "begin", "end;", "", "end."}));
  EXPECT_EQ(editor_->EditResult().FirstSelectedLine(), 14);
  EXPECT_EQ(editor_->EditResult().CaretLine(), 14);
}

// Members of a class follow each other without a gap, so the block that moves is the single line.
// M2 goes from 6 to 5 and M1 slides down to 6, with no blank line added between them.
TEST_F(EntityCommandsTest, DeclarationsMoveWithoutBlankLines) {
  MoveEntityUp(*editor_, At(6));
  EXPECT_EQ(Line(5), "    procedure M2;");
  EXPECT_EQ(Line(6), "    procedure M1;");
  EXPECT_EQ(editor_->EditResult().FirstSelectedLine(), 5);
}

// Down then Up at the caret, the text parsed again between the two as the
// host does: the bytes come back, no blank line appears in a list of
// declarations, and the view's caret goes with the entity both ways.
TEST_F(EntityCommandsTest, DownThenUpAtTheCaretGivesBackTheBytesAndTheCaretFollows) {
  struct Case {
    int line;                             // the caret's line, on the moved entity
    int index;                            // the caret's character index
    int lineAfterDown;                    // where the caret's line is after the move
    std::vector<std::string> movedBlock;  // the lines from the first declaration on, after Down
  };
  // The first three cases move declarations, which are one line high, so the caret goes down by
  // one. The last two stand in implementations: the routine below takes four lines with its blank
  // line, hence 11 to 15 and 14 to 18, and the block of declarations has to stay as it was.
  const Case cases[] = {
      {4, 6, 5, {"    procedure M1;", "    F: Integer;", "    procedure M2;", "    procedure M3;", "  end;"}},
      {5, 14, 6, {"    F: Integer;", "    procedure M2;", "    procedure M1;", "    procedure M3;", "  end;"}},
      {6, 4, 7, {"    F: Integer;", "    procedure M1;", "    procedure M3;", "    procedure M2;", "  end;"}},
      {11, 3, 15, {"    F: Integer;", "    procedure M1;", "    procedure M2;", "    procedure M3;", "  end;"}},
      {14, 9, 18, {"    F: Integer;", "    procedure M1;", "    procedure M2;", "    procedure M3;", "  end;"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    Load(kUnit);
    const std::string before = Text();
    const std::vector<std::string> original = Lines();
    Caret(c.line, c.index);
    MoveEntityDownAtCursor(*editor_);
    // kUnit has 23 lines, 0 to 22. A blank line gained or lost by the move would change this count
    // even where the compared block looks right.
    EXPECT_EQ(static_cast<int>(Lines().size()), 23);
    std::vector<std::string> block = Lines();
    block = std::vector<std::string>(block.begin() + 4, block.begin() + 9);
    EXPECT_EQ(block, c.movedBlock);
    EXPECT_EQ(view_.caretLine, c.lineAfterDown);
    EXPECT_EQ(view_.caretIndex, c.index);
    // The caret's new line has to hold the text it held before the move, which ties the expected
    // line number to the entity and not just to a distance.
    EXPECT_EQ(Line(c.lineAfterDown), original[static_cast<size_t>(c.line)]);

    // The model still describes the text before the move, so it is built again before the next
    // command looks up an entity by line. The caret is not set here: Up has to start from the
    // place where Down left it.
    Load(FromUtf8(Text()));
    MoveEntityUpAtCursor(*editor_);
    EXPECT_EQ(Text(), before);
    EXPECT_EQ(view_.caretLine, c.line);
    EXPECT_EQ(view_.caretIndex, c.index);
  }
}

// Each refusal has its own reason and comes as a message. Afterwards the text must be unchanged
// and the update count back at zero, since a level left open by an early exit would keep the
// buffer pinned for later commands.
TEST_F(EntityCommandsTest, MoveRefusals) {
  const TextLines before = Lines();
  EXPECT_EQ(Message([&] { MoveEntityDown(*editor_, At(7)); }), ToUtf8(kNoEntityInDirection));  // the last member
  EXPECT_EQ(Message([&] { MoveEntities(*editor_, TEntityList{At(5), At(7)}, At(6)); }), ToUtf8(kSurroundingTarget));
  // The target is the one entity in the list. An entity cannot move relative to itself, so nothing
  // remains to be moved.
  EXPECT_EQ(Message([&] { MoveEntities(*editor_, TEntityList{At(6)}, At(6)); }), ToUtf8(kNothingInListToMove));
  // A null target gives the same message as a missing sibling, while a null entity in the next
  // check is reported as nothing to move.
  EXPECT_EQ(Message([&] { MoveEntities(*editor_, TEntityList{At(6)}, nullptr); }), ToUtf8(kNoEntityInDirection));
  EXPECT_EQ(Message([&] { MoveEntityUp(*editor_, nullptr); }), ToUtf8(kNothingToMove));
  EXPECT_EQ(Lines(), before);
  EXPECT_FALSE(sync_->IsUpdating());
  EXPECT_EQ(sync_->UpdateCount(), 0);
}

TEST_F(EntityCommandsTest, TheLastRoutineOfATextWithoutAFinalBlankLineGetsASeparatingLine) {
  Load(u"unit U;\r\ninterface\r\nimplementation\r\nprocedure A;\r\nbegin\r\nend;\r\n\r\nprocedure B;\r\nbegin\r\nend;");
  TCodeItem* b = model_->FindItemAtLine(7);
  ASSERT_NE(b, nullptr);
  // The expected result depends on B ending at the last line of the text; if the parser saw
  // another range, the comparison below would test something else.
  ASSERT_EQ(b->GetLastLine(), 9);
  MoveEntityUp(*editor_, b);
  // Ten lines become eleven: B gets a new blank line that keeps it apart from A, and A keeps the
  // blank line that already followed it, now at the end of the text.
  EXPECT_EQ(Lines(), (TextLines{"unit U;", "interface", "implementation", "procedure B;", "begin", "end;", "",
                                "procedure A;", "begin", "end;", ""}));
}

// ---- deleting

TEST_F(EntityCommandsTest, DeleteSelectedMembersAsksWithTheBufferPinnedAndDeletesBothParts) {
  const auto head = LinesTo(5);
  std::vector<std::string> asked;
  std::vector<bool> pinned;
  TModalResult answer = mrCancel;
  // The handler reads answer by reference, so the same scope can first cancel and later confirm.
  // It notes the update state at the moment of the question, which cannot be observed once the
  // command has returned.
  QuestionHandlerScope questions([&](TDialogRequest& request) {
    asked.push_back(ToUtf8(request.text));
    pinned.push_back(sync_->IsUpdating());
    return answer;
  });
  const TextLines before = Lines();
  // Cancel leaves the command by an abort, which Message reports as "<abort>". The text must be
  // untouched and the level that was open during the question closed.
  EXPECT_EQ(Message([&] { DeleteSelectedMembers(*editor_, TEntityList{At(6)}); }), "<abort>");
  EXPECT_EQ(Lines(), before);
  EXPECT_EQ(sync_->UpdateCount(), 0);

  answer = mrOk;
  DeleteSelectedMembers(*editor_, TEntityList{At(6)});
  EXPECT_EQ(asked, (std::vector<std::string>{"Delete selected members (1)", "Delete selected members (1)"}));
  EXPECT_EQ(pinned, (std::vector<bool>{true, true}));
  EXPECT_EQ(sync_->UpdateCount(), 0);
  EXPECT_EQ(LinesTo(5), head);
  EXPECT_EQ(LinesFrom(5),
            (TextLines{"    procedure M1;", "    procedure M3;", "  end;", "implementation", "procedure TA.M1;",
                       "begin", "end;", "", "procedure TA.M3;", "begin", "end;", "", "end."}));
  EXPECT_TRUE(editor_->EditResult().HasFlag(TEditResult::kSelectionChanged));

  // Nothing to delete asks nothing; a failing question closes the level too.
  DeleteSelectedMembers(*editor_, TEntityList{});
  // Still two questions, one from the cancelled call and one from the confirmed call; the empty
  // list added none.
  EXPECT_EQ(asked.size(), 2u);
  // This scope is opened while the first one is still alive and takes over its questions. The
  // exception has to pass through the command with its own text, and the update level must still
  // be closed on the way out.
  QuestionHandlerScope failing([](TDialogRequest&) -> TModalResult { throw Exception(u"dialog failed"); });
  EXPECT_EQ(Message([&] { DeleteSelectedMembers(*editor_, TEntityList{At(5)}); }), "dialog failed");
  EXPECT_EQ(sync_->UpdateCount(), 0);
}

// Macro expansion reaches the command through a hook, so the test installs the real ExpandMacros
// for its duration. The name M2 in the expected comment line comes from that expansion.
TEST_F(EntityCommandsTest, CommentOutEntityPutsTheExpandedCommentTextAbove) {
  TModuleEditorHooks hooks;
  hooks.ExpandMacros = [](const String& text, const TStrings& macros) { return ExpandMacros(text, macros); };
  TModuleEditorHooksScope scope(std::move(hooks));
  CommentOutEntity(*editor_, At(14));
  EXPECT_EQ(Line(14), "// TODO: M2");
  EXPECT_EQ(Line(15), "//procedure TA.M2;");
  EXPECT_EQ(Line(16), "//begin");
  EXPECT_EQ(Line(17), "//end;");
  EXPECT_EQ(Line(18), "");
}

// ---- the commands at the caret

TEST_F(EntityCommandsTest, CommandsAtTheCaretRefuseWithoutAnEntity) {
  // The caret is on "unit U;", where there is no member to act on. Each command refuses with a
  // message; commenting shares its text with deleting, and the favorite toggle shares its text
  // with editing.
  Caret(0, 1);
  EXPECT_EQ(Message([&] { EditEntity(*editor_); }), ToUtf8(kNothingToEdit));
  EXPECT_EQ(Message([&] { DeleteEntity(*editor_); }), ToUtf8(kNothingToDelete));
  EXPECT_EQ(Message([&] { CommentEntity(*editor_); }), ToUtf8(kNothingToDelete));
  EXPECT_EQ(Message([&] { ToggleFavorite(*editor_); }), ToUtf8(kNothingToEdit));
  EXPECT_EQ(Message([&] { CreationalWizard(*editor_); }), ToUtf8(kNotAllowedOnClassifier));
  // Without a caret there is no position to report on, so the command aborts without a message of
  // its own, unlike the refusals above.
  view_.hasCaret = false;
  EXPECT_EQ(Message([&] { EditEntity(*editor_); }), "<abort>");
}

TEST_F(EntityCommandsTest, CommandsAtTheCaretHandTheirEntityOn) {
  Caret(16, 0);  // the body of TA.M2: the declaration is the entity
  EditEntity(*editor_);
  DeleteEntity(*editor_);
  CommentEntity(*editor_);
  AddMember(*editor_, ckField);
  // The test editor records what it is handed. The first three commands pass the member M2, while
  // adding passes the class TA around it along with the kind to add.
  EXPECT_EQ(editor_->operations, (std::vector<String>{u"edit M2", u"delete M2", u"comment M2", u"add TA ckField"}));
  // A Pascal class takes no enumeration values.
  EXPECT_EQ(Message([&] { AddMember(*editor_, ckEnumValue); }), ToUtf8(kNotAllowedOnClassifier));
}

// The wording of each message shows which check refused. The source kind comes first, then the
// target kind, then whether the class at the caret takes such a member; a conversion is attempted
// after all three.
TEST_F(EntityCommandsTest, ConvertMemberRefusesInItsOrder) {
  Caret(5, 6);  // M1
  EXPECT_EQ(Message([&] { ConvertMember(*editor_, ckMethod); }), "Converting Method into Method not supported");
  // The base editor converts nothing.
  EXPECT_EQ(Message([&] { ConvertMember(*editor_, ckProperty); }), "Converting Method into Property not supported");
  // What the editor converts: a method into a field, a property or an
  // enumeration value, which a Pascal class does not take.
  editor_->convertFrom = TCodeItems{ckMethod};
  // ckEvent is absent from this set, so it fails on the target alone. ckEnumValue is in it and
  // gets as far as the check of the class, which gives the message ending in "in this context".
  editor_->convertTo = TCodeItems{ckField, ckProperty, ckEnumValue};
  EXPECT_EQ(Message([&] { ConvertMember(*editor_, ckEvent); }), "Converting members into Event not supported.");
  EXPECT_EQ(Message([&] { ConvertMember(*editor_, ckEnumValue); }),
            "Converting Method into EnumValue not supported in this context");
  // Every check passed: the refactoring group converts (this editor has none).
  EXPECT_EQ(Message([&] { ConvertMember(*editor_, ckProperty); }), "This function is not implemented");
  Caret(4, 5);  // a field
  // ckProperty is an accepted target by now, so this refusal comes from the source: ckField is not
  // in convertFrom.
  EXPECT_EQ(Message([&] { ConvertMember(*editor_, ckProperty); }), "Converting Field into Property not supported");
  Caret(0, 1);
  EXPECT_EQ(Message([&] { ConvertMember(*editor_, ckProperty); }),
            "No class member found at this position to convert to Property");
}

TEST_F(EntityCommandsTest, FavoritesToggleOncePerEntity) {
  int changes = 0;
  editor_->OnFavoritesChanged = [&](TObject*) { ++changes; };
  TCodeItem* m1 = At(5);
  // The same item is listed twice. Toggling it per list entry would set the mark and take it away
  // again, so duplicates have to count once; the change event also comes once for the whole call.
  ToggleFavorites(*editor_, TEntityList{m1, m1});
  EXPECT_TRUE(m1->GetFavorite());
  EXPECT_EQ(changes, 1);
  Caret(5, 6);
  ToggleFavorite(*editor_);
  EXPECT_FALSE(m1->GetFavorite());
  // An empty list changes no mark and must not raise the event, so the count stays at the two real
  // toggles.
  ToggleFavorites(*editor_, TEntityList{});
  EXPECT_EQ(changes, 2);
}

// The hook builds the item and hands over its ownership. The edit result then holds it, and the
// second call has to find it there and leave the hook alone, so one command adds one entry however
// often recording is requested.
TEST_F(EntityCommandsTest, HistoryItemIsRecordedOnce) {
  int made = 0;
  TModuleEditorHooks hooks;
  hooks.MakeHistoryItem = [&](const String& fileName, TCodeItem* item) -> std::unique_ptr<TObject> {
    EXPECT_EQ(fileName, u"/src/unit1.pas");
    EXPECT_NE(item, nullptr);
    ++made;
    return std::make_unique<TObject>();
  };
  TModuleEditorHooksScope scope(std::move(hooks));
  Caret(6, 6);
  RecordHistoryItem(*editor_);
  RecordHistoryItem(*editor_);
  EXPECT_EQ(made, 1);
  EXPECT_NE(editor_->EditResult().HistoryItem(), nullptr);
}

// ---- designer checks

class TFakeDesigner : public TDesignerInterface {
 public:
  // The fake sorts the members of kUnit into distinct groups: TA and F belong to the designer, M1
  // and M2 are event handlers, and M3 is an ordinary method. Any nonzero kind marks a designer
  // entity in these cases.
  int DesignedClassKind(const String& name) override { return name == u"TA" ? 2 : 0; }
  int ComponentFieldKind(TCodeItem* field) override { return field->Name() == u"F" ? 1 : 0; }
  bool IsEventHandler(TCodeItem* method) override { return method->Name() != u"M3"; }
  // M1 is the one handler that is wired up; M2 is a handler without an assignment. The delete and
  // parameter cases below use M1 for this reason.
  bool IsAssignedEventHandler(TCodeItem* method) override { return method->Name() == u"M1"; }
  // Calls are counted, not just flagged, so the test can see that each attach is matched by one
  // release, also when the check ends in an exception.
  void AttachDesigner() override { ++attached; }
  void ReleaseDesigner() override { ++released; }
  int attached = 0;
  int released = 0;
};

// The check edits the caller's list in place. It either removes what the operation may not touch
// and says so, or raises when nothing usable is left. For a delete it first asks about wired
// handlers, and a confirmed answer keeps them in the list.
TEST_F(EntityCommandsTest, CheckSelectionForDesignerKeepsDesignerEntitiesOut) {
  TFakeDesigner designer;
  editor_->SetDesigner(&designer);
  TCodeItem* classItem = At(3);
  TCodeItem* field = At(4);
  TCodeItem* m1 = At(5);
  TCodeItem* m2 = At(6);
  TCodeItem* m3 = At(7);
  struct Case {
    const char* what;
    TEntityList list;
    TDesignerOperation operation;
    TModalResult answer;
    std::string outcome;
    TEntityList left;
    std::vector<std::string> shown;
  };
  const std::string blockedAll = "Operation is blocked for Components and/or Event Handlers";
  const std::string warning = ToUtf8(kWiredEventHandlersWarning);
  // Two cases differ by one entity: declining with just M1 is the user's own cancel and aborts
  // quietly, while declining with M1 and the field F ends in the blocked message. In the first row
  // M1 and M2 go and M3 stays, since M2 counts as a handler without being assigned.
  const std::vector<Case> cases = {
      {"handlers out of a general operation",
       {m1, m3, m2},
       doGeneral,
       mrOk,
       "<none>",
       {m3},
       {"Removed Components and/or Event Handlers from selection"}},
      {"components only",
       {classItem, field, m1},
       doComponents,
       mrOk,
       "<none>",
       {m1},
       {"Removed Components from selection"}},
      {"an assigned handler alone", {m1}, doParameters, mrOk, blockedAll, {}, {}},
      {"declined delete, nothing left", {m1}, doDelete, mrCancel, "<abort>", {}, {warning}},
      {"declined delete with a component", {m1, field}, doDelete, mrCancel, blockedAll, {}, {warning}},
      {"confirmed delete", {m1, m3}, doDelete, mrOk, "<none>", {m1, m3}, {warning}},
      {"nothing of the designer", {m3}, doGeneral, mrOk, "<none>", {m3}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> shown;
    // Boxes with a Cancel button are real questions and get the answer of the case. Boxes that
    // merely inform are closed with OK, so both kinds can appear in one run and are recorded in
    // order.
    QuestionHandlerScope questions([&](TDialogRequest& request) {
      shown.push_back(ToUtf8(request.text));
      return request.buttons.Contains(TMsgDlgBtn::mbCancel) ? c.answer : mrOk;
    });
    TEntityList list = c.list;
    const int attached = designer.attached;
    EXPECT_EQ(Message([&] { CheckSelectionForDesigner(*editor_, list, c.operation); }), c.outcome);
    // The remaining list is compared when the check returned normally. After an exception the
    // operation does not go on, and the table's empty list is just a filler.
    if (c.outcome == "<none>") {
      EXPECT_EQ(list, c.left);
    }
    EXPECT_EQ(shown, c.shown);
    // Exactly one attach per check, whatever the outcome, and the release count has caught up with
    // it.
    EXPECT_EQ(designer.attached, attached + 1);
    EXPECT_EQ(designer.released, designer.attached);
  }
  // The designer is a local of this test while the editor belongs to the fixture, so the pointer
  // is taken back before the local goes away.
  editor_->SetDesigner(nullptr);
}

// ---- confirmations remembered in the settings

class TRenameOptions : public TModuleEditorOptions {
 public:
  // The options of the base class offer no rename options, which one of the tests below uses on
  // purpose. This override supplies them from a plain member that the tests can read directly.
  TIntelliReplaceOptions* IntelliReplaceOptions() override { return &rename; }
  TIntelliReplaceOptions rename;
};

class ConfirmationTest : public test::CommandTest {
 protected:
  // Settings of the user running the tests must not be read or changed, so the configuration
  // directory is redirected to a temporary one for the life of the fixture.
  ConfirmationTest() : userEnv_("XDG_CONFIG_HOME", user_.Path()) {}
  void SetUp() override {
    test::CommandTest::SetUp();
    Load(kUnit);
    // The editor keeps referring to this object: tests change its modes afterwards and expect the
    // next command to notice.
    editor_->SetOptions(renameOptions_);
  }
  // The options saved to a file and read back into fresh ones, which the
  // editor takes from then on.
  void SaveAndReload() {
    {
      // The inner block ends the writing store before the second one is opened on the same file,
      // and UpdateFile puts the values on disk first. What is read back therefore went through the
      // file and not through a shared object.
      std::unique_ptr<TConfigStore> store = TConfigStore::CreateIni(dir_.FileU("settings.ini"));
      renameOptions_.Save(*store, u"Editor");
      // The rename options are an object of their own under a nested key. Writing and reading have
      // to use the same pair of keys, or the fresh options would keep their defaults.
      store->WriteObject(renameOptions_.IntelliReplaceOptions(), u"Editor\\Rename");
      store->UpdateFile();
    }
    reloaded_ = std::make_unique<TRenameOptions>();
    std::unique_ptr<TConfigStore> store = TConfigStore::CreateIni(dir_.FileU("settings.ini"));
    reloaded_->Load(*store, u"Editor");
    store->ReadObject(reloaded_->IntelliReplaceOptions(), u"Editor\\Rename");
    editor_->SetOptions(*reloaded_);
  }
  // Answers the boxes: answer, with the check box ticked as given.
  TQuestionHandler Answer(TModalResult answer, bool tick) {
    // The returned handler writes the tick into the request before it answers, as a real box
    // would. It also counts and keeps the last texts in the fixture, so it must not outlive the
    // test.
    return [this, answer, tick](TDialogRequest& request) {
      ++asked_;
      lastText_ = ToUtf8(request.text);
      lastCheckBox_ = ToUtf8(request.checkBoxText);
      request.checkBoxChecked = tick;
      return answer;
    };
  }

  // The order matters: members are built from top to bottom, and the environment scope takes its
  // value from user_, which must exist by then. On the way down the scope ends before the
  // directory is removed.
  test::TempDir user_, dir_;
  test::EnvScope userEnv_;
  TRenameOptions renameOptions_;
  std::unique_ptr<TRenameOptions> reloaded_;
  int asked_ = 0;
  std::string lastText_;
  std::string lastCheckBox_;
};

// The stored mode has to work in two steps: the ticked No disables renaming in the options at
// once, and the same value comes back from the settings file into fresh options.
TEST_F(ConfirmationTest, ParameterRenamesNoWithTheBoxTickedIsRememberedAcrossASaveAndLoad) {
  TStringList renames;
  renames.Add(u"A=AValue");
  renames.Add(u"B=BValue");
  {
    QuestionHandlerScope questions(Answer(mrNo, true));
    EXPECT_FALSE(ConfirmParameterRenames(*editor_, renames));
  }
  // Each "old=new" pair of the list is shown as "old => new" on its own line, with CRLF between
  // lines and none after the last.
  EXPECT_EQ(lastText_, "Rename Parameters:\r\nA => AValue\r\nB => BValue");
  EXPECT_EQ(lastCheckBox_, ToUtf8(kDontAskMeAgain));
  EXPECT_EQ(renameOptions_.rename.ParamRenameMode(), prmDisabled);
  SaveAndReload();
  EXPECT_EQ(reloaded_->rename.ParamRenameMode(), prmDisabled);
  // This handler would say Yes. A result of false together with an unchanged count of questions
  // shows that the stored mode decided and the box did not appear.
  QuestionHandlerScope questions(Answer(mrYes, false));
  EXPECT_FALSE(ConfirmParameterRenames(*editor_, renames));
  EXPECT_EQ(asked_, 1);  // not asked again
}

TEST_F(ConfirmationTest, ParameterRenamesAnswers) {
  TStringList renames;
  renames.Add(u"A=B");
  struct Case {
    TModalResult answer;
    bool tick;
    bool result;
    TParamRenameMode stored;
  };
  // The tick counts with Yes and No: they store prmEnabled and prmDisabled. With Cancel it is
  // ignored and the mode stays prmAsk, so dismissing the box does not silence it for good.
  const Case cases[] = {{mrYes, false, true, prmAsk},
                        {mrYes, true, true, prmEnabled},
                        {mrNo, false, false, prmAsk},
                        {mrCancel, true, false, prmAsk},
                        {mrNo, true, false, prmDisabled}};
  for (const Case& c : cases) {
    // An earlier case may have stored a mode that suppresses the question, so each case starts
    // from asking again.
    renameOptions_.rename.SetParamRenameMode(prmAsk);
    QuestionHandlerScope questions(Answer(c.answer, c.tick));
    EXPECT_EQ(ConfirmParameterRenames(*editor_, renames), c.result);
    EXPECT_EQ(renameOptions_.rename.ParamRenameMode(), c.stored);
  }
  // Nothing to rename, or no rename options: false without a question.
  const int asked = asked_;
  // With prmEnabled a list with entries would be accepted, so the false below comes from the empty
  // list and not from the mode.
  renameOptions_.rename.SetParamRenameMode(prmEnabled);
  EXPECT_FALSE(ConfirmParameterRenames(*editor_, TStringList()));
  TModuleEditorOptions plain;
  editor_->SetOptions(plain);
  EXPECT_FALSE(ConfirmParameterRenames(*editor_, renames));
  EXPECT_EQ(asked_, asked);
}

TEST_F(ConfirmationTest, PropertyCompletionYesWithTheBoxTickedIsRememberedAcrossASaveAndLoad) {
  {
    QuestionHandlerScope questions(Answer(mrYes, true));
    EXPECT_TRUE(ConfirmPropertyCompletion(*editor_, u"Count"));
  }
  EXPECT_EQ(lastText_, "Property Completion: Suggest accessor defaults for Count?");
  SaveAndReload();
  EXPECT_EQ(reloaded_->PropertyCompletionMode(), pcmEnabled);
  // The second handler would answer No, so the true result can only come from the mode read back
  // from the file.
  QuestionHandlerScope questions(Answer(mrNo, false));
  EXPECT_TRUE(ConfirmPropertyCompletion(*editor_, u"Count"));
  EXPECT_EQ(asked_, 1);
}

// Without the tick, No applies to this one call and the mode stays at confirmation. Unlike the
// parameter renames, where Cancel simply returns false, Cancel here aborts the whole command, and
// its tick is not stored either.
TEST_F(ConfirmationTest, PropertyCompletionNoAndCancel) {
  {
    QuestionHandlerScope questions(Answer(mrNo, false));
    EXPECT_FALSE(ConfirmPropertyCompletion(*editor_, u"Count"));
    EXPECT_EQ(renameOptions_.PropertyCompletionMode(), pcmConfirmation);
  }
  {
    QuestionHandlerScope questions(Answer(mrCancel, true));
    EXPECT_EQ(Message([&] { ConfirmPropertyCompletion(*editor_, u"Count"); }), "<abort>");
    EXPECT_EQ(renameOptions_.PropertyCompletionMode(), pcmConfirmation);
  }
  QuestionHandlerScope questions(Answer(mrNo, true));
  EXPECT_FALSE(ConfirmPropertyCompletion(*editor_, u"Count"));
  EXPECT_EQ(renameOptions_.PropertyCompletionMode(), pcmDisabled);
  EXPECT_FALSE(ConfirmPropertyCompletion(*editor_, u"Count"));
  // Four calls but three questions: the last call finds pcmDisabled and answers false by itself.
  EXPECT_EQ(asked_, 3);
}

// ---- helpers of the entity dialogs

TEST_F(EntityCommandsTest, MemberMacrosRenameScopeAndIdentifiers) {
  TStringList macros;
  // M1 leads to the macros of the class around it. The trimmed name is the class name without its
  // leading T, so TA gives A.
  MemberMacros(At(5), macros);
  EXPECT_EQ(macros.ToVector(), (std::vector<String>{u"Classname=TA", u"TrimmedClassName=A"}));
  // The list still holds the two macros of the call before. It has to be emptied even when the
  // item has no class around it, or old values would leak into the next template.
  MemberMacros(At(0), macros);
  EXPECT_EQ(macros.Count(), 0);

  TCodeItem* m1 = At(5);
  options_.SetDefaultRenameScope(rsClass);
  EXPECT_EQ(DefaultRenameScopeItem(*editor_, m1), At(3));
  options_.SetDefaultRenameScope(rsModule);
  EXPECT_EQ(DefaultRenameScopeItem(*editor_, m1), model_);
  options_.SetDefaultRenameScope(rsMethod);
  // With the method scope, M1 is its own scope. The field in the next check has no method around
  // it and falls back to itself, so a rename still has a valid scope to work in.
  EXPECT_EQ(DefaultRenameScopeItem(*editor_, m1), m1);
  EXPECT_EQ(DefaultRenameScopeItem(*editor_, At(4)), At(4));  // no method above a field

  TStringList identifiers;
  CollectIdentifiers(*editor_, TRect{2, 3, 17, 6}, identifiers);
  // From "TA = class" (after its indentation) to "procedure M2" of line 6:
  // the reserved words left out, each name once, sorted.
  EXPECT_EQ(identifiers.ToVector(), (std::vector<String>{u"F", u"Integer", u"M1", u"M2", u"TA"}));
}

TEST_F(EntityCommandsTest, DefaultNameLabelsAreMarkedWhenTheNameEndsInANumberAndIsNew) {
  TPanel panel(nullptr);
  TLabel label(nullptr);
  // The label needs a parent whose font it can go back to, since removing the mark is checked
  // through ParentFont.
  label.SetParent(&panel);
  // The item is not added to the class. The helper compares its name with the members TA already
  // has, and M1 is one of them while Method1 is not.
  TMethodItem fresh;
  fresh.SetName(u"Method1");
  MarkDefaultNameLabel(At(3), &fresh, label);
  EXPECT_EQ(label.Font().Color, clRed);
  EXPECT_EQ(label.Font().Style, fsBold);
  EXPECT_EQ(ToUtf8(label.Hint()), ToUtf8(kDuplicateDefaultName));

  fresh.SetName(u"M1");  // a sibling has it
  // Once the name is taken by a sibling, the mark of the call before has to be undone: the
  // parent's font is used again and the hint that the marking had set is cleared.
  MarkDefaultNameLabel(At(3), &fresh, label);
  EXPECT_TRUE(label.ParentFont());
  EXPECT_EQ(label.Hint(), u"");
  fresh.SetName(u"Method");  // no number
  // A hint that did not come from the marking belongs to the dialog, so taking the mark away must
  // leave it as it is.
  label.SetHint(u"own hint");
  MarkDefaultNameLabel(At(3), &fresh, label);
  EXPECT_EQ(label.Hint(), u"own hint");
  EXPECT_NE(label.Font().Color, clRed);
}

// Settings passed by the caller are used as they are; null stands for the one shared object, which
// is why the addresses are compared and not the values.
TEST_F(EntityCommandsTest, PasteSettingsDefaultToTheSharedInstance) {
  TPastePrototypeSettings own(true);
  EXPECT_EQ(DefaultPasteSettings(&own), &own);
  TPastePrototypeSettings* shared = DefaultPasteSettings(nullptr);
  EXPECT_EQ(shared, &DefaultPastePrototypeSettings());
  EXPECT_TRUE(shared->FourthFlag());
  EXPECT_FALSE(shared->FirstFlag());
  EXPECT_EQ(own.EditorId(), kPastePrototypeEditorId);
  TParamWizardData data(u"A: Integer", TSourceLanguageKind::lanPascal);
  // The editor ids are written out as numbers here because a dialog is registered under the id of
  // its data; a changed constant would show up in this test.
  EXPECT_EQ(data.EditorId(), 900);
  TRenameScopeData scope(ckMethod, mrsClass, u"TBase", u"New", u"Old");
  EXPECT_EQ(scope.EditorId(), 901);
}

// ---- prototypes, interfaces, the parameter wizard, access methods

// Lines 0 .. 20.
constexpr const Char* kInterfaceUnit =
    u"unit U;\r\n"                                         // 0
    u"interface\r\n"                                       // 1
    u"type\r\n"                                            // 2
    u"  IFoo = interface\r\n"                              // 3
    u"    procedure X;\r\n"                                // 4
    u"    function Y: Integer;\r\n"                        // 5
    u"  end;\r\n"                                          // 6
    u"  TA = class(TInterfacedObject, IFoo)\r\n"           // 7
    u"    FX: Integer;\r\n"                                // 8
    u"    function GetX: Integer;\r\n"                     // 9
    u"    procedure SetX(V: Integer);\r\n"                 // 10
    u"    procedure M1(A: Integer);\r\n"                   // 11
    u"    property PX: Integer read GetX write SetX;\r\n"  // 12
    u"    property PY: Integer read FX;\r\n"               // 13
    u"  end;\r\n"                                          // 14
    u"implementation\r\n"                                  // 15
    u"procedure TA.M1(A: Integer);\r\n"                    // 16
    u"begin\r\n"                                           // 17
    u"  Bar;\r\n"                                          // 18
    u"end;\r\n"                                            // 19
    u"end.\r\n";                                           // 20

TEST_F(EntityCommandsTest, ImplementInterfaceCopiesTheMembersOfAnInterfaceOfTheModule) {
  Load(kInterfaceUnit);
  TCodeItem* classItem = At(7);
  // IFoo is looked up by name in the parsed module. Its members are then written as clipboard
  // text, a header line followed by one indented name per member, and handed to the editor's paste
  // with the class as both target and scope.
  ImplementInterface(*editor_, classItem, u"IFoo");
  EXPECT_EQ(editor_->pasteTarget, classItem);
  EXPECT_EQ(editor_->pasteScope, classItem);
  EXPECT_EQ(editor_->pasteSettings, &DefaultPastePrototypeSettings());
  EXPECT_TRUE(editor_->pastedAsPrototype);
  // The paste itself ran as a prototype paste, as recorded one line above, but that state must end
  // with the command and not colour the next ordinary paste.
  EXPECT_FALSE(editor_->PastingPrototype());
  EXPECT_EQ(editor_->pasteText,
            (std::vector<String>{EntityClipboardHeader(eckMembers, TSourceLanguageKind::lanPascal), u"  X", u"  Y"}));
  EXPECT_EQ(editor_->EditResult().FocusLine(), 7);
  EXPECT_EQ(editor_->EditResult().CaretLine(), 7);
  EXPECT_EQ(Message([&] { ImplementInterface(*editor_, classItem, u"IMissing"); }),
            "interface IMissing not found in parsed modules");
  // An interface cannot implement one.
  editor_->pasteTarget = nullptr;
  // The recorded target was cleared just before, so finding it still null shows that the command
  // returned without pasting and without a message.
  ImplementInterface(*editor_, At(3), u"IFoo");
  EXPECT_EQ(editor_->pasteTarget, nullptr);
}

TEST_F(EntityCommandsTest, PastePrototypeIntoMovesWhenAskedAndFindsTheScope) {
  Load(kInterfaceUnit);
  TPastePrototypeSettings own(true);
  TCodeItem* x = At(4);
  TCodeItem* target = At(11);
  TCodeItem* classItem = At(7);
  PastePrototypeInto(*editor_, At(3), target, &own, false, true, TEntityList{x});
  EXPECT_EQ(editor_->pasteTarget, target);
  EXPECT_EQ(editor_->pasteScope, classItem);  // the class around the member
  EXPECT_EQ(editor_->pasteSettings, &own);
  EXPECT_FALSE(editor_->pastedAsPrototype);
  EXPECT_EQ(editor_->pasteText.back(), u"  X");
  EXPECT_EQ(Line(4), "    function Y: Integer;");  // moved away from its interface
}

TEST_F(EntityCommandsTest, CollectAccessMethodsAddsTheAccessorsOnce) {
  Load(kInterfaceUnit);
  TCodeItem* px = At(12);
  TCodeItem* py = At(13);
  TEntityList list{px, py, At(10)};
  CollectAccessMethods(*editor_, &list, false);
  EXPECT_EQ(list, (TEntityList{px, py, At(10), At(9)}));
  TEntityList again{px};
  options_.SetDeleteAccessMembers(false);
  // The last argument decides whether the option is respected. With true and the option off
  // nothing is added; the next call passes false and gets both accessors, getter before setter,
  // although the option is still off.
  CollectAccessMethods(*editor_, &again, true);
  EXPECT_EQ(again, (TEntityList{px}));
  CollectAccessMethods(*editor_, &again, false);
  EXPECT_EQ(again, (TEntityList{px, At(9), At(10)}));
  options_.SetDeleteAccessMembers(true);
  // A null list is allowed and must simply do nothing.
  CollectAccessMethods(*editor_, nullptr, false);
}

// The parameter wizard's dialog: records what it was given, then edits.
class TTestParamEditor : public TQoEditor {
 public:
  // Registration under the wizard's id is what leads the factory to this class. It also makes the
  // cast in Execute valid, since the data arriving under that id is a TParamWizardData.
  static constexpr TQoEditorClass kClass{u"TTestParamEditor", kParamWizardEditorId, &ConstructEditor<TTestParamEditor>};
  using TQoEditor::TQoEditor;
  bool Execute() override {
    auto& data = static_cast<TParamWizardData&>(Editable());
    seen.push_back(data.ProposedName + u"|" + data.ParamsText);
    // The edit is made even when the dialog is going to be cancelled, so the test can show that
    // the command discards it.
    data.ParamsText = u"A: Integer; B: string";
    return accept;
  }
  // The factory creates the dialog and the test has no hold on the instance, so the record and the
  // answer are static. They outlast a test and have to be reset before each use.
  static inline std::vector<String> seen;
  static inline bool accept = true;
};

TEST_F(EntityCommandsTest, RunParamWizardProposesTheWordAndAppliesTheEditedParameters) {
  Load(kInterfaceUnit);
  TEditorFactory factory;
  factory.RegisterEditor(TTestParamEditor::kClass);
  TTestParamEditor::seen.clear();
  TTestParamEditor::accept = true;
  const TCodeItems routines{ckMethod, ckMethodImpl};
  Caret(18, 3);  // "Bar" in the body of TA.M1: the routine is its declaration
  // The word under the caret is proposed as the name of a new parameter, so the dialog is given
  // "Bar" together with the current parameters "A: Integer".
  RunParamWizard(*editor_, TParamWizardData::kModePropose, TSourceLanguageKind::lanPascal, routines, nullptr);
  auto* decl = dynamic_cast<TProcItem*>(At(11));
  ASSERT_NE(decl, nullptr);
  EXPECT_EQ(decl->Parameters(), u"A: Integer; B: string");
  ASSERT_EQ(editor_->changedRoutines.size(), 1u);
  EXPECT_EQ(editor_->changedRoutines[0], decl);
  // The routine's own name is no proposal; Cancel changes nothing.
  TTestParamEditor::accept = false;
  // Index 13 is the M of "M1" in "procedure TA.M1", just behind the ten characters of "procedure "
  // and the three of "TA.". The proposal stays empty there, and the dialog already sees the
  // parameters accepted in the first run.
  Caret(16, 13);
  RunParamWizard(*editor_, TParamWizardData::kModePropose, TSourceLanguageKind::lanPascal, routines, nullptr);
  EXPECT_EQ(TTestParamEditor::seen, (std::vector<String>{u"Bar|A: Integer", u"|A: Integer; B: string"}));
  EXPECT_EQ(editor_->changedRoutines.size(), 1u);
  EXPECT_EQ(Message([&] {
              // The routine passed in is a declaration, while the allowed kinds hold just
              // ckMethodImpl, so the given item is checked too and refused with a message.
              RunParamWizard(*editor_, TParamWizardData::kModePropose, TSourceLanguageKind::lanPascal,
                             TCodeItems{ckMethodImpl}, decl);
            }),
            ToUtf8(kOnlyOnMethodImplementations));
  // ApplyParamWizard: every routine of the list.
  TParamWizardData data(u"", TSourceLanguageKind::lanPascal);
  // The list mixes the declaration, the field FX and the implementation. The field is skipped, so
  // the count goes from 1 to 3.
  ApplyParamWizard(*editor_, TEntityList{decl, At(8), At(16)}, &data);
  EXPECT_EQ(editor_->changedRoutines.size(), 3u);
  EXPECT_EQ(editor_->changedData, &data);
}

TEST_F(EntityCommandsTest, TheCreationalWizardNeedsConstructorsAndMethodBodies) {
  Load(kInterfaceUnit);
  // IFoo is refused for what it is before the dialog is looked for: no dialog hook is installed
  // here, yet the message is not the one about a missing dialog.
  EXPECT_EQ(Message([&] { RunCreationalWizard(*editor_, dynamic_cast<TClassItem*>(At(3)), {}); }),
            ToUtf8(kNoCreationalWizard));
}

// The dialog gets the class's fields and properties with the members at
// the caret selected; without a dialog the command says so.
TEST_F(EntityCommandsTest, TheCreationalWizardHandsTheClassMembersToItsDialog) {
  Load(kInterfaceUnit);
  auto* classItem = dynamic_cast<TClassItem*>(At(7));
  ASSERT_NE(classItem, nullptr);
  TCodeItem* field = At(8);
  // TA passes the checks on the class, so this time the missing hook is what stops the command.
  EXPECT_EQ(Message([&] { RunCreationalWizard(*editor_, classItem, {field}); }), ToUtf8(kCreationalWizardNotAvailable));
  std::vector<std::string> members;
  bool selected = false;
  TModuleEditorHooks hooks;
  hooks.EditCreationalWizard = [&](TModuleEditor&, TClassItem& cls, const TEntityList&,
                                   std::unique_ptr<TCreationalWizardData>& data) {
    auto* classData = dynamic_cast<TCreationalClassData*>(data.get());
    EXPECT_NE(classData, nullptr);
    // The hook returns a value, so it cannot use a fatal assertion; it reports the failure above
    // and leaves before the pointer is used.
    if (classData == nullptr) return false;
    EXPECT_EQ(classData->ClassItem(), &cls);
    // The names are copied out while the hook runs, because the wizard data belongs to the command
    // and need not exist afterwards.
    for (int i = 0; i < classData->MemberCount(); ++i) members.push_back(ToUtf8(classData->Members(i).MemberName()));
    selected = classData->IsSelected(field);
    return false;
  };
  TModuleEditorHooksScope scope(std::move(hooks));
  // The hook returns false, which stands for Cancel. That ends the command quietly: no message and
  // no abort reach the caller.
  EXPECT_EQ(Message([&] { RunCreationalWizard(*editor_, classItem, {field}); }), "<none>");
  EXPECT_EQ(members, (std::vector<std::string>{"FX", "PX", "PY"}));
  EXPECT_TRUE(selected);
}

TEST_F(EntityCommandsTest, TheDialogRecordsOfLocalVariablesAndFieldToProperty) {
  TLocalVarData data;
  // Old values are put in on purpose. The record may be used again for the next variable, so
  // initializing it must clear the initializer and the options as well as set the name and the
  // type.
  data.Initializer = u"left over";
  data.Options = 7;
  InitLocalVarData(u"I", data, TSourceLanguageKind::lanPascal, 2);
  EXPECT_EQ(data.Name, u"I");
  EXPECT_EQ(data.TypeName, u"Integer");
  EXPECT_EQ(data.Language, 1);
  EXPECT_EQ(data.Mode, 2);
  EXPECT_EQ(data.Options, 0);
  EXPECT_TRUE(data.Initializer.empty());
  EXPECT_FALSE(EditLocalVarData(data));  // no dialog: cancelled

  // No options dialog: the conversion says so and stops, with the options
  // filled but not confirmed.
  TFieldToPropertyOptions options;
  EXPECT_EQ(Message([&] { (void)InitFieldToPropertyOptions(TSourceLanguageKind::lanCSharp, clClass, options); }),
            ToUtf8(kFieldToPropertyDialogNotAvailable));
  EXPECT_EQ(Message([&] { (void)EditFieldToPropertyOptions(options); }), ToUtf8(kFieldToPropertyDialogNotAvailable));
  // The raised message does not undo the filling: language, class kind and the public default were
  // set before the dialog was asked for.
  EXPECT_EQ(options.LanguageKind, 2);
  EXPECT_EQ(options.ClassKind, clClass);
  EXPECT_EQ(options.PropertyVisibility, scPublic);
  TModuleEditorHooks hooks;
  int shown = 0;
  hooks.EditLocalVarData = [&](TLocalVarData& d) {
    ++shown;
    d.Name = u"Count";
    return true;
  };
  hooks.EditFieldToPropertyOptions = [&](TFieldToPropertyOptions&) {
    ++shown;
    return false;
  };
  TModuleEditorHooksScope scope(std::move(hooks));
  EXPECT_TRUE(EditLocalVarData(data));
  EXPECT_EQ(data.Name, u"Count");
  // The hook's false is passed on as the result, but the record has been filled anew before that:
  // the language goes from 2 for C# to 1 for Pascal.
  EXPECT_FALSE(InitFieldToPropertyOptions(TSourceLanguageKind::lanPascal, clRecord, options));
  EXPECT_EQ(options.LanguageKind, 1);
  // Each hook ran once, and the calls made before they were installed did not count.
  EXPECT_EQ(shown, 2);
}

}  // namespace
}  // namespace qor
