// The run-time library's base object, string lists and pointer lists.
//
// TStrings is the abstract list of strings with objects that controls (memo
// lines, list items) and TStringList implement; its shared behaviour (text,
// comma and delimited text, names and values, update brackets, files) lives
// here once. Semantics follow the platform's lists: IndexOf ignores case by
// default, Sorted lists keep order and answer Find by binary search, and an
// index out of range raises EStringListError "List index out of bounds (%d)".
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/rtl/system/Exceptions.h"
#include "platform/rtl/text/String.h"

namespace qor {

// Base of every object a list may carry; deleting through it is safe.
class TObject {
 public:
  virtual ~TObject() = default;
};

using TNotifyEvent = std::function<void(TObject* sender)>;

enum class TDuplicates { dupIgnore, dupAccept, dupError };

// Text encodings of TStrings files: the list remembers the encoding it was
// loaded with and saves in it (ANSI by default; UTF-8 and UTF-16LE with a
// byte-order mark).
enum class TStringsEncoding { Ansi, Utf8, Utf16LE };

class TStrings : public TObject {
 public:
  TStrings() = default;
  TStrings(const TStrings&) = delete;
  TStrings& operator=(const TStrings&) = delete;
  ~TStrings() override = default;

  // ---- the operations a concrete list provides
  virtual int Count() const = 0;
  virtual String Get(int index) const = 0;
  virtual void Put(int index, const String& s);
  virtual TObject* GetObject(int index) const;
  virtual void PutObject(int index, TObject* obj);
  virtual void Insert(int index, const String& s) = 0;
  virtual void InsertObject(int index, const String& s, TObject* obj);
  virtual void Delete(int index) = 0;
  // The count strings from index on (fewer when the list ends before them),
  // as one change; index may be Count (nothing to delete).
  virtual void DeleteRange(int index, int count);
  // The strings of lines (without their objects) at index, in their order,
  // as one change; index may be Count. Nothing at all for no lines.
  virtual void InsertStrings(int index, const TStrings& lines);
  virtual void Clear() = 0;
  virtual void Exchange(int index1, int index2);
  virtual void Move(int curIndex, int newIndex);
  virtual int Add(const String& s);
  virtual int AddObject(const String& s, TObject* obj);
  virtual int IndexOf(const String& s) const;
  virtual int IndexOfName(const String& name) const;
  // Copies the strings with their objects, LineBreak, Delimiter, QuoteChar,
  // NameValueSeparator, StrictDelimiter and Encoding; not a TStringList's
  // Sorted, Duplicates or CaseSensitive (a sorted target sorts what it gets).
  virtual void Assign(const TStrings& source);
  // The same strings in the same order, compared exactly.
  virtual bool Equals(const TStrings& other) const;

  // ---- shared behaviour
  String operator[](int index) const { return Get(index); }
  String Strings(int index) const { return Get(index); }
  void SetStrings(int index, const String& s) { Put(index, s); }
  TObject* Objects(int index) const { return GetObject(index); }
  void SetObjects(int index, TObject* obj) { PutObject(index, obj); }
  void Append(const String& s) { Add(s); }
  void AddStrings(const TStrings& strings);
  void AddStrings(const std::vector<String>& strings);
  int IndexOfObject(const TObject* obj) const;

  // Each line followed by LineBreak (CR LF). Setting splits at CR, LF and CR LF
  // when LineBreak is one of those, else only at LineBreak; a trailing break
  // gives no extra empty line, and an empty text clears the list.
  String Text() const;
  void SetText(StringView text);
  // Delimited text, with the platform's quoting rules. Getting: an item is
  // quoted (AnsiQuotedStr with QuoteChar) when it contains QuoteChar, the
  // Delimiter or, unless StrictDelimiter, a character up to the blank; empty
  // items stay bare except that a list of exactly one empty line gives two
  // quote characters. Setting: unless StrictDelimiter, blanks around items are
  // skipped and a blank also ends an unquoted item; an item starting with
  // QuoteChar is read with AnsiExtractQuotedStr and text right after its
  // closing quote starts the next item; a Delimiter that is the very last
  // character adds a final empty item. QuoteChar #0 means no quoting.
  // CommaText is DelimitedText with ',' and '"' and StrictDelimiter off.
  String CommaText() const;
  void SetCommaText(StringView text);
  String DelimitedText() const;
  void SetDelimitedText(StringView text);
  Char Delimiter() const { return delimiter_; }
  void SetDelimiter(Char c) { delimiter_ = c; }
  Char QuoteChar() const { return quoteChar_; }
  void SetQuoteChar(Char c) { quoteChar_ = c; }
  bool StrictDelimiter() const { return strictDelimiter_; }
  void SetStrictDelimiter(bool b) { strictDelimiter_ = b; }
  Char NameValueSeparator() const { return nameValueSeparator_; }
  void SetNameValueSeparator(Char c) { nameValueSeparator_ = c; }
  const String& LineBreak() const { return lineBreak_; }
  void SetLineBreak(String lb) { lineBreak_ = std::move(lb); }

