// TCodeItem: the node of the parsed-source tree.
//
// A parser builds one tree per module under a TModuleItem root
// (ModuleItem.h); the explorer, the module editors, the wizards and the
// analysis tools read it, and the module editors shift its line numbers while
// they edit so that the tree goes on matching the text.
//
// Ownership: a parent owns its children (std::unique_ptr, in source order),
// and every item has one owner at a time.
//   - An item is created detached and a parent takes it: AddChild hands the
//     creator's unique_ptr over, and Add<TSomeItem>(args...) makes the item
//     and hands it over in one step (what the parsers use: one item per
//     declaration). Until a parent takes it, an item belongs to whoever
//     created it (usually a std::unique_ptr or, for a module, a shared_ptr).
//   - SetParent moves an item that has a parent to another parent and
//     refuses a parentless one (its creator still owns it).
//   - RemoveChild / Detach hand the ownership of a child back to the caller.
//   - Deleting an item that has a parent detaches it first, so `delete item`
//     on a child is safe and leaves its siblings in order.
//   - Freeing a tree, however deep, takes bounded stack space.
// Every other reference is non-owning and never dangles. OwnerOverride,
// Region and DocItems (and a region's FirstItem / LastItem) are tracked
// references (TrackedRef.h): freeing the item, region or documentation item
// they point at clears them. The routine and property links clear
// themselves (MemberItems.h). References into a tree do not survive a
// re-parse.
//
// The module's type registry (ModuleItem.h) follows the tree: every change
// of an item's owner chain (AddChild, SetParent, RemoveChild, Detach,
// SetOwnerOverride) moves the type items of its subtree to the registry of
// the module the chain now reaches, or out of every registry.
//
// Positions: lines are 0-based line indexes of the module text (LineNr -1:
// not placed in the text), columns 1-based. HeaderEndLine kNoHeaderEnd means
// "no header end". Line shifting never changes a value below the shifted line
// (so the negative markers stay), never changes the kMaxPosition sentinel,
// and saturates instead of overflowing.
//
// Language: an item without its own language inherits the language of its
// logical owner (OwnerOverride, else Parent); the root's default is Pascal.
// The language is kept as a TSourceLanguageKind and resolved through the
// process-wide language objects (SourceLanguage.h), so no item ever holds a
// pointer to a freed language object. Before InitSourceLanguages the name
// rules follow the language kind (C# exact, Pascal ignoring case) and no
// validator is used.
//
// A tree has no locks; one thread uses it at a time.
#pragma once

#include <climits>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "codemodel/base/CodeModelTypes.h"
#include "codemodel/model/storage/ChildList.h"
#include "codemodel/model/storage/ItemPool.h"
#include "codemodel/model/storage/SideTexts.h"
#include "codemodel/model/storage/TextStore.h"
#include "codemodel/model/storage/TrackedRef.h"
#include "foundation/core/Collections.h"
#include "foundation/forms/Editable.h"
#include "platform/rtl/classes/Classes.h"
#include "platform/rtl/text/String.h"

namespace qor {

class TSourceLanguage;
class TIdentifierValidator;
class TModuleItem;
class TTypeItem;
class TSourceRegion;
class TDocItem;

// ---- position markers and shifting --------------------------------------------

// HeaderEndLine of an item without a header end ($FF000001 as a signed value).
inline constexpr int32_t kNoHeaderEnd = -16777215;
// The largest position; a line or column that holds it means "to the end"
// and is never shifted.
inline constexpr int32_t kMaxPosition = INT32_MAX;
// LineNr and PrologLine of an unplaced item.
inline constexpr int32_t kNoLine = -1;

// value moved by delta when it is not below line (line below 0 counts as 0).
// Values below line, and kMaxPosition, stay; the result saturates within
// INT32_MIN .. kMaxPosition - 1, so no arithmetic overflows.
int32_t ShiftLine(int32_t value, int32_t line, int64_t delta);

// The body block of an item (for C# the braces).
struct TBlockBounds {
  QOR_POOLED_ALLOCATION
  int32_t StartLine = 0;
  int32_t StartCol = 0;
  int32_t EndLine = 0;
  int32_t EndCol = 0;
};

// Flags.
inline constexpr uint32_t kItemFlagFavorite = 1;
inline constexpr uint32_t kItemFlagBadFormat = 2;
// The item's header (from its first token to its header end) holds a
// compiler directive, or is one alternative of a conditional heading.
inline constexpr uint32_t kItemFlagHeaderDirective = 4;

inline constexpr const Char* kHeaderHoldsDirectives =
    u"The declaration of %s contains compiler directives and cannot be rewritten";

// One published value, as GetProperties lists them.
using TPublishedValues = std::vector<TNameValuePair>;

class TCodeItem : public TEditable {
  QOR_PERSISTENT_CLASS(TCodeItem)

