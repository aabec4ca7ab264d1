// The call splitter, the parameter detector and the assignment analyser:
// tables of calls, argument texts and statements over small fixtures, and
// every simple call of real Free Pascal units split back into its own
// tokens.
#include "editing/pascal/editor/PascalParamDetection.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "codemodel/base/DataTypes.h"
#include "codemodel/language/PascalLanguage.h"
#include "codemodel/language/SourceLanguage.h"
#include "codemodel/lex/PascalTokenizer.h"
#include "codemodel/model/items/ClassItems.h"
#include "codemodel/model/items/MemberItems.h"
#include "codemodel/model/items/ModuleItem.h"
#include "foundation/core/QoStrUtils.h"
#include "platform/rtl/system/Exceptions.h"
#include "platform/rtl/text/String.h"
#include "tests/editing/PascalEditorFixture.h"
#include "tests/support/TestSupport.h"

namespace qor {
namespace {

// Checks three readers of Pascal text: one splits the call at the caret into argument texts, one
// turns such texts into a parameter list, and one takes an assignment apart. The first tests are
// tables over short texts, and the detector also gets a parsed unit with classes, locals and a
// nested routine. The last test collects calls from Free Pascal units with a token scan of its own
// and checks that the splitter finds the same arguments. Results are converted to UTF-8 strings,
// so that they can be compared with plain literals.
std::string U8(const String& s) { return ToUtf8(s); }

// Copies the list in its order into a vector, which the test macros can compare with a braced list
// and print element by element.
std::vector<std::string> ArgumentsOf(const TStringList& list) {
  std::vector<std::string> out;
  for (int i = 0; i < list.Count(); ++i) out.push_back(U8(list.Get(i)));
  return out;
}

// ---- splitting a call --------------------------------------------------------------

std::vector<std::string> Split(const std::string& text, int line, int column) {
  // The column must be that of the name in front of the parenthesis, not of the parenthesis. Line
  // and column count from 0, so "  Foo(A)" is split with 0 and 2.
  TStringList lines;
  lines.SetText(FromUtf8(text));
  TPascalValueParamParser parser;
  parser.Parse(lines, line, column);
  return ArgumentsOf(parser.Arguments());
}

TEST(PascalValueParamParserTest, SplitsTheCallAtTheCaret) {
  // The column picks the call: in "  Obj.Run(A)" column 2 is Obj, which a dot follows, and column
  // 6 is Run, which has the argument. An argument counts once a comma, a closing parenthesis or a
  // semicolon ends it, which is why "Foo(A, B" keeps A only. Nine arguments are returned, but ten
  // give an empty list and not the first nine.
  const struct {
    const char* text;
    int line;
    int column;
    std::vector<std::string> arguments;
  } cases[] = {
      {"  Foo(1, 'abc', 2.5, True, N);", 0, 2, {"1", "'abc'", "2.5", "True", "N"}},
      {"  Foo(A, Bar(B, C));", 0, 2, {"A", "Bar(B, C)"}},
      {"  Foo(A[1, 2]);", 0, 2, {"A[1, 2]"}},
      {"  Foo(A[B(1, 2)], C);", 0, 2, {"A[B(1, 2)]", "C"}},
      {"  Foo();", 0, 2, {}},
      {"  X := Foo(A);", 0, 2, {}},                          // the name is followed by ":="
      {"  Foo {why} (A, B);", 0, 2, {"A", "B"}},             // a comment before "("
      {"  Foo(A, , B);", 0, 2, {"A", "B"}},                  // a blank argument is dropped
      {"  Foo(A; B);", 0, 2, {"A"}},                         // ";" ends the call
      {"  Foo(A,\n    B +\n    C);", 0, 2, {"A", "B + C"}},  // lines joined by one blank
      {"  Foo(A, B", 0, 2, {"A"}},                           // the text ends: B is dropped
      {"  Foo(A, B[1", 0, 2, {"A"}},                         // the text ends inside brackets
      {"  Obj.Run(A)", 0, 2, {}},                            // "." is not the call's "("
      {"  Obj.Run(A)", 0, 6, {"A"}},
      {"  Foo(1, 2, 3, 4, 5, 6, 7, 8, 9);", 0, 2, {"1", "2", "3", "4", "5", "6", "7", "8", "9"}},
      {"  Foo(1, 2, 3, 4, 5, 6, 7, 8, 9, 10);", 0, 2, {}},  // ten arguments give none
      {"  Foo(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11);", 0, 2, {}},
      {"  Foo(A)", 5, 0, {}},  // a line beyond the text
  };
  for (const auto& c : cases) EXPECT_EQ(Split(c.text, c.line, c.column), c.arguments) << c.text;
}

// ---- detecting parameters ------------------------------------------------------------

const char* const kDetectionUnit = R"(unit Fixture;

interface

uses Classes;

type
  TButton = class
  public
    Caption: string;
  end;

