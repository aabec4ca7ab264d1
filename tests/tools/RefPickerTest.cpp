/*
 * Checks the reference picker and the helpers it rests on. Two table tests cover entity path
 * splitting and the visibility sets without any user interface. The fixture then starts parsing,
 * the main loop, timers and the application, and puts two Free Pascal units into a module cache
 * for the picker to show. The form is either driven through its own methods or run modally, in
 * which case a script queued beforehand supplies the keys and clicks. Teardown undoes the global
 * setup in reverse order.
 */
#include "tools/doc/RefPicker.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "codemodel/cache/FileModuleCache.h"
#include "codemodel/cache/KnownModules.h"
#include "codemodel/pascal/DelphiModuleExplorer.h"
#include "explorer/filters/VisibilityFilter.h"
#include "foundation/core/Timers.h"
#include "foundation/stores/DebugOptions.h"
#include "foundation/text/StoreFiles.h"
#include "platform/os/MainLoop.h"
#include "platform/os/Registry.h"
#include "platform/ui/controls/Forms.h"
#include "platform/ui/dialogs/ScriptedDriver.h"
#include "tests/support/TestSupport.h"

namespace qor {
namespace {

// Only a double colon separates, so "TFoo:Bar" stays one part. The ends are treated differently: a
// trailing "::" adds no empty part, while a leading one gives an empty first part, and the empty
// path has no parts at all.
TEST(EntityPathSplitterTest, SplitsAtDoubleColons) {
  struct Case {
    const char16_t* path;
    std::vector<String> parts;
  };
  const std::vector<Case> cases = {
      {u"", {}},
      {u"TFoo", {u"TFoo"}},
      {u"TFoo::Bar", {u"TFoo", u"Bar"}},
      {u"TFoo::Bar::", {u"TFoo", u"Bar"}},
      {u"::Bar", {u"", u"Bar"}},
      {u"A::B::C", {u"A", u"B", u"C"}},
      {u"TFoo:Bar", {u"TFoo:Bar"}},
      {u"TFoo::X", {u"TFoo", u"X"}},
  };
  for (const Case& c : cases) {
    const TEntityPathSplitter splitter(c.path);
    std::vector<String> parts;
    for (int i = 0; i < splitter.Count(); ++i) parts.push_back(splitter.Items(i));
    EXPECT_EQ(parts, c.parts) << ToUtf8(c.path);
  }
}

// Normalising only widens a set. In Pascal the plain and the strict form bring each other in, so
// {scStrictProtected, scPublic} also gains scProtected. In C# protected or internal adds protected
// internal, but private adds nothing. An undefined language gets its set back unchanged.
TEST(ScopeFilterRulesTest, HiddenAndNormalisedSets) {
  constexpr auto pas = TSourceLanguageKind::lanPascal;
  constexpr auto cs = TSourceLanguageKind::lanCSharp;
  EXPECT_EQ(HiddenVisibilities(pas), TVisibilities({scStrictPrivate, scStrictProtected}));
  EXPECT_EQ(HiddenVisibilities(cs), TVisibilities({scProtected}));
  struct Case {
    TSourceLanguageKind language;
    TVisibilities in;
    TVisibilities out;
  };
  const std::vector<Case> cases = {
      {pas, {scPrivate}, {scPrivate, scStrictPrivate}},
      {pas, {scStrictPrivate}, {scPrivate, scStrictPrivate}},
      {pas, {scProtected}, {scProtected, scStrictProtected}},
      {pas, {scStrictProtected, scPublic}, {scProtected, scStrictProtected, scPublic}},
      {pas, {scPublished}, {scPublished}},
      {cs, {kCSProtected}, {kCSProtected, kCSProtectedInternal}},
      {cs, {kCSInternal}, {kCSInternal, kCSProtectedInternal}},
      {cs, {kCSPrivate, scPublic}, {kCSPrivate, scPublic}},
      {TSourceLanguageKind::lanUndefined, {scPrivate}, {scPrivate}},
  };
  for (const Case& c : cases) {
    // The number printed on failure is the input set as bits. It does not name the language: the
    // first and last rows both put in scPrivate and print the same number.
    EXPECT_EQ(NormalizeVisibilities(c.language, c.in), c.out) << static_cast<int>(c.in.ToBits());
  }
}

// The picker over a file module cache that holds real Free Pascal units.
class RefPickerTest : public testing::Test {
 protected:
  void SetUp() override {
    // The skip stands before any global state is touched, so a skipped test has nothing to undo.
    if (test::FpcSourceDir().empty()) QOR_SKIP_MISSING() << "Free Pascal sources not found (package fpc-source-3.2.2)";
    // Saved before the next two lines change the shared options; TearDown writes the copy back.
    debugOptions_.Assign(DebugOptions());
    DebugOptions().SetCreateThread(false);
    DebugOptions().SetAppEvents(false);
    StartPascalParsing();
    loop_ = std::make_unique<TMainLoop>();
    InitializeTimers();
    // This flush and the two calls after it drop what an earlier test in the same process may have
    // left behind.
    FlushRegistryCache();
    ForgetReportedStoreFiles();
    KnownModulesCache().Clear();
    app_ = std::make_unique<TApplication>();
    cache_ = std::make_unique<TFileModuleCache>();
    // The units as they are, under the extension the Pascal explorer takes.
    const std::string src = test::FpcSourceDir() + "/packages/fcl-base/src/";
    test::WriteBytes(dir_.File("base64.pas"), test::ReadBytes(src + "base64.pp"));
    test::WriteBytes(dir_.File("maskutils.pas"), test::ReadBytes(src + "maskutils.pp"));
    base64_ = dir_.FileU("base64.pas");
    maskUtils_ = dir_.FileU("maskutils.pas");
    // A failed assertion here ends SetUp and the test body does not run, but TearDown still does;
    // cache_ is already set by then, so the full cleanup takes place.
    ASSERT_NE(cache_->FindOrAddModule(base64_), nullptr);
    ASSERT_NE(cache_->FindOrAddModule(maskUtils_), nullptr);
    // A unit of its own for a one-character member name.
    small_ = dir_.FileU("small.pas");
    // The file is written but not added to the cache. The tree test relies on this, as it expects
    // exactly two modules, and the import test brings the file in itself.
    test::WriteBytes(ToUtf8(small_),
                     "unit small;\ninterface\ntype\n  TFoo = class\n  public\n    procedure X;\n    procedure XY;\n"
                     "  end;\nimplementation\nprocedure TFoo.X; begin end;\nprocedure TFoo.XY; begin end;\nend.\n");
  }
  void TearDown() override {
    // A null cache_ means SetUp stopped at its skip, before anything was started.
    if (!cache_) return;
    cache_.reset();
    app_.reset();
    KnownModulesCache().Clear();
    FinalizeTimers();
    loop_.reset();
    StopPascalParsing();
    DebugOptions().Assign(debugOptions_);
  }

