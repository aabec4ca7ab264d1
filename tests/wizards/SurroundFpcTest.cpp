// End to end: a template chosen from the default surround templates in the
// scripted popup surrounds statements of a real Free Pascal routine through
// the module editor, and the unit still compiles with fpc.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "codemodel/model/items/CodeItem.h"
#include "codemodel/model/items/ModuleItem.h"
#include "editing/core/ModuleEditor.h"
#include "foundation/text/StoreFiles.h"
#include "platform/os/Clipboard.h"
#include "platform/os/MainLoop.h"
#include "platform/rtl/system/SysUtils.h"
#include "platform/ui/controls/Forms.h"
#include "platform/ui/dialogs/ScriptedDriver.h"
#include "tests/editing/EditingFixture.h"
#include "tests/support/TestSupport.h"
#include "wizards/templates/SurroundHandler.h"

namespace qor {
namespace {

const char* const kUnit =
    "unit SurroundMe;\r\n"
    "\r\n"
    "interface\r\n"
    "\r\n"
    "procedure Run;\r\n"
    "\r\n"
    "implementation\r\n"
    "\r\n"
    "uses Classes;\r\n"
    "\r\n"
    "procedure Run;\r\n"
    "var\r\n"
    "  List: TStringList;\r\n"
    "begin\r\n"
    "  List := TStringList.Create;\r\n"  // line 14
    "  List.Add('a');\r\n"               // 15: the selection starts
    "  WriteLn(List.Count);\r\n"         // 16: and ends
    "end;\r\n"
    "\r\n"
    "end.\r\n";

// What the editing engine's surround operation does with whole lines, in
// its simplest form: the prefix lines at the first line's indentation, the
// lines indented by Indent steps of two blanks, the suffix lines; the caret
// marker taken out.
void SurroundLines(TModuleEditor& editor, TStrings& text, int first, int count, const TSurroundTemplateData& data) {
  const String line = text.Strings(first);
  const String indent = line.substr(0, line.size() - TrimLeft(line).size());
  TStringList prefix;
  prefix.SetText(StringReplace(data.Prefix, kCaretMarker, u"", rfReplaceAll));
  TStringList suffix;
  suffix.SetText(StringReplace(data.Suffix, kCaretMarker, u"", rfReplaceAll));
  TEditTransaction transaction(editor);
  editor.Buffer().Clear();
  for (int i = 0; i < prefix.Count(); ++i) editor.Buffer().Add(indent + prefix.Strings(i));
  for (int i = 0; i < count; ++i) editor.Buffer().Add(String(2 * data.Indent, u' ') + text.Strings(first + i));
  for (int i = 0; i < suffix.Count(); ++i) editor.Buffer().Add(indent + suffix.Strings(i));
  editor.ReplaceLines(nullptr, first, false, count);
}

class SurroundFpcTest : public test::EditingTest {
 protected:
  TMainLoop loop_;
  TApplication app_;
  test::TempDir dir_;
};

TEST_F(SurroundFpcTest, SurroundedStatementsStillCompile) {
  if (test::FindProgram("fpc").empty()) QOR_SKIP_MISSING() << "fpc not found (package fpc)";
  InitSurrounds();
  ForgetReportedStoreFiles();
  struct Case {
    const char16_t* path;
    std::vector<std::string> expected;  // lines 14 .. 21 afterwards
  };
  const std::vector<Case> cases = {
      {u"try/try finally",
       {"  List := TStringList.Create;", "  try", "    List.Add('a');", "    WriteLn(List.Count);", "  finally", "    ",
        "  end;", "end;"}},
      {u"try/try finally clip.Free",
       {"  List := TStringList.Create;", "  try", "    List.Add('a');", "    WriteLn(List.Count);", "  finally",
        "    List.Free;", "  end;", "end;"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.path));
    Clipboard().SetAsText(u"List");
    TModuleItem& model = Parse(FromUtf8(kUnit));
    TStringList text;
    text.SetText(FromUtf8(kUnit));
    TStringsSynchronizer sync(text);
    TModuleEditor editor(&model, &sync);
    TModuleEditorOptions options;
    editor.SetOptions(options);

    TScriptedDriver driver(u"popup " + String(c.path));
    TSurroundTemplateContext context(eskSurroundTemplates, TSourceLanguageKind::lanPascal);
    context.StoreFolder = dir_.PathU();
    TSurroundTemplateData data;
    ASSERT_TRUE(SelectSurroundTemplate(context, data));
    SurroundLines(editor, text, 15, 2, data);

    std::vector<std::string> got;
    for (int i = 14; i < 22 && i < text.Count(); ++i) got.push_back(ToUtf8(text.Strings(i)));
    EXPECT_EQ(got, c.expected);
    const std::string source = dir_.File("SurroundMe.pas");
    text.SaveToFile(FromUtf8(source));
    std::string out;
    EXPECT_EQ(test::CompileWithFpc(dir_.File(""), source, {}, &out), 0) << out;
  }
  Clipboard().Clear();
}

}  // namespace
}  // namespace qor
