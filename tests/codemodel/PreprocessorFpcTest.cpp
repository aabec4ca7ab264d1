// The preprocessor against the Free Pascal compiler on real conditional code.
//
// Method. For each unit of a fixed sample of the Free Pascal sources, the
// skeleton of its conditionals is taken out: only the directives IFDEF,
// IFNDEF, IF, ELSEIF, ELSE, ENDIF, IFEND, DEFINE and UNDEF, in their order and
// nesting, with a numbered marker statement "WriteLn(N);" after each of them.
// That skeleton becomes the body of a probe program, which is compiled with
// `fpc -Mdelphi` under a set of defines (-d / -u) and run: the numbers it
// prints are the markers fpc kept. The same probe text goes through our
// preprocessor with the same defined symbols, and the markers among the tokens
// it lets through must be exactly the same, in the same order. So every
// branch decision, the nesting in excluded code, DEFINE/UNDEF in active and in
// excluded branches, ELSEIF chains and Defined() expressions of real code are
// compared with the compiler's own.
//
// Both sides must start from the same defined symbols. The probe begins with
// a prologue "{$IFDEF S}WriteLn('D S');{$ENDIF}" for every symbol S the
// skeleton tests, so fpc reports the state it started from; our context is
// given exactly the symbols fpc reports. Per unit three sets of defines are
// compared: fpc's own (its Linux x86-64 target), and two where every tested
// symbol is defined or undefined by a hash of its name.
//
// Explained differences (each is avoided in the probe as described, and
// counted in the summary printed at the end):
//   1. Our context always defines MSWINDOWS, WIN32, CPU386, VER185, VER180 and
//      CONDITIONALEXPRESSIONS (version index 8) and cannot undefine them: fpc
//      gets -d for each of them that a unit tests, and an UNDEF of one of them
//      is left out of the probe.
//   2. fpc keeps some of its target symbols even under -u (CPUX86_64, CPU64,
//      FPC_HAS_TYPE_EXTENDED, FPC_HAS_FEATURE_THREADING, ...): the prologue
//      shows them defined and our context is given them too.
//   3. $IF atoms other than Defined(...), True and False mean different things
//      to the two (FPC_FULLVERSION, Declared(), SizeOf(), macros are fpc's
//      constants; our evaluator knows only CompilerVersion and the context's
//      if-expressions): such an expression is replaced by
//      defined(QOR_PROBE_NEVER) on both sides.
//   4. IFOPT tests switch defaults, which differ between the compilers: it is
//      replaced by IFDEF QOR_PROBE_NEVER.
//   5. fpc lets ENDIF close an $IF frame and IFEND close an $IFDEF frame; we
//      report "Unmatched conditional define" for these (and still close the
//      frame). The probe for fpc closes each frame with its own closer; a
//      second text with the closers as written must give our preprocessor the
//      same markers, with one error for each mismatched closer.
//   6. Include files are not followed: the skeleton holds the unit's own
//      directives only.
// Units whose skeleton we cannot reproduce are left out with the reason shown:
// Mac Pascal conditionals ($IFC ...), an ELSEIF in an IFDEF frame, a skeleton
// that does not balance as our tokenizer reads the file (fpc's nested comments).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "codemodel/lex/PascalTokenizer.h"
#include "codemodel/lex/Preprocessor.h"
#include "codemodel/lex/Tokenizers.h"
#include "foundation/core/QoStrUtils.h"
#include "platform/rtl/system/SysUtils.h"
#include "platform/rtl/text/String.h"
#include "tests/support/TestSupport.h"

