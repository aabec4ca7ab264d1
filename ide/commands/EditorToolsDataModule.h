// The editor-tools data module: the add-in's editor commands as the
// actions of QorActions (category "Qor"), one per row of the command table
// (ide/commands/CommandTable.h), and the rules that enable, show and hide them.
//
// A command's handler runs the common pre-check (RunCheck) first unless its
// row says "no check": AllowShortCut decides whether it may run now (the
// main data module refuses a shortcut outside the code editor), and when it
// may, one use is counted for the action under the top module's language
// (undefined, Pascal, C#). A refused command counts nothing and does
// nothing. Then the row's steps go, over a command context of this run,
// to the dispatcher: by default each runs its operation on the top module
// link's module editor and its interfaces; a test may put a recorder in its
// place (SetDispatcher). Operations whose tool is not in the add-in yet
// raise EQoToolsException "<command> is not available yet" and are listed
// by their operation's name in NotImplementedCalls(). What a command raises
// goes to the application's exception handler (shown to the user, the
// silent abort not), whether the command came from a key, a menu or the
// action list; without an application it goes to the caller.
//
// Enabling (UpdateEntityActions, fed by the current-entity tracker), by the
// rows' rules:
//   status 1 (not ready) changes nothing;
//   the class rules run only when the classifier of the scope at the caret
//   differs from the one they last ran for, or once after creation (and
//   when forced); moving between members of one class does not re-run
//   them;
//   the item rules run on every status 0 (no file) and 2.
// Commands without a rule stay enabled.
//
// Language: TopModuleChanged captions QorAddStructAction "Add Record" or
// "Add Struct" and shows the Pascal-only commands only while the top module
// is Pascal; it runs once at creation and on every language change of the
// top-module tracker.
//
// Popups. The history command fills GlobalHistoryPopup from the
// navigation history (its entries, newest first, for the editor's file) and
// shows it at the caret's screen point when the code editor has the focus
// and the point is known; else, for a command that came from a control (a
// toolbar's button: the action's ActionComponent, or a control as the
// sender), just below that control's client area; else at the mouse
// position. The popup command fills QorPopupMenu with the commands (see
// BuildActionsMenu) and shows it at the caret's screen point, or at the
// mouse position when the editor does not know it.
//
// Undo rule (QorActionsUpdate): QorUndoLastAction is enabled exactly when
// the module link's synchronizer can undo its last edit.
//
// The actions are owned by the data module wherever they are listed (the
// main data module moves them into the IDE's action list), so its
// destruction takes every one of them out. One data module exists at a
// time (EditorToolsDataModule()). Main thread only.
#pragma once

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "codemodel/base/CodeModelTypes.h"
#include "codemodel/base/SourceLanguageKind.h"
#include "ide/commands/CommandTable.h"
#include "ide/trackers/CurrentEntityTracker.h"
#include "platform/rtl/classes/Component.h"
#include "platform/rtl/text/String.h"
#include "platform/ui/controls/ActnList.h"
#include "platform/ui/controls/Menus.h"

namespace qor {

class ICommandDispatcher;
class TClassifierKind;
class TCodeItem;
class TEditorInterface;
class TQorModuleLink;
class TTopModuleObserver;

inline constexpr const Char* kAddRecordCaption = u"Add Record";
inline constexpr const Char* kAddStructCaption = u"Add Struct";
inline constexpr const Char* kUsageCategoryEditor = u"Editor";

// Appends the commands to root by their groups (an action's Tag div 100 is
// its group, outside 1 .. kHighestCommandGroup group 0, which is root
// itself; Tag mod 100 its section): each group a submenu captioned with the
// group's caption, between separator lines (none between two group
// submenus in a row), a line before each new section; every item is a
// TQorMenuItem (ide/commands/IdeMenus.h), a command's item takes its action
// (caption, enabled, shortcut; remembered as its QorAction) and its index
// in actions as Tag, a group submenu -1, a line -2.
// withImages off: no item shows an image.
void BuildActionsMenu(TMenuItem& root, const std::vector<TAction*>& actions, bool withImages);

// The status of the entity information the current-entity tracker reports.

// The per-language use counts of the commands (the usage statistics keep
// them): a command registers under a category and counts one use per run.
class TCommandUsage {
 public:
  void RegisterCommand(const String& category, const String& name, const String& caption);
  void CountAction(const String& name, TSourceLanguageKind language);
  // 0 for a command never counted.
  int Count(const String& name, TSourceLanguageKind language) const;
  int Total() const { return total_; }
  // The category a command registered under; '' when none.
  String CategoryOf(const String& name) const;

 private:
  struct TEntry {
    String category;
    String caption;
    std::array<int, 3> counts{};
  };
  std::map<String, TEntry> entries_;
  int total_ = 0;
};

class TEditorToolsDataModule : public TComponent {
  QOR_PERSISTENT_CLASS(TEditorToolsDataModule)

