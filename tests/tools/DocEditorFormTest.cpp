// The documentation editor over a module editor of a small unit: its states
// (not tracking, tracking, edit mode) step by step as a table, and the save
// checks against the module in the editor, the concurrent change of the
// comment among them.
#include "tools/doc/DocEditorForm.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "codemodel/model/items/CodeItem.h"
#include "codemodel/model/items/ModuleItem.h"
#include "editing/core/CaretTargets.h"
#include "editing/core/ModuleEditor.h"
#include "editing/views/EditorInterfaces.h"
#include "foundation/core/MessageServer.h"
#include "platform/rtl/system/SysUtils.h"
#include "platform/ui/controls/ActnList.h"
#include "platform/ui/controls/Forms.h"
#include "platform/ui/controls/StdCtrls.h"
#include "tests/editing/EditingFixture.h"
#include "tests/support/TestSupport.h"
#include "tools/doc/DocFrame.h"

namespace qor {
namespace {

// Drives a real documentation form through a fake tracker, with a real module editor working on
// lines in memory. A test moves the caret in the view, the fake source looks up the entity there
// and reports it to the form, and typing or saving then acts on the same lines. The lines, view,
// editor and source are shared by all steps of a test, so each table case first puts them back to
// a known state. Rows passed to the caret helper are the 0-based numbers beside the text below;
// inserting or removing a row here shifts them all.
constexpr const char* kUnit =
    "unit u;\n"              //  0
    "\n"                     //  1
    "interface\n"            //  2
    "\n"                     //  3
    "type\n"                 //  4
    "  TFoo = class\n"       //  5
    "  public\n"             //  6
    "    /// Old text.\n"    //  7
    "    procedure Bar;\n"   //  8
    "    procedure Baz;\n"   //  9
    "  end;\n"               // 10
    "\n"                     // 11
    "implementation\n"       // 12
    "\n"                     // 13
    "procedure TFoo.Bar;\n"  // 14
    "\n"                     // 15
    "  procedure Local;\n"   // 16
    "  begin\n"              // 17
    "  end;\n"               // 18
    "\n"                     // 19
    "begin\n"                // 20
    "  Local;\n"             // 21
    "end;\n"                 // 22
    "\n"                     // 23
    "procedure TFoo.Baz;\n"  // 24
    "begin\n"                // 25
    "end;\n"                 // 26
    "\n"                     // 27
    "end.\n";                // 28

// The editor's view: the lines, a caret and a file name.
class TLinesView : public test::TCaretEditor {
 public:
  // Holds a reference, not a copy, so the editor always reads the current lines, including what a
  // save or a test has just changed. The lines must outlive the view.
  explicit TLinesView(TStrings& lines) : lines_(lines) { hasCaret = true; }
  void GetLinesText(int firstLine, int lastLine, String& text) override {
    text = JoinLineRange(lines_, firstLine, lastLine);
  }

 private:
  TStrings& lines_;
};

// The tracker as the form sees it: while tracking, every notification
// reports the entity at the view's caret.
class TFakeSource : public TDocEditorSource {
 public:
  // Unbinding hides the editor without destroying it, which is how a test plays the case of no
  // open module.
  TModuleEditor* ModuleEditor() override { return bound ? editor : nullptr; }
  void Synchronise() override { ++synchronised; }
  void SetTracking(bool on) override { tracking = on; }
  // Notifies before it returns, so whatever the form shows in response is already there on the
  // next line of a test.
  void ForceUpdate() override {
    ++forced;
    Notify();
  }
  // Nothing is reported while tracking is off, so a caret moved in that time reaches the form only
  // through a later notification. Without a module or without an entity at the caret the form
  // receives 0 and a null item, otherwise 2 and the item.
  void Notify() {
    if (!tracking || form == nullptr) return;
    if (!bound) {
      form->EntityChanged(0, nullptr);
      return;
    }
    TCodeItem* item = EntityAtCursor(*editor, false);
    form->EntityChanged(item != nullptr ? 2 : 0, item);
  }

