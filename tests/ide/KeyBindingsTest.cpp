// The key bindings over the simulated IDE's action list and keyboard: the
// registry layout and its older keys, defaults for new commands, the update
// bracket, disabling, the key procedure's focus rule, the double click and
// the observers.
#include <gtest/gtest.h>

#include <filesystem>

#include "host/core/Host.h"
#include "host/shell/Shell.h"
#include "ide/addin/Expert.h"
#include "ide/bridge/IdeQueries.h"
#include "ide/commands/KeyBindings.h"
#include "platform/os/MainLoop.h"
#include "platform/os/Registry.h"
#include "platform/ui/controls/Forms.h"
#include "tests/support/TestSupport.h"

namespace qor::test {
namespace {

using host::THost;
using host::THostShell;

constexpr const Char* kKey = u"\\Software\\Orvel Software\\Qor\\13.0\\KeyBindingsEx\\BDS 19";
constexpr const Char* kOldKey = u"\\Software\\Orvel Software\\Qor\\13.0\\KeyBindings\\BDS 19";
constexpr const Char* kIndependentKey = u"\\Software\\Orvel Software\\Qor\\13.0\\KeyBindingsEx";
// A shortcut is the key's character code plus modifier bits: 0x2000 Shift, 0x4000 Ctrl, 0x8000
// Alt. Ctrl+Alt+M is 16384 + 32768 + 77 = 49229, the number the stored form carries after its "#".
constexpr TShortCut kCtrlAltM = 49229;
constexpr TShortCut kCtrlSlash = 0x4000 + '/';
constexpr TShortCut kCtrlEquals = 0x4000 + '=';
constexpr TShortCut kShiftCtrlE = 0x2000 + 0x4000 + 'E';

// Sets up a simulated IDE with four actions, but leaves the bindings alone. KeyBindings() reads
// the registry when it is first called after a start or after FreeKeyBindings, so a test writes
// its stored values before that call and simulates a restart by freeing and calling again.
// Commands that run leave their action's name in runs_.
class KeyBindingsTest : public ::testing::Test {
 protected:
  KeyBindingsTest() {
    host_ = THost::Create(dir_.PathU());
    shell_.emplace(host_);
    BorlandIDEServices() = host_->Services();
    // The bindings ask this query before they run a command, so a test moves the focus in or out
    // of the code editor by setting focused_. The lambda holds this, which is why the destructor
    // resets the queries.
    IdeQueries().EditorControlFocused = [this] { return focused_; };
    first_ = AddAction(u"QorFirstAction", u"Qor", u"&First");
    // The category differs in case from the other two on purpose: this action still has to count
    // as a command, while the "Edit" one after it must not.
    second_ = AddAction(u"QorSecondAction", u"qor", u"&Second");
    AddAction(u"OtherAction", u"Edit", u"Other");
    third_ = AddAction(u"SyncRavonExplorerAction", u"Qor", u"Sync");
  }
  ~KeyBindingsTest() override {
    // The bindings go first, while the host's services and the action list they are registered
    // with still exist.
    FreeKeyBindings();
    ResetIdeQueries();
    BorlandIDEServices().reset();
    host_->Shutdown();
    shell_.reset();
    FlushRegistryCache();
  }

  TAction* AddAction(const Char* name, const Char* category, const Char* caption) {
    auto* action = new TAction(nullptr);
    action->SetName(name);
    action->SetCategory(category);
    action->SetCaption(caption);
    // The lambda keeps the bare pointer, not a copy of the text, so name has to be a literal or
    // something else that outlives the action.
    action->OnExecute = [this, name](TObject*) { runs_.push_back(name); };
    action->SetActionList(&shell_->Actions());
    return action;
  }

