// The navigation history and the favorites over Pascal units parsed into a
// module cache held in memory: bookmarks that resolve again after re-parse,
// edits and reordering, the history's list rules, navigation, menus, the
// history and favorites files (checked by xmllint and read back), damaged
// files, expiry and the navigation log.
#include "editing/core/TextRangeEdits.h"
#include "explorer/navigation/NavigationHistory.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "codemodel/cache/ModuleCache.h"
#include "codemodel/model/items/ClassItems.h"
#include "codemodel/model/items/MemberItems.h"
#include "codemodel/model/items/ModuleItem.h"
#include "codemodel/pascal/DelphiModuleExplorer.h"
#include "editing/core/ModuleEditor.h"
#include "editing/pascal/editor/PascalModuleEditor.h"
#include "explorer/filters/CodeItemKinds.h"
#include "explorer/navigation/Favorites.h"
#include "foundation/core/UserQuestions.h"
#include "foundation/stores/ProductFolders.h"
#include "foundation/text/StoreFiles.h"
#include "platform/rtl/system/Files.h"
#include "platform/rtl/system/SysUtils.h"
#include "platform/ui/controls/Menus.h"
#include "tests/editing/EditingFixture.h"
#include "tests/support/TestSupport.h"

namespace qor {
namespace {

// A module cache over texts held in memory, parsed by the Delphi explorer.
class TMemoryInfo : public TModuleInfo {
 public:
  explicit TMemoryInfo(String name) : name_(std::move(name)) {}
  String GetFileName() const override { return name_; }
  void SetFileName(const String& name) override { name_ = name; }

 private:
  String name_;
};

// Parses on demand from strings, so a test controls the exact text of each module. Set stores and
// parses a text, the two overrides serve that text and the lookup, and onLookup lets a test look
// in while a lookup runs.
class TMemoryCache : public TModuleCache {
 public:
  // Shutdown runs while this object is still whole. By the time the base destructor runs, texts is
  // destroyed and virtual calls no longer reach the overrides below.
  ~TMemoryCache() override { Shutdown(); }
  std::unique_ptr<TModuleExplorer> CreateExplorer(TModuleInfo&) override {
    return std::make_unique<TDelphiModuleExplorer>();
  }
  // The index operator adds an empty string for a name not yet in texts, so an unknown module
  // reads as empty source instead of failing.
  String GetModuleSource(TModuleInfo& info) override { return texts[info.GetFileName()]; }
  // Adds nothing despite its name: a file that no test has Set comes back as null. Entries for
  // made-up files such as /src/Gone.pas become invalid through this. The hook runs before the
  // lookup, on the caller's thread.
  std::shared_ptr<TModuleInfo> FindOrAddModule(const String& fileName) override {
    if (onLookup) onLookup();
    return FindByName(fileName);
  }
  // Adds the module, or gives it the new text; parsed at once.
  TModuleItem& Set(const String& name, const String& text) {
    // The text must be stored before the parse, because GetModuleSource hands out whatever texts
    // holds when it is asked.
    texts[name] = text;
    std::shared_ptr<TModuleInfo> info = FindByName(name);
    if (info == nullptr) {
      info = std::make_shared<TMemoryInfo>(name);
      AddModule(info);
    }
    ParseNow(*info);
    // The reference is good until the next Set of the same name. That call parses again, and item
    // pointers taken from the earlier model must not be used after it.
    return *info->Model();
  }
  // The module must have been Set before, because the lookup result is dereferenced without a
  // check.
  TModuleItem& Model(const String& name) { return *FindByName(name)->Model(); }
  std::map<String, String> texts;
  std::function<void()> onLookup;
};

std::string U8(StringView s) { return ToUtf8(s); }

// The first item of that name and kind, depth first.
TCodeItem* FindItem(TCodeItem& parent, const char16_t* name, TCodeItemKind kind) {
  for (int i = 0; i < parent.GetChildCount(); ++i) {
    TCodeItem* child = parent.GetChild(i);
    if (child->Kind() == kind && child->Name() == name) return child;
    if (TCodeItem* found = FindItem(*child, name, kind)) return found;
  }
  return nullptr;
}

// Every line of text.
std::vector<String> LinesOfText(const String& text) {
  std::vector<String> lines;
  size_t start = 0;
  // The loop ends at the end of the text, so a final line feed adds no empty last line: "a\nb\n"
  // gives two lines. Each index in the result is therefore the zero-based line number used in the
  // unit below.
  while (start < text.size()) {
    const size_t lf = text.find(u'\n', start);
    // Without a further line feed lf is npos. The length then becomes huge and substr cuts it down
    // to the rest of the text, which takes in a last line that has no ending.
    lines.push_back(text.substr(start, lf - start));
    if (lf == String::npos) break;
    start = lf + 1;
  }
  return lines;
}

// Undoes LinesOfText for a text that ends in a line feed, as kUnit does. A text without that
// ending would gain one.
String JoinLines(const std::vector<String>& lines) {
  String text;
  for (const String& line : lines) text += line + u"\n";
  return text;
}

// The number behind each line is the zero-based LineNr that the parser reports, and the tests
// below use these numbers directly. Adding or removing a line here shifts every expectation after
// it. The unit has a generic class, two overloads, an indexed property, a local procedure and a
// standalone procedure, so that each naming rule has a subject.
const char16_t* const kUnit =
    u"unit Shapes;\n"                                                           // 0
    u"interface\n"                                                              // 1
    u"type\n"                                                                   // 2
    u"  TList<T> = class\n"                                                     // 3
    u"  public\n"                                                               // 4
    u"    procedure Add(const Item: T); overload;\n"                            // 5
    u"    procedure Add(const Items: array of T; Count: Integer); overload;\n"  // 6
    u"    function Count: Integer;\n"                                           // 7
    u"    property Items[Index: Integer]: T read GetItem;\n"                    // 8
    u"  end;\n"                                                                 // 9
    u"  TShape = class\n"                                                       // 10
    u"    procedure Draw;\n"                                                    // 11
    u"    destructor Destroy; override;\n"                                      // 12
    u"  end;\n"                                                                 // 13
    u"procedure Standalone(A: Integer);\n"                                      // 14
    u"implementation\n"                                                         // 15
    u"procedure TList<T>.Add(const Item: T);\n"                                 // 16
    u"begin\n"                                                                  // 17
    u"end;\n"                                                                   // 18
    u"procedure TList<T>.Add(const Items: array of T; Count: Integer);\n"       // 19
    u"begin\n"                                                                  // 20
    u"end;\n"                                                                   // 21
    u"function TList<T>.Count: Integer;\n"                                      // 22
    u"begin\n"                                                                  // 23
    u"  Result := 0;\n"                                                         // 24
    u"end;\n"                                                                   // 25
    u"procedure TShape.Draw;\n"                                                 // 26
    u"  procedure Local;\n"                                                     // 27
    u"  begin\n"                                                                // 28
    u"  end;\n"                                                                 // 29
    u"begin\n"                                                                  // 30
    u"end;\n"                                                                   // 31
    u"destructor TShape.Destroy;\n"                                             // 32
    u"begin\n"                                                                  // 33
    u"end;\n"                                                                   // 34
    u"procedure Standalone(A: Integer);\n"                                      // 35
    u"begin\n"                                                                  // 36
    u"end;\n"                                                                   // 37
    u"end.\n";

// Serves as the key in the memory cache; no test writes a file at this path. Tests that need a
// real file on disk use a path in the temporary folder.
const char16_t* const kFile = u"/src/Shapes.pas";

// The history manager, the options and the memory of reported store files are shared by the whole
// process. They are reset both before and after each test, so neither an earlier failure nor a
// later test sees leftovers.
class HistoryTest : public test::EditingTest {
 protected:
  void SetUp() override {
    test::EditingTest::SetUp();
    SetDelphiLanguageMode(dlmDelphi10_1Win32);
    cache_ = std::make_unique<TMemoryCache>();
    HistoryOptions().Reset();
    ResetManager();
    ForgetReportedStoreFiles();
    // Each dialog is answered with OK and its text is kept in reports_. Tests can thus count how
    // often a damaged file was reported without a user interface.
    questions_ = std::make_unique<QuestionHandlerScope>([this](TDialogRequest& request) {
      reports_.push_back(U8(request.text));
      return mrOk;
    });
  }
  void TearDown() override {
    // The handler goes first because it captures this fixture and writes to reports_. The manager
    // is then emptied, and its callbacks dropped, while the cache they may use is still there.
    questions_.reset();
    ResetManager();
    HistoryOptions().Reset();
    ForgetReportedStoreFiles();
    cache_.reset();
    test::EditingTest::TearDown();
  }
  static void ResetManager() {
    QorHistoryManager().Clear();
    // The callbacks set by the tests capture the fixture or local variables. The manager outlives
    // both, so a callback left in place would later run on destroyed objects.
    QorHistoryManager().OnCapture = nullptr;
    QorHistoryManager().OnNavigate = nullptr;
    // An empty name with -1 for both lines is the state in which IsSet answers false, so a test
    // starts without a last editing position.
    QorHistoryManager().LastEditingPosition().SetPosition(u"", -1, -1);
  }
  TModuleItem& Shapes() { return cache_->Model(kFile); }
  // A miss is recorded as a failure but the null is still returned, since a function with a result
  // cannot use the ASSERT macros. Callers pass the pointer on.
  TCodeItem* Item(const char16_t* name, TCodeItemKind kind) {
    TCodeItem* item = FindItem(Shapes(), name, kind);
    EXPECT_NE(item, nullptr) << U8(name);
    return item;
  }
  // An entry for the item of the unit, added to the history.
  TQorHistoryItem& AddEntry(const char16_t* name, TCodeItemKind kind, const String& file = kFile) {
    // The item is taken from the parsed Shapes unit whatever file name is given. The name only
    // labels the entry, which lets tests make many distinct entries from one method, even for
    // files the cache does not know.
    TCurrentItemCaptureData data;
    InitCaptureData(file, Item(name, kind), data);
    EXPECT_TRUE(QorHistoryManager().AddFromCapture(data));
    // New entries go to the end of the list, so the last index is the one just added. Adding an
    // entry equal to an older one also leaves the new one there.
    return *QorHistoryManager().Items(QorHistoryManager().Count() - 1);
  }
  // Lists the entries from oldest to newest, which is the reverse of the order in the menu.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (int i = 0; i < QorHistoryManager().Count(); ++i)
      names.push_back(U8(QorHistoryManager().Items(i)->GetQualifiedName()));
    return names;
  }
  std::string Path(const char* name) const { return dir_.File(name); }

