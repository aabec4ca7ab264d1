/*
 * Reads, writes, lists, copies and stores the published properties of objects as text. Each test
 * class describes its members in a static table of class information; TObjectAccess shows that
 * table sorted by name, filtered by property kind and addressed by index, and the free functions
 * work by name, between two objects or with a registry key. A refused value leaves the property
 * alone and is reported in a dialog or, if set, through OnError, which is why many tests script
 * the dialogs and count them.
 */
#include "foundation/stores/ObjectAccess.h"

#include <gtest/gtest.h>

#include <vector>

#include "foundation/core/UserQuestions.h"
#include "platform/os/Registry.h"
#include "platform/rtl/classes/Persistent.h"
#include "platform/ui/base/Dialogs.h"
#include "platform/ui/base/Graphics.h"

namespace qor {
namespace {

enum TMode { mdOff, mdOn, mdAuto };
// Follows the order of TMode, since a value's ordinal picks its name: mdAuto is 2 and reads as the
// third entry.
constexpr StringView kModeNames[] = {u"mdOff", u"mdOn", u"mdAuto"};
constexpr TTypeInfo TypeInfoTMode = EnumTypeInfo(u"TMode", kModeNames);
// A set is kept as bits numbered by the ordinals of its element type, so 0b101 holds mdOff (bit 0)
// and mdAuto (bit 2).
constexpr TTypeInfo TypeInfoTModes = SetTypeInfo(u"TModes", TypeInfoTMode);

// Publishes nothing. It serves as the target of an object reference and as an object whose
// property list is empty.
class TLink : public TObject {};

// One published property of every kind, plus a read-only one, one that is
// never stored and one stored only when set. Count, Enabled and Name record
// the order their setters run in.
class TEveryKind : public TPersistent, public IPublished {
  QOR_PERSISTENT_CLASS(TEveryKind)

 public:
  const TClassInfo& PublishedClassInfo() const override {
    // Built once, on the first call, and shared by all instances, because it holds pointers to
    // members and not values. An entry with a getter alone, such as ReadOnlyValue, is read-only.
    // Stored qualifies the entry just before it: false for Hidden, the HasNote method for Note.
    // The entries are not in alphabetical order, so a sorted listing has to come from the
    // accessor.
    static const TClassInfo info = TClassInfoBuilder<TEveryKind>(u"TEveryKind", u"EveryKindUnit")
                                       .Integer(u"Count", &TEveryKind::count, &TEveryKind::SetCount)
                                       .Integer(u"Color", TypeInfoTColor, &TEveryKind::color, &TEveryKind::color)
                                       .Integer(u"Cursor", TypeInfoTCursor, &TEveryKind::cursor, &TEveryKind::cursor)
                                       .Character(u"Sep", &TEveryKind::sep, &TEveryKind::sep)
                                       .Boolean(u"Enabled", &TEveryKind::enabled, &TEveryKind::SetEnabled)
                                       .Enum(u"Mode", TypeInfoTMode, &TEveryKind::mode, &TEveryKind::mode)
                                       .Float(u"Ratio", &TEveryKind::ratio, &TEveryKind::ratio)
                                       .Str(u"Name", &TEveryKind::name, &TEveryKind::SetName)
                                       .Set(u"Modes", TypeInfoTModes, &TEveryKind::modes, &TEveryKind::modes)
                                       .Int64(u"Big", &TEveryKind::big, &TEveryKind::big)
                                       .Object(u"Link", &TEveryKind::link, &TEveryKind::link)
                                       .Event(u"OnChange", &TEveryKind::onChange, &TEveryKind::onChange)
                                       .Integer(u"ReadOnlyValue", &TEveryKind::readOnlyValue)
                                       .Str(u"Hidden", &TEveryKind::hidden, &TEveryKind::hidden)
                                       .Stored(false)
                                       .Str(u"Note", &TEveryKind::note, &TEveryKind::note)
                                       .Stored(&TEveryKind::HasNote)
                                       .Build();
    return info;
  }

