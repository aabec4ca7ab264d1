// The add-in's spell checker end to end: Hunspell's en_US dictionary behind
// the live spelling component, the wrapper's observers and concatenated-words
// rule, the live menu, the explicit pass and the configuration in the
// registry. Each test has its own home folder (registry root, per-user data
// folder, user dictionary folder).
#include "tools/spell/SpellCheckers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "foundation/stores/ProductFolders.h"
#include "foundation/stores/SettingsKey.h"
#include "platform/os/KnownFolders.h"
#include "platform/os/Registry.h"
#include "platform/rtl/system/Exceptions.h"
#include "platform/rtl/text/String.h"
#include "platform/rtl/text/Unicode.h"
#include "platform/ui/base/Dialogs.h"
#include "platform/ui/controls/StdCtrls.h"
#include "platform/ui/dialogs/ScriptedDriver.h"
#include "tests/support/TestSupport.h"
#include "tests/tools/SpellTestSupport.h"
#include "tools/spell/LiveSpeller.h"
#include "tools/spell/SpellConfiguration.h"

namespace qor {
namespace {

using test::RecordingMenus;
using test::ScriptedSpellingDialog;

// The words the ranges cover.
std::vector<String> Covered(const String& text, const std::vector<TSpellIssue>& issues) {
  std::vector<String> out;
  for (const TSpellIssue& i : issues)
    out.push_back(text.substr(static_cast<std::size_t>(i.start), static_cast<std::size_t>(i.length)));
  return out;
}

bool Contains(const std::vector<String>& list, const String& s) {
  return std::find(list.begin(), list.end(), s) != list.end();
}

int CountOf(const std::vector<String>& list, const String& s) {
  return static_cast<int>(std::count(list.begin(), list.end(), s));
}

String SpellingKey() { return SettingsBaseKey(kSettingsVersion) + u"\\Spelling\\" + GetCurrentUserName(); }

class SpellCheckersTest : public testing::Test {
 protected:
  SpellCheckersTest() {
    FlushRegistryCache();
    checker_ = std::make_unique<TQorSpellChecker>(nullptr);
    checker_->SetPopupMenuFactory(&menus_);
    Live().SpellingDialog = &dialog_;
  }
  ~SpellCheckersTest() override {
    checker_.reset();
    FlushRegistryCache();
  }

  TAutoLiveSpeller& Live() { return checker_->Speller(); }
  void SetOptions(TSpellOptions options) {
    TSpellConfiguration c = Live().Configuration();
    c.options = options;
    Live().SetConfiguration(c);
  }
  // A new checker, as after a restart of the IDE.
  void Restart() {
    checker_.reset();
    FlushRegistryCache();
    checker_ = std::make_unique<TQorSpellChecker>(nullptr);
    checker_->SetPopupMenuFactory(&menus_);
    Live().SpellingDialog = &dialog_;
  }

