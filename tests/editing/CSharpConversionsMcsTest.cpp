// The C# conversions on the real libraries of the corpus (log4net and
// Newtonsoft.Json), compiled with mcs after each round:
//
//   - every public field of every class encapsulated (its references in
//     other classes now reach the property of its name), and every
//     parameterless method returning a value that nothing calls converted
//     into a property;
//   - one method of each class replaced by a method object: a method that
//     uses no member of its class (the moved copy reaches its class only
//     through the owner field, which it does not know of yet).
//
// Each prints how many members it converted, how many the editor refused
// (with its reason) and why the others were not tried. The suite works on a
// sample of each library's files; with QOR_CSHARP_CONVERT_ALL set on all of
// them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "codemodel/language/Preferences.h"
#include "codemodel/model/items/ClassItems.h"
#include "codemodel/model/items/CodeItem.h"
#include "codemodel/model/items/MemberItems.h"
#include "codemodel/model/items/ModuleItem.h"
#include "editing/core/ModuleEditorData.h"
#include "editing/core/ModuleEditorHooks.h"
#include "editing/csharp/conversions/CSharpFieldEncapsulation.h"
#include "editing/csharp/editor/CSharpModuleEditor.h"
#include "foundation/core/QoExceptions.h"
#include "platform/rtl/text/String.h"
#include "tests/editing/CSharpCorpusBuild.h"
#include "tests/editing/CSharpEditorFixture.h"
#include "tests/support/TestSupport.h"

namespace qor {
namespace {

bool AllFiles() {
  const char* value = std::getenv("QOR_CSHARP_CONVERT_ALL");
  return value != nullptr && *value != 0;
}

bool Sampled(size_t index) { return AllFiles() || index % 4 == 0; }

std::map<std::string, int> WordCounts(const std::string& text) {
  std::map<std::string, int> counts;
  static const std::regex word(R"([A-Za-z_][A-Za-z0-9_]*)");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), word); it != std::sregex_iterator(); ++it)
    ++counts[it->str()];
  return counts;
}

std::string Name(const TCodeItem& item) { return ToUtf8(item.Name()); }

bool IsPlainClass(const TCodeItem& item) {
  const auto* c = dynamic_cast<const TClassItem*>(&item);
  return c != nullptr && (c->ClassKind() == clClass || c->ClassKind() == clRecord) && item.LineNr() >= 0 &&
         !item.GetBadFormat() && item.HasBlockBounds() && Name(item).find('<') == std::string::npos;
}

class CSharpConversionsMcsTest : public test::CSharpEditorTest {
 protected:
  void SetUp() override {
    CSharpEditorTest::SetUp();
    libraries_ = test::CSharpCorpusLibraries(mcs_, missing_);
    hooks_.EditFieldToPropertyOptions = [](TFieldToPropertyOptions& o) {
      o.WriteAccess = rwMethod;
      o.IntelliReplaceField = true;
      return true;
    };
    csHooks_.EditClass = [](TClassItem&) { return true; };
    csHooks_.AddMessage = [](const String&) {};
  }

  // The classes of the loaded text by their path and occurrence.
  std::map<std::string, TClassItem*> Classes() const {
    std::map<std::string, TClassItem*> out;
    std::map<std::string, int> seen;
    TCodeItem::TCodeItemList found;
    model_->GetItems(found, TCodeItems{ckClass, ckRecord}, true);
    for (TCodeItem* item : found) {
      std::string path;
      for (const TCodeItem* walk = item; walk != nullptr && walk->Kind() != ckModule; walk = walk->Parent())
        path = Name(*walk) + "/" + path;
      path += "#" + std::to_string(seen[path]++);
      out[path] = dynamic_cast<TClassItem*>(item);
    }
    return out;
  }

  bool Compiles(const test::CSharpCorpusLibrary& library, const std::vector<std::string>& texts,
                const std::string& name) {
    std::vector<std::string> files;
    for (size_t f = 0; f < texts.size(); ++f) {
      files.push_back(dir_.File(name + "-" + std::to_string(f) + ".cs"));
      test::WriteBytes(files.back(), texts[f]);
    }
    const test::ProgramResult result = test::CompileCSharpLibrary(mcs_, library, files, dir_.File(name + ".dll"));
    EXPECT_EQ(result.status, 0) << name << ": " << result.out.substr(0, 6000) << result.err.substr(0, 2000);
    return result.status == 0;
  }

  std::vector<test::CSharpCorpusLibrary> libraries_;
  std::string mcs_;
  std::string missing_;
  test::TempDir dir_;
  TModuleEditorHooks hooks_;
  TCSharpEditorHooks csHooks_;
};