  test::HomeScope home_;
  test::TempDir dir_;
  std::unique_ptr<TMemoryCache> cache_;
  std::vector<std::string> reports_;
  // Declared after reports_, so it is destroyed before the list its handler appends to, even if
  // TearDown did not reset it.
  std::unique_ptr<QuestionHandlerScope> questions_;
};

// ---- bookmarks -------------------------------------------------------------------------

TEST_F(HistoryTest, BookmarksRecordNamesContainersParamsAndSignatures) {
  cache_->Set(kFile, kUnit);
  struct Case {
    const char16_t* name;
    TCodeItemKind kind;
    std::string qualified, signature;
    int line;
    bool isProcDecl;
  };
  // The qualified name drops the names of type parameters, so TList<T> is shown as TList<>. The
  // signature comes from parameter types and not from their names: Add(const Item: T) gives +UT,
  // Standalone(A: Integer) gives +I, and an empty parameter list gives a bare +. A class has no
  // signature at all.
  const Case cases[] = {
      {u"TList<T>", ckClass, "TList<>", "", 3, false},
      {u"Count", ckMethod, "TList<>::Count( )", "+", 7, false},
      {u"Items", ckProperty, "TList<>::Items[Index]", "+I", 8, false},
      {u"Add", ckMethodImpl, "TList<>::Add(Item)", "+UT", 16, false},
      {u"Draw", ckMethodImpl, "TShape::Draw( )", "+", 26, false},
      {u"Standalone", ckProcedure, "Standalone(...)", "+I", 14, true},
  };
  for (const Case& c : cases) {
    TQorCodeItemBookMark mark;
    TCodeItem* item = Item(c.name, c.kind);
    // Assign returns the item it really recorded. For these cases that is the item passed in, but
    // for a local routine it is the routine around it, so callers should go on with the result and
    // not with their argument.
    ASSERT_EQ(mark.Assign(item), item) << U8(c.name);
    EXPECT_EQ(U8(mark.GetQualifiedName()), c.qualified);
    EXPECT_EQ(U8(mark.Signature), c.signature) << c.qualified;
    EXPECT_EQ(mark.LineNr, c.line) << c.qualified;
    EXPECT_EQ(mark.IsProcDecl, c.isProcDecl) << c.qualified;
    EXPECT_EQ(mark.LanguageKind, TSourceLanguageKind::lanPascal);
  }
  // A local routine is part of its routine's entity; nothing keeps the
  // bookmark unchanged.
  TQorCodeItemBookMark mark;
  EXPECT_EQ(mark.Assign(nullptr), nullptr);
  EXPECT_EQ(mark.Kind, ckNone);
  // The module itself is not an entity a bookmark can hold, so the result is null just as for a
  // null item.
  EXPECT_EQ(mark.Assign(&Shapes()), nullptr);
  EXPECT_EQ(mark.Assign(Item(u"Local", ckProcedure)), Item(u"Draw", ckMethodImpl));
}

TEST_F(HistoryTest, EveryEntityResolvesAgainAfterTheUnitIsReparsed) {
  cache_->Set(kFile, kUnit);
  std::vector<TCodeItem*> items;
  Shapes().GetItems(items, kEntityKinds, true);
  std::vector<std::unique_ptr<TQorCodeItemBookMark>> marks;
  // Kind and line are copied out now, because the items they come from do not survive the second
  // parse.
  std::vector<std::pair<TCodeItemKind, int>> expected;
  for (TCodeItem* item : items) {
    marks.push_back(std::make_unique<TQorCodeItemBookMark>());
    ASSERT_NE(marks.back()->Assign(item), nullptr);
    expected.emplace_back(item->Kind(), item->LineNr());
  }
  // Guards against an empty or short list, with which the loop below would pass without checking
  // much.
  ASSERT_GE(marks.size(), 14u);
  // A fresh model: no pointer of the old one survives.
  TModuleItem& reparsed = cache_->Set(kFile, String(u"\n\n") + kUnit);
  for (size_t i = 0; i < marks.size(); ++i) {
    TCodeItem* found = marks[i]->Resolve(&reparsed);
    ASSERT_NE(found, nullptr) << U8(marks[i]->GetQualifiedName());
    EXPECT_EQ(found->Kind(), expected[i].first) << U8(marks[i]->GetQualifiedName());
    // Two blank lines were put in front of the unit, so each entity sits two lines lower: Count
    // moves from 7 to 9. A lookup by the stored line alone would therefore land on the wrong item.
    EXPECT_EQ(found->LineNr(), expected[i].second + 2) << U8(marks[i]->GetQualifiedName());
    // Resolve also writes the line it found back into the bookmark, so the next lookup starts from
    // the current place.
    EXPECT_EQ(marks[i]->LineNr, expected[i].second + 2);
  }
}

TEST_F(HistoryTest, AnOverloadIsFoundBySignatureAfterTheOverloadsAreReordered) {
  cache_->Set(kFile, kUnit);
  TQorCodeItemBookMark decl, impl;
  // The child positions follow from the layout of kUnit. The check on the next line makes sure
  // they lead to the overload with Items and Count before the test relies on it.
  decl.Assign(Shapes().GetChild(1)->GetChild(2));  // the second Add of the class
  ASSERT_EQ(U8(decl.GetQualifiedName()), "TList<>::Add(Items, Count)");
  impl.Assign(FindItem(Shapes(), u"Add", ckMethodImpl)->GetNextSibling());
  ASSERT_EQ(impl.LineNr, 19);
  // Both overloads swap places, in the class and in the implementation.
  std::vector<String> lines = LinesOfText(kUnit);
  // Vector indexes equal the line numbers in kUnit. The swap exchanges the two declarations at 5
  // and 6, and the rotation moves the body at 19 to 21 in front of the one at 16 to 18.
  std::swap(lines[5], lines[6]);
  std::rotate(lines.begin() + 16, lines.begin() + 19, lines.begin() + 22);
  TModuleItem& reordered = cache_->Set(kFile, JoinLines(lines));
  TCodeItem* found = decl.Resolve(&reordered);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->LineNr(), 5);
  EXPECT_EQ(U8(static_cast<TProcItem*>(found)->Parameters()), "const Items: array of T; Count: Integer");
  found = impl.Resolve(&reordered);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->Kind(), ckMethodImpl);
  EXPECT_EQ(found->LineNr(), 16);
  EXPECT_EQ(impl.LineNr, 16);
}

