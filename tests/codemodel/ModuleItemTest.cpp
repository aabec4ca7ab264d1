/*
 * Checks the module model: the tree of code items, the registry of types inside it, uses clauses,
 * messages, source regions and documentation items. Parents own their children, and regions own
 * nested regions, while the type registry, region links and documentation links merely refer to
 * objects. Much of the testing is therefore about order: which reference must be dropped when an
 * item is moved, detached or freed. Small item classes build trees with chosen kinds and line
 * numbers instead of parsing text. The module's language decides how names are compared and how
 * declarations are written.
 */
#include "codemodel/model/items/ModuleItem.h"

#include <gtest/gtest.h>

#include <chrono>
#include <limits>
#include <memory>
#include <thread>
#include <vector>

#include "codemodel/language/CSharpLanguage.h"
#include "codemodel/language/SourceLanguage.h"
#include "codemodel/model/items/CodeItemModel.h"
#include "codemodel/model/services/CodeModelServices.h"
#include "foundation/core/QoExceptions.h"
#include "foundation/core/UserQuestions.h"
#include "platform/rtl/system/SysUtils.h"
#include "platform/ui/base/Dialogs.h"

namespace qor {
namespace {

// A code item with a free choice of kind and lines. Its kind does not make it a type: even with
// ckClass it stays out of the module's type registry, which lists TTypeItem objects.
class Node : public TCodeItem {
 public:
  Node(TCodeItemKind kind, const String& name, int line = -1, int endLine = -1) {
    SetKind(kind);
    SetName(name);
    Place(line, endLine);
  }
  // A negative end line means a one-line item. With the constructor's defaults line, header end
  // and end are all -1, which marks an item without a place in the source.
  void Place(int line, int endLine = -1) {
    SetLineNr(line);
    SetHeaderEndLine(line);
    SetEndLine(endLine < 0 ? line : endLine);
  }
};

// A type item of any kind.
class TypeNode : public TTypeItem {
 public:
  // Unlike Node this derives from TTypeItem, so the module registers it whatever kind is given.
  TypeNode(TCodeItemKind kind, const String& name, int line = -1) {
    SetKind(kind);
    SetName(name);
    SetLineNr(line);
    SetEndLine(line);
  }
};

// Records, when freed, how many types its module still listed.
class WatchedType : public TTypeItem {
 public:
  WatchedType(TModuleItem* module, std::vector<int>* log) : module_(module), log_(log) { SetKind(ckClass); }
  // Reads the module while that module may be in the middle of its own destruction, so the
  // registry must still be readable at this point. The log must outlive the items for the same
  // reason.
  ~WatchedType() override { log_->push_back(module_->GetTypeCount()); }

