/*
 * Checks how Pascal and C# parameter-list texts become a TParamList and come back out as text,
 * names, types and signature keys, and how lists are edited, compared and checked before use. The
 * table-driven tests feed a text to SetText or a free routine, flatten the parsed list with
 * Describe, and compare it and its renderings with literal strings; the two form tests also parse
 * the rendering again. The C# language mode and the question handler live outside the list, so
 * scope objects set them and must stay alive while the calls that depend on them run. Renderings
 * read the mode when they are called, not when the list was parsed. The checking tests script the
 * dialog answers and verify what happens to the caller's text on yes, no, cancel and no handler.
 */
#include "codemodel/lex/ParamLists.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "codemodel/base/CodeModelTypes.h"
#include "codemodel/language/SourceLanguage.h"
#include "foundation/core/QoExceptions.h"
#include "foundation/core/UserQuestions.h"
#include "platform/rtl/system/SysUtils.h"
#include "platform/ui/base/Dialogs.h"

namespace qor {
namespace {

constexpr TSourceLanguageKind kPascal = TSourceLanguageKind::lanPascal;
constexpr TSourceLanguageKind kCSharp = TSourceLanguageKind::lanCSharp;

// Sets the C# language mode (and the tokenizers' version switch that goes
// with it) for the scope.
class CSharpModeScope {
 public:
  // Both old values are read in the initializer list, before the body changes either switch, so
  // the destructor can put back the state found on entry.
  explicit CSharpModeScope(TCSharpLanguageMode mode)
      : savedMode_(CSharpLanguageMode()), savedVersion_(CSharpLanguageVersion.load()) {
    SetCSharpLanguageMode(mode);
    // The tokenizers' switch runs one above the enumerator's number, so it has to be set along
    // with the mode; setting one without the other would let reader and tokenizer work by
    // different versions.
    CSharpLanguageVersion = static_cast<int>(mode) + 1;
  }
  // Scopes may be nested: they end in reverse order of construction, so an inner scope hands back
  // the outer scope's mode before the outer one restores the original.
  ~CSharpModeScope() {
    SetCSharpLanguageMode(savedMode_);
    CSharpLanguageVersion = savedVersion_;
  }
  // A copy would restore the saved state a second time, at the end of its own life, and could undo
  // a mode set in between.
  CSharpModeScope(const CSharpModeScope&) = delete;
  CSharpModeScope& operator=(const CSharpModeScope&) = delete;

