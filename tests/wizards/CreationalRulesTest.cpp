// The creational wizard's rules: the code per member and type in both
// languages, the kind keys through a type lookup, the rules file (created,
// restored, read in each language's case rule, left alone when it does not
// parse), and the built-in lines checked by the compilers.
#include "wizards/creational/CreationalRules.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "codemodel/language/SourceLanguage.h"
#include "foundation/core/QoExceptions.h"
#include "foundation/core/UserQuestions.h"
#include "foundation/stores/ProductFolders.h"
#include "foundation/text/StoreFiles.h"
#include "platform/os/Registry.h"
#include "platform/rtl/system/Files.h"
#include "tests/support/TestSupport.h"

namespace qor::test {
namespace {

constexpr auto kPascal = TSourceLanguageKind::lanPascal;
constexpr auto kCSharp = TSourceLanguageKind::lanCSharp;

// A lookup that knows a few types by name, with constructor parameters.
class TFixedLookup : public ICreationalTypeLookup {
 public:
  TCodeItemKind GetTypeKind(TSourceLanguageKind, const String& typeName) override { return KindOf(typeName); }
  // TOwned alone has a constructor parameter, which ends up as the argument in
  // "TOwned.Create(AOwner)". An empty string gives empty parentheses, as in "TIFoo.Create()".
  TCreationalTypeInfo GetTypeKindAndCtorParams(TSourceLanguageKind, const String& typeName) override {
    return {KindOf(typeName), typeName == u"TOwned" ? String(u"AOwner") : String()};
  }

 private:
  // The names serve both languages: TOwned, IFoo and TPoint in the Pascal cases, Widget and Point
  // in the C# ones. Any other name gives ckNone, so no kind key applies to it and the type's own
  // line or ".default." decides.
  static TCodeItemKind KindOf(const String& name) {
    if (name == u"TOwned" || name == u"Widget") return ckClass;
    if (name == u"IFoo") return ckInterface;
    if (name == u"TPoint" || name == u"Point") return ckRecord;
    return ckNone;
  }
};

class CreationalRulesTest : public testing::Test {
 protected:
  void SetUp() override {
    // A damaged file is reported once per process state, not once per wizard, so that memory is
    // wiped before and after each test. Otherwise a report made earlier could keep a later one
    // from appearing.
    ForgetReportedStoreFiles();
    // Answers every question with mrOk and keeps its text, so tests can count reports and search
    // them instead of meeting a dialog.
    questions_ = std::make_unique<QuestionHandlerScope>([this](TDialogRequest& request) {
      reports_.push_back(ToUtf8(request.text));
      return mrOk;
    });
  }
  void TearDown() override {
    SetCreationalTypeLookup(nullptr);
    ForgetReportedStoreFiles();
  }
  // The path lies in this test's own temporary folder, and no file is there until a wizard or the
  // test writes one.
  String File() const { return dir_.FileU("CreationalWizard.txt"); }
  // Creating a wizard is what reads the file and, where sections are missing, writes them. Tests
  // therefore call this again after they change the file instead of keeping an old wizard.
  std::unique_ptr<TCreationalWizard> Wizard(TSourceLanguageKind language) {
    return TCreationalWizard::Create(language, File());
  }