namespace qor {
namespace {

namespace fs = std::filesystem;

// Units rich in conditionals, from the compiler, the run-time library and the
// packages.
const char* const kUnits[] = {
    "compiler/options.pas",
    "compiler/systems.pas",
    "compiler/globals.pas",
    "compiler/globtype.pas",
    "compiler/aasmtai.pas",
    "compiler/cgobj.pas",
    "compiler/fmodule.pas",
    "compiler/scanner.pas",
    "compiler/symdef.pas",
    "compiler/ncgutil.pas",
    "compiler/x86/aasmcpu.pas",
    "compiler/x86/cgx86.pas",
    "compiler/pp.pas",
    "rtl/objpas/math.pp",
    "rtl/objpas/typinfo.pp",
    "rtl/unix/unixcp.pp",
    "rtl/unix/sysutils.pp",
    "rtl/unix/baseunix.pp",
    "rtl/inc/heaptrc.pp",
    "packages/fcl-passrc/src/pscanner.pp",
    "packages/fcl-passrc/src/pasresolver.pp",
    "packages/fcl-json/src/fpjson.pp",
    "packages/regexpr/src/regexpr.pas",
    "packages/rtl-objpas/src/inc/fmtbcd.pp",
    "packages/rtl-objpas/src/inc/variants.pp",
    "packages/sdl/src/sdl.pas",
    "packages/winunits-base/src/comobj.pp",
    "packages/rtl-extra/src/unix/ipc.pp",
    "packages/fpmkunit/src/fpmkunit.pp",
    "packages/libffi/src/ffi.pp",
    "packages/gdbint/src/gdbint.pp",
};

constexpr const char* kNever = "QOR_PROBE_NEVER";

struct Summary {
  int replacedIf = 0;               // difference 3
  int replacedIfopt = 0;            // difference 4
  int droppedUndef = 0;             // difference 1
  int mismatchedClosers = 0;        // difference 5
  std::set<std::string> keptByFpc;  // difference 2
};

std::string Upper(std::string s) {
  for (char& c : s) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return s;
}

// The text between a directive's delimiters.
String DirectiveBody(const String& text) {
  StringView body(text);
  StripDirectiveDelimiters(text, body);
  return String(body);
}

struct Token {
  TTokenKind kind;
  std::string text;
};

std::vector<Token> Tokens(StringView text) {
  TPascalTokenizer t(text);
  t.SetNumberMode(true);
  t.SetTolerateInvalid(true);
  t.SetSkipKinds({TTokenKind::Comment});
  std::vector<Token> r;
  while (t.NextToken() != TTokenKind::End) r.push_back({t.TokenKind(), ToUtf8(t.TokenText())});
  return r;
}

// Checks that an expression is built only of Defined(name), True, False,
// NOT, AND, OR and parentheses, and collects the names it tests.
class ExpressionCheck {
 public:
  ExpressionCheck(const std::vector<Token>& tokens, std::set<std::string>& names) : t_(tokens), names_(names) {}
  bool Valid() {
    std::set<std::string> found;
    found_ = &found;
    const bool ok = Or() && i_ == t_.size();
    if (ok) names_.insert(found.begin(), found.end());
    return ok;
  }

 private:
  bool Word(const char* w) const {
    return i_ < t_.size() && t_[i_].kind == TTokenKind::Identifier && Upper(t_[i_].text) == w;
  }
  bool Sym(const char* s) const { return i_ < t_.size() && t_[i_].kind == TTokenKind::Symbol && t_[i_].text == s; }
  bool Or() {
    if (!And()) return false;
    while (Word("OR")) {
      ++i_;
      if (!And()) return false;
    }
    return true;
  }
  bool And() {
    if (!Factor()) return false;
    while (Word("AND")) {
      ++i_;
      if (!Factor()) return false;
    }
    return true;
  }
  bool Factor() {
    if (++depth_ > 50) return false;
    if (Word("NOT")) {
      ++i_;
      return Factor();
    }
    if (Sym("(")) {
      ++i_;
      if (!Or() || !Sym(")")) return false;
      ++i_;
      return true;
    }
    if (Word("TRUE") || Word("FALSE")) {
      ++i_;
      return true;
    }
    if (Word("DEFINED")) {
      ++i_;
      if (!Sym("(")) return false;
      ++i_;
      if (i_ >= t_.size() || t_[i_].kind != TTokenKind::Identifier) return false;
      found_->insert(Upper(t_[i_].text));
      ++i_;
      if (!Sym(")")) return false;
      ++i_;
      return true;
    }
    return false;
  }

