// The uses-clause service: presets read from and written to
// "SharedSettings.ini" (checked against Python's configparser), the preset
// menu, the asking routine and the Use Unit command.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "editing/pascal/editor/PascalModuleEditor.h"
#include "editing/pascal/operations/uses/UsesClauses.h"
#include "editing/pascal/operations/uses/UsesPresets.h"
#include "foundation/core/MessageServer.h"
#include "platform/rtl/text/String.h"
#include "platform/ui/controls/Menus.h"
#include "tests/editing/PascalToolsFixture.h"
#include "tests/support/TestSupport.h"

namespace qor {
namespace {

// Flattens each preset to "name|units|clause" in the server's own order, so one vector comparison
// checks order, unit text and clause together. A preset without units leaves the middle part
// blank, as in "Blank||implementation".
std::vector<std::string> Presets(const TUsesClauseServer& server) {
  std::vector<std::string> list;
  for (int i = 0; i < server.PresetCount(); ++i)
    list.push_back(ToUtf8(server.PresetName(i)) + "|" + ToUtf8(server.PresetUnits(i)) + "|" +
                   (server.IsInterfacePreset(i) ? "interface" : "implementation"));
  return list;
}

// The section as Python's configparser reads the file: "key=value" lines.
std::string PythonReads(const std::string& path) {
  // Without Python the marker text is returned instead of file content, so the caller's comparison
  // fails and its message names the cause.
  const std::string python = test::FindProgram("python3");
  if (python.empty()) return "<no python3>";
  std::string output;
  // configparser lowercases keys unless optionxform is replaced, and would treat "%" as
  // interpolation. The utf-8-sig codec drops the byte-order mark, which would otherwise stick to
  // the first section header. A line is split at its first delimiter, so "Forms=public=Windows"
  // comes back with "public=Windows" as the value.
  const int status = test::RunProgram({python, "-c",
                                       "import configparser,sys\n"
                                       "c=configparser.ConfigParser(interpolation=None)\n"
                                       "c.optionxform=str\n"
                                       "c.read(sys.argv[1],encoding='utf-8-sig')\n"
                                       "for k,v in c['UsesClausePresets'].items(): print(k+'='+v)\n",
                                       path},
                                      &output);
  return status == 0 ? output : "<python failed> " + output;
}

TEST(UsesPresetsTest, TheDefaultsAreWrittenWhenTheFileGivesNoPresetAndPythonReadsThem) {
  test::TempDir dir;
  const std::string path = dir.File("SharedSettings.ini");
  // Both keys have blank values, which do not count as presets, so the defaults are written.
  // "Forms" is then filled in where it stands, "Empty" stays in the file but is not listed, and
  // "Component" is appended after it.
  test::WriteBytes(path, "[UsesClausePresets]\nForms=\nEmpty=   \n[Other]\nKeep=1\n");
  TUsesClauseServer server(FromUtf8(path));
  EXPECT_EQ(Presets(server), (std::vector<std::string>{
                                 "Forms|Windows,Messages,SysUtils,Classes,Graphics,Controls,Forms,Dialogs|interface",
                                 "Component|Windows,Messages,SysUtils,Classes|interface"}));
  EXPECT_EQ(PythonReads(path),
            "Forms=public=Windows,Messages,SysUtils,Classes,Graphics,Controls,Forms,Dialogs\nEmpty=\n"
            "Component=public=Windows,Messages,SysUtils,Classes\n");
  // Needs the raw bytes, because the Python reader above accepts a file with or without the mark.
  EXPECT_EQ(test::ReadBytes(path).substr(0, 3), "\xEF\xBB\xBF") << "UTF-8 with a byte-order mark";
  // A missing file is created with the defaults.
  TUsesClauseServer fresh(FromUtf8(dir.File("SharedSettings2.ini")));
  EXPECT_EQ(fresh.PresetCount(), 2);
}

TEST(UsesPresetsTest, TheWordBeforeTheFirstEqualsSignChoosesTheClause) {
  const std::string python = test::FindProgram("python3");
  ASSERT_FALSE(python.empty());
  test::TempDir dir;
  const std::string path = dir.File("SharedSettings.ini");
  // Written by Python (UTF-8 with a byte-order mark, as the service writes
  // it), read by the service.
  std::string output;
  // configparser writes "Tools = Private=DateUtils" with blanks around the delimiter, so the
  // service must trim them. The values cover a capitalised clause word, no clause word, and an
  // unknown one: "a=b=c" loses "a", keeps "b=c" and falls back to interface. "private=" still
  // makes a preset, since the value itself is not blank.
  ASSERT_EQ(test::RunProgram({python, "-c",
                              "import configparser,sys\n"
                              "c=configparser.ConfigParser(interpolation=None)\n"
                              "c.optionxform=str\n"
                              "c['UsesClausePresets']={'Tools':'Private=DateUtils','Pub':'public=DateUtils',"
                              "'Plain':'DateUtils, Math','Odd':'a=b=c','Blank':'private=','Ünï':'Straße'}\n"
                              "f=open(sys.argv[1],'w',encoding='utf-8-sig')\n"
                              "c.write(f)\n",
                              path},
                             &output),
            0)
      << output;
  TUsesClauseServer server(FromUtf8(path));
  EXPECT_EQ(Presets(server), (std::vector<std::string>{"Tools|DateUtils|implementation", "Pub|DateUtils|interface",
                                                       "Plain|DateUtils, Math|interface", "Odd|b=c|interface",
                                                       "Blank||implementation", "Ünï|Straße|interface"}));
}

class UsesPresetsEditorTest : public test::PascalToolsTest {
 protected:
  void SetUp() override {
    PascalToolsTest::SetUp();
    // Messages are captured rather than shown. The server that was active is kept here and handed
    // back in TearDown, before the base fixture is taken down.
    previousServer_ = SetMessageServer(std::make_unique<TCapturingMessageServer>());
  }
  void TearDown() override {
    SetMessageServer(std::move(previousServer_));
    PascalToolsTest::TearDown();
  }
  // The cast holds only while the server installed by SetUp is the active one; a test that
  // installs another type must not call this.
  TCapturingMessageServer& Messages() { return static_cast<TCapturingMessageServer&>(MessageServer()); }
  test::TempDir dir_;

