/*
 * Exercises a store that remembers window bounds and custom state for each form, and that writes
 * itself to a registry key and reads it back. Every test makes forms, stores them, changes them,
 * and then checks both the stored entry and the form after a restore. An entry is found by a name
 * passed by the caller or, without one, by the form's class name, so forms of one class share an
 * entry unless they are named. The property, dictionary and named-property routes all end in one
 * CustomState text of Name=Value lines.
 */
#include "foundation/stores/FormStateStore.h"

#include <gtest/gtest.h>

#include <string>

#include "foundation/core/Collections.h"
#include "platform/os/Registry.h"
#include "platform/rtl/classes/TypInfo.h"
#include "platform/rtl/system/SysUtils.h"
#include "tests/support/TestSupport.h"

namespace qor {
namespace {

using test::EnvScope;

// A form with a published splitter position, a published custom state and
// the two dictionary methods.
class TStateForm : public TForm, public IPublished {
  QOR_PERSISTENT_CLASS(TStateForm)

 public:
  using TForm::TForm;
  // The names given here are how the store reaches the members, and the tests repeat them as text,
  // so a renamed entry must change in both places. The static is built on the first call and
  // shared by all instances.
  const TClassInfo& PublishedClassInfo() const override {
    static const TClassInfo info = TClassInfoBuilder<TStateForm>(u"TStateForm", u"StateForms")
                                       .Integer(u"Splitter", &TStateForm::splitter, &TStateForm::splitter)
                                       .Str(u"Filter", &TStateForm::filter, &TStateForm::filter)
                                       .Str(u"CustomFormState", &TStateForm::customState, &TStateForm::customState)
                                       .Method(u"SetCustomFormStateAsDictionary", &TStateForm::SetDictionary)
                                       .Method(u"GetCustomFormStateAsDictionary", &TStateForm::GetDictionary)
                                       .Build();
    return info;
  }
  // The cast is unchecked, so the sender must be a TDictionary. The -1 differs from the 0 and the
  // 4 used in the test, so a lost entry would show.
  void SetDictionary(TObject* sender) { columns = static_cast<TDictionary*>(sender)->GetInt(u"Columns", -1); }
  // Fills the dictionary it is handed instead of returning one. The order of the two adds is the
  // order of the lines in the stored text.
  void GetDictionary(TObject* sender) {
    auto* d = static_cast<TDictionary*>(sender);
    d->AddInt(u"Columns", columns);
    d->AddBool(u"Wrap", true);
  }

  int splitter = 0;
  String filter;
  String customState;
  int columns = 0;
};

class FormStateStoreTest : public ::testing::Test {
 protected:
  FormStateStoreTest() : userEnv_("XDG_CONFIG_HOME", user_.Path()), machineEnv_("QOR_MACHINE_REGISTRY_DIR", nullptr) {}

  // The result is always a TStateForm, which is what permits the downcast in the custom state
  // test. The form gets app_ as its owner, so tests need not delete it.
  TCustomForm* NewForm(TFormBorderStyle border, TRect bounds) {
    auto* form = CreateForm<TStateForm>(&app_);
    form->SetBorderStyle(border);
    form->SetBoundsRect(bounds);
    return form;
  }

