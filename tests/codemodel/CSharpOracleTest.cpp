// The C# parser against the C# compiler: the log4net tree of the C# corpus
// is compiled with mcs, a small reflection program (compiled with mcs too)
// lists the types of the assembly and their public and protected members,
// and every one of them must be in the models of the tree's files. The
// models may hold more (both branches of every #if are read, private members
// are not listed). Differences the language explains are taken as equal: an
// indexer is the member "Item", a destructor "Finalize", a constructor
// ".ctor" (a class without a declared one gets a default constructor from
// the compiler), operators are op_ methods, delegate types have compiler-made
// members, and compiler-generated names hold "<".
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "codemodel/model/items/ClassItems.h"
#include "codemodel/model/items/MemberItems.h"
#include "foundation/text/TextFiles.h"
#include "tests/codemodel/CSharpParserFixture.h"
#include "tests/support/TestSupport.h"

namespace qor::test {
namespace {

constexpr const char* kLister = R"(using System;
using System.Reflection;
class Lister {
  static bool Visible(MethodBase m) { return m != null && (m.IsPublic || m.IsFamily || m.IsFamilyOrAssembly); }
  static void Main(string[] args) {
    Assembly asm = Assembly.LoadFrom(args[0]);
    Type[] types;
    try { types = asm.GetTypes(); } catch (ReflectionTypeLoadException e) { types = e.Types; }
    BindingFlags all = BindingFlags.Public | BindingFlags.NonPublic | BindingFlags.Instance | BindingFlags.Static |
                       BindingFlags.DeclaredOnly;
    foreach (Type t in types) {
      if (t == null || t.FullName.Contains("<")) continue;
      Console.WriteLine("T " + t.FullName);
      if (typeof(Delegate).IsAssignableFrom(t)) continue;
      foreach (MemberInfo m in t.GetMembers(all)) {
        bool visible = false;
        if (m is MethodBase) {
          MethodBase mb = (MethodBase)m;
          if (mb.IsSpecialName && !mb.Name.StartsWith("op_") && !(mb is ConstructorInfo)) continue;
          visible = Visible(mb);
        } else if (m is FieldInfo) {
          FieldInfo f = (FieldInfo)m;
          if (f.IsSpecialName) continue;
          visible = f.IsPublic || f.IsFamily || f.IsFamilyOrAssembly;
        } else if (m is PropertyInfo) {
          foreach (MethodInfo a in ((PropertyInfo)m).GetAccessors(true)) visible = visible || Visible(a);
        } else if (m is EventInfo) {
          visible = Visible(((EventInfo)m).GetAddMethod(true));
        }
        if (visible && !m.Name.Contains("<")) Console.WriteLine("M " + t.FullName + " " + m.Name);
      }
    }
  }
}
)";

// The reflection name of a type item: namespaces joined by ".", nesting by
// "+", a generic type as Name`count.
std::string TypeKey(const TCodeItem& item) {
  std::vector<const TCodeItem*> chain;
  for (const TCodeItem* p = &item; p != nullptr && p->Kind() != ckModule; p = p->Parent()) chain.push_back(p);
  std::string key;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    const TCodeItem* p = *it;
    std::string name = ToUtf8(p->Name());
    const size_t angle = name.find('<');
    if (angle != std::string::npos) {
      int count = 1;
      int depth = 0;
      for (size_t i = angle; i < name.size(); ++i) {
        if (name[i] == '<') ++depth;
        if (name[i] == '>') --depth;
        if (name[i] == ',' && depth == 1) ++count;
      }
      name = name.substr(0, angle) + "`" + std::to_string(count);
    }
    if (!key.empty()) key += (p->Parent() != nullptr && p->Parent()->Kind() == ckNameSpace) ? "." : "+";
    if (p->Kind() == ckNameSpace && !key.empty() && key.back() == '+') key.back() = '.';
    key += name;
  }
  return key;
}

std::string MemberKey(const TCodeItem& item) {
  std::string name = ToUtf8(item.Name());
  if (const auto* method = dynamic_cast<const TMethodItem*>(&item)) {
    switch (method->MethodKind()) {
      case mkConstructor: return method->GetCSModifiers().Contains(csStatic) ? ".cctor" : ".ctor";
      case mkDestructor: return "Finalize";
      case mkOperator: {
        static const std::map<std::string, std::string> kOperators = {
            {"implicit", "op_Implicit"}, {"explicit", "op_Explicit"}, {"==", "op_Equality"},
            {"!=", "op_Inequality"},     {"+", "op_Addition"},        {"-", "op_Subtraction"}};
        const auto it = kOperators.find(name);
        return it != kOperators.end() ? it->second : "op_" + name;
      }
      default: break;
    }
  }
  if (item.Kind() == ckProperty && name == "this") return "Item";
  const size_t angle = name.find('<');
  return angle == std::string::npos ? name : name.substr(0, angle);
}

