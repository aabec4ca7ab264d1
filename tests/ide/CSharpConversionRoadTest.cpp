// The C# conversions as a user meets them in qorhost with the project's
// add-in: open a .cs file, put the caret on a member, run "Convert to
// Field" or "Convert to Property" from the IDE's actions, answer the
// options dialog; then the buffer holds the change, or the command has said
// why it did nothing.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "tests/support/TestSupport.h"

namespace qor::test {
namespace {

const std::string kQorhost = QOR_QORHOST_PATH;

constexpr const char* kModule =
    "using System;\n"                  // 1
    "\n"                               // 2
    "namespace Road\n"                 // 3
    "{\n"                              // 4
    "    public class Node\n"          // 5
    "    {\n"                          // 6
    "        private int count;\n"     // 7
    "\n"                               // 8
    "        public int Size = 2;\n"   // 9
    "\n"                               // 10
    "        public int Total()\n"     // 11
    "        {\n"                      // 12
    "            return count * 2;\n"  // 13
    "        }\n"                      // 14
    "\n"                               // 15
    "        public void Clear()\n"    // 16
    "        {\n"                      // 17
    "            count = 0;\n"         // 18
    "        }\n"                      // 19
    "    }\n"                          // 20
    "}\n";                             // 21

// One run: the caret (1-based row and column), the steps, the text shown or
// listed ("" for none), the text that changes and what it becomes ("" for a
// command that must leave the buffer alone).
struct TConversionCase {
  const char* command;
  int row;
  int column;
  const char* steps;
  const char* shown;
  const char* before;
  const char* after;
};

const TConversionCase kCases[] = {
    // The field becomes the property's private state field, its references
    // follow; the property goes to the end of the class.
    {"Convert to Property on a field", 9, 20, "action QorConvertToPropertyAction\nclick OKBtn", "",
     "        public int Size = 2;\n\n        public int Total()\n        {\n            return count * 2;\n        "
     "}\n\n"
     "        public void Clear()\n        {\n            count = 0;\n        }\n    }\n",
     "        private int size = 2;\n\n        public int Total()\n        {\n            return count * 2;\n        "
     "}\n\n"
     "        public void Clear()\n        {\n            count = 0;\n        }\n\n        public int Size {\n"
     "          get {\n            return size;\n          }\n          set {\n            size = value;\n          }\n"
     "        }\n\n    }\n"},
    {"Convert to Property, the options cancelled", 9, 20, "action QorConvertToPropertyAction\nclick CancelBtn", "", "",
     ""},
    {"Convert to Field on a method", 11, 20, "action QorConvertToFieldAction", "",
     "        public int Size = 2;\n\n        public int Total()\n        {\n            return count * 2;\n        "
     "}\n",
     "        public int Size = 2;\n        public int Total;\n"},
    {"Convert to Property on a void method", 16, 22, "action QorConvertToPropertyAction",
     "Only non-void methods can be converted to properties", "", ""},
};

class CSharpConversionRoadTest : public testing::TestWithParam<TConversionCase> {
 protected:
  struct TRun {
    std::string report;
    std::string buffer;
  };

  TRun Run(const TConversionCase& c) {
    WriteBytes(work_.File("Road.cs"), kModule);
    const std::string script = "folder " + work_.Path() + "\nopen Road.cs\ncaret " + std::to_string(c.row) + " " +
                               std::to_string(c.column) + "\nelapse 1000\neditorfocus\nclearmessages\n" + c.steps +
                               "\nprint messages\nprint shown\nprint buffer\n";
    WriteBytes(scripts_.File("steps.txt"), script);
    const ProgramResult run = RunProgramCaptured({kQorhost, scripts_.File("steps.txt")});
    EXPECT_EQ(run.status, 0) << run.err;
    TRun result;
    const size_t buffer = run.out.rfind("using System;\n");
    if (buffer == std::string::npos) {
      ADD_FAILURE() << "no buffer printed:\n" << run.out;
      return result;
    }
    result.report = run.out.substr(0, buffer);
    result.buffer = run.out.substr(buffer);
    return result;
  }

  HomeScope home_;
  TempDir scripts_;
  TempDir work_;
};

TEST_P(CSharpConversionRoadTest, ChangesTheTextOrSaysWhy) {
  const TConversionCase& c = GetParam();
  const TRun run = Run(c);
  std::string expected = kModule;
  if (*c.before != '\0') {
    const size_t at = expected.find(c.before);
    ASSERT_NE(at, std::string::npos) << c.before;
    expected.replace(at, std::string(c.before).size(), c.after);
  }
  EXPECT_EQ(run.buffer, expected);
  if (*c.shown != '\0') {
    EXPECT_NE(run.report.find(c.shown), std::string::npos) << "shown and listed:\n" << run.report;
  } else {
    EXPECT_EQ(run.report, "");
  }
}

void PrintTo(const TConversionCase& c, std::ostream* os) { *os << c.command; }

std::string CaseName(const testing::TestParamInfo<TConversionCase>& info) {
  std::string name;
  for (const char* p = info.param.command; *p != '\0'; ++p) {
    if ((*p >= 'a' && *p <= 'z') || (*p >= 'A' && *p <= 'Z') || (*p >= '0' && *p <= '9')) name += *p;
  }
  return name;
}

INSTANTIATE_TEST_SUITE_P(Commands, CSharpConversionRoadTest, testing::ValuesIn(kCases), CaseName);

}  // namespace
}  // namespace qor::test
