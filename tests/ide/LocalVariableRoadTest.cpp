// Rename in Scope and Add Local Var as a user takes them in qorhost on real
// code: in Free Pascal units, a routine with a local variable gets that
// variable renamed through the Rename in Scope dialog, and a new local
// variable through the local variable dialog; each edited unit must still
// compile with fpc, and nothing outside the routine may change.
#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "tests/editing/PascalEditorFixture.h"
#include "tests/support/FpcUnitSample.h"
#include "tests/support/TestSupport.h"

namespace qor::test {
namespace {

const std::string kQorhost = QOR_QORHOST_PATH;
// Units of the sample whose edit is checked by each test.
constexpr size_t kLocalRoadUnits = 6;

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    const size_t end = text.find('\n', start);
    lines.push_back(text.substr(start, end - start));
    start = end == std::string::npos ? text.size() : end + 1;
  }
  return lines;
}

bool IdentChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// The 0-based position of name as a whole word in line (ignoring case), or
// npos.
size_t FindWord(const std::string& line, const std::string& name) {
  const std::string l = Lower(line);
  const std::string n = Lower(name);
  for (size_t at = l.find(n); at != std::string::npos; at = l.find(n, at + 1)) {
    const bool before = at == 0 || !IdentChar(l[at - 1]);
    const bool after = at + n.size() >= l.size() || !IdentChar(l[at + n.size()]);
    if (before && after) return at;
  }
  return std::string::npos;
}

// A routine of the implementation whose header is one line, whose var
// section starts with a single "  Name: Type;" and whose body mentions the
// variable on a plain line (no comment, string or tab) and holds no with
// statement or nested routine; all rows 0-based.
struct LocalSite {
  int header = -1;
  int declaration = -1;  // "  Name: Type;"
  int begin = -1;
  int end = -1;  // "end;"
  int useRow = -1;
  size_t useColumn = 0;
  std::string name;
};

bool FindLocalSite(const std::vector<std::string>& lines, LocalSite& site) {
  size_t implementation = 0;
  while (implementation < lines.size() && Lower(lines[implementation]) != "implementation") ++implementation;
  for (size_t i = implementation; i + 3 < lines.size(); ++i) {
    const std::string& header = lines[i];
    const std::string lower = Lower(header);
    if ((lower.rfind("procedure ", 0) != 0 && lower.rfind("function ", 0) != 0) || header.back() != ';') continue;
    if (Lower(lines[i + 1]) != "var") continue;
    const std::string& decl = lines[i + 2];
    if (decl.rfind("  ", 0) != 0 || decl.size() < 6 || !IdentChar(decl[2]) || decl.back() != ';') continue;
    size_t nameEnd = 2;
    while (nameEnd < decl.size() && IdentChar(decl[nameEnd])) ++nameEnd;
    if (decl.compare(nameEnd, 2, ": ") != 0) continue;
    const std::string name = decl.substr(2, nameEnd - 2);
    if (std::isdigit(static_cast<unsigned char>(name[0])) != 0) continue;
    size_t begin = i + 3;
    bool plain = true;
    while (begin < lines.size() && Lower(lines[begin]) != "begin") {
      const std::string l = Lower(lines[begin]);
      if (l.find("procedure") != std::string::npos || l.find("function") != std::string::npos || l.rfind("  ", 0) != 0)
        plain = false;
      ++begin;
    }
    size_t end = begin + 1;
    while (end < lines.size() && lines[end] != "end;") ++end;
    if (!plain || end >= lines.size()) continue;
    site = LocalSite{};
    for (size_t r = begin + 1; r < end; ++r) {
      const std::string& line = lines[r];
      if (FindWord(line, "with") != std::string::npos || FindWord(line, "asm") != std::string::npos ||
          line.find('{') != std::string::npos || line.find("(*") != std::string::npos ||
          line.find("//") != std::string::npos || line.find('\'') != std::string::npos ||
          line.find('\t') != std::string::npos || line.find('#') != std::string::npos)
        plain = false;
      if (site.useRow < 0 && FindWord(line, name) != std::string::npos) {
        site.useRow = static_cast<int>(r);
        site.useColumn = FindWord(line, name);
      }
    }
    if (!plain || site.useRow < 0) continue;
    site.header = static_cast<int>(i);
    site.declaration = static_cast<int>(i + 2);
    site.begin = static_cast<int>(begin);
    site.end = static_cast<int>(end);
    site.name = name;
    return true;
  }
  return false;
}

std::string JoinLines(const std::vector<std::string>& lines, size_t from, size_t to) {
  std::string text;
  for (size_t i = from; i < to && i < lines.size(); ++i) text += lines[i] + "\n";
  return text;
}

class LocalVariableRoadTest : public testing::Test {
 protected:
  // One qorhost run on the unit: the buffer it printed last, or "" with
  // failure set.
  std::string RunOnUnit(const std::string& hostName, const std::string& text, const std::string& steps,
                        std::string& failure, std::string& messages) {
    WriteBytes(work_.File(hostName), text);
    WriteBytes(scripts_.File("steps.txt"),
               "folder " + work_.Path() + "\nopen " + hostName + "\n" + steps + "print messages\nprint buffer\n");
    const ProgramResult run = RunProgramCaptured({kQorhost, scripts_.File("steps.txt")});
    if (run.status != 0) {
      failure = run.err;
      return std::string();
    }
    // The buffer starts at the unit's first line.
    const std::string first = text.substr(0, text.find('\n') + 1);
    const size_t at = run.out.rfind(first);
    if (at == std::string::npos) {
      failure = "no buffer printed:\n" + run.out;
      return std::string();
    }
    messages = run.out.substr(0, at);
    return run.out.substr(at);
  }

