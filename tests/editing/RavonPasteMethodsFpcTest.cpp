// Methods of real Free Pascal units copied (and cut) out of a class of one
// unit and pasted into a class of another through the concrete Pascal
// editor, both units compiled with fpc afterwards.
//
// Which methods travel: a method can go into any class when its members
// copy alone, the wrapper unit the copy is, compiles: its declaration and
// body then need nothing but System, their own parameters and locals, and
// the other methods copied with it. Each source class gives the first of its
// placed methods (at most kMethodsPerCopy) that keep the growing copy
// compiling. A cut takes one such method whose name appears in its unit
// only on its declaration and implementation lines: nothing in the unit
// calls it, so the unit compiles without it (the units that use it are not
// compiled again). No travelling method may name its class: in the copy the
// wrapper class has that name, in the target nothing has.
//
// Where they go: the first public top-level class with visibility sections
// of the next sample unit (in the sample's order) that compiles alone and
// has no member of any pasted name. That unit, as it stood, is the source
// of the next copy.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <string>
#include <vector>

#include "codemodel/model/items/ClassItems.h"
#include "codemodel/model/items/CodeItem.h"
#include "codemodel/model/items/MemberItems.h"
#include "codemodel/model/items/ModuleItem.h"
#include "editing/entities/EntityTransfer.h"
#include "editing/pascal/editor/RavonEditor.h"
#include "editing/records/EntityClipboard.h"
#include "platform/rtl/text/String.h"
#include "tests/editing/PascalEditorFixture.h"
#include "tests/editing/RavonEditorFixture.h"
#include "tests/support/FpcUnitSample.h"
#include "tests/support/TestSupport.h"

namespace qor {
namespace {

constexpr size_t kMethodsPerCopy = 3;
constexpr int kMethodTries = 8;  // methods of a class tried for a copy
constexpr size_t kUnits = 150;   // sample units looked at, at most

// A method on its way: its name and the lines below its implementation's
// header, as the source has them.
struct TravellingMethod {
  String name;
  std::string body;
};

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

// How often word stands in text as a whole identifier, case ignored.
int WordCount(const std::string& text, const std::string& word) {
  const std::string lower = Lower(text);
  const std::string wanted = Lower(word);
  const auto isIdent = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
  int count = 0;
  for (size_t at = lower.find(wanted); at != std::string::npos; at = lower.find(wanted, at + 1)) {
    const bool before = at > 0 && isIdent(lower[at - 1]);
    const bool after = at + wanted.size() < lower.size() && isIdent(lower[at + wanted.size()]);
    if (!before && !after) ++count;
  }
  return count;
}

class RavonPasteMethodsFpcTest : public test::RavonEditorTest {
 protected:
  void SetUp() override {
    test::RavonEditorTest::SetUp();
    missing_ = test::FpcSampleMissing(candidates_);
    if (!missing_.empty()) QOR_SKIP_MISSING() << missing_;
  }

