// The selection the corpus tests, qor-dump and the parse benchmark share.
#include <gtest/gtest.h>

#include "corpus/PascalCorpus.h"

namespace qor {
namespace {

TEST(PascalCorpusSelection, LanguageModeByNameIgnoringCase) {
  TDelphiLanguageMode mode = dlmDelphi7Win32;
  EXPECT_TRUE(DelphiLanguageModeFromName(u"DLMDELPHIDOTNET2", mode));
  EXPECT_EQ(mode, dlmDelphiDotNet2);
  EXPECT_TRUE(DelphiLanguageModeFromName(u"dlmDelphi7Win32", mode));
  EXPECT_EQ(mode, dlmDelphi7Win32);
  for (StringView unknown : {u"", u"Delphi7", u"dlmDelphi7Win32 "}) {
    EXPECT_FALSE(DelphiLanguageModeFromName(unknown, mode));
    EXPECT_EQ(mode, dlmDelphi7Win32);  // unchanged
  }
}

TEST(PascalCorpusSelection, ModuleKindAndDelphiModeOfATextAndItsLines) {
  struct Case {
    StringView text;
    TModuleType kind;
    bool delphiMode;
    size_t lines;
  } cases[] = {
      {u"unit A;", mtUnit, false, 1},
      {u"{ header }\r\n{$mode delphi}\r\nUNIT A;\r\n", mtUnit, true, 3},
      {u"{$MODE   DelphiUnicode} program P;\rbegin end.", mtProgram, true, 2},
      {u"(*$mode delphi*) program P;", mtProgram, false, 1},        // only the brace form counts
      {u"// {$mode delphi}\nlibrary L;\n\n", mtLibrary, false, 3},  // in a comment: not the mode
      {u"(* {$mode delphi} *)\npackage P;", mtPackage, false, 2},
      {u"{$mode objfpc}{$H+}\nunit A;", mtUnit, false, 2},
      {u"{$modedelphi}\nunit A;", mtUnit, false, 2},         // the words need a blank between them
      {u"procedure P;\n{$mode delphi}\n", mtNone, true, 2},  // an include file
      {u"", mtNone, false, 0},
  };
  for (const Case& c : cases) {
    const std::string what = ToUtf8(c.text);
    EXPECT_EQ(ModuleKindOfText(c.text), c.kind) << what;
    EXPECT_EQ(IsDelphiModeText(c.text), c.delphiMode) << what;
    EXPECT_EQ(CountLines(c.text), c.lines) << what;
  }
}

}  // namespace
}  // namespace qor
