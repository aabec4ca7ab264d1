// "Break Up Property": a C# property becomes its accessor methods.
//
// Each accessor with a body (the getter, then the setter) becomes a method
// named after it and the property ("get_Count", "set_Count", made unique)
// with the property's type, visibility, static, prolog and index
// parameters, and the accessor's body. The setter's method takes one more
// parameter "value" of the property's type and returns nothing (void).
// Then the property is deleted; its state field stays. One transaction;
// an event, an auto-implemented property (its accessors have no bodies)
// and a bad formatted or shared declaration are refused before the first
// write. Main thread only.
#pragma once

#include "platform/rtl/text/String.h"

namespace qor {

class TCodeItem;
class TCSharpModuleEditor;

inline constexpr const Char* kBreakUpOnlyProperties = u"Only properties can be broken up into methods";

void CheckBreakUpCSharpProperty(TCSharpModuleEditor& editor, TCodeItem* property);
void BreakUpCSharpProperty(TCSharpModuleEditor& editor, TCodeItem* property);

}  // namespace qor
