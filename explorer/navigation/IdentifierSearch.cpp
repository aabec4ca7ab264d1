/*
 * Steps an editor's caret between occurrences of one identifier. A search takes the identifier
 * from the caret, the pick list or the previous search, scans the editor's text into a match list
 * in text order, picks an index relative to the caret, selects that match and reports to the
 * registered context. Tokens are filtered by the comparer, so an occurrence counts by whole tokens
 * and not by raw substrings. Options, recent identifiers, last identifier, boundary state and
 * context live in one process-wide object, so wrapping at either end works across separate
 * searcher objects. The list has to be cleared and given its settings before it is scanned.
 */
#include "explorer/navigation/IdentifierSearch.h"

#include <algorithm>
#include <utility>

#include "codemodel/lex/CSharpTokenizer.h"
#include "codemodel/lex/PascalTokenizer.h"
#include "codemodel/lex/PlainTextTokenizer.h"
#include "codemodel/lex/Tokenizers.h"
#include "editing/views/EditorInterfaces.h"
#include "foundation/core/MruList.h"
#include "foundation/core/QoExceptions.h"
#include "foundation/core/QoStrUtils.h"
#include "platform/rtl/system/Exceptions.h"
#include "platform/rtl/system/SysUtils.h"
#include "platform/rtl/text/Unicode.h"
#include "platform/ui/base/Beep.h"
#include "platform/ui/base/ScreenCursor.h"

