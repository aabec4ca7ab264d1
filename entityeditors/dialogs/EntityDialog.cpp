/*
 * Carries one edit through an entity dialog, keeps the forms that outlive an edit and plugs the
 * editor classes into the factory. Control runs from LoadItem through ExecuteItem into the modal
 * run, where closing passes CloseQuery, and SaveToItem follows once the result is OK; derived
 * dialogs supply the virtual steps in between. The shared form slots and the registered editor
 * classes are two process-wide lists without a lock. InitEntityEditors needs an existing editor
 * factory, and DoneEntityEditors takes down what it set up.
 */
#include "entityeditors/dialogs/EntityDialog.h"

#include <algorithm>
#include <vector>

#include "codemodel/model/items/CodeItem.h"
#include "entityeditors/controls/SnippetComboBox.h"
#include "entityeditors/dialogs/CSMethodEditor.h"
#include "entityeditors/dialogs/DialogPresets.h"
#include "entityeditors/dialogs/MethodEditor.h"
#include "entityeditors/dialogs/ProcedureEditor.h"
#include "entityeditors/edits/TypeNames.h"
#include "foundation/core/QoStrUtils.h"
#include "foundation/core/UserQuestions.h"
#include "foundation/stores/FormStateStore.h"
#include "platform/rtl/system/ScopeExit.h"
#include "platform/ui/widgets/ExtCtrls.h"
#include "tools/doc/DocFrame.h"
#include "wizards/snippets/CodeSnippets.h"

