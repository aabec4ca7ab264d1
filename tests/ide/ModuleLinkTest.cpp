// The module link over a module cache of the simulated IDE's buffers: the
// events of binding in their order, the cache's notices, the edit lock of an
// edit transaction with the re-parse at its end and the bookmark before its
// first change, a lock held by another owner, the editor and designer the
// link hands out, and the background link.
#include "editing/text/lines/IdentifierReplacement.h"
#include "ide/trackers/ModuleLink.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "codemodel/language/SourceLanguage.h"
#include "codemodel/model/items/ModuleItem.h"
#include "editing/core/ModuleEditor.h"
#include "editing/csharp/editor/CSharpModuleEditor.h"
#include "editing/pascal/editor/PascalModuleEditor.h"
#include "editing/pascal/editor/RavonEditor.h"
#include "foundation/core/MessageServer.h"
#include "host/core/EditView.h"
#include "ide/bridge/ToolsAPIUtils.h"
#include "ide/settings/RavonOptions.h"
#include "ide/views/TextDesigner.h"
#include "platform/rtl/system/Exceptions.h"
#include "tests/ide/BufferModuleCache.h"
#include "tests/ide/IdeHostFixture.h"

namespace qor::test {
namespace {

constexpr const char* kUnitA =
    "unit A;\n"
    "interface\n"
    "type\n"
    "  TFirst = class\n"
    "  end;\n"
    "implementation\n"
    "end.\n";

constexpr const char* kUnitB = "unit B;\ninterface\nimplementation\nend.\n";

// Its root class, TMainForm, is the name the designer test expects to get back from the IDE's
// designer.
constexpr const char* kForm =
    "object MainForm: TMainForm\r\n"
    "  Width = 400\r\n"
    "end\r\n";

// Builds the link over real buffers of the simulated host and records every event it fires as a
// line in log_. A test calls Start, acts, and compares TakeLog with the expected lines. The cache
// posts its notices, so a test that waits for them has to run loop_.ProcessMessages() before it
// looks at the log.
class ModuleLinkTest : public IdeHostFixture {
 protected:
  ModuleLinkTest() {
    // The options are shared by the whole program, so the slot a test may change is remembered
    // here and put back by the destructor.
    bookmark_ = RavonOptions().OriginalPositionBookmark;
    cache_ = std::make_unique<TBufferCache>();
  }
  ~ModuleLinkTest() override {
    // The link goes before the cache, whose entries it may still be bound to.
    link_.reset();
    cache_.reset();
    RavonOptions().OriginalPositionBookmark = bookmark_;
    FreeRavonOptions();
  }

