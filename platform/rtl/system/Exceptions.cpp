/*
 * Keeps each message as String and as UTF-8, so what() converts nothing.
 */
#include "platform/rtl/system/Exceptions.h"

namespace qor {

// message_ is declared before utf8_, so it is filled when converted.
Exception::Exception(String message) : message_(std::move(message)), utf8_(ToUtf8(message_)) {}

Exception::~Exception() = default;

void Exception::SetMessage(String message) {
  message_ = std::move(message);
  utf8_ = ToUtf8(message_);
}

void Abort() { throw EAbort(u"Operation aborted"); }

}  // namespace qor
