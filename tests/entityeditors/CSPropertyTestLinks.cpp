/*
 * Hands a property under test the same edit links that the C# module editor supplies.
 */
#include "tests/entityeditors/CSPropertyTestLinks.h"

#include "editing/csharp/editor/CSharpModuleEditor.h"
#include "editing/csharp/members/CSharpMemberAdding.h"

namespace qor {

void GiveAddPropertyLinks(const TClassItem& owner, TPropertyItem& property) {
  InitPropertyLinks(owner, CSharpEditLinks(property));
}

}  // namespace qor
