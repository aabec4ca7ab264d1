// Configuration stores: one ini-like interface over an ini file and over a
// registry key.
//
// TStore is the interface: sections holding named string values. TIniStore
// keeps them in a TUtf8IniFile; TRegistryStore in the registry store, where
// each section is a subkey of the store's key path and each ident a string
// value of it (created when written; reads of a missing key give the
// default; reading a value of another type raises ERegistryException, as the
// registry does). A section "exists" when it holds at least one value.
//
// TConfigStore adds the conventions every stored setting follows:
//   - an integer is its decimal text;
//   - a string list is "Count" plus the values "H0", "H1", ... one per line.
//     A list owns its section: WriteStrings erases the section first (on the
//     registry back end that deletes the subkey with everything below it),
//     so nothing else may be kept in a list's section;
//   - an object is one value per published property of the default kinds,
//     named after the property, in name order.
// An ini file trims the blanks at both ends of a value when it is read back
// from the file (as the platform's ini files and other readers do), so a
// text with leading or trailing blanks comes back without them there; the
// registry back end keeps every character.
// Errors of the back ends (an unwritable file, a key without access) reach
// the caller; conversion errors while setting a property are reported as
// TObjectAccess reports them and do not stop the loop.
//
// On the registry back end every write of a list, an object or a section
// (WriteStrings, WriteObject, EraseSection, and a WriteString that creates
// its section's key) is one change of the registry file: it replaces the
// file once, so another process, or the file after a crash or a kill, holds
// all of the old content or all of the new. A write that fails half-way
// (a value beyond the registry's bounds) changes nothing. ReadStrings reads
// the whole list from one consistent view of the file. The ini back end
// keeps everything in memory until UpdateFile writes the file whole.
#pragma once

#include <memory>

#include "foundation/text/Utf8IniFile.h"
#include "platform/os/Registry.h"
#include "platform/rtl/classes/Classes.h"
#include "platform/rtl/text/String.h"

namespace qor {

// A group of operations on a store that the back end carries out as one
// (see TStore::BeginBatch).
class TStoreBatch {
 public:
  virtual ~TStoreBatch() = default;
  // Makes the group's writes take effect at once; a batch destroyed without
  // Commit drops them.
  virtual void Commit() = 0;
};

class TStore : public TObject {
 public:
  TStore() = default;
  TStore(const TStore&) = delete;
  TStore& operator=(const TStore&) = delete;

  // Groups the operations that follow on this thread, until the batch ends,
  // into one: with forWriting, one change that reaches the file at Commit;
  // without it, reads from one consistent view (writes then fail). nullptr
  // when the back end needs no grouping (each operation stands alone).
  virtual std::unique_ptr<TStoreBatch> BeginBatch(bool forWriting);

  // The file name of an ini store, the key path of a registry store.
  virtual String GetFileName() const = 0;
  virtual void DeleteKey(const String& section, const String& ident) = 0;
  virtual void EraseSection(const String& section) = 0;
  virtual void UpdateFile() = 0;
  // Clear the list, then add the section's value names.
  virtual void ReadSection(const String& section, TStrings& strings) = 0;
  // Clear the list, then add the section names.
  virtual void ReadSections(TStrings& strings) = 0;
  virtual String ReadString(const String& section, const String& ident, const String& defaultValue) = 0;
  virtual bool SectionExists(const String& section) = 0;
  virtual bool ValueExists(const String& section, const String& ident) = 0;
  virtual void WriteString(const String& section, const String& ident, const String& value) = 0;
};

class TIniStore final : public TStore {
 public:
  // Loads the file at once (see TUtf8IniFile).
  explicit TIniStore(const String& fileName);

