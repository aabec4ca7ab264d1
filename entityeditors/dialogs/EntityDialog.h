// The framework of the entity dialogs: the base form every entity dialog
// derives from, the shared forms that outlive one edit, and the two editor
// shapes (a shared dialog, a dialog made per call) that plug the dialogs
// into the editor factory (foundation/forms/Editable.h).
//
// A caller never names a dialog: it fills an editable and calls its Edit;
// the factory creates the editor registered for the editable's kind
// (EditorKinds.h), which runs its dialog.
//
// The OK protocol (TEntityDialog). LoadItem keeps a reference to the item
// (the caller owns it) and fills the controls while Loading() is set, then
// runs UpdateControls once. ExecuteItem shows the form modally. When the
// user presses OK, CloseQuery (only with an item and the modal result OK)
// resets the modal result to none and runs ValidateEntries; a failed rule
// raises EQoToolsException, which the modal run shows through the
// application's exception handler while the dialog stays open with what
// the user typed. When every rule passed the modal result is OK again and
// the dialog closes. After an OK the form copies its controls back
// (SaveToItem); in every case it then forgets the item and resets its
// modal result, and ExecuteItem answers whether the result was OK. So an
// item is changed only after OK, and the form never keeps a reference to
// an item beyond one edit: the module editors hand the dialogs items made
// for the edit (copies of an existing entity) and free them afterwards.
// The questions of the OK check (AskUser) go to the handler installed
// while the dialog runs; with none installed they are shown through the
// dialog service for its modal run, never answered silently.
//
// Form state. When the form is created it asks the form state store for
// its bounds under FormStateKey(); when a state was found the placement
// becomes as designed (the restored left and top stay), else the form is
// centred on the screen. Its custom state (lines name=value) goes to
// ApplyCustomState, an empty list when none is stored, so every key takes
// its default. Closing (OK or Cancel) stores the bounds and the lines of
// CollectCustomState. CustomStateFlag reads one key: a missing or
// unreadable value counts as true.
//
// Shared forms (TSharedForm): one form per editor class, created on first
// use with the application as owner and kept until FreeSharedEntityForms
// (the shut-down, or a test) frees it; a form freed by its owner is never
// reused, the slot creates a new one. Per-call forms are created for one
// Execute (without owner) and freed when it returns.
//
// Main thread only.
#pragma once

#include <memory>
#include <typeinfo>

#include "codemodel/base/SourceLanguageKind.h"
#include "entityeditors/dialogs/EditorKinds.h"
#include "foundation/forms/Editable.h"
#include "foundation/forms/FormEx.h"
#include "platform/rtl/system/Exceptions.h"
#include "platform/rtl/text/String.h"
#include "platform/ui/controls/StdCtrls.h"

namespace qor {

class TCodeItem;
class TCodeSnippetStore;
class TPageControl;
class TQorDocFrame;
class TSnippetComboBox;
class TTabSheet;
class TTypeNameEdit;

inline constexpr const Char* kInvalidTypecast = u"Invalid class typecast";
// The refusal of a function-like routine without a result type.
inline constexpr const Char* kFunctionsCannotBeVoid = u"Functions cannot be void";

// The keys of the custom state that the entity dialogs use.
inline constexpr const Char* kParamWizardStateKey = u"ParamWizard";
inline constexpr const Char* kShowOptionsStateKey = u"ShowOptions";
inline constexpr const Char* kImplementationStateKey = u"Implementation";

// What a dialog shows of its entity for the documentation macros, read
// from its controls; a value the entity does not have stays empty.
struct TDocMacroValues {
  String className{};
  String memberName{};
  String parameters{};
  String typeName{};
  String visibility{};
};

// The documentation macros every entity dialog answers: classname,
// membername, parameters, typename and visibility from values, modulename
// the module file of item (empty without an item). False for any other
// name.
[[nodiscard]] bool ResolveEntityDocMacro(const TCodeItem* item, const TDocMacroValues& values, const String& name,
                                         String& value);

// The snippet store of language (made when missing); null without the
// snippet stores.
TCodeSnippetStore* LanguageSnippets(TSourceLanguageKind language);
// Shows the snippet name of language's store in combo; without the snippet
// stores nothing is chosen.
void SetLanguageSnippet(TSourceLanguageKind language, TSnippetComboBox& combo, const String& name);

class TEntityDialog : public TFormEx {
  QOR_PERSISTENT_CLASS(TEntityDialog)

 public:
  // Screen-centred, a dialog border, until a stored state says otherwise.
  explicit TEntityDialog(TComponent* owner);

  // Keeps the item and fills the controls from it (see the header).
  void LoadItem(TEditable& item);
  // Shows the form modally on the loaded item; true after OK. Without a
  // loaded item EInvalidOperation.
  [[nodiscard]] bool ExecuteItem();
  TEditable* Item() const { return item_; }
  bool Loading() const { return loading_; }

  // The OK check of the header, then OnCloseQuery.
  bool CloseQuery() override;

  // The value of key in lines name=value: "True"/"False" ignoring case;
  // a missing or unreadable value gives true.
  static bool CustomStateFlag(const TStrings& state, StringView key);

