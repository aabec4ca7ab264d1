// The options classes as the stores see them: what a default object of each
// class writes to the registry file, line for line, what a changed value
// writes instead, and the defaults each class publishes.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>

#include "codemodel/csharp/CSharpModuleExplorer.h"
#include "codemodel/parse/ModuleExplorer.h"
#include "codemodel/pascal/DelphiModuleExplorer.h"
#include "editing/csharp/editor/CSharpModuleEditor.h"
#include "editing/pascal/editor/RavonEditor.h"
#include "editing/records/ModuleEditorOptions.h"
#include "explorer/filters/SearchBar.h"
#include "explorer/navigation/IdentifierSearch.h"
#include "explorer/navigation/NavigationHistory.h"
#include "foundation/stores/ObjectAccess.h"
#include "ide/settings/RavonOptions.h"
#include "platform/os/Registry.h"
#include "platform/rtl/classes/TypInfo.h"
#include "platform/rtl/system/SysUtils.h"
#include "tests/support/TestSupport.h"

namespace qor::test {
namespace {

// Pins down what the options classes write to the registry file and which defaults they publish.
// Each row of the table pairs a factory and one change with the expected texts, and three
// parameterized tests run over every row. Two of them send an object through Store, which saves it
// under a key, flushes the registry cache and reads the raw lines back from the file. The third
// reads the class's property information and touches no registry key. Expected texts are compared
// whole, so a property added, dropped, renamed or reordered in a class calls for a change in its
// row.
struct TOptionsCase {
  const char* name;
  // A factory rather than an object, so each test starts from fresh defaults and a change made in
  // one cannot leak into another.
  std::function<std::unique_ptr<TObject>()> make;
  // Changes one value; changedLine is that property's line afterwards.
  std::function<void(TObject&)> change;
  // Holds the full line without its line break. The part up to and including "=" must begin a line
  // of stored, since that is how the line to replace is found.
  std::string changedLine;
  // The lines a default object writes under its key.
  std::string stored;
  // "Name=ordinal" for every property that publishes a default, in name order.
  std::string defaults;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the row's name in
// messages instead of a dump of the struct's bytes.
void PrintTo(const TOptionsCase& c, std::ostream* out) { *out << c.name; }

template <class T>
std::function<std::unique_ptr<TObject>()> Make() {
  return [] { return std::make_unique<T>(); };
}

// Adapts a change written for one class to the table's common signature. T is named explicitly in
// each row, which gives the generic lambda its parameter type.
template <class T>
std::function<void(TObject&)> Change(std::function<void(T&)> change) {
  // The reference cast throws std::bad_cast if a row pairs Make and Change for unrelated classes,
  // so such a mistake fails the test instead of corrupting the object.
  return [change](TObject& object) { change(dynamic_cast<T&>(object)); };
}

// The last two texts of a row are independent: stored holds the values of a new object, defaults
// the ordinals published with the properties. They need not agree: ImplementInterfaceVisibility
// publishes 1 in both TModuleEditorOptions and TCSharpEditorOptions, yet the first stores
// scStrictPrivate and the second scPublic. A property can also be in one list only, as AutoIDESync
// is published but not stored, and CommentText is stored but publishes no default. A set publishes
// its bit mask: the three members of DesignerRestrictions give 4 + 8 + 16 = 28. Each raw string
// opens directly with its first line, because a break there would become part of the expected
// text.
const TOptionsCase kCases[] = {
    {"TIntelliReplaceOptions", Make<TIntelliReplaceOptions>(),
     Change<TIntelliReplaceOptions>([](auto& o) { o.SetParamRenameMode(prmEnabled); }), "sz ParamRenameMode=prmEnabled",
     R"(sz IncludeProlog=True
sz ParamRenameMode=prmAsk
sz PlainText=True
sz RenameDefaultNames=True
)",
     R"(IncludeProlog=1
ParamRenameMode=0
PlainText=1
RenameDefaultNames=1
)"},
    {"TModuleEditorOptions", Make<TModuleEditorOptions>(),
     Change<TModuleEditorOptions>([](auto& o) { o.SetWrapMargin(100); }), "sz WrapMargin=100",
     R"(sz AccessMethodDelMode=dmAsk
sz AddMethodVisibility=scPublic
sz AddPropertyVisibility=scPublic
sz AddToDoItem=True
sz AutoCompleteUsedUnits=True
sz BlockIndention=2
sz CommentEntityText=// TODO: <!Location!>
sz CommentText=
sz DefaultRenameScope=rsMethod
sz DeleteAccessMembers=True
sz ExtractMethodMode=exmTODOComment
sz ImplementInterfaceVisibility=scStrictPrivate
sz InsertMembersSorted=True
sz InterfaceWizardStyle=idsShowAlways
sz PropertyCompletionMode=pcmConfirmation
sz ReplaceAllExpressions=False
sz SelectLanguageToken=False
sz ToDoText=// TODO -cQo: <!Location!> default body inserted
sz UseTabs=False
sz WarnClearEventHandler=True
sz WrapIndention=4
sz WrapMargin=80
)",
     R"(AccessMethodDelMode=0
AddMethodVisibility=5
AddPropertyVisibility=5
AddToDoItem=1
AutoCompleteUsedUnits=1
AutoIDESync=0
BlockIndention=2
CanAutoIDESync=0
DefaultRenameScope=0
DeleteAccessMembers=1
ExplicitlyImplementInterfaces=0
ExtractMethodMode=2
ImplementInterfaceVisibility=1
InsertMembersSorted=1
InterfaceWizardStyle=0
PropertyCompletionMode=0
ReplaceAllExpressions=0
SelectLanguageToken=0
UseTabs=0
WarnClearEventHandler=1
WrapIndention=4
WrapMargin=80
)"},
    {"TCSharpIntelliReplaceOptions", Make<TCSharpIntelliReplaceOptions>(),
     Change<TCSharpIntelliReplaceOptions>([](auto& o) { o.SetRenameMethod(irsNameSpace); }),
     "sz RenameMethod=irsNameSpace",
     R"(sz IncludeProlog=True
sz ParamRenameMode=prmAsk
sz PlainText=True
sz RenameClassifier=irsModule
sz RenameDefaultNames=True
sz RenameDelegate=irsModule
sz RenameEnum=irsModule
sz RenameEnumValue=irsModule
sz RenameEvent=irsClassifier
sz RenameField=irsClassifier
sz RenameMethod=irsDisabled
sz RenameProperty=irsDisabled
sz RenameStateField=True
sz WarnTypeParamRename=True
)",
     R"(IncludeProlog=1
ParamRenameMode=0
PlainText=1
RenameClassifier=3
RenameDefaultNames=1
RenameDelegate=3
RenameEnum=3
RenameEnumValue=3
RenameEvent=1
RenameField=1
RenameMethod=0
RenameProperty=0
RenameStateField=1
WarnTypeParamRename=1
)"},
    {"TCSharpEditorOptions", Make<TCSharpEditorOptions>(),
     Change<TCSharpEditorOptions>([](auto& o) { o.SetUseTabs(false); }), "sz UseTabs=False",
     R"(sz AccessMethodDelMode=dmAsk
sz AddMethodVisibility=scPublic
sz AddPropertyVisibility=scPublic
sz AddToDoItem=True
sz AutoCompleteUsedUnits=False
sz BlockIndention=2
sz CommentEntityText=// TODO: <!Location!>
sz CommentText=
sz CompactBlocks=True
sz CompactProperties=False
sz DefaultRenameScope=rsMethod
sz DeleteAccessMembers=True
sz EmptyLineBeforeSetter=False
sz ExplicitlyImplementInterfaces=True
sz ExtractMethodMode=exmTODOComment
sz ImplementInterfaceVisibility=scPublic
sz InsertMembersSorted=True
sz InterfaceWizardStyle=idsShowAlways
sz PropertyCompletionMode=pcmConfirmation
sz ReplaceAllExpressions=False
sz SelectLanguageToken=False
sz ToDoText=// TODO -cQo: <!Location!> default body inserted
sz UseTabs=True
sz WarnClearEventHandler=True
sz WrapIndention=4
sz WrapMargin=80
)",
     R"(AccessMethodDelMode=0
AddMethodVisibility=5
AddPropertyVisibility=5
AddToDoItem=1
AutoCompleteUsedUnits=0
AutoIDESync=0
BlockIndention=2
CanAutoIDESync=0
CompactBlocks=1
CompactProperties=0
DefaultRenameScope=0
DeleteAccessMembers=1
EmptyLineBeforeSetter=0
ExplicitlyImplementInterfaces=1
ExtractMethodMode=2
ImplementInterfaceVisibility=1
InsertMembersSorted=1
InterfaceWizardStyle=0
PropertyCompletionMode=0
ReplaceAllExpressions=0
SelectLanguageToken=0
UseTabs=1
WarnClearEventHandler=1
WrapIndention=4
WrapMargin=80
)"},
    {"TQorIntelliReplaceOptions", Make<TQorIntelliReplaceOptions>(),
     Change<TQorIntelliReplaceOptions>([](auto& o) { o.SetMethodRenameScope(mrsNone); }),
     "sz MethodRenameScope=mrsNone",
     R"(sz IncludeProlog=True
sz MethodRenameScope=mrsClass
sz ParamRenameMode=prmAsk
sz PlainText=True
sz PropertyRenameScope=mrsClass
sz RenameClassInUnit=True
sz RenameDefaultNames=True
sz RenameFieldInMethods=True
sz RenameFieldInPropAccess=True
)",
     R"(IncludeProlog=1
