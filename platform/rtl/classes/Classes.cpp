/*
 * Keeps ordered lists of strings with attached objects, and of plain pointers, and tells listeners
 * or derived classes about changes. The shared string operations reach the lines through a few
 * virtual calls such as Get, Insert and Delete, so they work for a list with any storage; the
 * vector-backed string list overrides many of them to act in one step. Compound changes run inside
 * a nested update bracket whose counter decides when the change events fire. The pointer list has
 * no bracket: it reports items entering and leaving through Notify, and the object list builds
 * ownership on that hook.
 */
#include "platform/rtl/classes/Classes.h"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <iterator>
#include <numeric>
#include <string_view>
#include <utility>

#include "platform/rtl/system/Files.h"
#include "platform/rtl/system/Sort.h"
#include "platform/rtl/system/SysUtils.h"
#include "platform/rtl/text/TextEncoding.h"

namespace qor {
namespace {

// The largest count or capacity a list accepts, as the platform's lists do.
constexpr int kMaxListSize = INT_MAX / 16;

// BoundsMessage(u"List index", 5) gives "List index out of bounds (5)".
String BoundsMessage(const char16_t* what, int value) {
  return String(what) + u" out of bounds (" + IntToStr(value) + u")";
}

[[noreturn]] void SortedListError() { throw EStringListError(u"Operation not allowed on sorted list"); }

[[noreturn]] void DuplicateStringError() { throw EStringListError(u"String list does not allow duplicates"); }

// Runs body inside an update bracket. The bracket is closed on every path; when
// body throws, a failure while closing is dropped so that body's exception is
// the one that propagates.
template <class Body>
void WithUpdate(TStrings& list, Body&& body) {
  list.BeginUpdate();
  try {
    body();
  } catch (...) {
    try {
      list.EndUpdate();
    } catch (...) {
    }
    throw;
  }
  // This call stands outside the try block: EndUpdate lowers the counter before it notifies, so if
  // a handler throws here, closing again would take a level from an outer bracket.
  list.EndUpdate();
}

// The characters up to the blank that separate unquoted items and are skipped
// between items when the delimiter is not strict. The NUL character counts as
// one, so that text holding it can neither end the parse early nor stall it.
bool IsBlank(Char c) { return c <= u' '; }

// With ',' and '"' and strict off, the items a, b c and an empty one give a,"b c", where the last
// comma stands for the empty item. SplitDelimited turns that text back into the same three items.
String JoinDelimited(const TStrings& list, Char delimiter, Char quote, bool strict) {
  const int count = list.Count();
  if (count == 1 && list.Get(0).empty()) {
    // A single empty line must not read back as an empty list.
    return quote != 0 ? String{quote, quote} : String();
  }
  String result;
  for (int i = 0; i < count; ++i) {
    const String s = list.Get(i);
    if (i > 0) result += delimiter;
    bool quoted = false;
    // Without a quote character the items are joined bare, so an item that contains the delimiter
    // reads back as several.
    if (quote != 0) {
      for (Char c : s) {
        if (c == quote || c == delimiter || (!strict && IsBlank(c))) {
          quoted = true;
          break;
        }
      }
    }
    if (quoted) {
      result += AnsiQuotedStr(s, quote);
    } else {
      result += s;
    }
  }
  return result;
}

// Each pass of the loop reads one item, then at most one delimiter. Two delimiters in a row give
// an empty item: for "a,,b" the second pass starts on a comma, takes nothing, and then steps over
// that comma.
void SplitDelimited(TStrings& list, StringView text, Char delimiter, Char quote, bool strict) {
  WithUpdate(list, [&] {
    list.Clear();
    const size_t n = text.size();
    size_t p = 0;
    auto skipBlanks = [&] {
      if (!strict) {
        while (p < n && IsBlank(text[p])) ++p;
      }
    };
    skipBlanks();
    while (p < n) {
      String item;
      if (quote != 0 && text[p] == quote) {
        const size_t open = p;
        // The call moves p past the quoted part. What follows the closing quote is looked at only
        // after the item is added, so no delimiter is needed before the next item.
        item = AnsiExtractQuotedStr(text, p, quote);
        if (p <= open) p = open + 1;  // always make progress
        if (p > n) p = n;
      } else {
        const size_t start = p;
        while (p < n && text[p] != delimiter && (strict || !IsBlank(text[p]))) ++p;
        item.assign(text.substr(start, p - start));
      }
      list.Add(item);
      skipBlanks();
      if (p < n && text[p] == delimiter) {
        // Only a delimiter that is the very last character adds a final empty
        // item; "a, " (blank after it) gives just "a" as the platform does.
        if (p + 1 == n) list.Add(String());
        ++p;
        skipBlanks();
      }
    }
  });
}

}  // namespace

// ============================================================================
// TStrings
// ============================================================================

void TStrings::Put(int index, const String& s) {
  // The object is read first because Delete takes it away together with the line.
  TObject* obj = GetObject(index);
  Delete(index);
  InsertObject(index, s, obj);
}

// Default for a list that stores no objects: reading gives null, and PutObject below drops what it
// is given. InsertObject and AddObject therefore keep an object only where PutObject is
// overridden.
TObject* TStrings::GetObject(int /*index*/) const { return nullptr; }

void TStrings::PutObject(int /*index*/, TObject* /*obj*/) {}

void TStrings::InsertObject(int index, const String& s, TObject* obj) {
  Insert(index, s);
  PutObject(index, obj);
}

void TStrings::DeleteRange(int index, int count) {
  if (index < 0 || index > Count()) Error(index);
  // The end is clamped to the list: with 5 lines, index 3 and count 10, last is 5 and two lines
  // go. A zero or negative count makes last equal index, and nothing happens, not even an update
  // bracket.
  const int last = count > 0 ? std::min(Count(), index + count) : index;
  if (last == index) return;
  WithUpdate(*this, [&] {
    // The index stays the same because each deletion moves the following lines down by one; last
    // was fixed beforehand, so i only counts.
    for (int i = index; i < last; ++i) Delete(index);
  });
}

void TStrings::InsertStrings(int index, const TStrings& lines) {
  if (lines.Count() == 0) return;
  if (index < 0 || index > Count()) Error(index);
  std::vector<String> copy;
  // The strings are copied first since lines may be this very list, whose indexes shift as soon as
  // the first line goes in.
  for (int i = 0; i < lines.Count(); ++i) copy.push_back(lines.Get(i));
  WithUpdate(*this, [&] {
    // Inserting from the last string to the first at one fixed index keeps the order: for x, y at
    // 2, y goes to 2, then x goes to 2 and pushes y to 3.
    for (size_t i = copy.size(); i-- > 0;) Insert(index, copy[i]);
  });
}

void TStrings::Exchange(int index1, int index2) {
  WithUpdate(*this, [&] {
    // The first line's string and object are saved because the next two calls overwrite them.
    const String s1 = Get(index1);
    TObject* o1 = GetObject(index1);
    Put(index1, Get(index2));
    PutObject(index1, GetObject(index2));
    Put(index2, s1);
    PutObject(index2, o1);
  });
}

void TStrings::Move(int curIndex, int newIndex) {
  if (curIndex == newIndex) return;
  // Both indexes are checked before the item is taken out, so a bad target
  // cannot lose it.
  const String s = Get(curIndex);
  // Count itself is not a valid target, because newIndex is the position after the removal. In a
  // list of 4, Move(0, 3) leaves 3 lines and inserts at 3, which is the end.
  if (newIndex < 0 || newIndex >= Count()) Error(newIndex);
  WithUpdate(*this, [&] {
    TObject* obj = GetObject(curIndex);
    Delete(curIndex);
    InsertObject(newIndex, s, obj);
  });
}

int TStrings::Add(const String& s) {
  const int index = Count();
  Insert(index, s);
  return index;
}

int TStrings::AddObject(const String& s, TObject* obj) {
  const int index = Add(s);
  // The object goes to the index Add returned, not to the end, because a derived Add may place the
  // string elsewhere.
  PutObject(index, obj);
  return index;
}

int TStrings::IndexOf(const String& s) const {
  const int count = Count();
  for (int i = 0; i < count; ++i) {
    if (CompareStrings(Get(i), s) == 0) return i;
  }
  return -1;
}

// Only lines that contain the separator are compared. An empty name therefore finds a line such as
// "=x", but not a line without a separator.
int TStrings::IndexOfName(const String& name) const {
  const int count = Count();
  for (int i = 0; i < count; ++i) {
    const String s = Get(i);
    const size_t sep = s.find(nameValueSeparator_);
    if (sep != String::npos && CompareStrings(s.substr(0, sep), name) == 0) return i;
  }
  return -1;
}

void TStrings::Assign(const TStrings& source) {
  // Without this check, Clear would empty the source before it is copied.
  if (&source == this) return;
  WithUpdate(*this, [&] {
    Clear();
    encoding_ = source.encoding_;
    lineBreak_ = source.lineBreak_;
    delimiter_ = source.delimiter_;
    quoteChar_ = source.quoteChar_;
    nameValueSeparator_ = source.nameValueSeparator_;
    strictDelimiter_ = source.strictDelimiter_;
    // AddStrings opens a bracket of its own, but it nests in this one, so the whole assignment
    // counts as a single change.
    AddStrings(source);
  });
}

// Uses the plain string comparison and not CompareStrings, so a difference in case counts even
// where IndexOf would ignore it. Objects and settings are not compared.
bool TStrings::Equals(const TStrings& other) const {
  const int count = Count();
  if (count != other.Count()) return false;
  for (int i = 0; i < count; ++i) {
    if (Get(i) != other.Get(i)) return false;
  }
  return true;
}

void TStrings::AddStrings(const TStrings& strings) {
  WithUpdate(*this, [&] {
    // The count is taken once, so adding a list to itself doubles it.
    const int count = strings.Count();
    for (int i = 0; i < count; ++i) AddObject(strings.Get(i), strings.GetObject(i));
  });
}

void TStrings::AddStrings(const std::vector<String>& strings) {
  WithUpdate(*this, [&] {
    for (const String& s : strings) Add(s);
  });
}

// Compares by address. Searching for null finds the first line that has no object.
int TStrings::IndexOfObject(const TObject* obj) const {
  const int count = Count();
  for (int i = 0; i < count; ++i) {
    if (GetObject(i) == obj) return i;
  }
  return -1;
}

String TStrings::Text() const {
  const int count = Count();
  String result;
  for (int i = 0; i < count; ++i) {
    result += Get(i);
    result += lineBreak_;
  }
  return result;
}

void TStrings::SetText(StringView text) {
  WithUpdate(*this, [&] {
    Clear();
    const size_t n = text.size();
    // With one of the usual line breaks every usual break splits (CR, LF, CR
    // LF); any other line break splits only where it occurs.
    const bool usual = lineBreak_ == u"\r\n" || lineBreak_ == u"\n" || lineBreak_ == u"\r";
    size_t p = 0;
    while (p < n) {
      const size_t start = p;
      if (usual) {
        while (p < n && text[p] != u'\r' && text[p] != u'\n') ++p;
        Add(String(text.substr(start, p - start)));
        // Taking an optional CR and then an optional LF makes CR LF one break, while LF CR counts
        // as two. "a\r\n\r\nb" gives a, an empty line and b.
        if (p < n && text[p] == u'\r') ++p;
        if (p < n && text[p] == u'\n') ++p;
      } else if (lineBreak_.empty()) {
        // An empty line break makes the whole text one line. It needs its own branch, since a
        // search for an empty string matches at start and p would never advance.
        Add(String(text.substr(start)));
        p = n;
      } else {
        size_t at = text.find(lineBreak_, start);
        if (at == StringView::npos) at = n;
        Add(String(text.substr(start, at - start)));
        p = at == n ? n : at + lineBreak_.size();
      }
    }
  });
}

String TStrings::CommaText() const { return JoinDelimited(*this, u',', u'"', false); }

void TStrings::SetCommaText(StringView text) { SplitDelimited(*this, text, u',', u'"', false); }

String TStrings::DelimitedText() const { return JoinDelimited(*this, delimiter_, quoteChar_, strictDelimiter_); }

void TStrings::SetDelimitedText(StringView text) {
  SplitDelimited(*this, text, delimiter_, quoteChar_, strictDelimiter_);
}

String TStrings::Names(int index) const {
  const String s = Get(index);
  const size_t sep = s.find(nameValueSeparator_);
  return sep == String::npos ? String() : s.substr(0, sep);
}

// A missing name and a name with nothing after the separator both give an empty string;
// IndexOfName tells them apart.
String TStrings::Values(const String& name) const {
  const int index = IndexOfName(name);
  if (index < 0) return String();
  const String s = Get(index);
  // The separator is certain to be found, as IndexOfName returns only lines that hold one. The
  // split is at the first, so "a=b=c" has the value "b=c".
  return s.substr(s.find(nameValueSeparator_) + 1);
}

void TStrings::SetValues(const String& name, const String& value) {
  const int index = IndexOfName(name);
  if (!value.empty()) {
    String line = name + nameValueSeparator_ + value;
    // A new line is added whole (a sorted list places it); an existing line is
    // replaced in place, which a sorted list refuses.
    if (index < 0) {
      Add(line);
    } else {
      // The line is rewritten whole, so the name takes the spelling passed in, even when it
      // matched the old one only by ignoring case.
      Put(index, line);
    }
  } else if (index >= 0) {
    Delete(index);
  }
}

String TStrings::ValueFromIndex(int index) const {
  // A negative index, such as the -1 of a failed search, gives an empty string; an index past the
  // end still goes to Get.
  if (index < 0) return String();
  const String s = Get(index);
  const size_t sep = s.find(nameValueSeparator_);
  return sep == String::npos ? String() : s.substr(sep + 1);
}

void TStrings::SetValueFromIndex(int index, const String& value) {
  if (!value.empty()) {
    if (index < 0) {
      // A negative index with a value appends a line with an empty name, such as "=x".
      Add(nameValueSeparator_ + value);
    } else {
      // Names is empty for a line without a separator, so such a line loses its old text: "abc"
      // set to "1" becomes "=1".
      Put(index, Names(index) + nameValueSeparator_ + value);
    }
  } else if (index >= 0) {
    Delete(index);
  }
}

void TStrings::BeginUpdate() {
  // The state call comes before the counter goes up, because TStringList fires its event only
  // while the counter is zero. If the handler throws, the bracket has not been opened, and no
  // EndUpdate is due.
  if (updateCount_ == 0) SetUpdateState(true);
  ++updateCount_;
}

void TStrings::EndUpdate() {
  if (updateCount_ == 0) return;  // unbalanced: nothing is open
  // The counter goes down before the state call, so the final OnChange gets through, and the
  // bracket is already closed if the handler throws.
  --updateCount_;
  if (updateCount_ == 0) SetUpdateState(false);
}

void TStrings::LoadFromFile(const String& fileName) {
  // Reading and decoding finish before the list is touched, so a failure in either keeps the old
  // lines and the old encoding. For a file shorter than a mark, substr gives a shorter view that
  // simply does not match.
  const std::string bytes = ReadFileBytes(fileName);
  const std::string_view view(bytes);
  TStringsEncoding encoding = TStringsEncoding::Ansi;
  String text;
  if (view.substr(0, 3) == "\xEF\xBB\xBF") {
    encoding = TStringsEncoding::Utf8;
    text = FromUtf8(view.substr(3));
  } else if (view.substr(0, 2) == "\xFF\xFE") {
    encoding = TStringsEncoding::Utf16LE;
    text = DecodeText(view.substr(2), teUtf16LE);
  } else {
    text = FromAnsi(view);
  }
  WithUpdate(*this, [&] {
    // Set even when no mark was found, so loading an unmarked file turns a list that was UTF-8
    // back to ANSI for the next save.
    encoding_ = encoding;
    SetText(text);
  });
}

void TStrings::SaveToFile(const String& fileName) const {
  const String text = Text();
  std::string bytes;
  switch (encoding_) {
    case TStringsEncoding::Ansi: bytes = ToAnsi(text); break;
    // The mark is written even for an empty text, so LoadFromFile recognises the encoding again.
    case TStringsEncoding::Utf8: bytes = "\xEF\xBB\xBF" + ToUtf8(text); break;
    case TStringsEncoding::Utf16LE: bytes = "\xFF\xFE" + ToUtf16LE(text); break;
  }
  WriteFileAtomic(fileName, bytes);
}

std::vector<String> TStrings::ToVector() const {
  const int count = Count();
  std::vector<String> result;
  result.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) result.push_back(Get(i));
  return result;
}

