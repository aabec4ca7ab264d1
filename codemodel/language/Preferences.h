// The code-generation preferences of a source language: the prefixes of
// generated names (classes, records, interfaces, state fields, accessor
// methods, parameters), the default read and write access of new
// properties, the visibilities of generated members, the texts of generated
// accessor bodies, the interface conventions and a few C#-only choices.
//
// One TPreferences exists per language kind (lanUndefined, lanPascal,
// lanCSharp), created on first use by LanguagePreferences, plus one
// language-neutral instance (GlobalPreferences) with the Pascal defaults.
// They are freed only by FreeAllPreferences: nothing here is created or
// destroyed by static initialisers or destructors.
//
// The 41 published properties are stored by name (enumerations by their
// value names) as string values of the "Preferences" subkey of a language's
// settings key; LoadPreferencesFromRegistry / SavePreferencesToRegistry do
// that for one instance. Which properties are written depends on the
// instance's language and on ForceWriteAccessors (the Stored... rules below);
// loading reads every property that is present.
//
// Derived properties:
//   - AccessVisibility is read adjusted to the visibilities the instance's
//     language allows (the Pascal language for every instance but the C#
//     one); StateFieldVisibility is read as stored in the C# instance and
//     adjusted to the Pascal language's visibilities in the others. Without
//     language objects both read as stored.
//   - EmptyInterfaceRoot reads InterfaceRoot == irUnspecified; writing it
//     (when it changes) sets irUnspecified for true, irIInterface for false.
//   - ModifiersOrder reads and writes the C# language's modifier order in
//     the C# instance (when the language object exists; the text is kept
//     too) and is a plain text elsewhere.
//   - AutoModuleNameFmt (published as "_AutoModuleNameFmt") is
//     AutoModuleNameFormat with "[Class]" in place of its "%s"; writing it
//     puts "%s" in place of the first "[Class]".
//
// Threads: the background parser reads InterfacePrefix, which is read and
// written under the process-wide shared lock (foundation/text/TextStreams.h).
// Every other property belongs to the main thread. The instances are
// created under a lock, so the first LanguagePreferences call may come from
// any thread.
#pragma once

#include "codemodel/base/CodeModelTypes.h"
#include "codemodel/base/SourceLanguageKind.h"
#include "platform/os/Registry.h"
#include "platform/rtl/classes/Classes.h"
#include "platform/rtl/classes/TypInfo.h"
#include "platform/rtl/text/String.h"

namespace qor {

// How a C# state field name is cased from its property name.
enum TStateFieldCase : uint8_t { sfcUnchanged, sfcCamelCase, sfcLowerCase, sfcUpperCase };

class TPreferences : public TObject, public IPublished {
 public:
  // Pascal defaults, Language lanUndefined, ForceWriteAccessors off.
  TPreferences();
  TPreferences(const TPreferences&) = delete;
  TPreferences& operator=(const TPreferences&) = delete;
  ~TPreferences() override;

  const TClassInfo& PublishedClassInfo() const override;
  static const TClassInfo& StaticClassInfo();

  // ---- not published
  TSourceLanguageKind Language() const { return language_; }
  // Nothing when unchanged; lanCSharp applies the C# defaults.
  void SetLanguage(TSourceLanguageKind kind);
  bool ForceWriteAccessors() const { return forceWriteAccessors_; }
  // Nothing when unchanged; switching it on sets DefaultWriteAccess :=
  // rwMethod, PropWriteCode := true and PropExtWriteCode := true.
  void SetForceWriteAccessors(bool value);
  // The language-neutral instance (GlobalPreferences): its ModifiersOrder is
  // always a plain text.
  bool IsNeutral() const { return neutral_; }
  void SetNeutral(bool value) { neutral_ = value; }

