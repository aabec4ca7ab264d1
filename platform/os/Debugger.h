// Whether a debugger is attached to this process: the kernel names a tracer
// in the process status ("TracerPid:" other than 0). False when the status
// cannot be read.
#pragma once

namespace qor {

bool DebuggerPresent();

}  // namespace qor
