// Real data nobody here wrote: the Free Pascal sources.
//
// 1. Every string literal of a sample of the sources is decoded with
//    PascalStrToStr and compared with what the Free Pascal compiler itself
//    makes of the same literal (a generated program prints the character
//    codes of each literal as a UnicodeString).
// 2. ExpandLeadingTabs and CompressLeadingSpaces are compared with coreutils'
//    `expand --initial` and `unexpand --first-only` on real source lines.
//
// Both skip with a message when the sources or the tools are missing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <map>
#include <numeric>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/core/QoStrUtils.h"
#include "tests/support/TestSupport.h"

namespace qor {
namespace {

namespace fs = std::filesystem;

// Every Pascal file below the source root, sorted ordinally.
std::vector<std::string> PascalFiles(const std::string& root) {
  std::vector<std::string> all;
  std::error_code ec;
  for (fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied, ec), end; it != end;
       it.increment(ec)) {
    if (ec) break;
    if (!it->is_regular_file(ec)) continue;
    const std::string ext = it->path().extension().string();
    if (ext == ".pp" || ext == ".pas" || ext == ".inc") all.push_back(it->path().string());
  }
  std::sort(all.begin(), all.end());
  return all;
}

// A deterministic sample: every k-th file of the sorted list.
std::vector<std::string> SampleFiles(const std::string& root, size_t want) {
  const std::vector<std::string> all = PascalFiles(root);
  std::vector<std::string> sample;
  if (all.empty()) return sample;
  const size_t stride = std::max<size_t>(1, all.size() / want);
  for (size_t i = 0; i < all.size() && sample.size() < want; i += stride) sample.push_back(all[i]);
  return sample;
}

struct SampleFile {
  std::string path;
  std::string bytes;
};

// A deterministic sample for the literal test that is sure to hold the forms
// worth checking: files are visited in a fixed scattered order and taken for
// the first quota they fill, files with hexadecimal codes (#$0D), with
// non-ASCII bytes, with decimal codes (#13), and then any file.
std::vector<SampleFile> LiteralSample(const std::string& root) {
  const std::vector<std::string> all = PascalFiles(root);
  struct Quota {
    size_t want;
    bool (*fits)(const std::string&);
    size_t taken = 0;
  } quotas[] = {
      {12,
       [](const std::string& b) {
         for (size_t p = b.find("#$"); p != std::string::npos; p = b.find("#$", p + 1)) {
           if (p + 2 < b.size() && std::isxdigit(static_cast<unsigned char>(b[p + 2]))) return true;
         }
         return false;
       }},
      {10,
       [](const std::string& b) {
         return std::any_of(b.begin(), b.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
       }},
      {10,
       [](const std::string& b) {
         for (size_t p = b.find('#'); p != std::string::npos; p = b.find('#', p + 1)) {
           if (p + 1 < b.size() && b[p + 1] >= '0' && b[p + 1] <= '9') return true;
         }
         return false;
       }},
      {40, [](const std::string&) { return true; }},
  };
  std::vector<SampleFile> sample;
  const size_t n = all.size();
  if (n == 0) return sample;
  size_t step = 7919;  // a prime; coprime with n, so every file is visited once
  while (std::gcd(step, n) != 1) step += 2;
  for (size_t k = 0, read = 0; k < n && read < 2500; ++k) {
    const std::string& path = all[(k * step) % n];
    std::error_code ec;
    if (fs::file_size(path, ec) > 512 * 1024 || ec) continue;  // keeps the run short
    std::string bytes = test::ReadBytes(path);
    ++read;
    bool open = false;
    for (Quota& q : quotas) {
      if (q.taken >= q.want) continue;
      open = true;
      if (q.fits(bytes)) {
        ++q.taken;
        sample.push_back({path, std::move(bytes)});
        break;
      }
    }
    if (!open) break;
  }
  return sample;
}

bool IsIdentStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool IsIdentPart(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsHex(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }

struct Literal {
  std::string bytes;  // the literal as it stands in the file
  std::string where;  // file:line of its first occurrence
};

// A small Pascal scanner, just enough to find string literals: comments
// ({ }, (* *), //), directives and asm blocks are skipped; a literal is a run of
// quoted parts and #-character codes with nothing between them. Literals not
// closed on their line are left out (they are not literals of the program).
void ExtractLiterals(const std::string& src, const std::string& file, std::vector<Literal>& out) {
  const size_t n = src.size();
  size_t i = 0;
  int line = 1;
  bool inAsm = false;
  auto skipTo = [&](const std::string& close) {
    size_t end = src.find(close, i);
    if (end == std::string::npos) end = n;
    line +=
        static_cast<int>(std::count(src.begin() + static_cast<long>(i), src.begin() + static_cast<long>(end), '\n'));
    i = std::min(n, end + close.size());
  };
  while (i < n) {
    const char c = src[i];
    if (c == '\n') {
      ++line;
      ++i;
    } else if (c == '{') {
      skipTo("}");
    } else if (c == '(' && i + 1 < n && src[i + 1] == '*') {
      i += 2;
      skipTo("*)");
    } else if (c == '/' && i + 1 < n && src[i + 1] == '/') {
      while (i < n && src[i] != '\n') ++i;
    } else if (IsIdentStart(c)) {
      size_t start = i;
      while (i < n && IsIdentPart(src[i])) ++i;
      std::string ident = src.substr(start, i - start);
      for (char& ch : ident) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
      if (ident == "asm") inAsm = true;
      if (ident == "end") inAsm = false;
    } else if (IsDigit(c) || c == '$' || c == '&' || c == '%') {
      ++i;
      while (i < n && IsIdentPart(src[i])) ++i;
    } else if (c == '\'' || (c == '#' && i + 1 < n && (IsDigit(src[i + 1]) || src[i + 1] == '$'))) {
      const size_t start = i;
      bool closed = true;
      while (i < n && closed) {
        if (src[i] == '\'') {
          ++i;
          closed = false;
          while (i < n && src[i] != '\n' && src[i] != '\r') {
            if (src[i] == '\'') {
              if (i + 1 < n && src[i + 1] == '\'') {
                i += 2;
                continue;
              }
              ++i;
              closed = true;
              break;
            }
            ++i;
          }
        } else if (src[i] == '#' && i + 1 < n && IsDigit(src[i + 1])) {
          ++i;
          while (i < n && IsDigit(src[i])) ++i;
        } else if (src[i] == '#' && i + 2 < n && src[i + 1] == '$' && IsHex(src[i + 2])) {
          i += 2;
          while (i < n && IsHex(src[i])) ++i;
        } else {
          break;
        }
      }
      if (closed && !inAsm) out.push_back({src.substr(start, i - start), file + ":" + std::to_string(line)});
    } else {
      ++i;
    }
  }
}

// The literal's text: UTF-8 when the bytes are valid UTF-8, else Windows-1252.
String LiteralText(const std::string& bytes) {
  String u = FromUtf8(bytes);
  return ToUtf8(u) == bytes ? u : FromAnsi(bytes);
}

// Largest #-code of the literal (decimal or hexadecimal), read outside quotes.
unsigned long long LargestCode(const String& literal) {
  unsigned long long largest = 0;
  bool quoted = false;
  for (size_t i = 0; i < literal.size(); ++i) {
    if (literal[i] == u'\'') quoted = !quoted;
    if (quoted || literal[i] != u'#') continue;
    unsigned long long v = 0;
    size_t j = i + 1;
    const bool hex = j < literal.size() && literal[j] == u'$';
    if (hex) ++j;
    for (; j < literal.size(); ++j) {
      const Char d = literal[j];
      int digit = -1;
      if (d >= u'0' && d <= u'9')
        digit = d - u'0';
      else if (hex && d >= u'a' && d <= u'f')
        digit = d - u'a' + 10;
      else if (hex && d >= u'A' && d <= u'F')
        digit = d - u'A' + 10;
      if (digit < 0) break;
      v = std::min<unsigned long long>(v * (hex ? 16 : 10) + static_cast<unsigned>(digit), 1ull << 40);
    }
    largest = std::max(largest, v);
  }
  return largest;
}

struct Batch {
  bool utf8 = false;          // source code page of the generated program
  std::vector<size_t> items;  // indexes into the literal list
};

// Writes, compiles and runs one program printing the codes of each literal.
// Literals the compiler rejects are dropped (and recorded) and the program is
// compiled again. Returns fpc's output per literal index.
std::map<size_t, std::string> RunBatch(const test::TempDir& dir, int number, const Batch& batch,
                                       const std::vector<String>& texts, std::vector<size_t>& rejected,
                                       std::string& failure) {
  std::vector<size_t> items = batch.items;
  const std::string name = "lits" + std::to_string(number);
  for (int attempt = 0; attempt < 8; ++attempt) {
    std::string program;
    program += "program " + name + ";\n";
    program += batch.utf8 ? "{$mode delphi}{$codepage utf8}{$H+}\n" : "{$mode delphi}{$codepage 8859-1}{$H+}\n";
    program +=
        "procedure W(const s: UnicodeString);\nvar i: Integer;\nbegin\n  Write(Length(s));\n"
        "  for i := 1 to Length(s) do Write(' ', Ord(s[i]));\n  WriteLn;\nend;\nconst\n";
    // Line number of the first constant (one constant per line).
    const int firstLine = static_cast<int>(std::count(program.begin(), program.end(), '\n')) + 1;
    for (size_t k = 0; k < items.size(); ++k) {
      const String& text = texts[items[k]];
      std::string bytes;
      if (batch.utf8) {
        bytes = ToUtf8(text);
      } else {
        for (Char ch : text) bytes.push_back(static_cast<char>(ch));  // all <= 255 here
      }
      program += "  L" + std::to_string(k) + ": UnicodeString = " + bytes + ";\n";
    }
    program += "begin\n";
    for (size_t k = 0; k < items.size(); ++k) program += "  W(L" + std::to_string(k) + ");\n";
    program += "end.\n";
    test::WriteBytes(dir.File(name + ".pas"), program);

    std::string log;
    const int rc = test::RunProgram(
        {"fpc", "-Mdelphi", "-Se10000", "-FE" + dir.Path(), "-o" + dir.File(name), dir.File(name + ".pas")}, &log);
    if (rc == 0) {
      std::string out;
      if (test::RunProgram({dir.File(name)}, &out) != 0) {
        failure = "the generated program failed to run";
        return {};
      }
      std::map<size_t, std::string> result;
      std::istringstream lines(out);
      std::string outLine;
      for (size_t k = 0; k < items.size() && std::getline(lines, outLine); ++k) result[items[k]] = outLine;
      return result;
    }
    // Drop the constants the compiler complained about, then try again.
    std::set<size_t> bad;
    const std::string marker = name + ".pas(";
    for (size_t pos = log.find(marker); pos != std::string::npos; pos = log.find(marker, pos + 1)) {
      const int lineNo = std::atoi(log.c_str() + pos + marker.size());
      const size_t eol = log.find('\n', pos);
      const std::string message = log.substr(pos, eol == std::string::npos ? std::string::npos : eol - pos);
      if (message.find("Error") == std::string::npos && message.find("Fatal") == std::string::npos) continue;
      if (lineNo >= firstLine && lineNo < firstLine + static_cast<int>(items.size())) {
        bad.insert(static_cast<size_t>(lineNo - firstLine));
      }
    }
    if (bad.empty()) {
      failure = "fpc failed without naming a literal:\n" + log.substr(0, 2000);
      return {};
    }
    std::vector<size_t> kept;
    for (size_t k = 0; k < items.size(); ++k) {
      if (bad.count(k)) {
        rejected.push_back(items[k]);
      } else {
        kept.push_back(items[k]);
      }
    }
    items = std::move(kept);
  }
  failure = "fpc kept rejecting literals";
  return {};
}

std::string Codes(const String& s) {
  std::string r = std::to_string(s.size());
  for (Char c : s) r += " " + std::to_string(static_cast<unsigned>(c));
  return r;
}

TEST(RealSourceStrUtils, PascalLiteralsDecodeAsFpcDoes) {
  const std::string root = test::FpcSourceDir();
  if (root.empty()) QOR_SKIP_MISSING() << "Free Pascal sources not installed (package fpc-source-3.2.2)";
  std::string version;
  if (test::RunProgram({"fpc", "-iV"}, &version) != 0) QOR_SKIP_MISSING() << "fpc is not installed";

  std::vector<Literal> literals;
  std::set<std::string> seen;
  size_t total = 0;
  const auto files = LiteralSample(root);
  for (const SampleFile& file : files) {
    std::vector<Literal> found;
    ExtractLiterals(file.bytes, file.path.substr(root.size() + 1), found);
    total += found.size();
    for (auto& lit : found) {
      if (seen.insert(lit.bytes).second) literals.push_back(std::move(lit));
    }
  }
  ASSERT_GT(literals.size(), 500u) << "the sample should hold many literals";
  const size_t fromSample = literals.size();
  // The forms the unit tests decode, checked against the compiler as well.
  for (const char* extra :
       {"'It''s'#13#10'ok'", "'a'#$41", "'a'#$0D#$0A'b'", "#$ff#$FFFF'x'", "''''", "#0065'x'#9",
        "'\xC3\xA9\xE2\x82\xAC'#$20AC#233", "#$D83D#$DE00", "'\xF0\x9F\x98\x80'", "#0", "''", "'a'#128#159#160'b'"}) {
    if (seen.insert(extra).second) literals.push_back({extra, "(cases)"});
  }

  // Our side, and the batches for the compiler.
  std::vector<String> texts, decoded;
  Batch latin, utf8;
  utf8.utf8 = true;
  size_t wideCodes = 0;  // #N above 65535: the compiler makes a surrogate pair, we wrap to 16 bits
  for (size_t i = 0; i < literals.size(); ++i) {
    texts.push_back(LiteralText(literals[i].bytes));
    String text;
    ASSERT_TRUE(TryPascalStrToStr(texts[i], text)) << literals[i].where << ": " << literals[i].bytes;
    decoded.push_back(text);
    if (LargestCode(texts[i]) > 0xFFFF) {
      ++wideCodes;
      continue;
    }
    // A literal whose characters all fit in a byte is compiled as ISO-8859-1
    // source: then the compiler's 8-bit string constants (which it builds for
    // literals without wider characters) carry #128..#255 as U+0080..U+00FF,
    // the code points the codes mean. Under the UTF-8 code page it would read
    // such bytes as UTF-8 and make '?' of them.
    const bool narrow = std::all_of(texts[i].begin(), texts[i].end(), [](Char c) { return c <= 0xFF; });
    (narrow ? latin : utf8).items.push_back(i);
  }

  test::TempDir dir;
  std::vector<size_t> rejected;
  std::map<size_t, std::string> fpc;
  int number = 0;
  for (const Batch* batch : {&latin, &utf8}) {
    constexpr size_t kPerProgram = 1500;
    for (size_t from = 0; from < batch->items.size(); from += kPerProgram) {
      Batch part{batch->utf8, {}};
      part.items.assign(batch->items.begin() + static_cast<long>(from),
                        batch->items.begin() + static_cast<long>(std::min(batch->items.size(), from + kPerProgram)));
      std::string failure;
      auto result = RunBatch(dir, ++number, part, texts, rejected, failure);
      ASSERT_TRUE(failure.empty()) << failure;
      fpc.merge(result);
    }
  }

  size_t compared = 0, mismatches = 0;
  for (const auto& [index, line] : fpc) {
    ++compared;
    const std::string ours = Codes(decoded[index]);
    if (ours != line && ++mismatches <= 20) {
      ADD_FAILURE() << literals[index].where << ": " << literals[index].bytes << "\n  ours: " << ours
                    << "\n  fpc:  " << line;
    }
  }
  EXPECT_EQ(mismatches, 0u);
  EXPECT_GT(compared, 500u);
  std::string rejectedList;
  for (size_t k = 0; k < rejected.size() && k < 5; ++k)
    rejectedList += "\n  " + literals[rejected[k]].where + ": " + literals[rejected[k]].bytes;
  size_t withCodes = 0, withHex = 0;
  for (size_t i = 0; i < fromSample; ++i) {
    const Literal& lit = literals[i];
    withCodes += lit.bytes.find('#') != std::string::npos;
    withHex += lit.bytes.find("#$") != std::string::npos;
  }
  std::printf(
      "[ RealSource ] %zu files, %zu literals (%zu distinct: %zu with #-codes, %zu of them hexadecimal, "
      "%zu with characters above 255) and %zu of the unit tests' forms; compared %zu with fpc %s, %zu rejected by fpc, "
      "%zu with codes above 65535 left out%s\n",
      files.size(), total, fromSample, withCodes, withHex,
      static_cast<size_t>(
          std::count_if(utf8.items.begin(), utf8.items.end(), [fromSample](size_t i) { return i < fromSample; })),
      literals.size() - fromSample, compared, version.substr(0, version.find('\n')).c_str(), rejected.size(), wideCodes,
      rejectedList.c_str());
}

// ---- leading white space against coreutils

std::vector<std::string> SplitLines(const std::string& bytes) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < bytes.size()) {
    size_t end = bytes.find('\n', start);
    if (end == std::string::npos) end = bytes.size();
    std::string line = bytes.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    start = end + 1;
  }
  return lines;
}

// Runs a coreutils filter over the lines (through a file, one line each).
bool Filter(const test::TempDir& dir, const std::vector<std::string>& args, const std::vector<std::string>& lines,
            std::vector<std::string>& result) {
  std::string input;
  for (const auto& l : lines) input += l + "\n";
  test::WriteBytes(dir.File("lines.txt"), input);
  std::vector<std::string> argv = args;
  argv.push_back(dir.File("lines.txt"));
  std::string out;
  if (test::RunProgram(argv, &out) != 0) return false;
  result = SplitLines(out);
  return result.size() == lines.size();
}

TEST(RealSourceStrUtils, LeadingWhiteSpaceAgreesWithExpandAndUnexpand) {
  const std::string root = test::FpcSourceDir();
  if (root.empty()) QOR_SKIP_MISSING() << "Free Pascal sources not installed (package fpc-source-3.2.2)";
  std::string probe;
  if (test::RunProgram({"expand", "--version"}, &probe) != 0 ||
      test::RunProgram({"unexpand", "--version"}, &probe) != 0) {
    QOR_SKIP_MISSING() << "coreutils expand/unexpand not available";
  }

  // Lines whose leading white space holds a tab, and (for the compression)
  // lines indented by blanks only. Both tools treat only blanks and tabs as
  // leading white space, while the routines take every character up to code
  // 32; lines with other control characters there are left out.
  std::vector<std::string> lines;
  size_t withTabs = 0, blanksOnly = 0, otherWhite = 0;
  for (const std::string& file : SampleFiles(root, 400)) {
    for (std::string& line : SplitLines(test::ReadBytes(file))) {
      size_t lead = 0;
      bool tab = false, other = false;
      while (lead < line.size() && static_cast<unsigned char>(line[lead]) <= 32) {
        tab |= line[lead] == '\t';
        other |= line[lead] != '\t' && line[lead] != ' ';
        ++lead;
      }
      if (other) {
        ++otherWhite;
      } else if (tab && withTabs < 20000) {
        ++withTabs;
        lines.push_back(std::move(line));
      } else if (!tab && lead >= 2 && blanksOnly < 5000) {
        ++blanksOnly;
        lines.push_back(std::move(line));
      }
    }
  }
  ASSERT_GT(withTabs, 1000u) << "the sample should hold many tab-indented lines";

  test::TempDir dir;
  for (int width : {8, 4}) {
    const std::string w = std::to_string(width);
    std::vector<std::string> expanded, compressed;
    ASSERT_TRUE(Filter(dir, {"expand", "--initial", "-t", w}, lines, expanded));
    ASSERT_TRUE(Filter(dir, {"unexpand", "--first-only", "-t", w}, lines, compressed));
    int expandDiffs = 0, compressDiffs = 0, indentDiffs = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
      // ANSI maps every byte to one character and back, so whole lines compare
      // exactly whatever their encoding. Both tools, like the routines, copy
      // everything after the leading white space unchanged.
      const String line = FromAnsi(lines[i]);
      if (ExpandLeadingTabs(line, width) != FromAnsi(expanded[i]) && ++expandDiffs <= 10) {
        ADD_FAILURE() << "expand -t " << width << ": [" << lines[i] << "] -> [" << expanded[i] << "] ours ["
                      << ToAnsi(ExpandLeadingTabs(line, width)) << "]";
      }
      // unexpand keeps a single blank that ends right at a tab stop; in a
      // leading run that starts at column 0 that only happens for a tab width
      // of 1, so at widths 4 and 8 the results must be the same.
      if (CompressLeadingSpaces(line, width) != FromAnsi(compressed[i]) && ++compressDiffs <= 10) {
        ADD_FAILURE() << "unexpand -t " << width << ": [" << lines[i] << "] -> [" << compressed[i] << "] ours ["
                      << ToAnsi(CompressLeadingSpaces(line, width)) << "]";
      }
      const size_t blanks = expanded[i].find_first_not_of(' ');
      const int expectIndent = static_cast<int>(blanks == std::string::npos ? expanded[i].size() : blanks);
      if (IndentWidth(line, width) != expectIndent) ++indentDiffs;
    }
    EXPECT_EQ(expandDiffs, 0) << "tab width " << width;
    EXPECT_EQ(compressDiffs, 0) << "tab width " << width;
    EXPECT_EQ(indentDiffs, 0) << "tab width " << width;
  }
  std::printf(
      "[ RealSource ] %zu lines with tabs and %zu blank-indented lines compared at tab widths 8 and 4; "
      "%zu lines with other control characters in their indentation left out\n",
      withTabs, blanksOnly, otherWhite);
}

}  // namespace
}  // namespace qor
