/*
 * Carries the language-neutral part of parsing a module: which parser and settings serve a file,
 * how comments attach to the item after them, and how the model is cleared and changes announced.
 * The registry holds one slot per language; CreateExplorerForFile goes from the file's extension
 * through the options to a language and from there to a factory. An explorer copies CompressParams
 * when it is made, so later option changes do not reach it. Its changes pass through DoChange,
 * which stays silent during an update. String options are guarded by the shared lock, registry
 * slots by the registry's own lock.
 */
#include "codemodel/parse/ModuleExplorer.h"

#include <algorithm>
#include <utility>

#include "codemodel/model/items/ClassItems.h"
#include "platform/rtl/system/Exceptions.h"
#include "platform/rtl/system/SysUtils.h"

namespace qor {

void ReportClassWarnings(const TModuleItem& model, TClassItemWarnings messageFlags, bool detailedMetaDataHints,
                         TMessagesItem& messages) {
  // With detailed hints on, the parser has already reported each comment, so a summary per class
  // would repeat them.
  if (detailedMetaDataHints) return;
  for (int i = 0; i < model.GetChildCount(); ++i) {
    const TCodeItem* child = model.GetChild(i);
    if (!IsClassLikeKind(child->Kind())) continue;
    const auto* cls = dynamic_cast<const TClassItem*>(child);
    if (cls == nullptr) continue;
    // The mask comes first: without cwIrregularMetaData in messageFlags nothing is reported,
    // whatever the class recorded.
    if (!(cls->Warnings() & messageFlags).Contains(cwIrregularMetaData)) continue;
    messages.AddMessage(Format(kIrregularMetaData, {cls->Name()}), cls->LineNr() + 1, cls->ItemStartPos(),
                        TMessageSeverity::Hint);
  }
}

TCommentSettings TCommentSettings::Read(TSourceLanguageKind language) {
  TCommentSettings settings;
  // Without a registry the member defaults stand. The values are copies, so a parse keeps the same
  // settings while the options are edited.
  if (TModuleExplorerRegistry* registry = ModuleExplorerRegistry()) {
    const TModuleExplorerOptions& options = registry->Options(language);
    settings.mode = options.CommentAssociationMode();
    settings.detailedHints = options.DetailedMetaDataHints();
    settings.emptyLineUnassociates = options.EmptyLineUnassociatesComment();
    settings.signature = options.CommentSignature();
  }
  return settings;
}

TCommentAssociationMode TCommentSettings::EffectiveMode() const {
  const bool signing = mode == camSignOnly || mode == camSignUnassociate;
  // Without a signature, signed and unsigned comments cannot be told apart, so both signing modes
  // fall back to camEnabled.
  return signing && signature.empty() ? camEnabled : mode;
}

void TCommentSettings::SetUpTokenizer(TQoBaseTokenizer& tokenizer, TCommentAssociationMode effectiveMode,
                                      int& pendingCommentLine) const {
  const bool useSignature = effectiveMode == camSignOnly || effectiveMode == camSignUnassociate;
  tokenizer.SetCommentTextMode(useSignature ? TCommentTextMode::FirstLine : TCommentTextMode::Opener);
  if (emptyLineUnassociates) {
    int* pending = &pendingCommentLine;
    // The handler holds the address of the caller's variable and nothing of these settings, so the
    // settings object itself may go away before the tokenizer.
    tokenizer.OnEmptyLine = [pending](TObject*) { *pending = -1; };
  }
}

bool AssociateComment(TCommentAssociationMode mode, bool signed_, bool onOwnLine, int line, int& pendingCommentLine) {
  bool associates = true;
  bool irregular = false;
  switch (mode) {
    case camEnabled: break;
    case camDisabled: associates = false; break;
    case camSignOnly:
      if (!signed_) {
        associates = false;
        irregular = true;
      }
      break;
    case camSignUnassociate:
      if (signed_) {
        associates = false;
        irregular = true;
        pendingCommentLine = -1;
      }
      break;
  }
  if (associates) {
    if (!onOwnLine) {
      // A comment after code is reported but leaves the pending line alone, so an earlier comment
      // still counts for the next item.
      irregular = true;
    } else if (pendingCommentLine < 0) {
      pendingCommentLine = line;
    }
  }
  return irregular;
}

namespace {

int SlotOf(TSourceLanguageKind language) {
  const int slot = static_cast<int>(language);
  // A value outside 0 to 2 shares slot 0, which keeps the index within the registry's arrays. The
  // bound must stay equal to kSlots.
  return slot >= 0 && slot < 3 ? slot : 0;
}

// ext without every "*" and ".", trimmed.
String BareExtension(StringView ext) {
  String bare;
  bare.reserve(ext.size());
  for (Char c : ext) {
    // The characters go wherever they stand, not just in front: "*.tar.gz" becomes "targz".
    if (c != u'*' && c != u'.') bare.push_back(c);
  }
  return Trim(bare);
}

std::vector<String> ParseExtensionList(StringView text) {
  std::vector<String> list;
  size_t start = 0;
  // The loop runs one step past the text so that its end closes the last part like a separator;
  // the length test comes first, so text[i] is not read there. For ".pas;dpr" parts close at 4 and
  // 8, giving "pas" and "dpr".
  for (size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || text[i] == u',' || text[i] == u';') {
      String part = BareExtension(text.substr(start, i - start));
      if (!part.empty()) list.push_back(std::move(part));
      start = i + 1;
    }
  }
  return list;
}

// Takes no lock itself: callers passing fileExtensions_ hold the shared lock across the call.
String JoinExtensions(const std::vector<String>& list) {
  String text;
  for (size_t i = 0; i < list.size(); ++i) {
    if (i > 0) text += u';';
    text += list[i];
  }
  return text;
}

std::unique_ptr<TModuleExplorerOptions> CreatePlainOptions() { return std::make_unique<TModuleExplorerOptions>(); }

// Owned by the Init and Done functions below. They change it without a lock, so both belong where
// no other thread is using the registry.
TModuleExplorerRegistry* gRegistry = nullptr;

}  // namespace

