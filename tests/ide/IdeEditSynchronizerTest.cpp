// The IDE edit synchronizer over the host's UTF-8 edit buffers: one read per
// transaction, one undo step per change, the lines kept equal to the buffer,
// the checks of the outermost BeginUpdate and the reset after any failure
// while it opens, selections replaced by their byte range, the caret, Undo
// Last with its refusals, and a random sequence of edits on Free Pascal
// units compared byte for byte with the reference synchronizer.
#include "ide/views/IdeEditSynchronizer.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "codemodel/csharp/CSharpModuleExplorer.h"
#include "codemodel/parse/ModuleExplorer.h"
#include "codemodel/pascal/DelphiModuleExplorer.h"
#include "editing/views/BufferSynchronizer.h"
#include "foundation/core/MessageServer.h"
#include "foundation/core/QoExceptions.h"
#include "foundation/core/UserQuestions.h"
#include "host/core/EditView.h"
#include "ide/views/EditorInterface.h"
#include "platform/rtl/system/SysUtils.h"
#include "tests/ide/IdeHostFixture.h"

namespace qor::test {
namespace {

// A buffer that passes every call to the host's buffer and throws at the
// call numbered FailAt (counting from 1); it counts the readers made.
class TProbeBuffer final : public IOTAEditBuffer {
 public:
  // The probe shares ownership of the wrapped buffer, so it stays usable after the fixture's
  // buffer_ has moved on to another file.
  explicit TProbeBuffer(std::shared_ptr<IOTAEditBuffer> inner) : inner_(std::move(inner)) {}

  // Zero means no failure: Step raises Calls before it compares, so the first number compared is
  // 1.
  int FailAt = 0;
  int Calls = 0;
  // Raised after Step, so a CreateReader call that was made to fail is not counted as a reader.
  int Readers = 0;
  // Set just before the throw. A test can thus tell "the opening made fewer calls than FailAt"
  // from "the failure happened but did not come out of BeginUpdate".
  bool Failed = false;

  // The comma operator runs Step first, so when the injected failure fires the host's buffer is
  // not touched by that call. The other counted methods keep the same order.
  String GetFileName() override { return Step(), inner_->GetFileName(); }
  bool GetModified() override { return Step(), inner_->GetModified(); }
  void MarkModified() override { Step(), inner_->MarkModified(); }
  void Show() override { Step(), inner_->Show(); }
  std::shared_ptr<IOTAModule> GetModule() override { return Step(), inner_->GetModule(); }
  int AddNotifier(std::shared_ptr<IOTANotifier> n) override { return Step(), inner_->AddNotifier(std::move(n)); }
  // Passed on without Step: taking a notifier off neither uses up a failure number nor throws, so
  // cleanup after an injected failure can go through.
  void RemoveNotifier(int index) override { inner_->RemoveNotifier(index); }
  std::shared_ptr<IOTAEditReader> CreateReader() override {
    Step();
    ++Readers;
    return inner_->CreateReader();
  }
  std::shared_ptr<IOTAEditWriter> CreateUndoableWriter() override { return Step(), inner_->CreateUndoableWriter(); }
  int GetEditViewCount() override { return Step(), inner_->GetEditViewCount(); }
  std::shared_ptr<IOTAEditView> GetEditView(int index) override { return Step(), inner_->GetEditView(index); }
  int GetLinesInBuffer() override { return Step(), inner_->GetLinesInBuffer(); }
  std::shared_ptr<IOTAEditView> GetTopView() override { return Step(), inner_->GetTopView(); }
  std::shared_ptr<IOTABufferOptions> GetBufferOptions() override { return Step(), inner_->GetBufferOptions(); }
  bool IsReadOnly() override { return Step(), inner_->IsReadOnly(); }
  void SetIsReadOnly(bool value) override { Step(), inner_->SetIsReadOnly(value); }
  long long GetInitialDate() override { return Step(), inner_->GetInitialDate(); }

 private:
  // Equality, not "at least", makes the failure a single one. With FailAt 3, calls 1 and 2 pass,
  // call 3 throws and call 4 passes again, so the synchronizer can still use the buffer while it
  // resets.
  void Step() {
    if (++Calls == FailAt) {
      Failed = true;
      throw Exception(u"injected failure");
    }
  }
  std::shared_ptr<IOTAEditBuffer> inner_;
};

// The synchronizer under test with its virtual hooks opened to the tests. An empty Target or
// Supported falls back to the base class; an empty OutOfSync answers false without asking the base
// class.
class TTestSynchronizer : public TIDEEditSynchronizer {
 public:
  std::shared_ptr<IOTAEditBuffer> Target;
  std::function<bool()> OutOfSync;
  std::function<bool(const String&)> Supported;
  int AfterEditCalls = 0;
  std::function<void()> OnAfterEdit;