 public:
  using TCodeItemList = std::vector<TCodeItem*>;
  using TCompare = std::function<int(TCodeItem* a, TCodeItem* b)>;

  // Items live in the model's pool (ItemPool.h): a module is one item per
  // declaration, and a re-parse frees them all.
  QOR_POOLED_ALLOCATION

  // A detached item: LineNr and PrologLine -1, no language of its own.
  TCodeItem() = default;
  // Frees the children (the last first) and detaches from the parent.
  ~TCodeItem() override;
  TCodeItem(const TCodeItem&) = delete;
  TCodeItem& operator=(const TCodeItem&) = delete;

  // ==== the virtual operations =============================================

  // Nothing when the names are the same by the language's case rule;
  // otherwise EQoToolsException "\"%s\" already exists" (newName) when the
  // logical owner has a child whose lookup name is newName.
  virtual void CheckUniqueName(const String& oldName, const String& newName) const;
  // Base: the access bits of Visibility.
  virtual TCSModifiers GetCSModifiers() const;
  // Base: Name.
  virtual String GetDeclaration() const;
  // The larger of EndLine and GetHeaderLastLine.
  virtual int GetLastLine() const;
  virtual THintDirectives GetHintDirectives() const { return hintDirectives_; }
  virtual String GetCommentText() const { return SideText(TSideText::CommentText); }
  // Base: the parent's Name; empty without a parent.
  virtual String GetBaseClass() const;
  // The deepest item of the subtree whose line span holds line; nullptr when
  // none (unplaced items and their subtrees are skipped). An item on the
  // way down that AnswersForDescendants answers instead (the outermost one).
  virtual TCodeItem* FindItemAtLine(int line);
  // The name that tells siblings apart. Base: Name.
  virtual String GetLookupName() const { return String(name_.View()); }
  // Base: Visibility := VisibilityFromCSModifiers(modifiers).
  virtual void SetCSModifiers(TCSModifiers modifiers);
  virtual bool IsNameEditable() const { return true; }
  // Copies Name, Visibility, the hint directives (through the source's
  // GetHintDirectives), DeprecatedText, the language, TypeConstraints and
  // GenericName. Positions, children and flags are not copied.
  virtual void AssignDeclaration(const TCodeItem& source);
  // Clears strings (in one update bracket) and copies the comment lines.
  virtual void GetCommentLines(TStrings& strings) const;
  // The language validator's identifier check, then CheckUniqueName.
  virtual void ValidateName(const String& oldName, const String& newName) const;
  // Frees all children, the last first.
  virtual void Clear();
  // Line shifting over the whole subtree: every line of every item except
  // sender that is not below line moves by count (also items inside a
  // deleted range: no clamping; the editor rewrites those itself). Columns
  // never change. Each item of the subtree is shifted by its ShiftLines.
  virtual void LinesDeleted(const TCodeItem* sender, int line, int count);
  virtual void LinesInserted(const TCodeItem* sender, int line, int count);
  // The language's CompareNames of the two names / qualified names.
  virtual int CompareName(const TCodeItem& other) const;
  virtual int CompareQualifiedName(const TCodeItem& other) const;
  // Adds every non-empty published value (in property-name order, see
  // GetPublishedValues), then the integers "EndLine" (GetLastLine) and
  // "HeaderEndLine" (GetHeaderLastLine).
  virtual void GetProperties(TDictionary& dictionary) const;
  // False when newParent already has a child whose lookup name is Name.
  virtual bool CanAddTo(const TCodeItem* newParent) const;
  // The text shown in trees and lists. Base: GetDeclaration.
  virtual String GetDisplayText() const { return GetDeclaration(); }
  // ItemStartPos, HeaderEndPos and EndPos are all at least 1.
  virtual bool IsPositioned() const;
  // Reduces a modifier set to what the item allows. Base: clears all bits.
  virtual void FilterCSModifiers(TCSModifiers& modifiers) const;

