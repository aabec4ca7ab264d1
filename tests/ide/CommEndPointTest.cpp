// The endpoint other programs call to open a file at a position or show a
// type: the strict reading of calls and frames, the stub's bounded queue
// and its order, the file policy, the user's socket (folder and file modes,
// the peer's user, oversized and truncated frames), and a client of the
// same user opening a real unit in the simulated IDE.
#include "ide/endpoint/CommEndPoint.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/core/QoExceptions.h"
#include "foundation/core/Timers.h"
#include "host/shell/ScriptRunner.h"
#include "ide/endpoint/CommFrame.h"
#include "ide/endpoint/CommSocket.h"
#include "ide/endpoint/CommStub.h"
#include "ide/settings/RavonOptions.h"
#include "ide/trackers/TopModuleTracker.h"
#include "platform/os/MainLoop.h"
#include "tests/ide/BufferModuleCache.h"
#include "tests/ide/IdeHostFixture.h"
#include "tests/support/TestSupport.h"

namespace qor::test {
namespace {

// ---- the wire form ---------------------------------------------------------------------

TEST(CommFrameTest, CallTextsAreReadStrictly) {
  struct Case {
    std::u16string text;
    TCallRefusal refusal;
  };
  // The rows go from a broken outer form through unknown ids and wrong argument counts to numbers
  // that cannot be read. A trailing comma counts as a third, empty argument, which is why the TFoo
  // row passes. 9999999999 lies beyond 2147483647, the largest 32-bit int.
  const std::vector<Case> cases = {
      {u"@01026:Unit1.pas,10,5", TCallRefusal::None},
      {u"@01027:.pas,TFoo,", TCallRefusal::None},
      {u"@01027:\"my unit.pas\",TFoo,Bar", TCallRefusal::None},
      {u"@1026:x", TCallRefusal::NotACall},  // four digits
      {u"@01026", TCallRefusal::NotACall},   // no ":" and no arguments
      {u"@01026XUnit1.pas,1,1", TCallRefusal::NotACall},
      {u"x", TCallRefusal::NotACall},
      {u"@@@@@@", TCallRefusal::NotACall},
      {u"@0102a:a,1,1", TCallRefusal::NotACall},
      {u"hello world, this is no call", TCallRefusal::NotACall},
      {u"@01028:a,1,1", TCallRefusal::UnknownId},
      {u"@00000:a,1,1", TCallRefusal::UnknownId},
      {u"@01026:", TCallRefusal::ArgumentCount},
      {u"@01026:Unit1.pas,10", TCallRefusal::ArgumentCount},
      {u"@01026:Unit1.pas,10,5,7", TCallRefusal::ArgumentCount},
      {u"@01026:Unit1.pas,ten,5", TCallRefusal::BadNumber},
      {u"@01026:Unit1.pas,-1,5", TCallRefusal::BadNumber},
      {u"@01026:Unit1.pas,10,9999999999", TCallRefusal::BadNumber},
      {u"@01026:Unit1.pas,,5", TCallRefusal::BadNumber},
  };
  for (const Case& c : cases) {
    const TCallParse parse = ParseCallText(c.text);
    EXPECT_EQ(parse.Refusal, c.refusal) << ToUtf8(c.text);
    // A call is present exactly when nothing was refused, so a caller may test either one.
    EXPECT_EQ(parse.Call.has_value(), c.refusal == TCallRefusal::None) << ToUtf8(c.text);
  }
  // The arguments keep their text beside the parsed numbers: "10" stays in Arguments and is 10 in
  // Line.
  const TCallParse go = ParseCallText(u"@01026:Unit1.pas,10,5");
  ASSERT_TRUE(go.Call);
  EXPECT_EQ(go.Call->Id, kGotoFileLineCall);
  EXPECT_EQ(go.Call->Arguments, (std::vector<String>{u"Unit1.pas", u"10", u"5"}));
  EXPECT_EQ(go.Call->Line, 10);
  EXPECT_EQ(go.Call->Column, 5);
  // The quotes protect the blank on the wire and are gone from the parsed argument.
  const TCallParse locate = ParseCallText(u"@01027:\"my unit.pas\",TFoo,Bar");
  ASSERT_TRUE(locate.Call);
  EXPECT_EQ(locate.Call->Arguments, (std::vector<String>{u"my unit.pas", u"TFoo", u"Bar"}));
}

TEST(CommFrameTest, CallIdsHaveFiveDigitsAndCommaTextRoundTrips) {
  // The id is padded with zeros to five digits. Ids below 0 or above 99999 would not fit that form
  // and give no text.
  EXPECT_EQ(FormatCallText(1026, u"a,1,2"), std::optional<String>(u"@01026:a,1,2"));
  EXPECT_EQ(FormatCallText(0, u""), std::optional<String>(u"@00000:"));
  EXPECT_EQ(FormatCallText(99999, u"x"), std::optional<String>(u"@99999:x"));
  EXPECT_FALSE(FormatCallText(100000, u"x"));
  EXPECT_FALSE(FormatCallText(-1, u"x"));
  struct Case {
    std::vector<String> items;
    std::u16string text;
  };
  // A blank, tab, comma or quote makes an item quoted, and quotes inside it are doubled. A lone
  // empty item is written as two quotes, which sets it apart from an empty text; an empty item
  // behind a comma needs none.
  const std::vector<Case> cases = {
      {{u"a", u"b", u"c"}, u"a,b,c"},
      {{u"two words", u"x"}, u"\"two words\",x"},
      {{u"say \"hi\"", u""}, u"\"say \"\"hi\"\"\","},
      {{u"a,b"}, u"\"a,b\""},
      {{u""}, u"\"\""},
      {{u"tab\there", u"1"}, u"\"tab\there\",1"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(JoinCommaText(c.items), c.text) << ToUtf8(c.text);
    EXPECT_EQ(SplitCommaText(c.text), c.items) << ToUtf8(c.text);
  }
}

// Builds the four length bytes in front of a payload, most significant first, so that a test can
// announce a length that no payload follows. For 258 the shifts by 24, 16, 8 and 0 give the bytes
// 0, 0, 1 and 2.
std::string Header(std::uint32_t length) {
  std::string header(4, '\0');
  for (int i = 0; i < 4; ++i) header[static_cast<std::size_t>(i)] = static_cast<char>((length >> (24 - 8 * i)) & 0xFF);
  return header;
}

TEST(CommFrameTest, FramesAreBoundedCompleteAndCleanUtf8) {
  struct Case {
    const char* name;
    std::string bytes;
    TFrameStatus status;
  };
  const std::string good = EncodeFrame(u"@01026:Ünit1.pas,10,5");
  // Incomplete means that more bytes may still come, while TooLarge is decided by the header
  // alone, before any payload is there. In the bad texts, C3 lacks its continuation byte, C0 AF
  // spells a slash in two bytes and ED A0 80 is U+D800. EF BF BD is U+FFFD itself, which must not
  // be mistaken for the mark a lenient decoder puts in for bad bytes. Texts with a NUL are given
  // their length, as a plain literal would end there.
  const std::vector<Case> cases = {
      {"a frame", good, TFrameStatus::Complete},
      {"a frame with more behind it", good + "junk", TFrameStatus::Complete},
      {"no header", std::string("\0\0", 2), TFrameStatus::Incomplete},
      {"a truncated payload", good.substr(0, good.size() - 3), TFrameStatus::Incomplete},
      {"one byte over the limit", Header(kMaxEndpointFrame + 1), TFrameStatus::TooLarge},
      {"the largest length", Header(0xFFFFFFFFu), TFrameStatus::TooLarge},
      {"invalid UTF-8", Header(3) + "a\xC3(", TFrameStatus::BadText},
      {"an overlong form", Header(2) + "\xC0\xAF", TFrameStatus::BadText},
      {"an encoded surrogate", Header(3) + "\xED\xA0\x80", TFrameStatus::BadText},
      {"a NUL", Header(3) + std::string("a\0b", 3), TFrameStatus::BadText},
      {"a real replacement character", Header(3) + "\xEF\xBF\xBD", TFrameStatus::Complete},
  };
  for (const Case& c : cases) {
    const TFrameDecode frame = DecodeFrame(c.bytes);
    EXPECT_EQ(frame.Status, c.status) << c.name;
  }
  const TFrameDecode frame = DecodeFrame(good + "junk");
  EXPECT_EQ(frame.Text, u"@01026:Ünit1.pas,10,5");
  // Counts header and payload and stops before the junk, so bytes behind a frame do not become
  // part of its text.
  EXPECT_EQ(frame.Consumed, good.size());
  // The limit applies to the payload without the header: one character more gives an empty string
  // instead of a frame, and exactly the limit gives four bytes more than the limit.
  EXPECT_EQ(EncodeFrame(String(kMaxEndpointFrame + 1, u'a')), "");
  EXPECT_EQ(EncodeFrame(String(kMaxEndpointFrame, u'a')).size(), kMaxEndpointFrame + 4);
}

// ---- the stub ------------------------------------------------------------------------------

class CommStubTest : public ::testing::Test {
 protected:
  // Declared before the loop, which is given its address: members are destroyed in reverse order,
  // so the clock outlives the loop.
  ManualClock clock_;
  TMainLoop loop_{&clock_};
};

TEST_F(CommStubTest, CallsRunInArrivalOrderEachFromItsOwnMessageAfterTheAnswers) {
  TQorStub stub(u"TEST_STUB");
  std::vector<std::string> log;
  stub.OnGotoFileLine = [&](const String& file, int line, int column) {
    log.push_back("goto " + ToUtf8(file) + " " + std::to_string(line) + " " + std::to_string(column));
  };
  stub.OnLocateEntity = [&](const String& locator, const String& type, const String& member) {
    log.push_back("locate " + ToUtf8(locator) + " " + ToUtf8(type) + " " + ToUtf8(member));
  };
  EXPECT_TRUE(stub.Accept(u"@01026:a.pas,10,5"));
  EXPECT_TRUE(stub.Accept(u"@01027:.pas,TFoo,Bar"));
  // Four digits make this no call, so it is refused at once and the queue stays at two.
  EXPECT_FALSE(stub.Accept(u"@1026:x"));
  EXPECT_TRUE(log.empty());  // nothing runs before the answers are out
  EXPECT_EQ(stub.QueuedCalls(), 2u);
  EXPECT_EQ(loop_.ProcessMessages(), 2);  // one message per call
  EXPECT_EQ(log, (std::vector<std::string>{"goto a.pas 10 5", "locate .pas TFoo Bar"}));
}

TEST_F(CommStubTest, AFullQueueRefusesAndAFailingCallIsLoggedNotShown) {
  TQorStub stub(u"TEST_STUB");
  std::vector<String> logged;
  stub.OnLog = [&](const String& line) { logged.push_back(line); };
  int ran = 0;
  stub.OnGotoFileLine = [&](const String& file, int, int) {
    ++ran;
    // Thrown by the first call in the queue, so the later ones show that a failure does not stop
    // those behind it.
    if (file == u"bad.pas") throw EQoToolsException(u"cannot open");
  };
  int shown = 0;
  // Would count an exception that escapes from a message into the loop. It stays at zero because
  // the stub hands the failure to OnLog.
  loop_.SetExceptionHandler([&](const std::exception&) { ++shown; });
  EXPECT_TRUE(stub.Accept(u"@01026:bad.pas,1,1"));
  // Starts at 1 because bad.pas already holds the first place, so the queue ends up exactly full.
  for (std::size_t i = 1; i < kMaxQueuedCalls; ++i) EXPECT_TRUE(stub.Accept(u"@01026:a.pas,1,1")) << i;
  EXPECT_FALSE(stub.Accept(u"@01026:a.pas,1,1"));  // the 17th
  loop_.ProcessMessages();
  EXPECT_EQ(ran, static_cast<int>(kMaxQueuedCalls));
  EXPECT_EQ(shown, 0);
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_NE(logged[0].find(u"cannot open"), String::npos);
  EXPECT_TRUE(stub.Accept(u"@01026:a.pas,1,1"));  // in service again
}

TEST_F(CommStubTest, TheAdmissionRuleRefusesAndRewritesBeforeQueueing) {
  TQorStub stub(u"TEST_STUB");
  // The rule gets the call by reference and may change it before it is queued, so the handler
  // below receives /abs/yes.pas. When it returns false, Accept does too and nothing is queued.
  stub.OnAdmit = [](TEndpointCall& call) {
    if (call.Arguments[0] == u"no.pas") return false;
    call.Arguments[0] = u"/abs/" + call.Arguments[0];
    return true;
  };
  String opened;
  stub.OnGotoFileLine = [&](const String& file, int, int) { opened = file; };
  EXPECT_FALSE(stub.Accept(u"@01026:no.pas,1,1"));
  EXPECT_EQ(stub.QueuedCalls(), 0u);
  EXPECT_TRUE(stub.Accept(u"@01026:yes.pas,1,1"));
  loop_.ProcessMessages();
  EXPECT_EQ(opened, u"/abs/yes.pas");
}

TEST_F(CommStubTest, TheInProcessClientReachesTheStubWithoutASocket) {
  // Keeps the proxy away from the socket of an IDE that the user may have running, which would
  // otherwise answer.
  EnvScope runtime("XDG_RUNTIME_DIR", "/nonexistent-runtime-dir");
  TQorProxy proxy;
  // The inner try checks the message and throws again, so that EXPECT_THROW can still check the
  // type.
  EXPECT_THROW(
      {
        try {
          (void)proxy.LocateEntity(u".pas", u"TFoo", u"");
        } catch (const EQoToolsException& e) {
          EXPECT_EQ(e.Message(), u"Cannot find remote: QOR_COMM_ENDPOINT");
          throw;
        }
      },
      EQoToolsException);
  EXPECT_FALSE(proxy.IsAvailable());
  // Creating the stub is enough to make the endpoint available: nothing else changes between the
  // two IsAvailable checks.
  TQorStub stub;  // QOR_COMM_ENDPOINT in this process
  std::vector<String> located;
  stub.OnLocateEntity = [&](const String& locator, const String& type, const String& member) {
    located = {locator, type, member};
  };
  EXPECT_TRUE(proxy.IsAvailable());
  // The 1 says that the call was accepted, not that it has run; the handler waits for
  // ProcessMessages.
  EXPECT_EQ(proxy.LocateEntity(u".pas", u"TFoo", u""), 1);  // answered at once, from the main thread
  EXPECT_TRUE(located.empty());
  loop_.ProcessMessages();
  EXPECT_EQ(located, (std::vector<String>{u".pas", u"TFoo", u""}));
  TDotNetProxy unnamed(u"");
  EXPECT_THROW((void)unnamed.SendCall(1026, u"a,1,1"), EQoToolsException);
  // An id of six digits fits no call text, so this throws instead of returning an answer, although
  // the stub is there.
  EXPECT_THROW((void)proxy.SendCall(100000, u"a,1,1"), EQoToolsException);
}

// ---- the file policy ------------------------------------------------------------------------

TEST(CommFilePolicyTest, OnlyRegularSourceFilesReachableByTheRulesAreOpened) {
  TCodeModelScope scope;
  TempDir dir;
  std::filesystem::create_directories(dir.File("proj/sub"));
  std::filesystem::create_directories(dir.File("outside"));
  WriteBytes(dir.File("proj/P.dpr"), "program P; begin end.\n");
  WriteBytes(dir.File("proj/U.pas"), "unit U; interface implementation end.\n");
  WriteBytes(dir.File("proj/sub/S.pas"), "unit S; interface implementation end.\n");
  WriteBytes(dir.File("proj/notes.txt"), "notes\n");
  WriteBytes(dir.File("outside/O.pas"), "unit O; interface implementation end.\n");
  // A FIFO, a folder and a device get names with a source extension here, so the extension alone
  // cannot let them pass. Opening a FIFO without a writer would block, and /dev/zero never ends.
  ASSERT_EQ(::mkfifo(dir.File("proj/F.pas").c_str(), 0600), 0);
  std::filesystem::create_directories(dir.File("proj/D.pas"));
  std::filesystem::create_symlink(dir.File("outside/O.pas"), dir.File("proj/Link.pas"));
  std::filesystem::create_symlink(dir.File("proj/F.pas"), dir.File("proj/FifoLink.pas"));
  std::filesystem::create_symlink("/dev/zero", dir.File("proj/Zero.pas"));
  const String project = dir.FileU("proj/P.dpr");
  // Results come back with links resolved, and the temporary folder's own path may contain one, so
  // the expected paths start from the resolved root.
  const String canonicalRoot = FromUtf8(std::filesystem::canonical(dir.Path()).string());
  struct Case {
    std::u16string name;
    bool withProject;
    std::u16string expected;  // below the canonical root; empty: refused
  };
  // A relative name counts from the folder of the project file and may lead out of it: both
  // ../outside/O.pas and Link.pas end at outside/O.pas and are accepted. The file finally reached
  // decides, so a link to the FIFO is refused like the FIFO.
  const std::vector<Case> cases = {
      {u"U.pas", true, u"/proj/U.pas"},
      {u"sub/S.pas", true, u"/proj/sub/S.pas"},
      {u"sub/../U.pas", true, u"/proj/U.pas"},
      {u"../outside/O.pas", true, u"/outside/O.pas"},
      {u"Link.pas", true, u"/outside/O.pas"},
      {u"U.pas", false, u""},       // relative without a project
      {u"Missing.pas", true, u""},  // no such file
      {u"notes.txt", true, u""},    // no source module
      {u"F.pas", true, u""},        // a FIFO
      {u"FifoLink.pas", true, u""},
      {u"Zero.pas", true, u""},  // a device
      {u"D.pas", true, u""},     // a folder
      {u"", true, u""},
  };
  for (const Case& c : cases) {
    // New for each row, so a reason left by an earlier refusal cannot satisfy the check below.
    String why;
    const auto resolved = ResolveEndpointFile(c.name, c.withProject ? project : String(), &why);
    if (c.expected.empty()) {
      EXPECT_FALSE(resolved) << ToUtf8(c.name) << " gave " << ToUtf8(resolved.value_or(u""));
      EXPECT_FALSE(why.empty()) << ToUtf8(c.name);
    } else {
      // A refusal puts its reason in the place of the path, so the failure message tells why.
      EXPECT_EQ(resolved.value_or(u"refused: " + why), canonicalRoot + c.expected) << ToUtf8(c.name);
    }
  }
  // An absolute name needs no project; /dev/null is no regular file.
  EXPECT_EQ(ResolveEndpointFile(dir.FileU("proj/U.pas"), String()),
            std::optional<String>(canonicalRoot + u"/proj/U.pas"));
  EXPECT_FALSE(ResolveEndpointFile(u"/dev/null", String()));
}

// ---- the socket ----------------------------------------------------------------------------

// A short folder for socket paths (a socket address holds 107 bytes).
class ShortDir {
 public:
  ShortDir() {
    // mkdtemp writes the chosen name over the X characters, so this must be a writable array. If
    // it fails the path stays empty.
    char name[] = "/tmp/qep-XXXXXX";
    path_ = ::mkdtemp(name) ? name : "";
  }
  ~ShortDir() {
    std::error_code ec;
    // With ec a failed removal is reported there instead of being thrown out of the destructor.
    std::filesystem::remove_all(path_, ec);
  }
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

// Sends raw bytes and reads the answer byte: '1', '0', or 'x' when the
// endpoint closed without one; '-' when nothing listens.
char SendRaw(const std::string& path, const std::string& bytes, bool shutWrite = false) {
  // Zeroed first, so the path ends in a zero byte although none is copied. The caller must pass a
  // path that fits sun_path, as its length is not checked here; SocketPath gives 28 characters.
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.data(), path.size());
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return '-';
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    return '-';
  }
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    // The endpoint may close before it has read everything, as with an oversized frame.
    // MSG_NOSIGNAL makes that an error return; otherwise SIGPIPE would end the test program.
    const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    // A failed send does not settle the result: the answer may already be waiting, so the read
    // below still takes place.
    if (n <= 0) break;
    sent += static_cast<std::size_t>(n);
  }
  // Ends the sending side alone. The endpoint sees that no more bytes will come, and the answer
  // can still be read.
  if (shutWrite) ::shutdown(fd, SHUT_WR);
  char answer = 'x';
  // recv gives 0 for a closed connection and -1 for an error, and both count as no answer.
  if (::recv(fd, &answer, 1, 0) != 1) answer = 'x';
  ::close(fd);
  return answer;
}

// Runs f on another thread while the main loop is pumped, as the IDE's
// loop runs while a client waits.
template <typename F>
auto WhilePumping(TMainLoop& loop, F f) {
  using R = decltype(f());
  R result{};
  std::atomic<bool> done{false};
  std::thread client([&] {
    // Stored before the flag is set and read after the join, so the two threads never use the
    // result at the same time.
    result = f();
    done = true;
  });
  // Limits the pumping, not the whole wait: join below waits for f however long it takes, so f
  // must end by itself.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!done && std::chrono::steady_clock::now() < until) {
    loop.ProcessMessages();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  client.join();
  // The answer goes out before the call runs, so the last call's message may still be queued when
  // the client is done. This runs it before the caller looks at its effects.
  loop.ProcessMessages();
  return result;
}

class CommSocketTest : public ::testing::Test {
 protected:
  // Records the calls that really ran as file and line, so a test can tell them from calls that
  // were merely answered.
  CommSocketTest() {
    stub_.OnGotoFileLine = [this](const String& file, int line, int) {
      ran_.push_back(ToUtf8(file) + ":" + std::to_string(line));
    };
  }
  std::string SocketPath() const { return dir_.Path() + "/run/QOR_TEST"; }
  // A server handing texts to the stub, as the endpoint does.
  std::unique_ptr<TLocalEndpointServer> Server() {
    // The handler uses the fixture's stub, so a server must not outlive the fixture. Two servers
    // made here share the path and the stub, which the test of a second instance needs.
    return std::make_unique<TLocalEndpointServer>(FromUtf8(SocketPath()), [this](const String& text) {
      return stub_.AcceptFromThread(text, kEndpointRequestDeadlineMs);
    });
  }
  char Send(const std::string& bytes, bool shutWrite = false) {
    return WhilePumping(loop_, [&] { return SendRaw(SocketPath(), bytes, shutWrite); });
  }
  std::string Frame(const std::u16string& text) { return EncodeFrame(text); }

