// More controls of the headless widget layer: panels, splitters, radio
// groups, images, bitmap buttons and page controls with their tab sheets.
//
// A splitter sits beside the control it sizes (Control) in the same parent
// and is aligned as that control is. Dragging it with the left button
// sizes the control across the alignment by the mouse's movement (growing
// it when the splitter moves away from its side), never below MinSize; the
// release or CancelDrag ends the drag. Its cursor is the splitter cursor of
// its orientation; Beveled draws a raised frame.
//
// A radio group holds one radio button per item (Buttons(i) gives each,
// for enabling one item or placing it); setting ItemIndex from code checks
// that button and fires the group's OnClick, as the user's click does;
// changing the items rebuilds the buttons without a click. The buttons are
// laid out in Columns columns inside the group's caption.
//
// A page control shows its active page; the others are hidden. Setting
// ActivePage from code fires nothing; the user's switch (ChoosePage, the
// Ctrl+Tab keys) asks OnChanging, switches and fires OnChange. Hiding the
// active page's tab (TabVisible false) activates the next visible page.
// When the focus was inside a page that is put away, it moves to the page
// control.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/rtl/classes/Classes.h"
#include "platform/rtl/text/String.h"
#include "platform/ui/base/Dialogs.h"
#include "platform/ui/controls/Controls.h"
#include "platform/ui/controls/EventFilter.h"
#include "platform/ui/controls/StdCtrls.h"

namespace qor {

// ---- panels and images ------------------------------------------------------------------

enum class TBevelCut { bvNone, bvLowered, bvRaised, bvSpace };

class TCustomPanel : public TCustomControl {
  QOR_PERSISTENT_CLASS(TCustomPanel)

 public:
  explicit TCustomPanel(TComponent* owner);

  TBevelCut BevelOuter() const { return bevelOuter_; }
  void SetBevelOuter(TBevelCut value) { bevelOuter_ = value; }
  TBevelCut BevelInner() const { return bevelInner_; }
  void SetBevelInner(TBevelCut value) { bevelInner_ = value; }
  int BevelWidth() const { return bevelWidth_; }
  void SetBevelWidth(int value) { bevelWidth_ = value; }
  TAlignment Alignment() const { return alignment_; }
  void SetAlignment(TAlignment value) { alignment_ = value; }
  bool ParentBackground() const { return parentBackground_; }
  void SetParentBackground(bool value) { parentBackground_ = value; }

 private:
  TBevelCut bevelOuter_ = TBevelCut::bvRaised;
  TBevelCut bevelInner_ = TBevelCut::bvNone;
  int bevelWidth_ = 1;
  TAlignment alignment_ = TAlignment::taCenter;
  bool parentBackground_ = true;
};

class TPanel : public TCustomPanel {
  QOR_PERSISTENT_CLASS(TPanel)

 public:
  using TCustomPanel::TCustomPanel;
};

// The picture is an image's resource name; nothing is loaded.
class TImage : public TGraphicControl {
  QOR_PERSISTENT_CLASS(TImage)

 public:
  explicit TImage(TComponent* owner);

  const String& Picture() const { return picture_; }
  void SetPicture(const String& value) { picture_ = value; }
  bool Center() const { return center_; }
  void SetCenter(bool value) { center_ = value; }
  bool Stretch() const { return stretch_; }
  void SetStretch(bool value) { stretch_ = value; }
  bool Transparent() const { return transparent_; }
  void SetTransparent(bool value) { transparent_ = value; }

 private:
  String picture_;
  bool center_ = false;
  bool stretch_ = false;
  bool transparent_ = false;
};

// ---- splitters ---------------------------------------------------------------------------

class TSplitter : public TCustomControl {
  QOR_PERSISTENT_CLASS(TSplitter)

 public:
  // 3 pixels thick, MinSize 30, not beveled.
  explicit TSplitter(TComponent* owner);

  int MinSize() const { return minSize_; }
  void SetMinSize(int value) { minSize_ = value < 1 ? 1 : value; }
  bool Beveled() const { return beveled_; }
  void SetBeveled(bool value);
  TControl* Control() const { return control_.Get(); }
  virtual void SetControl(TControl* control);
  // Top- or bottom-aligned: it sizes heights.
  bool Horizontal() const;
  // The thickness across the alignment.
  int Extent() const;

  bool Dragging() const { return dragging_; }
  void CancelDrag() { dragging_ = false; }
  // The mouse, in client coordinates.
  virtual void MouseDown(TMouseButton button, TShiftState shift, int x, int y);
  virtual void MouseMove(TShiftState shift, int x, int y);
  virtual void MouseUp(TMouseButton button, TShiftState shift, int x, int y);

  void Paint() override;

 protected:
  // The drag from the point x, y (client coordinates) of the splitter.
  void StartDrag(int x, int y);
  void AlignChanged() override;

 private:
  TControlRef<TControl> control_;
  int minSize_ = 30;
  bool beveled_ = false;
  bool dragging_ = false;
  int dragStart_ = 0;
  int dragStartSize_ = 0;
};

// ---- radio groups ------------------------------------------------------------------------

class TCustomRadioGroup : public TCustomGroupBox {
  QOR_PERSISTENT_CLASS(TCustomRadioGroup)

 public:
  explicit TCustomRadioGroup(TComponent* owner);
  ~TCustomRadioGroup() override;

  TStringList& Items() { return *items_; }
  // -1 for none; set from code (clamped to -1 .. count-1), a new index
  // checks its button and fires OnClick.
  int ItemIndex() const { return itemIndex_; }
  void SetItemIndex(int value);
  int Columns() const { return columns_; }
  // At least 1.
  void SetColumns(int value);
  int ButtonCount() const { return static_cast<int>(buttons_.size()); }
  // EListError outside 0 .. count-1.
  TRadioButton* Buttons(int index) const;

