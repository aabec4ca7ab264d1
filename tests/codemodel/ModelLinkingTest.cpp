#include "codemodel/pascal/ModelLinking.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "codemodel/language/SourceLanguage.h"
#include "codemodel/model/items/ClassItems.h"
#include "codemodel/model/items/MemberItems.h"
#include "codemodel/parse/ModuleExplorer.h"
#include "platform/rtl/system/SysUtils.h"

namespace qor {
namespace {

// Hand-built models: items are placed at the lines the tests give (0-based),
// each at column 3.
class ModelLinkingTest : public ::testing::Test {
 protected:
  void SetUp() override { InitSourceLanguages(); }

  TClassItem* AddClass(TCodeItem* parent, const String& name, TClassKind kind = clClass, int arity = 0) {
    auto* cls = parent->Add<TClassItem>();
    cls->SetClassKind(kind);
    cls->SetName(name);
    if (arity > 0) cls->SetGenericName(name, arity);
    Place(*cls, next_++);
    return cls;
  }
  TMethodItem* AddMethod(TClassItem* cls, const String& name, const String& params, bool overload = false) {
    auto* method = cls->Add<TMethodItem>();
    method->SetName(name);
    method->SetParameters(params);
    method->SetOverload(overload);
    Place(*method, next_++);
    return method;
  }
  TMethodImplItem* AddImpl(const String& baseClass, const String& refBaseClass, const String& name,
                           const String& params, int line) {
    auto* impl = model_.Add<TMethodImplItem>();
    impl->SetBaseClass(baseClass);
    impl->SetRefBaseClass(refBaseClass);
    impl->SetName(name);
    impl->SetParameters(params);
    Place(*impl, line);
    return impl;
  }
  TProcData* AddProc(const String& name, const String& params, int line, TMethodDirectives directives = {}) {
    auto* proc = model_.Add<TProcData>();
    proc->SetName(name);
    proc->SetParameters(params);
    proc->SetDirectives(directives);
    Place(*proc, line);
    return proc;
  }
  static void Place(TCodeItem& item, int line) {
    item.SetLineNr(line);
    item.SetItemStartPos(3);
  }

  // Overloads of TFoo.Run in model: a declaration for each text of declared
  // and an implementation for each of implemented (the one at lowerCaseAt
  // named "run"), placed one after another.
  struct TRunOverloads {
    TClassItem* cls = nullptr;
    std::vector<TMethodItem*> decls;
    std::vector<TMethodImplItem*> impls;
  };
  static TRunOverloads AddRunOverloads(TModuleItem& model, const std::vector<String>& declared,
                                       const std::vector<String>& implemented, size_t lowerCaseAt = SIZE_MAX) {
    TRunOverloads run;
    run.cls = model.Add<TClassItem>();
    run.cls->SetName(u"TFoo");
    for (const String& params : declared) {
      run.decls.push_back(run.cls->Add<TMethodItem>());
      run.decls.back()->SetName(u"Run");
      run.decls.back()->SetParameters(params);
      run.decls.back()->SetOverload(true);
    }
    for (const String& params : implemented) {
      auto* impl = model.Add<TMethodImplItem>();
      impl->SetBaseClass(u"TFoo");
      impl->SetRefBaseClass(u"TFoo");
      impl->SetName(run.impls.size() == lowerCaseAt ? u"run" : u"Run");
      impl->SetParameters(params);
      run.impls.push_back(impl);
      Place(*impl, 8 + 2 * static_cast<int>(run.impls.size()));
    }
    return run;
  }

  std::vector<String> MessageTexts() const {
    std::vector<String> texts;
    for (int i = 0; i < messages_.GetMsgCount(); ++i) texts.push_back(messages_.GetMessage(i)->Text);
    return texts;
  }

  void LinkMethods(TDelphiLanguageMode mode = dlmDelphi10_1Win32) {
    LinkMethodImplementations(model_, mode, messages_);
  }