  const std::vector<Token>& t_;
  std::set<std::string>& names_;
  std::set<std::string>* found_ = nullptr;
  std::size_t i_ = 0;
  int depth_ = 0;
};

struct Probe {
  std::string unit;
  std::string skipReason;  // "" when the probe is usable
  std::string body;        // the skeleton with fpc's closers normalised
  std::string asWritten;   // the skeleton with the closers as the unit has them
  int mismatchedClosers = 0;
  int markers = 0;
  std::set<std::string> symbols;  // the upper-case names the skeleton tests
};

// Builds the probe of one unit's text.
Probe MakeProbe(const std::string& unit, StringView source, Summary& summary) {
  Probe p;
  p.unit = unit;
  TCompilerContext implicit;
  TPascalTokenizer t(source);
  t.SetNumberMode(true);
  t.SetTolerateInvalid(true);
  enum class Frame { IfDef, If };
  std::vector<Frame> frames;
  int marker = 0;
  auto emit = [&](const std::string& normalised, const std::string& written) {
    ++marker;
    p.body += normalised + "\nWriteLn(" + std::to_string(marker) + ");\n";
    p.asWritten += written + "\nWriteLn(" + std::to_string(marker) + ");\n";
  };
  auto expression = [&](const std::vector<Token>& rest, std::size_t from, StringView bodyText) {
    std::vector<Token> e(rest.begin() + static_cast<std::ptrdiff_t>(from), rest.end());
    if (ExpressionCheck(e, p.symbols).Valid()) {
      // The expression's own text after the keyword, on one line.
      String text = Trim(bodyText);
      std::size_t k = 0;
      while (k < text.size() && IsIdentChar(text[k])) ++k;
      std::string s = ToUtf8(Trim(StringView(text).substr(k)));
      for (char& c : s) {
        if (c == '\r' || c == '\n' || c == '\t') c = ' ';
      }
      return s;
    }
    ++summary.replacedIf;
    p.symbols.insert(kNever);
    return std::string("defined(") + kNever + ")";
  };
  while (t.NextToken() != TTokenKind::End) {
    if (t.TokenKind() != TTokenKind::Directive) continue;
    const String bodyText = DirectiveBody(t.TokenText());
    const std::vector<Token> words = Tokens(bodyText);
    if (words.empty() || words[0].kind != TTokenKind::Identifier) continue;
    const std::string word = Upper(words[0].text);
    const bool hasName = words.size() > 1 && words[1].kind == TTokenKind::Identifier;
    const std::string name = hasName ? Upper(words[1].text) : std::string();
    if (word == "IFC" || word == "ELIFC" || word == "ELSEC" || word == "ENDC" || word == "SETC") {
      p.skipReason = "Mac Pascal conditionals";
      return p;
    }
    if (word == "IFDEF" || word == "IFNDEF") {
      if (!hasName) {
        p.skipReason = "an " + word + " without a name";
        return p;
      }
      p.symbols.insert(name);
      frames.push_back(Frame::IfDef);
      emit("{$" + word + " " + name + "}", "{$" + word + " " + name + "}");
    } else if (word == "IFOPT") {
      ++summary.replacedIfopt;
      p.symbols.insert(kNever);
      frames.push_back(Frame::IfDef);
      emit(std::string("{$IFDEF ") + kNever + "}", std::string("{$IFDEF ") + kNever + "}");
    } else if (word == "IF") {
      frames.push_back(Frame::If);
      const std::string e = "{$IF " + expression(words, 1, bodyText) + "}";
      emit(e, e);
    } else if (word == "ELSEIF") {
      if (frames.empty() || frames.back() != Frame::If) {
        p.skipReason = "an ELSEIF in an IFDEF frame";
        return p;
      }
      const std::string e = "{$ELSEIF " + expression(words, 1, bodyText) + "}";
      emit(e, e);
    } else if (word == "ELSE") {
      if (frames.empty()) {
        p.skipReason = "an unbalanced skeleton";
        return p;
      }
      emit("{$ELSE}", "{$ELSE}");
    } else if (word == "ENDIF" || word == "IFEND") {
      if (frames.empty()) {
        p.skipReason = "an unbalanced skeleton";
        return p;
      }
      const bool own = (frames.back() == Frame::If) == (word == "IFEND");
      if (!own) ++p.mismatchedClosers;
      emit(frames.back() == Frame::If ? "{$IFEND}" : "{$ENDIF}", "{$" + word + "}");
      frames.pop_back();
    } else if (word == "DEFINE" || word == "UNDEF") {
      if (!hasName) continue;
      if (word == "UNDEF" && implicit.IsDefined(FromUtf8(name))) {
        ++summary.droppedUndef;
        continue;
      }
      emit("{$" + word + " " + name + "}", "{$" + word + " " + name + "}");
    }
  }
  if (!frames.empty()) {
    p.skipReason = "an unbalanced skeleton";
    return p;
  }
  p.markers = marker;
  return p;
}

std::string ProgramText(const Probe& p, const std::string& body) {
  std::string s = "program probe;\nbegin\n";
  for (const std::string& sym : p.symbols) s += "{$IFDEF " + sym + "}WriteLn('D " + sym + "');{$ENDIF}\n";
  s += "WriteLn(0);\n";
  s += body;
  s += "end.\n";
  return s;
}

std::uint32_t Hash(const std::string& s, std::uint32_t seed) {
  std::uint32_t h = 2166136261u ^ (seed * 16777619u);
  for (unsigned char c : s) {
    h ^= c;
    h *= 16777619u;
  }
  return h ^ (h >> 15);
}

struct FpcRun {
  bool ok = false;
  std::string output;  // compiler messages when it failed
  std::set<std::string> defined;
  std::vector<int> markers;
};

FpcRun CompileAndRun(const std::string& programText, const std::vector<std::string>& flags, const test::TempDir& dir,
                     int index) {
  FpcRun r;
  const std::string src = dir.File("probe" + std::to_string(index) + ".pas");
  const std::string exe = dir.File("probe" + std::to_string(index));
  test::WriteBytes(src, programText);
  std::vector<std::string> argv = {"fpc", "-Mdelphi", "-FE" + dir.Path(), "-o" + exe};
  argv.insert(argv.end(), flags.begin(), flags.end());
  argv.push_back(src);
  std::string out;
  if (test::RunProgram(argv, &out) != 0) {
    r.output = out;
    return r;
  }
  if (test::RunProgram({exe}, &out) != 0) {
    r.output = "the probe did not run";
    return r;
  }
  std::istringstream lines(out);
  std::string line;
  while (std::getline(lines, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.rfind("D ", 0) == 0) {
      r.defined.insert(line.substr(2));
    } else if (!line.empty()) {
      r.markers.push_back(std::stoi(line));
    }
  }
  r.ok = true;
  return r;
}

struct OurRun {
  std::vector<int> markers;
  std::vector<std::string> errors;
};

OurRun Preprocess(const std::string& programText, const std::set<std::string>& defined) {
  TPascalPreprocessor pre(FromUtf8(programText));
  for (const std::string& s : defined) pre.Context().SetDefined(FromUtf8(s), true);
  OurRun r;
  pre.OnError = [&](const String& m) { r.errors.push_back(ToUtf8(m)); };
  // The markers: WriteLn ( number
  int state = 0;
  while (pre.NextToken() != TTokenKind::End) {
    const TTokenKind k = pre.TokenKind();
    if (state == 0 && k == TTokenKind::Identifier && SameText(pre.TokenText(), u"WriteLn")) {
      state = 1;
    } else if (state == 1 && pre.TokenText() == u"(") {
      state = 2;
    } else {
      if (state == 2 && k == TTokenKind::Number) r.markers.push_back(StrToInt(pre.TokenText()));
      state = 0;
    }
  }
  return r;
}

bool FpcAvailable() {
  std::string out;
  return test::RunProgram({"fpc", "-iV"}, &out) == 0;
}

TEST(PreprocessorFpcTest, BranchesMatchFpc) {
  const std::string root = test::FpcSourceDir();
  if (root.empty()) QOR_SKIP_MISSING() << "Free Pascal sources not installed (package fpc-source-3.2.2)";
  if (!FpcAvailable()) QOR_SKIP_MISSING() << "fpc is not on PATH";
  const auto started = std::chrono::steady_clock::now();

  Summary summary;
  TCompilerContext implicit;
  test::TempDir dir;
  int compared = 0;
  int runs = 0;
  int markers = 0;
  std::vector<std::string> skipped;
  for (const char* unit : kUnits) {
    const fs::path path = fs::path(root) / unit;
    if (!fs::is_regular_file(path)) {
      skipped.push_back(std::string(unit) + ": not installed");
      continue;
    }
    const Probe probe = MakeProbe(unit, FromUtf8(test::ReadBytes(path.string())), summary);
    if (!probe.skipReason.empty()) {
      skipped.push_back(std::string(unit) + ": " + probe.skipReason);
      continue;
    }
    SCOPED_TRACE(unit);
    const std::string text = ProgramText(probe, probe.body);
    const std::string asWritten = ProgramText(probe, probe.asWritten);
    for (std::uint32_t config = 0; config < 3; ++config) {
      SCOPED_TRACE("defines " + std::to_string(config));
      std::vector<std::string> flags;
      for (const std::string& sym : probe.symbols) {
        if (implicit.IsDefined(FromUtf8(sym))) {
          flags.push_back("-d" + sym);  // difference 1
        } else if (config > 0 && sym != kNever) {
          flags.push_back(((Hash(sym, config) & 1) != 0 ? "-d" : "-u") + sym);
        }
      }
      const FpcRun fpc = CompileAndRun(text, flags, dir, ++runs);
      ASSERT_TRUE(fpc.ok) << fpc.output;
      for (const std::string& sym : probe.symbols) {
        if (implicit.IsDefined(FromUtf8(sym))) {
          EXPECT_TRUE(fpc.defined.count(sym)) << sym << " given with -d but not defined in fpc";
        }
        if (config > 0 && fpc.defined.count(sym) && (Hash(sym, config) & 1) == 0 &&
            !implicit.IsDefined(FromUtf8(sym))) {
          summary.keptByFpc.insert(sym);  // difference 2
        }
      }
      const OurRun ours = Preprocess(text, fpc.defined);
      EXPECT_EQ(ours.markers, fpc.markers);
      EXPECT_TRUE(ours.errors.empty()) << ours.errors.front();
      // The closers as written: the same markers, one error per mismatch.
      const OurRun written = Preprocess(asWritten, fpc.defined);
      EXPECT_EQ(written.markers, fpc.markers);
      EXPECT_EQ(static_cast<int>(written.errors.size()), probe.mismatchedClosers);
      for (const std::string& e : written.errors)
        EXPECT_EQ(e.rfind("Unmatched conditional define at line ", 0), 0u) << e;
      markers += static_cast<int>(fpc.markers.size());
    }
    summary.mismatchedClosers += probe.mismatchedClosers;
    ++compared;
  }

  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  std::cout << "[ fpc      ] " << compared << " units, " << runs << " probes compiled, " << markers
            << " markers kept by fpc, " << seconds << " s\n"
            << "[ fpc      ] explained differences: " << summary.droppedUndef
            << " UNDEFs of implicit symbols left out, " << summary.replacedIf << " $IF expressions and "
            << summary.replacedIfopt << " IFOPTs replaced, " << summary.mismatchedClosers << " mismatched closers, "
            << summary.keptByFpc.size() << " symbols fpc keeps under -u:";
  for (const std::string& s : summary.keptByFpc) std::cout << ' ' << s;
  std::cout << "\n";
  for (const std::string& s : skipped) std::cout << "[ fpc      ] left out " << s << "\n";
  // The sample must really have been compared.
  EXPECT_GE(compared, 15);
}

}  // namespace
}  // namespace qor
