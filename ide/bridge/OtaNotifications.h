// The add-in's notifier objects and the bundle that registers them.
//
// TOTANotifier and its three kinds are the objects the add-in registers with
// the IDE (platform/ota/OtaNotifiers.h): they keep their registration index
// and the IDE object they watch, and turn the IDE's callbacks into plain
// events. When the IDE reports the watched object destroyed, the notifier
// fires OnDestroyed once, then drops the object and clears every event, so
// it never calls its owner again.
//
// TOTANotifications registers an IDE notifier with the IDE's services, an
// editor notifier with every edit buffer and a module notifier with every
// module it learns of (the open ones at creation, then each file opened),
// and relays what they hear as eight events. Each module and each buffer is
// watched once, however often it is reported opened. A ".pas" file that the
// IDE opens through a project or form file before the module carries that
// name is held back and re-checked every 50 ms; "opened" is reported once
// the module's file name is the ".pas" file. The queue holds at most 100
// names: when it is full, the oldest name is reported at once instead of
// being dropped. Destroying the bundle unregisters every notifier whose IDE
// object is still alive (those the IDE destroyed were dropped already).
//
// Main thread only; the re-check timer is a pool timer (foundation/core/Timers.h)
// and needs the pool for re-checks.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/ota/OtaEditor.h"
#include "platform/ota/OtaModules.h"
#include "platform/ota/OtaNotifiers.h"
#include "platform/rtl/classes/Classes.h"
#include "platform/rtl/text/String.h"

namespace qor {

class TOneShotTimer;

// The IDE's code for a file that was opened / is being closed.
inline constexpr TOTAFileNotification kFileOpened = ofnFileOpened;
inline constexpr TOTAFileNotification kFileClosing = ofnFileClosing;
// Interval of the re-check of held ".pas" names, and the queue's bound.
inline constexpr int kQueuedFileCheckMs = 50;
inline constexpr int kMaxQueuedFiles = 100;

class TOTANotifier : public virtual IOTANotifier, public std::enable_shared_from_this<TOTANotifier> {
 public:
  using TNotifierEvent = std::function<void(TOTANotifier& sender)>;

  TOTANotifier() = default;
  TOTANotifier(const TOTANotifier&) = delete;
  TOTANotifier& operator=(const TOTANotifier&) = delete;
  ~TOTANotifier() override;

  // -1 until registered.
  int Index() const { return index_; }
  void SetIndex(int index) { index_ = index; }
  // Whether the watched IDE object is still held (false after Destroyed).
  virtual bool HasIDEObject() const = 0;
  // Forgets the watched object (no unregistering).
  virtual void DropIDEObject() = 0;
  // Unregisters from the watched object when the index is valid and the
  // object is still held, then forgets the object; index -1.
  void Unregister();

  void AfterSave() override;
  void BeforeSave() override;
  // OnDestroyed, then the object is dropped and the events cleared.
  void Destroyed() override;
  void Modified() override;

  TNotifierEvent OnAfterSave;
  TNotifierEvent OnBeforeSave;
  TNotifierEvent OnDestroyed;
  TNotifierEvent OnModified;

 protected:
  virtual void ClearEvents();
  virtual void RemoveFromIDEObject(int index) = 0;
  // Calls a copy of event (so that clearing it inside the call is safe).
  void Fire(const TNotifierEvent& event);

 private:
  int index_ = -1;
};

class TOTAEditorNotifier : public TOTANotifier, public IOTAEditorNotifier {
 public:
  explicit TOTAEditorNotifier(std::shared_ptr<IOTAEditBuffer> buffer) : buffer_(std::move(buffer)) {}

  const std::shared_ptr<IOTAEditBuffer>& GetEditor() const { return buffer_; }
  bool HasIDEObject() const override { return buffer_ != nullptr; }
  void DropIDEObject() override { buffer_.reset(); }
  // Registers with the buffer; the index (-1 when refused).
  [[nodiscard]] int Register();

  void ViewNotification(const std::shared_ptr<IOTAEditView>& view, TOperation operation) override;
  void ViewActivated(const std::shared_ptr<IOTAEditView>& view) override;

  std::function<void(TOTAEditorNotifier& sender, const std::shared_ptr<IOTAEditView>& view)> OnViewActivated;
  std::function<void(TOTAEditorNotifier& sender, const std::shared_ptr<IOTAEditView>& view, TOperation operation)>
      OnViewNotification;

 protected:
  void ClearEvents() override;
  void RemoveFromIDEObject(int index) override;

 private:
  std::shared_ptr<IOTAEditBuffer> buffer_;
};

class TOTAModuleNotifier : public TOTANotifier, public IOTAModuleNotifier {
 public:
  // FileName is the module's file name (empty without a module).
  explicit TOTAModuleNotifier(std::shared_ptr<IOTAModule> module);

