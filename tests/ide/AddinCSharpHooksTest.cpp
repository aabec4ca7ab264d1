// The C# editor's hooks the add-in installs: a line the C# operations give
// the message view reaches the IDE's message server, a slot a host has
// filled stays its own, and the dialogs the add-in does not have stay
// empty so that their operations say they are not available.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "editing/csharp/editor/CSharpModuleEditor.h"
#include "foundation/core/MessageServer.h"
#include "ide/commands/AddinCSharpHooks.h"
#include "ide/settings/RavonOptions.h"
#include "platform/rtl/text/String.h"

namespace qor {
namespace {

TEST(AddinCSharpHooksTest, MessagesGoToTheMessageViewAndOnlyTheMissingDialogsStayEmpty) {
  auto* messages = new TCapturingMessageServer;
  auto previous = SetMessageServer(std::unique_ptr<TQorMessageServer>(messages));
  const TCSharpEditorHooks hooks = AddinCSharpEditorHooks(TCSharpEditorHooks{});
  ASSERT_TRUE(hooks.AddMessage);
  hooks.AddMessage(u"Field a skipped because it could not unambiguously be modified");
  EXPECT_EQ(messages->Texts(),
            (std::vector<String>{u"Field a skipped because it could not unambiguously be modified"}));
  EXPECT_TRUE(hooks.InputQuery);
  EXPECT_FALSE(hooks.EditClass);
  EXPECT_FALSE(hooks.EditDelegate);
  // The Change Modifiers dialog is built.
  EXPECT_TRUE(hooks.EditModifiers);

  std::vector<String> own;
  TCSharpEditorHooks host;
  host.AddMessage = [&own](const String& text) { own.push_back(text); };
  const TCSharpEditorHooks kept = AddinCSharpEditorHooks(host);
  kept.AddMessage(u"x");
  EXPECT_EQ(own, (std::vector<String>{u"x"}));
  EXPECT_EQ(messages->Texts().size(), 1u);
  SetMessageServer(std::move(previous));
}

TEST(AddinCSharpHooksTest, TheDeleteRestrictionsFollowTheMainOptionsAsTheyChange) {
  const TOptionSet saved = RavonOptions().DesignerRestrictions();
  const TCSharpEditorHooks hooks = AddinCSharpEditorHooks(TCSharpEditorHooks{});
  ASSERT_TRUE(hooks.BlockDeleteComponents);
  ASSERT_TRUE(hooks.BlockDeleteMethods);
  RavonOptions().SetDesignerRestrictions(SetOf({drDeleteComponent}));
  EXPECT_TRUE(hooks.BlockDeleteComponents());
  EXPECT_FALSE(hooks.BlockDeleteMethods());
  RavonOptions().SetDesignerRestrictions(SetOf({drDeleteMethod, drSelectClass}));
  EXPECT_FALSE(hooks.BlockDeleteComponents());
  EXPECT_TRUE(hooks.BlockDeleteMethods());
  RavonOptions().SetDesignerRestrictions(saved);
}

// The places of a paste are offered as a popup at the mouse; dismissing it
// chooses nothing.
TEST(AddinCSharpHooksTest, ThePasteOptionsAreAPopupMenuOfTheChoices) {
  const TCSharpEditorHooks hooks = AddinCSharpEditorHooks(TCSharpEditorHooks{});
  ASSERT_TRUE(hooks.ChooseDropOption);
  int tag = -1;
  // Without a driver every menu is dismissed.
  EXPECT_FALSE(hooks.ChooseDropOption({{u"Add Class C to namespace N", 1}, {u"Add Class C to Module", 2}}, tag));
  EXPECT_EQ(tag, -1);
}

}  // namespace
}  // namespace qor
