// The Delphi grammar of everything that is not a routine: uses clauses, type
// definitions, class headers and bodies, fields, properties, variant records,
// hint directives, and the explorer's options and registration. Golden dumps
// of the fixtures tests/data/parser/types-*.pas show whole models.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "codemodel/language/SourceLanguage.h"
#include "codemodel/model/items/ClassItems.h"
#include "codemodel/model/items/MemberItems.h"
#include "codemodel/model/items/ModuleItem.h"
#include "codemodel/model/services/ModelDump.h"
#include "codemodel/parse/ModuleExplorer.h"
#include "codemodel/pascal/DelphiExplorerSupport.h"
#include "codemodel/pascal/DelphiModuleExplorer.h"
#include "foundation/core/QoExceptions.h"
#include "platform/rtl/classes/Classes.h"
#include "platform/rtl/system/SysUtils.h"
#include "tests/codemodel/PascalParserFixture.h"
#include "tests/support/TestSupport.h"

namespace qor {
namespace {

class DelphiTypesTest : public test::PascalParserTest {
 protected:
  void SetUp() override {
    test::PascalParserTest::SetUp();
    SetGlobalDelegates(std::make_shared<const TGlobalDelegateList>(std::vector<String>{u"TNotifyEvent"}));
  }

  // A unit whose interface type section holds types.
  TModuleItem& ParseTypes(const String& types, TDelphiLanguageMode mode = dlmDelphi10_1Win32) {
    return Parse(u"unit U;\ninterface\ntype\n" + types + u"\nimplementation\nend.\n", mode);
  }
  int ErrorCount() const {
    int n = 0;
    for (int i = 0; i < Messages().GetMsgCount(); ++i)
      n += Messages().GetMessage(i)->Severity == TMessageSeverity::Error ? 1 : 0;
    return n;
  }
  // The item's line as the dump prints it.
  static std::string Dump(const TCodeItem& item) { return ToUtf8(DumpItemLine(item)); }
  // Parses the types as they are and again with a metrics handler active,
  // which reads every token one by one, and expects the same model and
  // messages.
  void ExpectSameTokenByToken(const Char* types, TDelphiLanguageMode mode = dlmDelphi10_1Win32) {
    ParseTypes(types, mode);
    const String scanned = DumpModel(Model(), &Messages());
    {
      const test::TokenByTokenReading tokenByToken;
      ParseTypes(types, mode);
    }
    EXPECT_EQ(ToUtf8(DumpModel(Model(), &Messages())), ToUtf8(scanned));
  }
};

// ---- type definitions ----------------------------------------------------------------------

// Every type that is not class-like or procedural is one item holding its
// text up to and including the ";".
TEST_F(DelphiTypesTest, UnhandledTypesKeepTheirText) {
  struct Case {
    const char* decl;
    const char* text;
    int category;
  };
  const Case cases[] = {
      {"TEnum = (a, b,\n    c);", "TEnum = (a, b, c);", 0},
      {"TSet = set of TEnum;", "TSet = set of TEnum;", 0},
      {"TRange = 1..10;", "TRange = 1..10;", 0},
      {"TNeg = -5..5;", "TNeg = -5..5;", 0},
      {"TChars = 'a'..'z';", "TChars = 'a'..'z';", 0},
      {"TPtr = ^TFoo;", "TPtr = ^TFoo;", 0},
      {"TAlias = System.Integer;", "TAlias = System.Integer;", 0},
      {"TNew = type Integer;", "TNew = type Integer;", 0},
      {"TArr = array [0..1] of Byte;", "TArr = array[0..1] of Byte;", 0},
      {"TDyn = array of const;", "TDyn = array of const;", 0},
      {"TPacked = packed array[0..1] of Byte;", "TPacked = packed array[0..1] of Byte;", 0},
      {"TPSet = packed set of Byte;", "TPSet = packed set of Byte;", 0},
      {"TFile = file of Integer;", "TFile = file of Integer;", 0},
      {"TStr = string[20];", "TStr = string[20];", 0},
      {"TRecs = array of record a: Integer; end;", "TRecs = array of record a: Integer; end;", 0},
      {"TFwd = class;", "TFwd = class;", 1},
      {"TIntf = interface;", "TIntf = interface;", 1},
      {"TMeta = class of TFoo.TBar;", "TMeta = class of TFoo.TBar;", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.decl);
    ParseTypes(FromUtf8(c.decl));
    TCodeItem::TCodeItemList list;
    Model().GetItems(list, TCodeItems{ckUnhandledType}, true);
    ASSERT_EQ(list.size(), 1u);
    auto* item = dynamic_cast<TUnhandledTypeItem*>(list.front());
    EXPECT_EQ(ToUtf8(item->TypeText()), c.text);
    EXPECT_EQ(item->TypeCategory(), c.category);
    EXPECT_EQ(item->LineNr(), 3);
    EXPECT_EQ(item->ItemStartPos(), 1);
    EXPECT_FALSE(item->GetBadFormat());
    EXPECT_EQ(item->Visibility(), scPublic);
    EXPECT_EQ(ErrorCount(), 0) << ::testing::PrintToString(MessageLines());
  }
}

TEST_F(DelphiTypesTest, ProceduralTypes) {
  struct Case {
    const char* decl;
    TDelphiLanguageMode mode;
    TCodeItemKind kind;
    TMethodKind methodKind;
    const char* params;
    const char* result;
    TCallConvention convention;
    int warnings;
  };
  const Case cases[] = {
      {"TEv = procedure(Sender: TObject) of object;", dlmDelphi10_1Win32, ckDelegate, mkProcedure, "Sender: TObject",
       "", ccDefault, 0},
      {"TFn = function(a, b: Integer): Boolean; stdcall;", dlmDelphi10_1Win32, ckFunctionPointer, mkFunction,
       "a, b: Integer", "Boolean", ccStdCall, 0},
      {"TP = procedure;", dlmDelphi7Win32, ckFunctionPointer, mkProcedure, "", "", ccDefault, 0},
      {"TCb = procedure(x: Integer) cdecl of object;", dlmDelphi10_1Win32, ckDelegate, mkProcedure, "x: Integer", "",
       ccCDecl, 0},
      {"TTwo = procedure; cdecl; stdcall;", dlmDelphi10_1Win32, ckFunctionPointer, mkProcedure, "", "", ccStdCall, 1},
      {"TRef = reference to function(const s: string): Integer;", dlmD2009Win32, ckMethodReference, mkFunction,
       "const s: string", "Integer", ccDefault, 0},
      {"TRef = reference to procedure;", dlmDelphi10_2Win32, ckMethodReference, mkProcedure, "", "", ccDefault, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.decl);
    ParseTypes(FromUtf8(c.decl), c.mode);
    TCodeItem::TCodeItemList list;
    Model().GetItems(list, TCodeItems{ckDelegate, ckFunctionPointer, ckMethodReference}, true);
    ASSERT_EQ(list.size(), 1u) << ::testing::PrintToString(MessageLines());
    auto* d = dynamic_cast<TDelegateItem*>(list.front());
    EXPECT_EQ(d->Kind(), c.kind);
    EXPECT_EQ(d->MethodKind(), c.methodKind);
    EXPECT_EQ(ToUtf8(d->Parameters()), c.params);
    EXPECT_EQ(ToUtf8(d->DataNameField()), c.result);
    EXPECT_EQ(d->CallConvention(), c.convention);
    EXPECT_EQ(d->LineNr(), 3);
    EXPECT_EQ(d->ItemStartPos(), 1);
    EXPECT_EQ(Messages().GetMsgCount(), c.warnings) << ::testing::PrintToString(MessageLines());
    // The type is now known to the event test of the module.
    EXPECT_GE(explorer_->LocalProceduralTypes().IndexOf(String(d->Name())), 0);
  }
  ParseTypes(u"TTwo = procedure; cdecl; stdcall;");
  EXPECT_EQ(MessageLines(), std::vector<std::string>{"1 4:26 Calling convention redefined in line 4 col 26"});
}

TEST_F(DelphiTypesTest, ReferenceTypesOutsideTheirModes) {
  // Only the generic modes know "reference to": elsewhere it is the start of
  // an unhandled type that breaks at the routine keyword.
  for (TDelphiLanguageMode mode : {dlmDelphi7Win32, dlmDelphiDotNet2}) {
    ParseTypes(u"TRef = reference to procedure;\nTNext = Integer;", mode);
    auto* ref = Find<TUnhandledTypeItem>(u"TRef");
    ASSERT_NE(ref, nullptr);
    EXPECT_TRUE(ref->GetBadFormat());
    EXPECT_EQ(MessageLines(), std::vector<std::string>{"0 4:21 Unexpected token \"procedure\" in line 4 col 21"});
    EXPECT_NE(Find(u"TNext"), nullptr);
  }
  // "reference" as an ordinary type name.
  ParseTypes(u"TRef = reference;\nTRef2 = reference.TX;", dlmD2009Win32);
  EXPECT_EQ(Find<TUnhandledTypeItem>(u"TRef")->TypeText(), u"TRef = reference;");
  EXPECT_EQ(Find<TUnhandledTypeItem>(u"TRef2")->TypeText(), u"TRef2 = reference.TX;");
}

TEST_F(DelphiTypesTest, GenericTypeNames) {
  ParseTypes(u"TList<T: class; K> = class(TObject) end;\nTPair<A, B> = record end;\nTFn<T> = reference to function: T;",
             dlmD2009Win32);
  auto* list = Find<TClassItem>(u"TList<T: class; K>");
  ASSERT_NE(list, nullptr) << ::testing::PrintToString(MessageLines());
  EXPECT_EQ(list->GenericNameText(), u"TList<,>");
  EXPECT_EQ(list->ItemStartPos(), 1);
  auto* pair = Find<TClassItem>(u"TPair<A, B>");
  ASSERT_NE(pair, nullptr);
  EXPECT_EQ(pair->GenericNameText(), u"TPair<,>");
  EXPECT_NE(Find<TDelegateItem>(u"TFn<T>"), nullptr);
  EXPECT_EQ(ErrorCount(), 0) << ::testing::PrintToString(MessageLines());
  // Without generics the "<" is an error, and the next type still comes.
  ParseTypes(u"TList<T> = class end;\nTNext = Integer;", dlmDelphi7Win32);
  EXPECT_NE(Find(u"TNext"), nullptr);
  EXPECT_GT(ErrorCount(), 0);
}

// ---- class headers --------------------------------------------------------------------------------

TEST_F(DelphiTypesTest, ClassHeaders) {
  struct Case {
    const char* decl;
    TDelphiLanguageMode mode;
    TClassKind kind;
    const char* ancestor;
    const char* interfaces;
    const char* more;
    const char* header;
    TClassDirectives directives;
    bool normalized;
  };
  const Case cases[] = {
      {"TA = class end;", dlmDelphi10_1Win32, clClass, "", "", "", "", {}, true},
      {"TA = class(TB, IC, ID) end;", dlmDelphi10_1Win32, clClass, "TB", "IC, ID", "", "", {}, true},
      {"TA = class(TB);", dlmDelphi10_1Win32, clClass, "TB", "", "", "", {}, false},
      {"TA = class sealed(TB) end;", dlmDelphi10_1Win32, clClass, "TB", "", "", "", {cldSealed}, true},
      // "abstract" adds to the directives: a packed class stays packed.
      {"TA = packed class abstract end;", dlmDelphi10_1Win32, clClass, "", "", "", "", {cldPacked, cldAbstract}, true},
      {"TA = class helper for TB.TC end;", dlmDelphi10_1Win32, clHelper, "", "", "", "TB.TC", {}, true},
      {"TA = class helper(TBase) for TB end;", dlmDelphi10_1Win32, clHelper, "TBase", "", "", "TB", {}, true},
      {"TA = record helper for Integer end;", dlmDelphi10_1Win32, clRecordHelper, "", "", "", "Integer", {}, true},
      {"IA = interface(IB) ['{0000-1111}'] end;",
       dlmDelphi10_1Win32,
       clInterface,
       "IB",
       "",
       "",
       "'{0000-1111}'",
       {},
       true},
      {"IA = dispinterface ['{AB}'] end;", dlmDelphi10_1Win32, clDispInterface, "", "", "", "'{AB}'", {}, true},
      {"IA = interface(IB, IC) end;", dlmDelphiDotNet2, clInterface, "IB", "", "IC", "", {}, true},
      {"TA = record(IA, IB) end;", dlmDelphiDotNet2, clRecord, "", "IA, IB", "", "", {}, true},
      {"TA = packed record end;", dlmDelphi7Win32, clRecord, "", "", "", "", {cldPacked}, true},
      {"TA = object(TB) end;", dlmDelphi10_1Win32, clObject, "TB", "", "", "", {}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.decl);
    ParseTypes(u"  " + FromUtf8(c.decl), c.mode);
    TCodeItem::TCodeItemList list;
    Model().GetItems(list, kClassLikeKinds, true);
    ASSERT_EQ(list.size(), 1u);
    auto* cls = dynamic_cast<TClassItem*>(list.front());
    EXPECT_EQ(cls->ClassKind(), c.kind);
    EXPECT_EQ(ToUtf8(cls->Ancestor()), c.ancestor);
    EXPECT_EQ(ToUtf8(cls->Interfaces()), c.interfaces);
    EXPECT_EQ(ToUtf8(cls->AdditionalAncestors()), c.more);
    EXPECT_EQ(ToUtf8(cls->HeaderText()), c.header);
    EXPECT_EQ(cls->Directives(), c.directives);
    EXPECT_EQ(cls->Normalized(), c.normalized);
    EXPECT_EQ(cls->LineNr(), 3);
    EXPECT_EQ(cls->ItemStartPos(), 3);
    EXPECT_FALSE(cls->GetBadFormat());
    EXPECT_EQ(ErrorCount(), 0) << ::testing::PrintToString(MessageLines());
  }
}

TEST_F(DelphiTypesTest, ClassHeaderErrors) {
  struct Case {
    const char* decl;
    TDelphiLanguageMode mode;
    const char* message;
  };
  const Case cases[] = {
      {"IA = dispinterface(IB) end;", dlmDelphi10_1Win32, "0 4:19 Unexpected token \"(\" in line 4 col 19"},
      {"IA = interface(IB, IC) end;", dlmDelphi10_1Win32, "0 4:22 Unexpected token \")\" in line 4 col 22"},
      {"TA = record(IA) end;", dlmDelphi10_1Win32, "0 4:15 Unexpected token \")\" in line 4 col 15"},
      {"TA = class helper TB end;", dlmDelphi10_1Win32, "0 4:19 Unexpected token \"TB\" in line 4 col 19"},
      {"TA = packed interface end;", dlmDelphi10_1Win32, "0 4:13 Unexpected token \"packed\" in line 4 col 13"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.decl);
    ParseTypes(FromUtf8(c.decl) + u"\nTNext = Integer;", c.mode);
    TCodeItem::TCodeItemList list;
    Model().GetItems(list, kClassLikeKinds, true);
    ASSERT_EQ(list.size(), 1u);
    ASSERT_FALSE(MessageLines().empty());
    EXPECT_EQ(MessageLines().front(), c.message);
    // The rest of the section is still read.
    EXPECT_NE(Find(u"TNext"), nullptr) << Dump(*list.front());
  }
}

// ---- class bodies -----------------------------------------------------------------------------------

TEST_F(DelphiTypesTest, ClassBodyMembers) {
  ParseTypes(
      u"  TA = class\n"                                 // 3
      u"    FA, FB: Integer;\n"                         // 4
      u"  strict private\n"                             // 5
      u"    FC: array[0..1] of string;\n"               // 6
      u"  protected\n"                                  // 7
      u"    class var FD: Integer;\n"                   // 8
      u"    var FE: TList<Integer>;\n"                  // 9
      u"  public\n"                                     // 10
      u"    const CX = 10; CY: Integer = 2;\n"          // 11
      u"    type TInner = (i1, i2);\n"                  // 12
      u"    var FRec: record X, Y: Integer; end;\n"     // 13
      u"    FProc: procedure(A: Integer) of object;\n"  // 14
      u"    FOld: Integer platform;\n"                  // 15
      u"  end;");
  EXPECT_EQ(ErrorCount(), 0) << ::testing::PrintToString(MessageLines());
  struct Expect {
    const char* name;
    TFieldKind kind;
    const char* type;
    const char* init;
    TVisibility visibility;
    int line;
  };
  const Expect expected[] = {
      {"FA, FB", fkInstance, "Integer", "", scDefault, 4},
      {"FC", fkInstance, "array[0..1] of string", "", scStrictPrivate, 6},
      {"FD", fkStatic, "Integer", "", scProtected, 8},
      {"FE", fkInstance, "TList<Integer>", "", scProtected, 9},
      {"CX", fkConst, "", "10", scPublic, 11},
      {"CY", fkConst, "Integer", "2", scPublic, 11},
      {"FRec", fkInstance, "record X, Y: Integer; end", "", scPublic, 13},
      {"FProc", fkInstance, "procedure(A: Integer) of object", "", scPublic, 14},
      {"FOld", fkInstance, "Integer", "", scPublic, 15},
  };
  for (const Expect& e : expected) {
    SCOPED_TRACE(e.name);
    auto* f = Find<TFieldItem>(FromUtf8(e.name), TCodeItems{ckField});
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->FieldKind(), e.kind);
    EXPECT_EQ(ToUtf8(f->DataNameField()), e.type);
    EXPECT_EQ(ToUtf8(f->Initializer()), e.init);
    EXPECT_EQ(f->Visibility(), e.visibility);
    EXPECT_EQ(f->LineNr(), e.line);
    EXPECT_FALSE(f->GetBadFormat());
  }
  EXPECT_EQ(Find(u"FOld")->HintDirectivesField(), THintDirectives{hdPlatform});
  // The nested type lives in the class.
  TCodeItem* inner = Find(u"TInner");
  ASSERT_NE(inner, nullptr);
  EXPECT_EQ(inner->Parent()->Name(), u"TA");
  // Sections and visibilities as items.
  std::vector<std::string> structure;
  auto* a = Find<TClassItem>(u"TA");
  for (int i = 0; i < a->GetChildCount(); ++i) {
    TCodeItem* child = a->GetChild(i);
    if (auto* v = dynamic_cast<TVisibilityItem*>(child)) structure.push_back(ToUtf8(v->GetDisplayText()));
    if (auto* s = dynamic_cast<TCodeSectionItem*>(child)) structure.push_back(ToUtf8(s->GetDeclaration()));
  }
  EXPECT_EQ(structure, (std::vector<std::string>{"strict private", "protected", "class var", "var", "public", "const",
                                                 "type", "var"}));
  // "class var" starts at CLASS.
  for (int i = 0; i < a->GetChildCount(); ++i) {
    if (auto* s = dynamic_cast<TCodeSectionItem*>(a->GetChild(i)); s != nullptr && s->SectionKind() == cskClassVar) {
      EXPECT_EQ(s->LineNr(), 8);
      EXPECT_EQ(s->ItemStartPos(), 5);
    }
  }
  EXPECT_EQ(a->EndLine(), 16);
  EXPECT_EQ(a->HeaderEndLine(), 3);
  EXPECT_EQ(a->HeaderEndPos(), 12);
}

TEST_F(DelphiTypesTest, FieldSeparatorsFitTheSection) {
  struct Case {
    const char* member;
    bool bad;
  };
  const Case cases[] = {
      {"const C: Integer = 1;", false},
      {"const C = 1;", false},
      {"var F: Integer;", false},
      {"var F = 1;", true},
      {"F = 1;", true},
      {"class var F: Integer = 1;", true},
      {"F: Integer = 1;", true},
      // OPERATOR is a keyword only after CLASS.
      {"Operator: Integer;", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.member);
    ParseTypes(u"TA = class\n  " + FromUtf8(c.member) + u"\n  G: Byte;\nend;");
    TCodeItem::TCodeItemList fields;
    Model().GetItems(fields, TCodeItems{ckField}, true);
    ASSERT_EQ(fields.size(), 2u);
    EXPECT_EQ(fields[0]->GetBadFormat(), c.bad);
    EXPECT_FALSE(fields[1]->GetBadFormat());
    EXPECT_EQ(ErrorCount() > 0, c.bad);
  }
}

// A field type that is one plain name with its ";" on the same line is read
// in place; the same field with a line break after its ":" (the type at the
// same columns on the next line) is read token by token. Both give the same
// fields, columns, hints and messages, also for the types the in-place read
// leaves to the other (dotted, generic, keywords, hint words, "&" and
// non-ASCII names, numbers, errors).
TEST_F(DelphiTypesTest, PlainFieldTypesReadInPlaceMatchTokenByToken) {
  struct Case {
    const Char* names;
    const Char* type;
  };
  const Case cases[] = {
      {u"F", u"Integer"},
      {u"F, G", u"TObject"},
      {u"F", u"deprecated"},
      {u"F", u"System.TObject"},
      {u"F", u"TList<Integer>"},
      {u"F", u"Integer platform"},
      {u"F", u"Operator"},
      {u"F", u"begin"},
      {u"F", u"packed"},
      {u"F", u"&Type"},
      {u"F", u"T\u00e9"},
      {u"F", u"_X1"},
      {u"class var F", u"Cardinal"},
      {u"F", u"12"},
      {u"F", u"T.end"},
      {u"F", u"string"},
      {u"F", u"Integer  "},
  };
  struct Member {
    String name;
    String type;
    int start = 0;
    int endLine = 0;
    int endPos = 0;
    bool bad = false;
    THintDirectives hints;
  };
  struct Result {
    std::vector<Member> members;
    // Severity, column and text of each message (the lines move).
    std::vector<std::string> messages;
  };
  auto read = [this](const String& member) {
    ParseTypes(u"  TA = class\n    " + member + u"\n    H: Byte;\n  end;\n  TB = Integer;");
    Result r;
    TCodeItem::TCodeItemList fields;
    Model().GetItems(fields, TCodeItems{ckField}, true);
    for (TCodeItem* item : fields) {
      auto* f = dynamic_cast<TFieldItem*>(item);
      if (f == nullptr) continue;
      r.members.push_back({String(f->Name()), String(f->DataNameField()), f->ItemStartPos(), f->EndLine(), f->EndPos(),
                           f->GetBadFormat(), f->HintDirectivesField()});
    }
    for (std::string line : MessageLines()) {
      const size_t at = line.find(" in line ");
      if (at != std::string::npos) line.resize(at);
      const size_t space = line.find(' ');
      const size_t colon = line.find(':');
      if (space != std::string::npos && colon != std::string::npos && colon > space)
        line.erase(space + 1, colon - space);
      r.messages.push_back(line);
    }
    return r;
  };
  for (const Case& c : cases) {
    const String names = c.names;
    SCOPED_TRACE(ToUtf8(names + u": " + c.type));
    const Result inPlace = read(names + u": " + c.type + u";");
    const Result byToken = read(names + u":\n" + String(names.size() + 6, u' ') + c.type + u";");
    ASSERT_EQ(inPlace.members.size(), byToken.members.size());
    for (size_t i = 0; i < inPlace.members.size(); ++i) {
      const Member& a = inPlace.members[i];
      const Member& b = byToken.members[i];
      EXPECT_EQ(ToUtf8(a.name), ToUtf8(b.name));
      EXPECT_EQ(ToUtf8(a.type), ToUtf8(b.type));
      EXPECT_EQ(a.start, b.start);
      EXPECT_EQ(a.endLine + 1, b.endLine);
      EXPECT_EQ(a.endPos, b.endPos);
      EXPECT_EQ(a.bad, b.bad);
      EXPECT_EQ(a.hints, b.hints);
    }
    EXPECT_EQ(inPlace.messages, byToken.messages);
    // The type after the class is read either way.
    EXPECT_NE(Find(u"TB"), nullptr);
  }
  // The in-place readings as such: the name, and the end at the ";".
  const Result plain = read(u"F: Integer  ;");
  ASSERT_EQ(plain.members.size(), 2u);
  EXPECT_EQ(ToUtf8(plain.members[0].type), "Integer");
  EXPECT_EQ(plain.members[0].endLine, 4);
  EXPECT_EQ(plain.members[0].endPos, static_cast<int>(String(u"    F: Integer  ;").size()));
  EXPECT_FALSE(plain.members[0].bad);
  EXPECT_EQ(ToUtf8(plain.members[1].name), "H");
  EXPECT_EQ(ToUtf8(plain.members[1].type), "Byte");
  EXPECT_TRUE(plain.messages.empty()) << ::testing::PrintToString(plain.messages);
  const Result list = read(u"F, G: TObject;");
  ASSERT_EQ(list.members.size(), 2u);
  EXPECT_EQ(ToUtf8(list.members[0].name), "F, G");
  EXPECT_EQ(ToUtf8(list.members[0].type), "TObject");
}

// Plain field types and the plain rests of unhandled types are scanned in
// place on their line; with a metrics handler active they are read token by
// token. Both give the same model and messages, for the texts the scans take
// and for those they leave to the token-by-token read.
TEST_F(DelphiTypesTest, TypesScannedInPlaceMatchTokenByToken) {
  const Char* const sections[] = {
      // Unhandled types: aliases, "type", pointers, subranges, sets,
      // enumerations, with blanks before the ";", names after the first word.
      u"  TA = Integer;\n  TB = type Integer ;\n  PA = ^TA;\n  TR = 1..9;\n  TS = set of TE;\n"
      u"  TE = (e1, e2 , e3);\n  TN = -1 .. +2;\n  TG = TList<Integer>;\n  TD = System.Types.TRect;\n"
      u"  TF = TA platform;\n  TH = T\u00e9;",
      // Mostly what the scan leaves: brackets, literals, comments, hex
      // numbers, keywords the read looks at, "&" names, a type that goes on.
      u"  TA = array[0..1] of Integer;\n  TB = 'x';\n  TC = (c1 {one}, c2);\n  TD = $10..$20;\n"
      u"  TE = set of (a, b);\n  TF = array of const;\n  TG = packed array of Byte;\n  TH = &Type;\n"
      u"  TI = (i1,\n    i2);\n  TJ = 1.5;\n  TK = file of record X: Integer; end;\n  TL = Integer\n  ;",
      // Errors: a block keyword in the rest, the end of the text.
      u"  TA = set of begin;\n  TB = Integer;",
      u"  TA = 1 .. ",
      // Fields, plain and not.
      u"  TA = class\n    F: Integer;\n    G, H: TObject ;\n    I: deprecated;\n    J: System.TObject;\n"
      u"    K: TList<Integer>;\n    L: Integer platform;\n    M: Operator;\n    N: T\u00e9;\n    O: &Type;\n"
      u"    P: array[0..1] of Byte;\n    Q: procedure of object;\n    R:\n      Integer;\n    S: Integer {c};\n"
      u"    T: begin;\n    U: Byte;\n  end;\n  TB = record\n    class var V: Cardinal;\n    W: Word;\n  end;",
  };
  for (const Char* section : sections) {
    SCOPED_TRACE(ToUtf8(section));
    ExpectSameTokenByToken(section);
  }
  // The texts as such.
  ParseTypes(sections[0]);
  EXPECT_EQ(ToUtf8(Find<TUnhandledTypeItem>(u"TB")->TypeText()), "TB = type Integer ;");
  EXPECT_EQ(ToUtf8(Find<TUnhandledTypeItem>(u"TE")->TypeText()), "TE = (e1, e2 , e3);");
  EXPECT_EQ(ToUtf8(Find<TUnhandledTypeItem>(u"TS")->TypeText()), "TS = set of TE;");
  EXPECT_EQ(ToUtf8(Find<TUnhandledTypeItem>(u"PA")->TypeText()), "PA = ^TA;");
  EXPECT_EQ(Find(u"TN")->EndLine(), 9);
  EXPECT_EQ(Find(u"TN")->EndPos(), 16);
  EXPECT_TRUE(MessageLines().empty()) << ::testing::PrintToString(MessageLines());
  ParseTypes(sections[4]);
  EXPECT_EQ(ToUtf8(Find<TFieldItem>(u"G, H", TCodeItems{ckField})->DataNameField()), "TObject");
  EXPECT_EQ(ToUtf8(Find<TFieldItem>(u"W", TCodeItems{ckField})->DataNameField()), "Word");
}

// Procedural field types whose start is plain up to a ";" on their line are
// passed over in place and the rest read token by token from that ";"; with
// a metrics handler active they are read token by token from the ":". Both
// give the same model and messages: for what follows the ";" on its line or
// on the next lines (directives, comments, conventions, hints, the next
// member), and for the types the scan leaves to the other read. So do
// declared procedural types, whose lists and results are read as routine
// headings read theirs.
TEST_F(DelphiTypesTest, ProceduralFieldTypesReadInPlaceMatchTokenByToken) {
  const Char* const sections[] = {
      // Taken by the scan, with nothing after the last ";".
      u"  TA = class\n    A: procedure;\n    B: procedure of object;\n"
      u"    C: function(X: Integer): Boolean of object;\n    D: function (const P: Pointer):Integer; cdecl;\n"
      u"    E: procedure(a: Integer; b: Byte = 0); stdcall;\n    F, G: procedure (var X; const Y) ;\n"
      u"    H: procedure(X: array of Integer; Y: TA.TB);\n    I: procedure(Z: Integer) far;\n"
      u"    J: function(const S: string; N: Integer = 12): Pointer; safecall;\n    K: Byte;\n  end;",
      // Taken up to a ";" with more after it: on its line and on the next.
      u"  TA = class\n    A: procedure; deprecated;\n    B: procedure;{$IFDEF X}stdcall;{$ELSE}cdecl;{$ENDIF}\n"
      u"    C: procedure;  { note }\n    D: procedure;\t// note\n    E: procedure;\n      stdcall;\n"
      u"    F: procedure; cdecl; stdcall;\n    G: procedure; { c }\n    { d } H: Integer;\n"
      u"    I: function(X: Integer): Integer; far; deprecated 'use J';\n    J: procedure; platform;\n"
      u"    K: procedure of object; // the handler\n    // the next one\n    L: procedure; end;\n"
      u"  TB = record\n    M: procedure; N: Integer;\n    O: procedure;\n      of object;\n  end;",
      // Left to the token-by-token read.
      u"  TA = class\n    A: procedure(X: Integer)\n      of object;\n    B: procedure stdcall cdecl;\n"
      u"    C: function: System.TObject;\n    E: procedure(P: procedure);\n"
      u"    F: procedure([Ref] X: Integer);\n    G: procedure(S: string = 'x');\n    H: procedure(X: Integer = $10);\n"
      u"    I: procedure {c};\n    J: procedure(X: Integer {c});\n    K: procedure(&Type: Integer);\n"
      u"    L: function(X: Integer): T\u00e9;\n    M: procedure(X: Integer) inline;\n    N: Byte;\n  end;",
      // Errors: "of" without "object" in the rest and in the scan, a block
      // keyword in the list, after it and as the result.
      u"  TA = class\n    A: procedure;\n      of X;\n    B: Byte;\n  end;\n  TB = Integer;",
      u"  TA = class\n    A: procedure of X;\n    B: Byte;\n  end;\n  TB = Integer;",
      u"  TA = class\n    A: procedure(X: begin);\n    B: Byte;\n  end;\n  TB = Integer;",
      u"  TA = class\n    A: procedure(X: Integer) begin;\n    B: Byte;\n  end;\n  TB = Integer;",
      u"  TA = class\n    A: function: record;\n    B: Byte;\n  end;\n  TB = Integer;",
      // Declared procedural types: their lists and results are read as a
      // routine heading's, in place when plain.
      u"  TA = procedure(Sender: TObject) of object;\n  TB = function(const S: string; N: Integer = 1): Boolean;\n"
      u"  TC = function: Integer; stdcall;\n  TD = procedure(X: Integer;\n    Y: Byte);\n  TE = function: "
      u"TList<Integer>;\n"
      u"  TF = procedure(S: string = 'x') of object;\n  TG = function(X: Integer {c}): System.TObject;\n"
      u"  TH = reference to function(X: Integer): Integer;\n  TI = function(X: Integer):\n    Integer;",
      // Typed constants and variables, and the end of the text.
      u"  TA = class\n  const\n    A: procedure = nil;\n  var\n    B: procedure; C: Integer;\n  end;",
      u"  TA = class\n    A: procedure;",
  };
  for (const TDelphiLanguageMode mode : {dlmDelphi10_1Win32, dlmDelphi7Win32}) {
    for (const Char* section : sections) {
      SCOPED_TRACE(ToUtf8(section));
      ExpectSameTokenByToken(section, mode);
    }
  }
  // The texts as such.
  struct Case {
    int section;
    const Char* field;
    const char* type;
  };
  const Case cases[] = {
      {0, u"A", "procedure"},
      {0, u"C", "function(X: Integer): Boolean of object"},
      {0, u"D", "function (const P: Pointer):Integer; cdecl"},
      {0, u"F, G", "procedure (var X; const Y)"},
      {0, u"J", "function(const S: string; N: Integer = 12): Pointer; safecall"},
      {0, u"K", "Byte"},
      {1, u"A", "procedure"},
      {1, u"C", "procedure;  { note }"},
      {1, u"D", "procedure"},
      {1, u"E", "procedure; stdcall"},
      {1, u"G", "procedure; { c } { d }"},
      {1, u"H", "Integer"},
      {1, u"N", "Integer"},
      {1, u"O", "procedure; of object"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.field));
    ParseTypes(sections[c.section]);
    const auto* field = Find<TFieldItem>(c.field, TCodeItems{ckField});
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(ToUtf8(field->DataNameField()), c.type);
  }
  ParseTypes(sections[0]);
  EXPECT_EQ(ErrorCount(), 0) << ::testing::PrintToString(MessageLines());
  EXPECT_EQ(Find(u"K")->EndLine(), 13);
}

