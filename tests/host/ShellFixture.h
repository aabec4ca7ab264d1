// The simulated IDE with its shell over a fresh folder, on a manual clock,
// and a script runner over it: what the edit window's tests share.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "host/shell/ScriptRunner.h"
#include "host/shell/Shell.h"
#include "tests/support/TestSupport.h"

namespace qor::host::test {

class ShellScriptTest : public ::testing::Test {
 protected:
  ShellScriptTest() : host_(THost::Create(dir_.PathU())), shell_(std::make_unique<THostShell>(host_)) {}
  ~ShellScriptTest() override {
    host_->Shutdown();
    shell_.reset();
  }
  // Runs the script in the folder; what it prints goes to output_.
  std::optional<String> Run(const std::string& script) {
    TScriptRunner runner(FromUtf8(script), dir_.PathU());
    return runner.Run(*host_, clock_, output_, shell_.get());
  }

  qor::test::TempDir dir_;
  ManualClock clock_;
  TMainLoop loop_{&clock_};
  TApplication application_;
  std::shared_ptr<THost> host_;
  std::unique_ptr<THostShell> shell_;
  std::string output_;
};

}  // namespace qor::host::test