String ClassWarningMessage(TClassItemWarning warning) {
  switch (warning) {
    case cwRegion: return kIgnoredRegionDirective;
    case cwDirective: return kIgnoredCompilerDirective;
    case cwAttribute: return kIgnoredAttributes;
    case cwIrregularMetaData: return kIrregularMetaData;
  }
  // Reached only for a value outside the four cases; the caller then gets an empty format text.
  return String();
}

// ---- TModuleExplorerOptions -------------------------------------------------------------

TModuleExplorerOptions::TModuleExplorerOptions() = default;
TModuleExplorerOptions::~TModuleExplorerOptions() = default;

const TClassInfo& TModuleExplorerOptions::PublishedClassInfo() const { return StaticClassInfo(); }

const TClassInfo& TModuleExplorerOptions::StaticClassInfo() {
  using T = TModuleExplorerOptions;
  // Built once, on the first call; C++ makes the initialization of a local static thread-safe, so
  // parses may ask for it at the same time.
  static const TClassInfo info =
      TClassInfoBuilder<T>(u"TModuleExplorerOptions", u"ModuleExplorer")
          .Enum(u"CommentAssociationMode", TypeInfoTCommentAssociationMode, &T::CommentAssociationMode,
                &T::SetCommentAssociationMode)
          .Default()
          .Str(u"CommentSignature", &T::CommentSignature, &T::SetCommentSignature)
          .Boolean(u"CompressParams", &T::CompressParams, &T::SetCompressParams)
          .Default()
          .Boolean(u"DetailedMetaDataHints", &T::DetailedMetaDataHints, &T::SetDetailedMetaDataHints)
          .Default()
          .Boolean(u"EmptyLineUnassociatesComment", &T::EmptyLineUnassociatesComment,
                   &T::SetEmptyLineUnassociatesComment)
          .Default()
          .Str(u"FileExtensions", &T::FileExtensions, &T::SetFileExtensions)
          .Build();
  return info;
}

void TModuleExplorerOptions::Assign(const TPersistent& source) {
  const auto* other = dynamic_cast<const TModuleExplorerOptions*>(&source);
  if (other == nullptr) {
    TPersistent::Assign(source);
    return;
  }
  // Assigning an object to itself changes nothing, so it ends before any lock is taken.
  if (other == this) return;
  SetCommentAssociationMode(other->CommentAssociationMode());
  SetCompressParams(other->CompressParams());
  SetDetailedMetaDataHints(other->DetailedMetaDataHints());
  SetEmptyLineUnassociatesComment(other->EmptyLineUnassociatesComment());
  // Both values are copied out before the guard below, because these getters take the same
  // process-wide lock themselves.
  const String signature = other->CommentSignature();
  const std::vector<String> extensions = other->FileExtensionList();
  SharedLockGuard guard;
  commentSignature_ = signature;
  fileExtensions_ = extensions;
}

