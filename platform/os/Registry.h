// The registry store: the operating system's hierarchical settings database.
//
// Two roots, the current user's and the local machine's, each kept in one
// text file (the current user's under the roaming application-data folder,
// the machine's under $QOR_MACHINE_REGISTRY_DIR, read-only to the add-in
// unless that folder is writable). Key paths are '\'-separated names, not
// files; key and value names compare ignoring case and keep the case they
// were created with. Every change is written atomically (temporary file,
// then rename) under an exclusive file lock, and every read sees the file's
// current content, so several processes can share a root.
//
// TRegistry follows the platform's registry object: a current key opened by
// OpenKey (relative to the current key, or absolute when the path begins with
// '\'), typed values, and ERegistryException for type mismatches and failed
// writes. A missing root file is an empty root (the first start); a damaged
// or unreadable one is a clear error naming the file (ERegistryException
// "Registry file %s is damaged at line %d: ..."), raised by every operation
// on that root, and the file is never overwritten or silently reset.
//
// Files. The current user's root is <roaming app data>/Qor/registry/HKCU.qreg,
// the machine's $QOR_MACHINE_REGISTRY_DIR/HKLM.qreg (an absolute folder; when
// the variable is unset or relative the machine root is empty and read-only).
// A write takes an exclusive flock on "<file>.lock" beside the root file
// (the root file itself cannot carry the lock, since every write replaces it
// by a new file), re-reads the file, applies the change, writes a temporary
// file, flushes it and renames it over the root file; the temporaries that
// writers killed before their rename left beside the root file go first.
// Reads take no lock: the file is only ever replaced whole, so a reader sees
// the old or the new content, never a mixture, and needs no write access
// (the machine's folder may be read-only). Each process caches the parsed root and keeps the file
// it parsed open; the cache is used while the path still names that same
// file (device, inode, size, modification and change times). Holding the
// file open keeps its inode from being reused by a later replacement, so a
// write by another process is always seen by the next call.
//
// File format (UTF-8, one item per line, a UTF-8 byte-order mark allowed):
//   QorRegistry 2          the first line, exactly
//   # text                 a comment; empty lines are ignored too
//   [Software\Orvel\Qor]   a key by its full path (names joined by '\');
//                          "[]" is the root itself; parents need no line
//                          of their own
//   TYPE NAME=DATA         a value of the last key above; TYPE is sz,
//                          expand_sz, dword (signed decimal, 32 bits) or
//                          binary (two hexadecimal digits per byte); an
//                          empty NAME is the key's default value
//   QorRegistry end        the last line (only empty lines may follow): a
//                          file without it was cut short and is damaged
// Names and string data are text in which "%XX" stands for the character
// U+00XX and "%uXXXX" for one UTF-16 code unit; the writer uses them for '%',
// control characters, lone surrogates, '=' in value names and a blank at the
// end of a line, so a raw control character (below U+0020, or U+007F) in a
// key name, value name or string is damage. A line ending in CR LF is read
// as ending in LF. The writer lists every key, parents before children,
// subkeys ordered by name, values in creation order. Bounds (larger files are
// damaged, larger changes fail): key names 255 and value names 16383 code
// units, 512 nested keys, 1 MiB per value (as TRegDataInfo counts it), 8 MiB
// per line, 16 MiB per file.
//
// Earlier versions wrote "QorRegistry 1" as the first line and no end line.
// Such a file is read by the same rules, without the end line (so a cut at
// a line break goes unnoticed in it), and the first write replaces it by a
// file of the current format. The earlier versions refuse a file of the
// current format as damaged (they never overwrite it).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/rtl/classes/Classes.h"
#include "platform/rtl/system/Exceptions.h"
#include "platform/rtl/text/String.h"

namespace qor {

QOR_DECLARE_EXCEPTION(ERegistryException, Exception);

enum class TRootKey { CurrentUser, LocalMachine };

enum class TRegDataType { rdUnknown, rdString, rdExpandString, rdInteger, rdBinary };

struct TRegDataInfo {
  TRegDataType dataType = TRegDataType::rdUnknown;
  int dataSize = 0;  // bytes as the platform counts them (UTF-16 with terminator for strings)
};

// The file that holds a root (for messages, tools and tests); empty when the
// root has no file (the machine's without $QOR_MACHINE_REGISTRY_DIR, or the
// current user's without a home folder): such a root is empty and read-only.
String RegistryRootFile(TRootKey root);

// Drops this process's parsed roots, so that the next access parses the
// files again. Never needed for correct results (changed files are noticed
// anyway); it releases the cached files and lets tests read back what they
// wrote through the parser. Roots inside a transaction are kept.
void FlushRegistryCache();

// How many times this process has replaced a root file (for tests and
// measurements: a settings save is one write).
std::uint64_t RegistryFileWrites();

struct RegistryRootState;

// Groups the changes to one root into one write, and gives one consistent
// view of the root while it lives. The constructor takes the root's file
// lock and reads the file; until Commit, this thread's changes through any
// TRegistry on that root are applied in memory only, and Commit writes them
// at once (nothing when nothing changed). Destroyed without Commit, the
// changes are dropped. Other threads of the process wait for the root
// meanwhile, so keep transactions short, end them on the thread that began
// them, and never hold transactions on both roots in two threads at once.
// A nested transaction on the same root joins the outer one. When the lock
// cannot be taken because the root is read-only (no file, an unwritable
// folder), the transaction still gives its consistent view, and every write
// inside it fails as a write to a read-only root does. With forWriting
// false it only gives the view: it takes no lock (so other processes may
// go on writing the file meanwhile, unseen) and creates nothing, and every
// write inside it fails. A damaged file raises from the constructor; a
// failed Commit raises ERegistryException. Code that writes many values at
// once (a settings save) should use one: each write outside a transaction
// rewrites and flushes the whole file. A process forked while a transaction
// is open shares its lock until it execs or ends.
class TRegistryTransaction {
 public:
  explicit TRegistryTransaction(TRootKey root, bool forWriting = true);
  ~TRegistryTransaction();
  TRegistryTransaction(const TRegistryTransaction&) = delete;
  TRegistryTransaction& operator=(const TRegistryTransaction&) = delete;

