#include "tools/depends/ProjectContext.h"

#include <algorithm>

#include "codemodel/cache/IDELibraryPaths.h"
#include "foundation/stores/ConfigStore.h"
#include "platform/rtl/system/Files.h"
#include "platform/rtl/system/SysUtils.h"

namespace qor {

const std::array<const Char*, kCompilerVersionCount> kCompilerVersionNames = {
    u"dcmpDelphi4",         u"dcmpDelphi5",         u"dcmpDelphi6",         u"dcmpDelphi7",
    u"dcmpDelphi2005Win32", u"dcmpDelphi2005Net",   u"dcmpDelphi2006Win32", u"dcmpDelphi2006Net",
    u"dcmpDelphi2007Win32", u"dcmpDelphi2007Net",   u"dcmpDelphi2009Win32", u"dcmpDelphi2010Win32",
    u"dcmpDelphiXEWin32",   u"dcmpDelphiXE2Win32",  u"dcmpDelphiXE3Win32",  u"dcmpDelphiXE4Win32",
    u"dcmpDelphiXE5Win32",  u"dcmpDelphiXE6Win32",  u"dcmpDelphiXE7Win32",  u"dcmpDelphiXE8Win32",
    u"dcmpDelphiXE9Win32",  u"dcmpDelphi10_1Win32", u"dcmpDelphi10_2Win32",
};

const std::array<const Char*, kCompilerVersionCount> kCompilerVersionCaptions = {
    u"Delphi 4",
    u"Delphi 5",
    u"Delphi 6",
    u"Delphi 7",
    u"Delphi 2005 Win32",
    u"Delphi 2005 .Net",
    u"Delphi 2006 Win32",
    u"Delphi 2006 .Net",
    u"Delphi 2007 Win32",
    u"Delphi 2007 .Net 2",
    u"Delphi 2009 Win32",
    u"Delphi 2010 Win32",
    u"Delphi XE Win32",
    u"Delphi XE2 Win32",
    u"Delphi XE3 Win32",
    u"Delphi XE4 Win32",
    u"Delphi XE5 Win32",
    u"Delphi XE6 Win32",
    u"Delphi XE7 Win32",
    u"Delphi XE8 Win32",
    u"Delphi 10 Seattle Win32",
    u"Delphi 10.1 Berlin Win32",
    u"Delphi 10.2 Tokyo Win32",
};

int IDEVersionOfCompilerVersion(int v) {
  if (v <= 3) return std::max(v, 0) + 1;
  if (v <= 5) return 7;
  if (v <= 7) return 8;
  if (v <= 9) return 9;
  return std::min(v, kCompilerVersionCount - 1);
}

int CompilerVersionOfName(StringView name) {
  for (int i = 0; i < kCompilerVersionCount; ++i) {
    if (SameText(name, kCompilerVersionNames[static_cast<std::size_t>(i)])) return i;
  }
  return -1;
}

namespace {

constexpr const Char* kProjectSection = u"Project";
constexpr const Char* kCompilerSection = u"Compiler";

// Split at ";", drop later duplicates (ignoring case, before trimming), then
// trim and drop empty entries.
std::vector<String> CleanPathList(StringView text) {
  std::vector<String> raw;
  for (const String& item : SplitList(text)) {
    const bool seen = std::any_of(raw.begin(), raw.end(), [&](const String& e) { return SameText(e, item); });
    if (!seen) raw.push_back(item);
  }
  std::vector<String> out;
  for (const String& item : raw) {
    String t = Trim(item);
    if (!t.empty()) out.push_back(std::move(t));
  }
  return out;
}

// Split at ";", trim, drop empty entries, then later duplicates (ignoring case).
std::vector<String> CleanAliasList(StringView text) {
  std::vector<String> out;
  for (const String& item : SplitList(text)) {
    String t = Trim(item);
    if (t.empty()) continue;
    const bool seen = std::any_of(out.begin(), out.end(), [&](const String& e) { return SameText(e, t); });
    if (!seen) out.push_back(std::move(t));
  }
  return out;
}

std::vector<String> PlainList(StringView text) {
  std::vector<String> out;
  for (const String& item : SplitList(text)) {
    if (!item.empty()) out.push_back(item);
  }
  return out;
}

}  // namespace

String ForwardSlashes(StringView name) {
  String r(name);
  std::replace(r.begin(), r.end(), u'\\', u'/');
  return r;
}

String JoinList(const std::vector<String>& items) {
  String r;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i) r.push_back(u';');
    r += items[i];
  }
  return r;
}