String TModuleExplorerOptions::CommentSignature() const {
  SharedLockGuard guard;
  // The result is copied before the guard is released, so the caller's string does not depend on
  // later changes.
  return commentSignature_;
}

void TModuleExplorerOptions::SetCommentSignature(const String& text) {
  SharedLockGuard guard;
  commentSignature_ = text;
}

String TModuleExplorerOptions::FileExtensions() const {
  SharedLockGuard guard;
  return JoinExtensions(fileExtensions_);
}

void TModuleExplorerOptions::SetFileExtensions(const String& text) {
  // Parsed before the lock is taken, which keeps the time under the process-wide lock short.
  std::vector<String> list = ParseExtensionList(text);
  SharedLockGuard guard;
  // The comparison is with the joined form: "pas;dpr" stops here when those are the extensions,
  // while "*.pas;*.dpr" goes on and stores an equal list.
  if (text == JoinExtensions(fileExtensions_)) return;
  fileExtensions_ = std::move(list);
}

std::vector<String> TModuleExplorerOptions::FileExtensionList() const {
  SharedLockGuard guard;
  return fileExtensions_;
}

bool TModuleExplorerOptions::HandlesExtension(StringView ext) const {
  const String bare = BareExtension(ext);
  // An empty extension, or one made only of "*" and ".", matches no language.
  if (bare.empty()) return false;
  SharedLockGuard guard;
  for (const String& e : fileExtensions_) {
    if (AnsiSameText(e, bare)) return true;
  }
  return false;
}

// ---- TExplorerMetricsHandler -----------------------------------------------------------

TExplorerMetricsHandler::TExplorerMetricsHandler(TModuleExplorer* explorer)
    : explorer_(explorer), hints_(std::make_unique<TMessagesItem>()) {}

TExplorerMetricsHandler::~TExplorerMetricsHandler() = default;

void TExplorerMetricsHandler::Reset() { hints_->ClearMessages(); }
void TExplorerMetricsHandler::CommentFound(TQoBaseTokenizer&) {}
void TExplorerMetricsHandler::IdentifierFound(TCodeItem*, TQoBaseTokenizer&) {}
void TExplorerMetricsHandler::NumberFound(TCodeItem*, TQoBaseTokenizer&) {}
void TExplorerMetricsHandler::StringFound(TCodeItem*, TQoBaseTokenizer&) {}
void TExplorerMetricsHandler::ExploreDone(TTextStream&) {}
void TExplorerMetricsHandler::ExploreStart(TQoBaseTokenizer&) {}

// ---- TModuleExplorer -------------------------------------------------------------------

TModuleExplorer::TModuleExplorer(TSourceLanguageKind language)
    : language_(language), messages_(std::make_unique<TMessagesItem>()), model_(std::make_shared<TModuleItem>()) {
  // Without a registry compressParams_ keeps its initial value, true.
  if (TModuleExplorerRegistry* registry = ModuleExplorerRegistry()) {
    compressParams_ = registry->Options(language).CompressParams();
  }
}

TModuleExplorer::~TModuleExplorer() = default;

TModuleExplorer::UpdateGuard::~UpdateGuard() {
  try {
    explorer_.EndUpdate();
  } catch (...) {
    // A change handler that raises must not escape a destructor.
  }
}

void TModuleExplorer::ClearModel() {
  if (inhibited_ != 0) return;
  // Counted before the children go, since the change event at the end depends on whether there
  // were any.
  const int count = model_->GetChildCount();
  model_->ResetModuleHeader();
  // The file name is not parse output: it stays with the model.
  String fileName = model_->TakeFileName();
  // Clear may raise with the name already taken out of the model; the handler puts it back before
  // passing the exception on. The documentation items, messages and metrics are then left as they
  // were.
  try {
    model_->Clear();
  } catch (...) {
    model_->SetFileName(std::move(fileName));
    throw;
  }
  model_->SetFileName(std::move(fileName));
  if (!keepDocItems_) model_->ClearDocItems();
  messages_->ClearMessages();
  // Creates the metrics handler if there is none yet.
  MetricsHandler().Reset();
  if (count > 0) DoChange();
}

void TModuleExplorer::EndUpdate() {
  if (updateCount_ <= 0) return;
  // Begin, begin, end, end counts 1, 2, 1, 0 and fires once, at the last end, whether or not
  // anything changed. The count drops before the event, so it stays balanced when a handler
  // raises.
  if (--updateCount_ == 0) DoChange();
}

