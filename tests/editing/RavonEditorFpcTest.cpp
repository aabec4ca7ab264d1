// Adding members through the concrete Pascal editor on real Free Pascal
// units: every top-level class of a sample of units that compile (in the
// mode each sets, else -Mdelphi) gets a private field, a public and a
// private procedure and, where its ancestor is a class of the same unit with
// a virtual method of its own, an override of that method, all through
// AddMemberToClass with the dialogs answered by a script. Each unit still
// compiles, and ppudump lists every new member with the intended visibility
// (the override as an overriding method) besides all the symbols it had.
#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "codemodel/model/items/ClassItems.h"
#include "codemodel/model/items/MemberItems.h"
#include "codemodel/model/items/ModuleItem.h"
#include "editing/pascal/editor/RavonEditor.h"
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

constexpr size_t kSampleUnits = test::SampleSize(100);

// A procedure definition as ppudump lists it.
struct ProcDef {
  std::string alias;
  std::string visibility;
  std::string options;
};

std::vector<ProcDef> ProcDefs(const std::string& ppu) {
  std::string dump;
  EXPECT_EQ(test::RunProgram({test::FindProgram("ppudump"), ppu}, &dump), 0) << ppu;
  std::vector<ProcDef> defs;
  std::istringstream in(dump);
  std::string line;
  ProcDef current;
  bool inDef = false;
  while (std::getline(in, line)) {
    const size_t first = line.find_first_not_of(' ');
    if (first == std::string::npos) continue;
    const std::string text = line.substr(first);
    if (text == "Procedure definition") {
      inDef = true;
      current = ProcDef{};
      continue;
    }
    if (!inDef) continue;
    const size_t colon = text.find(':');
    if (colon == std::string::npos) continue;
    std::string value = text.substr(colon + 1);
    value.erase(0, value.find_first_not_of(' '));
    if (text.starts_with("Visibility")) current.visibility = value;
    if (text.starts_with("Options")) current.options = value;
    if (text.starts_with("Alias names")) {
      current.alias = value;
      defs.push_back(current);
      inDef = false;
    }
  }
  return defs;
}

std::string Upper(const String& text) { return ToUtf8(UpperCase(text)); }

// The "<method> <visibility>" of the added procedures of a class.
std::vector<std::string> AddedProcedures(const std::vector<ProcDef>& defs, const std::string& className) {
  std::vector<std::string> out;
  const std::string key = "$_$" + className + "_$__$$_QORADDED";
  for (const ProcDef& def : defs) {
    const size_t at = def.alias.find(key);
    if (at != std::string::npos) out.push_back(def.alias.substr(at + key.size() - 8) + " " + def.visibility);
  }
  std::sort(out.begin(), out.end());
  return out;
}

bool HasOverride(const std::vector<ProcDef>& defs, const std::string& className, const std::string& method) {
  const std::string key = "$_$" + className + "_$__$$_" + method;
  return std::any_of(defs.begin(), defs.end(), [&](const ProcDef& def) {
    const size_t at = def.alias.find(key);
    if (at == std::string::npos) return false;
    const char next = at + key.size() < def.alias.size() ? def.alias[at + key.size()] : '\0';
    return (next == '\0' || next == '$') && def.options.find("OverridingMethod") != std::string::npos;
  });
}

class RavonEditorFpcTest : public test::RavonEditorTest {
 protected:
  // A virtual method of the class's ancestor in this unit that the class
  // can override with an "inherited" body; nullptr when none.
  TMethodItem* OverridableOfAncestor(const TClassItem& cls) const {
    if (cls.Ancestor().empty()) return nullptr;
    auto* ancestor = dynamic_cast<TClassItem*>(model_->FindChild(cls.Ancestor(), TCodeItems{ckClass}));
    if (ancestor == nullptr || ancestor == &cls || !ancestor->GenericNameText().empty()) return nullptr;
    for (int i = 0; i < ancestor->GetChildCount(); ++i) {
      auto* method = dynamic_cast<TMethodItem*>(ancestor->GetChild(i));
      if (method == nullptr || method->Kind() != ckMethod || method->LineNr() < 0) continue;
      const TBindingKind binding = method->GetBindingKind();
      if ((binding != bkVirtual && binding != bkDynamic) || method->IsAbstractMethod() || method->IsOverload())
        continue;
      if (method->MethodKind() != mkProcedure && method->MethodKind() != mkFunction) continue;
      if (method->Visibility() == scStrictPrivate || method->HasDirective(pdReintroduce)) continue;
      if (method->Name().find_first_of(u".<&") != String::npos) continue;
      if (cls.FindChild(method->Name()) != nullptr) continue;
      // A method in a conditional block of its own may not be compiled.
      if (editor_->ConditionalDepthAt(method->LineNr()) > editor_->ConditionalDepthAt(ancestor->LineNr())) continue;
      return method;
    }
    return nullptr;
  }
};

