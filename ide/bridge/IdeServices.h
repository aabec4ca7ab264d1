// Narrow service objects through which code that must not depend on the IDE
// reaches IDE features:
//
//   TQorIDEServices          the IDE's own search and reference commands run
//                            on a code item (the explorer's "IDE Find"
//                            commands); one process-wide object of the class
//                            the expert registers for the build's IDE
//   TQorToolServices         a registry of service interfaces, found by other
//                            code among the application's components
//   TQorMenuCaptionServices  the captions of the command groups
//   TQorUseUnitsServices     what the Use Units dialog asks of its host: the
//                            active platform, the units of the projects, the
//                            search folders, opening a unit
//
// IDE commands. Each command first puts the caret on the item's name in its
// module (PlaceCursorOnEntity), then runs the IDE action of the command:
//
//   class               command               IDE action
//   TDelphiIDEServices  Find (editor focused) "SearchFindCommand"
//                       FindInFiles           "SearchFileFindCommand"
//   TBDS3IDEServices    FindLocalReferences   "actnQoFindLocalRefs"
//                       FindReferences (focused) "actnQoFindRefs"
//
// The base class runs none: every command raises EQoToolsException
// "NotImplemented:TQorIDEServices.<command>", as does Rename in every class
// (its bit is never set). A missing IDE action raises EQoToolsException
// "Action %s not found" (with the name), a disabled one "IDE Command
// disabled"; the caret has been placed by then.
//
// Placing the caret (PlaceCursorOnEntity): only for delegates, function
// pointers, method references, namespaces, enumerations and their values,
// routines, types and members from ckProcedure to ckResClause, and method
// implementations; other items leave the caret alone. A routine whose caret
// line is at or after the first line of its implementation (prolog included)
// is looked up from the implementation. The editor's whole text is read with
// the tokenizer of the item's language from the item's declaration line and
// column to the first identifier equal to the item's name by the language's
// name rule; the caret goes to that identifier. When there is none (or the
// item is not placed, or its line lies beyond the text) the caret stays.
//
// Main thread only.
#pragma once

#include <memory>
#include <vector>

#include "platform/rtl/classes/Classes.h"
#include "platform/rtl/classes/Component.h"
#include "platform/rtl/text/String.h"

namespace qor {

class TCodeItem;
class TEditorInterface;

inline constexpr const Char* kIDEActionNotFoundFormat = u"Action %s not found";
inline constexpr const Char* kIDECommandDisabled = u"IDE Command disabled";

inline constexpr const Char* kSearchFindAction = u"SearchFindCommand";
inline constexpr const Char* kSearchFileFindAction = u"SearchFileFindCommand";
inline constexpr const Char* kFindLocalReferencesAction = u"actnQoFindLocalRefs";
inline constexpr const Char* kFindReferencesAction = u"actnQoFindRefs";

// ---- IDE commands ----------------------------------------------------------------------

// The bits of SupportedCommands, as the explorer reads them.
enum TQorIDECommand : int {
  icFind = 1,
  icFindInFiles = 2,
  icFindReferences = 4,
  icFindLocalReferences = 8,
  icRename = 16,
};

class TQorIDEServices : public TObject {
 public:
  TQorIDEServices() = default;
  TQorIDEServices(const TQorIDEServices&) = delete;
  TQorIDEServices& operator=(const TQorIDEServices&) = delete;

  virtual bool IsAvailable() { return false; }
  // TQorIDECommand bits: 0 here.
  virtual int SupportedCommands() { return 0; }

  virtual void Find(TCodeItem& item, TEditorInterface& editor);
  virtual void FindInFiles(TCodeItem& item, TEditorInterface& editor);
  virtual void FindLocalReferences(TCodeItem& item, TEditorInterface& editor);
  virtual void FindReferences(TCodeItem& item, TEditorInterface& editor);
  virtual void Rename(TCodeItem& item, TEditorInterface& editor);

  // See the header.
  static void PlaceCursorOnEntity(const TCodeItem& item, TEditorInterface& editor);
};

class TDelphiIDEServices : public TQorIDEServices {
 public:
  bool IsAvailable() override { return true; }
  int SupportedCommands() override { return icFind | icFindInFiles; }
  void Find(TCodeItem& item, TEditorInterface& editor) override;
  void FindInFiles(TCodeItem& item, TEditorInterface& editor) override;

  // Executes the IDE action of that name (ignoring case); raises as the
  // header says.
  static void RunIDEAction(const String& name);
};

class TBDS3IDEServices : public TDelphiIDEServices {
 public:
  int SupportedCommands() override { return icFind | icFindInFiles | icFindReferences | icFindLocalReferences; }
  void FindLocalReferences(TCodeItem& item, TEditorInterface& editor) override;
  void FindReferences(TCodeItem& item, TEditorInterface& editor) override;
};

// A class of the IDE services: the function that makes an instance.
using TQorIDEServicesClass = std::unique_ptr<TQorIDEServices> (*)();
template <class T>
std::unique_ptr<TQorIDEServices> NewIDEServices() {
  return std::make_unique<T>();
}

// The class the singleton is made of on first use (NewIDEServices<
// TQorIDEServices> until set); a singleton that exists already stays.
void RegisterIDEServicesClass(TQorIDEServicesClass servicesClass);
TQorIDEServicesClass RegisteredIDEServicesClass();
// The class for the build's IDE: TDelphiIDEServices for the Delphi and the
// first BDS experts, TBDS3IDEServices from BDS 3 on (ide/bridge/IdeVersion.h).
TQorIDEServicesClass BuildIDEServicesClass();
// The singleton, made on first use from the registered class.
TQorIDEServices& IDEServices();
// Frees the singleton (the library's end); the registered class stays.
void FreeIDEServices();

// ---- tool services ---------------------------------------------------------------------

// A service interface that the tool services can hold; what it offers is
// asked of it by its C++ type (dynamic_cast is its query).
class IQorService {
 public:
  virtual ~IQorService() = default;
};

// The answer of GetService when no registered service offers the interface.
inline constexpr int kNoInterface = static_cast<int>(0x80004002u);

class IQorToolServices {
 public:
  virtual ~IQorToolServices() = default;

