// Published properties: the descriptor tables that stand in for the
// platform's run-time type information.
//
// A class that publishes properties derives from IPublished (next to TObject
// or TPersistent) and answers its TClassInfo: the class name, the unit name,
// the parent's table, the properties (name, type, typed getter and setter,
// default, stored predicate) and the published methods. Tables are built with
// TClassInfoBuilder inside a function-local static, so nothing runs before
// main and nothing registers itself:
//
//   inline constexpr StringView kAlignNames[] = {u"alNone", u"alTop", u"alBottom"};
//   inline constexpr TTypeInfo TypeInfoTAlign = EnumTypeInfo(u"TAlign", kAlignNames);
//
//   const TClassInfo& TMyOptions::PublishedClassInfo() const {
//     static const TClassInfo info = TClassInfoBuilder<TMyOptions>(u"TMyOptions", u"MyOptions")
//         .Integer(u"Count", &TMyOptions::Count, &TMyOptions::SetCount).Default()
//         .Boolean(u"Enabled", &TMyOptions::enabled_)           // a field: read and written directly
//         .Enum(u"Align", TypeInfoTAlign, &TMyOptions::Align, &TMyOptions::SetAlign)
//         .Str(u"Title", &TMyOptions::Title, &TMyOptions::SetTitle).Stored(&TMyOptions::HasTitle)
//         .Str(u"Version", &TMyOptions::Version)                // read-only
//         .Method(u"ResetClick", &TMyOptions::ResetClick)
//         .Build();
//     return info;
//   }
//
// A default is written once, as the member's initial value (or what the
// constructor sets): Default() publishes what the getter answers on a
// default-constructed T. Default(value) names a value of its own, for a class
// that cannot be made with no arguments.
//
// Getters are member functions (const), data members or callables taking
// const T&; setters are member functions, data members or callables taking
// (T&, value); nullptr means the property cannot be read or written. A
// derived class passes its parent's table to the builder: it inherits the
// parent's properties and methods, and a property it declares again under
// the same name (ignoring case) replaces the parent's.
//
// Value kinds: integer properties are 32-bit (TTypeInfo may name identifier
// conversions, such as colour names); characters are UTF-16 code units;
// enumerations are ordinals 0 .. n-1 with names (Boolean is the enumeration
// False, True); sets are 32-bit masks over an enumeration's ordinals;
// strings are String; int64 is 64-bit; class properties hold TObject
// pointers; method properties hold TNotifyEvent handlers.
//
// Names compare ignoring case (ASCII letters) everywhere, as the platform's
// property and enumeration names do.
#pragma once

#include <concepts>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/rtl/classes/Classes.h"
#include "platform/rtl/system/Exceptions.h"
#include "platform/rtl/text/String.h"