 private:
  TModuleItem* module_;
  std::vector<int>* log_;
};

// A routine with links, for IsItemInRegion.
class Routine : public Node {
 public:
  using Node::Node;
  bool IsRoutine() const override { return true; }
  TCodeItem* GetDeclarationLink() const override { return decl; }
  TCodeItem* GetImplementationLink() const override { return impl; }
  // Links are set by hand and not owned; a test can switch them one at a time.
  TCodeItem* decl = nullptr;
  TCodeItem* impl = nullptr;
};

class ModuleItemTest : public ::testing::Test {
 protected:
  void SetUp() override { InitSourceLanguages(); }
};

// Gives the names in registry order, which the tests compare exactly.
std::vector<String> TypeNames(const TModuleItem& module) {
  std::vector<String> names;
  for (const TTypeItem* type : module.Types()) names.push_back(String(type->Name()));
  return names;
}

// ---- the module ---------------------------------------------------------------------

TEST_F(ModuleItemTest, CreatedClearedAndReset) {
  auto module = std::make_shared<TModuleItem>();
  EXPECT_EQ(module->Kind(), ckModule);
  EXPECT_EQ(module->LineNr(), 0);
  EXPECT_EQ(module->EditorId(), 26);
  EXPECT_EQ(module->GetModule(), module.get());
  // A fresh module lies in the root region it owns itself.
  EXPECT_EQ(module->Region(), &module->RootRegion());

  module->SetFileName(u"/src/Unit1.pas");
  module->SetName(u"Unit1");
  module->SetBadFormat(true);
  module->SetIntfLineNr(2);
  module->SetImplLineNr(20);
  module->SetModuleType(mtUnit);
  module->AnonymousMethodLines().Add(7);
  module->Add<TypeNode>(ckClass, u"TFoo", 4);
  // Handed to its parent region, which owns it from here on; no delete is needed.
  new TSourceRegion(&module->RootRegion());
  TModuleDesignInfo::CreateDesignInfo<TDFMModuleDesignInfo>(*module, 3);
  module->Add<Node>(ckField, u"X", 5);
  // Every state checked below is first moved away from its initial value, so a step that forgets
  // to restore one shows up. Here the region is removed to prove that it is set again.
  module->SetRegion(nullptr);

  // Both calls are made before checking: together they empty the contents and put the header
  // fields back to their starting values.
  module->Clear();
  module->ResetModuleHeader();
  EXPECT_EQ(module->GetChildCount(), 0);
  EXPECT_EQ(module->GetTypeCount(), 0);
  EXPECT_EQ(module->FileName(), u"");
  EXPECT_EQ(module->DesignInfo(), nullptr);
  EXPECT_EQ(module->RootRegion().GetRegionCount(), 0);
  EXPECT_EQ(module->AnonymousMethodLines().Count(), 0);
  EXPECT_EQ(module->IntfLineNr(), -1);
  EXPECT_EQ(module->ImplLineNr(), -1);
  EXPECT_EQ(module->ModuleType(), mtNone);
  EXPECT_EQ(module->Visibility(), scPublic);
  EXPECT_EQ(module->Name(), u"");
  EXPECT_FALSE(module->GetBadFormat());
  EXPECT_EQ(module->PrologLine(), -1);
  EXPECT_EQ(module->Indention(), 0);
  EXPECT_EQ(module->Region(), &module->RootRegion());  // its own root region
  EXPECT_EQ(module->RootRegion().FirstItem(), module.get());
}

// A module parsed again fills the child list it had: Clear keeps the list's
// block (seen here as a pool block that is not given back) and the next
// children go into it, or into a larger one when they outgrow it.
TEST_F(ModuleItemTest, ClearKeepsTheChildListForTheNextChildren) {
  // A thread of its own, so that no other list of the test's thread gives
  // back or takes a block of the class in between.
  size_t freeBlocks[3] = {0, 0, 0};
  std::vector<String> names;
  std::vector<bool> parented;
  // The free count belongs to the thread that asks, so the module is built, cleared and measured
  // inside the worker. The vectors are read after join, which makes its writes visible here.
  std::thread worker([&] {
    auto module = std::make_unique<TModuleItem>();
    for (const Char* name : {u"A", u"B", u"C"}) module->Add<Node>(ckField, name);
    // Three children: a child list of one 32-byte block.
    freeBlocks[0] = TItemPool::ThreadFreeCount(32);
    module->Clear();
    freeBlocks[1] = TItemPool::ThreadFreeCount(32);
    for (const Char* name : {u"D", u"E", u"F", u"G", u"H"}) module->Add<Node>(ckField, name);
    // Five children outgrow it: the block goes back to the pool.
    freeBlocks[2] = TItemPool::ThreadFreeCount(32);
    for (int i = 0; i < module->GetChildCount(); ++i) {
      names.push_back(String(module->GetChild(i)->Name()));
      // The index has to restart at 0 after the clear; counting on from the three old children
      // would give 3 for "D".
      parented.push_back(module->GetChild(i)->Parent() == module.get() && module->GetChild(i)->GetIndex() == i);
    }
  });
  worker.join();
  // Without the pool no block is ever returned to it, so the expected growth is then zero.
  const size_t pooled = QOR_ITEM_POOL ? 1 : 0;
  EXPECT_EQ(freeBlocks[1], freeBlocks[0]);
  EXPECT_EQ(freeBlocks[2], freeBlocks[0] + pooled);
  EXPECT_EQ(names, (std::vector<String>{u"D", u"E", u"F", u"G", u"H"}));
  EXPECT_EQ(parented, std::vector<bool>(5, true));
}

TEST_F(ModuleItemTest, LineShiftingCoversSectionLinesRegionsAndTheFormLine) {
  TModuleItem module;
  module.SetEndLine(100);
  module.SetIntfLineNr(2);
  module.SetImplLineNr(40);
  module.RootRegion().StartLine = 0;
  module.RootRegion().EndLine = 100;
  auto* early = new TSourceRegion(&module.RootRegion());
  early->StartLine = 5;
  early->EndLine = 12;
  auto* late = new TSourceRegion(&module.RootRegion());
  late->StartLine = 45;
  late->EndLine = 60;
  auto* nested = new TSourceRegion(late);
  nested->StartLine = 50;
  nested->EndLine = 55;
  auto* form = TModuleDesignInfo::CreateDesignInfo<TDFMModuleDesignInfo>(module, 42);
  auto* before = module.Add<Node>(ckClass, u"Before", 10, 20);

  module.LinesInserted(nullptr, 40, 2);  // two lines before "implementation"
  EXPECT_EQ(module.ImplLineNr(), 42);
  EXPECT_EQ(module.IntfLineNr(), 2);
  EXPECT_EQ(early->StartLine, 5);
  EXPECT_EQ(early->EndLine, 12);
  EXPECT_EQ(late->StartLine, 47);
  EXPECT_EQ(nested->EndLine, 57);
  EXPECT_EQ(module.RootRegion().EndLine, 102);
  EXPECT_EQ(form->FormLine(), 44);
  EXPECT_EQ(before->LineNr(), 10);
  EXPECT_EQ(module.EndLine(), 102);

  // The form line stood at 44 after the insertion; deleting three lines from there moves it to 41.
  // The second deletion starts behind it and leaves it alone.
  module.LinesDeleted(nullptr, 44, 3);  // at the form line
  EXPECT_EQ(form->FormLine(), 41);
  module.LinesDeleted(nullptr, 90, 3);  // after it
  EXPECT_EQ(form->FormLine(), 41);

  module.SetIntfLineNr(-1);
  // A section line of -1 means there is none and must not be shifted into a real line. The
  // implementation line was 42, lay before both deletions, and so becomes 47.
  module.LinesInserted(nullptr, 0, 5);
  EXPECT_EQ(module.IntfLineNr(), -1);
  EXPECT_EQ(module.ImplLineNr(), 47);
}

// ---- the type registry -------------------------------------------------------------------

TEST_F(ModuleItemTest, TypesRegisterAtEveryDepthAndLeaveWhenFreed) {
  TModuleItem module;
  auto* ns = module.Add<Node>(ckNameSpace, u"Acme");
  auto* list = ns->Add<TypeNode>(ckClass, u"List");
  // One type parameter makes the item findable as "List<>" through FindType, while Name() and
  // FindTypeByName go on using the plain "List".
  list->SetGenericName(u"List", 1);
  auto* nested = list->Add<TypeNode>(ckRecord, u"Node");
  module.Add<TypeNode>(ckInterface, u"IFoo");
  module.Add<TypeNode>(ckEnum, u"TColor");
  module.Add<Node>(ckUnhandledType, u"TAlias");  // not a type item

  // Types appear in the order they were added, at whatever depth. The alias is missing because it
  // is a Node.
  EXPECT_EQ(TypeNames(module), (std::vector<String>{u"List", u"Node", u"IFoo", u"TColor"}));
  EXPECT_EQ(nested->RegisteredModule(), &module);

  int index = -1;
  EXPECT_TRUE(module.FindType(u"list<>", kClassLikeKinds, index));  // by the open generic name
  EXPECT_EQ(index, 0);
  EXPECT_FALSE(module.FindType(u"List", kClassLikeKinds, index));
  EXPECT_EQ(module.FindTypeByName(u"LIST", kClassLikeKinds), list);
  // The name exists, but as an interface; the kind filter has to match as well.
  EXPECT_EQ(module.FindTypeByName(u"IFoo", TCodeItems{ckClass}), nullptr);
  std::vector<TTypeItem*> collected;
  // The matches come in registry order: the nested record first, then the enum.
  module.CollectTypes(collected, TCodeItems{ckRecord, ckEnum});
  ASSERT_EQ(collected.size(), 2u);
  EXPECT_EQ(collected[0], nested);

  // Deleting an owned item directly is allowed. It must also leave its parent's child list, or the
  // module would free it a second time.
  delete nested;
  EXPECT_EQ(TypeNames(module), (std::vector<String>{u"List", u"IFoo", u"TColor"}));
  EXPECT_EQ(module.FindTypeByName(u"Node"), nullptr);
  // Three types remain, with indexes 0 to 2.
  EXPECT_THROW(module.GetType(3), EListError);

  // A type that leaves the tree leaves the registry, and outliving its
  // module does not touch it.
  std::unique_ptr<TCodeItem> detached;
  {
    auto other = std::make_unique<TModuleItem>();
    auto* loose = other->Add<TypeNode>(ckClass, u"Loose");
    // Ownership passes to a variable declared outside the block, so the type outlives the module
    // it came from.
    detached = loose->Detach();
    EXPECT_EQ(other->GetTypeCount(), 0);
  }
  EXPECT_EQ(static_cast<TTypeItem*>(detached.get())->RegisteredModule(), nullptr);
  detached.reset();
}

// The registry follows every change of an item's owner chain, for the
// whole subtree, and never keeps a type that another module frees.
TEST_F(ModuleItemTest, TheRegistryFollowsAdoptionAndRelease) {
  // Held by pointers so that the second module can be freed in the middle of the test.
  auto first = std::make_unique<TModuleItem>();
  auto second = std::make_unique<TModuleItem>();
  auto* holder = second->Add<Node>(ckClass, u"Holder");

  // A parentless type with a nested one, handed over with AddChild.
  auto made = std::make_unique<TypeNode>(ckClass, u"Outer");
  made->Add<TypeNode>(ckRecord, u"Inner");
  EXPECT_EQ(made->RegisteredModule(), nullptr);
  // The smart pointer is empty after the call; the returned raw pointer stays valid as long as the
  // item lives.
  auto* outer = first->AddChild(std::move(made));
  EXPECT_EQ(TypeNames(*first), (std::vector<String>{u"Outer", u"Inner"}));
  // The nested type was added before there was a module, so adoption has to walk the whole subtree
  // and not just the item handed over.
  EXPECT_EQ(first->FindTypeByName(u"Inner")->RegisteredModule(), first.get());

  // Moved to another module: both go along.
  outer->SetParent(holder);
  EXPECT_EQ(TypeNames(*first), std::vector<String>{});
  EXPECT_EQ(TypeNames(*second), (std::vector<String>{u"Outer", u"Inner"}));

  // Taken out of every tree: out of every registry; and back.
  std::unique_ptr<TCodeItem> taken = outer->Detach();
  EXPECT_EQ(second->GetTypeCount(), 0);
  EXPECT_EQ(outer->RegisteredModule(), nullptr);
  first->AddChild(std::move(taken));
  EXPECT_EQ(TypeNames(*first), (std::vector<String>{u"Outer", u"Inner"}));

  // A logical owner in another module takes a parentless item's types.
  TypeNode loose(ckClass, u"Loose");
  // The item stays a stack object without a parent: the override affects where its types are
  // registered, not who frees it.
  loose.SetOwnerOverride(holder);
  EXPECT_EQ(loose.RegisteredModule(), second.get());
  // Taken back before the second module is freed below, since the holder lives in that module.
  loose.SetOwnerOverride(nullptr);
  EXPECT_EQ(second->GetTypeCount(), 0);

  // The other module frees the moved types; the first one no longer lists
  // them (it would read freed items).
  outer->SetParent(holder);
  // Frees the moved types too, so "outer" must not be used after this line.
  second.reset();
  EXPECT_EQ(first->GetTypeCount(), 0);
  EXPECT_EQ(first->FindType(u"Outer"), nullptr);
}

TEST_F(ModuleItemTest, CSharpModuleFindsTypesByCase) {
  TModuleItem module;
  // Name lookup follows the module's language: C# keeps "Foo" and "foo" apart, whereas a module
  // left at its default language finds "LIST" for "List".
  module.SetLanguage(CSharpLanguage());
  module.Add<TypeNode>(ckClass, u"Foo");
  EXPECT_NE(module.FindTypeByName(u"Foo"), nullptr);
  EXPECT_EQ(module.FindTypeByName(u"foo"), nullptr);
}

TEST_F(ModuleItemTest, FreeingEmptiesTheRegistryBeforeTheTree) {
  // Declared outside the block because the items write to it while the module is being destroyed.
  std::vector<int> seen;
  {
    TModuleItem module;
    for (int i = 0; i < 3; ++i) module.Add<WatchedType>(&module, &seen);
    module.Clear();  // Clear too
    // Three zeros mean that the whole registry was emptied before the first item was freed.
    // Unlisting item by item would log a falling count instead.
    EXPECT_EQ(seen, (std::vector<int>{0, 0, 0}));
    seen.clear();
    for (int i = 0; i < 3; ++i) module.Add<WatchedType>(&module, &seen);
  }
  EXPECT_EQ(seen, (std::vector<int>{0, 0, 0}));
}

TEST_F(ModuleItemTest, AModelWithTwentyThousandTypesIsFreedQuickly) {
  auto module = std::make_shared<TModuleItem>();
  // Types in several containers, created in an order that the tree frees in
  // the opposite direction of a forward search.
  auto* a = module->Add<Node>(ckNameSpace, u"A");
  auto* b = module->Add<Node>(ckNameSpace, u"B");
  // Each round puts a class in one namespace and a record in the other, swapping them by turns.
  // The registry thus alternates between containers, while the tree frees one container after the
  // other, so neither end of the list is a shortcut for finding the next type. If freeing searched
  // the list for each of the 20000 types, the work would grow with the square of their number.
  for (int i = 0; i < 10000; ++i) {
    (i % 2 == 0 ? a : b)->Add<TypeNode>(ckClass, u"T");
    (i % 2 == 0 ? b : a)->Add<TypeNode>(ckRecord, u"R");
  }
  ASSERT_EQ(module->GetTypeCount(), 20000);
  const auto start = std::chrono::steady_clock::now();
  // Drops the last reference, so the whole tree is destroyed here, between the two clock readings.
  module.reset();
  const auto elapsed = std::chrono::steady_clock::now() - start;
  // Linear freeing takes milliseconds, even under the sanitizers.
  EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count(), 2000);
}

// ---- sections and namespaces ----------------------------------------------------------------

TEST_F(ModuleItemTest, SectionItems) {
  TModuleItem module;
  // The returned section belongs to its parent; the caller just keeps a pointer.
  TModuleSectionItem* intf = TModuleItem::AddModuleSection(&module, msInterface);
  TModuleSectionItem* impl = TModuleItem::AddModuleSection(&module, msImplementation);
  EXPECT_EQ(intf->Kind(), ckModuleSection);
  EXPECT_EQ(intf->Name(), u"interface");
  EXPECT_TRUE(intf->GetIsPublic());
  EXPECT_EQ(impl->GetDisplayText(), u"implementation");
  // Visibility follows the section kind: interface is public, implementation private. Assigning
  // the declaration of the interface section below therefore changes both.
  EXPECT_EQ(impl->Visibility(), scPrivate);
  impl->AssignDeclaration(*intf);
  EXPECT_EQ(impl->Section(), msInterface);
  EXPECT_EQ(impl->Visibility(), scPublic);

  auto* section = module.Add<TCodeSectionItem>();
  EXPECT_EQ(section->SectionKind(), cskVar);
  section->SetSectionKind(cskResourceString);
  EXPECT_EQ(section->Name(), u"resourcestring");
  EXPECT_EQ(section->GetDisplayText(), u"resourcestring");
  // An undefined section kind has no keyword, so its declaration is empty.
  section->SetSectionKind(cskUndefined);
  EXPECT_EQ(section->GetDeclaration(), u"");
}

TEST_F(ModuleItemTest, NamespaceDuplicateAsksAndCancelAborts) {
  // Has to be a named variable: a temporary would be destroyed at the end of the statement and
  // take the routing with it.
  const QuestionHandlerScope routing(RouteQuestionsToDialogs());  // questions reach the scripted dialogs
  TModuleItem module;
  module.SetLanguage(CSharpLanguage());
  auto* ns = module.Add<TNameSpaceItem>();
  ns->SetName(u"Acme.Tools");
  auto* other = module.Add<TNameSpaceItem>();
  other->SetName(u"Acme.Data");
  EXPECT_EQ(ns->GetDeclaration(), u"namespace Acme.Tools;");
  EXPECT_EQ(ns->Visibility(), scPublic);

  {
    // The script holds the button the dialog will answer with. OK accepts the duplicate, so the
    // check returns normally after asking once.
    ScriptedDialogs dialogs{mrOk};
    EXPECT_NO_THROW(other->CheckUniqueName(u"Acme.Data", u"Acme.Tools"));
    ASSERT_EQ(dialogs.Count(), 1);
    EXPECT_EQ(dialogs.Texts()[0], u"namespace Acme.Tools already exists. Accept anyway?");
    EXPECT_EQ(dialogs.Shown()[0].type, TMsgDlgType::mtWarning);
    EXPECT_EQ(dialogs.Shown()[0].buttons, mbOKCancel);
  }
  {
    ScriptedDialogs dialogs{mrCancel};
    // Cancel ends the rename with EAbort, the exception for a silent stop, so no error message
    // follows the user's own choice.
    EXPECT_THROW(other->ValidateName(u"Acme.Data", u"Acme.Tools"), EAbort);
    EXPECT_EQ(dialogs.Count(), 1);
  }
  {
    // An empty script, with the count checked at the end: none of these three calls may ask. An
    // unchanged name is no duplicate of itself, and "Acme..Data" is refused outright for its empty
    // part.
    ScriptedDialogs dialogs;
    EXPECT_NO_THROW(other->CheckUniqueName(u"Acme.Data", u"Acme.Data"));   // unchanged
    EXPECT_NO_THROW(other->CheckUniqueName(u"Acme.Data", u"acme.tools"));  // C# tells them apart
    EXPECT_THROW(other->ValidateName(u"Acme.Data", u"Acme..Data"), EQoToolsException);
    EXPECT_EQ(dialogs.Count(), 0);
  }
}

// Without a question handler the duplicate question is silent: Cancel, so
// the rename is refused with the silent abort.
TEST_F(ModuleItemTest, NamespaceDuplicateWithoutAHandlerKeepsTheName) {
  TModuleItem module;
  module.SetLanguage(CSharpLanguage());
  (module.Add<TNameSpaceItem>())->SetName(u"Acme.Tools");
  auto* other = module.Add<TNameSpaceItem>();
  other->SetName(u"Acme.Data");
  // The script would accept the duplicate if the question arrived. The abort together with a count
  // of zero shows that it never reached the dialogs.
  ScriptedDialogs dialogs{mrOk};
  EXPECT_THROW(other->ValidateName(u"Acme.Data", u"Acme.Tools"), EAbort);
  EXPECT_EQ(dialogs.Count(), 0);
}

// ---- uses clauses -------------------------------------------------------------------------

TEST_F(ModuleItemTest, RemoveUnitKeepsEachUnitWithItsOwnPath) {
  TUsesClause clause;
  // A unit without a path still gets an empty entry in the path list, which keeps both lists
  // equally long and lets one index serve for both.
  clause.AddUnit(u"SysUtils");
  clause.AddUnit(u"Helpers", u"lib/Helpers.pas");
  clause.AddUnit(u"Forms");
  clause.AddUnit(u"Main", u"src/Main.pas");

  // Removing index 0 must remove the same index from the paths. Otherwise "Helpers", now at 0,
  // would show the empty path of the removed unit, and each later unit its predecessor's path.
  clause.RemoveUnit(u"sysutils");  // Pascal ignores case
  // An unknown unit changes nothing, so four units become three, not two.
  clause.RemoveUnit(u"NotThere");
  ASSERT_EQ(clause.GetUnitCount(), 3);
  ASSERT_EQ(clause.Paths().Count(), 3);
  const std::pair<const Char*, const Char*> expected[] = {
      {u"Helpers", u"lib/Helpers.pas"}, {u"Forms", u""}, {u"Main", u"src/Main.pas"}};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(clause.GetUnit(i), expected[i].first);
    EXPECT_EQ(clause.GetUnitPath(i), expected[i].second);
  }
  EXPECT_THROW(clause.GetUnitPath(3), EListError);
  int index = -1;
  EXPECT_TRUE(clause.IndexOfUnit(u"FORMS", index));
  EXPECT_EQ(index, 1);
}

