/*
 * Connects the add-in's commands to the IDE: it places the cursor on a code item and runs IDE
 * actions, holds the add-in's service objects, and supplies menu captions, project units and
 * search paths. IDEServices makes one command object from the registered class on first use. Tool
 * services live in a component owned by the application, which QorToolServices finds by searching
 * the application's components and then remembers. The IDE itself is reached through
 * ToolsAPIUtils.
 */
#include "ide/bridge/IdeServices.h"

#include "codemodel/cache/IDELibraryPaths.h"
#include "codemodel/language/SourceLanguage.h"
#include "codemodel/lex/Tokenizers.h"
#include "codemodel/model/items/CodeItem.h"
#include "codemodel/model/items/MemberItems.h"
#include "editing/views/EditorInterfaces.h"
#include "foundation/core/QoExceptions.h"
#include "foundation/core/QoStrUtils.h"
#include "ide/bridge/IdeVersion.h"
#include "ide/bridge/ToolsAPIUtils.h"
#include "platform/rtl/system/SysUtils.h"
#include "platform/ui/controls/ActnList.h"
#include "platform/ui/controls/Forms.h"

namespace qor {

// ---- IDE commands ----------------------------------------------------------------------

namespace {

// Not null at any time, as RegisterIDEServicesClass turns nullptr into this same default;
// IDEServices calls it without a test.
TQorIDEServicesClass g_servicesClass = &NewIDEServices<TQorIDEServices>;
std::unique_ptr<TQorIDEServices> g_services;

bool PlacesCursor(TCodeItemKind kind) {
  switch (kind) {
    case ckDelegate:
    case ckFunctionPointer:
    case ckMethodReference:
    case ckNameSpace:
    case ckEnum:
    case ckEnumValue:
    case ckMethodImpl: return true;
    // The range rests on the order of TCodeItemKind: a kind inserted between ckProcedure and
    // ckResClause is accepted without being named here.
    default: return kind >= ckProcedure && kind <= ckResClause;
  }
}

// The item's language decides whether case matters; an item without a language is compared
// ignoring case.
bool SameItemName(const TCodeItem& item, StringView a, StringView b) {
  const TSourceLanguage* language = item.GetLanguage();
  return language != nullptr ? language->SameName(a, b) : SameText(a, b);
}

}  // namespace

// The base class runs no command: each one raises, and a derived class overrides those its IDE can
// carry out.
void TQorIDEServices::Find(TCodeItem&, TEditorInterface&) { RaiseNotImplemented(u"TQorIDEServices.Find"); }
void TQorIDEServices::FindInFiles(TCodeItem&, TEditorInterface&) {
  RaiseNotImplemented(u"TQorIDEServices.FindInFiles");
}
void TQorIDEServices::FindLocalReferences(TCodeItem&, TEditorInterface&) {
  RaiseNotImplemented(u"TQorIDEServices.FindLocalReferences");
}
void TQorIDEServices::FindReferences(TCodeItem&, TEditorInterface&) {
  RaiseNotImplemented(u"TQorIDEServices.FindReferences");
}
void TQorIDEServices::Rename(TCodeItem&, TEditorInterface&) { RaiseNotImplemented(u"TQorIDEServices.Rename"); }

// Takes the item's line from the model, then reads tokens from there until an identifier matches
// its name, because the item's start may lie before the name. If any step fails, the cursor stays
// where it was.
void TQorIDEServices::PlaceCursorOnEntity(const TCodeItem& item, TEditorInterface& editor) {
  if (!PlacesCursor(item.Kind())) return;
  const TCodeItem* from = &item;
  if (const auto* routine = dynamic_cast<const TProcItem*>(&item); routine && routine->ImplRef()) {
    int line = 0;
    if (editor.GetCursorLine(line) && line >= routine->ImplRef()->GetStartLine()) from = routine->ImplRef();
  }
  if (from->LineNr() < 0) return;
  String text;
  editor.GetText(text);
  const auto tokenizer = CreateLanguageTokenizer(nullptr, text, from->GetLanguageKind());
  try {
    tokenizer->GotoLine(from->LineNr() + 1, from->ItemStartPos(), false);
  } catch (const ENoMoreTokens&) {
    // The model is older than the text: its line is gone.
    return;
  }
  const String name(from->Name());
  for (;;) {
    const TTokenKind kind = tokenizer->NextToken();
    // The search is not bound to the item's line; it gives up only at the end of the text.
    if (kind == TTokenKind::End) return;
    if (kind == TTokenKind::Identifier && SameItemName(*from, tokenizer->TokenView(), name)) break;
  }
  editor.GotoPos(tokenizer->LineNo() - 1, tokenizer->TokenColumn() - 1);
}

void TDelphiIDEServices::RunIDEAction(const String& name) {
  // The IDE's list holds custom actions only; the lookup takes the standard
  // ones (TAction), as the IDE's commands are.
  TCustomAction* action = ToolsAPIUtils().FindIDEAction(name);
  // A missing and a disabled action give different messages, and both exceptions pass through the
  // find commands to their caller. By then the cursor has already moved.
  if (action == nullptr) throw EQoToolsException(Format(kIDEActionNotFoundFormat, {name}));
  if (!action->Enabled()) throw EQoToolsException(kIDECommandDisabled);
  action->Execute();
}

void TDelphiIDEServices::Find(TCodeItem& item, TEditorInterface& editor) {
  editor.SetFocus();
  // The action receives no item, so the cursor must be in place before it runs.
  PlaceCursorOnEntity(item, editor);
  RunIDEAction(kSearchFindAction);
}

void TDelphiIDEServices::FindInFiles(TCodeItem& item, TEditorInterface& editor) {
  PlaceCursorOnEntity(item, editor);
  RunIDEAction(kSearchFileFindAction);
}

void TBDS3IDEServices::FindLocalReferences(TCodeItem& item, TEditorInterface& editor) {
  PlaceCursorOnEntity(item, editor);
  RunIDEAction(kFindLocalReferencesAction);
}

void TBDS3IDEServices::FindReferences(TCodeItem& item, TEditorInterface& editor) {
  editor.SetFocus();
  PlaceCursorOnEntity(item, editor);
  RunIDEAction(kFindReferencesAction);
}

// Changes only what IDEServices makes next: an object that already exists stays in use until
// FreeIDEServices.
void RegisterIDEServicesClass(TQorIDEServicesClass servicesClass) {
  g_servicesClass = servicesClass != nullptr ? servicesClass : &NewIDEServices<TQorIDEServices>;
}

TQorIDEServicesClass RegisteredIDEServicesClass() { return g_servicesClass; }

TQorIDEServicesClass BuildIDEServicesClass() {
  if constexpr (kExpertGeneration == TExpertGeneration::Bds3) return &NewIDEServices<TBDS3IDEServices>;
  return &NewIDEServices<TDelphiIDEServices>;
}

// The reference is good until FreeIDEServices; a later call makes a new object of the class
// registered by then.
TQorIDEServices& IDEServices() {
  if (!g_services) g_services = g_servicesClass();
  return *g_services;
}

void FreeIDEServices() { g_services.reset(); }

// ---- tool services ---------------------------------------------------------------------

namespace {

// Not an owning pointer: the application owns the component and may free it first.
TQorToolServices* g_toolServices = nullptr;
// What QorToolServices found.
TQorToolServices* g_found = nullptr;

}  // namespace

TQorToolServices::TQorToolServices(TComponent* owner) : TComponent(owner) {}

// Runs whether the application or FreeToolServicesInstance frees the component, so neither pointer
// is left dangling.
TQorToolServices::~TQorToolServices() {
  if (g_toolServices == this) g_toolServices = nullptr;
  if (g_found == this) g_found = nullptr;
}

// Returns the new service's index. A null service also takes an index, and FindService passes over
// it.
int TQorToolServices::AddService(std::shared_ptr<IQorService> service) {
  services_.push_back(std::move(service));
  return static_cast<int>(services_.size()) - 1;
}

// Tests the services in the order they were added, so the earliest match wins.
std::shared_ptr<IQorService> TQorToolServices::FindService(TServiceTest test) {
  for (const auto& service : services_) {
    if (service && test(*service)) return service;
  }
  return nullptr;
}

TQorToolServices* ToolServicesInstance() { return g_toolServices; }

void CreateToolServicesInstance() {
  // A second call keeps the existing component and its services.
  if (g_toolServices == nullptr) g_toolServices = new TQorToolServices(Application());
}

void FreeToolServicesInstance() {
  // The destructor clears the references.
  delete g_toolServices;
}

// Only a hit is remembered: while there is no such component, each call searches again. The search
// covers the application's direct components and takes the first of the type, whether or not
// CreateToolServicesInstance made it.
IQorToolServices* QorToolServices() {
  if (g_found != nullptr) return g_found;
  TApplication* application = Application();
  if (application == nullptr) return nullptr;
  for (int i = 0; i < application->ComponentCount() && g_found == nullptr; ++i) {
    g_found = dynamic_cast<TQorToolServices*>(application->Components(i));
  }
  return g_found;
}

void ResetQorToolServices() { g_found = nullptr; }

// ---- menu caption services -------------------------------------------------------------

namespace {

constexpr const Char* kCommandGroupCaptions[kCommandGroupCount] = {
    u"Qor Commands",  u"Lumen",      u"Source Indexer", u"Add",   u"Clipboard",  u"Navigate and Move",
    u"Surround with", u"Conversion", u"Sorting",        u"Tools", u"Text Tools",
};
// Runs parallel to the captions: index 2, "Source Indexer", has image 59. A new group needs an
// entry at the same place in both tables.
constexpr int kCommandGroupImages[kCommandGroupCount] = {0, 0, 59, 6, 28, 52, 68, 44, 71, 27, 110};

}  // namespace

// An index outside the table gives nullptr, which GetCaption turns into an empty text; the image
// lookup answers -1 instead.
const Char* CommandGroupCaption(int index) {
  return index >= 0 && index < kCommandGroupCount ? kCommandGroupCaptions[index] : nullptr;
}

int CommandGroupImageIndex(int index) {
  return index >= 0 && index < kCommandGroupCount ? kCommandGroupImages[index] : -1;
}

void TQorMenuCaptionServices::GetCaption(int index, String& text) {
  const Char* caption = CommandGroupCaption(index);
  text = caption != nullptr ? String(caption) : String();
}

// ---- use-units services ----------------------------------------------------------------

void TQorUseUnitsServices::GetActivePlatform(String& text) { text = ToolsAPIUtils().GetActivePlatform(); }

void TQorUseUnitsServices::GetProjectUnits(TStrings& strings, int mode) {
  if (mode == pumNone) return;
  const auto group = ToolsAPIUtils().GetProjectGroup();
  if (!group) return;
  const auto addModules = [&strings](IOTAProject* project) {
    if (project == nullptr) return;
    for (int i = 0; i < project->GetModuleCount(); ++i) {
      if (const auto module = project->GetModule(i)) strings.Add(module->GetFileName());
    }
  };
  // Any mode other than pumNone and pumAllProjects means the active project alone.
  if (mode == pumAllProjects) {
    for (int i = 0; i < group->GetProjectCount(); ++i) addModules(group->GetProject(i).get());
  } else {
    addModules(group->GetActiveProject().get());
  }
  // Projects of one group can share a unit. This works on the whole list, including lines the
  // caller had put there before.
  RemoveDuplicateLines(strings);
}

void TQorUseUnitsServices::GetSearchPaths(IQorPathListTarget& target, int flags) {
  TToolsAPIUtils& ide = ToolsAPIUtils();
  const auto project = ide.GetActiveProject();
  // Leaves without touching the target, which keeps its earlier paths.
  if (!project || flags == 0) return;
  TDelphiIDEPathBuilder builder(std::make_shared<TRegPathVariableResolver>(kIdeVersionId, ide.GetActivePlatform()));
  // Each flag adds its own part, so they combine freely, and the order is fixed: project folder,
  // project search path, library, browsing. With spfProject and spfBrowsing set, the library path
  // is left out and the browsing path follows the project's.
  if ((flags & spfProject) != 0) {
    const String folder = ExtractFilePath(project->GetFileName());
    builder.AddPaths(folder, String());
    builder.AddPaths(TToolsAPIUtils::GetProjectUnitSearchPath(project.get()), folder);
  }
  if ((flags & spfLibrary) != 0) builder.AddPaths(ide.GetIDELibraryPath(), String());
  if ((flags & spfBrowsing) != 0) builder.AddPaths(ide.GetIDEBrowsingPath(), String());
  target.AssignPathList(builder.Directories());
}

void TQorUseUnitsServices::OpenUnit(const String& fileName) { ToolsAPIUtils().OpenEditBuffer(fileName); }

}  // namespace qor