namespace qor {

// "Property is read-only", "Invalid property type: %s", ...
QOR_DECLARE_EXCEPTION(EPropertyError, Exception);

// ---- type kinds ----------------------------------------------------------------

// The platform's type kinds with their ordinals (masks of kinds use bit n
// for ordinal n). Descriptors here use tkInteger, tkChar, tkEnumeration,
// tkFloat, tkString, tkSet, tkClass, tkMethod and tkInt64; the others exist
// so that masks keep the platform's meaning.
enum TTypeKind : std::uint8_t {
  tkUnknown = 0,
  tkInteger = 1,
  tkChar = 2,
  tkEnumeration = 3,
  tkFloat = 4,
  tkString = 5,
  tkSet = 6,
  tkClass = 7,
  tkMethod = 8,
  tkWChar = 9,
  tkLString = 10,
  tkWString = 11,
  tkVariant = 12,
  tkArray = 13,
  tkRecord = 14,
  tkInterface = 15,
  tkInt64 = 16,
  tkDynArray = 17,
  tkUString = 18,
  tkClassRef = 19,
  tkPointer = 20,
  tkProcedure = 21,
};

using TTypeKinds = std::uint32_t;

constexpr TTypeKinds TypeKindBit(TTypeKind kind) { return TTypeKinds{1} << kind; }

// Integer, char, enumeration, float, short string, set, wide char, ANSI
// string, wide string, int64 and Unicode string: 0x50E7E, the kinds settings
// are stored with.
inline constexpr TTypeKinds tkDefaultKinds = 0x50E7E;
// Every kind a property can have.
inline constexpr TTypeKinds tkAny = 0x3FFFFE;

// "tkInteger", "tkChar", ...; "tkUnknown" for values outside the enumeration.
String TypeKindName(TTypeKind kind);

// ---- type information ------------------------------------------------------------

// The identifier conversions of an integer type, as the platform registers
// them for colours and cursors: IdentToInt answers false for an unknown
// identifier; IntToIdent answers false for a value without identifier.
using TIdentToInt = bool (*)(StringView ident, int& value);
using TIntToIdent = bool (*)(int value, String& ident);

// The type of a property. Constant data: declare one per type as an inline
// constexpr object (EnumTypeInfo, SetTypeInfo, IntegerTypeInfo below).
struct TTypeInfo {
  TTypeKind kind = tkUnknown;
  StringView name;
  // tkEnumeration: the names of the ordinals 0 .. n-1.
  std::span<const StringView> names;
  // tkSet: the element enumeration (at most 32 names are used).
  const TTypeInfo* compType = nullptr;
  // tkInteger: identifier conversions, when the type has them.
  TIdentToInt identToInt = nullptr;
  TIntToIdent intToIdent = nullptr;
};

constexpr TTypeInfo EnumTypeInfo(StringView name, std::span<const StringView> names) {
  return TTypeInfo{tkEnumeration, name, names, nullptr, nullptr, nullptr};
}
constexpr TTypeInfo SetTypeInfo(StringView name, const TTypeInfo& elementType) {
  return TTypeInfo{tkSet, name, {}, &elementType, nullptr, nullptr};
}
constexpr TTypeInfo IntegerTypeInfo(StringView name, TIdentToInt identToInt = nullptr,
                                    TIntToIdent intToIdent = nullptr) {
  return TTypeInfo{tkInteger, name, {}, nullptr, identToInt, intToIdent};
}
constexpr TTypeInfo SimpleTypeInfo(TTypeKind kind, StringView name) {
  return TTypeInfo{kind, name, {}, nullptr, nullptr, nullptr};
}

inline constexpr StringView kBooleanNames[] = {u"False", u"True"};

inline constexpr TTypeInfo TypeInfoInteger = IntegerTypeInfo(u"Integer");
inline constexpr TTypeInfo TypeInfoChar = SimpleTypeInfo(tkChar, u"Char");
inline constexpr TTypeInfo TypeInfoBoolean = EnumTypeInfo(u"Boolean", kBooleanNames);
inline constexpr TTypeInfo TypeInfoDouble = SimpleTypeInfo(tkFloat, u"Double");
inline constexpr TTypeInfo TypeInfoString = SimpleTypeInfo(tkString, u"string");
inline constexpr TTypeInfo TypeInfoInt64 = SimpleTypeInfo(tkInt64, u"Int64");
inline constexpr TTypeInfo TypeInfoTObject = SimpleTypeInfo(tkClass, u"TObject");
inline constexpr TTypeInfo TypeInfoTNotifyEvent = SimpleTypeInfo(tkMethod, u"TNotifyEvent");

// The name of an enumeration's ordinal; "" when the type is no enumeration or
// the ordinal is out of range.
String GetEnumName(const TTypeInfo& type, long long value);
// The ordinal of a name, ignoring case; -1 when the name is unknown.
int GetEnumValue(const TTypeInfo& type, StringView name);

// ---- properties and classes ------------------------------------------------------

class IPublished;

// One published property. The accessor family that matches the kind is set:
// ordinal (integer, char, enumeration, set, int64), float, text, object or
// method. An empty getter or setter means the property cannot be read or
// written.
struct TPropInfo {
  String name;
  const TTypeInfo* type = &TypeInfoInteger;

