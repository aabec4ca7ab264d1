// Locate Type's dialog over the known-modules store and the opening of the
// chosen module: the filter, two modules declaring one name, the refusal
// without a selection, and the caret put on the type of the module in front
// (opened first when it is another file, refused when it is gone).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "codemodel/cache/KnownModules.h"
#include "codemodel/model/items/ModuleItem.h"
#include "editing/views/EditorInterfaces.h"
#include "foundation/core/QoExceptions.h"
#include "foundation/core/Timers.h"
#include "platform/os/MainLoop.h"
#include "platform/rtl/system/SysUtils.h"
#include "platform/ui/controls/Forms.h"
#include "platform/ui/controls/StdCtrls.h"
#include "platform/ui/dialogs/ScriptedDriver.h"
#include "platform/ui/widgets/ComCtrls.h"
#include "tests/codemodel/PascalParserFixture.h"
#include "tests/support/TestSupport.h"
#include "tools/search/SearchTypeDialog.h"

namespace qor::test {
namespace {

// Opening and caret moves go into one list, so a test can check their order as well as their
// arguments.
class RecordingEditor : public TEditorInterface {
 public:
  void GetFileName(String& fileName) override { fileName = file; }
  bool OpenFile(const String& fileName) override {
    // Only the file name is recorded, because the folder is a temporary one that differs between
    // runs.
    calls.push_back(u"open " + ExtractFileName(fileName));
    // The opened file becomes the one in front, which GetFileName reports from then on.
    file = fileName;
    return true;
  }
  void GotoPosAndTop(int top, int line, int index) override {
    calls.push_back(Format(u"goto %d %d %d", {top, line, index}));
  }
  String file;
  std::vector<String> calls;
};

class SearchTypeDialogTest : public PascalParserTest {
 protected:
  void SetUp() override {
    PascalParserTest::SetUp();
    // The timers start before the loop and the application, and TearDown ends them after both are
    // gone, with the application destroyed before its loop. Holding the two by pointer is what
    // allows this order around the base fixture's own setup.
    InitializeTimers();
    loop_ = std::make_unique<TMainLoop>();
    app_ = std::make_unique<TApplication>();
    // The store is shared by the whole process, so it is emptied both before and after each test.
    KnownModulesCache().Clear();
    first_ = dir_.FileU("first.pas");
    second_ = dir_.FileU("second.pas");
    WriteBytes(ToUtf8(first_),
               "unit first;\r\ninterface\r\ntype\r\n  { the list }\r\n  TStringList = class\r\n  end;\r\n"
               "implementation\r\nend.\r\n");
    // This unit declares nothing: the dialog's rows come from the types added to the store below,
    // not from reading the files.
    WriteBytes(ToUtf8(second_), "unit second;\r\n");
    TKnownModule& a = KnownModulesCache().FindOrAdd(first_, TSourceLanguageKind::lanPascal);
    a.Types().Add(u"TStringList", ckClass);
    a.Types().Add(u"IStreamPersist", ckInterface);
    a.Types().Add(u"THelper", ckRecordHelper);
    TKnownModule& b = KnownModulesCache().FindOrAdd(second_, TSourceLanguageKind::lanPascal);
    b.Types().Add(u"TStringList", ckClass);
    b.Types().Add(u"TCollection", ckClass);
  }
  void TearDown() override {
    KnownModulesCache().Clear();
    app_.reset();
    loop_.reset();
    FinalizeTimers();
    PascalParserTest::TearDown();
  }
  static std::vector<std::string> Rows(TSearchTypeForm& form) {
    std::vector<std::string> rows;
    for (int i = 0; i < form.ListBox->ItemCount(); ++i) {
      const TListItem& item = form.ListBox->Item(i);
      rows.push_back(ToUtf8(item.Caption + u" " + ExtractFileName(item.SubItems.at(0))));
    }
    return rows;
  }

