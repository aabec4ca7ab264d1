/*
 * Exercises the string lists and pointer lists declared in Classes.h by running an operation and
 * comparing the resulting content, notifications, error text or file bytes with literal
 * expectations. Small helpers turn a list into a vector, fill it, print it and catch its errors,
 * so a case can be one row of a table. Helper classes make hidden effects visible: one counts live
 * objects, one implements only the basic string operations so that the base class does the rest,
 * and two log notifications. The logs are emptied as they are read, so each check covers only what
 * happened since the previous one.
 */
#include "platform/rtl/classes/Classes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/rtl/system/Files.h"
#include "platform/rtl/system/Sort.h"
#include "platform/rtl/system/SysUtils.h"
#include "tests/support/TestSupport.h"

namespace qor {
namespace {

using Lines = std::vector<String>;

Lines LinesOf(const TStrings& list) { return list.ToVector(); }

// Clears first, so the previous content is replaced rather than extended. Both steps can raise
// change events, which is why tests that count changes install their handler after calling this.
void Fill(TStrings& list, const Lines& lines) {
  list.Clear();
  list.AddStrings(lines);
}

// The angle brackets keep blanks and empty lines visible in a failure message: no lines print as
// [], one empty line as [<>], and a blank followed by "a" as [< >, <a>].
std::string Show(const Lines& lines) {
  std::string out = "[";
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) out += ", ";
    out += "<" + ToUtf8(lines[i]) + ">";
  }
  return out + "]";
}

// Runs f and returns the message of the EStringListError it raises ("" when none).
template <class F>
std::string StringListErrorOf(F&& f) {
  // Only the string-list error is caught. Another exception type passes through and fails the
  // test, and a call that raises nothing gives "", which cannot match an expected message.
  try {
    f();
  } catch (const EStringListError& e) {
    return ToUtf8(e.Message());
  }
  return "";
}

// Catches the base error type, so a string-list error would be accepted here too. That is why the
// TList error test checks the exact type separately.
template <class F>
std::string ListErrorOf(F&& f) {
  try {
    f();
  } catch (const EListError& e) {
    return ToUtf8(e.Message());
  }
  return "";
}

// An object that counts the live instances, to see what a list deletes.
struct Tracked : TObject {
  // The counter belongs to the test and is reached through a raw pointer, so it must outlive each
  // Tracked. Tests therefore declare the counter before the list or object that will decrement it.
  explicit Tracked(int* alive) : alive_(alive) { ++*alive_; }
  ~Tracked() override { --*alive_; }
  int* alive_;
};

// The smallest concrete TStrings: only the abstract operations, so that the
// shared behaviour of the base class is what runs.
class VectorStrings : public TStrings {
 public:
  int Count() const override { return static_cast<int>(items_.size()); }
  String Get(int index) const override {
    // Error has to raise here: if it returned, the next line would read outside the vector.
    if (index < 0 || index >= Count()) Error(index);
    return items_[static_cast<size_t>(index)];
  }
  void Insert(int index, const String& s) override {
    // Count itself is a valid position and appends, unlike in Get and Delete, where the last valid
    // index is Count - 1. With two items, Insert accepts 0 to 2 and Delete accepts 0 to 1.
    if (index < 0 || index > Count()) Error(index);
    items_.insert(items_.begin() + index, s);
  }
  void Delete(int index) override {
    if (index < 0 || index >= Count()) Error(index);
    items_.erase(items_.begin() + index);
  }
  void Clear() override { items_.clear(); }

 private:
  std::vector<String> items_;
};

// ---------------------------------------------------------------------------
// Text

TEST(StringListText, SetterSplitsAtEveryUsualBreak) {
  // A CR directly followed by LF counts as one break, and any other CR or LF counts alone. So in
  // "a\r\r\nb" the first CR ends "a", the CR LF pair ends an empty line, and "b" is the rest.
  struct Case {
    String text;
    Lines lines;
  } cases[] = {
      {u"", {}},
      {u"a", {u"a"}},
      {u"a\r\nb", {u"a", u"b"}},
      {u"a\nb\rc", {u"a", u"b", u"c"}},
      {u"a\r\n", {u"a"}},  // a trailing break adds no empty line
      {u"\r\n", {u""}},
      {u"a\r\n\r\n", {u"a", u""}},
      {u"a\r\r\nb", {u"a", u"", u"b"}},
      {u"a\n\rb", {u"a", u"", u"b"}},  // LF CR is two breaks
      {u"\n\n", {u"", u""}},
      {String(u"a\0b\nc", 5), {String(u"a\0b", 3), u"c"}},  // NUL is an ordinary character
  };
  // One list serves all the cases and starts with a line in it, so each SetText must also drop
  // what was there. The first case, an empty text, has to remove "old".
  TStringList list;
  list.Add(u"old");
  for (const auto& c : cases) {
    list.SetText(c.text);
    EXPECT_EQ(LinesOf(list), c.lines) << ToUtf8(c.text);
  }
}

TEST(StringListText, GetterEndsEveryLineWithTheLineBreak) {
  TStringList list;
  EXPECT_EQ(list.Text(), u"");
  // The empty middle line still gets its own break, and so does the last line, so three lines give
  // three breaks. The setter ignores a final break, so this text reads back as the same three
  // lines.
  Fill(list, {u"a", u"", u"b"});
  EXPECT_EQ(list.Text(), u"a\r\n\r\nb\r\n");
  // The lines are stored without their breaks, so changing LineBreak alters the next Text without
  // touching the content.
  list.SetLineBreak(u"\n");
  EXPECT_EQ(list.Text(), u"a\n\nb\n");
  // A one-character usual break still reads every usual break.
  list.SetText(u"x\r\ny\rz");
  EXPECT_EQ(LinesOf(list), (Lines{u"x", u"y", u"z"}));
}

TEST(StringListText, OtherLineBreaksSplitOnlyWhereTheyOccur) {
  TStringList list;
  list.SetLineBreak(u"||");
  // With a break that is not one of the usual ones, CR LF is ordinary text and stays inside the
  // second line. The "||" at the end still adds no empty line.
  list.SetText(u"a||b\r\nc||");
  EXPECT_EQ(LinesOf(list), (Lines{u"a", u"b\r\nc"}));
  EXPECT_EQ(list.Text(), u"a||b\r\nc||");
  // The search runs from left to right. The single bar after "a" is no match, the first two of the
  // three bars after "b" form the break, and the last bar is left over as a line of its own.
  list.SetText(u"a|b|||");
  EXPECT_EQ(LinesOf(list), (Lines{u"a|b", u"|"}));
}

// ---------------------------------------------------------------------------
// CommaText and DelimitedText

TEST(StringListDelimited, CommaTextGetterQuotesOnlyWhatNeedsIt) {
  // An item is quoted when it holds something the setter would treat as special: a blank, a
  // control character such as tab or NUL, the delimiter or the quote, which is also doubled. A
  // semicolon stays bare because the delimiter here is the comma.
  struct Case {
    Lines lines;
    String text;
  } cases[] = {
      {{}, u""},
      {{u""}, u"\"\""},  // one empty line must not read back as no line
      {{u"", u""}, u","},
      {{u"a", u"", u"b"}, u"a,,b"},  // empty items in a longer list stay bare
      {{u"x", u""}, u"x,"},
      {{u"plain", u"two words"}, u"plain,\"two words\""},
      {{u"a,b"}, u"\"a,b\""},
      {{u"say \"hi\""}, u"\"say \"\"hi\"\"\""},
      {{u"a\"b"}, u"\"a\"\"b\""},
      {{u"\ttab"}, u"\"\ttab\""},
      {{u"trail "}, u"\"trail \""},
      {{String(u"a\0b", 3)}, String(u"\"a\0b\"", 5)},
      {{u"semi;colon", u"\u00e9t\u00e9"}, u"semi;colon,\u00e9t\u00e9"},
  };
  for (const auto& c : cases) {
    // A fresh list for each case keeps the default quote, delimiter and non-strict mode in force.
    TStringList list;
    list.AddStrings(c.lines);
    EXPECT_EQ(list.CommaText(), c.text) << Show(c.lines);
  }
}