  const std::shared_ptr<IOTAModule>& GetModule() const { return module_; }
  const String& FileName() const { return fileName_; }
  bool HasIDEObject() const override { return module_ != nullptr; }
  void DropIDEObject() override { module_.reset(); }
  [[nodiscard]] int Register();

  // OnCheckOverwrite when set, else true.
  bool CheckOverwrite() override;
  // OldName := the kept file name, which becomes newName; then
  // OnModuleRenamed(module, OldName, newName).
  void ModuleRenamed(const String& newName) override;

  std::function<bool(IOTAModule* module)> OnCheckOverwrite;
  std::function<void(IOTAModule* module, const String& oldName, const String& newName)> OnModuleRenamed;

 protected:
  void ClearEvents() override;
  void RemoveFromIDEObject(int index) override;

 private:
  std::shared_ptr<IOTAModule> module_;
  String fileName_;
};

using TFileNotificationEvent = std::function<void(TOTAFileNotification code, const String& fileName, bool& cancel)>;

class TOTAIDENotifier : public TOTANotifier, public IOTAIDENotifier {
 public:
  TOTAIDENotifier();
  ~TOTAIDENotifier() override;

  bool HasIDEObject() const override { return registered_; }
  void DropIDEObject() override { registered_ = false; }
  // Registers with the IDE's services (BorlandIDEServices()).
  [[nodiscard]] int Register();

  // An "opened" for a ".pas" file whose module does not carry that name yet
  // is held (see the header); every other code passes to OnFileNotification.
  void FileNotification(TOTAFileNotification code, const String& fileName, bool& cancel) override;
  // The timer's work: reports the held names whose module now carries them,
  // drops those without a module, and starts the timer again while names
  // are held.
  void CheckQueuedFiles();
  const std::vector<String>& QueuedFiles() const { return queue_; }

  TFileNotificationEvent OnFileNotification;

 protected:
  void ClearEvents() override;
  void RemoveFromIDEObject(int index) override;

 private:
  std::unique_ptr<TOneShotTimer> timer_;
  std::vector<String> queue_;  // the newest first
  bool registered_ = false;
};

class TOTANotifications {
 public:
  using BufferPtr = std::shared_ptr<IOTAEditBuffer>;
  using ModulePtr = std::shared_ptr<IOTAModule>;

  // Registers the IDE notifier and attaches to the open modules.
  TOTANotifications();
  TOTANotifications(const TOTANotifications&) = delete;
  TOTANotifications& operator=(const TOTANotifications&) = delete;
  // Unregisters everything still registered with a live object.
  ~TOTANotifications();

  // Nothing when the buffer (or module) is null or already watched.
  void AddEditorNotifier(const BufferPtr& buffer);
  void AddModuleNotifier(const ModulePtr& module);
  // Only while nothing is watched: every open buffer that belongs to a
  // module, with its module.
  void AttachOpenModules();
  // The open buffer of the module's file name with the extension ".dpr".
  void AttachProjectSource(const ModulePtr& module);
  void RemoveEditorNotifiers();
  void RemoveModuleNotifiers();

  const std::vector<std::shared_ptr<TOTAEditorNotifier>>& EditorNotifiers() const { return editorNotifiers_; }
  const std::vector<std::shared_ptr<TOTAModuleNotifier>>& ModuleNotifiers() const { return moduleNotifiers_; }
  TOTAIDENotifier* IDENotifier() const { return ideNotifier_.get(); }

  std::function<void(IOTAEditBuffer* editor)> OnEditorDestroyed;
  std::function<void(IOTAEditBuffer* editor)> OnEditorModified;
  TFileNotificationEvent OnFileNotification;
  std::function<void(IOTAModule* module)> OnModuleModified;
  std::function<void(IOTAModule* module, const String& oldName, const String& newName)> OnModuleRenamed;
  std::function<void(IOTAModule* module)> OnModuleSaved;
  std::function<void(const std::shared_ptr<IOTAEditView>& view)> OnViewActivated;
  std::function<void(const std::shared_ptr<IOTAEditView>& view, TOperation operation)> OnViewNotification;

 private:
  void FileNotification(TOTAFileNotification code, const String& fileName, bool& cancel);
  void EditorDestroyed(TOTANotifier& notifier);
  void ModuleDestroyed(TOTANotifier& notifier);

  std::vector<std::shared_ptr<TOTAEditorNotifier>> editorNotifiers_;
  std::shared_ptr<TOTAIDENotifier> ideNotifier_;
  std::vector<std::shared_ptr<TOTAModuleNotifier>> moduleNotifiers_;
};

}  // namespace qor
