// Copy, paste and sort on the real C# libraries of the corpus (log4net and
// Newtonsoft.Json), compiled with mcs before and after:
//
//   - every class's members copied (the members copy text of the editor)
//     and pasted into a new empty class of the same file, declared with the
//     same modifiers and base list: the pasted type is renamed to the new
//     class in the pasted text, so its constructors and self-references
//     follow. The library compiles;
//   - every class sorted in the default order: the library compiles and
//     monodis lists exactly the members of the original.
//
// Each prints how many classes it tried, changed and refused (with the
// editor's reason). The suite works on a sample of each library's files;
// scripts/csharp-paste-sort-corpus.sh on all of them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "codemodel/model/items/ClassItems.h"
#include "codemodel/model/items/CodeItem.h"
#include "codemodel/model/items/MemberItems.h"
#include "codemodel/model/items/ModuleItem.h"
#include "editing/csharp/editor/CSharpModuleEditor.h"
#include "editing/csharp/transfer/CSharpMemberSorting.h"
#include "editing/entities/EntityTransfer.h"
#include "editing/sorting/Rearrangement.h"
#include "foundation/core/QoExceptions.h"
#include "platform/rtl/text/String.h"
#include "tests/editing/CSharpCorpusBuild.h"
#include "tests/editing/CSharpEditorFixture.h"
#include "tests/support/TestSupport.h"

namespace qor {
namespace {

// QOR_CSHARP_PASTE_SORT_ALL set (scripts/csharp-paste-sort-corpus.sh): every
// file; else every third.
bool AllFiles() {
  const char* value = std::getenv("QOR_CSHARP_PASTE_SORT_ALL");
  return value != nullptr && *value != 0;
}

class CSharpPasteSortMcsTest : public test::CSharpEditorTest {
 protected:
  void SetUp() override {
    CSharpEditorTest::SetUp();
    libraries_ = test::CSharpCorpusLibraries(mcs_, missing_);
    monodis_ = test::FindProgram("monodis");
    if (monodis_.empty() && missing_.empty()) missing_ = "monodis not found (package mono-utils)";
    options_.SetUseTabs(false);
    hooks_.AddMessage = [this](const String& text) { messages_.push_back(ToUtf8(text)); };
  }

  std::multiset<std::string> Members(const test::CSharpCorpusLibrary& library, const std::vector<std::string>& files,
                                     const std::string& name, bool& compiled) {
    const std::string dll = dir_.File(name + ".dll");
    const test::ProgramResult result = test::CompileCSharpLibrary(mcs_, library, files, dll);
    compiled = result.status == 0;
    EXPECT_TRUE(compiled) << name << ": " << result.out.substr(0, 6000) << result.err.substr(0, 2000);
    return compiled ? test::AssemblyMembers(monodis_, dll) : std::multiset<std::string>();
  }

  static bool Sampled(size_t index) { return AllFiles() || index % 3 == 0; }

  // The classes and structs of the model, by their qualified path and
  // occurrence (stable across sorts, which reorder but never rename).
  std::vector<std::pair<std::string, TClassItem*>> Classes() const {
    std::vector<std::pair<std::string, TClassItem*>> out;
    std::map<std::string, int> seen;
    TCodeItem::TCodeItemList found;
    model_->GetItems(found, TCodeItems{ckClass, ckRecord}, true);
    for (TCodeItem* item : found) {
      std::string path;
      for (const TCodeItem* walk = item; walk != nullptr && walk->Kind() != ckModule; walk = walk->Parent())
        path = ToUtf8(walk->Name()) + "/" + path;
      path += "#" + std::to_string(seen[path]++);
      out.emplace_back(path, dynamic_cast<TClassItem*>(item));
    }
    return out;
  }

