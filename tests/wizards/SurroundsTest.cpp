// The template stores: default files installed on first use and read back,
// the file format's reading rules and round trip (judged by xmllint), the
// treatment of a damaged file, the language rule of FindTemplate and the
// tree operations.
#include "wizards/templates/Surrounds.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/core/UserQuestions.h"
#include "foundation/stores/ProductFolders.h"
#include "foundation/text/StoreFiles.h"
#include "platform/os/MainLoop.h"
#include "platform/os/Registry.h"
#include "platform/rtl/streams/Resources.h"
#include "platform/rtl/system/Files.h"
#include "platform/rtl/system/SysUtils.h"
#include "tests/support/TestSupport.h"
#include "tests/wizards/StoreTestSupport.h"
#include "tests/wizards/TemplateTestSupport.h"

namespace qor {
namespace {

// Exercises the template stores by building one on a temporary folder, letting its constructor
// install or read the file, and comparing the resulting tree, the bytes on disk and the messages
// shown with literal expectations. Expected data comes in two shapes: full names in display order,
// and one dump line per node with its fields. Most tests share a fixture that supplies a fresh
// folder and records dialog texts. Several first write a file of their own, because a missing one
// would be filled from the defaults. Reports of damaged files are remembered between stores, so
// that memory has to be cleared before a test counts messages.
std::string N(StringView s) { return ToUtf8(s); }

using test::Dump;
using test::HaveXmllint;
using test::Visible;
using test::WellFormed;

// The full names in display order, folders marked with a trailing "/".
std::vector<std::string> Names(const TEmbraceSnippetNode& node) {
  // Walks depth first, each folder directly before its contents, and leaves out the node it is
  // called on. FullName already carries the folder path, so nested results are added unchanged:
  // template "try finally" in folder "try" comes out as "try.try finally".
  std::vector<std::string> out;
  for (int i = 0; i < node.ChildCount(); ++i) {
    const TEmbraceSnippetNode* child = node.Child(i);
    out.push_back(N(child->FullName()) + (child->IsTemplate() ? "" : "/"));
    for (const std::string& n : Names(*child)) out.push_back(n);
  }
  return out;
}

// Gives each test its own folder and answers dialogs without a user. The handler appends every
// request text to shown_, so a test can check both how many messages appeared and their exact
// wording.
class SurroundsTest : public testing::Test {
 protected:
  SurroundsTest()
      : questions_([this](TDialogRequest& request) {
          shown_.push_back(request.text);
          return SilentAnswer(request);
        }) {
    InitSurrounds();
    // Without this, a file already reported earlier in the same process could stay silent and the
    // message counts would depend on the order of the tests.
    ForgetReportedStoreFiles();
  }

  String Folder() const { return dir_.PathU(); }
  String PathOf(int kind) const { return dir_.PathU() + u"/" + EmbraceStoreKindInfo(kind).fileName; }
  std::string FileOf(int kind) const { return N(PathOf(kind)); }