  // Hooks for the routine items (base: none). A routine implementation
  // answers its declaration, a declaration its implementation.
  virtual bool IsRoutine() const { return false; }
  virtual TCodeItem* GetDeclarationLink() const { return nullptr; }
  virtual TCodeItem* GetImplementationLink() const { return nullptr; }

  // The published values by property name; subclasses add theirs.
  // Base: BadFormat, ChildCount, Declaration, EndLineValue, EndPos,
  // HeaderEndLineValue, HeaderEndPos, HintDirectives, Indention, IsPublic,
  // ItemStartPos, Kind, LineNr, Name, PrologLine, TypeConstraints, Visibility.
  virtual void GetPublishedValues(TPublishedValues& values) const;

  // From another code item (see AssignDeclaration, then BlockBounds,
  // CommentLines, EndLine, EndPos, HeaderEndLine, HeaderEndPos, Indention,
  // ItemStartPos, LineNr, CommentText, PrologLine and Flags); Kind, Parent,
  // OwnerOverride, Children, DocItems and Region are never copied. Any other
  // source: the persistent base (which raises for unrelated classes).
  void Assign(const TPersistent& source) override;

  // The module item of this item (an item that is a module answers itself).
  virtual TModuleItem* AsModule() { return nullptr; }
  virtual const TModuleItem* AsModule() const { return nullptr; }
  // The same for a type item (ModuleItem.h), which a module's registry
  // holds.
  virtual TTypeItem* AsTypeItem() { return nullptr; }

  // ==== the tree ==========================================================

  TCodeItem* Parent() const { return parent_; }
  // nullptr once the overriding owner is freed.
  TCodeItem* OwnerOverride() const { return HasLinks() ? extras_->links->ownerOverride.Get() : nullptr; }
  // The subtree's type items follow to the module the new chain reaches.
  void SetOwnerOverride(TCodeItem* owner);
  // OwnerOverride when set, else Parent.
  TCodeItem* GetOwnerItem() const {
    TCodeItem* owner = OwnerOverride();
    return owner != nullptr ? owner : parent_;
  }
  String GetOwnerName() const;

  // Appends a parentless item and answers it; the item takes this item's
  // own language when it has none of its own. An item that has a parent
  // already cannot be owned by a unique_ptr as well: EInvalidOperation, and
  // the item is freed (which detaches it from that parent).
  template <class T>
  T* AddChild(std::unique_ptr<T> child) {
    return static_cast<T*>(AddChildItem(std::unique_ptr<TCodeItem>(std::move(child))));
  }
  TCodeItem* AddChildItem(std::unique_ptr<TCodeItem> child);
  // AddChild(std::make_unique<T>(args...)): the new item, appended.
  template <class T, class... Args>
  T* Add(Args&&... args) {
    return static_cast<T*>(AddNewItem(new T(std::forward<Args>(args)...)));
  }
  // Takes child out of the children (searching from the end) and hands its
  // ownership to the caller; nullptr when it is not a child.
  [[nodiscard]] std::unique_ptr<TCodeItem> RemoveChild(TCodeItem* child);
  // RemoveChild from the parent; nullptr without a parent (the caller owns
  // a parentless item already).
  [[nodiscard]] std::unique_ptr<TCodeItem> Detach();
  // Nothing when newParent is the current parent; else moves the item to the
  // end of newParent's children. EInvalidOperation, with nothing changed,
  // for a parentless item (hand it over with AddChild), for nullptr (use
  // Detach) and for a newParent in the item's own subtree.
  void SetParent(TCodeItem* newParent);
  // Moves the item to the end of its parent's children.
  void MoveLast();
  // Sorts the children when there are more than one. The order of equal
  // items is not guaranteed.
  void SortChildren(const TCompare& compare);