  static void Write(const String& key, const String& name, const String& value) {
    TRegistry reg;
    // A failed ASSERT leaves only this helper; the calling test runs on without the value it
    // wanted to store.
    ASSERT_TRUE(reg.OpenKey(key, true));
    reg.WriteString(name, value);
  }
  static void WriteInt(const String& key, const String& name, int value) {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(key, true));
    reg.WriteInteger(name, value);
  }
  static String Read(const String& key, const String& name) {
    FlushRegistryCache();
    TRegistry reg(TRootKey::CurrentUser, true);
    if (!reg.OpenKeyReadOnly(key) || !reg.ValueExists(name)) return u"<none>";
    if (reg.GetDataType(name) == TRegDataType::rdInteger) return IntToStr(reg.ReadInteger(name));
    return reg.ReadString(name);
  }
  std::string RegistryBytes() const {
    FlushRegistryCache();
    return ReadBytes(ToUtf8(RegistryRootFile(TRootKey::CurrentUser)));
  }
  // Presses the key in the code editor of an open file.
  bool Press(TShortCut key) {
    // The first press of a test opens the file; later ones reuse the buffer. The result is true
    // when a command handled the key and false when the key went on to the IDE, where KeysPassedOn
    // lists it.
    if (!host_->TopBuffer()) {
      WriteBytes(dir_.File("Unit1.pas"), "unit Unit1;\n");
      EXPECT_TRUE(host_->OpenFile(u"Unit1.pas"));
      host_->SetEditorFocusQuery(nullptr);
    }
    return host_->PressKey(key);
  }

