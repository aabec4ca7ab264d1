// The run-time library's exception hierarchy.
//
// Every exception of the system derives from Exception, which carries its
// message as a String. EAbort is the silent abort: handlers that report
// errors to the user skip it.
#pragma once

#include <exception>
#include <string>

#include "platform/rtl/text/String.h"

namespace qor {

class Exception : public std::exception {
 public:
  explicit Exception(String message);
  Exception(const Exception&) = default;
  Exception& operator=(const Exception&) = default;
  ~Exception() override;

  const String& Message() const noexcept { return message_; }
  void SetMessage(String message);
  // The class name as the platform would report it ("Exception", "EAbort", ...).
  virtual const char* ClassName() const noexcept { return "Exception"; }
  const char* what() const noexcept override { return utf8_.c_str(); }

 private:
  String message_;
  std::string utf8_;
};

#define QOR_DECLARE_EXCEPTION(Name, Base)                             \
  class Name : public Base {                                          \
   public:                                                            \
    using Base::Base;                                                 \
    const char* ClassName() const noexcept override { return #Name; } \
  }

QOR_DECLARE_EXCEPTION(EAbort, Exception);
QOR_DECLARE_EXCEPTION(EConvertError, Exception);
QOR_DECLARE_EXCEPTION(EListError, Exception);
QOR_DECLARE_EXCEPTION(EStringListError, EListError);
QOR_DECLARE_EXCEPTION(EInvalidOperation, Exception);
QOR_DECLARE_EXCEPTION(EInvalidCast, Exception);
QOR_DECLARE_EXCEPTION(EOutOfResources, Exception);
QOR_DECLARE_EXCEPTION(EStreamError, Exception);
QOR_DECLARE_EXCEPTION(EFileStreamError, EStreamError);
QOR_DECLARE_EXCEPTION(EFOpenError, EFileStreamError);
QOR_DECLARE_EXCEPTION(EFCreateError, EFileStreamError);
QOR_DECLARE_EXCEPTION(EReadError, EStreamError);
QOR_DECLARE_EXCEPTION(EWriteError, EStreamError);

// An operating-system input/output failure with its errno-style code.
class EInOutError : public Exception {
 public:
  EInOutError(String message, int errorCode) : Exception(std::move(message)), errorCode_(errorCode) {}
  const char* ClassName() const noexcept override { return "EInOutError"; }
  int ErrorCode() const noexcept { return errorCode_; }

 private:
  int errorCode_;
};

// Raises the silent abort.
[[noreturn]] void Abort();

}  // namespace qor