  void SetCount(int v) {
    count = v;
    order.push_back(u"Count");
  }
  void SetEnabled(bool v) {
    enabled = v;
    order.push_back(u"Enabled");
  }
  void SetName(const String& v) {
    name = v;
    order.push_back(u"Name");
  }
  bool HasNote() const { return !note.empty(); }

  // Compares the ten properties that a save of an object with an empty note writes. Link,
  // OnChange, ReadOnlyValue, Hidden and Note are left out. The ratio is compared exactly, so its
  // text form has to carry the value back without loss.
  bool SameSettings(const TEveryKind& o) const {
    return count == o.count && color == o.color && cursor == o.cursor && sep == o.sep && enabled == o.enabled &&
           mode == o.mode && ratio == o.ratio && name == o.name && modes == o.modes && big == o.big;
  }

  int count = 5;
  TColor color = clBtnFace;
  TCursor cursor = crDefault;
  Char sep = u',';
  bool enabled = true;
  TMode mode = mdOn;
  double ratio = 0.5;
  String name = u"abc";
  unsigned modes = 0b011;
  long long big = 1;
  TLink* link = nullptr;
  TNotifyEvent onChange;
  int readOnlyValue = 42;
  String hidden = u"h";
  String note;
  // Only the three setters append here. A test that assigns the fields directly leaves it empty,
  // so an entry proves that a value arrived through its setter.
  std::vector<String> order;
};

// A different class sharing some names (one of another kind).
class TPageSettings : public TPersistent, public IPublished {
  QOR_PERSISTENT_CLASS(TPageSettings)