  test::TempDir dir_;
  // Declared before questions_, whose handler writes into it: members are built in this order and
  // destroyed in reverse, so the list exists for as long as the handler is installed.
  std::vector<String> shown_;
  QuestionHandlerScope questions_;
};

// ---- default files ---------------------------------------------------------------------

TEST_F(SurroundsTest, MissingFilesAreInstalledFromTheDefaultsAndReadBackEqual) {
  test::TempDir other;
  for (int kind = 0; kind < kEmbraceStoreKindCount; ++kind) {
    SCOPED_TRACE(kind);
    // The folder starts without the file, so the constructor below has to take the installing
    // path.
    ASSERT_FALSE(FileExists(PathOf(kind)));
    TEmbraceSnippetsStore store(kind, Folder());
    EXPECT_FALSE(store.FileDamaged());
    // Byte for byte the resource, which is the file of wizards/data.
    const std::string installed = test::ReadBytes(FileOf(kind));
    EXPECT_EQ(installed, std::string(LoadResource(EmbraceStoreKindInfo(kind).resourceName)));
    EXPECT_EQ(installed,
              test::ReadBytes(test::DataDir() + "/../../wizards/data/" + N(EmbraceStoreKindInfo(kind).fileName)));
    EXPECT_GT(store.Root().ChildCount(), 0);

    // Written by the store and read again: the same tree, in the newer form.
    TEmbraceSnippetsStore copy(kind, other.PathU());
    // The constructor has just filled copy with the defaults installed in the other folder.
    // Emptying it first means that whatever it holds afterwards came from the document, so a
    // ReadDocument that did nothing would not go unnoticed.
    copy.Root().Clear();
    TXMLDocument document;
    store.WriteDocument(document);
    copy.ReadDocument(document, u"memory");
    copy.Save();
    // A third store, because copy would only show its tree in memory; this one has to parse what
    // Save wrote.
    TEmbraceSnippetsStore reread(kind, other.PathU());
    EXPECT_EQ(Dump(reread), Dump(store));
    const std::string saved = test::ReadBytes(other.File(N(EmbraceStoreKindInfo(kind).fileName)));
    // The installed default has no style attribute, so finding one here also proves that Save
    // replaced the default file in the other folder.
    EXPECT_NE(saved.find("style=\"stsDefault\""), std::string::npos);
    EXPECT_EQ(installed.find("style="), std::string::npos);  // the defaults are in the older form
    if (HaveXmllint()) {
      EXPECT_TRUE(WellFormed(FileOf(kind)));
      EXPECT_TRUE(WellFormed(other.File(N(EmbraceStoreKindInfo(kind).fileName))));
    }
  }
  // Installing and reading defaults must not bother the user with any dialog, for any kind.
  EXPECT_TRUE(shown_.empty());
}

TEST_F(SurroundsTest, DefaultTreesHoldTheOutlinedFoldersAndTemplates) {
  // The outer index is the store kind: 0 surround templates, 1 documentation templates, 2
  // attribute presets. Order counts as well as content. A name that appears twice in a row, such
  // as "Format string", stands for separate templates told apart by language.
  const std::vector<std::vector<std::string>> expected = {
      {"try/",
       "try.try finally clip.Free",
       "try.try finally",
       "try.try finally Free",
       "try.try except",
       "try.try Begin/EndUpdate",
       "try.try catch",
       "try.try catch finally",
       "blocks/",
       "blocks.begin end 0 indent",
       "blocks.begin end",
       "blocks.{ } block",
       "blocks.{ } block 0 indent",
       "Format string",
       "Format string",
       "( )",
       "MessageDlg",
       "if/",
       "if.if then",
       "if.if then else",
       "if.if { }",
       "if.if else",
       "FreeAndNil",
       "// class separator",
       "Directives/",
       "Directives.IFDEF",
       "Directives.IFOPT C+",
       "Directives.IFOPT D+",
       "Directives.REGION",
       "Directives.if",
       "Directives.region",
       "namespace"},
      {"summary",
       "example",
       "param",
       "exception",
       "value",
       "formatting/",
       "formatting.returns",
       "formatting.remarks",
       "formatting.c",
       "formatting.code",
       "formatting.para",
       "formatting.list/",
       "formatting.list.list - number",
       "formatting.list.list - bullet",
       "formatting.list.list - table",
       "references/",
       "references.see",
       "references.seealso",
       "references.paramref",
       "advanced/",
       "advanced.include",
       "advanced.permission",
       "system/",
       "system.Default_Template",
       "system.Default_Template.Class",
       "system.Default_Template.Method",
       "system.Default_Template.Method.void",
       "system.Default_Template.Procedure",
       "system.Default_Template.Procedure.void",
       "system.Parameter_List",
       "system.Parameter_Format"},
      {"Bindable",
       "Browsable",
       "DllImport",
       "DllImport Entrypoint",
       "DllImport Entrypoint",
       "Designer",
       "Designer",
       "NUnit/",
       "NUnit.TestFixture",
       "NUnit.SetUp",
       "NUnit.Test",
       "NUnit.TearDown",
       "NUnit.TestFixtureSetUp",
       "NUnit.TestFixtureTearDown",
       "NUnit.ExpectedException (Name)",
       "NUnit.ExpectedException (Type)",
       "NUnit.Platform",
       "NUnit.Category",
       "NUnit.Explicit",
       "NUnit.Suite",
       "NUnit.Ignore"},
  };
  for (int kind = 0; kind < kEmbraceStoreKindCount; ++kind) {
    TEmbraceSnippetsStore store(kind, Folder());
    EXPECT_EQ(Names(store.Root()), expected[static_cast<size_t>(kind)]) << kind;
  }

  TEmbraceSnippetsStore surrounds(eskSurroundTemplates, Folder());
  // The full name repeats the word because the folder is "try" and the template in it is "try
  // finally Free".
  const TEmbraceSnippet* tryFree = surrounds.FindTemplate(u"try.try finally Free", kTemplatePascal);
  ASSERT_NE(tryFree, nullptr);
  EXPECT_EQ(tryFree->Language, kTemplatePascal);
  EXPECT_EQ(tryFree->Indent, 1);
  EXPECT_EQ(N(tryFree->Prefix), "try");
  EXPECT_EQ(N(tryFree->Postfix), "finally\r\n  >|<.Free;\r\nend;");
  const TEmbraceSnippet* format = surrounds.FindTemplate(u"Format string", kTemplatePascal);
  ASSERT_NE(format, nullptr);
  EXPECT_EQ(format->Style, TSurroundTemplateStyle::stsSingleLine);
  EXPECT_TRUE(format->WordSelect);
  EXPECT_EQ(N(format->Prefix), "Format(>|<");
  EXPECT_EQ(N(format->Postfix), ", [])");
  // The lookup ignores case, and the language picks between two templates of the same name: the
  // Pascal query gave one node, the C# query must give another.
  EXPECT_NE(surrounds.FindTemplate(u"format STRING", kTemplateCSharp), format);
  EXPECT_EQ(surrounds.FindTemplate(u"format STRING", kTemplateCSharp)->Language, kTemplateCSharp);

  TEmbraceSnippetsStore attributes(eskAttributePresets, Folder());
  const TEmbraceSnippet* designer = attributes.FindTemplate(u"Designer", kTemplatePascal);
  ASSERT_NE(designer, nullptr);
  EXPECT_EQ(N(designer->Prefix),
            "[Designer('<!ClassName!>Designer'),\r\n\tToolboxBitmap(typeof(<!ClassName!>),\r\n"
            "\t'<!ClassName!>.bmp'),\r\n\tToolboxData('<{0}:<!ClassName!> runat=server></{0}:<!ClassName!>>')]");
  // Same name as the Pascal template above, but with double quotes for the C# string literals, so
  // returning the wrong language's template would be noticed.
  EXPECT_EQ(N(attributes.FindTemplate(u"Designer", kTemplateCSharp)->Prefix),
            "[Designer(\"<!ClassName!>Designer\"),\r\n\tToolboxBitmap(typeof(<!ClassName!>),\r\n"
            "\t\"<!ClassName!>.bmp\"),\r\n\tToolboxData(\"<{0}:<!ClassName!> runat=server></{0}:<!ClassName!>>\")]");
  EXPECT_EQ(N(attributes.FindTemplate(u"NUnit.ExpectedException (Type)", kTemplatePascal)->Prefix),
            "[ExpectedException(typeof(<!exception!>))]");
  EXPECT_EQ(N(attributes.FindTemplate(u"DllImport Entrypoint", kTemplateCSharp)->Prefix),
            "[DllImport(<!dllname!>, EntryPoint=\"<!entrypoint!>\")]");
}

// The documentation generator relies on these templates exactly.
TEST_F(SurroundsTest, SystemDocumentationTemplatesAreExact) {
  // One expected template. The prefix and postfix are lists of lines, joined with CR LF before the
  // comparison; an empty list stands for an empty text.
  struct Case {
    String name;
    std::uint8_t language;
    std::vector<std::string> prefix;
    std::vector<std::string> postfix;
  };
  const std::vector<std::string> method = {"<summary><!location!> >|<", "</summary>", "<returns> <!typename!>",
                                           "</returns>", "<!_parameter_list_!>"};
  const std::vector<std::string> procedure = {"<summary>procedure <!membername!> >|<", "</summary>",
                                              "<returns> <!typename!>", "</returns>", "<!_parameter_list_!>"};
  const std::vector<Case> cases = {
      {u"Default_Template",
       kTemplateAllLanguages,
       {"<summary><!location!> >|<", "</summary>", "type:<!typename!>", "<!_parameter_list_!>"},
       {}},
      {u"Default_Template.Class", kTemplateAllLanguages, {"<summary><!classname!> >|<", "</summary>"}, {}},
      {u"Default_Template.Method", kTemplateAllLanguages, method, {}},
      {u"Default_Template.Method.void",
       kTemplateAllLanguages,
       {"<summary><!location!> >|<", "</summary>", "<!_parameter_list_!>"},
       {}},
      {u"Default_Template.Procedure", kTemplatePascal, procedure, {}},
      {u"Default_Template.Procedure.void",
       kTemplatePascal,
       {"<summary>procedure <!membername!> >|<", "</summary>", "<!_parameter_list_!>"},
       {}},
      {u"Parameter_List", kTemplateAllLanguages, {"<!_parameter_list_!>"}, {}},
      {u"Parameter_Format",
       kTemplateAllLanguages,
       {"<param name=\"<!param_name!>\"> (<!param_type!>) </param>"},
       {"The Prefix Code is used to format each parameter", "when expanding the _parameter_list_ macro.",
        "ONLY these macros can be used in this template:", "<!param_name!>", "<!param_type!>",
        "Do NOT delete this template."}},
  };
  auto join = [](const std::vector<std::string>& lines) {
    std::string text;
    // The break goes in front of every line but the first, so two lines give one CR LF and the
    // text does not end in a break.
    for (size_t i = 0; i < lines.size(); ++i) text += (i ? "\r\n" : "") + lines[i];
    return text;
  };
  TEmbraceSnippetsStore store(eskDocumentationTemplates, Folder());
  for (const Case& c : cases) {
    SCOPED_TRACE(N(c.name));
    // Language 0 marks a template for all languages, which is not a language to search for, so
    // such a case is looked up as C#. Parameter_List is found that way and must still report
    // language 0, while Default_Template.Procedure is searched as Pascal.
    const TEmbraceSnippet* t = store.FindTemplate(u"system." + c.name, c.language == 0 ? kTemplateCSharp : c.language);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->Language, c.language);
    EXPECT_EQ(t->Indent, 0);
    EXPECT_EQ(t->Style, TSurroundTemplateStyle::stsDefault);
    EXPECT_EQ(N(t->Prefix), join(c.prefix));
    EXPECT_EQ(N(t->Postfix), join(c.postfix));
  }
  // A template restricted to Pascal must not be offered for C#, even though its name matches
  // exactly.
  EXPECT_EQ(store.FindTemplate(u"system.Default_Template.Procedure", kTemplateCSharp), nullptr);
  EXPECT_EQ(N(store.FindTemplate(u"summary", kTemplatePascal)->Prefix), "<summary>>|<");
  EXPECT_EQ(N(store.FindTemplate(u"summary", kTemplatePascal)->Postfix), "</summary>");
  const TEmbraceSnippet* c = store.FindTemplate(u"formatting.c", kTemplatePascal);
  EXPECT_EQ(c->Style, TSurroundTemplateStyle::stsSingleLine);
  EXPECT_TRUE(c->WordSelect);
  // The counterpart to the check above: WordSelect has to come from the file, since a template
  // whose file entry does not mention it reads as true.
  EXPECT_FALSE(store.FindTemplate(u"param", kTemplatePascal)->WordSelect);
}

TEST_F(SurroundsTest, PredefinedMacrosPerKind) {
  // The lists are compared as vectors, so the order of the macros is fixed too. The documentation
  // store has these four first and then its own nine; the other two kinds have just the four.
  const std::vector<String> common = {u"token", u"clipboard", u"classname", u"membername"};
  std::vector<String> documentation = common;
  for (const Char* name : {u"modulename", u"location", u"visibility", u"parameters", u"typename", u"date", u"time",
                           u"_select_entity_", u"_parameter_list_"}) {
    documentation.push_back(name);
  }
  EXPECT_EQ(TEmbraceSnippetsStore(eskSurroundTemplates, Folder()).PredefinedMacros().ToVector(), common);
  EXPECT_EQ(TEmbraceSnippetsStore(eskDocumentationTemplates, Folder()).PredefinedMacros().ToVector(), documentation);
  EXPECT_EQ(TEmbraceSnippetsStore(eskAttributePresets, Folder()).PredefinedMacros().ToVector(), common);
  EXPECT_EQ(N(TEmbraceSnippetsStore(eskAttributePresets, Folder()).Info().displayName), "Attribute presets");
  // Valid kinds are 0 to 2. The first number past them must be refused by the constructor itself.
  EXPECT_THROW(TEmbraceSnippetsStore(3, Folder()), EQoToolsException);
}

TEST_F(SurroundsTest, AnExistingFileIsNeverReplacedByTheDefault) {
  // Deliberately unlike the default: a single template, line feeds without carriage returns and no
  // byte order mark, so any rewrite of the file would change its bytes.
  const std::string mine =
      "<?xml version=\"1.0\"?>\n<!DOCTYPE embrace_snippets>\n<snippets>\n"
      "\t<snippet name=\"mine\" prefix=\"a\"/>\n</snippets>\n";
  test::WriteBytes(FileOf(eskSurroundTemplates), mine);
  TEmbraceSnippetsStore store(eskSurroundTemplates, Folder());
  EXPECT_EQ(Names(store.Root()), std::vector<std::string>{"mine"});
  // Loading a second time must leave the file alone as well, not just the load made by the
  // constructor.
  store.Load();
  EXPECT_EQ(test::ReadBytes(FileOf(eskSurroundTemplates)), mine);
}

// The shared data folder, when no folder is given.
TEST(SurroundsFolderTest, StoresLiveInTheSharedDataFolder) {
  // Declared before the two environment scopes, so the folder outlives the settings that point
  // into it.
  test::TempDir home;
  test::EnvScope roaming("XDG_CONFIG_HOME", home.File("config"));
  test::EnvScope machine("QOR_MACHINE_REGISTRY_DIR", home.File("machine"));
  ASSERT_TRUE(ForceDirectories(home.FileU("machine")));
  // Folder checks and registry contents are cached, so both caches are dropped after the
  // environment changes; otherwise a path found earlier in the process could still be used.
  ClearCheckedFolders();
  FlushRegistryCache();
  // This test does not use the fixture, so it has to do this setup itself.
  InitSurrounds();
  {
    TEmbraceSnippetsStore store(eskDocumentationTemplates);
    EXPECT_EQ(N(store.FileName()), home.File("config") + "/Orvel Software/Shared/DocToolsTemplates.xml");
    // The name is appended without a separator, which holds because SharedDataDir ends in one.
    EXPECT_EQ(N(store.FileName()), N(SharedDataDir() + u"DocToolsTemplates.xml"));
    EXPECT_TRUE(FileExists(store.FileName()));
  }
  // Dropped again so that nothing remembered about the temporary home reaches a later test.
  ClearCheckedFolders();
  FlushRegistryCache();
}

// ---- reading rules ---------------------------------------------------------------------

TEST_F(SurroundsTest, ReadingRules) {
  // Each entry tests one rule. Upper and lower case are mixed in the DOCTYPE, the elements, the
  // attributes and their values, and all must be accepted. The comment, the unknown element, the
  // loose text, the nameless snippet and the nameless folder with its content must leave no node
  // behind.
  const std::string file =
      "<?xml version=\"1.0\"?>\n<!DOCTYPE EMBRACE_SNIPPETS>\n<Snippets>\n"
      "<!-- a comment -->\n"
      "<other name=\"ignored\"/>\n"
      "<snippet name=\"defaults\"/>\n"
      "<snippet prefix=\"nameless\"/>\n"
      "<node><snippet name=\"hidden by a nameless folder\"/></node>\n"
      "<NODE NAME=\"Folder\">text is ignored\n"
      "  <SNIPPET NAME=\"upper\" LANGUAGE=\"PASCAL\" INDENT=\"-1\"/>\n"
      "  <node name=\"sub\"><snippet name=\"deep\" language=\"c#\"/></node>\n"
      "</NODE>\n"
      "<snippet name=\"bad values\" language=\"delphi\" indent=\"abc\" wordselect=\"maybe\" selectentity=\"Yes\""
      " correctquotes=\"0\"/>\n"
      "<snippet name=\"old single line\" singleline=\"True\"/>\n"
      "<snippet name=\"old junk\" singleline=\"junk\"/>\n"
      "<snippet name=\"style wins\" style=\"stsMultiLine\" singleline=\"True\"/>\n"
      "<snippet name=\"unknown style\" style=\"stsSideways\" singleline=\"True\"/>\n"
      "<snippet name=\"style ignores case\" style=\"STSSINGLELINE\"/>\n"
      "<snippet name=\"escapes\" prefix=\"a\\N\\Lb\\Nc\\\\d\\xe\\\" postfix=\"&#xB;x&#x9;y\"/>\n"
      "</Snippets>\n";
  test::WriteBytes(FileOf(eskSurroundTemplates), file);
  TEmbraceSnippetsStore store(eskSurroundTemplates, Folder());
  // Skipped entries and unusable values do not make a file damaged, so nothing may be reported.
  EXPECT_TRUE(shown_.empty());
  const std::vector<std::string> expected = {
      "T defaults lang=0 indent=1 style=stsDefault ws=1 se=0 cq=0 prefix= postfix=",
      "F Folder",
      "T Folder.upper lang=1 indent=-1 style=stsDefault ws=1 se=0 cq=0 prefix= postfix=",
      "F Folder.sub",
      "T Folder.sub.deep lang=2 indent=1 style=stsDefault ws=1 se=0 cq=0 prefix= postfix=",
      "T bad values lang=0 indent=1 style=stsDefault ws=1 se=1 cq=0 prefix= postfix=",
      "T old single line lang=0 indent=1 style=stsSingleLine ws=1 se=0 cq=0 prefix= postfix=",
      "T old junk lang=0 indent=1 style=stsDefault ws=1 se=0 cq=0 prefix= postfix=",
      "T style wins lang=0 indent=1 style=stsMultiLine ws=1 se=0 cq=0 prefix= postfix=",
      "T unknown style lang=0 indent=1 style=stsDefault ws=1 se=0 cq=0 prefix= postfix=",
      "T style ignores case lang=0 indent=1 style=stsSingleLine ws=1 se=0 cq=0 prefix= postfix=",
      "T escapes lang=0 indent=1 style=stsDefault ws=1 se=0 cq=0 prefix=a\\r\\nb\\r\\nc\\dxe\\ postfix=x\\ty",
  };
  EXPECT_EQ(Dump(store), expected);
}

// Everything a template holds survives a save and a load, and the file is
// well-formed XML.
TEST_F(SurroundsTest, SaveAndLoadRoundTrip) {
  // An empty but valid file keeps the constructor from installing the defaults, so the tree holds
  // just what is added below.
  test::WriteBytes(FileOf(eskSurroundTemplates), "<?xml version=\"1.0\"?>\n<!DOCTYPE embrace_snippets>\n<snippets/>\n");
  TEmbraceSnippetsStore store(eskSurroundTemplates, Folder());
  ASSERT_EQ(store.Root().ChildCount(), 0);
  // Quotes, the ampersand and angle brackets are legal in a name but have to be escaped in an XML
  // attribute.
  auto* folder = store.Root().AddChild(std::make_unique<TEmbraceSnippetNode>(u"a \"folder\" & <more>"));
  auto* t = folder->AddChild(std::make_unique<TEmbraceSnippet>(u"all"));
  // Mixes the literal characters \N and \L with real line breaks of three kinds. Saving must
  // double the backslashes, or the literal ones would come back as breaks.
  t->Prefix = u"back\\slash\\N\\L and \\\\\r\nline\rcr\nlf\ttab 'q' \"dq\" <tag> & \u00E9\u4E2D";
  t->Postfix = u"\r\n";
  t->Indent = -1;
  t->Style = TSurroundTemplateStyle::stsMultiLine;
  t->CorrectQuotes = true;
  t->SelectEntity = true;
  // Built without a name, so it must be saved and read back as "New template"; the empty folder
  // below becomes "New node" in the same way.
  auto* s = store.Root().AddChild(std::make_unique<TEmbraceSnippet>());
  s->Language = kTemplateCSharp;
  s->Style = TSurroundTemplateStyle::stsSingleLine;
  s->WordSelect = true;
  store.Root().AddChild(std::make_unique<TEmbraceSnippetNode>());  // an empty folder
  store.Save();

  // The line breaks of the texts read back as CR LF, as the escaping has it.
  t->Prefix = u"back\\slash\\N\\L and \\\\\r\nline\r\ncr\r\nlf\ttab 'q' \"dq\" <tag> & \u00E9\u4E2D";
  // The expectation is taken from the tree in memory after its prefix was changed to the form a
  // reload gives: a lone CR and a lone LF each become CR LF. The file was saved before that
  // change.
  const std::vector<std::string> before = Dump(store);
  TEmbraceSnippetsStore reread(eskSurroundTemplates, Folder());
  EXPECT_EQ(Dump(reread), before);
  EXPECT_EQ(Names(reread.Root()), (std::vector<std::string>{"a \"folder\" & <more>/", "a \"folder\" & <more>.all",
                                                            "New template", "New node/"}));
  const std::string text = test::ReadBytes(FileOf(eskSurroundTemplates));
  // Empty texts and a false selectentity are left out of the element. The older singleline
  // attribute is still written next to style and agrees with it.
  EXPECT_NE(text.find("\t<snippet name=\"New template\" language=\"C#\" indent=\"1\" style=\"stsSingleLine\""
                      " singleline=\"True\" wordselect=\"True\" correctquotes=\"False\"/>\r\n"),
            std::string::npos)
      << text;
  // The CR LF in the postfix is stored as a single \N. wordselect has to be written even when
  // false, because a missing attribute reads back as true.
  EXPECT_NE(text.find("postfix=\"\\N\" style=\"stsMultiLine\" singleline=\"False\" wordselect=\"False\""
                      " selectentity=\"True\" correctquotes=\"True\"/>"),
            std::string::npos)
      << text;
  // Searching backwards from position 0 can match only at the start, so this checks that the file
  // begins with the UTF-8 byte order mark and the CR LF header lines.
  EXPECT_EQ(text.rfind("\xEF\xBB\xBF<?xml version=\"1.0\"?>\r\n<!DOCTYPE embrace_snippets>\r\n<snippets>\r\n", 0), 0u);
  if (HaveXmllint()) {
    EXPECT_TRUE(WellFormed(FileOf(eskSurroundTemplates)));
  }
}

// ---- damaged files -----------------------------------------------------------------------

TEST_F(SurroundsTest, ADamagedFileIsReportedOnceKeptAsItIsAndTheDefaultsAreUsed) {
  // The bytes of a damaged file and the error text expected after the common first line of the
  // message.
  struct Case {
    const char* name;
    std::string bytes;
    std::string error;
  };
  const std::string path = FileOf(eskSurroundTemplates);
  const std::string notValid = "\"" + path + "\" is not a valid Surround Templates file";
  const std::vector<Case> cases = {
      {"cut short", "<?xml version=\"1.0\"?>\n<!DOCTYPE embrace_snippets>\n<snippets>\n<node name=\"x\">\n",
       "Error Unexpected end of document in line 5 col 1"},
      {"other DOCTYPE", "<?xml version=\"1.0\"?>\n<!DOCTYPE Qo-code-snippets>\n<snippets/>\n", notValid},
      {"no DOCTYPE", "<snippets><snippet name=\"a\"/></snippets>", notValid},
      {"other root", "<!DOCTYPE embrace_snippets>\n<code-snippets/>\n", notValid},
      {"empty file", "", notValid},
      {"binary", std::string("\xFE\xFF\x00<\x00x", 6), "Unsupported text encoding"},
  };
  // The temporary folder lasts until the end of this statement, which is enough: the constructor
  // has loaded the defaults by then, and later only the tree in memory is compared.
  TEmbraceSnippetsStore defaults(eskSurroundTemplates, test::TempDir().PathU());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case counts its own message, so reports remembered from the previous case must not
    // influence it.
    ForgetReportedStoreFiles();
    test::WriteBytes(path, c.bytes);
    shown_.clear();
    {
      TEmbraceSnippetsStore store(eskSurroundTemplates, Folder());
      EXPECT_TRUE(store.FileDamaged());
      EXPECT_EQ(Dump(store), Dump(defaults));
      TEmbraceSnippetsStore again(eskSurroundTemplates, Folder());  // a popup loads its own copy
      EXPECT_EQ(Dump(again), Dump(defaults));
    }
    // Two stores have read the same damaged bytes by now, but the user must see one message.
    ASSERT_EQ(shown_.size(), 1u);
    EXPECT_EQ(N(shown_[0]), "Error loading Surround templates from " + path + "\r\n" + c.error);
    EXPECT_EQ(test::ReadBytes(path), c.bytes);
    // Loading alone neither changes the damaged file nor makes a copy of it; that happens when a
    // store is saved.
    EXPECT_FALSE(FileExists(PathOf(eskSurroundTemplates) + kDamagedFileSuffix));
  }

