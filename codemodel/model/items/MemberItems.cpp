/*
 * Implements the members of the code model: routines, methods and their implementations, fields,
 * properties, events and method resolution clauses. Links between members are kept in both
 * directions: the item pointed at records its referrers, and that record is used to null the
 * pointers aimed at it when it goes away. For routines and properties a rename runs from
 * ValidateName to a uniqueness check, which turns the number from ConflictLevel into a question or
 * an exception; returning normally means the name is accepted. CanAddTo uses the same number
 * without asking. Signatures are worked out from stored text by the language's rules.
 */
#include "codemodel/model/items/MemberItems.h"

#include <algorithm>
#include <atomic>
#include <utility>

#include "codemodel/language/LanguageInterfaces.h"
#include "codemodel/language/PascalLanguage.h"
#include "codemodel/language/Preferences.h"
#include "codemodel/language/SourceLanguage.h"
#include "codemodel/lex/ParamLists.h"
#include "codemodel/model/items/ClassItems.h"
#include "codemodel/model/items/ModuleItem.h"
#include "foundation/core/Collections.h"
#include "foundation/core/QoExceptions.h"
#include "foundation/core/UserQuestions.h"
#include "platform/rtl/system/Exceptions.h"
#include "platform/rtl/system/SysUtils.h"

