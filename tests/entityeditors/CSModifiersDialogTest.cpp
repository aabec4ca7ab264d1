// The C# modifiers frame (its mapping to and from the modifier bits, the
// binding click rules, the states per classifier and kind), the "Change
// Modifiers" dialog driven by scripts (what it answers for what the user
// touched) and the C# not-implemented notice.
#include "entityeditors/forms/CSModifiersDialog.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "codemodel/language/CSharpLanguage.h"
#include "codemodel/language/SourceLanguage.h"
#include "entityeditors/forms/NotImplementedNotice.h"
#include "foundation/stores/FormStateStore.h"
#include "platform/os/MainLoop.h"
#include "platform/rtl/system/SysUtils.h"
#include "platform/ui/dialogs/ScriptedDriver.h"
#include "tests/support/TestSupport.h"

namespace qor {
namespace {

std::string Bits(TCSModifiers modifiers) {
  std::string text;
  for (int m = 0; m < kCSModifierCount; ++m) {
    if (!modifiers.Contains(static_cast<TCSModifier>(m))) continue;
    if (!text.empty()) text += " ";
    text += ToUtf8(CSModifierKeyword(static_cast<TCSModifier>(m)));
  }
  return text;
}

class CSModifiersDialogTest : public ::testing::Test {
 protected:
  CSModifiersDialogTest() {
    InitSourceLanguages();
    FormStateStore().States().Clear();
  }
  ~CSModifiersDialogTest() override { DoneSourceLanguages(); }

  std::shared_ptr<TClassifierKind> Classifier(TClassKind kind) { return CSharpLanguage()->GetClassifier(kind); }

  // Runs the dialog for the classifier with the script; the driver must
  // use every step.
  bool Run(TClassKind kind, StringView script, TCSModifiers& modifiers, TCSModifiers& mask) {
    TScriptedDriver driver(script);
    bool ok = false;
    try {
      ok = ExecuteCSModifiersDialog(Classifier(kind), modifiers, mask);
    } catch (const Exception& e) {
      ADD_FAILURE() << ToUtf8(e.Message());
    }
    EXPECT_EQ(driver.PendingSteps(), 0);
    EXPECT_FALSE(driver.Failure().has_value()) << ToUtf8(driver.Failure().value_or(String()));
    shown_ = driver.ShownTexts();
    return ok;
  }

  test::HomeScope home_;
  TMainLoop loop_;
  TApplication app_;
  std::vector<String> shown_;
};

// ---- the frame ---------------------------------------------------------------------------------

TEST_F(CSModifiersDialogTest, TheFrameMapsEveryBindingToItsBitsAndBack) {
  TQorCSModifiersFrame frame(nullptr);
  EXPECT_EQ(frame.GetBinding(), csmbNonVirtual);  // as designed
  const struct {
    TCSModifiers in;
    TCSMethodBinding binding;
    const char* out;
  } cases[] = {
      {{}, csmbNonVirtual, ""},
      {{csVirtual}, csmbVirtual, "virtual"},
      {{csOverride}, csmbOverride, "override"},
      {{csStatic, csUnsafe}, csmbStatic, "static unsafe"},
      {{csAbstract}, csmbAbstract, "abstract"},
      {{csAbstract, csOverride}, csmbOverrideAbstract, "abstract override"},
      {{csOverride, csSealed, csExtern}, csmbOverrideSealed, "extern override sealed"},
      {{csNew, csExtern, csUnsafe}, csmbNonVirtual, "extern new unsafe"},
      // What the frame has no control for is not its business.
      {{csPublic, csReadonly, csAsync}, csmbNonVirtual, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Bits(c.in));
    frame.SetModifiers(c.in);
    EXPECT_EQ(frame.GetBinding(), c.binding);
    EXPECT_EQ(Bits(frame.GetModifiers()), c.out);
  }
  frame.SetShowUnchanged(true);
  frame.SetBinding(csmbUndefined);
  EXPECT_EQ(frame.GetBinding(), csmbUndefined);
  EXPECT_EQ(Bits(frame.GetModifiers()), "");
  // Nothing checked reads as Non Virtual.
  frame.BindingRadio(csmbUndefined)->SetChecked(false);
  EXPECT_EQ(frame.GetBinding(), csmbNonVirtual);
}

TEST_F(CSModifiersDialogTest, SetBindingNotifiesOnlyAChange) {
  TQorCSModifiersFrame frame(nullptr);
  int changes = 0;
  frame.OnChange = [&](TObject*) { ++changes; };
  frame.SetBinding(csmbNonVirtual);
  EXPECT_EQ(changes, 0);
  frame.SetBinding(csmbVirtual);
  EXPECT_GE(changes, 1);
  EXPECT_TRUE(frame.BindingRadio(csmbVirtual)->Checked());
}

TEST_F(CSModifiersDialogTest, OverrideAndAbstractBindingsClearNewAndExternUnlessGreyed) {
  const struct {
    TCSMethodBinding binding;
    bool greyed;
    TCheckBoxState newState;
    TCheckBoxState externState;
  } cases[] = {
      {csmbOverride, false, TCheckBoxState::cbUnchecked, TCheckBoxState::cbChecked},
      {csmbOverrideSealed, false, TCheckBoxState::cbUnchecked, TCheckBoxState::cbChecked},
      {csmbAbstract, false, TCheckBoxState::cbChecked, TCheckBoxState::cbUnchecked},
      {csmbOverrideAbstract, false, TCheckBoxState::cbUnchecked, TCheckBoxState::cbUnchecked},
      {csmbVirtual, false, TCheckBoxState::cbChecked, TCheckBoxState::cbChecked},
      {csmbOverrideAbstract, true, TCheckBoxState::cbGrayed, TCheckBoxState::cbGrayed},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.binding));
    TQorCSModifiersFrame frame(nullptr);
    const TCheckBoxState start = c.greyed ? TCheckBoxState::cbGrayed : TCheckBoxState::cbChecked;
    for (TCheckBox* box : {frame.NewBox(), frame.ExternBox()}) {
      box->SetAllowGrayed(true);
      box->SetState(start);
    }
    frame.BindingRadio(c.binding)->MouseClick();
    EXPECT_EQ(frame.NewBox()->State(), c.newState);
    EXPECT_EQ(frame.ExternBox()->State(), c.externState);
  }
}