  // Saving keeps the damaged file aside first, under a free name.
  test::WriteBytes(path + ".damaged", "an older one");
  // The file still holds the bytes of the last case, so this store starts out damaged, with the
  // default tree. That is why the copy kept aside is compared with cases.back().
  TEmbraceSnippetsStore store(eskSurroundTemplates, Folder());
  store.Root().AddChild(std::make_unique<TEmbraceSnippet>(u"added"));
  store.Save();
  // A successful save replaces the damaged file, so the store no longer counts as damaged.
  EXPECT_FALSE(store.FileDamaged());
  EXPECT_EQ(test::ReadBytes(path + ".damaged"), "an older one");
  // The name ending in ".damaged" is taken, so the copy gets the next one with ".1", and the older
  // copy keeps its content.
  EXPECT_EQ(test::ReadBytes(path + ".damaged.1"), cases.back().bytes);
  TEmbraceSnippetsStore reread(eskSurroundTemplates, Folder());
  EXPECT_FALSE(reread.FileDamaged());
  EXPECT_EQ(Dump(reread), Dump(store));
}

// A damaged file changed again is reported again.
TEST_F(SurroundsTest, ADamagedFileIsReportedAgainWhenItChanges) {
  const std::string path = FileOf(eskAttributePresets);
  test::WriteBytes(path, "<snippets>");
  TEmbraceSnippetsStore first(eskAttributePresets, Folder());
  TEmbraceSnippetsStore second(eskAttributePresets, Folder());
  EXPECT_EQ(shown_.size(), 1u);
  // Still damaged but with different bytes, which is what makes it a new report although the path
  // is the same.
  test::WriteBytes(path, "<snippets><node>");
  TEmbraceSnippetsStore third(eskAttributePresets, Folder());
  EXPECT_EQ(shown_.size(), 2u);
}