  int GetChildCount() const { return static_cast<int>(children_.size()); }
  // EListError "List index out of bounds (%d)" outside 0 .. count-1.
  // Inline: the walks over the children call it once a child.
  TCodeItem* GetChild(int index) const {
    if (static_cast<size_t>(static_cast<unsigned>(index)) >= children_.size()) ChildIndexError(index);
    return children_[static_cast<size_t>(index)].get();
  }
  TCodeItem* GetFirstChild() const { return children_.empty() ? nullptr : children_.front().get(); }
  TCodeItem* GetLastChild() const { return children_.empty() ? nullptr : children_.back().get(); }
  int IndexOfChild(const TCodeItem* child) const;
  int GetIndex() const { return parent_ != nullptr ? parent_->IndexOfChild(this) : -1; }
  TCodeItem* GetNextSibling() const;
  TCodeItem* GetPreviousSibling() const;
  // item is this item or lies below it.
  bool ContainsItem(const TCodeItem* item) const;

  // The first child of a kind in kinds whose Name equals name by the
  // language's case rule; index -1 / nullptr when none.
  [[nodiscard]] bool FindChild(StringView name, TCodeItems kinds, int& index) const;
  TCodeItem* FindChild(StringView name, TCodeItems kinds = kAllKinds) const;
  // The first child whose lookup name equals name by the language's rule.
  bool IndexOfLookupName(StringView name, int& index) const;
  // Name equals text by the language's case rule.
  bool SameName(StringView text) const;

  // Appends every child of a kind in kinds; when recursive, also descends
  // into children of container kinds, depth first, each child before its
  // own children.
  void GetItems(TCodeItemList& list, TCodeItems kinds, bool recursive) const;
  void GetItemsByName(StringView name, TCodeItemList& list, TCodeItems kinds, bool recursive) const;
  // GetItems, recursive for C# and for every Pascal mode after Delphi 7.
  void CollectItems(TCodeItemList& list, TCodeItems kinds) const;

  // ==== language and module ================================================

  // Never nullptr once the language objects exist.
  TSourceLanguage* GetLanguage() const;
  TSourceLanguageKind GetLanguageKind() const;
  // The item's own language; lanUndefined means "inherit".
  TSourceLanguageKind OwnLanguageKind() const { return language_; }
  void SetLanguageKind(TSourceLanguageKind kind) { language_ = kind; }
  // nullptr means "inherit".
  void SetLanguage(const TSourceLanguage* language);
  // The language's validator, or nullptr before the languages exist.
  std::shared_ptr<TIdentifierValidator> GetIdentifierValidator() const;

  // The nearest module up the logical owner chain, this item included.
  TModuleItem* GetModule() const;
  // The nearest module up the Parent chain, this item excluded: the module
  // whose clearing frees the item, and whose text store (TextStore.h) may
  // hold its texts.
  TModuleItem* HoldingModule() const;
  // The text store of HoldingModule (nullptr without one): what a parser
  // passes to the item's SetParsed... setters, found once for all the
  // texts of one declaration.
  TTextStore* HoldingTextStore() const;
  String GetModuleFileName() const;

  // ==== names ===============================================================

  // A view of the name: valid until the item is renamed or freed, and, for
  // a name a parse set, until the module holding the item is cleared
  // (moving the item out of that module first gives it a copy of its own).
  // Whoever keeps the name past that copies it: String(item->Name()).
  StringView Name() const { return name_.View(); }
  // A copy of name of the item's own.
  void SetName(StringView name) { name_.SetOwn(name); }
  // The name as a parse reads it: kept in the text store of the module
  // holding the item (a copy of its own when none holds it, and always for
  // a module, whose own clearing resets its store).
  void SetParsedName(StringView name);
  // The same with store, the item's HoldingTextStore (checked in debug
  // builds), which a parser knows without walking the item's parents.
  void SetParsedName(StringView name, TTextStore* store);
  // GenericName when not empty, else Name.
  String GetGenericName() const {
    const String& generic = GenericNameText();
    return generic.empty() ? String(name_.View()) : generic;
  }
  const String& GenericNameText() const { return SideText(TSideText::GenericName); }
  void SetGenericNameText(String text) { SetSideText(TSideText::GenericName, std::move(text)); }
  // GenericName := FormatGenericName(name, count).
  void SetGenericName(const String& name, int count) {
    SetSideText(TSideText::GenericName, FormatGenericName(name, count));
  }
  // name, "<", count-1 commas, ">"; name itself for count 0 or below.
  static String FormatGenericName(const String& name, int count);
  // Name preceded by the enclosing class-like items, joined by ".".
  String GetQualifiedName() const;
  // The same, with enclosing namespaces and enumerations too.
  String GetScopedName() const;
  // GetScopedName with every part through GetGenericName.
  String GetScopedGenericName() const;
  // A name for a new child that no child's lookup name uses: baseName when
  // free; else baseName without its trailing digits (and generic suffix)
  // followed by 1, 2, 3 ... and the generic suffix.
  String MakeUniqueName(const String& baseName) const;

