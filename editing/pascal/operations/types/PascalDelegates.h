// Adding procedural types to a Pascal module: an empty event type, or one
// with the signature of a routine.
//
// The new type is prepared as a detached delegate item that the module
// holds while the delegate dialog runs (Cancel ends without a change) and is
// written in one transaction in a type section of the interface part
// (PascalTypeSections.h).
#pragma once

#include "platform/rtl/text/String.h"

namespace qor {

class TCodeItem;
class TRavonEditor;

inline constexpr const Char* kNewEventTypeName = u"TNewEvent";
inline constexpr const Char* kOnlyRoutinesMakeDelegates =
    u"Only procedure and method signatures can be used to create delegates";

// "TNewEvent = procedure(Sender: TObject) of object" (in a .NET mode with
// "Sender: System.Object; E: EventArgs").
void AddDelegate(TRavonEditor& editor);
// A method type named "T" + the routine's name + "Event" (with its type
// parameters) with the routine's parameters, call convention and result; a
// plain procedure or function gives a procedure type (no "of object").
// kOnlyRoutinesMakeDelegates when proc is no routine.
void AddDelegateFromProc(TRavonEditor& editor, TCodeItem* proc);
// AddDelegateFromProc on the routine at the caret.
void DelegateFromMethod(TRavonEditor& editor);

}  // namespace qor
