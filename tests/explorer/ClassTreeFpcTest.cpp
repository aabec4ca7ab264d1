// The inheritance tree against the compiler: for every class declared at
// the top of the interface section of real Free Pascal units that compile,
// a program compiled with fpc prints the class's ClassParent.ClassName, and
// the contents tree in hierarchy mode shows the class below that parent (a
// class node of the module, or an ancestor reference node of that name; a
// top-level class descends from TObject). No unit the compiler accepts
// fails the hierarchy ("Unable to display recursive inheritance
// relations"), an interposer unit included.
#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "codemodel/language/IdentValidators.h"
#include "codemodel/language/SourceLanguage.h"
#include "codemodel/model/items/ClassItems.h"
#include "codemodel/model/items/ModuleItem.h"
#include "explorer/views/ClassTreeBuilder.h"
#include "explorer/views/ExplorerTreeState.h"
#include "platform/rtl/system/SysUtils.h"
#include "tests/editing/PascalEditorFixture.h"
#include "tests/support/FpcUnitSample.h"
#include "tests/support/TestSupport.h"

namespace qor {
namespace {

constexpr size_t kSampleUnits = test::SampleSize(50);

class TNoNavigation : public TReferenceNavigator {
 public:
  TSourceLanguage* CurrentLanguage() override { return nullptr; }
  void QueueTypeNavigation(const String&, TClassKind) override {}
};

struct TTreeParents {
  std::map<std::string, std::string> parentOf;  // upper-cased class name -> parent name as the tree shows it
  bool failed = false;
};

std::string Upper(const std::string& text) { return ToUtf8(AnsiUpperCase(FromUtf8(text))); }

// The classes whose parent the compiler can print: plain (not generic)
// classes declared directly in the unit's interface section.
std::vector<TClassItem*> CheckableClasses(const TModuleItem& module) {
  std::vector<TClassItem*> classes;
  for (int i = 0; i < module.GetTypeCount(); ++i) {
    auto* cls = dynamic_cast<TClassItem*>(module.GetType(i));
    if (cls == nullptr || cls->Kind() != ckClass || cls->ForwardDecl() || cls->Stub()) continue;
    if (cls->LineNr() < 0 || cls->Parent() == nullptr) continue;
    if (cls->Parent()->Kind() != ckModule && cls->Parent()->Kind() != ckModuleSection) continue;
    if (module.ImplLineNr() >= 0 && cls->LineNr() >= module.ImplLineNr()) continue;
    const String name = cls->GetGenericName();
    if (name.find(u'<') != String::npos || cls->Ancestor().find(u'<') != String::npos) continue;
    if (SameText(name, u"TObject")) continue;
    classes.push_back(cls);
  }
  return classes;
}

TTreeParents TreeParents(TModuleItem& module) {
  TTreeView view(nullptr);
  TTreeViewContents tree(view);
  TNoNavigation navigation;
  TExplorerReferenceItems references(&navigation);
  TClassTreeBuilder builder(
      tree, [&references](uint8_t kind, TClassKind classKind) { return references.Create(kind, classKind); }, module,
      nullptr);
  builder.SetShowAncestors(true);
  builder.Build(dmHierarchyOrder);
  TMessagesItem errors;
  builder.AddDisplayErrors(errors);
  TTreeParents result;
  result.failed = errors.GetMsgCount() != 0;
  const std::shared_ptr<TIdentifierValidator> validator = module.GetLanguage()->GetIdentifierValidator();
  for (TTreeNode* node = tree.FirstNode(); node != nullptr; node = node->GetNext()) {
    auto* cls = dynamic_cast<TClassItem*>(TContentsTree::NodeItem(node));
    if (cls == nullptr) continue;
    std::string parent = "TObject";
    if (node->Parent() != nullptr) {
      TCodeItem* above = TContentsTree::NodeItem(node->Parent());
      parent = dynamic_cast<TClassItem*>(above) != nullptr
                   ? ToUtf8(above->Name())
                   : ToUtf8(validator->GetUnqualifiedName(String(above->Name())));
    }
    result.parentOf[Upper(ToUtf8(cls->Name()))] = parent;
  }
  return result;
}

class ClassTreeFpcTest : public test::EditingTest {
 protected:
  // Compiles a program that prints "<class> <parent>" for each class of the
  // compiled unit in ppuDir; its output lines, or a failure.
  ::testing::AssertionResult CompilerParents(const std::string& folder, const std::string& ppuDir,
                                             const std::string& unitName, const std::vector<TClassItem*>& classes,
                                             std::map<std::string, std::string>& parents) {
    std::filesystem::create_directories(folder);
    std::string program = "program classparents;\n{$mode delphi}\nuses " + unitName + ";\nbegin\n";
    for (const TClassItem* cls : classes) {
      const std::string name = ToUtf8(cls->Name());
      program += "  WriteLn('" + name + " ', " + unitName + "." + name + ".ClassParent.ClassName);\n";
    }
    program += "end.\n";
    const std::string source = folder + "/classparents.pp";
    test::WriteBytes(source, program);
    std::string output;
    if (test::CompileWithFpc(folder, source, {"-Fu" + ppuDir, "-FE" + folder}, &output) != 0)
      return ::testing::AssertionFailure() << "the program does not compile:\n" << program << output;
    std::string printed;
    if (test::RunProgram({folder + "/classparents"}, &printed) != 0)
      return ::testing::AssertionFailure() << "the program failed:\n" << printed;
    std::istringstream lines(printed);
    std::string name, parent;
    while (lines >> name >> parent) parents[Upper(name)] = parent;
    return ::testing::AssertionSuccess();
  }