 private:
  TCSharpLanguageMode savedMode_;
  int savedVersion_;
};

// One line per parameter: modifier keyword (or "-"), name, ":" type and
// "=" default when present, joined by " | ".
std::string Describe(const TParamList& list) {
  std::string s;
  for (int i = 0; i < list.Count(); ++i) {
    const TParam& p = *list.GetParam(i);
    if (i > 0) s += " | ";
    // The keyword comes out empty for a parameter without modifier; the dash keeps the first
    // column filled, so "a: Integer" gives "- a:Integer" and "var c" gives "var c".
    const String m = ParamModifierToStr(p.Modifier());
    s += m.empty() ? std::string("-") : ToUtf8(m);
    s += " " + ToUtf8(p.Name());
    // An untyped parameter gets no colon at all, which tells it apart from one whose type was read
    // wrongly.
    if (!p.TypeName().empty()) s += ":" + ToUtf8(p.TypeName());
    if (p.HasDefault()) s += "=" + ToUtf8(p.DefaultValue());
  }
  return s;
}

// The error quotes the whole input unchanged after a carriage return, even where just a later part
// is wrong: for "a: Integer; 2" the full text is expected, not "2".
String IllegalListMessage(const String& text) { return String(kIllegalParamList) + u"\r" + text; }

// ---- Pascal parsing and rendering -------------------------------------------------------

struct PascalCase {
  const char* text;
  const char* params;     // Describe of the parsed list
  const char* rendering;  // GetPascalText
  // Set for texts with attributes. Describe and the rendering leave attributes out, so this flag
  // is the one place where a case shows that they were noticed.
  bool attributes = false;
};

// The three strings of a case pin separate stages: params shows what the parser understood, one
// entry per name, and rendering shows how neighbours are grouped again. "a b  c: Integer" becomes
// three parameters and then "a, b, c: Integer".
TEST(PascalParamList, ParsesAndRendersTheForms) {
  const std::vector<PascalCase> cases = {
      {"", "", ""},
      // Groups, an untyped var, a quoted default holding a semicolon.
      {"const a, b: Integer; var c; d: string = 'x;y'", "const a:Integer | const b:Integer | var c | - d:string='x;y'",
       "const a, b: Integer; var c; d: string = 'x;y'"},
      // Names separated by blanks only.
      {"a b  c: Integer", "- a:Integer | - b:Integer | - c:Integer", "a, b, c: Integer"},
      // Parameters with defaults are never grouped; equal neighbours are.
      {"a: Integer = 1; b: Integer = 2", "- a:Integer=1 | - b:Integer=2", "a: Integer = 1; b: Integer = 2"},
      {"a: Integer; b: integer; c: Integer = 0", "- a:Integer | - b:integer | - c:Integer=0",
       "a, b: Integer; c: Integer = 0"},
      {"var a: Integer; b: Integer", "var a:Integer | - b:Integer", "var a: Integer; b: Integer"},
      // Modifiers in any letter case.
      {"VAR x: Integer; Const y; OUT z: TStream", "var x:Integer | const y | out z:TStream",
       "var x: Integer; const y; out z: TStream"},
      // "out" used as a name.
      {"var out: Text; out: Integer", "var out:Text | - out:Integer", "var out: Text; out: Integer"},
      {"Out, b: Integer", "- Out:Integer | - b:Integer", "Out, b: Integer"},
      {"out Out: Integer", "out Out:Integer", "out Out: Integer"},
      // constref is a modifier, and a name where nothing follows it.
      {"constref X: TFoo; CONSTREF a, b: Integer", "constref X:TFoo | constref a:Integer | constref b:Integer",
       "constref X: TFoo; constref a, b: Integer"},
      {"constref Buf; var constref: Text", "constref Buf | var constref:Text", "constref Buf; var constref: Text"},
      {"constref: Integer; constref, b: Byte", "- constref:Integer | - constref:Byte | - b:Byte",
       "constref: Integer; constref, b: Byte"},
      {"a: Integer; constref", "- a:Integer | - constref", "a: Integer; constref"},
      // Types as written: open arrays, array of const, short strings,
      // generics, comments; "=" inside a comment is no default.
      {"const Args: array of const; s: string[20]", "const Args:array of const | - s:string[20]",
       "const Args: array of const; s: string[20]"},
      {"L: TDictionary<string, Integer>", "- L:TDictionary<string, Integer>", "L: TDictionary<string, Integer>"},
      {"a: Integer {x=y} = 5", "- a:Integer {x=y}=5", "a: Integer {x=y} = 5"},
      {"s: TCharSet = ['a', ';']; p: Pointer = nil", "- s:TCharSet=['a', ';'] | - p:Pointer=nil",
       "s: TCharSet = ['a', ';']; p: Pointer = nil"},
      // A trailing ";" and empty groups are accepted.
      {"a: Integer;", "- a:Integer", "a: Integer"},
      {"a: Integer; ; b: Byte", "- a:Integer | - b:Byte", "a: Integer; b: Byte"},
      // Attributes before a group.
      {"[Ref] const a: TFoo; [Weak, Unsafe] b: TBar", "const a:TFoo | - b:TBar", "const a: TFoo; b: TBar", true},
      // Texts spanning lines: every parameter keeps its own type and default;
      // a "//" comment does not swallow what follows.
      {"a: Integer;\r\n  b: string = 'q';\r\n  var c: TStream", "- a:Integer | - b:string='q' | var c:TStream",
       "a: Integer; b: string = 'q'; var c: TStream"},
      {"a: Integer; // first\n b: Byte = 3 // second\n", "- a:Integer | - b:Byte=3", "a: Integer; b: Byte = 3"},
      {"a:\n  array of\n  Integer", "- a:array of Integer", "a: array of Integer"},
      {"a: string = '// no comment'", "- a:string='// no comment'", "a: string = '// no comment'"},
      {"{ line one\n line two } a: Integer", "- a:Integer", "a: Integer"},
  };
  for (const PascalCase& c : cases) {
    SCOPED_TRACE(c.text);
    TParamList list(kPascal);
    list.SetText(FromUtf8(c.text));
    EXPECT_EQ(Describe(list), c.params);
    EXPECT_EQ(ToUtf8(list.GetPascalText()), c.rendering);
    // GetText has to choose the rendering of the list's own language, here the Pascal one.
    EXPECT_EQ(ToUtf8(list.GetText()), c.rendering);
    EXPECT_EQ(list.HasAttributes(), c.attributes);
    // The rendering reads back as a list with the same keys and rendering
    // (a group takes the type text of its first parameter).
    TParamList again(kPascal);
    again.SetText(list.GetPascalText());
    // Keys are compared here instead of Describe because grouping may change a type's letter case.
    // "a: Integer; b: integer; c: Integer = 0" renders as "a, b: Integer; c: Integer = 0", so b
    // reads back as Integer, while the key stays "+I+I+I=0".
    EXPECT_EQ(ToUtf8(again.GetSignatureWithDefaults()), ToUtf8(list.GetSignatureWithDefaults()));
    EXPECT_EQ(ToUtf8(again.GetPascalText()), c.rendering);
  }
}

// Two kinds of failure are kept apart: text that tokenizes but has the wrong shape raises
// EParamListError with the quoted input, while an unclosed string or comment raises ETokenError.
TEST(PascalParamList, RefusesTextsThatAreNoParameterLists) {
  const std::vector<const char*> illegal = {
      "a, (b): Integer",    // a symbol between names
      "a := 1",             // assignment is no type
      ": Integer",          // a type without a name
      "a: ; b: Byte",       // an empty type
      "a: Integer = ; b",   // an empty default
      "var",                // a modifier without a name
      "const var a: Byte",  // two modifiers
      "a var: Byte",        // a reserved word as a name
      "1: Integer",         // a number as a name
      "a: Integer; 2",
  };
  for (const char* text : illegal) {
    SCOPED_TRACE(text);
    TParamList list(kPascal);
    try {
      list.SetText(FromUtf8(text));
      // ADD_FAILURE records the failure without leaving the test, so the remaining texts are still
      // tried; the description shows what the parser made of the text.
      ADD_FAILURE() << "accepted: " << Describe(list);
    } catch (const EParamListError& e) {
      EXPECT_EQ(ToUtf8(e.Message()), ToUtf8(IllegalListMessage(FromUtf8(text))));
    }
  }
  // Texts that do not tokenize raise the tokenizer's error.
  for (const char* text : {"a: string = 'open", "a: Integer { open"}) {
    SCOPED_TRACE(text);
    TParamList list(kPascal);
    EXPECT_THROW(list.SetText(FromUtf8(text)), ETokenError);
  }
}

// ---- C# parsing and rendering -----------------------------------------------------------------

struct CSharpCase {
  const char* text;
  const char* params;
  const char* rendering;
  // GetNamesText gives the names as a call would pass them: ref and out stay in front, params and
  // this are dropped. "out bool ok, this string s" gives "out ok, s".
  const char* arguments;
  bool attributes = false;
};

TEST(CSharpParamList, ParsesAndRendersTheForms) {
  // Cases below use generic types, which need C# 2, and defaults, which need C# 4; under an older
  // mode they would fail to parse or lose their defaults.
  CSharpModeScope mode(clmCSharp5);
  // Blanks are treated differently in types and defaults. "KeyValuePair<int, int> p" loses the
  // blank after the comma in its type, while default(KeyValuePair<int, int>) keeps it. A line
  // break inside a default shrinks to one blank, so 1 + and 2 on two lines become "1 + 2".
  const std::vector<CSharpCase> cases = {
      {"", "", "", ""},
      {"ref int x, params string[] args, int y = 5", "ref x:int | params args:string[] | - y:int=5",
       "ref int x, params string[] args, int y = 5", "ref x, args, y"},
      {"out  bool ok,this string s", "out ok:bool | this s:string", "out bool ok, this string s", "out ok, s"},
      // Suffixes and generic types stay whole in the type text.
      {"int? a, List<int> b, int[ , ] m, byte* p, int[][] j",
       "- a:int? | - b:List<int> | - m:int[,] | - p:byte* | - j:int[][]",
       "int? a, List<int> b, int[,] m, byte* p, int[][] j", "a, b, m, p, j"},
      {"Dictionary<string, List<int>> d, global::System.String s, System.IO.Stream f",
       "- d:Dictionary<string,List<int>> | - s:global::System.String | - f:System.IO.Stream",
       "Dictionary<string,List<int>> d, global::System.String s, System.IO.Stream f", "d, s, f"},
      // Defaults run to the next comma outside literals and brackets.
      {"string s = \"a, b\", char c = ',', int t", "- s:string=\"a, b\" | - c:char=',' | - t:int",
       "string s = \"a, b\", char c = ',', int t", "s, c, t"},
      {"KeyValuePair<int, int> p = default(KeyValuePair<int, int>), int q",
       "- p:KeyValuePair<int,int>=default(KeyValuePair<int, int>) | - q:int",
       "KeyValuePair<int,int> p = default(KeyValuePair<int, int>), int q", "p, q"},
      // Attributes, comments, lines.
      {"[In, Out] ref int a, [MarshalAs(UnmanagedType.LPStr)] string b", "ref a:int | - b:string",
       "ref int a, string b", "ref a, b", true},
      // A default keeps its block comments; a "//" comment ends with its line.
      {"int a, // first\r\n  double b = 1.5 /* c */, string c = null // last\r\n",
       "- a:int | - b:double=1.5 /* c */ | - c:string=null", "int a, double b = 1.5 /* c */, string c = null",
       "a, b, c"},
      {"int x = \r\n  1 +\r\n  2", "- x:int=1 + 2", "int x = 1 + 2", "x"},
      {"int @class", "- @class:int", "int @class", "@class"},
  };
  for (const CSharpCase& c : cases) {
    SCOPED_TRACE(c.text);
    TParamList list(kCSharp);
    list.SetText(FromUtf8(c.text));
    EXPECT_EQ(Describe(list), c.params);
    EXPECT_EQ(ToUtf8(list.GetCSharpText()), c.rendering);
    EXPECT_EQ(ToUtf8(list.GetText()), c.rendering);
    EXPECT_EQ(ToUtf8(list.GetNamesText()), c.arguments);
    EXPECT_EQ(list.HasAttributes(), c.attributes);
    TParamList again(kCSharp);
    again.SetText(list.GetCSharpText());
    // The C# rendering repeats the type for each parameter instead of grouping names, so types
    // read back letter for letter and the full description can be compared, not just the keys.
    EXPECT_EQ(Describe(again), c.attributes ? std::string(c.params) : Describe(list));
  }
}

// The same text is parsed under modes on both sides of C# 4. An older mode does not reject "= 5";
// the parameter is accepted and its default is dropped.
TEST(CSharpParamList, DefaultsExistFromCSharp4On) {
  const String text = u"ref int x, params string[] args, int y = 5";
  struct ModeCase {
    TCSharpLanguageMode mode;
    const char* params;
    const char* rendering;
    // The key has one part per parameter: ref goes before the type code, params is left out, and
    // string[] appears as U and its text. In C# 4 the default follows the last part, so "+I"
    // becomes "+I=5".
    const char* withDefaults;
  };
  const std::vector<ModeCase> cases = {
      {clmCSharp1, "ref x:int | params args:string[] | - y:int", "ref int x, params string[] args, int y",
       "+ref:I+Ustring[]+I"},
      {clmCSharp3, "ref x:int | params args:string[] | - y:int", "ref int x, params string[] args, int y",
       "+ref:I+Ustring[]+I"},
      {clmCSharp4, "ref x:int | params args:string[] | - y:int=5", "ref int x, params string[] args, int y = 5",
       "+ref:I+Ustring[]+I=5"},
  };
  for (const ModeCase& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    // Built inside the loop so that each case ends by restoring the mode before the next one sets
    // its own.
    CSharpModeScope mode(c.mode);
    const auto list = ParseParamList(text, kCSharp);
    EXPECT_EQ(Describe(*list), c.params);
    EXPECT_EQ(ToUtf8(list->GetCSharpText()), c.rendering);
    EXPECT_EQ(ToUtf8(list->GetSignatureWithDefaults()), c.withDefaults);
    // The comparison relies on the mode enumerators being ordered by language version.
    EXPECT_EQ(list->GetParam(2)->SupportsDefaults(), c.mode >= clmCSharp4);
    // Before C# 4 a default set later is dropped too; a blank one clears.
    TParam* y = list->GetParam(2);
    y->SetDefaultValue(u"7");
    EXPECT_EQ(ToUtf8(y->DefaultValue()), c.mode >= clmCSharp4 ? "7" : "");
    // Blanks are trimmed before the value is stored, so two spaces count as no default and remove
    // the one set before.
    y->SetDefaultValue(u"  ");
    EXPECT_FALSE(y->HasDefault());
  }
  // A default kept in C# 5 is not rendered once the mode goes back.
  auto list = [&] {
    // This scope ends when the lambda returns, after the list has been built. The list therefore
    // holds its default 5 while the mode is already back to the earlier one.
    CSharpModeScope mode(clmCSharp5);
    return ParseParamList(text, kCSharp);
  }();
  CSharpModeScope mode(clmCSharp2);
  // The rendering asks for the mode at the time of the call: the stored "= 5" is left out under C#
  // 2 although the list was parsed under C# 5.
  EXPECT_EQ(ToUtf8(list->GetCSharpText()), "ref int x, params string[] args, int y");
}

TEST(CSharpParamList, GenericTypesNeedTheCSharp2Reader) {
  {
    // The inner braces end this mode before the C# 1 scope below starts, so the two halves do not
    // overlap.
    CSharpModeScope mode(clmCSharp2);
    EXPECT_EQ(Describe(*ParseParamList(u"List<int> b", kCSharp)), "- b:List<int>");
  }
  CSharpModeScope mode(clmCSharp1);
  // Under C# 1 the angle brackets cannot be part of a type, and the text is refused as an illegal
  // list, not as a token error.
  EXPECT_THROW(ParseParamList(u"List<int> b", kCSharp), EParamListError);
}

TEST(CSharpParamList, RefusesTextsThatAreNoParameterLists) {
  CSharpModeScope mode(clmCSharp5);
  // C# is stricter about separators than Pascal: "int x," is refused, while the Pascal parser
  // accepts "a: Integer;" and empty groups. A lone "int" or "ref" and an attribute with no
  // parameter after it are refused as well.
  const std::vector<const char*> illegal = {
      "int",          "int x y", "ref 5 x", "int x,", "int x = ",       "int x = , int y",
      "int x; int y", "(int x)", "[A] ",    "ref",    "int x = \"open",
  };
  for (const char* text : illegal) {
    SCOPED_TRACE(text);
    TParamList list(kCSharp);
    try {
      list.SetText(FromUtf8(text));
      ADD_FAILURE() << "accepted: " << Describe(list);
    } catch (const EParamListError& e) {
      EXPECT_EQ(ToUtf8(e.Message()), ToUtf8(IllegalListMessage(FromUtf8(text))));
    }
  }
  TParamList list(kCSharp);
  // Where an unclosed string stands decides the error. After "=" it makes an illegal default and
  // gives EParamListError, as in the table above; outside a default the token error comes through.
  EXPECT_THROW(list.SetText(u"int x \"open"), ETokenError);
}

// ---- signatures ----------------------------------------------------------------------------------

struct KeyCase {
  TSourceLanguageKind language;
  const char* text;
  const char* signature;
  const char* withDefaults;
};

// A key is "+" for an empty list, otherwise one "+" and a type code per parameter. Known types
// have short codes in any Pascal letter case (integer gives I, STRING gives S), other types give U
// and their text, and untyped parameters give "U&". Pascal modifiers and parameter names are left
// out; C# keys keep ref, out and this but not params.
TEST(ParamSignatures, KeysOfBothLanguages) {
  CSharpModeScope mode(clmCSharp5);
  // Runs of blanks inside a type shrink to one, so "array  of   Integer" gives "+Uarray of
  // Integer". In C# the name Int32 is not resolved to int: it gives "+UInt32", not "+I".
  const std::vector<KeyCase> cases = {
      {kPascal, "", "+", "+"},
      {kPascal, "   \t", "+", "+"},
      {kPascal, "a, b: Integer; var s: string", "+I+I+S", "+I+I+S"},
      {kPascal, "a: integer; b: STRING; c: Int64", "+I+S+I64", "+I+S+I64"},
      {kPascal, "const p; var q", "+U&+U&", "+U&+U&"},
      {kPascal, "x: TFoo = nil; y: Byte = 3", "+UTFoo+B8", "+UTFoo=nil+B8=3"},
      {kPascal, "x: array  of   Integer", "+Uarray of Integer", "+Uarray of Integer"},
      {kPascal, "x: TFooI", "+UTFooI", "+UTFooI"},
      {kPascal, "x: TFoo; y: Integer", "+UTFoo+I", "+UTFoo+I"},
      {kPascal, "constref x: Integer", "+I", "+I"},
      {kPascal, "constref a, b: TFoo = nil", "+UTFoo+UTFoo", "+UTFoo=nil+UTFoo=nil"},
      {kCSharp, "", "+", "+"},
      {kCSharp, "ref int x, out string s, this T t, params int[] a, bool b = true", "+ref:I+out:S+this:UT+Uint[]+B",
       "+ref:I+out:S+this:UT+Uint[]+B=true"},
      {kCSharp, "List<int> a, Int32 b", "+UList<int>+UInt32", "+UList<int>+UInt32"},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ToUtf8(ParamSignature(FromUtf8(c.text), c.language)), c.signature);
    EXPECT_EQ(ToUtf8(ParamSignatureWithDefaults(FromUtf8(c.text), c.language)), c.withDefaults);
  }
  // Different parameter lists never share a key.
  EXPECT_NE(ParamSignature(u"x: TFooI", kPascal), ParamSignature(u"x: TFoo; y: Integer", kPascal));
  // With names and Pascal modifiers left out, the number of parts has to tell these lists apart:
  // "+I" against "+I+I". In the pair above, the "+" between parts separates "+UTFooI" from
  // "+UTFoo+I".
  EXPECT_NE(ParamSignature(u"constref X: Integer", kPascal), ParamSignature(u"A, B: Integer", kPascal));
}

// These routines take text and do not raise when it cannot be read, whether the list is illegal or
// a string is left open. Names, types and the key with defaults then return the input itself, and
// the plain key returns it with "+" in front.
TEST(ParamSignatures, TextRoutinesFallBackToTheirInput) {
  struct FallbackCase {
    TSourceLanguageKind language;
    const char* text;
    const char* names;
    // An untyped parameter still takes a place in the joined types: "a, b: Integer; var c" gives
    // "Integer, Integer, " with an empty last item, so positions match those of the names.
    const char* types;
    const char* signature;
    const char* withDefaults;
  };
  CSharpModeScope mode(clmCSharp5);
  const std::vector<FallbackCase> cases = {
      {kPascal, "", "", "", "+", "+"},
      {kPascal, "a, b: Integer; var c", "a, b, c", "Integer, Integer, ", "+I+I+U&", "+I+I+U&"},
      {kPascal, "constref X: Integer; out Y", "X, Y", "Integer, ", "+I+U&", "+I+U&"},
      {kPascal, "a (b)", "a (b)", "a (b)", "+a (b)", "a (b)"},
      {kPascal, "a: string = 'open", "a: string = 'open", "a: string = 'open", "+a: string = 'open",
       "a: string = 'open"},
      {kCSharp, "ref int x, out bool y, int z", "ref x, out y, z", "int, bool, int", "+ref:I+out:B+I",
       "+ref:I+out:B+I"},
      {kCSharp, "int x y", "int x y", "int x y", "+int x y", "int x y"},
  };
  for (const FallbackCase& c : cases) {
    SCOPED_TRACE(c.text);
    const String text = FromUtf8(c.text);
    EXPECT_EQ(ToUtf8(ParamNames(text, c.language)), c.names);
    EXPECT_EQ(ToUtf8(ParamTypes(text, c.language)), c.types);
    EXPECT_EQ(ToUtf8(ParamSignature(text, c.language)), c.signature);
    EXPECT_EQ(ToUtf8(ParamSignatureWithDefaults(text, c.language)), c.withDefaults);
  }
}

// The steps work on one list and build on each other, so each expected key holds the effects of
// the steps before it; moving or removing a step changes the later expectations.
TEST(ParamSignatures, KeptKeysFollowEveryChange) {
  TParamList list(kPascal);
  list.SetText(u"a: Integer; b: string");
  // Reading the key before the first change gives the list a chance to keep it, so a step that
  // failed to renew a kept key would show up as a mismatch below.
  EXPECT_EQ(ToUtf8(list.GetSignature()), "+I+S");

  struct Step {
    const char* what;
    std::function<void(TParamList&)> change;
    const char* signature;
    const char* withDefaults;
  };
  const std::vector<Step> steps = {
      {"type", [](TParamList& l) { l.GetParam(0)->SetTypeName(u"Byte"); }, "+B8+S", "+B8+S"},
      {"default", [](TParamList& l) { l.GetParam(1)->SetDefaultValue(u" 'x' "); }, "+B8+S", "+B8+S='x'"},
      {"add", [](TParamList& l) { l.Add(pmVar, u"c", u"TFoo"); }, "+B8+S+UTFoo", "+B8+S='x'+UTFoo"},
      {"insert", [](TParamList& l) { l.Insert(0, pmConst, u"z", u""); }, "+U&+B8+S+UTFoo", "+U&+B8+S='x'+UTFoo"},
      {"insert object",
       [](TParamList& l) {
         // The object is built outside the list and handed over by move. It has no name, which the
         // key does not need.
         auto p = CreateParam(kPascal);
         p->SetTypeName(u"Double");
         // An index past the end appends: the list holds four parameters here, and the new one
         // becomes the fifth, seen as "+D" at the end of the key.
         l.InsertParam(99, std::move(p));
       },
       "+U&+B8+S+UTFoo+D", "+U&+B8+S='x'+UTFoo+D"},
      {"delete", [](TParamList& l) { l.Delete(1); }, "+U&+S+UTFoo+D", "+U&+S='x'+UTFoo+D"},
      {"modifier (Pascal keys do not hold it)", [](TParamList& l) { l.GetParam(0)->SetModifier(pmVar); },
       "+U&+S+UTFoo+D", "+U&+S='x'+UTFoo+D"},
      {"text", [](TParamList& l) { l.SetText(u"x: Char"); }, "+C", "+C"},
      {"clear", [](TParamList& l) { l.Clear(); }, "+", "+"},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    s.change(list);
    EXPECT_EQ(ToUtf8(list.GetSignature()), s.signature);
    EXPECT_EQ(ToUtf8(list.GetSignatureWithDefaults()), s.withDefaults);
  }
}

// ---- comparing ---------------------------------------------------------------------------------

TEST(SameParamListsTest, ComparesWithTheLanguagesCaseRule) {
  struct SameCase {
    TSourceLanguageKind language;
    const char* a;
    const char* b;
    bool same;
  };
  CSharpModeScope mode(clmCSharp5);
  // Pascal ignores letter case in names and types but not in defaults, so 'x' and 'X' differ. How
  // names are grouped does not matter: "a: Integer; b: Integer" equals "a, b: INTEGER". C#
  // compares names and types exactly but ignores extra blanks.
  const std::vector<SameCase> cases = {
      {kPascal, "", "  ", true},
      {kPascal, "", "a: Integer", false},
      {kPascal, "a: Integer", "", false},
      {kPascal, "a,b:integer", "  A, B: Integer ", true},
      {kPascal, "a: Integer; b: Integer", "a, b: INTEGER", true},
      {kPascal, "var a: array  of Byte", "VAR a: array of byte", true},
      {kPascal, "a: Integer", "b: Integer", false},
      {kPascal, "var a: Integer", "a: Integer", false},
      {kPascal, "a: string = 'x'", "a: string = 'X'", false},
      {kCSharp, "int  x ,ref  string y", "int x, ref string y", true},
      {kCSharp, "int x", "Int x", false},
      {kCSharp, "int x", "int X", false},
  };
  for (const SameCase& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " / " + c.b);
    EXPECT_EQ(SameParamLists(FromUtf8(c.a), FromUtf8(c.b), c.language), c.same);
  }
  // Unlike the key routines, the comparison does not fall back to the raw text: an unreadable list
  // raises, also when it is the second argument.
  EXPECT_THROW(SameParamLists(u"a: Integer", u"a (b)", kPascal), EParamListError);
}

