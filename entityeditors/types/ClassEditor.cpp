/*
 * Edits a class-like type in a dialog: a common form holds the shared controls, and a Pascal and a
 * C# form adapt it. LoadFromItem first calls the virtual SetClassKind, which finds the classifier
 * that decides which fields apply, and then fills the controls. ValidateEntries refuses bad
 * entries by throwing and leaves trimmed text in the controls for SaveToItem to write back. The
 * derived forms call the base step first and then correct or extend its result. The info box
 * changes its meaning with the kind: an interface list, a GUID or a helper's target.
 */
#include "entityeditors/types/ClassEditor.h"

#include <algorithm>
#include <random>
#include <vector>

#include "codemodel/language/CSharpLanguage.h"
#include "codemodel/language/PascalLanguage.h"
#include "codemodel/language/SourceLanguage.h"
#include "codemodel/model/items/CodeItemModel.h"
#include "editing/dialogs/EntityDialogs.h"
#include "entityeditors/dialogs/ComboHistory.h"
#include "foundation/core/QoExceptions.h"
#include "foundation/core/QoStrUtils.h"
#include "foundation/core/UserQuestions.h"
#include "platform/rtl/system/SysUtils.h"
#include "tools/doc/DocFrame.h"

namespace qor {

namespace {

// These are item indexes of the style box, so they must match the order in which the constructor
// adds Normal, Abstract and Sealed.
constexpr int kNormalStyle = 0;
constexpr int kAbstractStyle = 1;
constexpr int kSealedStyle = 2;

TLabel* PlaceLabel(TWinControl* parent, StringView name, StringView caption, int left, int top, TWinControl* focus) {
  auto* label = PlaceControl<TLabel>(parent, name, left, top, 120, 13);
  label->SetCaption(String(caption));
  // Makes the label's & accelerator key move the focus to the control it describes.
  label->SetFocusControl(focus);
  return label;
}

bool IsClassLikeOwner(const TCodeItem* owner) {
  // Tests a range, so it depends on the order of the kind enumeration: the class-like kinds must
  // stay together between ckClass and ckRecordHelper.
  return owner != nullptr && owner->Kind() >= ckClass && owner->Kind() <= ckRecordHelper;
}

}  // namespace

// ---- GUIDs -----------------------------------------------------------------------------------

TGuidBytes NewRandomGuid() {
  std::random_device device;
  TGuidBytes guid{};
  for (size_t i = 0; i < guid.size(); i += 4) {
    const unsigned int value = device();
    // Lowest byte first: 0x11223344 gives the bytes 44, 33, 22, 11.
    for (size_t j = 0; j < 4; ++j) guid[i + j] = static_cast<std::uint8_t>(value >> (8 * j));
  }
  // Keeps the low half of the byte and sets the high half to 4: 0xAB becomes 0x4B.
  guid[6] = static_cast<std::uint8_t>((guid[6] & 0x0F) | 0x40);  // version 4
  // Sets the top two bits to 10 and keeps the other six: 0xFF becomes 0xBF.
  guid[8] = static_cast<std::uint8_t>((guid[8] & 0x3F) | 0x80);  // the RFC 4122 variant
  return guid;
}

// Writes the bytes in array order, without swapping any group. Hyphens before bytes 4, 6, 8 and 10
// give groups of 8, 4, 4, 4 and 12 digits, 38 characters with the braces.
String GuidToString(const TGuidBytes& guid) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  String text = u"{";
  for (size_t i = 0; i < guid.size(); ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) text += u'-';
    text += static_cast<Char>(kHex[guid[i] >> 4]);
    text += static_cast<Char>(kHex[guid[i] & 0x0F]);
  }
  return text + u"}";
}

// ---- the common form -------------------------------------------------------------------------

