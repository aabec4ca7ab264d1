// Reading and writing an object's published properties by name, as text.
//
// TObjectAccess lists the published properties of an instance's class (of
// the kinds in Kinds, sorted by name ignoring case) and converts each to and
// from text:
//
//   kind          text read                       text written
//   integer       decimal (with UseIdentConversion decimal, or "$" hex; with UseIdentConversion
//                 the type's identifier, e.g.     a text not starting with "$", "+", "-" or a
//                 "clBtnFace", when it has one)   digit is tried as an identifier first
//   char          the character ("" for code 0)   the first character's code (0 for "")
//   enumeration   the value's name                the value of the name (ignoring case);
//                                                 an unknown name changes nothing
//   float         '.' as decimal separator,       '.' or ',' as decimal separator
//                 15 significant digits
//   string        the text                        the text
//   set           SetToText: "[a,c]"              TextToSet
//   int64         decimal                         decimal, or "$" hex
//   class         "" (never a pointer)            refused: "Unsupported type kind"
//   method        ""                              refused: "Set tkMethod"
//   unknown       ""                              refused: "tkUnknown"
//
// SetPropValue reports every failure of the run-time library's exception
// class (conversion errors, refused kinds, read-only properties) to OnError,
// or, without a handler, shows it as an error box "%s\r%s is not a valid
// value for %s" (the message, the text, the property name) through AskUser
// (foundation/core/UserQuestions.h: not shown without a question handler); the
// property keeps its value and the caller goes on. The silent abort is not
// shown. Other exceptions pass through.
//
// The routines below each use a temporary TObjectAccess with the default
// kinds (tkDefaultKinds) unless they take kinds.
#pragma once

#include <functional>
#include <vector>

#include "platform/os/Registry.h"
#include "platform/rtl/classes/Classes.h"
#include "platform/rtl/classes/TypInfo.h"
#include "platform/rtl/system/Exceptions.h"
#include "platform/rtl/text/String.h"

namespace qor {

QOR_DECLARE_EXCEPTION(EObjectAccessError, Exception);
[[noreturn]] void RaiseObjectAccessError(const String& message);

using TObjectAccessErrorEvent = std::function<void(const Exception& e, const String& propName, const String& value)>;

class TObjectAccess : public TObject {
 public:
  // instance: not owned; nullptr or an object that publishes nothing gives
  // an empty list.
  explicit TObjectAccess(TObject* instance = nullptr);

  int Count() const { return static_cast<int>(props_.size()); }
  TObject* Instance() const { return instance_; }
  void SetInstance(TObject* instance);
  TTypeKinds Kinds() const { return kinds_; }
  // Rebuilds the list when the kinds change.
  void SetKinds(TTypeKinds kinds);
  // The unit of the instance's class ("" without instance).
  String UnitName() const;
  bool UseIdentConversion() const { return useIdentConversion_; }
  void SetUseIdentConversion(bool value) { useIdentConversion_ = value; }

  // The index of the property whose name equals name ignoring case.
  [[nodiscard]] bool FindProp(StringView name, int& index) const;
  // The index must lie in 0 .. Count() - 1 (EListError otherwise).
  const TPropInfo& GetPropInfo(int index) const;
  const String& GetPropName(int index) const { return GetPropInfo(index).name; }
  TTypeKind GetPropKind(int index) const { return GetPropInfo(index).Kind(); }
  bool CanRead(int index) const { return GetPropInfo(index).CanRead(); }
  bool CanWrite(int index) const { return GetPropInfo(index).CanWrite(); }
  bool CanReadWrite(int index) const { return CanRead(index) && CanWrite(index); }
  bool IsStored(int index) const;

  // The property's text; "" for a property that cannot be read.
  String GetPropValue(int index) const;
  // Sets the property from text; failures are reported (see above).
  void SetPropValue(int index, const String& text);

  TObjectAccessErrorEvent OnError;

 private:
  void Rebuild();
  void SetFromText(const TPropInfo& prop, const String& text);
  void ConversionError(const Exception& e, const String& propName, const String& text);

  TObject* instance_ = nullptr;
  IPublished* published_ = nullptr;
  TTypeKinds kinds_ = tkDefaultKinds;
  bool useIdentConversion_ = false;
  std::vector<const TPropInfo*> props_;
};

// The property's text; false when obj has no such property (of the default
// kinds).
bool GetPublishedProp(TObject* obj, StringView name, String& value);
// Sets the property from text (failures reported as SetPropValue does);
// false when obj has no such property.
bool SetPublishedProp(TObject* obj, StringView name, const String& value);
// For every property of dest of the kinds that can be written, in name
// order: when source has a readable property of the same name (and kinds),
// dest's value := source's value as text.
void CopyPublishedProps(TObject* source, TObject* dest, TTypeKinds kinds = tkDefaultKinds);
// A registry value that its property cannot take: the property's name, the
// value's text ("" for a value that is no string), why, and the property's
// text as it stays.
struct TUnreadableValue {
  String name;
  String text;
  String reason;
  String kept;
};
using TUnreadableValueEvent = std::function<void(const TUnreadableValue& value)>;

// For every writable property, in name order: when the registry's open key
// holds a value of the property's name, the property is set from it read as
// text. A value that cannot be read as text (an integer or binary value)
// counts as missing; properties without a value keep theirs. With
// onUnreadable, every value the property cannot take is handed to it instead
// of being passed over or reported as SetPropValue does: a value that is no
// string, a text the conversion refuses (not a number, a number out of the
// type's range) and a name the enumeration does not have; the property keeps
// its value. Setter rules (clamping, ignored prefixes) are no failure.
void LoadPublishedPropsFromRegistry(TObject* obj, TRegistry& registry, const TUnreadableValueEvent& onUnreadable = {});
// For every property that can be read and written and is stored: the string
// value of the property's name := its text.
void SavePublishedPropsToRegistry(TObject* obj, TRegistry& registry);

// The float text of settings: FloatToStr with '.'; and the reverse, which
// also accepts ',' as the decimal separator (EConvertError otherwise).
String PropFloatToText(double value);
double PropTextToFloat(StringView text);

}  // namespace qor