namespace qor {

namespace {

// Relaxed access is enough because the flag guards no other data; a reader just sees the old or
// the new value.
std::atomic<bool> gShowParamsInDisplayTexts{true};

// The links class table, by TSourceLanguageKind (constant-initialised).
const TPropLinksClass* gLinksClasses[3] = {&TPropLinksData::kClass, &TPropLinksData::kClass, &TPropLinksData::kClass};

// A kind outside 0..2 falls back to slot 0, which keeps both the getter and the setter inside the
// table. Setting a class for such a kind therefore replaces the entry at position 0.
int LinksSlot(TSourceLanguageKind language) {
  const int slot = static_cast<int>(language);
  return slot >= 0 && slot < 3 ? slot : 0;
}

bool IsCSharpItem(const TCodeItem& item) { return item.GetLanguageKind() == TSourceLanguageKind::lanCSharp; }

String BoolText(bool b) { return b ? u"True" : u"False"; }

// A warning question with OK and Cancel; anything but OK is the silent abort.
void AskToContinue(const String& question) {
  // Abort throws, so a caller that gets control back knows the user chose OK and may carry on with
  // the change.
  if (AskUser(question, TMsgDlgType::mtWarning, mbOKCancel) != mrOk) Abort();
}

[[noreturn]] void RaiseAlreadyExists(const String& name) {
  throw EQoToolsException(Format(u"\"%s\" already exists", {name}));
}

// Name equality by the item's language; before the languages exist, the
// rule its language kind implies.
bool SameByRule(const TCodeItem& item, StringView a, StringView b) {
  if (const TSourceLanguage* language = item.GetLanguage()) return language->SameName(a, b);
  return IsCSharpItem(item) ? a == b : AnsiSameText(a, b);
}

// The ordering counterpart of SameByRule, with the same fallback: case-sensitive for C#,
// case-insensitive otherwise. Sorting and equality have to follow one rule, or equal signatures
// could be placed apart.
int CompareByRule(const TCodeItem& item, StringView a, StringView b) {
  if (const TSourceLanguage* language = item.GetLanguage()) return language->CompareNames(a, b);
  return IsCSharpItem(item) ? CompareStr(a, b) : AnsiCompareText(a, b);
}

// A conflict level as a flag: the levels found are collected as flags and
// the most serious one is the highest flag's position.
constexpr unsigned LevelFlag(int level) { return 1u << level; }

// The position of the highest set bit of flags (0 when none).
int HighestFlagPosition(unsigned flags) {
  // Levels 1 and 3 give the flags 1010 in binary, and the answer is 3. Bit 0 is not tested,
  // because level 0 and no flags at all both answer 0.
  int level = 0;
  for (int bit = 1; bit < 32; ++bit) {
    if ((flags & (1u << bit)) != 0) level = bit;
  }
  return level;
}

// The class item that owns a member, or nullptr.
const TClassItem* OwningClass(const TCodeItem& item) { return dynamic_cast<const TClassItem*>(item.GetOwnerItem()); }

// Whether members of the class have bodies. Without an installed classifier,
// interfaces have none and every other kind has them.
bool ClassHasMemberBodies(const TClassItem& owner) {
  if (auto classifier = owner.GetClassifier()) return classifier->HasMemberBodies();
  return !owner.IsInterface();
}

constexpr const Char* kMethodKindNames[] = {u"mkConstructor", u"mkDestructor", u"mkProcedure",
                                            u"mkFunction",    u"mkOperator",   u"mkMethod"};
// PublishedSetText writes entry i for bit i, so the entries of a directive table have to stay in
// the order of the set's enumerators.
constexpr const Char* kMethodDirectiveNames[] = {
    u"pdForward", u"pdExternal",    u"pdOverload", u"pdUnsafe",   u"pdInline", u"pdDelayed",     u"pdVirtual",
    u"pdDynamic", u"pdAbstract",    u"pdMessage",  u"pdOverride", u"pdStatic", u"pdReintroduce", u"pdSealed",
    u"pdPartial", u"pdClassMethod", u"pdAsync",    u"pdLocked",   u"pdEmpty"};
constexpr const Char* kFieldDirectiveNames[] = {u"foReintroduce", u"foReadOnly", u"foVolatile", u"foUnsafe"};
constexpr const Char* kFieldKindNames[] = {u"fkInstance", u"fkStatic", u"fkConst", u"fkResourceString"};
constexpr const Char* kPropertyDirectiveNames[] = {
    u"prArray",  u"prDefaultArray", u"prIndex",           u"prStored",   u"prReadOnly", u"prWriteOnly",
    u"prStatic", u"prVirtual",      u"prOverride",        u"prAbstract", u"prExternal", u"prReintroduce",
    u"prSealed", u"prUnsafe",       u"prAutoImplemented", u"prNotify"};
constexpr const Char* kDefaultSpecNames[] = {u"dsUnspecified", u"dsDefault", u"dsNoDefault"};

using detail::PublishedName;
using detail::PublishedSetText;

}  // namespace

// ============================================================================
// free routines
// ============================================================================

bool ShowParamsInDisplayTexts() { return gShowParamsInDisplayTexts.load(std::memory_order_relaxed); }
void SetShowParamsInDisplayTexts(bool on) { gShowParamsInDisplayTexts.store(on, std::memory_order_relaxed); }

String CallConventionName(TCallConvention c) {
  // A value beyond the name table gives an empty text instead of reading past the end.
  return c < std::size(kCallConventionNames) ? String(kCallConventionNames[c]) : String();
}
String MethodKindName(TMethodKind k) { return PublishedName(kMethodKindNames, k); }

namespace detail {
String PublishedSetText(uint32_t bits, const Char* const* names, int count) {
  // Bits 101 in binary with the names a, b, c give "[a,c]", and an empty set gives "[]". The limit
  // of 32 keeps the shift within the width of bits.
  String text = u"[";
  for (int i = 0; i < count && i < 32; ++i) {
    if ((bits & (uint32_t{1} << i)) == 0) continue;
    // The opening bracket alone has length 1, so a greater length means that a name was already
    // written and a comma is due.
    if (text.size() > 1) text += u',';
    text += names[i];
  }
  text += u']';
  return text;
}
}  // namespace detail

const TPropLinksClass* GetPropertyLinksClass(TSourceLanguageKind language) {
  return gLinksClasses[LinksSlot(language)];
}

void SetPropertyLinksClass(TSourceLanguageKind language, const TPropLinksClass* linksClass) {
  // This changes the table, not the links objects that exist. GetPropertyLinks goes on using a
  // property's present object while that object serves the language.
  gLinksClasses[LinksSlot(language)] = linksClass;
}

void RefreshLinksUnlessLocked(TPropLinksData* links) {
  // A non-zero Locked holds the refresh back, and a null pointer is accepted so that callers can
  // pass on a property without links.
  if (links != nullptr && links->Locked == 0) links->Update();
}

TClassItem* TPropLinksData::GetClassItem() const {
  // An owner that is not a class item, or a links object without a property, gives nullptr.
  return property_ != nullptr ? dynamic_cast<TClassItem*>(property_->GetOwnerItem()) : nullptr;
}

// ============================================================================
// TMethodDuplicateHandler
// ============================================================================

void TMethodDuplicateHandler::ReportDuplicate(const TProcItem& item, const String& oldName, int level,
                                              const String& newName) {
  static_cast<void>(oldName);
  // Both halves follow one contract: returning lets the rename go ahead, while a cancelled
  // question or an exception stops it. Levels not listed for the language fall to default and pass
  // silently.
  if (IsCSharpItem(item)) {
    const String keyword = MethodKindKeyword(OverloadKindOf(item.MethodKind()));
    switch (level) {
      case rcOverloads:
        // The text is formatted twice. The inner call fills in the keyword and turns %%s into %s;
        // the outer call then puts the name there. The name goes in last, so a percent sign in it
        // is not read as a format code.
        AskToContinue(Format(Format(u"A %s named %%s with a different signature already exists. Continue?", {keyword}),
                             {newName}));
        return;
      case rcSameSignature:
        AskToContinue(
            Format(Format(u"A %s named %%s with identical parameter signature already exists. Continue?", {keyword}),
                   {newName}));
        return;
      // RaiseAlreadyExists does not return, so the case needs no return of its own and cannot fall
      // through to the next one.
      case rcOtherItem: RaiseAlreadyExists(newName);
      case rcStaticConstructor: throw EQoToolsException(u"A static constructor already exists");
      case rcDestructor: throw EQoToolsException(u"A destructor already exists");
      default: return;
    }
  }
  switch (level) {
    case rcOverloads:
      AskToContinue(Format(u"An overloaded procedure named %s already exists. Continue?", {newName}));
      return;
    case rcNotOverloaded:
      AskToContinue(Format(u"A non-overloaded procedure named %s already exists. Continue?", {newName}));
      return;
    case rcSameSignature:
      // An operator gets its own wording because its name is a symbol or operator word, not the
      // name of a procedure.
      if (item.MethodKind() == mkOperator) {
        AskToContinue(
            Format(u"An operator %s with identical parameter signature already exists. Continue?", {newName}));
      } else {
        AskToContinue(
            Format(u"A procedure named %s with identical parameter signature already exists. Continue?", {newName}));
      }
      return;
    case rcOtherItem: RaiseAlreadyExists(newName);
    default: return;
  }
}

// ============================================================================
// TMemberItem
// ============================================================================

TMemberItem::TMemberItem() {}

TMemberItem::~TMemberItem() {
  // Most members have neither referrers nor a property link: a model's
  // tear-down passes them by without the calls.
  ReleaseReferrers();
  // The base version is named outright because the derived parts are already destroyed here;
  // TProcItem drops its own two links in its own destructor.
  if (SideLink() != nullptr) TMemberItem::DropOwnLinks();
}

void TMemberItem::ClearReferrers() {
  // Those that refer to this item forget it; the list is ours alone now.
  const uintptr_t referrers = std::exchange(referrers_, 0);
  // referrers_ has three states: 0 for none, a plain item pointer for one referrer, and a list
  // pointer with the lowest bit set for a list. The bit has to be masked off before the list is
  // used.
  if ((referrers & 1) != 0) {
    const std::unique_ptr<TReferrerList> list(reinterpret_cast<TReferrerList*>(referrers & ~uintptr_t{1}));
    // The ClearLinksTo versions here null the pointers directly and do not call RemoveReferrer, so
    // the list does not change while it is walked.
    for (TMemberItem* referrer : *list) referrer->ClearLinksTo(this);
  } else if (referrers != 0) {
    reinterpret_cast<TMemberItem*>(referrers)->ClearLinksTo(this);
  }
}

void TMemberItem::AddReferrer(TMemberItem* item) {
  // An alignment above 1 leaves the lowest address bit free, which is what makes it usable as the
  // list mark.
  static_assert(alignof(TMemberItem) > 1 && alignof(TReferrerList) > 1);
  // The first referrer is kept in the field itself, so the common small case needs no allocation.
  // There is no test for duplicates: an item added twice is held twice and has to be removed
  // twice.
  if (referrers_ == 0) {
    referrers_ = reinterpret_cast<uintptr_t>(item);
    return;
  }
  if (HasReferrerList()) {
    ReferrerList()->push_back(item);
    return;
  }
  // The second referrer turns the single pointer into a list, with the earlier referrer first.
  // referrers_ is written last, so if an allocation throws, the list is freed and the old state
  // still stands.
  auto list = std::make_unique<TReferrerList>();
  list->reserve(4);
  list->push_back(reinterpret_cast<TMemberItem*>(referrers_));
  list->push_back(item);
  // Ownership of the list passes to the tagged field here; RemoveReferrer or ClearReferrers
  // deletes it later.
  referrers_ = reinterpret_cast<uintptr_t>(list.release()) | 1;
}

void TMemberItem::RemoveReferrer(TMemberItem* item) {
  if (!HasReferrerList()) {
    // In the single state a pointer that does not match is ignored, so removing an item that was
    // not recorded does no harm.
    if (referrers_ == reinterpret_cast<uintptr_t>(item)) referrers_ = 0;
    return;
  }
  TReferrerList& list = *ReferrerList();
  // The search runs from the back and removes one entry per call, the latest one. An item recorded
  // for two links thus stays recorded for the other.
  for (size_t i = list.size(); i-- > 0;) {
    if (list[i] == item) {
      list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
      break;
    }
  }
  // An emptied list is deleted and the field returns to the "none" state. A list that shrinks to
  // one entry stays a list and is not folded back into a plain pointer.
  if (list.empty()) {
    delete &list;
    referrers_ = 0;
  }
}

void TMemberItem::ClearLinksTo(const TMemberItem* dying) {
  // The link is cleared directly and not through SetPropRef, which would call RemoveReferrer on
  // the item that is just going away.
  if (SideLink() == dying) SetSideLink(nullptr);
}

void TMemberItem::DropOwnLinks() { SetPropRef(nullptr); }

// The cast relies on SetPropRef being the way a link gets in: it accepts nothing but a property.
TPropertyItem* TMemberItem::PropRef() const { return static_cast<TPropertyItem*>(SideLink()); }

void TMemberItem::SetPropRef(TPropertyItem* property) {
  TPropertyItem* old = PropRef();
  // Leaving early on an unchanged property keeps this item from being recorded twice with it.
  if (old == property) return;
  // Both ends are changed together: the old property forgets this item, the link moves, and the
  // new property records it. A link set without that record would dangle once the property is
  // destroyed.
  if (old != nullptr) old->RemoveReferrer(this);
  SetSideLink(property);
  if (property != nullptr) property->AddReferrer(this);
}

String TMemberItem::GetDataName() const {
  // A C# member without a stored type name answers void, whereas a Pascal one answers an empty
  // text. Callers use the empty text to leave out the type.
  if (dataName_.Empty() && IsCSharpItem(*this)) return DataTypeName(TSourceLanguageKind::lanCSharp, TDataType::dtVoid);
  return String(dataName_.View());
}

// The type is derived from the stored name at each call and is not kept, so the name and the type
// cannot disagree.
TDataType TMemberItem::GetDataType() const { return DataTypeOf(GetLanguageKind(), dataName_.View()); }

void TMemberItem::SetDataType(TDataType dataType) { dataName_.SetOwn(DataTypeName(GetLanguageKind(), dataType)); }

void TMemberItem::AssignDeclaration(const TCodeItem& source) {
  if (&source == this) return;
  TCodeItem::AssignDeclaration(source);
  // A source that is not a member item contributes just its TCodeItem part.
  if (const auto* src = dynamic_cast<const TMemberItem*>(&source)) {
    // The text is copied as this item's own, so it does not depend on the source. The getter is
    // used, which means an untyped C# source hands over the word for void. The property link is
    // not copied.
    dataName_.SetOwn(src->GetDataName());
    SetSideText(TSideText::DispID, src->DispID());
  }
}

void TMemberItem::GetProperties(TDictionary& dictionary) const {
  TCodeItem::GetProperties(dictionary);
  if (const TPropertyItem* property = PropRef()) dictionary.Add(u"PropRef", property->GetLookupName());
}

void TMemberItem::GetPublishedValues(TPublishedValues& values) const {
  TCodeItem::GetPublishedValues(values);
  values.push_back({u"DataName", GetDataName()});
  values.push_back({u"DispID", DispID()});
}

// ============================================================================
// TProcItem
// ============================================================================

TProcItem::TProcItem() {}

TProcItem::~TProcItem() {
  ReleaseReferrers();
  // Just the declaration and implementation links are dropped here; the property link follows in
  // TMemberItem's destructor, which runs next.
  if (declRef_ != nullptr || implRef_ != nullptr) TProcItem::DropOwnLinks();
}

void TProcItem::ClearLinksTo(const TMemberItem* dying) {
  // Each link is tested on its own, because one item may be the target of more than one of them.
  TMemberItem::ClearLinksTo(dying);
  if (declRef_ == dying) declRef_ = nullptr;
  if (implRef_ == dying) implRef_ = nullptr;
}

void TProcItem::DropOwnLinks() {
  // SetLink gets a null of the exact link type, since a bare nullptr would not let the template
  // deduce it.
  SetLink(declRef_, static_cast<TProcItem*>(nullptr));
  SetLink(implRef_, static_cast<TProcItem*>(nullptr));
}

TProcItem* TProcItem::SetDirective(TMethodDirective directive, bool on) {
  directives_.Set(directive, on);
  // Answers the item itself so that several calls can be chained.
  return this;
}

void TProcItem::SetHasBody(bool on) {
  if (on) {
    GetBlockBounds().StartLine = 1;
  } else {
    FreeBlockBounds();
  }
}

std::unique_ptr<TParamList> TProcItem::GetParamList() const { return ParseParamList(Parameters(), GetLanguageKind()); }

String TProcItem::GetParamsText() const { return ParamNames(Parameters(), GetLanguageKind()); }

String TProcItem::GetParamsInParens() const {
  const String text = GetParamsText();
  // A routine without parameters shows nothing in Pascal but "()" in C#, where the parentheses are
  // required.
  if (text.empty() && !IsCSharpItem(*this)) return String();
  return u"(" + text + u")";
}

void TProcItem::SetParameters(StringView text) {
  parameters_.SetOwn(text);
  // The cached signature was built from the old text. Marking its language as undefined makes
  // GetSignatureText rebuild it, so code that writes parameters_ has to do this too.
  signatureLanguage_ = TSourceLanguageKind::lanUndefined;
}

void TProcItem::SetParsedParameters(StringView text) { SetParsedParameters(text, HoldingTextStore()); }

void TProcItem::SetParsedParameters(StringView text, TTextStore* store) {
  // With a text store the parameters can refer to the store's text instead of holding a copy,
  // which SetParameters makes.
  parameters_.Set(text, CheckedStore(store));
  signatureLanguage_ = TSourceLanguageKind::lanUndefined;
}

const String& TProcItem::GetSignatureText() const {
  const TSourceLanguageKind language = GetLanguageKind();
  // The cache is keyed by language, because the same parameter text can give a different signature
  // once the item belongs to a module of another language. As long as the kind is unchanged, the
  // text is not parsed again.
  if (signatureLanguage_ != language) {
    SetCachedSideText(TSideText::SignatureKey, ParamSignature(Parameters(), language));
    signatureLanguage_ = language;
  }
  return SideText(TSideText::SignatureKey);
}

String TProcItem::GetOverloadKey() const {
  String key = GetSignatureText();
  // Operators may differ by result type alone, as conversion operators do, so the type joins the
  // key. Signature S with type Integer gives "S+Integer"; other routines use just S.
  if (methodKind_ == mkOperator) key += u"+" + GetDataName();
  return key;
}

String TProcItem::GetParamTypesText() const { return ParamTypes(Parameters(), GetLanguageKind()); }

int TProcItem::GetBodyStartLine() const { return std::max(beginLine_, GetHeaderLastLine()); }

int TProcItem::GetBodyLastLine() const { return std::max(bodyEndLine_, GetBodyStartLine()); }

int TProcItem::GetLastLine() const { return std::max(TMemberItem::GetLastLine(), GetBodyLastLine()); }

void TProcItem::ShiftLines(int line, int64_t delta, bool isSender) {
  // When the item itself is the sender, its begin and end lines are left alone. The flag is passed
  // on so that the base class can apply its own rule to the lines it holds.
  if (!isSender) {
    beginLine_ = ShiftLine(beginLine_, line, delta);
    bodyEndLine_ = ShiftLine(bodyEndLine_, line, delta);
  }
  TMemberItem::ShiftLines(line, delta, isSender);
}

int TProcItem::GetRoutineNestingLevel() const {
  int level = 0;
  // Counts the routines among the ancestors and steps over other parents. A top-level routine has
  // level 0, and one inside a routine that is itself nested has level 2.
  for (const TCodeItem* p = Parent(); p != nullptr; p = p->Parent()) {
    if (p->IsRoutine()) ++level;
  }
  return level;
}

int PascalConflictLevel(const TProcItem& item, const TCodeItem& owner, const String& newName) {
  // Collects one flag for each kind of clash with the namesakes in owner and answers the highest,
  // so the order of the children does not matter. If the sole namesake is the item itself, no flag
  // is set and the answer is 0.
  TCodeItem::TCodeItemList list;
  owner.GetItemsByName(newName, list, kAllKinds, false);
  if (list.empty()) return rcNone;
  const String signature = item.GetSignatureText();
  unsigned flags = 0;
  for (TCodeItem* child : list) {
    if (child == &item) continue;  // a renamed item never conflicts with itself
    const auto* routine = child->IsRoutine() ? dynamic_cast<const TProcItem*>(child) : nullptr;
    // Something that is not a routine cannot be overloaded, so it settles the answer at once and
    // the flags found so far no longer count.
    if (routine == nullptr) return rcOtherItem;
    // A routine that is linked to a declaration is the second half of a pair and must not count as
    // one more overload.
    if (routine->DeclRef() != nullptr) continue;
    // Two flags can come from one namesake: one for an identical signature and one for the
    // overload state. The larger constant is the one reported.
    if (SameByRule(item, routine->GetSignatureText(), signature)) flags |= LevelFlag(rcSameSignature);
    // Both routines have to carry the overload directive; if one of them lacks it, the pair counts
    // as not overloaded.
    flags |= LevelFlag(item.IsOverload() && routine->IsOverload() ? rcOverloads : rcNotOverloaded);
  }
  return HighestFlagPosition(flags);
}

int CSharpConflictLevel(const TProcItem& item, const TCodeItem& owner, const String& newName) {
  TCodeItem::TCodeItemList list;
  owner.GetItemsByName(newName, list, kAllKinds, false);
  if (list.empty()) return rcNone;
  // C# has no overload directive, so the namesakes are sorted by kind, constructor role and
  // signature instead.
  const TMethodKind kind = OverloadKindOf(item.MethodKind());
  const String signature = item.GetSignatureText();
  unsigned flags = 0;
  for (TCodeItem* child : list) {
    if (child == &item) continue;
    const auto* routine = child->IsRoutine() ? dynamic_cast<const TProcItem*>(child) : nullptr;
    if (routine == nullptr) return rcOtherItem;
    // A routine of another overload kind does not clash, even if it bears the same name.
    if (OverloadKindOf(routine->MethodKind()) != kind) continue;
    // A class can have one destructor, so a second one clashes whatever its parameters are.
    if (kind == mkDestructor) return rcDestructor;
    if (kind == mkConstructor) {
      const bool itemStatic = item.HasDirective(pdStatic);
      // A static and an instance constructor may stand side by side. Two static ones clash without
      // a look at the signature, while two instance constructors go on to the comparison below.
      if (itemStatic != routine->HasDirective(pdStatic)) continue;
      if (itemStatic) return rcStaticConstructor;
    }
    // Here a namesake gives exactly one flag. One with equal parameters and another with different
    // ones set both flags, and the larger constant is answered.
    flags |= LevelFlag(SameByRule(item, routine->GetSignatureText(), signature) ? rcSameSignature : rcOverloads);
  }
  return HighestFlagPosition(flags);
}

int TProcItem::ConflictLevel(const TCodeItem* owner, const String& newName) const {
  // An item that has no owner yet has nothing to clash with.
  if (owner == nullptr) return rcNone;
  return IsCSharpItem(*this) ? CSharpConflictLevel(*this, *owner, newName)
                             : PascalConflictLevel(*this, *owner, newName);
}

void TProcItem::CheckSignature(const String& oldName, const String& newName, TMethodDuplicateHandler& handler) const {
  // A name that counts as equal to the old one is no rename, so no question is asked about the
  // overloads that are already there.
  if (NamesEqual(oldName, newName)) return;
  const int level = ConflictLevel(GetOwnerItem(), newName);
  // Level 0 means no clash. For the others the handler decides, and it stops the rename by
  // throwing.
  if (level != 0) handler.ReportDuplicate(*this, oldName, level, newName);
}

void TProcItem::ValidateSignature(const String& oldName, const String& newName,
                                  TMethodDuplicateHandler& handler) const {
  const auto validator = GetIdentifierValidator();
  // The name of a C# operator is not an identifier and would fail the normal check, so it is
  // tested against the operator rules.
  if (IsCSharpItem(*this) && methodKind_ == mkOperator) {
    if (oldName == newName) return;
    if (validator) CheckOperatorName(*validator, newName);
    CheckSignature(oldName, newName, handler);
    return;
  }
  // The form of the name is checked before its uniqueness, so the user is not asked about
  // overloads of a name that will be refused. Without an installed validator just the uniqueness
  // check remains.
  if (validator) CheckIdentifierForKind(*validator, Kind(), newName);
  CheckSignature(oldName, newName, handler);
}

void TProcItem::CheckUniqueName(const String& oldName, const String& newName) const {
  TMethodDuplicateHandler handler;
  CheckSignature(oldName, newName, handler);
}

void TProcItem::ValidateName(const String& oldName, const String& newName) const {
  TMethodDuplicateHandler handler;
  ValidateSignature(oldName, newName, handler);
}

bool TProcItem::CanAddTo(const TCodeItem* newParent) const {
  // Operators are let through without a signature check.
  if (methodKind_ == mkOperator) return true;
  // Levels below rcNotOverloaded count as acceptable. Unlike CheckUniqueName, this shows no
  // question and throws nothing for a clash, so it can be used just to probe a target.
  return ConflictLevel(newParent, String(Name())) < rcNotOverloaded;
}

int TProcItem::CompareName(const TCodeItem& other) const {
  if (&other == this) return 0;
  const int result = TMemberItem::CompareName(other);
  // Equal names go on to the signature, which gives overloads a definite order. Against an item
  // that is not a routine the result of the name comparison stands.
  if (result != 0 || !other.IsRoutine()) return result;
  const auto* routine = dynamic_cast<const TProcItem*>(&other);
  if (routine == nullptr) return result;
  return CompareByRule(*this, GetSignatureText(), routine->GetSignatureText());
}

void TProcItem::Assign(const TPersistent& source) {
  if (&source == this) return;
  TMemberItem::Assign(source);
  if (const auto* src = dynamic_cast<const TProcItem*>(&source)) {
    beginLine_ = src->GetBodyStartLine();
    // The links go through their setters and are not copied as plain pointers, so that the targets
    // learn about this item as a new referrer.
    SetImplRef(src->implRef_);
    SetDeclRef(src->declRef_);
  }
}

void TProcItem::AssignDeclaration(const TCodeItem& source) {
  if (&source == this) return;
  TMemberItem::AssignDeclaration(source);
  if (const auto* src = dynamic_cast<const TProcItem*>(&source)) {
    callConvention_ = src->callConvention_;
    directives_ = src->directives_;
    methodKind_ = src->methodKind_;
    // The setter copies the text and also discards the cached signature, which a plain copy of the
    // field would leave in place. Line positions and links are not part of a declaration and stay
    // as they were.
    SetParameters(src->Parameters());
    SetExternalSpec(src->ExternalSpec());
    isPureAsmProc_ = src->isPureAsmProc_;
  }
}

// The implementation's own values are read (not its virtual answers), so a
// pair of items that name each other cannot recurse.
THintDirectives TProcItem::GetHintDirectives() const {
  THintDirectives result = HintDirectivesField();
  // The hints of both halves are joined, so a directive written at either place is reported.
  if (implRef_ != nullptr) result |= implRef_->HintDirectivesField();
  return result;
}

String TProcItem::GetCommentText() const {
  // The routine's own comment has priority; the implementation's comment is used just when the own
  // one is empty.
  if (CommentTextField().empty() && implRef_ != nullptr) return implRef_->CommentTextField();
  return CommentTextField();
}

void TProcItem::GetCommentLines(TStrings& strings) const {
  if (!HasCommentLines() && implRef_ != nullptr) {
    implRef_->TCodeItem::GetCommentLines(strings);
    return;
  }
  TMemberItem::GetCommentLines(strings);
}

String TProcItem::GetDisplayText() const {
  // A function Foo with "A: Integer" and the type Integer reads "Foo(A: Integer): Integer;". With
  // parameters hidden it reads "Foo(...): Integer;", and without parameters "Foo( ): Integer;", so
  // hidden ones are not mistaken for none.
  String text = String(Name());
  if (parameters_.Empty()) {
    text += u"( )";
  } else if (ShowParamsInDisplayTexts()) {
    text += u"(";
    text += parameters_.View();
    text += u")";
  } else {
    text += u"(...)";
  }
  if (IsFunctionLike()) {
    const String dataName = GetDataName();
    if (!dataName.empty()) text += u": " + dataName;
  }
  text += u";";
  return text;
}

bool TProcItem::IsPositioned() const {
  if (!TMemberItem::IsPositioned()) return false;
  // A routine needs both ends of its body, or a reason to have none here: it is a method
  // declaration, has a linked implementation, or is forward, external or abstract.
  return (beginPos_ > 0 && bodyEndPos_ > 0) || Kind() == ckMethod || implRef_ != nullptr || HasDirective(pdForward) ||
         HasDirective(pdExternal) || HasDirective(pdAbstract);
}

void TProcItem::GetProperties(TDictionary& dictionary) const {
  TMemberItem::GetProperties(dictionary);
  dictionary.AddInt(u"BeginLine", beginLine_);
  if (declRef_ != nullptr) dictionary.Add(u"DeclRef", String(declRef_->Name()));
  if (implRef_ != nullptr) dictionary.Add(u"ImplRef", String(implRef_->Name()));
}

void TProcItem::GetPublishedValues(TPublishedValues& values) const {
  TMemberItem::GetPublishedValues(values);
  // The raw fields are published. BeginLineValue can therefore be lower than the answer of
  // GetBodyStartLine, which is corrected by the header.
  values.push_back({u"BeginLineValue", IntToStr(beginLine_)});
  values.push_back({u"BeginPos", IntToStr(beginPos_)});
  values.push_back({u"BodyEndLineValue", IntToStr(bodyEndLine_)});
  values.push_back({u"BodyEndPos", IntToStr(bodyEndPos_)});
  values.push_back({u"CallConvention", CallConventionName(callConvention_)});
  values.push_back({u"Directives", PublishedSetText(directives_, kMethodDirectiveNames)});
  values.push_back({u"ExternalSpec", String(ExternalSpec())});
  values.push_back({u"IsPureAsmProc", BoolText(isPureAsmProc_)});
  values.push_back({u"MethodKind", MethodKindName(methodKind_)});
  values.push_back({u"Parameters", String(Parameters())});
}

// ============================================================================
// TProcData
// ============================================================================

TProcData::TProcData() {
  SetKind(ckProcedure);
  SetIsPublic(false);
}

void TProcData::Assign(const TPersistent& source) {
  if (&source == this) return;
  TProcItem::Assign(source);
  if (const auto* src = dynamic_cast<const TProcData*>(&source)) showPublic_ = src->showPublic_;
}

String TProcData::GetDeclaration() const {
  // The Pascal language object writes the declaration; before it exists the general form of the
  // base class serves.
  if (const TPascalLanguage* pascal = PascalLanguage()) return pascal->GetRoutineDeclaration(*this);
  return TProcItem::GetDeclaration();
}

// A parent that is itself a member makes the routine a local one; sections and modules are not
// members.
bool TProcData::IsNested() const { return dynamic_cast<const TMemberItem*>(Parent()) != nullptr; }

void TProcData::GetPublishedValues(TPublishedValues& values) const {
  TProcItem::GetPublishedValues(values);
  values.push_back({u"ShowPublic", BoolText(showPublic_)});
}

bool TProcData::IsPublicProcData(const void* data, const TCodeItem* item) {
  // The unused data argument keeps the shape of an item filter callback.
  static_cast<void>(data);
  const auto* routine = dynamic_cast<const TProcData*>(item);
  // A forward declaration counts as public here and is excluded from IsPrivateProcData. A
  // TProcData item thus passes exactly one of the two filters, and other items, null included,
  // pass neither.
  return routine != nullptr && (routine->GetIsPublic() || routine->HasDirective(pdForward));
}

bool TProcData::IsPrivateProcData(const void* data, const TCodeItem* item) {
  static_cast<void>(data);
  const auto* routine = dynamic_cast<const TProcData*>(item);
  return routine != nullptr && !routine->GetIsPublic() && !routine->HasDirective(pdForward);
}

// ============================================================================
// TMethodItem
// ============================================================================

TMethodItem::TMethodItem() { SetKind(ckMethod); }

void TMethodItem::SetStub(bool on) {
  stub_ = on;
  // A stub has no place in the text, so its line is dropped. Switching the stub off does not bring
  // the line back; the caller has to set it.
  if (on) SetLineNr(kNoLine);
}

uint16_t TMethodItem::EditorId() const { return IsCSharpItem(*this) ? eidCSharpMethod : eidMethod; }

String TMethodItem::GetDeclaration() const {
  if (const TSourceLanguage* language = GetLanguage()) return language->GetMethodDeclaration(*this);
  return TProcItem::GetDeclaration();
}

bool TMethodItem::IsNameEditable() const {
  if (!IsCSharpItem(*this)) return true;
  const TMethodKind kind = MethodKind();
  // In C# the class or the operator itself dictates these names, so they cannot be edited freely.
  return kind != mkConstructor && kind != mkDestructor && kind != mkOperator;
}

TBindingKind TMethodItem::GetBindingKind() const {
  // The order of the tests decides when several directives are set: override together with virtual
  // answers bkOverride. Abstract has no answer of its own, so a virtual abstract method answers
  // bkVirtual.
  if (HasDirective(pdOverride)) return bkOverride;
  if (HasDirective(pdVirtual)) return bkVirtual;
  if (HasDirective(pdDynamic)) return bkDynamic;
  if (HasDirective(pdMessage)) return bkMessage;
  return bkStatic;
}

void TMethodItem::SetBindingKind(TBindingKind binding) {
  TMethodDirectives directives = Directives();
  // The four binding directives exclude each other, so all are removed before the new one goes in.
  // Abstract is left for the step below.
  directives -= TMethodDirectives{pdVirtual, pdDynamic, pdMessage, pdOverride};
  switch (binding) {
    case bkVirtual: directives.Include(pdVirtual); break;
    case bkAbstract: directives.Include(pdVirtual).Include(pdAbstract); break;
    case bkOverride: directives.Include(pdOverride); break;
    case bkDynamic: directives.Include(pdDynamic); break;
    case bkMessage: directives.Include(pdMessage); break;
    case bkStatic: break;
  }
  // Abstract survives a change between virtual, dynamic and override but not one to static or
  // message. {virtual, abstract} set to bkDynamic gives {dynamic, abstract}, and set to bkStatic
  // gives the empty set.
  if (binding == bkStatic || binding == bkMessage) directives.Exclude(pdAbstract);
  SetDirectives(directives);
}

void TMethodItem::SetAbstract(bool on) {
  if (!on) {
    // Just the abstract mark goes; the method keeps its binding and stays virtual, for instance.
    SetDirective(pdAbstract, false);
    return;
  }
  TMethodDirectives directives = Directives();
  directives.Include(pdAbstract);
  const TBindingKind binding = GetBindingKind();
  // An abstract method must be bound at run time, so a static or message method becomes virtual:
  // {message} turns into {virtual, abstract}. A dynamic or override method keeps its binding.
  if (binding == bkStatic || binding == bkMessage) directives.Exclude(pdMessage).Include(pdVirtual);
  SetDirectives(directives);
}

namespace {

// Each pair ties a C# modifier to the directive that stores it. The same table serves reading and
// writing, so the two directions stay in agreement.
constexpr detail::TCSModifierDirective<TMethodDirective> kMethodModifiers[] = {
    {csStatic, pdStatic},     {csVirtual, pdVirtual}, {csOverride, pdOverride},
    {csAbstract, pdAbstract}, {csNew, pdReintroduce}, {csExtern, pdExternal},
    {csSealed, pdSealed},     {csUnsafe, pdUnsafe},   {csAsync, pdAsync}};

constexpr detail::TCSModifierDirective<TPropertyDirective> kPropertyModifiers[] = {
    {csNew, prReintroduce},   {csStatic, prStatic},   {csVirtual, prVirtual}, {csOverride, prOverride},
    {csAbstract, prAbstract}, {csExtern, prExternal}, {csSealed, prSealed},   {csUnsafe, prUnsafe}};

// csStatic is absent here because a field keeps it in its field kind, not in its directives.
constexpr detail::TCSModifierDirective<TFieldDirective> kFieldModifiers[] = {
    {csReadonly, foReadOnly}, {csNew, foReintroduce}, {csVolatile, foVolatile}, {csUnsafe, foUnsafe}};

}  // namespace

TCSModifiers TMethodItem::GetCSModifiers() const {
  return TProcItem::GetCSModifiers() | detail::CSModifiersOf(Directives(), kMethodModifiers);
}

void TMethodItem::SetCSModifiers(TCSModifiers modifiers) {
  TProcItem::SetCSModifiers(modifiers);
  TMethodDirectives directives;
  detail::SetCSModifierDirectives(directives, modifiers, kMethodModifiers);
  SetDirectives(directives);
}

void TMethodItem::FilterCSModifiers(TCSModifiers& modifiers) const {
  const TCodeItem* owner = GetOwnerItem();
  // A method without an owner is filtered by the rules for a class.
  const TCodeItemKind ownerKind = owner != nullptr ? owner->Kind() : ckClass;
  if (HasDirective(pdPartial) && CSharpLanguageMode() >= clmCSharp3) {
    const bool hadPrivate = modifiers.Contains(csPrivate);
    // A partial method is filtered as if it were private, whatever access it came with. If
    // csPublic comes in, the filter sees csPrivate instead, and csPrivate is taken out again below
    // because the caller did not have it.
    modifiers = (modifiers - kCSAccessModifiers) | TCSModifiers{csPrivate};
    FilterCSMethodModifiers(modifiers, ownerKind, MethodKind());
    if (!hadPrivate) modifiers.Exclude(csPrivate);
    return;
  }
  FilterCSMethodModifiers(modifiers, ownerKind, MethodKind());
}

bool TMethodItem::NeedsImplementation() const {
  // These directives rule out a body whatever the owner is, so they are tested first.
  if (HasDirective(pdAbstract) || HasDirective(pdExternal) || HasDirective(pdEmpty)) return false;
  const TCodeItem* owner = GetOwnerItem();
  if (const auto* ownerClass = dynamic_cast<const TClassItem*>(owner)) return ClassHasMemberBodies(*ownerClass);
  // An accessor owned by a property follows that property, so the accessors of an abstract
  // property need no body either.
  if (const auto* ownerProperty = dynamic_cast<const TPropertyItem*>(owner)) {
    return ownerProperty->NeedsImplementation();
  }
  return true;
}

void TMethodItem::GetPublishedValues(TPublishedValues& values) const {
  TProcItem::GetPublishedValues(values);
  values.push_back({u"Stub", BoolText(stub_)});
}

// ============================================================================
// TMethodImplItem
// ============================================================================

TMethodImplItem::TMethodImplItem() : baseClass_() { SetKind(ckMethodImpl); }

TMethodImplItem::~TMethodImplItem() {
  // baseStored_ tells which of baseClass_ and baseView_ is alive. A view needs no clean-up,
  // whereas the String has to be destroyed by hand.
  if (!baseStored_) baseClass_.~String();
}

void TMethodImplItem::Assign(const TPersistent& source) {
  if (&source == this) return;
  TMethodItem::Assign(source);
  if (const auto* impl = dynamic_cast<const TMethodImplItem*>(&source)) {
    // The base class goes first, because SetRefBaseClass compares its text with it to decide
    // whether a separate copy is needed.
    SetBaseClass(String(impl->BaseClass()));
    SetRefBaseClass(String(impl->RefBaseClass()));
    return;
  }
  // A plain method has no such names, so they come from its owner: the scoped name and the scoped
  // generic name. Without an owner both keep their present text.
  if (const auto* method = dynamic_cast<const TMethodItem*>(&source)) {
    if (const TCodeItem* owner = method->GetOwnerItem()) {
      SetBaseClass(owner->GetScopedName());
      SetRefBaseClass(owner->GetScopedGenericName());
    }
  }
}

void TMethodImplItem::SetBaseClass(String text) {
  // While refSameAsBase_ is set, RefBaseClass has no text of its own and reads the base class.
  // Before the base changes from TFoo to TBar, TFoo is therefore saved as the separate text and
  // the flag is cleared.
  if (refSameAsBase_ && text != BaseClass()) {
    // RefBaseClass keeps its text.
    if (baseStored_) {
      SetSideText(TSideText::RefBaseClass, String(BaseClass()));
    } else {
      // The old text can be moved out because baseClass_ is overwritten just below.
      SetSideText(TSideText::RefBaseClass, std::move(baseClass_));
    }
    refSameAsBase_ = false;
  }
  // Makes the String the live member again; assigning to baseClass_ while the view occupies its
  // place would use an object that was not constructed.
  OwnBaseClass();
  baseClass_ = std::move(text);
}

void TMethodImplItem::SetParsedBaseClass(StringView text, TTextStore* store) {
  // Without a usable store the text is copied into the item; otherwise the item keeps a view,
  // which is valid as long as the store holds the text.
  if (CheckedStore(store) == nullptr) {
    SetBaseClass(String(text));
  } else {
    // Stored first: text may be this item's own BaseClass.
    const StringView stored = store->Add(text);
    // The String is destroyed before the view takes over, but just if it is alive; after an
    // earlier parse the view is already in place.
    if (!baseStored_) baseClass_.~String();
    baseView_ = TStoredView{stored.data(), stored.size()};
    baseStored_ = true;
  }
  // Both names are equal after this call. A differing RefBaseClass has to be set afterwards, or it
  // is lost here.
  refSameAsBase_ = true;
  SetSideText(TSideText::RefBaseClass, String());
}

void TMethodImplItem::SetRefBaseClass(const String& text) {
  // A text equal to the base class is not stored a second time; the flag stands for it and the
  // side text is emptied.
  refSameAsBase_ = text == BaseClass();
  SetSideText(TSideText::RefBaseClass, refSameAsBase_ ? String() : text);
}

void TMethodImplItem::SetRefBaseClass(String&& text) {
  // The comparison has to come before the move, which leaves text without its value.
  refSameAsBase_ = text == BaseClass();
  SetSideText(TSideText::RefBaseClass, refSameAsBase_ ? String() : std::move(text));
}

void TMethodImplItem::LeaveTextStore() {
  if (baseStored_) {
    // The copy is taken while the view can still be read. OwnBaseClass then switches to the
    // String, and the item no longer depends on the store.
    String own(BaseClass());
    OwnBaseClass();
    baseClass_ = std::move(own);
  }
  TMethodItem::LeaveTextStore();
}

String TMethodImplItem::GetLookupName() const {
  // The class is part of the lookup name, since methods of several classes may share a name: Bar
  // of TFoo gives "TFoo.Bar".
  String name(BaseClass());
  name += u'.';
  name += Name();
  return name;
}

void TMethodImplItem::GetPublishedValues(TPublishedValues& values) const {
  TMethodItem::GetPublishedValues(values);
  values.push_back({u"BaseClass", String(BaseClass())});
  values.push_back({u"RefBaseClass", String(RefBaseClass())});
}

// ============================================================================
// TFieldItem
// ============================================================================

TFieldItem::TFieldItem() { SetKind(ckField); }

String TFieldItem::GetDeclaration() const {
  if (const TSourceLanguage* language = GetLanguage()) return language->GetFieldDeclaration(*this);
  return TMemberItem::GetDeclaration();
}

String TFieldItem::GetDisplayText() const {
  if (!IsCSharpItem(*this)) return GetDeclaration();
  // A C# field Count of type int with the initializer 5 reads "Count: int = 5;", and without one
  // "Count: int;". A Pascal field shows its declaration.
  const String init = Initializer().empty() ? String() : u" = " + Initializer();
  return Format(u"%s: %s%s;", {Name(), GetDataName(), init});
}

void TFieldItem::AssignDeclaration(const TCodeItem& source) {
  if (&source == this) return;
  TMemberItem::AssignDeclaration(source);
  if (const auto* src = dynamic_cast<const TFieldItem*>(&source)) {
    fieldKind_ = src->fieldKind_;
    SetSideText(TSideText::Initializer, src->Initializer());
    directives_ = src->directives_;
  }
}

void TFieldItem::ValidateName(const String& oldName, const String& newName) const {
  if (NamesEqual(oldName, newName)) return;
  // The new name may list several fields. "A, B" is cut at the comma and trimmed to A and B, and
  // an empty name yields a single empty part, which is refused below.
  std::vector<String> parts;
  size_t start = 0;
  for (;;) {
    const size_t comma = newName.find(u',', start);
    const size_t end = comma == String::npos ? newName.size() : comma;
    parts.push_back(Trim(StringView(newName).substr(start, end - start)));
    // The last part has no comma after it, so the loop ends there, after the part was stored.
    if (comma == String::npos) break;
    start = comma + 1;
  }
  // An empty part ("A,,B", "A,") names no field either.
  const bool anyEmpty = std::any_of(parts.begin(), parts.end(), [](const String& p) { return p.empty(); });
  // This is tested before the parts are looked at one by one, so the message shows the whole text
  // as it was typed.
  if (anyEmpty) throw EQoToolsException(Format(u"\"%s\" is not a valid field name identifier", {newName}));
  const auto validator = GetIdentifierValidator();
  for (size_t i = 0; i < parts.size(); ++i) {
    if (validator) CheckIdentifierForKind(*validator, ckField, parts[i]);
    // Comparing with the earlier parts alone covers each pair once and catches "A, A", which the
    // check against the owner cannot see.
    for (size_t j = 0; j < i; ++j) {
      if (NamesEqual(parts[j], parts[i])) RaiseAlreadyExists(parts[i]);
    }
    CheckUniqueName(oldName, parts[i]);
  }
}

TCSModifiers TFieldItem::GetCSModifiers() const {
  TCSModifiers modifiers = TMemberItem::GetCSModifiers();
  // Static is read from the field kind and then joined with the directives from the table.
  if (fieldKind_ == fkStatic) modifiers.Include(csStatic);
  return modifiers | detail::CSModifiersOf(directives_, kFieldModifiers);
}

void TFieldItem::SetCSModifiers(TCSModifiers modifiers) {
  TMemberItem::SetCSModifiers(modifiers);
  // A constant stays a constant whether or not csStatic is given. For an instance field, csStatic
  // with csReadonly gives fkStatic and the directive foReadOnly.
  if (fieldKind_ != fkConst) fieldKind_ = modifiers.Contains(csStatic) ? fkStatic : fkInstance;
  directives_ = {};
  detail::SetCSModifierDirectives(directives_, modifiers, kFieldModifiers);
}

void TFieldItem::FilterCSModifiers(TCSModifiers& modifiers) const { FilterCSFieldModifiers(modifiers); }

void TFieldItem::GetPublishedValues(TPublishedValues& values) const {
  TMemberItem::GetPublishedValues(values);
  values.push_back({u"Directives", PublishedSetText(directives_, kFieldDirectiveNames)});
  values.push_back({u"FieldKind", PublishedName(kFieldKindNames, fieldKind_)});
  values.push_back({u"Initializer", Initializer()});
}

// ============================================================================
// TPropertyItem
// ============================================================================

TPropertyItem::TPropertyItem() { SetKind(ckProperty); }

TPropertyItem::~TPropertyItem() {
  ReleaseReferrers();
  // The links object was built on this property, so it is freed while the property's own fields
  // are still alive and not later with the members.
  links_.reset();
}

TPropertyItem* TPropertyItem::SetDirective(TPropertyDirective directive, bool on) {
  directives_.Set(directive, on);
  return this;
}

bool TPropertyItem::IsIndexerProperty() const {
  // In C# parameters alone make an indexer. In Pascal the array property must also be the default
  // one, and the language mode must not be Delphi 7 Win32. ConflictLevel allows indexers to share
  // a name, so this answer decides whether a namesake is tolerated.
  if (IsCSharpItem(*this)) return directives_.Contains(prArray);
  return directives_.Contains(prArray) && directives_.Contains(prDefaultArray) &&
         DelphiLanguageMode() != dlmDelphi7Win32;
}

String TPropertyItem::GetIndexSignature() const { return ParamSignature(ArrayStr(), GetLanguageKind()); }

String TPropertyItem::GetIndexParamTypes() const { return ParamTypes(ArrayStr(), GetLanguageKind()); }

String TPropertyItem::PropertyIndexParams() const {
  if (directives_.Contains(prArray)) {
    // An array property with "X: Integer" and an index gives "X: Integer; Index: Integer". The
    // index follows the array parameters, as Delphi expects for accessor methods.
    return directives_.Contains(prIndex) ? ArrayStr() + u"; Index: Integer" : ArrayStr();
  }
  return directives_.Contains(prIndex) ? String(u"Index: Integer") : String();
}

String TPropertyItem::PropertyAccessorParams(bool constParam, const String& valueName) const {
  // The order is fixed: array parameters, index, value. With "X: Integer", an index, constParam
  // and a String named Value the result is "X: Integer; Index: Integer; const Value: String".
  String text;
  if (directives_.Contains(prArray)) text += ArrayStr() + u"; ";
  if (directives_.Contains(prIndex)) text += u"Index: Integer; ";
  if (constParam) text += u"const ";
  text += valueName + u": " + GetDataName();
  return text;
}

String TPropertyItem::PropertyReadMethodName(const String& name) const {
  const TPreferences& prefs = LanguagePreferences(TSourceLanguageKind::lanPascal);
  // A multicast property has an add method in place of a reader; PropertyWriteMethodName does the
  // same with the remove prefix. Both take the Pascal preferences, while StateFieldNameFor takes
  // those of the item's own language.
  return (isMulticast_ ? prefs.MulticastAddPrefix() : prefs.ReadMethodPrefix()) + name;
}

String TPropertyItem::PropertyWriteMethodName(const String& name) const {
  const TPreferences& prefs = LanguagePreferences(TSourceLanguageKind::lanPascal);
  return (isMulticast_ ? prefs.MulticastRemovePrefix() : prefs.WriteMethodPrefix()) + name;
}

String TPropertyItem::StateFieldNameFor() const {
  return LanguagePreferences(GetLanguageKind()).StateFieldName(String(Name()));
}

TPropLinksData* TPropertyItem::GetLinks(const TPropLinksClass& linksClass) {
  // An object that is already of the wanted class, or counts as one, is kept with the state it
  // has.
  if (links_ && linksClass.isInstance(*links_)) return links_.get();
  // The old object is destroyed before the new one is built, so pointers from earlier calls become
  // invalid. If construct gives nothing, the property is left without links and the answer is
  // nullptr.
  links_.reset();
  std::unique_ptr<TPropLinksData> links = linksClass.construct(*this);
  // GetPropertyLinks compares this class with the table entry to recognise an object it need not
  // replace.
  if (links) links->class_ = &linksClass;
  links_ = std::move(links);
  return links_.get();
}

TPropLinksData* TPropertyItem::GetPropertyLinks() {
  const TSourceLanguageKind language = GetLanguageKind();
  const TPropLinksClass* linksClass = GetPropertyLinksClass(language);
  // A links object serves the language when it says so, or when it is of
  // the very class the table names for the language (the base class serves
  // no language of its own, and must not be made anew at every call).
  if (links_ && (links_->GetLanguageKind() == language || (linksClass != nullptr && links_->class_ == linksClass))) {
    return links_.get();
  }
  // The object belongs to another language, for example after the item moved to another module. It
  // is dropped even when the table has no class to replace it, and the answer is then nullptr.
  links_.reset();
  if (linksClass == nullptr) return nullptr;
  return GetLinks(*linksClass);
}

uint16_t TPropertyItem::EditorId() const { return IsCSharpItem(*this) ? eidCSharpProperty : eidProperty; }

String TPropertyItem::GetDeclaration() const {
  if (const TSourceLanguage* language = GetLanguage()) return language->GetPropertyDeclaration(*this);
  return TMemberItem::GetDeclaration();
}

void TPropertyItem::AssignDeclaration(const TCodeItem& source) {
  if (&source == this) return;
  TMemberItem::AssignDeclaration(source);
  if (const auto* src = dynamic_cast<const TPropertyItem*>(&source)) {
    // Copies the declaration's texts and directives. The links object is left out, since it
    // belongs to one property and is made on demand.
    SetSideText(TSideText::ArrayStr, src->ArrayStr());
    defaultSpec_ = src->defaultSpec_;
    SetSideText(TSideText::DefaultStr, src->DefaultStr());
    SetSideText(TSideText::ImplementsStr, src->ImplementsStr());
    SetSideText(TSideText::IndexStr, src->IndexStr());
    isMulticast_ = src->isMulticast_;
    directives_ = src->directives_;
    // The source is read as a view and stored as an own text, so the copy does not depend on where
    // the source keeps it.
    readSpec_.SetOwn(src->ReadSpecView());
    SetSideText(TSideText::StorageStr, src->StorageStr());
    writeSpec_.SetOwn(src->WriteSpecView());
    SetSideText(TSideText::NotifyStr, src->NotifyStr());
  }
}

void TPropertyItem::ValidateName(const String& oldName, const String& newName) const {
  const auto validator = GetIdentifierValidator();
  if (IsCSharpItem(*this) && IsIndexerProperty()) {
    // An indexer in C# has the fixed name "this", which is a keyword and would not pass as an
    // identifier.
    if (newName != u"this") throw EQoToolsException(u"Invalid indexer name");
  } else if (validator) {
    CheckIdentifierForKind(*validator, Kind(), newName);
  }
  CheckUniqueName(oldName, newName);
}

void TPropertyItem::CheckUniqueName(const String& oldName, const String& newName) const {
  if (NamesEqual(oldName, newName)) return;
  // Another indexer of the same name leads to a question the user can accept; any other item of
  // that name is refused with an exception.
  switch (ConflictLevel(GetOwnerItem(), newName)) {
    case pcOtherIndexer:
      AskToContinue(Format(u"An indexer property named %s already exists. Continue?", {newName}));
      return;
    case pcSameIndexSignature:
      AskToContinue(
          Format(u"An indexer property named %s with identical signature already exists. Continue?", {newName}));
      return;
    case pcOtherItem: RaiseAlreadyExists(newName);
    default: return;
  }
}

int TPropertyItem::ConflictLevel(const TCodeItem* owner, const String& newName) const {
  if (owner == nullptr) return pcNone;
  const int count = owner->GetChildCount();
  if (IsCSharpItem(*this)) {
    if (IsIndexerProperty()) {
      // C# indexers share the name "this", so newName plays no part. Just the index signatures of
      // the other indexers count, and the first equal one settles the answer.
      const String signature = GetIndexSignature();
      for (int i = 0; i < count; ++i) {
        const auto* other = dynamic_cast<const TPropertyItem*>(owner->GetChild(i));
        if (other == nullptr || other == this || !other->IsIndexerProperty()) continue;
        if (SameByRule(*this, other->GetIndexSignature(), signature)) return pcSameIndexSignature;
      }
      return pcNone;
    }
    for (int i = 0; i < count; ++i) {
      const TCodeItem* child = owner->GetChild(i);
      // An ordinary C# property clashes with whatever child has that lookup name, be it a field, a
      // method or another property.
      if (child != this && SameByRule(*this, child->GetLookupName(), newName)) return pcOtherItem;
    }
    return pcNone;
  }
  TCodeItem::TCodeItemList list;
  owner->GetItemsByName(newName, list, kAllKinds, false);
  const bool indexer = IsIndexerProperty();
  unsigned flags = 0;
  for (const TCodeItem* child : list) {
    if (child == this) continue;
    const auto* other = dynamic_cast<const TPropertyItem*>(child);
    if (indexer && other != nullptr && other->IsIndexerProperty()) {
      // An indexer of the same name sets one flag, and an equal signature adds a second. As the
      // highest flag is answered, a single equal signature outweighs several different ones.
      flags |= LevelFlag(pcOtherIndexer);
      if (SameByRule(*this, other->GetIndexSignature(), GetIndexSignature())) flags |= LevelFlag(pcSameIndexSignature);
    } else {
      // The name can be shared just between two indexers; another pairing ends the search at once.
      return pcOtherItem;
    }
  }
  return HighestFlagPosition(flags);
}

bool TPropertyItem::CanAddTo(const TCodeItem* newParent) const {
  // An indexer with a different signature may join its namesakes, while an equal signature or
  // another kind of item bars the move. No question is asked here.
  return ConflictLevel(newParent, String(Name())) < pcSameIndexSignature;
}

int TPropertyItem::CompareName(const TCodeItem& other) const {
  const int result = TMemberItem::CompareName(other);
  if (result != 0 || &other == this) return result;
  const auto* property = dynamic_cast<const TPropertyItem*>(&other);
  // Indexers with equal names are ordered by their index signatures, like overloaded routines. If
  // either side is not an indexer, the names alone decide.
  if (property == nullptr || !IsIndexerProperty() || !property->IsIndexerProperty()) return result;
  return CompareByRule(*this, GetIndexSignature(), property->GetIndexSignature());
}

bool TPropertyItem::IsNameEditable() const { return !(IsCSharpItem(*this) && IsIndexerProperty()); }

TCSModifiers TPropertyItem::GetCSModifiers() const {
  return TMemberItem::GetCSModifiers() | detail::CSModifiersOf(directives_, kPropertyModifiers);
}

void TPropertyItem::SetCSModifiers(TCSModifiers modifiers) {
  TMemberItem::SetCSModifiers(modifiers);
  // Works on the present set, because prArray, prIndex and others have no C# modifier and would be
  // lost if it were emptied first.
  detail::SetCSModifierDirectives(directives_, modifiers, kPropertyModifiers);
}

void TPropertyItem::FilterCSModifiers(TCSModifiers& modifiers) const {
  const TCodeItem* owner = GetOwnerItem();
  // Without an owner the filter is given ckNone, whereas methods in that case are treated as class
  // members.
  FilterCSPropertyModifiers(modifiers, owner != nullptr ? owner->Kind() : ckNone, IsIndexerProperty());
}

bool TPropertyItem::PropertyNeedsImplementation() const {
  // An auto-implemented property has no accessor bodies to write, so it is handled like an
  // abstract or external one.
  if (directives_.Contains(prAbstract) || directives_.Contains(prExternal) || directives_.Contains(prAutoImplemented)) {
    return false;
  }
  if (const TClassItem* owner = OwningClass(*this)) return ClassHasMemberBodies(*owner);
  return true;
}

// The rule sits in a separate method so that TEventItem can override this one and still call the
// property rule.
bool TPropertyItem::NeedsImplementation() const { return PropertyNeedsImplementation(); }

// NeedsImplementation is virtual, so an event applies its own rule here: a C# event that is not
// multicast answers true.
bool TPropertyItem::AnswersForDescendants() const { return IsCSharpItem(*this) && !NeedsImplementation(); }

String TPropertyItem::GetDisplayText() const {
  String text = String(Name());
  // A Pascal override may leave out the type, so the name and the word override are shown instead
  // of the rest.
  if (!IsCSharpItem(*this) && directives_.Contains(prOverride)) return text + u" override";
  // Items with "I: Integer" and the type TItem reads "Items[I: Integer] : TItem", followed by "
  // index 3" when the index is 3.
  if (directives_.Contains(prArray)) text += u"[" + ArrayStr() + u"] ";
  text += u": " + GetDataName();
  if (directives_.Contains(prIndex)) text += u" index " + IndexStr();
  return text;
}

void TPropertyItem::GetPublishedValues(TPublishedValues& values) const {
  TMemberItem::GetPublishedValues(values);
  values.push_back({u"ArrayStr", ArrayStr()});
  values.push_back({u"DefaultSpec", PublishedName(kDefaultSpecNames, defaultSpec_)});
  values.push_back({u"DefaultStr", DefaultStr()});
  values.push_back({u"Directives", PublishedSetText(directives_, kPropertyDirectiveNames)});
  values.push_back({u"ImplementsStr", ImplementsStr()});
  values.push_back({u"IndexStr", IndexStr()});
  values.push_back({u"NotifyStr", NotifyStr()});
  values.push_back({u"ReadSpec", ReadSpec()});
  values.push_back({u"StorageStr", StorageStr()});
  values.push_back({u"WriteSpec", WriteSpec()});
}

// ============================================================================
// TEventItem
// ============================================================================

TEventItem::TEventItem() { SetKind(ckEvent); }

String TEventItem::GetDeclaration() const {
  if (const TSourceLanguage* language = GetLanguage()) return language->GetEventDeclaration(*this);
  return TPropertyItem::GetDeclaration();
}

void TEventItem::AssignDeclaration(const TCodeItem& source) {
  if (&source == this) return;
  TPropertyItem::AssignDeclaration(source);
  if (const auto* src = dynamic_cast<const TEventItem*>(&source))
    SetSideText(TSideText::Initializer, src->Initializer());
}

bool TEventItem::NeedsImplementation() const {
  // A C# event has accessor bodies just when it is multicast, so the property rule is asked for
  // that case alone.
  if (IsCSharpItem(*this)) return IsMulticast() && PropertyNeedsImplementation();
  return PropertyNeedsImplementation();
}

void TEventItem::GetPublishedValues(TPublishedValues& values) const {
  TPropertyItem::GetPublishedValues(values);
  values.push_back({u"Initializer", Initializer()});
}

// ============================================================================
// TResClauseItem
// ============================================================================

TResClauseItem::TResClauseItem() { SetKind(ckResClause); }

String TResClauseItem::GetDeclaration() const {
  // For the name IFoo.Bar and the method DoBar the text after the keyword is "IFoo.Bar = DoBar;".
  return MethodKindKeyword(methodKind_) + u" " + String(Name()) + u" = " + implMethod_ + u";";
}

String TResClauseItem::GetDisplayText() const { return String(Name()) + u"=" + implMethod_ + u";"; }

void TResClauseItem::AssignDeclaration(const TCodeItem& source) {
  if (&source == this) return;
  TMemberItem::AssignDeclaration(source);
  if (const auto* src = dynamic_cast<const TResClauseItem*>(&source)) {
    implMethod_ = src->implMethod_;
    methodKind_ = src->methodKind_;
  }
}

void TResClauseItem::ValidateName(const String& oldName, const String& newName) const {
  if (const auto validator = GetIdentifierValidator()) CheckIdentifierForKind(*validator, ckResClause, newName);
  CheckUniqueName(oldName, newName);
}

void TResClauseItem::SplitName(String& interfaceName, String& methodName) const {
  String namePart;
  String qualifier;
  bool split = false;
  if (const auto validator = GetIdentifierValidator()) {
    // The validator hands back the method part and the qualifier in this order, the reverse of
    // SplitName's own arguments.
    split = validator->SplitQualifiedName(String(Name()), 0, namePart, qualifier);
  } else {
    // The last dot separates the method, so a qualified interface stays whole: "Unit1.IFoo.Bar"
    // gives Unit1.IFoo and Bar.
    const size_t dot = Name().rfind(u'.');
    if (dot != String::npos) {
      qualifier = Trim(StringView(Name()).substr(0, dot));
      namePart = Trim(StringView(Name()).substr(dot + 1));
      // Both sides must have text. "IFoo." is not split, and the whole name, dot included, is then
      // answered as the interface with an empty method.
      split = !qualifier.empty() && !namePart.empty();
    }
  }
  if (split) {
    interfaceName = qualifier;
    methodName = namePart;
  } else {
    interfaceName = Name();
    methodName.clear();
  }
}

String TResClauseItem::GetInterfaceName() const {
  String interfaceName;
  String methodName;
  SplitName(interfaceName, methodName);
  return interfaceName;
}

String TResClauseItem::GetMethodName() const {
  String interfaceName;
  String methodName;
  SplitName(interfaceName, methodName);
  return methodName;
}

// The name is the one place where both parts are stored, so changing one part reads the other back
// and joins them: IFoo.Bar with the new interface IBaz becomes IBaz.Bar.
void TResClauseItem::SetInterfaceName(const String& text) { SetName(text + u"." + GetMethodName()); }

void TResClauseItem::SetMethodName(const String& text) { SetName(GetInterfaceName() + u"." + text); }

TCodeItem* TResClauseItem::FindInterface(const String& name) const {
  const TModuleItem* module = GetModule();
  // A clause that is not yet part of a module has nowhere to look, and the answer is nullptr.
  if (module == nullptr) return nullptr;
  constexpr TCodeItems kInterfaceKinds{ckInterface, ckDispInterface};
  if (TCodeItem* found = module->FindChild(name, kInterfaceKinds)) return found;
  // Interfaces normally sit in a section of the module: the module's type
  // registry holds them all.
  return module->FindTypeByName(name, kInterfaceKinds);
}

TCodeItem* TResClauseItem::FindInterfaceMethod(const String& interfaceName, const String& methodName) const {
  const TCodeItem* intf = FindInterface(interfaceName);
  // An unknown interface and an interface without such a method both give nullptr. Just methods
  // are searched, so a property of the same name is not found.
  return intf != nullptr ? intf->FindChild(methodName, TCodeItems{ckMethod}) : nullptr;
}

void TResClauseItem::GetPublishedValues(TPublishedValues& values) const {
  TMemberItem::GetPublishedValues(values);
  values.push_back({u"ImplMethod", implMethod_});
  values.push_back({u"MethodKind", MethodKindName(methodKind_)});
}

}  // namespace qor