  // name=value lines, split at the first NameValueSeparator; names compare as
  // CompareStrings does. A line without separator has the empty name.
  String Names(int index) const;
  String Values(const String& name) const;
  // An empty value deletes the line; a new name adds "name=value" (placed by
  // the sort on a sorted list); an existing line is replaced (refused on a
  // sorted list, as Put is).
  void SetValues(const String& name, const String& value);
  String ValueFromIndex(int index) const;
  void SetValueFromIndex(int index, const String& value);

  // Update brackets nest: SetUpdateState(true) on the first BeginUpdate and
  // (false) on the last EndUpdate, so TStringList fires OnChanging once at the
  // start and OnChange once at the end. An EndUpdate without BeginUpdate is
  // ignored.
  void BeginUpdate();
  void EndUpdate();
  int UpdateCount() const { return updateCount_; }

  // Files: Load detects a byte-order mark (UTF-8, UTF-16LE: an odd last byte
  // reads as U+FFFD); without one the bytes are ANSI. Save writes in the encoding last loaded or set (ANSI by
  // default), with its mark, through a temporary file renamed over the target.
  // Raises EFOpenError / EFCreateError naming the file; a failed load leaves
  // the list unchanged.
  void LoadFromFile(const String& fileName);
  void SaveToFile(const String& fileName) const;
  TStringsEncoding Encoding() const { return encoding_; }
  void SetEncoding(TStringsEncoding e) { encoding_ = e; }

  std::vector<String> ToVector() const;

 protected:
  // Called on the first BeginUpdate and the last EndUpdate.
  virtual void SetUpdateState(bool updating);
  virtual int CompareStrings(const String& a, const String& b) const;
  [[noreturn]] void Error(int index) const;  // "List index out of bounds (%d)"

 private:
  Char delimiter_ = u',';
  Char quoteChar_ = u'"';
  Char nameValueSeparator_ = u'=';
  bool strictDelimiter_ = false;
  String lineBreak_ = u"\r\n";
  int updateCount_ = 0;
  TStringsEncoding encoding_ = TStringsEncoding::Ansi;
};

class TStringList;
// Comparison of two items by index, as the platform's custom sort passes them.
using TStringListSortCompare = std::function<int(TStringList& list, int index1, int index2)>;

class TStringList : public TStrings {
 public:
  TStringList() = default;
  explicit TStringList(bool ownsObjects) : ownsObjects_(ownsObjects) {}
  ~TStringList() override;

  int Count() const override { return static_cast<int>(items_.size()); }
  String Get(int index) const override;
  void Put(int index, const String& s) override;
  TObject* GetObject(int index) const override;
  void PutObject(int index, TObject* obj) override;
  void Insert(int index, const String& s) override;
  void InsertObject(int index, const String& s, TObject* obj) override;
  void Delete(int index) override;
  void DeleteRange(int index, int count) override;
  void InsertStrings(int index, const TStrings& lines) override;
  void Clear() override;
  // Insert, InsertObject, Put and Move raise EStringListError "Operation not
  // allowed on sorted list" on a sorted list; Exchange is allowed there, as on
  // the platform's list.
  void Exchange(int index1, int index2) override;
  // Moves the item with its object (an owned object survives the move); both
  // indexes are checked before anything changes; not allowed on a sorted list.
  void Move(int curIndex, int newIndex) override;
  int Add(const String& s) override;
  int AddObject(const String& s, TObject* obj) override;
  int IndexOf(const String& s) const override;

  // Binary search of a sorted list: true when found; index is where it is or
  // where it would be inserted. With dupAccept the first equal item is found.
  [[nodiscard]] virtual bool Find(const String& s, int& index) const;
  // Stable sorts by CompareStrings or by a comparison of indexes (SafeSort, so
  // any comparison is safe; the comparison sees the unsorted list and a
  // comparison that throws leaves it unchanged). Both do nothing on a list
  // that is Sorted already. Add on a sorted list inserts at the Find position
  // by Duplicates: dupIgnore returns the existing index, dupError raises
  // EStringListError "String list does not allow duplicates".
  virtual void Sort();
  virtual void CustomSort(const TStringListSortCompare& compare);