// Why a public field is not encapsulated (nullptr: it is). fileCounts and
// counts: how often each word occurs in the field's file and in the library.
const char* FieldNotTried(const TFieldItem& field, const std::string& library,
                          const std::map<std::string, int>& fileCounts, const std::map<std::string, int>& counts) {
  if (field.Visibility() != kCSPublic) return "not public";
  // A field whose name is its state form already keeps it and becomes
  // private: its uses in other files would not reach it.
  const TPreferences& prefs = LanguagePreferences(TSourceLanguageKind::lanCSharp);
  const String name(field.Name());
  if (prefs.StateFieldName(prefs.StripStateFieldPrefix(name)) == name &&
      counts.at(Name(field)) > fileCounts.at(Name(field)))
    return "keeps its name and is used in other files";
  if (field.FieldKind() == fkConst) return "constant";
  // A property cannot be passed by reference.
  const std::regex byReference("\\b(ref|out)\\s+([A-Za-z_][A-Za-z0-9_]*\\.)*" + Name(field) + "\\b");
  if (std::regex_search(library, byReference)) return "passed by ref or out";
  // The editor refuses it (its references' rename would rename the type).
  if (std::regex_search(ToUtf8(field.GetDataName()), std::regex("\\b" + Name(field) + "\\b")))
    return "named like its type";
  return nullptr;
}

// Why a method is not made a property (nullptr: it is).
const char* MethodNotTried(const TMethodItem& method, const std::map<std::string, int>& counts) {
  if (method.MethodKind() != mkMethod || !String(method.Parameters()).empty()) return "not parameterless";
  const String type = method.GetDataName();
  if (type.empty() || type == u"void") return "void";
  const TCSModifiers modifiers = method.GetCSModifiers();
  if (modifiers.Contains(csOverride) || modifiers.Contains(csAbstract) || modifiers.Contains(csVirtual) ||
      modifiers.Contains(csNew) || method.HasDirective(pdPartial))
    return "override, abstract, virtual, new or partial";
  if (Name(method).find_first_of(".<") != std::string::npos) return "explicit implementation or generic";
  // Its calls would call a property.
  const auto count = counts.find(Name(method));
  if (count == counts.end() || count->second != 1) return "called or named elsewhere";
  return nullptr;
}

// Why a method is not replaced by a method object (nullptr: it is).
const char* MethodObjectNotTried(const TClassItem& owner, const TMethodItem& method, const TStrings& lines) {
  // What its base classes or other parts declare, the copy would not know.
  if (!String(owner.Ancestor()).empty() || ToUtf8(lines.Get(owner.LineNr())).find("partial ") != std::string::npos)
    return "a class with a base class or a partial class";
  if (method.MethodKind() != mkMethod || !method.NeedsImplementation() || !method.HasBlockBounds())
    return "no plain method with a body";
  const TCSModifiers modifiers = method.GetCSModifiers();
  if (modifiers.Contains(csStatic) || modifiers.Contains(csOverride) || method.HasDirective(pdPartial))
    return "static, override or partial";
  if (Name(method).find_first_of(".<") != std::string::npos) return "explicit implementation or generic";
  // The method's text names no member or nested type of its class, nor
  // this, base or the names the call uses.
  std::string text;
  for (int line = method.LineNr(); line <= method.GetLastLine(); ++line) text += ToUtf8(lines.Get(line)) + "\n";
  const std::map<std::string, int> words = WordCounts(text);
  for (const char* word : {"this", "base", "instance", "owner", "Owner", "yield"}) {
    if (words.contains(word)) return "uses this, base or the method object's names";
  }
  for (int i = 0; i < owner.GetChildCount(); ++i) {
    const TCodeItem* child = owner.GetChild(i);
    if (child == &method) continue;
    std::string name = Name(*child);
    name = name.substr(0, name.find('<'));
    if (words.contains(name)) return "uses a member of its class";
  }
  if (words.at(Name(method)) > 1) return "calls itself";
  return nullptr;
}

