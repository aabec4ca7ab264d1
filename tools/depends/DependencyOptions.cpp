/*
 * Copies dependency options between a TProjectContext and a plain state struct, so the dialog's
 * rules work without any widget. Load reads the context's switches and texts into the state, and
 * Store writes them back to a context in the same terms. Both translate the two size switches
 * through the item arrays, and SetCompilerVersion derives the enabled flags from the version.
 */
#include "tools/depends/DependencyOptions.h"

#include <algorithm>

#include "platform/rtl/system/SysUtils.h"

namespace qor {

namespace {

// Gives the position of value, or -1 when it is not listed, which a combo takes as no selection.
// With kAlignmentItems, 4 gives 2 and 3 gives -1.
template <std::size_t N>
int IndexOf(const std::array<std::uint8_t, N>& items, std::uint8_t value) {
  auto it = std::find(items.begin(), items.end(), value);
  return it == items.end() ? -1 : static_cast<int>(it - items.begin());
}

}  // namespace

String TDependencyOptionsState::BoxName(StringView letter) { return Format(u"Switch_%s_Box", {String(letter)}); }

void TDependencyOptionsState::Load(const TProjectContext& context) {
  const TCompilerContext& c = context.Compiler();
  AlignmentIndex = IndexOf(kAlignmentItems, c.GetSwitch(u'A'));
  EnumSizeIndex = IndexOf(kEnumSizeItems, c.GetSwitch(u'Z'));
  for (Char letter : StringView(kSwitchBoxLetters)) Boxes[letter] = c.GetSwitch(letter) != 0;
  ReferenceInfo = c.GetSwitch(u'Y') != 0;
  // Any value above 1 counts as definitions only, so 1 checks just the reference box.
  DefinitionsOnly = c.GetSwitch(u'Y') > 1;
  DefinitionsOnlyEnabled = ReferenceInfo;
  RootFile = context.RootFile();
  LDPFile = context.LDPFile();
  SearchPath = context.SearchPath();
  ExcludedDirectories = JoinList(context.ExcludedDirectories());
  ExcludedFiles = JoinList(context.ExcludedFiles());
  UnitAliases = context.UnitAliases();
  NamespacePrefixes = context.NamespacePrefixes();
  DefaultNamespace = context.DefaultNamespace();
  Defines = c.Defines();
  IfExpressions = c.IfExpressions();
  // Goes through the setter so that the version is clamped and both enabled flags are set with it.
  SetCompilerVersion(c.CompilerVersion());
}

void TDependencyOptionsState::Store(TProjectContext& context) const {
  TCompilerContext& c = context.Compiler();
  // Without a selection (a size no item lists, read from a project file)
  // the context keeps its value.
  if (AlignmentIndex >= 0) c.SetSwitch(u'A', kAlignmentItems[static_cast<std::size_t>(AlignmentIndex)]);
  if (EnumSizeIndex >= 0) c.SetSwitch(u'Z', kEnumSizeItems[static_cast<std::size_t>(EnumSizeIndex)]);
  for (Char letter : StringView(kSwitchBoxLetters)) {
    auto it = Boxes.find(letter);
    // A letter missing from Boxes is stored as 0, not left at the context's value.
    c.SetSwitch(letter, it != Boxes.end() && it->second ? 1 : 0);
  }
  c.SetSwitch(u'Y', !ReferenceInfo ? 0 : (DefinitionsOnly ? kSwitchYD : 1));
  c.SetCompilerVersion(CompilerVersion);
  context.SetRootFile(RootFile);
  context.SetLDPFile(LDPFile);
  context.SetSearchPath(SearchPath);
  context.SetExcludedDirectories(ExcludedDirectories);
  context.SetExcludedFiles(ExcludedFiles);
  context.SetUnitAliases(UnitAliases);
  context.SetNamespacePrefixes(NamespacePrefixes);
  context.SetDefaultNamespace(DefaultNamespace);
  c.SetDefines(Defines);
  c.SetIfExpressions(IfExpressions);
}

void TDependencyOptionsState::SetReferenceInfo(bool checked) {
  ReferenceInfo = checked;
  DefinitionsOnlyEnabled = checked;
  if (!checked) DefinitionsOnly = false;
}

void TDependencyOptionsState::SetCompilerVersion(int version) {
  // Keeps the version a valid caption index; -1 becomes 0.
  CompilerVersion = std::clamp(version, 0, kCompilerVersionCount - 1);
  NamespacesEnabled = CompilerVersion > kDelphi7Version;
  IfExpressionsEnabled = CompilerVersion > kDelphi6Version;
}

}  // namespace qor
