/*
 * Checks the options, the registry and the explorer base that turn source text into a module
 * model. Options hold the file extensions of a language; the registry maps a file name to a
 * language through them and then creates the explorer class registered for that language. The
 * explorer parses into its model between BeginUpdate and EndUpdate and reports through OnChange.
 * Small test subclasses stand in for real languages: TestExplorer makes one class item per letter
 * C, so child counts can be predicted from the text. One test works on the process-wide registry;
 * the other registry tests build their own.
 */
#include "codemodel/parse/ModuleExplorer.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "codemodel/language/SourceLanguage.h"
#include "codemodel/model/items/ClassItems.h"
#include "codemodel/model/items/ModuleItem.h"
#include "platform/rtl/classes/TypInfo.h"
#include "platform/rtl/system/Exceptions.h"

namespace qor {
namespace {

constexpr TSourceLanguageKind kPascal = TSourceLanguageKind::lanPascal;
constexpr TSourceLanguageKind kCSharp = TSourceLanguageKind::lanCSharp;
// The answer for a file that no registered options claim, and the language of plain options.
constexpr TSourceLanguageKind kNone = TSourceLanguageKind::lanUndefined;

// ---- options ------------------------------------------------------------------------

TEST(ModuleExplorerOptionsTest, FileExtensionsAreSplitStrippedAndJoined) {
  struct Case {
    const Char* text;
    const Char* joined;
  };
  // Semicolons and commas separate; stars, dots and blanks are dropped and empty pieces vanish.
  // "*.pas; .dpr,,inc" gives pas, dpr and inc, while "*.*;;," leaves nothing. Dots go wherever
  // they stand, not just in front, hence "a.b.c" becomes "abc".
  const Case cases[] = {
      {u"*.pas; .dpr,,inc", u"pas;dpr;inc"},
      {u"pas;dpr;dpk;inc", u"pas;dpr;dpk;inc"},
      {u" cs ", u"cs"},
      {u"*.*;;,", u""},
      {u"", u""},
      {u"a.b.c", u"abc"},
  };
  for (const Case& c : cases) {
    TModuleExplorerOptions options;
    // A previous value makes the cases with an empty result meaningful: setting must replace the
    // list, not add to it or leave "old" in place.
    options.SetFileExtensions(u"old");
    options.SetFileExtensions(c.text);
    EXPECT_EQ(options.FileExtensions(), String(c.joined)) << ToUtf8(c.text);
  }
  TModuleExplorerOptions options;
  options.SetFileExtensions(u"*.pas; .dpr,,inc");
  EXPECT_EQ(options.FileExtensionList(), (std::vector<String>{u"pas", u"dpr", u"inc"}));
}

TEST(ModuleExplorerOptionsTest, HandlesExtensionIgnoresStarsDotsAndCase) {
  TModuleExplorerOptions options;
  options.SetFileExtensions(u"pas;Inc");
  struct Case {
    const Char* ext;
    bool handled;
  };
  // The extension passes through the same stripping as the list and must then match a whole entry:
  // ".pa" is no match for "pas", and "" and "." are reduced to nothing, which matches no entry.
  const Case cases[] = {{u".pas", true}, {u"*.PAS", true}, {u"pas", true}, {u".inc", true},
                        {u".pp", false}, {u"", false},     {u".", false},  {u".pa", false}};
  for (const Case& c : cases) EXPECT_EQ(options.HandlesExtension(c.ext), c.handled) << ToUtf8(c.ext);
}

TEST(ModuleExplorerOptionsTest, DefaultsPublishedPropertiesAndAssign) {
  TModuleExplorerOptions options;
  EXPECT_EQ(options.CommentAssociationMode(), camEnabled);
  EXPECT_TRUE(options.CompressParams());
  EXPECT_TRUE(options.DetailedMetaDataHints());
  EXPECT_FALSE(options.EmptyLineUnassociatesComment());
  EXPECT_EQ(options.CommentSignature(), u"");
  EXPECT_EQ(options.Language(), kNone);

  const TClassInfo& info = options.PublishedClassInfo();
  std::vector<String> names;
  for (const TPropInfo& p : info.Properties()) names.push_back(p.name);
  // An exact comparison, names and order alike, so a newly published property has to be added here
  // at its place. Language is not among them.
  EXPECT_EQ(names, (std::vector<String>{u"CommentAssociationMode", u"CommentSignature", u"CompressParams",
                                        u"DetailedMetaDataHints", u"EmptyLineUnassociatesComment", u"FileExtensions"}));

  // Written through the descriptors, as the settings stores do.
  SetOrdProp(options, *info.FindProperty(u"CommentAssociationMode"), camSignUnassociate);
  SetOrdProp(options, *info.FindProperty(u"CompressParams"), 0);
  SetStrProp(options, *info.FindProperty(u"FileExtensions"), u"*.cs");
  SetStrProp(options, *info.FindProperty(u"CommentSignature"), u"///");
  EXPECT_EQ(options.CommentAssociationMode(), camSignUnassociate);
  EXPECT_FALSE(options.CompressParams());
  // Written as "*.cs" and read as "cs": a write through the descriptor is normalised like a call
  // of SetFileExtensions.
  EXPECT_EQ(GetStrProp(options, *info.FindProperty(u"FileExtensions")), u"cs");

  TModuleExplorerOptions copy;
  copy.Assign(options);
  EXPECT_EQ(copy.CommentAssociationMode(), camSignUnassociate);
  EXPECT_FALSE(copy.CompressParams());
  EXPECT_EQ(copy.CommentSignature(), u"///");
  EXPECT_EQ(copy.FileExtensions(), u"cs");
}

// ---- registry -----------------------------------------------------------------------

class PascalTestOptions : public TModuleExplorerOptions {
 public:
  // Both test options claim "inc" on purpose, so that the order in which languages are asked
  // decides who gets such a file.
  PascalTestOptions() { SetFileExtensions(u"pas;inc"); }
  TSourceLanguageKind Language() const override { return kPascal; }
};
class CSharpTestOptions : public TModuleExplorerOptions {
 public:
  CSharpTestOptions() { SetFileExtensions(u"cs;inc"); }
  TSourceLanguageKind Language() const override { return kCSharp; }
};

// The registry hands back the address of a registered explorer descriptor, so descriptors like
// these sit at namespace scope, where they outlive each registry made in a test.
const TModuleExplorerOptionsClass kPascalTestOptions{
    u"PascalTestOptions", kPascal, [] { return std::unique_ptr<TModuleExplorerOptions>(new PascalTestOptions); }};
const TModuleExplorerOptionsClass kCSharpTestOptions{
    u"CSharpTestOptions", kCSharp, [] { return std::unique_ptr<TModuleExplorerOptions>(new CSharpTestOptions); }};

// Records what the explorer is asked to do.
class TestExplorer : public TModuleExplorer {
 public:
  explicit TestExplorer(TSourceLanguageKind language = kPascal) : TModuleExplorer(language) {}