// ---- the list ----------------------------------------------------------------------------------

TEST(ParamListOperations, FindGroupsAndRanges) {
  TParamList pascal(kPascal);
  // The indexes are a 0, b 1, c 2, d 3, e 4, f 5 and g 6. The text puts a change of modifier, a
  // default and an untyped pair next to each other so that each one ends a group.
  pascal.SetText(u"const a, b: Integer; c: integer; d: Integer = 1; e: Integer; var f, g");
  struct GroupCase {
    int start;
    int end;
  };
  // GroupEnd returns the index after the group's last member. From 0 it gives 2, because c has the
  // same type as b but no const; d stands alone because of its default. A start equal to the count
  // returns the count, and a negative start counts as 0.
  for (const GroupCase& g : std::vector<GroupCase>{{0, 2}, {1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 7}, {7, 7}, {-3, 2}}) {
    EXPECT_EQ(pascal.GroupEnd(g.start), g.end) << g.start;
  }
  // The first parameter with a default counts, even though e after it has none.
  EXPECT_EQ(pascal.FirstDefaultIndex(), 3);
  EXPECT_EQ(pascal.Find(u"C"), 2);
  EXPECT_EQ(pascal.Find(u"x"), -1);
  EXPECT_TRUE(pascal.Contains(u"G"));
  EXPECT_EQ(ToUtf8(pascal.GetNamesRange(1, 4)), "b, c, d");
  // Range ends are clamped to the list: this covers e, f and g, and the two untyped ones leave
  // empty items. A start past the end gives an empty text, and a start of -1 is taken as 0.
  EXPECT_EQ(ToUtf8(pascal.GetTypesRange(4, 100)), "Integer, , ");
  EXPECT_EQ(ToUtf8(pascal.GetNamesRange(5, 2)), "");
  EXPECT_EQ(ToUtf8(pascal.GetTypesRange(-1, 1)), "Integer");
  // Access to a single parameter is not clamped as ranges are; an index outside the list raises,
  // for reading and for deleting.
  EXPECT_THROW(pascal.GetParam(7), EListError);
  EXPECT_THROW(pascal.Delete(-1), EListError);

  CSharpModeScope mode(clmCSharp5);
  TParamList csharp(kCSharp);
  csharp.SetText(u"ref int Count, out int count");
  // C# names are matched by exact letter case, so "count" finds the second parameter and passes
  // over "Count".
  EXPECT_EQ(csharp.Find(u"count"), 1);
  EXPECT_EQ(csharp.Find(u"COUNT"), -1);
  EXPECT_EQ(ToUtf8(csharp.GetNamesRange(0, 2)), "ref Count, out count");

  // An empty list answers with null pointers and zero indexes instead of raising, so callers must
  // check First and Last before using them.
  TParamList empty(kCSharp);
  EXPECT_EQ(empty.First(), nullptr);
  EXPECT_EQ(empty.Last(), nullptr);
  EXPECT_EQ(empty.FirstDefaultIndex(), 0);
  EXPECT_EQ(empty.GroupEnd(0), 0);
}

