// The constructor and destructor lists of the creational wizard's pages.
//
// FillCreationalCombos prepares the data's constructors (PrepareConstructors)
// and fills two lists, each entry a caption and the method item it stands
// for:
//   constructors: "«none»"; the designer's OnCreate handler; every
//     constructor of the class in member order; every constructor of the
//     data's container as "«new " + caption + "»";
//   destructors: "«none»"; the OnDestroy handler; every destructor of the
//     class; "«new destructor»" (NewDestructor) when the class has none.
// A method's caption is its name (in C# the name of its class) and its
// parameter types in parentheses, "(override) " before it when its binding
// is not static. Each list is enabled by whether the class's classifier
// allows constructors, respectively destructors, and «none» is selected in
// both.
#pragma once

#include "platform/rtl/text/String.h"

namespace qor {

class TCreationalClassData;
class TMethodItem;

inline constexpr const Char* kNoCreationalMethod = u"\u00abnone\u00bb";
inline constexpr const Char* kNewCreationalMethod = u"\u00abnew %s\u00bb";
inline constexpr const Char* kNewDestructorChoice = u"\u00abnew destructor\u00bb";
inline constexpr const Char* kOverrideCaptionPrefix = u"(override) ";

// A list of methods to choose from (a combo box of a page).
class ICreationalChoices {
 public:
  virtual ~ICreationalChoices() = default;
  virtual void ClearChoices() = 0;
  // method: nullptr for «none».
  virtual void AddChoice(const String& caption, TMethodItem* method) = 0;
  virtual void SetChoicesEnabled(bool enabled) = 0;
  virtual void SelectChoice(int index) = 0;
};

String CreationalMethodCaption(const TMethodItem& method);

void FillCreationalCombos(TCreationalClassData& data, ICreationalChoices& constructors,
                          ICreationalChoices& destructors);

}  // namespace qor
