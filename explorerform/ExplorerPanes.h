// The explorer form's panes: the layout of the contents and members panes
// and their splitters, the location panel, the documentation pane, the
// toolbars shown and the values the host keeps in the IDE desktop.
//
// Layout. ApplyLayout does nothing for the layout it has, so the option
// write at its end (which notifies the observers and so calls it again)
// ends there. Layout 0 puts the contents pane on top at a third of the
// form's client height with VSplitter below it, layout 1 on the left at a
// third of the client width with HSplitter beside it. ClampSplit keeps the
// pane inside the form (see ClampSplitExtent). Split reads and writes the
// pane's extent; 0 writes nothing.
//
// Main thread only.
#pragma once

#include "platform/rtl/text/String.h"

namespace qor {

class TActionList;
class TQoExplorerForm;
class TQoShutter;

struct TExplorerDesktopValues {
  int Layout = 0;  // 0 vertical, 1 horizontal
  int Split = 0;   // contents pane extent; 0 = none stored
  bool ContentsClosed = false;
};

// The pane extent ClampSplit gives: nothing changes (the current extent)
// when client is not above minSize; when 2 * minSize + splitter fits,
// min(max(current, minSize), client - minSize - splitter); otherwise half
// of (client - splitter), at least 1.
int ClampSplitExtent(int client, int current, int minSize, int splitter);

class TExplorerPanes {
 public:
  explicit TExplorerPanes(TQoExplorerForm& form) : form_(form) {}
  TExplorerPanes(const TExplorerPanes&) = delete;
  TExplorerPanes& operator=(const TExplorerPanes&) = delete;

  // ---- layout
  int Layout() const { return layout_; }
  void ApplyLayout(int layout);
  void ClampSplit();
  void FormResize();
  void SetResizeSuspended(bool value);
  bool ResizeSuspended() const { return resizeSuspended_; }
  // The contents pane's height (layout 0) or width (layout 1); 0 writes
  // nothing.
  int Split() const;
  void SetSplit(int value);
  // The closed state of the active splitter.
  bool ContentsClosed() const;
  void SetContentsClosed(bool value);
  // The split the desktop file gave, applied when the host is shown.
  void ApplyPendingSplit();
  int PendingSplit() const { return pendingSplit_; }
  void EnsureContentsVisible();
  void LoadDesktopState(const TExplorerDesktopValues& values);
  TExplorerDesktopValues SaveDesktopState() const;

  // ---- the location panel, the documentation pane and the toolbars
  // Creation: the location label's hint kept, both labels emptied, the
  // location label in the panel's font.
  void PrepareLocationPanel();
  void UpdateLocationPanel();
  void UpdateDocPane();
  void UpdateDocTracking();
  void UpdateToolbars();
  bool DocPaneClosed() const;
  void SetDocPaneClosed(bool value);
  int DocSplit() const;
  void SetDocSplit(int value);
  // The documentation pane's action list; nullptr before the pane is made.
  TActionList* GetDocActionList() const;
  int TipsHeight() const { return tipsHeight_; }
  void SetTipsHeight(int value) { tipsHeight_ = value; }

 private:
  TQoShutter* ActiveSplitter() const;

  TQoExplorerForm& form_;
  int layout_ = 0;
  int pendingSplit_ = 0;
  bool resizeSuspended_ = false;
  String locationHint_;
  int tipsHeight_ = 108;
};

}  // namespace qor