  std::vector<test::CSharpCorpusLibrary> libraries_;
  std::string mcs_;
  std::string monodis_;
  std::string missing_;
  test::TempDir dir_;
  TCSharpEditorHooks hooks_;
  std::vector<std::string> messages_;
};

// Why a class's members are not copied (nullptr: they are). Generic and
// partial classes name what a new plain class lacks; a class without a
// block or one on a single line has no body to paste into.
const char* NotCopied(const TClassItem& item, const TStrings& lines) {
  if (item.LineNr() < 0 || item.GetBadFormat() || !item.HasBlockBounds()) return "not placed or bad formatted";
  if (String(item.Name()).find(u'<') != String::npos) return "generic";
  // A nested class's copy would go into its owner's copy as well.
  if (item.Parent() != nullptr && IsClassLikeKind(item.Parent()->Kind())) return "nested";
  // Copied extension methods would make their calls ambiguous.
  if (item.GetCSModifiers().Contains(csStatic)) return "static";
  if (ToUtf8(lines.Get(item.LineNr())).find("partial ") != std::string::npos) return "partial";
  if (item.GetChildCount() == 0) return "no members";
  // "this" handed on as the class's own type is the new class after the
  // copy: the text is right, its types are not.
  static const std::regex passesThis(R"([(,=]\s*this\s*[,);])");
  for (int line = item.GetStartLine(); line <= item.GetLastLine() && line < lines.Count(); ++line) {
    if (std::regex_search(ToUtf8(lines.Get(line)), passesThis)) return "hands on this";
  }
  // A declaration line of the body that no member covers: the parser did
  // not list it, and a copy of the members could not take it.
  std::vector<bool> covered(static_cast<size_t>(lines.Count()), false);
  for (int i = 0; i < item.GetChildCount(); ++i) {
    const TCodeItem* child = item.GetChild(i);
    for (int line = std::max(0, child->GetStartLine()); line <= child->GetLastLine() && line < lines.Count(); ++line)
      covered[static_cast<size_t>(line)] = true;
  }
  for (int line = item.BlockBounds()->StartLine + 1; line < item.BlockBounds()->EndLine; ++line) {
    const std::string text = ToUtf8(Trim(lines.Get(line)));
    if (covered[static_cast<size_t>(line)] || text.empty() || text.starts_with("//") || text.starts_with("#") ||
        text == "{" || text == "}")
      continue;
    return "a declaration the model does not list";
  }
  return nullptr;
}

// The declaration of the empty class the members go to.
std::string EmptyClassFor(const TClassItem& item, const std::string& name, const std::string& indent) {
  std::string head;
  const TCSModifiers modifiers = item.GetCSModifiers();
  for (const TCSModifier m : {csPublic, csInternal, csProtected, csPrivate, csAbstract, csSealed, csStatic, csUnsafe}) {
    if (modifiers.Contains(m)) head += ToUtf8(CSModifierKeyword(m)) + " ";
  }
  head += item.ClassKind() == clRecord ? "struct " : "class ";
  head += name;
  std::string bases = ToUtf8(item.Ancestor());
  const std::string interfaces = ToUtf8(item.Interfaces());
  if (!interfaces.empty()) bases += (bases.empty() ? "" : ", ") + interfaces;
  if (!bases.empty()) head += " : " + bases;
  return indent + head + "\n" + indent + "{\n" + indent + "}\n";
}

TEST_F(CSharpPasteSortMcsTest, PastedMembersAndSortedClassesKeepTheLibrariesCompiling) {
  if (!missing_.empty()) QOR_SKIP_MISSING() << missing_;
  TCSharpEditorHooksScope scope(hooks_);
  for (const test::CSharpCorpusLibrary& library : libraries_) {
    std::vector<std::string> sources;
    std::vector<std::string> originalFiles;
    // In how many files each word occurs.
    std::map<std::string, int> filesWith;
    for (const auto& path : library.files) {
      sources.push_back(test::ReadBytes(path.string()));
      originalFiles.push_back(path.string());
      std::set<std::string> words;
      test::ForEachIdentifier(sources.back(), [&words](std::string w) { words.insert(std::move(w)); });
      for (const std::string& w : words) ++filesWith[w];
    }
    bool compiled = false;
    const std::multiset<std::string> original = Members(library, originalFiles, library.name + "-original", compiled);
    ASSERT_TRUE(compiled);

    // ---- paste: every class's members into a new empty class after it
    int copied = 0;
    int pasteRefused = 0;
    std::map<std::string, int> notCopied;
    std::vector<std::string> pastedFiles;
    for (size_t f = 0; f < sources.size(); ++f) {
      std::string text = sources[f];
      if (Sampled(f)) {
        Load(FromUtf8(text));
        // The empty classes first, bottom-up, each after its source.
        std::vector<std::pair<std::string, std::string>> pairs;  // source path, new class name
        std::vector<std::pair<int, std::string>> inserts;
        for (const auto& [path, item] : Classes()) {
          const char* why = NotCopied(*item, strings_);
          // A class that makes values of its own type, which other files'
          // code takes: the copy's values are of the new type.
          const std::string own = ToUtf8(item->Name());
          if (why == nullptr && filesWith[own] > 1) {
            for (int line = item->GetStartLine(); line <= item->GetLastLine(); ++line) {
              const std::string body = ToUtf8(strings_.Get(line));
              if (body.find("new " + own + "(") != std::string::npos || body.find("(" + own + ")") != std::string::npos)
                why = "makes values of its own type that other files take";
            }
          }
          if (why != nullptr) {
            ++notCopied[why];
            continue;
          }
          const std::string name = "QorPasted" + std::to_string(f) + "x" + std::to_string(pairs.size());
          const std::string line = ToUtf8(strings_.Get(item->LineNr()));
          const std::string indent = line.substr(0, line.find_first_not_of(" \t"));
          inserts.emplace_back(item->GetLastLine() + 1, EmptyClassFor(*item, name, indent));
          pairs.emplace_back(path, name);
        }
        std::sort(inserts.begin(), inserts.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
        for (const auto& [line, declaration] : inserts) {
          TStringList add;
          add.SetText(FromUtf8(declaration));
          for (int i = add.Count() - 1; i >= 0; --i) strings_.Insert(line, add.Get(i));
        }
        text = ToUtf8(strings_.Text());
        for (const auto& [path, name] : pairs) {
          Load(FromUtf8(text));
          TClassItem* source = nullptr;
          for (const auto& [p, item] : Classes()) {
            if (p == path) source = item;
          }
          TClassItem* target = Class(FromUtf8(name));
          ASSERT_NE(source, nullptr) << path;
          ASSERT_NE(target, nullptr) << name;
          TEntityList members;
          for (int i = 0; i < source->GetChildCount(); ++i) members.push_back(source->GetChild(i));
          try {
            TStringList clip;
            CopyEntitiesToStrings(*editor_, eckMembers, source, clip, members);
            editor_->PasteText(target, target, nullptr, clip);
            ++copied;
            text = ToUtf8(strings_.Text());
          } catch (const Exception& e) {
            // The empty class stays out: without the members its base list
            // may ask for would not compile.
            const std::string head = " " + name;
            TStringList kept;
            kept.SetText(FromUtf8(text));
            for (int i = 0; i < kept.Count(); ++i) {
              const std::string line = ToUtf8(kept.Get(i));
              if (line.find(head + "\n") == std::string::npos && !line.ends_with(head) &&
                  line.find(head + " :") == std::string::npos)
                continue;
              for (int n = 0; n < 3; ++n) kept.Delete(i);
              break;
            }
            text = ToUtf8(kept.Text());
            ++pasteRefused;
            std::cout << library.name << " " << library.files[f].filename().string() << " " << path
                      << " refused: " << ToUtf8(e.Message()) << "\n";
          }
        }
      }
      const std::string out = dir_.File(library.name + "-pasted-" + std::to_string(f) + ".cs");
      test::WriteBytes(out, text);
      if (const char* keep = std::getenv("QOR_CSHARP_PASTE_SORT_KEEP"); keep != nullptr && *keep != 0)
        test::WriteBytes(std::string(keep) + "/" + library.name + "-pasted-" + std::to_string(f) + ".cs", text);
      pastedFiles.push_back(out);
    }
    (void)Members(library, pastedFiles, library.name + "-pasted", compiled);
    std::cout << library.name << ": " << copied << " classes' members pasted into new classes, " << pasteRefused
              << " refused, compiled: " << (compiled ? "yes" : "no") << "\n";
    for (const auto& [why, n] : notCopied) std::cout << library.name << ": " << n << " not copied, " << why << "\n";
    // The refusals are the classes whose members compiler directives divide:
    // fewer than half.
    EXPECT_GT(copied, 10) << library.name;
    EXPECT_LT(pasteRefused * 2, copied + pasteRefused) << library.name;

    // ---- sort: every class in the default order
    int sorted = 0;
    int sortRefused = 0;
    int nothing = 0;
    int lost = 0;
    std::vector<std::string> sortedFiles;
    for (size_t f = 0; f < sources.size(); ++f) {
      std::string text = sources[f];
      if (Sampled(f)) {
        Load(FromUtf8(text));
        std::vector<std::string> paths;
        for (const auto& [path, item] : Classes()) paths.push_back(path);
        for (const std::string& path : paths) {
          Load(FromUtf8(text));
          TClassItem* item = nullptr;
          for (const auto& [p, candidate] : Classes()) {
            if (p == path) item = candidate;
          }
          if (item == nullptr) {
            // Parts of one partial class: the sort of one moved the other.
            ++lost;
            continue;
          }
          try {
            RearrangeCSharpMembers(*editor_, item, &RearrangeByDefaultOrder);
            ++sorted;
            text = ToUtf8(strings_.Text());
          } catch (const ENothingToArrange&) {
            ++nothing;
          } catch (const Exception& e) {
            ++sortRefused;
            std::cout << library.name << " " << library.files[f].filename().string() << " " << path
                      << " not sorted: " << ToUtf8(e.Message()) << "\n";
          }
        }
      }
      const std::string out = dir_.File(library.name + "-sorted-" + std::to_string(f) + ".cs");
      test::WriteBytes(out, text);
      sortedFiles.push_back(out);
    }
    const std::multiset<std::string> after = Members(library, sortedFiles, library.name + "-sorted", compiled);
    const bool same = compiled && after == original;
    if (compiled) {
      EXPECT_TRUE(same) << library.name << "\n" << test::MemberDifference(original, after);
    }
    std::cout << library.name << ": " << sorted << " classes sorted, " << nothing << " with fewer than two members, "
              << lost << " not found again after an earlier sort, " << sortRefused
              << " refused, compiled with the same members: " << (same ? "yes" : "no") << "\n";
    EXPECT_GT(sorted, 15) << library.name;
  }
}

}  // namespace
}  // namespace qor
