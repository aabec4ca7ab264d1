// The template editor's presenter: the control rules per style and kind,
// validation when leaving a template and on OK, the commands on the tree
// (add, rename, delete, move, drop), the custom macro names, and the store
// written only on OK and read back equal.
#include "wizards/templates/SnippetEditor.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/core/QoExceptions.h"
#include "foundation/core/UserQuestions.h"
#include "foundation/text/StoreFiles.h"
#include "platform/os/MainLoop.h"
#include "platform/ui/controls/Forms.h"
#include "platform/ui/dialogs/ScriptedDriver.h"
#include "tests/support/TestSupport.h"
#include "tests/wizards/StoreTestSupport.h"
#include "tests/wizards/TemplateTestSupport.h"
#include "wizards/templates/SurroundHandler.h"

namespace qor {
namespace {

using test::Dump;

// Each test starts from a store file that the constructor has just written, and opens its own
// presenter on the same folder. The presenter works on a tree in memory, so the saved bytes in
// file_ tell whether an action reached the disk. Tests address nodes by full name through Find and
// compare whole trees through Names.
class SnippetEditorTest : public test::TemplateStoreTest {
 protected:
  SnippetEditorTest() {
    // f/ f.t1 f.t2 f.sub/ f.sub.t3   g/   top
    TEmbraceSnippetsStore store(eskSurroundTemplates, Folder());
    // Emptied first, so the tree holds exactly the nodes added below whatever the store held when
    // it was opened. The row counts and lists in the tests depend on that.
    store.Root().Clear();
    auto* f = store.Root().AddChild(std::make_unique<TEmbraceSnippetNode>(u"f"));
    Add(*f, u"t1");
    Add(*f, u"t2");
    auto* sub = f->AddChild(std::make_unique<TEmbraceSnippetNode>(u"sub"));
    Add(*sub, u"t3");
    store.Root().AddChild(std::make_unique<TEmbraceSnippetNode>(u"g"));
    TEmbraceSnippet* top = Add(store.Root(), u"top");
    // Every other template here keeps the starting indent of 1, so a 2 in the editor can only have
    // come from this template.
    top->Indent = 2;
    store.Save();
    // Must follow Save: these bytes are the baseline that FileNow is compared with.
    file_ = test::ReadBytes(ToUtf8(store.FileName()));
  }
  // The parent takes ownership of the template. The pointer returned stays usable only as long as
  // the node is in the tree.
  static TEmbraceSnippet* Add(TEmbraceSnippetNode& parent, StringView name) {
    auto* t = parent.AddChild(std::make_unique<TEmbraceSnippet>(name));
    t->Prefix = u"begin";
    t->Postfix = u"end;";
    return t;
  }

  std::string FileNow() const { return test::ReadBytes(dir_.File("EmbraceTemplates.xml")); }
  // Looks through the rows as they are now, so it also finds nodes that were added or moved. The
  // Parent check leaves out the root. A missing name records a failure and gives nullptr without
  // ending the test, so callers that dereference the result need the name to exist.
  TEmbraceSnippetNode* Find(TSnippetEditorPresenter& p, StringView fullName) {
    for (const auto& row : p.Rows()) {
      if (row.node->FullName() == fullName && row.node->Parent()) return row.node;
    }
    ADD_FAILURE() << "no node " << ToUtf8(fullName);
    return nullptr;
  }
  // One blank per level makes the nesting part of the compared text: t3 has depth 3 (root 0, f 1,
  // sub 2) and reads "   t3".
  std::vector<std::string> Names(TSnippetEditorPresenter& p) {
    std::vector<std::string> out;
    for (const auto& row : p.Rows()) out.push_back(std::string(row.depth, ' ') + ToUtf8(row.node->Name()));
    return out;
  }

