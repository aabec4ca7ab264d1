/*
 * Checks the replaceable hook through which free functions ask for type and delegate names, and
 * the design information that a module item owns. The hook is shared global state, so a test
 * installs its own through SetCodeItemModel and the fixture takes it out again. The later tests
 * attach design information to a local module and follow its lifetime, its form line and its class
 * name comparison.
 */
#include "codemodel/model/items/CodeItemModel.h"

#include <gtest/gtest.h>

#include <memory>

#include "codemodel/language/CSharpLanguage.h"
#include "codemodel/language/PascalLanguage.h"
#include "codemodel/language/SourceLanguage.h"
#include "codemodel/model/items/ModuleItem.h"
#include "platform/rtl/classes/Classes.h"

namespace qor {
namespace {

// Clearing the hook on both sides keeps a test that stops at a failed ASSERT from leaving its hook
// to the next one.
class CodeItemModelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitSourceLanguages();
    SetCodeItemModel(nullptr);
  }
  void TearDown() override { SetCodeItemModel(nullptr); }
};

// A hook that knows one delegate type.
class OneDelegateModel : public TCodeItemModel {
 public:
  std::unique_ptr<TCodeItem> FindDelegate(const String& name, const TSourceLanguage*) override {
    if (name != u"TNotifyEvent") return nullptr;
    auto item = std::make_unique<TCodeItem>();
    item->SetName(name);
    return item;
  }
  void GetDelegateNames(TStrings& strings, const TSourceLanguage*) override { strings.Add(u"TNotifyEvent"); }
};

// Design information that reports when it is freed.
class WatchedInfo : public TModuleDesignInfo {
 public:
  // The flag must outlive the object, because the destructor writes through this pointer.
  WatchedInfo(TModuleItem& module, bool* freed) : TModuleDesignInfo(module), freed_(freed) {}
  ~WatchedInfo() override { *freed_ = true; }

 private:
  bool* freed_;
};

TEST_F(CodeItemModelTest, WithoutAHookNothingIsAnswered) {
  EXPECT_EQ(GetCodeItemModel(), nullptr);
  EXPECT_EQ(CodeItemModelFindDelegate(u"TNotifyEvent", PascalLanguage()), nullptr);
  TStringList names;
  // The entry put in beforehand shows that the calls leave the list as it was instead of clearing
  // it.
  names.Add(u"kept");
  CodeItemModelGetTypeNames(names, kClassLikeKinds, PascalLanguage());
  CodeItemModelGetDelegateNames(names, PascalLanguage());
  EXPECT_EQ(names.ToVector(), std::vector<String>{u"kept"});
}

TEST_F(CodeItemModelTest, TheBaseHookAnswersNothingAndAnInstalledOneAnswers) {
  TCodeItemModel base;
  String module = u"unchanged";
  EXPECT_FALSE(base.IsKnownTypeName(u"TObject"));
  EXPECT_FALSE(base.FindDeclaringModule(PascalLanguage(), u"TObject", true, module, kAllKinds));
  EXPECT_EQ(module, u"unchanged");

  auto hook = std::make_shared<OneDelegateModel>();
  // After hook.reset() the installed reference is the only strong one, so the answers below prove
  // that the hook is kept alive, and the expired watch proves that DoneCodeItemModel lets it go.
  std::weak_ptr<TCodeItemModel> watch = hook;
  SetCodeItemModel(hook);
  hook.reset();
  std::unique_ptr<TCodeItem> found = CodeItemModelFindDelegate(u"TNotifyEvent", PascalLanguage());
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->Name(), u"TNotifyEvent");
  EXPECT_EQ(CodeItemModelFindDelegate(u"TOther", PascalLanguage()), nullptr);
  TStringList names;
  CodeItemModelGetDelegateNames(names, PascalLanguage());
  EXPECT_EQ(names.ToVector(), std::vector<String>{u"TNotifyEvent"});

  DoneCodeItemModel();
  EXPECT_TRUE(watch.expired());
}

TEST_F(CodeItemModelTest, ASecondDesignInfoFreesTheFirst) {
  TModuleItem module;
  bool firstFreed = false;
  bool secondFreed = false;
  WatchedInfo* first = TModuleDesignInfo::CreateDesignInfo<WatchedInfo>(module, &firstFreed);
  EXPECT_EQ(module.DesignInfo(), first);
  EXPECT_EQ(first->Module(), &module);
  WatchedInfo* second = TModuleDesignInfo::CreateDesignInfo<WatchedInfo>(module, &secondFreed);
  // From here on first dangles, so only its flag may be read.
  EXPECT_TRUE(firstFreed);
  EXPECT_EQ(module.DesignInfo(), second);

  // Attaching the attached object again changes nothing.
  module.SetDesignInfo(std::unique_ptr<TModuleDesignInfo>(second));
  // The module already owned second when it was handed over again; freeing the old object before
  // comparing would have set this flag.
  EXPECT_FALSE(secondFreed);
  EXPECT_EQ(module.DesignInfo(), second);
  module.Clear();
  EXPECT_TRUE(secondFreed);
  EXPECT_EQ(module.DesignInfo(), nullptr);
}

TEST_F(CodeItemModelTest, FormLineShifting) {
  TModuleItem module;
  auto* info = TModuleDesignInfo::CreateDesignInfo<TDFMModuleDesignInfo>(module, 10);
  info->LinesDeleted(10, 3);  // at the directive line
  EXPECT_EQ(info->FormLine(), 7);
  info->LinesDeleted(8, 3);  // after it
  EXPECT_EQ(info->FormLine(), 7);
  info->LinesInserted(7, 2);
  EXPECT_EQ(info->FormLine(), 9);
  info->LinesInserted(10, 2);
  EXPECT_EQ(info->FormLine(), 9);
}

TEST_F(CodeItemModelTest, SameClassNameFollowsTheModuleLanguage) {
  TModuleItem pascal;
  auto* pasInfo = TModuleDesignInfo::CreateDesignInfo<TDFMModuleDesignInfo>(pascal, 3);
  pasInfo->SetDesignClassName(u"TMainForm");
  // No language was set on this module, so it counts as Pascal and case is ignored.
  EXPECT_TRUE(pasInfo->SameClassName(u"tmainform"));
  EXPECT_EQ(pasInfo->GetLanguage(), PascalLanguage());

  TModuleItem csharp;
  csharp.SetLanguage(CSharpLanguage());
  auto* csInfo = TModuleDesignInfo::CreateDesignInfo<TModuleDesignInfo>(csharp);
  csInfo->SetDesignClassName(u"MainForm");
  EXPECT_FALSE(csInfo->SameClassName(u"mainform"));
  EXPECT_TRUE(csInfo->SameClassName(u"MainForm"));
  csInfo->LinesInserted(0, 5);  // the base shifts nothing and must not fail
}

}  // namespace
}  // namespace qor
