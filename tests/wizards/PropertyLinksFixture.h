// The fixtures of the property links suites: the Pascal parser (and the C#
// one) with the links classes registered, and the check of a table of
// Pascal properties' links.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "codemodel/csharp/CSharpModuleExplorer.h"
#include "codemodel/model/items/ClassItems.h"
#include "codemodel/model/items/MemberItems.h"
#include "codemodel/model/items/ModuleItem.h"
#include "tests/codemodel/PascalParserFixture.h"
#include "wizards/properties/PropertyLinks.h"

namespace qor::test {

class PascalPropertyLinksTest : public PascalParserTest {
 protected:
  void SetUp() override {
    PascalParserTest::SetUp();
    RegisterPropertyLinks();
  }
  void TearDown() override {
    UnregisterPropertyLinks();
    PascalParserTest::TearDown();
  }
};

// The C# parser over the Pascal fixture's languages and registry, which
// its TearDown takes down again.
class CSharpPropertyLinksTest : public PascalParserTest {
 protected:
  void SetUp() override {
    PascalParserTest::SetUp();
    StartCSharpParsing();
    RegisterPropertyLinks();
  }
  void TearDown() override {
    UnregisterPropertyLinks();
    csharp_.reset();
    StopCSharpParsing();
    PascalParserTest::TearDown();
  }
  TModuleItem& ParseCSharp(const String& text) {
    csharp_ = std::make_unique<TCSharpModuleExplorer>();
    csharp_->ExploreText(nullptr, text);
    return csharp_->Model();
  }
  std::unique_ptr<TCSharpModuleExplorer> csharp_;
};

// What a Pascal property of a class links to.
struct TPascalLinksCase {
  const char16_t* property;
  TRWAccessEx read;
  TRWAccessEx write;
  const char16_t* backing;  // the backing field item's name; nullptr: none
};

inline void ExpectPascalLinks(const TClassItem& cls, const std::vector<TPascalLinksCase>& cases) {
  for (const TPascalLinksCase& c : cases) {
    SCOPED_TRACE(ToUtf8(c.property));
    auto* property = dynamic_cast<TPropertyItem*>(cls.FindChild(c.property, TCodeItems{ckProperty}));
    ASSERT_NE(property, nullptr);
    auto* links = dynamic_cast<TPascalPropertyLinks*>(property->GetPropertyLinks());
    ASSERT_NE(links, nullptr);
    EXPECT_EQ(links->ReadKind, c.read);
    EXPECT_EQ(links->WriteKind, c.write);
    EXPECT_EQ(links->HasBackingField, c.backing != nullptr);
    EXPECT_EQ(links->BackingField != nullptr ? ToUtf8(links->BackingField->Name()) : std::string(),
              c.backing != nullptr ? ToUtf8(c.backing) : std::string());
    EXPECT_TRUE(links->Resolved);
  }
}

}  // namespace qor::test
