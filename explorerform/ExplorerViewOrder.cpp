/*
 * Builds the explorer's sort menus and rearrange actions and carries out what the user picks in
 * them. A sort item carries its order as a number in its Tag: a click casts the tag to the
 * option's enum and stores it in RavonOptions(), and opening a menu reads the option back to check
 * the matching item, so the orders themselves are not kept here. The rearrange mode is kept here;
 * both actions go through SetRearrangeMode, which updates the actions and then has the filters run
 * again. The creation methods come first, since later code finds actions and menus by name.
 */
#include "explorerform/ExplorerViewOrder.h"

#include <functional>

#include "codemodel/language/SourceLanguage.h"
#include "explorerform/ExplorerControls.h"
#include "explorerform/ExplorerFilters.h"
#include "explorerform/ExplorerForm.h"
#include "platform/rtl/system/SysUtils.h"

namespace qor {

namespace {

// The position of a caption becomes the tag of its item and so the TMemberOrder value that a click
// stores; captions can only be moved or inserted together with the enum.
constexpr const Char* kSortByCaptions[] = {
    u"Code", u"Name", u"Visibility, Name", u"Kind, Name", u"Visibility, Kind, Name", u"Kind, Visibility,Name"};
constexpr const Char* kDetailsSortingCaptions[] = {
    u"Code", u"Name", u"Visibility, Name", u"Kind, Name", u"Visibility, Kind, Name", u"Kind, Visibility, Name"};
constexpr const Char* kContentsOrderCaptions[] = {u"Code", u"Name", u"Hierarchy"};

}  // namespace

// ---- creation --------------------------------------------------------------------------------------

void TExplorerViewOrder::CreateRearrangeActions() {
  TActionList* filters = form_.MemberFilterActions();
  TAction* rearrange = AddExplorerAction(filters, u"RearrangeModeAction", u"Rearrange");
  rearrange->OnExecute = [this](TObject*) { RearrangeModeActionExecute(); };
  TAction* rearrangeImpl = AddExplorerAction(filters, u"RearrangeImplModeAction", u"Rearrange Implementations");
  rearrangeImpl->OnExecute = [this](TObject*) { RearrangeImplModeActionExecute(); };
  // The move commands start hidden because the mode starts at 0; SetRearrangeMode shows them for
  // modes 1 and 2.
  AddExplorerAction(form_.DetailsActions(), u"MoveUpAction", u"Move Entity Up")->SetVisible(false);
  AddExplorerAction(form_.DetailsActions(), u"MoveDownAction", u"Move Entity Down")->SetVisible(false);
}

void TExplorerViewOrder::CreateSortMenus() {
  // Fills all three menus. An item is named by the prefix and its tag, for example SortBy0 to
  // SortBy5, and the different prefixes keep the names apart within the form.
  const auto fill = [this](TMenuItem& parent, const Char* prefix, const Char* const* captions, int count,
                           const std::function<void(TMenuItem&)>& click) {
    for (int tag = 0; tag < count; ++tag) {
      TMenuItem* item = AddExplorerMenuItem(&form_, String(prefix) + IntToStr(tag), parent);
      item->SetCaption(captions[tag]);
      item->SetTag(tag);
      item->SetRadioItem(true);
      item->SetGroupIndex(1);
      // The handler runs long after fill has returned, so it holds its own copy of click; a
      // captured reference to the parameter would dangle.
      item->OnClick = [item, click](TObject*) { click(*item); };
    }
  };
  const auto sort = [this](TMenuItem& item) { ChangeSortMode(item); };
  fill(form_.Controls().SortByPopupMenu->Items(), u"SortBy", kSortByCaptions, 6, sort);
  form_.Controls().SortByPopupMenu->OnPopup = [this](TObject*) {
    SortByPopupMenuPopup(form_.Controls().SortByPopupMenu->Items());
  };
  auto* detailsSorting = AddExplorerMenuItem(&form_, u"DetailsSortingItem", form_.Controls().DetailsPopup->Items());
  detailsSorting->SetCaption(u"Order Members View by");
  fill(*detailsSorting, u"DetailsSorting", kDetailsSortingCaptions, 6, sort);
  detailsSorting->OnPopup = [this, detailsSorting](TObject*) { SortByPopupMenuPopup(*detailsSorting); };
  auto* contentsOrder = AddExplorerMenuItem(&form_, u"ContentsOrderItem", form_.Controls().ContentsPopup->Items());
  contentsOrder->SetCaption(u"Order Contents View by");
  fill(*contentsOrder, u"ContentsOrder", kContentsOrderCaptions, 3,
       [this](TMenuItem& item) { ChangeContDisplayMode(item); });
  contentsOrder->OnPopup = [this](TObject*) { ContentsOrderItemClick(); };
}

// ---- view orders -----------------------------------------------------------------------------------

void TExplorerViewOrder::ChangeSortMode(TMenuItem& item) {
  const auto tag = item.Tag();
  // The range is tested before the cast, so an item with a foreign tag leaves the option as it
  // was.
  if (tag < moCode || tag > moKindVisibility) return;
  RavonOptions().SetDetailsSortMode(static_cast<TMemberOrder>(tag));
}

void TExplorerViewOrder::SortByPopupMenuPopup(TMenuItem& menu) {
  const auto mode = static_cast<std::intptr_t>(RavonOptions().DetailsSortMode());
  // The check is set on all items, not just the current one, so that the mark from an earlier
  // opening goes away.
  for (int i = 0; i < menu.Count(); ++i) menu.Items(i)->SetChecked(menu.Items(i)->Tag() == mode);
}

void TExplorerViewOrder::ChangeContDisplayMode(TMenuItem& item) {
  const auto tag = item.Tag();
  if (tag < dmCode || tag > dmHierarchy) return;
  RavonOptions().SetContentsDisplayMode(static_cast<TContentsDisplayMode>(tag));
}

void TExplorerViewOrder::ContentsOrderItemClick() {
  // This name has to match the one CreateSortMenus gives the submenu.
  TMenuItem* menu = form_.Controls().ContentsPopup->Items().FindItem(u"ContentsOrderItem");
  const auto mode = static_cast<std::intptr_t>(RavonOptions().ContentsDisplayMode());
  for (int i = 0; i < menu->Count(); ++i) menu->Items(i)->SetChecked(menu->Items(i)->Tag() == mode);
}

// ---- rearrange mode --------------------------------------------------------------------------------

void TExplorerViewOrder::SetRearrangeMode(int mode) {
  // Asking for the mode already in force changes nothing, so it neither clears the search text nor
  // runs the filters.
  if (mode < 0 || mode > 2 || mode == rearrangeMode_) return;
  // Set before the calls below, so that whatever asks RearrangeMode() during the filter run gets
  // the new mode.
  rearrangeMode_ = mode;
  if (TCustomAction* action = form_.FindAction(u"RearrangeModeAction")) action->SetChecked(mode == 1);
  if (TCustomAction* action = form_.FindAction(u"RearrangeImplModeAction")) action->SetChecked(mode == 2);
  for (const Char* name : {u"MoveUpAction", u"MoveDownAction"}) {
    if (TCustomAction* action = form_.FindAction(name)) action->SetVisible(mode != 0);
  }
  // Cleared before FilterChange, so that the filter run starts with an empty member search.
  if (mode != 0) form_.Filters().SetMemberSearchText(String());
  form_.Filters().FilterChange();
}

// A second click leaves the mode: 1 goes to 0, while 0 and 2 both go to 1.
void TExplorerViewOrder::RearrangeModeActionExecute() { SetRearrangeMode(rearrangeMode_ == 1 ? 0 : 1); }

void TExplorerViewOrder::RearrangeImplModeActionExecute() {
  // Without a current language, and for C#, nothing changes. The null test has to come first
  // because the second test calls through the pointer.
  if (form_.CurrentLanguage() == nullptr || form_.CurrentLanguage()->IsCSharp()) return;
  SetRearrangeMode(rearrangeMode_ == 2 ? 0 : 2);
}

}  // namespace qor
