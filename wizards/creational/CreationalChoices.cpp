/*
 * Fills the two choice lists from a class's members and the wizard data, pairing each caption with
 * the method item it stands for. The data is prepared first, then both lists are cleared, enabled
 * or disabled, filled, and set to their first entry. Without a class both lists hold just the
 * «none» entry and are disabled.
 */
#include "wizards/creational/CreationalChoices.h"

#include <memory>

#include "codemodel/language/LanguageInterfaces.h"
#include "codemodel/model/items/ClassItems.h"
#include "codemodel/model/items/MemberItems.h"
#include "editing/dialogs/CreationalWizardData.h"
#include "platform/rtl/system/SysUtils.h"

namespace qor {

namespace {

// Answers nullptr for anything but a method of the wanted kind. A null item is fine too: the cast
// then gives nullptr, and item is not touched.
TMethodItem* AsMethodOfKind(TCodeItem* item, TMethodKind kind) {
  auto* method = dynamic_cast<TMethodItem*>(item);
  return method != nullptr && item->Kind() == ckMethod && method->MethodKind() == kind ? method : nullptr;
}

}  // namespace

String CreationalMethodCaption(const TMethodItem& method) {
  String name(method.Name());
  if (method.GetLanguageKind() == TSourceLanguageKind::lanCSharp) {
    // Without an owner the method's own name stays.
    if (const TCodeItem* owner = method.GetOwnerItem()) name = String(owner->Name());
  }
  String caption = name + u"(" + method.GetParamTypesText() + u")";
  // A virtual Pascal constructor Create whose parameter text is "TComponent" reads "(override)
  // Create(TComponent)".
  if (method.GetBindingKind() != bkStatic) caption = kOverrideCaptionPrefix + caption;
  return caption;
}

void FillCreationalCombos(TCreationalClassData& data, ICreationalChoices& constructors,
                          ICreationalChoices& destructors) {
  // Has to run before the container is walked below, as that is where the prepared constructors
  // are listed from.
  data.PrepareConstructors();
  constructors.ClearChoices();
  destructors.ClearChoices();
  constructors.AddChoice(kNoCreationalMethod, nullptr);
  destructors.AddChoice(kNoCreationalMethod, nullptr);
  TClassItem* cls = data.ClassItem();
  const std::shared_ptr<TClassifierKind> classifier = cls != nullptr ? cls->GetClassifier() : nullptr;
  constructors.SetChoicesEnabled(classifier != nullptr && classifier->GetMethodKinds().Contains(mkConstructor));
  destructors.SetChoicesEnabled(classifier != nullptr && classifier->GetMethodKinds().Contains(mkDestructor));
  if (cls != nullptr) {
    if (data.OnCreateHandler != nullptr)
      constructors.AddChoice(CreationalMethodCaption(*data.OnCreateHandler), data.OnCreateHandler);
    if (data.OnDestroyHandler != nullptr)
      destructors.AddChoice(CreationalMethodCaption(*data.OnDestroyHandler), data.OnDestroyHandler);
    // Only destructors of the class itself count. A class with an OnDestroy handler and no
    // destructor therefore offers «none», the handler and «new destructor».
    bool hasDestructor = false;
    for (int i = 0; i < cls->GetChildCount(); ++i) {
      if (TMethodItem* method = AsMethodOfKind(cls->GetChild(i), mkConstructor))
        constructors.AddChoice(CreationalMethodCaption(*method), method);
    }
    TCodeItem& container = data.Container();
    for (int i = 0; i < container.GetChildCount(); ++i) {
      if (TMethodItem* method = AsMethodOfKind(container.GetChild(i), mkConstructor))
        constructors.AddChoice(Format(kNewCreationalMethod, {CreationalMethodCaption(*method)}), method);
    }
    for (int i = 0; i < cls->GetChildCount(); ++i) {
      if (TMethodItem* method = AsMethodOfKind(cls->GetChild(i), mkDestructor)) {
        destructors.AddChoice(CreationalMethodCaption(*method), method);
        hasDestructor = true;
      }
    }
    if (!hasDestructor) destructors.AddChoice(kNewDestructorChoice, &data.NewDestructor());
  }
  // Index 0 exists in every case, because «none» was added to both lists before anything else.
  constructors.SelectChoice(0);
  destructors.SelectChoice(0);
}

}  // namespace qor
