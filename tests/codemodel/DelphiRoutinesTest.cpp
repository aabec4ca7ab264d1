// The routine grammar of the Delphi explorer: headings and directives, the
// four things a routine keyword starts, bodies and nested routines, the
// errors, and ExploreRoutineBody. Golden dumps of the fixtures
// tests/data/parser/routines-*.pas and events-*.pas show whole models.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "codemodel/language/SourceLanguage.h"
#include "codemodel/lex/Tokenizers.h"
#include "codemodel/model/items/ClassItems.h"
#include "codemodel/model/items/MemberItems.h"
#include "codemodel/model/items/ModuleItem.h"
#include "codemodel/model/services/ModelDump.h"
#include "codemodel/parse/ModuleExplorer.h"
#include "codemodel/pascal/DelphiExplorerSupport.h"
#include "codemodel/pascal/DelphiModuleExplorer.h"
#include "codemodel/pascal/PascalModuleExplorer.h"
#include "platform/rtl/classes/Classes.h"
#include "platform/rtl/system/Exceptions.h"
#include "tests/codemodel/PascalParserFixture.h"
#include "tests/support/TestSupport.h"

namespace qor {
namespace {

// Parses small Delphi units from strings and checks the routines that end up in the model:
// headings, directives, bodies, nested routines and messages. A test builds its source with Unit,
// hands it to the inherited Parse, and looks items up through Method, Impl and Proc or by child
// index. Many tests read the same routine twice, once over the explorer's fast path and once token
// by token or from a string list, and compare fields or whole DumpModel texts. Model() and
// Messages() show the latest exploration, so anything needed from an earlier one has to be copied
// out before the next Parse.
class DelphiRoutinesTest : public test::PascalParserTest {
 protected:
  // The false goes straight to the base fixture's constructor; the derived fixtures below inherit
  // the choice.
  DelphiRoutinesTest() : test::PascalParserTest(false) {}

  // Collects the texts in message order as copies, so a caller can shorten them without touching
  // the message list.
  std::vector<String> MessageTexts() const {
    std::vector<String> texts;
    for (int i = 0; i < Messages().GetMsgCount(); ++i) texts.push_back(Messages().GetMessage(i)->Text);
    return texts;
  }

  // Restricting the kind to ckMethod leaves out the implementation of the same name, which has the
  // kind ckMethodImpl and is found by Impl.
  TMethodItem* Method(StringView name) const { return Find<TMethodItem>(name, TCodeItems{ckMethod}); }
  // Looks through the direct children of the module, where method implementations stand, and
  // returns the first whose name matches, or nullptr. The name excludes the class: "procedure
  // TA.TB.Run" is found as "Run", and a generic method with its parameters, as in Impl(u"Get<K>").
  TMethodImplItem* Impl(StringView name) const {
    for (int i = 0; i < Model().GetChildCount(); ++i) {
      auto* impl = dynamic_cast<TMethodImplItem*>(Model().GetChild(i));
      if (impl != nullptr && impl->SameName(name)) return impl;
    }
    return nullptr;
  }
  // Matches standalone procedures and functions. Where a unit has both a declaration and an
  // implementation of one name, the tests that need a particular one use GetItemsByName or a child
  // index instead.
  TProcData* Proc(StringView name) const { return Find<TProcData>(name, TCodeItems{ckProcedure}); }

  // text parsed in mode gives the same model and messages with the fast
  // paths and read token by token (a metrics handler active).
  void ExpectInPlaceMatchesTokenByToken(const String& text, TDelphiLanguageMode mode) {
    Parse(text, mode);
    // The dump has to be made before the second Parse, because Model() and Messages() then
    // describe the new reading.
    const String inPlace = DumpModel(Model(), &Messages());
    {
      // Token by token reading lasts as long as this object lives, so the block confines it to the
      // second Parse and later parses use the fast paths again.
      const test::TokenByTokenReading tokenByToken;
      Parse(text, mode);
    }
    EXPECT_EQ(inPlace, DumpModel(Model(), &Messages()));
    // Two empty models would compare equal, so the comparison counts for something only if the
    // text gave at least one item.
    EXPECT_GT(Model().GetChildCount(), 0);
  }

