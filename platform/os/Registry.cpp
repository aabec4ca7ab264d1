/*
 * Serves registry calls from one file per root key and keeps the parsed trees in memory. A
 * TRegistry call resolves its key to a list of names and runs a lambda on the tree through
 * ReadRoot or ModifyRoot. Both lock the root's state and call Refresh, which parses again only
 * when the file looks different. ModifyRoot also holds a lock file from before the refresh until
 * Save has written the new content. A TRegistryTransaction holds both locks itself, so changes
 * inside it only mark the tree dirty and Commit writes them together.
 */
#include "platform/os/Registry.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/os/KnownFolders.h"
#include "platform/os/RegistryFile.h"
#include "platform/rtl/system/Files.h"
#include "platform/rtl/system/SysUtils.h"

namespace qor {

using regfile::Key;
using regfile::Value;

// One root file as this process sees it: the parsed tree of the file last
// looked at, and the state of a transaction on it.
struct RegistryRootState {
  explicit RegistryRootState(String path) : file(std::move(path)) {}
  const String file;  // empty: no file (an empty, read-only root)
  // Recursive because a transaction holds it until it ends, while TRegistry calls on the same
  // thread lock it again through ReadRoot and ModifyRoot. The transaction must therefore also end
  // on the thread that began it.
  std::recursive_mutex mutex;

  bool valid = false;  // tree (or error) describe the file identified by fd and st
  // With valid set, the state is one of three: a parsed tree, an empty tree with missing set, or
  // no tree and the error text of a damaged file.
  bool missing = false;
  int fd = -1;  // the parsed file, kept open so that its inode cannot be reused
  struct stat st {};
  std::unique_ptr<Key> tree;
  String error;  // the parsed file is damaged

