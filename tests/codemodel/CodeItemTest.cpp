/*
 * Exercises the code item tree: who owns a node, how line changes move it, how it is found by
 * position or name, and what copying takes along. Trees are built by hand from Node and Routine,
 * whose log and declaration link make freeing order and scope lookups visible. Parents own their
 * children, so the raw pointers the tests keep are valid only while the tree, or a unique_ptr
 * taken from it, holds the item. Language is inherited through the owner and decides name
 * comparison and visibility values, while the language modes are global and are put back by the
 * fixture.
 */
#include "codemodel/model/items/CodeItem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <vector>

#include "codemodel/language/CSharpLanguage.h"
#include "codemodel/language/PascalLanguage.h"
#include "codemodel/language/SourceLanguage.h"
#include "codemodel/model/items/ModuleItem.h"
#include "foundation/core/QoExceptions.h"
#include "platform/rtl/system/SysUtils.h"

namespace qor {
namespace {

// A node of any kind, placed at lines [line, endLine], for trees built by
// hand. It records its name in a log when it is freed.
class Node : public TCodeItem {
 public:
  Node(TCodeItemKind kind, const String& name, int line = -1, int endLine = -1, std::vector<String>* freed = nullptr)
      : freed_(freed) {
    SetKind(kind);
    SetName(name);
    SetLineNr(line);
    SetHeaderEndLine(line);
    SetEndLine(endLine < 0 ? line : endLine);
  }
  ~Node() override {
    // This runs before the base destructor frees the children, so a parent's name enters the log
    // ahead of theirs.
    if (freed_ != nullptr) freed_->push_back(String(Name()));
  }

 private:
  std::vector<String>* freed_;
};

// A routine with a declaration link, for the scope lookups.
class Routine : public Node {
 public:
  using Node::Node;
  bool IsRoutine() const override { return true; }
  TCodeItem* GetDeclarationLink() const override { return decl; }
  TCodeItem* decl = nullptr;
};

class CodeItemTest : public ::testing::Test {
 protected:
  void SetUp() override { InitSourceLanguages(); }
  // The modes were saved when the fixture was constructed, before SetUp and the test body, so a
  // test may switch them freely.
  void TearDown() override {
    SetDelphiLanguageMode(delphi_);
    SetCSharpLanguageMode(csharp_);
  }

