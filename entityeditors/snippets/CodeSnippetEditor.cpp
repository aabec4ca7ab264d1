#include "entityeditors/snippets/CodeSnippetEditor.h"

#include "foundation/core/UserQuestions.h"
#include "platform/rtl/system/Exceptions.h"
#include "platform/rtl/system/SysUtils.h"
#include "platform/ui/controls/Menus.h"

namespace qor {

TCodeSnippetControls CodeSnippetControls(TCodeSnippetState stored, bool overrideChecked) {
  TCodeSnippetControls c{};
  c.effective = stored == cssCustom ? cssCustom : (overrideChecked ? cssOverride : cssPredefined);
  c.nameReadOnly = stored != cssCustom;
  c.overrideEnabled = stored != cssCustom;
  c.codeReadOnly = c.effective == cssPredefined;
  c.macrosEnabled = !c.codeReadOnly;
  c.okEnabled = c.effective != cssPredefined || stored == cssOverride;
  return c;
}

bool IsEmptyCodeFragment(StringView code) {
  for (Char c : code)
    if (c > u' ') return false;
  return true;
}

bool HasBlankIndentation(StringView code) {
  bool lineStart = true;
  for (Char c : code) {
    if (c == u'\r' || c == u'\n') {
      lineStart = true;
    } else if (lineStart) {
      if (c == u' ') return true;
      if (c != u'\t') lineStart = false;
    }
  }
  return false;
}

TQoCodeSnippetForm::TQoCodeSnippetForm(TComponent* owner) : TEntityDialog(owner) {
  SetName(kCodeSnippetFormName);
  SetCaption(kEditCodeSnippetCaption);
  SetClientWidth(440);
  SetClientHeight(340);
  auto label = [this](StringView name, StringView caption, int top, TWinControl* focus) {
    auto* l = PlaceControl<TLabel>(this, name, 8, top, 80, 13);
    l->SetCaption(String(caption));
    l->SetFocusControl(focus);
  };
  typeEdit_ = PlaceControl<TEdit>(this, u"TypeEdit", 96, 8, 336, 21);
  typeEdit_->SetReadOnly(true);
  label(u"TypeLabel", u"Snippet type", 12, typeEdit_);
  nameEdit_ = PlaceControl<TEdit>(this, u"NameEdit", 96, 36, 336, 21);
  label(u"NameLabel", u"&Name", 40, nameEdit_);
  codeMemo_ = PlaceControl<TMemo>(this, u"CodeMemo", 96, 64, 336, 180);
  codeMemo_->SetWantTabs(true);
  codeMemo_->SetWordWrap(false);
  label(u"CodeLabel", u"&Code", 68, codeMemo_);
  overrideBox_ = PlaceControl<TCheckBox>(this, u"OverrideBox", 96, 250, 200, 17);
  overrideBox_->SetCaption(u"Override predefined snippet");
  overrideBox_->OnClick = [this](TObject*) { UpdateControls(); };
  auto* macrosLabel = PlaceControl<TLabel>(this, u"MacrosLabel", 96, 274, 150, 13);
  macrosLabel->SetCaption(u"Insert available macro: ");
  macrosBtn_ = PlaceControl<TButton>(this, u"MacrosBtn", 250, 270, 21, 21);
  macrosBtn_->SetCaption(u"...");
  macrosBtn_->SetHint(u"Available Macros");
  macrosMenu_ = new TPopupMenu(this);
  macrosMenu_->SetName(u"MacrosMenu");
  macrosMenu_->OnPopup = [this](TObject*) {
    macrosMenu_->Items().Clear();
    if (!snippet_) return;
    for (const String& name : snippet_->MacroNames()) {
      auto* item = new TMenuItem(macrosMenu_);
      item->SetCaption(name);
      item->OnClick = [this, name](TObject*) { InsertMacro(name); };
      macrosMenu_->Items().Add(item);
    }
    auto* cancel = new TMenuItem(macrosMenu_);
    macrosMenu_->Items().Add(new TSeparatorItem(macrosMenu_));
    cancel->SetCaption(u"Cancel");
    macrosMenu_->Items().Add(cancel);
  };
  macrosBtn_->OnClick = [this](TObject*) {
    macrosMenu_->SetPopupComponent(macrosBtn_);
    const TPoint at = macrosBtn_->ClientToScreen(TPoint{0, macrosBtn_->Height()});
    macrosMenu_->Popup(at.X, at.Y);
  };
  auto* hint = PlaceControl<TLabel>(this, u"HintLabel", 8, 296, 424, 13);
  hint->SetCaption(kUseTabsHint);
  PlaceOkCancelButtons(270, 312, okBtn_, cancelBtn_);
}

void TQoCodeSnippetForm::InsertMacro(const String& name) {
  if (codeMemo_->ReadOnly()) return;
  codeMemo_->SetSelText(Format(kMacroTagFormat, {name}));
}

void TQoCodeSnippetForm::LoadFromItem(TEditable& item) {
  snippet_ = &CastEditable<TCodeSnippet>(item);
  typeEdit_->SetText(snippet_->TypeName());
  nameEdit_->SetText(snippet_->Name());
  codeMemo_->SetText(snippet_->Code());
  overrideBox_->SetChecked(snippet_->State() == cssOverride);
}

void TQoCodeSnippetForm::UpdateControls() {
  if (!snippet_) return;
  const TCodeSnippetControls c = CodeSnippetControls(snippet_->State(), overrideBox_->Checked());
  nameEdit_->SetReadOnly(c.nameReadOnly);
  overrideBox_->SetEnabled(c.overrideEnabled);
  codeMemo_->SetReadOnly(c.codeReadOnly);
  macrosBtn_->SetEnabled(c.macrosEnabled);
  okBtn_->SetEnabled(c.okEnabled);
}

void TQoCodeSnippetForm::ValidateEntries() {
  const String name = Trim(nameEdit_->Text());
  nameEdit_->SetText(name);
  snippet_->ValidateName(name);
  const String code = codeMemo_->Text();
  if (IsEmptyCodeFragment(code) && AskUser(kEmptyCodeFragment, TMsgDlgType::mtWarning, mbOKCancel) != mrOk) Abort();
  if (HasBlankIndentation(code) && AskUser(kUseTabsWarning, TMsgDlgType::mtWarning, mbOKCancel) != mrOk) Abort();
  const TCodeSnippetControls c = CodeSnippetControls(snippet_->State(), overrideBox_->Checked());
  if (c.effective == cssPredefined && snippet_->State() == cssOverride)
    (void)AskUser(kPredefinedRestoredAfterRestart, TMsgDlgType::mtInformation, TMsgDlgButtons{TMsgDlgBtn::mbOK});
}

void TQoCodeSnippetForm::SaveToItem(TEditable& item) {
  TCodeSnippet& snippet = CastEditable<TCodeSnippet>(item);
  snippet.SetName(nameEdit_->Text());
  snippet.SetCode(codeMemo_->Text());
  snippet.SetOverride(overrideBox_->Checked());
  snippet_ = nullptr;
}

}  // namespace qor
