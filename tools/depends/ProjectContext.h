// The settings of one dependency project: which file the unit dependency
// analysis starts from, how unit names become files and how conditional
// compilation is followed.
//
// TProjectContext holds
//   - a compiler context (codemodel/lex/Preprocessor.h): version, switches,
//     defines, $IF atoms;
//   - the unit aliases ("WinTypes=Windows"), compared ignoring case; a new
//     and a cleared context hold kDefaultUnitAliases;
//   - the namespace prefixes and the default namespace (consulted only for
//     compiler versions after Delphi 7, the default namespace always);
//   - the search path (folders, "$(NAME)" variables and relative entries
//     allowed) and the root file with its folder;
//   - the output file of the LDP export, and the excluded folders and files
//     (kept for the options dialog; they take no part in resolution).
//
// The list texts are ";"-joined. Setting the search path or the namespace
// prefixes splits at ";", drops later duplicates (ignoring case, before
// trimming), trims and drops empty entries; setting the aliases trims,
// drops empty entries and then later duplicates (ignoring case).
//
// The project file (".qodep") is an ini file written as UTF-8 with a
// byte-order mark and an empty first line (foundation/text/Utf8IniFile.h):
//
//   [Project]   DefaultNamespace LDPFile NamespacePrefixes RootFile
//               SearchPath UnitAliases
//   [Compiler]  CompilerSwitches CompilerVersion Defines IfExpressions
//
// each section's keys in this (alphabetical) order. CompilerVersion is the
// version's value name (kCompilerVersionNames). Loading sets what the file
// holds; a missing key leaves its setting as it was; an unknown version name
// leaves the version as it was.
//
// Prepare turns a copy into the working form the analyzer resolves with:
// the search path expanded by the IDE path builder (the path variables of
// the IDE version that belongs to the compiler version, relative entries
// against the root folder, duplicates dropped, each folder ending in '/'),
// a "." after every namespace prefix and after a non-empty default
// namespace.
//
// File look-up (FindFile): the root folder, then each search folder in
// order. A unit name written in any case finds its file: a folder's entries
// are listed once and matched ignoring case, an entry of exactly the given
// case first. Unit files are looked up with the extensions ".pas" and ".pp"
// in that order (".pp" is the Free Pascal sources' own).
//
// Paths use '/'. A '\' in a name read from source (an in-path, an include
// name) is taken as '/'.
#pragma once

#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "codemodel/lex/Preprocessor.h"
#include "platform/rtl/classes/Persistent.h"
#include "platform/rtl/text/String.h"

namespace qor {

inline constexpr const Char* kDefaultUnitAliases =
    u"WinTypes=Windows;WinProcs=Windows;DbiTypes=BDE;DbiProcs=BDE;DbiErrs=BDE;";

// The value names of the compiler versions, by version index.
extern const std::array<const Char*, kCompilerVersionCount> kCompilerVersionNames;
// The captions the options dialog shows for them.
extern const std::array<const Char*, kCompilerVersionCount> kCompilerVersionCaptions;
// Version index 3: namespace prefixes count only for versions after it.
inline constexpr int kDelphi7Version = 3;
// Version index 2: $IF expressions can be edited only for versions after it.
inline constexpr int kDelphi6Version = 2;

// The IDE version id whose path variables expand the search path.
int IDEVersionOfCompilerVersion(int compilerVersion);
// The version index of a value name (ignoring case), or -1.
int CompilerVersionOfName(StringView name);

// Lists one folder's entries once, for matching file names ignoring case.
class TFolderIndex {
 public:
  // The folder's entry that matches name: exactly, or else ignoring case
  // (then the first in listing order); "" when there is none. folder ends
  // in '/'.
  String Find(const String& folder, const String& name);
  // The same with the name's AnsiLowerCase given.
  String Find(const String& folder, const String& name, const String& folded);
  void Clear() { folders_.clear(); }

