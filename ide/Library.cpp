/*
 * Sets up and tears down the add-in's library-wide state: the message server that writes to the
 * IDE's message view, the options caption and the list of documents. The caption and the documents
 * are empty until InitializeLibrary has run, and FinalizeLibrary empties them again.
 * ReportToMessageView sends its text through the installed message server.
 */
#include "ide/Library.h"

#include "foundation/DebugOptions.h"
#include "foundation/MessageServer.h"
#include "foundation/VersionRes.h"
#include "ide/Expert.h"
#include "ide/RavonOptions.h"
#include "ide/SettingsStore.h"
#include "platform/rtl/SysUtils.h"

namespace qor {

namespace {

constexpr const Char* kMessageGroup = u"Qor Lumen";

class TIdeMessageServer final : public TQorMessageServer {
 public:
  void AddMessage(const String& fileName, const String& text, int line, int column) override {
    // Looked up on each call, so the server holds no reference to the service between calls;
    // without the service the message is dropped.
    auto messages = QueryService<IOTAMessageServices>(BorlandIDEServices());
    if (!messages) return;
    TOTAMessageRef ref = 0;
    messages->AddToolMessage(fileName, text, kMessageGroup, line, column, 0, ref,
                             messages->AddMessageGroup(kMessageGroup));
  }
  void ShowMessages() override {
    if (auto messages = QueryService<IOTAMessageServices>(BorlandIDEServices())) {
      messages->ShowMessageView(messages->AddMessageGroup(kMessageGroup));
    }
  }
};

String g_caption;
std::vector<String> g_documents;

}  // namespace

String OptionsDialogCaption() { return g_caption; }
const std::vector<String>& DocumentationEntries() { return g_documents; }

void InitializeLibrary() {
  SetMessageServer(std::make_unique<TIdeMessageServer>());
  String description;
  try {
    TVersionRes version;
    version.ReadThisModule();
    description = version.GetFileDescription();
  } catch (const Exception&) {
  }
  // When the version resource cannot be read, description is still empty and the caption becomes "
  // properties".
  g_caption = Format(u"%s properties", {description});
  const String folder = SettingsDataFolder();
  g_documents = {u"User Manual=" + folder + u"qormanual.pdf", u"Features Jumpstart=" + folder + u"qor_featurestart.htm",
                 u"Jumpstart=" + folder + u"qor" + u"jumpstart.html"};
}

void FinalizeLibrary() {
  FreeRavonOptions();
  // The module cache made them on first use.
  FinalizeDebugOptions();
  FinalizeMessageServer();
  g_documents.clear();
  g_caption.clear();
  // Last, because TIdeMessageServer reaches the IDE through this pointer.
  BorlandIDEServices().reset();
}

void ReportToMessageView(const String& text) {
  MessageServer().AddText(text);
  MessageServer().ShowMessages();
}

}  // namespace qor
