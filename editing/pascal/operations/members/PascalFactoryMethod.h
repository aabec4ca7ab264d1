// Adding a factory method to a Pascal class: a class function
// "Create" + the class name without its prefix that returns a new instance,
// taking the parameters of the class's constructor Create.
#pragma once

#include "platform/rtl/text/String.h"

namespace qor {

class TCodeItem;
class TRavonEditor;

inline constexpr const Char* kNoFactoryMethod = u"Unable to create factory method in this classifier";

// kNoFactoryMethod unless item is a class (not an interface, record or
// helper); the method and its implementation in one transaction.
void AddFactoryMethod(TRavonEditor& editor, TCodeItem* item);

}  // namespace qor