  // Opens the files, then watches them and creates the link (logging its
  // events).
  void Start(std::initializer_list<std::pair<const char*, const char*>> files) {
    // Keeps the name Write returns under the short one, so tests can say "A.pas" where the link
    // needs the full name. A file that does not open gets an empty name, and Name throws for a
    // file that was not passed to Start.
    for (const auto& [name, text] : files) names_[name] = Open(name, text) ? Write(name, text) : String();
    cache_->Watch();
    link_ = std::make_unique<TDelphiModuleLink>();
    Listen(*link_);
  }
  void Listen(TQorModuleLink& link) {
    const auto note = [this](const char* what) {
      return [this, what](TQorModuleLink& sender) {
        // IsEditing is also true while the link changes modules. The suffix records whether an
        // event fired inside that phase or after it.
        log_.push_back(std::string(what) + (sender.IsEditing() ? " (switching)" : ""));
      };
    };
    link.OnModuleSwitching = note("switching");
    link.OnChange = note("change");
    link.OnModuleSwitched = note("switched");
    link.OnBeginEdit = note("begin edit");
    link.OnEditReset = note("edit reset");
    link.OnEndEdit = [this](TQorModuleLink& sender) {
      // Logs the module's state at the moment of the event, which proves that the re-parse was
      // over before the handler ran.
      log_.push_back(std::string("end edit, ") + ToUtf8(ModuleStateName(sender.BoundModule()->State())));
    };
    link.OnStateChanged = [this](TQorModuleLink& sender, TModuleState state) {
      log_.push_back("state " + ToUtf8(ModuleStateName(state)) + (sender.IsEditing() ? " (switching)" : ""));
    };
    link.OnFileShown = [this](TQorModuleLink&, const String& name) { log_.push_back("shown " + ToUtf8(name)); };
  }
  // Empties the log as it returns it, so each comparison covers only what happened since the
  // previous one.
  std::vector<std::string> TakeLog() { return std::exchange(log_, {}); }
  const String& Name(const char* file) { return names_.at(file); }
  std::shared_ptr<host::THostEditBuffer> Buffer(const char* file) {
    return std::dynamic_pointer_cast<host::THostEditBuffer>(ToolsAPIUtils().FindEditBuffer(Name(file)));
  }
  // Binds the file and brings its entry up to date.
  void BindParsed(const char* file) {
    link_->BindFile(Name(file));
    // An edit needs an up-to-date module, so this has to come before a transaction. The loop then
    // delivers the notices of the parse, and dropping the log keeps them out of the test's first
    // comparison.
    ASSERT_TRUE(link_->UpdateModule()) << file;
    loop_.ProcessMessages();
    TakeLog();
  }
  // Looks at the module's children and one level below them, enough for a class inside a section;
  // classes nested deeper are not listed.
  std::vector<std::string> TypeNames() const {
    std::vector<std::string> names;
    TModuleItem* model = link_->GetModuleItem();
    for (int i = 0; i < model->GetChildCount(); ++i) {
      TCodeItem* child = model->GetChild(i);
      if (child->Kind() == ckClass) names.push_back(ToUtf8(child->Name()));
      for (int j = 0; j < child->GetChildCount(); ++j) {
        if (child->GetChild(j)->Kind() == ckClass) names.push_back(ToUtf8(child->GetChild(j)->Name()));
      }
    }
    return names;
  }

  TCodeModelScope codeModel_;
  int bookmark_ = 0;
  std::unique_ptr<TBufferCache> cache_;
  std::unique_ptr<TDelphiModuleLink> link_;
  std::map<std::string, String> names_;
  std::vector<std::string> log_;
};

// ---- binding ------------------------------------------------------------------------------

TEST_F(ModuleLinkTest, BindingFiresItsEventsInOrderAndNothingForTheBoundModule) {
  Start({{"A.pas", kUnitA}, {"B.pas", kUnitB}});
  link_->BindFile(Name("A.pas"));
  // Three events fire while the link is switching, and "switched" comes once it is done. The state
  // is msStale because binding does not parse.
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{"switching (switching)", "change (switching)",
                                                 "state msStale (switching)", "switched"}));
  EXPECT_EQ(link_->GetFileName(), Name("A.pas"));
  const int idA = link_->GetModuleId();
  EXPECT_NE(idA, 0);
  EXPECT_EQ(cache_->GetList().IndexOf(link_->BoundModule()), 0);

  link_->BindFile(Name("B.pas"));  // the new entry moves to the front of the list
  EXPECT_EQ(cache_->GetList().IndexOf(link_->BoundModule()), 0);
  TakeLog();

  // Binding the module that is bound already, by id or by file name, fires nothing, so callers may
  // bind freely without causing a round of updates.
  link_->BindModule(link_->GetModuleId());
  link_->BindFile(Name("B.pas"));
  EXPECT_TRUE(TakeLog().empty());

