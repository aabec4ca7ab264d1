/*
 * Checks the per-language lists of type names from their stored form up to the edit control and
 * the dialog that use them. Preset lists are loaded from the registry, normalised and saved back;
 * the names store joins them with the history and the names a code item model reports, and
 * rebuilds only when marked stale. The edit completes from that joined list, while the presets
 * dialog works on a plain string list. Stores, history and model are shared state, so the fixture
 * starts and stops the stores around each test and resets the rest.
 */
#include "entityeditors/edits/TypeNames.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "codemodel/language/CSharpLanguage.h"
#include "codemodel/language/SourceLanguage.h"
#include "codemodel/model/items/CodeItemModel.h"
#include "entityeditors/edits/TypePresetsDialog.h"
#include "foundation/forms/DefocusTracker.h"
#include "foundation/stores/FormStateStore.h"
#include "platform/os/MainLoop.h"
#include "platform/os/Registry.h"
#include "platform/ui/dialogs/ScriptedDriver.h"
#include "tests/support/TestSupport.h"
#include "tests/support/WidgetSupport.h"

namespace qor {
namespace {

constexpr TSourceLanguageKind kPascal = TSourceLanguageKind::lanPascal;
constexpr TSourceLanguageKind kCSharp = TSourceLanguageKind::lanCSharp;

// Known types of the module cache, as the code item model reports them.
class FixedModel : public TCodeItemModel {
 public:
  // The first name tells which language was asked for; anything but the C# language object, a null
  // pointer included, counts as Pascal. IModelInterface is reported for both.
  void GetTypeNames(TStrings& strings, TCodeItems kinds, const TSourceLanguage* language) override {
    EXPECT_EQ(kinds, kClassLikeKinds);
    strings.Add(language == CSharpLanguage() ? u"CsClass" : u"TModelClass");
    strings.Add(u"IModelInterface");
  }
  void GetDelegateNames(TStrings& strings, const TSourceLanguage* language) override {
    strings.Add(language == CSharpLanguage() ? u"CsHandler" : u"TModelEvent");
  }
};

class TypeNamesTest : public ::testing::Test {
 protected:
  TypeNamesTest() {
    InitSourceLanguages();
    InitTypeNameStores();
    FormStateStore().States().Clear();
  }
  // The model is detached and both histories emptied because later tests in the process could
  // otherwise find them. This body runs before home_, loop_ and app_ are destroyed, so the
  // clean-up can still use them.
  ~TypeNamesTest() override {
    SetCodeItemModel(nullptr);
    SetTypeNamesHistory(kPascal, {});
    SetTypeNamesHistory(kCSharp, {});
    DoneDefocusTracking();
    DoneTypeNameStores();
    DoneSourceLanguages();
  }
  static TTypePresets& Presets() { return *TypePresets(); }
  static void WriteStored(const String& name, const String& value) {
    TRegistry registry;
    ASSERT_TRUE(registry.OpenKey(kPredefinedTypesKey, true));
    registry.WriteString(name, value);
  }
  static String ReadStored(const String& name) {
    TRegistry registry(TRootKey::CurrentUser, true);
    if (!registry.OpenKeyReadOnly(kPredefinedTypesKey)) return u"<no key>";
    return registry.ReadString(name);
  }

