// Edit buffers: readers, undoable writers, undo steps and Modified notices,
// refusals, and buffers closed while the add-in holds them.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/core/EditBuffer.h"
#include "host/core/EditView.h"
#include "tests/host/HostFixture.h"

namespace qor::host::test {
namespace {

// Opens files as edit buffers in a running host and drives them through the interfaces an add-in
// uses, comparing text, rows, undo count and notifications with values worked out by hand or
// recomputed from a plain string. Writers here are held in an inner scope or reset explicitly,
// because their edits reach the buffer only when the writer is released. Two helpers read a buffer
// back in chunks and differ in when they stop, which matters once the reader answers less than it
// was asked for. Later tests close or reload the buffer while the test still holds objects
// obtained from it.
class EditBufferTest : public THostFixture {
 protected:
  // Reads the whole text the way the add-in does: requests of `chunk` bytes
  // at increasing offsets until a request answers less than asked.
  static std::string ReadLikeTheAddin(IOTAEditBuffer& buffer, int chunk, int* requests = nullptr) {
    auto reader = buffer.CreateReader();
    std::string text;
    std::vector<char> bytes(static_cast<std::size_t>(chunk));
    int count = 0;
    for (;;) {
      // The offset is the number of bytes collected so far, so chunks join without gap or overlap
      // as long as it counts bytes and not characters.
      const int n = reader->GetText(static_cast<int>(text.size()), bytes.data(), chunk);
      ++count;
      EXPECT_GE(n, 0);
      EXPECT_LE(n, chunk);
      text.append(bytes.data(), static_cast<std::size_t>(n));
      // A full answer never proves the end, so a text whose length is a multiple of `chunk` costs
      // one more request, which answers 0.
      if (n < chunk) break;
    }
    if (requests) *requests = count;
    return text;
  }
  // Reads until the reader answers 0.
  static std::string ReadToEnd(IOTAEditBuffer& buffer, int chunk) {
    auto reader = buffer.CreateReader();
    std::string text;
    std::vector<char> bytes(static_cast<std::size_t>(chunk));
    // Only 0 ends this loop. A short answer just moves the offset by less, so this works even
    // where the reader limits its chunks.
    while (const int n = reader->GetText(static_cast<int>(text.size()), bytes.data(), chunk)) {
      text.append(bytes.data(), static_cast<std::size_t>(n));
    }
    return text;
  }
};

TEST_F(EditBufferTest, WriterCommitIsOneUndoStepAndOneModifiedOnBufferAndModule) {
  const auto buffer = OpenBuffer("Unit1.pas", "unit Unit1;\r\n\r\ninterface\r\n\r\nend.\r\n");
  auto bufferNotifier = std::make_shared<TRecordingNotifier>("buffer");
  auto moduleNotifier = std::make_shared<TRecordingNotifier>("module");
  ASSERT_GE(buffer->AddNotifier(bufferNotifier), 0);
  ASSERT_GE(buffer->Module()->AddNotifier(moduleNotifier), 0);
  // Both notifiers write into one log, because their separate call lists could not show which of
  // the two was told first.
  TSharedLog order;
  bufferNotifier->onCall = [&](const std::string& call) { order.lines.push_back("buffer " + call); };
  moduleNotifier->onCall = [&](const std::string& call) { order.lines.push_back("module " + call); };
  const int undoBefore = buffer->UndoCount();

  {
    auto writer = buffer->CreateUndoableWriter();
    // Offsets refer to the text before this writer: "interface" starts at 15.
    writer->CopyTo(15);
    writer->Insert("uses\r\n  SysUtils;\r\n\r\n");
    writer->CopyTo(26);    // through "interface\r\n"
    // The writer now stands at 28, where "end." begins. Skipping 26 to 28 drops one CR LF pair,
    // and the final copy takes up the rest from there.
    writer->DeleteTo(28);  // the empty line
    writer->Insert("type\r\n  TÄx = class end;\r\n");
    writer->CopyTo(kOTAMaxPos);
    EXPECT_EQ(buffer->Text(), "unit Unit1;\r\n\r\ninterface\r\n\r\nend.\r\n") << "nothing shows before the release";
    EXPECT_TRUE(order.lines.empty());
  }
  EXPECT_EQ(buffer->Text(),
            "unit Unit1;\r\n\r\nuses\r\n  SysUtils;\r\n\r\ninterface\r\ntype\r\n  TÄx = class end;\r\nend.\r\n");
  EXPECT_EQ(buffer->UndoCount(), undoBefore + 1);
  EXPECT_EQ(order.lines, (std::vector<std::string>{"buffer Modified", "module Modified"}));
  EXPECT_TRUE(buffer->GetModified());

  // A single undo must take back both insertions and the deletion together, and a single redo must
  // bring them all back.
  ASSERT_TRUE(buffer->Undo());
  EXPECT_EQ(buffer->Text(), "unit Unit1;\r\n\r\ninterface\r\n\r\nend.\r\n");
  ASSERT_TRUE(buffer->Redo());
  EXPECT_EQ(buffer->Text(),
            "unit Unit1;\r\n\r\nuses\r\n  SysUtils;\r\n\r\ninterface\r\ntype\r\n  TÄx = class end;\r\nend.\r\n");
  EXPECT_TRUE(errors.empty());
  bufferNotifier->onCall = moduleNotifier->onCall = nullptr;  // the log goes with this scope
}

TEST_F(EditBufferTest, WriterKeepsWhatItDidNotReachAndAddsNothingWithoutAChange) {
  const auto buffer = OpenBuffer("a.pas", "abcdef");
  auto notifier = std::make_shared<TRecordingNotifier>();
  buffer->AddNotifier(notifier);
  {
    auto writer = buffer->CreateUndoableWriter();
    writer->CopyTo(2);
    writer->DeleteTo(3);
    EXPECT_EQ(writer->GetCurrentPos(), 3);
  }  // released without reaching the end: "def" stays
  EXPECT_EQ(buffer->Text(), "abdef");
  EXPECT_EQ(buffer->UndoCount(), 1);
  {
    auto writer = buffer->CreateUndoableWriter();
    writer->CopyTo(kOTAMaxPos);
  }
  {
    // Deleting "a" and inserting "a" gives the same text again, so what counts as a change is the
    // resulting text and not the calls made.
    auto writer = buffer->CreateUndoableWriter();
    writer->DeleteTo(1);
    writer->Insert("a");
  }
  EXPECT_EQ(buffer->UndoCount(), 1) << "writers that changed nothing add no step";
  EXPECT_EQ(notifier->calls, std::vector<std::string>{"Modified"});
}

TEST_F(EditBufferTest, WriterRefusesBackwardOffsetsAndIsRefusedOnReadOnlyBuffersAndWhileAnotherIsOpen) {
  const auto buffer = OpenBuffer("a.pas", "0123456789");
  {
    auto writer = buffer->CreateUndoableWriter();
    writer->CopyTo(5);
    EXPECT_THROW(writer->CopyTo(4), EInvalidOperation);
    EXPECT_THROW(writer->DeleteTo(-1), EInvalidOperation);
    EXPECT_THROW(buffer->CreateUndoableWriter(), EInvalidOperation) << "a second writer";
    EXPECT_THROW(buffer->Change("x"), EInvalidOperation) << "any other change while a writer is open";
    // The refused calls left the writer at 5, so this removes just the byte "5" and the release
    // keeps "6789".
    writer->DeleteTo(6);
  }
  EXPECT_EQ(buffer->Text(), "012346789");

  buffer->SetIsReadOnly(true);
  EXPECT_THROW(buffer->CreateUndoableWriter(), EInvalidOperation);
  // There is a step to undo from the writer above, yet read-only blocks undo as well and the text
  // stays as it was.
  EXPECT_FALSE(buffer->Undo());
  EXPECT_EQ(buffer->Text(), "012346789");
}

TEST_F(EditBufferTest, KeysTypedIntoABigBufferCostWhatTheirRowHolds) {
  // Neither the text nor its rows are copied for a key: after the first key
  // (which makes room once) the bytes the keys move stay those of their
  // rows, whatever the buffer holds, while rows, caret and undo steps follow
  // each key as before.
  std::string text;
  for (int i = 0; i < 50000; ++i) text += "    Count := Count + " + std::to_string(i) + ";\r\n";
  const auto buffer = OpenBuffer("big.pas", text);
  ASSERT_TRUE(buffer);
  const auto view = buffer->TopView();
  view->SetCursorPos({5, 25000});
  ASSERT_TRUE(view->InsertAtCaret("x"));
  // Counting starts after the first key, so the one-time cost of making room is left out of the
  // bound below.
  const unsigned long long moved = buffer->BytesMoved();
  for (int key = 0; key < 200; ++key) {
    // Keys 49, 99, 149 and 199 are line breaks. They account for the 4 added to the row count and
    // to the caret line further down.
    ASSERT_TRUE(view->InsertAtCaret(key % 50 == 49 ? "\r\n" : "y"));
    TOTAEditPos caret = view->GetCursorPos();
    TOTACharPos at{};
    view->ConvertPos(true, caret, at);  // as the add-in asks after each key
  }
  // The bound is 20,000 bytes for 200 keys, while the text holds about 1.4 million. Copying the
  // whole text for even one key would break it.
  EXPECT_LT(buffer->BytesMoved() - moved, 200u * 100u) << "of " << text.size() << " bytes";
  // 50,000 line breaks give 50,001 rows, since the text after the last break counts as an empty
  // row.
  EXPECT_EQ(buffer->GetLinesInBuffer(), 50001 + 4);
  EXPECT_EQ(view->GetCursorPos().Line, 25000 + 4);
  // One step for the first key and one for each of the 200 after it: typed keys are not merged
  // into a common step.
  EXPECT_EQ(buffer->UndoCount(), 201);
  while (buffer->Undo()) {
  }
  EXPECT_EQ(buffer->Text(), text);
}

TEST_F(EditBufferTest, RowsAndBytesFollowEveryChangeAsIfCountedAgain) {
  // Random replacements of line breaks, lone CRs and letters, also between a
  // CR and its LF, made to a plain string alongside: the buffer's rows, row
  // texts and byte ranges against those of the string counted afresh.
  std::string expected = "ab\r\ncd\n\nef\rg\r\n";
  const auto buffer = OpenBuffer("rows.pas", expected);
  ASSERT_TRUE(buffer);
  const char* pieces[] = {"", "x", "\n", "\r", "\r\n", "yz\r\nw", "\n\n", "q\r"};
  unsigned seed = 12345;
  const auto next = [&](std::size_t bound) {
    // Unsigned overflow wraps by definition, and the fixed seed makes a failing round repeatable.
    // The shift drops the lowest bits, which repeat with a very short period in this kind of
    // generator.
    seed = seed * 1103515245u + 12345u;
    return static_cast<std::size_t>((seed >> 8) % bound);
  };
  const auto replace = [&](std::size_t start, std::size_t count, const std::string& piece) {
    buffer->Replace(start, count, piece);
    expected.replace(start, count, piece);
  };
  for (int round = 0; round < 3000; ++round) {
    const std::size_t start = next(expected.size() + 1);
    // `start` may equal the size, which appends. The count is 0 to 3 and is cut off at the end of
    // the text, so the buffer is never asked to replace past it.
    replace(start, std::min<std::size_t>(next(4), expected.size() - start), pieces[next(8)]);
    const TLineIndex fresh(expected);
    const TLineIndex& rows = buffer->Lines();
    ASSERT_EQ(buffer->Size(), expected.size()) << "round " << round;
    ASSERT_EQ(rows.RowCount(), fresh.RowCount()) << "round " << round;
    for (int row = 1; row <= fresh.RowCount(); ++row) {
      ASSERT_EQ(rows.RowStart(row), fresh.RowStart(row)) << "round " << round << " row " << row;
      ASSERT_EQ(rows.RowLength(row), fresh.RowLength(row)) << "round " << round << " row " << row;
    }
    // The position just after the last byte is included, because a caret or an insertion can stand
    // there.
    for (std::size_t pos = 0; pos <= expected.size(); ++pos) {
      ASSERT_EQ(rows.RowOf(pos), fresh.RowOf(pos)) << "round " << round << " at " << pos;
    }
    const int row = 1 + static_cast<int>(next(static_cast<std::size_t>(fresh.RowCount())));
    ASSERT_EQ(buffer->RowText(row), fresh.RowText(expected, row)) << "round " << round << " row " << row;
    const std::size_t from = next(expected.size() + 1);
    // `substr` cuts the range short near the end and gives an empty string at the end itself, so
    // `Bytes` has to do the same.
    ASSERT_EQ(buffer->Bytes(from, 7), expected.substr(from, 7)) << "round " << round;
    if (round % 10 == 0) {
      ASSERT_EQ(ReadLikeTheAddin(*buffer, 5), expected) << "round " << round;
    }
    // Keeps the loops over rows and positions short across 3000 rounds, and puts a large deletion
    // through the row bookkeeping, which the next round then checks.
    if (expected.size() > 400) replace(0, 200, "");
  }
  EXPECT_EQ(buffer->Text(), expected);
  while (buffer->Undo()) {
  }
  EXPECT_EQ(buffer->Text(), "ab\r\ncd\n\nef\rg\r\n");
}

TEST_F(EditBufferTest, ReadingTwentyThousandLinesInChunksGivesTheExactBytes) {
  std::string text;
  for (int i = 0; i < 20000; ++i) {
    // Characters of two, three and four UTF-8 bytes can straddle a chunk border. A reader that
    // held back a split character would answer short, and the add-in's way of reading would stop
    // there.
    text += "  Line" + std::to_string(i) + " := 'Grüße € 𝄞';";
    if (i % 7 == 0) text += "\t// tab";
    text += i % 3 == 0 ? "\n" : "\r\n";
  }
  const auto buffer = OpenBuffer("Big.pas", text);
  ASSERT_EQ(buffer->Text().size(), text.size());
  ASSERT_GT(text.size(), 31744u * 20);
  EXPECT_EQ(ReadLikeTheAddin(*buffer, 31744), text);
  EXPECT_EQ(ReadToEnd(*buffer, 31744), text);
  // LF and CR LF each count as one line break, so the mixed endings give 20,000 rows plus the
  // empty last one.
  EXPECT_EQ(buffer->GetLinesInBuffer(), 20001);

  // With a smaller chunk limit the reader answers short chunks before the
  // end: reading to the end still gives every byte, stopping at the first
  // short answer loses the rest.
  buffer->SetReaderChunkLimit(1000);
  EXPECT_EQ(ReadToEnd(*buffer, 31744), text);
  EXPECT_EQ(ReadLikeTheAddin(*buffer, 31744).size(), 1000u);
}

TEST_F(EditBufferTest, ABufferOfExactlyOneChunkIsReadWithTwoRequests) {
  const auto buffer = OpenBuffer("Exact.pas", std::string(31744, 'x'));
  int requests = 0;
  EXPECT_EQ(ReadLikeTheAddin(*buffer, 31744, &requests), std::string(31744, 'x'));
  EXPECT_EQ(requests, 2);
  char byte = 0;
  auto reader = buffer->CreateReader();
  // An offset at the end, a negative offset and a negative count are answered with 0 and not with
  // an exception.
  EXPECT_EQ(reader->GetText(31744, &byte, 1), 0);
  EXPECT_EQ(reader->GetText(-1, &byte, 1), 0);
  EXPECT_EQ(reader->GetText(0, &byte, -5), 0);
}

TEST_F(EditBufferTest, ABufferClosedWhileHeldAnswersSafely) {
  const auto buffer = OpenBuffer("Closed.pas", "begin\r\nend.");
  std::shared_ptr<IOTAEditBuffer> held = buffer;
  std::shared_ptr<IOTAEditView> view = held->GetTopView();
  ASSERT_TRUE(view);
  // Taken before the close, so that a reader from the open buffer and one created afterwards are
  // both shown to answer 0.
  auto reader = held->CreateReader();
  auto notifier = std::make_shared<TRecordingNotifier>();
  held->AddNotifier(notifier);

  ASSERT_TRUE(host->CloseModule(buffer->Module(), true));
  EXPECT_EQ(held->GetFileName(), u"");
  EXPECT_EQ(held->GetEditViewCount(), 0);
  EXPECT_EQ(held->GetTopView(), nullptr);
  EXPECT_EQ(held->GetModule(), nullptr);
  char bytes[16];
  EXPECT_EQ(reader->GetText(0, bytes, 16), 0);
  EXPECT_EQ(held->CreateReader()->GetText(0, bytes, 16), 0);
  EXPECT_THROW(held->CreateUndoableWriter(), EInvalidOperation);
  EXPECT_EQ(held->AddNotifier(std::make_shared<TRecordingNotifier>()), -1);
  EXPECT_EQ(view->GetBuffer(), nullptr);
  // The closed view behaves like one over an empty text: row 1 starts at 0, and row 2, which the
  // text had before, no longer exists.
  EXPECT_EQ(view->CharPosToPos({0, 1}), 0);
  EXPECT_EQ(view->CharPosToPos({0, 2}), -1);
  // The view must still hand out a block after the close. Its calls do nothing, and it never
  // becomes valid.
  view->GetBlock()->BeginBlock();
  view->GetBlock()->Delete();
  EXPECT_FALSE(view->GetBlock()->GetIsValid());
  // The close tells the notifier once that it is destroyed, and none of the calls made on the held
  // objects since then may reach it.
  EXPECT_EQ(notifier->destroyed, 1);
  EXPECT_EQ(notifier->afterDestroyed, 0);
}

TEST_F(EditBufferTest, AWriterHeldAcrossTheCloseCommitsNothing) {
  const auto buffer = OpenBuffer("Held.pas", "abc");
  auto writer = buffer->CreateUndoableWriter();
  writer->Insert("x");
  ASSERT_TRUE(host->CloseModule(buffer->Module(), true));
  // This release would normally commit the "x". With the buffer closed it has to drop the edit
  // without reporting an error.
  writer.reset();
  EXPECT_EQ(buffer->Text(), "");
  EXPECT_TRUE(errors.empty());
}

TEST_F(EditBufferTest, ReloadReplacesTheTextWithoutAnUndoStep) {
  const auto buffer = OpenBuffer("Reload.pas", "old");
  auto notifier = std::make_shared<TRecordingNotifier>();
  buffer->AddNotifier(notifier);
  buffer->Change("changed");
  qor::test::WriteBytes(Path("Reload.pas"), "new text");
  ASSERT_TRUE(host->ReloadFile(FromUtf8(Path("Reload.pas"))));
  EXPECT_EQ(buffer->Text(), "new text");
  // The step made by `Change` is gone too, so undo cannot lead back to text from before the
  // reload.
  EXPECT_EQ(buffer->UndoCount(), 0);
  EXPECT_FALSE(buffer->GetModified());
  // One notice comes from `Change` and one from the reload, which announces itself although it
  // leaves the buffer unmodified.
  EXPECT_EQ(notifier->calls, (std::vector<std::string>{"Modified", "Modified"}));
}

}  // namespace
}  // namespace qor::host::test
