// The default sort on real Free Pascal units, checked by the sorting hints:
// every top-level class of a sample of units that compile is sorted by the
// user's Pascal sorting options (PascalDefaultSort) - the declarations
// through the member sorter, the method implementations by moving each
// method body into the place of another one - the unit still compiles with
// fpc, and the forced sorting check of the re-parsed unit reports every
// class as sorted, except exactly the classes the sort had to leave alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "codemodel/language/MemberSorting.h"
#include "codemodel/model/items/ClassItems.h"
#include "codemodel/model/items/MemberItems.h"
#include "codemodel/model/items/ModuleItem.h"
#include "corpus/PascalCorpus.h"
#include "editing/core/ModuleEditor.h"
#include "editing/sorting/MemberSorter.h"
#include "explorer/views/DisplayCache.h"
#include "explorer/views/SortingHints.h"
#include "foundation/core/QoExceptions.h"
#include "foundation/core/UserQuestions.h"
#include "platform/rtl/system/SysUtils.h"
#include "platform/rtl/text/String.h"
#include "tests/editing/CommandFixture.h"
#include "tests/editing/PascalEditorFixture.h"
#include "tests/support/FpcUnitSample.h"
#include "tests/support/TestSupport.h"

namespace qor {
namespace {

constexpr size_t kSampleUnits = test::SampleSize(100);

struct TBlock {
  int first;
  int last;
};

// A method body's lines: its prolog (the comments above it) to its end.
TBlock BlockOf(const TCodeItem& impl) {
  const int first = impl.PrologLine() >= 0 ? std::min(impl.PrologLine(), impl.LineNr()) : impl.LineNr();
  return {first, impl.GetLastLine()};
}

std::string Names(const std::vector<TCodeItem*>& list) {
  std::string text;
  for (const TCodeItem* item : list) text += (text.empty() ? "" : ", ") + ToUtf8(item->Name());
  return text;
}

class DefaultSortFpcTest : public test::CommandTest {
 protected:
  void SetUp() override {
    test::CommandTest::SetUp();
    InitSortingOptions();
  }
  void TearDown() override {
    DoneSortingOptions();
    test::CommandTest::TearDown();
  }
  // Puts the method implementations of every top-level class in the order
  // PascalDefaultSort gives: the sorted bodies take the places of the
  // bodies in source order, so the text between them stays where it is. A
  // class whose bodies have compiler directives between them is left alone
  // (moving a body across one changes what is compiled). Answers the text.
  std::vector<String> SortImplementations(std::set<std::string>& leftAlone) {
    const std::vector<String> lines = strings_.ToVector();
    struct TMove {
      TBlock slot;
      TBlock body;
    };
    std::vector<TMove> moves;
    for (TClassItem* cls : test::TopLevelClassesLastFirst(*model_, kClassLikeKinds)) {
      std::vector<TCodeItem*> implementations;
      for (TCodeItem* member : SortableMembers(*cls)) {
        auto* method = dynamic_cast<TProcItem*>(member);
        if (method != nullptr && method->Kind() == ckMethod && method->ImplRef() != nullptr &&
            method->ImplRef()->LineNr() >= 0)
          implementations.push_back(method->ImplRef());
      }
      if (implementations.size() < 2) continue;
      std::sort(implementations.begin(), implementations.end(),
                [](const TCodeItem* a, const TCodeItem* b) { return a->LineNr() < b->LineNr(); });
      std::vector<TCodeItem*> sorted = implementations;
      int flags = 0;
      std::vector<TCodeItem*> noDeclarations;
      PascalDefaultSort(*cls, noDeclarations, sorted, flags);
      if ((flags & kImplementationsSorted) == 0 || sorted == implementations) continue;
      // Between the bodies there may be other methods' bodies, but no
      // directive and no other declaration (a routine, a constant, a
      // variable a body may use).
      std::set<int> bodyLines;
      for (const TCodeItem* impl : implementations)
        for (int line = BlockOf(*impl).first; line <= BlockOf(*impl).last; ++line) bodyLines.insert(line);
      const int from = BlockOf(*implementations.front()).first;
      const int to = BlockOf(*implementations.back()).last;
      // Outside the bodies only blank lines and comments (no directive).
      bool movable = true;
      char inComment = 0;  // '{' or '(' while a block comment is open
      for (int line = from; line <= to && movable; ++line) {
        if (bodyLines.count(line) != 0) continue;
        const std::string text = ToUtf8(lines[static_cast<size_t>(line)]);
        for (size_t i = 0; i < text.size() && movable; ++i) {
          const char c = text[i];
          if (inComment == '{') {
            if (c == '}') inComment = 0;
          } else if (inComment == '(') {
            if (c == '*' && i + 1 < text.size() && text[i + 1] == ')') inComment = 0, ++i;
          } else if (c == '{') {
            if (i + 1 < text.size() && text[i + 1] == '$') movable = false;
            inComment = '{';
          } else if (c == '(' && i + 1 < text.size() && text[i + 1] == '*') {
            inComment = '(', ++i;
          } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '/') {
            break;
          } else if (c != ' ' && c != '\t') {
            movable = false;
          }
        }
      }
      if (!movable) {
        ++refusals_["implementations with other declarations or directives between them"];
        leftAlone.insert(ToUtf8(cls->Name()));
        continue;
      }
      // Slot i (the i-th body in source order) receives sorted body i.
      for (size_t i = 0; i < implementations.size(); ++i)
        moves.push_back({BlockOf(*implementations[i]), BlockOf(*sorted[i])});
    }
    // The slots of all classes are disjoint: rebuilt from the last, every
    // position above stays valid.
    std::sort(moves.begin(), moves.end(), [](const TMove& a, const TMove& b) { return a.slot.first > b.slot.first; });
    std::vector<String> result = lines;
    for (const TMove& move : moves) {
      result.erase(result.begin() + move.slot.first, result.begin() + move.slot.last + 1);
      result.insert(result.begin() + move.slot.first, lines.begin() + move.body.first,
                    lines.begin() + move.body.last + 1);
    }
    return result;
  }

