// The declaration lines the languages write for type and member items, as
// golden texts: every rendering of both languages, in the language modes
// where the text differs.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "codemodel/language/CSharpLanguage.h"
#include "codemodel/language/PascalLanguage.h"
#include "codemodel/language/Preferences.h"
#include "codemodel/language/SourceLanguage.h"
#include "codemodel/model/items/ClassItems.h"
#include "codemodel/model/items/MemberItems.h"
#include "codemodel/model/items/ModuleItem.h"
#include "platform/rtl/text/String.h"
#include "tests/codemodel/LanguageStateGuard.h"

namespace qor {
namespace {

// Checks the declaration text end to end: a test fills model items through their setters, calls
// GetDeclaration and compares the result with a fixed string. Tables hold one rendering per row,
// and a loop builds a fresh module for the row, copies its values into an item and compares.
// MethodSpec and PropertySpec with their Fill overloads carry the longer rows into the items. The
// text depends on process-wide state as well as on the item: the two language modes, the C#
// modifier order and the Pascal choice about empty parameter lists. That state must therefore be
// set before GetDeclaration is called, by SetUp or by the loop itself.
std::string Utf8(const String& s) { return ToUtf8(s); }

// Every test starts in the start-up modes with empty parameter lists
// written without parentheses and the default modifier order, and leaves the
// process-wide settings as it found them.
class RenderingsTest : public ::testing::Test {
 protected:
  // GoogleTest runs this before each test body, so a mode or preference changed by one test's loop
  // is not the starting point of the next.
  void SetUp() override {
    // Must be read before the preference is switched off below, otherwise TearDown would write
    // back the test value instead of the one found.
    showEmpty_ = PascalPrefs().ShowEmptyParamLists();
    // Tests without a mode column, such as PascalDelegateDeclarations and CSharpFieldDeclarations,
    // render in the two modes set here.
    SetDelphiLanguageMode(kDefaultDelphiLanguageMode);
    SetCSharpLanguageMode(kDefaultCSharpLanguageMode);
    // The expected C# texts spell out one fixed word order, for example "internal protected
    // virtual", and would fail under another order.
    CSharpLanguage()->SetModifiersOrder(test::DefaultModifiersOrderText());
    // With this off, a procedure without parameters reads "procedure Clear;". Rows that expect
    // "procedure Clear();" switch it on themselves.
    PascalPrefs().SetShowEmptyParamLists(false);
  }
  // GoogleTest calls this after a failed EXPECT too, so the preference is put back whether or not
  // the rows matched.
  void TearDown() override { PascalPrefs().SetShowEmptyParamLists(showEmpty_); }

  // Returns a reference to the shared preferences, not a copy, so a setter called through it
  // affects the next Pascal rendering.
  static TPreferences& PascalPrefs() { return LanguagePreferences(TSourceLanguageKind::lanPascal); }

  // A fresh module of the language for each case; it owns the items.
  TModuleItem& NewModule(TSourceLanguageKind language) {
    // The vector holds pointers, so when it grows the modules themselves stay where they are.
    // References returned earlier, and item pointers taken from them, remain valid until the
    // fixture is destroyed.
    modules_.push_back(std::make_unique<TModuleItem>());
    // Only C# is set explicitly. The Pascal tests rely on a newly made module rendering as Pascal.
    if (language == TSourceLanguageKind::lanCSharp) modules_.back()->SetLanguage(CSharpLanguage());
    return *modules_.back();
  }
  TModuleItem& PascalModule() { return NewModule(TSourceLanguageKind::lanPascal); }
  TModuleItem& CSharpModule() { return NewModule(TSourceLanguageKind::lanCSharp); }

