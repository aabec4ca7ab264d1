/*
 * Tests the tools behind documentation templates without the frame: resolving macros, choosing the
 * default template for a kind of item, and putting a template around a memo's selection. The
 * resolver asks the dialog's callback first and then works out its own macros, some of them from
 * templates in a store folder. The editor tests join the parts: the editor takes a template from
 * that folder and passes its macros to the resolver. Tests that need a template to be absent
 * delete it and save the store before the folder is read again.
 */
#include "tools/doc/DocTools.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "foundation/core/QoExceptions.h"
#include "platform/rtl/system/Exceptions.h"
#include "platform/ui/controls/Forms.h"
#include "platform/ui/dialogs/ScriptedDriver.h"
#include "tests/wizards/TemplateTestSupport.h"

namespace qor {
namespace {

// The entity macros a dialog answers, from a table.
TGetMacroValueEvent Answers(std::map<String, String> values) {
  // The closure owns the table, so the event stays valid after the test's own map is gone. A
  // missing name answers false, while an empty value is still an answer.
  return [values = std::move(values)](const String& name, String& value) {
    const auto found = values.find(name);
    if (found == values.end()) return false;
    value = found->second;
    return true;
  };
}

class DocToolsTest : public test::TemplateStoreTest {
 protected:
  // Returns a resolver that the caller may adjust further, for example by setting its language or
  // clock before the first macro is resolved.
  TDocMacroResolver Resolver(std::map<String, String> values) {
    TDocMacroResolver resolver;
    resolver.OnResolveMacro = Answers(std::move(values));
    resolver.StoreFolder = Folder();
    return resolver;
  }
  String Resolve(TDocMacroResolver& resolver, const String& name) {
    // The starting text is one that no test expects, so a macro that is answered but never filled
    // in cannot pass for an empty value.
    String value = u"<unset>";
    EXPECT_TRUE(resolver.ResolveMacro(name, value)) << ToUtf8(name);
    return value;
  }