  // ---- published properties, in declaration order
  TVisibility AccessVisibility() const;  // adjusted, see above
  void SetAccessVisibility(TVisibility value) { accessVisibility_ = value; }
  bool ApplyPropCats() const { return applyPropCats_; }
  void SetApplyPropCats(bool value) { applyPropCats_ = value; }
  bool AutoDeriveModuleName() const { return autoDeriveModuleName_; }
  void SetAutoDeriveModuleName(bool value) { autoDeriveModuleName_ = value; }
  const String& AutoModuleNameFormat() const { return autoModuleNameFormat_; }
  void SetAutoModuleNameFormat(const String& value) { autoModuleNameFormat_ = value; }
  // "_AutoModuleNameFmt". A format that cannot be applied reads as it is.
  // Writing escapes the other "%" of the text, so what was written reads
  // back unchanged.
  String AutoModuleNameFmt() const;
  void SetAutoModuleNameFmt(const String& value);
  const String& ClassPrefix() const { return classPrefix_; }
  void SetClassPrefix(const String& value) { classPrefix_ = value; }
  TRWAccess DefaultReadAccess() const { return defaultReadAccess_; }
  void SetDefaultReadAccess(TRWAccess value) { defaultReadAccess_ = value; }
  TRWAccess DefaultWriteAccess() const { return defaultWriteAccess_; }
  void SetDefaultWriteAccess(TRWAccess value) { defaultWriteAccess_ = value; }
  bool EmptyInterfaceRoot() const { return interfaceRoot_ == irUnspecified; }
  void SetEmptyInterfaceRoot(bool value);
  TBindingKind EventDispatchBinding() const { return eventDispatchBinding_; }
  void SetEventDispatchBinding(TBindingKind value) { eventDispatchBinding_ = value; }
  const String& EventDispatchPrefix() const { return eventDispatchPrefix_; }
  void SetEventDispatchPrefix(const String& value) { eventDispatchPrefix_ = value; }
  TVisibility EventDispatchVisibility() const { return eventDispatchVisibility_; }
  void SetEventDispatchVisibility(TVisibility value) { eventDispatchVisibility_ = value; }
  TVisibility EventhandlerVisibility() const { return eventhandlerVisibility_; }
  void SetEventhandlerVisibility(TVisibility value) { eventhandlerVisibility_ = value; }
  const String& FieldParamPrefix() const { return fieldParamPrefix_; }
  void SetFieldParamPrefix(const String& value) { fieldParamPrefix_ = value; }
  bool InstrumentedMethods() const { return instrumentedMethods_; }
  void SetInstrumentedMethods(bool value) { instrumentedMethods_ = value; }
  // Under the shared lock (any thread).
  String InterfacePrefix() const;
  void SetInterfacePrefix(const String& value);
  TInterfaceRoot InterfaceRoot() const { return interfaceRoot_; }
  void SetInterfaceRoot(TInterfaceRoot value) { interfaceRoot_ = value; }
  TCallConvention IntfCallConvention() const { return intfCallConvention_; }
  void SetIntfCallConvention(TCallConvention value) { intfCallConvention_ = value; }
  String ModifiersOrder() const;
  void SetModifiersOrder(const String& value);
  const String& MulticastAddPrefix() const { return multicastAddPrefix_; }
  void SetMulticastAddPrefix(const String& value) { multicastAddPrefix_ = value; }
  TVisibility MulticastMethodVisibility() const { return multicastMethodVisibility_; }
  void SetMulticastMethodVisibility(TVisibility value) { multicastMethodVisibility_ = value; }
  const String& MulticastRemovePrefix() const { return multicastRemovePrefix_; }
  void SetMulticastRemovePrefix(const String& value) { multicastRemovePrefix_ = value; }
  bool MulticastUsesEventVisibility() const { return multicastUsesEventVisibility_; }
  void SetMulticastUsesEventVisibility(bool value) { multicastUsesEventVisibility_ = value; }
  const String& NewMethodSnippet() const { return newMethodSnippet_; }
  void SetNewMethodSnippet(const String& value) { newMethodSnippet_ = value; }
  TCSMethodBinding PropBinding() const { return propBinding_; }
  void SetPropBinding(TCSMethodBinding value) { propBinding_ = value; }
  bool PropConstWriteParam() const { return propConstWriteParam_; }
  void SetPropConstWriteParam(bool value) { propConstWriteParam_ = value; }
  bool PropExtWriteCode() const { return propExtWriteCode_; }
  void SetPropExtWriteCode(bool value) { propExtWriteCode_ = value; }
  bool PropReadCode() const { return propReadCode_; }
  void SetPropReadCode(bool value) { propReadCode_ = value; }
  const String& PropReadSnippet() const { return propReadSnippet_; }
  void SetPropReadSnippet(const String& value) { propReadSnippet_ = value; }
  bool PropStateField() const { return propStateField_; }
  void SetPropStateField(bool value) { propStateField_ = value; }
  bool PropWriteCode() const { return propWriteCode_; }
  void SetPropWriteCode(bool value) { propWriteCode_ = value; }
  const String& PropWriteParam() const { return propWriteParam_; }
  void SetPropWriteParam(const String& value) { propWriteParam_ = value; }
  const String& PropWriteSnippet() const { return propWriteSnippet_; }
  void SetPropWriteSnippet(const String& value) { propWriteSnippet_ = value; }
  const String& ReadMethodPrefix() const { return readMethodPrefix_; }
  void SetReadMethodPrefix(const String& value) { readMethodPrefix_ = value; }
  bool ShowEmptyParamLists() const { return showEmptyParamLists_; }
  void SetShowEmptyParamLists(bool value) { showEmptyParamLists_ = value; }
  TStateFieldCase StateFieldCase() const { return stateFieldCase_; }
  void SetStateFieldCase(TStateFieldCase value) { stateFieldCase_ = value; }
  const String& StateFieldPrefix() const { return stateFieldPrefix_; }
  void SetStateFieldPrefix(const String& value) { stateFieldPrefix_ = value; }
  TVisibility StateFieldVisibility() const;  // adjusted, see above
  void SetStateFieldVisibility(TVisibility value) { stateFieldVisibility_ = value; }
  const String& StructPrefix() const { return structPrefix_; }
  void SetStructPrefix(const String& value) { structPrefix_ = value; }
  bool UsingInModule() const { return usingInModule_; }
  void SetUsingInModule(bool value) { usingInModule_ = value; }
  const String& WriteMethodPrefix() const { return writeMethodPrefix_; }
  void SetWriteMethodPrefix(const String& value) { writeMethodPrefix_ = value; }