  std::function<long long(const IPublished&)> getOrd;
  std::function<void(IPublished&, long long)> setOrd;
  std::function<double(const IPublished&)> getFloat;
  std::function<void(IPublished&, double)> setFloat;
  std::function<String(const IPublished&)> getStr;
  std::function<void(IPublished&, const String&)> setStr;
  std::function<TObject*(const IPublished&)> getObj;
  std::function<void(IPublished&, TObject*)> setObj;
  std::function<TNotifyEvent(const IPublished&)> getMethod;
  std::function<void(IPublished&, const TNotifyEvent&)> setMethod;

  // Empty: always stored (the platform's "stored True").
  std::function<bool(const IPublished&)> stored;
  // The ordinal default of the declaration ("default"); none when absent.
  std::optional<long long> defaultValue;

  TTypeKind Kind() const { return type->kind; }
  bool CanRead() const;
  bool CanWrite() const;
  bool IsStored(const IPublished& instance) const;
};

// A published method: a handler with the shape of TNotifyEvent.
struct TMethodInfo {
  String name;
  std::function<void(IPublished& instance, TObject* sender)> code;
};

class TClassInfo {
 public:
  TClassInfo(String className, String unitName, const TClassInfo* parent);

  const String& ClassName() const { return className_; }
  const String& UnitName() const { return unitName_; }
  const TClassInfo* Parent() const { return parent_; }
  bool InheritsFrom(const TClassInfo& other) const;

  // Every property, the parent's first, in declaration order.
  const std::vector<TPropInfo>& Properties() const { return props_; }
  const std::vector<TMethodInfo>& Methods() const { return methods_; }
  // By name ignoring case; nullptr when absent.
  const TPropInfo* FindProperty(StringView name) const;
  const TMethodInfo* FindMethod(StringView name) const;

