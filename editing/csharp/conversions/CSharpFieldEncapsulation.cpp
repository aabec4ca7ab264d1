/*
 * Turns fields of a class into state fields with a property over each. The group function checks
 * and filters the list, asks for the options, opens one transaction and then handles the fields
 * one by one. For each field, the new name is chosen and written, the references follow, and only
 * then is the property created and inserted. That order matters because the property often takes
 * the very name the field has just given up.
 */
#include "editing/csharp/conversions/CSharpFieldEncapsulation.h"

#include <algorithm>
#include <memory>

#include "codemodel/csharp/CSharpModuleExplorer.h"
#include "codemodel/language/LanguageInterfaces.h"
#include "codemodel/language/Preferences.h"
#include "codemodel/model/items/ClassItems.h"
#include "codemodel/model/items/CodeItem.h"
#include "codemodel/model/items/MemberItems.h"
#include "editing/core/ModuleEditor.h"
#include "editing/core/ModuleEditorData.h"
#include "editing/csharp/conversions/CSharpConversionText.h"
#include "editing/csharp/conversions/CSharpMemberConversions.h"
#include "editing/csharp/editor/CSharpModuleEditor.h"
#include "editing/csharp/entities/CSharpRenaming.h"
#include "editing/csharp/members/CSharpMemberAdding.h"
#include "editing/views/EditorInterfaces.h"
#include "foundation/core/QoExceptions.h"
#include "platform/rtl/system/SysUtils.h"

