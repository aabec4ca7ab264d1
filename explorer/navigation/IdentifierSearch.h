// Identifier search: stepping the code editor's caret from one occurrence of
// an identifier to the next or the previous one.
//
//   TIdentifierSearchComparer  one rule for "does this token match": exact,
//                              starts with, contains or ends with the search
//                              text, each case-sensitive or not
//   TIdentifierSearchMatch     one line holding matches (0-based line and
//                              columns, the line's text)
//   TIdentifierSearchMatches   the matches of a text, scanned on demand by a
//                              tokenizer (CreateIdentTokenizer); the text
//                              comes from GetText
//   TIdentifierSearcherMatches the matches of an editor's text
//   TIdentifierSearcher        one search command over an editor: the
//                              identifier at the caret (or one the user
//                              picks), every occurrence of it, the
//                              neighbouring one selected
//   IIdentifierSearchContext   where the search reports to (the feedback
//                              window and the pick dialog); a null context
//                              until one is registered
//   TIdentifierSearchOptions   the settings ("\IdentifierSearch")
//
// Case: ignoring case compares characters by their Unicode case folding
// (FoldCase, platform/rtl/text/Unicode.h) in every mode, so an identifier with
// non-ASCII letters is found alike by all four modes. Folding never changes
// a text's length, so offsets stay those of the original text.
//
// Process-wide state, kept across commands: the last identifier searched,
// the boundary state (0 none, 1 the first match was passed going backwards,
// 2 the last match was passed going forwards), the 30 most recent
// identifiers and the registered context. A second forward search at the
// last match therefore wraps to the first one. DoneIdentifierSearch drops
// the state (the end of the library, and tests).
//
// Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/rtl/classes/Classes.h"
#include "platform/rtl/classes/Persistent.h"
#include "platform/rtl/classes/TypInfo.h"
#include "platform/rtl/text/String.h"
#include "platform/ui/base/Graphics.h"

namespace qor {

class TEditorInterface;
class TQoBaseTokenizer;
class TIdentifierSearcher;

inline constexpr const Char* kIdentifierSearchKey = u"\\IdentifierSearch";
inline constexpr const Char* kIdentifierSearchContextGuid = u"{5A43621B-E194-4B9E-8D2D-A3A32B7C3D45}";
inline constexpr const Char* kNoIdentifierAtCursor = u"No identifier found at cursor position.";
inline constexpr const Char* kCannotLocateIdentifier =
    u"Error: Parser could not locate identifier \"%s\" at cursor position %d:%d";
inline constexpr int kMaxRecentIdentifiers = 30;

// The scanning languages of a match list: 1 Pascal, 2 C#, anything else
// plain text.
inline constexpr std::uint8_t kIdentLanguagePlainText = 0;
inline constexpr std::uint8_t kIdentLanguagePascal = 1;
inline constexpr std::uint8_t kIdentLanguageCSharp = 2;

// The platform's colour of red, green and blue (0x00BBGGRR).
constexpr TColor RgbColor(int r, int g, int b) { return static_cast<TColor>(r | (g << 8) | (b << 16)); }

// ---- enumerations ----------------------------------------------------------------------

enum TIdentifierMatchMode : std::uint8_t { iimExact, iimStartsWidth, iimContains, iimEndsWith };
enum TWindowAnchorPos : std::uint8_t { wapTopLeft, wapTopRight, wapBottomLeft, wapBottomRight };
enum TSearchFeedbackStyle : std::uint8_t { sfsContext, sfsHint, sfsNone };

inline constexpr StringView kWindowAnchorPosNames[] = {u"wapTopLeft", u"wapTopRight", u"wapBottomLeft",
                                                       u"wapBottomRight"};
inline constexpr TTypeInfo TypeInfoTWindowAnchorPos = EnumTypeInfo(u"TWindowAnchorPos", kWindowAnchorPosNames);
inline constexpr StringView kSearchFeedbackStyleNames[] = {u"sfsContext", u"sfsHint", u"sfsNone"};
inline constexpr TTypeInfo TypeInfoTSearchFeedbackStyle =
    EnumTypeInfo(u"TSearchFeedbackStyle", kSearchFeedbackStyleNames);

// ---- tokenizer ------------------------------------------------------------------------

// A tokenizer over text: Pascal for language 1, C# for 2, else plain text;
// number mode on (numbers are tokens of kind Number) and invalid tokens
// tolerated.
std::unique_ptr<TQoBaseTokenizer> CreateIdentTokenizer(std::uint8_t language, StringView text);

// ---- comparing -------------------------------------------------------------------------

class TIdentifierSearchComparer : public TObject {
 public:
  // A mode outside the enumeration compares like iimExact case-sensitively.
  TIdentifierSearchComparer(const String& searchText, TIdentifierMatchMode mode, bool caseSensitive);