MethodRenameScope=1
ParamRenameMode=0
PlainText=1
PropertyRenameScope=1
RenameClassInUnit=1
RenameDefaultNames=1
RenameFieldInMethods=1
RenameFieldInPropAccess=1
)"},
    {"TQorPascalEditorOptions", Make<TQorPascalEditorOptions>(),
     Change<TQorPascalEditorOptions>([](auto& o) { o.SetRemoveModuleFromImplUses(afmDisabled); }),
     "sz RemoveModuleFromImplUses=afmDisabled",
     R"(sz AccessMethodDelMode=dmAsk
sz AddMethodVisibility=scPublic
sz AddPropertyVisibility=scPublic
sz AddToDoItem=True
sz AutoCompleteUsedUnits=True
sz BlockIndention=2
sz CommentEntityText=// TODO: <!Location!>
sz CommentText=
sz DefaultRenameScope=rsMethod
sz DeleteAccessMembers=True
sz ExtractMethodMode=exmTODOComment
sz ImplementInterfaceVisibility=scStrictPrivate
sz InsertMembersSorted=True
sz InterfaceWizardStyle=idsShowAlways
sz PasteClassInsertsType=True
sz PropertyCompletionMode=pcmConfirmation
sz RemoveModuleFromImplUses=afmConfirm
sz ReplaceAllExpressions=False
sz SelectLanguageToken=False
sz ToDoText=// TODO -cQo: <!Location!> default body inserted
sz UseTabs=False
sz WarnClearEventHandler=True
sz WrapIndention=4
sz WrapMargin=80
)",
     R"(AccessMethodDelMode=0
