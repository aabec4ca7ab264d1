/*
 * Stores named string values in sections of an ini file or a registry key, and builds integers,
 * lists and objects on top of them. TConfigStore passes the basic operations to the back end it
 * owns; its typed methods call its own virtual ones, so an override in a descendant also sees
 * their traffic. Writes of lists and objects run inside a batch, which the registry turns into a
 * transaction and the ini file does without. Ini changes stay in memory until UpdateFile is
 * called, while registry writes need no such call.
 */
#include "foundation/stores/ConfigStore.h"

#include <algorithm>

#include "foundation/stores/ObjectAccess.h"
#include "platform/rtl/system/SysUtils.h"

namespace qor {

namespace {

// Closes an update bracket of a list on every path.
class UpdateGuard {
 public:
  explicit UpdateGuard(TStrings& strings) : strings_(strings) { strings_.BeginUpdate(); }
  ~UpdateGuard() { strings_.EndUpdate(); }
  UpdateGuard(const UpdateGuard&) = delete;
  UpdateGuard& operator=(const UpdateGuard&) = delete;

 private:
  TStrings& strings_;
};

// Strips backslashes at both ends and keeps the inner ones: "\A\B\" becomes "A\B", and a text of
// backslashes alone becomes empty.
String TrimBackslashes(const String& path) {
  size_t first = path.find_first_not_of(u'\\');
  if (first == String::npos) return String();
  size_t last = path.find_last_not_of(u'\\');
  return path.substr(first, last - first + 1);
}

// The registry back end's batch: one transaction on the root.
class TRegistryBatch final : public TStoreBatch {
 public:
  // The transaction begins with the batch object, so the group covers everything from BeginBatch
  // until the batch is destroyed.
  TRegistryBatch(TRootKey root, bool forWriting) : transaction_(root, forWriting) {}
  void Commit() override { transaction_.Commit(); }