TEST(StringListDelimited, CommaTextSetterFollowsThePlatformRules) {
  // Blanks are skipped before an item, and after an item one delimiter is consumed if there is
  // one. In "a b" the blank ends "a" and no delimiter follows, so "b" simply starts the next item.
  // In "a,,b" the second comma is met where an item should start, which yields the empty line.
  struct Case {
    String text;
    Lines lines;
  } cases[] = {
      {u"", {}},
      {u"   ", {}},
      {u"\"\"", {u""}},
      {u"a,b", {u"a", u"b"}},
      {u" a , b ", {u"a", u"b"}},  // blanks around items are skipped
      {u"a b", {u"a", u"b"}},      // a blank ends an unquoted item
      {u"a\tb\r\nc", {u"a", u"b", u"c"}},
      {u"a,,b", {u"a", u"", u"b"}},
      {u",a", {u"", u"a"}},
      {u"a,", {u"a", u""}},  // a delimiter at the very end adds an empty item
      {u"a,,", {u"a", u"", u""}},
      {u"a, ", {u"a"}},  // ... but not when blanks follow it
      {u",", {u"", u""}},
      {u"\"a b\",c", {u"a b", u"c"}},
      {u"\"a\"\"b\"", {u"a\"b"}},
      {u"\"a,b\" , \"\" ,c", {u"a,b", u"", u"c"}},
      {u"\"ab\"cd", {u"ab", u"cd"}},       // text right after a closing quote is a new item
      {u"x\"y", {u"x\"y"}},                // a quote inside an unquoted item is kept
      {u"a,\"b c", {u"a", u"b c"}},        // an unterminated quote takes the rest
      {String(u"a\0b", 3), {u"a", u"b"}},  // NUL separates like a blank
  };
  for (const auto& c : cases) {
    TStringList list;
    // The leftover line shows that the setter replaces the content, even for texts that yield no
    // lines at all.
    list.Add(u"old");
    list.SetCommaText(c.text);
    EXPECT_EQ(LinesOf(list), c.lines) << ToUtf8(c.text) << " gave " << Show(LinesOf(list));
  }
}

TEST(StringListDelimited, StrictDelimiterKeepsBlanks) {
  // In strict mode only the delimiter separates unquoted text, while quoting still works. In
  // "\"x\" ;z" the closing quote ends "x", the blank after it is then read as an item of its own
  // up to the semicolon, and "z" follows, which makes three lines.
  struct Case {
    String text;
    Lines lines;
  } cases[] = {
      {u"", {}},          {u"a b;c", {u"a b", u"c"}},     {u" a ; b ", {u" a ", u" b "}},    {u"a;", {u"a", u""}},
      {u";", {u"", u""}}, {u"\"x;y\";z", {u"x;y", u"z"}}, {u"\"x\" ;z", {u"x", u" ", u"z"}}, {u"a,b", {u"a,b"}},
  };
  TStringList list;
  list.SetDelimiter(u';');
  list.SetStrictDelimiter(true);
  for (const auto& c : cases) {
    list.SetDelimitedText(c.text);
    EXPECT_EQ(LinesOf(list), c.lines) << ToUtf8(c.text) << " gave " << Show(LinesOf(list));
  }
  // Strict mode changes what needs quotes. "a b" and " e" stay bare because blanks no longer
  // separate, "c;d" is quoted for its delimiter, and the quote in the last item is doubled.
  Fill(list, {u"a b", u"c;d", u"", u" e", u"q\"t"});
  EXPECT_EQ(list.DelimitedText(), u"a b;\"c;d\";; e;\"q\"\"t\"");
  // CommaText ignores the list's own delimiter settings.
  EXPECT_EQ(list.CommaText(), u"\"a b\",c;d,,\" e\",\"q\"\"t\"");
  list.SetCommaText(u"p q,r");
  EXPECT_EQ(LinesOf(list), (Lines{u"p", u"q", u"r"}));
  // Reading a comma text uses comma and non-strict rules only for that one call. The list's own
  // settings have to be back in place afterwards.
  EXPECT_EQ(list.Delimiter(), u';');
  EXPECT_TRUE(list.StrictDelimiter());
}

TEST(StringListDelimited, OtherQuoteAndDelimiterCharacters) {
  TStringList list;
  list.SetDelimiter(u'|');
  list.SetQuoteChar(u'\'');
  // The quote character decides what gets doubled and what stays plain. With the apostrophe as
  // quote, "it's" becomes 'it''s', while the double quote in the third item needs no quoting. The
  // last, empty item shows only as the delimiter at the end of the text.
  Fill(list, {u"it's", u"a|b", u"c\"d", u""});
  EXPECT_EQ(list.DelimitedText(), u"'it''s'|'a|b'|c\"d|");
  list.SetDelimitedText(u"'it''s'|'a|b'|c\"d|");
  EXPECT_EQ(LinesOf(list), (Lines{u"it's", u"a|b", u"c\"d", u""}));
  // A lone empty line is written as an empty pair of the current quote character, since a bare
  // empty text would read back as no lines.
  Fill(list, {u""});
  EXPECT_EQ(list.DelimitedText(), u"''");
}

TEST(StringListDelimited, EveryListSurvivesTheRoundTrip) {
  // There are 14 pieces, so the lists number 1 + 14 + 196 + 2744 = 2955, counting the empty one.
  // The pieces were picked to cover blanks, quotes, both delimiters, a non-ASCII letter and an
  // embedded NUL, in each position and next to each other.
  const Lines pieces = {u"",   u" ",   u"a",     u"a b",   u"\"",     u",",  u";",
                        u"\t", u"x\"", u"\"y\"", u" lead", u"\u00e9", u"''", String(u"n\0l", 3)};
  // Every list of up to three of the pieces, with both delimiter modes.
  std::vector<Lines> lists = {{}};
  for (int len = 1; len <= 3; ++len) {
    // New lists are gathered apart because adding to the vector being iterated could invalidate
    // the loop's iterators and references.
    std::vector<Lines> next;
    for (const Lines& l : lists) {
      // Only lists of the previous length are extended. Without this test, the round for length 2
      // would also extend the empty list and produce the 14 one-piece lists a second time.
      if (static_cast<int>(l.size()) != len - 1) continue;
      for (const String& p : pieces) {
        Lines m = l;
        m.push_back(p);
        next.push_back(m);
      }
    }
    lists.insert(lists.end(), next.begin(), next.end());
  }
  for (bool strict : {false, true}) {
    TStringList source, target;
    // The text carries no record of the settings it was written with, so the writing and the
    // reading list must agree on them.
    for (TStringList* l : {&source, &target}) {
      l->SetStrictDelimiter(strict);
      l->SetDelimiter(u';');
    }
    for (const Lines& lines : lists) {
      source.Clear();
      source.AddStrings(lines);
      target.SetDelimitedText(source.DelimitedText());
      // An assertion rather than an expectation: it stops at the first list that fails instead of
      // reporting possibly thousands.
      ASSERT_EQ(LinesOf(target), lines) << "strict=" << strict << " " << Show(lines) << " as "
                                        << ToUtf8(source.DelimitedText());
      // CommaText does not depend on the strict setting, so repeating this check in the strict
      // pass would add nothing.
      if (!strict) {
        target.SetCommaText(source.CommaText());
        ASSERT_EQ(LinesOf(target), lines) << Show(lines) << " as " << ToUtf8(source.CommaText());
      }
    }
  }
}

// ---------------------------------------------------------------------------
// Names and values

class StringListNameValue : public ::testing::Test {
 protected:
  // The lines cover the awkward forms: no separator (index 2), an empty name (3), two separators
  // (4), and a name that repeats index 1 in another case (5). The framework builds a new fixture
  // for each test, so edits in one test do not reach the next.
  void SetUp() override { Fill(list, {u"a=1", u"B=2", u"c", u"=x", u"d=e=f", u"b=dup"}); }
  TStringList list;
};

