/*
 * Turns a code item kind into the texts and the image number that represent it, and fixes the
 * order of the kinds' filter buttons. A name request first reduces the language to Pascal, C# or
 * none, then looks up a pair of texts for the kind, and Pick chooses between the two or falls back
 * to a general word. Singular names of class kinds take another path, through the language's
 * class-kind keyword. The tables are constant, so results depend on the arguments alone.
 */
#include "explorer/CodeItemKinds.h"

#include "codemodel/model/CodeItem.h"

namespace qor {

namespace {

// One kind's pair of names. pascal is set in every row of this code, so a fallback word is needed
// only when a kind has no row at all.
struct TKindTexts {
  const Char* pascal;
  const Char* csharp;  // nullptr: as in Pascal
};

// Singular and plural names by kind; nullptr: the kind has no name of its
// own ("Item", "Items"). The class kinds are handled apart.
const TKindTexts* SingularOf(TCodeItemKind kind) {
  // Static because the function returns pointers to these objects, which must outlive the call.
  static const TKindTexts kNone{u"none", nullptr}, kError{u"Error", nullptr}, kModule{u"Module", nullptr},
      kUses{u"Uses clause", u"Using directive"}, kDelegate{u"Delegate", nullptr},
      kFunctionPointer{u"Function pointer", nullptr}, kMethodReference{u"Method reference", nullptr},
      kNameSpace{u"Namespace", nullptr}, kEnum{u"Enumerate", nullptr}, kEnumValue{u"Enumerate value", nullptr},
      kUnhandled{u"Other Type", nullptr}, kProcedure{u"Procedure", nullptr}, kField{u"Field", nullptr},
      kMethod{u"Method", nullptr}, kProperty{u"Property", nullptr}, kEvent{u"Event", nullptr},
      kResClause{u"Method Resolution Clause", nullptr}, kVariant{u"Record Variant Section", nullptr};
  switch (kind) {
    case ckNone: return &kNone;
    case ckError: return &kError;
    case ckModule: return &kModule;
    case ckUses: return &kUses;
    case ckDelegate: return &kDelegate;
    case ckFunctionPointer: return &kFunctionPointer;
    case ckMethodReference: return &kMethodReference;
    case ckNameSpace: return &kNameSpace;
    case ckEnum: return &kEnum;
    case ckEnumValue: return &kEnumValue;
    case ckUnhandledType: return &kUnhandled;
    case ckProcedure: return &kProcedure;
    case ckField: return &kField;
    case ckMethod:
    case ckMethodImpl: return &kMethod;
    case ckProperty: return &kProperty;
    case ckEvent: return &kEvent;
    case ckResClause: return &kResClause;
    case ckVariantSection: return &kVariant;
    // Class kinds also end here, so CodeItemKindName has to deal with them before it calls this
    // function.
    default: return nullptr;
  }
}

// Finds the kind's position in kKinds and returns the text at the same position in kTexts.
// ckRecord, for example, is at index 14 in both, which gives "Records" and "Structs". Unlike
// SingularOf, this table has rows for the class kinds.
const TKindTexts* PluralOf(TCodeItemKind kind) {
  static const TKindTexts kTexts[] = {
      {u"none", nullptr},                       // ckNone
      {u"Errors", nullptr},                     // ckError
      {u"Modules", nullptr},                    // ckModule
      {u"Uses clauses", u"Using directives"},   // ckUses
      {u"Delegates", nullptr},                  // ckDelegate
      {u"Function pointers", nullptr},          // ckFunctionPointer
      {u"Method references", nullptr},          // ckMethodReference
      {u"Namespaces", nullptr},                 // ckNameSpace
      {u"Enumerates", nullptr},                 // ckEnum
      {u"Enumerate values", nullptr},           // ckEnumValue
      {u"Other Types", nullptr},                // ckUnhandledType
      {u"Procedures", nullptr},                 // ckProcedure
      {u"Classes", nullptr},                    // ckClass
      {u"Interfaces", nullptr},                 // ckInterface
      {u"Records", u"Structs"},                 // ckRecord
      {u"Objects", nullptr},                    // ckObject
      {u"dispinterfaces", nullptr},             // ckDispInterface
      {u"Class Helpers", nullptr},              // ckHelper
      {u"Record Helpers", nullptr},             // ckRecordHelper
      {u"Fields", nullptr},                     // ckField
      {u"Methods", nullptr},                    // ckMethod, ckMethodImpl
      {u"Properties", nullptr},                 // ckProperty
      {u"Events", nullptr},                     // ckEvent
      {u"Method Resolution Clauses", nullptr},  // ckResClause
      {u"Record Variant Sections", nullptr},    // ckVariantSection
  };
  static constexpr TCodeItemKind kKinds[] = {
      ckNone,      ckError,  ckModule,        ckUses,          ckDelegate,     ckFunctionPointer, ckMethodReference,
      ckNameSpace, ckEnum,   ckEnumValue,     ckUnhandledType, ckProcedure,    ckClass,           ckInterface,
      ckRecord,    ckObject, ckDispInterface, ckHelper,        ckRecordHelper, ckField,           ckMethod,
      ckProperty,  ckEvent,  ckResClause,     ckVariantSection};
  // This compares the lengths only. Two entries swapped in one array would still compile and give
  // wrong names, so both arrays must be edited together and in the same order.
  static_assert(std::size(kTexts) == std::size(kKinds));
  // ckMethodImpl has no entry in kKinds; without this step it would be called "Items" instead of
  // "Methods".
  if (kind == ckMethodImpl) kind = ckMethod;
  for (size_t i = 0; i < std::size(kKinds); ++i)
    if (kKinds[i] == kind) return &kTexts[i];
  return nullptr;
}

// 0 for no name (another language kind), 1 Pascal, 2 C#.
int NameLanguage(TSourceLanguageKind language) {
  // The language is mapped to its default kind first, so the cases need to name only the two
  // default kinds.
  switch (DefaultLanguageKind(language)) {
    case TSourceLanguageKind::lanPascal: return 1;
    case TSourceLanguageKind::lanCSharp: return 2;
    default: return 0;
  }
}

// With language 2, ckUses gives its C# text, while ckField has no C# text and keeps the Pascal
// one.
String Pick(const TKindTexts* texts, int language, const Char* fallback) {
  if (texts == nullptr) return fallback;
  return language == 2 && texts->csharp != nullptr ? texts->csharp : texts->pascal;
}

}  // namespace

String CodeItemKindName(TCodeItemKind kind, TSourceLanguageKind language) {
  const int lang = NameLanguage(language);
  if (lang == 0) return String();
  // Tested before the table lookup, because SingularOf would return nullptr for these kinds and
  // the result would be "Item".
  if (IsClassLikeKind(kind))
    return ClassKindKeyword(ClassKindOfItemKind(kind),
                            lang == 2 ? TSourceLanguageKind::lanCSharp : TSourceLanguageKind::lanPascal);
  return Pick(SingularOf(kind), lang, u"Item");
}

String CodeItemKindNameOf(const TCodeItem& item) { return CodeItemKindName(item.Kind(), item.GetLanguageKind()); }

String CodeItemKindPluralName(TCodeItemKind kind, TSourceLanguageKind language) {
  const int lang = NameLanguage(language);
  if (lang == 0) return String();
  return Pick(PluralOf(kind), lang, u"Items");
}

// Some kinds share an image: both function pointer kinds use 75, and a method and its
// implementation use 23. Kinds without a case, such as ckUnhandledType, get 53.
int CodeItemKindImageIndex(TCodeItemKind kind) {
  switch (kind) {
    case ckNone: return 0;
    case ckError: return 3;
    case ckModule: return 1;
    case ckUses: return 62;
    case ckDelegate: return 52;
    case ckFunctionPointer:
    case ckMethodReference: return 75;
    case ckNameSpace: return 61;
    case ckEnum: return 63;
    case ckEnumValue: return 57;
    case ckProcedure: return 28;
    case ckClass: return 7;
    case ckInterface: return 8;
    case ckRecord: return 9;
    case ckObject: return 10;
    case ckDispInterface: return 11;
    case ckHelper: return 12;
    case ckRecordHelper: return 13;
    case ckField: return 22;
    case ckMethod:
    case ckMethodImpl: return 23;
    case ckProperty: return 25;
    case ckEvent: return 26;
    case ckResClause: return 27;
    case ckVariantSection: return 55;
    default: return 53;
  }
}

// Built on the first call and kept for the life of the program, so callers may hold the reference.
const TFilterButtonOrder& FilterButtonOrder() {
  static const TFilterButtonOrder order = [] {
    TFilterButtonOrder o{};
    int pos = 0;
    auto add = [&](int from, int to) {
      for (int k = from; k <= to; ++k) o[static_cast<size_t>(pos++)] = static_cast<TCodeItemKind>(k);
    };
    // The ranges add 4 + 7 + 7 + 7 + 7 = 32 kinds, each value once. Numbers and enumerator names
    // are mixed, so renumbering the enumeration means checking every range: an overlap would
    // repeat a kind, and pos is not checked against the size of the order.
    add(0, 3);
    add(ckClass, ckRecordHelper);
    add(11, 17);
    add(4, 10);
    add(25, 31);
    return o;
  }();
  return order;
}

}  // namespace qor
