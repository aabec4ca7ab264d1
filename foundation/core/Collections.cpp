/*
 * Implements a list of object pointers that can own, sort and deduplicate its items, an ordered
 * list of name and value pairs, an integer list and a bit array. In TCollection, Add, Insert and
 * Move meet in InsertItem, which asks Search for the position and for equal keys; the search rests
 * on KeyOf and Compare. Bulk operations there open an UpdateScope, so the changes inside are
 * reported by a single OnChange at the end. TIntList repeats the same binary search for plain
 * integers and shares its growth rule with TDictionary.
 */
#include "foundation/core/Collections.h"

#include <algorithm>
#include <unordered_set>
#include <utility>

#include "foundation/core/QoStrUtils.h"
#include "platform/rtl/system/Sort.h"
#include "platform/rtl/system/SysUtils.h"

namespace qor {

namespace {

// The largest count or capacity of a list, as the platform's lists allow.
constexpr int kMaxListSize = 134217727;

constexpr const Char* kListIndexError = u"List index out of bounds (%d)";
constexpr const Char* kListCountError = u"List count out of bounds (%d)";
constexpr const Char* kListCapacityError = u"List capacity out of bounds (%d)";
constexpr const Char* kSortedListError = u"Operation not allowed on sorted list";

// The growth rule of the dictionary and the integer list.
int GrowthDelta(int capacity) {
  // From 0 the capacity goes 4, 8, 12, 28, 44, 60, 76, 95: steps of 4 from a capacity up to 8, of
  // 16 up to 64, then a quarter. The step is never 0, so a full list gains room.
  if (capacity > 64) return capacity / 4;
  if (capacity > 8) return 16;
  return 4;
}

}  // namespace

// ============================================================================
// EContainerError
// ============================================================================

EContainerError::EContainerError(int code) : EQoToolsException(Format(u"Container error: %s", {IntToStr(code)})) {}

EContainerError::EContainerError(const String& detail) : EQoToolsException(Format(u"Container error: %s", {detail})) {}

// ============================================================================
// TCollection
// ============================================================================

TCollection::UpdateScope::~UpdateScope() {
  // collection_ is still set only when End() was not called, as when an exception is unwinding. A
  // second exception would then end the program, hence the variant that swallows it.
  if (collection_) collection_->EndUpdateNoThrow();
}

void TCollection::UpdateScope::End() {
  // The pointer is cleared before EndUpdate runs, so if the OnChange handler raises, the
  // destructor does not close the bracket a second time.
  TCollection* c = std::exchange(collection_, nullptr);
  if (c) c->EndUpdate();
}

TCollection::TCollection() = default;

TCollection::~TCollection() {
  // The handlers are dropped first, so nobody is called with a half-destroyed collection. Virtual
  // calls made from here reach TCollection's own versions, so a derived class that frees items in
  // its own way has to clear itself in its own destructor.
  OnChange = nullptr;
  OnStateChange = nullptr;
  if (ownsItems_) {
    try {
      Clear();
    } catch (...) {
      // Destructors never throw; without handlers only a raising item
      // destructor could get here.
    }
  }
}

// The default only tells equal from different: two unequal keys give -1 in either order. Sorting
// and binary search need an override with a consistent negative, zero or positive result.
int TCollection::Compare(TCollectionKey key1, TCollectionKey key2) const { return key1 == key2 ? 0 : -1; }

void TCollection::FreeItem(TObject* item) { delete item; }

// By default the key is the item's address, so with the default Compare an item equals only
// itself.
TCollectionKey TCollection::KeyOf(const TObject* item) const { return item; }

void TCollection::EnsureSorted() {
  if (!sorted_) SortAll();
}

void TCollection::Changed() {
  // Silent inside an update bracket; EndUpdate calls it again once the count is back at 0.
  // StateChanged is not held back like this.
  if (updateCount_ == 0 && OnChange) OnChange(this);
}

void TCollection::StateChanged() {
  if (OnStateChange) OnStateChange(this);
}

void TCollection::EndUpdate() {
  // An unmatched call is ignored. Letting the count fall to -1 would keep Changed silent, as it
  // fires only at 0.
  if (updateCount_ <= 0) return;
  if (--updateCount_ == 0) Changed();
}

void TCollection::EndUpdateNoThrow() noexcept {
  if (updateCount_ <= 0) return;
  if (--updateCount_ != 0) return;
  try {
    Changed();
  } catch (...) {
    // The exception that ended the bracket early is the one that propagates.
  }
}

void TCollection::RaiseContainerError(int code) const { throw EContainerError(code); }

// index receives the place of the match or, on a miss, the place to insert. With sorted keys 10,
// 20, 30 a search for 25 tries index 1, then 2, and ends with lo at 2. An unsorted collection is
// tried item by item, and a miss gives the count.
bool TCollection::Search(TCollectionKey key, int& index) const {
  const std::vector<void*>& items = items_.Items();
  const int count = static_cast<int>(items.size());
  if (sorted_) {
    bool found = false;
    int lo = 0;
    int hi = count - 1;
    while (lo <= hi) {
      const int mid = lo + (hi - lo) / 2;
      const int c = Compare(KeyOf(static_cast<const TObject*>(items[static_cast<size_t>(mid)])), key);
      if (c < 0) {
        lo = mid + 1;
      } else {
        hi = mid - 1;
        // With 10, 20, 20, 20 under cdAccept the first hit is at 1 and hi becomes 0; the key at 0
        // is smaller, so lo ends at 1, the first 20. In the other modes setting lo to mid puts it
        // above hi and ends the loop.
        if (c == 0) {
          found = true;
          // Under cdAccept keep going down to the first of the equal items.
          if (duplicates_ != cdAccept) lo = mid;
        }
      }
    }
    index = lo;
    return found;
  }
  for (int i = 0; i < count; ++i) {
    if (Compare(KeyOf(static_cast<const TObject*>(items[static_cast<size_t>(i)])), key) == 0) {
      index = i;
      return true;
    }
  }
  index = count;
  return false;
}

// Looks for the item's key, so it can report the position of another object with an equal key.
bool TCollection::FindItem(const TObject* item, int& index) const { return Search(KeyOf(item), index); }

// Finds the place for one item and puts it in. A sorted collection places it by key and disregards
// index. The result is the position, or -1 when cdIgnore turned a duplicate away; the item is then
// not freed and stays with the caller. kNone skips the duplicate rule, and kApplyNoFree follows it
// without freeing the refused item.
int TCollection::InsertItem(int index, TObject* item, bool useIndex, DuplicateCheck check) {
  if (!sorted_ && useIndex && (index < 0 || index > GetCount())) {
    // Checked first, so that a bad index never frees the caller's item.
    throw EListError(Format(kListIndexError, {index}));
  }
  const bool applyRule = check != DuplicateCheck::kNone && duplicates_ != cdAccept;
  int pos = GetCount();
  // An unsorted collection that accepts duplicates skips the search, so appending to it costs no
  // comparisons.
  if (sorted_ || applyRule) {
    const bool found = Search(KeyOf(item), pos);
    if (found && applyRule) {
      switch (duplicates_) {
        case cdIgnore: return -1;
        case cdFreeAndRaise:
          if (check == DuplicateCheck::kApply) FreeItem(item);
          // This throws, so control does not run on into the next case.
          RaiseContainerError(0);
        case cdRaise:
        case cdAccept: RaiseContainerError(0);
      }
    }
  }
  if (!sorted_) pos = useIndex ? index : GetCount();
  items_.Insert(pos, item);
  Changed();
  return pos;
}

int TCollection::Add(TObject* item) { return InsertItem(0, item, false, DuplicateCheck::kApply); }

int TCollection::Insert(int index, TObject* item) { return InsertItem(index, item, true, DuplicateCheck::kApply); }

void TCollection::Delete(int index) {
  TObject* item = GetItem(index);
  // The item leaves the list before it is freed, so a destructor that looks at the collection does
  // not find the dying object.
  items_.Delete(index);
  if (ownsItems_) FreeItem(item);
  Changed();
}

// Takes the item out without freeing it, even when the collection owns its items; from then on the
// caller is responsible for it.
TObject* TCollection::Detach(int index) {
  TObject* item = GetItem(index);
  items_.Delete(index);
  Changed();
  return item;
}

void TCollection::Clear() {
  if (!ownsItems_) {
    DeleteAll();
    return;
  }
  UpdateScope scope(*this);
  // From the end, one at a time: an item's destructor may touch the
  // collection.
  while (GetCount() > 0) Delete(GetCount() - 1);
  items_.Clear();
  scope.End();
}

void TCollection::DeleteAll() {
  UpdateScope scope(*this);
  items_.Clear();
  scope.End();
}

void TCollection::Exchange(int index1, int index2) {
  items_.Exchange(index1, index2);
  Changed();
}

// toIndex counts in the list without the moved item: with A, B, C, D, Move(0, 2) detaches A and
// inserts it at 2 of B, C, D, giving B, C, A, D. In a sorted collection the item returns to the
// place of its key, whatever toIndex says.
void TCollection::Move(int fromIndex, int toIndex) {
  if (fromIndex == toIndex) return;
  // Both indices are checked before the item leaves the list.
  GetItem(fromIndex);
  GetItem(toIndex);
  UpdateScope scope(*this);
  TObject* item = Detach(fromIndex);
  try {
    // The item was a member already, so kNone keeps the duplicate rule from refusing or freeing it
    // on its way back.
    InsertItem(toIndex, item, true, DuplicateCheck::kNone);
  } catch (...) {
    // Only a raising Compare gets here; put the item back where it was.
    items_.Insert(std::min(fromIndex, GetCount()), item);
    throw;
  }
  scope.End();
}

void TCollection::SortAll() {
  if (GetCount() < 2 || !sortable_) return;
  UpdateScope scope(*this);
  items_.Sort([this](void* a, void* b) {
    return Compare(KeyOf(static_cast<const TObject*>(a)), KeyOf(static_cast<const TObject*>(b)));
  });
  scope.End();
}

// Orders by the given function and leaves sorted_ alone. Search relies on Compare's order while
// sorted_ is set, so on a sorted collection the function has to agree with Compare.
void TCollection::SortWith(const TItemCompare& compare) {
  if (GetCount() < 2) return;
  UpdateScope scope(*this);
  items_.Sort([&compare](void* a, void* b) { return compare(static_cast<TObject*>(a), static_cast<TObject*>(b)); });
  scope.End();
}

// Keeps the first of equal items; the later ones go through Delete, which frees them when the
// collection owns its items. With sorted keys 1, 2, 2, 3 the item at index 2 equals its neighbour
// at 1 and goes, leaving 1, 2, 3. Unsorted, each item is compared with those after it, so the time
// grows with the square of the count.
void TCollection::RemoveDuplicates() {
  if (GetCount() < 2) return;
  UpdateScope scope(*this);
  if (sorted_) {
    // Runs of equal keys are neighbours: keep the first of each run.
    for (int i = GetCount() - 1; i > 0; --i) {
      // Delete may run an item's destructor, which may take out further items, so the index is
      // tested against the count again.
      if (i >= GetCount()) continue;
      if (Compare(KeyOf(GetItem(i - 1)), KeyOf(GetItem(i))) == 0) Delete(i);
    }
  } else {
    for (int i = 0; i < GetCount(); ++i) {
      for (int j = GetCount() - 1; j > i; --j) {
        if (j >= GetCount()) continue;
        if (Compare(KeyOf(GetItem(i)), KeyOf(GetItem(j))) == 0) Delete(j);
      }
    }
  }
  scope.End();
}

void TCollection::SetSortable(bool value) {
  sortable_ = value;
  // A collection that can no longer be sorted must not stay marked as sorted; the items keep their
  // present order.
  if (!value && sorted_) {
    sorted_ = false;
    StateChanged();
  }
}

void TCollection::SetSorted(bool value) {
  if (value == sorted_) return;
  // Runs while sorted_ is still false, because EnsureSorted does nothing for a collection already
  // marked as sorted.
  if (value && sortable_) EnsureSorted();
  sorted_ = value && sortable_;
  StateChanged();
}

void TCollection::SetDuplicates(TCollectionDuplicates mode) {
  if (mode == duplicates_) return;
  // Only cdAccept lets duplicates in, so they are cleared out on leaving that mode. In an owning
  // collection this frees the extra items.
  if (duplicates_ == cdAccept) RemoveDuplicates();
  duplicates_ = mode;
  StateChanged();
}

void TCollection::Assign(const TPersistent& source) {
  if (const auto* collection = dynamic_cast<const TCollection*>(&source)) {
    AssignCollection(*collection);
  } else {
    TPersistent::Assign(source);
  }
}

void TCollection::AssignCollection(const TCollection& source) {
  if (&source == this) return;
  if (ownsItems_ && source.ownsItems_) {
    // Both would free the shared items.
    throw EContainerError(String(u"cannot share items between two collections that both own their items"));
  }
  UpdateScope scope(*this);
  const std::vector<void*>& sourceItems = source.items_.Items();
  if (ownsItems_ && GetCount() > 0) {
    // Free what this collection owned, except what it is about to receive.
    const std::unordered_set<const void*> incoming(sourceItems.begin(), sourceItems.end());
    // Freeing works from a copy after items_ has been emptied, so an item's destructor cannot
    // reach freed neighbours through this collection.
    std::vector<void*> old = items_.Items();
    items_.Clear();
    for (void* item : old) {
      if (!incoming.contains(item)) FreeItem(static_cast<TObject*>(item));
    }
  } else {
    items_.Clear();
  }
  items_.SetCapacity(std::max(source.GetCapacity(), static_cast<int>(sourceItems.size())));
  // Items go in one by one when this collection keeps an order, or refuses duplicates that the
  // source may hold. The source still lists every item, so kApplyNoFree keeps a refused one from
  // being freed. Otherwise the pointers are copied without any comparison.
  if (sorted_ || (duplicates_ != cdAccept && source.duplicates_ == cdAccept)) {
    for (void* item : sourceItems) InsertItem(0, static_cast<TObject*>(item), false, DuplicateCheck::kApplyNoFree);
  } else {
    for (void* item : sourceItems) items_.Add(item);
  }
  scope.End();
}

// ============================================================================
// TDictionary
// ============================================================================

void TDictionary::Grow() {
  // The capacity is counted separately because reserve may allocate more than asked, which would
  // blur the growth steps.
  capacity_ += GrowthDelta(capacity_);
  items_.reserve(static_cast<size_t>(capacity_));
}

void TDictionary::Error(StringView message, int value) const { throw EQoToolsException(Format(message, {value})); }

void TDictionary::CheckIndex(int index) const {
  if (index < 0 || index >= Count()) Error(kListIndexError, index);
}

// Does not look for an existing name, so a name can occur more than once and lookups by name then
// find the first. SetValue replaces instead.
int TDictionary::Add(const String& name, const String& value) {
  if (Count() >= capacity_) Grow();
  items_.push_back(TNameValuePair{name, value});
  return Count() - 1;
}

int TDictionary::AddIfValue(const String& name, const String& value) { return value.empty() ? -1 : Add(name, value); }

int TDictionary::AddBool(const String& name, bool value) { return Add(name, value ? u"True" : u"False"); }

int TDictionary::AddInt(const String& name, long long value) { return Add(name, IntToStr(value)); }

int TDictionary::SetValue(const String& name, const String& value) {
  const int index = IndexOfName(name);
  if (index < 0) return Add(name, value);
  items_[static_cast<size_t>(index)].Value = value;
  return index;
}

void TDictionary::SetValueAt(int index, const String& value) {
  CheckIndex(index);
  items_[static_cast<size_t>(index)].Value = value;
}

// A missing name and an empty value both give the empty string; IndexOfName tells them apart.
String TDictionary::GetValue(const String& name) const {
  const int index = IndexOfName(name);
  return index < 0 ? String() : items_[static_cast<size_t>(index)].Value;
}

String TDictionary::GetValueAt(int index) const {
  CheckIndex(index);
  return items_[static_cast<size_t>(index)].Value;
}

String TDictionary::GetName(int index) const {
  CheckIndex(index);
  return items_[static_cast<size_t>(index)].Name;
}

bool TDictionary::GetBool(const String& name, bool def) const {
  const String value = GetValue(name);
  if (value.empty()) return def;
  try {
    // Text that cannot be converted counts like a missing value; other exceptions pass through.
    return StrToBoolean(value);
  } catch (const EConvertError&) {
    return def;
  }
}

int TDictionary::GetInt(const String& name, int def) const {
  int result = 0;
  return TryStrToInt(GetValue(name), result) ? result : def;
}

// There is no fallback as in GetInt: a missing name reaches StrToInt as an empty string, which
// raises EConvertError.
int TDictionary::GetIntStrict(const String& name) const { return StrToInt(GetValue(name)); }

int TDictionary::IndexOfName(const String& name) const {
  for (size_t i = 0; i < items_.size(); ++i) {
    // The comparison ignores case, and the first match in list order wins.
    if (AnsiSameText(items_[i].Name, name)) return static_cast<int>(i);
  }
  return -1;
}

void TDictionary::Delete(int index) {
  CheckIndex(index);
  items_.erase(items_.begin() + index);
}

void TDictionary::Remove(const String& name) {
  const int index = IndexOfName(name);
  if (index >= 0) Delete(index);
}

void TDictionary::Clear() {
  // Swapping with an empty vector gives the memory back, which clear() need not do; the counted
  // capacity restarts from 0 with it.
  std::vector<TNameValuePair>().swap(items_);
  capacity_ = 0;
}

// SetText reads this form back, but a name containing '=' or a name or value containing a line
// break does not come back as it was.
String TDictionary::GetText() const {
  String text;
  for (const TNameValuePair& pair : items_) {
    text += pair.Name;
    text += u'=';
    text += pair.Value;
    text += u"\r\n";
  }
  return text;
}

void TDictionary::SetText(StringView text) {
  TStringList lines;
  lines.SetText(text);
  AssignStrings(lines);
}

void TDictionary::Assign(const TPersistent& source) {
  if (const auto* dictionary = dynamic_cast<const TDictionary*>(&source)) {
    // Clear would otherwise empty the source before it is copied.
    if (dictionary == this) return;
    Clear();
    for (const TNameValuePair& pair : dictionary->items_) Add(pair.Name, pair.Value);
  } else {
    TPersistent::Assign(source);
  }
}

void TDictionary::AssignStrings(const TStrings& strings) {
  Clear();
  const int count = strings.Count();
  for (int i = 0; i < count; ++i) {
    const String line = strings.Get(i);
    const size_t eq = line.find(u'=');
    // A line without '=' is dropped. The split is at the first one, so a=b=c becomes the name a
    // with the value b=c.
    if (eq == String::npos) continue;
    Add(line.substr(0, eq), line.substr(eq + 1));
  }
}

void TDictionary::AssignTo(TStrings& target) const {
  target.BeginUpdate();
  try {
    target.Clear();
    for (const TNameValuePair& pair : items_) target.Add(pair.Name + u'=' + pair.Value);
  } catch (...) {
    try {
      // The BeginUpdate above has to be matched on the failure path too, or the target would stay
      // in its update state.
      target.EndUpdate();
    } catch (...) {
      // The first failure is the one that propagates.
    }
    throw;
  }
  target.EndUpdate();
}

// ============================================================================
// TIntList
// ============================================================================

void TIntList::Error(StringView message, int data) const { throw EListError(Format(message, {data})); }

void TIntList::CheckIndex(int index) const {
  // The limit is count_, not the size of items_, whose tail holds spare slots.
  if (index < 0 || index >= count_) Error(kListIndexError, index);
}

void TIntList::Grow() { SetCapacity(Capacity() + GrowthDelta(Capacity())); }

void TIntList::SetCapacity(int capacity) {
  // items_ is kept as long as the capacity, with its first count_ elements in use. A capacity
  // below count_ is refused rather than cutting values off.
  if (capacity < count_ || capacity > kMaxListSize) Error(kListCapacityError, capacity);
  const auto wanted = static_cast<size_t>(capacity);
  if (wanted > items_.size()) {
    items_.reserve(wanted);  // exactly: the growth rule is Grow's
    items_.resize(wanted);
  } else if (wanted < items_.size()) {
    items_.resize(wanted);
    items_.shrink_to_fit();
  }
}

void TIntList::SetCount(int count) {
  if (count < 0 || count > kMaxListSize) Error(kListCountError, count);
  if (count > Capacity()) SetCapacity(count);
  // Slots past count_ may hold values left behind by Delete, so the newly counted ones are set to
  // 0.
  if (count > count_) std::fill(items_.begin() + count_, items_.begin() + count, 0);
  count_ = count;
}

// Expects an index from 0 to count_ and leaves the test to its callers. Room is made first because
// growing can move the storage and invalidate iterators; copy_backward works from the end, so
// overlapping values are not overwritten before they are moved.
void TIntList::InsertAt(int index, int value) {
  if (count_ == Capacity()) Grow();
  std::copy_backward(items_.begin() + index, items_.begin() + count_, items_.begin() + count_ + 1);
  items_[static_cast<size_t>(index)] = value;
  ++count_;
}

// Needs a sorted list, and gives the match or the place to insert. Under dupAccept a search for 5
// in 5, 5, 7 hits index 1, goes on to 0 and reports 0; in the other modes the first hit ends the
// search.
bool TIntList::Find(int value, int& index) const {
  bool found = false;
  int lo = 0;
  int hi = count_ - 1;
  while (lo <= hi) {
    const int mid = lo + (hi - lo) / 2;
    const int item = items_[static_cast<size_t>(mid)];
    if (item < value) {
      lo = mid + 1;
    } else {
      hi = mid - 1;
      if (item == value) {
        found = true;
        if (duplicates_ != TDuplicates::dupAccept) lo = mid;
      }
    }
  }
  index = lo;
  return found;
}

int TIntList::Add(int value) {
  int index = count_;
  // In an unsorted list Find is not called, so index stays at the end and the duplicates setting
  // has no effect. In a sorted one Find leaves the place to insert in index, also when it returns
  // false.
  if (sorted_ && Find(value, index)) {
    switch (duplicates_) {
      case TDuplicates::dupIgnore: return index;
      case TDuplicates::dupError: Error(u"Duplicate value", value);
      case TDuplicates::dupAccept: break;
    }
  }
  InsertAt(index, value);
  return index;
}

int TIntList::IndexOf(int value) const {
  if (sorted_) {
    int index = 0;
    return Find(value, index) ? index : -1;
  }
  for (int i = 0; i < count_; ++i) {
    if (items_[static_cast<size_t>(i)] == value) return i;
  }
  return -1;
}

int TIntList::GetItem(int index) const {
  CheckIndex(index);
  return items_[static_cast<size_t>(index)];
}

void TIntList::SetItem(int index, int value) {
  // Overwriting a value in place could break the order that Find depends on.
  if (sorted_) Error(kSortedListError, 0);
  CheckIndex(index);
  items_[static_cast<size_t>(index)] = value;
}

void TIntList::Delete(int index) {
  CheckIndex(index);
  std::copy(items_.begin() + index + 1, items_.begin() + count_, items_.begin() + index);
  // The capacity stays, and the slot that falls out of use keeps its old value.
  --count_;
}

void TIntList::Clear() {
  count_ = 0;
  std::vector<int>().swap(items_);
}

void TIntList::SetSorted(bool value) {
  if (value == sorted_) return;
  if (value && count_ > 1) {
    // The values are sorted in a copy and written back, which keeps the spare slots past count_
    // out of the sort. Duplicates already in the list remain.
    std::vector<int> values = ToVector();
    // Compares with < and > because a - b could overflow, as it would for 2147483647 and -1.
    SafeSort(values, [](int a, int b) { return a < b ? -1 : (a > b ? 1 : 0); });
    std::copy(values.begin(), values.end(), items_.begin());
  }
  sorted_ = value;
}

void TIntList::AssignTo(TPersistent& dest) const {
  auto* target = dynamic_cast<TIntList*>(&dest);
  if (!target) {
    TPersistent::AssignTo(dest);
    return;
  }
  if (target == this) return;
  target->Clear();
  target->SetCapacity(count_);
  // Goes through the target's own Add, so its sorted and duplicates settings apply and it may end
  // up with fewer values than this list.
  for (int i = 0; i < count_; ++i) target->Add(items_[static_cast<size_t>(i)]);
}

// ============================================================================
// TBitArray
// ============================================================================

TBitArray::TBitArray(int count) : count_(count) {
  if (count < 0) throw Exception(u"Illegal value for Count");
  // Rounds up to whole 32-bit words: 0 bits take 0 words, 32 take 1 and 33 take 2. Casting first
  // keeps the addition of 31 from overflowing an int.
  words_.assign((static_cast<size_t>(count) + 31) / 32, 0);
}

void TBitArray::CheckIndex(int index) const {
  if (index < 0 || index >= count_) throw Exception(Format(u"BitArray Index Out of bounds (%d)", {index}));
}

bool TBitArray::GetBit(int index) const {
  CheckIndex(index);
  const auto i = static_cast<unsigned>(index);
  // Bit 37 is in word 37 / 32 = 1 at position 37 % 32 = 5. The shift binds tighter than &, so the
  // bit is moved down before it is masked.
  return (words_[i / 32] >> (i % 32) & 1u) != 0;
}

void TBitArray::SetBit(int index, bool value) {
  CheckIndex(index);
  const auto i = static_cast<unsigned>(index);
  // The one is an unsigned 32-bit value, so shifting it up to position 31 does not touch a sign
  // bit.
  const uint32_t mask = uint32_t{1} << (i % 32);
  if (value) {
    words_[i / 32] |= mask;
  } else {
    words_[i / 32] &= ~mask;
  }
}

}  // namespace qor
