// Collapsible group boxes and the drop popup handler of the entity dialogs.
//
// MakeCollapsible turns a group box into a section the user can fold away:
// a collapse button in the box's caption line (at 6, -1 in the box, glyph 0,
// hint "@Collapse|Collapse " + caption) and an expand button on the box's
// parent that stands in for the folded box (at the box's left + 6 and top -
// 1, glyph 1, hint "@Expand|Expand " + caption, anchored left and bottom,
// visible only while the box is folded). The box's caption moves to the
// buttons. Each button is as wide as the caption's text (without its
// accelerator mark) + 2 + 32 and 21 high.
//
// ToggleGroup inverts the box's visibility and changes its form's client
// height by (box height - 20) when it becomes visible, by (20 - box height)
// when it is hidden. The controls of the box's parent anchored exactly left
// and bottom whose top is not below the box's are anchored left and top
// while the form resizes (also when that raises), so they keep their place;
// the other bottom-anchored controls move with the form's bottom edge.
//
// The collapse glyphs are four 16 x 16 images cut from the image
// "COLLAPSING_IMAGES" (64 x 16): glyph 0 collapses, glyph 1 expands.
// CollapseImages is an image list of the four, made once.
//
// ChooseDropOption asks which of several operations a drop means: none
// gives false; one is taken without asking (unless it is disabled: a
// disabled operation is never performed); several are offered in a popup
// menu at the mouse position ("-" captions are separators), and the answer
// is false when the menu was dismissed.
//
// Main thread only.
#pragma once

#include <vector>

#include "platform/rtl/text/String.h"
#include "platform/ui/base/ImgList.h"
#include "platform/ui/controls/StdCtrls.h"
#include "platform/ui/widgets/ExtCtrls.h"

namespace qor {

inline constexpr const Char* kCollapseHint = u"@Collapse|Collapse ";
inline constexpr const Char* kExpandHint = u"@Expand|Expand ";
inline constexpr const Char* kCollapsingImages = u"COLLAPSING_IMAGES";
inline constexpr int kCollapseGlyph = 0;
inline constexpr int kExpandGlyph = 1;
inline constexpr int kFoldedGroupHeight = 20;

// The collapse (parent: the box) or expand (parent: the box's parent)
// button of a collapsible box.
class TCollapseBtn : public TBitBtn {
  QOR_PERSISTENT_CLASS(TCollapseBtn)

 public:
  TCollapseBtn(TCustomGroupBox* box, TWinControl* parent);
  TCustomGroupBox* Box() const { return box_.Get(); }
  // The inherited click, then ToggleGroup.
  void Click() override;

 private:
  TControlRef<TCustomGroupBox> box_;
};

void MakeCollapsible(TCustomGroupBox& box);
bool IsCollapsible(const TCustomGroupBox& box);
void ToggleGroup(TCustomGroupBox& box);
TCollapseBtn* FindExpandButton(const TCustomGroupBox& box);
// The image list of the four glyphs (made on first use, kept until
// FreeCollapseImages).
TCustomImageList& CollapseImages();
void FreeCollapseImages();

// ---- the drop popup ------------------------------------------------------------------------

struct TDropHandlerOption {
  int value = 0;
  String caption;
  bool enabled = true;
};
using TDropHandlerOptions = std::vector<TDropHandlerOption>;

void AddDropOption(const String& caption, int value, TDropHandlerOptions& options);
void AddDropOptionEx(const String& caption, int value, bool enabled, TDropHandlerOptions& options);
// See the header; value is set only when the answer is true.
bool ChooseDropOption(const TDropHandlerOptions& options, int& value);

}  // namespace qor
