// The uses graph of small project trees: resolution, clause reading,
// conditional compilation, failures recorded per unit, and the cycle searches.
#include "tools/depends/DependencyAnalyzer.h"

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/ui/base/ScreenCursor.h"
#include "tests/support/TestSupport.h"
#include "tests/tools/depends/PascalUnitText.h"

namespace qor {
namespace {

std::string U8(StringView s) { return ToUtf8(s); }

// A project tree in a fresh folder: files by relative path.
class ProjectTree {
 public:
  explicit ProjectTree(const std::map<std::string, std::string>& files) {
    for (const auto& [name, text] : files) Write(name, text);
  }
  // Creates the folders in the name first, so a test can list "sub/A.pas" without preparing "sub".
  void Write(const std::string& name, const std::string& text) {
    const std::string path = dir_.File(name);
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    test::WriteBytes(path, text);
  }
  std::string File(const std::string& name) const { return dir_.File(name); }
  String FileU(const std::string& name) const { return dir_.FileU(name); }

  // Analyses from root with the context prepared by setup.
  void Analyze(TUnitDependencyAnalyzer& analyzer, const std::string& root) const {
    // Only the root is set here. Search path, compiler version and handlers must be set on the
    // analyzer before this call, because the analysis runs to its end inside it.
    analyzer.Context().SetRootFile(FileU(root));
    analyzer.Analyze();
  }

