// The entity bar over a parsed unit with a fake provider and a recording
// module editor: the attributes' states for each kind set and classifier,
// the menus and the edits they call, the toggles, the name and type boxes,
// the declaration hint, locate, stale selections, and the null provider,
// controller and registration.
#include "entityeditors/entitybar/EntityInsightHost.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "codemodel/model/items/ClassItems.h"
#include "codemodel/model/items/MemberItems.h"
#include "editing/views/EditorInterfaces.h"
#include "entityeditors/edits/TypeNames.h"
#include "entityeditors/entitybar/EntityBarAttributes.h"
#include "foundation/controls/StdCtrlsEx.h"
#include "foundation/core/QoExceptions.h"
#include "platform/os/MainLoop.h"
#include "platform/rtl/system/SysUtils.h"
#include "platform/ui/controls/Forms.h"
#include "tests/codemodel/PascalParserFixture.h"
#include "tests/support/TestSupport.h"
#include "wizards/snippets/CodeSnippets.h"
#include "wizards/snippets/QorCodeSnippets.h"

namespace qor {
namespace {

constexpr const Char* kUnit =
    u"unit Shapes;\n"                                     // 0
    u"\n"                                                 // 1
    u"interface\n"                                        // 2
    u"\n"                                                 // 3
    u"type\n"                                             // 4
    u"  TShape = class\n"                                 // 5
    u"  private\n"                                        // 6
    u"    FWidth: Integer;\n"                             // 7
    u"    FOld: Integer deprecated;\n"                    // 8
    u"  protected\n"                                      // 9
    u"    FHeight: Integer platform;\n"                   // 10
    u"  public\n"                                         // 11
    u"    class var FTotal: Integer;\n"                   // 12
    u"    procedure Draw; virtual; abstract;\n"           // 13
    u"    procedure Move(DX, DY: Integer); overload;\n"   // 14
    u"    procedure Shift(P: Integer);\n"                 // 15
    u"    function Area: Double; dynamic; stdcall;\n"     // 16
    u"    class function Make: TShape;\n"                 // 17
    u"    class procedure Clear; static;\n"               // 18
    u"    property Width: Integer read FWidth;\n"         // 19
    u"  end;\n"                                           // 20
    u"\n"                                                 // 21
    u"  TVec = record\n"                                  // 22
    u"    X: Integer;\n"                                  // 23
    u"    class operator Add(const A, B: TVec): TVec;\n"  // 24
    u"  end;\n"                                           // 25
    u"\n"                                                 // 26
    u"procedure Run(Count: Integer); platform;\n"         // 27
    u"\n"                                                 // 28
    u"implementation\n"                                   // 29
    u"\n"                                                 // 30
    u"procedure Run(Count: Integer);\n"                   // 31
    u"begin\n"                                            // 32
    u"end;\n"                                             // 33
    u"\n"                                                 // 34
    u"procedure TShape.Move(DX, DY: Integer);\n"          // 35
    u"begin\n"                                            // 36
    u"end;\n"                                             // 37
    u"\n"                                                 // 38
    u"end.\n";

// The edits the bar asks for, one line each.
class TRecordingEditor final : public IEntityInsightEditor {
 public:
  // Tells this editor apart from the null provider's editor, whose IsNull gives true.
  bool IsNull() const override { return false; }
  void AddMethodImplementations(const TEntityList& list, const String& bodyCode) override {
    Record(u"AddMethodImplementations", list, bodyCode);
  }
  void SetCallConvention(const TEntityList& list, TCallConvention c) override {
    Record(u"SetCallConvention", list, CallConventionKeyword(c));
  }
  void Reserved() override {}
  void SetFieldKind(const TEntityList& list, TFieldKind kind) override {
    Record(u"SetFieldKind", list, FieldKindName(kind));
  }
  // The directives passed are the complete new set for the listed entities, with no mask beside
  // it. Entities whose sets differ therefore arrive in separate calls.
  void SetHintDirectives(const TEntityList& list, THintDirectives directives) override {
    Record(u"SetHintDirectives", list, u"[" + HintDirectivesText(directives, u"", u" ") + u"]");
    // With applyEdits off the parsed items stay as they were, so a second edit in the same test
    // starts again from the source text. Turn it on when a later step has to see the result of an
    // earlier one.
    if (applyEdits)
      for (TCodeItem* item : list) item->SetHintDirectives(directives);
  }
  // The mask names the directives the edit may touch, and the directives give their new values.
  // Both are recorded as decimal bit sets, "directives/mask", where a directive's ordinal is its
  // bit.
  void SetMethodBinding(const TEntityList& list, TMethodDirectives directives, TMethodDirectives mask) override {
    Record(u"SetMethodBinding", list,
           IntToStr(static_cast<int>(directives.ToBits())) + u"/" + IntToStr(static_cast<int>(mask.ToBits())));
    if (applyEdits) {
      for (TCodeItem* item : list) {
        auto* proc = dynamic_cast<TProcItem*>(item);
        // Bits outside the mask keep their value, bits inside it are replaced. With a mask of just
        // pdOverload and empty directives, a virtual overloaded method stays virtual and loses
        // overload.
        proc->SetDirectives((proc->Directives() - mask) | (directives & mask));
      }
    }
  }
  void ApplyParamWizard(const TEntityList& list, TParamWizardData*) override { Record(u"ApplyParamWizard", list, u""); }
  void ChangeType(const TEntityList& list, const String& typeName) override { Record(u"ChangeType", list, typeName); }
  void ChangeVisibility(const TEntityList& list, TVisibility visibility) override {
    Record(u"ChangeVisibility", list, VisibilityKeyword(visibility));
  }
  void RenameEntity(TCodeItem* item, const String& newName) override {
    // Wraps the single item in a list so that the recorded line has the same form as the others,
    // for example "RenameEntity(Move) Travel".
    Record(u"RenameEntity", TEntityList{item}, newName);
  }

