// The module explorers: the parsers that turn the text of one module into a
// tree of code items (a TModuleItem) plus a list of messages, and the
// registry where the system finds the parser, the parser options and the
// language of a file.
//
//   TModuleExplorerOptions   the parser settings of one language
//   TModuleExplorer          the abstract parser: owns the model and the
//                            messages, counts nested updates and fires a
//                            change event, compresses blank runs in recorded
//                            texts, polls a cancel callback, and creates a
//                            metrics handler
//   TExplorerMetricsHandler  the hook through which the code metrics see
//                            every token a parser reads (the base computes
//                            nothing)
//   TModuleExplorerRegistry  explorer classes, option classes and option
//                            instances by language kind; one global instance
//                            between InitModuleExplorerRegistry and
//                            DoneModuleExplorerRegistry
//   TDesignInfoExtractorBase the design-information extractors of the IDE
//                            integration
//   EBadFormat               what the parsers raise after recording a message
//                            at the offending token
//
// Classes as values: an explorer class and an options class are constant
// descriptors (name, language, factory), the stand-in for a class reference
// with a virtual constructor. Each parser unit declares one of each and
// registers them at start-up.
//
// Threads: an explorer is used by one thread at a time (the module refresh
// thread creates its own). The options objects are shared between the main
// thread and background parses: their Boolean and enumeration settings are
// atomics, CommentSignature and FileExtensions are read and written under the
// process-wide shared lock (foundation/text/TextStreams.h). The registry guards
// its slots with its own lock, so a background parse may create an explorer
// or ask for options while nothing is being registered.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "codemodel/base/CodeModelTypes.h"
#include "codemodel/base/SourceLanguageKind.h"
#include "codemodel/lex/Tokenizers.h"
#include "codemodel/model/items/ModuleItem.h"
#include "foundation/text/TextStreams.h"
#include "platform/rtl/classes/Classes.h"
#include "platform/rtl/classes/Persistent.h"
#include "platform/rtl/classes/TypInfo.h"
#include "platform/rtl/text/String.h"

namespace qor {

class TCodeItem;
class TModuleExplorer;

// ---- errors ---------------------------------------------------------------------

// Raised by the parsers after the message has been recorded.
QOR_DECLARE_EXCEPTION(EBadFormat, ETokenError);
// No explorer for a language: none registered for it, no registry (the
// parsers' start-up has not run), or a file of no supported language.
QOR_DECLARE_EXCEPTION(ENoExplorer, Exception);

// ---- messages of the class warnings ------------------------------------------------

// The texts of the class warnings the parsers may report as messages.
inline constexpr const Char* kIgnoredRegionDirective = u"Ignored region directive: %s";
inline constexpr const Char* kIgnoredCompilerDirective = u"Ignored compiler directive: %s";
inline constexpr const Char* kIgnoredAttributes = u"Ignored Attibute(s) in %s declaration";
inline constexpr const Char* kIrregularMetaData = u"Irregular Comment or Attribute in %s";

// The format text of a class warning (one %s).
String ClassWarningMessage(TClassItemWarning warning);

// The class warnings that produce messages: {cwDirective, cwIrregularMetaData}.
inline constexpr TClassItemWarnings kExplorerMessageFlags{cwDirective, cwIrregularMetaData};

// The class-warnings pass of the parsers (pass 1 after a parse): for every top-level class-like item whose warnings,
// masked with messageFlags, contain cwIrregularMetaData, and only when detailedMetaDataHints is off (otherwise the
// parser gave a hint per comment), the hint "Irregular Comment or Attribute in %s" (class name), added plainly at the
// class's line + 1 and its start column. Nested classes are not visited.
void ReportClassWarnings(const TModuleItem& model, TClassItemWarnings messageFlags, bool detailedMetaDataHints,
                         TMessagesItem& messages);

// ---- options ------------------------------------------------------------------------

enum TCommentAssociationMode : uint8_t { camEnabled, camDisabled, camSignOnly, camSignUnassociate };

inline constexpr StringView kCommentAssociationModeNames[] = {u"camEnabled", u"camDisabled", u"camSignOnly",
                                                              u"camSignUnassociate"};
inline constexpr TTypeInfo TypeInfoTCommentAssociationMode =
    EnumTypeInfo(u"TCommentAssociationMode", kCommentAssociationModeNames);

class TModuleExplorerOptions : public TPersistent, public IPublished {
  QOR_PERSISTENT_CLASS(TModuleExplorerOptions)

