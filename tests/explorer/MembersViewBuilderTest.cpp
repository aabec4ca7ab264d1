// The member rows of parsed modules: the filter chain of the members list
// (kinds, accessors, visibilities, search text, regions), the Pascal extra
// rows (dispatch methods, local routines, module sections), the module
// search list, the messages rows, the rearrange lists, the C# accessor rows
// and MatchesSearchText.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "codemodel/model/items/ClassItems.h"
#include "codemodel/model/items/MemberItems.h"
#include "codemodel/model/items/ModuleItem.h"
#include "editing/core/ModuleEditor.h"
#include "explorer/views/ClassTreeBuilder.h"
#include "explorer/views/DisplayCache.h"
#include "explorer/views/MembersViewBuilder.h"
#include "tests/codemodel/CSharpParserFixture.h"
#include "tests/codemodel/PascalParserFixture.h"

namespace qor {
namespace {

using Rows = std::vector<std::string>;

// Each row: "> " for a child row, the nesting level as "+" signs, the name.
Rows RowsOf(const TDisplayCache& cache) {
  Rows rows;
  for (int i = 0; i < cache.Count(); ++i) {
    const TCacheItem& row = cache.Get(i);
    // A row that stands for a code item takes its name from the item, the other rows from their
    // own Name. The null test comes first because message rows carry no item.
    std::string name = row.Item != nullptr ? ToUtf8(row.Item->Name()) : ToUtf8(row.Name);
    // Rows with neither an item name nor a Name are compared by their caption.
    if (name.empty()) name = ToUtf8(row.Caption);
    // A child row at nesting level 2 named Inner becomes "> ++Inner", so one string compares the
    // parent relation, the depth and the name together.
    rows.push_back((row.IsChild ? "> " : "") + std::string(static_cast<size_t>(row.NestLevel), '+') + name);
  }
  return rows;
}

// The kinds most tests let through. Type and routine kinds are not among them, so a test that
// needs another selection sets its own ClassMemFilter.
constexpr TCodeItems kMembers{ckField, ckMethod, ckProperty, ckEvent};

// The names are picked for the tests: DoChange and HandleChange compete as dispatch methods of
// OnChange, AddItem and ReAdd hold "add" at the start and inside, Hidden exists only in the
// implementation, and Outer, Inner and InDo are local routines. Renaming or moving a member
// changes the expected rows of several tests.
const char* const kUnit =
    "unit U;\n"
    "interface\n"
    "uses Classes;\n"
    "type\n"
    "  TFoo = class\n"
    "  private\n"
    "    FWidth: Integer;\n"
    "    FOnChange: TNotifyEvent;\n"
    "    function GetWidth: Integer;\n"
    "    procedure DoChange;\n"
    "    procedure HandleChange;\n"
    "  protected\n"
    "    procedure AddItem;\n"
    "    procedure ReAdd;\n"
    "  public\n"
    "    constructor Create;\n"
    "    property Width: Integer read GetWidth;\n"
    "    property OnChange: TNotifyEvent read FOnChange write FOnChange;\n"
    "  end;\n"
    "procedure Global;\n"
    "implementation\n"
    "uses SysUtils;\n"
    "procedure Hidden;\n"
    "begin\n"
    "end;\n"
    "procedure Global;\n"
    "  procedure Outer;\n"
    "    procedure Inner;\n"
    "    begin\n"
    "    end;\n"
    "  begin\n"
    "  end;\n"
    "  procedure Second;\n"
    "  begin\n"
    "  end;\n"
    "begin\n"
    "end;\n"
    "function TFoo.GetWidth: Integer; begin Result := FWidth; end;\n"
    "procedure TFoo.DoChange;\n"
    "  procedure InDo;\n"
    "  begin\n"
    "  end;\n"
    "begin\n"
    "end;\n"
    "procedure TFoo.HandleChange; begin end;\n"
    "procedure TFoo.AddItem; begin end;\n"
    "procedure TFoo.ReAdd; begin end;\n"
    "constructor TFoo.Create; begin end;\n"
    "end.\n";

class MembersViewBuilderTest : public test::PascalParserTest {
 protected:
  // Parses the unit anew for each test and presets a class view with the four member kinds. A
  // fatal failure here makes gtest skip the test body, so the tests use foo_ without a null check.
  void SetUp() override {
    test::PascalParserTest::SetUp();
    module_ = &Parse(FromUtf8(kUnit));
    foo_ = dynamic_cast<TClassItem*>(module_->FindType(u"TFoo"));
    ASSERT_NE(foo_, nullptr);
    // The accessor links the explorer's property links would make.
    auto* width = dynamic_cast<TPropertyItem*>(foo_->FindChild(u"Width"));
    // This link marks GetWidth as an accessor of Width. The parse alone does not set it, and
    // without it the cases with hidden accessors would list GetWidth as a plain method.
    dynamic_cast<TMemberItem*>(foo_->FindChild(u"GetWidth"))->SetPropRef(width);
    state_.Module = module_;
    state_.ViewKind = ckClass;
    state_.ClassMemFilter = kMembers;
  }
  // Runs one build with the current state_ into a cache of its own, so rows of an earlier call
  // cannot mix in. The rows are turned into strings before the cache goes out of scope, which lets
  // a test change state_ and call Build again.
  Rows Build(TCodeItem& container) {
    TDisplayCache cache;
    std::unique_ptr<TMembersViewBuilder> builder = CreateMembersViewBuilder(state_, container, cache);
    builder->Build();
    return RowsOf(cache);
  }

