// Adding properties, events, descendants and delegates through the concrete
// Pascal editor on real Free Pascal units: each unit of a sample that
// compiles (in the mode it sets, else -Mdelphi) gets an event type
// TQorAddedEvent, and every top-level class of it a read/write property with
// a new state field, an event of that type with its dispatch method, and a
// descendant class, all with the dialogs answered by a script. Each unit
// still compiles, and ppudump lists the new members of the interface's
// classes with the intended visibility (the state field private, the
// property public, the event published, the dispatch method protected) and
// the new types.
//
// The sample is QOR_PROPERTY_SAMPLE units (default 30, so that the suite
// stays quick); scripts/property-corpus.sh runs it on 120.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "codemodel/model/items/ClassItems.h"
#include "codemodel/model/items/MemberItems.h"
#include "codemodel/model/items/ModuleItem.h"
#include "editing/pascal/editor/RavonEditor.h"
#include "editing/pascal/operations/members/PascalProperties.h"
#include "foundation/core/QoExceptions.h"
#include "platform/rtl/system/SysUtils.h"
#include "platform/rtl/text/String.h"
#include "tests/editing/PascalEditorFixture.h"
#include "tests/editing/RavonEditorFixture.h"
#include "tests/support/FpcUnitSample.h"
#include "tests/support/TestSupport.h"

