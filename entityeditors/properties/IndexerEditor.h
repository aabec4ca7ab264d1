// The indexer dialog: TIndexerTemplateEditor (editor kind
// ekIndexerTemplate) edits the TIndexerTemplateInfo of Add Indexer in a
// dialog made for each call (TQorIndexerForm, "Add %s indexer property";
// pages "Indexer" and "Documentation"): a Pascal array property (default or
// not) or a C# indexer, implemented from a template of the shared Indexers
// folder (wizards/templates/IndexerTemplates.h). The module editor writes
// the property, its accessors, the template's declarations and its
// constructor and destructor code after OK.
//
// The template combo lists "«do not apply indexer implementation»" and the
// templates' descriptions, or only "«no indexer implementations found»"
// when the language has none. Choosing a template checks "Create getter"
// ("Create setter") when it has getter (setter) code; those boxes are never
// enabled for the user. A read (write) binding combo is enabled for Pascal
// with getter (setter) code; its visibility combo also for C# from C# 2 on.
// NameEdit and DefaultArrayBox are Pascal's: a C# indexer is named "this".
//
// OK, in this order: every character up to U+0020 leaves the name; the
// parameters must not be blank ("Indexer requires array parameters.") and
// pass the language's parameter list check; the item checks the name; a
// template must be chosen ("No indexer implementation selected."), with an
// accessor ("Indexer property without accessors is not supported."); the
// type must not be void ("Void properties are not allowed"); a published
// (automated) indexer needs a publishable (automatable) type. Each refusal
// keeps the dialog open.
//
// Copy back: name, not static, no override, visibility, type, not
// multicast, an array property (default from the box), the parameters, the
// accessors the template has (read and write access), no state field; for
// Pascal the accessor bindings and visibilities, a const write parameter
// named by the preferences; the chosen template (Chosen, and for a Pascal
// item its code and declarations, the accessor code as whole bodies:
// statements inside begin and end); the documentation.
//
// The constructor and destructor that receive the template's code are
// chosen by the module editor (the class's first constructor and its
// destructor, new ones where there are none); the dialog shows no choice.
//
// Main thread only.
#pragma once

#include <memory>

#include "codemodel/language/LanguageInterfaces.h"
#include "editing/records/EditInfoItems.h"
#include "entityeditors/controls/VisibilitySelectors.h"
#include "entityeditors/dialogs/EntityDialog.h"
#include "entityeditors/edits/TypeNames.h"
#include "platform/ui/controls/StdCtrls.h"
#include "platform/ui/widgets/ComCtrls.h"
#include "wizards/templates/IndexerTemplates.h"

namespace qor {

class TQorDocFrame;

inline constexpr const Char* kIndexerFormName = u"QorIndexerForm";
inline constexpr const Char* kAddIndexerCaption = u"Add %s indexer property";
inline constexpr const Char* kNoIndexerTemplate = u"\u00abdo not apply indexer implementation\u00bb";
inline constexpr const Char* kNoIndexerTemplatesFound = u"\u00abno indexer implementations found\u00bb";
inline constexpr const Char* kIndexerTemplateHint = u"Select Indexer implementaton template. Templates stored in\r\n";
inline constexpr const Char* kIndexerNeedsParams = u"Indexer requires array parameters.";
inline constexpr const Char* kNoIndexerTemplateSelected = u"No indexer implementation selected.";
inline constexpr const Char* kIndexerWithoutAccessors = u"Indexer property without accessors is not supported.";
inline constexpr const Char* kIndexerBindingNames[] = {u"Non Virtual", u"Virtual", u"Override"};

class TQorIndexerForm : public TEntityDialog {
  QOR_PERSISTENT_CLASS(TQorIndexerForm)

 public:
  explicit TQorIndexerForm(TComponent* owner);
  ~TQorIndexerForm() override;