TEST(ParamListOperations, LanguagesOfListsAndParameters) {
  struct LanguageCase {
    TSourceLanguageKind asked;
    TSourceLanguageKind list;
  };
  // A list has to settle on Pascal or C#: an undefined kind and the out-of-table number 9 both
  // become Pascal, and parameters made by the list or by CreateParam follow the same rule.
  for (const LanguageCase& c : std::vector<LanguageCase>{{TSourceLanguageKind::lanUndefined, kPascal},
                                                         {kPascal, kPascal},
                                                         {kCSharp, kCSharp},
                                                         {static_cast<TSourceLanguageKind>(9), kPascal}}) {
    TParamList list(c.asked);
    EXPECT_EQ(list.Language(), c.list);
    EXPECT_EQ(list.Add(pmNone, u"a", u"int")->Language(), c.list);
    EXPECT_EQ(CreateParam(c.asked)->Language(), c.list);
  }
  TParamList pascal(kPascal);
  // A parameter of the other language is refused before anything is inserted, so the count stays
  // 0.
  EXPECT_THROW(pascal.InsertParam(0, CreateParam(kCSharp)), EInvalidOperation);
  EXPECT_EQ(pascal.Count(), 0);
}

TEST(ParamListOperations, AddListCopiesIntoTheTargetsLanguage) {
  CSharpModeScope mode(clmCSharp5);
  TParamList source(kCSharp);
  source.SetText(u"ref int a, string b = \"x\"");
  TParamList copy(kCSharp);
  copy.AddList(source);
  // Adding a list to itself must copy the parameters present at the start and then stop: two
  // become four, and the loop must not chase its own additions.
  copy.AddList(copy);
  EXPECT_EQ(Describe(copy), "ref a:int | - b:string=\"x\" | ref a:int | - b:string=\"x\"");
  // Copies belong to the list they were added to, not to the one they came from.
  EXPECT_EQ(copy.GetParam(1)->Owner(), &copy);

  // The source was parsed under C# 5 and still holds "x", but copying under C# 3 applies the
  // current mode, so the copy of b arrives without its default.
  CSharpModeScope older(clmCSharp3);
  TParamList dropped(kCSharp);
  dropped.AddList(source);
  EXPECT_EQ(Describe(dropped), "ref a:int | - b:string");
}

