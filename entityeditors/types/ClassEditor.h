// The class dialogs: TPascalClassEditor (editor kind ekPascalClass) and
// TCSharpClassEditor (ekCSharpClass) edit the declaration of a class-like
// TClassItem (class, interface, record, object, dispinterface, helpers; in
// C# class, interface and struct) in the shared forms
// TQoPascalClassEditorForm and TQoCSharpClassEditorForm, pages "Class" (its
// caption the kind's keyword) and "Documentation". The members are edited
// elsewhere.
//
// Controls (names as the dialog scripts use them): NameEdit, AncestorBox
// (the known types of the item's kind; "A, B" where the kind allows several
// ancestors), InfoEdit under InfoLabel (the interfaces; in Pascal the GUID of
// an interface or dispinterface, the target of a helper), DirectiveCombo
// ("Normal", "Abstract", "Sealed"), VisibilityCombo, PartialBox, StaticBox.
// Pascal adds GUIDBtn, HintDirsBtn, PackedBox and ForwardBox; C# adds NewBox
// and UnsafeBox.
//
// Load. Where the list of interfaces applies (the kind supports interfaces;
// in Pascal, not for helpers) InfoEdit is a drop-down of the known interface
// names and the history "InterfaceSupport", sorted, each name once under the
// language's case rule. An interface shows its GUID, a helper its target;
// a helper that implements interfaces shows kHelperInterfacesInfo once. In
// Pascal ForwardBox and VisibilityCombo are enabled only for a type declared
// at module level; VisibilityCombo offers private and public.
//
// The GUID button puts a new random (version 4) GUID into InfoEdit as
// '{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}'; when the system gives none:
// "Unable to retrieve GUID".
//
// OK trims name, ancestor and InfoEdit, then checks, in this order: the
// item's name check; the ancestor list (it must split, hold one name unless
// the kind allows several, each a dotted identifier, a generic one by its
// name without its type parameters, none twice); the interface list
// likewise; then the language's rules (Pascal: interfaces need an ancestor,
// a helper's target is a dotted identifier; C#: a private type is neither
// abstract nor sealed, New only on nested types, a static class has no
// ancestor, interfaces, protected visibility, abstract or sealed). Each
// refusal keeps the dialog open (EntityDialog.h).
//
// Copy back: name, the first ancestor and the others (where allowed), the
// interfaces, the visibility (a nested Pascal type keeps its own), the
// directives exactly as the controls give them, the documentation; Pascal
// also the forward flag, hint directives, GUID or helper target (a helper's
// interfaces stay as they were). Closing (OK or Cancel) puts InfoEdit's text
// on the "InterfaceSupport" history where the interface list applies.
//
// Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

#include "codemodel/language/LanguageInterfaces.h"
#include "codemodel/model/items/ClassItems.h"
#include "entityeditors/controls/HintDirectives.h"
#include "entityeditors/controls/VisibilitySelectors.h"
#include "entityeditors/dialogs/EntityDialog.h"
#include "platform/ui/controls/StdCtrls.h"
#include "platform/ui/widgets/ComCtrls.h"

namespace qor {

class TQorDocFrame;

inline constexpr const Char* kInterfaceSupportHistoryKey = u"InterfaceSupport";
inline constexpr const Char* kUnableToRetrieveGuid = u"Unable to retrieve GUID";
inline constexpr const Char* kInvalidAncestorList = u"Invalid ancestor list";
inline constexpr const Char* kDuplicateAncestor = u"Duplicate ancestor defined";
inline constexpr const Char* kInvalidInterfaceList = u"Invalid interface list";
inline constexpr const Char* kDuplicateInterface = u"Duplicate interface defined";
inline constexpr const Char* kAncestorForInterfaces = u"Ancestor must be defined to support interfaces.";
inline constexpr const Char* kAncestorForHelperInterfaces = u"Ancestor must be defined for supported interfaces.";
inline constexpr const Char* kInvalidPrivateStyle = u"Invalid style (%s) for private classifier";
inline constexpr const Char* kNewOnlyNested = u"New modifier only allowed for nested classifiers";
inline constexpr const Char* kStaticNoAncestor = u"Static classes cannot specify ancestor or interface support";
inline constexpr const Char* kStaticNotProtected = u"Static classes cannot have (internal) protected visibility";
inline constexpr const Char* kStaticNotSealedOrAbstract = u"Static classes cannot be sealed or abstract";
inline constexpr const Char* kHelperInterfacesInfo =
    u"This dialog cannot be used to edit interface support for helpers.\r\nUsing this dialog is safe and does not "
    u"modify existing interface support.\r\nTo change interface support, please, use the IDE code editor.";

// The 16 bytes of a GUID.
using TGuidBytes = std::array<std::uint8_t, 16>;
// A source of GUIDs; raises (anything) when it has none to give.
using TGuidSource = std::function<TGuidBytes()>;
// A version-4 GUID from the operating system's random source.
TGuidBytes NewRandomGuid();
// The registry form "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}", upper case.
String GuidToString(const TGuidBytes& guid);

class TQoClassEditorForm : public TEntityDialog {
  QOR_PERSISTENT_CLASS(TQoClassEditorForm)

 public:
  explicit TQoClassEditorForm(TComponent* owner);
  ~TQoClassEditorForm() override;

  TClassItem* ClassItem() const;
  TClassKind ClassKind() const { return classKind_; }