 private:
  struct Folder {
    std::vector<String> entries;
    std::unordered_map<String, std::size_t> exact;
    std::unordered_map<String, std::size_t> folded;
  };
  const Folder& Get(const String& folder);
  std::unordered_map<String, Folder> folders_;
};

class TProjectContext : public TPersistent {
  QOR_PERSISTENT_CLASS(TProjectContext)

 public:
  TProjectContext();
  ~TProjectContext() override;
  TProjectContext(const TProjectContext&) = delete;
  TProjectContext& operator=(const TProjectContext&) = delete;

  // Compiler context and lists cleared, default aliases, no root, no LDP
  // file, no namespaces.
  void Clear();
  // Everything but LDPFile from another project context.
  void Assign(const TPersistent& source) override;
  // The project file (see above); file errors pass on as the platform
  // raises them. Saving keeps the file's other sections.
  void LoadFromFile(const String& fileName);
  void SaveToFile(const String& fileName) const;
  // The working form (see above).
  void Prepare();

  // The first existing file (root folder, then the search path), as a full
  // path; nullopt when none exists.
  std::optional<String> FindFile(const String& fileName) const;
  struct TUnitFile {
    String Prefix;  // the namespace prefix it was found under ("" for the plain name)
    String Path;
  };
  // The unit's source (name without extension): the plain name, then with
  // each namespace prefix (versions after Delphi 7), then with the default
  // namespace.
  std::optional<TUnitFile> FindUnitFile(const String& unitName) const;
  // The file a full path names, in the case the file system holds it (each
  // part of the path matched as FindFile matches names); nullopt when no
  // such file exists.
  std::optional<String> ExistingFile(const String& fullPath) const;
  // The path in the case the file system holds it, as far as its parts
  // exist; the rest as given.
  String TrueCasePath(const String& fullPath) const;
  // The alias's unit, or the name itself.
  String ResolveAlias(const String& name) const;

  TCompilerContext& Compiler() { return *compiler_; }
  const TCompilerContext& Compiler() const { return *compiler_; }

  const String& DefaultNamespace() const { return defaultNamespace_; }
  void SetDefaultNamespace(StringView value);
  const String& LDPFile() const { return ldpFile_; }
  void SetLDPFile(StringView value) { ldpFile_ = String(value); }
  String NamespacePrefixes() const;
  void SetNamespacePrefixes(StringView value);
  const std::vector<String>& NamespacePrefixList() const { return namespacePrefixes_; }
  const String& RootFile() const { return rootFile_; }
  // Also sets RootDirectory.
  void SetRootFile(StringView value);
  // The root file's folder with a trailing '/' ("" without a root file).
  const String& RootDirectory() const { return rootDirectory_; }
  String SearchPath() const;
  void SetSearchPath(StringView value);
  const std::vector<String>& SearchFolders() const { return searchPath_; }
  String UnitAliases() const;
  void SetUnitAliases(StringView value);
  // The alias pairs as "name=value" lines.
  const std::vector<String>& UnitAliasList() const { return aliases_; }
  const std::vector<String>& ExcludedDirectories() const { return excludedDirectories_; }
  void SetExcludedDirectories(StringView value);
  const std::vector<String>& ExcludedFiles() const { return excludedFiles_; }
  void SetExcludedFiles(StringView value);

 private:
  void IndexAliases();

  std::unique_ptr<TCompilerContext> compiler_;
  String defaultNamespace_;
  std::vector<String> excludedDirectories_;
  std::vector<String> excludedFiles_;
  String ldpFile_;
  std::vector<String> namespacePrefixes_;
  String rootFile_;
  String rootDirectory_;
  std::vector<String> searchPath_;
  std::vector<String> aliases_;
  std::unordered_map<String, String> aliasIndex_;  // upper-case name -> value
  mutable TFolderIndex folderIndex_;
};

// The name with every '\' turned into '/' (names read from source).
String ForwardSlashes(StringView name);

// Joins with ";" and splits at ";" (empty fields kept), the project file's
// list texts.
String JoinList(const std::vector<String>& items);
std::vector<String> SplitList(StringView text);

}  // namespace qor
