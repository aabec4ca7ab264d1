// The option pages of the resource-string engine: "String conversion" (key
// "ResourceStringWizard") and its child page "String scanner" (key
// "StringScanFilterOptions"), shown together in the dialog "String
// conversion options" (tabs of the page control Pages) that opens on the
// page a key names.
//
// "String conversion": IdentPrefixEdit, ConstPrefixEdit, WordConcatEdit,
// IdentCaseCombo, PrefixModuleBox, ModuleConcatEdit, MaxIdentLengthEdit,
// WrapWidthEdit, PreviewEdit (read-only; "Hello" + word string + "World",
// with the module box "ModuleName" + module string in front, then the case,
// then the string prefix in front), SampleEdit, EditCharMapBtn,
// ReloadCharMapBtn, the radios InterfaceRadio, ImplementationRadio and
// ExternalRadio, FileCombo (history "ResStrExternalFile"), BrowseBtn and
// MarkSectionBox.
//
// "String scanner": MinLengthEdit, LineFilterMemo, StringFilterMemo,
// CaseSensitiveBox, UnlocalizedEdit, CustomMarkEdit, DefaultConversionCombo,
// ScrollOffsetEdit and SyntaxLink ("Regular Expression syntax").
//
// OK validates both pages first (the dialog stays open on a failure):
//   - a non-empty string or const prefix must be a valid identifier
//     (kInvalidIdentPrefix; the const prefix is checked too, since its
//     setter would drop an invalid value without a word);
//   - a non-empty module or word concatenation string must make "a" + it a
//     valid identifier (kInvalidModuleConcat, kInvalidWordConcat);
//   - with "&External Module": a blank file name is refused
//     (kNoExternalFile); a missing file asks kCreateExternalFile (OK creates
//     it as a new empty unit, Cancel keeps the dialog open silently);
//   - a filter memo blank after trimming is emptied; a non-empty filter must
//     compile with the filter's own modifiers (x, and i unless the case
//     sensitive box is ticked); the compiler's message is shown;
//   - the unlocalized and the custom mark comments must begin with "//"
//     after leading blanks (kInvalidUnlocalizedTag, kInvalidCustomMarkTag).
// Then ApplyOptions writes the pages to the options: the string conversion
// settings through their setters (the file into the box's history with
// "&External Module"); the filter's settings inside the shared lock (an
// emptied memo switches its filter off and leaves its expression), the rest
// outside it.
//
// The browse button needs a file dialog this system does not have yet: it
// says so and changes nothing.
#pragma once

#include "foundation/controls/HistoryCombos.h"
#include "foundation/forms/FormEx.h"
#include "platform/ui/controls/StdCtrls.h"
#include "platform/ui/widgets/ExtCtrls.h"
#include "wizards/resstrings/ResStrUtils.h"

