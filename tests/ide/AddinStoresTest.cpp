// The add-in's store files and its registry file across a start and a
// shut-down in the simulated IDE: a damaged file is reported once in the
// message view and kept byte for byte, and a start without a change writes
// nothing.
#include <sys/stat.h>
#include <utime.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "codemodel/cache/KnownModules.h"
#include "host/shell/IdeDriver.h"
#include "host/shell/LibraryLoader.h"
#include "host/shell/Shell.h"
#include "ide/settings/RavonOptions.h"
#include "platform/os/MainLoop.h"
#include "platform/os/Registry.h"
#include "platform/ui/controls/Forms.h"
#include "tests/support/TestSupport.h"

namespace qor::test {
namespace {

using host::TAddinLibrary;
using host::THost;
using host::THostShell;

const std::string kLibrary = QOR_ADDIN_PATH;
const std::string kQorhost = QOR_QORHOST_PATH;

const std::string kLocalFolder = "/.local/share/Orvel Software/Qor Lumen/13.0/";
const std::string kRoamingFolder = "/.config/Orvel Software/Qor Lumen/13.0/";

// One start and shut-down of the add-in in a host of its own, with the
// profile the environment names (HOME and the XDG folders).
class AddinRun {
 public:
  AddinRun() {
    loop_.SetExceptionHandler([this](const std::exception& e) { errors_.push_back(e.what()); });
    host_ = THost::Create(dir_.PathU());
    shell_.emplace(host_);
  }
  ~AddinRun() {
    host_->Shutdown();
    shell_.reset();
    FlushRegistryCache();
    FreeRavonOptions();
  }
  AddinRun(const AddinRun&) = delete;
  AddinRun& operator=(const AddinRun&) = delete;

  // Loads and unloads the add-in.
  void StartAndShutDown() {
    TAddinLibrary addin(host_);
    ASSERT_TRUE(addin.Load(FromUtf8(kLibrary))) << ToUtf8(addin.Error());
    addin.Unload();
    EXPECT_TRUE(addin.Leftovers().empty()) << ToUtf8(TAddinLibrary::Describe(addin.Leftovers()[0]));
  }
  // The lines of the message view's "Qor" group.
  std::vector<String> Messages() const {
    std::vector<String> texts;
    for (const auto& record : host_->Messages().Records()) {
      if (record.Group == u"Qor") texts.push_back(record.Text);
    }
    return texts;
  }
  const std::vector<std::string>& Errors() const { return errors_; }