// Attributes, and in Pascal compiler directives (every branch of a
// conditional is read into the list), would be dropped by a rendering:
// reformatting is refused.
TEST(ParamListOperations, AttributesAndDirectivesBlockReformatting) {
  CSharpModeScope mode(clmCSharp5);
  struct Case {
    TSourceLanguageKind language;
    const char16_t* text;
    // Holds the message constant itself, so that the expected kind of refusal can be read from the
    // pointer.
    const Char* message;
  };
  for (const Case& c :
       {Case{kPascal, u"[Ref] const a: TFoo", kCannotReformatParamList},
        Case{kCSharp, u"[In] int a", kCannotReformatParamList},
        Case{kPascal, u"a{$IFDEF X}, b{$ENDIF}: Integer", kCannotReformatParamListDirectives},
        Case{kPascal, u"a: Integer(*$IFDEF X*); b: Byte(*$ENDIF*)", kCannotReformatParamListDirectives}}) {
    SCOPED_TRACE(ToUtf8(c.text));
    TParamList list(c.language);
    list.SetText(c.text);
    // This compares pointers, not texts: a case counts as a directive case when it was given that
    // very constant. The attribute cases must report no directives.
    EXPECT_EQ(list.HasDirectives(), c.message == kCannotReformatParamListDirectives);
    try {
      list.CheckCanReformat();
      ADD_FAILURE() << "no error";
    } catch (const EParamListError& e) {
      EXPECT_EQ(ToUtf8(e.Message()), ToUtf8(c.message));
    }
    // Clearing also resets what was remembered about attributes and directives; otherwise an
    // emptied list would go on refusing to be reformatted.
    list.Clear();
    EXPECT_FALSE(list.HasAttributes());
    EXPECT_FALSE(list.HasDirectives());
    EXPECT_NO_THROW(list.CheckCanReformat());
  }
}

