// The dependency project's settings: list cleaning, the project file and the
// version tables.
#include "tools/depends/ProjectContext.h"

#include <string>

#include <gtest/gtest.h>

#include "tests/support/TestSupport.h"

namespace qor {
namespace {

std::string U8(StringView s) { return ToUtf8(s); }

// Each input runs through three setters at once, so one table shows where they differ. In " a ;a;
// A ;b" the path lists compare " a ", "a" and " A " untrimmed and without regard to case: " A "
// falls to " a ", "a" stays, and trimming then leaves "a;a;b". The aliases are trimmed first, so
// all three are one entry and "a;b" remains.
TEST(ProjectContextTest, ListTextsAreCleaned) {
  struct Case {
    const char* set;
    const char* pathList;   // as SearchPath and NamespacePrefixes read back
    const char* aliasList;  // as UnitAliases reads back
  };
  const Case cases[] = {
      {"", "", ""},
      {"a;;b", "a;b", "a;b"},
      // Duplicates of the path lists are dropped before trimming, those of
      // the aliases after it.
      {" a ;a; A ;b", "a;a;b", "a;b"},
      {";;  ;", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.set);
    TProjectContext ctx;
    ctx.SetSearchPath(FromUtf8(c.set));
    ctx.SetNamespacePrefixes(FromUtf8(c.set));
    ctx.SetUnitAliases(FromUtf8(c.set));
    EXPECT_EQ(U8(ctx.SearchPath()), c.pathList);
    EXPECT_EQ(U8(ctx.NamespacePrefixes()), c.pathList);
    EXPECT_EQ(U8(ctx.UnitAliases()), c.aliasList);
  }
  // A new context is needed here because the default aliases last only until SetUnitAliases is
  // called; the first case above shows that even an empty text replaces them.
  TProjectContext ctx;
  EXPECT_EQ(U8(ctx.UnitAliases()), "WinTypes=Windows;WinProcs=Windows;DbiTypes=BDE;DbiProcs=BDE;DbiErrs=BDE");
  // The lookup ignores case and gives the name as the alias list spells it. A name without an
  // alias comes back unchanged, so callers need no test for a miss.
  EXPECT_EQ(U8(ctx.ResolveAlias(u"wintypes")), "Windows");
  EXPECT_EQ(U8(ctx.ResolveAlias(u"Other")), "Other");
  ctx.SetDefaultNamespace(u"  Vcl ");
  EXPECT_EQ(U8(ctx.DefaultNamespace()), "Vcl");
}

TEST(ProjectContextTest, AssignCopiesAllButTheLdpFile) {
  TProjectContext a;
  a.SetRootFile(u"/p/x.dpr");
  a.SetLDPFile(u"/p/x.ldp");
  a.SetSearchPath(u"lib");
  a.Compiler().SetCompilerVersion(13);
  TProjectContext b;
  b.Assign(a);
  EXPECT_EQ(U8(b.RootFile()), "/p/x.dpr");
  // Derived from the root file, with the slash at the end kept, so a relative name can be appended
  // directly.
  EXPECT_EQ(U8(b.RootDirectory()), "/p/");
  EXPECT_EQ(U8(b.SearchPath()), "lib");
  EXPECT_EQ(b.Compiler().CompilerVersion(), 13);
  // b never had an LDP file of its own, so the empty text proves that the one of a was not carried
  // over.
  EXPECT_EQ(U8(b.LDPFile()), "");
}

TEST(ProjectContextTest, PrepareExpandsTheSearchPathAndEndsNamespaces) {
  test::HomeScope home;
  test::EnvScope var("QOR_DEPENDS_LIB", "/opt/lib");
  TProjectContext ctx;
  ctx.SetRootFile(u"/work/p/x.dpr");
  ctx.SetSearchPath(u"sub;..\\up;$(QOR_DEPENDS_LIB);SUB");
  ctx.SetNamespacePrefixes(u"System;Vcl.");
  ctx.SetDefaultNamespace(u"Base");
  ctx.Prepare();
  EXPECT_EQ(U8(JoinList(ctx.SearchFolders())), "/work/p/sub/;/work/up/;/opt/lib/");
  // Prepare changes the settings themselves: the getters return the dotted forms afterwards. The
  // dot is added only where it is missing, so "Vcl." does not become "Vcl..".
  EXPECT_EQ(U8(ctx.NamespacePrefixes()), "System.;Vcl.");
  EXPECT_EQ(U8(ctx.DefaultNamespace()), "Base.");
}

TEST(ProjectContextTest, ProjectFileIsExactAndLoadsBack) {
  test::TempDir dir;
  TProjectContext ctx;
  ctx.SetRootFile(u"/src/Main.dpr");
  ctx.SetLDPFile(u"/out/Main.ldp");
  // Prepare is not called in this test, and the macro must reach the file as written, not
  // expanded.
  ctx.SetSearchPath(u"lib;$(BDS)\\source");
  ctx.SetNamespacePrefixes(u"System;Vcl");
  ctx.SetDefaultNamespace(u"App");
  ctx.SetUnitAliases(u"A=B");
  ctx.Compiler().SetCompilerVersion(13);
  ctx.Compiler().SetDefines(u"DEBUG;TRACE");
  ctx.Compiler().SetIfExpressions(u"Declared(MaxInt)");
  // A switch value of 1 is written as a plus: these two calls give R+ and Y+ in the
  // CompilerSwitches line below.
  ctx.Compiler().SetSwitch(u'R', 1);
  ctx.Compiler().SetSwitch(u'Y', 1);
  const std::string file = dir.File("p.qodep");
  ctx.SaveToFile(FromUtf8(file));
  // The comparison is by bytes, so the byte order mark, the empty line after it, the CRLF ends and
  // the blank line closing each section all count. Keys stand in alphabetical order within a
  // section, whatever order the setters ran in. The version is stored by name, not as 13, and the
  // value of UnitAliases holds an equals sign itself, so a reader must split at the first one.
  const std::string expected =
      "\xEF\xBB\xBF\r\n"
      "[Project]\r\n"
      "DefaultNamespace=App\r\n"
      "LDPFile=/out/Main.ldp\r\n"
      "NamespacePrefixes=System;Vcl\r\n"
      "RootFile=/src/Main.dpr\r\n"
      "SearchPath=lib;$(BDS)\\source\r\n"
      "UnitAliases=A=B\r\n"
      "\r\n"
      "[Compiler]\r\n"
      "CompilerSwitches={$A8,B-,C+,D+,E-,F-,G+,H+,I+,J-,K-,L+,M-,N+,O+,P+,Q-,R+,S-,T-,U-,V+,W-,X+,Y+,Z1}\r\n"
      "CompilerVersion=dcmpDelphiXE2Win32\r\n"
      "Defines=DEBUG;TRACE\r\n"
      "IfExpressions=Declared(MaxInt)\r\n"
      "\r\n";
  EXPECT_EQ(test::ReadBytes(file), expected);

  TProjectContext loaded;
  loaded.LoadFromFile(FromUtf8(file));
  EXPECT_EQ(U8(loaded.RootFile()), "/src/Main.dpr");
  EXPECT_EQ(loaded.Compiler().CompilerVersion(), 13);
  EXPECT_EQ(loaded.Compiler().GetSwitch(u'R'), 1);
  // Saving the loaded context again checks every stored setting in one comparison, including the
  // LDP file, which Assign leaves out.
  const std::string again = dir.File("again.qodep");
  loaded.SaveToFile(FromUtf8(again));
  EXPECT_EQ(test::ReadBytes(again), expected);

  // A key the file lacks leaves its setting; an unknown version name too.
  test::WriteBytes(file, "[Project]\r\nRootFile=/other.dpr\r\n[Compiler]\r\nCompilerVersion=dcmpNone\r\n");
  // Loading goes over the values already there: the search path is still that of the first load.
  // Code that wants the file's values alone must load into a new context.
  loaded.LoadFromFile(FromUtf8(file));
  EXPECT_EQ(U8(loaded.RootFile()), "/other.dpr");
  EXPECT_EQ(U8(loaded.SearchPath()), "lib;$(BDS)\\source");
  EXPECT_EQ(loaded.Compiler().CompilerVersion(), 13);
}

TEST(ProjectContextTest, VersionTables) {
  struct Case {
    int version;
    const char* name;
    const char* caption;
    int ide;
  };
  // The version is the index into both tables, but the IDE number is a mapping of its own: 4 and 5
  // share IDE 7, while 3 gives 4 and 9 gives 9. Name and caption can differ too, as for 20, and
  // the name is what project files store.
  const Case cases[] = {
      {0, "dcmpDelphi4", "Delphi 4", 1},
      {3, "dcmpDelphi7", "Delphi 7", 4},
      {4, "dcmpDelphi2005Win32", "Delphi 2005 Win32", 7},
      {5, "dcmpDelphi2005Net", "Delphi 2005 .Net", 7},
      {7, "dcmpDelphi2006Net", "Delphi 2006 .Net", 8},
      {9, "dcmpDelphi2007Net", "Delphi 2007 .Net 2", 9},
      {10, "dcmpDelphi2009Win32", "Delphi 2009 Win32", 10},
      {20, "dcmpDelphiXE9Win32", "Delphi 10 Seattle Win32", 20},
      {22, "dcmpDelphi10_2Win32", "Delphi 10.2 Tokyo Win32", 22},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    EXPECT_EQ(U8(kCompilerVersionNames[static_cast<std::size_t>(c.version)]), c.name);
    EXPECT_EQ(U8(kCompilerVersionCaptions[static_cast<std::size_t>(c.version)]), c.caption);
    EXPECT_EQ(IDEVersionOfCompilerVersion(c.version), c.ide);
    EXPECT_EQ(CompilerVersionOfName(FromUtf8(c.name)), c.version);
  }
  // Unknown names give -1, which must not be used as an index into the tables.
  EXPECT_EQ(CompilerVersionOfName(u"dcmpDelphi3"), -1);
}

}  // namespace
}  // namespace qor