TQoClassEditorForm::TQoClassEditorForm(TComponent* owner) : TEntityDialog(owner) {
  SetCaption(u"Edit class");
  SetBounds(0, 0, 440, 330);
  pages_ = PlaceControl<TPageControl>(this, u"PageControl", 0, 0, 440, 290);
  classPage_ = AddPage(*pages_, u"ClassPage", u"Class");
  docPage_ = AddPage(*pages_, u"DocumentationPage", u"Documentation");
  TWinControl* page = classPage_;

  nameEdit_ = PlaceControl<TEdit>(page, u"NameEdit", 8, 24, 200, 21);
  nameEdit_->SetHint(u"Enter class name");
  nameLabel_ = PlaceLabel(page, u"NameLabel", u"&Name", 8, 8, nameEdit_);
  ancestorBox_ = PlaceControl<TComboBox>(page, u"AncestorBox", 216, 24, 208, 21);
  ancestorBox_->SetDropDownCount(12);
  PlaceLabel(page, u"AncestorLabel", u"&Ancestor", 216, 8, ancestorBox_);
  infoEdit_ = PlaceControl<TComboBox>(page, u"InfoEdit", 8, 68, 416, 21);
  infoEdit_->SetDropDownCount(16);
  infoLabel_ = PlaceLabel(page, u"InfoLabel", u"&Interfaces", 8, 52, infoEdit_);
  directiveCombo_ = PlaceControl<TComboBox>(page, u"DirectiveCombo", 8, 112, 120, 21);
  directiveCombo_->SetStyle(TComboBoxStyle::csDropDownList);
  directiveCombo_->Items().Add(u"Normal");
  directiveCombo_->Items().Add(u"Abstract");
  directiveCombo_->Items().Add(u"Sealed");
  directiveCombo_->SetItemIndex(kNormalStyle);
  PlaceLabel(page, u"DirectiveLabel", u"&Style", 8, 96, directiveCombo_);
  visibilityCombo_ = PlaceControl<TVisibilityCombo>(page, u"VisibilityCombo", 136, 112, 120, 21);
  PlaceLabel(page, u"VisibilityLabel", u"&Visibility", 136, 96, visibilityCombo_);
  partialBox_ = MakeBox(u"PartialBox", u"&Partial", 264, 104);
  staticBox_ = MakeBox(u"StaticBox", u"S&tatic", 264, 124);
  docFrame_ = PlaceDocFrame(*docPage_, 430, 260);
  PlaceOkCancelButtons(268, 298, okBtn_, cancelBtn_);
}

TQoClassEditorForm::~TQoClassEditorForm() = default;

TCheckBox* TQoClassEditorForm::MakeBox(StringView name, StringView caption, int left, int top) {
  auto* box = PlaceControl<TCheckBox>(classPage_, name, left, top, 160, 17);
  box->SetCaption(String(caption));
  return box;
}

// Null while the dialog has no item or if the item is not a class.
TClassItem* TQoClassEditorForm::ClassItem() const { return dynamic_cast<TClassItem*>(Item()); }

// Falls back to Pascal if there is no item or the item has no language, so callers always get a
// reference.
TSourceLanguage& TQoClassEditorForm::Language() const {
  TClassItem* item = ClassItem();
  TSourceLanguage* language = item != nullptr ? item->GetLanguage() : nullptr;
  if (language != nullptr) return *language;
  return *PascalLanguage();
}

String TQoClassEditorForm::KindKeyword(TClassKind kind) const { return ClassKindKeyword(kind); }

// Tells whether the info box holds a list of interface names. Loading, validation and the history
// depend on it, so a form that uses the box for something else must override it.
bool TQoClassEditorForm::SupportsInterfaceList() const {
  return classifier_ != nullptr && classifier_->SupportsInterfaces();
}

// The classifier is looked up before anything else because the overrides read it as soon as this
// returns. It can be null for a kind the language does not know, so its users test it.
void TQoClassEditorForm::SetClassKind(TClassKind kind) {
  classKind_ = kind;
  classifier_ = Language().GetClassifier(kind);
  const String keyword = KindKeyword(kind);
  SetCaption(Format(u"Edit %s", {keyword}));
  classPage_->SetCaption(keyword);
}

TClassDirectives TQoClassEditorForm::GetDirectives() const {
  // The set starts empty, so a directive survives a save only if a control here or in an override
  // reports it.
  TClassDirectives directives;
  directives.Set(cldAbstract, directiveCombo_->ItemIndex() == kAbstractStyle);
  directives.Set(cldSealed, directiveCombo_->ItemIndex() == kSealedStyle);
  directives.Set(cldPartial, partialBox_->Checked());
  directives.Set(cldStatic, staticBox_->Checked());
  return directives;
}

void TQoClassEditorForm::SetDirectives(TClassDirectives directives) {
  // The box holds one style, so Abstract wins if an item carries both directives.
  directiveCombo_->SetItemIndex(directives.Contains(cldAbstract) ? kAbstractStyle
                                : directives.Contains(cldSealed) ? kSealedStyle
                                                                 : kNormalStyle);
  partialBox_->SetChecked(directives.Contains(cldPartial));
  staticBox_->SetChecked(directives.Contains(cldStatic));
}