TEST_F(ModuleItemTest, PascalUsesClauseTexts) {
  TModuleItem module;
  auto* intf = module.Add<TUsesClause>();
  // The text of the clause and the list of units are stored separately: the declaration is written
  // from this text, while the unit properties come from the AddUnit calls.
  intf->SetUsesList(u"SysUtils, Classes");
  intf->AddUnit(u"SysUtils");
  intf->AddUnit(u"Classes", u"..\\Classes.pas");
  EXPECT_EQ(intf->GetDeclaration(), u"uses\r  SysUtils, Classes;");  // a lone carriage return
  EXPECT_EQ(intf->GetDisplayText(), u"interface uses clause");
  intf->SetIsPublic(false);
  EXPECT_EQ(intf->GetDisplayText(), u"implementation uses clause");

  TDictionary dict;
  // Each entry ends with a backslash and N, and a backslash inside a value is doubled. The first
  // path is empty and leaves just the end mark, so positions still match those of the units.
  intf->GetProperties(dict);
  EXPECT_EQ(dict.GetValue(u"Units"), u"SysUtils\\NClasses\\N");
  EXPECT_EQ(dict.GetValue(u"ModulePaths"), u"\\N..\\\\Classes.pas\\N");
  EXPECT_EQ(dict.GetValue(u"UsesList"), u"SysUtils, Classes");
  EXPECT_EQ(dict.GetValue(u"ExternAlias"), u"False");

  intf->SetName(u"Dup");
  TUsesClause second;
  second.SetName(u"dup");
  // The names "Dup" and "dup" differ in case alone, which Pascal ignores.
  EXPECT_FALSE(second.CanAddTo(&module));  // Pascal refuses a second clause of that name

  intf->SetHasDirective(true);
  intf->SetExternAlias(true);
  // Empties the units, paths, text and directive flag, but not ExternAlias: whoever fills the
  // clause again has to set that flag.
  intf->Clear();
  EXPECT_EQ(intf->GetUnitCount(), 0);
  EXPECT_EQ(intf->Paths().Count(), 0);
  EXPECT_EQ(intf->UsesList(), u"");
  EXPECT_FALSE(intf->HasDirective());
  EXPECT_TRUE(intf->ExternAlias());
}

