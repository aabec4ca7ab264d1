// Reference-counted lists and guards that travel between parts of the add-in
// without an owner.
//
// IStringList is the common way to hand a list of strings (with optional,
// unowned objects) from one part to another; TIStringList implements it over
// a string list it owns. IObjectGuard ties the lifetime of temporary objects
// to the last reference to the guard. IList is a list of untyped, unowned
// pointers. Each is held as a std::shared_ptr and created by its New...
// factory.
//
// The interfaces of the add-in offer the object behind them explicitly
// through IObjectProvider; ObjectFromInterface asks for it and never raises.
#pragma once

#include <initializer_list>
#include <memory>
#include <type_traits>
#include <vector>

#include "platform/rtl/classes/Classes.h"
#include "platform/rtl/system/SysUtils.h"
#include "platform/rtl/text/String.h"

namespace qor {

// ---- the object behind an interface ----------------------------------------------

// Implemented by interfaces whose implementing object may be reached.
class IObjectProvider {
 public:
  virtual ~IObjectProvider() = default;
  // The object that implements the interface, or nullptr.
  virtual TObject* GetImplementingObject() const noexcept = 0;
};

// The object behind an interface pointer: what its IObjectProvider offers,
// else the object itself when the implementation is a TObject, else nullptr.
// nullptr gives nullptr; nothing here raises.
template <class I>
TObject* ObjectFromInterface(I* intf) noexcept {
  if (intf == nullptr) return nullptr;
  if constexpr (std::is_polymorphic_v<I>) {
    if (const auto* provider = dynamic_cast<const IObjectProvider*>(intf)) return provider->GetImplementingObject();
    if (const auto* obj = dynamic_cast<const TObject*>(intf)) return const_cast<TObject*>(obj);
  }
  return nullptr;
}

template <class I>
TObject* ObjectFromInterface(const std::shared_ptr<I>& intf) noexcept {
  return ObjectFromInterface(intf.get());
}

// ---- string lists ---------------------------------------------------------------

// A platform string list whose comparisons respect case from the start.
class TCaseSensitiveStrList : public TStringList {
 public:
  TCaseSensitiveStrList() { SetCaseSensitive(true); }
};

// A reference-counted list of strings with optional objects. Every operation
// forwards to the owned string list and so has its semantics (IndexOf ignores
// case unless CaseSensitive is on; a bad index raises EStringListError
// "List index out of bounds (%d)").
class IStringList : public virtual IObjectProvider {
 public:
  virtual int Add(const String& s) = 0;
  // Appends Format(fmt, args); returns its index.
  virtual int AddFmt(StringView fmt, std::initializer_list<FormatArg> args) = 0;
  virtual int AddObject(const String& s, TObject* obj) = 0;
  virtual void Clear() = 0;
  virtual bool Contains(const String& s) const = 0;
  virtual void Delete(int index) = 0;
  // Binary search of a sorted list; index is where s is or would be inserted.
  [[nodiscard]] virtual bool Find(const String& s, int& index) const = 0;
  virtual bool GetCaseSensitive() const = 0;
  virtual String GetCommaText() const = 0;
  virtual int GetCount() const = 0;
  virtual TDuplicates GetDuplicates() const = 0;
  // The last string; an empty list raises the list index error.
  virtual String GetLast() const = 0;
  // The owned string list itself (it stays owned by the interface object).
  virtual TStringList& GetList() = 0;
  virtual const TStringList& GetList() const = 0;
  virtual String GetName(int index) const = 0;
  virtual TObject* GetObject(int index) const = 0;
  virtual bool GetSorted() const = 0;
  virtual String GetString(int index) const = 0;
  // All lines, each followed by CR LF.
  virtual String GetText() const = 0;
  virtual String GetValueFromIndex(int index) const = 0;
  virtual String GetValue(const String& name) const = 0;
  virtual int IndexOf(const String& s) const = 0;
  virtual int IndexOfName(const String& name) const = 0;
  virtual void Insert(int index, const String& s) = 0;
  virtual void InsertObject(int index, const String& s, TObject* obj) = 0;
  // Replaces the content with the lines of a text file read with
  // byte-order-mark detection (LoadStringsFromFile).
  virtual void LoadFromFile(const String& fileName) = 0;
  // Replaces the content with the lines of a file taken as UTF-8.
  virtual void LoadFromUtf8File(const String& fileName) = 0;
  // Deletes every line without a character above the blank.
  virtual void RemoveBlankLines() = 0;
  // Writes the text as UTF-8 with its byte-order mark (SaveStringsUtf8).
  virtual void SaveToFile(const String& fileName) const = 0;
  virtual void SetCaseSensitive(bool value) = 0;
  virtual void SetCommaText(StringView text) = 0;
  virtual void SetDuplicates(TDuplicates mode) = 0;
  // Replaces the last string; an empty list raises the list index error.
  virtual void SetLast(const String& s) = 0;
  virtual void SetObject(int index, TObject* obj) = 0;
  virtual void SetSorted(bool value) = 0;
  virtual void SetString(int index, const String& s) = 0;
  virtual void SetText(StringView text) = 0;
  // Sets the value of a name=value line (an empty value deletes the line).
  virtual void SetValue(const String& name, const String& value) = 0;
  // Deletes blank lines at the start and at the end; inner ones stay.
  virtual void TrimBlankLines() = 0;
  // Removes trailing white space from every line.
  virtual void TrimRight() = 0;
};

class TIStringList : public TObject, public IStringList {
 public:
  // The list starts with the lines of text (none when it is empty).
  explicit TIStringList(const String& text = u"");

