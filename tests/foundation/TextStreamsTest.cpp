/*
 * Checks the text streams by writing and reading lines and comparing the text, line counts, errors
 * and ownership with worked-out values. Most tests drain a stream with `ReadAll` and check
 * refusals with `ExpectRaises`, which compares the exact message. For line splitting,
 * `LineEndTexts` supplies inputs and `SplitOneByOne` is the slow reference that the block-wise
 * search must match. The wrap tests send one line through a filter into a buffer list and look at
 * the pieces. Resources, the clipboard backend and the shared lock are process-wide, so the tests
 * that use them put them back before they end.
 */
#include "foundation/text/TextStreams.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <initializer_list>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "foundation/core/QoExceptions.h"
#include "platform/os/Clipboard.h"
#include "platform/rtl/streams/Resources.h"

namespace qor {
namespace {

using Lines = std::vector<String>;

// Reads from the current position, not from the start, so a partly read stream gives only its
// remaining lines. It leaves the stream at its end, which the checks for reading past the end rely
// on.
Lines ReadAll(TTextStream& stream) {
  Lines lines;
  String line;
  while (!stream.Eof()) {
    stream.ReadLine(line);
    lines.push_back(line);
  }
  return lines;
}

Lines ListLines(const TStrings& list) { return list.ToVector(); }

// Catching by reference to E also accepts classes derived from E, so the message comparison is
// what pins down the error. An exception of an unrelated type leaves this function and fails the
// test that called it.
template <class E, class F>
void ExpectRaises(F&& f, const String& message) {
  try {
    f();
    ADD_FAILURE() << "no exception, expected " << ToUtf8(message);
  } catch (const E& e) {
    EXPECT_EQ(e.Message(), message);
  }
}

// ---- the three line-splitting rules ---------------------------------------------

struct SplitCase {
  String text;
  // An empty list means no line at all, while a list holding one empty text means a single empty
  // line. The splitting rules differ in exactly this.
  Lines lines;
};

// A lone CR or LF stays inside its line: in "x\n\r\ny" the first LF belongs to "x\n" and only the
// pair after it cuts. A closing CR LF opens no further line, so "\r\n" is one empty line and the
// empty text is none.
TEST(TextStreamSplitting, SetTextCutsAtCrLfOnly) {
  const SplitCase cases[] = {
      {u"a\r\nb\r\n", {u"a", u"b"}},
      {u"a\rb\nc", {u"a\rb\nc"}},
      {u"", {}},
      {u"\r\n", {u""}},
      {u"a\r\n\r\nb", {u"a", u"", u"b"}},
      {u"a\r", {u"a\r"}},
      {u"x\n\r\ny", {u"x\n", u"y"}},
      {u"a\r\nb", {u"a", u"b"}},
      {u"z", {u"z"}},
  };
  for (const auto& c : cases) {
    TStringList list;
    {
      // The inner scope destroys the stream, and so ends the update it holds on the list, before
      // the list is compared.
      TStringsText stream(&list, false);
      stream.SetText(c.text);
    }
    EXPECT_EQ(ListLines(list), c.lines) << ToUtf8(c.text);
  }
}

// Whatever follows the last line end is written as a line even when it is empty. So "a\r\nb\r\n"
// gives three lines, the empty text gives one, and "\r\r\n" gives three: one ended by CR, one by
// CR LF, and the empty rest.
TEST(TextStreamSplitting, WriteTextEndsLinesAtCrLfAndCrLf) {
  const SplitCase cases[] = {
      {u"a\r\nb\r\n", {u"a", u"b", u""}},
      {u"a\rb\nc", {u"a", u"b", u"c"}},
      {u"", {u""}},
      {u"a\n\rb", {u"a", u"", u"b"}},  // LF CR is two line ends
      {u"\r\r\n", {u"", u"", u""}},
      {u"abc", {u"abc"}},
  };
  for (const auto& c : cases) {
    TStringList list;
    {
      TStringsText stream(&list, false);
      stream.WriteText(c.text);
    }
    EXPECT_EQ(ListLines(list), c.lines) << ToUtf8(c.text);
  }
}

// Unlike WriteText, reading gives no empty line after a final line end: "x\r\n" is one line and
// the empty text is none. In "x\n\r" the LF ends "x" and the CR ends an empty second line.
TEST(TextStreamSplitting, StringStreamReadsLinesEndedByCrLfOrCrLf) {
  const SplitCase cases[] = {
      {u"x\ny\rz", {u"x", u"y", u"z"}},
      {u"x\r\n", {u"x"}},
      {u"x\n\r", {u"x", u""}},
      {u"", {}},
      {u"\n", {u""}},
      {u"a\r\n\r\nb", {u"a", u"", u"b"}},
      {u"a\r\rb", {u"a", u"", u"b"}},
  };
  for (const auto& c : cases) {
    TTextString stream(c.text);
    EXPECT_EQ(ReadAll(stream), c.lines) << ToUtf8(c.text);
    EXPECT_EQ(stream.GetLineNr(), static_cast<int>(c.lines.size()));
    ExpectRaises<Exception>([&] { stream.NextLine(); }, u"Read beyond end of text");
  }
}

// ---- the abstract stream's own operations ---------------------------------------------

TEST(TextStreamBase, GetTextResetsAndEndsEveryLineWithCrLf) {
  // The base collects from the start whatever was read before.
  TStringList list;
  list.SetText(u"one\ntwo");
  TStringsText strings(&list, true);
  // Moves past "one" first, so that GetText has to go back to the start to return both lines. Its
  // own reading then leaves the line number at 2.
  strings.NextLine();
  EXPECT_EQ(strings.GetText(), u"one\r\ntwo\r\n");
  EXPECT_EQ(strings.GetLineNr(), 2);
}

TEST(TextStreamBase, LineHelpersWriteWholeLines) {
  TBufListText out;
  out.NewLine();
  out.WriteLineFmt(u"%s=%d", {u"n", 42});
  TStringList list;
  list.SetText(u"p\nq");
  out.WriteStrings(list);
  // NewLine gives the empty first line, the formatted line follows, and the list adds two more,
  // which makes the line number 4.
  EXPECT_EQ(out.GetText(), u"\r\nn=42\r\np\r\nq\r\n");
  EXPECT_EQ(out.GetLineNr(), 4);
}

TEST(TextStreamBase, WriteIsNotSupportedUnlessAStreamSaysSo) {
  // The filter has no target, yet the error is the one for an unsupported Write, not one about the
  // missing target.
  TOptimalFillFilter filter(nullptr, 4, false);
  ExpectRaises<Exception>([&] { filter.Write(u"x"); }, u"Write not supported on this device");
}

// ---- TTextString -------------------------------------------------------------------

TEST(TextStreamString, WritingAppendsAndStopsReading) {
  TTextString stream(u"a\nb");
  EXPECT_EQ(stream.NextLine(), u"a");
  // Write appends at the end of the text, not at the reading position, and moves the position past
  // the end. The unread "b" is therefore skipped until Reset, and it becomes part of the line
  // "bcd" because Write adds no line end.
  stream.Write(u"c");
  EXPECT_TRUE(stream.Eof());
  stream.WriteLine(u"d");
  EXPECT_EQ(stream.GetText(), u"a\nbcd\r\n");
  EXPECT_EQ(stream.GetLineNr(), 2);  // one read, one written
  stream.Reset();
  EXPECT_EQ(stream.GetLineNr(), 0);
  EXPECT_EQ(ReadAll(stream), (Lines{u"a", u"bcd"}));
}

TEST(TextStreamString, SetTextReplacesAndResets) {
  TTextString stream(u"old\nlines");
  stream.NextLine();
  stream.SetText(u"new");
  // Positions count from 1, so 1 is the start of the text.
  EXPECT_EQ(stream.Position(), 1u);
  EXPECT_EQ(stream.GetLineNr(), 0);
  EXPECT_EQ(ReadAll(stream), (Lines{u"new"}));
  stream.SetTextReset(u"x\ny");
  EXPECT_EQ(ReadAll(stream), (Lines{u"x", u"y"}));
}

// ---- TTextView -----------------------------------------------------------------------

// Line ends at every place of the eight-character blocks the line search
// reads, and lines longer than one block.
std::vector<String> LineEndTexts() {
  std::vector<String> texts = {u"", u"\n", u"x\ny\rz", u"x\n\r", u"a\r\n\r\nb", u"a\r\rb"};
  // Each of the 20 offsets is combined with each line end twice, once with an unterminated tail
  // and once with the same line end closing the text. The tail of 20 characters is longer than two
  // blocks of eight.
  for (size_t at = 0; at < 20; ++at) {
    for (const StringView end : {StringView(u"\r\n"), StringView(u"\n"), StringView(u"\r")}) {
      String text(at, u'a');
      text += end;
      text += u"0123456789abcdefghij";
      texts.push_back(text);
      texts.push_back(text + String(end));
    }
  }
  return texts;
}

// The lines of text one character at a time: CR LF, CR or LF ends a line.
Lines SplitOneByOne(const String& text) {
  Lines lines;
  String line;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != u'\r' && text[i] != u'\n') {
      line += text[i];
      continue;
    }
    // Steps over the LF of a pair so that CR LF ends one line, not two. LF followed by CR is not a
    // pair and still ends two.
    if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
    lines.push_back(line);
    line.clear();
  }
  // Only a non-empty rest counts as a line, so a text that ends in a line end gets no empty line
  // after it.
  if (!line.empty()) lines.push_back(line);
  return lines;
}

