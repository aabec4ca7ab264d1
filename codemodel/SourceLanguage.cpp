/*
 * Implements the two process-wide language objects, which hold naming rules and write code items
 * as Pascal or C# declarations. TSourceLanguage carries what both share: reserved words, aliases,
 * observers, and the classifier and validator slots, which sit behind a lock and are handed out as
 * shared_ptr copies. The language modes are stored outside the objects; a mode setter stores the
 * new value first and then notifies the observers. The renderers combine an item with the current
 * mode and, for classes, with the classifier, and leave out parts these do not support.
 * InitSourceLanguages has to run before the objects are used, and DoneSourceLanguages frees them.
 */
#include "codemodel/SourceLanguage.h"

#include <algorithm>
#include <atomic>
#include <utility>

#include "codemodel/Classifiers.h"
#include "codemodel/ClassItems.h"
#include "codemodel/CodeItemModel.h"
#include "codemodel/IdentValidators.h"
#include "codemodel/MemberItems.h"
#include "codemodel/ModuleItem.h"
#include "codemodel/Preferences.h"
#include "foundation/QoExceptions.h"
#include "platform/rtl/SysUtils.h"

namespace qor {

namespace {

// The process-wide objects. Created and freed on the main thread at start-up
// and shut-down; read from any thread in between.
std::atomic<TPascalLanguage*> g_pascal{nullptr};
std::atomic<TCSharpLanguage*> g_csharp{nullptr};

// Takes an int so that the search loops below can pass computed values; the range test comes
// before the cast and the set lookup.
bool InSet(TVisibilities set, int v) { return v >= 0 && v < 8 && set.Contains(static_cast<TVisibility>(v)); }

}  // namespace

// ============================================================================
// TSourceLanguage
// ============================================================================

TSourceLanguage::TSourceLanguage(TSourceLanguageKind kind, bool caseSensitive)
    : languageKind_(kind), caseSensitive_(caseSensitive) {
  // The case rule is set before any word is added, because both the sort order and the duplicate
  // test depend on it. As in Delphi's string lists, ignoring duplicates and Find both need a
  // sorted list.
  reservedWords_.SetCaseSensitive(caseSensitive);
  reservedWords_.SetDuplicates(TDuplicates::dupIgnore);
  reservedWords_.SetSorted(true);
}

TSourceLanguage::~TSourceLanguage() {
  // Writes the field directly instead of calling SetLanguage, which would call RemoveObserver and
  // change the list during this loop. With the null pointer, an observer that outlives the
  // language does not touch it in its own destructor.
  for (TLanguageObserver* observer : observers_) observer->language_ = nullptr;
  observers_.clear();
}

// Compares identity, not languageKind_. The answer is therefore false while the constructor runs,
// since the global pointer is stored after construction, and false again during destruction.
bool TSourceLanguage::IsPascal() const { return this == g_pascal.load(std::memory_order_acquire); }
bool TSourceLanguage::IsCSharp() const { return this == g_csharp.load(std::memory_order_acquire); }

bool TSourceLanguage::SameName(StringView a, StringView b) const {
  return caseSensitive_ ? a == b : AnsiSameText(a, b);
}

// Has to follow the same case rule as SameName, so that names which compare as 0 are also the same
// name.
int TSourceLanguage::CompareNames(StringView a, StringView b) const {
  return caseSensitive_ ? CompareStr(a, b) : AnsiCompareText(a, b);
}

// Resolves one step: the target is not looked up again. With the Pascal alias, "iunknown" gives
// "IInterface" because SameName ignores case there; a name without an alias comes back unchanged.
String TSourceLanguage::ResolveAlias(const String& name) const {
  for (const TNameValuePair& alias : aliases_) {
    if (SameName(alias.Name, name)) return alias.Value;
  }
  return name;
}

void TSourceLanguage::AddAlias(const String& name, const String& target) {
  for (TNameValuePair& alias : aliases_) {
    // A known name gets its target replaced, so there is one entry per name and ResolveAlias can
    // stop at the first match.
    if (SameName(alias.Name, name)) {
      alias.Value = target;
      return;
    }
  }
  aliases_.push_back({name, target});
}

bool TSourceLanguage::IsReservedWord(const String& word) const {
  int index = 0;
  return reservedWords_.Find(word, index);
}

void TSourceLanguage::AddReservedWord(const String& word) { reservedWords_.Add(word); }

void TSourceLanguage::AddReservedWords(std::initializer_list<const Char*> words) {
  reservedWords_.BeginUpdate();
  for (const Char* w : words) reservedWords_.Add(w);
  reservedWords_.EndUpdate();
}

std::shared_ptr<TClassifierKind> TSourceLanguage::GetClassifier(TClassKind kind) const {
  std::lock_guard lock(slotsLock_);
  // The unsigned cast turns a negative kind into a large number, so one comparison covers both
  // ends of the range. The copy made under the lock keeps the classifier alive for the caller even
  // if the slot is replaced right afterwards.
  return static_cast<unsigned>(kind) < classifiers_.size() ? classifiers_[kind] : nullptr;
}

std::shared_ptr<TClassifierKind> TSourceLanguage::GetNamespaceClassifier() const {
  std::lock_guard lock(slotsLock_);
  return namespaceClassifier_;
}

std::shared_ptr<TClassifierKind> TSourceLanguage::GetEnumClassifier() const {
  std::lock_guard lock(slotsLock_);
  return enumClassifier_;
}

// Namespaces and enums have slots of their own outside the array indexed by class kind, so they
// are picked out before the kind is converted.
std::shared_ptr<TClassifierKind> TSourceLanguage::ClassifierOfItemKind(TCodeItemKind kind) const {
  if (kind == ckNameSpace) return GetNamespaceClassifier();
  if (kind == ckEnum) return GetEnumClassifier();
  return GetClassifier(ClassKindOfItemKind(kind));
}

std::shared_ptr<TClassifierKind> TSourceLanguage::ClassifierOfKeyword(const String& word) const {
  if (!word.empty()) {
    // The first letter is a cheap filter; SameName makes the decision by the language's case rule.
    // "ENUM" thus finds the enum classifier in Pascal, while in C# it goes on to the class keyword
    // lookup.
    const Char first = UpperCase(StringView(word).substr(0, 1))[0];
    if (first == u'E' && SameName(word, u"enum")) return GetEnumClassifier();
    if (first == u'N' && SameName(word, u"namespace")) return GetNamespaceClassifier();
  }
  return GetClassifier(ClassKindFromKeyword(word, languageKind_));
}

void TSourceLanguage::SetClassifier(TClassKind kind, std::shared_ptr<TClassifierKind> classifier) {
  if (static_cast<unsigned>(kind) >= classifiers_.size()) return;
  // Done before the classifier goes into the slot, because from then on other threads may be
  // reading it. A null classifier is allowed and empties the slot.
  if (classifier) classifier->SetClassKind(kind);
  std::shared_ptr<TClassifierKind> old;
  {
    std::lock_guard lock(slotsLock_);
    old = std::exchange(classifiers_[kind], std::move(classifier));
  }
  // old is released here, outside the lock.
}

void TSourceLanguage::SetNamespaceClassifier(std::shared_ptr<TClassifierKind> classifier) {
  std::lock_guard lock(slotsLock_);
  // The swap leaves the old classifier in the parameter, which is destroyed after the local lock.
  // Its destructor therefore does not run with slotsLock_ held by this call.
  namespaceClassifier_.swap(classifier);
}

void TSourceLanguage::SetEnumClassifier(std::shared_ptr<TClassifierKind> classifier) {
  std::lock_guard lock(slotsLock_);
  enumClassifier_.swap(classifier);
}

std::shared_ptr<TIdentifierValidator> TSourceLanguage::GetIdentifierValidator() const {
  std::lock_guard lock(slotsLock_);
  return validator_;
}

void TSourceLanguage::SetIdentifierValidator(std::shared_ptr<TIdentifierValidator> validator) {
  std::lock_guard lock(slotsLock_);
  // Setting the installed object again changes nothing.
  if (validator_ == validator) return;
  validator_.swap(validator);
  // The previous validator goes with `validator` at the end of this scope,
  // unless a reader still holds it.
}

std::shared_ptr<TIdentifierValidator> TSourceLanguage::CreateIdentifierValidator() const {
  return std::make_shared<TBasicIdentValidator>(languageKind_);
}

// Null and repeated observers are ignored, so an observer is notified once per change. The list is
// not covered by slotsLock_: adding, removing and notifying have to stay on one thread.
void TSourceLanguage::AddObserver(TLanguageObserver* observer) {
  if (observer == nullptr) return;
  if (std::find(observers_.begin(), observers_.end(), observer) != observers_.end()) return;
  observers_.push_back(observer);
}

void TSourceLanguage::RemoveObserver(TLanguageObserver* observer) {
  // The pointer is only compared, and one that is not in the list is ignored.
  auto it = std::find(observers_.begin(), observers_.end(), observer);
  if (it != observers_.end()) observers_.erase(it);
}

void TSourceLanguage::Changed() {
  // A handler may add or remove observers (or free one): call each observer
  // of the snapshot that is still registered when its turn comes.
  const std::vector<TLanguageObserver*> snapshot = observers_;
  for (TLanguageObserver* observer : snapshot) {
    // The pointer is looked up before it is dereferenced, since a freed observer has taken itself
    // off the list in its destructor. An observer added by a handler is not in the snapshot and
    // first hears of the next change.
    if (std::find(observers_.begin(), observers_.end(), observer) == observers_.end()) continue;
    observer->LanguageChanged();
  }
}

// ============================================================================
// TPascalLanguage
// ============================================================================

TPascalLanguage::TPascalLanguage() : TSourceLanguage(TSourceLanguageKind::lanPascal, false) {
  // Called here and not in the base constructor, where the virtual call would still reach the
  // TSourceLanguage version and install the basic validator.
  SetIdentifierValidator(CreateIdentifierValidator());
  InstallPascalClassifiers(*this);
  AddAlias(u"IUnknown", u"IInterface");
}

void TPascalLanguage::SetLanguageMode(TDelphiLanguageMode mode) {
  // Setting the current mode again neither replaces the validator nor notifies anyone.
  if (mode == GetLanguageMode()) return;
  // Comes first so that the new validator and the observers called by Changed find the new mode
  // when they read it.
  detail::StoreDelphiLanguageMode(mode);
  // A fresh validator for the new mode; one that a background parse holds
  // stays alive and is never changed in place.
  SetIdentifierValidator(CreateIdentifierValidator());
  Changed();
}

std::shared_ptr<TIdentifierValidator> TPascalLanguage::CreateIdentifierValidator() const {
  return std::make_shared<TPascalIdentValidator>();
}

void TPascalLanguage::SetDotNet(bool on) {
  // If a .NET mode is already on, it is kept, whichever it is. Switching off leads to the fixed
  // Win32 mode below, not back to the one used before.
  if (on == IsDotNetMode()) return;
  SetLanguageMode(on ? dlmDelphiDotNet2 : dlmDelphi10_1Win32);
}

// The renderers intersect an item's hints with this set, so a hint that the mode does not know
// stays in the item but is not written.
THintDirectives TPascalLanguage::GetHintDirectives() const {
  THintDirectives all{hdDeprecated, hdPlatform, hdLibrary, hdExperimental};
  if (GetLanguageMode() == dlmDelphi7Win32) all.Exclude(hdExperimental);
  return all;
}

TVisibilities TPascalLanguage::GetVisibilities() const {
  // 245 is 255 - 2 - 8, so the Delphi 7 set lacks bits 1 and 3 of the eight.
  return TVisibilities::FromBits(GetLanguageMode() == dlmDelphi7Win32 ? 245 : 255);
}

TVisibility TPascalLanguage::AdjustVisibility(TVisibility v, TVisibilities allowed) const {
  if (allowed.Contains(v)) return v;
  // Above scProtected the search goes down one value at a time and stops at scPublic, so such a
  // visibility does not turn into protected or private. If nothing in that range is allowed, the
  // result is scDefault.
  if (v > scProtected) {
    for (int w = static_cast<int>(v) - 1; w >= scPublic; --w) {
      if (InSet(allowed, w)) return static_cast<TVisibility>(w);
    }
    return scDefault;
  }
  // The steps below build on one another and their order matters. Strict private falls back to
  // private and then to scDefault; strict protected falls back to protected, then private, then
  // scDefault.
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

bool TPascalLanguage::SupportsGenerics() const {
  const TDelphiLanguageMode m = GetLanguageMode();
  // Rests on the order of the mode enum: a mode inserted between these two ends counts as having
  // generics, one placed after the upper end does not.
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
String PascalParamList(const String& params) {
  if (!params.empty()) return u"(" + params + u")";
  return LanguagePreferences(TSourceLanguageKind::lanPascal).ShowEmptyParamLists() ? String(u"()") : String();
}

// " hint1; hint2;" for the directives, or nothing.
String PascalHintDirectives(THintDirectives hints, const String& deprecatedText) {
  const String text = HintDirectivesText(hints, deprecatedText, u"; ");
  return text.empty() ? String() : u" " + text + u";";
}

}  // namespace

String TPascalLanguage::GetClassDeclaration(const TClassItem& item) const {
  const TClassKind kind = item.ClassKind();
  const std::shared_ptr<TClassifierKind> classifier = GetClassifier(kind);
  // Without installed classifiers everything the item holds is written.
  const TPascalClassifierKind* pascal = AsPascalClassifier(classifier.get());
  const TClassDirectives directives = item.Directives();

  // The parts follow in declaration order: name, "packed", keyword, class directive, ancestor
  // list, then the GUID or the helper target. Given an Ancestor of TBase and Interfaces of "IFoo,
  // IBar", a class TItem becomes "TItem = class(TBase, IFoo, IBar)".
  String text = item.Name() + u" = ";
  if (directives.Contains(cldPacked) && (pascal == nullptr || pascal->CanBePacked())) text += u"packed ";
  text += ClassKindKeyword(kind);
  if (!directives.Empty() && (pascal == nullptr || pascal->SupportsClassDirectives())) {
    // Only abstract or sealed have a word here; the others write nothing
    // (and no blank).
    const String directive = ClassDirectivesText(directives);
    if (!directive.empty()) text += u" " + directive;
  }

  String list = item.Ancestor();
  // Further ancestors are written only behind a first one; with an empty Ancestor they are left
  // out.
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

  // The GUID goes on a line of its own below the heading, so the returned text can span two lines.
  if ((kind == clInterface || kind == clDispInterface) && !item.GUID().empty()) {
    text += u"\r\n[" + item.GUID() + u"]";
  } else if (kind == clHelper || kind == clRecordHelper) {
    // The target follows the ancestor list, as in "class helper(TBase) for TTarget".
    text += u" for " + item.HelperTarget();
  }
  return text;
}

String TPascalLanguage::GetDelegateDeclaration(const TDelegateItem& item) const {
  String text = item.Name() + u" = ";
  // This prefix and "of object" below depend on different item kinds, so a type gets one of them
  // or, as a plain procedural type, neither.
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

String TPascalLanguage::GetEnumDeclaration(const TEnumItem& item) const { return item.Name(); }

String TPascalLanguage::GetEnumValueDeclaration(const TEnumValueItem& item) const { return item.Name() + u","; }

// An event is written as a property in Pascal. GetPropertyDeclaration picks add and remove instead
// of read and write for a multicast one.
String TPascalLanguage::GetEventDeclaration(const TEventItem& item) const { return GetPropertyDeclaration(item); }

String TPascalLanguage::GetFieldDeclaration(const TFieldItem& item) const {
  String text = item.Name();
  const String type = item.GetDataName();
  if (!type.empty()) text += u": " + type;
  if (!item.Initializer().empty()) text += u" = " + item.Initializer();
  // The hints stand before the closing semicolon and are separated by blanks, as in "Count:
  // Integer deprecated;". Methods and routines instead end each hint with a semicolon of its own.
  text += HintDirectivesSuffix(item.GetHintDirectives() & GetHintDirectives(), item.DeprecatedText(), u" ");
  text += u";";
  return text;
}

String TPascalLanguage::GetMethodDeclaration(const TMethodItem& item) const {
  const TMethodDirectives directives = item.Directives();
  const TDelphiLanguageMode mode = GetLanguageMode();
  const bool afterDelphi7 = mode > dlmDelphi7Win32;
  const bool dotNet = ::qor::IsDotNetMode(mode);
  const bool implementation = item.Kind() == ckMethodImpl;

  String text;
  if (directives.Contains(pdClassMethod)) text += u"class ";
  text += MethodKindKeyword(item.MethodKind()) + u" ";
  // The heading of an implementation is qualified with its class, as in "procedure TItem.Clear;".
  // The part up to the first semicolon is shared with the declaration.
  if (implementation) text += item.GetBaseClass() + u".";
  text += item.Name() + PascalParamList(item.Parameters());
  if (item.IsFunctionLike()) text += u": " + item.GetDataName();
  text += u";";
  // An implementation repeats no directive.
  if (implementation) return text;

  // The directives are appended in a fixed order whatever the item holds. An abstract virtual
  // method with pdOverload gives "procedure Draw; overload; virtual; abstract;".
  if (directives.Contains(pdReintroduce)) text += u" reintroduce;";
  if (directives.Contains(pdOverload)) text += u" overload;";
  // bkStatic is the ordinary, non-virtual binding and writes no word. The "static" directive comes
  // from pdStatic further down and is independent of the binding.
  const TBindingKind binding = item.GetBindingKind();
  if (binding == bkMessage) {
    // The message identifier is kept in DataName.
    text += u" message " + item.DataNameField() + u";";
  } else if (binding != bkStatic) {
    text += u" " + BindingKindKeyword(binding) + u";";
  }
  if (afterDelphi7 && directives.Contains(pdStatic)) text += u" static;";
  if (item.CallConvention() != ccDefault) text += u" " + CallConventionKeyword(item.CallConvention()) + u";";
  if (directives.Contains(pdExternal)) {
    // The specification is inserted as it stands; without one, "external" is written alone.
    text += item.ExternalSpec().empty() ? String(u" external;") : u" external " + item.ExternalSpec() + u";";
  }
  if (!dotNet && !item.DispID().empty()) text += u" dispid " + item.DispID() + u";";
  if (afterDelphi7) {
    // For a method, pdSealed is written as "final".
    if (directives.Contains(pdSealed)) text += u" final;";
    // "inline" and "unsafe" exclude each other through dotNet: an item may carry both, but the
    // mode decides which is written.
    if (!dotNet && directives.Contains(pdInline)) text += u" inline;";
    if (dotNet && directives.Contains(pdUnsafe)) text += u" unsafe;";
  }
  text += PascalHintDirectives(item.GetHintDirectives() & GetHintDirectives(), item.DeprecatedText());
  if (directives.Contains(pdAbstract)) text += u" abstract;";
  return text;
}

String TPascalLanguage::GetPropertyDeclaration(const TPropertyItem& item) const {
  const TPropertyDirectives directives = item.Directives();
  const TDelphiLanguageMode mode = GetLanguageMode();
  const bool dotNet = ::qor::IsDotNetMode(mode);
  const bool isStatic = directives.Contains(prStatic);

  String text;
  // In Delphi 7 mode a static property loses the "class" prefix, yet isStatic still suppresses the
  // storage specifiers below.
  if (mode > dlmDelphi7Win32 && isStatic) text += u"class ";
  text += u"property " + item.Name();
  // A redeclaration of an inherited property repeats neither its
  // parameters nor its type.
  if (!directives.Contains(prOverride)) {
    if (directives.Contains(prArray)) text += u"[" + item.ArrayStr() + u"]";
    text += u": " + item.GetDataName();
    // Stays inside the override test together with the parameters and the type, so a redeclaration
    // does not repeat its index either.
    if (directives.Contains(prIndex)) text += u" index " + item.IndexStr();
  }
  // An empty accessor is left out along with its keyword, so a property with just a ReadSpec gets
  // no "write".
  if (!item.ReadSpec().empty()) text += (item.IsMulticast() ? u" add " : u" read ") + item.ReadSpec();
  if (!item.WriteSpec().empty()) text += (item.IsMulticast() ? u" remove " : u" write ") + item.WriteSpec();
  if (directives.Contains(prReadOnly)) text += u" readonly";
  if (directives.Contains(prWriteOnly)) text += u" writeonly";
  // A class property gets no stored, default, nodefault or dispid part, even if the item holds
  // values for them.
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
  // Marks the default array property and has nothing to do with the default value above. It is a
  // directive after a semicolon: "property Items[Index: Integer]: TItem read GetItem; default;".
  if (directives.Contains(prDefaultArray)) text += u"; default";
  text += u";";
  return text;
}

String TPascalLanguage::GetRoutineDeclaration(const TProcData& item) const {
  const TMethodDirectives directives = item.Directives();
  const TDelphiLanguageMode mode = GetLanguageMode();
  // A range over the mode enum, which "inline" depends on here; the "delayed" test below starts at
  // a later mode but has the same upper end.
  const bool win32AfterDelphi7 = mode >= dlmDelphi9Win32 && mode <= dlmDelphi10_2Win32;

  String text = MethodKindKeyword(item.MethodKind()) + u" " + item.Name() + PascalParamList(item.Parameters());
  if (item.IsFunctionLike()) text += u": " + item.GetDataName();
  text += u";";
  if (directives.Contains(pdOverload)) text += u" overload;";
  if (item.CallConvention() != ccDefault) text += u" " + CallConventionKeyword(item.CallConvention()) + u";";
  // The two branches need different modes, so at most one of the words is written.
  if (win32AfterDelphi7 && directives.Contains(pdInline)) {
    text += u" inline;";
  } else if (::qor::IsDotNetMode(mode) && directives.Contains(pdUnsafe)) {
    text += u" unsafe;";
  }
  if (directives.Contains(pdForward)) text += u" forward;";
  if (directives.Contains(pdExternal)) {
    text += u" external";
    if (!item.ExternalSpec().empty()) text += u" " + item.ExternalSpec();
    // "delayed" belongs to the external clause and is written before its semicolon: with the
    // specification "'lib.dll' name 'Run'" the text is "external 'lib.dll' name 'Run' delayed;".
    if (directives.Contains(pdDelayed) && mode >= dlmD2010Win32 && mode <= dlmDelphi10_2Win32) text += u" delayed";
    text += u";";
  }
  text += PascalHintDirectives(item.GetHintDirectives() & GetHintDirectives(), item.DeprecatedText());
  return text;
}

// ============================================================================
// TCSharpLanguage
// ============================================================================

TCSharpLanguage::TCSharpLanguage() : TSourceLanguage(TSourceLanguageKind::lanCSharp, true) {
  // GetModifiersText writes just the modifiers found in this array, so it needs its full content
  // before anything is rendered.
  std::copy(std::begin(kDefaultCSModifiersOrder), std::end(kDefaultCSModifiersOrder), modifiersOrder_.begin());
  SetIdentifierValidator(CreateIdentifierValidator());
  InstallCSharpClassifiers(*this);
}

std::shared_ptr<TIdentifierValidator> TCSharpLanguage::CreateIdentifierValidator() const {
  return std::make_shared<TCSharp1IdentValidator>();
}

// Unlike the Pascal setter, this one keeps the installed validator; CreateIdentifierValidator
// makes the same class whatever the C# mode is.
void TCSharpLanguage::SetLanguageMode(TCSharpLanguageMode mode) {
  if (mode == GetLanguageMode()) return;
  detail::StoreCSharpLanguageMode(mode);
  Changed();
}

String TCSharpLanguage::GetModifiersText(TCSModifiers modifiers) const {
  const bool withAsync = GetLanguageMode() == clmCSharp5;
  String text;
  // The order comes from modifiersOrder_, not from the set. A blank follows each word, so callers
  // append the next word directly, and an empty set adds nothing to their text.
  for (TCSModifier m : modifiersOrder_) {
    if (!modifiers.Contains(m)) continue;
    // "async" is written in the C# 5 mode alone; in other modes it is dropped without notice.
    if (m == csAsync && !withAsync) continue;
    text += CSModifierKeyword(m);
    text += u' ';
  }
  return text;
}

String TCSharpLanguage::GetModifiersOrder() const {
  // Written as GetModifiersText writes, so without "async" outside C# 5;
  // SetModifiersOrder then moves it to the front.
  String text = GetModifiersText(kCSAllModifiers);
  // Removes the blank that GetModifiersText leaves after the last word.
  if (!text.empty()) text.pop_back();
  return text;
}

// The comparison is exact, so "Static" is not "static". When no keyword matches, modifier keeps
// its old value and the caller has to look at the result.
bool TCSharpLanguage::CSModifierFromKeyword(StringView word, TCSModifier& modifier) {
  for (int i = 0; i < kCSModifierCount; ++i) {
    const auto m = static_cast<TCSModifier>(i);
    if (word == CSModifierKeyword(m)) {
      modifier = m;
      return true;
    }
  }
  return false;
}

// Reads words separated by blanks, commas or semicolons and skips unknown and repeated ones.
// Modifiers that the text does not name follow in default order, so an incomplete list, or even an
// empty text, still leaves every default modifier in the array.
void TCSharpLanguage::SetModifiersOrder(const String& text) {
  std::vector<TCSModifier> order;
  order.reserve(kCSModifierCount);
  auto taken = [&](TCSModifier m) { return std::find(order.begin(), order.end(), m) != order.end(); };
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && (text[i] == u' ' || text[i] == u',' || text[i] == u';')) ++i;
    const size_t start = i;
    while (i < text.size() && text[i] != u' ' && text[i] != u',' && text[i] != u';') ++i;
    // Separators at the end of the text lead to an empty word here.
    if (i == start) continue;
    TCSModifier m;
    if (CSModifierFromKeyword(StringView(text).substr(start, i - start), m) && !taken(m)) order.push_back(m);
  }
  // Has to be noted before the defaults are appended, because after that csAsync is in the list
  // either way.
  const bool asyncNamed = taken(csAsync);
  for (TCSModifier m : kDefaultCSModifiersOrder) {
    if (!taken(m)) order.push_back(m);
  }
  if (!asyncNamed) {
    // Relies on the default order containing csAsync: if it were missing, erase would be given the
    // end iterator.
    order.erase(std::find(order.begin(), order.end(), csAsync));
    order.insert(order.begin(), csAsync);
  }
  // The default order has to match the size of modifiersOrder_, since the copy does not check the
  // length.
  std::copy(order.begin(), order.end(), modifiersOrder_.begin());
}

// 63 is 1 + 2 + 4 + 8 + 16 + 32, the lowest six bits.
TVisibilities TCSharpLanguage::GetVisibilities() const { return TVisibilities::FromBits(63); }

TVisibility TCSharpLanguage::AdjustVisibility(TVisibility visibility, TVisibilities allowed) const {
  if (allowed.Contains(visibility)) return visibility;
  int v = visibility;
  if (v < 5) {
    // Value 4 has two preferred replacements, 2 and then 3. If neither is allowed, it goes on as 3
    // through the loops below.
    if (v == 4) {
      if (InSet(allowed, 2)) return kCSInternal;
      if (InSet(allowed, 3)) return kCSProtected;
      v = 3;
    }
    // Lower values are tried first, nearest first, and higher ones after that. For 3 with 1 and 5
    // allowed the result is 1; with just 5 allowed, the second loop finds 5.
    for (int w = v - 1; w >= 1; --w) {
      if (InSet(allowed, w)) return static_cast<TVisibility>(w);
    }
    for (int w = v + 1; w <= 5; ++w) {
      if (InSet(allowed, w)) return static_cast<TVisibility>(w);
    }
  } else if (v > 5) {
    // Values above 5 try 6 and then 5. Nothing lower is considered, and the result is then
    // kCSDefault, as it is for a 5 that is not allowed.
    for (int w = 6; w >= 5; --w) {
      if (InSet(allowed, w)) return static_cast<TVisibility>(w);
    }
  }
  return kCSDefault;
}

bool TCSharpLanguage::SupportsGenerics() const { return GetLanguageMode() >= clmCSharp3; }

String TCSharpLanguage::GetUsesDeclaration(const TUsesClause& clause) const {
  if (clause.ExternAlias()) return Format(u"extern alias %s;", {clause.Name()});
  // With a name, the clause is an alias: Name "IO" and UsesList "System.IO" give "using IO =
  // System.IO;". Without one it is "using System.IO;".
  const String alias = clause.Name().empty() ? String() : clause.Name() + u" = ";
  return Format(u"using %s%s;", {alias, clause.UsesList()});
}

// ---- C# renderings ---------------------------------------------------------------

namespace {

// An item without a result type is written as void. The callers pass the stored DataNameField,
// where empty means that no type was given.
String CSharpTypeOrVoid(const String& type) { return type.empty() ? String(u"void") : type; }

}  // namespace

String TCSharpLanguage::GetClassDeclaration(const TClassItem& item) const {
  const TClassKind kind = item.ClassKind();
  const std::shared_ptr<TClassifierKind> classifier = GetClassifier(kind);

  String text = GetModifiersText(item.GetCSModifiers());
  // "partial" comes after the modifiers because C# wants it directly before the class keyword.
  if (item.Directives().Contains(cldPartial) && GetLanguageMode() >= clmCSharp2) text += u"partial ";
  text += ClassKindKeyword(kind, TSourceLanguageKind::lanCSharp) + u" " + item.Name();

  String list = item.Ancestor();
  if (!list.empty() && !item.AdditionalAncestors().empty() &&
      (classifier == nullptr || classifier->SupportsMultipleAncestors())) {
    list += u", " + item.AdditionalAncestors();
  }
  // C# has one list for the base class and the interfaces, so interfaces may open it and no
  // default ancestor is needed. An Ancestor of Base with Interfaces "IFoo" gives "class Item:
  // Base, IFoo".
  if (!item.Interfaces().empty() && (classifier == nullptr || classifier->SupportsInterfaces())) {
    if (!list.empty()) list += u", ";
    list += item.Interfaces();
  }
  if (!list.empty()) text += u": " + list;
  return text;
}

String TCSharpLanguage::GetDelegateDeclaration(const TDelegateItem& item) const {
  return GetModifiersText(item.GetCSModifiers()) + u"delegate " + CSharpTypeOrVoid(item.DataNameField()) + u" " +
         item.Name() + u"(" + item.Parameters() + u");";
}

String TCSharpLanguage::GetEnumDeclaration(const TEnumItem& item) const {
  String text = u"enum " + item.Name();
  if (!item.BaseType().empty()) text += u": " + item.BaseType();
  return text;
}

String TCSharpLanguage::GetEnumValueDeclaration(const TEnumValueItem& item) const {
  String text = item.Name();
  if (!item.Initializer().empty()) text += u" = " + item.Initializer();
  return text;
}

String TCSharpLanguage::GetEventDeclaration(const TEventItem& item) const {
  String text = GetModifiersText(item.GetCSModifiers()) + u"event " + item.GetDataName() + u" " + item.Name();
  if (!item.Initializer().empty()) text += u" = " + item.Initializer();
  // A field-like event ends here; one with add and remove accessors goes on
  // with its body.
  if (!item.NeedsImplementation()) text += u";";
  return text;
}

String TCSharpLanguage::GetFieldDeclaration(const TFieldItem& item) const {
  String text = GetModifiersText(item.GetCSModifiers());
  if (item.FieldKind() == fkConst) text += u"const ";
  text += item.GetDataName() + u" " + item.Name();
  if (!item.Initializer().empty()) text += u" = " + item.Initializer();
  text += u";";
  return text;
}

String TCSharpLanguage::GetMethodDeclaration(const TMethodItem& item) const {
  const TMethodKind kind = item.MethodKind();
  // Destructors and static constructors take no parameters.
  const bool noParams = kind == mkDestructor || (kind == mkConstructor && item.HasDirective(pdStatic));
  return GetMethodHeader(item) + u"(" + (noParams ? String() : item.Parameters()) + u")";
}

// Returns everything before the parameter list; GetMethodDeclaration adds the parentheses.
// Constructors and destructors have no result type and leave the switch early.
String TCSharpLanguage::GetMethodHeader(const TMethodItem& item) const {
  const String modifiers = GetModifiersText(item.GetCSModifiers());
  switch (item.MethodKind()) {
    case mkConstructor: return modifiers + item.Name();
    case mkDestructor: return modifiers + u"~" + item.Name();
    case mkOperator:
      // The conversion operators are named before their (target) type.
      if (item.Name() == u"implicit" || item.Name() == u"explicit") {
        return modifiers + item.Name() + u" operator " + CSharpTypeOrVoid(item.DataNameField());
      }
      return modifiers + CSharpTypeOrVoid(item.DataNameField()) + u" operator " + item.Name();
    default: break;
  }
  // "partial" stands right before the result type.
  String text = modifiers;
  if (item.HasDirective(pdPartial) && GetLanguageMode() >= clmCSharp3) text += u"partial ";
  text += CSharpTypeOrVoid(item.DataNameField()) + u" " + item.Name();
  return text;
}

// The text stops before the accessors and has no semicolon.
String TCSharpLanguage::GetPropertyDeclaration(const TPropertyItem& item) const {
  String text = GetModifiersText(item.GetCSModifiers()) + item.GetDataName() + u" " + item.Name();
  // An indexer (named "this") lists its parameters in brackets.
  if (item.HasPropertyDirective(prArray)) text += u"[" + item.ArrayStr() + u"]";
  return text;
}

// ============================================================================
// TLanguageObserver
// ============================================================================

TLanguageObserver::TLanguageObserver(TSourceLanguage* language) { SetLanguage(language); }

// Takes the observer off the language's list, so that Changed cannot reach a destroyed one. If the
// language went first, its destructor has already set language_ to null and nothing happens here.
TLanguageObserver::~TLanguageObserver() { SetLanguage(nullptr); }

void TLanguageObserver::SetLanguage(TSourceLanguage* language) {
  if (language == language_) return;
  // Leaves the old language before joining the new one, so the observer is registered with one
  // language at a time, matching language_.
  if (language_ != nullptr) language_->RemoveObserver(this);
  language_ = language;
  if (language_ != nullptr) language_->AddObserver(this);
}

void TLanguageObserver::LanguageChanged() {
  // The handler may free this observer, so nothing may touch the object after the call.
  if (OnLanguageChanged) OnLanguageChanged(this);
}

// ============================================================================
// process-wide objects
// ============================================================================

void InitSourceLanguages() {
  // A repeated call returns before the modes are reset, so it does not undo a mode chosen in the
  // meantime.
  if (g_pascal.load() != nullptr && g_csharp.load() != nullptr) return;
  // The modes are stored directly and before the constructors run, so that the validators and
  // classifiers these install start from the default modes.
  detail::StoreDelphiLanguageMode(kDefaultDelphiLanguageMode);
  detail::StoreCSharpLanguageMode(kDefaultCSharpLanguageMode);
  // The pointer is published after the constructor has finished; until then CSharpLanguage()
  // returns null.
  if (g_csharp.load() == nullptr) g_csharp.store(new TCSharpLanguage());
  if (g_pascal.load() == nullptr) g_pascal.store(new TPascalLanguage());
}

void DoneSourceLanguages() {
  // The exchange clears the global pointer before the destructor runs, so a lookup made during
  // destruction gets null. Plain pointers handed out earlier are not kept alive, so other threads
  // have to be finished with them by now.
  delete g_csharp.exchange(nullptr);
  delete g_pascal.exchange(nullptr);
  DoneCodeItemModel();
}

bool SourceLanguagesInitialized() { return g_pascal.load() != nullptr && g_csharp.load() != nullptr; }

// Null before InitSourceLanguages and after DoneSourceLanguages; the same holds for the lookups
// below.
TPascalLanguage* PascalLanguage() { return g_pascal.load(std::memory_order_acquire); }
TCSharpLanguage* CSharpLanguage() { return g_csharp.load(std::memory_order_acquire); }
TSourceLanguage* DefaultLanguage() { return PascalLanguage(); }

TSourceLanguage* GetSourceLanguage(TSourceLanguageKind kind) {
  switch (kind) {
    case TSourceLanguageKind::lanPascal: return PascalLanguage();
    case TSourceLanguageKind::lanCSharp: return CSharpLanguage();
    // Any kind other than the two named ones is treated as Pascal.
    default: return DefaultLanguage();
  }
}

void SetDelphiLanguageMode(TDelphiLanguageMode mode) {
  if (TPascalLanguage* pascal = PascalLanguage()) {
    pascal->SetLanguageMode(mode);
  } else {
    // With no language object there is no validator to replace and no observer to tell, so storing
    // the value is enough. It lasts until InitSourceLanguages stores the defaults.
    detail::StoreDelphiLanguageMode(mode);
  }
}

void SetCSharpLanguageMode(TCSharpLanguageMode mode) {
  if (TCSharpLanguage* csharp = CSharpLanguage()) {
    csharp->SetLanguageMode(mode);
  } else {
    detail::StoreCSharpLanguageMode(mode);
  }
}

}  // namespace qor