std::vector<String> SplitList(StringView text) {
  std::vector<String> out;
  if (text.empty()) return out;
  std::size_t start = 0;
  for (;;) {
    const std::size_t p = text.find(u';', start);
    if (p == StringView::npos) {
      out.emplace_back(text.substr(start));
      break;
    }
    out.emplace_back(text.substr(start, p - start));
    start = p + 1;
  }
  return out;
}

// ---- folder index ----------------------------------------------------------------

const TFolderIndex::Folder& TFolderIndex::Get(const String& folder) {
  auto it = folders_.find(folder);
  if (it != folders_.end()) return it->second;
  Folder f;
  f.entries = ListDirectory(folder);
  for (std::size_t i = 0; i < f.entries.size(); ++i) {
    f.exact.emplace(f.entries[i], i);
    f.folded.emplace(AnsiLowerCase(f.entries[i]), i);  // emplace keeps the first
  }
  return folders_.emplace(folder, std::move(f)).first->second;
}

String TFolderIndex::Find(const String& folder, const String& name) { return Find(folder, name, AnsiLowerCase(name)); }

String TFolderIndex::Find(const String& folder, const String& name, const String& folded) {
  const Folder& f = Get(folder);
  if (f.exact.count(name)) return name;
  auto it = f.folded.find(folded);
  return it == f.folded.end() ? String() : f.entries[it->second];
}

// ---- the project context -------------------------------------------------------------

TProjectContext::TProjectContext() : compiler_(std::make_unique<TCompilerContext>()) { Clear(); }

TProjectContext::~TProjectContext() = default;

void TProjectContext::Clear() {
  compiler_->Clear();
  excludedDirectories_.clear();
  excludedFiles_.clear();
  searchPath_.clear();
  SetUnitAliases(kDefaultUnitAliases);
  namespacePrefixes_.clear();
  SetRootFile(u"");
  defaultNamespace_.clear();
  ldpFile_.clear();
  folderIndex_.Clear();
}

void TProjectContext::Assign(const TPersistent& source) {
  const auto* other = dynamic_cast<const TProjectContext*>(&source);
  if (!other) {
    TPersistent::Assign(source);
    return;
  }
  if (other == this) return;
  compiler_->Assign(*other->compiler_);
  defaultNamespace_ = other->defaultNamespace_;
  excludedDirectories_ = other->excludedDirectories_;
  excludedFiles_ = other->excludedFiles_;
  namespacePrefixes_ = other->namespacePrefixes_;
  rootFile_ = other->rootFile_;
  rootDirectory_ = other->rootDirectory_;
  searchPath_ = other->searchPath_;
  aliases_ = other->aliases_;
  aliasIndex_ = other->aliasIndex_;
  folderIndex_.Clear();
}

void TProjectContext::SetDefaultNamespace(StringView value) { defaultNamespace_ = Trim(value); }

String TProjectContext::NamespacePrefixes() const { return JoinList(namespacePrefixes_); }
void TProjectContext::SetNamespacePrefixes(StringView value) { namespacePrefixes_ = CleanPathList(value); }

void TProjectContext::SetRootFile(StringView value) {
  rootFile_ = String(value);
  rootDirectory_ = rootFile_.empty() ? String() : ExtractFilePath(ExpandFileName(ForwardSlashes(rootFile_)));
}

String TProjectContext::SearchPath() const { return JoinList(searchPath_); }
void TProjectContext::SetSearchPath(StringView value) { searchPath_ = CleanPathList(value); }

