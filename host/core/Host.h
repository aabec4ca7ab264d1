// The simulated IDE: the model behind the services the add-in is handed.
//
// THost holds the open modules and their buffers and views, the IDE-wide
// notifiers, wizards, splash-screen and about-box entries, the message view,
// keyboard bindings, environment options and root macros, and carries out
// what the user does, sending the notices the IDE sends, in its order:
//
//   open a file     the file is read and decoded (SourceEncoding.h; a
//                   refused encoding raises EFOpenError before any notice);
//                   ofnFileOpening (Cancel keeps it closed); the module is
//                   made (a form unit's form editor first, under the form
//                   file's name), ofnFileOpened under the unit's name while
//                   the module is still named after its form file; the
//                   module takes the unit's name; ViewNotification(opInsert)
//                   of the new view; the buffer comes to the front
//                   (ViewActivated). A file this process may not write
//                   (its mode, or a folder outside the root) opens read only.
//   switch tabs     ViewActivated of the buffer's top view
//   type, paste,    one change each: Modified to the buffer's notifiers, then
//   writer commit   to the module's
//   save            a read-only buffer is refused; when the file changed on
//                   disk since it was read or written (its time or its
//                   size), CheckOverwrite (false abandons) and then the user
//                   is asked (Yes overwrites, anything else keeps the file
//                   on disk); BeforeSave, the files are written in the
//                   encoding they were read in, AfterSave (module's
//                   notifiers, then the buffer's)
//   close           a modified module asks first (Yes saves, No discards,
//                   Cancel keeps it open); ofnFileClosing; for each view
//                   ViewNotification(opRemove); Destroyed to the buffer's
//                   notifiers, then to the module's; the next buffer in
//                   front gets ViewActivated
//   rename          the files are renamed on disk, ModuleRenamed(new name)
//   reload          the buffer's text from disk (not undoable), Modified
//
// Questions to the user go to the prompt handler (a test or a script
// answers them); without one the answer is Cancel, which loses nothing.
//
// Shutdown closes every module without asking, then sends Destroyed to the
// IDE notifiers and the wizards it still holds; afterwards the services
// answer nullptr. Everything belongs to the main thread.
#pragma once

#include <functional>
#include <memory>
#include <typeinfo>
#include <vector>

#include "host/core/EditBuffer.h"
#include "host/core/EditView.h"
#include "host/core/FileSystemRoot.h"
#include "host/core/HostRecords.h"
#include "host/core/Modules.h"
#include "host/core/NamedValues.h"
#include "host/core/Registrations.h"
#include "platform/ota/OtaServices.h"

namespace qor {
class INTAServices;
}

namespace qor::host {

enum class TPromptAnswer { Yes, No, Cancel };

class THostServices;

class THost : public std::enable_shared_from_this<THost> {
 public:
  // rootFolder must exist; file names are resolved against it.
  static std::shared_ptr<THost> Create(const String& rootFolder);
  ~THost();
  THost(const THost&) = delete;
  THost& operator=(const THost&) = delete;

  void Shutdown();
  bool IsShutDown() const { return shutDown_; }

  // ---- the services root handed to the add-in
  std::shared_ptr<IBorlandIDEServices> Services();
  // Every kind is offered at the start.
  void SetServiceAvailable(TOTAServiceKind kind, bool available);
  bool ServiceAvailable(TOTAServiceKind kind) const;
  // The native services (OtaNative.h) come from the IDE's shell: offered
  // while one is set (THostShell sets itself for its life).
  void SetNativeServices(std::shared_ptr<INTAServices> native) { native_ = std::move(native); }
  const std::shared_ptr<INTAServices>& NativeServices() const { return native_; }

