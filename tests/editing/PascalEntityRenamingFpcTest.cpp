// Renaming entities of real Free Pascal units through the concrete editor:
// for each unit of a sample that compiles as it stands, every top-level
// class, every method and every field of those classes is renamed to a
// fresh name, one rename per run on a fresh copy of the unit, with the
// references in the whole unit (the scope dialog answered "module"). Each
// renamed unit must still compile, and ppudump's symbol list of the unit
// must differ from the original's only by the renamed name. A rename the
// editor refuses is counted with its reason; one that listed references it
// left (with statements, qualified uses of another type's member) is
// counted apart, compiled, and not held to compile.
//
// A name the rename cannot follow by the unit alone is not tried (counted
// by reason): one the unit declares more than once, a method that overrides,
// reintroduces or answers a message of an ancestor (the ancestor is in
// another unit), one named after "inherited", a member of a class that
// implements interfaces (the interface's method keeps its name), and every
// name of a unit that includes source files ({$I name}: the editor edits
// the unit's own text, not theirs).
//
// The sample is QOR_PASCAL_RENAME_SAMPLE units (default 3) with at most
// QOR_PASCAL_RENAME_PER_UNIT renames each (default 4; 0: all), so that the
// suite stays quick; scripts/pascal-rename-corpus.sh runs 100 units, all
// of their names.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "codemodel/lex/PascalTokenizer.h"
#include "codemodel/lex/Tokenizers.h"
#include "codemodel/model/items/ClassItems.h"
#include "codemodel/model/items/MemberItems.h"
#include "codemodel/model/items/ModuleItem.h"
#include "editing/core/ModuleEditorData.h"
#include "editing/core/ModuleEditorHooks.h"
#include "editing/pascal/editor/RavonEditor.h"
#include "foundation/core/MessageServer.h"
#include "foundation/core/QoExceptions.h"
#include "platform/rtl/system/SysUtils.h"
#include "platform/rtl/text/String.h"
#include "tests/editing/CommandFixture.h"
#include "tests/editing/PascalEditorFixture.h"
#include "tests/editing/RavonEditorFixture.h"
#include "tests/support/FpcUnitSample.h"
#include "tests/support/TestSupport.h"