void TQoClassEditorForm::LoadFromItem(TEditable& editable) {
  TClassItem& item = CastEditable<TClassItem>(editable);
  // Must come first: the rest of the method asks the classifier which lists and fields the kind
  // has.
  SetClassKind(item.ClassKind());
  nameEdit_->SetText(String(item.Name()));
  TSourceLanguage& language = Language();

  const bool ancestors = classifier_ != nullptr && classifier_->SupportsAncestor();
  TStringList known;
  // Offers types of the same kind as the item. If the kind has no ancestor the list stays empty
  // and the box is disabled.
  if (ancestors) CodeItemModelGetTypeNames(known, TCodeItems{item.Kind()}, &language);
  ancestorBox_->Items().Assign(known);
  ancestorBox_->SetEnabled(ancestors);
  String ancestorText = item.Ancestor();
  const bool several = classifier_ != nullptr && classifier_->SupportsMultipleAncestors();
  // Shows both stored parts as one list: ancestor "A" with additional "B, C" reads "A, B, C".
  // SaveToItem splits it again at the first name.
  if (several && !ancestorText.empty() && !item.AdditionalAncestors().empty())
    ancestorText += u", " + item.AdditionalAncestors();
  ancestorBox_->SetText(ancestorText);

  TStrings& infoItems = infoEdit_->Items();
  infoItems.Clear();
  if (SupportsInterfaceList()) {
    infoEdit_->SetStyle(TComboBoxStyle::csDropDown);
    TStringList interfaces;
    CodeItemModelGetTypeNames(interfaces, TCodeItems{ckInterface}, &language);
    std::vector<String> names;
    // Names from the model go in before those from the history. The stable sort keeps that order
    // among names the language treats as equal, and unique keeps the first, so the model's
    // spelling wins over an older typed one.
    for (int i = 0; i < interfaces.Count(); ++i) names.push_back(interfaces.Get(i));
    for (const String& entry : ComboHistory(kInterfaceSupportHistoryKey)) names.push_back(entry);
    std::stable_sort(names.begin(), names.end(),
                     [&language](const String& a, const String& b) { return language.CompareNames(a, b) < 0; });
    // Removes only neighbours, so it needs the sort above.
    names.erase(std::unique(names.begin(), names.end(),
                            [&language](const String& a, const String& b) { return language.SameName(a, b); }),
                names.end());
    for (const String& name : names) infoItems.Add(name);
  } else {
    infoEdit_->SetStyle(TComboBoxStyle::csSimple);
  }
  // An interface has no interface list; the Pascal form puts the GUID here afterwards.
  infoEdit_->SetText(item.IsInterface() ? String() : item.Interfaces());

  visibilityCombo_->SetVisibility(item.Visibility());
  SetDirectives(item.Directives());
  docFrame_->LoadFromEntity(item);
  MarkDefaultNameLabel(item.GetOwnerItem(), &item, *nameLabel_);
}

// Splits text into names and throws on the first problem; an empty text is accepted and leaves
// names empty. Several names are refused with the invalid message unless several is set. On
// success names holds the parts as the validator split them, not yet trimmed.
void TQoClassEditorForm::CheckNameList(const String& text, bool several, const Char* invalid, const Char* duplicate,
                                       TStringList& names) const {
  names.Clear();
  if (text.empty()) return;
  const std::shared_ptr<TIdentifierValidator> validator = Language().GetIdentifierValidator();
  if (!validator->SplitNameListInto(text, names) || (names.Count() > 1 && !several)) throw EQoToolsException(invalid);
  TSourceLanguage& language = Language();
  for (int i = 0; i < names.Count(); ++i) {
    const String name = Trim(names.Get(i));
    // A generic type is checked by its name without its type parameters.
    String baseName;
    String typeParams;
    int generic = 0;
    validator->SplitGenericName(name, baseName, generic, typeParams);
    // A nonzero generic means the name has type parameters, so only the part before them has to be
    // a valid dotted name.
    if (!validator->IsValidDottedName(generic != 0 ? Trim(baseName) : name)) RaiseInvalidIdentifier(name);
    // Compares with the names before it under the language's own rule. For "IFoo, IBar, IFoo" the
    // third name meets the first and raises the duplicate message.
    for (int j = 0; j < i; ++j)
      if (language.SameName(Trim(names.Get(j)), name)) throw EQoToolsException(duplicate);
  }
}