// A procedural field type whose result type has generic arguments keeps the
// field's text whole (its arguments are read without a mark of their own),
// in class bodies and in inline records.
TEST_F(DelphiTypesTest, GenericResultsOfProceduralFieldTypesKeepTheFieldText) {
  struct Case {
    const Char* member;
    const Char* field;
    const char* type;
  };
  const Case cases[] = {
      {u"C: function: TList<Integer>;", u"C", "function: TList<Integer>"},
      {u"C: function(X: Byte): TDictionary<string, TList<Integer>> of object;", u"C",
       "function(X: Byte): TDictionary<string, TList<Integer>> of object"},
      {u"C: function: System.Generics.TList<Integer>.TEnumerator; cdecl;", u"C",
       "function: System.Generics.TList<Integer>.TEnumerator; cdecl"},
      {u"C: function: TList<Integer>\n      of object;", u"C", "function: TList<Integer> of object"},
      {u"R: record P: function: TList<Integer>; end;", u"R", "record P: function: TList<Integer>; end"},
  };
  for (const TDelphiLanguageMode mode : {dlmDelphi10_1Win32, dlmD2009Win32}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(ToUtf8(c.member) + " in mode " + std::to_string(static_cast<int>(mode)));
      ParseTypes(String(u"  TA = class\n    ") + c.member + u"\n    N: Byte;\n  end;\n  TB = Integer;", mode);
      const auto* field = Find<TFieldItem>(c.field, TCodeItems{ckField});
      ASSERT_NE(field, nullptr);
      EXPECT_EQ(ToUtf8(field->DataNameField()), c.type);
      EXPECT_FALSE(field->GetBadFormat());
      ASSERT_NE(Find<TFieldItem>(u"N", TCodeItems{ckField}), nullptr);
      EXPECT_EQ(ToUtf8(Find<TFieldItem>(u"N", TCodeItems{ckField})->DataNameField()), "Byte");
      EXPECT_NE(Find(u"TB"), nullptr);
      EXPECT_EQ(ErrorCount(), 0) << ::testing::PrintToString(MessageLines());
    }
  }
}