void TStrings::SetUpdateState(bool /*updating*/) {}

int TStrings::CompareStrings(const String& a, const String& b) const { return AnsiCompareText(a, b); }

void TStrings::Error(int index) const { throw EStringListError(BoundsMessage(u"List index", index)); }

// ============================================================================
// TStringList
// ============================================================================

TStringList::~TStringList() {
  // The events are disconnected first, so an object whose destructor touches this list cannot call
  // a handler while the list is being destroyed.
  OnChange = nullptr;
  OnChanging = nullptr;
  // The items leave the list before their objects are deleted, so an object's
  // destructor finds the list already empty.
  std::vector<Item> items;
  items.swap(items_);
  if (ownsObjects_) {
    for (Item& item : items) delete item.obj;
  }
}

void TStringList::CheckIndex(int index) const {
  if (index < 0 || index >= Count()) Error(index);
}

String TStringList::Get(int index) const {
  CheckIndex(index);
  return items_[static_cast<size_t>(index)].s;
}

void TStringList::Put(int index, const String& s) {
  // A new string in the same place could break the order that Find relies on. The checks come
  // before Changing, so a refused call fires no event.
  if (sorted_) SortedListError();
  CheckIndex(index);
  Changing();
  items_[static_cast<size_t>(index)].s = s;
  Changed();
}