 public:
  const TClassInfo& PublishedClassInfo() const override {
    // Chosen to meet TEveryKind halfway: count differs in case and is a string instead of an
    // integer, Enabled matches in name and kind, Caption has no counterpart, and ReadOnlyValue is
    // read-only on both sides.
    static const TClassInfo info = TClassInfoBuilder<TPageSettings>(u"TPageSettings", u"PageUnit")
                                       .Str(u"count", &TPageSettings::count, &TPageSettings::count)
                                       .Boolean(u"Enabled", &TPageSettings::enabled, &TPageSettings::enabled)
                                       .Str(u"Caption", &TPageSettings::caption, &TPageSettings::caption)
                                       .Integer(u"ReadOnlyValue", &TPageSettings::readOnly)
                                       .Build();
    return info;
  }
  String count = u"0";
  bool enabled = false;
  String caption = u"page";
  int readOnly = 7;
};

// Walks the indexes from 0 to Count() - 1, so the result shows the accessor's own order and its
// current choice of kinds.
std::vector<String> PropNames(const TObjectAccess& access) {
  std::vector<String> names;
  for (int i = 0; i < access.Count(); ++i) names.push_back(access.GetPropName(i));
  return names;
}

String Text(TObject* obj, StringView name, bool identConversion = false) {
  TObjectAccess access(obj);
  access.SetUseIdentConversion(identConversion);
  int index = -1;
  if (!access.FindProp(name, index)) return u"<none>";
  return access.GetPropValue(index);
}

TEST(ObjectAccessTest, ListsTheKindsAskedForSortedByName) {
  TEveryKind obj;
  TObjectAccess access(&obj);
  EXPECT_EQ(access.Kinds(), 0x50E7Eu);
  EXPECT_EQ(access.UnitName(), u"EveryKindUnit");
  // The default kinds give 13 of the 15 published properties: Link and OnChange are missing. Being
  // read-only or not stored does not keep a property off the list.
  EXPECT_EQ(PropNames(access),
            (std::vector<String>{u"Big", u"Color", u"Count", u"Cursor", u"Enabled", u"Hidden", u"Mode", u"Modes",
                                 u"Name", u"Note", u"Ratio", u"ReadOnlyValue", u"Sep"}));
  // Indexes count within the chosen kinds, so those found before a change of kinds must be looked
  // up again: Link is now at 0, where Big was. FindProp searches the same choice and no longer
  // finds Count.
  access.SetKinds(TypeKindBit(tkClass) | TypeKindBit(tkMethod));
  EXPECT_EQ(PropNames(access), (std::vector<String>{u"Link", u"OnChange"}));
  int index = -1;
  EXPECT_TRUE(access.FindProp(u"onchange", index));
  EXPECT_EQ(access.GetPropKind(index), tkMethod);
  EXPECT_FALSE(access.FindProp(u"Count", index));

  // An object that publishes nothing and an accessor without an object both answer with a count of
  // 0; asking for an entry anyway raises EListError.
  TLink plain;
  TObjectAccess none(&plain);
  EXPECT_EQ(none.Count(), 0);
  EXPECT_EQ(none.UnitName(), u"");
  TObjectAccess empty;
  EXPECT_EQ(empty.Count(), 0);
  EXPECT_THROW(empty.GetPropInfo(0), EListError);
}

TEST(ObjectAccessTest, ReadAndWriteFlagsAndStored) {
  TEveryKind obj;
  TObjectAccess access(&obj);
  int ro = -1, hidden = -1, note = -1, count = -1;
  ASSERT_TRUE(access.FindProp(u"ReadOnlyValue", ro));
  ASSERT_TRUE(access.FindProp(u"Hidden", hidden));
  ASSERT_TRUE(access.FindProp(u"Note", note));
  ASSERT_TRUE(access.FindProp(u"Count", count));
  EXPECT_TRUE(access.CanRead(ro));
  EXPECT_FALSE(access.CanWrite(ro));
  EXPECT_FALSE(access.CanReadWrite(ro));
  EXPECT_TRUE(access.CanReadWrite(count));
  EXPECT_FALSE(access.IsStored(hidden));
  EXPECT_FALSE(access.IsStored(note));
  // The field is changed behind the accessor's back. The index found earlier stays good and the
  // stored answer follows, since it depends on the object's current note.
  obj.note = u"n";
  EXPECT_TRUE(access.IsStored(note));
}

TEST(ObjectAccessTest, ValuesAsTextByKind) {
  TEveryKind obj;
  TLink link;
  obj.link = &link;
  obj.modes = 0b101;
  obj.sep = u';';
  obj.ratio = 0.1;
  // Too large for 32 bits, so a conversion that narrowed the value would show in the text.
  obj.big = -9000000000LL;
  struct Case {
    const char16_t* prop;
    const char16_t* text;
    bool identConversion;
  };
  // Color appears twice to show the switch: the same value reads as a number without identifier
  // conversion and as clBtnFace with it.
  const Case cases[] = {
      {u"Count", u"5", false},         {u"Color", u"-16777201", false},
      {u"Color", u"clBtnFace", true},  {u"Cursor", u"crDefault", true},
      {u"Sep", u";", false},           {u"Enabled", u"True", false},
      {u"Mode", u"mdOn", false},       {u"Ratio", u"0.1", false},
      {u"Name", u"abc", false},        {u"Modes", u"[mdOff,mdAuto]", false},
      {u"Big", u"-9000000000", false}, {u"ReadOnlyValue", u"42", false},
  };
  for (const Case& c : cases) EXPECT_EQ(Text(&obj, c.prop, c.identConversion), c.text) << ToUtf8(c.prop);
  // A colour without a name stays a number.
  obj.color = 0x123456;
  EXPECT_EQ(Text(&obj, u"Color", true), u"1193046");
  // Object references and methods have no text.
  TObjectAccess access(&obj);
  // Neither Link nor OnChange is among the default kinds, so without this the lookups below would
  // fail.
  access.SetKinds(tkAny);
  int index = -1;
  ASSERT_TRUE(access.FindProp(u"Link", index));
  EXPECT_EQ(access.GetPropValue(index), u"");
  ASSERT_TRUE(access.FindProp(u"OnChange", index));
  EXPECT_EQ(access.GetPropValue(index), u"");
  // Character code 0 reads as the empty text.
  obj.sep = 0;
  EXPECT_EQ(Text(&obj, u"Sep"), u"");
}

TEST(ObjectAccessTest, SettingFromText) {
  const QuestionHandlerScope routing(RouteQuestionsToDialogs());  // questions reach the scripted dialogs
  struct Case {
    const char16_t* prop;
    const char16_t* text;
    const char16_t* after;  // the property's text afterwards
    bool identConversion;
  };
  // Each case starts from the field defaults, so a value that is ignored shows the default: Mode
  // stays mdOn after mdNever, and Enabled stays True after Yes. Numbers may be decimal or
  // hexadecimal with $: $FF is 255, which is clRed, and 16711680 is $FF0000, which is clBlue. A
  // character takes the first one of its text, so |x gives |. A set drops unknown names and keeps
  // the rest, so [mdOff,mdWhat] becomes [mdOff].
  const Case cases[] = {
      {u"Count", u"12", u"12", false},
      {u"Count", u"$1F", u"31", false},
      {u"Count", u"-7", u"-7", true},
      {u"Color", u"clRed", u"clRed", true},
      {u"Color", u"$FF", u"clRed", true},
      {u"Color", u"CLNAVY", u"clNavy", true},
      {u"Color", u"16711680", u"clBlue", true},
      {u"Cursor", u"crHourGlass", u"crHourGlass", true},
      {u"Cursor", u"-21", u"crHandPoint", true},
      {u"Sep", u"|x", u"|", false},
      {u"Sep", u"", u"", false},
      {u"Enabled", u"False", u"False", false},
      {u"Enabled", u"true", u"True", false},
      {u"Enabled", u"Yes", u"True", false},  // not a name: ignored
      {u"Mode", u"mdauto", u"mdAuto", false},
      {u"Mode", u"mdNever", u"mdOn", false},
      {u"Ratio", u"2.5", u"2.5", false},
      {u"Ratio", u"2,5", u"2.5", false},
      {u"Ratio", u"-1E-5", u"-1E-5", false},
      {u"Name", u"  with blanks ", u"  with blanks ", false},
      {u"Modes", u"[ mdAuto , mdOff ]", u"[mdOff,mdAuto]", false},
      {u"Modes", u"[mdOff,mdWhat]", u"[mdOff]", false},
      {u"Modes", u"", u"[]", false},
      {u"Big", u"123456789012", u"123456789012", false},
  };
  for (const Case& c : cases) {
    TEveryKind obj;
    // Made anew for each case, so the count of 0 below shows that unknown names of a Boolean, an
    // enumeration or a set pass without a box, unlike a malformed number.
    ScriptedDialogs dialogs;
    TObjectAccess access(&obj);
    access.SetUseIdentConversion(c.identConversion);
    int index = -1;
    ASSERT_TRUE(access.FindProp(c.prop, index));
    access.SetPropValue(index, c.text);
    EXPECT_EQ(access.GetPropValue(index), c.after) << ToUtf8(c.prop) << " := " << ToUtf8(c.text);
    EXPECT_EQ(dialogs.Count(), 0) << ToUtf8(c.prop) << " := " << ToUtf8(c.text);
  }
  // A Boolean takes only its names: "Yes" leaves False alone.
  TEveryKind obj;
  obj.enabled = false;
  // The result tells that the property was found, not that the text was taken. The empty order
  // then shows that the setter did not run at all.
  EXPECT_TRUE(SetPublishedProp(&obj, u"Enabled", u"Yes"));
  EXPECT_FALSE(obj.enabled);
  EXPECT_TRUE(obj.order.empty());
}

TEST(ObjectAccessTest, ABadValueIsShownOnceAndTheOldValueStays) {
  const QuestionHandlerScope routing(RouteQuestionsToDialogs());  // questions reach the scripted dialogs
  TEveryKind obj;
  ScriptedDialogs dialogs;
  EXPECT_TRUE(SetPublishedProp(&obj, u"count", u"abc"));
  EXPECT_EQ(obj.count, 5);
  ASSERT_EQ(dialogs.Count(), 1);
  // The text joins two messages with \r: the conversion's own error, then the refused value with
  // the property. The name is spelled as published, Count, although the caller asked for count.
  EXPECT_EQ(dialogs.Shown()[0].text, u"'abc' is not a valid integer value\rabc is not a valid value for Count");
  EXPECT_EQ(dialogs.Shown()[0].type, TMsgDlgType::mtError);
  // An identifier that the colour table lacks is an integer error too.
  TObjectAccess access(&obj);
  access.SetUseIdentConversion(true);
  int index = -1;
  ASSERT_TRUE(access.FindProp(u"Color", index));
  access.SetPropValue(index, u"clPink");
  EXPECT_EQ(obj.color, clBtnFace);
  ASSERT_EQ(dialogs.Count(), 2);
  EXPECT_EQ(dialogs.Shown()[1].text, u"'clPink' is not a valid integer value\rclPink is not a valid value for Color");
}

TEST(ObjectAccessTest, OnErrorReplacesTheBoxForEveryRefusal) {
  const QuestionHandlerScope routing(RouteQuestionsToDialogs());  // questions reach the scripted dialogs
  TEveryKind obj;
  TLink link;
  obj.link = &link;
  ScriptedDialogs dialogs;
  TObjectAccess access(&obj);
  // Link and OnChange have to be selectable here, so that writing to them is refused for their
  // kind and not simply missed by the lookup.
  access.SetKinds(tkAny);
  struct Report {
    String message, prop, value;
  };
  std::vector<Report> reports;
  // Copies the message out, because the exception is passed by reference and need not outlive the
  // call.
  access.OnError = [&](const Exception& e, const String& prop, const String& value) {
    reports.push_back({e.Message(), prop, value});
  };
  // ASSERT_TRUE leaves the lambda and not the test. A property that is not found therefore adds no
  // report, and the check of the number of reports stops the test.
  auto set = [&](StringView prop, const String& text) {
    int index = -1;
    ASSERT_TRUE(access.FindProp(prop, index));
    access.SetPropValue(index, text);
  };
  set(u"Link", u"0");  // never a pointer from text
  set(u"OnChange", u"x");
  set(u"ReadOnlyValue", u"1");
  set(u"Ratio", u"1.2.3");
  set(u"Big", u"99999999999999999999");
  // One report for each refused call, in call order: an object kind, a method kind, no setter, two
  // decimal points, and a number above the 64-bit maximum of 9223372036854775807. The size is
  // asserted first because the entries are indexed below.
  ASSERT_EQ(reports.size(), 5u);
  EXPECT_EQ(reports[0].message, u"Unsupported type kind");
  EXPECT_EQ(reports[0].prop, u"Link");
  EXPECT_EQ(reports[0].value, u"0");
  EXPECT_EQ(reports[1].message, u"Set tkMethod");
  EXPECT_EQ(reports[2].message, u"Property is read-only");
  EXPECT_EQ(reports[3].message, u"'1.2.3' is not a valid floating point value");
  EXPECT_EQ(reports[4].prop, u"Big");
  EXPECT_EQ(obj.link, &link);
  EXPECT_EQ(obj.readOnlyValue, 42);
  EXPECT_EQ(obj.ratio, 0.5);
  EXPECT_EQ(obj.big, 1);
  // With a handler set, no box appears in addition to the report.
  EXPECT_EQ(dialogs.Count(), 0);
}

TEST(ObjectAccessTest, GetAndSetByName) {
  TEveryKind obj;
  String value;
  EXPECT_TRUE(GetPublishedProp(&obj, u"MODE", value));
  EXPECT_EQ(value, u"mdOn");
  EXPECT_FALSE(GetPublishedProp(&obj, u"Link", value));  // not of the default kinds
  EXPECT_FALSE(GetPublishedProp(&obj, u"Missing", value));
  // The two failed reads have left the output argument alone, so it still holds the text from the
  // first call.
  EXPECT_EQ(value, u"mdOn");
  EXPECT_TRUE(SetPublishedProp(&obj, u"name", u"x"));
  EXPECT_EQ(obj.name, u"x");
  EXPECT_FALSE(SetPublishedProp(&obj, u"Missing", u"x"));
  TLink plain;
  // An object without published properties, like a null object on the next line, is answered with
  // false and not with an exception.
  EXPECT_FALSE(SetPublishedProp(&plain, u"Name", u"x"));
  EXPECT_FALSE(GetPublishedProp(nullptr, u"Name", value));
}

TEST(ObjectAccessTest, CopyTakesSameNamedReadablePropertiesAsText) {
  const QuestionHandlerScope routing(RouteQuestionsToDialogs());  // questions reach the scripted dialogs
  TEveryKind source;
  source.count = 33;
  source.enabled = true;
  TPageSettings page;
  ScriptedDialogs dialogs;
  // Names are matched without regard to case, so Count reaches count. Both sides have
  // ReadOnlyValue, but a target that cannot be written is passed over silently instead of being
  // reported as read-only.
  CopyPublishedProps(&source, &page);
  EXPECT_EQ(page.count, u"33");  // an integer into a string, through its text
  EXPECT_TRUE(page.enabled);
  EXPECT_EQ(page.caption, u"page");  // the source has none
  EXPECT_EQ(page.readOnly, 7);       // not writable
  page.count = u"12";
  page.enabled = false;
  // The way back parses the string into the integer field: the text 12 becomes the number 12.
  CopyPublishedProps(&page, &source);
  EXPECT_EQ(source.count, 12);
  EXPECT_FALSE(source.enabled);
  // Only the kinds asked for travel.
  page.count = u"44";
  // The mask admits enumerations only. Count is a string on one side and an integer on the other,
  // so 44 stays behind and the source keeps 12.
  CopyPublishedProps(&page, &source, TypeKindBit(tkEnumeration));
  EXPECT_EQ(source.count, 12);
  EXPECT_EQ(dialogs.Count(), 0);
}

// Gives each test a registry key named after it, so that tests do not see each other's values.
class ObjectAccessRegistryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    key_ = u"\\Software\\QorTest\\ObjectAccess\\" +
           FromUtf8(::testing::UnitTest::GetInstance()->current_test_info()->name());
    TRegistry reg;
    // Deleting before creating removes what an earlier run left behind, which a load would
    // otherwise pick up. The tests then open the key without the create flag, relying on this
    // step.
    reg.DeleteKey(key_);
    ASSERT_TRUE(reg.OpenKey(key_, true));
  }
  String key_;
};

