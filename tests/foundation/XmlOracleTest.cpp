// The XML reader and writer against outside judges: Python's xml.etree reads
// XML files found on the machine the same as the reader does, and every file
// the writer produces is well-formed for xmllint and reads back the same in
// both readers.
//
// The judges are found on PATH (python3, xmllint from libxml2-utils); each
// test skips with a message where its judge is missing.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "foundation/text/Xml.h"
#include "platform/rtl/system/Sort.h"
#include "platform/rtl/system/SysUtils.h"
#include "tests/support/TestSupport.h"

namespace qor {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

std::string N(StringView s) { return ToUtf8(s); }

bool HavePython() {
  std::string out;
  return test::RunProgram({"python3", "-c", "import xml.etree.ElementTree"}, &out) == 0;
}

bool HaveXmllint() {
  std::string out;
  return test::RunProgram({"xmllint", "--version"}, &out) == 0;
}

std::string DumpScript() { return test::DataDir() + "/xml/etree_dump.py"; }

// The canonical form of tests/data/xml/etree_dump.py, from our tree. Line
// ends of texts are normalised as an XML processor does (CR LF and lone CR
// to LF); attribute values hold them as character references, which stay.
std::string Escaped(StringView value, bool normaliseLineEnds) {
  std::string out;
  const std::string s = N(value);
  for (size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    if (c == '\r' && !normaliseLineEnds) {
      out += "\\r";
    } else if (c == '\r') {
      out += "\\n";
      if (i + 1 < s.size() && s[i + 1] == '\n') ++i;
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c == '\\') {
      out += "\\\\";
    } else {
      out += c;
    }
  }
  return out;
}

void DumpElement(const TXMLElement& e, std::vector<std::string>& out) {
  out.push_back("E " + N(e.Name()));
  std::vector<std::string> attributes;
  for (int i = 0; i < e.Attributes().Count(); ++i) {
    attributes.push_back("A " + N(e.Attributes().GetName(i)) + "=" + Escaped(e.Attributes().GetValueAt(i), false));
  }
  SafeSort(attributes, [](const std::string& a, const std::string& b) { return a.compare(b); });
  out.insert(out.end(), attributes.begin(), attributes.end());
  for (int i = 0; i < e.GetChildCount(); ++i) {
    const TXMLElement& c = *e.GetChild(i);
    if (c.Kind() == xnElement) {
      DumpElement(c, out);
    } else if (c.Kind() == xnText) {
      out.push_back("T " + Escaped(c.Value(), true));
    }
  }
  out.push_back("/E");
}

std::vector<std::string> Dump(const TXMLDocument& doc) {
  std::vector<std::string> out;
  for (int i = 0; i < doc.GetChildCount(); ++i) {
    if (doc.GetChild(i)->Kind() == xnDocType) out.push_back("D " + N(doc.Name()));
  }
  for (int i = 0; i < doc.GetChildCount(); ++i) {
    if (doc.GetChild(i)->Kind() == xnElement) DumpElement(*doc.GetChild(i), out);
  }
  return out;
}

// Runs the script over the files: per file, its dump lines (or "SKIP ...").
std::map<std::string, std::vector<std::string>> PythonDumps(const std::vector<std::string>& files) {
  std::vector<std::string> argv = {"python3", DumpScript()};
  argv.insert(argv.end(), files.begin(), files.end());
  std::string output;
  const int rc = test::RunProgram(argv, &output);
  EXPECT_EQ(rc, 0) << "etree_dump.py failed";
  std::map<std::string, std::vector<std::string>> dumps;
  std::vector<std::string>* current = nullptr;
  size_t start = 0;
  while (start < output.size()) {
    size_t end = output.find('\n', start);
    if (end == std::string::npos) end = output.size();
    const std::string line = output.substr(start, end - start);
    start = end + 1;
    if (line.rfind("FILE ", 0) == 0) {
      current = &dumps[line.substr(5)];
    } else if (current) {
      current->push_back(line);
    }
  }
  return dumps;
}

// The first difference of two dumps, "" when equal.
std::string FirstDifference(const std::vector<std::string>& ours, const std::vector<std::string>& theirs) {
  const size_t n = std::min(ours.size(), theirs.size());
  for (size_t i = 0; i < n; ++i) {
    if (ours[i] != theirs[i]) {
      return "item " + std::to_string(i) + ": ours [" + ours[i] + "], etree [" + theirs[i] + "]";
    }
  }
  if (ours.size() != theirs.size()) {
    return "ours has " + std::to_string(ours.size()) + " items, etree " + std::to_string(theirs.size());
  }
  return std::string();
}

// ---- the sample of the machine's XML files -------------------------------------

bool Contains(const std::string& bytes, const char* what) { return bytes.find(what) != std::string::npos; }

// Up to kPerFolder files of each folder, in name order, that are regular
// files (links followed) of a sensible size without CDATA sections or
// entity declarations (the reader keeps CDATA content raw and never expands
// entities; both are covered by their own tests).
std::vector<std::string> SampleFiles() {
  constexpr size_t kPerFolder = 12;
  constexpr std::uintmax_t kMaxSize = 2u << 20;
  const std::vector<std::pair<std::string, bool>> roots = {
      {"/etc/fonts", true},      {"/usr/share/fontconfig", true}, {"/usr/share/xml", true},
      {"/usr/share/mime", true}, {"/usr/share/polkit-1", true},   {"/usr/share/dbus-1", true},
  };
  std::set<std::string> seen;
  std::vector<std::string> files;
  for (const auto& [root, recursive] : roots) {
    std::error_code ec;
    if (!fs::is_directory(root, ec)) continue;
    std::vector<std::string> folders = {root};
    if (recursive) {
      for (auto it = fs::recursive_directory_iterator(root, fs::directory_options::skip_permission_denied, ec);
           !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (it->is_directory(ec) && !it->is_symlink(ec)) folders.push_back(it->path().string());
      }
    }
    SafeSort(folders, [](const std::string& a, const std::string& b) { return a.compare(b); });
    for (const std::string& folder : folders) {
      std::vector<std::string> names;
      for (const auto& entry : fs::directory_iterator(folder, ec)) names.push_back(entry.path().string());
      SafeSort(names, [](const std::string& a, const std::string& b) { return a.compare(b); });
      size_t taken = 0;
      for (const std::string& path : names) {
        if (taken >= kPerFolder) break;
        const std::string ext = fs::path(path).extension().string();
        if (ext != ".xml" && ext != ".conf") continue;
        if (!fs::is_regular_file(path, ec)) continue;
        const std::uintmax_t size = fs::file_size(path, ec);
        if (ec || size == 0 || size > kMaxSize) continue;
        const std::string canonical = fs::canonical(path, ec).string();
        if (ec || !seen.insert(canonical).second) continue;
        const std::string bytes = test::ReadBytes(path);
        if (Contains(bytes, "<![CDATA[") || Contains(bytes, "<!ENTITY")) continue;
        files.push_back(path);
        ++taken;
      }
    }
  }
  return files;
}

TEST(XmlOracle, MachineFilesReadAsWithPythonEtree) {
  if (!HavePython()) QOR_SKIP_MISSING() << "python3 with xml.etree is not installed";
  const std::vector<std::string> files = SampleFiles();
  if (files.empty()) QOR_SKIP_MISSING() << "no XML files found under /etc/fonts, /usr/share/xml, /usr/share/mime ...";
  const auto dumps = PythonDumps(files);
  int compared = 0;
  for (const std::string& file : files) {
    auto it = dumps.find(file);
    ASSERT_NE(it, dumps.end()) << "no etree dump for " << file;
    if (!it->second.empty() && it->second[0].rfind("SKIP ", 0) == 0) continue;  // not for etree either
    TXMLDocument doc;
    try {
      TXMLFiler::LoadXMLFile(FromUtf8(file), doc);
    } catch (const Exception& e) {
      ADD_FAILURE() << file << ": " << e.what();
      continue;
    }
    const std::string difference = FirstDifference(Dump(doc), it->second);
    EXPECT_EQ(difference, "") << file;
    ++compared;
  }
  std::printf("compared %d of %zu sampled XML files with xml.etree\n", compared, files.size());
  EXPECT_GT(compared, 0);
}

// ---- the writer's output -------------------------------------------------------

// A deterministic pseudo-random tree covering names in mixed case, every
// character the escapes care about, non-ASCII text and surrogate pairs,
// comments between texts and, on request, CDATA sections (with "]]>" inside).
// Text nodes are never blank and never adjacent (the dialect keeps neither
// apart), and no character is one XML 1.0 forbids.
class TreeMaker {
 public:
  TreeMaker(uint32_t seed, bool cdata) : state_(seed), cdata_(cdata) {}

