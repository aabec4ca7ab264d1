// A host over a fresh folder, with a main loop whose exception handler
// records what callbacks threw, and a notifier that records every call.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/core/Host.h"
#include "platform/os/MainLoop.h"
#include "tests/support/TestSupport.h"

namespace qor::host::test {

// Every callback as one line: "Modified", "ViewActivated", "FileNotification 1 name" ...
class TRecordingNotifier : public IOTAIDENotifier, public IOTAModuleNotifier, public IOTAEditorNotifier {
 public:
  explicit TRecordingNotifier(std::string tag = std::string()) : tag_(std::move(tag)) {}
  void AfterSave() override { Record("AfterSave"); }
  void BeforeSave() override { Record("BeforeSave"); }
  void Destroyed() override {
    Record("Destroyed");
    ++destroyed;
  }
  void Modified() override { Record("Modified"); }
  void FileNotification(TOTAFileNotification code, const String& fileName, bool& cancel) override {
    Record("FileNotification " + std::to_string(code) + " " + ToUtf8(ExtractName(fileName)));
    if (cancelOpening && code == ofnFileOpening) cancel = true;
  }
  bool CheckOverwrite() override {
    Record("CheckOverwrite");
    return allowOverwrite;
  }
  void ModuleRenamed(const String& newName) override { Record("ModuleRenamed " + ToUtf8(ExtractName(newName))); }
  void ViewNotification(const std::shared_ptr<IOTAEditView>& /*view*/, TOperation operation) override {
    Record(operation == opInsert ? "ViewInserted" : "ViewRemoved");
  }
  void ViewActivated(const std::shared_ptr<IOTAEditView>& /*view*/) override { Record("ViewActivated"); }

  // Calls after Destroyed are counted apart: none may ever come.
  std::vector<std::string> calls;
  int destroyed = 0;
  int afterDestroyed = 0;
  bool cancelOpening = false;
  bool allowOverwrite = true;
  std::function<void(const std::string& call)> onCall;

 private:
  static String ExtractName(const String& path) {
    const auto slash = path.rfind(u'/');
    return slash == String::npos ? path : path.substr(slash + 1);
  }
  void Record(const std::string& call) {
    if (destroyed > 0) ++afterDestroyed;
    calls.push_back(tag_.empty() ? call : tag_ + ": " + call);
    if (onCall) onCall(call);
  }
  std::string tag_;
};

// A shared log several notifiers write to, for the order across objects.
struct TSharedLog {
  std::vector<std::string> lines;
};

class THostFixture : public ::testing::Test {
 protected:
  THostFixture() {
    loop_.SetExceptionHandler([this](const std::exception& e) { errors.push_back(e.what()); });
    host = THost::Create(dir_.PathU());
  }
  ~THostFixture() override {
    if (host) host->Shutdown();
  }

  // Writes a file below the root and answers its resolved name.
  String Write(const std::string& name, const std::string& bytes) {
    qor::test::WriteBytes(dir_.File(name), bytes);
    return host->Files().Resolve(FromUtf8(name));
  }
  std::string Path(const std::string& name) const { return dir_.File(name); }
  // Opens a file written with the bytes and answers its buffer.
  std::shared_ptr<THostEditBuffer> OpenBuffer(const std::string& name, const std::string& bytes) {
    Write(name, bytes);
    const auto module = host->OpenFile(FromUtf8(name));
    EXPECT_TRUE(module);
    return module ? module->SourceBuffer() : nullptr;
  }

  std::vector<std::string> errors;
  qor::test::TempDir dir_;
  TMainLoop loop_;
  std::shared_ptr<THost> host;
};

// The texts the test add-in wrote to its message group "Test add-in", in order.
inline std::vector<String> AddinMessages(THost& host) {
  std::vector<String> texts;
  for (const auto& record : host.Messages().Records()) {
    if (record.Group == u"Test add-in") texts.push_back(record.Text);
  }
  return texts;
}

}  // namespace qor::host::test
