// Members copied out of one class and pasted into another through the
// concrete Pascal editor: the clipboard text of a copy, the renames of the
// copied class and of clashing members, the members a target kind leaves
// out, the paste settings, the directives each target kind keeps, the
// override found through the ancestors (and the cyclic or endless chains
// that stop that search), the interface case and text that does not parse.
// The results are compiled with fpc -Mdelphi where they are whole units.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "codemodel/model/items/ClassItems.h"
#include "codemodel/model/items/CodeItem.h"
#include "codemodel/model/items/MemberItems.h"
#include "codemodel/model/items/ModuleItem.h"
#include "editing/core/ModuleEditorData.h"
#include "editing/core/ModuleEditorHooks.h"
#include "editing/entities/EntityTransfer.h"
#include "editing/pascal/editor/RavonEditor.h"
#include "editing/pascal/operations/paste/PascalPaste.h"
#include "editing/pascal/operations/paste/PastedMethodBinding.h"
#include "editing/pascal/operations/paste/RavonPaste.h"
#include "editing/records/EntityClipboard.h"
#include "foundation/core/MessageServer.h"
#include "foundation/core/QoExceptions.h"
#include "platform/rtl/text/String.h"
#include "tests/editing/PascalEditorFixture.h"
#include "tests/editing/RavonEditorFixture.h"
#include "tests/support/FpcUnitSample.h"
#include "tests/support/TestSupport.h"

