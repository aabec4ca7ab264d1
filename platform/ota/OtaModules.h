// Modules, their file editors, projects and the project group.
//
// A module is one unit as the IDE holds it: its file editors are the source
// editor (an edit buffer, see OtaEditor.h) and, for a form unit, the form
// editor. A module supports IOTAProject when it is a project and
// IOTAProjectGroup when it is the project group; ask with Supports<T>.
//
// Objects handed out stay valid while the add-in holds them: once the user
// closes a module, its methods answer safely (empty names, no editors, no
// effect) instead of dangling.
#pragma once

#include <memory>
#include <vector>

#include "platform/ota/OtaNotifiers.h"
#include "platform/ota/OtaTypes.h"
#include "platform/rtl/text/String.h"

namespace qor {

class IOTAModule;

// The per-object interface query of the platform: the object as a T, or
// nullptr when it does not support T.
template <class T, class U>
std::shared_ptr<T> Supports(const std::shared_ptr<U>& object) {
  return std::dynamic_pointer_cast<T>(object);
}

// One file editor of a module.
class IOTAEditor {
 public:
  virtual ~IOTAEditor();
  virtual String GetFileName() = 0;
  virtual bool GetModified() = 0;
  // Marks the editor modified (no notification).
  virtual void MarkModified() = 0;
  // Brings the editor's page to the front.
  virtual void Show() = 0;
  virtual std::shared_ptr<IOTAModule> GetModule() = 0;
  // An edit buffer also calls the IOTAEditorNotifier part of a notifier
  // that has one. Answers the index, -1 for a null notifier or a closed
  // editor (which never calls it).
  virtual int AddNotifier(std::shared_ptr<IOTANotifier> notifier) = 0;
  // Unknown indexes are ignored.
  virtual void RemoveNotifier(int index) = 0;
};

// A component of a form as the form editor shows it.
class IOTAComponent {
 public:
  virtual ~IOTAComponent();
  virtual String GetComponentType() = 0;  // the class name, e.g. "TButton"
  virtual String GetComponentName() = 0;
  // Makes it the designer's selection (alone, or added to it).
  virtual bool Select(bool addToSelection) = 0;
  // Deletes it from the form; false when it is the root or already gone.
  virtual bool Delete() = 0;
};

// The form editor of a form unit (the .dfm file editor).
class IOTAFormEditor : public virtual IOTAEditor {
 public:
  virtual std::shared_ptr<IOTAComponent> GetRootComponent() = 0;
  // The component of that name (ignoring case), nullptr when there is none.
  virtual std::shared_ptr<IOTAComponent> FindComponent(const String& name) = 0;
};

class IOTAModule {
 public:
  virtual ~IOTAModule();
  virtual String GetFileName() = 0;
  virtual int GetModuleFileCount() = 0;
  // The file editors in the order the IDE opened them (a form unit's form
  // editor first); nullptr outside 0 .. count-1.
  virtual std::shared_ptr<IOTAEditor> GetModuleFileEditor(int index) = 0;
  // Closes the module, asking the user first when a buffer is modified;
  // false when the user cancelled (or the module is already closed).
  virtual bool Close() = 0;
  // Closes without asking when forceClosed, else as Close.
  virtual bool CloseModule(bool forceClosed) = 0;
  // Saves the modified buffers; false when it was abandoned. changeName
  // (save as) is not offered: it answers false.
  [[nodiscard]] virtual bool Save(bool changeName, bool forceSave) = 0;
  virtual void MarkModified() = 0;
  // Answers the index, -1 for a null notifier or a closed module.
  virtual int AddNotifier(std::shared_ptr<IOTAModuleNotifier> notifier) = 0;
  virtual void RemoveNotifier(int index) = 0;
};

// A configuration of a project's options ("Debug", "Release" ...).
class IOTABuildConfiguration {
 public:
  virtual ~IOTABuildConfiguration();
  virtual String GetName() = 0;
  // The configuration it inherits from, nullptr for the base one.
  virtual std::shared_ptr<IOTABuildConfiguration> GetParent() = 0;
  // The value of the option; with includeInherited, "$(Name)" in it stands
  // for the parent's value of the same option and a value that is not set
  // here is the parent's.
  virtual String GetValue(const String& name, bool includeInherited) = 0;
  virtual void SetValue(const String& name, const String& value) = 0;
};

// The options of a project; supports IOTAProjectOptionsConfigurations.
class IOTAProjectOptions {
 public:
  virtual ~IOTAProjectOptions();
  virtual TOTAVariant GetOptionValue(const String& name) = 0;
};

class IOTAProjectOptionsConfigurations : public virtual IOTAProjectOptions {
 public:
  virtual int GetConfigurationCount() = 0;
  virtual std::shared_ptr<IOTABuildConfiguration> GetConfiguration(int index) = 0;
  virtual std::shared_ptr<IOTABuildConfiguration> GetActiveConfiguration() = 0;
};

// One file of a project.
class IOTAModuleInfo {
 public:
  virtual ~IOTAModuleInfo();
  virtual String GetFileName() = 0;
};

class IOTAProject : public virtual IOTAModule {
 public:
  virtual String GetPersonality() = 0;  // e.g. "Delphi.Personality"
  virtual String GetPlatform() = 0;     // e.g. "Win32"
  virtual int GetModuleCount() = 0;
  virtual std::shared_ptr<IOTAModuleInfo> GetModule(int index) = 0;
  virtual std::shared_ptr<IOTAProjectOptions> GetProjectOptions() = 0;
};

class IOTAProjectGroup : public virtual IOTAModule {
 public:
  virtual int GetProjectCount() = 0;
  virtual std::shared_ptr<IOTAProject> GetProject(int index) = 0;
  virtual std::shared_ptr<IOTAProject> GetActiveProject() = 0;
  virtual void SetActiveProject(const std::shared_ptr<IOTAProject>& project) = 0;
};

}  // namespace qor
