/*
 * Turns one type of a cached module into text; lines is handed only to the final Write, so neither
 * abort leaves partial output.
 */
#include "editing/core/ReferencedTypes.h"

#include "codemodel/cache/ModuleCache.h"
#include "codemodel/parse/ModuleExplorer.h"
#include "platform/rtl/system/Exceptions.h"

namespace qor {

void GetRefTypeAsCodeFrom(TModuleExplorer& explorer, const String& fileName, const TReferencedTypeRules& rules,
                          TStrings& lines) {
  TModuleCache* cache = CurrentModuleCache();
  if (cache == nullptr) Abort();
  const String text = cache->GetModuleText(fileName);
  TStringList source;
  // Split from the same text the explorer reads, so source matches the model.
  source.SetText(text);
  explorer.ExploreText(nullptr, text);
  TCodeItem* type = rules.Find(explorer.Model(), source);
  if (type == nullptr) Abort();
  rules.Write(*type, source, lines);
}

}  // namespace qor