void TQoClassEditorForm::ValidateEntries() {
  TClassItem& item = *ClassItem();
  const String name = Trim(nameEdit_->Text());
  // The trimmed texts go back into the controls because the overrides read them there and compare
  // them with empty.
  nameEdit_->SetText(name);
  ancestorBox_->SetText(Trim(ancestorBox_->Text()));
  infoEdit_->SetText(Trim(infoEdit_->Text()));
  // The item checks the new name itself and also gets its present one, so that the two can be told
  // apart.
  item.ValidateName(String(item.Name()), name);
  const bool several = classifier_ != nullptr && classifier_->SupportsMultipleAncestors();
  TStringList names;
  CheckNameList(ancestorBox_->Text(), several, kInvalidAncestorList, kDuplicateAncestor, names);
  if (SupportsInterfaceList())
    CheckNameList(infoEdit_->Text(), true, kInvalidInterfaceList, kDuplicateInterface, names);
}

void TQoClassEditorForm::SaveToItem(TEditable& editable) {
  TClassItem& item = CastEditable<TClassItem>(editable);
  item.SetName(Trim(nameEdit_->Text()));
  // Both parts are cleared first, so that removing names from the box also removes them from the
  // item.
  item.SetAncestorText(String());
  item.SetAdditionalAncestors(String());
  TStringList names;
  const String ancestorText = Trim(ancestorBox_->Text());
  if (!ancestorText.empty()) Language().GetIdentifierValidator()->SplitNameList(ancestorText, names);
  if (names.Count() > 0) item.SetAncestorText(Trim(names.Get(0)));
  if (names.Count() > 1 && classifier_ != nullptr && classifier_->SupportsMultipleAncestors()) {
    String rest;
    // Starts at the second name: "A, B, C" leaves "A" as the ancestor and "B, C" as the rest, with
    // the comma added from the third name on.
    for (int i = 1; i < names.Count(); ++i) rest += (i > 1 ? u", " : u"") + Trim(names.Get(i));
    item.SetAdditionalAncestors(rest);
  }
  item.SetInterfaces(item.SupportsInterfaces() ? Trim(infoEdit_->Text()) : String());
  item.SetVisibility(visibilityCombo_->GetVisibility());
  item.SetDirectives(GetDirectives());
  docFrame_->SaveToEntity(item);
}

bool TQoClassEditorForm::ResolveDocMacro(const String& name, String& value) {
  // Takes name and visibility from the controls, so documentation macros follow what is typed
  // before it is saved.
  return ResolveEntityDocMacro(ClassItem(), {.className = nameEdit_->Text(), .visibility = visibilityCombo_->Text()},
                               name, value);
}

void TQoClassEditorForm::DoClose(TCloseAction& action) {
  TEntityDialog::DoClose(action);
  if (SupportsInterfaceList()) AddComboHistory(kInterfaceSupportHistoryKey, Trim(infoEdit_->Text()));
}

// ---- Pascal ------------------------------------------------------------------------------------

TQoPascalClassEditorForm::TQoPascalClassEditorForm(TComponent* owner) : TQoClassEditorForm(owner) {
  SetName(u"QoPascalClassEditorForm");
  // Replaceable, so a caller can supply its own generator; AssignGuid uses NewRandomGuid if it is
  // empty.
  GuidSource = &NewRandomGuid;
  guidBtn_ = PlaceControl<TButton>(ClassPage(), u"GUIDBtn", 376, 46, 48, 21);
  guidBtn_->SetCaption(u"GUID");
  guidBtn_->SetHint(u"Assign GUID");
  guidBtn_->OnClick = [this](TObject*) { AssignGuid(); };
  hintDirsBtn_ = PlaceControl<THintDirsButton>(ClassPage(), u"HintDirsBtn", 8, 144, 120, 25);
  packedBox_ = MakeBox(u"PackedBox", u"&Declare as Packed", 264, 144);
  forwardBox_ = MakeBox(u"ForwardBox", u"Add new &forward declaration", 8, 180);
  forwardBox_->SetHint(u"Add a forward declaration to the code - even if there is already one.");
  VisibilityCombo()->SetLanguage(PascalLanguage());
  VisibilityCombo()->SetEnabledVisibilities(TVisibilities{scPrivate, scPublic});
}

bool TQoPascalClassEditorForm::SupportsInterfaceList() const {
  // A helper's info box holds its target type, which must not be checked as an interface list or
  // enter the history.
  return TQoClassEditorForm::SupportsInterfaceList() && !IsHelperKind();
}

