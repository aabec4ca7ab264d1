// Real code: the model's renderings of parsed declarations put back into
// their source. For every method, property, event and field of the classes
// (records, interfaces, objects, helpers, nested ones) of a sample of Free
// Pascal units, the rendering is written over the member's header range; the
// text is parsed again and must give the same model (every member's kind,
// rendering and marks, class by class), and it must compile with fpc in the
// unit's own mode as the original does. A member whose header holds a
// compiler directive refuses to be rewritten (CheckCanRewriteHeader) and
// keeps its text, as every operation that rewrites a header does; a
// bad-format member is left as it is. The sample holds units with
// conditional directives in headers (the SDO package), constref parameters
// and generics. Skips where the sources or fpc are missing.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "codemodel/model/items/ClassItems.h"
#include "codemodel/model/items/CodeItem.h"
#include "codemodel/model/items/MemberItems.h"
#include "foundation/core/QoExceptions.h"
#include "foundation/text/TextFiles.h"
#include "platform/rtl/system/SysUtils.h"
#include "platform/rtl/text/Unicode.h"
#include "tests/codemodel/PascalParserFixture.h"
#include "tests/support/TestSupport.h"

namespace qor {
namespace {

namespace fs = std::filesystem;

// The units: each compiles alone with its own folder on the search paths.
const char* const kUnits[] = {
    // Conditional directives in headers ({$IFDEF USE_INLINE}inline;{$ENDIF}).
    "packages/fcl-sdo/src/base/sdo_linked_list.pas",
    "packages/fcl-sdo/src/base/sdo_imp_utils.pas",
    // Generics and constref, in Delphi mode.
    "packages/rtl-generics/src/generics.defaults.pas",
    // constref, in objfpc mode.
    "packages/fcl-xml/src/xmltextreader.pp",
    // Conditional parts in parameter lists.
    "packages/fcl-json/src/fpjson.pp",
    "packages/fcl-base/src/contnrs.pp",
    "packages/fcl-base/src/avl_tree.pp",
};

bool IsMemberKind(TCodeItemKind kind) {
  return kind == ckField || kind == ckMethod || kind == ckProperty || kind == ckEvent;
}

// The members of every class-like item, at every nesting level, in text
// order of their classes.
std::vector<const TCodeItem*> Members(const TCodeItem& root) {
  std::vector<const TCodeItem*> members;
  std::vector<const TCodeItem*> pending{&root};
  while (!pending.empty()) {
    const TCodeItem* item = pending.back();
    pending.pop_back();
    for (int i = item->GetChildCount() - 1; i >= 0; --i) pending.push_back(item->GetChild(i));
    if (!IsClassLikeKind(item->Kind())) continue;
    for (int i = 0; i < item->GetChildCount(); ++i) {
      const TCodeItem* child = item->GetChild(i);
      if (IsMemberKind(child->Kind()) && child->LineNr() >= 0) members.push_back(child);
    }
  }
  return members;
}

// The model as the comparison reads it: per class (its path of names), each
// member's kind, rendering and marks; positions are left out (the rewritten
// headers have other ones).
std::vector<std::string> Describe(const TCodeItem& root) {
  std::vector<std::string> lines;
  std::vector<std::pair<const TCodeItem*, std::string>> pending{{&root, std::string()}};
  while (!pending.empty()) {
    const auto [item, path] = pending.back();
    pending.pop_back();
    const std::string here = item == &root ? std::string() : path + "." + ToUtf8(item->Name());
    for (int i = item->GetChildCount() - 1; i >= 0; --i) pending.emplace_back(item->GetChild(i), here);
    if (!IsClassLikeKind(item->Kind())) continue;
    lines.push_back("class " + here);
    for (int i = 0; i < item->GetChildCount(); ++i) {
      const TCodeItem* child = item->GetChild(i);
      if (!IsMemberKind(child->Kind()) || child->LineNr() < 0) continue;
      lines.push_back("  " + std::to_string(child->Kind()) + " " + ToUtf8(child->GetDeclaration()) +
                      (child->GetBadFormat() ? " [bad]" : "") + (child->HeaderHasDirective() ? " [directive]" : ""));
    }
  }
  return lines;
}

// The offsets of the lines of text (CR, LF and CR LF end a line, as the
// tokenizer reads them).
std::vector<size_t> LineStarts(const String& text) {
  std::vector<size_t> starts{0};
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
    if (text[i] == u'\r' || text[i] == u'\n') starts.push_back(i + 1);
  }
  return starts;
}

// The first identifier of a text, lower case.
std::string FirstWord(StringView text) {
  size_t i = 0;
  while (i < text.size() && !IsLetter(text[i]) && text[i] != u'_' && text[i] != u'&') ++i;
  size_t e = i;
  while (e < text.size() && (IsLetterOrDigit(text[e]) || text[e] == u'_' || text[e] == u'&')) ++e;
  return ToUtf8(LowerCase(String(text.substr(i, e - i))));
}

struct Rewrite {
  String text;
  int rendered = 0;
  int refused = 0;
  int bad = 0;
  std::vector<std::string> problems;
};

// Every member's rendering written over its header range, from the last to
// the first, so that the earlier ranges stay where they are.
Rewrite RewriteMembers(const String& source, const TCodeItem& model) {
  Rewrite result;
  result.text = source;
  const std::vector<size_t> starts = LineStarts(source);
  struct Range {
    size_t begin;
    size_t end;
    String rendering;
  };
  std::vector<Range> ranges;
  for (const TCodeItem* member : Members(model)) {
    if (member->GetBadFormat()) {
      ++result.bad;
      continue;
    }
    try {
      member->CheckCanRewriteHeader();
    } catch (const EQoToolsException&) {
      ++result.refused;
      continue;
    }
    const int first = member->LineNr();
    const int last = member->HeaderEndLine();
    if (first >= static_cast<int>(starts.size()) || last >= static_cast<int>(starts.size()) || last < first) {
      result.problems.push_back(ToUtf8(member->Name()) + ": the header range lies outside the text");
      continue;
    }
    const size_t begin = starts[first] + member->ItemStartPos() - 1;
    const size_t end = starts[last] + member->HeaderEndPos();
    const String rendering = member->GetDeclaration();
    const StringView original = StringView(source).substr(begin, end - begin);
    // The range is the member's: it starts with the word its rendering
    // starts with and ends with the header's ";".
    if (FirstWord(original) != FirstWord(rendering) || original.empty() || original.back() != u';') {
      result.problems.push_back("line " + std::to_string(first + 1) + ": the header range holds \"" +
                                ToUtf8(String(original)) + "\", the rendering is \"" + ToUtf8(rendering) + "\"");
      continue;
    }
    ranges.push_back(Range{begin, end, rendering});
    ++result.rendered;
  }
  std::sort(ranges.begin(), ranges.end(), [](const Range& a, const Range& b) { return a.begin > b.begin; });
  size_t limit = String::npos;
  for (const Range& r : ranges) {
    if (r.end > limit) {
      result.problems.push_back("two header ranges overlap at offset " + std::to_string(r.begin));
      continue;
    }
    result.text.replace(r.begin, r.end - r.begin, r.rendering);
    limit = r.begin;
  }
  return result;
}

// fpc in the unit's own mode (no -M: the unit's {$mode} and fpc's default
// decide), the unit's folder and its "inc" folder on the search paths.
int Compile(const std::string& source, const std::string& unitDir, const std::string& outDir, std::string* output) {
  fs::create_directories(outDir);
  return test::RunProgram({test::FindProgram("fpc"), "-vw-h-n-", "-FU" + outDir, "-Fu" + unitDir, "-Fi" + unitDir,
                           "-Fi" + unitDir + "/inc", source},
                          output);
}

class RenderedDeclarationsFpcTest : public test::PascalParserTest {};

TEST_F(RenderedDeclarationsFpcTest, RenderingsInPlaceOfTheHeadersParseAlikeAndCompile) {
  const std::string root = test::FpcSourceDir();
  if (root.empty())
    QOR_SKIP_MISSING() << "Free Pascal sources not found (package fpc-source-3.2.2, or set QOR_FPC_SOURCE)";
  if (test::FindProgram("fpc").empty()) QOR_SKIP_MISSING() << "fpc not found (package fpc)";
  int rendered = 0;
  int refused = 0;
  int changed = 0;
  for (const char* relative : kUnits) {
    SCOPED_TRACE(relative);
    const fs::path path = fs::path(root) / relative;
    const std::string unitDir = path.parent_path().string();
    String source;
    int encoding = teAnsi;
    ASSERT_TRUE(TryLoadTextFile(FromUtf8(path.string()), source, encoding)) << relative;
    test::TempDir dir;
    std::string out;
    if (Compile(path.string(), unitDir, dir.File("orig"), &out) != 0) {
      ADD_FAILURE() << relative << ": the original does not compile alone:\n" << out;
      continue;
    }

    const std::vector<std::string> before = Describe(Parse(source));
    const Rewrite rewrite = RewriteMembers(source, Model());
    for (const std::string& p : rewrite.problems) ADD_FAILURE() << relative << ": " << p;
    rendered += rewrite.rendered;
    refused += rewrite.refused;
    if (rewrite.text != source) ++changed;

    const std::vector<std::string> after = Describe(Parse(rewrite.text));
    EXPECT_EQ(after.size(), before.size()) << relative << ": a different number of classes and members";
    for (size_t i = 0; i < std::min(before.size(), after.size()); ++i) {
      if (before[i] != after[i]) {
        ADD_FAILURE() << relative << ": the model differs after the rewrite\n  before: " << before[i]
                      << "\n  after:  " << after[i];
        break;
      }
    }

    fs::create_directories(dir.File("conv"));
    const std::string rewritten = dir.File("conv/" + path.filename().string());
    SaveTextFile(FromUtf8(rewritten), rewrite.text, encoding);
    EXPECT_EQ(Compile(rewritten, unitDir, dir.File("conv-out"), &out), 0)
        << relative << ": the unit with rendered declarations does not compile:\n"
        << out;
    std::cout << "[ render ] " << relative << ": " << rewrite.rendered << " headers rendered, " << rewrite.refused
              << " refused (compiler directives), " << rewrite.bad << " bad-format left\n";
  }
  // The sample is what it claims to be.
  EXPECT_GE(rendered, 1000);
  EXPECT_GE(refused, 20);
  EXPECT_EQ(changed, static_cast<int>(std::size(kUnits)));
}

}  // namespace
}  // namespace qor