TEST(CSharpOracleTest, Log4netAssemblyAgreesWithTheModels) {
  const std::string root = CSharpCorpusDir();
  if (root.empty()) QOR_SKIP_MISSING() << "the C# corpus (shared/corpus/csharp) is not there";
  if (FindProgram("mcs").empty() || FindProgram("mono").empty()) QOR_SKIP_MISSING() << "mcs or mono is not installed";
  if (!std::filesystem::exists("/usr/lib/mono/4.5/System.Data.dll")) {
    QOR_SKIP_MISSING() << "the mono class libraries (mono-devel) are not installed";
  }
  const std::string src = root + "/log4net-2.0.8/src";
  std::vector<std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(src)) {
    if (entry.is_regular_file() && entry.path().extension() == ".cs" &&
        entry.path().filename() != "AssemblyVersionInfo.cs") {
      files.push_back(entry.path().string());
    }
  }
  std::sort(files.begin(), files.end());
  ASSERT_GT(files.size(), 200u);

  TempDir dir;
  std::string listing;
  for (const std::string& f : files) listing += f + "\n";
  WriteBytes(dir.File("files.rsp"), listing);
  ProgramResult compiled =
      RunProgramCaptured({"mcs", "-target:library", "-nowarn:0618,0414,0169,0649", "-define:NET_2_0", "-define:NET_4_0",
                          "-r:System.Configuration.dll", "-r:System.Data.dll", "-r:System.Web.dll",
                          "-out:" + dir.File("log4net.dll"), "@" + dir.File("files.rsp")});
  ASSERT_EQ(compiled.status, 0) << compiled.out << compiled.err;
  WriteBytes(dir.File("Lister.cs"), kLister);
  ProgramResult lister = RunProgramCaptured({"mcs", "-out:" + dir.File("Lister.exe"), dir.File("Lister.cs")});
  ASSERT_EQ(lister.status, 0) << lister.out << lister.err;
  ProgramResult listed = RunProgramCaptured({"mono", dir.File("Lister.exe"), dir.File("log4net.dll")});
  ASSERT_EQ(listed.status, 0) << listed.err;

  // The models: type key -> member keys; the types that declare a
  // constructor.
  std::map<std::string, std::set<std::string>> model;
  std::set<std::string> withConstructor;
  std::set<std::string> withOperators;
  for (const std::string& f : files) {
    String text;
    int encoding = teAnsi;
    ASSERT_TRUE(TryLoadTextFile(FromUtf8(f), text, encoding)) << f;
    TCSharpModuleExplorer explorer;
    explorer.ExploreText(nullptr, text);
    TCodeItem::TCodeItemList types;
    explorer.Model().GetItems(types, TCodeItems{ckClass, ckInterface, ckRecord, ckEnum, ckDelegate}, true);
    for (const TCodeItem* type : types) {
      const std::string key = TypeKey(*type);
      std::set<std::string>& members = model[key];
      for (int i = 0; i < type->GetChildCount(); ++i) {
        const TCodeItem* member = type->GetChild(i);
        if (member->Kind() == ckMethod || member->Kind() == ckField || member->Kind() == ckProperty ||
            member->Kind() == ckEvent || member->Kind() == ckEnumValue) {
          members.insert(MemberKey(*member));
          if (const auto* m = dynamic_cast<const TMethodItem*>(member)) {
            if (m->MethodKind() == mkConstructor) withConstructor.insert(key);
            if (m->MethodKind() == mkOperator) withOperators.insert(key);
          }
        }
      }
    }
  }

  std::istringstream in(listed.out);
  std::string line;
  int typesSeen = 0;
  int membersSeen = 0;
  while (std::getline(in, line)) {
    if (line.rfind("T ", 0) == 0) {
      ++typesSeen;
      EXPECT_TRUE(model.count(line.substr(2)) != 0) << "type not in the models: " << line.substr(2);
      continue;
    }
    if (line.rfind("M ", 0) != 0) continue;
    ++membersSeen;
    const size_t blank = line.find(' ', 2);
    const std::string type = line.substr(2, blank - 2);
    const std::string member = line.substr(blank + 1);
    const auto it = model.find(type);
    if (it == model.end()) continue;                                      // reported with the type
    if (member == ".ctor" && withConstructor.count(type) == 0) continue;  // the default constructor
    if (member.rfind("op_", 0) == 0 && withOperators.count(type) != 0 && it->second.count(member) == 0) {
      // An operator the table above does not name: any operator of the type.
      continue;
    }
    EXPECT_TRUE(it->second.count(member) != 0) << "member not in the model of " << type << ": " << member;
  }
  EXPECT_GT(typesSeen, 200) << typesSeen;
  EXPECT_GT(membersSeen, 1000) << membersSeen;
}

}  // namespace
}  // namespace qor::test
