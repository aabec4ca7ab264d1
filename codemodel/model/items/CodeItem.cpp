/*
 * Maintains the tree of code items that stands for source text: an item owns its children and
 * answers questions about names, language, module and position. Items enter through AddChildItem
 * or AddNewItem, move with SetParent and leave through RemoveChild or deletion; additions, moves
 * and removals also put type items into the right module's registry. Two chains lead upward:
 * parent_ tells where an item hangs and governs ownership and text storage, while the owner chain,
 * which an override can redirect, governs language, module and qualified names. Walks down the
 * tree use loops or explicit stacks, so deep nesting cannot exhaust the call stack. The free
 * functions at the end turn a line and column into an item and its scope.
 */
#include "codemodel/model/items/CodeItem.h"

#include <algorithm>
#include <cassert>

#include "codemodel/language/LanguageInterfaces.h"
#include "codemodel/language/SourceLanguage.h"
#include "codemodel/model/items/ModuleItem.h"
#include "foundation/core/QoExceptions.h"
#include "platform/rtl/system/Sort.h"
#include "platform/rtl/system/SysUtils.h"

namespace qor {

namespace {

// Room for one more child, so that adopting it cannot fail once it has left
// its owner (the list grows geometrically).
void ReserveOneMore(TChildList<TCodeItem>& children) { children.reserve(children.size() + 1); }

// The name rule of an item's language; before the language objects exist,
// the rule its language kind implies.
class NameRule {
 public:
  // Finding the language walks the owner chain, so a search over many names builds one rule before
  // its loop instead of asking per name.
  explicit NameRule(const TCodeItem& item)
      : language_(item.GetLanguage()),
        caseSensitive_(language_ != nullptr ? language_->IsCaseSensitive()
                                            : item.GetLanguageKind() == TSourceLanguageKind::lanCSharp) {}
  bool Same(StringView a, StringView b) const {
    if (language_ != nullptr) return language_->SameName(a, b);
    return caseSensitive_ ? a == b : AnsiSameText(a, b);
  }
  int Compare(StringView a, StringView b) const {
    if (language_ != nullptr) return language_->CompareNames(a, b);
    return caseSensitive_ ? CompareStr(a, b) : AnsiCompareText(a, b);
  }

 private:
  const TSourceLanguage* language_;
  bool caseSensitive_;
};

// Closes a TStrings update bracket on every path.
class StringsUpdate {
 public:
  explicit StringsUpdate(TStrings& strings) : strings_(strings) { strings_.BeginUpdate(); }
  ~StringsUpdate() { strings_.EndUpdate(); }
  // A copy would call EndUpdate a second time for one BeginUpdate.
  StringsUpdate(const StringsUpdate&) = delete;
  StringsUpdate& operator=(const StringsUpdate&) = delete;

