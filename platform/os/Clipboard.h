// The process clipboard: plain text only.
//
// By default the clipboard lives inside the process (copy and paste work
// between the add-in's own windows and the simulated IDE). A system clipboard
// is attached later by installing another backend with SetClipboardBackend;
// everything else talks to Clipboard() and never sees the difference.
//
// All operations are thread-safe: one lock guards the backend and every call
// into it. Text is bounded: SetText refuses (EOutOfResources "Clipboard text
// too large (%d characters; at most %d)") a text longer than
// kMaxClipboardTextLength UTF-16 code units (64 MiB), leaving the clipboard
// as it was; text handed out by a backend above the limit is cut at the limit
// (never inside a surrogate pair).
#pragma once

#include <cstddef>
#include <memory>

#include "platform/rtl/String.h"

namespace qor {

// 32 Mi code units, 64 MiB of UTF-16.
inline constexpr size_t kMaxClipboardTextLength = size_t{32} * 1024 * 1024;

// Where the clipboard's text is kept. Calls are serialised by the clipboard's
// lock, so a backend needs no lock of its own for them.
class IClipboardBackend {
 public:
  virtual ~IClipboardBackend() = default;
  virtual bool HasText() = 0;
  // The text, or empty when the clipboard holds none.
  virtual String GetText() = 0;
  virtual void SetText(const String& text) = 0;
  virtual void Clear() = 0;
};

// The in-process backend (the default).
class TMemoryClipboardBackend : public IClipboardBackend {
 public:
  bool HasText() override { return hasText_; }
  String GetText() override { return text_; }
  void SetText(const String& text) override {
    text_ = text;
    hasText_ = true;
  }
  void Clear() override {
    text_.clear();
    hasText_ = false;
  }

 private:
  String text_;
  bool hasText_ = false;
};

class TClipboard {
 public:
  TClipboard();
  TClipboard(const TClipboard&) = delete;
  TClipboard& operator=(const TClipboard&) = delete;

  // True when the clipboard holds plain text (possibly empty text).
  bool HasText();
  // The clipboard's text; empty when it holds none.
  String AsText();
  // Replaces the clipboard's content with the text (empty text included).
  void SetAsText(const String& text);
  void Clear();

  // Installs a backend (nullptr restores a fresh in-process one) and returns
  // the previous one.
  std::shared_ptr<IClipboardBackend> SetBackend(std::shared_ptr<IClipboardBackend> backend);
};

// The one clipboard of the process.
TClipboard& Clipboard();

}  // namespace qor