  TempDir dir_;
  std::vector<std::string> reports_;
  // Declared last and so destroyed first: the handler's scope ends while reports_, which its
  // lambda writes to, still exists.
  std::unique_ptr<QuestionHandlerScope> questions_;
};

enum class Kind { Construction, Destruction, DefaultValue };

// One expected line of code: the question asked, for which member and type, in which language. An
// empty code means that the rules give nothing for it.
struct CodeCase {
  TSourceLanguageKind language;
  Kind kind;
  const char16_t* member;
  const char16_t* type;
  const char* code;
};

String CodeOf(const TCreationalWizard& wizard, const CodeCase& c) {
  switch (c.kind) {
    case Kind::Construction: return wizard.ConstructionCode(c.member, c.type);
    case Kind::Destruction: return wizard.DestructionCode(c.member, c.type);
    case Kind::DefaultValue: return wizard.DefaultValueCode(c.member, c.type);
  }
  // Reached only by a value outside the enum; the cases above return for all three kinds.
  return String();
}

// Takes a factory instead of a wizard because the cases mix languages and a wizard serves one. It
// is called anew for each case, so with a file behind it every case also goes through reading that
// file.
void ExpectCodes(const std::vector<CodeCase>& cases,
                 const std::function<std::unique_ptr<TCreationalWizard>(TSourceLanguageKind)>& make) {
  for (const CodeCase& c : cases) {
    SCOPED_TRACE(ToUtf8(c.member) + ": " + ToUtf8(c.type) + " kind " + std::to_string(static_cast<int>(c.kind)));
    EXPECT_EQ(ToUtf8(CodeOf(*make(c.language), c)), c.code);
  }
}

// With the null lookup: a type's own line, else ".default.".
TEST_F(CreationalRulesTest, BuiltInRulesPerLanguageAndType) {
  // TStrings has a construction line of its own, without parentheses, while TStringList falls to
  // ".default." and becomes "TStringList.Create();" with the type name filled in. The default
  // value's ".default." leaves the value open, so an unknown type yields "FList := ;" for the user
  // to complete.
  const std::vector<CodeCase> cases = {
      {kPascal, Kind::Construction, u"FList", u"TStrings", "FList := TStringList.Create;"},
      {kPascal, Kind::Construction, u"FList", u"TStringList", "FList := TStringList.Create();"},
      {kPascal, Kind::Destruction, u"FList", u"TStringList", "FreeAndNil(FList);"},
      {kPascal, Kind::Construction, u"FCount", u"Integer", "FCount := 0;"},
      {kPascal, Kind::DefaultValue, u"FCount", u"Integer", "FCount := 0;"},
      {kPascal, Kind::Construction, u"FOn", u"Boolean", "FOn := True;"},
      {kPascal, Kind::Construction, u"FName", u"string", "FName := '';"},
      {kPascal, Kind::Construction, u"FKey", u"Char", "FKey := #0;"},
      {kPascal, Kind::Construction, u"FText", u"PChar", "FText := '';"},
      {kPascal, Kind::Construction, u"FRef", u"PString", "FRef := nil;"},
      {kPascal, Kind::DefaultValue, u"FRef", u"PString", "FRef := nil;"},
      {kPascal, Kind::Construction, u"FData", u"Pointer", "GetMem(FData, SizeOf( ));"},
      {kPascal, Kind::Destruction, u"FData", u"Pointer", "FreeMem(FData, SizeOf( ));"},
      {kPascal, Kind::Destruction, u"FText", u"PChar", "StrDispose(FText);"},
      {kPascal, Kind::Destruction, u"FCount", u"Integer", "FreeAndNil(FCount);"},
      {kPascal, Kind::DefaultValue, u"FList", u"TStringList", "FList := ;"},
      // Pascal names compare ignoring case.
      {kPascal, Kind::Construction, u"FList", u"tstrings", "FList := TStringList.Create;"},
      {kCSharp, Kind::Construction, u"items", u"List<int>", "items = new List<int>();"},
      {kCSharp, Kind::Construction, u"count", u"int", "count = 0;"},
      {kCSharp, Kind::Construction, u"on", u"bool", "on = false;"},
      {kCSharp, Kind::Construction, u"name", u"string", "name = string.Empty;"},
      {kCSharp, Kind::Construction, u"key", u"char", "key = '\\0';"},
      {kCSharp, Kind::DefaultValue, u"items", u"List<int>", "items = ;"},
      {kCSharp, Kind::DefaultValue, u"count", u"decimal", "count = 0;"},
      // No destructor code for a managed member.
      {kCSharp, Kind::Destruction, u"items", u"List<int>", ""},
      {kCSharp, Kind::Destruction, u"count", u"int", ""},
      // C# names compare exactly: "String" is not "string".
      {kCSharp, Kind::Construction, u"name", u"String", "name = new String();"},
  };
  ExpectCodes(cases, [this](TSourceLanguageKind language) { return Wizard(language); });
  // The same without a file.
  ExpectCodes(cases, [](TSourceLanguageKind language) { return TCreationalWizard::Create(language, {}); });
  // Creating the file and adding sections to it happens without a question to the user.
  EXPECT_TRUE(reports_.empty());
}

// A lookup that knows kinds brings in the kind keys and the constructor
// parameters.
TEST_F(CreationalRulesTest, KindKeysThroughATypeLookup) {
  // From here on, wizards can ask for a type's kind. TearDown removes the lookup again, because
  // the built-in cases of other tests depend on there being none.
  SetCreationalTypeLookup(std::make_shared<TFixedLookup>());
  // With a known kind the answers change: the default value of an unlisted class is nil here,
  // where the same question without a lookup leaves it empty. An interface cannot be created
  // itself, so its construction line puts a T before the name: IFoo gives "TIFoo.Create()".
  const std::vector<CodeCase> cases = {
      {kPascal, Kind::Construction, u"FOwned", u"TOwned", "FOwned := TOwned.Create(AOwner);"},
      {kPascal, Kind::Construction, u"FFoo", u"IFoo", "FFoo := TIFoo.Create();"},
      {kPascal, Kind::DefaultValue, u"FOwned", u"TOwned", "FOwned := nil;"},
      {kPascal, Kind::DefaultValue, u"FFoo", u"IFoo", "FFoo := nil;"},
      {kPascal, Kind::Destruction, u"FFoo", u"IFoo", "FFoo := nil;"},
      // ".struct.=" is a line of its own: no code, not ".default.".
      {kPascal, Kind::Destruction, u"FPoint", u"TPoint", ""},
      {kPascal, Kind::Destruction, u"FOwned", u"TOwned", "FreeAndNil(FOwned);"},
      // A type's own line goes before its kind.
      {kPascal, Kind::Construction, u"FList", u"TStrings", "FList := TStringList.Create;"},
      {kCSharp, Kind::Construction, u"widget", u"Widget", "widget = new Widget();"},
      {kCSharp, Kind::Construction, u"point", u"Point", "point = new Point();"},
  };
  ExpectCodes(cases, [this](TSourceLanguageKind language) { return Wizard(language); });
  struct ModifierCase {
    TSourceLanguageKind language;
    const char16_t* type;
    TParamModifier modifier;
  };
  // In Pascal, strings, interfaces and records are passed as const, classes and ordinals without a
  // modifier. Both spellings of string must agree because Pascal ignores case. In C# even a
  // record-like type gets none.
  const ModifierCase modifiers[] = {
      {kPascal, u"Integer", pmNone}, {kPascal, u"string", pmConst}, {kPascal, u"String", pmConst},
      {kPascal, u"IFoo", pmConst},   {kPascal, u"TPoint", pmConst}, {kPascal, u"TOwned", pmNone},
      {kCSharp, u"string", pmNone},  {kCSharp, u"Point", pmNone},
  };
  for (const ModifierCase& m : modifiers) {
    EXPECT_EQ(Wizard(m.language)->ParameterModifier(m.type), m.modifier) << ToUtf8(m.type);
  }
}

// The file is created with all eight sections; the rules read from it are
// what the user wrote, in each language's case rule.
TEST_F(CreationalRulesTest, TheFileIsCreatedAndItsLinesCount) {
  EXPECT_FALSE(FileExists(File()));
  // The returned wizard is dropped at once; what counts is that creating it wrote the file.
  Wizard(kPascal);
  ASSERT_TRUE(FileExists(File()));
  const std::string created = ReadBytes(ToUtf8(File()));
  for (const char* section : {"[Object Pascal.construction]", "[Object Pascal.destruction]",
                              "[Object Pascal.defaultvalues]", "[Object Pascal.parameter-modifiers]"}) {
    EXPECT_NE(created.find(section), std::string::npos) << section;
  }
  // A wizard writes the sections of its own language, so the C# half appears only after a C#
  // wizard has been created.
  EXPECT_EQ(created.find("[C#."), std::string::npos);
  EXPECT_NE(created.find("TStrings=<!membername!> := TStringList.Create;"), std::string::npos);
  Wizard(kCSharp);
  const std::string both = ReadBytes(ToUtf8(File()));
  // The line has a name and an empty value, which is a rule that yields no code. That differs from
  // a missing line, and it keeps the section from counting as empty.
  EXPECT_NE(both.find("[C#.destruction]\r\n.default.=\r\n"), std::string::npos);
  // A second wizard finds every section and writes nothing.
  Wizard(kPascal);
  Wizard(kCSharp);
  // Comparing all bytes shows that neither language rewrites, reorders or appends anything once
  // the sections exist.
  EXPECT_EQ(ReadBytes(ToUtf8(File())), both);

  // The lines are chosen for the case rules. Lower case "tstringlist" must match TStringList in
  // Pascal, whereas in C# "List" must not match "list", which then falls to ".default." and gives
  // "items = list.Make();".
  WriteBytes(ToUtf8(File()),
             "[Object Pascal.construction]\r\ntstringlist=<!membername!> := TMyList.Create;\r\n"
             "[C#.construction]\r\nList=<!membername!> = null;\r\n.default.=<!membername!> = <!typename!>.Make();\r\n");
  EXPECT_EQ(ToUtf8(Wizard(kPascal)->ConstructionCode(u"FList", u"TStringList")), "FList := TMyList.Create;");
  // The Pascal section has no ".default.": nothing for other types.
  EXPECT_EQ(ToUtf8(Wizard(kPascal)->ConstructionCode(u"FCount", u"Integer")), "");
  EXPECT_EQ(ToUtf8(Wizard(kCSharp)->ConstructionCode(u"items", u"List")), "items = null;");
  EXPECT_EQ(ToUtf8(Wizard(kCSharp)->ConstructionCode(u"items", u"list")), "items = list.Make();");
  EXPECT_TRUE(reports_.empty());
}

// Emptying a section restores the built-in rules at the next question.
TEST_F(CreationalRulesTest, AnEmptiedSectionIsRestored) {
  Wizard(kPascal);
  std::string text = ReadBytes(ToUtf8(File()));
  const size_t start = text.find("[Object Pascal.construction]\r\n");
  ASSERT_NE(start, std::string::npos);
  // The section's lines start right behind its header and its line break.
  const size_t body = start + std::string("[Object Pascal.construction]\r\n").size();
  const size_t end = text.find("\r\n[", body);
  ASSERT_NE(end, std::string::npos);
  // The search stops at the line break before the next header. Adding 2 removes that CR LF as
  // well, so the next header directly follows this one and the section has no lines, while its
  // header stays.
  text.erase(body, end + 2 - body);
  WriteBytes(ToUtf8(File()), text);
  // Checks the edit itself: without it the test could pass on a file that still held the old line.
  EXPECT_EQ(ReadBytes(ToUtf8(File())).find("TStrings="), std::string::npos);
  // Creating the wizard finds the empty section, and the answer already comes from the restored
  // rules. The next line checks that they were also written back to the file.
  EXPECT_EQ(ToUtf8(Wizard(kPascal)->ConstructionCode(u"FList", u"TStrings")), "FList := TStringList.Create;");
  EXPECT_NE(ReadBytes(ToUtf8(File())).find("TStrings=<!membername!> := TStringList.Create;"), std::string::npos);
}

// A file that does not parse is reported once, naming its line; the
// built-in rules are used and the file stays as it was.
TEST_F(CreationalRulesTest, AFileThatDoesNotParseIsReportedOnceAndKept) {
  struct Case {
    const char* text;
    const char* report;  // part of the report
  };
  const Case cases[] = {
      {"[Object Pascal.construction]\r\nTStrings=<!membername!> := nil;\r\nInteger\r\n",
       "at line 3: a line without '='"},
      {"TStrings=x\r\n[Object Pascal.construction]\r\n", "at line 1: a line before the first section"},
      {"\r\n[Object Pascal.destruction\r\n.default.=\r\n", "at line 2: a section header without ']'"},
      {"[C#.construction]\r\n=<!membername!> = 1;\r\n", "at line 2: a line without a name before '='"},
      {"\xfe\xff\x00[", "cannot be read: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.report);
    // All cases write to the same path, and a file already reported stays silent, so without this
    // only the first case would produce a report.
    ForgetReportedStoreFiles();
    reports_.clear();
    WriteBytes(ToUtf8(File()), c.text);
    // Two rounds in two languages make four wizards, and the question after the loops creates a
    // fifth; together they may cause a single report.
    for (int round = 0; round < 2; ++round) {
      for (TSourceLanguageKind language : {kPascal, kCSharp}) {
        const std::unique_ptr<TCreationalWizard> wizard = Wizard(language);
        // Damage counts for the whole file, not for a section. In the fourth text the fault lies
        // in a C# section, yet the Pascal wizard is damaged as well and falls back to built-in
        // rules.
        EXPECT_TRUE(wizard->FileDamaged());
        for (TCreationalList list : {TCreationalList::Construction, TCreationalList::Destruction,
                                     TCreationalList::DefaultValues, TCreationalList::ParameterModifiers}) {
          // Equal sizes show that no line of the damaged file was added to the rules, not even the
          // valid lines before the fault.
          EXPECT_EQ(wizard->Rules(list).size(), wizard->BuiltInRules(list).size());
        }
      }
    }
    EXPECT_EQ(ToUtf8(Wizard(kPascal)->ConstructionCode(u"FList", u"TStrings")), "FList := TStringList.Create;");
    ASSERT_EQ(reports_.size(), 1u);
    EXPECT_NE(reports_[0].find(c.report), std::string::npos) << reports_[0];
    EXPECT_NE(reports_[0].find(ToUtf8(File())), std::string::npos) << reports_[0];
    // Missing sections are written into a readable file, but a damaged one must keep every byte so
    // that the user can still repair it.
    EXPECT_EQ(ReadBytes(ToUtf8(File())), c.text);
  }
}

// Comments, blank lines and blanks around names are no fault.
TEST_F(CreationalRulesTest, CommentsAndBlankLinesParse) {
  // The text has a comment before the first section and an indented one inside it, blanks on both
  // sides of the equals sign and blanks at the end of the line. The blanks must not get into the
  // name or the code, so the result ends at the semicolon.
  WriteBytes(ToUtf8(File()),
             "; my rules\r\n\r\n[Object Pascal.construction]\r\n  ; the list\r\n"
             "  TStrings = <!membername!> := TMyStrings.Create;  \r\n\r\n");
  const std::unique_ptr<TCreationalWizard> wizard = Wizard(kPascal);
  EXPECT_FALSE(wizard->FileDamaged());
  EXPECT_EQ(ToUtf8(wizard->ConstructionCode(u"FList", u"TStrings")), "FList := TMyStrings.Create;");
  EXPECT_TRUE(reports_.empty());
}

// The shortcuts read the shared folder's file at each question, and the
// settings command writes the missing sections of both languages before it
// opens the file.
TEST_F(CreationalRulesTest, ShortcutsAndTheSettingsCommandUseTheSharedFile) {
  TempDir home;
  // Both variables point into the temporary home before any folder is asked for, so the test
  // touches neither the user's settings nor the machine's.
  EnvScope roaming("XDG_CONFIG_HOME", home.File("config"));
  EnvScope machine("QOR_MACHINE_REGISTRY_DIR", home.File("machine"));
  ASSERT_TRUE(ForceDirectories(home.FileU("machine")));
  // Folders and registry values looked up by earlier tests may still be cached. They have to be
  // dropped after the variables are set, or the file name would still lead to the old place.
  ClearCheckedFolders();
  FlushRegistryCache();
  const String file = CreationalWizardFileName();
  EXPECT_EQ(ToUtf8(file), home.File("config") + "/Orvel Software/Shared/CreationalWizard.txt");
  std::vector<String> opened;
  // The opener replaces the real opening of the file and returns true for success. It holds a
  // reference to the local vector, so it has to be exchanged before this test ends.
  CreationalWizardFileOpener().Exchange([&opened](const String& name) {
    opened.push_back(name);
    return true;
  });
  EditCreationalWizardSettings();
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0], file);
  const std::string text = ReadBytes(ToUtf8(file));
  EXPECT_NE(text.find("[C#.parameter-modifiers]"), std::string::npos);
  EXPECT_NE(text.find("[Object Pascal.parameter-modifiers]"), std::string::npos);
  // The settings command writes the C# sections ahead of the Pascal ones.
  EXPECT_LT(text.find("[C#.construction]"), text.find("[Object Pascal.construction]"));

