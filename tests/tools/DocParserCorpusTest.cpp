// Real code: the documentation comments above every routine and type of a
// sample of Free Pascal and Lazarus units. For each documented entity
// (one whose prolog holds a comment the parser takes as its documentation):
//   - unmodified, nothing is written;
//   - written anew, the other prolog lines stay as they were, in order, and
//     reading the written lines gives the same documentation text; writing
//     that again gives the same lines (a fixed point);
//   - a comment in one of the forms the parser writes (the test recognises
//     them from the text: "// text" lines at the entity's indentation, the
//     first and the last not empty, or a one-line "{ text }") comes back
//     byte for byte.
// The same over the C# corpus, whose documentation is "///" lines. The test
// prints how many units and entities it saw and how many came back byte for
// byte. Skips where the sources are missing.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <regex>
#include <string>
#include <vector>

#include "codemodel/csharp/CSharpModuleExplorer.h"
#include "codemodel/model/items/CodeItem.h"
#include "codemodel/model/items/ModuleItem.h"
#include "corpus/PascalCorpus.h"
#include "editing/tools/TokenList.h"
#include "foundation/core/QoExceptions.h"
#include "foundation/core/QoStrUtils.h"
#include "foundation/text/TextFiles.h"
#include "platform/rtl/system/SysUtils.h"
#include "tests/codemodel/PascalParserFixture.h"
#include "tests/support/TestSupport.h"
#include "tools/doc/DocParser.h"

namespace qor {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> SampleUnits() {
  std::vector<std::string> units;
  const std::string fpc = test::FpcSourceDir();
  for (const char* dir : {"rtl/objpas", "packages/fcl-base/src", "packages/fcl-json/src", "packages/fcl-xml/src",
                          "packages/fcl-db/src/base", "packages/fcl-passrc/src"}) {
    for (const std::string& file : PascalSources(fpc + "/" + dir)) units.push_back(fpc + "/" + dir + "/" + file);
  }
  const std::string lazarus = LazarusSourceDir();
  for (const auto& entry : fs::directory_iterator(lazarus + "/lcl")) {
    const std::string ext = entry.path().extension().string();
    if (entry.is_regular_file() && (ext == ".pp" || ext == ".pas")) units.push_back(entry.path().string());
  }
  std::sort(units.begin(), units.end());
  return units;
}

void Entities(TCodeItem& root, std::vector<TCodeItem*>& out) {
  std::vector<TCodeItem*> pending{&root};
  while (!pending.empty()) {
    TCodeItem* item = pending.back();
    pending.pop_back();
    for (int i = item->GetChildCount() - 1; i >= 0; --i) pending.push_back(item->GetChild(i));
    if (item != &root && item->HasProlog()) out.push_back(item);
  }
}

std::vector<String> Lines(const TStrings& lines) {
  std::vector<String> out;
  for (int i = 0; i < lines.Count(); ++i) out.push_back(lines.Get(i));
  return out;
}

// The lines of the documentation are in a form the parser writes: lines of
// signature (the blank and a text after it) at the entity's indentation,
// the first and the last not empty, or (compact) a one-line "{ text }".
bool WrittenForm(const std::vector<String>& prolog, int first, int last, int indent, const std::string& signature,
                 bool& compact) {
  const std::string blanks(static_cast<size_t>(indent), ' ');
  const std::regex line("^" + blanks + signature + "( \\S(.*\\S)?)?$");
  const std::regex brace("^" + blanks + "\\{ [^{}]*\\S \\}$");
  compact = false;
  if (first == last && std::regex_match(ToUtf8(prolog[static_cast<size_t>(first)]), brace)) {
    compact = true;
    return true;
  }
  for (int i = first; i <= last; ++i) {
    const std::string text = ToUtf8(prolog[static_cast<size_t>(i)]);
    if (!std::regex_match(text, line)) return false;
    // The written form has no empty comment line at either end.
    if ((i == first || i == last) && text.size() <= blanks.size() + signature.size()) return false;
  }
  return true;
}

struct Tally {
  int units = 0;
  int documented = 0;
  int refused = 0;
  int inForm = 0;
  int roundTripped = 0;
};

// The checks of the header on every documented entity of a parsed text;
// true when the text had one.
bool CheckDocumentation(const std::string& path, const TStringList& text, TCodeItem& module,
                        const std::string& formSignature, Tally& tally) {
  std::vector<TCodeItem*> entities;
  Entities(module, entities);
  bool any = false;
  for (TCodeItem* entity : entities) {
    TStringList prolog;
    TIPrologStore store(*entity, text);
    prolog.Assign(store.Lines());
    const std::vector<String> original = Lines(prolog);
    for (bool compact : {false, true}) {
      TDocStyle style;
      style.OneLinerMode = TDocOneLinerMode::Disabled;
      style.Unwrap = false;
      style.ApplyWrapped = false;
      style.CompactDocumentation = compact;
      TQorDocParser parser(style);
      parser.Parse(*entity, prolog, false, 2);
      TQorDocItem& doc = parser.DocItem();
      if (doc.IsNew || doc.Lines().Count() == 0) break;
      const std::string where = path + ":" + std::to_string(entity->LineNr() + 1);
      if (!compact) {
        any = true;
        ++tally.documented;
      }
      EXPECT_FALSE(parser.Render(prolog, 2)) << where;
      EXPECT_EQ(Lines(prolog), original) << where;

      const std::vector<String> text0 = Lines(doc.Lines());
      const int first = doc.StartLine;
      const int last = doc.EndLine;
      const int indent = IndentWidth(text.Get(entity->LineNr()), 2);
      doc.Modified = true;
      parser.Indentation = indent;
      TStringList written;
      written.Assign(prolog);
      try {
        EXPECT_TRUE(parser.Render(written, 2)) << where;
      } catch (const EQoToolsException&) {
        if (!compact) ++tally.refused;
        break;
      }
      // The other lines stay, in order, around the written ones.
      const std::vector<String> out = Lines(written);
      const size_t head = static_cast<size_t>(first);
      const size_t tail = original.size() - static_cast<size_t>(last + 1);
      if (out.size() < head + tail) {
        ADD_FAILURE() << where << ": lines lost";
        return any;
      }
      for (size_t i = 0; i < head; ++i) EXPECT_EQ(out[i], original[i]) << where;
      for (size_t i = 0; i < tail; ++i)
        EXPECT_EQ(out[out.size() - tail + i], original[original.size() - tail + i]) << where;
      // Read again: the same text; written again: the same lines.
      TQorDocParser again(style);
      again.Parse(*entity, written, false, 2);
      EXPECT_FALSE(again.DocItem().IsNew) << where;
      EXPECT_EQ(Lines(again.DocItem().Lines()), text0) << where << "\n" << ToUtf8(written.Text());
      again.DocItem().Modified = true;
      again.Indentation = indent;
      TStringList twice;
      twice.Assign(written);
      EXPECT_TRUE(again.Render(twice, 2)) << where;
      EXPECT_EQ(Lines(twice), out) << where;

      bool compactForm = false;
      if (WrittenForm(original, first, last, indent, formSignature, compactForm) && compactForm == compact) {
        ++tally.inForm;
        EXPECT_EQ(out, original) << where << "\n" << ToUtf8(written.Text());
        if (out == original) ++tally.roundTripped;
      }
    }
  }
  if (any) ++tally.units;
  return any;
}

void PrintTally(const char* what, const Tally& tally) {
  std::cout << what << " documentation: " << tally.units << " units with documented entities, " << tally.documented
            << " documented entities, " << tally.refused << " refused (other text on their lines), " << tally.inForm
            << " in a written form, " << tally.roundTripped << " of them byte for byte\n";
}

class DocParserCorpusTest : public test::PascalParserTest {
 protected:
  void TearDown() override {
    csharp_.reset();
    if (csharpStarted_) StopCSharpParsing();
    test::PascalParserTest::TearDown();
  }
  TModuleItem& ParseCSharp(const String& text) {
    if (!csharpStarted_) StartCSharpParsing();
    csharpStarted_ = true;
    csharp_ = std::make_unique<TCSharpModuleExplorer>();
    csharp_->ExploreText(nullptr, text);
    return csharp_->Model();
  }