 protected:
  void Resize() override;

 private:
  void UpdateButtons();
  void ArrangeButtons();
  void ButtonClicked(TRadioButton* button);

  std::unique_ptr<TStringList> items_;
  std::vector<TRadioButton*> buttons_;
  int itemIndex_ = -1;
  int columns_ = 1;
  bool updating_ = false;
};

class TRadioGroup : public TCustomRadioGroup {
  QOR_PERSISTENT_CLASS(TRadioGroup)

 public:
  using TCustomRadioGroup::TCustomRadioGroup;
};

// ---- bitmap buttons -----------------------------------------------------------------------

enum class TBitBtnKind { bkCustom, bkOK, bkCancel, bkHelp, bkYes, bkNo, bkClose, bkAbort, bkRetry, bkIgnore, bkAll };
enum class TButtonLayout { blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom };

// What a standard kind gives a button: the caption (with its accelerator),
// the modal result, and whether it is the default (OK, Yes) or the cancel
// button (Cancel, No). bkCustom gives an empty caption and mrNone.
struct TBitBtnKindInfo {
  const Char* caption = u"";
  TModalResult modalResult = mrNone;
  bool isDefault = false;
  bool isCancel = false;
};
TBitBtnKindInfo BitBtnKindInfo(TBitBtnKind kind);

class TBitBtn : public TButton {
  QOR_PERSISTENT_CLASS(TBitBtn)

 public:
  explicit TBitBtn(TComponent* owner);

  TBitBtnKind Kind() const { return kind_; }
  // A standard kind sets the caption, the modal result and Default (OK,
  // Yes) or Cancel (Cancel, No).
  void SetKind(TBitBtnKind value);
  // The glyph's image name and the index into an image list (-1: none).
  const String& Glyph() const { return glyph_; }
  void SetGlyph(const String& value) { glyph_ = value; }
  int ImageIndex() const { return imageIndex_; }
  void SetImageIndex(int value) { imageIndex_ = value; }
  int NumGlyphs() const { return numGlyphs_; }
  void SetNumGlyphs(int value) { numGlyphs_ = value; }
  // -1: the glyph and text are centred together.
  int Margin() const { return margin_; }
  void SetMargin(int value) { margin_ = value; }
  int Spacing() const { return spacing_; }
  void SetSpacing(int value) { spacing_ = value; }
  TButtonLayout Layout() const { return layout_; }
  void SetLayout(TButtonLayout value) { layout_ = value; }

  // A bkClose button closes its form.
  void Click() override;

 private:
  TBitBtnKind kind_ = TBitBtnKind::bkCustom;
  String glyph_;
  int imageIndex_ = -1;
  int numGlyphs_ = 1;
  int margin_ = -1;
  int spacing_ = 4;
  TButtonLayout layout_ = TButtonLayout::blGlyphLeft;
};

// ---- page controls ---------------------------------------------------------------------------

class TPageControl;

class TTabSheet : public TWinControl {
  QOR_PERSISTENT_CLASS(TTabSheet)

 public:
  explicit TTabSheet(TComponent* owner);
  ~TTabSheet() override;

  TPageControl* PageControl() const { return pageControl_; }
  // Leaves the previous page control and becomes its last page.
  void SetPageControl(TPageControl* control);
  bool TabVisible() const { return tabVisible_; }
  void SetTabVisible(bool value);
  // The position among the pages, -1 without page control.
  int PageIndex() const;
  void SetPageIndex(int value);
  // The position among the visible tabs, -1 when the tab is hidden.
  int TabIndex() const;
  int ImageIndex() const { return imageIndex_; }
  void SetImageIndex(int value) { imageIndex_ = value; }

 private:
  friend class TPageControl;
  TPageControl* pageControl_ = nullptr;
  bool tabVisible_ = true;
  int imageIndex_ = -1;
};

using TTabChangingEvent = std::function<void(TObject* sender, bool& allowChange)>;

class TPageControl : public TWinControl {
  QOR_PERSISTENT_CLASS(TPageControl)

 public:
  explicit TPageControl(TComponent* owner);
  ~TPageControl() override;

  int PageCount() const { return static_cast<int>(pages_.size()); }
  // EListError outside 0 .. count-1.
  TTabSheet* Pages(int index) const;
  TTabSheet* ActivePage() const { return activePage_; }
  // No events; a page of another control or a hidden tab is refused
  // (nothing changes).
  void SetActivePage(TTabSheet* page);
  int ActivePageIndex() const { return activePage_ ? activePage_->PageIndex() : -1; }
  void SetActivePageIndex(int index);
  // The next (or previous) page after current that has a visible tab when
  // checkTabVisible, wrapping around; nullptr when none.
  TTabSheet* FindNextPage(TTabSheet* current, bool goForward, bool checkTabVisible) const;
  // The user's switch to the next (previous) visible page.
  void SelectNextPage(bool goForward);
  // The user clicks the page's tab: OnChanging may refuse, then the page
  // becomes active and OnChange fires. False when nothing changed.
  bool ChoosePage(TTabSheet* page);
  // The page whose caption (without accelerator marks) is text, ignoring
  // case; nullptr when there is none.
  TTabSheet* FindPage(const String& text) const;
  // Where the pages sit inside the control.
  TRect DisplayRect() const;

  bool DialogKey(TWord key, TShiftState shift) override;

  TNotifyEvent OnChange;
  TTabChangingEvent OnChanging;

 protected:
  void Resize() override;

 private:
  friend class TTabSheet;
  void PlacePages();
  void PageRemoved(TTabSheet* page);

  std::vector<TTabSheet*> pages_;
  TTabSheet* activePage_ = nullptr;
};

}  // namespace qor
