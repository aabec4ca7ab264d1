// The add-in started by qorhost as a user starts the IDE: the IDE's menus
// after the start-up, the report of the new key bindings in the message
// view at a first start and after one stored shortcut went, and nothing of
// the add-in left in the menus when qorhost unloads it at the end.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "platform/os/Registry.h"
#include "tests/support/TestSupport.h"

namespace qor::test {
namespace {

const std::string kQorhost = QOR_QORHOST_PATH;
constexpr const Char* kBindingsKey = u"\\Software\\Orvel Software\\Qor\\13.0\\KeyBindingsEx\\BDS 19";

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The lines that start with prefix and have no '/' after it (a caption's own
// '/' aside: the items one level below the prefix).
std::vector<std::string> Below(const std::vector<std::string>& lines, const std::string& prefix,
                               const std::vector<std::string>& known) {
  std::vector<std::string> items;
  for (const std::string& line : lines) {
    if (line.rfind(prefix, 0) != 0) continue;
    const std::string rest = line.substr(prefix.size());
    bool direct = rest.find('/') == std::string::npos;
    for (const std::string& k : known) direct = direct || rest == k;
    if (direct) items.push_back(rest);
  }
  return items;
}

std::vector<std::string> MessagesOf(const std::string& out) {
  std::vector<std::string> messages;
  for (const std::string& line : Lines(out)) {
    if (line.rfind("[Qor] Qor ", 0) == 0) messages.push_back(line.substr(10));
  }
  return messages;
}

class QorhostStartUpTest : public ::testing::Test {
 protected:
  ProgramResult Run(const std::string& script) {
    WriteBytes(scripts_.File("steps.txt"), script);
    ProgramResult result = RunProgramCaptured({kQorhost, scripts_.File("steps.txt")});
    FlushRegistryCache();
    return result;
  }

  HomeScope home_;
  TempDir scripts_;
};

TEST_F(QorhostStartUpTest, TheMenusAfterTheStartUpHoldTheCommandGroupsInTheirOrder) {
  WriteBytes(scripts_.File("U.pas"), "unit U;\ninterface\nimplementation\nend.\n");
  const ProgramResult result = Run("print menu\nopen U.pas\nelapse 300\nprint menu\n");
  ASSERT_EQ(result.status, 0) << result.err;
  // The unload check found nothing of the add-in in the host.
  EXPECT_EQ(result.err.find("left registered"), std::string::npos) << result.err;
  const std::vector<std::string> lines = Lines(result.out);
  const auto second = std::find(lines.begin() + 1, lines.end(), "File");
  ASSERT_NE(second, lines.end());
  const std::vector<std::string> before(lines.begin(), second);
  const std::vector<std::string> after(second, lines.end());
  // The main menu: the submenu before Tools, the explorer item in the View
  // menu before the desktops.
  const std::vector<std::string> topLevel = {"File", "Search", "View", "Qor", "Tools"};
  EXPECT_EQ(Below(after, "", {}), topLevel);
  EXPECT_EQ(Below(after, "View/", {"Toggle Form/Unit"}),
            (std::vector<std::string>{"Toggle Form/Unit", "-", "Torvanelle Lumen", "Desktops"}));
  // Before the start-up timer the submenu is empty; after it, group 0's
  // commands and the groups' submenus in the order of their first commands.
  EXPECT_TRUE(Below(before, "Qor/", {}).empty());
  const std::vector<std::string> expected = {"Edit Entity...",
                                             "Delete Entity...",
                                             "Undo last operation",
                                             "Sync Declaration/Implementation",
                                             "Extract Method...",
                                             "Extract Property",
                                             "Apply Class Template",
                                             "Rename in Scope...",
                                             "Parameter Wizard...",
                                             "Properties...",
                                             "-",
                                             "Qor Popup Menu",
                                             "-",
                                             "Lumen",
                                             "Source Indexer",
                                             "Add",
                                             "Clipboard",
                                             "Navigate and Move",
                                             "Surround with",
                                             "Conversion",
                                             "Sorting",
                                             "Tools",
                                             "Text Tools",
                                             "-",
                                             "Live Documentation"};
  EXPECT_EQ(Below(after, "Qor/", {"Sync Declaration/Implementation"}), expected);
  // The editor popup's item holds the same.
  EXPECT_EQ(Below(after, "EditorLocalMenu/Qor Commands/", {"Sync Declaration/Implementation"}), expected);
  EXPECT_EQ(Below(after, "Qor/Surround with/", {}),
            (std::vector<std::string>{"Surround With Template", "try..finally Wizard", "Surround with Default Block",
                                      "Multi line surround wizard...", "Surround with Parentheses"}));
}

TEST_F(QorhostStartUpTest, ASecondStartReportsOnlyTheCommandWhoseStoredShortcutWent) {
  WriteBytes(scripts_.File("U.pas"), "unit U;\ninterface\nimplementation\nend.\n");
  const std::string script = "open U.pas\nelapse 300\nprint messages\n";
  const ProgramResult first = Run(script);
  ASSERT_EQ(first.status, 0) << first.err;
  const std::vector<std::string> report = MessagesOf(first.out);
  ASSERT_FALSE(report.empty()) << first.out;
  EXPECT_EQ(report.front(), "Default key bindings assigned to (new) commands:");
  EXPECT_NE(std::find(report.begin(), report.end(), "Ctrl+Alt+M  ->  Add Method"), report.end());
  EXPECT_NE(
      std::find(report.begin(), report.end(), "New commands available for key bindings (no key binding assigned):"),
      report.end());
  EXPECT_EQ(report.back(), "Use Properties|Key bindings tab to change key bindings");

  // Unchanged bindings: nothing.
  const ProgramResult again = Run(script);
  ASSERT_EQ(again.status, 0) << again.err;
  EXPECT_TRUE(MessagesOf(again.out).empty()) << again.out;

  {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(kBindingsKey, false));
    ASSERT_TRUE(reg.DeleteValue(u"QorUseUnitAction"));
  }
  FlushRegistryCache();
  const ProgramResult third = Run(script);
  ASSERT_EQ(third.status, 0) << third.err;
  EXPECT_EQ(MessagesOf(third.out),
            (std::vector<std::string>{"Default key bindings assigned to (new) commands:", "Ctrl+U  ->  Use...",
                                      "Use Properties|Key bindings tab to change key bindings"}));
}

}  // namespace
}  // namespace qor::test
