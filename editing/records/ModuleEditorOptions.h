// The editing options of the module editors: one options object per source
// language, holding what every operation reads (indentation, wrapping,
// tabs, defaults of new members, confirmation modes, to-do texts), and the
// rename options.
//
// The settings are published properties (see StaticClassInfo), so the
// configuration stores keep them one value per property, named after it.
//
// AutoIDESync follows the host editor's settings and can only be switched
// on while CanAutoIDESync is: the add-in's start-up calls EnableAutoIDESync
// before it loads the options, so that a stored True is read back as True
// (loaded before, it would read as False and be saved as False).
#pragma once

#include <functional>
#include <memory>

#include "codemodel/base/CodeModelTypes.h"
#include "codemodel/base/SourceLanguageKind.h"
#include "platform/rtl/classes/Persistent.h"
#include "platform/rtl/classes/TypInfo.h"

namespace qor {

class TConfigStore;

enum TAccessMethodDelMode : uint8_t { dmAsk, dmLeave, dmDelete };
enum TDefaultRenameScope : uint8_t { rsMethod, rsClass, rsModule };
enum TExtractMethodMode : uint8_t { exmLeave, exmComment, exmTODOComment, exmRemove };
enum TInterfaceWizardDialogStyle : uint8_t { idsShowAlways, idsShowNonTrivials, idsShowNever };
enum TPropertyCompletionMode : uint8_t { pcmConfirmation, pcmEnabled, pcmDisabled };
enum TParamRenameMode : uint8_t { prmAsk, prmDisabled, prmEnabled };

// The line put above a commented-out entity by default.
inline constexpr const Char* kDefaultCommentEntityText = u"// TODO: <!Location!>";
// The body of a new routine by default (the macro Location names the routine).
inline constexpr const Char* kDefaultTodoBodyComment = u"// TODO -cQo: <!Location!> default body inserted";

// The rename options.
class TIntelliReplaceOptions : public TPersistent, public IPublished {
  QOR_PERSISTENT_CLASS(TIntelliReplaceOptions)

 public:
  const TClassInfo& PublishedClassInfo() const override { return StaticClassInfo(); }
  static const TClassInfo& StaticClassInfo();

  bool IncludeProlog() const { return includeProlog_; }
  void SetIncludeProlog(bool value) { includeProlog_ = value; }
  // A language's options may keep the mode elsewhere; the base keeps it here.
  virtual TParamRenameMode ParamRenameMode() const { return paramRenameMode_; }
  virtual void SetParamRenameMode(TParamRenameMode value) { paramRenameMode_ = value; }
  bool PlainText() const { return plainText_; }
  void SetPlainText(bool value) { plainText_ = value; }
  bool RenameDefaultNames() const { return renameDefaultNames_; }
  void SetRenameDefaultNames(bool value) { renameDefaultNames_ = value; }

 private:
  bool includeProlog_ = true;
  TParamRenameMode paramRenameMode_ = prmAsk;
  bool plainText_ = true;
  bool renameDefaultNames_ = true;
};

class TModuleEditorOptions : public TPersistent, public IPublished {
  QOR_PERSISTENT_CLASS(TModuleEditorOptions)

 public:
  // The defaults are the members' initial values; StaticClassInfo publishes them.
  TModuleEditorOptions() = default;
  ~TModuleEditorOptions() override = default;

  const TClassInfo& PublishedClassInfo() const override { return StaticClassInfo(); }
  static const TClassInfo& StaticClassInfo();

  // The rename options of the language; none for the base.
  virtual TIntelliReplaceOptions* IntelliReplaceOptions() { return nullptr; }
  // The language the options are for: lanUndefined for the base.
  virtual TSourceLanguageKind Language() const { return TSourceLanguageKind::lanUndefined; }

