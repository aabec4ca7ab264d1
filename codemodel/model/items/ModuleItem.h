// The items that frame a module: the root TModuleItem with its type
// registry, source regions, documentation items and design information; the
// section items; namespaces; uses (and C# using) clauses; parser message
// lists; and the small tag and custom items. TTypeItem, the base of every
// type item, lives here because it registers with its module.
//
// Ownership follows CodeItem.h. A module is a root: it has no parent, and the
// holders that keep a module model (the module cache, a pending parse result,
// the explorer) share it as std::shared_ptr<TModuleItem>.
//
// The type registry: every TTypeItem registers with the module reached
// through its owner chain when a parent takes it, moves to the registry of the
// module its chain reaches whenever that chain changes (AddChild, SetParent,
// RemoveChild, Detach, SetOwnerOverride on it or an item above it; out of
// every registry when it reaches none) and unregisters when it is freed, so
// Types() always holds exactly the living type items of the module, in the
// order they joined it. A module that is cleared or freed first empties its
// registry (and tells each type it is no longer registered), so freeing a
// model costs the same for every type however many there are.
#pragma once

#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

#include "codemodel/model/items/CodeItem.h"
#include "codemodel/model/storage/TextStore.h"
#include "foundation/core/Collections.h"
#include "platform/rtl/classes/Classes.h"

namespace qor {

class TModuleItem;
class TModuleDesignInfo;
class TSourceRegion;

// ---- type items -------------------------------------------------------------------

class TTypeItem : public TCodeItem {
  QOR_PERSISTENT_CLASS(TTypeItem)

 public:
  // Detached, in no registry: a parent that takes it (AddChild) registers it
  // with the module of its owner chain, when there is one.
  TTypeItem() = default;
  // Unregisters from that module, when it is still registered.
  ~TTypeItem() override;

  TTypeItem* AsTypeItem() override { return this; }

  // The module whose registry holds the item; nullptr when none.
  TModuleItem* RegisteredModule() const { return registry_; }
  // The module of item's owner chain (item included), as GetModule, found
  // in time bounded by the distance to the nearest type item or module: a
  // type item on the way knows its module already.
  static TModuleItem* ModuleOfChain(const TCodeItem* item);

 private:
  friend class TModuleItem;
  friend class TCodeItem;
  // Leaves the current registry for module's (nullptr: for none).
  void MoveToRegistry(TModuleItem* module);

  TModuleItem* registry_ = nullptr;
};

// ---- documentation items ---------------------------------------------------------------

// A documentation block of the module. The documentation parser derives
// from it; the module owns its documentation items and code items only refer
// to them (TCodeItem::GetDocItem); freeing one clears those references.
class TDocItem : public TObject {
 public:
  TDocItem() = default;
  TDocItem(const TDocItem&) = delete;
  TDocItem& operator=(const TDocItem&) = delete;
  ~TDocItem() override = default;

  // What the code items' references to the block link into.
  TRefAnchor& RefAnchor() const { return refAnchor_; }

  TStringList& Lines() { return lines_; }
  const TStringList& Lines() const { return lines_; }
  void SetLines(const TStrings& lines) { lines_.Assign(lines); }
  // Set by the dialog that edited Lines; whoever writes the documentation
  // back to the source writes the blocks that carry it.
  bool Modified = false;

  // The comment's positions (columns 1-based, lines 0-based); only the
  // documentation parser fills and reads them.
  int EndCol = 0;
  int EndLine = 0;
  int StartCol = 0;
  int StartLine = 0;

 private:
  TStringList lines_;
  mutable TRefAnchor refAnchor_;
};

// ---- regions ----------------------------------------------------------------------

// A tree of source regions. Ownership as for code items: `new
// TSourceRegion(parent)` hangs the region under parent. FirstItem and
// LastItem are tracked references: freeing the item clears them, and
// freeing a region clears the Region of every item that names it. Freeing,
// shifting and searching a region tree take bounded stack space however
// deep it is nested.
class TSourceRegion : public TObject {
 public:
  // Adds the region to parent's children (when not nullptr); StartLine -1.
  explicit TSourceRegion(TSourceRegion* parent = nullptr);
  // Frees the child regions and detaches from the parent.
  ~TSourceRegion() override;
  TSourceRegion(const TSourceRegion&) = delete;
  TSourceRegion& operator=(const TSourceRegion&) = delete;

