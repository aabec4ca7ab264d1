/*
 * Fills a display cache with the rows of the members view for one container. Build picks a routine
 * by view kind and rearrange mode; the ordinary one filters the container's children, sorts them
 * and then lets the language's subclass add or move rows. The subclasses supply the kind filter
 * and those extra rows, and they read kinds_, visibilities_ and showAccessors_, which the ordinary
 * routine sets beforehand. Extra rows are placed by index, so they have to come after the sort.
 */
#include "explorer/views/MembersViewBuilder.h"

#include <unordered_map>
#include <vector>

#include "codemodel/language/SourceLanguage.h"
#include "codemodel/model/items/ClassItems.h"
#include "codemodel/model/items/CodeItem.h"
#include "codemodel/model/items/MemberItems.h"
#include "codemodel/model/items/ModuleItem.h"
#include "editing/views/EditorInterfaces.h"
#include "explorer/views/ClassTreeBuilder.h"
#include "platform/rtl/system/Sort.h"
#include "platform/rtl/system/SysUtils.h"
#include "platform/rtl/text/Unicode.h"

namespace qor {

namespace {

// The delegate kinds and enumerations.
constexpr TCodeItems kTypeKinds = kProceduralTypeKinds | TCodeItems{ckEnum};
// These kinds join the C# filter whatever the settings say, whereas kTypeKinds depends on
// ShowTypes.
constexpr TCodeItems kCSharpExtraKinds =
    kProceduralTypeKinds |
    TCodeItems{ckModuleSection, ckUses, ckEnumValue, ckUnhandledType, ckProcedure, ckVariantSection};

// True for a routine that refers to a separate declaration. Callers skip it, so a routine with
// both parts is represented by its declaration.
bool IsDetachedRoutine(const TCodeItem* item) {
  const auto* proc = dynamic_cast<const TProcData*>(item);
  return proc != nullptr && proc->DeclRef() != nullptr;
}

// Depends on current property links, which BuildMembers refreshes for a class before its loop.
bool IsAccessor(const TCodeItem* item) {
  if (item->Kind() != ckField && item->Kind() != ckMethod) return false;
  const auto* member = dynamic_cast<const TMemberItem*>(item);
  return member != nullptr && member->HasPropertyLink();
}

}  // namespace

// ---- designer filter ------------------------------------------------------------------

void TDesignerFilter::BeginFilter(TCodeItems&, TVisibilities&) {}
// Both hooks do nothing by default, so BuildMembers can use a filter without asking whether a
// special one was supplied.
void TDesignerFilter::Prepare(TCodeItem&, TDisplayCache&) {}

// ---- the builder ------------------------------------------------------------------------

TMembersViewBuilder::TMembersViewBuilder(const TMembersViewState& state, TCodeItem& container, TDisplayCache& cache)
    : cache_(cache), state_(state), container_(container), visibilities_(state.Visibilities) {}

// The qor:: qualifier is needed because this method hides the free function of the same name.
// searchText_ must already have gone through PrepareSearchText.
bool TMembersViewBuilder::MatchesSearchText(const String& name) const {
  return qor::MatchesSearchText(name, searchText_, state_.Search);
}

// The order of the tests matters: message and custom views are chosen before RearrangeMode is
// looked at. A custom view other than the module search adds no rows.
void TMembersViewBuilder::Build() {
  if (state_.Module != nullptr) cache_.LanguageKind = state_.Module->GetLanguageKind();
  if (state_.ViewKind == ckError) {
    BuildMessages();
  } else if (state_.ViewKind == ckCustom) {
    if (state_.CustomKind == kCustomModuleSearch) BuildModuleSearch();
  } else if (state_.RearrangeMode == 1) {
    BuildRearrange();
  } else if (state_.RearrangeMode == 2) {
    BuildRearrangeImplementations();
  } else {
    BuildMembers();
  }
}

void TMembersViewBuilder::BuildMessages() {
  auto* messages = dynamic_cast<TMessagesItem*>(&container_);
  if (messages == nullptr) return;
  for (int i = 0; i < messages->GetMsgCount(); ++i) {
    const TMessageDetails* message = messages->GetMessage(i);
    // A message has no code item behind it, so the row gets a null item and carries the text
    // itself.
    TCacheItem& row = cache_.AddItem(nullptr);
    // The severity's number is used as an offset from the error image, so the severities and their
    // images must stay in the same order.
    row.KindImage = tree_image::kMessagesError + static_cast<int>(message->Severity);
    row.VisibilityImage = row.KindImage;
    row.Caption = message->Text;
    row.Name = message->Text;
  }
}

void TMembersViewBuilder::BuildMembers() {
  const bool regionFilter = state_.RegionsActionVisible && !state_.ShowMembersInRegions;
  showAccessors_ = state_.ShowAccessors;
  visibilities_ = state_.Visibilities;
  // Kinds and visibilities are members rather than locals because the designer filter may change
  // them by reference and AddExtraItems later reads the kinds that resulted.
  kinds_ = GetMemberFilter();

  auto* cls = dynamic_cast<TClassItem*>(&container_);
  const bool designed = cls != nullptr && state_.DesignedClassKind != 0;
  std::unique_ptr<TDesignerFilter> filter;
  const bool vcl = designed && state_.Designer != nullptr && state_.Designer->CanShowNonVisual();
  if (state_.DesignerFilters) filter = state_.DesignerFilters(vcl, state_.Designer);
  // Covers both an unset factory and one that returned null, so filter is never null from here on.
  if (filter == nullptr) filter = std::make_unique<TDesignerFilter>(state_.Designer);
  if (designed) filter->BeginFilter(kinds_, visibilities_);
  // IsAccessor reads these links in the loop below, so they have to be refreshed first.
  if (cls != nullptr) cls->UpdatePropertyLinks();

  searchText_ = PrepareSearchText(state_.SearchText, state_.Search);
  // Text left in a hidden search panel does not filter the rows.
  const bool searching = state_.SearchPanelVisible && !state_.SearchText.empty();
  for (int i = 0; i < container_.GetChildCount(); ++i) {
    TCodeItem* child = container_.GetChild(i);
    if (searching && !MatchesSearchText(String(child->Name()))) continue;
    const bool accessor = IsAccessor(child);
    // With the exclusive access filter on and accessors shown, an accessor passes even if its kind
    // is filtered out. If ckField is missing from kinds_, a field linked to a property is still
    // listed while an unlinked one is dropped.
    if (!(state_.ExclusiveAccessFilter && accessor && showAccessors_) && !kinds_.Contains(child->Kind())) continue;
    if (!visibilities_.Contains(child->Visibility())) continue;
    if (IsDetachedRoutine(child)) continue;
    if (regionFilter && state_.Module != nullptr && IsItemInRegion(*state_.Module, *child)) continue;
    if (accessor && !showAccessors_) continue;
    cache_.AddItem(child);
  }
  // Runs ahead of the sort, so a sort that follows also covers whatever the filter did to the
  // rows.
  if (designed) filter->Prepare(container_, cache_);

  cache_.SetSortMode(state_.DetailsSortMode);
  cache_.SortOptions = state_.MemberSortOptions;
  cache_.FavoritesFirst = state_.FavoritesToTop;
  cache_.ReverseVisibility = state_.ViewKind == ckModule && cache_.LanguageKind != TSourceLanguageKind::lanCSharp;
  if (state_.DetailsSortMode != moCode) cache_.Sort();
  // Has to follow the sort, which could otherwise separate the inserted child rows from their
  // parents.
  AddExtraItems();
}

// Applies no search, visibility or region filter and no sort: the rows keep the container's child
// order, without unmovable kinds and detached routines.
void TMembersViewBuilder::BuildRearrange() {
  for (int i = 0; i < container_.GetChildCount(); ++i) {
    TCodeItem* child = container_.GetChild(i);
    if (state_.UnmovableKinds.Contains(child->Kind()) || IsDetachedRoutine(child)) continue;
    cache_.AddItem(child);
  }
}

void TMembersViewBuilder::BuildModuleSearch() {
  searchText_ = PrepareSearchText(state_.SearchText, state_.Search);
  TModuleItem* module = state_.Module;
  if (module == nullptr) return;
  std::vector<TCodeItem*> containers;
  for (TTypeItem* type : module->Types())
    if (IsClassLikeKind(type->Kind())) containers.push_back(type);
  // Outside C# the module itself is the last container, so routines that belong to no class are
  // searched too.
  if (module->GetLanguageKind() != TSourceLanguageKind::lanCSharp) containers.push_back(module);

  TCodeItems kinds = state_.ClassMemFilter;
  // Procedures have no setting of their own here and follow the one for methods.
  if (kinds.Contains(ckMethod)) kinds.Include(ckProcedure);
  if (state_.ShowTypes) kinds |= kTypeKinds;
  if (state_.ShowUnhandledTypes) kinds.Include(ckUnhandledType);
  kinds_ = kinds;
  visibilities_ = state_.Visibilities;
  // Unlike in BuildMembers, the search text counts whether or not the search panel is visible.
  const bool searching = !searchText_.empty();

  for (TCodeItem* container : containers) {
    TCodeItem::TCodeItemList children;
    container->GetItems(children, kinds, false);
    // Sorting is done within each container; the containers themselves keep the order of the
    // module's type list.
    SafeSort(children, [](TCodeItem* a, TCodeItem* b) { return CompareByName(a, b); });
    bool shown = false;
    // With ShowContainers a container that matches, or any container when nothing is searched,
    // gets a row even if none of its children do.
    if (state_.ShowContainers && (!searching || MatchesSearchText(String(container->Name())))) {
      cache_.AddItem(container);
      shown = true;
    }
    for (TCodeItem* child : children) {
      if (!visibilities_.Contains(child->Visibility())) continue;
      if (searching && !MatchesSearchText(String(child->Name()))) continue;
      if (IsDetachedRoutine(child)) continue;
      // Otherwise the container is added just before its first child that passes. If TFoo does not
      // match but two of its methods do, the rows are TFoo and then both methods, with TFoo listed
      // once.
      if (!shown) {
        cache_.AddItem(container);
        shown = true;
      }
      TCacheItem& row = cache_.AddItem(child);
      row.IsChild = true;
      if (child->Kind() == ckProcedure) row.KindImage = 28;
    }
  }
}

std::unique_ptr<TMembersViewBuilder> CreateMembersViewBuilder(const TMembersViewState& state, TCodeItem& container,
                                                              TDisplayCache& cache) {
  // A missing module is handled like any language other than C# and gets the Pascal builder.
  if (state.Module != nullptr && state.Module->GetLanguageKind() == TSourceLanguageKind::lanCSharp)
    return std::make_unique<TCSharpMembersViewBuilder>(state, container, cache);
  return std::make_unique<TPascalMembersViewBuilder>(state, container, cache);
}

// ---- Pascal -------------------------------------------------------------------------------

TPascalMembersViewBuilder::TPascalMembersViewBuilder(const TMembersViewState& state, TCodeItem& container,
                                                     TDisplayCache& cache)
    : TMembersViewBuilder(state, container, cache) {
  // GroupDispatchMethods tries the prefixes in this order. A configured "Fire" gives "Fire", ""
  // and "Do"; a configured "Do" gives "Do" and ""; an empty one gives "" and "Do".
  const String& prefix = state.EventDispatchPrefix;
  prefixes_.Add(prefix);
  if (!prefix.empty()) prefixes_.Add(String());
  if (prefix != u"Do") prefixes_.Add(u"Do");
}

TCodeItems TPascalMembersViewBuilder::GetMemberFilter() const {
  // For a module the class member filter is ignored and procedures are the starting set.
  TCodeItems kinds = container_.Kind() == ckModule ? TCodeItems{ckProcedure} : state_.ClassMemFilter;
  if (state_.ShowTypes) kinds |= kTypeKinds;
  if (state_.ShowUnhandledTypes) kinds.Include(ckUnhandledType);
  if (state_.ShowContainers) kinds |= kContainerKinds;
  return kinds;
}

void TPascalMembersViewBuilder::AddExtraItems() {
  // Grouping comes before the local routines are inserted, because it moves a single row and would
  // leave a method's local routines behind.
  if (cache_.SortMode() != moCode && state_.MemberSortOptions.Contains(dsoGroupDispatchMethods) &&
      kinds_.Contains(ckEvent) && kinds_.Contains(ckMethod))
    GroupDispatchMethods();
  if (state_.ShowLocalProcs && (kinds_.Contains(ckMethod) || kinds_.Contains(ckProcedure))) {
    // Goes backwards so that rows inserted after i do not shift the rows still to be visited.
    for (int i = cache_.Count() - 1; i >= 0; --i) {
      TCodeItem* item = cache_.GetCodeItem(i);
      if (item == nullptr || (item->Kind() != ckProcedure && item->Kind() != ckMethod)) continue;
      const auto* routine = dynamic_cast<const TProcItem*>(item);
      if (routine == nullptr) continue;
      TCodeItem* body = routine->ImplRef();
      // A procedure without a separate implementation is its own body; a method without one has no
      // body to look into.
      if (body == nullptr && item->Kind() == ckProcedure) body = item;
      if (body != nullptr) InsertLocalRoutines(*body, i + 1);
    }
  }
  // The tail rows are appended last in child order and pass none of the search, visibility or
  // region tests.
  TCodeItems tail;
  if (state_.ViewKind == ckModule) tail = TCodeItems{ckModuleSection, ckUses};
  if (state_.ViewKind == ckRecord) tail = TCodeItems{ckVariantSection};
  if (tail.Empty()) return;
  for (int i = 0; i < container_.GetChildCount(); ++i)
    if (tail.Contains(container_.GetChild(i)->Kind())) cache_.AddItem(container_.GetChild(i));
}

// Inserts nested routines depth first and returns the index after the last inserted row, so the
// caller can continue there. If A holds A1 and is followed by B, a start at 5 puts A at 5, A1 at 6
// and B at 7.
int TPascalMembersViewBuilder::InsertLocalRoutines(TCodeItem& routine, int index) {
  for (int i = 0; i < routine.GetChildCount(); ++i) {
    TCodeItem* child = routine.GetChild(i);
    if (child->Kind() != ckProcedure) continue;
    cache_.InsertItem(index++, child);
    index = InsertLocalRoutines(*child, index);
  }
  return index;
}

// Moves the row of an event's dispatching method directly below the event's row. Both must already
// have rows, so a method that the filters removed is not brought back.
void TPascalMembersViewBuilder::GroupDispatchMethods() {
  // The first method of each name that can dispatch an event, by the name
  // as the language's case rule compares it.
  const TSourceLanguage* language = container_.GetLanguage();
  const bool caseSensitive = language != nullptr && language->IsCaseSensitive();
  // Takes the name by value because it folds the characters in place. Without a known language the
  // comparison ignores case.
  auto key = [caseSensitive](String name) {
    if (!caseSensitive)
      for (Char& c : name) c = FoldCase(c);
    return name;
  };
  std::unordered_map<String, TCodeItem*> methods;
  for (int m = 0; m < container_.GetChildCount(); ++m) {
    auto* method = dynamic_cast<TProcItem*>(container_.GetChild(m));
    if (method == nullptr || method->Kind() != ckMethod) continue;
    const TMethodKind kind = method->MethodKind();
    if (kind == mkProcedure || kind == mkFunction || kind == mkMethod)
      methods.emplace(key(String(method->Name())), method);
  }
  if (methods.empty()) return;
  for (int e = 0; e < container_.GetChildCount(); ++e) {
    auto* event = dynamic_cast<TPropertyItem*>(container_.GetChild(e));
    if (event == nullptr || event->Kind() != ckEvent) continue;
    int eventRow = 0;
    if (!cache_.IndexOfItem(event, eventRow)) continue;
    if (event->Directives().Contains(prOverride)) continue;
    String name = String(event->Name());
    // OnClick becomes Click, which the prefix "Do" then turns into DoClick for the lookup. A name
    // that does not start with "On" is used whole.
    if (name.size() >= 2 && name[0] == u'O' && name[1] == u'n') name.erase(0, 2);
    TCodeItem* dispatch = nullptr;
    for (int p = 0; p < prefixes_.Count() && dispatch == nullptr; ++p) {
      const auto found = methods.find(key(prefixes_.Get(p) + name));
      if (found != methods.end()) dispatch = found->second;
    }
    int methodRow = 0;
    if (dispatch == nullptr || !cache_.IndexOfItem(dispatch, methodRow)) continue;
    cache_.Delete(methodRow);
    // Deleting a row above the event moves the event up by one. With the method at 2 and the event
    // at 5, the event ends at 4 and the method returns at 5; with the method at 7, the event stays
    // and the method goes to 6.
    if (methodRow < eventRow) --eventRow;
    cache_.InsertItem(eventRow + 1, dispatch).IsChild = true;
  }
}

void TPascalMembersViewBuilder::BuildRearrangeImplementations() {
  std::vector<TCodeItem*> list;
  for (int i = 0; i < container_.GetChildCount(); ++i) {
    TCodeItem* child = container_.GetChild(i);
    const auto* routine = dynamic_cast<const TProcItem*>(child);
    if (routine == nullptr) continue;
    // A procedure that is not public may lack an ImplRef and counts as its own implementation. A
    // public procedure or a method is listed only if it has one.
    if (child->Kind() == ckProcedure && routine->DeclRef() == nullptr &&
        (!child->GetIsPublic() || routine->ImplRef() != nullptr))
      list.push_back(child);
    else if (child->Kind() == ckMethod && routine->ImplRef() != nullptr)
      list.push_back(child);
  }
  auto line = [](const TCodeItem* item) {
    // The list holds only items that passed the TProcItem cast above, so this cast cannot give
    // null.
    const TProcItem* impl = dynamic_cast<const TProcItem*>(item)->ImplRef();
    return impl != nullptr ? impl->LineNr() : item->LineNr();
  };
  SafeSort(list, [&line](const TCodeItem* a, const TCodeItem* b) { return line(a) - line(b); });
  for (TCodeItem* item : list) cache_.AddItem(item);
}

// ---- C# -------------------------------------------------------------------------------------

TCodeItems TCSharpMembersViewBuilder::GetMemberFilter() const {
  TCodeItems kinds = state_.ClassMemFilter | kCSharpExtraKinds;
  if (state_.ShowContainers) kinds |= kContainerKinds;
  return kinds;
}

// Puts a property's backing field and accessor methods below its row. The field needs a sorted
// view with dsoGroupCSFields, while the methods are added in either case.
void TCSharpMembersViewBuilder::AddExtraItems() {
  if (!showAccessors_) return;
  const bool grouping = cache_.SortMode() != moCode && state_.MemberSortOptions.Contains(dsoGroupCSFields);
  // The backing field of a property: the field its links point at it, else
  // the field its read access names.
  const auto backingField = [this](const TPropertyItem& property) -> TCodeItem* {
    for (int i = 0; i < container_.GetChildCount(); ++i) {
      auto* field = dynamic_cast<TMemberItem*>(container_.GetChild(i));
      if (field != nullptr && field->Kind() == ckField && field->PropRef() == &property) return field;
    }
    return property.ReadSpecView().empty() ? nullptr
                                           : container_.FindChild(property.ReadSpecView(), TCodeItems{ckField});
  };
  // An accessor method: the property's own (get, set, add, remove), else
  // the class's method of that name.
  const auto accessorMethod = [this](const TPropertyItem& property, StringView spec) -> TCodeItem* {
    if (TCodeItem* own = property.FindChild(spec, TCodeItems{ckMethod})) return own;
    return container_.FindChild(spec, TCodeItems{ckMethod});
  };
  // Going backwards keeps the lower indexes valid. Rows inserted under a property lie above i and
  // are not visited again, so a field placed there is not deleted by the field branch.
  for (int i = cache_.Count() - 1; i >= 0; --i) {
    TCodeItem* item = cache_.GetCodeItem(i);
    if (item == nullptr) continue;
    if (item->Kind() == ckField) {
      if (grouping && IsAccessor(item)) cache_.Delete(i);
      continue;
    }
    auto* property = dynamic_cast<TPropertyItem*>(item);
    if (property == nullptr) continue;
    int at = i + 1;
    if (grouping) {
      TCodeItem* field = backingField(*property);
      // Without the exclusive access filter the field must pass the same visibility and kind
      // filters as an ordinary row.
      if (field != nullptr &&
          (state_.ExclusiveAccessFilter || (visibilities_.Contains(field->Visibility()) && kinds_.Contains(ckField))))
        cache_.InsertItem(at++, field).IsChild = true;
    }
    // The index advances with each insertion, so a property at row 3 with a field and two
    // accessors gets them at 4, 5 and 6, reader before writer.
    for (const StringView spec : {property->ReadSpecView(), property->WriteSpecView()}) {
      if (spec.empty()) continue;
      TCodeItem* method = accessorMethod(*property, spec);
      if (method == nullptr) continue;
      TCacheItem& row = cache_.InsertItem(at++, method);
      row.IsChild = true;
      row.KindImage = -1;
      if (method->Visibility() == scDefault) row.VisibilityImage = -1;
      row.Caption = method->Name();
    }
  }
}

}  // namespace qor