  static String Unit(const String& intf, const String& impl) {
    return u"unit U;\ninterface\n" + intf + u"\nimplementation\n" + impl + u"\nend.\n";
  }
};

// ---- headings --------------------------------------------------------------------------

TEST_F(DelphiRoutinesTest, HeadingsReadParametersResultAndDirectives) {
  // Holds one heading with the fields it must give. An empty string stands for a part the heading
  // lacks, and cc covers the calling convention, which is kept apart from the directive set.
  struct Case {
    const Char* heading;
    const Char* params;
    const Char* result;
    TMethodDirectives directives;
    TCallConvention cc;
    const Char* external;
  };
  // Among the conventions the last real one wins: "stdcall; cdecl" gives ccCDecl. EXPORT and FAR
  // give way to a real convention on either side, so both "stdcall; export" and "export; stdcall"
  // give ccStdCall. Between the two of them the later wins: "far; export" gives ccExport. DELAYED
  // after an external clause becomes a directive and is cut from the external text, which ends at
  // "index 3".
  const Case cases[] = {
      {u"procedure P;", u"", u"", {}, ccDefault, u""},
      {u"function F(const A: Integer; var B): string; overload;",
       u"const A: Integer; var B",
       u"string",
       {pdOverload},
       ccDefault,
       u""},
      // Calling-convention precedence.
      {u"procedure P; stdcall; export;", u"", u"", {}, ccStdCall, u""},
      {u"procedure P; export; stdcall;", u"", u"", {}, ccStdCall, u""},
      {u"procedure P; stdcall; cdecl;", u"", u"", {}, ccCDecl, u""},
      {u"procedure P; far; export;", u"", u"", {}, ccExport, u""},
      {u"procedure P; safecall far;", u"", u"", {}, ccSafeCall, u""},
      // What follows EXTERNAL is kept as written.
      {u"function F: Cardinal; stdcall; external 'kernel32.dll' name 'GetTickCount';",
       u"",
       u"Cardinal",
       {pdExternal},
       ccStdCall,
       u"'kernel32.dll' name 'GetTickCount'"},
      {u"procedure P; external LibName + '.dll' index 3 delayed;",
       u"",
       u"",
       {pdExternal, pdDelayed},
       ccDefault,
       u"LibName + '.dll' index 3"},
      {u"procedure P; external;", u"", u"", {pdExternal}, ccDefault, u""},
      {u"procedure P; inline; forward;", u"", u"", {pdInline, pdForward}, ccDefault, u""},
  };
  for (const Case& c : cases) {
    Parse(Unit(c.heading, u""));
    // The heading is the first declaration of the interface part, hence child 1. The cast gives
    // nullptr if something other than a standalone routine was read, and the ASSERT then leaves
    // the whole test, not just this row.
    const TProcData* p = dynamic_cast<TProcData*>(Model().GetChild(1));
    ASSERT_NE(p, nullptr) << ToUtf8(c.heading);
    EXPECT_EQ(p->Parameters(), c.params) << ToUtf8(c.heading);
    EXPECT_EQ(p->DataNameField(), c.result) << ToUtf8(c.heading);
    EXPECT_EQ(p->Directives(), c.directives) << ToUtf8(c.heading);
    EXPECT_EQ(p->CallConvention(), c.cc) << ToUtf8(c.heading);
    EXPECT_EQ(p->ExternalSpec(), c.external) << ToUtf8(c.heading);
    // A heading that gives the right fields but also a message still fails here, and the message
    // text is printed with it.
    EXPECT_EQ(Messages().GetMsgCount(), 0) << ToUtf8(c.heading) << ": " << ToUtf8(Messages().GetText());
  }
}

// A heading read on one line and the same heading broken after "(" or
// EXTERNAL (which the explorer reads token by token) give the same routine:
// parameters, result, directives, external text and messages.
TEST_F(DelphiRoutinesTest, OneLineAndBrokenHeadingsGiveTheSameRoutine) {
  struct Case {
    const Char* oneLine;
    const Char* broken;
  };
  // The rows include faulty input such as "12ab", the reserved word Begin as a parameter name and
  // an external clause that runs into "begin". For these the two readings must agree on what is
  // salvaged and on the number of messages. The checks after the loop address rows by index, so a
  // new row belongs at the end.
  const Case cases[] = {
      {u"procedure P(A,  B: Integer;   const C);", u"procedure P(\nA,  B: Integer;   const C);"},
      {u"function F(A: TList<Integer>; B: Integer = 12): Boolean;",
       u"function F(\nA: TList<Integer>; B: Integer = 12): Boolean;"},
      {u"procedure P(X: Double = 1.5; Y: Integer = -1; Z: Pointer = nil);",
       u"procedure P(\nX: Double = 1.5; Y: Integer = -1; Z: Pointer = nil);"},
      {u"procedure P(A: Integer = 12ab);", u"procedure P(\nA: Integer = 12ab);"},
      {u"procedure P(  );", u"procedure P(\n  );"},
      {u"procedure P(var X: TRec.TInner; out Y: ^Byte) ;overload;",
       u"procedure P(\nvar X: TRec.TInner; out Y: ^Byte) ;overload;"},
      {u"procedure P(Begin: Integer);", u"procedure P(\nBegin: Integer);"},
      {u"procedure P(Strict, Final: Integer; A: T {c});", u"procedure P(\nStrict, Final: Integer; A: T {c});"},
      {u"function F: Cardinal; stdcall; external 'kernel32.dll' name 'GetTickCount';",
       u"function F: Cardinal; stdcall; external\n'kernel32.dll' name 'GetTickCount';"},
      {u"procedure P; external LibName + '.dll' index 3;", u"procedure P; external\nLibName + '.dll' index 3;"},
      {u"procedure P; external 'it''s' name 'P' delayed;", u"procedure P; external\n'it''s' name 'P' delayed;"},
      {u"procedure P; external Lib name 'a'#0;", u"procedure P; external\nLib name 'a'#0;"},
      {u"procedure P; external Lib begin", u"procedure P; external\nLib begin"},
  };
  // The defaults describe a heading that gave no routine. If both forms fail to produce one, these
  // fields compare equal, and the message and child counts still have to agree.
  struct Result {
    String params, result, external;
    TMethodDirectives directives;
    TCallConvention cc = ccDefault;
    int messages = 0;
    int children = 0;
  };
  // Parses the heading with a procedure Q in the implementation part. Q makes the child count
  // meaningful: a reading that ran too far past a broken heading would swallow it or shift the
  // children.
  auto read = [this](const Char* heading) {
    Parse(Unit(heading, u"procedure Q;"));
    Result r;
    r.children = Model().GetChildCount();
    // The messages are counted rather than compared by text, since a text ends in its line and
    // column and the line break in the second form moves those.
    r.messages = Messages().GetMsgCount();
    if (const auto* p = dynamic_cast<TProcData*>(Model().GetChild(1))) {
      r.params = p->Parameters();
      r.result = p->DataNameField();
      r.external = p->ExternalSpec();
      r.directives = p->Directives();
      r.cc = p->CallConvention();
    }
    return r;
  };
  for (const Case& c : cases) {
    const Result a = read(c.oneLine);
    const Result b = read(c.broken);
    EXPECT_EQ(a.params, b.params) << ToUtf8(c.oneLine);
    EXPECT_EQ(a.result, b.result) << ToUtf8(c.oneLine);
    EXPECT_EQ(a.external, b.external) << ToUtf8(c.oneLine);
    EXPECT_EQ(a.directives, b.directives) << ToUtf8(c.oneLine);
    EXPECT_EQ(a.cc, b.cc) << ToUtf8(c.oneLine);
    EXPECT_EQ(a.messages, b.messages) << ToUtf8(c.oneLine);
    EXPECT_EQ(a.children, b.children) << ToUtf8(c.oneLine);
  }
  // The one-line texts as read.
  EXPECT_EQ(read(cases[1].oneLine).params, u"A: TList<Integer>; B: Integer = 12");
  // Row 4 is "procedure P(  );". Blanks between the parentheses leave an empty parameter text, not
  // a blank one.
  EXPECT_EQ(read(cases[4].oneLine).params, u"");
  EXPECT_EQ(read(cases[9].oneLine).external, u"LibName + '.dll' index 3");
  // Row 6 names a parameter Begin. The reserved word gives exactly one message, so the equality
  // checked in the loop is not merely a match of two clean readings.
  EXPECT_EQ(read(cases[6].oneLine).messages, 1);
}

// A plain result type with its ";" on one line (scanned in place), and the
// directives after it, give the same routine as the same heading broken
// where the explorer reads it token by token.
TEST_F(DelphiRoutinesTest, PlainResultsAndDirectivesOnOneLineAndBrokenGiveTheSameRoutine) {
  struct Case {
    const Char* oneLine;
    const Char* broken;
  };
  // The rows mix plain results with ones a simple scan cannot finish: a generic type, the subrange
  // A..B, the reserved word Begin, a hint without a ";" before it, a final directive with no ";",
  // and EXPORTS, which begins like the directive EXPORT. Later checks use row indices, so the
  // order matters.
  const Case cases[] = {
      {u"function F: Integer;", u"function F:\nInteger;"},
      {u"function F: System.Types.TRect ;overload;", u"function F: System.\nTypes.TRect\n;\noverload\n;"},
      {u"function F: TList<Integer>; inline;", u"function F:\nTList<Integer>;\ninline;"},
      {u"function F: Begin;", u"function F:\nBegin;"},
      {u"function F: A..B;", u"function F:\nA..B;"},
      {u"function F: Integer platform;", u"function F:\nInteger platform;"},
      {u"procedure P; stdcall; export;", u"procedure P;\nstdcall;\nexport;"},
      {u"procedure P; far; export; stdcall ; overload;", u"procedure P;\nfar;\nexport;\nstdcall\n;\noverload;"},
      {u"procedure P; OverLoad; StdCall; Forward;", u"procedure P;\nOverLoad;\nStdCall;\nForward;"},
      {u"procedure P; inline; external 'k' name 'P';", u"procedure P;\ninline;\nexternal 'k' name 'P';"},
      {u"procedure P; overload; deprecated; unsafe;", u"procedure P;\noverload;\ndeprecated;\nunsafe;"},
      {u"procedure P; virtual; abstract;", u"procedure P;\nvirtual;\nabstract;"},
      {u"procedure P; cdecl", u"procedure P;\ncdecl"},
      {u"procedure P; exports;", u"procedure P;\nexports;"},
  };
  // Unlike the struct of the previous test, this one keeps the hints apart from the directives and
  // holds the message texts instead of their number.
  struct Result {
    String result;
    TMethodDirectives directives;
    THintDirectives hints;
    TCallConvention cc = ccDefault;
    String external;
    std::vector<String> messages;
    int children = 0;
  };
  auto read = [this](const Char* heading) {
    Parse(Unit(heading, u"procedure Q;"));
    Result r;
    r.children = Model().GetChildCount();
    // The texts without their places, which breaking the heading moves.
    for (String text : MessageTexts()) {
      const size_t at = text.rfind(u" in line ");
      if (at != String::npos) text.resize(at);
      r.messages.push_back(text);
    }
    if (const auto* p = dynamic_cast<TProcData*>(Model().GetChild(1))) {
      r.result = p->DataNameField();
      r.directives = p->Directives();
      r.hints = p->HintDirectivesField();
      r.cc = p->CallConvention();
      r.external = p->ExternalSpec();
    }
    return r;
  };
  for (const Case& c : cases) {
    const Result a = read(c.oneLine);
    const Result b = read(c.broken);
    EXPECT_EQ(a.result, b.result) << ToUtf8(c.oneLine);
    EXPECT_EQ(a.directives, b.directives) << ToUtf8(c.oneLine);
    EXPECT_EQ(a.hints, b.hints) << ToUtf8(c.oneLine);
    EXPECT_EQ(a.cc, b.cc) << ToUtf8(c.oneLine);
    EXPECT_EQ(a.external, b.external) << ToUtf8(c.oneLine);
    EXPECT_EQ(a.messages, b.messages) << ToUtf8(c.oneLine);
    EXPECT_EQ(a.children, b.children) << ToUtf8(c.oneLine);
  }
  // The one-line readings as such.
  EXPECT_EQ(read(cases[1].oneLine).result, u"System.Types.TRect");
  EXPECT_EQ(read(cases[1].oneLine).directives, TMethodDirectives{pdOverload});
  // Row 7 is "far; export; stdcall ; overload". The real convention comes third and replaces the
  // two before it, in spite of the blank before its ";".
  EXPECT_EQ(read(cases[7].oneLine).cc, ccStdCall);
  EXPECT_EQ(read(cases[8].oneLine).directives, (TMethodDirectives{pdOverload, pdForward}));
  // Row 10 has DEPRECATED between OVERLOAD and UNSAFE. It lands in the hints, not in the
  // directives.
  EXPECT_EQ(read(cases[10].oneLine).hints, THintDirectives{hdDeprecated});
  // Row 11 puts VIRTUAL and ABSTRACT on a standalone procedure, where they are reported as one
  // message for the pair.
  EXPECT_EQ(read(cases[11].oneLine).messages, std::vector<String>{u"Illegal procedure directives"});

  // In a class body the heading's end and the next member come out the same.
  const String oneLine = u"type\n  TA = class\n    function V: TObject; virtual; abstract;\n    F: Integer;\n  end;";
  const String broken = u"type\n  TA = class\n    function V:\nTObject;\nvirtual;\nabstract;\n    F: Integer;\n  end;";
  Parse(Unit(oneLine, u""));
  ASSERT_NE(Method(u"V"), nullptr);
  // These values are taken as copies because they are compared after the next Parse, when Method
  // finds an item of the new model.
  const TMethodDirectives directives = Method(u"V")->Directives();
  const String result(Method(u"V")->DataNameField());
  const int endColumn = Method(u"V")->EndPos();
  EXPECT_EQ(directives, (TMethodDirectives{pdVirtual, pdAbstract}));
  EXPECT_EQ(result, u"TObject");
  // F stands right behind the heading, so finding it shows that reading the directives stopped at
  // the last ";" and did not consume the next member.
  EXPECT_NE(Find(u"F"), nullptr);
  Parse(Unit(broken, u""));
  ASSERT_NE(Method(u"V"), nullptr);
  EXPECT_EQ(Method(u"V")->Directives(), directives);
  EXPECT_EQ(Method(u"V")->DataNameField(), result);
  // EndPos is a column on the line where the heading ends. In the broken form that line is
  // "abstract;", 9 characters long, so the end is 9. On one line the same ";" is the 43rd
  // character, which is the length of the string measured below.
  EXPECT_EQ(Method(u"V")->EndPos(), 9);
  EXPECT_EQ(endColumn, static_cast<int>(String(u"    function V: TObject; virtual; abstract;").size()));
  EXPECT_NE(Find(u"F"), nullptr);
  EXPECT_EQ(Messages().GetMsgCount(), 0) << ToUtf8(Messages().GetText());
}

// A parameter list over several lines read from a text (looked at ahead in
// the text) gives the same model and messages as the same lines read from a
// string list (token by token), whatever ends the lines.
TEST_F(DelphiRoutinesTest, ListsOverSeveralLinesReadFromTextAndFromLinesGiveTheSameModel) {
  // Each entry holds the lines of one interface part. Among them are blank lines inside a list,
  // comments, a tab, a default value split from its "=", and a list that is never closed. The two
  // long ones declare 28 names over 12 lines and 29 names over 13, and so differ by one line.
  const std::vector<std::vector<const Char*>> units = {
      {u"procedure P(A: Integer;", u"  B: string);"},
      {u"procedure P(", u"  A,  B: Integer;", u"", u"   ", u"  const C", u"  );"},
      {u"function F(A: Integer;\tB: Byte;", u"C: TRec.TInner = 12;  D: Pointer = nil", u"): Boolean; overload;"},
      {u"procedure P(A:", u"Integer", u")", u";"},
      {u"procedure P(A: Integer;", u"B: Integer;", u"{c} C: Integer);"},
      {u"procedure P(A: Integer; // c", u"B: Integer);"},
      {u"procedure P(A: Integer;", u"Begin: Integer);"},
      {u"procedure P(A: Integer;", u"B: string = 'x');"},
      {u"procedure P(A: Integer;", u"B: TList<Integer>; C: Integer", u"= -1);"},
      {u"procedure P(A: Integer;", u"B, C, D, E, F, G,", u"H, I, J, K, L,", u"M, N, O, P, Q,", u"R, S, T, U: Byte;",
       u"V,", u"W,", u"X,", u"Y,", u"Z,", u"AA,", u"AB: Word);"},
      {u"procedure P(A: Integer;", u"B, C, D, E, F, G,", u"H, I, J, K, L,", u"M, N, O, P, Q,", u"R, S, T, U: Byte;",
       u"V,", u"W,", u"X,", u"Y,", u"Z,", u"AA,", u"AB,", u"AC: Word);"},
      {u"type", u"  TA = class", u"    procedure M(A: Integer;", u"      B: Integer); virtual;", u"    F: Integer;",
       u"  end;"},
      {u"procedure P(A: Integer;", u"B: Integer"},
  };
  for (const auto& unit : units) {
    std::vector<String> lines = {u"unit U;", u"interface"};
    for (const Char* line : unit) lines.push_back(line);
    // These lines follow every entry. For the list without ")" they are what the reader runs into,
    // so both readings must also recover at the same place.
    for (const Char* line : {u"implementation", u"procedure Q;", u"begin", u"end;", u"end."}) lines.push_back(line);
    const std::string label = ToUtf8(unit[0]) + " / " + ToUtf8(unit[1]);

    TStringList list;
    for (const String& line : lines) list.Add(line);
    // ExploreText is called directly here, so the language mode has to be set by hand first. It
    // must be the mode in which the Parse calls below read, or the dumps could differ for that
    // reason alone.
    SetDelphiLanguageMode(dlmDelphi10_1Win32);
    // The new explorer goes into explorer_, the member behind Model() and Messages(), so the dump
    // below describes this reading.
    explorer_ = std::make_unique<TDelphiModuleExplorer>();
    explorer_->ExploreText(&list, StringView());
    const String expected = DumpModel(Model(), &Messages());

    // The same lines are joined with each line end in turn and must give the dump of the string
    // list. The number in the label is the length of the line end: 2 for the pair, 1 for either
    // single character.
    for (const Char* lineEnd : {u"\r\n", u"\n", u"\r"}) {
      String text;
      for (const String& line : lines) text += line + lineEnd;
      Parse(text);
      EXPECT_EQ(DumpModel(Model(), &Messages()), expected) << label << " (" << ToUtf8(lineEnd).size() << ")";
    }
  }
  // The texts as read.
  Parse(u"unit U;\ninterface\nprocedure P(\n  A,  B: Integer;\n\n  const C\n  );\nimplementation\nend.\n");
  // Runs of blanks and line breaks, even an empty line, shrink to one blank, and none is left
  // before the ")". The parameter text therefore does not depend on the layout of the source.
  EXPECT_EQ(Proc(u"P")->Parameters(), u"A, B: Integer; const C");
  Parse(u"unit U;\ninterface\nprocedure P(A:\nInteger\n)\n;\nimplementation\nend.\n");
  EXPECT_EQ(Proc(u"P")->Parameters(), u"A: Integer");
  EXPECT_EQ(Messages().GetMsgCount(), 0) << ToUtf8(Messages().GetText());
}

// A plain routine name is read off its line in both readings: a text read
// in place keeps it as a view until the model takes it, lines that are
// copied (a string list) make it a string at once. Both give the same names,
// qualifiers and models, for methods, procedures and implementations, also
// where the name is read token by token (generics, blanks around a dot).
TEST_F(DelphiRoutinesTest, RoutineNamesFromTextAndFromLinesGiveTheSameModel) {
  // An empty baseClass marks a heading without a qualifier, which must give a standalone
  // procedure. The other rows must give a method implementation, whose refBaseClass has the
  // generic parameter names taken out: "TG<T>" becomes "TG<>".
  struct Case {
    const Char* heading;
    const Char* name;
    const Char* baseClass;
    const Char* refBaseClass;
  };
  const Case cases[] = {
      {u"procedure TA.Run;", u"Run", u"TA", u"TA"},
      {u"function TA.TB.Get(A: Integer): Integer;", u"Get", u"TA.TB", u"TA.TB"},
      {u"class procedure TOuterClassName.Make; static;", u"Make", u"TOuterClassName", u"TOuterClassName"},
      {u"procedure TA.AMethodNameLongerThanAnyShortString;", u"AMethodNameLongerThanAnyShortString", u"TA", u"TA"},
      {u"procedure TG<T>.Put(A: T);", u"Put", u"TG<T>", u"TG<>"},
      {u"procedure TA . Spaced;", u"Spaced", u"TA", u"TA"},
      {u"procedure Plain(A: Integer);", u"Plain", u"", u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.heading));
    // The heading under test stands in the implementation part. The class TA declares just one
    // method, Declared, so each unit also covers a name read inside a class body.
    const std::vector<String> lines = {
        u"unit U;", u"interface",      u"type",   u"  TA = class", u"    procedure Declared(A: Integer); virtual;",
        u"  end;",  u"implementation", c.heading, u"begin",        u"end;",
        u"end."};
    String text;
    for (const String& line : lines) text += line + u"\n";
    TStringList list;
    for (const String& line : lines) list.Add(line);
    // The same checks run on the text reading and on the string list reading, so a failure shows
    // which of the two is wrong. The dump comparison after the loop can tell merely that they
    // differ.
    for (const bool fromLines : {false, true}) {
      SCOPED_TRACE(fromLines ? "from lines" : "from text");
      if (fromLines) {
        SetDelphiLanguageMode(dlmDelphi10_1Win32);
        explorer_ = std::make_unique<TDelphiModuleExplorer>();
        explorer_->ExploreText(&list, StringView());
      } else {
        Parse(text);
      }
      ASSERT_NE(Method(u"Declared"), nullptr);
      EXPECT_EQ(Method(u"Declared")->Parameters(), u"A: Integer");
      // (Undeclared qualifiers add the linking's messages.)
      const TMethodImplItem* impl = Impl(c.name);
      // Without a qualifier there must be no method implementation of that name. The parameter
      // text is compared with a fixed string, so a new row of this kind has to use "(A: Integer)"
      // too.
      if (c.baseClass[0] == 0) {
        EXPECT_EQ(impl, nullptr);
        ASSERT_NE(Proc(c.name), nullptr);
        EXPECT_EQ(Proc(c.name)->Parameters(), u"A: Integer");
        continue;
      }
      ASSERT_NE(impl, nullptr);
      EXPECT_EQ(impl->Name(), c.name);
      EXPECT_EQ(impl->BaseClass(), c.baseClass);
      EXPECT_EQ(impl->RefBaseClass(), c.refBaseClass);
    }
    // The whole models match too.
    Parse(text);
    // Both readings are repeated because the loop left the one from lines in the model. Comparing
    // the dumps covers whatever the field checks above leave out, including the messages.
    const String fromText = DumpModel(Model(), &Messages());
    SetDelphiLanguageMode(dlmDelphi10_1Win32);
    explorer_ = std::make_unique<TDelphiModuleExplorer>();
    explorer_->ExploreText(&list, StringView());
    EXPECT_EQ(DumpModel(Model(), &Messages()), fromText);
  }
}

// The parts of a heading that are scanned in place on their line (a plain
// routine name, a simple parameter list, a plain result type, a simple
// external clause) give the same model and messages as the same text read
// token by token (with a metrics handler active), also where the scan gives
// way to the tokenizer: comments, generic parameters, blanks or line ends
// around the dots, reserved words, "&" names, non-ASCII letters, ":=".
TEST_F(DelphiRoutinesTest, HeadingsScannedInPlaceMatchTokenByToken) {
  // Collects the sources first, so that the loop below can read each of them in two language
  // modes. The fixtures give long, realistic units; the texts added after them pack the rare
  // spellings of a name together.
  std::vector<String> texts;
  for (const char* name :
       {"routines-bodies", "routines-directives", "routines-generic-impl", "routines-locals", "routines-delphi7",
        "routines-class-position", "conditional-headings", "events-properties", "types-classes"}) {
    texts.push_back(FromUtf8(test::ReadBytes(test::ParserFixtureBase(name) + ".pas")));
  }
  // Legal and broken headings stand side by side: "TA..DoBar" and "TA.TB.;" have an empty name
  // part, P8 is followed by ":=", and P12 has no ";" before "implementation". Whatever the
  // explorer makes of them, the two readings must make the same of it.
  texts.push_back(
      Unit(u"type\n"
           u"  IFoo = interface\n    procedure Bar;\n  end;\n"
           u"  TA = class(TInterfacedObject, IFoo)\n"
           u"    procedure IFoo.Bar = DoBar;\n    procedure IFoo.Bar=DoBar;\n"
           u"    procedure DoBar;\n    function Get(A: Integer): TA; virtual;\n"
           u"    class function Make: TA;\n    procedure Operator;\n"
           u"  type\n    TB = class\n      procedure Run(* c *);\n    end;\n  end;\n"
           u"procedure P1;\nprocedure P2 ;\nprocedure P3(A: Integer);\nfunction F1: Integer;\n"
           u"function F2 : Integer;\nprocedure P4(*c*);\nprocedure P5{c};\nprocedure P6//c\n;\n"
           u"procedure P7<T>(A: T);\nprocedure &Begin;\nprocedure Begin;\nprocedure P\u00e9;\n"
           u"procedure P8:=;\nprocedure P9 external 'lib';\nprocedure P10; external 'lib' name 'P10';\n"
           u"procedure\nP11;\nprocedure P12",
           u"procedure TA.DoBar;\nbegin\nend;\n"
           u"function TA.Get(A: Integer): TA;\nbegin\n  Result := nil;\nend;\n"
           u"class function TA.Make: TA;\nbegin\nend;\n"
           u"procedure TA.TB.Run;\nbegin\nend;\nprocedure TA . DoBar;\nbegin\nend;\n"
           u"procedure TA.\nDoBar;\nbegin\nend;\nprocedure TA..DoBar;\nbegin\nend;\n"
           u"procedure TA.Begin;\nbegin\nend;\nprocedure TA.TB.;\nbegin\nend;\n"
           u"procedure Outer;\n  procedure Inner(A: Integer);\n  begin\n  end;\n"
           u"var\n  F: reference to procedure;\nbegin\n  F := procedure begin end;\nend;"));
  // The text stops right after a method name, with no ";" and no line end, so a scan along the
  // line meets the end of the text. It has to stay last in the list: the checks after the loop
  // take the second text from the end.
  texts.push_back(u"unit Cut;\ninterface\nprocedure TA.M");
  // With generics a routine name inside a body is read token by token (an
  // anonymous method may start there); without them it is scanned too.
  for (const TDelphiLanguageMode mode : {dlmD2009Win32, dlmDelphi7Win32}) {
    for (const String& text : texts) {
      SCOPED_TRACE(ToUtf8(text.substr(0, 60)) + (mode == dlmDelphi7Win32 ? " (Delphi 7)" : ""));
      ExpectInPlaceMatchesTokenByToken(text, mode);
    }
  }
  // The names as read in place.
  Parse(texts[texts.size() - 2], dlmD2009Win32);
  // Run belongs to the nested class TB, so its qualifier is the whole "TA.TB" and not just the
  // last part.
  ASSERT_NE(Impl(u"Run"), nullptr);
  EXPECT_EQ(Impl(u"Run")->BaseClass(), u"TA.TB");
  ASSERT_NE(Proc(u"P3"), nullptr);
  EXPECT_EQ(Proc(u"P3")->Parameters(), u"A: Integer");
  ASSERT_NE(Proc(u"F2"), nullptr);
  // F2 is written with a blank before its ":", which must not keep the result type from being
  // read.
  EXPECT_EQ(Proc(u"F2")->DataNameField(), u"Integer");
  // The item is named by the whole left side, "IFoo.Bar", and the right side is kept as
  // ImplMethod. The unit writes the clause twice, with and without blanks around "=", and both
  // mean the same, so it does not matter which one the search returns.
  ASSERT_NE(Find<TResClauseItem>(u"IFoo.Bar", TCodeItems{ckResClause}), nullptr);
  EXPECT_EQ(Find<TResClauseItem>(u"IFoo.Bar", TCodeItems{ckResClause})->ImplMethod(), u"DoBar");
}

// The end of a heading after its parameter list or name (the result type
// and the one-word directives, each with its ";", up to four, and a simple
// external clause) is scanned in place when it is plain on its line, and
// passed over in one run with a parameter list scanned on the same line. Each heading is parsed as a
// stand-alone procedure, as a method and as an implementation, in place and
// token by token, and the two must give the same model and messages, also
// where the scan stops early or gives way: comments, line ends, ":=",
// generic or reserved result names, "&" names, non-ASCII letters, a missing
// ";", two directives without one between, directives that read more
// (EXTERNAL, DISPID, hints) and words that are directives in one mode only.
TEST_F(DelphiRoutinesTest, HeadingEndsScannedInPlaceMatchTokenByToken) {
  // Each string is what follows the routine name R. Many of them are wrong for one of the places
  // they are put in, such as a result type on a procedure or VIRTUAL outside a class. No expected
  // result is listed, since the two readings are compared with each other.
  const std::vector<String> ends = {
      u"(A: Integer); overload;",
      u"(A: Integer): Integer; stdcall; overload;",
      u": TA.TB; cdecl;",
      u"(A: Integer) ; inline ;",
      u"(A: Integer);overload;stdcall;export;far;",
      u"; far; export; register; safecall;",
      u"; virtual abstract;",
      u"; virtual; abstract; override; reintroduce; dynamic; final; static;",
      u"(A: Integer) := 1;",
      u"(A: Integer)\n: Integer;",
      u"(A: Integer)\n; overload;",
      u"(A: Integer) (*c*): Integer;",
      u": Integer{c}; overload;",
      u": Integer; overload{c};",
      u": Integer; overload //c\n;",
      u"(A: Integer): &Begin; overload;",
      u": begin;",
      u": TList<Integer>; overload;",
      u": Integer; external 'lib' name 'F';",
      u"; stdcall; external 'lib';",
      u": Integer; deprecated; overload;",
      u"; overload; platform;",
      u"; dispid 3; overload;",
      u"(A: Integer); overload",
      u": Integer;overload",
      u"; overload\u00e9;",
      u"; overload.x;",
      u"; overload; 12;",
      u"; delayed; unsafe; forward;",
      u"; pascal; forward;",
      u": Integer; overload;; inline;",
      u"(A: Integer) overload;",
      u"(A: Integer): Integer overload;",
      u"(A, B: Integer; var C: TC): TR; static;",
      u"(A, B: Integer; var C: TC) (*c*); static;",
      u"(A: Integer; B: string = 'x'): Integer; overload;",
      u"(A: Integer;\n B: Integer): Integer; overload;",
      u"; external;",
      u"; external 'lib' name 'X'; overload;",
      u"(A: Integer); cdecl; external 'lib' index 3; inline;",
      u"; external 'a' + 'b' name 'c';",
      u"; external 'lib' delayed;",
      u"; external 'lib' begin",
      u"; external 'l''ib';",
      u"; external 'lib'#0;",
      u"; external 'lib'",
      u"; external 'lib'; external 'lib2';",
      u"; external lib name 'X' {c};",
      u"; external 'lib' name\n'X';",
      u"; external 'lib' name 'A_rather_long_entry_point_name''s_part';",
      u"; external 'lib' name 'A_rather_long_entry_point_name_with_no_end;",
  };
  std::vector<String> texts;
  for (const String& end : ends) {
    // One ending gives four texts: procedure and function, each as a standalone routine and as a
    // method with its implementation. With two modes and two readings per mode that makes 16
    // parses per ending.
    for (const Char* kind : {u"procedure", u"function"}) {
      const String heading = String(kind) + u" R" + end;
      // After follows the heading directly, so a scan that went one token too far or stopped short
      // would show up in the dump as a lost or damaged routine.
      texts.push_back(Unit(heading + u"\nprocedure After;", u"procedure Impl;\nbegin\nend;"));
      // The implementation heading is derived from the declaration. The first " R" is the one
      // before the name, so "procedure R; far;" is cut to "procedure " and continues as "TA.R;
      // far;". The ending is appended unchanged, even if it contains another " R".
      texts.push_back(Unit(u"type\n  TA = class\n    " + heading + u"\n    procedure After;\n  end;",
                           heading.substr(0, heading.find(u" R") + 1) + u"TA.R" + end + u"\nbegin\nend;"));
    }
  }
  for (const TDelphiLanguageMode mode : {dlmD2009Win32, dlmDelphi7Win32}) {
    for (const String& text : texts) {
      SCOPED_TRACE(ToUtf8(text) + (mode == dlmDelphi7Win32 ? " (Delphi 7)" : ""));
      ExpectInPlaceMatchesTokenByToken(text, mode);
    }
  }
  // What the scan gives.
  Parse(
      Unit(u"function F(A: Integer): TA.TB; stdcall; overload;\n"
           u"procedure P;overload;stdcall;export;far;\n"
           u"procedure Q; far; export; register;\n"
           u"function G: Integer; overload; inline; cdecl; safecall; stdcall;\n"
           u"procedure E(A: Integer); stdcall; external 'lib' name 'E2'; overload;",
           u""));
  ASSERT_NE(Proc(u"F"), nullptr);
  EXPECT_EQ(Proc(u"F")->Parameters(), u"A: Integer");
  EXPECT_EQ(Proc(u"F")->DataNameField(), u"TA.TB");
  // STDCALL is absent from the directive set because conventions are kept in CallConvention,
  // checked on the next line.
  EXPECT_EQ(Proc(u"F")->Directives(), TMethodDirectives{pdOverload});
  EXPECT_EQ(Proc(u"F")->CallConvention(), ccStdCall);
  ASSERT_NE(Proc(u"P"), nullptr);
  // EXPORT and FAR never replace a real convention; REGISTER replaces them.
  EXPECT_EQ(Proc(u"P")->CallConvention(), ccStdCall);
  ASSERT_NE(Proc(u"Q"), nullptr);
  EXPECT_EQ(Proc(u"Q")->CallConvention(), ccRegister);
  // Four directives in one scan, the fifth read by the loop.
  ASSERT_NE(Proc(u"G"), nullptr);
  EXPECT_EQ(Proc(u"G")->Directives(), (TMethodDirectives{pdOverload, pdInline}));
  // The conventions of G are CDECL, SAFECALL and STDCALL, in this order, and the last one wins.
  // STDCALL is the fifth directive, so a reading that ended after the first four would leave
  // ccSafeCall here.
  EXPECT_EQ(Proc(u"G")->CallConvention(), ccStdCall);
  ASSERT_NE(Proc(u"E"), nullptr);
  // OVERLOAD stands behind the external clause. Finding both flags shows that directives are still
  // read after the clause, and the clause text checked next stops before its own ";".
  EXPECT_EQ(Proc(u"E")->Directives(), (TMethodDirectives{pdExternal, pdOverload}));
  EXPECT_EQ(Proc(u"E")->ExternalSpec(), u"'lib' name 'E2'");
  EXPECT_EQ(Proc(u"E")->CallConvention(), ccStdCall);
  EXPECT_EQ(Messages().GetMsgCount(), 0) << ToUtf8(Messages().GetText());
}

// Covers the directives that carry a value or belong to a class body. FINAL is stored as pdSealed,
// CLASS in front of a method as pdClassMethod, and hints go into a set of their own even when
// other directives stand between them, as in the heading of Old.
TEST_F(DelphiRoutinesTest, MethodDirectivesMessagesAndHints) {
  Parse(
      Unit(u"type\n"
           u"  TA = class\n"
           u"    procedure V; virtual; abstract;\n"
           u"    procedure D; dynamic;\n"
           u"    procedure O; override; final;\n"
           u"    procedure R(X: Integer); reintroduce; overload;\n"
           u"    class procedure S; static;\n"
           u"    procedure WMPaint(var Msg: TWMPaint); message WM_PAINT;\n"
           u"    procedure Old; deprecated 'use New'; overload; platform;\n"
           u"    function Id: Integer; dispid 12;\n"
           u"  end;",
           u""));
  EXPECT_EQ(Method(u"V")->Directives(), (TMethodDirectives{pdVirtual, pdAbstract}));
  EXPECT_EQ(Method(u"D")->Directives(), TMethodDirectives{pdDynamic});
  EXPECT_EQ(Method(u"O")->Directives(), (TMethodDirectives{pdOverride, pdSealed}));
  EXPECT_EQ(Method(u"R")->Directives(), (TMethodDirectives{pdReintroduce, pdOverload}));
  EXPECT_EQ(Method(u"S")->Directives(), (TMethodDirectives{pdClassMethod, pdStatic}));
  EXPECT_EQ(Method(u"WMPaint")->Directives(), TMethodDirectives{pdMessage});
  // DataNameField serves two purposes. For a message handler it holds the constant after MESSAGE,
  // while for the function Id further down it holds the result type.
  EXPECT_EQ(Method(u"WMPaint")->DataNameField(), u"WM_PAINT");
  EXPECT_EQ(Method(u"Old")->Directives(), TMethodDirectives{pdOverload});
  EXPECT_EQ(Method(u"Old")->HintDirectivesField(), (THintDirectives{hdDeprecated, hdPlatform}));
  // The text after DEPRECATED is kept with its quotes, as it stands in the source.
  EXPECT_EQ(Method(u"Old")->DeprecatedText(), u"'use New'");
  EXPECT_EQ(Method(u"Id")->DispID(), u"12");
  EXPECT_EQ(Method(u"Id")->DataNameField(), u"Integer");
  EXPECT_EQ(Messages().GetMsgCount(), 0) << ToUtf8(Messages().GetText());
}

// Checks the mapping by itself, without a parse. A keyword that is no routine directive raises an
// exception instead of giving a default value, so a caller has to pass ids it knows to be
// directives.
TEST_F(DelphiRoutinesTest, DirectiveIdsMapToMethodDirectives) {
  EXPECT_EQ(TDelphiModuleExplorer::RoutineDirectiveOf(kwForward), pdForward);
  EXPECT_EQ(TDelphiModuleExplorer::RoutineDirectiveOf(kwDelayed), pdDelayed);
  EXPECT_EQ(TDelphiModuleExplorer::RoutineDirectiveOf(kwMessage), pdMessage);
  EXPECT_EQ(TDelphiModuleExplorer::RoutineDirectiveOf(kwFinal), pdSealed);
  try {
    // The failure line is reached if the call returns. The exception names the keyword by its
    // number, not by its text.
    TDelphiModuleExplorer::RoutineDirectiveOf(kwCase);
    ADD_FAILURE() << "no exception";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), u"Reserved word 12 is not a proc directive");
  }
}

