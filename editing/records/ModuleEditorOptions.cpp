/*
 * Publishes the editor options as named properties and keeps one options object per language, made
 * on demand. StaticClassInfo ties each property name to its getter and setter, and Load and Save
 * hand the object to a configuration store that works on those properties. EditorOptionsFor builds
 * a missing object with the factory registered for its language, so a factory has to be registered
 * before the first request to have an effect on it. Objects and factories live in one shared table
 * and are dropped separately.
 */
#include "editing/records/ModuleEditorOptions.h"

#include <algorithm>
#include <array>
#include <memory>

#include "foundation/core/QoExceptions.h"
#include "foundation/stores/ConfigStore.h"
#include "platform/rtl/system/SysUtils.h"

namespace qor {

namespace {

// Each name table lists its names in the order of the matching enum in the header. A new or moved
// enum value needs the same change here, or values and names no longer agree.
constexpr StringView kAccessMethodDelModeNames[] = {u"dmAsk", u"dmLeave", u"dmDelete"};
constexpr StringView kDefaultRenameScopeNames[] = {u"rsMethod", u"rsClass", u"rsModule"};
constexpr StringView kExtractMethodModeNames[] = {u"exmLeave", u"exmComment", u"exmTODOComment", u"exmRemove"};
constexpr StringView kInterfaceWizardStyleNames[] = {u"idsShowAlways", u"idsShowNonTrivials", u"idsShowNever"};
constexpr StringView kPropertyCompletionModeNames[] = {u"pcmConfirmation", u"pcmEnabled", u"pcmDisabled"};
constexpr StringView kParamRenameModeNames[] = {u"prmAsk", u"prmDisabled", u"prmEnabled"};

constexpr TTypeInfo TypeInfoTAccessMethodDelMode = EnumTypeInfo(u"TAccessMethodDelMode", kAccessMethodDelModeNames);
constexpr TTypeInfo TypeInfoTDefaultRenameScope = EnumTypeInfo(u"TDefaultRenameScope", kDefaultRenameScopeNames);
constexpr TTypeInfo TypeInfoTExtractMethodMode = EnumTypeInfo(u"TExtractMethodMode", kExtractMethodModeNames);
constexpr TTypeInfo TypeInfoTInterfaceWizardDialogStyle =
    EnumTypeInfo(u"TInterfaceWizardDialogStyle", kInterfaceWizardStyleNames);
constexpr TTypeInfo TypeInfoTPropertyCompletionMode =
    EnumTypeInfo(u"TPropertyCompletionMode", kPropertyCompletionModeNames);
constexpr TTypeInfo TypeInfoTParamRenameMode = EnumTypeInfo(u"TParamRenameMode", kParamRenameModeNames);

// Sizes both arrays and bounds SlotOf. A further language id needs a larger count before it can
// have options.
constexpr int kLanguageSlots = 3;

// Both arrays use the same slot number: objects holds the options in use, classes the factory that
// makes them. An empty factory means the plain base class.
struct TOptionsTables {
  std::array<std::unique_ptr<TModuleEditorOptions>, kLanguageSlots> objects;
  std::array<TEditorOptionsFactory, kLanguageSlots> classes;
};

// A function-local static is built on the first call, so registration also works from another
// file's static initialisation, whatever order that runs in.
TOptionsTables& Tables() {
  static TOptionsTables tables;
  return tables;
}

int SlotOf(TSourceLanguageKind language) {
  const int slot = static_cast<int>(language);
  // The range is checked while the slot is still a signed int, because the callers cast it to
  // size_t to index the arrays.
  if (slot < 0 || slot >= kLanguageSlots) throw EQoToolsException(Format(u"No editor options for language %d", {slot}));
  return slot;
}

}  // namespace

const TClassInfo& TIntelliReplaceOptions::StaticClassInfo() {
  using T = TIntelliReplaceOptions;
  // Built once, on the first call, and shared by all instances. ParamRenameMode and its setter are
  // virtual, so the member pointers reach the override of a language's own class, wherever that
  // keeps the mode.
  static const TClassInfo info =
      TClassInfoBuilder<T>(u"TIntelliReplaceOptions", u"ModuleEditorOptions")
          .Boolean(u"IncludeProlog", &T::IncludeProlog, &T::SetIncludeProlog)
          .Default()
          .Enum(u"ParamRenameMode", TypeInfoTParamRenameMode, &T::ParamRenameMode, &T::SetParamRenameMode)
          .Default()
          .Boolean(u"PlainText", &T::PlainText, &T::SetPlainText)
          .Default()
          .Boolean(u"RenameDefaultNames", &T::RenameDefaultNames, &T::SetRenameDefaultNames)
          .Default()
          .Build();
  return info;
}

const TClassInfo& TModuleEditorOptions::StaticClassInfo() {
  using T = TModuleEditorOptions;
  // The strings are the names under which the stores keep the values, so renaming one cuts it off
  // from settings already saved. CanAutoIDESync has a setter that does nothing and is never
  // stored, so a load cannot switch it on. It also decides whether AutoIDESync is stored. The
  // condition on ExplicitlyImplementInterfaces asks the virtual Language(), so it holds only for a
  // class that answers C#; the base answers lanUndefined.
  static const TClassInfo info =
      TClassInfoBuilder<T>(u"TModuleEditorOptions", u"ModuleEditorOptions")
          .Enum(u"AccessMethodDelMode", TypeInfoTAccessMethodDelMode, &T::AccessMethodDelMode,
                &T::SetAccessMethodDelMode)
          .Default()
          .Enum(u"AddMethodVisibility", TypeInfoTVisibility, &T::AddMethodVisibility, &T::SetAddMethodVisibility)
          .Default()
          .Enum(u"AddPropertyVisibility", TypeInfoTVisibility, &T::AddPropertyVisibility, &T::SetAddPropertyVisibility)
          .Default()
          .Boolean(u"AddToDoItem", &T::AddToDoItem, &T::SetAddToDoItem)
          .Default()
          .Boolean(u"AutoCompleteUsedUnits", &T::AutoCompleteUsedUnits, &T::SetAutoCompleteUsedUnits)
          .Default()
          .Boolean(u"AutoIDESync", &T::AutoIDESync, &T::SetAutoIDESync)
          .Default()
          .Stored(&T::CanAutoIDESync)
          .Integer(u"BlockIndention", &T::BlockIndention, &T::SetBlockIndention)
          .Default()
          .Boolean(u"CanAutoIDESync", &T::CanAutoIDESync, [](T&, bool) {})
          .Default()
          .Stored(false)
          .Str(u"CommentEntityText", &T::CommentEntityText, &T::SetCommentEntityText)
          .Str(u"CommentText", &T::CommentText, &T::SetCommentText)
          .Enum(u"DefaultRenameScope", TypeInfoTDefaultRenameScope, &T::DefaultRenameScope, &T::SetDefaultRenameScope)
          .Default()
          .Boolean(u"DeleteAccessMembers", &T::DeleteAccessMembers, &T::SetDeleteAccessMembers)
          .Default()
          .Boolean(u"ExplicitlyImplementInterfaces", &T::ExplicitlyImplementInterfaces,
                   &T::SetExplicitlyImplementInterfaces)
          .Default()
          .Stored([](const T& o) { return o.Language() == TSourceLanguageKind::lanCSharp; })
          .Enum(u"ExtractMethodMode", TypeInfoTExtractMethodMode, &T::ExtractMethodMode, &T::SetExtractMethodMode)
          .Default()
          .Enum(u"ImplementInterfaceVisibility", TypeInfoTVisibility, &T::ImplementInterfaceVisibility,
                &T::SetImplementInterfaceVisibility)
          .Default()
          .Boolean(u"InsertMembersSorted", &T::InsertMembersSorted, &T::SetInsertMembersSorted)
          .Default()
          .Enum(u"InterfaceWizardStyle", TypeInfoTInterfaceWizardDialogStyle, &T::InterfaceWizardStyle,
                &T::SetInterfaceWizardStyle)
          .Default()
          .Enum(u"PropertyCompletionMode", TypeInfoTPropertyCompletionMode, &T::PropertyCompletionMode,
                &T::SetPropertyCompletionMode)
          .Default()
          .Boolean(u"ReplaceAllExpressions", &T::ReplaceAllExpressions, &T::SetReplaceAllExpressions)
          .Default()
          .Boolean(u"SelectLanguageToken", &T::SelectLanguageToken, &T::SetSelectLanguageToken)
          .Default()
          .Str(u"ToDoText", &T::ToDoText, &T::SetToDoText)
          .Boolean(u"UseTabs", &T::UseTabs, &T::SetUseTabs)
          .Default()
          .Boolean(u"WarnClearEventHandler", &T::WarnClearEventHandler, &T::SetWarnClearEventHandler)
          .Default()
          .Integer(u"WrapIndention", &T::WrapIndention, &T::SetWrapIndention)
          .Default()
          .Integer(u"WrapMargin", &T::WrapMargin, &T::SetWrapMargin)
          .Default()
          .Build();
  return info;
}

// These three setters are also the published ones, so a value set through the property is limited
// too: a wrap margin of 20 becomes 40, and a block indention of 0 becomes 1.
void TModuleEditorOptions::SetBlockIndention(int value) { blockIndention_ = std::clamp(value, 1, 12); }
void TModuleEditorOptions::SetWrapMargin(int value) { wrapMargin_ = std::clamp(value, 40, 1024); }
void TModuleEditorOptions::SetWrapIndention(int value) { wrapIndention_ = std::clamp(value, 0, 20); }

void TModuleEditorOptions::Load(TConfigStore& store, const String& section) { store.ReadObject(this, section); }
void TModuleEditorOptions::Save(TConfigStore& store, const String& section) { store.WriteObject(this, section); }

TModuleEditorOptions& EditorOptionsFor(TSourceLanguageKind language) {
  const int slot = SlotOf(language);
  TOptionsTables& tables = Tables();
  // A reference to the slot itself, so the assignment below fills the table and the next call
  // finds the object.
  auto& object = tables.objects[static_cast<size_t>(slot)];
  if (!object) {
    const TEditorOptionsFactory& factory = tables.classes[static_cast<size_t>(slot)];
    // The result is dereferenced without a check, so a registered factory must return an object on
    // every call. A new object holds the default settings until Load is called on it.
    object = factory ? factory() : std::make_unique<TModuleEditorOptions>();
  }
  return *object;
}

void RegisterEditorOptionsClass(const TEditorOptionsFactory& factory) {
  if (!factory) return;
  // A throwaway object is made only to ask which language the factory serves, so the factory runs
  // once during registration. An empty factory or a null result is ignored.
  const std::unique_ptr<TModuleEditorOptions> probe = factory();
  if (!probe) return;
  // Replaces an earlier factory for the same language. A language outside the slots makes SlotOf
  // throw, and the table stays as it was.
  Tables().classes[static_cast<size_t>(SlotOf(probe->Language()))] = factory;
}

void UnregisterEditorOptionsClass(TSourceLanguageKind language) {
  // An object already made for the language stays in use. Once it has been freed, the next request
  // gets a plain TModuleEditorOptions.
  Tables().classes[static_cast<size_t>(SlotOf(language))] = nullptr;
}

void FreeEditorOptions() {
  // The factories stay registered, so a later EditorOptionsFor makes a fresh object of the same
  // class, without the settings loaded before.
  for (auto& object : Tables().objects) object.reset();
}

}  // namespace qor