  TempDir dir_;
  String first_;
  String second_;
  std::unique_ptr<TMainLoop> loop_;
  std::unique_ptr<TApplication> app_;
};

TEST_F(SearchTypeDialogTest, TheFilterFindsNamesContainingTheTextIgnoringCase) {
  std::unique_ptr<TSearchTypeForm> form(CreateForm<TSearchTypeForm>(nullptr));
  form->SetLanguage(TSourceLanguageKind::lanPascal);
  // Rows are ordered by type name, not by module. The name declared twice gets one row per module,
  // and the file name tells the two apart.
  EXPECT_EQ(Rows(*form),
            (std::vector<std::string>{"IStreamPersist first.pas", "TCollection second.pas", "THelper first.pas",
                                      "TStringList first.pas", "TStringList second.pas"}));
  form->TypeEdit->SetText(u"stringl");
  EXPECT_EQ(Rows(*form), (std::vector<std::string>{"TStringList first.pas", "TStringList second.pas"}));
  form->SetLanguage(TSourceLanguageKind::lanCSharp);
  EXPECT_EQ(Rows(*form), (std::vector<std::string>{"TStringList first.pas", "TStringList second.pas"}))
      << "another language adds its own types, none here";
}

TEST_F(SearchTypeDialogTest, OkWithoutASelectionIsRefusedAndTheRowChosenComesBack) {
  TModuleTypeRef chosen(ckClass, String(), String());
  // The filter leaves a single row but does not select it, so the first OK is refused and the
  // dialog stays open. Down, pressed from the edit, selects that row and the second OK accepts it.
  TScriptedDriver driver(
      u"type TypeEdit collection\n"
      u"click OKBtn\n"
      u"expect No module selected to open\n"
      u"focus TypeEdit\n"
      u"key Down\n"
      u"click OKBtn\n");
  ASSERT_TRUE(ShowSearchTypeDialog(TSourceLanguageKind::lanPascal, chosen));
  EXPECT_EQ(chosen.TypeName, u"TCollection");
  // The module comes back with its full path, which is needed to open it.
  EXPECT_EQ(chosen.ModuleName, second_);
}

TEST_F(SearchTypeDialogTest, TheCaretGoesToTheTypeOpeningAnotherFileFirst) {
  TModuleItem& module = Parse(
      u"unit first;\r\ninterface\r\ntype\r\n  { the list }\r\n  TStringList = class\r\n  end;\r\n"
      u"implementation\r\nend.\r\n");
  const TModuleTypeRef ref(ckClass, first_, u"TStringList");
  // With the file already in front only the caret moves; otherwise the file is opened first and
  // the same caret move follows.
  for (const bool inFront : {true, false}) {
    SCOPED_TRACE(inFront);
    RecordingEditor editor;
    editor.file = inFront ? first_ : second_;
    OpenTypeModule(ref, editor, [&module] { return &module; });
    // The comment above the class is its prolog: the top line.
    std::vector<String> expected = {u"goto 3 4 2"};
    if (!inFront) expected.insert(expected.begin(), u"open first.pas");
    EXPECT_EQ(editor.calls, expected);
  }
  RecordingEditor editor;
  // This file was never written. The refusal comes before any call that opens a file or moves the
  // caret, even though the module at hand does contain the type.
  const TModuleTypeRef gone(ckClass, dir_.FileU("gone.pas"), u"TStringList");
  EXPECT_THROW(OpenTypeModule(gone, editor, [&module] { return &module; }), EQoToolsException);
  EXPECT_TRUE(editor.calls.empty());
  // Here the file exists and is in front, but its module has no type of this name, as after a
  // rename since the store was filled.
  const TModuleTypeRef renamed(ckClass, first_, u"TOtherList");
  editor.file = first_;
  EXPECT_THROW(OpenTypeModule(renamed, editor, [&module] { return &module; }), EQoToolsException);
}

}  // namespace
}  // namespace qor::test
