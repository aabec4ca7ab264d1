/*
 * Shows an edit window over the host and fills an action list from a fixed table; RunAction looks
 * an action up by name, records it and executes it, and the toggle action leads back into the
 * window.
 */
#include "host/Shell.h"

#include "platform/rtl/SysUtils.h"

namespace qor::host {

THostShell::THostShell(std::shared_ptr<THost> host) : host_(std::move(host)) {
  window_.reset(CreateForm<TEditWindow>(nullptr, host_));
  window_->Show();
  actions_ = std::make_unique<TActionList>(nullptr);
  actions_->SetName(u"IDEActionList");
  struct Predefined {
    const char16_t* name;
    const char16_t* caption;
  };
  static constexpr Predefined kActions[] = {
      {u"SearchFindCommand", u"&Find..."},
      {u"SearchFileFindCommand", u"Find in &Files..."},
      {u"actnQoFindLocalRefs", u"Find &Local References"},
      {u"actnQoFindRefs", u"Find &References"},
      {u"ViewToggleFormCommand", u"Toggle Form/&Unit"},
  };
  for (const Predefined& predefined : kActions) {
    auto* action = new TAction(actions_.get());
    action->SetName(predefined.name);
    action->SetCaption(predefined.caption);
    action->SetActionList(actions_.get());
    if (String(predefined.name) == u"ViewToggleFormCommand") {
      action->OnExecute = [this](TObject*) { window_->TogglePage(); };
    } else {
      // An empty handler rather than none, which stands until an add-in sets its own.
      action->OnExecute = [](TObject*) {};
    }
  }
}

THostShell::~THostShell() {
  // The toggle action's handler uses window_, so the actions go before the window.
  actions_.reset();
  window_.reset();
}

TCustomAction* THostShell::FindAction(StringView name) const {
  for (int i = 0; i < actions_->ActionCount(); ++i) {
    TCustomAction* action = actions_->Actions(i);
    if (SameText(action->Name(), name)) return action;
  }
  return nullptr;
}

bool THostShell::RunAction(StringView name) {
  TCustomAction* action = FindAction(name);
  if (!action || !action->Enabled()) return false;
  // Recorded before Execute, so a run whose handler throws is still listed, in the action's own
  // spelling.
  runs_.push_back(action->Name());
  return action->Execute();
}

}  // namespace qor::host