  // ---- published
  TAccessMethodDelMode AccessMethodDelMode() const { return accessMethodDelMode_; }
  void SetAccessMethodDelMode(TAccessMethodDelMode value) { accessMethodDelMode_ = value; }
  TVisibility AddMethodVisibility() const { return addMethodVisibility_; }
  void SetAddMethodVisibility(TVisibility value) { addMethodVisibility_ = value; }
  TVisibility AddPropertyVisibility() const { return addPropertyVisibility_; }
  void SetAddPropertyVisibility(TVisibility value) { addPropertyVisibility_ = value; }
  bool AddToDoItem() const { return addToDoItem_; }
  void SetAddToDoItem(bool value) { addToDoItem_ = value; }
  bool AutoCompleteUsedUnits() const { return autoCompleteUsedUnits_; }
  void SetAutoCompleteUsedUnits(bool value) { autoCompleteUsedUnits_ = value; }
  // AutoIDESync becomes true only while CanAutoIDESync is; stored only then.
  bool AutoIDESync() const { return autoIDESync_; }
  void SetAutoIDESync(bool value) { autoIDESync_ = value && canAutoIDESync_; }
  int BlockIndention() const { return blockIndention_; }
  // Clamped to 1..12.
  void SetBlockIndention(int value);
  // Not stored; set only by EnableAutoIDESync.
  bool CanAutoIDESync() const { return canAutoIDESync_; }
  const String& CommentEntityText() const { return commentEntityText_; }
  void SetCommentEntityText(const String& value) { commentEntityText_ = value; }
  const String& CommentText() const { return commentText_; }
  void SetCommentText(const String& value) { commentText_ = value; }
  TDefaultRenameScope DefaultRenameScope() const { return defaultRenameScope_; }
  void SetDefaultRenameScope(TDefaultRenameScope value) { defaultRenameScope_ = value; }
  bool DeleteAccessMembers() const { return deleteAccessMembers_; }
  void SetDeleteAccessMembers(bool value) { deleteAccessMembers_ = value; }
  // Stored only for the C# options.
  bool ExplicitlyImplementInterfaces() const { return explicitlyImplementInterfaces_; }
  void SetExplicitlyImplementInterfaces(bool value) { explicitlyImplementInterfaces_ = value; }
  TExtractMethodMode ExtractMethodMode() const { return extractMethodMode_; }
  void SetExtractMethodMode(TExtractMethodMode value) { extractMethodMode_ = value; }
  TVisibility ImplementInterfaceVisibility() const { return implementInterfaceVisibility_; }
  void SetImplementInterfaceVisibility(TVisibility value) { implementInterfaceVisibility_ = value; }
  bool InsertMembersSorted() const { return insertMembersSorted_; }
  void SetInsertMembersSorted(bool value) { insertMembersSorted_ = value; }
  TInterfaceWizardDialogStyle InterfaceWizardStyle() const { return interfaceWizardStyle_; }
  void SetInterfaceWizardStyle(TInterfaceWizardDialogStyle value) { interfaceWizardStyle_ = value; }
  TPropertyCompletionMode PropertyCompletionMode() const { return propertyCompletionMode_; }
  void SetPropertyCompletionMode(TPropertyCompletionMode value) { propertyCompletionMode_ = value; }
  bool ReplaceAllExpressions() const { return replaceAllExpressions_; }
  void SetReplaceAllExpressions(bool value) { replaceAllExpressions_ = value; }
  bool SelectLanguageToken() const { return selectLanguageToken_; }
  void SetSelectLanguageToken(bool value) { selectLanguageToken_ = value; }
  const String& ToDoText() const { return toDoText_; }
  void SetToDoText(const String& value) { toDoText_ = value; }
  bool UseTabs() const { return useTabs_; }
  void SetUseTabs(bool value) { useTabs_ = value; }
  bool WarnClearEventHandler() const { return warnClearEventHandler_; }
  void SetWarnClearEventHandler(bool value) { warnClearEventHandler_ = value; }
  int WrapIndention() const { return wrapIndention_; }
  // Clamped to 0..20.
  void SetWrapIndention(int value);
  int WrapMargin() const { return wrapMargin_; }
  // Clamped to 40..1024.
  void SetWrapMargin(int value);

  // ---- not published
  int GetBlockIndention() const { return blockIndention_; }
  // Whether new members go to the end of their section: not InsertMembersSorted.
  bool AppendMembers() const { return !insertMembersSorted_; }
  // CanAutoIDESync and AutoIDESync true.
  void EnableAutoIDESync() { canAutoIDESync_ = autoIDESync_ = true; }

  // The stored settings from (into) a section of a configuration store; a
  // missing value leaves its setting as it is.
  void Load(TConfigStore& store, const String& section);
  void Save(TConfigStore& store, const String& section);

 protected:
  TModuleEditorOptions(const TModuleEditorOptions&) = default;

 private:
  TAccessMethodDelMode accessMethodDelMode_ = dmAsk;
  TVisibility addMethodVisibility_ = scPublic;
  TVisibility addPropertyVisibility_ = scPublic;
  bool addToDoItem_ = true;
  bool autoCompleteUsedUnits_ = true;
  bool autoIDESync_ = false;
  int blockIndention_ = 2;
  bool canAutoIDESync_ = false;
  String commentEntityText_ = kDefaultCommentEntityText;
  String commentText_;
  TDefaultRenameScope defaultRenameScope_ = rsMethod;
  bool deleteAccessMembers_ = true;
  bool explicitlyImplementInterfaces_ = false;
  TExtractMethodMode extractMethodMode_ = exmTODOComment;
  TVisibility implementInterfaceVisibility_ = scStrictPrivate;
  bool insertMembersSorted_ = true;
  TInterfaceWizardDialogStyle interfaceWizardStyle_ = idsShowAlways;
  TPropertyCompletionMode propertyCompletionMode_ = pcmConfirmation;
  bool replaceAllExpressions_ = false;
  bool selectLanguageToken_ = false;
  String toDoText_ = kDefaultTodoBodyComment;
  bool useTabs_ = false;
  bool warnClearEventHandler_ = true;
  int wrapIndention_ = 4;
  int wrapMargin_ = 80;
};

// ---- the options of each language -------------------------------------------------

// Makes the options object of a language.
using TEditorOptionsFactory = std::function<std::unique_ptr<TModuleEditorOptions>()>;

// The options object of a language id (lanUndefined, lanPascal, lanCSharp),
// created on first use (an instance of the language's registered class,
// else a plain TModuleEditorOptions) and kept until FreeEditorOptions; the
// same object for every call. EQoToolsException for an id outside the
// three. Main thread only.
TModuleEditorOptions& EditorOptionsFor(TSourceLanguageKind language);
// Registers the class of the options a factory makes, in the slot of the
// language its objects answer. An options object already made for that
// language stays until FreeEditorOptions.
void RegisterEditorOptionsClass(const TEditorOptionsFactory& factory);
// Clears the registered class of that language.
void UnregisterEditorOptionsClass(TSourceLanguageKind language);
// Frees the options objects (at shutdown; references to them dangle).
void FreeEditorOptions();

}  // namespace qor
