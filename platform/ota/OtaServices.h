// The IDE's services and the services root the add-in is handed.
//
// IBorlandIDEServices::QueryService answers the service of a kind, or
// nullptr when the IDE does not offer it (the splash screen and the about box
// may be missing, for example). QueryService<T>(root) asks for T::Kind and
// casts.
//
// Index-returning registrations (AddWizard, AddNotifier, AddKeyboardBinding,
// AddPluginInfo) answer -1 when they refuse (a null object, a service of an
// IDE that is shutting down); removing an unknown index does nothing.
// Everything here belongs to the main thread.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/ota/OtaEditor.h"
#include "platform/ota/OtaModules.h"
#include "platform/ota/OtaNotifiers.h"
#include "platform/ota/OtaTypes.h"
#include "platform/rtl/text/String.h"

namespace qor {

enum class TOTAServiceKind {
  Services,      // IOTAServices: IDE notifiers, environment options, macros
  Modules,       // IOTAModuleServices
  Editors,       // IOTAEditorServices
  Actions,       // IOTAActionServices
  Wizards,       // IOTAWizardServices
  SplashScreen,  // IOTASplashScreenServices
  AboutBox,      // IOTAAboutBoxServices
  Messages,      // IOTAMessageServices
  Keyboard,      // IOTAKeyboardServices
  Native,        // INTAServices (OtaNative.h): the action list, images, main menu, edit windows
  Packages,      // IOTAPackageServices (OtaPackages.h): installed and loaded packages
};

class IOTAService {
 public:
  virtual ~IOTAService();
};

class IBorlandIDEServices {
 public:
  virtual ~IBorlandIDEServices();
  virtual std::shared_ptr<IOTAService> QueryService(TOTAServiceKind kind) = 0;
};

template <class T>
std::shared_ptr<T> QueryService(IBorlandIDEServices* root) {
  if (!root) return nullptr;
  return std::dynamic_pointer_cast<T>(root->QueryService(T::Kind));
}
template <class T>
std::shared_ptr<T> QueryService(const std::shared_ptr<IBorlandIDEServices>& root) {
  return QueryService<T>(root.get());
}

// ---- general services -----------------------------------------------------------

class IOTAEnvironmentOptions {
 public:
  virtual ~IOTAEnvironmentOptions();
  // The value by name (ignoring case); empty (monostate) when unknown.
  virtual TOTAVariant GetOptionValue(const String& name) = 0;
  virtual void SetOptionValue(const String& name, const TOTAVariant& value) = 0;
  virtual std::vector<String> GetOptionNames() = 0;
};

class IOTAServices : public virtual IOTAService {
 public:
  static constexpr TOTAServiceKind Kind = TOTAServiceKind::Services;
  virtual int AddNotifier(std::shared_ptr<IOTAIDENotifier> notifier) = 0;
  virtual void RemoveNotifier(int index) = 0;
  virtual std::shared_ptr<IOTAEnvironmentOptions> GetEnvironmentOptions() = 0;
  // Every "$(Name)" of a root macro the IDE knows (names ignoring case)
  // replaced by its value; unknown macros stay as they are.
  virtual String ExpandRootMacro(const String& text) = 0;
  // The IDE's registry key of this version, below the current user's root.
  virtual String GetBaseRegistryKey() = 0;
  // The IDE's installation folder.
  virtual String GetRootDirectory() = 0;
};

// ---- wizards, splash screen, about box -----------------------------------------------

class IOTAWizardServices : public virtual IOTAService {
 public:
  static constexpr TOTAServiceKind Kind = TOTAServiceKind::Wizards;
  // The IDE keeps the reference until RemoveWizard (which drops it without
  // calling Destroyed) or until it drops the wizard itself (Destroyed first).
  // -1 for a null wizard or an ID string already registered.
  virtual int AddWizard(std::shared_ptr<IOTAWizard> wizard) = 0;
  virtual void RemoveWizard(int index) = 0;
};

class IOTASplashScreenServices : public virtual IOTAService {
 public:
  static constexpr TOTAServiceKind Kind = TOTAServiceKind::SplashScreen;
  virtual void AddPluginBitmap(const String& caption, const TOTABitmap& bitmap, bool isUnRegistered,
                               const String& licenseStatus, const String& skuName) = 0;
};

class IOTAAboutBoxServices : public virtual IOTAService {
 public:
  static constexpr TOTAServiceKind Kind = TOTAServiceKind::AboutBox;
  virtual int AddPluginInfo(const String& title, const String& description, const TOTABitmap& image,
                            bool isUnRegistered, const String& licenseStatus, const String& skuName) = 0;
  virtual void RemovePluginInfo(int index) = 0;
};

// ---- modules, editors, actions ---------------------------------------------------------

class IOTAModuleServices : public virtual IOTAService {
 public:
  static constexpr TOTAServiceKind Kind = TOTAServiceKind::Modules;
  // The module of the editor page in front; nullptr when none is open.
  virtual std::shared_ptr<IOTAModule> CurrentModule() = 0;
  virtual int GetModuleCount() = 0;
  virtual std::shared_ptr<IOTAModule> GetModule(int index) = 0;
  // The module whose file name, or one of whose file editors' names, is
  // fileName (ignoring case).
  virtual std::shared_ptr<IOTAModule> FindModule(const String& fileName) = 0;
  virtual std::shared_ptr<IOTAProjectGroup> GetMainProjectGroup() = 0;
};

class IOTAEditBufferIterator {
 public:
  virtual ~IOTAEditBufferIterator();
  virtual int GetCount() = 0;
  virtual std::shared_ptr<IOTAEditBuffer> GetEditBuffer(int index) = 0;
};

class IOTAEditorServices : public virtual IOTAService {
 public:
  static constexpr TOTAServiceKind Kind = TOTAServiceKind::Editors;
  virtual std::shared_ptr<IOTAEditBuffer> GetTopBuffer() = 0;
  virtual std::shared_ptr<IOTAEditView> GetTopView() = 0;
  // The open buffers in the order they were opened; false (and no
  // iterator) when none is open.
  virtual bool GetEditBufferIterator(std::shared_ptr<IOTAEditBufferIterator>& iterator) = 0;
};

class IOTAActionServices : public virtual IOTAService {
 public:
  static constexpr TOTAServiceKind Kind = TOTAServiceKind::Actions;
  // Opens the file (or brings it to the front when it is open); false when
  // it does not exist or opening was cancelled.
  [[nodiscard]] virtual bool OpenFile(const String& fileName) = 0;
  [[nodiscard]] virtual bool OpenProject(const String& projectName, bool newProjGroup) = 0;
  // Reads the open file again from disk, replacing the buffer's text (not
  // undoable).
  virtual bool ReloadFile(const String& fileName) = 0;
  virtual bool CloseFile(const String& fileName) = 0;
  [[nodiscard]] virtual bool SaveFile(const String& fileName) = 0;
};

// ---- messages ------------------------------------------------------------------------

class IOTAMessageGroup {
 public:
  virtual ~IOTAMessageGroup();
  virtual String GetGroupName() = 0;
};

class IOTAMessageServices : public virtual IOTAService {
 public:
  static constexpr TOTAServiceKind Kind = TOTAServiceKind::Messages;
  // The group of that name (ignoring case), created when missing.
  virtual std::shared_ptr<IOTAMessageGroup> AddMessageGroup(const String& name) = 0;
  virtual int GetGroupCount() = 0;
  virtual std::shared_ptr<IOTAMessageGroup> GetGroup(int index) = 0;
  virtual std::shared_ptr<IOTAMessageGroup> FindGroup(const String& name) = 0;
  // A null group is the IDE's default group ("Build").
  virtual void AddTitleMessage(const String& text, const std::shared_ptr<IOTAMessageGroup>& group) = 0;
  virtual void AddToolMessage(const String& fileName, const String& text, const String& prefix, int line, int column,
                              TOTAMessageRef parent, TOTAMessageRef& lineRef,
                              const std::shared_ptr<IOTAMessageGroup>& group) = 0;
  virtual void ClearMessageGroup(const std::shared_ptr<IOTAMessageGroup>& group) = 0;
  virtual void ClearAllMessages() = 0;
  virtual void ShowMessageView(const std::shared_ptr<IOTAMessageGroup>& group) = 0;
};

// ---- keyboard ----------------------------------------------------------------------------

class IOTAKeyContext {
 public:
  virtual ~IOTAKeyContext();
  // The context pointer given to AddKeyBinding.
  virtual void* GetContext() = 0;
  // The buffer of the editor that has the focus.
  virtual std::shared_ptr<IOTAEditBuffer> GetEditBuffer() = 0;
};

using TKeyBindingProc = std::function<void(IOTAKeyContext& context, TShortCut keyCode, TKeyBindingResult& result)>;

// Handed to IOTAKeyboardBinding::BindKeyboard; valid during that call only.
class IOTAKeyBindingServices {
 public:
  virtual ~IOTAKeyBindingServices();
  // Binds the key sequence (one shortcut, or several pressed one after the
  // other) to proc; false for an empty sequence or a missing proc.
  virtual bool AddKeyBinding(const std::vector<TShortCut>& keys, TKeyBindingProc proc, void* context,
                             int flags = kfImplicitShift | kfImplicitModifier | kfImplicitKeypad,
                             const String& keyboard = String(), const String& menuItemName = String()) = 0;
};

class IOTAKeyboardBinding {
 public:
  virtual ~IOTAKeyboardBinding();
  virtual TBindingType GetBindingType() = 0;
  virtual String GetDisplayName() = 0;
  virtual String GetName() = 0;
  virtual void BindKeyboard(IOTAKeyBindingServices& bindingServices) = 0;
};

class IOTAKeyboardServices : public virtual IOTAService {
 public:
  static constexpr TOTAServiceKind Kind = TOTAServiceKind::Keyboard;
  // Calls BindKeyboard at once; the keys stay bound until the binding is
  // removed. What BindKeyboard throws leaves nothing registered and passes on.
  virtual int AddKeyboardBinding(std::shared_ptr<IOTAKeyboardBinding> binding) = 0;
  virtual void RemoveKeyboardBinding(int index) = 0;
};

}  // namespace qor
