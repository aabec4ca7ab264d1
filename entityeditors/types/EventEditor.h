// The event dialogs ("Edit %s Event" with the class's name): TEventInfoEditor
// (editor kind ekEventInfo) and TCSEventEditor (ekCSEvent) edit a new event
// of a class, a TEventInfoItem (TPascalEventInfoItem or TCSharpEventInfoItem
// with the settings of its dispatch method), in the shared forms
// TQoPascalEventEditorForm and TQoCSEventEditorForm, pages "Event" and
// "Documentation".
//
// Controls (names as the dialog scripts use them): in EventGroup NameEdit,
// VisibilitySelector, DataNameCombo (the known delegate types and
// "TNotifyEvent" / "EventHandler") and MulticastBox (C#: add and remove
// accessors); in the collapsible DispatchGroup HasDispatchBox,
// DispatchNameEdit, CopyBtn, DispatchBindingBox ("Non Virtual", "Virtual",
// and in Pascal "Dynamic") and DispatchVisibilitySelector. Pascal adds
// StaticBox, C# the modifiers frame ModifiersFrame. Whether DispatchGroup is
// expanded is kept with the form ("DispatchMethod").
//
// The dispatch name (CopyBtn, and checking HasDispatchBox with an empty
// name): the event name without its qualifier, without an "On" prefix that
// starts a word (an upper-case letter, a digit or "_" follows it: OnChange,
// not Once), after the language's EventDispatchPrefix ("Do" in C#); "_" in
// front when that is the event's name or no identifier (Change gives
// _Change).
//
// C#: the modifiers frame follows the class; an abstract or extern event
// has no accessors (MulticastBox unchecked and disabled).
//
// OK trims the names and the type, then: the item's name check; "Void events
// are not allowed"; with a dispatch method: "Dispatch method cannot have the
// same name as the event", the identifier check of its name, and the check
// of its name against the class's methods, where a Pascal clash with a
// method that is not overloaded (or has the same parameters) asks whether to
// mark the methods overload ("Event Dispatch Method", OK or Cancel; Cancel
// keeps the dialog open without a message). The check uses a method that is
// never put into the class. Each refusal keeps the dialog open.
//
// Copy back: name, type, multicast, the dispatch settings, the
// documentation; the property parts an event does not have (array, index,
// stored, default, implements, DispID, override) are cleared. Pascal: class
// property (static), visibility, read and write specifiers from the
// accessors (the state field or the access methods). C#: the modifiers.
//
// Main thread only.
#pragma once

#include <memory>

#include "codemodel/language/LanguageInterfaces.h"
#include "codemodel/model/items/MemberItems.h"
#include "editing/records/EditInfoItems.h"
#include "entityeditors/controls/CSModifiersFrame.h"
#include "entityeditors/controls/VisibilitySelectors.h"
#include "entityeditors/dialogs/EntityDialog.h"
#include "platform/ui/controls/StdCtrls.h"
#include "platform/ui/widgets/ComCtrls.h"

namespace qor {

class TClassItem;
class TQorDocFrame;

inline constexpr const Char* kEditEventCaption = u"Edit %s Event";
inline constexpr const Char* kDispatchMethodStateKey = u"DispatchMethod";
inline constexpr const Char* kVoidEventsNotAllowed = u"Void events are not allowed";
inline constexpr const Char* kDispatchSameNameAsEvent = u"Dispatch method cannot have the same name as the event";
inline constexpr const Char* kEventDispatchMethodCaption = u"Event Dispatch Method";
inline constexpr const Char* kMarkDispatchOverloadQuestion =
    u"A procedure named %s already exists.\r\nMark (existing) methods as overload?";

// The dispatch name an event proposes (the rule of the header).
String EventDispatchName(const String& eventName, TSourceLanguageKind language);

// The event dialogs' answer to a clash of the dispatch method's name.
class TEventDispatchDuplicateHandler : public TMethodDuplicateHandler {
 public:
  void ReportDuplicate(const TProcItem& item, const String& oldName, int level, const String& newName) override;
};

class TQoEventEditorForm : public TEntityDialog {
  QOR_PERSISTENT_CLASS(TQoEventEditorForm)

 public:
  TQoEventEditorForm(TComponent* owner, TSourceLanguageKind language);
  ~TQoEventEditorForm() override;

  TEventInfoItem* EventItem() const;
  TClassItem* OwnerClass() const { return owner_; }

  TPageControl* PageControl() const { return pages_; }
  TGroupBox* EventGroup() const { return eventGroup_; }
  TLabel* NameLabel() const { return nameLabel_; }
  TEdit* NameEdit() const { return nameEdit_; }
  TVisibilityCombo* VisibilitySelector() const { return visibility_; }
  TComboBox* DataNameCombo() const { return dataNameCombo_; }
  TCheckBox* MulticastBox() const { return multicastBox_; }
  TGroupBox* DispatchGroup() const { return dispatchGroup_; }
  TCheckBox* HasDispatchBox() const { return hasDispatchBox_; }
  TEdit* DispatchNameEdit() const { return dispatchNameEdit_; }
  TButton* CopyBtn() const { return copyBtn_; }
  TComboBox* DispatchBindingBox() const { return dispatchBinding_; }
  TVisibilityCombo* DispatchVisibilitySelector() const { return dispatchVisibility_; }
  TButton* OKBtn() const { return okBtn_; }
  TButton* CancelBtn() const { return cancelBtn_; }
  TQorDocFrame* DocFrame() const { return docFrame_; }

