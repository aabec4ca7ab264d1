/*
 * Builds the three-page options dialog in code and runs it modally on a project context.
 * LoadContext fills the controls from a TDependencyOptionsState, and State gathers them into a new
 * one that StoreContext writes to the context. Controls are found again through maps filled while
 * the pages are built: edits by component name, switch boxes by letter. The context changes only
 * after OK, which also records the page to open next time.
 */
#include "tools/depends/DependencyOptionsForm.h"

#include "foundation/stores/FormStateStore.h"
#include "platform/rtl/system/SysUtils.h"
#include "platform/ui/base/Dialogs.h"

namespace qor {

namespace {

// The same key serves the restore in the constructor and the store in DoClose; they must stay
// equal for the bounds to come back.
constexpr const Char* kFormStateKey = u"DependencyOptionsForm";
// In page order: the index of a caption is also the index in sheets and pages_ and the data of its
// tree node.
constexpr const Char* kPageCaptions[] = {u"Project", u"Directories / Conditionals", u"Compiler switches"};

// The page of the last OK, for as long as the library is loaded.
int& LastPage() {
  static int page = 0;
  return page;
}

String IntText(int v) { return IntToStr(v); }

}  // namespace

// Every control is created with the form as its owner, which frees them, so the pointers kept in
// members and maps are not deleted here.
TDependencyOptionsForm::TDependencyOptionsForm(TComponent* owner) : TFormEx(owner) {
  SetName(u"DependencyOptionsForm");
  SetCaption(kDependencyOptionsCaption);
  SetClientWidth(560);
  SetClientHeight(440);

  tree_ = new TTreeView(this);
  tree_->SetName(u"PageTree");
  tree_->SetParent(this);
  tree_->SetBounds(8, 8, 150, 390);
  tree_->SetReadOnly(true);
  TPanel* sheets[3] = {};
  // All pages share one rectangle and start hidden; ShowPage later makes a single one visible.
  for (int i = 0; i < 3; ++i) {
    sheets[i] = new TPanel(this);
    sheets[i]->SetName(Format(u"Page%d", {i + 1}));
    sheets[i]->SetParent(this);
    sheets[i]->SetCaption(String());
    sheets[i]->SetBounds(166, 8, 386, 390);
    sheets[i]->SetVisible(false);
    pages_.push_back(sheets[i]);
    tree_->Items().AddChildObject(nullptr, kPageCaptions[i], i);
  }

  // Project.
  AddEdit(sheets[0], u"RootFileEdit", u"&Root file", 8, false);
  AddEdit(sheets[0], u"LDPFileEdit", u"Lattix LDP file", 56, false);
  // Runs after both AddEdit calls, since it looks the edits up in edits_ and places each button
  // from its edit's bounds.
  for (const Char* name : {u"RootFileEdit", u"LDPFileEdit"}) {
    TEdit* edit = edits_.at(name);
    auto* browse = new TButton(this);
    // Drops the four letters of "Edit" before adding the suffix: "RootFileEdit" gives
    // "RootFileBrowseBtn".
    browse->SetName(String(name).substr(0, String(name).size() - 4) + u"BrowseBtn");
    browse->SetParent(sheets[0]);
    browse->SetCaption(u"...");
    browse->SetBounds(edit->Left() + edit->Width() + 3, edit->Top(), 24, edit->Height());
    browse->OnClick = [](TObject*) { ShowMessage(kFileDialogNotAvailable); };
  }

  // Directories / Conditionals.
  auto* locating = new TLabel(this);
  locating->SetName(u"LocatingLabel");
  locating->SetParent(sheets[1]);
  locating->SetCaption(u"Locating units and include files");
  locating->SetFontStyle(fsBold);
  locating->SetBounds(8, 4, 300, 16);
  AddEdit(sheets[1], u"SearchPathEdit", u"&Search path", 24, true);
  AddEdit(sheets[1], u"UnitAliasesEdit", u"&Unit Aliases", 64, true);
  AddEdit(sheets[1], u"NamespacePrefixesEdit", u"&Namespace prefixes", 104, true);
  AddEdit(sheets[1], u"DefaultNamespaceEdit", u"&Default namespace", 144, false);
  AddEdit(sheets[1], u"ExcludedDirectoriesEdit", u"E&xcluded directories", 184, true);
  AddEdit(sheets[1], u"ExcludedFilesEdit", u"Excluded &files", 224, true);
  auto* conditional = new TLabel(this);
  conditional->SetName(u"ConditionalLabel");
  conditional->SetParent(sheets[1]);
  conditional->SetCaption(u"Conditional compilation");
  conditional->SetFontStyle(fsBold);
  conditional->SetBounds(8, 264, 300, 16);
  version_ = new TComboBox(this);
  version_->SetName(u"CompilerVersionCombo");
  version_->SetParent(sheets[1]);
  version_->SetStyle(TComboBoxStyle::csDropDownList);
  version_->SetBounds(120, 284, 220, 21);
  // The item index is used directly as the compiler version in LoadContext and State, so the
  // captions must stay in version order.
  for (const Char* caption : kCompilerVersionCaptions) version_->Items().Add(caption);
  version_->OnChange = [this](TObject*) { VersionChanged(); };
  auto* versionLabel = new TLabel(this);
  versionLabel->SetParent(sheets[1]);
  versionLabel->SetCaption(u"Compiler &version");
  versionLabel->SetFocusControl(version_);
  versionLabel->SetBounds(8, 288, 110, 16);
  AddEdit(sheets[1], u"DefinesEdit", u"&Conditional defines", 312, true);
  AddEdit(sheets[1], u"IfExpressionsEdit", u"$IF &Expressions", 340, true);

  // Compiler switches.
  auto* code = AddGroup(sheets[2], u"CodeGenerationGroup", u"Code generation", TRect{8, 8, 188, 208});
  // Adds a labelled drop-down list to the code generation group; the list style allows only listed
  // sizes to be chosen.
  const auto combo = [&](const Char* name, const Char* label, int top) {
    auto* box = new TComboBox(this);
    box->SetName(name);
    box->SetParent(code);
    box->SetStyle(TComboBoxStyle::csDropDownList);
    box->SetBounds(120, top, 50, 21);
    auto* caption = new TLabel(this);
    caption->SetParent(code);
    caption->SetCaption(label);
    caption->SetFocusControl(box);
    caption->SetBounds(6, top + 3, 110, 16);
    return box;
  };
  alignment_ = combo(u"AlignmentCombo", u"Record field alignment ($&A)", 18);
  // Items are added in array order, so the combo's index is the index that Load computes and Store
  // looks up in kAlignmentItems.
  for (std::uint8_t v : kAlignmentItems) alignment_->Items().Add(IntText(v));
  enumSize_ = combo(u"EnumSizeCombo", u"Minumum enumeration size ($&Z)", 44);
  for (std::uint8_t v : kEnumSizeItems) enumSize_->Items().Add(IntText(v));
  AddBox(code, u"O", u"Optimization ($&O)", 72);
  AddBox(code, u"W", u"Stack frames ($&W)", 92);
  AddBox(code, u"U", u"Pentium-safe FDIV ($&U)", 112);
  AddBox(code, u"M", u"Runtime type information RTTI ($&M)", 132);
  AddBox(code, u"G", u"Imported data references ($&G)", 152);
  auto* runtime = AddGroup(sheets[2], u"RuntimeErrorsGroup", u"Runtime errors", TRect{8, 212, 188, 292});
  AddBox(runtime, u"R", u"Range checking ($&R)", 18);
  AddBox(runtime, u"I", u"I/O checking ($&I)", 38);
  AddBox(runtime, u"Q", u"Overflow checking ($&Q)", 58);
  auto* debugging = AddGroup(sheets[2], u"DebuggingGroup", u"Debugging", TRect{196, 8, 376, 128});
  AddBox(debugging, u"D", u"Debug information ($&D)", 18);
  AddBox(debugging, u"L", u"Local symbols ($&L)", 38);
  referenceBox_ = AddBox(debugging, u"Y", u"Reference info ($&Y)", 58);
  definitionsBox_ = AddBox(debugging, u"YD", u"Definitions only ($YD)", 78);
  AddBox(debugging, u"C", u"Assertions ($&C)", 98);
  // Applies the rule of SetReferenceInfo directly to the widgets while the user clicks.
  referenceBox_->OnClick = [this](TObject*) {
    definitionsBox_->SetEnabled(referenceBox_->Checked());
    if (!referenceBox_->Checked()) definitionsBox_->SetChecked(false);
  };
  auto* syntax = AddGroup(sheets[2], u"SyntaxOptionsGroup", u"Syntax options", TRect{196, 132, 376, 292});
  AddBox(syntax, u"V", u"Strict var-strings ($&V)", 18);
  AddBox(syntax, u"B", u"Complete boolean evaluation ($&B)", 38);
  AddBox(syntax, u"X", u"Extended syntax ($&X)", 58);
  AddBox(syntax, u"T", u"Typed @ operator ($&T)", 78);
  AddBox(syntax, u"P", u"Open parameters ($&P)", 98);
  AddBox(syntax, u"H", u"Huge strings ($&H)", 118);
  AddBox(syntax, u"J", u"Assignable typed constants ($&J)", 138);

  TButton* ok = nullptr;
  TButton* cancel = nullptr;
  AddOkCancelButtons(this, 396, 406, ok, cancel);

  tree_->OnChange = [this](TObject*, TTreeNode* node) {
    // The node may be null when nothing is selected; the current page then stays.
    if (node) ShowPage(static_cast<int>(node->Data()));
  };
  const int page = LastPage();
  // An index outside 0 to 2 falls back to the first page.
  tree_->SetSelected(tree_->Items().Root(page >= 0 && page < 3 ? page : 0));
  // Shows the page explicitly, so the first display does not depend on the selection raising
  // OnChange.
  ShowPage(page >= 0 && page < 3 ? page : 0);
  // Comes after the default size is set, so saved bounds replace it. poDesigned keeps the form at
  // those bounds instead of letting a default placement move it; without saved bounds the position
  // is left alone.
  if (FormStateStore().RestoreBounds(*this, kFormStateKey)) SetPosition(TPosition::poDesigned);
}

TDependencyOptionsForm::~TDependencyOptionsForm() = default;

// Turns the edges in bounds into a position and size: {8, 212, 188, 292} gives a group 180 wide
// and 80 high.
TGroupBox* TDependencyOptionsForm::AddGroup(TWinControl* page, const Char* name, const Char* caption,
                                            const TRect& bounds) {
  auto* group = new TGroupBox(this);
  group->SetName(name);
  group->SetParent(page);
  group->SetCaption(caption);
  group->SetBounds(bounds.Left, bounds.Top, bounds.Width(), bounds.Height());
  return group;
}

// Adds a captioned edit and registers it in edits_ under name, the key that LoadContext, State and
// VersionChanged use. A renamed edit must therefore be renamed there too. The optional list button
// sits 3 pixels to the right of the edit.
TEdit* TDependencyOptionsForm::AddEdit(TWinControl* page, const Char* name, const Char* label, int top,
                                       bool listButton) {
  auto* edit = new TEdit(this);
  edit->SetName(name);
  edit->SetParent(page);
  edit->SetBounds(120, top, 220, 21);
  auto* caption = new TLabel(this);
  caption->SetParent(page);
  caption->SetCaption(label);
  caption->SetFocusControl(edit);
  caption->SetBounds(8, top + 3, 110, 16);
  edits_[name] = edit;
  if (listButton) {
    auto* button = new TButton(this);
    button->SetName(String(name) + u"Btn");
    button->SetParent(page);
    button->SetCaption(u"...");
    // The edit's height serves as the button's width, which makes the button square.
    button->SetBounds(edit->Left() + edit->Width() + 3, edit->Top(), edit->Height(), 21);
    button->OnClick = [](TObject*) { ShowMessage(kListEditorNotAvailable); };
  }
  return edit;
}

// Adds a switch box named after its letter; "YD" gives "Switch_YD_Box".
TCheckBox* TDependencyOptionsForm::AddBox(TWinControl* parent, const Char* letter, const Char* caption, int top) {
  auto* box = new TCheckBox(this);
  box->SetName(TDependencyOptionsState::BoxName(letter));
  box->SetParent(parent);
  box->SetCaption(caption);
  box->SetBounds(6, top, 170, 17);
  // Only plain on/off switches enter boxes_. Y has three states spread over two boxes, which are
  // kept in their own members. Each letter in kSwitchBoxLetters needs a box here, because Store
  // writes 0 for a letter that State did not supply.
  if (StringView(letter).size() == 1 && StringView(letter) != u"Y") boxes_[letter[0]] = box;
  return box;
}

// Also records the index, which is what the dialog remembers after OK. An index without a page
// would hide them all.
void TDependencyOptionsForm::ShowPage(int index) {
  activePage_ = index;
  for (std::size_t i = 0; i < pages_.size(); ++i) pages_[i]->SetVisible(static_cast<int>(i) == index);
}

// Uses a throwaway state just to evaluate the version rule, so the thresholds stay in
// SetCompilerVersion alone. Only the enabled state of the edits changes; their texts remain.
void TDependencyOptionsForm::VersionChanged() {
  TDependencyOptionsState s;
  s.SetCompilerVersion(version_->ItemIndex());
  edits_.at(u"NamespacePrefixesEdit")->SetEnabled(s.NamespacesEnabled);
  edits_.at(u"DefaultNamespaceEdit")->SetEnabled(s.NamespacesEnabled);
  edits_.at(u"IfExpressionsEdit")->SetEnabled(s.IfExpressionsEnabled);
}

void TDependencyOptionsForm::LoadContext(const TProjectContext& context) {
  TDependencyOptionsState s;
  s.Load(context);
  alignment_->SetItemIndex(s.AlignmentIndex);
  enumSize_->SetItemIndex(s.EnumSizeIndex);
  for (auto& [letter, box] : boxes_) box->SetChecked(s.Boxes[letter]);
  // The reference box is set first: if setting it runs its click handler, that handler may change
  // the definitions box, and the next two lines then give that box its loaded values.
  referenceBox_->SetChecked(s.ReferenceInfo);
  definitionsBox_->SetChecked(s.DefinitionsOnly);
  definitionsBox_->SetEnabled(s.DefinitionsOnlyEnabled);
  version_->SetItemIndex(s.CompilerVersion);
  // Pairs each edit with a pointer into s, which outlives the loop below. A new text option needs
  // an entry here and a matching line in State.
  const std::pair<const Char*, const String*> texts[] = {
      {u"RootFileEdit", &s.RootFile},
      {u"LDPFileEdit", &s.LDPFile},
      {u"SearchPathEdit", &s.SearchPath},
      {u"ExcludedDirectoriesEdit", &s.ExcludedDirectories},
      {u"ExcludedFilesEdit", &s.ExcludedFiles},
      {u"UnitAliasesEdit", &s.UnitAliases},
      {u"NamespacePrefixesEdit", &s.NamespacePrefixes},
      {u"DefaultNamespaceEdit", &s.DefaultNamespace},
      {u"DefinesEdit", &s.Defines},
      {u"IfExpressionsEdit", &s.IfExpressions},
  };
  for (const auto& [name, text] : texts) edits_.at(name)->SetText(*text);
  // Called directly so that the edits match the loaded version even if setting the index raises no
  // OnChange.
  VersionChanged();
}

// Reads the widgets without changing them. Disabled edits are read like the others, so their texts
// survive a version that does not use them. DefinitionsOnlyEnabled keeps its default, as Store
// does not use it.
TDependencyOptionsState TDependencyOptionsForm::State() const {
  TDependencyOptionsState s;
  s.AlignmentIndex = alignment_->ItemIndex();
  s.EnumSizeIndex = enumSize_->ItemIndex();
  for (const auto& [letter, box] : boxes_) s.Boxes[letter] = box->Checked();
  s.ReferenceInfo = referenceBox_->Checked();
  s.DefinitionsOnly = definitionsBox_->Checked();
  // No selection is replaced by the default version first, because the setter would clamp -1 to 0,
  // the first version in the list.
  s.SetCompilerVersion(version_->ItemIndex() < 0 ? kDefaultCompilerVersion : version_->ItemIndex());
  s.RootFile = edits_.at(u"RootFileEdit")->Text();
  s.LDPFile = edits_.at(u"LDPFileEdit")->Text();
  s.SearchPath = edits_.at(u"SearchPathEdit")->Text();
  s.ExcludedDirectories = edits_.at(u"ExcludedDirectoriesEdit")->Text();
  s.ExcludedFiles = edits_.at(u"ExcludedFilesEdit")->Text();
  s.UnitAliases = edits_.at(u"UnitAliasesEdit")->Text();
  s.NamespacePrefixes = edits_.at(u"NamespacePrefixesEdit")->Text();
  s.DefaultNamespace = edits_.at(u"DefaultNamespaceEdit")->Text();
  s.Defines = edits_.at(u"DefinesEdit")->Text();
  s.IfExpressions = edits_.at(u"IfExpressionsEdit")->Text();
  return s;
}

void TDependencyOptionsForm::StoreContext(TProjectContext& context) const { State().Store(context); }

// Bounds are stored without looking at the modal result, so a cancelled dialog keeps its new place
// and size too, unlike its page.
void TDependencyOptionsForm::DoClose(TCloseAction& action) {
  FormStateStore().StoreBounds(*this, kFormStateKey);
  TFormEx::DoClose(action);
}

// Returns true only after OK. Any other result leaves both the context and the remembered page as
// they were, since the edits live in the form's controls until StoreContext.
bool ExecuteDependencyOptions(TProjectContext& context) {
  TDependencyOptionsForm form(nullptr);
  form.LoadContext(context);
  if (form.ShowModal() != mrOk) return false;
  form.StoreContext(context);
  LastPage() = form.ActivePageIndex();
  return true;
}

}  // namespace qor
