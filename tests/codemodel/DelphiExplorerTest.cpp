// The Delphi explorer's support: event recognition, the global delegates
// file and its published snapshot, the validator of the generic-capable
// modes, and the synchronizer that follows the language mode.
#include "codemodel/pascal/DelphiExplorerSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "codemodel/language/PascalLanguage.h"
#include "codemodel/language/SourceLanguage.h"
#include "codemodel/lex/Tokenizers.h"
#include "codemodel/model/items/MemberItems.h"
#include "codemodel/parse/ModuleExplorer.h"
#include "codemodel/pascal/DelphiModuleExplorer.h"
#include "foundation/core/QoExceptions.h"
#include "platform/os/MainLoop.h"
#include "platform/rtl/classes/Classes.h"
#include "platform/rtl/system/Files.h"
#include "tests/codemodel/PascalParserFixture.h"
#include "tests/support/TestSupport.h"

namespace qor {
namespace {

// Brings up the languages and the explorer support, and puts back the mode
// and the tokenizer switches afterwards (the languages are recreated, so
// the reserved words added here do not reach other suites).
class DelphiSupportTest : public test::PascalParserTest {
 protected:
  // The base fixture is told false here, so a test that needs the registered Pascal options calls
  // RegisterExplorer itself, as ParsedPropertiesBecomeEvents does.
  DelphiSupportTest() : test::PascalParserTest(false) {}

