/*
 * Checks run-time property tables: how classes declare them, and how values are listed, read,
 * written and converted to text through them. Each sample class builds its table once in
 * StaticInfo, a derived class passing its parent's table to the builder, and PublishedClassInfo
 * leads from an object to the table of its own class. The tests look a property up by name in such
 * a table and hand it, with an object, to the typed access functions, then compare the object's
 * fields. A second pair of classes covers defaults that the builder reads from a
 * default-constructed object instead of taking them as an argument.
 */
#include "platform/rtl/classes/TypInfo.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <vector>

#include "platform/rtl/classes/Persistent.h"
#include "platform/ui/base/Graphics.h"

namespace qor {
namespace {

enum class TShape { shCircle, shSquare, shTriangle };
// The position in this array is the ordinal, so the names must stay in the order of the
// enumerators: index 2 is shTriangle.
constexpr StringView kShapeNames[] = {u"shCircle", u"shSquare", u"shTriangle"};
constexpr TTypeInfo TypeInfoTShape = EnumTypeInfo(u"TShape", kShapeNames);
// The elements come from the enumeration, whose three names make bits 0 to 2 the valid ones, a
// mask of 0x7.
constexpr TTypeInfo TypeInfoTShapes = SetTypeInfo(u"TShapes", TypeInfoTShape);

// Publishes nothing, so it stands for an object without class info, and also for one of the wrong
// class when assigned to Part.
class TOther : public TObject {};
class TPart : public TObject {};

// A base class with fields, member functions and lambdas as accessors.
class TBaseSettings : public TPersistent, public IPublished {
  QOR_PERSISTENT_CLASS(TBaseSettings)

 public:
  // The static local is built on the first call and keeps its address from then on, which lets
  // tests compare tables by pointer. In the builder chain, Default and Stored apply to the
  // property declared just before them, so their position matters.
  static const TClassInfo& StaticInfo() {
    static const TClassInfo info =
        TClassInfoBuilder<TBaseSettings>(u"TBaseSettings", u"BaseUnit")
            .Integer(u"width", &TBaseSettings::width, &TBaseSettings::width)
            .Default(80)
            .Enum(u"Shape", TypeInfoTShape, &TBaseSettings::Shape, &TBaseSettings::SetShape)
            .Set(u"Shapes", TypeInfoTShapes, &TBaseSettings::shapes, &TBaseSettings::shapes)
            .Str(u"Title", &TBaseSettings::Title)  // read-only
            .Character(
                u"Sep", [](const TBaseSettings& s) { return s.sep; }, [](TBaseSettings& s, Char c) { s.sep = c; })
            .Str(u"Note", &TBaseSettings::note, &TBaseSettings::note)
            .Stored(&TBaseSettings::HasNote)
            .Method(u"ResetClick", &TBaseSettings::ResetClick)
            .Build();
    return info;
  }
  // Being virtual, this answers with the table of the object's real class even through a base
  // pointer.
  const TClassInfo& PublishedClassInfo() const override { return StaticInfo(); }

  TShape Shape() const { return shape; }
  void SetShape(TShape s) { shape = s; }
  String Title() const { return u"fixed"; }
  bool HasNote() const { return !note.empty(); }
  // Leaves two traces, a zero width and the sender, so that a test can tell that the call reached
  // this object with its argument.
  void ResetClick(TObject* sender) {
    width = 0;
    lastSender = sender;
  }

  // Equals the 80 declared as the default in the table; the two literals are separate and have to
  // be changed together.
  int width = 80;
  TShape shape = TShape::shCircle;
  // A bit mask in which bit n stands for the enumerator with ordinal n.
  unsigned shapes = 0;
  Char sep = u',';
  String note;
  TObject* lastSender = nullptr;
};

// A derived class adds properties and replaces one of its parent's.
class TDerivedSettings : public TBaseSettings {
  QOR_PERSISTENT_CLASS(TDerivedSettings)