  void Fill(TXMLDocument& doc) {
    TXMLElement* root = doc.AddElement(u"Known_Modules");
    root->Attributes().Add(u"Version", u"7");
    int budget = 1500;
    Grow(*root, 0, budget);
  }

 private:
  uint32_t Next(uint32_t range) {
    state_ = state_ * 1664525u + 1013904223u;
    return (state_ >> 8) % range;
  }

  String Name() {
    static const char* const kNames[] = {"Module", "unit", "File_Name", "x", "Data.Item", "ns-entry", "Q2"};
    String name = FromUtf8(kNames[Next(7)]);
    for (Char& c : name) {
      if (Next(3) == 0) c = UpperCase(StringView(&c, 1))[0];
    }
    return name;
  }

  String Text(bool anyWhiteSpaceAtEnds) {
    static const char* const kPieces[] = {"a",
                                          "Z",
                                          "9",
                                          " ",
                                          "\t",
                                          "\n",
                                          "\r",
                                          "\r\n",
                                          "&",
                                          "<",
                                          ">",
                                          "'",
                                          "\"",
                                          "&amp;",
                                          ";",
                                          "#",
                                          "=",
                                          "]]",
                                          "\xc3\xa9",
                                          "\xe2\x82\xac",
                                          "\xe4\xb8\xad",
                                          "\xf0\x9f\x98\x80",
                                          "/",
                                          "?"};
    String s;
    const uint32_t length = 1 + Next(12);
    for (uint32_t i = 0; i < length; ++i) s += FromUtf8(kPieces[Next(24)]);
    if (!anyWhiteSpaceAtEnds || IsBlank(s)) s = u"w" + s + u"w";
    return s;
  }

