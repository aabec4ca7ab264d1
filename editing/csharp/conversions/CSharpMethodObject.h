// "Replace Method with Method Object": a C# method moves into a new class
// of its own, and the method calls it.
//
// The new class goes beside the method's class (same container), internal
// (private or protected as its owner when the owner is a nested type of
// that visibility),
// named after the class and the method ("OwnerCompute", made unique) and
// confirmed in the class dialog (Cancel ends without a change). It holds a
// constructor taking the owner, a read-only field "owner" of the owner's
// type, and a copy of the method (prolog included) made internal, so that
// the owner may call it. The owner's method then starts with
//
//   NewClass instance = new NewClass(this);
//   return instance.Compute(a, ref b);      (a void method: the call, then "return;")
//   // TODO:
//
// (an async method awaits the call).
//
// above its old statements. The constructor parameter and the field keep
// the owner's type: the copy is written under the new class's name, so the
// paste (which renames the copied type to its target) changes none of the
// owner's references. One transaction; refused before the first write: no
// method with a body, a static method (it has no instance to hand on), an
// override (the new class has no base to override), a method of a generic
// type or a generic method, and a method sharing its lines with other
// entities. Main thread only.
#pragma once

#include "platform/rtl/text/String.h"

namespace qor {

class TCodeItem;
class TCSharpModuleEditor;

inline constexpr const Char* kNoMethodImplementation = u"No method (implementation) found.";
inline constexpr const Char* kMethodObjectStatic =
    u"Cannot replace static method %s with a method object: it has no instance to hand on";
inline constexpr const Char* kMethodObjectOverride =
    u"Cannot replace override method %s with a method object: the new class has nothing to override";
inline constexpr const Char* kMethodObjectGeneric =
    u"Cannot replace %s with a method object: generic types and methods are not supported";
inline constexpr const Char* kMethodObjectTodo = u"// TODO:";

void CheckCSharpMethodObject(TCSharpModuleEditor& editor, TCodeItem* method);
void ReplaceCSharpMethodWithObject(TCSharpModuleEditor& editor, TCodeItem* method);

}  // namespace qor
