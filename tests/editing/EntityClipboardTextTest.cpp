// The signature line of copied entities, CheckPasteBuffer, and the token
// lists, prolog stores and edit-info items.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "codemodel/model/items/ClassItems.h"
#include "codemodel/model/items/ModuleItem.h"
#include "editing/core/ModuleEditor.h"
#include "editing/entities/EntityTransfer.h"
#include "editing/records/EditInfoItems.h"
#include "editing/records/EntityClipboard.h"
#include "editing/tools/TokenList.h"
#include "foundation/core/QoExceptions.h"
#include "platform/rtl/text/String.h"
#include "tests/editing/EditingFixture.h"

namespace qor {
namespace {

// The caller owns the list. In a call such as IsUnitText(*Lines(...)) the temporary lives until
// the full expression ends, which is long enough for the call; a reference kept beyond that would
// dangle, so the loops below hold the pointer in a variable of its own.
std::unique_ptr<TStringList> Lines(const std::vector<String>& lines) {
  auto list = std::make_unique<TStringList>();
  for (const String& line : lines) list->Add(line);
  return list;
}

// A Pascal header names no language, while a C# header appends it after a semicolon. A reader of
// the plain form must therefore work out the language from the kind and the text that follows, as
// the parsing cases below show.
TEST(EntityClipboardTextTest, HeadersOfEveryKindAndLanguage) {
  EXPECT_EQ(EntityClipboardHeader(eckClass, TSourceLanguageKind::lanPascal), u"//ViDEZ:CLASSCOPY");
  EXPECT_EQ(EntityClipboardHeader(eckMembers, TSourceLanguageKind::lanPascal), u"//ViDEZ:MEMBERSCOPY");
  EXPECT_EQ(EntityClipboardHeader(eckModule, TSourceLanguageKind::lanPascal), u"//ViDEZ:MODULECOPY");
  EXPECT_EQ(EntityClipboardHeader(eckProcedure, TSourceLanguageKind::lanPascal), u"//ViDEZ:PROCEDURECOPY");
  EXPECT_EQ(EntityClipboardHeader(eckMembers, TSourceLanguageKind::lanCSharp), u"//ViDEZ:MEMBERSCOPY;Language=C#");
  EXPECT_EQ(EntityClipboardHeader(eckNamespace, TSourceLanguageKind::lanCSharp), u"//ViDEZ:NAMESPACECOPY;Language=C#");
  EXPECT_EQ(EntityClipboardHeader(eckEnum, TSourceLanguageKind::lanCSharp), u"//ViDEZ:ENUMCOPY;Language=C#");
}

// Each row gives the text, whether a signature is found and, if so, the kind and language read
// from it. The kind and language of rows that are not found are fillers and are not compared.
TEST(EntityClipboardTextTest, ParseRecognisesBlanksCaseAndLanguage) {
  struct Case {
    std::vector<String> text;
    bool found;
    TEntityCopyKind kind;
    TSourceLanguageKind language;
  };
  using L = TSourceLanguageKind;
  // Blanks and case do not matter in the signature, but anything left over does: CLASSCOPYX is no
  // signature. Without a Language part the result is Pascal if the rest is a unit or the kind is a
  // procedure; a bare type declaration under MODULECOPY stays undefined. An unknown language name
  // still counts as found, with the language undefined. Object Pascal ends that way too, because
  // it is compared as ObjectPascal.
  const Case cases[] = {
      {{u"//ViDEZ:CLASSCOPY", u"unit _Qo_Copy_Buffer_;"}, true, eckClass, L::lanPascal},
      {{u"  // videz : Classcopy ", u"{ c } {$H+} UNIT x;"}, true, eckClass, L::lanPascal},
      {{u"//V i D E Z:\tMEMBERSCOPY ; Language = C#", u"int X;"}, true, eckMembers, L::lanCSharp},
      {{u"//ViDEZ:MEMBERSCOPY;Language=Object Pascal", u"x"}, true, eckMembers, L::lanUndefined},  // blanks removed
      {{u"//ViDEZ:PROCEDURECOPY", u"procedure P;"}, true, eckProcedure, L::lanPascal},
      {{u"//ViDEZ:MODULECOPY", u"type T = Integer;"}, true, eckModule, L::lanUndefined},
      {{u"//ViDEZ:ENUMCOPY;Language=Klingon", u"enum E {}"}, true, eckEnum, L::lanUndefined},
      {{u"// an ordinary comment", u"unit U;"}, false, eckClass, L::lanUndefined},
      {{u"//ViDEZ:CLASSCOPYX"}, false, eckClass, L::lanUndefined},
      {{}, false, eckClass, L::lanUndefined},
  };
  for (const Case& c : cases) {
    auto linesPtr = Lines(c.text);
    TStringList& lines = *linesPtr;
    TEntityCopyKind kind = eckClass;
    TSourceLanguageKind language = TSourceLanguageKind::lanUndefined;
    // The last row has no lines, so the label must not read the first one.
    const std::string label = c.text.empty() ? "<empty>" : ToUtf8(c.text[0]);
    ASSERT_EQ(ParseEntityClipboardHeader(lines, kind, language), c.found) << label;
    if (c.found) {
      EXPECT_EQ(kind, c.kind) << label;
      EXPECT_EQ(language, c.language) << label;
      // A recognised signature is taken off the list in place, leaving just the copied text.
      // Skipping the first element is valid here because a found row has at least the signature
      // line.
      EXPECT_EQ(lines.ToVector(), std::vector<String>(c.text.begin() + 1, c.text.end())) << label;
    } else {
      EXPECT_EQ(lines.ToVector(), c.text) << label;
    }
  }
}

// The first token behind comments and directives decides, in any case: Unit counts, program does
// not, and neither does the quoted literal 'unit'. An empty text is no unit.
TEST(EntityClipboardTextTest, IsUnitTextSkipsCommentsAndDirectives) {
  EXPECT_TRUE(IsUnitText(*Lines({u"(* header *)", u"// x", u"{$mode delphi}", u"Unit A;"})));
  EXPECT_FALSE(IsUnitText(*Lines({u"program P;"})));
  EXPECT_FALSE(IsUnitText(*Lines({u"'unit'"})));
  EXPECT_FALSE(IsUnitText(*Lines({})));
}

class PasteBufferTest : public test::EditingTest {};

// An editor whose language the test chooses, so that the same model can stand for a Pascal and a
// C# editor. It gets no synchronizer, so it serves for checks that do not edit text.
class TLanguageEditor : public TModuleEditor {
 public:
  TLanguageEditor(TModuleItem* module, TSourceLanguageKind language)
      : TModuleEditor(module, nullptr), language_(language) {}
  TSourceLanguageKind Language() const override { return language_; }