 private:
  std::unique_ptr<TCSharpModuleExplorer> csharp_;
  bool csharpStarted_ = false;
};

TEST_F(DocParserCorpusTest, DocumentationOfRealUnitsIsWrittenBackWithoutLoss) {
  if (test::FpcSourceDir().empty()) QOR_SKIP_MISSING() << "the Free Pascal sources are not installed";
  if (LazarusSourceDir().empty()) QOR_SKIP_MISSING() << "the Lazarus sources are not installed";
  Tally tally;
  for (const std::string& path : SampleUnits()) {
    String source;
    int encoding = 0;
    if (!TryLoadTextFile(FromUtf8(path), source, encoding) || ModuleKindOfText(source) != mtUnit) continue;
    TStringList text;
    text.SetText(source);
    CheckDocumentation(path, text, Parse(source), "//", tally);
  }
  PrintTally("Pascal", tally);
  EXPECT_GE(tally.units, 100);
  EXPECT_GT(tally.inForm, 500);
  EXPECT_EQ(tally.roundTripped, tally.inForm);
}

TEST_F(DocParserCorpusTest, DocumentationOfTheCSharpCorpusIsWrittenBackWithoutLoss) {
  const std::string root = test::CSharpCorpusDir();
  if (root.empty()) QOR_SKIP_MISSING() << "the C# corpus (shared/corpus/csharp) is not there";
  std::vector<std::string> paths;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (entry.is_regular_file() && entry.path().extension() == ".cs") paths.push_back(entry.path().string());
  }
  std::sort(paths.begin(), paths.end());
  Tally tally;
  for (const std::string& path : paths) {
    String source;
    int encoding = 0;
    if (!TryLoadTextFile(FromUtf8(path), source, encoding)) continue;
    TStringList text;
    text.SetText(source);
    CheckDocumentation(path, text, ParseCSharp(source), "///", tally);
  }
  PrintTally("C#", tally);
  EXPECT_GE(tally.units, 100);
  EXPECT_GT(tally.inForm, 500);
  EXPECT_EQ(tally.roundTripped, tally.inForm);
}

}  // namespace
}  // namespace qor
