// The framework of the Pascal parser: keyword tables and their context
// rules, the module header and default visibilities, comments and prolog
// lines, regions, directives, design information, recovery, cancelling,
// fragments and member lists, and a smoke run over real units.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "codemodel/language/SourceLanguage.h"
#include "codemodel/model/items/ClassItems.h"
#include "codemodel/model/items/CodeItemModel.h"
#include "codemodel/model/items/MemberItems.h"
#include "codemodel/model/items/ModuleItem.h"
#include "codemodel/model/services/ModelDump.h"
#include "codemodel/parse/ModuleExplorer.h"
#include "codemodel/pascal/DelphiExplorerSupport.h"
#include "codemodel/pascal/DelphiModuleExplorer.h"
#include "codemodel/pascal/PascalModuleExplorer.h"
#include "platform/rtl/classes/Classes.h"
#include "tests/codemodel/PascalParserFixture.h"
#include "tests/support/TestSupport.h"

namespace qor {
namespace {

class PascalExplorerTest : public test::PascalParserTest {
 protected:
  TModuleExplorerOptions& Options() { return ModuleExplorerRegistry()->Options(TSourceLanguageKind::lanPascal); }
};

// ---- keyword tables -------------------------------------------------------------------------

TEST(PascalKeywordTest, LookupByTableAndMode) {
  struct Case {
    const char* word;
    TDelphiLanguageMode mode;
    int block;
    int directive;
  };
  const Case cases[] = {
      {"begin", dlmDelphi10_1Win32, kwBegin, kwBegin},
      {"BeGiN", dlmDelphi7Win32, kwBegin, kwBegin},
      {"uses", dlmDelphi10_1Win32, kwUses, kwUses},
      {"DispInterface", dlmDelphi10_1Win32, kwDispInterface, kwDispInterface},
      {"private", dlmDelphi10_1Win32, kNoKeyword, kwPrivate},
      {"experimental", dlmDelphi10_1Win32, kNoKeyword, kwExperimental},
      {"far", dlmDelphi10_1Win32, kNoKeyword, kwFar},
      // Words of two characters or fewer are never keywords.
      {"of", dlmDelphi10_1Win32, kNoKeyword, kNoKeyword},
      {"do", dlmDelphi10_1Win32, kNoKeyword, kNoKeyword},
      // Mode rules.
      {"operator", dlmDelphi9Win32, kNoKeyword, kNoKeyword},
      {"operator", dlmDelphi10Win32, kwOperator, kwOperator},
      {"delayed", dlmD2009Win32, kNoKeyword, kNoKeyword},
      {"delayed", dlmD2010Win32, kNoKeyword, kwDelayed},
      {"static", dlmDelphi7Win32, kNoKeyword, kNoKeyword},
      {"static", dlmDelphi9Win32, kNoKeyword, kwStatic},
      {"strict", dlmDelphi7Win32, kNoKeyword, kNoKeyword},
      {"final", dlmDelphi9Win32, kNoKeyword, kwFinal},
      {"experimental", dlmDelphi7Win32, kNoKeyword, kNoKeyword},
      {"unsafe", dlmDelphi10_2Win32, kNoKeyword, kNoKeyword},
      {"unsafe", dlmDelphiDotNet, kNoKeyword, kwUnsafe},
      {"add", dlmDelphi10_2Win32, kNoKeyword, kNoKeyword},
      {"remove", dlmDelphiDotNet2, kNoKeyword, kwRemove},
      // Near misses and non-letters.
      {"begins", dlmDelphi10_1Win32, kNoKeyword, kNoKeyword},
      {"beg", dlmDelphi10_1Win32, kNoKeyword, kNoKeyword},
      {"_end", dlmDelphi10_1Win32, kNoKeyword, kNoKeyword},
      {"\xc3\xa9nd", dlmDelphi10_1Win32, kNoKeyword, kNoKeyword},
      {"implementations", dlmDelphi10_1Win32, kNoKeyword, kNoKeyword},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word);
    EXPECT_EQ(LookupBlockKeyword(FromUtf8(c.word), c.mode), c.block);
    EXPECT_EQ(LookupDirectiveKeyword(FromUtf8(c.word), c.mode), c.directive);
  }
  // Every id's own word is found again.
  for (int id = 0; id < kPascalKeywordCount; ++id) {
    SCOPED_TRACE(id);
    EXPECT_EQ(LookupDirectiveKeyword(PascalKeywordText(id), dlmDelphiDotNet2), id);
  }
}

// Reads every token and records the keyword id the explorer gives it, so
// that the context rules of NextToken show.
class KeywordProbe : public TDelphiModuleExplorer {
 public:
  void ParseDeclarations(bool& cancelled) override {
    cancelled = false;
    while (TakeToken() != TTokenKind::End) {
      if (IsIdent()) ids.emplace_back(Token(), DirectiveKeyword());
    }
  }
  std::vector<std::pair<String, int>> ids;
};

TEST_F(PascalExplorerTest, KeywordsAfterDotAndOperatorAfterClass) {
  struct Case {
    TDelphiLanguageMode mode;
    const char* text;
    const char* word;  // the last occurrence is checked
    int id;
  };
  const Case cases[] = {
      {dlmDelphi10_1Win32, "x := Self.Index;", "Index", kNoKeyword},
      {dlmDelphi7Win32, "x := Self.Index;", "Index", kwIndex},
      {dlmDelphi10_1Win32, "x := a.End;", "End", kNoKeyword},
      {dlmDelphi10_1Win32, "x := a. {c} Read;", "Read", kNoKeyword},
      {dlmDelphi10_1Win32, "class operator Add(a: T): T;", "operator", kwOperator},
      {dlmDelphi10_1Win32, "Operator: Integer;", "Operator", kNoKeyword},
      {dlmDelphi10_1Win32, "procedure operator;", "operator", kNoKeyword},
      {dlmDelphi10_1Win32, "x.Index; Index", "Index", kwIndex},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    SetDelphiLanguageMode(c.mode);
    KeywordProbe probe;
    probe.SetExploreLevel(1);
    probe.ExploreText(nullptr, FromUtf8(c.text));
    int found = -2;
    for (const auto& [word, id] : probe.ids) {
      if (word == FromUtf8(c.word)) found = id;
    }
    EXPECT_EQ(found, c.id);
  }
}

// A Delphi explorer for the probes below: with metrics, it has a metrics
// handler that takes the tokens, so that it reads every token through
// NextToken.
class MetricsProbe : public TDelphiModuleExplorer {
 public:
  explicit MetricsProbe(bool metrics) : metrics_(metrics) {}

 protected:
  std::unique_ptr<TExplorerMetricsHandler> CreateMetricsHandler() override {
    if (!metrics_) return TDelphiModuleExplorer::CreateMetricsHandler();
    return std::make_unique<test::ActiveMetrics>(this);
  }