TEST(ParamListOperations, CompilerDirectivesReadEveryBranch) {
  TParamList list(kPascal);
  // The directives themselves are skipped and the text of the branch is read as if active, which
  // leaves "a, b: Integer".
  list.SetText(u"a{$IFDEF X}, b{$ENDIF}: Integer");
  EXPECT_EQ(Describe(list), "- a:Integer | - b:Integer");
  // The modifiers of the branches stand for one: the first is kept.
  TParamList alternatives(kPascal);
  // Two modifiers in a row are normally an error, as "const var a: Byte" shows above; here they
  // are accepted because a directive stands between them.
  alternatives.SetText(u"{$IFDEF FPC_HAS_CONSTREF}constref{$ELSE}const{$ENDIF} IID: TGUID; out Obj");
  EXPECT_EQ(Describe(alternatives), "constref IID:TGUID | out Obj");
  // Comments are no directives.
  TParamList plain(kPascal);
  // A blank before the dollar sign makes the first one an ordinary comment, and the second stands
  // inside a line comment, so neither counts.
  plain.SetText(u"a { $IFDEF X }: Integer // {$ENDIF}");
  EXPECT_FALSE(plain.HasDirectives());
}

// Add inserts the parameter first and sets its default afterwards. A caller that catches the error
// must therefore expect one more parameter in the list, without a default.
TEST(ParamListOperations, InvalidDefaultRaisesAfterTheParameterIsAdded) {
  struct DefaultCase {
    TSourceLanguageKind language;
    const char* value;
    bool valid;
  };
  CSharpModeScope mode(clmCSharp5);
  const std::vector<DefaultCase> cases = {
      {kPascal, "", true},           {kPascal, "  ", true},      {kPascal, "'a;b'", true},
      {kPascal, "[1, 2] + x", true}, {kPascal, "'open", false},  {kPascal, "1 { open", false},
      {kCSharp, "\"a\" + 1", true},  {kCSharp, "\"open", false}, {kCSharp, "'x", false},
  };
  for (const DefaultCase& c : cases) {
    SCOPED_TRACE(c.value);
    TParamList list(c.language);
    const String value = FromUtf8(c.value);
    // The first parameter is there to ask the question on; asking must not store the value. The
    // parameter under test is then the second one, at index 1.
    EXPECT_EQ(list.Add(pmNone, u"a", u"T")->IsValidDefaultValue(value), c.valid);
    if (c.valid) {
      list.Add(pmNone, u"b", u"T", value);
      // Accepted values are stored trimmed, so two blanks become an empty default, while the error
      // text below quotes the value as given.
      EXPECT_EQ(list.GetParam(1)->DefaultValue(), Trim(value));
      continue;
    }
    try {
      list.Add(pmNone, u"b", u"T", value);
      ADD_FAILURE() << "no error";
    } catch (const EParamListError& e) {
      EXPECT_EQ(ToUtf8(e.Message()), "Illegal default value: " + std::string(c.value));
    }
    // An ASSERT, because reading index 1 from a shorter list would raise and hide the real
    // failure.
    ASSERT_EQ(list.Count(), 2);
    EXPECT_FALSE(list.GetParam(1)->HasDefault());
  }
}