TEST_F(DelphiTypesTest, ClassBodyRightAfterTheKeywordAndNesting) {
  // VAR right after CLASS is an ordinary var section.
  ParseTypes(u"TA = class var F: Integer; end;");
  auto* f = Find<TFieldItem>(u"F");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->FieldKind(), fkInstance);

  // Nested classes from Delphi 2005 on; the outer class goes on after them.
  ParseTypes(
      u"TOuter = class\n"
      u"public type\n"
      u"  TInner = class\n"
      u"    X: Integer;\n"
      u"  end;\n"
      u"public var\n"
      u"  Y: Integer;\n"
      u"end;\n"
      u"TNext = Integer;");
  auto* inner = Find<TClassItem>(u"TInner");
  ASSERT_NE(inner, nullptr);
  EXPECT_EQ(inner->Parent()->Name(), u"TOuter");
  EXPECT_EQ(inner->EndLine(), 7);
  EXPECT_EQ(Find(u"Y")->Parent()->Name(), u"TOuter");
  EXPECT_EQ(Find(u"TNext")->Parent(), &Model());
  EXPECT_EQ(ErrorCount(), 0) << ::testing::PrintToString(MessageLines());

  // Delphi 7 has no class sections: a VAR inside a class ends the class.
  ParseTypes(u"TA = class\n  X: Integer;\nend;\nTB = class(TA);", dlmDelphi7Win32);
  EXPECT_EQ(Find(u"X")->Parent()->Name(), u"TA");
  EXPECT_EQ(Find(u"TB")->Parent(), &Model());
}