 private:
  bool metrics_;
};

// Reads through the passive loops only (SkipPassiveTokens) and records the
// keyword id the explorer gives each name they stop at; with metrics, the
// loops read every token through NextToken.
class PassiveKeywordProbe : public MetricsProbe {
 public:
  using MetricsProbe::MetricsProbe;
  void ParseDeclarations(bool& cancelled) override {
    cancelled = false;
    for (;;) {
      bool namePassed = false;
      const TTokenKind kind = SkipPassiveTokens(namePassed, cancelled);
      if (cancelled || kind == TTokenKind::End) break;
      Stopped(namePassed);
    }
  }
  std::vector<std::pair<String, int>> ids;

 protected:
  // At each token the loops stop at.
  virtual void Stopped(bool /*namePassed*/) {
    if (IsIdent()) ids.emplace_back(Token(), DirectiveKeyword());
  }
};

// The passive loops stop at block keywords and hand their look-up on to
// DirectiveKeyword, whose context rules still apply: a block keyword after
// "." is none, OPERATOR one only after CLASS, in whichever way the loops
// read the text (off the lines, token by token over copied lines, or
// through NextToken for the metrics).
TEST_F(PascalExplorerTest, PassiveLoopsStopAtBlockKeywordsWithTheirContextRules) {
  struct Case {
    TDelphiLanguageMode mode;
    const char* text;
    std::vector<std::pair<const char*, int>> stops;
  };
  const Case cases[] = {
      {dlmDelphi10_1Win32, "x := a.End; End", {{"End", kNoKeyword}, {"End", kwEnd}}},
      {dlmDelphi10_1Win32,
       "a . Type Typo tYPE\r\n.Begin begin",
       {{"Type", kNoKeyword}, {"tYPE", kwType}, {"Begin", kNoKeyword}, {"begin", kwBegin}}},
      {dlmDelphi10_1Win32, "class operator Var", {{"operator", kwOperator}, {"Var", kwVar}}},
      {dlmDelphi10_1Win32, "Glass Operator", {{"Operator", kNoKeyword}}},
      // Delphi 7 knows no rule for the word after ".".
      {dlmDelphi7Win32, "x.Uses Index Const", {{"Uses", kwUses}, {"Const", kwConst}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::vector<std::pair<String, int>> expected;
    for (const auto& [word, id] : c.stops) expected.emplace_back(FromUtf8(word), id);
    const String text = FromUtf8(c.text);
    TStringList lines;
    lines.SetText(text);
    for (int way = 0; way < 3; ++way) {
      SCOPED_TRACE(way);
      SetDelphiLanguageMode(c.mode);
      PassiveKeywordProbe probe(way == 2);
      probe.SetExploreLevel(1);
      probe.ExploreText(way == 1 ? &lines : nullptr, text);
      EXPECT_EQ(probe.ids, expected);
    }
  }
}

// Reads every token through NextToken with its own skip set (set before the
// first token is read) and records each as "<kind letter>:<text>" (comments
// and directives by their letter alone), then the identifier history and the
// previous token as NextToken leaves them at the end of the text.
class SkipSetProbe : public MetricsProbe {
 public:
  SkipSetProbe(TTokenKinds skip, bool metrics) : MetricsProbe(metrics), skip_(skip) {}
  void PrepareExplore() override {
    TDelphiModuleExplorer::PrepareExplore();
    SetSkipKinds(skip_);
  }
  void ParseDeclarations(bool& cancelled) override {
    cancelled = false;
    for (TTokenKind kind = TakeToken(); kind != TTokenKind::End; kind = NextToken()) {
      switch (kind) {
        case TTokenKind::Identifier: tokens.push_back("I:" + ToUtf8(Token())); break;
        case TTokenKind::Symbol: tokens.push_back("S:" + ToUtf8(Token())); break;
        case TTokenKind::Literal: tokens.push_back("L:" + ToUtf8(Token())); break;
        case TTokenKind::Number: tokens.push_back("N:" + ToUtf8(Token())); break;
        case TTokenKind::Comment: tokens.push_back("C"); break;
        case TTokenKind::Directive: tokens.push_back("D"); break;
        default: tokens.push_back("?"); break;
      }
    }
    for (int i = 1; i >= 0; --i) {
      idents.push_back(ToUtf8(Ident(i).Text) + "@" + std::to_string(Ident(i).Line) + ":" +
                       std::to_string(IdentColumn(i)));
    }
    previous = ToUtf8(String(PreviousTokenText()));
  }
  std::vector<std::string> tokens;
  std::vector<std::string> idents;
  std::string previous;

 private:
  TTokenKinds skip_;
};

// NextToken returns names and symbols at once, and passes over the kinds of
// its skip set, names and symbols too: a skipped token never enters the
// identifier history or becomes the previous token. The same over text read
// in place, over copied lines and with a metrics handler.
TEST_F(PascalExplorerTest, NextTokenPassesOverTheKindsOfItsSkipSet) {
  const String text = u"a := [b1];{c}\r\n  x.y {$R+}'q' 12 end";
  constexpr TTokenKinds kNames{TTokenKind::Identifier};
  constexpr TTokenKinds kSymbols{TTokenKind::Symbol};
  constexpr TTokenKinds kValues{TTokenKind::Literal, TTokenKind::Number};
  struct Case {
    TTokenKinds skip;
    std::vector<std::string> tokens;
    std::vector<std::string> idents;  // Ident(1), Ident(0): text@line:start column
    std::string previous;
  };
  const Case cases[] = {
      {TTokenKinds{},
       {"I:a", "S::=", "S:[", "I:b1", "S:]", "S:;", "C", "I:x", "S:.", "I:y", "D", "L:'q'", "N:12", "I:end"},
       {"y@2:5", "end@2:19"},
       "end"},
      {kDefaultSkipKinds,
       {"I:a", "S::=", "S:[", "I:b1", "S:]", "S:;", "I:x", "S:.", "I:y", "L:'q'", "N:12", "I:end"},
       {"y@2:5", "end@2:19"},
       "end"},
      {kDefaultSkipKinds + kSymbols,
       {"I:a", "I:b1", "I:x", "I:y", "L:'q'", "N:12", "I:end"},
       {"y@2:5", "end@2:19"},
       "end"},
      {kDefaultSkipKinds + kNames, {"S::=", "S:[", "S:]", "S:;", "S:.", "L:'q'", "N:12"}, {"@0:0", "@0:0"}, "12"},
      {kDefaultSkipKinds + kNames + kSymbols + kValues, {}, {"@0:0", "@0:0"}, ""},
      {kNames + kValues, {"S::=", "S:[", "S:]", "S:;", "C", "S:.", "D"}, {"@0:0", "@0:0"}, "{$R+}"},
  };
  TStringList lines;
  lines.SetText(text);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.skip.Bits());
    for (int way = 0; way < 3; ++way) {
      SCOPED_TRACE(way);
      SetDelphiLanguageMode(dlmDelphi10_1Win32);
      SkipSetProbe probe(c.skip, way == 2);
      probe.SetExploreLevel(1);
      probe.ExploreText(way == 1 ? &lines : nullptr, text);
      EXPECT_EQ(probe.tokens, c.tokens);
      EXPECT_EQ(probe.idents, c.idents);
      EXPECT_EQ(probe.previous, c.previous);
    }
  }
}

// ---- module header and visibility -------------------------------------------------------------

TEST_F(PascalExplorerTest, ModuleHeaderAndDefaultVisibility) {
  struct Case {
    const char* text;
    TModuleType type;
    const char* name;
    int implLine;
    TVisibility typeVisibility;  // of TA
  };
  const Case cases[] = {
      {"unit A.B.C;\ninterface\ntype TA = Integer;\nimplementation\nend.", mtUnit, "A.B.C", 3, scPublic},
      {"unit U;\ninterface\nimplementation\ntype TA = Integer;\nend.", mtUnit, "U", 2, scPrivate},
      {"program P;\ntype TA = Integer;\nbegin\nend.", mtProgram, "P", 0, scPrivate},
      {"library L;\ntype TA = Integer;\nbegin\nend.", mtLibrary, "L", 0, scPrivate},
      {"package K;\ntype TA = Integer;\nend.", mtPackage, "K", 0, scPrivate},
      {"type TA = Integer;", mtUnknown, "", -1, scPrivate},
      // A unit without IMPLEMENTATION: its types are public.
      {"unit U;\ninterface\ntype TA = Integer;\n", mtUnit, "U", -1, scPublic},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Parse(FromUtf8(c.text));
    EXPECT_EQ(Model().ModuleType(), c.type);
    EXPECT_EQ(ToUtf8(Model().Name()), c.name);
    EXPECT_EQ(Model().ImplLineNr(), c.implLine);
    TCodeItem* type = Find(u"TA");
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(type->Visibility(), c.typeVisibility);
    EXPECT_EQ(Messages().GetMsgCount(), 0) << ::testing::PrintToString(MessageLines());
  }
}

TEST_F(PascalExplorerTest, HeaderPositionsHintsAndSections) {
  Parse(
      u"{ doc }\nunit Lib platform deprecated "
      u"'old';\n\ninterface\n\nimplementation\n\ninitialization\nfinalization\nend.");
  TModuleItem& m = Model();
  EXPECT_EQ(m.LineNr(), 1);
  EXPECT_EQ(m.ItemStartPos(), 1);
  EXPECT_EQ(m.PrologLine(), 0);
  EXPECT_EQ(m.HeaderEndLine(), 1);
  EXPECT_EQ(m.HeaderEndPos(), 35);
  EXPECT_EQ(m.HintDirectivesField(), (THintDirectives{hdPlatform, hdDeprecated}));
  EXPECT_EQ(m.DeprecatedText(), u"'old'");
  EXPECT_EQ(m.IntfLineNr(), 3);
  EXPECT_EQ(m.ImplLineNr(), 5);
  std::vector<TModuleSectionKind> sections;
  for (int i = 0; i < m.GetChildCount(); ++i) {
    if (auto* s = dynamic_cast<TModuleSectionItem*>(m.GetChild(i))) {
      sections.push_back(s->Section());
      EXPECT_EQ(s->ItemStartPos(), 1);
    }
  }
  EXPECT_EQ(sections,
            (std::vector<TModuleSectionKind>{msInterface, msImplementation, msInitialization, msFinalization}));
  // The final END closes the module.
  EXPECT_EQ(m.EndLine(), 9);
  EXPECT_TRUE(MessageLines().empty()) << ::testing::PrintToString(MessageLines());
}

TEST_F(PascalExplorerTest, EmptyAndCommentOnlyTexts) {
  Parse(u"");
  EXPECT_EQ(Model().ModuleType(), mtNone);
  EXPECT_EQ(Model().GetChildCount(), 0);
  EXPECT_EQ(Messages().GetMsgCount(), 0);

  Parse(u"{ just }\n// comments\n(* here *)\n");
  EXPECT_EQ(Model().ModuleType(), mtUnknown);
  EXPECT_EQ(Model().GetChildCount(), 0);
  EXPECT_EQ(Messages().GetMsgCount(), 0);

  // A second parse starts from a clean model.
  Parse(u"unit A; interface type TA = class end; implementation end.");
  explorer_->ExploreText(nullptr, u"");
  EXPECT_EQ(Model().GetChildCount(), 0);
  EXPECT_EQ(Model().ModuleType(), mtNone);
}

// ---- comments ---------------------------------------------------------------------------------

TEST_F(PascalExplorerTest, DocumentationCommentsBecomePrologLines) {
  Parse(
      u"unit U;\ninterface\ntype\n"
      u"  { TA's doc }\n"                // 3
      u"  TA = class\n"                  // 4
      u"    // FX's doc\n"               // 5
      u"    FX: Integer; // trailing\n"  // 6
      u"    FY: Integer;\n"              // 7
      u"  end;\n"
      u"implementation\nend.");
  auto* a = Find<TClassItem>(u"TA");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->PrologLine(), 3);
  EXPECT_EQ(Find(u"FX")->PrologLine(), 5);
  // The trailing comment is no documentation of FY, and in a class it is
  // irregular.
  EXPECT_EQ(Find(u"FY")->PrologLine(), -1);
  EXPECT_TRUE(a->Warnings().Contains(cwIrregularMetaData));
  EXPECT_EQ(MessageLines(), std::vector<std::string>{"2 7:1 Irregular Comment or Attribute in TA in line 7"});
}