TEST_F(ModuleItemTest, CSharpUsingClauses) {
  TModuleItem module;
  module.SetLanguage(CSharpLanguage());
  auto* plain = module.Add<TUsesClause>();
  plain->SetUsesList(u"System.Text");
  plain->AddUnit(u"System.Text");
  // No AddUnit here: the alias carries its namespace as text only, which matters for the usage
  // check below.
  auto* alias = module.Add<TUsesClause>();
  alias->SetName(u"Txt");
  alias->SetUsesList(u"System.Text");
  auto* externAlias = module.Add<TUsesClause>();
  externAlias->SetName(u"Lib2");
  // The flag turns the name into an extern alias declaration; a name with a uses text becomes
  // "using name = text" instead.
  externAlias->SetExternAlias(true);

  EXPECT_EQ(plain->GetDeclaration(), u"using System.Text;");
  EXPECT_EQ(plain->GetDisplayText(), u"using System.Text;");
  EXPECT_EQ(alias->GetDeclaration(), u"using Txt = System.Text;");
  EXPECT_EQ(externAlias->GetDeclaration(), u"extern alias Lib2;");

  TUsesClause again;
  again.SetLanguage(CSharpLanguage());
  again.SetName(u"Txt");
  EXPECT_TRUE(again.CanAddTo(&module));  // several using clauses may name one namespace

  EXPECT_TRUE(TUsesClause::IsUnitUsedElsewhere(*alias, module));  // plain holds System.Text
  // The answers differ because units are compared, not texts. The plain clause has System.Text in
  // its unit list, so the alias finds it there, while the alias clause has no units for the plain
  // one to find.
  EXPECT_FALSE(TUsesClause::IsUnitUsedElsewhere(*plain, module));
  // C# names keep their case.
  EXPECT_FALSE(plain->Contains(u"system.text"));

  TUsesClause copy;
  copy.AssignDeclaration(*alias);
  EXPECT_EQ(copy.Name(), u"Txt");
  EXPECT_EQ(copy.UsesList(), u"System.Text");
}

