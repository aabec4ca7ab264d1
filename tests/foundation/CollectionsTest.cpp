/*
 * Checks the owning and sorted object collection, the name and value dictionary, the integer list
 * and the bit array. The collection tests centre on ownership: Item counts its living instances,
 * IntKeyed supplies the integer key and its order, and Pool holds the items that no collection
 * owns. The fixture resets the count before a test and expects zero after it, so a leak or a
 * double free shows up even when the test body passes. The other three classes are tested by
 * values, positions, error messages and growth.
 */
#include "foundation/core/Collections.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "platform/rtl/system/SysUtils.h"

namespace qor {
namespace {

// An item that counts how many of its kind are alive, so a test sees exactly
// which items a collection freed.
struct Item : TObject {
  // Shared by all items in the process, which is why the fixture sets it back before each test.
  static int alive;
  Item(int k, String t = String()) : key(k), tag(std::move(t)) { ++alive; }
  ~Item() override { --alive; }
  int key;
  String tag;
};
int Item::alive = 0;

// Keyed by the integer key, compared as numbers.
class IntKeyed : public TCollection {
 public:
  // The keys arrive as addresses of integers. Comparing instead of subtracting keeps the sign
  // right for far-apart values, where x - y could overflow.
  int Compare(TCollectionKey a, TCollectionKey b) const override {
    const int x = *static_cast<const int*>(a);
    const int y = *static_cast<const int*>(b);
    return x < y ? -1 : (x > y ? 1 : 0);
  }
  // Returns the address of the key inside the item, not a copy. It is valid only as long as the
  // item lives, and a later change of the key is seen by the next comparison.
  TCollectionKey KeyOf(const TObject* item) const override { return &static_cast<const Item*>(item)->key; }
  // The unchecked cast is correct only because these tests put nothing but Item objects into the
  // collection.
  Item* At(int i) const { return static_cast<Item*>(GetItem(i)); }
  std::vector<int> Keys() const {
    std::vector<int> keys;
    for (int i = 0; i < GetCount(); ++i) keys.push_back(At(i)->key);
    return keys;
  }
  std::vector<String> Tags() const {
    std::vector<String> tags;
    for (int i = 0; i < GetCount(); ++i) tags.push_back(At(i)->tag);
    return tags;
  }
};

class CollectionTest : public ::testing::Test {
 protected:
  // Keeps a leak in one test from making the following tests fail as well.
  void SetUp() override { Item::alive = 0; }
  // Runs after the locals of the test body are gone, so collections and pools have already freed
  // what they own. A positive count means a leak, a negative one a double free.
  void TearDown() override { EXPECT_EQ(Item::alive, 0) << "items leaked or freed twice"; }
};

// Owns every item it hands out that no collection took over.
struct Pool {
  std::vector<std::unique_ptr<Item>> items;
  // The returned pointer stays valid when the vector grows, because only the unique_ptr moves and
  // not the item.
  Item* New(int key, String tag = String()) {
    items.push_back(std::make_unique<Item>(key, std::move(tag)));
    return items.back().get();
  }
  // The collection took the item over (it owns or freed it).
  void Release(Item* item) {
    // Gives up ownership without deleting and leaves a null entry behind. The item is compared by
    // address and not read, since the collection may already have freed it. An unknown item
    // changes nothing.
    for (auto& p : items) {
      if (p.get() == item) (void)p.release();
    }
  }
};

TEST_F(CollectionTest, DuplicatesRuleOnAddAndInsert) {
  // The table crosses the four rules with sorted or unsorted and Add or Insert, 16 rows in all.
  // The last two columns say whether the duplicate raises and whether it is destroyed.
  struct Case {
    TCollectionDuplicates rule;
    bool sorted;
    bool useInsert;
    bool raises;
    bool freed;
  } cases[] = {
      {cdIgnore, false, false, false, false},     {cdIgnore, false, true, false, false},
      {cdIgnore, true, false, false, false},      {cdIgnore, true, true, false, false},
      {cdAccept, false, false, false, false},     {cdAccept, false, true, false, false},
      {cdAccept, true, false, false, false},      {cdAccept, true, true, false, false},
      {cdFreeAndRaise, false, false, true, true}, {cdFreeAndRaise, false, true, true, true},
      {cdFreeAndRaise, true, false, true, true},  {cdFreeAndRaise, true, true, true, true},
      {cdRaise, false, false, true, false},       {cdRaise, false, true, true, false},
      {cdRaise, true, false, true, false},        {cdRaise, true, true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "rule " << c.rule << " sorted " << c.sorted << " insert " << c.useInsert);
    // Declared before the collection and so destroyed after it: the collection does not own its
    // items, and they must outlive it.
    Pool pool;
    IntKeyed coll;
    // Must come before SetSorted, which leaves a collection unsorted while it is not sortable.
    coll.SetSortable(true);
    coll.SetSorted(c.sorted);
    coll.SetDuplicates(c.rule);
    coll.Add(pool.New(1, u"a"));
    coll.Add(pool.New(5, u"b"));
    int changes = 0;
    // Set only after the first two items are in, so the counter sees the duplicate alone.
    coll.OnChange = [&](TObject*) { ++changes; };
    Item* dup = pool.New(5, u"dup");
    const int aliveBefore = Item::alive;
    auto add = [&] { return c.useInsert ? coll.Insert(0, dup) : coll.Add(dup); };
    if (c.raises) {
      try {
        add();
        ADD_FAILURE() << "no exception";
      } catch (const EContainerError& e) {
        EXPECT_EQ(e.Message(), u"Container error: 0");
      }
      // A refused item leaves the content as it was and reports no change.
      EXPECT_EQ(coll.Tags(), (std::vector<String>{u"a", u"b"}));
      EXPECT_EQ(changes, 0);
    } else {
      const int index = add();
      if (c.rule == cdIgnore) {
        // Under cdIgnore the refusal shows only in the result of -1. The caller still has the item
        // and must free it.
        EXPECT_EQ(index, -1);
        EXPECT_EQ(coll.GetCount(), 2);
        EXPECT_EQ(changes, 0);
      } else {
        // Accepted: sorted collections put it before the equal item, the
        // others at the end or at the index given.
        const std::vector<String> expected = c.sorted      ? std::vector<String>{u"a", u"dup", u"b"}
                                             : c.useInsert ? std::vector<String>{u"dup", u"a", u"b"}
                                                           : std::vector<String>{u"a", u"b", u"dup"};
        EXPECT_EQ(coll.Tags(), expected);
        EXPECT_EQ(coll.At(index), dup);
        EXPECT_EQ(changes, 1);
      }
    }
    // cdFreeAndRaise destroys the refused item even though this collection does not own its items.
    EXPECT_EQ(Item::alive, aliveBefore - (c.freed ? 1 : 0));
    // The item is already gone; if the pool kept it, it would be deleted a second time.
    if (c.freed) pool.Release(dup);
    // The handler refers to the local counter, which is destroyed before the collection. Clearing
    // it keeps a late call from touching a dead variable.
    coll.OnChange = nullptr;
  }
}

TEST_F(CollectionTest, DefaultKeyIsTheItemItself) {
  Pool pool;
  TCollection coll;  // cdIgnore, default Compare and KeyOf
  Item* a = pool.New(1);
  // Has the same number as the first item, but the default key is the object's identity, so both
  // are accepted and only the same object is a duplicate.
  Item* b = pool.New(1);
  EXPECT_EQ(coll.Add(a), 0);
  EXPECT_EQ(coll.Add(a), -1);
  EXPECT_EQ(coll.Add(b), 1);
  int index = -1;
  EXPECT_TRUE(coll.FindItem(b, index));
  EXPECT_EQ(index, 1);
  EXPECT_FALSE(coll.FindItem(pool.New(1), index));
  // When nothing is found the index is the count, here 2, the place where an item would be
  // appended.
  EXPECT_EQ(index, 2);
}

TEST_F(CollectionTest, SortedCollectionKeepsKeyOrder) {
  IntKeyed coll;
  // The collection frees the items, so the tests can add new ones without keeping a pointer.
  coll.SetOwnsItems(true);
  coll.SetSortable(true);
  coll.SetSorted(true);
  coll.SetDuplicates(cdAccept);
  for (int k : {5, 1, 4, 2, 3}) coll.Add(new Item(k));
  EXPECT_EQ(coll.Keys(), (std::vector<int>{1, 2, 3, 4, 5}));
  // Insert ignores the index of a sorted collection.
  EXPECT_EQ(coll.Insert(0, new Item(6)), 5);
  EXPECT_EQ(coll.Insert(5, new Item(0)), 0);
  // An accepted duplicate goes before all the items equal to it.
  coll.Add(new Item(3, u"first"));
  // Goes in front of the item tagged first, which already stands in front of the untagged 3. The
  // run of equal keys therefore reads from the newest to the oldest.
  coll.Add(new Item(3, u"second"));
  EXPECT_EQ(coll.Keys(), (std::vector<int>{0, 1, 2, 3, 3, 3, 4, 5, 6}));
  EXPECT_EQ(coll.At(3)->tag, u"second");
  EXPECT_EQ(coll.At(4)->tag, u"first");
  int key = 3;
  int index = -1;
  // Takes the address of a bare integer, the form that Compare expects, so no item has to be built
  // for a search. Among equal keys it finds the first, at index 3.
  EXPECT_TRUE(coll.Search(&key, index));
  EXPECT_EQ(index, 3);
  key = 7;
  EXPECT_FALSE(coll.Search(&key, index));
  // A missing key gives the place where it would be inserted. 7 is larger than the nine keys
  // present, hence 9.
  EXPECT_EQ(index, 9);
}

TEST_F(CollectionTest, OnChangeFiresOncePerUpdateBracket) {
  IntKeyed coll;
  coll.SetOwnsItems(true);
  int changes = 0;
  coll.OnChange = [&](TObject* sender) {
    EXPECT_EQ(sender, &coll);
    ++changes;
  };
  coll.BeginUpdate();
  coll.Add(new Item(1));
  coll.Add(new Item(2));
  // Brackets nest: the inner EndUpdate brings the depth from 2 to 1 and stays silent, and only the
  // outer one fires.
  coll.BeginUpdate();
  coll.Add(new Item(3));
  coll.EndUpdate();
  EXPECT_EQ(changes, 0);
  coll.EndUpdate();
  EXPECT_EQ(changes, 1);
  // Also when nothing changed inside.
  coll.BeginUpdate();
  coll.EndUpdate();
  EXPECT_EQ(changes, 2);
  // Without a bracket every change fires; Clear fires once for all items.
  coll.Exchange(0, 2);
  coll.Delete(0);
  // Exchange and Delete add one call each to the 2 counted so far.
  EXPECT_EQ(changes, 4);
  coll.Clear();
  EXPECT_EQ(changes, 5);
  EXPECT_EQ(Item::alive, 0);
  // An unmatched EndUpdate changes nothing.
  coll.EndUpdate();
  // The depth stops at zero instead of going negative, so later brackets still match.
  EXPECT_EQ(coll.UpdateCount(), 0);
  EXPECT_EQ(changes, 5);
}

TEST_F(CollectionTest, RaisingHandlerLeavesTheChangeInPlace) {
  IntKeyed coll;
  coll.SetOwnsItems(true);
  coll.OnChange = [](TObject*) { throw EAbort(u"listener"); };
  // The handler runs once the item is in. Its exception reaches the caller of Add, but the
  // collection owns the item by then, so the caller must not delete it.
  EXPECT_THROW(coll.Add(new Item(1)), EAbort);
  EXPECT_EQ(coll.GetCount(), 1);
  EXPECT_EQ(coll.UpdateCount(), 0);
  // A bracket whose body raises is closed all the same, and the body's
  // exception is the one the caller sees.
  coll.OnChange = nullptr;
  // Sorting needs at least two items, or the comparison below would not be called.
  coll.Add(new Item(2));
  // The handler is set again so that both the comparison and the listener could raise. The test
  // expects the comparison's exception, not the listener's.
  coll.OnChange = [](TObject*) { throw EAbort(u"listener"); };
  EXPECT_THROW(coll.SortWith([](TObject*, TObject*) -> int { throw EConvertError(u"compare"); }), EConvertError);
  EXPECT_EQ(coll.UpdateCount(), 0);
  EXPECT_EQ(coll.GetCount(), 2);
  // The handler throws, and an exception leaving a destructor would end the program.
  coll.OnChange = nullptr;
}

TEST_F(CollectionTest, SortedAndSortableSettings) {
  IntKeyed coll;
  coll.SetOwnsItems(true);
  int stateChanges = 0;
  coll.OnStateChange = [&](TObject*) { ++stateChanges; };
  for (int k : {3, 1, 2}) coll.Add(new Item(k));
  coll.SetSorted(true);  // not Sortable: stays unsorted, but reports
  EXPECT_FALSE(coll.Sorted());
  EXPECT_EQ(coll.Keys(), (std::vector<int>{3, 1, 2}));
  EXPECT_EQ(stateChanges, 1);
  // Allowing sorting on an unsorted collection reports nothing by itself: the counter goes from 1
  // to 2 over this call and the next one together.
  coll.SetSortable(true);
  coll.SetSorted(true);
  EXPECT_TRUE(coll.Sorted());
  EXPECT_EQ(coll.Keys(), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(stateChanges, 2);
  coll.SetSorted(true);  // unchanged: nothing
  EXPECT_EQ(stateChanges, 2);
  // Taking away the permission also ends the sorted state, with one report for both.
  coll.SetSortable(false);
  EXPECT_FALSE(coll.Sorted());
  EXPECT_EQ(stateChanges, 3);
}

TEST_F(CollectionTest, LeavingAcceptRemovesDuplicatesKeepingTheFirst) {
  for (bool sorted : {false, true}) {
    SCOPED_TRACE(sorted ? "sorted" : "unsorted");
    IntKeyed coll;
    coll.SetOwnsItems(true);
    coll.SetSortable(true);
    coll.SetSorted(sorted);
    // Set before the handlers, so the counters see only the later change of rule.
    coll.SetDuplicates(cdAccept);
    int stateChanges = 0;
    int changes = 0;
    coll.OnStateChange = [&](TObject*) { ++stateChanges; };
    coll.OnChange = [&](TObject*) { ++changes; };
    // The letters give the order of adding. When sorted, a new duplicate goes before its equals,
    // so the 2s stand as 2c, 2b, 2a and 2c survives. When unsorted they stand in the order of
    // adding and 2a survives.
    const std::pair<int, const char16_t*> adds[] = {{2, u"2a"}, {1, u"1a"}, {2, u"2b"}, {3, u"3a"},
                                                    {1, u"1b"}, {2, u"2c"}, {3, u"3b"}};
    for (const auto& [k, tag] : adds) coll.Add(new Item(k, tag));
    // Drops the calls made by the seven adds, so only the clean-up is counted. It removes four
    // items but must fire once.
    changes = 0;
    coll.SetDuplicates(cdIgnore);
    EXPECT_EQ(coll.Duplicates(), cdIgnore);
    EXPECT_EQ(stateChanges, 1);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(Item::alive, 3);
    if (sorted) {
      // Each run keeps its first item, which is the last one added.
      EXPECT_EQ(coll.Tags(), (std::vector<String>{u"1b", u"2c", u"3b"}));
    } else {
      EXPECT_EQ(coll.Tags(), (std::vector<String>{u"2a", u"1a", u"3a"}));
    }
    coll.OnChange = nullptr;
  }
}

TEST_F(CollectionTest, LeavingAcceptForRaiseAlsoRemovesDuplicates) {
  IntKeyed coll;
  coll.SetOwnsItems(true);
  coll.SetDuplicates(cdAccept);
  coll.Add(new Item(1));
  coll.Add(new Item(1));
  coll.SetDuplicates(cdRaise);  // leaves cdAccept: removes
  EXPECT_EQ(coll.GetCount(), 1);
  coll.SetDuplicates(cdAccept);
  // Going back to cdAccept does not bring the removed item back, but equal keys can be added
  // again.
  coll.Add(new Item(1));
  EXPECT_EQ(coll.GetCount(), 2);
}

TEST_F(CollectionTest, MoveNeverDropsTheItem) {
  IntKeyed coll;
  coll.SetOwnsItems(true);
  // This rule would destroy an item refused as a duplicate, so a move done as a removal and a
  // plain insertion could lose the item.
  coll.SetDuplicates(cdFreeAndRaise);
  for (int k : {1, 2, 3, 4}) coll.Add(new Item(k));
  // The second index is the final position: 1, 2, 3, 4 becomes 2, 3, 4, 1.
  coll.Move(0, 3);
  EXPECT_EQ(coll.Keys(), (std::vector<int>{2, 3, 4, 1}));
  coll.Move(3, 1);
  EXPECT_EQ(coll.Keys(), (std::vector<int>{2, 1, 3, 4}));
  // Keys changed after insertion so that two are equal: the duplicates rule
  // would free the moved item, but a move does not apply it.
  coll.At(0)->key = 3;
  // The keys are now 3, 1, 3, 4. The first 3 goes to the end although another 3 is present, giving
  // 1, 3, 4, 3.
  coll.Move(0, 3);
  EXPECT_EQ(coll.Keys(), (std::vector<int>{1, 3, 4, 3}));
  EXPECT_EQ(Item::alive, 4);
  // A bad index leaves everything in place.
  EXPECT_THROW(coll.Move(0, 4), EListError);
  // Either index can be bad: 4 above is one past the last target, -1 here is no source. The
  // indexes must be checked before the item is taken out.
  EXPECT_THROW(coll.Move(-1, 0), EListError);
  EXPECT_EQ(coll.Keys(), (std::vector<int>{1, 3, 4, 3}));
}

TEST_F(CollectionTest, MoveInSortedCollectionKeepsOrder) {
  IntKeyed coll;
  coll.SetOwnsItems(true);
  coll.SetSortable(true);
  coll.SetSorted(true);
  for (int k : {1, 2, 3}) coll.Add(new Item(k));
  int changes = 0;
  coll.OnChange = [&](TObject*) { ++changes; };
  // The order wins over the requested position, so item 1 stays in front. The change is reported
  // even so.
  coll.Move(0, 2);
  EXPECT_EQ(coll.Keys(), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(changes, 1);
  coll.OnChange = nullptr;
}

TEST_F(CollectionTest, DeleteDetachAndOwnership) {
  Pool pool;
  IntKeyed coll;
  coll.SetOwnsItems(true);
  coll.Add(new Item(1));
  Item* kept = new Item(2);
  coll.Add(kept);
  // Detach hands the item back without freeing it, even from an owning collection. From here the
  // caller must delete it.
  EXPECT_EQ(coll.Detach(1), kept);
  delete kept;
  coll.Delete(0);
  EXPECT_EQ(Item::alive, 0);
  EXPECT_THROW(coll.Delete(0), EListError);
  EXPECT_THROW(coll.GetItem(-1), EListError);
  // The index may be at most the count, which is 0 here. The item comes from the pool, so it is
  // not lost when the insertion fails.
  EXPECT_THROW(coll.Insert(1, pool.New(9)), EListError);
  // Not owning: Clear and the destructor leave the items alone.
  {
    IntKeyed view;
    view.Add(pool.New(1));
    view.Add(pool.New(2));
    view.Clear();
    view.Add(pool.New(3));
  }
  // The refused 9 and the items 1, 2 and 3 are still with the pool. Neither Clear nor the end of
  // the view touched them.
  EXPECT_EQ(Item::alive, 4);
}

TEST_F(CollectionTest, SortAllAndSortWith) {
  IntKeyed coll;
  coll.SetOwnsItems(true);
  for (int k : {3, 1, 2}) coll.Add(new Item(k));
  coll.SortAll();  // not Sortable: nothing
  EXPECT_EQ(coll.Keys(), (std::vector<int>{3, 1, 2}));
  coll.SetSortable(true);
  coll.SortAll();
  EXPECT_EQ(coll.Keys(), (std::vector<int>{1, 2, 3}));
  // SortAll orders the items once and does not switch on the sorted state, so other orders remain
  // possible, as the next call shows.
  EXPECT_FALSE(coll.Sorted());
  coll.SortWith([](TObject* a, TObject* b) { return static_cast<Item*>(b)->key - static_cast<Item*>(a)->key; });
  EXPECT_EQ(coll.Keys(), (std::vector<int>{3, 2, 1}));
  // A comparison that is no order at all still terminates and keeps every item.
  for (int k = 0; k < 100; ++k) coll.Add(new Item(k + 10));
  // This comparison claims that each item comes before any other. Library sorts such as std::sort
  // have undefined behaviour with it, so the sorting code must not rely on a valid order. The
  // count is 3 plus 100, as the added keys 10 to 109 repeat none of the old ones.
  coll.SortWith([](TObject*, TObject*) { return -1; });
  EXPECT_EQ(coll.GetCount(), 103);
}

// Both collections owning the same items would free them twice.
TEST_F(CollectionTest, AssignBetweenOwningCollectionsIsRefused) {
  IntKeyed source;
  source.SetOwnsItems(true);
  source.Add(new Item(1));
  IntKeyed target;
  target.SetOwnsItems(true);
  target.Add(new Item(2));
  EXPECT_THROW(target.Assign(source), EContainerError);
  // The refusal comes before the target is cleared, so it still has its own item.
  EXPECT_EQ(target.Keys(), std::vector<int>{2});
  // Once the target does not own, it shares the source's items.
  target.Clear();
  // Clear has to come first: once the target stops owning, nobody would free its item 2.
  target.SetOwnsItems(false);
  target.Assign(source);
  EXPECT_EQ(target.Keys(), std::vector<int>{1});
  // The pointers are shared, not copied. The source is declared first and so outlives the target
  // that uses its items.
  EXPECT_EQ(target.At(0), source.At(0));
}

TEST_F(CollectionTest, AssignCopiesOrAddsThroughTheRule) {
  Pool pool;
  IntKeyed source;
  source.SetDuplicates(cdAccept);
  Item* three = pool.New(3);
  for (Item* item : {three, pool.New(1), pool.New(3, u"again"), pool.New(2)}) source.Add(item);

  // Same kind of target: the pointers as they stand, duplicates included.
  IntKeyed plain;
  plain.SetDuplicates(cdAccept);
  plain.Assign(source);
  EXPECT_EQ(plain.Keys(), (std::vector<int>{3, 1, 3, 2}));

  // A sorted target adds through its rule; a refused duplicate stays with
  // the source even under cdFreeAndRaise.
  IntKeyed sorted;
  sorted.SetSortable(true);
  sorted.SetSorted(true);
  // The default rule ignores duplicates, so the item tagged again is left out and the first 3
  // stays, at index 2 after 1 and 2.
  sorted.Assign(source);
  EXPECT_EQ(sorted.Keys(), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(sorted.At(2), three);
  IntKeyed strict;
  strict.SetDuplicates(cdFreeAndRaise);
  // The second 3 raises here. The count of 4 below shows that the item was not freed, unlike with
  // a direct Add, because it still belongs to the source.
  EXPECT_THROW(strict.Assign(source), EContainerError);
  EXPECT_EQ(Item::alive, 4);

  // An owning target frees what it owned, except the items it receives.
  IntKeyed owner;
  owner.SetOwnsItems(true);
  owner.SetDuplicates(cdAccept);
  owner.Add(new Item(7));
  Item* shared = pool.New(8);
  owner.Add(shared);
  // The owner frees this item from now on, so the pool must let go of it.
  pool.Release(shared);
  IntKeyed view;
  view.SetDuplicates(cdAccept);
  view.Add(shared);
  // Item 7 is freed, while 8 is in both collections and must survive the clearing. That leaves the
  // four items of the source and item 8, five in all.
  owner.Assign(view);
  EXPECT_EQ(owner.Keys(), std::vector<int>{8});
  EXPECT_EQ(Item::alive, 5);

  // Anything else is the persistent base's error.
  TDictionary dictionary;
  try {
    plain.Assign(dictionary);
    ADD_FAILURE() << "no exception";
  } catch (const EConvertError& e) {
    // The target is an IntKeyed, but the message uses the name of the base class.
    EXPECT_EQ(e.Message(), u"Cannot assign a TDictionary to a TCollection");
  }
  // Assigning a collection to itself must not clear it before copying.
  plain.Assign(plain);
  EXPECT_EQ(plain.GetCount(), 4);
}

// ---- TDictionary ---------------------------------------------------------------

TEST(DictionaryTest, NamesIgnoreCaseAndTheFirstWins) {
  TDictionary d;
  EXPECT_EQ(d.Add(u"Left", u"10"), 0);
  // Add does not look for an existing name, so both entries stay. Look-ups find the first, and the
  // second is reachable only by index.
  EXPECT_EQ(d.Add(u"LEFT", u"20"), 1);
  EXPECT_EQ(d.GetValue(u"left"), u"10");
  EXPECT_EQ(d.IndexOfName(u"lEfT"), 0);
  // Changes the first entry with that name and returns its index. A name that is not there is
  // appended instead, as Top is at index 2.
  EXPECT_EQ(d.SetValue(u"left", u"11"), 0);
  EXPECT_EQ(d.GetValueAt(1), u"20");
  EXPECT_EQ(d.SetValue(u"Top", u"5"), 2);
  // Removes only the first match, which uncovers the second entry with the value 20.
  d.Remove(u"LEFT");
  EXPECT_EQ(d.GetValue(u"Left"), u"20");
  d.Remove(u"absent");
  EXPECT_EQ(d.Count(), 2);
  EXPECT_EQ(d.GetValue(u"absent"), u"");
  // An empty value is not stored, and -1 tells the caller so.
  EXPECT_EQ(d.AddIfValue(u"Empty", u""), -1);
  EXPECT_FALSE(d.Contains(u"Empty"));
}

TEST(DictionaryTest, TypedValues) {
  TDictionary d;
  d.AddBool(u"On", true);
  d.AddBool(u"Off", false);
  d.AddInt(u"N", -42);
  d.Add(u"Word", u"maybe");
  // A dollar sign marks a hexadecimal number in Pascal notation; 1F is 31.
  d.Add(u"Hex", u"$1F");
  d.Add(u"Blank", u"");
  EXPECT_EQ(d.GetText(), u"On=True\r\nOff=False\r\nN=-42\r\nWord=maybe\r\nHex=$1F\r\nBlank=\r\n");
  struct BoolCase {
    const char16_t* name;
    bool def;
    bool expected;
  } bools[] = {{u"On", false, true},    {u"Off", true, false},  {u"Word", true, true},
               {u"Word", false, false}, {u"Blank", true, true}, {u"Missing", true, true}};
  // Text that is neither true nor false gives the default, as do a blank value and a missing name.
  // Word appears with both defaults to show that its result comes from the argument.
  for (const auto& c : bools) EXPECT_EQ(d.GetBool(c.name, c.def), c.expected) << ToUtf8(c.name);
  EXPECT_EQ(d.GetInt(u"N", 7), -42);
  EXPECT_EQ(d.GetInt(u"Hex", 7), 31);
  EXPECT_EQ(d.GetInt(u"Word", 7), 7);
  EXPECT_EQ(d.GetInt(u"Missing", 7), 7);
  EXPECT_EQ(d.GetIntStrict(u"N"), -42);
  // The strict form has no default: text that is no number and a missing name both raise.
  EXPECT_THROW(d.GetIntStrict(u"Word"), EConvertError);
  EXPECT_THROW(d.GetIntStrict(u"Missing"), EConvertError);
}

TEST(DictionaryTest, TextAndStringLists) {
  TDictionary d;
  EXPECT_EQ(d.GetText(), u"");
  d.Add(u"a", u"1");
  EXPECT_EQ(d.GetText(), u"a=1\r\n");
  // Replaces the old content. Lines may end with CR LF, LF or CR, and a line splits at its first
  // equals sign, so x gets "1=2". A line without the sign is dropped, while one that starts with
  // it has an empty name.
  d.SetText(u"x=1=2\r\nno separator\n=empty name\rlast=");
  ASSERT_EQ(d.Count(), 3);
  EXPECT_EQ(d.GetName(0), u"x");
  EXPECT_EQ(d.GetValueAt(0), u"1=2");
  EXPECT_EQ(d.GetName(1), u"");
  EXPECT_EQ(d.GetValueAt(1), u"empty name");
  EXPECT_EQ(d.GetValue(u"last"), u"");

  TStringList list;
  list.Add(u"old");
  int changes = 0;
  list.OnChange = [&](TObject*) { ++changes; };
  d.AssignTo(list);
  EXPECT_EQ(list.Text(), u"x=1=2\r\n=empty name\r\nlast=\r\n");
  // Dropping the old line and adding three new ones reaches the listener as a single change.
  EXPECT_EQ(changes, 1);

  TDictionary copy;
  copy.Add(u"gone", u"1");
  copy.Assign(d);
  EXPECT_EQ(copy.GetText(), d.GetText());
  TDictionary fromList;
  fromList.Assign(list);
  EXPECT_EQ(fromList.GetText(), d.GetText());
  TIntList ints;
  EXPECT_THROW(copy.Assign(ints), EConvertError);
}

TEST(DictionaryTest, IndexErrorsAndGrowth) {
  TDictionary d;
  d.Add(u"a", u"1");
  try {
    d.GetName(5);
    ADD_FAILURE() << "no exception";
  } catch (const EQoToolsException& e) {
    EXPECT_EQ(e.Message(), u"List index out of bounds (5)");
  }
  EXPECT_THROW(d.GetValueAt(-1), EQoToolsException);
  // With one entry, index 1 equals the count and is already out of range; writing does not append.
  EXPECT_THROW(d.SetValueAt(1, u"x"), EQoToolsException);
  EXPECT_THROW(d.Delete(1), EQoToolsException);
  // By 4 below 9, by 16 up to 64, then by a quarter.
  std::vector<int> capacities{d.Capacity()};
  for (int i = 1; i < 100; ++i) {
    d.Add(u"n", u"v");
    if (d.Capacity() != capacities.back()) capacities.push_back(d.Capacity());
  }
  // The steps are 4 up to 12, then 16 up to 76, since 60 is still within the limit. After that 76
  // grows by 19 to 95, and 95 by 23, the quarter rounded down, to 118.
  EXPECT_EQ(capacities, (std::vector<int>{4, 8, 12, 28, 44, 60, 76, 95, 118}));
  d.Clear();
  EXPECT_EQ(d.Count(), 0);
  // Clear also gives back the storage instead of keeping it for reuse.
  EXPECT_EQ(d.Capacity(), 0);
}

// ---- TIntList --------------------------------------------------------------------

TEST(IntListTest, SortedAddFollowsTheDuplicatesRule) {
  TIntList list;
  list.SetSorted(true);
  for (int v : {5, 1, 3}) list.Add(v);
  EXPECT_EQ(list.ToVector(), (std::vector<int>{1, 3, 5}));
  EXPECT_EQ(list.Add(3), 1);  // dupIgnore: the present index
  EXPECT_EQ(list.Count(), 3);
  list.SetDuplicates(TDuplicates::dupError);
  try {
    list.Add(5);
    ADD_FAILURE() << "no exception";
  } catch (const EListError& e) {
    EXPECT_EQ(e.Message(), u"Duplicate value");
  }
  EXPECT_EQ(list.Count(), 3);
  list.SetDuplicates(TDuplicates::dupAccept);
  list.Add(3);
  list.Add(3);
  EXPECT_EQ(list.ToVector(), (std::vector<int>{1, 3, 3, 3, 5}));
  int index = -1;
  // Find gives the first of the three equal values.
  EXPECT_TRUE(list.Find(3, index));
  EXPECT_EQ(index, 1);
  EXPECT_FALSE(list.Find(4, index));
  // For a missing value the index is where it would go: 4 belongs before the 5 at index 4. IndexOf
  // answers -1 in that case.
  EXPECT_EQ(index, 4);
  EXPECT_EQ(list.IndexOf(5), 4);
  EXPECT_EQ(list.IndexOf(2), -1);
  EXPECT_EQ(list.Last(), 5);
}

TEST(IntListTest, UnsortedListAndErrors) {
  TIntList list;
  // Both 3s stay although the default rule ignores duplicates, so the rule applies only to a
  // sorted list.
  for (int v : {3, 3, -1}) list.Add(v);
  EXPECT_EQ(list.ToVector(), (std::vector<int>{3, 3, -1}));
  EXPECT_EQ(list.IndexOf(-1), 2);
  list.SetItem(0, 7);
  list.Delete(1);
  EXPECT_EQ(list.ToVector(), (std::vector<int>{7, -1}));
  // The cases share one list and run in order. The first four must leave it as it is, while the
  // last one sorts it before it fails, which is why the list is -1, 7 afterwards.
  struct Case {
    std::function<void()> call;
    const char16_t* message;
  } cases[] = {
      {[&] { list.GetItem(2); }, u"List index out of bounds (2)"},
      {[&] { list.Delete(-1); }, u"List index out of bounds (-1)"},
      {[&] { list.SetCount(134217728); }, u"List count out of bounds (134217728)"},
      {[&] { list.SetCapacity(1); }, u"List capacity out of bounds (1)"},
      {[&] {
         list.SetSorted(true);
         list.SetItem(0, 1);
       },
       u"Operation not allowed on sorted list"},
  };
  for (const Case& c : cases) {
    try {
      c.call();
      ADD_FAILURE() << "no exception for " << ToUtf8(c.message);
    } catch (const EListError& e) {
      EXPECT_EQ(e.Message(), c.message);
    }
  }
  EXPECT_EQ(list.ToVector(), (std::vector<int>{-1, 7}));
  list.SetCount(4);
  // Growing by SetCount fills the new places with zeros.
  EXPECT_EQ(list.ToVector(), (std::vector<int>{-1, 7, 0, 0}));
  list.Clear();
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(list.Capacity(), 0);
  EXPECT_THROW(list.Last(), EListError);
}

TEST(IntListTest, AssignUsesTheTargetsRule) {
  TIntList source;
  for (int v : {4, 2, 4, 1}) source.Add(v);
  TIntList target;
  target.Add(99);
  target.SetSorted(true);
  // The old 99 goes, then 4, 2, 4, 1 pass through the target's own settings: sorted, with the
  // second 4 ignored. The unsorted copy below takes the values as they stand.
  target.Assign(source);
  EXPECT_EQ(target.ToVector(), (std::vector<int>{1, 2, 4}));
  TIntList copy;
  copy.Assign(source);
  EXPECT_EQ(copy.ToVector(), (std::vector<int>{4, 2, 4, 1}));
  TDictionary d;
  try {
    d.Assign(source);
    ADD_FAILURE() << "no exception";
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), u"Cannot assign a TIntList to a TDictionary");
  }
}

// ---- TBitArray -------------------------------------------------------------------

TEST(BitArrayTest, BitsAcrossWords) {
  // One bit more than a 32-bit word holds, so a second word is needed. The number of words is
  // rounded up: 0, 32 and 33 bits take 0, 1 and 2 words.
  TBitArray bits(33);
  EXPECT_EQ(bits.WordCount(), 2);
  for (int i = 0; i < 33; ++i) EXPECT_FALSE(bits.GetBit(i));
  // Bits 31 and 32 are the last of one word and the first of the next, where a wrong shift or word
  // index would show.
  bits.SetBit(31, true);
  bits.SetBit(32, true);
  bits.SetBit(0, true);
  // Clearing a bit must leave its neighbours alone; bit 31 in the same word has to stay set.
  bits.SetBit(0, false);
  std::vector<int> set;
  for (int i = 0; i < 33; ++i) {
    if (bits[i]) set.push_back(i);
  }
  EXPECT_EQ(set, (std::vector<int>{31, 32}));
  EXPECT_EQ(TBitArray(0).WordCount(), 0);
  EXPECT_EQ(TBitArray(32).WordCount(), 1);
}

TEST(BitArrayTest, Errors) {
  TBitArray bits(33);
  // 33 is the first index past the end. The second word has room for it, so the check must go by
  // the number of bits and not by the storage.
  for (int index : {33, -1, 1000}) {
    try {
      bits.SetBit(index, true);
      ADD_FAILURE() << "no exception for " << index;
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), Format(u"BitArray Index Out of bounds (%d)", {index}));
    }
  }
  EXPECT_THROW(bits.GetBit(33), Exception);
  try {
    TBitArray bad(-1);
    ADD_FAILURE() << "no exception";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), u"Illegal value for Count");
  }
}

}  // namespace
}  // namespace qor
