/*
 * Builds a fresh modal form on each call, runs it and hands the edit's text back through the
 * in-out parameter. The form lives in a unique_ptr and is the owner of its controls, so they go
 * with it when the function returns.
 */
#include "platform/ui/dialogs/InputQuery.h"

#include <memory>

#include "platform/ui/controls/Forms.h"
#include "platform/ui/controls/StdCtrls.h"

namespace qor {

bool InputQuery(const String& caption, const String& prompt, String& value) {
  auto form = std::make_unique<TForm>(nullptr);
  form->SetName(u"InputQueryForm");
  form->SetCaption(caption);
  form->SetPosition(TPosition::poScreenCenter);
  form->SetClientWidth(260);
  form->SetClientHeight(94);
  auto* label = new TLabel(form.get());
  label->SetName(u"Prompt");
  label->SetParent(form.get());
  label->SetCaption(prompt);
  // Both rows end 8 short of the client width of 260: 8 + 244 here and 177 + 75 for Cancel give
  // 252.
  label->SetBounds(8, 8, 244, 13);
  auto* edit = new TEdit(form.get());
  edit->SetName(u"Value");
  edit->SetParent(form.get());
  edit->SetBounds(8, 26, 244, 21);
  edit->SetText(value);
  edit->SelectAll();
  auto* ok = new TButton(form.get());
  ok->SetName(u"OK");
  ok->SetParent(form.get());
  ok->SetCaption(u"OK");
  ok->SetModalResult(mrOk);
  ok->SetDefault(true);
  ok->SetBounds(96, 60, 75, 25);
  auto* cancel = new TButton(form.get());
  cancel->SetName(u"Cancel");
  cancel->SetParent(form.get());
  cancel->SetCaption(u"Cancel");
  cancel->SetModalResult(mrCancel);
  cancel->SetCancel(true);
  cancel->SetBounds(177, 60, 75, 25);
  form->SetActiveControl(edit);
  if (form->ShowModal() != mrOk) return false;
  // Copied while the form still exists, since the edit is freed with it.
  value = edit->Text();
  return true;
}

}  // namespace qor
