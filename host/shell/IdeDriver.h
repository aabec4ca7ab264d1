// The steps of a user at the simulated IDE, as scripts and tests take them:
// open a file, switch tabs, type at the caret, move the caret, save, close,
// rename, undo. Each step acts on the page in front and sends what the IDE
// sends (see Host.h); each answers whether it could be taken.
#pragma once

#include <memory>

#include "host/core/Host.h"

namespace qor::host {

class TIdeDriver {
 public:
  explicit TIdeDriver(std::shared_ptr<THost> host) : host_(std::move(host)) {}

  [[nodiscard]] bool Open(const String& name);
  // Brings an open file's page to the front.
  [[nodiscard]] bool SwitchTo(const String& name);
  // Types the text at the caret, one key (one change, one Modified notice)
  // per character; LF starts a new line with the buffer's line break (CR LF
  // unless the buffer uses bare LF). Stops at the first key the buffer
  // refuses (read only, a writer open).
  [[nodiscard]] bool Type(const String& text);
  // 1-based row and visual column.
  [[nodiscard]] bool MoveCaret(int row, int col);
  // Taken also when the user keeps a file that changed on disk (see
  // THost::Save); only a failure answers false.
  [[nodiscard]] bool Save();
  // Asks when the buffer is modified; the prompt handler answers.
  [[nodiscard]] bool Close();
  [[nodiscard]] bool Rename(const String& newName);
  [[nodiscard]] bool Undo();

  std::shared_ptr<THostEditBuffer> Buffer() const { return host_->TopBuffer(); }
  std::shared_ptr<THostEditView> View() const;

 private:
  std::shared_ptr<THost> host_;
};

}  // namespace qor::host