TEST_F(DelphiTypesTest, IOMetaDataCommentStaysWithTheClass) {
  ParseTypes(
      u"  TA = class(TB) {IOMETADATA kind=1}\n"
      u"    FX: Integer;\n"
      u"  end;");
  auto* a = Find<TClassItem>(u"TA");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->IOMetaData(), u"{IOMETADATA kind=1}");
  EXPECT_EQ(Find(u"FX")->PrologLine(), -1);
  EXPECT_FALSE(a->Warnings().Contains(cwIrregularMetaData));
  // The header ends at the ")", not at the comment.
  EXPECT_EQ(a->HeaderEndLine(), 3);
  EXPECT_EQ(a->HeaderEndPos(), 16);
  EXPECT_TRUE(MessageLines().empty()) << ::testing::PrintToString(MessageLines());

  ParseTypes(u"  TA = class(TB)\n    { IOMETADATA without opener blank }\n    FX: Integer;\n  end;");
  EXPECT_EQ(Find<TClassItem>(u"TA")->IOMetaData(), u"");
  EXPECT_EQ(Find(u"FX")->PrologLine(), 4);
}

// Square brackets between declarations and in routine bodies whose tokens
// up to the closing "]" are names, plain numbers and symbols on one line are
// passed over in place; with a metrics handler active they are read token by
// token. Both give the same model and messages (prolog lines, attribute
// warnings, what follows the "]"), for the runs the scan takes and for those
// it leaves to the token-by-token read.
TEST_F(DelphiTypesTest, BracketsPassedInPlaceMatchTokenByToken) {
  const Char* const units[] = {
      // Attributes the scan takes: before types, members and routines,
      // nested, in a row, empty, with numbers and ranges.
      u"unit U;\ninterface\ntype\n  [Serial]\n  TA = class\n    [Weak] FX: TObject;\n"
      u"    [Test(1, 2)][Category(A.B)]\n    procedure P;\n    [A([1, 2])] FY: Integer;\n"
      u"    [] FZ: Byte;\n    [Range(0..9)] property Q: Integer read FY;\n  end;\n"
      u"  [Flags] TB = (b1, b2);\nimplementation\n[Test] procedure Q; begin end;\nend.",
      // Brackets in routine bodies.
      u"unit U;\ninterface\nimplementation\nprocedure P;\nvar A: array[0..9] of Integer;\nbegin\n"
      u"  A[1] := A[2] + B[I, J][K];\n  S := [1..9, 12] ;\n  X := A[F(I)]; Y := A[A[1]];\nend;\n"
      u"procedure Q; begin X := C[0]; end;\nend.",
      // What the scan leaves: literals, hex numbers, comments, runs over
      // several lines, real numbers, "&" names.
      u"unit U;\ninterface\ntype\n  TA = class\n    [Name('x')] FX: TObject;\n    [Id($10)] FY: Byte;\n"
      u"    [A {c}] FZ: Byte;\n    [A,\n     B] FW: Byte;\n    [V(1.5)] FV: Byte;\n    [&Type] FU: Byte;\n"
      u"  end;\nimplementation\nprocedure P;\nbegin\n  if C in ['a'..'z'] then X := A[\n    1];\nend;\nend.",
      // A run the text ends in.
      u"unit U;\ninterface\ntype\n  TA = class\n    [A(1)",
  };
  for (const Char* unit : units) {
    SCOPED_TRACE(ToUtf8(unit));
    for (const TDelphiLanguageMode mode : {dlmDelphi10_1Win32, dlmDelphi7Win32}) {
      Parse(unit, mode);
      const String scanned = DumpModel(Model(), &Messages());
      {
        const test::TokenByTokenReading tokenByToken;
        Parse(unit, mode);
      }
      EXPECT_EQ(ToUtf8(DumpModel(Model(), &Messages())), ToUtf8(scanned));
    }
  }
  // An attribute on the line of its member is that member's prolog; one on
  // a line of its own is the next member's; neither ends the class.
  Parse(units[0]);
  auto* a = Find<TClassItem>(u"TA");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(Find(u"FX")->PrologLine(), 5);
  EXPECT_EQ(Find(u"P")->PrologLine(), 6);
  EXPECT_EQ(Find(u"FZ", TCodeItems{ckField})->PrologLine(), 9);
  EXPECT_EQ(a->PrologLine(), 3);
  EXPECT_EQ(a->EndLine(), 11);
  EXPECT_TRUE(a->Warnings().Contains(cwAttribute));
}