  // Members are initialised in this order: the folder must exist before userEnv_ takes its path,
  // and the environment must be set before the application and the store are built.
  test::TempDir user_;
  EnvScope userEnv_;
  EnvScope machineEnv_;
  TApplication app_;
  TFormStateStore store_;
};

TEST_F(FormStateStoreTest, BoundsAreRestoredOnlyWhenMoreThan32PixelsOverlapTheWorkArea) {
  // The work area is 0, 0 .. 1920, 1040; the form is 200 x 100 as designed.
  struct Case {
    // The overlap is measured with the form's own 200 x 100: left 1888 leaves 1920 - 1888 = 32
    // pixels, left -167 leaves 200 - 167 = 33, and top 1008 leaves 1040 - 1008 = 32.
    int left, top;
    bool applied;
    // An applied position is pushed inside the work area: left 1887 becomes 1920 - 200 = 1720, top
    // 1007 becomes 1040 - 100 = 940, and left -167 becomes 0.
    TRect result;
  } cases[] = {
      {100, 100, true, {100, 100, 300, 200}},    {1888, 100, false, {5, 5, 205, 105}},  // 32 pixels wide: not applied
      {1887, 100, true, {1720, 100, 1920, 200}},  // 33: applied, then made fully visible
      {100, 1008, false, {5, 5, 205, 105}},       // 32 pixels high
      {-167, 1007, true, {0, 940, 200, 1040}},    // 33 each way
      {-5000, -5000, false, {5, 5, 205, 105}},
  };
  for (const Case& c : cases) {
    // A new form for each case starts at 5, 5 again, so neither bounds nor monitor setting carry
    // over from the case before.
    TCustomForm* form = NewForm(TFormBorderStyle::bsDialog, TRect{5, 5, 205, 105});
    // All rounds find the same entry, since the key is the class name; that is why each field is
    // set anew below.
    TFormState* state = store_.FindOrAdd(*form);
    state->Left = c.left;
    state->Top = c.top;
    state->Width = 999;  // not used for a fixed border
    state->Height = 999;
    EXPECT_EQ(store_.RestoreBounds(*form), c.applied) << c.left << "," << c.top;
    EXPECT_EQ(form->BoundsRect(), c.result) << c.left << "," << c.top;
    EXPECT_EQ(form->DefaultMonitor() == TDefaultMonitor::dmDesktop, c.applied);
    delete form;
  }
}

TEST_F(FormStateStoreTest, SizeableFormsGetTheirSizeBackAndMaximisedOnesKeepTheOldBounds) {
  TCustomForm* form = NewForm(TFormBorderStyle::bsSizeable, TRect{10, 20, 410, 320});
  int before = 0;
  // Counts only calls made for this form. The hook runs even when there is no state to restore, as
  // the count of 1 after the failed call shows.
  store_.OnBeforeRestore = [&](TCustomForm& f) { before += &f == form; };
  EXPECT_FALSE(store_.RestoreBounds(*form));  // no state yet
  EXPECT_EQ(before, 1);
  store_.StoreBounds(*form);
  // The pointer is used again after the next StoreBounds, so storing a known form has to update
  // its entry in place.
  TFormState* state = store_.States().Find(u"tstateform");  // keys ignore case
  ASSERT_NE(state, nullptr);
  EXPECT_EQ(state->Key, u"TStateForm");
  EXPECT_TRUE(state->Sizeable);
  EXPECT_EQ(state->Width, 400);
  form->SetWindowState(TWindowState::wsMaximized);
  store_.StoreBounds(*form);
  EXPECT_EQ(state->Left, 10);
  EXPECT_EQ(state->Width, 400);
  form->SetWindowState(TWindowState::wsNormal);
  // Moved and shrunk first, so the old rectangle can only come back from the store.
  form->SetBounds(0, 0, 50, 50);
  EXPECT_TRUE(store_.RestoreBounds(*form));
  EXPECT_EQ(form->BoundsRect(), (TRect{10, 20, 410, 320}));
  // Two forms of one class under different names stay apart.
  TCustomForm* other = NewForm(TFormBorderStyle::bsSizeable, TRect{500, 500, 700, 600});
  // Without the name this would land in the TStateForm entry and replace its Left of 10 with 500.
  store_.StoreBounds(*other, u"Second");
  EXPECT_EQ(store_.States().GetCount(), 2);
  EXPECT_EQ(store_.States().Find(u"Second")->Left, 500);
  EXPECT_EQ(store_.States().Find(u"TStateForm")->Left, 10);
}

TEST_F(FormStateStoreTest, CustomStateAsPropertyDictionaryAndNamedProperties) {
  auto* form = static_cast<TStateForm*>(NewForm(TFormBorderStyle::bsSizeable, TRect{0, 0, 300, 200}));
  // Named properties.
  EXPECT_FALSE(store_.RestoreProps(*form, {u"Splitter"}));
  form->splitter = 200;
  form->filter = u"";
  // Only a published property with a non-empty value gets a line: the empty Filter and the unknown
  // Missing leave no trace and cause no error.
  store_.StoreProps(*form, {u"Splitter", u"Filter", u"Missing"});
  EXPECT_EQ(store_.FindOrAdd(*form)->CustomState, u"Splitter=200");
  form->filter = u"*.pas";
  // Storing one name merges it into the text: the Splitter line stays, and the new Filter line
  // goes to the end.
  store_.StoreProps(*form, {u"Filter"});
  EXPECT_EQ(store_.FindOrAdd(*form)->CustomState, u"Splitter=200\r\nFilter=*.pas");
  // A line whose name the form does not publish. Restoring skips it without failing, and later
  // stores carry it along.
  store_.FindOrAdd(*form)->CustomState += u"\r\nWidthOfNothing=3";
  form->splitter = 0;
  form->filter.clear();
  EXPECT_TRUE(store_.RestoreProps(*form, {u"Splitter", u"WidthOfNothing"}));
  EXPECT_EQ(form->splitter, 200);
  EXPECT_EQ(form->filter, u"");  // not asked for
  // An empty value removes the line.
  store_.StoreProps(*form, {u"Filter"});
  EXPECT_EQ(store_.FindOrAdd(*form)->CustomState, u"Splitter=200\r\nWidthOfNothing=3");

  // The CustomFormState property.
  form->customState = u"A=1\r\nB=2";
  // A key of its own keeps this text apart from the class entry, which still holds the named
  // properties.
  store_.StoreCustomStateProp(*form, u"Prop");
  form->customState.clear();
  EXPECT_TRUE(store_.RestoreCustomStateProp(*form, u"Prop"));
  EXPECT_EQ(form->customState, u"A=1\r\nB=2");
  EXPECT_FALSE(store_.RestoreCustomStateProp(*form, u"NoSuchState"));
  // A form without the property stores an empty state.
  auto* plain = CreateForm<TForm>(&app_);
  store_.StoreCustomStateProp(*plain);
  EXPECT_EQ(store_.FindOrAdd(*plain)->CustomState, u"");

  // The dictionary methods.
  form->columns = 4;
  store_.StoreCustomStateDict(*form, u"Dict");
  // Values are turned into text, the integer to 4 and the boolean to True, in the order in which
  // GetDictionary added them.
  EXPECT_EQ(store_.FindOrAdd(*form, u"Dict")->CustomState, u"Columns=4\r\nWrap=True");
  form->columns = 0;
  EXPECT_TRUE(store_.RestoreCustomStateDict(*form, u"Dict"));
  EXPECT_EQ(form->columns, 4);
  EXPECT_FALSE(store_.RestoreCustomStateDict(*form, u"NoSuchState"));
  store_.FindOrAdd(*plain, u"Kept")->CustomState = u"X=1";
  // The property route above emptied the state of this same form; the dictionary route instead
  // leaves the saved text alone when the form has no method to ask.
  store_.StoreCustomStateDict(*plain, u"Kept");  // no method: unchanged
  EXPECT_EQ(store_.FindOrAdd(*plain, u"Kept")->CustomState, u"X=1");
}

TEST_F(FormStateStoreTest, TheRegistryRoundTripKeepsTypesAndLeavesOldKeys) {
  const String key = u"\\Software\\Orvel Software\\Qor Lumen\\FormStore";
  {
    // A form that is gone since, and a foreign value of another type.
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(key + u"\\TOldDialog", true));
    reg.WriteInteger(u"Left", 1);
    // As in Delphi's TRegistry, the leading backslash makes the path absolute; without it this
    // would open below the TOldDialog key.
    ASSERT_TRUE(reg.OpenKey(key + u"\\TFixedDialog", true));
    reg.WriteBinaryData(u"Blob", "\x01\x02");
    reg.WriteExpandString(u"Path", u"%HOME%/x");
    reg.WriteInteger(u"Columns", 5);
  }
  TCustomForm* sizeable = NewForm(TFormBorderStyle::bsSizeable, TRect{10, 20, 410, 320});
  TCustomForm* fixed = NewForm(TFormBorderStyle::bsDialog, TRect{30, 40, 230, 140});
  store_.StoreBounds(*sizeable, u"TSizeableDialog");
  store_.StoreBounds(*fixed, u"TFixedDialog");
  // Three kinds of line: one with a value, one without a separator, which saving skips, and one
  // with an empty value, which is saved as an empty string.
  store_.FindOrAdd(*fixed, u"TFixedDialog")->CustomState = u"Splitter=200\r\nno separator\r\nEmpty=";
  store_.SaveToKey(key);