void TModuleExplorer::DoChange() {
  // A change during an update need not be remembered: the outermost EndUpdate fires anyway.
  if (Updating()) return;
  if (OnChange) OnChange(this);
}

bool TModuleExplorer::PollCancel(int line) {
  if (!OnProgress) return false;
  // Starts false, so a callback that leaves it alone lets the parse go on.
  bool cancel = false;
  OnProgress(line, cancel);
  return cancel;
}

void TModuleExplorer::SetModel(std::shared_ptr<TModuleItem> model) {
  // A null pointer is replaced here because Model() dereferences model_ unchecked.
  model_ = model ? std::move(model) : std::make_shared<TModuleItem>();
}

std::shared_ptr<TModuleItem> TModuleExplorer::TakeModel() {
  std::shared_ptr<TModuleItem> taken = std::move(model_);
  // The move left model_ empty; a new model goes in so that Model() stays valid.
  model_ = std::make_shared<TModuleItem>();
  return taken;
}

TExplorerMetricsHandler& TModuleExplorer::MetricsHandler() {
  if (!metricsHandler_) {
    // Made on first use, not in the constructor, where a virtual call would not yet reach a
    // subclass's CreateMetricsHandler.
    metricsHandler_ = CreateMetricsHandler();
    if (!metricsHandler_) metricsHandler_ = std::make_unique<TExplorerMetricsHandler>(this);
  }
  return *metricsHandler_;
}

std::unique_ptr<TExplorerMetricsHandler> TModuleExplorer::CreateMetricsHandler() {
  return std::make_unique<TExplorerMetricsHandler>(this);
}

namespace {

// Nothing of s changes under NormalizeText: no line end, no two blanks in a
// row.
bool IsNormalText(const String& s) {
  // Advances while the character would survive compression and stops at the first that might not:
  // "a b" runs to the end, "a  b" stops at 1. Any line end stops it, so text with a clean CR LF
  // still takes the slower path, which yields the same text.
  const size_t n = s.size();
  size_t i = 0;
  while (i < n && (s[i] > u' ' || (s[i] != u'\r' && s[i] != u'\n' && (i + 1 == n || s[i + 1] > u' ')))) ++i;
  return i == n;
}

// Copies the unchanged prefix, then alternates between runs of text and runs of blanks. For "a",
// two blanks, LF, two blanks, "b" the prefix is "a", the five-character run becomes CR LF, and "b"
// follows.
String CompressedText(const String& s) {
  const size_t n = s.size();
  size_t i = 0;
  while (i < n && (s[i] > u' ' || (s[i] != u'\r' && s[i] != u'\n' && (i + 1 == n || s[i + 1] > u' ')))) ++i;
  String d;
  // An estimate, not a limit: a lone LF grows to CR LF, so "a\nb" needs four characters.
  d.reserve(n);
  d.append(s, 0, i);
  while (i < n) {
    // A run of characters above the blank, copied at once.
    size_t j = i;
    while (j < n && s[j] > u' ') ++j;
    // Appends nothing on the first pass, as the prefix stopped at a blank.
    d.append(s, i, j - i);
    if (j == n) break;
    // A run of blanks: its first character, or CR LF when it holds a line end.
    const Char first = s[j];
    bool lineEnd = false;
    while (j < n && s[j] <= u' ') {
      if (s[j] == u'\r' || s[j] == u'\n') lineEnd = true;
      ++j;
    }
    if (lineEnd) {
      d += u"\r\n";
    } else {
      d.push_back(first);
    }
    i = j;
  }
  return d;
}

}  // namespace

String TModuleExplorer::NormalizeText(const String& s) const {
  if (!compressParams_ || IsNormalText(s)) return s;
  return CompressedText(s);
}

String TModuleExplorer::NormalizeText(String&& s) const {
  // Hands the caller's buffer on, so text that needs no change costs no copy.
  if (!compressParams_ || IsNormalText(s)) return std::move(s);
  return CompressedText(s);
}

// ---- TModuleExplorerRegistry -----------------------------------------------------------

TModuleExplorerRegistry::TModuleExplorerRegistry() = default;
TModuleExplorerRegistry::~TModuleExplorerRegistry() = default;

void TModuleExplorerRegistry::RegisterExplorer(const TModuleExplorerClass& explorerClass) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  // Only the address is kept, so the descriptor must live until it is unregistered or the registry
  // is gone.
  explorerClasses_[SlotOf(explorerClass.language)] = &explorerClass;
}