  TItems = class
  private
    function GetItem(Index: Integer): TButton;
  public
    property Items[Index: Integer]: TButton read GetItem; default;
  end;

  TFoo = class
  end;

  TCustomer = class
  private
    FCaption: string;
    FItems: TItems;
  public
    property Caption: string read FCaption;
    procedure Run(var Total: Double; Sender: TObject; Lines: TStrings);
  end;

implementation

function TItems.GetItem(Index: Integer): TButton;
begin
  Result := nil;
end;

procedure TCustomer.Run(var Total: Double; Sender: TObject; Lines: TStrings);
const
  Limit = 10;
resourcestring
  SLocal = 'x';
var
  N: Integer;
  sName: string;
  Items: TItems;
  Total2: Double;

  function Twice(V: Integer): Int64;
  var
    Inner: Char;
    N: Word;
  begin
    Result := V * 2;
  end;

begin
  Foo(1, 'abc', 2.5, True, N);
end;

end.
)";

class PascalParamDetectorTest : public test::PascalEditorTest {
 protected:
  // Only loads the unit. Each test builds its own detector, because routine and class differ
  // between them.
  void SetUp() override {
    PascalEditorTest::SetUp();
    Load(FromUtf8(kDetectionUnit));
  }
  void TearDown() override {
    // Drops the prefix table that a test may have loaded, so that it cannot rename parameters such
    // as sName in a later test. It runs for tests that loaded none as well.
    FreeHungarianLookups();
    PascalEditorTest::TearDown();
  }
  TProcItem* Routine(StringView name) {
    TCodeItem::TCodeItemList list;
    // The kinds leave out method declarations inside a class, so a method is found by its
    // implementation, the item that has the locals as children.
    model_->GetItemsByName(name, list, TCodeItems{ckProcedure, ckMethodImpl}, true);
    for (TCodeItem* item : list) {
      // An item that refers on to an implementation is passed over, and the first routine without
      // such a reference is taken.
      if (auto* proc = dynamic_cast<TProcItem*>(item); proc != nullptr && proc->ImplRef() == nullptr) return proc;
    }
    // The failure is recorded but the test goes on, so the caller then gets nullptr.
    ADD_FAILURE() << "no routine " << U8(String(name));
    return nullptr;
  }
  TCodeItem* Customer() { return model_->FindType(u"TCustomer", kClassLikeKinds); }
  // The parameter text SetArguments gives for the argument texts.
  static std::string Detect(TCustomPascalParamDetector& detector, const std::vector<const char*>& arguments) {
    TStringList list;
    for (const char* a : arguments) list.Add(FromUtf8(a));
    detector.SetArguments(list);
    return U8(detector.Params().GetText());
  }
};

TEST_F(PascalParamDetectorTest, DetectsParametersFromArgumentTexts) {
  // The table maps the prefix s to String and asks for the prefix to be replaced by A in parameter
  // names. So sName becomes AName with the type of its declaration, "string", while sOther, which
  // is declared nowhere, takes the "String" of the table.
  test::TempDir dir;
  test::WriteBytes(dir.File("h.txt"),
                   "[Object Pascal]\r\ns=String\r\n[Object Pascal.Params]\r\n"
                   "ReplacePrefix=True\r\nReplaceWith=A\r\n");
  LoadHungarianLookup(dir.FileU("h.txt"));
  TPascalParamDetector detector(*editor_, Routine(u"Run"), Customer());
  // Some rows need several steps. In "FItems[0].Caption" the field is a TItems, the index goes
  // through its default property to a TButton, and Caption of that is a string. The last member
  // gives the parameter its name, an expression without a usable name gets Value, and Integer is
  // the type when nothing better is found.
  const struct {
    const char* argument;
    const char* parameter;
  } cases[] = {
      {"1", "Value: Integer"},
      {"'abc'", "const Value: string"},
      {"#13", "const Value: string"},
      {"2.5", "Value: Extended"},
      {"True", "Value: Boolean"},
      {"false", "Value: Boolean"},
      {"Format('%d', [N])", "Value: string"},
      {"N", "N: Integer"},
      {"Total", "var Total: Double"},         // a var parameter of the routine
      {"SLocal", "const SLocal: string"},     // a resource string
      {"Limit", "Limit: Integer"},            // an untyped constant
      {"Lines[I]", "const Value: string"},    // an item of a string list
      {"Items[I]", "Items: TButton"},         // the default array property
      {"FItems.Items[0]", "Items: TButton"},  // an array property indexed
      {"FItems[0].Caption", "Caption: string"},
      {"Sender as TButton", "Sender: TButton"},
      {"Sender as", "Sender: TObject"},       // no type after "as"
      {"TFoo.Create(Self)", "Create: TFoo"},  // the member chain names it
      {"Self", "Customer: TCustomer"},
      {"inherited Caption", "Caption: string"},
      {"inherited", "Value: Integer"},
      {"Caption", "Caption: string"},  // a member of the class
      {"TFoo", "Value: TFoo"},         // a type of the module
      {"Twice(N)", "Twice: Int64"},    // a local function
      {"sName", "AName: string"},      // the Hungarian name of a known string
      {"sOther", "AOther: String"},    // the Hungarian type of an unknown name
      {"begin", "Value: Integer"},     // a reserved word
      {"Unknown", "Unknown: Integer"},
      {"Unknown.Member", "Member: Integer"},
      {"X(1, 2) as TFoo", "X: TFoo"},
  };
  for (const auto& c : cases) EXPECT_EQ(Detect(detector, {c.argument}), c.parameter) << c.argument;
}

TEST_F(PascalParamDetectorTest, NamesUnnamedParametersUniquelyAndKeepsRepeatedNames) {
  TPascalParamDetector detector(*editor_, Routine(u"Run"), Customer());
  // Arguments without a name share one counter, so the second is Value1 although its type differs
  // from that of the first. N has a name of its own and does not use up a number.
  EXPECT_EQ(Detect(detector, {"1", "'abc'", "2.5", "True", "N"}),
            "Value: Integer; const Value1: string; Value2: Extended; Value3: Boolean; N: Integer");
  // Neighbours of the same type are joined under one type name. The two N stay as they are, only
  // the made-up names are kept apart, and the numbering has started again since the call before.
  EXPECT_EQ(Detect(detector, {"N", "N", "1", "2"}), "N, N, Value, Value1: Integer");
  EXPECT_EQ(Detect(detector, {}), "");
}

TEST_F(PascalParamDetectorTest, KnowsTheEnclosingRoutinesInnerFirst) {
  // The local function, a child of the method implementation.
  auto* twice = dynamic_cast<TProcItem*>(Routine(u"Run")->FindChild(u"Twice", TCodeItems{ckProcedure}));
  // Stops the test here, as the detector below is built on this routine.
  ASSERT_NE(twice, nullptr);
  TPascalParamDetector detector(*editor_, twice, Customer());
  // The declaration says Inner, so the lookup ignores case. Total belongs to the enclosing Run and
  // is known from inside Twice too.
  EXPECT_TRUE(detector.IsKnown(u"inner"));
  EXPECT_TRUE(detector.IsKnown(u"Total"));
  // Known holds names of the routines only. Caption is a member of the class, which the detector
  // searches separately.
  EXPECT_FALSE(detector.IsKnown(u"Caption"));
  // N is declared in both routines, as Word in Twice and as Integer in Run. The inner one must
  // win, and Total keeps the var of its declaration in Run.
  EXPECT_EQ(Detect(detector, {"V", "Inner", "Total", "N"}), "V: Integer; Inner: Char; var Total: Double; N: Word");
  // Another routine: Known is filled again.
  detector.SetRoutine(Customer(), Routine(u"GetItem"));
  // The names of the former routine must be gone, or locals of Twice would give types to arguments
  // in GetItem.
  EXPECT_FALSE(detector.IsKnown(u"Inner"));
  EXPECT_EQ(Detect(detector, {"Index"}), "Index: Integer");
}

TEST_F(PascalParamDetectorTest, ParamDeclarationAndUndeterminedTypes) {
  TPascalParamDetector detector(*editor_, Routine(u"Run"), Customer());
  EXPECT_EQ(U8(detector.ParamDeclaration(u"Sender as TButton")), "TButton");
  // The type of Total decides for the whole product.
  EXPECT_EQ(U8(detector.ParamDeclaration(u"Total * 2")), "Double");
  EXPECT_EQ(U8(detector.ParamDeclaration(u"TFoo.Create")), "TFoo");
  EXPECT_TRUE(detector.Params().Empty());  // Params is not touched
  // Integer counts as undetermined because it is also the answer for names the detector cannot
  // resolve, so a caller cannot tell the two apart. Case does not matter.
  for (const char* type : {"", "Integer", "integer"}) EXPECT_TRUE(detector.IsUndeterminedType(FromUtf8(type))) << type;
  for (const char* type : {"Int64", "string", "TFoo"})
    EXPECT_FALSE(detector.IsUndeterminedType(FromUtf8(type))) << type;
}

TEST_F(PascalParamDetectorTest, UnbalancedBracketsAbortSilently) {
  TPascalParamDetector detector(*editor_, Routine(u"Run"), Customer());
  // Both entry points throw when a bracket stays open, here a parenthesis and below a square
  // bracket, so callers have to expect the exception and get no partial result.
  EXPECT_THROW(detector.ParamDeclaration(u"Foo(A, B"), EAbort);
  TStringList arguments;
  arguments.Add(u"Lines[1");
  EXPECT_THROW(detector.SetArguments(arguments), EAbort);
}

TEST(CustomPascalParamDetectorTest, WithoutAModuleOnlyTheFixedRulesApply) {
  TCustomPascalParamDetector detector;
  // A null routine is accepted and leaves nothing known.
  detector.CollectKnown(nullptr);
  EXPECT_EQ(U8(detector.ParamDeclaration(u"'x'")), "string");
  // With no class at hand Self falls back to Integer, while the table above gets TCustomer for it.
  EXPECT_EQ(U8(detector.ParamDeclaration(u"Self")), "Integer");
  EXPECT_EQ(U8(detector.ParamDeclaration(u"Form.Caption")), "Integer");
  // These two types come from the text alone, from the name before Create and from the name after
  // "as". The semicolon is not taken into the type.
  EXPECT_EQ(U8(detector.ParamDeclaration(u"TFoo.Create(nil)")), "TFoo");
  EXPECT_EQ(U8(detector.ParamDeclaration(u"X as TBar;")), "TBar");
}

// ---- reading an assignment -------------------------------------------------------------

TEST(PascalAssignmentAnalyzerTest, ReadsTheStatementOnALine) {
  // A statement can have an assignment without a complete expression: "X := Y" at the end of the
  // text has one, but nothing closes it, so the expression stays empty. A semicolon, else, end or
  // finally closes it. Positions are column first: in "    Obj.Items[I] := Foo(A, B);" the target
  // starts at 4, is 12 characters long and is followed by a blank, so the sign is at 17. Without
  // an assignment the position is 0, 0.
  const struct {
    const char* text;
    int line;
    bool forLoop, assigns, complete;
    const char* assigned;
    const char* expression;
    TPoint start;  // column, line
    TPoint assignPos;
  } cases[] = {
      {"  X := A + B;", 0, false, true, true, "X", "A + B", {2, 0}, {4, 0}},
      {"  X := A mod B;", 0, false, true, false, "X", "", {2, 0}, {4, 0}},  // mod stops the expression
      {"  for I := 0 to 9 do", 0, true, true, false, "I", "", {6, 0}, {8, 0}},
      {"  if A then X := 1;", 0, false, false, false, "", "", {2, 0}, {0, 0}},
      {"  X := 1 else", 0, false, true, true, "X", "1", {2, 0}, {4, 0}},
      {"  X := Y end", 0, false, true, true, "X", "Y", {2, 0}, {4, 0}},
      {"  X := Y finally", 0, false, true, true, "X", "Y", {2, 0}, {4, 0}},
      {"  X := A +\n    B * C;", 0, false, true, true, "X", "A + B * C", {2, 0}, {4, 0}},
      {"\n\n    Obj.Items[I] := Foo(A, B);", 0, false, true, true, "Obj.Items[I]", "Foo(A, B)", {4, 2}, {17, 2}},
      {"  X := Y := Z;", 0, false, true, false, "X", "", {2, 0}, {4, 0}},
      {"  X := Y", 0, false, true, false, "X", "", {2, 0}, {4, 0}},  // the text ends
      {"  Foo(A);", 0, false, false, false, "", "", {2, 0}, {0, 0}},
      {"  X := 1;", 3, false, false, false, "", "", {0, 0}, {0, 0}},  // beyond the text
      {"  Y := X is TFoo;", 0, false, true, true, "Y", "X is TFoo", {2, 0}, {4, 0}},
  };
  for (const auto& c : cases) {
    // Adds the text to each failure message, as the seven checks below do not say which row they
    // belong to.
    SCOPED_TRACE(c.text);
    TStringList lines;
    lines.SetText(FromUtf8(c.text));
    TPascalAssignmentAnalyzer analyzer(lines);
    analyzer.Analyze(c.line);
    EXPECT_EQ(analyzer.IsForLoop(), c.forLoop);
    EXPECT_EQ(analyzer.HasAssignment(), c.assigns);
    EXPECT_EQ(analyzer.HasCompleteExpression(), c.complete);
    EXPECT_EQ(U8(analyzer.AssignedText()), c.assigned);
    EXPECT_EQ(U8(analyzer.ExpressionText()), c.expression);
    EXPECT_EQ(analyzer.StatementStart(), c.start);
    EXPECT_EQ(analyzer.AssignPos(), c.assignPos);
  }
}

TEST(PascalAssignmentAnalyzerTest, TellsWhereTheCaretLiesAndResetsForEachLine) {
  TStringList lines;
  lines.SetText(u"  X := A + B;\n  if A then X := 1;\n");
  TPascalAssignmentAnalyzer analyzer(lines);
  analyzer.Analyze(0);
  // The sign covers columns 4 and 5. Only its first column counts as at the assignment, and from
  // column 5 on the caret is in the expression.
  EXPECT_TRUE(analyzer.IsBeforeOrAtAssignment(0, 4));  // on the ":="
  EXPECT_FALSE(analyzer.IsInExpression(0, 4));
  EXPECT_FALSE(analyzer.IsBeforeOrAtAssignment(0, 5));
  EXPECT_TRUE(analyzer.IsInExpression(0, 5));
  // A caret on a following line counts as in the expression as well.
  EXPECT_TRUE(analyzer.IsInExpression(1, 0));
  analyzer.Analyze(1);
  EXPECT_FALSE(analyzer.HasAssignment());
  EXPECT_EQ(U8(analyzer.AssignedText()), "");
  EXPECT_FALSE(analyzer.IsInExpression(1, 10));  // no complete expression
}

// ---- real code -------------------------------------------------------------------------------

// A call of real code: the position of its name and its argument tokens.
struct SimpleCall {
  int line = 0;    // 0-based
  int column = 0;  // 0-based
  String source;   // the argument tokens as written, joined by blanks
  // Commas outside nested parentheses plus one, so "Foo(A, Bar(B, C))" has two.
  int arguments = 0;
};

// The calls whose arguments hold only identifiers, literals, numbers,
// dots, commas and nested parentheses: a name that is no reserved word,
// then "(" directly. Calls with comments or directives inside are left
// out.
std::vector<SimpleCall> SimpleCalls(const TStrings& lines) {
  std::vector<SimpleCall> calls;
  TPascalTokenizer t(lines);
  t.SetNumberMode(true);
  t.SetTolerateInvalid(true);
  // Nothing is skipped, so comments and directives arrive as tokens and rule out the call they
  // stand in. If they were dropped, such a call would look simple.
  t.SetSkipKinds(TTokenKinds{});
  struct Token {
    TTokenKind kind;
    String text;
    int line, column;
  };
  std::vector<Token> tokens;
  // All tokens are collected first, because the scan below looks ahead from each name and then
  // returns to the token after it. The tokenizer counts lines and columns from 1, the parser from
  // 0.
  for (TTokenKind kind = t.NextToken(); kind != TTokenKind::End; kind = t.NextToken())
    tokens.push_back({kind, t.TokenText(), t.LineNo() - 1, t.TokenColumn() - 1});
  const TSourceLanguage* pascal = PascalLanguage();
  // Written as i + 1 < size, since size - 1 would wrap around for an empty list.
  for (size_t i = 0; i + 1 < tokens.size(); ++i) {
    // Reserved words are delivered as identifiers too, so the kind is not enough to find a name.
    if (tokens[i].kind != TTokenKind::Identifier || pascal->IsReservedWord(tokens[i].text)) continue;
    if (tokens[i + 1].kind != TTokenKind::Symbol || tokens[i + 1].text != u"(") continue;
    // Starts with one argument, as each comma at depth 1 adds one more. The case of no argument at
    // all is sorted out after the loop.
    SimpleCall call{tokens[i].line, tokens[i].column, String(), 1};
    // The opening parenthesis at i + 1 is counted here already, and the loop starts behind it.
    int depth = 1;
    bool simple = true;
    bool empty = true;
    size_t j = i + 2;
    for (; j < tokens.size() && simple; ++j) {
      const Token& tok = tokens[j];
      if (tok.kind == TTokenKind::Symbol) {
        if (tok.text == u"(") {
          ++depth;
        } else if (tok.text == u")") {
          // Leaves before the closing parenthesis is added to the source, with j still on that
          // token, which shows later that the call was closed.
          if (--depth == 0) break;
        } else if (tok.text == u"," && depth == 1) {
          ++call.arguments;
        } else if (tok.text != u"." && tok.text != u",") {
          simple = false;
        }
      } else if (tok.kind == TTokenKind::Identifier) {
        simple = !pascal->IsReservedWord(tok.text);
      } else if (tok.kind != TTokenKind::Literal && tok.kind != TTokenKind::Number) {
        simple = false;
      }
      if (!simple) break;
      empty = false;
      if (!call.source.empty()) call.source += u" ";
      call.source += tok.text;
    }
    // Drops calls that are not simple, that the text does not close, or that are empty, as "Foo()"
    // would otherwise count as one argument. For "Foo(A, Bar(B, C))" the source is "A , Bar ( B ,
    // C )", and Bar is then found as a call of its own when i reaches it.
    if (!simple || j >= tokens.size() || empty) continue;
    calls.push_back(call);
  }
  return calls;
}

class PascalParamDetectionFpcTest : public test::PascalEditorTest {};

TEST_F(PascalParamDetectionFpcTest, RealCallsSplitIntoTheirOwnArguments) {
  std::vector<std::string> candidates;
  // Without the Free Pascal sample the test is skipped with a message that says what is missing,
  // and does not fail.
  if (const std::string missing = test::FpcSampleMissing(candidates); !missing.empty()) QOR_SKIP_MISSING() << missing;
  constexpr size_t kUnits = 50;
  test::TempDir work;
  test::SampleUnit unit;
  size_t units = 0;
  size_t calls = 0;
  size_t capped = 0;
  // The limit is tested first, so no further unit is looked for once fifty are done. Only units
  // that compile are counted.
  for (size_t next = 0; units < kUnits && test::NextCompilingSampleUnit(candidates, next, work, unit); ++units) {
    SCOPED_TRACE(unit.name);
    TStringList lines;
    lines.SetText(unit.text);
    // One parser serves all calls of the unit, so each Parse must replace the arguments of the
    // call before.
    TPascalValueParamParser parser;
    for (const SimpleCall& call : SimpleCalls(lines)) {
      parser.Parse(lines, call.line, call.column);
      const std::string where = unit.name + ":" + std::to_string(call.line + 1) + ": " + U8(call.source);
      // A call over the limit must give no arguments at all. It is counted apart, so it does not
      // help to reach the number of calls demanded below.
      if (call.arguments > TPascalValueParamParser::kMaxArguments) {
        EXPECT_EQ(parser.Arguments().Count(), 0) << where;
        ++capped;
        continue;
      }
      // Ends the test at the first wrong count, with the unit, the line counted from 1 and the
      // source of the call in the message.
      ASSERT_EQ(parser.Arguments().Count(), call.arguments) << where;
      String joined;
      for (int k = 0; k < parser.Arguments().Count(); ++k) joined += (k > 0 ? u", " : u"") + parser.Arguments().Get(k);
      // Compares tokens and not characters, because blanks differ: the joined text may read "A,
      // Bar(B, C)" where the source has a blank between all tokens.
      EXPECT_TRUE(SameTokens(joined, call.source, TSourceLanguageKind::lanPascal)) << where << "\n  " << U8(joined);
      ++calls;
    }
  }
  // These two checks keep the test from passing on an almost empty sample, in which the loops
  // above would compare little or nothing.
  EXPECT_EQ(units, kUnits) << "the sample holds fewer compiling units";
  EXPECT_GT(calls, 1000u);
  // Puts the counts into the test report, where a drop in covered calls can be seen even while the
  // test passes.
  RecordProperty("calls", static_cast<int>(calls));
  RecordProperty("capped", static_cast<int>(capped));
}

}  // namespace
}  // namespace qor