  // What is in the file, as text.
  FlushRegistryCache();
  // Reads the raw bytes, because the type word before each value is part of what is checked.
  std::string file = test::ReadBytes(ToUtf8(RegistryRootFile(TRootKey::CurrentUser)));
  // Cuts from the section's header up to the line break before the next header. The + 1 keeps that
  // break, so searches ending in a newline also match the last value. An absent section gives an
  // empty string.
  auto section = [&](const std::string& name) {
    size_t start = file.find("[Software\\Orvel Software\\Qor Lumen\\FormStore\\" + name + "]");
    if (start == std::string::npos) return std::string();
    size_t end = file.find("\n[", start + 1);
    return file.substr(start, end == std::string::npos ? std::string::npos : end - start + 1);
  };
  std::string fixedText = section("TFixedDialog");
  EXPECT_NE(fixedText.find("dword Left=30\n"), std::string::npos) << fixedText;
  EXPECT_NE(fixedText.find("dword Top=40\n"), std::string::npos);
  // A fixed border saves no size, which is why Width is 0 after loading.
  EXPECT_EQ(fixedText.find("Width"), std::string::npos);
  EXPECT_NE(fixedText.find("sz Splitter=200\n"), std::string::npos);
  EXPECT_NE(fixedText.find("sz Empty=\n"), std::string::npos);
  EXPECT_EQ(fixedText.find("separator"), std::string::npos);
  std::string sizeableText = section("TSizeableDialog");
  EXPECT_NE(sizeableText.find("dword Width=400\n"), std::string::npos) << sizeableText;
  EXPECT_NE(sizeableText.find("dword Height=300\n"), std::string::npos);
  // Saving removes no subkeys the store does not know, so this one is also counted among the three
  // loaded below.
  EXPECT_NE(section("TOldDialog").find("dword Left=1"), std::string::npos);