TEST(ParamModifiers, KeywordsBothWays) {
  struct ModifierCase {
    // Kept as a number so that the table fixes the numeric value of each modifier and can also
    // hold values outside the named ones.
    int modifier;
    const char* keyword;
  };
  for (const ModifierCase& c : std::vector<ModifierCase>{{0, ""},
                                                         {1, "const"},
                                                         {2, "var"},
                                                         {3, "out"},
                                                         {4, "ref"},
                                                         {5, "params"},
                                                         {6, "this"},
                                                         {7, "constref"},
                                                         {8, ""},
                                                         {255, ""}}) {
    EXPECT_EQ(ToUtf8(ParamModifierToStr(static_cast<TParamModifier>(c.modifier))), c.keyword) << c.modifier;
    // The way back is tested up to 7. The numbers 8 and 255 share the empty keyword with 0, so
    // looking it up could not return them.
    if (c.modifier <= 7) {
      EXPECT_EQ(StrToParamModifier(FromUtf8(c.keyword)), c.modifier) << c.keyword;
    }
  }
  // The keyword lookup is exact; the Pascal parser accepts any case.
  EXPECT_EQ(StrToParamModifier(u"Var"), pmNone);
  EXPECT_EQ(StrToParamModifier(u" var"), pmNone);
  EXPECT_EQ(ParseParamList(u"Var x: Byte", kPascal)->GetParam(0)->Modifier(), pmVar);
}

