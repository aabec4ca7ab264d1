/*
 * Looks up published members by name and moves property values through the accessor functions
 * stored in their descriptors. A caller usually goes from an object to its class table, from there
 * to a TPropInfo, and then to the typed function for that kind. The typed functions check the kind
 * first, then that the accessor exists, and SetOrdProp also checks or masks the value before the
 * setter sees it. The lookups return pointers into the class table, so that table has to stay
 * alive and unchanged while they are in use. Sets are also converted to and from text here, using
 * the names of their element enumeration.
 */
#include "platform/rtl/classes/TypInfo.h"

#include <limits>

#include "platform/rtl/system/Sort.h"
#include "platform/rtl/system/SysUtils.h"

namespace qor {

namespace {

[[noreturn]] void ReadOnlyError() { throw EPropertyError(u"Property is read-only"); }
[[noreturn]] void WriteOnlyError() { throw EPropertyError(u"Property is write-only"); }
[[noreturn]] void InvalidValue() { throw EPropertyError(u"Invalid property value"); }
[[noreturn]] void InvalidType(const TPropInfo& prop) {
  throw EPropertyError(Format(u"Invalid property type: %s", {prop.type->name}));
}

// The kinds whose values travel as long long through getOrd and setOrd. tkWChar is not among them,
// so the ordinal functions reject it.
bool IsOrdinalKind(TTypeKind kind) {
  return kind == tkInteger || kind == tkChar || kind == tkEnumeration || kind == tkSet || kind == tkInt64;
}

// The element names a set can use: its enumeration's first 32.
size_t SetElementCount(const TTypeInfo& elementType) {
  // An element type that is no enumeration gives 0 names, which makes every bit of such a set
  // invalid.
  size_t n = elementType.kind == tkEnumeration ? elementType.names.size() : 0;
  return n < 32 ? n : 32;
}

}  // namespace

String TypeKindName(TTypeKind kind) {
  // Indexed by the ordinal, so the order must follow TTypeKind: entry 16 is tkInt64.
  static constexpr StringView kNames[] = {u"tkUnknown",   u"tkInteger",  u"tkChar",     u"tkEnumeration", u"tkFloat",
                                          u"tkString",    u"tkSet",      u"tkClass",    u"tkMethod",      u"tkWChar",
                                          u"tkLString",   u"tkWString",  u"tkVariant",  u"tkArray",       u"tkRecord",
                                          u"tkInterface", u"tkInt64",    u"tkDynArray", u"tkUString",     u"tkClassRef",
                                          u"tkPointer",   u"tkProcedure"};
  size_t index = static_cast<size_t>(kind);
  return String(index < std::size(kNames) ? kNames[index] : kNames[0]);
}

String GetEnumName(const TTypeInfo& type, long long value) {
  // Negative values are refused before the cast, which would turn them into huge unsigned numbers.
  if (type.kind != tkEnumeration || value < 0 || static_cast<unsigned long long>(value) >= type.names.size()) {
    return String();
  }
  return String(type.names[static_cast<size_t>(value)]);
}

int GetEnumValue(const TTypeInfo& type, StringView name) {
  if (type.kind != tkEnumeration) return -1;
  for (size_t i = 0; i < type.names.size(); ++i) {
    // The position in names is the ordinal; if two names differ only in case, the first wins.
    if (SameText(type.names[i], name)) return static_cast<int>(i);
  }
  return -1;
}

bool SamePropName(StringView a, StringView b) { return SameText(a, b); }

// ---- TPropInfo ---------------------------------------------------------------------

bool TPropInfo::CanRead() const {
  switch (Kind()) {
    case tkFloat: return static_cast<bool>(getFloat);
    case tkString:
    case tkLString:
    case tkWString:
    case tkUString: return static_cast<bool>(getStr);
    case tkClass: return static_cast<bool>(getObj);
    case tkMethod: return static_cast<bool>(getMethod);
    // Ordinal kinds and those without an accessor family of their own end here; an empty getOrd
    // answers false.
    default: return static_cast<bool>(getOrd);
  }
}

bool TPropInfo::CanWrite() const {
  switch (Kind()) {
    case tkFloat: return static_cast<bool>(setFloat);
    case tkString:
    case tkLString:
    case tkWString:
    case tkUString: return static_cast<bool>(setStr);
    case tkClass: return static_cast<bool>(setObj);
    case tkMethod: return static_cast<bool>(setMethod);
    default: return static_cast<bool>(setOrd);
  }
}

// The empty predicate is tested first because calling an empty std::function throws.
bool TPropInfo::IsStored(const IPublished& instance) const { return !stored || stored(instance); }

// ---- TClassInfo ------------------------------------------------------------------

TClassInfo::TClassInfo(String className, String unitName, const TClassInfo* parent)
    : className_(std::move(className)), unitName_(std::move(unitName)), parent_(parent) {}

// A class counts as inheriting from itself. Tables are compared by address, so a class must always
// answer the same table object; an equal copy would not match.
bool TClassInfo::InheritsFrom(const TClassInfo& other) const {
  for (const TClassInfo* c = this; c; c = c->parent_) {
    if (c == &other) return true;
  }
  return false;
}

// Needs no walk up the parents, since the builder has already copied their properties into props_.
const TPropInfo* TClassInfo::FindProperty(StringView name) const {
  for (const TPropInfo& p : props_) {
    if (SameText(p.name, name)) return &p;
  }
  return nullptr;
}

const TMethodInfo* TClassInfo::FindMethod(StringView name) const {
  for (const TMethodInfo& m : methods_) {
    if (SameText(m.name, name)) return &m;
  }
  return nullptr;
}

IPublished* AsPublished(TObject* instance) { return dynamic_cast<IPublished*>(instance); }

const IPublished* AsPublished(const TObject* instance) { return dynamic_cast<const IPublished*>(instance); }

const TClassInfo* GetClassInfo(const TObject* instance) {
  const IPublished* published = AsPublished(instance);
  return published ? &published->PublishedClassInfo() : nullptr;
}

std::vector<const TPropInfo*> GetPropList(const TClassInfo& info, TTypeKinds kinds, bool sorted) {
  std::vector<const TPropInfo*> list;
  for (const TPropInfo& p : info.Properties()) {
    // Each kind is one bit: tkFloat, ordinal 4, is 0x10 and passes tkDefaultKinds (0x50E7E), while
    // tkClass, ordinal 7, is 0x80 and does not.
    if (kinds & TypeKindBit(p.Kind())) list.push_back(&p);
  }
  if (sorted) {
    SafeSort(list, [](const TPropInfo* a, const TPropInfo* b) { return CompareText(a->name, b->name); });
  }
  return list;
}

const TPropInfo* GetPropInfo(const TClassInfo& info, StringView name) { return info.FindProperty(name); }

TNotifyEvent MethodAddress(TObject* instance, StringView name) {
  IPublished* published = AsPublished(instance);
  if (!published) return TNotifyEvent();
  const TMethodInfo* method = published->PublishedClassInfo().FindMethod(name);
  if (!method) return TNotifyEvent();
  // The table outlives every instance (it is a function-local static).
  auto code = method->code;
  // The event owns its copy of the code but holds the instance by bare pointer, so it must not be
  // called once the instance is gone.
  return [published, code](TObject* sender) { code(*published, sender); };
}

// ---- typed access ----------------------------------------------------------------

long long GetOrdProp(const IPublished& instance, const TPropInfo& prop) {
  // The kind is checked before the accessor, so a wrong kind is reported as such even when the
  // getter is missing as well.
  if (!IsOrdinalKind(prop.Kind())) InvalidType(prop);
  if (!prop.getOrd) WriteOnlyError();
  return prop.getOrd(instance);
}

void SetOrdProp(IPublished& instance, const TPropInfo& prop, long long value) {
  if (!IsOrdinalKind(prop.Kind())) InvalidType(prop);
  if (!prop.setOrd) ReadOnlyError();
  switch (prop.Kind()) {
    case tkInteger:
      // Setters made by the builder narrow with a plain cast, so without this check 4294967297
      // could arrive in an int as 1.
      if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) InvalidValue();
      break;
    case tkChar:
      if (value < 0 || value > 0xFFFF) InvalidValue();
      break;
    case tkEnumeration:
      // Boolean has two names, so 0 and 1 pass and 2 is refused.
      if (value < 0 || static_cast<unsigned long long>(value) >= prop.type->names.size()) InvalidValue();
      break;
    case tkSet: {
      // Without an element type the mask is 0, and the setter receives the empty set.
      size_t n = prop.type->compType ? SetElementCount(*prop.type->compType) : 0;
      // Three names give the mask 7, so a value of 13 (binary 1101) is stored as 5 (0101). Unlike
      // the other kinds, excess bits raise no error.
      unsigned long long mask = n >= 32 ? 0xFFFFFFFFull : ((1ull << n) - 1);
      value = static_cast<long long>(static_cast<unsigned long long>(value) & mask);
      break;
    }
    // Only tkInt64 gets here, and it takes the full range of long long.
    default: break;
  }
  prop.setOrd(instance, value);
}

