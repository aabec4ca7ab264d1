// The services root the add-in is handed, and every service it answers.
//
// One object implements them all over the host's model. It refers to the
// host weakly: once the host is shut down (or gone), QueryService answers
// nullptr, and a service the add-in kept answers empty results and refuses
// registrations (-1).
#pragma once

#include <memory>

#include "platform/ota/OtaPackages.h"
#include "platform/ota/OtaServices.h"

namespace qor::host {

class THost;

// Must be owned by a shared_ptr, because QueryService hands out shared_from_this, which throws
// std::bad_weak_ptr otherwise. A reference to any one of the interfaces obtained that way keeps
// the whole object alive, but not the host.
class THostServices final : public IBorlandIDEServices,
                            public IOTAServices,
                            public IOTAModuleServices,
                            public IOTAEditorServices,
                            public IOTAActionServices,
                            public IOTAWizardServices,
                            public IOTASplashScreenServices,
                            public IOTAAboutBoxServices,
                            public IOTAMessageServices,
                            public IOTAKeyboardServices,
                            public IOTAPackageServices,
                            public std::enable_shared_from_this<THostServices> {
 public:
  explicit THostServices(std::weak_ptr<THost> host) : host_(std::move(host)) {}

  // ---- IBorlandIDEServices
  std::shared_ptr<IOTAService> QueryService(TOTAServiceKind kind) override;

  // ---- IOTAServices
  int AddNotifier(std::shared_ptr<IOTAIDENotifier> notifier) override;
  // Takes the index AddNotifier answered, and does nothing once the host is shut down.
  void RemoveNotifier(int index) override;
  std::shared_ptr<IOTAEnvironmentOptions> GetEnvironmentOptions() override;
  String ExpandRootMacro(const String& text) override;
  String GetBaseRegistryKey() override;
  String GetRootDirectory() override;

  // ---- IOTAModuleServices
  std::shared_ptr<IOTAModule> CurrentModule() override;
  int GetModuleCount() override;
  // Positions run from 0 to GetModuleCount() - 1; others give nullptr.
  std::shared_ptr<IOTAModule> GetModule(int index) override;
  std::shared_ptr<IOTAModule> FindModule(const String& fileName) override;
  std::shared_ptr<IOTAProjectGroup> GetMainProjectGroup() override;

  // ---- IOTAEditorServices
  std::shared_ptr<IOTAEditBuffer> GetTopBuffer() override;
  std::shared_ptr<IOTAEditView> GetTopView() override;
  // True comes only with an iterator of at least one buffer. It is a snapshot, so ask again to see
  // buffers opened since.
  [[nodiscard]] bool GetEditBufferIterator(std::shared_ptr<IOTAEditBufferIterator>& iterator) override;

  // ---- IOTAActionServices
  [[nodiscard]] bool OpenFile(const String& fileName) override;
  // False covers both a host that is not running and a project the host did not open.
  [[nodiscard]] bool OpenProject(const String& projectName, bool newProjGroup) override;
  [[nodiscard]] bool ReloadFile(const String& fileName) override;
  [[nodiscard]] bool CloseFile(const String& fileName) override;
  [[nodiscard]] bool SaveFile(const String& fileName) override;

  // ---- IOTAWizardServices
  int AddWizard(std::shared_ptr<IOTAWizard> wizard) override;
  // Also frees the wizard's ID string for a new registration, since AddWizard compares with the
  // wizards still registered.
  void RemoveWizard(int index) override;

  // ---- IOTASplashScreenServices
  void AddPluginBitmap(const String& caption, const TOTABitmap& bitmap, bool isUnRegistered,
                       const String& licenseStatus, const String& skuName) override;

  // ---- IOTAAboutBoxServices
  int AddPluginInfo(const String& title, const String& description, const TOTABitmap& image, bool isUnRegistered,
                    const String& licenseStatus, const String& skuName) override;
  // Reaches about box entries only; AddPluginBitmap answers no index, so its splash entries cannot
  // be removed here.
  void RemovePluginInfo(int index) override;

  // ---- IOTAMessageServices
  std::shared_ptr<IOTAMessageGroup> AddMessageGroup(const String& name) override;
  int GetGroupCount() override;
  std::shared_ptr<IOTAMessageGroup> GetGroup(int index) override;
  std::shared_ptr<IOTAMessageGroup> FindGroup(const String& name) override;
  void AddTitleMessage(const String& text, const std::shared_ptr<IOTAMessageGroup>& group) override;
  // lineRef receives the new message's reference, or 0 without a running host, and can be passed
  // as parent of a later message.
  void AddToolMessage(const String& fileName, const String& text, const String& prefix, int line, int column,
                      TOTAMessageRef parent, TOTAMessageRef& lineRef,
                      const std::shared_ptr<IOTAMessageGroup>& group) override;
  void ClearMessageGroup(const std::shared_ptr<IOTAMessageGroup>& group) override;
  void ClearAllMessages() override;
  void ShowMessageView(const std::shared_ptr<IOTAMessageGroup>& group) override;

  // ---- IOTAKeyboardServices
  int AddKeyboardBinding(std::shared_ptr<IOTAKeyboardBinding> binding) override;
  void RemoveKeyboardBinding(int index) override;

  // ---- IOTAPackageServices
  int GetPackageCount() override;
  String GetPackageName(int index) override;
  int GetComponentCount(int packageIndex) override;
  // Both positions count from 0. An empty string means that either the package or the component
  // was not found.
  String GetComponentName(int packageIndex, int componentIndex) override;
  // Comes from a different host list than the installed packages behind GetPackageName, so
  // positions in the two need not match.
  std::vector<TRuntimePackageInfo> GetLoadedPackages() override;
  String GetExecutableFolder() override;

 private:
  // The host while it runs, else nullptr.
  std::shared_ptr<THost> Live() const;
  // Weak, so that a service the add-in still holds does not keep the host alive. Go through Live
  // to use it, as lock alone would also answer a host already shut down.
  std::weak_ptr<THost> host_;
};

}  // namespace qor::host
