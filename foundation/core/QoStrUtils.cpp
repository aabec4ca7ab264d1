/*
 * Supplies text, path and line-list helpers on the platform's String and TStrings, plus one
 * process-wide debug-log hook. Text functions read a view and build a new String; functions that
 * change a line list do so in place, inside a BeginUpdate/EndUpdate bracket. The indentation
 * helpers build on each other: leading tabs are first expanded to blanks, and measuring, removing
 * and compressing work on that result, so one tab width has to be used through a whole sequence.
 * List indexes count from 0, text columns from 1. The hook slot is shared between threads and
 * guarded by a mutex.
 */
#include "foundation/core/QoStrUtils.h"

#include <algorithm>
#include <climits>
#include <memory>
#include <mutex>
#include <unordered_set>
#include <utility>
#include <vector>

#include "platform/os/KnownFolders.h"
#include "platform/rtl/system/Exceptions.h"
#include "platform/rtl/system/Files.h"
#include "platform/rtl/system/SysUtils.h"
#include "platform/rtl/text/Unicode.h"

namespace qor {

namespace {

// Holds a list's BeginUpdate/EndUpdate bracket for one scope.
class UpdateGuard {
 public:
  // EndUpdate runs in the destructor, so the bracket also closes on an early return or when a list
  // operation throws. The list is held by reference and must outlive the guard.
  explicit UpdateGuard(TStrings& list) : list_(list) { list_.BeginUpdate(); }
  ~UpdateGuard() { list_.EndUpdate(); }
  UpdateGuard(const UpdateGuard&) = delete;
  UpdateGuard& operator=(const UpdateGuard&) = delete;

 private:
  TStrings& list_;
};

// Capped at INT_MAX, so the conversion to int cannot overflow.
int Len(StringView s) { return static_cast<int>(std::min<size_t>(s.size(), INT_MAX)); }

// A width below 1 becomes 1, which keeps the divisions and remainders by the width in the tab
// functions away from zero.
int ClampTabWidth(int tabWidth) { return tabWidth < 1 ? 1 : tabWidth; }

// Number of leading ' ' characters.
size_t LeadingBlanks(StringView s) {
  size_t i = 0;
  while (i < s.size() && s[i] == u' ') ++i;
  return i;
}

// ---- debug-log hook slot

std::mutex& HookMutex() {
  static std::mutex m;
  return m;
}

// Read or replace the slot only with HookMutex held. Shared ownership lets a thread that is
// running a hook keep it alive while another thread installs a new one.
std::shared_ptr<const TDebugLogHook>& HookSlot() {
  static std::shared_ptr<const TDebugLogHook> slot;  // null: the do-nothing hook
  return slot;
}

}  // namespace

// ---- debug-log hook -----------------------------------------------------------

void SetDebugLogHook(TDebugLogHook hook) {
  std::shared_ptr<const TDebugLogHook> next;
  // An empty function leaves next null, so "no hook" has a single form for the caller to test.
  if (hook) next = std::make_shared<const TDebugLogHook>(std::move(hook));
  // Declared before the lock's scope so that it outlives the lock: destroying the old hook
  // destroys whatever it captured, and a destructor there that came back to this slot would
  // deadlock on the mutex, which is not recursive.
  std::shared_ptr<const TDebugLogHook> old;
  {
    std::lock_guard<std::mutex> lock(HookMutex());
    old = std::exchange(HookSlot(), std::move(next));
  }
  // The old hook is released outside the lock.
}

// Copies the pointer under the lock and calls the hook after releasing it. A hook may therefore
// install another hook without deadlocking, and a replacement cannot destroy one that is running.
// The other side of this is that a hook may still be running just after it was replaced.
void CallDebugLogHook() {
  std::shared_ptr<const TDebugLogHook> hook;
  {
    std::lock_guard<std::mutex> lock(HookMutex());
    hook = HookSlot();
  }
  if (hook) (*hook)();
}

// ---- numbers ------------------------------------------------------------------

int MaxIntOf(std::span<const int> values) {
  // Stays INT_MIN for an empty span, which looks the same as a span whose largest value is
  // INT_MIN.
  int result = INT_MIN;
  for (int v : values) result = std::max(result, v);
  return result;
}

int MinInt(int a, int b) { return a < b ? a : b; }

int CompareInt(int a, int b) { return a < b ? -1 : (a > b ? 1 : 0); }

// ---- character and text tests -------------------------------------------------

bool IsBlankText(StringView s) {
  // Each character up to U+0020 counts as blank, so tabs, line breaks and other control characters
  // do too. An empty text is blank; a no-break space (U+00A0) is not.
  for (Char c : s) {
    if (c > u' ') return false;
  }
  return true;
}

String WithoutBlanks(StringView s) {
  String r;
  r.reserve(s.size());
  for (Char c : s) {
    if (c > u' ') r.push_back(c);
  }
  return r;
}

// Digits are accepted at any position, so this tests the characters within a word and not whether
// a word is a valid identifier. Characters from 0x80 on are left to IsLetter, one UTF-16 unit at a
// time.
bool IsIdentChar(Char c) {
  if (c < 0x80) {
    return (c >= u'0' && c <= u'9') || c == u'_' || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
  }
  return IsLetter(c);
}

// The size test is strict, so a character after the prefix exists before it is read. With prefix
// "Get", "GetName" passes; "Get", "Getter" and "getName" do not.
bool HasCasePrefix(StringView prefix, StringView name) {
  return !prefix.empty() && prefix.size() < name.size() && name.substr(0, prefix.size()) == prefix &&
         IsUpper(name[prefix.size()]);
}

// The position counts from 1, leaving 0 free for "not found": 'b' in "abc" gives 2.
int CharPosIn(Char c, StringView s) {
  size_t i = s.find(c);
  return i == StringView::npos ? 0 : static_cast<int>(i) + 1;
}

bool HasNonCrLfLineBreak(StringView s) {
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == u'\r') {
      if (i + 1 >= s.size() || s[i + 1] != u'\n') return true;
      ++i;  // skip the LF of the pair
    } else if (s[i] == u'\n') {
      return true;  // a LF of a pair was skipped above
    }
  }
  return false;
}

