// Real code: the property links of every property of a sample of Free
// Pascal and Lazarus units and of the C# corpus. Each accessor a property
// names must be found among its class's members (Pascal) or its own
// accessors (C#). An accessor that is not found must be one the class does
// not declare: its source text (the class's lines) holds no method or field
// of that name, as for an accessor inherited from an ancestor or a field of
// a record member ("FBounds.Left") or an element of an array member
// ("FButtons[pbOK]"). The test prints how many accessors
// resolved and to what, and lists those that did not with their reason.
// Skips where the sources are missing.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "codemodel/csharp/CSharpModuleExplorer.h"
#include "codemodel/model/items/ClassItems.h"
#include "codemodel/model/items/MemberItems.h"
#include "codemodel/model/items/ModuleItem.h"
#include "corpus/PascalCorpus.h"
#include "foundation/text/TextFiles.h"
#include "platform/rtl/classes/Classes.h"
#include "platform/rtl/system/SysUtils.h"
#include "tests/support/FpcUnitSample.h"
#include "tests/support/TestSupport.h"
#include "tests/wizards/PropertyLinksFixture.h"
#include "wizards/properties/PropertyLinks.h"

namespace qor::test {
namespace {

namespace fs = std::filesystem;

// The properties of every class-like item of the model, at every depth.
std::vector<std::pair<TClassItem*, TPropertyItem*>> Properties(TCodeItem& root) {
  std::vector<std::pair<TClassItem*, TPropertyItem*>> found;
  std::vector<TCodeItem*> pending{&root};
  while (!pending.empty()) {
    TCodeItem* item = pending.back();
    pending.pop_back();
    for (int i = item->GetChildCount() - 1; i >= 0; --i) pending.push_back(item->GetChild(i));
    auto* cls = dynamic_cast<TClassItem*>(item);
    if (cls == nullptr || !IsClassLikeKind(item->Kind())) continue;
    for (int i = 0; i < cls->GetChildCount(); ++i) {
      auto* property = dynamic_cast<TPropertyItem*>(cls->GetChild(i));
      if (property != nullptr && property->Kind() == ckProperty) found.emplace_back(cls, property);
    }
  }
  return found;
}

// The lines of the text.
std::vector<std::string> Lines(const String& text) {
  TStringList lines;
  lines.SetText(text);
  std::vector<std::string> out;
  for (int i = 0; i < lines.Count(); ++i) out.push_back(ToUtf8(lines.Get(i)));
  return out;
}

// Whether the lines from first to last (0-based) declare a method or a
// field named name, read from the text alone.
bool DeclaredInText(const std::vector<std::string>& lines, int first, int last, const std::string& name) {
  const std::regex method("\\b(procedure|function)\\s+" + name + "\\s*[(;:]", std::regex::icase);
  const std::regex field("^\\s*([A-Za-z_]\\w*\\s*,\\s*)*" + name + "\\s*(,\\s*[A-Za-z_]\\w*\\s*)*:[^=]",
                         std::regex::icase);
  for (int i = std::max(first, 0); i <= last && i < static_cast<int>(lines.size()); ++i) {
    if (std::regex_search(lines[i], method) || std::regex_search(lines[i], field)) return true;
  }
  return false;
}

const char* KindName(TRWAccessEx kind) {
  switch (kind) {
    case rwNone: return "none";
    case rwField: return "field";
    case rwMethod: return "method";
    case rwCustom: return "custom";
  }
  return "?";
}

struct Tally {
  int properties = 0;
  int accessors = 0;
  int resolved = 0;
  std::map<std::string, int> kinds;
  int backingFields = 0;
  std::vector<std::string> elsewhere;  // not found, declared elsewhere
};

void PrintTally(const char* what, int files, const Tally& tally) {
  std::cout << what << ": " << files << " files, " << tally.properties << " properties, " << tally.accessors
            << " accessors named, " << tally.resolved << " resolved (";
  for (const auto& [kind, n] : tally.kinds) std::cout << kind << " " << n << ", ";
  std::cout << tally.backingFields << " backing fields), " << tally.elsewhere.size() << " declared elsewhere:\n";
  for (const std::string& line : tally.elsewhere) std::cout << "  " << line << "\n";
}

using PascalPropertyLinksCorpusTest = PascalPropertyLinksTest;

// Units that declare properties: the Free Pascal sample's and the LCL's.
std::vector<std::string> PascalUnits() {
  std::vector<std::string> units;
  for (const std::string& path : FpcSampleCandidates()) units.push_back(path);
  const std::string lazarus = LazarusSourceDir();
  if (!lazarus.empty()) {
    for (const auto& entry : fs::directory_iterator(lazarus + "/lcl")) {
      const std::string ext = entry.path().extension().string();
      if (entry.is_regular_file() && (ext == ".pp" || ext == ".pas")) units.push_back(entry.path().string());
    }
  }
  std::sort(units.begin(), units.end());
  return units;
}

TEST_F(PascalPropertyLinksCorpusTest, EveryAccessorOfRealUnitsResolvesOrIsDeclaredElsewhere) {
  if (FpcSourceDir().empty()) QOR_SKIP_MISSING() << "the Free Pascal sources are not installed";
  if (LazarusSourceDir().empty()) QOR_SKIP_MISSING() << "the Lazarus sources are not installed";
  Tally tally;
  int files = 0;
  for (const std::string& path : PascalUnits()) {
    String text;
    int encoding = 0;
    if (!TryLoadTextFile(FromUtf8(path), text, encoding)) continue;
    if (ModuleKindOfText(text) != mtUnit) continue;
    TModuleItem& module = Parse(text);
    const auto properties = Properties(module);
    if (properties.empty()) continue;
    ++files;
    const std::vector<std::string> lines = Lines(text);
    for (const auto& [cls, property] : properties) {
      ++tally.properties;
      auto* links = dynamic_cast<TPascalPropertyLinks*>(property->GetPropertyLinks());
      ASSERT_NE(links, nullptr) << path << ": " << ToUtf8(property->Name());
      if (links->HasBackingField) ++tally.backingFields;
      const struct {
        String spec;
        TMemberItem* member;
        TRWAccessEx kind;
      } accessors[] = {{Trim(property->ReadSpec()), links->ReadMember, links->ReadKind},
                       {Trim(property->WriteSpec()), links->WriteMember, links->WriteKind}};
      for (const auto& a : accessors) {
        if (a.spec.empty()) {
          EXPECT_EQ(a.kind, rwNone);
          continue;
        }
        ++tally.accessors;
        const std::string where = fs::relative(path, fs::path(path).parent_path().parent_path()).string() + ":" +
                                  std::to_string(property->LineNr() + 1) + " " + ToUtf8(cls->Name()) + "." +
                                  ToUtf8(property->Name()) + " " + ToUtf8(a.spec);
        if (a.member != nullptr) {
          ++tally.resolved;
          ++tally.kinds[KindName(a.kind)];
          EXPECT_NE(a.kind, rwNone) << where;
          continue;
        }
        EXPECT_EQ(a.kind, rwCustom) << where;
        const std::string spec = ToUtf8(a.spec);
        if (!std::regex_match(spec, std::regex("[A-Za-z_&]\\w*"))) {
          // "FBounds.Left", "FButtons[pbOK]": a part of a member.
          tally.elsewhere.push_back(where + " (a part of a member)");
          continue;
        }
        EXPECT_FALSE(DeclaredInText(lines, cls->LineNr(), cls->EndLine(), spec))
            << where << ": declared in the class but not found";
        tally.elsewhere.push_back(where + " (not declared in the class)");
      }
    }
  }
  PrintTally("Pascal", files, tally);
  EXPECT_GE(files, 50);
  EXPECT_GT(tally.resolved, 1000);
}

using CSharpPropertyLinksCorpusTest = CSharpPropertyLinksTest;

TEST_F(CSharpPropertyLinksCorpusTest, EveryAccessorOfTheCorpusResolves) {
  const std::string root = CSharpCorpusDir();
  if (root.empty()) QOR_SKIP_MISSING() << "the C# corpus (shared/corpus/csharp) is not there";
  std::vector<std::string> paths;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (entry.is_regular_file() && entry.path().extension() == ".cs") paths.push_back(entry.path().string());
  }
  std::sort(paths.begin(), paths.end());
  Tally tally;
  int files = 0;
  for (const std::string& path : paths) {
    String text;
    int encoding = 0;
    if (!TryLoadTextFile(FromUtf8(path), text, encoding)) continue;
    const auto properties = Properties(ParseCSharp(text));
    if (properties.empty()) continue;
    ++files;
    for (const auto& [cls, property] : properties) {
      ++tally.properties;
      auto* links = dynamic_cast<TCSharpPropertyLinks*>(property->GetPropertyLinks());
      ASSERT_NE(links, nullptr) << path << ": " << ToUtf8(property->Name());
      if (links->HasBackingField) ++tally.backingFields;
      const struct {
        StringView spec;
        TMemberItem* member;
        TRWAccessEx kind;
      } accessors[] = {{property->ReadSpecView(), links->ReadMember, links->ReadKind},
                       {property->WriteSpecView(), links->WriteMember, links->WriteKind}};
      for (const auto& a : accessors) {
        if (a.spec.empty()) continue;
        ++tally.accessors;
        const std::string where = fs::relative(path, root).string() + ":" + std::to_string(property->LineNr() + 1) +
                                  " " + ToUtf8(cls->Name()) + "." + ToUtf8(property->Name()) + " " + ToUtf8(a.spec);
        if (a.member != nullptr) {
          ++tally.resolved;
          ++tally.kinds[KindName(a.kind)];
          EXPECT_EQ(a.kind, rwMethod) << where;
          continue;
        }
        ADD_FAILURE() << where << ": the accessor is not the property's own";
        tally.elsewhere.push_back(where);
      }
    }
  }
  PrintTally("C#", files, tally);
  EXPECT_GT(files, 100);
  EXPECT_GT(tally.resolved, 1000);
}

}  // namespace
}  // namespace qor::test