// Add Method on a generic class writes the implementation's header the way
// the unit writes its own: objfpc ("generic TNode<T> = class") names the
// class without its type parameters, delphi mode with them; fpc compiles
// each unit.
TEST_F(RavonEditorFpcTest, AMethodOfAGenericClassIsImplementedInTheUnitsForm) {
  const std::string fpc = test::FindProgram("fpc");
  if (fpc.empty()) QOR_SKIP_MISSING() << "fpc not found (package fp-compiler)";
  struct Case {
    std::string mode;
    std::string declaration;
    std::string implementations;  // the unit's own, if any
    std::string header;           // the new implementation's first line
  };
  const std::vector<Case> cases = {
      {"objfpc", "generic TNode<T> = class", "constructor TNode.Create;\nbegin\nend;\n\n", "procedure TNode.QorAdded;"},
      {"objfpc", "generic TNode<T> = class", "", "procedure TNode.QorAdded;"},
      {"delphi", "TNode<T> = class", "constructor TNode<T>.Create;\nbegin\nend;\n\n", "procedure TNode<T>.QorAdded;"},
  };
  test::TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode + " " + c.implementations);
    const std::string constructor = c.implementations.empty() ? "" : "    constructor Create;\n";
    const std::string text = "unit gnode;\n{$mode " + c.mode + "}\ninterface\ntype\n  " + c.declaration +
                             "\n  private\n    FData: T;\n  public\n" + constructor + "  end;\nimplementation\n\n" +
                             c.implementations + "end.\n";
    Load(FromUtf8(text));
    TClassItem& node = *test::TopLevelClassesLastFirst(*model_, TCodeItems{ckClass}).at(0);
    TScriptedEntityDialog::script = [](TEditable& e) {
      dynamic_cast<TMethodItem&>(e).SetVisibility(scPublic);
      return true;
    };
    editor_->AddMemberToClass(&node, ckMethod, u"QorAdded");
    const std::string edited = Text();
    EXPECT_NE(edited.find("\n" + c.header + "\n"), std::string::npos) << edited;
    const std::string file = dir.File("gnode.pas");
    test::WriteBytes(file, edited);
    std::string output;
    EXPECT_EQ(test::RunProgram({fpc, "-FE" + dir.Path(), file}, &output), 0) << edited << output;
  }
}

