// The names, plural names and images of the code item kinds, the
// filterable kinds and the order of the filter buttons.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "explorer/filters/CodeItemKinds.h"

namespace qor {
namespace {

constexpr auto kPascal = TSourceLanguageKind::lanPascal;
constexpr auto kCSharp = TSourceLanguageKind::lanCSharp;
constexpr auto kUndefined = TSourceLanguageKind::lanUndefined;

TEST(CodeItemKindsTest, NamesPluralsAndImagesOfEveryKind) {
  // The C# columns differ from the Pascal ones in two rows only: ckUses ("Using directive") and
  // ckRecord ("struct", "Structs"). Plurals are given in full because they are not built by a
  // fixed rule: "class" becomes "Classes" with a capital, "dispinterface" stays in lower case and
  // "none" does not change.
  const struct {
    TCodeItemKind kind;
    const char* pascal;
    const char* csharp;
    const char* pascalPlural;
    const char* csharpPlural;
    int image;
  } cases[] = {
      {ckNone, "none", "none", "none", "none", 0},
      {ckError, "Error", "Error", "Errors", "Errors", 3},
      {ckCustom, "Item", "Item", "Items", "Items", 53},
      {ckModule, "Module", "Module", "Modules", "Modules", 1},
      {ckModuleSection, "Item", "Item", "Items", "Items", 53},
      {ckUses, "Uses clause", "Using directive", "Uses clauses", "Using directives", 62},
      {ckDelegate, "Delegate", "Delegate", "Delegates", "Delegates", 52},
      {ckFunctionPointer, "Function pointer", "Function pointer", "Function pointers", "Function pointers", 75},
      {ckMethodReference, "Method reference", "Method reference", "Method references", "Method references", 75},
      {ckQoTag, "Item", "Item", "Items", "Items", 53},
      {ckVar, "Item", "Item", "Items", "Items", 53},
      {ckNameSpace, "Namespace", "Namespace", "Namespaces", "Namespaces", 61},
      {ckEnum, "Enumerate", "Enumerate", "Enumerates", "Enumerates", 63},
      {ckEnumValue, "Enumerate value", "Enumerate value", "Enumerate values", "Enumerate values", 57},
      {ckUnhandledType, "Other Type", "Other Type", "Other Types", "Other Types", 53},
      {ckCodeSection, "Item", "Item", "Items", "Items", 53},
      {ckVisibility, "Item", "Item", "Items", "Items", 53},
      {ckProcedure, "Procedure", "Procedure", "Procedures", "Procedures", 28},
      {ckClass, "class", "class", "Classes", "Classes", 7},
      {ckInterface, "interface", "interface", "Interfaces", "Interfaces", 8},
      {ckRecord, "record", "struct", "Records", "Structs", 9},
      {ckObject, "object", "object", "Objects", "Objects", 10},
      {ckDispInterface, "dispinterface", "dispinterface", "dispinterfaces", "dispinterfaces", 11},
      {ckHelper, "class helper", "class helper", "Class Helpers", "Class Helpers", 12},
      {ckRecordHelper, "record helper", "record helper", "Record Helpers", "Record Helpers", 13},
      {ckField, "Field", "Field", "Fields", "Fields", 22},
      {ckMethod, "Method", "Method", "Methods", "Methods", 23},
      {ckProperty, "Property", "Property", "Properties", "Properties", 25},
      {ckEvent, "Event", "Event", "Events", "Events", 26},
      {ckResClause, "Method Resolution Clause", "Method Resolution Clause", "Method Resolution Clauses",
       "Method Resolution Clauses", 27},
      {ckVariantSection, "Record Variant Section", "Record Variant Section", "Record Variant Sections",
       "Record Variant Sections", 55},
      {ckMethodImpl, "Method", "Method", "Methods", "Methods", 23},
  };
  // A kind added to the enumeration without a row here fails at once, before the loop could pass
  // with that kind untested.
  ASSERT_EQ(std::size(cases), static_cast<size_t>(kCodeItemKindCount));
  for (const auto& c : cases) {
    // Called without a language, the function gives the enumerator's own name, such as "ckClass".
    // That names the failing row clearly, where the display names would not: "Item" and "Method"
    // each belong to more than one kind.
    const std::string kind = ToUtf8(CodeItemKindName(c.kind));
    EXPECT_EQ(ToUtf8(CodeItemKindName(c.kind, kPascal)), c.pascal) << kind;
    // An undefined language falls back to the Pascal names, so a caller that does not know the
    // language still gets a text.
    EXPECT_EQ(ToUtf8(CodeItemKindName(c.kind, kUndefined)), c.pascal) << kind;
    EXPECT_EQ(ToUtf8(CodeItemKindName(c.kind, kCSharp)), c.csharp) << kind;
    EXPECT_EQ(ToUtf8(CodeItemKindPluralName(c.kind, kPascal)), c.pascalPlural) << kind;
    EXPECT_EQ(ToUtf8(CodeItemKindPluralName(c.kind, kCSharp)), c.csharpPlural) << kind;
    // The image depends on the kind alone, and kinds may share one: ckMethod and ckMethodImpl both
    // use 23.
    EXPECT_EQ(CodeItemKindImageIndex(c.kind), c.image) << kind;
    // Another language kind has no names.
    EXPECT_TRUE(CodeItemKindName(c.kind, static_cast<TSourceLanguageKind>(3)).empty());
    // The fallback to Pascal is for lanUndefined only; the value 3 gives empty strings, which
    // callers must be ready for.
    EXPECT_TRUE(CodeItemKindPluralName(c.kind, static_cast<TSourceLanguageKind>(3)).empty());
  }
}

TEST(CodeItemKindsTest, FilterableKindsAndButtonOrder) {
  EXPECT_EQ(kFilterableKinds.Count(), 18);
  // The default kinds must have buttons, or a kind could be shown by default with no way to filter
  // it out.
  EXPECT_TRUE(kDefaultFilterKinds.IsSubsetOf(kFilterableKinds));
  // Method references have a name and an image like function pointers, but no filter button.
  EXPECT_FALSE(kFilterableKinds.Contains(ckMethodReference));
  // The visible buttons in order: class kinds, namespace, enumeration,
  // other types, procedures, delegates, function pointers, then members.
  std::vector<std::string> buttons;
  // The order also lists kinds that have no button, so these are skipped to get the sequence a
  // user could see with every filter visible.
  for (TCodeItemKind kind : FilterButtonOrder())
    if (kFilterableKinds.Contains(kind)) buttons.push_back(ToUtf8(CodeItemKindName(kind)));
  EXPECT_EQ(buttons, (std::vector<std::string>{"ckClass", "ckInterface", "ckRecord", "ckObject", "ckDispInterface",
                                               "ckHelper", "ckRecordHelper", "ckNameSpace", "ckEnum", "ckUnhandledType",
                                               "ckProcedure", "ckDelegate", "ckFunctionPointer", "ckField", "ckMethod",
                                               "ckProperty", "ckEvent", "ckResClause"}));
  // Every kind once; the members after the separator position.
  TCodeItems seen;
  for (TCodeItemKind kind : FilterButtonOrder()) seen.Include(kind);
  // Comparing with the full set shows that no kind is missing from the order, including those
  // without a button.
  EXPECT_EQ(seen, kAllKinds);
  // The separator belongs between this index and the next. ckVar has no button, so the index marks
  // a place in the order and not the last button drawn: with the default kinds, the button before
  // the gap is ckRecordHelper, the seventh, and ckField follows it.
  EXPECT_EQ(FilterButtonOrder()[kFilterSeparatorAfter], ckVar);
  // If a kind is added to the order before the members, kFilterSeparatorAfter must move with it,
  // or the gap would no longer fall just before ckField.
  EXPECT_EQ(FilterButtonOrder()[kFilterSeparatorAfter + 1], ckField);
}

}  // namespace
}  // namespace qor