TObject* TStringList::GetObject(int index) const {
  CheckIndex(index);
  return items_[static_cast<size_t>(index)].obj;
}

void TStringList::PutObject(int index, TObject* obj) {
  // The object replaced is not deleted even when the list owns its objects:
  // setting nil before Delete is how a caller takes an object back.
  CheckIndex(index);
  Changing();
  items_[static_cast<size_t>(index)].obj = obj;
  Changed();
}

void TStringList::Insert(int index, const String& s) { InsertObject(index, s, nullptr); }

void TStringList::InsertObject(int index, const String& s, TObject* obj) {
  if (sorted_) SortedListError();
  if (index < 0 || index > Count()) Error(index);
  InsertItem(index, s, obj);
}

// Does no checks of its own: the caller passes an index from 0 to Count and, on a sorted list, the
// position Find gave. This is how AddObject can insert where InsertObject refuses.
void TStringList::InsertItem(int index, const String& s, TObject* obj) {
  Changing();
  items_.insert(items_.begin() + index, Item{s, obj});
  Changed();
}

void TStringList::Delete(int index) {
  CheckIndex(index);
  Changing();
  const auto at = items_.begin() + index;
  // The object is noted before the line goes and deleted after, so its destructor finds the list
  // without the line. A list that does not own its objects notes null, and deleting null does
  // nothing.
  TObject* obj = ownsObjects_ ? at->obj : nullptr;
  items_.erase(at);
  delete obj;
  Changed();
}