  TPageControl* PageControl() const { return pages_; }
  TTabSheet* ClassPage() const { return classPage_; }
  TLabel* NameLabel() const { return nameLabel_; }
  TEdit* NameEdit() const { return nameEdit_; }
  TComboBox* AncestorBox() const { return ancestorBox_; }
  TLabel* InfoLabel() const { return infoLabel_; }
  TComboBox* InfoEdit() const { return infoEdit_; }
  TComboBox* DirectiveCombo() const { return directiveCombo_; }
  TVisibilityCombo* VisibilityCombo() const { return visibilityCombo_; }
  TCheckBox* PartialBox() const { return partialBox_; }
  TCheckBox* StaticBox() const { return staticBox_; }
  TButton* OKBtn() const { return okBtn_; }
  TButton* CancelBtn() const { return cancelBtn_; }
  TQorDocFrame* DocFrame() const { return docFrame_; }

  // Whether InfoEdit lists interfaces.
  virtual bool SupportsInterfaceList() const;

 protected:
  // Caption and page caption from the kind's keyword; the language adds
  // the enabled states.
  virtual void SetClassKind(TClassKind kind);
  virtual TClassDirectives GetDirectives() const;
  virtual void SetDirectives(TClassDirectives directives);

  void LoadFromItem(TEditable& item) override;
  void ValidateEntries() override;
  void SaveToItem(TEditable& item) override;
  [[nodiscard]] bool ResolveDocMacro(const String& name, String& value) override;
  void DoClose(TCloseAction& action) override;

  TCheckBox* MakeBox(StringView name, StringView caption, int left, int top);
  // The classifier of the edited kind in the item's language; nullptr
  // before the languages exist.
  const TClassifierKind* Classifier() const { return classifier_.get(); }
  // The item's language (Pascal when it has none).
  TSourceLanguage& Language() const;
  // The kind keyword the caption shows.
  virtual String KindKeyword(TClassKind kind) const;
  // Checks a list of names ("A, B"); the names into names.
  void CheckNameList(const String& text, bool several, const Char* invalid, const Char* duplicate,
                     TStringList& names) const;

 private:
  TPageControl* pages_ = nullptr;
  TTabSheet* classPage_ = nullptr;
  TTabSheet* docPage_ = nullptr;
  TLabel* nameLabel_ = nullptr;
  TEdit* nameEdit_ = nullptr;
  TComboBox* ancestorBox_ = nullptr;
  TLabel* infoLabel_ = nullptr;
  TComboBox* infoEdit_ = nullptr;
  TComboBox* directiveCombo_ = nullptr;
  TVisibilityCombo* visibilityCombo_ = nullptr;
  TCheckBox* partialBox_ = nullptr;
  TCheckBox* staticBox_ = nullptr;
  TButton* okBtn_ = nullptr;
  TButton* cancelBtn_ = nullptr;
  TQorDocFrame* docFrame_ = nullptr;

  TClassKind classKind_ = clClass;
  std::shared_ptr<TClassifierKind> classifier_;
};

class TQoPascalClassEditorForm : public TQoClassEditorForm {
  QOR_PERSISTENT_CLASS(TQoPascalClassEditorForm)

 public:
  explicit TQoPascalClassEditorForm(TComponent* owner);

  TButton* GUIDBtn() const { return guidBtn_; }
  THintDirsButton* HintDirsBtn() const { return hintDirsBtn_; }
  TCheckBox* PackedBox() const { return packedBox_; }
  TCheckBox* ForwardBox() const { return forwardBox_; }

  bool SupportsInterfaceList() const override;
  // Where the GUID button takes its GUIDs (NewRandomGuid by default).
  TGuidSource GuidSource;

 protected:
  void SetClassKind(TClassKind kind) override;
  TClassDirectives GetDirectives() const override;
  void SetDirectives(TClassDirectives directives) override;
  void LoadFromItem(TEditable& item) override;
  void ValidateEntries() override;
  void SaveToItem(TEditable& item) override;

 private:
  void AssignGuid();
  bool ModuleLevel() const;
  bool IsHelperKind() const { return ClassKind() == clHelper || ClassKind() == clRecordHelper; }
  bool IsInterfaceKind() const { return ClassKind() == clInterface || ClassKind() == clDispInterface; }

  TButton* guidBtn_ = nullptr;
  THintDirsButton* hintDirsBtn_ = nullptr;
  TCheckBox* packedBox_ = nullptr;
  TCheckBox* forwardBox_ = nullptr;
};

class TQoCSharpClassEditorForm : public TQoClassEditorForm {
  QOR_PERSISTENT_CLASS(TQoCSharpClassEditorForm)

 public:
  explicit TQoCSharpClassEditorForm(TComponent* owner);

  TCheckBox* NewBox() const { return newBox_; }
  TCheckBox* UnsafeBox() const { return unsafeBox_; }

 protected:
  void SetClassKind(TClassKind kind) override;
  TClassDirectives GetDirectives() const override;
  void SetDirectives(TClassDirectives directives) override;
  void ValidateEntries() override;
  String KindKeyword(TClassKind kind) const override;

 private:
  TCheckBox* newBox_ = nullptr;
  TCheckBox* unsafeBox_ = nullptr;
};

class TPascalClassEditor : public TSharedDialogEditor<TClassItem, TQoPascalClassEditorForm> {
 public:
  static constexpr TQoEditorClass kClass{u"TPascalClassEditor", ekPascalClass, &ConstructEditor<TPascalClassEditor>};
  using TSharedDialogEditor::TSharedDialogEditor;
};

class TCSharpClassEditor : public TSharedDialogEditor<TClassItem, TQoCSharpClassEditorForm> {
 public:
  static constexpr TQoEditorClass kClass{u"TCSharpClassEditor", ekCSharpClass, &ConstructEditor<TCSharpClassEditor>};
  using TSharedDialogEditor::TSharedDialogEditor;
};

}  // namespace qor
