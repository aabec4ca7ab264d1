/*
 * Holds the code-generation preferences of each source language, hands out the process-wide
 * instances and moves them to and from the registry. An instance starts with the Pascal defaults
 * of its member initialisers, and SetLanguage lays the C# defaults over them for C#. The instances
 * live in atomic slots that are filled on first use under one lock and emptied by
 * FreeAllPreferences. Loading and saving work through the published property table in
 * StaticClassInfo, whose getters, setters and stored rules decide what reaches the settings.
 * Several getters consult the Pascal or C# language object when it exists and fall back on the
 * stored field when it does not.
 */
#include "codemodel/language/Preferences.h"

#include <atomic>
#include <memory>
#include <mutex>

#include "codemodel/language/CSharpLanguage.h"
#include "codemodel/language/LanguageInterfaces.h"
#include "codemodel/language/PascalLanguage.h"
#include "codemodel/language/SourceLanguage.h"
#include "foundation/stores/ObjectAccess.h"
#include "foundation/text/TextStreams.h"
#include "platform/rtl/system/Exceptions.h"
#include "platform/rtl/system/SysUtils.h"
#include "platform/rtl/text/Unicode.h"

namespace qor {

namespace {

// ---- enumeration types of the published properties ------------------------------

constexpr StringView kRWAccessNames[] = {u"rwNone", u"rwField", u"rwMethod", u"rwCustom"};
constexpr StringView kBindingKindNames[] = {u"bkStatic",   u"bkVirtual", u"bkAbstract",
                                            u"bkOverride", u"bkDynamic", u"bkMessage"};
constexpr StringView kInterfaceRootNames[] = {u"irIInterface", u"irIUnknown", u"irUnspecified"};
constexpr StringView kCSMethodBindingNames[] = {u"csmbUndefined",        u"csmbNonVirtual",    u"csmbVirtual",
                                                u"csmbOverride",         u"csmbStatic",        u"csmbAbstract",
                                                u"csmbOverrideAbstract", u"csmbOverrideSealed"};
// The names stand in the order of TStateFieldCase, so a name's position is its enumerator's value:
// sfcLowerCase is 2 and stands third. Settings hold these texts, so changing one cuts it off from
// values saved earlier.
constexpr StringView kStateFieldCaseNames[] = {u"sfcUnchanged", u"sfcCamelCase", u"sfcLowerCase", u"sfcUpperCase"};

constexpr TTypeInfo TypeInfoTRWAccess = EnumTypeInfo(u"TRWAccess", kRWAccessNames);
constexpr TTypeInfo TypeInfoTBindingKind = EnumTypeInfo(u"TBindingKind", kBindingKindNames);
constexpr TTypeInfo TypeInfoTInterfaceRoot = EnumTypeInfo(u"TInterfaceRoot", kInterfaceRootNames);
constexpr TTypeInfo TypeInfoTCSMethodBinding = EnumTypeInfo(u"TCSMethodBinding", kCSMethodBindingNames);
constexpr TTypeInfo TypeInfoTStateFieldCase = EnumTypeInfo(u"TStateFieldCase", kStateFieldCaseNames);

// Stands in for the "%s" of the module name format in the text shown to the user, and is searched
// for when that text is written back.
constexpr StringView kClassPlaceholder = u"[Class]";

// "%" doubled, so that Format gives the text back.
String EscapePercent(StringView text) {
  // "50%" becomes "50%%". The reserve covers the text without its doubled signs, so a text with
  // "%" in it may still grow the buffer.
  String result;
  result.reserve(text.size());
  for (Char c : text) {
    result += c;
    if (c == u'%') result += u'%';
  }
  return result;
}

// The C# modifier order while the C# language object does not exist: the
// default order, as the language object would write it in the current mode.
String DefaultCSModifiersOrderText() {
  // The blank goes in front of every word but the first written, so skipping "async" outside the
  // C# 5 mode leaves no double or trailing blank.
  String text;
  for (TCSModifier m : kDefaultCSModifiersOrder) {
    if (m == csAsync && CSharpLanguageMode() != clmCSharp5) continue;
    if (!text.empty()) text += u' ';
    text += CSModifierKeyword(m);
  }
  return text;
}

// ---- the instances ----------------------------------------------------------------

constexpr int kLanguageKindCount = 3;

// Plain pointers with constant initialisation: nothing runs before main or
// at exit; FreeAllPreferences releases them.
std::mutex gCreateLock;
// Indexed by the ordinal of TSourceLanguageKind. A null slot means not created yet; gCreateLock
// must be held to fill or empty one, while reading needs only an acquire load.
std::atomic<TPreferences*> gLanguageInstances[kLanguageKindCount] = {};
std::atomic<TPreferences*> gGlobalInstance{nullptr};

// Keeps an out-of-range kind from indexing past the slots: with three kinds, 3 or -1 gives slot 0.
int LanguageIndex(TSourceLanguageKind kind) {
  const int index = static_cast<int>(kind);
  return index >= 0 && index < kLanguageKindCount ? index : 0;
}

// The absolute path of the preferences subkey below the language key's
// current key (opened through a registry of its own, so the caller's
// registry keeps its key).
String SubkeyPath(const TRegistry& languageKey, const String& suffix) {
  // The leading backslash makes the path absolute from the root key. With the current path "A\B"
  // and the suffix "1" the result is "\A\B\Preferences1"; without a current key it is
  // "\Preferences1".
  const String& base = languageKey.CurrentPath();
  String path = u"\\";
  if (languageKey.HasCurrentKey() && !base.empty()) path += base + u"\\";
  return path + PreferencesKeyName(suffix);
}

}  // namespace

// ---- TPreferences ------------------------------------------------------------------------

TPreferences::TPreferences() = default;
TPreferences::~TPreferences() = default;

const TClassInfo& TPreferences::PublishedClassInfo() const { return StaticClassInfo(); }

const TClassInfo& TPreferences::StaticClassInfo() {
  using T = TPreferences;
  // Built once, on the first call. Each Stored rule belongs to the property named just before it,
  // so a property inserted between the two would take the rule over. "_AutoModuleNameFmt" is not
  // stored because it is only another view of AutoModuleNameFormat, which is saved itself.
  static const TClassInfo info =
      TClassInfoBuilder<T>(u"TPreferences", u"Preferences")
          .Enum(u"AccessVisibility", TypeInfoTVisibility, &T::AccessVisibility, &T::SetAccessVisibility)
          .Boolean(u"ApplyPropCats", &T::ApplyPropCats, &T::SetApplyPropCats)
          .Stored(&T::StoredWhenNotForced)
          .Boolean(u"AutoDeriveModuleName", &T::AutoDeriveModuleName, &T::SetAutoDeriveModuleName)
          .Stored(&T::StoredWhenNotForced)
          .Str(u"AutoModuleNameFormat", &T::AutoModuleNameFormat, &T::SetAutoModuleNameFormat)
          .Stored(&T::StoredWhenNotForced)
          .Str(u"_AutoModuleNameFmt", &T::AutoModuleNameFmt, &T::SetAutoModuleNameFmt)
          .Stored(false)
          .Str(u"ClassPrefix", &T::ClassPrefix, &T::SetClassPrefix)
          .Enum(u"DefaultReadAccess", TypeInfoTRWAccess, &T::DefaultReadAccess, &T::SetDefaultReadAccess)
          .Enum(u"DefaultWriteAccess", TypeInfoTRWAccess, &T::DefaultWriteAccess, &T::SetDefaultWriteAccess)
          .Boolean(u"EmptyInterfaceRoot", &T::EmptyInterfaceRoot, &T::SetEmptyInterfaceRoot)
          .Enum(u"EventDispatchBinding", TypeInfoTBindingKind, &T::EventDispatchBinding, &T::SetEventDispatchBinding)
          .Str(u"EventDispatchPrefix", &T::EventDispatchPrefix, &T::SetEventDispatchPrefix)
          .Enum(u"EventDispatchVisibility", TypeInfoTVisibility, &T::EventDispatchVisibility,
                &T::SetEventDispatchVisibility)
          .Enum(u"EventhandlerVisibility", TypeInfoTVisibility, &T::EventhandlerVisibility,
                &T::SetEventhandlerVisibility)
          .Stored(&T::StoredWhenForced)
          .Str(u"FieldParamPrefix", &T::FieldParamPrefix, &T::SetFieldParamPrefix)
          .Boolean(u"InstrumentedMethods", &T::InstrumentedMethods, &T::SetInstrumentedMethods)
          .Stored(&T::StoredWhenNotForced)
          .Str(u"InterfacePrefix", &T::InterfacePrefix, &T::SetInterfacePrefix)
          .Enum(u"InterfaceRoot", TypeInfoTInterfaceRoot, &T::InterfaceRoot, &T::SetInterfaceRoot)
          .Enum(u"IntfCallConvention", TypeInfoTCallConvention, &T::IntfCallConvention, &T::SetIntfCallConvention)
          .Str(u"ModifiersOrder", &T::ModifiersOrder, &T::SetModifiersOrder)
          .Stored(&T::StoredModifiersOrder)
          .Str(u"MulticastAddPrefix", &T::MulticastAddPrefix, &T::SetMulticastAddPrefix)
          .Enum(u"MulticastMethodVisibility", TypeInfoTVisibility, &T::MulticastMethodVisibility,
                &T::SetMulticastMethodVisibility)
          .Str(u"MulticastRemovePrefix", &T::MulticastRemovePrefix, &T::SetMulticastRemovePrefix)
          .Boolean(u"MulticastUsesEventVisibility", &T::MulticastUsesEventVisibility,
                   &T::SetMulticastUsesEventVisibility)
          .Str(u"NewMethodSnippet", &T::NewMethodSnippet, &T::SetNewMethodSnippet)
          .Stored(&T::StoredCSharpNotForced)
          .Enum(u"PropBinding", TypeInfoTCSMethodBinding, &T::PropBinding, &T::SetPropBinding)
          .Stored(&T::StoredCSharpNotForced)
          .Boolean(u"PropConstWriteParam", &T::PropConstWriteParam, &T::SetPropConstWriteParam)
          .Boolean(u"PropExtWriteCode", &T::PropExtWriteCode, &T::SetPropExtWriteCode)
          .Boolean(u"PropReadCode", &T::PropReadCode, &T::SetPropReadCode)
          .Str(u"PropReadSnippet", &T::PropReadSnippet, &T::SetPropReadSnippet)
          .Boolean(u"PropStateField", &T::PropStateField, &T::SetPropStateField)
          .Boolean(u"PropWriteCode", &T::PropWriteCode, &T::SetPropWriteCode)
          .Str(u"PropWriteParam", &T::PropWriteParam, &T::SetPropWriteParam)
          .Str(u"PropWriteSnippet", &T::PropWriteSnippet, &T::SetPropWriteSnippet)
          .Str(u"ReadMethodPrefix", &T::ReadMethodPrefix, &T::SetReadMethodPrefix)
          .Boolean(u"ShowEmptyParamLists", &T::ShowEmptyParamLists, &T::SetShowEmptyParamLists)
          .Stored(&T::StoredPascal)
          .Enum(u"StateFieldCase", TypeInfoTStateFieldCase, &T::StateFieldCase, &T::SetStateFieldCase)
          .Stored(&T::StoredCSharp)
          .Str(u"StateFieldPrefix", &T::StateFieldPrefix, &T::SetStateFieldPrefix)
          .Enum(u"StateFieldVisibility", TypeInfoTVisibility, &T::StateFieldVisibility, &T::SetStateFieldVisibility)
          .Str(u"StructPrefix", &T::StructPrefix, &T::SetStructPrefix)
          .Boolean(u"UsingInModule", &T::UsingInModule, &T::SetUsingInModule)
          .Stored(&T::StoredCSharpForced)
          .Str(u"WriteMethodPrefix", &T::WriteMethodPrefix, &T::SetWriteMethodPrefix)
          .Build();
  return info;
}

// Switching to C# overwrites values already set, so the language has to be chosen before settings
// are loaded or changed. Switching away from C# brings no Pascal defaults back; those come only
// from the member initialisers of a new instance.
void TPreferences::SetLanguage(TSourceLanguageKind kind) {
  if (kind == language_) return;
  language_ = kind;
  if (kind == TSourceLanguageKind::lanCSharp) ApplyCSharpDefaults();
}

// Sets only the values that C# needs set anew; the others, such as the parameter prefix "A" and
// the accessor prefixes "Get" and "Set", keep their initial values.
void TPreferences::ApplyCSharpDefaults() {
  accessVisibility_ = kCSPrivate;
  // The class name alone: "Order" gives "Order", where the initial "%ss" gives "Orders".
  autoModuleNameFormat_ = u"%s";
  classPrefix_.clear();
  defaultReadAccess_ = rwMethod;
  defaultWriteAccess_ = rwMethod;
  eventDispatchPrefix_ = u"Do";
  eventDispatchVisibility_ = kCSProtected;
  eventhandlerVisibility_ = kCSPrivate;
  interfaceRoot_ = irUnspecified;
  {
    TCSharpLanguage* cs = CSharpLanguage();
    // Assigned to the field directly, because SetModifiersOrder would write the text back into the
    // language object. The copy serves as the fallback for ModifiersOrder when there is no
    // language object.
    modifiersOrder_ = cs ? cs->GetModifiersOrder() : DefaultCSModifiersOrderText();
  }
  multicastMethodVisibility_ = kCSPublic;
  propStateField_ = true;
  propWriteSnippet_ = u"Ext. Write Code";
  showEmptyParamLists_ = true;
  stateFieldCase_ = sfcCamelCase;
  stateFieldPrefix_.clear();
  stateFieldVisibility_ = kCSPrivate;
  structPrefix_.clear();
}

// The three values are set only at the moment of switching on. Later setters or a load may change
// them again, and switching off does not restore what they were.
void TPreferences::SetForceWriteAccessors(bool value) {
  if (value == forceWriteAccessors_) return;
  forceWriteAccessors_ = value;
  if (value) {
    defaultWriteAccess_ = rwMethod;
    propWriteCode_ = true;
    propExtWriteCode_ = true;
  }
}

TVisibility TPreferences::AccessVisibility() const {
  // Each instance adjusts to its own language's visibilities: the C# numbers
  // mean other visibilities than the Pascal ones, so the Pascal rules would
  // turn a C# "private" into "internal" in the Delphi 7 mode.
  const TSourceLanguage* language = nullptr;
  if (IsCSharp()) {
    language = CSharpLanguage();
  } else {
    language = PascalLanguage();
  }
  if (!language) return accessVisibility_;
  // The adjustment happens on reading and leaves the field alone, so a visibility the current mode
  // lacks comes back once the mode allows it. The published table reads through this getter, so a
  // save writes the adjusted value.
  return language->AdjustVisibility(accessVisibility_, language->GetVisibilities());
}

// The Pascal rules apply to the undefined and neutral instances too, since only the C# instance
// returns early.
TVisibility TPreferences::StateFieldVisibility() const {
  if (IsCSharp()) return stateFieldVisibility_;
  const TPascalLanguage* pascal = PascalLanguage();
  if (!pascal) return stateFieldVisibility_;
  return pascal->AdjustVisibility(stateFieldVisibility_, pascal->GetVisibilities());
}

void TPreferences::SetEmptyInterfaceRoot(bool value) {
  // The comparison is with the derived flag, not the field: writing false while the root is
  // irIUnknown changes nothing, so that choice is not replaced by irIInterface.
  if (value == EmptyInterfaceRoot()) return;
  interfaceRoot_ = value ? irUnspecified : irIInterface;
}

String TPreferences::AutoModuleNameFmt() const {
  try {
    // The initial format "%ss" reads as "[Class]s", and a doubled "%%" reads as a single "%".
    return Format(autoModuleNameFormat_, {kClassPlaceholder});
  } catch (const Exception&) {
    // A hand-edited format with other specifiers ("%d", "%s%s") cannot be
    // applied; show it as it is rather than fail the reader.
    return autoModuleNameFormat_;
  }
}

// "50%[Class]" is stored as "50%%%s". Only the first placeholder becomes "%s"; a second "[Class]"
// stays as plain text. Without a placeholder the whole text is escaped and gives the same module
// name for every class.
void TPreferences::SetAutoModuleNameFmt(const String& value) {
  const size_t pos = value.find(kClassPlaceholder);
  if (pos == String::npos) {
    autoModuleNameFormat_ = EscapePercent(value);
    return;
  }
  const StringView text(value);
  autoModuleNameFormat_ =
      EscapePercent(text.substr(0, pos)) + u"%s" + EscapePercent(text.substr(pos + kClassPlaceholder.size()));
}

// Returns a copy made while the lock is held; a reference would let the caller read the text after
// the lock is released, while the main thread may be replacing it.
String TPreferences::InterfacePrefix() const {
  SharedLockGuard guard;
  return interfacePrefix_;
}

void TPreferences::SetInterfacePrefix(const String& value) {
  SharedLockGuard guard;
  interfacePrefix_ = value;
}

// In the C# instance the language object is asked each time, so a change made there directly shows
// here although modifiersOrder_ still holds the older text.
String TPreferences::ModifiersOrder() const {
  if (UsesLanguageModifiersOrder()) {
    if (const TCSharpLanguage* cs = CSharpLanguage()) return cs->GetModifiersOrder();
  }
  return modifiersOrder_;
}

void TPreferences::SetModifiersOrder(const String& value) {
  // Kept even when the language object takes the order over, so there is a text to read once that
  // object is gone.
  modifiersOrder_ = value;
  if (UsesLanguageModifiersOrder()) {
    if (TCSharpLanguage* cs = CSharpLanguage()) cs->SetModifiersOrder(value);
  }
}

String TPreferences::StateFieldName(const String& propName) const {
  if (!IsCSharp()) return stateFieldPrefix_ + propName;
  // The shared pointer keeps the validator alive for the call even if the language swaps in
  // another one. The basic C# validator steps in when there is no language object or it has no
  // validator.
  std::shared_ptr<TIdentifierValidator> validator;
  if (const TCSharpLanguage* cs = CSharpLanguage()) validator = cs->GetIdentifierValidator();
  String name = validator ? validator->GetUnqualifiedName(propName)
                          : TBasicIdentValidator(TSourceLanguageKind::lanCSharp).GetUnqualifiedName(propName);
  switch (stateFieldCase_) {
    case sfcUnchanged: break;
    case sfcCamelCase:
      // Only the first character changes, and only within A-Z: "Count" gives "count", "URLName"
      // gives "uRLName", and a name starting with "_" stays as it is.
      if (!name.empty() && name[0] >= u'A' && name[0] <= u'Z') name[0] = static_cast<Char>(name[0] - u'A' + u'a');
      break;
    case sfcLowerCase: name = AnsiLowerCase(name); break;
    case sfcUpperCase: name = AnsiUpperCase(name); break;
  }
  return stateFieldPrefix_ + name;
}

String TPreferences::FieldParamName(const String& name) const {
  return fieldParamPrefix_ + StripStateFieldPrefix(name);
}

String TPreferences::StripStateFieldPrefix(const String& name) const {
  String result = name;
  const size_t n = stateFieldPrefix_.size();
  // The size test keeps name[n] in range, so a name that is just "F" stays whole. The upper-case
  // test spares names that merely begin with the prefix letter: "FCount" gives "Count", but
  // "Formula" stays "Formula".
  if (n > 0 && name.size() > n && StringView(name).substr(0, n) == stateFieldPrefix_ && IsUpper(name[n])) {
    result.erase(0, n);
  }
  // Undoes the lowering done by StateFieldName. With the C# defaults, where the prefix is empty,
  // "count" becomes "Count", and FieldParamName makes "ACount" of it.
  if (stateFieldCase_ == sfcCamelCase && !result.empty() && result[0] >= u'a' && result[0] <= u'z') {
    result[0] = static_cast<Char>(result[0] - u'a' + u'A');
  }
  return result;
}

// ---- the process-wide instances ---------------------------------------------------------

TPreferences& LanguagePreferences(TSourceLanguageKind kind) {
  const int index = LanguageIndex(kind);
  // Once the instance exists no lock is taken. The acquire load pairs with the release store
  // below, so a thread that sees the pointer also sees the finished object.
  if (TPreferences* prefs = gLanguageInstances[index].load(std::memory_order_acquire)) return *prefs;
  std::lock_guard<std::mutex> lock(gCreateLock);
  // Looked up again because another thread may have created the instance while this one waited for
  // the lock. Relaxed order is enough here, as the mutex already orders the two threads.
  TPreferences* prefs = gLanguageInstances[index].load(std::memory_order_relaxed);
  if (!prefs) {
    auto created = std::make_unique<TPreferences>();
    // Must come before the store, or another thread could read Pascal defaults from the C#
    // instance. It runs with gCreateLock held, which is not recursive, so nothing called from
    // SetLanguage may ask for an instance that does not exist yet. The kind is taken from the
    // index, so an out-of-range kind is not kept in the object.
    created->SetLanguage(static_cast<TSourceLanguageKind>(index));
    prefs = created.release();
    gLanguageInstances[index].store(prefs, std::memory_order_release);
  }
  return *prefs;
}

// Created in the same way as the language instances and under the same lock, but kept in a slot of
// its own, so changes to the Pascal instance do not reach it.
TPreferences& GlobalPreferences() {
  if (TPreferences* prefs = gGlobalInstance.load(std::memory_order_acquire)) return *prefs;
  std::lock_guard<std::mutex> lock(gCreateLock);
  TPreferences* prefs = gGlobalInstance.load(std::memory_order_relaxed);
  if (!prefs) {
    auto created = std::make_unique<TPreferences>();
    created->SetNeutral(true);
    created->SetLanguage(TSourceLanguageKind::lanPascal);
    prefs = created.release();
    gGlobalInstance.store(prefs, std::memory_order_release);
  }
  return *prefs;
}

void ForceWriteAccessorsAll() {
  for (int i = 0; i < kLanguageKindCount; ++i) {
    // An instance that already has the switch on is left as it is, so a repeated call does not
    // reset its write access values.
    LanguagePreferences(static_cast<TSourceLanguageKind>(i)).SetForceWriteAccessors(true);
  }
}

// References handed out earlier dangle afterwards, and the lock does not hold back threads that
// already have one, so users of the preferences must have finished. Each slot is emptied as its
// object is deleted, which makes a second call harmless.
void FreeAllPreferences() {
  std::lock_guard<std::mutex> lock(gCreateLock);
  for (auto& slot : gLanguageInstances) delete slot.exchange(nullptr, std::memory_order_acq_rel);
  delete gGlobalInstance.exchange(nullptr, std::memory_order_acq_rel);
}

// ---- registry --------------------------------------------------------------------------

String PreferencesKeyName(const String& suffix) { return u"Preferences" + suffix; }

bool LoadPreferencesFromRegistry(TPreferences& prefs, TRegistry& languageKey, const String& suffix) {
  // A registry object of its own, opened for reading only, leaves the caller's on its current key.
  TRegistry registry(languageKey.RootKey(), true);
  if (!registry.OpenKeyReadOnly(SubkeyPath(languageKey, suffix))) return false;
  LoadPublishedPropsFromRegistry(&prefs, registry);
  return true;
}

bool SavePreferencesToRegistry(TPreferences& prefs, TRegistry& languageKey, const String& suffix) {
  // Takes over the read-only state of the caller's registry instead of asking for more access than
  // the caller has.
  TRegistry registry(languageKey.RootKey(), languageKey.ReadOnly());
  if (!registry.OpenKey(SubkeyPath(languageKey, suffix), true)) return false;
  // Values are read through the getters and filtered by the stored rules, so which ones are
  // written depends on the language and on ForceWriteAccessors at this moment.
  SavePublishedPropsToRegistry(&prefs, registry);
  return true;
}

bool LoadLanguagePreferences(TSourceLanguageKind kind, TRegistry& languageKey, const String& suffix) {
  // Creates the instance when it does not exist yet, so after a false answer it is there with its
  // defaults.
  return LoadPreferencesFromRegistry(LanguagePreferences(kind), languageKey, suffix);
}

bool SaveLanguagePreferences(TSourceLanguageKind kind, TRegistry& languageKey, const String& suffix) {
  return SavePreferencesToRegistry(LanguagePreferences(kind), languageKey, suffix);
}

}  // namespace qor
