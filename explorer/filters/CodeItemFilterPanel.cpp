/*
 * Connects real button controls to a TCodeItemFilter, which holds the state and calculates the
 * layout. User clicks travel from the buttons through ButtonsChanged into the filter, whose event
 * is passed on with the panel as sender. Property setters go the other way: they store the value
 * in the filter first, then read it back to update the buttons, so limits applied by the filter
 * also reach the controls.
 */
#include "explorer/filters/CodeItemFilterPanel.h"

namespace qor {

namespace {

template <class F>
void ForFilterableKinds(F f) {
  for (int k = 0; k < kCodeItemKindCount; ++k) {
    const auto kind = static_cast<TCodeItemKind>(k);
    if (kFilterableKinds.Contains(kind)) f(kind);
  }
}

}  // namespace

TCodeItemFilterPanel::TCodeItemFilterPanel(TComponent* owner) : TCustomPanel(owner) {
  SetBevelOuter(TBevelCut::bvNone);
  SetBevelInner(TBevelCut::bvNone);
  filter_.OnFilterChange = [this](TObject*) {
    if (OnFilterChange) OnFilterChange(this);
  };
  ForFilterableKinds([this](TCodeItemKind kind) {
    auto* button = new TFilterButton(this);
    button->SetGroupIndex(kKindFilterGroup);
    // Matches the filter's initial state, where every kind is down. It is set before the handler
    // is attached, because ButtonsChanged reads all the filterable buttons and the later ones are
    // still nullptr during this loop.
    button->SetDown(true);
    button->SetImageIndex(CodeItemKindImageIndex(kind));
    button->SetHint(TCodeItemFilter::ButtonHint(kind));
    button->SetTag(kind);
    button->SetFlat(filter_.Flat());
    button->OnFilterChange = [this](TObject*) { ButtonsChanged(); };
    button->SetParent(this);
    buttons_[kind] = button;
  });
  showAll_ = new TImageSpeedButton(this);
  showAll_->SetImageIndex(kShowAllImage);
  showAll_->SetHint(kShowAllHint);
  showAll_->SetFlat(true);
  // The ckClass button only serves to identify the group, which all kind buttons share. ckClass
  // must therefore stay filterable, or this pointer would be nullptr.
  showAll_->OnClick = [this](TObject*) { ToggleFilterGroup(*buttons_[ckClass]); };
  showAll_->SetParent(this);
  UpdateEnabled();
  Arrange();
}

TFilterButton* TCodeItemFilterPanel::Button(TCodeItemKind kind) const {
  return kind < kCodeItemKindCount ? buttons_[kind] : nullptr;
}

void TCodeItemFilterPanel::SetButtonHeight(int value) {
  filter_.SetButtonHeight(value);
  Arrange();
}

void TCodeItemFilterPanel::SetButtonWidth(int value) {
  filter_.SetButtonWidth(value);
  Arrange();
}

void TCodeItemFilterPanel::SetEnabledItems(TCodeItems value) {
  filter_.SetEnabledItems(value);
  UpdateEnabled();
}

void TCodeItemFilterPanel::SetEnabled(bool value) {
  TCustomPanel::SetEnabled(value);
  filter_.SetEnabled(value);
  UpdateEnabled();
}

void TCodeItemFilterPanel::SetFlat(bool value) {
  filter_.SetFlat(value);
  ForFilterableKinds([this, value](TCodeItemKind kind) { buttons_[kind]->SetFlat(value); });
}

void TCodeItemFilterPanel::SetItems(TCodeItems value) {
  // Buttons may report each SetDown through ButtonsChanged, passing on half-finished sets. The
  // update holds the event back until filter_.SetItems has stored the final value.
  BeginUpdate();
  ForFilterableKinds([this, value](TCodeItemKind kind) { buttons_[kind]->SetDown(value.Contains(kind)); });
  filter_.SetItems(value);
  EndUpdate();
}

void TCodeItemFilterPanel::SetShowAllVisible(bool value) {
  filter_.SetShowAllVisible(value);
  Arrange();
}

void TCodeItemFilterPanel::SetStyle(TCodeItemFilterStyle value) {
  filter_.SetStyle(value);
  Arrange();
}

// Items() may change here, as it is limited to visible kinds, but the filter raises no change
// event for that.
void TCodeItemFilterPanel::SetVisibleItems(TCodeItems value) {
  filter_.SetVisibleItems(value);
  Arrange();
}

void TCodeItemFilterPanel::SetImages(TCustomImageList* images) {
  ForFilterableKinds([this, images](TCodeItemKind kind) { buttons_[kind]->SetImages(images); });
  showAll_->SetImages(images);
}

// Rebuilds the whole set from the buttons instead of tracking the one clicked, so a group toggle
// works the same way. Hidden buttons are read too and keep their state.
void TCodeItemFilterPanel::ButtonsChanged() {
  TCodeItems down;
  ForFilterableKinds([this, &down](TCodeItemKind kind) {
    if (buttons_[kind]->Down()) down.Include(kind);
  });
  filter_.SetItems(down);
}

void TCodeItemFilterPanel::UpdateEnabled() {
  ForFilterableKinds([this](TCodeItemKind kind) { buttons_[kind]->SetEnabled(filter_.ButtonEnabled(kind)); });
}

void TCodeItemFilterPanel::Arrange() {
  const bool horizontal = filter_.Style() == TCodeItemFilterStyle::cifsHorizontal;
  const TCodeItems visible = filter_.VisibleItems();
  ForFilterableKinds([this, visible](TCodeItemKind kind) { buttons_[kind]->SetVisible(visible.Contains(kind)); });
  showAll_->SetVisible(filter_.ShowAllVisible());
  // ckNone marks the "show all" button in the list of places. The offset runs along the filter, so
  // it becomes the left edge in a row and the top edge in a column.
  for (const TFilterButtonPlace& place : filter_.Places()) {
    TImageSpeedButton* button = place.kind == ckNone ? showAll_ : buttons_[place.kind];
    button->SetBounds(horizontal ? place.offset : 0, horizontal ? 0 : place.offset, filter_.ButtonWidth(),
                      filter_.ButtonHeight());
  }
  SetBounds(Left(), Top(), filter_.Width(), filter_.Height());
}

void TCodeItemFilterPanel::Resize() {
  // A wrong size is replaced at once and the inherited handling is skipped for it. Once the size
  // matches the filter's, the test fails, which ends the correction.
  if (Width() != filter_.Width() || Height() != filter_.Height()) {
    SetBounds(Left(), Top(), filter_.Width(), filter_.Height());
    return;
  }
  TCustomPanel::Resize();
}

}  // namespace qor
