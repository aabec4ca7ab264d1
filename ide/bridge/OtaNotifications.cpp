/*
 * Turns the IDE's notifier callbacks into events and keeps track of which buffers and modules are
 * being watched. A callback reaches a notifier object, which fires a copied event into a lambda of
 * TOTANotifications, and that lambda passes it to the bundle's own event. File openings take a
 * longer path: TOTAIDENotifier may park the name in its queue until the timer finds the module
 * renamed, and the bundle then attaches notifiers before it relays. The lambdas hold a raw pointer
 * to the bundle, so its destructor unregisters the notifiers while its lists still exist.
 */
#include "ide/bridge/OtaNotifications.h"

#include <algorithm>

#include "foundation/core/Timers.h"
#include "ide/bridge/ToolsAPIUtils.h"
#include "platform/ota/OtaServices.h"
#include "platform/rtl/system/SysUtils.h"

namespace qor {

namespace {

std::shared_ptr<IOTAModule> FindModule(const String& fileName) {
  const auto modules = QueryService<IOTAModuleServices>(BorlandIDEServices());
  return modules ? modules->FindModule(fileName) : nullptr;
}

bool IsPasFile(const String& fileName) { return EndsText(u".pas", fileName); }

}  // namespace

// ---- TOTANotifier ----------------------------------------------------------------

TOTANotifier::~TOTANotifier() = default;

void TOTANotifier::Fire(const TNotifierEvent& event) {
  if (!event) return;
  const TNotifierEvent call = event;
  call(*this);
}

void TOTANotifier::AfterSave() { Fire(OnAfterSave); }
void TOTANotifier::BeforeSave() { Fire(OnBeforeSave); }
void TOTANotifier::Modified() { Fire(OnModified); }

void TOTANotifier::Destroyed() {
  // The owner may let go of this notifier inside OnDestroyed.
  const auto self = weak_from_this().lock();
  Fire(OnDestroyed);
  // Dropped after the event, so a handler can still reach the watched object through the sender.
  // Dropping again is harmless when the handler has done so already, as EditorDestroyed does.
  DropIDEObject();
  ClearEvents();
}

void TOTANotifier::ClearEvents() {
  OnAfterSave = nullptr;
  OnBeforeSave = nullptr;
  OnDestroyed = nullptr;
  OnModified = nullptr;
}

void TOTANotifier::Unregister() {
  // The index is taken and set to -1 before the IDE is called, so a second Unregister, even one
  // made from inside RemoveFromIDEObject, finds nothing to remove.
  const int index = index_;
  index_ = -1;
  if (index >= 0 && HasIDEObject()) RemoveFromIDEObject(index);
  DropIDEObject();
}

// ---- TOTAEditorNotifier ----------------------------------------------------------

int TOTAEditorNotifier::Register() {
  // shared_from_this needs a shared_ptr that already owns the notifier, so registering cannot be
  // done in the constructor.
  SetIndex(buffer_ ? buffer_->AddNotifier(std::static_pointer_cast<TOTAEditorNotifier>(shared_from_this())) : -1);
  return Index();
}

// buffer_ needs no test here: Unregister calls this after HasIDEObject has confirmed it.
void TOTAEditorNotifier::RemoveFromIDEObject(int index) { buffer_->RemoveNotifier(index); }

void TOTAEditorNotifier::ViewNotification(const std::shared_ptr<IOTAEditView>& view, TOperation operation) {
  // The handler is copied into call, so it survives being cleared or replaced while it runs.
  if (const auto call = OnViewNotification) call(*this, view, operation);
}

void TOTAEditorNotifier::ViewActivated(const std::shared_ptr<IOTAEditView>& view) {
  if (const auto call = OnViewActivated) call(*this, view);
}

void TOTAEditorNotifier::ClearEvents() {
  TOTANotifier::ClearEvents();
  OnViewActivated = nullptr;
  OnViewNotification = nullptr;
}

// ---- TOTAModuleNotifier ----------------------------------------------------------

TOTAModuleNotifier::TOTAModuleNotifier(std::shared_ptr<IOTAModule> module) : module_(std::move(module)) {
  if (module_) fileName_ = module_->GetFileName();
}

int TOTAModuleNotifier::Register() {
  SetIndex(module_ ? module_->AddNotifier(std::static_pointer_cast<TOTAModuleNotifier>(shared_from_this())) : -1);
  return Index();
}

void TOTAModuleNotifier::RemoveFromIDEObject(int index) { module_->RemoveNotifier(index); }

bool TOTAModuleNotifier::CheckOverwrite() {
  if (const auto call = OnCheckOverwrite) return call(module_.get());
  return true;
}

void TOTAModuleNotifier::ModuleRenamed(const String& newName) {
  const String oldName = fileName_;
  // The kept name changes before the event, so a handler that asks FileName() already sees the new
  // one. After renames from A to B to C, the second event reports B and C.
  fileName_ = newName;
  if (const auto call = OnModuleRenamed) call(module_.get(), oldName, newName);
}

void TOTAModuleNotifier::ClearEvents() {
  TOTANotifier::ClearEvents();
  OnCheckOverwrite = nullptr;
  OnModuleRenamed = nullptr;
}

// ---- TOTAIDENotifier -------------------------------------------------------------

TOTAIDENotifier::TOTAIDENotifier() : timer_(std::make_unique<TOneShotTimer>(nullptr)) {
  timer_->SetInterval(kQueuedFileCheckMs);
  // Later names do not push the check of earlier ones further out.
  timer_->SetRetriggerable(false);
  timer_->OnTimer = [this](TObject*) { CheckQueuedFiles(); };
}

TOTAIDENotifier::~TOTAIDENotifier() {
  // OnTimer points back to this object, so it is cut first; a tick after that has nothing to call.
  timer_->OnTimer = nullptr;
  timer_->SetEnabled(false);
}

int TOTAIDENotifier::Register() {
  const auto services = QueryService<IOTAServices>(BorlandIDEServices());
  SetIndex(services ? services->AddNotifier(std::static_pointer_cast<TOTAIDENotifier>(shared_from_this())) : -1);
  // There is no IDE object to hold here, so registered_ stands in for one in HasIDEObject; a
  // negative index leaves it false.
  registered_ = Index() >= 0;
  return Index();
}

void TOTAIDENotifier::RemoveFromIDEObject(int index) {
  if (const auto services = QueryService<IOTAServices>(BorlandIDEServices())) services->RemoveNotifier(index);
}

void TOTAIDENotifier::ClearEvents() {
  TOTANotifier::ClearEvents();
  OnFileNotification = nullptr;
}

void TOTAIDENotifier::FileNotification(TOTAFileNotification code, const String& fileName, bool& cancel) {
  if (code == kFileOpened) {
    const auto module = FindModule(fileName);
    if (!module) return;
    // Unit1.pas opened while its module still answers Unit1.dfm is held; once the module answers
    // Unit1.pas, the same call goes straight through to the event.
    if (IsPasFile(fileName) && !IsPasFile(module->GetFileName())) {
      // Opened through its project or form file: held until the module
      // carries the unit's name.
      const auto held =
          std::find_if(queue_.begin(), queue_.end(), [&](const String& name) { return AnsiSameText(name, fileName); });
      if (held == queue_.end()) {
        // New names go in at the front, so back() is the oldest. With 100 names held, the next one
        // makes 101 and pushes the oldest out.
        queue_.insert(queue_.begin(), fileName);
        if (static_cast<int>(queue_.size()) > kMaxQueuedFiles) {
          // Full: the oldest is reported now rather than lost.
          const String oldest = queue_.back();
          // Taken out before the event and reported straight to the handler, since going through
          // FileNotification again could put it back in the queue. The cancel answer is discarded.
          queue_.pop_back();
          bool ignored = false;
          if (const auto call = OnFileNotification) call(kFileOpened, oldest, ignored);
        }
      }
      timer_->SetEnabled(true);
      return;
    }
  }
  if (const auto call = OnFileNotification) call(code, fileName, cancel);
}

void TOTAIDENotifier::CheckQueuedFiles() {
  // Runs from the back, so the oldest name comes first and erasing entry i does not move the
  // entries still to be visited.
  for (int i = static_cast<int>(queue_.size()) - 1; i >= 0; --i) {
    if (i >= static_cast<int>(queue_.size())) continue;  // a callback shortened the queue
    const String name = queue_[static_cast<size_t>(i)];
    const auto module = FindModule(name);
    if (!module) {
      queue_.erase(queue_.begin() + i);
    } else if (IsPasFile(module->GetFileName())) {
      // Erased before the report, so a handler that gets back to this queue does not find the name
      // still held. FileNotification then looks the module up once more and, as the name now
      // matches, passes the opening on.
      queue_.erase(queue_.begin() + i);
      bool cancel = false;
      FileNotification(kFileOpened, name, cancel);
    }
  }
  // The timer stays off when the queue is empty; names still held, or added by a handler during
  // the loop, get another round.
  timer_->SetEnabled(false);
  if (!queue_.empty()) timer_->SetEnabled(true);
}

// ---- TOTANotifications -----------------------------------------------------------

TOTANotifications::TOTANotifications() : ideNotifier_(std::make_shared<TOTAIDENotifier>()) {
  // The handlers are set before Register, so a callback made while registering already reaches the
  // bundle.
  ideNotifier_->OnFileNotification = [this](TOTAFileNotification code, const String& fileName, bool& cancel) {
    FileNotification(code, fileName, cancel);
  };
  // Resetting the member inside the notifier's own callback could free it in mid-call; the self
  // reference taken in Destroyed keeps it alive until that function ends.
  ideNotifier_->OnDestroyed = [this](TOTANotifier&) { ideNotifier_.reset(); };
  // The notifier keeps its index (-1 when the IDE has no services to take it).
  (void)ideNotifier_->Register();
  AttachOpenModules();
}

TOTANotifications::~TOTANotifications() {
  // Moved out first, so IDENotifier() answers null from here on. The events that capture this are
  // cut before Unregister, in case the IDE calls back during the removal.
  if (const auto notifier = std::move(ideNotifier_)) {
    notifier->OnFileNotification = nullptr;
    notifier->OnDestroyed = nullptr;
    notifier->Unregister();
  }
  RemoveEditorNotifiers();
  RemoveModuleNotifiers();
}

void TOTANotifications::AddEditorNotifier(const BufferPtr& buffer) {
  if (!buffer) return;
  for (const auto& notifier : editorNotifiers_)
    if (notifier->GetEditor() == buffer) return;
  auto notifier = std::make_shared<TOTAEditorNotifier>(buffer);
  notifier->OnDestroyed = [this](TOTANotifier& sender) { EditorDestroyed(sender); };
  notifier->OnViewActivated = [this](TOTAEditorNotifier&, const std::shared_ptr<IOTAEditView>& view) {
    // The bundle's event is read when the callback comes, so a handler assigned after this
    // notifier was made is used too.
    if (OnViewActivated) OnViewActivated(view);
  };
  notifier->OnViewNotification = [this](TOTAEditorNotifier&, const std::shared_ptr<IOTAEditView>& view,
                                        TOperation operation) {
    if (OnViewNotification) OnViewNotification(view, operation);
  };
  notifier->OnModified = [this](TOTANotifier& sender) {
    if (OnEditorModified) OnEditorModified(static_cast<TOTAEditorNotifier&>(sender).GetEditor().get());
  };
  // Listed before registering, so TakeOut finds the notifier if Destroyed arrives during Register.
  editorNotifiers_.push_back(notifier);
  // The notifier keeps its index (-1 for an editor without a buffer).
  (void)notifier->Register();
}

void TOTANotifications::AddModuleNotifier(const ModulePtr& module) {
  if (!module) return;
  for (const auto& notifier : moduleNotifiers_)
    if (notifier->GetModule() == module) return;
  auto notifier = std::make_shared<TOTAModuleNotifier>(module);
  notifier->OnDestroyed = [this](TOTANotifier& sender) { ModuleDestroyed(sender); };
  notifier->OnModified = [this](TOTANotifier& sender) {
    if (OnModuleModified) OnModuleModified(static_cast<TOTAModuleNotifier&>(sender).GetModule().get());
  };
  notifier->OnAfterSave = [this](TOTANotifier& sender) {
    if (OnModuleSaved) OnModuleSaved(static_cast<TOTAModuleNotifier&>(sender).GetModule().get());
  };
  notifier->OnModuleRenamed = [this](IOTAModule* m, const String& oldName, const String& newName) {
    if (OnModuleRenamed) OnModuleRenamed(m, oldName, newName);
  };
  moduleNotifiers_.push_back(notifier);
  // The notifier keeps its index (-1 without a module).
  (void)notifier->Register();
}

void TOTANotifications::AttachOpenModules() {
  if (!editorNotifiers_.empty() || !moduleNotifiers_.empty()) return;
  const auto editors = QueryService<IOTAEditorServices>(BorlandIDEServices());
  std::shared_ptr<IOTAEditBufferIterator> iterator;
  if (!editors || !editors->GetEditBufferIterator(iterator) || !iterator) return;
  for (int i = 0; i < iterator->GetCount(); ++i) {
    const auto buffer = iterator->GetEditBuffer(i);
    const auto module = buffer ? buffer->GetModule() : nullptr;
    // Buffers without a module are passed over. A module with two open buffers gets two editor
    // notifiers and one module notifier.
    if (!module) continue;
    AddEditorNotifier(buffer);
    AddModuleNotifier(module);
  }
}

void TOTANotifications::AttachProjectSource(const ModulePtr& module) {
  if (!module) return;
  // Demo.bdsproj leads to Demo.dpr; when no such buffer is open, the look-up gives null and
  // AddEditorNotifier ignores it.
  AddEditorNotifier(ToolsAPIUtils().FindEditBuffer(ChangeFileExt(module->GetFileName(), u".dpr")));
}

void TOTANotifications::FileNotification(TOTAFileNotification code, const String& fileName, bool& cancel) {
  if (code == kFileOpened) {
    const auto module = FindModule(fileName);
    if (!module) return;
    // Attached before the relay below, so the handler finds the module already watched.
    AddModuleNotifier(module);
    if (EndsText(u".bdsproj", module->GetFileName())) AttachProjectSource(module);
    AddEditorNotifier(std::dynamic_pointer_cast<IOTAEditBuffer>(ToolsAPIUtils().FindSourceEditor(module)));
  }
  if (OnFileNotification) OnFileNotification(code, fileName, cancel);
}

namespace {

// Takes sender out of the list; nullptr when it is not in it.
template <class T>
std::shared_ptr<T> TakeOut(std::vector<std::shared_ptr<T>>& list, const TOTANotifier& sender) {
  const auto it =
      std::find_if(list.begin(), list.end(), [&](const auto& notifier) { return notifier.get() == &sender; });
  if (it == list.end()) return nullptr;
  // The copy keeps the notifier alive after the list has let go of it.
  auto notifier = *it;
  list.erase(it);
  return notifier;
}

// Unregisters every notifier of the list, the last first.
template <class T>
void UnregisterAll(std::vector<std::shared_ptr<T>>& list) {
  while (!list.empty()) {
    // Popped before Unregister, so a callback during the removal sees a list without this notifier
    // and cannot take it out a second time.
    const auto notifier = list.back();
    list.pop_back();
    notifier->Unregister();
  }
}

}  // namespace

void TOTANotifications::EditorDestroyed(TOTANotifier& sender) {
  const auto notifier = TakeOut(editorNotifiers_, sender);
  if (!notifier) return;
  // Copied before the drop, so the raw pointer given to OnEditorDestroyed stays valid for the
  // whole call.
  const auto editor = notifier->GetEditor();
  notifier->DropIDEObject();
  if (OnEditorDestroyed) OnEditorDestroyed(editor.get());
}

void TOTANotifications::ModuleDestroyed(TOTANotifier& sender) {
  if (const auto notifier = TakeOut(moduleNotifiers_, sender)) notifier->DropIDEObject();
}

void TOTANotifications::RemoveEditorNotifiers() { UnregisterAll(editorNotifiers_); }

void TOTANotifications::RemoveModuleNotifiers() { UnregisterAll(moduleNotifiers_); }

}  // namespace qor
