// What a method pasted into a Pascal classifier keeps of its directives:
// the directives the target kind allows (interfaces, records and objects
// each have their rules), and whether it overrides a method of an ancestor.
#pragma once

#include "codemodel/base/CodeModelTypes.h"
#include "platform/rtl/text/String.h"

namespace qor {

class TClassItem;
class TCodeItem;
class TClassifierKind;
class TMethodItem;
class TProcItem;

// The longest chain of ancestors the override check follows.
inline constexpr int kAncestorSearchDepth = 64;
inline constexpr const Char* kAncestorCycle =
    u"The ancestors of %s lead back to %s: the search for an inherited %s stopped there";
inline constexpr const Char* kAncestorChainTooLong =
    u"The ancestors of %s go deeper than %d classes: the search for an inherited %s stopped there";

// The method's directives for the target's classifier:
// - interface or dispinterface: no forward, external, unsafe, inline,
//   virtual, dynamic, abstract, message, override, static, reintroduce or
//   class directive; a constructor or destructor becomes a procedure, an
//   operator a function;
// - record: no forward, external, abstract or reintroduce; a class method
//   that is no operator is static; no message identifier; a binding the
//   record cannot take becomes static;
// - object: no forward, external, overload, unsafe, inline, abstract,
//   static, reintroduce, hint or class directive; an operator becomes a
//   function; override and dynamic become virtual, message static.
void AdjustPastedMethodBinding(const TClassifierKind& classifier, TProcItem& method);

// The member of a kind in kinds of classItem that declares name, alone or
// in its name list ("FLeft, FTop: Integer"), case ignored.
const TCodeItem* FindMemberNamed(const TCodeItem& classItem, StringView name, TCodeItems kinds);

// How a search through the ancestors ended early.
enum class TAncestorSearchEnd { None, Cycle, TooDeep };

// The first member of a kind in kinds named name that an ancestor of
// classItem declares: the ancestors are followed by name through the
// module of classItem, each a type of the class's kind. nullptr when none
// declares one. A chain that leads back to a class seen before answers
// that class with end Cycle; one deeper than kAncestorSearchDepth the last
// class reached with end TooDeep.
const TCodeItem* FindInheritedMember(const TClassItem& classItem, StringView name, TCodeItems kinds,
                                     TAncestorSearchEnd* end = nullptr);

// With overrideVirtuals a virtual, abstract or dynamic method becomes an
// override. Otherwise the ancestors of classItem are followed by name
// through its module (each a type of the class's kind) until one declares
// a method of that name; when that method is neither static nor message,
// the pasted method becomes an override. An override is never abstract.
// A chain of ancestors that leads back to a class seen before, or that is
// deeper than kAncestorSearchDepth, ends the search with a line in the
// message view. True when the method became an override.
bool CheckPastedOverride(const TClassItem& classItem, TMethodItem& method, bool overrideVirtuals);

}  // namespace qor
