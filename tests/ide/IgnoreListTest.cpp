// The rewrite of the debugger's "Ignore Exception Classes" value.
#include <gtest/gtest.h>

#include "ide/addin/Expert.h"

namespace qor::test {
namespace {

// Runs AddIgnoredExceptionClass over a table of stored values. Commas and semicolons both separate
// items, names are trimmed and compared whole without regard to case, and nullopt comes back when
// the class is listed already.
TEST(IgnoreListTest, TheClassIsAddedOnceAndItemsAreRewrittenWithSemicolons) {
  struct Case {
    std::optional<String> stored;
    std::optional<String> written;  // nullopt: nothing is written
  };
  // A missing value gets default classes, while an empty one counts as a single empty item, hence
  // the leading semicolon.
  const Case cases[] = {
      {std::nullopt, u"EFOpenError;EFilerError;EQoToolsException"},
      {u"EFOpenError; eqotoolsexception", std::nullopt},
      {u"EFOpenError,  EQoToolsException  ;EFilerError", std::nullopt},
      {u"EAbort,,EFilerError", u"EAbort;;EFilerError;EQoToolsException"},
      {u" EAbort ; EFilerError ", u"EAbort;EFilerError;EQoToolsException"},
      {u"", u";EQoToolsException"},
      {u"EQoToolsExceptions", u"EQoToolsExceptions;EQoToolsException"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored ? ToUtf8(*c.stored) : "(missing)");
    EXPECT_EQ(AddIgnoredExceptionClass(c.stored, u"EQoToolsException"), c.written);
  }
}

}  // namespace
}  // namespace qor::test
