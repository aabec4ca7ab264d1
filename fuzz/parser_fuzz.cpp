// libFuzzer target over the Pascal parser: the explorer the registry gives
// for Pascal, its linking passes, the local declarations of routine bodies
// and the model dump.
//
// The first byte chooses the parse: bits 0-4 the Delphi language mode
// (modulo the number of modes), bit 5 a member-list parse, bit 6 a parse over
// a string list instead of one text, bit 7 the text as UTF-16LE code units
// (so NULs and lone surrogates occur) instead of ANSI bytes. The rest is the
// text. Every input must parse with no crash; the run's per-input timeout
// (fuzz/run.sh) catches a parser that loops. The parse runs twice on the same
// explorer, and the second model must dump exactly as the first.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "codemodel/language/SourceLanguage.h"
#include "codemodel/model/items/MemberItems.h"
#include "codemodel/model/services/ModelDump.h"
#include "codemodel/parse/ModuleExplorer.h"
#include "codemodel/pascal/DelphiExplorerSupport.h"
#include "codemodel/pascal/DelphiModuleExplorer.h"
#include "codemodel/pascal/PascalModuleExplorer.h"
#include "platform/rtl/classes/Classes.h"
#include "platform/rtl/system/Exceptions.h"

namespace {

using namespace qor;

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

void Parse(TModuleExplorer& explorer, const TStrings* lines, bool memberList, const String& text) {
  try {
    explorer.Explore(lines, memberList, text);
  } catch (const Exception&) {
    // The system's own exceptions may leave a parse; anything else is a fault.
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  static const bool started = (StartPascalParsing(), true);
  (void)started;
  if (size < 1) return 0;
  const std::uint8_t options = data[0];
  const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  const String text = (options & 0x80) ? FromUtf16LE(bytes) : FromAnsi(bytes);
  const bool memberList = (options & 0x20) != 0;
  SetDelphiLanguageMode(static_cast<TDelphiLanguageMode>((options & 0x1F) % kDelphiLanguageModeCount));

  TStringList lines;
  lines.SetText(text);
  const TStrings* source = (options & 0x40) ? &lines : nullptr;

  std::unique_ptr<TModuleExplorer> explorer = ModuleExplorerRegistry()->CreateExplorer(TSourceLanguageKind::lanPascal);
  Parse(*explorer, source, memberList, text);
  const String first = DumpModel(explorer->Model(), &explorer->Messages());
  Parse(*explorer, source, memberList, text);
  Check(DumpModel(explorer->Model(), &explorer->Messages()) == first);

  // The local declarations of the first few routines with bodies.
  if (auto* pascal = dynamic_cast<TCustomPascalModuleExplorer*>(explorer.get())) {
    int done = 0;
    for (int i = 0; i < explorer->ChildCount() && done < 4; ++i) {
      auto* routine = dynamic_cast<TProcItem*>(explorer->Child(i));
      if (routine == nullptr || routine->BodyEndLine() <= 0) continue;
      ++done;
      try {
        pascal->ExploreRoutineBody(routine, &lines);
      } catch (const Exception&) {
      }
    }
    (void)DumpModel(explorer->Model(), &explorer->Messages());
  }
  return 0;
}