  // Whether the file lock is held, so that writes can succeed.
  bool Writable() const;
  void Commit();

 private:
  void End(bool keepChanges);
  RegistryRootState* state_;
  bool nested_ = false;
  bool ended_ = false;
};

class TRegistry {
 public:
  // readOnly: OpenKey never creates and every write raises ERegistryException.
  explicit TRegistry(TRootKey root = TRootKey::CurrentUser, bool readOnly = false);
  ~TRegistry();
  TRegistry(const TRegistry&) = delete;
  TRegistry& operator=(const TRegistry&) = delete;

  TRootKey RootKey() const { return root_; }
  void SetRootKey(TRootKey root);  // closes the current key
  bool ReadOnly() const { return readOnly_; }

  // Opens a key (creating it and its parents when canCreate); false when it
  // does not exist and may not be created (or creating it failed).
  [[nodiscard]] bool OpenKey(const String& key, bool canCreate);
  // Opens an existing key for reading: writing its values then fails, as do
  // key changes given relative to it.
  [[nodiscard]] bool OpenKeyReadOnly(const String& key);
  void CloseKey();
  bool HasCurrentKey() const { return open_; }
  // The current key's path without a leading '\' ("" for the root).
  const String& CurrentPath() const { return currentPath_; }

  bool KeyExists(const String& key) const;
  // Creates the key and its parents (true when it exists afterwards); a
  // failure raises ERegistryException "Failed to create key %s".
  bool CreateKey(const String& key);
  // Deletes a key with all its subkeys and values; false when it does not
  // exist, is the root, or cannot be deleted.
  bool DeleteKey(const String& key);
  // Copies the tree below source (a key path) to target, replacing what
  // target holds; false when source does not exist or target is the root.
  // A failed write raises ERegistryException "Failed to create key %s".
  bool CopyKey(const String& source, const String& target);
  // Subkeys of the current key (ordered by name ignoring case) and its values
  // (in creation order); the list is cleared first.
  void GetKeyNames(TStrings& names) const;
  void GetValueNames(TStrings& names) const;
  bool HasSubKeys() const;

  bool ValueExists(const String& name) const;
  TRegDataType GetDataType(const String& name) const;
  bool GetDataInfo(const String& name, TRegDataInfo& info) const;
  bool DeleteValue(const String& name);

  // A missing value reads as "" for strings; a value of another type raises
  // ERegistryException "Invalid data type for '%s'". ReadString also reads
  // expandable strings (unexpanded).
  String ReadString(const String& name) const;
  // Writes replace a value of any type. A failed write (a read-only registry
  // or key, a key deleted meanwhile, a name or value beyond the bounds, an
  // unwritable file) raises ERegistryException "Failed to set data for '%s'",
  // followed by the system's reason on a new line when there is one. Writing
  // the value a key already holds changes no file.
  void WriteString(const String& name, const String& value);
  void WriteExpandString(const String& name, const String& value);
  // Missing: ERegistryException "Failed to get data for '%s'"; of another
  // type: "Invalid data type for '%s'".
  int ReadInteger(const String& name) const;
  void WriteInteger(const String& name, int value);
  bool ReadBool(const String& name) const { return ReadInteger(name) != 0; }
  void WriteBool(const String& name, bool value) { WriteInteger(name, value ? 1 : 0); }
  // A missing value reads as no bytes; another type raises "Invalid data type for '%s'".
  std::string ReadBinaryData(const String& name) const;
  void WriteBinaryData(const String& name, std::string_view bytes);

 private:
  String Resolve(const String& key) const;
  bool KeyWriteBlocked(const String& key) const;
  void WriteValue(const String& name, TRegDataType type, const String& text, int integer, std::string_view bytes);
  TRootKey root_;
  bool readOnly_;
  bool open_ = false;
  bool keyReadOnly_ = false;
  String currentPath_;
};

}  // namespace qor