void TQoPascalClassEditorForm::SetClassKind(TClassKind kind) {
  TQoClassEditorForm::SetClassKind(kind);
  const TPascalClassifierKind* classifier = AsPascalClassifier(Classifier());
  guidBtn_->SetVisible(IsInterfaceKind());
  InfoLabel()->SetCaption(IsInterfaceKind()        ? u"&GUID"
                          : kind == clHelper       ? u"&Target class"
                          : kind == clRecordHelper ? u"&Target record"
                                                   : u"&Interfaces");
  const bool interfaces = classifier != nullptr && classifier->SupportsInterfaces();
  InfoEdit()->SetEnabled(interfaces || IsInterfaceKind() || IsHelperKind());
  packedBox_->SetEnabled(classifier != nullptr && classifier->CanBePacked());
  DirectiveCombo()->SetEnabled(classifier != nullptr && classifier->SupportsClassDirectives());
  hintDirsBtn_->SetEnabled(true);
  // Both boxes are disabled for Pascal, but SetDirectives still ticks them and GetDirectives still
  // reads them, so directives already on the item are kept.
  PartialBox()->SetEnabled(false);
  StaticBox()->SetEnabled(false);
}

TClassDirectives TQoPascalClassEditorForm::GetDirectives() const {
  TClassDirectives directives = TQoClassEditorForm::GetDirectives();
  directives.Set(cldPacked, packedBox_->Checked());
  return directives;
}

void TQoPascalClassEditorForm::SetDirectives(TClassDirectives directives) {
  TQoClassEditorForm::SetDirectives(directives);
  packedBox_->SetChecked(directives.Contains(cldPacked));
}

// True for a type declared directly in a module, false for a nested type or without an owner.
// Visibility and a forward declaration can be edited only in the first case.
bool TQoPascalClassEditorForm::ModuleLevel() const {
  TClassItem* item = ClassItem();
  TCodeItem* owner = item != nullptr ? item->GetOwnerItem() : nullptr;
  return owner != nullptr && owner->Kind() == ckModule;
}