  link_->BindModule(idA);
  EXPECT_EQ(link_->GetModuleId(), idA);
  TakeLog();
  // A file the cache does not take leaves the link unbound.
  link_->BindFile(u"/nowhere/readme.txt");
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{"switching (switching)", "change (switching)",
                                                 "state msNoSource (switching)", "switched"}));
  EXPECT_EQ(link_->GetModuleId(), 0);
  EXPECT_EQ(link_->GetFileName(), u"");
  // Without a module the link is not stale, and there is nothing to update either; callers have to
  // tell "unbound" apart by the module id 0.
  EXPECT_FALSE(link_->IsStale());
  EXPECT_FALSE(link_->UpdateModule());

  // An unbound link treats id 0, an empty name and Unbind alike as no change.
  link_->BindModule(0);
  link_->BindFile(u"");
  link_->Unbind();
  EXPECT_TRUE(TakeLog().empty());
  EXPECT_FALSE(link_->IsEditing());
}

TEST_F(ModuleLinkTest, TheCachesNoticesOfTheBoundModuleOnly) {
  Start({{"A.pas", kUnitA}, {"B.pas", kUnitB}});
  // Puts B.pas into the cache without binding it, so that its parse sends notices the link has to
  // ignore.
  const auto other = cache_->FindOrAddModule(Name("B.pas"));
  link_->BindFile(Name("A.pas"));
  loop_.ProcessMessages();
  TakeLog();
  cache_->ParseNow(*other);
  loop_.ProcessMessages();
  EXPECT_TRUE(TakeLog().empty());

  ASSERT_TRUE(link_->UpdateModule());
  loop_.ProcessMessages();
  // A finished parse brings a new model and a new state, hence both events. The state set by hand
  // further down leaves the model alone and fires only the second.
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{"change", "state msUpToDate"}));
  EXPECT_EQ(TypeNames(), std::vector<std::string>{"TFirst"});
  EXPECT_TRUE(link_->IsUpToDate());

  link_->BoundModule()->SetState(msStale);
  loop_.ProcessMessages();
  EXPECT_EQ(TakeLog(), std::vector<std::string>{"state msStale"});
  EXPECT_TRUE(link_->IsStale());
}

TEST_F(ModuleLinkTest, AClearedListUnbindsABoundLink) {
  Start({{"A.pas", kUnitA}});
  // Unbound: nothing happens.
  cache_->NotifyListChanged(true, 0);
  EXPECT_TRUE(TakeLog().empty());

  link_->BindFile(Name("A.pas"));
  const int id = link_->GetModuleId();
  TakeLog();
  // This notice names the bound module but does not report a cleared list, so the link stays
  // bound.
  cache_->NotifyListChanged(false, id);
  EXPECT_TRUE(TakeLog().empty());

  cache_->Clear();
  loop_.ProcessMessages();
  EXPECT_EQ(link_->GetModuleId(), 0);
  // A cleared list takes the link through the same sequence of events as binding to nothing.
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{"switching (switching)", "change (switching)",
                                                 "state msNoSource (switching)", "switched"}));
}

// The notice of a clear is posted: a link bound, before it arrives, to an
// entry added after the clear keeps that entry (the cache clears its list
// when it starts, and the first file opened may be bound at once).
TEST_F(ModuleLinkTest, AClearNoticeThatArrivesAfterTheBindKeepsTheEntryAddedSinceTheClear) {
  Start({{"A.pas", kUnitA}});
  cache_->Clear();
  link_->BindFile(Name("A.pas"));
  const int id = link_->GetModuleId();
  ASSERT_NE(id, 0);
  ASSERT_TRUE(link_->BoundModule()->InCache());
  TakeLog();
  loop_.ProcessMessages();
  EXPECT_EQ(link_->GetModuleId(), id);
  // Neither a switch nor an event fired during one may show up; plain change and state notices are
  // allowed.
  for (const std::string& line : TakeLog()) EXPECT_EQ(line.find("switch"), std::string::npos) << line;
  ASSERT_TRUE(link_->UpdateModule());
  EXPECT_EQ(TypeNames(), std::vector<std::string>{"TFirst"});
}

