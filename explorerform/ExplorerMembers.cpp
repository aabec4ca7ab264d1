/*
 * Fills, paints and serves the details list, which shows the members of the node selected in the
 * contents tree. ShowMembers has a builder fill displayCache_ and gives the list only a row count;
 * the data, drawing, search, tip and edit handlers then look rows up in that cache by index, after
 * checking the index against its count. The view kind and sub kind decide which actions, icon
 * columns and visibility choices apply. Many handlers return at once while DetailsUpdating holds,
 * so changes the code itself makes to the list are not taken for user input. A selection is
 * carried over a refill as item pointers that are matched against the new rows.
 */
#include "explorerform/ExplorerMembers.h"

#include <algorithm>

#include "codemodel/language/LanguageInterfaces.h"
#include "codemodel/language/Preferences.h"
#include "codemodel/language/SourceLanguage.h"
#include "codemodel/model/items/ClassItems.h"
#include "codemodel/model/items/MemberItems.h"
#include "codemodel/model/items/ModuleItem.h"
#include "editing/core/ModuleEditor.h"
#include "editing/views/EditorInterfaces.h"
#include "explorer/filters/VisibilityFilter.h"
#include "explorer/navigation/NavigationHistory.h"
#include "explorer/views/MembersViewBuilder.h"
#include "explorerform/ExplorerControls.h"
#include "explorerform/ExplorerFilters.h"
#include "explorerform/ExplorerForm.h"
#include "explorerform/ExplorerViewOrder.h"
#include "foundation/core/QoExceptions.h"
#include "foundation/core/Timers.h"
#include "ide/events/DesignerFilters.h"
#include "ide/trackers/ModuleLink.h"
#include "platform/rtl/system/SysUtils.h"
#include "platform/ui/controls/Keyboard.h"