  // Whether text matches; offset is the 0-based position of the search text
  // in text (0 for exact and starts-with, the occurrence for contains,
  // length(text) - length(search) for ends-with). An empty search text
  // matches every text in starts-with, contains and ends-with and none in
  // exact (no token is empty).
  bool Matches(StringView text, int& offset) const;

  bool CaseSensitive() const { return caseSensitive_; }
  TIdentifierMatchMode Mode() const { return mode_; }
  const String& SearchText() const { return searchText_; }

 private:
  String searchText_;
  String foldedSearch_;  // the search text case-folded, when not case-sensitive
  TIdentifierMatchMode mode_;
  bool caseSensitive_;
};

// Equal by the case rule: exactly, or by Unicode case folding.
bool SameIdentifier(StringView a, StringView b, bool caseSensitive);

// ---- matches ---------------------------------------------------------------------------

class TIdentifierSearchMatch : public TObject {
 public:
  TIdentifierSearchMatch(int line, const String& lineText, int column)
      : line_(line), column_(column), lineText_(lineText) {}

  int Line() const { return line_; }
  int Column() const { return column_; }
  const String& LineText() const { return lineText_; }
  void AddPosition(int column) { positions_.push_back(column); }
  // 1 + the further positions.
  int GetMatchCount() const { return 1 + static_cast<int>(positions_.size()); }
  // 0 gives Column, n the (n-1)-th further position. EListError outside.
  int GetPosition(int n) const;
  // LineText without leading white space.
  String GetTrimmedLine() const;

 private:
  int line_;
  int column_;
  std::vector<int> positions_;
  String lineText_;
};

class TIdentifierSearchMatches : public TObject {
 public:
  TIdentifierSearchMatches() = default;
  TIdentifierSearchMatches(const TIdentifierSearchMatches&) = delete;
  TIdentifierSearchMatches& operator=(const TIdentifierSearchMatches&) = delete;

  // Empties the list; the next read scans again.
  void Clear();
  void EnsureScanned() {
    if (!scanned_) Scan();
  }
  // Both scan first when needed.
  int GetCount();
  // EListError outside the list.
  TIdentifierSearchMatch& GetItem(int index);
  TIdentifierSearchMatch& Add(int line, int column, const String& lineText);

  // Reads GetText and adds a match for every identifier or number token that
  // the comparer accepts (0-based line, the token's column plus the
  // comparer's offset, the line's text). With MergeLineMatches a match on
  // the line of the previous one becomes a further position of it. The
  // screen shows the hourglass meanwhile. A Pascal identifier written with
  // the "&" escape is compared without it (its offset counts the "&").
  void Scan();

  bool CaseSensitive() const { return caseSensitive_; }
  void SetCaseSensitive(bool value) { caseSensitive_ = value; }
  bool MergeLineMatches() const { return mergeLineMatches_; }
  void SetMergeLineMatches(bool value) { mergeLineMatches_ = value; }
  std::uint8_t Language() const { return language_; }
  void SetLanguage(std::uint8_t value) { language_ = value; }
  TIdentifierMatchMode Mode() const { return mode_; }
  void SetMode(TIdentifierMatchMode value) { mode_ = value; }
  const String& SearchText() const { return searchText_; }
  void SetSearchText(const String& value) { searchText_ = value; }
  bool Scanned() const { return scanned_; }