 private:
  // Constructed with the fixture, so before SetUp changes a mode. As the first member it is
  // destroyed last, after TearDown has run and the modules below are gone.
  test::LanguageStateGuard languages_;
  // The initial false is a placeholder; SetUp stores the real value before a test body runs.
  bool showEmpty_ = false;
  // Keeps every module of a test alive until the test ends, since the tests hold plain pointers to
  // items inside them.
  std::vector<std::unique_ptr<TModuleItem>> modules_;
};

// The single quotes belong to the stored text. The rendering adds only the square brackets around
// it, as in "['{8F6C...}']".
const String kGuid = u"'{8F6C2B0E-1111-2222-3333-444455556666}'";

// ============================================================================
// Pascal
// ============================================================================

TEST_F(RenderingsTest, PascalClassDeclarations) {
  // One row is one item plus the mode it is rendered in. Rows are initialized by position, so a
  // new field in the middle shifts the values of every row.
  struct Case {
    TDelphiLanguageMode mode;
    TClassKind kind;
    const Char* name;
    const Char* ancestor;
    // Further ancestors as one comma-separated text. They show up only for interfaces in the .NET
    // mode: "IA" with "IB, IC" gives "interface(IA, IB, IC)" there and "interface(IA)" in d101.
    const Char* additional;
    const Char* interfaces;
    TClassDirectives directives;
    // The meaning depends on the kind: the GUID for interfaces and dispinterfaces, the target type
    // for helpers, and for a plain class a text that is not rendered.
    String header;
    const Char* expected;
  };
  // The modes on either side of a change in the text: d7 writes no class directives, d2005 does,
  // and net is the one that lists interfaces on a record.
  const TDelphiLanguageMode d7 = dlmDelphi7Win32, d2005 = dlmDelphi9Win32, d101 = dlmDelphi10_1Win32,
                            net = dlmDelphiDotNet2;
  // To trace a row: TFoo with TBase and {cldPacked, cldAbstract} puts packed before the keyword
  // and abstract after it, then the ancestor in parentheses, giving "packed class
  // abstract(TBase)". With both cldAbstract and cldSealed held, only abstract is written.
  const Case cases[] = {
      {d101, clClass, u"TFoo", u"", u"", u"", {}, u"", u"TFoo = class"},
      {d101, clClass, u"TFoo", u"TBase", u"", u"", {}, u"", u"TFoo = class(TBase)"},
      // Interfaces without an ancestor: the default ancestor comes first.
      {d101, clClass, u"TFoo", u"", u"", u"IFoo, IBar", {}, u"", u"TFoo = class(TObject, IFoo, IBar)"},
      {d101, clClass, u"TFoo", u"TBase", u"", u"IFoo", {}, u"", u"TFoo = class(TBase, IFoo)"},
      // A class has one ancestor only.
      {d101, clClass, u"TFoo", u"TBase", u"TOther", u"", {}, u"", u"TFoo = class(TBase)"},
      // packed and abstract both stay.
      {d101,
       clClass,
       u"TFoo",
       u"TBase",
       u"",
       u"",
       {cldPacked, cldAbstract},
       u"",
       u"TFoo = packed class abstract(TBase)"},
      {d101, clClass, u"TFoo", u"TBase", u"", u"", {cldSealed}, u"", u"TFoo = class sealed(TBase)"},
      {d101, clClass, u"TFoo", u"", u"", u"", {cldAbstract, cldSealed}, u"", u"TFoo = class abstract"},
      // Directives without a word of their own leave no blank behind.
      {d101, clClass, u"TFoo", u"TBase", u"", u"", {cldPacked}, u"", u"TFoo = packed class(TBase)"},
      {d101, clClass, u"TFoo", u"", u"", u"", {cldForward, cldPartial}, u"", u"TFoo = class"},
      // Class directives arrive with Delphi 2005.
      {d7, clClass, u"TFoo", u"TBase", u"", u"", {cldPacked, cldAbstract}, u"", u"TFoo = packed class(TBase)"},
      {d2005, clClass, u"TFoo", u"TBase", u"", u"", {cldAbstract}, u"", u"TFoo = class abstract(TBase)"},
      {d2005, clClass, u"TFoo", u"", u"", u"IFoo", {cldSealed}, u"", u"TFoo = class sealed(TObject, IFoo)"},
      // Records: packed, but no class directives; interfaces only in .NET
      // and without a default ancestor.
      {d101, clRecord, u"TRec", u"", u"", u"", {cldPacked, cldAbstract}, u"", u"TRec = packed record"},
      {d101, clRecord, u"TRec", u"", u"", u"IFoo", {}, u"", u"TRec = record"},
      {net, clRecord, u"TRec", u"", u"", u"IFoo", {}, u"", u"TRec = record(IFoo)"},
      // Interfaces: never packed; the GUID on a line of its own; several
      // ancestors only in .NET.
      {d101, clInterface, u"IFoo", u"", u"", u"", {}, u"", u"IFoo = interface"},
      {d101,
       clInterface,
       u"IFoo",
       u"IInterface",
       u"",
       u"",
       {},
       kGuid,
       u"IFoo = interface(IInterface)\r\n['{8F6C2B0E-1111-2222-3333-444455556666}']"},
      {d101, clInterface, u"IFoo", u"", u"", u"", {cldPacked}, u"", u"IFoo = interface"},
      {d101, clInterface, u"IFoo", u"IA", u"IB, IC", u"", {}, u"", u"IFoo = interface(IA)"},
      {net, clInterface, u"IFoo", u"IA", u"IB, IC", u"", {}, u"", u"IFoo = interface(IA, IB, IC)"},
      {d101,
       clDispInterface,
       u"IDisp",
       u"",
       u"",
       u"",
       {},
       kGuid,
       u"IDisp = dispinterface\r\n['{8F6C2B0E-1111-2222-3333-444455556666}']"},
      // Helpers name their target last.
      {d101, clHelper, u"TFooHelper", u"", u"", u"", {}, u"TFoo", u"TFooHelper = class helper for TFoo"},
      {d101,
       clHelper,
       u"TFooHelper",
       u"TBaseHelper",
       u"",
       u"",
       {cldSealed},
       u"TFoo",
       u"TFooHelper = class helper(TBaseHelper) for TFoo"},
      {d101, clRecordHelper, u"TPointHelper", u"", u"", u"", {}, u"TPoint", u"TPointHelper = record helper for TPoint"},
      // Objects: packed, one ancestor, no interfaces.
      {d101, clObject, u"TObj", u"TParent", u"", u"IFoo", {cldPacked}, u"", u"TObj = packed object(TParent)"},
      // A class's header text is metadata, not part of its declaration.
      {d101, clClass, u"TFoo", u"", u"", u"", {}, u"IOMETADATA x", u"TFoo = class"},
  };
  // EXPECT_EQ does not stop the loop, so one run reports every row that differs.
  for (const Case& c : cases) {
    // The mode is global and still holds the previous row's value, so it has to be set again
    // before this row is rendered.
    SetDelphiLanguageMode(c.mode);
    TModuleItem& module = PascalModule();
    // Add returns a pointer to an item that the module owns; nothing here deletes it.
    auto* item = module.Add<TClassItem>();
    item->SetName(c.name);
    item->SetClassKind(c.kind);
    item->SetAncestorText(c.ancestor);
    item->SetAdditionalAncestors(c.additional);
    item->SetInterfaces(c.interfaces);
    item->SetDirectives(c.directives);
    item->SetHeaderText(c.header);
    // The streamed text names the failing row. The mode is added because rows can share an item
    // and differ only in the mode, like the two "IA" with "IB, IC" rows.
    EXPECT_EQ(item->GetDeclaration(), c.expected) << Utf8(c.expected) << " (mode " << c.mode << ")";
  }
}

// Covers the three kinds of procedural type. The kind picks the wording: ckDelegate adds "of
// object", ckMethodReference puts "reference to" in front, and ckFunctionPointer adds neither.
TEST_F(RenderingsTest, PascalDelegateDeclarations) {
  struct Case {
    bool showEmpty;
    TCodeItemKind kind;
    // Decides between the words procedure and function, and with that whether the result type is
    // written at all.
    TMethodKind methodKind;
    const Char* name;
    const Char* params;
    // Goes into DataName. With mkProcedure it is ignored: TProcPtr holds Integer here and still
    // renders as "TProcPtr = procedure;".
    const Char* result;
    TCallConvention cc;
    const Char* expected;
  };
  // The last row shows the full order: the empty list, the result, "of object", then the
  // convention, with a semicolon only at the end: "function(): Integer of object safecall;".
  const Case cases[] = {
      {false, ckDelegate, mkProcedure, u"TNotifyEvent", u"Sender: TObject", u"", ccDefault,
       u"TNotifyEvent = procedure(Sender: TObject) of object;"},
      {false, ckFunctionPointer, mkFunction, u"TFunc", u"X: Integer", u"Integer", ccDefault,
       u"TFunc = function(X: Integer): Integer;"},
      {false, ckMethodReference, mkProcedure, u"TProc", u"", u"", ccDefault, u"TProc = reference to procedure;"},
      {false, ckMethodReference, mkFunction, u"TPred", u"const S: string", u"Boolean", ccDefault,
       u"TPred = reference to function(const S: string): Boolean;"},
      {false, ckFunctionPointer, mkFunction, u"TCallback", u"P: Pointer", u"Integer", ccStdCall,
       u"TCallback = function(P: Pointer): Integer stdcall;"},
      // The calling convention of a method pointer follows "of object".
      {false, ckDelegate, mkProcedure, u"TEvent", u"Sender: TObject", u"", ccCDecl,
       u"TEvent = procedure(Sender: TObject) of object cdecl;"},
      {false, ckDelegate, mkFunction, u"TGetter", u"", u"Integer", ccDefault,
       u"TGetter = function: Integer of object;"},
      // A result type is written for function-like kinds only.
      {false, ckFunctionPointer, mkProcedure, u"TProcPtr", u"", u"Integer", ccDefault, u"TProcPtr = procedure;"},
      {true, ckMethodReference, mkProcedure, u"TProc", u"", u"", ccDefault, u"TProc = reference to procedure();"},
      {true, ckDelegate, mkFunction, u"TGetter", u"", u"Integer", ccSafeCall,
       u"TGetter = function(): Integer of object safecall;"},
  };
  for (const Case& c : cases) {
    // Set for each row, because the preference is shared and would otherwise keep the value of the
    // row before.
    PascalPrefs().SetShowEmptyParamLists(c.showEmpty);
    TModuleItem& module = PascalModule();
    auto* item = module.Add<TDelegateItem>();
    item->SetName(c.name);
    item->SetKind(c.kind);
    item->SetMethodKind(c.methodKind);
    item->SetParameters(c.params);
    item->SetDataName(c.result);
    item->SetCallConvention(c.cc);
    EXPECT_EQ(item->GetDeclaration(), c.expected) << Utf8(c.expected);
  }
}

TEST_F(RenderingsTest, PascalEnumerationsAndFields) {
  // One module serves the whole test here. The field rows add to it repeatedly, three of them
  // under the name FX, and each pointer still renders only its own item.
  TModuleItem& module = PascalModule();
  auto* colors = module.Add<TEnumItem>();
  colors->SetName(u"TColor");
  colors->SetBaseType(u"Byte");  // a C# notion; Pascal writes the name only
  auto* red = colors->Add<TEnumValueItem>();
  red->SetName(u"clRed");
  // For an enumeration the Pascal declaration line is just the name, without "=" or the list of
  // values.
  EXPECT_EQ(colors->GetDeclaration(), u"TColor");
  // A Pascal value carries its trailing comma even when it is the only one. The C# counterpart
  // further down renders as "Red" without one.
  EXPECT_EQ(red->GetDeclaration(), u"clRed,");

  struct Case {
    TDelphiLanguageMode mode;
    const Char* name;
    // When empty, the colon is left out together with the type, which gives the form of an untyped
    // constant: "Title = 'Qor';".
    const Char* type;
    const Char* initializer;
    THintDirectives hints;
    // Written as it stands, so the row supplies the quotes itself.
    const Char* deprecatedText;
    const Char* expected;
  };
  // Field hints stand before the single closing semicolon and after an initializer: value 0 with
  // platform gives "FX: Integer = 0 platform;". Method hints differ, as each of those ends with a
  // semicolon of its own.
  const Case cases[] = {
      {dlmDelphi10_1Win32, u"FCount", u"Integer", u"", {}, u"", u"FCount: Integer;"},
      {dlmDelphi10_1Win32, u"FLeft, FTop", u"Integer", u"", {}, u"", u"FLeft, FTop: Integer;"},
      {dlmDelphi10_1Win32, u"Max", u"Integer", u"100", {}, u"", u"Max: Integer = 100;"},
      {dlmDelphi10_1Win32, u"Title", u"", u"'Qor'", {}, u"", u"Title = 'Qor';"},
      // Hints are separated by blanks; deprecated carries its text.
      {dlmDelphi10_1Win32,
       u"FOld",
       u"Integer",
       u"",
       {hdDeprecated, hdPlatform},
       u"'use FNew'",
       u"FOld: Integer deprecated 'use FNew' platform;"},
      {dlmDelphi10_1Win32,
       u"FX",
       u"Integer",
       u"",
       {hdLibrary, hdExperimental},
       u"",
       u"FX: Integer library experimental;"},
      // Delphi 7 knows no experimental.
      {dlmDelphi7Win32, u"FX", u"Integer", u"", {hdExperimental}, u"", u"FX: Integer;"},
      {dlmDelphi7Win32, u"FX", u"Integer", u"0", {hdPlatform, hdExperimental}, u"", u"FX: Integer = 0 platform;"},
  };
  for (const Case& c : cases) {
    // Needed per row because of experimental: the same hint is written in dlmDelphi10_1Win32 and
    // left out in dlmDelphi7Win32.
    SetDelphiLanguageMode(c.mode);
    auto* field = module.Add<TFieldItem>();
    field->SetName(c.name);
    field->SetDataName(c.type);
    field->SetInitializer(c.initializer);
    field->SetHintDirectives(c.hints);
    field->SetDeprecatedText(c.deprecatedText);
    EXPECT_EQ(field->GetDeclaration(), c.expected) << Utf8(c.expected);
  }
}

// A method described by a table row.
struct MethodSpec {
  // Rows fill this struct by position and may stop early, leaving the remaining members at the
  // defaults given here. Changing the order of members silently changes what existing rows mean
  // wherever neighbouring types match, as with the texts.
  TMethodKind kind = mkProcedure;
  const Char* name = u"";
  const Char* params = u"";
  // Ends up in DataName, which has two uses: the result type of a function or operator, and the
  // message identifier when pdMessage is held, such as WM_PAINT.
  const Char* result = u"";
  // The order in a row does not matter for the output: {pdVirtual, pdOverload, pdReintroduce} is
  // rendered as "reintroduce; overload; virtual;".
  TMethodDirectives directives = {};
  TCallConvention cc = ccDefault;
  THintDirectives hints = {};
  const Char* deprecatedText = u"";
  // Everything that follows the word external, quotes and name clause included, as in "'libm.so'
  // name 'ext'". Left empty with pdExternal, the word stands alone.
  const Char* externalSpec = u"";
  // The number as text; empty means that no dispid is written.
  const Char* dispId = u"";
  // A Pascal value, which does not show in the Pascal method texts. C# rows have to give one of
  // the kCS values, and since this is the last member they must fill all the others too.
  TVisibility visibility = scPublic;
};

// Takes the common base, so it serves TMethodItem, TMethodImplItem and TProcData alike. It writes
// every member, defaults included, so a value set on the item beforehand is overwritten. Setters
// it does not cover, such as SetBaseClass, remain the caller's job.
void Fill(TProcItem& item, const MethodSpec& spec) {
  item.SetMethodKind(spec.kind);
  item.SetName(spec.name);
  item.SetParameters(spec.params);
  item.SetDataName(spec.result);
  item.SetDirectives(spec.directives);
  item.SetCallConvention(spec.cc);
  item.SetHintDirectives(spec.hints);
  item.SetDeprecatedText(spec.deprecatedText);
  item.SetExternalSpec(spec.externalSpec);
  item.SetDispID(spec.dispId);
  item.SetVisibility(spec.visibility);
}

// Declarations inside a class, in the start-up Delphi mode. Directives come after the heading,
// each with its own semicolon, except pdClassMethod, which becomes the leading word class.
TEST_F(RenderingsTest, PascalMethodDeclarations) {
  struct Case {
    bool showEmpty;
    MethodSpec spec;
    const Char* expected;
  };
  // A function without parameters shows both effects of the preference: "function GetCount:
  // Integer;" when off and "function GetCount(): Integer;" when on. Note also that pdSealed is
  // spelled final on a Pascal method.
  const Case cases[] = {
      {false, {mkProcedure, u"Clear"}, u"procedure Clear;"},
      {true, {mkProcedure, u"Clear"}, u"procedure Clear();"},
      {false,
       {mkConstructor, u"Create", u"AOwner: TComponent", u"", {pdOverride}},
       u"constructor Create(AOwner: TComponent); override;"},
      {false, {mkDestructor, u"Destroy", u"", u"", {pdOverride}}, u"destructor Destroy; override;"},
      {false,
       {mkFunction, u"GetCount", u"", u"Integer", {pdVirtual, pdAbstract}},
       u"function GetCount: Integer; virtual; abstract;"},
      {true,
       {mkFunction, u"GetCount", u"", u"Integer", {pdVirtual, pdAbstract}},
       u"function GetCount(): Integer; virtual; abstract;"},
      {false, {mkFunction, u"New", u"", u"TFoo", {pdClassMethod, pdStatic}}, u"class function New: TFoo; static;"},
      // The message identifier is kept in DataName.
      {false,
       {mkProcedure, u"WMPaint", u"var Message: TWMPaint", u"WM_PAINT", {pdMessage}},
       u"procedure WMPaint(var Message: TWMPaint); message WM_PAINT;"},
      {false, {mkProcedure, u"Changed", u"", u"", {pdDynamic}}, u"procedure Changed; dynamic;"},
      {false, {mkProcedure, u"Changed", u"", u"", {pdDynamic, pdAbstract}}, u"procedure Changed; dynamic; abstract;"},
      {false,
       {mkProcedure, u"Add", u"const S: string", u"", {pdVirtual, pdOverload, pdReintroduce}},
       u"procedure Add(const S: string); reintroduce; overload; virtual;"},
      {false, {mkProcedure, u"Run", u"", u"", {}, ccStdCall}, u"procedure Run; stdcall;"},
      {false, {mkProcedure, u"Paint", u"", u"", {pdOverride, pdSealed}}, u"procedure Paint; override; final;"},
      {false,
       {mkFunction, u"Twice", u"X: Integer", u"Integer", {pdInline}},
       u"function Twice(X: Integer): Integer; inline;"},
      {false,
       {mkProcedure, u"Old", u"", u"", {}, ccDefault, {hdDeprecated, hdPlatform}, u"'use New'"},
       u"procedure Old; deprecated 'use New'; platform;"},
      // abstract always comes last, after the hints.
      {false,
       {mkProcedure, u"Draw", u"", u"", {pdVirtual, pdAbstract}, ccDefault, {hdDeprecated}},
       u"procedure Draw; virtual; deprecated; abstract;"},
      {false,
       {mkOperator, u"Add", u"const A, B: TVec", u"TVec", {pdClassMethod}},
       u"class operator Add(const A, B: TVec): TVec;"},
      {false, {mkProcedure, u"Refresh", u"", u"", {}, ccDefault, {}, u"", u"", u"7"}, u"procedure Refresh; dispid 7;"},
      {false, {mkProcedure, u"Ext", u"", u"", {pdExternal}}, u"procedure Ext; external;"},
      {false,
       {mkProcedure, u"Ext", u"", u"", {pdExternal}, ccCDecl, {}, u"", u"'libm.so' name 'ext'"},
       u"procedure Ext; cdecl; external 'libm.so' name 'ext';"},
      // Directives the binding does not read stay unwritten.
      {false,
       {mkProcedure, u"Plain", u"", u"", {pdForward, pdDelayed, pdPartial, pdAsync, pdEmpty}},
       u"procedure Plain;"},
  };
  for (const Case& c : cases) {
    PascalPrefs().SetShowEmptyParamLists(c.showEmpty);
    TModuleItem& module = PascalModule();
    // The method is given a class as parent, yet its declaration names no class. The qualified
    // form "TFoo.Add" belongs to the implementation items tested further down.
    auto* cls = module.Add<TClassItem>();
    cls->SetName(u"TFoo");
    auto* method = cls->Add<TMethodItem>();
    Fill(*method, c.spec);
    EXPECT_EQ(method->GetDeclaration(), c.expected) << Utf8(c.expected);
  }
}

// One method with every directive, in each kind of mode: the order and the
// directives each mode knows.
TEST_F(RenderingsTest, PascalMethodDirectiveOrderByMode) {
  // The same spec is used for every mode, so any difference between the expected texts comes from
  // the mode alone. The combination is there to show the order of the words. The deprecated text
  // is left empty, so the hint appears as a bare word.
  const MethodSpec kitchenSink{
      mkProcedure,
      u"Kitchen",
      u"A: Integer",
      u"",
      {pdReintroduce, pdOverload, pdVirtual, pdStatic, pdExternal, pdSealed, pdInline, pdUnsafe, pdAbstract},
      ccStdCall,
      {hdDeprecated, hdPlatform, hdExperimental},
      u"",
      u"'lib'",
      u"5"};
  struct Case {
    TDelphiLanguageMode mode;
    const Char* expected;
  };
  // Compared with the later Win32 modes, Delphi 7 drops static, final, inline and experimental.
  // The .NET modes drop dispid and inline and write unsafe instead, which no Win32 row does.
  const Case cases[] = {
      {dlmDelphi7Win32,
       u"procedure Kitchen(A: Integer); reintroduce; overload; virtual; stdcall; external 'lib'; dispid 5; "
       u"deprecated; platform; abstract;"},
      {dlmDelphi9Win32,
       u"procedure Kitchen(A: Integer); reintroduce; overload; virtual; static; stdcall; external 'lib'; dispid 5; "
       u"final; inline; deprecated; platform; experimental; abstract;"},
      {dlmDelphi10Win32,
       u"procedure Kitchen(A: Integer); reintroduce; overload; virtual; static; stdcall; external 'lib'; dispid 5; "
       u"final; inline; deprecated; platform; experimental; abstract;"},
      {dlmDelphi10_2Win32,
       u"procedure Kitchen(A: Integer); reintroduce; overload; virtual; static; stdcall; external 'lib'; dispid 5; "
       u"final; inline; deprecated; platform; experimental; abstract;"},
      {dlmDelphiDotNet,
       u"procedure Kitchen(A: Integer); reintroduce; overload; virtual; static; stdcall; external 'lib'; final; "
       u"unsafe; deprecated; platform; experimental; abstract;"},
      {dlmDelphiDotNet2,
       u"procedure Kitchen(A: Integer); reintroduce; overload; virtual; static; stdcall; external 'lib'; final; "
       u"unsafe; deprecated; platform; experimental; abstract;"},
  };
  for (const Case& c : cases) {
    // Has to come before GetDeclaration, because the set of known directives is taken from the
    // current mode and not from the item.
    SetDelphiLanguageMode(c.mode);
    TModuleItem& module = PascalModule();
    auto* cls = module.Add<TClassItem>();
    cls->SetName(u"TFoo");
    auto* method = cls->Add<TMethodItem>();
    Fill(*method, kitchenSink);
    // The expected texts are long and nearly alike, so the message gives the mode, which is what
    // tells the rows apart.
    EXPECT_EQ(method->GetDeclaration(), c.expected) << "mode " << c.mode;
  }

  // The bindings, each in its place after overload.
  struct Binding {
    TMethodDirectives directives;
    // Filled only for the message row, where DataName supplies the identifier written after the
    // word message.
    const Char* dataName;
    const Char* expected;
  };
  const Binding bindings[] = {
      {{pdOverload}, u"", u"procedure B; overload; stdcall;"},
      {{pdOverload, pdVirtual}, u"", u"procedure B; overload; virtual; stdcall;"},
      {{pdOverload, pdOverride}, u"", u"procedure B; overload; override; stdcall;"},
      {{pdOverload, pdDynamic}, u"", u"procedure B; overload; dynamic; stdcall;"},
      {{pdOverload, pdMessage}, u"CM_CHANGED", u"procedure B; overload; message CM_CHANGED; stdcall;"},
  };
  // The loop above ends in dlmDelphiDotNet2, so a Win32 mode is chosen again before the bindings
  // are rendered.
  SetDelphiLanguageMode(dlmDelphi10_1Win32);
  for (const Binding& b : bindings) {
    TModuleItem& module = PascalModule();
    auto* method = (module.Add<TClassItem>())->Add<TMethodItem>();
    // The braces build a temporary MethodSpec. Members after the calling convention keep their
    // defaults, so nothing may follow "stdcall;" in the result.
    Fill(*method, {mkProcedure, u"B", u"", b.dataName, b.directives, ccStdCall});
    EXPECT_EQ(method->GetDeclaration(), b.expected) << Utf8(b.expected);
  }
}

// An implementation heading keeps the kind, the class prefix, the parameters and the result, and
// drops everything after the first semicolon of the declaration. For example {pdClassMethod,
// pdStatic} leaves "class function TFoo.New: TFoo;" with static gone.
TEST_F(RenderingsTest, PascalMethodImplementationsRepeatNoDirective) {
  struct Case {
    // The qualifier in front of the method name. It may be a path for a nested class:
    // "TOuter.TInner" and Create give "constructor TOuter.TInner.Create;".
    const Char* baseClass;
    MethodSpec spec;
    const Char* expected;
  };
  const Case cases[] = {
      {u"TFoo",
       {mkProcedure,
        u"Add",
        u"const S: string",
        u"",
        {pdReintroduce, pdOverload, pdVirtual, pdAbstract},
        ccStdCall,
        {hdDeprecated},
        u"",
        u"",
        u"3"},
       u"procedure TFoo.Add(const S: string);"},
      {u"TFoo", {mkFunction, u"New", u"", u"TFoo", {pdClassMethod, pdStatic}}, u"class function TFoo.New: TFoo;"},
      {u"TOuter.TInner", {mkConstructor, u"Create", u"", u"", {pdOverride}}, u"constructor TOuter.TInner.Create;"},
      {u"TVec",
       {mkOperator, u"Add", u"const A, B: TVec", u"TVec", {pdClassMethod}},
       u"class operator TVec.Add(const A, B: TVec): TVec;"},
  };
  for (const Case& c : cases) {
    TModuleItem& module = PascalModule();
    // Implementations hang directly under the module, not under a class item, so the class name
    // has to be supplied as text.
    auto* impl = module.Add<TMethodImplItem>();
    Fill(*impl, c.spec);
    impl->SetBaseClass(c.baseClass);
    EXPECT_EQ(impl->GetDeclaration(), c.expected) << Utf8(c.expected);
  }
}

// Standalone routines take a different set of directives from methods: forward and delayed are
// written here, while a method leaves both out.
TEST_F(RenderingsTest, PascalRoutineDeclarations) {
  struct Case {
    // Each row of this table uses d101. What changes between modes is checked in
    // PascalRoutineDirectiveOrderByMode.
    TDelphiLanguageMode mode;
    bool showEmpty;
    MethodSpec spec;
    const Char* expected;
  };
  const TDelphiLanguageMode d101 = dlmDelphi10_1Win32;
  // delayed belongs to the external clause and follows it without a semicolon between them:
  // "external 'kernel32.dll' delayed;". The other directives each end with their own semicolon.
  const Case cases[] = {
      {d101, false, {mkProcedure, u"Init"}, u"procedure Init;"},
      {d101, true, {mkProcedure, u"Init"}, u"procedure Init();"},
      {d101,
       false,
       {mkFunction, u"Max", u"A, B: Integer", u"Integer", {pdOverload}},
       u"function Max(A, B: Integer): Integer; overload;"},
      {d101,
       false,
       {mkProcedure, u"Callback", u"P: Pointer", u"", {}, ccCDecl},
       u"procedure Callback(P: Pointer); cdecl;"},
      {d101,
       false,
       {mkFunction, u"CAbs", u"X: Integer", u"Integer", {pdExternal}, ccCDecl, {}, u"", u"'c' name 'abs'"},
       u"function CAbs(X: Integer): Integer; cdecl; external 'c' name 'abs';"},
      {d101, false, {mkProcedure, u"Later", u"", u"", {pdForward}}, u"procedure Later; forward;"},
      {d101,
       false,
       {mkFunction, u"Sq", u"X: Double", u"Double", {pdInline}},
       u"function Sq(X: Double): Double; inline;"},
      {d101,
       false,
       {mkProcedure, u"Old", u"", u"", {}, ccDefault, {hdDeprecated}, u"'use New'"},
       u"procedure Old; deprecated 'use New';"},
      {d101,
       false,
       {mkFunction, u"Ticks", u"", u"Cardinal", {pdExternal, pdDelayed}, ccStdCall, {}, u"", u"'kernel32.dll'"},
       u"function Ticks: Cardinal; stdcall; external 'kernel32.dll' delayed;"},
      // Routines know no binding, static, final or dispid.
      {d101,
       false,
       {mkProcedure,
        u"Plain",
        u"",
        u"",
        {pdVirtual, pdStatic, pdSealed, pdAbstract, pdReintroduce},
        ccDefault,
        {},
        u"",
        u"",
        u"4"},
       u"procedure Plain;"},
  };
  for (const Case& c : cases) {
    SetDelphiLanguageMode(c.mode);
    PascalPrefs().SetShowEmptyParamLists(c.showEmpty);
    TModuleItem& module = PascalModule();
    auto* routine = module.Add<TProcData>();
    Fill(*routine, c.spec);
    EXPECT_EQ(routine->GetDeclaration(), c.expected) << Utf8(c.expected);
    // The item and the language offer the same text through two calls. Checking both on one
    // routine keeps them from drifting apart.
    EXPECT_EQ(PascalLanguage()->GetRoutineDeclaration(*routine), c.expected);
  }
}

TEST_F(RenderingsTest, PascalRoutineDirectiveOrderByMode) {
  // Holds inline and unsafe together, and forward with external, so that one spec shows every
  // position. No single mode writes the whole set.
  const MethodSpec kitchenSink{mkFunction,
                               u"F",
                               u"X: Integer",
                               u"Integer",
                               {pdOverload, pdInline, pdUnsafe, pdForward, pdExternal, pdDelayed},
                               ccCDecl,
                               {hdDeprecated, hdExperimental},
                               u"",
                               u"'lib'"};
  struct Case {
    TDelphiLanguageMode mode;
    const Char* expected;
  };
  // inline stands right after the calling convention here, whereas on a method it comes after
  // external, dispid and final. delayed first appears in the dlmD2010Win32 row, is still absent in
  // dlmD2009Win32, and is not written for .NET. Only the .NET row writes unsafe.
  const Case cases[] = {
      {dlmDelphi7Win32, u"function F(X: Integer): Integer; overload; cdecl; forward; external 'lib'; deprecated;"},
      {dlmDelphi9Win32,
       u"function F(X: Integer): Integer; overload; cdecl; inline; forward; external 'lib'; deprecated; experimental;"},
      {dlmD2009Win32,
       u"function F(X: Integer): Integer; overload; cdecl; inline; forward; external 'lib'; deprecated; experimental;"},
      {dlmD2010Win32,
       u"function F(X: Integer): Integer; overload; cdecl; inline; forward; external 'lib' delayed; deprecated; "
       u"experimental;"},
      {dlmDelphi10_2Win32,
       u"function F(X: Integer): Integer; overload; cdecl; inline; forward; external 'lib' delayed; deprecated; "
       u"experimental;"},
      {dlmDelphiDotNet2,
       u"function F(X: Integer): Integer; overload; cdecl; unsafe; forward; external 'lib'; deprecated; experimental;"},
  };
  for (const Case& c : cases) {
    SetDelphiLanguageMode(c.mode);
    TModuleItem& module = PascalModule();
    auto* routine = module.Add<TProcData>();
    Fill(*routine, kitchenSink);
    EXPECT_EQ(routine->GetDeclaration(), c.expected) << "mode " << c.mode;
  }
}

// The property counterpart of MethodSpec, again filled by position with trailing members left at
// their defaults. Many members are plain texts of the same type, so a misplaced value compiles
// without complaint and shows up only as a wrong rendering.
struct PropertySpec {
  const Char* name = u"";
  const Char* type = u"";
  TPropertyDirectives directives = {};
  // The name after read, or after add when multicast is set.
  const Char* readSpec = u"";
  // The name after write, or after remove when multicast is set. Left empty, the whole clause is
  // omitted.
  const Char* writeSpec = u"";
  // The index parameters without brackets; the rendering adds them, so "Index: Integer" becomes
  // "Items[Index: Integer]".
  const Char* arrayStr = u"";
  const Char* indexStr = u"";
  const Char* storageStr = u"";
  // Chooses between "default" with a value, "nodefault" and nothing. It is separate from
  // prDefaultArray, which adds a "default;" after the property's own semicolon.
  TDefaultSpecifier defaultSpec = dsUnspecified;
  // The value for dsDefault, kept as text, so "0" gives "default 0".
  const Char* defaultStr = u"";
  const Char* dispId = u"";
  const Char* implementsStr = u"";
  // Marks an event with accessors of its own. Pascal then writes add and remove for read and
  // write, and C# leaves the declaration open for a body.
  bool multicast = false;
  TVisibility visibility = scPublic;
};

// Accepts events as well, since TEventItem can be passed as a TPropertyItem. Hint directives, the
// deprecated text and the initializer are not part of the spec, so tests that need them set them
// on the item.
void Fill(TPropertyItem& item, const PropertySpec& spec) {
  item.SetName(spec.name);
  item.SetDataName(spec.type);
  item.SetDirectives(spec.directives);
  item.SetReadSpec(spec.readSpec);
  item.SetWriteSpec(spec.writeSpec);
  item.SetArrayStr(spec.arrayStr);
  item.SetIndexStr(spec.indexStr);
  item.SetStorageStr(spec.storageStr);
  item.SetDefaultSpec(spec.defaultSpec);
  item.SetDefaultStr(spec.defaultStr);
  item.SetDispID(spec.dispId);
  item.SetImplementsStr(spec.implementsStr);
  item.SetIsMulticast(spec.multicast);
  item.SetVisibility(spec.visibility);
}

// Each row is rendered twice, once as a property and once as an event, and both must give the same
// text.
TEST_F(RenderingsTest, PascalPropertyDeclarations) {
  struct Case {
    TDelphiLanguageMode mode;
    PropertySpec spec;
    const Char* expected;
  };
  const TDelphiLanguageMode d7 = dlmDelphi7Win32, d101 = dlmDelphi10_1Win32, net = dlmDelphiDotNet2;
  // The Left row shows the order of the specifiers: index 0, read, write, stored IsStored, default
  // 0. The Tag row holds prOverride with a type, parameters and an index, and all that remains is
  // the name and the default.
  const Case cases[] = {
      {d101,
       {u"Count", u"Integer", {}, u"FCount", u"SetCount"},
       u"property Count: Integer read FCount write SetCount;"},
      {d101,
       {u"Items", u"string", {prArray, prDefaultArray}, u"GetItem", u"SetItem", u"Index: Integer"},
       u"property Items[Index: Integer]: string read GetItem write SetItem; default;"},
      {d101,
       {u"Left", u"Integer", {prIndex, prStored}, u"GetCoord", u"SetCoord", u"", u"0", u"IsStored", dsDefault, u"0"},
       u"property Left: Integer index 0 read GetCoord write SetCoord stored IsStored default 0;"},
      {d101,
       {u"Caption", u"string", {}, u"FCaption", u"FCaption", u"", u"", u"", dsNoDefault},
       u"property Caption: string read FCaption write FCaption nodefault;"},
      // A redeclaration repeats neither parameters nor type.
      {d101,
       {u"Tag", u"Integer", {prOverride, prArray, prIndex}, u"", u"", u"I: Integer", u"1", u"", dsDefault, u"0"},
       u"property Tag default 0;"},
      // Class properties: "class" after Delphi 7; never stored, default or
      // dispid.
      {d101,
       {u"Instances", u"Integer", {prStatic, prStored}, u"FInstances", u"", u"", u"", u"False", dsDefault, u"0", u"9"},
       u"class property Instances: Integer read FInstances;"},
      {d7, {u"Instances", u"Integer", {prStatic}, u"FInstances"}, u"property Instances: Integer read FInstances;"},
      // dispid and implements only outside .NET.
      {d101,
       {u"Value", u"OleVariant", {prReadOnly}, u"", u"", u"", u"", u"", dsUnspecified, u"", u"0"},
       u"property Value: OleVariant readonly dispid 0;"},
      {net,
       {u"Value", u"OleVariant", {prReadOnly}, u"", u"", u"", u"", u"", dsUnspecified, u"", u"0"},
       u"property Value: OleVariant readonly;"},
      {d101,
       {u"Sink", u"Integer", {prWriteOnly}, u"", u"", u"", u"", u"", dsUnspecified, u"", u"3"},
       u"property Sink: Integer writeonly dispid 3;"},
      {d101,
       {u"Worker", u"IWorker", {}, u"FWorker", u"", u"", u"", u"", dsUnspecified, u"", u"", u"IWorker"},
       u"property Worker: IWorker read FWorker implements IWorker;"},
      {net,
       {u"Worker", u"IWorker", {}, u"FWorker", u"", u"", u"", u"", dsUnspecified, u"", u"", u"IWorker"},
       u"property Worker: IWorker read FWorker;"},
      // A multicast event adds and removes.
      {net,
       {u"Click", u"EventHandler", {}, u"AddClick", u"RemoveClick", u"", u"", u"", dsUnspecified, u"", u"", u"", true},
       u"property Click: EventHandler add AddClick remove RemoveClick;"},
  };
  for (const Case& c : cases) {
    SetDelphiLanguageMode(c.mode);
    TModuleItem& module = PascalModule();
    auto* cls = module.Add<TClassItem>();
    cls->SetName(u"TFoo");
    auto* property = cls->Add<TPropertyItem>();
    Fill(*property, c.spec);
    // The mode is part of the message because the Value and Worker specs each appear under both
    // d101 and net with different results.
    EXPECT_EQ(property->GetDeclaration(), c.expected) << Utf8(c.expected) << " (mode " << c.mode << ")";
    // An event renders exactly like a property.
    auto* event = cls->Add<TEventItem>();
    Fill(*event, c.spec);
    EXPECT_EQ(event->GetDeclaration(), c.expected) << "event " << Utf8(c.expected);
  }
}

// The hint directives a property holds (Free Pascal's, after its ";") are
// written after it; unimplemented, which only a parsed source gives, too.
TEST_F(RenderingsTest, PascalPropertyHintDirectives) {
  SetDelphiLanguageMode(dlmDelphi10_1Win32);
  TModuleItem& module = PascalModule();
  auto* cls = module.Add<TClassItem>();
  cls->SetName(u"TFoo");
  auto* property = cls->Add<TPropertyItem>();
  Fill(*property, {u"Count", u"Integer", {}, u"FCount"});
  // Set after Fill, which does not touch the hints.
  property->SetHintDirectives({hdDeprecated, hdUnimplemented});
  property->SetDeprecatedText(u"'use Size'");
  // On a property each hint follows the closing semicolon and ends with one of its own.
  EXPECT_EQ(property->GetDeclaration(), u"property Count: Integer read FCount; deprecated 'use Size'; unimplemented;");
  auto* field = cls->Add<TFieldItem>();
  field->SetName(u"FOld");
  field->SetDataName(u"Integer");
  field->SetHintDirectives({hdUnimplemented});
  // The same hint on a field stays inside the declaration, before its single semicolon.
  EXPECT_EQ(field->GetDeclaration(), u"FOld: Integer unimplemented;");
}

// ============================================================================
// C#
// ============================================================================

TEST_F(RenderingsTest, CSharpClassDeclarations) {
  // Differs from the Pascal table in having a visibility and no header text, as visibility is part
  // of a C# type declaration.
  struct Case {
    TCSharpLanguageMode mode;
    TClassKind kind;
    TVisibility visibility;
    TClassDirectives directives;
    const Char* name;
    const Char* ancestor;
    const Char* additional;
    const Char* interfaces;
    const Char* expected;
  };
  const TCSharpLanguageMode cs1 = clmCSharp1, cs2 = clmCSharp2, cs5 = clmCSharp5;
  const Case cases[] = {
      {cs5, clClass, kCSPublic, {}, u"Customer", u"", u"", u"", u"public class Customer"},
      {cs5, clClass, kCSDefault, {}, u"Customer", u"", u"", u"", u"class Customer"},
      {cs5,
       clClass,
       kCSPublic,
       {cldSealed},
       u"Customer",
       u"EntityBase",
       u"",
       u"IComparable, IDisposable",
       u"public sealed class Customer: EntityBase, IComparable, IDisposable"},
      // No default ancestor in C#.
      {cs5, clClass, kCSPublic, {}, u"Customer", u"", u"", u"IComparable", u"public class Customer: IComparable"},
      // A class has one ancestor only.
      {cs5, clClass, kCSPublic, {}, u"Customer", u"EntityBase", u"Other", u"", u"public class Customer: EntityBase"},
      // partial from C# 2 on, right before the keyword.
      {cs5,
       clClass,
       kCSInternal,
       {cldAbstract, cldPartial},
       u"Repository",
       u"RepositoryBase",
       u"",
       u"",
       u"internal abstract partial class Repository: RepositoryBase"},
      {cs2, clClass, kCSInternal, {cldPartial}, u"Repository", u"", u"", u"", u"internal partial class Repository"},
      {cs1,
       clClass,
       kCSInternal,
       {cldAbstract, cldPartial},
       u"Repository",
       u"RepositoryBase",
       u"",
       u"",
       u"internal abstract class Repository: RepositoryBase"},
      {cs5, clClass, kCSPublic, {cldStatic}, u"Util", u"", u"", u"", u"public static class Util"},
      // Protected internal is written in the modifier order.
      {cs5,
       clClass,
       kCSProtectedInternal,
       {cldReintroduce, cldUnsafe},
       u"Nested",
       u"",
       u"",
       u"",
       u"internal protected new unsafe class Nested"},
      // Interfaces name several ancestors; structs implement interfaces.
      {cs5,
       clInterface,
       kCSPublic,
       {},
       u"IRepository",
       u"IDisposable",
       u"IEnumerable",
       u"",
       u"public interface IRepository: IDisposable, IEnumerable"},
      {cs5,
       clRecord,
       kCSPublic,
       {},
       u"Point",
       u"",
       u"",
       u"IEquatable<Point>",
       u"public struct Point: IEquatable<Point>"},
  };
  for (const Case& c : cases) {
    SetCSharpLanguageMode(c.mode);
    TModuleItem& module = CSharpModule();
    auto* item = module.Add<TClassItem>();
    item->SetName(c.name);
    item->SetClassKind(c.kind);
    item->SetVisibility(c.visibility);
    item->SetDirectives(c.directives);
    item->SetAncestorText(c.ancestor);
    item->SetAdditionalAncestors(c.additional);
    item->SetInterfaces(c.interfaces);
    EXPECT_EQ(item->GetDeclaration(), c.expected) << Utf8(c.expected) << " (mode " << c.mode << ")";
  }
}

TEST_F(RenderingsTest, CSharpDelegateAndEnumerationDeclarations) {
  struct Case {
    TVisibility visibility;
    TDelegateDirectives directives;
    const Char* name;
    const Char* result;
    const Char* params;
    const Char* expected;
  };
  const Case cases[] = {
      {kCSPublic,
       {},
       u"Notify",
       u"",
       u"object sender, EventArgs e",
       u"public delegate void Notify(object sender, EventArgs e);"},
      {kCSInternal,
       {doReintroduce, doUnsafe},
       u"Compare",
       u"int",
       u"int a, int b",
       u"internal new unsafe delegate int Compare(int a, int b);"},
      {kCSDefault, {}, u"Format", u"string", u"", u"delegate string Format();"},
  };
  for (const Case& c : cases) {
    TModuleItem& module = CSharpModule();
    auto* item = module.Add<TDelegateItem>();
    item->SetName(c.name);
    item->SetVisibility(c.visibility);
    item->SetDirectives(c.directives);
    item->SetDataName(c.result);
    item->SetParameters(c.params);
    EXPECT_EQ(item->GetDeclaration(), c.expected) << Utf8(c.expected);
  }

  TModuleItem& module = CSharpModule();
  auto* plain = module.Add<TEnumItem>();
  plain->SetName(u"Color");
  plain->SetVisibility(kCSPublic);
  auto* typed = module.Add<TEnumItem>();
  typed->SetName(u"Flags");
  typed->SetBaseType(u"byte");
  auto* red = plain->Add<TEnumValueItem>();
  red->SetName(u"Red");
  auto* green = plain->Add<TEnumValueItem>();
  green->SetName(u"Green");
  green->SetInitializer(u"2");
  EXPECT_EQ(plain->GetDeclaration(), u"enum Color");
  EXPECT_EQ(typed->GetDeclaration(), u"enum Flags: byte");
  EXPECT_EQ(red->GetDeclaration(), u"Red");
  EXPECT_EQ(green->GetDeclaration(), u"Green = 2");
}

TEST_F(RenderingsTest, CSharpFieldDeclarations) {
  struct Case {
    TVisibility visibility;
    TFieldKind fieldKind;
    TFieldDirectives directives;
    const Char* name;
    const Char* type;
    const Char* initializer;
    const Char* expected;
  };
  const Case cases[] = {
      {kCSPrivate, fkInstance, {}, u"count", u"int", u"", u"private int count;"},
      {kCSDefault, fkInstance, {}, u"x, y", u"int", u"", u"int x, y;"},
      {kCSPublic, fkConst, {}, u"MaxSize", u"int", u"100", u"public const int MaxSize = 100;"},
      {kCSPrivate,
       fkStatic,
       {foReadOnly},
       u"Empty",
       u"string",
       u"\"\"",
       u"private static readonly string Empty = \"\";"},
      {kCSProtected, fkInstance, {foVolatile}, u"stopped", u"bool", u"", u"protected volatile bool stopped;"},
      {kCSPublic, fkInstance, {foReintroduce, foUnsafe}, u"Ptr", u"int*", u"", u"public new unsafe int* Ptr;"},
  };
  for (const Case& c : cases) {
    TModuleItem& module = CSharpModule();
    auto* field = (module.Add<TClassItem>())->Add<TFieldItem>();
    field->SetVisibility(c.visibility);
    field->SetFieldKind(c.fieldKind);
    field->SetDirectives(c.directives);
    field->SetName(c.name);
    field->SetDataName(c.type);
    field->SetInitializer(c.initializer);
    EXPECT_EQ(field->GetDeclaration(), c.expected) << Utf8(c.expected);
  }
}

TEST_F(RenderingsTest, CSharpMethodDeclarations) {
  struct Case {
    TCSharpLanguageMode mode;
    MethodSpec spec;
    const Char* expected;
  };
  const TCSharpLanguageMode cs2 = clmCSharp2, cs3 = clmCSharp3, cs4 = clmCSharp4, cs5 = clmCSharp5;
  const Case cases[] = {
      {cs5, {mkProcedure, u"Run", u"", u"", {}, ccDefault, {}, u"", u"", u"", kCSPublic}, u"public void Run()"},
      {cs5,
       {mkFunction, u"Count", u"string text", u"int", {pdVirtual}, ccDefault, {}, u"", u"", u"", kCSPublic},
       u"public virtual int Count(string text)"},
      {cs5,
       {mkFunction, u"ToString", u"", u"string", {pdOverride}, ccDefault, {}, u"", u"", u"", kCSPublic},
       u"public override string ToString()"},
      {cs5,
       {mkProcedure, u"Draw", u"Graphics g", u"", {pdAbstract}, ccDefault, {}, u"", u"", u"", kCSProtected},
       u"protected abstract void Draw(Graphics g)"},
      {cs5,
       {mkProcedure, u"Dispose", u"", u"", {pdOverride, pdSealed}, ccDefault, {}, u"", u"", u"", kCSPublic},
       u"public override sealed void Dispose()"},
      {cs5,
       {mkProcedure, u"Hide", u"", u"", {pdReintroduce}, ccDefault, {}, u"", u"", u"", kCSPublic},
       u"public new void Hide()"},
      {cs5,
       {mkProcedure, u"Reset", u"", u"", {pdVirtual}, ccDefault, {}, u"", u"", u"", kCSProtectedInternal},
       u"internal protected virtual void Reset()"},
      {cs5,
       {mkFunction, u"GetTickCount", u"", u"int", {pdStatic, pdExternal}, ccDefault, {}, u"", u"", u"", kCSPublic},
       u"public static extern int GetTickCount()"},
      {cs5,
       {mkProcedure, u"Copy", u"byte* p", u"", {pdUnsafe}, ccDefault, {}, u"", u"", u"", kCSPrivate},
       u"private unsafe void Copy(byte* p)"},
      // Constructors and destructors: the name; static constructors and
      // destructors take no parameters whatever the item holds.
      {cs5,
       {mkConstructor, u"Customer", u"string name", u"", {}, ccDefault, {}, u"", u"", u"", kCSPublic},
       u"public Customer(string name)"},
      {cs5,
       {mkConstructor, u"Customer", u"int x", u"", {pdStatic}, ccDefault, {}, u"", u"", u"", kCSDefault},
       u"static Customer()"},
      {cs5, {mkDestructor, u"Customer", u"int x", u"", {}, ccDefault, {}, u"", u"", u"", kCSDefault}, u"~Customer()"},
      // Operators; the conversions name the target type last.
      {cs5,
       {mkOperator, u"+", u"Money a, Money b", u"Money", {pdStatic}, ccDefault, {}, u"", u"", u"", kCSPublic},
       u"public static Money operator +(Money a, Money b)"},
      {cs5,
       {mkOperator, u"implicit", u"Money m", u"decimal", {pdStatic}, ccDefault, {}, u"", u"", u"", kCSPublic},
       u"public static implicit operator decimal(Money m)"},
      {cs5,
       {mkOperator, u"explicit", u"decimal d", u"Money", {pdStatic}, ccDefault, {}, u"", u"", u"", kCSPublic},
       u"public static explicit operator Money(decimal d)"},
      // The comparison with the conversion names is exact.
      {cs5,
       {mkOperator, u"Implicit", u"Money m", u"decimal", {pdStatic}, ccDefault, {}, u"", u"", u"", kCSPublic},
       u"public static decimal operator Implicit(Money m)"},
      // Partial methods from C# 3 on.
      {cs3,
       {mkProcedure, u"OnChanged", u"int value", u"", {pdPartial}, ccDefault, {}, u"", u"", u"", kCSDefault},
       u"partial void OnChanged(int value)"},
      {cs5,
       {mkProcedure, u"OnChanged", u"int value", u"", {pdPartial, pdStatic}, ccDefault, {}, u"", u"", u"", kCSDefault},
       u"static partial void OnChanged(int value)"},
      {cs2,
       {mkProcedure, u"OnChanged", u"int value", u"", {pdPartial}, ccDefault, {}, u"", u"", u"", kCSDefault},
       u"void OnChanged(int value)"},
      // async only in C# 5.
      {cs5,
       {mkFunction, u"LoadAsync", u"", u"Task", {pdAsync}, ccDefault, {}, u"", u"", u"", kCSPublic},
       u"public async Task LoadAsync()"},
      {cs4,
       {mkFunction, u"LoadAsync", u"", u"Task", {pdAsync}, ccDefault, {}, u"", u"", u"", kCSPublic},
       u"public Task LoadAsync()"},
      // Pascal-only directives have no C# word.
      {cs5,
       {mkProcedure, u"Run", u"", u"", {pdOverload, pdInline, pdDynamic}, ccStdCall, {}, u"", u"", u"", kCSPublic},
       u"public void Run()"},
  };
  for (const Case& c : cases) {
    SetCSharpLanguageMode(c.mode);
    TModuleItem& module = CSharpModule();
    auto* cls = module.Add<TClassItem>();
    cls->SetName(u"Customer");
    auto* method = cls->Add<TMethodItem>();
    Fill(*method, c.spec);
    EXPECT_EQ(method->GetDeclaration(), c.expected) << Utf8(c.expected) << " (mode " << c.mode << ")";
  }
}

TEST_F(RenderingsTest, CSharpMethodHeaderStopsBeforeTheParameters) {
  TModuleItem& module = CSharpModule();
  auto* cls = module.Add<TClassItem>();
  cls->SetName(u"Money");
  auto* conversion = cls->Add<TMethodItem>();
  Fill(*conversion,
       {mkOperator, u"implicit", u"Money m", u"decimal", {pdStatic}, ccDefault, {}, u"", u"", u"", kCSPublic});
  auto* run = cls->Add<TMethodItem>();
  Fill(*run, {mkProcedure, u"Run", u"int times", u"", {}, ccDefault, {}, u"", u"", u"", kCSPublic});
  auto* finalizer = cls->Add<TMethodItem>();
  Fill(*finalizer, {mkDestructor, u"Money"});
  finalizer->SetVisibility(kCSDefault);
  TCSharpLanguage& cs = *CSharpLanguage();
  EXPECT_EQ(cs.GetMethodHeader(*conversion), u"public static implicit operator decimal");
  EXPECT_EQ(cs.GetMethodHeader(*run), u"public void Run");
  EXPECT_EQ(cs.GetMethodHeader(*finalizer), u"~Money");
}

TEST_F(RenderingsTest, CSharpPropertyAndEventDeclarations) {
  struct Case {
    PropertySpec spec;
    const Char* expected;
  };
  const Case properties[] = {
      {{u"Count", u"int", {}, u"", u"", u"", u"", u"", dsUnspecified, u"", u"", u"", false, kCSPublic},
       u"public int Count"},
      {{u"this",
        u"string",
        {prArray},
        u"",
        u"",
        u"int index",
        u"",
        u"",
        dsUnspecified,
        u"",
        u"",
        u"",
        false,
        kCSPublic},
       u"public string this[int index]"},
      {{u"Total", u"int", {prStatic}, u"", u"", u"", u"", u"", dsUnspecified, u"", u"", u"", false, kCSPublic},
       u"public static int Total"},
      {{u"Caption", u"string", {prVirtual}, u"", u"", u"", u"", u"", dsUnspecified, u"", u"", u"", false, kCSProtected},
       u"protected virtual string Caption"},
      {{u"Caption",
        u"string",
        {prOverride, prSealed},
        u"",
        u"",
        u"",
        u"",
        u"",
        dsUnspecified,
        u"",
        u"",
        u"",
        false,
        kCSPublic},
       u"public override sealed string Caption"},
      {{u"Size", u"int", {prAbstract}, u"", u"", u"", u"", u"", dsUnspecified, u"", u"", u"", false, kCSPublic},
       u"public abstract int Size"},
      {{u"Tag", u"object", {prReintroduce}, u"", u"", u"", u"", u"", dsUnspecified, u"", u"", u"", false, kCSPublic},
       u"public new object Tag"},
  };
  for (const Case& c : properties) {
    TModuleItem& module = CSharpModule();
    auto* property = (module.Add<TClassItem>())->Add<TPropertyItem>();
    Fill(*property, c.spec);
    EXPECT_EQ(property->GetDeclaration(), c.expected) << Utf8(c.expected);
  }

  struct EventCase {
    TClassKind owner;
    TVisibility visibility;
    TPropertyDirectives directives;
    bool multicast;
    const Char* initializer;
    const Char* expected;
  };
  const EventCase events[] = {
      // A field-like event is complete with its semicolon ...
      {clClass, kCSPublic, {}, false, u"", u"public event EventHandler Click;"},
      {clClass, kCSPublic, {prStatic}, false, u"null", u"public static event EventHandler Click = null;"},
      // ... one with add and remove accessors goes on with its body ...
      {clClass, kCSPublic, {}, true, u"", u"public event EventHandler Click"},
      // ... unless it has none to write: in an interface, or abstract.
      {clInterface, kCSDefault, {}, true, u"", u"event EventHandler Click;"},
      {clClass, kCSProtected, {prAbstract}, true, u"", u"protected abstract event EventHandler Click;"},
  };
  for (const EventCase& c : events) {
    TModuleItem& module = CSharpModule();
    auto* owner = module.Add<TClassItem>();
    owner->SetClassKind(c.owner);
    auto* event = owner->Add<TEventItem>();
    event->SetName(u"Click");
    event->SetDataName(u"EventHandler");
    event->SetVisibility(c.visibility);
    event->SetDirectives(c.directives);
    event->SetIsMulticast(c.multicast);
    event->SetInitializer(c.initializer);
    EXPECT_EQ(event->GetDeclaration(), c.expected) << Utf8(c.expected);
  }
}

// A modifier order set from text ("static") puts async first, then static,
// then the rest in the default order; every rendering follows it.
TEST_F(RenderingsTest, CSharpRenderingsFollowTheModifierOrder) {
  TCSharpLanguage& cs = *CSharpLanguage();
  cs.SetModifiersOrder(u"static");
  TModuleItem& module = CSharpModule();
  auto* util = module.Add<TClassItem>();
  util->SetName(u"Util");
  util->SetVisibility(kCSPublic);
  util->SetDirectives({cldStatic});
  auto* run = util->Add<TMethodItem>();
  Fill(*run, {mkFunction, u"RunAsync", u"", u"Task", {pdStatic, pdAsync}, ccDefault, {}, u"", u"", u"", kCSPublic});
  auto* counter = util->Add<TFieldItem>();
  counter->SetName(u"counter");
  counter->SetDataName(u"int");
  counter->SetFieldKind(fkStatic);
  counter->SetDirectives({foReadOnly});
  counter->SetVisibility(kCSPrivate);

  EXPECT_EQ(util->GetDeclaration(), u"static public class Util");
  EXPECT_EQ(run->GetDeclaration(), u"async static public Task RunAsync()");
  EXPECT_EQ(counter->GetDeclaration(), u"static private readonly int counter;");

  // Outside C# 5 async is not written, wherever it stands.
  SetCSharpLanguageMode(clmCSharp4);
  EXPECT_EQ(run->GetDeclaration(), u"static public Task RunAsync()");

  cs.SetModifiersOrder(u"readonly, private; async static");
  SetCSharpLanguageMode(clmCSharp5);
  EXPECT_EQ(counter->GetDeclaration(), u"readonly private static int counter;");
  EXPECT_EQ(run->GetDeclaration(), u"async static public Task RunAsync()");
}

}  // namespace
}  // namespace qor
