// Loading and unloading an add-in library, as the IDE does.
//
// Load: dlopen, look up INITWIZARD0001, call it with the host's services
// root, the register procedure and a place for the terminate procedure.
// A library that answers false is unloaded again at once.
//
// Unload: the terminate procedure (when the library set one); the wizards
// that the register procedure took are dropped (Destroyed, then released);
// then every list of the host is searched for objects whose class the
// library defined (their type information lies in the library's image),
// and the host's sweeps take out of the shell's menus, actions and edit
// windows what the library put there or hooked (Shell.h), the resources
// whose bytes lie in the library's image are unregistered, and what it
// hooked into the main thread (the event filter, hidden windows, idle
// handlers, the exception handler, the application's events) is dropped:
// what is found was left behind, is dropped without a call (a wizard gets
// Destroyed, as when the IDE drops it itself), is reported to the
// application's exception handler and kept in Leftovers; last, dlclose. So
// after Unload no callback of the library is left in the host, and what the
// host calls later never reaches code that is gone.
//
// The entry point is called inside a handler as well: an entry that lets an
// exception escape (which it must not) counts as a failed start.
#pragma once

#include <memory>
#include <vector>

#include "host/core/Host.h"
#include "host/core/Registrations.h"
#include "platform/ota/OtaWizardEntry.h"

namespace qor::host {

// What an unloaded library left registered. What the shell's sweep took
// out (THost::AddLibrarySweep) comes with its description as Class and no
// List.
struct TLeftover {
  String Class;  // the class the library defined
  String List;   // where it was registered
  int Index = -1;
};

class TAddinLibrary {
 public:
  explicit TAddinLibrary(std::shared_ptr<THost> host) : host_(std::move(host)) {}
  ~TAddinLibrary();
  TAddinLibrary(const TAddinLibrary&) = delete;
  TAddinLibrary& operator=(const TAddinLibrary&) = delete;

  // False when the library cannot be loaded, lacks the entry point or
  // answers false (Error says which); the library is not loaded then.
  [[nodiscard]] bool Load(const String& path);
  void Unload();
  bool Loaded() const { return handle_ != nullptr; }
  const String& Error() const { return error_; }

  // What of the library is registered in the host now.
  std::vector<TRegistration> Registered() const;
  // What the last Unload found left behind.
  const std::vector<TLeftover>& Leftovers() const { return leftovers_; }
  // True when the class was defined by the loaded library.
  bool FromLibrary(const std::type_info& type) const;
  // "Class (list, index n)"; a sweep's description as it is.
  static String Describe(const TLeftover& leftover);
  static TLeftover Describe(const TRegistration& registration);

 private:
  [[nodiscard]] static bool RegisterWizard(const std::shared_ptr<IOTAWizard>& wizard);

  std::shared_ptr<THost> host_;
  void* handle_ = nullptr;
  const void* base_ = nullptr;  // where the library's image starts
  TWizardTerminateProc terminate_ = nullptr;
  std::vector<int> registeredWizards_;
  std::vector<TLeftover> leftovers_;
  String error_;
};

}  // namespace qor::host