 private:
  TempDir dir_;
  ManualClock clock_;
  TMainLoop loop_{&clock_};
  TApplication application_;
  std::vector<std::string> errors_;
  std::shared_ptr<THost> host_;
  std::optional<THostShell> shell_;
};

// The lines naming the file.
int LinesNaming(const std::vector<String>& lines, const std::string& path) {
  int count = 0;
  for (const String& line : lines) count += line.find(FromUtf8(path)) != String::npos ? 1 : 0;
  return count;
}

struct StoreKind {
  const char* name;
  std::string file;  // below HOME
  std::string valid;
  std::string root;  // the root element's name in valid
  bool movedAside;   // a store rebuilt from what it learns moves the file aside
};

struct Damage {
  const char* name;
  std::string (*make)(const StoreKind& store);
};

std::string Replace(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

const Damage kDamages[] = {
    {"cut short", [](const StoreKind& s) { return s.valid.substr(0, s.valid.size() / 2); }},
    {"garbage", [](const StoreKind&) { return std::string("\x01\x02 this is no <xml at all &&& \xFF\xFE", 33); }},
    {"wrong root element",
     [](const StoreKind& s) { return Replace(Replace(s.valid, "<" + s.root, "<other"), "</" + s.root, "</other"); }},
    {"invalid UTF-8 after a byte-order mark",
     [](const StoreKind& s) { return "\xEF\xBB\xBF" + Replace(s.valid, "name=\"", "name=\"\xC3\x28"); }},
};

TEST(AddinStoresTest, ADamagedStoreFileIsReportedOnceInTheMessageViewAndKeptByteForByte) {
  const StoreKind stores[] = {
      {"history", kLocalFolder + "Qor-History.xml",
       "<?xml version=\"1.0\"?>\r\n<!DOCTYPE qor.history>\r\n<history>\r\n\t<item filename=\"/src/a.pas\" "
       "language=\"pascal\" name=\"TA\" line=\"3\" column=\"1\" topline=\"1\" lineoffset=\"0\" type=\"ckClass\"/>\r\n"
       "</history>\r\n",
       "history", false},
      {"favorites", kLocalFolder + "Qor-Favorites.xml",
       "<?xml version=\"1.0\"?>\r\n<!DOCTYPE qor.favorties>\r\n<favorites>\r\n\t<module name=\"/src/a.pas\" "
       "date=\"2026-01-01\">\r\n\t\t<favorite name=\"TA\" line=\"3\" type=\"ckClass\"/>\r\n\t</module>\r\n"
       "</favorites>\r\n",
       "favorites", false},
      {"Pascal snippets", kRoamingFolder + "PascalCodeSnippets.xml",
       "<?xml version=\"1.0\"?>\r\n<!DOCTYPE Qo-code-snippets>\r\n<code-snippets language=\"Pascal\">\r\n\t<type "
       "name=\"Mine\">\r\n\t\t<snippet name=\"a\" code=\"begin end;\" state=\"ssNormal\"/>\r\n\t</type>\r\n"
       "</code-snippets>\r\n",
       "code-snippets", false},
      {"C# snippets", kRoamingFolder + "CSharpCodeSnippets.xml",
       "<?xml version=\"1.0\"?>\r\n<!DOCTYPE Qo-code-snippets>\r\n<code-snippets language=\"CSharp\">\r\n\t<type "
       "name=\"Mine\">\r\n\t\t<snippet name=\"a\" code=\"{ }\" state=\"ssNormal\"/>\r\n\t</type>\r\n"
       "</code-snippets>\r\n",
       "code-snippets", false},
      {"known modules", kLocalFolder + "BDS19_known_modules.xml",
       "<?xml version=\"1.0\"?>\r\n<!DOCTYPE modulecache>\r\n<modules>\r\n\t<module name=\"/src/a.pas\" "
       "language=\"pascal\" disabled=\"True\"/>\r\n</modules>\r\n",
       "modules", true},
  };
  for (const StoreKind& store : stores) {
    for (const Damage& damage : kDamages) {
      SCOPED_TRACE(std::string(store.name) + ", " + damage.name);
      HomeScope home;
      const std::string path = home.Path() + store.file;
      const std::string bytes = damage.make(store);
      std::filesystem::create_directories(std::filesystem::path(path).parent_path());
      WriteBytes(path, bytes);
      std::vector<String> messages;
      {
        AddinRun run;
        run.StartAndShutDown();
        messages = run.Messages();
        EXPECT_TRUE(run.Errors().empty()) << run.Errors()[0];
      }
      // One report (a line or more, the first naming the file): a second
      // would repeat its lines.
      ASSERT_FALSE(messages.empty());
      EXPECT_GE(LinesNaming(messages, path), 1) << ToUtf8(messages[0]);
      EXPECT_NE(messages[0].find(FromUtf8(path)), String::npos) << ToUtf8(messages[0]);
      EXPECT_EQ(std::set<String>(messages.begin(), messages.end()).size(), messages.size()) << "a line repeated";
      if (store.movedAside) {
        EXPECT_EQ(ReadBytes(path + ".damaged"), bytes);
      } else {
        EXPECT_EQ(ReadBytes(path), bytes);
        EXPECT_FALSE(std::filesystem::exists(path + ".damaged"));
      }
    }
  }
}

// Every file below the folder with its bytes and modification time.
std::map<std::string, std::pair<std::string, long long>> FilesBelow(const std::string& folder) {
  std::map<std::string, std::pair<std::string, long long>> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    if (!entry.is_regular_file() || entry.path().filename().string().ends_with(".lock")) continue;
    struct stat st {};
    EXPECT_EQ(::stat(entry.path().c_str(), &st), 0);
    files[entry.path().string()] = {ReadBytes(entry.path().string()),
                                    static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec};
  }
  return files;
}

// Sets every file's modification time an hour back, so that a rewrite
// shows even within the file system's time granularity.
void AgeFiles(const std::string& folder) {
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    if (!entry.is_regular_file()) continue;
    struct stat st {};
    ASSERT_EQ(::stat(entry.path().c_str(), &st), 0);
    utimbuf times{st.st_atime, st.st_mtime - 3600};
    ASSERT_EQ(::utime(entry.path().c_str(), &times), 0);
  }
}

TEST(AddinStoresTest, TheFirstStartWritesTheRegistryOnceEachWayAndAStartWithoutAChangeWritesNoFile) {
  HomeScope home;
  {
    const std::uint64_t before = RegistryFileWrites();
    AddinRun run;
    run.StartAndShutDown();
    // The start's values (the shared folder, the debugger's list), then
    // every setting and key binding at the shut-down.
    EXPECT_EQ(RegistryFileWrites() - before, 2u);
    EXPECT_TRUE(run.Messages().empty()) << ToUtf8(run.Messages()[0]);
  }
  // What an earlier run learnt of a unit, as the known-modules store writes
  // it: the start reads it, and the shut-down has nothing new to add.
  TempDir units;
  WriteBytes(units.File("U.pas"), "unit U;\n");
  {
    TKnownModulesCache& known = KnownModulesCache();
    known.Clear();
    known.SetPrefix(u"BDS19");
    known.FindOrAdd(units.FileU("U.pas"), TSourceLanguageKind::lanPascal).Types().Add(u"TA", ckClass);
    known.Save();
    known.Clear();
  }
  const auto first = FilesBelow(home.Path());
  for (const std::string& name :
       {kLocalFolder + "BDS19_known_modules.xml", kRoamingFolder + "PascalCodeSnippets.xml",
        kRoamingFolder + "CSharpCodeSnippets.xml", std::string("/.config/Orvel Software/Shared/SortingOrder.txt"),
        std::string("/.config/Qor/registry/HKCU.qreg")}) {
    EXPECT_EQ(first.count(home.Path() + name), 1u) << name;
  }
  AgeFiles(home.Path());
  const auto aged = FilesBelow(home.Path());
  {
    const std::uint64_t before = RegistryFileWrites();
    AddinRun run;
    run.StartAndShutDown();
    EXPECT_EQ(RegistryFileWrites() - before, 0u);
    EXPECT_TRUE(run.Messages().empty()) << ToUtf8(run.Messages()[0]);
  }
  const auto second = FilesBelow(home.Path());
  for (const auto& [name, state] : aged) {
    SCOPED_TRACE(name);
    ASSERT_EQ(second.count(name), 1u);
    EXPECT_EQ(second.at(name).first, state.first);
    EXPECT_EQ(second.at(name).second, state.second) << "written again";
  }
  EXPECT_EQ(second.size(), aged.size());
}

TEST(AddinStoresTest, ADamagedRegistryFileIsReportedOnceAndTheAddinStartsWithItsDefaultsAndSavesNothing) {
  HomeScope home;
  const std::string registry = home.File(".config/Qor/registry/HKCU.qreg");
  std::filesystem::create_directories(std::filesystem::path(registry).parent_path());
  const std::string damaged = "QorRegistry 2\n[Software\\Orvel Software\\Qor]\nsz x=1\n";
  WriteBytes(registry, damaged);
  TempDir scripts;
  WriteBytes(scripts.File("U.pas"), "unit U;\ninterface\ntype\n  TA = class\n  end;\nimplementation\nend.\n");
  // The explorer opens, and a default shortcut of the add-in is bound (no
  // key is left unhandled).
  WriteBytes(scripts.File("steps.txt"),
             "open U.pas\naction ShowRavonExplorerAction\neditorfocus\ncaret 4 3\nelapse 1000\npress Ctrl+C\n"
             "print keys\nprint messages\n");
  const ProgramResult result = RunProgramCaptured({kQorhost, scripts.File("steps.txt")});
  EXPECT_EQ(result.status, 0) << result.err;
  std::vector<std::string> lines;
  for (std::size_t start = 0; start < result.out.size();) {
    const std::size_t end = result.out.find('\n', start);
    lines.push_back(result.out.substr(start, end - start));
    start = end == std::string::npos ? result.out.size() : end + 1;
  }
  ASSERT_EQ(lines.size(), 1u) << result.out;
  EXPECT_NE(lines[0].find("[Qor] Qor Settings: Registry file " + registry + " is damaged"), std::string::npos)
      << lines[0];
  EXPECT_EQ(ReadBytes(registry), damaged);
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(registry).parent_path())) {
    names.insert(entry.path().filename().string());
  }
  EXPECT_EQ(names, (std::set<std::string>{"HKCU.qreg", "HKCU.qreg.lock"}));
}

}  // namespace
}  // namespace qor::test
