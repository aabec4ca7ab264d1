/*
 * Calls the raising helpers and inspects what they throw: message text, class name and place in
 * the class hierarchy. Control must not come back from a helper, so FAIL follows the call inside
 * the try block.
 */
#include "foundation/core/QoExceptions.h"

#include <gtest/gtest.h>

namespace qor {
namespace {

TEST(QoExceptions, NotImplementedNamesTheOperationWithoutABlank) {
  // The operation is appended as given, so an empty one leaves the bare prefix and the blank in "
  // x" is the caller's own.
  for (const auto& [what, message] : {std::pair<String, String>{u"Move", u"NotImplemented:Move"},
                                      {u"", u"NotImplemented:"},
                                      {u" x", u"NotImplemented: x"}}) {
    try {
      RaiseNotImplemented(what);
      FAIL();
    } catch (const EQoToolsException& e) {
      EXPECT_EQ(e.Message(), message);
      // The debugger's ignore list holds this exact name.
      EXPECT_STREQ(e.ClassName(), "EQoToolsException");
    }
  }
  // Handlers that catch the run time's base class see it too.
  EXPECT_THROW(RaiseNotImplemented(u"Move"), Exception);
}

TEST(QoExceptions, UnsupportedEncodingMessages) {
  try {
    RaiseUnsupportedEncoding();
    FAIL();
  } catch (const Exception& e) {
    // The handler catches the base class, so the cast proves the dynamic type.
    EXPECT_NE(dynamic_cast<const EUnsupportedTextEncoding*>(&e), nullptr);
    EXPECT_EQ(e.Message(), u"Unsupported text encoding");
    EXPECT_STREQ(e.ClassName(), "EUnsupportedTextEncoding");
    EXPECT_STREQ(e.what(), "Unsupported text encoding");
  }
  EXPECT_EQ(EUnsupportedTextEncoding().Message(), u"Unsupported text encoding");
  EXPECT_EQ(EUnsupportedTextEncoding(kUnsupportedTextEncodingForOutput).Message(),
            u"Unsupported text encoding for output");
}

}  // namespace
}  // namespace qor