  // Frees the child regions, the last first.
  void Clear();
  // StartLine and EndLine that are not below line move by count, over the
  // whole subtree.
  void LinesDeleted(int line, int count);
  void LinesInserted(int line, int count);

  int GetRegionCount() const { return static_cast<int>(children_.size()); }
  // EListError "List index out of bounds (%d)" outside the range.
  TSourceRegion* GetRegion(int index) const;
  // Appends a parentless region; answers it.
  TSourceRegion* AddRegion(std::unique_ptr<TSourceRegion> child);
  // Hands a child region back to the caller; nullptr when not a child.
  [[nodiscard]] std::unique_ptr<TSourceRegion> RemoveRegion(TSourceRegion* child);
  // The larger of EndLine and StartLine.
  int GetRegionLastLine() const { return EndLine > StartLine ? EndLine : StartLine; }

  TSourceRegion* Parent() const { return parent_; }

  // The item at the region's first / last line (see AssignRegionItems).
  TCodeItem* FirstItem() const { return firstItem_.Get(); }
  void SetFirstItem(TCodeItem* item) { firstItem_.Set(item); }
  TCodeItem* LastItem() const { return lastItem_.Get(); }
  void SetLastItem(TCodeItem* item) { lastItem_.Set(item); }

  // What the code items' Region references link into.
  TRefAnchor& RefAnchor() const { return refAnchor_; }

  int EndLine = 0;
  int StartLine = -1;
  String Caption;

 private:
  void Shift(int line, int64_t delta);

  std::vector<std::unique_ptr<TSourceRegion>> children_;
  TTrackedRef<TCodeItem> firstItem_;
  TTrackedRef<TCodeItem> lastItem_;
  TSourceRegion* parent_ = nullptr;
  mutable TRefAnchor refAnchor_;
};

// Region assignments and lookups over a module.
// Each item's Region := FindItemRegion, then each region's FirstItem and
// LastItem := the item at its first and last line (the module when none).
void UpdateRegions(TModuleItem& module);
// The innermost region holding item's whole span (the root when none).
TSourceRegion* FindItemRegion(const TModuleItem& module, const TCodeItem& item);
void AssignItemRegions(const TModuleItem& module, TCodeItem& item);
void AssignRegionItems(TModuleItem& module, TSourceRegion& region);
// The innermost region holding line (a later matching child wins over an
// earlier one); nullptr when region itself does not hold it.
TSourceRegion* FindRegionAtLineFrom(TSourceRegion* region, int line);
TSourceRegion* FindRegionAtLine(TModuleItem& module, int line);
// item's span overlaps one of the top-level regions; false when unplaced.
bool IsInTopRegion(const TModuleItem& module, const TCodeItem& item);
// IsInTopRegion; for a routine that is not in one itself, the test on its
// implementation, or else on its declaration.
bool IsItemInRegion(const TModuleItem& module, const TCodeItem& item);

// ---- the module -----------------------------------------------------------------------

class TModuleSectionItem;

class TModuleItem : public TCodeItem {
  QOR_PERSISTENT_CLASS(TModuleItem)

 public:
  // Kind ckModule, LineNr 0, no parent; the root region stands for the whole
  // module.
  TModuleItem();
  ~TModuleItem() override;

  TModuleItem* AsModule() override { return this; }
  const TModuleItem* AsModule() const override { return this; }
  uint16_t EditorId() const override { return eidModule; }

  // Frees all children, empties FileName, frees the design information and
  // the child regions, empties AnonymousMethodLines and Types and resets
  // the root region.
  void Clear() override;
  // The base shifting, then IntfLineNr and ImplLineNr, the regions and the
  // design information.
  void LinesDeleted(const TCodeItem* sender, int line, int count) override;
  void LinesInserted(const TCodeItem* sender, int line, int count) override;
  void GetPublishedValues(TPublishedValues& values) const override;

