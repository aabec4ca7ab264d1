/*
 * Turns the rows of a command table into actions, runs them, and keeps them enabled and visible to
 * suit the module and entity in front. An executed action passes through ExecuteCommand, which
 * checks and counts it unless its row is exempt, then calls the row's function on the current
 * operations object. By default that object is TEditorToolsOperations, which looks up the module
 * link for its editor commands at each call. In the other direction two observers report language
 * and entity changes, which update the actions. The constructor makes the first group of commands,
 * AddMainCommands the second, and ConnectTrackers hooks the observers to the trackers that exist
 * when it is called.
 */
#include "ide/EditorToolsDataModule.h"

#include <algorithm>

#include "codemodel/language/LanguageInterfaces.h"
#include "codemodel/language/SourceLanguage.h"
#include "codemodel/model/ClassItems.h"
#include "codemodel/model/CodeItem.h"
#include "codemodel/model/ModuleItem.h"
#include "editing/core/ModuleEditor.h"
#include "editing/core/ModuleEditorIntf.h"
#include "editing/core/ModuleEditorWizards.h"
#include "editing/entities/CreationalWizard.h"
#include "editing/entities/EntityCommands.h"
#include "editing/entities/EntityMoving.h"
#include "editing/entities/Favorites.h"
#include "editing/pascal/editor/PascalModuleEditor.h"
#include "editing/sorting/Rearrangement.h"
#include "editing/text/CodeTemplates.h"
#include "editing/text/EntityAttributes.h"
#include "editing/text/EntityNavigation.h"
#include "editing/text/IdentifierSearch.h"
#include "editing/text/LineCommands.h"
#include "editing/text/ReverseAssignment.h"
#include "editing/text/SurroundTemplates.h"
#include "editing/text/TokenSelection.h"
#include "editing/views/EditorInterfaces.h"
#include "explorer/NavigationHistory.h"
#include "foundation/QoExceptions.h"
#include "ide/DockableForm.h"
#include "ide/Expert.h"
#include "ide/IdeServices.h"
#include "ide/KeyBindings.h"
#include "ide/ModuleLink.h"
#include "ide/TopModuleTracker.h"
#include "platform/rtl/ScopeExit.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Forms.h"

namespace qor {

namespace {

// The module constructed last. A destructor clears it only while it still points to its own
// module, so destroying an older one does not take away a newer one.
TEditorToolsDataModule* g_editorTools = nullptr;

// The index into an entry's counts. Slot 0 collects every language other than Pascal and C#,
// including the undefined one that RunCheck reports when there is no tracker.
int LanguageSlot(TSourceLanguageKind language) {
  switch (language) {
    case TSourceLanguageKind::lanPascal: return 1;
    case TSourceLanguageKind::lanCSharp: return 2;
    default: return 0;
  }
}

// The data module's own dispatch: the module editor of the top module link
// and its interfaces, the wizards by class name; the tools that the add-in
// does not have yet answer "not implemented".
class TEditorToolsOperations final : public ICommandOperations {
 public:
  // The reference stays valid because the module owns this object through ownOperations_.
  explicit TEditorToolsOperations(TEditorToolsDataModule& module) : module_(module) {}

