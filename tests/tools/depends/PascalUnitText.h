// Small Pascal sources for the analyzer's fixtures.
#pragma once

#include <string>

namespace qor::test {

// "unit NAME;" with an interface uses clause of intf and an implementation
// uses clause of impl (each left out when empty).
inline std::string UnitText(const std::string& name, const std::string& intf, const std::string& impl = "") {
  std::string text = "unit " + name + ";\ninterface\n";
  if (!intf.empty()) text += "uses " + intf + ";\n";
  text += "implementation\n";
  if (!impl.empty()) text += "uses " + impl + ";\n";
  return text + "end.\n";
}

}  // namespace qor::test
