#include "wizards/templates/IndexerTemplates.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "codemodel/lex/Tokenizers.h"
#include "foundation/core/QoStrUtils.h"
#include "foundation/stores/ProductFolders.h"
#include "foundation/text/TextFiles.h"
#include "platform/rtl/system/SysUtils.h"

namespace qor {

// ---- TIndexerTemplate -----------------------------------------------------------------------

void TIndexerTemplate::SetUnassigned(bool value) {
  unassigned_ = value;
  if (!value) return;
  CtorCode.clear();
  Description.clear();
  DtorCode.clear();
  FileName.clear();
  GetterCode.clear();
  SetterCode.clear();
}

void TIndexerTemplate::Assign(const TIndexerTemplate* source) {
  if (source == nullptr) {
    SetUnassigned(true);
    return;
  }
  if (source == this) return;
  *this = *source;
}

// ---- parsing --------------------------------------------------------------------------------

namespace {

// One marker line's key and value into result; other comments change
// nothing. A marker line that is ignored is named in problems.
void ReadMarkerComment(String comment, int line, TIndexerTemplate& result, std::vector<String>* problems) {
  const auto ignored = [&](const String& why) {
    if (problems != nullptr) problems->push_back(result.FileName + u"(" + IntToStr(line) + u"): " + why);
  };
  // The tokenizer's comment text may end with the line's break.
  while (!comment.empty() && (comment.back() == u'\n' || comment.back() == u'\r')) comment.pop_back();
  if (comment.size() < 2) return;
  StringView rest = StringView(comment).substr(2);  // the opener "//"
  const StringView marker = kIndexerTemplateMarker;
  if (rest.size() < marker.size() || !SameText(rest.substr(0, marker.size()), marker)) return;
  rest.remove_prefix(marker.size());
  const size_t equals = rest.find(u'=');
  if (equals == StringView::npos) {
    ignored(u"a template line without \"=\" is ignored");
    return;
  }
  const StringView key = rest.substr(0, equals);
  const StringView value = rest.substr(equals + 1);
  if (SameText(key, u"description"))
    result.Description = String(value);
  else if (SameText(key, u"getter"))
    result.GetterCode = UnescapeLineBreaks(value);
  else if (SameText(key, u"setter"))
    result.SetterCode = UnescapeLineBreaks(value);
  else if (SameText(key, u"ctor"))
    result.CtorCode = UnescapeLineBreaks(value);
  else if (SameText(key, u"dtor"))
    result.DtorCode = UnescapeLineBreaks(value);
  else
    ignored(u"the template key \"" + String(key) + u"\" is unknown and ignored");
}

bool IsTemplateFile(const String& name, TSourceLanguageKind language) {
  const String ext = ExtractFileExt(name);
  return AnsiSameText(ext, language == TSourceLanguageKind::lanCSharp ? u".cs" : u".pas");
}

}  // namespace

bool ParseIndexerTemplate(const String& fileName, TSourceLanguageKind language, TIndexerTemplate& result,
                          std::vector<String>* problems) {
  result.FileName = fileName;
  String text;
  try {
    int encoding = 0;
    if (!TryLoadTextFile(fileName, text, encoding)) return false;
    std::unique_ptr<TQoBaseTokenizer> tokenizer = CreateLanguageTokenizer(nullptr, text, language);
    tokenizer->SetSkipKinds(TTokenKinds{});
    while (tokenizer->NextToken() == TTokenKind::Comment)
      ReadMarkerComment(tokenizer->TokenText(), tokenizer->LineNo(), result, problems);
  } catch (const Exception&) {
    return false;
  }
  return true;
}

// ---- TIndexerTemplateStore ------------------------------------------------------------------

TIndexerTemplateStore::TIndexerTemplateStore(TSourceLanguageKind language)
    : TIndexerTemplateStore(language, IndexersFolder()) {}

TIndexerTemplateStore::TIndexerTemplateStore(TSourceLanguageKind language, String folder)
    : language_(language), folder_(std::move(folder)) {
  Reload();
}

String TIndexerTemplateStore::IndexersFolder() {
  const String shared = SharedDataDir();
  return shared.empty() ? String() : IncludeTrailingPathDelimiter(shared) + kIndexersFolderName;
}

void TIndexerTemplateStore::Reload() {
  items_.clear();
  problems_.clear();
  if (folder_.empty()) return;
  std::vector<String> files;
  std::error_code error;
  std::filesystem::directory_iterator it(std::filesystem::path(ToUtf8(folder_)), error);
  if (error) return;
  for (const auto& entry : it) {
    std::error_code entryError;
    if (entry.is_directory(entryError)) continue;
    const String name = FromUtf8(entry.path().filename().string());
    if (IsTemplateFile(name, language_)) files.push_back(name);
  }
  std::sort(files.begin(), files.end());
  const String folder = IncludeTrailingPathDelimiter(folder_);
  for (const String& name : files) {
    auto item = std::make_unique<TIndexerTemplate>();
    if (ParseIndexerTemplate(folder + name, language_, *item, &problems_))
      items_.push_back(std::move(item));
    else
      problems_.push_back(folder + name + u": the file cannot be read and is left out");
  }
}

}  // namespace qor
