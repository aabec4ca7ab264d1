// The explorer form in the simulated IDE: a Pascal unit and a C# file open,
// the module cache over their buffers, the top-module tracker and its link,
// the pooled timers on the fake clock.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "explorerform/ExplorerContents.h"
#include "explorerform/ExplorerFilters.h"
#include "explorerform/ExplorerForm.h"
#include "explorerform/ExplorerMembers.h"
#include "explorerform/ExplorerViewOrder.h"
#include "foundation/core/Timers.h"
#include "ide/bridge/ToolsAPIUtils.h"
#include "ide/settings/RavonOptions.h"
#include "ide/trackers/TopModuleTracker.h"
#include "tests/ide/BufferModuleCache.h"
#include "tests/ide/IdeHostFixture.h"
#include "wizards/properties/PropertyLinks.h"

namespace qor::test {

inline constexpr const char* kShapesUnit =
    "unit Shapes;\n"          // 1
    "interface\n"             // 2
    "type\n"                  // 3
    "  TBase = class\n"       // 4
    "  private\n"             // 5
    "    FWidth: Integer;\n"  // 6
    "  public\n"              // 7
    "    procedure Paint;\n"  // 8
    "    property Width: Integer read FWidth;\n"
    "  end;\n"                   // 10
    "  TShape = class(TBase)\n"  // 11
    "  public\n"                 // 12
    "    procedure Draw;\n"      // 13
    "  end;\n"                   // 14
    "implementation\n"           // 15
    "procedure TBase.Paint;\nbegin\nend;\n"
    "procedure TShape.Draw;\nbegin\nend;\n"
    "end.\n";

inline constexpr const char* kBoxesFile =
    "namespace Boxes\n"
    "{\n"
    "  public class Box\n"
    "  {\n"
    "    private int size;\n"
    "    public void Open() { }\n"
    "  }\n"
    "}\n";

class ExplorerFormFixture : public IdeHostFixture {
 protected:
  ExplorerFormFixture() {
    InitializeTimers();
    // As the add-in's start-up: accessors and state fields know their
    // property.
    RegisterPropertyLinks();
    // The lists these tests read are in the plain order: TBase's FWidth
    // where it sorts, not below the property that reads it (the default
    // grouping has tests of its own).
    RavonOptions().SetMemberSortOptions(SetOf({dsoGroupCSFields, dsoGroupDispatchMethods}));
    cache_ = std::make_unique<TBufferCache>();
    Open("Shapes.pas", kShapesUnit);
    Open("Boxes.cs", kBoxesFile);
    pascal_ = host_->Files().Resolve(u"Shapes.pas");
    csharp_ = host_->Files().Resolve(u"Boxes.cs");
    cache_->Watch();
    SetTopModuleTracker(std::make_unique<TDelphiTopModuleTracker>());
  }
  ~ExplorerFormFixture() override {
    form_.reset();
    FreeTopModuleTracker();
    cache_.reset();
    FreeRavonOptions();
    UnregisterPropertyLinks();
    FinalizeTimers();
  }

  TQoExplorerForm& Form() {
    if (!form_) {
      form_ = std::make_unique<TQoExplorerForm>(nullptr);
      form_->SetBounds(0, 0, 300, 600);
    }
    return *form_;
  }
  TQorModuleLink& Link() { return TopModuleTracker()->GetModuleLink(); }
  // Binds the file now, parses it and tells the form, as the host does.
  void Show(const String& fileName) {
    const auto buffer = std::dynamic_pointer_cast<host::THostEditBuffer>(ToolsAPIUtils().FindEditBuffer(fileName));
    ASSERT_TRUE(buffer);
    ASSERT_TRUE(host_->Activate(buffer));
    TopModuleTracker()->CheckTopModule();
    ASSERT_EQ(Link().GetFileName(), fileName);
    Link().UpdateModule();
    Form().ModuleChanged();
  }
  void Elapse(int ms) {
    for (int t = 0; t < ms; t += 50) {
      clock_.Advance(50);
      loop_.ProcessMessages();
    }
  }
  std::vector<std::string> TreeTexts() {
    std::vector<std::string> texts;
    for (TTreeNode* n = Form().Controls().ContentsTree->Items().GetFirstNode(); n != nullptr; n = n->GetNext()) {
      texts.push_back(std::string(static_cast<size_t>(n->Level()) * 2, ' ') + ToUtf8(n->Text()));
    }
    return texts;
  }
  std::vector<std::string> ListTexts() {
    std::vector<std::string> texts;
    TListView& list = *Form().Controls().DetailsList;
    for (int i = 0; i < list.ItemCount(); ++i) texts.push_back(ToUtf8(list.Item(i).Caption));
    return texts;
  }
  TTreeNode* NodeNamed(const std::string& text) {
    for (TTreeNode* n = Form().Controls().ContentsTree->Items().GetFirstNode(); n != nullptr; n = n->GetNext()) {
      if (ToUtf8(n->Text()) == text) return n;
    }
    return nullptr;
  }
  TCustomAction& Action(const char* name) {
    TCustomAction* action = Form().FindAction(FromUtf8(name));
    EXPECT_NE(action, nullptr) << name;
    static TAction none(nullptr);
    return action != nullptr ? *action : none;
  }
  int CursorLine() {
    int line = 0;
    int column = 0;
    return Form().EditorInterface()->GetCursorPos(line, column) ? line : -1;
  }

  TCodeModelScope codeModel_;
  std::unique_ptr<TBufferCache> cache_;
  String pascal_;
  String csharp_;
  std::unique_ptr<TQoExplorerForm> form_;
};

}  // namespace qor::test
