/*
 * Routes a copy from target to source and, if neither overrides its half, back to the target,
 * which throws with both class names.
 */
#include "platform/rtl/classes/Persistent.h"

#include "platform/rtl/system/Exceptions.h"
#include "platform/rtl/system/SysUtils.h"

namespace qor {

void TPersistent::Assign(const TPersistent& source) { source.AssignTo(*this); }

void TPersistent::AssignTo(TPersistent& dest) const { dest.AssignError(*this); }

void TPersistent::AssignError(const TPersistent& source) const {
  throw EConvertError(Format(u"Cannot assign a %s to a %s", {source.ClassName(), ClassName()}));
}

}  // namespace qor