  TModuleItem model_;
  TMessagesItem messages_;
  int next_ = 1;
};

TEST_F(ModelLinkingTest, OverloadsLinkToTheirOwnDeclarations) {
  TClassItem* cls = AddClass(&model_, u"TFoo");
  TMethodItem* byInt = AddMethod(cls, u"Load", u"A: Integer", true);
  TMethodItem* byStr = AddMethod(cls, u"load", u"const S: string", true);
  TMethodItem* byTwo = AddMethod(cls, u"Load", u"A, B: Integer", true);
  // Written in another order than declared, one name in other case.
  TMethodImplItem* implStr = AddImpl(u"TFoo", u"TFoo", u"Load", u"const s: String", 20);
  TMethodImplItem* implTwo = AddImpl(u"TFoo", u"TFoo", u"LOAD", u"A: Integer; B: Integer", 25);
  TMethodImplItem* implInt = AddImpl(u"TFoo", u"tfoo", u"Load", u"a: integer", 30);
  LinkMethods();
  EXPECT_EQ(implInt->DeclRef(), byInt);
  EXPECT_EQ(implStr->DeclRef(), byStr);
  EXPECT_EQ(implTwo->DeclRef(), byTwo);
  EXPECT_EQ(byInt->ImplRef(), implInt);
  EXPECT_EQ(byStr->ImplRef(), implStr);
  EXPECT_EQ(byTwo->ImplRef(), implTwo);
  EXPECT_TRUE(MessageTexts().empty());
  EXPECT_EQ(cls->GetChildCount(), 3);
}

// Implementations in any order of the declarations (the order they mostly
// follow, reversed, shuffled), with overloads, names in other case and names
// of one length: each links to its own declaration, and the one without
// declaration gets a stub method and the one warning.
TEST_F(ModelLinkingTest, MethodsLinkWhateverTheOrderOfTheImplementations) {
  struct Routine {
    const Char* name;
    const Char* params;
  };
  const Routine declared[] = {
      {u"Alpha", u""}, {u"Beta", u"A: Integer"}, {u"Beta", u"S: string"}, {u"Gamma", u""}, {u"Delta", u""}};
  // Implementation i belongs to declaration i; the last to none.
  const Routine implemented[] = {{u"alpha", u""}, {u"Beta", u"a: integer"}, {u"BETA", u"s: string"},
                                 {u"Gamma", u""}, {u"DELTA", u""},          {u"Extra", u""}};
  const std::vector<size_t> orders[] = {
      {0, 1, 2, 3, 4, 5}, {5, 4, 3, 2, 1, 0}, {2, 1, 0, 4, 3, 5}, {3, 0, 4, 1, 5, 2}, {0, 3, 1, 4, 2, 5}};
  for (const std::vector<size_t>& order : orders) {
    TModuleItem model;
    TMessagesItem messages;
    auto* cls = model.Add<TClassItem>();
    cls->SetName(u"TFoo");
    std::vector<TMethodItem*> decls;
    for (const Routine& routine : declared) {
      auto* method = cls->Add<TMethodItem>();
      method->SetName(routine.name);
      method->SetParameters(routine.params);
      method->SetOverload(String(routine.name) == u"Beta");
      decls.push_back(method);
    }
    std::vector<TMethodImplItem*> impls(std::size(implemented));
    for (size_t i : order) {
      impls[i] = model.Add<TMethodImplItem>();
      impls[i]->SetBaseClass(u"TFoo");
      impls[i]->SetRefBaseClass(u"TFoo");
      impls[i]->SetName(implemented[i].name);
      impls[i]->SetParameters(implemented[i].params);
    }
    LinkMethodImplementations(model, dlmDelphi10_1Win32, messages);
    const std::string where = "order starting " + std::to_string(order[0]) + std::to_string(order[1]);
    for (size_t i = 0; i < decls.size(); ++i) {
      EXPECT_EQ(impls[i]->DeclRef(), decls[i]) << where << " impl " << i;
      EXPECT_EQ(decls[i]->ImplRef(), impls[i]) << where << " decl " << i;
    }
    // The stub method, after the declared ones.
    ASSERT_EQ(cls->GetChildCount(), static_cast<int>(decls.size()) + 1) << where;
    EXPECT_EQ(impls.back()->DeclRef(), cls->GetChild(cls->GetChildCount() - 1)) << where;
    EXPECT_EQ(messages.GetMsgCount(), 1) << where;
  }
}

// Procedures likewise: declarations before the implementation line and a
// forward one after it, their implementations in any order; one without
// declaration stays alone, without warning.
TEST_F(ModelLinkingTest, ProceduresLinkWhateverTheOrderOfTheImplementations) {
  const Char* const declared[] = {u"Alpha", u"Gamma", u"Delta", u"Beta"};
  // Implementation i belongs to declaration i (the forward one last), the
  // last to none.
  const Char* const implemented[] = {u"ALPHA", u"gamma", u"Delta", u"beta", u"Omega", u"Stray"};
  const std::vector<size_t> orders[] = {{0, 1, 2, 3, 4, 5}, {5, 4, 3, 2, 1, 0}, {1, 0, 3, 2, 5, 4}, {2, 0, 4, 1, 5, 3}};
  for (const std::vector<size_t>& order : orders) {
    TModuleItem model;
    TMessagesItem messages;
    model.SetImplLineNr(20);
    const auto add = [&model](const Char* name, int line, TMethodDirectives directives) {
      auto* proc = model.Add<TProcData>();
      proc->SetName(name);
      proc->SetDirectives(directives);
      proc->SetLineNr(line);
      return proc;
    };
    std::vector<TProcData*> decls;
    for (size_t i = 0; i < std::size(declared); ++i) decls.push_back(add(declared[i], static_cast<int>(i) + 2, {}));
    decls.push_back(add(u"Omega", 21, {pdForward}));
    std::vector<TProcData*> impls(std::size(implemented));
    int line = 22;
    for (size_t i : order) impls[i] = add(implemented[i], line++, {});
    LinkProcedures(model, messages);
    const std::string where = "order starting " + std::to_string(order[0]) + std::to_string(order[1]);
    for (size_t i = 0; i < decls.size(); ++i) {
      EXPECT_EQ(impls[i]->DeclRef(), decls[i]) << where << " impl " << i;
      EXPECT_EQ(decls[i]->ImplRef(), impls[i]) << where << " decl " << i;
    }
    EXPECT_EQ(impls.back()->DeclRef(), nullptr) << where;
    EXPECT_EQ(messages.GetMsgCount(), 0) << where;
  }
}

// Names meet by their NameKey whatever their length (short ones, ones of
// up to 16 characters, long ones that share their first and last eight
// characters and differ in between) and their case, non-ASCII letters too:
// each implementation links to the declaration of its name, in the order
// given and reversed, as a method and as a procedure.
TEST_F(ModelLinkingTest, RoutinesMeetByNameWhateverItsLengthAndCase) {
  struct Case {
    const Char* declared;
    const Char* implemented;
    bool same;
  };
  const Case cases[] = {
      {u"Go", u"GO", true},
      {u"Do", u"Du", false},
      {u"Save", u"sAVE", true},
      {u"LoadAll", u"loadall", true},
      {u"LoadOne", u"LoadOnf", false},
      {u"ReadFirstOfItem", u"readfirstofitem", true},
      {u"GetValueX1ByHandle", u"getvaluex1byhandle", true},
      {u"GetValueY2ByHandle", u"GETVALUEY2BYHANDLE", true},
      {u"GetValueZ3ByHandle", u"GetValueZ4ByHandle", false},
      {u"\u00C4nderungSpeichern", u"\u00E4nderungspeichern", true},
      {u"\u00C4nderungLaden", u"\u00D6nderungLaden", false},
      {u"Gr\u00F6\u00DFeSetzenUndMerken", u"GR\u00D6\u00DFESETZENUNDMERKEN", true},
  };
  for (const bool reversed : {false, true}) {
    TModuleItem model;
    TMessagesItem messages;
    model.SetImplLineNr(100);
    auto* cls = model.Add<TClassItem>();
    cls->SetName(u"TFoo");
    std::vector<TMethodItem*> methods;
    std::vector<TProcData*> procs;
    for (const Case& c : cases) {
      methods.push_back(cls->Add<TMethodItem>());
      methods.back()->SetName(c.declared);
      procs.push_back(model.Add<TProcData>());
      procs.back()->SetName(c.declared);
      procs.back()->SetLineNr(static_cast<int>(procs.size()));
    }
    std::vector<TMethodImplItem*> impls(std::size(cases));
    std::vector<TProcData*> procImpls(std::size(cases));
    for (size_t k = 0; k < std::size(cases); ++k) {
      const size_t i = reversed ? std::size(cases) - 1 - k : k;
      impls[i] = model.Add<TMethodImplItem>();
      impls[i]->SetBaseClass(u"TFoo");
      impls[i]->SetRefBaseClass(u"TFoo");
      impls[i]->SetName(cases[i].implemented);
      procImpls[i] = model.Add<TProcData>();
      procImpls[i]->SetName(cases[i].implemented);
      procImpls[i]->SetLineNr(200 + static_cast<int>(k));
    }
    RunPascalLinkingPasses(model, messages, {}, false, dlmDelphi10_1Win32);
    for (size_t i = 0; i < std::size(cases); ++i) {
      const std::string where = ToUtf8(cases[i].implemented) + (reversed ? " reversed" : "");
      if (cases[i].same) {
        EXPECT_EQ(impls[i]->DeclRef(), methods[i]) << where;
        EXPECT_EQ(procImpls[i]->DeclRef(), procs[i]) << where;
      } else {
        ASSERT_NE(impls[i]->DeclRef(), nullptr) << where;
        EXPECT_TRUE(static_cast<TMethodItem*>(impls[i]->DeclRef())->Stub()) << where;
        EXPECT_EQ(methods[i]->ImplRef(), nullptr) << where;
        EXPECT_EQ(procImpls[i]->DeclRef(), nullptr) << where;
        EXPECT_EQ(procs[i]->ImplRef(), nullptr) << where;
      }
    }
  }
}

// Both branches of a conditional declare the class: each implementation links
// to the copy that declares it, the links stay two-way, and a stub for an
// implementation neither declares goes to the first copy that is not
// bad-format (a broken copy, the heading of one branch, is).
TEST_F(ModelLinkingTest, ImplementationsLinkToTheCopyThatDeclaresThem) {
  TClassItem* broken = AddClass(&model_, u"TA");
  broken->SetBadFormat(true);
  TClassItem* first = AddClass(&model_, u"TA");
  TMethodItem* firstP = AddMethod(first, u"P", u"");
  TClassItem* second = AddClass(&model_, u"TA");
  TMethodItem* secondR = AddMethod(second, u"R", u"A: Integer");
  TMethodImplItem* implP = AddImpl(u"TA", u"TA", u"P", u"", 20);
  TMethodImplItem* implQ = AddImpl(u"TA", u"TA", u"Q", u"", 24);
  TMethodImplItem* implR = AddImpl(u"TA", u"TA", u"R", u"A: Integer", 28);
  LinkMethods();
  EXPECT_EQ(implP->DeclRef(), firstP);
  EXPECT_EQ(firstP->ImplRef(), implP);
  EXPECT_EQ(implR->DeclRef(), secondR);
  EXPECT_EQ(secondR->ImplRef(), implR);
  // Q has no declaration: one stub method, in the first sound copy only.
  ASSERT_NE(implQ->DeclRef(), nullptr);
  EXPECT_EQ(implQ->DeclRef()->Parent(), first);
  EXPECT_EQ(static_cast<TProcItem*>(implQ->DeclRef())->ImplRef(), implQ);
  EXPECT_EQ(broken->GetChildCount(), 0);
  EXPECT_EQ(second->GetChildCount(), 1);
  EXPECT_EQ(MessageTexts(), std::vector<String>{u"TA.Q declaration not found in line 25 col 3"});
}

TEST_F(ModelLinkingTest, LeftOverPairWithDifferentParametersIsLinkedWithAWarning) {
  TClassItem* cls = AddClass(&model_, u"TFoo");
  TMethodItem* same = AddMethod(cls, u"Run", u"A: Integer", true);
  TMethodItem* changed = AddMethod(cls, u"Run", u"A: string", true);
  TMethodImplItem* implSame = AddImpl(u"TFoo", u"TFoo", u"Run", u"A: Integer", 20);
  TMethodImplItem* implChanged = AddImpl(u"TFoo", u"TFoo", u"Run", u"A: Double", 24);
  LinkMethods();
  EXPECT_EQ(implSame->DeclRef(), same);
  EXPECT_EQ(implChanged->DeclRef(), changed);
  EXPECT_EQ(changed->ImplRef(), implChanged);
  EXPECT_EQ(MessageTexts(),
            (std::vector<String>{u"Associated method implementation with different parameter list in line 25 col 3"}));
  EXPECT_EQ(messages_.GetMessage(0)->Severity, TMessageSeverity::Warning);
  EXPECT_EQ(messages_.GetMessage(0)->Line, 25);
  EXPECT_EQ(messages_.GetMessage(0)->Column, 3);
}

TEST_F(ModelLinkingTest, UnknownClassGivesOneStubClassAndOneWarningPerClass) {
  AddClass(&model_, u"TKnown");
  TMethodImplItem* a = AddImpl(u"TMissing", u"TMissing", u"A", u"", 10);
  TMethodImplItem* b = AddImpl(u"TMissing", u"TMissing", u"B", u"X: Integer", 14);
  TMethodImplItem* a2 = AddImpl(u"TMissing", u"tmissing", u"A", u"", 18);
  TMethodImplItem* other = AddImpl(u"TOther<T>", u"TOther<>", u"C", u"", 22);
  const int before = model_.GetChildCount();
  LinkMethods();
  ASSERT_EQ(model_.GetChildCount(), before + 2);
  auto* stub = dynamic_cast<TClassItem*>(model_.GetChild(before));
  auto* stubOther = dynamic_cast<TClassItem*>(model_.GetChild(before + 1));
  ASSERT_NE(stub, nullptr);
  ASSERT_NE(stubOther, nullptr);
  EXPECT_EQ(stub->Name(), u"TMissing");
  EXPECT_TRUE(stub->Stub());
  EXPECT_TRUE(stub->GetBadFormat());
  EXPECT_EQ(stub->LineNr(), -1);
  EXPECT_EQ(stubOther->Name(), u"TOther<T>");
  EXPECT_EQ(stubOther->GetGenericName(), u"TOther<>");
  EXPECT_EQ(MessageTexts(), (std::vector<String>{u"Class TMissing interface not found in line 11 col 3",
                                                 u"Class TOther<> interface not found in line 23 col 3"}));
  // Every implementation reaches a stub method of its stub class.
  ASSERT_EQ(stub->GetChildCount(), 3);
  for (TMethodImplItem* impl : {a, b, a2}) {
    auto* decl = dynamic_cast<TMethodItem*>(impl->DeclRef());
    ASSERT_NE(decl, nullptr) << ToUtf8(impl->Name());
    EXPECT_EQ(decl->Parent(), stub);
    EXPECT_TRUE(decl->Stub());
    EXPECT_EQ(decl->LineNr(), -1);
    EXPECT_EQ(decl->ImplRef(), impl);
    EXPECT_EQ(decl->Parameters(), impl->Parameters());
    EXPECT_EQ(decl->Kind(), ckMethod);
  }
  EXPECT_EQ(other->DeclRef()->Parent(), stubOther);
}

TEST_F(ModelLinkingTest, ImplementationWithoutDeclarationGetsAStubMethod) {
  TClassItem* cls = AddClass(&model_, u"TFoo");
  TMethodItem* declared = AddMethod(cls, u"Declared", u"");
  AddMethod(cls, u"NeverImplemented", u"");
  TMethodImplItem* implDeclared = AddImpl(u"TFoo", u"TFoo", u"Declared", u"", 20);
  TMethodImplItem* stray = AddImpl(u"TFoo", u"TFoo", u"Stray", u"A: Integer", 30);
  LinkMethods();
  EXPECT_EQ(implDeclared->DeclRef(), declared);
  ASSERT_EQ(cls->GetChildCount(), 3);
  auto* stub = dynamic_cast<TMethodItem*>(cls->GetChild(2));
  ASSERT_NE(stub, nullptr);
  EXPECT_TRUE(stub->Stub());
  EXPECT_EQ(stub->Name(), u"Stray");
  EXPECT_EQ(stray->DeclRef(), stub);
  EXPECT_EQ(stub->ImplRef(), stray);
  EXPECT_EQ(MessageTexts(), (std::vector<String>{u"TFoo.Stray declaration not found in line 31 col 3"}));
}

// The order of the messages and of the stub methods over many names: the
// names are met from the highest (in upper case, by code unit) down, until
// the declarations run out; the implementations of the names below the
// lowest declared one are then taken from the lowest name up. Within a name
// the implementations keep their model order.
TEST_F(ModelLinkingTest, MessagesAndStubsFollowTheNamesFromTheHighestDown) {
  TClassItem* cls = AddClass(&model_, u"TFoo");
  TMethodItem* betaInt = AddMethod(cls, u"Beta", u"A: Integer", true);
  AddMethod(cls, u"Beta", u"S: string", true);
  AddMethod(cls, u"BETA", u"D: Double", true);
  TMethodItem* delta = AddMethod(cls, u"Delta", u"");
  TMethodItem* gammaInt = AddMethod(cls, u"Gamma", u"X: Integer", true);
  TMethodItem* gammaStr = AddMethod(cls, u"gamma", u"X: string", true);
  TMethodItem* zeta = AddMethod(cls, u"Zeta", u"");
  const int declared = cls->GetChildCount();
  AddImpl(u"TFoo", u"TFoo", u"Alpha2", u"", 10);
  TMethodImplItem* implBetaInt = AddImpl(u"TFoo", u"TFoo", u"beta", u"a: integer", 11);
  AddImpl(u"TFoo", u"TFoo", u"Zulu", u"", 12);
  AddImpl(u"TFoo", u"TFoo", u"Alpha", u"", 13);
  AddImpl(u"TFoo", u"TFoo", u"Beta", u"C: Char", 14);
  TMethodImplItem* implGammaBool = AddImpl(u"TFoo", u"TFoo", u"Gamma", u"X: Boolean", 15);
  TMethodImplItem* implDelta = AddImpl(u"TFoo", u"TFoo", u"Delta", u"A: Integer", 16);
  AddImpl(u"TFoo", u"TFoo", u"AA", u"", 17);
  AddImpl(u"TFoo", u"TFoo", u"Beta", u"X: Word", 18);
  TMethodImplItem* implGammaStr = AddImpl(u"TFoo", u"TFoo", u"GAMMA", u"x: String", 19);
  AddImpl(u"TFoo", u"TFoo", u"Epsilon", u"", 20);
  AddImpl(u"TFoo", u"TFoo", u"zulu", u"A: Integer", 21);
  AddImpl(u"TFoo", u"TFoo", u"alpha", u"B: Byte", 22);
  TMethodImplItem* implZeta = AddImpl(u"TFoo", u"TFoo", u"Zeta", u"", 23);
  AddImpl(u"TFoo", u"TFoo", u"\u00E4ther", u"", 24);  // above every ASCII name in upper case
  LinkMethods();
  EXPECT_EQ(implBetaInt->DeclRef(), betaInt);
  EXPECT_EQ(implGammaStr->DeclRef(), gammaStr);
  EXPECT_EQ(implGammaBool->DeclRef(), gammaInt);
  EXPECT_EQ(implDelta->DeclRef(), delta);
  EXPECT_EQ(implZeta->DeclRef(), zeta);
  const String diff = u"Associated method implementation with different parameter list";
  EXPECT_EQ(MessageTexts(), (std::vector<String>{
                                u"TFoo.\u00E4ther declaration not found in line 25 col 3",
                                u"TFoo.Zulu declaration not found in line 13 col 3",
                                u"TFoo.zulu declaration not found in line 22 col 3",
                                diff + u" in line 16 col 3",
                                u"TFoo.Epsilon declaration not found in line 21 col 3",
                                diff + u" in line 17 col 3",
                                u"TFoo.Beta declaration not found in line 15 col 3",
                                u"TFoo.Beta declaration not found in line 19 col 3",
                                u"TFoo.AA declaration not found in line 18 col 3",
                                u"TFoo.Alpha declaration not found in line 14 col 3",
                                u"TFoo.alpha declaration not found in line 23 col 3",
                                u"TFoo.Alpha2 declaration not found in line 11 col 3",
                            }));
  std::vector<String> stubs;
  for (int i = declared; i < cls->GetChildCount(); ++i) {
    auto* stub = dynamic_cast<TMethodItem*>(cls->GetChild(i));
    ASSERT_NE(stub, nullptr);
    EXPECT_TRUE(stub->Stub());
    ASSERT_NE(stub->ImplRef(), nullptr);
    EXPECT_EQ(static_cast<TProcItem*>(stub->ImplRef())->DeclRef(), stub);
    stubs.push_back(String(stub->Name()) + u"(" + String(stub->Parameters()) + u")");
  }
  EXPECT_EQ(stubs, (std::vector<String>{u"\u00E4ther()", u"Zulu()", u"zulu(A: Integer)", u"Epsilon()", u"Beta(C: Char)",
                                        u"Beta(X: Word)", u"AA()", u"Alpha()", u"alpha(B: Byte)", u"Alpha2()"}));
}

// Where the declarations run out: the highest name that is not above the
// lowest declared one is still met in its turn, the names below it then
// from the lowest up; with no declarations at all, every name from the
// lowest up. The stub methods follow the same order.
TEST_F(ModelLinkingTest, NamesBelowTheLowestDeclarationAreMetFromTheLowestUp) {
  struct Case {
    std::vector<String> declared;
    std::vector<String> implemented;  // in model order
    std::vector<String> expected;     // the names of the messages, in order
  };
  const Case cases[] = {
      {{u"Mid"}, {u"Alpha", u"Zed", u"Kappa", u"Bravo"}, {u"Zed", u"Kappa", u"Alpha", u"Bravo"}},
      {{u"Mid"}, {u"Alpha", u"Zed", u"mid", u"Kappa", u"Bravo"}, {u"Zed", u"Alpha", u"Bravo", u"Kappa"}},
      {{u"Mid", u"Nu"}, {u"Zed", u"Nu", u"Nu"}, {u"Zed", u"Nu"}},
      {{}, {u"Charlie", u"alpha", u"Bravo", u"Alpha"}, {u"alpha", u"Alpha", u"Bravo", u"Charlie"}},
      {{u"B"}, {u"BB", u"B", u"BA", u"A"}, {u"BB", u"BA", u"A"}},
  };
  for (const Case& c : cases) {
    TModuleItem model;
    TMessagesItem messages;
    auto* cls = model.Add<TClassItem>();
    cls->SetName(u"TFoo");
    for (const String& name : c.declared) {
      auto* method = cls->Add<TMethodItem>();
      method->SetName(name);
    }
    int line = 10;
    for (const String& name : c.implemented) {
      auto* impl = model.Add<TMethodImplItem>();
      impl->SetBaseClass(u"TFoo");
      impl->SetRefBaseClass(u"TFoo");
      impl->SetName(name);
      Place(*impl, line++);
    }
    LinkMethodImplementations(model, dlmDelphi10_1Win32, messages);
    std::vector<String> reported;
    for (int i = 0; i < messages.GetMsgCount(); ++i) {
      const String& text = messages.GetMessage(i)->Text;
      reported.push_back(text.substr(5, text.find(u' ') - 5));
    }
    EXPECT_EQ(reported, c.expected) << ToUtf8(c.implemented.front());
    std::vector<String> stubs;
    for (int i = static_cast<int>(c.declared.size()); i < cls->GetChildCount(); ++i)
      stubs.push_back(String(cls->GetChild(i)->Name()));
    EXPECT_EQ(stubs, c.expected) << ToUtf8(c.implemented.front());
  }
}

// Same-name overloads pair from the last: each declaration, from the last,
// takes the last implementation of its key not taken yet, whatever its
// parameter text (the texts only shortcut the keys); the first
// implementation is left over and gets a stub method.
TEST_F(ModelLinkingTest, OverloadsOfOneKeyPairFromTheLast) {
  struct Case {
    std::vector<String> declared;
    std::vector<String> implemented;
    std::vector<size_t> implOfDecl;
  };
  const Case cases[] = {
      {{u"A: Integer", u"A: Integer"}, {u"a: integer", u"A: Integer", u"A: Integer"}, {1, 2}},
      {{u"A: Integer", u"S: string"}, {u"A: Integer", u"a : integer", u"const S: string"}, {1, 2}},
  };
  for (const Case& c : cases) {
    TModuleItem model;
    TMessagesItem messages;
    const auto [cls, decls, impls] = AddRunOverloads(model, c.declared, c.implemented, 2);
    LinkMethodImplementations(model, dlmDelphi10_1Win32, messages);
    for (size_t d = 0; d < decls.size(); ++d) {
      EXPECT_EQ(decls[d]->ImplRef(), impls[c.implOfDecl[d]]) << ToUtf8(c.implemented[1]) << " " << d;
      EXPECT_EQ(impls[c.implOfDecl[d]]->DeclRef(), decls[d]) << ToUtf8(c.implemented[1]) << " " << d;
    }
    auto* stub = dynamic_cast<TMethodItem*>(impls[0]->DeclRef());
    ASSERT_NE(stub, nullptr);
    EXPECT_TRUE(stub->Stub());
    ASSERT_EQ(messages.GetMsgCount(), 1);
    EXPECT_EQ(messages.GetMessage(0)->Text, u"TFoo.Run declaration not found in line 11 col 3");
  }
}

// Overloads whose texts differ in case, blanks, defaults or spelling of
// the same list: each declaration, from the last, takes the last free
// implementation of its overload key, as the keys themselves pair them (the
// expected pairs are worked out here from the keys alone); one declaration
// and one implementation left over link with a warning, and every other
// implementation gets a stub method with a warning.
TEST_F(ModelLinkingTest, OverloadsPairByTheirKeysWhateverTheirTexts) {
  struct Case {
    std::vector<String> declared;
    std::vector<String> implemented;
  };
  const Case cases[] = {
      {{u"A: Integer", u"S: string"}, {u"a: INTEGER", u"s : String"}},
      {{u"A: Integer", u"S: string"}, {u"s : String", u"a: INTEGER"}},
      {{u"A: Integer", u"A: Integer"}, {u"a: integer", u"a :integer", u"A: Integer"}},
      {{u"A, B: Integer", u"S: string"}, {u"A: Integer; B: Integer", u"const S: string"}},
      {{u"A: Integer = 0", u"A: Int64"}, {u"a: integer", u"A: INT64"}},
      {{u"P: ^Integer", u"A: Integer"}, {u"p: ^integer", u"a: integer", u"P: ^Integer"}},
      {{u"A: Integer", u"S: string", u"X: Double"}, {u"x: double", u"A:Integer", u"s: string", u"a: integer"}},
      {{u"A: Integer", u"X: Double"}, {u"X: Double", u"a: integer", u"x : double"}},
      {{u"A, B: Integer"}, {u"a, b: integer", u"A: Integer; B: Integer"}},
      {{u"A, B: Integer", u"S: string"}, {u"A: Integer; B: Integer", u"s: string", u"a,b: integer"}},
  };
  for (const Case& c : cases) {
    TModuleItem model;
    TMessagesItem messages;
    const auto [cls, decls, impls] = AddRunOverloads(model, c.declared, c.implemented);
    // The pairs by the keys.
    const auto keyOf = [](const TProcItem* item) { return AnsiUpperCase(item->GetOverloadKey()); };
    std::vector<TMethodImplItem*> expected(decls.size(), nullptr);
    std::vector<bool> taken(impls.size(), false);
    for (size_t d = decls.size(); d-- > 0;) {
      for (size_t i = impls.size(); i-- > 0;) {
        if (!taken[i] && keyOf(impls[i]) == keyOf(decls[d])) {
          expected[d] = impls[i];
          taken[i] = true;
          break;
        }
      }
    }
    const auto freeDecls = static_cast<size_t>(std::count(expected.begin(), expected.end(), nullptr));
    const auto freeImpls = static_cast<size_t>(std::count(taken.begin(), taken.end(), false));
    const bool leftOverPair = freeDecls == 1 && freeImpls == 1;
    if (leftOverPair) {
      const auto leftImpl = std::find(taken.begin(), taken.end(), false) - taken.begin();
      *std::find(expected.begin(), expected.end(), nullptr) = impls[static_cast<size_t>(leftImpl)];
    }
    LinkMethodImplementations(model, dlmDelphi10_1Win32, messages);
    const std::string where = ToUtf8(c.implemented[0]) + " / " + ToUtf8(c.implemented[1]);
    for (size_t d = 0; d < decls.size(); ++d) {
      EXPECT_EQ(decls[d]->ImplRef(), expected[d]) << where << " " << d;
      if (expected[d] != nullptr) {
        EXPECT_EQ(expected[d]->DeclRef(), decls[d]) << where << " " << d;
      }
    }
    const size_t stubs = leftOverPair ? 0 : freeImpls;
    EXPECT_EQ(cls->GetChildCount(), static_cast<int>(decls.size() + stubs)) << where;
    EXPECT_EQ(messages.GetMsgCount(), static_cast<int>(stubs) + (leftOverPair ? 1 : 0)) << where;
  }
}

// One class with one declaration of Run, one implementation of it: they
// link, with the warning exactly when their overload keys differ (made
// before the pass when keysFirst, else after it, when the pass may not
// have needed them). Answers whether the keys differ.
bool CheckOnePair(const String& declText, const String& implText, bool keysFirst) {
  TModuleItem model;
  TMessagesItem messages;
  auto* cls = model.Add<TClassItem>();
  cls->SetName(u"TFoo");
  auto* decl = cls->Add<TMethodItem>();
  decl->SetName(u"Run");
  decl->SetParameters(declText);
  auto* impl = model.Add<TMethodImplItem>();
  impl->SetBaseClass(u"TFoo");
  impl->SetRefBaseClass(u"TFoo");
  impl->SetName(u"Run");
  impl->SetParameters(implText);
  const auto keysDiffer = [&] {
    return AnsiUpperCase(decl->GetOverloadKey()) != AnsiUpperCase(impl->GetOverloadKey());
  };
  const bool differBefore = keysFirst && keysDiffer();
  LinkMethodImplementations(model, dlmDelphi10_1Win32, messages);
  const bool differ = keysFirst ? differBefore : keysDiffer();
  EXPECT_EQ(impl->DeclRef(), decl) << ToUtf8(declText) << " / " << ToUtf8(implText);
  EXPECT_EQ(messages.GetMsgCount(), differ ? 1 : 0) << ToUtf8(declText) << " / " << ToUtf8(implText);
  return differ;
}

// One declaration and one implementation: the warning comes exactly when
// their overload keys differ, whatever the case and blanks of the texts.
TEST_F(ModelLinkingTest, OnePairWarnsExactlyWhenTheOverloadKeysDiffer) {
  const std::pair<String, String> cases[] = {
      {u"A: Integer", u"a: integer"},
      {u"A: Integer", u"a : integer"},
      {u"const S: string; var N: Integer", u"CONST s:STRING;VAR n:integer"},
      {u"A, B: Integer", u"a,b : Integer"},
      {u"A: Integer", u"A: Int64"},
      {u"A: Integer", u"AB: Integer"},
      {u"A B: Integer", u"AB: Integer"},
      {u"var A: Integer", u"varA: Integer"},
      {u"A: Integer = 1", u"a: integer = 2"},
      {u"A: array of Integer", u"a: ARRAY  OF\tinteger"},
      {u"A: Integer", u"out A: Integer"},
      {u"A: Integer", u""},
      {u"  ", u""},
      {u"S: string = 'x'", u"s: string = 'X'"},
      {u"A: TList<Integer>", u"a: tlist<integer>"},
      {u"A: System.Integer", u"a: system . integer"},
      {u"{x} A: Integer", u"a: integer"},
  };
  int differing = 0;
  for (const auto& [declText, implText] : cases) differing += CheckOnePair(declText, implText, true) ? 1 : 0;
  // The table holds both outcomes.
  EXPECT_GT(differing, 0);
  EXPECT_LT(differing, static_cast<int>(std::size(cases)));
}

// Brace comments: among the names of a parameter section they do not
// change the overload key, in a type they do (the key keeps a type's text).
// The warning comes exactly when the keys differ.
TEST_F(ModelLinkingTest, OnePairWithCommentsWarnsExactlyWhenTheOverloadKeysDiffer) {
  const std::pair<String, String> cases[] = {
      {u"Sender: TObject; var {%H-}CloseAction: TCloseAction", u"Sender: TObject; var CloseAction: TCloseAction"},
      {u"{%H-}A: Integer", u"a: integer"},
      {u"const {%H-}S:string; var {x}N: Integer", u"const S: string; var N: Integer"},
      {u"{a}{b} A, {c}B: Integer", u"A, B: Integer"},
      {u"AConfig: {TXMLConfig}TObject; const Path: String", u"AConfig: TObject; const Path: String"},
      {u"Sender: TObject{; const R: TRect}", u"Sender: TObject"},
      {u"var{c}A: Integer", u"varA: Integer"},
      {u"var{c}A: Integer", u"var A: Integer"},
      {u"{$IFDEF X}A: Integer", u"A: Integer"},
      {u"{open A: Integer", u"A: Integer"},
      {u"P: TRec = (X: 1; Y: 2); {c}B: Integer", u"P: TRec; B: Integer"},
      {u"A: Integer; {c}B: Integer", u"A: Integer; B: Integer"},
  };
  int differing = 0;
  for (const auto& [declText, implText] : cases) differing += CheckOnePair(declText, implText, false) ? 1 : 0;
  EXPECT_GT(differing, 1);
  EXPECT_LT(differing, static_cast<int>(std::size(cases)) - 3);
}

// Default values: the overload key leaves them out, so a declaration with
// defaults meets an implementation without them; a default the parameter
// parser refuses makes the keys differ. Plain defaults (a word or a quoted
// string, with a sign) are passed over in the texts, others go to the keys.
// The warning comes exactly when the keys differ.
TEST_F(ModelLinkingTest, OnePairWithDefaultsWarnsExactlyWhenTheOverloadKeysDiffer) {
  const std::pair<String, String> cases[] = {
      {u"const S: String = ''", u"const S: String"},
      {u"A: Boolean = false; B: Integer", u"a: boolean; b: integer"},
      {u"A: Integer = -1", u"A: Integer"},
      {u"A: Integer = +1", u"A: Integer = 2"},
      {u"S: string = 'a;b'; N: Integer", u"S: string; N: Integer"},
      {u"S: string = 'it''s'", u"s: string"},
      {u"A, B: Integer = 0", u"A, B: Integer"},
      {u"A: Integer", u"A: Integer = 0"},
      {u"A: Integer =", u"A: Integer"},
      {u"A: Integer = ;", u"A: Integer;"},
      {u"S: string = 'open", u"S: string"},
      {u"S: string = 'a\nb'", u"S: string"},
      {u"A: Integer = - 1", u"A: Integer"},
      {u"A: TSet = [a, b]", u"A: TSet"},
      {u"A: Integer = 1 + 2", u"A: Integer"},
      {u"P: Pointer = nil {x}", u"P: Pointer"},
      {u"A: Integer = 0", u"A: Int64"},
      {u"A: Integer = 0; B: Integer", u"A: Integer"},
      {u"A: Integer = 0", u"A: Integer; B: Integer = 0"},
  };
  for (const bool keysFirst : {true, false}) {
    int differing = 0;
    for (const auto& [declText, implText] : cases) differing += CheckOnePair(declText, implText, keysFirst) ? 1 : 0;
    EXPECT_GT(differing, 2);
    EXPECT_LT(differing, static_cast<int>(std::size(cases)) - 8);
  }
}

// Runs of letters, digits and "_" that differ in case, or in a character
// at their start, middle or end, or that end at different places (at a
// blank, a comment, punctuation, a default or the end of one text only).
// The warning comes exactly when the keys differ.
TEST_F(ModelLinkingTest, OnePairWithWordRunsWarnsExactlyWhenTheOverloadKeysDiffer) {
  const std::pair<String, String> cases[] = {
      {u"ValueIndex: Integer", u"valueINDEX: integer"},
      {u"ValueIndex: Integer", u"ValueIndeX:Integer"},
      {u"A:Integer", u"a: integer"},
      {u"Count :Integer", u"count: integer"},
      {u"AIndex: Integer", u"BIndex: Integer"},
      {u"AIndex: Integer", u"AIndux: Integer"},
      {u"A: Integer", u"A: Integes"},
      {u"A: Integer", u"a: integerX"},
      {u"A: IntegerX", u"a: integer"},
      {u"A_B: Integer", u"a_b : integer"},
      {u"A_B: Integer", u"AB: Integer"},
      {u"A1, B2: Int64", u"a1,b2: int64"},
      {u"A1: Int64", u"A1: Int32"},
      {u"var Count: Integer", u"var  count: integer"},
      {u"var Count: Integer", u"varCount: Integer"},
      {u"Count{c}: Integer", u"count: integer"},
      {u"A: Integer=1", u"a: integer"},
      {u"A: Integer = 1", u"a: integer = 12"},
      {u"const Name: string; Size: Integer", u"const name: String; size: integer"},
      {u"const Name: string; Size: Integer", u"const name: String; sizes: integer"},
  };
  int differing = 0;
  for (const auto& [declText, implText] : cases) differing += CheckOnePair(declText, implText, false) ? 1 : 0;
  EXPECT_GT(differing, 3);
  EXPECT_LT(differing, static_cast<int>(std::size(cases)) - 5);
}

// Stand-alone procedures: the different-parameter warnings come from the
// highest name down.
TEST_F(ModelLinkingTest, ProcedureWarningsFollowTheNamesFromTheHighestDown) {
  model_.SetImplLineNr(8);
  AddProc(u"Able", u"A: Integer", 2);
  AddProc(u"Baker", u"A: Integer", 3);
  AddProc(u"Charlie", u"A: Integer", 4);
  AddProc(u"Able", u"A: string", 10);
  AddProc(u"Charlie", u"A: string", 14);
  AddProc(u"Baker", u"A: string", 18);
  AddProc(u"Stray", u"", 22);
  LinkProcedures(model_, messages_);
  const String diff = u"Associated method implementation with different parameter list";
  EXPECT_EQ(MessageTexts(), (std::vector<String>{diff + u" in line 15 col 3", diff + u" in line 19 col 3",
                                                 diff + u" in line 11 col 3"}));
}

TEST_F(ModelLinkingTest, GenericAndNestedClassesLinkByArityFormReferenceNames) {
  TClassItem* list = AddClass(&model_, u"TList", clClass, 1);
  TMethodItem* add = AddMethod(list, u"Add", u"const Item: T");
  TClassItem* outer = AddClass(&model_, u"TOuter");
  TClassItem* inner = AddClass(outer, u"TInner", clClass, 2);
  TMethodItem* run = AddMethod(inner, u"Run", u"");
  // The implementation names its type parameter U.
  TMethodImplItem* implAdd = AddImpl(u"TList<U>", u"TList<>", u"Add", u"const Item: T", 20);
  TMethodImplItem* implRun = AddImpl(u"TOuter.TInner<A, B>", u"TOuter.TInner<,>", u"Run", u"", 24);
  LinkMethods();
  EXPECT_EQ(implAdd->DeclRef(), add);
  EXPECT_EQ(implRun->DeclRef(), run);
  EXPECT_TRUE(MessageTexts().empty());
}

TEST_F(ModelLinkingTest, RecordsLinkOnlyAfterTheOldModesAndInterfacesNever) {
  struct Case {
    TDelphiLanguageMode mode;
    bool linked;
  };
  const Case cases[] = {{dlmDelphi7Win32, false},
                        {dlmDelphi9Win32, false},
                        {dlmDelphi10Win32, true},
                        {dlmDelphi10_2Win32, true},
                        {dlmDelphiDotNet2, true}};
  for (const Case& c : cases) {
    TModuleItem model;
    TMessagesItem messages;
    auto* rec = model.Add<TClassItem>();
    rec->SetClassKind(clRecord);
    rec->SetName(u"TPoint");
    auto* method = rec->Add<TMethodItem>();
    method->SetName(u"Len");
    auto* intf = model.Add<TClassItem>();
    intf->SetClassKind(clInterface);
    intf->SetName(u"IFoo");
    auto* impl = model.Add<TMethodImplItem>();
    impl->SetBaseClass(u"TPoint");
    impl->SetRefBaseClass(u"TPoint");
    impl->SetName(u"Len");
    auto* intfImpl = model.Add<TMethodImplItem>();
    intfImpl->SetBaseClass(u"IFoo");
    intfImpl->SetRefBaseClass(u"IFoo");
    intfImpl->SetName(u"Bar");
    LinkMethodImplementations(model, c.mode, messages);
    EXPECT_EQ(impl->DeclRef() == method, c.linked) << c.mode;
    // Present but not linked: no stub and no warning.
    EXPECT_EQ(intfImpl->DeclRef(), nullptr);
    EXPECT_EQ(model.GetChildCount(), 4) << c.mode;
    EXPECT_EQ(messages.GetMsgCount(), 0) << c.mode;
  }
}

// Procedures pair by name only where a name is implemented: declarations of
// other names (of the same length too, and of a length past 64) stay alone,
// and an implementation without declaration gets neither a link nor a
// warning.
TEST_F(ModelLinkingTest, ProceduresPairOnlyWhereANameIsImplemented) {
  model_.SetImplLineNr(20);
  const String longName(70, u'L');
  const String longOther = String(69, u'L') + u"M";
  TProcData* first = AddProc(u"First", u"A: Integer", 2);
  TProcData* second = AddProc(u"Second", u"", 3);
  TProcData* secund = AddProc(u"Secund", u"", 4);
  TProcData* longDecl = AddProc(longName, u"", 5);
  TProcData* longOtherDecl = AddProc(longOther, u"", 6);
  TProcData* third = AddProc(u"Third", u"", 7);
  TProcData* implFirst = AddProc(u"FIRST", u"A: string", 22);
  TProcData* implSecond = AddProc(u"second", u"", 24);
  TProcData* implLong = AddProc(longName, u"", 26);
  TProcData* stray = AddProc(u"Strays", u"", 28);
  LinkProcedures(model_, messages_);

  EXPECT_EQ(implFirst->DeclRef(), first);
  EXPECT_EQ(first->ImplRef(), implFirst);
  EXPECT_EQ(implSecond->DeclRef(), second);
  EXPECT_EQ(second->ImplRef(), implSecond);
  EXPECT_EQ(implLong->DeclRef(), longDecl);
  EXPECT_EQ(longDecl->ImplRef(), implLong);
  for (TProcData* alone : {secund, longOtherDecl, third}) EXPECT_EQ(alone->ImplRef(), nullptr) << ToUtf8(alone->Name());
  EXPECT_EQ(stray->DeclRef(), nullptr);
  EXPECT_EQ(model_.GetChildCount(), 10);
  EXPECT_EQ(MessageTexts(),
            (std::vector<String>{u"Associated method implementation with different parameter list in line 23 col 3"}));
}

TEST_F(ModelLinkingTest, ProceduresSplitAtTheImplementationLine) {
  model_.SetModuleType(mtUnit);
  model_.SetImplLineNr(10);
  TProcData* declA = AddProc(u"A", u"X: Integer", 2);
  TProcData* declB = AddProc(u"B", u"", 3);
  TProcData* implA = AddProc(u"a", u"x: integer", 12);
  TProcData* forwardC = AddProc(u"C", u"", 14, {pdForward});
  TProcData* implC = AddProc(u"C", u"", 16);
  TProcData* external = AddProc(u"D", u"", 18, {pdExternal});
  TProcData* privateE = AddProc(u"E", u"", 20);
  LinkProcedures(model_, messages_);

  EXPECT_EQ(implA->DeclRef(), declA);
  EXPECT_EQ(declA->ImplRef(), implA);
  EXPECT_EQ(implC->DeclRef(), forwardC);
  EXPECT_EQ(forwardC->ImplRef(), implC);
  EXPECT_EQ(declB->ImplRef(), nullptr);
  EXPECT_EQ(external->DeclRef(), nullptr);
  EXPECT_EQ(privateE->DeclRef(), nullptr);
  EXPECT_TRUE(declA->GetIsPublic());
  EXPECT_TRUE(declB->GetIsPublic());
  for (TProcData* proc : {implA, forwardC, implC, external, privateE}) {
    EXPECT_FALSE(proc->GetIsPublic()) << ToUtf8(proc->Name());
  }
  // No stub procedures and no warnings for unmatched routines.
  EXPECT_EQ(model_.GetChildCount(), 7);
  EXPECT_TRUE(MessageTexts().empty());
}

TEST_F(ModelLinkingTest, WithoutImplementationLineEveryProcedureIsPrivate) {
  model_.SetModuleType(mtUnit);
  ASSERT_EQ(model_.ImplLineNr(), -1);
  TProcData* first = AddProc(u"A", u"", 2);
  TProcData* second = AddProc(u"A", u"", 5);
  first->SetVisibility(scPublic);
  LinkProcedures(model_, messages_);
  EXPECT_FALSE(first->GetIsPublic());
  EXPECT_FALSE(second->GetIsPublic());
  EXPECT_EQ(first->DeclRef(), nullptr);
  EXPECT_EQ(second->DeclRef(), nullptr);
}

TEST_F(ModelLinkingTest, IrregularMetaDataHintOnlyForTopLevelClassesWithoutDetailedHints) {
  TClassItem* irregular = AddClass(&model_, u"TIrregular");
  irregular->SetIrregularMetaDataWarning(true);
  irregular->SetRegionWarning(true);
  TClassItem* regionOnly = AddClass(&model_, u"TRegionOnly");
  regionOnly->SetRegionWarning(true);
  TClassItem* nested = AddClass(irregular, u"TNested");
  nested->SetIrregularMetaDataWarning(true);
  const int line = irregular->LineNr();

  struct Case {
    TClassItemWarnings mask;
    bool detailed;
    int expected;
  };
  const Case cases[] = {
      {kExplorerMessageFlags, false, 1}, {kExplorerMessageFlags, true, 0}, {TClassItemWarnings{cwDirective}, false, 0}};
  for (const Case& c : cases) {
    TMessagesItem messages;
    ReportClassWarnings(model_, c.mask, c.detailed, messages);
    ASSERT_EQ(messages.GetMsgCount(), c.expected);
    if (c.expected == 0) continue;
    const TMessageDetails& m = *messages.GetMessage(0);
    EXPECT_EQ(m.Text, u"Irregular Comment or Attribute in TIrregular");  // plain, no position text
    EXPECT_EQ(m.Severity, TMessageSeverity::Hint);
    EXPECT_EQ(m.Line, line + 1);
    EXPECT_EQ(m.Column, 3);
  }
}

TEST_F(ModelLinkingTest, AllPassesTogetherOnAUnit) {
  model_.SetModuleType(mtUnit);
  model_.SetImplLineNr(8);
  TClassItem* cls = AddClass(&model_, u"TFoo");
  cls->SetIrregularMetaDataWarning(true);
  TMethodItem* method = AddMethod(cls, u"Go", u"");
  TProcData* decl = AddProc(u"Helper", u"", 4);
  TMethodImplItem* impl = AddImpl(u"TFoo", u"TFoo", u"Go", u"", 10);
  TProcData* body = AddProc(u"Helper", u"", 14);
  RunPascalLinkingPasses(model_, messages_, kExplorerMessageFlags, false, dlmDelphi10_1Win32);
  EXPECT_EQ(impl->DeclRef(), method);
  EXPECT_EQ(body->DeclRef(), decl);
  EXPECT_EQ(MessageTexts(), (std::vector<String>{u"Irregular Comment or Attribute in TFoo"}));
}

// A model for the linking passes, by size: classes with overloads (a group
// large enough to pair through the key table), an implementation without
// declaration, a class the model does not declare, and stand-alone
// procedures with forward declarations, with a different parameter list
// and without declaration. Names depend on seed, so that models of one
// size still differ.
void BuildLinkingModel(TModuleItem& model, int classes, int procs, int seed) {
  model.SetModuleType(mtUnit);
  const int implLine = 100000;
  model.SetImplLineNr(implLine);
  int line = 1;
  const auto place = [&line](TCodeItem& item, int at = -1) {
    item.SetLineNr(at >= 0 ? at : line++);
    item.SetItemStartPos(3);
  };
  const String tag = IntToStr(seed);
  int implAt = implLine + 1;
  for (int c = 0; c < classes; ++c) {
    auto* cls = model.Add<TClassItem>();
    cls->SetClassKind(clClass);
    cls->SetName(u"TC" + tag + u"_" + IntToStr(c));
    place(*cls);
    const int overloads = c == 0 ? 40 : 1 + c % 3;
    for (int m = 0; m < overloads; ++m) {
      auto* method = cls->Add<TMethodItem>();
      method->SetName(u"Go");
      method->SetParameters(u"A" + IntToStr(m) + u": Integer");
      method->SetOverload(overloads > 1);
      place(*method);
    }
    // Implemented from the last overload down, and one more without
    // declaration.
    for (int m = overloads; m-- > 0;) {
      auto* impl = model.Add<TMethodImplItem>();
      impl->SetBaseClass(String(cls->Name()));
      impl->SetRefBaseClass(String(cls->Name()));
      impl->SetName(u"Go");
      impl->SetParameters(u"A" + IntToStr(m) + u": Integer");
      place(*impl, implAt++);
    }
    auto* extra = model.Add<TMethodImplItem>();
    extra->SetBaseClass(String(cls->Name()));
    extra->SetRefBaseClass(String(cls->Name()));
    extra->SetName(u"Extra" + IntToStr(c % 2));
    place(*extra, implAt++);
  }
  auto* orphan = model.Add<TMethodImplItem>();
  orphan->SetBaseClass(u"TMissing" + tag);
  orphan->SetRefBaseClass(u"TMissing" + tag);
  orphan->SetName(u"Lost");
  place(*orphan, implAt++);
  for (int p = 0; p < procs; ++p) {
    const String name = u"P" + tag + u"_" + IntToStr(p);
    if (p % 4 != 3) {
      auto* decl = model.Add<TProcData>();
      decl->SetName(name);
      decl->SetParameters(u"X: Integer");
      place(*decl);
    }
    auto* body = model.Add<TProcData>();
    body->SetName(name);
    body->SetParameters(p % 4 == 1 ? u"X: Cardinal" : u"X: Integer");
    place(*body, implAt++);
  }
}

// Every top-level item with its links, stubs and children, and the
// messages, as one text per line.
std::vector<String> LinkingOutcome(const TModuleItem& model, const TMessagesItem& messages) {
  std::vector<String> lines;
  const auto describe = [](const TCodeItem& item) {
    String text =
        IntToStr(static_cast<int>(item.Kind())) + u" " + String(item.Name()) + u" @" + IntToStr(item.LineNr());
    if (const auto* proc = dynamic_cast<const TProcItem*>(&item)) {
      if (proc->DeclRef() != nullptr) text += u" decl@" + IntToStr(proc->DeclRef()->LineNr());
      if (proc->ImplRef() != nullptr) text += u" impl@" + IntToStr(proc->ImplRef()->LineNr());
      text += proc->GetIsPublic() ? u" public" : u" private";
    }
    if (const auto* method = dynamic_cast<const TMethodItem*>(&item); method != nullptr && method->Stub()) {
      text += u" stub";
    }
    if (const auto* cls = dynamic_cast<const TClassItem*>(&item); cls != nullptr && cls->Stub()) text += u" stub";
    return text;
  };
  for (int i = 0; i < model.GetChildCount(); ++i) {
    const TCodeItem& item = *model.GetChild(i);
    lines.push_back(describe(item));
    for (int k = 0; k < item.GetChildCount(); ++k) lines.push_back(u"  " + describe(*item.GetChild(k)));
  }
  for (int i = 0; i < messages.GetMsgCount(); ++i) {
    const TMessageDetails& m = *messages.GetMessage(i);
    lines.push_back(u"! " + m.Text + u" " + IntToStr(m.Line) + u":" + IntToStr(m.Column));
  }
  return lines;
}

struct TLinkingCase {
  int classes;
  int procs;
  int seed;
};

// The outcome of the passes run one by one, each on storage of its own.
std::vector<String> SeparatePassesOutcome(const TLinkingCase& c) {
  TModuleItem model;
  TMessagesItem messages;
  BuildLinkingModel(model, c.classes, c.procs, c.seed);
  ReportClassWarnings(model, kExplorerMessageFlags, false, messages);
  LinkMethodImplementations(model, dlmDelphi10_1Win32, messages);
  LinkProcedures(model, messages);
  return LinkingOutcome(model, messages);
}

std::vector<String> AllPassesOutcome(const TLinkingCase& c) {
  TModuleItem model;
  TMessagesItem messages;
  BuildLinkingModel(model, c.classes, c.procs, c.seed);
  RunPascalLinkingPasses(model, messages, kExplorerMessageFlags, false, dlmDelphi10_1Win32);
  return LinkingOutcome(model, messages);
}

// The passes together keep their working storage between models: a large
// model, then small ones, then one above what is kept, then small ones
// again, must each link as the separate passes link them on fresh storage.
TEST(ModelLinkingStorageTest, KeptStorageLinksEachModelAsFreshStorageDoes) {
  InitSourceLanguages();
  const std::vector<TLinkingCase> cases = {
      {60, 200, 1}, {2, 3, 2}, {1, 0, 3}, {0, 5, 4}, {40, 17000, 5}, {3, 4, 6}, {60, 200, 7}, {1, 1, 8},
  };
  std::vector<std::vector<String>> expected;
  for (const TLinkingCase& c : cases) expected.push_back(SeparatePassesOutcome(c));
  // The cases are not alike, so that stale storage would show.
  ASSERT_NE(expected[1], expected[5]);
  ASSERT_GT(expected[0].size(), 500u);
  for (size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(AllPassesOutcome(cases[i]), expected[i]) << "case " << i;
}

// Parses on several threads at once take and give back the kept storage
// (run under ThreadSanitizer too).
TEST(ModelLinkingStorageTest, ThreadsLinkAtOnceAsAloneThey) {
  InitSourceLanguages();
  const std::vector<TLinkingCase> cases = {{30, 80, 11}, {2, 2, 12}, {12, 40, 13}, {1, 9, 14}};
  std::vector<std::vector<String>> expected;
  for (const TLinkingCase& c : cases) expected.push_back(SeparatePassesOutcome(c));
  constexpr int kThreads = 6;
  std::vector<int> mismatches(kThreads, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int round = 0; round < 8; ++round) {
        const size_t i = static_cast<size_t>(t + round) % cases.size();
        if (AllPassesOutcome(cases[i]) != expected[i]) ++mismatches[t];
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(mismatches, std::vector<int>(kThreads, 0));
}

}  // namespace
}  // namespace qor