// Each one-word directive that sets a flag gives the routine the flag
// RoutineDirectiveOf names, and only that one, whether the end of its heading
// is scanned in place (the directive on the heading's line) or read token by
// token (the directive on the next line). UNSAFE is one in the .NET modes
// only.
TEST_F(DelphiRoutinesTest, OneWordDirectivesSetTheirFlag) {
  for (const int id : {kwForward, kwOverload, kwUnsafe, kwInline, kwDelayed, kwVirtual, kwDynamic, kwAbstract,
                       kwOverride, kwStatic, kwReintroduce, kwFinal}) {
    const String word = PascalKeywordText(id);
    // The expected flag comes from the mapping under test in DirectiveIdsMapToMethodDirectives, so
    // this test checks that the parser agrees with that mapping, not that the mapping itself is
    // right.
    const TMethodDirective directive = TDelphiModuleExplorer::RoutineDirectiveOf(id);
    // A blank keeps the directive on the heading's line, and a line break moves it to the next
    // one. For OVERLOAD the first form reads "procedure R(A: Integer); overload;".
    for (const Char* between : {u" ", u"\n  "}) {
      SCOPED_TRACE(ToUtf8(word) + (between[0] == u' ' ? " (in place)" : " (next line)"));
      // The messages are left unchecked. Some words do not fit both places, such as FORWARD in a
      // class or VIRTUAL on a standalone procedure, but the flag has to be set there as well.
      Parse(Unit(u"type\n  TA = class\n    procedure R(A: Integer);" + String(between) + word +
                     u";\n  end;\nprocedure P;" + String(between) + word + u";",
                 u""),
            id == kwUnsafe ? dlmDelphiDotNet2 : dlmDelphiXE8Win32);
      ASSERT_NE(Method(u"R"), nullptr);
      // The whole set is compared, so a directive that set a second flag would fail, and the next
      // check catches one that changed the calling convention.
      EXPECT_EQ(Method(u"R")->Directives(), TMethodDirectives{directive});
      EXPECT_EQ(Method(u"R")->CallConvention(), ccDefault);
      ASSERT_NE(Proc(u"P"), nullptr);
      EXPECT_EQ(Proc(u"P")->Directives(), TMethodDirectives{directive});
    }
  }
}

