// The IDE services over the simulated IDE: the IDE commands place the caret
// on the entity's name in a real buffer and run the IDE's own actions; the
// tool services registry, the command groups' captions, and the use-units
// services over the host's projects, library paths and buffers.
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "codemodel/model/items/ModuleItem.h"
#include "codemodel/parse/ModuleExplorer.h"
#include "foundation/core/QoExceptions.h"
#include "host/core/Modules.h"
#include "host/shell/LibraryLoader.h"
#include "ide/addin/Library.h"
#include "ide/bridge/IdeServices.h"
#include "ide/bridge/ToolsAPIUtils.h"
#include "ide/views/EditorInterface.h"
#include "platform/os/Registry.h"
#include "platform/rtl/system/SysUtils.h"
#include "tests/ide/BufferModuleCache.h"
#include "tests/ide/IdeHostFixture.h"

namespace qor::test {
namespace {

// The message of the EQoToolsException that body raises; "" when it raises
// none.
String ErrorOf(const std::function<void()>& body) {
  // Any other exception type passes through and fails the calling test, so a wrong type is not
  // mistaken for a missing error.
  try {
    body();
  } catch (const EQoToolsException& e) {
    return e.Message();
  }
  return String();
}

// The numbers at the right are the zero-based lines that the expected carets below refer to.
// Adding or removing a line shifts them all.
constexpr const char* kPascalUnit =
    "unit Shapes;\n"                         // 0
    "interface\n"                            // 1
    "type\n"                                 // 2
    "  TKind = (kOne, kTwo);\n"              // 3
    "  TShape = class\n"                     // 4
    "    procedure Draw(Kind: TKind);\n"     // 5
    "  end;\n"                               // 6
    "var\n"                                  // 7
    "  Current: TShape;\n"                   // 8
    "procedure Reset;\n"                     // 9
    "implementation\n"                       // 10
    "{ Draws the shape. }\n"                 // 11
    "procedure TShape.Draw(Kind: TKind);\n"  // 12
    "begin\n"                                // 13
    "end;\n"                                 // 14
    "procedure Reset;\n"                     // 15
    "begin\n"                                // 16
    "end;\n"                                 // 17
    "end.\n";                                // 18

class IdeServicesTest : public IdeHostFixture {
 protected:
  // The explorer goes first, while the code model scope is still alive. The singleton is then
  // freed and the base class registered again, because both outlast the fixture and the next test
  // expects services that support no command.
  ~IdeServicesTest() override {
    explorer_.reset();
    FreeIDEServices();
    RegisterIDEServicesClass(&NewIDEServices<TQorIDEServices>);
  }

  // Opens the file with the text and parses the buffer's text.
  TModuleItem& OpenAndParse(const std::string& name, const std::string& text) {
    // The model is built from the text passed in, not read back from the buffer. A test can thus
    // change the buffer afterwards and work with a model that is out of date. The returned
    // reference lives as long as explorer_ keeps this explorer.
    buffer_ = Open(name, text);
    explorer_ = ModuleExplorerRegistry()->CreateExplorerForFile(buffer_->FileName());
    explorer_->ExploreText(nullptr, FromUtf8(text));
    return explorer_->Model();
  }
  // Answers the first match, so kinds must narrow a name that occurs more than once: Draw is both
  // a ckMethod and a ckMethodImpl. A missing item throws, which fails the test before an empty
  // list is read.
  TCodeItem& Item(StringView name, TCodeItems kinds = kAllKinds) {
    TCodeItem::TCodeItemList list;
    explorer_->Model().GetItemsByName(name, list, kinds, true);
    if (list.empty()) throw std::runtime_error("no item " + ToUtf8(String(name)));
    return *list.front();
  }
  // GetCursorPos answers the line first, while the point holds the index as X and the line as Y.
  // The -1 values show up in a comparison if the call fails.
  TPoint Caret() {
    int line = -1;
    int index = -1;
    EXPECT_TRUE(editor_.GetCursorPos(line, index));
    return {index, line};
  }