TEST_F(PascalExplorerTest, CommentAssociationModes) {
  const String text =
      u"unit U;\ninterface\ntype\n"
      u"  //# signed\n"     // 3
      u"  TA = Integer;\n"  // 4
      u"  // plain\n"       // 5
      u"  TB = Integer;\n"  // 6
      u"implementation\nend.";
  struct Case {
    TCommentAssociationMode mode;
    const char* signature;
    int prologA;
    int prologB;
  };
  const Case cases[] = {
      {camEnabled, "", 3, 5},
      {camDisabled, "", -1, -1},
      {camSignOnly, "#", 3, -1},
      {camSignUnassociate, "#", -1, 5},
      // Without a signature the signed modes fall back to camEnabled.
      {camSignOnly, "", 3, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    Options().SetCommentAssociationMode(c.mode);
    Options().SetCommentSignature(FromUtf8(c.signature));
    Parse(text);
    EXPECT_EQ(Find(u"TA")->PrologLine(), c.prologA);
    EXPECT_EQ(Find(u"TB")->PrologLine(), c.prologB);
  }
}

TEST_F(PascalExplorerTest, EmptyLineUnassociatesComment) {
  const String text = u"unit U;\ninterface\ntype\n  { doc }\n\n  TA = Integer;\nimplementation\nend.";
  Parse(text);
  EXPECT_EQ(Find(u"TA")->PrologLine(), 3);
  Options().SetEmptyLineUnassociatesComment(true);
  Parse(text);
  EXPECT_EQ(Find(u"TA")->PrologLine(), -1);
}

// ---- regions and directives ------------------------------------------------------------------

TEST_F(PascalExplorerTest, RegionsAndTheirErrors) {
  Parse(
      u"unit U;\n"            // 0
      u"{$REGION 'Outer'}\n"  // 1
      u"{$region Inner}\n"    // 2
      u"{$ENDREGION}\n"       // 3
      u"{$ENDREGION}\n"       // 4
      u"{$ENDREGION}\n"       // 5: unmatched
      u"{$REGION 'open}\n"    // 6: unterminated caption, never closed
      u"interface\nimplementation\n"
      u"end.\n");  // 9
  const TSourceRegion& root = Model().RootRegion();
  ASSERT_EQ(root.GetRegionCount(), 2);
  const TSourceRegion* outer = root.GetRegion(0);
  EXPECT_EQ(outer->Caption, u"Outer");
  EXPECT_EQ(outer->StartLine, 1);
  EXPECT_EQ(outer->EndLine, 4);
  ASSERT_EQ(outer->GetRegionCount(), 1);
  EXPECT_EQ(outer->GetRegion(0)->Caption, u"Inner");
  EXPECT_EQ(outer->GetRegion(0)->StartLine, 2);
  EXPECT_EQ(outer->GetRegion(0)->EndLine, 3);
  const TSourceRegion* open = root.GetRegion(1);
  EXPECT_EQ(open->StartLine, 6);
  EXPECT_EQ(open->EndLine, Model().GetLastLine());
  EXPECT_EQ(MessageLines(), (std::vector<std::string>{"0 6:1 Unmatched $ENDREGION in line 6 col 1",
                                                      "0 6:16 Error in region name (unterminated string)",
                                                      "0 7:0 Unmatched $REGION in line 7 col 0"}));
}

TEST_F(PascalExplorerTest, FormResourceAttachesDesignInfoOnce) {
  Parse(u"unit U;\ninterface\nimplementation\n{$R *.dfm}\n{$R *.FMX}\n{$R res.res}\nend.");
  auto* info = dynamic_cast<TDFMModuleDesignInfo*>(Model().DesignInfo());
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->FormLine(), 3);
  Parse(u"unit U;\ninterface\nimplementation\n{$R res.res}\n{$RESOURCE x.rc}\nend.");
  EXPECT_EQ(Model().DesignInfo(), nullptr);
}

