// The simulated IDE with its shell over a fresh folder and home, handed to
// the add-in's routines as the services root the library starts with.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "host/core/Host.h"
#include "host/shell/Shell.h"
#include "ide/addin/Expert.h"
#include "platform/os/MainLoop.h"
#include "platform/os/Registry.h"
#include "platform/ui/controls/Forms.h"
#include "platform/ui/controls/Keyboard.h"
#include "tests/support/TestSupport.h"

namespace qor::test {

class IdeHostFixture : public ::testing::Test {
 protected:
  IdeHostFixture() {
    ResetKeyboardState();
    host_ = host::THost::Create(dir_.PathU());
    shell_.emplace(host_);
    BorlandIDEServices() = host_->Services();
  }
  ~IdeHostFixture() override {
    BorlandIDEServices().reset();
    host_->Shutdown();
    shell_.reset();
    FlushRegistryCache();
    ResetKeyboardState();
  }

  // Writes the file below the root and answers its resolved name.
  String Write(const std::string& name, const std::string& bytes) {
    WriteBytes(dir_.File(name), bytes);
    return host_->Files().Resolve(FromUtf8(name));
  }
  // Opens a file written with the bytes; its buffer.
  std::shared_ptr<host::THostEditBuffer> Open(const std::string& name, const std::string& bytes) {
    Write(name, bytes);
    const auto module = host_->OpenFile(FromUtf8(name));
    EXPECT_TRUE(module) << name;
    return module ? module->SourceBuffer() : nullptr;
  }
  std::shared_ptr<host::THostEditView> View(const std::shared_ptr<host::THostEditBuffer>& buffer) {
    return buffer ? buffer->TopView() : nullptr;
  }

  HomeScope home_;
  TempDir dir_;
  ManualClock clock_;
  TMainLoop loop_{&clock_};
  TApplication application_;
  std::shared_ptr<host::THost> host_;
  std::optional<host::THostShell> shell_;
};

}  // namespace qor::test