// ---- checking texts ---------------------------------------------------------------------------

TEST(CheckParamListTest, PascalFinalSemicolonIsConfirmed) {
  const QuestionHandlerScope routing(RouteQuestionsToDialogs());  // questions reach the scripted dialogs
  struct ConfirmCase {
    const char* text;
    TModalResult answer;  // mrNone: no question expected
    const char* result;
  };
  const std::vector<ConfirmCase> cases = {
      {"a: Integer", mrNone, "a: Integer"},
      {"a: Integer; ", mrYes, "a: Integer"},
      {"a: Integer ;\t", mrYes, "a: Integer"},
      {"a: Integer; ", mrNo, "a: Integer; "},
      {";", mrYes, ""},
  };
  for (const ConfirmCase& c : cases) {
    // An undefined language must be checked by the Pascal rules, question included.
    for (TSourceLanguageKind language : {kPascal, TSourceLanguageKind::lanUndefined}) {
      SCOPED_TRACE(std::string(c.text) + " / language " + std::to_string(static_cast<int>(language)));
      ScriptedDialogs dialogs;
      // An answer is queued just where a question is expected; the count below confirms that the
      // other case asked nothing.
      if (c.answer != mrNone) dialogs.Answer(c.answer);
      String text = FromUtf8(c.text);
      CheckParamList(text, language);
      EXPECT_EQ(ToUtf8(text), c.result);
      // An ASSERT, because the lines below read the first shown dialog, which must exist.
      ASSERT_EQ(dialogs.Count(), c.answer == mrNone ? 0 : 1);
      if (c.answer != mrNone) {
        EXPECT_EQ(ToUtf8(dialogs.Shown()[0].text), "Remove illegal final \";\" from parameter list?");
        EXPECT_EQ(dialogs.Shown()[0].type, TMsgDlgType::mtConfirmation);
        EXPECT_EQ(dialogs.Shown()[0].buttons, mbYesNoCancel);
      }
    }
  }
}

// With no question handler (QorStrScan, the background parse) the question
// is silent: Cancel, so the text is not taken and nothing is changed.
TEST(CheckParamListTest, WithoutAHandlerTheQuestionAbortsSilently) {
  // The scripted Yes must stay unused: if the question reached the dialogs, the semicolon would be
  // removed and the count would be 1.
  ScriptedDialogs dialogs{mrYes};
  String text = u"a: Integer;";
  EXPECT_THROW(CheckPascalParamList(text), EAbort);
  EXPECT_EQ(text, u"a: Integer;");
  EXPECT_EQ(dialogs.Count(), 0);
  // The same from another thread with the add-in's routing installed.
  const QuestionHandlerScope routing(RouteQuestionsToDialogs());
  // Written by the thread and read after join, so the two accesses cannot overlap.
  bool aborted = false;
  // The abort has to be caught inside the thread, since an exception that leaves a thread function
  // ends the whole program. The flag carries the result out to the test.
  std::thread([&] {
    String copy = u"a: Integer;";
    try {
      CheckPascalParamList(copy);
    } catch (const EAbort&) {
      // True needs both the abort and an untouched text; an abort after a partial change would
      // leave it false.
      aborted = copy == u"a: Integer;";
    }
  }).join();
  EXPECT_TRUE(aborted);
  EXPECT_EQ(dialogs.Count(), 0);
}

TEST(CheckParamListTest, CancelAbortsAndErrorsPropagate) {
  const QuestionHandlerScope routing(RouteQuestionsToDialogs());  // questions reach the scripted dialogs
  {
    ScriptedDialogs dialogs{mrCancel};
    String text = u"a: Integer;";
    // Handlers are tried in order, so EParamListError comes before EAbort: a parse error is then
    // reported as such even if it also matches the abort type. The empty last handler is the
    // expected way out.
    try {
      CheckPascalParamList(text);
      ADD_FAILURE() << "no abort";
    } catch (const EParamListError&) {
      ADD_FAILURE() << "a parse error instead of the abort";
    } catch (const EAbort&) {
    }
    EXPECT_EQ(ToUtf8(text), "a: Integer;");
  }
  // Pascal parse errors stay silent errors; C# ones are raised to be shown.
  String pascal = u"a (b)";
  EXPECT_THROW(CheckParamList(pascal, kPascal), EParamListError);
  String csharp = u"int x y";
  // EAbort is tested first, because a silent error must fail here even if it also matches the
  // wider type caught after it. The expected message quotes the same text as a direct parse would.
  try {
    CheckParamList(csharp, kCSharp);
    ADD_FAILURE() << "no error";
  } catch (const EAbort&) {
    ADD_FAILURE() << "the error stayed silent";
  } catch (const EQoToolsException& e) {
    EXPECT_EQ(ToUtf8(e.Message()), ToUtf8(IllegalListMessage(csharp)));
  }
  String good = u"int x, ref int y";
  // A valid C# list passes without a question, so no dialog answer needs to be scripted.
  EXPECT_NO_THROW(CheckParamList(good, kCSharp));
}

}  // namespace
}  // namespace qor