 private:
  TStrings& strings_;
};

String BoolText(bool b) { return b ? u"True" : u"False"; }

// Gives the set in Pascal notation: deprecated plus library gives "[hdDeprecated,hdLibrary]", the
// empty set "[]". The names are indexed by the enumeration's values, so the table must keep its
// order.
String HintDirectivesSetText(THintDirectives set) {
  static constexpr const Char* kNames[] = {u"hdDeprecated", u"hdPlatform", u"hdLibrary", u"hdExperimental",
                                           u"hdUnimplemented"};
  String text = u"[";
  for (int d = hdDeprecated; d <= hdUnimplemented; ++d) {
    if (!set.Contains(static_cast<THintDirective>(d))) continue;
    // The text holds more than the opening bracket once a name has been written, so a comma is
    // due.
    if (text.size() > 1) text += u',';
    text += kNames[d];
  }
  text += u']';
  return text;
}

bool IsAsciiDigit(Char c) { return c >= u'0' && c <= u'9'; }

}  // namespace

int32_t ShiftLine(int32_t value, int32_t line, int64_t delta) {
  if (line < 0) line = 0;
  if (value < line || value == kMaxPosition) return value;
  // Any shift beyond the whole 32-bit range has the same effect; bounding
  // delta keeps the sum inside 64 bits.
  constexpr int64_t kMaxDelta = int64_t{1} << 33;
  if (delta > kMaxDelta) delta = kMaxDelta;
  if (delta < -kMaxDelta) delta = -kMaxDelta;
  int64_t result = static_cast<int64_t>(value) + delta;
  // A shifted value stops one short of kMaxPosition, because that value itself is exempt from
  // shifting and a real line must not turn into it.
  if (result > static_cast<int64_t>(kMaxPosition) - 1) result = static_cast<int64_t>(kMaxPosition) - 1;
  if (result < INT32_MIN) result = INT32_MIN;
  return static_cast<int32_t>(result);
}

// ============================================================================
// construction and the tree
// ============================================================================

TCodeItem::~TCodeItem() {
  // Regions that start or end at this item forget it.
  if (extras_) extras_->refAnchor.ReleaseAll();
  // Most items have no children: the check here spares them the call.
  if (!children_.empty()) FreeChildren();
  // An item deleted directly while still in the tree must leave its parent's list first, or the
  // parent would delete it again. Items freed by FreeChildList arrive here with parent_ already
  // null.
  if (parent_ != nullptr) parent_->ReleaseChild(this);
}

namespace {

// The items that the outermost FreeChildren running on this thread still
// has to free, a stack chained through their parent_ fields (nothing else
// reads those: the items are out of the tree, owned by that FreeChildren
// alone, and each gets its parent_ back as nullptr before it is freed). An
// item freed on the way frees its own children by stacking them, so
// freeing never recurses, however deep the tree is, and allocates nothing.
thread_local TCodeItem* tPendingFrees = nullptr;
// True while a FreeChildList loop runs on this thread; a nested call then just stacks its children
// and leaves the deleting to that loop.
thread_local bool tFreeing = false;

}  // namespace

void TCodeItem::FreeChildList(bool keepRoom) {
  if (children_.empty()) return;
  // The last child ends on top, so it goes first, each item before its own
  // children: the order of freeing them recursively.
  TCodeItem* pending = tPendingFrees;
  // Puts the children on top of whatever is already pending. Children A, B, C give the chain C, B,
  // A; if C has children of its own, deleting it stacks them above B, so they go before B.
  children_.ReleaseEach([&pending](TCodeItem* item) {
    item->parent_ = pending;
    pending = item;
  });
  // Room is kept only on request and only up to kKeptChildRoom, so one very large list does not
  // hold its memory after clearing.
  if (!keepRoom || children_.capacity() > kKeptChildRoom) children_.shrink_to_fit();
  tPendingFrees = pending;
  if (tFreeing) return;
  tFreeing = true;
  while (TCodeItem* item = tPendingFrees) {
    // The item is taken off the stack before it is deleted, since its destructor may push its own
    // children onto the same stack.
    tPendingFrees = item->parent_;
    item->parent_ = nullptr;
    delete item;
  }
  tFreeing = false;
}

// Only links the two items: language, registry and text store are left to the caller. A null child
// or one already here is ignored, and one with another parent is refused, since two lists would
// then own it.
void TCodeItem::AdoptChild(TCodeItem* child) {
  if (child == nullptr || child->parent_ == this) return;
  if (child->parent_ != nullptr) {
    throw EInvalidOperation(u"The item already has a parent");
  }
  children_.emplace_back(child);
  child->parent_ = this;
}

TCodeItem* TCodeItem::AddChildItem(std::unique_ptr<TCodeItem> child) {
  if (!child) return nullptr;
  if (child->parent_ != nullptr) throw EInvalidOperation(u"The item already has a parent");
  // Must come before release: from then on no smart pointer holds the item until it is in the
  // list.
  ReserveOneMore(children_);
  TCodeItem* item = child.release();
  // An item without a language takes this item's own field, which may itself be undefined;
  // GetLanguageKind then resolves it through the owner chain.
  if (item->language_ == TSourceLanguageKind::lanUndefined) item->language_ = language_;
  AdoptChild(item);
  // Comes after AdoptChild because the module is found through the new parent.
  item->FollowModule();
  return item;
}

// The short way in for freshly made items. The caller must pass a non-null item that has no
// parent, children or owner override; none of this is checked, and this item becomes its owner.
TCodeItem* TCodeItem::AddNewItem(TCodeItem* item) {
  if (item->language_ == TSourceLanguageKind::lanUndefined) item->language_ = language_;
  children_.emplace_back(item);
  item->parent_ = this;
  // FollowModule for an item without children or overriding owner.
  if (TTypeItem* type = item->AsTypeItem()) type->MoveToRegistry(TTypeItem::ModuleOfChain(this));
  return item;
}

void TCodeItem::FollowModule() {
  // A module keeps its own registry wherever it hangs.
  if (AsModule() != nullptr) return;
  // Each type item goes to the module of its owner chain, found once per
  // subtree (and only when the subtree holds a type item): the module of
  // the parent, unless an item's own override leads elsewhere.
  if (children_.empty()) {
    // A parser adds most items before their children: no stack for those.
    if (TTypeItem* type = AsTypeItem()) type->MoveToRegistry(TTypeItem::ModuleOfChain(GetOwnerItem()));
    return;
  }
  struct Step {
    TCodeItem* item;
    TModuleItem* module;
    bool known;
  };
  // The flag known separates "not looked up yet" from "looked up, and there is no module", since a
  // null module is a valid answer that children inherit too.
  std::vector<Step> stack{{this, nullptr, false}};
  while (!stack.empty()) {
    Step step = stack.back();
    stack.pop_back();
    if (TTypeItem* type = step.item->AsTypeItem()) {
      if (!step.known) step.module = TTypeItem::ModuleOfChain(step.item->GetOwnerItem());
      step.known = true;
      type->MoveToRegistry(step.module);
    }
    for (const auto& child : step.item->children_) {
      // A nested module is skipped together with all that hangs below it, because those types
      // belong to its own registry.
      if (child->AsModule() != nullptr) continue;
      if (TCodeItem* owner = child->OwnerOverride()) {
        // An override breaks the inheritance from the parent: the module now comes from the
        // overriding owner, and the child's own descendants inherit that one.
        stack.push_back({child.get(), owner->GetModule(), true});
      } else {
        stack.push_back({child.get(), step.module, step.known});
      }
    }
  }
}

// Setting the override already in force does nothing, so clearing one that was never set allocates
// no links. A real change can lead to another module, hence the registry update.
void TCodeItem::SetOwnerOverride(TCodeItem* owner) {
  if (owner == OwnerOverride()) return;
  Links().ownerOverride.Set(owner);
  FollowModule();
}

// Makes the subtree's names and other stored texts independent of the module's text store, which
// is reset when the module is cleared. Nested modules are passed over because their items use
// their own stores.
void TCodeItem::SubtreeLeavesTextStore() {
  if (AsModule() != nullptr) return;
  std::vector<TCodeItem*> stack{this};
  while (!stack.empty()) {
    TCodeItem* item = stack.back();
    stack.pop_back();
    item->name_.LeaveStore();
    item->LeaveTextStore();
    for (const auto& child : item->children_) {
      if (child->AsModule() == nullptr) stack.push_back(child.get());
    }
  }
}

// Takes child out of the list without deleting it and hands back the bare pointer, or nullptr when
// it is not a child here. Ownership passes to the caller; texts and registry stay as they were,
// which RemoveChild and SetParent take care of. The search runs from the end, so removing the last
// child is quick.
TCodeItem* TCodeItem::ReleaseChild(TCodeItem* child) {
  for (size_t i = children_.size(); i-- > 0;) {
    if (children_[i].get() == child) {
      // Emptied first, so that erase destroys a null pointer and not the child.
      children_[i].release();
      children_.erase(children_.begin() + static_cast<std::ptrdiff_t>(i));
      child->parent_ = nullptr;
      if (children_.empty()) children_.shrink_to_fit();
      return child;
    }
  }
  return nullptr;
}

std::unique_ptr<TCodeItem> TCodeItem::RemoveChild(TCodeItem* child) {
  // The caller may keep the item past the next clearing of the module: its
  // texts become its own first, so that nothing can fail once it has left.
  if (child != nullptr && child->parent_ == this) child->SubtreeLeavesTextStore();
  std::unique_ptr<TCodeItem> released(child != nullptr ? ReleaseChild(child) : nullptr);
  // Without its parent the subtree may no longer reach the module, so its type items are
  // registered anew from where the item now stands.
  if (released) released->FollowModule();
  return released;
}

// The caller receives ownership and discarding the result deletes the item. An item without a
// parent gives nullptr, since somebody else already owns it.
std::unique_ptr<TCodeItem> TCodeItem::Detach() { return parent_ != nullptr ? parent_->RemoveChild(this) : nullptr; }

void TCodeItem::SetParent(TCodeItem* newParent) {
  if (newParent == parent_) return;
  if (newParent == nullptr) throw EInvalidOperation(u"SetParent needs a parent; use Detach to take an item out");
  // Whoever made a parentless item owns it: only AddChild takes it over.
  if (parent_ == nullptr) throw EInvalidOperation(u"The item has no parent; hand it over with AddChild");
  // ContainsItem is also true for the item itself. Such a move would cut the subtree from the tree
  // and leave it owning itself in a ring.
  if (ContainsItem(newParent)) throw EInvalidOperation(u"An item cannot become a child of its own subtree");
  // Make room first so that nothing can fail once the item has left.
  ReserveOneMore(newParent->children_);
  // Texts held in the store of a module the item leaves become its own.
  const TModuleItem* target = newParent->AsModule() != nullptr ? newParent->AsModule() : newParent->HoldingModule();
  // A move within one module keeps the texts in the shared store and copies nothing. A new parent
  // that is itself a module counts as the target, because HoldingModule starts one level above the
  // item asked.
  if (target != HoldingModule()) SubtreeLeavesTextStore();
  parent_->ReleaseChild(this);
  newParent->AdoptChild(this);
  FollowModule();
}

void TCodeItem::MoveLast() {
  if (parent_ == nullptr) return;
  auto& siblings = parent_->children_;
  for (size_t i = 0; i < siblings.size(); ++i) {
    if (siblings[i].get() == this) {
      // Rotates the tail left by one, so the other siblings keep their order: moving B in A, B, C,
      // D gives A, C, D, B.
      std::rotate(siblings.begin() + static_cast<std::ptrdiff_t>(i),
                  siblings.begin() + static_cast<std::ptrdiff_t>(i) + 1, siblings.end());
      return;
    }
  }
}

void TCodeItem::SortChildren(const TCompare& compare) {
  if (children_.size() < 2) return;
  // Sort plain pointers (a comparison that throws leaves the children as
  // they were), then put the owners in that order.
  std::vector<TCodeItem*> order;
  order.reserve(children_.size());
  for (const auto& child : children_) order.push_back(child.get());
  SafeSort(order, [&](TCodeItem* a, TCodeItem* b) { return compare(a, b); });
  // All slots are emptied before any is refilled; resetting a slot that still held its old child
  // would delete that child while it is still listed in order.
  for (auto& child : children_) static_cast<void>(child.release());
  for (size_t i = 0; i < order.size(); ++i) children_[i].reset(order[i]);
}

void TCodeItem::ChildIndexError(int index) { throw EListError(Format(u"List index out of bounds (%d)", {index})); }

int TCodeItem::IndexOfChild(const TCodeItem* child) const {
  for (size_t i = 0; i < children_.size(); ++i) {
    if (children_[i].get() == child) return static_cast<int>(i);
  }
  return -1;
}

TCodeItem* TCodeItem::GetNextSibling() const {
  if (parent_ == nullptr) return nullptr;
  const int index = GetIndex();
  return index >= 0 && index + 1 < parent_->GetChildCount() ? parent_->GetChild(index + 1) : nullptr;
}

TCodeItem* TCodeItem::GetPreviousSibling() const {
  if (parent_ == nullptr) return nullptr;
  const int index = GetIndex();
  return index > 0 ? parent_->GetChild(index - 1) : nullptr;
}

// Climbs from item towards the root, so the cost is the depth and not the size of the subtree. An
// item contains itself, null is contained nowhere, and owner overrides play no part.
bool TCodeItem::ContainsItem(const TCodeItem* item) const {
  for (const TCodeItem* p = item; p != nullptr; p = p->parent_) {
    if (p == this) return true;
  }
  return false;
}

String TCodeItem::GetOwnerName() const {
  const TCodeItem* owner = GetOwnerItem();
  return owner != nullptr ? String(owner->Name()) : String();
}

// Gives the first match in child order, judged by this container's case rule, and sets index to -1
// when there is none. It compares the plain name, unlike IndexOfLookupName, which compares
// GetLookupName.
bool TCodeItem::FindChild(StringView name, TCodeItems kinds, int& index) const {
  const NameRule rule(*this);
  for (size_t i = 0; i < children_.size(); ++i) {
    const TCodeItem* child = children_[i].get();
    if (kinds.Contains(child->kind_) && rule.Same(child->name_.View(), name)) {
      index = static_cast<int>(i);
      return true;
    }
  }
  index = -1;
  return false;
}

TCodeItem* TCodeItem::FindChild(StringView name, TCodeItems kinds) const {
  int index = -1;
  return FindChild(name, kinds, index) ? children_[static_cast<size_t>(index)].get() : nullptr;
}

// The test behind the uniqueness checks: children of every kind take part, so a method and a field
// with equal lookup names collide.
bool TCodeItem::IndexOfLookupName(StringView name, int& index) const {
  const NameRule rule(*this);
  for (size_t i = 0; i < children_.size(); ++i) {
    if (rule.Same(children_[i]->GetLookupName(), name)) {
      index = static_cast<int>(i);
      return true;
    }
  }
  index = -1;
  return false;
}

bool TCodeItem::SameName(StringView text) const { return NamesEqual(name_.View(), text); }

bool TCodeItem::NamesEqual(StringView a, StringView b) const { return NameRule(*this).Same(a, b); }

void TCodeItem::CollectInto(TCodeItemList& list, const StringView* name, TCodeItems kinds, bool recursive) const {
  // Depth first with an explicit stack of (container, next child index), so
  // that nesting of any depth is walked in bounded stack space.
  // Each container compares by its own case rule.
  struct Level {
    const TCodeItem* container;
    NameRule rule;
    size_t next;
  };
  // The order is that of a recursive walk: a child is listed before its own descendants, and those
  // before its next sibling.
  std::vector<Level> stack{{this, NameRule(*this), 0}};
  while (!stack.empty()) {
    Level& level = stack.back();
    if (level.next == level.container->children_.size()) {
      stack.pop_back();
      continue;
    }
    TCodeItem* child = level.container->children_[level.next++].get();
    if (kinds.Contains(child->kind_) && (name == nullptr || level.rule.Same(child->name_.View(), *name))) {
      list.push_back(child);
    }
    // Must stay the last step of the pass, because growing the stack may move its elements and end
    // the reference level. A container is entered even when it did not match itself, so matches
    // deeper down are still found.
    if (recursive && IsContainerKind(child->kind_)) stack.push_back({child, NameRule(*child), 0});
  }
}

void TCodeItem::GetItems(TCodeItemList& list, TCodeItems kinds, bool recursive) const {
  CollectInto(list, nullptr, kinds, recursive);
}

void TCodeItem::GetItemsByName(StringView name, TCodeItemList& list, TCodeItems kinds, bool recursive) const {
  CollectInto(list, &name, kinds, recursive);
}

void TCodeItem::CollectItems(TCodeItemList& list, TCodeItems kinds) const {
  // Nested containers are searched for C# and for language modes above dlmDelphi7Win32; otherwise
  // the direct children alone are looked at.
  const bool recursive = GetLanguageKind() == TSourceLanguageKind::lanCSharp || DelphiLanguageMode() > dlmDelphi7Win32;
  GetItems(list, kinds, recursive);
}

// ============================================================================
// language and module
// ============================================================================

TSourceLanguageKind TCodeItem::GetLanguageKind() const {
  // The nearest item on the owner chain with a language of its own decides. Any language other
  // than C# reads as Pascal, and so does a chain where none is set.
  for (const TCodeItem* item = this; item != nullptr; item = item->GetOwnerItem()) {
    if (item->language_ != TSourceLanguageKind::lanUndefined) {
      return item->language_ == TSourceLanguageKind::lanCSharp ? TSourceLanguageKind::lanCSharp
                                                               : TSourceLanguageKind::lanPascal;
    }
  }
  return TSourceLanguageKind::lanPascal;
}

TSourceLanguage* TCodeItem::GetLanguage() const { return GetSourceLanguage(GetLanguageKind()); }

// Stores the kind, not the object; null makes the item take its language from its owner chain
// again.
void TCodeItem::SetLanguage(const TSourceLanguage* language) {
  language_ = language != nullptr ? language->LanguageKind() : TSourceLanguageKind::lanUndefined;
}

std::shared_ptr<TIdentifierValidator> TCodeItem::GetIdentifierValidator() const {
  const TSourceLanguage* language = GetLanguage();
  return language != nullptr ? language->GetIdentifierValidator() : nullptr;
}

TModuleItem* TCodeItem::GetModule() const {
  // Starts at the item itself, so a module is its own module, and follows owner overrides.
  for (const TCodeItem* item = this; item != nullptr; item = item->GetOwnerItem()) {
    if (const TModuleItem* module = item->AsModule()) return const_cast<TModuleItem*>(module);
  }
  return nullptr;
}

TModuleItem* TCodeItem::HoldingModule() const {
  // Starts at the parent and ignores owner overrides: texts live in the store of the module the
  // item physically hangs in, which can differ from the one GetModule gives.
  for (const TCodeItem* item = parent_; item != nullptr; item = item->parent_) {
    if (const TModuleItem* module = item->AsModule()) return const_cast<TModuleItem*>(module);
  }
  return nullptr;
}

void TCodeItem::SetParsedName(StringView name) {
  // A module's own clearing resets its store: its name is never kept there.
  name_.Set(name, AsModule() == nullptr ? HoldingTextStore() : nullptr);
}

// For callers that already know the store: it spares the climb to the module for each name. The
// store must be the one HoldingTextStore would give, which CheckedStore asserts.
void TCodeItem::SetParsedName(StringView name, TTextStore* store) {
  name_.Set(name, AsModule() == nullptr ? CheckedStore(store) : nullptr);
}

TTextStore* TCodeItem::HoldingTextStore() const {
  TModuleItem* module = HoldingModule();
  return module != nullptr ? &module->TextStore() : nullptr;
}

TTextStore* TCodeItem::CheckedStore(TTextStore* store) const {
  // The comparison, with its climb up the parents, runs only in builds that keep assertions.
  assert(store == HoldingTextStore());
  return store;
}

String TCodeItem::GetModuleFileName() const {
  const TModuleItem* module = GetModule();
  return module != nullptr ? module->FileName() : String();
}

// ============================================================================
// names
// ============================================================================

String TCodeItem::FormatGenericName(const String& name, int count) {
  if (count <= 0) return name;
  // The placeholder has one comma fewer than there are parameters: TList with 1 gives "TList<>",
  // TPair with 2 gives "TPair<,>".
  return Format(u"%s<%s>", {name, StringOfChar(u',', count - 1)});
}

String TCodeItem::JoinedScope(TCodeItems scopeKinds, bool generic) const {
  // The parts innermost first, joined once: prepending each would copy the
  // name once per level.
  std::vector<const TCodeItem*> parts{this};
  // Stops at the first owner outside scopeKinds, even if a matching one follows further out.
  // Method Run in TInner in TOuter, with classes as the scope kinds, gives "TOuter.TInner.Run".
  for (const TCodeItem* owner = GetOwnerItem(); owner != nullptr && scopeKinds.Contains(owner->kind_);
       owner = owner->GetOwnerItem()) {
    parts.push_back(owner);
  }
  String result;
  for (size_t i = parts.size(); i-- > 0;) {
    if (generic) {
      result += parts[i]->GetGenericName();
    } else {
      result += parts[i]->name_.View();
    }
    if (i > 0) result += u'.';
  }
  return result;
}

// Class-like owners alone count here. The scoped forms below also pass through namespaces and
// enumerations, so an enumeration value gets its type's name in front there.
String TCodeItem::GetQualifiedName() const { return JoinedScope(kClassLikeKinds, false); }

String TCodeItem::GetScopedName() const {
  return JoinedScope(kClassLikeKinds | TCodeItems{ckNameSpace, ckEnum}, false);
}

String TCodeItem::GetScopedGenericName() const {
  return JoinedScope(kClassLikeKinds | TCodeItems{ckNameSpace, ckEnum}, true);
}

String TCodeItem::MakeUniqueName(const String& baseName) const {
  int index = -1;
  // A free name is returned untouched, trailing digits included.
  if (!IndexOfLookupName(baseName, index)) return baseName;
  String base = baseName;
  String suffix;
  if (auto validator = GetIdentifierValidator()) {
    int isGeneric = 0;
    // Splits off the generic part so that the number lands on the base name, with the suffix put
    // back after it.
    validator->SplitGenericName(baseName, base, isGeneric, suffix);
  }
  size_t digits = base.size();
  while (digits > 0 && IsAsciiDigit(base[digits - 1])) --digits;
  if (digits < base.size()) {
    int number = 0;
    // Too many digits to be a number: the base stays whole.
    if (TryStrToInt(StringView(base).substr(digits), number)) base.resize(digits);
  }
  // Counting starts at 1 whatever number was stripped: with Button1 and Button2 taken, "Button2"
  // is cut to "Button" and the result is "Button3". The loop ends because the children can occupy
  // only finitely many names.
  for (long long n = 1;; ++n) {
    String candidate = base + IntToStr(n) + suffix;
    if (!IndexOfLookupName(candidate, index)) return candidate;
  }
}

// ============================================================================
// visibility and positions
// ============================================================================

bool TCodeItem::GetIsPublic() const { return visibility_ != scStrictPrivate && visibility_ != scPrivate; }

// Setting true replaces any visibility by scPublic, even one that GetIsPublic already counts as
// public. Setting false picks the private level the item's language uses.
void TCodeItem::SetIsPublic(bool isPublic) {
  if (isPublic) {
    visibility_ = scPublic;
    return;
  }
  const TSourceLanguage* language = GetLanguage();
  visibility_ = language != nullptr ? language->GetPrivateVisibility()
                                    : (GetLanguageKind() == TSourceLanguageKind::lanCSharp ? kCSPrivate : scPrivate);
}

void TCodeItem::SetItemStartPos(int col) {
  itemStartPos_ = col;
  // Columns count from 1, so an item at column 5 is indented by 4. INT32_MIN is passed on as it
  // is, since subtracting from it would overflow.
  indention_ = col == INT32_MIN ? col : col - 1;
}

int TCodeItem::GetStartLine() const { return prologLine_ < 0 ? lineNr_ : std::min(prologLine_, lineNr_); }

int TCodeItem::GetHeaderLastLine() const {
  // Without a recorded header end the answer is -1; otherwise the header never ends above the
  // item's own line.
  return headerEndLine_ == kNoHeaderEnd ? -1 : std::max(headerEndLine_, lineNr_);
}

// Gives the header and the whole item the same end, which fits items that have no body after their
// header.
void TCodeItem::SetEndPosition(int line, int col) {
  headerEndLine_ = line;
  endLine_ = line;
  headerEndPos_ = col;
  endPos_ = col;
}

TBlockBounds& TCodeItem::GetBlockBounds() {
  TExtras& extras = Extras();
  if (!extras.blockBounds) extras.blockBounds = std::make_unique<TBlockBounds>();
  return *extras.blockBounds;
}

// ============================================================================
// attachments
// ============================================================================

TStringList& TCodeItem::GetCommentList() {
  TExtras& extras = Extras();
  if (!extras.commentLines) extras.commentLines = std::make_unique<TStringList>();
  return *extras.commentLines;
}

void TCodeItem::SetCommentLines(const TStrings* source) {
  // An empty list is stored as no list at all, so that the item holds no memory for it.
  if (source == nullptr || source->Count() == 0) {
    FreeCommentLines();
    return;
  }
  if (source == CommentLines()) return;
  GetCommentList().Assign(*source);
}

TCodeItem::TLinks& TCodeItem::Links() {
  TExtras& extras = Extras();
  if (!extras.links) extras.links = std::make_unique<TLinks>();
  return *extras.links;
}

// Creates the rarely needed attachments on first use, even through a const item. Code that only
// reads or clears should test HasLinks or HasBlockBounds first, or it allocates for nothing.
TCodeItem::TExtras& TCodeItem::Extras() const {
  if (!extras_) extras_ = std::make_unique<TExtras>();
  return *extras_;
}

TDocItem* TCodeItem::GetDocItem(int index) const {
  return HasLinks() && (index == 0 || index == 1) ? extras_->links->docItems[index].Get() : nullptr;
}

void TCodeItem::SetDocItem(int index, TDocItem* item) {
  // Clearing a slot in an item without links is already done, so nothing is created for it. An
  // index other than 0 or 1 is ignored.
  if ((index == 0 || index == 1) && (item != nullptr || HasLinks())) Links().docItems[index].Set(item);
}

void TCodeItem::ClearDocItems() {
  if (!HasLinks()) return;
  extras_->links->docItems[0].Set(nullptr);
  extras_->links->docItems[1].Set(nullptr);
}

void TCodeItem::SetRegion(TSourceRegion* region) {
  if (region != nullptr || HasLinks()) Links().region.Set(region);
}

// ============================================================================
// the virtual operations
// ============================================================================

void TCodeItem::CheckUniqueName(const String& oldName, const String& newName) const {
  // A rename that changes nothing under the language's case rule passes at once. In Pascal
  // "customer" to "Customer" would otherwise collide with the item's own entry among its siblings.
  if (NamesEqual(oldName, newName)) return;
  const TCodeItem* owner = GetOwnerItem();
  if (owner == nullptr) return;
  int index = -1;
  if (owner->IndexOfLookupName(newName, index)) {
    throw EQoToolsException(Format(u"\"%s\" already exists", {newName}));
  }
}

void TCodeItem::CheckCanRewriteHeader() const {
  if (HeaderHasDirective()) throw EQoToolsException(Format(kHeaderHoldsDirectives, {name_.View()}));
}

TCSModifiers TCodeItem::GetCSModifiers() const { return CSModifiersFromVisibility(visibility_); }

String TCodeItem::GetDeclaration() const { return String(name_.View()); }

// Takes the later of the two ends, so an item whose end line was not set still reaches to the end
// of its header.
int TCodeItem::GetLastLine() const { return std::max(endLine_, GetHeaderLastLine()); }

String TCodeItem::GetBaseClass() const { return parent_ != nullptr ? String(parent_->Name()) : String(); }

TCodeItem* TCodeItem::FindItemAtLine(int line) {
  const auto holds = [line](const TCodeItem& item) {
    // A negative line number marks an item that is not in the text, such as a stub class, and
    // excludes it whatever its other lines say.
    return item.GetLastLine() >= line && line >= item.GetStartLine() && item.lineNr_ >= 0;
  };
  if (!holds(*this)) return nullptr;
  // Down through the first child that holds the line, level by level.
  TCodeItem* found = this;
  // The outermost item that answers for its descendants wins; the walk goes on below it but cannot
  // replace it.
  TCodeItem* answer = AnswersForDescendants() ? this : nullptr;
  for (;;) {
    TCodeItem* next = nullptr;
    for (const auto& child : found->children_) {
      if (holds(*child)) {
        next = child.get();
        // Later siblings on the same line are not considered, as there is no column to choose by;
        // FindItemAt asks them all.
        break;
      }
    }
    if (next == nullptr) break;
    found = next;
    if (answer == nullptr && found->AnswersForDescendants()) answer = found;
  }
  return answer != nullptr ? answer : found;
}

void TCodeItem::SetCSModifiers(TCSModifiers modifiers) { visibility_ = VisibilityFromCSModifiers(modifiers); }

void TCodeItem::AssignDeclaration(const TCodeItem& source) {
  if (&source == this) return;
  // A copy of its own: the source may hang in another module.
  name_.SetOwn(source.name_.View());
  visibility_ = source.visibility_;
  hintDirectives_ = source.GetHintDirectives();
  SetDeprecatedText(source.DeprecatedText());
  // Copies the item's own setting, not the resolved language: an undefined one stays undefined and
  // is then taken from the new owner.
  language_ = source.language_;
  SetTypeConstraints(source.TypeConstraints());
  SetGenericNameText(source.GenericNameText());
}

void TCodeItem::GetCommentLines(TStrings& strings) const {
  StringsUpdate update(strings);
  strings.Clear();
  if (const TStringList* lines = CommentLines()) strings.AddStrings(*lines);
}

// Checks the form of the new name first, then whether a sibling already has it. Before the
// language objects exist there is no validator and the second check alone runs.
void TCodeItem::ValidateName(const String& oldName, const String& newName) const {
  if (auto validator = GetIdentifierValidator()) CheckIdentifier(*validator, newName);
  CheckUniqueName(oldName, newName);
}

void TCodeItem::Clear() { FreeChildren(); }

void TCodeItem::ShiftOwnLines(int line, int64_t delta) {
  lineNr_ = ShiftLine(lineNr_, line, delta);
  prologLine_ = ShiftLine(prologLine_, line, delta);
  headerEndLine_ = ShiftLine(headerEndLine_, line, delta);
  endLine_ = ShiftLine(endLine_, line, delta);
  if (HasBlockBounds()) {
    TBlockBounds& bounds = *extras_->blockBounds;
    bounds.StartLine = ShiftLine(bounds.StartLine, line, delta);
    bounds.EndLine = ShiftLine(bounds.EndLine, line, delta);
  }
}

void TCodeItem::ShiftLines(int line, int64_t delta, bool isSender) {
  // The sender keeps its own lines, but ShiftSubtree still visits its children and shifts them.
  if (!isSender) ShiftOwnLines(line, delta);
}

void TCodeItem::ShiftSubtree(const TCodeItem* sender, int line, int64_t delta) {
  std::vector<TCodeItem*> stack{this};
  while (!stack.empty()) {
    TCodeItem* item = stack.back();
    stack.pop_back();
    item->ShiftLines(line, delta, item == sender);
    for (const auto& child : item->children_) stack.push_back(child.get());
  }
}

void TCodeItem::LinesDeleted(const TCodeItem* sender, int line, int count) {
  // Widened before the negation, because the smallest int has no positive counterpart in 32 bits.
  ShiftSubtree(sender, line, -static_cast<int64_t>(count));
}

void TCodeItem::LinesInserted(const TCodeItem* sender, int line, int count) { ShiftSubtree(sender, line, count); }

int TCodeItem::CompareName(const TCodeItem& other) const {
  // The rule is this item's, so comparing items of different languages can depend on which side
  // asks.
  return NameRule(*this).Compare(name_.View(), other.name_.View());
}

int TCodeItem::CompareQualifiedName(const TCodeItem& other) const {
  return NameRule(*this).Compare(GetQualifiedName(), other.GetQualifiedName());
}

void TCodeItem::GetPublishedValues(TPublishedValues& values) const {
  values.push_back({u"BadFormat", BoolText(GetBadFormat())});
  values.push_back({u"ChildCount", IntToStr(GetChildCount())});
  values.push_back({u"Declaration", GetDeclaration()});
  values.push_back({u"EndLineValue", IntToStr(endLine_)});
  values.push_back({u"EndPos", IntToStr(endPos_)});
  values.push_back({u"HeaderEndLineValue", IntToStr(headerEndLine_)});
  values.push_back({u"HeaderEndPos", IntToStr(headerEndPos_)});
  values.push_back({u"HintDirectives", HintDirectivesSetText(GetHintDirectives())});
  values.push_back({u"Indention", IntToStr(indention_)});
  values.push_back({u"IsPublic", BoolText(GetIsPublic())});
  values.push_back({u"ItemStartPos", IntToStr(itemStartPos_)});
  values.push_back({u"Kind", CodeItemKindName(kind_)});
  values.push_back({u"LineNr", IntToStr(lineNr_)});
  values.push_back({u"Name", String(name_.View())});
  values.push_back({u"PrologLine", IntToStr(prologLine_)});
  values.push_back({u"TypeConstraints", TypeConstraints()});
  values.push_back({u"Visibility", VisibilityName(visibility_)});
}

void TCodeItem::GetProperties(TDictionary& dictionary) const {
  TPublishedValues values;
  GetPublishedValues(values);
  // Derived classes append their values after the base ones; sorting merges them into one order by
  // name, ignoring case.
  SafeSort(values, [](const TNameValuePair& a, const TNameValuePair& b) { return CompareText(a.Name, b.Name); });
  for (const TNameValuePair& value : values) dictionary.AddIfValue(value.Name, value.Value);
  // These are the computed ends; the raw fields are published above as EndLineValue and
  // HeaderEndLineValue.
  dictionary.AddInt(u"EndLine", GetLastLine());
  dictionary.AddInt(u"HeaderEndLine", GetHeaderLastLine());
}

// True when no child of newParent has a lookup name equal to this item's name, and for a null
// parent. An item that already hangs there can therefore meet its own entry.
bool TCodeItem::CanAddTo(const TCodeItem* newParent) const {
  int index = -1;
  return newParent == nullptr || !newParent->IndexOfLookupName(name_.View(), index);
}

bool TCodeItem::IsPositioned() const { return itemStartPos_ >= 1 && headerEndPos_ >= 1 && endPos_ >= 1; }

// The base item permits no modifiers at all; item types that have some override this and keep
// theirs.
void TCodeItem::FilterCSModifiers(TCSModifiers& modifiers) const { modifiers = {}; }

void TCodeItem::Assign(const TPersistent& source) {
  if (&source == this) return;
  const auto* src = dynamic_cast<const TCodeItem*>(&source);
  if (src == nullptr) {
    // A source that is no code item is left to the base class.
    TPersistent::Assign(source);
    return;
  }
  // Virtual, so a derived item copies its own declaration fields here too. Children, parent, kind,
  // documentation links and region are not copied by this method.
  AssignDeclaration(*src);
  if (const TBlockBounds* bounds = src->BlockBounds()) {
    GetBlockBounds() = *bounds;
  } else {
    // What the source lacks is removed here as well, or old block bounds would remain beside the
    // new lines.
    FreeBlockBounds();
  }
  if (src->HasCommentLines()) {
    GetCommentList().Assign(*src->CommentLines());
  } else {
    FreeCommentLines();
  }
  endLine_ = src->endLine_;
  endPos_ = src->endPos_;
  headerEndLine_ = src->headerEndLine_;
  headerEndPos_ = src->headerEndPos_;
  indention_ = src->indention_;
  itemStartPos_ = src->itemStartPos_;
  lineNr_ = src->lineNr_;
  SetCommentText(src->GetCommentText());
  prologLine_ = src->prologLine_;
  flags_ = src->flags_;
}

// ============================================================================
// lookups over a tree
// ============================================================================

namespace {

// FindItemAt's answer for item when it needs no look at the children: false
// when the children decide.
bool DecidedWithoutChildren(TCodeItem* item, int line, int col, TCodeItem*& answer) {
  // A true result with a null answer means the item does not hold the position; true with an
  // answer means the item itself is the hit.
  answer = nullptr;
  if (item->LineNr() < 0) return true;
  if (line < item->GetStartLine() || line > item->GetLastLine()) return true;
  answer = item;
  if (item->GetChildCount() == 0) return true;
  int headerLine = 0;
  int headerCol = 0;
  if (const TBlockBounds* bounds = item->BlockBounds()) {
    headerLine = bounds->StartLine;
    headerCol = bounds->StartCol;
  } else {
    headerLine = item->GetHeaderLastLine();
    headerCol = item->HeaderEndPos();
  }
  return line < headerLine || (line == headerLine && col < headerCol);
}

// The answer among the children's answers (item when there are none).
TCodeItem* ChooseHit(TCodeItem* item, const std::vector<TCodeItem*>& hits, int col) {
  if (hits.empty()) return item;
  if (hits.size() == 1) return hits.front();
  // Several children on one line are told apart by their start column, taking the last that begins
  // at or before col. With starts 3 and 6, col 4 gives the first and col 5 the second.
  for (size_t i = hits.size(); i-- > 0;) {
    // Computed in 64 bits because an item's start may be INT32_MIN.
    if (static_cast<int64_t>(hits[i]->ItemStartPos()) - 1 <= col) return hits[i];
  }
  // The position lies left of every hit, so the first one is taken.
  return hits.front();
}

}  // namespace

TCodeItem* FindItemAt(TCodeItem* item, int line, int col) {
  if (item == nullptr) return nullptr;
  TCodeItem* answer = nullptr;
  if (DecidedWithoutChildren(item, line, col, answer)) return answer;
  // Every child that holds the position is asked, as a recursion would, but
  // with an explicit stack of the items whose children are being asked.
  struct Frame {
    TCodeItem* item;
    int next;
    std::vector<TCodeItem*> hits;
  };
  std::vector<Frame> stack;
  stack.push_back({item, 0, {}});
  for (;;) {
    Frame& frame = stack.back();
    if (frame.next < frame.item->GetChildCount()) {
      TCodeItem* child = frame.item->GetChild(frame.next++);
      if (DecidedWithoutChildren(child, line, col, answer)) {
        if (answer != nullptr) frame.hits.push_back(answer);
      } else {
        // Growing the stack may move the frames, so the reference frame must not be used after
        // this; the pass ends and fetches it again.
        stack.push_back({child, 0, {}});
      }
      continue;
    }
    // Taken before pop_back, which destroys the frame and its hits. The answer then becomes one
    // hit of the parent frame, or the final result when no frame is left.
    answer = ChooseHit(frame.item, frame.hits, col);
    stack.pop_back();
    if (stack.empty()) return answer;
    stack.back().hits.push_back(answer);
  }
}

TCodeItem* FindChildAt(TCodeItem* item, int line, int col) {
  TCodeItem* found = FindItemAt(item, line, col);
  // A hit on the item itself means that no child holds the position.
  return found == item ? nullptr : found;
}

TCodeItem* FindChildAtLine(TCodeItem* item, int line) {
  if (item == nullptr) return nullptr;
  TCodeItem* found = item->FindItemAtLine(line);
  return found == item ? nullptr : found;
}

TCodeItem* FindEnclosingClass(const TCodeItem* item) {
  if (item == nullptr) return nullptr;
  // Starts at the owner, so asking for a nested class gives the class around it and not the class
  // itself.
  for (TCodeItem* owner = item->GetOwnerItem(); owner != nullptr; owner = owner->GetOwnerItem()) {
    if (IsClassLikeKind(owner->Kind())) return owner;
  }
  return nullptr;
}

TCodeItem* FindEntityItem(TCodeItem* item) {
  if (item == nullptr || item->LineNr() < 0) return nullptr;
  while (item->Parent() != nullptr && !IsContainerKind(item->Parent()->Kind())) item = item->Parent();
  // The climb has stopped at the item that sits directly in a container, or at the root. It is
  // returned only if its kind is an entity; there is no search further up.
  return IsEntityKind(item->Kind()) ? item : nullptr;
}

void FindScopeItem(TCodeItem*& item, TCodeItem*& scope) {
  scope = item;
  while (scope != nullptr && !IsContainerKind(scope->Kind())) {
    // A routine linked to its declaration continues from there, so the scope of a method body
    // becomes the class that declares it and not the section the body is written in.
    if (scope->IsRoutine() && scope->GetDeclarationLink() != nullptr) scope = scope->GetDeclarationLink();
    // Keeps item one step behind scope: at the end it is the direct child of the scope on the path
    // climbed. If item was a container already, both stay the same; if no container is met, scope
    // ends as null.
    item = scope;
    scope = scope->Parent();
  }
}

void FindItemAndScope(TCodeItem* item, int line, int col, TCodeItem*& found, TCodeItem*& scope) {
  found = FindChildAt(item, line, col);
  // Falls back to the item searched, so found is null only when item is null.
  if (found == nullptr) found = item;
  FindScopeItem(found, scope);
}

}  // namespace qor
