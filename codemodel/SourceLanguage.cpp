#include "codemodel/SourceLanguage.h"

#include <algorithm>
#include <atomic>
#include <utility>

#include "codemodel/CodeItemModel.h"
#include "codemodel/ModuleItem.h"
#include "foundation/QoExceptions.h"
#include "platform/rtl/SysUtils.h"

namespace qor {

namespace {

// The process-wide objects. Created and freed on the main thread at start-up
// and shut-down; read from any thread in between.
std::atomic<TPascalLanguage*> g_pascal{nullptr};
std::atomic<TCSharpLanguage*> g_csharp{nullptr};

bool InSet(TVisibilities set, int v) { return v >= 0 && v < 8 && set.Contains(static_cast<TVisibility>(v)); }

}  // namespace

// ============================================================================
// TSourceLanguage
// ============================================================================

TSourceLanguage::TSourceLanguage(TSourceLanguageKind kind, bool caseSensitive)
    : languageKind_(kind), caseSensitive_(caseSensitive) {
  reservedWords_.SetCaseSensitive(caseSensitive);
  reservedWords_.SetDuplicates(TDuplicates::dupIgnore);
  reservedWords_.SetSorted(true);
}

TSourceLanguage::~TSourceLanguage() {
  for (TLanguageObserver* observer : observers_) observer->language_ = nullptr;
  observers_.clear();
}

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
    if (SameName(alias.Name, name)) return alias.Value;
  }
  return name;
}

void TSourceLanguage::AddAlias(const String& name, const String& target) {
  for (TNameValuePair& alias : aliases_) {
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
  std::lock_guard lock(slotsLock_);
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
    const Char first = UpperCase(StringView(word).substr(0, 1))[0];
    if (first == u'E' && SameName(word, u"enum")) return GetEnumClassifier();
    if (first == u'N' && SameName(word, u"namespace")) return GetNamespaceClassifier();
  }
  return GetClassifier(ClassKindFromKeyword(word, languageKind_));
}

void TSourceLanguage::SetClassifier(TClassKind kind, std::shared_ptr<TClassifierKind> classifier) {
  if (static_cast<unsigned>(kind) >= classifiers_.size()) return;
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
    if (std::find(observers_.begin(), observers_.end(), observer) == observers_.end()) continue;
    observer->LanguageChanged();
  }
}

String TSourceLanguage::GetClassDeclaration(const TClassItem&) const { RaiseNotImplemented(u"GetClassDeclaration"); }
String TSourceLanguage::GetDelegateDeclaration(const TDelegateItem&) const {
  RaiseNotImplemented(u"GetDelegateDeclaration");
}
String TSourceLanguage::GetEnumDeclaration(const TEnumItem&) const { RaiseNotImplemented(u"GetEnumDeclaration"); }
String TSourceLanguage::GetEnumValueDeclaration(const TEnumValueItem&) const {
  RaiseNotImplemented(u"GetEnumValueDeclaration");
}
String TSourceLanguage::GetEventDeclaration(const TEventItem&) const { RaiseNotImplemented(u"GetEventDeclaration"); }
String TSourceLanguage::GetFieldDeclaration(const TFieldItem&) const { RaiseNotImplemented(u"GetFieldDeclaration"); }
String TSourceLanguage::GetMethodDeclaration(const TMethodItem&) const {
  RaiseNotImplemented(u"GetMethodDeclaration");
}
String TSourceLanguage::GetPropertyDeclaration(const TPropertyItem&) const {
  RaiseNotImplemented(u"GetPropertyDeclaration");
}

// ============================================================================
// TPascalLanguage
// ============================================================================

TPascalLanguage::TPascalLanguage() : TSourceLanguage(TSourceLanguageKind::lanPascal, false) {
  SetIdentifierValidator(CreateIdentifierValidator());
  AddAlias(u"IUnknown", u"IInterface");
}