 public:
  // CommentAssociationMode camEnabled, CommentSignature empty, CompressParams
  // on, DetailedMetaDataHints on, EmptyLineUnassociatesComment off, no file
  // extensions. A language's options class sets its own extensions in its
  // constructor.
  TModuleExplorerOptions();
  TModuleExplorerOptions(const TModuleExplorerOptions&) = delete;
  TModuleExplorerOptions& operator=(const TModuleExplorerOptions&) = delete;
  ~TModuleExplorerOptions() override;

  // The language the options serve: lanUndefined in the base; the Pascal
  // and C# options answer their own.
  virtual TSourceLanguageKind Language() const { return TSourceLanguageKind::lanUndefined; }

  // Published in this order: CommentAssociationMode, CommentSignature,
  // CompressParams, DetailedMetaDataHints, EmptyLineUnassociatesComment,
  // FileExtensions. Subclasses pass StaticClassInfo() as their parent table.
  const TClassInfo& PublishedClassInfo() const override;
  static const TClassInfo& StaticClassInfo();

  // Copies every setting from another TModuleExplorerOptions (any other
  // source: the persistent base).
  void Assign(const TPersistent& source) override;

  // ---- atomic settings (any thread)
  TCommentAssociationMode CommentAssociationMode() const { return commentAssociationMode_.load(); }
  void SetCommentAssociationMode(TCommentAssociationMode mode) { commentAssociationMode_.exchange(mode); }
  bool CompressParams() const { return compressParams_.load(); }
  void SetCompressParams(bool on) { compressParams_.exchange(on); }
  bool DetailedMetaDataHints() const { return detailedMetaDataHints_.load(); }
  void SetDetailedMetaDataHints(bool on) { detailedMetaDataHints_.exchange(on); }
  bool EmptyLineUnassociatesComment() const { return emptyLineUnassociatesComment_.load(); }
  void SetEmptyLineUnassociatesComment(bool on) { emptyLineUnassociatesComment_.exchange(on); }

  // ---- settings under the shared lock (any thread)
  String CommentSignature() const;
  void SetCommentSignature(const String& text);
  // The extensions joined by ";".
  String FileExtensions() const;
  // The text is split at "," and ";"; every part loses its "*" and "."
  // characters and is trimmed; the non-empty parts form the new list
  // ("*.pas; .dpr,,inc" gives pas, dpr and inc). A text equal to the current
  // one changes nothing.
  void SetFileExtensions(const String& text);
  // A copy of the list.
  std::vector<String> FileExtensionList() const;
  // ext without its "*" and "." characters is one of the extensions,
  // ignoring case ("*.PAS", ".pas" and "pas" are the same).
  bool HandlesExtension(StringView ext) const;

 private:
  std::atomic<TCommentAssociationMode> commentAssociationMode_{camEnabled};
  String commentSignature_;
  std::atomic<bool> compressParams_{true};
  std::atomic<bool> detailedMetaDataHints_{true};
  std::atomic<bool> emptyLineUnassociatesComment_{false};
  std::vector<String> fileExtensions_;
};

// What one comment token does to the prolog line the parsers keep for the
// next item (the comment association rules): signed tells whether the text
// after the comment's opener starts with the comment signature. Associating
// modes take a comment on its own line as the pending comment line (when
// none is pending); a comment after code on its line, and a comment the mode
// refuses (an unsigned one with camSignOnly, a signed one with
// camSignUnassociate, which also drops the pending line), is irregular: the
// answer is true and the caller reports it. camDisabled does nothing.
bool AssociateComment(TCommentAssociationMode mode, bool signed_, bool onOwnLine, int line, int& pendingCommentLine);

// The first line of an item's prolog: the earlier of the pending attribute
// and comment lines that are set (-1: neither is).
inline int EarlierPrologLine(int attributeLine, int commentLine) {
  if (attributeLine >= 0 && commentLine >= 0) return attributeLine < commentLine ? attributeLine : commentLine;
  return attributeLine >= 0 ? attributeLine : commentLine;
}

// The comment settings of a language's explorer options as a parse uses
// them, read once when an explorer is made.
struct TCommentSettings {
  TCommentAssociationMode mode = camEnabled;
  String signature;
  bool detailedHints = true;
  bool emptyLineUnassociates = false;

