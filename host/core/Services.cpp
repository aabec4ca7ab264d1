/*
 * Answers the add-in's service calls by passing them on to the host's model. Each THostServices
 * method first asks Live for the host and holds that shared pointer until it returns, so the host
 * cannot be destroyed halfway through a call. Without a running host a method does nothing or
 * falls back to a neutral value such as an empty string, zero, false or -1. Positions passed in
 * for modules, message groups, packages and components are checked here against the current list
 * sizes before anything is read.
 */
#include "host/core/Services.h"

#include "host/core/Host.h"
#include "platform/ota/OtaNative.h"

namespace qor::host {

namespace {

// Works on its own copy of the buffer list, so buffers opened or closed later change neither the
// count nor the positions. The shared pointers also keep each listed buffer object alive as long
// as the iterator exists.
class THostBufferIterator final : public IOTAEditBufferIterator {
 public:
  explicit THostBufferIterator(std::vector<std::shared_ptr<THostEditBuffer>> buffers) : buffers_(std::move(buffers)) {}
  int GetCount() override { return static_cast<int>(buffers_.size()); }
  std::shared_ptr<IOTAEditBuffer> GetEditBuffer(int index) override {
    if (index < 0 || index >= GetCount()) return nullptr;
    return buffers_[static_cast<std::size_t>(index)];
  }

