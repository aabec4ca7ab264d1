// Line-oriented text streams.
//
// TTextStream is the system's source and sink of text lines: tokenizers read
// source code from it line by line, writers (XML, reports, the text output
// destinations) write to it line by line, and filters sit between a writer
// and its destination to wrap or re-indent lines. This header holds the
// abstract stream, the streams over a string list, a single string, a growing
// line buffer, a resource and the clipboard, the two filters (line wrapping
// and leading-white-space conversion), and the process-wide shared lock that
// guards option objects read by the background parser. The buffered file and
// the log file are in foundation/text/BufTextFile.h.
//
// Three different line-splitting rules apply, and callers rely on each:
//   - SetText cuts only at CR LF pairs (a lone CR or LF stays in the line; a
//     final CR LF gives no trailing empty line; empty text writes nothing);
//   - WriteText ends a line at CR, LF and CR LF (LF CR is two line ends) and
//     always writes the piece after the last line end, so a text ending in a
//     line end writes a trailing empty line and empty text one empty line;
//   - TTextString::ReadLine ends a line at CR, LF, CR LF or the end of the
//     text, with no empty line after a line end at the very end.
//
// Failures raise Exception with the messages below (the platform's classes
// where noted). Streams are used by one thread at a time.
#pragma once

#include <bitset>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/rtl/classes/Classes.h"
#include "platform/rtl/system/Exceptions.h"
#include "platform/rtl/system/SysUtils.h"
#include "platform/rtl/text/String.h"

namespace qor {

// ---- the shared lock -----------------------------------------------------------

// The one process-wide re-entrant lock that guards the option objects the
// background parser reads while the main thread may change them (preferences,
// explorer and language options, metrics options). Hold it only around
// reading or replacing those settings, always through SharedLockGuard (or a
// strict Enter/Leave pair), and take no other lock inside it.
void EnterSharedLock();
void LeaveSharedLock();

class SharedLockGuard {
 public:
  SharedLockGuard() { EnterSharedLock(); }
  ~SharedLockGuard() { LeaveSharedLock(); }
  SharedLockGuard(const SharedLockGuard&) = delete;
  SharedLockGuard& operator=(const SharedLockGuard&) = delete;
};

// ---- the abstract stream ---------------------------------------------------------

// Open modes of the buffered file and the clipboard stream. ReadWrite is
// refused by both.
enum class TTextStreamMode : std::uint8_t { Read = 0, Write = 1, ReadWrite = 2, Create = 3, Append = 4 };

class TTextStream : public TObject {
 public:
  TTextStream() = default;
  TTextStream(const TTextStream&) = delete;
  TTextStream& operator=(const TTextStream&) = delete;
  ~TTextStream() override = default;

  // Reset, then every line ReadLine gives until Eof, each followed by CR LF.
  virtual String GetText();
  // The text-encoding id of the stream (foundation/text/TextFiles.h); 0 unless a
  // concrete stream sets it.
  virtual int GetEncoding() const { return encoding_; }
  // The number of lines read or written since creation or Reset.
  virtual int GetLineNr() const { return 0; }
  // Reset, then the text cut at every CR LF pair, each piece by WriteLine.
  virtual void SetText(StringView text);
  virtual bool Eof() const = 0;
  // The next line, without its line end. The out parameter lets a reader
  // reuse one buffer for every line.
  virtual void ReadLine(String& line) = 0;
  // ReadLine without a copy, for streams that hold their text: line views the
  // stream's own text and stays valid until the stream is changed (written,
  // given a new text or destroyed). False, reading nothing, for streams that
  // cannot.
  virtual bool ReadLineView(StringView& line) {
    (void)line;
    return false;
  }
  virtual void Reset() = 0;
  // Writes text without ending the line. The base raises
  // "Write not supported on this device".
  virtual void Write(StringView text);
  virtual void WriteLine(StringView text) = 0;