  // ---- module editor
  void EditEntity() override { qor::EditEntity(Editor()); }
  void DeleteEntity() override { qor::DeleteEntity(Editor()); }
  // An undo changes whether another one is possible, so the undo action is refreshed at once
  // instead of waiting for its next OnUpdate.
  void UndoLastEdit() override {
    Editor().UndoLastEdit();
    if (TAction* undo = module_.FindAction(u"QorUndoLastAction")) {
      bool handled = false;
      module_.QorActionsUpdate(undo, handled);
    }
  }
  void RenameInScope() override { Editor().RenameInScope(); }
  void AddMember(int kind) override { qor::AddMember(Editor(), static_cast<TCodeItemKind>(kind)); }
  void AddOperators() override { qor::AddOperators(Editor()); }
  void AddExplainingVariable() override { Editor().AddExplainingVariable(); }
  void AddParameter() override { Editor().AddParameter(); }
  void CutEntity() override { Editor().CutEntity(); }
  void CopyEntity() override { Editor().CopyEntity(); }
  void PasteEntity() override { Editor().PasteEntity(); }
  void PastePrototype() override { Editor().PastePrototype(); }
  void SelectTokenAndCut() override { qor::SelectTokenAndCut(Editor()); }
  void SelectTokenAndCopy() override { qor::SelectTokenAndCopy(Editor()); }
  void SelectTokenAndPaste() override { qor::SelectTokenAndPaste(Editor()); }
  void NavigateDeclImpl(int down) override { Editor().NavigateDeclImpl(down != 0); }
  void GotoPreviousEntity() override { qor::GotoPreviousEntity(Editor()); }
  void GotoNextEntity() override { qor::GotoNextEntity(Editor()); }
  void MoveEntityUpAtCursor() override { qor::MoveEntityUpAtCursor(Editor()); }
  void MoveEntityDownAtCursor() override { qor::MoveEntityDownAtCursor(Editor()); }
  void MoveSelectionUp() override { qor::MoveSelectionUp(Editor()); }
  void MoveSelectionDown() override { qor::MoveSelectionDown(Editor()); }
  void FindIdentifier(int direction) override { qor::FindIdentifier(Editor(), direction); }
  void CustomIdentifierSearch() override { qor::CustomIdentifierSearch(Editor()); }
  void ToggleFavorite() override { qor::ToggleFavorite(Editor()); }
  void ShowSurroundTemplates() override { qor::SurroundWithTemplate(Editor(), nullptr, String()); }
  void SurroundWith(const String& wizardName) override { qor::SurroundWithTemplate(Editor(), nullptr, wizardName); }
  void RunWizard(const String& className) override { RunWizardByName(Editor(), className); }
  void SortClass() override { Editor().SortClass(); }
  void SortSelectedMembers() override { Editor().SortSelectedMembers(); }
  void SortAllClasses(int includeModule) override { Editor().SortAllClasses(includeModule != 0); }
  void SortSelectedLines() override { qor::SortSelectedLines(Editor()); }
  void UseUnit(int mode) override { Editor().UseUnit(mode); }
  void SurroundEntityWithAttributes() override { qor::SurroundEntityWithAttributes(Editor()); }
  void CreationalWizard() override { qor::CreationalWizard(Editor()); }
  void CommentEntity() override { qor::CommentEntity(Editor()); }
  void ToggleCommentSelection() override { qor::ToggleCommentSelection(Editor()); }
  void SelectMethodBody() override { qor::SelectMethodBody(Editor()); }
  void ReverseAssignment() override { qor::ReverseAssignment(Editor()); }
  void DuplicateLines() override { qor::DuplicateLines(Editor()); }
  void ReverseLines() override { qor::ReverseLines(Editor()); }

  // ---- class editor
  void AddClass(int kind) override { Link().GetClassEditor().AddClass(kind); }
  void AddDescendant() override { Link().GetClassEditor().AddDescendant(); }
  void AddIndexer() override { Link().GetClassEditor().AddIndexer(); }
  void AddDelegateDefault() override { Link().GetClassEditor().AddDelegateDefault(); }
  void DelegateFromMethod() override { Link().GetClassEditor().DelegateFromMethod(); }

  // ---- refactoring editor
  void ExtractMethod() override { Link().GetRefactoringEditor().ExtractMethod(); }
  void ExtractProperty() override { Link().GetRefactoringEditor().ExtractProperty(); }
  void RenameParameter() override { Link().GetRefactoringEditor().RenameParameter(); }
  void AddLocalVariable() override { Link().GetRefactoringEditor().AddLocalVariable(); }
  void ConvertMember(int kind) override {
    Link().GetRefactoringEditor().ConvertMember(static_cast<TCodeItemKind>(kind));
  }
  void InsertComponentName() override { Link().GetRefactoringEditor().InsertComponentName(); }

  // ---- Pascal editor
  void SyncDeclarationAtCursor() override { Link().GetPascalEditor().SyncDeclarationAndImplementation(); }
  // The synchronizer is flushed before the Pascal editor is asked for the new procedure, so the
  // insertion does not start with work still pending there. A link without a synchronizer skips
  // this step.
  void AddModuleProcedure() override {
    TQorModuleLink& link = Link();
    if (TEditSynchronizer* synchronizer = link.Synchronizer()) synchronizer->Flush();
    link.GetPascalEditor().AddProcedure(nullptr, nullptr);
  }
  void NormalizeLocalsAtCursor() override { Link().GetPascalEditor().NormalizeLocalVarsAtCursor(); }
  void NormalizeLocalsInModule() override { Link().GetPascalEditor().NormalizeLocalVarsInModule(); }
  void FormatUsesAtCursor(int alternate) override { Link().GetPascalEditor().FormatUsesClauseAtCursor(alternate != 0); }

