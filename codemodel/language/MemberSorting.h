// Member sorting: the comparisons that order the members of a type and the
// routines of a module, and the user's sorting options of each language.
//
// Comparisons. Each takes two items and answers < 0, 0 or > 0; they plug
// into TCodeItem::SortChildren or qor::SafeSort (some of them are not strict
// weak orders, so never hand them to std::sort). Visibility, Kind,
// MethodKind and FieldKind compare by their ordinals; names by the
// language's rule (Pascal ignoring case, C# exactly), and routines of equal
// names by their parameter signatures. A null item sorts before any item.
//
// Options. One process-wide options object per language (TPascalSortingOptions,
// TCSharpSortingOptions) and one dispatcher that tells the registered
// observers (the explorer, the sorters) which language's options changed.
// The sort modes, detail options, region position and sorting hints notify
// when they really change; the Boolean settings, the local-variable modes
// and the uses wrap width are stored without a notification. Changes inside
// a BeginUpdate / EndUpdate bracket (use TSortingOptionsUpdate) are sent
// once, at the outermost end. Options are read and written as published
// properties, one string value per property under
//   <settings base key>\Pascal\Sorting<suffix>   and   ...\C#\Sorting<suffix>.
//
// Start-up and shut-down are explicit: InitSortingOptions creates the
// dispatcher, then the Pascal and the C# options; DoneSortingOptions frees
// the Pascal options, the C# options, then the dispatcher. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "codemodel/base/CodeModelTypes.h"
#include "codemodel/base/SourceLanguageKind.h"
#include "codemodel/model/items/CodeItem.h"
#include "platform/os/Registry.h"
#include "platform/rtl/classes/Component.h"
#include "platform/rtl/classes/Persistent.h"
#include "platform/rtl/classes/TypInfo.h"
#include "platform/rtl/text/String.h"

namespace qor {

class TProcItem;

// ---- comparisons ----------------------------------------------------------------------

// By LineNr; on one line by ItemStartPos (the source order, moCode).
int CompareByPosition(const TCodeItem* a, const TCodeItem* b);
// a's CompareName(b): the names by the language's rule, routines of equal
// names then by signature (moName).
int CompareByName(const TCodeItem* a, const TCodeItem* b);
// By MethodKindSortOrder of the routines' MethodKind: functions and methods
// sort with procedures.
int CompareMethodKinds(const TProcItem* a, const TProcItem* b);
// By Kind; for equal kinds two methods (method items and their descendants)
// by CompareMethodKinds and two fields by FieldKind; anything else is equal.
int CompareByKind(const TCodeItem* a, const TCodeItem* b);
// CompareByKind, then CompareByName.
int CompareByKindName(const TCodeItem* a, const TCodeItem* b);
// By Visibility, then CompareByKind, then CompareByName.
int CompareByVisibilityKindName(const TCodeItem* a, const TCodeItem* b);
// By Visibility, then by Kind alone (no method or field kinds), then
// CompareByName.
int CompareByVisibilityThenKind(const TCodeItem* a, const TCodeItem* b);

// ---- option values ----------------------------------------------------------------------

enum TMemberOrder : uint8_t { moCode, moName, moVisibility, moKind, moVisibilityKind, moKindVisibility };

enum TDetailsSortOption : uint8_t {
  dsoGroupAccess,
  dsoAccessLast,
  dsoMsgHandlersLast,
  dsoGroupCSFields,
  dsoGroupDispatchMethods
};
using TDetailsSortOptions = TSmallSet<TDetailsSortOption, uint8_t>;

enum TLocalVarNormalizeMode : uint8_t { vnmUnchangedVars, vnmSplitVars, vnmCombineVars };
enum TLocalVarSortMode : uint8_t { vsmUnsorted, vsmVarName, vsmTypeName };
enum TRegionSortPosition : uint8_t { rspRegionsTop, rspRegionsBottom };

enum TQorSortingHint : uint8_t { shShowHints, shDesignerClass, shDirectiveClass, shRecords, shModule };
using TQorSortingHints = TSmallSet<TQorSortingHint, uint8_t>;

inline constexpr StringView kMemberOrderNames[] = {u"moCode", u"moName",           u"moVisibility",
                                                   u"moKind", u"moVisibilityKind", u"moKindVisibility"};
inline constexpr StringView kDetailsSortOptionNames[] = {u"dsoGroupAccess", u"dsoAccessLast", u"dsoMsgHandlersLast",
                                                         u"dsoGroupCSFields", u"dsoGroupDispatchMethods"};
inline constexpr StringView kLocalVarNormalizeModeNames[] = {u"vnmUnchangedVars", u"vnmSplitVars", u"vnmCombineVars"};
inline constexpr StringView kLocalVarSortModeNames[] = {u"vsmUnsorted", u"vsmVarName", u"vsmTypeName"};
inline constexpr StringView kRegionSortPositionNames[] = {u"rspRegionsTop", u"rspRegionsBottom"};
inline constexpr StringView kQorSortingHintNames[] = {u"shShowHints", u"shDesignerClass", u"shDirectiveClass",
                                                      u"shRecords", u"shModule"};

inline constexpr TTypeInfo TypeInfoTMemberOrder = EnumTypeInfo(u"TMemberOrder", kMemberOrderNames);
inline constexpr TTypeInfo TypeInfoTDetailsSortOption = EnumTypeInfo(u"TDetailsSortOption", kDetailsSortOptionNames);
inline constexpr TTypeInfo TypeInfoTDetailsSortOptions =
    SetTypeInfo(u"TDetailsSortOptions", TypeInfoTDetailsSortOption);
inline constexpr TTypeInfo TypeInfoTLocalVarNormalizeMode =
    EnumTypeInfo(u"TLocalVarNormalizeMode", kLocalVarNormalizeModeNames);
inline constexpr TTypeInfo TypeInfoTLocalVarSortMode = EnumTypeInfo(u"TLocalVarSortMode", kLocalVarSortModeNames);
inline constexpr TTypeInfo TypeInfoTRegionSortPosition = EnumTypeInfo(u"TRegionSortPosition", kRegionSortPositionNames);
inline constexpr TTypeInfo TypeInfoTQorSortingHint = EnumTypeInfo(u"TQorSortingHint", kQorSortingHintNames);
inline constexpr TTypeInfo TypeInfoTQorSortingHints = SetTypeInfo(u"TQorSortingHints", TypeInfoTQorSortingHint);

// The uses wrap width is kept within these bounds.
inline constexpr int kMinUsesWrapWidth = 20;
inline constexpr int kMaxUsesWrapWidth = 999;

// ---- options --------------------------------------------------------------------------

// What both languages' options share: the update bracket, the change
// broadcast, the region settings, the hint tests and the registry access.
// Published: RegionPosition, SortInRegions.
class TSortingOptionsBase : public TPersistent, public IPublished {
  QOR_PERSISTENT_CLASS(TSortingOptionsBase)

