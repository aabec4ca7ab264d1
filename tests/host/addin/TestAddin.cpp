// A small add-in library for the loader tests. Its entry point registers
// an expert (a wizard); the expert registers an IDE notifier, a notifier on
// every open buffer and a keyboard binding, keeps the front buffer, and
// undoes it all in its destructor, which runs when the IDE drops the expert.
// What it hears it writes to the message group "Test add-in".
//
// QOR_TEST_ADDIN_MODE picks a variant: "register" registers the expert
// through the register procedure instead of the wizard services; "throw"
// fails after registering and undoes it; "leak" forgets one buffer
// notifier in the destructor.
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/ota/OtaWizardEntry.h"

namespace {

using namespace qor;

std::shared_ptr<IBorlandIDEServices> g_services;
int g_wizardIndex = -1;

std::string Mode() {
  const char* mode = std::getenv("QOR_TEST_ADDIN_MODE");
  return mode ? mode : "";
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
          result = krHandled;
        },
        nullptr);
  }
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
          if (Mode() == "leak" && i == 0) {
            notifier = std::make_shared<TLeakyNotifier>();
          } else {
            notifier = std::make_shared<TBufferNotifier>();
          }
          const int index = buffer->AddNotifier(notifier);
          if (index >= 0) buffers_.push_back({buffer, index, Mode() == "leak" && i == 0});
        }
      }
      front_ = editors->GetTopBuffer();
    }
    if (auto keyboard = QueryService<IOTAKeyboardServices>(g_services)) {
      keysIndex_ = keyboard->AddKeyboardBinding(std::make_shared<TKeys>());
    }
  }
  ~TExpert() override {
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
    if (Mode() == "register") return registerProc && registerProc(expert);
    g_wizardIndex = wizards->AddWizard(expert);
    if (Mode() == "throw") throw std::runtime_error("the start-up failed");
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