TEST_F(ModuleLinkTest, AnUnboundLinkKeepsTheLanguageOfItsLastModule) {
  Start({{"A.pas", kUnitA}, {"C.cs", "namespace N { class K { } }\n"}});
  // A link that was never bound starts out with Pascal. Exactly one of the two language editors is
  // real at a time; the other answers IsNull.
  EXPECT_EQ(link_->GetModuleEditor(), static_cast<TModuleEditor*>(&link_->PascalModuleEditor()));
  EXPECT_TRUE(link_->GetCSharpEditor().IsNull());
  EXPECT_FALSE(link_->GetPascalEditor().IsNull());

  link_->BindFile(Name("C.cs"));
  ASSERT_TRUE(link_->UpdateModule());
  // Unbinding keeps the C# model kind and editor, so code that asks an unbound link for its editor
  // gets the one of the last language.
  link_->Unbind();
  EXPECT_EQ(link_->GetModuleItem()->GetLanguageKind(), TSourceLanguageKind::lanCSharp);
  EXPECT_EQ(link_->GetModuleEditor(), static_cast<TModuleEditor*>(&link_->CSharpModuleEditor()));
  EXPECT_FALSE(link_->GetCSharpEditor().IsNull());
  EXPECT_TRUE(link_->GetPascalEditor().IsNull());

  link_->BindFile(Name("A.pas"));
  ASSERT_TRUE(link_->UpdateModule());
  link_->Unbind();
  EXPECT_EQ(link_->GetModuleItem()->GetLanguageKind(), TSourceLanguageKind::lanPascal);
  EXPECT_EQ(link_->GetModuleEditor(), static_cast<TModuleEditor*>(&link_->PascalModuleEditor()));
  // Both editors work on the link's current model.
  EXPECT_EQ(link_->PascalModuleEditor().GetModuleItem(), link_->GetModuleItem());
  EXPECT_EQ(link_->CSharpModuleEditor().GetModuleItem(), link_->GetModuleItem());
}

// ---- edit transactions ------------------------------------------------------------------

TEST_F(ModuleLinkTest, AnEditLocksTheEntryReparsesAtTheEndAndBookmarksTheCaretBeforeTheFirstChange) {
  Start({{"A.pas", kUnitA}});
  BindParsed("A.pas");
  const auto view = Buffer("A.pas")->TopView();
  view->SetCursorPos(TOTAEditPos{3, 4});  // row 4, column 3: "  T|First"
  TModuleInfo* info = link_->BoundModule();
  TEditSynchronizer& sync = *link_->Synchronizer();

  TStrings* lines = sync.BeginUpdate(false, false);
  // Taking the outermost level locks the cache entry in the link's name and fires the event. The
  // lock is counted, but inner levels leave the count at 1.
  EXPECT_EQ(TakeLog(), std::vector<std::string>{"begin edit"});
  EXPECT_TRUE(info->Locked());
  EXPECT_EQ(info->LockOwner(), link_.get());
  EXPECT_EQ(lines->Get(3), u"  TFirst = class");
  sync.BeginUpdate(false, false);  // an inner level does not lock again
  EXPECT_EQ(info->LockCount(), 1);

  TStringList added;
  added.Add(u"  TSecond = class");
  added.Add(u"  end;");
  sync.InsertLines(5, added);
  EXPECT_EQ(view->GetBookmarkPos(7), (TOTACharPos{2, 4}));
  // A background result is not swapped in while the link edits.
  EXPECT_FALSE(info->ApplyPendingResult());
  EXPECT_EQ(TypeNames(), std::vector<std::string>{"TFirst"});

  // Ends only the inner level: the entry stays locked and no event fires. The next call writes the
  // changes to the buffer, unlocks, parses again and then reports the end.
  sync.EndUpdate();
  EXPECT_TRUE(info->Locked());
  EXPECT_TRUE(TakeLog().empty());
  sync.EndUpdate();
  // The buffer got the transaction's changes, and the cache heard of them.
  EXPECT_GT(cache_->Invalidations, 0);
  EXPECT_FALSE(info->Locked());
  EXPECT_EQ(TakeLog(), std::vector<std::string>{"end edit, msUpToDate"});
  EXPECT_EQ(TypeNames(), (std::vector<std::string>{"TFirst", "TSecond"}));
  EXPECT_TRUE(sync.CanUndoLastEdit());
  // An EndUpdate without a transaction is not another end.
  sync.EndUpdate();
  EXPECT_TRUE(TakeLog().empty());
}

