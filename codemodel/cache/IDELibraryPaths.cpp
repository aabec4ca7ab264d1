/*
 * Reads the IDE's library path lists from the registry and turns such a list into unique absolute
 * folders. The two halves meet only in the caller: the string from GetIDELibraryPath goes to
 * AddPaths, which splits it, has ExpandMacros ask the resolver for each variable, and hands every
 * expanded piece to AbsoluteFolder. The running IDE's version is the one process-wide state; the
 * resolver compares its own version with it to decide whether the environment may answer the root
 * variable, so it has to be set before paths are resolved.
 */
#include "codemodel/cache/IDELibraryPaths.h"

#include <atomic>

#include "foundation/core/QoExceptions.h"
#include "foundation/core/WordScanner.h"
#include "foundation/stores/IDEVersions.h"
#include "platform/os/Registry.h"
#include "platform/rtl/system/Files.h"
#include "platform/rtl/system/SysUtils.h"

namespace qor {

namespace {

// Atomic, so one thread may set the version while another resolves paths.
std::atomic<int> g_currentIDEVersion{kLastIDEVersion};

bool HasPlatformLibraries(int ideVersion) {
  // Both bounds are inclusive: 12 and 22 have platform subkeys, 11 and 23 use the plain "\Library"
  // key.
  return ideVersion >= kFirstPlatformLibraryVersion && ideVersion <= kLastPlatformLibraryVersion;
}

bool IsAsciiLetter(Char c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

}  // namespace

int CurrentIDEVersion() { return g_currentIDEVersion.load(std::memory_order_acquire); }

void SetCurrentIDEVersion(int version) { g_currentIDEVersion.store(version, std::memory_order_release); }

String IDELibraryKey(int ideVersion, const String& platform) {
  String key = IDERegistryKey(ideVersion) + u"\\Library";
  if (!HasPlatformLibraries(ideVersion)) return key;
  // Filling in the default first also guarantees that part.front() below never meets an empty
  // string.
  String part = platform.empty() ? String(u"Win32") : platform;
  if (SameText(part, u"Android")) part = u"Android32";
  // A platform given with its own backslash is not doubled: "Win64" and "\Win64" both end in
  // "\Library\Win64".
  if (part.front() != u'\\') part.insert(part.begin(), u'\\');
  return key + part;
}

String GetIDELibraryPath(int ideVersion, int kind, const String& platform) {
  const Char* valueName = nullptr;
  switch (kind) {
    case ilpSearchPath: valueName = u"Search Path"; break;
    case ilpBrowsingPath: valueName = u"Browsing Path"; break;
    // Leaves before the registry is opened, so an unknown kind gives "" even where no library key
    // exists.
    default: return String();
  }
  TRegistry registry(TRootKey::CurrentUser, true);
  String key = IDELibraryKey(ideVersion, platform);
  if (!registry.OpenKeyReadOnly(key)) {
    // Without platform subkeys there is no second key to try, so the first miss is final.
    if (!HasPlatformLibraries(ideVersion)) throw EQoToolsException(Format(kNoLibraryInfoFormat, {key}));
    key = IDERegistryKey(ideVersion) + u"\\Library\\Win32";
    if (!registry.OpenKeyReadOnly(key)) throw EQoToolsException(Format(kNoLibraryInfoFormat, {key}));
  }
  return registry.ReadString(valueName);
}

// ---- TRegPathVariableResolver ---------------------------------------------------------

TRegPathVariableResolver::TRegPathVariableResolver(int ideVersion, const String& platform)
    : ideVersion_(ideVersion), platform_(platform.empty() ? String(u"Win32") : platform) {}

String TRegPathVariableResolver::RootVariable() const {
  return ideVersion_ < kFirstBdsIDEVersion ? String(u"DELPHI") : String(u"BDS");
}

// A registry exception ends as an empty folder, which ResolveVariable cannot tell from a missing
// key.
String TRegPathVariableResolver::GetRootDir() const {
  try {
    TRegistry registry(TRootKey::LocalMachine, true);
    if (!registry.OpenKeyReadOnly(IDERegistryKey(ideVersion_))) return String();
    const String dir = registry.ReadString(u"RootDir");
    return dir.empty() ? dir : IncludeTrailingPathDelimiter(dir);
  } catch (const ERegistryException&) {
    return String();
  }
}

bool TRegPathVariableResolver::ResolveVariable(const String& name, String& value) {
  if (SameText(name, u"Platform")) {
    value = platform_;
    return true;
  }
  const bool root = SameText(name, RootVariable());
  // The environment describes the running IDE, not another version. Its
  // names are case-sensitive here: the root variable is asked for in the
  // IDE's own spelling.
  if (!root) {
    value = GetEnvironmentVariable(name);
  } else {
    // For another version the value stays empty on purpose, which leads past the two returns below
    // to the registry's RootDir.
    value = ideVersion_ != CurrentIDEVersion() ? String() : GetEnvironmentVariable(RootVariable());
  }
  if (!value.empty()) return true;
  // A variable that is set but empty counts as unknown, so ExpandMacros keeps its "$(NAME)" text.
  if (!root) return false;
  value = GetRootDir();
  // The root variable counts as known even with no folder found: "$(BDS)\lib" then expands to
  // "\lib", which AbsoluteFolder makes "/lib/".
  return true;
}

// ---- TDelphiIDEPathBuilder ---------------------------------------------------------------

TDelphiIDEPathBuilder::TDelphiIDEPathBuilder(std::shared_ptr<IPathVariableResolver> resolver)
    : resolver_(std::move(resolver)) {}

// Copies the text between variables and jumps behind each ')'. For "a$(X)b" with X = "1": open is
// 1, close is 4, the name is the one character at 3, pos becomes 5, and the tail "b" completes
// "a1b".
String TDelphiIDEPathBuilder::ExpandMacros(StringView s) const {
  String out;
  out.reserve(s.size());
  std::size_t pos = 0;
  while (pos < s.size()) {
    const std::size_t open = s.find(u"$(", pos);
    if (open == StringView::npos) break;
    const std::size_t close = s.find(u')', open + 2);
    if (close == StringView::npos) break;
    out.append(s.substr(pos, open - pos));
    const String name(s.substr(open + 2, close - open - 2));
    String value;
    if (resolver_ && resolver_->ResolveVariable(name, value)) {
      out += value;
    } else {
      out.append(s.substr(open, close + 1 - open));
    }
    pos = close + 1;
  }
  out.append(s.substr(pos));
  return out;
}

String TDelphiIDEPathBuilder::AbsoluteFolder(StringView entry, const String& baseDir) const {
  String path(entry);
  for (Char& c : path) {
    if (c == u'\\') c = u'/';
  }
  // One root here: a drive names it.
  if (path.size() >= 2 && IsAsciiLetter(path[0]) && path[1] == u':') {
    // The drive is cut even without a separator after it, so "D:src" becomes "/src" and "D:" alone
    // becomes "/".
    path.erase(0, 2);
    if (path.empty() || path.front() != u'/') path.insert(path.begin(), u'/');
  }
  if (path.empty()) return path;
  if (path.front() != u'/') {
    const String base = baseDir.empty() ? GetCurrentDir() : baseDir;
    // The base goes through the same conversion, since it may be in IDE notation or relative
    // itself; with an empty base of its own it then resolves against the working folder. "lib"
    // with base "D:\prj" becomes "/prj/lib/".
    path = IncludeTrailingPathDelimiter(AbsoluteFolder(base, String())) + path;
  }
  return IncludeTrailingPathDelimiter(ExpandFileName(path));
}

// Folders pile up over several calls, while the base folder is replaced by that of the latest
// call.
void TDelphiIDEPathBuilder::AddPaths(const String& pathList, const String& baseDir) {
  baseDir_ = baseDir;
  TStringList pieces;
  SplitFields(pathList, MakeCharSet(u";"), pieces);
  for (int i = 0; i < pieces.Count(); ++i) {
    const String entry = Trim(pieces.Get(i));
    if (entry.empty()) continue;
    const String folder = AbsoluteFolder(ExpandMacros(entry), baseDir);
    // Tested again after expansion, because an entry such as "$(BDS)" can expand to nothing. The
    // trailing '/' on every folder lets "/src" and "/src/" count as one.
    if (!folder.empty() && directories_.IndexOf(folder) < 0) directories_.Add(folder);
  }
}

}  // namespace qor