TEST_F(HistoryTest, AMethodRenamedThroughTheModuleEditorStillResolves) {
  TModuleItem& model = cache_->Set(kFile, kUnit);
  // Two entries for one method, one on its declaration and one on its body. The kind stored in
  // each must keep them apart after the rename.
  TQorHistoryItem decl(kFile, FindItem(model, u"Draw", ckMethod));
  TQorHistoryItem impl(kFile, FindItem(model, u"Draw", ckMethodImpl));
  // The module editor renames the declaration and the implementation in one
  // edit transaction over the unit's text.
  TModuleItem& edited = Parse(kUnit);
  TStringList strings;
  strings.SetText(kUnit);
  // The synchronizer, the view and the editor work on this string list, so it is declared before
  // them and destroyed after them.
  TStringsSynchronizer sync(strings);
  test::TSelectionEditor view(strings);
  TPascalModuleEditor editor(&edited, &sync);
  editor.SetEditorInterface(&view);
  {
    // The block ends the transaction before the text is read back for the cache below.
    TEditTransaction transaction(editor);
    // The editor takes the same zero-based lines as LineNr: 11 is the declaration of Draw and 26
    // its body.
    ReplaceLineText(editor, 11, u"    procedure Paint;", false);
    ReplaceLineText(editor, 26, u"procedure TShape.Paint;", false);
  }
  cache_->Set(kFile, strings.Text());
  // No Draw is left in the text, so the name cannot match. The entry is found at its old line by
  // an item of the same kind, and takes over that item's name.
  decl.Validate();
  impl.Validate();
  ASSERT_TRUE(decl.Valid);
  ASSERT_TRUE(impl.Valid);
  EXPECT_EQ(U8(decl.GetQualifiedName()), "TShape::Paint( )");
  EXPECT_EQ(decl.Kind, ckMethod);
  EXPECT_EQ(decl.LineNr, 11);
  EXPECT_EQ(impl.Kind, ckMethodImpl);
  EXPECT_EQ(impl.LineNr, 26);
  EXPECT_EQ(U8(impl.Name), "Paint");
}

TEST_F(HistoryTest, AClassRenameFallsBackToTheLineAndTheNameInTheWholeModule) {
  cache_->Set(kFile, kUnit);
  TQorCodeItemBookMark draw, moved;
  // Two equal bookmarks are needed because resolving changes one: after the first lookup, draw
  // already carries the new container and would no longer test the search over the whole module.
  draw.Assign(Item(u"Draw", ckMethod));
  moved.Assign(Item(u"Draw", ckMethod));
  String text = kUnit;
  // Each pass replaces the first TShape that is left. The loop ends because the new name does not
  // contain the old one; 6 is the length of TShape.
  for (size_t at; (at = text.find(u"TShape")) != String::npos;) text.replace(at, 6, u"TFigure");
  TModuleItem& renamed = cache_->Set(kFile, text);
  TCodeItem* found = draw.Resolve(&renamed);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->LineNr(), 11);
  // The new container is stored in the bookmark, so later lookups find the method through its
  // class again.
  EXPECT_EQ(U8(draw.Container), "TFigure");
  // Moved away from its line too: the only item of its kind and name.
  found = moved.Resolve(&cache_->Set(kFile, u"\n" + text));
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->LineNr(), 12);
  EXPECT_EQ(found->Kind(), ckMethod);
  // Two candidates by name and none at the line: nothing.
  TQorCodeItemBookMark add;
  add.Assign(Item(u"Add", ckMethod));
  add.Container = u"TGone";
  add.LineNr = 0;
  EXPECT_EQ(add.Resolve(&Shapes()), nullptr);
}

TEST_F(HistoryTest, ACSharpDestructorIsTheOneWithTheTilde) {
  // The model is built by hand, without parser or cache, because Resolve needs just a module with
  // its language and items.
  TModuleItem module;
  module.SetLanguageKind(TSourceLanguageKind::lanCSharp);
  auto* widget = module.Add<TClassItem>();
  widget->SetName(u"Widget");
  widget->SetLineNr(1);
  widget->SetEndLine(9);
  // Constructor and destructor both get the plain name Widget, so the method kind is the one thing
  // besides the line that separates them.
  auto addMethod = [&](TMethodKind kind, int line) {
    auto* m = widget->Add<TMethodItem>();
    m->SetName(u"Widget");
    m->SetMethodKind(kind);
    m->SetLineNr(line);
    m->SetEndLine(line);
    return m;
  };
  // The constructor comes first in the class, so a search by name alone would meet it before the
  // destructor.
  addMethod(mkConstructor, 3);
  TMethodItem* destructor = addMethod(mkDestructor, 5);
  TQorCodeItemBookMark mark;
  ASSERT_EQ(mark.Assign(destructor), destructor);
  EXPECT_EQ(U8(mark.GetQualifiedName()), "Widget::~Widget()");
  EXPECT_EQ(mark.LanguageKind, TSourceLanguageKind::lanCSharp);
  mark.LineNr = 3;  // even at the constructor's line
  EXPECT_EQ(mark.Resolve(&module), destructor);
  // C# names keep their case.
  mark.Name = u"~widget";
  mark.LineNr = 0;
  EXPECT_EQ(mark.Resolve(&module), nullptr);
}

// ---- history entries -------------------------------------------------------------------

TEST_F(HistoryTest, ValidateResolvesUnderTheCacheLockAndShiftsTheTopLine) {
  cache_->Set(kFile, kUnit);
  TQorHistoryItem item(kFile, Item(u"Count", ckMethodImpl));
  // The body of Count starts at 22. The values describe a view that begins two lines above it and
  // a caret two lines inside it.
  item.TopLine = 20;
  item.LineOffset = 2;
  bool locked = false;
  // The hook runs inside FindOrAddModule, at the moment the entry looks up its module. Set uses
  // FindByName instead, so the reparse below does not touch the flag.
  cache_->onLookup = [&] { locked = cache_->LockHeldByCurrentThread(); };
  cache_->Set(kFile, u"\n\n\n" + String(kUnit));
  EXPECT_TRUE(item.IsValid());
  EXPECT_TRUE(locked);
  EXPECT_EQ(item.LineNr, 25);
  // The top line moves by as much as the entity: 22 became 25, so 20 becomes 23. The offset counts
  // from the start of the entity and stays 2.
  EXPECT_EQ(item.TopLine, 23);
  EXPECT_EQ(item.LineOffset, 2);
  // A top line beyond the entity's line is none.
  item.TopLine = 40;
  item.Validate();
  EXPECT_EQ(item.TopLine, -1);
  // A module the cache does not know, or an entity that is gone.
  TQorHistoryItem other = item;
  other.FileName = u"/src/Missing.pas";
  // The copy still names a real method, but its file is unknown to the cache, and without a module
  // the entry is invalid.
  EXPECT_FALSE(other.IsValid());
  cache_->Set(kFile, u"unit Shapes;\ninterface\nimplementation\nend.\n");
  EXPECT_FALSE(item.IsValid());
  // The last editing position is a place: nothing to validate.
  TQorLastEditingPosition& last = QorHistoryManager().LastEditingPosition();
  EXPECT_FALSE(last.IsSet());
  last.SetPosition(kFile, 3, 7);
  EXPECT_TRUE(last.IsSet());
  last.Validate();
  EXPECT_EQ(last.LineNr, 7);
  EXPECT_EQ(last.TopLine, 3);
}

TEST_F(HistoryTest, CaptureDataGiveTheTopLineTheOffsetAndTheColumn) {
  cache_->Set(kFile, kUnit);
  TCurrentItemCaptureData data;
  InitCaptureData(kFile, Item(u"Count", ckMethodImpl), data);
  // Fresh capture data have no caret line, shown by -1, and column 0. The caller fills in both
  // when it knows them.
  EXPECT_EQ(data.Line, -1);
  EXPECT_EQ(data.Column, 0);
  data.Line = 24;
  data.Column = 5;
  ASSERT_TRUE(QorHistoryManager().AddCaptured(data));
  const TQorHistoryItem& entry = *QorHistoryManager().Items(0);
  EXPECT_EQ(entry.LineNr, 22);
  EXPECT_EQ(entry.TopLine, 22);
  // The caret line is stored relative to the entity: 24 - 22 = 2. This lets the place survive when
  // code above the entity grows or shrinks.
  EXPECT_EQ(entry.LineOffset, 2);
  EXPECT_EQ(entry.Column, 5);
  EXPECT_TRUE(entry.Valid);
  EXPECT_EQ(U8(entry.FileName), U8(kFile));
  // No entity: no entry.
  InitCaptureData(kFile, nullptr, data);
  EXPECT_FALSE(QorHistoryManager().AddCaptured(data));
  EXPECT_EQ(CreateHistoryItem(kFile, nullptr), nullptr);
  EXPECT_EQ(QorHistoryManager().Count(), 1);
}

