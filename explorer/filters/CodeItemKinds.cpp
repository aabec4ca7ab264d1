/*
 * Answers what a code item kind is called, which image it has and where its filter button stands,
 * using one table with a row per kind. Lookups index the table directly by the kind's value, and
 * compile-time checks keep rows and enumeration in step. Names depend on the language as well:
 * only Pascal and C# give a text, and singular class kinds use the language's keyword instead of
 * the table.
 */
#include "explorer/filters/CodeItemKinds.h"

#include <iterator>

#include "codemodel/model/items/CodeItem.h"

namespace qor {

namespace {

// What the explorer calls a kind and shows for it, by kind. A name that is
// nullptr is "Item" ("Items"); a C# name that is nullptr is the Pascal one.
// The singular names of the class kinds are the languages' class-kind
// keywords (CodeItemKindName), not these.
struct TKindRow {
  // Must equal the row's index in kKindRows; RowsInKindOrder compares the two.
  TCodeItemKind kind;
  const Char* singular;
  const Char* plural;
  const Char* csharpSingular;
  const Char* csharpPlural;
  int image;
};

// Shared by kinds without an image of their own. ckUnhandledType uses it although it does have a
// name.
constexpr int kNoImage = 53;

constexpr TKindRow kKindRows[] = {
    {ckNone, u"none", u"none", nullptr, nullptr, 0},
    {ckError, u"Error", u"Errors", nullptr, nullptr, 3},
    {ckCustom, nullptr, nullptr, nullptr, nullptr, kNoImage},
    {ckModule, u"Module", u"Modules", nullptr, nullptr, 1},
    {ckModuleSection, nullptr, nullptr, nullptr, nullptr, kNoImage},
    {ckUses, u"Uses clause", u"Uses clauses", u"Using directive", u"Using directives", 62},
    {ckDelegate, u"Delegate", u"Delegates", nullptr, nullptr, 52},
    {ckFunctionPointer, u"Function pointer", u"Function pointers", nullptr, nullptr, 75},
    {ckMethodReference, u"Method reference", u"Method references", nullptr, nullptr, 75},
    {ckQoTag, nullptr, nullptr, nullptr, nullptr, kNoImage},
    {ckVar, nullptr, nullptr, nullptr, nullptr, kNoImage},
    {ckNameSpace, u"Namespace", u"Namespaces", nullptr, nullptr, 61},
    {ckEnum, u"Enumerate", u"Enumerates", nullptr, nullptr, 63},
    {ckEnumValue, u"Enumerate value", u"Enumerate values", nullptr, nullptr, 57},
    {ckUnhandledType, u"Other Type", u"Other Types", nullptr, nullptr, kNoImage},
    {ckCodeSection, nullptr, nullptr, nullptr, nullptr, kNoImage},
    {ckVisibility, nullptr, nullptr, nullptr, nullptr, kNoImage},
    {ckProcedure, u"Procedure", u"Procedures", nullptr, nullptr, 28},
    {ckClass, nullptr, u"Classes", nullptr, nullptr, 7},
    {ckInterface, nullptr, u"Interfaces", nullptr, nullptr, 8},
    {ckRecord, nullptr, u"Records", nullptr, u"Structs", 9},
    {ckObject, nullptr, u"Objects", nullptr, nullptr, 10},
    {ckDispInterface, nullptr, u"dispinterfaces", nullptr, nullptr, 11},
    {ckHelper, nullptr, u"Class Helpers", nullptr, nullptr, 12},
    {ckRecordHelper, nullptr, u"Record Helpers", nullptr, nullptr, 13},
    {ckField, u"Field", u"Fields", nullptr, nullptr, 22},
    {ckMethod, u"Method", u"Methods", nullptr, nullptr, 23},
    {ckProperty, u"Property", u"Properties", nullptr, nullptr, 25},
    {ckEvent, u"Event", u"Events", nullptr, nullptr, 26},
    {ckResClause, u"Method Resolution Clause", u"Method Resolution Clauses", nullptr, nullptr, 27},
    {ckVariantSection, u"Record Variant Section", u"Record Variant Sections", nullptr, nullptr, 55},
    {ckMethodImpl, u"Method", u"Methods", nullptr, nullptr, 23},
};
// A kind added to the enumeration and its count needs a row here before the code compiles again.
static_assert(std::size(kKindRows) == kCodeItemKindCount);

// The length check alone would miss two swapped rows, which would give both kinds the other's name
// and image. This compares each row's kind with its index, as RowOf relies on that match.
constexpr bool RowsInKindOrder() {
  for (int k = 0; k < kCodeItemKindCount; ++k) {
    if (kKindRows[k].kind != static_cast<TCodeItemKind>(k)) return false;
  }
  return true;
}
static_assert(RowsInKindOrder());

// A value outside the enumeration has no name and no image of its own.
const TKindRow& RowOf(TCodeItemKind kind) {
  static constexpr TKindRow kUnknown{ckNone, nullptr, nullptr, nullptr, nullptr, kNoImage};
  // The cast to unsigned turns a negative value into a very large one, so a single comparison
  // rejects values on both sides of the table. kUnknown then leads to "Item", "Items" and image
  // 53.
  return static_cast<unsigned>(kind) < std::size(kKindRows) ? kKindRows[kind] : kUnknown;
}

// 0 for no name (another language kind), 1 Pascal, 2 C#.
int NameLanguage(TSourceLanguageKind language) {
  // Reducing the language to its default kind first lets two cases cover the supported languages.
  switch (DefaultLanguageKind(language)) {
    case TSourceLanguageKind::lanPascal: return 1;
    case TSourceLanguageKind::lanCSharp: return 2;
    default: return 0;
  }
}

// The C# text wins when there is one, then the Pascal text, then the fallback. In the plural with
// language 2, ckUses gives "Using directives", ckField gives "Fields" and ckVar, which has neither
// text, gives "Items".
String Pick(const Char* pascal, const Char* csharp, int language, const Char* fallback) {
  if (language == 2 && csharp != nullptr) return csharp;
  return pascal != nullptr ? pascal : fallback;
}

}  // namespace

String CodeItemKindName(TCodeItemKind kind, TSourceLanguageKind language) {
  const int lang = NameLanguage(language);
  if (lang == 0) return String();
  // Class kinds have no singular text in the table, so without this branch they would all be
  // called "Item".
  if (IsClassLikeKind(kind))
    return ClassKindKeyword(ClassKindOfItemKind(kind),
                            lang == 2 ? TSourceLanguageKind::lanCSharp : TSourceLanguageKind::lanPascal);
  const TKindRow& row = RowOf(kind);
  return Pick(row.singular, row.csharpSingular, lang, u"Item");
}

String CodeItemKindNameOf(const TCodeItem& item) { return CodeItemKindName(item.Kind(), item.GetLanguageKind()); }

String CodeItemKindPluralName(TCodeItemKind kind, TSourceLanguageKind language) {
  const int lang = NameLanguage(language);
  if (lang == 0) return String();
  // No class-kind branch is needed for plurals, since those rows have plural texts: ckRecord is
  // "Records" in Pascal and "Structs" in C#.
  const TKindRow& row = RowOf(kind);
  return Pick(row.plural, row.csharpPlural, lang, u"Items");
}

int CodeItemKindImageIndex(TCodeItemKind kind) { return RowOf(kind).image; }

// Lists all 32 kinds once, in enumeration order except that two blocks trade places. The class
// kinds, values 18 to 24, move up to positions 4 to 10, and values 4 to 10 take positions 18 to
// 24. The members, from ckField at 25 onwards, keep their own positions at the end.
const TFilterButtonOrder& FilterButtonOrder() {
  static const TFilterButtonOrder order = [] {
    TFilterButtonOrder o{};
    int pos = 0;
    auto add = [&](int from, int to) {
      // Each call continues where the last one stopped, so the order of the calls below is the
      // order of the buttons. The ranges must not overlap or leave a gap, or a kind would appear
      // twice or not at all.
      for (int k = from; k <= to; ++k) o[static_cast<size_t>(pos++)] = static_cast<TCodeItemKind>(k);
    };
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
