#include "wizards/templates/CreateTemplateDialog.h"

#include <memory>

#include "foundation/core/QoExceptions.h"
#include "platform/rtl/system/Files.h"
#include "platform/rtl/system/SysUtils.h"
#include "platform/ui/controls/StdCtrls.h"

namespace qor {

namespace {

class TCreateTemplateForm : public TFormEx {
 public:
  explicit TCreateTemplateForm(TComponent* owner) : TFormEx(owner) {
    SetName(u"CreateTemplateForm");
    SetCaption(kClassTemplateTitle);
    SetBorderStyle(TFormBorderStyle::bsDialog);
    SetPosition(TPosition::poScreenCenter);
    SetClientWidth(393);
    SetClientHeight(150);
    auto* fileLabel = PlaceControl<TLabel>(this, u"FileNameLabel", 8, 12, 80, 13);
    fileLabel->SetCaption(u"File &name");
    FileName = PlaceControl<TEdit>(this, u"FileNameEdit", 104, 8, 281, 21);
    fileLabel->SetFocusControl(FileName);
    auto* pageLabel = PlaceControl<TLabel>(this, u"PalettePageLabel", 8, 40, 80, 13);
    pageLabel->SetCaption(u"&Palette page");
    Page = PlaceControl<TComboBox>(this, u"PalettePageCombo", 104, 36, 281, 21);
    pageLabel->SetFocusControl(Page);
    auto* nameLabel = PlaceControl<TLabel>(this, u"TemplateNameLabel", 8, 68, 80, 13);
    nameLabel->SetCaption(u"&Template name");
    Name = PlaceControl<TEdit>(this, u"TemplateNameEdit", 104, 64, 281, 21);
    nameLabel->SetFocusControl(Name);
    Install = PlaceControl<TCheckBox>(this, u"InstallCheck", 104, 92, 281, 17);
    Install->SetCaption(u"&Add to Palette");
    auto* ok = PlaceControl<TButton>(this, u"OKBtn", 229, 117, 75, 25);
    ok->SetCaption(u"OK");
    ok->SetModalResult(mrOk);
    ok->SetDefault(true);
    auto* cancel = PlaceControl<TButton>(this, u"CancelBtn", 310, 117, 75, 25);
    cancel->SetCaption(u"Cancel");
    cancel->SetModalResult(mrCancel);
    cancel->SetCancel(true);
    SetActiveControl(FileName);
  }

  bool CloseQuery() override {
    if (ModalResult() == mrOk) {
      const String folder = ExtractFilePath(Trim(FileName->Text()));
      if (Trim(FileName->Text()).empty() || (!folder.empty() && !DirectoryExists(folder))) {
        throw EQoToolsException(Format(kTemplateFolderMissing, {folder}));
      }
    }
    return TFormEx::CloseQuery();
  }

  TEdit* FileName = nullptr;
  TComboBox* Page = nullptr;
  TEdit* Name = nullptr;
  TCheckBox* Install = nullptr;
};

}  // namespace

void TCreateTemplateDialog::SetLanguage(TSourceLanguageKind language) {
  language_ = language;
  const bool csharp = language == TSourceLanguageKind::lanCSharp;
  defaultExt_ = csharp ? u"cs" : u"pas";
  filter_ = csharp ? kCSharpTemplateFilter : kPascalTemplateFilter;
  const String ext = ExtractFileExt(fileName_);
  if (!fileName_.empty() && !SameText(ext, u"." + defaultExt_)) fileName_.clear();
}

bool TCreateTemplateDialog::Execute() {
  std::unique_ptr<TCreateTemplateForm> form(CreateForm<TCreateTemplateForm>(nullptr));
  String start = fileName_;
  if (start.empty() && !initialDir_.empty()) start = IncludeTrailingPathDelimiter(initialDir_);
  form->FileName->SetText(start);
  for (const String& page : pages_) form->Page->Items().Add(page);
  form->Page->SetText(palettePage_);
  form->Name->SetText(templateName_);
  form->Install->SetChecked(install_);
  if (form->ShowModal() != mrOk) return false;
  fileName_ = Trim(form->FileName->Text());
  if (ExtractFileExt(fileName_).empty()) fileName_ += u"." + defaultExt_;
  palettePage_ = form->Page->Text();
  templateName_ = form->Name->Text();
  install_ = form->Install->Checked();
  return true;
}

}  // namespace qor