TEST_F(HistoryTest, TheSameMethodTwiceKeepsOneNewestEntry) {
  cache_->Set(kFile, kUnit);
  AddEntry(u"Draw", ckMethod);
  AddEntry(u"Count", ckMethod);
  AddEntry(u"Draw", ckMethod);
  // The second Draw replaced the first one and went to the end, so Count is now the older entry.
  EXPECT_EQ(Names(), (std::vector<std::string>{"TList<>::Count( )", "TShape::Draw( )"}));
  // Another file is another entry; a file name differing in case is not.
  AddEntry(u"Draw", ckMethod, u"/src/Other.pas");
  AddEntry(u"Draw", ckMethod, u"/SRC/shapes.PAS");
  // Other.pas added a third entry, while the differently written Shapes path replaced the Draw
  // entry of that file. The spelling given last is the one that is kept.
  EXPECT_EQ(QorHistoryManager().Count(), 3);
  EXPECT_EQ(U8(QorHistoryManager().Items(2)->FileName), "/SRC/shapes.PAS");
  // An overload differs by its signature.
  AddEntry(u"Add", ckMethod);
  TCurrentItemCaptureData data;
  InitCaptureData(kFile, FindItem(Shapes(), u"Add", ckMethod)->GetNextSibling(), data);
  QorHistoryManager().AddFromCapture(data);
  EXPECT_EQ(QorHistoryManager().Count(), 5);
}

TEST_F(HistoryTest, TheLimitDropsTheOldestEntries) {
  cache_->Set(kFile, kUnit);
  ASSERT_EQ(HistoryOptions().HistoryLimit(), 200);
  // Each entry needs its own file name; the same method in one file would collapse into a single
  // entry. These are U0 to U200, one more than the limit, so U0 falls out.
  for (int i = 0; i < 201; ++i) AddEntry(u"Draw", ckMethod, Format(u"/src/U%d.pas", {i}));
  ASSERT_EQ(QorHistoryManager().Count(), 200);
  EXPECT_EQ(U8(QorHistoryManager().Items(0)->FileName), "/src/U1.pas");
  EXPECT_EQ(U8(QorHistoryManager().Items(199)->FileName), "/src/U200.pas");
  HistoryOptions().SetHistoryLimit(10);
  AddEntry(u"Count", ckMethod);
  ASSERT_EQ(QorHistoryManager().Count(), 10);
  // The list is cut when the next entry comes in. The new Count entry takes one of ten places,
  // leaving nine for U192 to U200.
  EXPECT_EQ(U8(QorHistoryManager().Items(0)->FileName), "/src/U192.pas");
}

TEST_F(HistoryTest, AddItemAddsOnlyTheKindsOfTheFilter) {
  cache_->Set(kFile, kUnit);
  // The default filter is empty, and then AddItem takes nothing. Entries made from capture data,
  // as in AddEntry, do not depend on the filter.
  EXPECT_FALSE(QorHistoryManager().AddItem(Item(u"Draw", ckMethod), kFile));
  TCodeItems filter{ckMethodImpl};
  HistoryOptions().SetFilter(filter);
  // Only the implementation kind was set, but the declaration kind comes with it. The two kinds of
  // method are switched together, in either direction.
  EXPECT_TRUE(HistoryOptions().Filter().Contains(ckMethod));
  EXPECT_TRUE(QorHistoryManager().AddItem(Item(u"Draw", ckMethod), kFile));
  EXPECT_FALSE(QorHistoryManager().AddItem(Item(u"TShape", ckClass), kFile));
  EXPECT_EQ(QorHistoryManager().Count(), 1);
}

TEST_F(HistoryTest, OptionsAreClampedAndPublished) {
  TQorHistoryOptions& o = HistoryOptions();
  struct Case {
    std::function<void(int)> set;
    std::function<int()> get;
    int low, high;
  };
  const Case cases[] = {
      {[&](int v) { o.SetDropDownCount(v); }, [&] { return o.DropDownCount(); }, 1, 40},
      {[&](int v) { o.SetExpirationDays(v); }, [&] { return o.ExpirationDays(); }, 0, 180},
      {[&](int v) { o.SetHistoryLimit(v); }, [&] { return o.HistoryLimit(); }, 10, 1000},
      {[&](int v) { o.SetSamplingThreshold(v); }, [&] { return o.SamplingThreshold(); }, 0, 180},
  };
  // Values just outside the range end on its limits: for DropDownCount, 0 gives 1 and 41 gives 40.
  // The last value lies inside the range and shows that the setter stores what it gets instead of
  // pinning it to a limit.
  for (const Case& c : cases) {
    c.set(c.low - 1);
    EXPECT_EQ(c.get(), c.low);
    c.set(c.high + 1);
    EXPECT_EQ(c.get(), c.high);
    c.set(c.low + 1);
    EXPECT_EQ(c.get(), c.low + 1);
  }
  o.SetFilter(TCodeItems{ckMethod, ckField});
  EXPECT_TRUE(o.Filter().Contains(ckMethodImpl));
  o.SetFilter(TCodeItems{ckField});
  EXPECT_FALSE(o.Filter().Contains(ckMethod));
  o.Reset();
  const TClassInfo& info = TQorHistoryOptions::StaticClassInfo();
  // The defaults are read through the published properties as ordinals: a switch as 0 or 1, and
  // the empty filter set as 0. A renamed or unpublished property fails here by its name.
  const std::pair<const Char*, long long> defaults[] = {
      {u"AddSampledMethods", 1}, {u"AutoValidate", 1},     {u"DropDownCount", 16},
      {u"ExpirationDays", 30},   {u"Filter", 0},           {u"HistoryLimit", 200},
      {u"LogNavigation", 0},     {u"SamplingThreshold", 5}};
  for (const auto& [name, value] : defaults) {
    const TPropInfo* prop = GetPropInfo(info, name);
    ASSERT_NE(prop, nullptr) << U8(name);
    EXPECT_EQ(GetOrdProp(o, *prop), value) << U8(name);
  }
  // Writing through the property information still goes through the clamp, so settings from
  // outside cannot exceed the range either.
  SetOrdProp(o, *GetPropInfo(info, u"HistoryLimit"), 5000);
  EXPECT_EQ(o.HistoryLimit(), 1000);
}

// ---- navigation ------------------------------------------------------------------------

// The history navigator's part: the caret on an item, navigation moves it
// and makes the entry the newest.
class NavigationTest : public HistoryTest {
 protected:
  void SetUp() override {
    HistoryTest::SetUp();
    // The unit must be parsed before a test takes a caret item, since another Set would replace
    // the model it points into.
    cache_->Set(kFile, kUnit);
    // The caret is read at the time of the call, so a test moves it simply by assigning another
    // item or null.
    QorHistoryManager().OnCapture = [this](TCurrentItemCaptureData& data) { InitCaptureData(kFile, caret, data); };
    QorHistoryManager().OnNavigate = [this](TQorHistoryItem& item) {
      shown.push_back(U8(item.GetQualifiedName()));
      // The caret follows the navigation, as in an editor. The next GoBack therefore starts from
      // the entry just shown and not from where the test began.
      caret = item.Resolve(&Shapes());
      AddToHistory(item);
    };
  }
  TCodeItem* caret = nullptr;
  std::vector<std::string> shown;
};

TEST_F(NavigationTest, GoBackRightAfterANavigationGoesToTheEntryBefore) {
  AddEntry(u"TList<T>", ckClass);
  AddEntry(u"Count", ckMethod);
  AddEntry(u"Draw", ckMethod);
  caret = Item(u"Draw", ckMethod);
  QorHistoryManager().GoBack();
  // The caret is on Draw, which is also the newest entry, so going there would change nothing. The
  // entry before it, Count, is taken. On the way, the body of Draw is added as the sampled method.
  EXPECT_EQ(shown, (std::vector<std::string>{"TList<>::Count( )"}));
  QorHistoryManager().GoBack();
  // The caret is now on Count, and its body is sampled too. The newest entry for another method is
  // the body of Draw, added during the first step, so two steps move between the two methods.
  EXPECT_EQ(shown.back(), "TShape::Draw( )");
  // The sampled implementations come in beside the declarations; the
  // navigated entry is the newest.
  EXPECT_EQ(Names(), (std::vector<std::string>{"TList<>", "TShape::Draw( )", "TList<>::Count( )", "TList<>::Count( )",
                                               "TShape::Draw( )"}));
  EXPECT_EQ(QorHistoryManager().Items(1)->Kind, ckMethod);
  EXPECT_EQ(QorHistoryManager().Items(4)->Kind, ckMethodImpl);
  // No entity at the caret: the newest entry.
  caret = nullptr;
  QorHistoryManager().OnCapture = [](TCurrentItemCaptureData& data) { InitCaptureData(kFile, nullptr, data); };
  QorHistoryManager().GoBack();
  // Nothing at the caret has to be skipped, so the newest entry itself is the target. This is the
  // third navigation, which the last count relies on.
  EXPECT_EQ(shown.back(), "TShape::Draw( )");
  // Without a navigator nothing happens.
  QorHistoryManager().OnNavigate = nullptr;
  QorHistoryManager().GoBack();
  EXPECT_EQ(shown.size(), 3u);
}