  test::HomeScope home_;
  TMainLoop loop_;
  TApplication app_;
};

TEST_F(TypeNamesTest, TheDefaults) {
  EXPECT_EQ(Presets().GetPresets(kPascal).CommaText(),
            u"Integer,LongInt,LongWord,Boolean,Extended,Double,Char,Variant,string,WideString,TRect,TList,TStrings,"
            u"TStringList");
  EXPECT_EQ(Presets().GetPresets(kCSharp).CommaText(),
            u"int,bool,string,char,uint,long,ulong,sbyte,byte,short,ushort,decimal,float,double");
  // Language 0 is Pascal.
  EXPECT_EQ(&Presets().GetPresets(TSourceLanguageKind::lanUndefined), &Presets().GetPresets(kPascal));
  EXPECT_FALSE(Presets().GetPresets(kPascal).CaseSensitive());
  EXPECT_TRUE(Presets().GetPresets(kCSharp).CaseSensitive());
  // The defaults spell the built-in names as they are.
  EXPECT_EQ(PascalDataTypeName(TDataType::dtInteger), u"Integer");
}

// Names are trimmed, empty lines dropped and the first spelling of a duplicate kept: integer,
// TList, INTEGER, tlist leaves integer, TList. The entry other... is removed but Other... stays,
// and in C# void is removed but Void stays.
TEST_F(TypeNamesTest, NormalizePresets) {
  struct Case {
    TSourceLanguageKind language;
    const Char* lines;
    const Char* normalized;
  } cases[] = {
      {kPascal, u"  Integer \r\n\r\n \r\nTList", u"Integer\r\nTList\r\n"},
      {kPascal, u"integer\r\nTList\r\nINTEGER\r\ntlist", u"integer\r\nTList\r\n"},
      {kPascal, u"other...\r\nTList\r\nother...", u"TList\r\n"},
      {kPascal, u"Other...\r\nTList", u"Other...\r\nTList\r\n"},
      {kPascal, u"void\r\nTList", u"TList\r\n"},
      // C#: the language's void name; duplicates still ignore case.
      {kCSharp, u"int\r\nvoid\r\nInt\r\nstring", u"int\r\nstring\r\n"},
      {kCSharp, u"Void\r\nint", u"Void\r\nint\r\n"},
      {kPascal, u"", u""},
  };
  for (const Case& c : cases) {
    TStringList list;  // with the case rule of the store's list
    list.SetCaseSensitive(c.language == kCSharp);
    list.SetText(c.lines);
    TTypePresets::NormalizePresets(list, c.language);
    EXPECT_EQ(list.Text(), c.normalized) << ToUtf8(c.lines);
  }
}

TEST_F(TypeNamesTest, LoadNormalisesTheStoredCommaText) {
  // The value has five fields: the empty one, other... and void are removed, so two names remain.
  // In the C# value quotes protect the comma inside Dictionary<string, int>, and a doubled quote
  // stands for one.
  WriteStored(u"Object Pascal", u"integer,TStringList,,\"other...\",void");
  WriteStored(u"C#", u"\"List<int>\",\"Dictionary<string, int>\",\"a \"\"quoted\"\" name\"");
  std::vector<TSourceLanguageKind> changes;
  TTypePresetObserver observer;
  observer.OnChange = [&](TSourceLanguageKind language) { changes.push_back(language); };
  Presets().Load();
  EXPECT_EQ(Presets().GetPresets(kPascal).Text(), u"integer\r\nTStringList\r\n");
  EXPECT_EQ(Presets().GetPresets(kCSharp).Text(), u"List<int>\r\nDictionary<string, int>\r\na \"quoted\" name\r\n");
  // One change per language, the Pascal one first.
  EXPECT_EQ(changes, (std::vector<TSourceLanguageKind>{kPascal, kCSharp}));
  // The Pascal integer name takes the user's spelling.
  EXPECT_EQ(Presets().PascalSpelling(TDataType::dtInteger), u"integer");
  EXPECT_EQ(PascalDataTypeName(TDataType::dtInteger), u"integer");
  EXPECT_EQ(PascalDataTypeName(TDataType::dtBoolean), u"Boolean");
  // An empty result means that the presets hold no spelling of their own for the type, so the
  // built-in Boolean is used.
  EXPECT_EQ(Presets().PascalSpelling(TDataType::dtBoolean), u"");
  // Saving writes the same comma text back.
  Presets().Save();
  EXPECT_EQ(ReadStored(u"Object Pascal"), u"integer,TStringList");
  // Quotes return only where comma text needs them: List<int> was stored quoted and is written
  // bare.
  EXPECT_EQ(ReadStored(u"C#"), u"List<int>,\"Dictionary<string, int>\",\"a \"\"quoted\"\" name\"");
  // Leaving the store frees the spelling hook.
  DoneTypeNameStores();
  EXPECT_EQ(PascalDataTypeName(TDataType::dtInteger), u"Integer");
  // The stores are started again because the fixture's destructor stops them once more.
  InitTypeNameStores();
}

TEST_F(TypeNamesTest, AMissingKeyOrValueKeepsTheLists) {
  // TMine is set in memory alone, so finding it after Load shows that the missing key, and later
  // the missing Pascal value, left the list untouched.
  Presets().GetPresets(kPascal).SetText(u"TMine");
  Presets().Load();
  EXPECT_EQ(Presets().GetPresets(kPascal).Text(), u"TMine\r\n");
  WriteStored(u"C#", u"decimal");
  Presets().Load();
  EXPECT_EQ(Presets().GetPresets(kPascal).Text(), u"TMine\r\n");
  EXPECT_EQ(Presets().GetPresets(kCSharp).Text(), u"decimal\r\n");
  // Saving with nothing stored creates the key.
  Presets().Save();
  EXPECT_EQ(ReadStored(u"Object Pascal"), u"TMine");
}

TEST_F(TypeNamesTest, AValueThatCannotBeReadRestoresThatLanguagesDefaults) {
  {
    TRegistry registry;
    ASSERT_TRUE(registry.OpenKey(kPredefinedTypesKey, true));
    registry.WriteInteger(u"Object Pascal", 7);
    registry.WriteString(u"C#", u"decimal");
  }
  Presets().GetPresets(kPascal).SetText(u"TMine");
  ScriptedDialogs dialogs;
  Presets().Load();
  ASSERT_EQ(dialogs.Count(), 1);
  const TDialogRequest& box = dialogs.Shown()[0];
  EXPECT_EQ(box.type, TMsgDlgType::mtError);
  EXPECT_EQ(box.caption, u"Qor Lumen");
  EXPECT_EQ(box.text,
            u"Error loading Object Pascal Type Presets: \r\nInvalid data type for 'Object Pascal'\r\n"
            u"Restored default presets.");
  EXPECT_EQ(Presets().GetPresets(kPascal).Count(), kDefaultPresetCount);
  // The other language is still read.
  EXPECT_EQ(Presets().GetPresets(kCSharp).Text(), u"decimal\r\n");
}

TEST_F(TypeNamesTest, TheNamesComeInTheOrderPresetsHistoryModelDelegates) {
  SetCodeItemModel(std::make_shared<FixedModel>());
  Presets().GetPresets(kPascal).SetText(u"Integer\r\nTList");
  AddTypeNameHistory(u"IHistory", kPascal);
  AddTypeNameHistory(u"TList", kPascal);
  TTypeNamesStore& store = *TypeNamesStore();
  TTypeNames& names = store.GetTypeNames(kPascal);
  store.RefreshTypeNames(kPascal);
  // Seven names: two presets, two history entries, two model names and one delegate. The newest
  // history entry comes first, so TList precedes IHistory, and TList appears twice because
  // duplicates between the sources are kept.
  EXPECT_EQ(names.Names().CommaText(), u"Integer,TList,TList,IHistory,TModelClass,IModelInterface,TModelEvent");
  EXPECT_FALSE(names.Stale());
  // Rebuilt lazily: a new history entry shows after an invalidation only.
  AddTypeNameHistory(u"TNewer", kPascal);
  store.RefreshTypeNames(kPascal);
  // The refresh did nothing as the list was not stale, so the count is still 7 without TNewer.
  // After the invalidation TNewer sits at index 2, right behind the two presets.
  EXPECT_EQ(names.Names().Count(), 7);
  store.InvalidateTypeNames(kPascal);
  store.RefreshTypeNames(kPascal);
  EXPECT_EQ(names.Names().Get(2), u"TNewer");
  // A preset change marks its language stale, and only that one.
  store.RefreshTypeNames(kCSharp);
  Presets().GetPresets(kPascal).Add(u"TAdded");
  EXPECT_TRUE(names.Stale());
  EXPECT_FALSE(store.GetTypeNames(kCSharp).Stale());
  store.RefreshTypeNames(kCSharp);
  // The 14 default C# names take indexes 0 to 13 and the C# history is empty, so the first model
  // name is at 14.
  EXPECT_EQ(store.GetTypeNames(kCSharp).Names().Get(14), u"CsClass");
}

TEST_F(TypeNamesTest, CompletionTakesTheFirstNameInSourceOrder) {
  SetCodeItemModel(std::make_shared<FixedModel>());
  AddTypeNameHistory(u"IHistory", kPascal);
  TForm* form = CreateForm<TForm>(&app_);
  auto* edit = test::Make<TTypeNameEdit>(form, form, u"TypeEdit", 8, 8, 200, 21);
  EXPECT_EQ(edit->TextHint(), kTypeNameHint);
  struct Case {
    TSourceLanguageKind language;
    bool allowVoid;
    const Char* typed;
    bool found;
    const Char* completion;
  } cases[] = {
      {kPascal, false, u"I", true, u"Integer"},  // the first preset before history or model
      {kPascal, false, u"i", true, u"Integer"},
      {kPascal, false, u"IH", true, u"IHistory"},
      {kPascal, false, u"IM", true, u"IModelInterface"},
      {kPascal, false, u"TModelE", true, u"TModelEvent"},
      {kPascal, false, u"v", true, u"Variant"},
      {kPascal, true, u"vo", false, u""},  // void completes in C# only
      {kCSharp, true, u"v", true, u"void"},
      {kCSharp, true, u"vo", true, u"void"},
      {kCSharp, false, u"v", false, u""},
      {kCSharp, true, u"V", false, u""},  // C# keeps case
      {kCSharp, false, u"In", false, u""},
      {kCSharp, false, u"Cs", true, u"CsClass"},
      {kCSharp, true, u"d", true, u"decimal"},  // a listed name before void
      {kPascal, false, u"", true, u"Integer"},
  };
  // One edit serves all cases, so both settings are made anew each time. The typed text is matched
  // as a prefix: IH passes over Integer and stops at IHistory, an empty text matches the first
  // name, and d in C# gives decimal since it comes before double. In has no match in C#, where int
  // differs in case.
  for (const Case& c : cases) {
    edit->SetLanguage(c.language);
    edit->SetAllowVoid(c.allowVoid);
    // Fresh for each case, so a failed search must leave it empty and cannot show the previous
    // result.
    String completion;
    EXPECT_EQ(edit->GetCompletion(c.typed, completion), c.found) << ToUtf8(c.typed);
    EXPECT_EQ(completion, c.completion) << ToUtf8(c.typed);
  }
  // The data type and the history.
  edit->SetLanguage(kPascal);
  edit->SetDataType(TDataType::dtBoolean);
  EXPECT_EQ(edit->GetTypeName(), u"Boolean");
  EXPECT_EQ(edit->GetDataType(), TDataType::dtBoolean);
  edit->SetTypeName(u"TFresh");
  edit->AddToHistory();
  EXPECT_EQ(TypeNamesHistory(kPascal).front(), u"TFresh");
  // Without OnSuggestType the second button suggests the default ancestor of a class.
  EXPECT_EQ(edit->SuggestTypeName(), u"TObject");
  delete form;
}

TEST_F(TypeNamesTest, TheTypesPresetsDialog) {
  TStringList presets;
  presets.SetText(u"Integer\r\nTList");
  {
    // The count ignores a trailing empty line; OK normalises.
    TScriptedDriver driver(
        u"focus Memo\n"
        u"key Ctrl+A\n"
        u"type Memo  TList\\nother...\\nTList\\n\\nvoid\\nTFoo\\n\n"
        u"click OKBtn\n");
    EXPECT_TRUE(ExecuteTypePresetsDialog(presets, kPascal));
  }
  EXPECT_EQ(presets.Text(), u"TList\r\nTFoo\r\n");
  // Cancel changes nothing; Defaults fills the memo.
  {
    // Defaults changes the memo alone; the caller's list is written on OK, so it still holds the
    // names from the first run.
    TScriptedDriver driver(u"click DefaultsBtn\nclick CancelBtn\n");
    EXPECT_FALSE(ExecuteTypePresetsDialog(presets, kCSharp));
  }
  EXPECT_EQ(presets.Text(), u"TList\r\nTFoo\r\n");
}

TEST_F(TypeNamesTest, TheDialogsLabels) {
  std::unique_ptr<TQoTypePresetsForm> form(CreateForm<TQoTypePresetsForm>(nullptr));
  EXPECT_EQ(form->Caption(), kTypesPresetsCaption);
  form->SetLanguage(kCSharp);
  EXPECT_EQ(form->LanguageLabel()->Caption(), u"Language: C#");
  // An empty last line is not counted, but an empty line between names is: int, empty, bool gives
  // 3, while int, bool, empty gives 2. A text of one line break gives 0.
  struct Case {
    const Char* text;
    const Char* count;
  } cases[] = {
      {u"int", u"1 types"},
      {u"", u"0 types"},
      {u"\r\n", u"0 types"},
      {u"int\r\nbool", u"2 types"},
      {u"int\r\nbool\r\n", u"2 types"},
      {u"int\r\nbool\r\n\r\n", u"2 types"},
      {u"int\r\n\r\nbool", u"3 types"},
  };
  for (const Case& c : cases) {
    form->Memo()->SetText(c.text);  // every change updates the count
    EXPECT_EQ(form->CountLabel()->Caption(), c.count) << ToUtf8(c.text);
  }
  form->LoadDefaults();
  EXPECT_EQ(form->Memo()->Lines().Get(0), u"int");
  EXPECT_EQ(form->CountLabel()->Caption(), u"14 types");
}

}  // namespace
}  // namespace qor