  // ReadLine as a value.
  String NextLine();
  // WriteLine of an empty text.
  void NewLine();
  // WriteLine of Format(fmt, args).
  void WriteLineFmt(StringView fmt, std::initializer_list<FormatArg> args);
  // WriteLine of every line of the list, in order.
  void WriteStrings(const TStrings& strings);
  // WriteLine of every line of the text, ending lines at CR, LF and CR LF.
  void WriteText(StringView text);

 protected:
  int encoding_ = 0;
};

// "Write not supported on this device".
inline constexpr const Char* kWriteNotSupported = u"Write not supported on this device";

// ---- filters -------------------------------------------------------------------

// Forwards every operation to a target stream; frees the target with itself
// when it owns it. Without a target, Eof is true, the line number and encoding
// are 0, and the other operations raise EInvalidOperation
// "Text filter has no target".
class TTextFilter : public TTextStream {
 public:
  TTextFilter(TTextStream* target, bool ownsTarget);
  explicit TTextFilter(std::unique_ptr<TTextStream> target);
  ~TTextFilter() override;

  int GetEncoding() const override;
  int GetLineNr() const override;
  bool Eof() const override;
  void ReadLine(String& line) override;
  void Reset() override;
  void Write(StringView text) override;
  void WriteLine(StringView text) override;

  TTextStream* Target() const { return target_; }
  // Nothing when stream is the current target; otherwise frees the current
  // target when the filter owns it, then takes stream (owned likewise).
  void SetTarget(TTextStream* stream);
  bool OwnsTarget() const { return ownsTarget_; }

 protected:
  TTextStream& CheckedTarget() const;

 private:
  bool ownsTarget_;
  TTextStream* target_ = nullptr;
};

// Wraps lines longer than Width at break characters (by default blank, '(',
// ',' and ';'); the break character stays at the end of its piece and each
// continuation line starts with the line's leading blanks plus Indent blanks.
// Unless PlainText is on, the filter reads the line as source code: it never
// breaks inside a '...' literal or a // comment (a comment that starts before
// the width moves to a continuation line whole). A line without a usable
// break character is written whole. Write raises
// "Write not supported on this device".
class TWrapFilter : public TTextFilter {
 public:
  TWrapFilter(TTextStream* target, int indent, int width, bool ownsTarget);

  void Write(StringView text) override;
  void WriteLine(StringView text) override;

  int Width() const { return width_; }
  void SetWidth(int width);  // at least 20
  int Indent() const { return indent_; }
  void SetIndent(int indent);  // 0 when not positive, else at most Width / 2
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled) { enabled_ = enabled; }
  bool PlainText() const { return plainText_; }
  void SetPlainText(bool plainText) { plainText_ = plainText; }
  // Characters above 255 are never break characters.
  std::bitset<256>& BreakChars() { return breakChars_; }
  const std::bitset<256>& BreakChars() const { return breakChars_; }
  void AddBreakChars(StringView chars);

 private:
  size_t BreakPosition(StringView rest, size_t prefixLength) const;

  std::bitset<256> breakChars_;
  int indent_ = 0;
  bool plainText_ = false;
  bool enabled_ = true;
  int width_ = 20;
};

// Rewrites the leading white space of every line read or written: tabs are
// expanded to TabWidth, and with OptimalFill the indent is then compressed to
// tabs plus blanks (ExpandLeadingTabs / CompressLeadingSpaces of
// foundation/core/QoStrUtils.h). The target is never owned. Write raises
// "Write not supported on this device".
class TOptimalFillFilter : public TTextFilter {
 public:
  TOptimalFillFilter(TTextStream* target, int tabWidth, bool optimalFill);

  void ReadLine(String& line) override;
  void Write(StringView text) override;
  void WriteLine(StringView text) override;

  int TabWidth() const { return tabWidth_; }
  void SetTabWidth(int tabWidth);  // at least 1
  bool OptimalFill() const { return optimalFill_; }
  void SetOptimalFill(bool optimalFill) { optimalFill_ = optimalFill; }

 private:
  String Convert(StringView line) const;

  int tabWidth_;
  bool optimalFill_;
};

// ---- streams in memory -----------------------------------------------------------