 private:
  template <class T>
  friend class TClassInfoBuilder;
  String className_;
  String unitName_;
  const TClassInfo* parent_;
  std::vector<TPropInfo> props_;
  std::vector<TMethodInfo> methods_;
};

// The interface of objects with published properties.
class IPublished {
 public:
  virtual ~IPublished() = default;
  virtual const TClassInfo& PublishedClassInfo() const = 0;
};

// The published side of an object (a cross-cast); nullptr for nullptr and
// for objects that publish nothing.
IPublished* AsPublished(TObject* instance);
const IPublished* AsPublished(const TObject* instance);
const TClassInfo* GetClassInfo(const TObject* instance);

// The properties whose kind is in kinds; sorted by name ignoring case (the
// platform's sorted property list) unless sorted is false, when they come in
// declaration order.
std::vector<const TPropInfo*> GetPropList(const TClassInfo& info, TTypeKinds kinds, bool sorted = true);
const TPropInfo* GetPropInfo(const TClassInfo& info, StringView name);

// A published method bound to an instance, as the platform's method address
// with its object; an empty event when the class has no such method.
TNotifyEvent MethodAddress(TObject* instance, StringView name);

// ---- typed access ----------------------------------------------------------------
// Each raises EPropertyError "Property is write-only" / "Property is
// read-only" for a missing accessor and "Invalid property type: %s" when the
// property's kind has no such value. SetOrdProp checks the range of the kind:
// 32 bits for integers, 0..65535 for characters, the ordinals for
// enumerations ("Invalid property value"); set bits outside the element
// enumeration are dropped.

long long GetOrdProp(const IPublished& instance, const TPropInfo& prop);
void SetOrdProp(IPublished& instance, const TPropInfo& prop, long long value);
double GetFloatProp(const IPublished& instance, const TPropInfo& prop);
void SetFloatProp(IPublished& instance, const TPropInfo& prop, double value);
String GetStrProp(const IPublished& instance, const TPropInfo& prop);
void SetStrProp(IPublished& instance, const TPropInfo& prop, const String& value);
TObject* GetObjectProp(const IPublished& instance, const TPropInfo& prop);
// Raises EPropertyError "Invalid property value" when the object is not of
// the property's class.
void SetObjectProp(IPublished& instance, const TPropInfo& prop, TObject* value);
TNotifyEvent GetMethodProp(const IPublished& instance, const TPropInfo& prop);
void SetMethodProp(IPublished& instance, const TPropInfo& prop, const TNotifyEvent& value);

// ---- the builder -----------------------------------------------------------------

namespace typinfo_detail {

template <class S>
struct MemberValue {};
template <class T, class M>
struct MemberValue<M T::*> {
  using type = std::remove_cvref_t<M>;
};
template <class T, class R, class A>
struct MemberValue<R (T::*)(A)> {
  using type = std::remove_cvref_t<A>;
};

// The value type of a property: what the getter answers, else what the
// member setter takes.
template <class T, class G, class S>
struct ValueOf {
  using type = std::remove_cvref_t<std::invoke_result_t<const G&, const T&>>;
};
template <class T, class S>
struct ValueOf<T, std::nullptr_t, S> {
  using type = typename MemberValue<S>::type;
};

template <class T, class G>
auto Get(const G& get, const IPublished& instance) {
  return std::invoke(get, static_cast<const T&>(instance));
}

template <class T, class S, class V>
void Put(const S& set, IPublished& instance, V&& value) {
  T& obj = static_cast<T&>(instance);
  if constexpr (std::is_member_object_pointer_v<S>) {
    obj.*set = std::forward<V>(value);
  } else {
    std::invoke(set, obj, std::forward<V>(value));
  }
}

template <class V>
long long ToOrd(const V& v) {
  if constexpr (std::is_enum_v<V>) {
    return static_cast<long long>(static_cast<std::underlying_type_t<V>>(v));
  } else {
    return static_cast<long long>(v);
  }
}

template <class V>
V FromOrd(long long v) {
  if constexpr (std::is_enum_v<V>) {
    return static_cast<V>(static_cast<std::underlying_type_t<V>>(v));
  } else if constexpr (std::is_same_v<V, bool>) {
    return v != 0;
  } else {
    return static_cast<V>(v);
  }
}

}  // namespace typinfo_detail

template <class T>
class TClassInfoBuilder {
 public:
  // parent: the table of the class T derives from, or nullptr.
  TClassInfoBuilder(StringView className, StringView unitName, const TClassInfo* parent = nullptr)
      : info_(String(className), String(unitName), parent) {
    if (parent) {
      info_.props_ = parent->Properties();
      info_.methods_ = parent->Methods();
    }
  }

  template <class G, class S = std::nullptr_t>
  TClassInfoBuilder& Integer(StringView name, G get, S set = nullptr) {
    return Ordinal(name, TypeInfoInteger, get, set);
  }
  // An integer of a named type, such as TColor with its identifiers.
  template <class G, class S = std::nullptr_t>
  TClassInfoBuilder& Integer(StringView name, const TTypeInfo& type, G get, S set = nullptr) {
    return Ordinal(name, type, get, set);
  }
  template <class G, class S = std::nullptr_t>
  TClassInfoBuilder& Character(StringView name, G get, S set = nullptr) {
    return Ordinal(name, TypeInfoChar, get, set);
  }
  template <class G, class S = std::nullptr_t>
  TClassInfoBuilder& Boolean(StringView name, G get, S set = nullptr) {
    return Ordinal(name, TypeInfoBoolean, get, set);
  }
  template <class G, class S = std::nullptr_t>
  TClassInfoBuilder& Enum(StringView name, const TTypeInfo& type, G get, S set = nullptr) {
    return Ordinal(name, type, get, set);
  }
  // type: a set type (SetTypeInfo); the value is a 32-bit mask.
  template <class G, class S = std::nullptr_t>
  TClassInfoBuilder& Set(StringView name, const TTypeInfo& type, G get, S set = nullptr) {
    return Ordinal(name, type, get, set);
  }
  template <class G, class S = std::nullptr_t>
  TClassInfoBuilder& Int64(StringView name, G get, S set = nullptr) {
    return Ordinal(name, TypeInfoInt64, get, set);
  }