  // ---- names
  // Outside C#: StateFieldPrefix + propName. In C#: the unqualified part of
  // propName (the C# language's identifier validator), cased by
  // StateFieldCase (camel case lowers a first letter A-Z; lower and upper
  // case convert the whole name), with StateFieldPrefix in front.
  String StateFieldName(const String& propName) const;
  // FieldParamPrefix + StripStateFieldPrefix(name): "FCount" gives "ACount".
  String FieldParamName(const String& name) const;
  // Removes StateFieldPrefix (case-sensitive) when an upper-case letter
  // follows it; then, with sfcCamelCase, raises a first letter a-z.
  String StripStateFieldPrefix(const String& name) const;

  // ---- stored rules (what SavePreferencesToRegistry writes)
  // ApplyPropCats, AutoDeriveModuleName, AutoModuleNameFormat and
  // InstrumentedMethods: while ForceWriteAccessors is off (no option page
  // edits them).
  bool StoredWhenNotForced() const { return !forceWriteAccessors_; }
  // NewMethodSnippet and PropBinding: in C# while ForceWriteAccessors is off.
  bool StoredCSharpNotForced() const { return IsCSharp() && !forceWriteAccessors_; }
  // ModifiersOrder: in C# (the C# options page edits it).
  bool StoredModifiersOrder() const { return IsCSharp(); }
  // EventhandlerVisibility: while ForceWriteAccessors is on.
  bool StoredWhenForced() const { return forceWriteAccessors_; }
  // ShowEmptyParamLists: outside C# (lanUndefined counts as Pascal).
  bool StoredPascal() const { return !IsCSharp(); }
  // StateFieldCase: in C#.
  bool StoredCSharp() const { return IsCSharp(); }
  // UsingInModule: in C# while ForceWriteAccessors is on.
  bool StoredCSharpForced() const { return IsCSharp() && forceWriteAccessors_; }

 private:
  bool IsCSharp() const { return language_ == TSourceLanguageKind::lanCSharp; }
  // The C# instance whose ModifiersOrder is the C# language's.
  bool UsesLanguageModifiersOrder() const { return IsCSharp() && !neutral_; }
  void ApplyCSharpDefaults();