// Reads and writes the lines of a string list (not owned). A writable list
// stays in update mode (BeginUpdate) from attachment until detachment.
// WriteLine replaces the line at the current index when there is one, else
// appends; Write appends to the line at the index without advancing (or adds
// a line past the end). Writing to a read-only stream raises
// "Cannot write to read only strings"; reading past the end raises the
// list's index error; any use without a list raises EInvalidOperation
// "No string list attached".
class TStringsText : public TTextStream {
 public:
  TStringsText(TStrings* strings, bool readOnly);
  ~TStringsText() override;

  int GetLineNr() const override { return index_; }
  bool Eof() const override;
  void ReadLine(String& line) override;
  void Reset() override;
  void Write(StringView text) override;
  void WriteLine(StringView text) override;
  // Nothing when strings is the attached list; otherwise ends the update of
  // the old list and begins one on the new list (when writable), then Reset.
  virtual void SetStrings(TStrings* strings);

  TStrings* Strings() const { return strings_; }
  bool ReadOnly() const { return readOnly_; }
  // The next line to read or write: 0 when n <= 0, else min(n, Count).
  void SetLineNr(int n);

 private:
  TStrings& List() const;
  void CheckWritable() const;

  int index_ = 0;
  bool readOnly_;
  TStrings* strings_ = nullptr;
};

// A read-only stream over text the caller keeps alive and unchanged for the
// stream's life (no copy is made). Reading goes forward line by line (CR LF,
// CR or LF ends a line); reading past the end raises "Read beyond end of
// text". SetText, Write and WriteLine raise "Write not supported on this
// device".
//
// Eof, GetLineNr and ReadLineView are final and defined here: a reader that
// holds a TTextView* (a tokenizer reading its text in place) calls them
// without virtual dispatch, inlined.
class TTextView : public TTextStream {
 public:
  explicit TTextView(StringView text = StringView()) : view_(text) {}

  String GetText() override { return String(view_); }
  int GetLineNr() const final { return lineCount_; }
  void SetText(StringView text) override;
  bool Eof() const final { return pos_ >= view_.size(); }
  void ReadLine(String& line) override;
  // The line ends are found a block of kLineEndBlock characters at a time
  // (LineEndCandidates) and the block's bits are kept for the lines that
  // follow, so that a line mostly costs a bit search rather than a scan.
  [[gnu::always_inline]] bool ReadLineView(StringView& line) final {
    const size_t n = view_.size();
    const size_t from = pos_;
    if (from >= n) ReadBeyondEnd();
    const Char* s = view_.data();
    std::uint64_t ends = ends_;
    size_t base = endsBase_;
    size_t at = n;
    size_t next = n;
    for (;;) {
      while (ends == 0) {
        base += kLineEndBlock;
        if (base >= n) goto done;
        // Bit 0 is the LF of a CR LF pair across the blocks' border when the
        // line starts after it.
        ends = LineEndCandidates(s, base, n) & ~std::uint64_t{from > base};
      }
      const size_t c = base + static_cast<size_t>(__builtin_ctzll(ends));
      ends &= ends - 1;
      if (s[c] == u'\n') {
        at = c;
        next = c + 1;
        break;
      }
      if (s[c] == u'\r') {
        at = c;
        next = c + 1;
        if (next < n && s[next] == u'\n') {
          ++next;
          // The LF's bit, unless it lies in the next block.
          ends &= ends - 1;
        }
        break;
      }
      // Another candidate (a control character): no line end.
    }
  done:
    line = StringView(s + from, at - from);
    ends_ = ends;
    endsBase_ = base;
    pos_ = next;
    ++lineCount_;
    return true;
  }
  void Reset() override;
  void WriteLine(StringView text) override;

  StringView Text() const { return view_; }

