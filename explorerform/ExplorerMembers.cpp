// The explorer's members list: DetailsList, an owner-data list over the
// form's display cache.
//
// Filling. ShowMembers (not re-entered while the details update) raises
// the details-update counter for the whole fill and lowers it on every
// path: an edit in the list is cancelled, the cache is emptied, the view
// kind follows the selected tree item, the designer is attached, the
// designer class kind is taken from the listed class, the members builder
// of the language fills the cache, and the designer is released (also when
// the builder fails). The list's row count is then the cache's, a
// remembered selection comes back, and the member commands are updated.
//
// Rows. DetailsListData gives a row its caption, images and indent from
// its cache row ("out of sync" outside the cache); DetailsListCustomDrawItem
// paints it itself (colours by rearrange mode, container and favorite
// rows, the selection with and without the focus; the icon columns; the
// caption, or "Member not available" outside the cache; the focus
// rectangle). Typing finds by the rows' names (DetailsListDataFind).
//
// Locating. LocateMember shows a member in the editor: routines at their
// implementation's first body line or at their declaration, anything else
// at its own line; the editor's top line is the item's start line (with
// its documentation comment under ScrollToDoc). Editor positions are
// 0-based lines and character indexes; the model's columns are 1-based,
// and a message's line and column are both 1-based (as the parsers report
// them), so both are converted before the editor is moved.
//
// Main thread only.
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
#include "explorerform/ExplorerForm.h"
#include "foundation/core/QoExceptions.h"
#include "foundation/core/Timers.h"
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
  return kind == ckDelegate || kind == ckFunctionPointer || kind == ckMethodReference || kind == ckUnhandledType ||
         kind == ckProcedure || (kind >= ckField && kind <= ckResClause);
}

// The kinds whose rows are never renamed in place.
bool IsUnrenamableKind(TCodeItemKind kind) {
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

bool HasOption(TOptionSet set, int bit) { return ((set >> bit) & 1) != 0; }

bool StartsWithText(const String& text, const String& upperPrefix) {
  return AnsiUpperCase(text).starts_with(upperPrefix);
}

}  // namespace

// ---- creation ----------------------------------------------------------------------------

void TQoExplorerForm::CreateMemberActions() {
  TActionList* details = detailsActions_.get();
  struct TSpec {
    const Char* name;
    const Char* caption;
  };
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
    if (FindAction(spec.name) == nullptr) AddAction(details, spec.name, spec.caption);
  }
}

void TQoExplorerForm::WireDetailsList() {
  TListView& list = *detailsList_;
  list.SetOwnerData(true);
  list.SetMultiSelect(true);
  list.SetShowColumnHeaders(false);
  list.SetReadOnly(false);
  list.Columns().assign(1, TListColumn{String(), list.ClientWidth(), false});
  list.OnData = [this](TObject*, TListItem& item) { DetailsListData(item); };
  list.OnDataFind = [this](TObject*, TItemFind find, const String& text, int start, bool wrap, int& index) {
    DetailsListDataFind(find, text, start, wrap, index);
  };
  list.OnCustomDrawItem = [this](TObject*, TCanvas& canvas, const TRect& rect, TListItem& item,
                                 const TItemDrawState& state, bool& defaultDraw) {
    DetailsListCustomDrawItem(canvas, rect, item, state, defaultDraw);
  };
  list.OnInfoTip = [this](TObject*, int index, String& tip) { DetailsListInfoTip(index, tip); };
  // A row's selection changed, or the focus moved to another row.
  list.OnSelectItem = [this](TObject*, int index, bool) { DetailsListChange(index); };
  list.OnChange = [this](TObject*) { DetailsListChange(detailsList_->ItemFocused()); };
  list.OnClick = [this](TObject*) { DetailsListClick(); };
  list.OnDblClick = [this](TObject*) { DetailsListDblClick(); };
  list.OnKeyDown = [this](TObject*, TWord& key, TShiftState shift) { DetailsListKeyDown(key, shift); };
  list.OnEditing = [this](TObject*, int index, bool& allow) { DetailsListEditing(index, allow); };
  list.OnGetEditText = [this](TObject*, int index, String& text) { DetailsListChangeEditText(index, text); };
  list.OnEdited = [this](TObject*, int index, String& text) { DetailsListEdited(index, text); };
  list.OnCancelEdit = [this](TObject*, int index) { DetailsListCancelEdit(index); };
  list.OnResize = [this](TObject*) { DetailsListResize(); };
}

