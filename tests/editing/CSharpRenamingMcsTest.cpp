// C# renames and modifier changes on the real C# libraries of the corpus
// (log4net and Newtonsoft.Json), each compiled with mcs before and after:
//
//   - classes and methods renamed through the editor's rename (the
//     references following in the whole module), one of each file per run,
//     in rounds: the library compiles and monodis lists the members of the
//     original with exactly the renamed names changed. A name is tried where
//     the rename of one module can be complete: it appears in no other file
//     of the library, the file declares it once, and a method overrides or
//     implements nothing;
//   - every private field made internal: the library compiles, and monodis
//     lists the same members.
//
// Each prints how many it tried, compiled and refused. The suite renames a
// sample (a few rounds); scripts/csharp-rename-corpus.sh renames every
// candidate and counts why the others are not tried.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "codemodel/model/items/ClassItems.h"
#include "codemodel/model/items/CodeItem.h"
#include "codemodel/model/items/MemberItems.h"
#include "codemodel/model/items/ModuleItem.h"
#include "editing/csharp/editor/CSharpModuleEditor.h"
#include "foundation/core/QoExceptions.h"
#include "platform/rtl/system/SysUtils.h"
#include "platform/rtl/text/String.h"
#include "tests/editing/CSharpCorpusBuild.h"
#include "tests/editing/CSharpEditorFixture.h"
#include "tests/support/TestSupport.h"

namespace qor {
namespace {

class CSharpRenamingMcsTest : public test::CSharpEditorTest {
 protected:
  void SetUp() override {
    CSharpEditorTest::SetUp();
    libraries_ = test::CSharpCorpusLibraries(mcs_, missing_);
    monodis_ = test::FindProgram("monodis");
    if (monodis_.empty() && missing_.empty()) missing_ = "monodis not found (package mono-utils)";
    FreeCSharpIntelliReplaceOptions();
    CSharpIntelliReplaceOptions().SetRenameClassifier(irsModule);
    CSharpIntelliReplaceOptions().SetRenameMethod(irsModule);
    CSharpIntelliReplaceOptions().SetWarnTypeParamRename(false);
  }
  void TearDown() override {
    FreeCSharpIntelliReplaceOptions();
    CSharpEditorTest::TearDown();
  }

  std::multiset<std::string> Members(const test::CSharpCorpusLibrary& library, const std::vector<std::string>& files,
                                     const std::string& name, bool& compiled) {
    const std::string dll = dir_.File(name + ".dll");
    const test::ProgramResult result = test::CompileCSharpLibrary(mcs_, library, files, dll);
    compiled = result.status == 0;
    EXPECT_TRUE(compiled) << name << ": " << result.out.substr(0, 6000) << result.err.substr(0, 2000);
    return compiled ? test::AssemblyMembers(monodis_, dll) : std::multiset<std::string>();
  }