  TApplication app_;
};

TEST_F(DocToolsTest, LocationJoinsClassAndMember) {
  // An empty class name has to act like a missing one, or "Bar" would come out as ".Bar". With
  // neither name known the macro is still answered, with an empty text.
  struct Case {
    std::map<String, String> values;
    const char16_t* expected;
  };
  const std::vector<Case> cases = {
      {{{u"classname", u"TFoo"}, {u"membername", u"Bar"}}, u"TFoo.Bar"},
      {{{u"classname", u"TFoo"}}, u"TFoo"},
      {{{u"membername", u"Bar"}}, u"Bar"},
      {{{u"classname", u""}, {u"membername", u"Bar"}}, u"Bar"},
      {{}, u""},
  };
  for (const Case& c : cases) {
    TDocMacroResolver resolver = Resolver(c.values);
    EXPECT_EQ(Resolve(resolver, u"location"), c.expected);
    EXPECT_EQ(Resolve(resolver, u"LOCATION"), c.expected) << "names ignore case";
  }
}

TEST_F(DocToolsTest, TheDialogsAnswerComesFirst) {
  TDocMacroResolver resolver = Resolver({{u"location", u"mine"}, {u"date", u"today"}});
  EXPECT_EQ(Resolve(resolver, u"location"), u"mine");
  EXPECT_EQ(Resolve(resolver, u"date"), u"today");
  String value;
  // A name that neither the dialog nor the resolver knows is reported with false and not with an
  // exception.
  EXPECT_FALSE(resolver.ResolveMacro(u"unknown", value));
}

TEST_F(DocToolsTest, DateAndTimeInFixedFormats) {
  TDocMacroResolver resolver = Resolver({});
  // 2024-02-29 13:05:09 in local time, whatever the zone.
  std::tm parts{};
  // The tm structure counts years from 1900 and months from 0, so 124 and 1 mean February 2024.
  // The one-digit month, minute and second check the padding with zeros.
  parts.tm_year = 124;
  parts.tm_mon = 1;
  parts.tm_mday = 29;
  parts.tm_hour = 13;
  parts.tm_min = 5;
  parts.tm_sec = 9;
  // A negative value lets mktime find out whether daylight saving time applies; a fixed 0 or 1
  // could shift the hour in some zones.
  parts.tm_isdst = -1;
  const auto when = std::chrono::system_clock::from_time_t(std::mktime(&parts));
  resolver.Clock = [when] { return when; };
  EXPECT_EQ(Resolve(resolver, u"date"), u"2024-02-29");
  EXPECT_EQ(Resolve(resolver, u"time"), u"13:05:09");
}

TEST_F(DocToolsTest, ParameterListExpandsTheFormatPerParameter) {
  TDocMacroResolver resolver = Resolver({{u"parameters", u"A: Integer; B: string"}});
  EXPECT_EQ(Resolve(resolver, u"_parameter_list_"),
            u"<param name=\"A\"> (Integer) </param>\r\n<param name=\"B\"> (string) </param>\r\n");
  // Without parameters the macro gives an empty text rather than failing, so a template that
  // contains it also works for such routines.
  TDocMacroResolver none = Resolver({});
  EXPECT_EQ(Resolve(none, u"_parameter_list_"), u"");
  TDocMacroResolver csharp = Resolver({{u"parameters", u"int a, ref string b"}});
  // The language decides how the parameters are read: C# puts the type before the name. The
  // modifier ref goes into neither the name nor the type.
  csharp.Language = TSourceLanguageKind::lanCSharp;
  EXPECT_EQ(Resolve(csharp, u"_parameter_list_"),
            u"<param name=\"a\"> (int) </param>\r\n<param name=\"b\"> (string) </param>\r\n");
}

TEST_F(DocToolsTest, ParameterListWithoutItsFormatTemplate) {
  {
    // Deleting the template takes it out of the store, and Save writes the reduced store to the
    // folder. The resolver below is given just that folder, so the change has to be on disk first.
    TEmbraceSnippetsStore store(eskDocumentationTemplates, Folder());
    TEmbraceSnippet* format = store.FindTemplate(kParameterFormatTemplate, kTemplatePascal);
    ASSERT_NE(format, nullptr);
    delete format;
    store.Save();
  }
  TDocMacroResolver resolver = Resolver({{u"parameters", u"A: Integer"}});
  String value;
  // The exception is caught by hand because its message is checked as well: it has to name the
  // template that is missing.
  try {
    static_cast<void>(resolver.ResolveMacro(u"_parameter_list_", value));
    FAIL() << "no error";
  } catch (const EQoToolsException& e) {
    EXPECT_EQ(e.Message(), u"Missing template: system.Parameter_Format");
  }
}

TEST_F(DocToolsTest, SelectEntityAsksTheCallbackAndAbortsWithoutAnswer) {
  TDocMacroResolver resolver = Resolver({});
  String value;
  // A missing callback and a cancelled choice both end in EAbort instead of false, which stops the
  // insertion rather than leaving a macro unresolved.
  EXPECT_THROW(static_cast<void>(resolver.ResolveMacro(u"_select_entity_", value)), EAbort) << "no callback";
  resolver.OnSelectEntity = [](String&) { return false; };
  EXPECT_THROW(static_cast<void>(resolver.ResolveMacro(u"_select_entity_", value)), EAbort) << "cancelled";
  resolver.OnSelectEntity = [](String& picked) {
    picked = u"SysUtils.Exception";
    return true;
  };
  EXPECT_EQ(Resolve(resolver, u"_select_entity_"), u"SysUtils.Exception");
}

TEST_F(DocToolsTest, DefaultTemplateNamePerKind) {
  struct Case {
    TCodeItemKind kind;
    TSourceLanguageKind language;
    bool isVoid;
    const char16_t* expected;
  };
  constexpr auto pas = TSourceLanguageKind::lanPascal;
  constexpr auto cs = TSourceLanguageKind::lanCSharp;
  // The cases run from the general to the specific name: kind and void variant where such a
  // template exists, else the kind, else the plain default. A method and its implementation share
  // templates, and the class-like kinds ignore isVoid, as the helper case shows.
  const std::vector<Case> cases = {
      {ckNone, pas, false, u"system.Default_Template"},
      {ckMethod, pas, false, u"system.Default_Template.Method"},
      {ckMethod, pas, true, u"system.Default_Template.Method.void"},
      {ckMethodImpl, pas, true, u"system.Default_Template.Method.void"},
      {ckMethodImpl, cs, false, u"system.Default_Template.Method"},
      {ckProcedure, pas, true, u"system.Default_Template.Procedure.void"},
      {ckProcedure, pas, false, u"system.Default_Template.Procedure"},
      // The procedure templates are Pascal only.
      {ckProcedure, cs, true, u"system.Default_Template"},
      {ckProperty, pas, false, u"system.Default_Template"},
      {ckProperty, pas, true, u"system.Default_Template"},
      {ckField, cs, false, u"system.Default_Template"},
      {ckClass, pas, false, u"system.Default_Template.Class"},
      {ckInterface, pas, false, u"system.Default_Template.Class"},
      {ckRecord, cs, false, u"system.Default_Template.Class"},
      {ckObject, pas, false, u"system.Default_Template.Class"},
      {ckDispInterface, pas, false, u"system.Default_Template.Class"},
      {ckHelper, pas, true, u"system.Default_Template.Class"},
      {ckRecordHelper, pas, false, u"system.Default_Template.Class"},
  };
  const TEmbraceSnippetsStore store(eskDocumentationTemplates, Folder());
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(CodeItemKindName(c.kind)) + (c.isVoid ? " void" : ""));
    EXPECT_EQ(DefaultTemplateName(store, c.kind, c.language, c.isVoid), c.expected);
  }
  // This overload takes the folder in place of an opened store and must reach the same name.
  EXPECT_EQ(DefaultTemplateName(ckMethod, pas, true, Folder()), u"system.Default_Template.Method.void");
}