 public:
  ~TSortingOptionsBase() override = default;
  TSortingOptionsBase(const TSortingOptionsBase&) = delete;
  TSortingOptionsBase& operator=(const TSortingOptionsBase&) = delete;

  static const TClassInfo& StaticInfo();
  const TClassInfo& PublishedClassInfo() const override { return StaticInfo(); }

  TSourceLanguageKind LanguageKind() const { return languageKind_; }

  // BeginUpdate from 0 to 1 clears the pending change; EndUpdate from 1 to
  // 0 sends the change that is pending (an EndUpdate without a BeginUpdate
  // does nothing). Observers' exceptions pass out of EndUpdate.
  void BeginUpdate();
  void EndUpdate();
  bool IsUpdating() const { return updateCount_ > 0; }
  int UpdateCount() const { return updateCount_; }
  bool ChangePending() const { return changePending_; }
  // While updating: marks the change pending; otherwise the dispatcher's
  // Notify(LanguageKind) (nothing without a dispatcher).
  void Changed();

  TRegionSortPosition RegionPosition() const { return regionPosition_; }
  void SetRegionPosition(TRegionSortPosition value);
  bool SortInRegions() const { return sortInRegions_; }
  void SetSortInRegions(bool value) { sortInRegions_ = value; }

  virtual TQorSortingHints SortingHints() const = 0;
  bool GetShowHints() const { return SortingHints().Contains(shShowHints); }
  bool GetDesignerClassHint() const { return SortingHints().Contains(shDesignerClass); }
  bool GetDirectiveClassHint() const { return SortingHints().Contains(shDirectiveClass); }
  bool GetRecordsHint() const { return SortingHints().Contains(shRecords); }

  // Sets every published property from the same-named string value of the
  // registry's open key inside one update bracket (missing values keep the
  // property's value), so a load that changes anything notifies once.
  void LoadFromRegistry(TRegistry& registry);
  // Writes every published property as a string value of the open key.
  void SaveToRegistry(TRegistry& registry) const;

 protected:
  explicit TSortingOptionsBase(TSourceLanguageKind languageKind) : languageKind_(languageKind) {}

  // Stores value and calls Changed when it differs from field.
  template <class V>
  void Store(V& field, V value) {
    if (field == value) return;
    field = value;
    Changed();
  }

