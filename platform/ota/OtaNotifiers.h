// The notifier interfaces: what the IDE tells an add-in's objects.
//
// An add-in registers a notifier with an IDE object (the IDE itself, a
// module, an edit buffer) and gets an index back; RemoveNotifier with that
// index unregisters it. The IDE keeps a reference to every registered
// notifier (the interfaces are handed over as std::shared_ptr) and drops it
// when the notifier is removed or the watched object dies.
//
// Contract of every IDE object that takes notifiers:
//   - Destroyed is called once, before the watched object dies; after it no
//     callback of that registration is ever made, and RemoveNotifier with
//     its index does nothing.
//   - A notifier may remove itself (or any other) from inside any callback;
//     a notifier removed during a round of calls is not called later in
//     that round.
//   - Callbacks run on the main thread. What a callback throws is reported
//     to the application's exception handler and the round goes on.
//
// Every callback has an empty default, so a notifier overrides only what it
// listens to. The interfaces derive virtually, so one object may implement
// several of them.
#pragma once

#include <memory>

#include "platform/ota/OtaTypes.h"
#include "platform/rtl/text/String.h"

namespace qor {

class IOTAEditView;
class IOTAProject;

class IOTANotifier {
 public:
  virtual ~IOTANotifier();
  virtual void AfterSave() {}
  virtual void BeforeSave() {}
  // The watched object is about to die.
  virtual void Destroyed() {}
  // The watched object changed (for buffers and modules: after every change
  // of the text, one call per change).
  virtual void Modified() {}
};

// Registered with IOTAServices::AddNotifier.
class IOTAIDENotifier : public virtual IOTANotifier {
 public:
  // Code is one of TOTAFileNotification; Cancel is honoured for
  // ofnFileOpening only.
  virtual void FileNotification(TOTAFileNotification /*code*/, const String& /*fileName*/, bool& /*cancel*/) {}
  virtual void BeforeCompile(const std::shared_ptr<IOTAProject>& /*project*/, bool& /*cancel*/) {}
  virtual void AfterCompile(bool /*succeeded*/) {}
};

// Registered with IOTAModule::AddNotifier.
class IOTAModuleNotifier : public virtual IOTANotifier {
 public:
  // Asked before the module is saved over a file that changed on disk since
  // it was opened; false keeps the file (the save is abandoned).
  virtual bool CheckOverwrite() { return true; }
  virtual void ModuleRenamed(const String& /*newName*/) {}
};

// Registered with IOTAEditor::AddNotifier of an edit buffer; a plain
// IOTANotifier registered there gets only the four basic calls.
class IOTAEditorNotifier : public virtual IOTANotifier {
 public:
  // opInsert: the view is being inserted, opRemove: it is being removed. The
  // buffer's view list does not show the change yet when this is called.
  virtual void ViewNotification(const std::shared_ptr<IOTAEditView>& /*view*/, TOperation /*operation*/) {}
  virtual void ViewActivated(const std::shared_ptr<IOTAEditView>& /*view*/) {}
};

// The add-in's expert, registered with IOTAWizardServices::AddWizard (or the
// register procedure of the library's entry point).
class IOTAWizard : public virtual IOTANotifier {
 public:
  virtual String GetIDString() = 0;
  virtual String GetName() = 0;
  virtual TWizardState GetState() = 0;
  virtual void Execute() = 0;
};

}  // namespace qor