 protected:
  void LoadFromItem(TEditable& item) override;
  void ValidateEntries() override;
  void SaveToItem(TEditable& item) override;
  void ApplyCustomState(const TStrings& state) override;
  void CollectCustomState(TStrings& state) const override;
  [[nodiscard]] bool ResolveDocMacro(const String& name, String& value) override;

  // Where the item keeps the settings of its dispatch method; the base: the
  // form's spare fields (an item without them).
  struct TDispatchFields {
    bool& create;
    String& name;
    TBindingKind& binding;
    TVisibility& visibility;
  };
  virtual TDispatchFields DispatchFields(TEventInfoItem& item);

  TSourceLanguageKind LanguageKind() const { return language_; }
  TSourceLanguage& Language() const;
  const TClassifierKind& Classifier() const { return *classifier_; }
  void SetClassifier(std::shared_ptr<TClassifierKind> classifier) { classifier_ = std::move(classifier); }
  TWinControl* EventPage() const { return eventPage_; }
  // The type every event may take.
  virtual String DefaultDelegateName() const = 0;
  bool HasMemberBodies() const;

 private:
  void HasDispatchClicked();
  void CopyEventName();
  TBindingKind SelectedBinding() const;
  void SelectBinding(TBindingKind binding);

  TSourceLanguageKind language_;
  TClassItem* owner_ = nullptr;
  std::shared_ptr<TClassifierKind> classifier_;
  // Where the settings of the dispatch method go when the item has none.
  bool spareCreate_ = false;
  String spareName_;
  TBindingKind spareBinding_ = bkStatic;
  TVisibility spareVisibility_ = scProtected;

  TPageControl* pages_ = nullptr;
  TTabSheet* eventPage_ = nullptr;
  TTabSheet* docPage_ = nullptr;
  TGroupBox* eventGroup_ = nullptr;
  TLabel* nameLabel_ = nullptr;
  TEdit* nameEdit_ = nullptr;
  TVisibilityCombo* visibility_ = nullptr;
  TComboBox* dataNameCombo_ = nullptr;
  TCheckBox* multicastBox_ = nullptr;
  TGroupBox* dispatchGroup_ = nullptr;
  TCheckBox* hasDispatchBox_ = nullptr;
  TEdit* dispatchNameEdit_ = nullptr;
  TButton* copyBtn_ = nullptr;
  TComboBox* dispatchBinding_ = nullptr;
  TVisibilityCombo* dispatchVisibility_ = nullptr;
  TButton* okBtn_ = nullptr;
  TButton* cancelBtn_ = nullptr;
  TQorDocFrame* docFrame_ = nullptr;
};

class TQoPascalEventEditorForm : public TQoEventEditorForm {
  QOR_PERSISTENT_CLASS(TQoPascalEventEditorForm)

 public:
  explicit TQoPascalEventEditorForm(TComponent* owner);

  TCheckBox* StaticBox() const { return staticBox_; }

 protected:
  void LoadFromItem(TEditable& item) override;
  void SaveToItem(TEditable& item) override;
  TDispatchFields DispatchFields(TEventInfoItem& item) override;
  String DefaultDelegateName() const override { return u"TNotifyEvent"; }

 private:
  TCheckBox* staticBox_ = nullptr;
};

class TQoCSEventEditorForm : public TQoEventEditorForm {
  QOR_PERSISTENT_CLASS(TQoCSEventEditorForm)

 public:
  explicit TQoCSEventEditorForm(TComponent* owner);

  TQorCSModifiersFrame* ModifiersFrame() const { return modifiersFrame_; }

 protected:
  void LoadFromItem(TEditable& item) override;
  void SaveToItem(TEditable& item) override;
  TDispatchFields DispatchFields(TEventInfoItem& item) override;
  String DefaultDelegateName() const override { return u"EventHandler"; }

 private:
  void ApplyModifierRule();

  TQorCSModifiersFrame* modifiersFrame_ = nullptr;
};

class TEventInfoEditor : public TSharedDialogEditor<TEventInfoItem, TQoPascalEventEditorForm> {
 public:
  static constexpr TQoEditorClass kClass{u"TEventInfoEditor", ekEventInfo, &ConstructEditor<TEventInfoEditor>};
  using TSharedDialogEditor::TSharedDialogEditor;
};

class TCSEventEditor : public TSharedDialogEditor<TEventInfoItem, TQoCSEventEditorForm> {
 public:
  static constexpr TQoEditorClass kClass{u"TCSEventEditor", ekCSEvent, &ConstructEditor<TCSEventEditor>};
  using TSharedDialogEditor::TSharedDialogEditor;
};

}  // namespace qor
