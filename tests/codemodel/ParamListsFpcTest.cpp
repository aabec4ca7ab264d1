// Real code: the parameter lists of routine headings in the Free Pascal
// sources parse, render and parse again to the same list (constref
// parameters among them); a list that holds compiler directives refuses to be
// reformatted; the renderings compile with fpc in place of the original
// lists of real units (the refused ones keep their text) and inside generated
// routine headings. Skips where the sources or fpc are missing.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "codemodel/lex/ParamLists.h"
#include "foundation/text/TextFiles.h"
#include "platform/rtl/system/SysUtils.h"
#include "tests/support/PascalHeadings.h"
#include "tests/support/TestSupport.h"

namespace qor {
namespace {

namespace fs = std::filesystem;
using test::CorpusFiles;
using test::ExtractParamTexts;
using test::IsIdentChar;
using test::ParamText;

constexpr TSourceLanguageKind kPascal = TSourceLanguageKind::lanPascal;

// The word stands in the text as a whole word, ignoring case.
bool HasWord(const String& text, StringView word) {
  const String lower = LowerCase(text);
  for (size_t p = lower.find(word); p != String::npos; p = lower.find(word, p + 1)) {
    const bool before = p == 0 || !IsIdentChar(lower[p - 1]);
    const bool after = p + word.size() >= lower.size() || !IsIdentChar(lower[p + word.size()]);
    if (before && after) return true;
  }
  return false;
}

bool HasDirectiveText(const String& text) {
  return text.find(u"{$") != String::npos || text.find(u"(*$") != String::npos;
}

// The list's rendering, or its text unchanged when it refuses to be
// reformatted (as every operation that rewrites a list does).
String RenderedOrKept(const String& text, bool& refused) {
  const auto list = ParseParamList(text, kPascal);
  refused = false;
  try {
    list->CheckCanReformat();
  } catch (const EParamListError&) {
    refused = true;
    return text;
  }
  return list->GetPascalText();
}

std::string Describe(const TParamList& list) {
  std::string s;
  for (int i = 0; i < list.Count(); ++i) {
    const TParam& p = *list.GetParam(i);
    if (i > 0) s += " | ";
    s += std::to_string(static_cast<int>(p.Modifier())) + " " + ToUtf8(p.Name()) + ":" + ToUtf8(p.TypeName());
    if (p.HasDefault()) s += "=" + ToUtf8(p.DefaultValue());
  }
  return s;
}

// The same parameters by Pascal's rules: equal modifiers, names and
// defaults, types equal token by token ignoring case (a rendered group
// takes the type text of its first parameter), keys equal ignoring case.
bool SameList(const TParamList& a, const TParamList& b) {
  if (a.Count() != b.Count()) return false;
  for (int i = 0; i < a.Count(); ++i) {
    const TParam& p = *a.GetParam(i);
    const TParam& q = *b.GetParam(i);
    if (p.Modifier() != q.Modifier() || p.Name() != q.Name() || p.DefaultValue() != q.DefaultValue() ||
        !SameTokens(p.TypeName(), q.TypeName(), kPascal)) {
      return false;
    }
  }
  return AnsiSameText(a.GetSignature(), b.GetSignature()) &&
         AnsiSameText(a.GetSignatureWithDefaults(), b.GetSignatureWithDefaults());
}

// FPC 3.2.2 reads "&" escapes as the Delphi modes after Delphi 7 do.
class AmpersandScope {
 public:
  AmpersandScope() : saved_(PascalAmpersandEscapes.load()) { PascalAmpersandEscapes = true; }
  ~AmpersandScope() { PascalAmpersandEscapes = saved_; }
  AmpersandScope(const AmpersandScope&) = delete;
  AmpersandScope& operator=(const AmpersandScope&) = delete;