  const String& TypeConstraints() const { return SideText(TSideText::TypeConstraints); }
  void SetTypeConstraints(String text) { SetSideText(TSideText::TypeConstraints, std::move(text)); }
  const String& DeprecatedText() const { return SideText(TSideText::Deprecated); }
  void SetDeprecatedText(String text) { SetSideText(TSideText::Deprecated, std::move(text)); }
  THintDirectives HintDirectivesField() const { return hintDirectives_; }
  void SetHintDirectives(THintDirectives directives) { hintDirectives_ = directives; }

  // ==== kind, visibility, flags ============================================

  TCodeItemKind Kind() const { return kind_; }
  TVisibility Visibility() const { return visibility_; }
  void SetVisibility(TVisibility v) { visibility_ = v; }
  // True unless Visibility is scStrictPrivate or scPrivate.
  bool GetIsPublic() const;
  // True: scPublic; false: the language's private visibility.
  void SetIsPublic(bool isPublic);

  uint32_t Flags() const { return flags_; }
  bool HasFlag(uint32_t mask) const { return (flags_ & mask) != 0; }
  void SetFlag(uint32_t mask, bool on) { flags_ = on ? (flags_ | mask) : (flags_ & ~mask); }
  bool GetFavorite() const { return HasFlag(kItemFlagFavorite); }
  void SetFavorite(bool on) { SetFlag(kItemFlagFavorite, on); }
  bool GetBadFormat() const { return HasFlag(kItemFlagBadFormat); }
  void SetBadFormat(bool on) { SetFlag(kItemFlagBadFormat, on); }
  // What the model holds of such a header is one reading of several: an
  // operation that writes the header from the model would drop the
  // directives and the other branches.
  bool HeaderHasDirective() const { return HasFlag(kItemFlagHeaderDirective); }
  void SetHeaderHasDirective(bool on) { SetFlag(kItemFlagHeaderDirective, on); }
  // Operations that write the item's header from the model call this first:
  // EQoToolsException kHeaderHoldsDirectives (with the name) when the header
  // holds compiler directives.
  void CheckCanRewriteHeader() const;

  // ==== positions ===========================================================

  int LineNr() const { return lineNr_; }
  void SetLineNr(int line) { lineNr_ = line; }
  int PrologLine() const { return prologLine_; }
  // Values below -1 are stored as -1.
  void SetPrologLine(int line) { prologLine_ = line < kNoLine ? kNoLine : line; }
  int HeaderEndLine() const { return headerEndLine_; }
  void SetHeaderEndLine(int line) { headerEndLine_ = line; }
  bool HasHeaderEnd() const { return headerEndLine_ != kNoHeaderEnd; }
  int HeaderEndPos() const { return headerEndPos_; }
  void SetHeaderEndPos(int col) { headerEndPos_ = col; }
  int EndLine() const { return endLine_; }
  void SetEndLine(int line) { endLine_ = line; }
  int EndPos() const { return endPos_; }
  void SetEndPos(int col) { endPos_ = col; }
  int Indention() const { return indention_; }
  void SetIndention(int indention) { indention_ = indention; }
  int ItemStartPos() const { return itemStartPos_; }
  // ItemStartPos := col and Indention := col - 1.
  void SetItemStartPos(int col);

  // LineNr when PrologLine is negative, else the smaller of the two.
  int GetStartLine() const;
  // -1 without a header end, else the larger of HeaderEndLine and LineNr.
  int GetHeaderLastLine() const;
  // PrologLine is at least 0 and below LineNr.
  bool HasProlog() const { return prologLine_ >= 0 && prologLine_ < lineNr_; }
  // HeaderEndLine and EndLine := line; HeaderEndPos and EndPos := col.
  void SetEndPosition(int line, int col);

  // Allocated zero-filled on first use.
  TBlockBounds& GetBlockBounds();
  const TBlockBounds* BlockBounds() const { return extras_ ? extras_->blockBounds.get() : nullptr; }
  bool HasBlockBounds() const { return BlockBounds() != nullptr; }
  void FreeBlockBounds() {
    if (extras_) extras_->blockBounds.reset();
  }