// ---- filling -----------------------------------------------------------------------------

void TQoExplorerForm::ShowMembers() {
  if (DetailsUpdating()) return;
  ++membersBuilt_;
  BeginDetailsUpdate();
  try {
    if (detailsList_->IsEditing()) detailsList_->CancelEdit();
    detailsList_->SetItemCount(0);
    displayCache_.Clear();
    displayCache_.SetSortMode(moCode);
    TCodeItem* item = TContentsTree::NodeItem(contentsTree_->Selected());
    if (item != nullptr && link_ != nullptr && link_->BoundModule() != nullptr) {
      const auto* custom = dynamic_cast<const TQorCustomItem*>(item);
      SetViewKind(item->Kind(), custom != nullptr ? custom->CustomKind() : 0);
      TDesignerInterface* designer = Designer();
      if (designer != nullptr) designer->AttachDesigner();
      try {
        const bool isClass =
            dynamic_cast<TClassItem*>(item) != nullptr && dynamic_cast<TExplorerReferenceItem*>(item) == nullptr;
        SetDesignerClassKind(isClass && designer != nullptr ? designer->DesignedClassKind(String(item->Name())) : 0);
        const TRavonOptions& options = RavonOptions();
        TMembersViewState state;
        state.Module = link_->GetModuleItem();
        state.ViewKind = viewKind_;
        state.CustomKind = viewSubKind_;
        state.RearrangeMode = rearrangeMode_;
        state.ClassMemFilter = ClassMemFilter();
        state.ShowTypes = ShowTypes();
        state.ShowUnhandledTypes = ShowUnhandledTypes();
        state.ShowContainers = ShowContainers();
        state.ShowLocalProcs = ShowLocalProcs();
        state.ShowAccessors = !HideAccessors();
        state.ShowMembersInRegions = !HideRegions();
        state.DesignedClassKind = designerClassKind_;
        state.Visibilities = VisibilityFilterSet();
        state.Designer = designer;
        state.ExclusiveAccessFilter = options.ExclusiveAccessFilter();
        state.DetailsSortMode = options.DetailsSortMode();
        // The grouping of the list's order: accessors below their property,
        // C# state fields, events with their dispatch methods.
        state.MemberSortOptions =
            TDetailsSortOptions::FromBits(static_cast<TDetailsSortOptions::BitsType>(options.MemberSortOptions()));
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
      SetDesignerClassKind(0);
    }
    detailsList_->SetItemCount(displayCache_.Count());
    if (pendingSelection_) RestoreMemberSelection();
  } catch (...) {
    // What the builder filled so far stays listed; no row is beyond it.
    detailsList_->SetItemCount(displayCache_.Count());
    pendingSelection_.reset();
    EndDetailsUpdate();
    throw;
  }
  EndDetailsUpdate();
  UpdateDetailsActions();
  entityInsightTimer_->SetEnabled(true);
}

void TQoExplorerForm::SetActionVisible(const Char* name, bool visible) {
  if (TCustomAction* action = FindAction(name)) action->SetVisible(visible);
}

void TQoExplorerForm::SetActionEnabled(const Char* name, bool enabled) {
  if (TCustomAction* action = FindAction(name)) action->SetEnabled(enabled);
}

void TQoExplorerForm::SetViewKind(TCodeItemKind kind, std::uint8_t subKind) {
  if (kind == viewKind_ && subKind == viewSubKind_) return;
  viewKind_ = kind;
  viewSubKind_ = subKind;
  const std::shared_ptr<TClassifierKind> classifier =
      language_ != nullptr ? language_->ClassifierOfItemKind(kind) : nullptr;
  if (visibilityFilter_ && language_ != nullptr) {
    if (ViewIsModuleSearch()) {
      visibilityFilter_->SetEnabled(true);
      visibilityFilter_->SetAllowed(language_->GetVisibilities());
    } else {
      const bool sections = ViewHasVisibility();
      visibilityFilter_->SetEnabled(sections);
      // A view without sections keeps the offer it had (the filter is off).
      if (sections) visibilityFilter_->SetAllowed(classifier->GetVisibilities());
    }
  }
  const TCodeItems members = classifier ? classifier->GetMemberKinds() : TCodeItems{};
  const bool resClauses = members.Contains(ckResClause);
  SetActionVisible(u"ResClauseFilterAction", resClauses);
  SetActionVisible(u"AddResClauseAction", resClauses);
  SetActionVisible(u"AddFieldAction", members.Contains(ckField));
  SetActionVisible(u"AddMethodAction", members.Contains(ckMethod));
  SetActionVisible(u"AddPropertyAction", members.Contains(ckProperty));
  SetActionVisible(u"AddIndexerAction", members.Contains(ckProperty) && classifier && classifier->HasMemberBodies());
  SetActionVisible(u"AddEventAction", members.Contains(ckEvent));
  SetActionVisible(u"AddProcAction", members.Contains(ckProcedure));
  const bool pascal = language_ != nullptr && !language_->IsCSharp();
  SetActionVisible(u"AddOperatorsAction", pascal && members.Contains(ckMethod) && classifier &&
                                              classifier->GetMethodKinds().Contains(mkOperator));
  UpdateIconColumns();
  UpdateDetailsActions();
  // The module commands follow the view kind with the module commands.
}

bool TQoExplorerForm::ViewIsClassifier() const { return IsClassLikeKind(viewKind_); }

bool TQoExplorerForm::ViewHasVisibility() const {
  if (language_ == nullptr) return false;
  const std::shared_ptr<TClassifierKind> classifier = language_->ClassifierOfItemKind(viewKind_);
  return classifier != nullptr && classifier->HasVisibilitySections();
}

// ---- icon columns and row data -------------------------------------------------------------

int TQoExplorerForm::CountIconColumns() const {
  const TOptionSet display = RavonOptions().DetailsDisplayOptions();
  const int type = HasOption(display, ddShowType) ? 1 : 0;
  if (viewKind_ == ckError || ViewIsModuleSearch()) return type;
  if (viewKind_ == ckCustom) return 0;
  if (viewKind_ == ckModule && language_ != nullptr && !language_->IsCSharp()) {
    return type + (HasOption(display, ddShowProcVisibility) ? 1 : 0);
  }
  return type + (HasOption(display, ddShowVisibility) && ViewHasVisibility() ? 1 : 0) +
         (HasOption(display, ddShowInfo) && ViewIsClassifier() ? 1 : 0);
}

int TQoExplorerForm::IndentOfIconColumns(int columns) {
  if (columns <= 0) return -1;
  return columns >= 3 ? 1 : 0;
}

void TQoExplorerForm::UpdateIconColumns() {
  iconColumns_ = CountIconColumns();
  if (modelImages_ == nullptr) return;
  detailsList_->BeginUpdate();
  detailsList_->SetSmallImages(iconColumns_ >= 1 ? modelImages_ : nullptr);
  detailsList_->SetStateImages(iconColumns_ >= 2 ? modelImages_ : nullptr);
  detailsList_->EndUpdate();
}

void TQoExplorerForm::DetailsListData(TListItem& item) {
  const int row = item.Index();
  if (row < 0 || row >= displayCache_.Count()) {
    item.Caption = kOutOfSyncText;
    return;
  }
  const TCacheItem& record = displayCache_.Get(row);
  item.Caption = record.Caption;
  item.StateIndex = record.VisibilityImage;
  item.ImageIndex = record.InfoImage;
  item.Indent = IndentOfIconColumns(iconColumns_ < 0 ? CountIconColumns() : iconColumns_);
  if (record.IsChild) {
    item.Indent += RavonOptions().ShowNestingLevel() && record.NestLevel > 0 ? record.NestLevel : 1;
  }
}

// ---- painting ------------------------------------------------------------------------------

void TQoExplorerForm::DetailsListCustomDrawItem(TCanvas& canvas, const TRect& rect, TListItem& item,
                                                const TItemDrawState& state, bool& defaultDraw) {
  defaultDraw = false;
  const TRavonOptions& options = RavonOptions();
  const int row = item.Index();
  const TCacheItem* record = row >= 0 && row < displayCache_.Count() ? &displayCache_.Get(row) : nullptr;
  const bool favorite = record != nullptr && record->Favorite;

  // 1: the background.
  TColor background = clWindow;
  if ((rearrangeMode_ == 1 || rearrangeMode_ == 2) && viewKind_ >= ckModule) {
    background = rearrangeMode_ == 1 ? options.RearrangeColor() : options.RearrangeImplColor();
  } else if (rearrangeMode_ == 0 && record != nullptr) {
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
  const int imageWidth = modelImages_ != nullptr ? modelImages_->Width() : 16;
  const int imageHeight = modelImages_ != nullptr ? modelImages_->Height() : 16;
  const int column = imageWidth + 1;
  const int top = rect.Top + (rect.Height() - imageHeight) / 2;
  int x = rect.Left + 1;
  const auto draw = [&](int image) {
    if (modelImages_ != nullptr && record != nullptr && image >= 0) modelImages_->Draw(canvas, x, top, image);
  };
  const auto drawKind = [&](bool skipLocalProc) {
    if (record != nullptr && !(skipLocalProc && record->KindImage == kLocalProcImage)) {
      draw(record->KindImage);
      if (favorite && modelImages_ != nullptr) modelImages_->Draw(canvas, x + 1, top, kFavoriteOverlayImage);
    }
    x += column;
  };
  if (viewKind_ == ckModule && language_ != nullptr && !language_->IsCSharp()) {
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

void TQoExplorerForm::DetailsListDataFind(TItemFind /*find*/, const String& text, int start, bool wrap, int& index) {
  index = -1;
  const int count = displayCache_.Count();
  if (count == 0) return;
  start = std::clamp(start, 0, count - 1);
  const String wanted = AnsiUpperCase(text);
  for (int step = 0; step < count; ++step) {
    int row = start + step;
    if (row >= count) {
      if (!wrap) return;
      row -= count;
    }
    if (StartsWithText(displayCache_.Get(row).Name, wanted)) {
      index = row;
      return;
    }
  }
}

void TQoExplorerForm::DetailsListInfoTip(int index, String& tip) {
  if (index < 0 || index >= displayCache_.Count()) return;
  if (const TCodeItem* item = displayCache_.GetCodeItem(index)) tip = item->GetDeclaration();
}

// ---- column width and posted list requests ----------------------------------------------------

void TQoExplorerForm::DetailsListResize() { PostListRequest(TExplorerItemRequest::ColumnWidth, 2); }

bool TQoExplorerForm::PostListRequest(TExplorerItemRequest request, int value) {
  if (window_ == 0) return false;
  return PostMessage(window_, kExplorerItemMessage, static_cast<WPARAM>(request) + 1, static_cast<LPARAM>(value));
}

void TQoExplorerForm::ListRequest(TExplorerItemRequest request, int value) {
  if (request == TExplorerItemRequest::ColumnWidth) {
    if (value > 1 && !detailsList_->Columns().empty()) detailsList_->Columns()[0].Width = detailsList_->ClientWidth();
  } else if (request == TExplorerItemRequest::FocusList) {
    if (detailsList_->CanFocus()) detailsList_->SetFocus();
  }
}

// ---- locating ------------------------------------------------------------------------------

int TQoExplorerForm::MemberTargetLine(TCodeItem& item, bool implementation, int rearrangeMode, TCodeItem*& target) {
  target = &item;
  auto* proc = dynamic_cast<TProcItem*>(&item);
  if (proc == nullptr || rearrangeMode == 1) return item.LineNr();
  if (!implementation) {
    target = proc->GetDeclarationOrSelf();
    return target->LineNr();
  }
  TProcItem* impl = proc->GetImplementationOrSelf();
  target = impl;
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

void TQoExplorerForm::LocateMember(TCodeItem* item, bool implementation, bool addHistory, bool focusEditor) {
  if (DetailsUpdating() || item == nullptr) return;
  TCodeItem* target = item;
  const int line = MemberTargetLine(*item, implementation, rearrangeMode_, target);
  TEditorInterface* editor = EditorInterface();
  if (line < 0 || editor == nullptr) return;
  if (addHistory && link_ != nullptr) HistoryManager().AddItem(target, link_->GetFileName());
  const int top = RavonOptions().ScrollToDoc ? target->GetStartLine() : target->LineNr();
  editor->GotoPosAndTop(std::max(0, std::min(top, line)), line, std::max(0, target->ItemStartPos() - 1));
  if (focusEditor) {
    editor->SetFocus();
    return;
  }
  TDesignerInterface* designer = Designer();
  if (designer != nullptr && designerClassKind_ != 0 &&
      HasOption(RavonOptions().DesignerRestrictions(), drSelectComponent) && designer->IsComponentField(target)) {
    designer->SelectComponent(target->GetOwnerName(), String(target->Name()));
  }
}

void TQoExplorerForm::LocateSelectedMember(bool implementation, bool focusEditor, bool addHistory) {
  if (DetailsUpdating()) return;
  if (viewKind_ != ckError) {
    LocateMember(FocusedMember(), implementation, addHistory, focusEditor);
    return;
  }
  auto* messages = dynamic_cast<TMessagesItem*>(TContentsTree::NodeItem(contentsTree_->Selected()));
  const int row = detailsList_->ItemFocused();
  TEditorInterface* editor = EditorInterface();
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

void TQoExplorerForm::DetailsListChange(int index) {
  if (DetailsUpdating()) return;
  entityInsightTimer_->SetEnabled(true);
  if (index < 0 || index != detailsList_->ItemFocused()) return;
  if (detailsList_->Focused() && !KeyIsDown(VK_MENU)) LocateSelectedMember(true, false, false);
  UpdateDetailsActions();
}

void TQoExplorerForm::DetailsListClick() {
  if (DetailsUpdating()) return;
  const bool alt = KeyIsDown(VK_MENU);
  if (alt && KeyIsDown(VK_CONTROL)) {
    const int focused = detailsList_->ItemFocused();
    if (focused >= 0) {
      BeginDetailsUpdate();
      detailsList_->SetItemIndex(focused);
      EndDetailsUpdate();
    }
    if (TCustomAction* action = FindAction(u"SelectCodeAction")) action->Execute();
    return;
  }
  LocateSelectedMember(!alt, false, true);
}

void TQoExplorerForm::DetailsListDblClick() {
  if (DetailsUpdating()) return;
  TCustomAction* edit = FindAction(u"EditMemberAction");
  if (edit != nullptr && edit->OnExecute) {
    edit->Execute();
    return;
  }
  // Until the member editor is there, a double click shows the member.
  PostRowRequest(TExplorerItemRequest::Locate, detailsList_->ItemFocused());
}

void TQoExplorerForm::DetailsListKeyDown(TWord& key, TShiftState shift) {
  const TRavonOptions& options = RavonOptions();
  if (shift == 0 && HasOption(options.AutoClearSearchBar, sbsDetails)) memberSearchText_.clear();
  if (key == VK_ESCAPE && options.EscapeFocussesEditor) {
    if (TEditorInterface* editor = EditorInterface()) editor->SetFocus();
    key = 0;
  }
}

// ---- in-place rename ---------------------------------------------------------------------------

void TQoExplorerForm::DetailsListEditing(int index, bool& allowEdit) {
  allowEdit = false;
  if (DetailsUpdating() || index != detailsList_->ItemFocused()) return;
  TCodeItem* item = FocusedMember();
  if (item == nullptr || item->GetBadFormat() || IsUnrenamableKind(item->Kind())) return;
  if (link_ == nullptr || !link_->IsUpToDate()) return;
  if (designerClassKind_ != 0) {
    if (TDesignerInterface* designer = Designer()) {
      const int capabilities = designer->Capabilities();
      if (designer->IsComponentField(item) && (capabilities & kCapabilityRenameComponent) == 0) return;
      if (designer->IsEventHandler(item) && (capabilities & kCapabilityRenameEventHandler) == 0) return;
    }
  }
  TModuleEditor* editor = ModuleEditor();
  if (editor == nullptr || !editor->CanRenameEntity(item)) return;
  allowEdit = true;
  SetLabelEditing(true);
}

void TQoExplorerForm::DetailsListChangeEditText(int index, String& text) {
  if (index >= 0 && index < displayCache_.Count()) text = displayCache_.Get(index).Name;
}

void TQoExplorerForm::DetailsListEdited(int index, String& text) {
  SetLabelEditing(false);
  const bool valid = index >= 0 && index < displayCache_.Count();
  if (KeyIsDown(VK_ESCAPE)) {
    if (valid) text = displayCache_.Get(index).Caption;
    PostListRequest(TExplorerItemRequest::FocusList, 0);
    return;
  }
  if (DetailsUpdating() || !valid) return;
  TCodeItem* item = displayCache_.GetCodeItem(index);
  const String name = Trim(text);
  if (item == nullptr || item->Name() == name) return;
  const String oldName = String(item->Name());
  item->ValidateName(oldName, name);
  if (TModuleEditor* editor = ModuleEditor()) editor->RenameItem(item, oldName, name);
}

void TQoExplorerForm::DetailsListCancelEdit(int /*index*/) { SetLabelEditing(false); }

// ---- selections --------------------------------------------------------------------------------

TCodeItem* TQoExplorerForm::FocusedMember() {
  const int row = detailsList_->ItemFocused();
  return row >= 0 && row < displayCache_.Count() ? displayCache_.GetCodeItem(row) : nullptr;
}

std::vector<TCodeItem*> TQoExplorerForm::SelectedMembers(int mode, bool validate) {
  std::vector<TCodeItem*> list;
  const bool search = ViewIsModuleSearch();
  if (!IsContainerKind(viewKind_) && !(search && (mode == 1 || mode == 2))) return list;
  const TCodeItem* owner = nullptr;
  for (int row : detailsList_->SelectedIndexes()) {
    if (row >= displayCache_.Count()) continue;
    TCodeItem* item = displayCache_.GetCodeItem(row);
    if (item == nullptr) continue;
    if (search && mode == 1) {
      if (!IsSearchMemberKind(item->Kind())) continue;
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

void TQoExplorerForm::GetSelection(TCodeItem*& container, std::vector<TCodeItem*>& list, bool validate) {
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
  container = TContentsTree::NodeItem(contentsTree_->Selected());
}

void TQoExplorerForm::RememberMemberSelection() {
  TPendingMemberSelection pending;
  for (int row : detailsList_->SelectedIndexes()) {
    if (row >= displayCache_.Count()) continue;
    if (TCodeItem* item = displayCache_.GetCodeItem(row)) pending.items.push_back(item);
  }
  pending.focused = FocusedMember();
  pendingSelection_ = std::move(pending);
}

void TQoExplorerForm::RestoreMemberSelection() {
  if (!pendingSelection_) return;
  const TPendingMemberSelection pending = std::move(*pendingSelection_);
  pendingSelection_.reset();
  BeginDetailsUpdate();
  detailsList_->ClearSelection();
  detailsList_->SetItemFocused(-1);
  const int count = std::min(detailsList_->ItemCount(), displayCache_.Count());
  int focusedRow = -1;
  for (int row = 0; row < count; ++row) {
    TCodeItem* item = displayCache_.GetCodeItem(row);
    if (item == nullptr) continue;
    if (std::find(pending.items.begin(), pending.items.end(), item) != pending.items.end()) {
      detailsList_->SetSelected(row, true);
    }
    if (item == pending.focused && focusedRow < 0) focusedRow = row;
  }
  if (focusedRow >= 0) {
    detailsList_->SetItemFocused(focusedRow);
    detailsList_->MakeVisible(focusedRow);
  }
  EndDetailsUpdate();
}

// ---- commands ------------------------------------------------------------------------------------

void TQoExplorerForm::UpdateDetailsActions() {
  // What the view and the focused row make evident; the member commands
  // add their own rules.
  TCodeItem* focused = FocusedMember();
  const bool member = focused != nullptr;
  SetActionEnabled(u"EditMemberAction", member);
  SetActionEnabled(u"RenameMemberAction", member && !IsUnrenamableKind(focused->Kind()));
  SetActionEnabled(u"SelectCodeAction", member && focused->LineNr() >= 0);
  SetActionEnabled(u"LocateImplAction", member && focused->IsRoutine());
  SetActionEnabled(u"ChangeVisibilityAction", member && ViewHasVisibility());
}

}  // namespace qor
