// Adding methods through the Pascal module editor base on real Free Pascal
// units: every top-level class of a sample of units that compile (with
// fpc -Mdelphi, or in the mode the unit sets) gets a public and a private
// method, declared with InsertDeclaration (below a section keyword of its
// own) and implemented with InsertImplementation at ImplementationInsertLine.
// Each unit still compiles, and ppudump lists the two new methods of every
// class with their visibilities besides all the symbols it had.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "codemodel/model/items/ClassItems.h"
#include "codemodel/model/items/CodeItem.h"
#include "codemodel/model/items/MemberItems.h"
#include "codemodel/model/items/ModuleItem.h"
#include "corpus/PascalCorpus.h"
#include "editing/core/TextRangeEdits.h"
#include "editing/pascal/editor/PascalModuleEditor.h"
#include "platform/rtl/system/SysUtils.h"
#include "platform/rtl/text/String.h"
#include "tests/editing/PascalEditorFixture.h"
#include "tests/support/FpcUnitSample.h"
#include "tests/support/TestSupport.h"

namespace qor {
namespace {

constexpr size_t kSampleUnits = test::SampleSize(100);

class PascalModuleEditorFpcTest : public test::PascalEditorTest {
 protected:
  // The name written before the method names of the class's
  // implementations: that of an implementation the class has, else its
  // scoped name; "" for a generic class without one (its parameters are
  // written differently by mode).
  String ImplementationBaseClass(const TClassItem& cls) const {
    for (int i = 0; i < model_->GetChildCount(); ++i) {
      auto* impl = dynamic_cast<TMethodImplItem*>(model_->GetChild(i));
      if (impl != nullptr && impl->DeclRef() != nullptr && impl->DeclRef()->Parent() == &cls)
        return String(impl->BaseClass());
    }
    if (!cls.GenericNameText().empty() || cls.Name().find(u'<') != String::npos) return String();
    return cls.GetScopedName();
  }
  // The class's first method implementation in the text.
  TMethodImplItem* FirstImplementationOf(const TClassItem& cls) const {
    TMethodImplItem* first = nullptr;
    for (int i = 0; i < model_->GetChildCount(); ++i) {
      auto* impl = dynamic_cast<TMethodImplItem*>(model_->GetChild(i));
      if (impl != nullptr && impl->DeclRef() != nullptr && impl->DeclRef()->Parent() == &cls && impl->LineNr() >= 0 &&
          (first == nullptr || impl->LineNr() < first->LineNr()))
        first = impl;
    }
    return first;
  }
  // Adds a method of that visibility to the class: the section keyword and
  // the declaration above the class's "end", the implementation at the
  // implementation insertion line.
  void AddMethod(TClassItem& cls, const String& baseClass, TVisibility visibility, const String& name) {
    TEditTransaction transaction(*editor_);
    const int indent = GetLineIndent(*editor_, cls.LineNr());
    const int step = options_.BlockIndention();
    const int endLine = cls.GetLastLine();
    editor_->Buffer().Clear();
    editor_->Buffer().Add(StringOfChar(u' ', indent) + (visibility == scPublic ? u"public" : u"private"));
    editor_->InsertBuffer(nullptr, endLine, false);
    auto* method = cls.Add<TMethodItem>();
    method->SetName(name);
    method->SetVisibility(visibility);
    method->SetIndention(indent + step);
    method->SetLineNr(-1);
    const int declLine = editor_->InsertDeclaration(*method, endLine + 1, nullptr);
    ASSERT_EQ(ToUtf8(Trim(strings_.Get(declLine))), "procedure " + ToUtf8(name) + ";");
    auto* impl = model_->Add<TMethodImplItem>();
    impl->AssignDeclaration(*method);
    impl->SetBaseClass(baseClass);
    impl->SetLineNr(-1);
    method->SetImplRef(impl);
    impl->SetDeclRef(method);
    TStringList prolog;
    prolog.Add(u"{ added by the test }");
    // A class declared in the implementation section may come after the
    // line for new routines: its methods then go in front of its first
    // method implementation.
    int line = editor_->ImplementationInsertLine(nullptr);
    if (line <= cls.GetLastLine()) line = FirstImplementationOf(cls)->GetStartLine();
    const int header = editor_->InsertImplementation(*impl, line, &prolog, u"// nothing yet");
    ASSERT_EQ(ToUtf8(strings_.Get(header)), "procedure " + ToUtf8(baseClass) + "." + ToUtf8(name) + ";");
    ASSERT_EQ(ToUtf8(Trim(strings_.Get(impl->BeginLine()))), "begin");
    ASSERT_EQ(ToUtf8(Trim(strings_.Get(impl->EndLine()))), "end;");
    ASSERT_EQ(cls.GetLastLine(), endLine + 2) << ToUtf8(cls.Name()) << ": its end moved below the new lines";
  }