TEST_F(PascalExplorerTest, DirectivesInClassesAndUsesAreReported) {
  Parse(
      u"unit U;\ninterface\nuses A{$IFDEF X}, B{$ENDIF};\ntype\n"
      u"  TA = class\n"
      u"    {$REGION 'r'}\n"
      u"    FX: Integer;\n"
      u"    {$ENDREGION}\n"
      u"  end;\n"
      u"  TB = class\n"
      u"    {$IFDEF Y}\n"
      u"    FY: Integer;\n"
      u"    {$ENDIF}\n"
      u"  end;\n"
      u"{$IFDEF Z}{$ENDIF}\n"
      u"implementation\nend.");
  auto* uses = Find<TUsesClause>(u"", TCodeItems{ckUses});
  if (uses == nullptr) {
    TCodeItem::TCodeItemList list;
    Model().GetItems(list, TCodeItems{ckUses}, false);
    ASSERT_EQ(list.size(), 1u);
    uses = dynamic_cast<TUsesClause*>(list.front());
  }
  EXPECT_TRUE(uses->HasDirective());
  EXPECT_EQ(uses->GetUnitCount(), 2);
  auto* a = Find<TClassItem>(u"TA");
  auto* b = Find<TClassItem>(u"TB");
  EXPECT_EQ(a->Warnings(), TClassItemWarnings{cwRegion});
  EXPECT_EQ(b->Warnings(), TClassItemWarnings{cwDirective});
  ASSERT_NE(Find(u"FY"), nullptr);
  // Directives at module level are harmless.
  EXPECT_EQ(MessageLines(), (std::vector<std::string>{"1 3:7 Ignored compiler directive: {$IFDEF X} in line 3 col 7",
                                                      "1 3:20 Ignored compiler directive: {$ENDIF} in line 3 col 20",
                                                      "1 11:5 Ignored compiler directive: {$IFDEF Y} in line 11 col 5",
                                                      "1 13:5 Ignored compiler directive: {$ENDIF} in line 13 col 5"}));
}

// A routine left open in a conditional branch that has ended is a broken
// copy once its name comes again; a branch whose conditional has closed is
// no longer looked at. The directive's leading word decides, in any case.
TEST_F(PascalExplorerTest, ConditionalWordsDecideBrokenCopies) {
  struct Case {
    const Char* open;
    const Char* branch;
    const Char* close;  // before the second heading
    bool broken;
  };
  const Case cases[] = {
      {u"{$IFDEF X}", u"{$ELSE}", u"", true},
      {u"{$ifdef X}", u"{$else}", u"", true},
      {u"{$If Defined(X)}", u"{$ElseIf Defined(Y)}", u"", true},
      {u"{$IFNDEF X}", u"{$elsec}", u"", true},
      {u"{$IfOpt R+}", u"{$ELIFC Y}", u"", true},
      {u"{$ifc X}", u"{$ELSE}", u"", true},
      // The branch ends only at a branch word; a longer word is none.
      {u"{$IFDEF X}", u"{$ELSEX}", u"", false},
      {u"{$IFDEF X}", u"{$ELSE1}", u"", true},
      {u"{$IFDEF X}", u"{$ELS}", u"", false},
      // No conditional is open: a branch word alone ends nothing.
      {u"{$IFDEFS X}", u"{$ELSE}", u"", false},
      {u"{$I X}", u"{$ELSE}", u"", false},
      // Closed conditionals drop their ended branches.
      {u"{$IFDEF X}", u"{$ELSE}", u"{$ENDIF}", false},
      {u"{$IFDEF X}", u"{$ELSE}", u"{$IfEnd}", false},
      {u"{$IFDEF X}", u"{$ELSE}", u"{$endc}", false},
      {u"{$IFDEF X}", u"{$ELSE}", u"{$ENDIFX}", true},
      {u"{$IFDEF X}", u"{$ELSE}", u"{$END}", true},
  };
  for (const Case& c : cases) {
    const String text = String(u"unit U;\ninterface\nimplementation\n") + c.open + u"\nprocedure P;\nbegin\n  begin\n" +
                        c.branch + u"\n" + c.close + u"\nprocedure P;\nbegin\nend;\n\nend.";
    Parse(text);
    const TCodeItem* first = Find(u"P");
    ASSERT_NE(first, nullptr) << ToUtf8(text);
    EXPECT_EQ(first->GetBadFormat(), c.broken) << ToUtf8(text);
  }
}

TEST_F(PascalExplorerTest, InvalidTokensAreReportedAndSkipped) {
  Parse(u"unit U;\ninterface\ntype TA = Integer;\n  'open\ntype TB = Integer;\nimplementation\nend.");
  EXPECT_NE(Find(u"TA"), nullptr);
  EXPECT_NE(Find(u"TB"), nullptr);
  EXPECT_EQ(MessageLines(), std::vector<std::string>{"0 4:3 Invalid token in line 4 col 3"});
}

