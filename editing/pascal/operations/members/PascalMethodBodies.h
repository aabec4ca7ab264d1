// The bodies of new Pascal routines and methods: the default body (the inherited call,
// "Result := ;" or nothing, with the ToDo text in front when AddToDoItem is
// on) and the bodies expanded from a method-implementation snippet.
#pragma once

#include "platform/rtl/text/String.h"

namespace qor {

class TMethodItem;
class TPascalModuleEditor;

// The ToDo text of name in front of text, when AddToDoItem is on.
String PrependToDoText(TPascalModuleEditor& editor, const String& text, const String& name);
// The body without the to-do line: the inherited call, "Result := ;" or
// nothing.
String InheritedMethodBody(const TMethodItem& method);
// InheritedMethodBody with the ToDo text of Class.Method in front.
String DefaultMethodBody(TPascalModuleEditor& editor, const TMethodItem& method);
// The expanded snippet (blank lines at its ends removed, a to-do line after
// it with addToDo); without a snippet of that name the default body when
// defaultWithoutSnippet, else "".
String SnippetMethodBody(TPascalModuleEditor& editor, TMethodItem& method, const String& snippetName, bool addToDo,
                         bool defaultWithoutSnippet);
// The body a new method gets: its info item's snippet, else the default
// body.
String NewMethodBody(TPascalModuleEditor& editor, TMethodItem& method);

}  // namespace qor
