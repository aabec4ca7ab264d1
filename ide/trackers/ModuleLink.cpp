/*
 * Binds one module cache entry at a time to a fixed set of parts: two language editors, a
 * synchronizer, an editor interface and a designer. Every change of the bound entry goes through
 * BindModule, which cleans up the parts and fires the events in a set order. An edit transaction
 * of the link's synchronizer calls back into the link, which holds the entry's lock from the start
 * to the end or reset of the transaction. A derived link supplies its own parts through virtual
 * Create methods, so it calls Construct from its own constructor and Teardown from its own
 * destructor.
 */
#include "ide/trackers/ModuleLink.h"

#include "codemodel/language/SourceLanguage.h"
#include "codemodel/model/items/ModuleItem.h"
#include "editing/core/ModuleEditor.h"
#include "editing/core/ModuleEditorIntf.h"
#include "editing/csharp/editor/CSharpModuleEditor.h"
#include "editing/pascal/editor/PascalModuleEditor.h"
#include "editing/pascal/editor/RavonEditor.h"
#include "foundation/core/QoExceptions.h"
#include "ide/bridge/ToolsAPIUtils.h"
#include "ide/settings/RavonOptions.h"
#include "ide/views/TextDesigner.h"
#include "platform/rtl/system/Exceptions.h"
#include "platform/rtl/system/SysUtils.h"

namespace qor {

namespace {

// The stand-ins of an unbound link, created on first use.
TModuleItem& EmptyModuleItem() {
  static const std::unique_ptr<TModuleItem> item = std::make_unique<TModuleItem>();
  return *item;
}

TMessagesItem& EmptyMessagesItem() {
  static const std::unique_ptr<TMessagesItem> item = std::make_unique<TMessagesItem>();
  return *item;
}

// Counts a switch for the lifetime of the scope, also when an event raises.
class TSwitchScope {
 public:
  explicit TSwitchScope(int& count) : count_(count) { ++count_; }
  ~TSwitchScope() { --count_; }
  TSwitchScope(const TSwitchScope&) = delete;
  TSwitchScope& operator=(const TSwitchScope&) = delete;

