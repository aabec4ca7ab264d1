// The uses, cycles and LDP reports, byte for byte on small trees; xmllint
// checks the export.
#include "tools/depends/DependencyReports.h"

#include <filesystem>
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/TestSupport.h"
#include "tests/tools/depends/PascalUnitText.h"

namespace qor {
namespace {

// Writes small Delphi source trees to a temporary folder, analyzes them from a root program and
// compares each report as one whole string, order and line ends included. Tree makes the files and
// starts the analyzer, and ReportText runs a report over the result. Expected texts are put
// together from the tree's own paths, since the temporary folder is not known beforehand. When
// xmllint is installed, it also parses the LDP export and the escaped attribute values.
std::string U8(StringView s) { return ToUtf8(s); }

class Tree {
 public:
  // dir is a folder name below the temporary folder (so a path can hold
  // characters that need escaping).
  Tree(const std::string& sub, const std::map<std::string, std::string>& files) : root_(dir_.File(sub)) {
    for (const auto& [name, text] : files) {
      // Creates root_ on the first file, and subfolders too when a name holds a path.
      std::filesystem::create_directories(std::filesystem::path(File(name)).parent_path());
      test::WriteBytes(File(name), text);
    }
  }
  // An empty name gives the root with its closing slash, which the LDP test uses as the prefix of
  // every path.
  std::string File(const std::string& name) const { return root_ + "/" + name; }
  void Analyze(TUnitDependencyAnalyzer& a, const std::string& rootFile) const {
    a.Context().SetRootFile(FromUtf8(File(rootFile)));
    a.Analyze();
  }

