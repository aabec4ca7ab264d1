/*
 * Folds group boxes by hiding them and shrinking their form, and asks the user which operation a
 * drop means. MakeCollapsible creates a pair of buttons per box, and a click on either reaches
 * ToggleGroup, which flips the box and shows the expand button in its place. The fold state is not
 * stored separately: it is the box's own visibility. The glyph list is shared and lives until
 * FreeCollapseImages.
 */
#include "entityeditors/controls/CollapsibleGroups.h"

#include <memory>

#include "platform/rtl/system/ScopeExit.h"
#include "platform/ui/controls/Forms.h"
#include "platform/ui/controls/Menus.h"

namespace qor {

// ---- collapsible groups ---------------------------------------------------------------------

TCollapseBtn::TCollapseBtn(TCustomGroupBox* box, TWinControl* parent) : TBitBtn(box->Owner()), box_(box) {
  // The parent alone decides the role: a button placed in the box itself collapses, one placed
  // elsewhere expands.
  const bool collapse = parent == box;
  const String caption = StripHotKey(box->Caption());
  SetTabStop(false);
  SetMargin(2);
  SetCaption(box->Caption());
  SetShowHint(true);
  SetGlyph(kCollapsingImages);
  SetImageIndex(collapse ? kCollapseGlyph : kExpandGlyph);
  SetHint((collapse ? String(kCollapseHint) : String(kExpandHint)) + caption);
  TCustomForm* form = box->ParentForm();
  const int textWidth = form ? form->Canvas().TextWidth(caption) : box->Canvas().TextWidth(caption);
  // Margin() must already be set here. A caption 60 pixels wide gives 60 + 2 + 32 = 94.
  const int width = textWidth + Margin() + 32;
  if (collapse) {
    SetBounds(6, -1, width, 21);
  } else {
    SetBounds(box->Left() + 6, box->Top() - 1, width, 21);
    // With these anchors and a top one pixel above the box's, the button is among the controls
    // ToggleGroup pins, so it stays at the box's place while the form shrinks.
    SetAnchors(akLeft | akBottom);
    SetVisible(false);
  }
  SetParent(parent);
}

void TCollapseBtn::Click() {
  TBitBtn::Click();
  if (TCustomGroupBox* box = Box()) ToggleGroup(*box);
}

bool IsCollapsible(const TCustomGroupBox& box) {
  for (int i = 0; i < box.ControlCount(); ++i) {
    if (dynamic_cast<TCollapseBtn*>(box.Controls(i))) return true;
  }
  return false;
}

// A second call does nothing, and a box without a parent is left alone because the expand button
// needs one. The caption is cleared last since both button constructors read it.
void MakeCollapsible(TCustomGroupBox& box) {
  if (IsCollapsible(box) || !box.Parent()) return;
  new TCollapseBtn(&box, &box);
  new TCollapseBtn(&box, box.Parent());
  box.SetCaption(String());
}

TCollapseBtn* FindExpandButton(const TCustomGroupBox& box) {
  TWinControl* parent = box.Parent();
  if (!parent) return nullptr;
  for (int i = 0; i < parent->ControlCount(); ++i) {
    // The parent can hold expand buttons of other boxes, or its own collapse button when it is
    // collapsible too, so the type alone does not identify the match.
    if (auto* button = dynamic_cast<TCollapseBtn*>(parent->Controls(i)); button && button->Box() == &box) {
      return button;
    }
  }
  return nullptr;
}

void ToggleGroup(TCustomGroupBox& box) {
  if (!IsCollapsible(box)) return;
  TWinControl* parent = box.Parent();
  std::vector<TControl*> pinned;
  if (parent) {
    for (int i = 0; i < parent->ControlCount(); ++i) {
      TControl* control = parent->Controls(i);
      if (control->Anchors() == (akLeft | akBottom) && control->Top() <= box.Top()) pinned.push_back(control);
    }
  }
  for (TControl* control : pinned) control->SetAnchors(akLeft | akTop);
  {
    const auto restore = ScopeExit([&] {
      for (TControl* control : pinned) control->SetAnchors(akLeft | akBottom);
    });
    // The flip comes before the resize, so Visible() below gives the new state. Folding a box 120
    // high takes 120 - 20 = 100 off the client height, and unfolding adds the same 100.
    box.SetVisible(!box.Visible());
    if (TCustomForm* form = box.ParentForm()) {
      const int change = box.Height() - kFoldedGroupHeight;
      form->SetClientHeight(form->ClientHeight() + (box.Visible() ? change : -change));
    }
  }
  if (TCollapseBtn* expand = FindExpandButton(box)) expand->SetVisible(!box.Visible());
}

namespace {

std::unique_ptr<TImageList>& CollapseImageSlot() {
  static std::unique_ptr<TImageList> images;
  return images;
}

}  // namespace

TCustomImageList& CollapseImages() {
  std::unique_ptr<TImageList>& images = CollapseImageSlot();
  if (!images) {
    images = std::make_unique<TImageList>(nullptr);
    images->SetResourceName(kCollapsingImages);
    images->AddBlank(4);
  }
  return *images;
}

// References from CollapseImages are invalid after this; the next call to it builds a new list.
void FreeCollapseImages() { CollapseImageSlot().reset(); }

// ---- the drop popup ------------------------------------------------------------------------

void AddDropOption(const String& caption, int value, TDropHandlerOptions& options) {
  AddDropOptionEx(caption, value, true, options);
}

void AddDropOptionEx(const String& caption, int value, bool enabled, TDropHandlerOptions& options) {
  options.push_back({value, caption, enabled});
}

// Leaves value untouched whenever the answer is false.
bool ChooseDropOption(const TDropHandlerOptions& options, int& value) {
  if (options.empty()) return false;
  if (options.size() == 1) {
    // A disabled operation is not performed without asking either.
    if (!options.front().enabled) return false;
    value = options.front().value;
    return true;
  }
  TPopupMenu menu(nullptr);
  menu.SetName(u"DropPopup");
  // A separate flag is needed because an option may carry any int, 0 included, so no value could
  // mean "dismissed".
  bool chosen = false;
  int chosenValue = 0;
  for (const TDropHandlerOption& option : options) {
    auto* item = new TMenuItem(&menu);
    item->SetCaption(option.caption);
    item->SetTag(option.value);
    item->SetEnabled(option.enabled);
    // The handler writes to locals of this function, so the pick must be delivered before Popup
    // returns; the result is read right after it.
    item->OnClick = [&chosen, &chosenValue, item](TObject*) {
      chosenValue = static_cast<int>(item->Tag());
      chosen = true;
    };
    menu.Items().Add(item);
  }
  const TScreen* screen = Screen();
  const TPoint at = screen ? screen->CursorPos() : TPoint{};
  menu.Popup(at.X, at.Y);
  if (chosen) value = chosenValue;
  return chosen;
}

}  // namespace qor
