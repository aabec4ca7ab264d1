/*
 * Carries out a user's steps on whatever file the host has in front. Each step asks for the buffer
 * or view anew, so it follows a switch made in between, and a missing one becomes false.
 */
#include "host/shell/IdeDriver.h"

#include "host/text/Utf8Text.h"

namespace qor::host {

std::shared_ptr<THostEditView> TIdeDriver::View() const {
  const auto buffer = Buffer();
  return buffer ? buffer->TopView() : nullptr;
}

bool TIdeDriver::Open(const String& name) { return host_->OpenFile(name) != nullptr; }

bool TIdeDriver::SwitchTo(const String& name) { return host_->Activate(host_->FindBuffer(name)); }

// Inserts character by character; when one is refused, those before it stay in the buffer.
bool TIdeDriver::Type(const String& text) {
  const auto view = View();
  const auto buffer = Buffer();
  if (!view || !buffer) return false;
  const std::string bytes = ToUtf8(text);
  // The first row's break decides: LF right after its text is a bare one.
  const TLineIndex& lines = buffer->Lines();
  // In "ab\ncd" the byte after the two of row 1 is LF, so typed breaks stay bare. A buffer with
  // one row has no break to go by and gets CR LF.
  const bool bareLf = lines.RowCount() > 1 && buffer->Bytes(lines.RowStart(1) + lines.RowLength(1), 1) == "\n";
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    const auto length = static_cast<std::size_t>(Utf8CharLength(bytes, pos));
    std::string key = bytes.substr(pos, length);
    pos += length;
    // CR LF in the text therefore makes one break, and a lone CR makes none.
    if (key == "\r") continue;  // a typed line break is LF
    if (key == "\n" && !bareLf) key = "\r\n";
    if (!view->InsertAtCaret(key)) return false;
  }
  return true;
}

bool TIdeDriver::MoveCaret(int row, int col) {
  const auto view = View();
  if (!view) return false;
  // The position takes the column first, the reverse of this method's parameters.
  view->SetCursorPos({col, row});
  return true;
}

bool TIdeDriver::Save() {
  const auto buffer = Buffer();
  return buffer && host_->Save(buffer->Module()) != THost::TSaveResult::Failed;
}

bool TIdeDriver::Close() {
  const auto buffer = Buffer();
  return buffer && host_->CloseModule(buffer->Module(), false);
}

bool TIdeDriver::Rename(const String& newName) {
  const auto buffer = Buffer();
  return buffer && host_->RenameModule(buffer->Module(), newName);
}

bool TIdeDriver::Undo() {
  const auto buffer = Buffer();
  return buffer && buffer->Undo();
}

}  // namespace qor::host