// ---- messages ---------------------------------------------------------------------------

TEST_F(ModuleItemTest, MessagesTextAndWorstSeverity) {
  TMessagesItem messages;
  EXPECT_EQ(messages.Kind(), ckError);
  EXPECT_EQ(messages.LineNr(), 0);
  // An empty list answers with Hint, the lowest grade, so callers should test the message count if
  // they need to know whether there is anything at all.
  EXPECT_EQ(messages.GetWorstSeverity(), TMessageSeverity::Hint);
  messages.AddMessage(u"hint", 1, 1, TMessageSeverity::Hint);
  // Adds the position to the text and also stores it in the Line and Column fields.
  TMessageDetails* warning = messages.AddMessageFmt(u"Unknown directive", 12, 5, TMessageSeverity::Warning);
  // A hint after the warning must not lower the result: the worst grade counts, not the latest.
  messages.AddMessage(u"note", 20, 1, TMessageSeverity::Hint);
  EXPECT_EQ(warning->Text, u"Unknown directive in line 12 col 5");
  EXPECT_EQ(warning->Line, 12);
  EXPECT_EQ(warning->Column, 5);
  EXPECT_EQ(warning->Category, u"");
  EXPECT_EQ(messages.GetWorstSeverity(), TMessageSeverity::Warning);
  messages.AddMessage(u"broken", 30, 1, TMessageSeverity::Error);
  EXPECT_EQ(messages.GetWorstSeverity(), TMessageSeverity::Error);
  // Each message ends with CR LF, the last one too. In the properties below each line end becomes
  // a backslash and N.
  EXPECT_EQ(messages.GetText(), u"hint\r\nUnknown directive in line 12 col 5\r\nnote\r\nbroken\r\n");
  // Four messages, so 3 is the last valid index.
  EXPECT_THROW(messages.GetMessage(4), EListError);

  TDictionary dict;
  messages.GetProperties(dict);
  EXPECT_EQ(dict.GetValue(u"Messages"), u"hint\\NUnknown directive in line 12 col 5\\Nnote\\Nbroken\\N");
  EXPECT_EQ(dict.GetValue(u"MsgCount"), u"4");

  TMessagesItem copy;
  // Set to a value that the source does not have, to show which part Assign leaves alone.
  copy.SetLineNr(7);
  messages.SetCategory(u"Parser");
  copy.Assign(messages);
  EXPECT_EQ(copy.GetMsgCount(), 4);
  EXPECT_EQ(copy.GetMessage(1)->Text, warning->Text);
  EXPECT_EQ(copy.Category(), u"Parser");
  EXPECT_EQ(copy.LineNr(), 7);  // the code item part is not copied
}

