/*
 * Keeps the state of the simulated IDE: the open modules, the project group, the page in front,
 * and the registered notifiers, wizards and key bindings. To open a file, the host resolves its
 * name through files_, reads it, announces it to the IDE notifiers, wraps it in a module with its
 * editors and brings it to the front. Notifiers and key handlers run in the middle of these
 * operations and may close modules or shut the host down, which is why state is tested again after
 * such calls. Shutdown closes the modules first and the notifier lists after them.
 */
#include "host/core/Host.h"

#include <algorithm>

#include "host/core/Services.h"
#include "platform/os/MainLoop.h"
#include "platform/rtl/system/Exceptions.h"
#include "platform/rtl/system/Files.h"
#include "platform/rtl/system/SysUtils.h"

namespace qor::host {

namespace {

// Sizes available_, which is indexed by the kind's value. It counts up to Packages, so Packages
// has to stay the enumerator with the highest value.
constexpr int kServiceKinds = static_cast<int>(TOTAServiceKind::Packages) + 1;

bool HasExtension(const String& name, StringView extension) { return AnsiSameText(ExtractFileExt(name), extension); }

}  // namespace

// The host has to be held by a shared_ptr, because modules and services are given
// weak_from_this(). That yields nothing inside the constructor, so Services makes its object on
// the first call.
std::shared_ptr<THost> THost::Create(const String& rootFolder) { return std::shared_ptr<THost>(new THost(rootFolder)); }

THost::THost(const String& rootFolder)
    : files_(rootFolder),
      directory_(std::make_shared<TRegistrationDirectory>()),
      available_(kServiceKinds, true),
      ideNotifiers_(u"IDE notifiers", directory_),
      wizards_(u"wizards", directory_, TDropCall::Destroyed),
      keyboard_(directory_),
      environment_(std::make_shared<THostEnvironmentOptions>()),
      rootDirectory_(files_.Folder()) {
  SetRootMacro(u"BDS", rootDirectory_);
}

THost::~THost() { Shutdown(); }

// shuttingDown_ is set first, so that notifiers called while modules close cannot open or activate
// files. shutDown_ follows only after the modules are gone, so ServiceAvailable still answers for
// the services during that time. Every pass of the loop must remove a module, hence Forget when
// CloseModule refuses.
void THost::Shutdown() {
  if (shutDown_ || shuttingDown_) return;
  shuttingDown_ = true;
  while (!modules_.empty()) {
    const auto module = modules_.back();
    if (!CloseModule(module, true)) Forget(module);  // a module that was closing already
  }
  if (group_) {
    group_->CloseDown();
    group_.reset();
  }
  shutDown_ = true;
  ideNotifiers_.Close();
  wizards_.Close();
  keyboard_.Close();
  top_.reset();
  shownOrder_.clear();
}

// ---- services -------------------------------------------------------------------------------------

std::shared_ptr<IBorlandIDEServices> THost::Services() {
  if (!services_) services_ = std::make_shared<THostServices>(weak_from_this());
  return services_;
}

void THost::SetServiceAvailable(TOTAServiceKind kind, bool available) {
  available_[static_cast<std::size_t>(kind)] = available;
}

bool THost::ServiceAvailable(TOTAServiceKind kind) const {
  return !shutDown_ && available_[static_cast<std::size_t>(kind)];
}

int THost::AddLibrarySweep(TLibrarySweep sweep) {
  sweeps_.emplace_back(nextSweep_, std::move(sweep));
  return nextSweep_++;
}

void THost::RemoveLibrarySweep(int id) {
  std::erase_if(sweeps_, [id](const auto& entry) { return entry.first == id; });
}

std::vector<String> THost::SweepLibrary(const TFromLibrary& fromLibrary, const TInLibrary& inLibrary) {
  std::vector<String> found;
  // Works on a copy, so a sweep may add or remove sweeps while it runs; one removed meanwhile is
  // still called in this round.
  const auto sweeps = sweeps_;
  for (const auto& [id, sweep] : sweeps) {
    for (String& what : sweep(fromLibrary, inLibrary)) found.push_back(std::move(what));
  }
  return found;
}

// ---- modules and buffers ----------------------------------------------------------------------------

std::vector<std::shared_ptr<THostEditBuffer>> THost::Buffers() const {
  std::vector<std::shared_ptr<THostEditBuffer>> buffers;
  for (const auto& module : modules_) {
    for (const auto& editor : module->Editors()) {
      if (auto buffer = std::dynamic_pointer_cast<THostEditBuffer>(editor)) buffers.push_back(buffer);
    }
  }
  return buffers;
}

// The name is tried resolved and as given. A name outside the folders resolves to "", which is not
// compared, but it can still match a module that answers to it literally.
std::shared_ptr<THostModule> THost::FindModule(const String& name) const {
  const String resolved = files_.Resolve(name);
  for (const auto& module : modules_) {
    if ((!resolved.empty() && module->Answers(resolved)) || module->Answers(name)) return module;
  }
  return nullptr;
}

std::shared_ptr<THostEditBuffer> THost::FindBuffer(const String& name) const {
  const String resolved = files_.Resolve(name);
  for (const auto& buffer : Buffers()) {
    if ((!resolved.empty() && SameFileName(buffer->FileName(), resolved)) || SameFileName(buffer->FileName(), name)) {
      return buffer;
    }
  }
  return nullptr;
}

std::shared_ptr<THostModule> THost::CurrentModule() const { return top_ ? top_->Module() : nullptr; }

// ---- opening --------------------------------------------------------------------------------------

std::shared_ptr<THostEditBuffer> THost::LoadBuffer(const String& path, TDecodedFile file,
                                                   const std::shared_ptr<THostModule>& module) {
  auto buffer = std::make_shared<THostEditBuffer>(path, std::move(file.text), files_.Date(path), directory_);
  buffer->SetEncoding(file.encoding);
  // Save compares this stamp with the file's current one to notice that something else has changed
  // the file since it was read.
  const TFileSystemRoot::TStamp stamp = files_.Stamp(path);
  buffer->SetDiskStamp({stamp.time, stamp.size});
  // Also marks files from a read-only folder, since Writable accepts names inside the root only.
  if (!files_.Writable(path)) buffer->SetIsReadOnly(true);
  buffer->SetModule(module);
  module->AddEditor(buffer);
  return buffer;
}

// The buffer may be null, as for a project without a source file. The view is opened first because
// Activate refuses a buffer that has none.
void THost::ShowNewView(const std::shared_ptr<THostEditBuffer>& buffer) {
  if (!buffer || buffer->IsClosed()) return;
  buffer->OpenView();
  // The buffer has its view now; only a host shutting down refuses.
  (void)Activate(buffer);
}

// One cancel flag passes through all the notifiers, and a veto does not stop the round, so a later
// notifier sees it and may change it. Only the callers announcing ofnFileOpening look at the
// outcome.
void THost::FileNotification(TOTAFileNotification code, const String& fileName, bool& cancel) {
  ideNotifiers_.ForEach([&](IOTAIDENotifier& notifier) { notifier.FileNotification(code, fileName, cancel); });
}

std::shared_ptr<THostModule> THost::OpenFile(const String& name) {
  if (shutDown_ || shuttingDown_) return nullptr;
  const String path = files_.Resolve(name);
  if (path.empty() || !FileExists(path)) return nullptr;
  if (auto module = FindModule(path)) {
    // A buffer without a view is not brought to the front; the module is the answer either way.
    if (auto buffer = module->SourceBuffer()) (void)Activate(buffer);
    return module;
  }
  // Read before the notifiers hear of the file, so an unreadable one throws before anything was
  // announced or any module made.
  TDecodedFile file = DecodeSourceFile(path, files_.Read(path));
  bool cancel = false;
  FileNotification(ofnFileOpening, path, cancel);
  if (cancel || shutDown_) return nullptr;

  // A form unit is opened through its form file, whose editor comes first
  // and whose name the module has until the unit is loaded.
  // A Delphi form file, else a Lazarus one.
  String form = ChangeFileExt(path, u".dfm");
  // Unit1.dfm wins when both form files exist; Unit1.lfm is taken only when it is the one there.
  // With neither, form names a missing file and formUnit is false.
  if (!FileExists(form) && FileExists(ChangeFileExt(path, u".lfm"))) form = ChangeFileExt(path, u".lfm");
  const bool formUnit = HasExtension(path, u".pas") && FileExists(form);
  auto module = std::make_shared<THostModule>(weak_from_this(), formUnit ? form : path, directory_);
  if (formUnit) {
    auto editor = std::make_shared<THostFormEditor>(form, files_.Read(form), directory_);
    editor->SetModule(module);
    module->AddEditor(editor);
  }
  const auto buffer = LoadBuffer(path, std::move(file), module);
  // The module is listed before ofnFileOpened goes out, so a notifier can already find it, or
  // close it again.
  modules_.push_back(module);

  FileNotification(ofnFileOpened, path, cancel);
  if (module->IsClosed()) return nullptr;  // a notifier closed it again
  module->SetFileName(path);
  ShowNewView(buffer);
  return module;
}

String THost::ExecutableFolder() const { return IncludeTrailingPathDelimiter(rootDirectory_) + u"bin/"; }

std::shared_ptr<THostProject> THost::OpenProject(const String& name, bool newGroup) {
  if (shutDown_ || shuttingDown_) return nullptr;
  const String path = files_.Resolve(name);
  if (path.empty() || !FileExists(path)) return nullptr;
  if (auto open = std::dynamic_pointer_cast<THostProject>(FindModule(path))) {
    if (group_) group_->SetActiveProject(open);
    return open;
  }
  const String source = ChangeFileExt(path, u".dpr");
  // False when the .dpr itself is the name being opened, since source and path are then the same
  // file.
  const bool hasSource = !SameFileName(source, path) && FileExists(source);
  TDecodedFile sourceFile;
  if (hasSource) sourceFile = DecodeSourceFile(source, files_.Read(source));
  bool cancel = false;
  FileNotification(ofnFileOpening, path, cancel);
  if (cancel || shutDown_) return nullptr;

  if (newGroup && group_) {
    // A forced close asks nothing; a group already closing is let go all the same.
    (void)CloseModule(group_, true);
    group_.reset();
  }
  if (!group_) {
    group_ = std::make_shared<THostProjectGroup>(weak_from_this(), ExtractFilePath(path) + u"ProjectGroup1.groupproj",
                                                 directory_);
    // The group goes to the front and other modules to the back, so Shutdown, which closes from
    // the back, reaches the group last.
    modules_.insert(modules_.begin(), group_);
  }
  auto project = std::make_shared<THostProject>(weak_from_this(), path, directory_);
  std::shared_ptr<THostEditBuffer> buffer;
  if (hasSource) {
    buffer = LoadBuffer(source, std::move(sourceFile), project);
    project->AddFile(source);
  }
  modules_.push_back(project);
  group_->AddProject(project);

  FileNotification(ofnFileOpened, path, cancel);
  if (project->IsClosed()) return nullptr;
  ShowNewView(buffer);
  return project;
}

bool THost::ReloadFile(const String& name) {
  const auto buffer = FindBuffer(name);
  // A living writer rules out a reload. The file is then read completely before the buffer is
  // touched, so a failed read or decode leaves text, encoding and stamp as they were.
  if (!buffer || buffer->IsClosed() || buffer->WriterAlive() || !files_.Exists(buffer->FileName())) return false;
  TDecodedFile file;
  try {
    file = DecodeSourceFile(buffer->FileName(), files_.Read(buffer->FileName()));
  } catch (const Exception&) {
    return false;
  }
  const TFileSystemRoot::TStamp stamp = files_.Stamp(buffer->FileName());
  buffer->SetEncoding(file.encoding);
  buffer->SetDiskStamp({stamp.time, stamp.size});
  buffer->Reload(std::move(file.text), files_.Date(buffer->FileName()));
  return true;
}

bool THost::Activate(const std::shared_ptr<THostEditBuffer>& buffer) {
  if (!buffer || buffer->IsClosed() || shutDown_ || shuttingDown_) return false;
  auto view = buffer->TopView();
  if (!view) return false;
  top_ = buffer;
  // Keeps a buffer in the list at most once, the latest last: with A, B, C shown, activating A
  // gives B, C, A.
  std::erase_if(shownOrder_, [&](const auto& shown) { return shown.expired() || shown.lock() == buffer; });
  shownOrder_.push_back(buffer);
  buffer->NotifyViewActivated(view);
  return true;
}

// ---- closing, saving, renaming ---------------------------------------------------------------------

TPromptAnswer THost::Ask(const String& question) {
  questions_.push_back(question);
  // Without a prompt the answer is Cancel, so an unattended host neither closes a modified module
  // unforced nor overwrites a file changed on disk.
  return prompt_ ? prompt_(question) : TPromptAnswer::Cancel;
}

void THost::Forget(const std::shared_ptr<THostModule>& module) {
  std::erase(modules_, module);
  if (group_) {
    if (auto project = std::dynamic_pointer_cast<THostProject>(module)) group_->RemoveProject(project);
  }
}

bool THost::CloseModule(const std::shared_ptr<THostModule>& module, bool force) {
  if (!module || module->IsClosed() || module->IsClosing()) return false;
  if (std::find(modules_.begin(), modules_.end(), module) == modules_.end()) return false;
  if (!force && module->AnyModified()) {
    switch (Ask(u"Save changes to " + ExtractFileName(module->FileName()) + u"?")) {
      case TPromptAnswer::Yes:
        if (!SaveModule(module)) return false;
        break;
      case TPromptAnswer::No: break;
      case TPromptAnswer::Cancel: return false;
    }
    if (module->IsClosed() || module->IsClosing()) return false;
  }
  // Set before the notifiers run, so a notifier that tries to close the same module is turned away
  // above. The cancel flag is not read afterwards: closing goes on.
  module->SetClosing(true);
  bool cancel = false;
  FileNotification(ofnFileClosing, module->FileName(), cancel);

  const bool wasTop = top_ && top_->Module() == module;
  module->CloseDown();
  Forget(module);
  // module may be a reference to group_ itself, as in OpenProject's call. It is then empty from
  // here on, so everything that needs it, wasTop included, comes before this line.
  if (module == group_) group_.reset();
  if (wasTop) {
    top_.reset();
    // The page shown before comes to the front.
    while (!shownOrder_.empty()) {
      const auto previous = shownOrder_.back().lock();
      // Popped before Activate, which appends the buffer again. With A, B, C shown and C closed, C
      // is dropped, B is popped, activated and appended, leaving A, B.
      shownOrder_.pop_back();
      if (previous && !previous->IsClosed() && Activate(previous)) break;
    }
  }
  std::erase_if(shownOrder_, [](const auto& shown) {
    const auto buffer = shown.lock();
    return !buffer || buffer->IsClosed();
  });
  return true;
}

bool THost::SaveModule(const std::shared_ptr<THostModule>& module) { return Save(module) == TSaveResult::Saved; }

// The checks that can refuse come first: a living writer, a read-only buffer, a file changed on
// disk. Then BeforeSave, the write and AfterSave follow. Failures to write are shown through
// HandleException, not thrown, and skip AfterSave. Declined is kept apart from Failed for the case
// where the user was asked and did not say Yes.
THost::TSaveResult THost::Save(const std::shared_ptr<THostModule>& module) {
  if (!module || module->IsClosed()) return TSaveResult::Failed;
  const auto buffer = module->SourceBuffer();
  if (buffer && buffer->WriterAlive()) return TSaveResult::Failed;
  if (buffer && buffer->IsReadOnly()) {
    HandleException(EFCreateError(u"Cannot save file \"" + buffer->FileName() + u"\": it is read only"));
    return TSaveResult::Failed;
  }
  const auto changedOnDisk = [&] {
    const TFileSystemRoot::TStamp stamp = files_.Stamp(buffer->FileName());
    // A missing file has the time -1 and counts as unchanged, so it is written anew without a
    // question.
    return stamp.time >= 0 && !(THostEditBuffer::TDiskStamp{stamp.time, stamp.size} == buffer->DiskStamp());
  };
  if (buffer && changedOnDisk()) {
    bool overwrite = true;
    module->Notifiers().ForEach([&](IOTAModuleNotifier& notifier) {
      if (overwrite && !notifier.CheckOverwrite()) overwrite = false;
    });
    if (!overwrite) return TSaveResult::Failed;
    const String question = ExtractFileName(buffer->FileName()) +
                            u" has been changed on disk since it was read. Overwrite it with the text in the editor?";
    if (Ask(question) != TPromptAnswer::Yes) return TSaveResult::Declined;
    if (module->IsClosed() || buffer->IsClosed()) return TSaveResult::Failed;
  }
  module->Notifiers().ForEach([](IOTAModuleNotifier& notifier) { notifier.BeforeSave(); });
  if (buffer) buffer->Notifiers().ForEach([](IOTANotifier& notifier) { notifier.BeforeSave(); });
  if (module->IsClosed()) return TSaveResult::Failed;
  if (buffer && !buffer->IsClosed()) {
    try {
      // The text is taken only now, after BeforeSave, so changes the notifiers make there are
      // saved too.
      files_.Write(buffer->FileName(), EncodeSourceFile(buffer->FileName(), buffer->Text(), buffer->Encoding()));
    } catch (const Exception& e) {
      HandleException(e);
      return TSaveResult::Failed;
    }
    buffer->SetModified(false);
    buffer->SetInitialDate(files_.Date(buffer->FileName()));
    // Taken again after the write; with the old stamp the next save would mistake this one for a
    // change from outside.
    const TFileSystemRoot::TStamp stamp = files_.Stamp(buffer->FileName());
    buffer->SetDiskStamp({stamp.time, stamp.size});
  }
  module->Notifiers().ForEach([](IOTAModuleNotifier& notifier) { notifier.AfterSave(); });
  if (buffer) buffer->Notifiers().ForEach([](IOTANotifier& notifier) { notifier.AfterSave(); });
  return TSaveResult::Saved;
}

bool THost::RenameModule(const std::shared_ptr<THostModule>& module, const String& newName) {
  if (!module || module->IsClosed() || module->IsClosing()) return false;
  const String path = files_.ResolveWritable(newName);
  if (path.empty() || FileExists(path) || FindModule(path)) return false;
  const auto buffer = module->SourceBuffer();
  const String oldPath = buffer ? buffer->FileName() : module->FileName();
  // The disk comes first because it can refuse, and up to here no name in memory has changed. A
  // module not yet on disk just takes the new name.
  if (FileExists(oldPath) && !files_.Rename(oldPath, path)) return false;
  for (const auto& editor : module->Editors()) {
    if (auto form = std::dynamic_pointer_cast<THostFormEditor>(editor)) {
      // The form file keeps its own extension: renaming Unit1.pas to Unit2.pas turns Unit1.lfm
      // into Unit2.lfm.
      const String newForm = ChangeFileExt(path, ExtractFileExt(form->GetFileName()));
      // A form file the system does not rename stays under its old name; the
      // form editor follows the unit's name all the same.
      if (FileExists(form->GetFileName()) && !FileExists(newForm)) (void)files_.Rename(form->GetFileName(), newForm);
      form->SetFileName(newForm);
    }
  }
  if (buffer) buffer->SetFileName(path);
  module->SetFileName(path);
  module->Notifiers().ForEach([&](IOTAModuleNotifier& notifier) { notifier.ModuleRenamed(path); });
  return true;
}

bool THost::SaveModuleAs(const std::shared_ptr<THostModule>& module, const String& newName) {
  if (!module || module->IsClosed() || module->IsClosing()) return false;
  const auto buffer = module->SourceBuffer();
  if (!buffer || buffer->WriterAlive()) return false;
  const String path = files_.ResolveWritable(newName);
  if (path.empty()) return false;
  const auto other = FindModule(path);
  if (other && other != module) return false;
  if (path != buffer->FileName()) {
    buffer->SetFileName(path);
    module->SetFileName(path);
    module->Notifiers().ForEach([&](IOTAModuleNotifier& notifier) { notifier.ModuleRenamed(path); });
    // The new file is written whatever lies there: the user chose it.
    buffer->SetInitialDate(files_.Date(path));
    // With the target's present stamp in the buffer, Save sees no change on disk and does not ask
    // about overwriting. The file under the old name stays where it is.
    const TFileSystemRoot::TStamp stamp = files_.Stamp(path);
    buffer->SetDiskStamp({stamp.time, stamp.size});
    // The new name is the one written: whether it may be is its own matter.
    buffer->SetIsReadOnly(!files_.Writable(path));
  }
  return SaveModule(module);
}

// ---- keys ---------------------------------------------------------------------------------------------

namespace {

// Lives on the stack for a single handler call in PressKey. It shares the buffer but does not own
// the context pointer.
class THostKeyContext final : public IOTAKeyContext {
 public:
  THostKeyContext(void* context, std::shared_ptr<IOTAEditBuffer> buffer)
      : context_(context), buffer_(std::move(buffer)) {}
  void* GetContext() override { return context_; }
  std::shared_ptr<IOTAEditBuffer> GetEditBuffer() override { return buffer_; }