 private:
  TSourceLanguageKind languageKind_;
  int32_t updateCount_ = 0;
  bool changePending_ = false;
  TRegionSortPosition regionPosition_ = rspRegionsTop;
  bool sortInRegions_ = false;
};

// Opens an update bracket on options and closes it on every path. End()
// closes it early and lets observers' exceptions pass; the destructor,
// when End was not called, closes it and reports such an exception to the
// main loop's exception handler.
class TSortingOptionsUpdate {
 public:
  explicit TSortingOptionsUpdate(TSortingOptionsBase& options);
  ~TSortingOptionsUpdate();
  TSortingOptionsUpdate(const TSortingOptionsUpdate&) = delete;
  TSortingOptionsUpdate& operator=(const TSortingOptionsUpdate&) = delete;
  void End();

 private:
  TSortingOptionsBase& options_;
  bool ended_ = false;
};

class TPascalSortingOptions : public TSortingOptionsBase {
  QOR_PERSISTENT_CLASS(TPascalSortingOptions)

 public:
  TPascalSortingOptions();

  static const TClassInfo& StaticInfo();
  const TClassInfo& PublishedClassInfo() const override { return StaticInfo(); }

  // Notifying setters.
  TMemberOrder ClassImplSortMode() const { return classImplSortMode_; }
  void SetClassImplSortMode(TMemberOrder value) { Store(classImplSortMode_, value); }
  TDetailsSortOptions ClassImplSortOptions() const { return classImplSortOptions_; }
  void SetClassImplSortOptions(TDetailsSortOptions value) { Store(classImplSortOptions_, value); }
  TMemberOrder ClassIntfSortMode() const { return classIntfSortMode_; }
  void SetClassIntfSortMode(TMemberOrder value) { Store(classIntfSortMode_, value); }
  TDetailsSortOptions ClassIntfSortOptions() const { return classIntfSortOptions_; }
  void SetClassIntfSortOptions(TDetailsSortOptions value) { Store(classIntfSortOptions_, value); }
  TMemberOrder ModuleImplSortMode() const { return moduleImplSortMode_; }
  void SetModuleImplSortMode(TMemberOrder value) { Store(moduleImplSortMode_, value); }
  TMemberOrder ModuleIntfSortMode() const { return moduleIntfSortMode_; }
  void SetModuleIntfSortMode(TMemberOrder value) { Store(moduleIntfSortMode_, value); }
  TQorSortingHints SortingHints() const override { return sortingHints_; }
  void SetSortingHints(TQorSortingHints value) { Store(sortingHints_, value); }

  // Stored without a notification.
  bool AlignVarsInColumns() const { return alignVarsInColumns_; }
  void SetAlignVarsInColumns(bool value) { alignVarsInColumns_ = value; }
  bool CustomUsesWrapWidth() const { return customUsesWrapWidth_; }
  void SetCustomUsesWrapWidth(bool value) { customUsesWrapWidth_ = value; }
  bool ForceSingleLineUses() const { return forceSingleLineUses_; }
  void SetForceSingleLineUses(bool value) { forceSingleLineUses_ = value; }
  bool GroupAndSortUsesClause() const { return groupAndSortUsesClause_; }
  void SetGroupAndSortUsesClause(bool value) { groupAndSortUsesClause_ = value; }
  int UsesWrapWidth() const { return usesWrapWidth_; }
  // Kept within kMinUsesWrapWidth .. kMaxUsesWrapWidth.
  void SetUsesWrapWidth(int value);
  TLocalVarNormalizeMode VarNormalizeMode() const { return varNormalizeMode_; }
  void SetVarNormalizeMode(TLocalVarNormalizeMode value) { varNormalizeMode_ = value; }
  TLocalVarSortMode VarSortMode() const { return varSortMode_; }
  void SetVarSortMode(TLocalVarSortMode value) { varSortMode_ = value; }

 private:
  bool alignVarsInColumns_ = false;
  TMemberOrder classImplSortMode_ = moKind;
  TDetailsSortOptions classImplSortOptions_;
  TMemberOrder classIntfSortMode_ = moVisibilityKind;
  TDetailsSortOptions classIntfSortOptions_;
  bool customUsesWrapWidth_ = false;
  bool forceSingleLineUses_ = false;
  bool groupAndSortUsesClause_ = false;
  TMemberOrder moduleImplSortMode_ = moCode;
  TMemberOrder moduleIntfSortMode_ = moName;
  TQorSortingHints sortingHints_{shShowHints};
  int32_t usesWrapWidth_ = 80;
  TLocalVarNormalizeMode varNormalizeMode_ = vnmSplitVars;
  TLocalVarSortMode varSortMode_ = vsmVarName;
};

class TCSharpSortingOptions : public TSortingOptionsBase {
  QOR_PERSISTENT_CLASS(TCSharpSortingOptions)

 public:
  TCSharpSortingOptions();