namespace qor {
namespace {

using test::TScriptedEntityDialog;

size_t SampleSize() {
  const char* size = std::getenv("QOR_PROPERTY_SAMPLE");
  return size != nullptr && std::atoi(size) > 0 ? static_cast<size_t>(std::atoi(size)) : 30;
}

std::string Upper(const std::string& text) { return ToUtf8(UpperCase(FromUtf8(text))); }

// What ppudump says of a unit: "KIND NAME" (upper case) to its visibility,
// for properties ("PROPERTY"), fields ("FIELD"), types ("TYPE") and
// procedure definitions ("PROC" and the alias name).
std::map<std::string, std::string> PpuMembers(const std::string& ppu) {
  std::string dump;
  EXPECT_EQ(test::RunProgram({test::FindProgram("ppudump"), ppu}, &dump), 0) << ppu;
  std::map<std::string, std::string> members;
  std::istringstream in(dump);
  std::string line;
  std::string pending;
  std::string visibility;
  bool inProc = false;
  while (std::getline(in, line)) {
    const size_t first = line.find_first_not_of(' ');
    if (first == std::string::npos) continue;
    const std::string text = line.substr(first);
    const auto value = [&] {
      std::string v = text.substr(text.find(':') + 1);
      v.erase(0, v.find_first_not_of(' '));
      return v;
    };
    if (text == "Procedure definition") {
      inProc = true;
      pending.clear();
      visibility.clear();
    } else if (text.starts_with("Property ") && text.find(':') == std::string::npos) {
      pending = "PROPERTY " + Upper(text.substr(9));
    } else if (text.starts_with("Field Variable symbol ")) {
      pending = "FIELD " + Upper(text.substr(22));
    } else if (text.starts_with("Type symbol ") && text.find(':') == std::string::npos) {
      pending = "TYPE " + Upper(text.substr(12));
    } else if (text.starts_with("Visibility") && text.find(':') != std::string::npos) {
      if (inProc) {
        visibility = value();
      } else if (!pending.empty()) {
        members[pending] = value();
        pending.clear();
      }
    } else if (inProc && text.starts_with("Alias names")) {
      members["PROC " + Upper(value())] = visibility;
      inProc = false;
    }
  }
  return members;
}

// The visibility of the procedure whose alias names method of the class.
std::string ProcVisibility(const std::map<std::string, std::string>& members, const std::string& className,
                           const std::string& method) {
  const std::string key = "$_$" + className + "_$__$$_" + method;
  for (const auto& [name, visibility] : members) {
    if (!name.starts_with("PROC ")) continue;
    const size_t at = name.find(key);
    if (at == std::string::npos) continue;
    const size_t end = at + key.size();
    if (end == name.size() || name[end] == '$') return visibility;
  }
  return "(missing)";
}

std::string Visibility(const std::map<std::string, std::string>& members, const std::string& key) {
  const auto it = members.find(key);
  return it == members.end() ? "(missing)" : it->second;
}

using PascalPropertiesFpcTest = test::RavonEditorTest;

TEST_F(PascalPropertiesFpcTest, NewPropertiesEventsDescendantsAndDelegatesCompileWithTheirVisibility) {
  std::vector<std::string> candidates;
  if (const std::string missing = test::FpcSampleMissing(candidates); !missing.empty()) QOR_SKIP_MISSING() << missing;
  const size_t wanted = SampleSize();
  test::TempDir dir;
  size_t tried = 0;
  size_t compiled = 0;
  size_t classesChecked = 0;
  std::map<std::string, int> skipped;
  test::SampleUnit unit;
  for (size_t next = 0; tried < wanted && test::NextCompilingSampleUnit(candidates, next, dir, unit);) {
    Load(unit.text);
    std::vector<TClassItem*> classes;
    for (TClassItem* cls : test::TopLevelClassesLastFirst(*model_, TCodeItems{ckClass})) {
      if (!cls->GenericNameText().empty() || cls->Name().find(u'<') != String::npos) {
        ++skipped["generic class"];
      } else if (editor_->ConditionalDepthAt(cls->LineNr()) > 0) {
        ++skipped["class in a conditional block"];
      } else {
        classes.push_back(cls);
      }
    }
    if (classes.empty()) continue;
    ++tried;
    // The event type of the unit.
    TScriptedEntityDialog::script = [](TEditable& e) {
      dynamic_cast<TDelegateItem&>(e).SetName(u"TQorAddedEvent");
      return true;
    };
    editor_->AddDelegate();
    auto* delegate = dynamic_cast<TDelegateItem*>(model_->FindChild(u"TQorAddedEvent"));
    ASSERT_NE(delegate, nullptr) << unit.name;
    struct Changed {
      std::string name;
      bool inInterface;
      bool descendant;
    };
    std::vector<Changed> changed;
    for (TClassItem* cls : classes) {
      const String className = String(cls->Name());
      const TVisibility part = cls->Visibility();
      const bool sealed = cls->Directives().Contains(cldSealed);
      try {
        TScriptedEntityDialog::script = nullptr;
        // Names of the class's own: a field may not hide an ancestor's.
        editor_->AddMemberToClass(cls, ckProperty, u"QorProp" + className);
        TScriptedEntityDialog::script = [className](TEditable& e) {
          auto& event = dynamic_cast<TPascalEventInfoItem&>(e);
          event.SetName(u"OnQor" + className);
          event.CreateDispatchMethod = true;
          return true;
        };
        AddEvent(*editor_, *cls, String(), delegate);
        if (!sealed) {
          TScriptedEntityDialog::script = [className, part](TEditable& e) {
            auto& descendant = dynamic_cast<TClassItem&>(e);
            descendant.SetName(u"TQorChildOf" + className);
            descendant.SetVisibility(part);
            return true;
          };
          EXPECT_GE(editor_->AddClassifier(model_, clClass, TStringList(), className), 0) << unit.name;
        }
        changed.push_back({ToUtf8(UpperCase(className)), part == scPublic, !sealed});
      } catch (const EQoToolsException& e) {
        EXPECT_EQ(ToUtf8(e.Message()).rfind("Cannot perform operation on bad formatted item", 0), 0u)
            << unit.name << " " << ToUtf8(className) << ": " << ToUtf8(e.Message());
        ++skipped["class refused: its end shares a line with its header or a member"];
      }
    }
    const test::EditedUnitResult edited =
        test::CompileEditedUnit(unit.folder, unit.name, ToUtf8(unit.text), Text(), unit.includeDir);
    if (!edited.notChecked.empty()) {
      ++skipped["not checked: " + edited.notChecked];
      --tried;
      continue;
    }
    EXPECT_FALSE(edited.ppu.empty()) << unit.name << " no longer compiles\n" << edited.output << Text();
    if (edited.ppu.empty()) continue;
    ++compiled;
    const std::map<std::string, std::string> before = PpuMembers(unit.ppu);
    const std::map<std::string, std::string> after = PpuMembers(edited.ppu);
    EXPECT_EQ(Visibility(after, "TYPE TQORADDEDEVENT"), "public") << unit.name;
    for (const Changed& cls : changed) {
      // Only the interface's classes are in the compiled unit's symbols.
      if (!cls.inInterface || before.count("TYPE " + cls.name) == 0) {
        ++skipped["class not in the interface's symbols (implementation part or not compiled)"];
        continue;
      }
      ++classesChecked;
      SCOPED_TRACE(unit.name + " " + cls.name);
      EXPECT_EQ(Visibility(after, "FIELD FQORPROP" + cls.name), "private");
      EXPECT_EQ(Visibility(after, "PROPERTY QORPROP" + cls.name), "public");
      EXPECT_EQ(Visibility(after, "FIELD FONQOR" + cls.name), "private");
      EXPECT_EQ(Visibility(after, "PROPERTY ONQOR" + cls.name), "published");
      EXPECT_EQ(ProcVisibility(after, cls.name, "QOR" + cls.name), "protected");
      if (cls.descendant) {
        EXPECT_EQ(Visibility(after, "TYPE TQORCHILDOF" + cls.name), "public");
      }
    }
  }
  std::cout << "units tried: " << tried << ", compiled after the edit: " << compiled
            << ", interface classes checked: " << classesChecked << test::CountsText(skipped) << "\n";
  EXPECT_EQ(tried, wanted) << "the sample has fewer compiling units with classes than the check needs";
  EXPECT_EQ(compiled, tried);
  EXPECT_GT(classesChecked, wanted / 2);
}

}  // namespace
}  // namespace qor