TEST_F(ObjectAccessRegistryTest, SaveWritesStoredReadWritePropertiesAndLoadReadsThemBack) {
  const QuestionHandlerScope routing(RouteQuestionsToDialogs());  // questions reach the scripted dialogs
  TEveryKind saved;
  // Every value from here to big differs from its field default, so a property that was not saved
  // or not loaded makes the comparison fail. The name and separator go beyond ASCII, and big goes
  // beyond 32 bits.
  saved.count = -3;
  saved.color = clRed;
  saved.cursor = crHourGlass;
  saved.sep = u'\u00e9';
  saved.enabled = false;
  saved.mode = mdAuto;
  saved.ratio = 1234.5678;
  saved.name = u"Gr\u00fc\u00dfe \u4e2d";
  saved.modes = 0b110;
  saved.big = 1LL << 50;
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey(key_, false));
  SavePublishedPropsToRegistry(&saved, reg);
  TStringList names;
  reg.GetValueNames(names);
  names.Sort();
  // Ten of the 15 properties: Hidden is never stored, Note is still empty, ReadOnlyValue could not
  // be loaded again, and Link and OnChange are of kinds outside the default. Sorting makes the
  // check independent of the registry's own order.
  EXPECT_EQ(names.CommaText(), u"Big,Color,Count,Cursor,Enabled,Mode,Modes,Name,Ratio,Sep");
  // 0b110 has bits 1 and 2 set, hence mdOn and mdAuto. The colour two lines below is saved as its
  // number, not as an identifier.
  EXPECT_EQ(reg.ReadString(u"Modes"), u"[mdOn,mdAuto]");
  EXPECT_EQ(reg.ReadString(u"Ratio"), u"1234.5678");
  EXPECT_EQ(reg.ReadString(u"Color"), u"255");

  TEveryKind loaded;
  // Neither the default 5 nor the saved -3, so only a real load can make the objects equal.
  loaded.count = 99;
  ScriptedDialogs dialogs;
  LoadPublishedPropsFromRegistry(&loaded, reg);
  EXPECT_TRUE(loaded.SameSettings(saved));
  EXPECT_EQ(dialogs.Count(), 0);
  // Stored once set.
  saved.note = u"kept";
  SavePublishedPropsToRegistry(&saved, reg);
  EXPECT_EQ(reg.ReadString(u"Note"), u"kept");
}