  // The index of the first CR or LF in s[from, n), n when there is none;
  // sixteen characters at a time where the processor allows.
  static size_t LineEndAt(const Char* s, size_t from, size_t n) {
    size_t at = from;
#if defined(__SSE2__)
    const __m128i cr = _mm_set1_epi16(static_cast<short>(u'\r'));
    const __m128i lf = _mm_set1_epi16(static_cast<short>(u'\n'));
    while (at + 16 <= n) {
      const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + at));
      const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + at + 8));
      const __m128i ea = _mm_or_si128(_mm_cmpeq_epi16(a, cr), _mm_cmpeq_epi16(a, lf));
      const __m128i eb = _mm_or_si128(_mm_cmpeq_epi16(b, cr), _mm_cmpeq_epi16(b, lf));
      // One byte of the mask per character: a's in the low half, b's in the high.
      const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_packs_epi16(ea, eb)));
      if (mask != 0) return at + static_cast<size_t>(__builtin_ctz(mask));
      at += 16;
    }
    if (at + 8 <= n) {
      const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + at));
      const int mask = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi16(a, cr), _mm_cmpeq_epi16(a, lf)));
      if (mask != 0) return at + static_cast<size_t>(__builtin_ctz(static_cast<unsigned>(mask))) / 2;
      at += 8;
    }
#endif
    // Most characters lie above CR: one comparison each.
    while (at < n && (s[at] > u'\r' || (s[at] != u'\r' && s[at] != u'\n'))) ++at;
    return at;
  }

  // The characters a block of line ends covers.
  static constexpr size_t kLineEndBlock = 64;
  // Bit i set for each character at s[base + i], of the characters of
  // s[base, n) up to kLineEndBlock of them, that may end a line: every CR and
  // LF, and maybe other characters below 14 or at 0x8000 and above, which the
  // reader tells apart (they are rare in source text, and one compare per
  // character where two would be needed for CR and LF alone).
  [[gnu::always_inline]] static std::uint64_t LineEndCandidates(const Char* s, size_t base, size_t n) {
#if defined(__SSE2__)
    if (base + kLineEndBlock <= n) {
      // Each character narrowed to a byte with signed saturation: 128 to
      // 0x7FFF give 127, 0x8000 and above (read as negative) give -128; then
      // the bytes above 13, read as signed, are the others (one compare
      // each), and the candidates the rest.
      const __m128i thirteen = _mm_set1_epi8(13);
      const auto* v = reinterpret_cast<const __m128i*>(s + base);
      const auto others = [&](int i) {
        const __m128i c = _mm_packs_epi16(_mm_loadu_si128(v + i), _mm_loadu_si128(v + i + 1));
        return static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpgt_epi8(c, thirteen))));
      };
      return ~(others(0) | others(2) << 16 | others(4) << 32 | others(6) << 48);
    }
#endif
    return LastLineEnds(s, base, n);
  }
  // LineEndCandidates for the last block of the text (or without SSE2): only
  // its CR and LF.
  [[gnu::noinline]] static std::uint64_t LastLineEnds(const Char* s, size_t base, size_t n) {
    const size_t end = base + kLineEndBlock <= n ? base + kLineEndBlock : n;
    std::uint64_t mask = 0;
    for (size_t at = base; at < end; ++at) {
      if (s[at] <= u'\r' && (s[at] == u'\r' || s[at] == u'\n')) mask |= std::uint64_t{1} << (at - base);
    }
    return mask;
  }

 protected:
  // The text read from now on (position and line count stay).
  void SetView(StringView text) {
    view_ = text;
    RestartLineEnds();
  }
  // Makes the next read find the line ends from pos_ on afresh: every change
  // of pos_ other than ReadLineView's must call it.
  void RestartLineEnds() {
    ends_ = 0;
    // The block before pos_ (wrapping below 0 is defined for size_t).
    endsBase_ = pos_ - kLineEndBlock;
  }

  int lineCount_ = 0;
  size_t pos_ = 0;  // 0-based

 private:
  // Raises "Read beyond end of text".
  [[noreturn]] static void ReadBeyondEnd();
  StringView view_;
  // The possible line ends of view_[endsBase_, endsBase_ + kLineEndBlock)
  // at or after pos_, as LineEndCandidates' bits; ReadLineView goes on to
  // the next block when none is left.
  std::uint64_t ends_ = 0;
  size_t endsBase_ = ~size_t{0} - (kLineEndBlock - 1);
};