TEST_F(ModuleLinkTest, TheBookmarkSlotOutsideZeroToNineSetsNoBookmark) {
  struct Case {
    int slot;
    bool set;
  };
  // Each round uses a file of its own, U1.pas for slot 0 up to U11.pas for slot 10 and U0.pas for
  // slot -1, so bookmarks of earlier rounds cannot show up.
  for (const Case c : {Case{0, true}, Case{9, true}, Case{-1, false}, Case{10, false}}) {
    SCOPED_TRACE(c.slot);
    // Start creates a new link and watches again, so the old link and the old watch have to end
    // first.
    link_.reset();
    cache_->StopWatching();
    const std::string name = "U" + std::to_string(c.slot + 1) + ".pas";
    Start({{name.c_str(), kUnitA}});
    BindParsed(name.c_str());
    RavonOptions().OriginalPositionBookmark = c.slot;
    const auto view = Buffer(name.c_str())->TopView();
    view->SetCursorPos(TOTAEditPos{5, 2});
    TEditSynchronizer& sync = *link_->Synchronizer();
    sync.BeginUpdate(false, false);
    sync.InsertText(0, 0, u"{ x }");
    sync.EndUpdate();
    for (int slot = 0; slot <= 12; ++slot) {
      const bool expected = c.set && slot == c.slot;
      EXPECT_EQ(view->GetBookmarkPos(slot) == (TOTACharPos{4, 2}), expected) << slot;
    }
  }
}

TEST_F(ModuleLinkTest, AModuleLockedByAnotherOwnerEndsTheTransactionAndLeavesTheSynchronizerIdle) {
  Start({{"A.pas", kUnitA}});
  BindParsed("A.pas");
  TModuleInfo* info = link_->BoundModule();
  auto& sync = link_->LinkSynchronizer();
  const auto buffer = Buffer("A.pas");
  // A first command leaves its undo state.
  sync.BeginUpdate(false, false);
  sync.InsertText(6, 0, u"// one\n");
  sync.EndUpdate();
  ASSERT_TRUE(sync.CanUndoLastEdit());
  const std::string before = buffer->Text();
  TakeLog();

  // Only the address counts: it identifies a lock owner that is not the link.
  const int other = 0;
  info->Lock(&other);
  try {
    // The user has to learn why nothing happened, so this must be an exception with a message.
    // EAbort, which ends a command silently, is caught separately and counts as a failure.
    sync.BeginUpdate(false, false);
    ADD_FAILURE() << "no exception";
  } catch (const EAbort&) {
    ADD_FAILURE() << "the silent abort";
  } catch (const EQoToolsException& e) {
    EXPECT_EQ(e.Message(), Format(kModuleLockedByAnother, {String(u"A.pas")}));
  }
  // The failed start must leave nothing behind: no open level, no lines, and no undo state from
  // the earlier command. The other owner's lock is untouched.
  EXPECT_FALSE(sync.IsUpdating());
  EXPECT_EQ(sync.Lines()->Count(), 0);
  EXPECT_FALSE(sync.CanUndoLastEdit());
  EXPECT_EQ(info->LockOwner(), &other);
  EXPECT_EQ(info->LockCount(), 1);
  EXPECT_TRUE(TakeLog().empty());  // no begin, no end
  EXPECT_EQ(buffer->Text(), before);

  // Another process changes the buffer meanwhile; the next command starts
  // afresh on its lines.
  info->Unlock(&other);
  ToolsAPIUtils().SetEditorText(*buffer, FromUtf8("// head\n" + before));
  // The foreign change made the model out of date, and a stale module cannot be edited, so it is
  // parsed before the next transaction.
  ASSERT_TRUE(link_->UpdateModule());
  TStrings* lines = sync.BeginUpdate(false, false);
  // A depth of 1 shows that the failed attempt did not leave a level open. With one left over,
  // this transaction would never reach its outermost end.
  EXPECT_EQ(sync.Depth(), 1);
  EXPECT_EQ(lines->Get(0), u"// head");
  EXPECT_EQ(info->LockOwner(), link_.get());
  sync.InsertText(1, 0, u"// two\n");
  sync.EndUpdate();
  EXPECT_EQ(buffer->Text(), "// head\n// two\n" + before);
  EXPECT_FALSE(info->Locked());
  EXPECT_TRUE(sync.CanUndoLastEdit());
}

