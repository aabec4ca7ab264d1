#include "host/shell/LibraryLoader.h"

#include <cxxabi.h>
#include <dlfcn.h>

#include <cstdlib>

#include "platform/os/MainLoop.h"
#include "platform/rtl/streams/Resources.h"
#include "platform/rtl/system/SysUtils.h"
#include "platform/ui/controls/EventFilter.h"
#include "platform/ui/controls/Forms.h"

namespace qor::host {

namespace {

// The library whose entry point runs now; the register procedure has no
// other way to find its host.
TAddinLibrary* g_starting = nullptr;

// dlerror hands out the latest message and clears it, so it is called once here; without a message
// the result is the text of what alone.
String DlError(const char* what) {
  const char* message = dlerror();
  return FromUtf8(what) + (message ? u": " + FromUtf8(message) : String());
}

// The demangled name is allocated with malloc and must be freed here; when demangling fails, the
// mangled name is used.
String TypeName(const std::type_info& type) {
  int status = 0;
  char* name = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
  String result = FromUtf8(status == 0 && name ? name : type.name());
  std::free(name);
  return result;
}

}  // namespace

TAddinLibrary::~TAddinLibrary() { Unload(); }

// Static, since the library receives it as a plain procedure. It answers false outside a running
// Load, and the index it notes is how Unload finds the wizard again.
bool TAddinLibrary::RegisterWizard(const std::shared_ptr<IOTAWizard>& wizard) {
  if (!g_starting || !wizard || g_starting->host_->IsShutDown()) return false;
  const int index = g_starting->host_->Wizards().Add(wizard);
  if (index < 0) return false;
  g_starting->registeredWizards_.push_back(index);
  return true;
}

bool TAddinLibrary::Load(const String& path) {
  if (handle_) {
    error_ = u"A library is loaded already";
    return false;
  }
  error_.clear();
  leftovers_.clear();
  // Clears a message left by an earlier call, so that DlError reports on this load.
  dlerror();
  // RTLD_NOW makes a missing symbol fail here and not in a later call; RTLD_LOCAL keeps the
  // library's symbols from serving other libraries.
  handle_ = dlopen(ToUtf8(path).c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle_) {
    error_ = DlError("Cannot load the add-in library");
    return false;
  }
  void* entry = dlsym(handle_, kWizardEntryPoint);
  Dl_info info{};
  // Without the image's base address nothing could later be told to be the library's, so a failed
  // dladdr counts as a failed load.
  if (!entry || !dladdr(entry, &info) || !info.dli_fbase) {
    error_ = DlError("The library exports no INITWIZARD0001");
    dlclose(handle_);
    handle_ = nullptr;
    return false;
  }
  base_ = info.dli_fbase;
  auto init = reinterpret_cast<TWizardInitProc>(entry);

  bool started = false;
  g_starting = this;
  try {
    started = init(host_->Services(), &TAddinLibrary::RegisterWizard, &terminate_);
    if (!started) error_ = u"INITWIZARD0001 answered false";
  } catch (const std::exception& e) {
    error_ = u"INITWIZARD0001 let an exception escape: " + FromUtf8(e.what());
  } catch (...) {
    error_ = u"INITWIZARD0001 let an exception escape";
  }
  g_starting = nullptr;
  if (!started) {
    const String error = error_;
    // A start that fails may already have registered wizards or set its terminate procedure;
    // Unload undoes that too.
    Unload();
    error_ = error;
    return false;
  }
  return true;
}

// The address of the type information decides, so a host class that the library merely uses does
// not count as the library's.
bool TAddinLibrary::FromLibrary(const std::type_info& type) const {
  if (!handle_) return false;
  Dl_info info{};
  return dladdr(&type, &info) && info.dli_fbase == base_;
}

std::vector<TRegistration> TAddinLibrary::Registered() const {
  std::vector<TRegistration> mine;
  for (const TRegistration& registration : host_->Registrations()->List()) {
    if (FromLibrary(*registration.Type)) mine.push_back(registration);
  }
  return mine;
}

TLeftover TAddinLibrary::Describe(const TRegistration& registration) {
  return {TypeName(*registration.Type), registration.List, registration.Index};
}

String TAddinLibrary::Describe(const TLeftover& leftover) {
  if (leftover.List.empty()) return leftover.Class;
  return leftover.Class + u" (" + leftover.List + u", index " + FromUtf8(std::to_string(leftover.Index)) + u")";
}

void TAddinLibrary::Unload() {
  if (!handle_) return;
  if (const TWizardTerminateProc terminate = terminate_) {
    terminate_ = nullptr;
    Guarded([&] { terminate(); });
  }
  // The wizards the register procedure took are the host's to drop.
  for (int index : registeredWizards_) {
    auto wizard = host_->Wizards().Find(index);
    if (!wizard) continue;
    host_->Wizards().Remove(index);
    Guarded([&] { wizard->Destroyed(); });
    wizard.reset();
  }
  registeredWizards_.clear();

  // The names are taken now: the type information goes with the library.
  leftovers_.clear();
  for (const TRegistration& dropped :
       host_->Registrations()->Drop([this](const std::type_info& type) { return FromLibrary(type); })) {
    leftovers_.push_back(Describe(dropped));
  }
  // What the library put into the shell's menus, actions and windows.
  const auto inLibrary = [this](const void* address) {
    Dl_info info{};
    return dladdr(address, &info) && info.dli_fbase == base_;
  };
  for (String& what :
       host_->SweepLibrary([this](const std::type_info& type) { return FromLibrary(type); }, inLibrary)) {
    leftovers_.push_back({std::move(what), String(), -1});
  }
  // Resources whose bytes lie in the library's image.
  for (const String& name : UnregisterResourcesIn(inLibrary)) leftovers_.push_back({u"resource " + name, String(), -1});
  // What it hooked into the main thread's machinery: the event filter (the
  // message hook), hidden windows, idle handlers, the exception handler and
  // the application's events.
  const auto fromLibrary = [this](const std::type_info& type) { return FromLibrary(type); };
  if (EventFilterInstalled() && FromLibrary(EventFilterType())) {
    RemoveEventFilter();
    leftovers_.push_back({u"event filter", String(), -1});
  }
  if (const int hooks = DropMessageHooks(fromLibrary); hooks > 0) {
    leftovers_.push_back({Format(u"%d message hook(s)", {hooks}), String(), -1});
  }
  if (TMainLoop* loop = MainLoop()) {
    for (String& what : loop->DropCallbacks(fromLibrary)) leftovers_.push_back({std::move(what), String(), -1});
  }
  if (TApplication* application = Application()) {
    auto drop = [&](auto& handler, const char16_t* name) {
      if (handler && FromLibrary(handler.target_type())) {
        handler = nullptr;
        leftovers_.push_back({name, String(), -1});
      }
    };
    drop(application->OnIdle, u"Application.OnIdle");
    drop(application->OnException, u"Application.OnException");
    drop(application->OnActivate, u"Application.OnActivate");
    drop(application->OnDeactivate, u"Application.OnDeactivate");
  }
  if (!leftovers_.empty()) {
    String message = u"The add-in library left registered in the host:";
    for (const TLeftover& leftover : leftovers_) message += u"\n  " + Describe(leftover);
    Guarded([&] { HandleException(Exception(message)); });
  }
  dlclose(handle_);
  handle_ = nullptr;
  base_ = nullptr;
}

}  // namespace qor::host
