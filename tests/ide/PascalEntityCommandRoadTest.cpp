// The Pascal entity commands as a user meets them in qorhost with the
// project's add-in: Edit Entity (Ctrl+E) on a field, a method and a class of
// the road unit, with the field and method dialogs answered; a dialog that
// is not built says so and the buffer stays as it was.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "tests/ide/RoadUnit.h"
#include "tests/support/TestSupport.h"

namespace qor::test {
namespace {

const std::string kQorhost = QOR_QORHOST_PATH;

// One run: the caret (1-based row and column), the steps, a text shown or
// listed ("" for none), the text that changes and what it becomes ("" for a
// command that must leave the buffer alone).
struct TPascalCommandCase {
  const char* command;
  int row;
  int column;
  const char* steps;
  const char* shown;
  const char* before;
  const char* after;
};

const TPascalCommandCase kCases[] = {
    {"Edit Entity on a field", 10, 6, "press Ctrl+E\nfocus TypeEdit\nkey Ctrl+A\ntype TypeEdit Cardinal\nclick OKBtn",
     "", "    FLength: Integer;\n", "    FLength: Cardinal;\n"},
    {"Edit Entity on a class", 8, 4, "press Ctrl+E\ntype AncestorBox TObject\ntype InfoEdit IUnknown\nclick OKBtn", "",
     "  TRoad = class\n", "  TRoad = class(TObject, IUnknown)\n"},
    {"Edit Entity on a class, refused", 8, 4, "press Ctrl+E\ntype InfoEdit IUnknown\nclick OKBtn\nclick CancelBtn",
     "Ancestor must be defined to support interfaces.", "", ""},
    // The method's declaration and implementation take the new name (the
    // unit names it nowhere else: no scope to ask for).
    {"Edit Entity on a method", 12, 16, "press Ctrl+E\ntype NameEdit Close\nclick OKBtn", "",
     "    procedure Open;\n  end;\n\nimplementation\n\nprocedure TRoad.Open;\n",
     "    procedure Close;\n  end;\n\nimplementation\n\nprocedure TRoad.Close;\n"},
    {"Edit Entity on a method, cancelled", 12, 16, "press Ctrl+E\ntype NameEdit Close\nclick CancelBtn", "", "", ""},
};

class PascalEntityCommandRoadTest : public testing::TestWithParam<TPascalCommandCase> {
 protected:
  struct TRun {
    std::string report;
    std::string buffer;
  };

  TRun Run(const TPascalCommandCase& c) {
    WriteBytes(work_.File("road.pas"), kRoadUnit);
    const std::string script = "folder " + work_.Path() + "\nopen road.pas\ncaret " + std::to_string(c.row) + " " +
                               std::to_string(c.column) + "\nelapse 1000\neditorfocus\nclearmessages\n" + c.steps +
                               "\nprint messages\nprint shown\nprint buffer\n";
    WriteBytes(scripts_.File("steps.txt"), script);
    const ProgramResult run = RunProgramCaptured({kQorhost, scripts_.File("steps.txt")});
    EXPECT_EQ(run.status, 0) << run.err;
    TRun result;
    const size_t buffer = run.out.rfind("unit Road;\n");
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

TEST_P(PascalEntityCommandRoadTest, ChangesTheTextOrSaysWhy) {
  const TPascalCommandCase& c = GetParam();
  const TRun run = Run(c);
  std::string expected = kRoadUnit;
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

void PrintTo(const TPascalCommandCase& c, std::ostream* os) { *os << c.command; }

std::string CaseName(const testing::TestParamInfo<TPascalCommandCase>& info) {
  std::string name;
  for (const char* p = info.param.command; *p != '\0'; ++p) {
    if ((*p >= 'a' && *p <= 'z') || (*p >= 'A' && *p <= 'Z') || (*p >= '0' && *p <= '9')) name += *p;
  }
  return name;
}

INSTANTIATE_TEST_SUITE_P(Commands, PascalEntityCommandRoadTest, testing::ValuesIn(kCases), CaseName);

}  // namespace
}  // namespace qor::test