  TSourceLanguageKind language_ = TSourceLanguageKind::lanUndefined;
  bool forceWriteAccessors_ = false;
  bool neutral_ = false;

  TVisibility accessVisibility_ = scPrivate;
  bool applyPropCats_ = false;
  bool autoDeriveModuleName_ = false;
  String autoModuleNameFormat_ = u"%ss";
  String classPrefix_ = u"T";
  TRWAccess defaultReadAccess_ = rwField;
  TRWAccess defaultWriteAccess_ = rwField;
  TBindingKind eventDispatchBinding_ = bkStatic;
  String eventDispatchPrefix_;
  TVisibility eventDispatchVisibility_ = scProtected;
  TVisibility eventhandlerVisibility_ = scPrivate;
  String fieldParamPrefix_ = u"A";
  bool instrumentedMethods_ = false;
  String interfacePrefix_ = u"I";  // under the shared lock
  TInterfaceRoot interfaceRoot_ = irIInterface;
  TCallConvention intfCallConvention_ = ccStdCall;
  String modifiersOrder_;
  String multicastAddPrefix_ = u"add_";
  TVisibility multicastMethodVisibility_ = scPublic;
  String multicastRemovePrefix_ = u"remove_";
  bool multicastUsesEventVisibility_ = true;
  String newMethodSnippet_;
  TCSMethodBinding propBinding_ = csmbNonVirtual;
  bool propConstWriteParam_ = true;
  bool propExtWriteCode_ = false;
  bool propReadCode_ = true;
  String propReadSnippet_ = u"Read Code";
  bool propStateField_ = false;
  bool propWriteCode_ = true;
  String propWriteParam_ = u"Value";
  String propWriteSnippet_ = u"Write Code";
  String readMethodPrefix_ = u"Get";
  bool showEmptyParamLists_ = false;
  TStateFieldCase stateFieldCase_ = sfcUnchanged;
  String stateFieldPrefix_ = u"F";
  TVisibility stateFieldVisibility_ = scPrivate;
  String structPrefix_ = u"T";
  bool usingInModule_ = true;
  String writeMethodPrefix_ = u"Set";
};

// ---- the process-wide instances ---------------------------------------------------------

// The instance of a language kind, created on first use and given that
// language (SetLanguage). A value outside the three kinds gives the
// lanUndefined instance.
TPreferences& LanguagePreferences(TSourceLanguageKind kind);
// The language-neutral instance, created on first use with the Pascal
// language and its defaults.
TPreferences& GlobalPreferences();
// ForceWriteAccessors := true on the three language instances (creating
// them). Called at start-up before the settings are loaded.
void ForceWriteAccessorsAll();
// Frees the three language instances and the neutral one (shut-down); the
// next call of LanguagePreferences or GlobalPreferences creates afresh.
void FreeAllPreferences();

// ---- registry --------------------------------------------------------------------------

// The name of the subkey of a language's settings key: "Preferences" +
// suffix (the settings store passes its IDE-version suffix).
String PreferencesKeyName(const String& suffix = String());

// languageKey: a registry whose current key is the language's settings key;
// it stays open on that key. Load reads the published properties from the
// subkey (opened read-only) and answers false, changing nothing, when the
// subkey does not exist. Save writes the stored properties into the subkey
// (created when missing) and answers false when it cannot be opened;
// failed writes raise ERegistryException.
[[nodiscard]] bool LoadPreferencesFromRegistry(TPreferences& prefs, TRegistry& languageKey,
                                               const String& suffix = String());
[[nodiscard]] bool SavePreferencesToRegistry(TPreferences& prefs, TRegistry& languageKey,
                                             const String& suffix = String());
// The same for LanguagePreferences(kind).
[[nodiscard]] bool LoadLanguagePreferences(TSourceLanguageKind kind, TRegistry& languageKey,
                                           const String& suffix = String());
[[nodiscard]] bool SaveLanguagePreferences(TSourceLanguageKind kind, TRegistry& languageKey,
                                           const String& suffix = String());

}  // namespace qor