  EXPECT_EQ(ToUtf8(ConstructionCodeFor(kPascal, u"FList", u"TStrings")), "FList := TStringList.Create;");
  EXPECT_EQ(ToUtf8(DestructionCodeFor(kPascal, u"FList", u"TStrings")), "FreeAndNil(FList);");
  EXPECT_EQ(ToUtf8(DefaultValueCodeFor(kCSharp, u"n", u"int")), "n = 0;");
  EXPECT_EQ(ParameterModifierFor(kPascal, u"string"), pmConst);
  // The file is replaced between two calls, and the next call already answers from the new text:
  // ".default." turns into "FList.Free;". The shortcuts therefore must not keep rules from one
  // call to the next.
  WriteBytes(ToUtf8(file), "[Object Pascal.destruction]\r\n.default.=<!membername!>.Free;\r\n");
  EXPECT_EQ(ToUtf8(DestructionCodeFor(kPascal, u"FList", u"TStrings")), "FList.Free;");

  // An opener that returns false stands for a file that could not be opened; the command reports
  // this by throwing.
  CreationalWizardFileOpener().Exchange([](const String&) { return false; });
  EXPECT_THROW(EditCreationalWizardSettings(), EQoToolsException);
  // The opener and the caches are global. Clearing them here keeps later tests from using this
  // opener or folders inside the temporary home, which is deleted with this test.
  CreationalWizardFileOpener().Exchange(nullptr);
  ClearCheckedFolders();
  FlushRegistryCache();
}

// The built-in Pascal lines compile with fpc -Mdelphi, every data type's
// construction and default value line; the C# lines compile with mcs.
TEST_F(CreationalRulesTest, BuiltInLinesCompile) {
  if (FindProgram("fpc").empty()) QOR_SKIP_MISSING() << "fpc is not installed";
  // An empty file name means built-in rules, so what is compiled is the shipped lines and not a
  // user's file.
  const std::unique_ptr<TCreationalWizard> pascal = TCreationalWizard::Create(kPascal, {});
  std::string fields;
  std::string body;
  // Runs on through both lists and both languages, so a type that occurs in two lists gets two
  // fields with different names.
  int n = 0;
  for (TCreationalList list : {TCreationalList::Construction, TCreationalList::DefaultValues}) {
    for (const TCreationalRule& rule : pascal->Rules(list)) {
      // Pointer's lines leave the size to the user; the kind keys need a
      // type of that kind.
      if (rule.Name[0] == u'.' || rule.Name == u"Pointer") continue;
      // Real48 is a record in Free Pascal, not a real type.
      if (rule.Name == u"Real48") continue;
      // Each rule adds a field and a statement. If Integer came first, it would give "F1:
      // Integer;" in the class and "F1 := 0;" in the constructor.
      const std::string member = "F" + std::to_string(++n);
      fields += "    " + member + ": " + ToUtf8(rule.Name) + ";\n";
      const String code = list == TCreationalList::Construction ? pascal->ConstructionCode(FromUtf8(member), rule.Name)
                                                                : pascal->DefaultValueCode(FromUtf8(member), rule.Name);
      body += "  " + ToUtf8(code) + "\n";
    }
  }
  // FList and FOther are added by hand because the loop skips ".default.": TStrings tests a line
  // of its own, TStringList the default line for classes. SysUtils provides FreeAndNil and Classes
  // the two list types.
  const std::string unit = "unit cwrules;\ninterface\nuses SysUtils, Classes;\ntype\n  TRules = class\n" + fields +
                           "    FList: TStrings;\n    FOther: TStringList;\n"
                           "    constructor Create;\n    destructor Destroy; override;\n  end;\n"
                           "implementation\nconstructor TRules.Create;\nbegin\n" +
                           body + "  " + ToUtf8(pascal->ConstructionCode(u"FList", u"TStrings")) + "\n  " +
                           ToUtf8(pascal->ConstructionCode(u"FOther", u"TStringList")) +
                           "\nend;\ndestructor TRules.Destroy;\nbegin\n  " +
                           ToUtf8(pascal->DestructionCode(u"FOther", u"TStringList")) + "\n  " +
                           ToUtf8(pascal->DestructionCode(u"FList", u"TStrings")) + "\n  inherited;\nend;\nend.\n";
  TempDir out;
  const std::string source = out.File("cwrules.pas");
  WriteBytes(out.File("cwrules.pas"), unit);
  std::string output;
  // On failure the compiler's output and the whole generated unit are printed, since the source
  // exists nowhere else once the temporary folder is gone.
  EXPECT_EQ(CompileWithFpc(out.Path(), source, {}, &output), 0) << output << unit;

  // Checked after the Pascal half, so that half has been compiled even where mcs is missing.
  if (FindProgram("mcs").empty()) QOR_SKIP_MISSING() << "mcs is not installed";
  const std::unique_ptr<TCreationalWizard> csharp = TCreationalWizard::Create(kCSharp, {});
  std::string csFields;
  std::string csBody;
  std::string csRelease;
  for (TCreationalList list : {TCreationalList::Construction, TCreationalList::DefaultValues}) {
    for (const TCreationalRule& rule : csharp->Rules(list)) {
      // "void" and the default value's ".default." leave the value to the user.
      if (rule.Name == u"void" || (rule.Name[0] == u'.' && list == TCreationalList::DefaultValues)) continue;
      // The construction ".default." needs a real class to stand for any type. The name is written
      // in full because the generated source has no using lines.
      const std::string type = rule.Name[0] == u'.' ? "System.Collections.Generic.List<int>" : ToUtf8(rule.Name);
      const std::string member = "f" + std::to_string(++n);
      csFields += "  " + type + " " + member + ";\n";
      const String code = list == TCreationalList::Construction
                              ? csharp->ConstructionCode(FromUtf8(member), FromUtf8(type))
                              : csharp->DefaultValueCode(FromUtf8(member), FromUtf8(type));
      csBody += "    " + ToUtf8(code) + "\n";
      // What a destructor would get: nothing for a managed member, and a
      // bare member expression would be no statement.
      csRelease += "    " + ToUtf8(csharp->DestructionCode(FromUtf8(member), FromUtf8(type))) + "\n";
    }
  }
  const std::string cs =
      "class Rules {\n" + csFields + "  public Rules() {\n" + csBody + "  }\n  ~Rules() {\n" + csRelease + "  }\n}\n";
  WriteBytes(out.File("rules.cs"), cs);
  // Built as a library because the source has no Main. The two warnings switched off concern
  // private fields that are never used or only assigned, which is what this class consists of.
  const ProgramResult result = RunProgramCaptured({FindProgram("mcs"), "-target:library", "-nowarn:169,414",
                                                   "-out:" + out.File("rules.dll"), out.File("rules.cs")});
  EXPECT_EQ(result.status, 0) << result.out << result.err << cs;
}

}  // namespace
}  // namespace qor::test
