/*
 * Turns the rows of the command table into live IDE actions and keeps their state in step with the
 * editor. Running an action goes through ExecuteCommand, which counts the use and then runs the
 * row's steps, directly or through a dispatcher. Two observers feed the other direction: a
 * language change sets visibility and one caption, and a new entity at the caret reruns the
 * enabling rules. The rest builds the popup menus from the actions' tags and moves the editor to a
 * type. Build the module first, then call ConnectTrackers once the trackers exist, since until
 * then no observer is attached.
 */
#include "ide/commands/EditorToolsDataModule.h"

#include <algorithm>

#include "codemodel/language/LanguageInterfaces.h"
#include "codemodel/language/PascalLanguage.h"
#include "codemodel/language/SourceLanguage.h"
#include "codemodel/model/items/CodeItem.h"
#include "codemodel/model/items/ModuleItem.h"
#include "editing/core/ModuleEditor.h"
#include "editing/text/templates/CodeTemplates.h"
#include "editing/views/EditorInterfaces.h"
#include "explorer/navigation/NavigationHistory.h"
#include "foundation/core/QoExceptions.h"
#include "ide/bridge/IdeServices.h"
#include "ide/commands/CommandContext.h"
#include "ide/commands/IdeMenus.h"
#include "ide/commands/KeyBindings.h"
#include "ide/trackers/ModuleLink.h"
#include "ide/trackers/TopModuleTracker.h"
#include "platform/rtl/system/SysUtils.h"
#include "platform/ui/controls/Forms.h"

namespace qor {

namespace {

TEditorToolsDataModule* g_editorTools = nullptr;

// Slot 0 collects every language other than Pascal and C#, including lanUndefined, so the result
// is always a valid index for three counters.
int LanguageSlot(TSourceLanguageKind language) {
  switch (language) {
    case TSourceLanguageKind::lanPascal: return 1;
    case TSourceLanguageKind::lanCSharp: return 2;
    default: return 0;
  }
}

}  // namespace

// ---- TCommandUsage ------------------------------------------------------------------

void TCommandUsage::RegisterCommand(const String& category, const String& name, const String& caption) {
  // Registering a name again replaces its category and caption but keeps the counts gathered so
  // far.
  TEntry& entry = entries_[name];
  entry.category = category;
  entry.caption = caption;
}

void TCommandUsage::CountAction(const String& name, TSourceLanguageKind language) {
  // A name that was never registered gets an entry here, with an empty category, so its use is
  // still counted.
  ++entries_[name].counts[static_cast<size_t>(LanguageSlot(language))];
  ++total_;
}

int TCommandUsage::Count(const String& name, TSourceLanguageKind language) const {
  // Uses find rather than operator[], so asking about an unknown name answers 0 and adds no entry.
  const auto it = entries_.find(name);
  return it == entries_.end() ? 0 : it->second.counts[static_cast<size_t>(LanguageSlot(language))];
}

String TCommandUsage::CategoryOf(const String& name) const {
  const auto it = entries_.find(name);
  return it == entries_.end() ? String() : it->second.category;
}

// ---- TEditorToolsDataModule ---------------------------------------------------------

TEditorToolsDataModule* EditorToolsDataModule() { return g_editorTools; }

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
  // Starting value for the change test in UpdateEntityActions: the Pascal classifier for ckNone,
  // the same one used there when the caret is on no item.
  if (TSourceLanguage* pascal = PascalLanguage()) currentClassifier_ = pascal->ClassifierOfItemKind(ckNone);
  // The command groups' captions, for the menus of other code.
  if (TQorToolServices* services = ToolServicesInstance()) {
    services->AddService(std::make_shared<TQorMenuCaptionServices>());
  }
  // Creates only the rows not marked main; AddMainCommands adds the others later. The images and
  // the Pascal-only list below look actions up by name, so they have to follow this call.
  CreateCommands(false);
  AssignActionImages();
  for (const Char* name : EditorToolsPascalOnlyCommands()) AddPascalOnlyAction(FindAction(name));
  topModuleObserver_ = std::make_unique<TTopModuleObserver>(nullptr);
  AttachTopModuleObserver();
  entityObserver_ = std::make_unique<TCurrentEntityObserver>(nullptr);
  // The status and item go on unforced, so class rules run only if the classifier differs from the
  // last one.
  entityObserver_->OnEntityChanged = [this](TCurrentEntityObserver&, TCurrentEntityInfo& info) {
    UpdateEntityActions(info.Status, info.Item, false);
  };
  OnForceEntityUpdate = [] {
    if (TCurrentEntityTracker* tracker = CurrentEntityTracker()) tracker->ForceUpdate();
  };
  TopModuleChanged();
}

