/*
 * Picks the dialog id of an event from its language and finds a member's owning class by a checked
 * cast, which gives null when the parent is no class.
 */
#include "editing/records/EditInfoItems.h"

#include "codemodel/model/items/ClassItems.h"

namespace qor {

uint16_t TEventInfoItem::EditorId() const {
  return GetLanguageKind() == TSourceLanguageKind::lanCSharp ? eidCSharpEventInfo : eidEventInfo;
}

TClassItem* TFieldEditInfo::OwnerClass() const { return dynamic_cast<TClassItem*>(Parent()); }
TClassItem* TPropertyEditInfo::OwnerClass() const { return dynamic_cast<TClassItem*>(Parent()); }

}  // namespace qor
