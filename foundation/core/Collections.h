// The add-in's own containers: keyed collections, name=value dictionaries,
// integer lists and bit arrays.
//
// TCollection is an ordered collection of object pointers with a virtual key
// (KeyOf) and comparison (Compare), a rule for items whose key is already
// present (TCollectionDuplicates), optional sorting and optional ownership.
// Subclasses choose the key (a name, an id, a file name ...) and set
// Sortable, Sorted, Duplicates and OwnsItems in their constructors.
// Content changes fire OnChange (held back inside BeginUpdate/EndUpdate and
// fired once when the outermost bracket closes); changes of Sorted or
// Duplicates fire OnStateChange. A handler that raises leaves the collection
// changed; the exception reaches the caller.
//
// TDictionary is a small table of name=value pairs in insertion order whose
// names ignore case; TIntList a sorted or unsorted list of 32-bit integers;
// TBitArray a fixed number of bits.
//
// None of these containers locks: one thread at a time.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "foundation/core/QoExceptions.h"
#include "platform/rtl/classes/Classes.h"
#include "platform/rtl/classes/Persistent.h"
#include "platform/rtl/text/String.h"

namespace qor {

// "Container error: %s". The code-taking form formats the code in decimal;
// the collections raise code 0 for a refused duplicate.
class EContainerError : public EQoToolsException {
 public:
  explicit EContainerError(int code);
  explicit EContainerError(const String& detail);
  const char* ClassName() const noexcept override { return "EContainerError"; }
};

// What Add and Insert do with an item whose key is already present.
enum TCollectionDuplicates {
  cdIgnore = 0,        // not added; the call answers -1 and the caller keeps the item
  cdAccept = 1,        // added
  cdFreeAndRaise = 2,  // freed through FreeItem, then EContainerError is raised
  cdRaise = 3          // EContainerError is raised; the caller keeps the item
};

// A key as KeyOf gives it and Compare reads it: an untyped pointer that the
// subclass interprets (the item itself by default).
using TCollectionKey = const void*;

class TCollection : public TPersistent {
  QOR_PERSISTENT_CLASS(TCollection)

 public:
  using TItemCompare = std::function<int(TObject* item1, TObject* item2)>;

  // Closes an update bracket on every path. End() closes it and may raise
  // what OnChange raises; the destructor (on an exception path, or when End
  // was not called) closes it and drops a handler's exception.
  class UpdateScope {
   public:
    explicit UpdateScope(TCollection& collection) : collection_(&collection) { collection.BeginUpdate(); }
    ~UpdateScope();
    UpdateScope(const UpdateScope&) = delete;
    UpdateScope& operator=(const UpdateScope&) = delete;
    void End();

   private:
    TCollection* collection_;
  };

  // Empty, not Sortable, not Sorted, cdIgnore, not owning its items.
  TCollection();
  // Clears the handlers and, when the collection owns its items, frees them.
  // A subclass that overrides FreeItem clears itself in its own destructor,
  // since only the base FreeItem is reachable here.
  ~TCollection() override;
  TCollection(const TCollection&) = delete;
  TCollection& operator=(const TCollection&) = delete;

  // ---- overridable behaviour
  // Order of two keys: negative, 0 or positive. Default: 0 for the same
  // pointer, else -1.
  virtual int Compare(TCollectionKey key1, TCollectionKey key2) const;
  // Frees an item. Default: deletes it.
  virtual void FreeItem(TObject* item);
  // The key of an item. Default: the item itself.
  virtual TCollectionKey KeyOf(const TObject* item) const;
  // Sorts the items unless the collection is marked Sorted.
  virtual void EnsureSorted();

  // ---- content
  // Applies the duplicates rule, then inserts at the sorted position when
  // Sorted, else at the end. Answers the index, -1 when cdIgnore refused it.
  int Add(TObject* item);
  // As Add, at index when not sorted (0 .. count); a sorted collection uses
  // the sorted position and ignores index.
  int Insert(int index, TObject* item);
  // Takes the item out, then frees it when OwnsItems.
  void Delete(int index);
  // Takes the item out without freeing it and answers it.
  TObject* Detach(int index);
  // Frees the items when OwnsItems (last to first, each after it left the
  // list), else only empties the list; OnChange fires once.
  void Clear();
  // Empties the list without freeing anything; OnChange fires once.
  void DeleteAll();
  void Exchange(int index1, int index2);
  // Moves the item at fromIndex so that it ends at toIndex (its sorted
  // position when Sorted). The item is never refused by the duplicates rule:
  // it is already part of the collection.
  void Move(int fromIndex, int toIndex);