TEST_F(ModuleLinkTest, AFailingBeginEditHandlerReleasesTheLockItTook) {
  Start({{"A.pas", kUnitA}});
  BindParsed("A.pas");
  // The handler runs when the lock is already taken. Its exception reaches the caller, but the
  // lock has to be given back first, or the module would stay closed to every other owner.
  link_->OnBeginEdit = [](TQorModuleLink&) { throw Exception(u"handler failed"); };
  EXPECT_THROW(link_->Synchronizer()->BeginUpdate(false, false), Exception);
  EXPECT_FALSE(link_->BoundModule()->Locked());
  EXPECT_FALSE(link_->Synchronizer()->IsUpdating());
}

TEST_F(ModuleLinkTest, AResetInsideATransactionReleasesTheLockAndReparses) {
  Start({{"A.pas", kUnitA}});
  BindParsed("A.pas");
  TEditSynchronizer& sync = *link_->Synchronizer();
  sync.Reset();  // outside a transaction: nothing
  EXPECT_TRUE(TakeLog().empty());
  sync.BeginUpdate(false, false);
  sync.BeginUpdate(false, false);
  sync.InsertText(5, 0, u"  TThird = class end;\n");
  // Closes both open levels at once. The inserted class is in the model afterwards, so the change
  // is kept and parsed, but the log shows "edit reset" in place of an end. The two EndUpdate calls
  // that follow find no transaction and do nothing.
  sync.Reset();
  EXPECT_FALSE(link_->BoundModule()->Locked());
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{"begin edit", "edit reset"}));
  EXPECT_EQ(TypeNames(), (std::vector<std::string>{"TFirst", "TThird"}));
  sync.EndUpdate();
  sync.EndUpdate();
  EXPECT_TRUE(TakeLog().empty());
}

TEST_F(ModuleLinkTest, AStaleModuleCannotBeEditedAndBindFileWaitsForTheTransaction) {
  Start({{"A.pas", kUnitA}, {"B.pas", kUnitB}});
  link_->BindFile(Name("A.pas"));  // not parsed yet
  TEditSynchronizer& sync = *link_->Synchronizer();
  // A module that is bound but not yet parsed refuses the edit with the silent abort, because
  // positions from an outdated model would hit the wrong lines.
  EXPECT_THROW(sync.BeginUpdate(false, false), EAbort);
  EXPECT_FALSE(sync.IsUpdating());

  ASSERT_TRUE(link_->UpdateModule());
  sync.BeginUpdate(true, false);
  const int id = link_->GetModuleId();
  // While a transaction is open the binding has to stay, as the lock and the lines belong to the
  // bound module. The request has no effect here, and the test asks again after the end.
  link_->BindFile(Name("B.pas"));
  EXPECT_EQ(link_->GetModuleId(), id);
  sync.EndUpdate();
  link_->BindFile(Name("B.pas"));
  EXPECT_NE(link_->GetModuleId(), id);
}