 protected:
  virtual void LoadFromItem(TEditable& /*item*/) {}
  // Raises EQoToolsException with the message of the first failed rule.
  virtual void ValidateEntries() {}
  virtual void SaveToItem(TEditable& /*item*/) {}
  // The enabled state of the controls, after loading.
  virtual void UpdateControls() {}
  virtual void ApplyCustomState(const TStrings& /*state*/) {}
  virtual void CollectCustomState(TStrings& /*state*/) const {}
  // The name under which the form state is stored; empty: the class name.
  virtual String FormStateKey() const { return String(); }

  // ---- what the dialogs build alike (the controls are the form's)
  // A page of pages.
  TTabSheet* AddPage(TPageControl& pages, StringView name, StringView caption);
  // The type edit ("TypeEdit") in the place and the tab order of the stub
  // edit it stands for ("TypeSelectorStub", kept hidden), label's focus
  // control.
  TTypeNameEdit* PlaceTypeEdit(TWinControl& parent, TLabel& label, const TRect& bounds, TSourceLanguageKind language);
  // "OKBtn" (the default button, modal result OK) at left, top and
  // "CancelBtn" (the cancel button) 81 pixels to its right.
  void PlaceOkCancelButtons(int left, int top, TButton*& ok, TButton*& cancel);
  // The documentation frame ("DocFrame") filling page, its macros answered
  // by ResolveDocMacro.
  TQorDocFrame* PlaceDocFrame(TTabSheet& page, int width, int height);
  // The value of a documentation macro of the dialog; false for a name it
  // does not know.
  [[nodiscard]] virtual bool ResolveDocMacro(const String& /*name*/, String& /*value*/) { return false; }
  // A custom state value: "True" or "False".
  static String StateFlag(bool on) { return on ? u"True" : u"False"; }

  // Restores the form state.
  void DoCreate() override;
  // The first page of the first page control, the focus on its first
  // control.
  void DoShow() override;
  // Stores the form state.
  void DoClose(TCloseAction& action) override;

 private:
  TEditable* item_ = nullptr;
  bool loading_ = false;
};

// ---- shared forms ----------------------------------------------------------------

class TSharedFormSlot {
 public:
  TSharedFormSlot();
  virtual ~TSharedFormSlot();
  TSharedFormSlot(const TSharedFormSlot&) = delete;
  TSharedFormSlot& operator=(const TSharedFormSlot&) = delete;
  // Frees the form when one exists.
  virtual void Free() = 0;
};

template <class F>
class TSharedForm : public TSharedFormSlot {
 public:
  ~TSharedForm() override { Free(); }
  // The form, created with the application as owner when there is none.
  F& Get() {
    if (!ref_) {
      // Not through CreateForm: a dialog never becomes the main form.
      F* form = new F(Application());
      ref_ = TControlRef<F>(form);
      form->AfterConstruction();
    }
    return *ref_.Get();
  }
  // The form when it exists.
  F* Peek() const { return ref_.Get(); }
  void Free() override {
    F* form = ref_.Get();
    ref_ = TControlRef<F>();
    delete form;
  }

 private:
  TControlRef<F> ref_;
};

// Frees the form of every shared slot (shut-down, tests).
void FreeSharedEntityForms();

// ---- editors ------------------------------------------------------------------------

// The editable as the class an editor edits; EInvalidCast otherwise.
template <class T>
T& CastEditable(TEditable& editable) {
  T* item = dynamic_cast<T*>(&editable);
  if (!item) throw EInvalidCast(kInvalidTypecast);
  return *item;
}

// An editor whose dialog is one shared form: the constructor checks the
// class and loads the item into the form, Execute runs it.
template <class Item, class Form>
class TSharedDialogEditor : public TQoEditor {
 public:
  explicit TSharedDialogEditor(TEditable& editable) : TQoEditor(editable) {
    Item& item = CastEditable<Item>(editable);
    SharedForm().Get().LoadItem(item);
  }
  bool Execute() override { return SharedForm().Get().ExecuteItem(); }
  static TSharedForm<Form>& SharedForm() {
    static TSharedForm<Form> slot;
    return slot;
  }
};

// An editor whose dialog is made for each Execute and freed afterwards.
template <class Item, class Form>
class TPerCallDialogEditor : public TQoEditor {
 public:
  explicit TPerCallDialogEditor(TEditable& editable) : TQoEditor(editable), item_(&CastEditable<Item>(editable)) {}
  bool Execute() override {
    std::unique_ptr<Form> form(CreateForm<Form>(nullptr));
    form->LoadItem(*item_);
    return form->ExecuteItem();
  }

 protected:
  Item& EditedItem() const { return *item_; }

 private:
  Item* item_;
};

// ---- start-up ------------------------------------------------------------------------

// Registers an editor class with the editor factory (a kind registered
// already keeps its class) and remembers it for DoneEntityEditors.
void RegisterEntityEditor(const TQoEditorClass& editorClass);
// The start-up of the entity editors: the type preset and type name stores
// (TypeNames.h), the default dialog presets file (DialogPresets.h), then the editor classes of this folder.
void InitEntityEditors();
// Unregisters what RegisterEntityEditor registered, frees the shared forms
// and the stores.
void DoneEntityEditors();

}  // namespace qor