  void Explore(const TStrings*, bool memberList, StringView text) override {
    // An inhibited explorer leaves the old model and the recorded values untouched.
    if (Inhibited() != 0) return;
    // Opened before ClearModel, so the change that clearing a filled model raises falls inside the
    // bracket and merges with the one fired when the guard closes. Without it a second parse would
    // report twice.
    UpdateGuard guard(*this);
    ClearModel();
    lastText = String(text);
    lastMemberList = memberList;
    for (Char c : text) {
      if (c == u'C') Model().Add<TClassItem>();
    }
  }

  String lastText;
  // Starts as true so that the false passed on by ExploreText is visible as a change.
  bool lastMemberList = true;
};

class CountingMetrics : public TExplorerMetricsHandler {
 public:
  using TExplorerMetricsHandler::TExplorerMetricsHandler;
  // Tells this handler from the plain one, which answers true.
  bool IsNull() const override { return false; }
  void Reset() override {
    // The inherited reset still has to run; the counter is added on top of it.
    TExplorerMetricsHandler::Reset();
    ++resets;
  }
  int resets = 0;
};

class MetricsExplorer : public TestExplorer {
 protected:
  // The explorer has to call this after its base constructor has finished, for example on first
  // use: a virtual call made inside that constructor would not reach this override.
  std::unique_ptr<TExplorerMetricsHandler> CreateMetricsHandler() override {
    return std::make_unique<CountingMetrics>(this);
  }
};

const TModuleExplorerClass kPascalTestExplorer{
    u"TestExplorer", kPascal, [] { return std::unique_ptr<TModuleExplorer>(new TestExplorer(kPascal)); }};
// MetricsExplorer has no constructor of its own, so its language comes from the default argument
// of TestExplorer, which is Pascal.
const TModuleExplorerClass kOtherPascalExplorer{u"OtherExplorer", kPascal,
                                                [] { return std::unique_ptr<TModuleExplorer>(new MetricsExplorer); }};

TEST(ModuleExplorerRegistryTest, LanguageOfFileTriesPascalFirst) {
  TModuleExplorerRegistry registry;
  registry.RegisterOptions(kPascalTestOptions);
  registry.RegisterOptions(kCSharpTestOptions);
  struct Case {
    const Char* file;
    TSourceLanguageKind language;
  };
  // "b.INC" is claimed by both languages and goes to Pascal, whatever its case. The last dot
  // counts in "e.tar.cs", and a dot in a directory name, as in "dir.pas/file", is not an
  // extension.
  const Case cases[] = {{u"/src/a.pas", kPascal}, {u"b.INC", kPascal},      {u"dir/c.cs", kCSharp}, {u"d.txt", kNone},
                        {u"noext", kNone},        {u"dir.pas/file", kNone}, {u"e.tar.cs", kCSharp}};
  for (const Case& c : cases) {
    EXPECT_EQ(registry.LanguageOfFile(c.file), c.language) << ToUtf8(c.file);
    EXPECT_EQ(registry.IsSupportedFile(c.file), c.language != kNone) << ToUtf8(c.file);
  }
  EXPECT_EQ(registry.Options(kPascal).Language(), kPascal);
  // Repeated calls give the same object, so settings made through the reference last.
  EXPECT_EQ(&registry.Options(kPascal), &registry.Options(kPascal));
}

TEST(ModuleExplorerRegistryTest, OptionsWithoutRegisteredClassArePlain) {
  TModuleExplorerRegistry registry;
  // Asking for a language without an options class still yields a usable object, but one that
  // reports no language and has no extensions. That is why "a.cs" stays unknown afterwards.
  TModuleExplorerOptions& options = registry.Options(kCSharp);
  EXPECT_EQ(options.Language(), kNone);
  EXPECT_EQ(options.FileExtensions(), u"");
  EXPECT_EQ(registry.LanguageOfFile(u"a.cs"), kNone);
}

TEST(ModuleExplorerRegistryTest, CreateExplorerAbortsSilentlyWithoutRegisteredClass) {
  TModuleExplorerRegistry registry;
  registry.RegisterOptions(kPascalTestOptions);
  // Registered options are not enough to create an explorer; they identify the file, while the
  // explorer class is registered on its own.
  EXPECT_THROW(registry.CreateExplorer(kPascal), ENoExplorer);
  EXPECT_THROW(registry.CreateExplorer(kNone), ENoExplorer);
  EXPECT_THROW(registry.CreateExplorerForFile(u"a.txt"), ENoExplorer);

  registry.RegisterExplorer(kPascalTestExplorer);
  std::unique_ptr<TModuleExplorer> explorer = registry.CreateExplorerForFile(u"unit1.pas");
  ASSERT_NE(explorer, nullptr);
  EXPECT_NE(dynamic_cast<TestExplorer*>(explorer.get()), nullptr);
  EXPECT_EQ(explorer->Language(), kPascal);
  // No options were registered for C#, so the lookup already ends at the file's language.
  EXPECT_THROW(registry.CreateExplorerForFile(u"a.cs"), ENoExplorer);

  // Unregistering another class of the language leaves the slot alone.
  registry.UnregisterExplorer(kOtherPascalExplorer);
  EXPECT_EQ(registry.ExplorerClass(kPascal), &kPascalTestExplorer);
  // A language has one slot, and a new registration replaces its holder. The replaced class does
  // not come back when the newer one is unregistered: the slot is then empty.
  registry.RegisterExplorer(kOtherPascalExplorer);
  EXPECT_NE(dynamic_cast<MetricsExplorer*>(registry.CreateExplorer(kPascal).get()), nullptr);
  registry.UnregisterExplorer(kOtherPascalExplorer);
  EXPECT_EQ(registry.ExplorerClass(kPascal), nullptr);
  EXPECT_THROW(registry.CreateExplorer(kPascal), ENoExplorer);
}

TEST(ModuleExplorerRegistryTest, GlobalRegistryLivesBetweenInitAndDone) {
  const bool existed = ModuleExplorerRegistry() != nullptr;
  // The test ends by destroying the global registry, so it must not run while someone else relies
  // on it.
  if (existed) GTEST_SKIP() << "another suite keeps the global registry";
  InitModuleExplorerRegistry();
  TModuleExplorerRegistry* registry = ModuleExplorerRegistry();
  ASSERT_NE(registry, nullptr);
  // A second call keeps the existing registry. Calls are not counted either, since a single Done
  // below removes it.
  InitModuleExplorerRegistry();
  EXPECT_EQ(ModuleExplorerRegistry(), registry);

  // The explorer copies CompressParams from its language's options.
  registry->Options(kPascal).SetCompressParams(false);
  EXPECT_FALSE(TestExplorer(kPascal).CompressParams());
  EXPECT_TRUE(TestExplorer(kCSharp).CompressParams());

  DoneModuleExplorerRegistry();
  EXPECT_EQ(ModuleExplorerRegistry(), nullptr);
  // Without a registry there are no options to copy from, and the explorer falls back to
  // compressing.
  EXPECT_TRUE(TestExplorer(kPascal).CompressParams());
}

// ---- the explorer -----------------------------------------------------------------------

TEST(ModuleExplorerTest, NormalizeTextCompressesBlankRuns) {
  struct Case {
    const Char* text;
    const Char* compressed;
  };
  // A run of blanks shrinks to its first character, so tab, space, space becomes one tab. A run
  // holding a line break becomes a single CR LF, swallowing empty lines and indentation. The break
  // itself must survive: joined to the line above, "B: string" would become part of the "// why"
  // comment.
  const Case cases[] = {
      {u"a\t  b", u"a\tb"},
      {u"a b", u"a b"},
      {u"a   b  c", u"a b c"},
      {u"  lead", u" lead"},
      {u"trail  ", u"trail "},
      {u"A: Integer;\r\n    B: string", u"A: Integer;\r\nB: string"},
      {u"A: Integer; // why\r\n\r\n  B: string", u"A: Integer; // why\r\nB: string"},
      {u"x\ny", u"x\r\ny"},
      {u"", u""},
  };
  TestExplorer explorer;
  ASSERT_TRUE(explorer.CompressParams());
  for (const Case& c : cases) EXPECT_EQ(explorer.NormalizeText(c.text), String(c.compressed)) << ToUtf8(c.text);
  explorer.SetCompressParams(false);
  // With compression off the text comes back unchanged, even the lone line feed of "x\ny".
  for (const Case& c : cases) EXPECT_EQ(explorer.NormalizeText(c.text), String(c.text));
}

class ExplorerChangeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    explorer.OnChange = [this](TObject* sender) {
      EXPECT_EQ(sender, &explorer);
      ++changes;
    };
  }
  TestExplorer explorer;
  int changes = 0;
};