  // ==== attachments =========================================================

  // Created on first use.
  TStringList& GetCommentList();
  const TStringList* CommentLines() const { return extras_ ? extras_->commentLines.get() : nullptr; }
  bool HasCommentLines() const {
    const TStringList* lines = CommentLines();
    return lines != nullptr && lines->Count() > 0;
  }
  // Copies source; nullptr or an empty source frees the list.
  void SetCommentLines(const TStrings* source);
  void FreeCommentLines() {
    if (extras_) extras_->commentLines.reset();
  }
  const String& CommentTextField() const { return SideText(TSideText::CommentText); }
  void SetCommentText(String text) { SetSideText(TSideText::CommentText, std::move(text)); }

  // Index 0: the documentation block, 1: the one-line summary (not owned;
  // the module owns the documentation items, and freeing one clears these
  // references). Other indexes: nullptr / ignored.
  TDocItem* GetDocItem(int index) const;
  void SetDocItem(int index, TDocItem* item);
  void ClearDocItems();

  // The innermost region holding the item (see UpdateRegions); nullptr once
  // that region is freed.
  TSourceRegion* Region() const { return HasLinks() ? extras_->links->region.Get() : nullptr; }
  void SetRegion(TSourceRegion* region);

  // What the tracked references to this item (OwnerOverride of other items,
  // a region's FirstItem and LastItem) link into; made on first use, as few
  // items are referred to that way.
  TRefAnchor& RefAnchor() const { return Extras().refAnchor; }

 protected:
  void SetKind(TCodeItemKind kind) { kind_ = kind; }
  // The optional texts of this item and its subclasses (SideTexts.h).
  const String& SideText(TSideText slot) const { return extras_ ? extras_->texts.Get(slot) : TSideTexts::Empty(); }
  void SetSideText(TSideText slot, String text) {
    if (extras_ || !text.empty()) Extras().texts.Set(slot, std::move(text));
  }
  // The same for a stored slot (IsStoredSideText): a copy in store when one
  // is given (the store of the module holding the item), else a copy of
  // the item's own.
  StringView StoredSideText(TSideText slot) const { return extras_ ? extras_->texts.View(slot) : StringView(); }
  void SetStoredSideText(TSideText slot, StringView text, TTextStore* store) {
    if (extras_ || !text.empty()) Extras().texts.SetView(slot, text, store);
  }
  // store, which a parser passes as HoldingTextStore (checked in debug
  // builds).
  TTextStore* CheckedStore(TTextStore* store) const;
  // A link of a subclass that few items set (a member's property link),
  // kept in the side block; nullptr when not set.
  TCodeItem* SideLink() const { return extras_ ? extras_->sideLink : nullptr; }
  void SetSideLink(TCodeItem* item) {
    if (extras_ || item != nullptr) Extras().sideLink = item;
  }
  // The same for a text that a const reader works out on demand and keeps.
  void SetCachedSideText(TSideText slot, String text) const {
    if (extras_ || !text.empty()) Extras().texts.Set(slot, std::move(text));
  }
  // The language's name equality.
  bool NamesEqual(StringView a, StringView b) const;
  // The item's texts held in its module's text store become copies of its
  // own. Called on every item of a subtree that leaves the module holding
  // it (RemoveChild, Detach, SetParent to another module), before that
  // module can be cleared. Base: the name (SubtreeLeavesTextStore moves it
  // as well) and the stored side texts; subclasses with texts of their own
  // in the store add theirs.
  virtual void LeaveTextStore() {
    name_.LeaveStore();
    if (extras_) extras_->texts.LeaveStore();
  }
  // Shifts this item's own lines (not the children's).
  void ShiftOwnLines(int line, int64_t delta);
  // One item's part of LinesDeleted / LinesInserted (delta negative for
  // deleted lines); isSender: the item is the sender. Base: ShiftOwnLines
  // unless isSender. Items with further line numbers add theirs.
  virtual void ShiftLines(int line, int64_t delta, bool isSender);
  // FindItemAtLine answers this item for any line of its subtree. Base:
  // false.
  virtual bool AnswersForDescendants() const { return false; }
  // Frees the children, the last first.
  void FreeChildren() { FreeChildList(false); }
  // The same, keeping the list's room for the children to come (up to
  // kKeptChildRoom): a module that is parsed again fills it again, without
  // growing it through ever larger heap blocks.
  void FreeChildrenKeepingRoom() { FreeChildList(true); }
  static constexpr size_t kKeptChildRoom = 16383;

