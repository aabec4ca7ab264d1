// The IDE's form designer over a text form file (OtaDesigner.h): the form
// and its components are made from the file's "object Name: TType" blocks
// ("inherited" and "inline" too; "end" closes a block, collection items are
// skipped), "OnEvent = Method" lines inside a block assign events to the
// form's methods, and a one-line "Caption = 'text'" (quoted parts and #n
// characters) is the control's caption.
//
// What a block becomes:
//   - the first: the root, a form of the designed class;
//   - a class of the graphic controls (TLabel, TImage, TShape, TBevel,
//     TSpeedButton, TPaintBox, TSplitter): a control;
//   - a class of the known non-visual components (TTimer, TActionList,
//     TImageList, TMainMenu, TPopupMenu, TOpenDialog, TSaveDialog,
//     TDataSource, TApplicationEvents): a component;
//   - any other class: a windowed control when the block sets Width or
//     Height or holds other blocks (or is a frame), else a component.
// A control's parent is the windowed control whose block holds it, else the
// form. The designed class's methods are the ones the form file assigns
// and the ones RenameMethod gives a new name.
//
// AddComponent (for the IDE's user) puts a component of a class on the
// form, a control when the class is not a non-visual one, into a windowed
// parent when one is named.
//
// Main thread only.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ota/OtaDesigner.h"
#include "platform/ui/controls/Forms.h"

namespace qor::host {

class THostFormDesigner final : public IDesigner {
 public:
  explicit THostFormDesigner(const std::string& formText);
  ~THostFormDesigner() override;
  THostFormDesigner(const THostFormDesigner&) = delete;
  THostFormDesigner& operator=(const THostFormDesigner&) = delete;

  // ---- IDesigner
  TComponent* GetRoot() override { return root_.get(); }
  std::vector<TDesignerEvent> GetEvents(TComponent* component) override;
  void GetSelections(std::vector<TComponent*>& list) override;
  void SelectComponent(TComponent* component) override;
  bool MethodExists(const String& name) override;
  void RenameMethod(const String& oldName, const String& newName) override;
  [[nodiscard]] bool DeleteComponent(TComponent* component) override;
  void Modified() override { ++modifiedCount_; }
  void KeyDown(TWord key, TShiftState shift) override;

  // ---- the host's side
  // The root and every component on the form, in the form file's order
  // (added ones last).
  std::vector<TComponent*> AllComponents() const;
  // Selects these components of the form, in this order (others are left
  // out).
  void SetSelection(const std::vector<TComponent*>& components);
  // By name (ignoring case) or by path ("Frame1.Label1"); nullptr when none.
  TComponent* Find(StringView name) const;
  // nullptr (why in error) for a bad or taken name or a parent that is no
  // windowed control of the form.
  TComponent* AddComponent(const String& name, const String& className, const String& parentName, String& error);
  // Renames the component as the user does in the designer (and counts a
  // change); false (why in error) for a bad name or one another component
  // has.
  [[nodiscard]] bool RenameComponent(TComponent* component, const String& newName, String& error);
  // The owners' names and the component's joined by '.', the root's left out.
  String PathOf(const TComponent* component) const;
  int ModifiedCount() const { return modifiedCount_; }
  const std::vector<String>& Methods() const { return methods_; }
  struct TKeyPress {
    TWord Key = 0;
    TShiftState Shift = 0;
  };
  const std::vector<TKeyPress>& KeyDowns() const { return keys_; }
  // The "TContainer" windows, one a non-visual component the root owns.
  std::vector<TControl*> Containers() const;
  // "Name: Class kind [in Parent]" lines with the caption and the events,
  // the selection, the container windows and the modification count.
  std::string Describe() const;
  // Frees the form; the designer answers nothing from then on.
  void Close();

 private:
  struct TEntry {
    TComponent* Component = nullptr;
    std::vector<TDesignerEvent> Events;
    TControl* Container = nullptr;  // of a non-visual component
  };
  TEntry* EntryOf(const TComponent* component);
  TComponent* Make(const String& name, const String& className, TComponent* owner, TWinControl* parent, bool sized,
                   bool holdsBlocks);
  // Drops the entries whose component is gone.
  void Prune();

  std::unique_ptr<TCustomForm> root_;
  std::vector<TEntry> entries_;  // the root first
  std::vector<TComponent*> selection_;
  std::vector<String> methods_;
  std::vector<TKeyPress> keys_;
  int modifiedCount_ = 0;
};

}  // namespace qor::host