String TProjectContext::UnitAliases() const { return JoinList(aliases_); }

void TProjectContext::SetUnitAliases(StringView value) {
  aliases_ = CleanAliasList(value);
  IndexAliases();
}

void TProjectContext::IndexAliases() {
  aliasIndex_.clear();
  for (const String& pair : aliases_) {
    const std::size_t eq = pair.find(u'=');
    if (eq == String::npos || eq == 0) continue;
    aliasIndex_.emplace(UpperCase(Trim(StringView(pair).substr(0, eq))), Trim(StringView(pair).substr(eq + 1)));
  }
}

void TProjectContext::SetExcludedDirectories(StringView value) { excludedDirectories_ = PlainList(value); }
void TProjectContext::SetExcludedFiles(StringView value) { excludedFiles_ = PlainList(value); }

String TProjectContext::ResolveAlias(const String& name) const {
  auto it = aliasIndex_.find(UpperCase(name));
  return it == aliasIndex_.end() || it->second.empty() ? name : it->second;
}

void TProjectContext::Prepare() {
  TDelphiIDEPathBuilder builder(
      std::make_shared<TRegPathVariableResolver>(IDEVersionOfCompilerVersion(compiler_->CompilerVersion()), String()));
  builder.AddPaths(ForwardSlashes(JoinList(searchPath_)), rootDirectory_);
  std::vector<String> folders;
  const TStringList& dirs = builder.Directories();
  for (int i = 0; i < dirs.Count(); ++i) folders.push_back(IncludeTrailingPathDelimiter(dirs[i]));
  searchPath_ = std::move(folders);
  for (String& prefix : namespacePrefixes_) {
    if (!prefix.ends_with(u'.')) prefix.push_back(u'.');
  }
  if (!defaultNamespace_.empty() && !defaultNamespace_.ends_with(u'.')) defaultNamespace_.push_back(u'.');
  folderIndex_.Clear();
}

std::optional<String> TProjectContext::FindFile(const String& fileName) const {
  const String name = ForwardSlashes(fileName);
  if (name.empty()) return std::nullopt;
  const auto tryIn = [&](const String& folder) { return ExistingFile(ExpandFileName(folder + name)); };
  if (name[0] == u'/') return tryIn(String());
  if (!rootDirectory_.empty()) {
    if (auto found = tryIn(rootDirectory_)) return found;
  }
  // A plain name in folders that are absolute and end in '/' (the prepared
  // search path, where most look-ups happen) needs no path arithmetic.
  const bool plain = name.find(u'/') == String::npos && name != u"." && name != u"..";
  const String folded = plain ? AnsiLowerCase(name) : String();
  for (const String& folder : searchPath_) {
    if (plain && folder.starts_with(u'/') && folder.ends_with(u'/')) {
      const String entry = folderIndex_.Find(folder, name, folded);
      if (!entry.empty() && FileExists(folder + entry)) return folder + entry;
    } else if (auto found = tryIn(IncludeTrailingPathDelimiter(folder))) {
      return found;
    }
  }
  return std::nullopt;
}

std::optional<String> TProjectContext::ExistingFile(const String& fullPath) const {
  const String dir = ExtractFilePath(fullPath);
  const String name = ExtractFileName(fullPath);
  if (name.empty()) return std::nullopt;
  String entry = folderIndex_.Find(dir, name);
  if (entry.empty()) {
    // The folder itself may be written in another case.
    const String trueDir = TrueCasePath(ExcludeTrailingPathDelimiter(dir));
    const String folder = IncludeTrailingPathDelimiter(trueDir);
    if (folder == dir) return std::nullopt;
    entry = folderIndex_.Find(folder, name);
    if (entry.empty() || !FileExists(folder + entry)) return std::nullopt;
    return folder + entry;
  }
  if (!FileExists(dir + entry)) return std::nullopt;
  return dir + entry;
}