  ManualClock clock_;
  TMainLoop loop_{&clock_};
  ShortDir dir_;
  TQorStub stub_{u"QOR_TEST"};
  std::vector<std::string> ran_;
};

TEST_F(CommSocketTest, TheFolderIsPrivateTheSocketIsTheUsersAndBadFramesAreAnsweredZero) {
  ASSERT_FALSE(dir_.Path().empty());
  auto server = Server();
  // The row that leaves a truncated frame open sends neither the rest nor an end, so its 0 comes
  // when this deadline passes. A short one keeps the test quick.
  server->SetRequestDeadlineMs(300);
  String why;
  ASSERT_TRUE(server->Start(why)) << ToUtf8(why);
  struct stat st;
  // lstat does not follow links, so a link in the folder's place would fail the check.
  ASSERT_EQ(::lstat((dir_.Path() + "/run").c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  // The mask also covers the setuid, setgid and sticky bits, so an extra one of these fails the
  // comparison.
  EXPECT_EQ(st.st_mode & 07777, 0700u);
  ASSERT_EQ(::lstat(SocketPath().c_str(), &st), 0);
  EXPECT_TRUE(S_ISSOCK(st.st_mode));
  EXPECT_EQ(st.st_mode & 07777, 0600u);

  struct Case {
    const char* name;
    std::string bytes;
    bool shutWrite;
    char answer;
  };
  // The rows meet the same server one after another, so the last one shows that it still serves
  // after the refusals. Twelve bytes of a frame are the header and the eight payload bytes
  // "@01026:a".
  const std::vector<Case> cases = {
      {"a call", Frame(u"@01026:a.pas,7,1"), false, '1'},
      {"a frame over the limit", Header(kMaxEndpointFrame + 1) + std::string(100, 'a'), false, '0'},
      {"a truncated frame", Frame(u"@01026:a.pas,8,1").substr(0, 12), true, '0'},
      {"a truncated frame left open", Frame(u"@01026:a.pas,8,1").substr(0, 12), false, '0'},
      {"a header cut short", std::string("\0\0", 2), true, '0'},
      {"invalid UTF-8", Header(4) + "@\xFF\xFE:", false, '0'},
      {"no call", Frame(u"set the title"), false, '0'},
      {"an unknown call", Frame(u"@00001:a,1,1"), false, '0'},
      {"a call again", Frame(u"@01026:b.pas,9,1"), false, '1'},
  };
  for (const Case& c : cases) EXPECT_EQ(Send(c.bytes, c.shutWrite), c.answer) << c.name;
  EXPECT_EQ(ran_, (std::vector<std::string>{"a.pas:7", "b.pas:9"}));
  EXPECT_EQ(server->Accepted(), 2);
  // Two of the nine rows are accepted, which leaves seven refusals.
  EXPECT_EQ(server->Refused(), static_cast<int>(cases.size()) - 2);

  // The same user's client through the proxy's transport.
  EXPECT_EQ(WhilePumping(loop_, [&] { return SendEndpointFrame(FromUtf8(SocketPath()), Frame(u"@01026:c.pas,3,1")); }),
            1);
  EXPECT_EQ(ran_.back(), "c.pas:3");

  // A second instance leaves the live socket alone.
  auto second = Server();
  EXPECT_FALSE(second->Start(why));
  EXPECT_EQ(ToUtf8(why), "another instance serves the endpoint");
  // Stopping removes the socket file too, so a later client fails to connect and reports '-', not
  // the 'x' of a closed connection.
  server->Stop();
  EXPECT_NE(::lstat(SocketPath().c_str(), &st), 0);  // removed
  EXPECT_EQ(SendRaw(SocketPath(), Frame(u"@01026:a.pas,1,1")), '-');
}

TEST_F(CommSocketTest, APeerOfAnotherUserIsClosedUnreadAndTheEndpointGoesOnServing) {
  auto server = Server();
  // Atomic because the lookup may be called on a thread other than the test's.
  std::atomic<int> calls{0};
  // The count before the increment decides: connections 0 and 2 claim a foreign user and
  // connection 1 gets its real one, which gives the answers x, 1, x below.
  server->SetPeerUidLookup([&calls](int fd) -> std::optional<uid_t> {
    // Every other connection claims another user.
    if (calls++ % 2 == 0) return ::geteuid() + 1;
    return KernelPeerUid(fd);
  });
  String why;
  ASSERT_TRUE(server->Start(why)) << ToUtf8(why);
  EXPECT_EQ(Send(Frame(u"@01026:a.pas,1,1")), 'x');  // closed without an answer
  EXPECT_EQ(Send(Frame(u"@01026:b.pas,2,1")), '1');
  EXPECT_EQ(Send(Frame(u"@01026:c.pas,3,1")), 'x');
  EXPECT_EQ(ran_, (std::vector<std::string>{"b.pas:2"}));
  EXPECT_EQ(server->ForeignPeers(), 2);
}

TEST_F(CommSocketTest, AProcessOfAnotherUserIdIsRefused) {
  if (::geteuid() != 0) QOR_SKIP_MISSING() << "changing the user id of a child needs root";
  auto server = Server();
  String why;
  ASSERT_TRUE(server->Start(why)) << ToUtf8(why);
  const uid_t nobody = 65534;
  // child: 1 answer '1', 2 answer '0', 3 closed unanswered, 4 cannot connect, 9 setuid failed.
  const auto runChild = [&](bool openThePermissions) {
    if (openThePermissions) {
      // What the folder and file modes keep out is checked by the peer's
      // credentials as well: open them for this connection only.
      ::chmod((dir_.Path() + "/run").c_str(), 0777);
      ::chmod(SocketPath().c_str(), 0777);
      ::chmod(dir_.Path().c_str(), 0777);
    }
    // Both texts are made before the fork, so the child has little left to do but change its user,
    // connect and exit.
    const std::string frame = Frame(u"@01026:evil.pas,1,1");
    const std::string path = SocketPath();
    const int status = WhilePumping(loop_, [&] {
      // Forked on the client thread, because waitpid blocks there while the main thread has to go
      // on pumping the loop.
      const pid_t pid = ::fork();
      if (pid == 0) {
        // The group comes first: once the user id has changed, the process may no longer change
        // its group.
        if (::setgid(nobody) != 0 || ::setuid(nobody) != 0) ::_exit(9);
        // The child then leaves through _exit, which runs neither destructors nor exit handlers.
        // Returning would carry on the parent's test in a second process and remove its folders.
        const char answer = SendRaw(path, frame);
        ::_exit(answer == '1' ? 1 : answer == '0' ? 2 : answer == 'x' ? 3 : 4);
      }
      int wstatus = 0;
      ::waitpid(pid, &wstatus, 0);
      // -1 stands for a child ended by a signal and cannot be mistaken for an exit code.
      return WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
    });
    ::chmod((dir_.Path() + "/run").c_str(), 0700);
    ::chmod(SocketPath().c_str(), 0600);
    ::chmod(dir_.Path().c_str(), 0700);
    return status;
  };
  // With the folder at 0700 the child cannot even connect, so the server never sees it. That is
  // why ForeignPeers counts one below and not two.
  EXPECT_EQ(runChild(false), 4);  // the private folder keeps it out
  EXPECT_EQ(runChild(true), 3);   // the credentials do
  EXPECT_EQ(server->ForeignPeers(), 1);
  EXPECT_TRUE(ran_.empty());
  EXPECT_EQ(Send(Frame(u"@01026:ok.pas,4,1")), '1');  // still serving
  EXPECT_EQ(ran_, (std::vector<std::string>{"ok.pas:4"}));
}

TEST(CommSocketPlaceTest, TheFolderMustBeTheUsersAndPrivateAndThePathMustFit) {
  ShortDir dir;
  String why;
  // Creates both missing levels. The folder a/b serves further down as the link's target and as
  // the place of the plain file.
  ASSERT_TRUE(PrepareEndpointFolder(FromUtf8(dir.Path() + "/a/b"), why)) << ToUtf8(why);
  ASSERT_EQ(::mkdir((dir.Path() + "/open").c_str(), 0755), 0);
  EXPECT_FALSE(PrepareEndpointFolder(FromUtf8(dir.Path() + "/open"), why));
  EXPECT_EQ(ToUtf8(why), "the endpoint folder is open to other users");
  ::symlink((dir.Path() + "/a/b").c_str(), (dir.Path() + "/link").c_str());
  // The link leads to a folder that has just been accepted, so it is the link itself that is
  // refused.
  EXPECT_FALSE(PrepareEndpointFolder(FromUtf8(dir.Path() + "/link"), why));
  EXPECT_EQ(ToUtf8(why), "the endpoint folder is no folder");
  // No handler is needed, as Start has to fail before a connection can arrive.
  TLocalEndpointServer tooLong(FromUtf8(dir.Path() + "/" + std::string(120, 'x') + "/s"), nullptr);
  EXPECT_FALSE(tooLong.Start(why));
  EXPECT_EQ(ToUtf8(why), "the endpoint path is too long for a socket");
  WriteBytes(dir.Path() + "/a/b/plain", "not a socket");
  // The path is short and its folder was accepted above, so what stands in the way here is the
  // plain file.
  TLocalEndpointServer squatted(FromUtf8(dir.Path() + "/a/b/plain"), nullptr);
  EXPECT_FALSE(squatted.Start(why));
  EXPECT_EQ(ReadBytes(dir.Path() + "/a/b/plain"), "not a socket");  // left alone
  {
    EnvScope runtime("XDG_RUNTIME_DIR", "/run/user/1000");
    EXPECT_EQ(EndpointSocketPath(u"QOR_COMM_ENDPOINT"), u"/run/user/1000/qor/QOR_COMM_ENDPOINT");
  }
  {
    // Without a runtime folder the path falls back to the data folder, with a run level of its own
    // below qor.
    EnvScope runtime("XDG_RUNTIME_DIR", nullptr);
    EnvScope data("XDG_DATA_HOME", "/home/u/.local/share");
    EXPECT_EQ(EndpointSocketPath(u"QOR_COMM_ENDPOINT"), u"/home/u/.local/share/qor/run/QOR_COMM_ENDPOINT");
  }
}

// ---- in the IDE ----------------------------------------------------------------------------

class CommEndPointInIdeTest : public IdeHostFixture {
 protected:
  CommEndPointInIdeTest() {
    InitializeTimers();
    cache_ = std::make_unique<TBufferCache>();
    cache_->Watch();
    SetTopModuleTracker(std::make_unique<TDelphiTopModuleTracker>());
  }
  ~CommEndPointInIdeTest() override {
    // Taken down roughly in the reverse order of the constructor: the tracker goes before the
    // cache, and the timers go last.
    FreeTopModuleTracker();
    cache_.reset();
    FreeRavonOptions();
    FinalizeTimers();
  }
  // Runs a one-line script on the same host and returns what it printed, with the row first,
  // counted from 1. If the script fails its message is returned instead, so the caller's
  // comparison fails and shows it.
  std::string Caret() {
    output_.clear();
    host::TScriptRunner runner(FromUtf8("print caret\n"), dir_.PathU());
    const auto failure = runner.Run(*host_, clock_, output_, &*shell_);
    return failure ? ToUtf8(*failure) : output_;
  }
  // An empty result means success, which is why the callers use ASSERT_FALSE.
  std::optional<String> RunScriptSwitch(const std::string& name) {
    host::TScriptRunner runner(FromUtf8("switch " + name + "\nelapse 300\n"), dir_.PathU());
    return runner.Run(*host_, clock_, output_, &*shell_);
  }
  String FrontFile() {
    TTopModuleTracker* tracker = TopModuleTracker();
    return tracker ? tracker->GetModuleLink().GetFileName() : String();
  }

  TCodeModelScope scope_;
  std::unique_ptr<TBufferCache> cache_;
  std::string output_;
  ShortDir socketDir_;
};

TEST_F(CommEndPointInIdeTest, ASameUserClientOpensARealUnitAtALineAndBadCallsAreAnsweredZero) {
  const std::string fpc = FpcSourceDir();
  if (fpc.empty()) QOR_SKIP_MISSING() << "the Free Pascal sources (fpc-source-3.2.2) are not installed";
  const std::string unit = fpc + "/packages/numlib/src/spl.pas";
  ASSERT_TRUE(std::filesystem::is_regular_file(unit)) << unit;
  // The unit lies outside the test's own folder, so the host is given leave to read there before
  // the call arrives.
  ASSERT_TRUE(host_->AllowReading(FromUtf8(fpc)));
  Open("Start.pas", "unit Start;\ninterface\nimplementation\nend.\n");
  // Brings another file to the front, so that finding spl.pas there later is the call's doing.
  ASSERT_FALSE(RunScriptSwitch("Start.pas"));
  TQorCommEndPoint endPoint;
  String why;
  const String path = FromUtf8(socketDir_.Path() + "/run/QOR_COMM_ENDPOINT");
  ASSERT_TRUE(endPoint.Listen(why, path)) << ToUtf8(why);
  const auto send = [&](const std::u16string& text) {
    return WhilePumping(loop_, [&] { return SendEndpointFrame(path, EncodeFrame(text)); });
  };
  const String fifo = FromUtf8(socketDir_.Path() + "/pipe.pas");
  ASSERT_EQ(::mkfifo(ToUtf8(fifo).c_str(), 0600), 0);
  // Lines in a call count from 0 and the printed caret from 1, so 40 arrives as row 41. The blank
  // in the compared "41 " keeps a row such as 410 from matching.
  EXPECT_EQ(send(u"@01026:" + FromUtf8(unit) + u",40,2"), 1);
  EXPECT_EQ(FrontFile(), FromUtf8(std::filesystem::canonical(unit).string()));
  EXPECT_EQ(Caret().substr(0, 3), "41 ") << output_;
  // Refused at once, each with 0, and nothing moves.
  EXPECT_EQ(send(u"@01026:" + fifo + u",1,1"), 0);
  EXPECT_EQ(send(u"@01026:/dev/zero,1,1"), 0);
  EXPECT_EQ(send(u"@01026:spl.pas,1,1"), 0);  // relative, and no project
  // Just the header is sent: the announced length is enough for the refusal, and there is no
  // payload to wait for.
  EXPECT_EQ(WhilePumping(loop_, [&] { return SendEndpointFrame(path, Header(kMaxEndpointFrame + 1)); }), 0);
  EXPECT_EQ(Caret().substr(0, 3), "41 ") << output_;
  // Still serving.
  EXPECT_EQ(send(u"@01026:" + FromUtf8(unit) + u",60,0"), 1);
  EXPECT_EQ(Caret().substr(0, 3), "61 ") << output_;
  // A line far past the end leaves the caret inside the buffer, and nothing
  // reaches a dialog.
  int shown = 0;
  loop_.SetExceptionHandler([&](const std::exception&) { ++shown; });
  // 999999999 still fits a 32-bit int, so the call is accepted and the position has to be limited
  // when it runs.
  EXPECT_EQ(send(u"@01026:" + FromUtf8(unit) + u",999999999,999999999"), 1);
  EXPECT_EQ(shown, 0);
  const std::string caret = Caret();
  const std::string text = ReadBytes(unit);
  const long rows = std::count(text.begin(), text.end(), '\n');
  // stol reads the row and stops at the blank. One more than the number of newlines allows for a
  // last row behind the final newline.
  EXPECT_LE(std::stol(caret), rows + 1) << caret;  // a row of the buffer
  EXPECT_EQ(endPoint.Server()->Accepted(), 3);
}

TEST_F(CommEndPointInIdeTest, TheAddinsEndpointServesTheUsersSocketUntilItStops) {
  Open("Start.pas", "unit Start;\ninterface\nimplementation\nend.\n");
  // Written to disk without being opened, so the call itself has to open it.
  const String unit = Write("Target.pas", "unit Target;\ninterface\n\n\n\nimplementation\nend.\n");
  ASSERT_FALSE(RunScriptSwitch("Start.pas"));
  // Set before the path is computed and the endpoint started, because both take the socket's place
  // from this variable.
  EnvScope runtime("XDG_RUNTIME_DIR", socketDir_.Path());
  const String path = EndpointSocketPath(kQorEndpointName);
  ASSERT_EQ(path, FromUtf8(socketDir_.Path() + "/qor/QOR_COMM_ENDPOINT"));
  // Drops whatever the steps so far have reported, so the two checks for empty records concern the
  // endpoint alone.
  host_->Messages().ClearAll();
  StartCommEndPoint();
  ASSERT_NE(CommEndPoint(), nullptr);
  ASSERT_NE(CommEndPoint()->Server(), nullptr);
  EXPECT_TRUE(host_->Messages().Records().empty());
  const std::string frame = EncodeFrame(u"@01026:" + unit + u",4,0");
  EXPECT_EQ(WhilePumping(loop_, [&] { return SendEndpointFrame(path, frame); }), 1);
  EXPECT_EQ(ExtractFileName(FrontFile()), u"Target.pas");
  EXPECT_EQ(Caret().substr(0, 2), "5 ") << output_;
  // A second instance leaves the served endpoint alone, without a word.
  {
    TQorCommEndPoint second;
    String why;
    EXPECT_FALSE(second.Listen(why, path));
    // The fixed text lets a caller tell this ordinary case from a real failure to listen.
    EXPECT_EQ(why, kEndpointServedElsewhere);
  }
  StopCommEndPoint();
  EXPECT_EQ(CommEndPoint(), nullptr);
  // -1 means that no connection was made, unlike the 0 of a refusal. No pumping is needed, as
  // nobody has to answer.
  EXPECT_EQ(SendEndpointFrame(path, frame), -1);  // nothing listens
  EXPECT_TRUE(host_->Messages().Records().empty());
}

TEST_F(CommEndPointInIdeTest, LocatingATypeOrMemberGoesToTheClassOrTheImplementation) {
  Open("Shapes.pas",
       "unit Shapes;\n"            // 0
       "interface\n"               // 1
       "type\n"                    // 2
       "  TShape = class\n"        // 3
       "    procedure Draw;\n"     // 4
       "  end;\n"                  // 5
       "implementation\n"          // 6
       "procedure TShape.Draw;\n"  // 7
       "begin\n"
       "end;\n"
       "end.\n");
  Open("Other.pas", "unit Other;\ninterface\nimplementation\nend.\n");
  // Locating a type needs its declaration, so the module is parsed here and not left for later.
  cache_->ParseNow(*cache_->FindOrAddModule(host_->Files().Resolve(u"Shapes.pas")));
  TQorCommEndPoint endPoint;
  struct Case {
    std::u16string call;
    const char* caret;  // "ROW " in the printed caret
  };
  // The comments in the source count from 0 and the caret from 1: the class at 3 gives 4, and the
  // implementation at 7 gives 8. A member that the type lacks leads to the type itself.
  const std::vector<Case> cases = {
      {u"@01027:.pas,TShape,", "4 "},
      {u"@01027:.pas,TShape,Draw", "8 "},     // the implementation
      {u"@01027:.pas,TShape,Missing", "4 "},  // the type
  };
  for (const Case& c : cases) {
    // Each row starts from the other unit, so arriving in Shapes.pas is the effect of its own
    // call.
    ASSERT_FALSE(RunScriptSwitch("Other.pas"));
    // Handed straight to the stub, without a socket. Accept just queues the call, and
    // ProcessMessages runs it.
    EXPECT_TRUE(endPoint.Stub().Accept(c.call)) << ToUtf8(c.call);
    loop_.ProcessMessages();
    EXPECT_EQ(ExtractFileName(FrontFile()), u"Shapes.pas") << ToUtf8(c.call);
    EXPECT_EQ(Caret().substr(0, std::string(c.caret).size()), c.caret) << ToUtf8(c.call) << ": " << output_;
  }
  // A type no module declares: refused at run time, nothing moves.
  ASSERT_FALSE(RunScriptSwitch("Other.pas"));
  // True although the type does not exist: Accept judges the form of the call, and the lookup
  // happens when it runs.
  EXPECT_TRUE(endPoint.Stub().Accept(u"@01027:.pas,TNowhere,"));
  loop_.ProcessMessages();
  EXPECT_EQ(ExtractFileName(FrontFile()), u"Other.pas");
}

}  // namespace
}  // namespace qor::test