  // The registry's options of the language (the defaults without a
  // registry); the signature is read under the options' shared lock.
  static TCommentSettings Read(TSourceLanguageKind language);
  // The mode a parse works in: a signing mode without a signature
  // associates every comment (camEnabled).
  TCommentAssociationMode EffectiveMode() const;
  // Sets up the tokenizer's comment texts for the effective mode (the first
  // line when signatures are read, else the opener) and, with
  // emptyLineUnassociates, an empty line dropping the pending comment line.
  // pendingCommentLine must outlive the tokenizer.
  void SetUpTokenizer(TQoBaseTokenizer& tokenizer, TCommentAssociationMode effectiveMode,
                      int& pendingCommentLine) const;
};

// An options class: the language it serves and its constructor.
struct TModuleExplorerOptionsClass {
  const Char* name;
  TSourceLanguageKind language;
  std::unique_ptr<TModuleExplorerOptions> (*create)();
};

// ---- metrics handler ---------------------------------------------------------------

// The hooks a parser calls while it reads a text. Every hook of the base does
// nothing (Reset empties Hints). Routine is the routine (or, for the main
// block of a program, the module) whose body holds the token.
class TExplorerMetricsHandler : public TObject {
 public:
  // The explorer is not owned (it owns the handler).
  explicit TExplorerMetricsHandler(TModuleExplorer* explorer);
  TExplorerMetricsHandler(const TExplorerMetricsHandler&) = delete;
  TExplorerMetricsHandler& operator=(const TExplorerMetricsHandler&) = delete;
  ~TExplorerMetricsHandler() override;

  // When the model is cleared. Base: empties Hints.
  virtual void Reset();
  // After each comment token.
  virtual void CommentFound(TQoBaseTokenizer& tokenizer);
  // A handler that computes nothing. Base: true.
  virtual bool IsNull() const { return true; }
  // For identifiers, numbers and literals inside a routine body.
  virtual void IdentifierFound(TCodeItem* routine, TQoBaseTokenizer& tokenizer);
  virtual void NumberFound(TCodeItem* routine, TQoBaseTokenizer& tokenizer);
  virtual void StringFound(TCodeItem* routine, TQoBaseTokenizer& tokenizer);
  // After the whole text has been read (a complete parse only).
  virtual void ExploreDone(TTextStream& textStream);
  // Before the first token.
  virtual void ExploreStart(TQoBaseTokenizer& tokenizer);

  TModuleExplorer* Explorer() const { return explorer_; }
  // The hints the handler computed for the last parse.
  TMessagesItem& Hints() { return *hints_; }
  const TMessagesItem& Hints() const { return *hints_; }

 private:
  TModuleExplorer* explorer_;
  std::unique_ptr<TMessagesItem> hints_;
};

// ---- the explorer -------------------------------------------------------------------

class TModuleExplorer : public TObject {
 public:
  // Called as the parse advances: line is the current 1-based line; setting
  // cancel stops the parse.
  using TProgressEvent = std::function<void(int line, bool& cancel)>;

  // Language: the language the explorer parses (lanPascal, lanCSharp). A new
  // empty model, empty messages, MessageFlags {cwDirective,
  // cwIrregularMetaData}, CompressParams from the registry's options of the
  // language (on when there is no registry).
  explicit TModuleExplorer(TSourceLanguageKind language);
  TModuleExplorer(const TModuleExplorer&) = delete;
  TModuleExplorer& operator=(const TModuleExplorer&) = delete;
  ~TModuleExplorer() override;

