// libFuzzer target over the C# parser: the explorer the registry gives for
// C#, the model dump and the edit-information extractor.
//
// The first byte chooses the parse: bits 0-2 the C# language mode (modulo
// the number of modes), bit 5 a member-list parse, bit 6 a parse over a
// string list instead of one text, bit 7 the text as UTF-16LE code units (so
// NULs and lone surrogates occur) instead of ANSI bytes. The rest is the
// text. Every input must parse with no crash; the run's per-input timeout
// (fuzz/run.sh) catches a parser that loops. The parse runs twice on the same
// explorer, and the second model must dump exactly as the first. Then the
// edit information of the first items of the model is extracted: it answers
// true or false, never raises.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "codemodel/csharp/CSharpEditInfo.h"
#include "codemodel/csharp/CSharpModuleExplorer.h"
#include "codemodel/language/SourceLanguage.h"
#include "codemodel/model/services/ModelDump.h"
#include "codemodel/parse/ModuleExplorer.h"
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

bool Start() {
  InitSourceLanguages();
  InitModuleExplorerRegistry();
  StartCSharpParsing();
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  static const bool started = Start();
  (void)started;
  if (size < 1) return 0;
  const std::uint8_t options = data[0];
  const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  const String text = (options & 0x80) ? FromUtf16LE(bytes) : FromAnsi(bytes);
  const bool memberList = (options & 0x20) != 0;
  SetCSharpLanguageMode(static_cast<TCSharpLanguageMode>((options & 0x07) % 5));

  TStringList lines;
  lines.SetText(text);
  const TStrings* source = (options & 0x40) ? &lines : nullptr;

  std::unique_ptr<TModuleExplorer> explorer = ModuleExplorerRegistry()->CreateExplorer(TSourceLanguageKind::lanCSharp);
  Parse(*explorer, source, memberList, text);
  const String first = DumpModel(explorer->Model(), &explorer->Messages());
  Parse(*explorer, source, memberList, text);
  Check(DumpModel(explorer->Model(), &explorer->Messages()) == first);

  TCodeItem::TCodeItemList items;
  explorer->Model().GetItems(items, kAllKinds, true);
  TCSharpEditInfo info;
  for (size_t i = 0; i < items.size() && i < 24; ++i) {
    if (!GetCSharpEditInfo(info, items[i], lines)) Check(info.Item == nullptr && !info.HasDeclRange());
  }
  return 0;
}
