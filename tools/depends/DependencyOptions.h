// What the dependency project options dialog edits, apart from its widgets:
// the state of its controls loaded from a project context and stored back.
//
// Switch letters with a control: A and Z (combos of sizes: A "1" "2" "4"
// "8", Z "1" "2" "4"; a size not listed selects nothing), Y (two boxes,
// "Reference info" for any value but 0 and "Definitions only" for "YD";
// "Definitions only" is enabled only while "Reference info" is checked, and
// unchecking "Reference info" unchecks it), and one box for each of B C D G
// H I J L M O P Q R T U V W X. E F K N S have none and are never changed.
//
// Storing: A and Z from the selected item, or the context's value when none
// is selected; Y 0 without "Reference info", else "YD" with "Definitions
// only", else 1; the other boxes 1 or 0; then the version and the texts
// (the context's setters clean the lists).
//
// Version rule: the namespace edits are enabled only after Delphi 7, the $IF
// expressions edit only after Delphi 6; a disabled edit keeps its text and
// stores it.
#pragma once

#include <array>
#include <cstdint>
#include <map>

#include "platform/rtl/text/String.h"
#include "tools/depends/ProjectContext.h"

namespace qor {

inline constexpr const Char* kSwitchBoxLetters = u"BCDGHIJLMOPQRTUVWX";

struct TDependencyOptionsState {
  int AlignmentIndex = -1;     // into kAlignmentItems; -1 none
  int EnumSizeIndex = -1;      // into kEnumSizeItems; -1 none
  std::map<Char, bool> Boxes;  // the letters of kSwitchBoxLetters
  bool ReferenceInfo = false;
  bool DefinitionsOnly = false;
  bool DefinitionsOnlyEnabled = false;
  int CompilerVersion = kDefaultCompilerVersion;
  String RootFile, LDPFile, SearchPath, ExcludedDirectories, ExcludedFiles, UnitAliases, NamespacePrefixes,
      DefaultNamespace, Defines, IfExpressions;
  bool NamespacesEnabled = false;
  bool IfExpressionsEnabled = false;

  // The box's component name, "Switch_%s_Box".
  static String BoxName(StringView letter);

  void Load(const TProjectContext& context);
  void Store(TProjectContext& context) const;
  void SetReferenceInfo(bool checked);
  void SetCompilerVersion(int version);
};

inline constexpr std::array<std::uint8_t, 4> kAlignmentItems = {1, 2, 4, 8};
inline constexpr std::array<std::uint8_t, 3> kEnumSizeItems = {1, 2, 4};

}  // namespace qor
