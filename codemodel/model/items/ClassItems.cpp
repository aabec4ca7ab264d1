/*
 * Implements the type-level items of the code model: classes, enums, enum values, delegates,
 * unhandled types, visibility markers and record variant sections. Constructors fix the item kind,
 * and the setters that change it keep it within the kinds the item can represent. Lists of
 * ancestors and interfaces are stored as one ", "-joined text and split into names on each query,
 * so the text is the single source of truth. Declaration text comes from the item's source
 * language, with a plain fallback while there is none. Copying and publishing run the base class
 * step first and then add the fields of the derived item; C# modifiers are translated to and from
 * directive sets rather than stored here.
 */
#include "codemodel/model/items/ClassItems.h"

#include <utility>
#include <vector>

#include "codemodel/base/DataTypes.h"
#include "codemodel/language/Preferences.h"
#include "codemodel/language/SourceLanguage.h"
#include "codemodel/lex/ParamLists.h"
#include "foundation/core/QoStrUtils.h"
#include "platform/rtl/system/SysUtils.h"

namespace qor {

namespace {

bool IsCSharpItem(const TCodeItem& item) { return item.GetLanguageKind() == TSourceLanguageKind::lanCSharp; }

String BoolText(bool b) { return b ? u"True" : u"False"; }

// The names of a ", "-joined list, trimmed, without empty entries: through
// the language's validator, or split at commas before the languages exist.
std::vector<String> SplitNames(const TCodeItem& item, const String& text) {
  // Blank text returns before the validator is looked up. Both ways of splitting fill the same
  // list, and the last loop applies one clean-up to either result.
  std::vector<String> names;
  if (IsBlankText(text)) return names;
  TStringList list;
  if (const auto validator = item.GetIdentifierValidator()) {
    validator->SplitNameListInto(text, list);
  } else {
    // The last name has no comma after it, so npos stands for the end of the text and ends the
    // loop after one more Add. For "A, B" the first comma is at 1, giving "A"; the search resumes
    // at 2, finds none, and " B" is trimmed to "B".
    size_t start = 0;
    for (;;) {
      const size_t comma = text.find(u',', start);
      const size_t end = comma == String::npos ? text.size() : comma;
      list.Add(Trim(StringView(text).substr(start, end - start)));
      if (comma == String::npos) break;
      start = comma + 1;
    }
  }
  // Dropping empty entries here means "A,,B" yields two names, and a trailing comma adds none.
  for (int i = 0; i < list.Count(); ++i) {
    String name = Trim(list.Get(i));
    if (!name.empty()) names.push_back(std::move(name));
  }
  return names;
}

// Counterpart of SplitNames: {"A", "B"} gives "A, B" and no names give an empty text. The
// separator depends on whether text has already been written, so callers drop empty names
// beforehand.
String JoinNames(const std::vector<String>& names) {
  String text;
  for (const String& name : names) {
    if (!text.empty()) text += u", ";
    text += name;
  }
  return text;
}

// Turns an edited list, one name per line, into the stored form. Blank lines vanish, so a list
// holding nothing else gives an empty text, which clears the stored one.
String JoinTrimmedLines(const TStrings& strings) {
  std::vector<String> names;
  for (int i = 0; i < strings.Count(); ++i) {
    String line = Trim(strings.Get(i));
    if (!line.empty()) names.push_back(std::move(line));
  }
  return JoinNames(names);
}

// Takes the names already split, so they are complete before Clear empties the list. EndUpdate has
// to run on the failing path as well, because an unmatched BeginUpdate would leave the list in its
// updating state.
void FillList(TStrings& list, const std::vector<String>& names) {
  list.BeginUpdate();
  try {
    list.Clear();
    for (const String& name : names) list.Add(name);
  } catch (...) {
    list.EndUpdate();
    throw;
  }
  list.EndUpdate();
}

// PublishedName gets just this table and the enum value, so an entry's position ties it to its
// enumerator. Keep these name tables in step with their enums when values are added or reordered.
constexpr const Char* kClassKindNames[] = {u"clUndefined",     u"clClass",  u"clInterface",    u"clRecord", u"clObject",
                                           u"clDispInterface", u"clHelper", u"clRecordHelper", u"clModule"};
constexpr const Char* kClassDirectiveNames[] = {u"cldAbstract",    u"cldPureAbstract", u"cldSealed",
                                                u"cldReintroduce", u"cldUnsafe",       u"cldPacked",
                                                u"cldStatic",      u"cldPartial",      u"cldForward"};
constexpr const Char* kClassWarningNames[] = {u"cwRegion", u"cwDirective", u"cwAttribute", u"cwIrregularMetaData"};
constexpr const Char* kEnumDirectiveNames[] = {u"eoReintroduce", u"eoFlags"};
constexpr const Char* kDelegateDirectiveNames[] = {u"doReintroduce", u"doUnsafe"};

using detail::PublishedName;
using detail::PublishedSetText;

// Read in both directions: GetCSModifiers turns directives into modifiers with it, SetCSModifiers
// does the reverse. Directives without a C# modifier here, such as cldPacked, cldPartial and
// cldForward, never show up as modifiers through this table.
constexpr detail::TCSModifierDirective<TClassDirective> kClassModifiers[] = {{csSealed, cldSealed},
                                                                             {csAbstract, cldAbstract},
                                                                             {csNew, cldReintroduce},
                                                                             {csUnsafe, cldUnsafe},
                                                                             {csStatic, cldStatic}};
constexpr detail::TCSModifierDirective<TDelegateDirective> kDelegateModifiers[] = {{csUnsafe, doUnsafe},
                                                                                   {csNew, doReintroduce}};

}  // namespace

// ============================================================================
// TClassItem
// ============================================================================

TClassItem::TClassItem() {
  SetKind(ckClass);
  SetVisibility(scPublic);
}

// Keeps the class kind and the item kind in step. Both are read: GetClassPrefix and
// HasVariantSection look at classKind_, while tree walks such as CollectMethodImplementations look
// at Kind().
void TClassItem::SetClassKind(TClassKind kind) {
  classKind_ = kind;
  SetKind(ItemKindOfClassKind(kind));
}

// Returns the item itself so that calls can be chained.
TClassItem* TClassItem::SetDirective(TClassDirective directive, bool on) {
  directives_.Set(directive, on);
  return this;
}

// Marking an item as a stub discards its line number; clearing the mark does not bring the number
// back.
void TClassItem::SetStub(bool on) {
  stub_ = on;
  if (on) SetLineNr(kNoLine);
}

// Null when the item has no language. The two Supports queries below read null as "not supported",
// so an item outside any language reports neither several ancestors nor interfaces.
std::shared_ptr<TClassifierKind> TClassItem::GetClassifier() const {
  const TSourceLanguage* language = GetLanguage();
  return language != nullptr ? language->GetClassifier(classKind_) : nullptr;
}

bool TClassItem::SupportsMultipleAncestors() const {
  const auto classifier = GetClassifier();
  return classifier != nullptr && classifier->SupportsMultipleAncestors();
}

bool TClassItem::SupportsInterfaces() const {
  const auto classifier = GetClassifier();
  return classifier != nullptr && classifier->SupportsInterfaces();
}

// Keeps a name from being both the main and an additional ancestor. With additional ancestors "B,
// C", setting "C" leaves "B" as the additional text. An empty name clears the main ancestor and
// leaves the additional ones alone.
void TClassItem::SetAncestor(const String& name) {
  ancestor_ = name;
  if (name.empty() || !SupportsMultipleAncestors()) return;
  std::vector<String> names = SplitNames(*this, AdditionalAncestors());
  const size_t before = names.size();
  std::erase_if(names, [&](const String& n) { return NamesEqual(n, name); });
  // Written back only if a name was removed; otherwise the stored text keeps its exact spacing
  // instead of being rejoined.
  if (names.size() != before) SetAdditionalAncestors(JoinNames(names));
}

// The caller's list is replaced even when the class kind has no interfaces: it then ends up empty
// rather than keeping old entries.
void TClassItem::GetInterfaceList(TStrings& list) const {
  FillList(list, SupportsInterfaces() ? SplitNames(*this, Interfaces()) : std::vector<String>());
}

// Stores the text whatever the class kind. GetInterfaceList and ImplementsInterface ignore it
// while the kind does not support interfaces.
void TClassItem::SetInterfaceList(const TStrings& strings) { SetInterfaces(JoinTrimmedLines(strings)); }

void TClassItem::GetAdditionalAncestorList(TStrings& list) const {
  FillList(list, SupportsMultipleAncestors() ? SplitNames(*this, AdditionalAncestors()) : std::vector<String>());
}

// Does nothing where several ancestors are not supported, so a text stored earlier stays as it
// was.
void TClassItem::SetAdditionalAncestorList(const TStrings& strings) {
  if (SupportsMultipleAncestors()) SetAdditionalAncestors(JoinTrimmedLines(strings));
}

// Compares the names written on this class and does not climb to the ancestors' own ancestors. The
// empty name is refused first so that it cannot match a class without an ancestor.
bool TClassItem::HasAncestor(const String& name) const {
  if (name.empty()) return false;
  if (NamesEqual(ancestor_, name)) return true;
  for (const String& n : SplitNames(*this, AdditionalAncestors())) {
    if (NamesEqual(n, name)) return true;
  }
  return false;
}

// Looks at the names listed on this class, not at interfaces inherited from an ancestor. The cheap
// test for an empty text comes before the classifier lookup.
bool TClassItem::ImplementsInterface(const String& name) const {
  if (Interfaces().empty() || !SupportsInterfaces()) return false;
  for (const String& n : SplitNames(*this, Interfaces())) {
    if (NamesEqual(n, name)) return true;
  }
  return false;
}

bool TClassItem::HasVariantSection() const {
  if (classKind_ != clRecord) return false;
  const int count = GetChildCount();
  for (int i = 0; i < count; ++i) {
    if (GetChild(i)->Kind() == ckVariantSection) return true;
  }
  return false;
}

// A child counts if it is itself a type or if it is a section item of kind cskType. Such a section
// is enough by itself, even when no type follows it.
bool TClassItem::HasNestedTypes() const {
  constexpr TCodeItems kTypeKinds =
      kClassLikeKinds | TCodeItems{ckDelegate, ckFunctionPointer, ckMethodReference, ckEnum, ckUnhandledType};
  const int count = GetChildCount();
  for (int i = 0; i < count; ++i) {
    const TCodeItem* child = GetChild(i);
    if (kTypeKinds.Contains(child->Kind())) return true;
    const auto* section = dynamic_cast<const TCodeSectionItem*>(child);
    if (section != nullptr && section->SectionKind() == cskType) return true;
  }
  return false;
}

// Kinds other than clInterface and clRecord take the class prefix, and that includes
// clDispInterface and clRecordHelper. Preferences are found by language kind, so this works
// without a language object.
String TClassItem::GetClassPrefix() const {
  const TPreferences& prefs = LanguagePreferences(GetLanguageKind());
  switch (classKind_) {
    case clInterface: return prefs.InterfacePrefix();
    case clRecord: return prefs.StructPrefix();
    default: return prefs.ClassPrefix();
  }
}

namespace {

// The name without a generic suffix ("TList<T>" gives "TList").
String StripGenericPart(const TCodeItem& item, const String& name) {
  // The validator knows the language's generic syntax; without one the name is cut at the first
  // '<', and a name without '<' comes back whole.
  if (const auto validator = item.GetIdentifierValidator()) {
    String baseName;
    String typeParams;
    int isGeneric = 0;
    validator->SplitGenericName(name, baseName, isGeneric, typeParams);
    return baseName;
  }
  const size_t lt = name.find(u'<');
  return lt == String::npos ? name : name.substr(0, lt);
}

}  // namespace

// Mode 1 drops the generic suffix before the prefix is taken off; other modes keep it. With the
// prefix "T", "TList<T>" gives "List" in mode 1 and "List<T>" otherwise.
String TClassItem::GetNameWithoutPrefix(int mode) const {
  String text = mode == 1 ? StripGenericPart(*this, String(Name())) : String(Name());
  const String prefix = GetClassPrefix();
  if (HasCasePrefix(prefix, text)) text.erase(0, prefix.size());
  return text;
}

// With the class prefix "T", "TList<T>" becomes "List", while "Stream<T>" has no prefix to lose
// and becomes "AStream". The added letter keeps the variable from having the same name as its
// type.
String TClassItem::GetInstanceName() const {
  const String text = GetNameWithoutPrefix(1);
  // "Nothing was stripped" means no prefix came off: a generic suffix alone
  // does not make the text a usable variable name.
  if (AnsiSameText(text, StripGenericPart(*this, String(Name())))) return u"A" + text;
  return text;
}

// The flag unique works both ways. Passed as true, it demands exactly one method with this
// signature, otherwise the answer is null, and the flag itself is not changed. Passed as false, it
// asks for the best candidate and returns whether the signature matched exactly once. Two equal
// signatures thus give null in the first case, and the first method with unique still false in the
// second.
TMethodItem* TClassItem::FindMethodBySignature(const String& name, const String& paramsText, bool& unique) const {
  TCodeItemList methods;
  GetItemsByName(name, methods, TCodeItems{ckMethod}, false);
  const String signature = ParamSignature(paramsText, GetLanguageKind());
  TMethodItem* first = nullptr;
  int matches = 0;
  for (TCodeItem* item : methods) {
    auto* method = dynamic_cast<TMethodItem*>(item);
    if (method == nullptr || !NamesEqual(method->GetSignatureText(), signature)) continue;
    if (first == nullptr) first = method;
    ++matches;
  }
  if (unique) return matches == 1 ? first : nullptr;
  unique = matches == 1;
  if (first != nullptr) return first;
  // Reached when no signature matched. The first method of that name is answered instead, and
  // unique is already false, so the caller can tell it from an exact match.
  for (TCodeItem* item : methods) {
    if (auto* method = dynamic_cast<TMethodItem*>(item)) return method;
  }
  return nullptr;
}

// Implementations come out in declaration order: for a method A, a nested class with method B,
// then a method C, the list receives those of A, B and C. The list is appended to, not cleared.
void TClassItem::CollectMethodImplementations(TCodeItemList& list) const {
  // Nested classes in place, with an explicit stack of (class, next child).
  std::vector<std::pair<const TClassItem*, int>> stack{{this, 0}};
  while (!stack.empty()) {
    auto& [cls, next] = stack.back();
    if (next == cls->GetChildCount()) {
      stack.pop_back();
      continue;
    }
    // The index is advanced before a nested class is pushed. cls and next refer into the vector,
    // and emplace_back may move its elements, so neither may be used after the push. The advanced
    // index also lets the outer class resume at the following child.
    TCodeItem* child = cls->GetChild(next++);
    if (IsClassLikeKind(child->Kind())) {
      if (const auto* nested = dynamic_cast<const TClassItem*>(child)) stack.emplace_back(nested, 0);
    } else if (child->Kind() == ckMethod) {
      // A method without a linked implementation adds nothing.
      if (TCodeItem* impl = child->GetImplementationLink()) list.push_back(impl);
    }
  }
}

void TClassItem::UpdatePropertyLinks() {
  const int count = GetChildCount();
  for (int i = 0; i < count; ++i) {
    auto* property = dynamic_cast<TPropertyItem*>(GetChild(i));
    if (property == nullptr) continue;
    // Must be read before GetPropertyLinks, which may create the object. Equal pointers afterwards
    // mean the links existed already and may be out of date.
    TPropLinksData* before = property->Links();
    TPropLinksData* links = property->GetPropertyLinks();
    // A new links object has read its links when it was made.
    if (links != nullptr && links == before) links->Update();
  }
}

// Same walk as UpdatePropertyLinks, but existing links go through RefreshLinksUnlessLocked instead
// of being updated unconditionally.
void TClassItem::RefreshPropertyLinks() {
  const int count = GetChildCount();
  for (int i = 0; i < count; ++i) {
    auto* property = dynamic_cast<TPropertyItem*>(GetChild(i));
    if (property == nullptr) continue;
    TPropLinksData* before = property->Links();
    TPropLinksData* links = property->GetPropertyLinks();
    if (links != nullptr && links == before) RefreshLinksUnlessLocked(links);
  }
}

// Adds the two fields that AssignDeclaration does not copy. A source of another item class still
// passes its base part through TTypeItem.
void TClassItem::Assign(const TPersistent& source) {
  if (&source == this) return;
  TTypeItem::Assign(source);
  if (const auto* src = dynamic_cast<const TClassItem*>(&source)) {
    warnings_ = src->warnings_;
    forwardDecl_ = src->forwardDecl_;
  }
}

void TClassItem::AssignDeclaration(const TCodeItem& source) {
  if (&source == this) return;
  TTypeItem::AssignDeclaration(source);
  if (const auto* src = dynamic_cast<const TClassItem*>(&source)) {
    SetClassKind(src->classKind_);
    // Set directly rather than through SetAncestor, which would edit the target's old additional
    // ancestors just before they are replaced by the source's.
    ancestor_ = src->ancestor_;
    SetAdditionalAncestors(src->AdditionalAncestors());
    SetHeaderText(src->HeaderText());
    SetInterfaces(src->Interfaces());
    directives_ = src->directives_;
  }
}

uint16_t TClassItem::EditorId() const { return IsCSharpItem(*this) ? eidCSharpClass : eidClass; }

String TClassItem::GetDeclaration() const {
  if (const TSourceLanguage* language = GetLanguage()) return language->GetClassDeclaration(*this);
  return String(Name());
}

// The check of the name itself needs a validator and is skipped without one; the check for
// uniqueness runs either way.
void TClassItem::ValidateName(const String& oldName, const String& newName) const {
  if (const auto validator = GetIdentifierValidator()) CheckTypeName(*validator, Kind(), newName);
  CheckUniqueName(oldName, newName);
}

TCSModifiers TClassItem::GetCSModifiers() const {
  return TTypeItem::GetCSModifiers() | detail::CSModifiersOf(directives_, kClassModifiers);
}

// Rebuilds the directives from the modifiers. cldPacked and cldPartial survive because no entry of
// kClassModifiers could restore them. Starting from packed and abstract, the modifiers sealed and
// abstract give packed and sealed.
void TClassItem::SetCSModifiers(TCSModifiers modifiers) {
  TTypeItem::SetCSModifiers(modifiers);
  directives_ &= TClassDirectives{cldPacked, cldPartial};
  // A class is never both: sealed wins.
  if (modifiers.Contains(csSealed)) modifiers.Exclude(csAbstract);
  detail::SetCSModifierDirectives(directives_, modifiers, kClassModifiers);
}

void TClassItem::FilterCSModifiers(TCSModifiers& modifiers) const { FilterCSClassModifiers(modifiers); }

void TClassItem::GetPublishedValues(TPublishedValues& values) const {
  TTypeItem::GetPublishedValues(values);
  values.push_back({u"AdditionalAncestors", AdditionalAncestors()});
  values.push_back({u"Ancestor", ancestor_});
  values.push_back({u"ClassKind", PublishedName(kClassKindNames, classKind_)});
  values.push_back({u"Directives", PublishedSetText(directives_, kClassDirectiveNames)});
  values.push_back({u"ForwardDecl", BoolText(forwardDecl_)});
  // The item has one header text, published under three names, so GUID, HelperTarget and
  // IOMetaData carry the same value.
  values.push_back({u"GUID", HeaderText()});
  values.push_back({u"HelperTarget", HeaderText()});
  values.push_back({u"IOMetaData", HeaderText()});
  values.push_back({u"Interfaces", Interfaces()});
  values.push_back({u"Normalized", BoolText(normalized_)});
  values.push_back({u"Stub", BoolText(stub_)});
  values.push_back({u"Warnings", PublishedSetText(warnings_, kClassWarningNames)});
}

// ============================================================================
// TEnumItem
// ============================================================================

TEnumItem::TEnumItem() {
  SetKind(ckEnum);
  SetVisibility(scPublic);
}

String TEnumItem::GetDeclaration() const {
  if (const TSourceLanguage* language = GetLanguage()) return language->GetEnumDeclaration(*this);
  return String(Name());
}

TCSModifiers TEnumItem::GetCSModifiers() const {
  TCSModifiers modifiers = TTypeItem::GetCSModifiers();
  if (directives_.Contains(eoReintroduce)) modifiers.Include(csNew);
  return modifiers;
}

// The set is replaced, not merged: afterwards it holds eoReintroduce or nothing, since csNew is
// the one modifier an enum maps to a directive.
void TEnumItem::SetCSModifiers(TCSModifiers modifiers) {
  TTypeItem::SetCSModifiers(modifiers);
  directives_ = modifiers.Contains(csNew) ? TEnumDirectives{eoReintroduce} : TEnumDirectives{};
}

void TEnumItem::FilterCSModifiers(TCSModifiers& modifiers) const { FilterCSEnumModifiers(modifiers); }

void TEnumItem::AssignDeclaration(const TCodeItem& source) {
  if (&source == this) return;
  TTypeItem::AssignDeclaration(source);
  if (const auto* src = dynamic_cast<const TEnumItem*>(&source)) {
    baseType_ = src->baseType_;
    directives_ = src->directives_;
  }
}

void TEnumItem::GetPublishedValues(TPublishedValues& values) const {
  TTypeItem::GetPublishedValues(values);
  values.push_back({u"BaseType", baseType_});
  values.push_back({u"Directives", PublishedSetText(directives_, kEnumDirectiveNames)});
}

// ============================================================================
// TEnumValueItem
// ============================================================================

TEnumValueItem::TEnumValueItem() {
  SetKind(ckEnumValue);
  SetVisibility(scPublic);
}

String TEnumValueItem::GetDeclaration() const {
  if (const TSourceLanguage* language = GetLanguage()) return language->GetEnumValueDeclaration(*this);
  return String(Name());
}

// The initializer is handed over even when it is empty, so a value the target had before does not
// outlive the copy.
void TEnumValueItem::AssignDeclaration(const TCodeItem& source) {
  if (&source == this) return;
  TMemberItem::AssignDeclaration(source);
  if (const auto* src = dynamic_cast<const TEnumValueItem*>(&source))
    SetSideText(TSideText::Initializer, src->Initializer());
}

void TEnumValueItem::GetPublishedValues(TPublishedValues& values) const {
  TMemberItem::GetPublishedValues(values);
  values.push_back({u"Initializer", Initializer()});
}

// ============================================================================
// TDelegateItem
// ============================================================================

TDelegateItem::TDelegateItem() {
  // Calls the base version directly, since the kind is known to be valid and needs no filtering by
  // the override below.
  TCodeItem::SetKind(ckDelegate);
  SetIsPublic(true);
}

// An empty data name in C# reads as the language's void type. In other languages it stays empty,
// and GetDisplayText then leaves out the result part.
String TDelegateItem::GetDataName() const {
  if (dataName_.empty() && IsCSharpItem(*this)) return DataTypeName(TSourceLanguageKind::lanCSharp, TDataType::dtVoid);
  return dataName_;
}

// Accepts the three kinds a delegate item can stand for and silently ignores others, so the
// previous kind remains.
void TDelegateItem::SetKind(TCodeItemKind kind) {
  if (kind == ckDelegate || kind == ckFunctionPointer || kind == ckMethodReference) TCodeItem::SetKind(kind);
}

uint16_t TDelegateItem::EditorId() const { return IsCSharpItem(*this) ? eidCSharpDelegate : eidDelegate; }

String TDelegateItem::GetDeclaration() const {
  if (const TSourceLanguage* language = GetLanguage()) return language->GetDelegateDeclaration(*this);
  return String(Name());
}

// A function F with parameters "x: Integer" and data name "Integer" shows as "F (x: Integer):
// Integer;". A procedure, or an item without a data name, ends in "F (x: Integer);". The
// parentheses stay even when there are no parameters.
String TDelegateItem::GetDisplayText() const {
  String tail = u";";
  if (methodKind_ != mkProcedure) {
    const String dataName = GetDataName();
    if (!dataName.empty()) tail = Format(u": %s;", {dataName});
  }
  return Format(u"%s (%s)%s", {Name(), parameters_, tail});
}

// Checks against ckDelegate even for function pointers and method references, whereas TClassItem
// passes its actual kind.
void TDelegateItem::ValidateName(const String& oldName, const String& newName) const {
  if (const auto validator = GetIdentifierValidator()) CheckTypeName(*validator, ckDelegate, newName);
  CheckUniqueName(oldName, newName);
}

TCSModifiers TDelegateItem::GetCSModifiers() const {
  return TTypeItem::GetCSModifiers() | detail::CSModifiersOf(directives_, kDelegateModifiers);
}

// Both delegate directives have a modifier in kDelegateModifiers, so the set can be cleared
// completely and rebuilt without losing one.
void TDelegateItem::SetCSModifiers(TCSModifiers modifiers) {
  TTypeItem::SetCSModifiers(modifiers);
  directives_ = {};
  detail::SetCSModifierDirectives(directives_, modifiers, kDelegateModifiers);
}

void TDelegateItem::FilterCSModifiers(TCSModifiers& modifiers) const { FilterCSDelegateModifiers(modifiers); }

void TDelegateItem::AssignDeclaration(const TCodeItem& source) {
  if (&source == this) return;
  TTypeItem::AssignDeclaration(source);
  if (const auto* src = dynamic_cast<const TDelegateItem*>(&source)) {
    // Copies the effective name, not the field: an implied C# void becomes explicit text in the
    // target and stays there even if the target belongs to another language.
    dataName_ = src->GetDataName();
    callConvention_ = src->callConvention_;
    methodKind_ = src->methodKind_;
    parameters_ = src->parameters_;
    directives_ = src->directives_;
    SetKind(src->Kind());
  }
}

void TDelegateItem::GetPublishedValues(TPublishedValues& values) const {
  TTypeItem::GetPublishedValues(values);
  values.push_back({u"CallConvention", CallConventionName(callConvention_)});
  values.push_back({u"DataName", GetDataName()});
  values.push_back({u"Directives", PublishedSetText(directives_, kDelegateDirectiveNames)});
  values.push_back({u"MethodKind", MethodKindName(methodKind_)});
  values.push_back({u"Parameters", parameters_});
}

// ============================================================================
// TUnhandledTypeItem, TVisibilityItem, TRecordVariantSection
// ============================================================================

TUnhandledTypeItem::TUnhandledTypeItem() { SetKind(ckUnhandledType); }

// The base step is TCodeItem's, not TTypeItem's as for classes, enums and delegates.
void TUnhandledTypeItem::AssignDeclaration(const TCodeItem& source) {
  if (&source == this) return;
  TCodeItem::AssignDeclaration(source);
  if (const auto* src = dynamic_cast<const TUnhandledTypeItem*>(&source)) {
    typeText_.SetOwn(src->TypeText());
    typeCategory_ = src->typeCategory_;
  }
}

void TUnhandledTypeItem::GetPublishedValues(TPublishedValues& values) const {
  TCodeItem::GetPublishedValues(values);
  values.push_back({u"TypeCategory", IntToStr(typeCategory_)});
  values.push_back({u"TypeText", String(typeText_.View())});
}

TVisibilityItem::TVisibilityItem() { SetKind(ckVisibility); }

// Without a language object the keyword is still chosen by language kind: the C# table for C#
// items, the general one for the others.
String TVisibilityItem::GetDisplayText() const {
  if (const TSourceLanguage* language = GetLanguage()) return language->GetVisibilityKeyword(Visibility());
  return IsCSharpItem(*this) ? CSVisibilityKeyword(Visibility()) : VisibilityKeyword(Visibility());
}

// Default visibility has no keyword in source, so the declaration is empty, while the display text
// still names it.
String TVisibilityItem::GetDeclaration() const { return Visibility() == scDefault ? String() : GetDisplayText(); }

// This kind is what TClassItem::HasVariantSection looks for among a record's direct children.
TRecordVariantSection::TRecordVariantSection() { SetKind(ckVariantSection); }

}  // namespace qor