// ---- what a keyword starts ---------------------------------------------------------------

TEST_F(DelphiRoutinesTest, ClassRoutinesStartAtClassExceptProcedures) {
  Parse(
      Unit(u"type\n"
           u"  TA = class\n"
           u"    class function Make: TA;\n"
           u"    procedure Plain;\n"
           u"  end;",
           u"class function TA.Make: TA;\nbegin\nend;\n"
           u"procedure TA.Plain;\nbegin\nend;\n"
           u"  class procedure Odd;\nbegin\nend;"));
  // unit U; / interface / type / TA = class / class function Make
  const TMethodItem* make = Method(u"Make");
  ASSERT_NE(make, nullptr);
  EXPECT_EQ(make->LineNr(), 4);
  EXPECT_EQ(make->ItemStartPos(), 5);
  EXPECT_TRUE(make->IsClassMethod());
  const TMethodImplItem* makeImpl = Impl(u"Make");
  ASSERT_NE(makeImpl, nullptr);
  EXPECT_EQ(makeImpl->LineNr(), 8);
  EXPECT_EQ(makeImpl->ItemStartPos(), 1);
  EXPECT_TRUE(makeImpl->IsClassMethod());
  // The implementation is linked to the very item declared in the class, not just to one of the
  // same name.
  EXPECT_EQ(makeImpl->DeclRef(), make);
  const TProcData* odd = Proc(u"Odd");
  ASSERT_NE(odd, nullptr);
  // Two blanks and "class " fill the first 8 columns, which puts PROCEDURE at column 9.
  EXPECT_EQ(odd->LineNr(), 14);
  EXPECT_EQ(odd->ItemStartPos(), 9);  // the PROCEDURE keyword, not CLASS
}