TEST(TextStreamView, ReadsTheLinesOfTheTextInPlaceAsTheStringStreamDoes) {
  for (const String& text : LineEndTexts()) {
    TTextString copy(text);
    // The view reads the caller's characters in place, so the text must outlive it and stay
    // unchanged while it is read.
    TTextView view(text);
    const Lines expected = SplitOneByOne(text);
    EXPECT_EQ(ReadAll(copy), expected) << ToUtf8(text);
    Lines lines;
    while (!view.Eof()) {
      StringView line;
      ASSERT_TRUE(view.ReadLineView(line));
      // A view into the caller's text, not a copy.
      EXPECT_TRUE(line.empty() ||
                  (line.data() >= text.data() && line.data() + line.size() <= text.data() + text.size()));
      lines.emplace_back(line);
    }
    EXPECT_EQ(lines, expected) << ToUtf8(text);
    EXPECT_EQ(view.GetLineNr(), static_cast<int>(expected.size()));
    ExpectRaises<Exception>([&] { view.NextLine(); }, u"Read beyond end of text");
    view.Reset();
    EXPECT_EQ(view.GetLineNr(), 0);
    EXPECT_EQ(ReadAll(view), expected);
  }
}

// Line ends are searched several characters at a time: every position in
// and past the first blocks, and characters whose bytes alone would read as
// CR or LF ('\u0d0a', '\u0a0d'), end no line.
TEST(TextStreamView, FindsEveryLineEndWhereverItFallsInTheText) {
  for (const Char filler : {u'a', u'\u0d0a', u'\u0a0d'}) {
    for (size_t at = 0; at < 48; ++at) {
      for (const StringView end : {StringView(u"\r\n"), StringView(u"\n"), StringView(u"\r")}) {
        String text(at, filler);
        text += end;
        text += String(at % 7, filler);
        TTextView view(text);
        const Lines expected = SplitOneByOne(text);
        // Guards the reference splitter itself. With at = 7 the tail is empty and there is one
        // line; with at = 8 the tail is one character and there are two.
        ASSERT_EQ(expected.size(), at % 7 == 0 ? 1u : 2u);
        EXPECT_EQ(ReadAll(view), expected) << at;
      }
    }
  }
}