  // ---- shared routines
  void ApplyClassTemplate() override {
    TQorModuleLink& link = Link();
    if (TEditSynchronizer* synchronizer = link.Synchronizer()) synchronizer->Flush();
    Editor().ClassAtCursor(kClassLikeKinds);
    // The class template repository's popup.
    module_.NotImplemented(u"ApplyClassTemplate");
  }
  void RearrangeMembers() override {
    // NotImplemented throws out of this lambda, and the ScopeExit in InSynchronizerUpdate still
    // ends the update.
    InSynchronizerUpdate([this] {
      Editor().ClassAtCursor(kClassLikeKinds);
      // The rearrange dialogs order the members.
      module_.NotImplemented(u"RearrangeMembers");
    });
  }
  void OrderImplementations() override {
    InSynchronizerUpdate([this] {
      TModuleEditor& editor = Editor();
      TClassItem* classItem = editor.ClassAtCursor(kClassLikeKinds);
      // Relies on RaiseNotImplemented leaving by an exception: if it returned, the Pascal editor
      // would be asked to rearrange a C# class.
      if (editor.Language() == TSourceLanguageKind::lanCSharp) editor.RaiseNotImplemented(String());
      Link().GetPascalEditor().RearrangeClass(classItem, &ArrangeImplementationsLikeDeclarations);
    });
  }
  void ShowRelatedClasses() override { module_.NotImplemented(u"ShowRelatedClasses"); }
  // The sender comes from commandSender_, which ExecuteCommand sets for the length of the run; the
  // popup needs it to find the control to open under.
  void ShowHistoryPopup() override { module_.ShowHistoryPopup(module_.CommandSender()); }
  void ShowQorPopupMenu() override { module_.ShowQorPopupMenu(); }

  // ---- explorer, indexer, history, windows
  // The explorer's host window is made with the expert (ExplorerHostFactory):
  // the command shows it, and the tracker binds the module in front at once,
  // so that the explorer opens on it.
  void ShowExplorer() override {
    TCustomForm* form = ExplorerHostForm();
    if (form == nullptr) {
      // Throws, so the return below it is not reached and the null form is never used.
      module_.NotImplemented(u"ShowExplorer");
      return;
    }
    if (auto* dockable = dynamic_cast<TIDEDockableForm*>(form))
      dockable->ShowDockable();
    else
      form->Show();
    if (TTopModuleTracker* tracker = TopModuleTracker()) tracker->CheckTopModule();
  }
  void SyncExplorerWithEditor() override { module_.NotImplemented(u"SyncExplorerWithEditor"); }
  void FocusMemberSearch() override { module_.NotImplemented(u"FocusMemberSearch"); }
  void StartModuleSearch() override { module_.NotImplemented(u"StartModuleSearch"); }
  void ShowIndexer(int) override { module_.NotImplemented(u"ShowIndexer"); }
  void FindWordInFile() override { module_.NotImplemented(u"FindWordInFile"); }
  void GotoIndexerMatch(int) override { module_.NotImplemented(u"GotoIndexerMatch"); }
  void FindSelectedComponent() override { module_.NotImplemented(u"FindSelectedComponent"); }
  // The history's capture is the history navigator's (ide/CurrentEntityTracker.h).
  void AddCurrentToHistory() override { HistoryManager().AddCurrent(); }
  void HistoryGoBack() override { HistoryManager().GoBack(); }
  void GoBackToEditPosition() override {
    HistoryManager().GoBackToEditPosition();
    // The editor is looked up after the jump, so the focus goes to the one in front by then and
    // not to the one the command started from.
    if (TEditorInterface* editor = module_.GetEditorInterface()) editor->SetFocus();
  }
  void ShowOptions() override { module_.NotImplemented(u"ShowOptions"); }
  void ShowLiveDocumentation() override { module_.NotImplemented(u"ShowLiveDocumentation"); }
  void ShowOpenUnitDialog() override { module_.NotImplemented(u"ShowOpenUnitDialog"); }
  void ShowSearchTypeDialog() override { module_.NotImplemented(u"ShowSearchTypeDialog"); }
  void ShowEventHandlers() override { module_.NotImplemented(u"ShowEventHandlers"); }
  void ImportAssembly() override { module_.ImportAssembly(); }
  void CloseAllOtherFiles() override { module_.NotImplemented(u"CloseAllOtherFiles"); }
  void ShowUnitDependencies() override { module_.NotImplemented(u"ShowUnitDependencies"); }
  void ShowModuleAnalyzer() override { module_.NotImplemented(u"ShowModuleAnalyzer"); }
  void FocusEditorSearchBar() override { module_.NotImplemented(u"FocusEditorSearchBar"); }
  void SetNonVisualsVisible(int) override { module_.NotImplemented(u"SetNonVisualsVisible"); }
  void PackageClassesReport() override { module_.NotImplemented(u"PackageClassesReport"); }
  void SyncEditMethod() override { module_.NotImplemented(u"SyncEditMethod"); }

 private:
  // Looks up the link at each call, so no link is kept from one command to the next.
  // NotImplemented throws, which is why the dereference below never meets a null pointer; a
  // version of it that returned would break this method.
  TQorModuleLink& Link() {
    TQorModuleLink* link = module_.GetModuleLink();
    if (!link) module_.NotImplemented(u"TopModuleTracker");
    return *link;
  }
  TModuleEditor& Editor() { return *Link().GetModuleEditor(); }

