// Every C# file of the two source trees of the C# corpus (a logging library
// in C# 2-4 style and a JSON library in C# 6 style) goes through the C#
// module explorer: no exception, no endless loop (a parse that takes far
// more steps than its text has tokens is cancelled and fails), every item
// placed inside its parent's lines. The files whose parse gives an error
// message are listed in tests/data/parser/csharp-corpus-expected-errors.txt,
// each with its reason (the branches of an #if that the parser reads both of,
// syntax newer than C# 5 in a declaration, characters the tokenizer takes for
// no blank); the test fails when a file joins the list or leaves it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "codemodel/model/items/ClassItems.h"
#include "corpus/PascalCorpus.h"
#include "foundation/text/TextFiles.h"
#include "tests/codemodel/CSharpParserFixture.h"
#include "tests/support/TestSupport.h"

namespace qor::test {
namespace {

// path (relative to the corpus folder) -> reason.
std::map<std::string, std::string> ExpectedErrors() {
  std::map<std::string, std::string> expected;
  std::istringstream in(ReadBytes(DataDir() + "/parser/csharp-corpus-expected-errors.txt"));
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    const size_t bar = line.find(" | ");
    if (bar == std::string::npos) {
      ADD_FAILURE() << "entry without a reason: " << line;
      continue;
    }
    expected[line.substr(0, bar)] = line.substr(bar + 3);
  }
  return expected;
}

// Every placed item ends at or after its start and inside its parent.
void ExpectNested(const TCodeItem& item, const std::string& file) {
  std::vector<const TCodeItem*> pending{&item};
  while (!pending.empty()) {
    const TCodeItem* parent = pending.back();
    pending.pop_back();
    for (int i = 0; i < parent->GetChildCount(); ++i) {
      const TCodeItem* child = parent->GetChild(i);
      pending.push_back(child);
      if (child->LineNr() < 0) continue;
      EXPECT_GE(child->EndLine(), child->LineNr()) << file << ": " << ToUtf8(child->Name());
      if (parent->LineNr() >= 0) {
        EXPECT_GE(child->LineNr(), parent->LineNr()) << file << ": " << ToUtf8(child->Name());
        EXPECT_LE(child->EndLine(), parent->EndLine()) << file << ": " << ToUtf8(child->Name());
      }
    }
  }
}

class CSharpCorpusTest : public CSharpParserTest {};

TEST_F(CSharpCorpusTest, BothTreesParse) {
  const std::string root = CSharpCorpusDir();
  if (root.empty()) QOR_SKIP_MISSING() << "the C# corpus (shared/corpus/csharp) is not there";
  std::vector<std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    if (entry.is_regular_file() && entry.path().extension() == ".cs") files.push_back(entry.path().string());
  }
  std::sort(files.begin(), files.end());
  ASSERT_GT(files.size(), 400u);

  std::map<std::string, std::string> withErrors;  // path -> first error
  for (const std::string& path : files) {
    const std::string relative = std::filesystem::relative(path, root).string();
    String text;
    int encoding = teAnsi;
    ASSERT_TRUE(TryLoadTextFile(FromUtf8(path), text, encoding)) << relative;
    explorer_ = std::make_unique<TCSharpModuleExplorer>();
    const int limit = 20 * (static_cast<int>(CountLines(text)) + 10) + static_cast<int>(text.size());
    int steps = 0;
    bool hung = false;
    explorer_->OnProgress = [&](int, bool& cancel) {
      if (++steps > limit) {
        hung = true;
        cancel = true;
      }
    };
    try {
      explorer_->ExploreText(nullptr, text);
    } catch (const std::exception& e) {
      ADD_FAILURE() << relative << ": the parse raised " << e.what();
      continue;
    }
    EXPECT_FALSE(hung) << relative << ": the parse did not advance";
    ExpectNested(Model(), relative);
    for (int i = 0; i < Messages().GetMsgCount(); ++i) {
      const TMessageDetails* m = Messages().GetMessage(i);
      if (m->Severity == TMessageSeverity::Error) {
        withErrors.emplace(relative, ToUtf8(m->Text));
        break;
      }
    }
  }
  const std::map<std::string, std::string> expected = ExpectedErrors();
  for (const auto& [file, error] : withErrors) {
    EXPECT_TRUE(expected.count(file) != 0) << file << " gives an error nobody explained: " << error;
  }
  for (const auto& [file, reason] : expected) {
    EXPECT_TRUE(withErrors.count(file) != 0)
        << file << " parses without error now; the entry is stale (" << reason << ")";
  }
}

}  // namespace
}  // namespace qor::test
