// What the host records for the add-in: splash-screen and about-box
// entries, the installed and loaded packages, the message view, keyboard
// bindings and environment options.
#pragma once

#include <memory>
#include <vector>

#include "host/core/NamedValues.h"
#include "host/core/Registrations.h"
#include "platform/ota/OtaPackages.h"
#include "platform/ota/OtaServices.h"

namespace qor::host {

// ---- splash screen and about box -------------------------------------------------------

struct TPluginEntry {
  bool Splash = false;  // splash screen, else about box
  int Index = -1;       // the about box's index
  String Title;         // the splash screen's caption
  String Description;
  int BitmapWidth = 0;
  int BitmapHeight = 0;
  bool IsUnRegistered = false;
  String LicenseStatus;
  String SkuName;
};

// ---- packages ---------------------------------------------------------------------------

// An installed design-time package and the components it registers.
struct THostPackage {
  String Name;
  std::vector<String> Components;
};

// ---- message view ------------------------------------------------------------------------

class THostMessageGroup final : public IOTAMessageGroup {
 public:
  explicit THostMessageGroup(String name) : name_(std::move(name)) {}
  String GetGroupName() override { return name_; }

 private:
  String name_;
};

struct TMessageRecord {
  bool Title = false;  // a title message, else a tool message
  String Group;
  String FileName;
  String Text;
  String Prefix;
  int Line = 0;
  int Column = 0;
  TOTAMessageRef Parent = 0;
  TOTAMessageRef Ref = 0;
};

class THostMessages {
 public:
  THostMessages();
  std::shared_ptr<THostMessageGroup> AddGroup(const String& name);
  std::shared_ptr<THostMessageGroup> FindGroup(const String& name) const;
  const std::vector<std::shared_ptr<THostMessageGroup>>& Groups() const { return groups_; }
  // The group's name; the default group's for null or a group of
  // another IDE.
  String GroupName(const std::shared_ptr<IOTAMessageGroup>& group) const;
  TOTAMessageRef Add(TMessageRecord record);
  void Clear(const String& group);
  void ClearAll() { records_.clear(); }
  void Show(const String& group) { shown_.push_back(group); }
  const std::vector<TMessageRecord>& Records() const { return records_; }
  // The groups ShowMessageView showed, in order.
  const std::vector<String>& Shown() const { return shown_; }

 private:
  std::vector<std::shared_ptr<THostMessageGroup>> groups_;
  std::vector<TMessageRecord> records_;
  std::vector<String> shown_;
  TOTAMessageRef next_ = 1;
};

// ---- keyboard ------------------------------------------------------------------------------

struct TKeyBinding {
  std::vector<TShortCut> Keys;
  TKeyBindingProc Proc;
  void* Context = nullptr;
  int Flags = 0;
  String Keyboard;
  String MenuItemName;
};

// The keyboard bindings with the key procedures each bound. Key dispatch
// asks the bindings newest first; a procedure answering krHandled ends it,
// krUnhandled and krNextProc pass the key on.
class TKeyboardRegistry final : public TRegistrationList {
 public:
  explicit TKeyboardRegistry(std::shared_ptr<TRegistrationDirectory> directory);
  ~TKeyboardRegistry() override;
  TKeyboardRegistry(const TKeyboardRegistry&) = delete;
  TKeyboardRegistry& operator=(const TKeyboardRegistry&) = delete;

  // Calls BindKeyboard; -1 for a null binding or a closed registry. What
  // BindKeyboard throws leaves nothing registered and passes on.
  int Add(std::shared_ptr<IOTAKeyboardBinding> binding);
  bool Remove(int index);
  int Count() const { return static_cast<int>(entries_.size()); }
  // The key procedures bound to exactly this sequence, newest binding first.
  struct Match {
    std::shared_ptr<IOTAKeyboardBinding> Binding;  // keeps the binding alive through the call
    TKeyBinding Key;
  };
  std::vector<Match> Find(const std::vector<TShortCut>& keys) const;
  // True when some bound sequence is longer and starts with keys.
  bool IsPrefix(const std::vector<TShortCut>& keys) const;
  void Close();

  void ListRegistrations(std::vector<TRegistration>& out) const override;
  std::vector<TRegistration> Drop(const TRegistrationFilter& filter) override;

 private:
  struct Entry {
    int index = -1;
    const std::type_info* type = nullptr;
    std::shared_ptr<IOTAKeyboardBinding> binding;
    std::vector<TKeyBinding> keys;
  };
  std::shared_ptr<TRegistrationDirectory> directory_;
  std::vector<Entry> entries_;
  int next_ = 0;
  bool closed_ = false;
};

// ---- environment options ---------------------------------------------------------------------

// Starts with GutterWidth 30, VisibleGutter true, EditorFont "Courier New"
// and FontSize 10.
class THostEnvironmentOptions final : public IOTAEnvironmentOptions {
 public:
  THostEnvironmentOptions();
  TOTAVariant GetOptionValue(const String& name) override;
  void SetOptionValue(const String& name, const TOTAVariant& value) override;
  std::vector<String> GetOptionNames() override;

 private:
  TNamedValues<TOTAVariant> values_;
};

}  // namespace qor::host
