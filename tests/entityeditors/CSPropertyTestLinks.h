// The C# edit links of a property being added, as the C# module editor's
// Add Property gives them (its header and the snippet store's cannot meet
// in one file).
#pragma once

namespace qor {

class TClassItem;
class TPropertyItem;

void GiveAddPropertyLinks(const TClassItem& owner, TPropertyItem& property);

}  // namespace qor