  // ---- lookup
  // True when an item with the key exists. Sorted: binary search; index is
  // the first equal item under cdAccept, the equal item found otherwise, or
  // the insert position. Not sorted: the first equal item, or the count.
  [[nodiscard]] bool Search(TCollectionKey key, int& index) const;
  // Search with KeyOf(item).
  [[nodiscard]] bool FindItem(const TObject* item, int& index) const;
  // The item at index; "List index out of bounds (%d)" (EListError) outside.
  TObject* GetItem(int index) const { return static_cast<TObject*>(items_.Get(index)); }
  TObject* operator[](int index) const { return GetItem(index); }
  int GetCount() const { return items_.Count(); }
  int GetCapacity() const { return items_.Capacity(); }
  void SetCapacity(int capacity) { items_.SetCapacity(capacity); }
  // Index of the pointer itself (not by key), -1 when absent.
  int IndexOfItem(const TObject* item) const { return items_.IndexOf(item); }

  // ---- order
  // Sorts by key when Sortable and there are at least two items.
  void SortAll();
  // Sorts with a comparison of two items; does not change Sorted.
  void SortWith(const TItemCompare& compare);
  // Deletes every item whose key equals an earlier one (keeping the first
  // of each); deleted items are freed when OwnsItems.
  void RemoveDuplicates();

  // ---- settings
  bool Sortable() const { return sortable_; }
  // false also switches Sorted off.
  void SetSortable(bool value);
  bool Sorted() const { return sorted_; }
  // Switching on sorts first, and only takes effect when Sortable. Fires
  // OnStateChange whenever the requested value differs from the current one.
  void SetSorted(bool value);
  TCollectionDuplicates Duplicates() const { return duplicates_; }
  // Leaving cdAccept removes the duplicates present. Fires OnStateChange.
  void SetDuplicates(TCollectionDuplicates mode);
  bool OwnsItems() const { return ownsItems_; }
  void SetOwnsItems(bool value) { ownsItems_ = value; }

  // ---- update brackets
  void BeginUpdate() { ++updateCount_; }
  // Closing the outermost bracket fires OnChange (also when nothing changed).
  void EndUpdate();
  int UpdateCount() const { return updateCount_; }

  // Copies the item pointers of another collection (the items are shared,
  // not copied). Sorted targets, and cdAccept sources into a target with
  // another rule, clear and add every item through the duplicates rule
  // (a refused duplicate is never freed here: it belongs to the source);
  // otherwise the pointers are copied as they stand. The items that the
  // target owned and that the source does not hold are freed first. When
  // both collections own their items the call is refused with
  // EContainerError, since both would free the same items; switch one of
  // them to not owning first. Other sources: the persistent base's error.
  void Assign(const TPersistent& source) override;

  [[noreturn]] void RaiseContainerError(int code) const;

  TNotifyEvent OnChange;
  TNotifyEvent OnStateChange;

 protected:
  // Fires OnChange unless inside an update bracket.
  void Changed();
  void StateChanged();

 private:
  // kApply: the duplicates rule as Add has it; kApplyNoFree: the same, but
  // cdFreeAndRaise raises without freeing (the item belongs to someone
  // else); kNone: no check (the item is already part of the collection).
  enum class DuplicateCheck { kApply, kApplyNoFree, kNone };
  int InsertItem(int index, TObject* item, bool useIndex, DuplicateCheck check);
  void AssignCollection(const TCollection& source);
  void EndUpdateNoThrow() noexcept;

  TList items_;
  bool sortable_ = false;
  bool sorted_ = false;
  bool ownsItems_ = false;
  TCollectionDuplicates duplicates_ = cdIgnore;
  int updateCount_ = 0;
};

// ============================================================================
// TDictionary
// ============================================================================

struct TNameValuePair {
  String Name;
  String Value;
};

// Name=value pairs in insertion order. Names ignore case; Add does not look
// for an existing name, so a name may occur more than once, and lookups find
// the first. Index errors raise EQoToolsException "List index out of bounds
// (%d)".
class TDictionary : public TPersistent {
  QOR_PERSISTENT_CLASS(TDictionary)

 public:
  TDictionary() = default;

  int Count() const { return static_cast<int>(items_.size()); }
  int Capacity() const { return capacity_; }

  // Appends the pair; answers its index.
  int Add(const String& name, const String& value);
  // Appends only a non-empty value; -1 otherwise.
  int AddIfValue(const String& name, const String& value);
  // "True" or "False".
  int AddBool(const String& name, bool value);
  int AddInt(const String& name, long long value);
  // Replaces the value of the first pair with the name, or appends the pair.
  int SetValue(const String& name, const String& value);
  void SetValueAt(int index, const String& value);

