#include "ide/addin/Expert.h"

#include "codemodel/cache/ModuleCache.h"
#include "foundation/core/QoStrUtils.h"
#include "foundation/stores/IDEVersions.h"
#include "foundation/stores/VersionRes.h"
#include "ide/addin/Library.h"
#include "ide/bridge/DockableForm.h"
#include "ide/bridge/IdeMessageServer.h"
#include "ide/bridge/IdeServices.h"
#include "ide/bridge/IdeVersion.h"
#include "ide/endpoint/CommEndPoint.h"
#include "ide/indexer/SourceIndexerServices.h"
#include "platform/os/Registry.h"
#include "platform/rtl/system/SysUtils.h"
#include "platform/ui/controls/Forms.h"
#include "tools/search/IdentifierSearchPopups.h"
#include "tools/spell/SpellCheckers.h"

namespace qor {

namespace {

constexpr const Char* kIgnoredClassesValue = u"Ignore Exception Classes";
constexpr const Char* kDefaultIgnoredClasses = u"EFOpenError;EFilerError";

// A plain square image in the product's colour.
TOTABitmap ProductBitmap(int size) {
  TOTABitmap bitmap;
  bitmap.Width = bitmap.Height = size;
  bitmap.Pixels.assign(static_cast<std::size_t>(size) * size, 0x00305C9Au);
  return bitmap;
}

bool ReadRegisterAsDesktop() {
  try {
    TRegistry reg(TRootKey::CurrentUser, true);
    if (!reg.OpenKeyReadOnly(u"\\" + TRavonDataModule::SettingsKey() + u"\\Options")) return true;
    if (!reg.ValueExists(u"RegisterAsDesktop")) return true;
    return StrToBoolean(reg.ReadString(u"RegisterAsDesktop"));
  } catch (const Exception&) {
    // A damaged store or a value that is no Boolean: the default.
    return true;
  }
}

void EnsureIgnoredExceptionClass() {
  try {
    TRegistry reg(TRootKey::CurrentUser);
    if (!reg.OpenKey(u"\\" + IDERegistryKey(kIdeVersionId) + u"\\Ravurar Orirido", true)) return;
    std::optional<String> stored;
    if (reg.ValueExists(kIgnoredClassesValue)) stored = reg.ReadString(kIgnoredClassesValue);
    // Nothing is written when the class is already listed, so repeated starts do not lengthen the
    // value.
    if (auto rewritten = AddIgnoredExceptionClass(stored, u"EQoToolsException")) {
      reg.WriteString(kIgnoredClassesValue, *rewritten);
    }
  } catch (const Exception&) {
    // The value stays as it was.
  }
}

// The changes to the current user's registry made while it lives reach the
// file in one write, at Commit. When the file cannot be read there is no
// batch: the parts that read it meet the damage and report it.
class TRegistryBatch {
 public:
  TRegistryBatch() {
    try {
      transaction_.emplace(TRootKey::CurrentUser);
    } catch (const Exception&) {
      transaction_.reset();
    }
  }
  // A destructor calls this too, so no exception may leave it: under noexcept one would end the
  // process. A second call, or one with no transaction, does nothing.
  void Commit() noexcept {
    if (!transaction_) return;
    try {
      transaction_->Commit();
    } catch (const Exception& e) {
      ReportToMessageView(u"Settings: " + e.Message());
    } catch (...) {
    }
    transaction_.reset();
  }

 private:
  std::optional<TRegistryTransaction> transaction_;
};

}  // namespace

int& WizardIndex() {
  static int index = -1;
  return index;
}

std::optional<String> AddIgnoredExceptionClass(const std::optional<String>& stored, StringView className) {
  // A value that exists but is empty does not get the defaults. A missing one becomes
  // "EFOpenError;EFilerError;EQoToolsException" when className is EQoToolsException.
  const String text = stored ? *stored : String(kDefaultIgnoredClasses);
  std::vector<String> items;
  std::size_t start = 0;
  // Runs one step past the last character so that the final item, which no separator closes, is
  // pushed as well; the end test comes first for that step. "A, B" is cut at 0 to 1 and 2 to 4,
  // which gives "A" and, once trimmed, "B".
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || text[i] == u',' || text[i] == u';') {
      items.push_back(Trim(StringView(text).substr(start, i - start)));
      start = i + 1;
    }
  }
  String result;
  for (const String& item : items) {
    if (SameText(item, className)) return std::nullopt;
    result += item + u";";
  }
  return result + String(className);
}

TExplorerHostFactory& ExplorerHostFactory() {
  static TExplorerHostFactory factory;
  return factory;
}

String LibraryVersionText() {
  TVersionRes version;
  try {
    version.ReadThisModule();
  } catch (const Exception&) {
    return String();
  }
  return LowerCase(version.GetVersionText());
}

// ---- TRavonExpert ---------------------------------------------------------------------

