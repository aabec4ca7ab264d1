// Adding properties and events to a Pascal classifier, with what they need:
// the read and write methods and their implementations, the state field,
// and an event's dispatch method.
//
// AddProperty and AddEvent check first (the class must be placed, see
// TPascalMemberPlacement::CheckPlaced), prepare the new member as an
// edit-info item the class holds while its dialog runs (Cancel ends without a
// change) and write everything in one transaction of the editor: the
// accessors first, each at its own placement (getter, setter, state field),
// then the dispatch method, and the property last. An accessor or state
// field the class has already is never written twice; the property still
// names it.
//
// The accessor defaults of a new property (TPascalPropertyEditLinks) come
// from the Pascal preferences: a classifier without member bodies (an
// interface), a class helper and a record helper get read and write
// methods; the others the preferences' read and write access. A new event
// reads and writes its state field where the classifier has fields, else
// goes through methods. The dispatch method calls the event when it is
// assigned: "if Assigned(FOnChange) then FOnChange(Self);".
#pragma once

#include "codemodel/base/CodeModelTypes.h"
#include "editing/records/EditInfoItems.h"
#include "platform/rtl/classes/Classes.h"
#include "platform/rtl/text/String.h"

namespace qor {

class TClassItem;
class TDelegateItem;
class TMethodItem;
class TRavonEditor;

inline constexpr const Char* kNewPropertyName = u"NewProperty";
inline constexpr const Char* kNewEventName = u"OnEvent";
inline constexpr const Char* kProvideDefaultValue = u"provide default value";
inline constexpr const Char* kPropertyGetterSnippetType = u"property-getter";
inline constexpr const Char* kPropertySetterSnippetType = u"property-setter";

// What the accessors of a new Pascal property are: how it reads and writes
// (rwField a state field, rwMethod an access method, rwCustom what the
// dialog names, rwNone not at all), whether a state field is made, the
// setter's parameter, the snippets of the accessor bodies and the access
// methods' visibilities and bindings.
class TPascalPropertyEditLinks : public TPropLinksData {
 public:
  static const TPropLinksClass kClass;
  using TPropLinksData::TPropLinksData;
  TSourceLanguageKind GetLanguageKind() const override { return TSourceLanguageKind::lanPascal; }

  TRWAccessEx ReadAccess = rwNone;
  TRWAccessEx WriteAccess = rwNone;
  bool CreateStateField = false;
  bool ConstWriteParam = false;
  String WriteParamName = u"Value";
  String GetterSnippet;
  String SetterSnippet;
  TVisibility ReadMethodVisibility = scPrivate;
  TVisibility WriteMethodVisibility = scPrivate;
  TBindingKind ReadBinding = bkStatic;
  TBindingKind WriteBinding = bkStatic;
};

// The edit links of a property (created when it has none of that class).
TPascalPropertyEditLinks& PascalEditLinks(TPropertyItem& property);

// A new event and its dispatch method: whether one is written, its name,
// binding and visibility.
class TPascalEventInfoItem : public TEventInfoItem {
  QOR_PERSISTENT_CLASS(TPascalEventInfoItem)

 public:
  TPascalEventInfoItem() = default;

  bool CreateDispatchMethod = false;
  String DispatchMethodName;
  TBindingKind DispatchBinding = bkStatic;
  TVisibility DispatchVisibility = scProtected;
};

// The dispatch method name of an event: the preferences' dispatch prefix
// and the event's name without a leading "On" ("OnChange" gives "Change",
// with the prefix "Do" "DoChange").
String DispatchMethodNameFor(const String& eventName);

// ---- the operations
void AddProperty(TRavonEditor& editor, TClassItem& classItem, const String& name);
// delegate: a procedural type the event gets its type and (without a name)
// its name from: "On" and the type's name without "T" and "Event".
void AddEvent(TRavonEditor& editor, TClassItem& classItem, const String& name, TDelegateItem* delegate);

// ---- the parts, also for the conversions of members
// The accessor defaults of a new property of classItem.
void InitPropertyLinks(const TClassItem& classItem, TPascalPropertyEditLinks& links);
// The type of a new property: "Integer", or what the assignment at the
// caret (inside a routine) assigns.
void InitPropertyInfo(TRavonEditor& editor, TPropertyItem& property);
// The read method (the write method) of the property, with its
// implementation; nothing when the class has it already. completeBody: the
// snippet's text is the whole body below the header.
void AddGetter(TRavonEditor& editor, TClassItem& classItem, TPropertyItem& property, bool completeBody);
void AddSetter(TRavonEditor& editor, TClassItem& classItem, TPropertyItem& property, bool completeBody);
// The state field of the property; nothing when the class has a member of
// that name.
void AddStateField(TRavonEditor& editor, TClassItem& classItem, TPropertyItem& property);
// The dispatch method of the event, when the info asks for one and the
// classifier has fields.
void AddEventDispatchMethod(TRavonEditor& editor, TClassItem& classItem, TPascalEventInfoItem& event);
// The macros of the accessor snippets: the member macros, PropertyName,
// PropertyType, FieldName, GetterName, SetterName, WriteParam and, for an
// array property, PropIndexCallParams and PropIndexType.
void PascalPropertyMacros(TPropertyItem& property, TStrings& macros);

}  // namespace qor