// Line ends are found for a block of 64 characters at a time and the
// block's bits are kept for the lines after: texts over several blocks with
// a line end at every place around the blocks' borders (a CR LF pair across
// one too), characters the block search takes for possible line ends but
// which end no line (other control characters, characters from 0x8000 on,
// characters whose low byte alone is CR or LF, those on either side of
// 0x8000 and 0x80), lines many blocks long, and
// random texts of all of these; each read whole and read again after Reset.
TEST(TextStreamView, FindsTheLineEndsOfLongTextsBlockByBlock) {
  std::vector<String> texts;
  // The offsets run past three blocks of 64. At 63 the CR is the last character of the first block
  // and its LF the first of the second.
  for (size_t at = 0; at < 200; ++at) {
    for (const StringView end : {StringView(u"\r\n"), StringView(u"\n"), StringView(u"\r")}) {
      String text(at, u'a');
      text += end;
      text += String(200 - at, u'b');
      texts.push_back(text);
      texts.push_back(text + String(end));  // and one at the very end
    }
  }
  // A lone high surrogate too (0xD83D).
  for (const Char odd : {static_cast<Char>(0xD83D), u'\t', u'\v', u'\f', u'\0', u'\x01', u'\u8000', u'\uffff',
                         u'\u010a', u'\u010d', u'\u0080', u'\u7fff', u'\u800a', u'\u800d'}) {
    // With at = 61 the LF is at index 61, the odd character at 62, and the CR LF pair at 63 and
    // 64, across the border. The 130 odd characters after it fill more than two blocks without
    // ending a line.
    for (size_t at = 60; at < 70; ++at) {
      String text(at, odd);
      text += u'\n';
      text += odd;
      text += u"\r\n";
      text += String(130, odd);
      texts.push_back(text);
    }
  }
  // Lines of 1, 63, 64, 65 and 1000 characters, and many empty lines in a row.
  texts.push_back(String(10000, u'x'));
  texts.push_back(String(10000, u'x') + u"\r");
  // Here every character is a line end, so each kept bit of a block must be used once: 300 empty
  // lines, then 301.
  texts.push_back(String(300, u'\n'));
  texts.push_back(String(301, u'\r'));
  {
    String text;
    for (const size_t length : {1, 63, 64, 65, 1000, 0, 64, 0, 127, 128, 129}) {
      text += String(length, u'y');
      text += u"\r\n";
    }
    texts.push_back(text);
  }
  // The seed is fixed, and the standard defines the generator's sequence, so a failing text comes
  // up again on the next run.
  std::mt19937 random(20261227);
  const Char alphabet[] = {u'a', u' ', u'\r', u'\n', u'\n', u'\t', u'\v', u'\0', u'\u8000', u'\u0d0a', u'\u00ff'};
  for (int i = 0; i < 300; ++i) {
    String text(random() % 400, u'a');
    for (Char& c : text) c = alphabet[random() % std::size(alphabet)];
    texts.push_back(text);
  }
  for (const String& text : texts) {
    TTextView view(text);
    const Lines expected = SplitOneByOne(text);
    Lines lines;
    size_t at = 0;  // where each line must start in the text
    while (!view.Eof()) {
      StringView line;
      ASSERT_TRUE(view.ReadLineView(line));
      // Compares the exact address, for empty lines too, so a line that starts one character early
      // or late fails even if its characters happen to match.
      ASSERT_EQ(line.data(), text.data() + at);
      at += line.size();
      // Steps over the line end just read, two characters for CR LF and one otherwise. After a
      // last line without a line end this goes one past the text, which does no harm because the
      // loop then stops.
      at += text.compare(at, 2, u"\r\n") == 0 ? 2 : 1;
      lines.emplace_back(line);
    }
    ASSERT_EQ(lines, expected) << ToUtf8(text);
    EXPECT_EQ(view.GetLineNr(), static_cast<int>(expected.size()));
    // Reset part-way, then read all again.
    view.Reset();
    // The empty text has no line to read, and NextLine would raise. For the others, Reset after a
    // single line must make the search start over instead of going on with what it found for the
    // first pass.
    if (!view.Eof()) view.NextLine();
    view.Reset();
    EXPECT_EQ(ReadAll(view), expected);
  }
}

