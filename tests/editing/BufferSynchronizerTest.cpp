// The reference synchronizer over a host edit buffer: the checks of the
// outermost level, write-through with one host undo step per write, the
// line-break rules, the hooks, and Undo Last bound to its buffer and version.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "editing/core/HostEditorSync.h"
#include "editing/core/ModuleEditor.h"
#include "editing/views/BufferSynchronizer.h"
#include "foundation/core/MessageServer.h"
#include "foundation/core/QoExceptions.h"
#include "foundation/core/UserQuestions.h"
#include "platform/rtl/text/String.h"
#include "tests/editing/EditingFixture.h"

namespace qor {
namespace {

using host::THostEditBuffer;

std::unique_ptr<TStringList> Lines(const std::vector<String>& lines) {
  auto list = std::make_unique<TStringList>();
  list->AddStrings(lines);
  return list;
}

class BufferSynchronizerTest : public test::EditingTest {
 protected:
  void Open(const std::string& text, const std::string& name = "/src/unit1.pas") {
    buffer_ = NewBuffer(name, text);
    sync_ = std::make_unique<TBufferSynchronizer>(buffer_);
  }
  std::shared_ptr<THostEditBuffer> buffer_;
  std::unique_ptr<TBufferSynchronizer> sync_;
};

TEST_F(BufferSynchronizerTest, LoadsTheRowsAndWritesThroughOneUndoStepPerWrite) {
  Open("unit U;\r\ninterface\r\nimplementation\r\nend.\r\n");
  TStrings* lines = sync_->BeginUpdate(false, false);
  ASSERT_NE(lines, nullptr);
  EXPECT_EQ(lines->ToVector(), (std::vector<String>{u"unit U;", u"interface", u"implementation", u"end."}));
  const auto two = Lines({u"uses Classes;", u""});
  sync_->InsertLines(2, *two);
  EXPECT_EQ(buffer_->Text(), "unit U;\r\ninterface\r\nuses Classes;\r\n\r\nimplementation\r\nend.\r\n");
  EXPECT_EQ(buffer_->UndoCount(), 1);
  sync_->DeleteLines(3, 1);
  EXPECT_EQ(buffer_->Text(), "unit U;\r\ninterface\r\nuses Classes;\r\nimplementation\r\nend.\r\n");
  EXPECT_EQ(buffer_->UndoCount(), 2);
  sync_->InsertText(2, 4, u" SysUtils,");
  EXPECT_EQ(buffer_->Text(), "unit U;\r\ninterface\r\nuses SysUtils, Classes;\r\nimplementation\r\nend.\r\n");
  EXPECT_EQ(buffer_->UndoCount(), 3);
  EXPECT_EQ(lines->Get(2), u"uses SysUtils, Classes;");
  sync_->EndUpdate();
  EXPECT_FALSE(sync_->IsUpdating());
  EXPECT_EQ(sync_->Lines()->Count(), 0);
  // Every write is one host step: three undos give the original bytes.
  ASSERT_TRUE(buffer_->Undo());
  ASSERT_TRUE(buffer_->Undo());
  ASSERT_TRUE(buffer_->Undo());
  EXPECT_EQ(buffer_->Text(), "unit U;\r\ninterface\r\nimplementation\r\nend.\r\n");
}

TEST_F(BufferSynchronizerTest, LinesStayEqualToTheRowsWithAnyBreakStyle) {
  struct Case {
    std::string text;
    int deleteAt, deleteCount;
    int insertAt;
    std::string expected;
  };
  const Case cases[] = {
      // LF text with a final break
      {"a\nb\nc\n", 1, 1, 2, "a\nc\nX\nY\n"},
      // no final break: none is added when lines are appended ...
      {"a\nb\nc", 1, 1, 2, "a\nc\nX\nY"},
      // ... nor kept when the last lines go
      {"a\nb\nc", 2, 5, 0, "X\nY\na\nb"},
      {"a\r\nb\r\nc", 1, 2, 1, "a\r\nX\r\nY"},
      // deleting everything, then writing again
      {"a\nb", 0, 2, 0, "X\nY"},
      {"a\nb\n", 0, 9, 0, "X\nY\n"},
      {"", 0, 1, 0, "X\nY\n"},
      // mixed breaks: what is written uses CR LF
      {"a\r\nb\nc\n", 1, 1, 1, "a\r\nX\r\nY\r\nc\n"},
      // UTF-8 text
      {"\xc3\xa4\xc3\xb6\n\xe2\x82\xac\n", 0, 1, 1, "\xe2\x82\xac\nX\nY\n"},
  };
  for (const Case& c : cases) {
    Open(c.text);
    TStrings* lines = sync_->BeginUpdate(false, false);
    sync_->DeleteLines(c.deleteAt, c.deleteCount);
    sync_->InsertLines(c.insertAt, *Lines({u"X", u"Y"}));
    EXPECT_EQ(buffer_->Text(), c.expected) << c.text;
    // The list is what a fresh load of the text gives.
    const std::vector<String> written = lines->ToVector();
    sync_->EndUpdate();
    const std::vector<String> reloaded = sync_->BeginUpdate(true, false)->ToVector();
    sync_->EndUpdate();
    EXPECT_EQ(written, reloaded) << c.text;
  }
}

TEST_F(BufferSynchronizerTest, EveryTransactionSeesTheBufferAsItIsNow) {
  Open("a\nb\n");
  TStrings* lines = sync_->BeginUpdate(false, false);
  sync_->InsertLines(1, *Lines({u"x"}));
  sync_->EndUpdate();
  // Unchanged since: the same lines.
  EXPECT_EQ(sync_->BeginUpdate(true, false)->ToVector(), (std::vector<String>{u"a", u"x", u"b"}));
  sync_->EndUpdate();
  // Typed in between: loaded again.
  ASSERT_TRUE(buffer_->Change("typed\na\nx\nb\n"));
  lines = sync_->BeginUpdate(false, false);
  EXPECT_EQ(lines->ToVector(), (std::vector<String>{u"typed", u"a", u"x", u"b"}));
  // The list handed out stays the same object while the transaction runs,
  // also when the whole text is replaced.
  sync_->SetText(u"a\nx\nb\n");
  EXPECT_EQ(sync_->Lines(), lines);
  EXPECT_EQ(lines->ToVector(), (std::vector<String>{u"a", u"x", u"b"}));
  sync_->EndUpdate();
  // Another buffer with the same text is read too.
  const auto other = NewBuffer("/src/other.pas", "a\nx\nb\n");
  sync_->SetBuffer(other);
  ASSERT_TRUE(other->Change("other\n"));
  EXPECT_EQ(sync_->BeginUpdate(true, false)->ToVector(), (std::vector<String>{u"other"}));
  sync_->EndUpdate();
}

TEST_F(BufferSynchronizerTest, InsertTextPlacementMatchesTheStringSynchronizer) {
  struct Case {
    int line;
    int charIndex;
    String text;
  };
  const Case cases[] = {{0, 0, u"XY"}, {0, 2, u"XY"},  {0, 9, u"XY"}, {1, 1, u"\u00e9"}, {5, 0, u"XY"},
                        {2, 0, u"XY"}, {-1, 0, u"XY"}, {0, 1, u""},   {1, 1, u"p\nq"}};
  for (const Case& c : cases) {
    Open(
        "a\xc3\xa4"
        "c\nde\n");
    TStringList strings;
    strings.AddStrings(std::vector<String>{u"a\u00e4c", u"de"});
    TStringsSynchronizer reference(strings);
    TStrings* lines = sync_->BeginUpdate(false, false);
    sync_->InsertText(c.line, c.charIndex, c.text);
    reference.InsertText(c.line, c.charIndex, c.text);
    TStringList expected;
    expected.SetText(strings.Text());  // a text with a line break is two lines
    EXPECT_EQ(lines->ToVector(), expected.ToVector()) << c.line << "/" << c.charIndex;
    sync_->EndUpdate();
    expected.SetLineBreak(u"\n");
    EXPECT_EQ(buffer_->Text(), ToUtf8(expected.Text())) << c.line << "/" << c.charIndex;
  }
}

TEST_F(BufferSynchronizerTest, InsertLinesOutsideTheTextIsRefused) {
  Open("a\nb\n");
  sync_->BeginUpdate(false, false);
  for (int index : {-1, 3, 10}) {
    try {
      sync_->InsertLines(index, *Lines({u"x"}));
      FAIL() << index;
    } catch (const EQoToolsException& e) {
      EXPECT_EQ(e.Message(), kUnableToSynchronize);
    }
  }
  sync_->InsertLines(2, *Lines({u"c"}));
  sync_->EndUpdate();
  EXPECT_EQ(buffer_->Text(), "a\nb\nc\n");
}

TEST_F(BufferSynchronizerTest, WritesOutsideAWriteTransactionAreRefused) {
  Open("a\nb\n");
  const auto refused = [&](const Char* message) {
    const std::vector<std::function<void()>> writes = {
        [&] { sync_->DeleteLines(0, 1); }, [&] { sync_->InsertLines(0, *Lines({u"x"})); },
        [&] { sync_->InsertText(0, 0, u"x"); }, [&] { sync_->SetText(u"x"); }};
    for (const auto& write : writes) {
      try {
        write();
        ADD_FAILURE() << "not refused";
      } catch (const EQoToolsException& e) {
        EXPECT_EQ(e.Message(), message);
      }
    }
  };
  refused(kWriteOutsideTransaction);
  sync_->BeginUpdate(true, false);
  sync_->BeginUpdate(false, false);  // an inner write level does not make the outer one writable
  refused(kWriteInReadOnlyTransaction);
  sync_->EndUpdate();
  sync_->EndUpdate();
  EXPECT_EQ(buffer_->Text(), "a\nb\n");
  EXPECT_EQ(buffer_->UndoCount(), 0);
  EXPECT_FALSE(sync_->CanUndoLastEdit());
}

TEST_F(BufferSynchronizerTest, OutermostChecks) {
  // No buffer: a fault of the code that made the synchronizer.
  TBufferSynchronizer none;
  EXPECT_THROW(none.BeginUpdate(false, false), EInvalidOperation);
  EXPECT_FALSE(none.IsUpdating());

  // No parser for the file, unless forced: the refusal names the file.
  Open("text\n", "/src/notes.txt");
  sync_->HasParser = [](const String& name) { return name.ends_with(u".pas"); };
  try {
    sync_->BeginUpdate(false, false);
    ADD_FAILURE() << "no exception";
  } catch (const EQoToolsException& e) {
    EXPECT_EQ(e.Message(), u"No parser supports the file /src/notes.txt");
  }
  EXPECT_EQ(sync_->Depth(), 0);
  EXPECT_NE(sync_->BeginUpdate(false, true), nullptr);
  EXPECT_EQ(sync_->Lines()->Count(), 1);
  sync_->Reset();

  // The model out of date: a note in the message view, then the silent abort.
  Open("unit U;\n");
  auto* messages = new TCapturingMessageServer;
  auto previous = SetMessageServer(std::unique_ptr<TQorMessageServer>(messages));
  sync_->IsOutOfSync = [] { return true; };
  EXPECT_THROW(sync_->BeginUpdate(true, false), EAbort);
  EXPECT_EQ(messages->Texts(), (std::vector<String>{kNotInSync}));
  EXPECT_EQ(sync_->Depth(), 0);
  EXPECT_EQ(sync_->Lines()->Count(), 0);
  SetMessageServer(std::move(previous));

  // A #0 in the text.
  const char withNul[] =
      "unit U;\nab\xc3\xa4"
      "c\0d\nend.\n";
  Open(std::string(withNul, sizeof withNul - 1));
  try {
    sync_->BeginUpdate(true, false);
    FAIL() << "no exception";
  } catch (const EQoToolsException& e) {
    EXPECT_EQ(e.Message(), u"Qor cannot edit source.\rDelphi Editor Buffer contains bad #0 character in line 2 : 5.");
  }
  EXPECT_EQ(sync_->Depth(), 0);
  EXPECT_EQ(sync_->Lines()->Count(), 0);
}

TEST_F(BufferSynchronizerTest, ReadOnlyBufferAsksFirst) {
  struct Case {
    TModalResult answer;
    bool opens;
  };
  for (const Case c : {Case{mrCancel, false}, Case{mrOk, true}}) {
    Open("unit U;\n");
    buffer_->SetIsReadOnly(true);
    std::vector<String> asked;
    QuestionHandlerScope scope([&](TDialogRequest& request) {
      asked.push_back(request.text);
      return c.answer;
    });
    // A read-only transaction does not ask.
    sync_->BeginUpdate(true, false);
    sync_->EndUpdate();
    EXPECT_TRUE(asked.empty());
    if (c.opens) {
      sync_->BeginUpdate(false, false);
      EXPECT_FALSE(buffer_->IsReadOnly());
      sync_->InsertLines(1, *Lines({u"end."}));
      sync_->EndUpdate();
      EXPECT_EQ(buffer_->Text(), "unit U;\nend.\n");
    } else {
      EXPECT_THROW(sync_->BeginUpdate(false, false), EAbort);
      EXPECT_TRUE(buffer_->IsReadOnly());
      EXPECT_EQ(sync_->Depth(), 0);
    }
    EXPECT_EQ(asked, (std::vector<String>{kReadOnlyQuestion}));
  }
}

TEST_F(BufferSynchronizerTest, HooksFireOncePerOutermostTransaction) {
  Open("a\nb\n");
  std::vector<std::string> events;
  sync_->OnBeforeFirstChange = [&](TObject*) { events.push_back("before first change: " + buffer_->Text()); };
  sync_->OnCommitted = [&](TObject* sender) {
    auto* s = static_cast<TBufferSynchronizer*>(sender);
    events.push_back("committed, depth " + std::to_string(s->Depth()) + ", lines " +
                     std::to_string(s->Lines()->Count()));
  };
  sync_->BeginUpdate(false, false);
  sync_->BeginUpdate(false, false);
  sync_->DeleteLines(0, 1);
  sync_->InsertLines(0, *Lines({u"z"}));
  sync_->EndUpdate();
  EXPECT_EQ(events.size(), 1u);
  sync_->EndUpdate();
  sync_->EndUpdate();  // idle: nothing
  // A read-only transaction commits too (the model is brought up to date).
  sync_->BeginUpdate(true, false);
  sync_->EndUpdate();
  // Reset of an open transaction ends it like the outermost end.
  sync_->BeginUpdate(false, false);
  sync_->BeginUpdate(false, false);
  sync_->Reset();
  sync_->Reset();
  EXPECT_EQ(events, (std::vector<std::string>{"before first change: a\nb\n", "committed, depth 0, lines 0",
                                              "committed, depth 0, lines 0", "committed, depth 0, lines 0"}));
}

TEST_F(BufferSynchronizerTest, UndoLastRestoresTheExactBytesOfBefore) {
  const std::string original = "unit U;\r\n\r\ninterface\r\n\r\nimplementation\r\n\r\nend.";
  Open(original);
  sync_->BeginUpdate(false, false);
  sync_->DeleteLines(1, 1);
  sync_->InsertLines(3, *Lines({u"uses Classes;"}));
  sync_->InsertText(0, 4, u"Old");
  sync_->DeleteLines(5, 2);
  EXPECT_FALSE(sync_->CanUndoLastEdit());  // not complete while open
  EXPECT_THROW(sync_->UndoLastEdit(), EInvalidOperation);
  sync_->EndUpdate();
  const std::string after = buffer_->Text();
  ASSERT_NE(after, original);
  ASSERT_TRUE(sync_->CanUndoLastEdit());
  const int steps = buffer_->UndoCount();
  sync_->UndoLastEdit();
  EXPECT_EQ(buffer_->Text(), original);
  EXPECT_EQ(buffer_->UndoCount(), steps + 1);  // one more step, itself undoable
  EXPECT_FALSE(sync_->CanUndoLastEdit());
  EXPECT_THROW(sync_->UndoLastEdit(), EInvalidOperation);
  ASSERT_TRUE(buffer_->Undo());
  EXPECT_EQ(buffer_->Text(), after);
}

// A caller that asks a synchronizer for what it cannot give is a fault of
// that caller's code: the typed wiring error, never the silent abort that
// stands for a user's Cancel, and nothing is left open or written.
TEST_F(BufferSynchronizerTest, WiringErrorsAreInvalidOperationsNotTheSilentAbort) {
  Open("unit U;\r\nend.\r\n");
  TBufferSynchronizer none;
  TStringList strings;
  TStringsSynchronizer plain(strings);
  struct Case {
    const char* what;
    std::function<void()> call;
    const Char* message;
  };
  const std::vector<Case> cases = {
      {"begin without a buffer", [&] { none.BeginUpdate(true, true); }, kNoEditBuffer},
      {"undo without a buffer", [&] { none.UndoLastEdit(); }, kNoUndoState},
      {"undo before any edit", [&] { sync_->UndoLastEdit(); }, kNoUndoState},
      {"undo inside a transaction",
       [&] {
         sync_->BeginUpdate(false, false);
         sync_->DeleteLines(0, 1);
         sync_->UndoLastEdit();
       },
       kUndoInsideTransaction},
      {"undo of a synchronizer that keeps no undo state", [&] { plain.UndoLastEdit(); }, kNoUndoState},
  };
  for (const Case& c : cases) {
    try {
      c.call();
      ADD_FAILURE() << "no exception: " << c.what;
    } catch (const EAbort&) {
      ADD_FAILURE() << "the silent abort: " << c.what;
    } catch (const EInvalidOperation& e) {
      EXPECT_EQ(e.Message(), String(c.message)) << c.what;
    }
    sync_->Reset();
  }
  EXPECT_FALSE(none.IsUpdating());
  // The transaction the undo was asked in still committed its deletion; the
  // refused undo wrote nothing.
  EXPECT_EQ(buffer_->Text(), "end.\r\n");
  EXPECT_TRUE(sync_->CanUndoLastEdit());
}

TEST_F(BufferSynchronizerTest, UndoLastRefusesAChangedBufferAndAnotherBuffer) {
  Open("a\nb\n", "/src/A.pas");
  sync_->BeginUpdate(false, false);
  sync_->InsertLines(1, *Lines({u"x"}));
  sync_->EndUpdate();
  ASSERT_EQ(buffer_->Text(), "a\nx\nb\n");

  // Typing after the transaction: refused, the typing stays.
  ASSERT_TRUE(buffer_->Change("a\nx\nb\ntyped\n"));
  try {
    sync_->UndoLastEdit();
    FAIL() << "no exception";
  } catch (const EQoToolsException& e) {
    EXPECT_EQ(e.Message(), u"/src/A.pas was changed after the last edit; undoing it would overwrite those changes");
  }
  EXPECT_EQ(buffer_->Text(), "a\nx\nb\ntyped\n");
  // Back at the committed version (the typing undone), it works.
  ASSERT_TRUE(buffer_->Undo());
  EXPECT_TRUE(sync_->CanUndoLastEdit());

  // Bound to another buffer with the very same text: refused, nothing written.
  const auto other = NewBuffer("/src/B.pas", "a\nx\nb\n");
  sync_->SetBuffer(other);
  try {
    sync_->UndoLastEdit();
    FAIL() << "no exception";
  } catch (const EQoToolsException& e) {
    EXPECT_EQ(e.Message(), u"The last edit was made in /src/A.pas; it cannot be undone in /src/B.pas");
  }
  EXPECT_EQ(other->Text(), "a\nx\nb\n");
  EXPECT_EQ(other->UndoCount(), 0);
  // The same file in another case is the same buffer.
  sync_->SetBuffer(buffer_);
  buffer_->SetFileName(u"/src/a.PAS");
  sync_->UndoLastEdit();
  EXPECT_EQ(buffer_->Text(), "a\nb\n");
}

TEST_F(BufferSynchronizerTest, AnUnchangingTransactionKeepsThePreviousUndoState) {
  Open("a\n");
  sync_->BeginUpdate(false, false);
  sync_->InsertLines(1, *Lines({u"b"}));
  sync_->EndUpdate();
  sync_->BeginUpdate(false, false);
  sync_->EndUpdate();
  sync_->BeginUpdate(true, false);
  sync_->EndUpdate();
  ASSERT_TRUE(sync_->CanUndoLastEdit());
  sync_->UndoLastEdit();
  EXPECT_EQ(buffer_->Text(), "a\n");
  // No recording: no undo state.
  sync_->RecordUndo = false;
  sync_->BeginUpdate(false, false);
  sync_->InsertLines(1, *Lines({u"b"}));
  sync_->EndUpdate();
  EXPECT_FALSE(sync_->CanUndoLastEdit());
  sync_->RecordUndo = true;
  sync_->BeginUpdate(false, false);
  sync_->SetText(u"new\r\ntext");
  sync_->EndUpdate();
  EXPECT_EQ(buffer_->Text(), "new\r\ntext");
  sync_->DiscardUndoState();
  EXPECT_FALSE(sync_->CanUndoLastEdit());
}

TEST_F(BufferSynchronizerTest, AModuleEditorCommandIsOneUndoableStepWithAReparseAtTheEnd) {
  const std::string original =
      "unit U;\r\ninterface\r\ntype\r\n  TA = class\r\n    F: Integer;\r\n  end;\r\n"
      "implementation\r\nend.\r\n";
  Open(original);
  TModuleItem* model = &Parse(FromUtf8(original));
  TModuleEditor editor(model, sync_.get());
  test::TCaretEditor caret;
  editor.SetEditorInterface(&caret);
  int reparses = 0;
  sync_->OnCommitted = [&](TObject*) {
    ++reparses;
    model = &Parse(FromUtf8(buffer_->Text()));
  };
  editor.OnGetModuleItem = [&] { return model; };
  try {
    TEditTransaction transaction(editor);
    editor.Buffer().Clear();
    editor.Buffer().AddStrings(std::vector<String>{u"    G: string;", u"    H: Byte;"});
    editor.InsertBuffer(nullptr, 5, false);
    EXPECT_EQ(reparses, 0);
    EXPECT_EQ(model->FindItemAtLine(3)->EndLine(), 7);  // shifted, not re-parsed
    throw EQoToolsException(u"failed after the first write");
  } catch (const EQoToolsException&) {
  }
  EXPECT_EQ(reparses, 1);
  EXPECT_EQ(model->FindItemAtLine(3)->EndLine(), 7);  // the new model
  ASSERT_TRUE(editor.Synchronizer()->CanUndoLastEdit());
  UndoLastEdit(editor);
  EXPECT_EQ(buffer_->Text(), original);
}

}  // namespace
}  // namespace qor
