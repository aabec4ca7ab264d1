// Filter groups on toolbars and menus: the items of one parent that share
// a GroupIndex and are marked as filter items (MakeFilterItem) check and
// uncheck themselves as multi-select filters instead of radio items.
//
// The handler's checked hook (installed while the handler lives) runs for
// every item whose checked state changes: it always keeps the platform
// from unchecking the item's radio siblings, and, unless locked, with Ctrl
// and Shift held checks the whole group; with Ctrl alone, when the item is
// now checked, unchecks every other item of the group (of any kind)
// without running their actions, so the clicked filter is the only one.
// The lock is held while the hook runs, so the changes it makes do not run
// it again. Its grey image hook draws an enabled, unchecked filter item's
// image greyed.
//
// One process-wide handler: InitFilterHandler at start-up, DoneFilterHandler
// at shut-down. Main thread only.
#pragma once

#include "platform/ui/controls/Menus.h"
#include "platform/ui/widgets/ToolBars.h"

namespace qor {

class TTB2FilterHandler {
 public:
  TTB2FilterHandler();
  // Puts back the hooks it replaced.
  ~TTB2FilterHandler();
  TTB2FilterHandler(const TTB2FilterHandler&) = delete;
  TTB2FilterHandler& operator=(const TTB2FilterHandler&) = delete;

  // Every visible filter item of the item's group is checked; true for an
  // item without a parent.
  static bool IsGroupDown(const TMenuItem& item);
  // Checks (unchecks) every filter item of the group, then, unless locked,
  // runs the item's action handler (without one, its click handler) once.
  void SetGroupDown(TMenuItem& item, bool down);
  // Inverts every filter item of the group, then runs the item's handler as
  // SetGroupDown does.
  void ToggleGroup(TMenuItem& item);

  void Lock() { ++lockCount_; }
  void Unlock() {
    if (lockCount_ > 0) --lockCount_;
  }
  bool Locked() const { return lockCount_ > 0; }

  // Whether the toolbar draws the item's image greyed: an enabled filter
  // item that is not checked.
  static bool DrawsGreyed(const TMenuItem& item);

 private:
  void CheckedChanged(TMenuItem& item, bool& uncheckGroup);
  void RunHandler(TMenuItem& item);

  int lockCount_ = 0;
  TMenuItemCheckedHook previousChecked_;
  TToolbarGreyImageHook previousGrey_;
};

// Marks item as a filter item that checks itself when clicked (AutoCheck),
// and makes its action, when it is a TCustomAction, AutoCheck too.
void MakeFilterItem(TMenuItem& item);

// The process-wide handler; nullptr outside InitFilterHandler ..
// DoneFilterHandler.
TTB2FilterHandler* FilterHandler();
void InitFilterHandler();
void DoneFilterHandler();

}  // namespace qor