namespace qor {
namespace {

// Copies members of one class into the text of a small marked unit, pastes that text into a class
// of another unit and compares the result, compiling it where it is a whole valid unit. Source and
// target go through the same editor one after the other, so a copy has to be finished before the
// target is loaded; only its list of lines lives on. The two units are made to clash: both have a
// field FCount, and the base classes have the same virtual methods. Refusals are checked by their
// message and by the text staying as it was.
constexpr const char* kSource =
    "unit Source;\n"
    "\n"
    "interface\n"
    "\n"
    "type\n"
    "  TBase = class\n"
    "  public\n"
    "    procedure Run; virtual;\n"
    "    function Sum(A, B: Integer): Integer; virtual;\n"
    "  end;\n"
    "\n"
    "  TCounter = class(TBase)\n"
    "  private\n"
    "    FCount: Integer;\n"
    "  public\n"
    "    constructor Create;\n"
    "    function Sum(A, B: Integer): Integer; override;\n"
    "    procedure Run; override;\n"
    "    function Clone: TCounter;\n"
    "    property Count: Integer read FCount;\n"
    "  end;\n"
    "\n"
    "  IShape = interface\n"
    "    procedure Draw;\n"
    "  end;\n"
    "\n"
    "implementation\n"
    "\n"
    "procedure TBase.Run;\n"
    "begin\n"
    "end;\n"
    "\n"
    "function TBase.Sum(A, B: Integer): Integer;\n"
    "begin\n"
    "  Result := A + B;\n"
    "end;\n"
    "\n"
    "constructor TCounter.Create;\n"
    "begin\n"
    "  FCount := 1;\n"
    "end;\n"
    "\n"
    "function TCounter.Sum(A, B: Integer): Integer;\n"
    "begin\n"
    "  Result := A + B + FCount;\n"
    "end;\n"
    "\n"
    "procedure TCounter.Run;\n"
    "begin\n"
    "  Inc(FCount);\n"
    "end;\n"
    "\n"
    "function TCounter.Clone: TCounter;\n"
    "begin\n"
    "  Result := TCounter.Create;\n"
    "  Result.Run;\n"
    "end;\n"
    "\n"
    "end.\n";

// FCount is a string here and an Integer in the source, so a use that was not renamed along with
// its field would not compile. TRoot declares Run and Sum with the parameters of the copied
// methods, which gives the override search something to find.
constexpr const char* kTarget =
    "unit Target;\n"
    "\n"
    "interface\n"
    "\n"
    "type\n"
    "  TRoot = class\n"
    "  public\n"
    "    procedure Run; virtual;\n"
    "    function Sum(A, B: Integer): Integer; virtual;\n"
    "  end;\n"
    "\n"
    "  TTarget = class(TRoot)\n"
    "  private\n"
    "    FCount: string;\n"
    "  end;\n"
    "\n"
    "  IPlain = interface\n"
    "    procedure Paint;\n"
    "  end;\n"
    "\n"
    "implementation\n"
    "\n"
    "procedure TRoot.Run;\n"
    "begin\n"
    "end;\n"
    "\n"
    "function TRoot.Sum(A, B: Integer): Integer;\n"
    "begin\n"
    "  Result := A - B;\n"
    "end;\n"
    "\n"
    "end.\n";

class PascalMemberPasteFpcTest : public test::RavonEditorTest {
 protected:
  // Throws on an unknown name, so a misspelt member ends the test there instead of passing a null
  // item into the copy.
  TCodeItem* Member(const char* className, const char* name) const {
    TCodeItem* item = Class(className).FindChild(FromUtf8(name));
    if (item == nullptr) throw std::runtime_error(std::string("no member ") + name);
    return item;
  }
  // The members copy of the named members of a class of kSource.
  void CopyOf(const char* className, const std::vector<const char*>& names, TStringList& copy) {
    Load(FromUtf8(kSource));
    // The list points at items of the model loaded just above, so it is used up before anything
    // else is loaded.
    TEntityList list;
    for (const char* name : names) list.push_back(Member(className, name));
    CopyEntitiesToStrings(*editor_, eckMembers, &Class(className), copy, list);
  }
  // copy pasted into a class of text with the settings' options and
  // visibility.
  void PasteInto(const std::string& text, const char* className, const TStringList& copy, uint8_t options = 0,
                 TVisibility visibility = scDefault) {
    Load(FromUtf8(text));
    TPastePrototypeSettings settings(false);
    settings.Options = options;
    settings.Visibility = static_cast<uint8_t>(visibility);
    settings.SetFourthFlag(true);
    // The paste gets its own list to work on, so a caller can paste the same copy again in its
    // next case.
    TStringList lines;
    lines.Assign(copy);
    // Looked up only after the load, since the items belong to the model of the text loaded last.
    TClassItem& target = Class(className);
    editor_->PasteText(&target, &target, &settings, lines);
  }
  void ExpectHas(const std::string& part, const std::string& what) const {
    EXPECT_NE(Text().find(part), std::string::npos) << what << ": no\n" << part << "\nin\n" << Text();
  }
  void ExpectCompiles(const std::string& what) {
    SCOPED_TRACE(what);
    test::ExpectFpcCompiles("target.pas", Text());
  }
};

TEST_F(PascalMemberPasteFpcTest, TheClipboardTextOfAMembersCopyIsAUnitWithTheClassAndItsSortedImplementations) {
  TStringList copy;
  // The names come in neither the class's order nor the alphabet's. The declarations must follow
  // the class, the bodies are sorted with the constructor first, and the property Count, not asked
  // for, must be missing. The ancestor is named in the heading but not copied.
  CopyOf("TCounter", {"FCount", "Run", "Sum", "Clone", "Create"}, copy);
  EXPECT_EQ(ToUtf8(copy.Text()),
            "//ViDEZ:MEMBERSCOPY\r\n"
            "unit _Qo_Copy_Buffer_;\r\n"
            "\r\n"
            "interface\r\n"
            "\r\n"
            "type\r\n"
            "  TCounter = class(TBase)\r\n"
            "  private\r\n"
            "    FCount: Integer;\r\n"
            "  public\r\n"
            "    constructor Create;\r\n"
            "    function Sum(A, B: Integer): Integer; override;\r\n"
            "    procedure Run; override;\r\n"
            "    function Clone: TCounter;\r\n"
            "  end;\r\n"
            "\r\n"
            "\r\n"
            "implementation\r\n"
            "\r\n"
            "constructor TCounter.Create;\r\n"
            "begin\r\n"
            "  FCount := 1;\r\n"
            "end;\r\n"
            "\r\n"
            "function TCounter.Clone: TCounter;\r\n"
            "begin\r\n"
            "  Result := TCounter.Create;\r\n"
            "  Result.Run;\r\n"
            "end;\r\n"
            "\r\n"
            "procedure TCounter.Run;\r\n"
            "begin\r\n"
            "  Inc(FCount);\r\n"
            "end;\r\n"
            "\r\n"
            "function TCounter.Sum(A, B: Integer): Integer;\r\n"
            "begin\r\n"
            "  Result := A + B + FCount;\r\n"
            "end;\r\n"
            "\r\n"
            "\r\n"
            "end.\r\n");
}

TEST_F(PascalMemberPasteFpcTest, TheCopiedClassTakesTheTargetsNameAndAClashingFieldIsRenamedWithItsUses) {
  TStringList copy;
  CopyOf("TCounter", {"FCount", "Create", "Sum", "Run", "Clone", "Count"}, copy);
  PasteInto(kTarget, "TTarget", copy);
  const std::string what = "all members of TCounter into TTarget";
  // The target's own field stays as it is and the pasted one takes the next free name, FCount1.
  // The checks below follow that name through the property's read clause and the bodies of Create
  // and Run.
  ExpectHas("  private\n    FCount: string;\n    FCount1: Integer;\n", what);
  ExpectHas("    function Clone: TTarget;\n", what);
  ExpectHas("    property Count: Integer read FCount1;\n", what);
  ExpectHas("constructor TTarget.Create;\nbegin\n  FCount1 := 1;\nend;", what);
  ExpectHas("function TTarget.Clone: TTarget;\nbegin\n  Result := TTarget.Create;\n  Result.Run;\nend;", what);
  ExpectHas("procedure TTarget.Run;\nbegin\n  Inc(FCount1);\nend;", what);
  // Looks over the whole unit, so a result type, a method heading or a constructor call that still
  // names the copied class is caught.
  EXPECT_EQ(Text().find("TCounter"), std::string::npos) << Text();
  ExpectCompiles(what);
}

TEST_F(PascalMemberPasteFpcTest, TheSettingsGiveVisibilityNewBodiesInheritedCallsOverridesAndRedeclaredProperties) {
  TStringList virtuals;
  // Written by hand because TCounter has no method that is virtual without being an override. Run
  // and Sum have a counterpart in TRoot, Extra has none, and this tells the automatic override
  // from the forced one.
  virtuals.SetText(
      u"//ViDEZ:MEMBERSCOPY\nunit _Qo_Copy_Buffer_;\n\ninterface\n\ntype\n  TOther = class\n  public\n"
      u"    procedure Run; virtual;\n    function Sum(A, B: Integer): Integer; virtual;\n"
      u"    procedure Extra; virtual;\n  end;\n\n\nimplementation\n\nprocedure TOther.Run;\nbegin\n  Halt(1);\nend;\n\n"
      u"function TOther.Sum(A, B: Integer): Integer;\nbegin\n  Result := 0;\nend;\n\n"
      u"procedure TOther.Extra;\nbegin\nend;\n\n\nend.\n");
  // Loads the source unit, so it must come before the cases, whose pastes load the target in its
  // place.
  TStringList counter;
  CopyOf("TCounter", {"FCount", "Run", "Sum", "Count"}, counter);
  using S = TPastePrototypeSettings;
  struct Case {
    const char* what;
    const TStringList* copy;
    uint8_t options;
    TVisibility visibility;
    std::vector<std::string> parts;
    // False where the result is right for the setting but no valid Pascal with this target: TRoot
    // has no Extra to override and no property Count to declare again.
    bool compiles;
  };
  // Each row changes the options, and the parts show only what they affect. With one visibility
  // for all, the private field and the public methods end up in a single protected section. With
  // inherited calls, a procedure gets the bare call, while a function assigns it to Result and
  // passes its parameters on.
  const Case cases[] = {
      {"no options: the ancestor's virtual methods are overridden",
       &virtuals,
       0,
       scDefault,
       {"  public\n    procedure Extra; virtual;\n    procedure Run; override;\n"
        "    function Sum(A, B: Integer): Integer; override;\n",
        "procedure TTarget.Run;\nbegin\n  Halt(1);\nend;"},
       true},
      {"make virtual methods override",
       &virtuals,
       S::kVirtualToOverride,
       scDefault,
       {"    procedure Extra; override;\n"},
       false},
      {"a visibility for all",
       &counter,
       S::kChangeVisibility,
       scProtected,
       {"  protected\n    FCount1: Integer;\n    procedure Run; override;\n"
        "    function Sum(A, B: Integer): Integer; override;\n    property Count: Integer read FCount1;\n"},
       true},
      {"new bodies",
       &counter,
       S::kClearImplementation,
       scDefault,
       {"procedure TTarget.Run;\nbegin\nend;", "function TTarget.Sum(A, B: Integer): Integer;\nbegin\nend;"},
       true},
      {"new bodies calling the inherited method",
       &counter,
       S::kClearImplementation | S::kAddInheritedCall,
       scDefault,
       {"procedure TTarget.Run;\nbegin\n  inherited Run;\nend;",
        "function TTarget.Sum(A, B: Integer): Integer;\nbegin\n  Result := inherited Sum(A, B);\nend;"},
       true},
      {"properties re-declared", &counter, S::kPropertiesOverride, scDefault, {"    property Count;\n  end;"}, false},
  };
  for (const Case& c : cases) {
    PasteInto(kTarget, "TTarget", *c.copy, c.options, c.visibility);
    for (const std::string& part : c.parts) ExpectHas(part, c.what);
    if (c.compiles) ExpectCompiles(c.what);
  }
}

TEST_F(PascalMemberPasteFpcTest, AnInterfaceTargetTakesDeclarationsOnlyAndLeavesFieldsOut) {
  TStringList copy;
  // Holds one of each thing an interface cannot declare: a field, a constructor, a destructor, a
  // class method, binding directives, and a property with stored and default.
  copy.SetText(
      u"//ViDEZ:MEMBERSCOPY\nunit _Qo_Copy_Buffer_;\n\ninterface\n\ntype\n  TOther = class\n  private\n"
      u"    FValue: Integer;\n  public\n    constructor Create(AValue: Integer);\n    destructor Destroy; override;\n"
      u"    class function Make: TOther; virtual; abstract;\n    procedure Go; dynamic;\n    procedure Stop; inline;\n"
      u"    property Value: Integer read GetValue write SetValue stored True default 0;\n  end;\n\n\nimplementation\n\n"
      u"constructor TOther.Create(AValue: Integer);\nbegin\n  FValue := AValue;\nend;\n\n"
      u"destructor TOther.Destroy;\nbegin\n  inherited;\nend;\n\n"
      u"procedure TOther.Go;\nbegin\nend;\n\nprocedure TOther.Stop;\nbegin\nend;\n\n\nend.\n");
  std::string target = kTarget;
  const std::string paint = "    procedure Paint;\n";
  // The pasted property reads and writes through these two methods, which the copied class does
  // not declare itself. The interface needs them for the result to compile.
  target.replace(target.find(paint), paint.size(),
                 "    procedure Paint;\n    function GetValue: Integer;\n    procedure SetValue(AValue: Integer);\n");
  PasteInto(target, "IPlain", copy);
  const std::string what = "a class's members into an interface";
  // Constructor and destructor turn into plain procedures, the class function loses "class" and
  // returns IPlain, and the binding directives and the stored and default parts are gone. The
  // methods that were there before stay, with the new ones placed among them.
  ExpectHas(
      "  IPlain = interface\n    procedure Create(AValue: Integer);\n    procedure Destroy;\n    procedure Paint;\n"
      "    function GetValue: Integer;\n    procedure Go;\n    function Make: IPlain;\n"
      "    procedure SetValue(AValue: Integer);\n    procedure Stop;\n"
      "    property Value: Integer read GetValue write SetValue;\n  end;\n",
      what);
  EXPECT_EQ(Text().find("FValue"), std::string::npos) << Text();
  // An interface has no method bodies, so no heading qualified with its name may appear in the
  // implementation section.
  EXPECT_EQ(Text().find("IPlain."), std::string::npos) << Text();
  EXPECT_EQ(Text().find("TOther"), std::string::npos) << Text();
  ExpectCompiles(what);
}

TEST_F(PascalMemberPasteFpcTest, WhatATargetKindCannotTakeIsRefusedBeforeAnyWrite) {
  // Only fields, for an interface: nothing is left to paste.
  TStringList fields;
  CopyOf("TCounter", {"FCount"}, fields);
  Load(FromUtf8(kTarget));
  const std::string before = Text();
  TStringList lines;
  lines.Assign(fields);
  TClassItem& target = Class("IPlain");
  // ADD_FAILURE is reached only if the paste returns. It marks the test as failed without ending
  // it, so the text is still compared below.
  try {
    editor_->PasteText(&target, &target, nullptr, lines);
    ADD_FAILURE() << "no refusal";
  } catch (const EQoToolsException& e) {
    EXPECT_EQ(e.Message(), kNoMembersToInsert);
  }
  EXPECT_EQ(Text(), before);
}

TEST_F(PascalMemberPasteFpcTest, TextThatDoesNotParseIsRefusedNamingItsFirstBadLine) {
  TStringList broken;
  // The bad name starts with a digit. Its line is the tenth of this text with the marker line and
  // the ninth without it, and the message gives 9.
  broken.SetText(
      u"//ViDEZ:MEMBERSCOPY\nunit _Qo_Copy_Buffer_;\n\ninterface\n\ntype\n  TOther = class\n  public\n"
      u"    procedure Go;\n    procedure 1Stop;\n  end;\n\n\nimplementation\n\nend.\n");
  Load(FromUtf8(kTarget));
  const std::string before = Text();
  TClassItem& target = Class("TTarget");
  try {
    editor_->PasteText(&target, &target, nullptr, broken);
    ADD_FAILURE() << "no refusal";
  } catch (const EQoToolsException& e) {
    EXPECT_EQ(e.Message(), u"The pasted text cannot be read at line 9: procedure 1Stop;");
  }
  // The target must be untouched although the member before the bad line, Go, could have been
  // read.
  EXPECT_EQ(Text(), before);
}

TEST_F(PascalMemberPasteFpcTest, AnInterfacePastedIntoAClassGoesToTheInterfaceWizard) {
  TStringList copy;
  CopyOf("IShape", {"Draw"}, copy);
  // Without the wizard: said, and nothing written.
  Load(FromUtf8(kTarget));
  const std::string before = Text();
  {
    TStringList lines;
    lines.Assign(copy);
    TClassItem& target = Class("TTarget");
    try {
      editor_->PasteText(&target, &target, nullptr, lines);
      ADD_FAILURE() << "no refusal";
    } catch (const EQoToolsException& e) {
      EXPECT_EQ(e.Message(), kInterfaceWizardNotAvailable);
    }
    EXPECT_EQ(Text(), before);
  }
  for (const bool ok : {false, true}) {
    Load(FromUtf8(kTarget));
    std::vector<std::string> asked;
    // A fresh set of hooks with only the wizard filled in. The block above ran with no wizard and
    // had to say so instead of pasting.
    TModuleEditorHooks hooks;
    hooks.ImplementInterfaceWizard = [&](TModuleEditor&, TClassItem& target, TClassItem& interfaceItem) {
      asked.push_back(ToUtf8(target.Name()) + " implements " + ToUtf8(interfaceItem.Name()));
      return ok;
    };
    TModuleEditorHooksScope scope(hooks);
    TStringList lines;
    lines.Assign(copy);
    TClassItem& target = Class("TTarget");
    editor_->PasteText(&target, &target, nullptr, lines);
    EXPECT_EQ(asked, std::vector<std::string>{"TTarget implements IShape"});
    if (!ok) {
      EXPECT_EQ(Text(), before) << "cancelled";
      continue;
    }
    ExpectHas("  TTarget = class(TRoot, IShape)\n", "the wizard's OK");
    // Draw as the last member of TTarget would give exactly this text. Declaring the methods is
    // left to the wizard, so the paste must not add them.
    EXPECT_EQ(Text().find("procedure Draw;\n  end;\n\n  IPlain"), std::string::npos) << Text();
  }
}

// The override search over broken and deep ancestor chains ends, and says
// why in the message view.
TEST_F(PascalMemberPasteFpcTest, TheOverrideSearchStopsAtACyclicOrTooDeepAncestorChain) {
  TStringList virtuals;
  virtuals.SetText(
      u"//ViDEZ:MEMBERSCOPY\nunit _Qo_Copy_Buffer_;\n\ninterface\n\ntype\n  TOther = class\n  public\n"
      u"    procedure Run; virtual;\n  end;\n\n\nimplementation\n\nprocedure TOther.Run;\nbegin\nend;\n\n\nend.\n");
  // Builds a chain longer than the search limit: T0 declares Run and each class descends from the
  // one before. With a limit of 64 it runs up to T69, so TLast has 70 ancestors and the search
  // ends before it reaches T0.
  std::string deep = "unit Target;\n\ninterface\n\ntype\n  T0 = class\n  public\n    procedure Run; virtual;\n  end;\n";
  for (int i = 1; i <= kAncestorSearchDepth + 5; ++i)
    deep += "  T" + std::to_string(i) + " = class(T" + std::to_string(i - 1) + ")\n  end;\n";
  deep += "  TLast = class(T" + std::to_string(kAncestorSearchDepth + 5) + ")\n  end;\n\nimplementation\n\n";
  deep += "procedure T0.Run;\nbegin\nend;\n\nend.\n";
  // The same unit with TLast cut out and TNear put in its place. Its ancestors are T3, T2, T1 and
  // T0, so Run is found four steps up while the long chain is still in the text.
  const std::string near = deep.substr(0, deep.find("  TLast")) + "  TNear = class(T3)\n  end;\n" +
                           deep.substr(deep.find("\nimplementation"));
  struct Case {
    const char* what;
    std::string text;
    const char* target;
    // Shows how the search ended: "override" if an inherited Run was found, the copied "virtual"
    // if it stopped early. The paste goes through either way.
    const char* declaration;
    std::string message;
  };
  // In the cycle TC leads to TA, then TB, then TA again, and the message names the class that came
  // up twice. The 64 is spelled out in the expected text, so a change of kAncestorSearchDepth
  // needs a change here too.
  const Case cases[] = {
      {"a cycle",
       "unit Cycle;\n\ninterface\n\ntype\n  TA = class(TB)\n  end;\n  TB = class(TA)\n  end;\n"
       "  TC = class(TA)\n  end;\n\nimplementation\n\nend.\n",
       "TC", "    procedure Run; virtual;\n",
       "The ancestors of TC lead back to TA: the search for an inherited Run "
       "stopped there"},
      {"a chain too deep", deep, "TLast", "    procedure Run; virtual;\n",
       "The ancestors of TLast go deeper than 64 classes: the search for an inherited Run stopped there"},
      {"a chain within the limit", near, "TNear", "    procedure Run; override;\n", ""},
  };
  for (const Case& c : cases) {
    // Captures the messages of this one paste. The former server is kept so that it can be put
    // back before the checks.
    std::unique_ptr<TQorMessageServer> previous = SetMessageServer(std::make_unique<TCapturingMessageServer>());
    PasteInto(c.text, c.target, virtuals);
    const auto& messages = static_cast<TCapturingMessageServer&>(MessageServer());
    // A copy, because the capturing server and its list are destroyed when the former server is
    // put back on the next line.
    const std::vector<String> texts = messages.Texts();
    SetMessageServer(std::move(previous));
    ExpectHas(std::string("  ") + c.target + " = class(", c.what);
    ExpectHas(c.declaration, c.what);
    if (c.message.empty()) {
      EXPECT_TRUE(texts.empty()) << c.what;
      // Only the chain within the limit is compiled.
      ExpectCompiles(c.what);
    } else {
      EXPECT_EQ(texts, std::vector<String>{FromUtf8(c.message)}) << c.what;
    }
  }
}

// The directives a method keeps in each kind of target.
TEST_F(PascalMemberPasteFpcTest, APastedMethodKeepsTheDirectivesItsTargetKindAllows) {
  Load(FromUtf8(
      "unit Kinds;\n\ninterface\n\ntype\n  TSource = class\n  public\n    constructor Create; virtual;\n"
      "    class procedure Make; virtual;\n    procedure Handle(var Msg); message 5;\n    procedure Go; dynamic;\n"
      "    procedure Stop; inline; overload;\n    function Last: Integer; override; abstract;\n  end;\n"
      "  IKind = interface\n  end;\n  TRec = record\n  end;\n  TObj = object\n  end;\n\nimplementation\n\nend.\n"));
  struct Case {
    const char* target;
    // One entry for each method of TSource, from Create to Last; the class has nothing but
    // methods, so the list matches its children one to one.
    std::vector<const char*> declarations;  // in the source's order
  };
  // The same six methods for three kinds. The interface drops every binding, the record turns the
  // virtual class method into a static one, and the object type turns "dynamic" into "virtual" and
  // gives up "overload" and "inline".
  const Case cases[] = {
      {"IKind",
       {"procedure Create;", "procedure Make;", "procedure Handle(var Msg);", "procedure Go;",
        "procedure Stop; overload;", "function Last: Integer;"}},
      {"TRec",
       {"constructor Create;", "class procedure Make; static;", "procedure Handle(var Msg);", "procedure Go;",
        "procedure Stop; overload; inline;", "function Last: Integer; override;"}},
      {"TObj",
       {"constructor Create; virtual;", "procedure Make; virtual;", "procedure Handle(var Msg);",
        "procedure Go; virtual;", "procedure Stop;", "function Last: Integer; virtual;"}},
  };
  TClassItem& source = Class("TSource");
  for (const Case& c : cases) {
    const std::shared_ptr<TClassifierKind> classifier = Class(c.target).GetClassifier();
    ASSERT_NE(classifier, nullptr) << c.target;
    std::vector<std::string> got;
    for (int i = 0; i < source.GetChildCount(); ++i) {
      const auto* method = dynamic_cast<const TMethodItem*>(source.GetChild(i));
      if (method == nullptr || method->Kind() != ckMethod) continue;
      // The change is made to a copy of the declaration, since the source methods are read again
      // for the next kind.
      TMethodItem copy;
      copy.AssignDeclaration(*method);
      AdjustPastedMethodBinding(*classifier, copy);
      got.push_back(ToUtf8(copy.GetDeclaration()));
    }
    EXPECT_EQ(got, std::vector<std::string>(c.declarations.begin(), c.declarations.end())) << c.target;
  }
}

// In a descendant of the copied class the class's name stays (overrides
// keep their parameters); a field of a name an ancestor has would hide it,
// which fpc refuses, and is renamed; of overloads, only the one of the same
// parameters is overridden.
TEST_F(PascalMemberPasteFpcTest, InADescendantInheritedFieldsAreRenamedAndOnlyMatchingOverloadsOverridden) {
  // Both Move methods share a name, but only the one with a single parameter is virtual. Same
  // reads FLeft of another TShape and of Self in one statement, which a plain replacement of the
  // name would get wrong.
  const std::string unit =
      "unit Target;\n\ninterface\n\ntype\n  TShape = class\n  private\n    FLeft, FTop: Integer;\n  public\n"
      "    procedure Move(ALeft: Integer); overload; virtual;\n    procedure Move(ALeft, ATop: Integer); overload;\n"
      "    function Same(AOther: TShape): Boolean; virtual;\n  end;\n\n  TBox = class(TShape)\n  end;\n\n"
      "implementation\n\nprocedure TShape.Move(ALeft: Integer);\nbegin\n  FLeft := ALeft;\nend;\n\n"
      "procedure TShape.Move(ALeft, ATop: Integer);\nbegin\n  FLeft := ALeft;\n  FTop := ATop;\nend;\n\n"
      "function TShape.Same(AOther: TShape): Boolean;\nbegin\n  Result := AOther.FLeft = Self.FLeft;\nend;\n\n"
      "end.\n";
  Load(FromUtf8(unit));
  TStringList copy;
  // With an empty list of members the whole class is copied.
  CopyEntitiesToStrings(*editor_, eckMembers, &Class("TShape"), copy, {});
  PasteInto(unit, "TBox", copy);
  const std::string what = "all members of TShape into its descendant TBox";
  // Only the virtual Move becomes an override; the other keeps "overload" and nothing else. The
  // parameter of Same stays TShape, because an override has to repeat the inherited parameters.
  ExpectHas(
      "  TBox = class(TShape)\n  private\n    FLeft1, FTop1: Integer;\n  public\n"
      "    procedure Move(ALeft: Integer); overload; override;\n    procedure Move(ALeft, ATop: Integer); overload;\n"
      "    function Same(AOther: TShape): Boolean; override;\n  end;\n",
      what);
  // Another object's field keeps its name; the box's own is renamed.
  ExpectHas("function TBox.Same(AOther: TShape): Boolean;\nbegin\n  Result := AOther.FLeft = Self.FLeft1;\nend;", what);
  // ALeft and ATop stay as they are: the renames touch the fields, not names that merely contain
  // them.
  ExpectHas("procedure TBox.Move(ALeft, ATop: Integer);\nbegin\n  FLeft1 := ALeft;\n  FTop1 := ATop;\nend;", what);
  ExpectCompiles(what);
}

// A member whose lines hold only part of a conditional block cannot be
// copied: pasted, it would leave the block open.
TEST_F(PascalMemberPasteFpcTest, AMemberHoldingPartOfAConditionalBlockIsNotCopied) {
  // The conditional block offers two bodies for Name, with the {$if} above the first "begin" and
  // the {$endif} below the second "end". Run lies outside the block.
  Load(FromUtf8(
      "unit Target;\n\ninterface\n\ntype\n  TApp = class\n  public\n    function Name: string;\n"
      "    procedure Run;\n  end;\n\nimplementation\n\nfunction TApp.Name: string;\n{$if defined(darwin)}\nbegin\n"
      "  Result := 'mac';\nend;\n{$else}\nbegin\n  Result := 'other';\nend;\n{$endif}\n\nprocedure TApp.Run;\n"
      "begin\nend;\n\nend.\n"));
  TStringList copy;
  try {
    CopyEntitiesToStrings(*editor_, eckMembers, &Class("TApp"), copy, {Member("TApp", "Name")});
    ADD_FAILURE() << "copied:\n" << ToUtf8(copy.Text());
  } catch (const EQoToolsException& e) {
    EXPECT_EQ(e.Message(), Format(kCopyCutsConditional, {String(u"Name")}));
  }
  // The refusal must leave no half-made copy behind, neither the marker line nor the start of the
  // unit.
  EXPECT_EQ(copy.Count(), 0);
  // The other member copies.
  CopyEntitiesToStrings(*editor_, eckMembers, &Class("TApp"), copy, {Member("TApp", "Run")});
  EXPECT_NE(ToUtf8(copy.Text()).find("procedure TApp.Run;"), std::string::npos);
}

// A single method type pasted onto a class offers an event of that type or
// a handler method of its signature.
TEST_F(PascalMemberPasteFpcTest, ASingleMethodTypePastedOntoAClassOffersAnEventOrAHandler) {
  TStringList copy;
  // The marker differs from that of a members copy: this text holds a whole type and no class
  // around it.
  copy.SetText(
      u"//ViDEZ:MODULECOPY\nunit _Qo_Copy_Buffer_;\n\ninterface\n\ntype\n"
      u"  TNotifyEvent = procedure(Sender: TObject) of object;\n\nimplementation\n\nend.\n");
  Load(FromUtf8(kTarget));
  const std::string before = Text();
  struct Case {
    const char* what;
    bool hook;
    bool chosen;
    int index;
    std::string part;  // empty: nothing changes
    String message;
  };
  // The event's name comes from its type: TNotifyEvent gives the property OnNotify and the field
  // FOnNotify. For the handler only the end of the heading is compared, so the name the editor
  // picks for it stays open.
  const Case cases[] = {
      {"no popup", false, false, 0, "", kPasteOptionsNotAvailable},
      {"the popup dismissed", true, false, 0, "", String()},
      {"an event", true, true, 0, "    property OnNotify: TNotifyEvent read FOnNotify write FOnNotify;\n", String()},
      {"a handler", true, true, 1, "(Sender: TObject);\n", String()},
  };
  for (const Case& c : cases) {
    Load(FromUtf8(kTarget));
    std::vector<std::vector<String>> offered;
    TModuleEditorHooks hooks;
    if (c.hook)
      hooks.ChooseDropOption = [&](const std::vector<String>& captions, int& index) {
        offered.push_back(captions);
        index = c.index;
        return c.chosen;
      };
    TModuleEditorHooksScope scope(hooks);
    TStringList lines;
    lines.Assign(copy);
    TClassItem& target = Class("TTarget");
    try {
      editor_->PasteText(&target, &target, nullptr, lines);
      // Reached only if the paste returned, which is right just for the rows without a message. A
      // refusal is compared with the same field, so an unexpected one fails against the empty
      // text.
      EXPECT_TRUE(c.message.empty()) << c.what << ": no refusal";
    } catch (const EQoToolsException& e) {
      EXPECT_EQ(e.Message(), c.message) << c.what;
    }
    if (c.hook) {
      // Checks that the popup came up exactly once and fixes the order of its captions, on which
      // the meaning of index rests.
      EXPECT_EQ(offered, (std::vector<std::vector<String>>{{kCreateEventProperty, kCreateEventHandlerMethod}}))
          << c.what;
    }
    if (c.part.empty()) {
      EXPECT_EQ(Text(), before) << c.what;
    } else {
      ExpectHas(c.part, c.what);
    }
  }
}

}  // namespace
}  // namespace qor