AddMethodVisibility=5
AddPropertyVisibility=5
AddToDoItem=1
AutoCompleteUsedUnits=1
AutoIDESync=0
BlockIndention=2
CanAutoIDESync=0
DefaultRenameScope=0
DeleteAccessMembers=1
ExplicitlyImplementInterfaces=0
ExtractMethodMode=2
ImplementInterfaceVisibility=1
InsertMembersSorted=1
InterfaceWizardStyle=0
PasteClassInsertsType=1
PropertyCompletionMode=0
RemoveModuleFromImplUses=0
ReplaceAllExpressions=0
SelectLanguageToken=0
UseTabs=0
WarnClearEventHandler=1
WrapIndention=4
WrapMargin=80
)"},
    {"TIdentifierSearchOptions", Make<TIdentifierSearchOptions>(),
     Change<TIdentifierSearchOptions>([](auto& o) { o.SetFeedbackStyle(sfsNone); }), "sz FeedbackStyle=sfsNone",
     R"(sz AutoHideTime=5000
sz AutoPositionWindow=True
sz CaseSensitive=False
sz ContextSize=2
sz FeedbackAnchor=wapTopLeft
sz FeedbackOpacity=225
sz FeedbackStyle=sfsContext
sz HintEOFColor=41215
sz InitialBookmark=7
sz PlainText=True
sz SpeakerBeep=False
sz WindowEOFColor=204
)",
     R"(AutoHideTime=5000