  static std::string Body(const TStringList& copy) {
    std::string text;
    for (int i = 1; i < copy.Count(); ++i) text += ToUtf8(copy.Get(i)) + "\n";
    return text;
  }
  std::string BodyOf(const TProcItem& impl) const {
    std::string text;
    for (int i = impl.GetHeaderLastLine() + 1; i <= impl.GetLastLine(); ++i) text += ToUtf8(strings_.Get(i)) + "\n";
    return text;
  }
  // The lines of an item, from its prolog on.
  std::string LinesOf(const TCodeItem& item) const {
    std::string text;
    for (int i = item.GetStartLine(); i <= item.GetLastLine(); ++i) text += ToUtf8(strings_.Get(i)) + "\n";
    return text;
  }
  // The public top-level classes with visibility sections, by position.
  std::vector<TClassItem*> SectionClasses() const {
    std::vector<TClassItem*> out;
    for (TClassItem* cls : test::TopLevelClasses(*model_, TCodeItems{ckClass})) {
      const auto classifier = cls->GetClassifier();
      if (cls->Parent() == model_ && cls->LineNr() >= 0 && kInterfaceSectionVisibilities.Contains(cls->Visibility()) &&
          classifier != nullptr && classifier->HasVisibilitySections() && cls->Name().find(u'<') == String::npos)
        out.push_back(cls);
    }
    std::sort(out.begin(), out.end(), [](const TCodeItem* a, const TCodeItem* b) { return a->LineNr() < b->LineNr(); });
    return out;
  }
  // The placed methods of cls with placed implementations.
  static std::vector<TMethodItem*> PlacedMethods(const TClassItem& cls) {
    std::vector<TMethodItem*> out;
    for (int i = 0; i < cls.GetChildCount(); ++i) {
      auto* method = dynamic_cast<TMethodItem*>(cls.GetChild(i));
      if (method == nullptr || method->Kind() != ckMethod || method->LineNr() < 0) continue;
      const TProcItem* impl = method->ImplRef();
      if (impl == nullptr || impl->LineNr() < 0 || method->IsAbstractMethod() || method->HasDirective(pdExternal))
        continue;
      out.push_back(method);
    }
    std::sort(out.begin(), out.end(), [](const TCodeItem* a, const TCodeItem* b) { return a->LineNr() < b->LineNr(); });
    return out;
  }
  static int MethodCount(const TClassItem& cls) {
    int count = 0;
    for (int i = 0; i < cls.GetChildCount(); ++i) count += cls.GetChild(i)->Kind() == ckMethod ? 1 : 0;
    return count;
  }
  // The members copy of methods, or an empty list when the copy alone does
  // not compile. The copy's class header names the class's ancestors, which
  // the copy alone does not know: it is compiled without them (the members
  // are what travels).
  bool CopyCompilesAlone(TClassItem& cls, const TEntityList& methods, const std::string& folder, TStringList& copy) {
    copy.Clear();
    CopyEntitiesToStrings(*editor_, eckMembers, &cls, copy, methods);
    std::string text = Body(copy);
    const std::string header = ToUtf8(cls.Name()) + " = class(";
    if (const size_t at = text.find(header); at != std::string::npos) {
      const size_t open = at + header.size() - 1;
      const size_t end = text.find('\n', open);
      text.erase(open, end - open);
    }
    std::string output;
    return !test::CompileUnitText(folder, "_qo_copy_buffer_.pas", text, folder, &output).empty();
  }

  // Pastes copy into the first fitting class of unit: false when the unit
  // has none. Checks the methods arrived and the unit compiles; what could
  // not be checked lands in skipped.
  bool PasteInto(const test::SampleUnit& unit, const TStringList& copy, const std::vector<TravellingMethod>& methods,
                 const std::string& what, std::map<std::string, int>& skipped, bool& checked) {
    checked = false;
    Load(unit.text);
    TClassItem* target = nullptr;
    for (TClassItem* cls : SectionClasses()) {
      const bool free = std::none_of(methods.begin(), methods.end(),
                                     [&](const TravellingMethod& m) { return cls->FindChild(m.name) != nullptr; });
      if (free) {
        target = cls;
        break;
      }
    }
    if (target == nullptr) return false;
    const String targetName = String(target->Name());
    const int before = MethodCount(*target);
    const std::string original = Text();
    TStringList lines;
    lines.Assign(copy);
    editor_->PasteText(target, target, nullptr, lines);
    const std::string edited = Text();
    const std::string context = what + " into " + ToUtf8(targetName) + " of " + unit.name;
    // Read back: the declarations and implementations are there, each
    // implementation with the body it had.
    Load(FromUtf8(edited));
    auto* pasted = dynamic_cast<TClassItem*>(model_->FindChild(targetName, TCodeItems{ckClass}));
    if (pasted == nullptr) {
      ADD_FAILURE() << context << ": the class is gone\n" << edited;
      checked = true;
      return true;
    }
    EXPECT_EQ(MethodCount(*pasted), before + static_cast<int>(methods.size())) << context;
    for (const TravellingMethod& m : methods) {
      const auto* method = dynamic_cast<const TMethodItem*>(pasted->FindChild(m.name, TCodeItems{ckMethod}));
      const TProcItem* impl = method != nullptr ? method->ImplRef() : nullptr;
      if (impl == nullptr || impl->LineNr() < 0) {
        ADD_FAILURE() << context << ": no declaration and implementation of " << ToUtf8(m.name) << "\n" << edited;
        continue;
      }
      EXPECT_EQ(BodyOf(*impl), m.body) << context << ": " << ToUtf8(m.name);
    }
    const test::EditedUnitResult result =
        test::CompileEditedUnit(unit.folder + "/paste", unit.name, original, edited, unit.includeDir);
    if (!result.notChecked.empty()) {
      ++skipped["target: " + result.notChecked];
      return true;
    }
    EXPECT_FALSE(result.ppu.empty()) << context << "\n" << result.output << "\n" << edited;
    checked = true;
    return true;
  }

