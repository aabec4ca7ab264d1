// Templates, snippets and to-do texts of a module editor: a class template
// pasted as members, the code of a snippet, and the to-do text the options
// give for a location.
#pragma once

#include "platform/rtl/text/String.h"

namespace qor {

class TCodeItem;
class TModuleEditor;
class TStrings;

inline constexpr const Char* kTodoBodyFormat = u"// TODO -cQo: <!%s!> %s";
inline constexpr const Char* kDefaultBodyInserted = u"default body inserted";

// InsertTemplate into the class at the caret (kNotAllowedOnClassifier
// without one).
void ApplyTemplate(TModuleEditor& editor, const String& templateText);
// In one transaction the template's lines (expanded by the class-template
// hook for item's name and macros, else as they are) pasted as members of
// item; the editor's InsertingTemplate is true meanwhile.
void InsertTemplate(TModuleEditor& editor, TCodeItem* item, const String& templateText, const TStrings* macros);
// The code of a snippet of the editor's language (empty lines for an
// empty name), macros expanded when given, leading tabs expanded.
void ExpandCodeSnippet(TModuleEditor& editor, const String& typeName, const String& snippetName, TStrings& lines,
                       const TStrings* macros);
// The options' ToDoText for a location.
void ExpandToDoText(TModuleEditor& editor, const String& location, String& text);
// The to-do comment of a default body.
void DefaultTodoBodyComment(String& text);

}  // namespace qor