// ---- recovery, cancelling, fragments ---------------------------------------------------------

TEST_F(PascalExplorerTest, BrokenDeclarationsDoNotHideTheNextOnes) {
  Parse(
      u"unit U;\ninterface\ntype\n"
      u"  TA = ;\n"
      u"  TB = class(TX, ) end;\n"
      u"  TC = Integer;\n"
      u"  TD = array[0..1] of Integer\n"
      u"implementation\nend.");
  EXPECT_EQ(Find(u"TA"), nullptr);
  auto* b = Find<TClassItem>(u"TB");
  ASSERT_NE(b, nullptr);
  EXPECT_TRUE(b->GetBadFormat());
  auto* c = Find<TUnhandledTypeItem>(u"TC");
  ASSERT_NE(c, nullptr);
  EXPECT_FALSE(c->GetBadFormat());
  // The unterminated type keeps its text so far, is marked and has an end.
  auto* d = Find<TUnhandledTypeItem>(u"TD");
  ASSERT_NE(d, nullptr);
  EXPECT_TRUE(d->GetBadFormat());
  EXPECT_EQ(d->TypeText(), u"TD = array");
  EXPECT_GE(d->EndLine(), d->LineNr());
  EXPECT_TRUE(d->HasHeaderEnd());
  EXPECT_EQ(MessageLines(), (std::vector<std::string>{"0 4:8 Unexpected token \";\" in line 4 col 8",
                                                      "0 5:18 Unexpected token \")\" in line 5 col 18",
                                                      "0 8:1 Unexpected token \"implementation\" in line 8 col 1"}));
}

// Hostile inputs finish, and the loop never spins: every parse here would
// hang without the progress rule.
TEST_F(PascalExplorerTest, HostileInputsFinish) {
  const char* texts[] = {
      "unit",
      "unit;;;",
      "type = = = <<<>>> [[[ ]]] (((",
      "type TA = class(",
      "type TA = class TB = class",
      "type T<T<T<T<",
      "uses in in in as as ,,,",
      "property property property",
      "end end end end.",
      "type TA = record case Integer of 0: (a: (b: record end)); end",
      "type TA = packed packed packed",
      "type TA = reference to reference to",
      "type TA = class property A[:",
      "asm mov eax, @end end",
      "{$REGION '",
      "type TA = class strict strict strict end;",
      "type X = procedure(; of ; of object",
      "type TA = class [[ [ ] end;",
      "var a: record b: record c: procedure of object end",
  };
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    for (TDelphiLanguageMode mode : {dlmDelphi7Win32, dlmDelphi10_1Win32, dlmDelphiDotNet2}) {
      Parse(FromUtf8(text), mode);
      EXPECT_GE(Model().GetLastLine(), 0);
    }
  }
  // A random soup of the grammar's tokens.
  const char* tokens[] = {"type",
                          "class",
                          "record",
                          "end",
                          "=",
                          ";",
                          "(",
                          ")",
                          "[",
                          "]",
                          "<",
                          ">",
                          ":",
                          ",",
                          "property",
                          "read",
                          "of",
                          "object",
                          "TA",
                          "case",
                          "packed",
                          "begin",
                          "var",
                          "const",
                          "uses",
                          "in",
                          "'s'",
                          "procedure",
                          "function",
                          "strict",
                          "private",
                          "{c}",
                          "{$R *.dfm}",
                          "default",
                          "index",
                          "interface",
                          "implementation",
                          "helper",
                          "for",
                          "reference",
                          "to"};
  std::mt19937 random(12345);
  for (int round = 0; round < 20; ++round) {
    String text;
    for (int i = 0; i < 400; ++i) {
      text += FromUtf8(tokens[random() % std::size(tokens)]);
      text += (random() % 7 == 0) ? u"\n" : u" ";
    }
    Parse(text, round % 2 == 0 ? dlmDelphi10_1Win32 : dlmDelphi7Win32);
    EXPECT_GE(Model().GetLastLine(), 0);
  }
}

TEST_F(PascalExplorerTest, CancelStopsTheParseWithoutLinkingMessages) {
  const String text =
      u"unit U;\ninterface\ntype TA = class procedure P; end;\nimplementation\n"
      u"procedure TA.Q; begin end;\nprocedure TZ.P; begin end;\nend.";
  Parse(text);
  EXPECT_FALSE(MessageLines().empty());  // the linking passes report

  SetDelphiLanguageMode(dlmDelphi10_1Win32);
  explorer_ = std::make_unique<TDelphiModuleExplorer>();
  std::vector<int> lines;
  explorer_->OnProgress = [&](int line, bool& cancel) {
    lines.push_back(line);
    cancel = line >= 5;
  };
  explorer_->ExploreText(nullptr, text);
  EXPECT_TRUE(MessageLines().empty()) << ::testing::PrintToString(MessageLines());
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), 5);
  EXPECT_NE(Find(u"TA"), nullptr);
}

TEST_F(PascalExplorerTest, FragmentsAndMemberLists) {
  // Explore level 1: implementation code throughout.
  SetDelphiLanguageMode(dlmDelphi10_1Win32);
  explorer_ = std::make_unique<TDelphiModuleExplorer>();
  explorer_->SetExploreLevel(1);
  explorer_->ExploreText(nullptr, u"unit X;\ntype TA = Integer;\n\n");
  EXPECT_EQ(Model().ImplLineNr(), 0);
  EXPECT_EQ(Model().LineNr(), 0);
  EXPECT_EQ(Model().EndLine(), 2);
  EXPECT_EQ(Model().Name(), u"");  // no module header at level 1
  EXPECT_EQ(Find(u"TA")->Visibility(), scPrivate);

  // A member list: fields and properties straight away.
  explorer_ = std::make_unique<TDelphiModuleExplorer>();
  explorer_->Explore(nullptr, true, u"FA, FB: Integer;\nproperty A: Integer read FA;\n");
  auto* field = Find<TFieldItem>(u"FA, FB");
  ASSERT_NE(field, nullptr);
  EXPECT_EQ(field->Parent(), &Model());
  EXPECT_NE(Find<TPropertyItem>(u"A"), nullptr);
}

// ---- real code ---------------------------------------------------------------------------------