TEST_F(CSModifiersDialogTest, TheStatesFollowTheClassifierAndTheKind) {
  // Enabled: NonVirtual Virtual Override Static OverrideAbstract
  // OverrideSealed Abstract, then New Extern Unsafe.
  const struct {
    TClassKind classKind;
    TMethodKind kind;
    bool noStatic;
    TCSMethodBinding binding;
    const char* radios;
    const char* boxes;
  } cases[] = {
      {clClass, mkMethod, false, csmbNonVirtual, "1111111", "111"},
      {clClass, mkFunction, false, csmbNonVirtual, "1111111", "111"},
      {clClass, mkMethod, true, csmbNonVirtual, "1110111", "111"},
      {clClass, mkMethod, false, csmbOverride, "1111111", "011"},
      {clClass, mkMethod, false, csmbAbstract, "1111111", "101"},
      {clClass, mkConstructor, false, csmbNonVirtual, "1001000", "011"},
      {clClass, mkDestructor, false, csmbNonVirtual, "1000000", "011"},
      {clClass, mkOperator, false, csmbStatic, "0001000", "011"},
      {clRecord, mkMethod, false, csmbNonVirtual, "1011010", "111"},
      {clInterface, mkMethod, false, csmbNonVirtual, "1000000", "100"},
      {clModule, mkMethod, false, csmbNonVirtual, "1000000", "101"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.classKind) + " " + std::to_string(c.kind));
    TQorCSModifiersFrame frame(nullptr);
    frame.SetBinding(c.binding);
    frame.UpdateStates(*Classifier(c.classKind), c.kind, c.noStatic);
    std::string radios;
    for (TCSMethodBinding b : {csmbNonVirtual, csmbVirtual, csmbOverride, csmbStatic, csmbOverrideAbstract,
                               csmbOverrideSealed, csmbAbstract})
      radios += frame.BindingRadio(b)->Enabled() ? "1" : "0";
    EXPECT_EQ(radios, c.radios);
    std::string boxes;
    for (TCheckBox* box : {frame.NewBox(), frame.ExternBox(), frame.UnsafeBox()}) boxes += box->Enabled() ? "1" : "0";
    EXPECT_EQ(boxes, c.boxes);
  }
}