void TPascalLanguage::SetLanguageMode(TDelphiLanguageMode mode) {
  if (mode == GetLanguageMode()) return;
  detail::StoreDelphiLanguageMode(mode);
  if (auto validator = GetIdentifierValidator()) validator->UpdateStrictWord();
  Changed();
}

void TPascalLanguage::SetDotNet(bool on) {
  if (on == IsDotNetMode()) return;
  SetLanguageMode(on ? dlmDelphiDotNet2 : dlmDelphi10_1Win32);
}

THintDirectives TPascalLanguage::GetHintDirectives() const {
  THintDirectives all{hdDeprecated, hdPlatform, hdLibrary, hdExperimental};
  if (GetLanguageMode() == dlmDelphi7Win32) all.Exclude(hdExperimental);
  return all;
}

TVisibilities TPascalLanguage::GetVisibilities() const {
  return TVisibilities::FromBits(GetLanguageMode() == dlmDelphi7Win32 ? 245 : 255);
}

TVisibility TPascalLanguage::AdjustVisibility(TVisibility v, TVisibilities allowed) const {
  if (allowed.Contains(v)) return v;
  if (v > scProtected) {
    for (int w = static_cast<int>(v) - 1; w >= scPublic; --w) {
      if (InSet(allowed, w)) return static_cast<TVisibility>(w);
    }
    return scDefault;
  }
  if (v == scStrictPrivate) {
    v = scPrivate;
    if (allowed.Contains(v)) return v;
  }
  if (v == scStrictProtected) {
    v = scProtected;
    if (allowed.Contains(v)) return v;
  }
  if (v == scProtected) v = scPrivate;
  return allowed.Contains(v) ? v : scDefault;
}

bool TPascalLanguage::SupportsGenerics() const {
  const TDelphiLanguageMode m = GetLanguageMode();
  return m >= dlmD2009Win32 && m <= dlmDelphi10_2Win32;
}

bool TPascalLanguage::SupportsAttributes() const { return GetLanguageMode() >= dlmD2010Win32; }

bool TPascalLanguage::SupportsClassDirectives() const { return GetLanguageMode() > dlmDelphi7Win32; }

String TPascalLanguage::GetUsesDeclaration(const TUsesClause& clause) const {
  return u"uses\r  " + clause.UsesList() + u";";
}

String TPascalLanguage::GetRoutineDeclaration(const TProcData&) const {
  RaiseNotImplemented(u"GetRoutineDeclaration");
}

// ============================================================================
// TCSharpLanguage
// ============================================================================

TCSharpLanguage::TCSharpLanguage() : TSourceLanguage(TSourceLanguageKind::lanCSharp, true) {
  std::copy(std::begin(kDefaultCSModifiersOrder), std::end(kDefaultCSModifiersOrder), modifiersOrder_.begin());
  SetIdentifierValidator(CreateIdentifierValidator());
}

void TCSharpLanguage::SetLanguageMode(TCSharpLanguageMode mode) {
  if (mode == GetLanguageMode()) return;
  detail::StoreCSharpLanguageMode(mode);
  Changed();
}

String TCSharpLanguage::GetModifiersText(TCSModifiers modifiers) const {
  const bool withAsync = GetLanguageMode() == clmCSharp5;
  String text;
  for (TCSModifier m : modifiersOrder_) {
    if (!modifiers.Contains(m)) continue;
    if (m == csAsync && !withAsync) continue;
    text += CSModifierKeyword(m);
    text += u' ';
  }
  return text;
}

String TCSharpLanguage::GetModifiersOrder() const {
  // Written as GetModifiersText writes, so without "async" outside C# 5;
  // SetModifiersOrder then moves it to the front.
  String text = GetModifiersText(kCSAllModifiers);
  if (!text.empty()) text.pop_back();
  return text;
}

bool TCSharpLanguage::CSModifierFromKeyword(StringView word, TCSModifier& modifier) {
  for (int i = 0; i < kCSModifierCount; ++i) {
    const auto m = static_cast<TCSModifier>(i);
    if (word == CSModifierKeyword(m)) {
      modifier = m;
      return true;
    }
  }
  return false;
}