  // Asks the validator installed at this moment. The temporary shared_ptr lives until the end of
  // the full expression, so the raw pointer stays valid during the cast; a null pointer or a
  // validator of another type both give false.
  static bool HasGenericsValidator() {
    return dynamic_cast<TPascalGenericsIdentValidator*>(PascalLanguage()->GetIdentifierValidator().get()) != nullptr;
  }
};

// ---- event recognition --------------------------------------------------------

TEST_F(DelphiSupportTest, EventRecognitionByTypeAndName) {
  // The published list is shared by the whole process, so the test replaces it first. With this
  // one name in it, a global match in the table can only come from TNotifyEvent.
  SetGlobalDelegates(std::make_shared<const TGlobalDelegateList>(std::vector<String>{u"TNotifyEvent"}));
  TStringList local;
  local.SetSorted(true);
  local.Add(u"TMyHandler");

  // The first four fields after the name describe the property and the fixEvents argument; event
  // is the answer expected from IsKnownEventType.
  struct Case {
    const Char* name;
    const Char* type;
    bool multicast;
    bool defaultArray;
    bool fixEvents;
    bool event;
  };
  // Rows are best read in pairs that differ in one input. OnClick of TFoo flips from true to false
  // when fixEvents is off; an Integer property is refused under the name OnClick, yet accepted as
  // Changed once the multicast flag is set, so accessors outrank the built-in type rule.
  const Case cases[] = {
      // Named like an event, of a user type.
      {u"OnClick", u"TFoo", false, false, true, true},
      {u"On_Load", u"TFoo", false, false, true, true},
      {u"On2", u"TFoo", false, false, true, true},
      // A lower-case letter after "On", a too short name, other case.
      {u"Once", u"TFoo", false, false, true, false},
      {u"On", u"TFoo", false, false, true, false},
      {u"onClick", u"TFoo", false, false, true, false},
      // Built-in types never make an event, whatever the name.
      {u"OnClick", u"Integer", false, false, true, false},
      {u"OnClick", u"string", false, false, true, false},
      // Without FixEvents only the type counts.
      {u"OnClick", u"TFoo", false, false, false, false},
      {u"Changed", u"TMyHandler", false, false, false, true},
      {u"Changed", u"tmyhandler", false, false, false, true},
      {u"Changed", u"TNotifyEvent", false, false, false, true},
      {u"Changed", u"TNOTIFYEVENT", false, false, false, true},
      // Add / remove accessors make an event of any type.
      {u"Changed", u"Integer", true, false, false, true},
      // The default array property is no event by its name.
      {u"OnItems", u"TFoo", false, true, true, false},
  };
  for (const Case& c : cases) {
    // A new property for each row keeps the multicast flag and the default array directive of one
    // row from leaking into the next.
    TPropertyItem property;
    property.SetName(c.name);
    property.SetDataName(c.type);
    property.SetIsMulticast(c.multicast);
    if (c.defaultArray) property.SetDirective(prDefaultArray, true);
    EXPECT_EQ(IsKnownEventType(property, &local, c.fixEvents), c.event)
        << ToUtf8(c.name) << ": " << ToUtf8(c.type) << " fix " << c.fixEvents;
  }
  // The same name and type were accepted above through the local list. With null in its place only
  // the global list is left, and TMyHandler is not in that, so the answer turns to false.
  TPropertyItem unlisted;
  unlisted.SetName(u"Changed");
  unlisted.SetDataName(u"TMyHandler");
  EXPECT_FALSE(IsKnownEventType(unlisted, nullptr, false));
}

// Properties of a parsed class become events by the same rules, with
// FixEvents taken from the registered Pascal options.
TEST_F(DelphiSupportTest, ParsedPropertiesBecomeEvents) {
  // The reference leads to the registered options, so SetFixEvents in the loop below takes effect
  // for explorers created afterwards.
  TDelphiExplorerOptions& options = RegisterExplorer();
  // The unit does not declare TNotifyEvent, so Notify can become an event only through this global
  // list.
  SetGlobalDelegates(std::make_shared<const TGlobalDelegateList>(std::vector<String>{u"TNotifyEvent"}));
  // The position of the types matters: TChange stands before the class and makes Changed an event,
  // while TLater is declared after it, so Later stays a property under both settings.
  // TClickHandler is not declared at all, which leaves OnClick to be judged by its name.
  const String text =
      u"unit U;\ninterface\ntype\n"
      u"  TChange = procedure(Sender: TObject) of object;\n"
      u"  TA = class\n"
      u"    property OnClick: TClickHandler read FOnClick;\n"
      u"    property Changed: TChange read FChanged;\n"
      u"    property Later: TLater read FLater;\n"
      u"    property Notify: TNotifyEvent read FNotify;\n"
      u"    property Once: TClickHandler read FOnce;\n"
      u"    property OnCount: Integer read FCount;\n"
      u"  end;\n"
      u"  TLater = procedure of object;\n"
      u"implementation\nend.\n";
  struct Case {
    const Char* name;
    bool eventWithFix;
    bool eventWithoutFix;
  };
  const Case cases[] = {
      {u"OnClick", true, false}, {u"Changed", true, true}, {u"Later", false, false},
      {u"Notify", true, true},   {u"Once", false, false},  {u"OnCount", false, false},
  };
  for (const bool fix : {true, false}) {
    options.SetFixEvents(fix);
    // The kind of a member is settled while parsing, so each setting gets an explorer of its own
    // and a parse from scratch.
    TDelphiModuleExplorer explorer;
    explorer.ExploreText(nullptr, text);
    // The undeclared types and accessor fields in the text must not raise messages; a parse that
    // did complain would make the kinds checked below meaningless.
    EXPECT_EQ(explorer.Messages().GetMsgCount(), 0) << ToUtf8(explorer.Messages().GetText());
    const TCodeItem* cls = explorer.Model().FindChild(u"TA");
    ASSERT_NE(cls, nullptr);
    for (const Case& c : cases) {
      const TCodeItem* member = cls->FindChild(c.name);
      ASSERT_NE(member, nullptr) << ToUtf8(c.name);
      EXPECT_EQ(member->Kind(), (fix ? c.eventWithFix : c.eventWithoutFix) ? ckEvent : ckProperty)
          << ToUtf8(c.name) << " fix " << fix;
    }
  }
}

// ---- global delegates ----------------------------------------------------------------

TEST_F(DelphiSupportTest, DelegateLinesKeepValidNamesBeforeTheEqualSign) {
  // The name is what precedes the equal sign, or the whole line if there is none, with blanks
  // trimmed: "  TBar  " gives TBar. An empty name, one with a blank inside, a reserved word and
  // one that starts with a digit are dropped without stopping the remaining lines.
  TStringList lines;
  for (const Char* line :
       {u"TFoo = procedure (Sender: TObject) of object;", u"  TBar  ", u"", u"   = procedure;",
        u"not valid = procedure;", u"procedure = x", u"TBaz=function: Integer of object;", u"1Bad"}) {
    lines.Add(line);
  }
  const TPascalIdentValidator plain;
  EXPECT_EQ(ParseGlobalDelegateLines(lines, plain), (std::vector<String>{u"TFoo", u"TBar", u"TBaz"}));

  // Generic delegate names need the generics validator.
  SetDelphiLanguageMode(dlmD2009Win32);
  // Cutting "TBroken<T = x" at the equal sign leaves "TBroken<T", whose bracket is not closed, so
  // even the generics validator refuses it.
  TStringList generic;
  generic.Add(u"TFunc<T> = reference to function: T;");
  generic.Add(u"TBroken<T = x");
  EXPECT_EQ(ParseGlobalDelegateLines(generic, *PascalLanguage()->GetIdentifierValidator()),
            (std::vector<String>{u"TFunc<T>"}));
  // The same lines yield nothing with the plain validator: which names survive depends on the
  // validator passed in, not just on the text.
  EXPECT_TRUE(ParseGlobalDelegateLines(generic, plain).empty());
}

TEST_F(DelphiSupportTest, LoadCreatesTheDefaultFileAndReadsIt) {
  test::TempDir dir;
  const String file = dir.FileU("global_delegates.txt");
  // The folder is new and empty, so this call has to write the default file before it can read it.
  LoadGlobalDelegatesFrom(file);
  EXPECT_EQ(test::ReadBytes(dir.File("global_delegates.txt")), std::string(kDefaultGlobalDelegates));
  // Pins the length of the default text, so that an accidental change to it shows up here even
  // though the file comparison above would still agree with itself.
  EXPECT_EQ(kDefaultGlobalDelegates.size(), 53u);
  EXPECT_EQ(GlobalDelegates()->Names(), std::vector<String>{u"TNotifyEvent"});
  EXPECT_TRUE(IsGlobalDelegate(u"tnotifyevent"));

  // A user's file (UTF-8 with a byte-order mark, CR LF) replaces the list.
  test::WriteBytes(dir.File("global_delegates.txt"),
                   "\xEF\xBB\xBFTÄnderung = procedure of object;\r\nTNotifyEvent\r\n\r\nbad name\r\n");
  // The file exists now and must be read, not overwritten with the defaults. If the byte-order
  // mark were kept, it would stick to the first name. In the literal above, the escape for the
  // last mark byte ends at T because T is no hex digit; a name starting with A to F there would be
  // swallowed by the escape.
  LoadGlobalDelegatesFrom(file);
  EXPECT_EQ(GlobalDelegates()->Names(), (std::vector<String>{u"TÄnderung", u"TNotifyEvent"}));
  // Ä and ä must match too, so folding only the ASCII letters would not be enough.
  EXPECT_TRUE(IsGlobalDelegate(u"TäNDERUNG"));
}

// Checks the expected column twice: against a plain scan of the names, which does not depend on
// their order, and against Contains. A mistake in the table fails the first check, one in the
// lookup the second.
TEST_F(DelphiSupportTest, DelegateListMatchesNamesIgnoringCaseOnly) {
  // Keys that sort next to each other and share prefixes, so a wrong order
  // between a key and an unconverted name lands on the wrong neighbour.
  const TGlobalDelegateList list(
      std::vector<String>{u"TNotifyEvent", u"TNotify", u"TÄnderung", u"TZebra", u"Tab", u"TNotifyEventEx", u"_TX"});
  struct Case {
    const Char* name;
    bool expected;
  };
  // The underscore shows why both sides need the same case: its code 0x5F lies above E (0x45) but
  // below e (0x65), so TNotify_Event sorts on different sides of TNotifyEvent depending on the
  // case used. TNotifyEventE falls between two stored names and must match neither.
  const Case cases[] = {
      {u"tnotifyevent", true},
      {u"TNOTIFY", true},
      {u"tnotifyeventex", true},
      {u"täNDERUNG", true},
      {u"tzebra", true},
      {u"TAB", true},
      {u"_tx", true},
      {u"TNotif", false},
      {u"TNotifyEvents", false},
      {u"TNotifyEventE", false},
      {u"TAnderung", false},
      {u"T", false},
      {u"TZebraa", false},
      {u"tac", false},
      {u"", false},
      {u"ZZZ", false},
      {u"TNotify_Event", false},
      {u"TÖnderung", false},
  };
  for (const Case& c : cases) {
    const StringView name(c.name);
    // The reference: the upper-cased copy compared with every name's copy.
    bool reference = false;
    // The empty name is excluded explicitly, so the reference answers false for it whatever the
    // list holds.
    for (const String& n : list.Names())
      reference = reference || (!name.empty() && AnsiUpperCase(n) == AnsiUpperCase(name));
    EXPECT_EQ(reference, c.expected) << String(name).size();
    EXPECT_EQ(list.Contains(name), c.expected) << String(name).size();
  }
  // A list built without names must answer a lookup as well, with no entry to compare against.
  EXPECT_FALSE(TGlobalDelegateList().Contains(u"TNotifyEvent"));
}

TEST_F(DelphiSupportTest, FailedLoadReportsAndKeepsTheList) {
  TMainLoop loop;
  std::vector<std::string> reported;
  // The text is copied into a string because the exception object need not outlive the call of the
  // handler.
  loop.SetExceptionHandler([&reported](const std::exception& e) { reported.push_back(e.what()); });

  SetGlobalDelegates(std::make_shared<const TGlobalDelegateList>(std::vector<String>{u"TKept"}));
  test::TempDir dir;
  // A folder where the file should be: it can be neither created nor read.
  ASSERT_TRUE(CreateDir(dir.FileU("global_delegates.txt")));
  // The failure must not leave this call as an exception: it goes to the main loop's handler,
  // once, and the list published before stays in force.
  LoadGlobalDelegatesFrom(dir.FileU("global_delegates.txt"));
  EXPECT_EQ(reported.size(), 1u);
  EXPECT_EQ(GlobalDelegates()->Names(), std::vector<String>{u"TKept"});
}

TEST_F(DelphiSupportTest, EditOpensTheFileOrNamesTheMissingOne) {
  std::vector<String> opened;
  // The handler refers to a local vector, so the previous one is kept and put back at the end of
  // the test.
  const TOpenFileHandler previous = SetGlobalDelegatesOpenHandler([&opened](const String& file) {
    opened.push_back(file);
    return true;
  });
  const String file = GlobalDelegatesFileName();
  ASSERT_FALSE(file.empty());
  // The test needs a known start without the file. The result is dropped since a file that was not
  // there is just as good.
  static_cast<void>(DeleteFile(file));  // there may be none
  // Written out instead of using EXPECT_THROW because the message is compared too, including the
  // line break before the path.
  try {
    EditGlobalDelegates();
    ADD_FAILURE() << "no exception for a missing file";
  } catch (const EQoToolsException& e) {
    EXPECT_EQ(e.Message(), u"Global Delegate Definition file not found:\r\n" + file);
  }
  EXPECT_TRUE(opened.empty());

  // Once the file exists, the same EditGlobalDelegates call must pass its name to the handler
  // instead of throwing.
  LoadGlobalDelegates();  // creates the file in the shared folder
  EditGlobalDelegates();
  EXPECT_EQ(opened, std::vector<String>{file});
  static_cast<void>(DeleteFile(file));
  SetGlobalDelegatesOpenHandler(previous);
}

// A parse reads the list while the settings are loaded again and again: each
// reader sees a whole list, the old one or the new one.
TEST_F(DelphiSupportTest, ReadersSeeWholeSnapshotsWhileTheListIsReloaded) {
  test::TempDir dir;
  const String file = dir.FileU("global_delegates.txt");
  test::WriteBytes(dir.File("global_delegates.txt"), "TA\nTB\nTC\n");
  // The first load has to come before the readers start: their check expects a list of three names
  // that holds TA or TZ.
  LoadGlobalDelegatesFrom(file);

  std::atomic<bool> stop{false};
  std::atomic<int> torn{0};
  std::vector<std::thread> readers;
  for (int t = 0; t < 3; ++t) {
    readers.emplace_back([&] {
      while (!stop.load()) {
        // Both lookups and the count must use one snapshot. Fetching the list anew for each could
        // find TA in an old list and TZ in a new one, and count a tear that never happened.
        const std::shared_ptr<const TGlobalDelegateList> list = GlobalDelegates();
        const bool a = list->Contains(u"TA");
        const bool z = list->Contains(u"TZ");
        // A whole list holds exactly one of TA and TZ, so equal answers mean neither or both,
        // which is a mix of two lists or a part of one.
        if (a == z || list->Count() != 3) torn.fetch_add(1);
      }
    });
  }
  // Even rounds write the TZ list and odd ones the TA list, so the first round already changes
  // what the readers see. Only this thread touches the file; the readers share nothing with it but
  // the published list.
  for (int i = 0; i < 200; ++i) {
    test::WriteBytes(dir.File("global_delegates.txt"), i % 2 == 0 ? "TZ\nTY\nTX\n" : "TA\nTB\nTC\n");
    LoadGlobalDelegatesFrom(file);
  }
  // The readers loop until they see this flag, so it must be set before the joins or those would
  // wait forever.
  stop.store(true);
  for (std::thread& t : readers) t.join();
  EXPECT_EQ(torn.load(), 0);
}

// ---- the validator of the generic modes -------------------------------------------------

TEST_F(DelphiSupportTest, GenericsValidatorChecksNames) {
  SetDelphiLanguageMode(dlmD2009Win32);
  ASSERT_TRUE(HasGenericsValidator());
  const std::shared_ptr<TIdentifierValidator> v = PascalLanguage()->GetIdentifierValidator();

  struct Case {
    TCodeItemKind kind;
    const Char* name;
    bool type;  // IsValidTypeName instead of IsValidName
    bool valid;
  };
  // The kind decides whether a dot is allowed: a method refuses A.Foo, while a resolution clause
  // needs the qualifier and refuses a bare Bar. Type arguments are judged as well, so
  // TList<string> passes and TList<begin> does not, and an ampersand turns the reserved word in
  // &Type into a name.
  const Case cases[] = {
      {ckMethod, u"Foo", false, true},
      {ckMethod, u"Foo<T>", false, true},
      {ckMethod, u"A.Foo", false, false},
      {ckMethod, u"", false, false},
      {ckMethod, u"begin", false, false},
      {ckMethod, u"private", false, false},
      {ckMethod, u"Foo<T", false, false},
      {ckMethod, u"Foo bar", false, false},
      {ckResClause, u"IFoo.Bar", false, true},
      {ckResClause, u"IFoo<T>.Bar", false, true},
      {ckResClause, u"Bar", false, false},
      {ckResClause, u"IFoo.end", false, false},
      {ckField, u"FValue", false, true},
      {ckClass, u"TList<T>", true, true},
      {ckClass, u"TDictionary<K, V>", true, true},
      {ckClass, u"TList<string>", true, true},
      {ckClass, u"TFoo<T: class, constructor>", true, true},
      {ckClass, u"TList<begin>", true, false},
      {ckClass, u"A.B", true, false},
      {ckClass, u"TFoo<", true, false},
      {ckDelegate, u"TNotifyEvent", true, true},
      {ckDelegate, u"procedure", true, false},
      {ckDelegate, u"&Type", true, true},
      {ckDelegate, u"42", true, false},
  };
  for (const Case& c : cases) {
    const bool answer = c.type ? v->IsValidTypeName(c.kind, c.name) : v->IsValidName(c.kind, c.name);
    EXPECT_EQ(answer, c.valid) << ToUtf8(c.name) << " kind " << int(c.kind);
  }
  EXPECT_TRUE(v->IsValidNamespaceName(u"System.Generics.Collections"));
  // Two dots in a row leave an empty part between them, which makes the whole name invalid.
  EXPECT_FALSE(v->IsValidNamespaceName(u"System..Collections"));
  EXPECT_FALSE(v->IsValidNamespaceName(u""));
}

TEST_F(DelphiSupportTest, GenericsValidatorSplitsNames) {
  SetDelphiLanguageMode(dlmDelphiXE2Win32);
  const std::shared_ptr<TIdentifierValidator> v = PascalLanguage()->GetIdentifierValidator();

  struct SplitCase {
    const Char* text;
    const Char* base;
    int count;
    const Char* params;
  };
  // Only the parameters at the very end are split off: TOuter<T>.TInner<U> keeps <T> in its base
  // and counts one. Text that is no name comes back whole as the base, with a count of 0.
  for (const SplitCase& c : {SplitCase{u"A.TList<K, V>", u"A.TList", 2, u"<K, V>"}, SplitCase{u"TFoo", u"TFoo", 0, u""},
                             SplitCase{u"TOuter<T>.TInner<U>", u"TOuter<T>.TInner", 1, u"<U>"},
                             SplitCase{u"not a name", u"not a name", 0, u""}}) {
    String base, params;
    // Starts at -1 so that an expected 0 proves the call wrote the count.
    int count = -1;
    v->SplitGenericName(c.text, base, count, params);
    EXPECT_EQ(base, c.base) << ToUtf8(c.text);
    EXPECT_EQ(count, c.count) << ToUtf8(c.text);
    EXPECT_EQ(params, c.params) << ToUtf8(c.text);
  }

  String name, qualifier;
  EXPECT_TRUE(v->SplitQualifiedName(u"A.B<T>.C<U>", 0, name, qualifier));
  EXPECT_EQ(qualifier, u"A.B<T>");
  EXPECT_EQ(name, u"C<U>");
  // The strings still hold the results of the previous call, so the empty qualifier shows that a
  // name without one clears the output rather than leaving A.B<T> in it.
  EXPECT_FALSE(v->SplitQualifiedName(u"C", 0, name, qualifier));
  EXPECT_EQ(name, u"C");
  EXPECT_EQ(qualifier, u"");
  EXPECT_FALSE(v->SplitQualifiedName(u"C<", 0, name, qualifier));
  EXPECT_EQ(name, u"C<");

  // Parameter names are dropped but their number stays visible through the commas: <K, V> becomes
  // <,>. Text that cannot be split, such as "A.<", is returned unchanged.
  EXPECT_EQ(v->GetUnqualifiedName(u"A.TList<K, V>"), u"TList<,>");
  EXPECT_EQ(v->GetUnqualifiedName(u"A.B"), u"B");
  EXPECT_EQ(v->GetUnqualifiedName(u""), u"");
  EXPECT_EQ(v->GetUnqualifiedName(u"A.<"), u"A.<");

  TStringList list;
  EXPECT_TRUE(v->SplitNameListInto(u"IFoo, IBar<T>, A.IBaz", list));
  EXPECT_EQ(list.ToVector(), (std::vector<String>{u"IFoo", u"IBar<T>", u"A.IBaz"}));
  // The list still holds three names from the call before; a failed split must empty it, not leave
  // old entries behind.
  EXPECT_FALSE(v->SplitNameListInto(u"IFoo; IBar", list));
  EXPECT_EQ(list.Count(), 0);
  // A blank text is a valid list of no names. The list is empty as after a failure, so only the
  // return value tells the two apart.
  EXPECT_TRUE(v->SplitNameListInto(u"  ", list));
  EXPECT_EQ(list.Count(), 0);
}

// ---- the synchronizer -------------------------------------------------------------------

TEST_F(DelphiSupportTest, SynchronizerFollowsTheMode) {
  struct Case {
    TDelphiLanguageMode mode;
    bool ampersand;
    bool generics;
  };
  // The first mode comes again at the end, after modes with both switches on, so the test also
  // sees them turned off and the plain validator brought back.
  const Case cases[] = {
      {dlmDelphi7Win32, false, false},  {dlmDelphi9Win32, true, false}, {dlmD2009Win32, true, true},
      {dlmDelphi10_2Win32, true, true}, {dlmDelphiDotNet, true, false}, {dlmDelphiDotNet2, true, true},
      {dlmDelphi7Win32, false, false},
  };
  for (const Case& c : cases) {
    SetDelphiLanguageMode(c.mode);
    EXPECT_EQ(PascalAmpersandEscapes.load(), c.ampersand) << c.mode;
    EXPECT_EQ(PascalGenerics.load(), c.generics) << c.mode;
    EXPECT_EQ(HasGenericsValidator(), c.generics) << c.mode;
  }

  // A validator taken before a change stays usable after it.
  SetDelphiLanguageMode(dlmD2009Win32);
  // Holding the pointer keeps the old object alive across the change, so the comparison below
  // cannot be fooled by a new validator placed at the same address.
  const std::shared_ptr<TIdentifierValidator> held = PascalLanguage()->GetIdentifierValidator();
  SetDelphiLanguageMode(dlmDelphi7Win32);
  EXPECT_NE(held, PascalLanguage()->GetIdentifierValidator());
  EXPECT_TRUE(held->IsValidName(ckMethod, u"Foo"));
}

// The generics modes come with the generics validator and the others with
// the plain one, whoever looks: an observer that hears of a change before
// the synchronizer does, and a thread that reads while the mode changes
// back and forth (judging only reads around which the validator stayed).
TEST_F(DelphiSupportTest, EveryModeComesWithItsValidator) {
  SetDelphiLanguageMode(dlmDelphi7Win32);
  // The order of these steps is the point: the support is taken down, the observer registers, and
  // the support comes up again behind it. With the synchronizer registered first, the observer
  // would only look after its work was done.
  DoneDelphiExplorerSupport();
  TLanguageObserver early(PascalLanguage());
  std::vector<int> wrong;
  early.OnLanguageChanged = [&wrong](TObject*) {
    const TDelphiLanguageMode mode = DelphiLanguageMode();
    if (HasGenericsValidator() != ModeHasTokenizerGenerics(mode)) wrong.push_back(mode);
  };
  InitDelphiExplorerSupport();  // the synchronizer now comes after it
  for (TDelphiLanguageMode mode :
       {dlmD2009Win32, dlmDelphi7Win32, dlmDelphiDotNet2, dlmDelphiDotNet, dlmDelphiXE2Win32, dlmDelphi9Win32}) {
    SetDelphiLanguageMode(mode);
    EXPECT_EQ(HasGenericsValidator(), ModeHasTokenizerGenerics(mode)) << mode;
  }
  EXPECT_EQ(wrong, std::vector<int>{});
  early.SetLanguage(nullptr);

  std::atomic<bool> stop{false};
  std::atomic<int> judged{0};
  std::atomic<int> mismatches{0};
  std::thread reader([&] {
    while (!stop.load()) {
      // The mode and the validator cannot be read in one step, so the validator is read before and
      // after the mode. Equal pointers mean no swap was seen around the mode read; since before
      // keeps its object alive, a new validator cannot pass for it by reusing the address.
      const auto before = PascalLanguage()->GetIdentifierValidator();
      const TDelphiLanguageMode mode = DelphiLanguageMode();
      const auto after = PascalLanguage()->GetIdentifierValidator();
      if (before != after) continue;
      const bool generics = dynamic_cast<TPascalGenericsIdentValidator*>(before.get()) != nullptr;
      if (generics != ModeHasTokenizerGenerics(mode)) mismatches.fetch_add(1);
      judged.fetch_add(1);
    }
  });
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // Runs at least 2000 changes, then goes on until 200 reads were judged or ten seconds have
  // passed, so a slow or busy machine gets more time but cannot hang the test. The two modes
  // differ in generics, so each change calls for the other validator.
  for (int i = 0; i < 2000 || (judged.load() < 200 && std::chrono::steady_clock::now() < deadline); ++i) {
    SetDelphiLanguageMode(i % 2 == 0 ? dlmDelphiXE2Win32 : dlmDelphi7Win32);
    std::this_thread::yield();
  }
  stop.store(true);
  reader.join();
  // Without a judged read, zero mismatches would prove nothing.
  EXPECT_GT(judged.load(), 0);
  EXPECT_EQ(mismatches.load(), 0);
}

TEST_F(DelphiSupportTest, StartUpFillsTheReservedWords) {
  const TPascalLanguage& pascal = *PascalLanguage();
  for (const Char* word : DelphiReservedWords()) EXPECT_TRUE(pascal.IsReservedWord(word)) << ToUtf8(word);
  EXPECT_TRUE(pascal.IsReservedWord(u"BEGIN"));
  // Words with a meaning in the language are not all reserved: operator and the type name Integer
  // must remain usable as identifiers.
  EXPECT_FALSE(pascal.IsReservedWord(u"operator"));
  EXPECT_FALSE(pascal.IsReservedWord(u"Integer"));
  // An assertion that ends the test, because the next line dereferences the pointer.
  ASSERT_NE(PascalTokenizerSynchronizer(), nullptr);
  EXPECT_EQ(PascalTokenizerSynchronizer()->Language(), PascalLanguage());
}

}  // namespace
}  // namespace qor