  template <class I>
  bool Supports() {
    return FindService(&Offers<I>) != nullptr;
  }
  // 0 with intf the first registered service (in registration order) that
  // offers I; kNoInterface (intf untouched) otherwise.
  template <class I>
  [[nodiscard]] int GetService(std::shared_ptr<I>& intf) {
    std::shared_ptr<IQorService> found = FindService(&Offers<I>);
    if (!found) return kNoInterface;
    intf = std::dynamic_pointer_cast<I>(found);
    return 0;
  }
  // GetService; intf is cleared first.
  template <class I>
  [[nodiscard]] bool TryGetService(std::shared_ptr<I>& intf) {
    intf.reset();
    return GetService(intf) == 0;
  }

 protected:
  using TServiceTest = bool (*)(const IQorService& service);
  // The first registered service that is not null and passes the test.
  virtual std::shared_ptr<IQorService> FindService(TServiceTest test) = 0;

 private:
  template <class I>
  static bool Offers(const IQorService& service) {
    return dynamic_cast<const I*>(&service) != nullptr;
  }
};

// Not reference counted: it lives as long as its owner keeps it.
class TQorToolServices : public TComponent, public IQorToolServices {
  QOR_PERSISTENT_CLASS(TQorToolServices)

 public:
  explicit TQorToolServices(TComponent* owner);
  // Clears the process-wide references that point at it.
  ~TQorToolServices() override;

  // Appends the service (null too); answers its index.
  int AddService(std::shared_ptr<IQorService> service);
  int ServiceCount() const { return static_cast<int>(services_.size()); }

 protected:
  std::shared_ptr<IQorService> FindService(TServiceTest test) override;

 private:
  std::vector<std::shared_ptr<IQorService>> services_;
};

// The instance made at the library's start (owned by the application), or
// nullptr.
TQorToolServices* ToolServicesInstance();
// Makes it, with the application as owner (a second call keeps the first).
void CreateToolServicesInstance();
// Frees it (the library's end).
void FreeToolServicesInstance();
// The first component owned by the application that is tool services,
// searched once and kept (until that component goes or the library ends);
// nullptr without one.
IQorToolServices* QorToolServices();
// Forgets the component found (the library's end).
void ResetQorToolServices();

// ---- menu caption services -------------------------------------------------------------

// The command groups 0 ("Qor Commands") to 10 ("Text Tools").
inline constexpr int kHighestCommandGroup = 10;
inline constexpr int kCommandGroupCount = kHighestCommandGroup + 1;

// The caption of a command group, or nullptr outside 0 .. kHighestCommandGroup.
const Char* CommandGroupCaption(int index);
// The editor toolbar's image of a command group; -1 outside the groups.
int CommandGroupImageIndex(int index);

class IQorMenuCaptionServices : public IQorService {
 public:
  // The highest group index (kHighestCommandGroup), not the number of groups.
  virtual int GetCount() = 0;
  // The group's caption; '' outside 0 .. GetCount().
  virtual void GetCaption(int index, String& text) = 0;
};

class TQorMenuCaptionServices final : public IQorMenuCaptionServices {
 public:
  int GetCount() override { return kHighestCommandGroup; }
  void GetCaption(int index, String& text) override;
};

// ---- use-units services ----------------------------------------------------------------

// What the Use Units dialog hands over for the search folders.
class IQorPathListTarget {
 public:
  virtual ~IQorPathListTarget() = default;
  // The folders, each ending in '/', each once.
  virtual void AssignPathList(const TStrings& folders) = 0;
};

// Modes of GetProjectUnits.
enum TQorProjectUnitsMode : int {
  pumNone = 0,
  pumActiveProject = 1,
  pumAllProjects = 2,
};

// Flags of GetSearchPaths.
enum TQorSearchPathFlag : int {
  spfProject = 1,   // the project's folder and its unit search path
  spfLibrary = 2,   // the IDE's library search path
  spfBrowsing = 4,  // the IDE's browsing path
};

class IQorUseUnitsServices {
 public:
  virtual ~IQorUseUnitsServices() = default;
  // The active project's platform; "Win32" without one.
  virtual void GetActivePlatform(String& text) = 0;
  // Mode pumNone adds nothing. Otherwise the file names of the modules of
  // the project group's active project (pumAllProjects: of every project)
  // are added; then every line of strings equal to an earlier one, ignoring
  // case, is removed. Nothing without a project group.
  virtual void GetProjectUnits(TStrings& strings, int mode) = 0;
  // Nothing without an active project or with flags 0. Otherwise the folders
  // of the flags (relative entries of the project's search path against the
  // project's folder, those of the IDE's paths against the working folder),
  // variables resolved for this IDE version and the active platform, each
  // once, handed to target. The IDE's paths raise as ToolsAPIUtils' do when
  // the IDE keeps no library key.
  virtual void GetSearchPaths(IQorPathListTarget& target, int flags) = 0;
  // Opens the file's buffer (if it exists) and shows it.
  virtual void OpenUnit(const String& fileName) = 0;
};

class TQorUseUnitsServices final : public IQorUseUnitsServices {
 public:
  void GetActivePlatform(String& text) override;
  void GetProjectUnits(TStrings& strings, int mode) override;
  void GetSearchPaths(IQorPathListTarget& target, int flags) override;
  void OpenUnit(const String& fileName) override;
};

}  // namespace qor
