/*
 * Builds and runs the two-page dialog that edits a TResStrOptions object: how identifiers are
 * formed and where declarations go on one page, what the scanner skips and marks on the other.
 * ShowResStrOptions drives it in a fixed order: LoadOptions copies the options into the controls,
 * CloseQuery validates both pages on OK, and ApplyOptions copies the controls back. Validation
 * also empties blank filter memos, which ApplyOptions counts on. A failed field check brings its
 * page to the front before its exception leaves, so the user sees where to look.
 */
#include "tools/resstr/ResStrOptionsForms.h"

#include <memory>

#include "foundation/core/QoExceptions.h"
#include "foundation/core/QoStrUtils.h"
#include "foundation/text/TextStreams.h"
#include "platform/os/ShellOpen.h"
#include "platform/regex/Regex.h"
#include "platform/rtl/system/Files.h"
#include "platform/rtl/system/SysUtils.h"
#include "platform/ui/base/Dialogs.h"
#include "tools/resstr/ResStrScopeForm.h"

namespace qor {

namespace {

// This list and the next fill combo boxes whose item index is cast straight to
// TResStrIdentifierCase or TSectionType, so their order has to match the enumerations.
constexpr const Char* kIdentCases[] = {u"MixedCase", u"UPPERCASE", u"lowercase"};
constexpr const Char* kConversions[] = {u"resourcestring", u"constant", u"do not localize", u"custom mark"};
// The radios' scopes: interface, implementation, external file.
constexpr TIdentifierScope kPageScopes[] = {risModuleInterface, risModuleImplementation, risFile};

// Leading blanks are allowed, so "  //NL" passes; an empty text or a "{...}" comment does not.
bool IsCommentTag(const String& text) { return StartsStr(u"//", TrimLeft(text)); }

// The callers pass the option's present value as the fallback, so "12x" or an empty field leaves
// that option as it was instead of setting it to 0.
int IntOf(const TEdit* edit, int fallback) {
  int value = 0;
  return TryStrToInt(Trim(edit->Text()), value) ? value : fallback;
}

// A filter memo blank after trimming is emptied; a non-empty one must
// compile with the filter's modifiers.
void CheckFilterMemo(TMemo* memo, bool caseSensitive) {
  // Emptying matters beyond looks: ApplyOptions turns a filter on whenever its memo holds text, so
  // a memo of two spaces would otherwise become an active pattern.
  if (Trim(memo->Text()).empty()) {
    memo->SetText(String());
    return;
  }
  const TRegExprModifiers modifiers =
      kDefaultRegExprModifiers | rmExtended | (caseSensitive ? 0u : static_cast<TRegExprModifiers>(rmIgnoreCase));
  TRegExpr expr(memo->Text(), modifiers);  // raises the compiler's message
  (void)expr.Exec(u"abc");
}

// A control owned by the form (so that the form finds it by name) on a page.
template <class T>
T* PlaceOnPage(TComponent* form, TWinControl* page, StringView name, int left, int top, int width, int height) {
  T* control = new T(form);
  control->SetName(String(name));
  control->SetBounds(left, top, width, height);
  control->SetParent(page);
  return control;
}

}  // namespace

// The case change covers ASCII letters and runs before the prefix is added, so the prefix keeps
// its own case: "rs" with "_" as both joiners, the module name and icUppercase gives
// rsMODULENAME_HELLO_WORLD. Any case value other than upper or lower leaves the letters alone.
String ResStrPreviewIdent(const String& identPrefix, const String& wordConcat, bool prefixModule,
                          const String& moduleConcat, TResStrIdentifierCase identCase) {
  String ident = u"Hello" + wordConcat + u"World";
  if (prefixModule) ident = u"ModuleName" + moduleConcat + ident;
  for (Char& c : ident) {
    if (identCase == icUppercase && c >= u'a' && c <= u'z') c = static_cast<Char>(c - u'a' + u'A');
    if (identCase == icLowercase && c >= u'A' && c <= u'Z') c = static_cast<Char>(c - u'A' + u'a');
  }
  return identPrefix + ident;
}

void NewExternalUnitLines(const String& fileName, TStrings& lines) {
  lines.Clear();
  // For C:\work\Strings.pas the folder and the extension are cut off and the line reads "unit
  // Strings;", because a Pascal unit's name has to match its file's name.
  lines.Add(Format(u"unit %s;", {ChangeFileExt(ExtractFileName(fileName), u"")}));
  for (const Char* line :
       {u"", u"interface", u"", u"uses", u"  SysUtils, Classes;", u"", u"implementation", u"", u"end."}) {
    lines.Add(line);
  }
}

// Builds and wires the controls; the option values come from LoadOptions, which has to run before
// the form is shown. The options are kept by reference and must outlive the form. OpenSyntaxPage
// starts as ShellOpen and is what OpenSyntax calls.
TResStrOptionsForm::TResStrOptionsForm(TComponent* owner, TResStrOptions& options)
    : TFormEx(owner), OpenSyntaxPage(&ShellOpen), options_(options) {
  SetName(u"ResStrOptionsForm");
  SetCaption(kResStrOptionsCaption);
  SetPosition(TPosition::poScreenCenter);
  SetClientWidth(520);
  SetClientHeight(460);
  pages_ = PlaceControl<TPageControl>(this, u"Pages", 4, 4, 512, 416);
  conversion_ = new TTabSheet(this);
  conversion_->SetName(u"ConversionPage");
  conversion_->SetCaption(u"String conversion");
  conversion_->SetPageControl(pages_);
  scanner_ = new TTabSheet(this);
  scanner_->SetName(u"ScannerPage");
  scanner_->SetCaption(u"String scanner");
  scanner_->SetPageControl(pages_);

  // String conversion: identifier rules.
  identPrefix_ = AddEdit(conversion_, u"IdentPrefixEdit", u"&String identifier Prefix", 8);
  constPrefix_ = AddEdit(conversion_, u"ConstPrefixEdit", u"&Const identifier Prefix", 34);
  wordConcat_ = AddEdit(conversion_, u"WordConcatEdit", u"&Word concatenation string", 60);
  identCase_ = PlaceOnPage<TComboBox>(this, conversion_, u"IdentCaseCombo", 200, 86, 120, 21);
  identCase_->SetStyle(TComboBoxStyle::csDropDownList);
  for (const Char* c : kIdentCases) identCase_->Items().Add(c);
  auto* caseLabel = PlaceOnPage<TLabel>(this, conversion_, u"IdentCaseLabel", 8, 89, 180, 13);
  caseLabel->SetCaption(u"&Identifer case");
  caseLabel->SetFocusControl(identCase_);
  prefixModule_ = PlaceOnPage<TCheckBox>(this, conversion_, u"PrefixModuleBox", 8, 112, 180, 17);
  prefixModule_->SetCaption(u"&Prefix Module Name");
  moduleConcat_ = AddEdit(conversion_, u"ModuleConcatEdit", u"M&odule concatenation string", 134);
  maxIdentLength_ = AddEdit(conversion_, u"MaxIdentLengthEdit", u"Maximum identifer length", 160, 60);
  wrapWidth_ = AddEdit(conversion_, u"WrapWidthEdit", u"String Wrap &Length (Pascal)", 186, 60);
  preview_ = AddEdit(conversion_, u"PreviewEdit", u"Preview", 212, 290);
  preview_->SetReadOnly(true);
  auto* sample = PlaceOnPage<TEdit>(this, conversion_, u"SampleEdit", 200, 238, 120, 21);
  sample->SetText(u"'Hello world'");
  sample->SetReadOnly(true);
  auto* editMap = PlaceOnPage<TButton>(this, conversion_, u"EditCharMapBtn", 8, 264, 140, 23);
  editMap->SetCaption(u"Edit Character Map...");
  editMap->OnClick = [this](TObject*) { options_.EditCharMap(); };
  auto* reloadMap = PlaceOnPage<TButton>(this, conversion_, u"ReloadCharMapBtn", 154, 264, 150, 23);
  reloadMap->SetCaption(u"Reload Character Map...");
  reloadMap->OnClick = [this](TObject*) { options_.LoadCharMap(); };
  editMap->SetHint(kCharMapHint);
  reloadMap->SetHint(kCharMapHint);
  for (TEdit* edit : {identPrefix_, constPrefix_, wordConcat_, moduleConcat_, maxIdentLength_}) {
    edit->SetHint(kIdentifierRulesHint);
  }
  wrapWidth_->SetHint(kWrapLengthHint);
  // The handlers are attached once every control that UpdatePreview reads exists. The constant
  // prefix and the maximum length are left out because the preview does not use them.
  for (TEdit* edit : {identPrefix_, wordConcat_, moduleConcat_}) {
    edit->OnChange = [this](TObject*) { UpdatePreview(); };
  }
  prefixModule_->OnClick = [this](TObject*) { UpdatePreview(); };
  identCase_->OnChange = [this](TObject*) { UpdatePreview(); };

  // String conversion: where declarations go.
  auto* location = PlaceOnPage<TLabel>(this, conversion_, u"LocationLabel", 8, 296, 300, 13);
  location->SetCaption(u"Default location for declarations");
  // The names, the captions and kPageScopes share one index: 0 interface, 1 implementation, 2
  // external file. ValidateConversionPage and ApplyOptions rely on scopes_[2] being the external
  // one.
  constexpr const Char* kScopeNames[] = {u"InterfaceRadio", u"ImplementationRadio", u"ExternalRadio"};
  constexpr const Char* kScopeCaptions[] = {u"Mo&dule Interface", u"Module Impleme&ntation", u"&External Module"};
  for (int i = 0; i < 3; ++i) {
    scopes_[i] = PlaceOnPage<TRadioButton>(this, conversion_, kScopeNames[i], 8 + i * 160, 314, 150, 17);
    scopes_[i]->SetCaption(kScopeCaptions[i]);
  }
  file_ = PlaceOnPage<THistoryCombo>(this, conversion_, u"FileCombo", 8, 336, 440, 21);
  file_->SetHistoryKey(kResStrExternalFileHistory);
  auto* browse = PlaceOnPage<TButton>(this, conversion_, u"BrowseBtn", 452, 336, 24, 21);
  browse->SetCaption(u"...");
  browse->OnClick = [](TObject*) { ShowMessage(kResStrFileDialogNotAvailable); };
  markSection_ = PlaceOnPage<TCheckBox>(this, conversion_, u"MarkSectionBox", 8, 362, 300, 17);
  markSection_->SetCaption(u"&Mark declarations with comments");
  markSection_->SetHint(kMarkSectionHint);

  // String scanner.
  minLength_ = AddEdit(scanner_, u"MinLengthEdit", u"&Minimum string length, skip strings shorter than", 8, 40);
  auto* lineLabel = PlaceOnPage<TLabel>(this, scanner_, u"LineFilterLabel", 8, 34, 480, 13);
  lineLabel->SetCaption(u"Skip &Lines matching this multiline regular expression");
  lineFilter_ = PlaceOnPage<TMemo>(this, scanner_, u"LineFilterMemo", 8, 50, 480, 60);
  lineLabel->SetFocusControl(lineFilter_);
  auto* stringLabel = PlaceOnPage<TLabel>(this, scanner_, u"StringFilterLabel", 8, 116, 480, 13);
  stringLabel->SetCaption(u"Skip &Strings matching this multiline regular expression");
  stringFilter_ = PlaceOnPage<TMemo>(this, scanner_, u"StringFilterMemo", 8, 132, 480, 60);
  stringLabel->SetFocusControl(stringFilter_);
  for (TMemo* memo : {lineFilter_, stringFilter_}) memo->SetFontName(u"Courier New");
  caseSensitive_ = PlaceOnPage<TCheckBox>(this, scanner_, u"CaseSensitiveBox", 8, 198, 300, 17);
  caseSensitive_->SetCaption(u"&Case Sensitive expressions");
  unlocalized_ = AddEdit(scanner_, u"UnlocalizedEdit",
                         u"When marking strings (lines) as unlocalized, use this &Unlocalized comment tag", 222, 200);
  customMark_ =
      AddEdit(scanner_, u"CustomMarkEdit",
              u"&When marking strings (lines) for further inspection, use this Custom Mark comment tag", 248, 200);
  conversionCombo_ = PlaceOnPage<TComboBox>(this, scanner_, u"DefaultConversionCombo", 280, 274, 200, 21);
  conversionCombo_->SetStyle(TComboBoxStyle::csDropDownList);
  for (const Char* c : kConversions) conversionCombo_->Items().Add(c);
  auto* conversionLabel = PlaceOnPage<TLabel>(this, scanner_, u"DefaultConversionLabel", 8, 277, 260, 13);
  conversionLabel->SetCaption(u"&Default Conversion type");
  conversionLabel->SetFocusControl(conversionCombo_);
  scrollOffset_ = AddEdit(scanner_, u"ScrollOffsetEdit", u"IDE Editor Scroll &Offset", 300, 40);
  scrollOffset_->SetHint(kScrollOffsetHint);
  auto* link = PlaceOnPage<TButton>(this, scanner_, u"SyntaxLink", 8, 330, 200, 17);
  link->SetCaption(u"Regular Expression syntax");
  link->OnClick = [this](TObject*) { OpenSyntax(); };

  auto* ok = PlaceControl<TButton>(this, u"OKBtn", 360, 428, 75, 25);
  ok->SetCaption(u"OK");
  ok->SetModalResult(mrOk);
  ok->SetDefault(true);
  auto* cancel = PlaceControl<TButton>(this, u"CancelBtn", 441, 428, 75, 25);
  cancel->SetCaption(u"Cancel");
  cancel->SetModalResult(mrCancel);
  cancel->SetCancel(true);
}

// The label is 268 wide from 8 and so ends at 276, just before the edit at 280. It is named after
// the edit, IdentPrefixEdit giving IdentPrefixEditLabel, and the focus control makes the caption's
// & letter lead to the edit.
TEdit* TResStrOptionsForm::AddEdit(TWinControl* page, const Char* name, const Char* caption, int top, int width) {
  auto* edit = PlaceOnPage<TEdit>(this, page, name, 280, top, width, 21);
  auto* label = PlaceOnPage<TLabel>(this, page, String(name) + u"Label", 8, top + 3, 268, 13);
  label->SetCaption(caption);
  label->SetFocusControl(edit);
  return edit;
}

void TResStrOptionsForm::ShowPage(const String& pageKey) {
  pages_->SetActivePage(SameText(pageKey, kStringScanOptionsPageKey) ? scanner_ : conversion_);
}

String TResStrOptionsForm::Preview() const { return preview_->Text(); }

// Reads the controls and not options_, so the sample follows edits that are not yet applied. A
// combo without a selection gives -1, which is taken as case 0.
void TResStrOptionsForm::UpdatePreview() {
  const int index = identCase_->ItemIndex();
  preview_->SetText(ResStrPreviewIdent(identPrefix_->Text(), wordConcat_->Text(), prefixModule_->Checked(),
                                       moduleConcat_->Text(),
                                       static_cast<TResStrIdentifierCase>(index < 0 ? 0 : index)));
}

void TResStrOptionsForm::LoadOptions() {
  identPrefix_->SetText(options_.IdentPrefix());
  constPrefix_->SetText(options_.ConstPrefix());
  wordConcat_->SetText(options_.WordConcatStr());
  identCase_->SetItemIndex(static_cast<int>(options_.IdentCase()));
  prefixModule_->SetChecked(options_.PrefixModuleName());
  moduleConcat_->SetText(options_.ModuleConcatStr());
  maxIdentLength_->SetText(IntToStr(options_.MaxIdentLength()));
  wrapWidth_->SetText(IntToStr(options_.WrapWidth()));
  // A stored scope outside the three leaves every radio clear, and if none is then chosen
  // ApplyOptions leaves the scope untouched.
  for (int i = 0; i < 3; ++i) scopes_[i]->SetChecked(options_.DefaultStringScope() == kPageScopes[i]);
  // The text is set after the history is loaded so that the field ends up with the option's file,
  // whatever loading does to it.
  file_->LoadComboHistory();
  file_->SetText(options_.DefaultStringFile());
  markSection_->SetChecked(options_.MarkSection());
  UpdatePreview();

  const TStringScanFilter& filter = options_.Filter();
  unlocalized_->SetText(options_.UnlocalizedComment());
  customMark_->SetText(options_.CustomMarkComment());
  conversionCombo_->SetItemIndex(static_cast<int>(options_.DefaultConversion()));
  caseSensitive_->SetChecked(filter.CaseSensitive());
  minLength_->SetText(IntToStr(filter.MinStringLength()));
  scrollOffset_->SetText(IntToStr(options_.ScrollOffset()));
  // The page has no separate switch for a filter: one that is off is shown as an empty memo, and
  // ApplyOptions derives the switch from whether there is text.
  lineFilter_->SetText(filter.UseLineFilter() ? filter.LineFilter() : String());
  stringFilter_->SetText(filter.UseStringFilter() ? filter.StringFilter() : String());
}

void TResStrOptionsForm::ValidateConversionPage() {
  for (TEdit* edit : {identPrefix_, constPrefix_}) {
    const String value = edit->Text();
    if (!value.empty() && !IsValidResStrIdent(value)) {
      pages_->SetActivePage(conversion_);
      throw EQoToolsException(Format(kInvalidIdentPrefix, {value}));
    }
  }
  // A joiner stands inside an identifier, so it is tested behind a letter: "1" is no identifier
  // alone but passes as "a1", while "-" fails as "a-". An empty joiner is accepted.
  if (!moduleConcat_->Text().empty() && !IsValidResStrIdent(u"a" + moduleConcat_->Text())) {
    pages_->SetActivePage(conversion_);
    throw EQoToolsException(Format(kInvalidModuleConcat, {moduleConcat_->Text()}));
  }
  if (!wordConcat_->Text().empty() && !IsValidResStrIdent(u"a" + wordConcat_->Text())) {
    pages_->SetActivePage(conversion_);
    throw EQoToolsException(Format(kInvalidWordConcat, {wordConcat_->Text()}));
  }
  if (scopes_[2]->Checked()) {
    const String fileName = Trim(file_->Text());
    if (fileName.empty()) {
      pages_->SetActivePage(conversion_);
      throw EQoToolsException(kNoExternalFile);
    }
    if (!FileExistsSilent(fileName)) {
      // Declining leaves through Abort, whose silent exception keeps the dialog open without a
      // message. On OK the skeleton unit is written right here, before the options are applied,
      // and an exception from the write stops the close as well.
      if (MessageDlg(Format(kCreateExternalFile, {fileName}), TMsgDlgType::mtConfirmation,
                     TMsgDlgButtons{TMsgDlgBtn::mbOK, TMsgDlgBtn::mbCancel}) != mrOk) {
        Abort();
      }
      TStringList unit;
      NewExternalUnitLines(fileName, unit);
      unit.SaveToFile(fileName);
    }
  }
}

void TResStrOptionsForm::ValidateScannerPage() {
  // CheckFilterMemo lets the regular expression's own exception through and knows nothing of
  // pages, so the page is activated here and the exception passed on unchanged.
  try {
    CheckFilterMemo(lineFilter_, caseSensitive_->Checked());
    CheckFilterMemo(stringFilter_, caseSensitive_->Checked());
  } catch (...) {
    pages_->SetActivePage(scanner_);
    throw;
  }
  if (!IsCommentTag(unlocalized_->Text())) {
    pages_->SetActivePage(scanner_);
    throw EQoToolsException(kInvalidUnlocalizedTag);
  }
  if (!IsCommentTag(customMark_->Text())) {
    pages_->SetActivePage(scanner_);
    throw EQoToolsException(kInvalidCustomMarkTag);
  }
}

// An exception from either check leaves before the base class is asked, so the form stays open.
// Any result other than mrOk skips the checks, so a half-typed value cannot keep the user from
// cancelling.
bool TResStrOptionsForm::CloseQuery() {
  if (ModalResult() == mrOk) {
    ValidateConversionPage();
    ValidateScannerPage();
  }
  return TFormEx::CloseQuery();
}

// Expects values that CloseQuery has passed. The numeric fields are not covered by those checks,
// so IntOf handles bad input here, and a combo index of -1 becomes 0.
void TResStrOptionsForm::ApplyOptions() {
  options_.SetIdentPrefix(identPrefix_->Text());
  options_.SetConstPrefix(constPrefix_->Text());
  options_.SetWordConcatStr(wordConcat_->Text());
  options_.SetIdentCase(static_cast<TResStrIdentifierCase>(std::max(identCase_->ItemIndex(), 0)));
  options_.SetPrefixModuleName(prefixModule_->Checked());
  options_.SetModuleConcatStr(moduleConcat_->Text());
  options_.SetMaxIdentLength(IntOf(maxIdentLength_, options_.MaxIdentLength()));
  options_.SetWrapWidth(IntOf(wrapWidth_, options_.WrapWidth()));
  for (int i = 0; i < 3; ++i) {
    if (scopes_[i]->Checked()) options_.SetDefaultStringScope(kPageScopes[i]);
  }
  // The file name is stored even when another scope is chosen, so it is there again when the user
  // switches back; it joins the history only when the external file is selected.
  options_.SetDefaultStringFile(Trim(file_->Text()));
  options_.SetMarkSection(markSection_->Checked());
  if (scopes_[2]->Checked()) file_->SaveComboHistory();

  TStringScanFilter& filter = options_.Filter();
  {
    // The guard's scope covers just the filter's setters. The convert dialog's ShowOptions listens
    // to filter.OnChange while this method runs to decide whether a new scan is needed.
    SharedLockGuard shared;
    filter.SetMinStringLength(IntOf(minLength_, filter.MinStringLength()));
    filter.SetUseLineFilter(!lineFilter_->Text().empty());
    filter.SetLineFilter(lineFilter_->Text());
    filter.SetUseStringFilter(!stringFilter_->Text().empty());
    filter.SetStringFilter(stringFilter_->Text());
    filter.SetCaseSensitive(caseSensitive_->Checked());
  }
  options_.SetCustomMarkComment(customMark_->Text());
  options_.SetDefaultConversion(static_cast<TSectionType>(std::max(conversionCombo_->ItemIndex(), 0)));
  options_.SetScrollOffset(IntOf(scrollOffset_, options_.ScrollOffset()));
  options_.SetUnlocalizedComment(unlocalized_->Text());
}

// Looks for the syntax page in the module's own folder. The tests run from left to right and stop
// at the first failure, so the opener is called only when it is set and the file exists; a missing
// opener, a missing file and a failed opening all end in the same message.
void TResStrOptionsForm::OpenSyntax() {
  const String page = ExtractFilePath(GetModuleFileNameStr()) + kRegExpSyntaxFile;
  if (!OpenSyntaxPage || !FileExistsSilent(page) || !OpenSyntaxPage(page)) ShowMessage(kCannotOpenSyntax);
}

bool ShowResStrOptions(const String& pageKey, TResStrOptions& options) {
  std::unique_ptr<TResStrOptionsForm> form(CreateForm<TResStrOptionsForm>(nullptr, options));
  form->LoadOptions();
  form->ShowPage(pageKey);
  if (form->ShowModal() != mrOk) return false;
  // Runs while the form still exists, because it reads the controls; a cancelled dialog has
  // returned before this point with its fields discarded.
  form->ApplyOptions();
  return true;
}

}  // namespace qor