  TModuleEditor* editor = nullptr;
  TQorDocEditorForm* form = nullptr;
  bool bound = true;
  bool tracking = false;
  int synchronised = 0;
  int forced = 0;
};

// Members are destroyed in reverse order of declaration, so the lines outlive the synchronizer,
// editor and view built on them. The application object is declared last and would go before the
// form, which is why TearDown destroys the form itself.
class DocEditorFormTest : public test::EditingTest {
 protected:
  void SetUp() override {
    test::EditingTest::SetUp();
    lines_.SetText(FromUtf8(kUnit));
    model_ = &Parse(lines_.Text());
    sync_ = std::make_unique<TStringsSynchronizer>(lines_);
    editor_ = std::make_unique<TModuleEditor>(model_, sync_.get());
    editor_->SetOptions(options_);
    view_ = std::make_unique<TLinesView>(lines_);
    editor_->SetEditorInterface(view_.get());
    form_ = std::make_unique<TQorDocEditorForm>(nullptr);
    source_.editor = editor_.get();
    source_.form = form_.get();
    form_->SetSource(&source_);
    form_->Show();
    // The capturing server stays installed until TearDown puts the saved one back. Messages()
    // casts the current server to the capturing type and is valid only in between.
    saved_ = SetMessageServer(std::make_unique<TCapturingMessageServer>());
  }
  void TearDown() override {
    form_.reset();
    SetMessageServer(std::move(saved_));
    test::EditingTest::TearDown();
  }

  // The default index 6 falls inside the word "procedure" on the indented rows 8, 9 and 16. Row 14
  // has no indent, so its caller passes 12, which falls inside "TFoo".
  void Caret(int line, int index = 6) {
    view_->caretLine = line;
    view_->caretIndex = index;
    source_.Notify();
  }
  // Typed into the memo as a user types: the keys go through the form.
  void Type(const String& text) {
    form_->DocMemo()->SetFocus();
    // Selecting everything makes the typed text replace the loaded comment, unlike the Key step
    // below, which appends to it.
    form_->DocMemo()->SelectAll();
    form_->TypeText(text);
  }
  TCustomAction& Action(StringView name) const {
    TActionList& list = *form_->Actions();
    for (int i = 0; i < list.ActionCount(); ++i) {
      if (list.Actions(i)->Name() == name) return *list.Actions(i);
    }
    // A misspelt or renamed action ends the test with its name instead of handing back a null
    // reference.
    throw Exception(u"no action " + String(name));
  }
  std::string Memo() const { return ToUtf8(form_->DocMemo()->Text()); }
  std::string Label() const { return ToUtf8(form_->EntityLabel()->Caption()); }
  std::string Text() const { return test::TextOf(lines_); }
  std::vector<String> Messages() const { return static_cast<TCapturingMessageServer&>(MessageServer()).Texts(); }