  TModuleItem* module_ = nullptr;
  TClassItem* foo_ = nullptr;
  // Read anew by each Build call; tests edit it in place between calls.
  TMembersViewState state_;
};

// One run of the filter chain: setup changes a fresh state, and rows is the complete expected list
// in display order.
struct FilterCase {
  const char* name;
  std::function<void(TMembersViewState&)> setup;
  Rows rows;
};

TEST_F(MembersViewBuilderTest, FilterChainOfAClass) {
  const TVisibilities publicOnly{scPublic};
  const std::vector<FilterCase> cases = {
      {"all kinds, accessors hidden",
       [](TMembersViewState&) {},
       {"FWidth", "FOnChange", "DoChange", "HandleChange", "AddItem", "ReAdd", "Create", "Width", "OnChange"}},
      {"accessors shown",
       [](TMembersViewState& s) { s.ShowAccessors = true; },
       {"FWidth", "FOnChange", "GetWidth", "DoChange", "HandleChange", "AddItem", "ReAdd", "Create", "Width",
        "OnChange"}},
      {"methods filtered out: the exclusive access filter keeps the getter",
       [](TMembersViewState& s) {
         // The kind filter names properties only, yet GetWidth is expected, because ShowAccessors
         // and ExclusiveAccessFilter are both on. The next two cases switch off one of the two
         // flags each and lose the getter.
         s.ClassMemFilter = TCodeItems{ckProperty};
         s.ShowAccessors = true;
         s.ExclusiveAccessFilter = true;
       },
       {"GetWidth", "Width"}},
      {"methods filtered out, no exclusive access filter",
       [](TMembersViewState& s) {
         s.ClassMemFilter = TCodeItems{ckProperty};
         s.ShowAccessors = true;
       },
       {"Width"}},
      {"exclusive access filter with accessors hidden lists no getter",
       [](TMembersViewState& s) {
         s.ClassMemFilter = TCodeItems{ckProperty};
         s.ExclusiveAccessFilter = true;
       },
       {"Width"}},
      {"public only",
       [publicOnly](TMembersViewState& s) { s.Visibilities = publicOnly; },
       {"Create", "Width", "OnChange"}},
      {"search text at the start",
       [](TMembersViewState& s) {
         // The text counts only while the panel is visible; a later case sets the same text
         // without the panel and gets the full list.
         s.SearchPanelVisible = true;
         s.SearchText = u"add";
       },
       {"AddItem"}},
      {"search text inside with sub strings",
       [](TMembersViewState& s) {
         s.SearchPanelVisible = true;
         s.SearchText = u"add";
         // ReAdd holds "Add" from its third character, so it matches only once sub strings are
         // allowed.
         s.Search.SubStrings = true;
       },
       {"AddItem", "ReAdd"}},
      {"case-sensitive search",
       [](TMembersViewState& s) {
         s.SearchPanelVisible = true;
         s.SearchText = u"add";
         // Lower case "add" differs from the "Add" of AddItem, and no other name starts with it,
         // so the list is empty.
         s.Search.CaseSensitive = true;
       },
       {}},
      {"search text without the search panel",
       [](TMembersViewState& s) { s.SearchText = u"add"; },
       {"FWidth", "FOnChange", "DoChange", "HandleChange", "AddItem", "ReAdd", "Create", "Width", "OnChange"}},
      {"sorted by name",
       [](TMembersViewState& s) { s.DetailsSortMode = moName; },
       {"AddItem", "Create", "DoChange", "FOnChange", "FWidth", "HandleChange", "OnChange", "ReAdd", "Width"}},
  };
  for (const FilterCase& c : cases) {
    // Starting from a default state keeps the settings of one case out of the next. ViewKind is
    // not set again, so the cases run with its default value.
    state_ = TMembersViewState();
    state_.Module = module_;
    state_.ClassMemFilter = kMembers;
    c.setup(state_);
    EXPECT_EQ(Build(*foo_), c.rows) << c.name;
  }
}

TEST_F(MembersViewBuilderTest, RegionFilterHidesMembersInRegions) {
  // B is the only member inside the region, so the lists differ in B alone.
  TModuleItem& module = Parse(
      u"unit R;\ninterface\ntype\n  TR = class\n    A: Integer;\n  {$REGION 'Inner'}\n    B: Integer;\n"
      u"  {$ENDREGION}\n    C: Integer;\n  end;\nimplementation\nend.\n");
  auto* cls = dynamic_cast<TClassItem*>(module.FindType(u"TR"));
  ASSERT_NE(cls, nullptr);
  state_ = TMembersViewState();
  state_.Module = &module;
  state_.ClassMemFilter = kMembers;
  struct Case {
    bool visible, checked;
    Rows rows;
  };
  // B disappears only when the regions action is visible and its check is off. With the action
  // hidden the unchecked flag has no effect, as the first case shows.
  for (const Case& c :
       std::vector<Case>{{false, false, {"A", "B", "C"}}, {true, true, {"A", "B", "C"}}, {true, false, {"A", "C"}}}) {
    state_.RegionsActionVisible = c.visible;
    state_.ShowMembersInRegions = c.checked;
    EXPECT_EQ(Build(*cls), c.rows) << c.visible << c.checked;
  }
}

TEST_F(MembersViewBuilderTest, DispatchMethodFollowsItsEvent) {
  state_.DetailsSortMode = moName;
  // The grouping option works together with the sort by name: DoChange leaves its place between
  // Create and FOnChange and becomes a child row of OnChange. No prefix is set yet, so the
  // built-in "Do" joins with the "Change" of OnChange.
  state_.MemberSortOptions = TDetailsSortOptions{dsoGroupDispatchMethods};
  EXPECT_EQ(Build(*foo_), (Rows{"AddItem", "Create", "FOnChange", "FWidth", "HandleChange", "OnChange", "> DoChange",
                                "ReAdd", "Width"}));
  // The preferred prefix is tried before "Do", and one method is taken per event: HandleChange
  // moves below OnChange while DoChange returns to its sorted place.
  state_.EventDispatchPrefix = u"Handle";
  EXPECT_EQ(Build(*foo_), (Rows{"AddItem", "Create", "DoChange", "FOnChange", "FWidth", "OnChange", "> HandleChange",
                                "ReAdd", "Width"}));
  // Pascal names match ignoring case.
  state_.EventDispatchPrefix = u"handle";
  // Index 6 is the row right after OnChange: AddItem, Create, DoChange, FOnChange, FWidth and
  // OnChange fill 0 to 5.
  EXPECT_EQ(Build(*foo_)[6], "> HandleChange");
  // In code order nothing moves.
  state_.DetailsSortMode = moCode;
  // FWidth and FOnChange fill rows 0 and 1, and DoChange follows without the child mark although
  // the grouping option is still set.
  EXPECT_EQ(Build(*foo_)[2], "DoChange");
}

TEST_F(MembersViewBuilderTest, DispatchPrefixes) {
  struct Case {
    const char* preference;
    std::vector<std::string> prefixes;
  };
  // The preference comes first, then the empty prefix and "Do", without duplicates: "Do" as the
  // preference gives two entries, "Handle" gives three.
  for (const Case& c : std::vector<Case>{{"", {"", "Do"}}, {"Do", {"Do", ""}}, {"Handle", {"Handle", "", "Do"}}}) {
    state_.EventDispatchPrefix = FromUtf8(c.preference);
    TDisplayCache cache;
    // The Pascal builder is created directly to reach DispatchPrefixes. Build is not called, so
    // the cache stays empty.
    TPascalMembersViewBuilder builder(state_, *foo_, cache);
    std::vector<std::string> prefixes;
    for (int i = 0; i < builder.DispatchPrefixes().Count(); ++i)
      prefixes.push_back(ToUtf8(builder.DispatchPrefixes().Get(i)));
    EXPECT_EQ(prefixes, c.prefixes) << c.preference;
  }
}

TEST_F(MembersViewBuilderTest, ModuleListsRoutinesThenSectionsAndUses) {
  state_.ViewKind = ckModule;
  // Global's implementation is not listed: its declaration is.
  EXPECT_EQ(Build(*module_), (Rows{"Global", "Hidden", "interface", "interface uses clause", "implementation",
                                   "implementation uses clause"}));
  // Local routines follow their routine as child rows, one level deeper per nesting: Inner lies in
  // Outer and gets level 2, while Second is back at level 1.
  state_.ShowLocalProcs = true;
  EXPECT_EQ(Build(*module_), (Rows{"Global", "> +Outer", "> ++Inner", "> +Second", "Hidden", "interface",
                                   "interface uses clause", "implementation", "implementation uses clause"}));
}

TEST_F(MembersViewBuilderTest, LocalRoutinesOfAMethodComeFromItsImplementation) {
  state_.ShowLocalProcs = true;
  // InDo stands in the body of TFoo.DoChange, which the class declaration does not have, yet the
  // row appears below the declared method. GetWidth is missing because accessors are still hidden.
  state_.ClassMemFilter = TCodeItems{ckMethod};
  EXPECT_EQ(Build(*foo_), (Rows{"DoChange", "> +InDo", "HandleChange", "AddItem", "ReAdd", "Create"}));
}

TEST_F(MembersViewBuilderTest, ModuleSearchList) {
  // The search list needs both the custom view kind and this custom kind. The search panel flag
  // stays off here, and the text is applied all the same.
  state_.ViewKind = ckCustom;
  state_.CustomKind = kCustomModuleSearch;
  state_.ClassMemFilter = TCodeItems{ckMethod};
  struct Case {
    const char* text;
    bool subStrings;
    bool caseSensitive;
    Rows rows;
  };
  // Matches stand as child rows below a row for their class, or for the unit in the case of plain
  // routines. An owner without a match gets no row, so a search that finds nothing gives an empty
  // list.
  const std::vector<Case> cases = {
      {"add", false, false, {"TFoo", "> AddItem"}},
      {"add", true, false, {"TFoo", "> AddItem", "> ReAdd"}},
      {"add", false, true, {}},
      {"Add", true, true, {"TFoo", "> AddItem", "> ReAdd"}},
      {"gl", false, false, {"U", "> Global"}},
  };
  for (const Case& c : cases) {
    state_.SearchText = FromUtf8(c.text);
    state_.Search.SubStrings = c.subStrings;
    state_.Search.CaseSensitive = c.caseSensitive;
    EXPECT_EQ(Build(*module_), c.rows) << c.text << " " << c.subStrings << c.caseSensitive;
  }
  // An empty search lists every member sorted by name, the routines' image 28.
  state_.SearchText.clear();
  TDisplayCache cache;
  // The cache is kept here, unlike in Build, because the image of a row is checked as well as its
  // name.
  CreateMembersViewBuilder(state_, *module_, cache)->Build();
  EXPECT_EQ(RowsOf(cache), (Rows{"TFoo", "> AddItem", "> Create", "> DoChange", "> GetWidth", "> HandleChange",
                                 "> ReAdd", "U", "> Global", "> Hidden"}));
  // Row 8 is Global: TFoo with its six methods fills rows 0 to 6 and the unit row U is row 7.
  EXPECT_EQ(cache.Get(8).KindImage, 28);
  // The other custom nodes list nothing.
  state_.CustomKind = kCustomAncestorRef;
  EXPECT_EQ(Build(*module_), Rows{});
}

TEST_F(MembersViewBuilderTest, MessagesRows) {
  TMessagesItem messages;
  messages.AddMessage(u"an error", 1, 1, TMessageSeverity::Error);
  messages.AddMessage(u"a hint", 2, 1, TMessageSeverity::Hint);
  state_.ViewKind = ckError;
  TDisplayCache cache;
  // The container is the message list and not a module; the view kind ckError goes with it.
  CreateMembersViewBuilder(state_, messages, cache)->Build();
  // Fatal, because the lines below read rows 0 and 1.
  ASSERT_EQ(cache.Count(), 2);
  EXPECT_EQ(ToUtf8(cache.Get(0).Caption), "an error");
  EXPECT_EQ(cache.Get(0).KindImage, 3);
  EXPECT_EQ(cache.Get(1).VisibilityImage, 5);
  EXPECT_EQ(cache.Get(1).Item, nullptr);
}

TEST_F(MembersViewBuilderTest, RearrangeLists) {
  state_.ViewKind = ckModule;
  // The list of mode 1 follows the text from the interface to the implementation, and holds the
  // uses clauses and the type beside the routines.
  state_.RearrangeMode = 1;
  state_.UnmovableKinds = kBaseUnmovableKinds;
  // No sections, and Global's implementation is moved with its declaration.
  EXPECT_EQ(Build(*module_), (Rows{"interface uses clause", "TFoo", "Global", "implementation uses clause", "Hidden",
                                   "GetWidth", "DoChange", "HandleChange", "AddItem", "ReAdd", "Create"}));
  state_.RearrangeMode = 2;
  // Hidden has no declaration of its own; Global's implementation is its.
  EXPECT_EQ(Build(*module_), (Rows{"Hidden", "Global"}));
  state_.ViewKind = ckClass;
  // For a class, mode 2 lists the method bodies only. GetWidth is among them although accessors
  // are hidden in this state.
  EXPECT_EQ(Build(*foo_), (Rows{"GetWidth", "DoChange", "HandleChange", "AddItem", "ReAdd", "Create"}));
}

// A designer filter that notes its creation and calls in a log owned by the test, so that the
// order of the calls can be compared.
class TRecordingFilter : public TDesignerFilter {
 public:
  TRecordingFilter(TDesignerInterface* designer, bool vcl, std::vector<std::string>& log)
      : TDesignerFilter(designer), log_(log) {
    log_.push_back(vcl ? "vcl" : "text");
  }
  void BeginFilter(TCodeItems& kinds, TVisibilities&) override {
    log_.push_back("begin");
    // The kinds come by reference, so excluding fields here changes what the builder lists: FWidth
    // and FOnChange go, and 9 rows become 7.
    kinds.Exclude(ckField);
  }
  void Prepare(TCodeItem& container, TDisplayCache& cache) override {
    // The row count at the time of the call shows that Prepare runs after the rows are in the
    // cache.
    log_.push_back("prepare " + ToUtf8(container.Name()) + " " + std::to_string(cache.Count()));
  }