TEditorToolsDataModule::~TEditorToolsDataModule() {
  // From here on TopModuleChanged returns at once, so a late language notification cannot touch
  // actions that are being deleted.
  destroying_ = true;
  entityObserver_.reset();
  topModuleObserver_.reset();
  // Holds plain pointers to the actions deleted next, so it is emptied first.
  pascalOnly_.clear();
  // Out of whichever list holds them now.
  for (TAction* action : actions_) delete action;
  actions_.clear();
  qorActions_.reset();
  qorPopupMenu_.reset();
  globalHistoryPopup_.reset();
  // A module created later may have taken over the global pointer; only the current holder clears
  // it.
  if (g_editorTools == this) g_editorTools = nullptr;
}

void TEditorToolsDataModule::CreateCommands(bool main) {
  for (const TCommandRow& row : CommandTable()) {
    if (row.main != main) continue;
    auto* action = new TAction(this);
    action->SetName(row.name);
    action->SetCaption(row.caption);
    action->SetTag(row.tag);
    action->SetCategory(kQorActionCategory);
    action->SetActionList(qorActions_.get());
    // The handler keeps a reference to the row, so the command table must outlive the actions.
    action->OnExecute = [this, &row, action](TObject* sender) { ExecuteCommand(row, *action, sender); };
    // Undo depends on the edit history, not on the entity at the caret, so it is refreshed through
    // OnUpdate instead of an enabling rule.
    if (SameText(row.name, u"QorUndoLastAction")) {
      action->OnUpdate = [this, action](TObject*) {
        bool handled = false;
        QorActionsUpdate(action, handled);
      };
    }
    actions_.push_back(action);
    // The key is the row's name, the same name RunCheck reads back from the action when it counts
    // a use.
    usage_.RegisterCommand(kUsageCategoryEditor, row.name, row.caption);
  }
}

// Call it once: CreateCommands does not look for existing actions. The closing TopModuleChanged
// gives the new Pascal-only actions the visibility that fits the current language.
void TEditorToolsDataModule::AddMainCommands() {
  CreateCommands(true);
  for (const Char* name : MainPascalOnlyCommands()) AddPascalOnlyAction(FindAction(name));
  TopModuleChanged();
}

TAction* TEditorToolsDataModule::FindAction(StringView name) const {
  for (TAction* action : actions_) {
    if (SameText(action->Name(), name)) return action;
  }
  return nullptr;
}

