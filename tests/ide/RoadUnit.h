// The small unit the qorhost road tests of the member commands edit: one
// class with a field and a method, and that method's implementation.
#pragma once

namespace qor::test {

inline constexpr const char* kRoadUnit =
    "unit Road;\n"
    "\n"
    "{$mode delphi}\n"
    "\n"
    "interface\n"
    "\n"
    "type\n"
    "  TRoad = class\n"
    "  private\n"
    "    FLength: Integer;\n"
    "  public\n"
    "    procedure Open;\n"
    "  end;\n"
    "\n"
    "implementation\n"
    "\n"
    "procedure TRoad.Open;\n"
    "begin\n"
    "  FLength := 0;\n"
    "end;\n"
    "\n"
    "end.\n";

}  // namespace qor::test
