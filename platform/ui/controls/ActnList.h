// Actions and action lists of the headless widget layer.
//
// An action holds a command's caption, hint, shortcut and state; controls
// and menu items linked to it (TControl::SetAction, TMenuItem::SetAction)
// show its caption, hint, enabled, visible and checked state and execute it
// when clicked. Execute first runs
// the update (OnUpdate), then, when the action is enabled, toggles Checked
// for an AutoCheck action and runs OnExecute. An action list frees its
// actions; it answers shortcuts (IsShortCut) for the form's keyboard
// pipeline: the first action whose ShortCut or one of its secondary
// shortcuts matches executes, and the key counts as handled when it did.
//
// ActionComponent is the component whose click is executing the action
// (a control, or the toolbar of a clicked toolbar item) while its handlers
// run; nullptr when the action runs by code, a shortcut or a menu.
//
// OnUpdate runs "continuously" as the platform does it, in idle time: the
// application's Idle (Forms.h) updates the actions of the shown forms.
#pragma once

#include <vector>

#include "platform/rtl/classes/Classes.h"
#include "platform/rtl/classes/Component.h"
#include "platform/rtl/text/String.h"
#include "platform/ui/controls/Controls.h"

namespace qor {

class TActionList;

class TBasicAction : public TComponent {
  QOR_PERSISTENT_CLASS(TBasicAction)

 public:
  explicit TBasicAction(TComponent* owner);
  // Unlinks every client that shows the action.
  ~TBasicAction() override;

  // Runs OnExecute; false when there is none.
  virtual bool Execute();
  // Runs OnUpdate; false when there is none.
  virtual bool Update();
  // Execute with ActionComponent set to component while it runs (the
  // previous one back afterwards).
  bool ExecuteFrom(TComponent* component);
  TComponent* ActionComponent() const { return actionComponent_; }

  void RegisterClient(TActionClient* client);
  void UnregisterClient(TActionClient* client);
  // Links client, whose action is held in slot, to action instead: leaves
  // the old action, joins the new one and tells the client (ActionChanged).
  static void Relink(TActionClient* client, TBasicAction*& slot, TBasicAction* action);

  TNotifyEvent OnExecute;
  TNotifyEvent OnUpdate;

 protected:
  // Tells every linked client.
  void Changed();

 private:
  std::vector<TActionClient*> clients_;
  TComponent* actionComponent_ = nullptr;
};

class TCustomAction : public TBasicAction {
  QOR_PERSISTENT_CLASS(TCustomAction)

 public:
  explicit TCustomAction(TComponent* owner);
  ~TCustomAction() override;

  TActionList* ActionList() const { return actionList_; }
  // Leaves the previous list and joins list (nullptr: none).
  void SetActionList(TActionList* list);

  const String& Caption() const { return caption_; }
  void SetCaption(const String& value);
  const String& Hint() const { return hint_; }
  void SetHint(const String& value);
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool value);
  bool Visible() const { return visible_; }
  void SetVisible(bool value);
  // Checking an action of a group (GroupIndex > 0) unchecks the other
  // actions of that group in the same list.
  bool Checked() const { return checked_; }
  void SetChecked(bool value);
  int GroupIndex() const { return groupIndex_; }
  void SetGroupIndex(int value);
  bool AutoCheck() const { return autoCheck_; }
  void SetAutoCheck(bool value) { autoCheck_ = value; }
  int ImageIndex() const { return imageIndex_; }
  void SetImageIndex(int value);
  int HelpContext() const { return helpContext_; }
  void SetHelpContext(int value) { helpContext_ = value; }
  // The group the IDE lists the action under (its key-binding pages, for
  // one); no effect on the action itself.
  const String& Category() const { return category_; }
  void SetCategory(const String& value) { category_ = value; }
  TShortCut ShortCut() const { return shortCut_; }
  // scNone removes the shortcut.
  void SetShortCut(TShortCut value);
  std::vector<TShortCut>& SecondaryShortCuts() { return secondary_; }
  const std::vector<TShortCut>& SecondaryShortCuts() const { return secondary_; }

  // Update, then, when enabled, AutoCheck and OnExecute; true when
  // OnExecute ran.
  bool Execute() override;

 private:
  TActionList* actionList_ = nullptr;
  String caption_;
  String hint_;
  bool enabled_ = true;
  bool visible_ = true;
  bool checked_ = false;
  int groupIndex_ = 0;
  bool autoCheck_ = false;
  int imageIndex_ = -1;
  int helpContext_ = 0;
  String category_;
  TShortCut shortCut_ = scNone;
  std::vector<TShortCut> secondary_;
};

class TAction : public TCustomAction {
  QOR_PERSISTENT_CLASS(TAction)

 public:
  using TCustomAction::TCustomAction;
};

class TActionList : public TComponent {
  QOR_PERSISTENT_CLASS(TActionList)

 public:
  explicit TActionList(TComponent* owner);
  // Frees its actions.
  ~TActionList() override;

  int ActionCount() const { return static_cast<int>(actions_.size()); }
  // EListError outside 0 .. count-1.
  TCustomAction* Actions(int index) const;
  // The action whose shortcut matches executes; true when it did.
  bool IsShortCut(TWord key, TShiftState shift);
  // Runs every action's update.
  void UpdateActions();

 private:
  friend class TCustomAction;
  std::vector<TCustomAction*> actions_;
};

// The shortcuts of one action list, saved, cleared and put back: a form
// suspends its shortcuts while a text is edited in place. Save records every
// action's ShortCut and secondary shortcuts; Clear removes them from the
// actions; Restore gives them back to the actions that are still in the
// list (an action freed or moved meanwhile is skipped) and forgets them. A
// Save while saved ones are held keeps the first record.
class TActionListState : public TObject {
 public:
  explicit TActionListState(TActionList* list) : list_(list) {}

  TActionList* List() const { return list_; }
  bool Saved() const { return saved_; }
  void SaveShortcuts();
  // Save, then Clear when clearShortcuts: a second call while the first
  // record is held still clears, and keeps the first record, so a nested
  // suspend never loses the shortcuts.
  void SaveShortcuts(bool clearShortcuts) {
    SaveShortcuts();
    if (clearShortcuts) ClearShortcuts();
  }
  void ClearShortcuts();
  void RestoreShortcuts();

 private:
  struct TSavedShortcuts {
    TCustomAction* action;
    TShortCut shortCut;
    std::vector<TShortCut> secondary;
  };
  TActionList* list_;
  bool saved_ = false;
  std::vector<TSavedShortcuts> shortcuts_;
};

}  // namespace qor