// ---- properties -----------------------------------------------------------------------------------

TEST_F(DelphiTypesTest, Properties) {
  struct Case {
    const char* decl;
    const char* dump;
  };
  const Case cases[] = {
      {"property A: Integer read FA write SetA;", "property A: Integer read=FA write=SetA"},
      {"property Items[I: Integer; const S: string]: TObject read GetItem; default;",
       "property Items[I: Integer; const S: string]: TObject read=GetItem directives=[array,defaultarray]"},
      {"property A;", "property A directives=[override]"},
      {"property Items; default;", "property Items directives=[array,defaultarray,override]"},
      {"property A: Integer index 3 read GetA stored False default 5;",
       "property A: Integer read=GetA index=3 stored=False default=5 directives=[index,stored]"},
      {"property A: Integer read FRec.Items[0].X nodefault;", "property A: Integer read=FRec.Items[0].X nodefault"},
      {"property A: IA read FA implements IA, IB;", "property A: IA read=FA implements=\"IA, IB\""},
      {"property A: Integer readonly dispid 12;", "property A: Integer dispid=12 directives=[readonly]"},
      {"property A: TList<Integer> read FA;", "property A: TList<Integer> read=FA"},
      {"class property A: Integer read FA;", "property A: Integer read=FA directives=[static]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.decl);
    ParseTypes(u"TA = class\n  " + FromUtf8(c.decl) + u"\nend;", dlmD2009Win32);
    TCodeItem::TCodeItemList list;
    Model().GetItems(list, TCodeItems{ckProperty}, true);
    ASSERT_EQ(list.size(), 1u) << ::testing::PrintToString(MessageLines());
    TModelDumpOptions options;
    options.Positions = false;
    std::string line = ToUtf8(DumpItemLine(*list.front(), options));
    const size_t vis = line.find(" vis=");
    if (vis != std::string::npos) line.erase(vis);
    EXPECT_EQ(line, c.dump);
    EXPECT_EQ(list.front()->LineNr(), 4);
    EXPECT_EQ(list.front()->ItemStartPos(), 3);
    EXPECT_EQ(ErrorCount(), 0) << ::testing::PrintToString(MessageLines());
  }
}

TEST_F(DelphiTypesTest, PropertyEndsAndErrors) {
  // A missing ";" before the next routine keeps the property and starts the
  // routine.
  ParseTypes(u"TA = class\n  property A: Integer read FA\n  procedure P;\n  property B: Integer read FB\nend;");
  auto* a = Find<TPropertyItem>(u"A");
  ASSERT_NE(a, nullptr);
  EXPECT_FALSE(a->GetBadFormat());
  EXPECT_EQ(a->ReadSpec(), u"FA");
  EXPECT_EQ(a->EndLine(), 4);
  EXPECT_EQ(a->EndPos(), 29);
  EXPECT_NE(Find(u"P", TCodeItems{ckMethod}), nullptr);
  EXPECT_FALSE(Find(u"B")->GetBadFormat());
  EXPECT_EQ(ErrorCount(), 0) << ::testing::PrintToString(MessageLines());

  struct Case {
    const char* decl;
    const char* message;
  };
  const Case cases[] = {
      {"property A: Integer readonly writeonly;", "0 6:41 Unexpected token \";\" in line 6 col 41"},
      {"property A index 1;", "0 6:14 Unexpected token \"index\" in line 6 col 14"},
      {"property A: Integer read FA foo;", "0 6:31 Unexpected token \"foo\" in line 6 col 31"},
      {"property A[I: Integer] read FA;", "0 6:26 Unexpected token \"read\" in line 6 col 26"},
      {"property Items; default +;", "0 6:27 Unexpected token \"+\" in line 6 col 27"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.decl);
    ParseTypes(u"TA = class\n  X: Integer;\n  " + FromUtf8(c.decl) + u"\n  Y: Integer;\nend;");
    TCodeItem::TCodeItemList list;
    Model().GetItems(list, TCodeItems{ckProperty}, true);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_TRUE(list.front()->GetBadFormat());
    ASSERT_FALSE(MessageLines().empty());
    EXPECT_EQ(MessageLines().front(), c.message);
    EXPECT_NE(Find(u"Y"), nullptr);
  }
}

// A routine directive after a property's ";" ends with the property: it
// is no field of its name, and the member after it is read as before.
TEST_F(DelphiTypesTest, ARoutineDirectiveAfterAPropertyIsNoField) {
  for (const char* directive : {"override", "inline", "virtual", "Override"}) {
    SCOPED_TRACE(directive);
    const String word = FromUtf8(directive);
    ParseTypes(u"TA = class\n  X: Integer;\n  property Width: Integer read FWidth; " + word +
               u";\n  property Height: Integer read FHeight;\n    " + word + u";\n  procedure P;\nend;");
    TCodeItem::TCodeItemList fields;
    Model().GetItems(fields, TCodeItems{ckField}, true);
    ASSERT_EQ(fields.size(), 1u);
    EXPECT_EQ(fields.front()->Name(), u"X");
    const auto* width = Find<TPropertyItem>(u"Width", TCodeItems{ckProperty});
    const auto* height = Find<TPropertyItem>(u"Height", TCodeItems{ckProperty});
    ASSERT_NE(width, nullptr);
    ASSERT_NE(height, nullptr);
    EXPECT_FALSE(width->GetBadFormat());
    EXPECT_FALSE(height->GetBadFormat());
    EXPECT_EQ(height->ReadSpec(), u"FHeight");
    EXPECT_NE(Find(u"P", TCodeItems{ckMethod}), nullptr);
    EXPECT_EQ(ErrorCount(), 0) << ::testing::PrintToString(MessageLines());
  }
}

// Plain properties on the line of their keyword are scanned in place; with a
// metrics handler active they are read token by token. Both give the same
// model and messages, for the properties the scan takes and for those it
// leaves to the token-by-token read, and the members after them are read
// alike.
TEST_F(DelphiTypesTest, PlainPropertiesScannedInPlaceMatchTokenByToken) {
  const Char* const sections[] = {
      // Taken by the scan: types, READ and WRITE in either order or twice,
      // redeclarations, blanks, a class property, hints and DEFAULT after
      // the ";".
      u"  TA = class\n    property A: Integer read FA write SetA;\n    property B : string read FB ;\n"
      u"    property C: TObject write SetC read FC;\n    property D;\n    property E read FE write SetE;\n"
      u"    property F: Byte read F1 read F2;\n    class property G: Cardinal read FG;\n"
      u"    property H: Word read FH; deprecated;\n    property I: Integer read FI; default;\n"
      u"    property J: Integer read FJ;\n      default;\n    property Index: Integer read FIndex;\n"
      u"    property K: _T1 read _F write _G;  // note\n    X: Integer;\n  end;",
      // Left to the token-by-token read: the other specifiers, array,
      // dotted, generic and indexed names, keywords as names, comments,
      // literals, "&" and non-ASCII names, a property that goes on.
      u"  TA = class\n    property A: Integer read FA default 0;\n    property B: Boolean read FB stored False;\n"
      u"    property C: Integer index 1 read GetC;\n    property D[I: Integer]: TObject read GetD; default;\n"
      u"    property E: System.TObject read FE;\n    property F: TList<Integer> read FF;\n"
      u"    property G: Integer read FRec.G;\n    property H: Integer read FArr[0];\n"
      u"    property I: Integer {c} read FI;\n    property &Type: Integer read FType;\n"
      u"    property T\u00e9: Integer read FT;\n    property J: Integer\n      read FJ;\n"
      u"    property K: Integer read FK nodefault;\n    property L: IA read FL implements IA;\n"
      u"    property M: Integer read FM write;\n    property N: Integer read 12;\n    X: Integer;\n  end;",
      // Errors and ends without ";": block keywords as names and types, a
      // missing ";" before the next member, the end of the class and of the
      // text.
      u"  TA = class\n    property begin: Integer read F;\n    X: Integer;\n  end;\n  TB = Integer;",
      u"  TA = class\n    property A: record read F;\n    X: Integer;\n  end;\n  TB = Integer;",
      u"  TA = class\n    property A: Integer read type;\n    X: Integer;\n  end;\n  TB = Integer;",
      u"  TA = class\n    property A: Integer read FA\n    procedure P;\n    property B: Integer read FB end;",
      u"  TA = class\n    property A: Integer := 1;\n    X: Integer;\n  end;\n  TB = Integer;",
      u"  TA = class\n    property A: Integer read FA",
  };
  for (const Char* section : sections) {
    SCOPED_TRACE(ToUtf8(section));
    ExpectSameTokenByToken(section);
  }
  // The readings as such.
  ParseTypes(sections[0]);
  EXPECT_EQ(ErrorCount(), 0) << ::testing::PrintToString(MessageLines());
  struct Case {
    const Char* name;
    const char* type;
    const char* read;
    const char* write;
    bool redeclaration;
  };
  const Case cases[] = {
      {u"A", "Integer", "FA", "SetA", false},
      {u"B", "string", "FB", "", false},
      {u"C", "TObject", "FC", "SetC", false},
      {u"D", "", "", "", true},
      {u"E", "", "FE", "SetE", true},
      {u"F", "Byte", "F2", "", false},
      {u"Index", "Integer", "FIndex", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.name));
    const auto* property = Find<TPropertyItem>(c.name, TCodeItems{ckProperty});
    ASSERT_NE(property, nullptr);
    EXPECT_EQ(ToUtf8(property->DataNameField()), c.type);
    EXPECT_EQ(ToUtf8(property->ReadSpec()), c.read);
    EXPECT_EQ(ToUtf8(property->WriteSpec()), c.write);
    EXPECT_EQ(property->HasPropertyDirective(prOverride), c.redeclaration);
    EXPECT_EQ(property->EndLine(), property->LineNr());
  }
  const auto* a = Find<TPropertyItem>(u"A", TCodeItems{ckProperty});
  EXPECT_EQ(a->EndPos(), static_cast<int>(String(u"    property A: Integer read FA write SetA;").size()));
  EXPECT_TRUE(Find<TPropertyItem>(u"G", TCodeItems{ckProperty})->HasPropertyDirective(prStatic));
  EXPECT_TRUE(Find<TPropertyItem>(u"I", TCodeItems{ckProperty})->HasPropertyDirective(prDefaultArray));
  EXPECT_TRUE(Find<TPropertyItem>(u"J", TCodeItems{ckProperty})->HasPropertyDirective(prDefaultArray));
  EXPECT_EQ(Find(u"H")->HintDirectivesField(), THintDirectives{hdDeprecated});
  EXPECT_EQ(ToUtf8(Find<TFieldItem>(u"X", TCodeItems{ckField})->DataNameField()), "Integer");
}

