#include "codemodel/model/storage/TextStore.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "codemodel/model/items/ClassItems.h"
#include "codemodel/model/items/MemberItems.h"
#include "codemodel/model/items/ModuleItem.h"
#include "platform/rtl/system/SysUtils.h"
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
         auto* copy = kept.back()->template Add<TProcItem>();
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

// The names a parse reads lie in the module's store too. An item that is
// renamed, leaves the module or copies from it keeps its name when the
// module is parsed again; the new names, of the same lengths in the same
// order, fill the room where the old ones were (and under AddressSanitizer
// a reset store frees its chunks, so a name left there is reported).
class ModuleNamesTest : public PascalParserTest {
 protected:
  // The names of the second parse have the lengths of the first's.
  static String UnitText(bool again) {
    const auto pick = [again](const Char* first, const Char* second) { return String(again ? second : first); };
    return u"unit " + pick(u"FirstUnitName", u"OtherUnitName") + u";\ninterface\ntype\n  " +
           pick(u"TLongClassName", u"TWideClassName") + u" = class\n    " +
           pick(u"FirstField, SecondField", u"OtherField, ThirdsField") + u": Integer;\n    procedure " +
           pick(u"LongMethodName", u"WideMethodName") + u";\n    property " +
           pick(u"LongPropertyName", u"WidePropertyName") + u": Integer read FirstField;\n  end;\nprocedure " +
           pick(u"LongRoutineName", u"WideRoutineName") + u"(A: Integer);\nfunction " +
           pick(u"LongFunctionName", u"WideFunctionName") + u": Boolean;\nimplementation\nprocedure " +
           pick(u"TLongClassName", u"TWideClassName") + u"." + pick(u"LongMethodName", u"WideMethodName") +
           u";\nbegin\nend;\nend.\n";
  }
  TCodeItem* Named(StringView name) { return Find(name); }
};

TEST_F(ModuleNamesTest, NamesOfItemsThatLeaveOrCopyTheModuleOutliveItsClearing) {
  struct Case {
    const char* what;
    // Takes what must outlive the next parse; answers the item to check.
    std::function<TCodeItem*(std::vector<std::unique_ptr<TCodeItem>>&)> take;
    const Char* name;
  };
  const std::vector<Case> cases = {
      {"RemoveChild of a routine",
       [this](auto& kept) {
         TCodeItem* routine = Named(u"LongRoutineName");
         kept.push_back(routine->Parent()->RemoveChild(routine));
         return routine;
       },
       u"LongRoutineName"},
      {"Detach of the class above a field",
       [this](auto& kept) {
         TCodeItem* type = Find(u"TLongClassName", TCodeItems{ckClass});
         kept.push_back(type->Detach());
         return type->FindChild(u"FirstField, SecondField");
       },
       u"FirstField, SecondField"},
      {"SetParent of a property into another module",
       [this](auto& kept) {
         kept.push_back(std::make_unique<TModuleItem>());
         TCodeItem* property = Named(u"LongPropertyName");
         property->SetParent(kept.back().get());
         return property;
       },
       u"LongPropertyName"},
      {"SetParent inside the module, then RemoveChild",
       [this](auto& kept) {
         TCodeItem* function = Named(u"LongFunctionName");
         TCodeItem* type = Find(u"TLongClassName", TCodeItems{ckClass});
         function->SetParent(type);
         kept.push_back(type->RemoveChild(function));
         return function;
       },
       u"LongFunctionName"},
      {"SetName, then Detach",
       [this](auto& kept) {
         TCodeItem* routine = Named(u"LongRoutineName");
         routine->SetName(String(routine->Name()) + u"Renamed");
         kept.push_back(routine->Detach());
         return routine;
       },
       u"LongRoutineNameRenamed"},
      {"AssignDeclaration into a parentless routine",
       [this](auto& kept) {
         auto copy = std::make_unique<TProcItem>();
         copy->AssignDeclaration(*Named(u"LongFunctionName"));
         kept.push_back(std::move(copy));
         return kept.back().get();
       },
       u"LongFunctionName"},
      {"Assign into a method of another module",
       [this](auto& kept) {
         kept.push_back(std::make_unique<TModuleItem>());
         auto* copy = kept.back()->template Add<TMethodItem>();
         copy->Assign(*Named(u"LongMethodName"));
         return copy;
       },
       u"LongMethodName"},
  };
  for (const Case& c : cases) {
    TModuleItem& module = Parse(UnitText(false));
    ASSERT_EQ(module.Name(), u"FirstUnitName") << c.what;
    std::vector<std::unique_ptr<TCodeItem>> kept;
    TCodeItem* item = c.take(kept);
    ASSERT_NE(item, nullptr) << c.what;
    explorer_->ExploreText(nullptr, UnitText(true));
    // The module holds the new names where the old ones were...
    EXPECT_EQ(module.Name(), u"OtherUnitName") << c.what;
    ASSERT_NE(Named(u"WideRoutineName"), nullptr) << c.what;
    EXPECT_NE(Named(u"OtherField, ThirdsField"), nullptr) << c.what;
    EXPECT_EQ(Named(u"LongRoutineName"), nullptr) << c.what;
    // ...and the item that left or copied still has its own.
    EXPECT_EQ(String(item->Name()), c.name) << c.what;
    for (const auto& owner : kept) {
      // A kept subtree reads every name it holds.
      TCodeItem::TCodeItemList all;
      owner->GetItems(all, kAllKinds, true);
      for (const TCodeItem* below : all) EXPECT_FALSE(below->Name().empty()) << c.what;
    }
  }
}