 protected:
  // The text to scan.
  virtual void GetText(String& text) = 0;

 private:
  std::vector<std::unique_ptr<TIdentifierSearchMatch>> items_;
  bool caseSensitive_ = false;
  bool mergeLineMatches_ = true;
  std::uint8_t language_ = kIdentLanguagePlainText;
  TIdentifierMatchMode mode_ = iimExact;
  String searchText_;
  bool scanned_ = false;
};

// The matches of an editor's text (the editor is not owned).
class TIdentifierSearcherMatches : public TIdentifierSearchMatches {
 public:
  explicit TIdentifierSearcherMatches(TEditorInterface& editor) : editor_(editor) {}
  TEditorInterface& Editor() const { return editor_; }

 protected:
  void GetText(String& text) override;

 private:
  TEditorInterface& editor_;
};

// ---- the context -----------------------------------------------------------------------

class IIdentifierSearchContext {
 public:
  virtual ~IIdentifierSearchContext() = default;
  // Lets the user choose an identifier (and the direction) from the list.
  // A cancelled choice ends the command silently (EAbort).
  virtual bool PickIdentifier(TStrings& identifiers, String& identifier, bool& forward) = 0;
  // Shows where the search stands (matches, Index, the boundary state).
  virtual void ShowFeedback(TIdentifierSearcher& searcher) = 0;
  // Moves the editor to a match and selects it.
  virtual void ShowMatch(TObject* editor, int line, int length, int column) = 0;
};

class TNullIdentifierSearchContext : public IIdentifierSearchContext {
 public:
  bool PickIdentifier(TStrings&, String&, bool&) override { return false; }
  void ShowFeedback(TIdentifierSearcher&) override {}
  void ShowMatch(TObject*, int, int, int) override {}
};

// The registered context; a null context is registered on first use when
// there is none.
std::shared_ptr<IIdentifierSearchContext> GetIdentifierSearchContext();
// Registers a context (nullptr: none, so the next Get makes a null one).
void SetIdentifierSearchContext(std::shared_ptr<IIdentifierSearchContext> context);

// ---- options ---------------------------------------------------------------------------

class TIdentifierSearchOptions : public TPersistent, public IPublished {
  QOR_PERSISTENT_CLASS(TIdentifierSearchOptions)

 public:
  const TClassInfo& PublishedClassInfo() const override { return StaticClassInfo(); }
  static const TClassInfo& StaticClassInfo();
  void Assign(const TPersistent& source) override;

  // 500 .. 100000 milliseconds.
  int AutoHideTime() const { return autoHideTime_; }
  void SetAutoHideTime(int value);
  bool AutoPositionWindow() const { return autoPositionWindow_; }
  void SetAutoPositionWindow(bool value) { autoPositionWindow_ = value; }
  bool CaseSensitive() const { return caseSensitive_; }
  void SetCaseSensitive(bool value) { caseSensitive_ = value; }
  // 0 .. 5 lines.
  int ContextSize() const { return contextSize_; }
  void SetContextSize(int value);
  TWindowAnchorPos FeedbackAnchor() const { return feedbackAnchor_; }
  void SetFeedbackAnchor(TWindowAnchorPos value) { feedbackAnchor_ = value; }
  // 0 .. 255.
  int FeedbackOpacity() const { return feedbackOpacity_; }
  void SetFeedbackOpacity(int value);
  TSearchFeedbackStyle FeedbackStyle() const { return feedbackStyle_; }
  void SetFeedbackStyle(TSearchFeedbackStyle value) { feedbackStyle_ = value; }
  TColor HintEOFColor() const { return hintEOFColor_; }
  void SetHintEOFColor(TColor value) { hintEOFColor_ = value; }
  // Below 0: no bookmark.
  int InitialBookmark() const { return initialBookmark_; }
  void SetInitialBookmark(int value) { initialBookmark_ = value; }
  bool PlainText() const { return plainText_; }
  void SetPlainText(bool value) { plainText_ = value; }
  bool SpeakerBeep() const { return speakerBeep_; }
  void SetSpeakerBeep(bool value) { speakerBeep_ = value; }
  TColor WindowEOFColor() const { return windowEOFColor_; }
  void SetWindowEOFColor(TColor value) { windowEOFColor_ = value; }