  // The captions below a node, depth first, as "A/B".
  static void Captions(const TTreeNode* node, const std::string& prefix, std::vector<std::string>& out) {
    for (int i = 0; i < node->Count(); ++i) {
      const std::string caption = prefix + ToUtf8(node->Item(i)->Text());
      // A node is listed before its children, so "TMaskUtils" comes ahead of
      // "TMaskUtils/ClearChar".
      out.push_back(caption);
      Captions(node->Item(i), caption + "/", out);
    }
  }
  // Looks at direct children only and returns the first exact match, or null if there is none. The
  // node passed in must not be null.
  static TTreeNode* Child(TTreeNode* node, StringView caption) {
    for (int i = 0; i < node->Count(); ++i) {
      if (node->Item(i)->Text() == caption) return node->Item(i);
    }
    return nullptr;
  }

  // Members are destroyed in reverse order, so the home and temporary folders outlast the objects
  // declared below them.
  test::HomeScope home_;
  test::TempDir dir_;
  std::unique_ptr<TMainLoop> loop_;
  std::unique_ptr<TApplication> app_;
  std::unique_ptr<TFileModuleCache> cache_;
  String base64_;
  String maskUtils_;
  String small_;

 private:
  TDebugOptions debugOptions_;
};

// The result takes the spelling of the declaration, whatever case was passed in. A path that
// cannot be followed to its end stops at the last part found: an unknown member gives its class,
// an unknown class gives an empty path, and the call still succeeds with the module.
TEST_F(RefPickerTest, PreselectedLocationComesBackOnEnter) {
  struct Case {
    const String* module;
    const char16_t* location;
    const char16_t* path;  // what Enter gives back
  };
  const std::vector<Case> cases = {
      {&base64_, u"TBase64DecodingStream::Reset", u"TBase64DecodingStream::Reset"},
      {&base64_, u"tbase64decodingstream::RESET", u"TBase64DecodingStream::Reset"},
      {&base64_, u"TBase64DecodingStream::NoSuchMember", u"TBase64DecodingStream"},
      {&base64_, u"TBase64DecodingStream::SetMode", u"TBase64DecodingStream::SetMode"},  // private
      {&base64_, u"TBase64EncodingStream::BufSize", u"TBase64EncodingStream::BufSize"},  // a field
      {&base64_, u"NoSuchClass::Reset", u""},
      {&maskUtils_, u"TMaskUtils::ClearChar", u"TMaskUtils::ClearChar"},
      {&maskUtils_, u"FormatMaskText", u"FormatMaskText"},
      {&small_, u"TFoo::X", u"TFoo::X"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.location));
    // SelectReference writes its answer into both arguments, so each row works on copies.
    String module = *c.module;
    String location = c.location;
    // The script must be in place before the call, which does not return until the dialog has
    // closed.
    TScriptedDriver driver(u"key Enter");
    ASSERT_TRUE(SelectReference(TSourceLanguageKind::lanPascal, module, location));
    EXPECT_EQ(module, *c.module);
    EXPECT_EQ(location, c.path);
  }
}

TEST_F(RefPickerTest, CancelLeavesTheArguments) {
  String module = base64_;
  String location = u"TBase64DecodingStream::Reset";
  TScriptedDriver driver(u"click CancelBtn");
  EXPECT_FALSE(SelectReference(TSourceLanguageKind::lanPascal, module, location));
  EXPECT_EQ(module, base64_);
  EXPECT_EQ(location, u"TBase64DecodingStream::Reset");
}

TEST_F(RefPickerTest, TreeContentFollowsTheFilters) {
  TQoReferenceForm form(nullptr, TSourceLanguageKind::lanPascal);
  ASSERT_EQ(form.TreeView()->Items().RootCount(), 1);
  TTreeNode* root = form.TreeView()->Items().Root(0);
  EXPECT_EQ(root->Text(), u"parsed source modules");
  EXPECT_TRUE(root->Expanded()) << "a single provider opens expanded";
  std::vector<std::string> modules;
  for (int i = 0; i < root->Count(); ++i) modules.push_back(ToUtf8(root->Item(i)->Text()));
  EXPECT_EQ(modules, (std::vector<std::string>{"base64.pas", "maskutils.pas"}));

  TTreeNode* masks = form.SelectModule(maskUtils_);
  ASSERT_NE(masks, nullptr);
  // Captions walks only the children a node already has, so the module is filled first.
  form.FillNode(masks);
  std::vector<std::string> captions;
  Captions(masks, "", captions);
  // The routine declared in the interface once, not again for its body;
  // fields are not checked at first; the type texts are no entity kind.
  EXPECT_EQ(std::count(captions.begin(), captions.end(), "FormatMaskText"), 1);
  EXPECT_EQ(std::count(captions.begin(), captions.end(), "TMaskUtils/ClearChar"), 1);
  EXPECT_EQ(std::count(captions.begin(), captions.end(), "TMaskUtils/FMask"), 0);
  EXPECT_EQ(std::count(captions.begin(), captions.end(), "TEditMask"), 0);
  // A method body is named "TMaskUtils.ClearChar" in the implementation section. Searching for the
  // text inside each caption finds such an entry at any depth.
  for (const std::string& caption : captions) EXPECT_EQ(caption.find("TMaskUtils.ClearChar"), std::string::npos);
}

TEST_F(RefPickerTest, FilterChangeRebuildsAndKeepsTheSelection) {
  TQoReferenceForm form(nullptr, TSourceLanguageKind::lanPascal);
  form.SelectPath(form.SelectModule(base64_), u"TBase64DecodingStream::Reset");
  ASSERT_EQ(form.SelectedPath(), u"TBase64DecodingStream::Reset");

  form.VisFilter()->Box(scPrivate)->SetChecked(false);
  EXPECT_EQ(form.SelectedPath(), u"TBase64DecodingStream::Reset");
  EXPECT_EQ(form.SelectedModuleFileName(), base64_);
  // The class node is reached from the current selection, because a rebuild may have replaced
  // nodes obtained earlier.
  TTreeNode* decoding = form.TreeView()->Selected()->Parent();
  EXPECT_EQ(Child(decoding, u"SetMode"), nullptr) << "private members left";

  form.VisFilter()->Box(scPrivate)->SetChecked(true);
  form.SelectPath(form.SelectModule(base64_), u"TBase64DecodingStream::SetMode");
  ASSERT_EQ(form.SelectedPath(), u"TBase64DecodingStream::SetMode");
  form.VisFilter()->Box(scPrivate)->SetChecked(false);
  EXPECT_EQ(form.SelectedPath(), u"TBase64DecodingStream") << "the member went, its class stays selected";
  TCodeItemKind kind = ckNone;
  ASSERT_TRUE(form.SelectedKind(kind));
  EXPECT_EQ(kind, ckClass);

  // Adds fields to the kinds already checked, leaving the others as they were.
  form.MemberFilter()->SetItems(form.MemberFilter()->Items() | TCodeItems{ckField});
  // The selection is now the class TBase64DecodingStream, so its parent is the module node and the
  // other class is a sibling.
  TTreeNode* encoding = Child(form.TreeView()->Selected()->Parent(), u"TBase64EncodingStream");
  ASSERT_NE(encoding, nullptr);
  EXPECT_NE(Child(encoding, u"BufSize"), nullptr) << "a protected field once fields are checked";
}

TEST_F(RefPickerTest, EnterOnAProviderReportsNoEntity) {
  TQoReferenceForm form(nullptr, TSourceLanguageKind::lanPascal);
  form.TreeView()->SetSelected(form.TreeView()->Items().Root(0));
  // Left unset on purpose of the call below: kind is read only after SelectedKind has returned
  // true.
  TCodeItemKind kind;
  EXPECT_FALSE(form.SelectedKind(kind));
  EXPECT_EQ(form.SelectedModuleFileName(), u"");
  // Enter must leave the form open with the message showing; the form then closes through Cancel,
  // hence mrCancel.
  TScriptedDriver driver(u"key Enter\nexpect No entity selected\nclick CancelBtn");
  EXPECT_EQ(form.ShowModal(), mrCancel);

  // SelectModule also moves the selection. A module counts as an entity, but its path is empty
  // because the path starts below the module.
  form.SelectModule(base64_);
  ASSERT_TRUE(form.SelectedKind(kind));
  EXPECT_EQ(kind, ckModule);
  EXPECT_EQ(form.SelectedPath(), u"");
}

TEST_F(RefPickerTest, ImportFilterNamesTheLanguages) {
  const String filter = TQoReferenceForm::ImportFilter();
  EXPECT_TRUE(filter.starts_with(u"Object Pascal source files|")) << ToUtf8(filter);
  EXPECT_NE(filter.find(u"*.pas"), String::npos) << ToUtf8(filter);
  EXPECT_NE(filter.find(u"|C# source files|"), String::npos) << ToUtf8(filter);
  EXPECT_TRUE(filter.ends_with(u"|All Files|*.*")) << ToUtf8(filter);
  // A mask list ending in a semicolon would show up as ";|" before the next caption.
  EXPECT_EQ(filter.find(u";|"), String::npos) << "no trailing separator";
}

TEST_F(RefPickerTest, ImportParsesAnyFileIntoTheCache) {
  // Stands in for the file dialog: it hands back small.pas and returns true, as if the user had
  // accepted.
  SetImportFileChooser([this](const String& filter, int& index, String& fileName) {
    EXPECT_EQ(filter, TQoReferenceForm::ImportFilter());
    index = 2;
    fileName = small_;
    return true;
  });
  TQoReferenceForm form(nullptr, TSourceLanguageKind::lanPascal);
  // The first click runs the chooser and imports the file; the second accepts the module that the
  // import has selected.
  TScriptedDriver driver(u"click NewBtn\nclick OKBtn");
  EXPECT_EQ(form.ShowModal(), mrOk);
  // The chooser is shared beyond this test and its lambda holds the fixture's this pointer, so it
  // must be cleared before the fixture is gone.
  SetImportFileChooser({});
  EXPECT_EQ(form.SelectedModuleFileName(), small_);
  EXPECT_EQ(form.TreeView()->Selected()->Text(), u"small.pas");
}

}  // namespace
}  // namespace qor