TEST_F(ModuleNamesTest, AModuleKeepsItsOwnNameThroughClearAndRenamesDoNotGrowTheStore) {
  TModuleItem& module = Parse(UnitText(false));
  TCodeItem* routine = Named(u"LongRoutineName");
  TCodeItem* type = Find(u"TLongClassName", TCodeItems{ckClass});
  const size_t used = module.TextStore().Used();
  const StringView before = routine->Name();
  // Moved inside its module, an item keeps the view of its stored name.
  routine->SetParent(type);
  EXPECT_EQ(routine->Name().data(), before.data());
  for (int i = 0; i < 1000; ++i) routine->SetName(Numbered(u"RenamedRoutine", i));
  EXPECT_EQ(routine->Name(), u"RenamedRoutine999");
  EXPECT_EQ(module.TextStore().Used(), used);
  // A parentless item takes a name of its own, even as a parse sets it.
  TProcItem loose;
  loose.SetParsedName(u"LooseRoutine");
  EXPECT_EQ(module.TextStore().Used(), used);
  // The module's own name is never in its own store: it stays readable
  // after the store is reset.
  module.Clear();
  EXPECT_EQ(module.TextStore().Used(), 0u);
  EXPECT_EQ(module.Name(), u"FirstUnitName");
  EXPECT_EQ(loose.Name(), u"LooseRoutine");
}

// The other texts a parse keeps in the module's store (external specs, the
// base classes of method implementations, result, field and property types)
// leave with their items as the parameter lists do; the module's next parse
// and its end leave them whole.
class ModuleOtherTextsTest : public PascalParserTest {
 protected:
  // The texts of parse n (0 or 1) have the same lengths as those of the other.
  static String UnitText(int n) {
    const String cls = n == 0 ? u"TFirstThing" : u"TOtherThing";
    const String type = n == 0 ? u"TFirstType" : u"TOtherType";
    const String lib = n == 0 ? u"first" : u"other";
    return u"unit U;\ninterface\ntype\n  " + cls + u" = class\n    FValue: " + type + u";\n    function M: " + type +
           u";\n    property Value: " + type + u" read FValue;\n  end;\nfunction E(X: Integer): " + type +
           u"; external '" + lib + u".dll' name 'E" + lib + u"';\nimplementation\nfunction " + cls + u".M: " + type +
           u";\nbegin\nend;\nend.\n";
  }
  static StringView TypeText(const TCodeItem* item) {
    const auto* member = dynamic_cast<const TMemberItem*>(item);
    return member != nullptr ? member->DataNameField() : StringView(u"(no member)");
  }
  static const TCodeItem* Child(const TCodeItem& parent, StringView name) {
    TCodeItem::TCodeItemList items;
    parent.GetItemsByName(name, items, kAllKinds, true);
    return items.empty() ? nullptr : items.front();
  }
};

