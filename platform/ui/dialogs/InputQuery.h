// The platform's input box: one line of text asked for in a small modal
// form.
//
// InputQuery shows the form "InputQueryForm" with the caption, the label
// "Prompt" showing prompt, the edit "Value" holding value (selected, with
// the focus), and the buttons "OK" (the default) and "Cancel" (the cancel
// button). OK copies the edit's text into value and answers true; Cancel or
// closing the form leaves value as it was and answers false. The form is
// shown modally, so the modal driver (a script in tests and in qorhost)
// performs the user's steps: "type Value name" then "click OK".
//
// Main thread only.
#pragma once

#include "platform/rtl/text/String.h"

namespace qor {

bool InputQuery(const String& caption, const String& prompt, String& value);

}  // namespace qor
