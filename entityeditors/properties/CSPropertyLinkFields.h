// What the C# property dialog reads from and writes to the links of a C#
// property: the accessors, the state field and the accessor snippets. A
// property being added carries the C# module editor's edit links
// (TCSharpPropertyEditLinks: read and write access, the state field to
// create, the snippets); an existing one its resolved links
// (TCSharpPropertyLinks: the access kinds, the backing field and whether
// its accessors exist as methods). Apart from the dialog because the
// editor's header and the snippet store's declare the same snippet type
// names.
#pragma once

#include "codemodel/model/items/MemberItems.h"
#include "platform/rtl/text/String.h"

namespace qor {

struct TCSAccessorFields {
  bool HasLinks = false;  // edit links or resolved links were found
  bool EditLinks = false;
  bool Get = false;
  bool Set = false;
  bool StateField = false;
  String GetterSnippet;  // edit links only
  String SetterSnippet;
  bool ReadMethod = false;  // resolved links only
  bool WriteMethod = false;
};

// The fields of the property's links (edit links first).
TCSAccessorFields LoadCSAccessorFields(TPropertyItem& property);
// Writes fields back into the links LoadCSAccessorFields found (the
// snippets only into edit links); nothing without links.
void StoreCSAccessorFields(TPropertyItem& property, const TCSAccessorFields& fields);

}  // namespace qor
