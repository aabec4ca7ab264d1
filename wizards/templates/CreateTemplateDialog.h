// The "Class Template" dialog: which file holds a class template, and under
// which palette page and name it goes on the palette.
//
// The platform's save dialog with an extra panel is this system's own form
// (CreateTemplateForm, caption "Class Template"): the edit FileNameEdit
// (the file; the default extension is added to a name without one, and its
// folder must exist, else kTemplateFolderMissing and the dialog stays),
// the combo PalettePageCombo ("&Palette page", its items Pages, its text
// PalettePage), the edit TemplateNameEdit ("&Template name") and the check
// box InstallCheck ("&Add to Palette"), then OK and Cancel.
//
// The language sets the default extension and the filter: Pascal "pas"
// with kPascalTemplateFilter, C# "cs" with kCSharpTemplateFilter; a preset
// file name whose extension differs from the new default one is cleared.
#pragma once

#include <vector>

#include "codemodel/base/SourceLanguageKind.h"
#include "foundation/forms/FormEx.h"
#include "platform/rtl/text/String.h"

namespace qor {

inline constexpr const Char* kClassTemplateTitle = u"Class Template";
inline constexpr const Char* kPascalTemplateFilter =
    u"Pascal Source files (*.pas)|*.pas|Interface files (*.int)|*.int|All files (*.*)|*.*";
inline constexpr const Char* kCSharpTemplateFilter = u"C# Source files (*.cs)|*.cs|All files (*.*)|*.*";
inline constexpr const Char* kTemplateFolderMissing = u"The folder %s does not exist";

class TCreateTemplateDialog {
 public:
  TSourceLanguageKind Language() const { return language_; }
  void SetLanguage(TSourceLanguageKind language);
  const String& DefaultExt() const { return defaultExt_; }
  const String& Filter() const { return filter_; }
  const String& FileName() const { return fileName_; }
  void SetFileName(const String& value) { fileName_ = value; }
  const String& InitialDir() const { return initialDir_; }
  void SetInitialDir(const String& value) { initialDir_ = value; }
  bool Install() const { return install_; }
  void SetInstall(bool value) { install_ = value; }
  const std::vector<String>& Pages() const { return pages_; }
  void SetPages(std::vector<String> pages) { pages_ = std::move(pages); }
  const String& PalettePage() const { return palettePage_; }
  void SetPalettePage(const String& value) { palettePage_ = value; }
  const String& TemplateName() const { return templateName_; }
  void SetTemplateName(const String& value) { templateName_ = value; }

  // Shows the form; on OK the four values are read back. True on OK.
  [[nodiscard]] bool Execute();

 private:
  TSourceLanguageKind language_ = TSourceLanguageKind::lanPascal;
  String defaultExt_ = u"pas";
  String filter_ = kPascalTemplateFilter;
  String fileName_;
  String initialDir_;
  bool install_ = true;
  std::vector<String> pages_;
  String palettePage_ = u"Templates";
  String templateName_;
};

}  // namespace qor
