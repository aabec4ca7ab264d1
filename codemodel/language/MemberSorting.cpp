/*
 * Compares code items for sorting and keeps the sorting settings of Pascal and C#. The comparisons
 * put null first and fall through from one criterion to the next until one differs. The settings
 * objects and the dispatcher are process-wide: InitSortingOptions creates them, DoneSortingOptions
 * frees them, and outside that span the accessors return null. A change passes through Changed,
 * which holds it back while an update bracket is open and otherwise has the dispatcher call the
 * registered observers. Loading and saving handle both languages in turn, each under its own
 * registry key.
 */
#include "codemodel/language/MemberSorting.h"

#include <algorithm>
#include <exception>
#include <memory>

#include "codemodel/model/items/MemberItems.h"
#include "foundation/stores/ObjectAccess.h"
#include "platform/os/MainLoop.h"
#include "platform/rtl/system/SysUtils.h"

namespace qor {

// ---- comparisons ----------------------------------------------------------------------

namespace {

// Needs only operator< and avoids a subtraction, which could overflow for distant values.
template <class V>
int CompareValues(V a, V b) {
  if (a < b) return -1;
  if (b < a) return 1;
  return 0;
}

// Enumerations sort by their numeric values, so reordering the enumerators of such a type changes
// the sort order.
template <class E>
int CompareOrdinals(E a, E b) {
  return CompareValues(static_cast<int>(a), static_cast<int>(b));
}

// Orders null items first; answers true (with result) when either is null.
bool CompareNulls(const void* a, const void* b, int& result) {
  // result is written only when the answer is true. After false both pointers are non-null, which
  // the callers rely on when they dereference them.
  if (a != nullptr && b != nullptr) return false;
  result = a == b ? 0 : (a == nullptr ? -1 : 1);
  return true;
}

// Kind, then the kind within methods and fields; both items exist.
int CompareKinds(const TCodeItem& a, const TCodeItem& b) {
  // A nonzero result decides at once. Past this line the kinds are equal, and only methods and
  // fields have a finer kind left to compare; other items count as equal here.
  if (int r = CompareOrdinals(a.Kind(), b.Kind())) return r;
  if (const auto* ma = dynamic_cast<const TMethodItem*>(&a)) {
    if (const auto* mb = dynamic_cast<const TMethodItem*>(&b)) return CompareMethodKinds(ma, mb);
    return 0;
  }
  if (const auto* fa = dynamic_cast<const TFieldItem*>(&a)) {
    if (const auto* fb = dynamic_cast<const TFieldItem*>(&b)) return CompareOrdinals(fa->FieldKind(), fb->FieldKind());
  }
  return 0;
}

}  // namespace

int CompareByPosition(const TCodeItem* a, const TCodeItem* b) {
  int r = 0;
  if (CompareNulls(a, b, r)) return r;
  if ((r = CompareValues(a->LineNr(), b->LineNr())) != 0) return r;
  return CompareValues(a->ItemStartPos(), b->ItemStartPos());
}

int CompareByName(const TCodeItem* a, const TCodeItem* b) {
  int r = 0;
  if (CompareNulls(a, b, r)) return r;
  return a->CompareName(*b);
}

int CompareMethodKinds(const TProcItem* a, const TProcItem* b) {
  int r = 0;
  if (CompareNulls(a, b, r)) return r;
  // Ranks by MethodKindSortOrder instead of the enumeration's own values, so the order of method
  // kinds is set in that function.
  return CompareOrdinals(MethodKindSortOrder(a->MethodKind()), MethodKindSortOrder(b->MethodKind()));
}

int CompareByKind(const TCodeItem* a, const TCodeItem* b) {
  int r = 0;
  if (CompareNulls(a, b, r)) return r;
  return CompareKinds(*a, *b);
}

int CompareByKindName(const TCodeItem* a, const TCodeItem* b) {
  int r = 0;
  if (CompareNulls(a, b, r)) return r;
  if ((r = CompareKinds(*a, *b)) != 0) return r;
  return a->CompareName(*b);
}

int CompareByVisibilityKindName(const TCodeItem* a, const TCodeItem* b) {
  int r = 0;
  if (CompareNulls(a, b, r)) return r;
  if ((r = CompareOrdinals(a->Visibility(), b->Visibility())) != 0) return r;
  if ((r = CompareKinds(*a, *b)) != 0) return r;
  return a->CompareName(*b);
}

int CompareByVisibilityThenKind(const TCodeItem* a, const TCodeItem* b) {
  int r = 0;
  if (CompareNulls(a, b, r)) return r;
  if ((r = CompareOrdinals(a->Visibility(), b->Visibility())) != 0) return r;
  // Compares only the item kind, unlike CompareByVisibilityKindName. Two methods of different
  // method kinds but equal visibility therefore go straight to the name comparison.
  if ((r = CompareOrdinals(a->Kind(), b->Kind())) != 0) return r;
  return a->CompareName(*b);
}

// ---- options --------------------------------------------------------------------------

const TClassInfo& TSortingOptionsBase::StaticInfo() {
  using T = TSortingOptionsBase;
  // Built at the first call and kept for the rest of the process. The language classes pass this
  // object to their own builders as the base.
  static const TClassInfo info =
      TClassInfoBuilder<T>(u"TSortingOptionsBase", u"MemberSorting")
          .Enum(u"RegionPosition", TypeInfoTRegionSortPosition, &T::RegionPosition, &T::SetRegionPosition)
          .Boolean(u"SortInRegions", &T::SortInRegions, &T::SetSortInRegions)
          .Build();
  return info;
}

void TSortingOptionsBase::BeginUpdate() {
  // Only the outermost bracket clears the flag; a nested one must keep a change that was already
  // recorded.
  if (updateCount_ == 0) changePending_ = false;
  ++updateCount_;
}

void TSortingOptionsBase::EndUpdate() {
  // An EndUpdate without a matching BeginUpdate is ignored, so the count never goes below zero.
  if (updateCount_ <= 0) return;
  --updateCount_;
  if (updateCount_ == 0 && changePending_) {
    // Cleared before Changed runs, with the count already at zero, so a handler that opens a
    // bracket of its own starts from a clean state. Several changes inside one bracket end in this
    // single call.
    changePending_ = false;
    Changed();
  }
}

void TSortingOptionsBase::Changed() {
  if (IsUpdating()) {
    changePending_ = true;
    return;
  }
  if (TSortingOptionsEventDispatcher* dispatcher = SortingOptionsDispatcher()) dispatcher->Notify(languageKind_);
}

void TSortingOptionsBase::SetRegionPosition(TRegionSortPosition value) { Store(regionPosition_, value); }

void TSortingOptionsBase::LoadFromRegistry(TRegistry& registry) {
  // Gathers the changes of all loaded properties into at most one notification. If loading throws,
  // the destructor still closes the bracket.
  TSortingOptionsUpdate update(*this);
  LoadPublishedPropsFromRegistry(this, registry);
  // Ends the bracket explicitly so that an exception from an observer reaches the caller; the
  // destructor would keep it from leaving.
  update.End();
}

void TSortingOptionsBase::SaveToRegistry(TRegistry& registry) const {
  // Saving reads the properties only.
  SavePublishedPropsToRegistry(const_cast<TSortingOptionsBase*>(this), registry);
}

TSortingOptionsUpdate::TSortingOptionsUpdate(TSortingOptionsBase& options) : options_(options) {
  options_.BeginUpdate();
}

TSortingOptionsUpdate::~TSortingOptionsUpdate() {
  if (ended_) return;
  ended_ = true;
  // An exception that left a destructor would terminate the process, so a failing observer is
  // reported through HandleException instead.
  try {
    options_.EndUpdate();
  } catch (const std::exception& e) {
    HandleException(e);
  } catch (...) {
    // Not a standard exception: nothing can describe it; the bracket is closed.
  }
}

void TSortingOptionsUpdate::End() {
  if (ended_) return;
  // Set before EndUpdate, which may throw out of an observer. Otherwise the destructor would call
  // EndUpdate a second time during unwinding and could close an enclosing bracket.
  ended_ = true;
  options_.EndUpdate();
}

TPascalSortingOptions::TPascalSortingOptions() : TSortingOptionsBase(TSourceLanguageKind::lanPascal) {}

const TClassInfo& TPascalSortingOptions::StaticInfo() {
  using T = TPascalSortingOptions;
  // The set properties travel as one byte of bits, so their element types have room for eight
  // members at most.
  static const TClassInfo info =
      TClassInfoBuilder<T>(u"TPascalSortingOptions", u"MemberSorting", &TSortingOptionsBase::StaticInfo())
          .Boolean(u"AlignVarsInColumns", &T::AlignVarsInColumns, &T::SetAlignVarsInColumns)
          .Enum(u"ClassImplSortMode", TypeInfoTMemberOrder, &T::ClassImplSortMode, &T::SetClassImplSortMode)
          .Set(
              u"ClassImplSortOptions", TypeInfoTDetailsSortOptions,
              [](const T& o) { return o.ClassImplSortOptions().ToBits(); },
              [](T& o, uint8_t bits) { o.SetClassImplSortOptions(TDetailsSortOptions::FromBits(bits)); })
          .Enum(u"ClassIntfSortMode", TypeInfoTMemberOrder, &T::ClassIntfSortMode, &T::SetClassIntfSortMode)
          .Set(
              u"ClassIntfSortOptions", TypeInfoTDetailsSortOptions,
              [](const T& o) { return o.ClassIntfSortOptions().ToBits(); },
              [](T& o, uint8_t bits) { o.SetClassIntfSortOptions(TDetailsSortOptions::FromBits(bits)); })
          .Boolean(u"CustomUsesWrapWidth", &T::CustomUsesWrapWidth, &T::SetCustomUsesWrapWidth)
          .Boolean(u"ForceSingleLineUses", &T::ForceSingleLineUses, &T::SetForceSingleLineUses)
          .Boolean(u"GroupAndSortUsesClause", &T::GroupAndSortUsesClause, &T::SetGroupAndSortUsesClause)
          .Enum(u"ModuleImplSortMode", TypeInfoTMemberOrder, &T::ModuleImplSortMode, &T::SetModuleImplSortMode)
          .Enum(u"ModuleIntfSortMode", TypeInfoTMemberOrder, &T::ModuleIntfSortMode, &T::SetModuleIntfSortMode)
          .Set(
              u"SortingHints", TypeInfoTQorSortingHints, [](const T& o) { return o.SortingHints().ToBits(); },
              [](T& o, uint8_t bits) { o.SetSortingHints(TQorSortingHints::FromBits(bits)); })
          .Integer(u"UsesWrapWidth", &T::UsesWrapWidth, &T::SetUsesWrapWidth)
          .Enum(u"VarNormalizeMode", TypeInfoTLocalVarNormalizeMode, &T::VarNormalizeMode, &T::SetVarNormalizeMode)
          .Enum(u"VarSortMode", TypeInfoTLocalVarSortMode, &T::VarSortMode, &T::SetVarSortMode)
          .Build();
  return info;
}

void TPascalSortingOptions::SetUsesWrapWidth(int value) {
  // A value outside the range is moved to the nearer bound and not rejected.
  usesWrapWidth_ = std::clamp(value, kMinUsesWrapWidth, kMaxUsesWrapWidth);
}

TCSharpSortingOptions::TCSharpSortingOptions() : TSortingOptionsBase(TSourceLanguageKind::lanCSharp) {}

const TClassInfo& TCSharpSortingOptions::StaticInfo() {
  using T = TCSharpSortingOptions;
  static const TClassInfo info =
      TClassInfoBuilder<T>(u"TCSharpSortingOptions", u"MemberSorting", &TSortingOptionsBase::StaticInfo())
          .Set(
              u"SortingHints", TypeInfoTQorSortingHints, [](const T& o) { return o.SortingHints().ToBits(); },
              [](T& o, uint8_t bits) { o.SetSortingHints(TQorSortingHints::FromBits(bits)); })
          .Enum(u"SortMode", TypeInfoTMemberOrder, &T::SortMode, &T::SetSortMode)
          .Build();
  return info;
}

// ---- observers ------------------------------------------------------------------------

TSortingOptionsEventDispatcher::~TSortingOptionsEventDispatcher() {
  // Observers may outlive the dispatcher. Clearing their link keeps their destructors from calling
  // into a freed object.
  for (TSortingOptionsObserver* observer : observers_) observer->dispatcher_ = nullptr;
}

void TSortingOptionsEventDispatcher::AddObserver(TSortingOptionsObserver* observer) {
  if (observer == nullptr || HasObserver(observer)) return;
  // An observer belongs to one dispatcher at a time, so registering it here takes it out of the
  // previous one.
  if (observer->dispatcher_ != nullptr) observer->dispatcher_->RemoveObserver(observer);
  observers_.push_back(observer);
  observer->dispatcher_ = this;
  // Each registration gets a new number, even for the same observer. One that is removed and added
  // again during a notification no longer matches its snapshot entry and is not called in that
  // pass.
  observer->registration_ = ++registrations_;
}

void TSortingOptionsEventDispatcher::RemoveObserver(TSortingOptionsObserver* observer) {
  auto it = std::find(observers_.begin(), observers_.end(), observer);
  if (it == observers_.end()) return;
  observers_.erase(it);
  observer->dispatcher_ = nullptr;
}

bool TSortingOptionsEventDispatcher::HasObserver(const TSortingOptionsObserver* observer) const {
  return std::find(observers_.begin(), observers_.end(), observer) != observers_.end();
}

void TSortingOptionsEventDispatcher::Notify(TSourceLanguageKind kind) {
  // A handler may add, remove or free observers: walk a copy and call only
  // those still registered when their turn comes.
  // The registration number tells an observer registered meanwhile at the
  // address of a freed one from the one that was there.
  struct TEntry {
    TSortingOptionsObserver* observer;
    uint64_t registration;
  };
  std::vector<TEntry> snapshot;
  snapshot.reserve(observers_.size());
  for (TSortingOptionsObserver* observer : observers_) snapshot.push_back({observer, observer->registration_});
  for (const TEntry& entry : snapshot) {
    TSortingOptionsObserver* observer = entry.observer;
    // HasObserver compares addresses only and must come first, because the pointer may refer to a
    // freed observer. If the entry holds number 3 and a new observer at that address has number 7,
    // the entry is skipped.
    if (!HasObserver(observer) || observer->registration_ != entry.registration) continue;
    // Tested when the observer's turn comes, so an earlier handler can still switch off a later
    // observer.
    if (!observer->Enabled() || !observer->OnChange) continue;
    // The handler may free its own observer: call a copy.
    TSortingOptionsChangeEvent handler = observer->OnChange;
    // The observer is not touched after this call. The dispatcher itself must survive it, because
    // the next entry is looked up in observers_ again. An exception ends the pass, and the
    // remaining observers are not called.
    handler(kind);
  }
}

TSortingOptionsObserver::TSortingOptionsObserver(TComponent* owner) : TComponent(owner) {
  // An observer created before InitSortingOptions is not registered and hears nothing until
  // someone passes it to AddObserver.
  if (TSortingOptionsEventDispatcher* dispatcher = SortingOptionsDispatcher()) dispatcher->AddObserver(this);
}

TSortingOptionsObserver::~TSortingOptionsObserver() {
  // Uses the stored link and not the process-wide dispatcher, which may be gone already or may not
  // be the one that holds this observer.
  if (dispatcher_ != nullptr) dispatcher_->RemoveObserver(this);
}

const TClassInfo& TSortingOptionsObserver::StaticInfo() {
  using T = TSortingOptionsObserver;
  static const TClassInfo info = TClassInfoBuilder<T>(u"TSortingOptionsObserver", u"MemberSorting")
                                     .Boolean(u"Enabled", &T::Enabled, &T::SetEnabled)
                                     .Build();
  return info;
}

// ---- the process-wide objects -----------------------------------------------------------

namespace {

std::unique_ptr<TSortingOptionsEventDispatcher> g_dispatcher;
std::unique_ptr<TPascalSortingOptions> g_pascalOptions;
std::unique_ptr<TCSharpSortingOptions> g_csharpOptions;

}  // namespace

void InitSortingOptions() {
  // Objects that exist already are kept, so a repeated call loses neither settings nor
  // registrations.
  if (!g_dispatcher) g_dispatcher = std::make_unique<TSortingOptionsEventDispatcher>();
  if (!g_pascalOptions) g_pascalOptions = std::make_unique<TPascalSortingOptions>();
  if (!g_csharpOptions) g_csharpOptions = std::make_unique<TCSharpSortingOptions>();
}

void DoneSortingOptions() {
  g_pascalOptions.reset();
  g_csharpOptions.reset();
  // Freed last; its destructor clears the links of the observers that are still registered.
  g_dispatcher.reset();
}

TSortingOptionsEventDispatcher* SortingOptionsDispatcher() { return g_dispatcher.get(); }
TPascalSortingOptions* PascalSortingOptions() { return g_pascalOptions.get(); }
TCSharpSortingOptions* CSharpSortingOptions() { return g_csharpOptions.get(); }

TSortingOptionsBase* SortingOptionsOf(TSourceLanguageKind kind) {
  // Any kind other than C# gets the Pascal options, the same fallback that RulesOf uses for the
  // validators.
  if (kind == TSourceLanguageKind::lanCSharp) return CSharpSortingOptions();
  return PascalSortingOptions();
}

// ---- the settings store's part ------------------------------------------------------------

String SortingOptionsKey(const String& baseKey, TSourceLanguageKind kind, const String& keySuffix) {
  String key = baseKey;
  key += kind == TSourceLanguageKind::lanCSharp ? u"\\C#" : u"\\Pascal";
  key += u"\\Sorting";
  // The suffix is appended without a separator: base "A", C# and suffix "2" give "A\C#\Sorting2".
  // A suffix meant as a subkey has to bring its own backslash.
  key += keySuffix;
  return key;
}

namespace {

constexpr TSourceLanguageKind kStoredLanguages[] = {TSourceLanguageKind::lanPascal, TSourceLanguageKind::lanCSharp};

// The key as a path from the root, whatever key the registry has open.
String AbsoluteKey(const String& key) {
  // A key that starts with a backslash is already rooted and stays as it is; "A\Pascal" becomes
  // "\A\Pascal".
  if (!key.empty() && key.front() == u'\\') return key;
  return u"\\" + key;
}

// Closes the registry's key on every path.
class TKeyCloser {
 public:
  explicit TKeyCloser(TRegistry& registry) : registry_(registry) {}
  ~TKeyCloser() { registry_.CloseKey(); }
  TKeyCloser(const TKeyCloser&) = delete;
  TKeyCloser& operator=(const TKeyCloser&) = delete;