// ---- booleans as text ---------------------------------------------------------

String BoolToText(bool b) { return b ? u"True" : u"False"; }

// Case is ignored but blanks are not trimmed here. A text in neither table, the empty one
// included, raises EConvertError instead of counting as False.
bool StrToBoolean(StringView s) {
  static constexpr const Char* kTrue[] = {u"1", u"True", u"Yes", u"Ja", u"T", u"-1"};
  static constexpr const Char* kFalse[] = {u"0", u"False", u"No", u"Nee", u"F"};
  for (const Char* w : kTrue) {
    if (SameText(s, w)) return true;
  }
  for (const Char* w : kFalse) {
    if (SameText(s, w)) return false;
  }
  throw EConvertError(Format(u"%s is not a valid Boolean value", {s}));
}

// ---- Pascal string literals -----------------------------------------------------

namespace {

int HexValue(Char c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

}  // namespace

// Reads quoted pieces and # codes that follow each other without a gap: 'It''s'#13#$0A gives It's,
// CR, LF. Text that begins with neither a quote nor '#' is handed back unchanged and counts as
// success. False means that a quoted piece met a line break or the end before its closing quote;
// text then holds what was decoded up to there.
bool TryPascalStrToStr(StringView literal, String& text) {
  const size_t n = literal.size();
  if (n == 0 || (literal[0] != u'\'' && literal[0] != u'#')) {
    text = String(literal);
    return true;
  }
  // Collected apart from text, which is assigned only when reading is over, so literal may be a
  // view into text itself.
  String out;
  out.reserve(n);
  size_t i = 0;
  while (i < n) {
    const Char c = literal[i];
    if (c == u'#') {
      ++i;
      unsigned code = 0;  // kept in 16 bits as it is read
      if (i + 1 < n && literal[i] == u'$' && HexValue(literal[i + 1]) >= 0) {
        ++i;
        while (i < n && HexValue(literal[i]) >= 0) {
          code = (code * 16 + static_cast<unsigned>(HexValue(literal[i]))) & 0xFFFFu;
          ++i;
        }
      } else {
        while (i < n && literal[i] >= u'0' && literal[i] <= u'9') {
          // Masking after each digit ends in the same value as masking the whole number once, and
          // keeps long digit runs from growing: #65601 ends as 65, 'A'.
          code = (code * 10 + static_cast<unsigned>(literal[i] - u'0')) & 0xFFFFu;
          ++i;
        }
      }
      out.push_back(static_cast<Char>(code));
    } else if (c == u'\'') {
      ++i;
      for (;;) {
        if (i >= n || literal[i] == u'\r' || literal[i] == u'\n') {
          text = std::move(out);
          return false;
        }
        if (literal[i] == u'\'') {
          // A doubled quote has to be tested before the closing quote is accepted, and both of its
          // characters consumed; otherwise the second would open a new piece and the quote would
          // be lost from the text.
          if (i + 1 < n && literal[i + 1] == u'\'') {
            out.push_back(u'\'');
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        out.push_back(literal[i]);
        ++i;
      }
    } else {
      break;  // a blank, '+', ...: the literal ends here
    }
  }
  text = std::move(out);
  return true;
}

String PascalStrToStr(StringView literal) {
  String text;
  if (!TryPascalStrToStr(literal, text)) throw Exception(u"Invalid string constant");
  return text;
}

// ---- one-line escapes ---------------------------------------------------------------

String EscapeLineBreaks(StringView s) {
  // CR LF, a lone CR and a lone LF all become \N, so the kind of break is not kept:
  // UnescapeLineBreaks writes CR LF for each. Backslashes are doubled so that a backslash followed
  // by N in the text is not read back as a line break.
  String r;
  r.reserve(s.size() + s.size() / 8 + 4);
  for (size_t i = 0; i < s.size(); ++i) {
    const Char c = s[i];
    if (c == u'\r') {
      if (i + 1 < s.size() && s[i + 1] == u'\n') ++i;
      r += u"\\N";
    } else if (c == u'\n') {
      r += u"\\N";
    } else if (c == u'\\') {
      r += u"\\\\";
    } else {
      r.push_back(c);
    }
  }
  return r;
}

// A backslash takes the next character with it: \N gives CR LF, \L gives nothing, and other
// characters stand for themselves, so a doubled backslash gives one. Vertical tabs are dropped
// wherever they stand, after a backslash too.
String UnescapeLineBreaks(StringView s) {
  String r;
  r.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    const Char c = s[i];
    if (c == u'\v') continue;
    if (c != u'\\') {
      r.push_back(c);
      continue;
    }
    if (i + 1 >= s.size()) {
      r.push_back(c);  // a backslash at the very end stays
      break;
    }
    const Char next = s[++i];
    if (next == u'N') {
      r += u"\r\n";
    } else if (next == u'L') {
      // dropped
    } else if (next != u'\v') {
      r.push_back(next);
    }
  }
  return r;
}

// CR LF, a lone CR and a lone LF all come out as one \n. Both kinds of quotes are escaped, so the
// result fits between either. Control characters without a case here pass through unchanged.
String CEscapeString(StringView s) {
  String r;
  r.reserve(s.size() + 8);
  for (size_t i = 0; i < s.size(); ++i) {
    const Char c = s[i];
    switch (c) {
      case u'\0': r += u"\\0"; break;
      case u'\t': r += u"\\t"; break;
      case u'\n': r += u"\\n"; break;
      case u'\r':
        if (i + 1 < s.size() && s[i + 1] == u'\n') ++i;
        r += u"\\n";
        break;
      case u'"':
      case u'\'':
      case u'\\':
        r.push_back(u'\\');
        r.push_back(c);
        break;
      default: r.push_back(c); break;
    }
  }
  return r;
}

// ---- identifiers in text ----------------------------------------------------------

bool WordAtPos(StringView s, int& pos, String& word) {
  // Looks from pos to the left first and only then to the right, and widens the character found to
  // a whole word. In "foo  bar" position 5 is a blank, the search stops at 3, and the answer is
  // "foo" with pos set to 1. A pos outside the text is clamped into it. When no identifier
  // character exists, pos and word keep their values.
  const int n = Len(s);
  if (n == 0) return false;
  const int p = std::clamp(pos, 1, n);
  int found = 0;
  for (int i = p; i >= 1; --i) {
    if (IsIdentChar(s[i - 1])) {
      found = i;
      break;
    }
  }
  if (found == 0) {
    for (int i = p + 1; i <= n; ++i) {
      if (IsIdentChar(s[i - 1])) {
        found = i;
        break;
      }
    }
  }
  if (found == 0) return false;
  // Both are inclusive and count from 1, so s[first - 2] is the character before the word and
  // s[last] the one after it.
  int first = found, last = found;
  while (first > 1 && IsIdentChar(s[first - 2])) --first;
  while (last < n && IsIdentChar(s[last])) ++last;
  word = String(s.substr(first - 1, last - first + 1));
  pos = first;
  return true;
}

String StripLowerCasePrefix(StringView s) {
  // Only a to z count as the prefix: "btnOk" gives "Ok", and a text made up of such letters gives
  // an empty string.
  size_t i = 0;
  while (i < s.size() && s[i] >= u'a' && s[i] <= u'z') ++i;
  return String(s.substr(i));
}

// ---- leading white space ------------------------------------------------------------

void ScanLeadingWhiteSpace(StringView s, int& tabCount, int& firstIndex) {
  int tabs = 0;
  size_t i = 0;
  while (i < s.size() && s[i] <= u' ') {
    if (s[i] == u'\t') ++tabs;
    ++i;
  }
  tabCount = tabs;
  // Counts from 0, unlike the column functions; for a text that is blank throughout it equals the
  // text's length.
  firstIndex = static_cast<int>(i);
}

String ExpandLeadingTabs(StringView s, int tabWidth) {
  // A tab fills up to the next multiple of the width, so its size depends on what precedes it.
  // With width 4, a blank and a tab give 1 + 3 = 4 blanks. Once a tab is present, other leading
  // control characters become one blank each; without a tab the text is returned as it is.
  const size_t width = static_cast<size_t>(ClampTabWidth(tabWidth));
  size_t first = 0;
  bool hasTab = false;
  while (first < s.size() && s[first] <= u' ') {
    if (s[first] == u'\t') hasTab = true;
    ++first;
  }
  if (!hasTab) return String(s);
  String r;
  r.reserve(s.size() + first * width);
  for (size_t i = 0; i < first; ++i) {
    if (s[i] == u'\t') {
      r.append(width - r.size() % width, u' ');
    } else {
      r.push_back(u' ');
    }
  }
  r.append(s.substr(first));
  return r;
}

String CompressLeadingSpaces(StringView s, int tabWidth) {
  const size_t width = static_cast<size_t>(ClampTabWidth(tabWidth));
  // Expanding first makes mixed blanks and tabs count by column. Ten columns at width 4 become two
  // tabs and two blanks.
  const String expanded = ExpandLeadingTabs(s, tabWidth);
  const size_t blanks = LeadingBlanks(expanded);
  String r;
  r.reserve(blanks / width + width + expanded.size() - blanks);
  r.append(blanks / width, u'\t');
  r.append(blanks % width, u' ');
  r.append(StringView(expanded).substr(blanks));
  return r;
}

// Measures columns, not characters: a tab followed by two blanks is 6 at width 4.
int IndentWidth(StringView s, int tabWidth) { return static_cast<int>(LeadingBlanks(ExpandLeadingTabs(s, tabWidth))); }

String ConvertLeadingWhiteSpace(StringView s, int tabWidth, bool useTabs) {
  return useTabs ? CompressLeadingSpaces(s, tabWidth) : ExpandLeadingTabs(s, tabWidth);
}

// ---- line lists -------------------------------------------------------------------------

void IndentLineRange(TStrings& lines, int first, int last, int count) {
  // Tested before the count is converted to size_t, where a negative number would turn into a huge
  // length.
  if (count < 0) throw EInvalidOperation(u"IndentLineRange: the count is negative");
  if (count == 0) return;
  first = std::max(first, 0);
  last = std::min(last, lines.Count() - 1);
  if (first > last) return;
  const String prefix(static_cast<size_t>(count), u' ');
  UpdateGuard guard(lines);
  for (int i = first; i <= last; ++i) {
    String line = lines.Get(i);
    // Empty lines stay empty, so indenting adds no trailing blanks to them; a line of blanks does
    // get the prefix.
    if (!line.empty()) lines.Put(i, prefix + line);
  }
}

void IndentLines(TStrings& lines, int count) { IndentLineRange(lines, 0, lines.Count() - 1, count); }

void UnindentLineRange(TStrings& lines, int first, int last, int tabWidth, int count) {
  if (count < 0) throw EInvalidOperation(u"UnindentLineRange: the count is negative");
  first = std::max(first, 0);
  last = std::min(last, lines.Count() - 1);
  if (count == 0 || first > last) return;
  UpdateGuard guard(lines);
  for (int i = first; i <= last; ++i) {
    // The count is in columns, so tabs are expanded before anything is cut: a tab and "x" at width
    // 4, unindented by 2, leaves two blanks and "x". A line with fewer blanks loses just those,
    // and a line with none is not written back. Changed lines keep blanks where they had leading
    // tabs.
    const String expanded = ExpandLeadingTabs(lines.Get(i), tabWidth);
    const size_t remove = std::min(LeadingBlanks(expanded), static_cast<size_t>(count));
    if (remove > 0) lines.Put(i, expanded.substr(remove));
  }
}

// Takes count before tabWidth, while UnindentLineRange takes them the other way round. Both are
// int, so the compiler does not notice a swap.
void UnindentLines(TStrings& lines, int count, int tabWidth) {
  UnindentLineRange(lines, 0, lines.Count() - 1, tabWidth, count);
}

int MinIndentOfLineRange(const TStrings& lines, int first, int last, int tabWidth) {
  first = std::max(first, 0);
  last = std::min(last, lines.Count() - 1);
  const int width = tabWidth > 1 ? tabWidth : 1;  // width 1: a tab is one column
  // -1 means that no line with text has been seen yet, and is turned into 0 at the end. Blank
  // lines are skipped because a single empty line would otherwise pull the minimum down to 0.
  int result = -1;
  for (int i = first; i <= last; ++i) {
    const String line = lines.Get(i);
    if (IsBlankText(line)) continue;
    const int indent = IndentWidth(line, width);
    if (result < 0 || indent < result) result = indent;
    if (result == 0) break;
  }
  return result < 0 ? 0 : result;
}

int MinIndentOfLines(const TStrings& lines, int tabWidth) {
  return MinIndentOfLineRange(lines, 0, lines.Count() - 1, tabWidth);
}

int MinIndentOfText(StringView text, int tabWidth) {
  TStringList lines;
  lines.SetText(text);
  return MinIndentOfLines(lines, tabWidth);
}

void RemoveCommonIndent(TStrings& lines, int tabWidth) {
  // Measuring and removing must use the same tab width, or the count would not fit the expanded
  // lines. When the common indent is 0 nothing is rewritten, and leading tabs stay.
  UnindentLines(lines, MinIndentOfLines(lines, tabWidth), tabWidth);
}

String RemoveCommonIndentText(StringView text, int tabWidth) {
  TStringList lines;
  lines.SetText(text);
  RemoveCommonIndent(lines, tabWidth);
  String result;
  for (int i = 0; i < lines.Count(); ++i) {
    if (i > 0) result += u"\r\n";
    result += lines.Get(i);
  }
  // The loop puts breaks only between lines, so a break that closed the input is added back here,
  // as CR LF whichever kind it was.
  if (!text.empty() && (text.back() == u'\n' || text.back() == u'\r')) result += u"\r\n";
  return result;
}

void ConvertLinesLeadingWhiteSpace(TStrings& lines, int tabWidth, bool useTabs) {
  UpdateGuard guard(lines);
  for (int i = 0; i < lines.Count(); ++i) {
    const String line = lines.Get(i);
    String converted = ConvertLeadingWhiteSpace(line, tabWidth, useTabs);
    if (converted != line) lines.Put(i, converted);
  }
}

void TrimBlankLinesAtEnds(TStrings& lines) {
  // A list with nothing but blank lines ends up empty; blank lines between lines of text stay.
  UpdateGuard guard(lines);
  while (lines.Count() > 0 && IsBlankText(lines.Get(0))) lines.Delete(0);
  while (lines.Count() > 0 && IsBlankText(lines.Get(lines.Count() - 1))) lines.Delete(lines.Count() - 1);
}

void TrimRightLines(TStrings& lines) {
  UpdateGuard guard(lines);
  for (int i = 0; i < lines.Count(); ++i) {
    const String line = lines.Get(i);
    if (!line.empty() && line.back() <= u' ') lines.Put(i, TrimRight(line));
  }
}

void TrimLinesDropEmpty(TStrings& lines) {
  UpdateGuard guard(lines);
  // Goes from the end so that a deletion does not shift the lines still to be visited. Trimming
  // can only shorten a line, so comparing sizes is enough to tell whether it changed.
  for (int i = lines.Count() - 1; i >= 0; --i) {
    const String line = lines.Get(i);
    String trimmed = Trim(line);
    if (trimmed.empty()) {
      lines.Delete(i);
    } else if (trimmed.size() != line.size()) {
      lines.Put(i, trimmed);
    }
  }
}

void RemoveDuplicateLines(TStrings& lines) {
  // The first of several equal lines stays, ignoring case. Indexes are collected in rising order
  // and deleted from the highest down, so the lower ones remain valid: for "a", "B", "A", "b" the
  // repeats are 2 and 3, and deleting 3, then 2, leaves "a", "B". A list without repeats is not
  // touched.
  std::unordered_set<String> seen;
  std::vector<int> repeats;
  for (int i = 0; i < lines.Count(); ++i) {
    if (!seen.insert(ToUpper(lines.Get(i))).second) repeats.push_back(i);
  }
  if (repeats.empty()) return;
  UpdateGuard guard(lines);
  for (auto it = repeats.rbegin(); it != repeats.rend(); ++it) lines.Delete(*it);
}

String JoinLines(const TStrings& lines, StringView separator, bool trim) {
  String result;
  for (int i = 0; i < lines.Count(); ++i) {
    // Empty lines take part too: n lines give n - 1 separators, and an empty list gives an empty
    // string.
    if (i > 0) result.append(separator);
    result += trim ? Trim(lines.Get(i)) : lines.Get(i);
  }
  return result;
}

void ExtractLineRange(const TStrings& lines, int startLine, int startCol, TStrings& target, int endCol, int endLine) {
  // Lines count from 0, columns from 1, and endCol is the first column not taken. The first and
  // last lines are trimmed on the right and left out when blank; the lines between are copied as
  // they are, blank ones included.
  const int count = lines.Count();
  auto inRange = [count](int line) { return line >= 0 && line < count; };
  UpdateGuard guard(target);
  auto addUnlessBlank = [&target](const String& line) {
    String trimmed = TrimRight(line);
    if (!IsBlankText(trimmed)) target.Add(trimmed);
  };
  if (inRange(startLine)) {
    String line = lines.Get(startLine);
    // On a single line the end is cut before the start is blanked, so the blanked part cannot
    // exceed what is left. The start becomes blanks instead of being removed, so the text keeps
    // its column: "  foo(bar);" from column 7 to 10 gives six blanks and "bar".
    if (endLine == startLine) line.resize(std::min(line.size(), static_cast<size_t>(std::max(endCol - 1, 0))));
    const size_t blanked = std::min(line.size(), static_cast<size_t>(std::max(startCol - 1, 0)));
    std::fill_n(line.begin(), blanked, u' ');
    addUnlessBlank(line);
  }
  for (int i = std::max(startLine + 1, 0); i < endLine && i < count; ++i) target.Add(lines.Get(i));
  // An endCol below 1 is ruled out here, since endCol - 1 is converted to an unsigned size. With
  // endCol 1 the piece is empty and nothing is added.
  if (endLine > startLine && endCol > 0 && inRange(endLine)) {
    const String line = lines.Get(endLine);
    addUnlessBlank(line.substr(0, std::min(line.size(), static_cast<size_t>(endCol - 1))));
  }
}

void SetDelimitedTextWith(TStrings& list, Char delimiter, StringView text) {
  UpdateGuard guard(list);
  // The delimiter has to be set first because the text is split by it. It stays set on the list
  // afterwards.
  list.SetDelimiter(delimiter);
  list.SetDelimitedText(text);
}

void RemoveDuplicatePointers(TList& list) {
  // Compares addresses, not the objects behind them. Repeated null pointers count as duplicates as
  // well.
  std::unordered_set<const void*> seen;
  std::vector<int> repeats;
  for (int i = 0; i < list.Count(); ++i) {
    if (!seen.insert(list.Get(i)).second) repeats.push_back(i);
  }
  if (repeats.empty()) return;
  // An owning object list would free the object on delete although its first
  // entry still refers to it: suspend ownership for the removal.
  struct OwnershipPause {
    TObjectList* list = nullptr;
    // Restores ownership even when a deletion throws. The pointer stays null for a list that owned
    // nothing, so ownership is never switched on for it.
    ~OwnershipPause() {
      if (list) list->SetOwnsObjects(true);
    }
  } pause;
  if (auto* objects = dynamic_cast<TObjectList*>(&list); objects && objects->OwnsObjects()) {
    objects->SetOwnsObjects(false);
    pause.list = objects;
  }
  for (auto it = repeats.rbegin(); it != repeats.rend(); ++it) list.Delete(*it);
}

void CopyPointerList(const TList& source, TList& target) {
  // Copying a list onto itself has to stop here, because Clear would empty the source before it is
  // read. Only the pointers are copied; both lists then refer to the same objects.
  if (&source == &target) return;
  target.Clear();
  target.SetCapacity(source.Capacity());
  for (void* item : source.Items()) target.Add(item);
}

// ---- paths, folders and files -------------------------------------------------------

String ExtractFileNameNoExt(StringView path) {
  // The folder part is cut off before the dot is sought, so a dot in a folder name does not count:
  // "/a.b/c" gives "c". Only the last extension goes: "x.tar.gz" gives "x.tar".
  const size_t slash = path.find_last_of(u'/');
  StringView name = slash == StringView::npos ? path : path.substr(slash + 1);
  const size_t dot = name.find_last_of(u'.');
  if (dot != StringView::npos) name = name.substr(0, dot);
  return String(name);
}

String AddBackslashIfNotEmpty(StringView path) {
  // An empty path stays empty, since adding '/' would turn it into the file system's root.
  String r(path);
  if (!r.empty() && r.back() != u'/') r.push_back(u'/');
  return r;
}

bool IsAbsolutePath(StringView path) { return !path.empty() && path[0] == u'/'; }

String MakeAbsolutePath(StringView base, StringView path) {
  // An absolute path needs no base, and a relative base cannot make one absolute, so path is
  // returned as given. Otherwise "/src" and "a/b.pas" give "/src/a/b.pas"; "." and ".." parts are
  // not resolved.
  if (!IsAbsolutePath(base) || IsAbsolutePath(path)) return String(path);
  size_t i = 0;
  while (i < path.size() && path[i] == u'/') ++i;
  return AddBackslashIfNotEmpty(base) + String(path.substr(i));
}

bool DirExists(const String& path) {
  const int attr = FileGetAttr(path);
  // -1 has to be ruled out first: as a bit pattern it has every bit set and would pass for a
  // folder.
  return attr != -1 && (static_cast<unsigned>(attr) & faDirectory) != 0;
}

bool FileExistsSilent(const String& fileName) { return FileExists(fileName); }

void CopyFileByStreams(const String& source, const String& target) { CopyFile(source, target); }

String GetTrueCasePath(const String& path) {
  if (path.empty()) return path;
  const size_t n = path.size();
  // Holds the part already rewritten with the names found on disk. Each component is looked up in
  // the listing of this part, so one folder is listed per component; "." and ".." are copied
  // without a lookup, and runs of slashes are kept.
  String result;
  size_t i = 0;
  while (i < n && path[i] == u'/') result.push_back(path[i++]);
  while (i < n) {
    size_t end = path.find(u'/', i);
    if (end == String::npos) end = n;
    const String component = path.substr(i, end - i);
    if (component == u"." || component == u"..") {
      result += component;
    } else {
      const std::vector<String> entries = ListDirectory(result.empty() ? String(u".") : result);
      const String* match = nullptr;
      for (const String& entry : entries) {
        if (entry == component) {
          match = &entry;
          break;
        }
        // A match that differs in case is only remembered, and the search goes on, because an
        // exact match later in the listing takes precedence where names differ by case alone.
        if (!match && AnsiSameText(entry, component)) match = &entry;
      }
      // A path that does not exist is not the disk's: the input in upper case.
      if (!match) return AnsiUpperCase(path);
      result += *match;
    }
    while (end < n && path[end] == u'/') result.push_back(path[end++]);
    i = end;
  }
  if (!AnsiSameText(result, path)) return AnsiUpperCase(path);
  return result;
}

String GetModuleFileNameStr() { return GetModuleFileName(); }

String GetModuleDir() {
  const String name = GetModuleFileNameStr();
  return name.empty() ? String() : ExtractFilePath(name);
}

String GetAppDataDir() { return GetRoamingAppDataFolder(); }

String GetLocalAppDataDir() {
  String local = GetLocalAppDataFolder();
  // Without a local folder the roaming one serves instead.
  return local.empty() ? GetAppDataDir() : local;
}

String GetProgramFilesDir() { return GetProgramFilesFolder(); }

namespace {

String VersionDir(const String& base, StringView company, StringView product, int major, int minor) {
  // An unknown base gives "" rather than a folder at the file-system root.
  if (base.empty()) return String();
  // Version 2.5 ends the path with "/2.5". Only the name is built; the folder is not created here.
  return Format(u"%s/%s/%s/%d.%d", {base, company, product, major, minor});
}

}  // namespace

String AppDataVersionDir(StringView company, StringView product, int major, int minor) {
  return VersionDir(GetAppDataDir(), company, product, major, minor);
}

String LocalAppDataVersionDir(StringView company, StringView product, int major, int minor) {
  return VersionDir(GetLocalAppDataDir(), company, product, major, minor);
}

// The codes are the failure results of the Windows ShellExecute function, which reports success
// with values above 32. Those would also give "Unknown error", so ask only after a failure.
String ShellExecuteErrorText(int code) {
  switch (code) {
    case 0: return u"The operating system is out of memory or resources.";
    case 2: return u"The specified file was not found.";
    case 3: return u"The specified path was not found.";
    case 5: return u"The operating system denied access to the specified file.";
    case 8: return u"There was not enough memory to complete the operation.";
    case 11: return u"The .EXE file is invalid (non-Win32 .EXE or error in .EXE image).";
    case 26: return u"Sharing error";
    case 27: return u"The filename association is incomplete or invalid.";
    case 28: return u"The DDE transaction could not be completed because the request timed out.";
    case 29: return u"The DDE transaction failed.";
    case 30:
      return u"The DDE transaction could not be completed because other DDE transactions were being "
             u"processed.";
    case 31: return u"There is no application associated with the given filename extension.";
    case 32: return u"The specified dynamic-link library was not found.";
    default: return u"Unknown error";
  }
}

// ---- UTF-8 ---------------------------------------------------------------------------

namespace {

bool IsContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

}  // namespace

const char* NextUtf8Char(const char* p) {
  // At the terminating zero the pointer does not move, so a loop has to test for the end itself.
  // Elsewhere it advances by at least one byte, and it does not step over the zero even when a
  // character is cut short.
  if (p == nullptr || *p == '\0') return p;
  const unsigned char lead = static_cast<unsigned char>(*p);
  const int trailing = lead < 0xC0 ? 0 : lead < 0xE0 ? 1 : lead < 0xF0 ? 2 : lead < 0xF8 ? 3 : lead < 0xFC ? 4 : 5;
  switch (trailing) {
    case 0: return p + 1;
    case 1: return p[1] == '\0' ? p + 1 : p + 2;
    case 2:
      if (p[1] == '\0') return p + 1;
      if (!IsContinuation(p[1])) return p + 2;
      if (p[2] == '\0') return p + 2;
      return p + 3;
    default: {
      const char* q = p + 1;
      for (int k = 0; k < trailing && *q != '\0'; ++k) ++q;
      return q;
    }
  }
}

int Utf8CharUnits(const char* p) {
  // Answers how many UTF-16 units the character takes: 2 from U+10000 on, where a surrogate pair
  // is needed, otherwise 1, also for malformed bytes. F0 9F 98 80 decodes to 0x1F000 + 0x600 =
  // 0x1F600 and gives 2.
  if (p == nullptr || *p == '\0') return 0;
  const unsigned char lead = static_cast<unsigned char>(*p);
  if (lead < 0xF0 || lead > 0xF4) return 1;
  // Each check stops at the first byte that is not a continuation byte, so
  // nothing past the terminating zero is read.
  if (!IsContinuation(p[1]) || !IsContinuation(p[2]) || !IsContinuation(p[3])) return 1;
  const unsigned code = ((lead & 0x07u) << 18) | ((static_cast<unsigned char>(p[1]) & 0x3Fu) << 12) |
                        ((static_cast<unsigned char>(p[2]) & 0x3Fu) << 6) | (static_cast<unsigned char>(p[3]) & 0x3Fu);
  // The range test turns down four-byte forms of smaller values and values beyond Unicode's last
  // code point.
  return code >= 0x10000 && code <= 0x10FFFF ? 2 : 1;
}

int Utf8ColumnToStringColumn(const char* line, int byteColumn) {
  if (byteColumn < 1) return 1;
  if (line == nullptr) return byteColumn;
  // Zero-based byte offset to reach. For a two-byte letter followed by "x", byte column 3 gives
  // want 2; one step moves offset to 2 and column to 2, the string column of "x". A byte inside a
  // character gives that character's column.
  const size_t want = static_cast<size_t>(byteColumn) - 1;
  size_t offset = 0;
  int column = 1;
  while (offset < want && line[offset] != '\0') {
    const size_t next = static_cast<size_t>(NextUtf8Char(line + offset) - line);
    if (next > want) break;  // the byte lies inside this character
    column += Utf8CharUnits(line + offset);
    offset = next;
  }
  // Past the end each missing byte counts as one column, so a position keeps its distance from the
  // end: "ab" with byte column 5 gives 3 + 2 = 5.
  if (line[offset] == '\0' && offset < want) column += static_cast<int>(want - offset);
  return column;
}

int StringColumnToUtf8Column(const char* line, int stringColumn) {
  if (stringColumn < 1) return 1;
  if (line == nullptr) return stringColumn;
  // Zero-based count of UTF-16 units to pass. After a four-byte character, string column 3 gives
  // want 2; one step adds 2 units and 4 bytes, and the result is byte column 5. A column inside a
  // surrogate pair gives the character's first byte.
  const size_t want = static_cast<size_t>(stringColumn) - 1;
  size_t units = 0;
  size_t offset = 0;
  while (units < want && line[offset] != '\0') {
    const size_t u = static_cast<size_t>(Utf8CharUnits(line + offset));
    if (units + u > want) break;  // the column lies inside a surrogate pair
    units += u;
    offset = static_cast<size_t>(NextUtf8Char(line + offset) - line);
  }
  // Mirrors the rule for positions past the end: each missing unit counts as one byte.
  if (line[offset] == '\0') offset += want - units;
  return static_cast<int>(offset) + 1;
}

}  // namespace qor
