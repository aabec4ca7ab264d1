// Units nested thousands of levels deep: regions, local procedures and
// nested classes. Parsing, linking, the tree walks, the dump and freeing the
// model run on a thread with a small stack, where anything that recurses
// once per level overflows.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "codemodel/model/items/ClassItems.h"
#include "codemodel/model/items/MemberItems.h"
#include "codemodel/model/services/ModelDump.h"
#include "tests/codemodel/PascalParserFixture.h"
#include "tests/support/TestSupport.h"

namespace qor {
namespace {

// Far less than a recursion over 20,000 levels needs, plenty for one that
// does not recurse.
constexpr size_t kSmallStack = 256 * 1024;

enum class Nesting { Regions, Procedures, Classes };

// depth regions around one procedure; depth procedures each local to the
// one before; depth classes each nested in the one before, the innermost
// with a method whose body names the whole path.
String NestedUnit(Nesting nesting, int depth) {
  String text;
  switch (nesting) {
    case Nesting::Regions:
      text = u"unit R;\ninterface\nimplementation\n";
      for (int i = 0; i < depth; ++i) text += u"{$REGION 'r" + IntToStr(i) + u"'}\n";
      text += u"procedure P; begin end;\n";
      for (int i = 0; i < depth; ++i) text += u"{$ENDREGION}\n";
      break;
    case Nesting::Procedures:
      text = u"unit P;\ninterface\nimplementation\n";
      for (int i = 0; i < depth; ++i) text += u"procedure P" + IntToStr(i) + u";\n";
      for (int i = 0; i < depth; ++i) text += u"begin end;\n";
      break;
    case Nesting::Classes: {
      text = u"unit C;\ninterface\ntype\n  TC0 = class\n";
      String path = u"TC0";
      for (int i = 1; i < depth; ++i) {
        text += u"  type TC" + IntToStr(i) + u" = class\n";
        path += u".TC" + IntToStr(i);
      }
      text += u"  procedure Foo;\n";
      for (int i = 0; i < depth; ++i) text += u"  end;\n";
      text += u"implementation\nprocedure " + path + u".Foo; begin end;\n";
      break;
    }
  }
  return text + u"end.\n";
}

// The innermost of a chain of items: the last child, level by level.
TCodeItem* Innermost(TCodeItem* item, int& levels) {
  levels = 0;
  for (; item->GetChildCount() > 0; ++levels) item = item->GetLastChild();
  return item;
}

class DeepNestingTest : public test::PascalParserTest {
 protected:
  // Parses on a small stack and runs check there; the model is freed there
  // too.
  void ParseOnSmallStack(const String& text, const std::function<void(TModuleItem&)>& check) {
    test::RunWithStack(kSmallStack, [&] {
      auto explorer = std::make_unique<TDelphiModuleExplorer>();
      explorer->ExploreText(nullptr, text);
      EXPECT_EQ(explorer->Messages().GetMsgCount(), 0) << ToUtf8(explorer->Messages().GetText());
      check(explorer->Model());
      explorer.reset();
    });
  }
};

TEST_F(DeepNestingTest, TwentyThousandLevelsParseWalkAndFree) {
  constexpr int kDepth = 20000;
  SetDelphiLanguageMode(dlmDelphi10_1Win32);

  ParseOnSmallStack(NestedUnit(Nesting::Regions, kDepth), [&](TModuleItem& model) {
    const TSourceRegion* region = &model.RootRegion();
    int levels = 0;
    while (region->GetRegionCount() == 1) {
      region = region->GetRegion(0);
      ++levels;
    }
    EXPECT_EQ(levels, kDepth);
    EXPECT_EQ(region->Caption, u"r" + IntToStr(kDepth - 1));
    UpdateRegions(model);
    TCodeItem* routine = model.FindChild(u"P");
    ASSERT_NE(routine, nullptr);
    EXPECT_EQ(routine->Region(), region);
    EXPECT_EQ(FindRegionAtLine(model, routine->LineNr()), region);
    model.LinesInserted(nullptr, 0, 1);
    EXPECT_EQ(region->StartLine, 3 + kDepth);
  });

  ParseOnSmallStack(NestedUnit(Nesting::Procedures, kDepth), [&](TModuleItem& model) {
    int levels = 0;
    TCodeItem* inner = Innermost(&model, levels);
    EXPECT_EQ(levels, kDepth);
    EXPECT_EQ(inner->Name(), u"P" + IntToStr(kDepth - 1));
    const int line = inner->LineNr();
    EXPECT_EQ(model.FindItemAtLine(line), inner);
    EXPECT_EQ(FindItemAt(&model, line, 3), inner);
    model.LinesInserted(nullptr, 0, 2);
    EXPECT_EQ(inner->LineNr(), line + 2);
    model.LinesDeleted(nullptr, 0, 2);
    EXPECT_EQ(inner->LineNr(), line);
  });

  ParseOnSmallStack(NestedUnit(Nesting::Classes, kDepth), [&](TModuleItem& model) {
    EXPECT_EQ(model.GetTypeCount(), kDepth);
    int levels = 0;
    TCodeItem* outer = model.FindChild(u"TC0");
    ASSERT_NE(outer, nullptr);
    auto* foo = dynamic_cast<TMethodItem*>(Innermost(outer, levels));
    ASSERT_NE(foo, nullptr);
    EXPECT_EQ(levels, kDepth);  // the nested classes, then the method
    EXPECT_FALSE(foo->Stub());
    ASSERT_NE(foo->ImplRef(), nullptr);  // linked through the whole path
    EXPECT_EQ(foo->ImplRef()->DeclRef(), foo);
    TCodeItem::TCodeItemList nested;
    outer->GetItems(nested, kClassLikeKinds, true);
    EXPECT_EQ(nested.size(), static_cast<size_t>(kDepth - 1));
    TCodeItem::TCodeItemList impls;
    dynamic_cast<TClassItem*>(outer)->CollectMethodImplementations(impls);
    EXPECT_EQ(impls.size(), 1u);
  });
}

// The dump indents each level by two blanks, so its size grows with the
// square of the depth: a few thousand levels are enough to overflow a
// recursion on this stack.
TEST_F(DeepNestingTest, ThousandsOfLevelsDump) {
  constexpr int kDepth = 4000;
  SetDelphiLanguageMode(dlmDelphi10_1Win32);
  for (Nesting nesting : {Nesting::Regions, Nesting::Procedures}) {
    ParseOnSmallStack(NestedUnit(nesting, kDepth), [&](TModuleItem& model) {
      const String dump = DumpModel(model, nullptr);
      const String innermost = nesting == Nesting::Regions
                                   ? String(kDepth * 2, u' ') + u"region \"r" + IntToStr(kDepth - 1) + u"\""
                                   : String(kDepth * 2, u' ') + u"routine procedure P" + IntToStr(kDepth - 1);
      EXPECT_NE(dump.find(u"\n" + innermost), String::npos);
    });
  }
}

}  // namespace
}  // namespace qor