 private:
  int& count_;
};

}  // namespace

// ---- TQorModuleLink --------------------------------------------------------------------

TQorModuleLink::TQorModuleLink() = default;

TQorModuleLink::~TQorModuleLink() {
  // Does nothing when a derived destructor has already called it.
  Teardown();
  // The editors hold raw pointers to the synchronizer and the interfaces, so they are destroyed
  // before them.
  pascalEditor_.reset();
  csharpEditor_.reset();
  designerInterface_.reset();
  editorInterface_.reset();
  synchronizer_.reset();
}

// Not called from this class's own constructor, because the virtual Create calls would not reach a
// derived class's versions there. The editors come after the parts whose pointers they are given.
void TQorModuleLink::Construct() {
  designerInterface_ = CreateDesignerInterface();
  editorInterface_ = CreateEditorInterface();
  synchronizer_ = CreateSynchronizer();
  pascalEditor_ = std::make_unique<TRavonEditor>(GetModuleItem(), synchronizer_.get());
  csharpEditor_ = std::make_unique<TCSharpModuleEditor>(GetModuleItem(), synchronizer_.get());
  Wire(*pascalEditor_);
  Wire(*csharpEditor_);
  lastLanguage_ = TSourceLanguageKind::lanPascal;
  // Created last, so that a cache notice finds the link complete.
  observer_ = std::make_unique<TModuleObserver>();
  observer_->OnListChanged = [this](bool cleared, int id) { ListChanged(cleared, id); };
  observer_->OnModuleChanged = [this](TModuleInfo& info) { ModuleChanged(info); };
}

void TQorModuleLink::Teardown() {
  if (tornDown_) return;
  tornDown_ = true;
  // Dropped first, so that no cache notice reaches the link while it unbinds.
  observer_.reset();
  Unbind();
  for (TModuleEditor* editor :
       {static_cast<TModuleEditor*>(pascalEditor_.get()), static_cast<TModuleEditor*>(csharpEditor_.get())}) {
    // The getter captures this link, which is about to go. The editors are null when Construct
    // never ran.
    if (editor != nullptr) editor->OnGetModuleItem = nullptr;
  }
}

void TQorModuleLink::Wire(TModuleEditor& editor) {
  // The editor asks for the item when it needs it, so a new binding needs no new wiring.
  editor.OnGetModuleItem = [this] { return GetModuleItem(); };
  editor.SetSynchronizer(synchronizer_.get());
  editor.SetEditorInterface(editorInterface_.get());
  editor.SetDesigner(designerInterface_.get());
}

std::unique_ptr<TDesignerInterface> TQorModuleLink::CreateDesignerInterface() {
  return std::make_unique<TTextDesignerInterface>([this] { return GetModuleItem(); });
}

TModuleItem* TQorModuleLink::GetModuleItem() const {
  if (bound_) return bound_->Model().get();
  TModuleItem& empty = EmptyModuleItem();
  empty.SetLanguageKind(lastLanguage_);
  return &empty;
}

TMessagesItem* TQorModuleLink::GetErrors() const { return bound_ ? &bound_->Errors() : &EmptyMessagesItem(); }

TMessagesItem* TQorModuleLink::GetHints() const { return bound_ ? &bound_->Hints() : &EmptyMessagesItem(); }

TSourceLanguage* TQorModuleLink::GetLanguage() const { return GetModuleItem()->GetLanguage(); }

TModuleEditor* TQorModuleLink::GetModuleEditor() const {
  // Both editors exist for the whole life of the link and only the choice changes; a language
  // other than C# gets the Pascal editor.
  if (GetModuleItem()->GetLanguageKind() == TSourceLanguageKind::lanCSharp) return csharpEditor_.get();
  return pascalEditor_.get();
}

IClassModuleEditor& TQorModuleLink::GetClassEditor() const { return ClassModuleEditorOf(GetModuleEditor()); }

IRefactoringModuleEditor& TQorModuleLink::GetRefactoringEditor() const {
  return RefactoringModuleEditorOf(GetModuleEditor());
}

IEntityInsightEditor& TQorModuleLink::GetEntityInsightEditor() const {
  return EntityInsightEditorOf(GetModuleEditor());
}

IPascalModuleEditor& TQorModuleLink::GetPascalEditor() const { return PascalModuleEditorOf(GetModuleEditor()); }

ICSharpModuleEditor& TQorModuleLink::GetCSharpEditor() const { return CSharpModuleEditorOf(GetModuleEditor()); }

String TQorModuleLink::GetFileName() const { return bound_ ? bound_->GetFileName() : String(); }

int TQorModuleLink::GetModuleId() const { return bound_ ? bound_->Id() : 0; }

bool TQorModuleLink::IsStale() const {
  TModuleCacheLock guard(CurrentModuleCache());
  // An unbound link is neither stale nor up to date, so a false result here does not mean that
  // IsUpToDate is true.
  return bound_ && bound_->State() != msUpToDate;
}

bool TQorModuleLink::IsUpToDate() const { return bound_ && bound_->IsUpToDate(); }

bool TQorModuleLink::UpdateModule() { return bound_ && bound_->EnsureParsed(); }

void TQorModuleLink::Reparse() {
  if (!bound_) return;
  // Invalidated first, so that the parse also runs for an entry that counted as up to date.
  bound_->Invalidate();
  bound_->EnsureParsed();
}

void TQorModuleLink::Fire(const TLinkEvent& event) {
  if (event) event(*this);
}

void TQorModuleLink::FireState(TModuleState state) {
  if (OnStateChanged) OnStateChanged(*this, state);
}

void TQorModuleLink::FireFileShown(const String& fileName) {
  if (OnFileShown) OnFileShown(*this, fileName);
}

void TQorModuleLink::BindModule(int id) {
  // An unbound link has Id 0, so unbinding it again stops here and fires no event.
  if (id == GetModuleId()) return;
  {
    TSwitchScope switching(switchCount_);
    // The undo state belongs to the module being left, so it goes before the handlers hear of the
    // switch.
    if (synchronizer_) synchronizer_->DiscardUndoState();
    Fire(OnModuleSwitching);
    TModuleCache* cache = CurrentModuleCache();
    // Held to the end of the block, so OnChange and OnStateChanged handlers run under the cache
    // lock, while OnModuleSwitched fires after its release.
    TModuleCacheLock guard(cache);
    if (bound_) {
      // Moving leaves bound_ empty, so the link already counts as unbound while the lock is
      // released; the local reference keeps the old entry alive until then.
      const std::shared_ptr<TModuleInfo> old = std::move(bound_);
      old->ReleaseLock(this);
    }
    if (designerInterface_) designerInterface_->ReleaseDesigner();
    // If a TModLinkSynchronizer still has a transaction open, this reaches EditReset. With bound_
    // empty, that neither releases a lock nor parses, but still fires OnEditReset.
    if (synchronizer_) synchronizer_->Reset();
    if (id != 0 && cache != nullptr) {
      // An Id the cache does not know leaves the link unbound, and the handlers are told
      // msNoSource.
      bound_ = cache->FindById(id);
      if (bound_) bound_->Prioritize();
    }
    Changed();
    if (bound_) {
      FireState(bound_->State());
      lastLanguage_ = bound_->Model()->GetLanguageKind();
    } else {
      FireState(msNoSource);
    }
  }
  // Fired outside the scope, so the switch is no longer counted when the handlers run.
  Fire(OnModuleSwitched);
}

void TQorModuleLink::BindFile(const String& fileName) {
  // The request is ignored while an update is open, since binding another module would end that
  // transaction.
  if (!synchronizer_ || synchronizer_->IsUpdating()) return;
  const std::shared_ptr<TModuleInfo> info = ModuleCache().FindOrAddModule(fileName);
  // When no entry comes back, the link is unbound instead of staying on the previous file.
  BindModule(info ? info->Id() : 0);
}

void TQorModuleLink::Unbind() {
  BindModule(0);
  // Repeated here because BindModule returns at once when nothing was bound, and would then leave
  // the designer and the synchronizer as they were.
  if (designerInterface_) designerInterface_->ReleaseDesigner();
  if (synchronizer_) {
    synchronizer_->Reset();
    synchronizer_->DiscardUndoState();
  }
}

void TQorModuleLink::Detach() {
  // Cleared first, so the unbinding below no longer reaches this handler; the other events still
  // fire.
  OnChange = nullptr;
  Unbind();
}

void TQorModuleLink::Changed() { Fire(OnChange); }

void TQorModuleLink::ModuleChanged(TModuleInfo& info) {
  // Notices about other entries are ignored.
  if (!bound_ || info.Id() != bound_->Id()) return;
  const TModuleState state = info.State();
  // OnChange waits until the new model is ready, while OnStateChanged reports every state.
  if (state == msUpToDate) Changed();
  FireState(state);
}

void TQorModuleLink::ListChanged(bool cleared, int id) {
  // The notice of a cleared list carries no Id, and it is posted: it may
  // come after the link was bound to an entry added since the clear. Only
  // an entry the clear took out of the list is let go.
  static_cast<void>(id);
  if (cleared && bound_ && !bound_->InCache()) Unbind();
}

void TQorModuleLink::EditStarted() {
  // A handler of OnBeginEdit may bind the link to another module. The local reference makes sure
  // that the lock is released on the entry on which it was taken.
  const std::shared_ptr<TModuleInfo> info = bound_;
  bool locked = false;
  if (info) {
    // A lock this link already holds is no obstacle. Another owner's lock raises before anything
    // has been taken, so there is nothing to undo.
    if (info->Locked() && info->LockOwner() != this)
      throw EQoToolsException(Format(kModuleLockedByAnother, {ExtractFileName(info->GetFileName())}));
    info->Lock(this);
    locked = true;
  }
  try {
    // Results of the previous edit must not mix with those of the new one.
    GetModuleEditor()->EditResult().Clear();
    Fire(OnBeginEdit);
  } catch (...) {
    if (locked) info->ReleaseLock(this);
    throw;
  }
}

void TQorModuleLink::EditReset() {
  // The lock is given back before the module is brought up to date, and the handlers run last,
  // after the parse attempt.
  if (bound_) bound_->ReleaseLock(this);
  UpdateModule();
  Fire(OnEditReset);
}

void TQorModuleLink::EditEnded() {
  if (bound_) bound_->Unlock(this);
  UpdateModule();
  Fire(OnEndEdit);
}

// ---- TModLinkSynchronizer ----------------------------------------------------------------

TModLinkSynchronizer::TModLinkSynchronizer(TDelphiModuleLink& link) : link_(link) { UndoRecording = true; }

TStrings* TModLinkSynchronizer::BeginUpdate(bool readOnly, bool force) {
  // Only the call that opens the transaction starts an edit: a nested call finds it open and takes
  // no second lock. When the base class does not open one, the link is not told either.
  const bool wasOpen = IsUpdating();
  TStrings* lines = TIDEEditSynchronizer::BeginUpdate(readOnly, force);
  if (!wasOpen && IsUpdating()) {
    try {
      // When this raises, EditStarted has already given back any lock it took. The base Reset is
      // used for the cleanup, because this class's own would fire OnEditReset for an edit that did
      // not start.
      link_.EditStarted();
    } catch (...) {
      // The transaction did not start: no kept lines or buffer, and no undo
      // state of a transaction that never ran.
      TIDEEditSynchronizer::Reset();
      DiscardUndoState();
      throw;
    }
  }
  return lines;
}

void TModLinkSynchronizer::Reset() {
  // BindModule and Unbind call Reset whether or not a transaction is open; without this test each
  // of those calls would fire OnEditReset.
  if (!IsUpdating()) return;
  TIDEEditSynchronizer::Reset();
  link_.EditReset();
}

void TModLinkSynchronizer::EndUpdate() {
  const bool wasOpen = IsUpdating();
  TIDEEditSynchronizer::EndUpdate();
  // The counterpart of BeginUpdate: the link hears of the end only when this call closes the
  // transaction, not from an inner one.
  if (wasOpen && !IsUpdating()) link_.EditEnded();
}

bool TModLinkSynchronizer::Flush() { return link_.UpdateModule(); }

bool TModLinkSynchronizer::IsOutOfSync() { return link_.IsStale(); }

std::shared_ptr<IOTAEditBuffer> TModLinkSynchronizer::FindEditBuffer() { return link_.GetEditBuffer(); }

void TModLinkSynchronizer::AfterEdit() { link_.BookmarkEditPosition(); }

// ---- TModLinkEditorInterface ----------------------------------------------------------------

bool TModLinkEditorInterface::UnElideAtCursor() {
  // This answer and the next one read the same setting, so at most one of them is true; without
  // options both are false.
  const auto& options = IDEIntegrationOptions();
  return options && options->GetUnElideMode() == 2;
}

bool TModLinkEditorInterface::UnElideModule() {
  const auto& options = IDEIntegrationOptions();
  return options && options->GetUnElideMode() == 1;
}

std::shared_ptr<IOTAEditView> TModLinkEditorInterface::GetEditView() {
  const auto buffer = link_.GetEditBuffer();
  return buffer ? buffer->GetTopView() : nullptr;
}

bool TModLinkEditorInterface::OpenFile(const String& fileName) {
  const bool open = TIDEEditorInterface::OpenFile(fileName);
  // The link is told only after the file has really been opened.
  if (open) link_.NotifyFileShown(fileName);
  return open;
}

// ---- TModLinkDesignerInterface ----------------------------------------------------------------

std::shared_ptr<IOTAFormEditor> TModLinkDesignerInterface::GetFormEditor() {
  const auto buffer = link_.GetEditBuffer();
  // Without a buffer or its module there is no form editor to look for, and the result is null.
  if (!buffer) return nullptr;
  const auto module = buffer->GetModule();
  if (!module) return nullptr;
  return ToolsAPIUtils().FindFormEditor(module);
}

// ---- TDualDesignerInterface ----------------------------------------------------------------

TDualDesignerInterface::TDualDesignerInterface(TDelphiModuleLink& link, TModuleItemGetter getter)
    : textDesigner_(std::make_unique<TTextDesignerInterface>(std::move(getter))),
      ideDesigner_(std::make_unique<TModLinkDesignerInterface>(link)),
      current_(textDesigner_.get()) {
  // current_ already points to the text designer here, because SelectDesigner releases the current
  // designer before it chooses.
  SelectDesigner();
}

// The getter captures the link, which is being destroyed when this runs from its destructor, so
// the text designer must not call it any more.
TDualDesignerInterface::~TDualDesignerInterface() { textDesigner_->SetModuleItemGetter(nullptr); }

void TDualDesignerInterface::SelectDesigner() {
  current_->ReleaseDesigner();
  current_ = textDesigner_.get();
  // The IDE's designer wins only while it is active; otherwise the text designer answers.
  if (ideDesigner_->IsActive()) current_ = ideDesigner_.get();
}

// This and the following calls go to the designer chosen last. A designer that becomes active
// later is not used until SelectDesigner runs again, so a component obtained from Root belongs to
// that one choice.
TComponent* TDualDesignerInterface::Root() { return current_->Root(); }
void TDualDesignerInterface::Modified() { current_->Modified(); }
bool TDualDesignerInterface::IsDotNetDesigner() { return current_->IsDotNetDesigner(); }
void TDualDesignerInterface::AttachDesigner() { current_->AttachDesigner(); }
int TDualDesignerInterface::Capabilities() { return current_->Capabilities(); }
int TDualDesignerInterface::DesignedClassKind(const String& className) {
  return current_->DesignedClassKind(className);
}
void TDualDesignerInterface::GetMethodNames(TCodeItem* classItem, TStrings& strings) {
  current_->GetMethodNames(classItem, strings);
}
int TDualDesignerInterface::ComponentFieldKind(TCodeItem* fieldItem) { return current_->ComponentFieldKind(fieldItem); }
void TDualDesignerInterface::GetOnCreateHandler(String& name) { current_->GetOnCreateHandler(name); }
void TDualDesignerInterface::GetOnDestroyHandler(String& name) { current_->GetOnDestroyHandler(name); }
bool TDualDesignerInterface::GetEventAssignments(const String& className, const String& handlerName,
                                                 TEventInfoList& list) {
  return current_->GetEventAssignments(className, handlerName, list);
}
void TDualDesignerInterface::GetSelectedComponents(std::vector<TComponent*>& list) {
  current_->GetSelectedComponents(list);
}
bool TDualDesignerInterface::IsComponentField(TCodeItem* fieldItem) { return current_->IsComponentField(fieldItem); }
bool TDualDesignerInterface::IsEventHandler(TCodeItem* methodItem) { return current_->IsEventHandler(methodItem); }
bool TDualDesignerInterface::IsActive() { return current_->IsActive(); }
bool TDualDesignerInterface::IsAssignedEventHandler(TCodeItem* methodItem) {
  return current_->IsAssignedEventHandler(methodItem);
}
void TDualDesignerInterface::ReleaseDesigner() { current_->ReleaseDesigner(); }
bool TDualDesignerInterface::RenameRoot(const String& className, const String& newClassName) {
  return current_->RenameRoot(className, newClassName);
}
bool TDualDesignerInterface::RenameComponent(const String& className, const String& oldName, const String& newName) {
  return current_->RenameComponent(className, oldName, newName);
}
bool TDualDesignerInterface::RenameEventHandler(const String& className, const String& oldName, const String& newName) {
  return current_->RenameEventHandler(className, oldName, newName);
}
void TDualDesignerInterface::GetRootClassName(String& name) { current_->GetRootClassName(name); }
bool TDualDesignerInterface::DeleteComponent(const String& className, const String& componentName) {
  return current_->DeleteComponent(className, componentName);
}
bool TDualDesignerInterface::CanSelectInDesigner() { return current_->CanSelectInDesigner(); }
bool TDualDesignerInterface::CanShowNonVisual() { return current_->CanShowNonVisual(); }
void TDualDesignerInterface::SelectComponent(const String& className, const String& componentName) {
  current_->SelectComponent(className, componentName);
}
void TDualDesignerInterface::ClearSelection() { current_->ClearSelection(); }
void TDualDesignerInterface::ShowNonVisualComponents(bool show) { current_->ShowNonVisualComponents(show); }

// ---- TDelphiModuleLink ----------------------------------------------------------------

TDelphiModuleLink::TDelphiModuleLink() { Construct(); }

// Unbinding calls the virtual Changed, and from the base destructor this class's version would no
// longer be reached.
TDelphiModuleLink::~TDelphiModuleLink() { Teardown(); }

void TDelphiModuleLink::Changed() {
  // Chosen before the event fires, so that OnChange handlers already work with the designer that
  // fits the new state.
  DualDesigner().SelectDesigner();
  TQorModuleLink::Changed();
}

std::unique_ptr<TDesignerInterface> TDelphiModuleLink::CreateDesignerInterface() {
  return std::make_unique<TDualDesignerInterface>(*this, [this] { return GetModuleItem(); });
}

std::unique_ptr<TEditorInterface> TDelphiModuleLink::CreateEditorInterface() {
  return std::make_unique<TModLinkEditorInterface>(*this);
}

std::unique_ptr<TEditSynchronizer> TDelphiModuleLink::CreateSynchronizer() {
  return std::make_unique<TModLinkSynchronizer>(*this);
}

TModLinkSynchronizer& TDelphiModuleLink::LinkSynchronizer() const {
  // The cast relies on CreateSynchronizer above returning exactly this type, and the two casts
  // below rely on their Create methods in the same way. A derived link that overrides one of them
  // must keep to the type.
  return static_cast<TModLinkSynchronizer&>(*Synchronizer());
}

TModLinkEditorInterface& TDelphiModuleLink::LinkEditorInterface() const {
  return static_cast<TModLinkEditorInterface&>(*EditorInterface());
}

TDualDesignerInterface& TDelphiModuleLink::DualDesigner() const {
  return static_cast<TDualDesignerInterface&>(*DesignerInterface());
}

std::shared_ptr<IOTAEditBuffer> TDelphiModuleLink::GetEditBuffer() {
  const String fileName = GetFileName();
  // A bound link gets the buffer of its own file or none; it does not fall back to the top buffer,
  // which may show another file.
  if (!fileName.empty()) return ToolsAPIUtils().FindEditBuffer(fileName);
  return ToolsAPIUtils().GetTopEditBuffer();
}

void TDelphiModuleLink::BookmarkEditPosition() {
  const int bookmark = RavonOptions().OriginalPositionBookmark;
  // A setting outside 0 to 9, such as -1, turns the bookmark off.
  if (bookmark < 0 || bookmark > 9) return;
  int line = 0;
  int charIndex = 0;
  // When the caret cannot be read, the bookmark is left alone.
  if (EditorInterface()->GetCursorPos(line, charIndex)) EditorInterface()->SetBookmark(line, charIndex, bookmark);
}

// ---- TDelphiBackGroundModuleLink ----------------------------------------------------------------

TDelphiBackGroundModuleLink::TDelphiBackGroundModuleLink(const String& fileName) {
  // The base constructor has already created the synchronizer, so it can be set up here, before a
  // module is bound.
  LinkSynchronizer().UndoRecording = false;
  BindFile(fileName);
  // BindFile reports no failure itself; this catches both a link left unbound and a module that
  // could not be parsed. When it throws, the base destructor still runs and unbinds the link.
  if (!UpdateModule()) throw EQoToolsException(Format(kBackgroundModuleUnreadable, {fileName}));
}

}  // namespace qor