TEST_F(CSModifiersDialogTest, DisablingABoxUnchecksItUnlessItIsGreyed) {
  TQorCSModifiersFrame frame(nullptr);
  frame.UnsafeBox()->SetChecked(true);
  frame.NewBox()->SetAllowGrayed(true);
  frame.NewBox()->SetState(TCheckBoxState::cbGrayed);
  frame.UpdateStates(*Classifier(clInterface), mkMethod, false);
  EXPECT_FALSE(frame.UnsafeBox()->Enabled());
  EXPECT_EQ(frame.UnsafeBox()->State(), TCheckBoxState::cbUnchecked);
  frame.UpdateStates(*Classifier(clClass), mkConstructor, false);
  EXPECT_FALSE(frame.NewBox()->Enabled());
  EXPECT_EQ(frame.NewBox()->State(), TCheckBoxState::cbGrayed);

  // A disabled frame disables every control of both groups.
  frame.SetEnabled(false);
  for (TCSMethodBinding b : {csmbNonVirtual, csmbStatic, csmbUndefined}) EXPECT_FALSE(frame.BindingRadio(b)->Enabled());
  for (TCheckBox* box : {frame.NewBox(), frame.ExternBox(), frame.UnsafeBox()}) EXPECT_FALSE(box->Enabled());
}

// ---- the "Change Modifiers" dialog ---------------------------------------------------------------

