// A small add-in library for the loader tests. Its entry point registers
// an expert (a wizard); the expert registers an IDE notifier, a notifier on
// every open buffer and a keyboard binding, keeps the front buffer, and
// undoes it all in its destructor, which runs when the IDE drops the expert.
// What it hears it writes to the message group "Test add-in".
//
// QOR_TEST_ADDIN_MODE picks variants, several joined by commas: "register"
// registers the expert through the register procedure instead of the wizard
// services; "throw" fails after registering and undoes it; "leak" forgets
// one buffer notifier in the destructor; "ui" puts things into the IDE's
// shell through the native services (an action in the IDE action list with
// an image, a Tools menu item, an editor popup menu item, a panel of its own
// class on the edit window, handlers on the search box, the takeover of
// ViewToggleFormCommand) and a dockable window's variable and form class
// through the desktop hooks, and takes them out again in the destructor (the
// form class stays registered, as the IDE has no hook to take it out);
// "leak-ui" does the same and leaves them all; "services" uses the main
// thread's machinery of the shared platform layer: the event filter (the
// message hook), which logs double-clicks with their control chain, a
// hidden window that gets a posted message (and throws for WM_USER + 1), an
// idle handler, a resource of its own bytes and the key state in its key
// binding; "leak-services" does the same and leaves the resource, the
// filter, the window and the idle handler.
//
// The library links the platform layer's shared libraries, as the IDE
// does: its exported QorTestAddin* functions answer the objects it sees,
// which must be the host's.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/os/MainLoop.h"
#include "platform/ota/OtaDesktop.h"
#include "platform/ota/OtaNative.h"
#include "platform/ota/OtaWizardEntry.h"
#include "platform/rtl/streams/Resources.h"
#include "platform/rtl/system/Files.h"
#include "platform/ui/controls/EventFilter.h"
#include "platform/ui/controls/Forms.h"
#include "platform/ui/controls/Keyboard.h"
#include "platform/ui/controls/StdCtrls.h"
#include "platform/ui/widgets/ExtCtrls.h"

