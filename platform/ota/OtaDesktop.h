// The IDE desktop's registration hooks for dockable windows, as the IDE's
// design-time package offers them: process-wide procedure slots the IDE
// fills while it runs. An empty slot is a hook this IDE does not offer; a
// caller takes a copy of the slot and calls the copy.
//
//   RegisterFieldAddress(name, address)
//                  the variable that holds a dockable window's instance,
//                  under the window's desktop section name, so that loading
//                  a desktop can create the window and set the variable
//   UnregisterFieldAddress(address)
//                  forgets the variable again (before the add-in goes)
//   RegisterDesktopFormClass(className, section, name)
//                  the form class a desktop section makes (the class by its
//                  ClassName)
//   UnregisterDesktopFormClass(className)
//                  forgets that form class again, so that a desktop
//                  loaded after the add-in has gone makes no window of it
//
// Main thread only.
#pragma once

#include <functional>

#include "platform/rtl/text/String.h"

namespace qor {

struct TDesktopHooks {
  std::function<void(const String& name, void* address)> RegisterFieldAddress;
  std::function<void(void* address)> UnregisterFieldAddress;
  std::function<void(const String& className, const String& section, const String& name)> RegisterDesktopFormClass;
  std::function<void(const String& className)> UnregisterDesktopFormClass;
};

// The process's hooks (the platform layer is shared, so the IDE and every
// add-in see the same ones).
TDesktopHooks& DesktopHooks();

}  // namespace qor
