// The "Creational Wizard" page of the field and property dialogs.
//
// For a member being added to a class it lets the user choose the
// constructor in which the member is created or initialised and with which
// statement, whether that constructor gets a parameter for it, and the
// destructor in which it is freed and with which statement. It edits the
// first member of a TCreationalClassData (editing/dialogs/
// CreationalWizardData.h); the module editor writes the code after the
// dialog closes. The statements it suggests come from the creational
// rules (wizards/creational/CreationalRules.h); the member's field name,
// type and default value come from the dialog through
// IMemberCreationalWizardHost.
//
// The frame's language is the language of the data's class (Pascal without
// data); the assignment pattern is "%s := %s;" in Pascal and "%s = %s;" in
// C#. Item 0 of both method lists is «none»; the others carry the method
// items FillCreationalCombos gave them.
//
// SetData (nullptr for an existing member: the lists are emptied, the page
// is not applicable and Store does nothing) fills the lists when the page
// is applicable, enables the suggestion buttons and presets with their
// lists, and runs the constructor and destructor changes.
//
// The presets (each does nothing while its list is disabled):
//   Composition (Created)  a constructor (the first when «none»), no
//                          parameter, the suggested construction code; and,
//                          unless the language is managed, Owned
//   Aggregate (Reference)  a constructor, a parameter (named by the
//                          language's FieldParamName, its modifier from the
//                          rules), the assignment of the parameter,
//                          destructor «none»
//   Owned (Destroyed)      a destructor (the first when «none»), the
//                          suggested destruction code
//   Assign default value   a constructor, no parameter, the assignment of
//                          the host's default value (else the rules'
//                          default value code), destructor «none»
//   Reset                  both lists «none»
//
// Validate (the dialog's OK): a designer method with a parameter raises
// "Designer methods cannot have additonal parameters"; a virtual
// constructor with a parameter asks "Selected constructor is
// virtual.\rAdd new parameter anyway?" (anything but OK aborts silently),
// any other non-static binding raises "Virtual constructors cannot have
// additonal parameters". When the member was changed since the page was
// last seen (MarkChanged) and a constructor or destructor is chosen, it
// warns "Member was changed since defining creational wizard settings..."
// (Yes shows the page and aborts silently, No goes on, Cancel aborts
// silently). The texts are the user's texts, typos included.
//
// Main thread only.
#pragma once

#include <functional>
#include <memory>

#include "codemodel/base/CodeModelTypes.h"
#include "codemodel/base/SourceLanguageKind.h"
#include "platform/rtl/text/String.h"
#include "platform/ui/controls/Forms.h"
#include "platform/ui/controls/Menus.h"
#include "platform/ui/controls/StdCtrls.h"
#include "platform/ui/widgets/ToolBars.h"

namespace qor {

class TCreationalClassData;
class TMethodItem;

inline constexpr const Char* kCreationalWizardPageCaption = u"Creational Wizard";
inline constexpr const Char* kDesignerMethodsNoParams = u"Designer methods cannot have additonal parameters";
inline constexpr const Char* kVirtualConstructorParam = u"Selected constructor is virtual.\rAdd new parameter anyway?";
inline constexpr const Char* kVirtualConstructorsNoParams = u"Virtual constructors cannot have additonal parameters";
inline constexpr const Char* kMemberChangedSinceSettings =
    u"Member was changed since defining creational wizard settings.\r\nCreational wizard is not auto updated - "
    u"suggested only.\r\nCheck creational wizard settings?";

// What the frame asks its dialog.
class IMemberCreationalWizardHost {
 public:
  virtual ~IMemberCreationalWizardHost() = default;
  // Empty when the member has none.
  virtual String GetDefaultValue() = 0;
  virtual String GetFieldName() = 0;
  // ckProperty or ckField.
  virtual TCodeItemKind GetMemberKind() = 0;
  virtual String GetTypeName() = 0;
};

// Empty texts, ckNone.
class TNullCreationalWizardHost : public IMemberCreationalWizardHost {
 public:
  String GetDefaultValue() override { return String(); }
  String GetFieldName() override { return String(); }
  TCodeItemKind GetMemberKind() override { return ckNone; }
  String GetTypeName() override { return String(); }
};

class TCreationalWizardFrame : public TFrame {
  QOR_PERSISTENT_CLASS(TCreationalWizardFrame)