double GetFloatProp(const IPublished& instance, const TPropInfo& prop) {
  if (prop.Kind() != tkFloat) InvalidType(prop);
  if (!prop.getFloat) WriteOnlyError();
  return prop.getFloat(instance);
}

void SetFloatProp(IPublished& instance, const TPropInfo& prop, double value) {
  if (prop.Kind() != tkFloat) InvalidType(prop);
  if (!prop.setFloat) ReadOnlyError();
  prop.setFloat(instance, value);
}

String GetStrProp(const IPublished& instance, const TPropInfo& prop) {
  TTypeKind k = prop.Kind();
  if (k != tkString && k != tkLString && k != tkWString && k != tkUString) InvalidType(prop);
  if (!prop.getStr) WriteOnlyError();
  return prop.getStr(instance);
}

void SetStrProp(IPublished& instance, const TPropInfo& prop, const String& value) {
  TTypeKind k = prop.Kind();
  // The four string kinds share one accessor pair, so the text is handed on without regard to
  // which of them the type names.
  if (k != tkString && k != tkLString && k != tkWString && k != tkUString) InvalidType(prop);
  if (!prop.setStr) ReadOnlyError();
  prop.setStr(instance, value);
}

TObject* GetObjectProp(const IPublished& instance, const TPropInfo& prop) {
  if (prop.Kind() != tkClass) InvalidType(prop);
  if (!prop.getObj) WriteOnlyError();
  return prop.getObj(instance);
}