  TIndexerTemplateInfo* IndexerItem() const;
  TSourceLanguageKind Language() const { return language_; }
  // The templates of the item's language (nullptr before an item).
  const TIndexerTemplateStore* Store() const { return store_.get(); }
  // The selected template; nullptr for none.
  const TIndexerTemplate* SelectedTemplate() const;
  // After OK: a copy of the template chosen.
  const TIndexerTemplate& Chosen() const { return chosen_; }

  TPageControl* PageControl() const { return pages_; }
  TEdit* NameEdit() const { return nameEdit_; }
  TCheckBox* DefaultArrayBox() const { return defaultArrayBox_; }
  TComboBox* ArrayEdit() const { return arrayEdit_; }
  TVisibilityCombo* VisibilityCombo() const { return visibility_; }
  TTypeNameEdit* TypeEdit() const { return typeEdit_; }
  TComboBox* ImplementationCombo() const { return implementationCombo_; }
  TComboBox* ReadBindingCombo() const { return readBinding_; }
  TVisibilityCombo* ReadVisibilityCombo() const { return readVisibility_; }
  TCheckBox* GetterBox() const { return getterBox_; }
  TComboBox* WriteBindingCombo() const { return writeBinding_; }
  TVisibilityCombo* WriteVisibilityCombo() const { return writeVisibility_; }
  TCheckBox* SetterBox() const { return setterBox_; }
  TQorDocFrame* DocFrame() const { return docFrame_; }
  TButton* OKBtn() const { return okBtn_; }
  TButton* CancelBtn() const { return cancelBtn_; }

 protected:
  void LoadFromItem(TEditable& item) override;
  void ValidateEntries() override;
  void SaveToItem(TEditable& item) override;
  [[nodiscard]] bool ResolveDocMacro(const String& name, String& value) override;

 private:
  void BuildControls();
  void ImplementationChange();
  void SetLanguage(TSourceLanguageKind language);

  TSourceLanguageKind language_ = TSourceLanguageKind::lanUndefined;
  std::unique_ptr<TIndexerTemplateStore> store_;
  TIndexerTemplate chosen_;
  TClassItem* ownerClass_ = nullptr;

  TPageControl* pages_ = nullptr;
  TTabSheet* indexerPage_ = nullptr;
  TTabSheet* docPage_ = nullptr;
  TLabel* nameLabel_ = nullptr;
  TEdit* nameEdit_ = nullptr;
  TCheckBox* defaultArrayBox_ = nullptr;
  TComboBox* arrayEdit_ = nullptr;
  TVisibilityCombo* visibility_ = nullptr;
  TTypeNameEdit* typeEdit_ = nullptr;
  TComboBox* implementationCombo_ = nullptr;
  TComboBox* readBinding_ = nullptr;
  TVisibilityCombo* readVisibility_ = nullptr;
  TCheckBox* getterBox_ = nullptr;
  TComboBox* writeBinding_ = nullptr;
  TVisibilityCombo* writeVisibility_ = nullptr;
  TCheckBox* setterBox_ = nullptr;
  TQorDocFrame* docFrame_ = nullptr;
  TButton* okBtn_ = nullptr;
  TButton* cancelBtn_ = nullptr;
};

class TIndexerTemplateEditor : public TPerCallDialogEditor<TIndexerTemplateInfo, TQorIndexerForm> {
 public:
  static constexpr TQoEditorClass kClass{u"TIndexerTemplateEditor", ekIndexerTemplate,
                                         &ConstructEditor<TIndexerTemplateEditor>};
  using TPerCallDialogEditor::TPerCallDialogEditor;
};

// What the C# module editor's Add Indexer asks: the dialog on indexer, and
// on OK the template chosen into implementation; true on OK.
struct TIndexerImplementation;
[[nodiscard]] bool EditCSharpIndexer(TIndexerTemplateInfo& indexer, TIndexerImplementation& implementation);

// Registers TIndexerTemplateEditor with the editor factory (the add-in's
// start-up, after InitEntityEditors; DoneEntityEditors unregisters it).
void InitIndexerEditor();

}  // namespace qor