  // Clears the header data before a parser reads a module header: BadFormat,
  // CommentLines, positions 0, PrologLine -1, Name, CommentText and
  // DeprecatedText empty, no hint directives, Visibility scPublic, ModuleType
  // mtNone, IntfLineNr and ImplLineNr -1, and the root region's lines 0 and
  // its caption empty.
  void ResetModuleHeader();
  // The root region's FirstItem and LastItem become the module, and the
  // module's Region the root.
  void ResetRootRegion();
  // A new section item under parent.
  static TModuleSectionItem* AddModuleSection(TCodeItem* parent, TModuleSectionKind section);

  // ---- fields
  TIntList& AnonymousMethodLines() { return anonymousMethodLines_; }
  const TIntList& AnonymousMethodLines() const { return anonymousMethodLines_; }
  const String& FileName() const { return fileName_; }
  void SetFileName(String fileName) { fileName_ = std::move(fileName); }
  // Takes FileName out, leaving it empty (for a caller that keeps it across
  // Clear).
  String TakeFileName() {
    String name;
    name.swap(fileName_);
    return name;
  }
  int ImplLineNr() const { return implLineNr_; }
  void SetImplLineNr(int line) { implLineNr_ = line; }
  int IntfLineNr() const { return intfLineNr_; }
  void SetIntfLineNr(int line) { intfLineNr_ = line; }
  TModuleType ModuleType() const { return moduleType_; }
  void SetModuleType(TModuleType type) { moduleType_ = type; }
  TSourceRegion& RootRegion() { return *rootRegion_; }
  const TSourceRegion& RootRegion() const { return *rootRegion_; }

  // ---- design information (owned)
  TModuleDesignInfo* DesignInfo() const { return designInfo_.get(); }
  // Replaces the design information, freeing the previous one; nothing when
  // info is the one attached already.
  void SetDesignInfo(std::unique_ptr<TModuleDesignInfo> info);

  // ---- documentation items (owned). These hide the item's own two
  // documentation references of TCodeItem, which stay reachable as
  // TCodeItem::GetDocItem / ClearDocItems.
  TDocItem* AddDocItem(std::unique_ptr<TDocItem> item);
  void ClearDocItems();
  TDocItem* GetDocItem(int index) const;
  int GetDocItemCount() const { return static_cast<int>(docItems_.size()); }

  // ---- the text store: texts of the items below the module that a parse
  // set (TextStore.h). Emptied when the children are (Clear); an item that
  // leaves the module takes copies of its own first.
  TTextStore& TextStore() { return textStore_; }
  const TTextStore& TextStore() const { return textStore_; }

  // ---- the type registry
  int GetTypeCount() const { return static_cast<int>(types_.size()); }
  // EListError "List index out of bounds (%d)" outside the range.
  TTypeItem* GetType(int index) const;
  const std::vector<TTypeItem*>& Types() const { return types_; }
  // Appends every registered type whose kind is in kinds.
  void CollectTypes(std::vector<TTypeItem*>& list, TCodeItems kinds) const;
  // The first registered type of a kind in kinds whose generic name
  // (GetGenericName) / plain Name equals name by the language's case rule.
  [[nodiscard]] bool FindType(StringView name, TCodeItems kinds, int& index) const;
  TTypeItem* FindType(StringView name, TCodeItems kinds = kAllKinds) const;
  [[nodiscard]] bool FindTypeByName(StringView name, TCodeItems kinds, int& index) const;
  TTypeItem* FindTypeByName(StringView name, TCodeItems kinds = kAllKinds) const;

 private:
  friend class TTypeItem;
  void RegisterType(TTypeItem* type);
  void UnregisterType(TTypeItem* type);
  // Empties the registry and tells every type it is no longer registered.
  void ReleaseTypes();
  [[nodiscard]] bool FindTypeBy(StringView name, TCodeItems kinds, bool generic, int& index) const;

  TIntList anonymousMethodLines_;
  std::unique_ptr<TModuleDesignInfo> designInfo_;
  std::vector<std::unique_ptr<TDocItem>> docItems_;
  String fileName_;
  int32_t implLineNr_ = -1;
  int32_t intfLineNr_ = -1;
  TModuleType moduleType_ = mtNone;
  std::unique_ptr<TSourceRegion> rootRegion_;
  std::vector<TTypeItem*> types_;
  TTextStore textStore_;
};

// ---- sections -----------------------------------------------------------------------

class TModuleSectionItem : public TCodeItem {
  QOR_PERSISTENT_CLASS(TModuleSectionItem)