// Without a file and without a way to write the default, the error goes to
// the application's exception handler and loading fails on the missing
// file.
TEST_F(SurroundsTest, ADefaultThatCannotBeWrittenGoesToTheExceptionHandler) {
  test::WriteBytes(dir_.File("plain-file"), "x");  // a folder path through a file cannot hold files
  TMainLoop loop;
  std::vector<std::string> handled;
  loop.SetExceptionHandler([&](const std::exception& e) { handled.push_back(e.what()); });
  // Two failures follow each other: writing the default fails and is passed to the handler, then
  // opening the file that was never created throws out of the constructor.
  EXPECT_THROW(TEmbraceSnippetsStore(eskSurroundTemplates, dir_.FileU("plain-file")), EFOpenError);
  ASSERT_EQ(handled.size(), 1u);
  EXPECT_NE(handled[0].find("EmbraceTemplates.xml"), std::string::npos) << handled[0];
  // The write error goes to the handler alone and must not appear as a dialog too.
  EXPECT_TRUE(shown_.empty());
}

// ---- FindTemplate and filtering ------------------------------------------------------------

TEST_F(SurroundsTest, FindTemplateAppliesTheLanguageRule) {
  // The folder "f" holds, in this order, a C# template, the name "both" once for each language,
  // and one for all languages. The checks by child index further down depend on that order.
  test::WriteBytes(FileOf(eskSurroundTemplates),
                   "<!DOCTYPE embrace_snippets>\n<snippets>\n"
                   "<node name=\"f\">\n"
                   "  <snippet name=\"cs\" language=\"C#\" prefix=\"1\"/>\n"
                   "  <snippet name=\"both\" language=\"pascal\" prefix=\"pascal\"/>\n"
                   "  <snippet name=\"both\" language=\"C#\" prefix=\"c#\"/>\n"
                   "  <snippet name=\"any\" prefix=\"any\"/>\n"
                   "</node>\n"
                   "<node name=\"only c#\"><snippet name=\"x\" language=\"C#\"/></node>\n"
                   "<node name=\"empty\"/>\n"
                   "</snippets>\n");
  TEmbraceSnippetsStore store(eskSurroundTemplates, Folder());
  EXPECT_EQ(store.FindTemplate(u"f.cs", kTemplatePascal), nullptr);
  ASSERT_NE(store.FindTemplate(u"F.CS", kTemplateCSharp), nullptr);
  EXPECT_EQ(N(store.FindTemplate(u"f.both", kTemplatePascal)->Prefix), "pascal");
  EXPECT_EQ(N(store.FindTemplate(u"f.both", kTemplateCSharp)->Prefix), "c#");
  EXPECT_EQ(N(store.FindTemplate(u"f.any", kTemplatePascal)->Prefix), "any");
  EXPECT_EQ(N(store.FindTemplate(u"f.any", kTemplateCSharp)->Prefix), "any");
  // The name has to be the full one: "any" exists in folder "f" but not at the top level.
  EXPECT_EQ(store.FindTemplate(u"any", kTemplatePascal), nullptr);
  EXPECT_EQ(store.FindTemplate(u"f", kTemplatePascal), nullptr);  // a folder is no template

  // An undefined source language is treated as Pascal, so the templates for C# are hidden and
  // those for all languages stay.
  store.Root().FilterLanguage(TemplateLanguageOf(TSourceLanguageKind::lanUndefined));  // Pascal
  // Filtering hides nodes without removing them, so this reference and the child indexes stay
  // valid through the second filter.
  const TEmbraceSnippetNode& f = *store.Root().Child(0);
  EXPECT_FALSE(f.Hidden());
  EXPECT_TRUE(f.Child(0)->Hidden());
  EXPECT_FALSE(f.Child(1)->Hidden());
  EXPECT_TRUE(f.Child(2)->Hidden());
  EXPECT_FALSE(f.Child(3)->Hidden());
  EXPECT_TRUE(store.Root().Child(1)->Hidden());  // only templates of the other language
  EXPECT_TRUE(store.Root().Child(2)->Hidden());  // no templates
  // A new filter replaces the previous one: the C# folder hidden above is visible again, and the
  // Pascal template is hidden now.
  store.Root().FilterLanguage(TemplateLanguageOf(TSourceLanguageKind::lanCSharp));
  EXPECT_FALSE(store.Root().Child(1)->Hidden());
  EXPECT_TRUE(f.Child(1)->Hidden());
}