// The implementations call the type parameter U where the class calls it T. They can be linked all
// the same because the reference form drops the names: "TList<U>" and "TList<T>" both become
// "TList<>". Nested classes and generic methods follow the same rule, as in "TList<>.TInner" and
// "Get<>".
TEST_F(DelphiRoutinesTest, ImplementationsResolutionClausesAndArityNames) {
  Parse(Unit(u"type\n"
             u"  IFoo = interface\n"
             u"    procedure Bar;\n"
             u"  end;\n"
             u"  TList<T> = class(TInterfacedObject, IFoo)\n"
             u"    procedure IFoo.Bar = DoBar;\n"
             u"    procedure DoBar;\n"
             u"    function Get<K>(const Key: K): T;\n"
             u"  type\n"
             u"    TInner = class\n"
             u"      procedure Run;\n"
             u"    end;\n"
             u"  end;",
             u"procedure TList<U>.DoBar;\nbegin\nend;\n"
             u"function TList<U>.Get<K>(const Key: K): U;\nbegin\nend;\n"
             u"procedure TList<T>.TInner.Run;\nbegin\nend;"),
        dlmD2009Win32);
  EXPECT_EQ(Messages().GetMsgCount(), 0) << ToUtf8(Messages().GetText());
  // A name with a dot inside a class body, followed by "=", gives a resolution clause and not a
  // method, so it is searched for under its own kind.
  const TResClauseItem* clause = Find<TResClauseItem>(u"IFoo.Bar", TCodeItems{ckResClause});
  ASSERT_NE(clause, nullptr);
  EXPECT_EQ(clause->ImplMethod(), u"DoBar");

  const TMethodImplItem* doBar = Impl(u"DoBar");
  ASSERT_NE(doBar, nullptr);
  EXPECT_EQ(doBar->BaseClass(), u"TList<U>");
  EXPECT_EQ(doBar->RefBaseClass(), u"TList<>");
  EXPECT_NE(doBar->DeclRef(), nullptr);

  const TMethodImplItem* get = Impl(u"Get<K>");
  ASSERT_NE(get, nullptr);
  EXPECT_EQ(get->GetGenericName(), u"Get<>");
  EXPECT_NE(get->DeclRef(), nullptr);

  const TMethodImplItem* run = Impl(u"Run");
  ASSERT_NE(run, nullptr);
  EXPECT_EQ(run->BaseClass(), u"TList<T>.TInner");
  EXPECT_EQ(run->RefBaseClass(), u"TList<>.TInner");
  EXPECT_NE(run->DeclRef(), nullptr);
}