  static bool IsBlank(const String& s) {
    for (Char c : s) {
      if (c > 32) return false;
    }
    return true;
  }

  void Grow(TXMLElement& parent, int depth, int& budget) {
    const uint32_t children = depth >= 6 ? 0 : Next(depth == 0 ? 40 : 7);
    bool lastWasText = false;
    for (uint32_t i = 0; i < children && budget > 0; ++i) {
      --budget;
      switch (Next(6)) {
        case 0:
          if (!lastWasText) {
            parent.AddNode(Text(true), u"", xnText);
            lastWasText = true;
            continue;
          }
          break;
        case 1:
          parent.AddNode(u"<!--" + Text(false) + u"-->", u"", xnComment);
          parent.AddNode(Text(false) + u"--", u"", xnComment);
          continue;  // a comment keeps two texts apart only when read back
        case 2:
          if (cdata_) {
            parent.AddNode(Text(false) + u"]]>" + Text(false), u"", xnCData);
            lastWasText = false;
            continue;
          }
          break;
        default: break;
      }
      TXMLElement* e = parent.AddElement(Name());
      static const Char* const kAttributes[] = {u"Name", u"file", u"Line_Nr", u"x.y", u"kind-2"};
      const uint32_t count = Next(5);
      for (uint32_t k = 0; k < count; ++k) e->Attributes().Add(kAttributes[k], Text(true));
      if (Next(5) == 0) e->SetValue(u"not written");
      Grow(*e, depth + 1, budget);
      lastWasText = false;
    }
  }