  // 0 outside a transaction, 1 inside the outermost one, and one more for each nested one.
  int txDepth = 0;
  int lockFd = -1;     // the transaction's file lock
  String lockError;    // why a transaction holds no lock
  bool dirty = false;  // the transaction changed the tree
};

namespace {

// A change that could not be written; TRegistry turns it into the
// platform's message for the operation, with the reason when there is one.
struct WriteFailure {
  String reason;
};

[[noreturn]] void RaiseUnreadable(const String& file, const String& reason) {
  throw ERegistryException(Format(u"Registry file %s cannot be read: %s", {file, reason}));
}

// ---- the states, one per root file ------------------------------------------

std::atomic<std::uint64_t> g_fileWrites{0};

std::mutex g_statesMutex;
std::map<String, std::unique_ptr<RegistryRootState>> g_states;

// Forgets the parsed view, so that the next Refresh looks at the file again; the transaction
// fields stay as they are. Callers hold s.mutex, and Key pointers taken from the tree dangle
// afterwards.
void Invalidate(RegistryRootState& s) {
  if (s.fd >= 0) ::close(s.fd);
  s.fd = -1;
  s.valid = false;
  s.missing = false;
  s.tree.reset();
  s.error.clear();
}

// The state of a root file. States live as long as the process (callers keep
// references); the files of idle states beyond a few are closed, so that a
// process that looks at many roots (tests do) does not keep them all open.
RegistryRootState& StateFor(const String& file) {
  std::lock_guard<std::mutex> guard(g_statesMutex);
  auto [it, inserted] = g_states.try_emplace(file);
  if (inserted) {
    it->second = std::make_unique<RegistryRootState>(file);
    constexpr size_t kKeepOpen = 8;
    // The sweep runs only when a new state is added: the ninth root file closes the files of the
    // idle ones among the other eight.
    if (g_states.size() > kKeepOpen) {
      for (auto& [path, state] : g_states) {
        if (state.get() == it->second.get() || state->fd < 0) continue;
        // Waiting here would stall every other lookup, as g_statesMutex is held, so a state busy
        // on another thread is passed over. The try also succeeds on a mutex this thread already
        // holds, which is why txDepth is tested too: a transaction must keep its tree.
        std::unique_lock<std::recursive_mutex> lock(state->mutex, std::try_to_lock);
        if (lock.owns_lock() && state->txDepth == 0) Invalidate(*state);
      }
    }
  }
  return *it->second;
}

// A replaced file shows up as another inode, an in-place edit as another size or time. The change
// time also catches an edit after which the modification time was set back.
bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
         a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec &&
         a.st_ctim.tv_sec == b.st_ctim.tv_sec && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

void SetMissing(RegistryRootState& s) {
  Invalidate(s);
  // An empty tree rather than none, since ReadRoot and ModifyRoot dereference s.tree without a
  // test.
  s.tree = std::make_unique<Key>();
  s.missing = true;
  s.valid = true;
}

// Parses the file now at the path.
void Load(RegistryRootState& s, const std::string& native) {
  Invalidate(s);
  // O_NONBLOCK: a FIFO put in the file's place must not hang the reader.
  int fd = ::open(native.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) {
    int error = errno;
    // ENOTDIR means that a part of the path is not a folder, so there can be no file there either;
    // both count as an empty root, not as an error.
    if (error == ENOENT || error == ENOTDIR) return SetMissing(s);
    RaiseUnreadable(s.file, SysErrorMessage(error));
  }
  struct stat st;
  if (::fstat(fd, &st) != 0) {
    int error = errno;
    ::close(fd);
    RaiseUnreadable(s.file, SysErrorMessage(error));
  }
  if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    RaiseUnreadable(s.file, u"Not a regular file");
  }
  if (static_cast<unsigned long long>(st.st_size) > regfile::kMaxFileBytes) {
    ::close(fd);
    RaiseUnreadable(s.file, u"The file is larger than 16 MiB");
  }
  std::string bytes;
  bytes.resize(static_cast<size_t>(st.st_size));
  size_t done = 0;
  // Reads until read answers 0, never trusting st_size alone. A file of 100 bytes fills the buffer
  // at once, the buffer grows to 4196, the next read answers 0 and the resize below cuts it back
  // to 100. Growing before the read also means that read is never asked for 0 bytes, whose answer
  // would look like the end of the file.
  for (;;) {
    if (done == bytes.size()) {
      // The file may have grown since fstat (an in-place edit): read on, bounded.
      if (bytes.size() > regfile::kMaxFileBytes) {
        ::close(fd);
        RaiseUnreadable(s.file, u"The file is larger than 16 MiB");
      }
      bytes.resize(bytes.size() + 4096);
    }
    ssize_t r = ::read(fd, bytes.data() + done, bytes.size() - done);
    if (r < 0) {
      if (errno == EINTR) continue;
      int error = errno;
      ::close(fd);
      RaiseUnreadable(s.file, SysErrorMessage(error));
    }
    if (r == 0) break;
    done += static_cast<size_t>(r);
  }
  bytes.resize(done);
  // What was read belongs to the file as it is now (an in-place edit while
  // reading changes the times, and the next call reads it again).
  ::fstat(fd, &st);
  s.fd = fd;
  s.st = st;
  // Set before parsing, so that a damaged file is remembered along with its identity: Refresh then
  // raises the saved error again without reading the file until it changes.
  s.valid = true;
  try {
    s.tree = regfile::Parse(bytes, s.file);
  } catch (const ERegistryException& e) {
    s.error = e.Message();
    throw;
  }
}

// Brings the state up to date with the file (a transaction keeps its view).
void Refresh(RegistryRootState& s) {
  // The caller holds s.mutex. On a normal return s.tree is set; a file that cannot be read or
  // parsed raises ERegistryException instead.
  if (s.txDepth > 0 && s.valid) return;
  if (s.file.empty()) {
    if (!s.valid) SetMissing(s);
    return;
  }
  const std::string native = ToUtf8(s.file);
  struct stat st;
  if (::stat(native.c_str(), &st) != 0) {
    int error = errno;
    if (error == ENOENT || error == ENOTDIR) {
      // A root that was missing before keeps its empty tree; the tree of a file deleted since is
      // dropped here.
      if (!(s.valid && s.missing)) SetMissing(s);
      return;
    }
    // The old tree goes before the error is raised, so no later call answers from content that can
    // no longer be checked.
    Invalidate(s);
    RaiseUnreadable(s.file, SysErrorMessage(error));
  }
  if (s.valid && !s.missing && SameFile(st, s.st)) {
    if (!s.error.empty()) throw ERegistryException(s.error);
    return;
  }
  Load(s, native);
}

// The exclusive lock on "<file>.lock", waited for at most 10 s.
class FileLock {
 public:
  explicit FileLock(const String& file) {
    // A folder that cannot be made fails the lock file's open below.
    static_cast<void>(ForceDirectories(ExtractFileDir(file)));
    // The lock lives on a file of its own because Save puts a new file at the registry path: a
    // lock on the old file's inode would not stop a program that opens the new one.
    const String lockFile = file + u".lock";
    const std::string native = ToUtf8(lockFile);
    // flock needs no write access, so an existing lock file of another
    // account is usable read-only.
    fd_ = ::open(native.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY, 0666);
    if (fd_ < 0) {
      throw WriteFailure{Format(u"Registry file %s cannot be locked: %s", {file, SysErrorMessage(errno)})};
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The pause doubles from 100 microseconds (200, 400, 800, 1600, 3200) to 6400 and then stays
    // there, being no longer below 5 ms. A short wait ends quickly and a long one costs little CPU
    // time.
    auto pause = std::chrono::microseconds(100);
    for (;;) {
      // Non-blocking, so that the loop can watch the deadline; a plain flock could wait without
      // limit.
      if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) return;
      int error = errno;
      if (error == EINTR) continue;
      if (error != EWOULDBLOCK) {
        // The destructor does not run for an object whose constructor throws, so the descriptor is
        // closed by hand.
        Close();
        throw WriteFailure{Format(u"Registry file %s cannot be locked: %s", {file, SysErrorMessage(error)})};
      }
      if (std::chrono::steady_clock::now() >= deadline) {
        Close();
        throw WriteFailure{Format(u"Registry file %s is locked by another program", {file})};
      }
      std::this_thread::sleep_for(pause);
      if (pause < std::chrono::milliseconds(5)) pause *= 2;
    }
  }
  ~FileLock() { Close(); }
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  // Hands the descriptor, and with it the lock, to the caller, who must close it; the destructor
  // then finds -1 and does nothing.
  int Release() {
    int fd = fd_;
    fd_ = -1;
    return fd;
  }