 private:
  std::vector<std::shared_ptr<THostEditBuffer>> buffers_;
};

}  // namespace

std::shared_ptr<THost> THostServices::Live() const {
  auto host = host_.lock();
  // Locking alone is not enough, because someone may still hold a host that has been shut down.
  // Callers test the result and keep it in a local for the whole call.
  return host && !host->IsShutDown() ? host : nullptr;
}

std::shared_ptr<IOTAService> THostServices::QueryService(TOTAServiceKind kind) {
  const auto host = Live();
  // A running host may still not offer a kind; the caller sees the same nullptr as after shutdown.
  if (!host || !host->ServiceAvailable(kind)) return nullptr;
  if (kind == TOTAServiceKind::Native) return host->NativeServices();
  // Every kind but Native is answered by this same object, converted by way of its IOTAServices
  // base whatever was asked for. A caller that wants another interface has to cast across to it.
  return std::static_pointer_cast<IOTAServices>(shared_from_this());
}

// ---- IOTAServices -----------------------------------------------------------------------------------

int THostServices::AddNotifier(std::shared_ptr<IOTAIDENotifier> notifier) {
  const auto host = Live();
  return host ? host->IdeNotifiers().Add(std::move(notifier)) : -1;
}

void THostServices::RemoveNotifier(int index) {
  if (const auto host = Live()) host->IdeNotifiers().Remove(index);
}

std::shared_ptr<IOTAEnvironmentOptions> THostServices::GetEnvironmentOptions() {
  const auto host = Live();
  return host ? host->EnvironmentOptions() : nullptr;
}

String THostServices::ExpandRootMacro(const String& text) {
  const auto host = Live();
  // Without a host the text comes back with its macros unexpanded, not as an empty string.
  return host ? host->ExpandRootMacro(text) : text;
}

String THostServices::GetBaseRegistryKey() {
  const auto host = Live();
  return host ? host->BaseRegistryKey() : String();
}

String THostServices::GetRootDirectory() {
  const auto host = Live();
  return host ? host->RootDirectory() : String();
}

// ---- IOTAModuleServices -----------------------------------------------------------------------------

std::shared_ptr<IOTAModule> THostServices::CurrentModule() {
  const auto host = Live();
  return host ? host->CurrentModule() : nullptr;
}

int THostServices::GetModuleCount() {
  const auto host = Live();
  return host ? static_cast<int>(host->Modules().size()) : 0;
}

std::shared_ptr<IOTAModule> THostServices::GetModule(int index) {
  const auto host = Live();
  // The negative test has to precede the cast to size_t below, which would turn -1 into a huge
  // position.
  if (!host || index < 0 || index >= static_cast<int>(host->Modules().size())) return nullptr;
  return host->Modules()[static_cast<std::size_t>(index)];
}

std::shared_ptr<IOTAModule> THostServices::FindModule(const String& fileName) {
  const auto host = Live();
  return host ? host->FindModule(fileName) : nullptr;
}

std::shared_ptr<IOTAProjectGroup> THostServices::GetMainProjectGroup() {
  const auto host = Live();
  return host ? host->ProjectGroup() : nullptr;
}

// ---- IOTAEditorServices -----------------------------------------------------------------------------

std::shared_ptr<IOTAEditBuffer> THostServices::GetTopBuffer() {
  const auto host = Live();
  return host ? host->TopBuffer() : nullptr;
}

std::shared_ptr<IOTAEditView> THostServices::GetTopView() {
  const auto host = Live();
  const auto buffer = host ? host->TopBuffer() : nullptr;
  return buffer ? buffer->TopView() : nullptr;
}

bool THostServices::GetEditBufferIterator(std::shared_ptr<IOTAEditBufferIterator>& iterator) {
  // Cleared first, so a false answer never leaves the caller with an iterator from an earlier
  // call.
  iterator.reset();
  const auto host = Live();
  if (!host) return false;
  auto buffers = host->Buffers();
  if (buffers.empty()) return false;
  iterator = std::make_shared<THostBufferIterator>(std::move(buffers));
  return true;
}

// ---- IOTAActionServices -----------------------------------------------------------------------------

bool THostServices::OpenFile(const String& fileName) {
  const auto host = Live();
  return host && host->OpenFile(fileName) != nullptr;
}

bool THostServices::OpenProject(const String& projectName, bool newProjGroup) {
  const auto host = Live();
  return host && host->OpenProject(projectName, newProjGroup) != nullptr;
}

bool THostServices::ReloadFile(const String& fileName) {
  const auto host = Live();
  return host && host->ReloadFile(fileName);
}

bool THostServices::CloseFile(const String& fileName) {
  const auto host = Live();
  // The lookup result is passed on unchecked, so how an unknown name is answered is up to
  // CloseModule.
  return host && host->CloseModule(host->FindModule(fileName), false);
}

bool THostServices::SaveFile(const String& fileName) {
  const auto host = Live();
  return host && host->SaveModule(host->FindModule(fileName));
}

// ---- IOTAWizardServices -----------------------------------------------------------------------------

int THostServices::AddWizard(std::shared_ptr<IOTAWizard> wizard) {
  const auto host = Live();
  // The null test has to come before GetIDString is called on the wizard.
  if (!host || !wizard) return -1;
  const String id = wizard->GetIDString();
  for (const auto& known : host->Wizards().Items()) {
    // An ID string can be registered once at a time: a second wizard with the same ID gets -1 and
    // the first one stays.
    if (known->GetIDString() == id) return -1;
  }
  return host->Wizards().Add(std::move(wizard));
}

void THostServices::RemoveWizard(int index) {
  if (const auto host = Live()) host->Wizards().Remove(index);
}

// ---- splash screen and about box ------------------------------------------------------------------------

namespace {

// Builds the entry for both the splash screen and the about box, told apart by Splash. Of the
// bitmap just the width and height are kept. Index is left at its default, and AddPluginInfo fills
// it in afterwards.
TPluginEntry PluginEntry(bool splash, const String& title, const String& description, const TOTABitmap& bitmap,
                         bool isUnRegistered, const String& licenseStatus, const String& skuName) {
  TPluginEntry entry;
  entry.Splash = splash;
  entry.Title = title;
  entry.Description = description;
  entry.BitmapWidth = bitmap.Width;
  entry.BitmapHeight = bitmap.Height;
  entry.IsUnRegistered = isUnRegistered;
  entry.LicenseStatus = licenseStatus;
  entry.SkuName = skuName;
  return entry;
}

}  // namespace

void THostServices::AddPluginBitmap(const String& caption, const TOTABitmap& bitmap, bool isUnRegistered,
                                    const String& licenseStatus, const String& skuName) {
  if (const auto host = Live()) {
    host->Plugins().push_back(PluginEntry(true, caption, String(), bitmap, isUnRegistered, licenseStatus, skuName));
  }
}

int THostServices::AddPluginInfo(const String& title, const String& description, const TOTABitmap& image,
                                 bool isUnRegistered, const String& licenseStatus, const String& skuName) {
  const auto host = Live();
  if (!host) return -1;
  TPluginEntry entry = PluginEntry(false, title, description, image, isUnRegistered, licenseStatus, skuName);
  // The index is a number of its own, not the position in Plugins, so removing an earlier entry
  // does not change what a later index refers to.
  entry.Index = host->NextPluginIndex();
  host->Plugins().push_back(std::move(entry));
  return host->Plugins().back().Index;
}

void THostServices::RemovePluginInfo(int index) {
  const auto host = Live();
  if (!host || index < 0) return;
  // Splash and about box entries share one list, so the splash ones are excluded explicitly,
  // whatever their Index holds. An index that matches nothing removes nothing.
  std::erase_if(host->Plugins(), [&](const TPluginEntry& entry) { return !entry.Splash && entry.Index == index; });
}

// ---- IOTAMessageServices ----------------------------------------------------------------------------

std::shared_ptr<IOTAMessageGroup> THostServices::AddMessageGroup(const String& name) {
  const auto host = Live();
  return host ? host->Messages().AddGroup(name) : nullptr;
}

int THostServices::GetGroupCount() {
  const auto host = Live();
  return host ? static_cast<int>(host->Messages().Groups().size()) : 0;
}

std::shared_ptr<IOTAMessageGroup> THostServices::GetGroup(int index) {
  const auto host = Live();
  if (!host || index < 0 || index >= static_cast<int>(host->Messages().Groups().size())) return nullptr;
  return host->Messages().Groups()[static_cast<std::size_t>(index)];
}

std::shared_ptr<IOTAMessageGroup> THostServices::FindGroup(const String& name) {
  const auto host = Live();
  return host ? host->Messages().FindGroup(name) : nullptr;
}

void THostServices::AddTitleMessage(const String& text, const std::shared_ptr<IOTAMessageGroup>& group) {
  const auto host = Live();
  if (!host) return;
  TMessageRecord record;
  record.Title = true;
  // The record refers to its group by name, not by pointer, so it does not keep the group object
  // alive.
  record.Group = host->Messages().GroupName(group);
  record.Text = text;
  host->Messages().Add(std::move(record));
}

void THostServices::AddToolMessage(const String& fileName, const String& text, const String& prefix, int line,
                                   int column, TOTAMessageRef parent, TOTAMessageRef& lineRef,
                                   const std::shared_ptr<IOTAMessageGroup>& group) {
  // Set before the host is checked, so the caller gets a defined value even when nothing is added.
  // As parent is passed by value, a caller may use one variable for both: if it holds 5, the
  // record gets Parent 5 and the variable then receives the new message's reference.
  lineRef = 0;
  const auto host = Live();
  if (!host) return;
  TMessageRecord record;
  record.Group = host->Messages().GroupName(group);
  record.FileName = fileName;
  record.Text = text;
  record.Prefix = prefix;
  record.Line = line;
  record.Column = column;
  record.Parent = parent;
  lineRef = host->Messages().Add(std::move(record));
}

void THostServices::ClearMessageGroup(const std::shared_ptr<IOTAMessageGroup>& group) {
  // The group is turned into its name first, the same key that message records carry in Group.
  if (const auto host = Live()) host->Messages().Clear(host->Messages().GroupName(group));
}

void THostServices::ClearAllMessages() {
  if (const auto host = Live()) host->Messages().ClearAll();
}

void THostServices::ShowMessageView(const std::shared_ptr<IOTAMessageGroup>& group) {
  if (const auto host = Live()) host->Messages().Show(host->Messages().GroupName(group));
}

// ---- IOTAKeyboardServices ---------------------------------------------------------------------------

int THostServices::AddKeyboardBinding(std::shared_ptr<IOTAKeyboardBinding> binding) {
  const auto host = Live();
  return host ? host->Keyboard().Add(std::move(binding)) : -1;
}

void THostServices::RemoveKeyboardBinding(int index) {
  if (const auto host = Live()) host->Keyboard().Remove(index);
}

// ---- IOTAPackageServices ----------------------------------------------------------------------------

namespace {

// The pointer leads into the host's own package list, so callers use it at once, while they hold
// the host, and do not store it. A position outside the list gives nullptr.
const THostPackage* PackageAt(THost& host, int index) {
  const auto& packages = host.InstalledPackages();
  if (index < 0 || index >= static_cast<int>(packages.size())) return nullptr;
  return &packages[static_cast<std::size_t>(index)];
}

}  // namespace

int THostServices::GetPackageCount() {
  const auto host = Live();
  return host ? static_cast<int>(host->InstalledPackages().size()) : 0;
}

String THostServices::GetPackageName(int index) {
  const auto host = Live();
  const THostPackage* package = host ? PackageAt(*host, index) : nullptr;
  return package ? package->Name : String();
}

int THostServices::GetComponentCount(int packageIndex) {
  const auto host = Live();
  const THostPackage* package = host ? PackageAt(*host, packageIndex) : nullptr;
  return package ? static_cast<int>(package->Components.size()) : 0;
}

String THostServices::GetComponentName(int packageIndex, int componentIndex) {
  const auto host = Live();
  const THostPackage* package = host ? PackageAt(*host, packageIndex) : nullptr;
  // The package is tested before its Components are touched. With two components, 0 and 1 give
  // names, while -1 and 2 give an empty string.
  if (!package || componentIndex < 0 || componentIndex >= static_cast<int>(package->Components.size())) return {};
  return package->Components[static_cast<std::size_t>(componentIndex)];
}

std::vector<TRuntimePackageInfo> THostServices::GetLoadedPackages() {
  const auto host = Live();
  return host ? host->LoadedPackages() : std::vector<TRuntimePackageInfo>();
}

String THostServices::GetExecutableFolder() {
  const auto host = Live();
  return host ? host->ExecutableFolder() : String();
}

}  // namespace qor::host