  std::vector<std::string> calls;
  bool applyEdits = false;

 private:
  // Writes "operation(name,name) argument" with the plain names in list order. The blank before
  // the argument is there even when the argument is empty, so an expected ApplyParamWizard line
  // has to end in a blank.
  void Record(StringView operation, const TEntityList& list, const String& argument) {
    String line = String(operation) + u"(";
    for (size_t i = 0; i < list.size(); ++i) line += (i ? u"," : u"") + String(list[i]->Name());
    line += u") " + argument;
    calls.push_back(ToUtf8(line));
  }
};

// Records caret moves as "topLine line charIndex" and moves nothing, so a test can compare the
// requested position as text.
class TRecordingEditorInterface final : public TEditorInterface {
 public:
  void GotoPosAndTop(int topLine, int line, int charIndex) override {
    moves.push_back(std::to_string(topLine) + " " + std::to_string(line) + " " + std::to_string(charIndex));
  }
  std::vector<std::string> moves;
};

// A provider whose validation is scripted.
class TFakeProvider final : public IEntityInsightProvider {
 public:
  // Pass leaves the list alone, Abort raises the silent EAbort, Refuse raises an exception with a
  // message, and Double makes a one-entity list come back with two entries.
  enum class TValidation { Pass, Abort, Refuse, Double };

  void Activate() override { ++activations; }
  IEntityInsightEditor& GetEditor() override { return editor; }
  TEntityInsightProviderKind GetProviderKind() const override { return eipEditor; }
  TQorModuleLink* GetModuleLink() const override { return nullptr; }
  // The accessor is const but has to hand out a mutable interface, because GotoPosAndTop records
  // into it.
  TEditorInterface* GetEditorInterface() const override { return const_cast<TRecordingEditorInterface*>(&view); }
  // Adds to whatever the list already holds and keeps the order and duplicates of navigation;
  // sorting and dropping repeats is left to the code under test.
  void GetNavigationItems(TEntityList& list) override { list.insert(list.end(), navigation.begin(), navigation.end()); }
  void ValidateEntities(TEntityList& list) override {
    ++validations;
    switch (validation) {
      case TValidation::Pass: break;
      // Abort() leaves by an exception, so this case needs no break and does not run into the next
      // one.
      case TValidation::Abort: Abort();
      case TValidation::Refuse: throw EQoToolsException(u"Entities to be modified out of sync with current selection");
      // Needs a non-empty list, since it repeats the first entry.
      case TValidation::Double: list.push_back(list.front()); break;
    }
  }

  TRecordingEditor editor;
  TRecordingEditorInterface view;
  TEntityList navigation;
  TValidation validation = TValidation::Pass;
  int activations = 0;
  int validations = 0;
};

// Each test gets a freshly parsed kUnit and a host wired to a fake provider. A test selects
// entities by name, reads or triggers attributes through the helpers, and then checks what the
// fake editor, view and counters recorded.
class EntityBarTest : public test::PascalParserTest {
 protected:
  // The base set-up runs first because Parse depends on the parser fixture. The provider is set
  // before the attributes are laid out, and no entity is selected when the test body starts.
  void SetUp() override {
    test::PascalParserTest::SetUp();
    InitCodeSnippets();
    InitQorCodeSnippets();
    InitTypeNameStores();
    Parse(kUnit);
    host_ = std::make_unique<TEntityInsightHost>(nullptr);
    provider_ = std::make_shared<TFakeProvider>();
    host_->SetProvider(provider_);
    host_->LayoutAttributes();
  }
  void TearDown() override {
    // The host goes first, while the stores and the parsed items it refers to still exist. The
    // base fixture is taken down last for the same reason.
    host_.reset();
    DoneTypeNameStores();
    DoneCodeSnippets();
    DoneEntityInsightAPI();
    test::PascalParserTest::TearDown();
  }