  String GetFileName() const override { return file_->FileName(); }
  void DeleteKey(const String& section, const String& ident) override;
  void EraseSection(const String& section) override;
  // Writes the file; nothing when the file name is empty.
  void UpdateFile() override;
  void ReadSection(const String& section, TStrings& strings) override;
  void ReadSections(TStrings& strings) override;
  String ReadString(const String& section, const String& ident, const String& defaultValue) override;
  bool SectionExists(const String& section) override;
  bool ValueExists(const String& section, const String& ident) override;
  void WriteString(const String& section, const String& ident, const String& value) override;

  TUtf8IniFile& File() { return *file_; }

 private:
  std::unique_ptr<TUtf8IniFile> file_;
};

class TRegistryStore final : public TStore {
 public:
  // path: the '\'-separated key below root that holds the sections.
  TRegistryStore(TRootKey root, String path);

  String GetFileName() const override { return path_; }
  // A registry transaction on the root (TRegistryTransaction).
  std::unique_ptr<TStoreBatch> BeginBatch(bool forWriting) override;
  void DeleteKey(const String& section, const String& ident) override;
  // Deletes the section's key with everything below it; for the unnamed
  // section (the store's own key) only the key's values.
  void EraseSection(const String& section) override;
  // Every write is already on disk: nothing to do.
  void UpdateFile() override {}
  void ReadSection(const String& section, TStrings& strings) override;
  void ReadSections(TStrings& strings) override;
  String ReadString(const String& section, const String& ident, const String& defaultValue) override;
  bool SectionExists(const String& section) override;
  bool ValueExists(const String& section, const String& ident) override;
  void WriteString(const String& section, const String& ident, const String& value) override;

  TRootKey RootKey() const { return root_; }

 private:
  String SectionKey(const String& section) const;
  TRootKey root_;
  String path_;
};

class TConfigStore : public TObject {
 public:
  explicit TConfigStore(std::unique_ptr<TStore> store);
  TConfigStore(const TConfigStore&) = delete;
  TConfigStore& operator=(const TConfigStore&) = delete;

  static std::unique_ptr<TConfigStore> CreateIni(const String& fileName);
  static std::unique_ptr<TConfigStore> CreateRegistry(TRootKey root, const String& path);

  // Frees the current back end and takes store.
  void SetStore(std::unique_ptr<TStore> store);
  TStore& Store() const { return *store_; }
  String GetFileName() const { return store_->GetFileName(); }

  virtual void DeleteKey(const String& section, const String& ident);
  virtual void EraseSection(const String& section);
  virtual void UpdateFile();
  virtual void ReadSection(const String& section, TStrings& strings);
  virtual void ReadSections(TStrings& strings);
  virtual String ReadString(const String& section, const String& ident, const String& defaultValue);
  virtual void WriteString(const String& section, const String& ident, const String& value);

  // The value as a number (StrToInt rules); defaultValue when missing or not
  // a number.
  int ReadInteger(const String& section, const String& ident, int defaultValue);
  void WriteInteger(const String& section, const String& ident, int value);
  // Clears strings and adds "H0" .. "H<Count-1>" (missing values as empty
  // lines), inside one update bracket. "Count" that is not a number or not
  // positive gives an empty list; a Count beyond the number of values the
  // section holds is cut to that number, so a damaged value cannot make
  // the list grow without bound.
  void ReadStrings(const String& section, TStrings& strings);
  // Erases the section, then writes "Count" and "H0", "H1", ... (in one
  // batch of the back end).
  void WriteStrings(const String& section, const TStrings& strings);
  // For every published property of the default kinds that can be read and
  // written, in name order, and that is stored (or every one with all): the
  // property is set from the section's value of its name; a missing value
  // leaves it as it is.
  void ReadObject(TObject* obj, const String& section, bool all = false);
  // For every readable property of the default kinds that is stored (or
  // every one with all): the section's value of its name := its text. A
  // read-only property is written too, but never read back.
  void WriteObject(TObject* obj, const String& section, bool all = false);

 private:
  // Runs f inside one batch of the back end, committed when f returns.
  template <class F>
  void InBatch(bool forWriting, F&& f);

  std::unique_ptr<TStore> store_;
};

}  // namespace qor
