/*
 * Checks the member items of the code model (methods, fields, properties and events, resolution
 * clauses, stand-alone routines) against expected values that most tests list in a table of cases.
 * The fixture's NewClass makes a module holding one class and AddMethod puts methods below an
 * item, while Candidate builds a method outside the tree, as needed to ask whether it could be
 * added. The tests set names, directives and links on these items and read back the conflict
 * levels, display texts, modifiers or links. Renames that ask a question are answered by scripted
 * dialogs, and refused ones are caught as exceptions. Language modes, preferences and the table of
 * property links classes are process-wide, so the fixture puts them back after each test.
 */
#include "codemodel/model/items/MemberItems.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "codemodel/language/Preferences.h"
#include "codemodel/language/SourceLanguage.h"
#include "codemodel/model/items/ClassItems.h"
#include "codemodel/model/items/ModuleItem.h"
#include "foundation/core/Collections.h"
#include "foundation/core/QoExceptions.h"
#include "foundation/core/UserQuestions.h"
#include "platform/rtl/system/Exceptions.h"
#include "platform/rtl/system/SysUtils.h"
#include "platform/ui/base/Dialogs.h"
#include "tests/codemodel/LanguageStateGuard.h"

namespace qor {
namespace {

constexpr TSourceLanguageKind kPascal = TSourceLanguageKind::lanPascal;
constexpr TSourceLanguageKind kCSharp = TSourceLanguageKind::lanCSharp;

// Languages on, and the process-wide settings the tests touch put back.
class MemberItemsTest : public ::testing::Test {
 protected:
  // Runs before the fixture's members are destroyed, so the modules and the language guard still
  // stand here. The three slots of the links class table go back to the base class; otherwise a
  // CountingLinks class or an emptied slot set by one test would decide what the next one gets.
  void TearDown() override {
    SetShowParamsInDisplayTexts(true);
    SetPropertyLinksClass(TSourceLanguageKind::lanUndefined, &TPropLinksData::kClass);
    SetPropertyLinksClass(kPascal, &TPropLinksData::kClass);
    SetPropertyLinksClass(kCSharp, &TPropLinksData::kClass);
    // PropertyParamsAndAccessorNames writes its prefixes into the shared Pascal preferences;
    // without this they would reach the tests that run later.
    FreeAllPreferences();
  }

  // A module of the language with one class of the kind.
  TClassItem* NewClass(TSourceLanguageKind language, TClassKind kind = clClass, const String& name = u"TFoo") {
    // The fixture keeps the module, so the class handed out is a borrowed pointer that lasts until
    // the fixture goes or a test deletes it. Each call makes a module of its own, so several
    // classes named TFoo in one test do not meet.
    modules_.push_back(std::make_unique<TModuleItem>());
    // The language is set on the module alone. Neither this helper nor AddMethod sets one on the
    // class or its members, so these have to answer with the language of the module above them.
    modules_.back()->SetLanguageKind(language);
    auto* cls = modules_.back()->Add<TClassItem>();
    cls->SetName(name);
    cls->SetClassKind(kind);
    return cls;
  }

  // The owner may be a class or, for accessor methods, a property. It keeps the method, and the
  // pointer returned is only borrowed. The link tests do delete such methods, which works because
  // a deleted item leaves its owner; otherwise the module would free it a second time.
  static TMethodItem* AddMethod(TCodeItem* owner, const String& name, const String& params,
                                TMethodDirectives directives = {}, TMethodKind kind = mkProcedure) {
    auto* method = owner->Add<TMethodItem>();
    method->SetName(name);
    method->SetParameters(params);
    method->SetDirectives(directives);
    method->SetMethodKind(kind);
    return method;
  }

  // A method that is not yet in the class (as an editor builds it).
  static std::unique_ptr<TMethodItem> Candidate(TSourceLanguageKind language, const String& params,
                                                TMethodDirectives directives = {}, TMethodKind kind = mkProcedure) {
    // With no owner to take a language from, the item needs its own, since conflicts and
    // signatures depend on it. The name stays empty: ConflictLevel is given the name as an
    // argument, and the tests of CanAddTo set one themselves.
    auto method = std::make_unique<TMethodItem>();
    method->SetLanguageKind(language);
    method->SetParameters(params);
    method->SetDirectives(directives);
    method->SetMethodKind(kind);
    return method;
  }