void TQoPascalClassEditorForm::LoadFromItem(TEditable& editable) {
  TQoClassEditorForm::LoadFromItem(editable);
  TClassItem& item = *ClassItem();
  // The box asks for one more declaration and does not show a state of the item, so it starts
  // clear on each load.
  forwardBox_->SetChecked(false);
  const bool moduleLevel = ModuleLevel();
  forwardBox_->SetEnabled(moduleLevel);
  VisibilityCombo()->SetEnabled(moduleLevel);
  hintDirsBtn_->SetDirectives(item.GetHintDirectives());
  hintDirsBtn_->SetMessage(item.DeprecatedText());
  if (IsInterfaceKind()) {
    // Replaces the text the base form has just loaded; the kind is already known because the base
    // called SetClassKind.
    InfoEdit()->SetText(item.GUID());
  } else if (IsHelperKind()) {
    InfoEdit()->SetText(item.HelperTarget());
    // The info box is taken by the target, so the user is told about the helper's interfaces,
    // which SaveToItem keeps unchanged.
    if (!item.Interfaces().empty())
      (void)AskUser(kHelperInterfacesInfo, TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
  }
}

void TQoPascalClassEditorForm::AssignGuid() {
  TGuidBytes guid{};
  // Whatever the source throws becomes one message for the user, and the box keeps its old text
  // because it is written only afterwards.
  try {
    guid = GuidSource ? GuidSource() : NewRandomGuid();
  } catch (...) {
    throw EQoToolsException(kUnableToRetrieveGuid);
  }
  // The quotes are part of the stored text, as Pascal source writes a GUID as a string literal in
  // brackets.
  InfoEdit()->SetText(u"'" + GuidToString(guid) + u"'");
}

void TQoPascalClassEditorForm::ValidateEntries() {
  TQoClassEditorForm::ValidateEntries();
  TClassItem& item = *ClassItem();
  const String ancestor = AncestorBox()->Text();
  // In Pascal the first name in the class heading is the ancestor, so an interface cannot stand
  // there without one.
  if (ClassKind() == clClass && !InfoEdit()->Text().empty() && ancestor.empty())
    throw EQoToolsException(kAncestorForInterfaces);
  // Looks at the item's interfaces because the box shows the target; the list is kept on save, so
  // removing the ancestor would leave it without one.
  if (ClassKind() == clHelper && !item.Interfaces().empty() && ancestor.empty())
    throw EQoToolsException(kAncestorForHelperInterfaces);
  if (IsHelperKind()) {
    const String target = InfoEdit()->Text();
    if (!Language().GetIdentifierValidator()->IsValidDottedName(target)) RaiseInvalidIdentifier(target);
  }
}

void TQoPascalClassEditorForm::SaveToItem(TEditable& editable) {
  TClassItem& item = CastEditable<TClassItem>(editable);
  // Read before the base form saves, because that overwrites both from controls which do not show
  // them for a helper or a nested type.
  const String interfaces = item.Interfaces();
  const TVisibility visibility = item.Visibility();
  TQoClassEditorForm::SaveToItem(editable);
  item.SetForwardDecl(forwardBox_->Checked());
  // The visibility box is disabled for a nested type and enables only private and public, so the
  // item's own value is put back.
  if (!ModuleLevel()) item.SetVisibility(visibility);
  item.SetHintDirectives(hintDirsBtn_->Directives());
  item.SetDeprecatedText(hintDirsBtn_->Message());
  if (IsInterfaceKind()) {
    item.SetGUID(Trim(InfoEdit()->Text()));
  } else if (IsHelperKind()) {
    item.SetHelperTarget(Trim(InfoEdit()->Text()));
    // Undoes the base form's write, which took the interfaces from a box that holds the target
    // type here.
    item.SetInterfaces(interfaces);
  }
}

// ---- C# ---------------------------------------------------------------------------------------------

TQoCSharpClassEditorForm::TQoCSharpClassEditorForm(TComponent* owner) : TQoClassEditorForm(owner) {
  SetName(u"QoCSharpClassEditorForm");
  newBox_ = MakeBox(u"NewBox", u"Ne&w", 264, 144);
  unsafeBox_ = MakeBox(u"UnsafeBox", u"Unsafe", 264, 164);
  VisibilityCombo()->SetLanguage(CSharpLanguage());
}

// The base SetClassKind calls this for the captions, so the dialog uses the C# keyword for the
// kind.
String TQoCSharpClassEditorForm::KindKeyword(TClassKind kind) const {
  return ClassKindKeyword(kind, TSourceLanguageKind::lanCSharp);
}

void TQoCSharpClassEditorForm::SetClassKind(TClassKind kind) {
  TQoClassEditorForm::SetClassKind(kind);
  InfoEdit()->SetEnabled(Classifier() != nullptr && Classifier()->SupportsInterfaces());
  // Partial types and static classes came with C# 2.0, so the first language mode offers neither;
  // static applies to classes alone.
  const bool later = CSharpLanguageMode() > clmCSharp1;
  PartialBox()->SetEnabled(later);
  StaticBox()->SetEnabled(later && kind == clClass);
}

TClassDirectives TQoCSharpClassEditorForm::GetDirectives() const {
  TClassDirectives directives = TQoClassEditorForm::GetDirectives();
  directives.Set(cldReintroduce, newBox_->Checked());
  directives.Set(cldUnsafe, unsafeBox_->Checked());
  return directives;
}

void TQoCSharpClassEditorForm::SetDirectives(TClassDirectives directives) {
  TQoClassEditorForm::SetDirectives(directives);
  newBox_->SetChecked(directives.Contains(cldReintroduce));
  unsafeBox_->SetChecked(directives.Contains(cldUnsafe));
}

void TQoCSharpClassEditorForm::ValidateEntries() {
  TQoClassEditorForm::ValidateEntries();
  TClassItem& item = *ClassItem();
  const TVisibility visibility = VisibilityCombo()->GetVisibility();
  const int style = DirectiveCombo()->ItemIndex();
  const bool abstractOrSealed = style == kAbstractStyle || style == kSealedStyle;
  if (visibility == kCSPrivate && abstractOrSealed)
    throw EQoToolsException(Format(kInvalidPrivateStyle, {DirectiveCombo()->Text()}));
  // The new modifier hides an inherited member, which needs an enclosing class-like type.
  if (newBox_->Checked() && !IsClassLikeOwner(item.GetOwnerItem())) throw EQoToolsException(kNewOnlyNested);
  if (StaticBox()->Checked()) {
    // A C# static class can name neither a base class nor interfaces, so both boxes must be empty.
    if (!AncestorBox()->Text().empty() || !InfoEdit()->Text().empty()) throw EQoToolsException(kStaticNoAncestor);
    if (visibility == kCSProtected || visibility == kCSProtectedInternal) throw EQoToolsException(kStaticNotProtected);
    if (abstractOrSealed) throw EQoToolsException(kStaticNotSealedOrAbstract);
  }
}

}  // namespace qor
