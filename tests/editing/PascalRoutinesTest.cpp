// Stand-alone routines through the concrete Pascal editor: adding (names
// from a delegate or the caret, local routines, programs), editing (external
// on and off, section changes, the left-prolog information), deleting,
// renaming, synchronising and moving routines between the sections, with
// the routine dialog as a scripted double.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "codemodel/model/items/ClassItems.h"
#include "codemodel/model/items/MemberItems.h"
#include "codemodel/model/items/ModuleItem.h"
#include "editing/pascal/editor/RavonEditor.h"
#include "editing/records/EditInfoItems.h"
#include "foundation/core/QoExceptions.h"
#include "foundation/core/UserQuestions.h"
#include "platform/rtl/text/String.h"
#include "tests/editing/RavonEditorFixture.h"

namespace qor {
namespace {

using test::TScriptedEntityDialog;

// SetUp registers this entry with the editor factory under eidRoutine, so a request for the
// routine dialog builds a TScriptedEntityDialog. That dialog runs the static script function in
// place of a user.
inline constexpr TQoEditorClass kScriptedRoutineDialog{u"TScriptedRoutineDialog", eidRoutine,
                                                       &ConstructEditor<TScriptedEntityDialog>};

constexpr const char* kUnit =
    "unit U;\n"
    "\n"
    "interface\n"
    "\n"
    "procedure Alpha(A: Integer);\n"
    "\n"
    "implementation\n"
    "\n"
    "procedure Alpha(A: Integer);\n"
    "begin\n"
    "  A := A + 42;\n"
    "end;\n"
    "\n"
    "procedure Beta;\n"
    "begin\n"
    "end;\n"
    "\n"
    "end.\n";

// A test loads a unit, installs a script with Answer or Cancel, calls an editor command and
// compares the resulting text. The model still describes the text as it was last parsed, so a
// second command on changed text needs Reload first and then a new lookup of its routine.
class PascalRoutinesTest : public test::RavonEditorTest {
 protected:
  // factory_ belongs to the base fixture, so the base SetUp runs before the dialog is registered.
  void SetUp() override {
    RavonEditorTest::SetUp();
    factory_->RegisterEditors({&kScriptedRoutineDialog});
  }
  // Hides the fixture's Load that takes a String, so that the UTF-8 literals of the tests and the
  // result of Text() can be passed as they are.
  void Load(const std::string& text) { RavonEditorTest::Load(FromUtf8(text)); }
  // Parses the current text again, as the end of a command does.
  void Reload() { Load(Text()); }
  // Returns the first routine of that name on the wanted side, or throws, which fails the test
  // instead of handing on a null item. The tests look the routine up again after each Load or
  // Reload.
  TProcData& Routine(const char* name, bool implementation) {
    for (int i = 0; i < model_->GetChildCount(); ++i) {
      auto* proc = dynamic_cast<TProcData*>(model_->GetChild(i));
      if (proc == nullptr || ToUtf8(proc->Name()) != name) continue;
      // An item counts as an implementation when it is linked to a declaration, or when it has no
      // link at all and is not public. So Beta in kUnit is found with true although nothing
      // declares it, while an external routine of the interface, which has no implementation
      // either, is found with false. A forward declaration is linked to its body and is therefore
      // found with false.
      if (implementation == (proc->DeclRef() != nullptr || (proc->ImplRef() == nullptr && !proc->GetIsPublic())))
        return *proc;
    }
    throw std::runtime_error(std::string("no routine ") + name);
  }
  void Caret(int line, int index) {
    view_.hasCaret = true;
    view_.caretLine = line;
    view_.caretIndex = index;
  }
  // The dialog answers OK after edit; the name it was shown is kept.
  void Answer(std::function<void(TProcedureInfoItem&)> edit = nullptr) {
    // The script is static and outlives the test object, while the lambda keeps a pointer to that
    // object. Each test therefore has to install its own script before it runs a command that
    // opens the dialog. The casts are to a reference, so an item of another type throws instead of
    // being skipped.
    TScriptedEntityDialog::script = [this, edit](TEditable& e) {
      auto& info = dynamic_cast<TProcedureInfoItem&>(e);
      // The proposed values are recorded before edit runs, so the shown fields tell what the
      // editor offered and not what the script answered.
      shownName = ToUtf8(info.Name());
      shownCanBePublic = info.CanBePublic;
      shownPublic = info.GetIsPublic();
      if (edit) edit(info);
      return true;
    };
  }
  // Returning false stands for a cancelled dialog. Only the name is recorded here;
  // shownCanBePublic and shownPublic keep what an earlier Answer left in them.
  void Cancel() {
    TScriptedEntityDialog::script = [this](TEditable& e) {
      shownName = ToUtf8(dynamic_cast<TProcedureInfoItem&>(e).Name());
      return false;
    };
  }

