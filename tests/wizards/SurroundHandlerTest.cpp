// The surround-with handler: the popup's recently used part and tree
// (language filter, hidden folders), the macro values (predefined, callback,
// the parameters dialog, the clipboard, generics cut in Pascal), the data
// handed on, the history update, and class template expansion with
// "DEFINEMACRO:" lines.
#include "wizards/templates/SurroundHandler.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/core/UserQuestions.h"
#include "foundation/text/StoreFiles.h"
#include "platform/os/Clipboard.h"
#include "platform/os/MainLoop.h"
#include "platform/rtl/system/Exceptions.h"
#include "platform/ui/controls/Forms.h"
#include "platform/ui/dialogs/ScriptedDriver.h"
#include "tests/support/TestSupport.h"
#include "tests/wizards/StoreTestSupport.h"
#include "tests/wizards/TemplateTestSupport.h"

namespace qor {
namespace {

using test::Visible;

// The parent owns the new template. The pointer returned lets the caller set further fields before
// the store is saved, as the fixture does for top.
TEmbraceSnippet* AddTemplate(TEmbraceSnippetNode& parent, StringView name, std::uint8_t language, StringView prefix,
                             StringView postfix) {
  auto* t = parent.AddChild(std::make_unique<TEmbraceSnippet>(name));
  t->Language = language;
  t->Prefix.assign(prefix);
  t->Postfix.assign(postfix);
  return t;
}

TEmbraceSnippetNode* AddFolder(TEmbraceSnippetNode& parent, StringView name) {
  return parent.AddChild(std::make_unique<TEmbraceSnippetNode>(name));
}

// Runs the handler against a small store saved in the test folder, with a TScriptedDriver in the
// place of the user. Context ties the two together: it names the folder, the language and the
// popup position. The driver then records the popups and plays the steps of the script.
class SurroundHandlerTest : public test::TemplateStoreTest {
 protected:
  SurroundHandlerTest() {
    // The history and the clipboard outlive a single test, so they are emptied here and again in
    // the destructor. Otherwise an earlier test could change the popup or a macro value.
    SetSurroundHistory(EmbraceStoreKindInfo(0).historyKey, {});
    Clipboard().Clear();
    // The store of these tests:
    //   a/ a.p1 (Pascal) a.c1 (C#) a.all (all)
    //   csharp/ csharp.c2 (C#)
    //   empty/
    //   top (Pascal)
    TEmbraceSnippetsStore store(eskSurroundTemplates, Folder());
    store.Root().Clear();
    TEmbraceSnippetNode* a = AddFolder(store.Root(), u"a");
    AddTemplate(*a, u"p1", kTemplatePascal, u"begin <!classname!>", u"end; // <!membername!>");
    AddTemplate(*a, u"c1", kTemplateCSharp, u"{", u"}");
    // Made for the macro tests: first occurs twice but is asked for once, name(x) is not a valid
    // name and stays in the text, and clipboard is filled in without a question.
    AddTemplate(*a, u"all", kTemplateAllLanguages, u"<!first!> <!Second!> <!first!>", u"<!name(x)!> <!clipboard!>");
    TEmbraceSnippetNode* cs = AddFolder(store.Root(), u"csharp");
    AddTemplate(*cs, u"c2", kTemplateCSharp, u"x", u"");
    // A folder without templates, which no popup may show.
    AddFolder(store.Root(), u"empty");
    TEmbraceSnippet* top = AddTemplate(store.Root(), u"top", kTemplatePascal, u"try", u"finally\r\n  >|<\r\nend;");
    // Values that differ from those of a cleared TSurroundTemplateData, so a test can tell that
    // they were copied.
    top->Indent = 2;
    top->SelectEntity = true;
    store.Save();
  }
  ~SurroundHandlerTest() override {
    SetSurroundHistory(EmbraceStoreKindInfo(0).historyKey, {});
    Clipboard().Clear();
  }

  // StoreFolder makes the handler read the file written by the fixture. The popup test checks that
  // the point arrives unchanged.
  std::unique_ptr<TSurroundTemplateContext> Context(TSourceLanguageKind language) {
    auto context = std::make_unique<TSurroundTemplateContext>(eskSurroundTemplates, language);
    context->StoreFolder = Folder();
    context->PopupPoint = TPoint{40, 50};
    return context;
  }

