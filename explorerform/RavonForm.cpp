/*
 * Hosts the explorer in a dockable IDE window and passes on to it what happens around it: module
 * switches, edits, option changes, docking, showing and hiding. FormCreate builds the module
 * observer, the explorer and the options observer in that order, and FormDestroy takes the module
 * observer down first. Events can arrive before the explorer exists or after it is gone, so the
 * handlers test explorer_ before using it. View state travels from the explorer to the module's
 * cache entry in StoreModuleState and back in RestoreModuleState.
 */
#include "explorerform/RavonForm.h"

#include "codemodel/cache/ModuleCache.h"
#include "explorerform/ExplorerForm.h"
#include "explorerform/ExplorerMembers.h"
#include "explorerform/ExplorerState.h"
#include "ide/addin/Expert.h"
#include "ide/trackers/ModuleLink.h"
#include "ide/trackers/TopModuleTracker.h"
#include "platform/rtl/system/SysUtils.h"
#include "platform/ui/controls/Forms.h"
#include "platform/ui/controls/Menus.h"

namespace qor {

namespace {

constexpr const Char* kIconResource = u"QORICON32";
constexpr const Char* kEditWindowName = u"TEditWindow";
constexpr UINT kDefaultHandledFirst = 1024;
constexpr UINT kDefaultHandledLast = 1025;

TQorModuleLink* TrackerLink() {
  // Null when there is no tracker, so callers test the link before asking it for the bound module.
  TTopModuleTracker* tracker = TopModuleTracker();
  return tracker ? &tracker->GetModuleLink() : nullptr;
}

template <class F>
void Quietly(F step) noexcept {
  // Teardown steps run from the destructor, where an escaping exception would end the process; a
  // failing step must not keep the later ones from running either.
  try {
    step();
  } catch (...) {
    // The shut-down goes on.
  }
}

}  // namespace

// Only the arguments are stored here. The observers and the explorer are made in FormCreate, so
// their accessors return null until DoCreate has run.
TRavonForm::TRavonForm(TComponent* owner, bool registerAsDesktop)
    : TIDEDockHostForm(owner, kRavonFormSection), registerAsDesktop_(registerAsDesktop) {}

void TRavonForm::DoCreate() {
  TIDEDockHostForm::DoCreate();
  FormCreate();
}

void TRavonForm::FormCreate() {
  // The observer first in the tracker's list: the host stores and restores
  // a module's view state before anyone else hears of the switch.
  observer_ = std::make_unique<TTopModuleObserver>(nullptr);
  if (TTopModuleTracker* tracker = TopModuleTracker()) tracker->MoveObserverFirst(observer_.get());
  // explorer_ is still null at this point, so this only switches the observer off; DoShow turns it
  // on.
  SetTracking(false);

  observer_->OnModuleChanged = [this](TTopModuleObserver&) {
    if (explorer_) explorer_->ModuleChanged();
  };
  observer_->OnStateChanged = [this](TTopModuleObserver&, TModuleState state) {
    if (explorer_) explorer_->SetModuleSettled(state > msResultPending);
  };
  observer_->OnEndEdit = [this](TTopModuleObserver&) {
    if (!explorer_) return;
    // The refresh comes first, so that the edit result is applied to an explorer that already
    // knows the changed module.
    explorer_->ModuleChanged();
    explorer_->ApplyEditResult();
  };
  observer_->OnModuleSwitching = [this](TTopModuleObserver&) { StoreModuleState(); };
  observer_->OnModuleSwitched = [this](TTopModuleObserver&) { RestoreModuleState(); };

  explorer_ = TFormEx::CreateEmbedded<TQoExplorerForm>(this);
  explorer_->Show();
  // Borrowed from the explorer, which is why FormDestroy clears it together with explorer_.
  popupMenu_ = explorer_->Controls().MainPopup;

  optionsObserver_ = new TRavonOptionsObserver(this);
  optionsObserver_->OnChange = [this](TRavonOptionsObserver*, TRavonChanges changes) { OptionsChanged(changes); };
  // Called once by hand, so that the form takes its fonts from the current options without waiting
  // for a change to be reported.
  OptionsChanged(kRavonFormChanges);

  PlaceFloating();
  SetIcon(kIconResource);
  OnActivate = [this](TObject*) { FormActivate(); };
}

TRavonForm::~TRavonForm() {
  Destroying();
  FormDestroy();
}

void TRavonForm::FormDestroy() {
  // Goes first, so that no module event reaches an explorer that is being torn down.
  observer_.reset();
  // A reference to the global pointer itself: unregistering gets its address, and the assignment
  // below clears it even when that call raised.
  TCustomForm*& global = ExplorerHostForm();
  if (global == this) {
    Quietly([&] { UnregisterDesktopForm(registerAsDesktop_, u"TRavonForm", &global); });
    global = nullptr;
  }
  if (optionsObserver_) optionsObserver_->Enabled = false;
  if (TQoExplorerForm* explorer = explorer_) {
    // Both members are cleared before the explorer is hidden and deleted, so code called back
    // during these steps finds null and returns instead of using a dying object.
    explorer_ = nullptr;
    popupMenu_ = nullptr;
    Quietly([&] { explorer->Hide(); });
    delete explorer;
  }
  // The inherited destroy handling, whatever it raises.
  TNotifyEvent inherited = std::move(OnDestroy);
  // A moved-from event may still hold something, so it is emptied explicitly and the handler
  // cannot run a second time from here.
  OnDestroy = nullptr;
  if (inherited) Quietly([&] { inherited(this); });
}

bool TRavonForm::Tracking() const { return observer_ && observer_->Enabled; }

void TRavonForm::SetTracking(bool value) {
  if (!observer_) return;
  observer_->Enabled = value;
  // Changes that came while the observer was disabled were not passed on, so turning it on
  // refreshes the explorer at once.
  if (value && explorer_) explorer_->ModuleChanged();
}

void TRavonForm::OptionsChanged(TRavonChanges changes) {
  if ((changes & ChangeBit(mcFonts)) == 0) return;
  const TRavonOptions& options = RavonOptions();
  if (options.DefaultFont()) {
    SetParentFont(true);
  } else {
    if (!options.FontName().empty()) SetFontName(options.FontName());
    if (options.FontSize() > 0) SetFontSize(options.FontSize());
  }
  if (explorer_) explorer_->SetParentFont(true);
}

void TRavonForm::PlaceFloating() {
  // With a parent the form is docked and keeps its bounds.
  if (Parent()) return;
  TScreen* screen = Screen();
  if (!screen) return;
  for (int i = 0; i < screen->FormCount(); ++i) {
    const TCustomForm* form = screen->Forms(i);
    if (form && form != this && SameText(form->Name(), kEditWindowName)) {
      SetBounds(form->Left(), form->Top(), Width(), form->Height());
      return;
    }
  }
  // Multiplying before dividing matters in integers: a height of 1080 gives 4320 / 5 = 864, while
  // 4 / 5 on its own would be 0.
  SetBounds(kFloatingLeft, kFloatingTop, kFloatingWidth, screen->Height() * 4 / 5);
}

TExplorerModuleState& TRavonForm::ModuleStateOf(TModuleInfo& entry) {
  // The cast gives null both for an entry without a state and for a state of another class; either
  // way a new one is made.
  if (auto* state = dynamic_cast<TExplorerModuleState*>(entry.ExplorerState())) return *state;
  auto made = std::make_unique<TExplorerModuleState>();
  // The reference is taken before the pointer is moved away. Moving it does not move the object,
  // so the reference stays good while the entry keeps the state.
  TExplorerModuleState& state = *made;
  entry.SetExplorerState(std::move(made));
  return state;
}

void TRavonForm::StoreModuleState() {
  TQorModuleLink* link = TrackerLink();
  // Takes the module bound at the moment of the call, so this has to run while the link still
  // points to the module being left.
  TModuleInfo* entry = link ? link->BoundModule() : nullptr;
  if (!explorer_ || !entry) return;
  explorer_->StoreModuleState(ModuleStateOf(*entry));
}

void TRavonForm::RestoreModuleState() {
  if (!explorer_) return;
  TQorModuleLink* link = TrackerLink();
  TModuleInfo* entry = link ? link->BoundModule() : nullptr;
  if (!entry) {
    // With no module bound the explorer is still told, by a null state and an empty file name.
    explorer_->RestoreModuleState(nullptr, String());
    return;
  }
  explorer_->RestoreModuleState(&ModuleStateOf(*entry), entry->GetFileName());
}

void TRavonForm::FormActivate() {
  TQorModuleLink* link = TrackerLink();
  if (!explorer_ || !link || !link->Synchronizer() || explorer_->InScroll()) return;
  // UpdateModule is called only for a stale module, and the explorer is refreshed only when it
  // succeeded; the contents pane is seen to in either case.
  if (!link->IsUpToDate() && link->UpdateModule()) explorer_->ModuleChanged();
  explorer_->Panes().EnsureContentsVisible();
}

void TRavonForm::DoShow() {
  TIDEDockHostForm::DoShow();
  if (!explorer_) return;
  // Tracking goes on before FormShow, so the explorer has been refreshed for the current module by
  // then.
  SetTracking(true);
  explorer_->Members().RestoreDetailsPopup();
  explorer_->FormShow();
  explorer_->Panes().SetResizeSuspended(false);
  // The split that was held back is applied only after resizing is no longer suspended.
  explorer_->Panes().ApplyPendingSplit();
}

void TRavonForm::DoHide() {
  TIDEDockHostForm::DoHide();
  if (!explorer_) return;
  SetTracking(false);
  explorer_->FormHide();
}

void TRavonForm::DoEndDock() {
  TIDEDockHostForm::DoEndDock();
  if (explorer_) explorer_->Members().RestoreDetailsPopup();
}

void TRavonForm::DoUnDock() {
  TIDEDockHostForm::DoUnDock();
  if (explorer_) explorer_->Members().RestoreDetailsPopup();
}

void TRavonForm::UpdateDockCaption() { SetDockCaption(Floating() ? kRavonFloatingCaption : kRavonDockedCaption); }

void TRavonForm::LoadWindowState(const TDesktopFile& desktop) {
  TIDEDockHostForm::LoadWindowState(desktop);
  if (!Visible() || !explorer_) return;
  TExplorerDesktopValues values;
  // Each read passes the field's own default as the fallback, so a missing key leaves that value
  // as TExplorerDesktopValues sets it.
  values.Layout = desktop.ReadInteger(kRavonFormSection, u"Layout", values.Layout);
  values.Split = desktop.ReadInteger(kRavonFormSection, u"Split", values.Split);
  values.ContentsClosed = desktop.ReadBool(kRavonFormSection, u"ContentsClosed", values.ContentsClosed);
  explorer_->Panes().LoadDesktopState(values);
}

void TRavonForm::SaveWindowState(TDesktopFile& desktop, bool isProject) {
  TIDEDockHostForm::SaveWindowState(desktop, isProject);
  if (!Visible() || !explorer_) return;
  const TExplorerDesktopValues values = explorer_->Panes().SaveDesktopState();
  desktop.WriteInteger(kRavonFormSection, u"Layout", values.Layout);
  desktop.WriteInteger(kRavonFormSection, u"Split", values.Split);
  desktop.WriteBool(kRavonFormSection, u"ContentsClosed", values.ContentsClosed);
}

void TRavonForm::WndProc(TMessage& message) {
  if (message.Msg >= kDefaultHandledFirst && message.Msg <= kDefaultHandledLast) {
    // Both messages end here with a result of 0 and do not reach the inherited WndProc.
    message.Result = 0;
    return;
  }
  TIDEDockHostForm::WndProc(message);
}

}  // namespace qor