 private:
  // A reference, since the builder's side receives the filter and the test reads the log after it.
  // The vector must outlive the filter.
  std::vector<std::string>& log_;
};

TEST_F(MembersViewBuilderTest, DesignerFilterRunsOnlyForTheDesignedClass) {
  std::vector<std::string> log;
  // The factory gets the flag first and the designer second, the reverse of the filter's
  // constructor.
  state_.DesignerFilters = [&log](bool vcl, TDesignerInterface* designer) {
    return std::make_unique<TRecordingFilter>(designer, vcl, log);
  };
  // The filter is created even for a class that is not being designed, but neither BeginFilter nor
  // Prepare is called, so all nine rows stay.
  EXPECT_EQ(Build(*foo_).size(), 9u);
  EXPECT_EQ(log, (std::vector<std::string>{"text"}));
  // Without this the entry of the first build would precede those of the second.
  log.clear();
  state_.DesignedClassKind = 2;
  EXPECT_EQ(Build(*foo_), (Rows{"DoChange", "HandleChange", "AddItem", "ReAdd", "Create", "Width", "OnChange"}));
  EXPECT_EQ(log, (std::vector<std::string>{"text", "begin", "prepare TFoo 7"}));
}

TEST(MatchesSearchTextTest, Table) {
  struct Case {
    const char* name;
    const char* text;
    bool subStrings;
    bool caseSensitive;
    bool match;
  };
  // The cases cover a match at the start, a match inside, both with case, an empty text that
  // matches, a letter outside ASCII in two cases, and a text longer than the name.
  const std::vector<Case> cases = {
      {"AddItem", "add", false, false, true}, {"ReAdd", "add", false, false, false},
      {"ReAdd", "add", true, false, true},    {"AddItem", "add", false, true, false},
      {"AddItem", "Add", false, true, true},  {"AddItem", "", false, false, true},
      {"Äpfel", "äp", false, false, true},    {"Count", "counter", true, false, false},
      {"ReAdd", "Add", true, true, true},
  };
  for (const Case& c : cases) {
    const TMemberSearchOptions options{c.subStrings, c.caseSensitive};
    // The text is prepared once with the options and then matched with the same ones.
    EXPECT_EQ(MatchesSearchText(FromUtf8(c.name), PrepareSearchText(FromUtf8(c.text), options), options), c.match)
        << c.name << " / " << c.text;
  }
}

class CSharpMembersViewTest : public test::CSharpParserTest {};

TEST_F(CSharpMembersViewTest, AccessorRowsBelowTheirProperty) {
  TModuleItem& module = Parse(
      u"class C {\n  int width;\n  int GetWidth() { return width; }\n  void SetWidth(int v) { width = v; }\n"
      u"  public int Width { get { return width; } set { width = value; } }\n}\n");
  auto* cls = dynamic_cast<TClassItem*>(module.FindType(u"C"));
  ASSERT_NE(cls, nullptr);
  // The field width stands before the property, so a lookup ignoring case would return the field
  // and this cast would give null.
  auto* width = dynamic_cast<TPropertyItem*>(cls->FindChild(u"Width"));
  ASSERT_NE(width, nullptr);
  // The links a read and write access name give.
  width->SetReadSpec(u"width");
  width->SetWriteSpec(u"SetWidth");
  // Only the field gets a link back to its property; SetWidth is known through the write name
  // alone. That is why width moves below Width, while SetWidth keeps its own row and appears a
  // second time as an accessor row.
  dynamic_cast<TMemberItem*>(cls->FindChild(u"width"))->SetPropRef(width);
  TMembersViewState state;
  state.Module = &module;
  state.ClassMemFilter = TCodeItems{ckField, ckMethod, ckProperty};
  state.ShowAccessors = true;
  state.DetailsSortMode = moName;
  state.MemberSortOptions = TDetailsSortOptions{dsoGroupCSFields};
  TDisplayCache cache;
  CreateMembersViewBuilder(state, *cls, cache)->Build();
  EXPECT_EQ(RowsOf(cache), (Rows{"GetWidth", "SetWidth", "Width", "> width", "> SetWidth"}));
  // Row 4 is the extra SetWidth row below the property; row 1 is the method itself.
  EXPECT_EQ(cache.Get(4).KindImage, -1);
  EXPECT_EQ(ToUtf8(cache.Get(4).Caption), "SetWidth");
  // Accessors hidden: no extra rows, the field stays where it sorts.
  state.ShowAccessors = false;
  TDisplayCache plain;
  CreateMembersViewBuilder(state, *cls, plain)->Build();
  // Three rows remain of the four members, counted in a new cache so the five rows above play no
  // part.
  EXPECT_EQ(RowsOf(plain).size(), 3u);
}

}  // namespace
}  // namespace qor