TEST_F(NavigationTest, NavigatingAddsTheSampledMethodAtTheCaret) {
  AddEntry(u"TList<T>", ckClass);
  caret = FindItem(Shapes(), u"Count", ckMethod);  // its implementation is sampled
  QorHistoryManager().GoTo(0);
  EXPECT_EQ(shown, (std::vector<std::string>{"TList<>"}));
  // The sampled body of Count was added first and the target moved behind it. Index 0 thus changes
  // meaning with each navigation, and the next GoTo(0) goes to that body.
  ASSERT_EQ(QorHistoryManager().Count(), 2);
  EXPECT_EQ(QorHistoryManager().Items(0)->Kind, ckMethodImpl);
  EXPECT_EQ(U8(QorHistoryManager().Items(1)->GetQualifiedName()), "TList<>");
  // A class at the caret is not sampled, nor is the target itself.
  caret = Item(u"TShape", ckClass);
  QorHistoryManager().GoTo(0);
  EXPECT_EQ(QorHistoryManager().Count(), 2);
  HistoryOptions().SetAddSampledMethods(false);
  caret = Item(u"Draw", ckMethod);
  QorHistoryManager().GoTo(0);
  // With sampling switched off, the method Draw at the caret leaves no entry; the navigation only
  // reorders the two that exist.
  EXPECT_EQ(QorHistoryManager().Count(), 2);
  // Out of range: nothing.
  QorHistoryManager().GoTo(5);
  QorHistoryManager().GoTo(-1);
  EXPECT_EQ(shown.size(), 3u);
}

TEST_F(NavigationTest, GoBackToEditPositionNavigatesOnlyWhenSet) {
  std::vector<int> lines;
  // Replaces the fixture's navigator by one that records the line, because the last editing
  // position has no entity that could be resolved.
  QorHistoryManager().OnNavigate = [&](TQorHistoryItem& item) { lines.push_back(item.LineNr); };
  QorHistoryManager().GoBackToEditPosition();
  EXPECT_TRUE(lines.empty());
  // The first number is the top line and the second the line itself, so 12 is the one expected
  // below.
  QorHistoryManager().LastEditingPosition().SetPosition(kFile, 10, 12);
  QorHistoryManager().GoBackToEditPosition();
  EXPECT_EQ(lines, (std::vector<int>{12}));
}

// ---- menus -----------------------------------------------------------------------------

std::vector<std::string> Captions(const TMenuItem& menu) {
  std::vector<std::string> captions;
  for (int i = 0; i < menu.Count(); ++i) captions.push_back(U8(menu.Items(i)->Caption()));
  return captions;
}

TEST_F(NavigationTest, TheMenuNumbersItsEntriesAndNamesOtherFiles) {
  // The entries below name files that the cache does not know, and automatic validation would drop
  // them while the menu is built.
  HistoryOptions().SetAutoValidate(false);
  HistoryOptions().SetDropDownCount(40);
  TMenuItem menu(nullptr);
  QorHistoryManager().BuildMenu(menu, nullptr, kFile, false);
  EXPECT_EQ(Captions(menu), (std::vector<std::string>{"no history available yet"}));

  // U38 is added first and U0 last. The menu lists the newest first, so U0 comes right after the
  // Count entry and the numbers rise with the position.
  for (int i = 0; i < 39; ++i) AddEntry(u"Draw", ckMethod, Format(u"/src/U%d.pas", {38 - i}));
  TCurrentItemCaptureData data;
  InitCaptureData(kFile, Item(u"Count", ckMethodImpl), data);
  data.Line = 24;
  QorHistoryManager().AddFromCapture(data);
  QorHistoryManager().BuildMenu(menu, nullptr, kFile, false);
  const std::vector<std::string> captions = Captions(menu);
  // 40 entries, then a separator and two commands. The validate command is there because automatic
  // validation is off.
  ASSERT_EQ(captions.size(), 43u);
  // An entry of the current file shows no file name. The caret at 24 lies two lines below the body
  // at 22, hence the [+2].
  EXPECT_EQ(captions[0], "&0 TList<>::Count( ) [+2]");
  EXPECT_EQ(captions[1], "&1 TShape::Draw( )  (U0.pas)");
  EXPECT_EQ(captions[9], "&9 TShape::Draw( )  (U8.pas)");
  // The shortcuts run from 0 to 9 and then from A to Z, so position 10 gets A and position 35 gets
  // Z. From position 36 on there is none.
  EXPECT_EQ(captions[10], "&A TShape::Draw( )  (U9.pas)");
  EXPECT_EQ(captions[35], "&Z TShape::Draw( )  (U34.pas)");
  EXPECT_EQ(captions[36], "TShape::Draw( )  (U35.pas)");
  EXPECT_EQ(captions[39], "TShape::Draw( )  (U38.pas)");
  EXPECT_EQ(std::vector<std::string>(captions.end() - 3, captions.end()),
            (std::vector<std::string>{"-", "Clear history", "Validate history"}));
  EXPECT_EQ(menu.Items(0)->ImageIndex(), CodeItemKindImageIndex(ckMethodImpl));
  // A click goes to the entry in the item's tag.
  menu.Items(1)->Click();
  EXPECT_EQ(shown, (std::vector<std::string>{"TShape::Draw( )"}));
  // DropDownCount stops the list.
  HistoryOptions().SetDropDownCount(3);
  QorHistoryManager().BuildMenu(menu, nullptr, kFile, false);
  // Building again replaces the earlier items: three entries, the separator and two commands.
  // Clear history is therefore at index 4.
  EXPECT_EQ(menu.Count(), 6);
  menu.Items(4)->Click();  // Clear history
  EXPECT_EQ(QorHistoryManager().Count(), 0);
}

TEST_F(NavigationTest, TheClassMenuShowsAndClearsTheClassEntries) {
  HistoryOptions().SetAutoValidate(false);
  AddEntry(u"Draw", ckMethod);
  AddEntry(u"Count", ckMethod);
  AddEntry(u"Destroy", ckMethodImpl);
  AddEntry(u"Draw", ckMethod, u"/src/Other.pas");
  TMenuItem menu(nullptr);
  QorHistoryManager().BuildMenu(menu, Item(u"TShape", ckClass), kFile, true);
  // Of the four entries, Count belongs to another class and the second Draw to another file.
  // Declarations and bodies both count as part of the class.
  EXPECT_EQ(Captions(menu), (std::vector<std::string>{"&0 TShape::Destroy( )", "&1 TShape::Draw( )", "-",
                                                      "Clear class history", "Validate history"}));
  auto* clear = dynamic_cast<TClassHistoryItem*>(menu.Items(3));
  ASSERT_NE(clear, nullptr);
  clear->Click();
  // Clearing removes just what the class menu listed, so the Draw entry of the other file stays.
  EXPECT_EQ(Names(), (std::vector<std::string>{"TList<>::Count( )", "TShape::Draw( )"}));
  // Without an item the class path matches nothing.
  QorHistoryManager().BuildMenu(menu, nullptr, kFile, true);
  EXPECT_EQ(Captions(menu), (std::vector<std::string>{"-", "Clear class history", "Validate history"}));
}

TEST_F(NavigationTest, ValidateAllDropsInvalidEntriesAndDuplicates) {
  AddEntry(u"Draw", ckMethodImpl);
  AddEntry(u"TList<T>", ckClass);
  // The sampled implementation comes in again beside its older copy.
  caret = Item(u"Draw", ckMethod);
  QorHistoryManager().GoTo(1);
  ASSERT_EQ(Names(), (std::vector<std::string>{"TShape::Draw( )", "TShape::Draw( )", "TList<>"}));
  AddEntry(u"Count", ckMethod, u"/src/Gone.pas");
  QorHistoryManager().ValidateAll();
  // The entry for Gone.pas cannot be resolved, and of the two equal entries for the body of Draw
  // one remains.
  EXPECT_EQ(Names(), (std::vector<std::string>{"TShape::Draw( )", "TList<>"}));
  // AutoValidate builds the menu after validation.
  AddEntry(u"Count", ckMethod, u"/src/Gone.pas");
  TMenuItem menu(nullptr);
  QorHistoryManager().BuildMenu(menu, nullptr, kFile, false);
  // With automatic validation on, a separate command would be pointless, and the menu ends with
  // Clear history.
  EXPECT_EQ(Captions(menu), (std::vector<std::string>{"&0 TList<>", "&1 TShape::Draw( )", "-", "Clear history"}));
}