TEST_F(ModuleLinkTest, AnEditThroughTheModuleEditorClearsItsEditResult) {
  Start({{"A.pas", kUnitA}});
  BindParsed("A.pas");
  TModuleEditor& editor = *link_->GetModuleEditor();
  // A focus line left over from an earlier command. Opening the transaction resets it to -1, so a
  // result never carries over into the next edit.
  editor.EditResult().SetFocusLine(3);
  {
    TEditTransaction transaction(editor);
    EXPECT_EQ(editor.EditResult().FocusLine(), -1);
    editor.Lines()->Count();
  }
  EXPECT_FALSE(link_->BoundModule()->Locked());
}

TEST_F(ModuleLinkTest, AModuleWideReplacementIsOneUndoStepAndTheCaretStaysInItsLine) {
  const std::string unit =
      "unit A;\ninterface\ntype\n  TFirst = class\n    Count: Integer;\n    function Next(Count: Integer): Integer;\n"
      "  end;\nimplementation\nfunction TFirst.Next(Count: Integer): Integer;\nbegin\n  Result := Count + 1; "
      "// Count\nend;\nend.\n";
  Start({{"A.pas", unit.c_str()}});
  BindParsed("A.pas");
  const auto buffer = Buffer("A.pas");
  const auto view = buffer->TopView();
  // Columns stay comparable because "Count" and "Total" both have five letters: the replacement in
  // front of the caret does not shift it.
  view->SetCursorPos(TOTAEditPos{25, 11});  // behind "Count + 1"
  TModuleEditor& editor = *link_->GetModuleEditor();
  const int steps = buffer->UndoCount();
  int last = 0;
  {
    TEditTransaction transaction(editor);
    // The lines are available within a transaction, so the last index is read in one of its own.
    // It changes nothing and must not add an undo step, which the count taken before it checks
    // below.
    last = editor.Lines()->Count() - 1;
  }
  // The new name comes before the old one. Four identifiers change: the field, the parameter in
  // both headers and the use in the body.
  ASSERT_TRUE(ReplaceIdentifierInLines(editor, 0, last, false, u"Total", u"Count"));
  // Identifiers only: the comment keeps its word.
  EXPECT_EQ(
      buffer->Text(),
      "unit A;\ninterface\ntype\n  TFirst = class\n    Total: Integer;\n    function Next(Total: Integer): Integer;\n"
      "  end;\nimplementation\nfunction TFirst.Next(Total: Integer): Integer;\nbegin\n  Result := Total + 1; "
      "// Count\nend;\nend.\n");
  EXPECT_EQ(buffer->UndoCount(), steps + 1);
  EXPECT_EQ(view->GetCursorPos(), (TOTAEditPos{25, 11}));
  EXPECT_EQ(TypeNames(), std::vector<std::string>{"TFirst"});
  // One step back gives the text before the whole operation.
  ASSERT_TRUE(buffer->Undo());
  EXPECT_EQ(buffer->Text(), unit);
}

// ---- the views --------------------------------------------------------------------------

TEST_F(ModuleLinkTest, OpeningAFileReportsItOnlyWhenItIsShown) {
  Start({{"A.pas", kUnitA}});
  // Written but not opened, so that the link's own OpenFile is what shows it.
  Write("B.pas", kUnitB);
  const String b = host_->Files().Resolve(u"B.pas");
  EXPECT_TRUE(link_->EditorInterface()->OpenFile(b));
  EXPECT_EQ(TakeLog(), std::vector<std::string>{"shown " + ToUtf8(b)});
  EXPECT_FALSE(link_->EditorInterface()->OpenFile(host_->Files().Resolve(u"Missing.pas")));
  EXPECT_TRUE(TakeLog().empty());
}

