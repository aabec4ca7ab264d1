/*
 * Docks the documentation editor in an IDE window and feeds it from the module and entity
 * trackers. The source answers the editor's requests through the top-module link and passes entity
 * changes on to it while its observer is enabled. Showing the window turns tracking on and hiding
 * turns it off. Closing frees the window, and its destructor clears the registered variable, so
 * the next command builds a new one.
 */
#include "ide/docwindows/LiveDocForm.h"

#include "editing/core/ModuleEditor.h"
#include "foundation/core/QoExceptions.h"
#include "ide/trackers/CurrentEntityTracker.h"
#include "ide/trackers/ModuleLink.h"
#include "ide/trackers/TopModuleTracker.h"
#include "platform/ui/controls/Menus.h"
#include "platform/ui/widgets/ToolBars.h"

namespace qor {

namespace {

// The window's variable among the dockable windows the expert registers.
TCustomForm*& LiveDocVariable() {
  // The reference leads into the registration table, so assigning through it sets the registered
  // variable itself. For an unregistered section a shared static slot stands in, and callers need
  // no null check.
  for (const TDockableWindow& window : DockableWindows()) {
    if (StringView(window.section) == kLiveDocSection) return *window.variable;
  }
  static TCustomForm* none = nullptr;
  return none;
}

TQorModuleLink* TopLink() {
  TTopModuleTracker* tracker = TopModuleTracker();
  return tracker != nullptr ? &tracker->GetModuleLink() : nullptr;
}

}  // namespace

// ---- the source -------------------------------------------------------------------

TTrackedDocSource::TTrackedDocSource(TQorDocEditorForm& form)
    : form_(form), observer_(std::make_unique<TCurrentEntityObserver>(nullptr)) {
  // Disabled first, so that no entity change reaches the form before SetTracking(true).
  observer_->Enabled = false;
  observer_->OnEntityChanged = [this](TCurrentEntityObserver&, TCurrentEntityInfo& info) {
    form_.EntityChanged(info.Status, info.Item);
  };
}

TTrackedDocSource::~TTrackedDocSource() = default;

TModuleEditor* TTrackedDocSource::ModuleEditor() {
  TQorModuleLink* link = TopLink();
  // An empty file name is treated like a missing tracker: there is no module to document.
  if (link == nullptr || link->GetFileName().empty()) return nullptr;
  return link->GetModuleEditor();
}

void TTrackedDocSource::Synchronise() {
  if (TQorModuleLink* link = TopLink(); link != nullptr && link->Synchronizer() != nullptr) (void)link->UpdateModule();
}

void TTrackedDocSource::SetTracking(bool on) { observer_->Enabled = on; }

void TTrackedDocSource::ForceUpdate() {
  if (TCurrentEntityTracker* tracker = CurrentEntityTracker()) tracker->ForceUpdate();
}

// ---- the window -------------------------------------------------------------------

TQorLiveDocumentationForm::TQorLiveDocumentationForm(TComponent* owner) : TIDEDockHostForm(owner, kLiveDocSection) {
  SetCaption(u"RunTime");
  SetBounds(0, 0, 400, 260);
  editor_ = TFormEx::CreateEmbedded<TQorDocEditorForm>(this);
  source_ = std::make_unique<TTrackedDocSource>(*editor_);
  editor_->SetSource(source_.get());
  customizePopup_ = new TPopupMenu(this);
  customizePopup_->SetName(u"CustomizePopup");
  auto* customize = new TMenuItem(this);
  customize->SetName(u"CustomizeTBItem");
  customize->SetCaption(u"Customize...");
  // The toolbar customising dialog is not built: the item says so.
  customize->OnClick = [](TObject*) { throw EQoToolsException(kToolbarCustomizeNotAvailable); };
  customizePopup_->Items().Add(customize);
  editor_->Toolbar()->SetPopupMenu(customizePopup_);
  HostForm(*editor_);
  UpdateDockCaption();
}

TQorLiveDocumentationForm::~TQorLiveDocumentationForm() {
  if (LiveDocVariable() == this) LiveDocVariable() = nullptr;
  // The source is detached here because source_ is destroyed right after this body, while the
  // editor could otherwise still hold a pointer to it.
  editor_->SetTrackEntity(false);
  editor_->SetSource(nullptr);
}

void TQorLiveDocumentationForm::UpdateDockCaption() {
  SetDockCaption(Floating() ? kLiveDocFloatingCaption : kLiveDocDockedCaption);
}

void TQorLiveDocumentationForm::DoShow() {
  TIDEDockHostForm::DoShow();
  editor_->SetTrackEntity(true);
}

void TQorLiveDocumentationForm::DoHide() {
  // editor_ stays null until the constructor has made it, so an earlier hide has nothing to stop.
  if (editor_ != nullptr) editor_->SetTrackEntity(false);
  TIDEDockHostForm::DoHide();
}

void TQorLiveDocumentationForm::DoClose(TCloseAction& action) {
  TIDEDockHostForm::DoClose(action);
  // Set after the base call, so that it replaces whatever action the base chose.
  action = TCloseAction::caFree;
}

TQorLiveDocumentationForm* LiveDocumentationForm() {
  // The cast gives nullptr for an empty variable and also for a form of another class.
  return dynamic_cast<TQorLiveDocumentationForm*>(LiveDocVariable());
}

TQorLiveDocumentationForm& ShowLiveDocumentation() {
  TQorLiveDocumentationForm* form = LiveDocumentationForm();
  if (form == nullptr) {
    form = new TQorLiveDocumentationForm(nullptr);
    LiveDocVariable() = form;
  }
  // The module in front is bound at once, so that the window opens on it.
  if (TTopModuleTracker* tracker = TopModuleTracker()) tracker->CheckTopModule();
  form->ShowDockable();
  return *form;
}

}  // namespace qor