// A string stream moves its position itself (Write and WriteLine go past
// the end, SetTextReset back to the start): the next read starts afresh there.
TEST(TextStreamView, AStringStreamReadsOnAfterItsPositionMoved) {
  TTextString stream(String(100, u'a') + u"\n" + String(100, u'b'));
  EXPECT_EQ(stream.NextLine(), String(100, u'a'));
  // The appended text joins the unread second line and also brings a new line end, so anything
  // already found out about the text's end no longer holds. After Reset the lines are the a's, the
  // b's with "c", and "d".
  stream.Write(u"c\nd");
  EXPECT_TRUE(stream.Eof());
  stream.Reset();
  EXPECT_EQ(ReadAll(stream), (Lines{String(100, u'a'), String(100, u'b') + u"c", u"d"}));
  stream.SetTextReset(u"x\r\ny");
  EXPECT_EQ(stream.NextLine(), u"x");
  // The text held "y" without a line end, so the 70 characters extend that line instead of
  // starting a third.
  stream.WriteLine(String(70, u'z'));
  EXPECT_TRUE(stream.Eof());
  stream.Reset();
  EXPECT_EQ(ReadAll(stream), (Lines{u"x", u"y" + String(70, u'z')}));
}

TEST(TextStreamView, IsReadOnly) {
  const String text = u"a\nb";
  TTextView view(text);
  EXPECT_EQ(view.GetText(), u"a\nb");  // the text as given, as TTextString gives it
  // The refused calls must leave both the text and the reading position alone, which is why the
  // whole text can still be read afterwards without a Reset.
  for (const auto& write : std::initializer_list<std::function<void()>>{
           [&] { view.Write(u"x"); }, [&] { view.WriteLine(u"x"); }, [&] { view.SetText(u"x"); }}) {
    ExpectRaises<Exception>(write, u"Write not supported on this device");
  }
  EXPECT_EQ(text, u"a\nb");
  EXPECT_EQ(ReadAll(view), (Lines{u"a", u"b"}));
}

// ---- TStringsText ------------------------------------------------------------------

TEST(TextStreamStrings, WritableListStaysInUpdateWhileAttached) {
  TStringList a, b;
  int changes = 0;
  // Counts notifications. The list holds them back while it is in an update, so the two lines
  // written below show up as one change, at the moment the stream lets go of the list.
  a.OnChange = [&](TObject*) { ++changes; };
  {
    TStringsText stream(&a, false);
    EXPECT_EQ(a.UpdateCount(), 1);
    stream.WriteLine(u"x");
    stream.WriteLine(u"y");
    EXPECT_EQ(changes, 0);
    // Switching ends the update on the old list and begins one on the new, so each list's begin
    // and end stay paired. The destructor does the same for the list attached last.
    stream.SetStrings(&b);
    EXPECT_EQ(a.UpdateCount(), 0);
    EXPECT_EQ(b.UpdateCount(), 1);
    EXPECT_EQ(changes, 1);
    stream.SetStrings(&b);  // the same list: nothing happens
    EXPECT_EQ(b.UpdateCount(), 1);
  }
  EXPECT_EQ(b.UpdateCount(), 0);
  EXPECT_EQ(ListLines(a), (Lines{u"x", u"y"}));

  {
    TStringsText reader(&a, true);
    // A read-only stream changes nothing and so puts the list in no update.
    EXPECT_EQ(a.UpdateCount(), 0);
    EXPECT_EQ(ReadAll(reader), (Lines{u"x", u"y"}));
  }
}

