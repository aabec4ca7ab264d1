// What a command's operations work on, and the dispatcher its steps go
// through.
//
// TCommandContext is made by the data module for one run of a command: the
// data module itself, the command's sender, and through the top-module
// tracker the module link and its module editor. Link and Editor raise
// EQoToolsException "TopModuleTracker is not implemented" when there is no
// tracker; NotImplemented raises "<name> is not implemented" after listing
// the name with the data module (NotImplementedCalls).
//
// ICommandDispatcher receives every step of a command, in order. The data
// module's own dispatch runs the step; TRecordingCommandDispatcher only
// records its text ("Name", "Name(3)", "Name(text)"), so that a test sees
// which operation a command asked for without a module to run it on.
//
// Main thread only.
#pragma once

#include <vector>

#include "ide/commands/CommandTable.h"
#include "platform/rtl/String.h"

namespace qor {

class TEditorToolsDataModule;
class TModuleEditor;
class TObject;
class TQorModuleLink;

class TCommandContext {
 public:
  TCommandContext(TEditorToolsDataModule& module, TObject* sender) : module_(module), sender_(sender) {}

  TEditorToolsDataModule& Module() const { return module_; }
  // The control or action the command came from; may be nullptr.
  TObject* Sender() const { return sender_; }
  TQorModuleLink& Link() const;
  TModuleEditor& Editor() const;
  [[noreturn]] void NotImplemented(const String& name) const;

 private:
  TEditorToolsDataModule& module_;
  TObject* sender_;
};

class ICommandDispatcher {
 public:
  virtual ~ICommandDispatcher() = default;
  virtual void Dispatch(TCommandContext& context, const TCommandStep& step) = 0;
};

class TRecordingCommandDispatcher final : public ICommandDispatcher {
 public:
  void Dispatch(TCommandContext&, const TCommandStep& step) override { calls.push_back(step.Text()); }

  std::vector<String> calls;
};

}  // namespace qor