void TEditorToolsDataModule::ExecuteCommand(const TCommandRow& row, TAction& action, TObject* sender) {
  // With noCheck set, RunCheck is not called at all, so the command is neither filtered nor
  // counted.
  if (!row.noCheck && !RunCheck(sender, &action)) return;
  TCommandContext context(*this, sender, &row);
  // An exception from the first step also skips the second one.
  try {
    for (const TCommandStep& step : row.Steps()) {
      if (dispatcher_) {
        dispatcher_->Dispatch(context, step);
      } else {
        step.run(context, step);
      }
    }
  } catch (const std::exception& e) {
    // One road for what a command reports, whether it came from a key, a
    // menu or the action list: the application's exception handler (which
    // shows it; the user's Cancel, EAbort, stays silent). Without an
    // application the caller gets the exception.
    TApplication* application = Application();
    if (application == nullptr) throw;
    application->HandleException(e);
  }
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

// The place is chosen in order: the caret if the editor has the focus and can give its position,
// then the lower left corner of the control that sent the command, then the mouse.
void TEditorToolsDataModule::ShowHistoryPopup(TObject* sender) {
  TEditorInterface* editor = GetEditorInterface();
  String fileName;
  if (editor) editor->GetFileName(fileName);
  QorHistoryManager().BuildMenu(globalHistoryPopup_->Items(), nullptr, fileName, false);
  TControl* control = SenderControl(sender);
  globalHistoryPopup_->SetPopupComponent(control);
  TPoint at;
  if (editor && editor->Focused() && editor->GetCaretScreenPoint(at)) {
    // at the caret
  } else if (control) {
    at = control->ClientToScreen(TPoint{0, control->ClientHeight()});
  } else {
    at = MousePosition();
  }
  globalHistoryPopup_->Popup(at.X, at.Y);
}

// Group and section both come from the action's tag: 312 means group 3, section 12. Group 0 is the
// root itself, and a group's submenu is created when its first action arrives, so the order of the
// actions decides the order of the submenus. Among the items made here, tag -1 marks a submenu, -2
// a line, and a command carries its index in the given list.
void BuildActionsMenu(TMenuItem& root, const std::vector<TAction*>& actions, bool withImages) {
  const int count = kHighestCommandGroup;
  std::vector<TMenuItem*> groups(static_cast<size_t>(count) + 1, nullptr);
  groups[0] = &root;
  TMenuItem* current = &root;
  std::intptr_t lastSection = 0;
  // The parents own the items; each is one of the add-in's own.
  const auto append = [](TMenuItem& parent, const String& caption, std::intptr_t tag) {
    auto* item = new TQorMenuItem(nullptr);
    item->SetCaption(caption);
    item->SetTag(tag);
    parent.Add(item);
    return item;
  };
  for (size_t i = 0; i < actions.size(); ++i) {
    TAction* action = actions[i];
    if (action == nullptr) continue;
    std::intptr_t g = action->Tag() / 100;
    // A tag outside the known groups puts the action directly in the root.
    if (g < 0 || g > count) g = 0;
    const std::intptr_t section = action->Tag() % 100;
    // A reference into the vector, so the assignment below also records the new submenu for later
    // actions. The vector never grows, which keeps the reference valid.
    TMenuItem*& group = groups[static_cast<size_t>(g)];
    if (group == nullptr) {
      append(root, u"-", -2);
      const Char* caption = CommandGroupCaption(static_cast<int>(g));
      group = append(root, caption != nullptr ? String(caption) : String(), -1);
      group->SetSubmenu(true);
      append(root, u"-", -2);
    }
    // Within one group only a rising section draws a line: tags 301, 302, 301 give one before 302
    // and none before the second 301. Changing group draws one whatever the section, and
    // RethinkLines at the end tidies the lines.
    if (group != current || lastSection < section) {
      append(*group, u"-", -2);
      lastSection = section;
      current = group;
    }
    TQorMenuItem* item = append(*group, action->Caption(), static_cast<std::intptr_t>(i));
    item->SetAction(action);
    item->SetQorAction(action);
    // Set after SetAction, so that an image taken over from the action does not remain.
    if (!withImages) item->SetImageIndex(-1);
  }
  // Two group submenus in a row stand without the lines between them.
  for (int a = root.Count() - 1; a >= 3; --a) {
    if (root.Items(a)->Tag() == -1 && root.Items(a - 3)->Tag() == -1 && root.Items(a - 1)->IsLine() &&
        root.Items(a - 2)->IsLine()) {
      root.Delete(a - 1);
      root.Delete(a - 2);
      a -= 2;
    }
  }
  for (TMenuItem* group : groups)
    if (group != nullptr) group->RethinkLines();
}

void TEditorToolsDataModule::FillQorPopupMenu() {
  std::vector<TAction*> actions;
  // With key bindings present, their list and order are used, and the item tags are then indices
  // into the bindings. An entry that is not a TAction becomes null and is skipped by
  // BuildActionsMenu, but still uses up its index.
  if (TQorKeyBindings* bindings = KeyBindingsInstance()) {
    for (int i = 0; i < bindings->GetCount(); ++i) actions.push_back(bindings->GetAction(i));
  } else {
    for (int i = 0; i < qorActions_->ActionCount(); ++i)
      actions.push_back(dynamic_cast<TAction*>(qorActions_->Actions(i)));
  }
  TMenuItem& root = qorPopupMenu_->Items();
  root.Clear();
  BuildActionsMenu(root, actions, true);
}

void TEditorToolsDataModule::ShowQorPopupMenu() {
  // The commands as they are now: their captions, enabled states and the
  // user's current shortcuts.
  FillQorPopupMenu();
  TEditorInterface* editor = GetEditorInterface();
  TPoint at;
  // Unlike the history popup, this one takes the caret position even when the editor is not
  // focused.
  if (!editor || !editor->GetCaretScreenPoint(at)) at = MousePosition();
  qorPopupMenu_->Popup(at.X, at.Y);
}

bool TEditorToolsDataModule::AllowShortCut(TObject*) { return true; }

bool TEditorToolsDataModule::RunCheck(TObject* sender, TCustomAction* action) {
  const bool allowed = AllowShortCut(sender);
  if (allowed && action) {
    TTopModuleTracker* tracker = TopModuleTracker();
    // Counted before the command runs, so a command that fails later is counted too. Without a
    // tracker the use goes to the slot for other languages.
    usage_.CountAction(action->Name(), tracker ? tracker->GetLanguageKind() : TSourceLanguageKind::lanUndefined);
  }
  return allowed;
}

TQorModuleLink* TEditorToolsDataModule::GetModuleLink() const {
  TTopModuleTracker* tracker = TopModuleTracker();
  return tracker ? &tracker->GetModuleLink() : nullptr;
}

TEditorInterface* TEditorToolsDataModule::GetEditorInterface() const {
  TQorModuleLink* link = GetModuleLink();
  return link ? link->EditorInterface() : nullptr;
}

void TEditorToolsDataModule::AddPascalOnlyAction(TCustomAction* action) {
  // Ignores null, which FindAction returns for an unknown name, and an action already listed.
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
  // The language may have been settled before the observer joined, so the state is brought up to
  // date once by hand.
  TopModuleChanged();
}

void TEditorToolsDataModule::TopModuleChanged() {
  if (destroying_) return;
  TTopModuleTracker* tracker = TopModuleTracker();
  // Without a tracker the module counts as Pascal; with one, any language other than Pascal,
  // undefined included, hides the Pascal-only actions.
  const bool pascal = !tracker || tracker->GetLanguageKind() == TSourceLanguageKind::lanPascal;
  if (TAction* addStruct = FindAction(u"QorAddStructAction")) {
    addStruct->SetCaption(pascal ? kAddRecordCaption : kAddStructCaption);
  }
  for (TCustomAction* action : pascalOnly_) action->SetVisible(pascal);
}

void TEditorToolsDataModule::AssignActionImages() {
  // The image data module's caption table gives the captions of the
  // command table; the indices below 0 select a caption only.
  for (const TActionImage& row : ActionImageTable()) {
    if (TAction* action = FindAction(row.action)) action->SetImageIndex(row.imageIndex < 0 ? -1 : row.imageIndex);
  }
}

void TEditorToolsDataModule::QorActionsUpdate(TBasicAction*, bool&) {
  TAction* undo = FindAction(u"QorUndoLastAction");
  if (!undo) return;
  TQorModuleLink* link = GetModuleLink();
  TEditSynchronizer* synchronizer = link ? link->Synchronizer() : nullptr;
  undo->SetEnabled(synchronizer != nullptr && synchronizer->CanUndoLastEdit());
}

// Derives the facts at the caret and applies the enabling rules. A status of kEntityNotReady
// leaves all actions as they were. Item rules run on each other call, class rules only when the
// classifier changed or an update was forced.
void TEditorToolsDataModule::UpdateEntityActions(int status, TCodeItem* item, bool force) {
  if (status == kEntityNotReady) return;
  if (force) forceUpdate_ = true;
  TSourceLanguage* language = PascalLanguage();
  std::shared_ptr<TClassifierKind> classifier;
  TCodeItemKind kind = ckNone;
  if (status == kEntityFound && item) {
    kind = item->Kind();
    // FindScopeItem gets a copy of the pointer. The kind in the facts stays that of the item
    // itself, while the classifier is that of the scope around it.
    TCodeItem* child = item;
    TCodeItem* scope = nullptr;
    FindScopeItem(child, scope);
    // The item's own language wins over the Pascal default, which is used when there is no item.
    if (TSourceLanguage* own = item->GetLanguage()) language = own;
    if (language) classifier = language->ClassifierOfItemKind(scope ? scope->Kind() : ckNone);
  } else if (language) {
    classifier = language->ClassifierOfItemKind(ckNone);
  }
  // Without the languages (before the parsers start) the module counts as
  // Pascal.
  const TSourceLanguageKind languageKind = language ? language->LanguageKind() : TSourceLanguageKind::lanPascal;

  // Compares the pointers, not the contents, so a different classifier object counts as a change.
  const bool classChanged = classifier != currentClassifier_ || forceUpdate_;
  if (classChanged) {
    forceUpdate_ = false;
    currentClassifier_ = classifier;
  }
  TCommandFacts facts;
  // A plain pointer for the duration of the rules; currentClassifier_ keeps the object alive
  // meanwhile.
  facts.classifier = currentClassifier_.get();
  facts.members = currentClassifier_ ? currentClassifier_->GetMemberKinds() : TCodeItems();
  facts.classKind = currentClassifier_ ? currentClassifier_->ClassKind() : clUndefined;
  facts.kind = kind;
  facts.pascal = languageKind == TSourceLanguageKind::lanPascal;
  facts.csharp = languageKind == TSourceLanguageKind::lanCSharp;
  for (const TCommandRow& row : CommandTable()) {
    const TEnableRule& rule = row.enable;
    if (rule.when == TEnableWhen::NoRule) continue;
    if (rule.when == TEnableWhen::ClassChanges && !classChanged) continue;
    // A row with a rule needs a test function, as it is called unchecked. Rows whose action has
    // not been created yet are passed over.
    if (TAction* action = FindAction(row.name)) action->SetEnabled(rule.test(facts));
  }
}

void TEditorToolsDataModule::ApplyTemplateText(const String& text) {
  if (TQorModuleLink* link = GetModuleLink()) ApplyTemplate(*link->GetModuleEditor(), text);
}

// Returns false without an editor, when the file cannot be opened, or when the module has no type
// of that name and kind. In the last case the editor may already have switched to the file.
bool TEditorToolsDataModule::NavigateToType(const String& fileName, const String& typeName, TCodeItemKind kind) {
  TQorModuleLink* link = GetModuleLink();
  TEditorInterface* editor = link ? link->EditorInterface() : nullptr;
  if (!editor) return false;
  if (!AnsiSameText(fileName, link->GetFileName())) {
    // The tracker binds the link to a file the link's editor shows.
    if (!editor->OpenFile(fileName)) return false;
    // Must come before GetModuleItem below, so that the type is looked up in the newly opened file
    // and not in the previous one.
    link->UpdateModule();
  }
  TModuleItem* module = link->GetModuleItem();
  TCodeItem* type = module ? module->FindType(typeName, TCodeItems{kind}) : nullptr;
  if (!type) return false;
  // The start position is lowered by one and never goes below 0: 5 becomes 4, while 1 and 0 both
  // give 0.
  editor->GotoPosAndTop(type->GetStartLine(), type->LineNr(), std::max(type->ItemStartPos() - 1, 0));
  if (OnForceEntityUpdate) OnForceEntityUpdate();
  return true;
}

void TEditorToolsDataModule::NotImplemented(const String& name) {
  // Recorded before the throw, so the name stays in the list even though ExecuteCommand may pass
  // the exception to the application's handler.
  notImplemented_.push_back(name);
  throw EQoToolsException(Format(kNotImplemented, {name}));
}

}  // namespace qor
