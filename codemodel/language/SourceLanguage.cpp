/*
 * Implements the shared base of the language objects, the observers attached to them, and the two
 * process-wide instances. Name lookups follow the case rule fixed at construction, while
 * classifiers and the validator sit in shared_ptr slots that are read and swapped under one mutex.
 * Observers and languages point at each other, so whichever side dies first clears the link on the
 * other. The instances live in two atomic pointers that InitSourceLanguages fills and
 * DoneSourceLanguages empties; outside that span the accessors return nullptr and mode changes go
 * straight to the stored mode.
 */
#include "codemodel/language/SourceLanguage.h"

#include <algorithm>
#include <atomic>
#include <utility>

#include "codemodel/language/CSharpLanguage.h"
#include "codemodel/language/Classifiers.h"
#include "codemodel/language/IdentValidators.h"
#include "codemodel/language/PascalLanguage.h"
#include "codemodel/language/Preferences.h"
#include "codemodel/model/items/ClassItems.h"
#include "codemodel/model/items/CodeItemModel.h"
#include "codemodel/model/items/MemberItems.h"
#include "codemodel/model/items/ModuleItem.h"
#include "foundation/core/QoExceptions.h"
#include "platform/rtl/system/SysUtils.h"

namespace qor {

namespace {

// The process-wide objects. Created and freed on the main thread at start-up
// and shut-down; read from any thread in between.
std::atomic<TPascalLanguage*> g_pascal{nullptr};
std::atomic<TCSharpLanguage*> g_csharp{nullptr};

}  // namespace

// ============================================================================
// TSourceLanguage
// ============================================================================

TSourceLanguage::TSourceLanguage(TSourceLanguageKind kind, bool caseSensitive)
    : languageKind_(kind), caseSensitive_(caseSensitive) {
  // The list is configured while still empty, because case rule and sorting decide where each
  // added word goes. Sorting is also what makes dupIgnore effective and lets Find work in
  // IsReservedWord.
  reservedWords_.SetCaseSensitive(caseSensitive);
  reservedWords_.SetDuplicates(TDuplicates::dupIgnore);
  reservedWords_.SetSorted(true);
}

TSourceLanguage::~TSourceLanguage() {
  // With language_ cleared, an observer destroyed later finds SetLanguage(nullptr) a no-op and
  // does not call RemoveObserver on a dead object.
  for (TLanguageObserver* observer : observers_) observer->language_ = nullptr;
  observers_.clear();
}

// Compares identity, not languageKind_. It is false while the constructor runs, since the global
// is stored only afterwards, and false again during shut-down, when the global is cleared before
// the delete.
bool TSourceLanguage::IsPascal() const { return this == g_pascal.load(std::memory_order_acquire); }
bool TSourceLanguage::IsCSharp() const { return this == g_csharp.load(std::memory_order_acquire); }

bool TSourceLanguage::SameName(StringView a, StringView b) const {
  return caseSensitive_ ? a == b : AnsiSameText(a, b);
}

int TSourceLanguage::CompareNames(StringView a, StringView b) const {
  return caseSensitive_ ? CompareStr(a, b) : AnsiCompareText(a, b);
}

String TSourceLanguage::ResolveAlias(const String& name) const {
  for (const TNameValuePair& alias : aliases_) {
    // A single step: the result is not looked up again. With A mapped to B and B mapped to C,
    // resolving A gives B.
    if (SameName(alias.Name, name)) return alias.Value;
  }
  return name;
}

void TSourceLanguage::AddAlias(const String& name, const String& target) {
  for (TNameValuePair& alias : aliases_) {
    // A replaced alias keeps its position and the spelling of its first name; only the target
    // changes.
    if (SameName(alias.Name, name)) {
      alias.Value = target;
      return;
    }
  }
  aliases_.push_back({name, target});
}

bool TSourceLanguage::IsReservedWord(const String& word) const {
  int index = 0;
  return reservedWords_.Find(word, index);
}

void TSourceLanguage::AddReservedWord(const String& word) { reservedWords_.Add(word); }

void TSourceLanguage::AddReservedWords(std::initializer_list<const Char*> words) {
  reservedWords_.BeginUpdate();
  for (const Char* w : words) reservedWords_.Add(w);
  reservedWords_.EndUpdate();
}

std::shared_ptr<TClassifierKind> TSourceLanguage::GetClassifier(TClassKind kind) const {
  // The returned copy is made before the lock is released, so the caller owns a reference even if
  // the slot is replaced right after.
  std::lock_guard lock(slotsLock_);
  // The cast turns a negative kind into a huge unsigned number, so one comparison rejects both
  // ends of the range; such kinds yield nullptr.
  return static_cast<unsigned>(kind) < classifiers_.size() ? classifiers_[kind] : nullptr;
}

std::shared_ptr<TClassifierKind> TSourceLanguage::GetNamespaceClassifier() const {
  std::lock_guard lock(slotsLock_);
  return namespaceClassifier_;
}

std::shared_ptr<TClassifierKind> TSourceLanguage::GetEnumClassifier() const {
  std::lock_guard lock(slotsLock_);
  return enumClassifier_;
}

std::shared_ptr<TClassifierKind> TSourceLanguage::ClassifierOfItemKind(TCodeItemKind kind) const {
  if (kind == ckNameSpace) return GetNamespaceClassifier();
  if (kind == ckEnum) return GetEnumClassifier();
  return GetClassifier(ClassKindOfItemKind(kind));
}

std::shared_ptr<TClassifierKind> TSourceLanguage::ClassifierOfKeyword(const String& word) const {
  if (!word.empty()) {
    // A cheap first-letter test ahead of the full comparison; the empty check above keeps the [0]
    // valid. Upper-casing lets "Enum" through in either language, and SameName then decides: it
    // matches when case is ignored, otherwise the word falls through to ClassKindFromKeyword.
    const Char first = UpperCase(StringView(word).substr(0, 1))[0];
    if (first == u'E' && SameName(word, u"enum")) return GetEnumClassifier();
    if (first == u'N' && SameName(word, u"namespace")) return GetNamespaceClassifier();
  }
  return GetClassifier(ClassKindFromKeyword(word, languageKind_));
}

void TSourceLanguage::SetClassifier(TClassKind kind, std::shared_ptr<TClassifierKind> classifier) {
  if (static_cast<unsigned>(kind) >= classifiers_.size()) return;
  // The kind is set before the classifier enters its slot, so readers never fetch it from there
  // without one. A null classifier simply empties the slot.
  if (classifier) classifier->SetClassKind(kind);
  std::shared_ptr<TClassifierKind> old;
  {
    std::lock_guard lock(slotsLock_);
    old = std::exchange(classifiers_[kind], std::move(classifier));
  }
  // old is released here, outside the lock.
}

void TSourceLanguage::SetNamespaceClassifier(std::shared_ptr<TClassifierKind> classifier) {
  std::lock_guard lock(slotsLock_);
  // After the swap the parameter holds the old classifier. Parameters outlive the local lock
  // guard, so that reference is dropped with the mutex already released.
  namespaceClassifier_.swap(classifier);
}

void TSourceLanguage::SetEnumClassifier(std::shared_ptr<TClassifierKind> classifier) {
  std::lock_guard lock(slotsLock_);
  enumClassifier_.swap(classifier);
}

std::shared_ptr<TIdentifierValidator> TSourceLanguage::GetIdentifierValidator() const {
  std::lock_guard lock(slotsLock_);
  return validator_;
}

void TSourceLanguage::SetIdentifierValidator(std::shared_ptr<TIdentifierValidator> validator) {
  std::lock_guard lock(slotsLock_);
  if (validator_ == validator) return;
  validator_.swap(validator);
  // The previous validator goes with `validator` at the end of this scope,
  // unless a reader still holds it.
}

void TSourceLanguage::ReplaceValidator(std::shared_ptr<TIdentifierValidator> validator,
                                       const std::function<void()>& publish) {
  // publish runs with slotsLock_ held, and the mutex is not recursive: a callback that calls a
  // classifier or validator accessor of this object would deadlock.
  std::lock_guard lock(slotsLock_);
  validator_.swap(validator);
  publish();
}

std::shared_ptr<TIdentifierValidator> TSourceLanguage::ValidatorWith(const std::function<void()>& read) const {
  std::lock_guard lock(slotsLock_);
  // Runs under the same non-recursive lock as publish, so it should do no more than copy out the
  // values that belong with the validator.
  read();
  return validator_;
}

std::shared_ptr<TIdentifierValidator> TSourceLanguage::CreateIdentifierValidator() const {
  return std::make_shared<TBasicIdentValidator>(languageKind_);
}

void TSourceLanguage::AddObserver(TLanguageObserver* observer) {
  if (observer == nullptr) return;
  if (std::find(observers_.begin(), observers_.end(), observer) != observers_.end()) return;
  observers_.push_back(observer);
}

void TSourceLanguage::RemoveObserver(TLanguageObserver* observer) {
  auto it = std::find(observers_.begin(), observers_.end(), observer);
  if (it != observers_.end()) observers_.erase(it);
}

void TSourceLanguage::Changed() {
  // A handler may add or remove observers (or free one): call each observer
  // of the snapshot that is still registered when its turn comes.
  const std::vector<TLanguageObserver*> snapshot = observers_;
  for (TLanguageObserver* observer : snapshot) {
    // Only the pointer value is compared before the call, so a freed observer that has
    // unregistered is never dereferenced. With A, B and C registered and A's handler removing B, B
    // is skipped and C still called. One added by a handler is not in the snapshot and waits for
    // the next change.
    if (std::find(observers_.begin(), observers_.end(), observer) == observers_.end()) continue;
    observer->LanguageChanged();
  }
}

// ============================================================================
// TPascalLanguage

// ============================================================================
// TLanguageObserver
// ============================================================================

TLanguageObserver::TLanguageObserver(TSourceLanguage* language) { SetLanguage(language); }

TLanguageObserver::~TLanguageObserver() { SetLanguage(nullptr); }

void TLanguageObserver::SetLanguage(TSourceLanguage* language) {
  if (language == language_) return;
  // Leaves the old list before language_ changes, so the observer is never registered with two
  // languages at once.
  if (language_ != nullptr) language_->RemoveObserver(this);
  language_ = language;
  if (language_ != nullptr) language_->AddObserver(this);
}

void TLanguageObserver::LanguageChanged() {
  if (OnLanguageChanged) OnLanguageChanged(this);
}

// ============================================================================
// process-wide objects
// ============================================================================

void InitSourceLanguages() {
  // If just one object exists, the modes are still reset and only the missing object is created.
  if (g_pascal.load() != nullptr && g_csharp.load() != nullptr) return;
  detail::StoreDelphiLanguageMode(kDefaultDelphiLanguageMode);
  detail::StoreCSharpLanguageMode(kDefaultCSharpLanguageMode);
  if (g_csharp.load() == nullptr) g_csharp.store(new TCSharpLanguage());
  if (g_pascal.load() == nullptr) g_pascal.store(new TPascalLanguage());
}

void DoneSourceLanguages() {
  // The global is emptied before the delete, so code reached from the destructor gets nullptr from
  // CSharpLanguage(). A repeated call deletes nullptr, which does nothing.
  delete g_csharp.exchange(nullptr);
  delete g_pascal.exchange(nullptr);
  DoneCodeItemModel();
}

bool SourceLanguagesInitialized() { return g_pascal.load() != nullptr && g_csharp.load() != nullptr; }

// The acquire load pairs with the store in InitSourceLanguages: a thread that sees the pointer
// also sees the fully constructed object.
TPascalLanguage* PascalLanguage() { return g_pascal.load(std::memory_order_acquire); }
TCSharpLanguage* CSharpLanguage() { return g_csharp.load(std::memory_order_acquire); }
TSourceLanguage* DefaultLanguage() { return PascalLanguage(); }

TSourceLanguage* GetSourceLanguage(TSourceLanguageKind kind) {
  switch (kind) {
    case TSourceLanguageKind::lanPascal: return PascalLanguage();
    case TSourceLanguageKind::lanCSharp: return CSharpLanguage();
    default: return DefaultLanguage();
  }
}

void SetDelphiLanguageMode(TDelphiLanguageMode mode) {
  if (TPascalLanguage* pascal = PascalLanguage()) {
    pascal->SetLanguageMode(mode);
  } else {
    // No observer is told on this path, and a mode stored here before start-up is overwritten when
    // InitSourceLanguages sets the defaults. Call this after it for the mode to last.
    detail::StoreDelphiLanguageMode(mode);
  }
}

void SetCSharpLanguageMode(TCSharpLanguageMode mode) {
  if (TCSharpLanguage* csharp = CSharpLanguage()) {
    csharp->SetLanguageMode(mode);
  } else {
    detail::StoreCSharpLanguageMode(mode);
  }
}

}  // namespace qor