 private:
  TRegistry& registry_;
};

}  // namespace

void LoadSortingOptions(TRegistry& registry, const String& baseKey, const String& keySuffix) {
  for (TSourceLanguageKind kind : kStoredLanguages) {
    TSortingOptionsBase* options = SortingOptionsOf(kind);
    if (options == nullptr) continue;
    const String key = AbsoluteKey(SortingOptionsKey(baseKey, kind, keySuffix));
    // Lives for one pass of the loop, so the key of one language is closed before the next is
    // opened, also when loading throws.
    TKeyCloser closer(registry);
    // When the key cannot be opened, the options keep their present values and the loop goes on to
    // the next language.
    if (registry.OpenKeyReadOnly(key)) options->LoadFromRegistry(registry);
  }
}

void SaveSortingOptions(TRegistry& registry, const String& baseKey, const String& keySuffix) {
  // Covers both languages: Commit is reached only after both are written, so a failure in the
  // second also leaves the first uncommitted.
  TRegistryTransaction transaction(registry.RootKey());
  for (TSourceLanguageKind kind : kStoredLanguages) {
    TSortingOptionsBase* options = SortingOptionsOf(kind);
    if (options == nullptr) continue;
    const String key = SortingOptionsKey(baseKey, kind, keySuffix);
    TKeyCloser closer(registry);
    // The second argument asks for a missing key to be created. A failure is an error here, while
    // loading just skips the language.
    if (!registry.OpenKey(AbsoluteKey(key), true)) {
      throw ERegistryException(Format(u"Failed to create key %s", {key}));
    }
    options->SaveToRegistry(registry);
  }
  // Both keys are closed by now, because each closer ended with its pass of the loop.
  transaction.Commit();
}

}  // namespace qor
