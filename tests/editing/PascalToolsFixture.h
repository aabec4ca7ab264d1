// The Pascal editor test with a line search, for the suites of the Pascal
// editor tools.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/editing/PascalEditorFixture.h"

namespace qor::test {

class PascalToolsTest : public PascalEditorTest {
 protected:
  // The 0-based index of the first line that holds text, at or after from.
  int LineOf(const std::string& text, int from = 0) const {
    const std::vector<std::string> lines = Lines();
    for (size_t i = static_cast<size_t>(from); i < lines.size(); ++i) {
      if (lines[i].find(text) != std::string::npos) return static_cast<int>(i);
    }
    ADD_FAILURE() << "no line with " << text;
    return -1;
  }
};

}  // namespace qor::test