  HomeScope home_;
  TempDir dir_;
  ManualClock clock_;
  // The loop is given the clock's address, so clock_ has to stay declared before it.
  TMainLoop loop_{&clock_};
  TApplication application_;
  std::shared_ptr<THost> host_;
  std::optional<THostShell> shell_;
  TAction* first_ = nullptr;
  TAction* second_ = nullptr;
  TAction* third_ = nullptr;
  bool focused_ = true;
  std::vector<String> runs_;
};

TEST_F(KeyBindingsTest, TheCommandsAreTheActionsOfTheCategoryQorInTheListsOrder) {
  TQorKeyBindings& bindings = KeyBindings();
  ASSERT_EQ(bindings.GetCount(), 3);
  EXPECT_EQ(bindings.GetActionName(0), u"QorFirstAction");
  EXPECT_EQ(bindings.GetActionName(1), u"QorSecondAction");
  // OtherAction stands third in the action list but takes no index, so the fourth action is
  // command 2. Index 3 is then past the end and gives an empty name instead of failing.
  EXPECT_EQ(bindings.GetActionName(2), u"SyncRavonExplorerAction");
  EXPECT_EQ(bindings.GetActionName(3), u"");
  EXPECT_EQ(bindings.GetAction(1), second_);
  EXPECT_EQ(bindings.GetAction(-1), nullptr);
  EXPECT_EQ(bindings.GetEntry(0)->GetCaption(), u"&First");
  int index = -1;
  // Names are matched without regard to case, and the index is the command's own, not its place in
  // the action list.
  ASSERT_TRUE(bindings.IndexOfAction(u"QORSECONDACTION", index));
  EXPECT_EQ(index, 1);
  EXPECT_FALSE(bindings.IndexOfAction(u"OtherAction", index));
  // With nothing stored, the double click already has an action.
  EXPECT_EQ(bindings.DblClickAction(), u"SyncRavonExplorerAction");
}

TEST_F(KeyBindingsTest, AFirstStartGivesNewCommandsTheirDefaultsAndListsThoseWithout) {
  TQorKeyBindings& bindings = KeyBindings();
  EXPECT_TRUE(bindings.HasUnstoredEntries());
  // Setting a default only records it. The shortcut changes in ApplyDefaultsToNewCommands, and
  // only for entries that had no stored value.
  bindings.SetDefaultShortCut(u"QorFirstAction", kShiftCtrlE);
  bindings.SetDefaultShortCut(u"qorfirstaction", kCtrlAltM);  // the later one holds
  bindings.SetDefaultShortCut(u"OtherAction", kCtrlSlash);    // no entry: ignored
  bindings.MarkGlobal(u"SyncRavonExplorerAction");
  EXPECT_TRUE(bindings.IsGlobal(u"syncravonexploreraction"));
  EXPECT_FALSE(bindings.IsGlobal(u"QorFirstAction"));
  EXPECT_FALSE(bindings.IsGlobal(u"OtherAction"));
  std::vector<int> assigned;
  std::vector<int> without;
  // The lists receive command indexes: 0 got a default, while 1 and 2 are new but have none. Being
  // marked global does not give command 2 a shortcut.
  bindings.ApplyDefaultsToNewCommands(&assigned, &without);
  EXPECT_EQ(assigned, std::vector<int>{0});
  EXPECT_EQ(without, (std::vector<int>{1, 2}));
  EXPECT_EQ(bindings.GetShortCut(0), kCtrlAltM);
  EXPECT_EQ(first_->ShortCut(), kCtrlAltM);
  EXPECT_EQ(bindings.GetEntry(0)->GetShortCutText(), u"Ctrl+Alt+M");
  // Freeing saves the bindings, so the registry can be checked right after it.
  FreeKeyBindings();
  EXPECT_EQ(Read(kKey, u"QorFirstAction"), u"#49229;Ctrl+Alt+M");
  // A command without a shortcut is written as an empty value rather than left out. That way the
  // next start does not take it for a new command.
  EXPECT_EQ(Read(kKey, u"QorSecondAction"), u"");
  EXPECT_EQ(Read(kKey, u"Enabled"), u"1");
  EXPECT_EQ(Read(kKey, u"DblClickAction"), u"SyncRavonExplorerAction");
  EXPECT_EQ(Read(kKey, u"OtherAction"), u"<none>");
}

TEST_F(KeyBindingsTest, AStoredEmptyValueSurvivesARestartDespiteADefault) {
  // An empty value means the command was stored without a shortcut. It has to block the default,
  // or a shortcut the user removed would come back at the next start.
  Write(kKey, u"QorFirstAction", u"");
  TQorKeyBindings& bindings = KeyBindings();
  EXPECT_FALSE(bindings.GetEntry(0)->NoStoredValue());
  EXPECT_TRUE(bindings.GetEntry(1)->NoStoredValue());
  bindings.SetDefaultShortCut(u"QorFirstAction", kCtrlAltM);
  bindings.SetDefaultShortCut(u"QorSecondAction", kShiftCtrlE);
  bindings.ApplyDefaultsToNewCommands(nullptr, nullptr);
  EXPECT_EQ(bindings.GetShortCut(0), 0);
  EXPECT_EQ(bindings.GetShortCut(1), kShiftCtrlE);
  FreeKeyBindings();
  EXPECT_EQ(Read(kKey, u"QorFirstAction"), u"");
}

TEST_F(KeyBindingsTest, SlashAndEqualsSurviveSavingAndLoadingAndShowTheCharacter) {
  KeyBindings().SetShortCut(0, kCtrlSlash);
  KeyBindings().SetShortCut(1, kCtrlEquals);
  FreeKeyBindings();
  // The stored form is "#", the number, ";" and the readable text. Here 0x4000 + '/' is 16384 + 47
  // = 16431, and '=' gives 16384 + 61 = 16445.
  EXPECT_EQ(Read(kKey, u"QorFirstAction"), u"#16431;Ctrl+/");
  EXPECT_EQ(Read(kKey, u"QorSecondAction"), u"#16445;Ctrl+=");
  TQorKeyBindings& bindings = KeyBindings();
  EXPECT_EQ(bindings.GetShortCut(0), kCtrlSlash);
  EXPECT_EQ(bindings.GetShortCut(1), kCtrlEquals);
  EXPECT_EQ(bindings.GetEntry(0)->GetShortCutText(), u"Ctrl+/");
  EXPECT_EQ(bindings.GetEntry(1)->GetShortCutText(), u"Ctrl+=");
}

TEST_F(KeyBindingsTest, AnOlderValueIsReadByNameAndRewrittenInTheNumberFormUnderTheNewKey) {
  // Older values hold only the text, with the modifiers in another order than the one written
  // today. Ctrl+Shift+E is read as 8192 + 16384 + 69 = 24645 and saved as "Shift+Ctrl+E"; the old
  // key keeps its value.
  Write(kOldKey, u"QorFirstAction", u"Ctrl+Shift+E");
  Write(kOldKey, u"DblClickAction", u"QorSecondAction");
  EXPECT_EQ(KeyBindings().GetShortCut(0), kShiftCtrlE);
  EXPECT_EQ(KeyBindings().DblClickAction(), u"QorSecondAction");
  FreeKeyBindings();
  EXPECT_EQ(Read(kKey, u"QorFirstAction"), u"#24645;Shift+Ctrl+E");
  EXPECT_EQ(Read(kOldKey, u"QorFirstAction"), u"Ctrl+Shift+E");
}

TEST_F(KeyBindingsTest, WithOnlyTheIndependentKeyTheEnabledFlagComesFromEnabled7) {
  // The two flags contradict each other so that the result shows which one was read.
  WriteInt(kIndependentKey, u"Enabled", 1);
  WriteInt(kIndependentKey, u"Enabled7", 0);
  Write(kIndependentKey, u"QorFirstAction", u"#49229;Ctrl+Alt+M");
  TQorKeyBindings& bindings = KeyBindings();
  EXPECT_FALSE(bindings.Enabled());
  // The entry keeps the stored shortcut while GetShortCut answers with the one in effect, which is
  // 0 as long as the bindings are disabled.
  EXPECT_EQ(bindings.GetEntry(0)->ShortCut(), kCtrlAltM);
  EXPECT_EQ(bindings.GetShortCut(0), 0);
  EXPECT_EQ(host_->Keyboard().Count(), 0);
}

TEST_F(KeyBindingsTest, AStoredNumberBeyond16BitsGivesNoShortcut) {
  // 115341 is above 65535. Cut down to 16 bits it would be 49805, an unrelated shortcut, so the
  // number has to be refused as a whole. The entry still counts as stored and is not open to a
  // default.
  Write(kKey, u"QorFirstAction", u"#115341;Ctrl+Alt+M");
  EXPECT_EQ(KeyBindings().GetEntry(0)->ShortCut(), 0);
  EXPECT_FALSE(KeyBindings().GetEntry(0)->NoStoredValue());
}

TEST_F(KeyBindingsTest, DisablingSavingReloadingAndEnablingKeepsEveryShortcut) {
  KeyBindings().SetShortCut(0, kCtrlAltM);
  KeyBindings().SetShortCut(1, kCtrlSlash);
  KeyBindings().SetEnabled(false);
  EXPECT_EQ(KeyBindings().GetShortCut(0), 0);
  EXPECT_EQ(KeyBindings().BindingIndex(), -1);
  EXPECT_EQ(host_->Keyboard().Count(), 0);
  // Saving while disabled must write each entry's own shortcut and not the 0 that GetShortCut
  // reports. Otherwise switching the bindings off and restarting would erase them all.
  ASSERT_TRUE(KeyBindings().Save());
  FreeKeyBindings();
  EXPECT_EQ(Read(kKey, u"QorFirstAction"), u"#49229;Ctrl+Alt+M");
  EXPECT_EQ(Read(kKey, u"Enabled"), u"0");

  TQorKeyBindings& bindings = KeyBindings();
  EXPECT_FALSE(bindings.Enabled());
  EXPECT_EQ(host_->Keyboard().Count(), 0);
  bindings.SetEnabled(true);
  EXPECT_EQ(bindings.GetShortCut(0), kCtrlAltM);
  EXPECT_EQ(bindings.GetShortCut(1), kCtrlSlash);
  EXPECT_EQ(host_->Keyboard().Count(), 1);
  EXPECT_TRUE(Press(kCtrlAltM));
  EXPECT_EQ(runs_, std::vector<String>{u"QorFirstAction"});
}

TEST_F(KeyBindingsTest, TenChangesInOneUpdateReRegisterTheBindingOnce) {
  int notices = 0;
  TQorKeyBindingsObserver observer([&] { ++notices; });
  TQorKeyBindings& bindings = KeyBindings();
  // Enabled bindings are registered from the start, so there is a valid index to count from. While
  // disabled it is -1.
  const int before = bindings.BindingIndex();
  ASSERT_GE(before, 0);
  bindings.BeginUpdate();
  bindings.BeginUpdate();
  // The ten values alternate between commands 0 and 1 and all differ, so each call is a real
  // change, yet the bracket turns them into one registration and one notice.
  for (int i = 0; i < 10; ++i) bindings.SetShortCut(i % 2, static_cast<TShortCut>(0x4000 + 'A' + i));
  bindings.EndUpdate();
  EXPECT_EQ(notices, 0);  // only the outermost end announces
  bindings.EndUpdate();
  EXPECT_EQ(notices, 1);
  // Indexes are never reused: one new registration is the next index.
  EXPECT_EQ(bindings.BindingIndex(), before + 1);
  EXPECT_EQ(host_->Keyboard().Count(), 1);
  // Without the bracket every change is announced.
  for (int i = 0; i < 10; ++i) bindings.SetShortCut(0, static_cast<TShortCut>(0x8000 + 'A' + i));
  // One notice from the bracket plus ten single changes makes 11, and the binding index moves on
  // by the same number.
  EXPECT_EQ(notices, 11);
  EXPECT_EQ(bindings.BindingIndex(), before + 11);
  // A value that does not change is no change.
  bindings.SetShortCut(0, bindings.GetShortCut(0));
  bindings.SetEnabled(true);
  bindings.SetDblClickAction(bindings.DblClickAction());
  EXPECT_EQ(notices, 11);
}

TEST_F(KeyBindingsTest, AKeyRunsItsCommandOnlyWhileTheCodeEditorHasTheFocus) {
  KeyBindings().SetShortCut(0, kCtrlAltM);
  EXPECT_TRUE(Press(kCtrlAltM));
  EXPECT_EQ(runs_, std::vector<String>{u"QorFirstAction"});
  focused_ = false;
  // The shortcut stays registered without the focus; the key procedure declines it, and so the key
  // reaches the IDE.
  EXPECT_FALSE(Press(kCtrlAltM));
  EXPECT_EQ(runs_.size(), 1u);
  EXPECT_EQ(host_->KeysPassedOn(), std::vector<TShortCut>{kCtrlAltM});
}

TEST_F(KeyBindingsTest, TheSameShortcutOnTwoCommandsBindsBoth) {
  KeyBindings().SetShortCut(0, kCtrlAltM);
  KeyBindings().SetShortCut(1, kCtrlAltM);
  EXPECT_EQ(host_->Keyboard().Find({kCtrlAltM}).size(), 2u);
  // The first that runs handles the key.
  EXPECT_TRUE(Press(kCtrlAltM));
  EXPECT_EQ(runs_.size(), 1u);
}

TEST_F(KeyBindingsTest, ACommandWithoutItsActionLeavesTheKeyToTheIde) {
  KeyBindings().SetShortCut(0, kCtrlAltM);
  // The entry outlives its action and must not call the freed object. From here on first_ is
  // dangling and may not be used.
  delete first_;
  EXPECT_FALSE(Press(kCtrlAltM));
  EXPECT_TRUE(runs_.empty());
  EXPECT_EQ(host_->KeysPassedOn(), std::vector<TShortCut>{kCtrlAltM});
}

TEST_F(KeyBindingsTest, WhatACommandThrowsGoesToTheExceptionHandlerAndTheKeyIsHandled) {
  first_->OnExecute = [](TObject*) { throw Exception(u"the command failed"); };
  KeyBindings().SetShortCut(0, kCtrlAltM);
  // The key counts as handled although the command failed. Passing it on would let the IDE act on
  // the same key press as well.
  EXPECT_TRUE(Press(kCtrlAltM));
  ASSERT_EQ(application_.HandledExceptions().size(), 1u);
  EXPECT_EQ(application_.HandledExceptions()[0], u"the command failed");
  EXPECT_TRUE(host_->KeysPassedOn().empty());
}

TEST_F(KeyBindingsTest, TheDoubleClickActionRunsItsEntryWhileTheEditorHasTheFocus) {
  EXPECT_TRUE(KeyBindings().ExecuteDblClickAction());
  EXPECT_EQ(runs_, std::vector<String>{u"SyncRavonExplorerAction"});
  focused_ = false;
  EXPECT_FALSE(KeyBindings().ExecuteDblClickAction());
  focused_ = true;
  // An empty name and a name without an entry both make the double click do nothing and return
  // false, so runs_ still holds only the first run.
  KeyBindings().SetDblClickAction(u"");
  EXPECT_FALSE(KeyBindings().ExecuteDblClickAction());
  KeyBindings().SetDblClickAction(u"NoSuchAction");
  EXPECT_FALSE(KeyBindings().ExecuteDblClickAction());
  EXPECT_EQ(runs_.size(), 1u);
}

TEST_F(KeyBindingsTest, AFailedLoadIsReportedAndNeverSaves) {
  // An integer where text is expected makes reading this one value fail. The load goes on with the
  // rest but marks itself failed, and from then on neither Save nor FreeKeyBindings writes, so a
  // partial state cannot replace what is stored.
  WriteInt(kKey, u"QorFirstAction", 5);  // no string
  Write(kKey, u"QorSecondAction", u"#49229;Ctrl+Alt+M");
  const std::string before = RegistryBytes();
  std::vector<std::string> reports;
  TQorKeyBindings& bindings = KeyBindings([&](const std::exception& e) { reports.push_back(e.what()); });
  EXPECT_TRUE(bindings.LoadFailed());
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_NE(reports[0].find("QorFirstAction"), std::string::npos) << reports[0];
  // The readable value is loaded, the other keeps its shortcut.
  EXPECT_EQ(bindings.GetShortCut(1), kCtrlAltM);
  bindings.SetShortCut(0, kCtrlSlash);
  EXPECT_FALSE(bindings.Save());
  FreeKeyBindings();
  EXPECT_EQ(RegistryBytes(), before);
}

TEST_F(KeyBindingsTest, AValueThatNamesNoShortcutIsReportedAndKeptAsStored) {
  // In turn: no digits after "#", a number above 16 bits, a negative number, a text naming no key,
  // and "#" alone. The second and third carry a valid text after the ";", which must not be used
  // as a way out.
  const Char* const texts[] = {u"#abc;Ctrl+Wat", u"#115341;Ctrl+Alt+M", u"#-1;Ctrl+Alt+M", u"Ctrl+Wat", u"#"};
  for (const Char* text : texts) {
    SCOPED_TRACE(ToUtf8(text));
    Write(kKey, u"QorFirstAction", text);
    Write(kKey, u"QorSecondAction", u"#49229;Ctrl+Alt+M");
    const std::string before = RegistryBytes();
    std::vector<String> reports;
    TQorKeyBindings& bindings = KeyBindings([&](const std::exception& e) { reports.push_back(FromUtf8(e.what())); });
    EXPECT_TRUE(bindings.LoadFailed());
    // One report per unreadable value, quoting the value's name and its stored text; the good
    // value of the second command adds none.
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_NE(reports[0].find(u"QorFirstAction"), String::npos) << ToUtf8(reports[0]);
    EXPECT_NE(reports[0].find(u"\"" + String(text) + u"\""), String::npos) << ToUtf8(reports[0]);
    EXPECT_EQ(bindings.GetShortCut(1), kCtrlAltM);
    FreeKeyBindings();
    // Nothing of the bindings was written: the value stays as stored.
    EXPECT_EQ(RegistryBytes(), before);
    EXPECT_EQ(Read(kKey, u"QorFirstAction"), text);
  }
}

TEST_F(KeyBindingsTest, AStoreThatCannotBeReadGivesEveryCommandItsDefaultAndIsNotWritten) {
  const std::string file = ToUtf8(RegistryRootFile(TRootKey::CurrentUser));
  // Nothing has been written to the registry yet, so its folder may not exist.
  std::filesystem::create_directories(std::filesystem::path(file).parent_path());
  WriteBytes(file, "QorRegistry 2\n[Software]\n");  // cut short
  std::vector<String> reports;
  TQorKeyBindings& bindings = KeyBindings([&](const std::exception& e) { reports.push_back(FromUtf8(e.what())); });
  EXPECT_TRUE(bindings.LoadFailed());
  // A store that is unreadable as a whole is reported once, not once per command. Every entry then
  // counts as having no stored value, the condition under which defaults are given.
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_NE(reports[0].find(u"is damaged"), String::npos) << ToUtf8(reports[0]);
  for (int i = 0; i < bindings.GetCount(); ++i) EXPECT_TRUE(bindings.GetEntry(i)->NoStoredValue()) << i;
  FreeKeyBindings();
  EXPECT_EQ(ReadBytes(file), "QorRegistry 2\n[Software]\n");
}

TEST_F(KeyBindingsTest, AnObserverLeavesTheMulticasterWhenItIsDestroyed) {
  // Counts are compared with the number before, so the test does not depend on observers that are
  // already registered.
  const int before = KeyBindingsMulticaster().Count();
  std::vector<int> heard;
  auto first = std::make_unique<TQorKeyBindingsObserver>([&] { heard.push_back(1); });
  TQorKeyBindingsObserver second([&] { heard.push_back(2); });
  EXPECT_EQ(KeyBindingsMulticaster().Count(), before + 2);
  KeyBindingsMulticaster().AddObserver(&second);  // once only
  KeyBindings().SetShortCut(0, kCtrlAltM);
  EXPECT_EQ(heard, (std::vector<int>{1, 2}));
  first.reset();
  EXPECT_EQ(KeyBindingsMulticaster().Count(), before + 1);
  KeyBindings().SetShortCut(0, kCtrlSlash);
  EXPECT_EQ(heard, (std::vector<int>{1, 2, 2}));
}

TEST_F(KeyBindingsTest, AnObserverRemovedDuringANoticeIsNotCalledAnyMore) {
  std::vector<int> heard;
  // Declared before first because first's lambda refers to it: locals are destroyed in reverse
  // order, so the pointer outlives the lambda that resets it.
  std::unique_ptr<TQorKeyBindingsObserver> second;
  TQorKeyBindingsObserver first([&] {
    heard.push_back(1);
    second.reset();
  });
  second = std::make_unique<TQorKeyBindingsObserver>([&] { heard.push_back(2); });
  // first comes before second and frees it before its turn.
  KeyBindings().SetShortCut(0, kCtrlAltM);
  EXPECT_EQ(heard, std::vector<int>{1});
  EXPECT_EQ(second, nullptr);
}

TEST_F(KeyBindingsTest, FreeingTheBindingsTakesTheKeyboardBindingOut) {
  KeyBindings().SetShortCut(0, kCtrlAltM);
  EXPECT_EQ(host_->Keyboard().Count(), 1);
  FreeKeyBindings();
  EXPECT_EQ(host_->Keyboard().Count(), 0);
  // Pressed after the bindings are gone: the keyboard must hold nothing that still leads into the
  // freed object.
  EXPECT_FALSE(Press(kCtrlAltM));
  EXPECT_TRUE(runs_.empty());
}

}  // namespace
}  // namespace qor::test