// ---- the history file ------------------------------------------------------------------

// Entries with generic names and every character XML escapes.
void FillGenericEntries(TQorHistoryManager& manager) {
  // The rows cover quotes, ampersands and angle brackets in each text field, empty texts, zero and
  // -1 as line values, a set declaration flag and an undefined language. They are added directly,
  // so no module has to exist for them.
  const struct {
    const char16_t *file, *name, *container, *signature, *params;
    TCodeItemKind kind;
    int line, column, top, offset;
    bool procDecl;
    TSourceLanguageKind language;
  } rows[] = {
      {u"/src/Generics & Co.pas", u"Add", u"TList<T>", u"+UT", u"(Item)", ckMethod, 5, 3, 2, 1, false,
       TSourceLanguageKind::lanPascal},
      {u"/src/a\"b'c.cs", u"~Dictionary<,>", u"N:Dictionary<TKey,TValue>", u"+I<>&", u"(a, b)", ckMethodImpl, 70, 0, -1,
       0, false, TSourceLanguageKind::lanCSharp},
      {u"/src/x.pas", u"&Begin", u"", u"+", u"", ckProcedure, 0, 12, 0, 4, true, TSourceLanguageKind::lanUndefined},
  };
  for (const auto& r : rows) {
    auto item = std::make_unique<TQorHistoryItem>();
    item->FileName = r.file;
    item->Name = r.name;
    item->Container = r.container;
    item->Signature = r.signature;
    item->Params = r.params;
    item->Kind = r.kind;
    item->LineNr = r.line;
    item->Column = r.column;
    item->TopLine = r.top;
    item->LineOffset = r.offset;
    item->IsProcDecl = r.procDecl;
    item->LanguageKind = r.language;
    // The manager takes over ownership of the entry.
    manager.Add(std::move(item));
  }
}

void ExpectSameEntries(const TQorHistoryManager& a, const TQorHistoryManager& b, int count) {
  // The count is checked first so the loop cannot read past the end of b. It also allows b to be a
  // partial load, in which case the first entries of the longer list a are compared.
  ASSERT_EQ(b.Count(), count);
  for (int i = 0; i < count; ++i) {
    const TQorHistoryItem& x = *a.Items(i);
    const TQorHistoryItem& y = *b.Items(i);
    EXPECT_EQ(U8(x.FileName), U8(y.FileName));
    EXPECT_EQ(U8(x.Name), U8(y.Name));
    EXPECT_EQ(U8(x.Container), U8(y.Container));
    EXPECT_EQ(U8(x.Signature), U8(y.Signature));
    EXPECT_EQ(U8(x.Params), U8(y.Params));
    EXPECT_EQ(x.Kind, y.Kind);
    EXPECT_EQ(x.LineNr, y.LineNr);
    EXPECT_EQ(x.Column, y.Column);
    EXPECT_EQ(x.TopLine, y.TopLine);
    EXPECT_EQ(x.LineOffset, y.LineOffset);
    EXPECT_EQ(x.IsProcDecl, y.IsProcDecl);
    EXPECT_EQ(x.LanguageKind, y.LanguageKind);
  }
}

TEST_F(HistoryTest, TheHistoryFileIsValidXmlAndReadsBackFieldByField) {
  TQorHistoryManager written;
  // Uses a manager of its own, not the shared one, so the loaded entries can come from nowhere but
  // the file.
  FillGenericEntries(written);
  const String path = FromUtf8(Path("history.xml"));
  written.SaveToFile(path);
  const std::string bytes = test::ReadBytes(ToUtf8(path));
  EXPECT_NE(bytes.find("<!DOCTYPE qor.history>"), std::string::npos);
  EXPECT_NE(bytes.find("<item filename=\"/src/Generics &amp; Co.pas\" language=\"Object Pascal\" name=\"Add\" "
                       "container=\"TList&lt;T&gt;\" signature=\"+UT\" params=\"(Item)\" line=\"5\" column=\"3\" "
                       "topline=\"2\" lineoffset=\"1\" type=\"ckMethod\"/>"),
            std::string::npos)
      << bytes;
  // Empty texts leave out their attribute, so this entry has no container and no params. The
  // declaration flag is written just when it is set, as the first entry shows by lacking it.
  EXPECT_NE(bytes.find("language=\"Default language\" name=\"&amp;Begin\" signature=\"+\" line=\"0\" column=\"12\" "
                       "topline=\"0\" lineoffset=\"4\" type=\"ckProcedure\" isprocdecl=\"True\"/>"),
            std::string::npos)
      << bytes;
  const std::string xmllint = test::FindProgram("xmllint");
  ASSERT_FALSE(xmllint.empty()) << "xmllint (libxml2-utils) is needed";
  std::string output;
  EXPECT_EQ(test::RunProgram({xmllint, "--noout", ToUtf8(path)}, &output), 0) << output;
  // xmllint reads the same attribute values.
  EXPECT_EQ(test::RunProgram({xmllint, "--xpath", "string(/history/item[2]/@container)", ToUtf8(path)}, &output), 0);
  // The parser of another program turns the escapes back into the same text, so the file does not
  // depend on the reader in this code base.
  EXPECT_EQ(output, "N:Dictionary<TKey,TValue>\n");

  TQorHistoryManager read;
  EXPECT_TRUE(read.LoadFromFile(path));
  ExpectSameEntries(written, read, 3);
  EXPECT_TRUE(reports_.empty());
}

TEST_F(HistoryTest, ATruncatedHistoryLoadsItsReadableEntriesAndIsReportedOnce) {
  TQorHistoryManager written;
  FillGenericEntries(written);
  const std::string path = Path("history.xml");
  written.SaveToFile(FromUtf8(path));
  std::string bytes = test::ReadBytes(path);
  const size_t third = bytes.find("<item filename=\"/src/x.pas\"");
  ASSERT_NE(third, std::string::npos);
  // The searched text is 27 characters long, so the cut after 30 falls inside the third tag. The
  // first two entries are complete and can still be read.
  test::WriteBytes(path, bytes.substr(0, third + 30));
  TQorHistoryManager read;
  EXPECT_FALSE(read.LoadFromFile(FromUtf8(path)));
  ExpectSameEntries(written, read, 2);
  ASSERT_EQ(reports_.size(), 1u);
  EXPECT_NE(reports_[0].find("is not a valid history document"), std::string::npos);
  EXPECT_FALSE(read.LoadFromFile(FromUtf8(path)));
  // The list is loaded again, but the same damage in the same file opens no second dialog.
  EXPECT_EQ(reports_.size(), 1u);

  // An entry without "line" is left out; the ones after it still load.
  std::string noLine = bytes;
  const size_t line = noLine.find(" line=\"70\"");
  ASSERT_NE(line, std::string::npos);
  // Removes the ten characters of the attribute with its leading blank, so the document stays well
  // formed and just one required value is missing.
  noLine.erase(line, 10);
  test::WriteBytes(path, noLine);
  // A skipped entry makes the result false even though the other two were loaded. The return value
  // tells whether the file was read in full, not whether it gave entries.
  EXPECT_FALSE(read.LoadFromFile(FromUtf8(path)));
  ASSERT_EQ(read.Count(), 2);
  EXPECT_EQ(U8(read.Items(1)->Name), "&Begin");
  ASSERT_EQ(reports_.size(), 2u);
  // Items are numbered from 1 in the message, and since this damage differs from the first, it is
  // reported again.
  EXPECT_NE(reports_[1].find("Item 2: missing or bad \"line\""), std::string::npos) << reports_[1];

  // Another document type or root: nothing read.
  test::WriteBytes(path, "<?xml version=\"1.0\"?>\n<!DOCTYPE qor.other>\n<history><item line=\"1\"/></history>\n");
  EXPECT_FALSE(read.LoadFromFile(FromUtf8(path)));
  // The two entries of the previous load are gone as well: a load replaces the list even when it
  // reads nothing.
  EXPECT_EQ(read.Count(), 0);
}