TEST_F(CSharpConversionsMcsTest, ConvertedMembersAndMethodObjectsKeepTheLibrariesCompiling) {
  if (!missing_.empty()) QOR_SKIP_MISSING() << missing_;
  TModuleEditorHooksScope scope(hooks_);
  TCSharpEditorHooksScope csScope(csHooks_);
  int allMethods = 0;
  for (const test::CSharpCorpusLibrary& library : libraries_) {
    std::vector<std::string> sources;
    std::string all;
    for (const auto& path : library.files) {
      sources.push_back(test::ReadBytes(path.string()));
      all += sources.back();
    }
    const std::map<std::string, int> counts = WordCounts(all);

    // ---- fields and methods
    int fields = 0;
    int methods = 0;
    int refused = 0;
    std::map<std::string, int> notTried;
    std::vector<std::string> converted = sources;
    for (size_t f = 0; f < sources.size(); ++f) {
      // Methods nothing calls are few: they are looked for in every file.
      const bool sampled = Sampled(f);
      const std::map<std::string, int> fileCounts = WordCounts(sources[f]);
      Load(FromUtf8(converted[f]));
      // The candidates of each class, by name: its fields and its methods.
      std::vector<std::tuple<std::string, std::vector<std::string>, std::vector<std::string>>> work;
      for (const auto& [path, item] : Classes()) {
        if (!IsPlainClass(*item)) continue;
        std::vector<std::string> fieldNames;
        std::vector<std::string> methodNames;
        for (int i = 0; i < item->GetChildCount(); ++i) {
          TCodeItem* child = item->GetChild(i);
          const char* why = nullptr;
          if (auto* field = dynamic_cast<TFieldItem*>(child); field != nullptr && sampled) {
            why = FieldNotTried(*field, all, fileCounts, counts);
            if (why == nullptr)
              fieldNames.push_back(Name(*child));
            else
              ++notTried[std::string("field: ") + why];
          } else if (auto* method = dynamic_cast<TMethodItem*>(child)) {
            why = MethodNotTried(*method, counts);
            if (why == nullptr)
              methodNames.push_back(Name(*child));
            else if (sampled)
              ++notTried[std::string("method: ") + why];
          }
        }
        if (!fieldNames.empty() || !methodNames.empty()) work.emplace_back(path, fieldNames, methodNames);
      }
      for (const auto& [path, fieldNames, methodNames] : work) {
        if (!fieldNames.empty()) {
          Load(FromUtf8(converted[f]));
          TClassItem* item = Classes()[path];
          ASSERT_NE(item, nullptr) << path;
          TEntityList list;
          for (const std::string& name : fieldNames)
            list.push_back(item->FindChild(FromUtf8(name), TCodeItems{ckField}));
          try {
            EncapsulateCSharpFields(*editor_, *item, list);
            fields += static_cast<int>(list.size());
            converted[f] = Text();
          } catch (const Exception& e) {
            ++refused;
            std::cout << library.name << " " << path << " fields refused: " << ToUtf8(e.Message()) << "\n";
          }
        }
        for (const std::string& name : methodNames) {
          Load(FromUtf8(converted[f]));
          TClassItem* owner = Classes()[path];
          TCodeItem* method = owner != nullptr ? owner->FindChild(FromUtf8(name), TCodeItems{ckMethod}) : nullptr;
          if (method == nullptr) continue;
          try {
            editor_->ConvertEntity(owner, method, ckProperty);
            ++methods;
            converted[f] = Text();
          } catch (const Exception& e) {
            ++refused;
            std::cout << library.name << " " << path << " " << name << " refused: " << ToUtf8(e.Message()) << "\n";
          }
        }
      }
    }
    const bool membersCompiled = Compiles(library, converted, library.name + "-members");
    std::cout << library.name << ": " << fields << " public fields encapsulated, " << methods
              << " methods made properties, " << refused << " refused, compiled: " << (membersCompiled ? "yes" : "no")
              << "\n";
    for (const auto& [why, n] : notTried) std::cout << library.name << ": " << n << " not tried, " << why << "\n";
    EXPECT_GT(fields, 5) << library.name;
    EXPECT_EQ(refused, 0) << library.name;
    allMethods += methods;

    // ---- one method object per class
    int objects = 0;
    int objectsRefused = 0;
    std::map<std::string, int> objectsNotTried;
    std::vector<std::string> replaced = sources;
    for (size_t f = 0; f < sources.size(); ++f) {
      if (!Sampled(f)) continue;
      Load(FromUtf8(replaced[f]));
      std::vector<std::pair<std::string, std::string>> chosen;  // class path, method name
      for (const auto& [path, item] : Classes()) {
        if (!IsPlainClass(*item)) continue;
        const char* why = "no method";
        for (int i = 0; i < item->GetChildCount() && why != nullptr; ++i) {
          const auto* method = dynamic_cast<const TMethodItem*>(item->GetChild(i));
          if (method == nullptr) continue;
          why = MethodObjectNotTried(*item, *method, strings_);
          if (why == nullptr) chosen.emplace_back(path, Name(*method));
        }
        if (why != nullptr) ++objectsNotTried[why];
      }
      for (const auto& [path, name] : chosen) {
        Load(FromUtf8(replaced[f]));
        TClassItem* owner = Classes()[path];
        TCodeItem* method = owner != nullptr ? owner->FindChild(FromUtf8(name), TCodeItems{ckMethod}) : nullptr;
        if (method == nullptr) continue;
        try {
          editor_->ConvertMethodToClass(method);
          ++objects;
          replaced[f] = Text();
        } catch (const Exception& e) {
          ++objectsRefused;
          std::cout << library.name << " " << path << " " << name << " refused: " << ToUtf8(e.Message()) << "\n";
        }
      }
    }
    const bool objectsCompiled = Compiles(library, replaced, library.name + "-objects");
    std::cout << library.name << ": " << objects << " methods replaced by method objects, " << objectsRefused
              << " refused, compiled: " << (objectsCompiled ? "yes" : "no") << "\n";
    for (const auto& [why, n] : objectsNotTried)
      std::cout << library.name << ": " << n << " classes without a method object, " << why << "\n";
    EXPECT_GT(objects, 2) << library.name;
    EXPECT_EQ(objectsRefused, 0) << library.name;
  }
  // Few methods are called by nothing (the others' calls would call a
  // property).
  EXPECT_GT(allMethods, 0);
}

}  // namespace
}  // namespace qor