  test::TempDir dir_;
};

// The added methods of a compiled unit as ppudump lists their procedure
// definitions: "<alias name> <visibility>" for each one whose alias name
// holds the word QORADDED, sorted.
std::vector<std::string> AddedMethods(const std::string& ppu) {
  std::string dump;
  EXPECT_EQ(test::RunProgram({test::FindProgram("ppudump"), ppu}, &dump), 0) << ppu;
  std::vector<std::string> out;
  std::istringstream in(dump);
  std::string line;
  std::string visibility;
  while (std::getline(in, line)) {
    const size_t first = line.find_first_not_of(' ');
    if (first == std::string::npos) continue;
    const std::string text = line.substr(first);
    if (text == "Procedure definition") visibility.clear();
    const size_t colon = text.find(':');
    if (colon == std::string::npos) continue;
    std::string value = text.substr(colon + 1);
    value.erase(0, value.find_first_not_of(' '));
    if (text.starts_with("Visibility")) visibility = value;
    if (text.starts_with("Alias names") && value.find("QORADDED") != std::string::npos)
      out.push_back(value.substr(value.rfind('_') + 1) + " " + visibility);
  }
  std::sort(out.begin(), out.end());
  return out;
}

TEST_F(PascalModuleEditorFpcTest, AddedPublicAndPrivateMethodsCompile) {
  std::vector<std::string> candidates;
  if (const std::string missing = test::FpcSampleMissing(candidates); !missing.empty()) QOR_SKIP_MISSING() << missing;
  size_t units = 0;
  size_t classesChanged = 0;
  std::map<std::string, int> skipped;
  test::SampleUnit unit;
  for (size_t next = 0; units < kSampleUnits && test::NextCompilingSampleUnit(candidates, next, dir_, unit);) {
    const std::string& name = unit.name;
    const std::string& includeDir = unit.includeDir;
    const std::string& folder = unit.folder;
    const std::string& before = unit.ppu;
    std::string output;
    Load(unit.text);
    const std::vector<TClassItem*> classes = test::TopLevelClassesLastFirst(*model_, TCodeItems{ckClass});
    std::vector<std::string> changedClasses;
    for (TClassItem* cls : classes) {
      // A class whose "end" shares its line with the header or a member
      // (such as "TFoo = class(TBar) end;") has no line to insert above.
      const int endLine = cls->GetLastLine();
      if (endLine <= cls->GetHeaderLastLine() || !StartsText(u"end", Trim(strings_.Get(endLine)))) {
        ++skipped["class without lines of its own between header and end (such as \"class(Exception);\")"];
        continue;
      }
      if (editor_->ImplementationInsertLine(nullptr) <= endLine && FirstImplementationOf(*cls) == nullptr) {
        ++skipped["class of the implementation section below the routines, without method implementations"];
        continue;
      }
      const String baseClass = ImplementationBaseClass(*cls);
      if (baseClass.empty()) {
        ++skipped["generic class without method implementations"];
        continue;
      }
      AddMethod(*cls, baseClass, scPublic, u"QorAddedPublic");
      AddMethod(*cls, baseClass, scPrivate, u"QorAddedPrivate");
      if (HasFatalFailure()) return;
      changedClasses.push_back(ToUtf8(cls->Name()));
    }
    ++units;
    if (changedClasses.empty()) continue;
    classesChanged += changedClasses.size();
    const test::EditedUnitResult edited = test::CompileEditedUnit(folder, name, ToUtf8(unit.text), Text(), includeDir);
    if (!edited.notChecked.empty()) {
      ++skipped["not checked: " + edited.notChecked];
      --units;
      continue;
    }
    EXPECT_FALSE(edited.ppu.empty()) << name << " no longer compiles after adding methods\n" << edited.output;
    if (edited.ppu.empty()) continue;
    const std::vector<std::string> symbolsBefore = test::PpuSymbols(before);
    const std::vector<std::string> symbolsAfter = test::PpuSymbols(edited.ppu);
    EXPECT_TRUE(std::includes(symbolsAfter.begin(), symbolsAfter.end(), symbolsBefore.begin(), symbolsBefore.end()))
        << name << ": a symbol was lost";
    // Classes in code that is not compiled (such as "{$ifdef}" of an
    // undefined symbol) have no symbol, and neither have their new methods.
    size_t compiled = 0;
    for (const std::string& cls : changedClasses) {
      const std::string prefix = "Type symbol " + cls + " :";
      compiled += std::any_of(symbolsBefore.begin(), symbolsBefore.end(),
                              [&](const std::string& symbol) {
                                return SameText(FromUtf8(symbol.substr(0, prefix.size())), FromUtf8(prefix));
                              })
                      ? 1
                      : 0;
    }
    if (compiled < changedClasses.size())
      skipped["class in code that is not compiled"] += static_cast<int>(changedClasses.size() - compiled);
    std::vector<std::string> want;
    want.insert(want.end(), compiled, "QORADDEDPRIVATE private");
    want.insert(want.end(), compiled, "QORADDEDPUBLIC public");
    EXPECT_EQ(AddedMethods(edited.ppu), want) << name;
  }
  EXPECT_GE(units, kSampleUnits);
  std::cout << units << " units, " << classesChanged
            << " classes with two methods added; skipped:" << test::CountsText(skipped) << "\n";
}

}  // namespace
}  // namespace qor
