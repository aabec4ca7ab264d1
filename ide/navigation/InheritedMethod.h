// Go to inherited method: from the method at the caret to the declaration
// an ancestor makes of it, in whatever module the cache knows it from.
//
// The method at the caret (its declaration when the caret is in its
// implementation) must be a method of a class-like type whose kind has
// ancestors; the inherited method navigator
// (explorer/navigation/InheritedMethodNavigator.h) finds the declaring
// class and raises its errors. The ancestor's unit is opened through the
// link's editor (the tracker follows it at once) and brought up to date;
// the caret goes to the ancestor's method, to its implementation when it
// has one, with the editor's centring.
//
// Errors (EQoToolsException): kNoMethodSelected, kNoInheritance, the
// navigator's, and kInheritedMethodNotShown when the ancestor's unit could
// not be opened or no longer holds the method.
//
// Main thread only.
#pragma once

#include "platform/rtl/text/String.h"

namespace qor {

class TQorModuleLink;

inline constexpr const Char* kNoMethodSelected = u"No method selected";
inline constexpr const Char* kNoInheritance = u"This classifier type does not support inheritance";
inline constexpr const Char* kInheritedMethodNotShown = u"The inherited method %s.%s cannot be shown in %s";

void GotoInheritedMethod(TQorModuleLink& link);

}  // namespace qor
