/*
 * Adapts Pascal to the current language mode and renders code items as Pascal declarations. The
 * mode selects the identifier validator, the visibilities, the hint directives and the optional
 * language features. SetLanguageMode replaces mode and validator as one step and then calls
 * Changed, so code that needs a matching pair must fetch both through GetIdentifierValidator. The
 * rendering methods change no state: they read the item and the mode, append the parts in the
 * order Pascal syntax expects, and leave out several directives that the mode does not know.
 */
#include "codemodel/language/PascalLanguage.h"

#include "codemodel/language/Classifiers.h"
#include "codemodel/language/IdentValidators.h"
#include "codemodel/language/Preferences.h"
#include "codemodel/model/items/ClassItems.h"
#include "codemodel/model/items/MemberItems.h"
#include "codemodel/model/items/ModuleItem.h"
#include "platform/rtl/system/SysUtils.h"

namespace qor {

// ============================================================================

TPascalLanguage::TPascalLanguage() : TSourceLanguage(TSourceLanguageKind::lanPascal, false) {
  // The validator is built for the mode already in force, which CreateIdentifierValidator reads
  // itself; constructing the language does not set a mode.
  SetIdentifierValidator(CreateIdentifierValidator());
  InstallPascalClassifiers(*this);
  // Both names denote the same root interface in Delphi, so sources may use either one.
  AddAlias(u"IUnknown", u"IInterface");
}

// Setting the current mode again returns at once: no validator is built and no observer is called.
void TPascalLanguage::SetLanguageMode(TDelphiLanguageMode mode) {
  if (mode == GetLanguageMode()) return;
  // A fresh validator for the new mode (one that a background parse holds
  // stays alive and is never changed in place), published together with
  // the mode: no reader finds the new mode with the old validator or the
  // other way round, and the observers hear of the change once both are in.
  ReplaceValidator(ValidatorFor(mode), [mode] { detail::StoreDelphiLanguageMode(mode); });
  Changed();
}

// The mode is read inside the callback, as the counterpart of the store in SetLanguageMode. Two
// separate calls could straddle a mode change and pair the old validator with the new mode.
std::shared_ptr<TIdentifierValidator> TPascalLanguage::GetIdentifierValidator(TDelphiLanguageMode& mode) const {
  return ValidatorWith([&mode] { mode = DelphiLanguageMode(); });
}

// The factory must be stored before ValidatorFor runs, because ValidatorFor loads it from the
// member. The mode stays as it is, hence the empty callback, and Changed is not called.
void TPascalLanguage::SetValidatorFactory(TValidatorFactory factory) {
  if (factory == validatorFactory_.load()) return;
  validatorFactory_.store(factory);
  const TDelphiLanguageMode mode = GetLanguageMode();
  ReplaceValidator(ValidatorFor(mode), [] {});
}

// Never returns null: without a factory, or when the factory returns null for this mode, the
// result is a plain TPascalIdentValidator. The factory is loaded once into a local, so a
// concurrent SetValidatorFactory cannot change it between the test and the call.
std::shared_ptr<TIdentifierValidator> TPascalLanguage::ValidatorFor(TDelphiLanguageMode mode) const {
  if (const TValidatorFactory factory = validatorFactory_.load()) {
    if (std::shared_ptr<TIdentifierValidator> validator = factory(mode)) return validator;
  }
  return std::make_shared<TPascalIdentValidator>();
}

std::shared_ptr<TIdentifierValidator> TPascalLanguage::CreateIdentifierValidator() const {
  return ValidatorFor(GetLanguageMode());
}

// When the platform already matches, the exact mode is kept. Switching .NET on and off again does
// not restore the earlier Win32 mode; it ends at dlmDelphi10_1Win32.
void TPascalLanguage::SetDotNet(bool on) {
  if (on == IsDotNetMode()) return;
  SetLanguageMode(on ? dlmDelphiDotNet2 : dlmDelphi10_1Win32);
}

// These are the directives the mode itself knows. WrittenHints adds hdUnimplemented when a
// declaration is rendered.
THintDirectives TPascalLanguage::GetHintDirectives() const {
  THintDirectives all{hdDeprecated, hdPlatform, hdLibrary, hdExperimental};
  if (GetLanguageMode() == dlmDelphi7Win32) all.Exclude(hdExperimental);
  return all;
}

TVisibilities TPascalLanguage::GetVisibilities() const {
  return GetLanguageMode() == dlmDelphi7Win32 ? kAllVisibilities - kStrictVisibilities : kAllVisibilities;
}

// Finds a replacement for a visibility that is not allowed, and scDefault when there is none. The
// comparisons rely on the ordinal order of TVisibility. A value above scProtected only falls as
// far as scPublic, so it never becomes protected or private.
TVisibility TPascalLanguage::AdjustVisibility(TVisibility v, TVisibilities allowed) const {
  if (allowed.Contains(v)) return v;
  if (v > scProtected) {
    // v itself was refused above, so the search starts one below it. For scPublic the loop
    // therefore does not run and the result is scDefault.
    for (int w = static_cast<int>(v) - 1; w >= scPublic; --w) {
      if (InVisibilitySet(allowed, w)) return static_cast<TVisibility>(w);
    }
    return scDefault;
  }
  // A strict visibility first tries its plain form. With only scPrivate allowed, scStrictProtected
  // becomes scProtected here, is refused, and then becomes scPrivate below.
  if (v == scStrictPrivate) {
    v = scPrivate;
    if (allowed.Contains(v)) return v;
  }
  if (v == scStrictProtected) {
    v = scProtected;
    if (allowed.Contains(v)) return v;
  }
  if (v == scProtected) v = scPrivate;
  return allowed.Contains(v) ? v : scDefault;
}

// The range follows the order of the TDelphiLanguageMode enumerators, so where a new mode is
// inserted decides whether it has generics. SupportsAttributes and SupportsClassDirectives have a
// lower bound only.
bool TPascalLanguage::SupportsGenerics() const {
  const TDelphiLanguageMode m = GetLanguageMode();
  return m >= dlmD2009Win32 && m <= dlmDelphi10_2Win32;
}

bool TPascalLanguage::SupportsAttributes() const { return GetLanguageMode() >= dlmD2010Win32; }

bool TPascalLanguage::SupportsClassDirectives() const { return GetLanguageMode() > dlmDelphi7Win32; }

String TPascalLanguage::GetUsesDeclaration(const TUsesClause& clause) const {
  return u"uses\r  " + clause.UsesList() + u";";
}

// ---- Pascal renderings ---------------------------------------------------------

namespace {

// "(params)"; an empty list is "()" when the Pascal preferences ask for it,
// else nothing.
String PascalParamList(StringView params) {
  if (!params.empty()) return String(u"(").append(params).append(u")");
  return LanguagePreferences(TSourceLanguageKind::lanPascal).ShowEmptyParamLists() ? String(u"()") : String();
}

// " hint1; hint2;" for the directives, or nothing.
// The hint directives of an item the language writes: those of the mode,
// and Free Pascal's unimplemented, which only a parsed source gives.
THintDirectives WrittenHints(const TCodeItem& item, THintDirectives ofMode) {
  // ofMode is a copy, so the caller's set is unchanged. In the Delphi 7 mode an item marked
  // platform and experimental keeps only platform.
  ofMode.Include(hdUnimplemented);
  return item.GetHintDirectives() & ofMode;
}

// The text follows a declaration that already has its semicolon, so it brings a leading blank and
// its own closing semicolon.
String PascalHintDirectives(THintDirectives hints, const String& deprecatedText) {
  const String text = HintDirectivesText(hints, deprecatedText, u"; ");
  return text.empty() ? String() : u" " + text + u";";
}

}  // namespace

// Builds the heading only, without members, "end" or a closing semicolon. The classifier of the
// class kind decides which of the stored parts are written.
String TPascalLanguage::GetClassDeclaration(const TClassItem& item) const {
  const TClassKind kind = item.ClassKind();
  // Held for the whole method, because the raw pointer taken from it below does not keep the
  // classifier alive.
  const std::shared_ptr<TClassifierKind> classifier = GetClassifier(kind);
  // Without installed classifiers everything the item holds is written.
  const TPascalClassifierKind* pascal = AsPascalClassifier(classifier.get());
  const TClassDirectives directives = item.Directives();

  String text = String(item.Name()) + u" = ";
  if (directives.Contains(cldPacked) && (pascal == nullptr || pascal->CanBePacked())) text += u"packed ";
  text += ClassKindKeyword(kind);
  if (!directives.Empty() && (pascal == nullptr || pascal->SupportsClassDirectives())) {
    // Only abstract or sealed have a word here; the others write nothing
    // (and no blank).
    const String directive = ClassDirectivesText(directives);
    if (!directive.empty()) text += u" " + directive;
  }

  String list = item.Ancestor();
  // Additional ancestors count only behind a first ancestor; without one they are dropped.
  if (!list.empty() && !item.AdditionalAncestors().empty() &&
      (classifier == nullptr || classifier->SupportsMultipleAncestors())) {
    list += u", " + item.AdditionalAncestors();
  }
  if (!item.Interfaces().empty() && (classifier == nullptr || classifier->SupportsInterfaces())) {
    // A class that implements interfaces names its ancestor first.
    if (kind == clClass && list.empty() && classifier != nullptr) list = classifier->GetDefaultAncestor();
    if (!list.empty()) list += u", ";
    list += item.Interfaces();
  }
  if (!list.empty()) text += u"(" + list + u")";

  // The square brackets are added here, so the item's GUID is expected without them.
  if ((kind == clInterface || kind == clDispInterface) && !item.GUID().empty()) {
    text += u"\r\n[" + item.GUID() + u"]";
  } else if (kind == clHelper || kind == clRecordHelper) {
    // A helper names its target after the parenthesized ancestor list, so this has to follow the
    // list.
    text += u" for " + item.HelperTarget();
  }
  return text;
}

// The item kind selects the form: ckMethodReference gets "reference to" in front, ckDelegate gets
// "of object" behind, and any other kind is written as a plain procedural type.
String TPascalLanguage::GetDelegateDeclaration(const TDelegateItem& item) const {
  String text = String(item.Name()) + u" = ";
  if (item.Kind() == ckMethodReference) text += u"reference to ";
  text += MethodKindKeyword(item.MethodKind());
  text += PascalParamList(item.Parameters());
  if (IsFunctionLikeKind(item.MethodKind())) text += u": " + item.GetDataName();
  // The calling convention goes after "of object": in front of it the
  // compilers reject it.
  if (item.Kind() == ckDelegate) text += u" of object";
  if (item.CallConvention() != ccDefault) text += u" " + CallConventionKeyword(item.CallConvention());
  text += u";";
  return text;
}

String TPascalLanguage::GetEnumDeclaration(const TEnumItem& item) const { return String(item.Name()); }

String TPascalLanguage::GetEnumValueDeclaration(const TEnumValueItem& item) const { return String(item.Name()) + u","; }

// An event is written as a property; for a multicast event the accessors there become "add" and
// "remove".
String TPascalLanguage::GetEventDeclaration(const TEventItem& item) const { return GetPropertyDeclaration(item); }

String TPascalLanguage::GetFieldDeclaration(const TFieldItem& item) const {
  String text = String(item.Name());
  const String type = item.GetDataName();
  // Without a type the colon goes too, which leaves the form of an untyped constant, "Name =
  // value;".
  if (!type.empty()) text += u": " + type;
  if (!item.Initializer().empty()) text += u" = " + item.Initializer();
  // A field's hints stand before its single closing semicolon and are separated by blanks, whereas
  // methods, routines and properties write theirs after it.
  text += HintDirectivesSuffix(WrittenHints(item, GetHintDirectives()), item.DeprecatedText(), u" ");
  text += u";";
  return text;
}

String TPascalLanguage::GetMethodDeclaration(const TMethodItem& item) const {
  const TMethodDirectives directives = item.Directives();
  const TDelphiLanguageMode mode = GetLanguageMode();
  const bool afterDelphi7 = mode > dlmDelphi7Win32;
  // The qualified name selects the free function that takes a mode, not the parameterless
  // IsDotNetMode that SetDotNet calls.
  const bool dotNet = ::qor::IsDotNetMode(mode);
  const bool implementation = item.Kind() == ckMethodImpl;

  String text;
  if (directives.Contains(pdClassMethod)) text += u"class ";
  text += MethodKindKeyword(item.MethodKind()) + u" ";
  if (implementation) text += item.GetBaseClass() + u".";
  text += String(item.Name()) + PascalParamList(item.Parameters());
  // Only function-like kinds write DataName as a result type, which leaves it free to hold the
  // message identifier of a handler.
  if (item.IsFunctionLike()) text += u": " + item.GetDataName();
  text += u";";
  // An implementation repeats no directive.
  if (implementation) return text;

  if (directives.Contains(pdReintroduce)) text += u" reintroduce;";
  if (directives.Contains(pdOverload)) text += u" overload;";
  const TBindingKind binding = item.GetBindingKind();
  if (binding == bkMessage) {
    // The message identifier is kept in DataName.
    text += u" message ";
    text += item.DataNameField();
    // bkStatic means no binding word at all. The "static;" directive below comes from pdStatic and
    // is independent of it.
    text += u";";
  } else if (binding != bkStatic) {
    text += u" " + BindingKindKeyword(binding) + u";";
  }
  if (afterDelphi7 && directives.Contains(pdStatic)) text += u" static;";
  if (item.CallConvention() != ccDefault) text += u" " + CallConventionKeyword(item.CallConvention()) + u";";
  if (directives.Contains(pdExternal)) {
    if (item.ExternalSpec().empty()) {
      text += u" external;";
    } else {
      text += u" external ";
      text += item.ExternalSpec();
      text += u";";
    }
  }
  if (!dotNet && !item.DispID().empty()) text += u" dispid " + item.DispID() + u";";
  if (afterDelphi7) {
    // On a method, pdSealed is written with the word "final".
    if (directives.Contains(pdSealed)) text += u" final;";
    if (!dotNet && directives.Contains(pdInline)) text += u" inline;";
    if (dotNet && directives.Contains(pdUnsafe)) text += u" unsafe;";
  }
  text += PascalHintDirectives(WrittenHints(item, GetHintDirectives()), item.DeprecatedText());
  if (directives.Contains(pdAbstract)) text += u" abstract;";
  return text;
}

String TPascalLanguage::GetPropertyDeclaration(const TPropertyItem& item) const {
  const TPropertyDirectives directives = item.Directives();
  const TDelphiLanguageMode mode = GetLanguageMode();
  const bool dotNet = ::qor::IsDotNetMode(mode);
  const bool isStatic = directives.Contains(prStatic);

  String text;
  if (mode > dlmDelphi7Win32 && isStatic) text += u"class ";
  text += u"property " + String(item.Name());
  // A redeclaration of an inherited property repeats neither its
  // parameters nor its type.
  if (!directives.Contains(prOverride)) {
    if (directives.Contains(prArray)) text += u"[" + item.ArrayStr() + u"]";
    text += u": " + item.GetDataName();
    if (directives.Contains(prIndex)) text += u" index " + item.IndexStr();
  }
  if (!item.ReadSpec().empty()) text += (item.IsMulticast() ? u" add " : u" read ") + item.ReadSpec();
  if (!item.WriteSpec().empty()) text += (item.IsMulticast() ? u" remove " : u" write ") + item.WriteSpec();
  if (directives.Contains(prReadOnly)) text += u" readonly";
  if (directives.Contains(prWriteOnly)) text += u" writeonly";
  // Storage specifiers and the dispid are left out for a class property.
  if (!isStatic) {
    if (directives.Contains(prStored)) text += u" stored " + item.StorageStr();
    if (item.DefaultSpec() == dsDefault) {
      text += u" default " + item.DefaultStr();
    } else if (item.DefaultSpec() == dsNoDefault) {
      text += u" nodefault";
    }
    if (!dotNet && !item.DispID().empty()) text += u" dispid " + item.DispID();
  }
  if (!dotNet && !item.ImplementsStr().empty()) text += u" implements " + item.ImplementsStr();
  // This marks the default array property and comes after a semicolon, as in "property Items[I:
  // Integer]: T read GetItem; default;". The "default" written above takes a value and belongs to
  // the specifiers.
  if (directives.Contains(prDefaultArray)) text += u"; default";
  text += u";";
  text += PascalHintDirectives(WrittenHints(item, GetHintDirectives()), item.DeprecatedText());
  return text;
}

String TPascalLanguage::GetRoutineDeclaration(const TProcData& item) const {
  const TMethodDirectives directives = item.Directives();
  const TDelphiLanguageMode mode = GetLanguageMode();
  // Tested by enumerator order, like SupportsGenerics, so a mode added after dlmDelphi10_2Win32
  // gets no "inline" until this bound is moved.
  const bool win32AfterDelphi7 = mode >= dlmDelphi9Win32 && mode <= dlmDelphi10_2Win32;

  String text = MethodKindKeyword(item.MethodKind()) + u" " + String(item.Name()) + PascalParamList(item.Parameters());
  if (item.IsFunctionLike()) text += u": " + item.GetDataName();
  text += u";";
  if (directives.Contains(pdOverload)) text += u" overload;";
  if (item.CallConvention() != ccDefault) text += u" " + CallConventionKeyword(item.CallConvention()) + u";";
  if (win32AfterDelphi7 && directives.Contains(pdInline)) {
    text += u" inline;";
  } else if (::qor::IsDotNetMode(mode) && directives.Contains(pdUnsafe)) {
    text += u" unsafe;";
  }
  if (directives.Contains(pdForward)) text += u" forward;";
  if (directives.Contains(pdExternal)) {
    text += u" external";
    if (!item.ExternalSpec().empty()) {
      text += u' ';
      text += item.ExternalSpec();
    }
    // "delayed" is part of the external clause, so it must come before the semicolon that closes
    // the clause.
    if (directives.Contains(pdDelayed) && mode >= dlmD2010Win32 && mode <= dlmDelphi10_2Win32) text += u" delayed";
    text += u";";
  }
  text += PascalHintDirectives(WrittenHints(item, GetHintDirectives()), item.DeprecatedText());
  return text;
}

// ============================================================================
}  // namespace qor