  // Inside one update of the link's synchronizer, closed on every path.
  template <typename F>
  void InSynchronizerUpdate(F&& work) {
    // The pointer is kept for the whole update, so EndUpdate reaches the same synchronizer that
    // BeginUpdate did, even if the work brings another module to the front.
    TEditSynchronizer* synchronizer = Link().Synchronizer();
    if (!synchronizer) {
      work();
      return;
    }
    synchronizer->BeginUpdate(false, false);
    // Set up after BeginUpdate has succeeded: if that call throws, no unmatched EndUpdate follows.
    ScopeExit end([synchronizer] { synchronizer->EndUpdate(); });
    work();
  }

  TEditorToolsDataModule& module_;
};

}  // namespace

// ---- TCommandUsage ------------------------------------------------------------------

void TCommandUsage::RegisterCommand(const String& category, const String& name, const String& caption) {
  // Registering a name again replaces its category and caption but keeps the counts gathered so
  // far.
  TEntry& entry = entries_[name];
  entry.category = category;
  entry.caption = caption;
}

// A name that was never registered gets an entry of its own with an empty category and caption, so
// its runs are not lost. The total covers all languages together.
void TCommandUsage::CountAction(const String& name, TSourceLanguageKind language) {
  ++entries_[name].counts[static_cast<size_t>(LanguageSlot(language))];
  ++total_;
}

int TCommandUsage::Count(const String& name, TSourceLanguageKind language) const {
  // Uses find and not the index operator, so that asking about an unknown name does not add an
  // entry for it.
  const auto it = entries_.find(name);
  return it == entries_.end() ? 0 : it->second.counts[static_cast<size_t>(LanguageSlot(language))];
}

String TCommandUsage::CategoryOf(const String& name) const {
  const auto it = entries_.find(name);
  return it == entries_.end() ? String() : it->second.category;
}

// ---- TEditorToolsDataModule ---------------------------------------------------------

TEditorToolsDataModule* EditorToolsDataModule() { return g_editorTools; }

// The order of the steps matters. The action list exists before CreateCommands attaches actions to
// it, the actions exist before the images and the Pascal-only list look them up by name, and the
// closing TopModuleChanged needs that list filled to set the visibility of its members.
TEditorToolsDataModule::TEditorToolsDataModule(TComponent* owner)
    : TComponent(owner),
      qorActions_(std::make_unique<TActionList>(nullptr)),
      globalHistoryPopup_(std::make_unique<TPopupMenu>(nullptr)),
      qorPopupMenu_(std::make_unique<TPopupMenu>(nullptr)) {
  g_editorTools = this;
  SetName(u"EditorToolsDataModule");
  qorActions_->SetName(u"QorActions");
  globalHistoryPopup_->SetName(u"GlobalHistoryPopup");
  qorPopupMenu_->SetName(u"QorPopupMenu");
  // Starts with the classifier for code outside any scope, if the language is already there. As
  // long as UpdateEntityActions arrives at this same classifier, it skips its scope-dependent part
  // unless an update is forced.
  if (TSourceLanguage* pascal = PascalLanguage()) currentClassifier_ = pascal->ClassifierOfItemKind(ckNone);
  // The command groups' captions, for the menus of other code.
  if (TQorToolServices* services = ToolServicesInstance()) {
    services->AddService(std::make_shared<TQorMenuCaptionServices>());
  }
  ownOperations_ = std::make_unique<TEditorToolsOperations>(*this);
  CreateCommands(false);
  AssignActionImages();
  // FindAction gives null for a name that has no action yet, and AddPascalOnlyAction ignores null.
  for (const Char* name : EditorToolsPascalOnlyCommands()) AddPascalOnlyAction(FindAction(name));
  topModuleObserver_ = std::make_unique<TTopModuleObserver>(nullptr);
  AttachTopModuleObserver();
  entityObserver_ = std::make_unique<TCurrentEntityObserver>(nullptr);
  // Passes force as false, so moving between entities of the same scope does not recompute the
  // scope-dependent commands. A force still pending in forceUpdate_ keeps its effect.
  entityObserver_->OnEntityChanged = [this](TCurrentEntityObserver&, TCurrentEntityInfo& info) {
    UpdateEntityActions(info.Status, info.Item, false);
  };
  // The tracker is looked up when the hook is called, not here, so a tracker created after this
  // module is found as well; without one the call does nothing.
  OnForceEntityUpdate = [] {
    if (TCurrentEntityTracker* tracker = CurrentEntityTracker()) tracker->ForceUpdate();
  };
  TopModuleChanged();
}

TEditorToolsDataModule::~TEditorToolsDataModule() {
  // Set first, so that a TopModuleChanged arriving during the teardown returns before it touches
  // an action.
  destroying_ = true;
  // The observers go before the actions, because their callbacks capture this module and reach
  // into the action lists.
  entityObserver_.reset();
  topModuleObserver_.reset();
  // Holds plain pointers to actions, so it is emptied before they are deleted.
  pascalOnly_.clear();
  // Out of whichever list holds them now.
  for (TAction* action : actions_) delete action;
  actions_.clear();
  qorActions_.reset();
  qorPopupMenu_.reset();
  globalHistoryPopup_.reset();
  if (g_editorTools == this) g_editorTools = nullptr;
}

// Makes the actions of one half of the table, chosen by main. Each half is meant to be made once:
// a second call with the same value would add actions of the same names, and FindAction would go
// on finding just the first ones.
void TEditorToolsDataModule::CreateCommands(bool main) {
  for (const TCommandRow& row : CommandTable()) {
    if (row.main != main) continue;
    auto* action = new TAction(this);
    action->SetName(row.name);
    action->SetCaption(row.caption);
    action->SetTag(row.tag);
    action->SetCategory(kQorActionCategory);
    action->SetActionList(qorActions_.get());
    // The handler keeps row by reference, so the table behind CommandTable has to stay in place
    // for as long as the actions live. The action is captured as a pointer to the object that
    // holds the handler, so the two end together.
    action->OnExecute = [this, &row, action](TObject* sender) { ExecuteCommand(row, *action, sender); };
    // Whether undo is possible can change without a change of entity, so this action asks again at
    // each update. The others get their state from UpdateEntityActions or stay as they are.
    if (SameText(row.name, u"QorUndoLastAction")) {
      action->OnUpdate = [this, action](TObject*) {
        bool handled = false;
        QorActionsUpdate(action, handled);
      };
    }
    actions_.push_back(action);
    usage_.RegisterCommand(kUsageCategoryEditor, row.name, row.caption);
  }
}

void TEditorToolsDataModule::AddMainCommands() {
  CreateCommands(true);
  for (const Char* name : MainPascalOnlyCommands()) AddPascalOnlyAction(FindAction(name));
  // Run again because the actions just added to the Pascal-only list have not yet been shown or
  // hidden for the current language.
  TopModuleChanged();
}

// Compares without regard to case and answers null for an unknown name. That includes the commands
// of the second group before AddMainCommands has run, so callers have to test the result.
TAction* TEditorToolsDataModule::FindAction(StringView name) const {
  for (TAction* action : actions_) {
    if (SameText(action->Name(), name)) return action;
  }
  return nullptr;
}

void TEditorToolsDataModule::ExecuteCommand(const TCommandRow& row, TAction& action, TObject* sender) {
  // A row with noCheck skips both the AllowShortCut question and the usage count.
  if (!row.noCheck && !RunCheck(sender, &action)) return;
  // The previous sender is saved because a command may start another one while it runs. The
  // ScopeExit brings it back even when the command throws, as the unimplemented ones do.
  TObject* previous = commandSender_;
  commandSender_ = sender;
  ScopeExit restore([this, previous] { commandSender_ = previous; });
  row.run(Operations());
}

namespace {

TPoint MousePosition() {
  const TScreen* screen = Screen();
  return screen ? screen->CursorPos() : TPoint{};
}

// The control a command came from: its action's ActionComponent, or the
// sender itself.
TControl* SenderControl(TObject* sender) {
  if (auto* action = dynamic_cast<TBasicAction*>(sender)) return dynamic_cast<TControl*>(action->ActionComponent());
  return dynamic_cast<TControl*>(sender);
}

}  // namespace

void TEditorToolsDataModule::ShowHistoryPopup(TObject* sender) {
  TEditorInterface* editor = GetEditorInterface();
  String fileName;
  if (editor) editor->GetFileName(fileName);
  // The menu is built anew for each popup, so it shows the history as it is now. Without an editor
  // the file name passed on is empty.
  HistoryManager().BuildMenu(globalHistoryPopup_->Items(), nullptr, fileName, false);
  TControl* control = SenderControl(sender);
  globalHistoryPopup_->SetPopupComponent(control);
  TPoint at;
  // The caret is used only while the editor has the focus, so a click on a button elsewhere opens
  // the menu at that button. If the caret position cannot be had, one of the later branches sets
  // the point.
  if (editor && editor->Focused() && editor->GetCaretScreenPoint(at)) {
    // at the caret
  } else if (control) {
    // The lower left corner of the control: for a client height of 25 the point is (0, 25), so the
    // menu drops down from it.
    at = control->ClientToScreen(TPoint{0, control->ClientHeight()});
  } else {
    at = MousePosition();
  }
  globalHistoryPopup_->Popup(at.X, at.Y);
}

void TEditorToolsDataModule::ShowQorPopupMenu() {
  TEditorInterface* editor = GetEditorInterface();
  TPoint at;
  // Unlike the history popup, this one takes the caret whether or not the editor has the focus,
  // and goes straight to the mouse when there is no caret position.
  if (!editor || !editor->GetCaretScreenPoint(at)) at = MousePosition();
  qorPopupMenu_->Popup(at.X, at.Y);
}

// Lets every sender through. RunCheck asks here before it counts, so a false answer would leave
// the command neither counted nor run.
bool TEditorToolsDataModule::AllowShortCut(TObject*) { return true; }

// The run is counted before the command does its work, so one that later throws is counted too. A
// null action is allowed and gives the check without the count.
bool TEditorToolsDataModule::RunCheck(TObject* sender, TCustomAction* action) {
  const bool allowed = AllowShortCut(sender);
  if (allowed && action) {
    TTopModuleTracker* tracker = TopModuleTracker();
    usage_.CountAction(action->Name(), tracker ? tracker->GetLanguageKind() : TSourceLanguageKind::lanUndefined);
  }
  return allowed;
}

// Null means that there is no tracker. It is the test other methods use before they touch the
// link, its editor or its synchronizer.
TQorModuleLink* TEditorToolsDataModule::GetModuleLink() const {
  TTopModuleTracker* tracker = TopModuleTracker();
  return tracker ? &tracker->GetModuleLink() : nullptr;
}

TEditorInterface* TEditorToolsDataModule::GetEditorInterface() const {
  TQorModuleLink* link = GetModuleLink();
  return link ? link->EditorInterface() : nullptr;
}

// Takes each action once and ignores null. The pointer is stored without ownership and
// TopModuleChanged dereferences it, so an action must outlive its place in the list.
void TEditorToolsDataModule::AddPascalOnlyAction(TCustomAction* action) {
  if (action && !IsPascalOnlyAction(action)) pascalOnly_.push_back(action);
}

bool TEditorToolsDataModule::IsPascalOnlyAction(const TCustomAction* action) const {
  return std::find(pascalOnly_.begin(), pascalOnly_.end(), action) != pascalOnly_.end();
}

void TEditorToolsDataModule::AttachTopModuleObserver() {
  topModuleObserver_->OnLanguageChanged = [this](TTopModuleObserver&) { TopModuleChanged(); };
}

void TEditorToolsDataModule::ConnectTrackers() {
  if (TTopModuleTracker* tracker = TopModuleTracker()) tracker->AddObserver(topModuleObserver_.get());
  if (TCurrentEntityTracker* tracker = CurrentEntityTracker()) tracker->AddObserver(entityObserver_.get());
  // The module in front may have been settled before the observer was attached, so the current
  // language is read once here instead of waiting for the next change.
  TopModuleChanged();
}

void TEditorToolsDataModule::TopModuleChanged() {
  if (destroying_) return;
  TTopModuleTracker* tracker = TopModuleTracker();
  // No tracker counts as Pascal and shows the Pascal-only actions; a tracker that reports C# or an
  // undefined language hides them.
  const bool pascal = !tracker || tracker->GetLanguageKind() == TSourceLanguageKind::lanPascal;
  // One action serves both languages, so its caption follows the language: record for Pascal,
  // struct otherwise.
  if (TAction* addStruct = FindAction(u"QorAddStructAction")) {
    addStruct->SetCaption(pascal ? kAddRecordCaption : kAddStructCaption);
  }
  for (TCustomAction* action : pascalOnly_) action->SetVisible(pascal);
}

void TEditorToolsDataModule::AssignActionImages() {
  // The image data module's caption table gives the captions of the
  // command table; the indices below 0 select a caption only.
  for (const TActionImage& row : ActionImageTable()) {
    // Every negative index becomes -1: a row with -3 sets -1, and one with 12 sets 12. Rows naming
    // an action that does not exist are passed over.
    if (TAction* action = FindAction(row.action)) action->SetImageIndex(row.imageIndex < 0 ? -1 : row.imageIndex);
  }
}

// Always works on the undo action, whatever action is passed in, and leaves the handled flag as it
// was. Undo is enabled only when there is a link with a synchronizer that has an edit to take
// back.
void TEditorToolsDataModule::QorActionsUpdate(TBasicAction*, bool&) {
  TAction* undo = FindAction(u"QorUndoLastAction");
  if (!undo) return;
  TQorModuleLink* link = GetModuleLink();
  TEditSynchronizer* synchronizer = link ? link->Synchronizer() : nullptr;
  undo->SetEnabled(synchronizer != nullptr && synchronizer->CanUndoLastEdit());
}

// A name without an action is skipped silently, so UpdateEntityActions can list commands that have
// not been created.
void TEditorToolsDataModule::SetEnabled(const Char* name, bool enabled) {
  if (TAction* action = FindAction(name)) action->SetEnabled(enabled);
}

// Works in two parts. What depends on the scope around the entity, such as which members can be
// added, is set again only when the classifier changes or an update is forced; what depends on the
// entity itself is set at every call. A new command belongs in the first part only if its state
// follows from the classifier alone.
void TEditorToolsDataModule::UpdateEntityActions(int status, TCodeItem* item, bool force) {
  // Leaves all commands as they are while the entity is unknown, which keeps them from flickering
  // off. The test comes before force is looked at, so a forced call in this state is not
  // remembered.
  if (status == kEntityNotReady) return;
  if (force) forceUpdate_ = true;
  TSourceLanguage* language = PascalLanguage();
  std::shared_ptr<TClassifierKind> classifier;
  TCodeItemKind kind = ckNone;
  if (status == kEntityFound && item) {
    kind = item->Kind();
    TCodeItem* child = item;
    TCodeItem* scope = nullptr;
    FindScopeItem(child, scope);
    if (TSourceLanguage* own = item->GetLanguage()) language = own;
    // The kind of the enclosing scope selects the classifier, not the kind of the item. The item's
    // own language, when it has one, has already replaced the Pascal default at this point.
    // Without a scope the classifier is the one for ckNone, the same as when no entity was found.
    if (language) classifier = language->ClassifierOfItemKind(scope ? scope->Kind() : ckNone);
  } else if (language) {
    classifier = language->ClassifierOfItemKind(ckNone);
  }
  // Without the languages (before the parsers start) the module counts as
  // Pascal.
  const TSourceLanguageKind languageKind = language ? language->LanguageKind() : TSourceLanguageKind::lanPascal;
  const bool pascal = languageKind == TSourceLanguageKind::lanPascal;
  const bool csharp = languageKind == TSourceLanguageKind::lanCSharp;

  // Shared pointers compare by address, so the block is skipped only when the language hands out
  // the same classifier object again.
  if (classifier != currentClassifier_ || forceUpdate_) {
    forceUpdate_ = false;
    currentClassifier_ = classifier;
    const TCodeItems members = classifier ? classifier->GetMemberKinds() : TCodeItems();
    const TClassKind classKind = classifier ? classifier->ClassKind() : clUndefined;
    const bool hasMethods = members.Contains(ckMethod);
    SetEnabled(u"QorAddFieldAction", members.Contains(ckField));
    SetEnabled(u"QorAddMethodAction", hasMethods);
    // No null test is needed before the dereference: hasMethods can be true only when members came
    // from a classifier, because without one the set is empty.
    SetEnabled(u"QorAddOperatorsAction", hasMethods && classifier->GetMethodKinds().Contains(mkOperator));
    const bool hasProperties = members.Contains(ckProperty);
    SetEnabled(u"QorAddPropertyAction", hasProperties);
    SetEnabled(u"QorAddIndexerAction", hasProperties);
    SetEnabled(u"QorExtractPropertyAction", hasProperties);
    SetEnabled(u"QorAddEventAction", members.Contains(ckEvent));
    SetEnabled(u"QorAddProcedureAction", pascal);
    // Relies on the order of the TClassKind values: a kind inserted between clClass and
    // clRecordHelper would count as class-like here.
    const bool classLike = classKind >= clClass && classKind <= clRecordHelper;
    SetEnabled(u"QorApplyClassTemplateAction", classLike);
    SetEnabled(u"QorRelatedClassesAction", classLike);
    SetEnabled(u"QorDefaultSortClassAction", classLike);
    SetEnabled(u"QorRearrangeMembersAction", classLike);
    // Wider than classLike: any defined class kind will do, also one outside that range.
    SetEnabled(u"QorExtractMethodAction", classKind != clUndefined);
    SetEnabled(u"QorCreationalWizardAction", classKind != clUndefined);
    SetEnabled(u"QorAddDescendantAction", classifier && CanOverride(*classifier));
    SetEnabled(u"QorSortImplementationLikeInterfaceAction", classifier && classifier->HasMemberBodies() && pascal);
    SetEnabled(u"QorDefaultSortMembersAction", classKind != clUndefined && csharp);
  }

  // Read again because the set above lives only inside the block. By now currentClassifier_ equals
  // the classifier of this call, whether or not the block ran.
  const TCodeItems members = currentClassifier_ ? currentClassifier_->GetMemberKinds() : TCodeItems();
  // Relies on ckNone and ckModule sorting before the kinds of real entities. With no entity found,
  // kind is still ckNone and these commands are switched off.
  const bool entity = kind > ckModule;
  for (const Char* name : {u"QorCutEntityAction", u"QorCopyEntityAction", u"QorEditEntityAction",
                           u"QorDeleteEntityAction", u"QorMoveDownAction", u"QorMoveUpAction", u"QorNextEntityAction",
                           u"QorPreviousEntityAction", u"QorAttributesWizardAction", u"QorCommentEntityAction"}) {
    SetEnabled(name, entity);
  }
  // The middle test is a range over the TCodeItemKind order from ckProcedure to ckEvent, so a kind
  // added between them becomes navigable as well.
  const bool navigable = kind == ckDelegate || kind == ckFunctionPointer || kind == ckMethodReference ||
                         kind == ckEnum || (kind >= ckProcedure && kind <= ckEvent) || kind == ckMethodImpl;
  SetEnabled(u"QorToggleFavoriteAction", navigable);
  SetEnabled(u"QorAddToHistoryAction", navigable);
  const bool routine = kind == ckProcedure || kind == ckMethod || kind == ckMethodImpl;
  SetEnabled(u"QorSyncDeclImplAction", routine && pascal);
  SetEnabled(u"QorDelegateFromMethodAction", routine);
  SetEnabled(u"QorAddParamAction", routine);
  SetEnabled(u"QorRenameParamAction", routine);
  // A conversion needs a source of another kind and a scope that can hold the target. A field in a
  // scope that allows methods but no properties can become a method, but not a property, and for a
  // field this first command stays off.
  SetEnabled(u"QorConvertToFieldAction",
             (kind == ckMethod || kind == ckProperty || kind == ckEvent) && members.Contains(ckField));
  SetEnabled(u"QorConvertToMethodAction",
             (kind == ckField || kind == ckProperty || kind == ckEvent) && members.Contains(ckMethod));
  SetEnabled(u"QorConvertToPropertyAction", (kind == ckField || kind == ckMethod) && members.Contains(ckProperty));
  // A Pascal method in a class is just a declaration, so locals need the procedure or the method
  // implementation; in C# the method carries its body itself.
  const bool localVar = (csharp && kind == ckMethod) || (pascal && (kind == ckProcedure || kind == ckMethodImpl));
  SetEnabled(u"QorAddLocalVarAction", localVar);
  SetEnabled(u"QorAddExplainingVarAction", localVar);
  SetEnabled(u"QorNormalizeLocalsAction", pascal && routine);
  // Acts on the whole module, so it needs no entity at the cursor.
  SetEnabled(u"QorNormalizeLocalsModuleAction", pascal);
}

void TEditorToolsDataModule::ApplyTemplateText(const String& text) {
  if (TQorModuleLink* link = GetModuleLink()) qor::ApplyTemplate(*link->GetModuleEditor(), text);
}

// Answers false when there is no editor, the file cannot be opened or the type is not found. In
// the last case the other file may already be open in the editor.
bool TEditorToolsDataModule::NavigateToType(const String& fileName, const String& typeName, TCodeItemKind kind) {
  TQorModuleLink* link = GetModuleLink();
  TEditorInterface* editor = link ? link->EditorInterface() : nullptr;
  if (!editor) return false;
  if (!AnsiSameText(fileName, link->GetFileName())) {
    // The tracker binds the link to a file the link's editor shows.
    if (!editor->OpenFile(fileName)) return false;
    // Must follow OpenFile and precede GetModuleItem: without it the type would be looked up in
    // the module shown before.
    link->UpdateModule();
  }
  TModuleItem* module = link->GetModuleItem();
  TCodeItem* type = module ? module->FindType(typeName, TCodeItems{kind}) : nullptr;
  if (!type) return false;
  // Shifts the start position down by one and stops at 0: position 5 gives 4, while 0 stays 0
  // instead of becoming -1.
  editor->GotoPosAndTop(type->GetStartLine(), type->LineNr(), std::max(type->ItemStartPos() - 1, 0));
  // The caret has just moved by code, so the tracker is asked to look again at once.
  if (OnForceEntityUpdate) OnForceEntityUpdate();
  return true;
}

// A replacement in operations_ takes precedence; the module's own object, made in the constructor
// before the first action, is the fallback.
ICommandOperations& TEditorToolsDataModule::Operations() { return operations_ ? *operations_ : *ownOperations_; }

// The name is recorded before the throw, so it stays on the list even when a caller catches the
// exception. Callers count on this method not returning.
void TEditorToolsDataModule::NotImplemented(const String& name) {
  notImplemented_.push_back(name);
  throw EQoToolsException(Format(kNotImplemented, {name}));
}

}  // namespace qor