// The positioned text is built by hand; it must read as the format it stands
// for, for any numbers and texts.
TEST_F(ModuleItemTest, PositionedTextReadsAsTheFormat) {
  struct Case {
    String lead;
    String argument;
    int line;
    int column;
  };
  // Percent signs in the texts must come through as plain characters, not be read as placeholders.
  // The smallest int is included because its positive counterpart does not fit in an int, so
  // digits cannot be made by simply negating it. Empty, long and non-ASCII texts cover the
  // copying.
  const Case cases[] = {
      {u"Ignored compiler directive: ", u"{$IFDEF DEBUG}", 12, 5},
      {u"", u"", 0, 0},
      {u"100% sure ", u"%s %d", -1, -42},
      {u"x", u"", std::numeric_limits<int>::max(), std::numeric_limits<int>::min()},
      {String(300, u'a'), u"\u00e9\u4e2d", 1234567, 7},
  };
  for (const Case& c : cases) {
    // Format serves as the reference for the hand-built text.
    const String expected = Format(u"%s%s in line %d col %d", {c.lead, c.argument, c.line, c.column});
    EXPECT_EQ(ToUtf8(TMessagesItem::PositionedText({c.lead, c.argument}, c.line, c.column)), ToUtf8(expected));
    const String joined = c.lead + c.argument;
    // Passing the text in one piece or in two must make no difference.
    EXPECT_EQ(ToUtf8(TMessagesItem::PositionedText({joined}, c.line, c.column)), ToUtf8(expected));
    TMessagesItem messages;
    EXPECT_EQ(ToUtf8(messages.AddMessageFmt(joined, c.line, c.column, TMessageSeverity::Hint)->Text),
              ToUtf8(Format(u"%s in line %d col %d", {joined, c.line, c.column})));
  }
}