TEST_F(ModuleOtherTextsTest, ItemsThatLeaveOrCopyTheModuleKeepTheirStoredTexts) {
  struct Case {
    const char* what;
    // Takes what must outlive the module's texts; answers the check of the
    // texts taken.
    std::function<std::function<void()>(std::vector<std::unique_ptr<TCodeItem>>&)> take;
  };
  const std::vector<Case> cases = {
      {"RemoveChild of an external routine",
       [this](auto& kept) -> std::function<void()> {
         auto* e = Find<TProcItem>(u"E");
         if (e == nullptr) return [] { FAIL() << "no routine E"; };
         kept.push_back(e->Parent()->RemoveChild(e));
         return [e] {
           EXPECT_EQ(e->ExternalSpec(), u"'first.dll' name 'Efirst'");
           EXPECT_EQ(e->DataNameField(), u"TFirstType");
         };
       }},
      {"Detach of a method implementation",
       [this](auto& kept) -> std::function<void()> {
         auto* impl = Find<TMethodImplItem>(u"M", TCodeItems{ckMethodImpl});
         if (impl == nullptr) return [] { FAIL() << "no implementation M"; };
         kept.push_back(impl->Detach());
         return [impl] {
           EXPECT_EQ(impl->BaseClass(), u"TFirstThing");
           EXPECT_EQ(impl->RefBaseClass(), u"TFirstThing");
           EXPECT_EQ(impl->GetLookupName(), u"TFirstThing.M");
           EXPECT_EQ(impl->DataNameField(), u"TFirstType");
         };
       }},
      {"SetParent of the class into another module",
       [this](auto& kept) -> std::function<void()> {
         TCodeItem* cls = Find(u"TFirstThing", TCodeItems{ckClass});
         if (cls == nullptr) return [] { FAIL() << "no class"; };
         kept.push_back(std::make_unique<TModuleItem>());
         cls->SetParent(kept.back().get());
         return [cls] {
           EXPECT_EQ(TypeText(Child(*cls, u"FValue")), u"TFirstType");
           EXPECT_EQ(TypeText(Child(*cls, u"M")), u"TFirstType");
           EXPECT_EQ(TypeText(Child(*cls, u"Value")), u"TFirstType");
         };
       }},
      {"Assign and AssignDeclaration into items outside the module",
       [this](auto& kept) -> std::function<void()> {
         auto* e = Find<TProcItem>(u"E");
         auto* impl = Find<TMethodImplItem>(u"M", TCodeItems{ckMethodImpl});
         if (e == nullptr || impl == nullptr) return [] { FAIL() << "no routines"; };
         kept.push_back(std::make_unique<TModuleItem>());
         auto* implCopy = kept.back()->template Add<TMethodImplItem>();
         implCopy->Assign(*impl);
         auto declCopy = std::make_unique<TProcData>();
         declCopy->AssignDeclaration(*e);
         TProcItem* decl = declCopy.get();
         kept.push_back(std::move(declCopy));
         return [implCopy, decl] {
           EXPECT_EQ(implCopy->BaseClass(), u"TFirstThing");
           EXPECT_EQ(implCopy->DataNameField(), u"TFirstType");
           EXPECT_EQ(decl->ExternalSpec(), u"'first.dll' name 'Efirst'");
           EXPECT_EQ(decl->DataNameField(), u"TFirstType");
         };
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Parse(UnitText(0));
    ASSERT_GT(Model().TextStore().Used(), 0u);
    std::vector<std::unique_ptr<TCodeItem>> kept;
    const std::function<void()> check = c.take(kept);
    check();
    explorer_->ExploreText(nullptr, UnitText(1));
    // The module holds the new texts where the old ones were...
    ASSERT_NE(Find<TProcItem>(u"E"), nullptr);
    EXPECT_EQ(Find<TProcItem>(u"E")->ExternalSpec(), u"'other.dll' name 'Eother'");
    ASSERT_NE(Find<TMethodImplItem>(u"M", TCodeItems{ckMethodImpl}), nullptr);
    EXPECT_EQ(Find<TMethodImplItem>(u"M", TCodeItems{ckMethodImpl})->BaseClass(), u"TOtherThing");
    // ...and what left or copied still has its own, after the module's end
    // too.
    check();
    explorer_.reset();
    check();
  }
}

// A stored text set again, or emptied, in an item of the module stays right
// until the module is parsed again; the other texts of the item stay where
// they are.
TEST_F(ModuleOtherTextsTest, StoredTextsSetAgainInTheModule) {
  Parse(UnitText(0));
  auto* e = Find<TProcItem>(u"E");
  auto* impl = Find<TMethodImplItem>(u"M", TCodeItems{ckMethodImpl});
  ASSERT_NE(e, nullptr);
  ASSERT_NE(impl, nullptr);
  e->SetDeprecatedText(u"use F instead of this routine");
  const StringView spec = e->ExternalSpec();
  const String& deprecated = e->DeprecatedText();
  e->SetExternalSpec(u"'edited.dll'");
  EXPECT_EQ(e->ExternalSpec(), u"'edited.dll'");
  EXPECT_EQ(&e->DeprecatedText(), &deprecated);
  EXPECT_NE(e->ExternalSpec().data(), spec.data());
  e->SetDataName(u"TEditedResultType");
  impl->SetBaseClass(u"TEditedClassName");
  EXPECT_EQ(impl->BaseClass(), u"TEditedClassName");
  // RefBaseClass kept the parsed text.
  EXPECT_EQ(impl->RefBaseClass(), u"TFirstThing");
  std::unique_ptr<TCodeItem> keptE = e->Parent()->RemoveChild(e);
  std::unique_ptr<TCodeItem> keptImpl = impl->Detach();
  explorer_.reset();
  EXPECT_EQ(e->ExternalSpec(), u"'edited.dll'");
  EXPECT_EQ(e->DataNameField(), u"TEditedResultType");
  EXPECT_EQ(e->DeprecatedText(), u"use F instead of this routine");
  EXPECT_EQ(impl->BaseClass(), u"TEditedClassName");
  EXPECT_EQ(impl->RefBaseClass(), u"TFirstThing");
  e->SetExternalSpec(StringView());
  EXPECT_TRUE(e->ExternalSpec().empty());
}

// The texts of the types a parse keeps as text lie in the module's store as
// well: scanned in place, read token by token, forward classes and class
// references. They leave with their items, and copies take texts of their
// own.
class ModuleTypeTextsTest : public PascalParserTest {
 protected:
  // The texts of parse n (0 or 1) have the same lengths as those of the other.
  static String UnitText(int n) {
    const String type = n == 0 ? u"Integer" : u"Boolean";
    const String element = n == 0 ? u"Byte" : u"Word";
    const String keyword = n == 0 ? u"class" : u"CLASS";
    const String target = n == 0 ? u"TFwd" : u"TXyz";
    return u"unit U;\ninterface\ntype\n  TAlias = type " + type + u";\n  TBytes = array [0..3] of\n    " + element +
           u";\n  TFwd = " + keyword + u";\n  TRef = class of " + target +
           u";\n  TFwd = class\n  end;\n  TXyz = class\n  end;\nimplementation\nend.\n";
  }
  TUnhandledTypeItem* Type(StringView name) const {
    return Find<TUnhandledTypeItem>(name, TCodeItems{ckUnhandledType});
  }
};

TEST_F(ModuleTypeTextsTest, TypeTextsOfItemsThatLeaveOrCopyTheModuleOutliveItsClearing) {
  struct Case {
    const char* what;
    const Char* type;
    // Takes the item named type, or a copy of it, out of reach of the
    // module's clearing; answers what to check.
    std::function<const TUnhandledTypeItem*(TUnhandledTypeItem&, std::vector<std::unique_ptr<TCodeItem>>&)> take;
  };
  const std::vector<Case> cases = {
      {"RemoveChild of a type scanned in place", u"TAlias",
       [](TUnhandledTypeItem& item, auto& kept) {
         kept.push_back(item.Parent()->RemoveChild(&item));
         return &item;
       }},
      {"Detach of a type read token by token", u"TBytes",
       [](TUnhandledTypeItem& item, auto& kept) {
         kept.push_back(item.Detach());
         return &item;
       }},
      {"SetParent of a forward class into another module", u"TFwd",
       [](TUnhandledTypeItem& item, auto& kept) {
         kept.push_back(std::make_unique<TModuleItem>());
         item.SetParent(kept.back().get());
         return &item;
       }},
      {"AssignDeclaration of a class reference into a parentless item", u"TRef",
       [](TUnhandledTypeItem& item, auto& kept) {
         auto copy = std::make_unique<TUnhandledTypeItem>();
         copy->AssignDeclaration(item);
         kept.push_back(std::move(copy));
         return static_cast<const TUnhandledTypeItem*>(kept.back().get());
       }},
      {"Assign into an item of another module", u"TBytes",
       [](TUnhandledTypeItem& item, auto& kept) {
         kept.push_back(std::make_unique<TModuleItem>());
         auto* copy = kept.back()->template Add<TUnhandledTypeItem>();
         copy->Assign(item);
         return copy;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Parse(UnitText(0));
    TUnhandledTypeItem* item = Type(c.type);
    ASSERT_NE(item, nullptr);
    const String text(item->TypeText());
    ASSERT_FALSE(text.empty());
    EXPECT_GT(Model().TextStore().Used(), 0u);
    std::vector<std::unique_ptr<TCodeItem>> kept;
    const TUnhandledTypeItem* taken = c.take(*item, kept);
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(taken->TypeText(), text);
    explorer_->ExploreText(nullptr, UnitText(1));
    // The module holds the new texts, in the room the old ones had...
    const TUnhandledTypeItem* again = Type(c.type);
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again, taken);
    EXPECT_NE(again->TypeText(), text);
    EXPECT_EQ(again->TypeText().size(), text.size());
    // ...and what left or copied still has its own, after the module's end
    // too.
    EXPECT_EQ(taken->TypeText(), text);
    EXPECT_EQ(taken->GetDeclaration(), text);
    explorer_.reset();
    EXPECT_EQ(taken->TypeText(), text);
  }
}

// A property's accessor names lie in the module's store too, read in place
// or token by token; a property that becomes an event (by its type) takes
// them with it.
class ModulePropertySpecsTest : public PascalParserTest {
 protected:
  // The names of parse n (0 or 1) have the same lengths as those of the other.
  static String UnitText(int n) {
    const String value = n == 0 ? u"Value" : u"Count";
    const String item = n == 0 ? u"Item" : u"Elem";
    const String change = n == 0 ? u"Change" : u"Update";
    return u"unit U;\ninterface\nuses Classes;\ntype\n  TThing = class\n    property Value: Integer read F" + value +
           u" write Set" + value + u";\n    property Item[I: Integer]: string read Get" + item + u"\n      write Set" +
           item + u";\n    property OnChange: TNotifyEvent read FOn" + change + u" write FOn" + change +
           u";\n  end;\nimplementation\nend.\n";
  }
  TPropertyItem* Property(StringView name) const { return Find<TPropertyItem>(name); }
};

TEST_F(ModulePropertySpecsTest, AccessorNamesOfItemsThatLeaveOrCopyTheModuleOutliveItsClearing) {
  struct Case {
    const char* what;
    const Char* property;
    // Takes the property, or a copy of it, out of reach of the module's
    // clearing; answers what to check.
    std::function<const TPropertyItem*(TPropertyItem&, std::vector<std::unique_ptr<TCodeItem>>&)> take;
  };
  const std::vector<Case> cases = {
      {"RemoveChild of a property read in place", u"Value",
       [](TPropertyItem& item, auto& kept) {
         kept.push_back(item.Parent()->RemoveChild(&item));
         return &item;
       }},
      {"Detach of the class above a property read token by token", u"Item",
       [](TPropertyItem& item, auto& kept) {
         kept.push_back(item.Parent()->Detach());
         return &item;
       }},
      {"SetParent of an event into another module", u"OnChange",
       [](TPropertyItem& item, auto& kept) {
         kept.push_back(std::make_unique<TModuleItem>());
         item.SetParent(kept.back().get());
         return &item;
       }},
      {"AssignDeclaration into a parentless property", u"Item",
       [](TPropertyItem& item, auto& kept) {
         auto copy = std::make_unique<TPropertyItem>();
         copy->AssignDeclaration(item);
         kept.push_back(std::move(copy));
         return static_cast<const TPropertyItem*>(kept.back().get());
       }},
      {"Assign into a property of another module", u"Value",
       [](TPropertyItem& item, auto& kept) {
         kept.push_back(std::make_unique<TModuleItem>());
         auto* copy = kept.back()->template Add<TPropertyItem>();
         copy->Assign(item);
         return copy;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Parse(UnitText(0));
    TPropertyItem* item = Property(c.property);
    ASSERT_NE(item, nullptr);
    const String read = item->ReadSpec();
    const String write = item->WriteSpec();
    ASSERT_FALSE(read.empty());
    ASSERT_FALSE(write.empty());
    std::vector<std::unique_ptr<TCodeItem>> kept;
    const TPropertyItem* taken = c.take(*item, kept);
    ASSERT_NE(taken, nullptr);
    explorer_->ExploreText(nullptr, UnitText(1));
    // The module holds the new names...
    const TPropertyItem* again = Property(c.property);
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again, taken);
    EXPECT_NE(again->ReadSpecView(), read);
    EXPECT_EQ(again->ReadSpecView().size(), read.size());
    // ...and what left or copied still has its own, after the module's end
    // too.
    EXPECT_EQ(taken->ReadSpecView(), read);
    EXPECT_EQ(taken->WriteSpecView(), write);
    explorer_.reset();
    EXPECT_EQ(taken->ReadSpec(), read);
    EXPECT_EQ(taken->WriteSpec(), write);
  }
}

// Accessor names set by an editor are the item's own: they outlive the
// module's clearing, and setting them does not grow the store.
TEST_F(ModulePropertySpecsTest, EditedAccessorNamesAreTheItemsOwn) {
  TModuleItem& module = Parse(UnitText(0));
  TPropertyItem* value = Property(u"Value");
  ASSERT_NE(value, nullptr);
  EXPECT_EQ(value->ReadSpecView(), u"FValue");
  EXPECT_EQ(value->WriteSpecView(), u"SetValue");
  const size_t used = module.TextStore().Used();
  for (int i = 0; i < 1000; ++i) value->SetWriteSpec(Numbered(u"SetEditedValue", i));
  value->SetReadSpec(value->ReadSpecView().substr(1));
  EXPECT_EQ(module.TextStore().Used(), used);
  EXPECT_EQ(value->ReadSpec(), u"Value");
  EXPECT_EQ(value->WriteSpec(), u"SetEditedValue999");
  std::unique_ptr<TCodeItem> kept = value->Detach();
  explorer_->ExploreText(nullptr, UnitText(1));
  explorer_.reset();
  EXPECT_EQ(value->ReadSpec(), u"Value");
  EXPECT_EQ(value->WriteSpec(), u"SetEditedValue999");
}

// The units and the list text of a parsed uses clause leave with the clause
// as the other stored texts do; each parse of the module gives the texts of
// its own clauses (both parses have texts of the same lengths).
class UsesClauseTextsTest : public PascalParserTest {
 protected:
  static String UnitText(int n) {
    const String a = n == 0 ? u"FirstA" : u"OtherA";
    const String b = n == 0 ? u"First.Unit.B" : u"Other.Unit.B";
    const String path = n == 0 ? u"src\\first.pas" : u"lib\\other.pas";
    return u"unit U;\ninterface\nuses " + a + u", " + b + u" in '" + path + u"', Short;\nimplementation\nuses " + b +
           u";\nend.\n";
  }
  // The first uses clause of the model.
  TUsesClause* FirstClause() const {
    for (int i = 0; i < Model().GetChildCount(); ++i) {
      TCodeItem* item = Model().GetChild(i);
      for (int j = 0; j < item->GetChildCount(); ++j) {
        if (auto* clause = dynamic_cast<TUsesClause*>(item->GetChild(j))) return clause;
      }
      if (auto* clause = dynamic_cast<TUsesClause*>(item)) return clause;
    }
    return nullptr;
  }
  static std::string Texts(const TUsesClause& clause) {
    std::string text;
    for (int i = 0; i < clause.GetUnitCount(); ++i) {
      text += ToUtf8(clause.GetUnit(i)) + "|" + ToUtf8(clause.GetUnitPath(i)) + ";";
    }
    return text + " [" + ToUtf8(clause.UsesList()) + "]";
  }
};

TEST_F(UsesClauseTextsTest, AClauseThatLeavesOrCopiesTheModuleKeepsItsUnits) {
  const std::string first =
      "FirstA|;First.Unit.B|src\\first.pas;Short|; [FirstA, First.Unit.B in 'src\\first.pas', Short]";
  const std::string other =
      "OtherA|;Other.Unit.B|lib\\other.pas;Short|; [OtherA, Other.Unit.B in 'lib\\other.pas', Short]";
  struct Case {
    const char* what;
    // Takes what must outlive the module's texts; answers the clause to check.
    std::function<TUsesClause*(TUsesClause&, std::vector<std::unique_ptr<TCodeItem>>&)> take;
  };
  const std::vector<Case> cases = {
      {"RemoveChild",
       [](TUsesClause& clause, auto& kept) {
         kept.push_back(clause.Parent()->RemoveChild(&clause));
         return &clause;
       }},
      {"SetParent into another module",
       [](TUsesClause& clause, auto& kept) {
         kept.push_back(std::make_unique<TModuleItem>());
         clause.SetParent(kept.back().get());
         return &clause;
       }},
      {"AssignDeclaration into a parentless clause",
       [](TUsesClause& clause, auto& kept) {
         auto copy = std::make_unique<TUsesClause>();
         copy->AssignDeclaration(clause);
         kept.push_back(std::move(copy));
         return static_cast<TUsesClause*>(kept.back().get());
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Parse(UnitText(0));
    TUsesClause* parsed = FirstClause();
    ASSERT_NE(parsed, nullptr);
    ASSERT_EQ(Texts(*parsed), first);
    EXPECT_EQ(ToUtf8(parsed->Units().CommaText()), "FirstA,First.Unit.B,Short");
    EXPECT_EQ(parsed->Paths().Count(), 3);
    std::vector<std::unique_ptr<TCodeItem>> kept;
    TUsesClause* clause = c.take(*parsed, kept);
    EXPECT_EQ(Texts(*clause), first);
    explorer_->ExploreText(nullptr, UnitText(1));
    ASSERT_NE(FirstClause(), nullptr);
    EXPECT_EQ(Texts(*FirstClause()), other);
    EXPECT_EQ(Texts(*clause), first);
    int index = -1;
    EXPECT_TRUE(clause->IndexOfUnit(u"first.unit.b", index));
    EXPECT_EQ(index, 1);
    clause->RemoveUnit(u"FirstA");
    ASSERT_EQ(clause->Paths().Count(), 2);
    EXPECT_EQ(clause->Paths().Get(0), u"src\\first.pas");
    explorer_.reset();
    EXPECT_EQ(Texts(*clause), "First.Unit.B|src\\first.pas;Short|; [FirstA, First.Unit.B in 'src\\first.pas', Short]");
  }
}

}  // namespace
}  // namespace qor::test