  // Runs edit on up to kLocalRoadUnits units of the sample with a local
  // site; check compares the result with the text and the site.
  template <class Edit, class Check>
  void OnRealUnits(const char* what, Edit steps, Check check) {
    std::vector<std::string> candidates;
    if (const std::string missing = FpcSampleMissing(candidates); !missing.empty()) QOR_SKIP_MISSING() << missing;
    TempDir dir;
    size_t units = 0;
    std::map<std::string, int> skipped;
    std::vector<std::string> names;
    SampleUnit unit;
    for (size_t next = 0; units < kLocalRoadUnits && NextCompilingSampleUnit(candidates, next, dir, unit);) {
      std::string text = ToUtf8(unit.text);
      if (!text.empty() && text.back() != '\n') text += '\n';
      const std::vector<std::string> lines = SplitLines(text);
      LocalSite site;
      if (!FindLocalSite(lines, site)) {
        ++skipped["no routine with a plain local variable"];
        continue;
      }
      const std::string hostName = std::filesystem::path(unit.name).stem().string() + ".pas";
      std::string failure;
      std::string messages;
      const std::string edited = RunOnUnit(hostName, text, steps(site), failure, messages);
      ASSERT_TRUE(failure.empty()) << unit.name << ": " << failure;
      EXPECT_EQ(messages, "") << unit.name;
      if (!check(unit.name, lines, site, edited)) continue;
      const EditedUnitResult compiled = CompileEditedUnit(unit.folder, unit.name, text, edited, unit.includeDir);
      if (!compiled.notChecked.empty()) {
        ++skipped["not checked: " + compiled.notChecked];
        continue;
      }
      EXPECT_FALSE(compiled.ppu.empty()) << unit.name << " no longer compiles after " << what << "\n"
                                         << compiled.output << "\n"
                                         << edited;
      ++units;
      names.push_back(unit.name + ":" + std::to_string(site.header + 1) + " " + site.name);
    }
    EXPECT_EQ(units, kLocalRoadUnits) << "too few sample units with a local variable compile";
    std::string list;
    for (const std::string& name : names) list += " " + name;
    std::cout << "[ " << what << " ] " << units << " units:" << list << CountsText(skipped) << "\n";
  }

  HomeScope home_;
  TempDir scripts_;
  TempDir work_;
};

TEST_F(LocalVariableRoadTest, RenameInScopeOfALocalVariableKeepsRealUnitsCompiling) {
  OnRealUnits(
      "Rename in Scope",
      [](const LocalSite& site) {
        return "caret " + std::to_string(site.useRow + 1) + " " + std::to_string(site.useColumn + 1) +
               "\nelapse 1000\neditorfocus\nclearmessages\npress Ctrl+Alt+L\ntype ReplaceCombo QorRenamedLocal\nclick "
               "OKBtn\n";
      },
      [](const std::string& name, const std::vector<std::string>& lines, const LocalSite& site,
         const std::string& edited) {
        const std::vector<std::string> after = SplitLines(edited);
        EXPECT_EQ(after.size(), lines.size()) << name;
        if (after.size() != lines.size()) return false;
        // Outside the routine nothing changes; inside, the variable has its
        // new name everywhere.
        EXPECT_EQ(JoinLines(after, 0, static_cast<size_t>(site.header)),
                  JoinLines(lines, 0, static_cast<size_t>(site.header)))
            << name;
        EXPECT_EQ(JoinLines(after, static_cast<size_t>(site.end), after.size()),
                  JoinLines(lines, static_cast<size_t>(site.end), lines.size()))
            << name;
        EXPECT_EQ(after[static_cast<size_t>(site.declaration)].rfind("  QorRenamedLocal: ", 0), 0u)
            << name << "\n"
            << after[static_cast<size_t>(site.declaration)];
        for (int r = site.declaration; r < site.end; ++r)
          EXPECT_EQ(FindWord(after[static_cast<size_t>(r)], site.name), std::string::npos)
              << name << ":" << r + 1 << " " << after[static_cast<size_t>(r)];
        EXPECT_NE(FindWord(after[static_cast<size_t>(site.useRow)], "QorRenamedLocal"), std::string::npos) << name;
        return true;
      });
}

TEST_F(LocalVariableRoadTest, ALocalVariableAddedThroughItsDialogKeepsRealUnitsCompiling) {
  OnRealUnits(
      "Add Local Var",
      [](const LocalSite& site) {
        return "caret " + std::to_string(site.useRow + 1) + " " + std::to_string(site.useColumn + 1) +
               "\nelapse 1000\neditorfocus\nclearmessages\npress Ctrl+L\ntype NameEdit QorAddedLocal\ntype TypeEdit "
               "Int64\n"
               "click OKBtn\n";
      },
      [](const std::string& name, const std::vector<std::string>& lines, const LocalSite& site,
         const std::string& edited) {
        // One line more, in the routine's var section: the rest as it was.
        std::vector<std::string> expected = lines;
        const std::vector<std::string> after = SplitLines(edited);
        size_t added = 0;
        while (added < after.size() && added < lines.size() && after[added] == lines[added]) ++added;
        EXPECT_GT(added, static_cast<size_t>(site.header + 1)) << name;
        EXPECT_LT(added, static_cast<size_t>(site.begin + 1)) << name;
        expected.insert(expected.begin() + static_cast<std::ptrdiff_t>(added), "  QorAddedLocal: Int64;");
        EXPECT_EQ(JoinLines(after, 0, after.size()), JoinLines(expected, 0, expected.size())) << name;
        return after == expected;
      });
}

}  // namespace
}  // namespace qor::test