TEST_F(ModuleItemTest, GroupByCategory) {
  TMessagesItem messages;
  // "B" and "b" are meant to fall into one category, and "B" comes before "A" so that the sorting
  // of the groups can be seen.
  const std::pair<const Char*, const Char*> input[] = {{u"b1", u"B"}, {u"a1", u"A"}, {u"plain", u""}, {u"b2", u"b"}};
  for (const auto& [text, category] : input)
    messages.AddMessage(text, 1, 1, TMessageSeverity::Warning)->Category = category;
  messages.Add<TMessagesItem>();  // an old category item goes

  // Moves categorised messages into one child per category. From four messages "a1" goes to A,
  // "b1" and "b2" go to B in their old order, and "plain", having no category, stays where it was.
  messages.GroupByCategory();
  ASSERT_EQ(messages.GetChildCount(), 2);
  auto* a = dynamic_cast<TMessagesItem*>(messages.GetChild(0));
  auto* b = dynamic_cast<TMessagesItem*>(messages.GetChild(1));
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->Category(), u"A");
  ASSERT_EQ(a->GetMsgCount(), 1);
  EXPECT_EQ(a->GetMessage(0)->Text, u"a1");
  ASSERT_EQ(b->GetMsgCount(), 2);
  EXPECT_EQ(b->GetMessage(0)->Text, u"b1");
  EXPECT_EQ(b->GetMessage(1)->Text, u"b2");
  ASSERT_EQ(messages.GetMsgCount(), 1);
  EXPECT_EQ(messages.GetMessage(0)->Text, u"plain");
  // The category is looked up regardless of case.
  EXPECT_EQ(messages.CategoryItem(u"a"), a);
}

TEST_F(ModuleItemTest, AnonymousMethodsAreReportedAsInformation) {
  TModuleItem module;
  module.AnonymousMethodLines().Add(12);
  module.AnonymousMethodLines().Add(40);
  TMessagesItem messages;
  ReportAnonymousMethods(module, messages);
  ASSERT_EQ(messages.GetMsgCount(), 2);
  EXPECT_EQ(messages.GetMessage(1)->Line, 40);
  EXPECT_EQ(messages.GetMessage(1)->Text, u"Anonymous method");
  EXPECT_EQ(messages.GetMessage(1)->Severity, TMessageSeverity::Hint);
  EXPECT_EQ(messages.GetMessage(1)->Category, u"Anonymous methods");
}

// ---- regions ------------------------------------------------------------------------------

class ModuleItemRegionTest : public ModuleItemTest {
 protected:
  // The base call is needed because this override replaces the setup of the languages. The layout
  // is: outer 10 to 20 holding inner 11 to 16, second 50 to 60, then "Inside" 12 to 15 with a
  // field on 13, "Crossing" 18 to 25, and "Outside" 70 to 80. Each edge case below comes from
  // these numbers.
  void SetUp() override {
    ModuleItemTest::SetUp();
    module.SetEndLine(100);
    module.RootRegion().StartLine = 0;
    module.RootRegion().EndLine = 100;
    outer = new TSourceRegion(&module.RootRegion());
    outer->StartLine = 10;
    outer->EndLine = 20;
    outer->Caption = u"Outer";
    inner = new TSourceRegion(outer);
    inner->StartLine = 11;
    inner->EndLine = 16;
    second = new TSourceRegion(&module.RootRegion());
    second->StartLine = 50;
    second->EndLine = 60;
    inside = module.Add<Node>(ckClass, u"Inside", 12, 15);
    member = inside->Add<Node>(ckField, u"F", 13, 13);
    crossing = module.Add<Node>(ckClass, u"Crossing", 18, 25);
    outsideAll = module.Add<Node>(ckClass, u"Outside", 70, 80);
  }

  TModuleItem module;
  // These pointers borrow from the module, which owns the regions and items. Tests may delete some
  // of them, as each test gets a fixture of its own.
  TSourceRegion* outer = nullptr;
  TSourceRegion* inner = nullptr;
  TSourceRegion* second = nullptr;
  Node* inside = nullptr;
  Node* member = nullptr;
  Node* crossing = nullptr;
  Node* outsideAll = nullptr;
};

TEST_F(ModuleItemRegionTest, TheInnermostRegionHoldingTheWholeSpan) {
  EXPECT_EQ(FindItemRegion(module, *inside), inner);
  EXPECT_EQ(FindItemRegion(module, *crossing), &module.RootRegion());  // 18..25 leaves 10..20
  inner->EndLine = 14;
  EXPECT_EQ(FindItemRegion(module, *inside), outer);
  EXPECT_EQ(FindItemRegion(module, *member), inner);
}

TEST_F(ModuleItemRegionTest, UpdateRegionsAssignsBothDirections) {
  // Sets the region of each item and the first and last item of each region. A region gets the
  // item found at its border line, and the module itself where no item lies there.
  UpdateRegions(module);
  EXPECT_EQ(inside->Region(), inner);
  EXPECT_EQ(member->Region(), inner);
  EXPECT_EQ(outsideAll->Region(), &module.RootRegion());
  EXPECT_EQ(module.Region(), &module.RootRegion());
  EXPECT_EQ(inner->FirstItem(), &module);  // no item at line 11
  EXPECT_EQ(inner->LastItem(), &module);   // nor at line 16
  EXPECT_EQ(outer->FirstItem(), &module);  // nothing starts on line 10
  EXPECT_EQ(outer->LastItem(), crossing);  // line 20 is inside "Crossing"
  EXPECT_EQ(second->FirstItem(), &module);
}

// Regions and items refer to each other without owning; whichever is freed
// first, the other forgets it.
TEST_F(ModuleItemRegionTest, FreedItemsAndRegionsAreForgotten) {
  // Links exist only after this call, and the two asserts make sure there is something to forget.
  UpdateRegions(module);
  ASSERT_EQ(outer->LastItem(), crossing);
  ASSERT_EQ(member->Region(), inner);
  delete crossing;
  // The link becomes null and does not fall back to the module; another UpdateRegions is needed to
  // find a new item for the line.
  EXPECT_EQ(outer->LastItem(), nullptr);
  EXPECT_EQ(outer->FirstItem(), &module);
  delete outer;  // and inner with it
  // Likewise the items of a freed region are left without one instead of moving to its parent.
  EXPECT_EQ(member->Region(), nullptr);
  EXPECT_EQ(inside->Region(), nullptr);
  EXPECT_EQ(outsideAll->Region(), &module.RootRegion());

  // Clearing the module frees items the root region and the second region
  // named, and the regions the remaining references named.
  UpdateRegions(module);
  second->StartLine = 70;
  AssignRegionItems(module, *second);
  ASSERT_EQ(second->FirstItem(), outsideAll);
  auto* kept = new Node(ckClass, u"Kept", 1);
  // This item stands outside the module's tree and survives the clear, which allows its region
  // link to be read after the region is gone.
  std::unique_ptr<TCodeItem> keep(kept);
  kept->SetRegion(second);
  module.Clear();
  EXPECT_EQ(kept->Region(), nullptr);
  EXPECT_EQ(module.RootRegion().FirstItem(), &module);
}

