/*
 * Connects the add-in's indexer commands to one dockable window. Each command that needs the
 * window goes through ShowIndexerHost, which finds the host in the dock window table's variable or
 * creates it there, and then works on the embedded form. The host's constructor registers the
 * indexer services and its destructor withdraws them, so their registration follows the window's
 * lifetime.
 */
#include "tools/indexer/IndexerHost.h"

#include "ide/indexer/IdeIndexerServices.h"
#include "platform/rtl/system/SysUtils.h"
#include "platform/ui/base/Dialogs.h"
#include "tools/indexer/SourceIndexerForm.h"

namespace qor {

namespace {

// Gives the address of the variable the dock window table holds for this section, so callers can
// both read and set it. Null when the table has no such entry, which each caller tests.
TCustomForm** HostVariable() {
  for (const TDockableWindow& window : DockableWindows()) {
    if (String(window.section) == kIndexerHostSection) return window.variable;
  }
  return nullptr;
}

String TopFileName() {
  String file;
  SourceIndexerServices()->GetTopFileName(file);
  return file;
}

// A module search of the top file; says so when there is none to search.
void SearchTopFile(TSourceIndexerForm& form, const String& text) {
  const String file = TopFileName();
  // The file is checked before the text, so with both missing the message is about the file.
  if (file.empty()) {
    ShowMessage(kNoFileToSearch);
    return;
  }
  if (Trim(text).empty()) {
    ShowMessage(kNothingToSearch);
    return;
  }
  // A refused search gets the same message as a missing file, and the focus is not moved to the
  // results.
  if (!form.SearchInFile(file, text)) {
    ShowMessage(kNoFileToSearch);
    return;
  }
  form.FocusResults();
}

}  // namespace

TQorSourceIndexerForm::TQorSourceIndexerForm(TComponent* owner) : TIDEDockHostForm(owner, kIndexerHostSection) {
  SetCaption(u"Qor Indexer");
  // The services are made and registered before the embedded form, which takes them in its
  // constructor and may already use them there. The callback lets them bring up the host without
  // knowing its class.
  services_ = std::make_shared<TIDEIndexerServices>([] { ShowIndexerHost(); });
  SetSourceIndexerServices(services_);
  form_ = new TSourceIndexerForm(this, services_);
  HostForm(*form_);
  UpdateDockCaption();
}

TQorSourceIndexerForm::~TQorSourceIndexerForm() {
  // The embedded window goes first: it ends a running scan.
  delete form_;
  form_ = nullptr;
  // Cleared only when it still points to this window, so destroying one host cannot make
  // IndexerHost forget another.
  if (TCustomForm** variable = HostVariable(); variable && *variable == this) *variable = nullptr;
  SetSourceIndexerServices(nullptr);
}

bool TQorSourceIndexerForm::IsShortCut(TWord key, TShiftState shift) {
  // form_ is null until the constructor has made the embedded form and again once the destructor
  // has deleted it; a key arriving then is not handled.
  return form_ != nullptr && form_->IsShortCut(key, shift);
}

void TQorSourceIndexerForm::UpdateDockCaption() {
  SetDockCaption(Floating() ? kIndexerFloatingCaption : kIndexerDockedCaption);
}

TQorSourceIndexerForm* IndexerHost() {
  TCustomForm** variable = HostVariable();
  // A variable that is still null, or that holds a form of another class, gives nullptr through
  // the cast.
  return variable ? dynamic_cast<TQorSourceIndexerForm*>(*variable) : nullptr;
}

TQorSourceIndexerForm& ShowIndexerHost() {
  TQorSourceIndexerForm* host = IndexerHost();
  if (host == nullptr) {
    host = new TQorSourceIndexerForm(nullptr);
    if (TCustomForm** variable = HostVariable()) *variable = host;
  }
  host->ShowDockable();
  return *host;
}

void TQorIndexerInterface::GotoMatch(bool next) { ShowIndexerHost().IndexerForm().GotoMatch(next); }

void TQorIndexerInterface::FindWordInFile() {
  TSourceIndexerForm& form = ShowIndexerHost().IndexerForm();
  String word;
  // An identifier that cannot be found leaves word empty, which ends the command before the top
  // file is looked up.
  form.Services().GetIdentifierAtCursor(word);
  if (word.empty()) {
    ShowMessage(kNoIdentifierAtCursor);
    return;
  }
  SearchTopFile(form, word);
}

void TQorIndexerInterface::Search(const String& text) {
  TSourceIndexerForm& form = ShowIndexerHost().IndexerForm();
  if (Trim(text).empty()) {
    ShowMessage(kNothingToSearch);
    return;
  }
  form.SearchText(text);
  form.FocusResults();
}

void TQorIndexerInterface::SearchInFile(const String& text) { SearchTopFile(ShowIndexerHost().IndexerForm(), text); }

void TQorIndexerInterface::ShowIndexer(bool wordAtCursor) {
  TSourceIndexerForm& form = ShowIndexerHost().IndexerForm();
  if (wordAtCursor) form.SearchWordAtCursor();
  form.FocusResults();
}

void InstallSourceIndexerInterface() { SetSourceIndexerInterface(std::make_shared<TQorIndexerInterface>()); }

}  // namespace qor