namespace qor {

// Names match ignoring case. An unknown name answers false and leaves value as it was.
bool ResolveEntityDocMacro(const TCodeItem* item, const TDocMacroValues& values, const String& name, String& value) {
  if (SameText(name, u"classname")) {
    value = values.className;
  } else if (SameText(name, u"membername")) {
    value = values.memberName;
  } else if (SameText(name, u"parameters")) {
    value = values.parameters;
  } else if (SameText(name, u"typename")) {
    value = values.typeName;
  } else if (SameText(name, u"visibility")) {
    value = values.visibility;
  } else if (SameText(name, u"modulename")) {
    value = item != nullptr ? item->GetModuleFileName() : String();
  } else {
    return false;
  }
  return true;
}

TCodeSnippetStore* LanguageSnippets(TSourceLanguageKind language) {
  TCodeSnippetStores* stores = CodeSnippetStores();
  return stores != nullptr ? &stores->StoreFor(static_cast<std::uint8_t>(language)) : nullptr;
}

void SetLanguageSnippet(TSourceLanguageKind language, TSnippetComboBox& combo, const String& name) {
  if (TCodeSnippetStore* store = LanguageSnippets(language))
    store->SetSnippetComboText(combo, name);
  else
    combo.SetItemIndex(-1);
}

// ---- TEntityDialog -----------------------------------------------------------------

TEntityDialog::TEntityDialog(TComponent* owner) : TFormEx(owner) {
  SetPosition(TPosition::poScreenCenter);
  SetBorderStyle(TFormBorderStyle::bsDialog);
}

void TEntityDialog::LoadItem(TEditable& item) {
  item_ = &item;
  loading_ = true;
  {
    // The flag is cleared also when LoadFromItem raises, for example on a failed cast;
    // UpdateControls is then not reached.
    ScopeExit done([this] { loading_ = false; });
    LoadFromItem(item);
  }
  UpdateControls();
}

bool TEntityDialog::ExecuteItem() {
  if (!item_) throw EInvalidOperation(u"No item is loaded into the dialog");
  // The questions of the OK check are the user's: a caller that installed
  // no handler (a road outside the command table) gets them shown, never
  // answered silently.
  TQuestionHandler previous = SetQuestionHandler(TQuestionHandler());
  // Installing an empty handler is how the current one is read, since the call hands back the old
  // handler. It goes straight back in, or the dialog route takes its place when there was none.
  SetQuestionHandler(previous ? previous : RouteQuestionsToDialogs());
  ScopeExit restore([&previous] { SetQuestionHandler(std::move(previous)); });
  // Scope exits run in reverse order, so the item is forgotten first and the question handler
  // restored last. Both come after SaveToItem, which still finds item_ set, and both also run when
  // ShowModal or SaveToItem raises.
  ScopeExit forget([this] {
    item_ = nullptr;
    SetModalResult(mrNone);
  });
  TModalResult result = ShowModal();
  if (result != mrOk) return false;
  SaveToItem(*item_);
  return true;
}

bool TEntityDialog::CloseQuery() {
  if (item_ && ModalResult() == mrOk) {
    // With the result already at none, an exception from ValidateEntries leaves no OK behind that
    // could end the modal run.
    SetModalResult(mrNone);
    ValidateEntries();
    SetModalResult(mrOk);
  }
  return TFormEx::CloseQuery();
}

bool TEntityDialog::CustomStateFlag(const TStrings& state, StringView key) {
  for (int i = 0; i < state.Count(); ++i) {
    String line = state.Get(i);
    auto eq = line.find(u'=');
    // For the line ParamWizard=False and the key ParamWizard, eq is 11 and the value is read from
    // position 12. Lines without an equals sign or with another key are passed over, and the first
    // matching line decides.
    if (eq == String::npos || !SameText(StringView(line).substr(0, eq), key)) continue;
    try {
      return StrToBoolean(StringView(line).substr(eq + 1));
    } catch (const Exception&) {
      return true;
    }
  }
  return true;
}

TTabSheet* TEntityDialog::AddPage(TPageControl& pages, StringView name, StringView caption) {
  auto* page = new TTabSheet(this);
  page->SetName(String(name));
  page->SetCaption(String(caption));
  page->SetPageControl(&pages);
  return page;
}

TTypeNameEdit* TEntityDialog::PlaceTypeEdit(TWinControl& parent, TLabel& label, const TRect& bounds,
                                            TSourceLanguageKind language) {
  const int width = bounds.Width();
  const int height = bounds.Height();
  auto* stub = new TEdit(this);
  stub->SetName(u"TypeSelectorStub");
  stub->SetBounds(bounds.Left, bounds.Top, width, height);
  stub->SetParent(&parent);
  auto* edit = new TTypeNameEdit(this);
  edit->SetName(u"TypeEdit");
  edit->SetBounds(bounds.Left, bounds.Top, width, height);
  edit->SetParent(&parent);
  // The stub was parented first and holds the tab position wanted here; the edit takes it over
  // before the stub is hidden.
  edit->SetTabOrder(stub->TabOrder());
  stub->SetVisible(false);
  edit->SetLanguage(language);
  label.SetFocusControl(edit);
  return edit;
}

void TEntityDialog::PlaceOkCancelButtons(int left, int top, TButton*& ok, TButton*& cancel) {
  ok = new TButton(this);
  ok->SetName(u"OKBtn");
  ok->SetCaption(u"OK");
  ok->SetBounds(left, top, 75, 25);
  ok->SetParent(this);
  ok->SetModalResult(mrOk);
  ok->SetDefault(true);
  cancel = new TButton(this);
  cancel->SetName(u"CancelBtn");
  cancel->SetCaption(u"Cancel");
  cancel->SetBounds(left + 81, top, 75, 25);
  cancel->SetParent(this);
  cancel->SetModalResult(mrCancel);
  cancel->SetCancel(true);
}

TQorDocFrame* TEntityDialog::PlaceDocFrame(TTabSheet& page, int width, int height) {
  auto* frame = new TQorDocFrame(this);
  frame->SetName(u"DocFrame");
  frame->SetBounds(0, 0, width, height);
  frame->SetParent(&page);
  // The virtual method is asked when a macro is resolved, so the answer comes from the controls as
  // they are at that moment.
  frame->MacroResolver().OnResolveMacro = [this](const String& name, String& value) {
    return ResolveDocMacro(name, value);
  };
  frame->HookParentForm(*this);
  return frame;
}

void TEntityDialog::DoCreate() {
  TFormStateStore& store = FormStateStore();
  // The constructor asked for a centred form, which would override the restored left and top;
  // poDesigned keeps them.
  if (store.RestoreBounds(*this, FormStateKey())) SetPosition(TPosition::poDesigned);
  TStringList state;
  TFormState* stored = store.States().Find(FormStateKey().empty() ? ClassName() : FormStateKey());
  if (stored) state.SetText(stored->CustomState);
  ApplyCustomState(state);
  TFormEx::DoCreate();
}

void TEntityDialog::DoShow() {
  TFormEx::DoShow();
  // Looks at the direct children of the form, skips a page control without pages and stops at the
  // first one that has some.
  for (int i = 0; i < ControlCount(); ++i) {
    auto* pages = dynamic_cast<TPageControl*>(Controls(i));
    if (!pages || pages->PageCount() == 0) continue;
    pages->SetActivePageIndex(0);
    TTabSheet* first = pages->Pages(0);
    if (first->CanFocus()) first->SelectFirst();
    break;
  }
}

void TEntityDialog::DoClose(TCloseAction& action) {
  TFormStateStore& store = FormStateStore();
  store.StoreBounds(*this, FormStateKey());
  TStringList state;
  CollectCustomState(state);
  store.FindOrAdd(*this, FormStateKey())->CustomState = state.Text();
  TFormEx::DoClose(action);
}

// ---- shared forms ----------------------------------------------------------------

namespace {

// The list exists from the first call on, whatever order static slots are constructed in. It is
// complete before the calling slot's constructor ends, so it is destroyed after that static slot,
// whose destructor can still erase its entry.
std::vector<TSharedFormSlot*>& Slots() {
  static std::vector<TSharedFormSlot*> slots;
  return slots;
}

std::vector<const TQoEditorClass*>& RegisteredEditors() {
  static std::vector<const TQoEditorClass*> editors;
  return editors;
}

}  // namespace

TSharedFormSlot::TSharedFormSlot() { Slots().push_back(this); }

TSharedFormSlot::~TSharedFormSlot() {
  auto& slots = Slots();
  slots.erase(std::remove(slots.begin(), slots.end(), this), slots.end());
}

void FreeSharedEntityForms() {
  // Works on a copy, so a slot that comes or goes while a form is freed does not disturb the loop.
  // The slots stay registered, and a later Get creates a new form.
  std::vector<TSharedFormSlot*> slots = Slots();
  for (TSharedFormSlot* slot : slots) slot->Free();
}

// ---- start-up ------------------------------------------------------------------------

void RegisterEntityEditor(const TQoEditorClass& editorClass) {
  TEditorFactory* factory = TEditorFactory::Instance();
  if (!factory) throw EInvalidOperation(u"The editor factory does not exist");
  int index = -1;
  // A class found under this id is left alone and not remembered, so DoneEntityEditors does not
  // remove a registration made elsewhere.
  if (factory->FindEditorClass(editorClass.editorId, index)) return;
  factory->RegisterEditor(editorClass);
  // Keeps the address, so editorClass must live until DoneEntityEditors has run.
  RegisteredEditors().push_back(&editorClass);
}

void InitEntityEditors() {
  InitTypeNameStores();
  InitDialogPresets();
  RegisterEntityEditor(TProcedureEditor::kClass);
  RegisterEntityEditor(TMethodEditor::kClass);
  RegisterEntityEditor(TCSMethodEditor::kClass);
}

void DoneEntityEditors() {
  auto& editors = RegisteredEditors();
  if (TEditorFactory* factory = TEditorFactory::Instance()) {
    for (const TQoEditorClass* editorClass : editors) {
      int index = -1;
      // Unregisters only when the factory still answers this very object for the id; another class
      // now holding the id stays.
      if (factory->FindEditorClass(editorClass->editorId, index) == editorClass)
        factory->UnregisterEditor(*editorClass);
    }
  }
  editors.clear();
  // The forms are freed while the type name stores still exist, the reverse of the start-up order.
  FreeSharedEntityForms();
  DoneTypeNameStores();
}

}  // namespace qor