TEST_F(DocToolsTest, WithoutTheVoidVariantTheKindsTemplate) {
  {
    TEmbraceSnippetsStore store(eskDocumentationTemplates, Folder());
    delete store.FindTemplate(u"system.Default_Template.Method.void", kTemplatePascal);
    store.Save();
  }
  EXPECT_EQ(DefaultTemplateName(ckMethod, TSourceLanguageKind::lanPascal, true, Folder()),
            u"system.Default_Template.Method");
}

// ---- the tools editor over a memo --------------------------------------------------

class DocToolsEditorTest : public DocToolsTest {
 protected:
  // The form owns the memo, so deleting the form is enough. The resolver answers as a dialog for
  // the method TFoo.Bar would.
  DocToolsEditorTest() {
    form_ = new TForm(nullptr);
    memo_ = new TMemo(form_);
    memo_->SetParent(form_);
    memo_->SetBounds(0, 0, 300, 200);
    resolver_.StoreFolder = Folder();
    resolver_.OnResolveMacro = Answers({{u"classname", u"TFoo"},
                                        {u"membername", u"Bar"},
                                        {u"parameters", u"const A: Integer"},
                                        {u"typename", u"Boolean"}});
  }
  ~DocToolsEditorTest() override { delete form_; }

  void Surround(const String& name) {
    // A new editor is made per call, but its callback goes through resolver_, so a test can set
    // OnSelectEntity there beforehand. An empty name makes the editor ask with a popup menu.
    TDocToolsEditor editor(*memo_, TSourceLanguageKind::lanPascal,
                           [this](const String& macro, String& value) { return resolver_.ResolveMacro(macro, value); });
    editor.StoreFolder = Folder();
    editor.Surround(name);
  }

  TForm* form_;
  TMemo* memo_;
  TDocMacroResolver resolver_;
};

TEST_F(DocToolsEditorTest, NamedTemplateGoesAroundTheSelection) {
  memo_->SetText(u"Counts the items.");
  memo_->SetSelStart(7);
  memo_->SetSelLength(3);  // "the"
  Surround(u"formatting.c");
  EXPECT_EQ(memo_->Text(), u"Counts <c>the</c> items.");
  // The selection began at 7 and the opening tag has three characters, which puts the caret at 10,
  // right before "the".
  EXPECT_EQ(memo_->SelStart(), 10) << "the caret where the marker was";
  EXPECT_TRUE(memo_->Modified());
}

TEST_F(DocToolsEditorTest, DefaultTemplateWithEntityMacros) {
  memo_->SetText(u"");
  Surround(DefaultTemplateName(ckMethod, TSourceLanguageKind::lanPascal, false, Folder()));
  EXPECT_EQ(memo_->Text(),
            u"<summary>TFoo.Bar \r\n</summary>\r\n<returns> Boolean\r\n</returns>\r\n"
            u"<param name=\"A\"> (Integer) </param>\r\n");
  // The caret ends up after "<summary>" and "TFoo.Bar ", nine characters each, where the
  // description is to be typed.
  EXPECT_EQ(memo_->SelStart(), 18);
}

TEST_F(DocToolsEditorTest, MissingOrCancelledTemplateLeavesTheMemo) {
  memo_->SetText(u"kept");
  // Cleared so that the last check can tell whether one of the three failed attempts marked the
  // memo as changed.
  memo_->SetModified(false);
  EXPECT_THROW(Surround(u"no.such.template"), EAbort);
  {
    TScriptedDriver driver(u"dismiss");
    EXPECT_THROW(Surround(String()), EAbort);
  }
  // Here the template exists and the failure comes later, while its macro is being resolved. The
  // memo must be untouched even then, so nothing may be written before the macros are known.
  resolver_.OnSelectEntity = [](String&) { return false; };
  EXPECT_THROW(Surround(u"references.see"), EAbort);
  EXPECT_EQ(memo_->Text(), u"kept");
  EXPECT_FALSE(memo_->Modified());
}

TEST_F(DocToolsEditorTest, PopupChoiceAndPickedEntity) {
  memo_->SetText(u"x");
  memo_->SelectAll();
  resolver_.OnSelectEntity = [](String& value) {
    value = u"Classes.TList.Add";
    return true;
  };
  // The script picks the template from the popup menu; its macro then asks for the entity. The
  // selected "x" lands between the tags and the picked name in the attribute.
  TScriptedDriver driver(u"popup references/see");
  Surround(String());
  EXPECT_EQ(memo_->Text(), u"<see cref=\"Classes.TList.Add\">x</see>");
}

}  // namespace
}  // namespace qor