String TProjectContext::TrueCasePath(const String& fullPath) const {
  if (fullPath.empty() || fullPath[0] != u'/') return fullPath;
  String result = u"/";
  std::size_t start = 1;
  while (start <= fullPath.size()) {
    std::size_t end = fullPath.find(u'/', start);
    if (end == String::npos) end = fullPath.size();
    const String part = fullPath.substr(start, end - start);
    if (!part.empty()) {
      const String entry = folderIndex_.Find(result, part);
      if (entry.empty()) return result + fullPath.substr(start);
      result += entry;
    }
    if (end < fullPath.size()) result.push_back(u'/');
    start = end + 1;
  }
  return result;
}

std::optional<TProjectContext::TUnitFile> TProjectContext::FindUnitFile(const String& unitName) const {
  const auto tryName = [&](const String& prefix) -> std::optional<TUnitFile> {
    for (const Char* ext : {u".pas", u".pp"}) {
      if (auto path = FindFile(prefix + unitName + ext)) return TUnitFile{prefix, *path};
    }
    return std::nullopt;
  };
  if (auto found = tryName(String())) return found;
  if (compiler_->CompilerVersion() > kDelphi7Version) {
    for (const String& prefix : namespacePrefixes_) {
      if (auto found = tryName(prefix)) return found;
    }
  }
  if (!defaultNamespace_.empty()) return tryName(defaultNamespace_);
  return std::nullopt;
}

// ---- the project file -----------------------------------------------------------------

void TProjectContext::LoadFromFile(const String& fileName) {
  TIniStore store(fileName);
  const auto read = [&](const Char* section, const Char* key, auto&& apply) {
    if (store.ValueExists(section, key)) apply(store.ReadString(section, key, String()));
  };
  read(kProjectSection, u"DefaultNamespace", [&](const String& v) { SetDefaultNamespace(v); });
  read(kProjectSection, u"LDPFile", [&](const String& v) { SetLDPFile(v); });
  read(kProjectSection, u"NamespacePrefixes", [&](const String& v) { SetNamespacePrefixes(v); });
  read(kProjectSection, u"RootFile", [&](const String& v) { SetRootFile(v); });
  read(kProjectSection, u"SearchPath", [&](const String& v) { SetSearchPath(v); });
  read(kProjectSection, u"UnitAliases", [&](const String& v) { SetUnitAliases(v); });
  read(kCompilerSection, u"CompilerSwitches", [&](const String& v) { compiler_->SetCompilerSwitches(v); });
  read(kCompilerSection, u"CompilerVersion", [&](const String& v) {
    const int version = CompilerVersionOfName(Trim(v));
    if (version >= 0) compiler_->SetCompilerVersion(version);
  });
  read(kCompilerSection, u"Defines", [&](const String& v) { compiler_->SetDefines(v); });
  read(kCompilerSection, u"IfExpressions", [&](const String& v) { compiler_->SetIfExpressions(v); });
}

void TProjectContext::SaveToFile(const String& fileName) const {
  // Over the file as it is: sections of other tools stay.
  TIniStore store(fileName);
  store.WriteString(kProjectSection, u"DefaultNamespace", defaultNamespace_);
  store.WriteString(kProjectSection, u"LDPFile", ldpFile_);
  store.WriteString(kProjectSection, u"NamespacePrefixes", NamespacePrefixes());
  store.WriteString(kProjectSection, u"RootFile", rootFile_);
  store.WriteString(kProjectSection, u"SearchPath", SearchPath());
  store.WriteString(kProjectSection, u"UnitAliases", UnitAliases());
  store.WriteString(kCompilerSection, u"CompilerSwitches", compiler_->CompilerSwitches());
  store.WriteString(kCompilerSection, u"CompilerVersion",
                    kCompilerVersionNames[static_cast<std::size_t>(compiler_->CompilerVersion())]);
  store.WriteString(kCompilerSection, u"Defines", compiler_->Defines());
  store.WriteString(kCompilerSection, u"IfExpressions", compiler_->IfExpressions());
  store.UpdateFile();
}

}  // namespace qor