 public:
  explicit TCreationalWizardFrame(TComponent* owner);
  ~TCreationalWizardFrame() override;

  // The dialog hands itself over (nullptr: a null host on next use).
  void SetHost(std::shared_ptr<IMemberCreationalWizardHost> host) { host_ = std::move(host); }
  IMemberCreationalWizardHost& Host();

  void SetData(TCreationalClassData* data);
  TCreationalClassData* Data() const { return data_; }
  TSourceLanguageKind Language() const;
  // The data has a class whose kind has methods with bodies and
  // constructors or destructors.
  bool IsApplicable() const;
  bool Changed() const { return changed_; }
  void MarkChanged(bool value) { changed_ = value; }
  // The dialog's OK check (see the header); EQoToolsException or EAbort.
  void Validate();
  void Store();
  // Shows the frame's page (the tab sheet it lies on); also OnShowPage.
  void ShowPage();
  std::function<void()> OnShowPage;

  // ---- the presets and buttons (the user's clicks)
  void Composition();
  void Aggregate();
  void Owned();
  void AssignDefaultValue();
  void Reset();
  void SuggestConstructionCode();
  void SuggestDestructionCode();
  void Customize();

  // ---- the controls
  TComboBox* ConstructorCombo() const { return constructorCombo_; }
  TMemo* ConstructorCodeEdit() const { return constructorCode_; }
  TButton* SuggestCtorBtn() const { return suggestCtor_; }
  TCheckBox* ConstructorParamBox() const { return paramBox_; }
  TEdit* ParamNameEdit() const { return paramName_; }
  TComboBox* ParamSpecCombo() const { return paramSpec_; }
  TComboBox* DestructorCombo() const { return destructorCombo_; }
  TMemo* DestructorCodeEdit() const { return destructorCode_; }
  TButton* SuggestDtorBtn() const { return suggestDtor_; }
  TToolbar* Presets() const { return presets_; }
  TMenuItem* CompositionItem() const { return compositionItem_; }
  TMenuItem* AggregateItem() const { return aggregateItem_; }
  TMenuItem* OwnedItem() const { return ownedItem_; }
  TMenuItem* DefaultValueItem() const { return defaultValueItem_; }
  TMenuItem* ResetItem() const { return resetItem_; }
  TButton* CustomizeBtn() const { return customize_; }

 private:
  void BuildControls();
  TMenuItem* AddPreset(StringView name, StringView caption, void (TCreationalWizardFrame::*preset)());
  void ConstructorChanged();
  void DestructorChanged();
  void ParamBoxClick();
  // Sets the box; its click runs also when the state stays.
  void SetParamBox(bool checked);
  void EnsureConstructor();
  void SelectDestructor(int index);
  String Assignment(const String& left, const String& right) const;
  TMethodItem* ChosenMethod(const TComboBox& combo) const;

  std::shared_ptr<IMemberCreationalWizardHost> host_;
  TCreationalClassData* data_ = nullptr;
  bool changed_ = false;

  TGroupBox* constructorGroup_ = nullptr;
  TComboBox* constructorCombo_ = nullptr;
  TMemo* constructorCode_ = nullptr;
  TButton* suggestCtor_ = nullptr;
  TCheckBox* paramBox_ = nullptr;
  TEdit* paramName_ = nullptr;
  TComboBox* paramSpec_ = nullptr;
  TGroupBox* destructorGroup_ = nullptr;
  TComboBox* destructorCombo_ = nullptr;
  TMemo* destructorCode_ = nullptr;
  TButton* suggestDtor_ = nullptr;
  TToolbarDock* presetsDock_ = nullptr;
  TToolbar* presets_ = nullptr;
  TMenuItem* compositionItem_ = nullptr;
  TMenuItem* aggregateItem_ = nullptr;
  TMenuItem* ownedItem_ = nullptr;
  TMenuItem* defaultValueItem_ = nullptr;
  TMenuItem* resetItem_ = nullptr;
  TButton* customize_ = nullptr;
};

}  // namespace qor