void SetObjectProp(IPublished& instance, const TPropInfo& prop, TObject* value) {
  if (prop.Kind() != tkClass) InvalidType(prop);
  if (!prop.setObj) ReadOnlyError();
  // The class of value is not checked here: the setter built by TClassInfoBuilder::Object does
  // that and lets nullptr through. A setObj filled in by hand needs its own check.
  prop.setObj(instance, value);
}

TNotifyEvent GetMethodProp(const IPublished& instance, const TPropInfo& prop) {
  if (prop.Kind() != tkMethod) InvalidType(prop);
  if (!prop.getMethod) WriteOnlyError();
  return prop.getMethod(instance);
}

void SetMethodProp(IPublished& instance, const TPropInfo& prop, const TNotifyEvent& value) {
  if (prop.Kind() != tkMethod) InvalidType(prop);
  if (!prop.setMethod) ReadOnlyError();
  prop.setMethod(instance, value);
}

// ---- sets as text ----------------------------------------------------------------

String SetToText(std::uint32_t value, const TTypeInfo& elementType) {
  String result = u"[";
  size_t n = SetElementCount(elementType);
  bool first = true;
  for (size_t bit = 0; bit < n; ++bit) {
    if (!(value & (std::uint32_t{1} << bit))) continue;
    if (!first) result += u',';
    result += elementType.names[bit];
    first = false;
  }
  result += u']';
  return result;
}

// Over the Boolean names, "[true, Maybe]" gives 2: "true" has ordinal 1 and sets bit 1, and
// "Maybe" is unknown and skipped. The brackets are optional, so "true" alone gives the same
// result.
std::uint32_t TextToSet(const TTypeInfo& elementType, StringView text) {
  size_t i = 0;
  while (i < text.size() && text[i] == u' ') ++i;
  if (i < text.size() && text[i] == u'[') ++i;
  // "[" does not cut, so after the one skipped above, another becomes part of a name and makes it
  // unknown.
  auto isCut = [](Char c) { return c == u' ' || c == u',' || c == u']'; };
  size_t n = SetElementCount(elementType);
  std::uint32_t result = 0;
  while (i < text.size()) {
    while (i < text.size() && isCut(text[i])) ++i;
    size_t start = i;
    while (i < text.size() && !isCut(text[i])) ++i;
    // Only separators were left, so there is no further name to look up.
    if (i == start) break;
    int ordinal = GetEnumValue(elementType, text.substr(start, i - start));
    // The bound also protects the shift, which is undefined for an ordinal of 32 or more.
    if (ordinal >= 0 && static_cast<size_t>(ordinal) < n) result |= std::uint32_t{1} << ordinal;
  }
  return result;
}

}  // namespace qor