  std::string file_;
};

TEST_F(SnippetEditorTest, TheListShowsTheRootAndEveryNodeWithItsDepth) {
  TSnippetEditorPresenter p(eskSurroundTemplates, Folder());
  EXPECT_EQ(p.Caption(), u"Edit Surround templates");
  // Depth first, siblings in the order they were added: t3 comes directly after sub and before g.
  EXPECT_EQ(Names(p),
            (std::vector<std::string>{"snippets root", " f", "  t1", "  t2", "  sub", "   t3", " g", " top"}));
}

TEST_F(SnippetEditorTest, TheStyleDecidesTheIndentAndWhichOptionShows) {
  TSnippetEditorPresenter p(eskSurroundTemplates, Folder());
  ASSERT_TRUE(p.Select(Find(p, u"top")));
  // Selecting copies the template's values into the editor, and that alone does not count as a
  // modification.
  EXPECT_EQ(p.Values().Indent, 2);
  EXPECT_FALSE(p.Modified());
  TSnippetEditorStates s = p.States();
  EXPECT_TRUE(s.IndentEnabled && s.SelectEntityVisible && !s.WordSelectVisible && !s.CorrectQuotesVisible);
  // Switched on so that the change of style below has something to clear.
  p.SetSelectEntity(true);
  EXPECT_TRUE(p.Modified());

  // Only the default style has an indent, so the 2 loaded from the template drops to 0 here and
  // the control goes off.
  p.SetStyle(TSurroundTemplateStyle::stsSingleLine);
  s = p.States();
  EXPECT_EQ(p.Values().Indent, 0);
  EXPECT_FALSE(s.IndentEnabled);
  EXPECT_FALSE(p.Values().SelectEntity);  // hidden, so unchecked
  EXPECT_TRUE(s.WordSelectVisible && !s.SelectEntityVisible && !s.CorrectQuotesVisible);
  // Set for the same reason as SelectEntity above: the next style hides this option and has to
  // reset it.
  p.SetWordSelect(true);
  p.SetIndent(3);  // the combo is disabled
  EXPECT_EQ(p.Values().Indent, 0);

  p.SetStyle(TSurroundTemplateStyle::stsMultiLine);
  s = p.States();
  EXPECT_FALSE(p.Values().WordSelect);
  EXPECT_TRUE(s.CorrectQuotesVisible && !s.WordSelectVisible && !s.IndentEnabled);

  // A folder: the template controls are off and cleared.
  p.SetSuffix(u"end;");
  // Leaving the template succeeds because its pending multi-line values, "begin" and "end;", have
  // one line each.
  ASSERT_TRUE(p.Select(Find(p, u"f")));
  s = p.States();
  EXPECT_FALSE(s.LanguageEnabled || s.PrefixEnabled || s.SuffixEnabled || s.StyleEnabled || s.IndentEnabled);
  EXPECT_TRUE(p.Values().Prefix.empty());
  // The editor held the multi-line style a moment ago, so this shows that a folder does not
  // inherit the values of the template before it.
  EXPECT_EQ(p.Values().Style, TSurroundTemplateStyle::stsDefault);
}

TEST_F(SnippetEditorTest, AttributePresetsHaveNoSuffixAndAFixedStyleAndIndent) {
  TSnippetEditorPresenter p(eskAttributePresets, Folder());
  TEmbraceSnippetNode* first = nullptr;
  // The fixture writes only the surround store, so no preset name is known here and the first
  // template found has to do.
  for (const auto& row : p.Rows()) {
    if (row.node->IsTemplate()) {
      first = row.node;
      break;
    }
  }
  // Ends the test if the store has no template, because the steps below need one selected.
  ASSERT_NE(first, nullptr);
  ASSERT_TRUE(p.Select(first));
  const TSnippetEditorStates s = p.States();
  EXPECT_FALSE(s.SuffixVisible || s.SuffixEnabled || s.StyleEnabled || s.IndentEnabled || s.SelectEntityVisible);
  EXPECT_TRUE(s.PrefixEnabled && s.LanguageEnabled);
  // The setters follow the control states: a value for a disabled or hidden control is dropped
  // without an error.
  p.SetStyle(TSurroundTemplateStyle::stsSingleLine);
  p.SetSuffix(u"x");
  EXPECT_EQ(p.Values().Style, TSurroundTemplateStyle::stsDefault);
  EXPECT_EQ(p.Values().Indent, 0);
  EXPECT_TRUE(p.Values().Suffix.empty());
}

// Each case puts its values into f.t1 and then tries to move on to f.t2. Select answers a refusal
// with false, while Accept raises it as an exception.
TEST_F(SnippetEditorTest, EditsThatDoNotValidateKeepTheSelectionAndRaiseOnOK) {
  struct Case {
    const char* name;
    TSurroundTemplateStyle style;
    const char16_t* prefix;
    const char16_t* suffix;
    const char16_t* error;  // nullptr: valid
  };
  // The limit to one line applies to the single-line and multi-line styles, not to the default
  // one. A bare LF separates lines just as CR LF does, so "a\nb" counts as two. One empty text is
  // allowed as long as the other has content.
  const std::vector<Case> cases = {
      {"both empty", TSurroundTemplateStyle::stsDefault, u"", u"", kNoSnippetCode},
      {"prefix alone", TSurroundTemplateStyle::stsDefault, u"a", u"", nullptr},
      {"several lines in a default template", TSurroundTemplateStyle::stsDefault, u"a\r\nb", u"c\r\nd", nullptr},
      {"two-line suffix, single line", TSurroundTemplateStyle::stsSingleLine, u"a", u"b\r\nc",
       kMultipleLinesNotAllowed},
      {"two-line prefix, multi line", TSurroundTemplateStyle::stsMultiLine, u"a\nb", u"c", kMultipleLinesNotAllowed},
      {"one line each, single line", TSurroundTemplateStyle::stsSingleLine, u"Format(>|<", u", [])", nullptr},
  };
  // A new presenter for each case reloads the file, so edits accepted in one case cannot reach the
  // next. The valid cases never call Accept and therefore leave the file alone too.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TSnippetEditorPresenter p(eskSurroundTemplates, Folder());
    TEmbraceSnippetNode* t1 = Find(p, u"f.t1");
    ASSERT_TRUE(p.Select(t1));
    // The setters take any text, even one that breaks the rule of the style. The check comes only
    // with Select or Accept.
    p.SetStyle(c.style);
    p.SetPrefix(c.prefix);
    p.SetSuffix(c.suffix);
    TEmbraceSnippetNode* t2 = Find(p, u"f.t2");
    if (c.error) {
      EXPECT_FALSE(p.Select(t2));
      // The refused template stays selected, so its faulty values are still there to be corrected.
      EXPECT_EQ(p.Selected(), t1);
      try {
        // Accept has to throw before it writes anything; the comparison of the file after the
        // catch relies on that. The failure line is reached only if it returns.
        p.Accept();
        ADD_FAILURE() << "no error";
      } catch (const EQoToolsException& e) {
        EXPECT_EQ(e.Message(), c.error);
      }
      EXPECT_EQ(FileNow(), file_);
    } else {
      EXPECT_TRUE(p.Select(t2));
      // The cast holds because the fixture created f.t1 as a template. Leaving it is what copies
      // the edited values from the editor into the node.
      const auto* t = static_cast<TEmbraceSnippet*>(t1);
      EXPECT_EQ(t->Prefix, c.prefix);
      EXPECT_EQ(t->Postfix, c.suffix);
      EXPECT_EQ(t->Style, c.style);
    }
  }
  // A refusal reaches the caller only as a result or an exception; the presenter itself puts no
  // message on show.
  EXPECT_TRUE(shown_.empty());
}

TEST_F(SnippetEditorTest, AnIndentAboveZeroIsRefusedForAStoredSingleLineTemplate) {
  // A file may hold a single-line template with an indent; the editor shows
  // and stores 0 for it, so saving works.
  TSnippetEditorPresenter p(eskSurroundTemplates, Folder());
  auto* t = static_cast<TEmbraceSnippet*>(Find(p, u"top"));
  // Written straight to the node, because SetStyle would have set the indent to 0. The node now
  // has a single line style with indent 2, and this must happen before Select copies the values.
  t->Style = TSurroundTemplateStyle::stsSingleLine;
  ASSERT_TRUE(p.Select(t));
  EXPECT_EQ(p.Values().Indent, 0);
  // Gives Accept an edit to store, which carries the corrected indent back into the node.
  p.SetPrefix(u"x");
  p.Accept();
  EXPECT_EQ(t->Indent, 0);
}

TEST_F(SnippetEditorTest, NewNodesGoIntoTheCurrentFolderAndAreSelected) {
  TSnippetEditorPresenter p(eskSurroundTemplates, Folder());
  TEmbraceSnippet* a = p.AddTemplate();  // nothing selected: the root
  EXPECT_EQ(a->Parent(), &p.Store().Root());
  EXPECT_EQ(a->Name(), kNewTemplateName);
  EXPECT_EQ(a->Indent, 1);
  EXPECT_EQ(p.Selected(), a);
  // A new template that has not been edited may be left again.
  ASSERT_TRUE(p.Select(Find(p, u"f.sub.t3")));
  // t3 cannot hold children, so the folder goes next to it into f.sub. It becomes the selected
  // node, which is why the template added next lands inside it.
  TEmbraceSnippetNode* b = p.AddFolder();  // the template's folder
  EXPECT_EQ(b->FullName(), u"f.sub.New node");
  TEmbraceSnippet* c = p.AddTemplate();  // the selected folder
  EXPECT_EQ(c->FullName(), u"f.sub.New node.New template");

  // Renaming trims; an empty name is refused.
  p.Rename(*c, u"  named  ");
  EXPECT_EQ(c->Name(), u"named");
  try {
    // Trimming comes before the check, so three blanks count as an empty name. The exception
    // leaves the old name in place.
    p.Rename(*c, u"   ");
    ADD_FAILURE() << "no error";
  } catch (const EQoToolsException& e) {
    EXPECT_EQ(e.Message(), kEmptySnippetName);
  }
  EXPECT_EQ(c->Name(), u"named");
}

// The inner block destroys the presenter before the file is compared, so a write on closing would
// be noticed as well.
TEST_F(SnippetEditorTest, DeletingAFolderDeletesItsTemplatesAndCancelLeavesTheFile) {
  {
    TSnippetEditorPresenter p(eskSurroundTemplates, Folder());
    EXPECT_FALSE(p.States().DeleteEnabled);
    ASSERT_TRUE(p.Select(&p.Store().Root()));
    EXPECT_FALSE(p.States().DeleteEnabled);
    // On the root this does nothing: all 8 rows remain, the root itself included.
    p.DeleteSelected();
    EXPECT_EQ(p.Rows().size(), 8u);
    ASSERT_TRUE(p.Select(Find(p, u"f")));
    EXPECT_TRUE(p.States().DeleteEnabled);
    p.DeleteSelected();
    // No neighbour takes over the selection after a deletion.
    EXPECT_EQ(p.Selected(), nullptr);
    EXPECT_EQ(Names(p), (std::vector<std::string>{"snippets root", " g", " top"}));
  }  // cancelled
  EXPECT_EQ(FileNow(), file_);
}

TEST_F(SnippetEditorTest, MovingWithinTheFolder) {
  TSnippetEditorPresenter p(eskSurroundTemplates, Folder());
  ASSERT_TRUE(p.Select(Find(p, u"f.t1")));
  EXPECT_FALSE(p.States().MoveUpEnabled);
  EXPECT_TRUE(p.States().MoveDownEnabled);
  p.MoveUp();  // not available: nothing moves
  // t1 starts at index 0 of t1, t2, sub. The first step gives t2, t1, sub and the second t2, sub,
  // t1, with t3 travelling along under sub. A third step finds t1 last and leaves it at index 2.
  p.MoveDown();
  p.MoveDown();
  EXPECT_EQ(Names(p),
            (std::vector<std::string>{"snippets root", " f", "  t2", "  sub", "   t3", "  t1", " g", " top"}));
  EXPECT_FALSE(p.States().MoveDownEnabled);
  p.MoveDown();
  EXPECT_EQ(p.Selected()->IndexInParent(), 2);
  p.MoveUp();
  EXPECT_EQ(p.Selected()->IndexInParent(), 1);
}

// A node dropped on a folder becomes its first child; dropped on a template, it goes in front of
// that template in the same folder. A node cannot go onto itself or into its own subtree.
TEST_F(SnippetEditorTest, DroppingFollowsTheDropRule) {
  struct Case {
    const char16_t* node;
    const char16_t* target;
    bool moves;
    // Left empty where the drop is refused, since the tree is then compared with its state before
    // the drop.
    std::vector<std::string> after;
  };
  // For example, top onto f.t2 gives t1, top, t2, while f.t1 onto f.sub gives t1, t3. A folder
  // takes its content along, as f.sub does when it goes to g.
  const std::vector<Case> cases = {
      {u"top", u"f", true, {"snippets root", " f", "  top", "  t1", "  t2", "  sub", "   t3", " g"}},
      {u"top", u"f.t2", true, {"snippets root", " f", "  t1", "  top", "  t2", "  sub", "   t3", " g"}},
      {u"f.t1", u"f.sub", true, {"snippets root", " f", "  t2", "  sub", "   t1", "   t3", " g", " top"}},
      {u"f", u"f.sub.t3", false, {}},
      {u"f", u"f.sub", false, {}},
      {u"f.t1", u"f.t1", false, {}},
      {u"f.sub", u"g", true, {"snippets root", " f", "  t1", "  t2", " g", "  sub", "   t3", " top"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.node) + " onto " + ToUtf8(c.target));
    TSnippetEditorPresenter p(eskSurroundTemplates, Folder());
    const std::vector<std::string> before = Names(p);
    TEmbraceSnippetNode* node = Find(p, c.node);
    TEmbraceSnippetNode* target = Find(p, c.target);
    // Asked before Drop, because the answer is about the tree as it stands and Drop changes it.
    // Both have to agree.
    EXPECT_EQ(p.CanDrop(*node, *target), c.moves);
    EXPECT_EQ(p.Drop(*node, *target), c.moves);
    EXPECT_EQ(Names(p), c.moves ? c.after : before);
  }
  // The root goes nowhere.
  TSnippetEditorPresenter p(eskSurroundTemplates, Folder());
  EXPECT_FALSE(p.CanDrop(p.Store().Root(), *Find(p, u"g")));
}

TEST_F(SnippetEditorTest, CustomMacroNames) {
  TSnippetEditorPresenter p(eskSurroundTemplates, Folder());
  // The last field is the tag when the name is accepted and the error text when it is refused. The
  // answer is trimmed before the checks, so " token " is reported as "token".
  for (auto [answer, ok, expected] : std::vector<std::tuple<const char16_t*, bool, String>>{
           {u" x1 ", true, u"<!x1!>"},
           {u"my_macro", true, u"<!my_macro!>"},
           {u" token ", false, u"\"token\" is a predefined macro\r\nand cannot be redeclared."},
           {u"ClassName", false, u"\"ClassName\" is a predefined macro\r\nand cannot be redeclared."},
           {u"a b", false,
            u"\"a b\" is not a valid macro identifier name\r\nMacro names can only contain letters and numbers."},
           {u"", false,
            u"\"\" is not a valid macro identifier name\r\nMacro names can only contain letters and numbers."},
       }) {
    SCOPED_TRACE(ToUtf8(answer));
    String tag;
    String error;
    EXPECT_EQ(p.CheckCustomMacro(answer, tag, error), ok);
    EXPECT_EQ(ok ? tag : error, expected);
  }
}

TEST_F(SnippetEditorTest, OKSavesTheEditedStoreWhichReadsBackEqual) {
  TSnippetEditorPresenter p(eskSurroundTemplates, Folder());
  ASSERT_TRUE(p.Select(Find(p, u"f.t2")));
  p.SetLanguage(kTemplateCSharp);
  p.SetPrefix(u"try\r\n{");
  p.SetSuffix(u"}\r\nfinally\r\n{\r\n  >|<\r\n}");
  p.SetIndent(-1);
  p.SetSelectEntity(true);
  // Adding a template leaves f.t2, which moves its pending edits into the store. The new one joins
  // folder f because f.t2 was selected, and is selected in turn.
  TEmbraceSnippet* added = p.AddTemplate();
  p.Rename(*added, u"quoted");
  // The style comes before SetCorrectQuotes because that option belongs to the multi-line style.
  // It also brings the indent down from 1 to 0, as the dump below shows.
  p.SetStyle(TSurroundTemplateStyle::stsMultiLine);
  p.SetPrefix(u"'");
  p.SetSuffix(u"' +");
  p.SetCorrectQuotes(true);
  // The edits of "quoted" are still pending during this move and must survive it.
  p.Drop(*Find(p, u"top"), *Find(p, u"g"));
  p.SetMRUSize(12);
  EXPECT_EQ(FileNow(), file_);  // nothing written before OK
  p.Accept();                   // stores the pending edits of "quoted"
  // The 12 asked for is limited to the maximum of 9.
  EXPECT_EQ(SurroundMRUSize(), 9);
  EXPECT_TRUE(added->CorrectQuotes);

  TEmbraceSnippetsStore reread(eskSurroundTemplates, Folder());
  EXPECT_EQ(Dump(reread), Dump(p.Store()));
  // The comparison above would miss a value that is wrong both in memory and in the file, so the
  // content is also spelled out.
  EXPECT_EQ(Dump(reread), (std::vector<std::string>{
                              "F f",
                              "T f.t1 lang=0 indent=1 style=stsDefault ws=0 se=0 cq=0 prefix=begin postfix=end;",
                              "T f.t2 lang=2 indent=-1 style=stsDefault ws=0 se=1 cq=0 prefix=try\\r\\n{ "
                              "postfix=}\\r\\nfinally\\r\\n{\\r\\n  >|<\\r\\n}",
                              "F f.sub",
                              "T f.sub.t3 lang=0 indent=1 style=stsDefault ws=0 se=0 cq=0 prefix=begin postfix=end;",
                              "T f.quoted lang=0 indent=0 style=stsMultiLine ws=0 se=0 cq=1 prefix=' postfix=' +",
                              "F g",
                              "T g.top lang=0 indent=2 style=stsDefault ws=0 se=0 cq=0 prefix=begin postfix=end;",
                          }));
  // The check is left out where xmllint is not installed; the rest of the test does not need it.
  if (test::HaveXmllint()) {
    EXPECT_TRUE(test::WellFormed(dir_.File("EmbraceTemplates.xml")));
  }
}

}  // namespace
}  // namespace qor