void TStringList::DeleteRange(int index, int count) {
  if (index < 0 || index > Count()) Error(index);
  const int last = count > 0 ? std::min(Count(), index + count) : index;
  if (last == index) return;
  Changing();
  const auto from = items_.begin() + index;
  const auto to = items_.begin() + last;
  // Collects the objects so that one erase removes all the lines before any destructor runs. It
  // stays empty when the list does not own them.
  std::vector<TObject*> owned;
  if (ownsObjects_) {
    for (auto it = from; it != to; ++it) owned.push_back(it->obj);
  }
  items_.erase(from, to);
  for (TObject* obj : owned) delete obj;
  Changed();
}

void TStringList::InsertStrings(int index, const TStrings& lines) {
  if (lines.Count() == 0) return;
  if (sorted_) SortedListError();
  if (index < 0 || index > Count()) Error(index);
  std::vector<Item> added;
  added.reserve(static_cast<size_t>(lines.Count()));
  // Copied before Changing and before the insertion, as lines may be this list and inserting would
  // move the items being read.
  for (int i = 0; i < lines.Count(); ++i) added.push_back(Item{lines.Get(i), nullptr});
  Changing();
  items_.insert(items_.begin() + index, std::make_move_iterator(added.begin()), std::make_move_iterator(added.end()));
  Changed();
}

