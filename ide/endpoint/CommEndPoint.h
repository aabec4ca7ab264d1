// The add-in's endpoint: other programs of the same user, and the add-in's
// own windows, ask the IDE to open a file at a line and column (call 1026)
// or to show a type or member of a source module (call 1027).
//
//   TQorCommEndPoint   owns a TQorStub and, once Listen succeeded, the
//                      socket server (CommSocket.h); handles both calls
//
// The file policy (ResolveEndpointFile) holds for both calls, whatever the
// caller sends, and is applied when the call is admitted, so a refused file
// is answered 0 (the file is checked again when the call runs): an absolute name stays; a relative name is taken
// against the folder of the active project's source and is refused without an active project (the process's current
// folder is no place a caller may choose); the name is canonicalised (symbolic links and ".." resolved), must name a
// regular file (no folder, FIFO or device: opening those would block the main thread or never end) and must have an
// extension of a registered module explorer ("pas", "dpr", "dpk", "inc", "cs", ...). A refused file ends the call
// without a dialog, as does any failure below.
//
// GotoFileLine: the file opened through the top-module link's editor
// interface (which brings it forward; the tracker follows at once), then
// GotoPosAndTop(max(line - 3, 0), line, column) with the centring flag set
// and restored afterwards. Line and column are the editor interface's.
//
// LocateEntity: ".pas" / ".cs" (ignoring case) ask the module cache for the
// module declaring the type (class-like kinds); any other locator is the
// file. After the file policy and the open: the link must bring its module
// up to date, the module must have the type; a member of that lookup name
// is taken when there is one, and a routine's implementation when it has
// one; the caret goes to its start line (with its prolog), line and column.
//
// One endpoint exists while the add-in runs (StartCommEndPoint /
// StopCommEndPoint). Main thread only.
#pragma once

#include <memory>
#include <optional>

#include "ide/endpoint/CommSocket.h"
#include "ide/endpoint/CommStub.h"
#include "platform/rtl/text/String.h"

namespace qor {

class TEditorInterface;
class TQorModuleLink;

// See the header comment; projectSource is the active project's source
// file ('' without a project). Nothing when refused; why then says why.
std::optional<String> ResolveEndpointFile(const String& name, const String& projectSource, String* why = nullptr);

class TQorCommEndPoint {
 public:
  TQorCommEndPoint();
  ~TQorCommEndPoint();
  TQorCommEndPoint(const TQorCommEndPoint&) = delete;
  TQorCommEndPoint& operator=(const TQorCommEndPoint&) = delete;

  TQorStub& Stub() { return stub_; }
  // Opens the user's socket at path (EndpointSocketPath of the name when
  // empty); false and why when it cannot be opened safely.
  [[nodiscard]] bool Listen(String& why, const String& path = String());
  TLocalEndpointServer* Server() const { return server_.get(); }

  // The calls' handling (see the header comment).
  void GotoFileLine(const String& fileName, int line, int column);
  void LocateEntity(const String& locator, const String& typeName, const String& memberName);

  // Where the handling reaches the IDE; unset: the top-module tracker's
  // link and the active project's source.
  std::function<TQorModuleLink*()> OnGetLink;
  std::function<String()> OnGetProjectSource;

 private:
  // The file policy over the call's file argument (1026, and 1027 with a
  // file as locator), which becomes the canonical name.
  bool Admit(TEndpointCall& call);
  TQorModuleLink* Link() const;
  String ProjectSource() const;
  // The file in the link's editor; false when it cannot be opened.
  bool OpenFile(TQorModuleLink& link, const String& fileName);

  TQorStub stub_;
  std::unique_ptr<TLocalEndpointServer> server_;
};

// The process's endpoint; nullptr when not started.
TQorCommEndPoint* CommEndPoint();
// Creates it and opens its socket; a socket that cannot be opened is
// reported to the message view, the in-process calls still work.
void StartCommEndPoint();
void StopCommEndPoint();

}  // namespace qor