 private:
  // The references most items never set, made on first use.
  struct TLinks {
    QOR_POOLED_ALLOCATION
    TTrackedRef<TCodeItem> ownerOverride;
    TTrackedRef<TSourceRegion> region;
    TTrackedRef<TDocItem> docItems[2];
  };

  void FreeChildList(bool keepRoom);
  // GetChild's error, out of line.
  [[noreturn]] static void ChildIndexError(int index);
  void AdoptChild(TCodeItem* child);
  // AddChildItem for an item Add has just made (no parent, no children, no
  // overriding owner), which it owns from the call on, also when it fails.
  TCodeItem* AddNewItem(TCodeItem* item);
  TCodeItem* ReleaseChild(TCodeItem* child);
  // The subtree's type items register with the module the owner chain
  // reaches now (or with none).
  void FollowModule();
  // LeaveTextStore on every item of the subtree below the same module
  // (nested modules keep their own stores).
  void SubtreeLeavesTextStore();
  // What most items never have, in one allocation made on first use.
  struct TExtras {
    QOR_POOLED_ALLOCATION
    TRefAnchor refAnchor;
    std::unique_ptr<TLinks> links;
    std::unique_ptr<TBlockBounds> blockBounds;
    std::unique_ptr<TStringList> commentLines;
    TCodeItem* sideLink = nullptr;
    TSideTexts texts;
  };

  TLinks& Links();
  bool HasLinks() const { return extras_ && extras_->links; }
  TExtras& Extras() const;
  void ShiftSubtree(const TCodeItem* sender, int line, int64_t delta);
  void CollectInto(TCodeItemList& list, const StringView* name, TCodeItems kinds, bool recursive) const;
  String JoinedScope(TCodeItems scopeKinds, bool generic) const;

  // A module holds one item per declaration: the fields are ordered by
  // size, so that no padding lies between them.
  TChildList<TCodeItem> children_;
  TItemText name_;
  TCodeItem* parent_ = nullptr;
  // Mutable for the texts const readers keep (SetCachedSideText).
  mutable std::unique_ptr<TExtras> extras_;
  int32_t endLine_ = 0;
  int32_t endPos_ = 0;
  int32_t headerEndLine_ = 0;
  int32_t headerEndPos_ = 0;
  int32_t indention_ = 0;
  int32_t itemStartPos_ = 0;
  int32_t lineNr_ = kNoLine;
  int32_t prologLine_ = kNoLine;
  uint32_t flags_ = 0;
  THintDirectives hintDirectives_;
  TCodeItemKind kind_ = ckNone;
  TSourceLanguageKind language_ = TSourceLanguageKind::lanUndefined;
  TVisibility visibility_ = scDefault;
};

// ---- lookups over a tree -------------------------------------------------------

// The deepest item at a position; nullptr when item is nullptr, unplaced or
// line lies outside its span.
TCodeItem* FindItemAt(TCodeItem* item, int line, int col);
// The same lookups, nullptr when the result is item itself.
TCodeItem* FindChildAt(TCodeItem* item, int line, int col);
TCodeItem* FindChildAtLine(TCodeItem* item, int line);
// The nearest class-like item up the owner chain, item excluded.
TCodeItem* FindEnclosingClass(const TCodeItem* item);
// nullptr for nullptr or unplaced items; else climbs through Parent while the
// parent is not a container and answers the item reached when it is of an
// entity kind.
TCodeItem* FindEntityItem(TCodeItem* item);
// scope := the nearest container above item on its parent path (a routine
// with a declaration link is replaced by its declaration on the way), item :=
// the child of scope on that path (unchanged when item is a container).
void FindScopeItem(TCodeItem*& item, TCodeItem*& scope);
// found := FindChildAt(item, line, col), or item when that is nullptr; then
// FindScopeItem(found, scope).
void FindItemAndScope(TCodeItem* item, int line, int col, TCodeItem*& found, TCodeItem*& scope);

}  // namespace qor