 private:
  void Close() {
    if (fd_ >= 0) ::close(fd_);  // closing releases the lock
    fd_ = -1;
  }
  int fd_ = -1;
};

// Writes the tree (the caller holds the file lock) and remembers the new
// file as the parsed one. The write removes the temporaries that writers
// killed before their rename left behind.
void Save(RegistryRootState& s) {
  const std::string bytes = regfile::Serialize(*s.tree);
  // Checked before anything is written, so the file on disk keeps its old content.
  if (bytes.size() > regfile::kMaxFileBytes) {
    throw WriteFailure{Format(u"Registry file %s would grow beyond 16 MiB", {s.file})};
  }
  try {
    WriteFileAtomic(s.file, bytes);
  } catch (const Exception& e) {
    throw WriteFailure{e.Message()};
  }
  g_fileWrites.fetch_add(1, std::memory_order_relaxed);
  // The tree is moved out first because Invalidate would destroy it. It returns to the state only
  // once the new file is open and its identity is known; otherwise the state stays invalid and the
  // file is parsed again.
  std::unique_ptr<Key> tree = std::move(s.tree);
  Invalidate(s);
  int fd = ::open(ToUtf8(s.file).c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return;  // parsed again on the next call
  if (::fstat(fd, &s.st) != 0) {
    ::close(fd);
    return;
  }
  s.fd = fd;
  s.tree = std::move(tree);
  s.valid = true;
}

RegistryRootState& StateOf(TRootKey root) { return StateFor(RegistryRootFile(root)); }

// Runs f on the root's current tree.
template <class F>
auto ReadRoot(TRootKey root, F&& f) {
  RegistryRootState& s = StateOf(root);
  std::lock_guard<std::recursive_mutex> guard(s.mutex);
  Refresh(s);
  // The answer is returned by value. A lambda must not let Key or Value pointers out, since the
  // tree may be replaced as soon as the mutex is free.
  return f(*s.tree);
}

// Applies a change under the file lock to the file's current content. f
// answers whether it changed the tree; it raises WriteFailure before changing
// anything when the change is not allowed.
template <class F>
void ModifyRoot(TRootKey root, F&& f) {
  RegistryRootState& s = StateOf(root);
  std::lock_guard<std::recursive_mutex> guard(s.mutex);
  // A root without a file has nowhere to store a change; the failure carries no reason, so the
  // caller's message stands alone.
  if (s.file.empty()) throw WriteFailure{};
  if (s.txDepth > 0) {
    // The transaction took the file lock or noted why it could not. Without the lock every change
    // is refused, though reading still works.
    if (s.lockFd < 0) throw WriteFailure{s.lockError};
    Refresh(s);
    if (f(*s.tree)) s.dirty = true;
    return;
  }
  // The lock comes before the refresh. When two processes each add a value, the second waits here,
  // then parses the file that already holds the first one's value and adds its own; refreshed
  // before the lock, it could write back a tree without that value.
  FileLock lock(s.file);
  Refresh(s);
  try {
    if (f(*s.tree)) Save(s);
  } catch (...) {
    // The tree may hold a change that never reached the file, so it is dropped whatever the error,
    // and the next call reads the file again.
    Invalidate(s);
    throw;
  }
}

String WithReason(String message, const WriteFailure& failure) {
  // With a reason the message has two lines: the failed operation, then the cause.
  if (!failure.reason.empty()) message += u"\r\n" + failure.reason;
  return message;
}

bool ValidKeyPath(const std::vector<String>& names) {
  // An empty list, the root itself, is valid.
  if (names.size() > regfile::kMaxDepth) return false;
  for (const String& name : names) {
    if (name.size() > regfile::kMaxKeyNameLength) return false;
  }
  return true;
}

// Creates the path's missing keys; true when any was created.
bool EnsurePath(Key& root, const std::vector<String>& names) {
  Key* key = &root;
  bool created = false;
  for (const String& name : names) {
    Key* next = key->FindKey(name);
    if (!next) {
      next = &key->EnsureKey(name);
      created = true;
    }
    key = next;
  }
  return created;
}

}  // namespace

// ---- roots -------------------------------------------------------------------

String RegistryRootFile(TRootKey root) {
  if (root == TRootKey::CurrentUser) {
    String dir = GetRoamingAppDataFolder();
    // An empty path is not an error: the root then reads as empty and refuses changes.
    if (dir.empty()) return String();
    return dir + u"/Qor/registry/HKCU.qreg";
  }
  String dir = GetEnvironmentVariable(u"QOR_MACHINE_REGISTRY_DIR");
  // A relative folder is ignored, as its meaning would depend on the current directory.
  if (dir.empty() || dir[0] != u'/') return String();
  while (dir.size() > 1 && dir.back() == u'/') dir.pop_back();
  // The value "/srv/reg//" gives "/srv/reg/HKLM.qreg" and "/" gives "/HKLM.qreg". States are keyed
  // by path, so spellings that differ only in trailing slashes share one state.
  return (dir == u"/" ? String() : dir) + u"/HKLM.qreg";
}

std::uint64_t RegistryFileWrites() { return g_fileWrites.load(std::memory_order_relaxed); }

void FlushRegistryCache() {
  std::lock_guard<std::mutex> guard(g_statesMutex);
  for (auto& [path, state] : g_states) {
    // Roots in a transaction, or in use on another thread, keep their tree; nothing unsaved is
    // lost.
    std::unique_lock<std::recursive_mutex> lock(state->mutex, std::try_to_lock);
    if (lock.owns_lock() && state->txDepth == 0) Invalidate(*state);
  }
}

// ---- transactions ------------------------------------------------------------

TRegistryTransaction::TRegistryTransaction(TRootKey root, bool forWriting) : state_(&StateOf(root)) {
  RegistryRootState& s = *state_;
  // Locked by hand since it stays locked after the constructor; End, or a nested object's
  // destructor, unlocks it. Until then other threads wait for this root.
  s.mutex.lock();
  // Only the thread that owns the outer transaction can get past the mutex with txDepth above 0.
  // The nested object shares the outer one's tree and file lock, whatever its own forWriting says.
  if (s.txDepth > 0) {
    ++s.txDepth;
    nested_ = true;
    return;
  }
  try {
    s.lockError.clear();
    if (!forWriting) {
      s.lockError = u"The registry is open for reading only";
    } else if (!s.file.empty()) {
      try {
        FileLock lock(s.file);
        s.lockFd = lock.Release();
      } catch (const WriteFailure& failure) {
        // A lock that cannot be had does not fail the constructor: Writable answers false and
        // ModifyRoot reports this text when a change is tried.
        s.lockError = failure.reason;
      }
    }
    // Runs after the file lock is taken, so that the tree is current, and before txDepth is set,
    // because inside a transaction Refresh would keep an outdated tree.
    Refresh(s);
  } catch (...) {
    // No destructor follows a throwing constructor, so the file lock and the mutex are given back
    // here.
    if (s.lockFd >= 0) ::close(s.lockFd);
    s.lockFd = -1;
    s.mutex.unlock();
    throw;
  }
  s.txDepth = 1;
  s.dirty = false;
}

TRegistryTransaction::~TRegistryTransaction() {
  if (nested_) {
    // Changes made under a nested transaction stay in the tree, and the outermost one decides
    // whether they are written.
    --state_->txDepth;
    state_->mutex.unlock();
    return;
  }
  // Without a Commit the changes are dropped.
  if (!ended_) End(false);
}

bool TRegistryTransaction::Writable() const { return !state_->file.empty() && state_->lockFd >= 0; }

void TRegistryTransaction::Commit() {
  // A nested Commit writes nothing. For the outermost one, Commit ends the transaction and frees
  // both locks at once rather than in the destructor.
  if (nested_ || ended_) return;
  RegistryRootState& s = *state_;
  if (s.dirty) {
    try {
      Save(s);
    } catch (const WriteFailure& failure) {
      // End runs before the throw and sets ended_, so the destructor does not unlock the mutex a
      // second time.
      End(false);
      throw ERegistryException(failure.reason.empty() ? u"Failed to write the registry" : failure.reason);
    } catch (...) {
      End(false);
      throw;
    }
  }
  End(true);
}

void TRegistryTransaction::End(bool keepChanges) {
  RegistryRootState& s = *state_;
  ended_ = true;
  // The tree differs from the file here, so it is thrown away and the next Refresh parses the
  // file.
  if (!keepChanges && s.dirty) Invalidate(s);
  s.dirty = false;
  s.txDepth = 0;
  if (s.lockFd >= 0) ::close(s.lockFd);
  s.lockFd = -1;
  s.lockError.clear();
  // Comes last, because the mutex guards the fields reset above.
  s.mutex.unlock();
}

// ---- TRegistry -------------------------------------------------------------------

TRegistry::TRegistry(TRootKey root, bool readOnly) : root_(root), readOnly_(readOnly) {}

TRegistry::~TRegistry() = default;

void TRegistry::SetRootKey(TRootKey root) {
  // The open path belongs to the old root and would name some other key under the new one.
  CloseKey();
  root_ = root;
}

String TRegistry::Resolve(const String& key) const {
  // A leading backslash means a path from the root, whatever key is open. With Software\Qor open,
  // "View" means Software\Qor\View, while "\View" means View directly below the root.
  if (!key.empty() && key[0] == u'\\') return regfile::JoinPath(regfile::SplitPath(key));
  if (open_ && !currentPath_.empty()) return regfile::JoinPath(regfile::SplitPath(currentPath_ + u"\\" + key));
  return regfile::JoinPath(regfile::SplitPath(key));
}

// A key change is refused by a read-only registry, and by a key opened
// read-only when the path is relative to it.
bool TRegistry::KeyWriteBlocked(const String& key) const {
  if (readOnly_) return true;
  // With a key opened read-only, "Sub" is refused but "\Other\Sub" is allowed.
  return keyReadOnly_ && open_ && !(!key.empty() && key[0] == u'\\');
}

bool TRegistry::OpenKey(const String& key, bool canCreate) {
  const String path = Resolve(key);
  const std::vector<String> names = regfile::SplitPath(path);
  // Looking first without the file lock means that opening an existing key never waits for other
  // writers. A file that cannot be read raises an exception rather than answering false.
  bool exists = ReadRoot(root_, [&](Key& root) { return regfile::FindPath(root, names) != nullptr; });
  if (!exists) {
    if (!canCreate || KeyWriteBlocked(key) || !ValidKeyPath(names)) return false;
    try {
      ModifyRoot(root_, [&](Key& root) { return EnsurePath(root, names); });
    } catch (const WriteFailure&) {
      return false;
    }
  }
  // Changed only once the key is known to exist, so a failed call leaves the previously open key
  // in place.
  open_ = true;
  keyReadOnly_ = false;
  currentPath_ = path;
  return true;
}

bool TRegistry::OpenKeyReadOnly(const String& key) {
  const String path = Resolve(key);
  const std::vector<String> names = regfile::SplitPath(path);
  if (!ReadRoot(root_, [&](Key& root) { return regfile::FindPath(root, names) != nullptr; })) return false;
  open_ = true;
  keyReadOnly_ = true;
  currentPath_ = path;
  return true;
}

void TRegistry::CloseKey() {
  open_ = false;
  keyReadOnly_ = false;
  currentPath_.clear();
}

bool TRegistry::KeyExists(const String& key) const {
  const std::vector<String> names = regfile::SplitPath(Resolve(key));
  return ReadRoot(root_, [&](Key& root) { return regfile::FindPath(root, names) != nullptr; });
}

bool TRegistry::CreateKey(const String& key) {
  const String failed = Format(u"Failed to create key %s", {key});
  const std::vector<String> names = regfile::SplitPath(Resolve(key));
  if (KeyWriteBlocked(key) || !ValidKeyPath(names)) throw ERegistryException(failed);
  // An existing key counts as success and needs no file lock. The open key does not change.
  if (ReadRoot(root_, [&](Key& root) { return regfile::FindPath(root, names) != nullptr; })) return true;
  try {
    ModifyRoot(root_, [&](Key& root) { return EnsurePath(root, names); });
  } catch (const WriteFailure& failure) {
    throw ERegistryException(WithReason(failed, failure));
  }
  return true;
}

bool TRegistry::DeleteKey(const String& key) {
  std::vector<String> names = regfile::SplitPath(Resolve(key));
  // An empty list is the root itself, which cannot be deleted.
  if (names.empty() || KeyWriteBlocked(key)) return false;
  if (!ReadRoot(root_, [&](Key& root) { return regfile::FindPath(root, names) != nullptr; })) return false;
  const String last = names.back();
  names.pop_back();
  bool deleted = false;
  try {
    ModifyRoot(root_, [&](Key& root) {
      Key* parent = regfile::FindPath(root, names);
      // Looked up again under the lock, since another process may have removed the key after the
      // check above.
      deleted = parent && parent->RemoveKey(last);
      return deleted;
    });
  } catch (const WriteFailure&) {
    // The variable deleted may already be true when Save fails, so the answer here is a plain
    // false.
    return false;
  }
  return deleted;
}

bool TRegistry::CopyKey(const String& source, const String& target) {
  const std::vector<String> from = regfile::SplitPath(Resolve(source));
  std::vector<String> to = regfile::SplitPath(Resolve(target));
  if (to.empty()) return false;
  if (!ReadRoot(root_, [&](Key& root) { return regfile::FindPath(root, from) != nullptr; })) return false;
  const String failed = Format(u"Failed to create key %s", {target});
  if (KeyWriteBlocked(target) || !ValidKeyPath(to)) throw ERegistryException(failed);
  bool copied = false;
  try {
    ModifyRoot(root_, [&](Key& root) {
      Key* tree = regfile::FindPath(root, from);
      if (!tree) return false;
      // Tested before the tree is touched, because a failure inside a transaction does not undo
      // earlier changes. A target of 3 names and a Height of 2 needs a kMaxDepth of at least 5.
      if (to.size() + tree->Height() > regfile::kMaxDepth) throw WriteFailure{};
      // Cloned before the target's parents are made, so a copy into the source's own subtree, such
      // as A to A\B, holds A as it was and not the copy itself.
      std::unique_ptr<Key> copy = tree->Clone();
      copy->SetName(to.back());
      std::vector<String> parentPath(to.begin(), to.end() - 1);
      EnsurePath(root, parentPath);
      // EnsurePath has just made every parent, so FindPath finds one.
      regfile::FindPath(root, parentPath)->PutKey(std::move(copy));
      copied = true;
      return true;
    });
  } catch (const WriteFailure& failure) {
    throw ERegistryException(WithReason(failed, failure));
  }
  return copied;
}

void TRegistry::GetKeyNames(TStrings& names) const {
  names.Clear();
  const std::vector<String> path = regfile::SplitPath(currentPath_);
  ReadRoot(root_, [&](Key& root) {
    // The path is looked up on each call; a key deleted since it was opened gives an empty list.
    if (Key* key = regfile::FindPath(root, path)) {
      for (const auto& entry : key->Keys()) names.Add(entry.second->Name());
    }
    return 0;
  });
}

void TRegistry::GetValueNames(TStrings& names) const {
  names.Clear();
  const std::vector<String> path = regfile::SplitPath(currentPath_);
  ReadRoot(root_, [&](Key& root) {
    if (Key* key = regfile::FindPath(root, path)) {
      for (const Value& value : key->Values()) names.Add(value.name);
    }
    return 0;
  });
}

bool TRegistry::HasSubKeys() const {
  const std::vector<String> path = regfile::SplitPath(currentPath_);
  return ReadRoot(root_, [&](Key& root) {
    Key* key = regfile::FindPath(root, path);
    return key && !key->Keys().empty();
  });
}

bool TRegistry::ValueExists(const String& name) const {
  TRegDataInfo info;
  return GetDataInfo(name, info);
}

TRegDataType TRegistry::GetDataType(const String& name) const {
  TRegDataInfo info;
  GetDataInfo(name, info);
  // For a missing value this is the default that GetDataInfo put into info, not an exception.
  return info.dataType;
}

bool TRegistry::GetDataInfo(const String& name, TRegDataInfo& info) const {
  info = TRegDataInfo();
  const std::vector<String> path = regfile::SplitPath(currentPath_);
  return ReadRoot(root_, [&](Key& root) {
    Key* key = regfile::FindPath(root, path);
    const Value* value = key ? key->FindValue(name) : nullptr;
    if (!value) return false;
    info.dataType = value->type;
    info.dataSize = value->DataSize();
    return true;
  });
}

bool TRegistry::DeleteValue(const String& name) {
  // Value names always refer to the open key, so unlike KeyWriteBlocked no path can get round its
  // read-only state.
  if (readOnly_ || keyReadOnly_ || !ValueExists(name)) return false;
  const std::vector<String> path = regfile::SplitPath(currentPath_);
  bool deleted = false;
  try {
    ModifyRoot(root_, [&](Key& root) {
      Key* key = regfile::FindPath(root, path);
      deleted = key && key->RemoveValue(name);
      return deleted;
    });
  } catch (const WriteFailure&) {
    return false;
  }
  return deleted;
}

String TRegistry::ReadString(const String& name) const {
  const std::vector<String> path = regfile::SplitPath(currentPath_);
  return ReadRoot(root_, [&](Key& root) {
    Key* key = regfile::FindPath(root, path);
    const Value* value = key ? key->FindValue(name) : nullptr;
    // A missing value reads as an empty string, whereas one of another type raises.
    if (!value) return String();
    if (value->type != TRegDataType::rdString && value->type != TRegDataType::rdExpandString) {
      throw ERegistryException(Format(u"Invalid data type for '%s'", {name}));
    }
    // Copied while the mutex is held; an expand string comes back as stored, with nothing
    // expanded.
    return value->text;
  });
}

int TRegistry::ReadInteger(const String& name) const {
  const std::vector<String> path = regfile::SplitPath(currentPath_);
  return ReadRoot(root_, [&](Key& root) {
    Key* key = regfile::FindPath(root, path);
    const Value* value = key ? key->FindValue(name) : nullptr;
    // Unlike the string and binary reads this raises, as any int answered could also be a stored
    // number.
    if (!value) throw ERegistryException(Format(u"Failed to get data for '%s'", {name}));
    if (value->type != TRegDataType::rdInteger) {
      throw ERegistryException(Format(u"Invalid data type for '%s'", {name}));
    }
    return static_cast<int>(value->integer);
  });
}

std::string TRegistry::ReadBinaryData(const String& name) const {
  const std::vector<String> path = regfile::SplitPath(currentPath_);
  return ReadRoot(root_, [&](Key& root) {
    Key* key = regfile::FindPath(root, path);
    const Value* value = key ? key->FindValue(name) : nullptr;
    if (!value) return std::string();
    if (value->type != TRegDataType::rdBinary) {
      throw ERegistryException(Format(u"Invalid data type for '%s'", {name}));
    }
    return value->bytes;
  });
}

void TRegistry::WriteValue(const String& name, TRegDataType type, const String& text, int integer,
                           std::string_view bytes) {
  const String failed = Format(u"Failed to set data for '%s'", {name});
  Value value;
  value.name = name;
  value.type = type;
  value.text = text;
  value.integer = integer;
  value.bytes = std::string(bytes);
  if (readOnly_ || keyReadOnly_ || name.size() > regfile::kMaxValueNameLength) throw ERegistryException(failed);
  // Size and name limits are tested before the file is looked at, so an oversized value never
  // waits for the lock.
  if (static_cast<size_t>(value.DataSize()) > regfile::kMaxValueBytes) {
    throw ERegistryException(WithReason(failed, WriteFailure{u"The value is larger than 1 MiB"}));
  }
  const std::vector<String> path = regfile::SplitPath(currentPath_);
  // Writing what the key already holds needs no lock and no new file.
  bool same = ReadRoot(root_, [&](Key& root) {
    Key* key = regfile::FindPath(root, path);
    const Value* old = key ? key->FindValue(name) : nullptr;
    return old && old->SameData(value);
  });
  if (same) return;
  try {
    ModifyRoot(root_, [&](Key& root) {
      Key* key = regfile::FindPath(root, path);
      // Writing a value does not bring a deleted key back.
      if (!key) throw WriteFailure{};  // deleted since it was opened
      const Value* old = key->FindValue(name);
      // Compared again under the lock, as another process may have stored the same data meanwhile;
      // false then means that no file is written.
      if (old && old->SameData(value)) return false;
      key->PutValue(std::move(value));
      return true;
    });
  } catch (const WriteFailure& failure) {
    throw ERegistryException(WithReason(failed, failure));
  }
}

void TRegistry::WriteString(const String& name, const String& value) {
  WriteValue(name, TRegDataType::rdString, value, 0, {});
}

void TRegistry::WriteExpandString(const String& name, const String& value) {
  WriteValue(name, TRegDataType::rdExpandString, value, 0, {});
}

void TRegistry::WriteInteger(const String& name, int value) {
  WriteValue(name, TRegDataType::rdInteger, String(), value, {});
}

void TRegistry::WriteBinaryData(const String& name, std::string_view bytes) {
  // The view carries its length, so zero bytes inside the data are kept.
  WriteValue(name, TRegDataType::rdBinary, String(), 0, bytes);
}

}  // namespace qor