  uint32_t state_;
  bool cdata_;
};

TEST(XmlOracle, WrittenFilesAreWellFormedAndReadTheSameEverywhere) {
  const bool xmllint = HaveXmllint();
  const bool python = HavePython();
  if (!xmllint) std::printf("xmllint (libxml2-utils) is not installed: well-formedness is not checked\n");
  if (!python) std::printf("python3 is not installed: the etree comparison is not made\n");
  if (!xmllint && !python) QOR_SKIP_MISSING() << "neither xmllint nor python3 is installed";

  TempDir dir;
  std::vector<std::string> files;     // for xmllint
  std::vector<std::string> compared;  // for etree too (etree merges CDATA into the text around it)
  std::vector<std::vector<std::string>> ours;
  auto save = [&](const TXMLDocument& doc, const std::string& name, bool compare) {
    const std::string path = dir.File(name);
    TXMLFiler::SaveXMLFile(FromUtf8(path), doc);
    files.push_back(path);
    if (!compare) return;
    TXMLDocument back;
    TXMLFiler::LoadXMLFile(FromUtf8(path), back);
    compared.push_back(path);
    ours.push_back(Dump(back));
  };

  for (uint32_t seed : {1u, 2u, 3u, 42u}) {
    TXMLDocument doc;
    doc.SetName(u"modulecache");
    doc.SetEncoding(u"UTF-8");
    const bool cdata = seed % 2 == 0;
    TreeMaker(seed, cdata).Fill(doc);
    save(doc, "random" + std::to_string(seed) + ".xml", !cdata);
    doc.SetIndent(false);
    doc.SetPreserveCase(true);
    doc.SetWriteDeclaration(false);
    save(doc, "plain" + std::to_string(seed) + ".xml", !cdata);
  }
  {
    TXMLDocument doc;
    doc.SetName(u"modulecache");
    doc.AddElement(u"modules");
    save(doc, "minimal.xml", true);
  }
  {
    TXMLDocument doc;
    TXMLFiler::LoadXMLFile(FromUtf8(test::DataDir() + "/xml/favorites.xml"), doc);
    save(doc, "favorites.xml", true);
  }

  if (xmllint) {
    for (const std::string& file : files) {
      std::string out;
      EXPECT_EQ(test::RunProgram({"xmllint", "--noout", file}, &out), 0) << file << " is not well-formed";
    }
  }
  if (python) {
    const auto dumps = PythonDumps(compared);
    for (size_t i = 0; i < compared.size(); ++i) {
      auto it = dumps.find(compared[i]);
      ASSERT_NE(it, dumps.end()) << compared[i];
      EXPECT_EQ(FirstDifference(ours[i], it->second), "") << compared[i];
    }
  }
}

// What the writer makes of the characters XML 1.0 does not allow, and of its
// neighbours, in a text and in an attribute value (Xml.h, "Writing"): the
// form written, whether xmllint takes the file, and what this reader reads
// back from it.
TEST(XmlOracle, ControlCharactersAreWrittenAsTheHeaderSays) {
  const bool xmllint = HaveXmllint();
  if (!xmllint) std::printf("xmllint (libxml2-utils) is not installed: its verdicts are not checked\n");
  struct Case {
    Char c;
    const char* text;       // the text node's line
    const char* attribute;  // the attribute's written value
    bool wellFormed;        // for xmllint, in both places
    bool readsBack;         // this reader gives the character back, in both places
  };
  const Case cases[] = {
      {0x01,
       "a\x01"
       "b",
       "a&#x1;b", false, true},
      {0x08,
       "a\x08"
       "b",
       "a&#x8;b", false, true},
      {0x09, "a\tb", "a&#x9;b", true, true},
      {0x0A, "a\nb", "a&#xA;b", true, true},
      {0x0B,
       "a\x0B"
       "b",
       "a&#xB;b", false, true},
      {0x0C,
       "a\x0C"
       "b",
       "a&#xC;b", false, true},
      {0x0D, "a\rb", "a&#xD;b", true, true},
      {0x0E,
       "a\x0E"
       "b",
       "a&#xE;b", false, true},
      {0x1F,
       "a\x1F"
       "b",
       "a&#x1F;b", false, true},
      {0x7F,
       "a\x7F"
       "b",
       "a\x7F"
       "b",
       true, true},
      {0x85,
       "a\xC2\x85"
       "b",
       "a\xC2\x85"
       "b",
       true, true},
      {0xD800,
       "a\xEF\xBF\xBD"
       "b",
       "a\xEF\xBF\xBD"
       "b",
       true, false},  // a lone surrogate: U+FFFD
      {0xDFFF,
       "a\xEF\xBF\xBD"
       "b",
       "a\xEF\xBF\xBD"
       "b",
       true, false},
      {0xFFFD,
       "a\xEF\xBF\xBD"
       "b",
       "a\xEF\xBF\xBD"
       "b",
       true, true},
      {0xFFFE,
       "a\xEF\xBF\xBE"
       "b",
       "a\xEF\xBF\xBE"
       "b",
       false, true},
      {0xFFFF,
       "a\xEF\xBF\xBF"
       "b",
       "a\xEF\xBF\xBF"
       "b",
       false, true},
  };
  TempDir dir;
  for (const Case& c : cases) {
    String value = u"a";
    value.push_back(c.c);
    value += u"b";
    for (const bool inAttribute : {false, true}) {
      TXMLDocument doc;
      doc.SetWriteDeclaration(false);
      TXMLElement* root = doc.AddElement(u"root");
      if (inAttribute) {
        root->Attributes().Add(u"v", value);
      } else {
        root->AddNode(value, u"", xnText);
      }
      const std::string path = dir.File("c.xml");
      TXMLFiler::SaveXMLFile(FromUtf8(path), doc);
      const std::string written = test::ReadBytes(path);
      const std::string expected = inAttribute ? std::string("\xEF\xBB\xBF<root v=\"") + c.attribute + "\"/>\r\n"
                                               : std::string("\xEF\xBB\xBF<root>\r\n") + c.text + "\r\n</root>\r\n";
      const std::string where = "U+" + std::to_string(c.c) + (inAttribute ? " in an attribute" : " in a text");
      EXPECT_EQ(written, expected) << where;
      if (xmllint) {
        std::string out;
        EXPECT_EQ(test::RunProgram({"xmllint", "--noout", path}, &out) == 0, c.wellFormed) << where;
      }
      TXMLDocument back;
      TXMLFiler::LoadXMLFile(FromUtf8(path), back);
      ASSERT_NE(back.GetRootElement(), nullptr) << where;
      const TXMLElement& read = *back.GetRootElement();
      const String got = inAttribute ? read.Attributes().GetValue(u"v") : read.GetChild(0)->Value();
      EXPECT_EQ(got == value, c.readsBack) << where;
    }
  }
  // U+0000 ends the text on reading: in a text node it leaves the document
  // unfinished; in an attribute value it is written as a reference that
  // reads back as written.
  TXMLDocument doc;
  TXMLElement* root = doc.AddElement(u"root");
  root->Attributes().Add(u"v", String(u"a\0b", 3));
  root->AddNode(String(u"a\0b", 3), u"", xnText);
  TXMLDocument back;
  try {
    TXMLFiler::LoadXMLText(TXMLFiler::XMLToText(doc), back);
    ADD_FAILURE() << "a text with U+0000 was read";
  } catch (const EQoXMLException& e) {
    EXPECT_EQ(e.Detail(), kXMLUnexpectedEnd);
  }
  ASSERT_NE(back.GetRootElement(), nullptr);
  EXPECT_EQ(back.GetRootElement()->Attributes().GetValue(u"v"), u"a&#x0;b");
}

}  // namespace
}  // namespace qor