TEST_F(StringListNameValue, NamesValuesAndIndexes) {
  const Lines names = {u"a", u"B", u"", u"", u"d", u"b"};
  const Lines values = {u"1", u"2", u"", u"x", u"e=f", u"dup"};
  for (int i = 0; i < list.Count(); ++i) {
    EXPECT_EQ(list.Names(i), names[static_cast<size_t>(i)]) << i;
    EXPECT_EQ(list.ValueFromIndex(i), values[static_cast<size_t>(i)]) << i;
  }
  // Index -1 gives an empty value instead of an error, whereas Names raises for an index outside
  // the list.
  EXPECT_EQ(list.ValueFromIndex(-1), u"");
  EXPECT_EQ(list.Values(u"b"), u"2");  // the first match, ignoring case
  EXPECT_EQ(list.Values(u"D"), u"e=f");
  EXPECT_EQ(list.Values(u"c"), u"");  // a line without separator has no name
  EXPECT_EQ(list.IndexOfName(u"c"), -1);
  // The empty name finds "=x" at 3 and passes over "c" at 2: a line must contain the separator to
  // match, even though Names returns "" for both.
  EXPECT_EQ(list.IndexOfName(u""), 3);
  EXPECT_EQ(list.IndexOfName(u"zz"), -1);
  list.SetCaseSensitive(true);
  // With case taken into account, "B=2" at index 1 no longer matches, so the search runs on to
  // "b=dup" at 5.
  EXPECT_EQ(list.IndexOfName(u"b"), 5);
  EXPECT_EQ(StringListErrorOf([&] { list.Names(6); }), "List index out of bounds (6)");
}

TEST_F(StringListNameValue, SettingValues) {
  list.SetValues(u"b", u"3");  // replaced in place, with the name as given
  EXPECT_EQ(list[1], u"b=3");
  list.SetValues(u"new", u"v");
  EXPECT_EQ(list[list.Count() - 1], u"new=v");
  list.SetValues(u"A", u"");  // an empty value deletes the line
  EXPECT_EQ(list.IndexOfName(u"a"), -1);
  // Giving an empty value to a name that is not there must neither add a line nor delete one.
  const int count = list.Count();
  list.SetValues(u"missing", u"");
  EXPECT_EQ(list.Count(), count);
  list.SetValueFromIndex(0, u"9");
  EXPECT_EQ(list[0], u"b=9");
  // Index -1 stands for no existing line, so a line with an empty name is appended.
  list.SetValueFromIndex(-1, u"w");
  EXPECT_EQ(list[list.Count() - 1], u"=w");
  // An empty value deletes the line here too: "b=9" goes and "c" moves up to index 0.
  list.SetValueFromIndex(0, u"");
  EXPECT_EQ(list[0], u"c");
}

TEST_F(StringListNameValue, OtherSeparatorAndSortedLists) {
  // Once the separator is a colon, the equals sign is ordinary text, so "k:v=w" splits into "k"
  // and "v=w".
  list.SetNameValueSeparator(u':');
  list.SetText(u"k:v=w\r\nz:1");
  EXPECT_EQ(list.Values(u"K"), u"v=w");
  EXPECT_EQ(list.Names(1), u"z");

  TStringList sorted;
  sorted.SetSorted(true);
  sorted.SetValues(u"m", u"1");
  sorted.SetValues(u"c", u"2");  // a new name is placed by the sort
  EXPECT_EQ(LinesOf(sorted), (Lines{u"c=2", u"m=1"}));
  // Giving an existing name a new value would replace a string in place, which a sorted list
  // refuses. Adding a new name and deleting one are both allowed, as the calls around this one
  // show.
  EXPECT_EQ(StringListErrorOf([&] { sorted.SetValues(u"m", u"3"); }), "Operation not allowed on sorted list");
  sorted.SetValues(u"M", u"");
  EXPECT_EQ(LinesOf(sorted), (Lines{u"c=2"}));
}

// ---------------------------------------------------------------------------
// Editing, indexes and errors