void TCSharpLanguage::SetModifiersOrder(const String& text) {
  std::vector<TCSModifier> order;
  order.reserve(kCSModifierCount);
  auto taken = [&](TCSModifier m) { return std::find(order.begin(), order.end(), m) != order.end(); };
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && (text[i] == u' ' || text[i] == u',' || text[i] == u';')) ++i;
    const size_t start = i;
    while (i < text.size() && text[i] != u' ' && text[i] != u',' && text[i] != u';') ++i;
    if (i == start) continue;
    TCSModifier m;
    if (CSModifierFromKeyword(StringView(text).substr(start, i - start), m) && !taken(m)) order.push_back(m);
  }
  const bool asyncNamed = taken(csAsync);
  for (TCSModifier m : kDefaultCSModifiersOrder) {
    if (!taken(m)) order.push_back(m);
  }
  if (!asyncNamed) {
    order.erase(std::find(order.begin(), order.end(), csAsync));
    order.insert(order.begin(), csAsync);
  }
  std::copy(order.begin(), order.end(), modifiersOrder_.begin());
}

TVisibilities TCSharpLanguage::GetVisibilities() const { return TVisibilities::FromBits(63); }

TVisibility TCSharpLanguage::AdjustVisibility(TVisibility visibility, TVisibilities allowed) const {
  if (allowed.Contains(visibility)) return visibility;
  int v = visibility;
  if (v < 5) {
    if (v == 4) {
      if (InSet(allowed, 2)) return kCSInternal;
      if (InSet(allowed, 3)) return kCSProtected;
      v = 3;
    }
    for (int w = v - 1; w >= 1; --w) {
      if (InSet(allowed, w)) return static_cast<TVisibility>(w);
    }
    for (int w = v + 1; w <= 5; ++w) {
      if (InSet(allowed, w)) return static_cast<TVisibility>(w);
    }
  } else if (v > 5) {
    for (int w = 6; w >= 5; --w) {
      if (InSet(allowed, w)) return static_cast<TVisibility>(w);
    }
  }
  return kCSDefault;
}

bool TCSharpLanguage::SupportsGenerics() const { return GetLanguageMode() >= clmCSharp3; }

String TCSharpLanguage::GetUsesDeclaration(const TUsesClause& clause) const {
  if (clause.ExternAlias()) return Format(u"extern alias %s;", {clause.Name()});
  const String alias = clause.Name().empty() ? String() : clause.Name() + u" = ";
  return Format(u"using %s%s;", {alias, clause.UsesList()});
}

String TCSharpLanguage::GetMethodHeader(const TMethodItem&) const { RaiseNotImplemented(u"GetMethodHeader"); }

// ============================================================================
// TLanguageObserver
// ============================================================================

TLanguageObserver::TLanguageObserver(TSourceLanguage* language) { SetLanguage(language); }

TLanguageObserver::~TLanguageObserver() { SetLanguage(nullptr); }

void TLanguageObserver::SetLanguage(TSourceLanguage* language) {
  if (language == language_) return;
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
  if (g_pascal.load() != nullptr && g_csharp.load() != nullptr) return;
  detail::StoreDelphiLanguageMode(kDefaultDelphiLanguageMode);
  detail::StoreCSharpLanguageMode(kDefaultCSharpLanguageMode);
  if (g_csharp.load() == nullptr) g_csharp.store(new TCSharpLanguage());
  if (g_pascal.load() == nullptr) g_pascal.store(new TPascalLanguage());
}

void DoneSourceLanguages() {
  delete g_csharp.exchange(nullptr);
  delete g_pascal.exchange(nullptr);
  DoneCodeItemModel();
}

bool SourceLanguagesInitialized() { return g_pascal.load() != nullptr && g_csharp.load() != nullptr; }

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