TEST(EmbraceSnippetNodeTest, TreeOperations) {
  // The root has a name of its own, but it does not appear in the full names of the nodes below
  // it: the child of "a" is "a.try finally".
  TEmbraceSnippetNode root(kTemplateRootName);
  auto* a = root.AddChild(std::make_unique<TEmbraceSnippetNode>(u"a"));
  auto* b = root.AddChild(std::make_unique<TEmbraceSnippetNode>(u"b"));
  auto* t = a->AddChild(std::make_unique<TEmbraceSnippet>(u"try finally"));
  auto* u = a->AddChild(std::make_unique<TEmbraceSnippet>(u"u"));
  EXPECT_EQ(N(t->FullName()), "a.try finally");
  EXPECT_EQ(N(root.FullName()), "snippets root");
  EXPECT_EQ(t->IndexInParent(), 0);
  EXPECT_EQ(root.IndexInParent(), -1);
  EXPECT_TRUE(u->IsLastChild());
  EXPECT_FALSE(t->IsLastChild());
  EXPECT_TRUE(root.IsAncestorOf(t));
  EXPECT_TRUE(a->IsAncestorOf(t));
  EXPECT_FALSE(b->IsAncestorOf(t));
  // A node does not count as its own ancestor, so SetParent must refuse a move into the node
  // itself as a case of its own.
  EXPECT_FALSE(t->IsAncestorOf(t));

  // The argument is the final index: "a" holds "try finally" and "u", and moving the first to 1
  // swaps them.
  t->MoveTo(1);
  EXPECT_EQ(Names(root), (std::vector<std::string>{"a/", "a.u", "a.try finally", "b/"}));
  t->MoveTo(5);  // outside: ignored
  t->MoveTo(-1);
  EXPECT_EQ(t->IndexInParent(), 1);

  t->SetParent(b);
  EXPECT_EQ(N(t->FullName()), "b.try finally");
  EXPECT_EQ(a->ChildCount(), 1);
  EXPECT_THROW(a->SetParent(a), EInvalidOperation);
  b->AddChild(std::make_unique<TEmbraceSnippetNode>(u"c"));
  EXPECT_THROW(b->SetParent(b->Child(1)), EInvalidOperation);  // into its own descendant
  EXPECT_THROW(a->SetParent(t), EInvalidOperation);            // into a template
  EXPECT_THROW(root.SetParent(a), EInvalidOperation);          // the root has no parent

  // Removing hands ownership to the caller but keeps the node and its subtree alive, so the plain
  // pointer a stays usable.
  std::unique_ptr<TEmbraceSnippetNode> removed = root.RemoveChild(a);
  ASSERT_EQ(removed.get(), a);
  EXPECT_EQ(a->Parent(), nullptr);
  // The node is no longer a child, which gives an empty pointer rather than an exception.
  EXPECT_EQ(root.RemoveChild(a), nullptr);
  // A folder cannot go into its own subtree; it stays with the caller.
  EXPECT_THROW(a->AddChild(std::move(removed)), EInvalidOperation);
  // Works only because the refused AddChild left removed filled; the checks must come before
  // ownership is taken.
  auto* inner = removed->AddChild(std::make_unique<TEmbraceSnippetNode>(u"inner"));
  EXPECT_THROW(inner->AddChild(std::move(removed)), EInvalidOperation);
  // Deleting the node takes it out of "a", so the list of names further down shows only "u" there.
  delete inner;
  EXPECT_THROW(t->AddChild(std::make_unique<TEmbraceSnippetNode>()), EInvalidOperation);  // a template holds none
  ASSERT_EQ(removed.get(), a);
  // This time the move is allowed and ownership passes to "b", which then holds "try finally", "c"
  // and "a" in that order, leaving "c" at index 1 for the deletion below.
  b->AddChild(std::move(removed));
  EXPECT_EQ(Names(root), (std::vector<std::string>{"b/", "b.try finally", "b.c/", "b.a/", "b.a.u"}));

  delete b->Child(1);  // deleting a node takes it out of its folder
  EXPECT_EQ(Names(root), (std::vector<std::string>{"b/", "b.try finally", "b.a/", "b.a.u"}));
  // The root has one child left, "b" at index 0, so index 1 is the first one out of range.
  EXPECT_THROW(root.Child(1), EListError);
  b->Clear();
  EXPECT_EQ(b->ChildCount(), 0);
}

}  // namespace
}  // namespace qor