void TStringList::Clear() {
  // Clearing an empty list fires no events.
  if (items_.empty()) return;
  Changing();
  std::vector<Item> items;
  items.swap(items_);
  if (ownsObjects_) {
    for (Item& item : items) delete item.obj;
  }
  Changed();
}

void TStringList::Exchange(int index1, int index2) {
  CheckIndex(index1);
  CheckIndex(index2);
  Changing();
  std::swap(items_[static_cast<size_t>(index1)], items_[static_cast<size_t>(index2)]);
  Changed();
}

void TStringList::Move(int curIndex, int newIndex) {
  if (curIndex == newIndex) return;
  CheckIndex(curIndex);
  if (sorted_) SortedListError();
  CheckIndex(newIndex);
  Changing();
  const auto from = items_.begin() + curIndex;
  const auto to = items_.begin() + newIndex;
  // The rotation shifts the items between the two positions by one. For a, b, c, d, Move(0, 2)
  // gives b, c, a, d, and Move(3, 1) gives a, d, b, c. Nothing is taken out, so an owned object is
  // not deleted on the way.
  if (curIndex < newIndex) {
    std::rotate(from, from + 1, to + 1);
  } else {
    std::rotate(to, from, from + 1);
  }
  Changed();
}

int TStringList::Add(const String& s) { return AddObject(s, nullptr); }