TEST_F(DelphiTypesTest, EventsReplaceProperties) {
  ParseTypes(
      u"TMyEvent = procedure(Sender: TObject) of object;\n"
      u"TA = class\n"
      u"  property OnA: TMyEvent read FA;\n"
      u"  property OnClick: TNotifyEvent read FB;\n"
      u"  property Handler: TMyEvent read FC;\n"
      u"  property OnX: TOther read FD;\n"
      u"  property Once: TOther read FE;\n"
      u"  property OnY: Integer read FF;\n"
      u"end;");
  struct Case {
    const char* name;
    TCodeItemKind kind;
  };
  const Case cases[] = {{"OnA", ckEvent}, {"OnClick", ckEvent}, {"Handler", ckEvent},
                        {"OnX", ckEvent}, {"Once", ckProperty}, {"OnY", ckProperty}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TCodeItem* item = Find(FromUtf8(c.name));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->Kind(), c.kind);
  }
  // The event keeps the property's fields and place.
  auto* ev = Find<TEventItem>(u"OnA");
  EXPECT_EQ(ev->ReadSpec(), u"FA");
  EXPECT_EQ(ev->LineNr(), 5);
  EXPECT_EQ(ev->GetIndex(), 0);
}

// ---- variant records and hint directives ---------------------------------------------------

TEST_F(DelphiTypesTest, VariantRecordPartKeepsItsText) {
  ParseTypes(
      u"TV = record\n"
      u"  Kind: Byte;\n"
      u"  case Tag: Integer of\n"
      u"    0: (A: Integer);\n"
      u"    1: (R: record X: Byte; end);\n"
      u"end;\n"
      u"TNext = Integer;");
  auto* v = Find<TClassItem>(u"TV");
  ASSERT_NE(v, nullptr);
  EXPECT_TRUE(v->HasVariantSection());
  TCodeItem::TCodeItemList list;
  v->GetItems(list, TCodeItems{ckVariantSection}, false);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list.front()->Name(), u"case Tag: Integer of 0: (A: Integer); 1: (R: record X: Byte; end);");
  EXPECT_EQ(list.front()->LineNr(), 5);
  EXPECT_EQ(list.front()->EndLine(), 7);
  EXPECT_EQ(v->EndLine(), 8);
  EXPECT_EQ(Find(u"TNext")->Parent(), &Model());
  EXPECT_EQ(ErrorCount(), 0) << ::testing::PrintToString(MessageLines());
}

TEST_F(DelphiTypesTest, HintDirectives) {
  struct Case {
    const char* member;
    TDelphiLanguageMode mode;
    THintDirectives hints;
    const char* text;
    bool bad;
  };
  const Case cases[] = {
      {"F: Integer deprecated;", dlmDelphi10_1Win32, {hdDeprecated}, "", false},
      {"F: Integer deprecated 'use G';", dlmD2009Win32, {hdDeprecated}, "'use G'", false},
      {"F: Integer deprecated 'use G';", dlmDelphi10Win32, {hdDeprecated}, "", true},
      {"F: Integer platform 'x';", dlmD2009Win32, {hdPlatform}, "", true},
      {"F: Integer library experimental platform;", dlmD2009Win32, {hdLibrary, hdExperimental, hdPlatform}, "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.member);
    ParseTypes(u"TA = class\n  " + FromUtf8(c.member) + u"\nend;", c.mode);
    auto* f = Find<TFieldItem>(u"F");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->HintDirectivesField(), c.hints);
    EXPECT_EQ(ToUtf8(f->DeprecatedText()), c.text);
    EXPECT_EQ(f->GetBadFormat(), c.bad);
  }
  // A class's hints follow its END.
  ParseTypes(u"TA = class end deprecated;\nTB = class end platform;");
  EXPECT_EQ(Find(u"TA")->HintDirectivesField(), THintDirectives{hdDeprecated});
  EXPECT_EQ(Find(u"TB")->HintDirectivesField(), THintDirectives{hdPlatform});
}

// ---- uses clauses ----------------------------------------------------------------------------------

