// The rows of the explorer's members list: which code items of the item
// selected in the contents tree become rows of the display cache, in which
// order and with which indentation.
//
// What the builder reads from the explorer and the options is one explicit
// value, TMembersViewState (the explorer fills it for each fill). Views by
// the selected item's kind: a messages item (ckError) gives one row per
// message; the "Module Search" node the members of every type matching the
// search text; other containers the members list (rearrange mode 0), every
// movable child (1) or, for Pascal, the routine implementations by their
// line (2).
//
// The members list passes each direct child of the container through the
// filter chain: the search text (when the search panel shows one), the kind
// set (an accessor passes without it under ExclusiveAccessFilter when
// accessors are shown), the visibility set, a routine whose declaration is
// elsewhere (its declaration is listed instead), a child inside a region
// when regions are filtered, an accessor while accessors are hidden. The
// designer filter may change the kind and visibility sets before and the
// rows after. Then the rows are sorted by the options and each language
// adds its extra rows: Pascal the dispatch method below its event, local
// routines below their routine (depth first), the module's sections and
// uses clauses, a record's variant sections; C# the backing field (the
// field the property's links point at it, else the one its read access
// names) and the accessor methods (the property's own get and set, else the
// class's methods its accesses name) below their property. Which members
// are accessors comes from the property links (TMemberItem::PropRef), which
// the class refreshes first.
//
// MatchesSearchText: the search text occurs in the name (both upper-cased
// unless case-sensitive) at its first character, or anywhere with
// SubStrings.
//
// Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "codemodel/base/CodeModelTypes.h"
#include "codemodel/language/MemberSorting.h"
#include "explorer/filters/SearchText.h"
#include "explorer/views/DisplayCache.h"
#include "platform/rtl/classes/Classes.h"
#include "platform/rtl/text/String.h"

namespace qor {

class TCodeItem;
class TDesignerInterface;
class TModuleItem;

// Hides or marks members that the form designer manages. The base changes
// nothing; the designers' filters derive from it.
class TDesignerFilter {
 public:
  explicit TDesignerFilter(TDesignerInterface* designer) : designer_(designer) {}
  virtual ~TDesignerFilter() = default;
  TDesignerFilter(const TDesignerFilter&) = delete;
  TDesignerFilter& operator=(const TDesignerFilter&) = delete;

  virtual void BeginFilter(TCodeItems& kinds, TVisibilities& visibilities);
  // After the cache is filled: may remove or re-image rows.
  virtual void Prepare(TCodeItem& container, TDisplayCache& cache);
  TDesignerInterface* GetDesigner() const { return designer_; }

 private:
  TDesignerInterface* designer_;
};

// vcl: the designed class's designer can show non-visual components.
using TDesignerFilterFactory = std::function<std::unique_ptr<TDesignerFilter>(bool vcl, TDesignerInterface* designer)>;

// What the builder reads of the explorer and the options.
struct TMembersViewState {
  TModuleItem* Module = nullptr;
  // The kind of the selected tree item and, for ckCustom, its custom kind.
  TCodeItemKind ViewKind = ckClass;
  uint8_t CustomKind = 0;
  int RearrangeMode = 0;  // 0 off, 1 rearrange, 2 rearrange implementations
  TCodeItems ClassMemFilter;
  bool ShowTypes = false;
  bool ShowUnhandledTypes = false;
  bool ShowContainers = false;
  bool ShowLocalProcs = false;
  bool ShowAccessors = false;         // "Show Property Accessors" checked
  bool RegionsActionVisible = false;  // "Show Members in Regions" visible
  bool ShowMembersInRegions = true;   // ... and checked
  bool SearchPanelVisible = false;
  String SearchText;
  int DesignedClassKind = 0;  // of the selected class: 0 none, 1 non-visual, 2 visual root
  TVisibilities Visibilities = kAllVisibilities;
  // The kinds the module editor cannot move (rearrange mode).
  TCodeItems UnmovableKinds;
  TDesignerInterface* Designer = nullptr;
  TDesignerFilterFactory DesignerFilters;  // nullptr: the base filter

  // Options.
  bool ExclusiveAccessFilter = false;
  TMemberOrder DetailsSortMode = moCode;
  TDetailsSortOptions MemberSortOptions;
  bool FavoritesToTop = true;
  String EventDispatchPrefix;  // the Pascal preference
  TMemberSearchOptions Search;
};

class TMembersViewBuilder {
 public:
  TMembersViewBuilder(const TMembersViewState& state, TCodeItem& container, TDisplayCache& cache);
  virtual ~TMembersViewBuilder() = default;
  TMembersViewBuilder(const TMembersViewBuilder&) = delete;
  TMembersViewBuilder& operator=(const TMembersViewBuilder&) = delete;

  void Build();
  virtual TCodeItems GetMemberFilter() const = 0;
  bool MatchesSearchText(const String& name) const;

 protected:
  virtual void AddExtraItems() = 0;
  virtual void BuildRearrangeImplementations() {}
  void BuildMessages();
  void BuildModuleSearch();
  void BuildMembers();
  void BuildRearrange();

  TDisplayCache& cache_;
  const TMembersViewState& state_;
  TCodeItems kinds_;
  TCodeItem& container_;
  String searchText_;
  bool showAccessors_ = false;
  TVisibilities visibilities_;
};

class TPascalMembersViewBuilder : public TMembersViewBuilder {
 public:
  TPascalMembersViewBuilder(const TMembersViewState& state, TCodeItem& container, TDisplayCache& cache);
  TCodeItems GetMemberFilter() const override;
  const TStringList& DispatchPrefixes() const { return prefixes_; }

 protected:
  void AddExtraItems() override;
  void BuildRearrangeImplementations() override;

 private:
  void GroupDispatchMethods();
  // Inserts the local routines of routine after index; the next index.
  int InsertLocalRoutines(TCodeItem& routine, int index);
  TStringList prefixes_;
};

class TCSharpMembersViewBuilder : public TMembersViewBuilder {
 public:
  using TMembersViewBuilder::TMembersViewBuilder;
  TCodeItems GetMemberFilter() const override;

 protected:
  void AddExtraItems() override;
};

// The builder of the module's language (C#, else Pascal).
std::unique_ptr<TMembersViewBuilder> CreateMembersViewBuilder(const TMembersViewState& state, TCodeItem& container,
                                                              TDisplayCache& cache);

}  // namespace qor
