// The live documentation window: a dockable IDE window that hosts the
// documentation editor (tools/doc/DocEditorForm.h) on its own, so that the
// documentation of the entity at the edit cursor is read and edited beside
// the code.
//
//   TTrackedDocSource          the editor's source over the top-module
//                              tracker's link and the current-entity
//                              tracker: a current-entity observer that is
//                              enabled exactly while tracking is on
//   TQorLiveDocumentationForm  the window (desktop section
//                              "QorLiveDocumentationForm"): one instance,
//                              made by ShowLiveDocumentation; tracking is on
//                              while it is shown; closing frees it (the next
//                              command makes a new one); its "Customize..."
//                              popup on the editor's toolbar
//
// Caption: "Qor :: Live Documentation" floating, "Live Doc" docked.
//
// Main thread only.
#pragma once

#include <memory>

#include "ide/bridge/DockableForm.h"
#include "tools/doc/DocEditorForm.h"

namespace qor {

class TCurrentEntityObserver;
class TPopupMenu;

inline constexpr const Char* kLiveDocSection = u"QorLiveDocumentationForm";
inline constexpr const Char* kLiveDocFloatingCaption = u"Qor :: Live Documentation";
inline constexpr const Char* kLiveDocDockedCaption = u"Live Doc";
inline constexpr const Char* kToolbarCustomizeNotAvailable = u"The toolbar customising dialog is not available yet";

class TTrackedDocSource final : public TDocEditorSource {
 public:
  explicit TTrackedDocSource(TQorDocEditorForm& form);
  ~TTrackedDocSource() override;

  TModuleEditor* ModuleEditor() override;
  void Synchronise() override;
  void SetTracking(bool on) override;
  void ForceUpdate() override;

 private:
  TQorDocEditorForm& form_;
  std::unique_ptr<TCurrentEntityObserver> observer_;
};

class TQorLiveDocumentationForm : public TIDEDockHostForm {
  QOR_PERSISTENT_CLASS(TQorLiveDocumentationForm)

 public:
  explicit TQorLiveDocumentationForm(TComponent* owner);
  ~TQorLiveDocumentationForm() override;

  TQorDocEditorForm& Editor() const { return *editor_; }
  TPopupMenu& CustomizePopup() const { return *customizePopup_; }

 protected:
  void UpdateDockCaption() override;
  void DoShow() override;
  void DoHide() override;
  void DoClose(TCloseAction& action) override;

 private:
  TQorDocEditorForm* editor_ = nullptr;
  std::unique_ptr<TTrackedDocSource> source_;
  TPopupMenu* customizePopup_ = nullptr;
};

// The window, made on first use, shown docked or floating.
TQorLiveDocumentationForm& ShowLiveDocumentation();
// The window when it exists.
TQorLiveDocumentationForm* LiveDocumentationForm();

}  // namespace qor
