/*
 * Implements the top of the code model: a module with its sections, namespaces, uses clauses,
 * source regions and messages. A module keeps two structures beside its item tree: a list of the
 * types below it, which it does not own, and a tree of regions, which it does. Types enter and
 * leave the list through MoveToRegistry and their destructor, while FindType and CollectTypes read
 * it. Items and regions point at each other by line number, so UpdateRegions relies on current
 * line numbers on both sides, and line edits shift the module's own lines together with its
 * regions.
 */
#include "codemodel/model/items/ModuleItem.h"

#include <algorithm>
#include <charconv>
#include <unordered_map>
#include <utility>

#include "codemodel/language/LanguageInterfaces.h"
#include "codemodel/language/SourceLanguage.h"
#include "codemodel/model/items/CodeItemModel.h"
#include "foundation/core/QoExceptions.h"
#include "foundation/core/QoStrUtils.h"
#include "foundation/core/UserQuestions.h"
#include "platform/rtl/system/SysUtils.h"

namespace qor {

namespace {

[[noreturn]] void ListIndexError(int index) { throw EListError(Format(u"List index out of bounds (%d)", {index})); }

String BoolText(bool b) { return b ? u"True" : u"False"; }

String ModuleSectionKindName(TModuleSectionKind k) {
  static constexpr const Char* kNames[] = {u"msInterface", u"msImplementation", u"msInitialization", u"msFinalization"};
  // The cast turns a negative value into a large one, so a single comparison rejects both ends and
  // yields an empty string. The table is indexed by the enum value and must follow the order of
  // the enum.
  return static_cast<unsigned>(k) < std::size(kNames) ? String(kNames[k]) : String();
}

String CodeSectionKindName(TCodeSectionKind k) {
  static constexpr const Char* kNames[] = {u"cskUndefined",      u"cskVar",  u"cskClassVar", u"cskConst",
                                           u"cskResourceString", u"cskType", u"cskLabel",    u"cskThreadVar"};
  return static_cast<unsigned>(k) < std::size(kNames) ? String(kNames[k]) : String();
}

// The language object decides when there is one. Without it C# names must match exactly and other
// names match without regard to case, so Foo equals foo in those but not in C#.
bool SameNameIn(const TSourceLanguage* language, TSourceLanguageKind kind, StringView a, StringView b) {
  if (language != nullptr) return language->SameName(a, b);
  return kind == TSourceLanguageKind::lanCSharp ? a == b : AnsiSameText(a, b);
}

}  // namespace

// ============================================================================
// TTypeItem
// ============================================================================

TModuleItem* TTypeItem::ModuleOfChain(const TCodeItem* item) {
  // Climbs the owners and stops at the first module or type. A type answers with its own
  // registry_, even when that is null, so nested items do not climb all the way to the module.
  for (; item != nullptr; item = item->GetOwnerItem()) {
    if (const TModuleItem* module = item->AsModule()) return const_cast<TModuleItem*>(module);
    if (const auto* type = dynamic_cast<const TTypeItem*>(item)) return type->registry_;
  }
  return nullptr;
}

// Leaves the module's list so that it keeps no dangling pointer. After ReleaseTypes registry_ is
// already null and the search is skipped.
TTypeItem::~TTypeItem() {
  if (registry_ != nullptr) registry_->UnregisterType(this);
}

// Staying in the same module returns early, which keeps the type's place in the list and avoids a
// duplicate entry. A null module only takes the type out of its present list.
void TTypeItem::MoveToRegistry(TModuleItem* module) {
  if (module == registry_) return;
  if (registry_ != nullptr) registry_->UnregisterType(this);
  if (module != nullptr) module->RegisterType(this);
}

// ============================================================================
// TSourceRegion
// ============================================================================

TSourceRegion::TSourceRegion(TSourceRegion* parent) {
  // With a parent the new region belongs to that parent's child list from here on, so it must be
  // created with new and must have no other owner.
  if (parent != nullptr) {
    parent->children_.emplace_back(this);
    parent_ = parent;
  }
}

TSourceRegion::~TSourceRegion() {
  // Items that lie in this region forget it.
  refAnchor_.ReleaseAll();
  Clear();
  // This object is already being destroyed, so the pointer that RemoveRegion hands back is
  // released and not deleted a second time. Regions freed by Clear have a null parent_ and skip
  // this.
  if (parent_ != nullptr) static_cast<void>(parent_->RemoveRegion(this).release());
}

void TSourceRegion::Clear() {
  // With an explicit stack, each region before its children and siblings
  // the last first (the recursive order): a region freed here has no
  // children left, so nothing recurses however deep the regions nest.
  std::vector<std::unique_ptr<TSourceRegion>> pending;
  // Moves the children of one region onto the pending list. Clearing parent_ keeps their
  // destructors from searching a parent that is itself being emptied or freed.
  const auto take = [&pending](TSourceRegion& region) {
    for (auto& child : region.children_) {
      child->parent_ = nullptr;
      pending.push_back(std::move(child));
    }
    region.children_.clear();
    region.children_.shrink_to_fit();
  };
  take(*this);
  while (!pending.empty()) {
    std::unique_ptr<TSourceRegion> region = std::move(pending.back());
    pending.pop_back();
    take(*region);
    region.reset();
  }
}

// Moves both ends of this region and of each region below it. The delta is negative for deleted
// lines and positive for inserted ones.
void TSourceRegion::Shift(int line, int64_t delta) {
  std::vector<TSourceRegion*> stack{this};
  while (!stack.empty()) {
    TSourceRegion* region = stack.back();
    stack.pop_back();
    region->StartLine = ShiftLine(region->StartLine, line, delta);
    region->EndLine = ShiftLine(region->EndLine, line, delta);
    for (const auto& child : region->children_) stack.push_back(child.get());
  }
}

// The count is widened before it is negated, so even the smallest int has a valid negative.
void TSourceRegion::LinesDeleted(int line, int count) { Shift(line, -static_cast<int64_t>(count)); }
void TSourceRegion::LinesInserted(int line, int count) { Shift(line, count); }

TSourceRegion* TSourceRegion::GetRegion(int index) const {
  if (index < 0 || index >= GetRegionCount()) ListIndexError(index);
  return children_[static_cast<size_t>(index)].get();
}

// Takes ownership and returns the plain pointer, or null for a null argument. A region that still
// has a parent is refused, since two lists would otherwise own it.
TSourceRegion* TSourceRegion::AddRegion(std::unique_ptr<TSourceRegion> child) {
  if (!child) return nullptr;
  if (child->parent_ != nullptr) throw EInvalidOperation(u"The region already has a parent");
  // Room is made before the pointer is released. If the allocation throws, child still owns the
  // region and nothing leaks.
  children_.reserve(children_.size() + 1);
  TSourceRegion* region = child.release();
  children_.emplace_back(region);
  region->parent_ = this;
  return region;
}

// Hands ownership back to the caller, or returns null when the region is not a direct child. The
// parent link is cut so that freeing the result later does not come back here.
std::unique_ptr<TSourceRegion> TSourceRegion::RemoveRegion(TSourceRegion* child) {
  for (size_t i = children_.size(); i-- > 0;) {
    if (children_[i].get() == child) {
      std::unique_ptr<TSourceRegion> owned = std::move(children_[i]);
      children_.erase(children_.begin() + static_cast<std::ptrdiff_t>(i));
      owned->parent_ = nullptr;
      if (children_.empty()) children_.shrink_to_fit();
      return owned;
    }
  }
  return nullptr;
}

namespace {

bool RegionHoldsSpan(const TSourceRegion& region, int first, int last) {
  return first >= region.StartLine && last <= region.GetRegionLastLine();
}

// Visits the regions of the tree below and including root that pass
// `enters`, in the recursive order (a region, then its children in order;
// a region that fails is not descended into), with an explicit stack.
template <class Region, class Enters, class Visit>
void WalkRegions(Region* root, Enters enters, Visit visit) {
  std::vector<Region*> stack{root};
  while (!stack.empty()) {
    Region* region = stack.back();
    stack.pop_back();
    if (!enters(*region)) continue;
    visit(*region);
    // Children are pushed last first, so the first one is popped next. With children A and B, A
    // and everything below it are visited before B.
    for (int i = region->GetRegionCount(); i-- > 0;) stack.push_back(region->GetRegion(i));
  }
}

// Every region of the tree, each before its children.
template <class Region, class Visit>
void ForEachRegion(Region* root, Visit visit) {
  WalkRegions(
      root, [](const TSourceRegion&) { return true; }, visit);
}

TSourceRegion* FindRegionAtLineInto(TSourceRegion* root, int line) {
  TSourceRegion* answer = nullptr;
  WalkRegions(
      root,
      [line](const TSourceRegion& region) { return line >= region.StartLine && line <= region.GetRegionLastLine(); },
      [&answer](TSourceRegion& region) { answer = &region; });
  return answer;
}

}  // namespace

TSourceRegion* FindItemRegion(const TModuleItem& module, const TCodeItem& item) {
  const TSourceRegion* found = &module.RootRegion();
  const int first = item.GetStartLine();
  const int last = item.GetLastLine();
  WalkRegions(
      &module.RootRegion(), [&](const TSourceRegion& region) { return RegionHoldsSpan(region, first, last); },
      [&found](const TSourceRegion& region) { found = &region; });
  return const_cast<TSourceRegion*>(found);
}

// Sets the region of the item and of everything below it. Each item is looked up from the root
// again, because a child can lie in a deeper region than its owner.
void AssignItemRegions(const TModuleItem& module, TCodeItem& item) {
  std::vector<TCodeItem*> stack{&item};
  while (!stack.empty()) {
    TCodeItem* next = stack.back();
    stack.pop_back();
    next->SetRegion(FindItemRegion(module, *next));
    for (int i = next->GetChildCount(); i-- > 0;) stack.push_back(next->GetChild(i));
  }
}

// Links each region of the subtree to the items found at its first and last line. Where no item is
// found the module stands in, so neither link is left null.
void AssignRegionItems(TModuleItem& module, TSourceRegion& region) {
  ForEachRegion(&region, [&module](TSourceRegion& each) {
    TCodeItem* first = FindChildAtLine(&module, each.StartLine);
    TCodeItem* last = FindChildAtLine(&module, each.GetRegionLastLine());
    each.SetFirstItem(first != nullptr ? first : &module);
    each.SetLastItem(last != nullptr ? last : &module);
  });
}

// Renews the links in both directions. Both passes compare line numbers, so call this once the
// items and the regions have their final lines.
void UpdateRegions(TModuleItem& module) {
  AssignItemRegions(module, module);
  AssignRegionItems(module, module.RootRegion());
}

TSourceRegion* FindRegionAtLineFrom(TSourceRegion* region, int line) {
  return region != nullptr ? FindRegionAtLineInto(region, line) : nullptr;
}

TSourceRegion* FindRegionAtLine(TModuleItem& module, int line) {
  return FindRegionAtLineFrom(&module.RootRegion(), line);
}

// Tests for overlap, not for full containment, and looks only at the direct children of the root,
// since the root does not count as a region here. An item without a valid line is in no region.
bool IsInTopRegion(const TModuleItem& module, const TCodeItem& item) {
  if (item.LineNr() < 0) return false;
  const int first = item.LineNr();
  const int last = item.GetLastLine();
  const TSourceRegion& root = module.RootRegion();
  const int count = root.GetRegionCount();
  for (int i = 0; i < count; ++i) {
    const TSourceRegion* region = root.GetRegion(i);
    // For a region of 10 to 20, an item on 18 to 30 overlaps because 18 <= 20 and 10 <= 30, while
    // one on 21 to 30 fails the first test.
    if (first <= region->GetRegionLastLine() && region->StartLine <= last) return true;
  }
  return false;
}

// A routine also counts when its other half lies in a region, so a declaration outside still
// answers true if its implementation is inside. The declaration link is tried only when there is
// no implementation link.
bool IsItemInRegion(const TModuleItem& module, const TCodeItem& item) {
  if (module.RootRegion().GetRegionCount() == 0) return false;
  if (!item.IsRoutine()) return IsInTopRegion(module, item);
  if (IsInTopRegion(module, item)) return true;
  if (const TCodeItem* impl = item.GetImplementationLink()) return IsInTopRegion(module, *impl);
  if (const TCodeItem* decl = item.GetDeclarationLink()) return IsInTopRegion(module, *decl);
  return false;
}

// ============================================================================
// TModuleItem
// ============================================================================

TModuleItem::TModuleItem() : rootRegion_(std::make_unique<TSourceRegion>()) {
  SetKind(ckModule);
  SetLineNr(0);
  ResetRootRegion();
}

TModuleItem::~TModuleItem() {
  // The registry goes first: the tree below then frees its types without
  // searching the list once per type.
  ReleaseTypes();
  // Members of this class are destroyed before the base class destructor runs, so the children are
  // freed here, while the root region they may point to still exists.
  FreeChildren();
  designInfo_.reset();
  docItems_.clear();
}

// Expects a type that is in no list, which MoveToRegistry ensures, as duplicates are not checked.
// The back link is set last, so a failed push_back leaves the type unregistered.
void TModuleItem::RegisterType(TTypeItem* type) {
  types_.push_back(type);
  type->registry_ = this;
}

void TModuleItem::UnregisterType(TTypeItem* type) {
  type->registry_ = nullptr;
  // Types are mostly freed newest first: search from the end.
  for (size_t i = types_.size(); i-- > 0;) {
    if (types_[i] == type) {
      types_.erase(types_.begin() + static_cast<std::ptrdiff_t>(i));
      return;
    }
  }
}

// Cuts the links on both sides without freeing any type; the item tree owns them.
void TModuleItem::ReleaseTypes() {
  for (TTypeItem* type : types_) type->registry_ = nullptr;
  types_.clear();
}

// Empties the module for reuse. The order matters: the types let go of the list first, then the
// items are freed, and only then the texts they refer to. The root region object itself survives
// and is linked to the module again at the end.
void TModuleItem::Clear() {
  ReleaseTypes();
  FreeChildrenKeepingRoom();
  // No item below the module is left to read the texts.
  textStore_.Reset();
  fileName_.clear();
  designInfo_.reset();
  rootRegion_->Clear();
  anonymousMethodLines_.Clear();
  ResetRootRegion();
}

void TModuleItem::LinesDeleted(const TCodeItem* sender, int line, int count) {
  TCodeItem::LinesDeleted(sender, line, count);
  const int64_t delta = -static_cast<int64_t>(count);
  // The value -1 means that the module has no such line, so it must not be shifted into something
  // that looks like a real one.
  if (intfLineNr_ != -1) intfLineNr_ = ShiftLine(intfLineNr_, line, delta);
  if (implLineNr_ != -1) implLineNr_ = ShiftLine(implLineNr_, line, delta);
  rootRegion_->LinesDeleted(line, count);
  if (designInfo_) designInfo_->LinesDeleted(line, count);
}

void TModuleItem::LinesInserted(const TCodeItem* sender, int line, int count) {
  TCodeItem::LinesInserted(sender, line, count);
  if (intfLineNr_ != -1) intfLineNr_ = ShiftLine(intfLineNr_, line, count);
  if (implLineNr_ != -1) implLineNr_ = ShiftLine(implLineNr_, line, count);
  rootRegion_->LinesInserted(line, count);
  if (designInfo_) designInfo_->LinesInserted(line, count);
}

void TModuleItem::GetPublishedValues(TPublishedValues& values) const {
  TCodeItem::GetPublishedValues(values);
  values.push_back({u"ImplLineNr", IntToStr(implLineNr_)});
  values.push_back({u"IntfLineNr", IntToStr(intfLineNr_)});
  values.push_back({u"ModuleType", ModuleTypeName(moduleType_)});
}

// Puts the header values back to their defaults and leaves the child items and child regions
// alone. The two section lines return to -1, the mark for absent that the line shifting tests for.
void TModuleItem::ResetModuleHeader() {
  SetBadFormat(false);
  FreeCommentLines();
  SetEndLine(0);
  SetEndPos(0);
  SetHeaderEndLine(0);
  SetHeaderEndPos(0);
  SetHintDirectives({});
  SetItemStartPos(0);
  SetIndention(0);
  SetLineNr(0);
  SetName(String());
  SetCommentText(String());
  SetDeprecatedText(String());
  SetPrologLine(-1);
  SetVisibility(scPublic);
  moduleType_ = mtNone;
  intfLineNr_ = -1;
  implLineNr_ = -1;
  rootRegion_->StartLine = 0;
  rootRegion_->EndLine = 0;
  rootRegion_->Caption.clear();
}

// An empty root region spans the whole module, so the module is its first and its last item, and
// the module in turn lies in the root region.
void TModuleItem::ResetRootRegion() {
  rootRegion_->SetFirstItem(this);
  rootRegion_->SetLastItem(this);
  SetRegion(rootRegion_.get());
}

TModuleSectionItem* TModuleItem::AddModuleSection(TCodeItem* parent, TModuleSectionKind section) {
  auto* item = parent->Add<TModuleSectionItem>();
  item->SetSection(section);
  return item;
}

void TModuleItem::SetDesignInfo(std::unique_ptr<TModuleDesignInfo> info) {
  if (info.get() == designInfo_.get()) {
    // Already attached: the caller's pointer must not free it as well.
    static_cast<void>(info.release());
    return;
  }
  designInfo_ = std::move(info);
}

// Takes ownership. The returned pointer stays valid while more items are added, because the list
// moves only the owning pointers, and it ends with ClearDocItems or the module.
TDocItem* TModuleItem::AddDocItem(std::unique_ptr<TDocItem> item) {
  if (!item) return nullptr;
  docItems_.push_back(std::move(item));
  return docItems_.back().get();
}

void TModuleItem::ClearDocItems() { docItems_.clear(); }

TDocItem* TModuleItem::GetDocItem(int index) const {
  if (index < 0 || index >= GetDocItemCount()) ListIndexError(index);
  return docItems_[static_cast<size_t>(index)].get();
}

TTypeItem* TModuleItem::GetType(int index) const {
  if (index < 0 || index >= GetTypeCount()) ListIndexError(index);
  return types_[static_cast<size_t>(index)];
}

// Appends to the list without clearing it, in the order of registration, so a caller can gather
// the types of several modules.
void TModuleItem::CollectTypes(std::vector<TTypeItem*>& list, TCodeItems kinds) const {
  for (TTypeItem* type : types_) {
    if (kinds.Contains(type->Kind())) list.push_back(type);
  }
}

// Shared by the four public lookups. It returns the first match in registration order and compares
// either the generic name or the plain name. On failure index becomes -1; a found index is a
// position in types_ and holds only until that list changes.
bool TModuleItem::FindTypeBy(StringView name, TCodeItems kinds, bool generic, int& index) const {
  const TSourceLanguage* language = GetLanguage();
  const TSourceLanguageKind kind = GetLanguageKind();
  for (size_t i = 0; i < types_.size(); ++i) {
    const TTypeItem* type = types_[i];
    if (!kinds.Contains(type->Kind())) continue;
    const String typeName = generic ? type->GetGenericName() : String(type->Name());
    if (SameNameIn(language, kind, typeName, name)) {
      index = static_cast<int>(i);
      return true;
    }
  }
  index = -1;
  return false;
}

bool TModuleItem::FindType(StringView name, TCodeItems kinds, int& index) const {
  return FindTypeBy(name, kinds, true, index);
}

TTypeItem* TModuleItem::FindType(StringView name, TCodeItems kinds) const {
  int index = -1;
  return FindTypeBy(name, kinds, true, index) ? types_[static_cast<size_t>(index)] : nullptr;
}

bool TModuleItem::FindTypeByName(StringView name, TCodeItems kinds, int& index) const {
  return FindTypeBy(name, kinds, false, index);
}

TTypeItem* TModuleItem::FindTypeByName(StringView name, TCodeItems kinds) const {
  int index = -1;
  return FindTypeBy(name, kinds, false, index) ? types_[static_cast<size_t>(index)] : nullptr;
}

// ============================================================================
// sections
// ============================================================================

TModuleSectionItem::TModuleSectionItem() { SetKind(ckModuleSection); }

// Use this instead of writing section_ directly: the public flag and the name depend on the
// section. Only msInterface makes the section public.
void TModuleSectionItem::SetSection(TModuleSectionKind section) {
  section_ = section;
  SetIsPublic(section == msInterface);
  // A parse names every section it reads this way.
  SetParsedName(ModuleSectionKeyword(section));
}

void TModuleSectionItem::AssignDeclaration(const TCodeItem& source) {
  TCodeItem::AssignDeclaration(source);
  // Goes through SetSection so that the public flag and the name follow the copied value. A source
  // of another type leaves the section as it was.
  if (const auto* src = dynamic_cast<const TModuleSectionItem*>(&source)) SetSection(src->section_);
}

void TModuleSectionItem::GetPublishedValues(TPublishedValues& values) const {
  TCodeItem::GetPublishedValues(values);
  values.push_back({u"Section", ModuleSectionKindName(section_)});
}

TCodeSectionItem::TCodeSectionItem() { SetKind(ckCodeSection); }

// The kind is stored before the name is made, so that a declaration text that depends on it sees
// the new kind.
void TCodeSectionItem::SetSectionKind(TCodeSectionKind kind) {
  sectionKind_ = kind;
  SetParsedName(GetDeclaration());
}

void TCodeSectionItem::AssignDeclaration(const TCodeItem& source) {
  TCodeItem::AssignDeclaration(source);
  if (const auto* src = dynamic_cast<const TCodeSectionItem*>(&source)) SetSectionKind(src->sectionKind_);
}

void TCodeSectionItem::GetPublishedValues(TPublishedValues& values) const {
  TCodeItem::GetPublishedValues(values);
  values.push_back({u"SectionKind", CodeSectionKindName(sectionKind_)});
}

// ============================================================================
// TNameSpaceItem
// ============================================================================

TNameSpaceItem::TNameSpaceItem() {
  SetKind(ckNameSpace);
  SetVisibility(scPublic);
}

String TNameSpaceItem::GetDeclaration() const { return Format(u"namespace %s;", {Name()}); }

// Checks the form of the name first, if a validator is available, and only then whether it is
// already taken, so the user is not asked about a malformed name.
void TNameSpaceItem::ValidateName(const String& oldName, const String& newName) const {
  if (auto validator = GetIdentifierValidator()) CheckNamespaceName(*validator, newName);
  CheckUniqueName(oldName, newName);
}

// An unchanged name or an item without an owner passes without a question. A duplicate is allowed
// if the user confirms; any other answer ends the operation through Abort, so this must run before
// the new name is stored.
void TNameSpaceItem::CheckUniqueName(const String& oldName, const String& newName) const {
  if (NamesEqual(oldName, newName)) return;
  const TCodeItem* owner = GetOwnerItem();
  int index = -1;
  if (owner == nullptr || !owner->IndexOfLookupName(newName, index)) return;
  const String question = Format(u"namespace %s already exists. Accept anyway?", {newName});
  if (AskUser(question, TMsgDlgType::mtWarning, mbOKCancel) != mrOk) Abort();
}

// ============================================================================
// TUsesClause
// ============================================================================

TUsesClause::TUsesClause() {
  SetKind(ckUses);
  SetVisibility(scPublic);
}

// Name and path share one entry and cannot get out of step. If setting either text throws, the
// half-filled entry is removed and the list is as before.
void TUsesClause::AddUnit(StringView name, StringView path) {
  TUnit& unit = units_.emplace_back();
  try {
    unit.name.SetOwn(name);
    unit.path.SetOwn(path);
  } catch (...) {
    units_.pop_back();
    throw;
  }
}

void TUsesClause::ReserveUnits(size_t count) { units_.reserve(units_.size() + count); }

// Unlike AddUnit, this ties the texts to the given store, which is why LeaveTextStore has to visit
// each unit. The store is checked before the list grows.
void TUsesClause::AddParsedUnit(StringView name, StringView path, TTextStore* store) {
  CheckedStore(store);
  TUnit& unit = units_.emplace_back();
  try {
    unit.name.Set(name, store);
    unit.path.Set(path, store);
  } catch (...) {
    units_.pop_back();
    throw;
  }
}

// A bad index raises EStringListError here, not the EListError used by the other indexed getters.
const TUsesClause::TUnit& TUsesClause::Unit(int index) const {
  if (index < 0 || index >= GetUnitCount()) {
    throw EStringListError(u"List index out of bounds (" + IntToStr(index) + u")");
  }
  return units_[static_cast<size_t>(index)];
}

// Copies one side of the units, the paths or the names, in the order of the clause.
TUsesClauseTexts::TUsesClauseTexts(const TUsesClause& clause, bool paths) {
  SetCapacity(clause.GetUnitCount());
  for (const TUsesClause::TUnit& unit : clause.units_) Add(String(paths ? unit.path.View() : unit.name.View()));
}

// Compares by the rules of the clause's language and reports the first match; index is -1 when
// there is none.
bool TUsesClause::IndexOfUnit(StringView name, int& index) const {
  const TSourceLanguage* language = GetLanguage();
  const TSourceLanguageKind kind = GetLanguageKind();
  const int count = GetUnitCount();
  for (int i = 0; i < count; ++i) {
    if (SameNameIn(language, kind, units_[static_cast<size_t>(i)].name.View(), name)) {
      index = i;
      return true;
    }
  }
  index = -1;
  return false;
}

bool TUsesClause::Contains(StringView name) const {
  int index = -1;
  return IndexOfUnit(name, index);
}

// Removes only the first match and does nothing if the unit is not listed.
void TUsesClause::RemoveUnit(StringView name) {
  int index = -1;
  if (!IndexOfUnit(name, index)) return;
  // The unit goes with its own path.
  units_.erase(units_.begin() + index);
}

// The unit texts and the uses list can come from a text store as well as the base item's texts, so
// each of them has to be detached.
void TUsesClause::LeaveTextStore() {
  TCodeItem::LeaveTextStore();
  for (TUnit& unit : units_) {
    unit.name.LeaveStore();
    unit.path.LeaveStore();
  }
  usesList_.LeaveStore();
}

String TUsesClause::GetDeclaration() const {
  const TSourceLanguage* language = GetLanguage();
  if (language == nullptr) return TCodeItem::GetDeclaration();
  return language->GetUsesDeclaration(*this);
}

String TUsesClause::GetDisplayText() const {
  if (GetLanguageKind() == TSourceLanguageKind::lanCSharp) return GetDeclaration();
  return GetIsPublic() ? u"interface uses clause" : u"implementation uses clause";
}

void TUsesClause::AssignDeclaration(const TCodeItem& source) {
  TCodeItem::AssignDeclaration(source);
  const auto* src = dynamic_cast<const TUsesClause*>(&source);
  if (src == nullptr || src == this) return;
  // The copy is built aside and moved in when complete, so an exception leaves the present units
  // untouched. SetOwn keeps the copied texts independent of the source's text store.
  std::vector<TUnit> units;
  units.reserve(src->units_.size());
  for (const TUnit& unit : src->units_) {
    TUnit& copy = units.emplace_back();
    copy.name.SetOwn(unit.name.View());
    copy.path.SetOwn(unit.path.View());
  }
  units_ = std::move(units);
  usesList_.SetOwn(src->usesList_.View());
  hasDirective_ = src->hasDirective_;
  externAlias_ = src->externAlias_;
}

void TUsesClause::Clear() {
  TCodeItem::Clear();
  units_.clear();
  usesList_.SetOwn(StringView());
  hasDirective_ = false;
}

// In C# a uses clause is accepted under any parent; for other languages the base rule decides.
bool TUsesClause::CanAddTo(const TCodeItem* newParent) const {
  if (GetLanguageKind() == TSourceLanguageKind::lanCSharp) return true;
  return TCodeItem::CanAddTo(newParent);
}

void TUsesClause::GetPublishedValues(TPublishedValues& values) const {
  TCodeItem::GetPublishedValues(values);
  values.push_back({u"ExternAlias", BoolText(externAlias_)});
  values.push_back({u"HasDirective", BoolText(hasDirective_)});
}

void TUsesClause::GetProperties(TDictionary& dictionary) const {
  TCodeItem::GetProperties(dictionary);
  dictionary.AddIfValue(u"Units", EscapeLineBreaks(Units().Text()));
  dictionary.AddIfValue(u"UsesList", EscapeLineBreaks(usesList_.View()));
  dictionary.AddIfValue(u"ModulePaths", EscapeLineBreaks(Paths().Text()));
}

// Looks for the clause's unit in the other uses clauses directly below container. The clause
// itself is skipped, as it would otherwise find its own unit. For C# the name comes from the uses
// list, elsewhere from the item name.
bool TUsesClause::IsUnitUsedElsewhere(const TUsesClause& clause, const TCodeItem& container) {
  const StringView name =
      clause.GetLanguageKind() == TSourceLanguageKind::lanCSharp ? clause.UsesListView() : clause.Name();
  const int count = container.GetChildCount();
  for (int i = 0; i < count; ++i) {
    const auto* other = dynamic_cast<const TUsesClause*>(container.GetChild(i));
    if (other != nullptr && other != &clause && other->Contains(name)) return true;
  }
  return false;
}

// ============================================================================
// TMessagesItem
// ============================================================================

TMessagesItem::TMessagesItem() {
  SetKind(ckError);
  SetLineNr(0);
}

// The returned pointer stays valid while further messages are added, since each message is
// allocated on its own.
TMessageDetails* TMessagesItem::AddMessage(String text, int line, int column, TMessageSeverity severity) {
  auto message = std::make_unique<TMessageDetails>();
  message->Column = column;
  message->Line = line;
  message->Text = std::move(text);
  message->Severity = severity;
  messages_.push_back(std::move(message));
  return messages_.back().get();
}

TMessageDetails* TMessagesItem::AddMessageFmt(const String& text, int line, int column, TMessageSeverity severity) {
  return AddMessage(PositionedText({text}, line, column), line, column, severity);
}

String TMessagesItem::PositionedText(std::initializer_list<StringView> parts, int line, int column) {
  // The numbers as Format's %d writes them.
  char lineDigits[16];
  char columnDigits[16];
  const size_t lineSize = static_cast<size_t>(std::to_chars(lineDigits, lineDigits + 16, line).ptr - lineDigits);
  const size_t columnSize =
      static_cast<size_t>(std::to_chars(columnDigits, columnDigits + 16, column).ptr - columnDigits);
  constexpr StringView kLine = u" in line ";
  constexpr StringView kColumn = u" col ";
  size_t size = kLine.size() + lineSize + kColumn.size() + columnSize;
  for (const StringView part : parts) size += part.size();
  String text;
  text.reserve(size);
  for (const StringView part : parts) text += part;
  text += kLine;
  text.append(lineDigits, lineDigits + lineSize);
  text += kColumn;
  text.append(columnDigits, columnDigits + columnSize);
  return text;
}

TMessageDetails* TMessagesItem::GetMessage(int index) const {
  if (index < 0 || index >= GetMsgCount()) ListIndexError(index);
  return messages_[static_cast<size_t>(index)].get();
}

// Lower enum values are the more severe ones, which is why min picks the worst. Nothing is worse
// than Error, so the first one ends the search. Without messages the answer is Hint.
TMessageSeverity TMessagesItem::GetWorstSeverity() const {
  TMessageSeverity worst = TMessageSeverity::Hint;
  for (const auto& message : messages_) {
    if (message->Severity == TMessageSeverity::Error) return TMessageSeverity::Error;
    worst = std::min(worst, message->Severity);
  }
  return worst;
}

String TMessagesItem::GetText() const {
  String text;
  for (const auto& message : messages_) {
    text += message->Text;
    text += u"\r\n";
  }
  return text;
}

// Finds the child for a category or creates it. The comparison ignores case, so Style and style
// share one group, which keeps the spelling that created it.
TMessagesItem* TMessagesItem::CategoryItem(const String& category) {
  const int count = GetChildCount();
  for (int i = 0; i < count; ++i) {
    auto* item = dynamic_cast<TMessagesItem*>(GetChild(i));
    if (item != nullptr && AnsiSameText(item->category_, category)) return item;
  }
  auto* item = AddChild(std::make_unique<TMessagesItem>());
  item->SetCategory(category);
  return item;
}

// Moves categorised messages into one child per category and keeps the others here. With m1 in A,
// m2 in none, m3 in B and m4 in A, this item keeps m2, A gets m1 and m4, and B gets m3. Groups
// from an earlier call are freed first together with their messages, so only messages in this
// item's own list are regrouped.
void TMessagesItem::GroupByCategory() {
  FreeChildren();
  // Taken from the last message to the first, each categorised message goes
  // to the front of its category's list; collecting them per category and
  // reversing once gives the same order without repeated insertions.
  std::unordered_map<TMessagesItem*, std::vector<std::unique_ptr<TMessageDetails>>> moved;
  std::vector<std::unique_ptr<TMessageDetails>> kept;
  for (size_t i = messages_.size(); i-- > 0;) {
    std::unique_ptr<TMessageDetails>& message = messages_[i];
    if (message->Category.empty()) {
      kept.push_back(std::move(message));
    } else {
      TMessagesItem* item = CategoryItem(message->Category);
      moved[item].push_back(std::move(message));
    }
  }
  std::reverse(kept.begin(), kept.end());
  messages_ = std::move(kept);
  // The map has no fixed order, but each group is filled independently and the children are sorted
  // afterwards, so the result does not depend on it.
  for (auto& [item, list] : moved) {
    std::reverse(list.begin(), list.end());
    for (auto& message : item->messages_) list.push_back(std::move(message));
    item->messages_ = std::move(list);
  }
  SortChildren([](TCodeItem* a, TCodeItem* b) {
    const auto* ma = dynamic_cast<const TMessagesItem*>(a);
    const auto* mb = dynamic_cast<const TMessagesItem*>(b);
    return AnsiCompareText(ma != nullptr ? ma->category_ : String(), mb != nullptr ? mb->category_ : String());
  });
}

// Replaces the messages with separate copies, so the two items share none. The test for
// self-assignment is needed because ClearMessages would otherwise empty the source before it is
// read. A source of another type is left to the base class.
void TMessagesItem::Assign(const TPersistent& source) {
  if (&source == this) return;
  const auto* src = dynamic_cast<const TMessagesItem*>(&source);
  if (src == nullptr) {
    TCodeItem::Assign(source);
    return;
  }
  ClearMessages();
  for (const auto& message : src->messages_) messages_.push_back(std::make_unique<TMessageDetails>(*message));
  SetCategory(src->category_);
}

void TMessagesItem::GetPublishedValues(TPublishedValues& values) const {
  TCodeItem::GetPublishedValues(values);
  values.push_back({u"Category", category_});
  values.push_back({u"MsgCount", IntToStr(GetMsgCount())});
}

void TMessagesItem::GetProperties(TDictionary& dictionary) const {
  TCodeItem::GetProperties(dictionary);
  dictionary.AddIfValue(u"Messages", EscapeLineBreaks(GetText()));
}

}  // namespace qor