// A sample of the Free Pascal sources parses without crash or hang; most
// units of the sample give the parser nothing to complain about.
TEST_F(PascalExplorerTest, RealUnitsSmoke) {
  const std::string root = test::FpcSourceDir();
  if (root.empty()) QOR_SKIP_MISSING() << "fpc-source-3.2.2 is not installed";
  std::vector<std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    const std::string ext = entry.path().extension().string();
    if (entry.is_regular_file() && (ext == ".pas" || ext == ".pp")) files.push_back(entry.path().string());
  }
  std::sort(files.begin(), files.end());
  ASSERT_GT(files.size(), 100u);
  int parsed = 0;
  int withErrors = 0;
  for (size_t i = 0; i < files.size(); i += 20) {
    SCOPED_TRACE(files[i]);
    const String text = FromAnsi(test::ReadBytes(files[i]));
    Parse(text, dlmDelphi10_1Win32);
    ++parsed;
    if (Messages().GetWorstSeverity() == TMessageSeverity::Error) ++withErrors;
    // The model is whole: every item lies inside the text.
    TCodeItem::TCodeItemList items;
    Model().GetItems(items, kAllKinds, true);
    for (TCodeItem* item : items) {
      // Stubs the linking passes add are not in the text.
      const auto* stubClass = dynamic_cast<const TClassItem*>(item);
      const auto* stubMethod = dynamic_cast<const TMethodItem*>(item);
      if ((stubClass != nullptr && stubClass->Stub()) || (stubMethod != nullptr && stubMethod->Stub())) continue;
      EXPECT_GE(item->LineNr(), 0);
      EXPECT_LE(item->LineNr(), Model().GetLastLine() + 1);
    }
  }
  EXPECT_GT(parsed, 100);
  // Free Pascal's own dialects (objfpc, macpas, the JVM units) are not
  // Delphi; still, most units of the sample read without an error.
  EXPECT_LT(withErrors, parsed / 3) << withErrors << " of " << parsed;
  // A hang is caught by the test runner's time limit; speed is the parse
  // benchmark's business.
}

// The progress handler sees one call per step of the declaration loop, with
// the line the step ended on, however the steps read their tokens; a handler
// changes nothing in the model, and cancelling at a call stops the parse at
// that step. The figures are those of the parser as it reads token by token
// (an FNV-1a hash over the lines passed and over the dump of the cancelled
// parse).
std::uint64_t Fnv(std::uint64_t h, std::uint64_t value) {
  for (int i = 0; i < 8; ++i) {
    h ^= (value >> (i * 8)) & 0xff;
    h *= 1099511628211ULL;
  }
  return h;
}

TEST_F(PascalExplorerTest, ProgressCallsFollowTheDeclarationSteps) {
  struct Case {
    const char* name;
    std::size_t calls;
    std::uint64_t linesHash;
    std::uint64_t cancelledHash;
  };
  const Case cases[] = {
      {"types-classes", 58, 14724264406809504998ULL, 12073889636451656281ULL},
      {"routines-bodies", 101, 12363054163245192941ULL, 18303815998738247741ULL},
      {"conditional-headings", 81, 13097616469117331897ULL, 12787059215895791310ULL},
      {"headers-directives", 57, 9759164855405697168ULL, 16188381294493180682ULL},
      {"framework-regions", 11, 2152308144873569047ULL, 14788897402907198189ULL},
      {"fpc-syntax", 59, 2927943195395872279ULL, 3570374043998919214ULL},
      {"routines-locals", 129, 12510336563085764062ULL, 4713019204780409737ULL},
      {"types-recovery", 17, 2631080138726167559ULL, 3972410810402966451ULL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const String text = FromUtf8(test::ReadBytes(test::ParserFixtureBase(c.name) + ".pas"));
    Parse(text);
    const String plain = DumpModel(Model(), &Messages());

    SetDelphiLanguageMode(dlmDelphi10_1Win32);
    explorer_ = std::make_unique<TDelphiModuleExplorer>();
    std::vector<int> lines;
    explorer_->OnProgress = [&lines](int line, bool&) { lines.push_back(line); };
    explorer_->ExploreText(nullptr, text);
    EXPECT_EQ(DumpModel(Model(), &Messages()), plain);
    std::uint64_t linesHash = 14695981039346656037ULL;
    for (int line : lines) linesHash = Fnv(linesHash, static_cast<std::uint64_t>(line));

    // Cancelled at the middle call: no call after it.
    const std::size_t stop = lines.size() / 2;
    explorer_ = std::make_unique<TDelphiModuleExplorer>();
    std::size_t calls = 0;
    explorer_->OnProgress = [&calls, stop](int, bool& cancel) { cancel = ++calls > stop; };
    explorer_->ExploreText(nullptr, text);
    EXPECT_EQ(calls, stop + 1);
    const std::string cancelled = ToUtf8(DumpModel(Model(), &Messages()));
    std::uint64_t cancelledHash = 14695981039346656037ULL;
    for (unsigned char ch : cancelled) cancelledHash = Fnv(cancelledHash, ch);

    EXPECT_EQ(lines.size(), c.calls);
    EXPECT_EQ(linesHash, c.linesHash);
    EXPECT_EQ(cancelledHash, c.cancelledHash);
  }
}

// Between declarations the explorer reads runs of names and symbols straight
// off the lines when the text stays in place; over a string list (each line
// copied) it reads them token by token. Both must give the same model and
// the same progress calls, also where a run meets numbers, literals,
// comments, directives, attributes, "&" names, blank lines and the end of
// the text.
TEST_F(PascalExplorerTest, PassiveRunsReadOffTheLinesMatchTokenByToken) {
  std::vector<String> texts;
  for (const char* name : {"types-classes", "routines-bodies", "conditional-headings", "headers-directives",
                           "framework-regions", "fpc-syntax", "routines-locals", "types-recovery"}) {
    texts.push_back(FromUtf8(test::ReadBytes(test::ParserFixtureBase(name) + ".pas")));
  }
  texts.push_back(
      u"unit Runs;\r\ninterface\r\nconst\r\n  A = 1 + $1F * (2 - 3.5e+2) div 4;\r\n"
      u"  B = 'x'#13#10'y' + A .. A;\r\n  { a comment } C = [1, 2] <= [1..3];\r\n\r\n\r\n"
      u"  D = &begin + (* block *) A // line\r\n  ;\r\n  {$IFDEF X} E = 1; {$ELSE} E = 2; {$ENDIF}\r\n"
      u"  F\u00e9 = A <> B; G = A >= B;\r\n  [Attr(1)]\r\nimplementation\r\n"
      u"procedure P;\r\nvar a, b: Integer;\r\nbegin\r\n  a := b + 1; if a > b then b := a else a := -b;\r\n"
      u"  with a do begin b := a^; end;\r\nend;\r\n\r\ninitialization\r\n  P; P;\r\nend.");
  texts.push_back(u"unit Cut;\ninterface\nconst A = B + C");
  for (const String& text : texts) {
    SCOPED_TRACE(ToUtf8(text.substr(0, 40)));
    TStringList lines;
    lines.SetText(text);
    const auto run = [&](const TStrings* strings, std::vector<int>& calls) {
      SetDelphiLanguageMode(dlmDelphi10_1Win32);
      explorer_ = std::make_unique<TDelphiModuleExplorer>();
      explorer_->OnProgress = [&calls](int line, bool&) { calls.push_back(line); };
      explorer_->ExploreText(strings, text);
      return DumpModel(Model(), &Messages());
    };
    std::vector<int> inPlace;
    std::vector<int> copied;
    const String fromText = run(nullptr, inPlace);
    const String fromLines = run(&lines, copied);
    EXPECT_EQ(fromText, fromLines);
    EXPECT_EQ(inPlace, copied);
    EXPECT_FALSE(inPlace.empty());
  }
}

// Between declarations the explorer stops only at names that are block
// keywords in the mode. Names that share a block keyword's first letter and
// length ("Typo" and TYPE, "Recode" and RECORD, OPERATOR before
// dlmDelphi10Win32) are passed over like any other name: the model is the
// one of the same text with those names spelt with a letter no keyword
// starts with. The keywords themselves still start their declarations, in
// any case, right after such names, numbers and literals. A literal its line
// does not close, met among them, is reported as the token-by-token read
// reports it.
TEST_F(PascalExplorerTest, PassiveRunsStopOnlyAtBlockKeywords) {
  const String near =
      u"Typo Cases Eng Vax Conte Clasp Beget Recode User Processor Funcname Interview Lapel Tri Ask Obtain "
      u"Palace Proposal Threading Operator Desk Ini Fin Imp Resource Dispatch Constant";
  const auto unitWith = [](const String& words) {
    return u"unit Near;\r\ninterface\r\nconst C = 1;\r\nimplementation\r\n"
           u"procedure First;\r\nbegin\r\n  " +
           words + u" := 1 + $1F * 2.5 - 'x'#13#10;\r\n  " + words +
           u";\r\nend;\r\n\r\npROCEDURE Second(A: Integer);\r\nBEGIN\r\n  if A > 0 then " + words +
           u" else Exit;\r\nEnd;\r\n\r\nFunction Third: Integer; " + words +
           u" 3 'y' fUNCTION Fourth: Boolean;\r\nbegin Result := 'z' = " + words + u"; end;\r\n\r\nend.";
  };
  String plain = near;
  for (Char& c : plain) {
    if (c != u' ') c = u'q';
  }
  for (const TDelphiLanguageMode mode : {dlmDelphi7Win32, dlmDelphi10_1Win32}) {
    SCOPED_TRACE(static_cast<int>(mode));
    Parse(unitWith(near), mode);
    const String nearDump = DumpModel(Model(), &Messages());
    for (const char* name : {"First", "Second", "Third", "Fourth"}) {
      EXPECT_NE(ToUtf8(nearDump).find(name), std::string::npos) << name;
    }
    Parse(unitWith(plain), mode);
    EXPECT_EQ(nearDump, DumpModel(Model(), &Messages()));
  }

  const String unclosed =
      u"unit Open;\r\ninterface\r\nimplementation\r\nprocedure P;\r\nbegin\r\n  x := 1 + 'not closed\r\n"
      u"  y := 2;\r\nend;\r\nprocedure Q;\r\nbegin\r\nend;\r\nend.";
  TStringList lines;
  lines.SetText(unclosed);
  const auto run = [&](const TStrings* strings) {
    SetDelphiLanguageMode(dlmDelphi10_1Win32);
    explorer_ = std::make_unique<TDelphiModuleExplorer>();
    explorer_->ExploreText(strings, unclosed);
    return DumpModel(Model(), &Messages());
  };
  const String fromText = run(nullptr);
  EXPECT_EQ(fromText, run(&lines));
  const std::vector<std::string> messages = MessageLines();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].find("Invalid token"), std::string::npos) << messages[0];
}