 public:
  // Asking for the parent's table here builds it first if needed. TITLE matches the inherited
  // Title because names are compared without case, so it replaces that entry instead of adding a
  // second one.
  static const TClassInfo& StaticInfo() {
    static const TClassInfo info =
        TClassInfoBuilder<TDerivedSettings>(u"TDerivedSettings", u"DerivedUnit", &TBaseSettings::StaticInfo())
            .Float(u"Ratio", &TDerivedSettings::ratio, &TDerivedSettings::ratio)
            .Int64(u"Big", &TDerivedSettings::big, &TDerivedSettings::big)
            .Boolean(u"active", &TDerivedSettings::active, &TDerivedSettings::active)
            .Object(u"Part", &TDerivedSettings::part, &TDerivedSettings::part)
            .Event(u"OnChange", &TDerivedSettings::onChange, &TDerivedSettings::onChange)
            .Str(u"TITLE", &TDerivedSettings::title, &TDerivedSettings::title)  // now writable
            .Build();
    return info;
  }
  const TClassInfo& PublishedClassInfo() const override { return StaticInfo(); }

  double ratio = 1.5;
  long long big = 0;
  bool active = false;
  TPart* part = nullptr;
  TNotifyEvent onChange;
  // Separate from the parent's Title function, which answers a fixed text; the derived table reads
  // and writes this field instead.
  String title;
};

// Keeps the order of the list, so a comparison with the result checks both the selection and the
// sorting.
std::vector<String> Names(const std::vector<const TPropInfo*>& list) {
  std::vector<String> names;
  for (const TPropInfo* p : list) names.push_back(p->name);
  return names;
}

TEST(TypInfoTest, PropertyListsAreSortedIgnoringCaseAndFilteredByKinds) {
  const TClassInfo& info = TDerivedSettings::StaticInfo();
  // Sorting by character code would put the lower-case active and width after all the capitals;
  // ignoring case puts active before Big.
  EXPECT_EQ(Names(GetPropList(info, tkAny)),
            (std::vector<String>{u"active", u"Big", u"Note", u"OnChange", u"Part", u"Ratio", u"Sep", u"Shape",
                                 u"Shapes", u"TITLE", u"width"}));
  // The default kinds leave out objects and methods.
  EXPECT_EQ(Names(GetPropList(info, tkDefaultKinds)), (std::vector<String>{u"active", u"Big", u"Note", u"Ratio", u"Sep",
                                                                           u"Shape", u"Shapes", u"TITLE", u"width"}));
  // Each kind is one bit of the filter, so kinds are combined with a bitwise or.
  EXPECT_EQ(Names(GetPropList(info, TypeKindBit(tkInteger) | TypeKindBit(tkFloat))),
            (std::vector<String>{u"Ratio", u"width"}));
  // Declaration order, the parent's first; the redeclared Title keeps its place.
  EXPECT_EQ(Names(GetPropList(info, tkAny, false)),
            (std::vector<String>{u"width", u"Shape", u"Shapes", u"TITLE", u"Sep", u"Note", u"Ratio", u"Big", u"active",
                                 u"Part", u"OnChange"}));
  // The redeclaration in the derived class leaves the parent's own table as it was, with the
  // spelling Title.
  EXPECT_EQ(Names(GetPropList(TBaseSettings::StaticInfo(), tkAny)),
            (std::vector<String>{u"Note", u"Sep", u"Shape", u"Shapes", u"Title", u"width"}));
}

TEST(TypInfoTest, ClassInfoKnowsItsParentUnitAndProperties) {
  TDerivedSettings d;
  const TClassInfo* info = GetClassInfo(&d);
  ASSERT_EQ(info, &TDerivedSettings::StaticInfo());
  EXPECT_EQ(info->UnitName(), u"DerivedUnit");
  EXPECT_TRUE(info->InheritsFrom(TBaseSettings::StaticInfo()));
  EXPECT_FALSE(TBaseSettings::StaticInfo().InheritsFrom(*info));
  // The property and its default are inherited from the base table, and the lookup ignores case.
  EXPECT_EQ(GetPropInfo(*info, u"WIDTH")->defaultValue, 80);
  EXPECT_EQ(GetPropInfo(*info, u"ratio")->Kind(), tkFloat);
  EXPECT_EQ(GetPropInfo(*info, u"Missing"), nullptr);
  TOther other;
  EXPECT_EQ(GetClassInfo(&other), nullptr);
  EXPECT_EQ(GetClassInfo(nullptr), nullptr);
  // The parent's read-only Title is writable in the derived class.
  EXPECT_FALSE(GetPropInfo(TBaseSettings::StaticInfo(), u"Title")->CanWrite());
  EXPECT_TRUE(GetPropInfo(*info, u"Title")->CanWrite());
}

// Enumerations, characters and Booleans all travel as ordinals through the same pair of functions,
// which convert to the field's type. The accessor form, whether field, member function or lambda,
// makes no difference to the caller.
TEST(TypInfoTest, TypedAccessReadsAndWritesThroughEveryAccessorForm) {
  TDerivedSettings d;
  const TClassInfo& info = TDerivedSettings::StaticInfo();
  SetOrdProp(d, *GetPropInfo(info, u"width"), 120);  // a field
  EXPECT_EQ(d.width, 120);
  SetOrdProp(d, *GetPropInfo(info, u"Shape"), 2);  // member functions
  EXPECT_EQ(d.shape, TShape::shTriangle);
  EXPECT_EQ(GetOrdProp(d, *GetPropInfo(info, u"Shape")), 2);
  SetOrdProp(d, *GetPropInfo(info, u"Sep"), u';');  // lambdas
  EXPECT_EQ(d.sep, u';');
  SetFloatProp(d, *GetPropInfo(info, u"Ratio"), 0.25);
  EXPECT_EQ(GetFloatProp(d, *GetPropInfo(info, u"Ratio")), 0.25);
  // This value needs more than 32 bits, so it shows that Int64 properties are not narrowed on the
  // way in or out.
  SetOrdProp(d, *GetPropInfo(info, u"Big"), 1LL << 40);
  EXPECT_EQ(d.big, 1LL << 40);
  SetOrdProp(d, *GetPropInfo(info, u"active"), 1);
  EXPECT_TRUE(d.active);
  SetStrProp(d, *GetPropInfo(info, u"Title"), u"new");
  EXPECT_EQ(GetStrProp(d, *GetPropInfo(info, u"Title")), u"new");
  TPart part;
  SetObjectProp(d, *GetPropInfo(info, u"Part"), &part);
  EXPECT_EQ(GetObjectProp(d, *GetPropInfo(info, u"Part")), &part);
  int calls = 0;
  // The callable is stored in the object's event field; reading the property back gives something
  // that can be called directly, here with a null sender.
  SetMethodProp(d, *GetPropInfo(info, u"OnChange"), [&](TObject*) { ++calls; });
  GetMethodProp(d, *GetPropInfo(info, u"OnChange"))(nullptr);
  EXPECT_EQ(calls, 1);
}

TEST(TypInfoTest, TypedAccessRefusesWhatThePropertyCannotHold) {
  TDerivedSettings d;
  const TClassInfo& info = TDerivedSettings::StaticInfo();
  struct Case {
    const char* what;
    std::function<void()> call;
    String message;
  };
  TOther other;
  // Shape has ordinals 0 to 2, so 3 and -1 are the nearest values outside. 0x10000 and 1LL << 32
  // have only zeros in the low 16 and 32 bits: a plain cast would quietly store 0, so the range
  // has to be checked before the conversion. The read-only case takes Title from the base table,
  // because the derived one can be written.
  std::vector<Case> cases = {
      {"enum ordinal past the names", [&] { SetOrdProp(d, *GetPropInfo(info, u"Shape"), 3); },
       u"Invalid property value"},
      {"negative enum ordinal", [&] { SetOrdProp(d, *GetPropInfo(info, u"Shape"), -1); }, u"Invalid property value"},
      {"Boolean 2", [&] { SetOrdProp(d, *GetPropInfo(info, u"active"), 2); }, u"Invalid property value"},
      {"char above 16 bits", [&] { SetOrdProp(d, *GetPropInfo(info, u"Sep"), 0x10000); }, u"Invalid property value"},
      {"integer beyond 32 bits", [&] { SetOrdProp(d, *GetPropInfo(info, u"width"), 1LL << 32); },
       u"Invalid property value"},
      {"object of another class", [&] { SetObjectProp(d, *GetPropInfo(info, u"Part"), &other); },
       u"Invalid property value"},
      {"ordinal access to a string", [&] { GetOrdProp(d, *GetPropInfo(info, u"Note")); },
       u"Invalid property type: string"},
      {"text access to a float", [&] { SetStrProp(d, *GetPropInfo(info, u"Ratio"), u"1"); },
       u"Invalid property type: Double"},
      {"read-only property", [&] { SetStrProp(d, *GetPropInfo(TBaseSettings::StaticInfo(), u"Title"), u"x"); },
       u"Property is read-only"},
  };
  for (const Case& c : cases) {
    // Catching by hand allows the message to be compared as well. An exception of another type is
    // not caught here and fails the test.
    try {
      c.call();
      ADD_FAILURE() << c.what << ": no error";
    } catch (const EPropertyError& e) {
      EXPECT_EQ(e.Message(), c.message) << c.what;
    }
  }
  // A refusal has to come before the setter runs, so the fields still hold their initial values
  // after all the failed writes.
  EXPECT_EQ(d.shape, TShape::shCircle);
  EXPECT_FALSE(d.active);
  EXPECT_EQ(d.width, 80);
  EXPECT_EQ(d.part, nullptr);
}

TEST(TypInfoTest, SetBitsOutsideTheElementTypeAreDropped) {
  TBaseSettings s;
  // Unlike an enum ordinal out of range, surplus set bits raise no error: 0xFF is masked with 0x7
  // and only the three named elements remain.
  SetOrdProp(s, *GetPropInfo(TBaseSettings::StaticInfo(), u"Shapes"), 0xFF);
  EXPECT_EQ(s.shapes, 0x7u);
}

TEST(TypInfoTest, StoredPredicateDependsOnTheInstance) {
  TBaseSettings s;
  const TPropInfo& note = *GetPropInfo(TBaseSettings::StaticInfo(), u"Note");
  EXPECT_FALSE(note.IsStored(s));
  s.note.push_back(u'x');  // (GCC 12 warns falsely on assigning a literal here)
  EXPECT_TRUE(note.IsStored(s));
  // Without a predicate a property counts as stored, even here where width still equals its
  // declared default; IsStored does not compare the two.
  EXPECT_TRUE(GetPropInfo(TBaseSettings::StaticInfo(), u"width")->IsStored(s));
}

TEST(TypInfoTest, PublishedMethodsAreFoundByNameIgnoringCase) {
  TDerivedSettings d;
  TOther sender;
  // The event is bound to d, and the method is found although only the base class declares it. For
  // an unknown name, an object that publishes nothing or a null object the result is an empty
  // event, which tests false.
  TNotifyEvent reset = MethodAddress(&d, u"resetclick");
  ASSERT_TRUE(reset);
  reset(&sender);
  EXPECT_EQ(d.width, 0);
  EXPECT_EQ(d.lastSender, &sender);
  EXPECT_FALSE(MethodAddress(&d, u"Missing"));
  EXPECT_FALSE(MethodAddress(&sender, u"ResetClick"));
  EXPECT_FALSE(MethodAddress(nullptr, u"ResetClick"));
}

// Neither direction throws: an ordinal without a name gives an empty text, and a name that is not
// found gives -1. An integer type has no names at all, so even False is not found in it.
TEST(TypInfoTest, EnumerationNamesAndValues) {
  EXPECT_EQ(GetEnumName(TypeInfoTShape, 1), u"shSquare");
  EXPECT_EQ(GetEnumName(TypeInfoTShape, 3), u"");
  EXPECT_EQ(GetEnumName(TypeInfoTShape, -1), u"");
  EXPECT_EQ(GetEnumName(TypeInfoBoolean, 1), u"True");
  EXPECT_EQ(GetEnumValue(TypeInfoTShape, u"SHTRIANGLE"), 2);
  EXPECT_EQ(GetEnumValue(TypeInfoTShape, u"shOval"), -1);
  EXPECT_EQ(GetEnumValue(TypeInfoBoolean, u"false"), 0);
  EXPECT_EQ(GetEnumValue(TypeInfoBoolean, u"Yes"), -1);
  EXPECT_EQ(GetEnumValue(TypeInfoInteger, u"False"), -1);
  EXPECT_EQ(TypeKindName(tkInt64), u"tkInt64");
  // A kind outside the enumeration still gets a printable name, so the lookup has to check its
  // range.
  EXPECT_EQ(TypeKindName(static_cast<TTypeKind>(200)), u"tkUnknown");
}

TEST(TypInfoTest, SetsAsText) {
  // Bits 0 and 2 are set, so the first and third names appear, in ordinal order and without
  // spaces.
  EXPECT_EQ(SetToText(0b101, TypeInfoTShape), u"[shCircle,shTriangle]");
  EXPECT_EQ(SetToText(0, TypeInfoTShape), u"[]");
  EXPECT_EQ(SetToText(0xFFFFFFF8u, TypeInfoTShape), u"[]");  // bits without names
  struct Case {
    const char16_t* text;
    std::uint32_t bits;
  };
  // Reading is more lenient than writing: spaces and commas both separate names, the brackets may
  // be absent, case is ignored, and unknown, empty or repeated entries do no harm. In the third
  // case shOval is skipped and shCircle still counts.
  const Case cases[] = {
      {u"[shCircle,shTriangle]", 0b101},
      {u"[ shTriangle , shCircle ]", 0b101},
      {u"[shCircle,shOval]", 0b001},
      {u"  [shsquare]", 0b010},
      {u"shSquare shTriangle", 0b110},
      {u"[shSquare,,shSquare]", 0b010},
      {u"[]", 0},
      {u"", 0},
      {u"[,]", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(TextToSet(TypeInfoTShape, c.text), c.bits) << ToUtf8(c.text);
}

TEST(TypInfoTest, ColourAndCursorIdentifiers) {
  struct Case {
    const char16_t* name;
    int value;
  };
  // Values with the top bit set do not fit a signed int as literals, hence the casts; they come
  // out negative. In clRed the red component is the low byte.
  const Case colours[] = {{u"clBtnFace", static_cast<int>(0xFF00000Fu)},
                          {u"clBlack", 0},
                          {u"clRed", 0x0000FF},
                          {u"clSilver", 0xC0C0C0},
                          {u"clMenuBar", static_cast<int>(0xFF00001Eu)},
                          {u"clNone", 0x1FFFFFFF},
                          {u"clDefault", 0x20000000}};
  for (const Case& c : colours) {
    int value = -1;
    EXPECT_TRUE(IdentToColor(c.name, value)) << ToUtf8(c.name);
    EXPECT_EQ(value, c.value) << ToUtf8(c.name);
    String ident;
    EXPECT_TRUE(ColorToIdent(c.value, ident));
    EXPECT_EQ(ident, c.name);
  }
  const Case cursors[] = {
      {u"crDefault", 0}, {u"crHourGlass", -11}, {u"crHandPoint", -21}, {u"crSizeAll", -22}, {u"crNone", -1}};
  for (const Case& c : cursors) {
    // The starting value must differ from every expected one so that an unwritten result shows; -1
    // would not do here because it is crNone.
    int value = 99;
    EXPECT_TRUE(IdentToCursor(c.name, value)) << ToUtf8(c.name);
    EXPECT_EQ(value, c.value);
    String ident;
    EXPECT_TRUE(CursorToIdent(c.value, ident));
    EXPECT_EQ(ident, c.name);
  }
  int value = 7;
  EXPECT_TRUE(IdentToColor(u"CLBTNFACE", value));
  EXPECT_EQ(value, clBtnFace);
  EXPECT_FALSE(IdentToColor(u"clLtGray", value));  // an alias without table entry
  EXPECT_FALSE(IdentToCursor(u"crSize", value));
  // A failed lookup leaves the output argument alone, so callers must go by the returned flag and
  // not by the text.
  String ident = u"unchanged";
  EXPECT_FALSE(ColorToIdent(0x123456, ident));
  EXPECT_FALSE(CursorToIdent(5, ident));
  EXPECT_EQ(ident, u"unchanged");
  // A colour without a name becomes a dollar sign and eight hexadecimal digits, and StringToColor
  // reads that form back. Text that is neither a known name nor a number raises an error.
  EXPECT_EQ(ColorToString(0x123456), u"$00123456");
  EXPECT_EQ(ColorToString(clBtnFace), u"clBtnFace");
  EXPECT_EQ(StringToColor(u"$00123456"), 0x123456);
  EXPECT_EQ(StringToColor(u"clteal"), clTeal);
  EXPECT_THROW(StringToColor(u"clPink"), EConvertError);
  EXPECT_EQ(TypeInfoTColor.identToInt, &IdentToColor);
}

// Defaults read from a default-constructed object: fields, member functions
// and callables as getters, values the constructor sets, and a derived class
// whose constructor changes an inherited value.
class TDefaultedSettings : public TPersistent, public IPublished {
  QOR_PERSISTENT_CLASS(TDefaultedSettings)

 public:
  // The shape is set in the body so that it differs from the field's initializer; a default of 2
  // then proves that the constructor ran. The counter is raised here and lowered in the
  // destructor.
  TDefaultedSettings() {
    shape_ = TShape::shTriangle;
    ++alive;
  }
  // A copy would be destroyed without having been counted, which would throw the alive counter
  // off.
  TDefaultedSettings(const TDefaultedSettings&) = delete;
  ~TDefaultedSettings() override { --alive; }

  static const TClassInfo& StaticInfo() {
    using T = TDefaultedSettings;
    // Default without an argument takes the value that the preceding property's getter gives on a
    // default-constructed object. The getter therefore has to be declared first, and any accessor
    // form will do.
    static const TClassInfo info =
        TClassInfoBuilder<T>(u"TDefaultedSettings", u"BaseUnit")
            .Integer(u"Count", &T::count, &T::count)
            .Default()
            .Enum(u"Shape", TypeInfoTShape, &T::Shape, &T::SetShape)
            .Default()
            .Set(u"Shapes", TypeInfoTShapes, &T::shapes, &T::shapes)
            .Default()
            .Boolean(
                u"Visible", [](const T& s) { return s.visible; }, [](T& s, bool v) { s.visible = v; })
            .Default()
            .Character(u"Sep", &T::sep, &T::sep)
            .Default()
            .Integer(u"Margin", &T::margin, &T::margin)
            .Build();
    return info;
  }
  const TClassInfo& PublishedClassInfo() const override { return StaticInfo(); }

  TShape Shape() const { return shape_; }
  void SetShape(TShape s) { shape_ = s; }

  int count = -7;
  unsigned shapes = 0b101;
  bool visible = true;
  Char sep = u';';
  int margin = 4;  // published without a default
  // Shared with the derived class, whose objects pass through the base constructor and are counted
  // too.
  inline static int alive = 0;

 private:
  TShape shape_ = TShape::shCircle;
};

class TDefaultedDerived : public TDefaultedSettings {
  QOR_PERSISTENT_CLASS(TDefaultedDerived)

 public:
  // Runs after the base constructor and its initializers, so it overrides both values. Only Count
  // is declared again in the table below, so only its default follows; Visible keeps the parent's.
  TDefaultedDerived() {
    count = 12;
    visible = false;
  }

  static const TClassInfo& StaticInfo() {
    using B = TDefaultedSettings;
    static const TClassInfo info =
        TClassInfoBuilder<TDefaultedDerived>(u"TDefaultedDerived", u"DerivedUnit", &B::StaticInfo())
            .Integer(u"Count", &B::count, &B::count)
            .Default()
            .Build();
    return info;
  }
  const TClassInfo& PublishedClassInfo() const override { return StaticInfo(); }
};

// Tells three outcomes apart: a value, an empty optional for a property without a default, and
// -999 for a property that does not exist. A mistyped name thus cannot pass for a missing default.
std::optional<long long> DefaultOf(const TClassInfo& info, StringView name) {
  const TPropInfo* prop = GetPropInfo(info, name);
  return prop ? prop->defaultValue : std::optional<long long>(-999);
}

TEST(TypInfoTest, DefaultWithoutValueTakesWhatADefaultObjectAnswers) {
  // Both tables have to be built before the counter is checked, since building them is what
  // creates the temporary objects.
  const TClassInfo& base = TDefaultedSettings::StaticInfo();
  const TClassInfo& derived = TDefaultedDerived::StaticInfo();
  // The objects the defaults were read from are gone once the tables are built.
  EXPECT_EQ(TDefaultedSettings::alive, 0);

  struct Row {
    const Char* name;
    std::optional<long long> base;
    std::optional<long long> derived;
  };
  const Row rows[] = {
      {u"Count", -7, 12},                       // redeclared: the derived object's value
      {u"Shape", 2, 2},                         // set by the constructor, not the initializer
      {u"Shapes", 0b101, 0b101},                // a set's mask
      {u"Visible", 1, 1},                       // inherited: the parent's default stays
      {u"Sep", u';', u';'},                     // a character's code
      {u"Margin", std::nullopt, std::nullopt},  // no default asked for
  };
  for (const Row& row : rows) {
    EXPECT_EQ(DefaultOf(base, row.name), row.base) << ToUtf8(row.name);
    EXPECT_EQ(DefaultOf(derived, row.name), row.derived) << ToUtf8(row.name);
  }
}

TEST(TypInfoTest, DefaultWithoutValueNeedsAReadableOrdinalProperty) {
  struct TCase {
    const char* what;
    std::function<void(TClassInfoBuilder<TDefaultedSettings>&)> declare;
  };
  // Each case lacks one thing the default needs: a preceding property, an ordinal type, or a
  // getter. The string has a getter but no ordinal value, and the integer has only a setter.
  const TCase cases[] = {
      {"no property yet", [](TClassInfoBuilder<TDefaultedSettings>& b) { b.Default(); }},
      {"a string",
       [](TClassInfoBuilder<TDefaultedSettings>& b) {
         b.Str(u"Name", [](const TDefaultedSettings&) { return String(u"x"); }).Default();
       }},
      {"a write-only integer",
       [](TClassInfoBuilder<TDefaultedSettings>& b) {
         b.Integer(u"Count", nullptr, &TDefaultedSettings::count).Default();
       }},
  };
  for (const TCase& c : cases) {
    // A new builder for each case keeps a half-finished declaration from reaching the next one.
    TClassInfoBuilder<TDefaultedSettings> builder(u"TDefaultedSettings", u"BaseUnit");
    EXPECT_THROW(c.declare(builder), EPropertyError) << c.what;
  }
  // Objects created along the way, if any, must be destroyed even when the declaration is refused.
  EXPECT_EQ(TDefaultedSettings::alive, 0);
}

}  // namespace
}  // namespace qor