// A heading's dotted name is read as one text: parts on separate lines and
// comments between them leave no trace, a generic part in the middle gives
// its arity to the reference form only, and a one-part name is the name.
TEST_F(DelphiRoutinesTest, QualifiedHeadingNamesOverSeveralLines) {
  Parse(Unit(u"type\n"
             u"  TOuter = class\n"
             u"  type\n"
             u"    TInner<T> = class\n"
             u"      procedure Run;\n"
             u"    end;\n"
             u"  end;\n"
             u"procedure AStandaloneRoutineName;",
             u"procedure TOuter\n"
             u"  { the nested class } .TInner<T>\n"
             u"  .Run;\nbegin\nend;\n"
             u"procedure AStandaloneRoutineName;\nbegin\nend;"),
        dlmD2009Win32);
  const TMethodImplItem* run = Impl(u"Run");
  ASSERT_NE(run, nullptr);
  // The source spreads this name over three lines with a comment in the middle. The qualifier
  // comes out as if it had been written "TOuter.TInner<T>", without blanks.
  EXPECT_EQ(run->BaseClass(), u"TOuter.TInner<T>");
  EXPECT_EQ(run->RefBaseClass(), u"TOuter.TInner<>");
  EXPECT_EQ(run->GetGenericName(), u"Run");
  const TCodeItem* standalone = Find<TProcData>(u"AStandaloneRoutineName", TCodeItems{ckProcedure});
  ASSERT_NE(standalone, nullptr);
  EXPECT_EQ(standalone->Name(), u"AStandaloneRoutineName");
}

// constref is a parameter modifier: the overloads keep apart, each
// implementation finds its own declaration, renderings and argument texts
// are those of one parameter.
TEST_F(DelphiRoutinesTest, ConstRefParametersKeepOverloadsApart) {
  // The implementations stand in the opposite order to the declarations, so linking them by
  // position would pair the wrong ones and fail the parameter comparison below.
  Parse(
      Unit(u"type\n"
           u"  TFoo = class\n"
           u"    procedure P(constref A: Integer); overload;\n"
           u"    procedure P(A, B: Integer); overload;\n"
           u"  end;",
           u"procedure TFoo.P(A, B: Integer);\nbegin\nend;\n"
           u"procedure TFoo.P(constref A: Integer);\nbegin\nend;"));
  EXPECT_EQ(Messages().GetMsgCount(), 0) << ToUtf8(Messages().GetText());
  std::vector<const TMethodItem*> declarations;
  const TCodeItem* cls = Find(u"TFoo");
  ASSERT_NE(cls, nullptr);
  for (int i = 0; i < cls->GetChildCount(); ++i) {
    if (const auto* m = dynamic_cast<const TMethodItem*>(cls->GetChild(i))) declarations.push_back(m);
  }
  // The checks below index both entries, so a wrong count has to end the test here.
  ASSERT_EQ(declarations.size(), 2u);
  for (const TMethodItem* m : declarations) {
    ASSERT_NE(m->ImplRef(), nullptr);
    // Equal parameter texts prove the pairing, since the two overloads differ in nothing else.
    EXPECT_EQ(m->ImplRef()->Parameters(), m->Parameters());
  }
  EXPECT_EQ(ToUtf8(declarations[0]->GetDeclaration()), "procedure P(constref A: Integer); overload;");
  // The argument text is what a call would pass: the name without modifier and type.
  EXPECT_EQ(ToUtf8(declarations[0]->GetParamsText()), "A");
  EXPECT_NE(declarations[0]->GetOverloadKey(), declarations[1]->GetOverloadKey());
}

// Every row is a unit on one line with one error. The routine must still be in the model, marked
// as badly formatted, and the first message must be an error with the expected text and place, so
// that the rest of the unit is read despite the fault.
TEST_F(DelphiRoutinesTest, ErrorsMarkTheRoutineAndParsingGoesOn) {
  struct Case {
    const Char* text;
    TDelphiLanguageMode mode;
    const Char* name;  // the marked item
    const Char* message;
  };
  // Places in messages count lines and columns from 1. A directive is reported at the token after
  // it: in the first row "forward;" ends at column 55, and column 57 is the "end" that follows. An
  // unexpected token is reported at its own start, as with the ":" at column 30.
  const Case cases[] = {
      {u"unit U; interface type TA = class procedure P; forward; end; implementation end.", dlmDelphi10_1Win32, u"P",
       u"Unexpected directive in line 1 col 57"},
      {u"unit U; interface implementation procedure TA.P; external 'x'; begin end; end.", dlmDelphi10_1Win32, u"P",
       u"Unexpected directive in line 1 col 64"},
      {u"unit U; interface procedure P; virtual; implementation end.", dlmDelphi10_1Win32, u"P",
       u"Illegal procedure directives in line 1 col 41"},
      {u"unit U; interface procedure P: Integer; implementation end.", dlmDelphi10_1Win32, u"P",
       u"Unexpected token \":\" in line 1 col 30"},
      {u"unit U; interface implementation procedure A.B.C; begin end; end.", dlmDelphi7Win32, u"C",
       u"Unexpected token \"begin\" in line 1 col 51"},
  };
  for (const Case& c : cases) {
    Parse(c.text, c.mode);
    // The rows give different kinds of item, so the search accepts standalone procedures, declared
    // methods and implementations.
    const TCodeItem* item = Find<TCodeItem>(c.name, TCodeItems{ckProcedure, ckMethod, ckMethodImpl});
    ASSERT_NE(item, nullptr) << ToUtf8(c.text);
    EXPECT_TRUE(item->GetBadFormat()) << ToUtf8(c.text);
    // Ends the test before GetMessage(0) is called on an empty list. More than one message is
    // allowed, because an error may cause others after it.
    ASSERT_GE(Messages().GetMsgCount(), 1) << ToUtf8(c.text);
    EXPECT_EQ(Messages().GetMessage(0)->Text, c.message) << ToUtf8(c.text);
    EXPECT_EQ(Messages().GetMessage(0)->Severity, TMessageSeverity::Error) << ToUtf8(c.text);
  }
  // Three parts are fine once nested types exist.
  Parse(u"unit U; interface implementation procedure A.B.C; begin end; end.", dlmDelphi9Win32);
  ASSERT_NE(Impl(u"C"), nullptr);
  EXPECT_FALSE(Impl(u"C")->GetBadFormat());
  EXPECT_EQ(Impl(u"C")->BaseClass(), u"A.B");
}