TEST(TextStreamStrings, WriteLineOverwritesFromTheIndexThenAppends) {
  TStringList list;
  list.SetText(u"1\n2\n3");
  TStringsText stream(&list, false);
  stream.WriteLine(u"a");
  stream.Write(u"+");
  stream.Write(u"+");  // Write does not advance
  EXPECT_EQ(stream.GetLineNr(), 1);
  stream.SetLineNr(99);
  EXPECT_EQ(stream.GetLineNr(), 3);
  stream.WriteLine(u"4");
  stream.Write(u"5");
  EXPECT_EQ(ListLines(list), (Lines{u"a", u"2++", u"3", u"4", u"5"}));
  stream.SetLineNr(-2);
  EXPECT_EQ(stream.GetLineNr(), 0);
}

TEST(TextStreamStrings, ReadOnlyStreamRefusesWrites) {
  TStringList list;
  list.Add(u"keep");
  TStringsText stream(&list, true);
  ExpectRaises<Exception>([&] { stream.WriteLine(u"x"); }, u"Cannot write to read only strings");
  ExpectRaises<Exception>([&] { stream.Write(u"x"); }, u"Cannot write to read only strings");
  EXPECT_EQ(ListLines(list), (Lines{u"keep"}));
}

// ---- TBufListText ------------------------------------------------------------------

TEST(TextStreamBufList, GrowsByDoublingAndBuildsItsText) {
  TBufListText out;
  EXPECT_EQ(out.Capacity(), 1024);
  String expected;
  // 1024 lines fill the first capacity exactly, and the one after them forces the doubling.
  for (int i = 0; i < 1025; ++i) {
    out.WriteLine(IntToStr(i));
    expected += IntToStr(i) + u"\r\n";
  }
  EXPECT_EQ(out.Capacity(), 2048);
  EXPECT_EQ(out.Count(), 1025);
  EXPECT_EQ(out.GetText(), expected);
  EXPECT_TRUE(out.Eof());
  ExpectRaises<EInvalidOperation>([&] { out.NextLine(); }, u"read not supported");
}

TEST(TextStreamBufList, WriteAppendsToTheLastLine) {
  TBufListText out;
  out.Write(u"a");  // makes line 0
  out.Write(u"b");
  // WriteLine starts a new line even after an unfinished Write, while a later Write extends the
  // line that WriteLine made. This differs from the string stream, where WriteLine finishes the
  // open line.
  out.WriteLine(u"c");
  out.Write(u"d");
  EXPECT_EQ(out.GetText(), u"ab\r\ncd\r\n");
  out.Reset();
  EXPECT_EQ(out.GetText(), u"");
  out.Write(u"z");  // no remains of the old line 0
  EXPECT_EQ(out.GetText(), u"z\r\n");
  EXPECT_THROW(out.Line(1), EListError);
}

// ---- filters -------------------------------------------------------------------------

class RecordingStream : public TBufListText {
 public:
  // Takes the address of a flag that the destructor sets, so a test can see when the stream is
  // freed. The flag must outlive the stream.
  explicit RecordingStream(bool* destroyed) : destroyed_(destroyed) {}
  ~RecordingStream() override { *destroyed_ = true; }

 private:
  bool* destroyed_;
};

TEST(TextStreamFilter, ForwardsAndFreesOnlyWhatItOwns) {
  bool ownedGone = false, borrowedGone = false, replacedGone = false;
  auto* borrowed = new RecordingStream(&borrowedGone);
  {
    TTextFilter filter(new RecordingStream(&ownedGone), true);
    filter.WriteLine(u"x");
    EXPECT_EQ(filter.GetLineNr(), 1);
    EXPECT_TRUE(filter.Eof());
    TTextStream* current = filter.Target();
    // Freeing the old target without comparing first would leave the filter holding a deleted
    // stream.
    filter.SetTarget(current);  // the current target: kept
    EXPECT_FALSE(ownedGone);
    // A different target does free the owned one, and ownership passes to the replacement, which
    // the filter's destructor then frees.
    filter.SetTarget(new RecordingStream(&replacedGone));
    EXPECT_TRUE(ownedGone);
  }
  EXPECT_TRUE(replacedGone);
  {
    TTextFilter filter(borrowed, false);
    filter.WriteLine(u"y");
  }
  EXPECT_FALSE(borrowedGone);
  EXPECT_EQ(borrowed->GetText(), u"y\r\n");
  delete borrowed;

  TTextFilter empty(nullptr, false);
  EXPECT_TRUE(empty.Eof());
  EXPECT_THROW(empty.WriteLine(u"x"), EInvalidOperation);
}

