/*
 * Defines the exceptions' constructors and the raising functions; each raiser only builds its
 * exception and throws it, never returning.
 */
#include "foundation/core/QoExceptions.h"

namespace qor {

EUnsupportedTextEncoding::EUnsupportedTextEncoding() : Exception(kUnsupportedTextEncoding) {}

EUnsupportedTextEncoding::EUnsupportedTextEncoding(String message) : Exception(std::move(message)) {}

void RaiseNotImplemented(const String& what) { throw EQoToolsException(u"NotImplemented:" + what); }

void RaiseUnsupportedEncoding() { throw EUnsupportedTextEncoding(); }

}  // namespace qor
