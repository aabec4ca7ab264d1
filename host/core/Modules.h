// The host's modules: one open unit with its file editors (the source
// buffer, and for a form unit the form editor, which the IDE opens first),
// projects with their options and build configurations, and the project
// group.
//
// A module knows its IDE (THost) only weakly; closing goes through the IDE,
// which sends the notices in its order (see Host.h). A closed module
// answers safely: no file name, no editors, refusals.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "host/core/EditBuffer.h"
#include "host/core/FormDesigner.h"
#include "host/core/NamedValues.h"
#include "host/core/Registrations.h"
#include "platform/ota/OtaModules.h"

namespace qor::host {

class THost;

class THostModule : public virtual IOTAModule, public std::enable_shared_from_this<THostModule> {
 public:
  THostModule(std::weak_ptr<THost> host, String fileName, std::shared_ptr<TRegistrationDirectory> directory);
  ~THostModule() override;

  // ---- IOTAModule
  String GetFileName() override { return closed_ ? String() : fileName_; }
  int GetModuleFileCount() override { return static_cast<int>(editors_.size()); }
  std::shared_ptr<IOTAEditor> GetModuleFileEditor(int index) override;
  [[nodiscard]] bool Close() override { return CloseModule(false); }
  [[nodiscard]] bool CloseModule(bool forceClosed) override;
  [[nodiscard]] bool Save(bool changeName, bool forceSave) override;
  void MarkModified() override;
  int AddNotifier(std::shared_ptr<IOTAModuleNotifier> notifier) override { return notifiers_.Add(std::move(notifier)); }
  void RemoveNotifier(int index) override { notifiers_.Remove(index); }

  // ---- the host's side
  const String& FileName() const { return fileName_; }
  // No notice (the IDE renaming its own module while it opens it).
  void SetFileName(String fileName);
  std::shared_ptr<THost> Host() const { return host_.lock(); }
  bool IsClosed() const { return closed_; }
  bool IsClosing() const { return closing_; }
  void SetClosing(bool value) { closing_ = value; }
  void AddEditor(std::shared_ptr<IOTAEditor> editor);
  const std::vector<std::shared_ptr<IOTAEditor>>& Editors() const { return editors_; }
  // The first edit buffer among the file editors; nullptr when none.
  std::shared_ptr<THostEditBuffer> SourceBuffer() const;
  bool AnyModified() const;
  // True when name is the module's name or one of its file editors'
  // (ignoring case).
  bool Answers(const String& name) const;
  TRegistrations<IOTAModuleNotifier>& Notifiers() { return notifiers_; }
  // Closes the file editors (views and buffer notices), sends Destroyed to
  // the notifiers, and closes.
  void CloseDown();

 private:
  std::weak_ptr<THost> host_;
  String fileName_;
  bool closed_ = false;
  bool closing_ = false;
  std::vector<std::shared_ptr<IOTAEditor>> editors_;
  TRegistrations<IOTAModuleNotifier> notifiers_;
};

// ---- form editor ----------------------------------------------------------------------

// The components of a text form file ("object Name: TType" lines, also
// "inherited" and "inline"), the first being the root. While an application
// exists (forms can be made) the form editor has a form designer
// (FormDesigner.h) and its components are the designer's; without one it
// knows them by the form file only and has no designer.
class THostFormEditor final : public INTAFormEditor, public std::enable_shared_from_this<THostFormEditor> {
 public:
  THostFormEditor(String fileName, const std::string& text, std::shared_ptr<TRegistrationDirectory> directory);

  // ---- IOTAEditor
  String GetFileName() override { return closed_ ? String() : fileName_; }
  bool GetModified() override { return !closed_ && modified_; }
  void MarkModified() override { modified_ = !closed_; }
  void Show() override {}
  std::shared_ptr<IOTAModule> GetModule() override { return closed_ ? nullptr : module_.lock(); }
  int AddNotifier(std::shared_ptr<IOTANotifier> notifier) override { return notifiers_.Add(std::move(notifier)); }
  void RemoveNotifier(int index) override { notifiers_.Remove(index); }
  // ---- IOTAFormEditor
  std::shared_ptr<IOTAComponent> GetRootComponent() override;
  std::shared_ptr<IOTAComponent> FindComponent(const String& name) override;
  // ---- INTAFormEditor
  std::shared_ptr<IDesigner> GetFormDesigner() override { return closed_ ? nullptr : designer_; }