 private:
  test::TempDir dir_;
};

// Joins the names in the order the list keeps them, which is sorted and not the order of the
// clause: a clause reading A, Win, Both, C gives "A,Both,C,Win".
std::string Names(const TUsesList& list) {
  std::string r;
  for (const String& n : list.Names()) r += (r.empty() ? "" : ",") + U8(n);
  return r;
}

// Joins all modules in index order, which is sorted ignoring case, so expected strings put
// "lowercase" before "Other".
std::string ModuleNames(const TUnitDependencyAnalyzer& a) {
  std::string r;
  for (int i = 0; i < a.ModuleCount(); ++i) r += (r.empty() ? "" : ",") + U8(a.Modules(i).Name());
  return r;
}

// Throws for an unknown name, so the test ends with a message instead of using a null pointer. The
// reference points into the analyzer's list and must not be used after the analyzer is cleared or
// destroyed.
const TDependencyModule& Module(const TUnitDependencyAnalyzer& a, const char* name) {
  const TDependencyModule* m = a.ModuleList().FindModule(FromUtf8(name));
  if (!m) throw std::runtime_error(std::string("no module ") + name);
  return *m;
}

// Builds a unit's text from the lists for its interface and implementation clauses; an empty list
// gives that part no used units.
std::string Unit(const std::string& name, const std::string& intf, const std::string& impl = "") {
  return test::UnitText(name, intf, impl);
}

// A root without a file still becomes a module, named after the file without its extension, and
// counts as not found. The run ends normally.
TEST(DependencyAnalyzerTest, MissingRootGivesOneModuleWithoutFile) {
  test::TempDir dir;
  TUnitDependencyAnalyzer a;
  a.Context().SetRootFile(dir.FileU("Nowhere.dpr"));
  a.Analyze();
  ASSERT_EQ(a.ModuleCount(), 1);
  EXPECT_EQ(U8(a.Modules(0).Name()), "Nowhere");
  EXPECT_FALSE(a.Modules(0).Found());
  EXPECT_EQ(a.NotFoundCount(), 1);
  EXPECT_EQ(a.RootModule(), &a.Modules(0));
  EXPECT_TRUE(a.Idle());
}

TEST(DependencyAnalyzerTest, ClausesSplitIntoInterfaceAndImplementation) {
  ProjectTree tree({
      {"P.dpr", "program P;\nuses A, A, B;\n{ uses Hidden; }\nbegin end.\n"},
      {"A.pas", Unit("A", "B, Missing, B", "B, C")},
      {"B.pas", "unit B;\ninterface\nuses\n  C,\n  D\n  var x: Integer;\nimplementation\nuses E;\nuses F;\nend.\n"},
      {"C.pas", Unit("C", "")},
      {"D.pas", Unit("D", "")},
      {"E.pas", Unit("E", "")},
  });
  TUnitDependencyAnalyzer a;
  tree.Analyze(a, "P.dpr");
  // Units reached through other units are listed too. Hidden stands in a comment and F in a clause
  // that is not read, so neither becomes a module.
  EXPECT_EQ(ModuleNames(a), "A,B,C,D,E,Missing,P");
  EXPECT_EQ(Names(Module(a, "P").InterfaceUses()), "A,B");  // a duplicate once, comments skipped
  EXPECT_EQ(Names(Module(a, "A").InterfaceUses()), "B,Missing");
  EXPECT_EQ(Names(Module(a, "A").ImplementationUses()), "B,C");  // both parts list B
  // A clause ended by an unexpected token keeps what it had; reading stops
  // after the implementation clause (F is never seen).
  EXPECT_EQ(Names(Module(a, "B").InterfaceUses()), "C,D");
  EXPECT_EQ(Names(Module(a, "B").ImplementationUses()), "E");
  EXPECT_EQ(a.NotFoundCount(), 1);
  EXPECT_FALSE(Module(a, "Missing").Found());
  // A unit that cannot be found is counted by NotFoundCount and is not an error.
  EXPECT_EQ(a.ErrorCount(), 0);
  std::vector<String> intf, impl;
  // The name is looked up ignoring case. A appears in both results because both of its clauses
  // name B; the clause of a program counts as an interface clause, which puts P in the first.
  a.GetUsers(u"b", intf, impl);
  EXPECT_EQ(intf, (std::vector<String>{u"A", u"P"}));
  EXPECT_EQ(impl, (std::vector<String>{u"A"}));
}

TEST(DependencyAnalyzerTest, PackageReadsOnlyItsContainsClause) {
  ProjectTree tree({
      {"Pk.dpk", "package Pk;\nrequires rtl, vcl;\ncontains A in 'A.pas', B;\nend.\n"},
      {"A.pas", Unit("A", "")},
      {"B.pas", Unit("B", "")},
  });
  TUnitDependencyAnalyzer a;
  tree.Analyze(a, "Pk.dpk");
  // rtl and vcl from the requires clause do not even appear as missing modules.
  EXPECT_EQ(ModuleNames(a), "A,B,Pk");
  EXPECT_EQ(Names(Module(a, "Pk").InterfaceUses()), "A,B");
}

TEST(DependencyAnalyzerTest, InPathsResolveAgainstTheRootAndKeepTheFirstFile) {
  ProjectTree tree({
      {"P.dpr", "program P;\nuses A in 'sub\\A.pas', B in 'B.pas', C in 'D:\\nowhere\\C.pas';\nbegin end.\n"},
      {"sub/A.pas", Unit("A", "")},
      {"B.pas", "unit B;\ninterface\nuses A in 'other\\A.pas';\nimplementation\nend.\n"},
  });
  TUnitDependencyAnalyzer a;
  tree.Analyze(a, "P.dpr");
  // P is read first and fixes the file of A. The different path given later by B does not replace
  // it.
  EXPECT_EQ(U8(Module(a, "A").FileName()), tree.File("sub/A.pas"));
  // The error is recorded on A, the unit named twice, and not on B, whose clause caused it.
  ASSERT_EQ(Module(a, "A").Errors().size(), 1u);
  EXPECT_EQ(U8(Module(a, "A").Errors()[0]),
            "Attempt to redefine with unit \"A in other\\A.pas\" from project uses clause");
  // A drive names the root.
  EXPECT_EQ(U8(Module(a, "C").FileName()), "/nowhere/C.pas");
  EXPECT_EQ(a.ErrorCount(), 2);  // A's redefinition, C's missing file
}

TEST(DependencyAnalyzerTest, MissingInPathFileCountsAsError) {
  // The in-path is taken without looking for the file; a file that is not
  // there must not pass for a unit that was read.
  ProjectTree tree(std::map<std::string, std::string>{{"P.dpr", "program P;\nuses Gone in 'gone.pas';\nbegin end.\n"}});
  TUnitDependencyAnalyzer a;
  std::vector<String> boxes;
  a.OnReadError = [&](const String& m) { boxes.push_back(m); };
  tree.Analyze(a, "P.dpr");
  const TDependencyModule& gone = Module(a, "Gone");
  // Found tells that a path was settled for the unit, not that the file could be read; the error
  // list tells the latter.
  EXPECT_TRUE(gone.Found());
  ASSERT_EQ(gone.Errors().size(), 1u);
  EXPECT_NE(U8(gone.Errors()[0]).find(tree.File("gone.pas")), std::string::npos) << U8(gone.Errors()[0]);
  EXPECT_EQ(a.ErrorCount(), 1);
  // The handler is called once for the unit, with a message that ends in the path on a line of its
  // own.
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_TRUE(U8(boxes[0]).ends_with("\r\n" + tree.File("gone.pas")));
}

TEST(DependencyAnalyzerTest, NameResolution) {
  ProjectTree tree({
      {"P.dpr", "program P;\nuses SysUtils, WinTypes, Other, lowercase;\nbegin end.\n"},
      {"lib/System.SysUtils.pas", Unit("System.SysUtils", "")},
      {"Other.pas", Unit("Other", "SysUtils, Vcl.Forms")},
      {"lib/Vcl.Forms.pas", Unit("Vcl.Forms", "")},
      {"lib/Windows.pas", Unit("Windows", "")},
      {"lib/LOWERCASE.PP", Unit("LowerCase", "")},
  });
  struct Case {
    int version;
    const char* modules;
  };
  // Namespace prefixes count only after Delphi 7; a name found under a
  // prefix is that name ever after (the name cache); default aliases map
  // WinTypes to Windows; a name finds a file of another case and ".pp".
  const Case cases[] = {
      {3, "lowercase,Other,P,SysUtils,Vcl.Forms,Windows"},
      {13, "lowercase,Other,P,System.SysUtils,Vcl.Forms,Windows"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    TUnitDependencyAnalyzer a;
    // The relative "lib" is resolved against the folder of the root file, which is set only later,
    // in Analyze.
    a.Context().SetSearchPath(u"lib");
    a.Context().SetNamespacePrefixes(u"System;Vcl");
    a.Context().Compiler().SetCompilerVersion(c.version);
    tree.Analyze(a, "P.dpr");
    // WinTypes does not appear under its own name, since the alias is applied before the module is
    // made. Vcl.Forms is written in full in Other, so it is found even at version 3, where
    // prefixes are not tried.
    EXPECT_EQ(ModuleNames(a), c.modules);
    if (c.version > kDelphi7Version) {
      // Other says just SysUtils; its list holds the name under which the unit was found.
      EXPECT_EQ(Names(Module(a, "Other").InterfaceUses()), "System.SysUtils,Vcl.Forms");
      EXPECT_EQ(a.NotFoundCount(), 0);
    } else {
      // At version 3 only System.SysUtils.pas exists and no prefix is tried, so the bare name
      // stays a module without a file.
      EXPECT_FALSE(Module(a, "SysUtils").Found());
    }
    // The module keeps the spelling of the uses clause, while the file name keeps the spelling on
    // disk.
    EXPECT_EQ(U8(Module(a, "lowercase").FileName()), tree.File("lib/LOWERCASE.PP"));
  }
  // The default namespace is tried after the prefixes, at any version.
  TUnitDependencyAnalyzer a;
  a.Context().SetSearchPath(u"lib");
  // Blanks around the namespace are trimmed. No prefixes are set on this analyzer, so only the
  // default namespace can lead to System.SysUtils.
  a.Context().SetDefaultNamespace(u" System ");
  a.Context().Compiler().SetCompilerVersion(0);
  tree.Analyze(a, "P.dpr");
  EXPECT_TRUE(Module(a, "System.SysUtils").Found());
}

TEST(DependencyAnalyzerTest, ConditionalCompilationAndIncludes) {
  ProjectTree tree({
      {"P.dpr", "program P;\n{$I defs.inc}\nuses\n{$IFDEF USEA} A, {$ELSE} B, {$ENDIF}\n {$I more} C;\nbegin end.\n"},
      {"defs.inc", "{$DEFINE USEA}"},
      {"more.inc", "{$IFDEF MSWINDOWS} Win, {$ENDIF} Both,"},
      {"A.pas", "unit A;\ninterface\n{$I missing.inc}\n{$I self.inc}\nuses Z;\nimplementation\nend.\n"},
      {"self.inc", "{$I self.inc}"},
  });
  for (bool implicit : {true, false}) {
    SCOPED_TRACE(implicit);
    TUnitDependencyAnalyzer a;
    a.Context().Compiler().SetImplicitSymbols(implicit);
    tree.Analyze(a, "P.dpr");
    // USEA is defined inside defs.inc and still holds in P after the include, so A is taken and B
    // skipped in both runs. MSWINDOWS comes from the implicit symbols, so Win depends on them.
    // "more" is found as more.inc, and the clause goes on through it to C.
    EXPECT_EQ(Names(Module(a, "P").InterfaceUses()), implicit ? "A,Both,C,Win" : "A,Both,C");
    // A missing include and an include loop are errors of the unit; its
    // reading goes on.
    const TDependencyModule& unitA = Module(a, "A");
    EXPECT_EQ(Names(unitA.InterfaceUses()), "Z");
    ASSERT_EQ(unitA.Errors().size(), 2u);
    EXPECT_EQ(U8(unitA.Errors()[0]), "Include file \"missing.inc\" not found.");
    EXPECT_NE(U8(unitA.Errors()[1]).find("includes itself"), std::string::npos) << U8(unitA.Errors()[1]);
    // ErrorCount counts modules with errors, not messages: A has two and counts once.
    EXPECT_EQ(a.ErrorCount(), 1);
  }
}

TEST(DependencyAnalyzerTest, ProgressCanAbortBetweenModules) {
  std::map<std::string, std::string> files{{"P.dpr", "program P;\nuses U1;\nbegin end.\n"}};
  // A chain in which each unit uses the next, so modules are added one at a time and the count at
  // the abort is predictable.
  for (int i = 1; i <= 12; ++i) {
    files["U" + std::to_string(i) + ".pas"] = Unit("U" + std::to_string(i), i < 12 ? "U" + std::to_string(i + 1) : "");
  }
  ProjectTree tree(files);
  TUnitDependencyAnalyzer a;
  int progress = 0;
  a.OnProgress = [&](TUnitDependencyAnalyzer& sender) {
    ++progress;
    // Progress is also reported when the run is over, hence the test for Busy. The request is only
    // noted; the module being read is finished first.
    if (sender.ModuleCount() >= 8 && sender.Busy()) sender.RequestAbort();
  };
  tree.Analyze(a, "P.dpr");
  // The eighth module, U7, is added while U6 is read; it stays queued,
  // unread, with its file.
  EXPECT_EQ(a.ModuleCount(), 8);
  EXPECT_EQ(Names(Module(a, "U6").InterfaceUses()), "U7");
  EXPECT_TRUE(Module(a, "U7").Found());
  EXPECT_EQ(Names(Module(a, "U7").InterfaceUses()), "");
  // U8 is named only in U7, which was never read.
  EXPECT_EQ(a.ModuleList().FindModule(u"U8"), nullptr);
  EXPECT_GE(progress, 4);  // start, modules 4 and 8, end
  EXPECT_TRUE(a.Idle());
}

TEST(DependencyAnalyzerTest, ProgressHandlersCannotRestartOrClearARun) {
  std::map<std::string, std::string> files{{"P.dpr", "program P;\nuses U1;\nbegin end.\n"}};
  for (int i = 1; i <= 9; ++i) {
    // The last unit uses the first, so the graph holds a real cycle that a search could find.
    files["U" + std::to_string(i) + ".pas"] = Unit("U" + std::to_string(i), i < 9 ? "U" + std::to_string(i + 1) : "U1");
  }
  ProjectTree tree(files);
  TUnitDependencyAnalyzer a;
  int calls = 0;
  a.OnProgress = [&](TUnitDependencyAnalyzer& sender) {
    // Skips the calls made outside a run, where Clear and Analyze would really take effect.
    if (!sender.Busy()) return;
    ++calls;
    // During a run these three calls must do nothing: clearing would take away modules still being
    // read, and a nested analysis would call this handler again.
    sender.Clear();
    sender.FindCycles();
    sender.Analyze();
  };
  tree.Analyze(a, "P.dpr");
  // Makes sure the handler ran several times in mid-run; otherwise the checks below would prove
  // nothing.
  EXPECT_GT(calls, 2);
  // P and U1 to U9, so no module was lost to Clear.
  EXPECT_EQ(a.ModuleCount(), 10);
  EXPECT_EQ(Names(Module(a, "U9").InterfaceUses()), "U1");
  // The units do form a cycle, so a search that had run would have left its result known.
  EXPECT_FALSE(a.CyclesKnown());
  // The context was not cleared either; the root file is still set.
  EXPECT_EQ(U8(a.Context().RootFile()), tree.File("P.dpr"));
}

TEST(DependencyAnalyzerTest, CycleFlags) {
  // A and B use each other; C is only used by them; D uses A.
  ProjectTree tree({
      {"P.dpr", "program P;\nuses D;\nbegin end.\n"},
      {"D.pas", Unit("D", "A")},
      {"A.pas", Unit("A", "C", "B")},
      {"B.pas", Unit("B", "A, C")},
      {"C.pas", Unit("C", "")},
      {"S.pas", Unit("S", "S")},
  });
  // S is on disk and uses itself, but P does not reach it, so it never becomes a module.
  TUnitDependencyAnalyzer a;
  tree.Analyze(a, "P.dpr");
  std::vector<TCursor> cursors;
  a.OnProgress = [&](TUnitDependencyAnalyzer& sender) {
    // Records the cursor only while cycles are searched, leaving out any progress reported in
    // another state.
    if (sender.State() == TAnalyzerState::SearchingCycles) cursors.push_back(ScreenCursor());
  };
  a.EnsureCycles();
  EXPECT_TRUE(a.CyclesKnown());
  // The hourglass shows while the search runs, and goes at its end.
  ASSERT_FALSE(cursors.empty());
  EXPECT_EQ(cursors[0], crHourGlass);
  EXPECT_EQ(ScreenCursor(), crDefault);
  std::string onCycle;
  for (int i = 0; i < a.ModuleCount(); ++i) {
    if (a.Modules(i).HasFlag(kModuleOnCycle)) onCycle += U8(a.Modules(i).Name());
  }
  // C is used from the cycle but leads nowhere, and D leads into it but is not used by it, so
  // neither is flagged.
  EXPECT_EQ(onCycle, "AB");
  TModuleCycleFinder finder(a);
  finder.Execute(a.ModuleList().FindModule(u"D"));
  std::string selected;
  for (int i = 0; i < a.ModuleCount(); ++i) {
    if (a.Modules(i).HasFlag(kModuleOnSelectedCycle)) selected += U8(a.Modules(i).Name());
  }
  EXPECT_EQ(selected, "D");  // outside every cycle: the unit alone
  // The second search starts from clean flags: D, selected before, is not in the new result.
  finder.Execute(a.ModuleList().FindModule(u"B"));
  selected.clear();
  for (int i = 0; i < a.ModuleCount(); ++i) {
    if (a.Modules(i).HasFlag(kModuleOnSelectedCycle)) selected += U8(a.Modules(i).Name());
  }
  EXPECT_EQ(selected, "AB");
}

// Writes each reported path as text, with '+' after a unit whose item is public, meaning an
// interface use, and '-' after one used by an implementation.
class RecordingFinder : public TModuleCycleFinder2 {
 public:
  using TModuleCycleFinder2::TModuleCycleFinder2;
  std::vector<std::string> paths;

 protected:
  // The path is only borrowed for the call, so it is turned into text at once.
  void CycleFound(const std::vector<TModuleUsesItem>& path) override {
    std::string line;
    for (const TModuleUsesItem& item : path)
      line += (line.empty() ? "" : ",") + U8(item.Module->Name()) + (item.Public ? "+" : "-");
    paths.push_back(line);
  }
};

TEST(DependencyAnalyzerTest, PathWalkReportsCyclesAlongFirstVisits) {
  // S uses A and B, A and B use C, C uses S: only S,A,C,S is reported, since
  // C is expanded once.
  ProjectTree tree({
      {"S.dpr", "program S;\nuses A, B;\nbegin end.\n"},
      {"A.pas", Unit("A", "", "C")},
      {"B.pas", Unit("B", "C")},
      {"C.pas", Unit("C", "S in 'S.dpr'")},
  });
  TUnitDependencyAnalyzer a;
  tree.Analyze(a, "S.dpr");
  RecordingFinder finder(a);
  finder.Execute(a.RootModule());
  // The sign belongs to the use that leads to the unit: C carries '-' because A names it in its
  // implementation. The way through B reaches C after it was expanded, so S,B,C,S goes unreported
  // although it is a cycle too.
  EXPECT_EQ(finder.paths, (std::vector<std::string>{"S+,A+,C-,S+"}));
}

TEST(DependencyAnalyzerTest, ClearEmptiesGraphAndContext) {
  ProjectTree tree(std::map<std::string, std::string>{{"P.dpr", "program P;\nuses A;\nbegin end.\n"}});
  TUnitDependencyAnalyzer a;
  a.Context().SetSearchPath(u"x");
  tree.Analyze(a, "P.dpr");
  EXPECT_EQ(a.ModuleCount(), 2);
  int after = 0;
  // Attached after the analysis, so it counts only what Clear reports, which must be a single
  // change.
  a.OnAfterChange = [&](TUnitDependencyAnalyzer&) { ++after; };
  a.Clear();
  EXPECT_EQ(a.ModuleCount(), 0);
  EXPECT_EQ(a.RootModule(), nullptr);
  EXPECT_EQ(a.NotFoundCount(), 0);
  EXPECT_EQ(U8(a.Context().SearchPath()), "");
  // Clearing brings back the default aliases and does not leave the list empty; name resolution
  // depends on them, for example to map WinTypes to Windows.
  EXPECT_EQ(U8(a.Context().UnitAliases()), "WinTypes=Windows;WinProcs=Windows;DbiTypes=BDE;DbiProcs=BDE;DbiErrs=BDE");
  EXPECT_EQ(after, 1);
}

TEST(DependencyAnalyzerTest, ModuleListRefusesDuplicatesAndSortsIgnoringCase) {
  TUnitDependencyList list;
  for (const Char* name : {u"beta", u"Alpha", u"gamma", u"_x", u"Zed"})
    list.Add(std::make_unique<TDependencyModule>(name, u""));
  std::string order;
  for (int i = 0; i < list.Count(); ++i) order += U8(list[i].Name()) + " ";
  // ASCII letters compare as upper case, so "_" comes after them.
  EXPECT_EQ(order, "Alpha beta gamma Zed _x ");
  // Differs from "Alpha" only in case, which makes it a duplicate; Add throws instead of replacing
  // the entry.
  EXPECT_THROW(list.Add(std::make_unique<TDependencyModule>(u"ALPHA", u"")), Exception);
  // Find ignores case as well and returns the index in sorted order, not the order of adding:
  // gamma is third, at 2. A name that is absent gives an empty optional.
  EXPECT_EQ(list.Find(u"GAMMA"), 2);
  EXPECT_EQ(list.Find(u"_X"), 4);
  EXPECT_EQ(list.Find(u"delta"), std::nullopt);
}

}  // namespace
}  // namespace qor