  // These hold the values of the last dialog shown. Google Test builds a new fixture object for
  // each test, so nothing carries over from one test to the next.
  std::string shownName;
  bool shownCanBePublic = false;
  bool shownPublic = false;
};

// ---- adding -------------------------------------------------------------------------

TEST_F(PascalRoutinesTest, ADelegateProposesItsNameWithoutEventAndT) {
  struct Case {
    const char* delegate;
    const char* proposed;
  };
  // The leading T and the trailing Event are cut off: TMouseMoveEvent gives MouseMove. TEvent
  // leaves nothing, so the default name steps in, and TAlphaEvent leaves Alpha, which kUnit
  // already has, so a number is added.
  for (const Case& c : {Case{"TNotifyEvent", "Notify"}, Case{"TEvent", "NewProcedure"},
                        Case{"TMouseMoveEvent", "MouseMove"}, Case{"TAlphaEvent", "Alpha1"}}) {
    Load(kUnit);
    TDelegateItem delegate;
    delegate.SetName(FromUtf8(c.delegate));
    delegate.SetParameters(u"Sender: TObject");
    Cancel();
    EXPECT_FALSE(editor_->AddProcedure(nullptr, &delegate)) << c.delegate;
    EXPECT_EQ(shownName, c.proposed) << c.delegate;
    EXPECT_EQ(Text(), kUnit) << "a cancelled dialog changes nothing";
  }
}

TEST_F(PascalRoutinesTest, ANumberAtTheCaretProposesAUniqueNewProcedure) {
  Load(kUnit);
  // A number cannot name a routine, so the editor falls back on its default name.
  Caret(10, 13);  // on "42"
  Cancel();
  EXPECT_FALSE(editor_->AddProcedure(nullptr, nullptr));
  EXPECT_EQ(shownName, "NewProcedure");

  std::string text = kUnit;
  text.insert(text.find("\nend.\n"), "\nprocedure NewProcedure;\nbegin\nend;\n");
  Load(text);
  Caret(10, 13);
  Cancel();
  editor_->AddProcedure(nullptr, nullptr);
  EXPECT_EQ(shownName, "NewProcedure1");
}

TEST_F(PascalRoutinesTest, APublicRoutineOfAUnitGetsItsImplementationAndThenItsDeclaration) {
  Load(kUnit);
  options_.SetAddToDoItem(true);
  // The placeholder is expected in the unit exactly as it is written here.
  options_.SetToDoText(u"// TODO: <Location>");
  Caret(0, 0);
  // The script leaves the visibility alone, so the routine becomes public only because the editor
  // offers that for a unit, which shownPublic confirms below.
  Answer([](TProcedureInfoItem& info) {
    info.SetName(u"Gamma");
    info.SetMethodKind(mkFunction);
    info.SetDataName(u"Integer");
  });
  EXPECT_TRUE(editor_->AddProcedure(nullptr, nullptr));
  EXPECT_TRUE(shownCanBePublic);
  EXPECT_TRUE(shownPublic);
  EXPECT_EQ(Text(),
            "unit U;\n"
            "\n"
            "interface\n"
            "\n"
            "procedure Alpha(A: Integer);\n"
            "\n"
            "function Gamma: Integer;\n"
            "\n"
            "implementation\n"
            "\n"
            "procedure Alpha(A: Integer);\n"
            "begin\n"
            "  A := A + 42;\n"
            "end;\n"
            "\n"
            "procedure Beta;\n"
            "begin\n"
            "end;\n"
            "\n"
            "function Gamma: Integer;\n"
            "begin\n"
            "  // TODO: <Location>\n"
            "  Result := ;\n"
            "end;\n"
            "\n"
            "end.\n");
  // The bookmark went on the first body line while the implementation was
  // the only new text (the host moves it with the declaration's lines); the
  // declaration is selected.
  ASSERT_EQ(view_.bookmarks.size(), 1u);
  EXPECT_EQ(view_.bookmarks[0], (std::vector<int>{19, 0, kDefaultAddMethodBookmark}));
  ASSERT_EQ(editor_->EditResult().SelectedLines().Count(), 1);
  EXPECT_EQ(editor_->EditResult().SelectedLines()[0], 6);
}

TEST_F(PascalRoutinesTest, AProgramGetsNoDeclarationUnlessTheRoutineIsForward) {
  // A program has no interface section, so the dialog must not offer a public routine.
  constexpr const char* kProgram =
      "program P;\n"
      "\n"
      "procedure Alpha;\n"
      "begin\n"
      "end;\n"
      "\n"
      "begin\n"
      "end.\n";
  for (bool forward : {false, true}) {
    Load(kProgram);
    Caret(7, 0);
    Answer([forward](TProcedureInfoItem& info) {
      info.SetName(u"Gamma");
      // Asking for public anyway must have no effect: what decides about a separate declaration
      // here is the forward directive alone.
      info.SetVisibility(scPublic);
      if (forward) info.SetDirective(pdForward, true);
    });
    EXPECT_TRUE(editor_->AddProcedure(nullptr, nullptr));
    EXPECT_FALSE(shownCanBePublic);
    // No to-do text is set in this test, so the body is one line that holds just the indentation
    // of two spaces. Those trailing spaces are part of the comparison.
    const std::string impl = "procedure Gamma;\nbegin\n  \nend;\n";
    // The forward declaration goes above the first routine of the program, the implementation
    // behind the last one and before the main block.
    const std::string expected =
        forward
            ? "program P;\n\nprocedure Gamma; forward;\n\nprocedure Alpha;\nbegin\nend;\n\n" + impl + "\nbegin\nend.\n"
            : "program P;\n\nprocedure Alpha;\nbegin\nend;\n\n" + impl + "\nbegin\nend.\n";
    EXPECT_EQ(Text(), expected) << "forward " << forward;
  }
}

TEST_F(PascalRoutinesTest, ALocalRoutineGoesBeforeTheBeginOfItsRoutineOneStepDeeper) {
  Load(kUnit);
  // The interface declaration is passed as the owner, yet the local routine has to end up in the
  // implementation, between its heading and its begin.
  TProcData& alpha = Routine("Alpha", false);
  Answer([](TProcedureInfoItem& info) { info.SetName(u"Inner"); });
  EXPECT_TRUE(editor_->AddProcedure(&alpha, nullptr));
  // A local routine is visible only inside its owner, so the dialog neither offers nor presets
  // public.
  EXPECT_FALSE(shownCanBePublic);
  EXPECT_FALSE(shownPublic);
  EXPECT_EQ(Text(),
            "unit U;\n"
            "\n"
            "interface\n"
            "\n"
            "procedure Alpha(A: Integer);\n"
            "\n"
            "implementation\n"
            "\n"
            "procedure Alpha(A: Integer);\n"
            "\n"
            "  procedure Inner;\n"
            "  begin\n"
            "    \n"
            "  end;\n"
            "\n"
            "begin\n"
            "  A := A + 42;\n"
            "end;\n"
            "\n"
            "procedure Beta;\n"
            "begin\n"
            "end;\n"
            "\n"
            "end.\n");
}

TEST_F(PascalRoutinesTest, TheCallAtTheCaretGivesParametersAndAnAssignmentAResult) {
  Load(
      "unit U;\n"
      "\n"
      "interface\n"
      "\n"
      "implementation\n"
      "\n"
      "procedure Alpha(A: Integer; const S: string);\n"
      "var\n"
      "  B: Boolean;\n"
      "begin\n"
      "  B := Check(A, S);\n"
      "end;\n"
      "\n"
      "end.\n");
  // Check is declared nowhere. Its parameters come from the declarations of the arguments, A and
  // S, and its result type from B, the variable that the call is assigned to.
  Caret(10, 8);  // on "Check"
  Cancel();
  editor_->AddProcedure(nullptr, nullptr);
  EXPECT_EQ(shownName, "Check");
  // The first dialog was cancelled, so text and caret are unchanged and the same proposal comes
  // again. Assign copies the item while the script runs, so that its fields can be checked after
  // AddProcedure has returned.
  TProcedureInfoItem seen;
  TScriptedEntityDialog::script = [&](TEditable& e) {
    seen.Assign(dynamic_cast<TProcedureInfoItem&>(e));
    return false;
  };
  editor_->AddProcedure(nullptr, nullptr);
  EXPECT_EQ(seen.MethodKind(), mkFunction);
  EXPECT_EQ(ToUtf8(seen.DataNameField()), "Boolean");
  EXPECT_EQ(ToUtf8(seen.Parameters()), "A: Integer; const S: string");
}

// ---- editing ------------------------------------------------------------------------

TEST_F(PascalRoutinesTest, MakingAnExternalRoutineNonExternalAddsTheToDoBody) {
  Load(
      "unit U;\n"
      "\n"
      "interface\n"
      "\n"
      "implementation\n"
      "\n"
      "procedure Ext(A: Integer); external 'lib';\n"
      "\n"
      "end.\n");
  options_.SetAddToDoItem(true);
  options_.SetToDoText(u"// TODO: body");
  // The directive and the library text are separate fields, so the script clears both. The heading
  // then loses its external part, and since an ordinary routine needs a body, one with the to-do
  // line is added.
  Answer([](TProcedureInfoItem& info) {
    info.SetDirective(pdExternal, false);
    info.SetExternalSpec(String());
  });
  editor_->EditItem(&Routine("Ext", true));
  EXPECT_EQ(Text(),
            "unit U;\n"
            "\n"
            "interface\n"
            "\n"
            "implementation\n"
            "\n"
            "procedure Ext(A: Integer);\n"
            "begin\n"
            "  // TODO: body\n"
            "end;\n"
            "\n"
            "end.\n");
}

TEST_F(PascalRoutinesTest, MakingARoutineExternalKeepsItsCodeWithAWarning) {
  Load(kUnit);
  std::vector<std::string> shown;
  // Collects the text of each message and answers OK, so that no real dialog opens. The handler
  // stays in force for both edits, and so does the script below.
  QuestionHandlerScope questions([&](TDialogRequest& request) {
    shown.push_back(ToUtf8(request.text));
    return mrOk;
  });
  Answer([](TProcedureInfoItem& info) {
    info.SetDirective(pdExternal, true);
    info.SetExternalSpec(u"'lib'");
  });
  editor_->EditItem(&Routine("Beta", true));
  // Nothing is lost when the begin and end of Beta go, so no message is due. The list is still
  // empty afterwards, which means the message checked below can come only from the edit of Alpha.
  EXPECT_TRUE(shown.empty()) << "an empty body goes without a word";
  EXPECT_NE(Text().find("\nprocedure Beta; external 'lib';\n\nend.\n"), std::string::npos) << Text();

  Load(kUnit);
  editor_->EditItem(&Routine("Alpha", false));
  EXPECT_EQ(shown, (std::vector<std::string>{"Left code in external declared procedure Alpha"}));
  EXPECT_NE(Text().find("  A := A + 42;\n"), std::string::npos) << "the code stays";
}

TEST_F(PascalRoutinesTest, EditingPublicToPrivateRemovesTheDeclarationAndTellsOfALeftProlog) {
  for (bool prolog : {false, true}) {
    std::string text = kUnit;
    // The first match is the interface declaration, so the comment becomes the prolog of the
    // declaration and not of the implementation.
    if (prolog) text.insert(text.find("procedure Alpha"), "{ Alpha adds. }\n");
    Load(text);
    std::vector<std::string> shown;
    QuestionHandlerScope questions([&](TDialogRequest& request) {
      shown.push_back(ToUtf8(request.text));
      return mrOk;
    });
    Answer([](TProcedureInfoItem& info) { info.SetIsPublic(false); });
    editor_->EditItem(&Routine("Alpha", false));
    EXPECT_TRUE(shownPublic);
    // The declaration goes together with the empty line after it. The prolog stays where it was,
    // directly above the implementation keyword, and that is what the message tells the user.
    const std::string interfacePart =
        prolog ? "interface\n\n{ Alpha adds. }\nimplementation\n" : "interface\n\nimplementation\n";
    EXPECT_NE(Text().find(interfacePart), std::string::npos) << Text();
    EXPECT_NE(Text().find("implementation\n\nprocedure Alpha(A: Integer);\nbegin\n"), std::string::npos) << Text();
    EXPECT_EQ(shown, prolog
                         ? std::vector<std::string>{"Declaration(s) removed. Left Comments or Attributes in interface"}
                         : std::vector<std::string>{});
  }
}

TEST_F(PascalRoutinesTest, EditingPrivateToPublicAddsAnInterfaceDeclarationAndRenamesParameters) {
  Load(kUnit);
  // This setting is not a member of the fixture, so the last line of the test puts it back to
  // prmAsk for the tests that follow. While it is prmEnabled, the body follows a renamed
  // parameter.
  PascalIntelliReplaceOptions().SetParamRenameMode(prmEnabled);
  Answer([](TProcedureInfoItem& info) {
    info.SetIsPublic(true);
    info.SetParameters(u"N: Integer");
  });
  editor_->EditItem(&Routine("Beta", true));
  EXPECT_NE(Text().find("procedure Alpha(A: Integer);\n\nprocedure Beta(N: Integer);\n\nimplementation"),
            std::string::npos)
      << Text();
  EXPECT_NE(Text().find("\nprocedure Beta(N: Integer);\nbegin\nend;\n"), std::string::npos) << Text();

  Load(kUnit);
  Answer([](TProcedureInfoItem& info) {
    info.SetParameters(u"B: Integer");
    // Changing the parameter list alone does not say which old name became which new one; this map
    // does. With A mapped to B, "A := A + 42" becomes "B := B + 42".
    info.Renames[u"A"] = u"B";
  });
  // The edit starts from the implementation this time, and the interface declaration has to
  // follow.
  editor_->EditItem(&Routine("Alpha", true));
  EXPECT_NE(Text().find("interface\n\nprocedure Alpha(B: Integer);\n"), std::string::npos) << Text();
  EXPECT_NE(Text().find("procedure Alpha(B: Integer);\nbegin\n  B := B + 42;\nend;"), std::string::npos) << Text();
  PascalIntelliReplaceOptions().SetParamRenameMode(prmAsk);
}

TEST_F(PascalRoutinesTest, ABadlyFormedRoutineIsRefused) {
  Load(kUnit);
  TProcData& beta = Routine("Beta", true);
  // kUnit is well formed, so the flag is set by hand. Both commands have to refuse before they
  // touch the text, which the last check confirms.
  beta.SetBadFormat(true);
  EXPECT_EQ(Message([&] { editor_->EditItem(&beta); }), "Cannot edit bad formatted procedure");
  EXPECT_EQ(Message([&] { editor_->DeleteItem(&beta); }), "Cannot delete bad formatted procedure");
  EXPECT_EQ(Text(), kUnit);
}

// ---- deleting, renaming, synchronising ----------------------------------------------

TEST_F(PascalRoutinesTest, DeletingARoutineTakesItsDeclarationAndImplementation) {
  Load(kUnit);
  // Starting from the declaration removes the implementation as well. Each part takes one empty
  // line with it, so no double empty lines remain in either section.
  editor_->DeleteItem(&Routine("Alpha", false));
  EXPECT_EQ(Text(),
            "unit U;\n"
            "\n"
            "interface\n"
            "\n"
            "implementation\n"
            "\n"
            "procedure Beta;\n"
            "begin\n"
            "end;\n"
            "\n"
            "end.\n");
  EXPECT_TRUE(editor_->EditResult().HasFlag(TEditResult::kSelectionChanged));
}

TEST_F(PascalRoutinesTest, RenamingARoutineRenamesItsDeclarationAndImplementation) {
  Load(kUnit);
  editor_->RenameItem(&Routine("Alpha", true), u"Alpha", u"Omega");
  std::string expected = kUnit;
  // The search may start from the beginning each time because Omega does not contain Alpha, so the
  // loop ends once both headings are replaced.
  for (size_t at = expected.find("Alpha"); at != std::string::npos; at = expected.find("Alpha"))
    expected.replace(at, 5, "Omega");
  EXPECT_EQ(Text(), expected);
}

TEST_F(PascalRoutinesTest, SynchronizingCopiesTheImplementationsHeadingAndRefusesOtherEntities) {
  Load(
      "unit U;\n"
      "\n"
      "interface\n"
      "\n"
      "type\n"
      "  TFoo = Integer;\n"
      "\n"
      "procedure Alpha(A: Integer);\n"
      "\n"
      "implementation\n"
      "\n"
      "procedure Alpha(A, B: Integer);\n"
      "begin\n"
      "end;\n"
      "\n"
      "procedure Beta;\n"
      "begin\n"
      "end;\n"
      "\n"
      "end.\n");
  Caret(5, 3);
  EXPECT_EQ(Message([&] { editor_->SyncDeclarationAndImplementation(); }),
            "Entity TFoo cannot be synchronized (line 6)");
  Caret(16, 0);
  EXPECT_EQ(Message([&] { editor_->SyncDeclarationAndImplementation(); }),
            "No declaration/implementation associated with Beta (line 17)");
  // The caret stands in the body of the implementation, which makes that heading the source: the
  // declaration takes over the additional parameter B.
  Caret(12, 0);
  editor_->SyncDeclarationAndImplementation();
  EXPECT_NE(Text().find("interface\n\ntype\n  TFoo = Integer;\n\nprocedure Alpha(A, B: Integer);\n"), std::string::npos)
      << Text();
}

// ---- moving between the sections ----------------------------------------------------

TEST_F(PascalRoutinesTest, PublicToPrivateToPublicKeepsOverloadsCompiling) {
  constexpr const char* kTwo =
      "unit U;\n"
      "\n"
      "interface\n"
      "\n"
      "procedure Alpha(A: Integer); overload;\n"
      "procedure Alpha(const S: string); overload;\n"
      "\n"
      "implementation\n"
      "\n"
      "procedure Alpha(A: Integer);\n"
      "begin\n"
      "end;\n"
      "\n"
      "procedure Alpha(const S: string);\n"
      "begin\n"
      "end;\n"
      "\n"
      "end.\n";
  Load(kTwo);
  TEntityList both;
  // Only the interface declarations have a link to an implementation, so this picks two of the
  // four routine items.
  for (int i = 0; i < model_->GetChildCount(); ++i)
    if (auto* proc = dynamic_cast<TProcData*>(model_->GetChild(i)); proc != nullptr && proc->ImplRef() != nullptr)
      both.push_back(proc);
  ASSERT_EQ(both.size(), 2u);
  editor_->ChangeMembersVisibility(model_, both, scPrivate);
  // With the declarations gone, the implementation headings are the only ones left. They take over
  // the overload directive, without which two routines of the same name would not compile.
  const std::string privateText =
      "unit U;\n"
      "\n"
      "interface\n"
      "\n"
      "implementation\n"
      "\n"
      "procedure Alpha(A: Integer); overload;\n"
      "begin\n"
      "end;\n"
      "\n"
      "procedure Alpha(const S: string); overload;\n"
      "begin\n"
      "end;\n"
      "\n"
      "end.\n";
  EXPECT_EQ(Text(), privateText);
  EXPECT_EQ(editor_->EditResult().SelectedLines().Count(), 2);

  // The positions in the model belong to the text before the move, so the changed text is parsed
  // before the way back.
  Reload();
  TEntityList impls;
  // No filter is needed now, as the private text holds just the two implementations.
  for (int i = 0; i < model_->GetChildCount(); ++i)
    if (auto* proc = dynamic_cast<TProcData*>(model_->GetChild(i))) impls.push_back(proc);
  ASSERT_EQ(impls.size(), 2u);
  editor_->ChangeMembersVisibility(model_, impls, scPublic);
  // Each declaration is followed by an empty line; the implementations keep
  // the overload directive they took over.
  const std::string publicText =
      "unit U;\n"
      "\n"
      "interface\n"
      "\n"
      "procedure Alpha(A: Integer); overload;\n"
      "\n"
      "procedure Alpha(const S: string); overload;\n"
      "\n"
      "implementation\n"
      "\n"
      "procedure Alpha(A: Integer); overload;\n"
      "begin\n"
      "end;\n"
      "\n"
      "procedure Alpha(const S: string); overload;\n"
      "begin\n"
      "end;\n"
      "\n"
      "end.\n";
  EXPECT_EQ(Text(), publicText);
}

TEST_F(PascalRoutinesTest, PublicToPrivateToPublicGivesTheUnitBack) {
  Load(kUnit);
  editor_->ChangeMembersVisibility(model_, TEntityList{&Routine("Alpha", false)}, scPrivate);
  EXPECT_EQ(Text(),
            "unit U;\n"
            "\n"
            "interface\n"
            "\n"
            "implementation\n"
            "\n"
            "procedure Alpha(A: Integer);\n"
            "begin\n"
            "  A := A + 42;\n"
            "end;\n"
            "\n"
            "procedure Beta;\n"
            "begin\n"
            "end;\n"
            "\n"
            "end.\n");
  // The private text is parsed again so that the lookup finds Alpha as a lone implementation
  // without a declaration.
  Reload();
  editor_->ChangeMembersVisibility(model_, TEntityList{&Routine("Alpha", true)}, scPublic);
  // The declaration of Alpha was the last one in the interface section, set off by empty lines,
  // which is also where a new declaration is put. That is why the round trip restores the text
  // exactly.
  EXPECT_EQ(Text(), kUnit);
}

TEST_F(PascalRoutinesTest, ARoutineCalledAboveItsImplementationKeepsAForwardDeclaration) {
  // Beta calls Alpha above the body of Alpha, and Pascal needs a declaration before the use. Once
  // the interface declaration is gone, a forward declaration above Beta has to replace it.
  constexpr const char* kCalled =
      "unit U;\n"
      "\n"
      "interface\n"
      "\n"
      "procedure Alpha;\n"
      "\n"
      "implementation\n"
      "\n"
      "procedure Beta;\n"
      "begin\n"
      "  Alpha;\n"
      "end;\n"
      "\n"
      "procedure Alpha;\n"
      "begin\n"
      "end;\n"
      "\n"
      "end.\n";
  Load(kCalled);
  editor_->ChangeMembersVisibility(model_, TEntityList{&Routine("Alpha", false)}, scPrivate);
  EXPECT_EQ(Text(),
            "unit U;\n"
            "\n"
            "interface\n"
            "\n"
            "implementation\n"
            "\n"
            "procedure Alpha; forward;\n"
            "\n"
            "procedure Beta;\n"
            "begin\n"
            "  Alpha;\n"
            "end;\n"
            "\n"
            "procedure Alpha;\n"
            "begin\n"
            "end;\n"
            "\n"
            "end.\n");
  // Public again: the forward declaration gives way to the interface one.
  Reload();
  // The forward declaration is linked to the body, so asking for the implementation finds the body
  // and not the forward line.
  editor_->ChangeMembersVisibility(model_, TEntityList{&Routine("Alpha", true)}, scPublic);
  EXPECT_EQ(Text(), kCalled);
}

TEST_F(PascalRoutinesTest, AnInterfaceDeclarationNeverGoesIntoAConditionalBlock) {
  Load(
      "unit U;\n"
      "\n"
      "interface\n"
      "\n"
      "{$ifdef NEVER}\n"
      "procedure Alpha;\n"
      "{$endif}\n"
      "\n"
      "implementation\n"
      "\n"
      "procedure Beta;\n"
      "begin\n"
      "end;\n"
      "\n"
      "end.\n");
  // The last declaration of the interface section is inside the conditional block. Placed right
  // after it, the new one would exist only where NEVER is defined, so it goes behind the endif.
  editor_->ChangeMembersVisibility(model_, TEntityList{&Routine("Beta", true)}, scPublic);
  EXPECT_EQ(Text(),
            "unit U;\n"
            "\n"
            "interface\n"
            "\n"
            "{$ifdef NEVER}\n"
            "procedure Alpha;\n"
            "{$endif}\n"
            "\n"
            "procedure Beta;\n"
            "\n"
            "implementation\n"
            "\n"
            "procedure Beta;\n"
            "begin\n"
            "end;\n"
            "\n"
            "end.\n");
}

TEST_F(PascalRoutinesTest, ADeclarationWithoutImplementationMovesWholeAndForwardsGo) {
  Load(
      "unit U;\n"
      "\n"
      "interface\n"
      "\n"
      "function Ext: Integer; external 'lib';\n"
      "\n"
      "implementation\n"
      "\n"
      "procedure Beta; forward;\n"
      "\n"
      "procedure Gamma;\n"
      "begin\n"
      "  Beta;\n"
      "end;\n"
      "\n"
      "procedure Beta;\n"
      "begin\n"
      "end;\n"
      "\n"
      "end.\n");
  // An external routine has no body that could stand in for the removed declaration, so the
  // heading itself moves, directive included, behind the last routine of the implementation
  // section.
  editor_->ChangeMembersVisibility(model_, TEntityList{&Routine("Ext", false)}, scPrivate);
  EXPECT_EQ(Text(),
            "unit U;\n"
            "\n"
            "interface\n"
            "\n"
            "implementation\n"
            "\n"
            "procedure Beta; forward;\n"
            "\n"
            "procedure Gamma;\n"
            "begin\n"
            "  Beta;\n"
            "end;\n"
            "\n"
            "procedure Beta;\n"
            "begin\n"
            "end;\n"
            "\n"
            "function Ext: Integer; external 'lib';\n"
            "\n"
            "end.\n");
  Reload();
  TProcData* forward = nullptr;
  // Only the forward declaration of Beta has a link to an implementation; its body and Ext have
  // none, so the loop finds exactly one item.
  for (int i = 0; i < model_->GetChildCount(); ++i)
    if (auto* proc = dynamic_cast<TProcData*>(model_->GetChild(i)); proc != nullptr && proc->ImplRef() != nullptr)
      forward = proc;
  ASSERT_NE(forward, nullptr);
  // The forward line is itself the item being moved. It disappears from the implementation
  // section, and the interface gets the heading without the forward directive.
  editor_->ChangeMembersVisibility(model_, TEntityList{forward}, scPublic);
  EXPECT_EQ(Text(),
            "unit U;\n"
            "\n"
            "interface\n"
            "\n"
            "procedure Beta;\n"
            "\n"
            "implementation\n"
            "\n"
            "procedure Gamma;\n"
            "begin\n"
            "  Beta;\n"
            "end;\n"
            "\n"
            "procedure Beta;\n"
            "begin\n"
            "end;\n"
            "\n"
            "function Ext: Integer; external 'lib';\n"
            "\n"
            "end.\n");
}

TEST_F(PascalRoutinesTest, AClassOrNoItemIsNotTheRoutinesBusiness) {
  Load(kUnit);
  // With no module or class given, the call is refused with a message even though the list of
  // routines is empty.
  EXPECT_EQ(Message([&] { editor_->ChangeMembersVisibility(nullptr, TEntityList{}, scPublic); }),
            "This function is not implemented");
}

}  // namespace
}  // namespace qor
