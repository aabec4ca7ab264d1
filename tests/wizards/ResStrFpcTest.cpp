// Real code: units of the Free Pascal sources converted by the engine (every
// hard-coded string becomes a resource string declared in the interface
// part) still compile with "fpc -Mdelphi", and the resource string table the
// compiler writes (.rsj) holds exactly the identifiers the engine built with
// the values the engine decoded. Skips where fpc or the sources are missing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "foundation/core/QoStrUtils.h"
#include "foundation/text/TextFiles.h"
#include "platform/rtl/system/SysUtils.h"
#include "tests/support/TestSupport.h"
#include "wizards/resstrings/ResStrUtils.h"

namespace qor {
namespace {

namespace fs = std::filesystem;

// Reads one JSON string starting at the quote at pos; pos ends after it.
String ReadJsonString(const std::string& s, size_t& pos) {
  std::string utf8;
  String out;
  ++pos;
  while (pos < s.size() && s[pos] != '"') {
    if (s[pos] != '\\') {
      utf8 += s[pos++];
      continue;
    }
    out += FromUtf8(utf8);
    utf8.clear();
    const char e = s[pos + 1];
    pos += 2;
    switch (e) {
      case 'n': out += u'\n'; break;
      case 'r': out += u'\r'; break;
      case 't': out += u'\t'; break;
      case 'b': out += u'\b'; break;
      case 'f': out += u'\f'; break;
      case 'u':
        out += static_cast<Char>(std::stoi(s.substr(pos, 4), nullptr, 16));
        pos += 4;
        break;
      default: out += static_cast<Char>(e); break;
    }
  }
  out += FromUtf8(utf8);
  ++pos;
  return out;
}

// name -> value of every resource string in a .rsj file.
std::map<String, String> ReadRsj(const std::string& path) {
  std::map<String, String> strings;
  const std::string text = test::ReadBytes(path);
  size_t pos = 0;
  for (;;) {
    const size_t name = text.find("\"name\":\"", pos);
    if (name == std::string::npos) break;
    size_t p = name + 7;
    const String key = ReadJsonString(text, p);
    const size_t value = text.find("\"value\":\"", p);
    if (value == std::string::npos) break;
    p = value + 8;
    strings[key] = ReadJsonString(text, p);
    pos = p;
  }
  return strings;
}

// The value the compiler stores for a decoded literal: 8-bit characters, "?"
// for any character above 255.
String CompiledValue(const String& decoded) {
  String v = decoded;
  for (Char& c : v) {
    if (c > 255) c = u'?';
  }
  return v;
}

struct Converted {
  String text;
  int replaced = 0;
  std::vector<std::pair<String, String>> declarations;  // ident, decoded value
};

// Every literal the engine takes becomes a resource string of the interface.
Converted Convert(const String& original, const TResStrOptions& options) {
  Converted c;
  TStringTokenList list;
  CollectStringTokens(list, original, options);
  BuildTokenIdentifiers(list, options);
  c.text = original;
  int marked = 0;
  ConvertStringTokens(list, c.text, c.replaced, marked, options);
  const TSectionPlace place = FindInterfaceSectionPos(c.text, stResourceString, false);
  const int pos = RequirePlace(place);
  String block = place.found ? String() : String(u"\r\n\r\nresourcestring");
  for (int i = 0; i < list.Count(); ++i) {
    block += u"\r\n  " + list[i].Ident + u" = " + list[i].Text + u";";
    c.declarations.emplace_back(list[i].Ident, PascalStrToStr(list[i].Text));
  }
  block += u"\r\n";
  c.text.insert(static_cast<size_t>(pos) - 1, block);
  return c;
}

TEST(ResStrFpcTest, ConvertedUnitsCompileAndTheirResourceStringsMatch) {
  const std::string root = test::FpcSourceDir();
  if (root.empty())
    QOR_SKIP_MISSING() << "Free Pascal sources not found (package fpc-source-3.2.2, or set QOR_FPC_SOURCE)";
  if (test::FindProgram("fpc").empty()) QOR_SKIP_MISSING() << "fpc not found (package fpc)";

  // Units that compile on their own against the installed units, with
  // literals of many kinds (formats, #codes, doubled quotes, long texts).
  // Units whose literals serve as case labels, as PChar arguments or whose
  // new names clash with names they declare cannot become resource strings
  // as a whole; they are not in this list.
  const std::vector<std::string> units = {
      "packages/fcl-passrc/src/pastree.pp",  "packages/fcl-xml/src/xmltextreader.pp",
      "packages/fcl-base/src/fpexprpars.pp", "packages/fcl-xml/src/dom.pp",
      "packages/fcl-base/src/whtml.pp",      "packages/fcl-web/src/base/fphttpclient.pp",
      "packages/fcl-image/src/fpreadxpm.pp", "packages/fcl-web/src/base/cgiapp.pp",
      "packages/fcl-base/src/avl_tree.pp",   "packages/fcl-base/src/rtfpars.pp",
      "packages/fcl-base/src/inifiles.pp",   "packages/fcl-json/src/fpjson.pp",
      "packages/fcl-xml/src/xmlcfg.pp",      "packages/rtl-objpas/src/inc/stdconvs.pp",
  };
  const TResStrOptions options(TResStrCharPolicy::Unicode, false);
  int checked = 0;
  for (const std::string& relative : units) {
    const fs::path source = fs::path(root) / relative;
    if (!fs::exists(source)) {
      ADD_FAILURE() << relative << ": missing from the sources";
      continue;
    }
    SCOPED_TRACE(relative);
    test::TempDir dir;
    const std::vector<std::string> includeArgs = {"-Fi" + source.parent_path().string()};
    std::string out;
    // The original compiles here (or the unit says nothing about the engine).
    fs::create_directories(dir.File("orig"));
    if (test::CompileWithFpc(dir.File("orig"), source.string(), includeArgs, &out) != 0) {
      ADD_FAILURE() << relative << ": the original does not compile alone:\n" << out;
      continue;
    }
    const Converted converted = Convert(LoadTextFile(FromUtf8(source.string())), options);
    if (converted.replaced == 0) {
      ADD_FAILURE() << relative << ": no literal to convert";
      continue;
    }
    fs::create_directories(dir.File("conv"));
    const std::string convertedPath = dir.File("conv/" + source.filename().string());
    SaveTextFile(FromUtf8(convertedPath), converted.text, teAnsi);
    if (test::CompileWithFpc(dir.File("conv"), convertedPath, includeArgs, &out) != 0) {
      ADD_FAILURE() << relative << ": the converted unit does not compile:\n" << out;
      continue;
    }
    const String unitName = LowerCase(FromUtf8(source.stem().string()));
    const std::map<String, String> rsj = ReadRsj(dir.File("conv/" + source.stem().string() + ".rsj"));
    int found = 0;
    for (const auto& [ident, value] : converted.declarations) {
      auto it = rsj.find(unitName + u"." + LowerCase(ident));
      if (it == rsj.end()) {
        ADD_FAILURE() << ToUtf8(ident) << " is not in the resource string table";
        continue;
      }
      ++found;
      EXPECT_EQ(ToUtf8(it->second), ToUtf8(CompiledValue(value))) << ToUtf8(ident);
    }
    EXPECT_EQ(found, static_cast<int>(converted.declarations.size()));
    std::cout << "[ converted ] " << relative << ": " << converted.replaced << " literals replaced by "
              << converted.declarations.size() << " resource strings\n";
    ++checked;
  }
  EXPECT_EQ(checked, static_cast<int>(units.size()));
}

}  // namespace
}  // namespace qor