 private:
  TDelphiLanguageMode delphi_ = DelphiLanguageMode();
  TCSharpLanguageMode csharp_ = CSharpLanguageMode();
};

std::vector<String> ChildNames(const TCodeItem& item) {
  std::vector<String> names;
  for (int i = 0; i < item.GetChildCount(); ++i) names.push_back(String(item.GetChild(i)->Name()));
  return names;
}

std::vector<String> Names(const TCodeItem::TCodeItemList& list) {
  std::vector<String> names;
  for (const TCodeItem* item : list) names.push_back(String(item->Name()));
  return names;
}

// ---- construction and ownership --------------------------------------------------------

TEST_F(CodeItemTest, NewItemIsUnplacedAndIgnoredByLookups) {
  Node root(ckModule, u"M", 0, 100);
  auto* item = root.Add<TCodeItem>();
  EXPECT_EQ(item->Parent(), &root);
  EXPECT_EQ(item->LineNr(), -1);
  EXPECT_EQ(item->PrologLine(), -1);
  EXPECT_EQ(item->GetStartLine(), -1);
  EXPECT_EQ(root.FindItemAtLine(-1), nullptr);  // the root starts at 0
  EXPECT_EQ(root.FindItemAtLine(0), &root);
  EXPECT_EQ(item->FindItemAtLine(-1), nullptr);  // unplaced
  // Another negative value is not kept as given; it reads back as the one unplaced value, -1.
  item->SetPrologLine(-5);
  EXPECT_EQ(item->PrologLine(), -1);
}

TEST_F(CodeItemTest, ParentFreesChildrenLastFirstAndAChildFreedAloneLeavesSiblingsInOrder) {
  std::vector<String> freed;
  {
    Node root(ckModule, u"Root", 0, 10, &freed);
    root.Add<Node>(ckField, u"A", 1, 1, &freed);
    auto* b = root.Add<Node>(ckField, u"B", 2, 2, &freed);
    b->Add<Node>(ckField, u"B1", 2, 2, &freed);
    root.Add<Node>(ckField, u"C", 3, 3, &freed);
    root.Add<Node>(ckField, u"D", 4, 4, &freed);
    delete b;
    // Deleting a child directly is allowed because it takes itself out of its parent's list.
    // Otherwise root would free B a second time at the end of the block.
    EXPECT_EQ(freed, (std::vector<String>{u"B", u"B1"}));
    EXPECT_EQ(ChildNames(root), (std::vector<String>{u"A", u"C", u"D"}));
    freed.clear();
  }
  EXPECT_EQ(freed, (std::vector<String>{u"Root", u"D", u"C", u"A"}));
}

TEST_F(CodeItemTest, DetachMoveAndAdopt) {
  Node a(ckClass, u"A");
  Node b(ckClass, u"B");
  auto* x = a.Add<Node>(ckField, u"X");
  auto* y = a.Add<Node>(ckField, u"Y");
  a.Add<Node>(ckField, u"Z");

  x->MoveLast();
  EXPECT_EQ(ChildNames(a), (std::vector<String>{u"Y", u"Z", u"X"}));
  // A move between two parents needs no unique_ptr, since ownership passes straight from a to b.
  y->SetParent(&b);
  EXPECT_EQ(y->Parent(), &b);
  EXPECT_EQ(ChildNames(a), (std::vector<String>{u"Z", u"X"}));
  EXPECT_EQ(y->GetIndex(), 0);
  EXPECT_THROW(b.SetParent(y), EInvalidOperation);  // into its own subtree
  // A null parent would leave the item without an owner, so leaving the tree goes through Detach
  // or RemoveChild, which return the owning pointer.
  EXPECT_THROW(y->SetParent(nullptr), EInvalidOperation);

  std::unique_ptr<TCodeItem> owned = a.RemoveChild(x);
  ASSERT_EQ(owned.get(), x);
  EXPECT_EQ(x->Parent(), nullptr);
  // Asking for an item that hangs elsewhere gives null and does not throw.
  EXPECT_EQ(a.RemoveChild(x), nullptr);  // not a child any more
  EXPECT_EQ(b.AddChild(std::move(owned)), x);
  EXPECT_EQ(ChildNames(b), (std::vector<String>{u"Y", u"X"}));
  EXPECT_EQ(x->GetPreviousSibling(), y);
  EXPECT_EQ(x->GetNextSibling(), nullptr);
  EXPECT_TRUE(b.ContainsItem(x));
  EXPECT_FALSE(a.ContainsItem(x));

  std::unique_ptr<TCodeItem> detached = y->Detach();
  EXPECT_EQ(detached.get(), y);
  EXPECT_EQ(b.GetChildCount(), 1);
  // One child is left, so index 0 is the only valid one; both neighbours of the range throw.
  EXPECT_THROW(b.GetChild(1), EListError);
  EXPECT_THROW(b.GetChild(-1), EListError);
}

// The children list grows in steps and shrinks again: every way of changing
// it keeps the order that a plain list of the names keeps, for counts on
// both sides of each step.
TEST_F(CodeItemTest, ChildrenKeepTheirOrderThroughEveryChangeOfTheList) {
  // 3, 5, 9, 17 and 33 lie one above a power of two, and 1 and 2 run the list empty on the way.
  for (int count : {1, 2, 3, 4, 5, 8, 9, 16, 17, 33}) {
    SCOPED_TRACE(count);
    // The log is declared before the trees because their destructors still write to it when the
    // round ends.
    std::vector<String> freed;
    Node root(ckClass, u"Root");
    Node other(ckClass, u"Other");
    std::vector<String> expected;
    for (int i = 0; i < count; ++i) {
      const String name = IntToStr(i);
      // Built under the parent and handed over, by turns.
      if (i % 2 == 0) {
        root.Add<Node>(ckField, name, -1, -1, &freed);
      } else {
        root.AddChild(std::make_unique<Node>(ckField, name, -1, -1, &freed));
      }
      expected.push_back(name);
    }
    ASSERT_EQ(ChildNames(root), expected);
    EXPECT_EQ(root.GetFirstChild()->Name(), expected.front());
    EXPECT_EQ(root.GetLastChild()->Name(), expected.back());
    EXPECT_EQ(root.IndexOfChild(root.GetChild(count - 1)), count - 1);
    EXPECT_THROW(root.GetChild(count), EListError);

    // The middle one freed alone, the first moved last, the last moved to
    // another parent, the new first handed out.
    delete root.GetChild(count / 2);
    // With count 5 the names 0 1 2 3 4 lose 2, then become 1 3 4 0 by MoveLast, 1 3 4 once 0 goes
    // to the other parent, 3 4 once 1 is handed out, and 4 3 after sorting.
    EXPECT_EQ(freed, std::vector<String>{expected[static_cast<size_t>(count / 2)]});
    expected.erase(expected.begin() + count / 2);
    ASSERT_EQ(ChildNames(root), expected);
    // A count of 1 ends here, as its only child was the middle one.
    if (expected.empty()) continue;
    root.GetFirstChild()->MoveLast();
    std::rotate(expected.begin(), expected.begin() + 1, expected.end());
    ASSERT_EQ(ChildNames(root), expected);
    root.GetLastChild()->SetParent(&other);
    EXPECT_EQ(ChildNames(other), std::vector<String>{expected.back()});
    expected.pop_back();
    ASSERT_EQ(ChildNames(root), expected);
    // A count of 2 ends here: one child was deleted and the other one moved away.
    if (expected.empty()) continue;
    std::unique_ptr<TCodeItem> first = root.RemoveChild(root.GetFirstChild());
    EXPECT_EQ(first->Name(), expected.front());
    EXPECT_EQ(first->Parent(), nullptr);
    expected.erase(expected.begin());
    ASSERT_EQ(ChildNames(root), expected);

    // Sorted backwards, then emptied: the last first.
    root.SortChildren([](TCodeItem* a, TCodeItem* b) { return StrToInt(b->Name()) - StrToInt(a->Name()); });
    // Both sorts compare numbers, not text, so 10 comes before 9; as strings the order would
    // differ.
    std::sort(expected.begin(), expected.end(),
              [](const String& a, const String& b) { return StrToInt(a) > StrToInt(b); });
    ASSERT_EQ(ChildNames(root), expected);
    // Drops the middle child's entry. The item held by first is still alive, so it does not show
    // up in the log that Clear fills.
    freed.clear();
    root.Clear();
    EXPECT_EQ(root.GetChildCount(), 0);
    EXPECT_EQ(root.GetFirstChild(), nullptr);
    // Clear frees from the back, so the log is the child list reversed.
    std::reverse(expected.begin(), expected.end());
    EXPECT_EQ(freed, expected);
    // A cleared list takes children again.
    root.Add<Node>(ckField, u"Again");
    EXPECT_EQ(ChildNames(root), std::vector<String>{u"Again"});
  }
}

// A parentless item belongs to whoever made it: only AddChild, which takes
// the owner's pointer, hands it to a parent.
TEST_F(CodeItemTest, OnlyAddChildTakesOverAParentlessItem) {
  std::vector<String> freed;
  {
    Node root(ckClass, u"Root", -1, -1, &freed);
    auto loose = std::make_unique<Node>(ckField, u"Loose", -1, -1, &freed);
    Node onStack(ckField, u"OnStack", -1, -1, &freed);
    // Accepting this would give the item two owners, the unique_ptr or the stack on one side and
    // root on the other, and it would be freed twice.
    EXPECT_THROW(loose->SetParent(&root), EInvalidOperation);
    EXPECT_THROW(onStack.SetParent(&root), EInvalidOperation);
    EXPECT_EQ(loose->Parent(), nullptr);
    EXPECT_EQ(root.GetChildCount(), 0);
    Node* given = root.AddChild(std::move(loose));
    EXPECT_EQ(given->Parent(), &root);
    EXPECT_EQ(ChildNames(root), std::vector<String>{u"Loose"});
  }
  // Each freed once, by its one owner.
  EXPECT_EQ(freed, (std::vector<String>{u"OnStack", u"Root", u"Loose"}));
}

// An item built for an owner it does not hang under yet forgets that owner
// when it is freed, and inherits from the tree again.
TEST_F(CodeItemTest, AFreedOverridingOwnerIsForgotten) {
  Node loose(ckMethod, u"M");
  {
    // The owner dies at the end of this block while loose lives on, so its destructor has to clear
    // the link that loose holds, or the calls below would follow a dangling pointer.
    Node owner(ckClass, u"C");
    owner.SetLanguage(CSharpLanguage());
    loose.SetOwnerOverride(&owner);
    EXPECT_EQ(loose.GetOwnerItem(), &owner);
    EXPECT_EQ(loose.GetLanguageKind(), TSourceLanguageKind::lanCSharp);
  }
  EXPECT_EQ(loose.OwnerOverride(), nullptr);
  EXPECT_EQ(loose.GetOwnerItem(), nullptr);
  EXPECT_EQ(loose.GetLanguageKind(), TSourceLanguageKind::lanPascal);
}

TEST_F(CodeItemTest, SortChildrenByName) {
  Node root(ckClass, u"R");
  for (const Char* n : {u"d", u"B", u"a", u"C"}) root.Add<Node>(ckField, n);
  // Without a language of its own the tree compares as Pascal, ignoring case. A comparison by
  // character code would give B, C, a, d.
  root.SortChildren([](TCodeItem* a, TCodeItem* b) { return a->CompareName(*b); });
  EXPECT_EQ(ChildNames(root), (std::vector<String>{u"a", u"B", u"C", u"d"}));
}

// ---- language ----------------------------------------------------------------------

TEST_F(CodeItemTest, LanguageIsInheritedFromTheLogicalOwner) {
  Node root(ckModule, u"M");
  auto* child = root.Add<Node>(ckClass, u"C");
  EXPECT_EQ(child->GetLanguage(), PascalLanguage());  // the default
  // The child already exists, so it can only learn of the change by asking its owner. The item
  // added afterwards gets the language stored in itself as well.
  root.SetLanguage(CSharpLanguage());
  EXPECT_EQ(child->GetLanguageKind(), TSourceLanguageKind::lanCSharp);  // inherited, not copied
  auto* later = root.Add<Node>(ckClass, u"D");
  EXPECT_EQ(later->OwnLanguageKind(), TSourceLanguageKind::lanCSharp);  // copied at creation

  Node loose(ckMethod, u"M");
  EXPECT_EQ(loose.GetLanguageKind(), TSourceLanguageKind::lanPascal);
  // The override stands in for a parent. C# is then reached in two steps, from loose to child and
  // from child to root.
  loose.SetOwnerOverride(child);
  EXPECT_EQ(loose.GetLanguageKind(), TSourceLanguageKind::lanCSharp);

  loose.SetIsPublic(false);
  // The same call stores a different value for each language: kCSPrivate while the owner is C#,
  // scPrivate once the override is gone and Pascal applies.
  EXPECT_EQ(loose.Visibility(), kCSPrivate);
  loose.SetOwnerOverride(nullptr);
  loose.SetIsPublic(false);
  EXPECT_EQ(loose.Visibility(), scPrivate);
  EXPECT_FALSE(loose.GetIsPublic());
  loose.SetIsPublic(true);
  EXPECT_EQ(loose.Visibility(), scPublic);
  loose.SetVisibility(scDefault);
  // Default visibility counts as public here, so GetIsPublic is not simply a comparison with
  // scPublic.
  EXPECT_TRUE(loose.GetIsPublic());
}

// A parent that takes a new child, by AddChild or Add, gives it its own
// language when the child has none of its own; a child's own language stays.
TEST_F(CodeItemTest, ATakenChildGetsTheParentsLanguageWhenItHasNone) {
  using Kind = TSourceLanguageKind;
  // Each row gives the languages set on the parent and the child beforehand and the one the child
  // must hold afterwards.
  struct Case {
    const char* what;
    Kind parent;
    Kind child;
    Kind expected;
  };
  const Case cases[] = {
      {"no language of its own, under C#", Kind::lanCSharp, Kind::lanUndefined, Kind::lanCSharp},
      {"no language of its own, under Pascal", Kind::lanPascal, Kind::lanUndefined, Kind::lanPascal},
      {"its own Pascal, under C#", Kind::lanCSharp, Kind::lanPascal, Kind::lanPascal},
      {"its own C#, under Pascal", Kind::lanPascal, Kind::lanCSharp, Kind::lanCSharp},
      {"neither has one", Kind::lanUndefined, Kind::lanUndefined, Kind::lanUndefined},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Node root(ckClass, u"R");
    root.SetLanguageKind(c.parent);
    auto loose = std::make_unique<Node>(ckField, u"F");
    loose->SetLanguageKind(c.child);
    Node* given = root.AddChild(std::move(loose));
    EXPECT_EQ(given->OwnLanguageKind(), c.expected);
    // It keeps that language once it leaves the parent again.
    std::unique_ptr<TCodeItem> back = given->Detach();
    // The raw pointer given is still the same object, now owned by back. Reading the child's own
    // value shows that the language was stored and is not looked up through a parent.
    EXPECT_EQ(back->OwnLanguageKind(), c.expected);
    // Add creates a child without a language, so it can only be compared with the rows whose child
    // had none.
    if (c.child == Kind::lanUndefined) {
      EXPECT_EQ(root.Add<Node>(ckField, u"G")->OwnLanguageKind(), c.expected);
    }
  }
}

// ---- line shifting ----------------------------------------------------------------------

class CodeItemShiftTest : public CodeItemTest {
 protected:
  void SetUp() override {
    CodeItemTest::SetUp();
    root = std::make_unique<Node>(ckModule, u"M", 0, 50);
    cls = root->Add<Node>(ckClass, u"C", 8, 30);
    cls->SetPrologLine(6);
    cls->SetHeaderEndLine(8);
    at9 = cls->Add<Node>(ckField, u"F9", 9, 9);
    at10 = cls->Add<Node>(ckMethod, u"M10", 10, 14);
    at10->GetBlockBounds() = {11, 3, 14, 6};
    at20 = cls->Add<Node>(ckProperty, u"P20", 20, 20);
    at20->SetHeaderEndLine(kNoHeaderEnd);
    unplaced = cls->Add<Node>(ckField, u"U");
  }