 public:
  TModuleSectionItem();

  TModuleSectionKind Section() const { return section_; }
  // Stores the section; public for msInterface, private otherwise; Name :=
  // the section keyword.
  void SetSection(TModuleSectionKind section);

  String GetDisplayText() const override { return String(ModuleSectionKeyword(section_)); }
  void AssignDeclaration(const TCodeItem& source) override;
  void GetPublishedValues(TPublishedValues& values) const override;

 private:
  TModuleSectionKind section_ = msInterface;
};

class TCodeSectionItem : public TCodeItem {
  QOR_PERSISTENT_CLASS(TCodeSectionItem)

 public:
  TCodeSectionItem();

  TCodeSectionKind SectionKind() const { return sectionKind_; }
  // Stores the kind and sets Name to the section keyword.
  void SetSectionKind(TCodeSectionKind kind);

  // The section keyword ("var", "class var", ...; empty for cskUndefined).
  String GetDeclaration() const override { return CodeSectionKeyword(sectionKind_); }
  String GetDisplayText() const override { return GetDeclaration(); }
  void AssignDeclaration(const TCodeItem& source) override;
  void GetPublishedValues(TPublishedValues& values) const override;

 private:
  TCodeSectionKind sectionKind_ = cskVar;
};

// ---- namespaces -------------------------------------------------------------------------

class TNameSpaceItem : public TCodeItem {
  QOR_PERSISTENT_CLASS(TNameSpaceItem)

 public:
  TNameSpaceItem();

  // "namespace %s;".
  String GetDeclaration() const override;
  // The validator's namespace-name check, then CheckUniqueName.
  void ValidateName(const String& oldName, const String& newName) const override;
  // When the names differ and the owner has a child named newName, asks
  // "namespace %s already exists. Accept anyway?" (warning, OK and Cancel);
  // any answer but OK ends the operation with the silent abort.
  void CheckUniqueName(const String& oldName, const String& newName) const override;
};

// ---- uses clauses -----------------------------------------------------------------------

class TUsesClause;

// A copy of the names or the paths of a uses clause's units, one a line
// (TUsesClause::Units and Paths).
class TUsesClauseTexts : public TStringList {
 public:
  TUsesClauseTexts(const TUsesClause& clause, bool paths);
};

class TUsesClause : public TCodeItem {
  QOR_PERSISTENT_CLASS(TUsesClause)

 public:
  TUsesClause();

  // Each unit has its "in" path (empty when none).
  void AddUnit(StringView name, StringView path = StringView());
  // For the parsers: room for count more units at once, and a unit whose
  // texts go to store, the clause's HoldingTextStore (copies of the
  // clause's own without one; see TItemText).
  void ReserveUnits(size_t count);
  void AddParsedUnit(StringView name, StringView path, TTextStore* store);
  bool Contains(StringView name) const;
  bool IndexOfUnit(StringView name, int& index) const;
  // Deletes the unit and its path; nothing when absent.
  void RemoveUnit(StringView name);
  int GetUnitCount() const { return static_cast<int>(units_.size()); }
  // EStringListError "List index out of bounds (%d)" outside the range.
  String GetUnit(int index) const { return String(Unit(index).name.View()); }
  String GetUnitPath(int index) const { return String(Unit(index).path.View()); }
  // Copies of the names and of the paths, in the units' order (read-only:
  // the clause changes through AddUnit and RemoveUnit).
  const TUsesClauseTexts Units() const { return TUsesClauseTexts(*this, false); }
  const TUsesClauseTexts Paths() const { return TUsesClauseTexts(*this, true); }

  String UsesList() const { return String(usesList_.View()); }
  StringView UsesListView() const { return usesList_.View(); }
  void SetUsesList(StringView text) { usesList_.SetOwn(text); }
  // For the parsers: the text goes to store, as for AddParsedUnit.
  void SetParsedUsesList(StringView text, TTextStore* store) { usesList_.Set(text, CheckedStore(store)); }
  bool HasDirective() const { return hasDirective_; }
  void SetHasDirective(bool on) { hasDirective_ = on; }
  bool ExternAlias() const { return externAlias_; }
  void SetExternAlias(bool on) { externAlias_ = on; }