  std::shared_ptr<IOTAEditBuffer> FindEditBuffer() override {
    return Target ? Target : TIDEEditSynchronizer::FindEditBuffer();
  }
  bool IsOutOfSync() override { return OutOfSync ? OutOfSync() : false; }
  bool IsSupportedFile(const String& fileName) override {
    return Supported ? Supported(fileName) : TIDEEditSynchronizer::IsSupportedFile(fileName);
  }
  void AfterEdit() override {
    ++AfterEditCalls;
    if (OnAfterEdit) OnAfterEdit();
  }
};

// Expected lines are split by a TStringList, so a final line break adds no empty row: "a\nb\n"
// gives two rows, the same as "a\nb". A missing last break therefore shows up in comparisons of
// the buffer text, not in comparisons of rows.
std::vector<String> Rows(const std::string& text) {
  std::vector<String> rows;
  TStringList list;
  list.SetText(FromUtf8(text));
  for (int i = 0; i < list.Count(); ++i) rows.push_back(list.Get(i));
  return rows;
}

// Copies the rows, so the result stays valid when the synchronizer changes or empties its list. A
// null list gives an empty vector.
std::vector<String> ListOf(TStrings* lines) {
  std::vector<String> out;
  for (int i = 0; lines && i < lines->Count(); ++i) out.push_back(lines->Get(i));
  return out;
}

// The caller owns the list. In a call such as InsertLines(1, *Lines({...})) the temporary lives
// until the end of that statement, long enough for the call to read it.
std::unique_ptr<TStringList> Lines(std::initializer_list<String> lines) {
  auto list = std::make_unique<TStringList>();
  for (const String& s : lines) list->Add(s);
  return list;
}

// Members are destroyed in reverse order, so the synchronizer goes before the fixture's own
// reference to the buffer.
class IdeEditSynchronizerTest : public IdeHostFixture {
 protected:
  IdeEditSynchronizerTest() {
    // Support is decided by the file extension alone, which keeps these tests independent of the
    // global parsers registry.
    sync_.Supported = [](const String& name) { return EndsText(u".pas", name); };
    // Many tests read UndoState or call UndoLastEdit, so recording is switched on for the whole
    // fixture.
    sync_.UndoRecording = true;
  }
  // A fresh file each time (the host hands out the open module of a name).
  std::shared_ptr<host::THostEditBuffer> OpenUnit(const std::string& text, const std::string& name = "a.pas") {
    // The counter goes in front, so the extension that the Supported hook looks at survives: the
    // first default unit is "f1_a.pas", and a later "notes.txt" still ends with that name.
    buffer_ = Open("f" + std::to_string(++files_) + "_" + name, text);
    // A test that wants a probe or another buffer in between must set Target again after this
    // call.
    sync_.Target = buffer_;
    return buffer_;
  }