TEST(StringListEditing, IndexErrorsNameTheIndex) {
  TStringList list;
  Fill(list, {u"a", u"b"});
  // Each row makes a call with one bad argument and expects the message to name that argument. For
  // Exchange(0, 7) it is 7, not the valid 0. Move accepts only existing positions as its target,
  // so 2 is refused although Insert would take it. The capacity of 1 fails because two lines are
  // already stored.
  struct Case {
    const char* what;
    std::function<void()> call;
    std::string message;
  } cases[] = {
      {"Get -1", [&] { list.Get(-1); }, "List index out of bounds (-1)"},
      {"Get Count", [&] { list.Get(2); }, "List index out of bounds (2)"},
      {"Put", [&] { list.Put(5, u"x"); }, "List index out of bounds (5)"},
      {"Objects", [&] { list.Objects(2); }, "List index out of bounds (2)"},
      {"SetObjects", [&] { list.SetObjects(-3, nullptr); }, "List index out of bounds (-3)"},
      {"Delete", [&] { list.Delete(2); }, "List index out of bounds (2)"},
      {"Insert past end", [&] { list.Insert(3, u"x"); }, "List index out of bounds (3)"},
      {"Exchange", [&] { list.Exchange(0, 7); }, "List index out of bounds (7)"},
      {"Move from", [&] { list.Move(4, 0); }, "List index out of bounds (4)"},
      {"Move to", [&] { list.Move(0, 2); }, "List index out of bounds (2)"},
      {"Names", [&] { list.Names(-1); }, "List index out of bounds (-1)"},
      {"Capacity", [&] { list.SetCapacity(1); }, "List capacity out of bounds (1)"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(StringListErrorOf(c.call), c.message) << c.what;
    // Checked after each row, since the rows share one list: a call that failed halfway would also
    // spoil the rows after it.
    EXPECT_EQ(LinesOf(list), (Lines{u"a", u"b"})) << c.what << " changed the list";
  }
  // EStringListError is an EListError.
  EXPECT_THROW(list.Get(9), EListError);
  list.Insert(2, u"end");  // inserting at Count appends
  EXPECT_EQ(list[2], u"end");
}

// A range goes out or comes in as one change, clamped at the end of the
// list; owned objects leave with their strings. The same on a list that
// has only the single-string operations.
TEST(StringListEditing, RangesDeleteAndInsertAsOneChange) {
  // Starting from five lines, {3, 9} removes only the two that exist from index 3. An index equal
  // to Count, as in {5, 1}, is accepted and removes nothing.
  struct Case {
    int index;
    int count;
    Lines after;
  } deletions[] = {
      {1, 2, {u"a", u"d", u"e"}},
      {3, 9, {u"a", u"b", u"c"}},
      {5, 1, {u"a", u"b", u"c", u"d", u"e"}},
      {0, 0, {u"a", u"b", u"c", u"d", u"e"}},
      {0, 5, {}},
  };
  for (const Case& c : deletions) {
    int alive = 0;
    TStringList list(true);
    // The five additions come before the handler is installed, so only the range deletion is
    // counted.
    for (const char16_t* s : {u"a", u"b", u"c", u"d", u"e"}) list.AddObject(s, new Tracked(&alive));
    int changes = 0;
    list.OnChange = [&changes](TObject*) { ++changes; };
    list.DeleteRange(c.index, c.count);
    EXPECT_EQ(LinesOf(list), c.after) << c.index << " " << c.count;
    EXPECT_EQ(alive, list.Count()) << c.index << " " << c.count;
    // One event is expected however many lines leave, and none when nothing was removed and the
    // count is still 5.
    EXPECT_EQ(changes, list.Count() < 5 ? 1 : 0) << c.index << " " << c.count;
    VectorStrings plain;
    Fill(plain, {u"a", u"b", u"c", u"d", u"e"});
    plain.DeleteRange(c.index, c.count);
    EXPECT_EQ(LinesOf(plain), c.after) << c.index << " " << c.count;
  }
  TStringList inserted;
  Fill(inserted, {u"a", u"d"});
  int changes = 0;
  inserted.OnChange = [&changes](TObject*) { ++changes; };
  TStringList lines;
  Fill(lines, {u"b", u"c"});
  // The first call turns a, d into a, b, c, d. Index 4 then equals the new Count, so the second
  // call appends. Each call inserts two lines but counts as one change.
  inserted.InsertStrings(1, lines);
  inserted.InsertStrings(4, lines);
  EXPECT_EQ(LinesOf(inserted), (Lines{u"a", u"b", u"c", u"d", u"b", u"c"}));
  EXPECT_EQ(changes, 2);
  VectorStrings plain;
  Fill(plain, {u"a", u"d"});
  plain.InsertStrings(1, lines);
  EXPECT_EQ(LinesOf(plain), (Lines{u"a", u"b", u"c", u"d"}));
  // Bad indexes change nothing; no lines are nothing to insert anywhere.
  EXPECT_EQ(StringListErrorOf([&] { inserted.DeleteRange(7, 1); }), "List index out of bounds (7)");
  EXPECT_EQ(StringListErrorOf([&] { inserted.InsertStrings(-1, lines); }), "List index out of bounds (-1)");
  EXPECT_EQ(StringListErrorOf([&] { plain.InsertStrings(5, lines); }), "List index out of bounds (5)");
  // The index 9 is beyond the end, but with no lines to insert it is not an error.
  inserted.InsertStrings(9, TStringList());
  EXPECT_EQ(inserted.Count(), 6);
  TStringList sorted;
  sorted.SetSorted(true);
  // A position means nothing to a sorted list, so the insertion is refused even though the list is
  // still empty.
  EXPECT_THROW(sorted.InsertStrings(0, lines), EStringListError);
}

TEST(StringListEditing, MoveExchangeAndObjects) {
  int alive = 0;
  TStringList list(true);
  for (const char16_t* s : {u"a", u"b", u"c", u"d"}) list.AddObject(s, new Tracked(&alive));
  TObject* objA = list.Objects(0);
  // The target is the index the item has after the move: taking "a" out leaves b, c, d, and
  // putting it at 2 gives b, c, a, d.
  list.Move(0, 2);
  EXPECT_EQ(LinesOf(list), (Lines{u"b", u"c", u"a", u"d"}));
  EXPECT_EQ(list.Objects(2), objA);
  EXPECT_EQ(alive, 4);  // an owned object survives the move
  list.Move(3, 0);
  EXPECT_EQ(LinesOf(list), (Lines{u"d", u"b", u"c", u"a"}));
  list.Exchange(0, 3);
  EXPECT_EQ(LinesOf(list), (Lines{u"a", u"b", u"c", u"d"}));
  EXPECT_EQ(list.Objects(0), objA);
  EXPECT_EQ(list.IndexOfObject(objA), 0);
  // Each line holds an object here, so a search for nil finds no line.
  EXPECT_EQ(list.IndexOfObject(nullptr), -1);
  // Put replaces only the string. The object stays with the line, which the last count of 4
  // confirms.
  list.Put(1, u"B");
  EXPECT_EQ(list[1], u"B");
  EXPECT_EQ(list.IndexOf(u"b"), 1);  // ignoring case by default
  EXPECT_EQ(alive, 4);
}

TEST(StringListEditing, IndexOfFoldsCaseUnlessCaseSensitive) {
  TStringList list;
  Fill(list, {u"Alpha", u"\u00c9T\u00c9", u"beta"});
  EXPECT_EQ(list.IndexOf(u"ALPHA"), 0);
  EXPECT_EQ(list.IndexOf(u"\u00e9t\u00e9"), 1);  // every letter folds, not only ASCII
  EXPECT_EQ(list.IndexOf(u"gamma"), -1);
  list.SetCaseSensitive(true);
  EXPECT_EQ(list.IndexOf(u"ALPHA"), -1);
  EXPECT_EQ(list.IndexOf(u"Alpha"), 0);
  EXPECT_TRUE(list.Equals(list));
  TStringList other;
  // Differs from the other list only in the case of one letter, which is enough for Equals to
  // report a difference.
  Fill(other, {u"alpha", u"\u00c9T\u00c9", u"beta"});
  EXPECT_FALSE(list.Equals(other));  // Equals compares exactly
}

// ---------------------------------------------------------------------------
// Sorted lists

TEST(StringListSorted, AddHonoursDuplicates) {
  TStringList list;
  list.SetSorted(true);
  // The result is the index where the string landed: "c" goes before "m" and returns 0, and "x"
  // goes after both and returns 2.
  EXPECT_EQ(list.Add(u"m"), 0);
  EXPECT_EQ(list.Add(u"c"), 0);
  EXPECT_EQ(list.Add(u"x"), 2);
  EXPECT_EQ(list.Add(u"M"), 1);  // dupIgnore: the existing index, nothing added
  EXPECT_EQ(LinesOf(list), (Lines{u"c", u"m", u"x"}));

  list.SetDuplicates(TDuplicates::dupError);
  EXPECT_EQ(StringListErrorOf([&] { list.Add(u"X"); }), "String list does not allow duplicates");
  EXPECT_EQ(list.Count(), 3);

  list.SetDuplicates(TDuplicates::dupAccept);
  int alive = 0;
  // These objects live on the stack. The list was created without ownership, so it keeps only
  // their pointers and does not delete them.
  Tracked first(&alive), second(&alive);
  list.AddObject(u"M", &first);
  list.AddObject(u"m", &second);
  EXPECT_EQ(list.Count(), 5);
  int index = -1;
  EXPECT_TRUE(list.Find(u"m", index));
  EXPECT_EQ(index, 1);  // the first of the equal items
  EXPECT_EQ(list.IndexOf(u"M"), 1);
  // On a miss, Find still sets the index, to the insertion point. With "c", three equal forms of
  // "m" and "x" in the list, "n" belongs after the first four items, at 4, and "z" at the end, at
  // 5.
  EXPECT_FALSE(list.Find(u"n", index));
  EXPECT_EQ(index, 4);  // where it would go
  EXPECT_FALSE(list.Find(u"a", index));
  EXPECT_EQ(index, 0);
  EXPECT_FALSE(list.Find(u"z", index));
  EXPECT_EQ(index, 5);
}

TEST(StringListSorted, OperationsThatBreakTheOrderAreRefused) {
  TStringList list;
  Fill(list, {u"b", u"a", u"c"});
  // Switching Sorted on sorts the existing lines at once, not just the later additions.
  list.SetSorted(true);
  EXPECT_EQ(LinesOf(list), (Lines{u"a", u"b", u"c"}));
  const std::string sortedError = "Operation not allowed on sorted list";
  EXPECT_EQ(StringListErrorOf([&] { list.Insert(0, u"z"); }), sortedError);
  EXPECT_EQ(StringListErrorOf([&] { list.InsertObject(0, u"z", nullptr); }), sortedError);
  EXPECT_EQ(StringListErrorOf([&] { list.Put(0, u"z"); }), sortedError);
  EXPECT_EQ(StringListErrorOf([&] { list.Move(0, 2); }), sortedError);
  EXPECT_EQ(LinesOf(list), (Lines{u"a", u"b", u"c"}));
  // Exchange and objects are allowed, as on the platform's list.
  list.Exchange(0, 2);
  EXPECT_EQ(LinesOf(list), (Lines{u"c", u"b", u"a"}));
  // Objects play no part in the order, so setting one is allowed while Put is not.
  list.SetObjects(0, nullptr);
}

TEST(StringListSorted, CaseSensitivityResorts) {
  TStringList list;
  Fill(list, {u"b", u"B", u"a", u"C", u"c", u"A"});
  list.SetSorted(true);
  // The list was sorted under the default dupIgnore and still holds six lines: that setting
  // affects additions, not lines already present.
  list.SetDuplicates(TDuplicates::dupAccept);
  // Ignoring case: equal items keep their order (the sort is stable).
  EXPECT_EQ(LinesOf(list), (Lines{u"a", u"A", u"b", u"B", u"C", u"c"}));
  // Changing the case setting changes the order, so the list has to sort again at once. IndexOf on
  // a sorted list relies on the order matching the current comparison.
  list.SetCaseSensitive(true);
  EXPECT_EQ(LinesOf(list), (Lines{u"A", u"B", u"C", u"a", u"b", u"c"}));
  EXPECT_EQ(list.IndexOf(u"a"), 3);
  EXPECT_EQ(list.IndexOf(u"d"), -1);
  list.SetCaseSensitive(false);
  EXPECT_EQ(LinesOf(list), (Lines{u"A", u"a", u"B", u"b", u"C", u"c"}));
  // Sort of a sorted list changes nothing; switching Sorted off keeps the order.
  list.Exchange(0, 5);
  // The exchange left c, a, B, b, C, A. Sort does nothing while Sorted is on, so "c" stays first
  // until the flag is off and Sort is called again.
  list.Sort();
  EXPECT_EQ(list[0], u"c");
  list.SetSorted(false);
  EXPECT_EQ(list[0], u"c");
  list.Sort();  // c a B b C A, stable
  EXPECT_EQ(LinesOf(list), (Lines{u"a", u"A", u"B", u"b", u"c", u"C"}));
}

TEST(StringListSorted, CustomSortKeepsObjectsWithTheirStrings) {
  TStringList list;
  int alive = 0;
  std::vector<std::unique_ptr<Tracked>> objects;
  const Lines words = {u"ccc", u"a", u"bb", u"dddd", u"ee", u"f"};
  for (const String& w : words) {
    // The vector owns the objects and the list only refers to them. Growing the vector moves the
    // owning pointers, not the objects, so the addresses in the list stay valid.
    objects.push_back(std::make_unique<Tracked>(&alive));
    list.AddObject(w, objects.back().get());
  }
  // By length, then stable: "a" before "f", "bb" before "ee".
  list.CustomSort(
      [](TStringList& l, int i1, int i2) { return static_cast<int>(l[i1].size()) - static_cast<int>(l[i2].size()); });
  EXPECT_EQ(LinesOf(list), (Lines{u"a", u"f", u"bb", u"ee", u"ccc", u"dddd"}));
  for (int i = 0; i < list.Count(); ++i) {
    // The words are all different, so a word's position in the original array identifies the
    // object that was added with it.
    const auto original = std::find(words.begin(), words.end(), list[i]) - words.begin();
    EXPECT_EQ(list.Objects(i), objects[static_cast<size_t>(original)].get()) << i;
  }
  // An inconsistent comparison neither crashes nor loses or splits items.
  unsigned seed = 7;
  list.CustomSort([&](TStringList&, int, int) {
    // A fixed seed and wrapping unsigned arithmetic make the answers arbitrary but the same in
    // each run. The remainder minus 1 gives -1, 0 or 1, with no regard to the items compared.
    seed = seed * 1103515245u + 12345u;
    return static_cast<int>((seed >> 16) % 3) - 1;
  });
  ASSERT_EQ(list.Count(), 6);
  for (int i = 0; i < list.Count(); ++i) {
    const auto original = std::find(words.begin(), words.end(), list[i]) - words.begin();
    // A string that is not one of the words gives 6, the position past the end. The assertion
    // stops the test before that value is used as an index.
    ASSERT_LT(original, 6);
    EXPECT_EQ(list.Objects(i), objects[static_cast<size_t>(original)].get());
  }
  // A comparison that throws leaves the list as it was.
  const Lines before = LinesOf(list);
  int calls = 0;
  EXPECT_THROW(list.CustomSort([&](TStringList&, int, int) -> int {
    // Six items cannot be put in order with fewer than five comparisons, so the throw is certain
    // to happen. Answering 1 until then claims each pair is out of order, so a sort that worked
    // directly on the list would leave it visibly changed.
    if (++calls == 5) throw EConvertError(u"boom");
    return 1;
  }),
               EConvertError);
  EXPECT_EQ(LinesOf(list), before);
}

TEST(StringListSorted, ManyItemsStayInOrderAndAreFound) {
  TStringList list;
  list.SetSorted(true);
  list.SetDuplicates(TDuplicates::dupAccept);
  unsigned seed = 1;
  std::vector<String> added;
  // The keys are "k" and two letters, at most 26 * 26 = 676 different ones when case is ignored.
  // 2000 additions must therefore contain many equal items, which is what the search for the first
  // of them needs.
  for (int i = 0; i < 2000; ++i) {
    seed = seed * 1103515245u + 12345u;
    String s = u"k";
    s += static_cast<Char>(u'a' + (seed >> 16) % 26);
    s += static_cast<Char>(((seed >> 24) & 1) ? u'A' + (seed >> 20) % 26 : u'a' + (seed >> 20) % 26);
    added.push_back(s);
    list.Add(s);
  }
  ASSERT_EQ(list.Count(), 2000);
  for (int i = 1; i < list.Count(); ++i) ASSERT_LE(AnsiCompareText(list[i - 1], list[i]), 0) << i;
  for (const String& s : added) {
    int index = -1;
    ASSERT_TRUE(list.Find(s, index));
    EXPECT_EQ(AnsiCompareText(list[index], s), 0);
    if (index > 0) {
      // The item before the one found must be strictly smaller. If it were equal, the search would
      // have stopped somewhere inside the run of equal items.
      EXPECT_LT(AnsiCompareText(list[index - 1], s), 0) << "not the first equal item";
    }
  }
}

// ---------------------------------------------------------------------------
// Update brackets and change events

// Records the change events and the update-state calls in order.
class LoggedList : public TStringList {
 public:
  LoggedList() {
    // The handlers capture this, so they belong to this one object. A copied list would carry
    // handlers that still write to the log of the first.
    OnChanging = [this](TObject* sender) {
      EXPECT_EQ(sender, this);
      log.push_back("changing");
    };
    OnChange = [this](TObject*) { log.push_back("change"); };
  }
  // Swapping hands over the entries and leaves the log empty, so the next check sees only later
  // events.
  std::vector<std::string> Take() {
    std::vector<std::string> out;
    out.swap(log);
    return out;
  }
  std::vector<std::string> log;

 protected:
  void SetUpdateState(bool updating) override {
    // Logged before the inherited call, so the entry comes ahead of anything the base class does
    // in response.
    log.push_back(updating ? "update on" : "update off");
    TStringList::SetUpdateState(updating);
  }
};

using Log = std::vector<std::string>;

TEST(StringListEvents, EachChangeIsAnnouncedBeforeAndAfter) {
  LoggedList list;
  const Log pair = {"changing", "change"};
  const Log bracket = {"update on", "changing", "update off", "change"};
  list.Add(u"b");
  EXPECT_EQ(list.Take(), pair);
  // Leaves two lines for the cases below, and Take drops the events of this addition.
  list.Add(u"a");
  list.Take();
  // The cases run on one list in the order written, and their order matters. Insert brings it to
  // the three lines that Move(0, 2) needs, and the second Clear finds the list empty only because
  // the first has just run. Operations that change several lines use a bracket, the others
  // announce themselves directly.
  struct Case {
    const char* what;
    std::function<void()> change;
    Log expected;
  } cases[] = {
      {"Put", [&] { list.Put(0, u"c"); }, pair},
      {"PutObject", [&] { list.SetObjects(0, nullptr); }, pair},
      {"Insert", [&] { list.Insert(0, u"x"); }, pair},
      {"Exchange", [&] { list.Exchange(0, 1); }, pair},
      {"Move", [&] { list.Move(0, 2); }, pair},
      {"Sort", [&] { list.Sort(); }, pair},
      {"Delete", [&] { list.Delete(0); }, pair},
      {"SetText", [&] { list.SetText(u"p\r\nq\r\nr"); }, bracket},
      {"SetCommaText", [&] { list.SetCommaText(u"p,q"); }, bracket},
      {"AddStrings",
       [&] {
         list.AddStrings(Lines{u"s", u"t"});
       },
       bracket},
      {"Clear", [&] { list.Clear(); }, pair},
      {"Clear of an empty list", [&] { list.Clear(); }, Log{}},
      {"Get", [&] { list.IndexOf(u"x"); }, Log{}},
  };
  for (const auto& c : cases) {
    c.change();
    EXPECT_EQ(list.Take(), c.expected) << c.what;
  }
}

TEST(StringListEvents, NestedBracketsAnnounceOnce) {
  LoggedList list;
  list.BeginUpdate();
  EXPECT_EQ(list.Take(), (Log{"update on", "changing"}));
  // Only the outermost bracket announces anything. The changes inside it, including SetText with a
  // bracket of its own, stay silent until the count returns to 0.
  list.BeginUpdate();
  list.Add(u"a");
  list.Delete(0);
  list.SetText(u"x");
  list.EndUpdate();
  EXPECT_EQ(list.UpdateCount(), 1);
  EXPECT_EQ(list.Take(), Log{});
  list.EndUpdate();
  EXPECT_EQ(list.UpdateCount(), 0);
  EXPECT_EQ(list.Take(), (Log{"update off", "change"}));
  // An EndUpdate without BeginUpdate is ignored and does not unbalance later brackets.
  list.EndUpdate();
  EXPECT_EQ(list.UpdateCount(), 0);
  EXPECT_EQ(list.Take(), Log{});
  list.Add(u"y");
  EXPECT_EQ(list.Take(), (Log{"changing", "change"}));
}

TEST(StringListEvents, BracketClosesWhenAChangeFails) {
  LoggedList list;
  list.SetSorted(true);
  list.SetDuplicates(TDuplicates::dupError);
  // Drops anything the setup may have logged, so the comparison at the end starts from an empty
  // log.
  list.Take();
  // "a" and "b" go in, "A" equals "a" when case is ignored and raises, and "c" is not reached. The
  // two lines already added stay, and the bracket must still close on the error path, or later
  // changes would go unannounced.
  EXPECT_EQ(StringListErrorOf([&] { list.SetCommaText(u"a,b,A,c"); }), "String list does not allow duplicates");
  EXPECT_EQ(list.UpdateCount(), 0);
  EXPECT_EQ(LinesOf(list), (Lines{u"a", u"b"}));
  EXPECT_EQ(list.Take(), (Log{"update on", "changing", "update off", "change"}));
}

TEST(StringListEvents, HandlersMayReplaceThemselves) {
  TStringList list;
  int calls = 0;
  // The handler replaces the stored function while it is running. The list must therefore not
  // depend on the stored handler once the call has begun. The second Add finds no handler, so the
  // count stays at 1.
  list.OnChange = [&](TObject*) {
    ++calls;
    list.OnChange = nullptr;  // a one-shot handler
  };
  list.Add(u"a");
  list.Add(u"b");
  EXPECT_EQ(calls, 1);
}

// ---------------------------------------------------------------------------
// Owned objects

TEST(StringListOwnsObjects, DeleteClearAndDestructorFreeObjects) {
  int alive = 0;
  {
    TStringList list(true);
    for (const char16_t* s : {u"a", u"b", u"c", u"d"}) list.AddObject(s, new Tracked(&alive));
    list.Delete(1);
    EXPECT_EQ(alive, 3);
    // Setting nil first takes an object back: it is not freed on Delete.
    std::unique_ptr<TObject> kept(list.Objects(0));
    // Between taking the pointer and this call, both the list and kept would delete the object.
    // Storing nil must release the old object without freeing it, which is why the count is still
    // 3 after the Delete.
    list.SetObjects(0, nullptr);
    list.Delete(0);
    EXPECT_EQ(alive, 3);
    kept.reset();
    EXPECT_EQ(alive, 2);
    list.Clear();
    EXPECT_EQ(alive, 0);
    list.AddObject(u"e", new Tracked(&alive));
    // A nil object in an owning list must not trouble the destructor, which runs at the end of
    // this block.
    list.AddObject(u"f", nullptr);
  }
  EXPECT_EQ(alive, 0);

  // Without ownership nothing is freed.
  Tracked a(&alive), b(&alive);
  {
    TStringList list;
    list.AddObject(u"a", &a);
    list.AddObject(u"b", &b);
    list.Delete(0);
    list.Clear();
    // The list is left holding a pointer, so its destructor as well as Delete and Clear is shown
    // to leave objects alone that it does not own.
    list.AddObject(u"a", &a);
  }
  EXPECT_EQ(alive, 2);
}

// ---------------------------------------------------------------------------
// Assign and AddStrings

TEST(StringListAssign, CopiesContentAndTextSettingsButNotSorting) {
  int alive = 0;
  Tracked obj(&alive);
  TStringList source;
  source.AddObject(u"b", &obj);
  source.Add(u"a");
  source.Add(u"B");
  source.SetDelimiter(u';');
  source.SetQuoteChar(u'\'');
  source.SetNameValueSeparator(u':');
  source.SetLineBreak(u"\n");
  source.SetStrictDelimiter(true);
  source.SetEncoding(TStringsEncoding::Utf8);
  source.SetCaseSensitive(true);
  // These last two settings, like sorting, belong to the target and are not copied. They are set
  // to something other than the default so that a copy would show below.
  source.SetDuplicates(TDuplicates::dupError);

  TStringList plain;
  plain.Add(u"old");
  plain.Assign(source);
  EXPECT_EQ(LinesOf(plain), (Lines{u"b", u"a", u"B"}));
  EXPECT_EQ(plain.Objects(0), &obj);
  EXPECT_EQ(plain.Delimiter(), u';');
  EXPECT_EQ(plain.QuoteChar(), u'\'');
  EXPECT_EQ(plain.NameValueSeparator(), u':');
  EXPECT_EQ(plain.LineBreak(), u"\n");
  EXPECT_TRUE(plain.StrictDelimiter());
  EXPECT_EQ(plain.Encoding(), TStringsEncoding::Utf8);
  EXPECT_FALSE(plain.Sorted());
  EXPECT_FALSE(plain.CaseSensitive());
  EXPECT_EQ(plain.Duplicates(), TDuplicates::dupIgnore);
  EXPECT_TRUE(plain.Equals(source));

  // A sorted target sorts what it receives and applies its own duplicates rule.
  TStringList sorted;
  sorted.SetSorted(true);
  sorted.Assign(source);
  // The lines arrive as b, a, B. The target ignores case and duplicates, so "B" is dropped as
  // equal to "b", and the "b" that came first keeps its object, now at index 1.
  EXPECT_EQ(LinesOf(sorted), (Lines{u"a", u"b"}));
  EXPECT_EQ(sorted.Objects(1), &obj);

  // Assigning a list to itself keeps it; adding it to itself doubles it.
  plain.Assign(plain);
  // An Assign that cleared the target before reading the source would leave nothing here.
  EXPECT_EQ(LinesOf(plain), (Lines{u"b", u"a", u"B"}));
  // The source grows while it is being read, so the number of lines to add must be fixed
  // beforehand: three become six, and the objects are repeated with them.
  plain.AddStrings(plain);
  EXPECT_EQ(LinesOf(plain), (Lines{u"b", u"a", u"B", u"b", u"a", u"B"}));
  EXPECT_EQ(plain.Objects(3), &obj);
}

// ---------------------------------------------------------------------------
// The shared behaviour of TStrings over a list with only the basic operations

TEST(StringsBase, SharedOperationsWorkOverTheBasicOnes) {
  // This class overrides only Count, Get, Insert, Delete and Clear, and its storage is private.
  // Put, Exchange, Move and the text and value calls below can therefore work only through those
  // five.
  VectorStrings list;
  list.SetCommaText(u"c,a,\"b b\"");
  EXPECT_EQ(list.Add(u"d"), 3);
  EXPECT_EQ(list.AddObject(u"e", nullptr), 4);
  // The class has no place for objects, so the inherited Objects answers nil even for a line added
  // with AddObject.
  EXPECT_EQ(list.Objects(0), nullptr);
  list.Put(0, u"C");
  list.Exchange(0, 4);
  EXPECT_EQ(LinesOf(list), (Lines{u"e", u"a", u"b b", u"d", u"C"}));
  list.Move(4, 1);
  EXPECT_EQ(LinesOf(list), (Lines{u"e", u"C", u"a", u"b b", u"d"}));
  // A bad target is refused before the item is taken out.
  EXPECT_EQ(StringListErrorOf([&] { list.Move(0, 5); }), "List index out of bounds (5)");
  // If the item were taken out before the target was checked, the failed move would have lost a
  // line and the count would be 4.
  EXPECT_EQ(list.Count(), 5);
  EXPECT_EQ(list.IndexOf(u"c"), 1);
  EXPECT_EQ(list.Text(), u"e\r\nC\r\na\r\nb b\r\nd\r\n");
  EXPECT_EQ(list.CommaText(), u"e,C,a,\"b b\",d");
  list.SetValues(u"k", u"v");
  EXPECT_EQ(list.Values(u"K"), u"v");
  // The name now exists, so the line at index 5 is replaced and no second one is added.
  list.SetValues(u"k", u"w");
  EXPECT_EQ(list[5], u"k=w");

  TStringList copy;
  // Assigning both ways shows that the copy needs nothing but the shared interface, since the two
  // classes store their lines differently.
  copy.Assign(list);
  EXPECT_TRUE(copy.Equals(list));
  list.Assign(copy);
  EXPECT_TRUE(list.Equals(copy));
}

// ---------------------------------------------------------------------------
// Files

TEST(StringListFiles, LoadDetectsTheByteOrderMarkAndSaveKeepsIt) {
  test::TempDir dir;
  // The marks are written as separate literals because a hex escape takes as many hex digits as
  // follow, so an "a" right after \xBF would become part of it. The UTF-16 texts need an explicit
  // length, as their zero bytes would otherwise end the string early. Saving ends each line with
  // CR LF, so 8 bytes read can become 14 written.
  struct Case {
    const char* name;
    std::string bytes;
    Lines lines;
    TStringsEncoding encoding;
    std::string saved;  // what SaveToFile writes back
  } cases[] = {
      {"utf8",
       "\xEF\xBB\xBF"
       "a\r\nb\xC3\xA9",
       {u"a", u"b\u00e9"},
       TStringsEncoding::Utf8,
       "\xEF\xBB\xBF"
       "a\r\nb\xC3\xA9\r\n"},
      {"utf8 invalid",
       "\xEF\xBB\xBF"
       "x\xFFy\n",
       {u"x\ufffdy"},
       TStringsEncoding::Utf8,
       "\xEF\xBB\xBF"
       "x\xEF\xBF\xBDy\r\n"},
      {"utf16",
       std::string("\xFF\xFE"
                   "a\0\n\0\xE9\0",
                   8),
       {u"a", u"\u00e9"},
       TStringsEncoding::Utf16LE,
       std::string("\xFF\xFE"
                   "a\0\r\0\n\0\xE9\0\r\0\n\0",
                   14)},
      {"utf16 bom only", "\xFF\xFE", {}, TStringsEncoding::Utf16LE, "\xFF\xFE"},
      {"utf16 odd last byte",
       std::string("\xFF\xFE"
                   "a\0b",
                   5),
       {u"a\ufffd"},
       TStringsEncoding::Utf16LE,
       std::string("\xFF\xFE"
                   "a\0\xFD\xFF\r\0\n\0",
                   10)},
      {"ansi", "caf\xE9\rx\x81", {u"caf\u00e9", u"x\u0081"}, TStringsEncoding::Ansi, "caf\xE9\r\nx\x81\r\n"},
      {"empty", "", {}, TStringsEncoding::Ansi, ""},
  };
  for (const auto& c : cases) {
    const std::string in = dir.File(std::string(c.name) + ".in");
    const std::string out = dir.File(std::string(c.name) + ".out");
    test::WriteBytes(in, c.bytes);
    TStringList list;
    // Starts from an encoding that the files without a mark do not have, so those cases prove that
    // loading sets Ansi rather than leaving the old value.
    list.SetEncoding(TStringsEncoding::Utf16LE);
    list.LoadFromFile(FromUtf8(in));
    EXPECT_EQ(LinesOf(list), c.lines) << c.name;
    EXPECT_EQ(list.Encoding(), c.encoding) << c.name;
    list.SaveToFile(FromUtf8(out));
    EXPECT_EQ(test::ReadBytes(out), c.saved) << c.name;
  }
}

TEST(StringListFiles, EveryAnsiByteSurvivesLoadAndSave) {
  test::TempDir dir;
  std::string bytes;
  for (int b = 0; b < 256; ++b) {
    // CR and LF would split the line, so the other 254 values are used. With the final CR LF that
    // makes 256 bytes, and doubling gives two lines and 512 bytes.
    if (b != '\r' && b != '\n') bytes.push_back(static_cast<char>(b));
  }
  bytes += "\r\n";
  bytes += bytes;
  test::WriteBytes(dir.File("all.txt"), bytes);
  TStringList list;
  list.LoadFromFile(dir.FileU("all.txt"));
  EXPECT_EQ(list.Count(), 2);
  // The encoding is not set here: the text has no mark, so the load chose Ansi and the save must
  // map each character back to its original byte.
  list.SaveToFile(dir.FileU("back.txt"));
  EXPECT_EQ(test::ReadBytes(dir.File("back.txt")), bytes);
}

TEST(StringListFiles, Utf8SaveWritesTheMarkEvenForAscii) {
  test::TempDir dir;
  TStringList list;
  list.SetText(u"plain\r\ntext");
  // Without the mark, the loading below would take the file for Ansi, because plain ASCII text
  // carries no other hint of its encoding.
  list.SetEncoding(TStringsEncoding::Utf8);
  list.SaveToFile(dir.FileU("a.txt"));
  EXPECT_EQ(test::ReadBytes(dir.File("a.txt")), "\xEF\xBB\xBFplain\r\ntext\r\n");
  TStringList back;
  back.LoadFromFile(dir.FileU("a.txt"));
  EXPECT_TRUE(back.Equals(list));
  EXPECT_EQ(back.Encoding(), TStringsEncoding::Utf8);
}

TEST(StringListFiles, AMissingFileLeavesTheListAsItWas) {
  test::TempDir dir;
  LoggedList list;
  list.Add(u"keep");
  list.SetEncoding(TStringsEncoding::Utf8);
  list.Take();
  // The file must be opened before the list is cleared or a bracket begins. Otherwise the line
  // would be lost or the log below would not be empty.
  EXPECT_THROW(list.LoadFromFile(dir.FileU("missing.txt")), EFOpenError);
  EXPECT_EQ(LinesOf(list), Lines{u"keep"});
  EXPECT_EQ(list.Encoding(), TStringsEncoding::Utf8);
  EXPECT_EQ(list.Take(), Log{});
}

// ---------------------------------------------------------------------------
// TList

// Records what Notify reports.
class RecordingList : public TList {
 public:
  std::vector<std::pair<void*, std::string>> Take() {
    std::vector<std::pair<void*, std::string>> out;
    out.swap(log_);
    return out;
  }

 protected:
  // Records only, in the order of the calls. When a list is destroyed, this part of it is gone
  // before the TList destructor runs, so nothing done there can reach the log.
  void Notify(void* item, Notification action) override {
    log_.emplace_back(item, action == Notification::Added       ? "added"
                            : action == Notification::Extracted ? "extracted"
                                                                : "deleted");
  }

 private:
  std::vector<std::pair<void*, std::string>> log_;
};

using NotifyLog = std::vector<std::pair<void*, std::string>>;

TEST(TListTest, NotifyReportsAddedExtractedAndDeleted) {
  int a = 0, b = 0, c = 0, d = 0;
  RecordingList list;
  EXPECT_EQ(list.Add(&a), 0);
  EXPECT_EQ(list.Add(nullptr), 1);  // nil items are never announced
  list.Insert(0, &b);
  EXPECT_EQ(list.Take(), (NotifyLog{{&a, "added"}, {&b, "added"}}));
  EXPECT_EQ(list.Items(), (std::vector<void*>{&b, &a, nullptr}));

  // Replacing the nil at index 2 reports only the addition. Replacing &b at index 0 reports the
  // old item as deleted and then the new one as added.
  list.Put(2, &c);
  list.Put(2, &c);  // the same item again: nothing happens
  list.Put(0, &d);
  EXPECT_EQ(list.Take(), (NotifyLog{{&c, "added"}, {&b, "deleted"}, {&d, "added"}}));

  EXPECT_EQ(list.Extract(&a), &a);
  EXPECT_EQ(list.Extract(&a), nullptr);
  // Remove returns the index the item had, or -1 when it is not there. Extract returns the item
  // itself or nil, and reports "extracted", so that an owning list can tell the two apart.
  EXPECT_EQ(list.Remove(&c), 1);
  EXPECT_EQ(list.Remove(&c), -1);
  EXPECT_EQ(list.Take(), (NotifyLog{{&a, "extracted"}, {&c, "deleted"}}));

  list.Add(&a);
  list.Add(&b);
  list.Take();
  // The list is d, a, b. The exchange gives b, a, d, and moving index 0 to 1 gives a, b, d.
  list.Exchange(0, 2);
  list.Move(0, 1);
  EXPECT_EQ(list.Items(), (std::vector<void*>{&a, &b, &d}));
  EXPECT_EQ(list.Take(), NotifyLog{});  // moving items announces nothing
  list.Clear();
  // Clear reports from the last item to the first, the same direction in which SetCount shrinks a
  // list.
  EXPECT_EQ(list.Take(), (NotifyLog{{&d, "deleted"}, {&b, "deleted"}, {&a, "deleted"}}));
  EXPECT_EQ(list.Count(), 0);
}

TEST(TListTest, CountPackFirstLastAndAssign) {
  int a = 0, b = 0, c = 0;
  RecordingList list;
  // Growing fills the new places with nil, and nil items are not announced.
  list.SetCount(3);
  EXPECT_EQ(list.Items(), (std::vector<void*>{nullptr, nullptr, nullptr}));
  list.Put(1, &a);
  list.Add(&b);
  list.Add(nullptr);
  list.Add(&c);
  list.Take();
  // The list holds nil, a, nil, b, nil, c. Cutting it to five drops only c, and Pack then removes
  // the three nils without a notification, keeping a before b.
  list.SetCount(5);  // shrinking deletes from the end
  EXPECT_EQ(list.Take(), (NotifyLog{{&c, "deleted"}}));
  list.Pack();
  EXPECT_EQ(list.Items(), (std::vector<void*>{&a, &b}));
  EXPECT_EQ(list.Take(), NotifyLog{});
  EXPECT_EQ(list.First(), &a);
  EXPECT_EQ(list.Last(), &b);
  EXPECT_EQ(list.IndexOf(&b), 1);
  EXPECT_EQ(list.IndexOf(&c), -1);
  list.SetCapacity(100);
  EXPECT_GE(list.Capacity(), 100);

  RecordingList copy;
  copy.Add(&c);
  copy.Assign(list);
  EXPECT_EQ(copy.Items(), list.Items());
  // Assign empties the target first and then adds, so &c is reported as deleted before &a and &b
  // come in.
  EXPECT_EQ(copy.Take(), (NotifyLog{{&c, "added"}, {&c, "deleted"}, {&a, "added"}, {&b, "added"}}));
  copy.Assign(copy);
  EXPECT_EQ(copy.Items(), list.Items());
}

TEST(TListTest, ErrorsNameTheIndexAndChangeNothing) {
  int a = 0;
  TList list;
  EXPECT_EQ(ListErrorOf([&] { list.First(); }), "List index out of bounds (0)");
  // On an empty list, First asks for index 0 and Last for Count - 1, which is why the message
  // names -1.
  EXPECT_EQ(ListErrorOf([&] { list.Last(); }), "List index out of bounds (-1)");
  list.Add(&a);
  // The list holds one item, so index 1 is already out of range for Get, Delete and Exchange,
  // while Insert would still accept it and fails only at 2. A capacity of 0 is refused because it
  // is below the count.
  struct Case {
    const char* what;
    std::function<void()> call;
    std::string message;
  } cases[] = {
      {"Get", [&] { list.Get(1); }, "List index out of bounds (1)"},
      {"Put", [&] { list.Put(-1, nullptr); }, "List index out of bounds (-1)"},
      {"Insert", [&] { list.Insert(2, nullptr); }, "List index out of bounds (2)"},
      {"Delete", [&] { list.Delete(1); }, "List index out of bounds (1)"},
      {"Exchange", [&] { list.Exchange(0, 1); }, "List index out of bounds (1)"},
      {"Move to", [&] { list.Move(0, 3); }, "List index out of bounds (3)"},
      {"Move from", [&] { list.Move(3, 0); }, "List index out of bounds (3)"},
      {"Count", [&] { list.SetCount(-1); }, "List count out of bounds (-1)"},
      {"Capacity", [&] { list.SetCapacity(0); }, "List capacity out of bounds (0)"},
      {"Huge count", [&] { list.SetCount(1 << 30); }, "List count out of bounds (1073741824)"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ListErrorOf(c.call), c.message) << c.what;
    EXPECT_EQ(list.Items(), std::vector<void*>{&a}) << c.what;
  }
  // A TList error is not a string-list error.
  try {
    // The derived type has to be caught first, since the handler for EListError would take it as
    // well.
    list.Get(5);
  } catch (const EStringListError&) {
    ADD_FAILURE() << "EStringListError from TList";
  } catch (const EListError&) {
  }
}

TEST(TListTest, SortByComparison) {
  std::vector<int> values = {5, 3, 9, 1, 3, 7, 0, 3};
  TList list;
  // Bound by reference, because the list stores the addresses of the vector's elements. The vector
  // must not be resized while they are in use.
  for (int& v : values) list.Add(&v);
  list.Sort([](void* x, void* y) { return *static_cast<int*>(x) - *static_cast<int*>(y); });
  std::vector<int> sorted;
  for (void* p : list.Items()) sorted.push_back(*static_cast<int*>(p));
  EXPECT_EQ(sorted, (std::vector<int>{0, 1, 3, 3, 3, 5, 7, 9}));
  // Equal items keep their order.
  EXPECT_EQ(list[2], &values[1]);
  // The three values of 3 come from positions 1, 4 and 7 and must appear in that order at 2, 3 and
  // 4. Comparing addresses tells them apart where comparing values could not.
  EXPECT_EQ(list[3], &values[4]);
  EXPECT_EQ(list[4], &values[7]);
  // Nonsense comparisons keep every item.
  list.Sort([](void*, void*) { return -1; });
  // The answer depends only on the first argument, so 5 counts as larger than 3 and 3 as larger
  // than 5.
  list.Sort([](void* x, void*) { return *static_cast<int*>(x) % 2 ? 1 : -1; });
  std::vector<void*> items = list.Items();
  std::vector<void*> expected;
  for (int& v : values) expected.push_back(&v);
  // The order left by such comparisons is not predictable, so both vectors are sorted by address.
  // They are then equal exactly when no pointer was lost or repeated.
  SafeSort(items, [](void* x, void* y) { return x < y ? -1 : x > y ? 1 : 0; });
  SafeSort(expected, [](void* x, void* y) { return x < y ? -1 : x > y ? 1 : 0; });
  EXPECT_EQ(items, expected);
}

// ---------------------------------------------------------------------------
// TObjectList

TEST(ObjectListTest, OwnedObjectsAreFreedWhenTheyLeave) {
  int alive = 0;
  {
    TObjectList list;
    EXPECT_TRUE(list.OwnsObjects());
    for (int i = 0; i < 5; ++i) list.Add(new Tracked(&alive));
    list.Delete(0);
    EXPECT_EQ(alive, 4);
    // After the Delete above, index 0 holds another object. Remove frees it just as Delete does,
    // and the count goes from 4 to 3.
    list.Remove(list.GetItem(0));
    EXPECT_EQ(alive, 3);
    list.SetItem(0, new Tracked(&alive));  // replacing frees the old object
    EXPECT_EQ(alive, 3);
    // Extract gives the object up without freeing it, so the caller has to take ownership. The
    // count stays at 3 while the list holds two.
    std::unique_ptr<TObject> taken(list.Extract(list.GetItem(1)));
    EXPECT_EQ(alive, 3);
    EXPECT_EQ(list.Count(), 2);
    taken.reset();
    EXPECT_EQ(alive, 2);
    list.Add(new Tracked(&alive));
    // Shrinking counts as leaving: the object just added at the end is freed, and the count goes
    // from 3 back to 2.
    list.SetCount(2);
    EXPECT_EQ(alive, 2);
    list.Insert(0, nullptr);
    // Pack takes out only the nil entry, so the two live objects stay in the list.
    list.Pack();
    EXPECT_EQ(list.Count(), 2);
  }
  EXPECT_EQ(alive, 0);  // the destructor frees the rest

  // A stack object must not be deleted by a list. With ownership off, Delete, Clear and the
  // destructor are each tried on it, and the count has to stay at 1.
  Tracked kept(&alive);
  {
    TObjectList list(false);
    list.Add(&kept);
    list.Delete(0);
    list.Add(&kept);
    list.Clear();
    list.Add(&kept);
  }
  EXPECT_EQ(alive, 1);
  {
    TObjectList list;
    list.Add(&kept);
    // Ownership is consulted when objects leave, not when they are added. Switching it off before
    // the block ends keeps the destructor from deleting the stack object.
    list.SetOwnsObjects(false);
  }
  EXPECT_EQ(alive, 1);
}

}  // namespace
}  // namespace qor