  TCodeModelScope codeModel_;
  std::unique_ptr<TModuleExplorer> explorer_;
  std::shared_ptr<host::THostEditBuffer> buffer_;
  TIDEEditorInterface editor_;
};

// ---- the classes ------------------------------------------------------------------------

TEST_F(IdeServicesTest, EachClassAnswersItsCommandsAndTheSingletonIsMadeOfTheRegisteredClass) {
  TQorIDEServices base;
  TDelphiIDEServices delphi;
  TBDS3IDEServices bds3;
  EXPECT_FALSE(base.IsAvailable());
  EXPECT_EQ(base.SupportedCommands(), 0);
  EXPECT_TRUE(delphi.IsAvailable());
  // The two flags make up the value 3, and the next class adds two more for 15. Both the names and
  // the numbers are checked, so renumbering a flag is noticed.
  EXPECT_EQ(delphi.SupportedCommands(), icFind | icFindInFiles);
  EXPECT_EQ(delphi.SupportedCommands(), 3);
  EXPECT_TRUE(bds3.IsAvailable());
  EXPECT_EQ(bds3.SupportedCommands(), 15);
  EXPECT_EQ(bds3.SupportedCommands() & icRename, 0);

  // This build is for the newest IDE.
  EXPECT_EQ(BuildIDEServicesClass()()->SupportedCommands(), 15);
  // The singleton exists from here at the latest, made of the base class; registering another
  // class below does not replace it.
  EXPECT_EQ(IDEServices().SupportedCommands(), 0);
  // The singleton stays what it was made of until it is freed.
  RegisterIDEServicesClass(BuildIDEServicesClass());
  EXPECT_EQ(IDEServices().SupportedCommands(), 0);
  FreeIDEServices();
  EXPECT_EQ(IDEServices().SupportedCommands(), 15);
  EXPECT_EQ(&IDEServices(), &IDEServices());
  // No class is the base class.
  RegisterIDEServicesClass(nullptr);
  FreeIDEServices();
  EXPECT_FALSE(IDEServices().IsAvailable());
}

TEST_F(IdeServicesTest, CommandsThatAClassDoesNotRunRaiseNotImplementedAndRunNoAction) {
  OpenAndParse("Shapes.pas", kPascalUnit);
  TCodeItem& reset = Item(u"Reset", {ckProcedure});
  using TCommand = void (TQorIDEServices::*)(TCodeItem&, TEditorInterface&);
  // Each command is called through a member pointer, so one loop covers them all. The message has
  // to name the command that was called, which catches an entry wired to the wrong method.
  const std::vector<std::pair<TCommand, const char16_t*>> commands = {
      {&TQorIDEServices::Find, u"NotImplemented:TQorIDEServices.Find"},
      {&TQorIDEServices::FindInFiles, u"NotImplemented:TQorIDEServices.FindInFiles"},
      {&TQorIDEServices::FindLocalReferences, u"NotImplemented:TQorIDEServices.FindLocalReferences"},
      {&TQorIDEServices::FindReferences, u"NotImplemented:TQorIDEServices.FindReferences"},
      {&TQorIDEServices::Rename, u"NotImplemented:TQorIDEServices.Rename"},
  };
  TQorIDEServices base;
  for (const auto& entry : commands) {
    const TCommand command = entry.first;
    EXPECT_EQ(ErrorOf([&] { (base.*command)(reset, editor_); }), entry.second);
  }
  TDelphiIDEServices delphi;
  // The class in the message is the base, since the derived class leaves this command to it.
  EXPECT_EQ(ErrorOf([&] { delphi.FindReferences(reset, editor_); }), u"NotImplemented:TQorIDEServices.FindReferences");
  TBDS3IDEServices bds3;
  EXPECT_EQ(ErrorOf([&] { bds3.Rename(reset, editor_); }), u"NotImplemented:TQorIDEServices.Rename");
  EXPECT_TRUE(shell_->ActionRuns().empty());
  // The error comes before the caret is placed, so a refused command leaves the editor as it was.
  EXPECT_EQ(Caret(), (TPoint{0, 0}));
}

// ---- placing the caret ------------------------------------------------------------------

TEST_F(IdeServicesTest, TheCaretGoesToTheNameAfterTheDeclarationOrInTheImplementationWhenTheCaretIsThere) {
  OpenAndParse("Shapes.pas", kPascalUnit);
  struct Case {
    const char16_t* name;
    TCodeItems kinds;
    TPoint caretBefore;  // {index, line}
    TPoint caretAfter;
  };
  const std::vector<Case> cases = {
      // Declarations.
      {u"TShape", {ckClass}, {3, 18}, {2, 4}},
      {u"Draw", {ckMethod}, {0, 0}, {14, 5}},
      {u"Reset", {ckProcedure}, {0, 1}, {10, 9}},
      // The caret on the implementation's comment (its prolog), in its body
      // or below it: the implementation's name.
      {u"Draw", {ckMethod}, {5, 11}, {17, 12}},
      {u"Draw", {ckMethod}, {1, 14}, {17, 12}},
      {u"Reset", {ckProcedure}, {0, 16}, {10, 15}},
      // The line before the implementation's prolog: the declaration.
      {u"Draw", {ckMethod}, {0, 10}, {14, 5}},
      // The implementation itself.
      {u"Draw", {ckMethodImpl}, {0, 0}, {17, 12}},
      // Kinds that are not looked up: the caret stays.
      {u"TKind", {ckUnhandledType}, {4, 2}, {4, 2}},
  };
  for (const Case& c : cases) {
    // GotoPos takes the line first, whereas the table holds index and line, hence Y before X.
    editor_.GotoPos(c.caretBefore.Y, c.caretBefore.X);
    ASSERT_EQ(Caret(), c.caretBefore);
    TQorIDEServices::PlaceCursorOnEntity(Item(c.name, c.kinds), editor_);
    EXPECT_EQ(Caret(), c.caretAfter) << ToUtf8(String(c.name)) << " from line " << c.caretBefore.Y;
  }
  // The module is not looked up either.
  editor_.GotoPos(7, 0);
  TQorIDEServices::PlaceCursorOnEntity(explorer_->Model(), editor_);
  EXPECT_EQ(Caret(), (TPoint{0, 7}));
}

TEST_F(IdeServicesTest, FindReferencesFocusesTheEditorPlacesTheCaretThenRunsTheIdeAction) {
  OpenAndParse("Shapes.pas", kPascalUnit);
  TCodeItem& draw = Item(u"Draw", {ckMethod});
  // The action as an add-in takes it over: it sees where the caret is.
  std::vector<TPoint> seen;
  // The handler records the caret at the moment the action runs. Checking the caret after the call
  // could not tell whether it was placed before or after the action.
  shell_->FindAction(kFindReferencesAction)->OnExecute = [&](TObject*) { seen.push_back(Caret()); };
  editor_.GotoPos(13, 0);
  TBDS3IDEServices services;
  services.FindReferences(draw, editor_);
  EXPECT_EQ(seen, (std::vector<TPoint>{{17, 12}}));
  EXPECT_EQ(ToolsAPIUtils().GetTopEditBuffer(), buffer_);
  EXPECT_TRUE(ToolsAPIUtils().EditorControlFocused());

  // The other commands run their own actions.
  services.Find(draw, editor_);
  services.FindInFiles(Item(u"TShape", {ckClass}), editor_);
  services.FindLocalReferences(Item(u"Reset", {ckProcedure}), editor_);
  // The first action is listed too, although a handler was attached to it.
  EXPECT_EQ(shell_->ActionRuns(), (std::vector<String>{kFindReferencesAction, kSearchFindAction, kSearchFileFindAction,
                                                       kFindLocalReferencesAction}));
  EXPECT_EQ(Caret(), (TPoint{10, 9}));
}

TEST_F(IdeServicesTest, ANameMissingAfterTheDeclarationLeavesTheCaretAndTheCommandStillRuns) {
  OpenAndParse("Shapes.pas", kPascalUnit);
  TCodeItem& reset = Item(u"Reset", {ckProcedure});
  // The buffer changed after the parse: the routine has another name now.
  String text = FromUtf8(kPascalUnit);
  text = StringReplace(text, u"Reset", u"Clear", rfReplaceAll);
  ToolsAPIUtils().SetEditorText(*buffer_, text);
  editor_.GotoPos(2, 3);
  TDelphiIDEServices services;
  services.FindInFiles(reset, editor_);
  EXPECT_EQ(Caret(), (TPoint{3, 2}));
  EXPECT_EQ(shell_->ActionRuns(), std::vector<String>{kSearchFileFindAction});

  // A model line beyond the text: the same.
  ToolsAPIUtils().SetEditorText(*buffer_, u"unit Shapes;\n");
  editor_.GotoPos(0, 0);
  services.Find(reset, editor_);
  EXPECT_EQ(Caret(), (TPoint{0, 0}));
  EXPECT_EQ(shell_->ActionRuns(), (std::vector<String>{kSearchFileFindAction, kSearchFindAction}));
}

TEST_F(IdeServicesTest, ACSharpMethodIsFoundWithTheCSharpTokenizerAndItsCaseRule) {
  const std::string source =
      "namespace Tools\n"
      "{\n"
      "    public class Runner\n"
      "    {\n"
      "        public void Execute(int execute)\n"
      "        {\n"
      "        }\n"
      "        public Runner runner;\n"
      "    }\n"
      "    public enum Mode { Fast, Slow }\n"
      "    public delegate void Done(Mode mode);\n"
      "}\n";
  OpenAndParse("Runner.cs", source);
  // The parameter differs from the method in case alone and comes after it on the line. The name
  // is expected at 20, behind eight spaces and "public void ".
  TCodeItem& execute = Item(u"Execute", {ckMethod});
  EXPECT_EQ(execute.GetLanguageKind(), TSourceLanguageKind::lanCSharp);
  TBDS3IDEServices services;
  services.FindLocalReferences(execute, editor_);
  EXPECT_EQ(Caret(), (TPoint{20, 4}));
  // In C# "Runner" is another name than "runner".
  TCodeItem& field = Item(u"runner", {ckField});
  services.FindReferences(field, editor_);
  EXPECT_EQ(Caret(), (TPoint{22, 7}));
  // Namespaces, enumerations and their values, delegates.
  const std::vector<std::pair<TCodeItem*, TPoint>> cases = {
      {&Item(u"Tools", {ckNameSpace}), {10, 0}},
      {&Item(u"Mode", {ckEnum}), {16, 9}},
      {&Item(u"Slow", {ckEnumValue}), {29, 9}},
      {&Item(u"Done", {ckDelegate}), {25, 10}},
  };
  for (const auto& [item, caret] : cases) {
    services.Find(*item, editor_);
    EXPECT_EQ(Caret(), caret) << ToUtf8(item->Name());
  }
  // Two reference commands and the four Find calls of the loop.
  EXPECT_EQ(shell_->ActionRuns().size(), 6u);
}

// ---- running IDE actions ----------------------------------------------------------------

TEST_F(IdeServicesTest, AMissingOrDisabledIdeActionRaisesAndAnEnabledOneRunsByItsNameInAnyCase) {
  OpenAndParse("Shapes.pas", kPascalUnit);
  EXPECT_EQ(ErrorOf([] { TDelphiIDEServices::RunIDEAction(u"NoSuchCommand"); }), u"Action NoSuchCommand not found");
  // The lookup ignores case, and the run is recorded under the action's own name, not under the
  // spelling asked for.
  TDelphiIDEServices::RunIDEAction(u"searchfindCOMMAND");
  EXPECT_EQ(shell_->ActionRuns(), std::vector<String>{kSearchFindAction});

  // Disabled: the caret has been placed, the action does not run.
  shell_->FindAction(kSearchFindAction)->SetEnabled(false);
  TDelphiIDEServices services;
  EXPECT_EQ(ErrorOf([&] { services.Find(Item(u"TShape", {ckClass}), editor_); }), kIDECommandDisabled);
  EXPECT_EQ(Caret(), (TPoint{2, 4}));
  // Still the single run from above; the disabled action added none.
  EXPECT_EQ(shell_->ActionRuns(), std::vector<String>{kSearchFindAction});

  // Gone from the IDE's list.
  shell_->FindAction(kFindReferencesAction)->SetActionList(nullptr);
  // An action taken off its list can no longer be found by name, so the error is the one for an
  // unknown action and not the one for a disabled action.
  TBDS3IDEServices bds3;
  EXPECT_EQ(ErrorOf([&] { bds3.FindReferences(Item(u"Reset", {ckProcedure}), editor_); }),
            u"Action actnQoFindRefs not found");
  // The caret was moved before the lookup failed, just as with the disabled action. Callers cannot
  // rely on an unchanged caret after such an error.
  EXPECT_EQ(Caret(), (TPoint{10, 9}));
}

// ---- tool services ----------------------------------------------------------------------

class IRecordingService : public IQorService {
 public:
  // Tells two services of the same interface apart, which makes the order of registration visible.
  virtual int Id() = 0;
};

class TRecordingService final : public IRecordingService {
 public:
  explicit TRecordingService(int id) : id_(id) {}
  int Id() override { return id_; }