  // The language's GetUsesDeclaration.
  String GetDeclaration() const override;
  // C#: the declaration; Pascal: "interface uses clause" when public,
  // "implementation uses clause" otherwise.
  String GetDisplayText() const override;
  void AssignDeclaration(const TCodeItem& source) override;
  // The base clear, then Units, Paths, UsesList and HasDirective (not
  // ExternAlias).
  void Clear() override;
  // Always true for C#; Pascal as the base rule.
  bool CanAddTo(const TCodeItem* newParent) const override;
  void GetPublishedValues(TPublishedValues& values) const override;
  // The base entries, then "Units", "UsesList" and "ModulePaths" (through
  // EscapeLineBreaks, each when not empty).
  void GetProperties(TDictionary& dictionary) const override;

  // Whether another uses clause among container's direct children contains
  // the clause's name (C#: its UsesList).
  static bool IsUnitUsedElsewhere(const TUsesClause& clause, const TCodeItem& container);

 protected:
  void LeaveTextStore() override;

 private:
  struct TUnit {
    TItemText name;
    TItemText path;
  };
  const TUnit& Unit(int index) const;

  bool externAlias_ = false;
  bool hasDirective_ = false;
  std::vector<TUnit> units_;
  TItemText usesList_;

  friend class TUsesClauseTexts;
};

// ---- messages ----------------------------------------------------------------------------

// How grave a parser message is; the lower, the graver.
enum class TMessageSeverity : uint8_t { Error = 0, Warning = 1, Hint = 2 };

struct TMessageDetails {
  // A parse can give many messages, and the model frees them all at once.
  QOR_POOLED_ALLOCATION
  String Category;
  int32_t Column = 0;
  int32_t Line = 0;
  String Text;
  TMessageSeverity Severity = TMessageSeverity::Error;
};

class TMessagesItem : public TCodeItem {
  QOR_PERSISTENT_CLASS(TMessagesItem)

 public:
  // Kind ckError, LineNr 0; normally created without parent.
  TMessagesItem();

  const String& Category() const { return category_; }
  void SetCategory(const String& category) {
    if (category != category_) category_ = category;
  }

  // Appends a message with an empty category; answers it so that the caller
  // can set one. By value: a caller's temporary text (a formatted message)
  // is taken over, not copied.
  TMessageDetails* AddMessage(String text, int line, int column, TMessageSeverity severity);
  // The same with the text "%s in line %d col %d" (text, line, column).
  TMessageDetails* AddMessageFmt(const String& text, int line, int column, TMessageSeverity severity);
  // The text of AddMessageFmt for the parts given, joined ("%s%s in line %d
  // col %d" for two), made with one allocation.
  static String PositionedText(std::initializer_list<StringView> parts, int line, int column);
  void ClearMessages() { messages_.clear(); }
  int GetMsgCount() const { return static_cast<int>(messages_.size()); }
  // EListError "List index out of bounds (%d)" outside the range.
  TMessageDetails* GetMessage(int index) const;
  // The gravest severity of all messages; Hint when there are none.
  TMessageSeverity GetWorstSeverity() const;
  // Every text followed by CR LF.
  String GetText() const;

  // The first child messages item of that category (ignoring case), or a new
  // one attached as a child.
  TMessagesItem* CategoryItem(const String& category);
  // Replaces the children by one messages item per category, sorted by
  // category ignoring case; each takes its messages in their order; messages
  // without a category stay here.
  void GroupByCategory();

  // From another messages item: its messages and Category (the code item
  // part is not copied). Otherwise the code item assignment.
  void Assign(const TPersistent& source) override;
  void GetPublishedValues(TPublishedValues& values) const override;
  // The base entries and "Messages" (GetText through EscapeLineBreaks).
  void GetProperties(TDictionary& dictionary) const override;

 private:
  String category_;
  std::vector<std::unique_ptr<TMessageDetails>> messages_;
};

// ---- small items -----------------------------------------------------------------------

class TQoTagData : public TCodeItem {
  QOR_PERSISTENT_CLASS(TQoTagData)

 public:
  TQoTagData() { SetKind(ckQoTag); }
};

class TCustomCodeItem : public TCodeItem {
  QOR_PERSISTENT_CLASS(TCustomCodeItem)

 public:
  TCustomCodeItem() { SetKind(ckCustom); }
};

}  // namespace qor