// A stream over one string of its own. Reading goes forward from Position
// (1-based) as TTextView reads; Write appends to the text and moves Position
// past the end, so reading then stops; WriteLine appends the text and CR LF
// and counts a line. SetText and SetTextReset replace the whole text and
// reset.
class TTextString : public TTextView {
 public:
  explicit TTextString(String text = String());
  // Loads a text file with LoadTextFileEnc (byte-order-mark detection) and
  // keeps the detected encoding.
  static std::unique_ptr<TTextString> FromFile(const String& fileName);

  String GetText() override { return text_; }
  void SetText(StringView text) override;
  void Write(StringView text) override;
  void WriteLine(StringView text) override;

  void SetTextReset(StringView text);
  const String& Text() const { return text_; }
  // 1-based index of the next character to read.
  size_t Position() const { return pos_ + 1; }

 private:
  String text_;
};

// A write-only buffer of lines (room for 1024 at first, doubled when full).
// Write appends to the last line; Eof is always true and ReadLine raises
// EInvalidOperation "read not supported". GetText (without reset) builds the
// whole text, each line followed by CR LF, in one allocation.
class TBufListText : public TTextStream {
 public:
  TBufListText();

  String GetText() override;
  int GetLineNr() const override { return count_; }
  bool Eof() const override { return true; }
  void ReadLine(String& line) override;
  void Reset() override { count_ = 0; }
  void Write(StringView text) override;
  void WriteLine(StringView text) override;

  int Count() const { return count_; }
  const String& Line(int index) const;  // EListError on a bad index
  int Capacity() const { return static_cast<int>(lines_.size()); }

 private:
  void Grow();

  int count_ = 0;
  std::vector<String> lines_;  // slots; the first count_ are in use
};

// A read-only stream over a resource of the module (platform/rtl/streams/Resources.h),
// decoded with byte-order-mark detection. A missing resource raises
// EResNotFound; SetText, Write and WriteLine raise
// "Write not supported on this device".
class TResourceTextStream : public TTextStream {
 public:
  explicit TResourceTextStream(StringView resourceName);

  String GetText() override { return inner_->GetText(); }
  int GetLineNr() const override { return inner_->GetLineNr(); }
  void SetText(StringView text) override;
  bool Eof() const override { return inner_->Eof(); }
  void ReadLine(String& line) override { inner_->ReadLine(line); }
  void Reset() override { inner_->Reset(); }
  void Write(StringView text) override;
  void WriteLine(StringView text) override;

 private:
  std::unique_ptr<TTextString> inner_;
};

// ---- the clipboard -------------------------------------------------------------

// A stream over the process clipboard's text (platform/os/Clipboard.h).
// Read and Append load the clipboard's lines at creation; Append continues
// after them. Only Read reads ("Can not read from write only stream"
// otherwise; past the last line ReadLine gives empty text); every other mode
// writes ("Can not write to read only stream" in Read). Closing a writing
// stream with at least one line puts the lines, each followed by CR LF, on
// the clipboard. ReadWrite raises EInOutError
// "Illegal mode for clipboard text stream" before the clipboard is touched.
class TClipbrdTextStream : public TTextStream {
 public:
  explicit TClipbrdTextStream(TTextStreamMode mode);
  // Closes the stream, dropping any error of Close.
  ~TClipbrdTextStream() override;

  int GetLineNr() const override { return index_; }
  bool Eof() const override;
  void ReadLine(String& line) override;
  void Reset() override;
  void Write(StringView text) override;
  void WriteLine(StringView text) override;

  // Puts what was written on the clipboard (once); the clipboard's errors
  // (a text above its size limit) pass on. Nothing in Read mode.
  void Close();
  TTextStreamMode Mode() const { return mode_; }
  const TStringList& Lines() const { return lines_; }

 private:
  void CheckWritable() const;

  int index_ = 0;
  TStringList lines_;
  TTextStreamMode mode_;
  bool closed_ = false;
};

}  // namespace qor