  test::TempDir dir_;
  std::map<std::string, int> refusals_;
};

TEST_F(DefaultSortFpcTest, SortedUnitsCompileAndCheckAsSorted) {
  std::vector<std::string> candidates;
  if (const std::string missing = test::FpcSampleMissing(candidates); !missing.empty()) QOR_SKIP_MISSING() << missing;
  QuestionHandlerScope silent(nullptr);
  size_t units = 0;
  size_t allSorted = 0;
  size_t hintsBefore = 0;  // the check is not idle: the sources as they are get hints
  size_t sortedClasses = 0;
  std::map<std::string, int>& refusals = refusals_;
  test::SampleUnit unit;
  for (size_t next = 0; units < kSampleUnits && test::NextCompilingSampleUnit(candidates, next, dir_, unit);) {
    const std::string bytes = ToUtf8(unit.text);
    const std::string& name = unit.name;
    const std::string& includeDir = unit.includeDir;
    const std::string& folder = unit.folder;
    std::string output;
    Load(unit.text);
    ++units;
    {
      TMessagesItem before;
      TPascalSortingHintsExtractor(*model_, nullptr).Extract(before, true);
      hintsBefore += static_cast<size_t>(before.GetMsgCount());
    }

    // The classes the sort leaves alone: they may keep a hint.
    std::set<std::string> leftAlone;
    std::vector<String> withImplementations = SortImplementations(leftAlone);
    String text;
    for (const String& line : withImplementations) text += line + u"\n";
    Load(text);
    for (TClassItem* cls : test::TopLevelClassesLastFirst(*model_, kClassLikeKinds)) {
      std::vector<TCodeItem*> members = SortableMembers(*cls);
      if (members.size() < 2) continue;
      if (cls->Warnings().Contains(cwDirective)) {
        ++refusals["compiler directives (asked, answered Cancel)"];
        leftAlone.insert(ToUtf8(cls->Name()));
        continue;
      }
      std::vector<TCodeItem*> noImplementations;
      int flags = 0;
      PascalDefaultSort(*cls, members, noImplementations, flags);
      ASSERT_TRUE((flags & kDeclarationsSorted) != 0);
      TStringList sorted;
      try {
        SortClassText(TSorterKind::Pascal, *cls, members, sorted, *editor_);
      } catch (const EQoToolsException& e) {
        ++refusals[RefusalKey(e)];
        leftAlone.insert(ToUtf8(cls->Name()));
        continue;
      }
      ReplaceClassBody(*cls, sorted);
      ++sortedClasses;
    }
    const std::string sortedText = Text();
    const test::EditedUnitResult edited = test::CompileEditedUnit(folder, name, bytes, sortedText, includeDir);
    output = edited.output;
    const std::string& after = edited.ppu;
    if (!edited.notChecked.empty()) {
      ++refusals["not compiled: " + edited.notChecked];
      --units;
      continue;
    }
    EXPECT_FALSE(after.empty()) << name << " no longer compiles after the default sort\n" << output;

    // The check of the sorted unit, re-parsed.
    Load(FromUtf8(sortedText));
    TMessagesItem messages;
    TPascalSortingHintsExtractor(*model_, nullptr).Extract(messages, true);
    std::set<std::string> nested;
    TCodeItem::TCodeItemList found;
    model_->GetItems(found, kClassLikeKinds, true);
    for (TCodeItem* item : found)
      if (item->Parent() != nullptr && IsClassLikeKind(item->Parent()->Kind())) nested.insert(ToUtf8(item->Name()));
    bool expectAllSorted = true;
    for (int i = 0; i < messages.GetMsgCount(); ++i) {
      const TMessageDetails* message = messages.GetMessage(i);
      EXPECT_EQ(message->Category, kUnsortedClassesCategory);
      EXPECT_EQ(message->Severity, TMessageSeverity::Hint);
      std::string cls = ToUtf8(message->Text);
      cls = cls.substr(0, cls.find(" is not sorted"));
      if (leftAlone.count(cls) != 0 || nested.count(cls) != 0) {
        expectAllSorted = false;
        continue;
      }
      // A class the sort handled: show both orders.
      TCodeItem::TCodeItemList named;
      model_->GetItemsByName(FromUtf8(cls), named, kClassLikeKinds, true);
      std::string detail;
      for (TCodeItem* item : named) {
        std::vector<TCodeItem*> members;
        for (int c = 0; c < item->GetChildCount(); ++c)
          if (dynamic_cast<TMemberItem*>(item->GetChild(c)) != nullptr && item->GetChild(c)->LineNr() > 0)
            members.push_back(item->GetChild(c));
        std::vector<TCodeItem*> want = members;
        SortMembers(want, PascalSortingOptions()->ClassIntfSortMode(), {}, false);
        detail += "\n  source: " + Names(members) + "\n  sorted: " + Names(want);
      }
      ADD_FAILURE() << name << ": " << ToUtf8(message->Text) << " after the default sort" << detail;
    }
    if (expectAllSorted) {
      EXPECT_EQ(ToUtf8(CheckSorting(*model_, nullptr)), ToUtf8(String(kAllClassesSorted))) << name;
      ++allSorted;
    }
  }
  EXPECT_GE(units, kSampleUnits);
  EXPECT_GT(hintsBefore, 0u);
  EXPECT_GT(allSorted, 0u);
  std::string summary;
  for (const auto& [message, count] : refusals) summary += "\n  " + message + ": " + std::to_string(count);
  std::cout << units << " units, " << sortedClasses << " classes sorted, " << allSorted << " units checked all sorted ("
            << hintsBefore << " hints before the sort); left alone:" << summary << "\n";
}

}  // namespace
}  // namespace qor