AutoPositionWindow=1
CaseSensitive=0
ContextSize=2
FeedbackAnchor=0
FeedbackOpacity=225
FeedbackStyle=0
HintEOFColor=41215
InitialBookmark=7
PlainText=1
SpeakerBeep=0
WindowEOFColor=204
)"},
    {"TQorHistoryOptions", Make<TQorHistoryOptions>(),
     Change<TQorHistoryOptions>([](auto& o) { o.SetHistoryLimit(300); }), "sz HistoryLimit=300",
     R"(sz AddSampledMethods=True
sz AutoValidate=True
sz DropDownCount=16
sz ExpirationDays=30
sz Filter=[]
sz HistoryLimit=200
sz LogNavigation=False
sz SamplingThreshold=5
)",
     R"(AddSampledMethods=1
AutoValidate=1
DropDownCount=16
ExpirationDays=30
Filter=0
HistoryLimit=200
LogNavigation=0
SamplingThreshold=5
)"},
    {"TSearchBarOptions", Make<TSearchBarOptions>(), Change<TSearchBarOptions>([](auto& o) { o.SetSubStrings(false); }),
     "sz SubStrings=False",
     R"(sz CaseSensitive=False
sz SubStrings=True
)",
     R"(CaseSensitive=0
SubStrings=1
)"},
    {"TModuleExplorerOptions", Make<TModuleExplorerOptions>(),
     Change<TModuleExplorerOptions>([](auto& o) { o.SetCommentAssociationMode(camSignOnly); }),
     "sz CommentAssociationMode=camSignOnly",
     R"(sz CommentAssociationMode=camEnabled
sz CommentSignature=
sz CompressParams=True
sz DetailedMetaDataHints=True
sz EmptyLineUnassociatesComment=False
sz FileExtensions=
)",
     R"(CommentAssociationMode=0
CompressParams=1
DetailedMetaDataHints=1
EmptyLineUnassociatesComment=0
)"},
    {"TDelphiExplorerOptions", Make<TDelphiExplorerOptions>(),
     Change<TDelphiExplorerOptions>([](auto& o) { o.SetFixEvents(false); }), "sz FixEvents=False",
     R"(sz CommentAssociationMode=camEnabled
sz CommentSignature=
sz CompressParams=True
sz DelphiDotNetSyntax=False
sz DetailedMetaDataHints=True
sz EmptyLineUnassociatesComment=False
sz FileExtensions=pas;dpr;dpk;inc
sz FixEvents=True
sz LanguageMode=dlmDelphi10_1Win32
)",
     R"(CommentAssociationMode=0
CompressParams=1
DetailedMetaDataHints=1
EmptyLineUnassociatesComment=0
FixEvents=1
)"},
    {"TCSharpExplorerOptions", Make<TCSharpExplorerOptions>(),
     Change<TCSharpExplorerOptions>([](auto& o) { o.SetFixAncestors(false); }), "sz FixAncestors=False",
     R"(sz CommentAssociationMode=camEnabled
sz CommentSignature=
sz CompressParams=True
sz DetailedMetaDataHints=True
sz EmptyLineUnassociatesComment=False
sz FileExtensions=cs
sz FixAncestors=True
sz LanguageMode=clmCSharp5
sz ModifiersOrder=
)",
     R"(CommentAssociationMode=0