 private:
  std::unique_ptr<TQorMessageServer> previousServer_;
};

TEST_F(UsesPresetsEditorTest, TheMenuHoldsThePresetsAndTheirClicksAddOrAsk) {
  const std::string path = dir_.File("SharedSettings.ini");
  // One preset for each path of a click: an implementation preset with units, an interface preset
  // with none, and one without a clause word, which counts as interface.
  test::WriteBytes(path, "[UsesClausePresets]\nTools=Private=DateUtils\nAsk=public=  \nForms=Forms,Dialogs\n");
  TUsesClauseServer server(FromUtf8(path));
  TMenuItem root(nullptr);
  // An item that is already there must be gone after BuildMenu: the count of 5 is three presets,
  // the separator and the edit command.
  root.Add(new TMenuItem(nullptr));
  server.BuildMenu(root);
  ASSERT_EQ(root.Count(), 5);
  std::vector<std::string> captions;
  for (int i = 0; i < root.Count(); ++i)
    captions.push_back(ToUtf8(root.Items(i)->Caption()) + " " + ToUtf8(root.Items(i)->Hint()));
  EXPECT_EQ(captions,
            (std::vector<std::string>{"Tools @Add to implementation uses|DateUtils", "Ask @Add to interface uses|",
                                      "Forms @Add to interface uses|Forms,Dialogs", "- ",
                                      "Edit presets... @Edit Presets|Edit Uses Clause wizard presets."}));

  std::vector<std::string> added;
  server.OnAddUnits = [&](const String& units, bool intf) {
    added.push_back(ToUtf8(units) + (intf ? " interface" : " implementation"));
  };
  std::vector<std::string> asked;
  String answer;
  // Records the proposed value before overwriting it, so the log shows that the field starts
  // blank. An empty answer returns false and so plays Cancel.
  server.InputQuery = [&](const String& caption, const String& prompt, String& value) {
    asked.push_back(ToUtf8(caption) + "/" + ToUtf8(prompt) + "/" + ToUtf8(value));
    value = answer;
    return !answer.empty();
  };
  root.Items(0)->Click();
  root.Items(1)->Click();  // blank: asked, and Cancel adds nothing
  answer = u"Math";
  root.Items(1)->Click();
  EXPECT_EQ(added, (std::vector<std::string>{"DateUtils implementation", "Math interface"}));
  EXPECT_EQ(asked, (std::vector<std::string>{"Add Uses clause/&Modules to use/", "Add Uses clause/&Modules to use/"}));

  // The dialog hook answers instead of the input query, and may change the
  // clause.
  server.AskUnitsHook = [](String& units, bool& intf) {
    units = u"Hooked";
    intf = false;
    return true;
  };
  root.Items(1)->Click();
  EXPECT_EQ(added.back(), "Hooked implementation");
  EXPECT_EQ(asked.size(), 2U);

  // Edit presets: the file goes to the opener; a failure is reported.
  std::vector<std::string> opened;
  // Returning false plays an opener that cannot open the file, which leads to the message checked
  // below.
  server.Opener.Exchange([&](const String& file) {
    opened.push_back(ToUtf8(file));
    return false;
  });
  // Index 4 is the edit command; index 3 is the separator after the three presets.
  root.Items(4)->Click();
  EXPECT_EQ(opened, (std::vector<std::string>{path}));
  // Reading the first captured text also shows that none of the earlier clicks reported anything.
  EXPECT_EQ(ToUtf8(Messages().Texts().at(0)), "Unable to open " + path);
}

TEST_F(UsesPresetsEditorTest, UseUnitAsksAndAddsToTheProposedClause) {
  test::WriteBytes(dir_.File("a.ini"), "[UsesClausePresets]\nX=Y\n");
  // UseUnit takes no server argument and goes through the shared one, so that one is swapped for
  // the test and must be put back at the end.
  std::unique_ptr<TUsesClauseServer> previous =
      ReplaceUsesClauseServer(std::make_unique<TUsesClauseServer>(FromUtf8(dir_.File("a.ini"))));
  TPascalEditorOptions options;
  Load(u"unit A;\ninterface\nuses SysUtils;\nimplementation\nend.\n");
  editor_->SetOptions(options);
  // Stores the clause proposed on entry. The hook leaves intf alone, so the units must go where
  // the editor proposed: first interface, then implementation.
  std::vector<bool> proposed;
  UsesClauseServer().AskUnitsHook = [&](String& units, bool& intf) {
    proposed.push_back(intf);
    units = u"Classes";
    return true;
  };
  view_.hasCaret = true;
  view_.caretLine = 1;
  editor_->UseUnit(0);
  // The interface section already has a uses clause, so the unit is appended to it and no line is
  // added.
  EXPECT_EQ(Lines()[2], "uses SysUtils, Classes;");
  view_.caretLine = 4;
  editor_->UseUnit(0);
  // The implementation section has no clause yet. A blank line, "uses" and the indented unit are
  // inserted after the heading at index 3, even though the interface clause already names Classes.
  EXPECT_EQ(Lines()[4], "");
  EXPECT_EQ(Lines()[5], "uses");
  EXPECT_EQ(Lines()[6], "  Classes;");
  EXPECT_EQ(proposed, (std::vector<bool>{true, false}));
  // Without the hook the input query answers; never the clause.
  UsesClauseServer().AskUnitsHook = nullptr;
  const std::string before = Text();
  editor_->UseUnit(0);
  EXPECT_EQ(Text(), before) << "no input query installed: Cancel";
  view_.hasCaret = false;
  // Fails the test if it is called at all: without a caret there is no section to propose, so
  // UseUnit must return before asking.
  UsesClauseServer().AskUnitsHook = [&](String&, bool&) {
    ADD_FAILURE() << "asked without a caret";
    return false;
  };
  editor_->UseUnit(0);
  // The hooks were set on the temporary server, so putting the saved one back also drops lambdas
  // that refer to locals of this test.
  ReplaceUsesClauseServer(std::move(previous));
}

}  // namespace
}  // namespace qor
