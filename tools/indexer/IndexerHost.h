// The source indexer in the IDE: the dockable host window that embeds the
// indexer window, and the indexer interface the add-in's commands call.
//
// TQorSourceIndexerForm (desktop section "QorSourceIndexerForm") embeds a
// TSourceIndexerForm over the IDE's indexer services (TIDEIndexerServices)
// and registers those services while it exists; its destruction ends a
// running scan, resets the registration (later calls get the null
// services) and clears the process-wide variable. Caption "Qor :: Source
// Indexer" while floating, "Indexer" while docked.
//
// ShowIndexerHost makes the host on first use (also after it was
// destroyed) and shows it. TQorIndexerInterface answers the six commands:
//   IsNull          false
//   GotoMatch       the active viewer's next or previous match
//   FindWordInFile  the identifier at the cursor searched in the top file
//   Search          the text searched in the index
//   SearchInFile    the text searched in the top file
//   ShowIndexer     with true, the identifier at the cursor searched
// each after showing the host, then the focus to the results. Without an
// identifier at the cursor, a file in the editor or a text, they say so.
// InstallSourceIndexerInterface registers one (the add-in's start).
//
// Main thread only.
#pragma once

#include "ide/bridge/DockableForm.h"
#include "ide/indexer/SourceIndexerServices.h"

namespace qor {

class TSourceIndexerForm;

inline constexpr const Char* kIndexerHostSection = u"QorSourceIndexerForm";
inline constexpr const Char* kIndexerFloatingCaption = u"Qor :: Source Indexer";
inline constexpr const Char* kIndexerDockedCaption = u"Indexer";
inline constexpr const Char* kNoFileToSearch = u"No file is open in the editor to search in";
inline constexpr const Char* kNothingToSearch = u"There is no text to search for";

class TQorSourceIndexerForm : public TIDEDockHostForm {
  QOR_PERSISTENT_CLASS(TQorSourceIndexerForm)

 public:
  explicit TQorSourceIndexerForm(TComponent* owner);
  ~TQorSourceIndexerForm() override;

  TSourceIndexerForm& IndexerForm() const { return *form_; }
  // The indexer window's shortcuts.
  bool IsShortCut(TWord key, TShiftState shift) override;

 protected:
  void UpdateDockCaption() override;

 private:
  std::shared_ptr<ISourceIndexerServices> services_;
  TSourceIndexerForm* form_ = nullptr;
};

// The host, nullptr when there is none.
TQorSourceIndexerForm* IndexerHost();
TQorSourceIndexerForm& ShowIndexerHost();

class TQorIndexerInterface final : public ISourceIndexerInterface {
 public:
  bool IsNull() override { return false; }
  void GotoMatch(bool next) override;
  void FindWordInFile() override;
  void Search(const String& text) override;
  void SearchInFile(const String& text) override;
  void ShowIndexer(bool wordAtCursor) override;
};

void InstallSourceIndexerInterface();

}  // namespace qor