  // ---- the host's side
  // nullptr without an application or once closed.
  THostFormDesigner* Designer() const { return closed_ ? nullptr : designer_.get(); }
  struct Component {
    String Name;
    String Type;
    bool Deleted = false;
  };
  const std::vector<Component>& Components() const { return components_; }
  // Indexes of the selected components.
  const std::vector<int>& Selection() const { return selection_; }
  void SetModule(const std::shared_ptr<THostModule>& module) { module_ = module; }
  void SetFileName(String fileName) { fileName_ = std::move(fileName); }
  bool IsClosed() const { return closed_; }
  void Close();
  [[nodiscard]] bool SelectComponent(int index, bool add);
  [[nodiscard]] bool DeleteComponent(int index);

 private:
  std::shared_ptr<IOTAComponent> ComponentAt(int index);
  String fileName_;
  bool modified_ = false;
  bool closed_ = false;
  std::weak_ptr<THostModule> module_;
  std::vector<Component> components_;
  std::vector<int> selection_;
  std::shared_ptr<THostFormDesigner> designer_;
  TRegistrations<IOTANotifier> notifiers_;
};

// ---- projects -----------------------------------------------------------------------------

class THostBuildConfiguration final : public IOTABuildConfiguration {
 public:
  THostBuildConfiguration(String name, std::shared_ptr<THostBuildConfiguration> parent)
      : name_(std::move(name)), parent_(std::move(parent)) {}
  String GetName() override { return name_; }
  std::shared_ptr<IOTABuildConfiguration> GetParent() override { return parent_; }
  String GetValue(const String& name, bool includeInherited) override;
  void SetValue(const String& name, const String& value) override;

 private:
  String name_;
  std::shared_ptr<THostBuildConfiguration> parent_;
  TNamedValues<String> values_;
};

class THostProjectOptions final : public IOTAProjectOptionsConfigurations {
 public:
  THostProjectOptions();
  TOTAVariant GetOptionValue(const String& name) override;
  int GetConfigurationCount() override { return static_cast<int>(configurations_.size()); }
  std::shared_ptr<IOTABuildConfiguration> GetConfiguration(int index) override;
  std::shared_ptr<IOTABuildConfiguration> GetActiveConfiguration() override { return active_; }

  // ---- the host's side
  // A configuration inheriting from parent ("" for none); answers it.
  std::shared_ptr<THostBuildConfiguration> AddConfiguration(const String& name, const String& parent);
  std::shared_ptr<THostBuildConfiguration> FindConfiguration(const String& name) const;
  // False when there is no configuration of that name.
  [[nodiscard]] bool SetActiveConfiguration(const String& name);
  void SetOptionValue(const String& name, const TOTAVariant& value);

 private:
  std::vector<std::shared_ptr<THostBuildConfiguration>> configurations_;
  std::shared_ptr<THostBuildConfiguration> active_;
  TNamedValues<TOTAVariant> values_;
};

class THostModuleInfo final : public IOTAModuleInfo {
 public:
  explicit THostModuleInfo(String fileName) : fileName_(std::move(fileName)) {}
  String GetFileName() override { return fileName_; }

 private:
  String fileName_;
};

// A project: starts with the configurations "Base", "Debug" (active) and
// "Release", the last two inheriting from the first.
class THostProject final : public THostModule, public IOTAProject {
 public:
  THostProject(std::weak_ptr<THost> host, String fileName, std::shared_ptr<TRegistrationDirectory> directory);

  String GetPersonality() override { return personality_; }
  String GetPlatform() override { return platform_; }
  int GetModuleCount() override { return static_cast<int>(files_.size()); }
  std::shared_ptr<IOTAModuleInfo> GetModule(int index) override;
  std::shared_ptr<IOTAProjectOptions> GetProjectOptions() override { return options_; }

  // ---- the host's side
  void SetPersonality(String value) { personality_ = std::move(value); }
  void SetPlatform(String value) { platform_ = std::move(value); }
  void AddFile(const String& fileName);
  const std::shared_ptr<THostProjectOptions>& Options() const { return options_; }

 private:
  String personality_ = u"Delphi.Personality";
  String platform_ = u"Win32";
  std::vector<std::shared_ptr<THostModuleInfo>> files_;
  std::shared_ptr<THostProjectOptions> options_;
};

class THostProjectGroup final : public THostModule, public IOTAProjectGroup {
 public:
  using THostModule::THostModule;
  int GetProjectCount() override;
  std::shared_ptr<IOTAProject> GetProject(int index) override;
  std::shared_ptr<IOTAProject> GetActiveProject() override { return active_.lock(); }
  void SetActiveProject(const std::shared_ptr<IOTAProject>& project) override;

  // ---- the host's side
  void AddProject(const std::shared_ptr<THostProject>& project);
  void RemoveProject(const std::shared_ptr<THostProject>& project);

 private:
  void Prune();
  std::vector<std::weak_ptr<THostProject>> projects_;
  std::weak_ptr<THostProject> active_;
};

// File names compare ignoring case, as the IDE does.
bool SameFileName(const String& a, const String& b);

}  // namespace qor::host