  static const TClassInfo& StaticInfo();
  const TClassInfo& PublishedClassInfo() const override { return StaticInfo(); }

  TQorSortingHints SortingHints() const override { return sortingHints_; }
  void SetSortingHints(TQorSortingHints value) { Store(sortingHints_, value); }
  TMemberOrder SortMode() const { return sortMode_; }
  void SetSortMode(TMemberOrder value) { Store(sortMode_, value); }

 private:
  TQorSortingHints sortingHints_{shShowHints};
  TMemberOrder sortMode_ = moKindVisibility;
};

// ---- observers ------------------------------------------------------------------------

class TSortingOptionsObserver;

// The registered observers, not owned, in registration order.
class TSortingOptionsEventDispatcher : public TObject {
 public:
  TSortingOptionsEventDispatcher() = default;
  // Observers still registered forget the dispatcher.
  ~TSortingOptionsEventDispatcher() override;
  TSortingOptionsEventDispatcher(const TSortingOptionsEventDispatcher&) = delete;
  TSortingOptionsEventDispatcher& operator=(const TSortingOptionsEventDispatcher&) = delete;

  // Registers once (nothing for nullptr or an observer registered already);
  // an observer of another dispatcher leaves that one first.
  void AddObserver(TSortingOptionsObserver* observer);
  void RemoveObserver(TSortingOptionsObserver* observer);
  bool HasObserver(const TSortingOptionsObserver* observer) const;
  int ObserverCount() const { return static_cast<int>(observers_.size()); }
  // Calls OnChange(kind) of every registered, enabled observer that has a
  // handler, in registration order. An observer that a handler removes (or
  // frees) meanwhile is not called; one that a handler adds is called from
  // the next notification on.
  void Notify(TSourceLanguageKind kind);

 private:
  std::vector<TSortingOptionsObserver*> observers_;
  uint64_t registrations_ = 0;
};

using TSortingOptionsChangeEvent = std::function<void(TSourceLanguageKind kind)>;

// A component that hears sorting option changes. It registers with the
// process-wide dispatcher when it is created (when the dispatcher exists)
// and unregisters when it is freed. Published: Enabled.
class TSortingOptionsObserver : public TComponent, public IPublished {
  QOR_PERSISTENT_CLASS(TSortingOptionsObserver)

 public:
  explicit TSortingOptionsObserver(TComponent* owner);
  ~TSortingOptionsObserver() override;

  static const TClassInfo& StaticInfo();
  const TClassInfo& PublishedClassInfo() const override { return StaticInfo(); }

  bool Enabled() const { return enabled_; }
  void SetEnabled(bool value) { enabled_ = value; }
  // The dispatcher the observer is registered with; nullptr when none.
  TSortingOptionsEventDispatcher* Dispatcher() const { return dispatcher_; }

  TSortingOptionsChangeEvent OnChange;

 private:
  friend class TSortingOptionsEventDispatcher;
  bool enabled_ = true;
  TSortingOptionsEventDispatcher* dispatcher_ = nullptr;
  uint64_t registration_ = 0;
};

// ---- the process-wide objects -----------------------------------------------------------

// Creates the dispatcher, the Pascal options and the C# options when they do
// not exist; calling it again while they exist changes nothing.
void InitSortingOptions();
// Frees the Pascal options, the C# options and the dispatcher.
void DoneSortingOptions();

// nullptr before InitSortingOptions and after DoneSortingOptions.
TSortingOptionsEventDispatcher* SortingOptionsDispatcher();
TPascalSortingOptions* PascalSortingOptions();
TCSharpSortingOptions* CSharpSortingOptions();
// The C# options for lanCSharp, the Pascal options for every other kind.
TSortingOptionsBase* SortingOptionsOf(TSourceLanguageKind kind);

// ---- the settings store's part ------------------------------------------------------------

// baseKey + "\Pascal" (or "\C#" for lanCSharp) + "\Sorting" + keySuffix;
// keySuffix is empty or begins with '\' (the IDE's short name, "\BDS 19").
String SortingOptionsKey(const String& baseKey, TSourceLanguageKind kind, const String& keySuffix);
// For Pascal, then C#: opens the language's key (an absolute path below the
// registry's root) read-only and, when it exists, loads the options from it;
// the key is closed after each language. Languages whose options do not
// exist are skipped.
void LoadSortingOptions(TRegistry& registry, const String& baseKey, const String& keySuffix);
// For Pascal, then C#: opens the language's key, creating it when missing,
// and saves the options there; the key is closed after each language. All
// values are written in one registry transaction. A key that cannot be
// opened or created raises ERegistryException "Failed to create key %s"
// (and nothing is written).
void SaveSortingOptions(TRegistry& registry, const String& baseKey, const String& keySuffix);

}  // namespace qor