  template <class G, class S = std::nullptr_t>
  TClassInfoBuilder& Float(StringView name, G get, S set = nullptr) {
    using V = typename typinfo_detail::ValueOf<T, G, S>::type;
    static_assert(std::is_floating_point_v<V>, "a float property needs a floating-point value");
    TPropInfo& p = Add(name, TypeInfoDouble);
    if constexpr (!std::is_null_pointer_v<G>) {
      p.getFloat = [get](const IPublished& obj) { return static_cast<double>(typinfo_detail::Get<T>(get, obj)); };
    }
    if constexpr (!std::is_null_pointer_v<S>) {
      p.setFloat = [set](IPublished& obj, double v) { typinfo_detail::Put<T>(set, obj, static_cast<V>(v)); };
    }
    return *this;
  }

  template <class G, class S = std::nullptr_t>
  TClassInfoBuilder& Str(StringView name, G get, S set = nullptr) {
    TPropInfo& p = Add(name, TypeInfoString);
    if constexpr (!std::is_null_pointer_v<G>) {
      p.getStr = [get](const IPublished& obj) { return String(typinfo_detail::Get<T>(get, obj)); };
    }
    if constexpr (!std::is_null_pointer_v<S>) {
      p.setStr = [set](IPublished& obj, const String& v) { typinfo_detail::Put<T>(set, obj, v); };
    }
    return *this;
  }

  // A property holding an object; the setter accepts only objects of its
  // pointer's class.
  template <class G, class S = std::nullptr_t>
  TClassInfoBuilder& Object(StringView name, G get, S set = nullptr) {
    return Object(name, TypeInfoTObject, get, set);
  }
  template <class G, class S = std::nullptr_t>
  TClassInfoBuilder& Object(StringView name, const TTypeInfo& type, G get, S set = nullptr) {
    using V = typename typinfo_detail::ValueOf<T, G, S>::type;
    static_assert(std::is_pointer_v<V>, "an object property holds a pointer");
    TPropInfo& p = Add(name, type);
    if constexpr (!std::is_null_pointer_v<G>) {
      p.getObj = [get](const IPublished& obj) -> TObject* {
        return const_cast<std::remove_const_t<std::remove_pointer_t<V>>*>(typinfo_detail::Get<T>(get, obj));
      };
    }
    if constexpr (!std::is_null_pointer_v<S>) {
      p.setObj = [set](IPublished& obj, TObject* v) {
        V typed = nullptr;
        if (v) {
          typed = dynamic_cast<V>(v);
          if (!typed) throw EPropertyError(u"Invalid property value");
        }
        typinfo_detail::Put<T>(set, obj, typed);
      };
    }
    return *this;
  }

  // An event property (TNotifyEvent).
  template <class G, class S = std::nullptr_t>
  TClassInfoBuilder& Event(StringView name, G get, S set = nullptr) {
    TPropInfo& p = Add(name, TypeInfoTNotifyEvent);
    if constexpr (!std::is_null_pointer_v<G>) {
      p.getMethod = [get](const IPublished& obj) { return TNotifyEvent(typinfo_detail::Get<T>(get, obj)); };
    }
    if constexpr (!std::is_null_pointer_v<S>) {
      p.setMethod = [set](IPublished& obj, const TNotifyEvent& v) { typinfo_detail::Put<T>(set, obj, v); };
    }
    return *this;
  }

