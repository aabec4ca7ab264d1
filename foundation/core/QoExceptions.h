// The add-in's own exception classes.
//
// EQoToolsException is the class of every expected failure of the add-in
// (parser, editing and container errors derive from it or are raised as it).
// Its name is also registered with the IDE's debugger as an exception to
// ignore, so it must not change. EUnsupportedTextEncoding reports a text file
// in an encoding that cannot be read, or an encoding that cannot be written.
#pragma once

#include "platform/rtl/system/Exceptions.h"
#include "platform/rtl/text/String.h"

namespace qor {

QOR_DECLARE_EXCEPTION(EQoToolsException, Exception);

inline constexpr const Char* kUnsupportedTextEncoding = u"Unsupported text encoding";
inline constexpr const Char* kUnsupportedTextEncodingForOutput = u"Unsupported text encoding for output";

class EUnsupportedTextEncoding : public Exception {
 public:
  // "Unsupported text encoding".
  EUnsupportedTextEncoding();
  explicit EUnsupportedTextEncoding(String message);
  const char* ClassName() const noexcept override { return "EUnsupportedTextEncoding"; }
};

// Raises EQoToolsException "NotImplemented:" + what (no blank after the colon).
// Operations that a language variant does not support call it.
[[noreturn]] void RaiseNotImplemented(const String& what);

// Raises EUnsupportedTextEncoding with its default message.
[[noreturn]] void RaiseUnsupportedEncoding();

}  // namespace qor