  // ---- unloading an add-in library
  // Whoever keeps objects an add-in can add to (the shell's menus, actions,
  // windows and desktop) registers a sweep: at unload it takes out what
  // belongs to the library (fromLibrary answers for a class or a callback's
  // type, inLibrary for an address) and answers a description of each thing
  // it took out.
  using TFromLibrary = std::function<bool(const std::type_info& type)>;
  using TInLibrary = std::function<bool(const void* address)>;
  using TLibrarySweep =
      std::function<std::vector<String>(const TFromLibrary& fromLibrary, const TInLibrary& inLibrary)>;
  int AddLibrarySweep(TLibrarySweep sweep);
  void RemoveLibrarySweep(int id);
  std::vector<String> SweepLibrary(const TFromLibrary& fromLibrary, const TInLibrary& inLibrary);

  const TFileSystemRoot& Files() const { return files_; }
  // Files below folder may be opened (not written); false when it does not
  // exist.
  [[nodiscard]] bool AllowReading(const String& folder) { return files_.AddReadOnlyFolder(folder); }
  const std::shared_ptr<TRegistrationDirectory>& Registrations() const { return directory_; }

  // ---- modules and buffers
  const std::vector<std::shared_ptr<THostModule>>& Modules() const { return modules_; }
  // Source buffers in the order their modules were opened.
  std::vector<std::shared_ptr<THostEditBuffer>> Buffers() const;
  // By the resolved name (or the name as given), ignoring case.
  std::shared_ptr<THostModule> FindModule(const String& name) const;
  std::shared_ptr<THostEditBuffer> FindBuffer(const String& name) const;
  std::shared_ptr<THostEditBuffer> TopBuffer() const { return top_; }
  std::shared_ptr<THostModule> CurrentModule() const;
  std::shared_ptr<THostProjectGroup> ProjectGroup() const { return group_; }

  // ---- what the user does (see above)
  // The module; an open file just comes to the front; nullptr when the file
  // is missing, outside the root, or opening was cancelled. Raises
  // EFOpenError when the file cannot be read or decoded.
  std::shared_ptr<THostModule> OpenFile(const String& name);
  // A project file (its source, the ".dpr" of the same name, is opened with
  // it when it exists) joins the project group (a new one with newGroup)
  // and becomes its active project.
  std::shared_ptr<THostProject> OpenProject(const String& name, bool newGroup);
  [[nodiscard]] bool ReloadFile(const String& name);
  [[nodiscard]] bool Activate(const std::shared_ptr<THostEditBuffer>& buffer);
  // force: without asking, discarding changes.
  [[nodiscard]] bool CloseModule(const std::shared_ptr<THostModule>& module, bool force);
  [[nodiscard]] bool SaveModule(const std::shared_ptr<THostModule>& module);
  // What a save came to: written, kept off the disk by the user's answer
  // (the file changed on disk and the user kept it), or failed (refused,
  // a notifier's CheckOverwrite included).
  enum class TSaveResult { Saved, Declined, Failed };
  TSaveResult Save(const std::shared_ptr<THostModule>& module);
  // Saves the module's source under a new name inside the root (an
  // existing file there is overwritten); the module takes the name
  // (ModuleRenamed) and the old file stays as it is. False when the name
  // is outside the root or another module's.
  [[nodiscard]] bool SaveModuleAs(const std::shared_ptr<THostModule>& module, const String& newName);
  // False when the new name is outside the root, taken, or the file
  // cannot be renamed.
  [[nodiscard]] bool RenameModule(const std::shared_ptr<THostModule>& module, const String& newName);
  // The page the edit window shows: the code editor or the form designer.
  enum class TPageKind { Code, Designer };
  void SetPageKind(TPageKind kind) { pageKind_ = kind; }
  TPageKind PageKind() const { return pageKind_; }
  // Key dispatch to the keyboard bindings while the code editor has the
  // focus (the code page in front);
  // a key nobody handles goes on to the IDE (KeysPassedOn). Answers whether
  // a binding handled it (or is waiting for the next key of a sequence).
  bool PressKey(TShortCut key);
  void SetEditorFocused(bool value) { editorFocused_ = value; }
  // With a focus query set (the shell asks whether its Editor control has
  // the screen's focus), the code editor has the focus only when it also
  // answers true.
  void SetEditorFocusQuery(std::function<bool()> query) { focusQuery_ = std::move(query); }
  bool EditorFocused() const { return editorFocused_ && (!focusQuery_ || focusQuery_()); }
  const std::vector<TShortCut>& KeysPassedOn() const { return keysPassedOn_; }

