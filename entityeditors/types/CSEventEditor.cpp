// The C# form of the event dialogs (EventEditor.h).
#include "codemodel/language/LanguageInterfaces.h"
#include "editing/csharp/editor/CSharpModuleEditor.h"
#include "entityeditors/types/EventEditor.h"

namespace qor {

// ---- C# ---------------------------------------------------------------------------------------------------

TQoCSEventEditorForm::TQoCSEventEditorForm(TComponent* owner)
    : TQoEventEditorForm(owner, TSourceLanguageKind::lanCSharp) {
  SetName(u"QoCSEventEditorForm");
  // The base form's multicast box serves here as the choice of add and remove accessors;
  // SaveToItem stores it as IsMulticast.
  MulticastBox()->SetCaption(u"add/&remove accessor methods");
  modifiersFrame_ = PlaceControl<TQorCSModifiersFrame>(EventPage(), u"ModifiersFrame", 8, 250, 436, 100);
  modifiersFrame_->BindingGroup()->SetCaption(u"Event Binding &Kind");
  modifiersFrame_->OnChange = [this](TObject*) { ApplyModifierRule(); };
  modifiersFrame_->ExternBox()->OnClick = [this](TObject*) { ApplyModifierRule(); };
  TStrings& bindings = DispatchBindingBox()->Items();
  // The base form fills the list, so the entry is looked up by its text; IndexOf gives -1 if it is
  // absent.
  const int dynamic = bindings.IndexOf(u"Dynamic");
  if (dynamic >= 0) bindings.Delete(dynamic);
}

// Accessors need a body, so an abstract or extern event, or an owner without member bodies,
// disables the box and clears it. Clearing matters because SaveToItem reads the tick even when the
// box is disabled. Ticking extern and unticking it again enables the box but does not bring the
// tick back.
void TQoCSEventEditorForm::ApplyModifierRule() {
  modifiersFrame_->UpdateStates(Classifier(), mkMethod, false);
  const bool accessors =
      !modifiersFrame_->IsAbstractBinding() && !modifiersFrame_->ExternBox()->Checked() && HasMemberBodies();
  MulticastBox()->SetEnabled(accessors);
  if (!accessors) MulticastBox()->SetChecked(false);
}

TQoEventEditorForm::TDispatchFields TQoCSEventEditorForm::DispatchFields(TEventInfoItem& item) {
  // C# event items carry dispatch settings of their own; other items fall back to the base form's
  // fields.
  if (auto* csharp = dynamic_cast<TCSharpEventInfoItem*>(&item))
    return {csharp->CreateDispatchMethod, csharp->DispatchMethodName, csharp->DispatchBinding,
            csharp->DispatchVisibility};
  return TQoEventEditorForm::DispatchFields(item);
}

void TQoCSEventEditorForm::LoadFromItem(TEditable& editable) {
  TQoEventEditorForm::LoadFromItem(editable);
  TEventInfoItem& item = *EventItem();
  const TCSModifiers modifiers = item.GetCSModifiers();
  modifiersFrame_->SetModifiers(modifiers);
  VisibilitySelector()->SetVisibility(VisibilityFromCSModifiers(modifiers));
  MulticastBox()->SetChecked(item.IsMulticast());
  MulticastBox()->SetEnabled(HasMemberBodies());
  // Must follow SetModifiers and SetChecked: it reads the binding just loaded and may clear the
  // tick just set.
  ApplyModifierRule();
}

void TQoCSEventEditorForm::SaveToItem(TEditable& editable) {
  TQoEventEditorForm::SaveToItem(editable);
  TEventInfoItem& item = CastEditable<TEventInfoItem>(editable);
  // Visibility and binding live in one modifier set but in two controls, so both parts are joined
  // before the set is replaced.
  item.SetCSModifiers(CSModifiersFromVisibility(VisibilitySelector()->GetVisibility()) |
                      modifiersFrame_->GetModifiers());
  item.SetIsMulticast(MulticastBox()->Checked());
}

}  // namespace qor
