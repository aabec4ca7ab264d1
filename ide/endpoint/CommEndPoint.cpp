/*
 * Lets calls from a socket or from inside the process move the IDE's editor to a file position or
 * to a declaration. A call arrives at the stub, which asks Admit to check and rewrite its file
 * argument and then invokes GotoFileLine or LocateEntity. Both resolve the file again, open it
 * through the module link and place the caret, returning silently when a step fails. The socket
 * server reaches the stub through a bare pointer, so the stub has to outlive it.
 */
#include "ide/endpoint/CommEndPoint.h"

#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <cstdlib>

#include "codemodel/cache/ModuleCache.h"
#include "codemodel/model/items/ModuleItem.h"
#include "codemodel/parse/ModuleExplorer.h"
#include "editing/views/EditorInterfaces.h"
#include "foundation/core/QoStrUtils.h"
#include "ide/bridge/IdeMessageServer.h"
#include "ide/bridge/ToolsAPIUtils.h"
#include "ide/trackers/ModuleLink.h"
#include "ide/trackers/TopModuleTracker.h"
#include "platform/rtl/system/SysUtils.h"

namespace qor {

namespace {

std::unique_ptr<TQorCommEndPoint>& TheEndPoint() {
  static std::unique_ptr<TQorCommEndPoint> endPoint;
  return endPoint;
}

std::optional<String> Refuse(String* why, const Char* reason) {
  if (why) *why = reason;
  return std::nullopt;
}

}  // namespace

// Checks run from cheap to costly, and the first failure ends them. With the project source
// "/work/app/main.dpr", the name "lib/a.pas" becomes "/work/app/lib/a.pas" before the file system
// is asked.
std::optional<String> ResolveEndpointFile(const String& name, const String& projectSource, String* why) {
  if (name.empty()) return Refuse(why, u"no file name");
  String path = name;
  if (!IsAbsolutePath(path)) {
    if (projectSource.empty() || !IsAbsolutePath(projectSource))
      return Refuse(why, u"a relative file name needs an active project");
    path = MakeAbsolutePath(ExtractFileDir(projectSource), path);
  }
  const std::string bytes = ToFileNameBytes(path);
  // realpath reads a C string and would stop at a NUL, so a different, shorter name than the one
  // received would be checked.
  if (bytes.find('\0') != std::string::npos) return Refuse(why, u"the file name holds a NUL");
  char resolved[PATH_MAX];
  if (!::realpath(bytes.c_str(), resolved)) return Refuse(why, u"the file does not exist");
  struct stat st;
  if (::stat(resolved, &st) != 0 || !S_ISREG(st.st_mode)) return Refuse(why, u"the file is no regular file");
  const String canonical = FromFileNameBytes(resolved);
  TModuleExplorerRegistry* registry = ModuleExplorerRegistry();
  // The extension is judged on the canonical name, so a link called "a.pas" that points to
  // "notes.txt" counts as "notes.txt".
  if (!registry || !registry->IsSupportedFile(canonical)) return Refuse(why, u"the file is no source module");
  return canonical;
}

TQorCommEndPoint::TQorCommEndPoint() {
  // The handlers capture this, so the object must stay at its address; the deleted copy operations
  // keep it there.
  stub_.OnGotoFileLine = [this](const String& file, int line, int column) { GotoFileLine(file, line, column); };
  stub_.OnLocateEntity = [this](const String& locator, const String& type, const String& member) {
    LocateEntity(locator, type, member);
  };
  stub_.OnAdmit = [this](TEndpointCall& call) { return Admit(call); };
  stub_.OnLog = [](const String& line) { ReportToMessageView(line); };
}

TQorCommEndPoint::~TQorCommEndPoint() {
  // Waiting calls are released before the server is stopped, because a handler may still be
  // sitting in AcceptFromThread until its deadline.
  stub_.CancelWaiting();
  if (server_) server_->Stop();
}

bool TQorCommEndPoint::Admit(TEndpointCall& call) {
  // A reference, so the canonical name assigned below replaces the argument inside the call.
  // ParseCallText accepts only calls with exactly three arguments, which makes index 0 valid for
  // them.
  String& file = call.Arguments[0];
  // A bare language extension names no file yet, so it passes here, and LocateEntity checks the
  // file that the cache finds. For a goto call ".pas" is an ordinary file name and goes through
  // the policy.
  if (call.Id == kLocateEntityCall && (AnsiSameText(file, u".pas") || AnsiSameText(file, u".cs"))) return true;
  const std::optional<String> resolved = ResolveEndpointFile(file, ProjectSource());
  if (!resolved) return false;
  file = *resolved;
  return true;
}

bool TQorCommEndPoint::Listen(String& why, const String& path) {
  // A running server is kept and path is then ignored, so a repeated call does no harm.
  if (server_ && server_->Running()) return true;
  TQorStub* stub = &stub_;
  auto server = std::make_unique<TLocalEndpointServer>(
      path.empty() ? EndpointSocketPath(stub_.Name()) : path,
      [stub](const String& text) { return stub->AcceptFromThread(text, kEndpointRequestDeadlineMs); });
  // server_ is replaced only after a successful start; on failure the new server is dropped and
  // why tells the reason.
  if (!server->Start(why)) return false;
  server_ = std::move(server);
  return true;
}

TQorModuleLink* TQorCommEndPoint::Link() const {
  if (OnGetLink) return OnGetLink();
  TTopModuleTracker* tracker = TopModuleTracker();
  return tracker ? &tracker->GetModuleLink() : nullptr;
}

String TQorCommEndPoint::ProjectSource() const {
  if (OnGetProjectSource) return OnGetProjectSource();
  return ToolsAPIUtils().GetActiveProjectSource();
}

bool TQorCommEndPoint::OpenFile(TQorModuleLink& link, const String& fileName) {
  TEditorInterface* editor = link.EditorInterface();
  if (!editor) return false;
  // The file already in front is not opened again.
  if (AnsiSameText(link.GetFileName(), fileName)) return true;
  return editor->OpenFile(fileName);
}

void TQorCommEndPoint::GotoFileLine(const String& fileName, int line, int column) {
  const std::optional<String> file = ResolveEndpointFile(fileName, ProjectSource());
  TQorModuleLink* link = Link();
  if (!file || !link || !OpenFile(*link, *file)) return;
  if (TEditorInterface* editor = link->EditorInterface()) editor->GotoPosCentered(std::max(line - 3, 0), line, column);
}

void TQorCommEndPoint::LocateEntity(const String& locator, const String& typeName, const String& memberName) {
  String file = locator;
  TSourceLanguageKind language = TSourceLanguageKind::lanUndefined;
  if (AnsiSameText(locator, u".pas")) language = TSourceLanguageKind::lanPascal;
  if (AnsiSameText(locator, u".cs")) language = TSourceLanguageKind::lanCSharp;
  if (language != TSourceLanguageKind::lanUndefined) {
    TModuleCache* cache = CurrentModuleCache();
    // The search hands back the declaring module's file in file, which then takes the same path as
    // a file given directly.
    if (!cache || !cache->FindDeclaringModule(language, typeName, false, file, kClassLikeKinds)) return;
  }
  const std::optional<String> resolved = ResolveEndpointFile(file, ProjectSource());
  TQorModuleLink* link = Link();
  if (!resolved || !link || !OpenFile(*link, *resolved)) return;
  // The link must really have moved to the opened file; otherwise the type would be looked up in
  // the module that was in front before.
  if (!AnsiSameText(link->GetFileName(), *resolved) || !link->UpdateModule()) return;
  TModuleItem* module = link->GetModuleItem();
  TCodeItem* item = module ? module->FindType(typeName, kClassLikeKinds) : nullptr;
  if (!item) return;
  int index = -1;
  // An unknown member is no failure: item stays the type, and the caret goes there.
  if (!memberName.empty() && item->IndexOfLookupName(memberName, index)) item = item->GetChild(index);
  if (TCodeItem* implementation = item->GetImplementationLink()) item = implementation;
  if (TEditorInterface* editor = link->EditorInterface())
    editor->GotoPosCentered(item->GetStartLine(), item->LineNr(), std::max(item->ItemStartPos() - 1, 0));
}

TQorCommEndPoint* CommEndPoint() { return TheEndPoint().get(); }

void StartCommEndPoint() {
  // A second start leaves the existing endpoint and its socket untouched.
  if (TheEndPoint()) return;
  TheEndPoint() = std::make_unique<TQorCommEndPoint>();
  String why;
  // When another instance of the user serves the endpoint, this one leaves
  // it alone without a word, as a desktop has one window of the name.
  if (!TheEndPoint()->Listen(why) && why != kEndpointServedElsewhere)
    ReportToMessageView(u"The endpoint for other programs is not open: " + why);
}

// Destroys the endpoint, so pointers obtained from CommEndPoint are invalid afterwards; without an
// endpoint it does nothing.
void StopCommEndPoint() { TheEndPoint().reset(); }

}  // namespace qor
