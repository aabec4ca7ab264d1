// The live metrics on small units: each metric's threshold at its edge, the
// TODO and number rules, the void class sections, the with statements and
// hard-coded strings of Pascal, C#'s own number rule, the qualified names,
// and the options' clamping and switches.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "codemodel/csharp/CSharpModuleExplorer.h"
#include "codemodel/model/items/ModuleItem.h"
#include "codemodel/pascal/DelphiModuleExplorer.h"
#include "explorer/views/LiveMetrics.h"
#include "platform/rtl/system/SysUtils.h"
#include "tests/support/TestSupport.h"
#include "tools/metrics/MetricsHandlers.h"
#include "wizards/resstrings/ResStrUtils.h"

namespace qor::test {
namespace {

// Parses small Pascal and C# units held in strings and compares the metric hints the parse leaves
// behind. The handlers and the options are shared by the whole program, so the constructor
// installs the handlers and sets known limits, and the destructor undoes both. Pascal and CSharp
// run an explorer and turn its hints into texts through Hints; Only picks one category, so a test
// need not care about the others. Unit and ProcOfLines build source texts whose line numbers can
// be worked out.
class MetricsHandlersTest : public testing::Test {
 protected:
  MetricsHandlersTest() {
    InstallMetricsHandlers();
    ResetOptions();
    // Has to be asked before InitResStrUtils, since afterwards the options would exist in either
    // case.
    ownsResStr_ = ResStrOptions() == nullptr;
    InitResStrUtils();
  }
  ~MetricsHandlersTest() override {
    UninstallMetricsHandlers();
    // A limit or switch changed by a test would otherwise still hold in the next one.
    ResetOptions();
    // Released only if this fixture created them; otherwise they belong to whoever set them up
    // earlier.
    if (ownsResStr_) DoneResStrUtils();
  }
  bool ownsResStr_ = false;
  static void ResetOptions() {
    TQorLiveMetricsOptions& options = LiveMetricsOptions();
    // The value is a set of switched-off metrics, so 0 turns all of them on.
    options.SetDisabledMetrics(0);
    options.SetLongLine(128);
    options.SetLongMethod(50);
    options.SetLongParams(6);
    options.SetNestedProcs(3);
  }
  // "category: text @line:column" for each hint of the parse.
  static std::vector<std::string> Hints(const TModuleExplorer& explorer) {
    std::vector<std::string> out;
    // MetricsHandler cannot be called on a const explorer. The cast is only for that call; the
    // hints are just read.
    const TMessagesItem& hints = const_cast<TModuleExplorer&>(explorer).MetricsHandler().Hints();
    for (int i = 0; i < hints.GetMsgCount(); ++i) {
      const TMessageDetails& m = *hints.GetMessage(i);
      out.push_back(ToUtf8(m.Category + u": " + m.Text) + " @" + std::to_string(m.Line) + ":" +
                    std::to_string(m.Column));
    }
    return out;
  }
  // The explorer and its hints end with this function, so the hints are returned as copied texts.
  static std::vector<std::string> Pascal(const String& text) {
    TDelphiModuleExplorer explorer;
    explorer.ExploreText(nullptr, text);
    return Hints(explorer);
  }
  static std::vector<std::string> CSharp(const String& text) {
    TCSharpModuleExplorer explorer;
    explorer.ExploreText(nullptr, text);
    return Hints(explorer);
  }
  static std::vector<std::string> Only(const std::vector<std::string>& hints, const std::string& category) {
    std::vector<std::string> out;
    for (const std::string& h : hints) {
      if (h.rfind(category + ": ", 0) == 0) out.push_back(h.substr(category.size() + 2));
    }
    return out;
  }
  // A unit around the implementation part's text.
  static String Unit(const String& implementation, const String& interfaceTypes = String()) {
    return u"unit U;\r\ninterface\r\n" + (interfaceTypes.empty() ? String() : u"type\r\n" + interfaceTypes) +
           u"implementation\r\n" + implementation + u"end.\r\n";
  }
  // A procedure whose block spans lines lines in all.
  static String ProcOfLines(const String& name, int lines) {
    // The heading, begin and end take three lines, so 50 lines need 47 statements. Fewer than
    // three lines cannot be made.
    String text = u"procedure " + name + u";\r\nbegin\r\n";
    for (int i = 0; i < lines - 3; ++i) text += u"  Sleep(0);\r\n";
    return text + u"end;\r\n";
  }
};

// The limits do not work alike. A method of 50 lines and a list of 6 parameters are reported at
// limits of 50 and 6, while nested procedures must exceed theirs: 3 pass at a limit of 3, and 4
// are reported.
TEST_F(MetricsHandlersTest, ThresholdsAtTheirEdges) {
  const String text = Unit(ProcOfLines(u"Fifty", 50) + ProcOfLines(u"FortyNine", 49) +
                           u"procedure Nest3;\r\n  procedure A; begin end;\r\n  procedure B; begin end;\r\n"
                           u"  procedure C; begin end;\r\nbegin\r\nend;\r\n"
                           u"procedure Nest4;\r\n  procedure A; begin end;\r\n  procedure B; begin end;\r\n"
                           u"  procedure C; begin end;\r\n  procedure D; begin end;\r\nbegin\r\nend;\r\n"
                           u"procedure Six(a, b, c: Integer; d, e: string; f: Byte);\r\nbegin\r\nend;\r\n"
                           u"procedure Five(a, b, c: Integer; d, e: string);\r\nbegin\r\nend;\r\n"
                           u"procedure Empty();\r\nbegin\r\nend;\r\n");
  const std::vector<std::string> hints = Pascal(text);
  const std::vector<std::string> methods = Only(hints, "Long methods");
  ASSERT_EQ(methods.size(), 1u) << testing::PrintToString(hints);
  // Compares only the start of the hint, which leaves its position out of the check.
  EXPECT_EQ(methods[0].substr(0, 16), "50 lines: Fifty ");
  EXPECT_EQ(Only(hints, "Many nested procedures").size(), 1u);
  EXPECT_EQ(Only(hints, "Many nested procedures")[0].substr(0, 28), "4 nested procedures in Nest4");
  const std::vector<std::string> params = Only(hints, "Long param lists");
  ASSERT_EQ(params.size(), 1u) << testing::PrintToString(hints);
  EXPECT_EQ(params[0].substr(0, 14), "6 params in Si");
}

TEST_F(MetricsHandlersTest, AParameterListCountsItsNamesAndAnEmptyOneNothing) {
  // With the limit at 1, a procedure with no parameters must still give no hint. "a, b: Integer"
  // is one group with one type but counts as 2.
  LiveMetricsOptions().SetLongParams(1);
  const std::vector<std::string> params =
      Only(Pascal(Unit(u"procedure Two(a, b: Integer);\r\nbegin\r\nend;\r\nprocedure None;\r\nbegin\r\nend;\r\n")),
           "Long param lists");
  ASSERT_EQ(params.size(), 1u);
  EXPECT_EQ(params[0].substr(0, 15), "2 params in Two");
}

TEST_F(MetricsHandlersTest, LongLinesAboveTheLimitNameTheirRoutine) {
  const String limit(118, u'x');  // "  S := '" + 118 + "';" is 128 long
  const String text = Unit(u"procedure P;\r\nvar S: string;\r\nbegin\r\n  S := '" + limit + u"';\r\n  S := '" + limit +
                           u"x';\r\nend;\r\n");
  LiveMetricsOptions().SetMetricEnabled(mtHardCodedStrings, false);
  EXPECT_EQ(Only(Pascal(text), "Long lines"), (std::vector<std::string>{"129 columns (P) @8:129"}));
}

TEST_F(MetricsHandlersTest, TodoCommentsAndTheirNeighbours) {
  struct Case {
    const Char* comment;
    const char* hint;  // "" for none
  };
  const Case cases[] = {
      {u"// TODO: fix this", "TODO: fix this"},
      {u"{ TODO -oMe tidy }", "TODO -oMe tidy "},
      {u"(* todo fix *)", "todo fix "},
      {u"//TODO", "TODO"},
      {u"// TODOS are many", ""},
      {u"// TOD", ""},
      {u"{ to do }", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ToUtf8(TodoCommentText(c.comment)), c.hint) << ToUtf8(c.comment);
  }
  const std::vector<std::string> todo =
      Only(Pascal(Unit(u"procedure P;\r\nbegin\r\n  // TODO: fix\r\nend;\r\n")), "TODO");
  // Lines and columns of a hint count from 1: the comment is on the unit's sixth line after two
  // blanks.
  EXPECT_EQ(todo, (std::vector<std::string>{"TODO: fix (P) @6:3"}));
}

TEST_F(MetricsHandlersTest, MagicNumbersByLanguage) {
  const std::vector<std::string> pascal = Only(Pascal(Unit(u"procedure P;\r\nvar I: Integer; R: Double;\r\nbegin\r\n"
                                                           u"  I := 0; I := 1; I := $0; I := $1; R := 0.0;\r\n"
                                                           u"  I := 2; I := $FF; R := 1.5;\r\nend;\r\n")),
                                               "Magic numbers");
  EXPECT_EQ(pascal, (std::vector<std::string>{"2 in P @8:8", "$FF in P @8:16", "1.5 in P @8:26"}));
  // C# allows the plain 0 and 1, but 0x0 and 0.0 are reported although their value is zero.
  const std::vector<std::string> csharp = Only(
      CSharp(u"class C {\r\n  void M() {\r\n    int i = 0; i = 1; i = 0x0; double d = 0.0; i = 2;\r\n  }\r\n}\r\n"),
      "Magic numbers");
  EXPECT_EQ(csharp, (std::vector<std::string>{"0x0 in C.M @3:27", "0.0 in C.M @3:43", "2 in C.M @3:52"}));
}

TEST_F(MetricsHandlersTest, VoidSectionsWithStatementsAndStrings) {
  // private is followed at once by public, and const by a method, so both are void. public holds
  // Run and is not reported.
  const String types =
      u"  TA = class\r\n  private\r\n  public\r\n    procedure Run;\r\n  const\r\n    procedure Go;\r\n  end;\r\n";
  const String text = Unit(
      u"procedure TA.Run;\r\nbegin\r\n  with Self.Owner do Free;\r\n  Caption := 'Hello world';\r\n"
      u"end;\r\nprocedure TA.Go;\r\nbegin\r\nend;\r\n",
      types);
  const std::vector<std::string> hints = Pascal(text);
  // The const section comes before private although it stands lower in the class, so the list is
  // not in source order.
  EXPECT_EQ(Only(hints, "Void class sections"),
            (std::vector<std::string>{"void const section @8:3", "void private visibility @5:3"}));
  EXPECT_EQ(Only(hints, "with statements"), (std::vector<std::string>{"with Self.Owner (TA.Run) @14:3"}));
  EXPECT_EQ(Only(hints, "Hard coded strings"), (std::vector<std::string>{"'Hello world' in TA.Run @15:14"}));
}

TEST_F(MetricsHandlersTest, QualifiedNamesOfMethodsAndNestedRoutines) {
  TDelphiModuleExplorer explorer;
  explorer.ExploreText(nullptr,
                       Unit(u"procedure TForm1.Button1Click(Sender: TObject);\r\nbegin\r\nend;\r\n"
                            u"procedure Outer;\r\n  procedure Inner; begin end;\r\nbegin\r\nend;\r\n",
                            u"  TForm1 = class\r\n    procedure Button1Click(Sender: TObject);\r\n  end;\r\n"));
  TCodeItem::TCodeItemList routines;
  // Asks only for implementations and procedures, so the declaration of Button1Click inside the
  // class adds no second name.
  explorer.Model().GetItems(routines, TCodeItems{ckMethodImpl, ckProcedure}, true);
  std::vector<std::string> names;
  for (const TCodeItem* item : routines) {
    names.push_back(ToUtf8(MetricsQualifiedName(*item)));
    // Inner is reached as a child of Outer and gets its outer routine's name in front. It is
    // expected once, so the list of routines itself does not contain it.
    for (int i = 0; i < item->GetChildCount(); ++i) names.push_back(ToUtf8(MetricsQualifiedName(*item->GetChild(i))));
  }
  EXPECT_EQ(names, (std::vector<std::string>{"TForm1.Button1Click", "Outer", "Outer.Inner"}));
}

TEST_F(MetricsHandlersTest, DisabledMetricsGiveNoHintsAndThresholdsStayPositive) {
  const String text = Unit(ProcOfLines(u"Fifty", 60) + u"procedure P;\r\nbegin\r\n  // TODO: x\r\n  P(2);\r\nend;\r\n");
  // Shows that the text does produce hints, without which the empty result after switching off
  // would prove nothing.
  EXPECT_FALSE(Pascal(text).empty());
  LiveMetricsOptions().SetDisabledMetrics(kAllMetrics);
  EXPECT_EQ(Pascal(text), std::vector<std::string>{});
  // A separate options object, so the limits used by the parses are not touched. Zero and negative
  // limits are raised to 1.
  TQorMetricsOptions options;
  options.SetLongMethod(0);
  options.SetLongLine(-5);
  EXPECT_EQ(options.LongMethod(), 1);
  EXPECT_EQ(options.LongLine(), 1);
}

// Twenty thousand nested routines and classes, on a small stack: the
// handlers walk the model without recursing.
TEST_F(MetricsHandlersTest, DeeplyNestedUnitsAreMeasuredOnASmallStack) {
  constexpr int kDepth = 20000;
  String procedures = u"unit P;\ninterface\nimplementation\n";
  // A heading without a body before the next one makes the next procedure local to it, so the
  // routines nest 20000 deep. The bodies that follow close them from the inside out.
  for (int i = 0; i < kDepth; ++i) procedures += u"procedure P" + IntToStr(i) + u"(a, b, c, d, e, f: Integer);\n";
  for (int i = 0; i < kDepth; ++i) procedures += u"begin end;\n";
  procedures += u"end.\n";
  String classes = u"unit C;\ninterface\ntype\n  TC0 = class\n  private\n  public\n";
  // Each class is declared in the public section of the one around it, so that section is filled
  // everywhere except in the innermost class.
  for (int i = 1; i < kDepth; ++i) classes += u"  type TC" + IntToStr(i) + u" = class\n  private\n  public\n";
  for (int i = 0; i < kDepth; ++i) classes += u"  end;\n";
  classes += u"implementation\nend.\n";
  // 256 KB shared among 20000 levels is about 13 bytes for each, far less than one call needs, so
  // a walk that recursed once per level would overflow.
  test::RunWithStack(256 * 1024, [&] {
    // Every routine has six parameters; every class a void private section,
    // and the innermost one a void public section too.
    EXPECT_EQ(Only(Pascal(procedures), "Long param lists").size(), static_cast<size_t>(kDepth));
    EXPECT_EQ(Only(Pascal(classes), "Void class sections").size(), static_cast<size_t>(kDepth + 1));
  });
}

TEST_F(MetricsHandlersTest, MixedLineBreaksAreReported) {
  EXPECT_FALSE(HasIrregularLineBreaks(u"a\r\nb\r\n"));
  // Line feeds alone are as regular as CR LF pairs; only a mixture counts, and a lone carriage
  // return beside a pair is one too.
  EXPECT_FALSE(HasIrregularLineBreaks(u"a\nb\n"));
  EXPECT_TRUE(HasIrregularLineBreaks(u"a\r\nb\nc"));
  EXPECT_TRUE(HasIrregularLineBreaks(u"a\rb\r\n"));
  // The line break hints still come with every metric switched off, so they do not depend on these
  // switches. Only the break after "interface" differs from the others, and the hints concern the
  // whole text, hence position 0:0.
  LiveMetricsOptions().SetDisabledMetrics(kAllMetrics);
  EXPECT_EQ(
      Pascal(u"unit U;\r\ninterface\nimplementation\r\nend.\r\n"),
      (std::vector<std::string>{"Irregular line breaks: Irregular line breaks detected @0:0",
                                "Irregular line breaks: Use pop up menu | \"Repair\" to normalize line breaks @0:0"}));
}

}  // namespace
}  // namespace qor::test