 private:
  // Must stay declared before root_, whose initializer calls dir_.File.
  test::TempDir dir_;
  std::string root_;
};

std::string ReportText(TDependencyReport& report, TUnitDependencyAnalyzer& a) {
  // A new string for each call, so a report run twice is compared on its own output alone.
  TTextString out;
  report.Execute(a, out);
  return U8(out.Text());
}

std::string LDPEscapedPath(const std::string& path) { return U8(LDPAttributeValue(FromUtf8(path))); }

std::string Unit(const std::string& name, const std::string& intf, const std::string& impl = "") {
  return test::UnitText(name, intf, impl);
}

TEST(DependencyReportsTest, UsesReportListsFilesThenUnitsNotFound) {
  Tree tree("p", {
                     {"P.dpr", "program P;\nuses b, A, zMissing, aMissing, Two in 'b.pas';\nbegin end.\n"},
                     {"A.pas", Unit("A", "")},
                     {"b.pas", Unit("b", "")},
                 });
  TUnitDependencyAnalyzer a;
  tree.Analyze(a, "P.dpr");
  // Both groups are sorted without regard to case: b.pas comes before P.dpr, though an ordinal
  // order would put the capital P first. The name Two resolves to b.pas through its in clause,
  // which gives the second b.pas line.
  TUsesReport report;
  // A unit found under two names lists its file twice.
  EXPECT_EQ(ReportText(report, a), tree.File("A.pas") + "\r\n" + tree.File("b.pas") + "\r\n" + tree.File("b.pas") +
                                       "\r\n" + tree.File("P.dpr") + "\r\naMissing\r\nzMissing\r\n");
}

TEST(DependencyReportsTest, CyclesReport) {
  Tree tree("p", {
                     {"P.dpr", "program P;\nuses A;\nbegin end.\n"},
                     {"A.pas", Unit("A", "B")},
                     {"B.pas", Unit("B", "", "A")},
                 });
  TUnitDependencyAnalyzer a;
  tree.Analyze(a, "P.dpr");
  TCyclesReport report;
  // A reaches B through its interface and B returns to A through its implementation, so both
  // sections count. P uses A, but nothing leads back to P, and it gets no heading.
  EXPECT_EQ(ReportText(report, a), "Cycles for A (1)\r\nA,B,A\r\n\r\nCycles for B (1)\r\nB,A,B\r\n\r\n");

  Tree acyclic("q", {{"P.dpr", "program P;\nuses A;\nbegin end.\n"}, {"A.pas", Unit("A", "")}});
  TUnitDependencyAnalyzer b;
  acyclic.Analyze(b, "P.dpr");
  // The same report object ran before, so the empty text also shows that Execute drops the lines
  // of the earlier run.
  EXPECT_EQ(ReportText(report, b), "");
}

TEST(DependencyReportsTest, LdpExport) {
  Tree tree("a&b", {
                       {"P.dpr", "program P;\nuses U, Gone, V in 'V.pas';\nbegin end.\n"},
                       {"P.DFM", "object Form1: TForm1\nend\n"},
                       {"U.pas", Unit("U", "Gone", "V")},
                       {"V.pas", Unit("V", "Missing")},
                   });
  TUnitDependencyAnalyzer a;
  tree.Analyze(a, "P.dpr");
  TLDPReport report;
  const std::string text = ReportText(report, a);
  // The prefix is escaped by the function under test, so the comparison alone would not notice a
  // missing escape. The search for "a&amp;b" further down checks that on its own.
  const std::string e = LDPEscapedPath(tree.File(""));
  // The form file beside P.dpr makes its type "form", though its extension is in capitals. Units
  // not found get neither an element nor a uses line: U keeps only its private use of V, and V,
  // left with no uses, closes in one tag.
  const std::string expected =
      "<?xml version=\"1.0\"?>\r\n"
      "<ldi delimiter=\"/\" system=\"qor-delphi\">\r\n"
      "\t<element name=\"" +
      e +
      "P.dpr\" type=\"form\">\r\n"
      "\t\t<uses provider=\"" +
      e +
      "U.pas\" kind=\"public-uses\"/>\r\n"
      "\t\t<uses provider=\"" +
      e +
      "V.pas\" kind=\"public-uses\"/>\r\n"
      "\t</element>\r\n"
      "\t<element name=\"" +
      e +
      "U.pas\" type=\"source\">\r\n"
      "\t\t<uses provider=\"" +
      e +
      "V.pas\" kind=\"private-uses\"/>\r\n"
      "\t</element>\r\n"
      "\t<element name=\"" +
      e +
      "V.pas\" type=\"source\"/>\r\n"
      "</ldi>\r\n";
  EXPECT_EQ(text, expected);
  EXPECT_NE(e.find("a&amp;b"), std::string::npos);
  EXPECT_EQ(ReportText(report, a), text);  // a second run gives the same file

  const std::string xmllint = test::FindProgram("xmllint");
  // Comes after the text comparisons, so they are made even where xmllint is not installed.
  if (xmllint.empty()) QOR_SKIP_MISSING() << "xmllint is not installed (package libxml2-utils)";
  const std::string file = tree.File("out.ldp");
  test::WriteBytes(file, text);
  std::string output;
  EXPECT_EQ(test::RunProgram({xmllint, "--noout", file}, &output), 0) << output;
}

TEST(DependencyReportsTest, LdpValuesStayWellFormed) {
  struct Case {
    const char16_t* value;
    const char* written;
  };
  // An XML parser turns a literal tab or line end in an attribute into a space, so these are
  // written as character references. The last case is a surrogate pair in UTF-16 and must come out
  // as one four-byte UTF-8 character, unlike the lone surrogate before it.
  const Case cases[] = {
      {u"/a&b/<c>", "/a&amp;b/&lt;c&gt;"},
      {u"it's \"x\"", "it&apos;s &quot;x&quot;"},
      {u"tab\tlf\ncr\r", "tab&#x9;lf&#xa;cr&#xd;"},
      // Characters XML 1.0 cannot hold, even as references, and a byte of a
      // file name that is not UTF-8.
      {u"x\x01y\x1Fz", "x?y?z"},
      {u"bad\xDC80", "bad?"},
      {u"\U0001F600", "\xF0\x9F\x98\x80"},
  };
  const std::string xmllint = test::FindProgram("xmllint");
  for (const Case& c : cases) {
    const std::string written = U8(LDPAttributeValue(c.value));
    EXPECT_EQ(written, c.written);
    // Going on instead of skipping lets every case be compared first; the skip is reported after
    // the loop.
    if (xmllint.empty()) continue;
    std::string output;
    // The "-" makes xmllint read the small document from standard input, so no file is written.
    EXPECT_EQ(test::RunProgram({xmllint, "--noout", "-"}, &output, "<a v=\"" + written + "\"/>"), 0) << written;
  }
  if (xmllint.empty()) QOR_SKIP_MISSING() << "xmllint is not installed (package libxml2-utils)";
}

}  // namespace
}  // namespace qor
