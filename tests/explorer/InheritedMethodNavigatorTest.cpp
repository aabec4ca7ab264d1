// The inherited method navigator over a module cache of several parsed
// Pascal and C# units: the same-unit and cross-unit finds, kind folding,
// C# constructors by kind, the three errors, and an interposer class whose
// ancestor has its own name in another unit.
#include "explorer/navigation/InheritedMethodNavigator.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "codemodel/cache/FileModuleCache.h"
#include "codemodel/cache/ModuleCache.h"
#include "codemodel/csharp/CSharpModuleExplorer.h"
#include "codemodel/language/SourceLanguage.h"
#include "codemodel/model/items/ClassItems.h"
#include "codemodel/model/items/MemberItems.h"
#include "codemodel/model/items/ModuleItem.h"
#include "codemodel/parse/ModuleExplorer.h"
#include "codemodel/pascal/DelphiExplorerSupport.h"
#include "codemodel/pascal/DelphiModuleExplorer.h"
#include "foundation/core/QoExceptions.h"
#include "foundation/core/Timers.h"
#include "foundation/stores/DebugOptions.h"
#include "platform/os/MainLoop.h"
#include "platform/rtl/system/SysUtils.h"
#include "tests/explorer/TextModuleCache.h"

namespace qor {
namespace {

class InheritedMethodNavigatorTest : public test::TextCacheFixture {
 protected:
  const TMethodItem* Method(const std::string& file, const std::string& cls, const std::string& method) {
    const auto info = cache_->FindByName(FromUtf8(file));
    if (!info) return nullptr;
    const TCodeItem* type = info->Model()->FindType(FromUtf8(cls), kClassLikeKinds);
    if (!type) return nullptr;
    for (int i = 0; i < type->GetChildCount(); ++i) {
      if (type->GetChild(i)->Name() == FromUtf8(method)) return dynamic_cast<const TMethodItem*>(type->GetChild(i));
    }
    return nullptr;
  }
  // "FILE CLASS" of the find, or the error's text.
  std::string Locate(const std::string& file, const std::string& cls, const std::string& method) {
    const TMethodItem* item = Method(file, cls, method);
    if (!item) return "no such method";
    TInheritedMethodNavigator navigator(cache_.get());
    try {
      if (!navigator.Locate(item)) return "false";
      EXPECT_NE(navigator.FoundMethod, nullptr);
      EXPECT_EQ(navigator.MethodName, FromUtf8(method));
      return ToUtf8(ExtractFileName(navigator.FoundFileName)) + " " + ToUtf8(navigator.FoundClassName);
    } catch (const EQoToolsException& e) {
      return ToUtf8(e.Message());
    }
  }
};

constexpr const char* kInterposer =
    "unit Inter;\ninterface\nuses Base;\ntype\n"
    "  TBase = class(Base.TBase)\n"
    "    procedure Draw; override;\n"
    "    procedure Fresh;\n"
    "  end;\n"
    "implementation\nprocedure TBase.Draw; begin end;\nprocedure TBase.Fresh; begin end;\nend.\n";

constexpr const char* kBase =
    "unit Base;\ninterface\ntype\n"
    "  TBase = class\n"
    "    constructor Create;\n"
    "    procedure Draw; virtual;\n"
    "    function Area: Integer; virtual;\n"
    "    procedure Make; virtual;\n"
    "  end;\n"
    "  TCycleA = class(TCycleB)\n"
    "  end;\n"
    "implementation\n"
    "constructor TBase.Create; begin end;\nprocedure TBase.Draw; begin end;\n"
    "function TBase.Area: Integer; begin Result := 0; end;\nprocedure TBase.Make; begin end;\nend.\n";

constexpr const char* kMine =
    "unit Mine;\ninterface\nuses Base;\ntype\n"
    "  TMid = class(TBase)\n"
    "  end;\n"
    "  TMine = class(TMid)\n"
    "    constructor Create;\n"
    "    procedure Draw; override;\n"
    "    procedure Area; override;\n"
    "    constructor Make;\n"
    "  end;\n"
    "  TSame = class\n"
    "    procedure Local; virtual;\n"
    "  end;\n"
    "  TSameChild = class(TSame)\n"
    "    procedure Local; override;\n"
    "    procedure Nothing;\n"
    "  end;\n"
    "  TCycleB = class(TCycleA)\n"
    "    procedure Spin;\n"
    "  end;\n"
    "  TLost = class(TNowhere)\n"
    "    procedure Gone;\n"
    "  end;\n"
    "  TLoop = class(TLoop)\n"
    "    procedure Round;\n"
    "  end;\n"
    "implementation\nend.\n";

TEST_F(InheritedMethodNavigatorTest, AncestorsAreWalkedInTheUnitThenAcrossTheCache) {
  Add("/p/Inter.pas", kInterposer);  // first: the cache answers it for TBase
  Add("/p/Base.pas", kBase);
  Add("/p/Mine.pas", kMine);
  struct Case {
    const char* cls;
    const char* method;
    const char* expected;
  };
  const std::vector<Case> cases = {
      {"TSameChild", "Local", " TSame"},  // the own unit: no file
      // TMid names TBase, which the cache answers with the first unit,
      // the interposer; what that one does not declare, its own ancestor
      // of the same name in Base does.
      {"TMine", "Draw", "Inter.pas TBase"},
      {"TMine", "Create", "Base.pas TBase"},
      {"TMine", "Area", "Base.pas TBase"},  // a procedure meets a function: both are methods
      {"TSameChild", "Nothing", "Inherited method Nothing not found"},
      {"TMine", "Make", "Inherited method Make not found"},  // a constructor is no plain method
      {"TCycleB", "Spin", "Recursion in inheritance chain locating TCycleB"},
      {"TLost", "Gone", "Cannot locate ancestor \"TNowhere\""},
      {"TLoop", "Round", "Cannot locate ancestor \"TLoop\""},
  };
  for (const Case& c : cases) EXPECT_EQ(Locate("/p/Mine.pas", c.cls, c.method), c.expected) << c.cls << "." << c.method;
}

TEST_F(InheritedMethodNavigatorTest, AnInterposerFindsItsNamesakeInAnotherUnitNotItself) {
  Add("/p/Inter.pas", kInterposer);
  Add("/p/Base.pas", kBase);
  EXPECT_EQ(Locate("/p/Inter.pas", "TBase", "Draw"), "Base.pas TBase");
  EXPECT_EQ(Locate("/p/Inter.pas", "TBase", "Fresh"), "Inherited method Fresh not found");
  // Without the namesake the ancestor is nowhere, and the class is not
  // taken for its own ancestor.
  cache_->Clear();
  Add("/p/Inter.pas", kInterposer);
  EXPECT_EQ(Locate("/p/Inter.pas", "TBase", "Draw"), "Cannot locate ancestor \"TBase\"");
}

TEST_F(InheritedMethodNavigatorTest, ACSharpConstructorFindsTheAncestorsConstructorByKind) {
  Add("/p/Animal.cs",
      "namespace Zoo {\n  public class Animal {\n    public Animal() { }\n    public virtual void Speak() { }\n  "
      "}\n}\n");
  Add("/p/Dog.cs",
      "namespace Zoo {\n  public class Dog : Animal {\n    public Dog() { }\n    public override void Speak() { }\n"
      "    public void Fetch() { }\n  }\n}\n");
  EXPECT_EQ(Locate("/p/Dog.cs", "Dog", "Dog"), "Animal.cs Animal");
  EXPECT_EQ(Locate("/p/Dog.cs", "Dog", "Speak"), "Animal.cs Animal");
  EXPECT_EQ(Locate("/p/Dog.cs", "Dog", "Fetch"), "Inherited method Fetch not found");
}

}  // namespace
}  // namespace qor
