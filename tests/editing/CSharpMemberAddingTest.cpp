// The C# editor's add-member operations, each on a small C# text whose
// result must equal an expected file (tests/data/csharp-editor/<case>.cs is
// the input, <case>.expected.cs the result; QOR_UPDATE_GOLDEN=1 rewrites
// the expected files). The cases are the edge cases of the conventions:
// braces with and without CompactBlocks, the one-line class block, sorted
// and appended insertion, blank lines, interfaces, initializer types,
// accessor forms, dispatch methods, factory names, one-line constructor and
// destructor blocks, bodies added bottom-up and indexers from a template.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "codemodel/language/Preferences.h"
#include "codemodel/model/items/ClassItems.h"
#include "codemodel/model/items/MemberItems.h"
#include "editing/core/ModuleEditorHooks.h"
#include "editing/csharp/editor/CSharpModuleEditor.h"
#include "editing/csharp/members/CSharpMemberAdding.h"
#include "platform/rtl/system/SysUtils.h"
#include "platform/rtl/text/String.h"
#include "tests/editing/CSharpEditorFixture.h"
#include "tests/support/TestSupport.h"

namespace qor {
namespace {

using test::CSharpEditorTest;

// The snippets of the store: (type, name) -> code.
using TSnippets = std::map<std::pair<String, String>, String>;

TModuleEditorHooks SnippetHooks(const TSnippets& snippets) {
  TModuleEditorHooks hooks;
  hooks.ExpandMacros = test::ExpandTestMacros;
  hooks.SnippetCode = [snippets](TSourceLanguageKind, const String& type, const String& name, String& code) {
    const auto it = snippets.find({type, name});
    if (it == snippets.end()) return false;
    code = it->second;
    return true;
  };
  return hooks;
}

const TSnippets kStandardSnippets{
    {{kMethodImplementationSnippets, kDefaultMethodBodySnippet}, u"throw new System.NotImplementedException();"},
    {{kPropertyGetterSnippets, u"Read Code"}, u"return <!FieldName!>;"},
    {{kPropertySetterSnippets, u"Ext. Write Code"}, u"<!FieldName!> = value;"},
    {{kPropertyGetterSnippets, u"Two Lines"}, u"Touch();\nreturn <!FieldName!>;"},
    {{kMethodImplementationSnippets, u"Log"}, u"Log(\"<!MemberName!>\");"},
};

struct GoldenCase {
  const char* name;
  // The input file's name (without .cs); the case's name when nullptr.
  const char* input;
  std::function<void(CSharpEditorTest& t)> run;
};

// Hooks with a property dialog that turns on the given accessors' form.
TCSharpEditorHooks PropertyDialog(const std::function<void(TPropertyEditInfo&)>& edit) {
  TCSharpEditorHooks hooks;
  hooks.EditProperty = [edit](TPropertyEditInfo& property, std::unique_ptr<TCSharpCreationalData>&) {
    edit(property);
    return true;
  };
  return hooks;
}

std::vector<GoldenCase> Cases() {
  return {
      {"method-compact", "basic",
       [](CSharpEditorTest& t) { AddMethod(*t.editor_, *t.Class(u"Basic"), u"Run", nullptr); }},
      {"method-own-line-brace", "basic",
       [](CSharpEditorTest& t) {
         t.options_.SetCompactBlocks(false);
         AddMethod(*t.editor_, *t.Class(u"Basic"), u"Run", nullptr);
       }},
      {"method-appended", "basic",
       [](CSharpEditorTest& t) {
         t.options_.SetInsertMembersSorted(false);
         AddMethod(*t.editor_, *t.Class(u"Basic"), u"Aaa", nullptr);
       }},
      {"field-sorted-first", "methods-only",
       [](CSharpEditorTest& t) { AddField(*t.editor_, *t.Class(u"Methods"), u"count"); }},
      {"field-after-conditional-block", "conditional",
       [](CSharpEditorTest& t) { AddField(*t.editor_, *t.Class(u"Target"), u"zeta"); }},
      {"one-line-class", nullptr,
       [](CSharpEditorTest& t) { AddMethod(*t.editor_, *t.Class(u"Empty"), String(), nullptr); }},
      {"interface-method", nullptr,
       [](CSharpEditorTest& t) { AddMethod(*t.editor_, *t.Class(u"IShape"), u"Area", nullptr); }},
      {"field-string-initializer", "initializers",
       [](CSharpEditorTest& t) {
         t.Caret(5, 12);  // before "title = \"x\";"
         AddField(*t.editor_, *t.Class(u"Init"), u"title");
       }},
      {"field-bool-initializer", "initializers",
       [](CSharpEditorTest& t) {
         t.Caret(6, 12);  // before "done = true;"
         AddField(*t.editor_, *t.Class(u"Init"), u"done");
       }},
      {"field-new-initializer", "initializers",
       [](CSharpEditorTest& t) {
         t.Caret(7, 12);  // before "items = new System.Collections.ArrayList();"
         AddField(*t.editor_, *t.Class(u"Init"), u"items");
       }},
      {"property-state-field", "basic",
       [](CSharpEditorTest& t) { AddProperty(*t.editor_, *t.Class(u"Basic"), u"Size"); }},
      {"property-compact", "basic",
       [](CSharpEditorTest& t) {
         t.options_.SetCompactProperties(true);
         AddProperty(*t.editor_, *t.Class(u"Basic"), u"Size");
       }},
      {"property-compact-two-lines", "basic",
       [](CSharpEditorTest& t) {
         t.options_.SetCompactProperties(true);
         TCSharpEditorHooksScope scope(
             PropertyDialog([](TPropertyEditInfo& p) { CSharpEditLinks(p).GetterSnippet = u"Two Lines"; }));
         AddProperty(*t.editor_, *t.Class(u"Basic"), u"Size");
       }},
      {"property-line-before-setter", "basic",
       [](CSharpEditorTest& t) {
         t.options_.SetEmptyLineBeforeSetter(true);
         AddProperty(*t.editor_, *t.Class(u"Basic"), u"Size");
       }},
      {"property-setter-only", "basic",
       [](CSharpEditorTest& t) {
         t.options_.SetEmptyLineBeforeSetter(true);
         TCSharpEditorHooksScope scope(PropertyDialog([](TPropertyEditInfo& p) { CSharpEditLinks(p).ReadAccess = 0; }));
         AddProperty(*t.editor_, *t.Class(u"Basic"), u"Size");
       }},
      {"property-auto", "basic",
       [](CSharpEditorTest& t) {
         TCSharpEditorHooksScope scope(
             PropertyDialog([](TPropertyEditInfo& p) { p.SetDirective(prAutoImplemented, true); }));
         AddProperty(*t.editor_, *t.Class(u"Basic"), u"Size");
       }},
      {"event-dispatch", "basic",
       [](CSharpEditorTest& t) {
         TCSharpEditorHooks hooks;
         hooks.EditEvent = [](TCSharpEventInfoItem& e) {
           e.CreateDispatchMethod = true;
           return true;
         };
         TCSharpEditorHooksScope scope(hooks);
         AddEvent(*t.editor_, *t.Class(u"Basic"), u"Changed", nullptr);
       }},
      {"event-delegate-result", "delegates",
       [](CSharpEditorTest& t) {
         TCSharpEditorHooks hooks;
         hooks.EditEvent = [](TCSharpEventInfoItem& e) {
           e.CreateDispatchMethod = true;
           return true;
         };
         TModuleItem* model = t.model_;
         hooks.FindDelegate = [model](const String& name) {
           return dynamic_cast<TDelegateItem*>(model->FindType(name, TCodeItems{ckDelegate}));
         };
         TCSharpEditorHooksScope scope(hooks);
         TCodeItem::TCodeItemList found;
         model->GetItemsByName(u"Query", found, TCodeItems{ckDelegate}, true);
         AddEvent(*t.editor_, *t.Class(u"Source"), String(), dynamic_cast<TDelegateItem*>(found.at(0)));
       }},
      {"method-from-delegate", "delegates",
       [](CSharpEditorTest& t) {
         TCodeItem::TCodeItemList found;
         t.model_->GetItemsByName(u"TNotifyEvent", found, TCodeItems{ckDelegate}, true);
         AddMethod(*t.editor_, *t.Class(u"Source"), String(), dynamic_cast<TDelegateItem*>(found.at(0)));
       }},
      {"factory-numbered", "factory", [](CSharpEditorTest& t) { t.editor_->AddFactoryMethod(t.Class(u"Widget")); }},
      {"creational-one-line-blocks", "creational",
       [](CSharpEditorTest& t) {
         TCSharpEditorHooks hooks;
         TClassItem* c = t.Class(u"Holder");
         hooks.EditField = [c](TFieldEditInfo& f, std::unique_ptr<TCSharpCreationalData>& data) {
           f.SetDataName(u"System.IO.Stream");
           data = std::make_unique<TCSharpCreationalData>();
           data->ClassItem = c;
           data->Constructor = dynamic_cast<TMethodItem*>(c->GetChild(0));
           data->Destructor = dynamic_cast<TMethodItem*>(c->GetChild(1));
           data->ConstructionCode.push_back(u"stream = null;");
           data->DestructionCode.push_back(u"stream = null;");
           return true;
         };
         TCSharpEditorHooksScope scope(hooks);
         AddField(*t.editor_, *c, u"stream");
       }},
      {"creational-new-constructor", "methods-only",
       [](CSharpEditorTest& t) {
         TCSharpEditorHooks hooks;
         TClassItem* c = t.Class(u"Methods");
         hooks.EditField = [c](TFieldEditInfo&, std::unique_ptr<TCSharpCreationalData>& data) {
           data = std::make_unique<TCSharpCreationalData>();
           data->ClassItem = c;
           data->NewConstructor = true;
           data->ConstructorTemplate = std::make_unique<TMethodItem>();
           data->ConstructorTemplate->SetVisibility(kCSPublic);
           data->ConstructionCode.push_back(u"count = 1;");
           return true;
         };
         TCSharpEditorHooksScope scope(hooks);
         AddField(*t.editor_, *c, u"count");
       }},
      {"bodies-bottom-up", nullptr,
       [](CSharpEditorTest& t) {
         TClassItem* c = t.Class(u"Bodies");
         t.editor_->AddMethodImplementations(TEntityList{c->FindChild(u"First"), c->FindChild(u"Second")}, u"Log");
       }},
      {"indexer-template", "basic",
       [](CSharpEditorTest& t) {
         TCSharpEditorHooks hooks;
         hooks.EditIndexer = [](TIndexerTemplateInfo& info, TIndexerImplementation& impl) {
           info.SetDataName(u"string");
           impl.NoTemplate = false;
           impl.GetterCode = u"return items[<!PropIndexCallParams!>];";
           impl.SetterCode = u"items[<!PropIndexCallParams!>] = value;";
           impl.ConstructionCode = u"items = new string[10];";
           return true;
         };
         TCSharpEditorHooksScope scope(hooks);
         t.editor_->ImplementIndexer(t.Class(u"Basic"));
       }},
  };
}

class CSharpMemberAddingGolden : public CSharpEditorTest, public ::testing::WithParamInterface<GoldenCase> {};

TEST_P(CSharpMemberAddingGolden, ResultEqualsExpectedFile) {
  const GoldenCase& c = GetParam();
  const std::string dir = test::DataDir() + "/csharp-editor/";
  const std::string input = dir + (c.input != nullptr ? c.input : c.name) + ".cs";
  const std::string expected = dir + c.name + ".expected.cs";
  Load(test::ReadBytes(input));
  TModuleEditorHooksScope snippets(SnippetHooks(kStandardSnippets));
  c.run(*this);
  if (const char* update = std::getenv("QOR_UPDATE_GOLDEN"); update != nullptr && std::string(update) == "1") {
    test::WriteBytes(expected, Text());
    return;
  }
  EXPECT_EQ(Text(), test::ReadBytes(expected));
}

INSTANTIATE_TEST_SUITE_P(Cases, CSharpMemberAddingGolden, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<GoldenCase>& param) {
                           std::string name = param.param.name;
                           for (char& ch : name)
                             if (ch == '-') ch = '_';
                           return name;
                         });

// New members follow the file's indentation, not the editor option: tabs in
// a tab-indented file (the option says blanks here), blanks in a file
// indented with blanks when the option says tabs.
TEST_F(CSharpEditorTest, NewMembersFollowTheFilesIndentation) {
  struct Case {
    const char* text;
    bool useTabsOption;
    char indent;  // the character every new line must be indented with
  };
  const Case cases[] = {
      {"namespace N\n{\n\tclass Tabs\n\t{\n\t\tint first;\n\n\t\tvoid Old()\n\t\t{\n\t\t}\n\t}\n}\n", false, '\t'},
      {"namespace N\n{\n    class Tabs\n    {\n        int first;\n\n        void Old()\n        {\n        }\n    "
       "}\n}\n",
       true, ' '},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.useTabsOption);
    options_.SetUseTabs(c.useTabsOption);
    Load(std::string(c.text));
    const std::vector<std::string> before = test::LinesOf(strings_);
    TModuleEditorHooksScope snippets(SnippetHooks(kStandardSnippets));
    AddField(*editor_, *Class(u"Tabs"), u"second");
    Load(FromUtf8(Text()));
    AddMethod(*editor_, *Class(u"Tabs"), u"Run", nullptr);
    const std::vector<std::string> after = test::LinesOf(strings_);
    int added = 0;
    for (const std::string& line : after) {
      if (line.empty() || std::find(before.begin(), before.end(), line) != before.end()) continue;
      ++added;
      EXPECT_EQ(line.find_first_not_of(c.indent), line.find_first_not_of(" \t")) << line;
    }
    EXPECT_GE(added, 3) << Text();  // the field, the method's header and body
  }
}

}  // namespace
}  // namespace qor