 private:
  bool saved_;
};

// ---- round trip over the corpus -----------------------------------------------------------

TEST(ParamListsFpcTest, RealParameterListsSurviveRenderingAndParsingAgain) {
  const std::string root = test::FpcSourceDir();
  if (root.empty())
    QOR_SKIP_MISSING() << "Free Pascal sources not found (package fpc-source-3.2.2, or set QOR_FPC_SOURCE)";
  const AmpersandScope ampersands;
  const auto started = std::chrono::steady_clock::now();
  const std::vector<fs::path> files = CorpusFiles(root, 400);
  ASSERT_GE(files.size(), 200u) << "the corpus folders are incomplete";

  int lists = 0, multiLine = 0, params = 0, defaults = 0, withConstRef = 0, withDirectives = 0, failures = 0;
  for (const fs::path& file : files) {
    const String source = LoadTextFile(FromUtf8(file.string()));
    for (const ParamText& p : ExtractParamTexts(source)) {
      ++lists;
      if (p.text.find_first_of(u"\r\n") != String::npos) ++multiLine;
      const std::string where = file.string() + ": (" + ToUtf8(p.text) + ")";
      try {
        const auto first = ParseParamList(p.text, kPascal);
        // Every branch is read; the list knows it holds directives and
        // refuses to be reformatted.
        EXPECT_EQ(first->HasDirectives(), HasDirectiveText(p.text)) << where;
        if (first->HasDirectives()) {
          ++withDirectives;
          EXPECT_THROW(first->CheckCanReformat(), EParamListError) << where;
          continue;
        }
        if (HasWord(p.text, u"constref")) {
          ++withConstRef;
          bool modifier = false;
          for (int i = 0; i < first->Count(); ++i) modifier = modifier || first->GetParam(i)->Modifier() == pmConstRef;
          EXPECT_TRUE(modifier) << where << ": no constref parameter";
        }
        const String rendered = first->GetPascalText();
        const auto second = ParseParamList(rendered, kPascal);
        params += first->Count();
        defaults += first->Count() - first->FirstDefaultIndex();
        if (!SameList(*first, *second)) {
          if (++failures <= 20) {
            ADD_FAILURE() << where << "\n  first:  " << Describe(*first) << "\n  second: " << Describe(*second);
          }
        }
        // The rendering is one line and renders to itself.
        EXPECT_EQ(rendered.find_first_of(u"\r\n"), String::npos) << where;
        EXPECT_EQ(ToUtf8(second->GetPascalText()), ToUtf8(rendered)) << where;
      } catch (const Exception& e) {
        if (++failures <= 20) ADD_FAILURE() << where << "\n  " << e.ClassName() << ": " << ToUtf8(e.Message());
      }
    }
  }
  EXPECT_EQ(failures, 0);
  EXPECT_GE(lists, 5000);
  EXPECT_GE(multiLine, 100);
  EXPECT_GE(withConstRef, 10);
  EXPECT_GE(withDirectives, 20);
  const auto ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started).count();
  std::cout << "[ params ] " << files.size() << " files, " << lists << " lists (" << multiLine << " on several lines), "
            << params << " parameters, " << defaults << " with defaults; " << withConstRef << " lists with constref, "
            << withDirectives << " with compiler directives (not reformatted); " << ms << " ms\n";
}

// ---- compiling renderings -------------------------------------------------------------------

// Every parameter list of a unit replaced by the rendering of its parse
// (kept where the list refuses to be reformatted).
String RenderAllLists(const String& source, int& replaced, int& changed, int& kept) {
  String out;
  size_t at = 0;
  for (const ParamText& p : ExtractParamTexts(source)) {
    bool refused = false;
    const String rendered = RenderedOrKept(p.text, refused);
    out.append(source, at, p.begin - at);
    out += rendered;
    at = p.end;
    ++replaced;
    if (refused) ++kept;
    if (rendered != p.text) ++changed;
  }
  out.append(source, at, String::npos);
  return out;
}

TEST(ParamListsFpcTest, RenderedListsCompileInPlaceOfTheOriginals) {
  const std::string root = test::FpcSourceDir();
  if (root.empty())
    QOR_SKIP_MISSING() << "Free Pascal sources not found (package fpc-source-3.2.2, or set QOR_FPC_SOURCE)";
  if (test::FindProgram("fpc").empty()) QOR_SKIP_MISSING() << "fpc not found (package fpc)";

  // Units that compile on their own, with many headings: grouped names,
  // defaults, untyped and open-array parameters, headings over several
  // lines, a parameter called "out", constref parameters (xmltextreader),
  // conditional parts in lists (fpjson).
  const std::vector<std::string> units = {
      "packages/fcl-base/src/avl_tree.pp", "packages/fcl-base/src/inifiles.pp",     "packages/fcl-json/src/fpjson.pp",
      "packages/numlib/src/iom.pas",       "packages/fcl-xml/src/xmltextreader.pp",
  };
  const AmpersandScope ampersands;
  int changedInAll = 0;
  for (const std::string& relative : units) {
    SCOPED_TRACE(relative);
    const fs::path source = fs::path(root) / relative;
    if (!fs::exists(source)) {
      ADD_FAILURE() << relative << ": missing from the sources";
      continue;
    }
    // The unit's own folder for its include files and the units it uses.
    const std::string unitDir = source.parent_path().string();
    const std::vector<std::string> searchArgs = {"-Fi" + unitDir, "-Fu" + unitDir};
    test::TempDir dir;
    std::string out;
    fs::create_directories(dir.File("orig"));
    if (test::CompileWithFpc(dir.File("orig"), source.string(), searchArgs, &out) != 0) {
      ADD_FAILURE() << relative << ": the original does not compile alone:\n" << out;
      continue;
    }
    int replaced = 0, changed = 0, kept = 0;
    const String rewritten = RenderAllLists(LoadTextFile(FromUtf8(source.string())), replaced, changed, kept);
    EXPECT_GT(replaced, 10);
    changedInAll += changed;
    fs::create_directories(dir.File("conv"));
    const std::string path = dir.File("conv/" + source.filename().string());
    SaveTextFile(FromUtf8(path), rewritten, teAnsi);
    if (test::CompileWithFpc(dir.File("conv"), path, searchArgs, &out) != 0) {
      ADD_FAILURE() << relative << ": the unit with rendered lists does not compile:\n" << out;
      continue;
    }
    std::cout << "[ params ] " << relative << ": " << replaced << " lists rendered, " << changed << " changed, " << kept
              << " kept (compiler directives)\n";
  }
  EXPECT_GT(changedInAll, 100);
}

TEST(ParamListsFpcTest, RenderedListsCompileInGeneratedHeadings) {
  if (test::FindProgram("fpc").empty()) QOR_SKIP_MISSING() << "fpc not found (package fpc)";
  // Texts as users type them (blank-separated names, modifiers in capitals,
  // lines, comments) and as the sources have them.
  const std::vector<const char*> texts = {
      "",
      "a, b: Integer",
      "a b  c: Integer; VAR d: string; Const e",
      "const a, b: Integer; var c; d: string = 'x;y'",
      "a: Integer = 1; b: Integer = 2",
      "a: Integer; b: integer; c: Integer = -1",
      "var out: Text; out Res: Integer",
      "const Args: array of const; s: ShortString = 'a''b'",
      "var Buf; Count: LongInt; out Done: Boolean",
      "p: Pointer = nil; s: TCharSet = ['a', ';']; f: TFoo = nil",
      "a: Integer; // the first\n  b: Byte = 3; { the second }\r\n  var c",
      "a:\n  array of\n  Double",
      "e: TColor = clRed; d: Double = 1.5e3; c: Char = #13",
      "const S: string = '// not a comment'",
  };
  String unitText =
      u"unit gen_params;\r\ninterface\r\n"
      u"type\r\n  TFoo = class end;\r\n  TCharSet = set of Char;\r\n  TColor = (clRed, clGreen);\r\n"
      u"const\r\n  DefaultSize = 3;\r\n";
  String implementation = u"implementation\r\n";
  for (size_t i = 0; i < texts.size(); ++i) {
    SCOPED_TRACE(texts[i]);
    const String rendered = ParseParamList(FromUtf8(texts[i]), kPascal)->GetPascalText();
    const String name = u"P" + IntToStr(static_cast<long long>(i));
    const String heading = u"procedure " + name + (rendered.empty() ? String() : u"(" + rendered + u")") + u";";
    unitText += heading + u"\r\n";
    implementation += heading + u"\r\nbegin\r\nend;\r\n\r\n";
  }
  unitText += implementation + u"end.\r\n";

  test::TempDir dir;
  const std::string path = dir.File("gen_params.pas");
  SaveTextFile(FromUtf8(path), unitText, teAnsi);
  std::string out;
  EXPECT_EQ(test::CompileWithFpc(dir.Path(), path, {}, &out), 0) << out << "\n" << ToUtf8(unitText);
}

}  // namespace
}  // namespace qor
