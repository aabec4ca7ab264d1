// The Pascal event item for the event dialog's tests (EventEditorTest.cpp).
#include "codemodel/model/items/ClassItems.h"
#include "editing/pascal/operations/members/PascalProperties.h"

namespace qor {

// The result comes back under its base type; the accessors below cast it to the Pascal class
// again.
TEventInfoItem* AddPascalEventInfo(TClassItem& owner) { return owner.Add<TPascalEventInfoItem>(); }

namespace {
// Casting to a reference makes a wrong item class throw std::bad_cast instead of giving null.
TPascalEventInfoItem& Pascal(TEventInfoItem& item) { return dynamic_cast<TPascalEventInfoItem&>(item); }
}  // namespace

bool PascalDispatchCreate(TEventInfoItem& item) { return Pascal(item).CreateDispatchMethod; }
String PascalDispatchName(TEventInfoItem& item) { return Pascal(item).DispatchMethodName; }
TBindingKind PascalDispatchBinding(TEventInfoItem& item) { return Pascal(item).DispatchBinding; }

void UseFieldAccess(TEventInfoItem& item) {
  // Bound by reference, so both assignments reach the item's own links.
  TPascalPropertyEditLinks& links = PascalEditLinks(item);
  links.ReadAccess = rwField;
  links.WriteAccess = rwField;
}

}  // namespace qor