TEST_F(ObjectAccessRegistryTest, LoadKeepsMissingValuesSkipsOtherTypesAndGoesInNameOrder) {
  const QuestionHandlerScope routing(RouteQuestionsToDialogs());  // questions reach the scripted dialogs
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey(key_, false));
  // The values are written in another order than their names sort, and with differing case. The
  // setter order Count, Enabled, Name checked below therefore comes from the sorted property list,
  // not from the order of writing.
  reg.WriteString(u"name", u"N");
  reg.WriteString(u"Enabled", u"False");
  reg.WriteString(u"COUNT", u"8");
  reg.WriteInteger(u"Big", 77);  // not a string: as if missing
  reg.WriteString(u"ReadOnlyValue", u"1");
  reg.WriteString(u"Unknown", u"x");
  TEveryKind obj;
  ScriptedDialogs dialogs;
  LoadPublishedPropsFromRegistry(&obj, reg);
  EXPECT_EQ(obj.order, (std::vector<String>{u"Count", u"Enabled", u"Name"}));
  EXPECT_EQ(obj.count, 8);
  EXPECT_FALSE(obj.enabled);
  EXPECT_EQ(obj.name, u"N");
  // The integer value 77 was not taken for Big, and neither the read-only nor the unknown name
  // raised a box. Mode had no value at all and keeps its default.
  EXPECT_EQ(obj.big, 1);
  EXPECT_EQ(obj.readOnlyValue, 42);
  EXPECT_EQ(obj.mode, mdOn);
  EXPECT_EQ(dialogs.Count(), 0);
}

// A comma is taken as the decimal separator, not as a thousands separator, so 0,25 is a quarter
// and a second separator of either sort raises. Blanks around the number are allowed. Empty text
// raises too, although a character or a set accepts it.
TEST(ObjectAccessFloatTest, FloatsUseAPointAndReadACommaToo) {
  EXPECT_EQ(PropFloatToText(0.5), u"0.5");
  EXPECT_EQ(PropFloatToText(1e15), u"1E15");
  EXPECT_EQ(PropTextToFloat(u"0,25"), 0.25);
  EXPECT_EQ(PropTextToFloat(u" 3.5 "), 3.5);
  EXPECT_THROW(PropTextToFloat(u"1,2,3"), EConvertError);
  EXPECT_THROW(PropTextToFloat(u"1,2.3"), EConvertError);
  EXPECT_THROW(PropTextToFloat(u""), EConvertError);
}

}  // namespace
}  // namespace qor
