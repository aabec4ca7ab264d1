// The messages of a parse as text lines, for the parser fixtures.
#pragma once

#include <string>
#include <vector>

#include "codemodel/model/items/ModuleItem.h"
#include "platform/rtl/system/SysUtils.h"

namespace qor::test {

// "<severity> <line>:<column> <text>" of every message.
inline std::vector<std::string> MessageLines(const TMessagesItem& messages) {
  std::vector<std::string> lines;
  for (int i = 0; i < messages.GetMsgCount(); ++i) {
    const TMessageDetails* m = messages.GetMessage(i);
    lines.push_back(std::to_string(static_cast<int>(m->Severity)) + " " + std::to_string(m->Line) + ":" +
                    std::to_string(m->Column) + " " + ToUtf8(m->Text));
  }
  return lines;
}

}  // namespace qor::test