TRavonExpert::TRavonExpert() {
  registerAsDesktop_ = ReadRegisterAsDesktop();
  images_ = std::make_unique<TRavonImagesDM>(nullptr);
  spellChecker_ = std::make_unique<TQorSpellChecker>(nullptr);
  dataModule_ =
      std::make_unique<TRavonDataModule>(nullptr, [this](const std::exception& e) { Report(u"Settings", e); });
  // Other programs of the user reach the IDE through it while the data
  // module lives.
  StartCommEndPoint();
  for (const TDockableWindow& window : DockableWindows()) {
    RegisterDesktopForm(registerAsDesktop_, window.className, window.variable, window.section);
  }
  RegisterIDEServicesClass(BuildIDEServicesClass());
  if (const TExplorerHostFactory factory = ExplorerHostFactory()) {
    try {
      ExplorerHostForm() = factory(*this);
    } catch (const Exception& e) {
      Report(u"Explorer", e);
    }
  }
}

TRavonExpert::~TRavonExpert() {
  // A second shutdown (the data module frees the cache) does nothing.
  ShutdownModuleCache();
  // What the windows, the settings and the key bindings save is one write.
  TRegistryBatch batch;
  WizardIndex() = -1;
  for (const TDockableWindow& window : DockableWindows()) {
    UnregisterDesktopForm(registerAsDesktop_, window.className, window.variable);
  }
  // The identifier search's popups go with the other windows, and its
  // context with them.
  FinalizeIdentifierSearchPopups();
  SetIdentifierSearchContext(nullptr);
  // Whatever the indexer and its host registered goes with the add-in.
  FinalizeSourceIndexer();
  // The explorer host last.
  for (auto it = DockableWindows().rbegin(); it != DockableWindows().rend(); ++it) {
    delete *it->variable;
    *it->variable = nullptr;
  }
  StopCommEndPoint();
  dataModule_.reset();
  batch.Commit();
  images_.reset();
  spellChecker_.reset();
}

void TRavonExpert::Destroyed() { WizardIndex() = -1; }

void TRavonExpert::Report(const String& area, const std::exception& e) {
  // An Exception carries its text as a String; for others, what() is read as UTF-8. The text alone
  // is the key, so the same message from Settings and Explorer appears once, under the area that
  // came first.
  const auto* error = dynamic_cast<const Exception*>(&e);
  const String text = error ? error->Message() : FromUtf8(e.what());
  // A damaged registry file fails every part that reads it: the user hears
  // of it once.
  if (!reported_.insert(text).second) return;
  ReportToMessageView(area + u": " + text);
}

String TRavonExpert::GetName() {
  TVersionRes version;
  try {
    version.ReadThisModule();
    if (String name = version.GetFileDescription(); !name.empty()) return name;
  } catch (const Exception&) {
  }
  return u"Qor Lumen";
}

// ---- TQorBDSExpert --------------------------------------------------------------------

TQorBDSExpert::TQorBDSExpert() {
  const String version = LibraryVersionText();
  if (auto splash = QueryService<IOTASplashScreenServices>(BorlandIDEServices())) {
    splashImage_ = std::make_unique<TOTABitmap>(ProductBitmap(24));
    splash->AddPluginBitmap(u"Qor Lumen", *splashImage_, false, String(), version);
  }
  if (auto about = QueryService<IOTAAboutBoxServices>(BorlandIDEServices())) {
    aboutImage_ = std::make_unique<TOTABitmap>(ProductBitmap(48));
    aboutIndex_ = about->AddPluginInfo(u"Qor Lumen",
                                       u"Code explorer, documentation and editing tools\r\n"
                                       u"for Object Pascal and C#\r\n"
                                       u"Orvel Software",
                                       *aboutImage_, false, String(), GetProductDescription() + u" " + version);
  }
}

TQorBDSExpert::~TQorBDSExpert() {
  // Still -1 when the about-box service was missing at start, and then there is no entry to
  // remove. This runs before the destructor of TRavonExpert.
  if (aboutIndex_ >= 0) {
    if (auto about = QueryService<IOTAAboutBoxServices>(BorlandIDEServices())) about->RemovePluginInfo(aboutIndex_);
  }
}

String TQorBDSExpert::GetProductDescription() const { return IdeProductDescription(); }

// ---- TQorBDS3Expert -------------------------------------------------------------------

TQorBDS3Expert::TQorBDS3Expert() { EnsureIgnoredExceptionClass(); }

namespace {

std::shared_ptr<TRavonExpert> MakeBuildExpert() {
  // kLastIDEVersion is tested first and gets its own class whatever its generation. This function
  // is no template, so the branches not chosen must still compile.
  if constexpr (kIdeVersionId == kLastIDEVersion) {
    return std::make_shared<TQorDIR19Expert>();
  } else if constexpr (kExpertGeneration == TExpertGeneration::Delphi) {
    return std::make_shared<TRavonExpert>();
  } else if constexpr (kExpertGeneration == TExpertGeneration::Bds) {
    return std::make_shared<TQorBDSExpert>();
  } else {
    return std::make_shared<TQorBDS3Expert>();
  }
}

}  // namespace

std::shared_ptr<TRavonExpert> CreateBuildExpert() {
  // What the start writes (the shared folder's value, the debugger's list)
  // is one write.
  TRegistryBatch batch;
  std::shared_ptr<TRavonExpert> expert = MakeBuildExpert();
  batch.Commit();
  return expert;
}

}  // namespace qor