int TStringList::AddObject(const String& s, TObject* obj) {
  int index = Count();
  // On a sorted list Find sets index to the insertion position even when it returns false. An
  // unsorted list skips the search, so Duplicates has no effect there and the string goes to the
  // end.
  if (sorted_ && Find(s, index)) {
    switch (duplicates_) {
      // The object passed in is not stored in this case; the existing line keeps its own.
      case TDuplicates::dupIgnore: return index;
      case TDuplicates::dupError: DuplicateStringError();
      case TDuplicates::dupAccept: break;
    }
  }
  InsertItem(index, s, obj);
  return index;
}

int TStringList::IndexOf(const String& s) const {
  if (sorted_) {
    int index = 0;
    return Find(s, index) ? index : -1;
  }
  const int count = Count();
  for (int i = 0; i < count; ++i) {
    if (CompareStrings(items_[static_cast<size_t>(i)].s, s) == 0) return i;
  }
  return -1;
}

// Needs the items in CompareStrings order. In a, c, e a search for d moves lo to 2 and then hi to
// 1, so index is 2, between c and e. In a, b, b, c with dupAccept a search for b hits 1, goes on
// to the left, finds a smaller, and ends with index 1, the first b.
bool TStringList::Find(const String& s, int& index) const {
  bool found = false;
  int lo = 0;
  int hi = Count() - 1;
  while (lo <= hi) {
    const int mid = lo + (hi - lo) / 2;
    const int c = CompareStrings(items_[static_cast<size_t>(mid)].s, s);
    if (c < 0) {
      lo = mid + 1;
    } else {
      hi = mid - 1;
      if (c == 0) {
        found = true;
        // Without duplicates the first hit is the item; with them the search
        // goes on to the first of the equal items.
        if (duplicates_ != TDuplicates::dupAccept) lo = mid;
      }
    }
  }
  index = lo;
  return found;
}

void TStringList::Sort() {
  CustomSort([](TStringList& list, int index1, int index2) {
    return list.CompareStrings(list.items_[static_cast<size_t>(index1)].s, list.items_[static_cast<size_t>(index2)].s);
  });
}

void TStringList::CustomSort(const TStringListSortCompare& compare) {
  // A sorted list is in order already (setting Sorted sorts before the flag is on).
  if (sorted_ || items_.size() < 2) return;
  Changing();
  // The comparison sees the items at their original indexes throughout: the
  // order is worked out on a permutation and applied once at the end, so a
  // comparison that throws leaves the list as it was.
  const size_t n = items_.size();
  // order[k] is the old index of the item that ends up at position k. For c, a, b it becomes 1, 2,
  // 0, and taking the items in that order gives a, b, c.
  std::vector<int> order(n);
  std::iota(order.begin(), order.end(), 0);
  SafeSort(order, [&](int a, int b) { return compare(*this, a, b); });
  if (items_.size() == n) {  // a comparison that changed the list voids the order
    std::vector<Item> sorted;
    sorted.reserve(n);
    for (int i : order) sorted.push_back(std::move(items_[static_cast<size_t>(i)]));
    items_.swap(sorted);
  }
  Changed();
}

