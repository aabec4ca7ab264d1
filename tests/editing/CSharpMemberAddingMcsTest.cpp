// The C# add-member operations on a real C# library: a field, a method, a
// property (with its state field and accessor bodies) and an event (with
// its dispatch method) added to every class of log4net, without a re-parse
// between the additions (the model follows the inserted lines), and the
// library still compiles with mcs.
#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "codemodel/csharp/CSharpModuleExplorer.h"
#include "codemodel/model/items/ClassItems.h"
#include "codemodel/model/items/CodeItem.h"
#include "codemodel/model/items/ModuleItem.h"
#include "editing/core/ModuleEditorHooks.h"
#include "editing/csharp/editor/CSharpModuleEditor.h"
#include "editing/csharp/members/CSharpMemberAdding.h"
#include "editing/sorting/CSharpSortOrder.h"
#include "foundation/core/QoExceptions.h"
#include "platform/rtl/text/String.h"
#include "tests/codemodel/PascalParserFixture.h"
#include "tests/editing/Log4netBuild.h"
#include "tests/support/TestSupport.h"

namespace qor {
namespace {

class CSharpMemberAddingMcsTest : public test::PascalParserTest {
 protected:
  CSharpMemberAddingMcsTest() : PascalParserTest(false) {}
};

TEST_F(CSharpMemberAddingMcsTest, Log4netWithMembersAddedToEveryClassCompiles) {
  std::string mcs;
  std::string missing;
  const std::filesystem::path src = test::Log4netSources(mcs, missing);
  if (src.empty()) QOR_SKIP_MISSING() << missing;
  ResetCSSortOrder();

  TModuleEditorHooks hooks;
  hooks.ExpandMacros = test::ExpandTestMacros;
  hooks.SnippetCode = [](TSourceLanguageKind, const String& type, const String&, String& code) {
    if (type == kPropertyGetterSnippets)
      code = u"return <!FieldName!>;";
    else if (type == kPropertySetterSnippets)
      code = u"<!FieldName!> = value;";
    else
      return false;
    return true;
  };
  TModuleEditorHooksScope snippets(hooks);
  bool systemImported = true;
  TCSharpEditorHooks csHooks;
  csHooks.EditEvent = [&systemImported](TCSharpEventInfoItem& event) {
    // Where "System" is not imported the dialog names the type in full and
    // makes no dispatch method (its parameters would need the import).
    event.CreateDispatchMethod = systemImported;
    if (!systemImported) event.SetDataName(u"System.EventHandler");
    return true;
  };
  TCSharpEditorHooksScope csScope(csHooks);
  TCSharpEditorOptions options;

  test::TempDir dir;
  std::vector<std::string> files;
  int classes = 0;
  int skipped = 0;
  int serial = 0;
  // What was written, by the line's text without its indentation.
  std::map<std::string, int> written;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(src)) {
    if (!entry.is_regular_file() || entry.path().extension() != ".cs") continue;
    if (entry.path().filename() == "AssemblyVersionInfo.cs") continue;
    const std::string bytes = test::ReadBytes(entry.path().string());
    const String text = FromUtf8(bytes);
    systemImported = text.find(u"\nusing System;") != String::npos || text.starts_with(u"using System;");
    TCSharpModuleExplorer explorer;
    explorer.ExploreText(nullptr, text);
    TStringList lines;
    lines.SetText(text);
    TStringsSynchronizer sync(lines);
    TCSharpModuleEditor editor(&explorer.Model(), &sync);
    editor.SetOptions(options);
    TCodeItem::TCodeItemList found;
    explorer.Model().GetItems(found, TCodeItems{ckClass}, true);
    for (TCodeItem* item : found) {
      auto* cls = dynamic_cast<TClassItem*>(item);
      if (cls == nullptr || cls->LineNr() < 0 || !cls->HasBlockBounds() || cls->GetBadFormat()) continue;
      // A static class holds no instance members.
      if (cls->Directives().Contains(cldStatic)) {
        ++skipped;
        continue;
      }
      const String suffix = FromUtf8(std::to_string(++serial));
      try {
        AddField(editor, *cls, u"qorField" + suffix);
        AddMethod(editor, *cls, u"QorMethod" + suffix, nullptr);
        AddProperty(editor, *cls, u"QorProperty" + suffix);
        AddEvent(editor, *cls, u"QorEvent" + suffix, nullptr);
      } catch (const EQoToolsException& e) {
        ADD_FAILURE() << entry.path().string() << " " << ToUtf8(cls->Name()) << ": " << ToUtf8(e.Message());
        continue;
      }
      ++classes;
    }
    for (int i = 0; i < lines.Count(); ++i) {
      const std::string line = ToUtf8(Trim(lines.Get(i)));
      if (line.find("Qor") != std::string::npos || line.find("qor") != std::string::npos) {
        const size_t digits = line.find_first_of("0123456789");
        const size_t end = line.find_first_not_of("0123456789", digits);
        ++written[line.substr(0, digits) + "#" + (end == std::string::npos ? "" : line.substr(end))];
      }
    }
    const std::string out = dir.File(std::to_string(files.size()) + ".cs");
    test::WriteBytes(out, ToUtf8(lines.Text()));
    files.push_back(out);
  }
  ASSERT_GT(classes, 100);
  // Each class got the four members, the property's state field and the
  // event's dispatch method (the delegate EventHandler: "this" for the
  // sender).
  EXPECT_EQ(written["private int qorField#;"], classes);
  EXPECT_EQ(written["public void QorMethod#() {"], classes);
  EXPECT_EQ(written["private int qorProperty#;"], classes);
  EXPECT_EQ(written["public int QorProperty# {"], classes);
  EXPECT_EQ(written["return qorProperty#;"], classes);
  EXPECT_EQ(written["public event EventHandler QorEvent#;"] + written["public event System.EventHandler QorEvent#;"],
            classes);
  EXPECT_GT(written["public event EventHandler QorEvent#;"], 100);
  EXPECT_EQ(written["protected void DoQorEvent#(EventArgs e) {"], written["public event EventHandler QorEvent#;"]);
  EXPECT_EQ(written["QorEvent#(this, e);"], written["public event EventHandler QorEvent#;"]);
  const test::ProgramResult result = test::CompileLog4net(mcs, files, dir.File("log4net.dll"), ",628");
  EXPECT_EQ(result.status, 0) << result.out.substr(0, 6000) << result.err.substr(0, 2000);
  std::cout << classes << " classes extended, " << skipped << " static classes left alone\n";
}

}  // namespace
}  // namespace qor