 public:
  // The editor-tools commands' actions (images, captions, the Pascal-only
  // list), their usage registration, the top-module observer; then
  // TopModuleChanged once.
  explicit TEditorToolsDataModule(TComponent* owner = nullptr);
  ~TEditorToolsDataModule() override;

  TActionList& QorActions() const { return *qorActions_; }
  // The module's action of that name (ignoring case), wherever it is listed
  // now; nullptr when none.
  TAction* FindAction(StringView name) const;
  // The module's actions, in table order.
  const std::vector<TAction*>& Actions() const { return actions_; }

  // ---- virtual operations (the main data module overrides them)
  virtual void ImportAssembly() {}
  virtual bool AllowShortCut(TObject* sender);
  virtual void TopModuleChanged();
  virtual void AttachTopModuleObserver();
  virtual void AssignActionImages();

  // The common pre-check; see the header comment.
  bool RunCheck(TObject* sender, TCustomAction* action);
  // The top-module tracker's module link and its editor interface; nullptr
  // without a tracker.
  TQorModuleLink* GetModuleLink() const;
  TEditorInterface* GetEditorInterface() const;

  void AddPascalOnlyAction(TCustomAction* action);
  bool IsPascalOnlyAction(const TCustomAction* action) const;
  const std::vector<TCustomAction*>& PascalOnlyActions() const { return pascalOnly_; }

  // The current-entity tracker's notice: status kEntityNoFile, kEntityNotReady
  // or kEntityFound; item the innermost item at the caret (may be nullptr);
  // force re-runs the class-dependent table as after creation.
  void UpdateEntityActions(int status, TCodeItem* item, bool force);
  // The classifier the class-dependent table last ran for.
  const TClassifierKind* CurrentClassifier() const { return currentClassifier_.get(); }
  void QorActionsUpdate(TBasicAction* action, bool& handled);

  TPopupMenu& GlobalHistoryPopup() const { return *globalHistoryPopup_; }
  TPopupMenu& QorPopupMenu() const { return *qorPopupMenu_; }
  // The popups of the history and popup commands (see the header comment);
  // sender is the command's sender.
  void ShowHistoryPopup(TObject* sender);
  void ShowQorPopupMenu();
  // Fills QorPopupMenu anew with the commands (BuildActionsMenu over the
  // key bindings' commands in their order, else over QorActions).
  void FillQorPopupMenu();

  // The class template's text applied by the top module's editor.
  void ApplyTemplateText(const String& text);
  // The related-classes popup's navigation: another file (ignoring case) is
  // opened and the link brought up to date; the type of that name and kind
  // in the link's module gets the caret (its first line, prolog included, at
  // the top), then OnForceEntityUpdate. False when the type is not found.
  [[nodiscard]] bool NavigateToType(const String& fileName, const String& typeName, TCodeItemKind kind);
  // The current-entity tracker's ForceUpdate (the process's tracker, when
  // there is one, unless replaced).
  std::function<void()> OnForceEntityUpdate;

  // ---- the operations the commands run
  // Where the commands' steps go (ide/commands/CommandContext.h); nullptr:
  // each step runs (the default). Not owned.
  void SetDispatcher(ICommandDispatcher* dispatcher) { dispatcher_ = dispatcher; }
  // Raises EQoToolsException "<name> is not implemented", after listing it.
  [[noreturn]] void NotImplemented(const String& name);
  // Lists name as NotImplemented does, without raising.
  void RecordNotImplemented(const String& name) { notImplemented_.push_back(name); }
  const std::vector<String>& NotImplementedCalls() const { return notImplemented_; }

  // The top-module observer and the current-entity observer join the
  // process's trackers (those there are, and where they have not joined
  // yet), then TopModuleChanged: for trackers made after this module.
  void ConnectTrackers();

  TCommandUsage& Usage() { return usage_; }
  TTopModuleObserver& TopModuleObserver() const { return *topModuleObserver_; }

 protected:
  // The main data module's commands (the rows marked main), registered for
  // the usage statistics; its Pascal-only commands join the list.
  void AddMainCommands();

 private:
  void CreateCommands(bool main);
  void ExecuteCommand(const TCommandRow& row, TAction& action, TObject* sender);

  std::unique_ptr<TActionList> qorActions_;
  std::unique_ptr<TPopupMenu> globalHistoryPopup_;
  std::unique_ptr<TPopupMenu> qorPopupMenu_;
  std::vector<TAction*> actions_;
  std::shared_ptr<TClassifierKind> currentClassifier_;
  bool forceUpdate_ = true;
  std::vector<TCustomAction*> pascalOnly_;
  std::unique_ptr<TTopModuleObserver> topModuleObserver_;
  std::unique_ptr<TCurrentEntityObserver> entityObserver_;
  ICommandDispatcher* dispatcher_ = nullptr;
  std::vector<String> notImplemented_;
  TCommandUsage usage_;
  bool destroying_ = false;
};

// The process's editor-tools data module; nullptr when none.
TEditorToolsDataModule* EditorToolsDataModule();

}  // namespace qor