void TStringList::SetSorted(bool value) {
  if (sorted_ == value) return;
  // Must come before the flag is set, because CustomSort returns at once on a list already marked
  // sorted. Turning the flag off leaves the order as it is.
  if (value) Sort();
  sorted_ = value;
}

void TStringList::SetCaseSensitive(bool value) {
  if (caseSensitive_ == value) return;
  caseSensitive_ = value;
  if (sorted_) {
    // The flag is taken off because SetSorted and CustomSort would otherwise return early, leaving
    // the items in the order of the old comparison while Find uses the new one.
    sorted_ = false;
    SetSorted(true);
  }
}

void TStringList::SetCapacity(int capacity) {
  // A capacity below Count is refused, since lines would have to be dropped to reach it.
  if (capacity < Count() || capacity > kMaxListSize) {
    throw EStringListError(BoundsMessage(u"List capacity", capacity));
  }
  const auto wanted = static_cast<size_t>(capacity);
  if (wanted > items_.capacity()) {
    items_.reserve(wanted);
  } else if (wanted < items_.capacity()) {
    // A vector's reserve never shrinks, so the items are moved into a new, smaller vector that
    // takes the place of the old one.
    std::vector<Item> smaller;
    smaller.reserve(wanted);
    for (Item& item : items_) smaller.push_back(std::move(item));
    items_.swap(smaller);
  }
}

void TStringList::SetUpdateState(bool updating) {
  if (updating) {
    Changing();
  } else {
    Changed();
  }
}

int TStringList::CompareStrings(const String& a, const String& b) const {
  return caseSensitive_ ? AnsiCompareStr(a, b) : AnsiCompareText(a, b);
}

// Silent while a bracket is open; EndUpdate then calls it once, through SetUpdateState, after the
// counter is back to zero.
void TStringList::Changed() {
  if (UpdateCount() == 0 && OnChange) {
    const TNotifyEvent handler = OnChange;  // the handler may reassign the event
    handler(this);
  }
}

// Runs before the items are touched, so the handler still sees the old contents.
void TStringList::Changing() {
  if (UpdateCount() == 0 && OnChanging) {
    const TNotifyEvent handler = OnChanging;
    handler(this);
  }
}

// ============================================================================
// TList
// ============================================================================

TList::~TList() { Clear(); }

void TList::CheckIndex(int index) const {
  if (index < 0 || index >= Count()) throw EListError(BoundsMessage(u"List index", index));
}

void TList::SetCount(int count) {
  if (count < 0 || count > kMaxListSize) throw EListError(BoundsMessage(u"List count", count));
  if (count > Count()) {
    // The new slots hold null, and null is not announced, so growing causes no Notify.
    items_.resize(static_cast<size_t>(count), nullptr);
  } else {
    // One by one from the end, each removed before it is announced, so a
    // Notify that changes the list cannot make this step out of range.
    while (Count() > count) Delete(Count() - 1);
  }
}

void TList::SetCapacity(int capacity) {
  if (capacity < Count() || capacity > kMaxListSize) {
    throw EListError(BoundsMessage(u"List capacity", capacity));
  }
  const auto wanted = static_cast<size_t>(capacity);
  if (wanted > items_.capacity()) {
    items_.reserve(wanted);
  } else if (wanted < items_.capacity()) {
    std::vector<void*> smaller;
    smaller.reserve(wanted);
    smaller.assign(items_.begin(), items_.end());
    items_.swap(smaller);
  }
}

void* TList::Get(int index) const {
  CheckIndex(index);
  return items_[static_cast<size_t>(index)];
}

void TList::Put(int index, void* item) {
  CheckIndex(index);
  void* old = items_[static_cast<size_t>(index)];
  // Putting back the same pointer must do nothing: an owning list would otherwise be told Deleted
  // and destroy the object it still holds.
  if (item == old) return;
  // The slot is filled before either call, so Notify already finds the new item in the list.
  items_[static_cast<size_t>(index)] = item;
  if (old != nullptr) Notify(old, Notification::Deleted);
  if (item != nullptr) Notify(item, Notification::Added);
}

