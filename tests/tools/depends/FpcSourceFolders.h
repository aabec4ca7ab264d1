// The folders of the Free Pascal sources as the compiler for x86_64-linux
// reads them, and its predefined symbols: shared by the tests that analyse
// those sources.
#pragma once

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace qor::test::fpc {

namespace fs = std::filesystem;

inline std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

// The symbols fpc 3.2.2 defines for x86_64-linux ("fpc -va" lists them),
// with its macros (defined symbols too).
inline constexpr const char* kFpcDefines =
    "FPC_VERSION;FPC_RELEASE;FPC_PATCH;FPC_FULLVERSION;FPC_STACKALIGNMENT;LINUX;UNIX;HASUNIX;FPC_HAS_WINLIKERESOURCES;"
    "CONSOLE;FPC;VER3;VER3_2;VER3_2_2;FPC_HAS_OPERATOR_ENUMERATOR;"
    "FPC_HAS_CONSTREF;FPC_STATICRIPFIXED;FPC_VARIANTCOPY_FIXED;FPC_DYNARRAYCOPY_FIXED;FPC_HAS_MEMBAR;FPC_SETBASE_USED;"
    "FPC_HAS_FEATURE_SUPPORT;CPUATHLON64;FPUSSE64;FPC_ABI_DEFAULT;CPUX86_64;CPUAMD64;CPU64;CPUX64;CPUINT64;"
    "FPC_HAS_INTERNAL_ABS_LONG;FPC_HAS_INTERNAL_ABS_INT64;FPC_HAS_UNICODESTRING;FPC_RTTI_PACKSET1;FPC_HAS_CPSTRING;"
    "FPC_HAS_RIP_RELATIVE;FPC_HAS_CEXTENDED;FPC_HAS_RESSTRINITS;FPC_HAS_INTERNAL_ROX;FPC_HAS_INTERNAL_SAR;"
    "INTERNAL_BACKTRACE;STR_CONCAT_PROCS;REGCALL;ENDIAN_LITTLE;FPC_LITTLE_ENDIAN;CPUX86_HAS_CMOV;CPUX86_HAS_SSEUNIT;"
    "CPUX86_HAS_SSE2;FPC_HAS_TYPE_SINGLE;FPC_HAS_TYPE_DOUBLE;FPC_HAS_TYPE_EXTENDED;FPC_HAS_INTERNAL_BSF;"
    "FPC_HAS_INTERNAL_BSR;FPC_LINK_STATIC;FPC_HAS_INDIRECT_ENTRY_INFORMATION;FPC_WIDESTRING_EQUAL_UNICODESTRING;"
    "FPC_HAS_FEATURE_HEAP;FPC_HAS_FEATURE_INITFINAL;FPC_HAS_FEATURE_RTTI;FPC_HAS_FEATURE_CLASSES;"
    "FPC_HAS_FEATURE_EXCEPTIONS;FPC_HAS_FEATURE_EXITCODE;FPC_HAS_FEATURE_ANSISTRINGS;FPC_HAS_FEATURE_WIDESTRINGS;"
    "FPC_HAS_FEATURE_TEXTIO;FPC_HAS_FEATURE_CONSOLEIO;FPC_HAS_FEATURE_FILEIO;FPC_HAS_FEATURE_RANDOM;"
    "FPC_HAS_FEATURE_VARIANTS;FPC_HAS_FEATURE_OBJECTS;FPC_HAS_FEATURE_DYNARRAYS;FPC_HAS_FEATURE_THREADING;"
    "FPC_HAS_FEATURE_COMMANDARGS;FPC_HAS_FEATURE_PROCESSES;FPC_HAS_FEATURE_STACKCHECK;FPC_HAS_FEATURE_DYNLIBS;"
    "FPC_HAS_FEATURE_SOFTFPU;FPC_HAS_FEATURE_OBJECTIVEC1;FPC_HAS_FEATURE_RESOURCES;FPC_HAS_FEATURE_UNICODESTRINGS";

// Folders of other targets, and folders that hold no package source.
inline const std::set<std::string>& ForeignFolders() {
  static const std::set<std::string> names = {
      "win",        "win32",     "win64",       "wince",   "windows",   "win16",   "winnt",  "darwin",     "macos",
      "macosx",     "freebsd",   "netbsd",      "openbsd", "dragonfly", "solaris", "aix",    "haiku",      "beos",
      "amiga",      "morphos",   "aros",        "os2",     "emx",       "go32v2",  "msdos",  "watcom",     "nativent",
      "netware",    "netwlibc",  "wii",         "gba",     "nds",       "android", "ios",    "iphonesim",  "embedded",
      "symbian",    "atari",     "palmos",      "qnx",     "bsd",       "i386",    "i8086",  "arm",        "aarch64",
      "powerpc",    "powerpc64", "sparc",       "sparc64", "m68k",      "mips",    "mipsel", "avr",        "jvm",
      "java",       "wasm",      "wasm32",      "riscv32", "riscv64",   "xtensa",  "z80",    "sinclairql", "msxdos",
      "zxspectrum", "human68k",  "tests",       "test",    "examples",  "example", "demo",   "demos",      "freertos",
      "mac",        "macpas",    "unicodedata", "wasi",    "ps1",       "ultibo",  "objc",   "cocoaint",   "amicommon",
      "ppcgen",     "msx",       "linux-gnu"};
  return names;
}

// 0 linux, 1 unix, 2 x86_64, 3 x86, 4 a folder of no target, -1 another target's.
inline int FolderRank(const fs::path& relative) {
  int rank = 4;
  for (const fs::path& part : relative) {
    const std::string p = Lower(part.string());
    if (ForeignFolders().count(p)) return -1;
    if (p == "linux") rank = std::min(rank, 0);
    if (p == "unix") rank = std::min(rank, 1);
    if (p == "x86_64") rank = std::min(rank, 2);
    if (p == "x86") rank = std::min(rank, 3);
  }
  return rank;
}

// The source folder of an installed package (the folder of its compiled
// units below units/x86_64-linux).
inline fs::path PackageSourceRoot(const std::string& src, const std::string& package) {
  if (package == "rtl") return fs::path(src) / "rtl";
  // Two packages are installed under other names than their source folders.
  if (package == "libxml2") return fs::path(src) / "packages" / "libxml";
  if (package == "rsvg") return fs::path(src) / "packages" / "librsvg";
  return fs::path(src) / "packages" / package;
}

// The folders below root (root included) that are not another target's,
// Linux and Unix ones first, then in path order; as a ";"-joined list.
inline std::string RankedFolders(const fs::path& root) {
  std::vector<std::pair<int, std::string>> folders{{FolderRank(fs::path()), root.string()}};
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(root, ec); it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    if (ec) break;
    if (!it->is_directory()) continue;
    const int rank = FolderRank(fs::relative(it->path(), root));
    if (rank < 0) {
      it.disable_recursion_pending();
      continue;
    }
    folders.emplace_back(rank, it->path().string());
  }
  std::stable_sort(folders.begin(), folders.end());
  std::string list;
  for (const auto& folder : folders) list += folder.second + ";";
  return list;
}

}  // namespace qor::test::fpc