// Leading blanks are measured in columns and written anew. At width 4, a tab and two spaces reach
// column 6: six spaces in plain form, or a tab and two spaces in optimal form. A space before a
// tab is swallowed by it, as both end at column 4. Tabs after the first other character stay.
TEST(TextStreamOptimalFill, RewritesOnlyLeadingWhiteSpace) {
  struct Case {
    String line;
    bool optimal;
    String expected;
  } cases[] = {
      {u"\t  x\ty", false, u"      x\ty"},
      {u"      x", true, u"\t  x"},
      {u" \tx", true, u"\tx"},
      {u"x\t", true, u"x\t"},
  };
  for (const auto& c : cases) {
    TBufListText out;
    {
      TOptimalFillFilter filter(&out, 4, c.optimal);
      filter.WriteLine(c.line);
    }
    EXPECT_EQ(out.Line(0), c.expected) << ToUtf8(c.line);  // the target outlives the filter
  }
  TTextString source(u"\tx\n    y");
  // The same rewriting happens when lines are read through the filter: at width 2, four spaces
  // become two tabs.
  TOptimalFillFilter reader(&source, 2, true);
  EXPECT_EQ(ReadAll(reader), (Lines{u"\tx", u"\t\ty"}));
  reader.SetTabWidth(0);
  EXPECT_EQ(reader.TabWidth(), 1);
}

// ---- TWrapFilter ---------------------------------------------------------------------

Lines Wrap(StringView line, int indent, int width, bool plain = false) {
  // The filter does not own the buffer, so the pieces can be collected from it after the line is
  // written. Each line in the buffer is one piece.
  TBufListText out;
  TWrapFilter filter(&out, indent, width, false);
  filter.SetPlainText(plain);
  filter.WriteLine(line);
  Lines lines;
  for (int i = 0; i < out.Count(); ++i) lines.push_back(out.Line(i));
  return lines;
}

TEST(WrapFilter, ClampsWidthAndIndent) {
  // A width of 5 is raised to 20, and the indent of 15 is cut to 10 for it; a negative indent
  // becomes 0.
  TWrapFilter a(nullptr, 15, 5, false);
  EXPECT_EQ(a.Width(), 20);
  EXPECT_EQ(a.Indent(), 10);
  TWrapFilter b(nullptr, -3, 40, false);
  EXPECT_EQ(b.Indent(), 0);
  EXPECT_TRUE(b.Enabled());
  EXPECT_FALSE(b.PlainText());
  for (Char c : StringView(u" (,;")) EXPECT_TRUE(b.BreakChars().test(c));
  EXPECT_FALSE(b.BreakChars().test(u')'));
}

TEST(WrapFilter, NeverBreaksInsideALiteral) {
  const String line = u"  foo(aaaaaaaaa, 'b, c', ddd);";
  // The first piece has 16 characters. The next possible break, after the comma of 'b, c', lies
  // inside the literal, so the whole literal moves down. As plain text that break counts, and the
  // first piece is exactly 20 characters long.
  EXPECT_EQ(Wrap(line, 2, 20), (Lines{u"  foo(aaaaaaaaa,", u"    'b, c', ddd);"}));
  // Plain text knows no literals.
  EXPECT_EQ(Wrap(line, 2, 20, true), (Lines{u"  foo(aaaaaaaaa, 'b,", u"    c', ddd);"}));
}

TEST(WrapFilter, MovesALineCommentWholeToAContinuationLine) {
  const String line = u"  x := SomeFunction(1); // a comment that is much longer than the width";
  // The comment stays in one piece although it exceeds the width of 30. As plain text it is broken
  // like any other words, and every piece fits.
  EXPECT_EQ(Wrap(line, 2, 30),
            (Lines{u"  x := SomeFunction(1);", u"    // a comment that is much longer than the width"}));
  const Lines plain = Wrap(line, 2, 30, true);
  ASSERT_GT(plain.size(), 2u);
  for (const String& piece : plain) EXPECT_LE(piece.size(), 30u) << ToUtf8(piece);
}

TEST(WrapFilter, WritesLinesWithoutBreaksWhole) {
  const String word(40, u'x');
  // A text without a break character cannot be cut, so it goes out longer than the width. Blanks
  // at the end of a line are dropped and do not count as a reason to wrap.
  EXPECT_EQ(Wrap(word, 4, 20), (Lines{word}));
  EXPECT_EQ(Wrap(u"short" + String(30, u' '), 0, 20), (Lines{u"short"}));
  EXPECT_EQ(Wrap(String(30, u' '), 0, 20), (Lines{u""}));  // a blank line stays one line
  TBufListText out;
  TWrapFilter off(&out, 0, 20, false);
  off.SetEnabled(false);
  off.WriteLine(u"a, b, c, d, e, f, g, h, i, j");
  EXPECT_EQ(out.Line(0), u"a, b, c, d, e, f, g, h, i, j");
  ExpectRaises<Exception>([&] { off.Write(u"x"); }, u"Write not supported on this device");
}