 private:
  // Declared before modules_, so it is built first and destroyed last: the languages are on before
  // the first item exists, and the items are freed before the guard changes the modes and the
  // modifier order back.
  test::LanguageStateGuard languages_;
  // Held by pointer so that a module keeps its address when a further NewClass call makes the
  // vector grow; the tests go on using raw pointers into the earlier ones.
  std::vector<std::unique_ptr<TModuleItem>> modules_;
};

// ---- conflict levels ---------------------------------------------------------------------

TEST_F(MemberItemsTest, PascalConflictLevels) {
  // Levels expected for a Pascal method named like the class's Foo(A: Integer): 1 when the
  // signatures differ and both carry overload, 2 when they differ and at least one lacks it, 3
  // when the signatures match, whatever the directives say. A free name gives 0.
  struct Case {
    const char* what;
    bool existingOverload;  // the class's Foo(A: Integer)
    const Char* newParams;
    bool newOverload;
    int level;
  };
  // Parameter names do not count towards the signature: B: Integer against A: Integer is still
  // level 3, while A: string gives 1 or 2 depending on the overload directives.
  const Case cases[] = {
      {"another overload", true, u"A: string", true, 1},
      {"same signature, both overloaded", true, u"A: Integer", true, 3},
      {"same signature, other names", true, u"B: Integer", true, 3},
      {"new one without overload", true, u"A: string", false, 2},
      {"existing one without overload", false, u"A: string", true, 2},
      {"neither overloaded", false, u"A: string", false, 2},
      {"neither overloaded, same signature", false, u"A: Integer", false, 3},
  };
  for (const Case& c : cases) {
    // Puts the row's text into each failure message below; without it a failure would name only
    // the line that all rows share.
    SCOPED_TRACE(c.what);
    // A new class for each row, so that the Foo of an earlier row cannot raise the level of a
    // later one.
    TClassItem* cls = NewClass(kPascal);
    AddMethod(cls, u"Foo", u"A: Integer", c.existingOverload ? TMethodDirectives{pdOverload} : TMethodDirectives{});
    auto item = Candidate(kPascal, c.newParams, c.newOverload ? TMethodDirectives{pdOverload} : TMethodDirectives{});
    EXPECT_EQ(item->ConflictLevel(cls, u"Foo"), c.level);
    EXPECT_EQ(item->ConflictLevel(cls, u"FOO"), c.level) << "Pascal names ignore case";
    EXPECT_EQ(item->ConflictLevel(cls, u"Bar"), 0);
    // No owner means nothing to clash with, so a null class is a valid argument and answers 0.
    EXPECT_EQ(item->ConflictLevel(nullptr, u"Foo"), 0);
  }
}

TEST_F(MemberItemsTest, PascalConflictWithOtherItemsAndImplementations) {
  TClassItem* cls = NewClass(kPascal);
  auto* field = cls->Add<TFieldItem>();
  field->SetName(u"Foo");
  // The candidate carries overload, yet that does not help against a field: the level is 4 and not
  // 1, as only routines can share a name by overloading.
  auto item = Candidate(kPascal, u"A: Integer", {pdOverload});
  EXPECT_EQ(item->ConflictLevel(cls, u"Foo"), 4) << "a field of that name";

  // Implementation items (with a declaration link) never count, even with
  // the identical signature.
  TClassItem* other = NewClass(kPascal);
  TMethodItem* decl = AddMethod(other, u"Bar", u"A: Integer");
  auto* impl = other->Add<TMethodImplItem>();
  impl->SetName(u"Bar");
  impl->SetParameters(u"A: Integer");
  impl->SetDeclRef(decl);
  EXPECT_EQ(item->ConflictLevel(other, u"Bar"), 3) << "the declaration counts";
  // Deleting the declaration clears the link held by impl. The link is what marks impl as an
  // implementation, so it has to be set again before the level is read.
  delete decl;
  EXPECT_EQ(impl->DeclRef(), nullptr);
  // The new target lies in a class of another module, so it cannot count as a clash in the class
  // being asked. Its empty parameter list shows that having a link matters, not that the
  // signatures agree.
  impl->SetDeclRef(AddMethod(NewClass(kPascal), u"Bar", u""));
  EXPECT_EQ(item->ConflictLevel(other, u"Bar"), 0) << "only the implementation item is left";
}

TEST_F(MemberItemsTest, CSharpConflictLevels) {
  // The C# levels share 1 and 3 with Pascal. No row gives 2, since C# methods overload without a
  // directive. A second static constructor has a level of its own, 5, and so has a second
  // destructor, 6.
  struct Case {
    const char* what;
    TMethodKind existingKind;
    TMethodDirectives existingDirectives;
    const Char* existingParams;
    TMethodKind newKind;
    TMethodDirectives newDirectives;
    const Char* newParams;
    int level;
  };
  // Static and instance constructors are kept apart: with the same empty parameter list they give
  // 0 in either order. A procedure and a function are not kept apart: Foo(int a) against Foo(int
  // x) gives 3 although the kinds differ.
  const Case cases[] = {
      {"static and instance constructor", mkConstructor, {pdStatic}, u"", mkConstructor, {}, u"", 0},
      {"instance and static constructor", mkConstructor, {}, u"", mkConstructor, {pdStatic}, u"", 0},
      {"two static constructors", mkConstructor, {pdStatic}, u"", mkConstructor, {pdStatic}, u"", 5},
      {"two instance constructors, same signature", mkConstructor, {}, u"int a", mkConstructor, {}, u"int b", 3},
      {"two instance constructors, overloads", mkConstructor, {}, u"int a", mkConstructor, {}, u"string a", 1},
      {"second destructor", mkDestructor, {}, u"", mkDestructor, {}, u"", 6},
      {"method overload", mkProcedure, {}, u"int a", mkFunction, {}, u"long a", 1},
      {"method, same signature", mkProcedure, {}, u"int a", mkFunction, {}, u"int x", 3},
      {"a method may share its name with an operator", mkOperator, {}, u"int a", mkFunction, {}, u"int a", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TClassItem* cls = NewClass(kCSharp, clClass, u"Foo");
    AddMethod(cls, u"Foo", c.existingParams, c.existingDirectives, c.existingKind);
    auto item = Candidate(kCSharp, c.newParams, c.newDirectives, c.newKind);
    EXPECT_EQ(item->ConflictLevel(cls, u"Foo"), c.level);
    EXPECT_EQ(item->ConflictLevel(cls, u"foo"), 0) << "C# names keep their case";
  }
  TClassItem* cls = NewClass(kCSharp, clClass, u"Foo");
  (cls->Add<TFieldItem>())->SetName(u"Bar");
  EXPECT_EQ(Candidate(kCSharp, u"")->ConflictLevel(cls, u"Bar"), 4);
}

// The questions and errors of a rename, through the dialog service.
TEST_F(MemberItemsTest, DuplicateReportsAskOrRaise) {
  // Held to the end of the test, because each row below sets up its own dialogs and relies on the
  // questions being sent there.
  const QuestionHandlerScope routing(RouteQuestionsToDialogs());  // questions reach the scripted dialogs
  // Each row sets either question or error and leaves the other null. A null question selects the
  // branch that expects an exception and no dialog.
  struct Case {
    const char* what;
    TSourceLanguageKind language;
    TMethodKind existingKind;
    TMethodDirectives existingDirectives;
    TMethodKind kind;
    TMethodDirectives directives;
    const Char* params;
    const Char* question;  // nullptr: an error
    const Char* error;
  };
  // The text follows the conflict level. In Pascal, A: string against an overloaded Foo(A:
  // Integer) is level 1 and speaks of an overloaded procedure, without overload it is level 2 and
  // speaks of a non-overloaded one, and B: Integer is level 3 and speaks of an identical
  // signature. C# calls the routine a method in both of its questions.
  const Case cases[] = {
      {"Pascal overload",
       kPascal,
       mkProcedure,
       {pdOverload},
       mkProcedure,
       {pdOverload},
       u"A: string",
       u"An overloaded procedure named Foo already exists. Continue?",
       nullptr},
      {"Pascal no overload",
       kPascal,
       mkProcedure,
       {},
       mkProcedure,
       {},
       u"A: string",
       u"A non-overloaded procedure named Foo already exists. Continue?",
       nullptr},
      {"Pascal same signature",
       kPascal,
       mkProcedure,
       {pdOverload},
       mkProcedure,
       {pdOverload},
       u"B: Integer",
       u"A procedure named Foo with identical parameter signature already exists. Continue?",
       nullptr},
      {"Pascal operator",
       kPascal,
       mkOperator,
       {},
       mkOperator,
       {},
       u"A: Integer",
       u"An operator Foo with identical parameter signature already exists. Continue?",
       nullptr},
      {"C# overload",
       kCSharp,
       mkProcedure,
       {},
       mkFunction,
       {},
       u"string a",
       u"A method named Foo with a different signature already exists. Continue?",
       nullptr},
      {"C# same signature",
       kCSharp,
       mkProcedure,
       {},
       mkProcedure,
       {},
       u"int b",
       u"A method named Foo with identical parameter signature already exists. Continue?",
       nullptr},
      {"C# static constructors",
       kCSharp,
       mkConstructor,
       {pdStatic},
       mkConstructor,
       {pdStatic},
       u"",
       nullptr,
       u"A static constructor already exists"},
      {"C# destructors", kCSharp, mkDestructor, {}, mkDestructor, {}, u"", nullptr, u"A destructor already exists"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The existing Foo takes one integer in each row, so B: Integer and int b match its signature.
    // The static constructor and destructor rows pass an empty list instead and still clash,
    // because their errors do not depend on the parameters.
    const String params = c.language == kPascal ? u"A: Integer" : u"int a";
    TClassItem* cls = NewClass(c.language, clClass, u"TBox");
    AddMethod(cls, u"Foo", params, c.existingDirectives, c.existingKind);
    // The item to rename already stands in the class, but under the name Bar, so the check for Foo
    // meets only the existing method.
    TMethodItem* item = AddMethod(cls, u"Bar", c.params, c.directives, c.kind);
    if (c.question == nullptr) {
      // No answers are scripted, since an error has to come without a question; the count of 0
      // after the catch confirms it.
      ScriptedDialogs dialogs;
      try {
        item->CheckUniqueName(u"Bar", u"Foo");
        // Reached only if no exception came. Without this line a rename that passes by mistake
        // would leave the test green.
        ADD_FAILURE() << "no error";
      } catch (const EQoToolsException& e) {
        EXPECT_EQ(e.Message(), c.error);
      }
      EXPECT_EQ(dialogs.Count(), 0);
      continue;
    }
    {
      // Each script sits in a block of its own, so it is gone before the next one is set up. OK
      // lets the rename go on, which shows as a plain return.
      ScriptedDialogs dialogs{mrOk};
      EXPECT_NO_THROW(item->CheckUniqueName(u"Bar", u"Foo"));
      // ASSERT instead of EXPECT, because the lines after it read the first dialog shown, which
      // must exist.
      ASSERT_EQ(dialogs.Count(), 1);
      EXPECT_EQ(dialogs.Shown()[0].text, c.question);
      EXPECT_EQ(dialogs.Shown()[0].type, TMsgDlgType::mtWarning);
      EXPECT_EQ(dialogs.Shown()[0].buttons, mbOKCancel);
    }
    {
      // Cancel stops the rename with EAbort, the runtime library's silent exception, and not with
      // EQoToolsException, which carries a message for the user.
      ScriptedDialogs dialogs{mrCancel};
      EXPECT_THROW(item->CheckUniqueName(u"Bar", u"Foo"), EAbort);
    }
    // Again nothing is scripted: keeping the name or moving to a free one must ask nothing. The
    // check takes the old and the new name as arguments and the test never renames the item, so
    // each call can start from Bar.
    ScriptedDialogs none;
    EXPECT_NO_THROW(item->CheckUniqueName(u"Foo", u"Foo")) << "same name: no check";
    EXPECT_NO_THROW(item->CheckUniqueName(u"Bar", u"Baz")) << "free name";
    EXPECT_EQ(none.Count(), 0);
  }
  // A field of the new name is an error in both languages.
  for (TSourceLanguageKind language : {kPascal, kCSharp}) {
    TClassItem* cls = NewClass(language);
    (cls->Add<TFieldItem>())->SetName(u"Foo");
    TMethodItem* item = AddMethod(cls, u"Bar", u"");
    ScriptedDialogs dialogs;
    try {
      // Goes through ValidateName and not CheckUniqueName directly. Foo is well formed as a name,
      // so the error expected is the one about the existing field, which shows that validation
      // includes the check for duplicates.
      item->ValidateName(u"Bar", u"Foo");
      ADD_FAILURE() << "no error";
    } catch (const EQoToolsException& e) {
      EXPECT_EQ(e.Message(), u"\"Foo\" already exists");
    }
  }
}

TEST_F(MemberItemsTest, CanAddToRefusesRealClashesOnly) {
  TClassItem* cls = NewClass(kPascal);
  AddMethod(cls, u"Foo", u"A: Integer", {pdOverload});
  // CanAddTo takes the name from the item itself, hence the SetName on each candidate. This one
  // differs in signature and carries overload, which is level 1 in PascalConflictLevels and still
  // allowed.
  auto overload = Candidate(kPascal, u"A: string", {pdOverload});
  overload->SetName(u"Foo");
  EXPECT_TRUE(overload->CanAddTo(cls));
  // The same parameters without overload are level 2, and here that is enough to refuse the item.
  // A rename would only have asked.
  auto plain = Candidate(kPascal, u"A: string");
  plain->SetName(u"Foo");
  EXPECT_FALSE(plain->CanAddTo(cls));
  // Has the very signature of the existing Foo(A: Integer) and no overload directive, so it would
  // be refused if it were not an operator.
  auto op = Candidate(kPascal, u"A: Integer", {}, mkOperator);
  op->SetName(u"Foo");
  EXPECT_TRUE(op->CanAddTo(cls)) << "operators always";
}

// ---- binding and modifiers ------------------------------------------------------------------

TEST_F(MemberItemsTest, BindingKindsAndAbstractness) {
  struct Case {
    TMethodDirectives before;
    TBindingKind binding;
    TMethodDirectives after;
  };
  // Setting a binding swaps the binding directive and leaves unrelated ones alone: override with
  // overload becomes virtual with overload. Abstract is kept when the new binding is override but
  // goes with static and message, and bkAbstract brings virtual along with it.
  const Case cases[] = {
      {{pdVirtual, pdAbstract}, bkMessage, {pdMessage}},
      {{pdVirtual, pdAbstract}, bkStatic, {}},
      {{pdOverride, pdOverload}, bkVirtual, {pdVirtual, pdOverload}},
      {{}, bkAbstract, {pdVirtual, pdAbstract}},
      {{pdDynamic, pdAbstract}, bkOverride, {pdOverride, pdAbstract}},
      {{pdMessage}, bkDynamic, {pdDynamic}},
  };
  for (const Case& c : cases) {
    TMethodItem method;
    method.SetDirectives(c.before);
    method.SetBindingKind(c.binding);
    // The whole set is compared, so a directive left behind fails just as a missing one does. The
    // binding is printed because these rows have no text to name them.
    EXPECT_EQ(method.Directives().ToBits(), c.after.ToBits()) << int(c.binding);
  }
  struct Read {
    TMethodDirectives directives;
    TBindingKind binding;
  };
  // Reading is not the mirror of setting. Override wins over virtual, and abstract is not reported
  // as a binding: virtual with abstract reads as virtual, and abstract alone reads as static.
  const Read reads[] = {{{pdOverride, pdVirtual}, bkOverride},
                        {{pdVirtual, pdAbstract}, bkVirtual},
                        {{pdDynamic}, bkDynamic},
                        {{pdMessage}, bkMessage},
                        {{pdAbstract}, bkStatic}};
  for (const Read& r : reads) {
    TMethodItem method;
    method.SetDirectives(r.directives);
    EXPECT_EQ(method.GetBindingKind(), r.binding);
  }
  struct Abstract {
    TMethodDirectives before;
    TMethodDirectives after;
  };
  // An abstract method has to be virtual in some form. With no binding, or with message, virtual
  // is put in; an override or dynamic already there is kept and abstract is added to it.
  const Abstract abstracts[] = {{{}, {pdVirtual, pdAbstract}},
                                {{pdMessage}, {pdVirtual, pdAbstract}},
                                {{pdOverride}, {pdOverride, pdAbstract}},
                                {{pdDynamic}, {pdDynamic, pdAbstract}}};
  for (const Abstract& a : abstracts) {
    TMethodItem method;
    method.SetDirectives(a.before);
    method.SetAbstract(true);
    EXPECT_EQ(method.Directives().ToBits(), a.after.ToBits());
    // After switching off, only the abstractness is checked; the test does not fix what happens to
    // a virtual that was put in by switching on.
    method.SetAbstract(false);
    EXPECT_FALSE(method.IsAbstractMethod());
  }
}

TEST_F(MemberItemsTest, MethodModifiersReplaceTheDirectives) {
  TClassItem* cls = NewClass(kCSharp);
  TMethodItem* method = AddMethod(cls, u"Run", u"", {pdOverload, pdInline, pdVirtual, pdClassMethod});
  // For a method the modifiers replace the full set of directives, so overload and inline go as
  // well, though they have no C# modifier. Properties behave differently: see PropertyModifiers,
  // where such directives stay.
  method->SetCSModifiers({csPublic, csOverride, csSealed, csAsync});
  EXPECT_EQ(method->Directives().ToBits(), (TMethodDirectives{pdOverride, pdSealed, pdAsync}).ToBits())
      << "overload, inline, class method and virtual are gone";
  EXPECT_EQ(method->Visibility(), kCSPublic);
  // The way back joins two sources: public is held as the visibility, the other three as
  // directives.
  EXPECT_EQ(method->GetCSModifiers().ToBits(), (TCSModifiers{csPublic, csOverride, csSealed, csAsync}).ToBits());

  // No C# compiler would take these nine together. The setter only translates modifiers and does
  // not judge the mix, so one call can cover them all.
  const TCSModifiers all{csStatic, csVirtual, csOverride, csAbstract, csNew, csExtern, csSealed, csUnsafe, csAsync};
  method->SetCSModifiers(all | TCSModifiers{csReadonly, csVolatile, csProtected});
  EXPECT_EQ(method->GetCSModifiers().ToBits(), (all | TCSModifiers{csProtected}).ToBits())
      << "readonly and volatile have no method directive";
}

TEST_F(MemberItemsTest, PartialMethodsCarryNoAccessModifier) {
  TClassItem* cls = NewClass(kCSharp);
  TMethodItem* partial = AddMethod(cls, u"Changed", u"", {pdPartial});
  TMethodItem* plain = AddMethod(cls, u"Other", u"");
  // FilterCSModifiers changes the set it is given and does not touch the method, so each check
  // starts from a set of its own.
  TCSModifiers mods{csPublic};
  partial->FilterCSModifiers(mods);
  EXPECT_TRUE((mods & kCSAccessModifiers).Empty()) << "public leaves a partial method";
  TCSModifiers plainMods{csPublic};
  plain->FilterCSModifiers(plainMods);
  EXPECT_TRUE(plainMods.Contains(csPublic));
  // The mode is process-wide and is left changed here; the fixture's guard puts it back. The same
  // partial method then keeps its public, so the filter looks at the mode on each call.
  SetCSharpLanguageMode(clmCSharp2);
  TCSModifiers oldMode{csPublic};
  partial->FilterCSModifiers(oldMode);
  EXPECT_TRUE(oldMode.Contains(csPublic)) << "before C# 3 partial methods do not exist";
}

// ---- implementation needs -----------------------------------------------------------------

TEST_F(MemberItemsTest, NeedsImplementation) {
  struct Case {
    const char* what;
    TSourceLanguageKind language;
    TDelphiLanguageMode mode;
    TClassKind owner;
    TMethodDirectives directives;
    bool needs;
  };
  // The mode decides the two record rows: methods in records came with Delphi 2006, so the Delphi
  // 2005 mode expects no implementation. In the C# rows it merely fills the column. Interface,
  // abstract, external and empty methods have no body to look for.
  const Case cases[] = {
      {"Pascal class method", kPascal, dlmDelphi10_1Win32, clClass, {}, true},
      {"Pascal interface method", kPascal, dlmDelphi10_1Win32, clInterface, {}, false},
      {"abstract method", kPascal, dlmDelphi10_1Win32, clClass, {pdVirtual, pdAbstract}, false},
      {"external method", kPascal, dlmDelphi10_1Win32, clClass, {pdExternal}, false},
      {"empty method", kPascal, dlmDelphi10_1Win32, clClass, {pdEmpty}, false},
      {"Delphi 2005 record", kPascal, dlmDelphi9Win32, clRecord, {}, false},
      {"Delphi 2006 record", kPascal, dlmDelphi10Win32, clRecord, {}, true},
      {"C# class method", kCSharp, dlmDelphi10_1Win32, clClass, {}, true},
      {"C# interface method", kCSharp, dlmDelphi10_1Win32, clInterface, {}, false},
      {"C# extern method", kCSharp, dlmDelphi10_1Win32, clClass, {pdExternal}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Set for each row, so that none inherits the mode of the row before it.
    SetDelphiLanguageMode(c.mode);
    TClassItem* cls = NewClass(c.language, c.owner);
    EXPECT_EQ(AddMethod(cls, u"Run", u"", c.directives)->NeedsImplementation(), c.needs);
  }
  // Without an owner there is no interface and no old-style record to rule a body out, so the
  // answer is yes.
  TMethodItem loose;
  EXPECT_TRUE(loose.NeedsImplementation()) << "no owner";
}

TEST_F(MemberItemsTest, PropertyAndEventNeedImplementation) {
  struct Case {
    const char* what;
    TSourceLanguageKind language;
    TClassKind owner;
    TPropertyDirectives directives;
    bool event;
    bool multicast;
    bool needs;
  };
  // In the C# rows a property needs bodies unless it is auto-implemented, abstract or in an
  // interface. An event needs them only when it is multicast, which here stands for written
  // accessors, and not abstract. Pascal properties and events need an implementation, except for
  // the external one.
  const Case cases[] = {
      {"C# auto-property", kCSharp, clClass, {prAutoImplemented}, false, false, false},
      {"C# property with bodies", kCSharp, clClass, {}, false, false, true},
      {"C# abstract property", kCSharp, clClass, {prAbstract}, false, false, false},
      {"C# interface property", kCSharp, clInterface, {}, false, false, false},
      {"C# field-like event", kCSharp, clClass, {}, true, false, false},
      {"C# event with accessors", kCSharp, clClass, {}, true, true, true},
      {"C# abstract event with accessors", kCSharp, clClass, {prAbstract}, true, true, false},
      {"Pascal property", kPascal, clClass, {}, false, false, true},
      {"Pascal event", kPascal, clClass, {}, true, false, true},
      {"Pascal external property", kPascal, clClass, {prExternal}, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TClassItem* cls = NewClass(c.language, c.owner);
    // An event item is a property item too, so the setters below and the question asked serve both
    // branches.
    TPropertyItem* property = c.event ? cls->Add<TEventItem>() : cls->Add<TPropertyItem>();
    property->SetName(u"Value");
    property->SetDirectives(c.directives);
    property->SetIsMulticast(c.multicast);
    EXPECT_EQ(property->NeedsImplementation(), c.needs);
    // An accessor method below the property follows the property's answer.
    TMethodItem* accessor = AddMethod(property, u"get", u"");
    EXPECT_EQ(accessor->NeedsImplementation(), c.needs);
  }
}

TEST_F(MemberItemsTest, CSharpAccessorLinesBelongToAPropertyWithoutBodies) {
  TClassItem* cls = NewClass(kCSharp);
  auto* property = cls->Add<TPropertyItem>();
  property->SetName(u"Value");
  property->SetLineNr(10);
  property->SetEndLine(12);
  TMethodItem* getter = AddMethod(property, u"get", u"");
  getter->SetLineNr(11);
  getter->SetEndLine(11);
  EXPECT_EQ(property->FindItemAtLine(11), getter);
  property->SetDirective(prAutoImplemented, true);
  EXPECT_EQ(property->FindItemAtLine(11), property);
  EXPECT_EQ(property->FindItemAtLine(20), nullptr);
}

// ---- display texts ----------------------------------------------------------------------------

TEST_F(MemberItemsTest, RoutineDisplayTexts) {
  struct Case {
    TSourceLanguageKind language;
    TMethodKind kind;
    const Char* params;
    const Char* dataName;
    bool showParams;
    const Char* text;
  };
  // An empty parameter list is shown as "( )" even when parameters are hidden; only a filled one
  // shrinks to "(...)". The result type is shown for functions, so the procedure drops its
  // Boolean, and a C# mkMethod without a type reads void.
  const Case cases[] = {
      {kPascal, mkFunction, u"", u"Integer", true, u"Foo( ): Integer;"},
      {kPascal, mkFunction, u"A: Integer; B: string", u"Boolean", true, u"Foo(A: Integer; B: string): Boolean;"},
      {kPascal, mkFunction, u"A: Integer", u"Boolean", false, u"Foo(...): Boolean;"},
      {kPascal, mkProcedure, u"A: Integer", u"Boolean", true, u"Foo(A: Integer);"},
      {kPascal, mkFunction, u"", u"", true, u"Foo( );"},
      {kPascal, mkConstructor, u"", u"", false, u"Foo( );"},
      {kCSharp, mkMethod, u"int a", u"", true, u"Foo(int a): void;"},
      {kCSharp, mkProcedure, u"", u"", true, u"Foo( );"},
  };
  for (const Case& c : cases) {
    // Process-wide and switched off by some rows; TearDown turns it on again for the other tests.
    SetShowParamsInDisplayTexts(c.showParams);
    TClassItem* cls = NewClass(c.language);
    TMethodItem* method = AddMethod(cls, u"Foo", c.params, {}, c.kind);
    method->SetDataName(c.dataName);
    EXPECT_EQ(method->GetDisplayText(), c.text);
  }
}

TEST_F(MemberItemsTest, PropertyDisplayTexts) {
  struct Case {
    TSourceLanguageKind language;
    TPropertyDirectives directives;
    const Char* text;
  };
  // A Pascal override leaves out the type and says "override" instead, while the same directive in
  // C# changes nothing. With both prArray and prIndex the array part follows the name and the
  // index part ends the text.
  const Case cases[] = {
      {kPascal, {}, u"Count: Integer"},
      {kPascal, {prOverride}, u"Count override"},
      {kPascal, {prArray}, u"Count[I: Integer] : Integer"},
      {kPascal, {prIndex}, u"Count: Integer index 3"},
      {kPascal, {prArray, prIndex}, u"Count[I: Integer] : Integer index 3"},
      {kCSharp, {prOverride}, u"Count: Integer"},
  };
  for (const Case& c : cases) {
    TClassItem* cls = NewClass(c.language);
    auto* property = cls->Add<TPropertyItem>();
    property->SetName(u"Count");
    property->SetDataName(u"Integer");
    // The array and index texts are set for each row but appear only where prArray or prIndex is
    // among the directives, so a text left on an item does not leak into its display.
    property->SetArrayStr(u"I: Integer");
    property->SetIndexStr(u"3");
    property->SetDirectives(c.directives);
    EXPECT_EQ(property->GetDisplayText(), c.text);
  }
}

// ---- links -------------------------------------------------------------------------------------

TEST_F(MemberItemsTest, LinksNeverDangle) {
  TClassItem* cls = NewClass(kPascal);
  TMethodItem* decl = AddMethod(cls, u"Run", u"");
  // The implementation goes into the module, beside the class, as in Pascal source, where bodies
  // stand outside the class declaration.
  auto* impl = cls->Parent()->Add<TMethodImplItem>();
  impl->SetName(u"Run");
  // The two directions are separate links, so each has to be set. Each target also keeps track of
  // the items that link to it, which is how freeing it can clear their pointers.
  decl->SetImplRef(impl);
  impl->SetDeclRef(decl);
  // With a link set, both calls go across to the other item. Without one they answer the item
  // itself, as checked further down once the implementation is gone, so callers do not get null.
  EXPECT_EQ(decl->GetImplementationOrSelf(), impl);
  EXPECT_EQ(impl->GetDeclarationOrSelf(), decl);
  EXPECT_EQ(cls->GetChild(0)->GetImplementationLink(), impl);

  // A copy shares the links; freeing the implementation clears them all.
  TMethodItem copy;
  copy.Assign(*decl);
  EXPECT_EQ(copy.ImplRef(), impl);
  delete impl;
  EXPECT_EQ(decl->ImplRef(), nullptr);
  // The copy stands in no tree, yet its link is cleared too: Assign has to register the copy with
  // the target and not just take over the pointer.
  EXPECT_EQ(copy.ImplRef(), nullptr);
  EXPECT_EQ(decl->GetImplementationOrSelf(), decl);

  // Freeing a declaration clears its implementation's DeclRef; re-linking
  // leaves the old target's bookkeeping.
  auto* impl2 = cls->Parent()->Add<TMethodImplItem>();
  TMethodItem* other = AddMethod(cls, u"Other", u"");
  impl2->SetDeclRef(decl);
  impl2->SetDeclRef(other);
  // The link has moved on to another method by now. If the old target still listed impl2, this
  // delete would clear a link that no longer points to it.
  delete decl;
  EXPECT_EQ(impl2->DeclRef(), other);
  delete other;
  EXPECT_EQ(impl2->DeclRef(), nullptr);

  // Property links: freeing the property clears its accessors' PropRef;
  // freeing an accessor first leaves nothing behind either.
  auto* property = cls->Add<TPropertyItem>();
  auto* field = cls->Add<TFieldItem>();
  TMethodItem* getter = AddMethod(cls, u"GetValue", u"");
  field->SetPropRef(property);
  getter->SetPropRef(property);
  EXPECT_TRUE(field->HasPropertyLink());
  // The accessor goes before the property. Had its entry stayed with the property, the next delete
  // would write into freed memory.
  delete getter;
  delete property;
  EXPECT_EQ(field->PropRef(), nullptr);

  // Freeing a whole tree with links across it is clean (the sanitizers
  // watch this).
  auto module = std::make_unique<TModuleItem>();
  auto* cls2 = module->Add<TClassItem>();
  TMethodItem* a = AddMethod(cls2, u"A", u"");
  auto* b = module->Add<TMethodImplItem>();
  a->SetImplRef(b);
  b->SetDeclRef(a);
  // A local that outlives the module, linked to an item inside it, so clearing must also reach
  // items outside the tree being freed.
  TMethodItem outside;
  outside.SetImplRef(b);
  // The two routines point at each other while the module frees them. Whichever goes first has to
  // clear the other's link, or the second would follow a pointer to a freed item.
  module.reset();
  EXPECT_EQ(outside.ImplRef(), nullptr);
}

// One target, many links to it (accessors of a property, implementations of
// a declaration): each link leaves the target's bookkeeping when it is
// re-pointed or its item is freed, in any order, and freeing the target
// clears exactly the links still left (the sanitizers watch the rest).
TEST_F(MemberItemsTest, ManyLinksToOneItemLeaveInAnyOrder) {
  // With 1 the first and the last are the same item, so it is re-pointed and then freed, and the
  // lists end empty. With 2 one link is left, and from 3 on there is also a middle one.
  for (int count : {1, 2, 3, 5, 9}) {
    SCOPED_TRACE(count);
    TClassItem* cls = NewClass(kPascal);
    auto* property = cls->Add<TPropertyItem>();
    TMethodItem* decl = AddMethod(cls, u"Run", u"");
    TMethodItem* other = AddMethod(cls, u"Other", u"");
    std::vector<TMethodItem*> accessors;
    std::vector<TMethodImplItem*> impls;
    for (int i = 0; i < count; ++i) {
      accessors.push_back(AddMethod(cls, u"Get" + IntToStr(i), u""));
      accessors.back()->SetPropRef(property);
      impls.push_back(cls->Parent()->Add<TMethodImplItem>());
      impls.back()->SetDeclRef(decl);
    }
    // The first re-pointed, the last freed, one in the middle linked to the
    // routine twice over (as its declaration and its implementation).
    accessors.front()->SetPropRef(nullptr);
    impls.front()->SetDeclRef(other);
    delete accessors.back();
    accessors.pop_back();
    delete impls.back();
    impls.pop_back();
    // One accessor has just been removed, so index 1 exists only from a count of 3 on. The two
    // links make the same item appear twice with one target, and both entries have to be found
    // when that target is freed.
    if (count > 2) {
      accessors[1]->SetDeclRef(decl);
      accessors[1]->SetImplRef(decl);
    }
    // The targets go while links to them remain. The first accessor and the first implementation
    // have already left and must not be touched on their behalf.
    delete property;
    delete decl;
    for (TMethodItem* accessor : accessors) {
      EXPECT_EQ(accessor->PropRef(), nullptr);
      EXPECT_FALSE(accessor->HasPropertyLink());
      EXPECT_EQ(accessor->DeclRef(), nullptr);
      EXPECT_EQ(accessor->ImplRef(), nullptr);
    }
    // Only the first implementation was moved to the other routine before the declaration was
    // freed, so it alone still has a target.
    for (size_t i = 0; i < impls.size(); ++i) EXPECT_EQ(impls[i]->DeclRef(), i == 0 ? other : nullptr);
    delete other;
    // For a count of 1 the only implementation was deleted above, so there is no front to look at.
    if (!impls.empty()) {
      EXPECT_EQ(impls.front()->DeclRef(), nullptr);
    }
  }
}

TEST_F(MemberItemsTest, AssignCopiesLinksButNotBodyPositions) {
  TClassItem* cls = NewClass(kPascal);
  TMethodItem* decl = AddMethod(cls, u"Run", u"A: Integer", {pdVirtual}, mkFunction);
  auto* impl = cls->Parent()->Add<TMethodImplItem>();
  decl->SetImplRef(impl);
  decl->SetDataName(u"Boolean");
  decl->SetLineNr(5);
  decl->SetHeaderEndLine(6);
  decl->SetBeginLine(3);
  decl->SetBeginPos(4);
  decl->SetBodyEndLine(20);
  decl->SetBodyEndPos(7);
  decl->SetCallConvention(ccStdCall);

  TMethodImplItem copy;
  // Set beforehand to tell "left alone" from "copied": the 1 survives the Assign, where a copied
  // value would be 20.
  copy.SetBodyEndLine(1);
  copy.Assign(*decl);
  EXPECT_EQ(copy.ImplRef(), impl);
  EXPECT_EQ(copy.BeginLine(), 6) << "the source's body start line";
  EXPECT_EQ(copy.BeginPos(), 0);
  EXPECT_EQ(copy.BodyEndLine(), 1);
  EXPECT_EQ(copy.BodyEndPos(), 0);
  EXPECT_EQ(copy.Parameters(), u"A: Integer");
  EXPECT_EQ(copy.DataNameField(), u"Boolean");
  EXPECT_EQ(copy.CallConvention(), ccStdCall);
  EXPECT_EQ(copy.MethodKind(), mkFunction);
  EXPECT_EQ(copy.BaseClass(), u"TFoo") << "an implementation copied from a method names its class";
  // The lookup name joins the class and the routine with a dot. The class part comes from the base
  // class that Assign filled in from the owner of the declaration.
  EXPECT_EQ(copy.GetLookupName(), u"TFoo.Run");
}

TEST_F(MemberItemsTest, ImplementationFillsInCommentsAndHints) {
  TMethodItem decl;
  TMethodImplItem impl;
  // Both items are locals, and impl, declared last, is destroyed first; its going clears this link
  // before decl is destroyed.
  decl.SetImplRef(&impl);
  impl.SetCommentText(u"from the body");
  impl.SetHintDirectives({hdDeprecated});
  decl.SetHintDirectives({hdPlatform});
  TStringList lines;
  lines.Add(u"// doc");
  impl.SetCommentLines(&lines);
  // The two kinds of information are combined in different ways. Comments fall back: the
  // implementation's text is used only while the declaration has none of its own. Hints are
  // joined: platform from the declaration and deprecated from the body are both reported.
  EXPECT_EQ(decl.GetCommentText(), u"from the body");
  EXPECT_EQ(decl.GetHintDirectives().ToBits(), (THintDirectives{hdDeprecated, hdPlatform}).ToBits());
  TStringList out;
  decl.GetCommentLines(out);
  ASSERT_EQ(out.Count(), 1);
  EXPECT_EQ(out.Get(0), u"// doc");
  decl.SetCommentText(u"own");
  EXPECT_EQ(decl.GetCommentText(), u"own");
  // Two items naming each other as implementation do not recurse.
  impl.SetImplRef(&decl);
  EXPECT_EQ(decl.GetHintDirectives().ToBits(), (THintDirectives{hdDeprecated, hdPlatform}).ToBits());
}

TEST_F(MemberItemsTest, BodyLinesFollowEdits) {
  TProcData proc;
  proc.SetLineNr(10);
  proc.SetHeaderEndLine(10);
  proc.SetBeginLine(12);
  proc.SetBodyEndLine(20);
  EXPECT_EQ(proc.GetBodyStartLine(), 12);
  EXPECT_EQ(proc.GetLastLine(), 20);
  proc.LinesInserted(nullptr, 11, 3);
  EXPECT_EQ(proc.BeginLine(), 15);
  EXPECT_EQ(proc.BodyEndLine(), 23);
  EXPECT_EQ(proc.LineNr(), 10);
  // Two lines taken out at 21 pull the end of the body from 23 back to 21. Its beginning at 15
  // lies above them and is not moved.
  proc.LinesDeleted(nullptr, 21, 2);
  EXPECT_EQ(proc.BodyEndLine(), 21);
  // The first argument names the item that caused the edit. Inserting five lines at 0 would
  // otherwise have moved the body from 15 to 20.
  proc.LinesInserted(&proc, 0, 5);
  EXPECT_EQ(proc.BeginLine(), 15) << "the sender's own lines stay";
}

// ---- properties ---------------------------------------------------------------------------

TEST_F(MemberItemsTest, PropertyParamsAndAccessorNames) {
  // The prefixes are set here instead of relying on the defaults, so the names expected below
  // follow from this test alone. The object is shared by the whole process and is released in
  // TearDown.
  TPreferences& prefs = LanguagePreferences(kPascal);
  prefs.SetReadMethodPrefix(u"Get");
  prefs.SetWriteMethodPrefix(u"Set");
  prefs.SetMulticastAddPrefix(u"add_");
  prefs.SetMulticastRemovePrefix(u"remove_");
  struct Case {
    TPropertyDirectives directives;
    const Char* indexParams;
    const Char* accessorParams;  // const, "Value"
  };
  // The order is fixed: array parameters, then the index, then the value, joined by semicolons.
  // ArrayStr is set for each row but counts only with prArray, while "Index: Integer" comes from
  // prIndex alone, as no index text is set here.
  const Case cases[] = {
      {{}, u"", u"const Value: string"},
      {{prArray}, u"I: Integer", u"I: Integer; const Value: string"},
      {{prIndex}, u"Index: Integer", u"Index: Integer; const Value: string"},
      {{prArray, prIndex}, u"I: Integer; Index: Integer", u"I: Integer; Index: Integer; const Value: string"},
  };
  for (const Case& c : cases) {
    TPropertyItem property;
    property.SetName(u"Caption");
    property.SetDataName(u"string");
    property.SetArrayStr(u"I: Integer");
    property.SetDirectives(c.directives);
    EXPECT_EQ(property.PropertyIndexParams(), c.indexParams);
    EXPECT_EQ(property.PropertyAccessorParams(true, u"Value"), c.accessorParams);
  }
  TPropertyItem property;
  property.SetName(u"Caption");
  property.SetDataName(u"string");
  // Passing false leaves out the const, and the second argument is the name given to the value
  // parameter.
  EXPECT_EQ(property.PropertyAccessorParams(false, u"AValue"), u"AValue: string");
  EXPECT_EQ(property.GetReadMethodName(), u"GetCaption");
  EXPECT_EQ(property.GetWriteMethodName(), u"SetCaption");
  // Applies the prefix to a name handed in, without renaming the property: the checks after it
  // still read Caption.
  EXPECT_EQ(property.PropertyReadMethodName(u"Text"), u"GetText");
  // The same two calls switch to the other pair of prefixes for a multicast property: the read
  // name becomes the adding method and the write name the removing one.
  property.SetIsMulticast(true);
  EXPECT_EQ(property.GetReadMethodName(), u"add_Caption");
  EXPECT_EQ(property.GetWriteMethodName(), u"remove_Caption");
  prefs.SetStateFieldPrefix(u"F");
  EXPECT_EQ(property.StateFieldNameFor(), u"FCaption");
}

// The optional texts of an item are kept apart from it: each keeps its own
// value whatever the others do, an emptied text reads empty, and a
// reference to one stays valid while the others are set, emptied and set
// again.
TEST_F(MemberItemsTest, OptionalTextsKeepTheirValuesAndReferences) {
  TPropertyItem property;
  EXPECT_EQ(property.IndexStr(), u"");
  EXPECT_EQ(property.DeprecatedText(), u"");
  property.SetIndexStr(u"3");
  // Kept as a reference and as an address: the address shows later that the text was not moved,
  // and the reference that it can still be read after the other texts have been set.
  const String& index = property.IndexStr();
  const String* indexAddress = &index;
  property.SetDeprecatedText(u"'old'");
  property.SetStorageStr(u"IsStored");
  property.SetDefaultStr(u"0");
  property.SetArrayStr(u"I: Integer");
  property.SetImplementsStr(u"IFoo");
  property.SetNotifyStr(u"Changed");
  property.SetDispID(u"12");
  property.SetTypeConstraints(u"T: class");
  property.SetGenericNameText(u"Caption<T>");
  // One text is emptied and another set again while the reference is held, the two changes most
  // likely to shift how the texts are stored.
  property.SetStorageStr(String());
  property.SetDefaultStr(u"1");
  EXPECT_EQ(&property.IndexStr(), indexAddress);
  EXPECT_EQ(index, u"3");
  EXPECT_EQ(property.StorageStr(), u"");
  EXPECT_EQ(property.DefaultStr(), u"1");
  EXPECT_EQ(property.DeprecatedText(), u"'old'");
  EXPECT_EQ(property.ArrayStr(), u"I: Integer");
  EXPECT_EQ(property.ImplementsStr(), u"IFoo");
  EXPECT_EQ(property.NotifyStr(), u"Changed");
  EXPECT_EQ(property.DispID(), u"12");
  EXPECT_EQ(property.TypeConstraints(), u"T: class");
  EXPECT_EQ(property.GetGenericName(), u"Caption<T>");
  // A text set from another of the same item's texts.
  property.SetNotifyStr(property.NotifyStr() + property.IndexStr());
  EXPECT_EQ(property.NotifyStr(), u"Changed3");

  TPropertyItem copy;
  // Given a value beforehand, so that Assign has to replace it with 3 and not merely fill a gap.
  copy.SetIndexStr(u"9");
  copy.Assign(property);
  EXPECT_EQ(copy.IndexStr(), u"3");
  EXPECT_EQ(copy.StorageStr(), u"");
  EXPECT_EQ(copy.DefaultStr(), u"1");
  EXPECT_EQ(copy.DeprecatedText(), u"'old'");
  EXPECT_EQ(copy.GenericNameText(), u"Caption<T>");
  // Emptying the source must not reach the copy, so the two do not share their texts. The
  // reference taken at the start stays usable and now reads empty.
  property.SetIndexStr(String());
  EXPECT_EQ(copy.IndexStr(), u"3");
  EXPECT_EQ(index, u"");
}

// RefBaseClass and BaseClass are set apart, whichever is set first, and
// whether or not they hold the same text.
TEST_F(MemberItemsTest, ReferenceBaseClassIsIndependentOfTheBaseClass) {
  TMethodImplItem impl;
  EXPECT_EQ(impl.RefBaseClass(), u"");
  impl.SetBaseClass(u"TList");
  EXPECT_EQ(impl.BaseClass(), u"TList");
  EXPECT_EQ(impl.RefBaseClass(), u"");
  // Both texts are now the same. When the base class changes on the next line, the reference class
  // has to keep TList and not follow it.
  impl.SetRefBaseClass(u"TList");
  impl.SetBaseClass(u"TQueue");
  EXPECT_EQ(impl.RefBaseClass(), u"TList");
  impl.SetRefBaseClass(u"TList<1>");
  impl.SetBaseClass(u"TList");
  EXPECT_EQ(impl.RefBaseClass(), u"TList<1>");
  impl.SetRefBaseClass(u"TList");
  EXPECT_EQ(impl.RefBaseClass(), u"TList");
  impl.SetRefBaseClass(String());
  EXPECT_EQ(impl.RefBaseClass(), u"");
  EXPECT_EQ(impl.BaseClass(), u"TList");

  impl.SetRefBaseClass(u"TList<1>");
  TMethodImplItem copy;
  // The copy starts with texts of its own, so the checks show that Assign replaces both and does
  // not keep an old one.
  copy.SetBaseClass(u"TOther");
  copy.SetRefBaseClass(u"TOther");
  copy.Assign(impl);
  EXPECT_EQ(copy.BaseClass(), u"TList");
  EXPECT_EQ(copy.RefBaseClass(), u"TList<1>");
  // The source now holds the same text twice. The copy has to treat them as two values as well:
  // changing its base class below leaves the reference class at TList.
  impl.SetRefBaseClass(u"TList");
  TMethodImplItem same;
  same.Assign(impl);
  EXPECT_EQ(same.RefBaseClass(), u"TList");
  same.SetBaseClass(u"TDictionary");
  EXPECT_EQ(same.RefBaseClass(), u"TList");
}

// The setters that take their text over answer as the copying ones, step
// by step, texts of heap length included; the text taken over is the one
// kept.
TEST_F(MemberItemsTest, BaseClassSettersTakingTheTextOverAnswerAsTheCopyingOnes) {
  struct Step {
    bool ref;  // SetRefBaseClass, else SetBaseClass
    const Char* text;
  };
  // The order matters, as each step works on what the earlier ones left. The pairs pass through
  // equal texts, a reference that is the base class plus "<1>", an emptied reference and unrelated
  // names. They end with TOther and TOther<1,2>.
  const std::vector<Step> steps = {
      {false, u"TSomeLongBaseClassName"},
      {true, u"TSomeLongBaseClassName"},
      {false, u"TAnotherLongClassName"},
      {true, u"TSomeLongBaseClassName<1>"},
      {false, u"TSomeLongBaseClassName"},
      {true, u"TSomeLongBaseClassName"},
      {true, u""},
      {false, u"T"},
      {true, u"TOther<1,2>"},
      {false, u"TOther"},
  };
  TMethodImplItem copied;
  TMethodImplItem taken;
  for (size_t i = 0; i < steps.size(); ++i) {
    const String text = steps[i].text;
    String owned = text;
    // Noted before the move. A long text hands over its heap buffer when moved, so finding the
    // same address in the item afterwards shows that no copy was made.
    const Char* const buffer = owned.data();
    if (steps[i].ref) {
      copied.SetRefBaseClass(text);
      taken.SetRefBaseClass(std::move(owned));
    } else {
      copied.SetBaseClass(text);
      taken.SetBaseClass(std::move(owned));
      // A text of up to seven characters may be stored inside the string object itself, where a
      // move has no buffer to hand over. So the address is compared for the long names only, and
      // "T" and "TOther" are left out.
      if (text.size() > 7) {
        EXPECT_EQ(taken.BaseClass().data(), buffer) << "step " << i;
      }
    }
    EXPECT_EQ(taken.BaseClass(), copied.BaseClass()) << "step " << i;
    EXPECT_EQ(taken.RefBaseClass(), copied.RefBaseClass()) << "step " << i;
  }
  EXPECT_EQ(taken.BaseClass(), u"TOther");
  EXPECT_EQ(taken.RefBaseClass(), u"TOther<1,2>");
}

TEST_F(MemberItemsTest, IndexerRulesPerLanguage) {
  TClassItem* pascal = NewClass(kPascal);
  auto* items = pascal->Add<TPropertyItem>();
  items->SetName(u"Items");
  items->SetArrayStr(u"Index: Integer");
  // In Pascal an indexer takes both the array and the default array directive, and a language mode
  // that has indexers; the lines below take away the mode and then the default array.
  items->SetDirectives({prArray, prDefaultArray});
  EXPECT_TRUE(items->IsIndexerProperty());
  SetDelphiLanguageMode(dlmDelphi7Win32);
  EXPECT_FALSE(items->IsIndexerProperty()) << "never in the Delphi 7 mode";
  // Back to the newer mode first, so that the next answer depends on the missing default array
  // alone.
  SetDelphiLanguageMode(dlmDelphi10_1Win32);
  items->SetDirective(prDefaultArray, false);
  EXPECT_FALSE(items->IsIndexerProperty()) << "Pascal needs the default array";

  TClassItem* cs = NewClass(kCSharp);
  auto* indexer = cs->Add<TPropertyItem>();
  indexer->SetName(u"this");
  indexer->SetArrayStr(u"int index");
  // In C# the array directive is enough: no default array is set, and the property still counts as
  // an indexer.
  indexer->SetDirectives({prArray});
  EXPECT_TRUE(indexer->IsIndexerProperty());
  EXPECT_FALSE(indexer->IsNameEditable());
  EXPECT_NO_THROW(indexer->ValidateName(u"this", u"this"));
  // The name of a C# indexer is compared exactly, so another word, another case and a trailing
  // blank are all refused.
  for (const Char* name : {u"Item", u"This", u"this "}) {
    try {
      indexer->ValidateName(u"this", name);
      ADD_FAILURE() << "accepted an indexer name";
    } catch (const EQoToolsException& e) {
      EXPECT_EQ(e.Message(), u"Invalid indexer name");
    }
  }
  // A second indexer with the same index signature cannot be added; one with
  // another signature can.
  auto same = std::make_unique<TPropertyItem>();
  same->SetLanguageKind(kCSharp);
  same->SetName(u"this");
  same->SetDirectives({prArray});
  same->SetArrayStr(u"int i");
  // The parameter name does not count: int i matches the existing int index and gives 2. With
  // string key the level is 0, where two Pascal indexers of one name would still give 1, as
  // PascalPropertyConflicts shows.
  EXPECT_EQ(same->ConflictLevel(cs, u"this"), 2);
  EXPECT_FALSE(same->CanAddTo(cs));
  same->SetArrayStr(u"string key");
  EXPECT_EQ(same->ConflictLevel(cs, u"this"), 0);
  EXPECT_TRUE(same->CanAddTo(cs));
}

TEST_F(MemberItemsTest, PascalPropertyConflicts) {
  const QuestionHandlerScope routing(RouteQuestionsToDialogs());  // questions reach the scripted dialogs
  struct Case {
    const char* what;
    bool newIndexer;
    const Char* newArray;
    bool existingIndexer;
    int level;
    const Char* question;
  };
  // Two indexers of one name give 1, or 2 when the index types match, and both levels ask the
  // user. An existing plain property gives 3, whether or not the new one is an indexer, and that
  // is an error without a question.
  const Case cases[] = {
      {"another indexer of that name", true, u"Key: string", true, 1,
       u"An indexer property named Items already exists. Continue?"},
      {"identical index signature", true, u"I: Integer", true, 2,
       u"An indexer property named Items with identical signature already exists. Continue?"},
      {"plain property of that name", false, u"", false, 3, nullptr},
      {"indexer against a plain property", true, u"I: Integer", false, 3, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TClassItem* cls = NewClass(kPascal);
    auto* existing = cls->Add<TPropertyItem>();
    existing->SetName(u"Items");
    if (c.existingIndexer) {
      existing->SetDirectives({prArray, prDefaultArray});
      existing->SetArrayStr(u"Index: Integer");
    }
    // Already in the class but under another name, so the check for Items meets only the existing
    // property.
    auto* item = cls->Add<TPropertyItem>();
    item->SetName(u"Other");
    if (c.newIndexer) {
      item->SetDirectives({prArray, prDefaultArray});
      item->SetArrayStr(c.newArray);
    }
    EXPECT_EQ(item->ConflictLevel(cls, u"Items"), c.level);
    if (c.question == nullptr) {
      try {
        item->CheckUniqueName(u"Other", u"Items");
        ADD_FAILURE() << "no error";
      } catch (const EQoToolsException& e) {
        EXPECT_EQ(e.Message(), u"\"Items\" already exists");
      }
      continue;
    }
    // The answers are used up in order: the first check gets OK and returns, the second gets
    // Cancel and aborts. The first changes no name, so the second asks again, which gives the two
    // dialogs counted below.
    ScriptedDialogs dialogs{mrOk, mrCancel};
    EXPECT_NO_THROW(item->CheckUniqueName(u"Other", u"Items"));
    EXPECT_THROW(item->CheckUniqueName(u"Other", u"Items"), EAbort);
    ASSERT_EQ(dialogs.Count(), 2);
    EXPECT_EQ(dialogs.Shown()[0].text, c.question);
  }
}

TEST_F(MemberItemsTest, PropertyModifiers) {
  TClassItem* cls = NewClass(kCSharp);
  auto* property = cls->Add<TPropertyItem>();
  property->SetDirectives({prArray, prAutoImplemented, prOverride});
  // Seven of the eight modifier directives get set, with csNew turning into prReintroduce. The
  // eighth, prOverride, was there before and is cleared because it is not in the list. Protected
  // is an access level and so does not appear among the directives.
  property->SetCSModifiers({csProtected, csNew, csStatic, csVirtual, csAbstract, csExtern, csSealed, csUnsafe});
  EXPECT_EQ(property->Directives().ToBits(),
            (TPropertyDirectives{prArray, prAutoImplemented, prReintroduce, prStatic, prVirtual, prAbstract, prExternal,
                                 prSealed, prUnsafe})
                .ToBits())
      << "the eight modifier directives are set or cleared, the others stay";
  EXPECT_EQ(property->GetCSModifiers().ToBits(),
            (TCSModifiers{csProtected, csNew, csStatic, csVirtual, csAbstract, csExtern, csSealed, csUnsafe}).ToBits());
}

// ---- links objects ------------------------------------------------------------------------------

// A links class that counts its updates.
class CountingLinks : public TPropLinksData {
 public:
  using TPropLinksData::TPropLinksData;
  // Only counts and reads no links, so the test can tell when the model calls for an update.
  void Update() override { ++updates; }
  // Ties the object to Pascal. The end of the test relies on it: a C# property must not be served
  // by this class.
  TSourceLanguageKind GetLanguageKind() const override { return TSourceLanguageKind::lanPascal; }
  int updates = 0;
};
// An entry for the table of links classes: a name, a function that makes an object and one that
// tests whether an object belongs to the class. The table is given a pointer to it, so it has to
// live as long as the process.
const TPropLinksClass kCountingLinks{u"CountingLinks", &ConstructPropLinks<CountingLinks>,
                                     &IsPropLinksInstance<CountingLinks>};

TEST_F(MemberItemsTest, PropertyLinksFollowTheClassTable) {
  TClassItem* cls = NewClass(kPascal);
  auto* property = cls->Add<TPropertyItem>();
  property->SetName(u"Value");

  // The base class in the slot: one object, kept across calls.
  TPropLinksData* base = property->GetPropertyLinks();
  ASSERT_NE(base, nullptr);
  EXPECT_EQ(property->GetPropertyLinks(), base);
  EXPECT_EQ(base->Property(), property);
  EXPECT_EQ(base->GetClassItem(), cls);

  // The wizards' class replaces it, reads its links once when made, and
  // re-reads them on every update of the class.
  SetPropertyLinksClass(kPascal, &kCountingLinks);
  // From here on the pointer base is out of date, because the property has changed to an object of
  // the new class.
  auto* counting = dynamic_cast<CountingLinks*>(property->GetPropertyLinks());
  ASSERT_NE(counting, nullptr);
  EXPECT_EQ(counting->updates, 1);
  EXPECT_EQ(property->GetPropertyLinks(), counting);
  cls->UpdatePropertyLinks();
  // Two and not three: the second GetPropertyLinks call above handed out the existing object
  // without updating it.
  EXPECT_EQ(counting->updates, 2);
  counting->Locked = 1;
  cls->RefreshPropertyLinks();
  EXPECT_EQ(counting->updates, 2) << "locked links are not refreshed";
  // The lock holds back RefreshPropertyLinks only; UpdatePropertyLinks goes ahead all the same and
  // brings the count to 3.
  cls->UpdatePropertyLinks();
  EXPECT_EQ(counting->updates, 3);
  EXPECT_EQ(property->GetLinks(kCountingLinks), counting);
  EXPECT_EQ(property->GetLinks(TPropLinksData::kClass), counting) << "derived classes count";

  // An empty slot: the old object goes and there is none.
  SetPropertyLinksClass(kPascal, nullptr);
  SetPropertyLinksClass(kCSharp, nullptr);
  TClassItem* csClass = NewClass(kCSharp);
  auto* csProperty = csClass->Add<TPropertyItem>();
  EXPECT_EQ(csProperty->GetPropertyLinks(), nullptr);
  // With its slot empty no new object is made for Pascal, but the one already there stays, since
  // its language still fits the property.
  EXPECT_EQ(property->GetPropertyLinks(), counting) << "it still serves Pascal";
  // The result is not used. The call asks for a Pascal links object on a C# property, and the next
  // two lines check that it is neither handed out nor left on the item.
  csProperty->GetLinks(kCountingLinks);
  EXPECT_EQ(csProperty->GetPropertyLinks(), nullptr) << "a Pascal links object does not serve C#";
  EXPECT_EQ(csProperty->Links(), nullptr);
}

// ---- fields --------------------------------------------------------------------------------------

TEST_F(MemberItemsTest, FieldNameLists) {
  TClassItem* cls = NewClass(kPascal);
  auto* taken = cls->Add<TFieldItem>();
  taken->SetName(u"FTaken");
  auto* field = cls->Add<TFieldItem>();
  field->SetName(u"FA");
  struct Case {
    const Char* newName;
    const Char* error;  // nullptr: accepted
  };
  // The text is split at commas and each part is trimmed. An empty part refuses the text as a
  // whole, which the message then quotes, while a malformed or taken name is quoted alone. FA
  // passes as the field's own old name, and fb clashes with the FB before it because Pascal
  // ignores case.
  const Case cases[] = {
      {u"FA", nullptr},
      {u"FA, FB", nullptr},
      {u" FB ,FC ", nullptr},
      {u"", u"\"\" is not a valid field name identifier"},
      {u" , ", u"\" , \" is not a valid field name identifier"},
      {u"FB,,FC", u"\"FB,,FC\" is not a valid field name identifier"},
      {u"FB, 1C", u"\"1C\" is not a valid identifier"},
      {u"FB, FTaken", u"\"FTaken\" already exists"},
      {u"FB, fb", u"\"fb\" already exists"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.newName));
    if (c.error == nullptr) {
      EXPECT_NO_THROW(field->ValidateName(u"FA", c.newName));
      continue;
    }
    try {
      field->ValidateName(u"FA", c.newName);
      ADD_FAILURE() << "accepted";
    } catch (const EQoToolsException& e) {
      EXPECT_EQ(e.Message(), c.error);
    }
  }
}

TEST_F(MemberItemsTest, FieldModifiersAndDisplay) {
  TClassItem* cls = NewClass(kCSharp);
  auto* field = cls->Add<TFieldItem>();
  field->SetName(u"count");
  field->SetDataName(u"int");
  // Static becomes the kind of the field and private its visibility; the other four turn into
  // directives. Reading the modifiers back joins the three again.
  field->SetCSModifiers({csPrivate, csStatic, csReadonly, csNew, csVolatile, csUnsafe});
  EXPECT_EQ(field->FieldKind(), fkStatic);
  EXPECT_EQ(field->Directives().ToBits(), (TFieldDirectives{foReadOnly, foReintroduce, foVolatile, foUnsafe}).ToBits());
  EXPECT_EQ(field->GetCSModifiers().ToBits(),
            (TCSModifiers{csPrivate, csStatic, csReadonly, csNew, csVolatile, csUnsafe}).ToBits());
  // The new set replaces the old one: without static the kind falls back to an instance field, and
  // the directives are emptied.
  field->SetCSModifiers({csPublic});
  EXPECT_EQ(field->FieldKind(), fkInstance);
  EXPECT_TRUE(field->Directives().Empty());
  field->SetFieldKind(fkConst);
  // Static would turn any other field into fkStatic, as above, but must not overwrite the kind of
  // a constant.
  field->SetCSModifiers({csPublic, csStatic});
  EXPECT_EQ(field->FieldKind(), fkConst) << "a constant stays one";

  EXPECT_EQ(field->GetDisplayText(), u"count: int;");
  field->SetInitializer(u"3");
  EXPECT_EQ(field->GetDisplayText(), u"count: int = 3;");
}

// ---- resolution clauses ------------------------------------------------------------------------

TEST_F(MemberItemsTest, ResolutionClauses) {
  auto module = std::make_unique<TModuleItem>();
  // The interface and the class share one section, so the clause, which belongs to the class, can
  // look up the interface by its name.
  TModuleSectionItem* section = TModuleItem::AddModuleSection(module.get(), msInterface);
  auto* intf = section->Add<TClassItem>();
  intf->SetName(u"IFoo");
  intf->SetClassKind(clInterface);
  TMethodItem* bar = AddMethod(intf, u"Bar", u"");
  auto* cls = section->Add<TClassItem>();
  cls->SetName(u"TFoo");
  cls->SetInterfaces(u"IFoo");
  auto* clause = cls->Add<TResClauseItem>();
  // A clause keeps the interface and the method as one dotted text. The getters below split it at
  // the dot, and the setters exchange one half and leave the other.
  clause->SetName(u"IFoo.Bar");
  clause->SetImplMethod(u"DoBar");
  clause->SetMethodKind(mkFunction);
  EXPECT_EQ(clause->EditorId(), 25);
  EXPECT_EQ(clause->GetDeclaration(), u"function IFoo.Bar = DoBar;");
  EXPECT_EQ(clause->GetDisplayText(), u"IFoo.Bar=DoBar;");
  EXPECT_EQ(clause->GetInterfaceName(), u"IFoo");
  EXPECT_EQ(clause->GetMethodName(), u"Bar");
  // Lookups ignore case, as Pascal does, and end at the item itself. An unknown method or a name
  // that belongs to a class gives null.
  EXPECT_EQ(clause->FindInterface(u"ifoo"), intf);
  EXPECT_EQ(clause->FindInterfaceMethod(u"IFoo", u"bar"), bar);
  EXPECT_EQ(clause->FindInterfaceMethod(u"IFoo", u"Baz"), nullptr);
  EXPECT_EQ(clause->FindInterface(u"TFoo"), nullptr) << "classes are no interfaces";

  clause->SetMethodName(u"Baz");
  EXPECT_EQ(clause->Name(), u"IFoo.Baz");
  clause->SetInterfaceName(u"IBar");
  EXPECT_EQ(clause->Name(), u"IBar.Baz");
  // Without a dot the whole text counts as the interface name, and the method name is empty.
  clause->SetName(u"Plain");
  EXPECT_EQ(clause->GetInterfaceName(), u"Plain");
  EXPECT_EQ(clause->GetMethodName(), u"");

  TResClauseItem copy;
  copy.AssignDeclaration(*clause);
  EXPECT_EQ(copy.ImplMethod(), u"DoBar");
  EXPECT_EQ(copy.MethodKind(), mkFunction);
}

// ---- stand-alone routines ---------------------------------------------------------------------------

TEST_F(MemberItemsTest, StandAloneRoutines) {
  auto module = std::make_unique<TModuleItem>();
  auto* proc = module->Add<TProcData>();
  EXPECT_EQ(proc->Kind(), ckProcedure);
  EXPECT_EQ(proc->Visibility(), scPrivate);
  EXPECT_EQ(proc->EditorId(), 20);
  EXPECT_FALSE(proc->IsNested());
  // A routine inside a routine. The nesting level counts the routines above it, so the outer one,
  // directly in the module, is 0 and this one is 1.
  auto* local = proc->Add<TProcData>();
  EXPECT_TRUE(local->IsNested());
  EXPECT_EQ(local->GetRoutineNestingLevel(), 1);
  EXPECT_EQ(proc->GetRoutineNestingLevel(), 0);

  EXPECT_FALSE(TProcData::IsPublicProcData(nullptr, proc));
  EXPECT_TRUE(TProcData::IsPrivateProcData(nullptr, proc));
  // A forward declaration counts as public even though IsPublic has not been set.
  proc->SetDirective(pdForward, true);
  EXPECT_TRUE(TProcData::IsPublicProcData(nullptr, proc));
  EXPECT_FALSE(TProcData::IsPrivateProcData(nullptr, proc));
  // Switched off again, so that the next answer can come only from IsPublic.
  proc->SetDirective(pdForward, false);
  proc->SetIsPublic(true);
  EXPECT_TRUE(TProcData::IsPublicProcData(nullptr, proc));
  TMethodItem method;
  // A method is no stand-alone routine, so both questions answer no. They are not opposites, and
  // one cannot be worked out from the other.
  EXPECT_FALSE(TProcData::IsPublicProcData(nullptr, &method));
  EXPECT_FALSE(TProcData::IsPrivateProcData(nullptr, &method));

  proc->SetShowPublic(true);
  TProcData copy;
  copy.Assign(*proc);
  EXPECT_TRUE(copy.ShowPublic());
}

TEST_F(MemberItemsTest, ParameterTexts) {
  struct Case {
    TSourceLanguageKind language;
    const Char* params;
    const Char* inParens;
  };
  // The text of a call: names without types. C# repeats ref, which a caller has to write, and
  // keeps the empty parentheses, while Pascal leaves them out when there are no parameters.
  const Case cases[] = {
      {kPascal, u"", u""},
      {kPascal, u"A, B: Integer; const C: string", u"(A, B, C)"},
      {kCSharp, u"", u"()"},
      {kCSharp, u"int a, ref string b", u"(a, ref b)"},
  };
  for (const Case& c : cases) {
    TProcItem proc;
    proc.SetLanguageKind(c.language);
    proc.SetParameters(c.params);
    EXPECT_EQ(proc.GetParamsInParens(), c.inParens);
  }
  TProcItem op;
  op.SetMethodKind(mkOperator);
  op.SetParameters(u"A: Integer");
  op.SetDataName(u"Boolean");
  // An operator's key adds the result type to the signature, because conversion operators may
  // differ in their result alone.
  EXPECT_EQ(op.GetOverloadKey(), op.GetSignatureText() + u"+Boolean");
  TProcItem other;
  // Both names are empty here, and the parameters differ only in the name X against A, which the
  // signature leaves out. So the two compare as equal.
  other.SetParameters(u"X: Integer");
  EXPECT_EQ(other.GetSignatureText(), op.GetSignatureText());
  EXPECT_EQ(other.CompareName(op), 0) << "same name, same signature";
}

// The signature key is kept on the item; every change of what it is made
// of gives a new one (the same as a fresh item with that text computes).
TEST_F(MemberItemsTest, TheSignatureKeyFollowsParametersAndLanguage) {
  // Computes the key on a new item, which cannot hold one from earlier, and so gives the value
  // that a kept key has to match.
  const auto freshKey = [](TSourceLanguageKind language, const String& params) {
    TProcItem fresh;
    fresh.SetLanguageKind(language);
    fresh.SetParameters(params);
    return fresh.GetSignatureText();
  };
  TClassItem* cls = NewClass(kPascal);
  TMethodItem* a = AddMethod(cls, u"Foo", u"A: Integer", {pdOverload});
  TMethodItem* b = AddMethod(cls, u"Foo", u"S: string", {pdOverload});
  EXPECT_NE(a->GetSignatureText(), b->GetSignatureText());
  // The item asked stands in the class itself, under this name and with its own signature. The
  // answer is 1 and not 3, so it is not counted against itself and only the other overload
  // matters.
  EXPECT_EQ(a->ConflictLevel(cls, u"Foo"), 1);  // only overloads
  EXPECT_NE(a->CompareName(*b), 0);

  // The keys were read just above, so one kept from A's and S's parameters would now be stale if
  // setting the parameters did not renew it.
  b->SetParameters(u"X: Integer");
  EXPECT_EQ(b->GetSignatureText(), a->GetSignatureText());
  EXPECT_EQ(a->ConflictLevel(cls, u"Foo"), 3);  // now the same signature
  EXPECT_EQ(a->CompareName(*b), 0);

  TMethodItem source;
  source.SetParameters(u"const S: string; var N: Integer");
  source.SetDirectives({pdOverload});
  // Takes over the name along with the parameters. The source has none, so the method is left
  // unnamed and must be named again before it can count as a Foo.
  b->AssignDeclaration(source);
  EXPECT_EQ(b->GetSignatureText(), freshKey(kPascal, u"const S: string; var N: Integer"));
  EXPECT_EQ(b->Name(), u"");
  b->SetName(u"Foo");
  EXPECT_EQ(a->ConflictLevel(cls, u"Foo"), 1);

  // The same text in the other language, once the item (or its owner)
  // changes language.
  TProcItem loose;
  // No language is set on this item, and it has no owner yet; the key it gives is the Pascal one.
  loose.SetParameters(u"ref int a, string b");
  const String pascalKey = loose.GetSignatureText();
  EXPECT_EQ(pascalKey, freshKey(kPascal, u"ref int a, string b"));
  TProcItem owner;
  loose.SetOwnerOverride(&owner);
  // The change is made on the owner alone, after the key has been read. The item is not told
  // directly, so its key must follow the language that holds when it is read.
  owner.SetLanguageKind(kCSharp);
  EXPECT_EQ(loose.GetSignatureText(), freshKey(kCSharp, u"ref int a, string b"));
  EXPECT_NE(loose.GetSignatureText(), pascalKey);
}

TEST_F(MemberItemsTest, EditorIdsPerLanguage) {
  struct Case {
    const char* what;
    // A plain function pointer is enough, as the lambdas below capture nothing. Each wraps its
    // item as a TCodeItem, so one type of table holds them all.
    std::unique_ptr<TCodeItem> (*make)();
    uint16_t pascal;
    uint16_t csharp;
  };
  // A method and its implementation share their ids, and so do a property and an event. The
  // routine, the field and the resolution clause have the same id in both languages.
  const Case cases[] = {
      {"routine", [] { return std::unique_ptr<TCodeItem>(new TProcData); }, 20, 20},
      {"class", [] { return std::unique_ptr<TCodeItem>(new TClassItem); }, 21, 31},
      {"field", [] { return std::unique_ptr<TCodeItem>(new TFieldItem); }, 22, 22},
      {"method", [] { return std::unique_ptr<TCodeItem>(new TMethodItem); }, 23, 29},
      {"method implementation", [] { return std::unique_ptr<TCodeItem>(new TMethodImplItem); }, 23, 29},
      {"property", [] { return std::unique_ptr<TCodeItem>(new TPropertyItem); }, 24, 30},
      {"event", [] { return std::unique_ptr<TCodeItem>(new TEventItem); }, 24, 30},
      {"resolution clause", [] { return std::unique_ptr<TCodeItem>(new TResClauseItem); }, 25, 25},
      {"delegate", [] { return std::unique_ptr<TCodeItem>(new TDelegateItem); }, 27, 32},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto item = c.make();
    item->SetLanguageKind(kPascal);
    EXPECT_EQ(item->EditorId(), c.pascal);
    // The same item is switched over, so the id has to follow the current language and cannot be
    // settled when the item is made.
    item->SetLanguageKind(kCSharp);
    EXPECT_EQ(item->EditorId(), c.csharp);
  }
}

TEST_F(MemberItemsTest, CSharpFixedNamesAreNotEditable) {
  struct Case {
    TMethodKind kind;
    bool editable;
  };
  // C# fixes the names of constructors, destructors and operators, so these cannot be edited. In
  // Pascal each of the six kinds can be, as the second half of the loop checks on the same item.
  const Case cases[] = {{mkConstructor, false}, {mkDestructor, false}, {mkOperator, false},
                        {mkProcedure, true},    {mkFunction, true},    {mkMethod, true}};
  for (const Case& c : cases) {
    TMethodItem method;
    method.SetMethodKind(c.kind);
    method.SetLanguageKind(kCSharp);
    EXPECT_EQ(method.IsNameEditable(), c.editable) << int(c.kind);
    method.SetLanguageKind(kPascal);
    EXPECT_TRUE(method.IsNameEditable());
  }
}

}  // namespace
}  // namespace qor