namespace qor {

inline constexpr const Char* kResStrOptionsPageKey = u"ResourceStringWizard";
inline constexpr const Char* kStringScanOptionsPageKey = u"StringScanFilterOptions";
inline constexpr const Char* kResStrOptionsCaption = u"String conversion options";
inline constexpr const Char* kInvalidIdentPrefix = u"%s is not a valid identifier prefix";
inline constexpr const Char* kInvalidModuleConcat = u"%s is not a valid module concatenation string";
inline constexpr const Char* kInvalidWordConcat = u"\"%s\" is not a valid word concatenation string";
inline constexpr const Char* kNoExternalFile = u"No external file defined";
inline constexpr const Char* kCreateExternalFile = u"External string File %s not found\r\nCreate now?";
inline constexpr const Char* kInvalidUnlocalizedTag = u"Invalid unlocalized comment tag";
inline constexpr const Char* kInvalidCustomMarkTag = u"Invalid custom mark comment tag";
inline constexpr const Char* kCannotOpenSyntax = u"Cannot open syntax document";
inline constexpr const Char* kRegExpSyntaxFile = u"qo_regexp_syntax.htm";

// The pages' rich hints, as the product has always shown them.
inline constexpr const Char* kScrollOffsetHint =
    u"@IDE Editor Scroll Offset|When scrolling the IDE editor to show the extracted string,\\N\\Lthis value "
    u"defines how many lines (context) are displayed\\N\\Lbefore the actual line containing the extracted string.";
inline constexpr const Char* kCharMapHint =
    u"@Character Map|The Character Map is used to replace non-standard\\N\\Lcharacters in strings when creating "
    u"identifiers.\\N\\LAfter editing ans saving the character map file, click \\N\\L\"Reload\" to make changes "
    u"effective.";
inline constexpr const Char* kIdentifierRulesHint =
    u"@Identifier rules|These options define how an identifier is created\\N\\Lfrom a source string as used in "
    u"string extraction \\N\\Lutitlities and \"Convert to const\".";
inline constexpr const Char* kWrapLengthHint =
    u"@String Wrap Length|String Wrap Length defines the string length above\\N\\Lwhich extracted string "
    u"declarations will be wrapped \\N\\Lto multiple lines.\\N\\L\\N\\LAvailable for Pascal only.";
inline constexpr const Char* kMarkSectionHint =
    u"@Mark declarations with comments|If enabled, the extracted const or resourcestring string\\N\\Ldeclaration "
    u"block is surrounded with comments. \\N\\LThis makes it easy to to trace the automatically inserted "
    u"\\N\\Ldeclarations.";

// The preview identifier of the string conversion page.
String ResStrPreviewIdent(const String& identPrefix, const String& wordConcat, bool prefixModule,
                          const String& moduleConcat, TResStrIdentifierCase identCase);
// The lines of a new empty unit named after the file.
void NewExternalUnitLines(const String& fileName, TStrings& lines);

class TResStrOptionsForm : public TFormEx {
  QOR_PERSISTENT_CLASS(TResStrOptionsForm)

 public:
  TResStrOptionsForm(TComponent* owner, TResStrOptions& options);

  // The page of a key (either page's key; others: the first page).
  void ShowPage(const String& pageKey);
  void LoadOptions();
  void ApplyOptions();
  bool CloseQuery() override;

  TPageControl* Pages() const { return pages_; }
  String Preview() const;
  // The opener of the syntax page (ShellOpen by default); answers false when
  // the shell could not open it.
  TOpenFileHandler OpenSyntaxPage;

 private:
  TEdit* AddEdit(TWinControl* page, const Char* name, const Char* caption, int top, int width = 120);
  void UpdatePreview();
  void ValidateConversionPage();
  void ValidateScannerPage();
  void OpenSyntax();

  TResStrOptions& options_;
  TPageControl* pages_ = nullptr;
  TTabSheet* conversion_ = nullptr;
  TTabSheet* scanner_ = nullptr;
  // String conversion.
  TEdit* identPrefix_ = nullptr;
  TEdit* constPrefix_ = nullptr;
  TEdit* wordConcat_ = nullptr;
  TComboBox* identCase_ = nullptr;
  TCheckBox* prefixModule_ = nullptr;
  TEdit* moduleConcat_ = nullptr;
  TEdit* maxIdentLength_ = nullptr;
  TEdit* wrapWidth_ = nullptr;
  TEdit* preview_ = nullptr;
  TRadioButton* scopes_[3] = {};
  THistoryCombo* file_ = nullptr;
  TCheckBox* markSection_ = nullptr;
  // String scanner.
  TEdit* minLength_ = nullptr;
  TMemo* lineFilter_ = nullptr;
  TMemo* stringFilter_ = nullptr;
  TCheckBox* caseSensitive_ = nullptr;
  TEdit* unlocalized_ = nullptr;
  TEdit* customMark_ = nullptr;
  TComboBox* conversionCombo_ = nullptr;
  TEdit* scrollOffset_ = nullptr;
};

// Shows the options dialog on the page of pageKey; true when OK applied the
// pages to options.
[[nodiscard]] bool ShowResStrOptions(const String& pageKey, TResStrOptions& options);

}  // namespace qor