TEST_F(CSModifiersDialogTest, TheDialogAnswersWhatTheUserTouched) {
  const struct {
    const char* name;
    TClassKind classKind;
    const char16_t* steps;
    const char* modifiers;
    const char* mask;
  } cases[] = {
      {"nothing touched", clClass, u"", "", ""},
      {"public, override sealed", clClass, u"choose VisibilityCombo public\nclick BindOverrideSealed\n",
       "override sealed public", "abstract override sealed static virtual internal private protected public"},
      {"default visibility", clClass, u"choose VisibilityCombo default\n", "", "internal private protected public"},
      {"protected internal", clClass, u"choose VisibilityCombo protected internal\n", "internal protected",
       "internal private protected public"},
      {"new checked", clClass, u"click NewBox\n", "new", "new"},
      {"new unchecked", clClass, u"click NewBox\nclick NewBox\n", "", "new"},
      {"new back to greyed", clClass, u"click NewBox\nclick NewBox\nclick NewBox\n", "", ""},
      {"non virtual", clClass, u"click BindNonVirtual\n", "", "abstract override sealed static virtual"},
      {"static unsafe", clClass, u"click BindStatic\nclick UnsafeBox\n", "static unsafe",
       "abstract override sealed static unsafe virtual"},
      {"readonly and volatile", clClass, u"click ReadonlyBox\nclick VolatileBox\nclick VolatileBox\n", "readonly",
       "readonly volatile"},
      {"extern on a struct", clRecord, u"click ExternBox\n", "extern", "extern"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TCSModifiers modifiers{csPrivate};
    TCSModifiers mask{csPrivate};
    ASSERT_TRUE(Run(c.classKind, String(c.steps) + u"click OKBtn\n", modifiers, mask));
    EXPECT_EQ(Bits(modifiers), c.modifiers);
    EXPECT_EQ(Bits(mask), c.mask);
  }
}

TEST_F(CSModifiersDialogTest, OverrideClearsACheckedNewAndLeavesAGreyedOne) {
  TCSModifiers modifiers;
  TCSModifiers mask;
  ASSERT_TRUE(Run(clClass, u"click NewBox\nclick BindOverride\nclick OKBtn\n", modifiers, mask));
  EXPECT_EQ(Bits(modifiers), "override");
  EXPECT_EQ(Bits(mask), "abstract new override sealed static virtual");  // New was set: unchecked applies
  ASSERT_TRUE(Run(clClass, u"click BindOverride\nclick OKBtn\n", modifiers, mask));
  EXPECT_EQ(Bits(mask), "abstract override sealed static virtual");  // New greyed: not applied
  // An abstract binding clears a checked Extern likewise.
  ASSERT_TRUE(Run(clClass, u"click ExternBox\nclick BindAbstract\nclick OKBtn\n", modifiers, mask));
  EXPECT_EQ(Bits(modifiers), "abstract");
  EXPECT_EQ(Bits(mask), "abstract extern override sealed static virtual");
}

TEST_F(CSModifiersDialogTest, PreparedForAClassifierTheDialogOffersOnlyItsChoices) {
  std::unique_ptr<TQorCSModifiersForm> form(CreateForm<TQorCSModifiersForm>(nullptr));
  EXPECT_EQ(form->Caption(), u"Change Modifiers");
  EXPECT_EQ(form->InfoPanel()->Caption(), u"Only applicable modifiers are applied.\r\nGrayed options are not applied.");
  // Created: the C# class.
  EXPECT_EQ(form->Classifier().ClassKind(), clClass);
  const auto items = [&] {
    std::vector<String> texts;
    for (int i = 0; i < form->VisibilityCombo()->Items().Count(); ++i)
      texts.push_back(form->VisibilityCombo()->Items().Get(i));
    return texts;
  };
  EXPECT_EQ(items(), (std::vector<String>{u"unchanged", u"default", u"private", u"internal", u"protected",
                                          u"protected internal", u"public"}));
  EXPECT_TRUE(form->VisibilityUnchanged());
  EXPECT_TRUE(form->ReadonlyBox()->Enabled());
  // An interface: no static, no unsafe, no fields; the marker stays once.
  form->Prepare(Classifier(clInterface));
  form->Prepare(Classifier(clInterface));
  EXPECT_EQ(items(), (std::vector<String>{u"unchanged", u"default"}));
  EXPECT_EQ(form->VisibilityCombo()->ItemIndex(), 0);
  TQorCSModifiersFrame& frame = *form->ModifiersFrame();
  EXPECT_FALSE(frame.BindingRadio(csmbStatic)->Enabled());
  EXPECT_FALSE(frame.UnsafeBox()->Enabled());
  EXPECT_EQ(frame.UnsafeBox()->State(), TCheckBoxState::cbGrayed);  // disabled, still not applied
  EXPECT_TRUE(frame.BindingRadio(csmbUndefined)->Visible());
  EXPECT_FALSE(form->ReadonlyBox()->Enabled());
  EXPECT_FALSE(form->VolatileBox()->Enabled());
  EXPECT_EQ(form->Mask(), TCSModifiers{});
}

TEST_F(CSModifiersDialogTest, CancelLeavesTheResultAlone) {
  TCSModifiers modifiers{csStatic};
  TCSModifiers mask{csStatic};
  EXPECT_FALSE(Run(clClass, u"choose VisibilityCombo public\nclick BindVirtual\nclick CancelBtn\n", modifiers, mask));
  EXPECT_EQ(Bits(modifiers), "static");
  EXPECT_EQ(Bits(mask), "static");
}

TEST_F(CSModifiersDialogTest, TheDialogKeepsItsBounds) {
  TCSModifiers modifiers;
  TCSModifiers mask;
  ASSERT_TRUE(Run(clClass, u"click OKBtn\n", modifiers, mask));
  EXPECT_NE(FormStateStore().States().Find(u"TQorCSModifiersForm"), nullptr);
}

// ---- the not-implemented notice --------------------------------------------------------------------

TEST_F(CSModifiersDialogTest, TheNoticeShowsTheDescriptionAndTheFixedMessage) {
  const String fixed =
      u"This C# operation is not supported in this version.\r\nC# refactoring support is being added "
      u"continuously,\r\nPlease check the Qor Lumen web-site\r\nfor the latest version available";
  const struct {
    const char16_t* text;
    String shown;
  } cases[] = {{u"", fixed}, {u"Add Class", u"Add Class\r\n" + fixed}};
  for (const auto& c : cases) {
    SCOPED_TRACE(ToUtf8(c.text));
    TScriptedDriver driver(u"click OKBtn\n");
    ShowNotImplemented(c.text);
    EXPECT_EQ(driver.PendingSteps(), 0);
    EXPECT_FALSE(driver.Failure().has_value());
    ASSERT_EQ(driver.ShownTexts().size(), 1u);
    EXPECT_EQ(driver.ShownTexts()[0], c.shown);
  }
  TQorCSNotImplementedForm form(nullptr);
  EXPECT_EQ(form.Caption(), u"Not Implemented ");
  EXPECT_TRUE(form.OKBtn()->Default());
  EXPECT_TRUE(form.OKBtn()->Cancel());
  // Esc closes it as OK does.
  TScriptedDriver escape(u"key Esc\n");
  ShowNotImplemented(u"Rename");
  EXPECT_EQ(escape.PendingSteps(), 0);
  EXPECT_FALSE(escape.Failure().has_value());
}

}  // namespace
}  // namespace qor
