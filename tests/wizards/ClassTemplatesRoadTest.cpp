// Apply Class Template as a user runs it in qorhost with the project's
// add-in: a template registered in the shared registry key, the caret in a
// class, the command's popup answered with the template; the class gets the
// template's members for its own name, and the unit compiles with fpc.
// Without a template of the language the command says so.
#include <gtest/gtest.h>

#include <string>

#include "platform/os/Registry.h"
#include "platform/rtl/text/String.h"
#include "tests/support/FpcUnitSample.h"
#include "tests/support/TestSupport.h"
#include "wizards/templates/ClassTemplates.h"

namespace qor::test {
namespace {

const std::string kQorhost = QOR_QORHOST_PATH;

constexpr const char* kTemplate =
    "unit Tpl;\n"
    "\n"
    "interface\n"
    "\n"
    "type\n"
    "  TTemplate = class\n"
    "  private\n"
    "    FCount: Integer;\n"
    "  public\n"
    "    procedure Reset;\n"
    "  end;\n"
    "\n"
    "implementation\n"
    "\n"
    "procedure TTemplate.Reset;\n"
    "begin\n"
    "  FCount := 0; // reset of <!ClassName!>\n"
    "end;\n"
    "\n"
    "end.\n";

constexpr const char* kUnit =
    "unit Road;\n"
    "\n"
    "{$mode delphi}\n"
    "\n"
    "interface\n"
    "\n"
    "type\n"
    "  TNode = class\n"
    "  public\n"
    "    procedure Clear;\n"
    "  end;\n"
    "\n"
    "implementation\n"
    "\n"
    "procedure TNode.Clear;\n"
    "begin\n"
    "end;\n"
    "\n"
    "end.\n";

class ClassTemplatesRoadTest : public testing::Test {
 protected:
  std::string Run(const std::string& steps) {
    WriteBytes(work_.File("Road.pas"), kUnit);
    WriteBytes(scripts_.File("steps.txt"),
               "folder " + work_.Path() + "\nopen Road.pas\ncaret 10 5\nelapse 1000\neditorfocus\n" + steps);
    const ProgramResult run = RunProgramCaptured({kQorhost, scripts_.File("steps.txt")});
    EXPECT_EQ(run.status, 0) << run.err;
    return run.out;
  }

  HomeScope home_;
  TempDir scripts_;
  TempDir work_;
  TempDir templates_;
};

TEST_F(ClassTemplatesRoadTest, TheChosenTemplatesMembersJoinTheClass) {
  WriteBytes(templates_.File("Counter.pas"), kTemplate);
  CodeTemplateRegistry().RegisterTemplate(FromUtf8(templates_.File("Counter.pas")), u"Counter", u"");
  CodeTemplateRegistry().RegisterTemplate(u"/nowhere/Other.cs", u"Other", u"C#");
  const std::string out = Run("action QorApplyClassTemplateAction\npopup Counter\nprint shown\nprint buffer\n");
  const std::string expected =
      "unit Road;\n"
      "\n"
      "{$mode delphi}\n"
      "\n"
      "interface\n"
      "\n"
      "type\n"
      "  TNode = class\n"
      "  private\n"
      "    FCount: Integer;\n"
      "  public\n"
      "    procedure Clear;\n"
      "    procedure Reset;\n"
      "  end;\n"
      "\n"
      "implementation\n"
      "\n"
      "procedure TNode.Clear;\n"
      "begin\n"
      "end;\n"
      "\n"
      "procedure TNode.Reset;\n"
      "begin\n"
      "  FCount := 0; // reset of TNode\n"
      "end;\n"
      "\n"
      "end.\n";
  EXPECT_EQ(out, expected);
  std::string output;
  if (FindProgram("fpc").empty()) QOR_SKIP_MISSING() << "fpc is not installed";
  EXPECT_FALSE(CompileUnitText(work_.File("fpc"), "Road.pas", out, work_.Path(), &output).empty()) << output;
}

TEST_F(ClassTemplatesRoadTest, WithoutATemplateOfTheLanguageTheCommandSaysSo) {
  CodeTemplateRegistry().RegisterTemplate(u"/nowhere/Other.cs", u"Other", u"C#");
  EXPECT_EQ(Run("action QorApplyClassTemplateAction\nprint shown\n"),
            "No class template of this language is registered\n");
}

}  // namespace
}  // namespace qor::test