// ---- bodies -------------------------------------------------------------------------------

TEST_F(DelphiRoutinesTest, BodiesNestedRoutinesAndAnonymousMethods) {
  // The numbers beside the source are the line numbers the model uses. The unit has several words
  // END that close something other than a routine: a record type in a variable, a CASE, an
  // anonymous method and a TRY. Each has to be matched with its own opener, or the body of Outer
  // or Inner would end too early.
  Parse(
      u"unit U;\n"                          // 0
      u"interface\n"                        // 1
      u"procedure Outer;\n"                 // 2
      u"procedure Next;\n"                  // 3
      u"implementation\n"                   // 4
      u"procedure Outer;\n"                 // 5
      u"var R: record A: Integer; end;\n"   // 6
      u"  procedure Inner;\n"               // 7
      u"  begin\n"                          // 8
      u"    case R.A of 1: ; end;\n"        // 9
      u"  end;\n"                           // 10
      u"begin\n"                            // 11
      u"  try Run(procedure begin end);\n"  // 12
      u"  finally end;\n"                   // 13
      u"end;\n"                             // 14
      u"procedure Next; asm\n"              // 15
      u"  mov eax, 1\n"                     // 16
      u"end;\n"                             // 17
      u"end.\n",
      dlmD2009Win32);
  EXPECT_EQ(Messages().GetMsgCount(), 0) << ToUtf8(Messages().GetText());
  // The interface declarations hold no bodies and nest nothing.
  const TProcData* outerDecl = dynamic_cast<TProcData*>(Model().GetChild(1));
  ASSERT_NE(outerDecl, nullptr);
  EXPECT_EQ(outerDecl->GetChildCount(), 0);
  EXPECT_EQ(Model().GetChild(2)->Name(), u"Next");

  // The name occurs twice, with the declaration first and the implementation second, which is why
  // the body is checked on entry 1.
  TCodeItem::TCodeItemList procs;
  Model().GetItemsByName(u"Outer", procs, TCodeItems{ckProcedure}, false);
  ASSERT_EQ(procs.size(), 2u);
  const auto* outer = dynamic_cast<TProcData*>(procs[1]);
  EXPECT_EQ(outer->LineNr(), 5);
  EXPECT_EQ(outer->BeginLine(), 11);
  EXPECT_EQ(outer->BeginPos(), 1);
  EXPECT_EQ(outer->BodyEndLine(), 14);
  EXPECT_EQ(outer->BodyEndPos(), 1);
  EXPECT_EQ(outer->EndLine(), 14);
  EXPECT_EQ(outer->EndPos(), 4);
  EXPECT_EQ(outer->DeclRef(), outerDecl);
  // Inner is the one child. The anonymous method in the body is not a nested routine and leaves
  // just the line entry checked below.
  ASSERT_EQ(outer->GetChildCount(), 1);
  const auto* inner = dynamic_cast<TProcData*>(outer->GetChild(0));
  ASSERT_NE(inner, nullptr);
  EXPECT_EQ(inner->Name(), u"Inner");
  EXPECT_EQ(inner->BeginLine(), 8);
  EXPECT_EQ(inner->BodyEndLine(), 10);
  EXPECT_EQ(Model().AnonymousMethodLines().ToVector(), std::vector<int>{13});

  TCodeItem::TCodeItemList next;
  Model().GetItemsByName(u"Next", next, TCodeItems{ckProcedure}, false);
  ASSERT_EQ(next.size(), 2u);
  const auto* asmProc = dynamic_cast<TProcData*>(next[1]);
  // ASM takes the place of BEGIN. It is on the heading's line behind "procedure Next; ", which is
  // 16 characters long, so the body begins at column 17.
  EXPECT_TRUE(asmProc->IsPureAsmProc());
  EXPECT_EQ(asmProc->BeginLine(), 15);
  EXPECT_EQ(asmProc->BeginPos(), 17);
  EXPECT_EQ(asmProc->BodyEndLine(), 17);
}

// PROCEDURE and FUNCTION after ":", "=", "of" or "reference to" describe a type. Taking one for a
// nested routine would give P a child and could claim the BEGIN that belongs to P.
TEST_F(DelphiRoutinesTest, LocalProceduralTypesAreNoRoutines) {
  Parse(Unit(u"",
             u"procedure P;\n"
             u"var\n"
             u"  F: function: Boolean;\n"
             u"type\n"
             u"  TProc = procedure(X: Integer) of object;\n"
             u"  TFunc = reference to function: Integer;\n"
             u"  TList = array of procedure;\n"
             u"  TLast = procedure;\n"
             u"begin\n"
             u"end;"),
        dlmD2009Win32);
  EXPECT_EQ(Messages().GetMsgCount(), 0) << ToUtf8(Messages().GetText());
  const TProcData* p = Proc(u"P");
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->GetChildCount(), 0);
  EXPECT_EQ(p->BeginLine(), 12);
}

// ---- ExploreRoutineBody --------------------------------------------------------------------

class DelphiRoutineBodyTest : public DelphiRoutinesTest {
 protected:
  // Parses the unit, then the local declarations of the implementation
  // named name with a second explorer, as an editor does.
  TProcItem* ExploreBody(const String& text, StringView name) {
    // The list must hold the same text as the parse, because the second explorer finds the
    // declarations through line positions stored in the routine.
    lines_.SetText(text);
    Parse(text);
    TProcItem* routine = nullptr;
    TCodeItem::TCodeItemList list;
    Model().GetItemsByName(name, list, TCodeItems{ckProcedure, ckMethodImpl}, false);
    for (TCodeItem* item : list) {
      // A declaration that has an implementation refers to it through ImplRef, while the
      // implementation's own ImplRef is null. Skipping the items with an ImplRef therefore leaves
      // the one with the body. If several remain, the last one is taken.
      if (auto* r = dynamic_cast<TProcItem*>(item); r != nullptr && r->ImplRef() == nullptr) routine = r;
    }
    // Callers check for nullptr, so a misspelt name fails their ASSERT instead of crashing here.
    if (routine == nullptr) return nullptr;
    TDelphiModuleExplorer second;
    second.ExploreRoutineBody(routine, &lines_);
    EXPECT_EQ(second.Messages().GetMsgCount(), 0) << ToUtf8(second.Messages().GetText());
    // What the second explorer finds is added to the routine, which belongs to the first
    // explorer's model. Its own model must stay empty.
    EXPECT_EQ(second.ChildCount(), 0);
    return routine;
  }

  // "kind name" of each child, children of nested routines indented.
  static void Describe(const TCodeItem& item, const String& indent, std::vector<String>& out) {
    // Lists the children in source order, each one followed directly by its own children with two
    // more blanks. A field also shows its type: "ckField A, B: Integer" is one item for both
    // names, and a constant without a type ends in ": ".
    for (int i = 0; i < item.GetChildCount(); ++i) {
      const TCodeItem& child = *item.GetChild(i);
      String text = indent + CodeItemKindName(child.Kind()) + u" " + String(child.Name());
      if (const auto* field = dynamic_cast<const TFieldItem*>(&child)) text += u": " + String(field->DataNameField());
      out.push_back(text);
      Describe(child, indent + u"  ", out);
    }
  }
  // Starts the recursion with an empty list and no indent, so the result holds the children but
  // not the item itself.
  static std::vector<String> Describe(const TCodeItem& item) {
    std::vector<String> out;
    Describe(item, String(), out);
    return out;
  }

  TStringList lines_;
};

// Walks through each kind of local declaration. Labels and types give just their section, while
// constants and variables also give fields. Nested has a BEGIN of its own, which must not end the
// reading, because the second VAR section of Run comes after it.
TEST_F(DelphiRoutineBodyTest, LocalsUpToTheBeginLine) {
  TProcItem* routine = ExploreBody(
      u"unit U;\ninterface\nimplementation\n"
      u"procedure TA.Run(X: Integer);\n"
      u"label Again, 10;\n"
      u"const Max = 10;\n"
      u"type TRec = record A: Integer; end;\n"
      u"  TProc = procedure;\n"
      u"var\n"
      u"  A, B: Integer;\n"
      u"  procedure Nested;\n"
      u"  var N: string;\n"
      u"  begin end;\n"
      u"var C: TRec;\n"
      u"begin\n"
      u"  A := 1;\n"
      u"end;\nend.\n",
      u"Run");
  ASSERT_NE(routine, nullptr);
  EXPECT_EQ(Describe(*routine), (std::vector<String>{
                                    u"ckCodeSection label",
                                    u"ckCodeSection const",
                                    u"ckField Max: ",
                                    u"ckCodeSection type",
                                    u"ckCodeSection var",
                                    u"ckField A, B: Integer",
                                    u"ckProcedure Nested",
                                    u"  ckCodeSection var",
                                    u"  ckField N: string",
                                    u"ckCodeSection var",
                                    u"ckField C: TRec",
                                }));
}