  TStringList lines_;
  TModuleItem* model_ = nullptr;
  TModuleEditorOptions options_;
  std::unique_ptr<TStringsSynchronizer> sync_;
  std::unique_ptr<TModuleEditor> editor_;
  std::unique_ptr<TLinesView> view_;
  TFakeSource source_;
  std::unique_ptr<TQorDocEditorForm> form_;
  std::unique_ptr<TQorMessageServer> saved_;
  std::unique_ptr<TCodeItem> removed_;
  TApplication app_;
};

using S = TQorDocEditorForm::TState;

// One step of a user or of the tracker.
enum class Step { TrackOn, TrackOff, AtBar, AtBaz, AtBarImpl, AtLocal, Unbind, Key, Cancel, Edit };

// The state, memo and writable flag must match exactly after the last step, while label is only
// the start of the expected caption.
struct StateCase {
  const char* name;
  std::vector<Step> steps;
  S state;
  const char* memo;
  const char* label;
  bool writable;
};

TEST_F(DocEditorFormTest, StatesFollowTheTrackerTheKeysAndTheCommands) {
  const StateCase cases[] = {
      {"not tracking shows nothing", {Step::AtBar}, S::NotTracking, "", "", false},
      {"tracking shows the entity at the caret",
       {Step::AtBar, Step::TrackOn},
       S::Tracking,
       "Old text.",
       "TFoo::Bar",
       true},
      {"the caret moves on", {Step::TrackOn, Step::AtBar, Step::AtBaz}, S::Tracking, "", "TFoo::Baz", true},
      {"an implementation shows its declaration",
       {Step::TrackOn, Step::AtBarImpl},
       S::Tracking,
       "Old text.",
       "TFoo::Bar",
       true},
      {"a local routine shows nothing", {Step::TrackOn, Step::AtLocal}, S::Tracking, "", "", false},
      {"no module shows nothing", {Step::TrackOn, Step::AtBar, Step::Unbind}, S::Tracking, "", "", false},
      {"a key enters edit mode", {Step::TrackOn, Step::AtBar, Step::Key}, S::Editing, "Old text.X", "TFoo::Bar", true},
      {"edit mode ignores the caret",
       {Step::TrackOn, Step::AtBar, Step::Key, Step::AtBaz},
       S::Editing,
       "Old text.X",
       "TFoo::Bar",
       true},
      {"cancel follows the caret again",
       {Step::TrackOn, Step::AtBar, Step::Key, Step::AtBaz, Step::Cancel},
       S::Tracking,
       "",
       "TFoo::Baz",
       true},
      {"the Edit command locks",
       {Step::TrackOn, Step::AtBaz, Step::Edit, Step::AtBar},
       S::Editing,
       "",
       "TFoo::Baz",
       true},
      {"tracking off clears edit mode",
       {Step::TrackOn, Step::AtBar, Step::Key, Step::TrackOff},
       S::NotTracking,
       "",
       "",
       false},
      {"a key without an entity does nothing", {Step::TrackOn, Step::AtLocal, Step::Key}, S::Tracking, "", "", false},
      {"showing again shows the entity at once",
       {Step::TrackOn, Step::AtBar, Step::TrackOff, Step::AtBaz, Step::TrackOn},
       S::Tracking,
       "",
       "TFoo::Baz",
       true},
  };
  for (const StateCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Turning tracking off also drops an edit the previous case left open; otherwise edit mode
    // would ignore the carets of this case.
    form_->SetTrackEntity(false);
    source_.bound = true;
    // Set directly and not through Caret(), so the form hears nothing. Row 0 lies outside the
    // class, so a case that turns tracking on first does not pick up the previous case's member.
    view_->caretLine = 0;
    for (Step step : c.steps) {
      switch (step) {
        case Step::TrackOn: form_->SetTrackEntity(true); break;
        case Step::TrackOff: form_->SetTrackEntity(false); break;
        case Step::AtBar: Caret(8); break;
        case Step::AtBaz: Caret(9); break;
        case Step::AtBarImpl: Caret(14, 12); break;
        case Step::AtLocal: Caret(16); break;
        case Step::Unbind:
          source_.bound = false;
          source_.Notify();
          break;
        case Step::Key:
          form_->DocMemo()->SetFocus();
          // With the selection start at the end of the text the key is appended: "Old text."
          // becomes "Old text.X".
          form_->DocMemo()->SetSelStart(static_cast<int>(form_->DocMemo()->Text().size()));
          form_->TypeText(u"X");
          break;
        case Step::Cancel: form_->Cancel(); break;
        case Step::Edit: ASSERT_TRUE(Action(u"EditAction").Execute()); break;
      }
    }
    EXPECT_EQ(form_->State(), c.state);
    EXPECT_EQ(Memo(), c.memo);
    EXPECT_EQ(Label().substr(0, std::string(c.label).size()), c.label) << Label();
    // An empty expected label makes the prefix comparison above compare two empty strings, which
    // any caption passes. This line catches a caption that should be empty but is not.
    EXPECT_EQ(Label().empty(), std::string(c.label).empty()) << Label();
    EXPECT_EQ(!form_->DocMemo()->ReadOnly(), c.writable);
  }
  // The text never changed.
  EXPECT_EQ(Text(), kUnit);
}

TEST_F(DocEditorFormTest, SaveWritesTheCommentAndKeepsEveryOtherLine) {
  form_->SetTrackEntity(true);
  Caret(9);
  Type(u"Does baz.");
  ASSERT_EQ(form_->State(), S::Editing);
  form_->Save();
  std::string expected = kUnit;
  // The four leading spaces make the search hit the declaration in the class; the implementation
  // heading reads "procedure TFoo.Baz;" and does not match.
  expected.insert(expected.find("    procedure Baz;"), "    /// Does baz.\n");
  EXPECT_EQ(Text(), expected);
  EXPECT_TRUE(Messages().empty());
  // Edit mode is left and the saved text is shown from the source.
  EXPECT_EQ(form_->State(), S::Tracking);
  // The inserted comment took row 9 and pushed Baz to row 10. Finding the text there shows that
  // the model's positions moved along with the lines.
  Caret(10);
  EXPECT_EQ(Memo(), "Does baz.");
  // Saving without a change does nothing.
  form_->Save();
  EXPECT_EQ(Text(), expected);
}

TEST_F(DocEditorFormTest, TheSaveChecksRefuseAndKeepEditMode) {
  struct Case {
    const char* name;
    std::function<void()> spoil;
    std::string message;
  };
  // Each spoil step runs after the edit has begun and before Save, so the form still remembers Baz
  // in /src/unit1.pas when the surroundings change.
  const Case cases[] = {
      {"another module", [this] { view_->fileName = u"/src/other.pas"; },
       ToUtf8(Format(kDocSaveModuleChanged, {u"/src/unit1.pas"}))},
      // File names on this system tell case apart.
      {"the file name in another case", [this] { view_->fileName = u"/src/Unit1.pas"; },
       ToUtf8(Format(kDocSaveModuleChanged, {u"/src/unit1.pas"}))},
      {"no module", [this] { source_.bound = false; }, ToUtf8(kDocSaveNoEditor)},
      {"the entity is gone",
       [this] {
         TCodeItem* baz = EntityAtCursor(*editor_, false);
         ASSERT_NE(baz, nullptr);
         // The detached item is kept in removed_, so it is not freed when the lambda returns,
         // while the form is still editing it.
         removed_ = baz->Parent()->RemoveChild(baz);
       },
       ToUtf8(Format(kDocSaveEntityNotFound, {u"TFoo::Baz( )"}))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh model for each case.
    lines_.SetText(FromUtf8(kUnit));
    model_ = &Parse(lines_.Text());
    editor_ = std::make_unique<TModuleEditor>(model_, sync_.get());
    editor_->SetOptions(options_);
    editor_->SetEditorInterface(view_.get());
    // The old editor was destroyed by the assignment above, so the source must point to the new
    // one before the tracking calls below can trigger a notification.
    source_.editor = editor_.get();
    source_.bound = true;
    view_->fileName = u"/src/unit1.pas";
    form_->SetTrackEntity(false);
    form_->SetTrackEntity(true);
    Caret(9);
    Type(u"New.");
    ASSERT_EQ(form_->State(), S::Editing);
    c.spoil();
    // Only the start of the message is compared, so text after the expected part is accepted.
    EXPECT_EQ(Message([this] { form_->Save(); }).substr(0, c.message.size()), c.message);
    EXPECT_EQ(form_->State(), S::Editing);
    EXPECT_EQ(Memo(), "New.");
    EXPECT_EQ(Text(), kUnit);
  }
  form_->Cancel();
  form_->SetTrackEntity(false);
  // Without an edited entity.
  form_->DocMemo()->SetModified(true);
  // With the module bound and the file name back in place, the missing entity is the only reason
  // left to refuse. The memo was marked as modified because an unmodified one makes Save do
  // nothing.
  source_.bound = true;
  view_->fileName = u"/src/unit1.pas";
  EXPECT_EQ(Message([this] { form_->Save(); }), ToUtf8(kDocSaveUndefinedEntity));
}

TEST_F(DocEditorFormTest, ACommentChangedMeanwhileStaysAndTheUserIsWarned) {
  // The change differs from the loaded comment only in the high bytes of a
  // character, which the checksum leaves out: the whole text tells it.
  struct Case {
    const char* name;
    const char16_t* changed;
  };
  for (const Case& c : {Case{"a plain edit", u"    /// Old text, edited."},
                        Case{"an edit the checksum cannot see", u"    /// Old te\u0178t."}}) {
    SCOPED_TRACE(c.name);
    lines_.SetText(FromUtf8(kUnit));
    model_ = &Parse(lines_.Text());
    editor_ = std::make_unique<TModuleEditor>(model_, sync_.get());
    editor_->SetOptions(options_);
    editor_->SetEditorInterface(view_.get());
    source_.editor = editor_.get();
    // Messages are compared as a whole list at the end, so the warning of the first case must not
    // remain for the second.
    static_cast<TCapturingMessageServer&>(MessageServer()).Clear();
    form_->SetTrackEntity(false);
    form_->SetTrackEntity(true);
    Caret(8);
    Type(u"Replaced.");
    ASSERT_EQ(form_->State(), S::Editing);
    // Guards the premise of the second case: "x" is U+0078 and its replacement U+0178, equal in
    // the low byte. If the checksums differed, the case would no longer prove that the full text
    // is compared.
    if (String(c.changed).find(u'\u0178') != String::npos) {
      ASSERT_EQ(CommentChecksum(c.changed), CommentChecksum(u"    /// Old text."));
    }
    // Changes row 7 behind the form's back, after it loaded the comment and entered edit mode.
    lines_.Put(7, c.changed);
    form_->Save();
    std::string expected = kUnit;
    // The 18 characters are the old comment line with its line feed. The new comment goes above
    // the changed one, so neither text is lost.
    expected.replace(expected.find("    /// Old text.\n"), 18, "    /// Replaced.\n" + ToUtf8(c.changed) + "\n");
    EXPECT_EQ(Text(), expected);
    EXPECT_EQ(Messages(), std::vector<String>{kDocCommentChangedWarning});
  }
}

}  // namespace
}  // namespace qor