namespace {

using namespace qor;

std::shared_ptr<IBorlandIDEServices> g_services;
int g_wizardIndex = -1;

bool Mode(const std::string& variant) {
  const char* env = std::getenv("QOR_TEST_ADDIN_MODE");
  const std::string modes = std::string(",") + (env ? env : "") + ",";
  return modes.find("," + variant + ",") != std::string::npos;
}

String Ascii(const std::string& text) { return String(text.begin(), text.end()); }

void Log(const String& text) {
  if (auto messages = QueryService<IOTAMessageServices>(g_services)) {
    TOTAMessageRef ref = 0;
    messages->AddToolMessage(String(), text, u"[test add-in]", 0, 0, 0, ref, messages->AddMessageGroup(u"Test add-in"));
  }
}

class TIdeNotifier final : public IOTAIDENotifier {
 public:
  void FileNotification(TOTAFileNotification code, const String& fileName, bool& /*cancel*/) override {
    Log(u"file " + Ascii(std::to_string(code)) + u" " + fileName);
  }
  void Destroyed() override { Log(u"IDE notifier destroyed"); }
};

class TBufferNotifier : public IOTAEditorNotifier {
 public:
  void Modified() override { Log(u"buffer modified"); }
  void Destroyed() override { Log(u"buffer destroyed"); }
};

class TLeakyNotifier final : public TBufferNotifier {};

class TKeys final : public IOTAKeyboardBinding {
 public:
  TBindingType GetBindingType() override { return btPartial; }
  String GetDisplayName() override { return u"Test add-in keys"; }
  String GetName() override { return u"Qor.TestAddin.Keys"; }
  void BindKeyboard(IOTAKeyBindingServices& services) override {
    services.AddKeyBinding(
        {0x4000 | 'T'},
        [](IOTAKeyContext&, TShortCut, TKeyBindingResult& result) {
          Log(u"key");
          if (Mode("services")) Log(GetKeyState(VK_CONTROL) < 0 ? u"Ctrl held" : u"Ctrl not held");
          result = krHandled;
        },
        nullptr);
  }
};

// A control class of the add-in's own, put on the edit window.
class TTestPanel final : public TPanel {
 public:
  using TPanel::TPanel;
};

HWND g_window = 0;
// A resource compiled into the library.
constexpr std::string_view kResourceBytes = "bytes of the test add-in";
// The variable a dockable window of the add-in would live in.
TCustomForm* g_dockForm = nullptr;

// What the add-in puts into the IDE's shell, and takes out again.
class TShellParts {
 public:
  explicit TShellParts(INTAServices& native) {
    TBitmap image(16, 16);
    image.Fill({0, 0, 16, 16}, 0xFF00FF);
    image.Fill({4, 4, 12, 12}, 0x0000FF);
    const int imageIndex = native.AddMasked(image, 0xFF00FF, u"TestAddinImage");
    action_ = new TAction(nullptr);
    action_->SetName(u"actTestAddin");
    action_->SetCaption(u"Test &add-in");
    action_->SetImageIndex(imageIndex);
    action_->OnExecute = [](TObject*) { Log(u"action"); };
    action_->SetActionList(native.GetActionList());
    if (TMenuItem* tools = native.GetMainMenu()->Items().FindItem(u"ToolsMenu")) {
      toolsItem_ = new TMenuItem(nullptr);
      toolsItem_->SetName(u"TestAddinItem");
      toolsItem_->SetAction(action_);
      tools->Insert(0, toolsItem_);
    }
    const TDesktopHooks hooks = DesktopHooks();
    if (hooks.RegisterFieldAddress) {
      hooks.RegisterFieldAddress(u"TestAddinForm", &g_dockForm);
      fieldRegistered_ = true;
    }
    if (hooks.RegisterDesktopFormClass) hooks.RegisterDesktopFormClass(u"TForm", u"TestAddinForm", u"TestAddinForm");
    TCustomForm* window = native.GetEditWindow(0);
    if (!window) return;
    if (auto* local = dynamic_cast<TPopupMenu*>(window->FindComponent(u"EditorLocalMenu"))) {
      localItem_ = new TMenuItem(nullptr);
      localItem_->SetName(u"TestAddinLocalItem");
      localItem_->SetCaption(u"Test add-in here");
      localItem_->OnClick = [](TObject*) { Log(u"local menu"); };
      local->Items().Add(localItem_);
    }
    if (auto* codePanel = dynamic_cast<TWinControl*>(window->FindComponent(u"CodePanel"))) {
      panel_ = new TTestPanel(window);
      panel_->SetName(u"TestAddinPanel");
      panel_->SetParent(codePanel);
    }
    if (auto* search = dynamic_cast<TComboBox*>(window->FindComponent(u"SearchTextBox"))) {
      search_ = search;
      search->OnDropDown = [](TObject*) { Log(u"drop down"); };
      search->OnEnter = [](TObject*) { Log(u"search box entered"); };
    }
    for (int i = 0; i < native.GetActionList()->ActionCount(); ++i) {
      TCustomAction* action = native.GetActionList()->Actions(i);
      if (action->Name() != u"ViewToggleFormCommand") continue;
      toggle_ = action;
      previousToggle_ = action->OnExecute;
      action->OnExecute = [this](TObject* sender) {
        Log(u"toggle taken over");
        if (previousToggle_) previousToggle_(sender);
      };
    }
  }
  ~TShellParts() {
    if (Mode("leak-ui")) return;
    if (const auto unregister = DesktopHooks().UnregisterFieldAddress; unregister && fieldRegistered_) {
      unregister(&g_dockForm);
    }
    if (toggle_) toggle_->OnExecute = previousToggle_;
    if (search_) {
      search_->OnDropDown = nullptr;
      search_->OnEnter = nullptr;
    }
    delete panel_;
    delete localItem_;
    delete toolsItem_;
    delete action_;
  }
  TShellParts(const TShellParts&) = delete;
  TShellParts& operator=(const TShellParts&) = delete;