  // The ordinal default of the last property: what its getter answers on a
  // default-constructed T (made on the first call, dropped by Build), so the
  // value is written once, where the object gets it. EPropertyError when the
  // property has no ordinal getter.
  TClassInfoBuilder& Default() {
    TPropInfo& p = Last();
    if (!p.getOrd) throw EPropertyError(u"A default needs an ordinal property that can be read");
    p.defaultValue = p.getOrd(Prototype());
    return *this;
  }
  // The ordinal default of the last property, given.
  TClassInfoBuilder& Default(long long value) {
    Last().defaultValue = value;
    return *this;
  }
  // The stored specifier of the last property: a constant, or a member
  // function / callable on const T& that answers whether to store it.
  TClassInfoBuilder& Stored(bool stored) {
    if (stored) {
      Last().stored = nullptr;
    } else {
      Last().stored = [](const IPublished&) { return false; };
    }
    return *this;
  }
  template <class P>
  requires(!std::same_as<P, bool>) TClassInfoBuilder& Stored(P predicate) {
    Last().stored = [predicate](const IPublished& obj) {
      return static_cast<bool>(typinfo_detail::Get<T>(predicate, obj));
    };
    return *this;
  }

  // A published method: a member function void (TObject* sender) or a
  // callable (T&, TObject*).
  template <class M>
  TClassInfoBuilder& Method(StringView name, M method) {
    TMethodInfo m{String(name),
                  [method](IPublished& obj, TObject* sender) { std::invoke(method, static_cast<T&>(obj), sender); }};
    for (TMethodInfo& existing : info_.methods_) {
      if (SameName(existing.name, m.name)) {
        existing = std::move(m);
        return *this;
      }
    }
    info_.methods_.push_back(std::move(m));
    return *this;
  }

  TClassInfo Build() {
    prototype_.reset();
    return std::move(info_);
  }

 private:
  static bool SameName(StringView a, StringView b);

  TPropInfo& Add(StringView name, const TTypeInfo& type) {
    TPropInfo p;
    p.name = String(name);
    p.type = &type;
    for (size_t i = 0; i < info_.props_.size(); ++i) {
      if (SameName(info_.props_[i].name, p.name)) {
        info_.props_[i] = std::move(p);
        last_ = i;
        return info_.props_[i];
      }
    }
    info_.props_.push_back(std::move(p));
    last_ = info_.props_.size() - 1;
    return info_.props_.back();
  }

  TPropInfo& Last() {
    if (last_ >= info_.props_.size()) throw EPropertyError(u"No property declared yet");
    return info_.props_[last_];
  }

  const IPublished& Prototype() {
    static_assert(std::is_default_constructible_v<T>, "Default() reads the defaults from a default-constructed object");
    if (!prototype_) prototype_ = std::make_unique<T>();
    return *prototype_;
  }

  template <class G, class S>
  TClassInfoBuilder& Ordinal(StringView name, const TTypeInfo& type, G get, S set) {
    using V = typename typinfo_detail::ValueOf<T, G, S>::type;
    static_assert(std::is_integral_v<V> || std::is_enum_v<V>, "an ordinal property needs an integral or enum value");
    TPropInfo& p = Add(name, type);
    if constexpr (!std::is_null_pointer_v<G>) {
      p.getOrd = [get](const IPublished& obj) { return typinfo_detail::ToOrd<V>(typinfo_detail::Get<T>(get, obj)); };
    }
    if constexpr (!std::is_null_pointer_v<S>) {
      p.setOrd = [set](IPublished& obj, long long v) {
        typinfo_detail::Put<T>(set, obj, typinfo_detail::FromOrd<V>(v));
      };
    }
    return *this;
  }

  TClassInfo info_;
  size_t last_ = static_cast<size_t>(-1);
  std::unique_ptr<IPublished> prototype_;
};

bool SamePropName(StringView a, StringView b);

template <class T>
bool TClassInfoBuilder<T>::SameName(StringView a, StringView b) {
  return SamePropName(a, b);
}

// ---- sets as text ----------------------------------------------------------------

// "[" + the names of the set bits 0 to 31 in bit order, separated by "," +
// "]" ("[]" for the empty set). Bits without a name are left out.
String SetToText(std::uint32_t value, const TTypeInfo& elementType);
// Leading blanks and "[" are skipped; the rest is cut into names at every run
// of " ", "," and "]"; each name of the element type (ignoring case) among
// its ordinals 0 to 31 sets its bit; unknown names are ignored.
std::uint32_t TextToSet(const TTypeInfo& elementType, StringView text);

}  // namespace qor