CompressParams=1
DetailedMetaDataHints=1
EmptyLineUnassociatesComment=0
FixAncestors=1
)"},
    {"TRavonOptions", Make<TRavonOptions>(),
     Change<TRavonOptions>([](auto& o) { o.SetDesignerRestrictions(SetOf({drDeleteMethod})); }),
     "sz DesignerRestrictions=[drDeleteMethod]",
     R"(sz AddMethodBookmark=9
sz AutoClearSearchBar=[sbsContents,sbsEditor]
sz AutoModuleSearch=True
sz AutoSyncExplorer=True
sz ClassesDisplayOptions=[cdDefaultFont,cdShowType,cdQualifyNestedClasses]
sz ContainerColor=16444395
sz ContentsDisplayMode=dmHierarchy
sz DefaultFont=True
sz DesignerRestrictions=[drSelectComponent,drDeleteComponent,drSelectClass]
sz DetailsDisplayOptions=[ddShowType,ddShowVisibility,ddShowInfo,ddShowProcVisibility,ddShowParams]
sz DetailsSortMode=moVisibilityKind
sz EntityTrackInterval=200
sz EscapeFocussesEditor=True
sz ExclusiveAccessFilter=False
sz ExtractMethodBookmark=8
sz FavoriteColor=11206655
sz FavoritesToTop=True
sz FontName=
sz FontSize=10
sz GeneralSyncDelay=200
sz HiddenToolbars=[mtEntityInsight]
sz Layout=0
sz LoadEditorFiles=True
sz LoadProjectFiles=False
sz MemberSortOptions=[dsoGroupAccess,dsoGroupCSFields,dsoGroupDispatchMethods]
sz ModifiedSyncDelay=2500
sz ModuleSubItems=[ckModuleSection,ckUses]
sz OriginalPositionBookmark=7
sz PersistentModuleInfo=True
sz ProjectOpenDelay=0
sz RearrangeColor=15780518
sz RearrangeImplColor=11466743
sz ResultPositionBookmark=9
sz ScrollToDoc=True
sz SelectDefaultClass=False
sz SelectedFavoriteColor=6349024
sz ShowNestingLevel=True
sz SplitControls=True
sz SplitEventHandlers=True
sz SplitOnCreateHandler=True
sz SurroundMRUSize=3
sz TBXThemeName=Default
sz UnfocusedSelectionColor=-16777201
sz UsePackageInfo=True
sz UseVSImages=True
sz WrappedToolbars=[mtContentsTools,mtMemberFilters,mtEntityInsight]
)",
     R"(AddMethodBookmark=9
DesignerRestrictions=28
ScrollToDoc=1
)"},
};

// The lines the registry file holds under the key, each ending in "\n".
std::string StoredLines(const std::string& key) {
  // Reads the file itself instead of asking TRegistry, so the tests fix the format on disk and not
  // merely a round trip.
  const std::string file = ReadBytes(ToUtf8(RegistryRootFile(TRootKey::CurrentUser)));
  // The closing bracket belongs to the search text, so a key whose name merely begins with this
  // one does not match.
  const std::string header = "[" + key + "]\n";
  const size_t start = file.find(header);
  // This text equals no row's stored lines, so the comparison fails and its message names the key
  // that was not found.
  if (start == std::string::npos) return "(no key " + key + ")";
  const size_t body = start + header.size();
  size_t end = body;
  // At each test end stands at the start of a line, so only a bracket that opens a line, the next
  // key's header, stops the loop. A value such as Filter=[] does not. The size check comes first
  // because it guards the index, and compare copes with fewer than 11 characters left.
  while (end < file.size() && file[end] != '[' && file.compare(end, 11, "QorRegistry") != 0) {
    end = file.find('\n', end);
    // Steps past the line break to the next line's start; a last line without a break ends at the
    // end of the file, which also ends the loop.
    end = end == std::string::npos ? file.size() : end + 1;
  }
  return file.substr(body, end - body);
}

// What SavePublishedPropsToRegistry writes for the object.
std::string Store(TObject& object, const std::string& key) {
  {
    // The block destroys the registry object before the cache is flushed and the file is read.
    TRegistry reg(TRootKey::CurrentUser);
    // The key is given from the root with a leading backslash, while the header searched for in
    // the file has none. The second argument has a missing key created.
    EXPECT_TRUE(reg.OpenKey(u"\\" + FromUtf8(key), true));
    SavePublishedPropsToRegistry(&object, reg);
  }
  // StoredLines looks at the file alone, so values still held in the cache would be missing from
  // its answer without this flush.
  FlushRegistryCache();
  return StoredLines(key);
}

