/*
 * Explores a cached module's text and lets the language's rules find and write the type.
 */
#include "editing/tools/ReferencedTypes.h"

#include "codemodel/cache/ModuleCache.h"
#include "codemodel/parse/ModuleExplorer.h"
#include "foundation/core/QoExceptions.h"
#include "platform/rtl/system/Exceptions.h"
#include "platform/rtl/system/SysUtils.h"

namespace qor {

void GetRefTypeAsCodeFrom(TModuleExplorer& explorer, const String& fileName, const String& typeName,
                          const TReferencedTypeRules& rules, TStrings& lines) {
  TModuleCache* cache = CurrentModuleCache();
  if (cache == nullptr) throw EInvalidOperation(u"No module cache to read the module " + fileName + u" from");
  const String text = cache->GetModuleText(fileName);
  // Split from the same text that is explored, so the rules can match the model's positions with
  // these lines.
  TStringList source;
  source.SetText(text);
  explorer.ExploreText(nullptr, text);
  TCodeItem* type = rules.Find(explorer.Model(), source);
  // typeName serves only this message; the search itself relies on what rules.Find already knows.
  if (type == nullptr) throw EQoToolsException(Format(kTypeNotFound, {typeName}));
  rules.Write(*type, source, lines);
}

}  // namespace qor