TEST_F(DelphiTypesTest, UsesClauses) {
  Parse(
      u"unit U;\ninterface\n"
      u"uses\n"
      u"  System.SysUtils, Classes in 'src\\Classes.pas',\n"
      u"  Foo.Bar as FB;\n"
      u"implementation\n"
      u"uses Windows;\n"
      u"end.");
  TCodeItem::TCodeItemList list;
  Model().GetItems(list, TCodeItems{ckUses}, false);
  ASSERT_EQ(list.size(), 2u);
  auto* intf = dynamic_cast<TUsesClause*>(list[0]);
  EXPECT_EQ(intf->GetUnitCount(), 3);
  EXPECT_EQ(intf->GetUnit(0), u"System.SysUtils");
  EXPECT_EQ(intf->GetUnit(1), u"Classes");
  EXPECT_EQ(intf->GetUnitPath(1), u"src\\Classes.pas");
  EXPECT_EQ(intf->GetUnit(2), u"Foo.Bar");
  EXPECT_EQ(intf->UsesList(), u"System.SysUtils, Classes in 'src\\Classes.pas', Foo.Bar as FB");
  EXPECT_EQ(intf->Visibility(), scPublic);
  EXPECT_EQ(intf->LineNr(), 2);
  EXPECT_EQ(intf->EndLine(), 4);
  EXPECT_EQ(intf->EndPos(), 16);
  EXPECT_FALSE(intf->HasDirective());
  auto* impl = dynamic_cast<TUsesClause*>(list[1]);
  EXPECT_EQ(impl->GetUnit(0), u"Windows");
  EXPECT_FALSE(impl->GetIsPublic());
  EXPECT_TRUE(MessageLines().empty()) << ::testing::PrintToString(MessageLines());

  // Errors mark the clause; it keeps the units read so far.
  Parse(u"unit U;\ninterface\nuses A, B in 'x, C;\ntype TA = Integer;\nimplementation\nend.");
  list.clear();
  Model().GetItems(list, TCodeItems{ckUses}, false);
  ASSERT_EQ(list.size(), 1u);
  auto* bad = dynamic_cast<TUsesClause*>(list[0]);
  EXPECT_TRUE(bad->GetBadFormat());
  EXPECT_EQ(bad->GetUnitCount(), 2);
  EXPECT_EQ(bad->GetUnitPath(1), u"");
  EXPECT_NE(Find(u"TA"), nullptr);

  Parse(u"unit U;\ninterface\nuses A, 3;\nimplementation\nend.");
  EXPECT_EQ(MessageLines(), std::vector<std::string>{"0 3:9 Unexpected token \"3\" in line 3 col 9"});
}

// ---- options and registration ------------------------------------------------------------------

TEST_F(DelphiTypesTest, OptionsAndRegistration) {
  TModuleExplorerRegistry& registry = *ModuleExplorerRegistry();
  auto* options = dynamic_cast<TDelphiExplorerOptions*>(&registry.Options(TSourceLanguageKind::lanPascal));
  ASSERT_NE(options, nullptr);
  EXPECT_EQ(options->FileExtensions(), u"pas;dpr;dpk;inc");
  EXPECT_TRUE(options->FixEvents());
  EXPECT_EQ(options->Language(), TSourceLanguageKind::lanPascal);
  EXPECT_EQ(registry.LanguageOfFile(u"/src/Main.DPR"), TSourceLanguageKind::lanPascal);
  EXPECT_NE(dynamic_cast<TDelphiModuleExplorer*>(registry.CreateExplorerForFile(u"a.pas").get()), nullptr);

  // The language views.
  options->SetLanguageMode(dlmDelphi7Win32);
  EXPECT_EQ(DelphiLanguageMode(), dlmDelphi7Win32);
  EXPECT_FALSE(options->DelphiDotNetSyntax());
  options->SetDelphiDotNetSyntax(true);
  EXPECT_EQ(DelphiLanguageMode(), dlmDelphiDotNet2);
  options->SetDelphiDotNetSyntax(false);
  EXPECT_EQ(DelphiLanguageMode(), kDefaultDelphiLanguageMode);

  // Published properties.
  std::vector<String> names;
  for (const TPropInfo& p : options->PublishedClassInfo().Properties()) names.push_back(p.name);
  for (const char* name : {"CommentAssociationMode", "DelphiDotNetSyntax", "FixEvents", "LanguageMode"}) {
    EXPECT_NE(std::find(names.begin(), names.end(), FromUtf8(name)), names.end()) << name;
  }

  // FixEvents off: only known types make events.
  options->SetFixEvents(false);
  ParseTypes(u"TA = class\n  property OnX: TOther read FD;\n  property OnY: TNotifyEvent read FE;\nend;");
  EXPECT_EQ(Find(u"OnX")->Kind(), ckProperty);
  EXPECT_EQ(Find(u"OnY")->Kind(), ckEvent);

  UnregisterDelphiExplorer();
  EXPECT_EQ(registry.ExplorerClass(TSourceLanguageKind::lanPascal), nullptr);
  RegisterDelphiExplorer();
}

// ---- compiler directives in headers -----------------------------------------------------------------

// A header that holds a compiler directive is one reading of several: the
// item is marked and refuses to have its header rewritten from the model;
// an item whose directives stand outside its header (before it, in a body)
// is not marked. Each case is one member of a class; the first directive of
// its text is the one in question.
TEST_F(DelphiTypesTest, DirectivesInsideAHeaderMarkTheItem) {
  struct Case {
    const char* member;
    const char* name;
    bool marked;
  };
  const Case cases[] = {
      {"function Count: Integer;{$IFDEF USE_INLINE}inline;{$ENDIF}", "Count", true},
      {"procedure Call(A: Integer); {$IFNDEF WINDOWS}cdecl{$ELSE}stdcall{$ENDIF};", "Call", true},
      {"procedure P(A: Integer{$IFDEF WIDE}; B: WideString{$ENDIF});", "P", true},
      {"F: {$IFDEF BIG}Int64{$ELSE}Integer{$ENDIF};", "F", true},
      {"property Size: Integer read FSize {$IFDEF RW}write FSize{$ENDIF};", "Size", true},
      {"procedure Plain; {$IFDEF NEXT}", "Plain", false},
      {"{$IFDEF DEBUG} procedure Debug; {$ENDIF}", "Debug", false},
      {"property Plain: Integer read FPlain;", "Plain", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.member);
    ParseTypes(u"TA = class\n  " + FromUtf8(c.member) + u"\n  G: Byte;\nend;");
    const TCodeItem* item = Find(FromUtf8(c.name));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->HeaderHasDirective(), c.marked);
    if (c.marked) {
      try {
        item->CheckCanRewriteHeader();
        ADD_FAILURE() << "the header was not refused";
      } catch (const EQoToolsException& e) {
        EXPECT_EQ(e.Message(), Format(kHeaderHoldsDirectives, {item->Name()}));
      }
    } else {
      EXPECT_NO_THROW(item->CheckCanRewriteHeader());
    }
    // The member after it never is.
    const TCodeItem* next = Find(u"G");
    ASSERT_NE(next, nullptr);
    EXPECT_FALSE(next->HeaderHasDirective());
  }
}

// The mark of a local declaration, read on demand with the routine's body.
TEST_F(DelphiTypesTest, DirectivesInLocalDeclarationsMarkThem) {
  const String text =
      u"unit U;\ninterface\nimplementation\nprocedure P;\nvar\n  A: {$IFDEF X}Byte{$ELSE}Word{$ENDIF};\n"
      u"  B: Integer;\nbegin\nend;\nend.\n";
  Parse(text);
  auto* routine = Find<TProcItem>(u"P");
  ASSERT_NE(routine, nullptr);
  TStringList lines;
  lines.SetText(text);
  explorer_->ExploreRoutineBody(routine, &lines);
  const TCodeItem* a = nullptr;
  const TCodeItem* b = nullptr;
  for (int i = 0; i < routine->GetChildCount(); ++i) {
    const TCodeItem* child = routine->GetChild(i);
    if (child->Name() == u"A") a = child;
    if (child->Name() == u"B") b = child;
  }
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_TRUE(a->HeaderHasDirective());
  EXPECT_FALSE(b->HeaderHasDirective());
}

// Many items and many directives in one unit, nested routines among them:
// exactly the items whose header holds a directive are marked (names
// starting with M), whatever lies between them (runs of directives outside
// any header) and however deep they stand.
TEST_F(DelphiTypesTest, DirectivesMarkExactlyTheHeadersThatHoldThem) {
  Parse(
      u"unit U;\ninterface\ntype\n"
      u"  MA = class {$IFDEF X}(TObject){$ENDIF}\n"
      u"    procedure MP1; {$IFDEF X}overload;{$ENDIF}\n"
      u"    procedure NP2;\n"
      u"  end;\n"
      u"{$DEFINE A}{$DEFINE B}{$DEFINE C}\n{$DEFINE D}{$DEFINE E}{$DEFINE F}\n"
      u"  NB = class\n"
      u"    procedure NQ1;\n"
      u"    procedure MQ2(A: Integer{$IFDEF X}; B: Integer{$ENDIF});\n"
      u"    {$DEFINE G}\n"
      u"    procedure NQ3;\n"
      u"  end;\n"
      u"procedure MR1(A: {$IFDEF X}Byte{$ELSE}Word{$ENDIF});\n"
      u"procedure NR2;\n"
      u"implementation\n"
      u"{$DEFINE H}{$DEFINE I}{$DEFINE J}{$DEFINE K}{$DEFINE L}\n"
      u"procedure MR1(A: {$IFDEF X}Byte{$ELSE}Word{$ENDIF});\n"
      u"  procedure MInner1; {$IFDEF X}inline;{$ENDIF}\n"
      u"  begin end;\n"
      u"  {$DEFINE M}\n"
      u"  procedure NInner2;\n"
      u"    procedure MDeep({$IFDEF X}A{$ELSE}B{$ENDIF}: Integer);\n"
      u"    begin end;\n"
      u"  begin end;\n"
      u"begin end;\n"
      u"procedure NR2;\n"
      u"begin end;\n"
      u"end.\n");
  int marked = 0;
  int unmarked = 0;
  std::vector<const TCodeItem*> pending{&Model()};
  while (!pending.empty()) {
    const TCodeItem* item = pending.back();
    pending.pop_back();
    for (int i = 0; i < item->GetChildCount(); ++i) pending.push_back(item->GetChild(i));
    const String& name = String(item->Name());
    if (name.size() < 2 || (name[0] != u'M' && name[0] != u'N') || name[1] < u'A' || name[1] > u'Z') continue;
    EXPECT_EQ(item->HeaderHasDirective(), name[0] == u'M') << ToUtf8(name) << " at line " << item->LineNr();
    (name[0] == u'M' ? marked : unmarked) += 1;
  }
  EXPECT_EQ(marked, 7);
  EXPECT_EQ(unmarked, 7);
}