// Builds the defaults text from the class information of the object's type; the object's own
// values are never read. Lines follow the order of GetPropList, so the comparison with a row also
// checks that this is the name order.
std::string PublishedDefaults(const TObject& object) {
  std::string text;
  const TClassInfo* info = GetClassInfo(&object);
  // A class without published information gives a text no row expects, so it fails visibly instead
  // of passing as an empty list.
  if (info == nullptr) return "(nothing published)";
  for (const TPropInfo* prop : GetPropList(*info, tkAny)) {
    // Tests whether a default is present, not whether it is non-zero: ParamRenameMode=0 is listed,
    // while a property without a default, such as CommentText, is left out.
    if (prop->defaultValue) text += ToUtf8(prop->name) + "=" + std::to_string(*prop->defaultValue) + "\n";
  }
  return text;
}

class StoredOptionsTest : public ::testing::TestWithParam<TOptionsCase> {
 protected:
  // A destructor's body runs before the members are destroyed, so the cache is flushed while home_
  // still exists. Flushing later could carry one test's keys past the scope they belong to.
  ~StoredOptionsTest() override { FlushRegistryCache(); }
  HomeScope home_;
};

// Gives each class a key of its own, for example Software\Qor Test\TSearchBarOptions once the
// escapes are resolved, so rows do not mix their lines.
std::string Key(const TOptionsCase& c) { return std::string("Software\\Qor Test\\") + c.name; }

TEST_P(StoredOptionsTest, ADefaultObjectWritesTheFixedLines) {
  const TOptionsCase& c = GetParam();
  std::unique_ptr<TObject> object = c.make();
  // An exact comparison: a missing, additional or reordered line fails just as a wrong value does.
  EXPECT_EQ(Store(*object, Key(c)), c.stored);
}

// Derives the expected text from the row's stored lines by swapping a single line, so the test
// also proves that changing one property leaves all the other lines as they were.
TEST_P(StoredOptionsTest, AChangedValueIsWrittenInPlaceOfItsDefault) {
  const TOptionsCase& c = GetParam();
  // Keeps the "=" in the name, so a property whose name is only the beginning of another's cannot
  // match the longer one.
  const std::string name = c.changedLine.substr(0, c.changedLine.find('=') + 1);
  // The extra break in front lets the first line be found in the same way as the others, by a
  // search for a break followed by the name.
  std::string expected = "\n" + c.stored;
  const size_t line = expected.find("\n" + name);
  ASSERT_NE(line, std::string::npos) << name;
  // Skips the break that was matched. For TSearchBarOptions the break is at 23, after the leading
  // one and the 22 characters of the CaseSensitive line, so the SubStrings line starts at 24.
  const size_t start = line + 1;
  // The length stops short of the line's own break, which therefore stays: "sz SubStrings=True"
  // becomes "sz SubStrings=False" and the text still ends in a break.
  expected.replace(start, expected.find('\n', start) - start, c.changedLine);
  // Takes the helper break off again, since the file's lines do not start with one.
  expected.erase(0, 1);
  // Guards the row itself: if changedLine repeated the default, a setter that does nothing would
  // pass the comparison below.
  ASSERT_NE(expected, c.stored);

  std::unique_ptr<TObject> object = c.make();
  c.change(*object);
  EXPECT_EQ(Store(*object, Key(c)), expected);
}

TEST_P(StoredOptionsTest, TheClassPublishesTheFixedDefaults) {
  const TOptionsCase& c = GetParam();
  std::unique_ptr<TObject> object = c.make();
  // An object is needed only to reach its class information; nothing is stored here.
  EXPECT_EQ(PublishedDefaults(*object), c.defaults);
}

// Runs the three tests once per row and names each run after its class. GoogleTest demands unique
// names made of letters, digits and underscores, so a new row's name has to keep to that.
INSTANTIATE_TEST_SUITE_P(EveryOptionsClass, StoredOptionsTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<TOptionsCase>& row) { return row.param.name; });

}  // namespace
}  // namespace qor::test