namespace qor {
namespace {

size_t EnvSize(const char* name, size_t fallback) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != 0 ? static_cast<size_t>(std::atoi(value)) : fallback;
}

std::string Upper(const std::string& text) { return ToUtf8(UpperCase(FromUtf8(text))); }

bool IdentChar(char c) {
  return c == '_' || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// text (upper case) with every whole-identifier run oldName (upper case)
// replaced by newName; "$" and "_$" separate the parts of mangled names.
std::string ReplaceWord(const std::string& text, const std::string& oldName, const std::string& newName) {
  std::string out;
  size_t i = 0;
  while (i < text.size()) {
    if (text.compare(i, oldName.size(), oldName) == 0 && (i == 0 || !IdentChar(text[i - 1]) || text[i - 1] == '_') &&
        (i + oldName.size() == text.size() || !IdentChar(text[i + oldName.size()]))) {
      out += newName;
      i += oldName.size();
    } else {
      out += text[i++];
    }
  }
  return out;
}

// One name to rename: a class (member empty), or a member of a class.
struct TCandidate {
  String className;
  String member;
  TCodeItemKind kind;
};

std::string KindName(TCodeItemKind kind) { return kind == ckClass ? "class" : kind == ckMethod ? "method" : "field"; }

// The identifiers that follow "inherited" in the text, upper case.
std::vector<std::string> InheritedNames(const String& text) {
  std::vector<std::string> names;
  TPascalTokenizer t(text);
  t.SetNumberMode(true);
  t.SetTolerateInvalid(true);
  bool after = false;
  for (TTokenKind kind = t.NextToken(); kind != TTokenKind::End; kind = t.NextToken()) {
    if (kind == TTokenKind::Comment || kind == TTokenKind::Directive) continue;
    if (after && kind == TTokenKind::Identifier) names.push_back(Upper(ToUtf8(t.TokenText())));
    after = kind == TTokenKind::Identifier && SameText(t.TokenView(), u"inherited");
  }
  return names;
}

// The text holds an include directive ({$I name} or {$INCLUDE name}; not
// the switches {$I+} and {$I-}).
bool IncludesSources(const String& text) {
  const std::string upper = Upper(ToUtf8(text));
  for (const char* directive : {"{$I ", "{$INCLUDE "}) {
    for (size_t at = upper.find(directive); at != std::string::npos; at = upper.find(directive, at + 1)) {
      const size_t name = upper.find_first_not_of(' ', at + std::string(directive).size());
      if (name != std::string::npos && upper[name] != '+' && upper[name] != '-' && upper[name] != '}') return true;
    }
  }
  return false;
}

// How many items of the model (implementations left out) are named name.
int Declarations(const TModuleItem& model, const String& name) {
  TCodeItem::TCodeItemList items;
  model.GetItems(items, kAllKinds, true);
  int count = 0;
  for (const TCodeItem* item : items) {
    if (item->Kind() == ckMethodImpl) continue;
    if (dynamic_cast<const TProcItem*>(item) != nullptr && static_cast<const TProcItem*>(item)->DeclRef() != nullptr)
      continue;
    TStringList parts;
    parts.SetCommaText(String(item->Name()));
    for (int i = 0; i < parts.Count(); ++i) count += SameText(Trim(parts.Get(i)), name) ? 1 : 0;
  }
  return count;
}

class PascalEntityRenamingFpcTest : public test::RavonEditorTest {
 protected:
  void SetUp() override {
    RavonEditorTest::SetUp();
    previousServer_ = SetMessageServer(std::make_unique<TCapturingMessageServer>());
    TModuleEditorHooks hooks;
    hooks.EditRenameScope = [](TRenameScopeData& data) {
      data.RenameScope = mrsModule;
      return true;
    };
    hooks_ = std::make_unique<TModuleEditorHooksScope>(std::move(hooks));
  }
  void TearDown() override {
    hooks_.reset();
    SetMessageServer(std::move(previousServer_));
    RavonEditorTest::TearDown();
  }
  size_t Listed() const { return static_cast<TCapturingMessageServer&>(MessageServer()).Messages().size(); }
  void ClearListed() { static_cast<TCapturingMessageServer&>(MessageServer()).Clear(); }

  // The names of the unit to rename; the others counted in notTried.
  std::vector<TCandidate> Candidates(const String& text, std::map<std::string, int>& notTried) {
    std::vector<TCandidate> list;
    if (IncludesSources(text)) {
      ++notTried["unit: includes source files"];
      return list;
    }
    const std::vector<std::string> inherited = InheritedNames(text);
    auto tryName = [&](const String& name, const std::string& kind) {
      if (Declarations(*model_, name) > 1) {
        ++notTried[kind + ": the unit declares the name more than once"];
        return false;
      }
      if (std::find(inherited.begin(), inherited.end(), Upper(ToUtf8(name))) != inherited.end()) {
        ++notTried[kind + ": named after inherited"];
        return false;
      }
      return true;
    };
    for (TClassItem* cls : test::TopLevelClasses(*model_, TCodeItems{ckClass})) {
      const String className = String(cls->Name());
      if (!cls->GenericNameText().empty() || className.find(u'<') != String::npos) {
        ++notTried["class: generic"];
        continue;
      }
      if (editor_->ConditionalDepthAt(cls->LineNr()) > 0) {
        ++notTried["class: in a conditional block"];
        continue;
      }
      if (tryName(className, "class")) list.push_back({className, String(), ckClass});
      if (!cls->Interfaces().empty()) {
        ++notTried["members: the class implements interfaces"];
        continue;
      }
      for (int i = 0; i < cls->GetChildCount(); ++i) {
        TCodeItem* child = cls->GetChild(i);
        if (child->LineNr() < 0) continue;
        if (auto* method = dynamic_cast<TMethodItem*>(child); method != nullptr && child->Kind() == ckMethod) {
          const TBindingKind binding = method->GetBindingKind();
          if (binding == bkOverride || binding == bkMessage || method->HasDirective(pdReintroduce)) {
            ++notTried["method: overrides, reintroduces or answers a message"];
            continue;
          }
          if (tryName(String(child->Name()), "method")) list.push_back({className, String(child->Name()), ckMethod});
        } else if (dynamic_cast<TFieldItem*>(child) != nullptr) {
          if (String(child->Name()).find(u',') != String::npos) {
            ++notTried["field: declared with others"];
            continue;
          }
          if (tryName(String(child->Name()), "field")) list.push_back({className, String(child->Name()), ckField});
        }
      }
    }
    return list;
  }

  TCodeItem* Find(const TCandidate& c) {
    auto* cls = dynamic_cast<TClassItem*>(model_->FindChild(c.className, TCodeItems{ckClass}));
    if (cls == nullptr || c.member.empty()) return cls;
    return cls->FindChild(c.member, TCodeItems{c.kind});
  }

 private:
  std::unique_ptr<TQorMessageServer> previousServer_;
  std::unique_ptr<TModuleEditorHooksScope> hooks_;
};

TEST_F(PascalEntityRenamingFpcTest, RenamedClassesMethodsAndFieldsKeepTheUnitsCompiling) {
  std::vector<std::string> candidates;
  if (const std::string missing = test::FpcSampleMissing(candidates); !missing.empty()) QOR_SKIP_MISSING() << missing;
  const size_t wanted = EnvSize("QOR_PASCAL_RENAME_SAMPLE", 3);
  const size_t perUnit = EnvSize("QOR_PASCAL_RENAME_PER_UNIT", 4);
  test::TempDir dir;
  size_t units = 0;
  size_t tried = 0;
  size_t compiled = 0;
  size_t listed = 0;
  std::map<std::string, int> refused;
  std::map<std::string, int> notTried;
  std::map<std::string, int> notChecked;
  test::SampleUnit unit;
  int fresh = 0;
  for (size_t next = 0; units < wanted && test::NextCompilingSampleUnit(candidates, next, dir, unit);) {
    Load(unit.text);
    std::vector<TCandidate> names = Candidates(unit.text, notTried);
    if (names.empty()) continue;
    ++units;
    if (perUnit > 0 && names.size() > perUnit) names.resize(perUnit);
    const std::vector<std::string> before = test::PpuSymbols(unit.ppu);
    const std::string originalText = Text();
    for (const TCandidate& c : names) {
      Load(unit.text);
      TCodeItem* item = Find(c);
      ASSERT_NE(item, nullptr) << unit.name << " " << ToUtf8(c.className) << " " << ToUtf8(c.member);
      const String oldName = String(item->Name());
      const String newName = (c.kind == ckClass ? u"TQorRenamed" : u"QorRenamed") + IntToStr(++fresh);
      ++tried;
      ClearListed();
      try {
        editor_->RenameItem(item, oldName, newName);
      } catch (const EQoToolsException& e) {
        ++refused[KindName(c.kind) + ": " + ToUtf8(e.Message()).substr(0, 60)];
        std::cout << unit.name << " " << ToUtf8(oldName) << " refused: " << ToUtf8(e.Message()) << "\n";
        EXPECT_EQ(Text(), originalText) << "a refused rename changed " << unit.name;
        continue;
      }
      const bool leftSome = Listed() > 0;
      if (leftSome) ++listed;
      const test::EditedUnitResult edited =
          test::CompileEditedUnit(unit.folder, unit.name, ToUtf8(unit.text), Text(), unit.includeDir);
      if (!edited.notChecked.empty()) {
        ++notChecked[edited.notChecked];
        continue;
      }
      if (edited.ppu.empty()) {
        EXPECT_TRUE(leftSome) << unit.name << ": renaming " << KindName(c.kind) << " " << ToUtf8(oldName)
                              << " broke the unit\n"
                              << edited.output;
        continue;
      }
      ++compiled;
      std::vector<std::string> expected;
      const std::string oldUpper = Upper(ToUtf8(oldName));
      const std::string newUpper = Upper(ToUtf8(newName));
      for (const std::string& line : before) {
        // The unit's own initialization and finalization procedures keep
        // their names ("$UNIT_$$_INIT$").
        const std::string upper = Upper(line);
        const bool unitProcedure =
            upper.find("_$$_INIT$ ") != std::string::npos || upper.find("_$$_FINALIZE$ ") != std::string::npos;
        expected.push_back(unitProcedure ? upper : ReplaceWord(upper, oldUpper, newUpper));
      }
      std::vector<std::string> after;
      for (const std::string& line : test::PpuSymbols(edited.ppu)) after.push_back(Upper(line));
      std::sort(expected.begin(), expected.end());
      std::sort(after.begin(), after.end());
      std::vector<std::string> missing;
      std::vector<std::string> extra;
      std::set_difference(expected.begin(), expected.end(), after.begin(), after.end(), std::back_inserter(missing));
      std::set_difference(after.begin(), after.end(), expected.begin(), expected.end(), std::back_inserter(extra));
      EXPECT_EQ(extra, missing) << unit.name << ": renaming " << ToUtf8(oldName) << " to " << ToUtf8(newName)
                                << " (left: symbols the renamed unit has that were not expected)";
    }
  }
  std::cout << "units: " << units << "\nrenames tried: " << tried << ", compiled: " << compiled << ", refused: " <<
      [&] {
        int n = 0;
        for (const auto& [reason, count] : refused) n += count;
        return n;
      }()
            << ", left references listed: " << listed << "\nrefused by reason:" << test::CountsText(refused)
            << "\nnot tried:" << test::CountsText(notTried) << "\nnot checked:" << test::CountsText(notChecked) << "\n";
  EXPECT_GT(compiled, 0u);
}

}  // namespace
}  // namespace qor