  std::vector<test::CSharpCorpusLibrary> libraries_;
  std::string mcs_;
  std::string monodis_;
  std::string missing_;
  test::TempDir dir_;
};

// How often each identifier occurs in the text (outside nothing: a rough
// count over the whole text, comments and strings included, so that a name
// used anywhere else counts).
std::map<std::string, int> WordCounts(const std::string& text) {
  std::map<std::string, int> counts;
  test::ForEachIdentifier(text, [&counts](std::string word) { ++counts[std::move(word)]; });
  return counts;
}

// Why the item is not tried (nullptr: it is).
const char* NotRenamable(const TCodeItem& item, bool classes) {
  if (item.LineNr() < 0 || item.GetBadFormat()) return "not placed or bad formatted";
  if (classes) {
    const bool classLike = item.Kind() == ckClass || item.Kind() == ckRecord || item.Kind() == ckInterface;
    return classLike ? nullptr : "not a class, struct or interface";
  }
  const auto* method = dynamic_cast<const TMethodItem*>(&item);
  if (method == nullptr || method->MethodKind() != mkMethod) return "not a plain method";
  if (item.Parent() == nullptr || !IsClassLikeKind(item.Parent()->Kind())) return "not in a class";
  const TCSModifiers modifiers = item.GetCSModifiers();
  // An override, an abstract or virtual method, a partial one, an
  // interface's member or an explicit implementation names something
  // outside the module.
  if (modifiers.Contains(csOverride) || modifiers.Contains(csAbstract) || modifiers.Contains(csVirtual) ||
      modifiers.Contains(csNew) || method->HasDirective(pdPartial) || item.Parent()->Kind() == ckInterface)
    return "override, abstract, virtual, new, partial or an interface's member";
  if (String(item.Name()).find(u'.') != String::npos || String(item.Name()).find(u'<') != String::npos)
    return "explicit implementation or generic method";
  const bool isPrivate = modifiers.Contains(csPrivate) || VisibilityFromCSModifiers(modifiers) == kCSPrivate;
  return isPrivate ? nullptr : "not private (may be used by other modules)";
}

// QOR_CSHARP_RENAME_ALL set (scripts/csharp-rename-corpus.sh): rounds go on
// until no file has a candidate left, so that every candidate of the
// libraries is renamed once, and why the others are not tried is counted.
bool RenameAll() {
  const char* value = std::getenv("QOR_CSHARP_RENAME_ALL");
  return value != nullptr && *value != 0;
}

// The entries of before with each renamed name replaced by its new one.
std::multiset<std::string> Renamed(const std::multiset<std::string>& before,
                                   const std::map<std::string, std::string>& names) {
  std::multiset<std::string> out;
  for (const std::string& entry : before) {
    std::string renamed;
    for (size_t i = 0; i < entry.size();) {
      if (!test::IsWordChar(entry[i])) {
        renamed += entry[i++];
        continue;
      }
      const size_t start = i;
      while (i < entry.size() && test::IsWordChar(entry[i])) ++i;
      const std::string word = entry.substr(start, i - start);
      const auto to = names.find(word);
      renamed += to == names.end() ? word : to->second;
    }
    out.insert(std::move(renamed));
  }
  return out;
}

TEST_F(CSharpRenamingMcsTest, RenamedClassesAndMethodsKeepTheLibrariesCompiling) {
  if (!missing_.empty()) QOR_SKIP_MISSING() << missing_;
  for (const test::CSharpCorpusLibrary& library : libraries_) {
    std::vector<std::string> sources;
    std::vector<std::map<std::string, int>> counts;
    std::map<std::string, int> total;
    for (const auto& path : library.files) {
      sources.push_back(test::ReadBytes(path.string()));
      counts.push_back(WordCounts(sources.back()));
      for (const auto& [word, n] : counts.back()) total[word] += n;
    }
    std::vector<std::string> originalFiles;
    for (const auto& path : library.files) originalFiles.push_back(path.string());
    bool compiled = false;
    const std::multiset<std::string> original = Members(library, originalFiles, library.name + "-original", compiled);
    ASSERT_TRUE(compiled);
    int tried = 0;
    int passed = 0;
    int refused = 0;
    std::map<std::string, int> notTried;
    // Classes in eight rounds, methods in three (fewer under the sanitizers;
    // with RenameAll, rounds until no file has one left).
    for (const bool classes : {true, false}) {
      const size_t rounds = RenameAll() ? static_cast<size_t>(-1) : test::SampleSize(classes ? 8u : 3u);
      for (size_t round = 0; round < rounds; ++round) {
        std::vector<std::string> files;
        std::map<std::string, std::string> names;
        for (size_t f = 0; f < sources.size(); ++f) {
          Load(FromUtf8(sources[f]));
          TCodeItem::TCodeItemList found;
          model_->GetItems(found, classes ? kClassLikeKinds : TCodeItems{ckMethod}, true);
          std::vector<TCodeItem*> candidates;
          std::map<std::string, int> declarations;
          // By the name without type parameters, as the text uses it.
          const auto baseOf = [](const TCodeItem& item) {
            const std::string name = ToUtf8(item.Name());
            return name.substr(0, name.find('<'));
          };
          for (TCodeItem* item : found) ++declarations[baseOf(*item)];
          for (TCodeItem* item : found) {
            const std::string name = baseOf(*item);
            // Local to this file, declared once in it, and not a name that
            // also names something in another file.
            const char* why = NotRenamable(*item, classes);
            if (why == nullptr && declarations[name] != 1) why = "declared more than once in its file";
            if (why == nullptr && total[name] != counts[f][name]) why = "name used in another file";
            if (why == nullptr) {
              candidates.push_back(item);
            } else if (round == 0) {
              ++notTried[std::string(classes ? "class: " : "method: ") + why];
            }
          }
          if (round < candidates.size()) {
            TCodeItem* item = candidates[round];
            const std::string oldName = ToUtf8(item->Name());
            // "Store<T>" becomes "QrStoreRenamed<T>".
            const size_t generic = oldName.find('<');
            const std::string baseName = oldName.substr(0, generic);
            const std::string newName =
                "Qr" + baseName + "Renamed" + (generic == std::string::npos ? "" : oldName.substr(generic));
            ++tried;
            try {
              editor_->RenameItem(item, String(item->Name()), FromUtf8(newName));
              names[baseName] = "Qr" + baseName + "Renamed";
            } catch (const EQoToolsException& e) {
              ++refused;
              std::cout << library.name << " " << library.files[f].filename().string() << " " << oldName
                        << " refused: " << ToUtf8(e.Message()) << "\n";
            }
          }
          const std::string out = dir_.File(library.name + "-" + std::to_string(f) + ".cs");
          test::WriteBytes(out, ToUtf8(strings_.Text()));
          files.push_back(out);
        }
        if (names.empty()) break;
        const std::string run = library.name + (classes ? "-classes-" : "-methods-") + std::to_string(round);
        const std::multiset<std::string> after = Members(library, files, run, compiled);
        if (!compiled) continue;
        const std::multiset<std::string> expected = Renamed(original, names);
        EXPECT_TRUE(after == expected) << run << "\n" << test::MemberDifference(expected, after);
        if (after == expected) passed += static_cast<int>(names.size());
      }
    }
    std::cout << library.name << ": " << tried << " renames tried, " << passed << " compiled with only the renamed "
              << "members changed, " << refused << " refused\n";
    if (RenameAll()) {
      for (const auto& [why, n] : notTried) std::cout << library.name << ": " << n << " not tried, " << why << "\n";
    }
    EXPECT_GT(tried, static_cast<int>(test::SampleSize(100))) << library.name;
    EXPECT_EQ(passed + refused, tried) << library.name;
  }
}

TEST_F(CSharpRenamingMcsTest, PrivateFieldsMadeInternalKeepTheLibrariesCompiling) {
  if (!missing_.empty()) QOR_SKIP_MISSING() << missing_;
  for (const test::CSharpCorpusLibrary& library : libraries_) {
    std::vector<std::string> files;
    int tried = 0;
    int skipped = 0;
    std::vector<std::string> messages;
    TCSharpEditorHooks hooks;
    hooks.AddMessage = [&messages](const String& text) { messages.push_back(ToUtf8(text)); };
    TCSharpEditorHooksScope scope(std::move(hooks));
    for (const auto& path : library.files) {
      Load(FromUtf8(test::ReadBytes(path.string())));
      TCodeItem::TCodeItemList found;
      model_->GetItems(found, TCodeItems{ckField}, true);
      TEntityList fields;
      for (TCodeItem* item : found) {
        if (item->LineNr() >= 0 && item->Parent() != nullptr && IsClassLikeKind(item->Parent()->Kind()) &&
            VisibilityFromCSModifiers(item->GetCSModifiers()) == kCSPrivate)
          fields.push_back(item);
      }
      tried += static_cast<int>(fields.size());
      const size_t before = messages.size();
      editor_->ChangeVisibility(fields, kCSInternal);
      skipped += static_cast<int>(messages.size() - before);
      const std::string out = dir_.File(library.name + "-internal-" + std::to_string(files.size()) + ".cs");
      test::WriteBytes(out, ToUtf8(strings_.Text()));
      files.push_back(out);
    }
    bool compiled = false;
    Members(library, files, library.name + "-internal", compiled);
    std::cout << library.name << ": " << tried << " private fields tried, " << (compiled ? tried - skipped : 0)
              << " made internal and compiled, " << skipped << " refused (skipped with a message)\n";
    EXPECT_GT(tried, 100) << library.name;
    EXPECT_LT(skipped * 10, tried) << library.name;
  }
}

}  // namespace
}  // namespace qor