TEST(WrapFilter, PiecesFitTheWidthAndKeepEveryCharacter) {
  std::mt19937 rng(7);
  const String words[] = {u"alpha", u"b", u"(", u",", u";", u" ", u"  ", u"'q, r'", u"gamma12", u"x"};
  for (int round = 0; round < 300; ++round) {
    const int indent = static_cast<int>(rng() % 6);
    const int width = 20 + static_cast<int>(rng() % 20);
    String line(rng() % 5, u' ');
    while (line.size() < 30 + rng() % 80) line += words[rng() % std::size(words)];
    // Ends the line in a character that is not a blank, so trailing blanks play no part in the
    // checks below.
    line += u"z";
    const Lines pieces = Wrap(line, indent, width);
    // Blanks are left out on both sides, because wrapping drops them at a break and adds others as
    // indentation. Every other character must come through once and in order.
    String joined, original;
    for (Char c : line) {
      if (c != u' ') original += c;
    }
    for (size_t i = 0; i < pieces.size(); ++i) {
      const String& p = pieces[i];
      ASSERT_FALSE(p.empty());
      EXPECT_NE(p.back(), u' ');
      if (i > 0) {
        EXPECT_EQ(p.substr(0, static_cast<size_t>(indent)), String(static_cast<size_t>(indent), u' '));
      }
      // A literal is never cut: every piece holds whole ones.
      EXPECT_EQ(std::count(p.begin(), p.end(), u'\'') % 2, 0) << ToUtf8(p);
      for (Char c : p) {
        if (c != u' ') joined += c;
      }
    }
    EXPECT_EQ(joined, original) << ToUtf8(line);
  }
}

// ---- TResourceTextStream -------------------------------------------------------------

TEST(TextStreamResource, ReadsALinesResourceWithItsMark) {
  // The mark is a literal of its own because a hex escape takes every hex digit after it: "\xBF"
  // directly followed by the "f" of "first" would be read as one escape. The "a" after the UTF-16
  // mark needs the same split.
  static constexpr char kUtf8[] =
      "\xEF\xBB\xBF"
      "first\r\nz\xC3\xA9ro\nlast";
  static constexpr char kUtf16[] =
      "\xFF\xFE"
      "a\0\r\0\n\0b\0";
  // The length is given because the UTF-16 bytes contain zeros, which would end a plain C string
  // early. The 1 taken off leaves out the literal's terminating zero.
  RegisterResource(u"TS_UTF8", std::string_view(kUtf8, sizeof kUtf8 - 1));
  RegisterResource(u"TS_UTF16", std::string_view(kUtf16, sizeof kUtf16 - 1));
  // Registered in capitals and found in small letters: the name's case does not matter.
  TResourceTextStream utf8(u"ts_utf8");
  EXPECT_EQ(ReadAll(utf8), (Lines{u"first", u"z\u00e9ro", u"last"}));
  EXPECT_EQ(utf8.GetLineNr(), 3);
  utf8.Reset();
  EXPECT_EQ(utf8.NextLine(), u"first");
  TResourceTextStream utf16(u"TS_UTF16");
  EXPECT_EQ(ReadAll(utf16), (Lines{u"a", u"b"}));
  ExpectRaises<Exception>([&] { utf16.WriteLine(u"x"); }, u"Write not supported on this device");
  ExpectRaises<Exception>([&] { utf16.Write(u"x"); }, u"Write not supported on this device");
  ExpectRaises<Exception>([&] { utf16.SetText(u"x"); }, u"Write not supported on this device");
  ExpectRaises<EResNotFound>([] { TResourceTextStream missing(u"TS_MISSING"); }, u"Resource TS_MISSING not found");
  UnregisterResource(u"TS_UTF8");
  UnregisterResource(u"TS_UTF16");
}

// ---- TClipbrdTextStream -----------------------------------------------------------------

// Records what reaches the clipboard.
class CountingBackend : public TMemoryClipboardBackend {
 public:
  bool GetBlock(TClipboardFormat format, TClipboardBlock& block) override {
    // Counts the request before passing it on, so one that finds nothing counts as well.
    ++reads;
    return TMemoryClipboardBackend::GetBlock(format, block);
  }
  void SetBlock(TClipboardFormat format, TClipboardBlock block) override {
    ++writes;
    TMemoryClipboardBackend::SetBlock(format, std::move(block));
  }
  int reads = 0;
  int writes = 0;
};

// Gives each test an empty clipboard of its own with counters at zero. The fixture keeps a shared
// pointer to the backend to read the counters, and TearDown takes the backend off the process-wide
// clipboard again.
class ClipbrdTextStreamTest : public ::testing::Test {
 protected:
  void SetUp() override {
    backend_ = std::make_shared<CountingBackend>();
    Clipboard().SetBackend(backend_);
  }
  void TearDown() override { Clipboard().SetBackend(nullptr); }
  std::shared_ptr<CountingBackend> backend_;
};

