// The related classes of a class or interface over a module cache of
// several parsed units: the groups in order and what each holds, an
// unknown ancestor, the default ancestor without siblings, an interposer's
// ancestor, the rows the popup is high, the hints, and locating.
#include "explorer/navigation/RelatedClasses.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "codemodel/model/items/ClassItems.h"
#include "codemodel/model/items/ModuleItem.h"
#include "explorer/navigation/RelatedClassesForm.h"
#include "platform/rtl/system/SysUtils.h"
#include "platform/ui/controls/Forms.h"
#include "platform/ui/controls/Keyboard.h"
#include "platform/ui/widgets/ComCtrls.h"
#include "tests/explorer/TextModuleCache.h"

namespace qor {
namespace {

// Each declaration feeds one expectation below. TInterfacedObject, IMissing, TNowhere and TObject
// are declared in none of the fixture's units, so entries naming them stay unresolved. TExplicit
// and TOtherExplicit share a written TObject ancestor, so a sibling group would show up if the
// default ancestor were treated like any other.
constexpr const char* kShapes =
    "unit Shapes;\ninterface\ntype\n"
    "  IDrawable = interface\n    procedure Draw;\n  end;\n"
    "  ISized = interface\n  end;\n"
    "  TShape = class(TInterfacedObject, IDrawable, ISized)\n  end;\n"
    "  TCircle = class(TShape)\n  end;\n"
    "  TSquare = class(TShape, IMissing)\n  end;\n"
    "  TLone = class\n  end;\n"
    "  TExplicit = class(TObject)\n  end;\n"
    "  TOtherExplicit = class(TObject)\n  end;\n"
    "  TOrphan = class(TNowhere)\n  end;\n"
    "implementation\nend.\n";

// TTriangle lives in a second unit, so it turns up among descendants, siblings and realizers only
// if the search goes past the unit of the class asked about. It names IDrawable itself, which is
// what lists it as a realizer.
constexpr const char* kOther =
    "unit Other;\ninterface\nuses Shapes;\ntype\n"
    "  TTriangle = class(TShape, IDrawable)\n  end;\n"
    "implementation\nend.\n";

// The class has the same name as its ancestor, and only the unit qualifier tells the two apart.
// Resolving the ancestor by bare name could end at the class itself.
constexpr const char* kInter =
    "unit Inter;\ninterface\nuses Shapes;\ntype\n"
    "  TShape = class(Shapes.TShape)\n  end;\n"
    "implementation\nend.\n";

class RelatedClassesTest : public test::TextCacheFixture {
 protected:
  // Inter goes in first, yet its TShape is expected last among the descendants of Shapes.TShape,
  // so the expected strings do not simply follow the order of adding.
  RelatedClassesTest() {
    Add("/p/Inter.pas", kInter);
    Add("/p/Shapes.pas", kShapes);
    Add("/p/Other.pas", kOther);
  }
  // Gives null when the unit is not in the cache or the name is not a class-like type there. The
  // result points into the unit's model and is used after the local info is gone, so the unit has
  // to stay in the cache. Tests that write *Class(...) rely on the name existing.
  const TClassItem* Class(const std::string& file, const std::string& name) {
    const auto info = cache_->FindByName(FromUtf8(file));
    return info ? dynamic_cast<const TClassItem*>(info->Model()->FindType(FromUtf8(name), kClassLikeKinds)) : nullptr;
  }
  // "group: NAME@FILE NAME? ... | group: ...", "?" for unresolved.
  std::string Dump(const TRelatedClasses& related) {
    // A group without entries would still print its caption and a colon, so the expected strings
    // also check that empty groups are left out. An empty result means there are no groups at all,
    // as for TLone.
    std::string text;
    for (const TRelatedGroup& group : related.Groups()) {
      if (!text.empty()) text += " | ";
      text += ToUtf8(group.Caption) + ":";
      for (const TRelatedEntry& e : group.Entries)
        text += " " + ToUtf8(e.Name) + (e.Resolved ? "@" + ToUtf8(ExtractFileName(e.Location)) : "?");
    }
    return text;
  }
  std::string Related(const std::string& file, const std::string& name) {
    const TClassItem* cls = Class(file, name);
    // A distinct text, because an empty string is a valid expectation and a mistyped class name
    // would otherwise pass as a class without relations.
    if (!cls) return "no such class";
    TRelatedClasses related(cache_.get());
    related.Fill(*cls, *cache_->FindByName(FromUtf8(file))->Model(), FromUtf8(file));
    return Dump(related);
  }
};

TEST_F(RelatedClassesTest, GroupsHoldTheAncestorInterfacesDescendantsSiblingsAndRealizations) {
  struct Case {
    const char* file;
    const char* cls;
    const char* expected;
  };
  // Entries follow what a class names directly: TCircle inherits IDrawable through TShape but is
  // not listed as realizing it. The TShape of Inter also descends from Shapes.TShape, yet it is
  // expected among the descendants only, not as a sibling of TCircle or TSquare.
  const std::vector<Case> cases = {
      {"/p/Shapes.pas", "TCircle", "ancestor: TShape@Shapes.pas | siblings: TSquare@Shapes.pas TTriangle@Other.pas"},
      {"/p/Shapes.pas", "TShape",
       "ancestor: TInterfacedObject? | interfaces: IDrawable@Shapes.pas ISized@Shapes.pas | descendants: "
       "TCircle@Shapes.pas TSquare@Shapes.pas TTriangle@Other.pas TShape@Inter.pas"},
      {"/p/Shapes.pas", "TSquare",
       "ancestor: TShape@Shapes.pas | interfaces: IMissing? | siblings: TCircle@Shapes.pas TTriangle@Other.pas"},
      {"/p/Shapes.pas", "IDrawable", "realized by: TShape@Shapes.pas TTriangle@Other.pas"},
      {"/p/Shapes.pas", "TLone", ""},
      // The default ancestor: no siblings.
      {"/p/Shapes.pas", "TExplicit", "ancestor: TObject?"},
      {"/p/Shapes.pas", "TOrphan", "ancestor: TNowhere?"},
      // An interposer's ancestor is its namesake, not itself. (Types are
      // told by name: what names TShape counts as its descendant too.)
      {"/p/Inter.pas", "TShape",
       "ancestor: Shapes.TShape@Shapes.pas | descendants: TCircle@Shapes.pas TSquare@Shapes.pas TTriangle@Other.pas"},
  };
  for (const Case& c : cases) EXPECT_EQ(Related(c.file, c.cls), c.expected) << c.cls;
}

TEST_F(RelatedClassesTest, RowsHintsAndLocating) {
  TRelatedClasses lone(cache_.get());
  lone.Fill(*Class("/p/Shapes.pas", "TLone"), *cache_->FindByName(u"/p/Shapes.pas")->Model(), u"/p/Shapes.pas");
  EXPECT_EQ(lone.RowCount(), 0);
  EXPECT_EQ(lone.VisibleRows(), 1);  // room for "no related classes"

  std::string many = "unit Many;\ninterface\ntype\n  TRoot = class\n  end;\n";
  // TRoot names no ancestor, so its one group is the descendants: one caption row plus 20 leaves
  // makes the 21 rows expected below. VisibleRows is then cut to kMaxRelatedRows, while RowCount
  // keeps the full number.
  for (int i = 0; i < 20; ++i) many += "  TLeaf" + std::to_string(i) + " = class(TRoot)\n  end;\n";
  Add("/p/Many.pas", many + "implementation\nend.\n");
  TRelatedClasses root(cache_.get());
  root.Fill(*Class("/p/Many.pas", "TRoot"), *cache_->FindByName(u"/p/Many.pas")->Model(), u"/p/Many.pas");
  EXPECT_EQ(root.RowCount(), 21);
  EXPECT_EQ(root.VisibleRows(), kMaxRelatedRows);

  TRelatedClasses orphan(cache_.get());
  orphan.Fill(*Class("/p/Shapes.pas", "TOrphan"), *cache_->FindByName(u"/p/Shapes.pas")->Model(), u"/p/Shapes.pas");
  // An assertion that stops the test, since the next line indexes the first group.
  ASSERT_EQ(orphan.Groups().size(), 1u);
  const TRelatedEntry& unknown = orphan.Groups()[0].Entries.at(0);
  EXPECT_EQ(TRelatedClasses::HintOf(unknown), u"@TNowhere|Containing module not found");
  std::vector<std::string> located;
  // The callback is in place before Locate is tried, so the false result comes from the entry
  // being unresolved and not from having nobody to call. It writes to the shared vector, and the
  // copy given to circle later does too.
  orphan.OnLocate = [&](const String& location, const String& name, TCodeItemKind kind) {
    located.push_back(ToUtf8(location) + " " + ToUtf8(name) + " " + std::to_string(kind));
  };
  EXPECT_FALSE(orphan.Locate(unknown));  // picking it does nothing
  EXPECT_TRUE(located.empty());

  TRelatedClasses circle(cache_.get());
  circle.Fill(*Class("/p/Shapes.pas", "TCircle"), *cache_->FindByName(u"/p/Shapes.pas")->Model(), u"/p/Shapes.pas");
  // TCircle has neither interfaces nor descendants, so group 0 is the ancestor and group 1 the
  // siblings.
  const TRelatedEntry& ancestor = circle.Groups().at(0).Entries.at(0);
  EXPECT_EQ(TRelatedClasses::HintOf(ancestor), u"@TShape|in \"/p/Shapes.pas\"");
  EXPECT_EQ(circle.Groups().at(1).Hint, kSiblingsHint);
  circle.OnLocate = orphan.OnLocate;
  EXPECT_TRUE(circle.Locate(ancestor));
  // Exactly one record: the orphan's attempt left nothing behind. The callback gets the full path,
  // not the bare file name that Dump prints.
  EXPECT_EQ(located, (std::vector<std::string>{"/p/Shapes.pas TShape " + std::to_string(ckClass)}));

  // Without a callback the process's locator is asked; without one, nothing.
  circle.OnLocate = nullptr;
  // Holds only while no process-wide locator is installed, so a test that sets one has to clear it
  // again.
  EXPECT_FALSE(circle.Locate(ancestor));
  String asked;
  // The locator outlives this test unless reset, and it captures a local by reference. It is
  // therefore cleared as soon as the call is made.
  SetRelatedClassLocator([&](const String&, const String& name, TCodeItemKind) { asked = name; });
  EXPECT_TRUE(circle.Locate(ancestor));
  SetRelatedClassLocator(nullptr);
  EXPECT_EQ(asked, u"TShape");
}

TEST_F(RelatedClassesTest, ThePopupListsTheGroupsLocatesAPickAndClosesOnEscOrLeaving) {
  TApplication app;
  struct Case {
    const char* cls;
    const char* select;  // the node to pick; "" keeps the first selection
    TWord key;
    char32_t c;
    // Kept apart from closed because the two can differ: Esc closes without locating, while Enter
    // on a group or an unresolved entry does neither.
    bool located;
    bool closed;
  };
  const std::vector<Case> cases = {
      {"TCircle", "", VK_RETURN, U'\r', true, true},  // the ancestor
      {"TCircle", "TTriangle", VK_SPACE, U' ', true, true},
      {"TCircle", "siblings", VK_RETURN, U'\r', false, false},  // a group
      {"TOrphan", "", VK_RETURN, U'\r', false, false},          // an unresolved ancestor
      {"TCircle", "", VK_ESCAPE, U'\x1b', false, true},
  };
  for (const Case& c : cases) {
    std::vector<std::string> located;
    bool destroyed = false;
    // The popup frees itself when it closes, so the raw pointer may be dangling once messages have
    // been processed. The destroyed flag, set by OnDestroy, tells whether it may still be touched.
    TQorRelatedClassesForm* form = ShowRelatedClasses(
        nullptr, *Class("/p/Shapes.pas", c.cls), *cache_->FindByName(u"/p/Shapes.pas")->Model(), u"/p/Shapes.pas",
        TPoint{10, 20}, [&](const String& location, const String& name, TCodeItemKind) {
          located.push_back(ToUtf8(name) + "@" + ToUtf8(ExtractFileName(location)));
        });
    // (The popup's types come from the process's cache, the fixture's.)
    form->OnDestroy = [&](TObject*) { destroyed = true; };
    EXPECT_TRUE(form->Visible()) << c.cls;
    EXPECT_EQ(form->Left(), 10);
    if (*c.select) {
      // GetNext steps into child nodes as well, so this finds both captions such as "siblings" and
      // entries below them such as TTriangle.
      for (TTreeNode* node = form->TreeView()->Items().GetFirstNode(); node; node = node->GetNext())
        if (ToUtf8(node->Text()) == c.select) form->TreeView()->SetSelected(node);
    }
    form->PressKey(c.key, 0, c.c);
    // Run before the flags are read, so that a close that is queued rather than immediate has
    // finished.
    app.ProcessMessages();
    EXPECT_EQ(!located.empty(), c.located) << c.cls << " " << c.select;
    EXPECT_EQ(destroyed, c.closed) << c.cls << " " << c.select;
    // Only a popup that stayed open is left for the test to delete. Its handler is dropped first
    // so that this deletion does not run it.
    if (!destroyed) {
      form->OnDestroy = nullptr;
      delete form;
    }
  }
}

TEST_F(RelatedClassesTest, ThePopupClosesWithoutLocatingWhenAnotherWindowTakesTheFocus) {
  TApplication app;
  int located = 0;
  bool destroyed = false;
  TQorRelatedClassesForm* popup = ShowRelatedClasses(
      nullptr, *Class("/p/Shapes.pas", "TCircle"), *cache_->FindByName(u"/p/Shapes.pas")->Model(), u"/p/Shapes.pas",
      TPoint{0, 0}, [&](const String&, const String&, TCodeItemKind) { ++located; });
  popup->OnDestroy = [&](TObject*) { destroyed = true; };
  std::unique_ptr<TForm> other(CreateForm<TForm>(nullptr));
  // No key is pressed here: losing the focus alone has to close the popup, and the counter shows
  // that the selected ancestor is not taken as a pick.
  other->Show();  // the popup's tree loses the focus
  app.ProcessMessages();
  EXPECT_TRUE(destroyed);
  EXPECT_EQ(located, 0);
  if (!destroyed) delete popup;
}

TEST_F(RelatedClassesTest, ThePopupIsAsHighAsItsRowsAndSelectsTheAncestor) {
  TApplication app;
  // This form lives on the stack and is filled directly without being shown, so the layout is
  // checked apart from focus and closing. The cache is passed in explicitly.
  TQorRelatedClassesForm form(nullptr);
  const TModuleItem& shapes = *cache_->FindByName(u"/p/Shapes.pas")->Model();
  form.Fill(*Class("/p/Shapes.pas", "TCircle"), shapes, u"/p/Shapes.pas", cache_.get());
  std::vector<std::string> lines;
  // Two spaces per level: captions are at level 0 and entries at level 1, so TShape is expected as
  // "  TShape". An unresolved node would get the " (silver)" suffix.
  for (TTreeNode* node = form.TreeView()->Items().GetFirstNode(); node; node = node->GetNext())
    lines.push_back(std::string(static_cast<std::size_t>(node->Level()) * 2, ' ') + ToUtf8(node->Text()) +
                    (form.UnresolvedNode(node) ? " (silver)" : ""));
  EXPECT_EQ(lines, (std::vector<std::string>{"ancestor", "  TShape", "siblings", "  TSquare", "  TTriangle"}));
  ASSERT_NE(form.TreeView()->Selected(), nullptr);
  EXPECT_EQ(form.TreeView()->Selected()->Text(), u"TShape");
  // Two captions and three entries make five rows, plus a fixed 3 on top of the row heights.
  EXPECT_EQ(form.ClientHeight(), 5 * kRelatedRowHeight + 3);
  // Refilling the same form has to replace the earlier rows. With no groups the height is still
  // one row, which leaves room for the empty text.
  form.Fill(*Class("/p/Shapes.pas", "TLone"), shapes, u"/p/Shapes.pas", cache_.get());
  EXPECT_EQ(form.ClientHeight(), kRelatedRowHeight + 3);
  EXPECT_EQ(form.TreeView()->EmptyText(), u"no related classes");
  // The ancestor is selected even when it is unresolved, which is why Enter on a fresh TOrphan
  // popup locates nothing.
  form.Fill(*Class("/p/Shapes.pas", "TOrphan"), shapes, u"/p/Shapes.pas", cache_.get());
  EXPECT_TRUE(form.UnresolvedNode(form.TreeView()->Selected()));
}

}  // namespace
}  // namespace qor
