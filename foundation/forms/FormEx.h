// The base form of the add-in's own forms and dialogs, and the help hook.
//
// TFormEx gives every form one look and behaviour: popup mode auto and no
// automatic scrolling from the start; after its layout is loaded (Loaded,
// see Forms.h) the font "MS Sans Serif" becomes "Tahoma", a scaled form gets
// font size 8 and the dialog icon, when one is set, becomes the form's icon.
// From the second showing on, an active single-line edit with AutoSelect
// has its whole text selected. Its shortcuts (IsShortCut) are searched in
// the form's own handler (OnShortCut), then in every action list among the
// components the form owns, depth first through owned components (frames
// and their action lists) but not into owned forms. Files dropped from the
// shell reach FilesDropped while AcceptFiles is set; a drop that it leaves
// unhandled goes on to the application's main form.
//
// The dialog icon is the name of an icon resource of the add-in (Resources.h);
// SetDialogIcon with an empty or unknown name clears it.
//
// IQoHelpSystem is how forms and option pages ask for help; QoHelpSystem()
// gives the process-wide one, a TNullQoHelpSystem (no help: contexts 0)
// until another is installed.
//
// Main thread only.
#pragma once

#include <memory>
#include <utility>

#include "platform/rtl/classes/Classes.h"
#include "platform/rtl/text/String.h"
#include "platform/ui/controls/Forms.h"

namespace qor {

inline constexpr const Char* kDialogIconName = u"QORICON32";

// A control owned by parent and placed in it, with a name and bounds (the
// dialogs' forms build their controls with it).
template <class T>
T* PlaceControl(TWinControl* parent, StringView name, int left, int top, int width, int height) {
  T* control = new T(parent);
  control->SetName(String(name));
  control->SetBounds(left, top, width, height);
  control->SetParent(parent);
  return control;
}

// The process-wide dialog icon ("" for none).
const String& DialogIcon();
void SetDialogIcon(const String& iconName);

// At start-up: a program (or a library that serves COM classes) makes
// "Tahoma" the platform's font for new controls; the add-in library keeps
// the platform's default.
void ApplyStartupFont(bool isProgram);

class TFormEx : public TForm {
  QOR_PERSISTENT_CLASS(TFormEx)

 public:
  explicit TFormEx(TComponent* owner);

  // Constructs a T (a TFormEx) owned by parent, aligned to its client area,
  // without border, with parent as its parent and its background; then runs
  // AfterConstruction. The form is shown with Show().
  template <class T, class... Args>
  static T* CreateEmbedded(TWinControl* parent, Args&&... args) {
    T* form = new T(parent, std::forward<Args>(args)...);
    try {
      form->Embed(parent);
    } catch (...) {
      delete form;
      throw;
    }
    return CompleteFormCreation(form);
  }

  bool AcceptFiles() const { return DragAcceptFiles(); }
  void SetAcceptFiles(bool value) { SetDragAcceptFiles(value); }
  // Set after the first showing.
  bool ShownBefore() const { return shownBefore_; }

  // Files dropped on the form at (x, y) in client coordinates; the base
  // leaves Handled false.
  virtual void FilesDropped(const TStrings& files, int x, int y, bool& handled);
  // Whether a tool-window border turns automatic scrolling off.
  virtual bool ToolWindowTurnsAutoScrollOff() const { return true; }

  void SetBorderStyle(TFormBorderStyle value) override;
  bool IsShortCut(TWord key, TShiftState shift) override;
  // The shell's drop: FilesDropped, and what it leaves goes to the main form.
  void DropFiles(const TStrings& files, TPoint at) override;
  void Loaded() override;

 protected:
  void DoShow() override;

 private:
  void Embed(TWinControl* parent);
  bool shownBefore_ = false;
};

// The help hook of forms and option pages.
class IQoHelpSystem {
 public:
  virtual ~IQoHelpSystem() = default;
  // The help context of a form or page class; 0 for none.
  virtual int GetHelpContext(const String& formClassName) = 0;
  // The options dialog's context for a page without one.
  virtual int GetDefaultHelpContext() = 0;
  virtual String GetHelpFile() = 0;
  virtual int GetTopicContext(const String& topic) = 0;
  virtual String GetTopicName(int context) = 0;
  virtual bool CanShowHelp() = 0;
  virtual void ShowContext(int context) = 0;
  virtual void ShowTopic(const String& topic) = 0;
  virtual void ShowTableOfContents() = 0;
};

// No help at all.
class TNullQoHelpSystem : public IQoHelpSystem {
 public:
  int GetHelpContext(const String&) override { return 0; }
  int GetDefaultHelpContext() override { return 0; }
  String GetHelpFile() override { return String(); }
  int GetTopicContext(const String&) override { return 0; }
  String GetTopicName(int) override { return String(); }
  bool CanShowHelp() override { return true; }
  void ShowContext(int) override {}
  void ShowTopic(const String&) override {}
  void ShowTableOfContents() override {}
};

// The process-wide help system, a TNullQoHelpSystem until one is set.
IQoHelpSystem& QoHelpSystem();
// Installs a help system (nullptr: the null one again).
void SetQoHelpSystem(std::shared_ptr<IQoHelpSystem> helpSystem);

// The OK and Cancel buttons of a dialog ("OKBtn", "CancelBtn"), 75 by 25,
// side by side from left at top; OK is the default button and answers
// mrOk, Cancel the cancel button answering mrCancel.
void AddOkCancelButtons(TWinControl* form, int left, int top, TButton*& ok, TButton*& cancel);

}  // namespace qor