  // The value of the first pair with the name, "" when absent.
  String GetValue(const String& name) const;
  String GetValueAt(int index) const;
  String GetName(int index) const;
  // def when the value is empty, absent or not a boolean word.
  bool GetBool(const String& name, bool def) const;
  // def when the value is empty, absent or not an integer.
  int GetInt(const String& name, int def) const;
  // The integer; EConvertError when the value is not one (also when absent).
  int GetIntStrict(const String& name) const;

  bool Contains(const String& name) const { return IndexOfName(name) >= 0; }
  int IndexOfName(const String& name) const;
  void Delete(int index);
  // Deletes the first pair with the name; nothing when absent.
  void Remove(const String& name);
  // Empties the table and gives back its storage.
  void Clear();

  // Each pair as name=value followed by CR LF.
  String GetText() const;
  // Clears, then reads the lines as AssignStrings does.
  void SetText(StringView text);

  // From another dictionary (every pair in order); other sources: the
  // persistent base's error.
  void Assign(const TPersistent& source) override;
  // Clears, then splits every line at its first '=' into name and value;
  // lines without '=' are skipped.
  void AssignStrings(const TStrings& strings);
  void Assign(const TStrings& strings) { AssignStrings(strings); }
  // Clears target and adds name=value for every pair, in one update bracket.
  void AssignTo(TStrings& target) const;

  // Raises EQoToolsException with Format(message, value).
  [[noreturn]] void Error(StringView message, int value) const;

 protected:
  using TPersistent::AssignTo;

 private:
  void CheckIndex(int index) const;
  void Grow();

  std::vector<TNameValuePair> items_;
  int capacity_ = 0;
};

// ============================================================================
// TIntList
// ============================================================================

// 32-bit integers, unsorted or sorted. The duplicates rule (dupIgnore by
// default) applies to Add on a sorted list. Errors raise EListError through
// Error: "List index out of bounds (%d)", "List count out of bounds (%d)",
// "List capacity out of bounds (%d)", "Operation not allowed on sorted list"
// and "Duplicate value".
class TIntList : public TPersistent {
  QOR_PERSISTENT_CLASS(TIntList)

 public:
  TIntList() = default;

  int Count() const { return count_; }
  // 0 .. 134217727; new entries are 0.
  void SetCount(int count);
  int Capacity() const { return static_cast<int>(items_.size()); }
  // Count .. 134217727.
  void SetCapacity(int capacity);

  // Unsorted: appends. Sorted: inserts at the binary-search position; a
  // present value is refused (dupIgnore: its index is answered), raises
  // (dupError) or is inserted before the equal values (dupAccept).
  int Add(int value);
  int IndexOf(int value) const;
  bool Contains(int value) const { return IndexOf(value) >= 0; }
  // Binary search (meaningful when sorted): true when found; index is the
  // first equal value under dupAccept, the equal value found otherwise, or
  // the insert position.
  [[nodiscard]] bool Find(int value, int& index) const;

  int GetItem(int index) const;
  int operator[](int index) const { return GetItem(index); }
  // Refused on a sorted list.
  void SetItem(int index, int value);
  void Delete(int index);
  int Last() const { return GetItem(count_ - 1); }
  // Count and capacity to 0.
  void Clear();

  bool Sorted() const { return sorted_; }
  // Switching on sorts the values ascending.
  void SetSorted(bool value);
  TDuplicates Duplicates() const { return duplicates_; }
  void SetDuplicates(TDuplicates value) { duplicates_ = value; }

  std::vector<int> ToVector() const { return std::vector<int>(items_.begin(), items_.begin() + count_); }

 protected:
  // Into another TIntList: clears it and adds every value through its Add,
  // so its sorting and rule apply.
  void AssignTo(TPersistent& dest) const override;
  virtual void Grow();
  // Raises EListError with Format(message, data).
  [[noreturn]] virtual void Error(StringView message, int data) const;

 private:
  void CheckIndex(int index) const;
  void InsertAt(int index, int value);

  std::vector<int> items_;  // size() is the capacity; the first count_ are in use
  int count_ = 0;
  TDuplicates duplicates_ = TDuplicates::dupIgnore;
  bool sorted_ = false;
};

// ============================================================================
// TBitArray
// ============================================================================

// A fixed number of bits, all clear at creation; bit i is bit i mod 32 of
// word i div 32.
class TBitArray : public TObject {
 public:
  // Exception "Illegal value for Count" when count is negative.
  explicit TBitArray(int count);

  int Count() const { return count_; }
  int WordCount() const { return static_cast<int>(words_.size()); }
  // Exception "BitArray Index Out of bounds (%d)" outside 0 .. Count-1.
  bool GetBit(int index) const;
  void SetBit(int index, bool value);
  bool operator[](int index) const { return GetBit(index); }

 private:
  void CheckIndex(int index) const;

  int count_;
  std::vector<uint32_t> words_;
};

}  // namespace qor