 private:
  int id_;
};

TEST_F(IdeServicesTest, ToolServicesAnswerTheFirstRegisteredServiceThatOffersTheInterface) {
  TQorToolServices services(nullptr);
  std::shared_ptr<IQorMenuCaptionServices> captions;
  EXPECT_FALSE(services.Supports<IQorMenuCaptionServices>());
  EXPECT_EQ(services.GetService(captions), kNoInterface);

  // AddService answers the new entry's index. A null service is accepted and takes index 0, so the
  // lookups below have to step over an empty entry.
  EXPECT_EQ(services.AddService(nullptr), 0);
  EXPECT_EQ(services.AddService(std::make_shared<TRecordingService>(1)), 1);
  EXPECT_EQ(services.AddService(std::make_shared<TQorMenuCaptionServices>()), 2);
  EXPECT_EQ(services.AddService(std::make_shared<TRecordingService>(2)), 3);
  EXPECT_EQ(services.ServiceCount(), 4);

  EXPECT_TRUE(services.Supports<IQorMenuCaptionServices>());
  // GetService answers 0 on success and kNoInterface otherwise; TryGetService puts the same
  // outcome as a bool.
  ASSERT_EQ(services.GetService(captions), 0);
  ASSERT_NE(captions, nullptr);
  EXPECT_EQ(captions->GetCount(), kHighestCommandGroup);
  std::shared_ptr<IRecordingService> recording;
  ASSERT_TRUE(services.TryGetService(recording));
  // Services 1 and 2 both offer the interface; the one registered earlier answers.
  EXPECT_EQ(recording->Id(), 1);

  // An interface nobody offers: TryGetService clears what it was given.
  class IOther : public IQorService {};
  std::shared_ptr<IOther> other;
  EXPECT_FALSE(services.Supports<IOther>());
  EXPECT_EQ(services.GetService(other), kNoInterface);
  // Starts as a copy of a filled pointer, so that null afterwards proves it was cleared and not
  // just left alone.
  std::shared_ptr<IRecordingService> cleared = recording;
  TQorToolServices empty(nullptr);
  EXPECT_FALSE(empty.TryGetService(cleared));
  EXPECT_EQ(cleared, nullptr);
}

TEST_F(IdeServicesTest, TheLibrarysToolServicesAreFoundAmongTheApplicationsComponentsUntilTheyGo) {
  // Nothing is found before the library starts, since the lookup goes through the application's
  // components.
  EXPECT_EQ(QorToolServices(), nullptr);
  InitializeLibrary();
  TQorToolServices* instance = ToolServicesInstance();
  ASSERT_NE(instance, nullptr);
  // The application owns the instance and would delete it with its other components, which is why
  // the instance has to sign itself off when it is destroyed.
  EXPECT_EQ(instance->Owner(), &application_);
  // Starting the library does not register the IDE's own services class here; the base class stays
  // registered.
  EXPECT_EQ(RegisteredIDEServicesClass()()->SupportedCommands(), 0);
  instance->AddService(std::make_shared<TQorMenuCaptionServices>());
  IQorToolServices* found = QorToolServices();
  // The lookup answers the interface part of the object, so the instance is converted before the
  // pointers are compared.
  EXPECT_EQ(found, static_cast<IQorToolServices*>(instance));
  std::shared_ptr<IQorMenuCaptionServices> captions;
  ASSERT_TRUE(found->TryGetService(captions));
  String text;
  captions->GetCaption(2, text);
  EXPECT_EQ(text, u"Source Indexer");

  // Freed by its owner: nothing refers to it any more.
  delete instance;
  EXPECT_EQ(ToolServicesInstance(), nullptr);
  EXPECT_EQ(QorToolServices(), nullptr);
  // The instance is gone already, so the library's end must not free it a second time.
  FinalizeLibrary();

  // The library's end frees the one it made.
  InitializeLibrary();
  // Counted with the new instance included, hence one less once the library has ended.
  const int before = application_.ComponentCount();
  ASSERT_NE(QorToolServices(), nullptr);
  FinalizeLibrary();
  EXPECT_EQ(application_.ComponentCount(), before - 1);
  EXPECT_EQ(QorToolServices(), nullptr);
  BorlandIDEServices() = host_->Services();
}

// Compares class names, so it needs no pointer from the add-in and also counts an instance that
// the add-in's own code created.
int ToolServicesComponents(const TApplication& application) {
  int count = 0;
  for (int i = 0; i < application.ComponentCount(); ++i) {
    if (application.Components(i)->ClassName() == u"TQorToolServices") ++count;
  }
  return count;
}

TEST_F(IdeServicesTest, TheLoadedAddinsToolServicesAreAComponentOfTheIdesApplicationUntilTheUnload) {
  {
    // The inner scope destroys the loader before the last count. That count then covers what is
    // left after both the unload and the loader's end.
    host::TAddinLibrary addin(host_);
    ASSERT_TRUE(addin.Load(FromUtf8(QOR_ADDIN_PATH))) << ToUtf8(addin.Error());
    EXPECT_EQ(ToolServicesComponents(application_), 1);
    addin.Unload();
    EXPECT_TRUE(addin.Leftovers().empty());
  }
  EXPECT_EQ(ToolServicesComponents(application_), 0);
}

// ---- menu captions ----------------------------------------------------------------------

TEST_F(IdeServicesTest, TheElevenCommandGroupCaptionsAndTheirToolbarImages) {
  TQorMenuCaptionServices services;
  // GetCount answers the highest group index, 10, and not the number of groups. There are eleven
  // captions, 0 to 10, so loops over them have to include GetCount itself.
  EXPECT_EQ(services.GetCount(), 10);
  const std::vector<String> captions = {
      u"Qor Commands",  u"Lumen",      u"Source Indexer", u"Add",   u"Clipboard", u"Navigate and Move",
      u"Surround with", u"Conversion", u"Sorting",        u"Tools", u"Text Tools"};
  ASSERT_EQ(static_cast<int>(captions.size()), services.GetCount() + 1);
  for (int i = 0; i <= services.GetCount(); ++i) {
    // A text that is not empty beforehand shows that GetCaption overwrites it, also with an empty
    // caption for an index outside the range.
    String text = u"stale";
    services.GetCaption(i, text);
    EXPECT_EQ(text, captions[i]) << i;
  }
  // -1 and 11 are the nearest indexes on either side of the valid 0 to 10.
  for (int outside : {-1, 11, 1000}) {
    String text = u"stale";
    services.GetCaption(outside, text);
    EXPECT_EQ(text, u"") << outside;
    EXPECT_EQ(CommandGroupImageIndex(outside), -1);
  }
  std::vector<int> images;
  for (int i = 0; i < kCommandGroupCount; ++i) images.push_back(CommandGroupImageIndex(i));
  // Groups 0 and 1 share image 0, so an image does not identify its group; -1 is kept for indexes
  // outside the range.
  EXPECT_EQ(images, (std::vector<int>{0, 0, 59, 6, 28, 52, 68, 44, 71, 27, 110}));
}

// ---- use-units services -----------------------------------------------------------------

class TRecordingTarget final : public IQorPathListTarget {
 public:
  // Stores one list per call. A target that was not called can thus be told from one that was
  // given an empty list.
  void AssignPathList(const TStrings& folders) override {
    std::vector<String> list;
    for (int i = 0; i < folders.Count(); ++i) list.push_back(folders[i]);
    Calls.push_back(list);
  }
  std::vector<std::vector<String>> Calls;
};

std::vector<String> Lines(const TStrings& strings) {
  std::vector<String> lines;
  for (int i = 0; i < strings.Count(); ++i) lines.push_back(strings[i]);
  return lines;
}

TEST_F(IdeServicesTest, ProjectUnitsByModeEachFileOnceIgnoringCase) {
  TQorUseUnitsServices services;
  TStringList units;
  // With no project open the list simply stays empty.
  services.GetProjectUnits(units, pumAllProjects);
  EXPECT_EQ(units.Count(), 0);

  Write("First.dproj", "<Project/>\n");
  Write("Second.dproj", "<Project/>\n");
  const auto first = host_->OpenProject(u"First.dproj", true);
  first->AddFile(u"/src/Main.pas");
  first->AddFile(u"/src/Common.pas");
  // The same path as the first file but for case, to be dropped within one project; the COMMON.pas
  // below repeats a file across two projects.
  first->AddFile(u"/src/main.PAS");
  const auto second = host_->OpenProject(u"Second.dproj", false);
  second->AddFile(u"/src/COMMON.pas");
  second->AddFile(u"/src/Tool.pas");
  // The project opened last is the active one, which the expectations for pumActiveProject depend
  // on.
  ASSERT_EQ(ToolsAPIUtils().GetActiveProject().get(), static_cast<IOTAProject*>(second.get()));

  services.GetProjectUnits(units, pumNone);
  EXPECT_EQ(units.Count(), 0);
  services.GetProjectUnits(units, pumActiveProject);
  // The active project's own spelling, COMMON.pas, appears here, whereas all projects together
  // give Common.pas, because the first project adds its spelling first.
  EXPECT_EQ(Lines(units), (std::vector<String>{u"/src/COMMON.pas", u"/src/Tool.pas"}));
  units.Clear();
  services.GetProjectUnits(units, pumAllProjects);
  EXPECT_EQ(Lines(units), (std::vector<String>{u"/src/Main.pas", u"/src/Common.pas", u"/src/Tool.pas"}));
  // Mode 1 on a list that holds units already: the duplicates go as well.
  TStringList held;
  held.Add(u"/src/tool.pas");
  services.GetProjectUnits(held, pumActiveProject);
  // The unit already held keeps its place and its spelling; the project's Tool.pas is the
  // duplicate that goes.
  EXPECT_EQ(Lines(held), (std::vector<String>{u"/src/tool.pas", u"/src/COMMON.pas"}));

  String platform;
  services.GetActivePlatform(platform);
  EXPECT_EQ(platform, u"Win32");
  second->SetPlatform(u"Win64");
  // The second call sees the changed platform, so the answer is not kept from the first.
  services.GetActivePlatform(platform);
  EXPECT_EQ(platform, u"Win64");
}

TEST_F(IdeServicesTest, SearchPathsByFlagsResolvedAgainstTheProjectFolderEachFolderOnce) {
  {
    // The inner scope closes the key before the services read the values.
    TRegistry reg(TRootKey::CurrentUser);
    ASSERT_TRUE(reg.OpenKey(u"\\Software\\Embarcadero\\BDS\\19.0\\Library\\Win32", true));
    // The shared folder is stored here without a closing backslash and in the browsing path with
    // one. Both come out as /shared/, so they count as the same folder.
    reg.WriteString(u"Search Path", u"\\lib\\$(Platform);\\shared");
    reg.WriteString(u"Browsing Path", u"\\source;\\shared\\");
  }
  TQorUseUnitsServices services;
  TRecordingTarget target;
  // All three flags are set, yet the target is not called: without a project even the library
  // paths are not handed over.
  services.GetSearchPaths(target, spfProject | spfLibrary | spfBrowsing);
  EXPECT_TRUE(target.Calls.empty());

  std::filesystem::create_directories(dir_.File("app"));
  Write("app/App.dproj", "<Project/>\n");
  const auto project = host_->OpenProject(u"app/App.dproj", true);
  ASSERT_TRUE(project);
  // Covers a plain relative folder, one that goes up a level, an empty entry and a macro. The
  // empty entry is skipped and $(Platform) becomes Win32, so three folders follow the project's
  // own.
  project->Options()->FindConfiguration(u"Base")->SetValue(u"DCC_UnitSearchPath", u"units;..\\common;;$(Platform)");
  const String folder = ExtractFilePath(project->GetFileName());
  // ExtractFilePath keeps the closing separator, so it is cut off first; otherwise the same folder
  // would come back instead of its parent.
  const String parent = ExtractFilePath(folder.substr(0, folder.size() - 1));

  services.GetSearchPaths(target, 0);
  EXPECT_TRUE(target.Calls.empty());
  // The sources are joined in the order project, library, browsing. With library and browsing
  // together, /shared/ stays where the library put it and is not repeated after /source/.
  const std::vector<std::pair<int, std::vector<String>>> cases = {
      {spfProject, {folder, folder + u"units/", parent + u"common/", folder + u"Win32/"}},
      {spfLibrary, {u"/lib/Win32/", u"/shared/"}},
      {spfBrowsing, {u"/source/", u"/shared/"}},
      {spfLibrary | spfBrowsing, {u"/lib/Win32/", u"/shared/", u"/source/"}},
      {spfProject | spfBrowsing,
       {folder, folder + u"units/", parent + u"common/", folder + u"Win32/", u"/source/", u"/shared/"}},
  };
  for (const auto& [flags, expected] : cases) {
    target.Calls.clear();
    services.GetSearchPaths(target, flags);
    // Combined flags still give a single call with one merged list; a call per source would
    // overwrite the earlier folders in a target that assigns.
    ASSERT_EQ(target.Calls.size(), 1u) << flags;
    EXPECT_EQ(target.Calls[0], expected) << flags;
  }
}

TEST_F(IdeServicesTest, OpenUnitShowsTheFilesBuffer) {
  const auto first = Open("First.pas", "unit First;\n");
  const String second = Write("Second.pas", "unit Second;\n");
  TQorUseUnitsServices services;
  // Second.pas was written but not opened, so this call has to load it; the call for First.pas
  // below has to bring back the buffer that is open already.
  services.OpenUnit(second);
  ASSERT_NE(ToolsAPIUtils().GetTopEditBuffer(), nullptr);
  EXPECT_EQ(ToolsAPIUtils().GetTopBufferFileName(), second);
  services.OpenUnit(first->FileName());
  EXPECT_EQ(ToolsAPIUtils().GetTopEditBuffer(), first);
  // A file that does not exist opens nothing.
  services.OpenUnit(host_->Files().Resolve(u"Missing.pas"));
  // The failed open also leaves the top buffer as it was.
  EXPECT_EQ(ToolsAPIUtils().GetTopEditBuffer(), first);
}

}  // namespace
}  // namespace qor::test