namespace qor {

// ---- tokenizer ------------------------------------------------------------------------

std::unique_ptr<TQoBaseTokenizer> CreateIdentTokenizer(std::uint8_t language, StringView text) {
  std::unique_ptr<TQoBaseTokenizer> tokenizer;
  if (language == kIdentLanguagePascal) {
    tokenizer = std::make_unique<TPascalTokenizer>(text);
  } else if (language == kIdentLanguageCSharp) {
    tokenizer = std::make_unique<TCSharpTokenizer>(text);
  } else {
    tokenizer = std::make_unique<TPlainTextTokenizer>(text);
  }
  // Scan and ChooseIdentifier both accept Number tokens, so they depend on this mode for every
  // language.
  tokenizer->SetNumberMode(true);
  tokenizer->SetTolerateInvalid(true);
  return tokenizer;
}

// ---- comparing -------------------------------------------------------------------------

namespace {

// Folds character by character in place, so an index found in the result is equally valid in the
// original text.
String Folded(StringView s) {
  String result(s);
  for (Char& c : result) c = FoldCase(c);
  return result;
}

// The second argument has to be folded already, since only the first is folded here; this compares
// without building a folded copy of each token.
bool SameFolded(StringView text, StringView folded) {
  if (text.size() != folded.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (FoldCase(text[i]) != folded[i]) return false;
  }
  return true;
}

bool IsLowSurrogate(Char c) { return c >= 0xDC00 && c <= 0xDFFF; }
bool IsHighSurrogate(Char c) { return c >= 0xD800 && c <= 0xDBFF; }

}  // namespace

bool SameIdentifier(StringView a, StringView b, bool caseSensitive) {
  return caseSensitive ? a == b : AnsiSameText(a, b);
}

TIdentifierSearchComparer::TIdentifierSearchComparer(const String& searchText, TIdentifierMatchMode mode,
                                                     bool caseSensitive)
    : searchText_(searchText), mode_(mode), caseSensitive_(caseSensitive) {
  // The enumeration is a byte and can hold values past its last name. They are normalised before
  // the folded text is built, because the fallback is case-sensitive and does not need it.
  if (mode_ > iimEndsWith) {
    mode_ = iimExact;
    caseSensitive_ = true;
  }
  if (!caseSensitive_) foldedSearch_ = Folded(searchText_);
}

bool TIdentifierSearchComparer::Matches(StringView text, int& offset) const {
  // The search text and the tested text have to be in the same form: raw against raw, or folded
  // against folded.
  const StringView search = caseSensitive_ ? StringView(searchText_) : StringView(foldedSearch_);
  const std::size_t n = search.size();
  auto same = [&](StringView part) { return caseSensitive_ ? part == search : SameFolded(part, search); };
  switch (mode_) {
    // The offset is written even when the comparison fails, so it means something only after a
    // true result.
    case iimExact: offset = 0; return same(text);
    case iimStartsWidth: offset = 0; return text.size() >= n && same(text.substr(0, n));
    case iimContains: {
      if (n > text.size()) return false;
      std::size_t at;
      if (caseSensitive_) {
        at = text.find(search);
      } else {
        // Searching "bar" in "FooBar" looks through "foobar" and gives 3, which is also the offset
        // in the original token.
        at = Folded(text).find(search);
      }
      if (at == StringView::npos) return false;
      offset = static_cast<int>(at);
      return true;
    }
    case iimEndsWith: {
      // Besides being a quick refusal, this keeps the unsigned subtraction below from wrapping
      // round when the search text is the longer one.
      if (n > text.size()) return false;
      const std::size_t start = text.size() - n;
      // When case is ignored, a suffix that would begin in the middle of a UTF-16 surrogate pair
      // is not a match. The test against the size matters for an empty search text, where start
      // equals the length and there is no character to read.
      if (!caseSensitive_ && start > 0 && start < text.size() && IsLowSurrogate(text[start]) &&
          IsHighSurrogate(text[start - 1]))
        return false;
      offset = static_cast<int>(start);
      return same(text.substr(start));
    }
  }
  return false;
}

// ---- matches ---------------------------------------------------------------------------

int TIdentifierSearchMatch::GetPosition(int n) const {
  // Positions are numbered from the match's own column: with two further positions, 0 gives the
  // column, 1 and 2 give the stored ones, and 3 throws.
  if (n == 0) return column_;
  if (n < 0 || n > static_cast<int>(positions_.size())) {
    throw EListError(Format(u"List index out of bounds (%d)", {n}));
  }
  return positions_[static_cast<std::size_t>(n - 1)];
}

String TIdentifierSearchMatch::GetTrimmedLine() const { return TrimLeft(lineText_); }

// References obtained from GetItem or Add are dangling afterwards, as the list owns its items. The
// search text and the other settings stay, so a rescan uses them again.
void TIdentifierSearchMatches::Clear() {
  items_.clear();
  scanned_ = false;
}

int TIdentifierSearchMatches::GetCount() {
  EnsureScanned();
  return static_cast<int>(items_.size());
}

TIdentifierSearchMatch& TIdentifierSearchMatches::GetItem(int index) {
  EnsureScanned();
  if (index < 0 || index >= static_cast<int>(items_.size())) {
    throw EListError(Format(u"List index out of bounds (%d)", {index}));
  }
  return *items_[static_cast<std::size_t>(index)];
}

TIdentifierSearchMatch& TIdentifierSearchMatches::Add(int line, int column, const String& lineText) {
  // Each item is allocated separately, so the returned reference survives later growth of the
  // vector.
  items_.push_back(std::make_unique<TIdentifierSearchMatch>(line, lineText, column));
  return *items_.back();
}

// Appends to the list without emptying it, so a repeated scan needs Clear first, as SetSearchText
// does. The flag is set before the text is read, so a GetCount or GetItem made meanwhile does not
// start a second scan.
void TIdentifierSearchMatches::Scan() {
  scanned_ = true;
  THourGlassScope hourGlass;
  // Declared ahead of the tokenizer and left unchanged after GetText, so the view handed to the
  // tokenizer stays valid for the whole loop.
  String text;
  GetText(text);
  const TIdentifierSearchComparer comparer(searchText_, mode_, caseSensitive_);
  auto tokenizer = CreateIdentTokenizer(language_, text);
  const bool pascal = language_ == kIdentLanguagePascal;
  for (;;) {
    const TTokenKind kind = tokenizer->NextToken();
    if (kind == TTokenKind::End) break;
    if (kind != TTokenKind::Identifier && kind != TTokenKind::Number) continue;
    StringView token = tokenizer->TokenView();
    int escape = 0;
    // For "&begin" the comparer sees "begin", and the column moves one to the right to point at
    // the "b". That agrees with IdentifierAt, which does not count "&" as part of an identifier. A
    // lone "&" is left as it is.
    if (pascal && kind == TTokenKind::Identifier && token.size() > 1 && token[0] == u'&') {
      token.remove_prefix(1);
      escape = 1;
    }
    int offset = 0;
    if (!comparer.Matches(token, offset)) continue;
    const int line = tokenizer->LineNo() - 1;
    // The tokenizer counts lines and columns from 1, the matches from 0. A token at column 5 whose
    // match lies 3 characters in gives 4 + 0 + 3 = 7.
    const int column = tokenizer->TokenColumn() - 1 + escape + offset;
    // Comparing with the last item is enough because tokens arrive in text order.
    if (mergeLineMatches_ && !items_.empty() && items_.back()->Line() == line) {
      items_.back()->AddPosition(column);
    } else {
      // Trimming the right end only keeps the stored columns valid as indexes into the line's
      // text.
      Add(line, column, TrimRight(tokenizer->Line()));
    }
  }
}

void TIdentifierSearcherMatches::GetText(String& text) { editor_.GetText(text); }

// ---- the context and the process-wide state ------------------------------------------

namespace {

// Shared by all searchers. The boundary belongs to lastIdentifier: a search for a different
// identifier has to reset it, or its first step at an end could wrap at once.
struct TIdentifierSearchState {
  TIdentifierSearchOptions options;
  TStringList recent;
  String lastIdentifier;
  std::uint8_t boundary = 0;
  std::shared_ptr<IIdentifierSearchContext> context;
};

TIdentifierSearchState& State() {
  // Built on the first call, so it does not depend on the initialisation order of other static
  // objects.
  static TIdentifierSearchState state;
  return state;
}

}  // namespace

// The result is never null, so callers use it unchecked. Returning a shared pointer keeps the
// context alive for a caller even if another one is registered during the call.
std::shared_ptr<IIdentifierSearchContext> GetIdentifierSearchContext() {
  auto& state = State();
  if (!state.context) state.context = std::make_shared<TNullIdentifierSearchContext>();
  return state.context;
}

void SetIdentifierSearchContext(std::shared_ptr<IIdentifierSearchContext> context) {
  State().context = std::move(context);
}

TIdentifierSearchOptions& IdentifierSearchOptions() { return State().options; }
TStringList& RecentIdentifiers() { return State().recent; }
const String& LastSearchedIdentifier() { return State().lastIdentifier; }
std::uint8_t IdentifierSearchBoundary() { return State().boundary; }

void DoneIdentifierSearch() {
  auto& state = State();
  // The options are reset in place, so references handed out by IdentifierSearchOptions stay
  // valid.
  state.options.Assign(TIdentifierSearchOptions());
  state.recent.Clear();
  state.lastIdentifier.clear();
  state.boundary = 0;
  state.context.reset();
}

void IdentifierSearchBeep() {
  if (IdentifierSearchOptions().SpeakerBeep()) {
    SpeakerTone(440, 140);
  } else {
    SystemBeep();
  }
}

// ---- options ---------------------------------------------------------------------------

const TClassInfo& TIdentifierSearchOptions::StaticClassInfo() {
  using T = TIdentifierSearchOptions;
  // Properties are bound to the setters, so a value written through them is clamped like a direct
  // call. A new option needs an entry here as well as a line in Assign.
  static const TClassInfo info =
      TClassInfoBuilder<T>(u"TIdentifierSearchOptions", u"IdentifierSearch")
          .Integer(u"AutoHideTime", &T::AutoHideTime, &T::SetAutoHideTime)
          .Default()
          .Boolean(u"AutoPositionWindow", &T::AutoPositionWindow, &T::SetAutoPositionWindow)
          .Default()
          .Boolean(u"CaseSensitive", &T::CaseSensitive, &T::SetCaseSensitive)
          .Default()
          .Integer(u"ContextSize", &T::ContextSize, &T::SetContextSize)
          .Default()
          .Enum(u"FeedbackAnchor", TypeInfoTWindowAnchorPos, &T::FeedbackAnchor, &T::SetFeedbackAnchor)
          .Default()
          .Integer(u"FeedbackOpacity", &T::FeedbackOpacity, &T::SetFeedbackOpacity)
          .Default()
          .Enum(u"FeedbackStyle", TypeInfoTSearchFeedbackStyle, &T::FeedbackStyle, &T::SetFeedbackStyle)
          .Default()
          .Integer(u"HintEOFColor", TypeInfoTColor, &T::HintEOFColor, &T::SetHintEOFColor)
          .Default()
          .Integer(u"InitialBookmark", &T::InitialBookmark, &T::SetInitialBookmark)
          .Default()
          .Boolean(u"PlainText", &T::PlainText, &T::SetPlainText)
          .Default()
          .Boolean(u"SpeakerBeep", &T::SpeakerBeep, &T::SetSpeakerBeep)
          .Default()
          .Integer(u"WindowEOFColor", TypeInfoTColor, &T::WindowEOFColor, &T::SetWindowEOFColor)
          .Default()
          .Build();
  return info;
}

void TIdentifierSearchOptions::Assign(const TPersistent& source) {
  // A source of another class is left to the base class. An option not copied below would also
  // keep its old value in DoneIdentifierSearch, which resets by assigning a default object.
  const auto* other = dynamic_cast<const TIdentifierSearchOptions*>(&source);
  if (other == nullptr) {
    TPersistent::Assign(source);
    return;
  }
  autoHideTime_ = other->autoHideTime_;
  autoPositionWindow_ = other->autoPositionWindow_;
  caseSensitive_ = other->caseSensitive_;
  contextSize_ = other->contextSize_;
  feedbackAnchor_ = other->feedbackAnchor_;
  feedbackOpacity_ = other->feedbackOpacity_;
  feedbackStyle_ = other->feedbackStyle_;
  hintEOFColor_ = other->hintEOFColor_;
  initialBookmark_ = other->initialBookmark_;
  plainText_ = other->plainText_;
  speakerBeep_ = other->speakerBeep_;
  windowEOFColor_ = other->windowEOFColor_;
}

// Values out of range are pulled to the nearest limit and not refused: 100 becomes 500.
void TIdentifierSearchOptions::SetAutoHideTime(int value) { autoHideTime_ = std::clamp(value, 500, 100000); }
void TIdentifierSearchOptions::SetContextSize(int value) { contextSize_ = std::clamp(value, 0, 5); }
void TIdentifierSearchOptions::SetFeedbackOpacity(int value) { feedbackOpacity_ = std::clamp(value, 0, 255); }

// ---- the identifier at the caret ----------------------------------------------------

bool IdentifierAt(StringView line, int& column, String& identifier) {
  const int length = static_cast<int>(line.size());
  int col = column < 1 ? 1 : column;
  // A caret behind the end counts as standing on the last character. If that is no identifier
  // character the search stops here; otherwise "foo;" with column 5 would move to the ";" and then
  // step back to "foo", which the caret does not touch.
  if (col > length) {
    col = length;
    if (length > 0 && !IsIdentChar(line[static_cast<std::size_t>(length - 1)])) return false;
  }
  // An empty line ends up with column 0 and has to leave before the first character is read.
  if (col == 0) return false;
  auto at = [&](int c) { return IsIdentChar(line[static_cast<std::size_t>(c - 1)]); };
  // In "foo bar" column 4 is the space directly behind "foo", so the search goes back one
  // character and finds it. Only one step is allowed.
  if (!at(col)) {
    if (col - 1 < 1 || !at(col - 1)) return false;
    --col;
  }
  int first = col;
  while (first > 1 && at(first - 1)) --first;
  int last = col;
  while (last < length && at(last + 1)) ++last;
  // In "x := Count1;" with column 8, first is 6 and last is 11, so six characters are taken from
  // index 5. The two output arguments are changed only on success.
  identifier.assign(line.substr(static_cast<std::size_t>(first - 1), static_cast<std::size_t>(last - first + 1)));
  column = first;
  return true;
}

// ---- the searcher ---------------------------------------------------------------------

TIdentifierSearcher::TIdentifierSearcher(TEditorInterface& editor, std::uint8_t language)
    : editor_(editor), language_(language), matches_(std::make_unique<TIdentifierSearcherMatches>(editor)) {
  // Language and case are set again by each SetSearchText, but exact mode and unmerged lines are
  // kept from here. The stepping needs both: one list item per occurrence, and a selection as long
  // as the identifier.
  matches_->SetLanguage(kIdentLanguagePlainText);
  matches_->SetMode(iimExact);
  matches_->SetCaseSensitive(IdentifierSearchOptions().CaseSensitive());
  matches_->SetMergeLineMatches(false);
}

TIdentifierSearcher::~TIdentifierSearcher() = default;

void TIdentifierSearcher::Clear() {
  matches_->Clear();
  index_ = -1;
}

void TIdentifierSearcher::SetSearchText(const String& identifier) {
  AddToMRU(RecentIdentifiers(), identifier, kMaxRecentIdentifiers, IdentifierSearchOptions().CaseSensitive());
  const auto& options = IdentifierSearchOptions();
  // Emptying comes first because Scan appends, and the settings come before Scan because it reads
  // them when it starts. Scanning afresh makes the list follow edits made since the last search.
  matches_->Clear();
  matches_->SetSearchText(identifier);
  matches_->SetCaseSensitive(options.CaseSensitive());
  matches_->SetLanguage(options.PlainText() ? kIdentLanguagePlainText : language_);
  matches_->Scan();
}

int TIdentifierSearcher::FromCaret(bool forward, int line, int column) {
  auto& state = State();
  state.boundary = 0;
  const int count = matches_->GetCount();
  if (forward) {
    for (int i = 0; i < count; ++i) {
      const auto& m = matches_->GetItem(i);
      if (m.Line() > line || (m.Line() == line && m.Column() >= column)) return i;
    }
    state.boundary = 2;
    IdentifierSearchBeep();
    return count - 1;
  }
  for (int i = count - 1; i >= 0; --i) {
    const auto& m = matches_->GetItem(i);
    if (m.Line() < line || (m.Line() == line && m.Column() <= column)) return i;
  }
  state.boundary = 1;
  IdentifierSearchBeep();
  return count > 0 ? 0 : -1;
}

// Finds the occurrence the caret stands on, as the first match at or after start, and returns its
// neighbour. Unlike FromCaret it reads the boundary left by the previous command, which is what
// turns a repeated step at an end into a wrap.
int TIdentifierSearcher::FromOccurrence(bool forward, const String& identifier, int line, int start) {
  auto& state = State();
  const int count = matches_->GetCount();
  bool lineHasMatch = false;
  int located = -1;
  for (int i = 0; i < count; ++i) {
    const auto& m = matches_->GetItem(i);
    if (m.Line() == line) lineHasMatch = true;
    if (located < 0 && ((m.Line() == line && m.Column() >= start) || m.Line() > line)) located = i;
  }
  if (!lineHasMatch) {
    // Positions are counted from 0 here and shown to the user from 1.
    throw EQoToolsException(Format(kCannotLocateIdentifier, {identifier, line + 1, start + 1}));
  }
  // Matches of the caret line that all lie before the identifier: step from
  // the nearest match after the caret as though it were the current one.
  if (located < 0) located = count;
  // Keeps the index valid when located was set to count. The list has at least one item here,
  // since the caret line has a match.
  const int current = std::min(located, count - 1);
  if (forward) {
    if (located + 1 < count) {
      state.boundary = 0;
      return located + 1;
    }
    // With three matches and the caret on the last, the first forward step stores 2, beeps and
    // stays at index 2; the second finds the 2, clears it and returns 0. A 1 left by a backward
    // step does not count, so changing direction at an end starts with a beep again.
    if (state.boundary == 2) {
      state.boundary = 0;
      return 0;
    }
    state.boundary = 2;
    IdentifierSearchBeep();
    return current;
  }
  if (located - 1 >= 0) {
    state.boundary = 0;
    return located - 1;
  }
  if (state.boundary == 1) {
    state.boundary = 0;
    return count - 1;
  }
  state.boundary = 1;
  IdentifierSearchBeep();
  return current;
}

// An index outside the list leaves the editor untouched and is stored as -1. The rectangle holds
// columns as its horizontal and lines as its vertical coordinates, with the right edge just behind
// the match.
void TIdentifierSearcher::Select(int index, int length) {
  if (index >= 0 && index < matches_->GetCount()) {
    const auto& m = matches_->GetItem(index);
    editor_.GotoPos(m.Line(), m.Column());
    editor_.SelectRange(TRect{m.Column(), m.Line(), m.Column() + length, m.Line()});
    editor_.EnsureCursorVisible();
  } else {
    index = -1;
  }
  index_ = index;
}

void TIdentifierSearcher::Search(bool forward, bool pick) {
  int line = 0;
  int charIndex = 0;
  if (!editor_.GetCursorPos(line, charIndex)) return;
  auto& state = State();
  int chosen = -1;
  String identifier;
  bool chosenByUser = false;
  // If the context returns false, as the null context does, the command goes on with the
  // identifier at the caret.
  if (pick || (line == 0 && charIndex == 0)) {
    String picked;
    bool pickForward = forward;
    if (ChooseIdentifier(picked, pickForward)) {
      identifier = picked;
      forward = pickForward;
      chosenByUser = true;
    }
  }
  if (chosenByUser) {
    state.lastIdentifier = identifier;
    state.boundary = 0;
    SetSearchText(identifier);
    // A picked identifier need not stand at the caret, so the search starts from the position and
    // not from an occurrence.
    chosen = FromCaret(forward, line, charIndex);
  } else {
    String lineText;
    editor_.GetLinesText(line, line, lineText);
    lineText = TrimRight(lineText);
    // A caret beyond the text is moved to directly behind the last non-blank character. For "
    // Foo" followed by blanks and a caret at 20, charIndex becomes 5 and "Foo" is found with start
    // 2.
    if (editor_.IsCursorPastLineText()) charIndex = static_cast<int>(lineText.size());
    int column = charIndex + 1;
    if (IdentifierAt(lineText, column, identifier)) {
      const int start = column - 1;
      const bool caseSensitive = IdentifierSearchOptions().CaseSensitive();
      // Has to be compared before lastIdentifier is overwritten below. Repeating the same
      // identifier keeps the boundary, needed for the wrap, and leaves the bookmark where the
      // series of steps began.
      if (!SameIdentifier(identifier, state.lastIdentifier, caseSensitive)) {
        state.boundary = 0;
        const int bookmark = IdentifierSearchOptions().InitialBookmark();
        if (bookmark >= 0) editor_.SetBookmark(line, start, bookmark);
      }
      state.lastIdentifier = identifier;
      SetSearchText(identifier);
      chosen = FromOccurrence(forward, identifier, line, start);
    } else {
      if (state.lastIdentifier.empty()) throw EQoToolsException(kNoIdentifierAtCursor);
      identifier = state.lastIdentifier;
      state.boundary = 0;
      SetSearchText(identifier);
      chosen = FromCaret(forward, line, charIndex);
    }
  }
  Select(chosen, static_cast<int>(identifier.size()));
  // Also called when nothing was selected, so a context has to cope with Index being -1.
  GetIdentifierSearchContext()->ShowFeedback(*this);
}

bool TIdentifierSearcher::ChooseIdentifier(String& identifier, bool& forward) {
  const bool caseSensitive = IdentifierSearchOptions().CaseSensitive();
  TStringList list;
  list.SetCaseSensitive(caseSensitive);
  list.SetSorted(true);
  // Duplicates are ignored only in a sorted list, so both settings come before the first Add. The
  // case option decides whether "Foo" and "foo" become one entry.
  list.SetDuplicates(TDuplicates::dupIgnore);
  String text;
  editor_.GetText(text);
  auto tokenizer = CreateIdentTokenizer(language_, text);
  for (;;) {
    const TTokenKind kind = tokenizer->NextToken();
    if (kind == TTokenKind::End) break;
    if (kind == TTokenKind::Identifier || kind == TTokenKind::Number) list.Add(tokenizer->TokenText());
  }
  const TStringList& recent = RecentIdentifiers();
  for (int i = 0; i < recent.Count(); ++i) {
    // Recent identifiers are taken out of the sorted part so that they do not appear twice once
    // they are put on top.
    const int at = list.IndexOf(recent.Get(i));
    if (at >= 0) list.Delete(at);
  }
  // Sorting has to be off before inserting at a chosen position. Going from the oldest to the
  // newest, each at index 0, keeps the recent order: C, B, A inserted in turn read A, B, C. Recent
  // identifiers that do not occur in this text are offered too.
  list.SetSorted(false);
  for (int i = recent.Count() - 1; i >= 0; --i) list.Insert(0, recent.Get(i));
  identifier.clear();
  return GetIdentifierSearchContext()->PickIdentifier(list, identifier, forward);
}

}  // namespace qor
