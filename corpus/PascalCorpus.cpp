/*
 * Answers questions about Pascal source text and finds such files on disk. ModuleKindOfText and
 * IsDelphiModeText each run a tokenizer of their own over the text, so comments cannot mislead
 * them, while CountLines works on the raw characters. LazarusSourceDir yields a folder and
 * PascalSources lists the matching files below a given root. The functions share no state and can
 * be called in any order.
 */
#include "corpus/PascalCorpus.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "codemodel/lex/PascalTokenizer.h"
#include "codemodel/lex/Tokenizers.h"
#include "codemodel/pascal/DelphiModuleExplorer.h"
#include "platform/rtl/system/SysUtils.h"

namespace qor {

namespace {

namespace fs = std::filesystem;

Char LowerAscii(Char c) { return c >= u'A' && c <= u'Z' ? static_cast<Char>(c - u'A' + u'a') : c; }

// text at pos starts with word (lower case), ignoring ASCII case.
bool HasWordAt(StringView text, size_t pos, StringView word) {
  // Rejects a word that would run past the end, which keeps text[pos + i] in range below.
  if (pos + word.size() > text.size()) return false;
  for (size_t i = 0; i < word.size(); ++i) {
    if (LowerAscii(text[pos + i]) != word[i]) return false;
  }
  return true;
}

// The text of a directive from at (after its "{$" or "(*$") is "mode",
// blanks and "delphi", any case.
bool IsDelphiModeDirective(StringView directive, size_t at) {
  if (!HasWordAt(directive, at, u"mode")) return false;
  size_t p = at + 4;
  // Remembers where the blanks start, since at least one is required. For "{$mode delphi}" and at
  // = 2, p starts at 6 and stops at 7, where "delphi" matches; "{$modedelphi}" leaves p at 6 and
  // fails.
  const size_t blanks = p;
  while (p < directive.size() && (directive[p] == u' ' || directive[p] == u'\t')) ++p;
  return p > blanks && HasWordAt(directive, p, u"delphi");
}

bool HasExtension(const fs::path& p, std::span<const std::string_view> extensions) {
  std::string ext = p.extension().string();
  // Only ASCII letters are folded, so extensions must be given in lower case and with their dot:
  // "Main.PAS" is compared as ".pas".
  for (char& c : ext) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return std::find(extensions.begin(), extensions.end(), ext) != extensions.end();
}

}  // namespace

bool DelphiLanguageModeFromName(StringView name, TDelphiLanguageMode& mode) {
  for (int i = 0; i < kDelphiLanguageModeCount; ++i) {
    if (SameText(kDelphiLanguageModeNames[i], name)) {
      mode = static_cast<TDelphiLanguageMode>(i);
      return true;
    }
  }
  return false;
}

TModuleType ModuleKindOfText(StringView text) {
  TPascalTokenizer tokenizer(text);
  tokenizer.SetTolerateInvalid(true);
  tokenizer.SetSkipKinds(TTokenKinds{TTokenKind::Comment, TTokenKind::Directive});
  if (tokenizer.NextToken() != TTokenKind::Identifier) return mtNone;
  const String& word = tokenizer.TokenText();
  if (SameText(word, u"unit")) return mtUnit;
  if (SameText(word, u"program")) return mtProgram;
  if (SameText(word, u"library")) return mtLibrary;
  if (SameText(word, u"package")) return mtPackage;
  return mtNone;
}

bool IsDelphiModeText(StringView text) {
  bool candidate = false;
  // A plain search comes first, so a text without a matching "{$" sequence is never tokenized. A
  // hit may still lie inside a comment or string, which only the tokenizer can tell.
  for (size_t pos = text.find(u"{$"); pos != StringView::npos && !candidate; pos = text.find(u"{$", pos + 2)) {
    candidate = IsDelphiModeDirective(text, pos + 2);
  }
  if (!candidate) return false;
  TPascalTokenizer tokenizer(text);
  tokenizer.SetTolerateInvalid(true);
  tokenizer.SetCommentTextMode(TCommentTextMode::Whole);
  for (TTokenKind kind = tokenizer.NextToken(); kind != TTokenKind::End; kind = tokenizer.NextToken()) {
    if (kind != TTokenKind::Directive) continue;
    const String& directive = tokenizer.TokenText();
    const size_t at = directive.size() > 2 && directive[0] == u'{' ? 2 : 3;  // after "{$" or "(*$"
    if (IsDelphiModeDirective(directive, at)) return true;
  }
  return false;
}

size_t CountLines(StringView text) {
  size_t count = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == u'\n') {
      ++count;
    } else if (text[i] == u'\r') {
      ++count;
      // Steps over the LF of a CR LF pair so that it counts once: "a\r\nb" has one break and, with
      // its unfinished last line, gives 2.
      if (i + 1 < text.size() && text[i + 1] == u'\n') ++i;
    }
  }
  if (!text.empty() && text.back() != u'\n' && text.back() != u'\r') ++count;
  return count;
}

std::string LazarusSourceDir() {
  // Once set, the variable decides alone; the installed folders are not searched even when it
  // names no folder.
  if (const char* env = std::getenv("QOR_LAZARUS_SOURCE")) return fs::is_directory(env) ? env : std::string();
  // The Debian package installs under /usr/lib/lazarus/<version>.
  std::vector<std::string> found;
  // With an error code, a missing /usr/lib/lazarus gives an empty range instead of an exception.
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator("/usr/lib/lazarus", ec)) {
    if (entry.is_directory() && fs::is_directory(entry.path() / "lcl")) found.push_back(entry.path().string());
  }
  std::sort(found.begin(), found.end());
  return found.empty() ? std::string() : found.back();
}

std::vector<std::string> PascalSources(const std::string& root, std::span<const std::string_view> extensions) {
  std::vector<std::string> files;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(root, fs::directory_options::skip_permission_denied, ec);
       it != fs::recursive_directory_iterator(); it.increment(ec)) {
    if (ec) break;
    if (it->is_regular_file(ec) && HasExtension(it->path(), extensions))
      files.push_back(fs::relative(it->path(), root).string());
  }
  // Directory iteration has no specified order, so sorting keeps the list repeatable.
  std::sort(files.begin(), files.end());
  return files;
}

}  // namespace qor