TEST_F(HistoryTest, LoadAndSaveUseTheDataFolderKeepADamagedFileAndDeleteAnEmptyHistory) {
  TQorHistoryManager& manager = QorHistoryManager();
  const String path = manager.GetFileName();
  EXPECT_EQ(U8(path), U8(LocalUserDataDir()) + "Qor-History.xml");
  manager.Load();  // no file: nothing
  FillGenericEntries(manager);
  manager.Save();
  ASSERT_TRUE(FileExists(path));
  const std::string good = test::ReadBytes(ToUtf8(path));
  // Loaded and saved without a change, the file is not written again.
  const auto written = std::filesystem::last_write_time(ToUtf8(path)) - std::chrono::hours(1);
  // The time is set back an hour, so any write, even one of the same bytes, would show as a newer
  // time.
  std::filesystem::last_write_time(ToUtf8(path), written);
  manager.Load();
  manager.Save();
  EXPECT_EQ(std::filesystem::last_write_time(ToUtf8(path)), written);
  EXPECT_EQ(test::ReadBytes(ToUtf8(path)), good);
  // Damaged: loaded in part and reported; a save without a change keeps the
  // file as it is, and the save after a change keeps it aside first.
  const std::string cut = good.substr(0, good.size() / 2);
  test::WriteBytes(ToUtf8(path), cut);
  manager.Load();
  // Half of the file holds one complete entry.
  EXPECT_EQ(manager.Count(), 1);
  EXPECT_EQ(reports_.size(), 1u);
  manager.Save();
  // The list in memory has less than the file once had. Writing it back without a change by the
  // user would make the loss final, so the save leaves the file alone.
  EXPECT_EQ(test::ReadBytes(ToUtf8(path)), cut);
  EXPECT_FALSE(FileExists(path + u".damaged"));
  manager.Load();
  EXPECT_EQ(manager.Count(), 1);
  EXPECT_EQ(reports_.size(), 1u);  // the same damage is not reported again
  FillGenericEntries(manager);
  manager.Save();
  // Now there is something new to store. The damaged bytes are moved beside the file before the
  // new ones take its place, so the lost entries can still be recovered by hand.
  EXPECT_EQ(test::ReadBytes(ToUtf8(path) + ".damaged"), cut);
  EXPECT_NE(test::ReadBytes(ToUtf8(path)), cut);
  manager.Load();
  EXPECT_EQ(reports_.size(), 1u);
  // Empty: the file goes.
  manager.Clear();
  manager.Save();
  // An empty history is represented by having no file, not by a file without entries.
  EXPECT_FALSE(FileExists(path));
}

TEST_F(HistoryTest, AFileThatWasNeverLoadedIsKeptAsideBeforeASaveReplacesIt) {
  TQorHistoryManager manager;
  const std::string path = ToUtf8(manager.GetFileName());
  test::WriteBytes(path, "the user's history");
  manager.Save();  // nothing listed, never loaded: the file is kept, not deleted
  EXPECT_EQ(test::ReadBytes(path + ".damaged"), "the user's history");
  EXPECT_FALSE(FileExists(FromUtf8(path)));
  FillGenericEntries(manager);
  manager.Save();
  // The file now comes from this manager's own save, so nothing has to be kept aside and no second
  // copy with a number appears.
  manager.Save();
  EXPECT_FALSE(FileExists(FromUtf8(path + ".damaged.1")));
  TQorHistoryManager read;
  read.Load();
  ExpectSameEntries(manager, read, 3);
}

// ---- favorites -------------------------------------------------------------------------

class FavoritesTest : public HistoryTest {
 protected:
  void SetUp() override {
    HistoryTest::SetUp();
    unit_ = FromUtf8(Path("Shapes.pas"));
    // The unit is also written to disk, because the favorites store drops modules whose file does
    // not exist.
    test::WriteBytes(ToUtf8(unit_), ToUtf8(kUnit));
    cache_->Set(unit_, kUnit);
    today_ = std::chrono::sys_days(std::chrono::year(2026) / 12 / 27);
    // The clock reads both members at each call, so a test can change the time of day during its
    // run. It captures the fixture, so TearDown puts the previous clock back before anything else.
    previous_ = SetLocalClock([this] { return TLocalTime{today_, seconds_}; });
    store_.EraseAll();
  }
  void TearDown() override {
    SetLocalClock(previous_);
    HistoryTest::TearDown();
  }
  TModuleItem& Model() { return cache_->Model(unit_); }
  // Gives name and line of each marked item in tree order, so one comparison shows which items are
  // marked and that no others are.
  std::vector<std::string> Marked(TCodeItem& module) {
    std::vector<TCodeItem*> items;
    module.GetItems(items, kAllKinds, true);
    std::vector<std::string> names;
    for (TCodeItem* item : items) {
      if (item->GetFavorite()) names.push_back(U8(item->Name()) + "@" + std::to_string(item->LineNr()));
    }
    return names;
  }

  String unit_;
  std::chrono::sys_days today_;
  int seconds_ = 3600;
  TLocalClock previous_;
  TQorFavoritesStore store_;
};

TEST_F(FavoritesTest, StoredFavoritesAreWrittenReadBackAndApplied) {
  FindItem(Model(), u"Count", ckMethod)->SetFavorite(true);
  FindItem(Model(), u"Items", ckProperty)->SetFavorite(true);
  FindItem(Model(), u"TShape", ckClass)->SetFavorite(true);
  FindItem(Model(), u"Local", ckProcedure)->SetFavorite(true);  // not in a container walk
  store_.StoreModuleFavorites(unit_, &Model());
  // A model without a file name has no key to be stored under, and the call leaves the single
  // module as it is.
  store_.StoreModuleFavorites(u"", &Model());
  ASSERT_EQ(store_.Modules().Count(), 1);
  EXPECT_EQ(store_.GetModuleFavorites(unit_).Count(), 3);

  const String path = FromUtf8(Path("favorites.xml"));
  store_.SaveToFile(path);
  const std::string bytes = test::ReadBytes(ToUtf8(path));
  // The loader expects exactly this spelling of the document type; a file that spells it
  // qor.favorites is reported as damaged in the store file test below.
  EXPECT_NE(bytes.find("<!DOCTYPE qor.favorties>"), std::string::npos);
  EXPECT_NE(bytes.find("date=\"27:12:2026\""), std::string::npos);
  EXPECT_NE(bytes.find("<favorite name=\"Items\" container=\"TList&lt;&gt;\" signature=\"+I\" params=\"[Index]\" "
                       "line=\"8\" type=\"ckProperty\"/>"),
            std::string::npos)
      << bytes;
  const std::string xmllint = test::FindProgram("xmllint");
  ASSERT_FALSE(xmllint.empty());
  std::string output;
  EXPECT_EQ(test::RunProgram({xmllint, "--noout", ToUtf8(path)}, &output), 0) << output;

  TQorFavoritesStore read;
  EXPECT_TRUE(read.LoadFromFile(path));
  ASSERT_EQ(read.Modules().Count(), 1);
  // Keyed by file name ignoring case.
  TModuleFavorites& favorites = read.GetModuleFavorites(UpperCase(unit_));
  ASSERT_EQ(favorites.Count(), 3);
  TModuleItem& fresh = cache_->Set(unit_, u"\n" + String(kUnit));
  // The marks belong to the old model and are lost with it. Applying resolves each stored bookmark
  // in the new one, where the extra first line moves Count from 7 to 8.
  read.ApplyToModule(unit_, &fresh);
  EXPECT_EQ(Marked(fresh), (std::vector<std::string>{"Count@8", "Items@9", "TShape@11"}));
}

TEST_F(FavoritesTest, AFavoriteThatDoesNotResolveIsKeptUntilPurgedOrErased) {
  FindItem(Model(), u"Draw", ckMethod)->SetFavorite(true);
  FindItem(Model(), u"Count", ckMethod)->SetFavorite(true);
  store_.StoreModuleFavorites(unit_, &Model());
  // A parse of half-typed text: Draw and TShape are not there.
  String partial = kUnit;
  partial.erase(partial.find(u"  TShape = class"), String(u"  TShape = class\n    procedure Draw;\n").size());
  TModuleItem& transient = cache_->Set(unit_, partial);
  store_.ApplyToModule(unit_, &transient);
  EXPECT_EQ(Marked(transient), (std::vector<std::string>{"Count@7"}));
  EXPECT_EQ(store_.GetModuleFavorites(unit_).Count(), 2);
  // Storing from that model keeps what it could not show.
  store_.StoreModuleFavorites(unit_, &transient);
  // Draw is not marked in this model because it is absent there, which differs from a mark the
  // user took away. Storing must merge here, or a parse during typing would lose favorites.
  EXPECT_EQ(store_.GetModuleFavorites(unit_).Count(), 2);
  // The complete text again: both are marked.
  TModuleItem& complete = cache_->Set(unit_, kUnit);
  store_.ApplyToModule(unit_, &complete);
  EXPECT_EQ(Marked(complete), (std::vector<std::string>{"Count@7", "Draw@11"}));
  // An explicit erase drops them; a module whose file is gone is purged.
  store_.EraseModule(UpperCase(unit_));
  EXPECT_EQ(store_.Modules().Count(), 0);
  // Asking for a module that is not stored creates it. This one has no file on disk; the next one
  // has a file, but its single favorite is of no kind. Purge drops both.
  store_.GetModuleFavorites(u"/nowhere/Gone.pas").Add().Kind = ckMethod;
  store_.GetModuleFavorites(unit_).Add().Kind = ckNone;
  store_.Purge();
  EXPECT_EQ(store_.Modules().Count(), 0);
}