TEST_F(ExplorerChangeTest, EndUpdateFiresOnlyWhenTheOutermostBracketCloses) {
  explorer.BeginUpdate();
  explorer.BeginUpdate();
  // Held back while the brackets are open; the outer EndUpdate reports once for the whole group.
  explorer.DoChange();
  explorer.EndUpdate();
  EXPECT_EQ(changes, 0);
  EXPECT_TRUE(explorer.Updating());
  explorer.EndUpdate();
  EXPECT_EQ(changes, 1);
  EXPECT_FALSE(explorer.Updating());
  explorer.EndUpdate();  // unbalanced: ignored
  EXPECT_EQ(changes, 1);
  // Stays at zero instead of going negative, so the next BeginUpdate opens a proper bracket again.
  EXPECT_EQ(explorer.UpdateCount(), 0);
}

TEST_F(ExplorerChangeTest, ClearModelFiresOnlyWhenTheModelHadItems) {
  explorer.ClearModel();
  EXPECT_EQ(changes, 0);

  // Adding straight to the model fires nothing; the single change counted below comes from
  // ClearModel.
  explorer.Model().Add<TClassItem>();
  explorer.Messages().AddMessage(u"old", 1, 1, TMessageSeverity::Error);
  explorer.ClearModel();
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(explorer.ChildCount(), 0);
  EXPECT_EQ(explorer.Messages().GetMsgCount(), 0);
  EXPECT_EQ(explorer.ModuleKind(), mtNone);
  EXPECT_EQ(explorer.Model().GetTypeCount(), 0);

  // Inhibited: nothing is cleared and nothing fires.
  explorer.Model().Add<TClassItem>();
  explorer.SetInhibited(1);
  explorer.ClearModel();
  EXPECT_EQ(explorer.ChildCount(), 1);
  EXPECT_EQ(changes, 1);
}

