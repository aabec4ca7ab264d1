// Routine headings of real Free Pascal units written again over their
// ranges: every directive and comment of the unit stays where it was. A
// heading that holds a directive (or a comment inside it) is refused before
// any change; one with comments after its last token keeps them.
#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <string>
#include <vector>

#include "codemodel/lex/PascalTokenizer.h"
#include "codemodel/lex/Tokenizers.h"
#include "codemodel/model/items/MemberItems.h"
#include "editing/pascal/editor/PascalHeadings.h"
#include "foundation/core/QoExceptions.h"
#include "platform/rtl/text/String.h"
#include "tests/editing/PascalEditorFixture.h"
#include "tests/support/FpcUnitSample.h"
#include "tests/support/TestSupport.h"

namespace qor {
namespace {

constexpr size_t kSampleUnits = 400;

class PascalHeadingsFpcTest : public test::PascalEditorTest {
 protected:
  // The directives and comments of the text, in order.
  static std::vector<String> DirectivesAndComments(const TStrings& lines) {
    std::vector<String> out;
    TPascalTokenizer tokenizer(lines);
    tokenizer.SetTolerateInvalid(true);
    for (TTokenKind kind = tokenizer.NextToken(); kind != TTokenKind::End; kind = tokenizer.NextToken())
      if (kind == TTokenKind::Directive || kind == TTokenKind::Comment) out.push_back(tokenizer.TokenText());
    return out;
  }
  static void CollectRoutines(TCodeItem& parent, std::vector<TProcItem*>& out) {
    for (int i = 0; i < parent.GetChildCount(); ++i) {
      TCodeItem* child = parent.GetChild(i);
      if (auto* proc = dynamic_cast<TProcItem*>(child); proc != nullptr && proc->LineNr() >= 0 && !proc->GetBadFormat())
        out.push_back(proc);
      CollectRoutines(*child, out);
    }
  }
  static bool HoldsDirective(const TStrings& lines, int first, int last) {
    TStringList heading;
    for (int i = first; i <= last && i < lines.Count(); ++i) heading.Add(lines.Get(i));
    TPascalTokenizer tokenizer(heading);
    tokenizer.SetTolerateInvalid(true);
    for (TTokenKind kind = tokenizer.NextToken(); kind != TTokenKind::End; kind = tokenizer.NextToken())
      if (kind == TTokenKind::Directive) return true;
    return false;
  }
};

TEST_F(PascalHeadingsFpcTest, HeadingsWrittenAgainKeepEveryDirectiveAndComment) {
  std::vector<std::string> candidates;
  if (const std::string missing = test::FpcSampleMissing(candidates); !missing.empty()) QOR_SKIP_MISSING() << missing;
  size_t units = 0;
  size_t rewritten = 0;
  size_t refusedWithDirective = 0;
  size_t keptTrailing = 0;
  for (size_t next = 0; next < candidates.size() && units < kSampleUnits; ++next) {
    String text;
    if (!test::ReadSampleUnit(candidates[next], text)) continue;
    ++units;
    SCOPED_TRACE(candidates[next]);
    Load(text);
    const std::vector<String> before = DirectivesAndComments(strings_);
    std::vector<TProcItem*> routines;
    CollectRoutines(*model_, routines);
    // The last first: a heading written again moves the lines below it only.
    std::stable_sort(routines.begin(), routines.end(),
                     [](const TProcItem* a, const TProcItem* b) { return a->LineNr() > b->LineNr(); });
    for (TProcItem* proc : routines) {
      const int first = proc->LineNr();
      const int last = std::max(proc->GetHeaderLastLine(), first);
      if (last >= strings_.Count()) continue;
      const bool directive = HoldsDirective(strings_, first, last);
      const THeadingRewrite heading = HeadingRewrite(*editor_, *proc);
      const String& refusal = heading.Refusal;
      const String& tail = heading.Tail;
      // A directive is never written over.
      EXPECT_TRUE(!directive || !refusal.empty()) << "line " << first + 1;
      if (!refusal.empty()) {
        const int count = strings_.Count();
        const String firstLine = strings_.Get(first);
        EXPECT_EQ(Message([&] { editor_->UpdateDeclaration(*proc); }), ToUtf8(refusal));
        EXPECT_EQ(strings_.Count(), count);
        EXPECT_EQ(strings_.Get(first), firstLine);
        refusedWithDirective += directive ? 1 : 0;
        continue;
      }
      const std::string outcome = Message([&] { editor_->UpdateDeclaration(*proc); });
      if (outcome != "<none>") continue;  // a heading the editor cannot write says so; nothing changed
      ++rewritten;
      if (!tail.empty()) {
        ++keptTrailing;
        EXPECT_TRUE(strings_.Get(proc->GetHeaderLastLine()).ends_with(tail)) << "line " << first + 1;
      }
    }
    EXPECT_EQ(DirectivesAndComments(strings_), before);
    if (HasFailure()) return;
  }
  ASSERT_GT(units, 0u);
  std::cout << units << " units, " << rewritten << " headings written again (" << keptTrailing
            << " with trailing comments), " << refusedWithDirective << " with directives refused\n";
  EXPECT_GT(rewritten, 0u);
  EXPECT_GT(keptTrailing, 0u);
  EXPECT_GT(refusedWithDirective, 0u);
}

}  // namespace
}  // namespace qor
