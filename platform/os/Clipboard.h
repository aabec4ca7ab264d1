// The process clipboard: blocks of bytes under numbered formats, plain text
// among them.
//
// Formats. CF_UNICODETEXT holds text as UTF-16LE code units followed by a
// 16-bit zero; other formats are registered by name (RegisterClipboardFormat,
// names compared ignoring case, numbers from 0xC000 on, the same number for
// the same name for the life of the process). A format's block is opaque
// bytes with its size.
//
// Sessions. Open and Close bracket a group of operations (they nest; the
// outermost pair counts). The first block set inside a session empties the
// clipboard, later ones add to it, so several formats placed in one session
// are kept together; a block set outside a session replaces the whole
// content. While a thread holds a session, other threads wait for it at
// their next clipboard call. Close without Open does nothing.
// TClipboardSession is the guard that opens and closes on every path.
//
// By default the clipboard lives inside the process (copy and paste work
// between the add-in's own windows and the simulated IDE). A system clipboard
// is attached later by installing another backend with SetClipboardBackend;
// everything else talks to Clipboard() and never sees the difference.
//
// Limits. A block is at most kMaxClipboardBlockSize bytes: a larger one is
// refused (EOutOfResources "Clipboard data too large (%d bytes; at most
// %d)"), leaving the clipboard as it was, and SetAsText refuses a text longer
// than kMaxClipboardTextLength UTF-16 code units the same way ("Clipboard
// text too large ..."). Reads are bounded by the block's size: text read from
// a block ends at its first zero unit or at the end of the block (an odd last
// byte is dropped), and text above the limit is cut at the limit (never
// inside a surrogate pair); GetBuffer copies at most the caller's size.
//
// All operations are thread-safe: one lock guards the backend and every call
// into it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/rtl/text/String.h"

namespace qor {

using TClipboardFormat = unsigned;
inline constexpr TClipboardFormat CF_TEXT = 1;
inline constexpr TClipboardFormat CF_UNICODETEXT = 13;
// The first number RegisterClipboardFormat hands out.
inline constexpr TClipboardFormat kFirstRegisteredClipboardFormat = 0xC000;

// 32 Mi code units, 64 MiB of UTF-16.
inline constexpr size_t kMaxClipboardTextLength = size_t{32} * 1024 * 1024;
// A text block with its terminating zero.
inline constexpr size_t kMaxClipboardBlockSize = (kMaxClipboardTextLength + 1) * 2;

using TClipboardBlock = std::vector<std::uint8_t>;

// The number of a named format (registered on first use); EConvertError for
// an empty name.
TClipboardFormat RegisterClipboardFormat(StringView name);
// The name of a registered format, "" for others.
String ClipboardFormatName(TClipboardFormat format);

// Where the clipboard's blocks are kept. Calls are serialised by the
// clipboard's lock, so a backend needs no lock of its own for them.
class IClipboardBackend {
 public:
  virtual ~IClipboardBackend() = default;
  virtual bool HasFormat(TClipboardFormat format) = 0;
  // The block of a format; false when the clipboard holds none.
  virtual bool GetBlock(TClipboardFormat format, TClipboardBlock& block) = 0;
  // Adds or replaces the block of one format, keeping the others.
  virtual void SetBlock(TClipboardFormat format, TClipboardBlock block) = 0;
  // The formats held, in the order they were first set.
  virtual std::vector<TClipboardFormat> Formats() = 0;
  virtual void Clear() = 0;
};

// The in-process backend (the default).
class TMemoryClipboardBackend : public IClipboardBackend {
 public:
  bool HasFormat(TClipboardFormat format) override;
  bool GetBlock(TClipboardFormat format, TClipboardBlock& block) override;
  void SetBlock(TClipboardFormat format, TClipboardBlock block) override;
  std::vector<TClipboardFormat> Formats() override;
  void Clear() override { blocks_.clear(); }

 private:
  std::vector<std::pair<TClipboardFormat, TClipboardBlock>> blocks_;
};

class TClipboard {
 public:
  TClipboard();
  TClipboard(const TClipboard&) = delete;
  TClipboard& operator=(const TClipboard&) = delete;

  // ---- sessions (see the header)
  void Open();
  void Close();
  // True while the calling thread holds a session.
  bool IsOpen() const;

  // ---- blocks
  bool HasFormat(TClipboardFormat format);
  // The formats held, in the order they were set.
  std::vector<TClipboardFormat> Formats();
  // The block of a format and its size; an empty block when there is none.
  TClipboardBlock GetBlock(TClipboardFormat format);
  // Copies at most size bytes of the format's block into buffer and answers
  // the block's whole size (0 when there is none).
  size_t GetBuffer(TClipboardFormat format, void* buffer, size_t size);
  // Sets the block of a format (see the header for sessions and limits).
  void SetBlock(TClipboardFormat format, TClipboardBlock block);
  void SetBuffer(TClipboardFormat format, const void* data, size_t size);

  // ---- text (CF_UNICODETEXT)
  // True when the clipboard holds text (possibly empty text).
  bool HasText() { return HasFormat(CF_UNICODETEXT); }
  // The clipboard's text; empty when it holds none.
  String AsText();
  // Sets the text block (empty text included), as SetBlock does.
  void SetAsText(const String& text);
  // Empties the clipboard; inside a session, later blocks add to it.
  void Clear();

  // Installs a backend (nullptr restores a fresh in-process one) and returns
  // the previous one.
  std::shared_ptr<IClipboardBackend> SetBackend(std::shared_ptr<IClipboardBackend> backend);
};

// The one clipboard of the process.
TClipboard& Clipboard();

// Text as a CF_UNICODETEXT block (UTF-16LE and a 16-bit zero), and back
// (up to the first zero unit or the end of the block).
TClipboardBlock TextToClipboardBlock(const String& text);
String ClipboardBlockToText(const TClipboardBlock& block);

// Opens the clipboard for its lifetime.
class TClipboardSession {
 public:
  TClipboardSession() { Clipboard().Open(); }
  ~TClipboardSession() { Clipboard().Close(); }
  TClipboardSession(const TClipboardSession&) = delete;
  TClipboardSession& operator=(const TClipboardSession&) = delete;
};

}  // namespace qor
