// The editor message hook: installed exactly while it is enabled and a form
// is hooked, one hook component per form, double clicks reported only from
// inside a hooked form, and nothing of it left when its form or the
// manager goes.
#include "ide/bridge/EditorMessageHook.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/os/MainLoop.h"
#include "platform/ui/controls/EventFilter.h"
#include "platform/ui/controls/Forms.h"
#include "platform/ui/widgets/ExtCtrls.h"
#include "tests/support/WidgetSupport.h"

namespace qor::test {
namespace {

class EditorMessageHookTest : public ::testing::Test {
 protected:
  EditorMessageHookTest() {
    editForm_ = CreateForm<TForm>(&application_);
    editor_ = Make<TPanel>(editForm_, editForm_, u"Editor", 0, 0, 100, 100);
    inner_ = Make<TPanel>(editForm_, editor_, u"Gutter", 0, 0, 10, 10);
    otherForm_ = CreateForm<TForm>(&application_);
    other_ = Make<TPanel>(otherForm_, otherForm_, u"Other", 0, 0, 100, 100);
    EditorHookManager().OnDblClick = [this](TControl* control) { clicked_.push_back(control); };
  }
  ~EditorMessageHookTest() override { FreeEditorHookManager(); }

  static int HooksOn(const TComponent& form) {
    int count = 0;
    for (int i = 0; i < form.ComponentCount(); ++i) count += dynamic_cast<TQorEditorHook*>(form.Components(i)) ? 1 : 0;
    return count;
  }

  ManualClock clock_;
  TMainLoop loop_{&clock_};
  TApplication application_;
  TForm* editForm_ = nullptr;
  TPanel* editor_ = nullptr;
  TPanel* inner_ = nullptr;
  TForm* otherForm_ = nullptr;
  TPanel* other_ = nullptr;
  std::vector<TControl*> clicked_;
};

TEST_F(EditorMessageHookTest, TheHookIsInstalledExactlyWhileEnabledWithAHookedForm) {
  TQorEditorHookManager& manager = EditorHookManager();
  const int before = MessageHookCount();
  manager.SetEnabled(true);
  EXPECT_FALSE(manager.Installed());
  EXPECT_EQ(MessageHookCount(), before);
  manager.HookForm(editForm_);
  EXPECT_TRUE(manager.Installed());
  EXPECT_EQ(MessageHookCount(), before + 1);
  // Twice: still one hook component and one message hook.
  manager.HookForm(editForm_);
  EXPECT_EQ(HooksOn(*editForm_), 1);
  EXPECT_EQ(manager.HookCount(), 1);
  EXPECT_EQ(MessageHookCount(), before + 1);
  manager.SetEnabled(false);
  EXPECT_FALSE(manager.Installed());
  EXPECT_EQ(MessageHookCount(), before);
  EXPECT_EQ(manager.HookCount(), 1);
  manager.SetEnabled(true);
  EXPECT_TRUE(manager.Installed());
  // The form's end takes its hook, and the message hook with the last one.
  delete editForm_;
  editForm_ = nullptr;
  EXPECT_EQ(manager.HookCount(), 0);
  EXPECT_FALSE(manager.Installed());
  EXPECT_EQ(MessageHookCount(), before);
}

TEST_F(EditorMessageHookTest, OnlyADoubleClickInsideAHookedFormIsReported) {
  TQorEditorHookManager& manager = EditorHookManager();
  manager.HookForm(editForm_);
  // Disabled: nothing is watched.
  DoubleClickControl(editor_);
  EXPECT_TRUE(clicked_.empty());
  manager.SetEnabled(true);
  DoubleClickControl(editor_);
  DoubleClickControl(inner_);
  DoubleClickControl(other_);
  // A single click is no double click.
  ClickControl(editor_);
  EXPECT_EQ(clicked_, (std::vector<TControl*>{editor_, inner_}));
}

TEST_F(EditorMessageHookTest, WhatTheHandlerRaisesStaysInTheHookAndTheManagersEndFreesTheHooks) {
  TQorEditorHookManager& manager = EditorHookManager();
  manager.HookForm(editForm_);
  manager.HookForm(otherForm_);
  manager.SetEnabled(true);
  manager.OnDblClick = [](TControl*) { throw Exception(u"broken handler"); };
  EXPECT_NO_THROW(DoubleClickControl(editor_));
  const int before = MessageHookCount();
  FreeEditorHookManager();
  EXPECT_EQ(MessageHookCount(), before - 1);
  EXPECT_EQ(HooksOn(*editForm_), 0);
  EXPECT_EQ(HooksOn(*otherForm_), 0);
}

}  // namespace
}  // namespace qor::test