TEST_F(ClipbrdTextStreamTest, ReadModeReadsTheClipboardLines) {
  Clipboard().SetAsText(u"a\r\nb\nc");
  TClipbrdTextStream stream(TTextStreamMode::Read);
  EXPECT_EQ(ReadAll(stream), (Lines{u"a", u"b", u"c"}));
  // The string stream raises here, so callers that stop on the error must test Eof with this
  // stream.
  EXPECT_EQ(stream.NextLine(), u"");  // past the end: empty, no error
  ExpectRaises<EInOutError>([&] { stream.WriteLine(u"x"); }, u"Can not write to read only stream");
  ExpectRaises<EInOutError>([&] { stream.Write(u"x"); }, u"Can not write to read only stream");
  stream.Reset();
  EXPECT_EQ(stream.NextLine(), u"a");
}

TEST_F(ClipbrdTextStreamTest, WritingModesPutTheLinesOnTheClipboardWhenClosed) {
  Clipboard().SetAsText(u"old");
  {
    TClipbrdTextStream stream(TTextStreamMode::Write);
    EXPECT_TRUE(stream.Eof());
    stream.Write(u"a");
    stream.Write(u"b");
    stream.WriteLine(u"c");
    // Two lines exist by now, "ab" and "c", but only WriteLine moves the line number.
    EXPECT_EQ(stream.GetLineNr(), 1);
    ExpectRaises<EInOutError>([&] { stream.NextLine(); }, u"Can not read from write only stream");
    // The lines are gathered in the stream and reach the clipboard only when it is destroyed,
    // hence the scopes around each stream here.
    EXPECT_EQ(Clipboard().AsText(), u"old");
  }
  EXPECT_EQ(Clipboard().AsText(), u"ab\r\nc\r\n");
  {
    TClipbrdTextStream stream(TTextStreamMode::Append);
    // Append starts with the two lines already on the clipboard, and the line number counts them.
    EXPECT_EQ(stream.GetLineNr(), 2);
    stream.WriteLine(u"d");
  }
  EXPECT_EQ(Clipboard().AsText(), u"ab\r\nc\r\nd\r\n");
  {
    TClipbrdTextStream stream(TTextStreamMode::Create);
    stream.WriteLine(u"gone");
    stream.Reset();  // empties what was written
    stream.WriteLine(u"kept");
  }
  EXPECT_EQ(Clipboard().AsText(), u"kept\r\n");
}

TEST_F(ClipbrdTextStreamTest, AStreamWithoutLinesLeavesTheClipboardAlone) {
  Clipboard().SetAsText(u"keep");
  // Taken after the text is set, so that only a write by one of the streams below can change the
  // count.
  const int writes = backend_->writes;
  for (auto mode : {TTextStreamMode::Write, TTextStreamMode::Create}) {
    TClipbrdTextStream stream(mode);
  }
  { TClipbrdTextStream reader(TTextStreamMode::Read); }
  EXPECT_EQ(backend_->writes, writes);
  EXPECT_EQ(Clipboard().AsText(), u"keep");
}

TEST_F(ClipbrdTextStreamTest, ReadWriteModeIsRefusedBeforeTheClipboardIsTouched) {
  const int reads = backend_->reads;
  // The constructor itself raises, so no stream exists whose destructor could write to the
  // clipboard.
  ExpectRaises<EInOutError>([] { TClipbrdTextStream stream(TTextStreamMode::ReadWrite); },
                            u"Illegal mode for clipboard text stream");
  EXPECT_EQ(backend_->reads, reads);
  EXPECT_EQ(backend_->writes, 0);
}

// ---- the shared lock --------------------------------------------------------------------

TEST(TextStreamSharedLock, IsReentrantAndExcludesOtherThreads) {
  std::atomic<bool> entered{false};
  // Declared outside the block so that it can be joined after the outer guard is gone. Joining
  // while this thread still holds the lock would wait forever.
  std::thread other;
  {
    SharedLockGuard outer;
    {
      SharedLockGuard inner;  // the same thread enters again
    }
    // Enters again by hand while the outer guard holds the lock. The lock counts entries, so the
    // LeaveSharedLock below undoes only this one.
    EnterSharedLock();
    other = std::thread([&] {
      SharedLockGuard guard;
      entered = true;
    });
    // Gives the other thread time to get in if the lock let it. A slow start cannot fail the test,
    // because the flag is then still false too.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(entered.load());
    LeaveSharedLock();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(entered.load());  // the outer guard still holds it
  }
  other.join();
  EXPECT_TRUE(entered.load());
}

}  // namespace
}  // namespace qor