  // ---- questions
  using TPromptHandler = std::function<TPromptAnswer(const String& question)>;
  void SetPromptHandler(TPromptHandler handler) { prompt_ = std::move(handler); }
  TPromptAnswer Ask(const String& question);
  const std::vector<String>& Questions() const { return questions_; }

  // ---- IDE-wide notifiers and wizards
  TRegistrations<IOTAIDENotifier>& IdeNotifiers() { return ideNotifiers_; }
  TRegistrations<IOTAWizard>& Wizards() { return wizards_; }
  void FileNotification(TOTAFileNotification code, const String& fileName, bool& cancel);

  // ---- records
  std::vector<TPluginEntry>& Plugins() { return plugins_; }
  int NextPluginIndex() { return nextPlugin_++; }
  THostMessages& Messages() { return messages_; }
  // The installed packages and the run-time packages of the process, as the
  // package services report them (empty at the start; a test fills them).
  std::vector<THostPackage>& InstalledPackages() { return packages_; }
  std::vector<TRuntimePackageInfo>& LoadedPackages() { return loadedPackages_; }
  // The IDE executable's folder: "bin/" below the root directory.
  String ExecutableFolder() const;
  TKeyboardRegistry& Keyboard() { return keyboard_; }
  const std::shared_ptr<THostEnvironmentOptions>& EnvironmentOptions() const { return environment_; }
  int InspectorShown() const { return inspectorShown_; }
  void ShowInspector() { ++inspectorShown_; }

  // ---- macros and folders
  // "$(Name)" stands for the macro's value; BDS is the root directory at the
  // start.
  void SetRootMacro(const String& name, const String& value);
  String ExpandRootMacro(const String& text) const;
  const String& BaseRegistryKey() const { return registryKey_; }
  void SetBaseRegistryKey(String key) { registryKey_ = std::move(key); }
  const String& RootDirectory() const { return rootDirectory_; }

 private:
  explicit THost(const String& rootFolder);
  std::shared_ptr<THostEditBuffer> LoadBuffer(const String& path, TDecodedFile file,
                                              const std::shared_ptr<THostModule>& module);
  void ShowNewView(const std::shared_ptr<THostEditBuffer>& buffer);
  void Forget(const std::shared_ptr<THostModule>& module);

  TFileSystemRoot files_;
  std::shared_ptr<TRegistrationDirectory> directory_;
  std::shared_ptr<THostServices> services_;
  std::vector<bool> available_;
  bool shutDown_ = false;
  bool shuttingDown_ = false;

  std::vector<std::shared_ptr<THostModule>> modules_;
  std::shared_ptr<THostEditBuffer> top_;
  std::vector<std::weak_ptr<THostEditBuffer>> shownOrder_;  // last shown last
  std::shared_ptr<THostProjectGroup> group_;

  TPromptHandler prompt_;
  std::vector<String> questions_;

  TRegistrations<IOTAIDENotifier> ideNotifiers_;
  TRegistrations<IOTAWizard> wizards_;
  std::vector<TPluginEntry> plugins_;
  int nextPlugin_ = 0;
  THostMessages messages_;
  std::vector<THostPackage> packages_;
  std::vector<TRuntimePackageInfo> loadedPackages_;
  TKeyboardRegistry keyboard_;
  std::vector<TShortCut> pendingKeys_;
  std::vector<TShortCut> keysPassedOn_;
  bool editorFocused_ = true;
  std::function<bool()> focusQuery_;
  std::shared_ptr<INTAServices> native_;
  std::vector<std::pair<int, TLibrarySweep>> sweeps_;
  int nextSweep_ = 0;
  TPageKind pageKind_ = TPageKind::Code;
  std::shared_ptr<THostEnvironmentOptions> environment_;
  int inspectorShown_ = 0;

  TNamedValues<String> macros_;
  String registryKey_ = u"Software\\Embarcadero\\BDS\\19.0";
  String rootDirectory_;
};

}  // namespace qor::host
