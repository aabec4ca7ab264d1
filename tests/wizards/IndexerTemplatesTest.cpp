// The indexer implementation templates: the marker lines at the top of a
// template file, the files of each language in the templates folder, the
// files left out and the lines ignored, and a template's copy.
#include "wizards/templates/IndexerTemplates.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "codemodel/language/SourceLanguage.h"
#include "foundation/stores/ProductFolders.h"
#include "platform/rtl/system/SysUtils.h"
#include "tests/support/TestSupport.h"

namespace qor {
namespace {

std::string U8(StringView s) { return ToUtf8(s); }

String Fixtures() { return FromUtf8(test::DataDir() + "/indexers"); }

class IndexerTemplatesTest : public ::testing::Test {
 protected:
  IndexerTemplatesTest() { InitSourceLanguages(); }
  ~IndexerTemplatesTest() override { DoneSourceLanguages(); }

  // A template of the given text, parsed as language.
  TIndexerTemplate Parse(const std::string& text, TSourceLanguageKind language = TSourceLanguageKind::lanPascal) {
    const std::string path = dir_.File(language == TSourceLanguageKind::lanCSharp ? "t.cs" : "t.pas");
    test::WriteBytes(path, text);
    TIndexerTemplate result;
    EXPECT_TRUE(ParseIndexerTemplate(FromUtf8(path), language, result, &problems_));
    return result;
  }