  test::HomeScope home_;
  ScriptedDialogs messages_;
  RecordingMenus menus_;
  ScriptedSpellingDialog dialog_;
  std::unique_ptr<TQorSpellChecker> checker_;
};

// A documentation comment with markup, an identifier in an attribute, code
// identifiers in the prose and quoted lines: the underline covers the three
// misspellings of the prose and nothing else.
const Char* const kDocText =
    u"<summary>Returns the <see cref=\"TStrngList.FindFrist\"/> entries we recieve.</summary>\r\n"
    u"> quoted reply: teh wrods stay quiet\r\n"
    u"   > an indented quote is unchekced too\r\n"
    u"Calls GetFileName and FindFirst on my_value; the seperate ReadLine occured i.e. twice.\r\n"
    u"<para>Ampersands &amp; brackets &lt; are entities.</para>";

TEST_F(SpellCheckersTest, LiveRangesAreExactlyTheMisspelledWords) {
  ASSERT_TRUE(Live().Available()) << "hunspell-en-us is not installed (scripts/setup.sh installs it)";
  TSpellOptions quoted = kDefaultSpellOptions;
  quoted.Include(TSpellOption::soQuoted);
  TSpellOptions noHtml = quoted;
  noHtml.Exclude(TSpellOption::soHTML);
  TSpellOptions noConcatenated = quoted;
  noConcatenated.Exclude(TSpellOption::soUser1);
  struct Case {
    const char* name;
    TSpellOptions options;
    std::vector<String> words;
  };
  const Case cases[] = {
      {"quoted lines skipped", quoted, {u"recieve", u"seperate", u"occured"}},
      {"the defaults check quoted lines",
       kDefaultSpellOptions,
       {u"recieve", u"teh", u"wrods", u"unchekced", u"seperate", u"occured"}},
      // "amp" is an English word, "lt" is not (the dictionary lists "Lt").
      {"markup checked as text",
       noHtml,
       {u"cref", u"TStrngList", u"FindFrist", u"recieve", u"seperate", u"occured", u"lt"}},
      {"identifiers denied without concatenated words",
       noConcatenated,
       {u"recieve", u"GetFileName", u"FindFirst", u"seperate", u"ReadLine", u"occured"}},
  };
  TMemo memo(nullptr);
  memo.SetText(kDocText);
  const String text = memo.Text();
  TQoCustomSpellChecker::AddControl(&memo);
  for (const Case& c : cases) {
    SetOptions(c.options);
    const std::vector<TSpellIssue> ranges = Live().LiveRanges(&memo);
    EXPECT_EQ(Covered(text, ranges), c.words) << c.name;
    // Each range starts where its word stands in the text.
    for (const TSpellIssue& r : ranges) {
      EXPECT_EQ(r.kind, TSpellIssueKind::Misspelled) << c.name;
      const String word = text.substr(static_cast<std::size_t>(r.start), static_cast<std::size_t>(r.length));
      EXPECT_TRUE(r.start == 0 || !IsLetterOrDigit(text[static_cast<std::size_t>(r.start - 1)])) << ToUtf8(word);
    }
  }
  EXPECT_TRUE(messages_.Texts().empty());
}

TEST_F(SpellCheckersTest, NoUnderlineWhereLiveSpellingDoesNotApply) {
  TMemo memo(nullptr), other(nullptr);
  memo.SetText(u"We recieve it.");
  other.SetText(u"We recieve it.");
  TQoCustomSpellChecker::AddControl(&memo);
  ASSERT_EQ(Live().LiveRanges(&memo).size(), 1u);
  EXPECT_TRUE(Live().LiveRanges(&other).empty()) << "not added";

  memo.SetReadOnly(true);
  EXPECT_TRUE(Live().LiveRanges(&memo).empty()) << "read-only";
  memo.SetReadOnly(false);

  TSpellOptions noLive = kDefaultSpellOptions;
  noLive.Exclude(TSpellOption::soLiveSpelling);
  SetOptions(noLive);
  EXPECT_TRUE(Live().LiveRanges(&memo).empty()) << "option off";
  SetOptions(kDefaultSpellOptions);
  EXPECT_EQ(Live().LiveRanges(&memo).size(), 1u);

  TQoCustomSpellChecker::RemoveControl(&memo);
  EXPECT_TRUE(Live().LiveRanges(&memo).empty()) << "removed";

  // A control freed while added is forgotten (the component's end would
  // otherwise touch it: ASan).
  const TCustomEdit* address = nullptr;
  {
    TMemo gone(nullptr);
    TQoCustomSpellChecker::AddControl(&gone);
    EXPECT_TRUE(Live().HasControl(&gone));
    address = &gone;
  }
  EXPECT_FALSE(Live().HasControl(address));
  checker_.reset();
}

// Without a dictionary spelling is off with one message: no underline, no
// word accepted, the explicit pass says so again instead of "complete".
TEST_F(SpellCheckersTest, NoDictionaryMeansSpellingOffWithOneClearMessage) {
  TSpellConfiguration c = Live().Configuration();
  c.mainDictionaries = {u"qq_ZZ"};
  Live().SetConfiguration(c);
  TMemo memo(nullptr);
  memo.SetText(u"We recieve it.");
  TQoCustomSpellChecker::AddControl(&memo);
  EXPECT_FALSE(Live().Available());
  EXPECT_TRUE(Live().LiveRanges(&memo).empty());
  EXPECT_TRUE(Live().LiveRanges(&memo).empty());
  ASSERT_EQ(messages_.Texts().size(), 1u);
  const String message = messages_.Texts()[0];
  EXPECT_NE(message.find(u"Spelling is off"), String::npos) << ToUtf8(message);
  EXPECT_NE(message.find(u"qq_ZZ"), String::npos) << ToUtf8(message);
  EXPECT_EQ(Live().Speller().CheckWord(u"the"), TWordCheck::wcDenied);
  EXPECT_FALSE(Live().PopupAt(&memo, 4, 0, 0));
  EXPECT_EQ(menus_.created, 0);

  TQoCustomSpellChecker::CheckSpelling(nullptr, &memo);
  EXPECT_TRUE(dialog_.words.empty());
  EXPECT_EQ(messages_.Texts(), (std::vector<String>{message, message}));
  EXPECT_EQ(memo.Text(), u"We recieve it.");
}

TEST_F(SpellCheckersTest, ConcatenatedWordsAndTheirOption) {
  ASSERT_TRUE(Live().Available());
  struct Case {
    const Char* word;
    TWordCheck withOption;
    TWordCheck without;
  };
  const Case cases[] = {
      {u"WordsLikeThis", TWordCheck::wcAccepted, TWordCheck::wcDenied},
      {u"WordsLikeThsi", TWordCheck::wcDenied, TWordCheck::wcDenied},
      {u"Wordslikethis", TWordCheck::wcDenied, TWordCheck::wcDenied},
      {u"GetFileName", TWordCheck::wcAccepted, TWordCheck::wcDenied},
      // A run of capitals: each of "H", "T", "M" and "L" is a word of its own
      // (the dictionary lists the letters) before "Parser".
      {u"HTMLParser", TWordCheck::wcAccepted, TWordCheck::wcDenied},
      {u"HTMLParsre", TWordCheck::wcDenied, TWordCheck::wcDenied},
      {u"words", TWordCheck::wcAccepted, TWordCheck::wcAccepted},
  };
  for (const Case& c : cases) EXPECT_EQ(Live().Speller().CheckWord(c.word), c.withOption) << ToUtf8(c.word);
  TSpellOptions off = kDefaultSpellOptions;
  off.Exclude(TSpellOption::soUser1);
  SetOptions(off);
  for (const Case& c : cases) EXPECT_EQ(Live().Speller().CheckWord(c.word), c.without) << ToUtf8(c.word);
}

TEST_F(SpellCheckersTest, ObserversGetTheEventsInOrderAndLeaveWithTheirEnd) {
  std::vector<std::string> calls;
  TMemo memo(nullptr);
  memo.SetText(u"We recieve it.");
  TQoCustomSpellChecker::AddControl(&memo);
  auto first = std::make_unique<TSpellCheckerObserver>(nullptr);
  auto second = std::make_unique<TSpellCheckerObserver>(nullptr);
  TSpellCheckerObserver silent(nullptr);  // no handlers
  first->OnBeforeChange = [&](TControl* c) { calls.push_back(c == &memo ? "first change" : "first ?"); };
  first->OnBeginEditing = [&](TControl* c) { calls.push_back(c == &memo ? "first edit" : "first ?"); };
  second->OnBeforeChange = [&](TControl* c) { calls.push_back(c == &memo ? "second change" : "second ?"); };
  checker_->AddObserver(first.get());  // already listed
  EXPECT_EQ(checker_->Observers(), (std::vector<TSpellCheckerObserver*>{first.get(), second.get(), &silent}));

  dialog_.Answer(TSpellAction::Change, u"receive");
  TQoCustomSpellChecker::CheckSpelling(nullptr, &memo);
  EXPECT_EQ(memo.Text(), u"We receive it.");
  EXPECT_EQ(calls, (std::vector<std::string>{"first edit", "first change", "second change"}));

  first.reset();
  EXPECT_EQ(checker_->Observers(), (std::vector<TSpellCheckerObserver*>{second.get(), &silent}));
  calls.clear();
  memo.SetText(u"We recieve it.");
  dialog_.Answer(TSpellAction::Change, u"receive");
  TQoCustomSpellChecker::CheckSpelling(nullptr, &memo);
  EXPECT_EQ(calls, (std::vector<std::string>{"second change"}));

  // The checker goes first: the observers outlive it without harm, and the
  // class operations do nothing.
  checker_.reset();
  EXPECT_EQ(TQoCustomSpellChecker::Current(), nullptr);
  EXPECT_EQ(TQorSpellChecker::Instance(), nullptr);
  TMemo later(nullptr);
  TQoCustomSpellChecker::AddControl(&later);
  TQoCustomSpellChecker::RemoveControl(&later);
  TQoCustomSpellChecker::ShowConfiguration();
  TQoCustomSpellChecker::StopCheck();
  TQoCustomSpellChecker::CheckSpelling(&later, &memo);
  second.reset();
  TSpellCheckerObserver orphan(nullptr);  // no checker to join
  EXPECT_EQ(dialog_.words.size(), 2u);
  EXPECT_EQ(messages_.Texts(), (std::vector<String>{kSpellCheckComplete, kSpellCheckComplete}));
}

// The explicit pass: the one-liner, then the memo, each misspelling put to
// the dialog, the end message once, the selection put back.
TEST_F(SpellCheckersTest, SpellingPassOverTheOneLinerThenTheMemo) {
  TEdit oneLiner(nullptr);
  TMemo memo(nullptr);
  oneLiner.SetText(u"A shrot summary");
  memo.SetText(u"We recieve data. It occured once, it occured twice, and we recieve more.");
  memo.SetSelStart(3);
  memo.SetSelLength(7);
  std::vector<TControl*> edited;
  TSpellCheckerObserver observer(nullptr);
  observer.OnBeginEditing = [&](TControl* c) { edited.push_back(c); };

  dialog_.Answer(TSpellAction::Change, u"short");
  dialog_.Answer(TSpellAction::Ignore);
  dialog_.Answer(TSpellAction::ChangeAll, u"occurred");
  dialog_.Answer(TSpellAction::Change, u"receive");
  TQoCustomSpellChecker::CheckSpelling(&oneLiner, &memo);

  EXPECT_EQ(dialog_.words, (std::vector<String>{u"shrot", u"recieve", u"occured", u"recieve"}));
  EXPECT_TRUE(Contains(dialog_.prompts[1].suggestions, u"receive"));
  EXPECT_TRUE(Contains(dialog_.prompts[2].suggestions, u"occurred"));
  EXPECT_EQ(oneLiner.Text(), u"A short summary");
  EXPECT_EQ(memo.Text(), u"We recieve data. It occurred once, it occurred twice, and we receive more.");
  EXPECT_EQ(edited, (std::vector<TControl*>{&oneLiner, &memo}));
  EXPECT_EQ(memo.SelStart(), 3);
  EXPECT_EQ(memo.SelLength(), 7);
  EXPECT_EQ(messages_.Texts(), std::vector<String>{kSpellCheckComplete});
  EXPECT_FALSE(Live().Checking());

  // The one-liner's bar hidden: the memo alone. A cancel ends the pass
  // without the end message.
  dialog_.words.clear();
  dialog_.Answer(TSpellAction::Cancel);
  TQoCustomSpellChecker::CheckSpelling(nullptr, &memo);
  EXPECT_EQ(dialog_.words, std::vector<String>{u"recieve"});
  EXPECT_EQ(messages_.Texts().size(), 1u);
}

TEST_F(SpellCheckersTest, SpellingPassUndoAndAFailingDialog) {
  TMemo memo(nullptr);
  memo.SetText(u"We recieve a seperate copy.");
  dialog_.Answer(TSpellAction::Change, u"receive");
  dialog_.Answer(TSpellAction::Undo);
  dialog_.Answer(TSpellAction::Ignore);
  dialog_.Answer(TSpellAction::Change, u"separate");
  TQoCustomSpellChecker::CheckSpelling(nullptr, &memo);
  EXPECT_EQ(dialog_.words, (std::vector<String>{u"recieve", u"seperate", u"recieve", u"seperate"}));
  EXPECT_FALSE(dialog_.prompts[0].canUndo);
  EXPECT_TRUE(dialog_.prompts[1].canUndo);
  EXPECT_EQ(memo.Text(), u"We recieve a separate copy.");

  // The dialog raises: the pass ends, the exception passes on, and the next
  // pass starts afresh.
  dialog_.words.clear();
  dialog_.onAsk = [](const TSpellPrompt&) { throw std::runtime_error("dialog failed"); };
  EXPECT_THROW(TQoCustomSpellChecker::CheckSpelling(nullptr, &memo), std::runtime_error);
  EXPECT_FALSE(Live().Checking());
  dialog_.onAsk = nullptr;
  dialog_.Answer(TSpellAction::Ignore);
  TQoCustomSpellChecker::CheckSpelling(nullptr, &memo);
  EXPECT_EQ(dialog_.words, (std::vector<String>{u"recieve", u"recieve"}));
  EXPECT_EQ(CountOf(messages_.Texts(), kSpellCheckComplete), 2);
}

TEST_F(SpellCheckersTest, LiveMenuChoices) {
  TMemo memo(nullptr);
  const String text = u"We recieve and recieve a seperate copy.";
  memo.SetText(text);
  TQoCustomSpellChecker::AddControl(&memo);
  std::vector<std::string> changes;
  TSpellCheckerObserver observer(nullptr);
  observer.OnBeforeChange = [&](TControl*) { changes.push_back("change"); };

  // A click beside the misspellings: no menu.
  EXPECT_FALSE(Live().PopupAt(&memo, 1, 10, 20));
  EXPECT_EQ(menus_.created, 0);

  // Ignore: this occurrence only.
  menus_.Choose(spIgnore);
  EXPECT_TRUE(Live().PopupAt(&memo, 5, 10, 20));
  EXPECT_EQ(menus_.lastX, 10);
  EXPECT_EQ(menus_.lastY, 20);
  const std::vector<String> captions = menus_.Captions();
  ASSERT_FALSE(captions.empty());
  EXPECT_EQ(captions.front(), u"receive") << "Hunspell's first suggestion";
  for (const Char* c :
       {u"Ignore", u"Ignore All", u"Add to Dictionary", u"Change All/receive", u"AutoCorrect/receive", u"Spelling..."})
    EXPECT_TRUE(Contains(captions, c)) << ToUtf8(c);
  EXPECT_FALSE(Contains(captions, u"Cancel"));
  EXPECT_EQ(Covered(text, Live().LiveRanges(&memo)), (std::vector<String>{u"recieve", u"seperate"}));
  EXPECT_EQ(Live().LiveRanges(&memo)[0].start, 15);

  // Replace with a suggestion, through the selection after OnBeforeChange.
  menus_.Choose(spReplace, u"separate");
  EXPECT_TRUE(Live().PopupAt(&memo, 26, 0, 0));
  EXPECT_EQ(memo.Text(), u"We recieve and recieve a separate copy.");
  EXPECT_EQ(changes.size(), 1u);

  // Ignore All: every occurrence.
  memo.SetText(u"recieve and recieve");
  menus_.Choose(spIgnoreAll);
  EXPECT_TRUE(Live().PopupAt(&memo, 0, 0, 0));
  EXPECT_TRUE(Live().LiveRanges(&memo).empty());

  // Change All and AutoCorrect.
  memo.SetText(u"occured, occured; acheive");
  menus_.Choose(spChangeAll, u"occurred");
  EXPECT_TRUE(Live().PopupAt(&memo, 0, 0, 0));
  EXPECT_EQ(memo.Text(), u"occurred, occurred; acheive");
  menus_.Choose(spAutoCorrect, u"achieve");
  EXPECT_TRUE(Live().PopupAt(&memo, 21, 0, 0));
  EXPECT_EQ(memo.Text(), u"occurred, occurred; achieve");
  // Typing the misspelling again corrects it when the word is finished.
  memo.SetText(u"we acheive ");
  memo.SetSelStart(11);
  EXPECT_TRUE(Live().LiveCorrectAtCaret(&memo));
  EXPECT_EQ(memo.Text(), u"we achieve ");
  EXPECT_EQ(memo.SelStart(), 11);

  // Every menu was freed after its use.
  EXPECT_EQ(menus_.created, 5);
  EXPECT_EQ(menus_.freed, 5);
}

// The checker's own live menu is the widget layer's popup menu: the user's
// choice from a submenu, made through the script, reaches the command.
TEST_F(SpellCheckersTest, TheDefaultLiveMenuIsAPopupMenuChosenFromByTheScript) {
  checker_.reset();
  checker_ = std::make_unique<TQorSpellChecker>(nullptr);  // the menu factory left as it comes
  TMemo memo(nullptr);
  memo.SetText(u"occured, occured");
  TQoCustomSpellChecker::AddControl(&memo);
  TScriptedDriver driver(u"popup Change All/occurred\ndismiss");
  EXPECT_TRUE(Live().PopupAt(&memo, 0, 30, 40));
  EXPECT_EQ(memo.Text(), u"occurred, occurred");
  ASSERT_EQ(driver.Popups().size(), 1u);
  EXPECT_EQ(driver.Popups()[0].x, 30);
  EXPECT_TRUE(Contains(driver.Popups()[0].items, u"Change All/occurred"));
  EXPECT_TRUE(Contains(driver.Popups()[0].items, u"Ignore All"));
  // Dismissed: nothing changes.
  memo.SetText(u"acheive");
  EXPECT_TRUE(Live().PopupAt(&memo, 0, 0, 0));
  EXPECT_EQ(memo.Text(), u"acheive");
  EXPECT_EQ(driver.PendingSteps(), 0);
  TQoCustomSpellChecker::RemoveControl(&memo);
}

// "Add to Dictionary" writes the user's custom list; a new checker (a new
// session of the IDE) still accepts the word, and the auto-correction and
// the learnt choice are there too.
TEST_F(SpellCheckersTest, UserListsSurviveARestart) {
  TMemo memo(nullptr);
  memo.SetText(u"Qorlumen recieve acheive");
  TQoCustomSpellChecker::AddControl(&memo);
  menus_.Choose(spAdd);
  EXPECT_TRUE(Live().PopupAt(&memo, 0, 0, 0));
  menus_.Choose(spAutoCorrect, u"achieve");
  EXPECT_TRUE(Live().PopupAt(&memo, 18, 0, 0));
  menus_.Choose(spReplace, u"relieve");
  EXPECT_TRUE(Live().PopupAt(&memo, 10, 0, 0));
  EXPECT_EQ(memo.Text(), u"Qorlumen relieve achieve");

  const std::string custom = ToUtf8(UserDataDir()) + "custom_sp.adu";
  EXPECT_EQ(test::ReadBytes(custom), "Qorlumen\nacheive=achieve\n");
  EXPECT_EQ(test::ReadBytes(ToUtf8(UserDataDir()) + "learning_sp.adl"), "acheive\tachieve\t1\nrecieve\trelieve\t1\n");

  Restart();
  TQoCustomSpellChecker::AddControl(&memo);
  memo.SetText(u"Qorlumen, QORLUMEN: recieve acheive");
  EXPECT_EQ(Covered(memo.Text(), Live().LiveRanges(&memo)), (std::vector<String>{u"recieve", u"acheive"}));
  EXPECT_EQ(Live().LiveRanges(&memo)[1].kind, TSpellIssueKind::AutoCorrect);
  const std::vector<String> suggestions = Live().Speller().Suggestions(u"recieve", TSpellIssueKind::Misspelled);
  ASSERT_FALSE(suggestions.empty());
  EXPECT_EQ(suggestions.front(), u"relieve") << "the learnt choice first";
}

// The configuration lives under the settings base key + "\Spelling", one
// key per user, and comes back in the next session.
TEST_F(SpellCheckersTest, ConfigurationRoundTripThroughTheRegistry) {
  EXPECT_EQ(Live().Configuration(), Live().Defaults());
  EXPECT_FALSE(TRegistry().KeyExists(SpellingKey()));

  TSpellConfiguration seen;
  Live().ConfigurationDialog = [&](TSpellConfiguration& c, const TAutoLiveSpeller&) {
    seen = c;
    c.options = {TSpellOption::soLiveSpelling, TSpellOption::soUpcase, TSpellOption::soQuoted};
    c.customDictionaries = {u"Autocorrect.adu", u"/opt/lists/team.adu"};
    return true;
  };
  TQoCustomSpellChecker::ShowConfiguration();
  EXPECT_EQ(seen, Live().Defaults());

  TRegistry reg;
  ASSERT_TRUE(reg.OpenKeyReadOnly(SpellingKey()));
  EXPECT_EQ(reg.ReadString(u"Options"), u"LiveSpelling,Upcase,Quoted");
  EXPECT_EQ(reg.ReadString(u"ActiveCustom"), UserDataDir() + u"custom_sp.adu");

  Restart();
  TSpellConfiguration expected = Live().Defaults();
  expected.options = {TSpellOption::soLiveSpelling, TSpellOption::soUpcase, TSpellOption::soQuoted};
  expected.customDictionaries = {u"Autocorrect.adu", u"/opt/lists/team.adu"};
  EXPECT_EQ(Live().Configuration(), expected);
  EXPECT_EQ(Live().Speller().Options(), expected.options);

  // Cancel changes nothing.
  Live().ConfigurationDialog = [](TSpellConfiguration& c, const TAutoLiveSpeller&) {
    c.options = {};
    return false;
  };
  TQoCustomSpellChecker::ShowConfiguration();
  Restart();
  EXPECT_EQ(Live().Configuration(), expected);
}

TEST_F(SpellCheckersTest, TheSettingsOfTheAddInsChecker) {
  const TAutoLiveSpeller& s = Live();
  EXPECT_EQ(s.ConfigID, u"%UserName%");
  EXPECT_EQ(s.DictionaryDirs, (std::vector<String>{u"%AppDir%", u"%ModuleDir%"}));
  EXPECT_EQ(s.ConfigRegistryKey, u"Software\\Orvel Software\\Qor\\13.0\\Spelling");
  EXPECT_EQ(s.DefaultConfiguration.options, kDefaultSpellOptions);
  EXPECT_EQ(s.DefaultConfiguration.activeCustom, UserDataDir() + u"custom_sp.adu");
  EXPECT_EQ(s.DefaultCustom, std::vector<String>{u"Autocorrect.adu"});
  EXPECT_EQ(s.SuggestionsLearningDict, UserDataDir() + u"learning_sp.adl");
  EXPECT_EQ(s.UserOption1Caption, u"Allow concatenated WordsLikeThis");
  EXPECT_EQ(TQorSpellChecker::Instance(), checker_.get());
  EXPECT_EQ(TQoCustomSpellChecker::Current(), checker_.get());
}

// The live menu's items: "caption tag", a submenu entry marked "+", a
// disabled one "~", an item of a submenu indented by two blanks.
std::vector<std::string> MenuLines(const std::vector<TSpellMenuEntry>& entries) {
  std::vector<std::string> out;
  for (const TSpellMenuEntry& e : entries)
    out.push_back(std::string(e.parent >= 0 ? "  " : "") + ToUtf8(e.caption) + " " + std::to_string(e.tag) +
                  (e.hasSubItems ? "+" : "") + (e.enabled ? "" : "~"));
  return out;
}

TEST(LiveMenuEntriesTest, ItemsTagsAndSeparators) {
  using K = TSpellIssueKind;
  const std::vector<String> two{u"receive", u"relieve"};
  struct Case {
    const char* name;
    K kind;
    std::vector<String> suggestions;
    TLiveMenuOptions options;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"misspelled, the add-in's options",
       K::Misspelled,
       two,
       kAllLiveMenuOptionsButCancel,
       {"receive 7", "relieve 7", "- 0", "Ignore 6", "Ignore All 5", "Add to Dictionary 4", "- 0", "Change All 0+",
        "  receive 3", "  relieve 3", "AutoCorrect 0+", "  receive 2", "  relieve 2", "- 0", "Spelling... 1"}},
      {"no suggestions: no submenus",
       K::Misspelled,
       {},
       kAllLiveMenuOptionsButCancel,
       {"(no suggestions) 0~", "- 0", "Ignore 6", "Ignore All 5", "Add to Dictionary 4", "- 0", "Spelling... 1"}},
      {"repeated word", K::Repeated, two, kAllLiveMenuOptionsButCancel, {"Delete Repeated Word 9", "Ignore 6"}},
      {"one command, no separators", K::Misspelled, two, TLiveMenuOptions{spAdd}, {"Add to Dictionary 4"}},
      {"with Cancel",
       K::Misspelled,
       {u"receive"},
       TLiveMenuOptions{spReplace, spIgnore, spCancel},
       {"receive 7", "- 0", "Ignore 6", "- 0", "Cancel 8"}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(MenuLines(LiveMenuEntries(c.kind, c.suggestions, c.options)), c.lines) << c.name;
  // Each submenu item names the index of its submenu entry.
  const std::vector<TSpellMenuEntry> full = LiveMenuEntries(K::Misspelled, two, kAllLiveMenuOptionsButCancel);
  EXPECT_EQ(full[8].parent, 7);
  EXPECT_EQ(full[12].parent, 10);
}

// "Spelling..." from the live menu while the checker refuses the dialog:
// the silent abort, and the menu is still freed.
class NoDialogChecker final : public TQoCustomSpellChecker {
 public:
  using TQoCustomSpellChecker::TQoCustomSpellChecker;
  bool AllowSpellDialog() override { return false; }
};

TEST_F(SpellCheckersTest, RefusedSpellingDialogAbortsSilently) {
  checker_.reset();
  NoDialogChecker refusing(nullptr);
  refusing.SetPopupMenuFactory(&menus_);
  refusing.Speller().SpellingDialog = &dialog_;
  TMemo memo(nullptr);
  memo.SetText(u"recieve");
  TQoCustomSpellChecker::AddControl(&memo);
  menus_.Choose(spDialog);
  EXPECT_THROW(refusing.Speller().PopupAt(&memo, 0, 0, 0), EAbort);
  EXPECT_EQ(menus_.freed, menus_.created);
  EXPECT_TRUE(dialog_.words.empty());
  EXPECT_FALSE(refusing.Speller().Checking());
}

}  // namespace
}  // namespace qor
