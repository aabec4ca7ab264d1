/*
 * Scans Pascal source for the parameter lists of routine headings and picks the source files to
 * try this on. The scanner is one forward pass over an index: the skip helpers move it past
 * comments and literals, so a heading inside them is not found, and a look-ahead index tests what
 * follows a routine keyword. The offsets it returns refer to the unchanged source text.
 */
#include "tests/support/PascalHeadings.h"

#include <algorithm>
#include <string>
#include <system_error>

#include "platform/rtl/system/SysUtils.h"

namespace qor::test {

namespace fs = std::filesystem;

// ASCII letters and the underscore; a letter outside ASCII ends a word.
bool IsIdentStart(Char c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_'; }
bool IsIdentChar(Char c) { return IsIdentStart(c) || (c >= u'0' && c <= u'9'); }

// Skips a comment starting at i; false when there is none.
static bool SkipComment(const String& s, size_t& i) {
  const size_t n = s.size();
  // Takes compiler directives such as {$IFDEF X} too. A comment that is not closed runs to the end
  // of the text.
  if (s[i] == u'{') {
    const size_t e = s.find(u'}', i + 1);
    i = e == String::npos ? n : e + 1;
    return true;
  }
  if (s[i] == u'(' && i + 1 < n && s[i + 1] == u'*') {
    // Starts behind the opening pair, so that the star in "(*)" does not also close the comment.
    const size_t e = s.find(u"*)", i + 2);
    i = e == String::npos ? n : e + 2;
    return true;
  }
  if (s[i] == u'/' && i + 1 < n && s[i + 1] == u'/') {
    while (i < n && s[i] != u'\n' && s[i] != u'\r') ++i;
    return true;
  }
  return false;
}

// Skips a comment or a literal starting at i; false when there is none.
static bool SkipCommentOrLiteral(const String& s, size_t& i) {
  // A doubled quote needs no case of its own: 'it''s' is skipped as two literals in a row. An
  // unclosed literal ends with its line, so one stray quote cannot swallow the rest of the source.
  if (s[i] != u'\'') return SkipComment(s, i);
  const size_t n = s.size();
  ++i;
  while (i < n && s[i] != u'\'' && s[i] != u'\n') ++i;
  if (i < n) ++i;
  return true;
}

static void SkipBlanksAndComments(const String& s, size_t& i) {
  // SkipComment moves i inside the condition, so the body has to test the end and the character
  // again before it steps.
  while (i < s.size() && (s[i] <= u' ' || SkipComment(s, i))) {
    if (i < s.size() && s[i] <= u' ') ++i;
  }
}

// Headings of procedures, functions, constructors, destructors and
// procedural types ("procedure Name(...)", "procedure TFoo.Bar<T>(...)",
// "= procedure(...) of object"): the text between their parentheses.
std::vector<ParamText> ExtractParamTexts(const String& s) {
  std::vector<ParamText> found;
  const size_t n = s.size();
  size_t i = 0;
  while (i < n) {
    if (SkipCommentOrLiteral(s, i)) continue;
    if (!IsIdentStart(s[i])) {
      ++i;
      continue;
    }
    const size_t start = i;
    while (i < n && IsIdentChar(s[i])) ++i;
    const StringView word(s.data() + start, i - start);
    if (!SameText(word, u"procedure") && !SameText(word, u"function") && !SameText(word, u"constructor") &&
        !SameText(word, u"destructor")) {
      continue;
    }
    // The look-ahead has its own index: when no list follows, the scan resumes right after the
    // keyword and misses nothing.
    size_t j = i;
    SkipBlanksAndComments(s, j);
    // The routine's (dotted, maybe generic) name.
    while (j < n && IsIdentStart(s[j])) {
      while (j < n && IsIdentChar(s[j])) ++j;
      if (j < n && s[j] == u'<') {
        const size_t e = s.find(u'>', j);
        if (e == String::npos) break;
        j = e + 1;
      }
      SkipBlanksAndComments(s, j);
      if (j < n && s[j] == u'.') {
        ++j;
        SkipBlanksAndComments(s, j);
      } else {
        break;
      }
    }
    if (j >= n || s[j] != u'(' || (j + 1 < n && s[j + 1] == u'*')) continue;
    // Counts nested parentheses, as in a default value; those in comments and literals are skipped
    // and do not count.
    int depth = 1;
    size_t k = j + 1;
    while (k < n && depth > 0) {
      if (SkipCommentOrLiteral(s, k)) continue;
      if (s[k] == u'(') ++depth;
      if (s[k] == u')') --depth;
      ++k;
    }
    if (depth != 0) break;
    ParamText p;
    // k stands behind the closing parenthesis. In "procedure P(a);" j is 11 and k is 14, so the
    // range is 12 to 13 and the text "a".
    p.begin = j + 1;
    p.end = k - 1;
    p.text = s.substr(p.begin, p.end - p.begin);
    found.push_back(std::move(p));
    i = k;
  }
  return found;
}

std::vector<fs::path> CorpusFiles(const fs::path& root, size_t maxFiles) {
  const std::vector<std::string> dirs = {
      "rtl/inc",
      "rtl/objpas",
      "rtl/objpas/sysutils",
      "rtl/objpas/classes",
      "rtl/unix",
      "packages/fcl-base/src",
      "packages/fcl-xml/src",
      "packages/fcl-json/src",
      "packages/fcl-passrc/src",
      "packages/fcl-db/src/base",
      "packages/fcl-image/src",
      "packages/fcl-web/src/base",
      "packages/numlib/src",
      "packages/fcl-process/src",
      "packages/rtl-objpas/src/inc",
      "packages/fcl-registry/src",
      "packages/fcl-res/src",
  };
  std::vector<fs::path> files;
  for (const std::string& d : dirs) {
    // With an error code a missing folder yields no entries instead of an exception.
    std::error_code ec;
    std::vector<fs::path> inDir;
    for (const auto& e : fs::directory_iterator(root / d, ec)) {
      const std::string ext = e.path().extension().string();
      if (!e.is_regular_file() || (ext != ".pp" && ext != ".pas" && ext != ".inc")) continue;
      if (e.file_size() > 400 * 1024) continue;  // generated tables
      inDir.push_back(e.path());
    }
    std::sort(inDir.begin(), inDir.end());
    files.insert(files.end(), inDir.begin(), inDir.end());
  }
  // Cuts from the end, so a small maxFiles favours the folders listed first.
  if (files.size() > maxFiles) files.resize(maxFiles);
  return files;
}

}  // namespace qor::test