void TModuleExplorerRegistry::RegisterOptions(const TModuleExplorerOptionsClass& optionsClass) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  // Options already created for the slot are not rebuilt from the new class.
  optionsClasses_[SlotOf(optionsClass.language)] = &optionsClass;
}

void TModuleExplorerRegistry::UnregisterExplorer(const TModuleExplorerClass& explorerClass) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  const TModuleExplorerClass*& slot = explorerClasses_[SlotOf(explorerClass.language)];
  // Compares addresses: if B has replaced A in the slot, unregistering A leaves B in place.
  if (slot == &explorerClass) slot = nullptr;
}

void TModuleExplorerRegistry::UnregisterOptions(const TModuleExplorerOptionsClass& optionsClass) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  const TModuleExplorerOptionsClass*& slot = optionsClasses_[SlotOf(optionsClass.language)];
  // Clears only the class; an options instance already made from it stays in use.
  if (slot == &optionsClass) slot = nullptr;
}

const TModuleExplorerClass* TModuleExplorerRegistry::ExplorerClass(TSourceLanguageKind language) const {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  return explorerClasses_[SlotOf(language)];
}

const TModuleExplorerOptionsClass* TModuleExplorerRegistry::OptionsClass(TSourceLanguageKind language) const {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  return optionsClasses_[SlotOf(language)];
}

TModuleExplorerOptions& TModuleExplorerRegistry::Options(TSourceLanguageKind language) {
  // Held while the factory runs, so two threads cannot both create the instance. The mutex is
  // recursive, so a factory may call back into the registry on the same thread.
  std::lock_guard<std::recursive_mutex> guard(lock_);
  const int slot = SlotOf(language);
  std::unique_ptr<TModuleExplorerOptions>& instance = optionsInstances_[slot];
  if (!instance) {
    const TModuleExplorerOptionsClass* cls = optionsClasses_[slot];
    // No class, no factory, or a factory that returns nothing all end in plain options, so the
    // reference returned below has an object behind it.
    instance = cls != nullptr && cls->create != nullptr ? cls->create() : CreatePlainOptions();
    if (!instance) instance = CreatePlainOptions();
  }
  return *instance;
}

TSourceLanguageKind TModuleExplorerRegistry::LanguageOfFile(StringView fileName) {
  const String ext = ExtractFileExt(fileName);
  if (ext.empty()) return TSourceLanguageKind::lanUndefined;
  // The order decides when both languages list the same extension: Pascal wins. Asking also
  // creates the options of each language tried.
  for (TSourceLanguageKind language : {TSourceLanguageKind::lanPascal, TSourceLanguageKind::lanCSharp}) {
    if (Options(language).HandlesExtension(ext)) return language;
  }
  return TSourceLanguageKind::lanUndefined;
}

std::unique_ptr<TModuleExplorer> TModuleExplorerRegistry::CreateExplorer(TSourceLanguageKind language) {
  const TModuleExplorerClass* cls = nullptr;
  // Checked before the lookup because SlotOf sends out-of-range values to slot 0, where an
  // unsupported language could otherwise pick up a registered class.
  if (language == TSourceLanguageKind::lanPascal || language == TSourceLanguageKind::lanCSharp) {
    cls = ExplorerClass(language);
  }
  if (cls == nullptr || cls->create == nullptr) throw ENoExplorer(u"No module explorer is registered for the language");
  // Runs after ExplorerClass has released the registry's lock, so building an explorer does not
  // hold up other threads.
  std::unique_ptr<TModuleExplorer> explorer = cls->create();
  if (!explorer) throw ENoExplorer(u"The module explorer factory made no explorer");
  return explorer;
}

std::unique_ptr<TModuleExplorer> TModuleExplorerRegistry::CreateExplorerForFile(StringView fileName) {
  return CreateExplorer(LanguageOfFile(fileName));
}

// ---- the global registry ---------------------------------------------------------------

TModuleExplorerRegistry* ModuleExplorerRegistry() { return gRegistry; }

void InitModuleExplorerRegistry() {
  // A repeated call keeps the existing registry and what is registered in it.
  if (gRegistry == nullptr) gRegistry = new TModuleExplorerRegistry();
}

void DoneModuleExplorerRegistry() {
  TModuleExplorerRegistry* registry = gRegistry;
  // Cleared before the delete, so code running during destruction finds no registry instead of a
  // half-destroyed one. A second call deletes nullptr, which does nothing.
  gRegistry = nullptr;
  delete registry;
}

}  // namespace qor