 private:
  int autoHideTime_ = 5000;
  bool autoPositionWindow_ = true;
  bool caseSensitive_ = false;
  int contextSize_ = 2;
  TWindowAnchorPos feedbackAnchor_ = wapTopLeft;
  int feedbackOpacity_ = 225;
  TSearchFeedbackStyle feedbackStyle_ = sfsContext;
  TColor hintEOFColor_ = RgbColor(255, 160, 0);
  int initialBookmark_ = 7;
  bool plainText_ = true;
  bool speakerBeep_ = false;
  TColor windowEOFColor_ = RgbColor(204, 0, 0);
};

// ---- the process-wide state -----------------------------------------------------------

TIdentifierSearchOptions& IdentifierSearchOptions();
// Most recent first, at most kMaxRecentIdentifiers.
TStringList& RecentIdentifiers();
const String& LastSearchedIdentifier();
std::uint8_t IdentifierSearchBoundary();
// Options back to their defaults, no recent or last identifier, boundary 0,
// no registered context.
void DoneIdentifierSearch();

// The boundary signal: a 440 Hz tone of 140 ms with SpeakerBeep, else the
// system's default beep.
void IdentifierSearchBeep();

// ---- the searcher ---------------------------------------------------------------------

// The identifier at Column (1-based) of line: identifier characters are
// '0'..'9', '_' and every letter. The caret may stand directly behind the
// identifier. On success Column is the identifier's first character.
bool IdentifierAt(StringView line, int& column, String& identifier);

class TIdentifierSearcher : public TObject {
 public:
  // Editor not owned; language the module's (1 Pascal, 2 C#).
  TIdentifierSearcher(TEditorInterface& editor, std::uint8_t language);
  ~TIdentifierSearcher() override;
  TIdentifierSearcher(const TIdentifierSearcher&) = delete;
  TIdentifierSearcher& operator=(const TIdentifierSearcher&) = delete;

  void Clear();
  // One step. Without a caret nothing happens. With pick (or the caret at
  // the text's very start) the user may choose an identifier from the pick
  // list; it is searched from the caret. Else the identifier at the caret:
  // a new one (by the case rule) resets the boundary and sets the initial
  // bookmark at its start; the search steps from its occurrence to the
  // next (previous) match; at the last (first) match the first attempt
  // beeps and stays, the next wraps. Without an identifier at the caret the
  // last identifier is searched from the caret (the beep and the last or
  // first match when none lies in the direction). The match found is
  // selected and the context shows the feedback. EQoToolsException
  // kNoIdentifierAtCursor (nothing at the caret, nothing searched before)
  // or kCannotLocateIdentifier (no match on the caret line).
  void Search(bool forward, bool pick);
  void SearchNext() { Search(true, true); }
  // The identifiers and numbers of the text, recent ones first; the
  // context's PickIdentifier on them.
  bool ChooseIdentifier(String& identifier, bool& forward);

  // The match selected by the last Search, -1 when none.
  int Index() const { return index_; }
  TEditorInterface& Editor() const { return editor_; }
  std::uint8_t Language() const { return language_; }
  TIdentifierSearcherMatches& Matches() { return *matches_; }

 private:
  void SetSearchText(const String& identifier);
  int FromCaret(bool forward, int line, int column);
  int FromOccurrence(bool forward, const String& identifier, int line, int start);
  void Select(int index, int length);

  int index_ = -1;
  TEditorInterface& editor_;
  std::uint8_t language_;
  std::unique_ptr<TIdentifierSearcherMatches> matches_;
};

}  // namespace qor