  TCodeItem* Item(StringView name) {
    TCodeItem* item = Find(name, kEntityKinds - TCodeItems{ckMethodImpl});
    // EXPECT_NE is used because an ASSERT cannot stand in a function that returns a value. It
    // records the failure and goes on, so an unknown name still gives null to the caller.
    EXPECT_NE(item, nullptr) << ToUtf8(name);
    return item;
  }
  // Keeps the order of the names. That order counts: where entities disagree, the first one
  // decides which state, check mark and image the attributes show.
  void Select(std::initializer_list<const Char*> names) {
    TEntityList list;
    for (const Char* name : names) list.push_back(Item(name));
    host_->SetEntities(&list);
  }
  // Finds attributes that are currently hidden too, which the test of the C# modifiers relies on.
  TEntityBarAttribute& Attr(StringView name) {
    TEntityBarAttribute* attribute = host_->FindAttribute(name);
    EXPECT_NE(attribute, nullptr) << ToUtf8(name);
    return *attribute;
  }
  TMethodDirectives DirectivesOfMove() { return dynamic_cast<TProcItem*>(Item(u"Move"))->Directives(); }
  // The cast is to a reference, so an attribute of another class ends the test with std::bad_cast
  // and does not yield a null pointer.
  template <class T>
  T& As(StringView name) {
    return dynamic_cast<T&>(Attr(name));
  }
  // The shown attributes, one a line: name, "off" when disabled, "checked",
  // "mixed" when the entities disagree, and the image.
  std::string Dump() {
    std::string out;
    for (int i = 0; i < host_->AttributeCount(); ++i) {
      TEntityBarAttribute& a = *host_->Attribute(i);
      // Hidden attributes are left out, and the result is compared as a whole. An attribute that
      // shows up unexpectedly, or in another order, therefore fails the case just as a missing one
      // does.
      if (!a.Action().Visible()) continue;
      out += ToUtf8(a.ItemName());
      if (!a.Action().Enabled()) out += " off";
      if (a.Action().Checked()) out += " checked";
      if (!a.Uniform()) out += " mixed";
      out += " " + std::to_string(a.Action().ImageIndex()) + "\n";
    }
    return out;
  }
  // The menu of a drop-down attribute as it opens: "caption[*]" per entry
  // (* checked), "-" for a separator.
  std::vector<std::string> Menu(StringView name) {
    auto& attribute = dynamic_cast<TEntityBarItemAttribute&>(Attr(name));
    // Opens the menu before reading it, so the entries and check marks belong to the current
    // selection. This works on a disabled attribute as well, as the operator test shows.
    attribute.Item()->DoPopup();
    std::vector<std::string> entries;
    for (int i = 0; i < attribute.Item()->Count(); ++i) {
      TMenuItem* entry = attribute.Item()->Items(i);
      entries.push_back(ToUtf8(entry->Caption()) + (entry->Checked() ? "*" : ""));
    }
    return entries;
  }
  // Opens the menu, looks the entry up by its caption and clicks it. An exception from the click
  // passes through to the test, which is how the tests catch the messages.
  void Choose(StringView name, StringView caption) {
    auto& attribute = dynamic_cast<TEntityBarItemAttribute&>(Attr(name));
    attribute.Item()->DoPopup();
    TMenuItem* entry = attribute.Item()->Find(caption);
    // A failed ASSERT returns from this helper, not from the test that called it; the test carries
    // on with nothing clicked.
    ASSERT_NE(entry, nullptr) << ToUtf8(caption);
    entry->Click();
  }

