// Helpers of the template and snippet store tests: xmllint as the judge of
// the files the stores write, and texts with their line breaks visible.
#pragma once

#include <string>

#include <gtest/gtest.h>

#include "platform/rtl/text/String.h"
#include "tests/support/TestSupport.h"

namespace qor::test {

inline bool HaveXmllint() { return !FindProgram("xmllint").empty(); }

// xmllint's verdict on a file, with its messages.
inline testing::AssertionResult WellFormed(const std::string& path) {
  std::string out;
  const int rc = RunProgram({FindProgram("xmllint"), "--noout", path}, &out);
  if (rc == 0) return testing::AssertionSuccess();
  return testing::AssertionFailure() << "xmllint " << rc << " on " << path << ": " << out;
}
inline testing::AssertionResult WellFormed(const String& path) { return WellFormed(ToUtf8(path)); }

// UTF-8 with CR, LF and tab written as \r, \n and \t.
inline std::string Visible(StringView s) {
  std::string out;
  for (char c : ToUtf8(s)) {
    if (c == '\r') {
      out += "\\r";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\t') {
      out += "\\t";
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace qor::test
