// Sorting hints: "<class> is not sorted" for every class of a module whose
// members are not in the order of the user's sorting options.
//
// Pascal: a class is in order when its members (in source order) are the
// list SortMembers makes of them with the class interface mode and options,
// and the implementations of its methods (in source order) are the list it
// makes with the class implementation mode and options. C#: when no two
// neighbouring members are in the wrong order by the C# sort mode.
//
// Which classes are checked: placed ones; records only with shRecords,
// abstract classes only with shDirectiveClass, the class a form designer
// designs only with shDesignerClass; Pascal also no record with a variant
// part, and in the live pass (not forced) no class with nested types. The
// live pass reports nothing unless shShowHints is on; nothing is reported
// when the language's class modes are both code order.
//
// Each hint is a message of severity Hint in the category "Unsorted
// classes", at the class's line and column, 1-based as the other messages
// of the explorer.
//
// Main thread only.
#pragma once

#include "codemodel/base/SourceLanguageKind.h"
#include "platform/rtl/text/String.h"

namespace qor {

class TDesignerInterface;
class TMessagesItem;
class TModuleItem;

inline constexpr const Char* kNotSortedHint = u"%s is not sorted";
inline constexpr const Char* kUnsortedClassesCategory = u"Unsorted classes";
inline constexpr const Char* kAllClassesSorted = u"All classes in module are according to sorting scheme";

class TSortingHintsExtractor {
 public:
  // designer: the module's form designer, or nullptr.
  TSortingHintsExtractor(TModuleItem& module, TDesignerInterface* designer) : module_(module), designer_(designer) {}
  virtual ~TSortingHintsExtractor() = default;
  TSortingHintsExtractor(const TSortingHintsExtractor&) = delete;
  TSortingHintsExtractor& operator=(const TSortingHintsExtractor&) = delete;

  // Adds the hints to messages; forced: the check the user asked for.
  virtual void Extract(TMessagesItem& messages, bool forced) = 0;

 protected:
  bool IsDesignedClass(const String& name) const;
  TModuleItem& module_;
  TDesignerInterface* designer_;
};

class TPascalSortingHintsExtractor : public TSortingHintsExtractor {
 public:
  using TSortingHintsExtractor::TSortingHintsExtractor;
  void Extract(TMessagesItem& messages, bool forced) override;
};

class TCSharpSortingHintsExtractor : public TSortingHintsExtractor {
 public:
  using TSortingHintsExtractor::TSortingHintsExtractor;
  void Extract(TMessagesItem& messages, bool forced) override;
};

// The live hints of the module (its language's extractor, not forced).
void RunSortingHints(TModuleItem& module, TDesignerInterface* designer, TMessagesItem& messages);
// The forced check: shows kAllClassesSorted when every class is in order,
// else the hints' texts, each on a line of its own, in an information box
// (AskUser); answers the text shown.
String CheckSorting(TModuleItem& module, TDesignerInterface* designer);

}  // namespace qor