// ---- conditional headings --------------------------------------------------------------------------

// No child lies outside its parent's lines (stubs are not placed).
void ExpectChildrenInsideParents(const TCodeItem& item) {
  for (int i = 0; i < item.GetChildCount(); ++i) {
    const TCodeItem& child = *item.GetChild(i);
    if (child.LineNr() >= 0 && child.Kind() != ckModuleSection && item.LineNr() >= 0) {
      EXPECT_GE(child.LineNr(), item.LineNr()) << ToUtf8(child.Name()) << " in " << ToUtf8(item.Name());
      EXPECT_LE(child.GetLastLine(), item.GetLastLine()) << ToUtf8(child.Name()) << " in " << ToUtf8(item.Name());
    }
    ExpectChildrenInsideParents(child);
  }
}

// A class or routine heading in each branch of a conditional: the copy the
// first branch leaves open is broken (marked, ended before the next
// heading), the next copy takes the members and the body, implementations
// link to the copy that declares them, and a branch without a second heading
// leaves the body with the first.
TEST_F(DelphiTypesTest, ConditionalHeadingsEndTheBrokenCopyBeforeTheNextOne) {
  Parse(FromUtf8(test::ReadBytes(test::ParserFixtureBase("conditional-headings") + ".pas")));
  ExpectChildrenInsideParents(Model());
  for (int i = 0; i < Messages().GetMsgCount(); ++i) {
    EXPECT_EQ(Messages().GetMessage(i)->Text.find(u"declaration not found"), String::npos)
        << ToUtf8(Messages().GetMessage(i)->Text);
  }
  std::vector<const TCodeItem*> foos;
  std::vector<const TCodeItem*> helpers;
  const TCodeItem* plain = nullptr;
  for (int i = 0; i < Model().GetChildCount(); ++i) {
    const TCodeItem* child = Model().GetChild(i);
    if (child->Name() == u"TFoo") foos.push_back(child);
    if (child->Name() == u"Helper") helpers.push_back(child);
    if (child->Name() == u"Plain" && child->LineNr() > Model().ImplLineNr()) plain = child;
    if (const auto* impl = dynamic_cast<const TMethodImplItem*>(child)) {
      ASSERT_NE(impl->DeclRef(), nullptr) << ToUtf8(impl->Name());
      EXPECT_FALSE(static_cast<const TMethodItem*>(impl->DeclRef())->Stub()) << ToUtf8(impl->Name());
    }
  }
  ASSERT_EQ(foos.size(), 2u);
  EXPECT_TRUE(foos[0]->GetBadFormat());
  EXPECT_EQ(foos[0]->GetChildCount(), 0);
  EXPECT_LT(foos[0]->GetLastLine(), foos[1]->LineNr());
  EXPECT_FALSE(foos[1]->GetBadFormat());
  EXPECT_TRUE(foos[0]->HeaderHasDirective());
  EXPECT_TRUE(foos[1]->HeaderHasDirective());
  ASSERT_EQ(helpers.size(), 2u);
  EXPECT_TRUE(helpers[0]->GetBadFormat());
  EXPECT_EQ(helpers[1]->GetChildCount(), 1);  // Nested
  EXPECT_GT(static_cast<const TProcItem*>(helpers[1])->BeginPos(), 0);
  ASSERT_NE(plain, nullptr);
  EXPECT_FALSE(plain->GetBadFormat());
  EXPECT_GT(static_cast<const TProcItem*>(plain)->BeginPos(), 0);
}

// A routine whose heading no body follows (a directive the dialect does not
// know stands after it) keeps no nested routines: the headings after it are
// its parent's.
TEST_F(DelphiTypesTest, RoutinesWithoutABodyNestNothing) {
  Parse(
      u"unit U;\ninterface\nimplementation\n"
      u"function Examine(L: LongInt): LongBool; syscall Base 102;\n"
      u"function Lock(N: PChar): LongInt; syscall Base 84;\n"
      u"procedure Done;\nbegin\nend;\nend.\n");
  ExpectChildrenInsideParents(Model());
  for (const char16_t* name : {u"Examine", u"Lock", u"Done"}) {
    const TCodeItem* item = Find(name);
    ASSERT_NE(item, nullptr) << ToUtf8(name);
    EXPECT_EQ(item->Parent(), &Model()) << ToUtf8(name);
  }
}

// ---- Free Pascal syntax in class bodies ----------------------------------------------------------------

// Syntax the dialect does not know ends its member at the next ";": the items
// its tokens made are marked and no other item comes of them; the members
// after it stand as written. A hint directive after a member's ";" is the
// member's, a field of a hint word's name stays a field.
TEST_F(DelphiTypesTest, FreePascalSyntaxEndsItsMemberAndMarksIt) {
  Parse(FromUtf8(test::ReadBytes(test::ParserFixtureBase("fpc-syntax") + ".pas")));
  ExpectChildrenInsideParents(Model());
  const TCodeItem* foo = Find(u"TFoo");
  ASSERT_NE(foo, nullptr);
  std::vector<std::string> members;
  for (int i = 0; i < foo->GetChildCount(); ++i) {
    const TCodeItem* child = foo->GetChild(i);
    if (child->Kind() == ckVisibility) continue;
    members.push_back(ToUtf8(child->Name()) + (child->GetBadFormat() ? " bad" : ""));
  }
  EXPECT_EQ(members, (std::vector<std::string>{"FList", "FX, FY", "Find<T> bad", "Swap<T> bad", "Items bad", "List bad",
                                               "X", "Y", "Z", "W", "V", "U", "Platform", "Last"}));
  struct HintCase {
    const char16_t* name;
    THintDirectives hints;
  };
  for (const HintCase& c :
       {HintCase{u"X", {hdDeprecated}}, HintCase{u"Y", {hdUnimplemented}}, HintCase{u"Z", {hdPlatform}},
        HintCase{u"W", {hdExperimental}}, HintCase{u"V", {hdDeprecated, hdLibrary}}, HintCase{u"U", {}}}) {
    const TCodeItem* property = Find(c.name, TCodeItems{ckProperty});
    ASSERT_NE(property, nullptr) << ToUtf8(c.name);
    EXPECT_EQ(property->HintDirectivesField(), c.hints) << ToUtf8(c.name);
    // The directives are part of its header.
    EXPECT_EQ(property->HeaderEndLine(), property->LineNr()) << ToUtf8(c.name);
  }
  EXPECT_EQ(Find(u"V", TCodeItems{ckProperty})->DeprecatedText(), u"'use W'");
  // The generic methods are linked to their implementations.
  for (int i = 0; i < Model().GetChildCount(); ++i) {
    if (const auto* impl = dynamic_cast<const TMethodImplItem*>(Model().GetChild(i))) {
      ASSERT_NE(impl->DeclRef(), nullptr) << ToUtf8(impl->Name());
      EXPECT_FALSE(static_cast<const TMethodItem*>(impl->DeclRef())->Stub()) << ToUtf8(impl->Name());
    }
  }
  // The external class is marked; the variant part holds the rest of the
  // record.
  EXPECT_TRUE(Find(u"JLObject")->GetBadFormat());
  const TCodeItem* rec = Find(u"TRec");
  ASSERT_NE(rec, nullptr);
  ASSERT_EQ(rec->GetChildCount(), 1);
  EXPECT_TRUE(rec->GetChild(0)->GetBadFormat());
}

// ---- golden models ---------------------------------------------------------------------------------

using test::GoldenCase;

class TypesGoldenTest : public DelphiTypesTest, public ::testing::WithParamInterface<GoldenCase> {};

// The dump of each fixture equals its golden file. QOR_UPDATE_GOLDEN=1
// rewrites the golden files instead.
TEST_P(TypesGoldenTest, DumpMatchesGoldenFile) {
  const std::string base = test::ParserFixtureBase(GetParam().name);
  Parse(FromUtf8(test::ReadBytes(base + ".pas")), GetParam().mode);
  test::ExpectGoldenFile(base, ToUtf8(DumpModel(Model(), &Messages())));
}

INSTANTIATE_TEST_SUITE_P(Fixtures, TypesGoldenTest,
                         ::testing::Values(GoldenCase{"types-classes", dlmDelphi10_1Win32},
                                           GoldenCase{"types-records", dlmD2009Win32},
                                           GoldenCase{"types-recovery", dlmDelphi10_1Win32},
                                           GoldenCase{"framework-regions", dlmDelphi10_1Win32},
                                           GoldenCase{"headers-directives", dlmDelphi10_1Win32},
                                           GoldenCase{"conditional-headings", dlmDelphi10_1Win32},
                                           GoldenCase{"fpc-syntax", dlmDelphi10_1Win32}),
                         test::GoldenCaseName);

}  // namespace
}  // namespace qor
