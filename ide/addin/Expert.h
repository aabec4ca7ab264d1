// The expert: the object the IDE knows the add-in by (its wizard), and the
// owner of the add-in's long-lived top-level objects.
//
// The class chain TRavonExpert -> TQorBDSExpert -> TQorBDS3Expert ->
// TQorDIR19Expert follows the IDE generations (ide/bridge/IdeVersion.h picks the
// build's class). Constructors, innermost first:
//   TRavonExpert    reads "RegisterAsDesktop" (settings base key + "\Options";
//                   a missing, unreadable or non-Boolean value counts as
//                   True), creates the images module, the spell checker and
//                   the main data module, and registers the four dockable
//                   windows with the IDE desktop (when the switch is on),
//                   then registers the build's IDE services class
//                   (ide/bridge/IdeServices.h) and makes the explorer's host
//                   window through ExplorerHostFactory (when one is set;
//                   a failure is reported to the message view and the
//                   add-in starts without the window). What the settings and
//                   the window report goes to the message view once per
//                   message: a damaged registry file, which every part that
//                   reads it meets, is reported once.
//   TQorBDSExpert   adds the splash-screen entry and the about-box entry
//                   (each only when the IDE offers the service)
//   TQorBDS3Expert  makes the IDE's debugger ignore EQoToolsException
// The destructor shuts the module cache down, clears the wizard index,
// unregisters the dockable windows and their form classes (freeing those
// that exist, the explorer host last), frees the main data module and the images module, and takes
// the about-box entry out again.
//
// The process-wide wizard index (WizardIndex) is -1 while the expert is not
// registered.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "ide/bridge/DockableForm.h"
#include "ide/bridge/ToolsAPIUtils.h"
#include "ide/commands/RavonDataModule.h"
#include "platform/ota/OtaServices.h"
#include "platform/rtl/classes/Component.h"

namespace qor {

class TQorSpellChecker;
class TCustomForm;

int& WizardIndex();

// The new "Ignore Exception Classes" value when className must be added to
// stored (nullopt: the value does not exist, "EFOpenError;EFilerError" is
// taken): every item split at ',' and ';', trimmed, followed by ';', then
// className. nullopt when an item, trimmed, already names the class
// (ignoring case).
std::optional<String> AddIgnoredExceptionClass(const std::optional<String>& stored, StringView className);

// The images module (its images come with the windows that show them).
class TRavonImagesDM : public TComponent {
  QOR_PERSISTENT_CLASS(TRavonImagesDM)

 public:
  using TComponent::TComponent;
};

class TRavonExpert;
// How the expert makes the explorer host window at start-up. The explorer
// lives above this layer, so the add-in's entry sets the maker before it
// makes the expert; empty: no window is made.
using TExplorerHostFactory = std::function<TCustomForm*(TRavonExpert& expert)>;
TExplorerHostFactory& ExplorerHostFactory();

class TRavonExpert : public IOTAWizard {
 public:
  TRavonExpert();
  ~TRavonExpert() override;
  TRavonExpert(const TRavonExpert&) = delete;
  TRavonExpert& operator=(const TRavonExpert&) = delete;

  void Destroyed() override;
  String GetIDString() override { return u"Orvel Software.Qor Lumen"; }
  // The library's file description; "Qor Lumen" when it has none.
  String GetName() override;
  TWizardState GetState() override { return 0; }
  void Execute() override {}

  bool RegisterAsDesktop() const { return registerAsDesktop_; }
  TRavonDataModule* DataModule() const { return dataModule_.get(); }

 private:
  // "<area>: <message>" in the message view, unless the same message was
  // reported already.
  void Report(const String& area, const std::exception& e);

  std::set<String> reported_;
  bool registerAsDesktop_ = true;
  std::unique_ptr<TRavonImagesDM> images_;
  std::unique_ptr<TQorSpellChecker> spellChecker_;
  std::unique_ptr<TRavonDataModule> dataModule_;
};

class TQorBDSExpert : public TRavonExpert {
 public:
  TQorBDSExpert();
  ~TQorBDSExpert() override;
  // "Qor Lumen for " and the name of the build's IDE.
  virtual String GetProductDescription() const;

 private:
  std::unique_ptr<TOTABitmap> aboutImage_;
  std::unique_ptr<TOTABitmap> splashImage_;
  int aboutIndex_ = -1;
};

class TQorBDS3Expert : public TQorBDSExpert {
 public:
  TQorBDS3Expert();
};

class TQorDIR19Expert final : public TQorBDS3Expert {};

// The "Version %d.%d.%d build %d" text of the library, lower case.
String LibraryVersionText();

// The expert class of this build. The registry changes of its start reach
// the file in one write (as do those of its destructor).
std::shared_ptr<TRavonExpert> CreateBuildExpert();

}  // namespace qor
