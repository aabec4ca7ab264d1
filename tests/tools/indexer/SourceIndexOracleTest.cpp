// The whole-word search of an index built over a part of the Free Pascal
// sources against grep: for 200 identifiers of that tree, the files the
// exact match mode lists are the files "grep -liw" names, in the order of a
// walk that lists every folder by name.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/text/TextFiles.h"
#include "tests/support/TestSupport.h"
#include "tools/indexer/SourceIndexScan.h"

namespace qor {
namespace {

namespace fs = std::filesystem;

bool IsAsciiLetter(Char c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }

// Folders in name order, each before its own entries; folders beginning
// with '.' skipped.
void Walk(const fs::path& folder, const TSourceIndexerScanOptions& options, std::vector<std::string>& files) {
  std::vector<fs::directory_entry> entries{fs::directory_iterator(folder), fs::directory_iterator()};
  std::sort(entries.begin(), entries.end(),
            [](const auto& a, const auto& b) { return a.path().filename().string() < b.path().filename().string(); });
  for (const auto& e : entries) {
    if (e.is_directory()) {
      if (e.path().filename().string()[0] != '.') Walk(e.path(), options, files);
    } else if (e.is_regular_file() && options.IsIndexedFile(FromUtf8(e.path().string()))) {
      files.push_back(e.path().string());
    }
  }
}

TEST(SourceIndexOracleTest, WholeWordFilesEqualGrepOverFreePascalSources) {
  const std::string fpc = test::FpcSourceDir();
  if (fpc.empty()) QOR_SKIP_MISSING() << "the Free Pascal sources are not installed";
  const std::string grep = test::FindProgram("grep");
  if (grep.empty()) QOR_SKIP_MISSING() << "grep is not installed";
  const std::string root = fpc + "/rtl/objpas";

  TSourceIndexerScanOptions options;
  TSourceIndexScan scan(options, {{FromUtf8(root)}, {}, {}}, [](const String& f, String& t) { LoadTextFile(f, t); });
  scan.Run();
  ASSERT_FALSE(scan.Fatal());
  TSourceIndex index;
  scan.TakeIndex(index);
  EXPECT_TRUE(index.Errors().empty());

  std::vector<std::string> walk;
  Walk(root, options, walk);
  ASSERT_GT(walk.size(), 50u);
  std::vector<std::string> indexed;
  for (const String& f : index.Files()) indexed.push_back(ToUtf8(f));
  EXPECT_EQ(indexed, walk);

  // 200 identifiers spread over the word list: ASCII ones (grep compares
  // bytes, the index decoded text), each with a letter that is no hex digit
  // (the plain-text tokenizer splits "$084A8830" after its leading digits,
  // where grep sees one word), and none that is a piece of a word with
  // other letters ("ltige" of "g\u00fcltige", two words to grep).
  std::vector<String> wide;
  for (int w = 0; w < index.WordCount(); ++w) {
    const String key = TSourceIndex::KeyOf(index.WordText(w), false);
    if (std::any_of(key.begin(), key.end(), [](Char x) { return x > 127; })) wide.push_back(key);
  }
  auto inWide = [&](const String& text) {
    const String key = TSourceIndex::KeyOf(text, false);
    return std::any_of(wide.begin(), wide.end(), [&](const String& w) { return w.find(key) != String::npos; });
  };
  std::vector<int> identifiers;
  for (int w = 0; w < index.WordCount(); ++w) {
    const String& text = index.WordText(w);
    const Char c = text[0];
    if (c != u'_' && !IsAsciiLetter(c)) continue;
    bool ascii = true;
    bool nonHex = false;
    for (Char x : text) {
      ascii = ascii && (x == u'_' || IsAsciiLetter(x) || (x >= u'0' && x <= u'9'));
      nonHex = nonHex || x == u'_' || (IsAsciiLetter(x) && (x | 0x20) > u'f');
    }
    if (ascii && nonHex && !inWide(text)) identifiers.push_back(w);
  }
  ASSERT_GT(identifiers.size(), 2000u);
  const std::size_t step = identifiers.size() / 200;
  int checked = 0;
  for (std::size_t i = 0; i < 200; ++i) {
    const std::string word = ToUtf8(index.WordText(identifiers[i * step]));
    std::vector<std::string> argv = {grep, "-liwF", "-e", word, "--"};
    argv.insert(argv.end(), walk.begin(), walk.end());
    std::string out;
    const int status = test::RunProgram(argv, &out);
    ASSERT_TRUE(status == 0 || status == 1) << word;
    std::set<std::string> found;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) found.insert(line);
    std::vector<std::string> expected;
    for (const std::string& f : walk) {
      if (found.count(f)) expected.push_back(f);
    }
    std::vector<std::string> got;
    for (const String& f : index.SearchFileNames(FromUtf8(word), iimExact)) got.push_back(ToUtf8(f));
    EXPECT_EQ(got, expected) << word;
    ++checked;
  }
  EXPECT_EQ(checked, 200);
}

}  // namespace
}  // namespace qor