  TSourceLanguageKind Language() const { return language_; }

  // Parses strings when given, else text; memberList: the text is a list of
  // class members. Each parse clears the model first.
  virtual void Explore(const TStrings* strings, bool memberList, StringView text) = 0;
  // Explore with memberList false: the entry point of editors, the module
  // cache and the tools.
  void ExploreText(const TStrings* strings, StringView text) { Explore(strings, false, text); }

  // Nothing while Inhibited. Otherwise resets the module header, frees the
  // model's children, clears its documentation items unless KeepDocItems,
  // empties Messages, resets the metrics handler, and fires the change when
  // the model had top-level items.
  void ClearModel();

  // ---- updates and the change event
  void BeginUpdate() { ++updateCount_; }
  // Fires the change when the count returns to 0 (never below 0).
  void EndUpdate();
  bool Updating() const { return updateCount_ > 0; }
  int UpdateCount() const { return updateCount_; }
  // Fires OnChange (with the explorer as sender) unless updating.
  void DoChange();

  // BeginUpdate on construction, EndUpdate on every way out.
  class UpdateGuard {
   public:
    explicit UpdateGuard(TModuleExplorer& explorer) : explorer_(explorer) { explorer_.BeginUpdate(); }
    ~UpdateGuard();
    UpdateGuard(const UpdateGuard&) = delete;
    UpdateGuard& operator=(const UpdateGuard&) = delete;

   private:
    TModuleExplorer& explorer_;
  };

  // ---- the cancel poll
  // Calls OnProgress (when assigned) with the line; true when it cancelled.
  bool PollCancel(int line);

  // ---- the model
  // The model is shared: a caller that keeps it (the module cache) takes a
  // copy of the pointer or calls TakeModel. Never nullptr.
  TModuleItem& Model() const { return *model_; }
  const std::shared_ptr<TModuleItem>& ModelPtr() const { return model_; }
  // Replaces the model (nullptr installs a new empty one); the old one lives
  // on while someone else holds it.
  void SetModel(std::shared_ptr<TModuleItem> model);
  // Hands the model to the caller and installs a new empty one, so that a
  // later parse never rewrites a model the caller keeps.
  std::shared_ptr<TModuleItem> TakeModel();
  int ChildCount() const { return model_->GetChildCount(); }
  TCodeItem* Child(int index) const { return model_->GetChild(index); }
  TModuleType ModuleKind() const { return model_->ModuleType(); }

  TMessagesItem& Messages() { return *messages_; }
  const TMessagesItem& Messages() const { return *messages_; }

  // Created on first use through CreateMetricsHandler.
  TExplorerMetricsHandler& MetricsHandler();

  // ---- settings
  TClassItemWarnings MessageFlags() const { return messageFlags_; }
  bool CompressParams() const { return compressParams_; }
  void SetCompressParams(bool on) { compressParams_ = on; }
  bool KeepDocItems() const { return keepDocItems_; }
  void SetKeepDocItems(bool on) { keepDocItems_ = on; }
  // While non-zero, Explore and ClearModel do nothing.
  int Inhibited() const { return inhibited_; }
  void SetInhibited(int value) { inhibited_ = value; }

  // With CompressParams every run of two or more characters up to the blank
  // becomes its first character ("a\t  b" gives "a\tb"), except that a run
  // holding a line end (CR or LF) becomes one CR LF: the line break stays
  // whole (a "//" comment inside a parameter list still ends there) and its
  // indentation goes. Without CompressParams s comes back unchanged. The
  // parsers' tokenizer context uses it.
  String NormalizeText(const String& s) const;
  // The same, returning s itself when nothing changes.
  String NormalizeText(String&& s) const;

  TNotifyEvent OnChange;
  TProgressEvent OnProgress;

 protected:
  // The metrics handler of this explorer. Base: a plain
  // TExplorerMetricsHandler.
  virtual std::unique_ptr<TExplorerMetricsHandler> CreateMetricsHandler();