 private:
  void* context_;
  std::shared_ptr<IOTAEditBuffer> buffer_;
};

}  // namespace

bool THost::PressKey(TShortCut key) {
  if (shutDown_ || !EditorFocused() || !top_ || pageKind_ != TPageKind::Code) {
    keysPassedOn_.push_back(key);
    return false;
  }
  pendingKeys_.push_back(key);
  const auto matches = keyboard_.Find(pendingKeys_);
  // A complete match runs at once, even if a longer sequence starts with the same keys. Without a
  // match, the start of a longer sequence is held back and reported as handled; otherwise all the
  // pending keys are passed on together.
  if (matches.empty()) {
    const bool waiting = keyboard_.IsPrefix(pendingKeys_);
    if (waiting) return true;
    for (TShortCut pending : pendingKeys_) keysPassedOn_.push_back(pending);
    pendingKeys_.clear();
    return false;
  }
  // The sequence is taken out before the handlers run, so a key pressed from inside a handler
  // begins a new one.
  const std::vector<TShortCut> keys = std::move(pendingKeys_);
  pendingKeys_.clear();
  for (const auto& match : matches) {
    THostKeyContext context(match.Key.Context, top_);
    TKeyBindingResult result = krUnhandled;
    bool failed = false;
    Guarded([&] {
      // Assumes failure until Proc has returned. If it throws, the line clearing the flag is
      // skipped, and a result of krHandled set before the throw does not count.
      failed = true;
      match.Key.Proc(context, keys.back(), result);
      failed = false;
    });
    if (!failed && result == krHandled) return true;
  }
  for (TShortCut pending : keys) keysPassedOn_.push_back(pending);
  return false;
}

// ---- macros -------------------------------------------------------------------------------------------

void THost::SetRootMacro(const String& name, const String& value) { macros_.Set(name, value); }

// A single pass, so a value that itself contains $(...) is not expanded again. With BDS set to
// /ide, "$(BDS)/bin" gives "/ide/bin". An unknown or unclosed macro is copied one character at a
// time, so "$(A$(BDS))" still becomes "$(A/ide)".
String THost::ExpandRootMacro(const String& text) const {
  String result;
  std::size_t pos = 0;
  while (pos < text.size()) {
    if (text.compare(pos, 2, u"$(") == 0) {
      const std::size_t close = text.find(u')', pos + 2);
      if (close != String::npos) {
        if (const String* value = macros_.Find(StringView(text).substr(pos + 2, close - pos - 2))) {
          result += *value;
          pos = close + 1;
          continue;
        }
      }
    }
    result += text[pos++];
  }
  return result;
}

}  // namespace qor::host