TEST_F(FavoritesTest, ModulesOlderThanTheExpirationAreDroppedOnLoad) {
  const String path = FromUtf8(Path("favorites.xml"));
  const auto write = [&](const std::string& date) {
    test::WriteBytes(ToUtf8(path), "<?xml version=\"1.0\"?>\n<!DOCTYPE qor.favorties>\n<favorites>\n<module name=\"" +
                                       U8(unit_) + "\" date=\"" + date +
                                       "\">\n<favorite name=\"Draw\" container=\"TShape\" line=\"11\" "
                                       "type=\"ckMethod\"/>\n</module>\n</favorites>\n");
  };
  struct Case {
    std::string date;
    int days;
    int seconds;
    int modules;
  };
  // Age runs from midnight of the stored day to the present second, and a module goes when its age
  // exceeds the limit. With a limit of 30, exactly 30 days are kept and one hour more is too old.
  // With a limit of 0, a module of today stays at midnight but not an hour later.
  const Case cases[] = {
      {"28:11:2026", 30, 3600, 1},                              // 29 days old
      {"27:11:2026", 30, 3600, 0},                              // 30 days and an hour
      {"27:11:2026", 30, 0, 1},                                 // exactly 30 days
      {"27:12:2026", 0, 3600, 0},                               // 0 days: every module goes
      {"27:12:2026", 0, 0, 1},     {"31:02:2026", 0, 3600, 0},  // no such date: today, and 0 days drops it
      {"31:02:2026", 1, 3600, 1},                               // no such date: today
      {"1:2", 1, 3600, 1},         {"xx:12:2026", 1, 3600, 1}, {"01:01:2000", 180, 3600, 0},
  };
  for (const Case& c : cases) {
    write(c.date);
    // Limit and time must be set before the load, because expiry is decided while the file is
    // read.
    HistoryOptions().SetExpirationDays(c.days);
    seconds_ = c.seconds;
    TQorFavoritesStore read;
    // Dropping expired modules is no error, so the load still succeeds with nothing left.
    EXPECT_TRUE(read.LoadFromFile(path)) << c.date;
    EXPECT_EQ(read.Modules().Count(), c.modules) << c.date << " " << c.days;
  }
  // A module whose file is gone is not taken.
  HistoryOptions().SetExpirationDays(30);
  write("27:12:2026");
  EXPECT_TRUE(DeleteFile(unit_));
  TQorFavoritesStore read;
  EXPECT_TRUE(read.LoadFromFile(path));
  EXPECT_EQ(read.Modules().Count(), 0);
}

TEST_F(FavoritesTest, DatesParseAsDayMonthYear) {
  using namespace std::chrono;
  EXPECT_EQ(ParseFavoritesDate(u"05:03:2024"), sys_days(year(2024) / 3 / 5));
  EXPECT_EQ(ParseFavoritesDate(u"29:02:2024"), sys_days(year(2024) / 2 / 29));
  // The cases cover a day the year does not have, empty text, another separator, a month or day
  // out of range, letters and too many parts. None of them fails: the present day is used, so a
  // bad date counts as new rather than expired.
  for (const char16_t* bad : {u"29:02:2023", u"", u"5.3.2024", u"05:13:2024", u"00:01:2024", u"a:b:c", u"1:2:3:4"}) {
    EXPECT_EQ(ParseFavoritesDate(bad), today_) << U8(bad);
  }
  EXPECT_EQ(U8(FormatFavoritesDate(sys_days(year(2024) / 3 / 5))), "05:03:2024");
}

TEST_F(FavoritesTest, TheStoreFileGoesWhenNoFavoriteIsLeftAndADamagedOneIsKeptAside) {
  const String path = store_.GetFileName();
  EXPECT_EQ(U8(path), U8(LocalUserDataDir()) + "Qor-Favorites.xml");
  FindItem(Model(), u"Draw", ckMethod)->SetFavorite(true);
  store_.StoreModuleFavorites(unit_, &Model());
  store_.Save();
  ASSERT_TRUE(FileExists(path));
  const std::string good = test::ReadBytes(ToUtf8(path));
  // Loaded and saved without a change, the file is not written again.
  const auto written = std::filesystem::last_write_time(ToUtf8(path)) - std::chrono::hours(1);
  std::filesystem::last_write_time(ToUtf8(path), written);
  store_.Load();
  store_.Save();
  EXPECT_EQ(std::filesystem::last_write_time(ToUtf8(path)), written);
  // Only the tail of the document is missing, so the favorite itself is still readable and its
  // module is loaded.
  test::WriteBytes(ToUtf8(path), good.substr(0, good.size() - 15));
  store_.Load();
  EXPECT_EQ(store_.Modules().Count(), 1);
  ASSERT_EQ(reports_.size(), 1u);
  EXPECT_NE(reports_[0].find("is not a valid favorites document"), std::string::npos);
  // Saved without a change, the damaged file stays as it is.
  store_.Save();
  EXPECT_EQ(test::ReadBytes(ToUtf8(path)), good.substr(0, good.size() - 15));
  EXPECT_FALSE(FileExists(path + u".damaged"));
  // Erasing counts as a change, so the save may now act. It first moves the damaged file aside and
  // then, with no favorite left, writes no new one.
  store_.EraseAll();
  store_.Save();
  EXPECT_FALSE(FileExists(path));
  EXPECT_EQ(test::ReadBytes(ToUtf8(path) + ".damaged"), good.substr(0, good.size() - 15));
  // A wrong document type.
  test::WriteBytes(ToUtf8(path), "<!DOCTYPE qor.favorites>\n<favorites/>\n");
  store_.Load();
  EXPECT_EQ(reports_.size(), 2u);
}

// ---- the navigation log ----------------------------------------------------------------

TEST_F(FavoritesTest, TheLogCountsRepeatsAndFlushesEverySixtyLines) {
  TNavigationLogger& logger = NavigationLogger();
  const String path = logger.GetFileName();
  EXPECT_EQ(U8(ExtractFileName(path)).substr(U8(ExtractFileName(path)).size() - 4), ".log");
  // The logger is shared by the process and may hold lines from earlier. Writing them out before
  // the file is deleted keeps them out of the comparison below.
  logger.Flush();
  static_cast<void>(DeleteFile(path));  // a fresh log, whether or not one was written
  logger.Log(u"off");
  // Logging is off by default, and a line given then is dropped at once instead of waiting for the
  // switch.
  EXPECT_EQ(logger.PendingCount(), 0);
  HistoryOptions().SetLogNavigation(true);
  // This is 03:04:05, given as seconds since midnight to the fixed clock.
  seconds_ = 3 * 3600 + 4 * 60 + 5;
  logger.Log(u"a");
  logger.Log(u"a");
  logger.Log(u"a");
  logger.Log(u"b");
  logger.Flush();
  // The file starts with the UTF-8 byte order mark and uses CR LF. Three equal lines give one line
  // and a count of the two repeats, which is written when a different line follows.
  EXPECT_EQ(test::ReadBytes(ToUtf8(path)),
            "\xEF\xBB\xBF"
            "03:04:05 a\r\nrepeated 2 x\r\n03:04:05 b\r\n");
  for (int i = 0; i < 59; ++i) logger.Log(Format(u"line %d", {i}));
  // 59 lines stay in memory, one short of the number that writes them out. The next line brings
  // the count to 60 and empties the buffer without a call to Flush.
  EXPECT_EQ(logger.PendingCount(), 59);
  logger.Log(u"the sixtieth");
  EXPECT_EQ(logger.PendingCount(), 0);
  const std::string text = test::ReadBytes(ToUtf8(path));
  // 23 is the length of the expected last line: 8 for the time, a blank, 12 for the text and 2 for
  // the line ending.
  EXPECT_EQ(text.substr(text.size() - 23), "03:04:05 the sixtieth\r\n");
  HistoryOptions().SetLogNavigation(false);
  logger.Log(u"c");
  logger.Flush();
  EXPECT_EQ(test::ReadBytes(ToUtf8(path)), text);
  EXPECT_TRUE(DeleteFile(path));
}

}  // namespace
}  // namespace qor