namespace qor {

namespace {

// The kind image of a local routine and the favorite overlay.
constexpr int kLocalProcImage = 30;
constexpr int kFavoriteOverlayImage = 72;

// Designer capabilities: renaming components and event handlers.
constexpr int kCapabilityRenameComponent = 8;
constexpr int kCapabilityRenameEventHandler = 16;

// The kinds that a selection of the module search view counts in mode 1.
bool IsSearchMemberKind(TCodeItemKind kind) {
  // The last test is a range over the enum order, so a kind placed between ckField and ckResClause
  // counts without being named here.
  return kind == ckDelegate || kind == ckFunctionPointer || kind == ckMethodReference || kind == ckUnhandledType ||
         kind == ckProcedure || (kind >= ckField && kind <= ckResClause);
}

// The kinds whose rows are never renamed in place.
bool IsUnrenamableKind(TCodeItemKind kind) {
  // A kind missing here passes only this test; DetailsListEditing still asks the module editor
  // before it allows the edit.
  switch (kind) {
    case ckNone:
    case ckError:
    case ckCustom:
    case ckModule:
    case ckModuleSection:
    case ckUses:
    case ckQoTag:
    case ckVar:
    case ckVisibility:
    case ckVariantSection: return true;
    default: return false;
  }
}

// Takes a bit position, not a mask: with set 5 (binary 101), bits 0 and 2 are on and bit 1 is off.
bool HasOption(TOptionSet set, int bit) { return ((set >> bit) & 1) != 0; }

// Only the text is upper-cased here. The caller upper-cases the prefix once, which spares the
// search loop from doing it for each row; an empty prefix matches every text.
bool StartsWithText(const String& text, const String& upperPrefix) {
  return AnsiUpperCase(text).starts_with(upperPrefix);
}

}  // namespace

TListView& TExplorerMembers::List() const { return *form_.Controls().DetailsList; }

void TExplorerMembers::RestoreDetailsPopup() {
  TPopupMenu* popup = form_.Controls().DetailsPopup;
  if (detailsListPopup_ != popup) detailsListPopup_ = popup;
}

// ---- creation ----------------------------------------------------------------------------

void TExplorerMembers::CreateMemberActions() {
  TActionList* details = form_.DetailsActions();
  struct TSpec {
    const Char* name;
    const Char* caption;
  };
  // The names are keys: SetViewKind and UpdateDetailsActions look actions up by these strings.
  // SetActionVisible and SetActionEnabled skip a name that is not found, so an entry renamed only
  // here would stop following the view without any error.
  static constexpr TSpec kActions[] = {
      {u"AddProcAction", u"Add Procedure"},
      {u"AddFieldAction", u"Add Field"},
      {u"AddMethodAction", u"Add Method"},
      {u"AddPropertyAction", u"Add Property"},
      {u"AddIndexerAction", u"Add Indexer"},
      {u"AddEventAction", u"Add Event"},
      {u"AddResClauseAction", u"Add Method Res. clause"},
      {u"AddOperatorsAction", u"Add Operators"},
      {u"EditMemberAction", u"Edit"},
      {u"RenameMemberAction", u"Rename"},
      {u"SelectCodeAction", u"Select Code"},
  };
  for (const TSpec& spec : kActions) {
    // An action that already exists is left alone, so a second call adds no duplicates.
    if (form_.FindAction(spec.name) == nullptr) AddExplorerAction(details, spec.name, spec.caption);
  }
}

// ---- filling -----------------------------------------------------------------------------

void TExplorerMembers::ShowMembers() {
  TQorModuleLink* const link = form_.ModuleLink();
  // A refill asked for during an update is dropped, not queued.
  if (DetailsUpdating()) return;
  // Counts fills that were begun; one that throws further down is counted too.
  ++membersBuilt_;
  BeginDetailsUpdate();
  try {
    if (List().IsEditing()) List().CancelEdit();
    // The count goes to 0 before the cache is cleared, so the list has no rows to ask for while
    // the cache is empty.
    List().SetItemCount(0);
    displayCache_.Clear();
    displayCache_.SetSortMode(moCode);
    TCodeItem* item = TContentsTree::NodeItem(form_.Controls().ContentsTree->Selected());
    // Without a node, a link or a bound module the list ends up empty, with view kind ckNone and
    // designer kind 0.
    if (item != nullptr && link != nullptr && link->BoundModule() != nullptr) {
      const auto* custom = dynamic_cast<const TQorCustomItem*>(item);
      // Must come before the state is filled: the state reads viewKind_ and viewSubKind_, and this
      // call may also change what the visibility filter allows.
      SetViewKind(item->Kind(), custom != nullptr ? custom->CustomKind() : 0);
      TDesignerInterface* designer = form_.Designer();
      // Paired with one ReleaseDesigner on each way out of the inner try block: in its catch when
      // something throws, or just after it.
      if (designer != nullptr) designer->AttachDesigner();
      try {
        // An item that is a class item and a reference item as well does not count as a class
        // here, so its designer kind is 0.
        const bool isClass =
            dynamic_cast<TClassItem*>(item) != nullptr && dynamic_cast<TExplorerReferenceItem*>(item) == nullptr;
        // Stored in the filters first, because the state and the switches below both read it back
        // through DesignerClassKind.
        form_.Filters().SetDesignerClassKind(
            isClass && designer != nullptr ? designer->DesignedClassKind(String(item->Name())) : 0);
        const TRavonOptions& options = RavonOptions();
        const TExplorerFilters& filters = form_.Filters();
        TMembersViewState state;
        state.Module = link->GetModuleItem();
        state.ViewKind = viewKind_;
        state.CustomKind = viewSubKind_;
        state.RearrangeMode = form_.ViewOrder().RearrangeMode();
        state.ClassMemFilter = filters.ClassMemFilter();
        state.ShowTypes = filters.ShowTypes();
        state.ShowUnhandledTypes = filters.ShowUnhandledTypes();
        state.ShowContainers = filters.ShowContainers();
        state.ShowLocalProcs = filters.ShowLocalProcs();
        // The filters hold this choice and the one for regions as "hide", the state holds them as
        // "show", hence the negations.
        state.ShowAccessors = !filters.HideAccessors();
        state.ShowMembersInRegions = !filters.HideRegions();
        state.DesignedClassKind = filters.DesignerClassKind();
        state.Visibilities = filters.VisibilityFilterSet();
        state.Designer = designer;
        TDesignerFilterSwitches switches;
        switches.HideComponents = filters.HideComponents();
        switches.HideControls = filters.HideControls();
        switches.HideEventHandlers = filters.HideEventHandlers();
        switches.SplitControls = options.SplitControls();
        switches.SplitEventHandlers = options.SplitEventHandlers();
        switches.SplitOnCreateHandler = options.SplitOnCreateHandler();
        switches.DesignedClassKind = filters.DesignerClassKind();
        // Captures a copy of the switches, so the stored function does not depend on the local
        // variable.
        state.DesignerFilters = [switches](bool vcl, TDesignerInterface* filtered) {
          return CreateDesignerFilter(vcl, filtered, switches);
        };
        state.ExclusiveAccessFilter = options.ExclusiveAccessFilter();
        state.DetailsSortMode = options.DetailsSortMode();
        // The grouping of the list's order: accessors below their property,
        // C# state fields, events with their dispatch methods.
        state.MemberSortOptions =
            TDetailsSortOptions::FromBits(static_cast<TDetailsSortOptions::BitsType>(options.MemberSortOptions()));
        // Taken from the Pascal preferences whatever the language of the module is.
        state.EventDispatchPrefix = LanguagePreferences(TSourceLanguageKind::lanPascal).EventDispatchPrefix();
        state.FavoritesToTop = options.FavoritesToTop();
        displayCache_.LanguageKind = state.Module->GetLanguageKind();
        auto builder = CreateMembersViewBuilder(state, *item, displayCache_);
        builder->Build();
      } catch (...) {
        if (designer != nullptr) designer->ReleaseDesigner();
        throw;
      }
      if (designer != nullptr) designer->ReleaseDesigner();
    } else {
      SetViewKind(ckNone, 0);
      form_.Filters().SetDesignerClassKind(0);
    }
    // The rows must exist before the selection is restored: RestoreMemberSelection goes no further
    // than the smaller of the list's count and the cache's count, so with a count of 0 it would
    // select nothing.
    List().SetItemCount(displayCache_.Count());
    if (pendingSelection_) RestoreMemberSelection();
  } catch (...) {
    // What the builder filled so far stays listed; no row is beyond it.
    List().SetItemCount(displayCache_.Count());
    // Dropped so that a later fill does not match its rows against the pointers remembered for
    // this one.
    pendingSelection_.reset();
    EndDetailsUpdate();
    throw;
  }
  EndDetailsUpdate();
  // Needed even when SetViewKind returned early, since the focused row can differ while the view
  // kind stays the same.
  UpdateDetailsActions();
  form_.Controls().EntityInsightTimer->SetEnabled(true);
}

void TExplorerMembers::SetActionVisible(const Char* name, bool visible) {
  if (TCustomAction* action = form_.FindAction(name)) action->SetVisible(visible);
}

void TExplorerMembers::SetActionEnabled(const Char* name, bool enabled) {
  if (TCustomAction* action = form_.FindAction(name)) action->SetEnabled(enabled);
}

void TExplorerMembers::SetViewKind(TCodeItemKind kind, std::uint8_t subKind) {
  TSourceLanguage* const language = form_.CurrentLanguage();
  TVisibilityFilterController* const visibilityFilter = form_.Filters().VisibilityFilter();
  if (kind == viewKind_ && subKind == viewSubKind_) return;
  // Both fields are set before the rest, because ViewIsModuleSearch, ViewHasVisibility and
  // UpdateIconColumns below read them and not the parameters.
  viewKind_ = kind;
  viewSubKind_ = subKind;
  const std::shared_ptr<TClassifierKind> classifier =
      language != nullptr ? language->ClassifierOfItemKind(kind) : nullptr;
  if (visibilityFilter != nullptr && language != nullptr) {
    // Rows of the module search can belong to different classifiers, so it offers all visibilities
    // of the language instead of those of one classifier.
    if (ViewIsModuleSearch()) {
      visibilityFilter->SetEnabled(true);
      visibilityFilter->SetAllowed(language->GetVisibilities());
    } else {
      // True only if the classifier of the new viewKind_ exists, which is the one looked up above,
      // so it can be dereferenced below.
      const bool sections = ViewHasVisibility();
      visibilityFilter->SetEnabled(sections);
      // A view without sections keeps the offer it had (the filter is off).
      if (sections) visibilityFilter->SetAllowed(classifier->GetVisibilities());
    }
  }
  // Without a classifier the set is empty, which hides all the Add actions below and the
  // resolution clause filter.
  const TCodeItems members = classifier ? classifier->GetMemberKinds() : TCodeItems{};
  const bool resClauses = members.Contains(ckResClause);
  SetActionVisible(u"ResClauseFilterAction", resClauses);
  SetActionVisible(u"AddResClauseAction", resClauses);
  SetActionVisible(u"AddFieldAction", members.Contains(ckField));
  SetActionVisible(u"AddMethodAction", members.Contains(ckMethod));
  SetActionVisible(u"AddPropertyAction", members.Contains(ckProperty));
  // Indexers have no item kind of their own in this test: they follow ckProperty, but also need a
  // classifier whose members have bodies.
  SetActionVisible(u"AddIndexerAction", members.Contains(ckProperty) && classifier && classifier->HasMemberBodies());
  SetActionVisible(u"AddEventAction", members.Contains(ckEvent));
  SetActionVisible(u"AddProcAction", members.Contains(ckProcedure));
  // Any language other than C# counts as Pascal here.
  const bool pascal = language != nullptr && !language->IsCSharp();
  SetActionVisible(u"AddOperatorsAction", pascal && members.Contains(ckMethod) && classifier &&
                                              classifier->GetMethodKinds().Contains(mkOperator));
  UpdateIconColumns();
  UpdateDetailsActions();
  // The module commands follow the view kind with the module commands.
}

// Sets the two fields and nothing else; actions, visibility filter and icon columns stay as they
// are. After ResetViewKind(ckModule), a call of SetViewKind(ckModule, 0) finds the pair unchanged
// and returns without updating them either.
void TExplorerMembers::ResetViewKind(TCodeItemKind kind) {
  viewKind_ = kind;
  viewSubKind_ = 0;
}

bool TExplorerMembers::ViewIsModuleSearch() const {
  return viewKind_ == ckCustom && viewSubKind_ == kCustomModuleSearch;
}

bool TExplorerMembers::ViewIsClassifier() const { return IsClassLikeKind(viewKind_); }

bool TExplorerMembers::ViewHasVisibility() const {
  TSourceLanguage* const language = form_.CurrentLanguage();
  if (language == nullptr) return false;
  const std::shared_ptr<TClassifierKind> classifier = language->ClassifierOfItemKind(viewKind_);
  return classifier != nullptr && classifier->HasVisibilitySections();
}

// ---- icon columns and row data -------------------------------------------------------------

int TExplorerMembers::CountIconColumns() const {
  // The result runs from 0 to 3. A class-like view with visibility sections and all three options
  // on gives 3; a Pascal module view gives at most 2, for the type and the routine visibility.
  TSourceLanguage* const language = form_.CurrentLanguage();
  const TOptionSet display = RavonOptions().DetailsDisplayOptions();
  const int type = HasOption(display, ddShowType) ? 1 : 0;
  // Must stay ahead of the ckCustom test: the module search is a ckCustom view too, but it keeps
  // its type column where the others get none.
  if (viewKind_ == ckError || ViewIsModuleSearch()) return type;
  if (viewKind_ == ckCustom) return 0;
  if (viewKind_ == ckModule && language != nullptr && !language->IsCSharp()) {
    return type + (HasOption(display, ddShowProcVisibility) ? 1 : 0);
  }
  return type + (HasOption(display, ddShowVisibility) && ViewHasVisibility() ? 1 : 0) +
         (HasOption(display, ddShowInfo) && ViewIsClassifier() ? 1 : 0);
}

int TExplorerMembers::IndentOfIconColumns(int columns) {
  // The first two columns fit in the small and state image slots that UpdateIconColumns fills, so
  // only a third one needs room from the indent: 0 columns give -1, 1 or 2 give 0, and 3 give 1.
  if (columns <= 0) return -1;
  return columns >= 3 ? 1 : 0;
}

void TExplorerMembers::UpdateIconColumns() {
  iconColumns_ = CountIconColumns();
  // The count is stored before this return, so DetailsListData has its indent even when there is
  // no image list.
  if (form_.Controls().ModelImages == nullptr) return;
  List().BeginUpdate();
  List().SetSmallImages(iconColumns_ >= 1 ? form_.Controls().ModelImages : nullptr);
  List().SetStateImages(iconColumns_ >= 2 ? form_.Controls().ModelImages : nullptr);
  List().EndUpdate();
}

void TExplorerMembers::DetailsListData(TListItem& item) {
  const int row = item.Index();
  // A row beyond the cache gets a fixed text; its image and indent fields stay as they came in.
  if (row < 0 || row >= displayCache_.Count()) {
    item.Caption = kOutOfSyncText;
    return;
  }
  const TCacheItem& record = displayCache_.Get(row);
  item.Caption = record.Caption;
  item.StateIndex = record.VisibilityImage;
  item.ImageIndex = record.InfoImage;
  // CountIconColumns gives no negative number, so a negative field means that UpdateIconColumns
  // has not set it, and the columns are counted afresh.
  item.Indent = IndentOfIconColumns(iconColumns_ < 0 ? CountIconColumns() : iconColumns_);
  // A child row moves in by at least one step, even with nest level 0 or with nesting display off.
  // With three icon columns (indent 1) and nest level 2 the indent becomes 3, or 2 when nesting is
  // not shown.
  if (record.IsChild) {
    item.Indent += RavonOptions().ShowNestingLevel() && record.NestLevel > 0 ? record.NestLevel : 1;
  }
}

// ---- painting ------------------------------------------------------------------------------

void TExplorerMembers::DetailsListCustomDrawItem(TCanvas& canvas, const TRect& rect, TListItem& item,
                                                 const TItemDrawState& state, bool& defaultDraw) {
  TSourceLanguage* const language = form_.CurrentLanguage();
  // The whole row is drawn here, so the control's own drawing is switched off. The parts follow
  // from left to right, with x as the running position.
  defaultDraw = false;
  const TRavonOptions& options = RavonOptions();
  const int row = item.Index();
  // Null for a row beyond the cache. Such a row is still painted, without icons and with
  // kMemberNotAvailableText as its caption.
  const TCacheItem* record = row >= 0 && row < displayCache_.Count() ? &displayCache_.Get(row) : nullptr;
  const bool favorite = record != nullptr && record->Favorite;

  // 1: the background.
  TColor background = clWindow;
  // Modes 1 and 2 give all unselected rows one colour; container and favorite colours apply only
  // in mode 0. The comparison with ckModule relies on the enum order.
  if ((form_.ViewOrder().RearrangeMode() == 1 || form_.ViewOrder().RearrangeMode() == 2) && viewKind_ >= ckModule) {
    background = form_.ViewOrder().RearrangeMode() == 1 ? options.RearrangeColor() : options.RearrangeImplColor();
  } else if (form_.ViewOrder().RearrangeMode() == 0 && record != nullptr) {
    // Tested before the favorite flag, so a favorite container is shown in the container colour.
    if (record->Item != nullptr && IsContainerKind(record->Item->Kind())) {
      background = options.ContainerColor();
    } else if (favorite) {
      background = options.FavoriteColor();
    }
  }
  // 2: the selection.
  if (state.selected) {
    if (state.listFocused) {
      background = clHighlight;
      canvas.Font.Color = clHighlightText;
    } else {
      background = favorite ? options.SelectedFavoriteColor() : options.UnfocusedSelectionColor();
      canvas.Font.Color = clBtnText;
    }
  } else {
    canvas.Font.Color = clWindowText;
  }
  canvas.Brush.Color = background;
  canvas.FillRect(rect);

  // 3: the icon columns.
  const TOptionSet display = options.DetailsDisplayOptions();
  // Without an image list each column still takes 16 + 1 pixels, so the caption starts where it
  // would with images of 16 pixels.
  const int imageWidth = form_.Controls().ModelImages != nullptr ? form_.Controls().ModelImages->Width() : 16;
  const int imageHeight = form_.Controls().ModelImages != nullptr ? form_.Controls().ModelImages->Height() : 16;
  const int column = imageWidth + 1;
  const int top = rect.Top + (rect.Height() - imageHeight) / 2;
  int x = rect.Left + 1;
  // Draws nothing for a negative image and leaves x alone; the callers move x on in either case,
  // which keeps the columns of all rows aligned.
  const auto draw = [&](int image) {
    if (form_.Controls().ModelImages != nullptr && record != nullptr && image >= 0)
      form_.Controls().ModelImages->Draw(canvas, x, top, image);
  };
  // A skipped local routine image also loses the favorite overlay, but its column stays. The
  // overlay is drawn after the kind image and one pixel to the right, so it lies on top.
  const auto drawKind = [&](bool skipLocalProc) {
    if (record != nullptr && !(skipLocalProc && record->KindImage == kLocalProcImage)) {
      draw(record->KindImage);
      if (favorite && form_.Controls().ModelImages != nullptr)
        form_.Controls().ModelImages->Draw(canvas, x + 1, top, kFavoriteOverlayImage);
    }
    x += column;
  };
  // The option tests in both branches match those in CountIconColumns, so a new column has to be
  // added in both methods.
  if (viewKind_ == ckModule && language != nullptr && !language->IsCSharp()) {
    if (HasOption(display, ddShowType)) drawKind(true);
    if (HasOption(display, ddShowProcVisibility)) {
      draw(record != nullptr ? record->VisibilityImage : -1);
      x += column;
    }
  } else {
    if (HasOption(display, ddShowType)) drawKind(HasOption(display, ddShowInfo));
    if (HasOption(display, ddShowVisibility) && ViewHasVisibility()) {
      draw(record != nullptr ? record->VisibilityImage : -1);
      x += column;
    }
    if (HasOption(display, ddShowInfo) && ViewIsClassifier()) {
      draw(record != nullptr ? record->InfoImage : -1);
      x += column;
    }
  }
  // 4: the nesting indent.
  x += 1;
  // Same rule for the level as in DetailsListData, but measured in whole columns: with images 16
  // pixels wide, nest level 2 moves the caption by 2 * 17 = 34 pixels.
  if (record != nullptr && record->IsChild) {
    x += (options.ShowNestingLevel() && record->NestLevel > 0 ? record->NestLevel : 1) * column;
  }
  // 5: the caption.
  const String caption = record != nullptr ? record->Caption : String(kMemberNotAvailableText);
  canvas.TextOut(x, rect.Top + (rect.Height() - canvas.TextHeight(caption)) / 2, caption);
  // 6: the focus rectangle over the text area.
  if (state.listFocused && state.focused) {
    canvas.Pen.Color = canvas.Font.Color;
    canvas.FrameRect(TRect{x - 2, rect.Top, rect.Right, rect.Bottom});
  }
}

// ---- finding and tips ----------------------------------------------------------------------

void TExplorerMembers::DetailsListDataFind(TItemFind /*find*/, const String& text, int start, bool wrap, int& index) {
  index = -1;
  const int count = displayCache_.Count();
  // An empty cache has to leave here: clamp would get the upper bound -1 below its lower bound 0,
  // which is undefined.
  if (count == 0) return;
  start = std::clamp(start, 0, count - 1);
  const String wanted = AnsiUpperCase(text);
  // Looks at each row at most once, the start row first. With 5 rows and start 3 the order is 3,
  // 4, 0, 1, 2; without wrap the search ends after row 4.
  for (int step = 0; step < count; ++step) {
    int row = start + step;
    if (row >= count) {
      if (!wrap) return;
      row -= count;
    }
    // Compares the name and not the caption, so text that the caption shows around the name plays
    // no part.
    if (StartsWithText(displayCache_.Get(row).Name, wanted)) {
      index = row;
      return;
    }
  }
}

void TExplorerMembers::DetailsListInfoTip(int index, String& tip) {
  // The tip keeps the text it came with if the row is not in the cache or has no code item.
  if (index < 0 || index >= displayCache_.Count()) return;
  if (const TCodeItem* item = displayCache_.GetCodeItem(index)) tip = item->GetDeclaration();
}

// ---- column width and posted list requests ----------------------------------------------------

void TExplorerMembers::DetailsListResize() {
  // The width is not set here but when the request reaches ListRequest, where the value 2 passes
  // the test for more than 1.
  static_cast<void>(form_.PostListRequest(TExplorerItemRequest::ColumnWidth, 2));
}

bool TExplorerMembers::PostRowRequest(TExplorerItemRequest request, int row) {
  if (row < 0 || row >= displayCache_.Count()) return false;
  // Posts the item and not the row number, so the request does not depend on where the row stands
  // when it is handled.
  return form_.PostItem(request, displayCache_.GetCodeItem(row));
}

void TExplorerMembers::ListRequest(TExplorerItemRequest request, int value) {
  if (request == TExplorerItemRequest::ColumnWidth) {
    if (value > 1 && !List().Columns().empty()) List().Columns()[0].Width = List().ClientWidth();
  } else if (request == TExplorerItemRequest::FocusList) {
    if (List().CanFocus()) List().SetFocus();
  }
}

// ---- locating ------------------------------------------------------------------------------

int TExplorerMembers::MemberTargetLine(TCodeItem& item, bool implementation, int rearrangeMode, TCodeItem*& target) {
  // The target is set on every path. It is the item whose start line and column LocateMember uses,
  // and for a routine it may be its declaration or implementation instead of the item passed in.
  // In rearrange mode 1 the item itself is used.
  target = &item;
  auto* proc = dynamic_cast<TProcItem*>(&item);
  if (proc == nullptr || rearrangeMode == 1) return item.LineNr();
  if (!implementation) {
    target = proc->GetDeclarationOrSelf();
    return target->LineNr();
  }
  TProcItem* impl = proc->GetImplementationOrSelf();
  target = impl;
  // LocateMember takes -1 as nowhere to go and leaves the editor as it is.
  if (impl->LineNr() < 0) return -1;
  // The body: a C# routine's braces are its block bounds; a Pascal routine's
  // body runs from its begin line (BeginLine, set by the parser) to its
  // body end line.
  if (impl->GetLanguageKind() == TSourceLanguageKind::lanCSharp) {
    if (const TBlockBounds* body = impl->BlockBounds()) return std::min(body->StartLine + 1, body->EndLine);
  } else if (impl->BeginLine() > impl->LineNr()) {
    return std::min(impl->BeginLine() + 1, impl->GetBodyLastLine());
  }
  const int header = impl->HasHeaderEnd() ? impl->GetHeaderLastLine() : impl->LineNr();
  return std::max(impl->LineNr(), std::min(header + 1, impl->GetLastLine()));
}

void TExplorerMembers::LocateMember(TCodeItem* item, bool implementation, bool addHistory, bool focusEditor) {
  TQorModuleLink* const link = form_.ModuleLink();
  if (DetailsUpdating() || item == nullptr) return;
  TCodeItem* target = item;
  const int line = MemberTargetLine(*item, implementation, form_.ViewOrder().RearrangeMode(), target);
  TEditorInterface* editor = form_.EditorInterface();
  if (line < 0 || editor == nullptr) return;
  // The history gets the target, so going back leads to the declaration or implementation that was
  // shown.
  if (addHistory && link != nullptr) QorHistoryManager().AddItem(target, link->GetFileName());
  const int top = RavonOptions().ScrollToDoc ? target->GetStartLine() : target->LineNr();
  editor->GotoPosAndTop(std::max(0, std::min(top, line)), line, std::max(0, target->ItemStartPos() - 1));
  // With the focus going to the editor the method ends here, so the component is selected in the
  // designer only when the focus is not moved.
  if (focusEditor) {
    editor->SetFocus();
    return;
  }
  TDesignerInterface* designer = form_.Designer();
  if (designer != nullptr && form_.Filters().DesignerClassKind() != 0 &&
      HasOption(RavonOptions().DesignerRestrictions(), drSelectComponent) && designer->IsComponentField(target)) {
    designer->SelectComponent(target->GetOwnerName(), String(target->Name()));
  }
}

void TExplorerMembers::LocateSelectedMember(bool implementation, bool focusEditor, bool addHistory) {
  if (DetailsUpdating()) return;
  if (viewKind_ != ckError) {
    LocateMember(FocusedMember(), implementation, addHistory, focusEditor);
    return;
  }
  // The error view lists messages, not members, so the position comes from the message and no
  // history entry is made.
  auto* messages = dynamic_cast<TMessagesItem*>(TContentsTree::NodeItem(form_.Controls().ContentsTree->Selected()));
  const int row = List().ItemFocused();
  TEditorInterface* editor = form_.EditorInterface();
  // Row n stands for message n, so the row has to lie within both the message list and the cache.
  if (messages == nullptr || editor == nullptr || row < 0 || row >= messages->GetMsgCount() ||
      row >= displayCache_.Count()) {
    return;
  }
  const TMessageDetails& message = *messages->GetMessage(row);
  // Messages count lines and columns from 1.
  const int line = std::max(0, message.Line - 1);
  const int charIndex = std::max(0, message.Column - 1);
  if (SameText(message.Category, kWithStatementsCategory) || SameText(messages->Category(), kWithStatementsCategory)) {
    editor->GotoPosAndTop(std::max(0, line - 3), line, charIndex);
  } else {
    editor->GotoPos(line, charIndex);
  }
  if (focusEditor) editor->SetFocus();
}

// ---- selection changes, clicks and keys ----------------------------------------------------------

void TExplorerMembers::DetailsListChange(int index) {
  if (DetailsUpdating()) return;
  // Comes before the test for the focused row, so a change of any row starts the timer.
  form_.Controls().EntityInsightTimer->SetEnabled(true);
  // Changes of other rows, as in a multiple selection, must not move the editor.
  if (index < 0 || index != List().ItemFocused()) return;
  // Passes false for the history, so walking through the list with the keys leaves no entries;
  // DetailsListClick adds them. With Alt down the click handler goes to the declaration instead,
  // so the implementation is not shown first.
  if (List().Focused() && !KeyIsDown(VK_MENU)) LocateSelectedMember(true, false, false);
  UpdateDetailsActions();
}

void TExplorerMembers::DetailsListClick() {
  if (DetailsUpdating()) return;
  const bool alt = KeyIsDown(VK_MENU);
  // Three cases: Ctrl+Alt selects the code, Alt alone shows the declaration, and a click without
  // Alt shows the implementation.
  if (alt && KeyIsDown(VK_CONTROL)) {
    const int focused = List().ItemFocused();
    if (focused >= 0) {
      // The update keeps DetailsListChange from locating the member because of this change. It
      // ends before the action runs, since much of this class does nothing while an update is on.
      BeginDetailsUpdate();
      List().SetItemIndex(focused);
      EndDetailsUpdate();
    }
    if (TCustomAction* action = form_.FindAction(u"SelectCodeAction")) action->Execute();
    return;
  }
  LocateSelectedMember(!alt, false, true);
}

void TExplorerMembers::DetailsListDblClick() {
  if (DetailsUpdating()) return;
  TCustomAction* edit = form_.FindAction(u"EditMemberAction");
  if (edit != nullptr && edit->OnExecute) {
    edit->Execute();
    return;
  }
  // Until the member editor is there, a double click shows the member.
  static_cast<void>(PostRowRequest(TExplorerItemRequest::Locate, List().ItemFocused()));
}

void TExplorerMembers::DetailsListKeyDown(TWord& key, TShiftState shift) {
  const TRavonOptions& options = RavonOptions();
  // Comes before the Escape test, so a plain Escape can both clear the search text and leave the
  // list.
  if (shift == 0 && HasOption(options.AutoClearSearchBar, sbsDetails)) form_.Filters().SetMemberSearchText(String());
  if (key == VK_ESCAPE && options.EscapeFocussesEditor) {
    if (TEditorInterface* editor = form_.EditorInterface()) editor->SetFocus();
    // Key 0 marks the key as handled, even if there was no editor to take the focus.
    key = 0;
  }
}

// ---- in-place rename ---------------------------------------------------------------------------

void TExplorerMembers::DetailsListEditing(int index, bool& allowEdit) {
  TQorModuleLink* const link = form_.ModuleLink();
  // Stays false on each early return; only a member that passes all the tests below can be edited.
  // The label editing flag set at the end is cleared in DetailsListEdited or
  // DetailsListCancelEdit.
  allowEdit = false;
  if (DetailsUpdating() || index != List().ItemFocused()) return;
  TCodeItem* item = FocusedMember();
  if (item == nullptr || item->GetBadFormat() || IsUnrenamableKind(item->Kind())) return;
  // The rename starts from the parsed item, which may not match the text while the module is not
  // up to date.
  if (link == nullptr || !link->IsUpToDate()) return;
  if (form_.Filters().DesignerClassKind() != 0) {
    if (TDesignerInterface* designer = form_.Designer()) {
      const int capabilities = designer->Capabilities();
      if (designer->IsComponentField(item) && (capabilities & kCapabilityRenameComponent) == 0) return;
      if (designer->IsEventHandler(item) && (capabilities & kCapabilityRenameEventHandler) == 0) return;
    }
  }
  TModuleEditor* editor = form_.ModuleEditor();
  if (editor == nullptr || !editor->CanRenameEntity(item)) return;
  allowEdit = true;
  form_.SetLabelEditing(true);
}

void TExplorerMembers::DetailsListChangeEditText(int index, String& text) {
  // The edit starts with the bare name, because DetailsListEdited takes the whole text as the new
  // name; anything else in the caption would become part of it.
  if (index >= 0 && index < displayCache_.Count()) text = displayCache_.Get(index).Name;
}

void TExplorerMembers::DetailsListEdited(int index, String& text) {
  // Cleared before the tests, so no early return leaves the flag on.
  form_.SetLabelEditing(false);
  const bool valid = index >= 0 && index < displayCache_.Count();
  if (KeyIsDown(VK_ESCAPE)) {
    // Escape puts the caption back in place of the typed text, and nothing is renamed.
    if (valid) text = displayCache_.Get(index).Caption;
    static_cast<void>(form_.PostListRequest(TExplorerItemRequest::FocusList, 0));
    return;
  }
  if (DetailsUpdating() || !valid) return;
  TCodeItem* item = displayCache_.GetCodeItem(index);
  const String name = Trim(text);
  // The name is compared after trimming, so adding only spaces around it renames nothing.
  if (item == nullptr || item->Name() == name) return;
  const String oldName = String(item->Name());
  // Its result, if it has one, is not used: only an exception from it keeps RenameItem from
  // running.
  item->ValidateName(oldName, name);
  if (TModuleEditor* editor = form_.ModuleEditor()) editor->RenameItem(item, oldName, name);
}

void TExplorerMembers::DetailsListCancelEdit(int /*index*/) { form_.SetLabelEditing(false); }

// ---- selections --------------------------------------------------------------------------------

TCodeItem* TExplorerMembers::FocusedMember() {
  const int row = List().ItemFocused();
  return row >= 0 && row < displayCache_.Count() ? displayCache_.GetCodeItem(row) : nullptr;
}

std::vector<TCodeItem*> TExplorerMembers::SelectedMembers(int mode, bool validate) {
  std::vector<TCodeItem*> list;
  const bool search = ViewIsModuleSearch();
  // The mode matters only in the module search view. Other views that are not containers give an
  // empty list in any mode.
  if (!IsContainerKind(viewKind_) && !(search && (mode == 1 || mode == 2))) return list;
  const TCodeItem* owner = nullptr;
  for (int row : List().SelectedIndexes()) {
    if (row >= displayCache_.Count()) continue;
    TCodeItem* item = displayCache_.GetCodeItem(row);
    if (item == nullptr) continue;
    if (search && mode == 1) {
      if (!IsSearchMemberKind(item->Kind())) continue;
      // The first accepted row sets the owner. It is recognized by the empty list and not by a
      // null owner, because a member may have no owner. Rows owned by A, B, A give the two of A,
      // or an exception when validate is set.
      if (list.empty()) {
        owner = item->GetOwnerItem();
      } else if (item->GetOwnerItem() != owner) {
        if (validate) throw EQoToolsException(kDifferentClassifiersText);
        continue;
      }
    }
    list.push_back(item);
  }
  return list;
}

void TExplorerMembers::GetSelection(TCodeItem*& container, std::vector<TCodeItem*>& list, bool validate) {
  // Mode 1 makes all members from the search view share one owner, so the first one's owner can
  // serve as the container.
  list = SelectedMembers(1, validate);
  if (ViewIsModuleSearch()) {
    if (list.empty()) {
      container = nullptr;
      if (validate) throw EQoToolsException(kNoMembersSelectedText);
    } else {
      container = list.front()->GetOwnerItem();
    }
    return;
  }
  // Outside the search view the container is the tree node. An empty list is no error here, even
  // with validate set.
  container = TContentsTree::NodeItem(form_.Controls().ContentsTree->Selected());
}

void TExplorerMembers::RememberMemberSelection() {
  // Holds plain pointers, which RestoreMemberSelection compares but does not dereference. An item
  // that was built anew at another address is not found again.
  TPendingMemberSelection pending;
  for (int row : List().SelectedIndexes()) {
    if (row >= displayCache_.Count()) continue;
    if (TCodeItem* item = displayCache_.GetCodeItem(row)) pending.items.push_back(item);
  }
  pending.focused = FocusedMember();
  pendingSelection_ = std::move(pending);
}

void TExplorerMembers::RestoreMemberSelection() {
  if (!pendingSelection_) return;
  // Taken out first, so a remembered selection is applied once. Moving the value out leaves the
  // optional filled, hence the reset.
  const TPendingMemberSelection pending = std::move(*pendingSelection_);
  pendingSelection_.reset();
  // ShowMembers calls this inside its own update, so the Begin and End calls have to nest.
  BeginDetailsUpdate();
  List().ClearSelection();
  List().SetItemFocused(-1);
  const int count = std::min(List().ItemCount(), displayCache_.Count());
  int focusedRow = -1;
  for (int row = 0; row < count; ++row) {
    TCodeItem* item = displayCache_.GetCodeItem(row);
    if (item == nullptr) continue;
    // An item can stand in several rows: each of them is selected, but only the first gets the
    // focus.
    if (std::find(pending.items.begin(), pending.items.end(), item) != pending.items.end()) {
      List().SetSelected(row, true);
    }
    if (item == pending.focused && focusedRow < 0) focusedRow = row;
  }
  // If the focused member is no longer listed, the list stays without a focused row.
  if (focusedRow >= 0) {
    List().SetItemFocused(focusedRow);
    List().MakeVisible(focusedRow);
  }
  EndDetailsUpdate();
}

// ---- commands ------------------------------------------------------------------------------------

void TExplorerMembers::UpdateDetailsActions() {
  // What the view and the focused row make evident; the member commands
  // add their own rules.
  TCodeItem* focused = FocusedMember();
  // Tested first in the conditions below, so the focused item is not dereferenced when it is null.
  const bool member = focused != nullptr;
  SetActionEnabled(u"EditMemberAction", member);
  // Looks at the kind alone; DetailsListEditing may still refuse, for example when the module is
  // not up to date.
  SetActionEnabled(u"RenameMemberAction", member && !IsUnrenamableKind(focused->Kind()));
  SetActionEnabled(u"SelectCodeAction", member && focused->LineNr() >= 0);
  SetActionEnabled(u"LocateImplAction", member && focused->IsRoutine());
  SetActionEnabled(u"ChangeVisibilityAction", member && ViewHasVisibility());
}

}  // namespace qor