  TObject* GetImplementingObject() const noexcept override { return const_cast<TIStringList*>(this); }

  int Add(const String& s) override;
  int AddFmt(StringView fmt, std::initializer_list<FormatArg> args) override;
  int AddObject(const String& s, TObject* obj) override;
  void Clear() override;
  bool Contains(const String& s) const override;
  void Delete(int index) override;
  [[nodiscard]] bool Find(const String& s, int& index) const override;
  bool GetCaseSensitive() const override;
  String GetCommaText() const override;
  int GetCount() const override;
  TDuplicates GetDuplicates() const override;
  String GetLast() const override;
  TStringList& GetList() override { return list_; }
  const TStringList& GetList() const override { return list_; }
  String GetName(int index) const override;
  TObject* GetObject(int index) const override;
  bool GetSorted() const override;
  String GetString(int index) const override;
  String GetText() const override;
  String GetValueFromIndex(int index) const override;
  String GetValue(const String& name) const override;
  int IndexOf(const String& s) const override;
  int IndexOfName(const String& name) const override;
  void Insert(int index, const String& s) override;
  void InsertObject(int index, const String& s, TObject* obj) override;
  void LoadFromFile(const String& fileName) override;
  void LoadFromUtf8File(const String& fileName) override;
  void RemoveBlankLines() override;
  void SaveToFile(const String& fileName) const override;
  void SetCaseSensitive(bool value) override;
  void SetCommaText(StringView text) override;
  void SetDuplicates(TDuplicates mode) override;
  void SetLast(const String& s) override;
  void SetObject(int index, TObject* obj) override;
  void SetSorted(bool value) override;
  void SetString(int index, const String& s) override;
  void SetText(StringView text) override;
  void SetValue(const String& name, const String& value) override;
  void TrimBlankLines() override;
  void TrimRight() override;

 private:
  TStringList list_;
};

std::shared_ptr<IStringList> NewStringList(const String& text = u"");

// ---- object guard ----------------------------------------------------------------

// Owns the objects handed to Guard and deletes them, the last guarded first,
// when the last reference to the guard goes.
class IObjectGuard : public virtual IObjectProvider {
 public:
  // Takes ownership of obj and returns it (nullptr is accepted and ignored).
  virtual TObject* Guard(std::unique_ptr<TObject> obj) = 0;

  // The same for a derived class, returning the typed pointer.
  template <class T>
  requires(std::is_base_of_v<TObject, T> && !std::is_same_v<T, TObject>) T* Guard(std::unique_ptr<T> obj) {
    T* raw = obj.get();
    Guard(std::unique_ptr<TObject>(std::move(obj)));
    return raw;
  }
};

class TObjectGuard : public TObject, public IObjectGuard {
 public:
  TObjectGuard() = default;
  ~TObjectGuard() override;
  TObjectGuard(const TObjectGuard&) = delete;
  TObjectGuard& operator=(const TObjectGuard&) = delete;

  TObject* GetImplementingObject() const noexcept override { return const_cast<TObjectGuard*>(this); }
  using IObjectGuard::Guard;
  TObject* Guard(std::unique_ptr<TObject> obj) override;

 private:
  std::vector<std::unique_ptr<TObject>> objects_;
};

std::shared_ptr<IObjectGuard> NewObjectGuard();

// ---- pointer list ----------------------------------------------------------------

// A reference-counted list of untyped pointers; the items are not owned. A bad
// index raises EListError "List index out of bounds (%d)".
class IList : public virtual IObjectProvider {
 public:
  virtual int Add(void* item) = 0;
  virtual void Clear() = 0;
  virtual void Delete(int index) = 0;
  virtual int GetCount() const = 0;
  virtual void* GetItem(int index) const = 0;
  // The owned pointer list itself (it stays owned by the interface object).
  virtual TList& GetList() = 0;
  virtual const TList& GetList() const = 0;
  virtual int IndexOf(const void* item) const = 0;
  virtual void Insert(int index, void* item) = 0;
  // Grows with nullptr items or cuts the list.
  virtual void SetCount(int count) = 0;
  virtual void SetItem(int index, void* item) = 0;
};

class TIList : public TObject, public IList {
 public:
  TIList() = default;

  TObject* GetImplementingObject() const noexcept override { return const_cast<TIList*>(this); }

  int Add(void* item) override { return list_.Add(item); }
  void Clear() override { list_.Clear(); }
  void Delete(int index) override { list_.Delete(index); }
  int GetCount() const override { return list_.Count(); }
  void* GetItem(int index) const override { return list_.Get(index); }
  TList& GetList() override { return list_; }
  const TList& GetList() const override { return list_; }
  int IndexOf(const void* item) const override { return list_.IndexOf(item); }
  void Insert(int index, void* item) override { list_.Insert(index, item); }
  void SetCount(int count) override { list_.SetCount(count); }
  void SetItem(int index, void* item) override { list_.Put(index, item); }

 private:
  TList list_;
};

std::shared_ptr<IList> NewList();

}  // namespace qor