  bool Sorted() const { return sorted_; }
  void SetSorted(bool value);
  TDuplicates Duplicates() const { return duplicates_; }
  void SetDuplicates(TDuplicates d) { duplicates_ = d; }
  bool CaseSensitive() const { return caseSensitive_; }
  void SetCaseSensitive(bool value);
  // An owning list deletes the objects of lines it deletes or clears and of
  // its lines when destroyed; PutObject does not delete the object it
  // replaces (set nil before Delete to take an object back).
  bool OwnsObjects() const { return ownsObjects_; }
  void SetOwnsObjects(bool value) { ownsObjects_ = value; }
  int Capacity() const { return static_cast<int>(items_.capacity()); }
  void SetCapacity(int capacity);

  TNotifyEvent OnChange;
  TNotifyEvent OnChanging;

 protected:
  void SetUpdateState(bool updating) override;
  int CompareStrings(const String& a, const String& b) const override;
  virtual void Changed();
  virtual void Changing();

 private:
  struct Item {
    String s;
    TObject* obj = nullptr;
  };
  void InsertItem(int index, const String& s, TObject* obj);
  void CheckIndex(int index) const;

  std::vector<Item> items_;
  bool sorted_ = false;
  bool caseSensitive_ = false;
  bool ownsObjects_ = false;
  TDuplicates duplicates_ = TDuplicates::dupIgnore;
};

// A list of untyped pointers; EListError "List index out of bounds (%d)" on a
// bad index ("List count ..." / "List capacity out of bounds (%d)" for
// SetCount / SetCapacity). Notify tells a derived list about every non-nil
// item that enters (Added), leaves by Delete, Remove, Clear, SetCount or Put
// (Deleted, after it has left) or is taken out by Extract (Extracted). Move
// and Exchange announce nothing.
class TList : public TObject {
 public:
  using Compare = std::function<int(void* a, void* b)>;
  TList() = default;
  TList(const TList&) = delete;
  TList& operator=(const TList&) = delete;
  ~TList() override;

  int Count() const { return static_cast<int>(items_.size()); }
  void SetCount(int count);  // grows with nullptr or shrinks (Notify for removed items)
  int Capacity() const { return static_cast<int>(items_.capacity()); }
  void SetCapacity(int capacity);
  void* Get(int index) const;
  void Put(int index, void* item);
  void* operator[](int index) const { return Get(index); }
  int Add(void* item);
  void Insert(int index, void* item);
  void Delete(int index);
  int Remove(void* item);     // index it had, -1 when absent
  void* Extract(void* item);  // removes without Notify(deleted); nullptr when absent
  void Clear();
  void Exchange(int index1, int index2);
  void Move(int curIndex, int newIndex);
  int IndexOf(const void* item) const;
  void* First() const;
  void* Last() const;
  void Pack();                        // removes nullptr items
  void Sort(const Compare& compare);  // SafeSort
  void Assign(const TList& source);
  const std::vector<void*>& Items() const { return items_; }

 protected:
  enum class Notification { Added, Extracted, Deleted };
  virtual void Notify(void* item, Notification action);

 private:
  void CheckIndex(int index) const;
  std::vector<void*> items_;
};

// A pointer list of objects that deletes them when OwnsObjects is on (the
// default) and they are deleted, cleared or replaced.
class TObjectList : public TList {
 public:
  explicit TObjectList(bool ownsObjects = true) : ownsObjects_(ownsObjects) {}
  ~TObjectList() override;

  TObject* GetItem(int index) const { return static_cast<TObject*>(Get(index)); }
  void SetItem(int index, TObject* obj) { Put(index, obj); }
  int Add(TObject* obj) { return TList::Add(obj); }
  void Insert(int index, TObject* obj) { TList::Insert(index, obj); }
  int Remove(TObject* obj) { return TList::Remove(obj); }
  TObject* Extract(TObject* obj) { return static_cast<TObject*>(TList::Extract(obj)); }
  int IndexOf(const TObject* obj) const { return TList::IndexOf(obj); }
  bool OwnsObjects() const { return ownsObjects_; }
  void SetOwnsObjects(bool value) { ownsObjects_ = value; }

 protected:
  void Notify(void* item, Notification action) override;

 private:
  bool ownsObjects_;
};

}  // namespace qor