// Reads through the passive loops only (as PassiveKeywordProbe) and
// records, at each token they stop at and at each progress call, what
// NextToken leaves of the tokens passed over: the identifier history, the
// previous token and the pending prolog line.
class PassiveRecordProbe : public PassiveKeywordProbe {
 public:
  using PassiveKeywordProbe::PassiveKeywordProbe;
  void Polled() { polls.push_back(ToUtf8(Token()) + " " + Records()); }
  std::vector<std::string> stops;
  std::vector<std::string> polls;

 protected:
  void Stopped(bool namePassed) override {
    stops.push_back(ToUtf8(Token()) + (namePassed ? " after names " : " ") + Records());
  }

 private:
  std::string Records() const {
    std::string records;
    for (int i = 1; i >= 0; --i) {
      records += ToUtf8(Ident(i).Text) + "@" + std::to_string(Ident(i).Line) + ":" + std::to_string(IdentColumn(i)) +
                 "/" + std::to_string(Ident(i).PrologLine) + " ";
    }
    return records + "prev " + ToUtf8(String(PreviousTokenText())) + "@" + std::to_string(LastTokenLine()) + ":" +
           std::to_string(LastTokenColumn()) + " prolog " + std::to_string(PrologLine());
  }
};

// The passive loops pass over runs of names and symbols off the lines and
// write what NextToken would have left of them only when the run ends (or
// before a progress call): the last two names (with their prolog lines), the
// last token, and the pending prolog lines a name or symbol cleared. They
// must leave what the token-by-token read leaves: read in place without and
// with a progress handler, over copied lines and through NextToken for the
// metrics, at the same stops and the same progress calls. The texts put the
// last token on an earlier line than the stop, numbers and literals last,
// comments and attributes before names ("]" clears no pending line where
// attributes are allowed), blank lines (which may drop the pending comment
// line), runs cut by comments, non-ASCII names and symbols, and a text that
// ends inside a run.
TEST_F(PascalExplorerTest, PassiveRunsLeaveWhatTokenByTokenLeaves) {
  struct Case {
    const char* text;
    const char* firstStop;  // the first stop's record, read in place without a progress handler
  };
  const Case cases[] = {
      {"a b c begin", "begin after names b@1:3/-1 c@1:5/-1 prev c@1:6 prolog -1"},
      {"; a end", "end after names @0:0/-1 a@1:3/-1 prev a@1:4 prolog -1"},
      {"x := y + 1;\r\n  z := 'q'#13;\r\n\r\nend", "end after names y@1:6/-1 z@2:3/-1 prev ;@2:15 prolog -1"},
      {"x 1 y 'z'\r\n  $1F 2.5e3 begin", "begin after names x@1:1/-1 y@1:5/-1 prev 2.5e3@2:12 prolog -1"},
      {"{ doc }\r\n] Foo Bar;\r\n\r\nvar", "var after names Foo@2:3/0 Bar@2:7/-1 prev ;@2:11 prolog -1"},
      {"{ doc }\r\n]\r\n\r\n\r\n  Foo\r\nbegin", "begin after names @0:0/-1 Foo@5:3/0 prev Foo@5:6 prolog -1"},
      {"{ doc }\r\n1 ] y end", nullptr},
      {"{ doc }\r\n1 'a' y end", "end after names @0:0/-1 y@2:7/0 prev y@2:8 prolog -1"},
      {"; [Attr] Name ] x begin", "[ @0:0/-1 @0:0/-1 prev ;@1:2 prolog 0"},
      {"p.q.r\r\n  (s) // c\r\n t end", "end after names s@2:4/-1 t@3:2/-1 prev t@3:3 prolog -1"},
      {"p { c } q (* d *) r {$R+} s begin", "begin after names r@1:19/-1 s@1:27/-1 prev s@1:28 prolog -1"},
      {"F\u00e9 := \u00df \u00a7 x\u0394y; end",
       "end after names \u00df@1:7/-1 x\u0394y@1:11/-1 prev ;@1:15 prolog -1"},
      {"abcdefghijklmnopqrstuvwxyz0123 := abcdefghijklmnopq;\r\nbegin",
       "begin after names abcdefghijklmnopqrstuvwxyz0123@1:1/-1 abcdefghijklmnopq@1:35/-1 prev ;@1:53 prolog -1"},
      {"a := b", nullptr},
  };
  const auto run = [&](const Case& c, int way, bool emptyLines, TDelphiLanguageMode mode) {
    const String text = FromUtf8(c.text);
    TStringList lines;
    lines.SetText(text);
    Options().SetEmptyLineUnassociatesComment(emptyLines);
    SetDelphiLanguageMode(mode);
    auto probe = std::make_unique<PassiveRecordProbe>(way == 3);
    probe->SetExploreLevel(1);
    PassiveRecordProbe* polled = probe.get();
    if (way != 0) probe->OnProgress = [polled](int, bool&) { polled->Polled(); };
    probe->ExploreText(way == 2 ? &lines : nullptr, text);
    return probe;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    for (const bool emptyLines : {false, true}) {
      for (const TDelphiLanguageMode mode : {dlmDelphi10_1Win32, dlmDelphi7Win32}) {
        SCOPED_TRACE(std::to_string(emptyLines) + " " + std::to_string(static_cast<int>(mode)));
        const std::unique_ptr<PassiveRecordProbe> fast = run(c, 0, emptyLines, mode);
        const std::unique_ptr<PassiveRecordProbe> polled = run(c, 1, emptyLines, mode);
        const std::unique_ptr<PassiveRecordProbe> copied = run(c, 2, emptyLines, mode);
        const std::unique_ptr<PassiveRecordProbe> metrics = run(c, 3, emptyLines, mode);
        EXPECT_EQ(fast->stops, copied->stops);
        EXPECT_EQ(polled->stops, copied->stops);
        EXPECT_EQ(metrics->stops, copied->stops);
        EXPECT_EQ(polled->polls, copied->polls);
        EXPECT_EQ(metrics->polls, copied->polls);
        EXPECT_FALSE(copied->polls.empty());
        if (c.firstStop != nullptr && !emptyLines && mode == dlmDelphi10_1Win32) {
          ASSERT_FALSE(fast->stops.empty());
          EXPECT_EQ(fast->stops[0], c.firstStop);
        }
      }
    }
  }
  // What the prolog rules make of some of the cases above: a blank line
  // drops the pending comment line only when the option asks for it, "]"
  // keeps it only where attributes are allowed, and an attribute's line goes
  // to the first name after it.
  struct PrologCase {
    const char* text;
    bool emptyLines;
    TDelphiLanguageMode mode;
    std::size_t stop;
    const char* record;
  };
  const PrologCase prologCases[] = {
      {"{ doc }\r\n]\r\n\r\n\r\n  Foo\r\nbegin", true, dlmDelphi10_1Win32, 0,
       "begin after names @0:0/-1 Foo@5:3/-1 prev Foo@5:6 prolog -1"},
      {"{ doc }\r\n1 ] y end", false, dlmDelphi10_1Win32, 0, "end after names @0:0/-1 y@2:5/0 prev y@2:6 prolog -1"},
      {"{ doc }\r\n1 ] y end", false, dlmDelphi7Win32, 0, "end after names @0:0/-1 y@2:5/-1 prev y@2:6 prolog -1"},
      {"; [Attr] Name ] x begin", false, dlmDelphi10_1Win32, 1,
       "begin after names Name@1:10/0 x@1:17/-1 prev x@1:18 prolog -1"},
      {"; [Attr] Name ] x begin", false, dlmDelphi7Win32, 0,
       "begin after names Name@1:10/-1 x@1:17/-1 prev x@1:18 prolog -1"},
  };
  for (const PrologCase& c : prologCases) {
    SCOPED_TRACE(c.text);
    const std::unique_ptr<PassiveRecordProbe> fast = run(Case{c.text, nullptr}, 0, c.emptyLines, c.mode);
    ASSERT_GT(fast->stops.size(), c.stop);
    EXPECT_EQ(fast->stops[c.stop], c.record);
  }
}