 private:
  TRegistryTransaction transaction_;
};

}  // namespace

// The default for back ends without grouping; InBatch takes nullptr to mean that there is nothing
// to commit.
std::unique_ptr<TStoreBatch> TStore::BeginBatch(bool) { return nullptr; }

// ---- TIniStore ---------------------------------------------------------------------

TIniStore::TIniStore(const String& fileName) : file_(std::make_unique<TUtf8IniFile>(fileName)) {}

void TIniStore::DeleteKey(const String& section, const String& ident) { file_->DeleteKey(section, ident); }
void TIniStore::EraseSection(const String& section) { file_->EraseSection(section); }

void TIniStore::UpdateFile() {
  if (!file_->FileName().empty()) file_->UpdateFile();
}

void TIniStore::ReadSection(const String& section, TStrings& strings) { file_->ReadSection(section, strings); }
void TIniStore::ReadSections(TStrings& strings) { file_->ReadSections(strings); }

String TIniStore::ReadString(const String& section, const String& ident, const String& defaultValue) {
  return file_->ReadString(section, ident, defaultValue);
}

bool TIniStore::SectionExists(const String& section) { return file_->SectionExists(section); }
bool TIniStore::ValueExists(const String& section, const String& ident) { return file_->ValueExists(section, ident); }

void TIniStore::WriteString(const String& section, const String& ident, const String& value) {
  file_->WriteString(section, ident, value);
}

// ---- TRegistryStore ----------------------------------------------------------------

TRegistryStore::TRegistryStore(TRootKey root, String path) : root_(root), path_(TrimBackslashes(path)) {}

// Gives the key with one leading backslash and single separators where the parts join. With path
// "A\B", section "C" gives "\A\B\C" and the empty section "\A\B"; with an empty path they give
// "\C" and "\".
String TRegistryStore::SectionKey(const String& section) const {
  String sub = TrimBackslashes(section);
  String key = u"\\" + path_;
  if (!sub.empty()) {
    if (!path_.empty()) key += u'\\';
    key += sub;
  }
  return key;
}

std::unique_ptr<TStoreBatch> TRegistryStore::BeginBatch(bool forWriting) {
  return std::make_unique<TRegistryBatch>(root_, forWriting);
}

void TRegistryStore::DeleteKey(const String& section, const String& ident) {
  TRegistry reg(root_);
  // Opening with false does not create the key, so deleting from a missing section leaves no empty
  // key behind.
  if (reg.OpenKey(SectionKey(section), false)) reg.DeleteValue(ident);
}

void TRegistryStore::EraseSection(const String& section) {
  TRegistry reg(root_);
  String key = SectionKey(section);
  // The section is tested after trimming, so one made only of backslashes also counts as the
  // unnamed section and never deletes the store's whole key.
  if (!TrimBackslashes(section).empty()) {
    if (reg.KeyExists(key)) reg.DeleteKey(key);
    return;
  }
  // The unnamed section is the store's own key: only its values go, the
  // other sections stay.
  if (!reg.OpenKey(key, false)) return;
  TRegistryTransaction transaction(root_);
  // The names are copied into a list before the first deletion, so removing values cannot disturb
  // the enumeration.
  TStringList names;
  reg.GetValueNames(names);
  for (int i = 0; i < names.Count(); ++i) reg.DeleteValue(names.Get(i));
  transaction.Commit();
}

void TRegistryStore::ReadSection(const String& section, TStrings& strings) {
  UpdateGuard guard(strings);
  // Cleared before the key is opened, so a missing section yields an empty list and not the
  // caller's old lines.
  strings.Clear();
  TRegistry reg(root_, true);
  if (reg.OpenKeyReadOnly(SectionKey(section))) reg.GetValueNames(strings);
}

void TRegistryStore::ReadSections(TStrings& strings) {
  UpdateGuard guard(strings);
  strings.Clear();
  TRegistry reg(root_, true);
  if (reg.OpenKeyReadOnly(SectionKey(String()))) reg.GetKeyNames(strings);
}

String TRegistryStore::ReadString(const String& section, const String& ident, const String& defaultValue) {
  TRegistry reg(root_, true);
  // The value's existence is tested apart from its content, so a stored empty string is returned
  // as such and is not replaced by the default.
  if (!reg.OpenKeyReadOnly(SectionKey(section)) || !reg.ValueExists(ident)) return defaultValue;
  return reg.ReadString(ident);
}

bool TRegistryStore::SectionExists(const String& section) {
  // Only value names are counted, so a key that holds nothing but subkeys does not exist as a
  // section.
  TStringList names;
  ReadSection(section, names);
  return names.Count() > 0;
}

bool TRegistryStore::ValueExists(const String& section, const String& ident) {
  TRegistry reg(root_, true);
  return reg.OpenKeyReadOnly(SectionKey(section)) && reg.ValueExists(ident);
}

void TRegistryStore::WriteString(const String& section, const String& ident, const String& value) {
  TRegistry reg(root_);
  String key = SectionKey(section);
  // A new key and its value are one change.
  TRegistryTransaction transaction(root_);
  // The throw leaves the transaction uncommitted, so it is dropped. During WriteStrings or
  // WriteObject the batch's transaction on the same root is already open, and this one nests
  // inside it.
  if (!reg.OpenKey(key, true)) throw ERegistryException(Format(u"Failed to create key %s", {key}));
  reg.WriteString(ident, value);
  transaction.Commit();
}

// ---- TConfigStore ------------------------------------------------------------------

TConfigStore::TConfigStore(std::unique_ptr<TStore> store) : store_(std::move(store)) {
  // Together with the check in SetStore this keeps store_ non-null, which every forwarding method
  // relies on when it dereferences the pointer unchecked.
  if (!store_) throw EInvalidOperation(u"A configuration store needs a back end");
}

std::unique_ptr<TConfigStore> TConfigStore::CreateIni(const String& fileName) {
  return std::make_unique<TConfigStore>(std::make_unique<TIniStore>(fileName));
}

std::unique_ptr<TConfigStore> TConfigStore::CreateRegistry(TRootKey root, const String& path) {
  return std::make_unique<TConfigStore>(std::make_unique<TRegistryStore>(root, path));
}

void TConfigStore::SetStore(std::unique_ptr<TStore> store) {
  // Checked before the move, so a rejected call leaves the present back end in place.
  if (!store) throw EInvalidOperation(u"A configuration store needs a back end");
  store_ = std::move(store);
}

// If f throws, Commit is skipped and the batch's destructor drops the group's writes. Without a
// batch, whatever f wrote before the exception stays in the back end.
template <class F>
void TConfigStore::InBatch(bool forWriting, F&& f) {
  std::unique_ptr<TStoreBatch> batch = store_->BeginBatch(forWriting);
  f();
  if (batch) batch->Commit();
}

void TConfigStore::DeleteKey(const String& section, const String& ident) { store_->DeleteKey(section, ident); }
void TConfigStore::EraseSection(const String& section) { store_->EraseSection(section); }
void TConfigStore::UpdateFile() { store_->UpdateFile(); }
void TConfigStore::ReadSection(const String& section, TStrings& strings) { store_->ReadSection(section, strings); }
void TConfigStore::ReadSections(TStrings& strings) { store_->ReadSections(strings); }

String TConfigStore::ReadString(const String& section, const String& ident, const String& defaultValue) {
  return store_->ReadString(section, ident, defaultValue);
}

void TConfigStore::WriteString(const String& section, const String& ident, const String& value) {
  store_->WriteString(section, ident, value);
}

int TConfigStore::ReadInteger(const String& section, const String& ident, int defaultValue) {
  // The default serves twice: as text for a missing value and as the fallback for one that does
  // not parse. With default 7, a missing value and "abc" both give 7.
  return StrToIntDef(ReadString(section, ident, IntToStr(defaultValue)), defaultValue);
}

void TConfigStore::WriteInteger(const String& section, const String& ident, int value) {
  WriteString(section, ident, IntToStr(value));
}

void TConfigStore::ReadStrings(const String& section, TStrings& strings) {
  UpdateGuard guard(strings);
  strings.Clear();
  InBatch(false, [&] {
    int count = ReadInteger(section, u"Count", 0);
    // This leaves only the lambda; InBatch still ends the batch normally, and the list stays
    // empty.
    if (count <= 0) return;
    TStringList names;
    ReadSection(section, names);
    // The names include "Count" itself. A Count of 1000 in a section holding Count, H0 and H1 is
    // cut to 3, which gives the two lines and one empty line.
    count = std::min(count, names.Count());
    for (int i = 0; i < count; ++i) strings.Add(ReadString(section, u"H" + IntToStr(i), String()));
  });
}

void TConfigStore::WriteStrings(const String& section, const TStrings& strings) {
  InBatch(true, [&] {
    // Erasing first removes the tail of a longer old list: going from five lines to three would
    // otherwise leave H3 and H4 behind. An empty list still writes Count as 0, so its section
    // exists.
    EraseSection(section);
    WriteInteger(section, u"Count", strings.Count());
    for (int i = 0; i < strings.Count(); ++i) WriteString(section, u"H" + IntToStr(i), strings.Get(i));
  });
}

void TConfigStore::ReadObject(TObject* obj, const String& section, bool all) {
  TObjectAccess access(obj);
  for (int i = 0; i < access.Count(); ++i) {
    if (!access.CanReadWrite(i) || (!all && !access.IsStored(i))) continue;
    // The property's present text is passed as the default, so a missing value comes back equal to
    // it and the setter is not called.
    String current = access.GetPropValue(i);
    String text = ReadString(section, access.GetPropName(i), current);
    // Setting the current text again could only lose float digits.
    if (text != current) access.SetPropValue(i, text);
  }
}

void TConfigStore::WriteObject(TObject* obj, const String& section, bool all) {
  TObjectAccess access(obj);
  InBatch(true, [&] {
    for (int i = 0; i < access.Count(); ++i) {
      if (!access.CanRead(i) || (!all && !access.IsStored(i))) continue;
      WriteString(section, access.GetPropName(i), access.GetPropValue(i));
    }
  });
}

}  // namespace qor