  test::HomeScope home_;
  test::TempDir dir_;
  std::vector<String> problems_;
};

TEST_F(IndexerTemplatesTest, TheMarkerLinesAtTheTopGiveTheParts) {
  const struct {
    const char* text;
    const char* getter;
    const char* description;
  } cases[] = {
      {"//Qo#:getter=Result := FItems[Index];\nprivate\n  FItems: TList;\n", "Result := FItems[Index];", ""},
      // After the first declaration keyword: ignored.
      {"private\n//Qo#:getter=Result := 0;\n", "", ""},
      // A blank between the opener and the marker: an ordinary comment.
      {"// Qo#:getter=Result := 0;\nprivate\n", "", ""},
      // Marker and key in other case.
      {"//qo#:GETTER=Result := 1;\n//QO#:Description=Mixed\n", "Result := 1;", "Mixed"},
      // "\N" between two statements: two lines; "\L" dropped, "\\" one backslash.
      {"//Qo#:getter=A := 1;\\NB := 2;\\L\n", "A := 1;\r\nB := 2;", ""},
      {"//Qo#:getter=S := '\\\\';\n", "S := '\\';", ""},
      // Keys and values are not trimmed; the description is not unescaped.
      {"//Qo#:description= Two\\Nwords \n//Qo#:getter =X;\n", "", " Two\\Nwords "},
      // A later line for the key replaces the earlier one.
      {"//Qo#:getter=First;\n//Qo#:getter=Second;\n", "Second;", ""},
      // The value runs to the end of its line only (CR LF line ends too).
      {"//Qo#:getter=Result := 2;\r\n//Qo#:description=Crlf\r\n", "Result := 2;", "Crlf"},
      // A block comment above the marker lines is still a comment.
      {"{ list }\n(* of items *)\n//Qo#:getter=Result := 3;\n", "Result := 3;", ""},
      // A compiler directive ends the scan.
      {"{$mode delphi}\n//Qo#:getter=Result := 4;\n", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const TIndexerTemplate t = Parse(c.text);
    EXPECT_EQ(U8(t.GetterCode), c.getter);
    EXPECT_EQ(U8(t.Description), c.description);
    EXPECT_EQ(t.HasGetterCode(), std::string(c.getter) != "");
    EXPECT_FALSE(t.Unassigned());
  }
  // C#: the same markers before the first declaration.
  const TIndexerTemplate cs = Parse("//Qo#:setter=items[index] = value;\n/* note */\npublic int x;\n//Qo#:dtor=no\n",
                                    TSourceLanguageKind::lanCSharp);
  EXPECT_EQ(U8(cs.SetterCode), "items[index] = value;");
  EXPECT_FALSE(cs.HasDtorCode());
}

TEST_F(IndexerTemplatesTest, TheStoreListsTheFilesOfItsLanguage) {
  const TIndexerTemplateStore pascal(TSourceLanguageKind::lanPascal, Fixtures());
  ASSERT_EQ(pascal.Count(), 2);
  const TIndexerTemplate& list = pascal.Items(0);
  EXPECT_EQ(U8(list.Description), "List of objects");
  EXPECT_EQ(U8(list.GetterCode), "Result := FItems[Index];");
  EXPECT_EQ(U8(list.SetterCode), "FItems[Index] := Value;");
  EXPECT_EQ(U8(list.CtorCode), "FItems := TList.Create;");
  EXPECT_EQ(U8(list.DtorCode), "FItems.Free;");
  EXPECT_EQ(U8(list.FileName), U8(Fixtures()) + "/ListIndexer.pas");
  const TIndexerTemplate& lookup = pascal.Items(1);
  EXPECT_EQ(U8(lookup.Description), "Read-only lookup");
  EXPECT_EQ(U8(lookup.GetterCode), "if Index < 0 then\r\n  Result := nil\r\nelse\r\n  Result := FLookup[Index];");
  EXPECT_FALSE(lookup.HasSetterCode());
  EXPECT_FALSE(lookup.HasCtorCode());
  EXPECT_FALSE(lookup.HasDtorCode());
  // The lines a template author gets told about, with their line.
  const String file = Fixtures() + u"/ReadOnlyIndexer.pas";
  EXPECT_EQ(pascal.Problems(), (std::vector<String>{file + u"(5): the template key \"notes\" is unknown and ignored",
                                                    file + u"(6): a template line without \"=\" is ignored"}));

  // C#: ".cs" in any case; the subfolder is not searched.
  const TIndexerTemplateStore csharp(TSourceLanguageKind::lanCSharp, Fixtures());
  ASSERT_EQ(csharp.Count(), 2);
  EXPECT_EQ(U8(csharp.Items(0).Description), "List of objects");
  EXPECT_FALSE(csharp.Items(0).HasDtorCode());
  EXPECT_EQ(U8(csharp.Items(1).Description), "Upper-case extension");
  EXPECT_TRUE(csharp.Problems().empty());
}

TEST_F(IndexerTemplatesTest, AFileThatCannotBeReadIsLeftOut) {
  test::WriteBytes(dir_.File("Good.pas"), "//Qo#:description=Good\n");
  test::WriteBytes(dir_.File("Wide.pas"), std::string("\xFF\xFE\x00\x00", 4) + std::string("/\0\0\0", 4));
  const String folder = FromUtf8(dir_.Path());
  TIndexerTemplateStore store(TSourceLanguageKind::lanPascal, folder);
  ASSERT_EQ(store.Count(), 1);
  EXPECT_EQ(U8(store.Items(0).Description), "Good");
  EXPECT_EQ(store.Problems(), std::vector<String>{IncludeTrailingPathDelimiter(folder) +
                                                  u"Wide.pas: the file cannot be read and is left out"});
  // Reload reads the folder again.
  std::filesystem::remove(dir_.File("Wide.pas"));
  test::WriteBytes(dir_.File("Other.pas"), "//Qo#:description=Other\n");
  store.Reload();
  ASSERT_EQ(store.Count(), 2);
  EXPECT_EQ(U8(store.Items(0).Description), "Good");
  EXPECT_EQ(U8(store.Items(1).Description), "Other");
  EXPECT_TRUE(store.Problems().empty());
  // A missing folder: nothing, and no problem either.
  const TIndexerTemplateStore missing(TSourceLanguageKind::lanPascal, folder + u"/none");
  EXPECT_EQ(missing.Count(), 0);
  EXPECT_TRUE(missing.Problems().empty());
}

TEST_F(IndexerTemplatesTest, TheDefaultFolderIsIndexersInTheSharedDataFolder) {
  const String shared = SharedDataDir();
  ASSERT_FALSE(shared.empty());
  EXPECT_EQ(U8(TIndexerTemplateStore::IndexersFolder()), U8(IncludeTrailingPathDelimiter(shared)) + "Indexers");
  std::filesystem::create_directories(ToUtf8(TIndexerTemplateStore::IndexersFolder()));
  test::WriteBytes(ToUtf8(TIndexerTemplateStore::IndexersFolder()) + "/Shared.pas", "//Qo#:description=Shared\n");
  const TIndexerTemplateStore store(TSourceLanguageKind::lanPascal);
  ASSERT_EQ(store.Count(), 1);
  EXPECT_EQ(U8(store.Items(0).Description), "Shared");
}

TEST_F(IndexerTemplatesTest, AssignCopiesOrClears) {
  TIndexerTemplate source = Parse("//Qo#:getter=G;\n//Qo#:setter=S;\n//Qo#:description=D\n");
  TIndexerTemplate copy;
  copy.Assign(&source);
  EXPECT_EQ(U8(copy.GetterCode), "G;");
  EXPECT_EQ(U8(copy.SetterCode), "S;");
  EXPECT_EQ(U8(copy.Description), "D");
  EXPECT_EQ(U8(copy.FileName), U8(source.FileName));
  EXPECT_FALSE(copy.Unassigned());
  copy.Assign(nullptr);
  EXPECT_TRUE(copy.Unassigned());
  EXPECT_EQ(U8(copy.GetterCode + copy.SetterCode + copy.Description + copy.FileName), "");
  source.SetUnassigned(true);
  EXPECT_FALSE(source.HasGetterCode());
}

}  // namespace
}  // namespace qor