 private:
  TSourceLanguageKind language_;
  TClassItemWarnings messageFlags_ = kExplorerMessageFlags;
  bool compressParams_ = true;
  bool keepDocItems_ = false;
  int updateCount_ = 0;
  int inhibited_ = 0;
  std::unique_ptr<TExplorerMetricsHandler> metricsHandler_;
  std::unique_ptr<TMessagesItem> messages_;
  std::shared_ptr<TModuleItem> model_;
};

// An explorer class: the language it parses and its constructor.
struct TModuleExplorerClass {
  const Char* name;
  TSourceLanguageKind language;
  std::unique_ptr<TModuleExplorer> (*create)();
};

// ---- design information ---------------------------------------------------------------

// Reads the components and event handlers of a form module for a parser; the
// IDE integration implements it.
class TDesignInfoExtractorBase : public TObject {
 public:
  TDesignInfoExtractorBase() = default;
  TDesignInfoExtractorBase(const TDesignInfoExtractorBase&) = delete;
  TDesignInfoExtractorBase& operator=(const TDesignInfoExtractorBase&) = delete;
  ~TDesignInfoExtractorBase() override = default;

  // Called after a complete parse with the model and the parsed text.
  virtual void Initialize(TModuleItem& model, const TStrings* strings, StringView text) = 0;
};

// A design-information extractor class (its constructor).
using TDesignInfoExtractorClass = std::unique_ptr<TDesignInfoExtractorBase> (*)();

// ---- the registry -----------------------------------------------------------------------

class TModuleExplorerRegistry : public TObject {
 public:
  TModuleExplorerRegistry();
  TModuleExplorerRegistry(const TModuleExplorerRegistry&) = delete;
  TModuleExplorerRegistry& operator=(const TModuleExplorerRegistry&) = delete;
  ~TModuleExplorerRegistry() override;

  // The class goes into the slot of its language (replacing what was there).
  void RegisterExplorer(const TModuleExplorerClass& explorerClass);
  void RegisterOptions(const TModuleExplorerOptionsClass& optionsClass);
  // Clears the slot of the class's language when it holds this class.
  void UnregisterExplorer(const TModuleExplorerClass& explorerClass);
  void UnregisterOptions(const TModuleExplorerOptionsClass& optionsClass);

  // nullptr when none is registered.
  const TModuleExplorerClass* ExplorerClass(TSourceLanguageKind language) const;
  const TModuleExplorerOptionsClass* OptionsClass(TSourceLanguageKind language) const;

  // The options instance of the language, created on first use from the
  // registered options class (a plain TModuleExplorerOptions when none is
  // registered) and owned by the registry until it is freed. Register the
  // options class before the first use.
  TModuleExplorerOptions& Options(TSourceLanguageKind language);

  // The first language (lanPascal, then lanCSharp) whose options handle the
  // file's extension; lanUndefined when none.
  TSourceLanguageKind LanguageOfFile(StringView fileName);
  bool IsSupportedFile(StringView fileName) { return LanguageOfFile(fileName) != TSourceLanguageKind::lanUndefined; }

  // A new explorer of the registered class; ENoExplorer when none is
  // registered (or its factory makes none).
  std::unique_ptr<TModuleExplorer> CreateExplorer(TSourceLanguageKind language);
  // CreateExplorer of the file's language (so an unsupported file raises
  // ENoExplorer).
  std::unique_ptr<TModuleExplorer> CreateExplorerForFile(StringView fileName);

 private:
  static constexpr int kSlots = 3;
  mutable std::recursive_mutex lock_;
  const TModuleExplorerClass* explorerClasses_[kSlots] = {nullptr, nullptr, nullptr};
  const TModuleExplorerOptionsClass* optionsClasses_[kSlots] = {nullptr, nullptr, nullptr};
  std::unique_ptr<TModuleExplorerOptions> optionsInstances_[kSlots];
};

// The global registry: nullptr before InitModuleExplorerRegistry and after
// DoneModuleExplorerRegistry.
TModuleExplorerRegistry* ModuleExplorerRegistry();
// Creates the global registry when it does not exist.
void InitModuleExplorerRegistry();
// Frees the global registry (its options instances with it) and clears the
// global.
void DoneModuleExplorerRegistry();

}  // namespace qor