int TList::Add(void* item) {
  const int index = Count();
  items_.push_back(item);
  // Null items are stored and counted but not announced, so Notify need not expect them.
  if (item != nullptr) Notify(item, Notification::Added);
  return index;
}

void TList::Insert(int index, void* item) {
  if (index < 0 || index > Count()) throw EListError(BoundsMessage(u"List index", index));
  items_.insert(items_.begin() + index, item);
  if (item != nullptr) Notify(item, Notification::Added);
}

void TList::Delete(int index) {
  CheckIndex(index);
  const auto at = items_.begin() + index;
  void* item = *at;
  // The slot goes before Notify runs, so by the time an owning list destroys the object, its
  // pointer is no longer in the list.
  items_.erase(at);
  if (item != nullptr) Notify(item, Notification::Deleted);
}

// Takes out the first occurrence only; the same pointer added twice stays in the list once.
int TList::Remove(void* item) {
  const int index = IndexOf(item);
  if (index >= 0) Delete(index);
  return index;
}

void* TList::Extract(void* item) {
  const int index = IndexOf(item);
  if (index < 0) return nullptr;
  // Erases directly and not through Delete, so Extracted is announced in place of Deleted.
  // TObjectList destroys only on Deleted, which leaves the object alive for the caller.
  items_.erase(items_.begin() + index);
  if (item != nullptr) Notify(item, Notification::Extracted);
  return item;
}

void TList::Clear() {
  // The count must reach zero first, as SetCapacity refuses a value below Count. This step
  // announces the items; the next gives up the storage.
  SetCount(0);
  SetCapacity(0);
}

void TList::Exchange(int index1, int index2) {
  CheckIndex(index1);
  CheckIndex(index2);
  std::swap(items_[static_cast<size_t>(index1)], items_[static_cast<size_t>(index2)]);
}

void TList::Move(int curIndex, int newIndex) {
  if (curIndex == newIndex) return;
  CheckIndex(newIndex);
  CheckIndex(curIndex);
  const auto from = items_.begin() + curIndex;
  const auto to = items_.begin() + newIndex;
  if (curIndex < newIndex) {
    std::rotate(from, from + 1, to + 1);
  } else {
    std::rotate(to, from, from + 1);
  }
}

int TList::IndexOf(const void* item) const {
  const auto it = std::find(items_.begin(), items_.end(), item);
  return it == items_.end() ? -1 : static_cast<int>(it - items_.begin());
}

void* TList::First() const { return Get(0); }

// On an empty list this asks for index -1, and First asks for 0, so both raise EListError.
void* TList::Last() const { return Get(Count() - 1); }

// The other items keep their order: a, null, b becomes a, b. No Notify is needed, as null items
// were not announced when they came in.
void TList::Pack() { items_.erase(std::remove(items_.begin(), items_.end(), nullptr), items_.end()); }

// compare receives the pointers themselves, not indexes, so it must cope with null items unless
// Pack was called first.
void TList::Sort(const Compare& compare) {
  if (items_.size() < 2) return;
  // Sorted on a copy: a comparison that throws or touches the list leaves it
  // intact.
  std::vector<void*> sorted = items_;
  SafeSort(sorted, [&](void* a, void* b) { return compare(a, b); });
  if (sorted.size() == items_.size()) items_.swap(sorted);
}

void TList::Assign(const TList& source) {
  if (&source == this) return;
  // The old items are announced as Deleted here, and the copied ones as Added by Add, so a derived
  // list sees the whole exchange.
  Clear();
  SetCapacity(source.Count());
  for (void* item : source.items_) Add(item);
}

void TList::Notify(void* /*item*/, Notification /*action*/) {}

// ============================================================================
// TObjectList
// ============================================================================

TObjectList::~TObjectList() { Clear(); }

void TObjectList::Notify(void* item, Notification action) {
  // The cast back from void* is valid only for pointers that went in as TObject*, as the typed
  // methods pass them. The destructor of this class calls Clear itself because, once ~TList runs,
  // virtual calls no longer reach this override and owned objects would stay undeleted.
  if (ownsObjects_ && action == Notification::Deleted) delete static_cast<TObject*>(item);
  TList::Notify(item, action);
}

}  // namespace qor