  // Runs the cases over the sample: copy (or cut) out of one unit, paste
  // into the next; the number of cases checked.
  int RunCases(bool cut, int wanted, std::map<std::string, int>& skipped) {
    test::TempDir work;
    size_t next = 0;
    int checked = 0;
    test::SampleUnit unit;
    TStringList copy;
    std::vector<TravellingMethod> travelling;  // empty: nothing on its way
    std::string what;
    for (size_t units = 0;
         units < kUnits && checked < wanted && test::NextCompilingSampleUnit(candidates_, next, work, unit); ++units) {
      if (!travelling.empty()) {
        bool done = false;
        if (PasteInto(unit, copy, travelling, what, skipped, done)) {
          if (done) ++checked;
        } else {
          ++skipped["no class to paste into"];
        }
        if (checked >= wanted) break;
        // The same unit, as it stands, gives the next copy.
      }
      travelling.clear();
      Load(unit.text);
      const std::string text = Text();
      for (TClassItem* cls : SectionClasses()) {
        TEntityList chosen;
        int tries = 0;
        for (TMethodItem* method : PlacedMethods(*cls)) {
          if (chosen.size() >= (cut ? 1u : kMethodsPerCopy) || tries >= kMethodTries) break;
          // The wrapper class of the copy has the source class's name: a
          // method naming it would compile there and nowhere else.
          if (WordCount(LinesOf(*method) + LinesOf(*method->ImplRef()), ToUtf8(cls->Name())) != 1) continue;
          if (cut && WordCount(text, ToUtf8(method->Name())) != 2) continue;
          ++tries;
          TEntityList attempt = chosen;
          attempt.push_back(method);
          if (CopyCompilesAlone(*cls, attempt, unit.folder + "/try" + std::to_string(method->LineNr()), copy))
            chosen = attempt;
        }
        if (chosen.empty()) continue;
        for (TCodeItem* item : chosen) {
          const auto* method = dynamic_cast<const TMethodItem*>(item);
          travelling.push_back({String(method->Name()), BodyOf(*method->ImplRef())});
        }
        what = std::string(cut ? "cut" : "copy") + " of " + ToUtf8(cls->Name()) + " (" + unit.name + ")";
        ExpectCopyCompiles(CopyCompilesAlone(*cls, chosen, unit.folder + "/copy", copy), what);
        if (!cut) {
          EXPECT_EQ(Text(), text) << what << ": a copy changed its source";
          break;
        }
        // The cut: the copy from the editor's transfer, the unit without
        // the method, compiling.
        const String className = String(cls->Name());
        const String name = travelling.front().name;
        copy.Clear();
        TransferEntitiesToStrings(*editor_, eckMembers, cls, copy, chosen);
        const std::string edited = Text();
        Load(FromUtf8(edited));
        EXPECT_EQ(Class(ToUtf8(className).c_str()).FindChild(name), nullptr) << what << "\n" << edited;
        EXPECT_EQ(WordCount(edited, ToUtf8(name)), 0) << what << "\n" << edited;
        const test::EditedUnitResult result =
            test::CompileEditedUnit(unit.folder + "/cut", unit.name, text, edited, unit.includeDir);
        if (!result.notChecked.empty()) {
          ++skipped["source: " + result.notChecked];
          travelling.clear();
          break;
        }
        EXPECT_FALSE(result.ppu.empty()) << what << "\n" << result.output << "\n" << edited;
        break;
      }
      if (travelling.empty()) ++skipped["no methods that travel"];
    }
    return checked;
  }
  // A copy that compiled method by method compiles as a whole.
  static void ExpectCopyCompiles(bool compiled, const std::string& what) {
    EXPECT_TRUE(compiled) << what << ": the copy of the chosen methods does not compile alone";
  }

  std::vector<std::string> candidates_;
  std::string missing_;
};

TEST_F(RavonPasteMethodsFpcTest, MethodsCopiedBetweenClassesOfRealUnitsKeepBothCompiling) {
  constexpr int kWanted = static_cast<int>(test::SampleSize(12));
  std::map<std::string, int> skipped;
  EXPECT_EQ(RunCases(false, kWanted, skipped), kWanted) << test::CountsText(skipped);
}

TEST_F(RavonPasteMethodsFpcTest, MethodsCutFromAClassOfARealUnitAndPastedIntoAnotherKeepBothCompiling) {
  constexpr int kWanted = 3;  // what the sample holds: few methods are called by nothing in their unit
  std::map<std::string, int> skipped;
  EXPECT_EQ(RunCases(true, kWanted, skipped), kWanted) << test::CountsText(skipped);
}

}  // namespace
}  // namespace qor
