/*
 * Turns ';'-separated option texts into lists. The file masks are parsed once, when they are set,
 * so IsIndexedFile has only extensions to compare, while path lists are split at each call.
 */
#include "tools/indexer/IndexerScanOptions.h"

#include "platform/rtl/classes/Classes.h"
#include "platform/rtl/system/SysUtils.h"

namespace qor {

void TSourceIndexerScanOptions::SetFileType(const String& value) {
  fileType_ = value;
  extensions_.clear();
  String text = value;
  for (Char& c : text) {
    if (c == u';') c = u',';
  }
  TStringList parts;
  parts.SetCommaText(text);
  for (int i = 0; i < parts.Count(); ++i) {
    String entry = Trim(parts.Get(i));
    // "*.pas" becomes ".pas", dot included, because IsIndexedFile compares it with what
    // ExtractFileExt returns.
    if (!entry.empty() && entry[0] == u'*') entry.erase(0, 1);
    if (Trim(entry).empty() || entry == u".*") continue;
    extensions_.push_back(entry);
  }
}

bool TSourceIndexerScanOptions::IsIndexedFile(StringView fileName) const {
  const String ext = ExtractFileExt(fileName);
  for (const String& e : extensions_) {
    if (AnsiSameText(e, ext)) return true;
  }
  return false;
}

std::vector<String> SplitIndexerPathList(StringView text) {
  std::vector<String> result;
  std::size_t start = 0;
  // For "a;;b" start takes 0, 2 and 3, then 5, which is past the size of 4 and ends the loop.
  while (start <= text.size()) {
    std::size_t end = text.find(u';', start);
    if (end == StringView::npos) end = text.size();
    String part = Trim(text.substr(start, end - start));
    if (!part.empty()) result.push_back(std::move(part));
    start = end + 1;
  }
  return result;
}

String LanguageModeName(TSourceLanguageKind kind) {
  switch (kind) {
    case TSourceLanguageKind::lanPascal: return u"Pascal";
    case TSourceLanguageKind::lanCSharp: return u"C#";
    default: return u"Plain text";
  }
}

}  // namespace qor