 private:
  TAction* action_ = nullptr;
  TMenuItem* toolsItem_ = nullptr;
  TMenuItem* localItem_ = nullptr;
  TTestPanel* panel_ = nullptr;
  TComboBox* search_ = nullptr;
  TCustomAction* toggle_ = nullptr;
  TNotifyEvent previousToggle_;
  bool fieldRegistered_ = false;
};

class TExpert final : public IOTAWizard {
 public:
  TExpert() {
    if (auto services = QueryService<IOTAServices>(g_services)) {
      ideIndex_ = services->AddNotifier(std::make_shared<TIdeNotifier>());
    }
    if (auto editors = QueryService<IOTAEditorServices>(g_services)) {
      std::shared_ptr<IOTAEditBufferIterator> iterator;
      if (editors->GetEditBufferIterator(iterator)) {
        for (int i = 0; i < iterator->GetCount(); ++i) {
          auto buffer = iterator->GetEditBuffer(i);
          std::shared_ptr<IOTANotifier> notifier;
          if (Mode("leak") && i == 0) {
            notifier = std::make_shared<TLeakyNotifier>();
          } else {
            notifier = std::make_shared<TBufferNotifier>();
          }
          const int index = buffer->AddNotifier(notifier);
          if (index >= 0) buffers_.push_back({buffer, index, Mode("leak") && i == 0});
        }
      }
      front_ = editors->GetTopBuffer();
    }
    if (auto keyboard = QueryService<IOTAKeyboardServices>(g_services)) {
      keysIndex_ = keyboard->AddKeyboardBinding(std::make_shared<TKeys>());
    }
    if (Mode("ui") || Mode("leak-ui")) {
      if (auto native = QueryService<INTAServices>(g_services)) shell_ = std::make_unique<TShellParts>(*native);
    }
    if (Mode("services") || Mode("leak-services")) {
      RegisterResource(u"TESTADDINRESOURCE", kResourceBytes);
      if (!EventFilterInstalled()) {
        InstallEventFilter([](const TInputEvent& event) {
          if (event.kind != TInputEventKind::MouseDblClick) return;
          String chain;
          for (TControl* control : ParentChain(event.target)) chain += u" " + control->Name();
          Log(u"double-click" + chain + ((event.shift & ssCtrl) ? u" with Ctrl" : u""));
        });
        filter_ = true;
      }
      g_window = AllocateHWnd([](TMessage& message) {
        if (message.Msg == WM_USER + 1) throw std::runtime_error("the add-in's message failed");
        if (message.Msg == WM_USER) Log(u"message " + Ascii(std::to_string(message.WParam)));
      });
      PostMessage(g_window, WM_USER, 7);
      idle_ = MainLoop()->AddIdleHandler([this](bool&) {
        if (!idleSeen_) Log(u"idle");
        idleSeen_ = true;
      });
    }
  }
  ~TExpert() override {
    shell_.reset();
    if (!Mode("leak-services")) {
      UnregisterResource(u"TESTADDINRESOURCE");
      if (filter_) RemoveEventFilter();
      if (idle_ && MainLoop()) MainLoop()->RemoveIdleHandler(idle_);
      DeallocateHWnd(g_window);
    }
    g_window = 0;
    if (auto services = QueryService<IOTAServices>(g_services)) services->RemoveNotifier(ideIndex_);
    for (const auto& registration : buffers_) {
      if (!registration.leak) registration.buffer->RemoveNotifier(registration.index);
    }
    if (auto keyboard = QueryService<IOTAKeyboardServices>(g_services)) keyboard->RemoveKeyboardBinding(keysIndex_);
    Log(u"expert freed");
    g_services.reset();  // the services root is not needed once the expert is gone
  }
  TExpert(const TExpert&) = delete;
  TExpert& operator=(const TExpert&) = delete;

  void Destroyed() override {
    g_wizardIndex = -1;
    Log(u"expert destroyed");
  }
  String GetIDString() override { return u"Orvel Software.Test add-in"; }
  String GetName() override { return u"Test add-in"; }
  TWizardState GetState() override { return 0; }
  void Execute() override {}

 private:
  struct BufferRegistration {
    std::shared_ptr<IOTAEditBuffer> buffer;
    int index;
    bool leak;
  };
  int ideIndex_ = -1;
  int keysIndex_ = -1;
  std::vector<BufferRegistration> buffers_;
  std::shared_ptr<IOTAEditBuffer> front_;
  std::unique_ptr<TShellParts> shell_;
  TIdleHandlerId idle_ = 0;
  bool idleSeen_ = false;
  bool filter_ = false;
};

void WizardTerminate() {
  if (g_wizardIndex != -1) {
    if (auto wizards = QueryService<IOTAWizardServices>(g_services)) wizards->RemoveWizard(g_wizardIndex);
  }
  g_wizardIndex = -1;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) bool INITWIZARD0001(
    const std::shared_ptr<IBorlandIDEServices>& services, TWizardRegisterProc registerProc,
    TWizardTerminateProc* terminate) noexcept {
  if (terminate) *terminate = &WizardTerminate;
  g_services = services;
  try {
    auto wizards = QueryService<IOTAWizardServices>(services);
    if (!wizards) return false;
    auto expert = std::make_shared<TExpert>();
    if (Mode("register")) return registerProc && registerProc(expert);
    g_wizardIndex = wizards->AddWizard(expert);
    if (Mode("throw")) throw std::runtime_error("the start-up failed");
    return g_wizardIndex >= 0;
  } catch (...) {
    // Nothing of a failed start stays registered.
    if (g_wizardIndex != -1) {
      if (auto wizards = QueryService<IOTAWizardServices>(services)) wizards->RemoveWizard(g_wizardIndex);
    }
    g_wizardIndex = -1;
    return false;
  }
}

// What the library sees of the process's single objects.
extern "C" __attribute__((visibility("default"))) void* QorTestAddinApplication() { return Application(); }
extern "C" __attribute__((visibility("default"))) void* QorTestAddinScreen() { return Screen(); }
extern "C" __attribute__((visibility("default"))) void* QorTestAddinMainLoop() { return MainLoop(); }
extern "C" __attribute__((visibility("default"))) std::uintptr_t QorTestAddinWindow() { return g_window; }
// The module the library's own code is in, as the platform layer tells it.
extern "C" __attribute__((visibility("default"))) const char* QorTestAddinModuleFileName() {
  static const std::string name = ToUtf8(GetModuleFileName());
  return name.c_str();
}