// The line that holds the routine's BEGIN sets the limit for the local declarations, so a
// declaration can be lost to its place on the line alone.
TEST_F(DelphiRoutineBodyTest, NothingOnTheBeginLine) {
  // BEGIN on the heading's last line: no locals, whatever follows.
  TProcItem* routine = ExploreBody(
      u"unit U;\ninterface\nimplementation\n"
      u"procedure P; var A: Integer; begin\nend;\nend.\n",
      u"P");
  ASSERT_NE(routine, nullptr);
  EXPECT_TRUE(Describe(*routine).empty());

  // Declarations on the BEGIN line are not read.
  routine = ExploreBody(
      u"unit U;\ninterface\nimplementation\n"
      u"procedure P;\nvar A: Integer;\nvar B: Integer; begin\nend;\nend.\n",
      u"P");
  ASSERT_NE(routine, nullptr);
  // A is on a line of its own and is read. On the next line, which also holds BEGIN, the VAR
  // keyword still gives a section, but B gives no field.
  EXPECT_EQ(Describe(*routine),
            (std::vector<String>{u"ckCodeSection var", u"ckField A: Integer", u"ckCodeSection var"}));
}

// What cannot belong to the routine ends its declarations, and the rest of
// the module stays as it was. (An editor explores the text it holds now,
// which may differ from the text of the last parse.)
TEST_F(DelphiRoutineBodyTest, NothingOutsideTheRoutineChanges) {
  const String parsed =
      u"unit U;\ninterface\nimplementation\n"
      u"procedure P;\n"
      u"type\n"
      u"  TRec = Integer;\n"
      u"var After: Integer;\n"
      u"begin\nend;\n"
      u"procedure Q;\n"
      u"var\n"
      u"  A: Integer;\n"
      u"\n"
      u"  B: Integer;\n"
      u"begin\nend;\n"
      u"end.\n";
  Parse(parsed);
  lines_.SetText(parsed);
  lines_.Put(5, u"  TRec = record A: Integer; end; TObj = object F: Integer; end;");
  lines_.Put(12, u"procedure TA.Other;");
  // Taken before the explorations, so that any item added to the module or any shift of its end
  // shows up in the loop.
  const int children = Model().GetChildCount();
  const int endLine = Model().EndLine();
  // One explorer reads both routines in turn, so nothing left over from P may influence Q.
  TDelphiModuleExplorer second;
  for (StringView name : {StringView(u"P"), StringView(u"Q")}) {
    TProcItem* routine = Proc(name);
    ASSERT_NE(routine, nullptr);
    second.ExploreRoutineBody(routine, &lines_);
    EXPECT_EQ(Model().GetChildCount(), children) << ToUtf8(name);
    EXPECT_EQ(Model().EndLine(), endLine) << ToUtf8(name);
  }
  EXPECT_EQ(Describe(*Proc(u"P")), std::vector<String>{u"ckCodeSection type"});
  // The heading put in after A has a qualified name, which cannot be a nested routine. Reading
  // stops there, so neither that method nor B appears.
  EXPECT_EQ(Describe(*Proc(u"Q")), (std::vector<String>{u"ckCodeSection var", u"ckField A: Integer"}));
}

// A declaration whose body is elsewhere and a null routine are both accepted and change nothing.
// The caller does not have to sort them out beforehand.
TEST_F(DelphiRoutineBodyTest, OnlyRoutinesWithTheirOwnBody) {
  const String text =
      u"unit U;\ninterface\nprocedure P;\nimplementation\nprocedure P;\nvar A: Integer;\n"
      u"begin\nend;\nend.\n";
  lines_.SetText(text);
  Parse(text);
  auto* decl = dynamic_cast<TProcData*>(Model().GetChild(1));
  ASSERT_NE(decl, nullptr);
  ASSERT_NE(decl->ImplRef(), nullptr);
  TDelphiModuleExplorer second;
  second.ExploreRoutineBody(decl, &lines_);
  second.ExploreRoutineBody(nullptr, &lines_);
  EXPECT_EQ(decl->GetChildCount(), 0);
  // The explorer's own model: the routine keeps living in it.
  auto* impl = static_cast<TProcData*>(decl->ImplRef());
  explorer_->ExploreRoutineBody(impl, &lines_);
  EXPECT_EQ(Describe(*impl), (std::vector<String>{u"ckCodeSection var", u"ckField A: Integer"}));
  // Exploring with the explorer that owns the module must not replace its model, or the routine
  // passed in would be left pointing into a model that is gone.
  EXPECT_EQ(&explorer_->Model(), impl->GetModule());
}

// ---- golden models --------------------------------------------------------------------------

using test::GoldenCase;

// The parameter comes in through WithParamInterface because DelphiRoutinesTest already brings the
// gtest base class. TestWithParam would add it a second time.
class RoutinesGoldenTest : public DelphiRoutinesTest, public ::testing::WithParamInterface<GoldenCase> {
 protected:
  // The base class is set up first, so the delegate list set here is the one in force when the
  // fixture is parsed.
  void SetUp() override {
    DelphiRoutinesTest::SetUp();
    // The global delegates of a fresh settings folder.
    SetGlobalDelegates(std::make_shared<const TGlobalDelegateList>(std::vector<String>{u"TNotifyEvent"}));
  }
};

// The dump of each fixture equals its golden file. QOR_UPDATE_GOLDEN=1
// rewrites the golden files instead.
TEST_P(RoutinesGoldenTest, DumpMatchesGoldenFile) {
  const std::string base = test::ParserFixtureBase(GetParam().name);
  // The language mode belongs to the case, since the same source can be legal in one Delphi
  // version and an error in another.
  Parse(FromUtf8(test::ReadBytes(base + ".pas")), GetParam().mode);
  test::ExpectGoldenFile(base, ToUtf8(DumpModel(Model(), &Messages())));
}

// The local declarations: the fixture's routines that have bodies are
// explored one by one (as an editor does), then the whole model is dumped,
// followed by the messages of each exploration.
TEST_F(DelphiRoutineBodyTest, LocalsGoldenFile) {
  const std::string base = test::DataDir() + "/parser/routines-locals";
  const String source = FromUtf8(test::ReadBytes(base + ".pas"));
  lines_.SetText(source);
  Parse(source, dlmD2009Win32);
  // The routines are collected before any is explored. Exploring adds children to the routine and
  // not to the module, so the pointers and their order stay valid.
  std::vector<TProcItem*> routines;
  for (int i = 0; i < Model().GetChildCount(); ++i) {
    auto* routine = dynamic_cast<TProcItem*>(Model().GetChild(i));
    if (routine != nullptr && routine->ImplRef() == nullptr) routines.push_back(routine);
  }
  String dump;
  TDelphiModuleExplorer second;
  for (TProcItem* routine : routines) {
    second.ExploreRoutineBody(routine, &lines_);
    // The messages are copied into dump straight after each exploration, because the same explorer
    // goes on to the next routine. The routine's name in front tells which one a message belongs
    // to.
    const TMessagesItem& messages = second.Messages();
    for (int i = 0; i < messages.GetMsgCount(); ++i) {
      const TMessageDetails& m = *messages.GetMessage(i);
      dump += String(routine->Name()) + u": " + m.Text + u"\n";
    }
  }
  // The model is dumped after the loop, so that it contains the local declarations just added, and
  // is placed in front of the collected messages.
  dump = DumpModel(Model(), &Messages()) + dump;
  const std::string text = ToUtf8(dump);
  // The variable has to be exactly "1"; unset or any other value leads to the comparison. An
  // update run writes the file and returns without comparing, so its success says nothing about
  // the content.
  if (const char* update = std::getenv("QOR_UPDATE_GOLDEN"); update != nullptr && std::string(update) == "1") {
    test::WriteBytes(base + ".txt", text);
    return;
  }
  EXPECT_EQ(text, test::ReadBytes(base + ".txt"));
}

// Each case names a fixture and the mode it is read in. A new fixture needs its .pas file and a
// golden file made by an update run. The last argument turns a case into the test's name suffix,
// which gtest limits to letters, digits and underscores, while the fixture names contain hyphens.
INSTANTIATE_TEST_SUITE_P(Fixtures, RoutinesGoldenTest,
                         ::testing::Values(GoldenCase{"routines-class-position", dlmDelphi10_1Win32},
                                           GoldenCase{"routines-directives", dlmDelphi10_1Win32},
                                           GoldenCase{"routines-generic-impl", dlmD2009Win32},
                                           GoldenCase{"routines-bodies", dlmD2009Win32},
                                           GoldenCase{"routines-delphi7", dlmDelphi7Win32},
                                           GoldenCase{"events-properties", dlmDelphi10_1Win32}),
                         test::GoldenCaseName);

}  // namespace
}  // namespace qor