TEST_F(RavonEditorFpcTest, AddedMembersCompileWithTheirVisibility) {
  std::vector<std::string> candidates;
  if (const std::string missing = test::FpcSampleMissing(candidates); !missing.empty()) QOR_SKIP_MISSING() << missing;
  test::TempDir dir;
  size_t units = 0;
  size_t classesChanged = 0;
  size_t overrides = 0;
  std::map<std::string, int> skipped;
  test::SampleUnit unit;
  for (size_t next = 0; units < kSampleUnits && test::NextCompilingSampleUnit(candidates, next, dir, unit);) {
    Load(unit.text);
    struct Changed {
      std::string name;
      std::string overridden;
    };
    std::vector<Changed> changed;
    for (TClassItem* cls : test::TopLevelClassesLastFirst(*model_, TCodeItems{ckClass})) {
      if (!cls->GenericNameText().empty() || cls->Name().find(u'<') != String::npos) {
        ++skipped["generic class"];
        continue;
      }
      TMethodItem* virtualMethod = OverridableOfAncestor(*cls);
      const String className = String(cls->Name());
      try {
        TScriptedEntityDialog::script = nullptr;
        // Free Pascal refuses a field that hides one of an ancestor (objfpc).
        editor_->AddMemberToClass(cls, ckField, u"FQorAdded" + className);
        for (const auto& [name, visibility] :
             {std::pair{u"QorAddedPublic", scPublic}, std::pair{u"QorAddedPrivate", scPrivate}}) {
          const TVisibility wanted = visibility;
          TScriptedEntityDialog::script = [wanted](TEditable& e) {
            dynamic_cast<TMethodItem&>(e).SetVisibility(wanted);
            return true;
          };
          editor_->AddMemberToClass(cls, ckMethod, name);
        }
        std::string overridden;
        if (virtualMethod != nullptr) {
          TScriptedEntityDialog::script = [virtualMethod](TEditable& e) {
            auto& m = dynamic_cast<TMethodItem&>(e);
            m.AssignDeclaration(*virtualMethod);
            m.SetBindingKind(bkOverride);
            if (m.Visibility() == scDefault) m.SetVisibility(scPublic);
            return true;
          };
          editor_->AddMemberToClass(cls, ckMethod, String(virtualMethod->Name()));
          overridden = Upper(String(virtualMethod->Name()));
        }
        changed.push_back({Upper(className), overridden});
      } catch (const EQoToolsException& e) {
        EXPECT_EQ(ToUtf8(e.Message()).rfind("Cannot perform operation on bad formatted item", 0), 0u)
            << unit.name << " " << ToUtf8(className) << ": " << ToUtf8(e.Message());
        ++skipped["class refused: its end shares a line with its header or a member"];
      }
    }
    ++units;
    if (changed.empty()) continue;
    const test::EditedUnitResult edited =
        test::CompileEditedUnit(unit.folder, unit.name, ToUtf8(unit.text), Text(), unit.includeDir);
    if (!edited.notChecked.empty()) {
      ++skipped["not checked: " + edited.notChecked];
      --units;
      continue;
    }
    EXPECT_FALSE(edited.ppu.empty()) << unit.name << " no longer compiles after adding members\n" << edited.output;
    if (edited.ppu.empty()) continue;
    const std::vector<std::string> before = test::PpuSymbols(unit.ppu);
    const std::vector<std::string> after = test::PpuSymbols(edited.ppu);
    EXPECT_TRUE(std::includes(after.begin(), after.end(), before.begin(), before.end()))
        << unit.name << ": a symbol was lost";
    const std::vector<ProcDef> defs = ProcDefs(edited.ppu);
    for (const Changed& cls : changed) {
      // Classes in code that is not compiled have no symbol, and neither
      // have their new members.
      const std::string prefix = "TYPE SYMBOL " + cls.name + " :";
      if (std::none_of(before.begin(), before.end(), [&](const std::string& symbol) {
            return Upper(FromUtf8(symbol.substr(0, prefix.size()))) == prefix;
          })) {
        ++skipped["class in code that is not compiled"];
        continue;
      }
      ++classesChanged;
      EXPECT_EQ(AddedProcedures(defs, cls.name),
                (std::vector<std::string>{"QORADDEDPRIVATE private", "QORADDEDPUBLIC public"}))
          << unit.name << " " << cls.name;
      if (!cls.overridden.empty()) {
        ++overrides;
        EXPECT_TRUE(HasOverride(defs, cls.name, cls.overridden)) << unit.name << " " << cls.name;
      }
    }
    // One private field per compiled class.
    const auto fields = std::count_if(after.begin(), after.end(), [](const std::string& symbol) {
      return symbol.starts_with("Field Variable symbol FQorAdded") && symbol.ends_with("private");
    });
    const auto fieldsBefore = std::count_if(before.begin(), before.end(), [](const std::string& symbol) {
      return symbol.starts_with("Field Variable symbol FQorAdded");
    });
    EXPECT_EQ(fieldsBefore, 0) << unit.name;
    size_t compiledHere = 0;
    for (const Changed& cls : changed) {
      const std::string prefix = "TYPE SYMBOL " + cls.name + " :";
      compiledHere += std::any_of(before.begin(), before.end(), [&](const std::string& symbol) {
        return Upper(FromUtf8(symbol.substr(0, prefix.size()))) == prefix;
      });
    }
    EXPECT_EQ(static_cast<size_t>(fields), compiledHere) << unit.name;
  }
  std::cout << "units: " << units << ", classes changed: " << classesChanged << ", overrides: " << overrides
            << test::CountsText(skipped) << "\n";
  EXPECT_EQ(units, kSampleUnits) << "the sample has fewer compiling units than the check needs";
  EXPECT_GT(classesChanged, 100u);
  EXPECT_GT(overrides, 5u);
}

}  // namespace
}  // namespace qor
