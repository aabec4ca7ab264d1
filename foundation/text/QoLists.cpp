/*
 * Passes the string list calls on to one owned list_, so order, duplicates, case rules and index
 * errors are decided there, and changes made through GetList show up here at once. Loading, saving
 * and trimming hand that same list to shared helpers. RemoveBlankLines edits it in a loop of its
 * own, inside an update bracket that it must close even after an error. The guard collects objects
 * through Guard and frees them when it is itself destroyed.
 */
#include "foundation/text/QoLists.h"

#include "foundation/core/QoStrUtils.h"
#include "foundation/text/TextFiles.h"

namespace qor {

// ---- TIStringList -----------------------------------------------------------------

TIStringList::TIStringList(const String& text) {
  if (!text.empty()) list_.SetText(text);
}

int TIStringList::Add(const String& s) { return list_.Add(s); }

// The text is formatted before the list is touched, so a Format that raises adds nothing.
int TIStringList::AddFmt(StringView fmt, std::initializer_list<FormatArg> args) { return list_.Add(Format(fmt, args)); }

int TIStringList::AddObject(const String& s, TObject* obj) { return list_.AddObject(s, obj); }

void TIStringList::Clear() { list_.Clear(); }

bool TIStringList::Contains(const String& s) const { return list_.IndexOf(s) != -1; }

void TIStringList::Delete(int index) { list_.Delete(index); }

bool TIStringList::Find(const String& s, int& index) const { return list_.Find(s, index); }

bool TIStringList::GetCaseSensitive() const { return list_.CaseSensitive(); }

String TIStringList::GetCommaText() const { return list_.CommaText(); }

int TIStringList::GetCount() const { return list_.Count(); }

TDuplicates TIStringList::GetDuplicates() const { return list_.Duplicates(); }

// With three strings this reads index 2; with none it asks for index -1, which is what raises the
// index error.
String TIStringList::GetLast() const { return list_.Get(list_.Count() - 1); }

String TIStringList::GetName(int index) const { return list_.Names(index); }

TObject* TIStringList::GetObject(int index) const { return list_.GetObject(index); }

bool TIStringList::GetSorted() const { return list_.Sorted(); }

String TIStringList::GetString(int index) const { return list_.Get(index); }

String TIStringList::GetText() const { return list_.Text(); }

String TIStringList::GetValueFromIndex(int index) const { return list_.ValueFromIndex(index); }

String TIStringList::GetValue(const String& name) const { return list_.Values(name); }

int TIStringList::IndexOf(const String& s) const { return list_.IndexOf(s); }

int TIStringList::IndexOfName(const String& name) const { return list_.IndexOfName(name); }

void TIStringList::Insert(int index, const String& s) { list_.Insert(index, s); }

void TIStringList::InsertObject(int index, const String& s, TObject* obj) { list_.InsertObject(index, s, obj); }

void TIStringList::LoadFromFile(const String& fileName) { LoadStringsFromFile(list_, fileName); }

// The whole file is read before SetText runs, so a load that raises leaves the old lines in place.
void TIStringList::LoadFromUtf8File(const String& fileName) { list_.SetText(LoadUtf8TextFile(fileName)); }

void TIStringList::RemoveBlankLines() {
  // One change notice for the whole removal; the bracket closes on every path
  // (an OnChange handler may raise, so not from a destructor).
  list_.BeginUpdate();
  try {
    // Runs backwards because a deletion moves the later lines down. With "a", "", "", "b" it
    // deletes index 2, then 1; going forwards, the second blank would slip to index 1 and be
    // skipped.
    for (int i = list_.Count() - 1; i >= 0; --i)
      if (IsBlankText(list_.Get(i))) list_.Delete(i);
  } catch (...) {
    // EndUpdate can raise too; that second error is dropped so that the throw below passes on the
    // one that stopped the removal.
    try {
      list_.EndUpdate();
    } catch (...) {
    }
    throw;
  }
  // Stands outside the try, so an error raised here reaches the caller and the bracket is not
  // closed twice.
  list_.EndUpdate();
}

void TIStringList::SaveToFile(const String& fileName) const { SaveStringsUtf8(list_, fileName); }

void TIStringList::SetCaseSensitive(bool value) { list_.SetCaseSensitive(value); }

void TIStringList::SetCommaText(StringView text) { list_.SetCommaText(text); }

void TIStringList::SetDuplicates(TDuplicates mode) { list_.SetDuplicates(mode); }

void TIStringList::SetLast(const String& s) { list_.Put(list_.Count() - 1, s); }

void TIStringList::SetObject(int index, TObject* obj) { list_.PutObject(index, obj); }

void TIStringList::SetSorted(bool value) { list_.SetSorted(value); }

void TIStringList::SetString(int index, const String& s) { list_.Put(index, s); }

void TIStringList::SetText(StringView text) { list_.SetText(text); }

void TIStringList::SetValue(const String& name, const String& value) { list_.SetValues(name, value); }

void TIStringList::TrimBlankLines() { TrimBlankLinesAtEnds(list_); }

void TIStringList::TrimRight() { TrimRightLines(list_); }

std::shared_ptr<IStringList> NewStringList(const String& text) { return std::make_shared<TIStringList>(text); }

// ---- TObjectGuard ---------------------------------------------------------------

TObjectGuard::~TObjectGuard() {
  // The last guarded object may refer to earlier ones: free in reverse order.
  while (!objects_.empty()) objects_.pop_back();
}

TObject* TObjectGuard::Guard(std::unique_ptr<TObject> obj) {
  // Taken before the move, which leaves obj empty. The caller may use the pointer only while the
  // guard lives.
  TObject* raw = obj.get();
  if (raw != nullptr) objects_.push_back(std::move(obj));
  return raw;
}

std::shared_ptr<IObjectGuard> NewObjectGuard() { return std::make_shared<TObjectGuard>(); }

// ---- TIList ---------------------------------------------------------------------

std::shared_ptr<IList> NewList() { return std::make_shared<TIList>(); }

}  // namespace qor