  TFormStateStore loaded;
  loaded.LoadFromKey(key);
  ASSERT_EQ(loaded.States().GetCount(), 3);
  TFormState* state = loaded.States().Find(u"TFixedDialog");
  ASSERT_NE(state, nullptr);
  EXPECT_EQ(state->Left, 30);
  EXPECT_EQ(state->Width, 0);
  // Values in creation order; the binary and the integer one are dropped.
  EXPECT_EQ(state->CustomState, u"Path=%HOME%/x\r\nSplitter=200\r\nEmpty=");
  EXPECT_EQ(loaded.States().Find(u"TSizeableDialog")->Height, 300);
  // Restoring the fixed dialog keeps its designed size.
  fixed->SetBounds(0, 0, 222, 111);
  EXPECT_TRUE(loaded.RestoreBounds(*fixed, u"TFixedDialog"));
  // The position comes from the store and the size from the form as it is now: 30 + 222 = 252 and
  // 40 + 111 = 151.
  EXPECT_EQ(fixed->BoundsRect(), (TRect{30, 40, 252, 151}));
  // A missing key leaves the store as it is.
  loaded.LoadFromKey(u"\\Software\\Nobody");
  EXPECT_EQ(loaded.States().GetCount(), 3);
}

}  // namespace
}  // namespace qor