TEST_F(ModuleLinkTest, TheDesignerIsTheIDEsWhileItIsActiveAndChosenAgainAfterEveryChange) {
  // The form file has to exist before Start opens the unit beside it. A.pas has none, and binding
  // it must bring the text designer back.
  Write("Main.dfm", kForm);
  Start({{"Main.pas", "unit Main;\ninterface\nimplementation\nend.\n"}, {"A.pas", kUnitA}});
  TDualDesignerInterface& dual = link_->DualDesigner();
  link_->BindFile(Name("Main.pas"));
  EXPECT_EQ(&dual.Current(), static_cast<TDesignerInterface*>(&dual.IDEDesigner()));
  EXPECT_TRUE(dual.IsActive());
  String root;
  dual.GetRootClassName(root);
  EXPECT_EQ(root, u"TMainForm");

  link_->BindFile(Name("A.pas"));
  EXPECT_EQ(&dual.Current(), static_cast<TDesignerInterface*>(&dual.TextDesigner()));
  EXPECT_FALSE(dual.IsActive());
}

TEST_F(ModuleLinkTest, TheEditBufferIsTheBoundFilesOrTheTopOne) {
  Start({{"A.pas", kUnitA}, {"B.pas", kUnitB}});
  // An unbound link falls back to the IDE's top buffer; once bound, its own file's buffer counts,
  // and the editor interface takes its view from there.
  EXPECT_EQ(link_->GetEditBuffer(), ToolsAPIUtils().GetTopEditBuffer());
  link_->BindFile(Name("A.pas"));
  ASSERT_TRUE(link_->GetEditBuffer());
  EXPECT_EQ(link_->GetEditBuffer()->GetFileName(), Name("A.pas"));
  EXPECT_EQ(link_->LinkEditorInterface().GetEditView(), link_->GetEditBuffer()->GetTopView());
}

TEST_F(ModuleLinkTest, TheUnfoldModesComeFromTheIntegrationOptions) {
  class TOptions : public TIDEIntegrationOptions {
   public:
    int mode = 0;
    int GetUnElideMode() const override { return mode; }
  };
  Start({{"A.pas", kUnitA}});
  TModLinkEditorInterface& editor = link_->LinkEditorInterface();
  // No options object is installed yet, and both questions answer false.
  EXPECT_FALSE(editor.UnElideAtCursor());
  EXPECT_FALSE(editor.UnElideModule());
  auto options = std::make_unique<TOptions>();
  // Ownership moves to the global on the next line. The reference stays valid until the reset at
  // the end and lets the loop change the mode in place.
  TOptions& held = *options;
  IDEIntegrationOptions() = std::move(options);
  for (const int mode : {0, 1, 2}) {
    held.mode = mode;
    // Mode 1 unfolds the whole module, mode 2 only at the cursor, and mode 0 neither, so the two
    // are never both true.
    EXPECT_EQ(editor.UnElideModule(), mode == 1);
    EXPECT_EQ(editor.UnElideAtCursor(), mode == 2);
  }
  // The global would otherwise keep an object of this test's local class for the tests that
  // follow.
  IDEIntegrationOptions().reset();
}

// ---- the background link ----------------------------------------------------------------

TEST_F(ModuleLinkTest, ABackgroundLinkServesOneFileWithoutUndoOrNamesTheFileItCannotRead) {
  Start({{"A.pas", kUnitA}});
  {
    TDelphiBackGroundModuleLink background(Name("A.pas"));
    EXPECT_EQ(background.GetFileName(), Name("A.pas"));
    EXPECT_TRUE(background.IsUpToDate());
    EXPECT_FALSE(background.LinkSynchronizer().UndoRecording);
    background.Synchronizer()->BeginUpdate(false, false);
    background.Synchronizer()->InsertText(0, 0, u"{ b }");
    background.Synchronizer()->EndUpdate();
    EXPECT_FALSE(background.Synchronizer()->CanUndoLastEdit());
  }
  EXPECT_TRUE(link_->LinkSynchronizer().UndoRecording);
  try {
    TDelphiBackGroundModuleLink unreadable(u"/nowhere/readme.txt");
    ADD_FAILURE() << "no exception";
  } catch (const EQoToolsException& e) {
    EXPECT_EQ(e.Message(), u"Cannot read or parse the module /nowhere/readme.txt");
  }
}

}  // namespace
}  // namespace qor::test
