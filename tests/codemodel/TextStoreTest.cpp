#include "codemodel/model/TextStore.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "codemodel/model/ClassItems.h"
#include "codemodel/model/MemberItems.h"
#include "codemodel/model/ModuleItem.h"
#include "platform/rtl/SysUtils.h"
#include "tests/codemodel/PascalParserFixture.h"

namespace qor::test {
namespace {

String Numbered(const Char* stem, int n) { return stem + IntToStr(n); }

TEST(TextStoreTest, TextsOverManyChunksStayWholeAndAResetFillsTheSameRoomAgain) {
  TTextStore store;
  std::vector<String> texts;
  for (int i = 0; i < 3000; ++i) texts.push_back(Numbered(u"const Name: string; Value", i));
  // One text longer than any chunk, and an empty one.
  texts.push_back(String(TTextStore::kMaxChunkChars * 2 + 7, u'x'));
  texts.push_back(String());
  std::vector<StringView> stored;
  for (const String& text : texts) stored.push_back(store.Add(text));
  // Read back once all are in: no text overwrote another.
  size_t total = 0;
  for (size_t i = 0; i < texts.size(); ++i) {
    ASSERT_EQ(String(stored[i]), texts[i]) << i;
    if (!texts[i].empty()) {
      EXPECT_NE(static_cast<const void*>(stored[i].data()), texts[i].data());
    }
    total += texts[i].size();
  }
  EXPECT_EQ(store.Used(), total);
  const size_t capacity = store.Capacity();
  EXPECT_GE(capacity, total);

  store.Reset();
  EXPECT_EQ(store.Used(), 0u);
  if (QOR_ITEM_POOL) {
    // The first chunks are kept and filled again from their start.
    EXPECT_LE(store.Capacity(), TTextStore::kKeptChars);
    EXPECT_GT(store.Capacity(), 0u);
    const size_t kept = store.Capacity();
    EXPECT_EQ(store.Add(texts[0]).data(), stored[0].data());
    for (size_t i = 1; i < 100; ++i) store.Add(texts[i]);
    EXPECT_EQ(store.Capacity(), kept);
  } else {
    // Under AddressSanitizer the chunks are freed, so that a stale view is
    // reported.
    EXPECT_EQ(store.Capacity(), 0u);
  }
  const StringView again = store.Add(u"A: Integer");
  EXPECT_EQ(again, u"A: Integer");
}

TEST(TextStoreTest, ItemTextsCopyOnlyWhatTheyOwn) {
  TTextStore store;
  TItemText text;
  EXPECT_TRUE(text.Empty());
  text.SetStored(store, u"A: Integer");
  EXPECT_TRUE(text.InStore());
  EXPECT_EQ(text.View(), u"A: Integer");
  text.LeaveStore();
  EXPECT_FALSE(text.InStore());
  store.Reset();
  store.Add(u"B: Cardinal");
  EXPECT_EQ(text.View(), u"A: Integer");
  // A text of its own set from itself.
  text.SetOwn(text.View().substr(3));
  EXPECT_EQ(text.View(), u"Integer");
  text.SetOwn(StringView());
  EXPECT_TRUE(text.Empty());
  EXPECT_FALSE(text.InStore());
}

// Items that leave a parsed module, or copy from it, keep their texts when
// the module is parsed again: the new texts, of the same lengths in the
// same order, fill the store's room where the old ones were.
class ModuleTextsTest : public PascalParserTest {
 protected:
  static String UnitText(const Char* a, const Char* b, const Char* c) {
    return String(u"unit U;\ninterface\ntype\n  TThing = class\n    procedure M(") + a + u");\n  end;\nprocedure P(" +
           b + u");\nprocedure Q(" + c +
           u");\nimplementation\nprocedure TThing.M;\nbegin\nend;\nprocedure P;\nbegin\nend;\n"
           u"procedure Q;\nbegin\nend;\nend.\n";
  }
  void ParseAgain() {
    explorer_->ExploreText(nullptr, UnitText(u"Z: Cardinal", u"const T: Boolean; var W", u"X, Y: Double"));
  }
  TProcItem* Routine(StringView name) { return Find<TProcItem>(name); }
};

TEST_F(ModuleTextsTest, ItemsThatLeaveOrCopyTheModuleKeepTheirTexts) {
  struct Case {
    const char* what;
    // Takes what must outlive the next parse; answers the routine to check.
    std::function<TProcItem*(std::vector<std::unique_ptr<TCodeItem>>&)> take;
    const Char* params;
  };
  const std::vector<Case> cases = {
      {"RemoveChild of a routine",
       [this](auto& kept) {
         TProcItem* p = Routine(u"P");
         kept.push_back(p->Parent()->RemoveChild(p));
         return p;
       },
       u"const S: Integer; var V"},
      {"Detach of the class above a method",
       [this](auto& kept) {
         TCodeItem* type = Find(u"TThing", TCodeItems{ckClass});
         kept.push_back(type->Detach());
         TCodeItem::TCodeItemList methods;
         type->GetItemsByName(u"M", methods, kAllKinds, true);
         return methods.empty() ? nullptr : dynamic_cast<TProcItem*>(methods.front());
       },
       u"A: Integer"},
      {"SetParent into another module",
       [this](auto& kept) {
         kept.push_back(std::make_unique<TModuleItem>());
         TProcItem* q = Routine(u"Q");
         q->SetParent(kept.back().get());
         return q;
       },
       u"L, R: Double"},
      {"AssignDeclaration into a parentless routine",
       [this](auto& kept) {
         auto copy = std::make_unique<TProcItem>();
         copy->AssignDeclaration(*Routine(u"P"));
         kept.push_back(std::move(copy));
         return static_cast<TProcItem*>(kept.back().get());
       },
       u"const S: Integer; var V"},
      {"Assign into a routine of another module",
       [this](auto& kept) {
         kept.push_back(std::make_unique<TModuleItem>());
         auto* copy = new TProcItem(kept.back().get());
         copy->Assign(*Routine(u"Q"));
         return copy;
       },
       u"L, R: Double"},
  };
  for (const Case& c : cases) {
    Parse(UnitText(u"A: Integer", u"const S: Integer; var V", u"L, R: Double"));
    ASSERT_GT(Model().TextStore().Used(), 0u) << c.what;
    std::vector<std::unique_ptr<TCodeItem>> kept;
    TProcItem* routine = c.take(kept);
    ASSERT_NE(routine, nullptr) << c.what;
    ParseAgain();
    // The module holds the new texts where the old ones were...
    EXPECT_EQ(Routine(u"Q")->Parameters(), u"X, Y: Double") << c.what;
    // ...and the item that left or copied still has its own.
    EXPECT_EQ(String(routine->Parameters()), c.params) << c.what;
  }
}

TEST_F(ModuleTextsTest, AnItemMovedInsideItsModuleKeepsItsStoredText) {
  TModuleItem& module = Parse(UnitText(u"A: Integer", u"const S: Integer; var V", u"L, R: Double"));
  const size_t used = module.TextStore().Used();
  TProcItem* p = Routine(u"P");
  const StringView before = p->Parameters();
  p->SetParent(Find(u"TThing", TCodeItems{ckClass}));
  EXPECT_EQ(p->Parameters().data(), before.data());
  EXPECT_EQ(p->Parameters(), u"const S: Integer; var V");
  EXPECT_EQ(module.TextStore().Used(), used);
}

TEST_F(ModuleTextsTest, EditsAndParentlessRoutinesDoNotGrowTheStore) {
  TModuleItem& module = Parse(UnitText(u"A: Integer", u"const S: Integer; var V", u"L, R: Double"));
  const size_t used = module.TextStore().Used();
  const size_t capacity = module.TextStore().Capacity();
  TProcItem* p = Routine(u"P");
  for (int i = 0; i < 5000; ++i) p->SetParameters(Numbered(u"const Edited: string; Count", i));
  EXPECT_EQ(p->Parameters(), u"const Edited: string; Count4999");
  TProcItem loose;
  loose.SetParsedParameters(u"A: Integer");
  EXPECT_EQ(module.TextStore().Used(), used);
  EXPECT_EQ(module.TextStore().Capacity(), capacity);
  // The edited routine's text is its own: the next parse leaves it.
  std::unique_ptr<TCodeItem> kept = p->Detach();
  ParseAgain();
  EXPECT_EQ(p->Parameters(), u"const Edited: string; Count4999");
  EXPECT_EQ(loose.Parameters(), u"A: Integer");
  // A routine whose text was edited in the module is freed with it.
  Routine(u"Q")->SetParameters(u"E: Extended");
  ParseAgain();
  EXPECT_EQ(Routine(u"Q")->Parameters(), u"X, Y: Double");
}

}  // namespace
}  // namespace qor::test