TEST_F(ModuleItemRegionTest, RegionAtLineAndTopRegions) {
  EXPECT_EQ(FindRegionAtLine(module, 12), inner);
  EXPECT_EQ(FindRegionAtLine(module, 18), outer);
  EXPECT_EQ(FindRegionAtLine(module, 30), &module.RootRegion());
  EXPECT_EQ(FindRegionAtLine(module, 101), nullptr);
  EXPECT_EQ(FindRegionAtLineFrom(second, 12), nullptr);
  EXPECT_EQ(FindRegionAtLineFrom(second, 55), second);

  // An overlap is enough here, unlike in FindItemRegion, which wants the whole span and puts this
  // same item in the root region.
  EXPECT_TRUE(IsInTopRegion(module, *crossing));  // overlaps 10..20
  EXPECT_FALSE(IsInTopRegion(module, *outsideAll));
  // Without a line number an item cannot be in a region.
  Node unplaced(ckClass, u"U");
  EXPECT_FALSE(IsInTopRegion(module, unplaced));

  // A routine outside any region is in one through its implementation.
  auto* decl = module.Add<Routine>(ckMethod, u"Run", 85, 85);
  auto* impl = module.Add<Routine>(ckMethodImpl, u"Run", 52, 58);
  EXPECT_FALSE(IsItemInRegion(module, *decl));
  decl->impl = impl;
  EXPECT_TRUE(IsItemInRegion(module, *decl));
  decl->impl = nullptr;
  // The link in the other direction counts just the same.
  decl->decl = impl;
  EXPECT_TRUE(IsItemInRegion(module, *decl));
  EXPECT_TRUE(IsItemInRegion(module, *crossing));

  // A module without regions, asked about itself, must answer no.
  TModuleItem empty;
  EXPECT_FALSE(IsItemInRegion(empty, empty));
}

TEST_F(ModuleItemRegionTest, RegionTreeOwnership) {
  // Passes ownership to the caller, so the region is not freed with the root until it is added
  // again.
  std::unique_ptr<TSourceRegion> taken = module.RootRegion().RemoveRegion(second);
  EXPECT_EQ(taken.get(), second);
  EXPECT_EQ(module.RootRegion().GetRegionCount(), 1);
  EXPECT_EQ(outer->AddRegion(std::move(taken)), second);
  EXPECT_EQ(second->Parent(), outer);
  // Deleting a nested region takes it out of its parent's list, and the one after it moves up to
  // index 0.
  delete inner;
  ASSERT_EQ(outer->GetRegionCount(), 1);
  EXPECT_EQ(outer->GetRegion(0), second);
  EXPECT_THROW(outer->GetRegion(1), EListError);
  EXPECT_EQ(outer->GetRegionLastLine(), 20);
  // An end before the start, as with a region not closed yet, makes the start line the last line:
  // 10, not 3.
  outer->EndLine = 3;
  EXPECT_EQ(outer->GetRegionLastLine(), 10);
}

// ---- documentation items ----------------------------------------------------------------

TEST_F(ModuleItemTest, DocumentationItems) {
  TModuleItem module;
  auto* item = module.Add<Node>(ckClass, u"TFoo", 3);
  // The module owns the documentation items; code items merely point to them through two slots.
  TDocItem* block = module.AddDocItem(std::make_unique<TDocItem>());
  TDocItem* summary = module.AddDocItem(std::make_unique<TDocItem>());
  TStringList lines;
  lines.Add(u"/// The foo.");
  block->SetLines(lines);
  item->SetDocItem(0, block);
  item->SetDocItem(1, summary);
  // Slots 0 and 1 exist. Setting slot 2 is ignored, and reading it below gives null.
  item->SetDocItem(2, block);  // no third reference
  item->GetCommentList().Add(u"// old");
  item->SetCommentText(u"old");
  EXPECT_EQ(module.GetDocItemCount(), 2);
  EXPECT_EQ(module.GetDocItem(0)->Lines().Get(0), u"/// The foo.");
  EXPECT_EQ(item->GetDocItem(1), summary);
  EXPECT_EQ(item->GetDocItem(2), nullptr);

  // Freeing the documentation items clears the references to them.
  auto* other = module.Add<Node>(ckClass, u"TBar", 9);
  // Two code items may refer to the same documentation item, so freeing it has to clear both
  // references.
  other->SetDocItem(0, block);
  module.ClearDocItems();
  EXPECT_EQ(other->GetDocItem(0), nullptr);

  // Clears the comment lines and the comment text as well, which ClearDocItems does not do because
  // they belong to the code item and not to the module.
  ClearItemDocumentation(*item);
  EXPECT_EQ(item->GetDocItem(0), nullptr);
  EXPECT_EQ(item->GetDocItem(1), nullptr);
  EXPECT_FALSE(item->HasCommentLines());
  EXPECT_EQ(item->GetCommentText(), u"");
  EXPECT_EQ(module.GetDocItemCount(), 0);
}

}  // namespace
}  // namespace qor
