// What a command's operations work on, and the dispatcher its steps go
// through.
//
// TCommandContext is made by the data module for one run of a command: the
// data module itself, the command's sender, and through the top-module
// tracker the module link and its module editor. Link and Editor raise
// EQoToolsException "TopModuleTracker is not implemented" when there is no
// tracker; NotImplemented lists the operation's name with the data module
// (NotImplementedCalls) and raises NotAvailable's kCommandNotAvailable for
// the command that runs (CommandTable.h), or "<name> is not implemented"
// in a context made outside a command.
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
#include "platform/rtl/text/String.h"

namespace qor {

class TEditorToolsDataModule;
class TModuleEditor;
class TObject;
class TQorModuleLink;

class TCommandContext {
 public:
  TCommandContext(TEditorToolsDataModule& module, TObject* sender, const TCommandRow* row = nullptr)
      : module_(module), sender_(sender), row_(row) {}

  TEditorToolsDataModule& Module() const { return module_; }
  // The control or action the command came from; may be nullptr.
  TObject* Sender() const { return sender_; }
  TQorModuleLink& Link() const;
  TModuleEditor& Editor() const;
  [[noreturn]] void NotImplemented(const String& name) const;
  // The command's row; nullptr for a context made outside a command.
  const TCommandRow* Row() const { return row_; }
  // "<command> is not available yet" (EQoToolsException).
  [[noreturn]] void NotAvailable() const;

 private:
  TEditorToolsDataModule& module_;
  TObject* sender_;
  const TCommandRow* row_;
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