  // The check of one unit; the number of classes compared.
  size_t Check(const std::string& label, TModuleItem& module, const std::string& folder, const std::string& ppuDir) {
    const TTreeParents tree = TreeParents(module);
    EXPECT_FALSE(tree.failed) << label << ": the compiler accepts the unit, the tree reports recursive inheritance";
    const std::vector<TClassItem*> classes = CheckableClasses(module);
    if (classes.empty()) return 0;
    std::map<std::string, std::string> compiler;
    const std::string unitName = ToUtf8(module.Name());
    EXPECT_TRUE(CompilerParents(folder, ppuDir, unitName, classes, compiler)) << label;
    size_t compared = 0;
    for (const TClassItem* cls : classes) {
      const std::string key = Upper(ToUtf8(cls->Name()));
      const auto want = compiler.find(key);
      const auto got = tree.parentOf.find(key);
      if (want == compiler.end()) {
        ADD_FAILURE() << label << ": the program printed no parent of " << key;
        continue;
      }
      if (got == tree.parentOf.end()) {
        ADD_FAILURE() << label << ": " << key << " is not in the tree";
        continue;
      }
      EXPECT_EQ(Upper(got->second), Upper(want->second)) << label << ": the parent of " << ToUtf8(cls->Name());
      ++compared;
    }
    return compared;
  }

  test::TempDir dir_;
};

TEST_F(ClassTreeFpcTest, InterposerAgreesWithTheCompiler) {
  if (test::FindProgram("fpc").empty()) QOR_SKIP_MISSING() << "fpc is not installed";
  const std::string text =
      "unit interposer;\n{$mode delphi}\ninterface\nuses Classes;\ntype\n"
      "  TStringList = class(Classes.TStringList) end;\n  TSorted = class(TStringList) end;\n"
      "  TStrings = class(Classes.TStrings);\n  TOwn = class(TStrings) end;\n"
      "implementation\nend.\n";
  std::string output;
  const std::string ppu =
      test::CompileUnitText(dir_.File("interposer/a"), "interposer.pas", text, dir_.Path(), &output);
  ASSERT_FALSE(ppu.empty()) << output;
  TModuleItem& module = Parse(FromUtf8(text));
  EXPECT_EQ(Check("interposer", module, dir_.File("interposer/p"), dir_.File("interposer/a")), 4u);
}

TEST_F(ClassTreeFpcTest, HierarchyAgreesWithTheCompilerOnRealUnits) {
  std::vector<std::string> candidates;
  if (const std::string missing = test::FpcSampleMissing(candidates); !missing.empty()) QOR_SKIP_MISSING() << missing;
  size_t units = 0;
  size_t classes = 0;
  test::SampleUnit unit;
  for (size_t next = 0; units < kSampleUnits && test::NextCompilingSampleUnit(candidates, next, dir_, unit);) {
    TModuleItem& module = Parse(unit.text);
    const size_t compared = Check(unit.name, module, unit.folder + "/p", unit.folder + "/a");
    if (compared == 0) continue;
    ++units;
    classes += compared;
  }
  EXPECT_EQ(units, kSampleUnits);
  std::cout << units << " units, " << classes << " classes compared with the compiler\n";
}

}  // namespace
}  // namespace qor