  std::shared_ptr<host::THostEditBuffer> buffer_;
  TTestSynchronizer sync_;
  int files_ = 0;
};

TEST_F(IdeEditSynchronizerTest, NestedLevelsReadOnceAndTheTransactionIsOneUndoStepMirroredInTheLines) {
  OpenUnit("unit a;\r\n// caf\xc3\xa9 \xe2\x82\xac\r\nbegin\r\nend.\r\n");
  auto probe = std::make_shared<TProbeBuffer>(buffer_);
  sync_.Target = probe;
  // The first argument opens the transaction for reading, the second forces a file open that no
  // parser supports. The nested calls below pass other values and still get the same list.
  TStrings* lines = sync_.BeginUpdate(false, false);
  EXPECT_EQ(sync_.BeginUpdate(false, false), lines);
  EXPECT_EQ(sync_.BeginUpdate(true, true), lines);
  EXPECT_EQ(probe->Readers, 1);
  EXPECT_EQ(ListOf(lines), Rows(buffer_->Text()));
  // Kept as a pointer to compare identity later: the nested levels must go on using this very
  // state.
  const TEditorUndoState* state = sync_.UndoState();
  ASSERT_NE(state, nullptr);

  const int steps = buffer_->UndoCount();
  sync_.InsertLines(1, *Lines({u"uses x;", u""}));
  sync_.DeleteLines(4, 1);
  EXPECT_EQ(probe->Readers, 1);
  sync_.InsertText(3, 7, u"\u00fc");  // behind "é"
  const std::string expected = "unit a;\r\nuses x;\r\n\r\n// caf\xc3\xa9\xc3\xbc \xe2\x82\xac\r\nend.\r\n";
  // The buffer waits for the end of the transaction; the lines do not.
  EXPECT_EQ(buffer_->UndoCount(), steps);
  EXPECT_EQ(ListOf(lines), Rows(expected));
  // Three edits have run by now, yet the hook has been called once.
  EXPECT_EQ(sync_.AfterEditCalls, 1);
  // Three levels are open. These two calls close the inner ones and must not write; the third
  // EndUpdate below brings the edits to the buffer.
  sync_.EndUpdate();
  sync_.EndUpdate();
  EXPECT_TRUE(sync_.IsUpdating());
  EXPECT_EQ(buffer_->UndoCount(), steps);
  EXPECT_EQ(sync_.UndoState(), state);  // inner levels make no second state
  sync_.EndUpdate();
  EXPECT_FALSE(sync_.IsUpdating());
  EXPECT_EQ(buffer_->Text(), expected);
  EXPECT_EQ(buffer_->UndoCount(), steps + 1);
  // The list is emptied when the outermost level closes, so rows needed later have to be copied
  // before that.
  EXPECT_EQ(sync_.Lines()->Count(), 0);
  EXPECT_TRUE(sync_.CanUndoLastEdit());
  // Without an open level EndUpdate does nothing.
  sync_.EndUpdate();
  EXPECT_EQ(sync_.Depth(), 0);
  EXPECT_TRUE(sync_.CanUndoLastEdit());
}

TEST_F(IdeEditSynchronizerTest, OutermostChecksRefuseAndLeaveTheSynchronizerIdle) {
  // No buffer.
  sync_.Target = nullptr;
  EXPECT_THROW(sync_.BeginUpdate(false, false), EAbort);
  EXPECT_FALSE(sync_.IsUpdating());

  // A file no parser supports opens only when forced; the refusal names it.
  OpenUnit("some notes\n", "notes.txt");
  try {
    sync_.BeginUpdate(false, false);
    ADD_FAILURE() << "no exception";
  } catch (const EQoToolsException& e) {
    EXPECT_EQ(e.Message(), Format(kNoParserForFile, {buffer_->GetFileName()}));
    EXPECT_TRUE(e.Message().ends_with(u"notes.txt")) << ToUtf8(e.Message());
  }
  EXPECT_EQ(sync_.Depth(), 0);
  EXPECT_EQ(ListOf(sync_.BeginUpdate(false, true)), (std::vector<String>{u"some notes"}));
  sync_.EndUpdate();

  // Out of sync: the note, then the silent abort.
  OpenUnit("unit a;\n");
  // The raw pointer is for reading the texts; the unique_ptr passed on the next line hands
  // ownership to SetMessageServer. The texts must be read before the previous server is put back,
  // because the capturing one is destroyed then.
  auto* messages = new TCapturingMessageServer;
  auto previous = SetMessageServer(std::unique_ptr<TQorMessageServer>(messages));
  sync_.OutOfSync = [] { return true; };
  // Opened for reading here, so the check is shown to hold for transactions that do not mean to
  // write.
  EXPECT_THROW(sync_.BeginUpdate(true, false), EAbort);
  EXPECT_EQ(messages->Texts(), (std::vector<String>{kNotInSync}));
  EXPECT_EQ(sync_.Depth(), 0);
  SetMessageServer(std::move(previous));
  sync_.OutOfSync = nullptr;

  // A #0: its line and column (in characters) in the message.
  const char withNul[] = "unit a;\n\xe2\x82\xac\xc3\xa4x\0y\nend.\n";
  // The explicit length keeps the text behind the embedded zero, where a plain C string conversion
  // would stop. The subtracted 1 is the terminator that the compiler adds to the literal.
  OpenUnit(std::string(withNul, sizeof withNul - 1));
  try {
    sync_.BeginUpdate(true, false);
    FAIL() << "no exception";
  } catch (const EQoToolsException& e) {
    EXPECT_EQ(e.Message(), u"Qor cannot edit source.\rDelphi Editor Buffer contains bad #0 character in line 2 : 4.");
  }
  EXPECT_EQ(sync_.Depth(), 0);
  EXPECT_EQ(sync_.Lines()->Count(), 0);
}

TEST_F(IdeEditSynchronizerTest, SupportedFilesComeFromTheParsersRegistry) {
  InitModuleExplorerRegistry();
  RegisterDelphiExplorer();
  RegisterCSharpExplorer();
  // A plain synchronizer, because sync_ would answer from the fixture's Supported hook and not
  // from the registry.
  TIDEEditSynchronizer plain;
  EXPECT_TRUE(plain.IsSupportedFile(u"/p/Unit1.pas"));
  EXPECT_TRUE(plain.IsSupportedFile(u"/p/Form1.cs"));
  EXPECT_FALSE(plain.IsSupportedFile(u"/p/readme.txt"));
  DoneModuleExplorerRegistry();
  // The registry is shared state that is looked up at the time of the call: the same object that
  // accepted the unit above refuses it once the registry is gone.
  EXPECT_FALSE(plain.IsSupportedFile(u"/p/Unit1.pas"));
}

TEST_F(IdeEditSynchronizerTest, AReadOnlyBufferAsksBeforeAWriteTransactionOnly) {
  struct Case {
    TModalResult answer;
    bool opens;
  };
  // No counts as a refusal just like Cancel; of these three answers OK alone opens the
  // transaction.
  for (const Case c : {Case{mrCancel, false}, Case{mrNo, false}, Case{mrOk, true}}) {
    OpenUnit("unit a;\n");
    buffer_->SetIsReadOnly(true);
    std::vector<String> asked;
    QuestionHandlerScope scope([&](TDialogRequest& request) {
      asked.push_back(request.text);
      return c.answer;
    });
    // Opening for reading must pass without a question even though the buffer is read only; asked
    // is checked while it is still empty, before the write transaction follows.
    sync_.BeginUpdate(true, false);
    EXPECT_EQ(sync_.UndoState(), nullptr);  // a read-only transaction keeps none
    sync_.EndUpdate();
    EXPECT_TRUE(asked.empty());
    if (c.opens) {
      sync_.BeginUpdate(false, false);
      // OK does more than let this transaction through: the read-only flag of the buffer itself is
      // cleared.
      EXPECT_FALSE(buffer_->IsReadOnly());
      sync_.InsertLines(1, *Lines({u"end."}));
      sync_.EndUpdate();
      EXPECT_EQ(buffer_->Text(), "unit a;\nend.\n");
    } else {
      EXPECT_THROW(sync_.BeginUpdate(false, false), EAbort);
      EXPECT_TRUE(buffer_->IsReadOnly());
      EXPECT_FALSE(sync_.IsUpdating());
    }
    // Checked for both outcomes: the question came exactly once over the two transactions.
    EXPECT_EQ(asked, (std::vector<String>{kReadOnlyQuestion}));
  }
}

// A transaction opened for reading that writes after all: each kind of
// change asks the read-only question before it writes; Cancel writes
// nothing and leaves the buffer read only, OK writes once and asks no more.
TEST_F(IdeEditSynchronizerTest, AWriteInAReadingTransactionAsksBeforeAReadOnlyBufferChanges) {
  struct Change {
    const char* name;
    std::function<void(TTestSynchronizer&)> apply;
    // The changes run twice to show that the second one asks no more, so this text holds the
    // effect of both runs.
    const char* written;  // after the change ran twice
  };
  const std::vector<Change> changes = {
      {"DeleteLines", [](TTestSynchronizer& s) { s.DeleteLines(1, 1); }, "unit a;\n"},
      {"InsertLines", [](TTestSynchronizer& s) { s.InsertLines(1, *Lines({u"uses b;"})); },
       "unit a;\nuses b;\nuses b;\nend.\n"},
      {"InsertText", [](TTestSynchronizer& s) { s.InsertText(0, 0, u"{x}"); }, "{x}{x}unit a;\nend.\n"},
      {"SetText", [](TTestSynchronizer& s) { s.SetText(u"unit c;\n"); }, "unit c;\n"},
  };
  for (const Change& change : changes) {
    for (const TModalResult answer : {mrCancel, mrOk}) {
      SCOPED_TRACE(std::string(change.name) + (answer == mrOk ? " OK" : " Cancel"));
      OpenUnit("unit a;\nend.\n");
      buffer_->SetIsReadOnly(true);
      std::vector<String> asked;
      QuestionHandlerScope scope([&](TDialogRequest& request) {
        asked.push_back(request.text);
        return answer;
      });
      sync_.BeginUpdate(true, false);
      EXPECT_TRUE(asked.empty());
      if (answer == mrOk) {
        change.apply(sync_);
        change.apply(sync_);
        EXPECT_FALSE(buffer_->IsReadOnly());
      } else {
        // The question is asked inside the change itself, and a refusal leaves it as EAbort. The
        // text is compared right after that.
        EXPECT_THROW(change.apply(sync_), EAbort);
        EXPECT_TRUE(buffer_->IsReadOnly());
        EXPECT_EQ(buffer_->Text(), "unit a;\nend.\n");
      }
      // Closing runs on both paths, and the list of questions is checked after it, so a question
      // asked by the closing itself would be noticed.
      sync_.EndUpdate();
      EXPECT_EQ(asked, (std::vector<String>{kReadOnlyQuestion}));
      if (answer == mrOk) {
        // Compared after EndUpdate, because the edits reach the buffer when the transaction
        // closes.
        EXPECT_EQ(buffer_->Text(), change.written);
      }
    }
  }
}

// Every step of opening a transaction fails once in turn: each time the
// synchronizer is idle afterwards, keeps no undo state, and the next
// transaction reads the buffer as it is now.
TEST_F(IdeEditSynchronizerTest, AFailureAnywhereWhileOpeningResetsTheSynchronizer) {
  OpenUnit("unit a;\nbegin\nend.\n");
  buffer_->SetIsReadOnly(true);
  QuestionHandlerScope scope([](TDialogRequest&) { return mrOk; });
  int failures = 0;
  // The loop has no bound of its own. It moves the failure one call further each round and stops
  // at the first number that the opening no longer reaches.
  for (int failAt = 1;; ++failAt) {
    SCOPED_TRACE(failAt);
    // A previous undo state must go too.
    sync_.Target = buffer_;
    sync_.BeginUpdate(false, false);
    sync_.InsertText(0, 0, u"{x}");
    sync_.EndUpdate();
    ASSERT_TRUE(sync_.CanUndoLastEdit());
    // Set again in each round, so that the question and the clearing of the flag belong to the
    // opening that is being made to fail.
    buffer_->SetIsReadOnly(true);

    // A new probe per round starts its count at zero, so failAt means the same call in the
    // sequence each time.
    auto probe = std::make_shared<TProbeBuffer>(buffer_);
    probe->FailAt = failAt;
    sync_.Target = probe;
    bool threw = false;
    try {
      sync_.BeginUpdate(false, false);
    } catch (const Exception& e) {
      threw = true;
      EXPECT_EQ(e.Message(), u"injected failure");
    }
    if (!threw) {
      // BeginUpdate returned normally, so the failure must not have fired; if it had, an exception
      // was swallowed on the way.
      EXPECT_FALSE(probe->Failed);
      // This last opening succeeded and its transaction is still open. Reset closes it before the
      // loop is left.
      sync_.Reset();
      break;
    }
    ++failures;
    EXPECT_TRUE(probe->Failed);
    EXPECT_FALSE(sync_.IsUpdating());
    EXPECT_EQ(sync_.Depth(), 0);
    EXPECT_EQ(sync_.Lines()->Count(), 0);
    EXPECT_FALSE(sync_.CanUndoLastEdit());
    EXPECT_EQ(sync_.UndoState(), nullptr);

    // The user changes the text; the next transaction works on it.
    buffer_->SetIsReadOnly(false);
    // The number of the round is part of the text, so lines left over from an earlier read cannot
    // pass for the current ones. Deleting that line again further down restores the text for the
    // next round.
    ASSERT_TRUE(buffer_->Change("unit a;\nvar v" + std::to_string(failAt) + ": Integer;\nbegin\nend.\n"));
    sync_.Target = buffer_;
    TStrings* lines = sync_.BeginUpdate(false, false);
    EXPECT_EQ(ListOf(lines), Rows(buffer_->Text()));
    sync_.DeleteLines(1, 1);
    EXPECT_EQ(ListOf(lines), Rows("unit a;\nbegin\nend.\n"));
    sync_.EndUpdate();
    EXPECT_EQ(buffer_->Text(), "unit a;\nbegin\nend.\n");
  }
  // Every call the opening makes to the buffer was a failure point once.
  EXPECT_GE(failures, 6);

  // The same for the hooks and the question.
  const std::vector<std::function<void()>> failing = {
      [&] { sync_.Supported = [](const String&) -> bool { throw Exception(u"injected failure"); }; },
      [&] { sync_.OutOfSync = []() -> bool { throw Exception(u"injected failure"); }; },
      [&] {
        buffer_->SetIsReadOnly(true);
        SetQuestionHandler([](TDialogRequest&) -> TModalResult { throw Exception(u"injected failure"); });
      },
  };
  for (size_t i = 0; i < failing.size(); ++i) {
    SCOPED_TRACE(i);
    // The loop above ended with its probe as the target, so the plain buffer has to be set again.
    sync_.Target = buffer_;
    failing[i]();
    EXPECT_THROW(sync_.BeginUpdate(false, false), Exception);
    EXPECT_FALSE(sync_.IsUpdating());
    EXPECT_EQ(sync_.Lines()->Count(), 0);
    EXPECT_EQ(sync_.UndoState(), nullptr);
    sync_.Supported = [](const String& name) { return EndsText(u".pas", name); };
    sync_.OutOfSync = nullptr;
    SetQuestionHandler([](TDialogRequest&) { return mrOk; });
    buffer_->SetIsReadOnly(false);
    // A new text between failure and reopening shows that the buffer is read again and no old
    // lines are kept.
    ASSERT_TRUE(buffer_->Change("unit b;\n"));
    EXPECT_EQ(ListOf(sync_.BeginUpdate(false, true)), (std::vector<String>{u"unit b;"}));
    sync_.EndUpdate();
    ASSERT_TRUE(buffer_->Change("unit a;\nbegin\nend.\n"));
  }
}

TEST_F(IdeEditSynchronizerTest, DeletionsAndInsertionsAtAndPastTheEnd) {
  struct Case {
    const char* text;
    std::function<void(TIDEEditSynchronizer&)> edit;
    const char* expected;
    // Zero stands for an edit that finds nothing to change and must not leave an empty undo step
    // behind.
    int undoSteps;
  };
  // For InsertLines(4) on two lines, index 2 is the end, so two empty lines fill the gap and "x"
  // follows: "a\nb\n" + "\n\n" + "x\n". In the split case, "1\n2\n3" at index 1 of "cd" gives
  // "c1", "2" and "3d".
  const Case cases[] = {
      // Deleting past the end removes what exists.
      {"a\nb\nc\n", [](auto& s) { s.DeleteLines(1, 5); }, "a\n", 1},
      {"a\nb\nc", [](auto& s) { s.DeleteLines(2, 2); }, "a\nb\n", 1},
      {"a\nb\n", [](auto& s) { s.DeleteLines(3, 1); }, "a\nb\n", 0},
      {"a\nb\n", [](auto& s) { s.DeleteLines(0, 2); }, "", 1},
      // Two lines past the end: two breaks first, then the lines there.
      {"a\nb\n", [](auto& s) { s.InsertLines(4, *Lines({u"x"})); }, "a\nb\n\n\nx\n", 1},
      {"a\r\nb",
       [](auto& s) {
         // The last line "b" has no break, so it gets one first. Index 3 is one past the end,
         // which adds one empty line before "x" and "y". The breaks are "\r\n" like those of the
         // text.
         s.InsertLines(3, *Lines({u"x", u"y"}));
       },
       "a\r\nb\r\n\r\nx\r\ny\r\n", 1},
      {"a\nb\n", [](auto& s) { s.InsertLines(2, *Lines({u"x"})); }, "a\nb\nx\n", 1},
      // A text past the last line becomes new last lines.
      {"a\nb\n", [](auto& s) { s.InsertText(7, 3, u"x"); }, "a\nb\nx\n", 1},
      {"a\nb", [](auto& s) { s.InsertText(2, 0, u"x\ny\n"); }, "a\nb\nx\ny\n", 1},
      {"a\nb\n", [](auto& s) { s.InsertText(-1, 0, u"x"); }, "a\nb\n", 0},
      // A character index past the line's end is its end; text with breaks
      // splits the line.
      {"ab\ncd\n", [](auto& s) { s.InsertText(0, 9, u"!"); }, "ab!\ncd\n", 1},
      {"ab\ncd\n", [](auto& s) { s.InsertText(1, 1, u"1\n2\n3"); }, "ab\nc1\n2\n3d\n", 1},
      {"ab\ncd\n", [](auto& s) { s.SetText(u"z\r\nw"); }, "z\r\nw", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    OpenUnit(c.text);
    const int steps = buffer_->UndoCount();
    TStrings* lines = sync_.BeginUpdate(false, false);
    c.edit(sync_);
    // The lines follow at once; the buffer gets the transaction at its end,
    // as one undo step.
    EXPECT_EQ(ListOf(lines), Rows(c.expected));
    EXPECT_EQ(buffer_->Text(), c.text);
    sync_.EndUpdate();
    EXPECT_EQ(buffer_->Text(), c.expected);
    EXPECT_EQ(buffer_->UndoCount() - steps, c.undoSteps);
  }
}

TEST_F(IdeEditSynchronizerTest, AnInsertionTooFarPastTheEndIsRefusedBeforeAnythingIsWritten) {
  // The text has two lines, and index 4 is still accepted in the test above. Index 6 is four past
  // the end and is refused, as is -1, where InsertText with line -1 quietly does nothing.
  for (int index : {6, -1}) {
    SCOPED_TRACE(index);
    OpenUnit("a\nb\n");
    const int steps = buffer_->UndoCount();
    TStrings* lines = sync_.BeginUpdate(false, false);
    try {
      sync_.InsertLines(index, *Lines({u"x"}));
      FAIL() << "no exception";
    } catch (const EQoToolsException& e) {
      EXPECT_EQ(e.Message(), kUnableToSynchronize);
    }
    EXPECT_EQ(buffer_->Text(), "a\nb\n");
    EXPECT_EQ(buffer_->UndoCount(), steps);
    // The lines must not have changed either, otherwise they and the buffer would differ for the
    // rest of the open transaction.
    EXPECT_EQ(ListOf(lines), Rows(buffer_->Text()));
    sync_.EndUpdate();
  }
}

TEST_F(IdeEditSynchronizerTest, ASelectionIsReplacedByItsByteRangeWhateverPositionIsPassed) {
  // "é" 2 bytes, "€" 3, "😀" 4 (two code units).
  const std::string text = "unit a;\n// caf\xc3\xa9 \xe2\x82\xac\xf0\x9f\x98\x80 z\nend.\n";
  struct Case {
    // In the order left, top, right, bottom, that is first index, first line, last index, last
    // line, counted from 0.
    TRect selection;  // character indexes
    TOTABlockType style;
    const char* insert;
    const char* expected;
  };
  const Case cases[] = {
      {{6, 1, 11, 1}, btNonInclusive, "X", "unit a;\n// cafX z\nend.\n"},
      {{6, 1, 9, 1}, btInclusive, "X", "unit a;\n// cafX z\nend.\n"},
      {{7, 1, 2, 2}, btNonInclusive, "\xc3\xb6\n", "unit a;\n// caf\xc3\xa9\xc3\xb6\nd.\n"},
      {{0, 1, 3, 1}, btLine, "-\n", "unit a;\n-\nend.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.insert);
    OpenUnit(text);
    TStrings* lines = sync_.BeginUpdate(false, false);
    TIDEViewInterface view(View(buffer_));
    ASSERT_TRUE(view.SelectRange(c.selection));
    View(buffer_)->GetBlock()->SetStyle(c.style);
    const int steps = buffer_->UndoCount();
    sync_.InsertText(0, 0, FromUtf8(c.insert));
    EXPECT_EQ(ListOf(lines), Rows(c.expected));
    sync_.EndUpdate();
    EXPECT_EQ(buffer_->Text(), c.expected);
    EXPECT_EQ(buffer_->UndoCount(), steps + 1);
  }
}

TEST_F(IdeEditSynchronizerTest, TheCaretKeepsItsPlaceInTheText) {
  struct Case {
    int caretLine, caretIndex;  // before
    int line, index;            // the insertion
    const char* insert;
    int expectedLine, expectedIndex;
  };
  const Case cases[] = {
      {1, 3, 1, 3, "\xe2\x82\xac\xe2\x82\xac", 1, 5},  // at the point: behind the text
      {1, 5, 1, 3, "ab\ncd", 2, 4},                    // after it, across a break
      {1, 1, 1, 3, "ab\ncd", 1, 1},                    // before it: stays
      {2, 2, 1, 3, "ab\ncd", 3, 2},                    // a later line moves down
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.insert);
    OpenUnit("unit a;\n\xc3\xa9\xc3\xa9\xc3\xa9xyz\nend.\n");
    TIDEViewInterface view(View(buffer_));
    // The caret is placed before the transaction opens and read after it has closed, so the result
    // includes the write to the buffer.
    view.GotoPos(c.caretLine, c.caretIndex);
    sync_.BeginUpdate(false, false);
    sync_.InsertText(c.line, c.index, FromUtf8(c.insert));
    sync_.EndUpdate();
    int line = -1, index = -1;
    ASSERT_TRUE(view.GetCursorPos(line, index));
    EXPECT_EQ(line, c.expectedLine);
    EXPECT_EQ(index, c.expectedIndex);
  }
}

TEST_F(IdeEditSynchronizerTest, UndoLastRestoresTextCaretAndSelectionOnce) {
  OpenUnit("unit a;\n// \xc3\xa9t\xc3\xa9\nbegin\nend.\n");
  TIDEViewInterface view(View(buffer_));
  ASSERT_TRUE(view.SelectRange(TRect{1, 1, 3, 1}));
  View(buffer_)->SetTopPos(TOTAEditPos{1, 2});
  const std::string before = buffer_->Text();
  sync_.BeginUpdate(false, false);
  sync_.DeleteLines(2, 1);
  sync_.InsertLines(0, *Lines({u"{ \u20ac }"}));
  EXPECT_THROW(sync_.UndoLastEdit(), EInvalidOperation);  // not during a transaction
  sync_.EndUpdate();
  // Selection, caret and scroll position are all moved away, so that finding them as before the
  // edit proves that the undo brought them back.
  View(buffer_)->GetBlock()->Reset();
  view.GotoPos(0, 0);
  View(buffer_)->SetTopPos(TOTAEditPos{1, 1});
  ASSERT_TRUE(sync_.CanUndoLastEdit());
  const int steps = buffer_->UndoCount();
  sync_.UndoLastEdit();
  EXPECT_EQ(buffer_->Text(), before);
  // Undoing is itself a change of the buffer: it adds one undo step and takes none off the host's
  // list.
  EXPECT_EQ(buffer_->UndoCount(), steps + 1);
  TRect selection{};
  EXPECT_TRUE(view.GetSelection(selection));
  EXPECT_EQ(selection, (TRect{1, 1, 3, 1}));
  EXPECT_EQ(View(buffer_)->GetTopPos(), (TOTAEditPos{1, 2}));
  EXPECT_FALSE(sync_.CanUndoLastEdit());
  // The state is used up by one undo. The refusal has another type than the one during a
  // transaction above, so callers can tell the two apart.
  EXPECT_THROW(sync_.UndoLastEdit(), EQoToolsException);

  // Without a selection the caret comes back.
  View(buffer_)->GetBlock()->Reset();
  view.GotoPos(1, 4);
  sync_.BeginUpdate(false, false);
  sync_.InsertText(3, 0, u"x");
  sync_.EndUpdate();
  view.GotoPos(0, 0);
  sync_.UndoLastEdit();
  int line = -1, index = -1;
  ASSERT_TRUE(view.GetCursorPos(line, index));
  EXPECT_EQ(line, 1);
  EXPECT_EQ(index, 4);
  EXPECT_EQ(buffer_->Text(), before);
}

TEST_F(IdeEditSynchronizerTest, ALaterChangeOrRenameClearsTheUndoStateAndAClosedModuleDropsIt) {
  struct Case {
    const char* what;
    std::function<void()> act;
  };
  // The actions capture the fixture and not a buffer, so they work on the unit that OpenUnit sets
  // for their round. A failing ASSERT in them leaves the lambda, not the test.
  const Case cases[] = {
      {"typing", [this] { ASSERT_TRUE(buffer_->Change(buffer_->Text() + "x")); }},
      {"rename", [this] { ASSERT_TRUE(host_->RenameModule(buffer_->Module(), u"b.pas")); }},
      {"close", [this] { ASSERT_TRUE(buffer_->Module()->CloseModule(true)); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    OpenUnit("unit a;\nend.\n");
    sync_.BeginUpdate(false, false);
    sync_.InsertText(0, 0, u"{}");
    // This answers true while the transaction is still open, although UndoLastEdit itself refuses
    // until it is closed.
    EXPECT_TRUE(sync_.CanUndoLastEdit());
    sync_.EndUpdate();
    ASSERT_TRUE(sync_.CanUndoLastEdit());
    ASSERT_TRUE(sync_.UndoState()->Watching());
    c.act();
    EXPECT_FALSE(sync_.CanUndoLastEdit());
    // The state object outlives the event and can still be asked, but it no longer watches the
    // module.
    EXPECT_FALSE(sync_.UndoState()->Watching());
    EXPECT_THROW(sync_.UndoLastEdit(), EQoToolsException);
  }
}

TEST_F(IdeEditSynchronizerTest, UndoLastRefusesAnotherBufferAndAChangedTextWithAMessage) {
  OpenUnit("unit a;\nend.\n");
  const auto a = buffer_;
  sync_.BeginUpdate(false, false);
  sync_.InsertText(0, 0, u"{}");
  sync_.EndUpdate();
  const std::string after = a->Text();

  // Another buffer is on top.
  const auto b = Open("b.pas", "unit b;\nend.\n");
  sync_.Target = b;
  try {
    sync_.UndoLastEdit();
    FAIL() << "no exception";
  } catch (const EQoToolsException& e) {
    EXPECT_EQ(e.Message(), Format(kUndoOtherBuffer, {a->GetFileName(), b->GetFileName()}));
  }
  EXPECT_EQ(a->Text(), after);
  EXPECT_EQ(b->Text(), "unit b;\nend.\n");
  // A refusal because of the wrong buffer keeps the state, so the edit can still be undone once
  // its own buffer is the target again.
  EXPECT_TRUE(sync_.CanUndoLastEdit());

  // No edit left to undo: it says so.
  const auto messageOf = [this] {
    try {
      sync_.UndoLastEdit();
    } catch (const EAbort&) {
      return std::string("<abort>");
    } catch (const EQoToolsException& e) {
      return ToUtf8(e.Message());
    }
    return std::string("<none>");
  };
  sync_.DiscardUndoState();
  EXPECT_EQ(messageOf(), ToUtf8(kNoLastEdit));

  // A buffer without a module has no watcher: the kept version stops a
  // restore over a change.
  auto loose = std::make_shared<host::THostEditBuffer>(u"/loose/c.pas", "unit c;\n", 0, nullptr);
  loose->OpenView();
  sync_.Target = loose;
  sync_.BeginUpdate(false, false);
  sync_.InsertLines(1, *Lines({u"end."}));
  sync_.EndUpdate();
  ASSERT_TRUE(sync_.CanUndoLastEdit());
  EXPECT_FALSE(sync_.UndoState()->Watching());
  ASSERT_TRUE(loose->Change("unit c;\nend.\n// mine\n"));
  try {
    sync_.UndoLastEdit();
    FAIL() << "no exception";
  } catch (const EQoToolsException& e) {
    EXPECT_EQ(e.Message(), Format(kUndoBufferChanged, {String(u"/loose/c.pas")}));
  }
  EXPECT_EQ(loose->Text(), "unit c;\nend.\n// mine\n");
  // With the text back to what the edit left, the undo is allowed again. What counts is the
  // content, not that changes took place in between.
  ASSERT_TRUE(loose->Change("unit c;\nend.\n"));
  sync_.UndoLastEdit();
  EXPECT_EQ(loose->Text(), "unit c;\n");
  loose->Close();
}

TEST_F(IdeEditSynchronizerTest, AResetAfterWritesLeavesTheTransactionUndoable) {
  OpenUnit("unit a;\nend.\n");
  sync_.BeginUpdate(false, false);
  sync_.InsertLines(1, *Lines({u"uses x;"}));
  // Ends the transaction in place of EndUpdate. The undo state is kept here, whereas a failure
  // while opening drops it.
  sync_.Reset();
  EXPECT_FALSE(sync_.IsUpdating());
  ASSERT_TRUE(sync_.CanUndoLastEdit());
  sync_.UndoLastEdit();
  EXPECT_EQ(buffer_->Text(), "unit a;\nend.\n");
}

TEST_F(IdeEditSynchronizerTest, RefreshBufferWritesTheBufferOverItsFile) {
  OpenUnit("unit a;\r\nend.\r\n");
  sync_.BeginUpdate(false, false);
  sync_.InsertLines(1, *Lines({u"// \u00e9"}));
  // Called while the transaction is open, yet the file must hold the inserted line, with the
  // unit's "\r\n" and with "é" as two UTF-8 bytes.
  sync_.RefreshBuffer();
  sync_.EndUpdate();
  EXPECT_EQ(ReadBytes(ToUtf8(buffer_->GetFileName())), "unit a;\r\n// \xc3\xa9\r\nend.\r\n");
}

// ---- random edits on Free Pascal units ------------------------------------------------

// Text both synchronizers split alike, ending with a line break.
bool Usable(const std::string& bytes) { return SplitsAlikeEverywhere(bytes, 200000) && bytes.back() == '\n'; }

// Looks at the whole text without parsing comments or strings. In UTF-8, bytes from 0x80 up belong
// to multi-byte characters; the cast is needed because char may be signed, which would make such
// bytes negative.
bool HasMultiByteInCommentOrString(const std::string& bytes) {
  return std::any_of(bytes.begin(), bytes.end(), [](char ch) { return static_cast<unsigned char>(ch) >= 0x80; });
}

// A character index of the line that does not split a surrogate pair.
int SafeIndex(const String& line, int index) {
  // An index behind a high surrogate (0xD800 to 0xDBFF) points into the middle of a pair and moves
  // on by one: with a pair at 3 and 4, index 4 becomes 5. The start and the end of the line cannot
  // split a pair.
  index = std::clamp(index, 0, static_cast<int>(line.size()));
  if (index > 0 && index < static_cast<int>(line.size()) && line[static_cast<size_t>(index) - 1] >= 0xD800 &&
      line[static_cast<size_t>(index) - 1] < 0xDC00)
    ++index;
  return index;
}

TEST_F(IdeEditSynchronizerTest, RandomEditsOnFreePascalUnitsMatchTheReferenceByteForByte) {
  const std::string root = FpcSourceDir();
  if (root.empty()) QOR_SKIP_MISSING() << "the Free Pascal sources (fpc-source-3.2.2) are not installed";
  std::vector<std::filesystem::path> files;
  for (const char* folder : {"packages/fcl-base/src", "packages/rtl-objpas/src/inc", "packages/fcl-json/src"}) {
    const auto dir = std::filesystem::path(root) / folder;
    if (!std::filesystem::is_directory(dir)) continue;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
      if (entry.is_regular_file() && (entry.path().extension() == ".pp" || entry.path().extension() == ".pas"))
        files.push_back(entry.path());
  }
  // A directory is listed in no defined order. Sorted paths and the fixed seed below make a
  // failing step repeatable with the same sources.
  std::sort(files.begin(), files.end());
  // None of the pieces holds a line break, so rows made of them stay single lines. They cover
  // characters of 1, 2, 3 and 4 UTF-8 bytes, the last one a surrogate pair.
  const String pieces[] = {u"x", u"caf\u00e9", u"\u20ac", u"\U0001F600", u"{ \u00fc }", u"'\u00e4\u00f6'", u" "};

  std::mt19937 random(4124);
  int used = 0, multiByte = 0;
  for (const auto& path : files) {
    if (used == 12) break;
    const std::string original = ReadBytes(path.string());
    if (!Usable(original)) continue;
    // Files with multi-byte characters first; a few plain ones after them.
    const bool wide = HasMultiByteInCommentOrString(original);
    // Plain units are passed over until six units with multi-byte characters have been used; after
    // that either kind is taken, up to twelve in total.
    if (!wide && multiByte < 6) continue;
    ++used;
    multiByte += wide ? 1 : 0;
    SCOPED_TRACE(path.filename().string());

    const auto ideBuffer = Open("ide_" + path.filename().string(), original);
    const auto refBuffer = Open("ref_" + path.filename().string(), original);
    ASSERT_TRUE(ideBuffer && refBuffer);
    sync_.Target = ideBuffer;
    // The fixture's hook accepts .pas names, but many of these units end with .pp.
    sync_.Supported = [](const String&) { return true; };
    TBufferSynchronizer reference(refBuffer);
    const String brk = original.find("\r\n") != std::string::npos ? u"\r\n" : u"\n";
    const auto randomText = [&](bool breaks) {
      String s;
      const int n = 1 + static_cast<int>(random() % 4);
      for (int i = 0; i < n; ++i) {
        s += pieces[random() % std::size(pieces)];
        if (breaks && random() % 3 == 0) s += brk;
      }
      return s;
    };

    // Every other file commits after each change and compares then; the
    // others make no selection (which commits, as the editor interface
    // reads the view) and come to the buffer as one undo step at the end.
    const bool perStep = used % 2 == 1;
    const int firstStep = ideBuffer->UndoCount();
    TStrings* lines = sync_.BeginUpdate(false, false);
    TStrings* refLines = reference.BeginUpdate(false, false);
    for (int step = 0; step < 60; ++step) {
      SCOPED_TRACE("step " + std::to_string(step));
      const int n = lines->Count();
      // Also protects the draws below, which divide by n.
      ASSERT_GT(n, 0);
      // The selection case is number 3, so it can be drawn just in the files that commit after
      // each change.
      const int op = static_cast<int>(random() % (perStep ? 4 : 3));
      const int steps = ideBuffer->UndoCount();
      int expectedSteps = 1;
      switch (op) {
        case 0: {
          // The range includes n itself, the place behind the last line, so deleting nothing and
          // appending at the end are drawn as well.
          const int index = static_cast<int>(random() % static_cast<unsigned>(n + 1));
          const int count = 1 + static_cast<int>(random() % 3);
          if (index == n) expectedSteps = 0;  // nothing there to delete
          sync_.DeleteLines(index, count);
          reference.DeleteLines(index, count);
          break;
        }
        case 1: {
          const int index = static_cast<int>(random() % static_cast<unsigned>(n + 1));
          TStringList add;
          for (int i = 0, k = 1 + static_cast<int>(random() % 3); i < k; ++i) add.Add(randomText(false));
          sync_.InsertLines(index, add);
          reference.InsertLines(index, add);
          break;
        }
        case 2: {
          const int line = static_cast<int>(random() % static_cast<unsigned>(n));
          const int index = SafeIndex(lines->Get(line), static_cast<int>(random() % 60));
          const String text = randomText(true);
          sync_.InsertText(line, index, text);
          reference.InsertText(line, index, text);
          break;
        }
        default: {
          // A selection of up to three lines replaced.
          const int l1 = static_cast<int>(random() % static_cast<unsigned>(n));
          const int l2 = std::min(n - 1, l1 + static_cast<int>(random() % 3));
          int c1 = SafeIndex(lines->Get(l1), static_cast<int>(random() % 40));
          int c2 = SafeIndex(lines->Get(l2), static_cast<int>(random() % 40));
          if (l1 == l2 && c2 < c1) std::swap(c1, c2);
          // An empty range is widened by one character, or by two units for a pair. At the end of
          // a line it stays empty, and SelectRange is expected to refuse it.
          if (l1 == l2 && c1 == c2) c2 = SafeIndex(lines->Get(l2), c2 + 1);
          const String text = randomText(true);
          TIDEViewInterface view(View(ideBuffer));
          const bool selected = view.SelectRange(TRect{c1, l1, c2, l2});
          if (!selected) {
            // An empty line and an empty range: a plain insertion.
            sync_.InsertText(l1, c1, text);
            reference.InsertText(l1, c1, text);
            break;
          }
          // The line passed is random on purpose: the selection decides where the text goes.
          sync_.InsertText(static_cast<int>(random() % static_cast<unsigned>(n)), 0, text);
          // Without this the next insertion would replace whatever is still selected.
          View(ideBuffer)->GetBlock()->Reset();
          // The reference gets the replacement as whole lines: head of the first line, new text,
          // tail of the last. They are read from refLines because lines already holds the result
          // of the insertion above.
          const String joined = refLines->Get(l1).substr(0, static_cast<size_t>(c1)) + text +
                                refLines->Get(l2).substr(static_cast<size_t>(c2));
          TStringList replacement;
          replacement.SetText(joined);
          // SetText gives no row for what follows a final break, and none for an empty text. "x"
          // plus a break would yield one row where the edit leaves two lines, so the empty one is
          // added by hand.
          if (joined.empty() || joined.ends_with(brk)) replacement.Add(String());
          reference.DeleteLines(l1, l2 - l1 + 1);
          reference.InsertLines(l1, replacement);
          break;
        }
      }
      ASSERT_EQ(ListOf(lines), ListOf(refLines));
      if (!perStep) continue;
      // Writes the edits made so far while the transaction stays open, which makes buffer and undo
      // count comparable after a single change.
      sync_.CommitPending();
      ASSERT_EQ(ideBuffer->Text(), refBuffer->Text()) << "op " << op;
      ASSERT_EQ(ListOf(lines), Rows(ideBuffer->Text()));
      ASSERT_EQ(ideBuffer->UndoCount() - steps, expectedSteps);
    }
    if (!perStep) {
      // After 60 edits the buffer must still hold the original text, since nothing in these files
      // forced an early commit.
      EXPECT_EQ(ideBuffer->Text(), original);
    }
    sync_.EndUpdate();
    reference.EndUpdate();
    EXPECT_EQ(ideBuffer->Text(), refBuffer->Text());
    if (!perStep) {
      EXPECT_EQ(ideBuffer->UndoCount() - firstStep, 1);
    }
  }
  // An empty selection of files would run no edit at all and must not count as a pass.
  ASSERT_GT(used, 0) << "no usable Free Pascal unit";
  EXPECT_GT(multiByte, 0);
}

}  // namespace
}  // namespace qor::test