 private:
  TSourceLanguageKind language_;
};

// The paste check has three outcomes: a missing signature and a language other than the editor's
// are refused with different messages, and a match returns the kind and strips the signature.
TEST_F(PasteBufferTest, CheckPasteBufferComparesWithTheEditorsLanguage) {
  TModuleItem& model = Parse(u"unit U;\r\ninterface\r\nimplementation\r\nend.\r\n");
  TLanguageEditor pascal(&model, TSourceLanguageKind::lanPascal);
  TLanguageEditor csharp(&model, TSourceLanguageKind::lanCSharp);
  struct Case {
    TModuleEditor* editor;
    std::vector<String> text;
    const Char* error;  // nullptr: accepted
    TEntityCopyKind kind;
  };
  // The two rows with procedure P; differ only in their kind. PROCEDURECOPY is taken as Pascal
  // without a unit, but MEMBERSCOPY needs the wrapper unit; lacking it, the text does not count as
  // Pascal and is refused as a language mix, not as a missing signature.
  const Case cases[] = {
      {&pascal, {u"//ViDEZ:MEMBERSCOPY", u"unit _Qo_Copy_Buffer_;"}, nullptr, eckMembers},
      {&pascal, {u"//ViDEZ:PROCEDURECOPY", u"procedure P;"}, nullptr, eckProcedure},
      {&pascal, {u"//ViDEZ:MEMBERSCOPY;Language=C#", u"int X;"}, kPasteLanguageMix, eckClass},
      {&pascal, {u"//ViDEZ:MEMBERSCOPY", u"procedure P;"}, kPasteLanguageMix, eckClass},  // no wrapper unit
      {&pascal, {u"// copied", u"unit U;"}, kPasteSignatureNotFound, eckClass},
      {&csharp, {u"//ViDEZ:ENUMCOPY;Language=C#", u"enum E { A }"}, nullptr, eckEnum},
      {&csharp, {u"//ViDEZ:CLASSCOPY", u"unit _Qo_Copy_Buffer_;"}, kPasteLanguageMix, eckClass},
  };
  for (const Case& c : cases) {
    auto linesPtr = Lines(c.text);
    TStringList& lines = *linesPtr;
    TEntityCopyKind kind = eckClass;
    if (c.error == nullptr) {
      kind = CheckPasteBuffer(*c.editor, lines);
      EXPECT_EQ(kind, c.kind) << ToUtf8(c.text[0]);
      EXPECT_EQ(lines.ToVector(), std::vector<String>(c.text.begin() + 1, c.text.end()));
    } else {
      try {
        kind = CheckPasteBuffer(*c.editor, lines);
        // Reached only if the call did not throw, so a wrongly accepted text fails the row instead
        // of passing unnoticed.
        ADD_FAILURE() << "accepted " << ToUtf8(c.text[0]);
      } catch (const EQoToolsException& e) {
        EXPECT_EQ(e.Message(), String(c.error)) << ToUtf8(c.text[0]);
      }
      // This holds for a language mix as well, where the signature was recognised: its line must
      // still be in the list after the refusal.
      EXPECT_EQ(lines.ToVector(), c.text) << "the text is unchanged on failure";
    }
  }
}

// ---- token lists

void Fill(TTokenList& list, const std::vector<std::pair<TTokenKind, String>>& tokens) {
  for (const auto& [kind, text] : tokens) list.Add(kind, text);
}

constexpr TTokenKind kId = TTokenKind::Identifier;
constexpr TTokenKind kSym = TTokenKind::Symbol;

// The nine tokens have the indices 0 to 8, and A + B stands at 2 and at 6. Searching on from index
// plus the pattern's length, 2 + 3 = 5, finds the second place; the next start, 6 + 3 = 9, is the
// end of the list.
TEST(TokenListTest, FindAPatternFromAStartAndAgainBehindIt) {
  // x := A + B * A + B
  TTokenList text(true);
  Fill(text, {{kId, u"x"},
              {kSym, u":="},
              {kId, u"A"},
              {kSym, u"+"},
              {kId, u"B"},
              {kSym, u"*"},
              {kId, u"A"},
              {kSym, u"+"},
              {kId, u"B"}});
  TTokenList pattern(true);
  Fill(pattern, {{kId, u"A"}, {kSym, u"+"}, {kId, u"B"}});
  int index = -1;
  ASSERT_TRUE(text.Find(pattern, 0, index));
  EXPECT_EQ(index, 2);
  ASSERT_TRUE(text.Find(pattern, index + pattern.Count(), index));
  EXPECT_EQ(index, 6);
  EXPECT_FALSE(text.Find(pattern, index + pattern.Count(), index));
  // A failed search leaves index as it was, so only the return value tells a miss from a hit.
  EXPECT_EQ(index, 6);
  // From 7 on two tokens remain, too few for a pattern of three.
  EXPECT_FALSE(text.Find(pattern, 7, index));  // longer than the rest
  // An empty pattern matches nowhere, not at every position.
  EXPECT_FALSE(text.Find(TTokenList(true), 0, index));
  // The kind counts too.
  TTokenList literal(true);
  Fill(literal, {{TTokenKind::Literal, u"A"}});
  EXPECT_FALSE(text.Find(literal, 0, index));
}

// A case-insensitive list upper-cases its texts when they are added, and Find compares the stored
// texts. Two such lists therefore match whatever case they were given, whereas case-sensitive
// lists keep count and Count apart.
TEST(TokenListTest, ACaseInsensitiveListFindsEveryCase) {
  TTokenList insensitive(false);
  Fill(insensitive, {{kId, u"a"}, {kSym, u"."}, {kId, u"count"}, {kId, u"\u00E9t\u00E9"}});
  TTokenList sensitive(true);
  Fill(sensitive, {{kId, u"a"}, {kSym, u"."}, {kId, u"count"}});
  EXPECT_EQ(insensitive.Items(2).Text, u"COUNT");
  EXPECT_EQ(insensitive.Items(3).Text, u"\u00C9T\u00C9");  // Unicode letters upper-cased
  TTokenList upper(false);
  Fill(upper, {{kId, u"Count"}});
  TTokenList mixed(true);
  Fill(mixed, {{kId, u"Count"}});
  int index = -1;
  EXPECT_TRUE(insensitive.Find(upper, 0, index));
  EXPECT_EQ(index, 2);
  EXPECT_FALSE(sensitive.Find(mixed, 0, index));
  // Add returns a reference to the stored entry, through which the position is filled in
  // afterwards. Three tokens were there before, so the new one is at index 3.
  TTokenListEntry& entry = sensitive.Add(kId, u"Y");
  entry.Line = 3;
  entry.Column = 7;
  EXPECT_EQ(sensitive.Items(3).Line, 3);
  EXPECT_EQ(sensitive.Items(3).Text, u"Y");
}

// ---- prolog stores and edit-info items

class PrologStoreTest : public test::EditingTest {};

// A store keeps the comment lines above the items it is given, read from the text at that moment.
// Items without a prolog are not recorded, and asking for them gives an empty list, not an error.
TEST_F(PrologStoreTest, PrologOfRecordedItemsOnly) {
  const String text =
      u"unit U;\r\ninterface\r\ntype\r\n  // the class\r\n  { more }\r\n  TA = class\r\n  end;\r\n"
      u"  TB = class\r\n  end;\r\nimplementation\r\nend.\r\n";
  TModuleItem& model = Parse(text);
  TStringList lines;
  lines.SetText(text);
  // Lines count from 0: the two comment lines are 3 and 4, so TA is at 5 and TB at 7.
  TCodeItem* a = model.FindItemAtLine(5);
  TCodeItem* b = model.FindItemAtLine(7);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  ASSERT_TRUE(a->HasProlog());
  ASSERT_FALSE(b->HasProlog());

  TPrologCodeStore store({a, b, a}, lines);
  EXPECT_EQ(store.Count(), 1);  // b has none, a is recorded once
  EXPECT_EQ(store.PrologOf(a).ToVector(), (std::vector<String>{u"  // the class", u"  { more }"}));
  EXPECT_TRUE(store.PrologOf(b).ToVector().empty());
  EXPECT_TRUE(store.PrologOf(nullptr).ToVector().empty());
  // Adding a recorded item again makes no second entry.
  store.Add(*a, lines);
  EXPECT_EQ(store.Count(), 1);
  int index = -1;
  EXPECT_TRUE(store.IndexOf(a, index));
  EXPECT_EQ(store.GetItem(index).Item, a);

  TBasePrologEditor editor(*a, lines);
  IPrologEditor& intf = editor;
  EXPECT_EQ(intf.Lines().Count(), 2);
  // A call to UpdateLines does not by itself mark the prolog as modified.
  intf.UpdateLines(-2);
  EXPECT_FALSE(intf.IsModified());
  // An item without a prolog can be given here too and yields no lines.
  TIPrologStore none(*b, lines);
  EXPECT_EQ(none.Lines().Count(), 0);
}

// The editor id can depend on more than the item's type: an event answers 33, but 34 once its
// language is C#.
TEST_F(PrologStoreTest, EditInfoItemsAnswerTheirEditorIds) {
  TModuleItem& model = Parse(u"unit U;\r\ninterface\r\ntype\r\n  TA = class\r\n  end;\r\nimplementation\r\nend.\r\n");
  auto* classItem = dynamic_cast<TClassItem*>(model.FindItemAtLine(3));
  ASSERT_NE(classItem, nullptr);
  // Items a parent takes are owned by it.
  auto* pascalEvent = classItem->Add<TEventInfoItem>();
  EXPECT_EQ(pascalEvent->EditorId(), 33);
  TEventInfoItem csharpEvent;
  csharpEvent.SetLanguageKind(TSourceLanguageKind::lanCSharp);
  EXPECT_EQ(csharpEvent.EditorId(), 34);
  auto* indexer = classItem->Add<TIndexerTemplateInfo>(nullptr);
  EXPECT_EQ(indexer->EditorId(), 35);
  EXPECT_EQ(indexer->OwnerClass(), classItem);
  // The parent here is the module, not a class, so OwnerClass is null, unlike that of the indexer
  // added to the class.
  auto* field = model.Add<TFieldEditInfo>(nullptr);
  EXPECT_EQ(field->OwnerClass(), nullptr);
  EXPECT_EQ(field->EditorId(), eidField);
  auto* method = classItem->Add<TMethodInfoItem>(true, mimExtracted);
  EXPECT_TRUE(method->AppendMembers);
  EXPECT_EQ(method->Mode, mimExtracted);
  EXPECT_EQ(method->EditorId(), eidMethod);
  method->Renames[u"A"] = u"B";
  EXPECT_EQ(method->Renames.size(), 1u);
}

}  // namespace
}  // namespace qor