  // Members are destroyed in reverse order, so the application goes before the main loop and the
  // home scope. The host is already gone by then, because TearDown resets it.
  test::HomeScope home_;
  TMainLoop loop_;
  TApplication app_;
  std::unique_ptr<TEntityInsightHost> host_;
  std::shared_ptr<TFakeProvider> provider_;
};

// ---- the attribute table ---------------------------------------------------------------

struct AttributeCase {
  // Shown through SCOPED_TRACE when the case fails.
  const char* title;
  // Selected in this order. FWidth before FHeight gives "Visibility mixed 16", the image of the
  // private FWidth.
  std::vector<const Char*> entities;
  // The full Dump() text. Visibility images count from 14 in the order of the Visibility menu:
  // default is 14, private, two further on, is 16, and public, five further on, is 19.
  const char* shown;
};

// The kind images are the explorer's (a field 22, a method 23, a property
// 25, a routine 28, a class 7; 53 for a mixed set), visibility images the
// visibility + 14 in Pascal, 14 when disabled.
const AttributeCase kAttributeCases[] = {
    {"nothing selected", {}, "ProviderType 99\nEntityType off 0\nNameBtn -1\nVisibility off 14\nTypeNameBtn off 0\n"},
    {"a private field of a class",
     {u"FWidth"},
     "ProviderType 99\nEntityType 22\nNameBtn -1\nVisibility 16\nTypeNameBtn 0\nFieldKind 22\nHintDirectives 4\n"},
    {"two fields of different visibility and directives",
     {u"FWidth", u"FHeight"},
     "ProviderType 99\nEntityType 22\nNameBtn -1\nVisibility mixed 16\nTypeNameBtn 0\nFieldKind 22\n"
     "HintDirectives mixed 4\n"},
    {"an instance and a class field",
     {u"FWidth", u"FTotal"},
     "ProviderType 99\nEntityType 22\nNameBtn -1\nVisibility mixed 16\nTypeNameBtn 0\nFieldKind mixed 22\n"
     "HintDirectives 4\n"},
    {"an abstract virtual method",
     {u"Draw"},
     "ProviderType 99\nEntityType 23\nNameBtn -1\nVisibility 19\nTypeNameBtn 0\nParams 101\nBinding 33\n"
     "MethodType 23\nOverload 100\nCallConvention 64\nAddCodeSnippet off 98\nHintDirectives 4\n"},
    {"an overloaded and a plain method",
     {u"Move", u"Shift"},
     "ProviderType 99\nEntityType 23\nNameBtn -1\nVisibility 19\nTypeNameBtn 0\nParams mixed 101\nBinding 31\n"
     "MethodType 23\nOverload checked mixed 100\nCallConvention 64\nAddCodeSnippet 98\nHintDirectives 4\n"},
    {"a static class method and a class function",
     {u"Clear", u"Make"},
     "ProviderType 99\nEntityType 23\nNameBtn -1\nVisibility 19\nTypeNameBtn mixed 0\nParams 101\nBinding 31\n"
     "MethodType mixed 56\nOverload 100\nCallConvention 64\nAddCodeSnippet 98\nHintDirectives 4\n"},
    {"fields and methods together",
     {u"FWidth", u"Area"},
     "ProviderType 99\nEntityType 53\nNameBtn -1\nVisibility mixed 16\nTypeNameBtn mixed 0\nHintDirectives 4\n"},
    {"a property", {u"Width"}, "ProviderType 99\nEntityType 25\nNameBtn -1\nVisibility 19\nTypeNameBtn 0\n"},
    {"an operator of a record",
     {u"Add"},
     "ProviderType 99\nEntityType 23\nNameBtn -1\nVisibility 14\nTypeNameBtn 0\nParams 101\nBinding off 31\n"
     "MethodType 56\nOverload 100\nCallConvention 64\nAddCodeSnippet 98\nHintDirectives 4\n"},
    {"a stand-alone procedure in the interface",
     {u"Run"},
     "ProviderType 99\nEntityType 28\nNameBtn -1\nVisibility 19\nTypeNameBtn 0\nParams 101\nOverload 100\n"
     "CallConvention 64\nHintDirectives 4\n"},
    {"a class", {u"TShape"}, "ProviderType 99\nEntityType 7\nNameBtn -1\nVisibility off 14\nTypeNameBtn off 0\n"},
};

TEST_F(EntityBarTest, EachKindSetAndClassifierShowsItsAttributes) {
  // All cases run on the same host with no reset in between, so a state left over from the
  // previous selection would also show up here.
  for (const AttributeCase& c : kAttributeCases) {
    SCOPED_TRACE(c.title);
    TEntityList list;
    for (const Char* name : c.entities) list.push_back(Item(name));
    host_->SetEntities(&list);
    EXPECT_EQ(Dump(), c.shown);
  }
}

// Selecting a method body has to give the same bar as selecting its declaration. The host replaces
// the implementation by the declaration, so the kind set holds ckMethod and not ckMethodImpl.
TEST_F(EntityBarTest, AMethodImplementationShowsItsDeclaration) {
  TCodeItem* declaration = Item(u"Move");
  // Depends on kUnit giving Move a body; the other methods of TShape have none.
  TCodeItem* implementation = declaration->GetImplementationLink();
  ASSERT_NE(implementation, nullptr);
  TEntityList list{implementation};
  host_->SetEntities(&list);
  // An ASSERT, because front() on an empty list would be undefined.
  ASSERT_EQ(host_->Entities().size(), 1u);
  EXPECT_EQ(host_->Entities().front(), declaration);
  EXPECT_EQ(host_->KindSet(), TCodeItems{ckMethod});
  EXPECT_EQ(As<TNameAttribute>(u"NameBtn").ShownName(), u"Move");
  EXPECT_EQ(As<TVisibilityAttribute>(u"Visibility").Current(), scPublic);
}

// ---- menus and their edits ---------------------------------------------------------------

TEST_F(EntityBarTest, TheMenusOfferWhatTheClassifierAllowsAndCallTheirEdit) {
  Select({u"Draw"});
  EXPECT_EQ(Menu(u"Binding"), (std::vector<std::string>{"Non Virtual", "Virtual", "Dynamic", "Override",
                                                        "Virtual Abstract*", "Dynamic Abstract", "Override Abstract"}));
  EXPECT_EQ(Menu(u"MethodType"), (std::vector<std::string>{"Instance method*", "Class method", "Static Class method"}));
  EXPECT_EQ(Menu(u"CallConvention"), (std::vector<std::string>{"default*", "register", "pascal", "cdecl", "stdcall",
                                                               "export", "safecall", "far"}));
  EXPECT_EQ(Menu(u"Visibility"), (std::vector<std::string>{"default", "strict private", "private", "strict protected",
                                                           "protected", "public*", "published", "automated"}));
  // The editor does not apply edits in this test, so all four choices start from Draw as it was
  // parsed and their expected calls do not influence one another.
  Choose(u"Binding", u"Override Abstract");
  Choose(u"MethodType", u"Static Class method");
  Choose(u"CallConvention", u"cdecl");
  Choose(u"Visibility", u"protected");
  // Choosing a binding replaces the whole group: "Override Abstract" sets abstract and override
  // and clears virtual, dynamic and message. Overload and the class and static directives lie
  // outside the mask and are kept.
  const int bindingMask =
      (1 << pdVirtual) | (1 << pdDynamic) | (1 << pdAbstract) | (1 << pdMessage) | (1 << pdOverride);
  EXPECT_EQ(
      provider_->editor.calls,
      (std::vector<std::string>{"SetMethodBinding(Draw) " + std::to_string((1 << pdAbstract) | (1 << pdOverride)) +
                                    "/" + std::to_string(bindingMask),
                                "SetMethodBinding(Draw) " + std::to_string((1 << pdStatic) | (1 << pdClassMethod)) +
                                    "/" + std::to_string((1 << pdStatic) | (1 << pdClassMethod)),
                                "SetCallConvention(Draw) cdecl", "ChangeVisibility(Draw) protected"}));
  // One validation for each of the four edits. Opening the menus, which happened eight times,
  // validates nothing.
  EXPECT_EQ(provider_->validations, 4);
}

TEST_F(EntityBarTest, AnOperatorOffersOnlyNonVirtual) {
  Select({u"Add"});
  // The single entry leaves nothing to choose, so the button is disabled although its menu can
  // still be built.
  EXPECT_FALSE(Attr(u"Binding").Action().Enabled());
  EXPECT_EQ(Menu(u"Binding"), (std::vector<std::string>{"Non Virtual*"}));
}

TEST_F(EntityBarTest, TheFieldKindMenuSwitchesBetweenInstanceAndStatic) {
  // The class field comes first, so "Static Field" has the check mark although FWidth is an
  // instance field. The choice then goes to both fields in one call.
  Select({u"FTotal", u"FWidth"});
  EXPECT_EQ(Menu(u"FieldKind"), (std::vector<std::string>{"Instance Field", "Static Field*"}));
  Choose(u"FieldKind", u"Instance Field");
  EXPECT_EQ(provider_->editor.calls, (std::vector<std::string>{"SetFieldKind(FTotal,FWidth) Instance Field"}));
}

TEST_F(EntityBarTest, TheSnippetMenuListsTheImplementationSnippetsButTheDefaultBody) {
  Select({u"Shift"});
  const std::vector<std::string> menu = Menu(u"AddCodeSnippet");
  // Guards the size() - 2 below, which would wrap around to a huge index on a shorter menu.
  ASSERT_GE(menu.size(), 2u);
  EXPECT_EQ(menu[menu.size() - 2], "-");
  EXPECT_EQ(menu.back(), "Edit implementation snippets...");
  TCodeSnippetType* type = CodeSnippetStores()->StoreFor(1).FindSnippetType(kMethodImplementationSnippets);
  ASSERT_NE(type, nullptr);
  std::vector<std::string> expected;
  // The expectation is built from the store itself, so adding or reordering snippets does not
  // break the test. The default body is left out just as the menu leaves it out.
  for (int i = 0; i < type->SnippetCount(); ++i)
    if (!SameText(type->Snippet(i)->Name(), kDefaultMethodBody)) expected.push_back(ToUtf8(type->Snippet(i)->Name()));
  ASSERT_FALSE(expected.empty());
  // The last two entries, the separator and the edit command, are not snippets.
  EXPECT_EQ(std::vector<std::string>(menu.begin(), menu.end() - 2), expected);
  Choose(u"AddCodeSnippet", FromUtf8(expected.front()));
  // The argument passed as body code is the snippet's name, not its text.
  EXPECT_EQ(provider_->editor.calls, (std::vector<std::string>{"AddMethodImplementations(Shift) " + expected.front()}));
  // Without the snippet types' dialog registered, the last entry says so.
  try {
    Choose(u"AddCodeSnippet", kEditImplementationSnippets);
    // Reached when no exception came; without it a missing message would pass unnoticed.
    // EXPECT_THROW would check the type but not the text.
    ADD_FAILURE() << "no message";
  } catch (const EQoToolsException& e) {
    EXPECT_EQ(e.Message(), u"The Edit Code Snippets dialog is not available yet");
  }
}

// ---- toggles ------------------------------------------------------------------------------

TEST_F(EntityBarTest, OverloadMixedMakesAllOverloadedThenNone) {
  // The second toggle depends on the result of the first, so the edits have to reach the items.
  provider_->editor.applyEdits = true;
  Select({u"Move", u"Shift"});
  // Move is overloaded and Shift is not: the button shows the state of Move, the first entity, and
  // reports the set as mixed.
  EXPECT_TRUE(Attr(u"Overload").Action().Checked());
  EXPECT_FALSE(Attr(u"Overload").Uniform());
  Attr(u"Overload").Action().Execute();
  // Selects the same entities again so that the attributes read the changed directives. The list
  // passed is the host's own, so SetEntities must not empty it before it has read it.
  host_->SetEntities(&host_->Entities());
  EXPECT_TRUE(Attr(u"Overload").Uniform());
  EXPECT_TRUE(Attr(u"Overload").Action().Checked());
  EXPECT_TRUE(DirectivesOfMove().Contains(pdOverload));
  EXPECT_TRUE(dynamic_cast<TProcItem*>(Item(u"Shift"))->Directives().Contains(pdOverload));
  // Both methods are overloaded now, so this toggle removes the directive from both.
  Attr(u"Overload").Action().Execute();
  EXPECT_FALSE(DirectivesOfMove().Contains(pdOverload));
  EXPECT_FALSE(dynamic_cast<TProcItem*>(Item(u"Shift"))->Directives().Contains(pdOverload));
  // One call per toggle, carrying both methods, not one call per method.
  EXPECT_EQ(provider_->editor.calls.size(), 2u);
}

// The hint directive chosen becomes what the first entity does not have, on
// every entity; each keeps its other directives.
TEST_F(EntityBarTest, AHintDirectiveTogglesOnEveryEntityKeepingTheirOthers) {
  Select({u"FOld", u"FHeight"});
  // The check mark follows FOld, the first entity; the platform directive of FHeight does not
  // show.
  EXPECT_EQ(Menu(u"HintDirectives"), (std::vector<std::string>{"deprecated*", "platform", "library", "experimental"}));
  Choose(u"HintDirectives", u"library");
  // FOld has deprecated, so this choice removes it: FOld ends with an empty set and FHeight keeps
  // platform. The library chosen before is missing from both results because the edits were
  // recorded but not applied.
  Choose(u"HintDirectives", u"deprecated");
  EXPECT_EQ(provider_->editor.calls,
            (std::vector<std::string>{"SetHintDirectives(FOld) [deprecated library]",
                                      "SetHintDirectives(FHeight) [platform library]", "SetHintDirectives(FOld) []",
                                      "SetHintDirectives(FHeight) [platform]"}));
}

TEST_F(EntityBarTest, TheCSharpModifierEditsSayTheyAreNotThereYet) {
  Select({u"Move"});
  // A Pascal entity hides them.
  EXPECT_FALSE(Attr(u"NewModifier").Action().Visible());
  try {
    // Calls the attribute directly, since its action is hidden for a Pascal entity.
    dynamic_cast<TCSModifierAttribute&>(Attr(u"NewModifier")).Execute();
    ADD_FAILURE() << "no message";
  } catch (const EQoToolsException& e) {
    EXPECT_EQ(e.Message(), u"Toggle new is not available yet");
  }
  EXPECT_TRUE(provider_->editor.calls.empty());
}

// ---- stale selections ------------------------------------------------------------------

TEST_F(EntityBarTest, AStaleSelectionStopsTheEditSilentlyOrWithTheProvidersMessage) {
  Select({u"Move"});
  provider_->validation = TFakeProvider::TValidation::Abort;
  // EAbort is the silent exception: the edit stops and no message is meant for the user.
  EXPECT_THROW(Attr(u"Overload").Action().Execute(), EAbort);
  provider_->validation = TFakeProvider::TValidation::Refuse;
  try {
    Choose(u"Visibility", u"private");
    ADD_FAILURE() << "no message";
  } catch (const EQoToolsException& e) {
    EXPECT_EQ(e.Message(), u"Entities to be modified out of sync with current selection");
  }
  // Validation has to come before the call to the editor, so neither refused edit may leave a
  // recorded line.
  EXPECT_TRUE(provider_->editor.calls.empty());
  // A bar that lost its provider never edits.
  host_->SetProvider(nullptr);
  host_->SetEntities(nullptr);
  Select({u"Move"});
  // The fake provider is still set to Refuse, which raises EQoToolsException. An EAbort here
  // therefore comes from the host having no provider, the same way the null provider's
  // ValidateEntities aborts.
  EXPECT_THROW(Attr(u"Overload").Action().Execute(), EAbort);
}

// ---- the name box --------------------------------------------------------------------------

TEST_F(EntityBarTest, TheNameBoxRenamesOneEntityAndRefusesMore) {
  Select({u"Move"});
  auto& name = As<TNameAttribute>(u"NameBtn");
  EXPECT_TRUE(name.Editable());
  // The box shows the name qualified by the class, while ShownName and the recorded calls use the
  // plain "Move".
  EXPECT_EQ(name.Combo()->Text(), u"TShape.Move");
  name.Combo()->SetText(u"Travel");
  name.Commit();
  EXPECT_EQ(provider_->editor.calls, (std::vector<std::string>{"RenameEntity(Move) Travel"}));
  // The selection still holds one method, but validation returns two entries. The rename has to
  // count the entities after validation, not before.
  provider_->validation = TFakeProvider::TValidation::Double;
  try {
    name.Commit();
    ADD_FAILURE() << "no message";
  } catch (const EQoToolsException& e) {
    EXPECT_EQ(e.Message(), kCannotRenameMultiple);
  }
  // Two entities: the placeholder, nothing to commit.
  Select({u"Move", u"Shift"});
  // The reference taken from the first selection is still good: a new selection updates the
  // attribute object and does not replace it.
  EXPECT_FALSE(name.Editable());
  EXPECT_EQ(name.Combo()->Text(), kNamePlaceholder);
  EXPECT_EQ(name.Combo()->Font().Color, clGrayText);
}

TEST_F(EntityBarTest, TheNameBoxListsTheNavigationItemsByPositionAndMovesTheCaret) {
  Select({u"Move"});
  provider_->navigation = {Item(u"Shift"), Item(u"Move"), Item(u"Draw"), Item(u"Shift")};
  auto& name = As<TNameAttribute>(u"NameBtn");
  name.Combo()->SetDroppedDown(true);
  // Move is listed by its implementation.
  EXPECT_EQ(name.Combo()->Items().Text(), u"Draw\r\nShift\r\nMove\r\n");
  ASSERT_TRUE(name.Combo()->ChooseItem(u"Shift"));
  EXPECT_EQ(provider_->view.moves, (std::vector<std::string>{"13 15 0"}));
  // The module starts on line 0: the top line stays at 0.
  provider_->navigation = {&Model()};
  // The moves accumulate, so the earlier one has to go before the next comparison.
  provider_->view.moves.clear();
  // The items are collected when the list opens, so it is closed and opened again to pick up the
  // new navigation entries.
  name.Combo()->SetDroppedDown(false);
  name.Combo()->SetDroppedDown(true);
  ASSERT_TRUE(name.Combo()->ChooseItem(u"Shapes"));
  EXPECT_EQ(provider_->view.moves, (std::vector<std::string>{"0 0 0"}));
}

// ---- the type box ----------------------------------------------------------------------------

TEST_F(EntityBarTest, TheTypeBoxShowsTheTypeAndCommitsTheEditsText) {
  Select({u"Area"});
  auto& type = As<TTypeNameAttribute>(u"TypeNameBtn");
  EXPECT_EQ(type.Edit()->Text(), u"Double");
  Select({u"Shift"});
  // A procedure has no result type, and the box shows "void" for it, not an empty text.
  EXPECT_EQ(type.Edit()->Text(), u"void");
  Select({u"TShape"});
  EXPECT_EQ(type.Edit()->Text(), kTypePlaceholder);
  EXPECT_FALSE(type.Edit()->Enabled());
  Select({u"FWidth", u"Area"});
  // Integer and Double disagree, and the colour marks the mixed types.
  EXPECT_EQ(type.Edit()->Color(), clSkyBlue);
  type.Edit()->SetText(u"Int64");
  type.Commit();
  // Commit takes the text of the edit and sends it for both entities in one call, whatever their
  // types were.
  EXPECT_EQ(provider_->editor.calls, (std::vector<std::string>{"ChangeType(FWidth,Area) Int64"}));
}

// ---- the declaration hint and locate ----------------------------------------------------------

TEST_F(EntityBarTest, TheDeclarationHintNamesTheClassAndLocateMovesTheCaret) {
  Select({u"Shift"});
  auto& entity = As<TEntityTypeAttribute>(u"EntityType");
  EXPECT_EQ(entity.Action().Hint(),
            u"@Entity declaration|procedure Shift(P: Integer);\\Nin TShape\r\rClick to locate Shift");
  entity.Action().Execute();
  // Locate goes to the item's own column, 4, and makes its line the top line. The name box in
  // contrast goes to column 0 and leaves two lines above.
  EXPECT_EQ(provider_->view.moves, (std::vector<std::string>{"15 15 4"}));
  host_->SetEntities(nullptr);
  // With nothing selected the hint text changes along with the disabled state, so no earlier
  // declaration stays behind.
  EXPECT_EQ(entity.Action().Hint(), u"@Entity declaration|Entity declaration indicator - no entity selected");
  EXPECT_FALSE(entity.Action().Enabled());
}

// Splits a hint at its line marker, which is the two characters backslash and N and not a real
// line break; hence the step of 2. For "a\Nb" the marker is at 1, so "a" is taken and the search
// goes on from 3.
std::vector<String> HintLines(const String& text) {
  std::vector<String> lines;
  size_t start = 0;
  for (size_t at; (at = text.find(u"\\N", start)) != String::npos; start = at + 2)
    lines.push_back(text.substr(start, at - start));
  // The rest after the last marker. A text without a marker gives one line, and an empty text
  // gives one empty line.
  lines.push_back(text.substr(start));
  return lines;
}

TEST_F(EntityBarTest, ALongDeclarationIsCutAfterSevenLines) {
  // Twelve short lines: seven shown, then the count of the other five.
  String declaration;
  // The trailing blanks have to be trimmed, and the line break at the very end must not count as a
  // thirteenth line: 12 lines less the 7 shown leaves the 5 reported.
  for (int i = 0; i < 12; ++i) declaration += u"Line" + IntToStr(i) + u";   \r\n";
  std::vector<String> lines = HintLines(DeclarationHintText(declaration, 80, 2));
  // Seven declaration lines plus the truncation line. The ASSERT also protects the index 6 below.
  ASSERT_EQ(lines.size(), 8u);
  EXPECT_EQ(lines.front(), u"Line0;");
  EXPECT_EQ(lines[6], u"Line6;");
  EXPECT_EQ(lines.back(), u"... [truncated 5 lines]");
  // Eight lines are shown whole.
  lines = HintLines(DeclarationHintText(u"a\r\nb\r\nc\r\nd\r\ne\r\nf\r\ng\r\nh", 80, 2));
  // A truncation line would itself take the eighth place, so a text of exactly eight lines is not
  // cut.
  EXPECT_EQ(lines, (std::vector<String>{u"a", u"b", u"c", u"d", u"e", u"f", u"g", u"h"}));
  // A long line wraps at the margin with the continuation indent.
  lines = HintLines(DeclarationHintText(u"procedure Many(First: Integer; Second: Integer; Third: Integer);", 30, 2));
  ASSERT_GT(lines.size(), 1u);
  // The limit of 30 includes the continuation indent.
  for (const String& line : lines) EXPECT_LE(line.size(), 30u) << ToUtf8(line);
  // "procedure Many(First: Integer;" is exactly 30 characters and fills the first line, so the
  // second starts with the indent of two blanks and the S of "Second".
  EXPECT_EQ(lines[1].substr(0, 3), u"  S");
}

// ---- null objects and registration ---------------------------------------------------------------

TEST_F(EntityBarTest, TheNullObjectsAndTheRegistration) {
  TEntityInsightControllerPtr controller = EntityInsightController();
  // The pointers are compared, not the contents: with nothing registered the call returns the one
  // shared null controller.
  EXPECT_EQ(controller, NullEntityInsightController());
  TEntityInsightProviderPtr provider = controller->GetActiveProvider();
  EXPECT_EQ(provider, NullEntityInsightProvider());
  EXPECT_EQ(provider->GetProviderKind(), eipNone);
  EXPECT_EQ(provider->GetModuleLink(), nullptr);
  EXPECT_TRUE(provider->GetEditor().IsNull());
  TEntityList list{Item(u"Move")};
  // The list holds a live method, so the abort comes from the null provider itself and not from a
  // stale entity.
  EXPECT_THROW(provider->ValidateEntities(list), EAbort);
  EXPECT_FALSE(controller->IsEditorBarFocused());

  // The registration holds what it was given; a caller that kept it still
  // holds a live object after the unregistration.
  auto own = std::make_shared<TNullEntityInsightController>();
  // Observes the controller without keeping it alive, so the checks below can tell when the last
  // owner is gone.
  std::weak_ptr<IEntityInsightController> watch = own;
  SetEntityInsightController(own);
  // From here the registration is the sole owner; had it kept no reference, the object would be
  // gone already.
  own.reset();
  TEntityInsightControllerPtr kept = EntityInsightController();
  // lock() makes a temporary owner that ends with this statement and does not disturb the checks
  // that follow.
  EXPECT_EQ(kept, watch.lock());
  SetEntityInsightController(nullptr);
  // Unregistering drops the registration's reference, and kept is what still holds the object.
  EXPECT_FALSE(watch.expired());
  EXPECT_EQ(EntityInsightController(), NullEntityInsightController());
  kept.reset();
  // Shows that nothing else, the registration included, still holds a reference.
  EXPECT_TRUE(watch.expired());
}

}  // namespace
}  // namespace qor