TEST_F(ExplorerChangeTest, ExploreTextFiresOnceAtTheEndOfAParse) {
  explorer.ExploreText(nullptr, u"CCC");
  EXPECT_EQ(explorer.ChildCount(), 3);
  EXPECT_FALSE(explorer.lastMemberList);
  EXPECT_EQ(changes, 1);  // the guard's EndUpdate; the clear of an empty model fired nothing
  // The model now holds three items, so clearing it would fire by itself; inside the guard the
  // total still rises by just one.
  explorer.ExploreText(nullptr, u"C");
  EXPECT_EQ(explorer.ChildCount(), 1);
  EXPECT_EQ(changes, 2);
  EXPECT_EQ(explorer.UpdateCount(), 0);
}

TEST(ModuleExplorerTest, ClearModelKeepsFileNameAndOptionallyDocItems) {
  TestExplorer explorer;
  explorer.Model().SetFileName(u"/src/unit1.pas");
  explorer.Model().SetName(u"unit1");
  explorer.Model().SetModuleType(mtUnit);
  explorer.Model().AddDocItem(std::make_unique<TDocItem>());
  explorer.SetKeepDocItems(true);
  // With the flag set the documentation item survives while the module's name is cleared. The file
  // name is kept in both rounds.
  explorer.ClearModel();
  EXPECT_EQ(explorer.Model().GetDocItemCount(), 1);
  EXPECT_EQ(explorer.Model().Name(), u"");
  EXPECT_EQ(explorer.Model().FileName(), u"/src/unit1.pas");
  explorer.SetKeepDocItems(false);
  explorer.ClearModel();
  EXPECT_EQ(explorer.Model().GetDocItemCount(), 0);
}

