/*
 * Moves text line by line between callers and strings, string lists, line buffers, resources and
 * the clipboard. The base stream builds its whole-text and convenience calls on the virtual Reset,
 * Eof, ReadLine and WriteLine, so a concrete stream mostly supplies those. Filters hold a target
 * stream, rework a line and pass it on, and can be chained because a target may itself be a
 * filter. Streams over one string share a view, a read position and cached line ends, which have
 * to be renewed together whenever the text or the position changes. The clipboard stream collects
 * lines and hands them over only on closing.
 */
#include "foundation/text/TextStreams.h"

#include <algorithm>
#include <mutex>
#include <utility>

#include "foundation/core/QoStrUtils.h"
#include "foundation/text/TextFiles.h"
#include "platform/os/Clipboard.h"
#include "platform/rtl/streams/Resources.h"
#include "platform/rtl/streams/Streams.h"

namespace qor {

// ---- the shared lock -----------------------------------------------------------

namespace {

// The mutex is built on the first call, so code that runs during static initialisation can already
// lock it. Being recursive, it lets a thread that holds it enter again; each entry needs its own
// leave, made by the same thread.
std::recursive_mutex& SharedMutex() {
  static std::recursive_mutex mutex;
  return mutex;
}

constexpr StringView kCrLf = u"\r\n";

}  // namespace

void EnterSharedLock() { SharedMutex().lock(); }
void LeaveSharedLock() { SharedMutex().unlock(); }

// ---- TTextStream -----------------------------------------------------------------

String TTextStream::GetText() {
  // Starts from the first line wherever the stream stood, and leaves it at its end afterwards. On
  // a stream whose Reset discards its content, such as a writing clipboard stream, this call
  // therefore empties it.
  Reset();
  String text;
  String line;
  while (!Eof()) {
    ReadLine(line);
    text += line;
    text += kCrLf;
  }
  return text;
}

// The text "a CR LF b LF c CR LF" gives two lines, "a" and "b LF c": the lone LF is kept, and
// after the final pair p equals n, so no empty line follows.
void TTextStream::SetText(StringView text) {
  Reset();
  size_t p = 0;
  const size_t n = text.size();
  while (p < n) {
    // A single remaining character cannot hold a CR LF pair, so it is the last line, even when it
    // is a lone CR or LF.
    if (n - p < 2) {
      WriteLine(text.substr(p));
      break;
    }
    const size_t at = text.find(kCrLf, p);
    if (at == StringView::npos) {
      WriteLine(text.substr(p));
      break;
    }
    WriteLine(text.substr(p, at - p));
    p = at + 2;
  }
}

void TTextStream::Write(StringView) { throw Exception(kWriteNotSupported); }

String TTextStream::NextLine() {
  String line;
  ReadLine(line);
  return line;
}

void TTextStream::NewLine() { WriteLine(StringView()); }

void TTextStream::WriteLineFmt(StringView fmt, std::initializer_list<FormatArg> args) { WriteLine(Format(fmt, args)); }

void TTextStream::WriteStrings(const TStrings& strings) {
  const int n = strings.Count();
  for (int i = 0; i < n; ++i) WriteLine(strings.Get(i));
}

// Writes before testing for the end, which is why empty text still gives one line. For "a CR LF"
// it writes "a", then p equals n and the next pass writes an empty line.
void TTextStream::WriteText(StringView text) {
  const size_t n = text.size();
  size_t p = 0;
  for (;;) {
    size_t at = p;
    while (at < n && text[at] != u'\r' && text[at] != u'\n') ++at;
    WriteLine(text.substr(p, at - p));
    if (at >= n) break;
    p = at + 1;
    // Only an LF right after a CR is swallowed. With LF CR the CR stays and ends an empty line of
    // its own.
    if (text[at] == u'\r' && p < n && text[p] == u'\n') ++p;
  }
}

// ---- TTextFilter -----------------------------------------------------------------

TTextFilter::TTextFilter(TTextStream* target, bool ownsTarget) : ownsTarget_(ownsTarget), target_(target) {}

TTextFilter::TTextFilter(std::unique_ptr<TTextStream> target) : ownsTarget_(true), target_(target.release()) {}

// Relies on SetTarget to free an owned target; with no target left it returns at once.
TTextFilter::~TTextFilter() { SetTarget(nullptr); }

void TTextFilter::SetTarget(TTextStream* stream) {
  if (stream == target_) return;
  TTextStream* old = target_;
  // The new target is in place before the old one is deleted, so the filter never points at a
  // destroyed stream, even while the old one's destructor runs.
  target_ = stream;
  if (ownsTarget_) delete old;
}

TTextStream& TTextFilter::CheckedTarget() const {
  if (!target_) throw EInvalidOperation(u"Text filter has no target");
  return *target_;
}

int TTextFilter::GetEncoding() const { return target_ ? target_->GetEncoding() : 0; }
int TTextFilter::GetLineNr() const { return target_ ? target_->GetLineNr() : 0; }
bool TTextFilter::Eof() const { return target_ ? target_->Eof() : true; }
void TTextFilter::ReadLine(String& line) { CheckedTarget().ReadLine(line); }
void TTextFilter::Reset() { CheckedTarget().Reset(); }
void TTextFilter::Write(StringView text) { CheckedTarget().Write(text); }
void TTextFilter::WriteLine(StringView text) { CheckedTarget().WriteLine(text); }

// ---- TWrapFilter -------------------------------------------------------------------

TWrapFilter::TWrapFilter(TTextStream* target, int indent, int width, bool ownsTarget)
    : TTextFilter(target, ownsTarget) {
  // The width has to come first because SetIndent caps the indent at half the current width. With
  // width 80 and indent 16 the reverse order would measure against the initial 20 and cut the
  // indent to 10.
  SetWidth(width);
  SetIndent(indent);
  AddBreakChars(u" (,;");
}

void TWrapFilter::SetWidth(int width) { width_ = std::max(width, 20); }

void TWrapFilter::SetIndent(int indent) { indent_ = indent <= 0 ? 0 : std::min(indent, width_ / 2); }

void TWrapFilter::AddBreakChars(StringView chars) {
  for (Char c : chars) {
    // The bitset has 256 places and set throws for an index beyond them, so wider characters are
    // skipped.
    if (c < 256) breakChars_.set(c);
  }
}

void TWrapFilter::Write(StringView) { throw Exception(kWriteNotSupported); }

// The 1-based length of the next piece of rest: the last break character at
// or before the width that lies outside literals and comments (source mode),
// searched no further left than the continuation prefix; the whole rest when
// there is none.
size_t TWrapFilter::BreakPosition(StringView rest, size_t prefixLength) const {
  // With width 20 and the rest "call(alpha, beta, gamma);" (25 characters) the search starts at 20
  // and stops at 18, the blank after "beta,". The first piece is then "call(alpha, beta," once its
  // trailing blank is trimmed.
  size_t limit = static_cast<size_t>(width_);
  if (!plainText_) {
    const size_t comment = rest.find(u"//");
    // The index of "//" equals the number of characters before it, so as a limit it allows a break
    // right before the comment but none inside. A comment that starts right after the prefix
    // leaves nothing to search and is written whole.
    if (comment != StringView::npos) limit = std::min(limit, comment);
  }
  limit = std::min(limit, rest.size());
  // Whether position limit lies inside a literal: an odd number of quotes
  // follows it.
  bool inLiteral = (std::count(rest.begin() + static_cast<std::ptrdiff_t>(limit), rest.end(), u'\'') & 1) != 0;
  // Walking left, each quote passed switches between inside and outside a literal. Stopping above
  // prefixLength guarantees that a break takes more characters than the next prefix adds back,
  // without which WriteLine could loop forever.
  for (size_t i = limit; i > prefixLength; --i) {
    const Char c = rest[i - 1];
    if (c == u'\'') inLiteral = !inLiteral;
    if ((plainText_ || !inLiteral) && c < 256 && breakChars_.test(c)) return i;
  }
  return rest.size();
}

void TWrapFilter::WriteLine(StringView text) {
  TTextStream& target = CheckedTarget();
  const size_t width = static_cast<size_t>(width_);
  if (!enabled_ || text.size() <= width) {
    target.WriteLine(text);
    return;
  }
  size_t lead = 0;
  while (lead < text.size() && text[lead] == u' ') ++lead;
  // Taken once from the original line, so all continuation lines share one indent instead of
  // drifting further right with each break.
  const String prefix(lead + static_cast<size_t>(indent_), u' ');
  String rest = TrimRight(text);
  // Only trailing blanks made the line long (or it is all blanks): it fits.
  if (rest.size() <= width) {
    target.WriteLine(rest);
    return;
  }
  for (;;) {
    const size_t b = BreakPosition(rest, prefix.size());
    target.WriteLine(TrimRight(StringView(rest).substr(0, b)));
    // BreakPosition returned the whole rest, so this was the last piece, even if it is wider than
    // the width.
    if (b >= rest.size()) break;
    // Blanks after the break are dropped so that the continuation starts exactly at the prefix.
    // The new rest is shorter than the old one because b is greater than the prefix length.
    rest = prefix + TrimLeft(StringView(rest).substr(b));
    if (rest.size() <= width) {
      target.WriteLine(TrimRight(rest));
      break;
    }
  }
}

// ---- TOptimalFillFilter -------------------------------------------------------------

TOptimalFillFilter::TOptimalFillFilter(TTextStream* target, int tabWidth, bool optimalFill)
    : TTextFilter(target, false), tabWidth_(std::max(tabWidth, 1)), optimalFill_(optimalFill) {}

void TOptimalFillFilter::SetTabWidth(int tabWidth) { tabWidth_ = std::max(tabWidth, 1); }

String TOptimalFillFilter::Convert(StringView line) const {
  // Tabs are expanded even when the indent is to be compressed, so that the compression starts
  // from an indent made of blanks.
  String expanded = ExpandLeadingTabs(line, tabWidth_);
  if (!optimalFill_) return expanded;
  return CompressLeadingSpaces(expanded, tabWidth_);
}

void TOptimalFillFilter::ReadLine(String& line) {
  CheckedTarget().ReadLine(line);
  line = Convert(line);
}

void TOptimalFillFilter::Write(StringView) { throw Exception(kWriteNotSupported); }

void TOptimalFillFilter::WriteLine(StringView text) { CheckedTarget().WriteLine(Convert(text)); }

// ---- TStringsText ------------------------------------------------------------------

TStringsText::TStringsText(TStrings* strings, bool readOnly) : readOnly_(readOnly) {
  // The qualified name states that this class's version runs: a derived override is not reached
  // during construction. The same holds in the destructor.
  TStringsText::SetStrings(strings);
}

TStringsText::~TStringsText() {
  try {
    TStringsText::SetStrings(nullptr);
  } catch (...) {
    // Ending the list's update may notify its owner; a destructor never throws.
  }
}

void TStringsText::SetStrings(TStrings* strings) {
  if (strings == strings_) return;
  if (!readOnly_) {
    TStrings* old = strings_;
    // The stream counts as detached while the lists are notified. If EndUpdate or BeginUpdate
    // throws, no list stays attached, and the destructor does not end the same update a second
    // time.
    strings_ = nullptr;
    if (old) old->EndUpdate();
    if (strings) strings->BeginUpdate();
  }
  strings_ = strings;
  Reset();
}

TStrings& TStringsText::List() const {
  if (!strings_) throw EInvalidOperation(u"No string list attached");
  return *strings_;
}

void TStringsText::CheckWritable() const {
  if (readOnly_) throw Exception(u"Cannot write to read only strings");
}

// Without a list this reports the end, whereas ReadLine raises.
bool TStringsText::Eof() const { return !strings_ || index_ >= strings_->Count(); }

void TStringsText::ReadLine(String& line) {
  line = List().Get(index_);
  // Advanced only after Get has succeeded, so a failed read leaves the position where it was.
  ++index_;
}

void TStringsText::Reset() { index_ = 0; }

// An index equal to Count is allowed and means that the next WriteLine appends. A positive n needs
// an attached list; zero or less does not.
void TStringsText::SetLineNr(int n) { index_ = n <= 0 ? 0 : std::min(n, List().Count()); }

void TStringsText::Write(StringView text) {
  CheckWritable();
  TStrings& list = List();
  if (index_ < list.Count()) {
    list.Put(index_, list.Get(index_) + String(text));
  } else {
    // The index stays on the added line, so a second Write finds it and extends it: "a" then "b"
    // past the end give one line "ab".
    list.Add(String(text));
  }
}

// Overwrites from the index on and removes nothing: writing two lines from the start of a
// three-line list leaves the third as it was.
void TStringsText::WriteLine(StringView text) {
  CheckWritable();
  TStrings& list = List();
  if (index_ < list.Count()) {
    list.Put(index_, String(text));
  } else {
    list.Add(String(text));
  }
  ++index_;
}

// ---- TTextString -------------------------------------------------------------------

TTextString::TTextString(String text) : text_(std::move(text)) { SetView(text_); }

std::unique_ptr<TTextString> TTextString::FromFile(const String& fileName) {
  int id = 0;
  String text;
  LoadTextFileEnc(fileName, id, text);
  auto stream = std::make_unique<TTextString>(std::move(text));
  // Set afterwards because the constructor takes only the text. Later changes of the text leave
  // this id alone.
  stream->encoding_ = id;
  return stream;
}

void TTextString::SetText(StringView text) { SetTextReset(text); }

void TTextString::SetTextReset(StringView text) {
  text_.assign(text);
  // Assigning may move the string's storage, so the view has to be taken again before anything
  // reads through it.
  SetView(text_);
  Reset();
}

void TTextString::Write(StringView text) {
  text_ += text;
  // Has to precede SetView, which restarts the line-end search from pos_. Every append also needs
  // a new view, since growth may move the text.
  pos_ = text_.size();
  SetView(text_);
}

void TTextString::WriteLine(StringView text) {
  text_.reserve(text_.size() + text.size() + 2);
  text_ += text;
  text_ += kCrLf;
  pos_ = text_.size();
  SetView(text_);
  // Only a finished line counts; Write leaves the line number unchanged.
  ++lineCount_;
}

// ---- TTextView ----------------------------------------------------------------------

void TTextView::SetText(StringView) { throw Exception(kWriteNotSupported); }

// Defined out of line so that the throw is not copied into every place where ReadLineView is
// inlined.
void TTextView::ReadBeyondEnd() { throw Exception(u"Read beyond end of text"); }

void TTextView::ReadLine(String& line) {
  StringView view;
  ReadLineView(view);
  // Copies into the caller's string, so the line outlives later changes of the text, unlike the
  // view.
  line.assign(view);
}

void TTextView::Reset() {
  pos_ = 0;
  lineCount_ = 0;
  // Needs the new pos_. From 0 the block base wraps to 64 below zero, and the reader's first step
  // of 64 brings it to 0.
  RestartLineEnds();
}

void TTextView::WriteLine(StringView) { throw Exception(kWriteNotSupported); }

// ---- TBufListText ------------------------------------------------------------------

TBufListText::TBufListText() : lines_(1024) {}

void TBufListText::Grow() { lines_.resize(lines_.empty() ? 1024 : lines_.size() * 2); }

void TBufListText::ReadLine(String&) { throw EInvalidOperation(u"read not supported"); }

void TBufListText::Write(StringView text) {
  if (count_ == 0) {
    if (lines_.empty()) Grow();
    // The slot may still hold text from before a Reset, which only zeroes the count, so it is
    // assigned rather than appended to.
    lines_[0].assign(text);
    count_ = 1;
  } else {
    // A line ended by WriteLine is continued too: WriteLine "a" followed by Write "b" leaves the
    // single line "ab".
    lines_[static_cast<size_t>(count_ - 1)] += text;
  }
}

void TBufListText::WriteLine(StringView text) {
  if (static_cast<size_t>(count_) == lines_.size()) Grow();
  lines_[static_cast<size_t>(count_)].assign(text);
  ++count_;
}

const String& TBufListText::Line(int index) const {
  // Checked against the lines in use, not the slots, because slots beyond count_ can hold old
  // text.
  if (index < 0 || index >= count_) throw EListError(Format(u"List index out of bounds (%d)", {index}));
  return lines_[static_cast<size_t>(index)];
}

String TBufListText::GetText() {
  size_t total = 0;
  // The 2 is for CR LF: lines "ab" and "c" need 4 + 3 = 7 characters.
  for (int i = 0; i < count_; ++i) total += lines_[static_cast<size_t>(i)].size() + 2;
  String text;
  text.reserve(total);
  for (int i = 0; i < count_; ++i) {
    text += lines_[static_cast<size_t>(i)];
    text += kCrLf;
  }
  return text;
}

// ---- TResourceTextStream -------------------------------------------------------------

TResourceTextStream::TResourceTextStream(StringView resourceName) {
  // Needed only during construction: the text is decoded into inner_, which serves all later
  // reads. The detected encoding is not kept, so GetEncoding stays 0.
  TResourceStream stream(resourceName);
  String text;
  LoadTextFromStream(stream, text);
  inner_ = std::make_unique<TTextString>(std::move(text));
}

void TResourceTextStream::SetText(StringView) { throw Exception(kWriteNotSupported); }
void TResourceTextStream::Write(StringView) { throw Exception(kWriteNotSupported); }
void TResourceTextStream::WriteLine(StringView) { throw Exception(kWriteNotSupported); }

// ---- TClipbrdTextStream --------------------------------------------------------------

TClipbrdTextStream::TClipbrdTextStream(TTextStreamMode mode) : mode_(mode) {
  switch (mode) {
    case TTextStreamMode::Read:
    case TTextStreamMode::Append:
      if (Clipboard().HasText()) lines_.SetText(Clipboard().AsText());
      // The line number thus includes the lines loaded from the clipboard.
      if (mode == TTextStreamMode::Append) index_ = lines_.Count();
      break;
    case TTextStreamMode::Write:
    case TTextStreamMode::Create: break;
    // Throwing from the constructor means the destructor, and with it Close, never runs.
    default: throw EInOutError(u"Illegal mode for clipboard text stream", 0);
  }
}

TClipbrdTextStream::~TClipbrdTextStream() {
  try {
    Close();
  } catch (...) {
    // The clipboard refused the text (too large); a destructor never throws.
  }
}

void TClipbrdTextStream::Close() {
  if (closed_) return;
  // Set before the clipboard call, so that if the clipboard refuses the text the destructor does
  // not try again. Lines written after closing are collected but no longer reach the clipboard.
  closed_ = true;
  if (mode_ != TTextStreamMode::Read && lines_.Count() > 0) Clipboard().SetAsText(lines_.Text());
}

bool TClipbrdTextStream::Eof() const { return mode_ != TTextStreamMode::Read || index_ >= lines_.Count(); }

void TClipbrdTextStream::ReadLine(String& line) {
  if (mode_ != TTextStreamMode::Read) throw EInOutError(u"Can not read from write only stream", 0);
  if (index_ >= lines_.Count()) {
    line.clear();
    return;
  }
  line = lines_.Get(index_);
  ++index_;
}

void TClipbrdTextStream::Reset() {
  index_ = 0;
  // In Append mode this drops the lines loaded from the clipboard as well as those written since.
  if (mode_ != TTextStreamMode::Read) lines_.Clear();
}

void TClipbrdTextStream::CheckWritable() const {
  if (mode_ == TTextStreamMode::Read) throw EInOutError(u"Can not write to read only stream", 0);
}

void TClipbrdTextStream::Write(StringView text) {
  CheckWritable();
  const int n = lines_.Count();
  if (n == 0) {
    lines_.Add(String(text));
  } else {
    // In Append mode the first Write extends the last line that was loaded from the clipboard.
    lines_.Put(n - 1, lines_.Get(n - 1) + String(text));
  }
}

void TClipbrdTextStream::WriteLine(StringView text) {
  CheckWritable();
  lines_.Add(String(text));
  ++index_;
}

}  // namespace qor
