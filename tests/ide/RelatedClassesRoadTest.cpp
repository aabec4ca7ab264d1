// Show Related Classes from the editor in the simulated IDE: the popup for
// the class at the caret lists its related types from the add-in's cache,
// and picking the ancestor brings its unit to the front at the type.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "explorer/navigation/RelatedClassesForm.h"
#include "foundation/core/Timers.h"
#include "host/shell/ScriptRunner.h"
#include "ide/bridge/ToolsAPIUtils.h"
#include "ide/commands/KeyBindings.h"
#include "ide/commands/RavonDataModule.h"
#include "ide/settings/RavonOptions.h"
#include "ide/trackers/TopModuleTracker.h"
#include "platform/rtl/system/SysUtils.h"
#include "platform/ui/controls/Controls.h"
#include "platform/ui/widgets/ComCtrls.h"
#include "tests/ide/BufferModuleCache.h"
#include "tests/ide/IdeHostFixture.h"

namespace qor::test {
namespace {

// The constructor starts the timers first and the destructor ends them last; the tracker goes
// before the cache, and both go before the options.
class RelatedClassesRoadTest : public IdeHostFixture {
 protected:
  RelatedClassesRoadTest() {
    InitializeTimers();
    cache_ = std::make_unique<TBufferCache>();
    Open("Base.pas", "unit Base;\ninterface\ntype\n  TBase = class\n  end;\nimplementation\nend.\n");
    Open("Shapes.pas",
         "unit Shapes;\ninterface\nuses Base;\ntype\n  TShape = class(TBase)\n    procedure Draw;\n  end;\n"
         "  TOther = class(TBase)\n  end;\nimplementation\nprocedure TShape.Draw; begin end;\nend.\n");
    cache_->Watch();
    SetTopModuleTracker(std::make_unique<TDelphiTopModuleTracker>());
  }
  ~RelatedClassesRoadTest() override {
    FreeTopModuleTracker();
    cache_.reset();
    FreeRavonOptions();
    FinalizeTimers();
  }
  // Answers nothing when the script ran through and the failure's text otherwise, so ASSERT_FALSE
  // on the result means success. The output is cleared first and holds the last script's text
  // alone.
  std::optional<String> RunScript(const std::string& script) {
    output_.clear();
    host::TScriptRunner runner(FromUtf8(script), dir_.PathU());
    return runner.Run(*host_, clock_, output_, &*shell_);
  }
  // Finds the first popup among the owner's components, or null; the test uses it both to get the
  // popup and to see that it is gone.
  TQorRelatedClassesForm* Popup(TComponent& owner) {
    for (int i = 0; i < owner.ComponentCount(); ++i)
      if (auto* form = dynamic_cast<TQorRelatedClassesForm*>(owner.Components(i))) return form;
    return nullptr;
  }

  TCodeModelScope scope_;
  std::unique_ptr<TBufferCache> cache_;
  std::string output_;
};

TEST_F(RelatedClassesRoadTest, ThePopupListsTheRelatedTypesAndAPickShowsTheAncestor) {
  std::vector<std::string> errors;
  // Exceptions that reach the loop are collected here and checked at the end, after the module is
  // destroyed.
  loop_.SetExceptionHandler([&errors](const std::exception& e) { errors.push_back(e.what()); });
  {
    TRavonDataModule module;
    KeyBindings().ApplyDefaultsToNewCommands(nullptr, nullptr);
    // Both units are parsed right here, so the popup's contents do not depend on when a background
    // parse would have run.
    for (const char* file : {"Base.pas", "Shapes.pas"})
      cache_->ParseNow(*cache_->FindOrAddModule(host_->Files().Resolve(FromUtf8(file))));
    ASSERT_FALSE(RunScript("switch Shapes.pas\nelapse 300\n"));
    ASSERT_TRUE(module.GetModuleLink()->UpdateModule());
    // Row 6, column 8 of Shapes.pas is inside the declaration of Draw, which makes TShape the
    // class at the caret.
    const std::optional<String> failure = RunScript("caret 6 8\nelapse 1000\naction QorRelatedClassesAction\n");
    ASSERT_FALSE(failure) << ToUtf8(*failure);
    TQorRelatedClassesForm* popup = Popup(module);
    ASSERT_NE(popup, nullptr);
    std::vector<std::string> lines;
    // The walk visits a parent before its children, and two spaces per level turn the tree into
    // plain lines: TBase at level 1 becomes "  TBase".
    for (TTreeNode* node = popup->TreeView()->Items().GetFirstNode(); node; node = node->GetNext())
      lines.push_back(std::string(static_cast<std::size_t>(node->Level()) * 2, ' ') + ToUtf8(node->Text()));
    // TOther is a sibling because it has the same ancestor; TShape itself is not listed.
    EXPECT_EQ(lines, (std::vector<std::string>{"ancestor", "  TBase", "siblings", "  TOther"}));
    // The test selects no node, so Return acts on the entry the popup opened with, which the
    // checks below show to be TBase.
    popup->PressKey(VK_RETURN, 0, U'\r');
    // The queue has to run before the popup is looked for again.
    Application()->ProcessMessages();
    EXPECT_EQ(Popup(module), nullptr);  // closed and freed
    EXPECT_EQ(ExtractFileName(module.GetModuleLink()->GetFileName()), u"Base.pas");
    ASSERT_FALSE(RunScript("print caret\n"));
    // TBase is declared on row 4 of Base.pas. The space after the digit keeps a row such as 41
    // from matching.
    EXPECT_EQ(output_.substr(0, 2), "4 ") << output_;
  }
  EXPECT_TRUE(errors.empty()) << errors.front();
}

}  // namespace
}  // namespace qor::test