TEST(ModuleExplorerTest, MetricsHandlerComesFromTheVirtualFactoryAndIsResetByClear) {
  MetricsExplorer explorer;
  auto* metrics = dynamic_cast<CountingMetrics*>(&explorer.MetricsHandler());
  ASSERT_NE(metrics, nullptr);
  EXPECT_FALSE(metrics->IsNull());
  EXPECT_EQ(metrics->Explorer(), &explorer);
  // Gives the reset something to remove.
  metrics->Hints().AddMessage(u"hint", 1, 1, TMessageSeverity::Hint);
  explorer.ClearModel();
  EXPECT_EQ(metrics->resets, 1);
  EXPECT_EQ(metrics->Hints().GetMsgCount(), 0);

  TestExplorer plain;
  EXPECT_TRUE(plain.MetricsHandler().IsNull());
}

TEST(ModuleExplorerTest, TakenModelIsNeverRewrittenByALaterParse) {
  TestExplorer explorer;
  explorer.ExploreText(nullptr, u"CC");
  // The caller now shares ownership, and the next parse must work on another model object: the
  // taken one keeps its two items while the explorer shows one.
  std::shared_ptr<TModuleItem> taken = explorer.TakeModel();
  ASSERT_NE(taken, nullptr);
  explorer.ExploreText(nullptr, u"C");
  EXPECT_EQ(taken->GetChildCount(), 2);
  EXPECT_EQ(explorer.ChildCount(), 1);
  EXPECT_NE(&explorer.Model(), taken.get());

  explorer.SetModel(taken);
  EXPECT_EQ(&explorer.Model(), taken.get());
  // Null stands for an empty model, so Model() still has an object to refer to.
  explorer.SetModel(nullptr);
  EXPECT_EQ(explorer.ChildCount(), 0);
}

TEST(ModuleExplorerTest, PollCancelAsksTheProgressCallback) {
  TestExplorer explorer;
  // Without a callback nothing can ask for a stop. This call leaves no trace in the recorded
  // lines, which therefore start at 2.
  EXPECT_FALSE(explorer.PollCancel(1));
  std::vector<int> lines;
  explorer.OnProgress = [&lines](int line, bool& cancel) {
    lines.push_back(line);
    cancel = line >= 3;
  };
  EXPECT_FALSE(explorer.PollCancel(2));
  EXPECT_TRUE(explorer.PollCancel(3));
  EXPECT_EQ(lines, (std::vector<int>{2, 3}));
  EXPECT_EQ(explorer.MessageFlags(), (TClassItemWarnings{cwDirective, cwIrregularMetaData}));
}

TEST(ModuleExplorerTest, ClassWarningTextsAndBadFormatIsATokenError) {
  // The functions return the bare format with %s still in it, compared letter for letter.
  EXPECT_EQ(ClassWarningMessage(cwRegion), u"Ignored region directive: %s");
  EXPECT_EQ(ClassWarningMessage(cwDirective), u"Ignored compiler directive: %s");
  EXPECT_EQ(ClassWarningMessage(cwAttribute), u"Ignored Attibute(s) in %s declaration");
  EXPECT_EQ(ClassWarningMessage(cwIrregularMetaData), u"Irregular Comment or Attribute in %s");
  // Caught by the base type, so handlers written for token errors also receive a bad format.
  try {
    throw EBadFormat(u"Unexpected token \"x\"");
  } catch (const ETokenError& e) {
    EXPECT_EQ(e.Message(), u"Unexpected token \"x\"");
  }
}

}  // namespace
}  // namespace qor