// ---- one explorer, many texts ---------------------------------------------------------------

// An explorer reads each text as a new one would, whatever the text before
// left behind: a long comment, a mark over several lines, a list over
// several lines, an unterminated comment at the end, an invalid token.
TEST_F(PascalExplorerTest, EachTextOfOneExplorerReadsAsWithANewExplorer) {
  const String longComment = u"{ " + String(400, u'c') + u" }";
  const std::vector<String> texts = {
      u"unit A;\ninterface\nuses\n  SysUtils,\n  {$IFDEF X} Classes, {$ENDIF}\n  Very.Long.Unit.Name in "
      u"'src\\very.pas';\n" +
          longComment + u"\ntype\n  TA = class\n    // " + String(300, u'l') +
          u"\n    procedure M(const First: Integer;\n      var Second: string);\n    FField: array [0..9] of "
          u"Integer;\n  end;\nimplementation\nprocedure TA.M(const First: Integer; var Second: string);\nbegin\nend;\n"
          u"{ never closed\nend.\n",
      u"unit B;\ninterface\ntype\n  TB = record X: Integer; end;\nprocedure P(A: Integer);\nimplementation\n"
      u"procedure P(A: Integer);\nbegin\nend;\nend.\n",
      u"unit C;\ninterface\nuses Windows in 'w'#0, ;\nconst\n  K = 'unterminated;\ntype\n  TC = class(TObject)\n"
      u"    property V: Integer read FV;\n  end;\nimplementation\nend.\n",
  };
  std::vector<std::string> fresh;
  for (const String& text : texts) {
    Parse(text);
    fresh.push_back(ToUtf8(DumpModel(Model(), &Messages())));
  }
  // All orders of two texts, and each text read again after itself.
  Parse(texts[0]);
  for (size_t round = 0; round < 2; ++round) {
    for (size_t i = 0; i < texts.size(); ++i) {
      for (size_t j = 0; j < texts.size(); ++j) {
        SCOPED_TRACE(std::to_string(round) + ": text " + std::to_string(i) + " after " + std::to_string(j));
        explorer_->ExploreText(nullptr, texts[j]);
        explorer_->ExploreText(nullptr, texts[i]);
        EXPECT_EQ(ToUtf8(DumpModel(Model(), &Messages())), fresh[i]);
      }
    }
  }
  // The texts differ, so that a state left behind would show.
  EXPECT_NE(fresh[0], fresh[1]);
  EXPECT_NE(fresh[1], fresh[2]);
  EXPECT_NE(fresh[0].find("Very.Long.Unit.Name"), std::string::npos);
}

}  // namespace
}  // namespace qor