  std::unique_ptr<Node> root;
  // These point into the tree owned by root and do not own anything.
  Node* cls = nullptr;
  Node* at9 = nullptr;
  Node* at10 = nullptr;
  Node* at20 = nullptr;
  Node* unplaced = nullptr;
};

TEST_F(CodeItemShiftTest, InsertedLinesMoveEverythingFromTheLineOn) {
  root->LinesInserted(nullptr, 10, 2);
  EXPECT_EQ(at9->LineNr(), 9);
  EXPECT_EQ(at9->EndLine(), 9);
  EXPECT_EQ(at10->LineNr(), 12);
  EXPECT_EQ(at10->EndLine(), 16);
  EXPECT_EQ(at10->BlockBounds()->StartLine, 13);
  EXPECT_EQ(at10->BlockBounds()->StartCol, 3);  // columns never move
  EXPECT_EQ(at10->BlockBounds()->EndLine, 16);
  EXPECT_EQ(at20->LineNr(), 22);
  EXPECT_EQ(at20->HeaderEndLine(), kNoHeaderEnd);  // the marker stays
  // The marker is translated for readers of the header's last line: they get -1, not the raw
  // value.
  EXPECT_EQ(at20->GetHeaderLastLine(), -1);
  EXPECT_EQ(at20->GetLastLine(), 22);
  EXPECT_EQ(unplaced->LineNr(), -1);
  EXPECT_EQ(unplaced->PrologLine(), -1);
  EXPECT_EQ(cls->LineNr(), 8);
  EXPECT_EQ(cls->PrologLine(), 6);
  EXPECT_EQ(cls->EndLine(), 32);
  EXPECT_EQ(root->LineNr(), 0);
}

TEST_F(CodeItemShiftTest, TheSenderKeepsItsLinesWhileItsChildrenMove) {
  // The first argument names the item whose own positions are left out. The call still goes down
  // into it, so at9 moves from 9 to 12, and the root's end goes from 50 to 53.
  root->LinesInserted(cls, 5, 3);
  EXPECT_EQ(cls->LineNr(), 8);
  EXPECT_EQ(cls->PrologLine(), 6);
  EXPECT_EQ(cls->EndLine(), 30);
  EXPECT_EQ(at9->LineNr(), 12);
  EXPECT_EQ(root->EndLine(), 53);
}

TEST_F(CodeItemShiftTest, DeletedLinesMoveItemsInsideTheRangeTooWithoutClamping) {
  root->LinesDeleted(nullptr, 9, 5);  // lines 9 .. 13 go
  EXPECT_EQ(at9->LineNr(), 4);        // inside the range: moved by the full count
  EXPECT_EQ(at10->LineNr(), 5);
  EXPECT_EQ(at10->EndLine(), 9);
  EXPECT_EQ(at10->BlockBounds()->StartLine, 6);
  EXPECT_EQ(at20->LineNr(), 15);
  EXPECT_EQ(cls->LineNr(), 8);  // before the range
  EXPECT_EQ(cls->EndLine(), 25);

  // An item near the top can even become negative and then counts as
  // unplaced; later shifts leave it there.
  root->LinesDeleted(nullptr, 4, 10);
  EXPECT_EQ(at9->LineNr(), -6);
  EXPECT_EQ(cls->LineNr(), -2);
  EXPECT_EQ(at20->LineNr(), 5);
  EXPECT_EQ(root->FindItemAtLine(5), root.get());  // the class and its members look unplaced
  root->LinesInserted(nullptr, 0, 1);
  EXPECT_EQ(at9->LineNr(), -6);
  EXPECT_EQ(unplaced->LineNr(), -1);
}

TEST_F(CodeItemShiftTest, ExtremePositionsNeverOverflow) {
  // kMaxPosition is a marker that shifting must not move, and the value one below it is the
  // highest that an ordinary position can reach. Without that gap a saturated line would turn into
  // the marker.
  at20->SetEndLine(kMaxPosition);
  at9->SetEndLine(kMaxPosition - 1);
  root->LinesInserted(nullptr, 0, INT_MAX);
  EXPECT_EQ(at20->EndLine(), kMaxPosition);  // the sentinel stays
  EXPECT_EQ(at9->EndLine(), kMaxPosition - 1);
  EXPECT_EQ(at9->LineNr(), kMaxPosition - 1);  // saturated
  EXPECT_EQ(at20->HeaderEndLine(), kNoHeaderEnd);
  root->LinesDeleted(nullptr, 0, INT_MAX);
  EXPECT_EQ(at9->LineNr(), -1);
  root->LinesDeleted(nullptr, 0, INT_MAX);
  EXPECT_EQ(at9->LineNr(), -1);
  EXPECT_EQ(at20->EndLine(), kMaxPosition);
  // The arguments are the position, the first line that moves and the distance. Since a first line
  // of -10 is taken as 0, the -1 in the last call stays; compared with -10 itself it would become
  // 99.
  EXPECT_EQ(ShiftLine(INT32_MIN + 5, -10, -100), INT32_MIN + 5);
  EXPECT_EQ(ShiftLine(3, -10, -100), -97);  // a negative line counts as 0
  EXPECT_EQ(ShiftLine(-1, -10, 100), -1);
}

// ---- finding items ------------------------------------------------------------------------

TEST_F(CodeItemShiftTest, FindItemAtLineAtTheEdges) {
  EXPECT_EQ(root->FindItemAtLine(6), cls);  // the prolog belongs to the class
  EXPECT_EQ(root->FindItemAtLine(5), root.get());
  EXPECT_EQ(root->FindItemAtLine(9), at9);
  EXPECT_EQ(root->FindItemAtLine(10), at10);
  EXPECT_EQ(root->FindItemAtLine(14), at10);  // the last line
  EXPECT_EQ(root->FindItemAtLine(15), cls);
  EXPECT_EQ(root->FindItemAtLine(30), cls);
  EXPECT_EQ(root->FindItemAtLine(31), root.get());
  EXPECT_EQ(root->FindItemAtLine(51), nullptr);
  // The child variant gives null where FindItemAtLine would fall back to the item it was asked on.
  EXPECT_EQ(FindChildAtLine(root.get(), 31), nullptr);
  EXPECT_EQ(FindChildAtLine(root.get(), 20), at20);
}

TEST_F(CodeItemTest, FindItemAtDecidesByHeaderEndAndColumns) {
  Node module(ckModule, u"M", 0, 40);
  module.SetHeaderEndLine(0);
  auto* cls = module.Add<Node>(ckClass, u"TFoo", 5, 20);
  cls->SetItemStartPos(3);
  cls->SetHeaderEndLine(5);
  cls->SetHeaderEndPos(25);
  // A one-line class: "TFoo = class  FA: Integer; FB: Integer; end;" with the
  // two fields after the header end.
  auto* fa = cls->Add<Node>(ckField, u"FA", 5, 5);
  fa->SetItemStartPos(26);
  auto* fb = cls->Add<Node>(ckField, u"FB", 5, 5);
  fb->SetItemStartPos(40);
  auto* later = cls->Add<Node>(ckMethod, u"Run", 8, 8);
  later->SetItemStartPos(5);

  EXPECT_EQ(FindItemAt(&module, 5, 10), cls);  // before the header end column
  EXPECT_EQ(FindItemAt(&module, 5, 24), cls);
  EXPECT_EQ(FindItemAt(&module, 5, 30), fa);  // after it: the field there
  // FB starts at column 40, and a column one less still counts as in it: 39 finds FB, 38 still
  // finds FA.
  EXPECT_EQ(FindItemAt(&module, 5, 41), fb);  // in the second one's text
  EXPECT_EQ(FindItemAt(&module, 5, 39), fb);  // ItemStartPos - 1 <= Col
  EXPECT_EQ(FindItemAt(&module, 5, 38), fa);
  // Run starts at column 5, yet column 1 finds it too. Left of its only item, a line still belongs
  // to that item.
  EXPECT_EQ(FindItemAt(&module, 8, 1), later);
  EXPECT_EQ(FindItemAt(&module, 12, 1), cls);  // in the body, no member there
  EXPECT_EQ(FindItemAt(&module, 21, 1), &module);
  EXPECT_EQ(FindItemAt(&module, 41, 1), nullptr);
  EXPECT_EQ(FindChildAt(&module, 21, 1), nullptr);
  EXPECT_EQ(FindChildAt(&module, 8, 1), later);

  // Block bounds take the place of the header end.
  cls->GetBlockBounds() = {6, 1, 20, 4};
  EXPECT_EQ(FindItemAt(&module, 5, 30), cls);
  EXPECT_EQ(FindItemAt(&module, 8, 1), later);

  // Unplaced children are skipped.
  later->SetLineNr(-1);
  EXPECT_EQ(FindItemAt(&module, 8, 1), cls);
  EXPECT_EQ(FindItemAt(nullptr, 1, 1), nullptr);
}

TEST_F(CodeItemTest, ScopeEntityAndEnclosingClass) {
  Node module(ckModule, u"M", 0, 100);
  auto* cls = module.Add<Node>(ckClass, u"TFoo", 2, 20);
  auto* section = cls->Add<Node>(ckVisibility, u"", 3, 3);
  auto* method = cls->Add<Routine>(ckMethod, u"Run", 4, 4);
  auto* impl = module.Add<Routine>(ckMethodImpl, u"Run", 30, 40);
  // This link is the only connection between the implementation, which hangs under the module, and
  // the class that declares the method.
  impl->decl = method;
  auto* local = impl->Add<Routine>(ckProcedure, u"Local", 31, 33);
  auto* var = local->Add<Node>(ckVar, u"I", 32, 32);

  EXPECT_EQ(FindEnclosingClass(method), cls);
  EXPECT_EQ(FindEnclosingClass(cls), nullptr);
  // The climb goes from the variable over Local to impl, and stops there because the parent of
  // impl is the module.
  EXPECT_EQ(FindEntityItem(var), impl);       // climbs to the child of the module
  EXPECT_EQ(FindEntityItem(method), method);  // its parent's parent is a class
  EXPECT_EQ(FindEntityItem(section), nullptr);
  EXPECT_EQ(FindEntityItem(&module), nullptr);

  TCodeItem* item = var;
  TCodeItem* scope = nullptr;
  // The item is passed by reference and rewritten: it goes in as the variable and comes out as the
  // declared method, with its class as the scope.
  FindScopeItem(item, scope);
  // Through the implementation to its declaration in the class.
  EXPECT_EQ(scope, cls);
  EXPECT_EQ(item, method);

  item = cls;
  FindScopeItem(item, scope);
  // A class is its own scope, so the item stays as it was.
  EXPECT_EQ(scope, cls);
  EXPECT_EQ(item, cls);

  TCodeItem* found = nullptr;
  FindItemAndScope(&module, 32, 1, found, scope);
  EXPECT_EQ(scope, cls);
  FindItemAndScope(&module, 90, 1, found, scope);
  EXPECT_EQ(found, &module);
  EXPECT_EQ(scope, &module);
}

// ---- names -----------------------------------------------------------------------------

TEST_F(CodeItemTest, QualifiedAndScopedNames) {
  Node module(ckModule, u"Unit1");
  auto* ns = module.Add<Node>(ckNameSpace, u"Acme.Tools");
  auto* outer = ns->Add<Node>(ckClass, u"List");
  // The count is the number of type parameters. The text shows one comma fewer than that, so 1
  // gives List<>, 3 gives Map<,,> and 0 leaves out the brackets.
  outer->SetGenericName(u"List", 1);
  auto* inner = outer->Add<Node>(ckRecord, u"Node");
  auto* method = inner->Add<Node>(ckMethod, u"Run");

  EXPECT_EQ(outer->GenericNameText(), u"List<>");
  EXPECT_EQ(TCodeItem::FormatGenericName(u"Map", 3), u"Map<,,>");
  EXPECT_EQ(TCodeItem::FormatGenericName(u"Map", 0), u"Map");
  // The qualified name stops below the namespace and the scoped name includes it. The module name
  // Unit1 appears in neither.
  EXPECT_EQ(method->GetQualifiedName(), u"List.Node.Run");
  EXPECT_EQ(method->GetScopedName(), u"Acme.Tools.List.Node.Run");
  EXPECT_EQ(method->GetScopedGenericName(), u"Acme.Tools.List<>.Node.Run");
  EXPECT_EQ(ns->GetQualifiedName(), u"Acme.Tools");
  EXPECT_EQ(method->GetBaseClass(), u"Node");
  EXPECT_EQ(method->GetOwnerName(), u"Node");
}

TEST_F(CodeItemTest, MakeUniqueName) {
  // Each row lists the names already under the parent, the wanted name and the name that must come
  // back. The parent's language decides whether case matters.
  struct Case {
    std::vector<const Char*> taken;
    const Char* base;
    const Char* expected;
    bool csharp = false;
  };
  // A free name comes back unchanged. Otherwise trailing digits are cut off and numbers are tried
  // from 1: Edit5 becomes Edit, and Edit1 is free. The number goes before a type parameter list,
  // as in List2<T>, and a name made only of digits leaves just the number.
  const Case cases[] = {
      {{}, u"Edit", u"Edit"},
      {{u"Edit", u"Edit1"}, u"Edit", u"Edit2"},
      {{u"Edit5", u"Edit2"}, u"Edit5", u"Edit1"},  // the counter starts at 1
      {{u"edit"}, u"EDIT", u"EDIT1"},              // Pascal ignores case
      {{u"edit"}, u"Edit", u"Edit", true},         // C# does not
      {{u"List<T>", u"List1<T>"}, u"List<T>", u"List2<T>"},
      {{u"Item99999999999"}, u"Item99999999999", u"Item999999999991"},  // too many digits to strip
      {{u"7"}, u"7", u"1"},
  };
  for (const Case& c : cases) {
    Node parent(ckClass, u"P");
    if (c.csharp) parent.SetLanguage(CSharpLanguage());
    for (const Char* n : c.taken) parent.Add<Node>(ckField, n);
    EXPECT_EQ(parent.MakeUniqueName(c.base), c.expected) << ToUtf8(c.base);
  }
}

TEST_F(CodeItemTest, UniqueNameAndValidation) {
  Node cls(ckClass, u"TFoo");
  auto* a = cls.Add<Node>(ckField, u"FCount");
  cls.Add<Node>(ckField, u"FName");

  // FCount is itself among the children, so a change of case only must pass without counting the
  // item as its own rival.
  EXPECT_NO_THROW(a->CheckUniqueName(u"FCount", u"fcount"));  // the same name in Pascal
  EXPECT_NO_THROW(a->CheckUniqueName(u"FCount", u"FTotal"));
  try {
    a->CheckUniqueName(u"FCount", u"fname");
    // Reached only if nothing was thrown. The try block is used because EXPECT_THROW would not let
    // the test read the message.
    FAIL();
  } catch (const EQoToolsException& e) {
    EXPECT_EQ(e.Message(), u"\"fname\" already exists");
  }
  try {
    a->ValidateName(u"FCount", u"1st");  // the identifier check comes first
    FAIL();
  } catch (const EQoToolsException& e) {
    EXPECT_EQ(e.Message(), u"\"1st\" is not a valid identifier");
  }
  EXPECT_THROW(a->ValidateName(u"FCount", u"FName"), EQoToolsException);
  // Letters outside ASCII are accepted in an identifier.
  EXPECT_NO_THROW(a->ValidateName(u"FCount", u"F\u00e9"));

  Node orphan(ckField, u"X");
  EXPECT_NO_THROW(orphan.CheckUniqueName(u"X", u"FName"));  // no owner, no siblings

  Node other(ckField, u"fcount");
  // The names differ only in case, which is a clash under a Pascal owner. Without an owner there
  // is nothing to clash with.
  EXPECT_FALSE(other.CanAddTo(&cls));
  EXPECT_TRUE(other.CanAddTo(nullptr));
  other.SetName(u"FOther");
  EXPECT_TRUE(other.CanAddTo(&cls));
}

// ---- collecting items ---------------------------------------------------------------------

TEST_F(CodeItemTest, GetItemsAndCollectItems) {
  // The module holds A, P and B in this order, with a nested class inside A and a local class
  // inside the routine P.
  Node module(ckModule, u"M");
  auto* a = module.Add<Node>(ckClass, u"A");
  a->Add<Node>(ckField, u"A.F");
  auto* nested = a->Add<Node>(ckClass, u"A.N");
  nested->Add<Node>(ckMethod, u"A.N.M");
  module.Add<Node>(ckProcedure, u"P");
  auto* p = module.GetLastChild();
  p->Add<Node>(ckClass, u"P.Local");  // routines are not containers
  module.Add<Node>(ckClass, u"B");

  TCodeItem::TCodeItemList list;
  // The last argument decides whether the search goes below the direct children. Even then P.Local
  // stays out, because the search does not enter routines.
  module.GetItems(list, kClassLikeKinds, false);
  EXPECT_EQ(Names(list), (std::vector<String>{u"A", u"B"}));
  list.clear();
  module.GetItems(list, kClassLikeKinds | TCodeItems{ckMethod}, true);
  EXPECT_EQ(Names(list), (std::vector<String>{u"A", u"A.N", u"A.N.M", u"B"}));
  list.clear();
  module.GetItemsByName(u"a.n", list, kAllKinds, true);
  EXPECT_EQ(Names(list), (std::vector<String>{u"A.N"}));

  list.clear();
  // CollectItems has no argument for nesting; it goes by the global language mode, so the same
  // call gives two results.
  SetDelphiLanguageMode(dlmDelphi7Win32);
  module.CollectItems(list, kClassLikeKinds);
  EXPECT_EQ(Names(list), (std::vector<String>{u"A", u"B"}));  // no nested types in Delphi 7
  list.clear();
  SetDelphiLanguageMode(dlmDelphi9Win32);
  module.CollectItems(list, kClassLikeKinds);
  EXPECT_EQ(Names(list), (std::vector<String>{u"A", u"A.N", u"B"}));

  int index = -1;
  EXPECT_TRUE(module.FindChild(u"b", kClassLikeKinds, index));
  // The index counts all children, including those of other kinds: A is 0, P is 1 and B is 2.
  EXPECT_EQ(index, 2);
  // P exists at index 1, but its kind is not in the set. The index is reset to -1, so the 2 from
  // the call before does not remain.
  EXPECT_FALSE(module.FindChild(u"P", kClassLikeKinds, index));
  EXPECT_EQ(index, -1);
  EXPECT_EQ(module.FindChild(u"p"), p);
}

// ---- copying -----------------------------------------------------------------------------

TEST_F(CodeItemTest, AssignCopiesDeclarationPositionsAndAttachmentsOnly) {
  // The source gets a parent, a child and a document item so that the checks at the end can show
  // that none of them is copied.
  Node parent(ckClass, u"Parent");
  Node& source = *parent.Add<Node>(ckMethod, u"Run", 12, 18);
  source.SetVisibility(scProtected);
  source.SetHintDirectives({hdDeprecated});
  source.SetDeprecatedText(u"'old'");
  source.SetTypeConstraints(u"T: class");
  source.SetGenericNameText(u"Run<>");
  source.SetLanguage(CSharpLanguage());
  source.SetHeaderEndPos(9);
  source.SetEndPos(4);
  source.SetItemStartPos(5);
  source.SetPrologLine(10);
  source.SetFavorite(true);
  source.SetCommentText(u"note");
  source.GetCommentList().Add(u"/// Runs.");
  source.GetBlockBounds() = {13, 1, 18, 2};
  TDocItem doc;
  source.SetDocItem(0, &doc);
  source.Add<Node>(ckVar, u"Local");

  Node target(ckField, u"Old");
  // Gives the target bounds of its own first, so that Assign has to replace existing ones.
  target.GetBlockBounds();
  target.Assign(source);
  EXPECT_EQ(target.Name(), u"Run");
  EXPECT_EQ(target.Visibility(), scProtected);
  EXPECT_EQ(target.GetHintDirectives(), THintDirectives{hdDeprecated});
  EXPECT_EQ(target.DeprecatedText(), u"'old'");
  EXPECT_EQ(target.TypeConstraints(), u"T: class");
  EXPECT_EQ(target.GetGenericName(), u"Run<>");
  EXPECT_EQ(target.OwnLanguageKind(), TSourceLanguageKind::lanCSharp);
  EXPECT_EQ(target.LineNr(), 12);
  EXPECT_EQ(target.EndLine(), 18);
  EXPECT_EQ(target.HeaderEndLine(), 12);
  EXPECT_EQ(target.HeaderEndPos(), 9);
  EXPECT_EQ(target.EndPos(), 4);
  EXPECT_EQ(target.ItemStartPos(), 5);
  // Nothing sets the indention here; it follows from the start column, 5 - 1 = 4.
  EXPECT_EQ(target.Indention(), 4);
  EXPECT_EQ(target.PrologLine(), 10);
  EXPECT_TRUE(target.GetFavorite());
  EXPECT_EQ(target.GetCommentText(), u"note");
  ASSERT_TRUE(target.HasCommentLines());
  EXPECT_EQ(target.CommentLines()->Get(0), u"/// Runs.");
  ASSERT_TRUE(target.HasBlockBounds());
  EXPECT_EQ(target.BlockBounds()->EndLine, 18);
  // Never copied:
  EXPECT_EQ(target.Kind(), ckField);
  EXPECT_EQ(target.Parent(), nullptr);
  EXPECT_EQ(target.GetChildCount(), 0);
  EXPECT_EQ(target.GetDocItem(0), nullptr);

  // What the source lacks is freed.
  Node bare(ckField, u"Bare");
  // Assign replaces and does not merge: bounds, comment lines and positions taken from the first
  // source must be gone after copying an item without them.
  target.Assign(bare);
  EXPECT_FALSE(target.HasBlockBounds());
  EXPECT_FALSE(target.HasCommentLines());
  EXPECT_EQ(target.LineNr(), -1);

  // The declaration part alone leaves the positions.
  Node decl(ckField, u"Decl", 40, 41);
  decl.AssignDeclaration(source);
  EXPECT_EQ(decl.Name(), u"Run");
  EXPECT_EQ(decl.LineNr(), 40);
  EXPECT_FALSE(decl.GetFavorite());

  TDictionary unrelated;
  // Only another code item can be copied from; a class of a different sort raises the conversion
  // error.
  EXPECT_THROW(target.Assign(unrelated), EConvertError);
}

TEST_F(CodeItemTest, PropertiesListPublishedValuesInNameOrder) {
  Node item(ckField, u"FCount", 3, 3);
  item.SetHeaderEndLine(kNoHeaderEnd);
  // Written in the opposite order on purpose: the text below lists hdDeprecated first, so the
  // order of writing has no effect.
  item.SetHintDirectives({hdPlatform, hdDeprecated});
  TDictionary dict;
  item.GetProperties(dict);
  std::vector<String> names;
  // The names run alphabetically from BadFormat to Visibility, and EndLine and HeaderEndLine
  // follow after them. Code that looks for a strictly sorted list would trip over these two.
  for (int i = 0; i < dict.Count(); ++i) names.push_back(dict.GetName(i));
  // TypeConstraints is empty and not listed.
  EXPECT_EQ(names, (std::vector<String>{u"BadFormat", u"ChildCount", u"Declaration", u"EndLineValue", u"EndPos",
                                        u"HeaderEndLineValue", u"HeaderEndPos", u"HintDirectives", u"Indention",
                                        u"IsPublic", u"ItemStartPos", u"Kind", u"LineNr", u"Name", u"PrologLine",
                                        u"Visibility", u"EndLine", u"HeaderEndLine"}));
  EXPECT_EQ(dict.GetValue(u"Kind"), u"ckField");
  EXPECT_EQ(dict.GetValue(u"HintDirectives"), u"[hdDeprecated,hdPlatform]");
  // The entry ending in Value holds the stored marker, while the plain one holds the readable
  // line, here -1 because there is no header end.
  EXPECT_EQ(dict.GetValue(u"HeaderEndLineValue"), u"-16777215");
  EXPECT_EQ(dict.GetValue(u"HeaderEndLine"), u"-1");
  EXPECT_EQ(dict.GetValue(u"EndLine"), u"3");
  EXPECT_EQ(dict.GetValue(u"IsPublic"), u"True");
}

}  // namespace
}  // namespace qor