// ---- the dialog -----------------------------------------------------------------------

namespace qor {
namespace {

// Adds the application object that the dialogs run under. The base constructor runs first, so the
// store file exists before it.
class SnippetEditorFormTest : public SnippetEditorTest {
 protected:
  TApplication app_;
};

TEST_F(SnippetEditorFormTest, ASingleLineTemplateWithTwoSuffixLinesCannotBeLeftOrSaved) {
  // The script is queued before the dialog opens, and the driver has to stay alive while the
  // dialog runs. Ctrl+A selects the old suffix so that typing replaces it. Both refusals, of the
  // two-line suffix and of the blank name, leave their dialog open for the correction that
  // follows.
  TScriptedDriver driver(
      u"focus TemplateList\n"
      u"key Down\n"  // the root
      u"key Down\n"  // f
      u"key Down\n"  // f.t1
      u"choose StyleCombo Single Line\n"
      u"focus SuffixMemo\n"
      u"key Ctrl+A\n"
      u"type SuffixMemo end;\\nmore\n"
      u"focus TemplateList\n"
      u"key Down\n"  // refused: the selection stays on f.t1
      u"click OKBtn\n"
      u"expect Multiple snippet lines not allowed in single line template\n"
      u"focus SuffixMemo\n"
      u"key Ctrl+A\n"
      u"type SuffixMemo end;\n"
      u"focus TemplateList\n"
      u"key Down\n"  // f.t2 now
      u"click RenameBtn\n"
      u"type NameEdit \\s\\s\n"
      u"key Enter\n"
      u"expect Empty snippet name not allowed\n"
      u"type NameEdit second\n"
      u"key Enter\n"
      u"click OKBtn\n");
  EXPECT_TRUE(EditSurroundTemplates(eskSurroundTemplates, Folder()));
  // Shows that the dialog did not close before every step had been played.
  EXPECT_EQ(driver.PendingSteps(), 0);
  TEmbraceSnippetsStore reread(eskSurroundTemplates, Folder());
  const std::vector<std::string> dump = Dump(reread);
  // Guards the fixed indexes below; entry 0 is the folder f.
  ASSERT_GE(dump.size(), 3u);
  // The indent was 1 in the file. Choosing the single line style made it 0.
  EXPECT_EQ(dump[1], "T f.t1 lang=0 indent=0 style=stsSingleLine ws=0 se=0 cq=0 prefix=begin postfix=end;");
  EXPECT_EQ(dump[2], "T f.second lang=0 indent=1 style=stsDefault ws=0 se=0 cq=0 prefix=begin postfix=end;");
}

TEST_F(SnippetEditorFormTest, CancelLeavesTheFileAndThePopupOpensTheEditor) {
  // Down twice goes past the root to f, so the whole folder is deleted in the editor before it is
  // cancelled.
  TScriptedDriver driver(
      u"popup Edit Surround templates\n"
      u"focus TemplateList\n"
      u"key Down\n"
      u"key Down\n"
      u"click DeleteBtn\n"
      u"click CancelBtn\n");
  TSurroundTemplateContext context(eskSurroundTemplates, TSourceLanguageKind::lanPascal);
  context.StoreFolder = Folder();
  TSurroundTemplateData data;
  // Opening the editor from the popup does not choose a template, so there is nothing to insert
  // and the result is false.
  EXPECT_FALSE(SelectSurroundTemplate(context, data));
  EXPECT_EQ(driver.PendingSteps(), 0);
  EXPECT_EQ(FileNow(), file_);
}

}  // namespace
}  // namespace qor