namespace qor {

namespace {

bool IsDesignerComponent(const TCSharpModuleEditor& editor, TCodeItem& field) {
  TDesignerInterface* designer = editor.Designer();
  return designer != nullptr && designer->IsActive() && designer->IsComponentField(&field);
}

// The comparison is case-sensitive: "fixed" is reserved, "Fixed" is not.
bool IsReservedWord(const String& name) {
  for (const Char* word : CSharpReservedWords()) {
    if (name == word) return true;
  }
  return false;
}

bool IsIdentifierChar(Char c) {
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_';
}

// Whether name stands as a whole word in text.
bool HasWord(StringView text, const String& name) {
  // Each occurrence is tested on both sides until one stands alone. For "count" in "counter =
  // count", the match at 0 is followed by "e" and rejected, and the one at 10 is accepted.
  for (size_t at = text.find(name); at != StringView::npos; at = text.find(name, at + 1)) {
    const bool before = at > 0 && IsIdentifierChar(text[at - 1]);
    const bool after = at + name.size() < text.size() && IsIdentifierChar(text[at + name.size()]);
    if (!before && !after) return true;
  }
  return false;
}

// Whether name stands as a word anywhere in the class's lines (a local or
// a parameter of that name would take the renamed field's references).
bool ClassUsesWord(const TCSharpModuleEditor& editor, const TClassItem& classItem, const String& name) {
  // The search covers plain text, so a word in a comment or string counts as used too. In the
  // naming loop below, that costs no more than an extra underscore.
  const int last = std::min(classItem.GetLastLine(), editor.LineCount() - 1);
  for (int line = std::max(0, classItem.LineNr()); line <= last; ++line) {
    if (HasWord(editor.GetLine(line), name)) return true;
  }
  return false;
}

// The state-field form of the field's base name.
String StateFormOf(const String& baseName) {
  return LanguagePreferences(TSourceLanguageKind::lanCSharp).StateFieldName(baseName);
}

String BaseNameOf(const TFieldItem& field) {
  return LanguagePreferences(TSourceLanguageKind::lanCSharp).StripStateFieldPrefix(String(field.Name()));
}

bool IsReadOnly(const TFieldItem& field) { return field.GetCSModifiers().Contains(csReadonly); }

}  // namespace

void CheckEncapsulateCSharpFields(TCSharpModuleEditor& editor, TClassItem& classItem, TEntityList& fields) {
  const std::shared_ptr<TClassifierKind> classifier = classItem.GetClassifier();
  if (classifier == nullptr || !classifier->GetMemberKinds().Contains(ckProperty))
    throw EQoToolsException(kInvalidClassifierConversion);
  // The cast gives null for a null entry or an item that is not a field, and that test comes
  // first, so the later ones can dereference. The static_casts to TFieldItem further down rely on
  // this filter.
  std::erase_if(fields, [&editor](TCodeItem* item) {
    const auto* field = dynamic_cast<const TFieldItem*>(item);
    return field == nullptr || field->FieldKind() == fkConst || IsDesignerComponent(editor, *item);
  });
  if (fields.empty()) throw Exception(kNoFieldsLeftToConvert);
  for (TCodeItem* field : fields) {
    if (field->Parent() != &classItem)
      throw EQoToolsException(Format(kNotAMemberOf, {field->Name(), classItem.Name()}));
    // In "int a, b;" both fields share one declaration, and rewriting it for one of them would
    // affect the other.
    TEntityList overlapping;
    editor.CollectOverlappingItems(*field, overlapping);
    if (!overlapping.empty())
      throw EQoToolsException(Format(kConvertSharedDeclaration, {field->Name(), overlapping.front()->Name()}));
    TCSharpModuleEditor::CheckRegularFormat(*field);
    // "Color Color": renaming the field's references would rename its type.
    const auto& item = static_cast<const TFieldItem&>(*field);
    // Applies only when the state form differs from the present name. The whole-word search also
    // finds the name inside a longer type, such as List<Color>.
    if (StateFormOf(BaseNameOf(item)) != String(item.Name()) && HasWord(item.GetDataName(), String(item.Name())))
      throw EQoToolsException(Format(kEncapsulateTypeNamed, {item.Name()}));
  }
}

// The list is taken by value, so the filtering does not reach the caller's copy. Cancelling the
// options returns before the transaction is opened, and the property made for the last field in
// the list ends up selected.
void EncapsulateCSharpFields(TCSharpModuleEditor& editor, TClassItem& classItem, TEntityList fields) {
  CheckEncapsulateCSharpFields(editor, classItem, fields);
  TFieldToPropertyOptions options;
  if (!InitFieldToPropertyOptions(TSourceLanguageKind::lanCSharp, classItem.ClassKind(), options)) return;
  TEditTransaction transaction(editor);
  editor.PrepareClassBlock(classItem);
  TPropertyItem* last = nullptr;
  for (TCodeItem* field : fields)
    last = EncapsulateCSharpField(editor, classItem, static_cast<TFieldItem&>(*field), options);
  if (last != nullptr) SelectConverted(editor, *last);
}

TPropertyItem* EncapsulateCSharpField(TCSharpModuleEditor& editor, TClassItem& classItem, TFieldItem& field,
                                      const TFieldToPropertyOptions& options) {
  TStringList prolog;
  // Read before the field is changed, while the lines above it are still the original ones.
  ConvertedProlog(editor, field, prolog);
  const String oldName(field.Name());
  const String baseName = BaseNameOf(field);
  String stateName = StateFormOf(baseName);
  // A state name that is the base name itself, a keyword ("fixed" of
  // "Fixed") or a word the class uses already (a parameter "count" would
  // take the references of a field renamed "count") takes a leading "_".
  while (stateName != oldName &&
         (stateName == baseName || IsReservedWord(stateName) || ClassUsesWord(editor, classItem, stateName)))
    stateName = u"_" + stateName;
  if (oldName != stateName) field.SetName(classItem.MakeUniqueName(stateName));
  // Read back from the item because MakeUniqueName may have altered the state name. The references
  // and the accessor code below have to use the final name.
  const String fieldName(field.Name());
  field.SetVisibility(editor.AdjustVisibility(classItem, options.FieldVisibility));
  editor.UpdateDeclaration(field);
  // The references are renamed before the property exists. When the field "Count" becomes "_count"
  // and the property takes "Count", a later rename could catch the property's own name as well.
  if (options.IntelliReplaceField && fieldName != oldName)
    (void)RenameIdentifierInScope(editor, classItem, &field, oldName, fieldName, false, false);
  editor.EditResult().AddSelectedLine(field.LineNr());

  auto* property = classItem.AddChild(std::make_unique<TPropertyItem>());
  property->AssignDeclaration(field);
  CarryModifiers(field, *property);
  // The field has been renamed by now, so a base name equal to its old name is free again. The
  // name and visibility are set after the declaration and modifiers are copied, and so replace
  // what was copied from the field.
  property->SetName(classItem.MakeUniqueName(baseName));
  property->SetVisibility(editor.AdjustVisibility(classItem, options.PropertyVisibility));
  property->SetStatic(field.FieldKind() == fkStatic);
  TCSharpPropertyEditLinks& links = CSharpEditLinks(*property);
  // The field already exists and serves as the state field, so no second one is wanted.
  links.CreateStateField = false;
  links.ReadAccess = 2;
  // C# allows assignments to a readonly field only during construction, so such a field gets no
  // write access whatever the options say.
  links.WriteAccess = options.WriteAccess != rwNone && !IsReadOnly(field) ? 2 : 0;
  // With the field name "_count", the getter is "return _count;" and the setter "_count = value;".
  links.GetterCode = std::vector<String>{Format(u"return %s;", {fieldName})};
  links.SetterCode = std::vector<String>{Format(u"%s = value;", {fieldName})};
  InsertProperty(editor, classItem, *property, true, &prolog);
  return property;
}

}  // namespace qor
