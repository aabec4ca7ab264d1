// The event handler analysis window: a dockable window listing, for the
// module of the top-module tracker's link, which component events are wired
// to which handlers of the designed class and which handler candidates are
// wired to nothing (EventHandlerRows.h has the rows).
//
// Controls: the status label; the owner-data list "Component", "Event",
// "Event Handler" (multi-select, read-only, row select; image 50 for a wired
// row, 0 for an unwired one; the empty text kNoEventHandlers); the actions
// "Refresh" (F5), "Report..." and "Select Component" (Ctrl+Enter); a popup
// menu with "Report...", "Locate Handler", "Select Component", "Refresh"
// and "Sort on" with "Component", "Event", "Event Handler".
//
//   Rebuild               the rows from the link's designer and module, the
//                         status, the item count, the sort, then the rows of
//                         the handler at the editor's caret selected
//   LocateHandler         the link's module brought up to date; the caret
//                         to the first line inside the handler's body (its
//                         implementation when it has one): top line the
//                         item's first line with its prolog; with keep focus
//                         the editor comes forward and the focus stays here
//   SyncWithDesignerSelection
//                         a designer that can select: the handlers of the
//                         first selected component; when the caret is not
//                         in one of them, LocateHandler on the first; then
//                         the rows of the handler at the caret selected
//   Focusing a row locates its handler (keep focus); "Select Component" (and
//   a double click) selects the focused row's component in the designer.
//   "Report..." needs the text output dialog, which is not built: it says so
//   and stops. Esc without modifiers closes the window; activating the
//   window brings the link's module up to date.
//
// Caption: "Qor :: Event handler view" floating, "Event handlers" docked.
// Closing hides the window; the add-in's end frees it, and its process-wide
// variable is cleared when it is destroyed (ShowEventInfoView makes a new
// one).
//
// Main thread only.
#pragma once

#include <memory>

#include "ide/bridge/DockableForm.h"
#include "ide/events/EventHandlerRows.h"

namespace qor {

class TAction;
class TActionList;
class TLabel;
class TListView;
class TPopupMenu;
class TQorModuleLink;
class TTopModuleObserver;

inline constexpr const Char* kEventInfoSection = u"QoEventInfoForm";
inline constexpr const Char* kEventInfoFloatingCaption = u"Qor :: Event handler view";
inline constexpr const Char* kEventInfoDockedCaption = u"Event handlers";
inline constexpr const Char* kEventReportNotAvailable = u"The report's text output dialog is not available yet";

class TQoEventInfoForm : public TIDEDockableForm {
  QOR_PERSISTENT_CLASS(TQoEventInfoForm)

 public:
  explicit TQoEventInfoForm(TComponent* owner);
  ~TQoEventInfoForm() override;

  void Rebuild();
  void SetSortColumn(int column);
  void LocateHandler(const String& handlerName, bool keepFocus);
  void SyncWithDesignerSelection();
  void SelectComponent();
  void Report();

  String CustomFormState() const;
  void SetCustomFormState(const String& state);

  const TEventHandlerRows& Rows() const { return rows_; }
  TListView& List() const { return *list_; }
  TLabel& StatusLabel() const { return *status_; }
  TPopupMenu& Popup() const { return *popup_; }

 protected:
  void UpdateDockCaption() override;
  void DoShow() override;

 private:
  void CreateControls();
  TQorModuleLink* Link() const;
  // The handler at the editor's caret; '' when none.
  String CurrentHandler() const;
  void SelectCurrentHandler();
  void ShowSortIndicator();
  void UpdateModule();

  TEventHandlerRows rows_;
  TLabel* status_ = nullptr;
  TListView* list_ = nullptr;
  TActionList* actions_ = nullptr;
  TPopupMenu* popup_ = nullptr;
  std::unique_ptr<TTopModuleObserver> observer_;
  bool locating_ = false;
};

// The window, made on first use, activated, then synchronised with the
// designer's selection.
TQoEventInfoForm& ShowEventInfoView();
// The window when it exists.
TQoEventInfoForm* EventInfoView();

}  // namespace qor