  TApplication app_;
};

TEST_F(SurroundHandlerTest, ThePopupShowsTheFilteredTreeAndTheEditorItems) {
  // A template shows when its language fits or when it is for all languages, and a folder only if
  // something in it shows. So csharp is missing for Pascal, and top for C#. In the popup an
  // undefined language counts as Pascal.
  for (auto [language, expected] : std::vector<std::pair<TSourceLanguageKind, std::vector<String>>>{
           {TSourceLanguageKind::lanUndefined,
            {u"a", u"a/p1", u"a/all", u"top", u"-", u"Edit Surround templates", u"View Templates File"}},
           {TSourceLanguageKind::lanPascal,
            {u"a", u"a/p1", u"a/all", u"top", u"-", u"Edit Surround templates", u"View Templates File"}},
           {TSourceLanguageKind::lanCSharp,
            {u"a", u"a/c1", u"a/all", u"csharp", u"csharp/c2", u"-", u"Edit Surround templates",
             u"View Templates File"}},
       }) {
    SCOPED_TRACE(static_cast<int>(language));
    // Dismissing the popup chooses nothing, which is why the call below returns false.
    TScriptedDriver driver(u"dismiss");
    auto contextHolder = Context(language);
    TSurroundTemplateContext& context = *contextHolder;
    TSurroundTemplateData data;
    EXPECT_FALSE(SelectSurroundTemplate(context, data));
    ASSERT_EQ(driver.Popups().size(), 1u);
    EXPECT_EQ(driver.Popups()[0].items, expected);
    EXPECT_EQ(driver.Popups()[0].x, 40);
    EXPECT_EQ(driver.Popups()[0].y, 50);
  }
  EXPECT_EQ(EmbraceStoreKindInfo(0).displayName, String(u"Surround templates"));
}

TEST_F(SurroundHandlerTest, RecentlyUsedTemplatesOfTheLanguageComeFirst) {
  // Three places for recent templates; the history set next has more names than that.
  SetSurroundMRUSize(3);
  // Five entries, two of them C# only; one name that no longer exists.
  SetSurroundHistory(u"Surrounds", {u"a.c1", u"top", u"gone", u"csharp.c2", u"A.ALL", u"a.p1"});
  TScriptedDriver driver(u"popup all");
  auto contextHolder = Context(TSourceLanguageKind::lanPascal);
  TSurroundTemplateContext& context = *contextHolder;
  TSurroundTemplateData data;
  // Answers the parameters dialog that the macros of a.all bring up. The steps are added before
  // the call, because the dialog runs inside it.
  driver.Add(u"key Enter\nkey Down\nkey F2\nkey Enter\nclick OKBtn");
  EXPECT_TRUE(SelectSurroundTemplate(context, data));
  ASSERT_EQ(driver.Popups().size(), 1u);
  // a.c1 and csharp.c2 are passed over as C# templates and gone as a missing one, and none of them
  // uses up a place. That leaves top, A.ALL and a.p1 for the three places. Names are matched
  // without regard to case, and recent items show the short name without the folder.
  EXPECT_EQ(driver.Popups()[0].items, (std::vector<String>{u"top", u"all", u"p1", u"-", u"a", u"a/p1", u"a/all", u"top",
                                                           u"-", u"Edit Surround templates", u"View Templates File"}));
  // The chosen one moved to the top (by its own full name).
  EXPECT_EQ(SurroundHistory(u"Surrounds"),
            (std::vector<String>{u"a.all", u"a.c1", u"top", u"gone", u"csharp.c2", u"a.p1"}));

  // The list keeps at most 2 * size + 5 entries.
  SetSurroundMRUSize(1);
  // With size 1 the limit is 2 * 1 + 5 = 7. The chosen top goes in front of x0 to x9, and the cut
  // leaves top and x0 to x5.
  std::vector<String> many;
  for (int i = 0; i < 10; ++i) many.push_back(u"x" + IntToStr(i));
  SetSurroundHistory(u"Surrounds", many);
  TScriptedDriver second(u"popup top");
  EXPECT_TRUE(SelectSurroundTemplate(context, data));
  std::vector<String> history = SurroundHistory(u"Surrounds");
  ASSERT_EQ(history.size(), 7u);
  EXPECT_EQ(history[0], u"top");
  EXPECT_EQ(history[6], u"x5");
  EXPECT_EQ(second.Popups()[0].items.front(), u"a");  // no recent one of the list exists
}

TEST_F(SurroundHandlerTest, WithoutRecentSizeThePopupStartsWithTheTreeAndTheHistoryStays) {
  SetSurroundHistory(u"Surrounds", {u"top"});
  TScriptedDriver driver(u"popup top");
  auto contextHolder = Context(TSourceLanguageKind::lanPascal);
  TSurroundTemplateContext& context = *contextHolder;
  TSurroundTemplateData data;
  EXPECT_TRUE(SelectSurroundTemplate(context, data));
  // The history holds top, which fits the language, yet the popup starts with the first folder of
  // the tree.
  EXPECT_EQ(driver.Popups()[0].items.front(), u"a");
  EXPECT_EQ(SurroundHistory(u"Surrounds"), (std::vector<String>{u"top"}));
}

TEST_F(SurroundHandlerTest, TheChosenTemplateFillsTheData) {
  TScriptedDriver driver(u"popup top");
  auto contextHolder = Context(TSourceLanguageKind::lanPascal);
  TSurroundTemplateContext& context = *contextHolder;
  TSurroundTemplateData data;
  data.CaretOnFirstLine = true;  // left as it is
  ASSERT_TRUE(SelectSurroundTemplate(context, data));
  // The stored prefix is just "try". The handler ends both texts with a line break, so each of
  // them consists of whole lines.
  EXPECT_EQ(Visible(data.Prefix), "try\\r\\n");
  // The caret marker >|< is handed on in the text; placing the caret is left to whoever inserts
  // it.
  EXPECT_EQ(Visible(data.Suffix), "finally\\r\\n  >|<\\r\\nend;\\r\\n");
  EXPECT_EQ(data.Indent, 2);
  EXPECT_EQ(data.Style, TSurroundTemplateStyle::stsDefault);
  EXPECT_TRUE(data.SelectEntity);
  EXPECT_FALSE(data.WordSelect);
  EXPECT_FALSE(data.CorrectQuotes);
  EXPECT_TRUE(data.CaretOnFirstLine);
  // Unlike choosing a template, this resets every field, including CaretOnFirstLine.
  InitSurroundTemplateData(data);
  EXPECT_TRUE(data.Prefix.empty() && data.Suffix.empty() && data.Indent == 0 && !data.SelectEntity &&
              !data.CaretOnFirstLine);
}

TEST_F(SurroundHandlerTest, CustomMacrosAreAskedLastFirstAndTheClipboardIsNot) {
  Clipboard().SetAsText(u"clip");
  // The first row (Second, collected last) opens in edit mode: accept it
  // unchanged; then edit the second row (first) and accept the dialog.
  TScriptedDriver driver(u"popup a/all\nkey Enter\nkey Down\nkey F2\ntype InplaceEdit one\nkey Enter\nclick OKBtn");
  auto contextHolder = Context(TSourceLanguageKind::lanPascal);
  TSurroundTemplateContext& context = *contextHolder;
  TSurroundTemplateData data;
  ASSERT_TRUE(SelectSurroundTemplate(context, data));
  // One answer fills every place of its macro, so "one" appears twice. Second was accepted
  // unchanged and gives its own name.
  EXPECT_EQ(ToUtf8(data.Prefix), "one Second one\r\n");
  EXPECT_EQ(ToUtf8(data.Suffix), "<!name(x)!> clip\r\n");
  EXPECT_EQ(driver.PendingSteps(), 0);

  // Accepted without editing: each macro's value is its own name; an empty
  // clipboard gives an empty value.
  Clipboard().Clear();
  TScriptedDriver again(u"popup a/all\nkey Enter\nclick OKBtn");
  // The data still holds the texts of the first run, so this also shows that they are replaced,
  // not added to.
  ASSERT_TRUE(SelectSurroundTemplate(context, data));
  EXPECT_EQ(ToUtf8(data.Prefix), "first Second first\r\n");
  EXPECT_EQ(ToUtf8(data.Suffix), "<!name(x)!> \r\n");
}

TEST_F(SurroundHandlerTest, CancellingTheParametersEndsWithFalse) {
  // The dialog opens with its first row in edit mode, so Esc ends that edit and the button then
  // cancels the dialog.
  TScriptedDriver driver(u"popup a/all\nkey Esc\nclick CancelBtn");
  auto contextHolder = Context(TSourceLanguageKind::lanPascal);
  TSurroundTemplateContext& context = *contextHolder;
  TSurroundTemplateData data;
  EXPECT_FALSE(SelectSurroundTemplate(context, data));
  // The texts are filled in only after all macros have a value, so a cancelled dialog leaves the
  // data untouched.
  EXPECT_TRUE(data.Prefix.empty());
  EXPECT_EQ(driver.PendingSteps(), 0);
}

TEST_F(SurroundHandlerTest, TheCallbackAnswersBeforeTheDialog) {
  TScriptedDriver driver(u"popup a/all");  // no dialog step: none may show
  auto contextHolder = Context(TSourceLanguageKind::lanPascal);
  TSurroundTemplateContext& context = *contextHolder;
  std::vector<String> asked;
  context.OnGetMacroValue = [&](const String& name, String& value) {
    asked.push_back(name);
    // Returning false hands the macro on to the handler's own sources, here the clipboard.
    // Returning true settles it, and with every custom macro settled no dialog opens.
    if (name == u"clipboard") return false;
    value = u"<" + name + u">";
    return true;
  };
  TSurroundTemplateData data;
  ASSERT_TRUE(SelectSurroundTemplate(context, data));
  // The names come in the reverse of the order in which they were collected. first is asked once
  // for its two places, and name(x) not at all.
  EXPECT_EQ(asked, (std::vector<String>{u"clipboard", u"Second", u"first"}));
  EXPECT_EQ(ToUtf8(data.Prefix), "<first> <Second> <first>\r\n");
}

TEST_F(SurroundHandlerTest, PascalNamesLoseTheirGenericParameters) {
  // Under Pascal TList<T> becomes TList and Add<U> becomes Add. With an undefined language the
  // values stay whole, although the popup offers the same template.
  for (auto [language, prefix, suffix] : std::vector<std::tuple<TSourceLanguageKind, std::string, std::string>>{
           {TSourceLanguageKind::lanPascal, "begin TList\r\n", "end; // Add\r\n"},
           {TSourceLanguageKind::lanUndefined, "begin TList<T>\r\n", "end; // Add<U>\r\n"},
       }) {
    SCOPED_TRACE(static_cast<int>(language));
    TScriptedDriver driver(u"popup a/p1");
    auto contextHolder = Context(language);
    TSurroundTemplateContext& context = *contextHolder;
    TStringList macros;
    // The macros are passed as name=value lines.
    macros.Add(u"classname=TList<T>");
    macros.Add(u"membername=Add<U>");
    context.AssignMacros(macros);
    TSurroundTemplateData data;
    ASSERT_TRUE(SelectSurroundTemplate(context, data));
    EXPECT_EQ(ToUtf8(data.Prefix), prefix);
    EXPECT_EQ(ToUtf8(data.Suffix), suffix);
  }
}

TEST_F(SurroundHandlerTest, ApplyFindsByFullNameForTheLanguageAsGiven) {
  TScriptedDriver driver;
  TSurroundTemplateData data;
  auto pascalHolder = Context(TSourceLanguageKind::lanPascal);
  TSurroundTemplateContext& pascal = *pascalHolder;
  // The full name is matched without regard to case, and no popup is involved.
  EXPECT_TRUE(ApplySurroundTemplate(u"TOP", pascal, data));
  EXPECT_EQ(ToUtf8(data.Prefix), "try\r\n");
  // An undefined language finds only templates of all languages.
  auto undefinedHolder = Context(TSourceLanguageKind::lanUndefined);
  TSurroundTemplateContext& undefined = *undefinedHolder;
  // top is a Pascal template. The popup would offer it for an undefined language, but here the
  // language is not replaced by Pascal first.
  EXPECT_FALSE(ApplySurroundTemplate(u"top", undefined, data));
  EXPECT_FALSE(ApplySurroundTemplate(u"a.nothing", pascal, data));
  EXPECT_TRUE(driver.Popups().empty());
}

TEST(SurroundMacroNamesTest, NamesAreCollectedTrimmedValidOnceInOrder) {
  // The blanks around a are trimmed, b(x) and my-macro are not valid names, and A repeats a in
  // another case. c stands in both texts and keeps its first place, d comes from the suffix, and
  // <!e is never closed.
  EXPECT_EQ(CollectMacroNames(u"<! a !> <!b(x)!> <!my-macro!> <!A!> <!c!>", u"<!c!><!d!> <!e"),
            (std::vector<String>{u"a", u"c", u"d"}));
  // An empty name, a closing mark without an opening one and an opening mark without an end all
  // yield nothing.
  EXPECT_EQ(CollectMacroNames(u"<!!> !> <!", u""), (std::vector<String>{}));
}

TEST(SurroundOptionsTest, TheRecentSizeIsHeldWithinZeroToNine) {
  // Values outside the range go to the nearest limit: -1 becomes 0 and 10 becomes 9.
  for (auto [set, expected] : std::vector<std::pair<int, int>>{{-1, 0}, {0, 0}, {5, 5}, {9, 9}, {10, 9}}) {
    SetSurroundMRUSize(set);
    EXPECT_EQ(SurroundMRUSize(), expected);
  }
  // The size is a global setting, so it is put back to 0 for the tests that expect no recent part.
  SetSurroundMRUSize(0);
}

// ---- the editor items ---------------------------------------------------------------

TEST_F(SurroundHandlerTest, TheEditorItemsOpenTheEditorAndTheFile) {
  std::vector<String> opened;
  // Exchange returns the handler installed before, which is kept so that it can be put back. The
  // new one refers to the local list opened and must not stay installed after this test.
  TOpenFileHandler previous = SurroundFileViewer().Exchange([&](const String& file) {
    opened.push_back(file);
    return true;
  });
  std::vector<int> edited;
  // Stands in for the real editor and records the kind of store it was asked to edit. It refers to
  // a local list as well, so it is removed before the test ends.
  SetEditTemplatesHandler([&](int kind, const String& folder) {
    edited.push_back(kind);
    EXPECT_EQ(folder, Folder());
    return true;
  });
  // One popup step for each of the two calls below. Both return false because an editor item is
  // not a template.
  TScriptedDriver driver(u"popup View Templates File\npopup Edit Surround Templates");
  auto contextHolder = Context(TSourceLanguageKind::lanPascal);
  TSurroundTemplateContext& context = *contextHolder;
  TSurroundTemplateData data;
  EXPECT_FALSE(SelectSurroundTemplate(context, data));
  EXPECT_FALSE(SelectSurroundTemplate(context, data));
  SurroundFileViewer().Exchange(previous);
  SetEditTemplatesHandler(nullptr);
  EXPECT_EQ(opened, (std::vector<String>{Folder() + u"/EmbraceTemplates.xml"}));
  EXPECT_EQ(edited, (std::vector<int>{0}));
}

// ---- the multi-line surround dialog ---------------------------------------------------

TEST_F(SurroundHandlerTest, TheMultiLineDialogFillsTheDataAndItsHistories) {
  // The newest entry comes first, and the dialog starts with it: the script never touches the
  // prefix, and the result is a single quote.
  SetSurroundHistory(kMultiLinePrefixHistory, {u"'", u"x"});
  SetSurroundHistory(kMultiLineSuffixHistory, {});
  TSurroundTemplateData data;
  data.Indent = 3;  // left as it is
  {
    // The check box starts checked, so one click turns it off and CorrectQuotes comes back false.
    // The block ends this driver before the next one is created.
    TScriptedDriver driver(u"type SuffixCombo ' +\nclick ConvertCheck\nclick OKBtn");
    ASSERT_TRUE(ExecuteMultiLineSurroundDialog(data));
    EXPECT_EQ(driver.PendingSteps(), 0);
  }
  EXPECT_EQ(data.Prefix, u"'");
  EXPECT_EQ(data.Suffix, u"' +");
  EXPECT_EQ(data.Style, TSurroundTemplateStyle::stsMultiLine);
  EXPECT_FALSE(data.CorrectQuotes);
  EXPECT_EQ(data.Indent, 3);
  // The accepted prefix was already the first entry, so it is not added a second time.
  EXPECT_EQ(SurroundHistory(kMultiLinePrefixHistory), (std::vector<String>{u"'", u"x"}));
  EXPECT_EQ(SurroundHistory(kMultiLineSuffixHistory), (std::vector<String>{u"' +"}));

  // The box starts checked; the suffix starts with its newest entry.
  TScriptedDriver driver(u"choose PrefixCombo x\nclick OKBtn");
  InitSurroundTemplateData(data);
  ASSERT_TRUE(ExecuteMultiLineSurroundDialog(data));
  EXPECT_EQ(data.Prefix, u"x");
  EXPECT_EQ(data.Suffix, u"' +");
  EXPECT_TRUE(data.CorrectQuotes);
  // Choosing x moves it to the front and keeps the other entry behind it.
  EXPECT_EQ(SurroundHistory(kMultiLinePrefixHistory), (std::vector<String>{u"x", u"'"}));

  TScriptedDriver cancel(u"click CancelBtn");
  InitSurroundTemplateData(data);
  EXPECT_FALSE(ExecuteMultiLineSurroundDialog(data));
  // Cancelling leaves the data as InitSurroundTemplateData made it.
  EXPECT_TRUE(data.Prefix.empty() && data.Suffix.empty());
  // The fixture clears only the history of the surround store, so these two have to be emptied
  // here.
  SetSurroundHistory(kMultiLinePrefixHistory, {});
  SetSurroundHistory(kMultiLineSuffixHistory, {});
}

// ---- class templates ------------------------------------------------------------------

class ExpandTemplateTest : public testing::Test {
 protected:
  // Each call overwrites the same file, so a test can have only one template at a time.
  String Write(const std::string& bytes) {
    const std::string path = dir_.File("template.pas");
    test::WriteBytes(path, bytes);
    return FromUtf8(path);
  }
  TMainLoop loop_;
  TApplication app_;
  test::TempDir dir_;
};

TEST_F(ExpandTemplateTest, ParameterLinesAreAskedAndExpanded) {
  struct Case {
    const char* name;
    std::string file;
    const char16_t* script;
    std::vector<std::string> expected;
  };
  // The class name given below is TFoo, so <!ClassName!> yields that unless a parameter of the
  // same name hides it. An unedited parameter gives its own name, not its description. The
  // DEFINEMACRO lines remain in the output, and a tag without a value is removed.
  const std::vector<Case> cases = {
      {"no parameters: caller macros, undefined tags disappear",
       "procedure <!ClassName!>.Run;<!nothing!>\nbegin <!x(<!ClassName!>)!>end;\n",
       u"",
       {"procedure TFoo.Run;", "begin end;"}},
      {"one parameter, edited",
       "// DEFINEMACRO:Count=how many\nFItems: array[0..<!Count!>] of <!ClassName!>;\n",
       u"type InplaceEdit 7\nkey Enter",
       {"// DEFINEMACRO:Count=how many", "FItems: array[0..7] of TFoo;"}},
      {"an empty description defines nothing",
       "// DEFINEMACRO:Count=\n{DEFINEMACRO:NoEquals}\nx<!Count!>y\n",
       u"",
       {"// DEFINEMACRO:Count=", "{DEFINEMACRO:NoEquals}", "xy"}},
      {"a name declared twice is asked once; a parameter hides the caller's macro",
       "DEFINEMACRO:ClassName=first\nDEFINEMACRO:ClassName=second\n<!ClassName!>\n",
       u"key Enter",
       {"DEFINEMACRO:ClassName=first", "DEFINEMACRO:ClassName=second", "ClassName"}},
      {"the byte-order mark is detected", "\xEF\xBB\xBF<!ClassName!> \xC3\xA9\n", u"", {"TFoo \xC3\xA9"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // An empty script means that no dialog may open. A single parameter needs only the edit field
    // and Enter, with no OK button.
    TScriptedDriver driver(c.script);
    TStringList lines;
    ExpandTemplateForClass(Write(c.file), u"TFoo", lines);
    std::vector<std::string> got;
    for (int i = 0; i < lines.Count(); ++i) got.push_back(ToUtf8(lines.Strings(i)));
    EXPECT_EQ(got, c.expected);
    // Catches a dialog that should have opened but did not, since its steps would be left over.
    EXPECT_EQ(driver.PendingSteps(), 0);
  }
}

TEST_F(ExpandTemplateTest, TwoParametersShowOneDialogAndCancelAborts) {
  const String file = Write("// DEFINEMACRO:A=first\n// DEFINEMACRO:B=second\n<!A!>-<!B!>\n");
  {
    // The rows follow the order of declaration: Enter accepts A unchanged, and the next row is B,
    // which becomes bee. The surround dialog lists its macros the other way round.
    TScriptedDriver driver(u"key Enter\nkey Down\nkey F2\ntype InplaceEdit bee\nkey Enter\nclick OKBtn");
    TStringList lines;
    ExpandTemplate(file, lines, TStringList());
    // Index 2 is the third line, because the two declaration lines stay in front of it.
    EXPECT_EQ(ToUtf8(lines.Strings(2)), "A-bee");
  }
  TScriptedDriver driver(u"key Esc\nclick CancelBtn");
  TStringList lines;
  // ExpandTemplate has no result that could report a cancelled dialog, so it raises EAbort and
  // callers have to expect that.
  EXPECT_THROW(ExpandTemplate(file, lines, TStringList()), EAbort);
}

}  // namespace
}  // namespace qor
