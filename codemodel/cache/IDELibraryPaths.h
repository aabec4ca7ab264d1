// The folders the IDE searches for units: its library search path and its
// browsing path, as the IDE keeps them in the registry store, and the
// resolution of a path list into unique absolute folders.
//
// Registry. GetIDELibraryPath reads the string value "Search Path" (kind 0)
// or "Browsing Path" (kind 1) of the key IDERegistryKey(version) +
// "\Library", opened read-only below the current user. Versions 12 to 22
// keep one subkey per target platform: "\Library\<platform>", "Win32" for an
// empty platform and "Android32" for "Android" (ignoring case); a missing
// platform key falls back to "\Library\Win32". A missing key raises
// EQoToolsException "No library information found in registry:%s" with the
// last key tried.
//
// Variables. A path list refers to "$(NAME)" variables. The resolver of an
// IDE version answers "Platform" with its platform, the IDE's root variable
// ("BDS", "DELPHI" below version 5) from the process environment for the
// running IDE (SetCurrentIDEVersion) and from the IDE key's "RootDir" under
// the local machine otherwise (or when the environment has none), and any
// other name from the environment (whose names are case-sensitive here; the
// root variable is looked up in its own spelling, so "$(bds)" works).
//
// Paths. The lists are written with the IDE's own notation, '\' between
// folders, drive letters and "\\server" names; this system has '/' and one
// root, so an entry's '\' become '/', a drive ("D:") names that one root
// ("D:\src" and "\src" are both "/src"), and a "\\server\share" name is the
// absolute folder "/server/share". AddPaths splits a list at ';', trims the
// pieces and drops empty ones, expands the variables, makes a relative
// entry absolute against BaseDir (the working folder when BaseDir is
// empty), resolves "." and ".." lexically, ends each folder with '/' and
// keeps each folder once (compared ignoring case). Nothing is opened: the
// folders are names for the callers that look files up in them.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/rtl/classes/Classes.h"
#include "platform/rtl/text/String.h"

namespace qor {

inline constexpr const Char* kNoLibraryInfoFormat = u"No library information found in registry:%s";

enum TIDELibraryPathKind : int { ilpSearchPath = 0, ilpBrowsingPath = 1 };

// The version ids whose library keys have a subkey per platform.
inline constexpr int kFirstPlatformLibraryVersion = 12;
inline constexpr int kLastPlatformLibraryVersion = 22;

// The IDE version the add-in runs in (22 until set otherwise).
int CurrentIDEVersion();
void SetCurrentIDEVersion(int version);

// "\Library" or "\Library\<platform>" for the version (see above).
String IDELibraryKey(int ideVersion, const String& platform);
// The value of kind (see above) of the version and platform; "" for
// another kind. EQoToolsException when no library key exists.
String GetIDELibraryPath(int ideVersion, int kind, const String& platform);

// Answers the value of a path variable.
class IPathVariableResolver {
 public:
  virtual ~IPathVariableResolver() = default;
  // True with value when the name is known.
  [[nodiscard]] virtual bool ResolveVariable(const String& name, String& value) = 0;
};

class TRegPathVariableResolver : public IPathVariableResolver {
 public:
  // An empty platform is "Win32".
  TRegPathVariableResolver(int ideVersion, const String& platform);

  [[nodiscard]] bool ResolveVariable(const String& name, String& value) override;
  // "RootDir" of the IDE key under the local machine, with a trailing '/'
  // when not empty; "" when the key or value is missing.
  String GetRootDir() const;
  // "BDS", or "DELPHI" for versions below 5.
  String RootVariable() const;

  int IDEVersion() const { return ideVersion_; }
  const String& Platform() const { return platform_; }

 private:
  int ideVersion_;
  String platform_;
};

class TDelphiIDEPathBuilder : public TObject {
 public:
  // resolver may be nullptr: no variable is then known.
  explicit TDelphiIDEPathBuilder(std::shared_ptr<IPathVariableResolver> resolver);

  // Adds the folders of a ';'-separated list (see above).
  void AddPaths(const String& pathList, const String& baseDir);
  // Expands the "$(NAME)" variables of s: known ones by their value (not
  // scanned again), unknown ones kept as written; an unclosed "$(" and all
  // after it is copied unchanged.
  String ExpandMacros(StringView s) const;
  // One entry as AddPaths turns it into a folder (after its variables were
  // expanded); "" for an empty entry.
  String AbsoluteFolder(StringView entry, const String& baseDir) const;

  // The folders added so far, each ending in '/', in the order they came.
  const TStringList& Directories() const { return directories_; }
  const String& BaseDir() const { return baseDir_; }
  const std::shared_ptr<IPathVariableResolver>& Resolver() const { return resolver_; }

 private:
  TStringList directories_;
  String baseDir_;
  std::shared_ptr<IPathVariableResolver> resolver_;
};

}  // namespace qor
