#include "wizards/properties/PropertyLinks.h"

#include <exception>
#include <memory>

#include "codemodel/language/Preferences.h"
#include "codemodel/lex/ParamLists.h"
#include "codemodel/model/items/ClassItems.h"
#include "platform/rtl/system/Exceptions.h"
#include "platform/rtl/system/SysUtils.h"

namespace qor {

namespace {

constexpr TCodeItems kFieldOrMethod{ckField, ckMethod};

// Whether the field item declares name: one of the names of a declaration
// such as "FX, FY: Integer", which is one item named "FX, FY".
bool DeclaresField(const TCodeItem& field, StringView name, bool exact) {
  const StringView names = field.Name();
  size_t start = 0;
  for (;;) {
    const size_t comma = names.find(u',', start);
    const String part = Trim(names.substr(start, comma == StringView::npos ? StringView::npos : comma - start));
    if (exact ? part == name : SameText(part, name)) return true;
    if (comma == StringView::npos) return false;
    start = comma + 1;
  }
}

// The class's field or method named name; a field declared together with
// others counts under each of its names.
TCodeItem* FindFieldOrMethod(const TClassItem& cls, StringView name, bool exact) {
  if (TCodeItem* found = cls.FindChild(name, kFieldOrMethod)) return found;
  for (int i = 0; i < cls.GetChildCount(); ++i) {
    TCodeItem* child = cls.GetChild(i);
    if (child->Kind() == ckField && child->Name().find(u',') != StringView::npos && DeclaresField(*child, name, exact))
      return child;
  }
  return nullptr;
}

// A field item that declares more than one field.
bool DeclaresSeveral(const TCodeItem* member) {
  return member != nullptr && member->Kind() == ckField && member->Name().find(u',') != StringView::npos;
}

// A modifier or a default value disqualifies the parameter: "const Index: Integer" and "Index:
// Integer = 0" both fail.
bool IndexParameter(const TParam& param) {
  return SameText(param.Name(), u"Index") && SameText(param.TypeName(), u"Integer") && param.Modifier() == pmNone &&
         !param.HasDefault();
}

}  // namespace

// UnregisterPropertyLinks recognizes these two class records by address, so they must remain
// single static objects.
const TPropLinksClass TPascalPropertyLinks::kClass{u"TPascalPropertyLinks", &ConstructPropLinks<TPascalPropertyLinks>,
                                                   &IsPropLinksInstance<TPascalPropertyLinks>};
const TPropLinksClass TCSharpPropertyLinks::kClass{u"TCSharpPropertyLinks", &ConstructPropLinks<TCSharpPropertyLinks>,
                                                   &IsPropLinksInstance<TCSharpPropertyLinks>};

// ---- the common part ------------------------------------------------------------------

void TPropertyLinks::Update() {
  // The call is virtual, so for Pascal it also resets Flag and WriteParamName.
  Clear();
  HasBackingField = false;
  // Resolve dereferences the property without a test, hence the check here. Without a property the
  // links stay empty, LinkMembers finds nothing to do, and Resolved is still set.
  if (Property() != nullptr) Resolve();
  LinkMembers();
  Resolved = true;
}

void TPropertyLinks::LinkMembers() {
  TPropertyItem* property = Property();
  // A field item declared together with others ("FX, FY: Integer") is not
  // pointed at the property: it stands for the other fields as well.
  for (TMemberItem* member : {static_cast<TMemberItem*>(BackingField), ReadMember, WriteMember})
    if (member != nullptr && member != property && !DeclaresSeveral(member)) member->SetPropRef(property);
}

void TPropertyLinks::Clear() {
  ReadKind = WriteKind = rwNone;
  ReadMember = WriteMember = nullptr;
  ReadMethod = WriteMethod = nullptr;
  BackingField = nullptr;
}

// ---- Pascal ------------------------------------------------------------------------------

void TPascalPropertyLinks::Clear() {
  TPropertyLinks::Clear();
  Flag = false;
  WriteParamName.clear();
}

bool TPascalPropertyLinks::IsBackingField(const TCodeItem* member) const {
  const auto* field = dynamic_cast<const TFieldItem*>(member);
  const TPropertyItem& property = *Property();
  return field != nullptr && field->Kind() == ckField && !property.HasPropertyDirective(prArray) &&
         !property.HasPropertyDirective(prIndex) && DeclaresField(*field, property.StateFieldNameFor(), false) &&
         SameText(field->GetDataName(), property.GetDataName());
}

// Parameters that do not parse count as a failed test, not as an error. The name and isConst
// outputs may be null and are written only on success, so a caller's preset values survive a
// failure.
bool TPascalPropertyLinks::LastParameter(const TMethodItem& method, String* name, bool* isConst) const {
  std::unique_ptr<TParamList> list;
  try {
    list = ParseParamList(method.Parameters(), TSourceLanguageKind::lanPascal);
  } catch (const std::exception&) {
    return false;
  }
  if (list == nullptr || list->Empty()) return false;
  if (Property()->HasPropertyDirective(prIndex)) {
    // With an index directive, "Index: Integer; const Value: string" passes, while "const Value:
    // string" alone fails for want of a second parameter.
    if (list->Count() < 2 || !IndexParameter(*list->GetParam(list->Count() - 2))) return false;
  }
  if (name != nullptr) *name = list->Last()->Name();
  if (isConst != nullptr) *isConst = list->Last()->Modifier() == pmConst;
  return true;
}

bool TPascalPropertyLinks::IsGetter(const TMethodItem& method) const {
  const TPropertyItem& property = *Property();
  if (property.IsMulticast()) return LastParameter(method, nullptr, nullptr);
  if (!SameText(method.GetDataName(), property.GetDataName())) return false;
  if (!property.HasPropertyDirective(prIndex)) return true;
  // Both sides go through ParamSignature, so two signatures of the same form are compared, not raw
  // source text.
  return ParamSignature(method.Parameters(), TSourceLanguageKind::lanPascal) ==
         ParamSignature(u"Index: Integer", TSourceLanguageKind::lanPascal);
}

// Unlike IsGetter this changes the object: WriteParamName and Flag get their defaults first, and
// LastParameter overwrites them if the method passes.
bool TPascalPropertyLinks::IsSetter(const TMethodItem& method) {
  WriteParamName = LanguagePreferences(TSourceLanguageKind::lanPascal).PropWriteParam();
  Flag = false;
  return LastParameter(method, &WriteParamName, &Flag);
}

// Without an indexer the first method of that name is returned and params is ignored. For an
// indexer an overload with other parameters is passed over, and null is returned if none matches.
TMethodItem* TPascalPropertyLinks::AccessMethod(const String& name, const String& params) const {
  const TClassItem* cls = GetClassItem();
  if (cls == nullptr) return nullptr;
  const bool indexer = Property()->IsIndexerProperty();
  const String wanted = indexer ? ParamSignature(params, TSourceLanguageKind::lanPascal) : String();
  for (int i = 0; i < cls->GetChildCount(); ++i) {
    auto* method = dynamic_cast<TMethodItem*>(cls->GetChild(i));
    if (method == nullptr || method->Kind() != ckMethod || !SameText(method->Name(), name)) continue;
    if (!indexer || ParamSignature(method->Parameters(), TSourceLanguageKind::lanPascal) == wanted) return method;
  }
  return nullptr;
}

void TPascalPropertyLinks::Resolve() {
  TPropertyItem& property = *Property();
  const TClassItem* cls = GetClassItem();
  if (cls == nullptr) return;
  const String read = Trim(property.ReadSpec());
  if (!read.empty()) {
    ReadKind = rwCustom;
    TCodeItem* found = FindFieldOrMethod(*cls, read, false);
    if (found != nullptr && found->Kind() == ckMethod) {
      found = AccessMethod(read, property.PropertyIndexParams());
    }
    ReadMember = dynamic_cast<TMemberItem*>(found);
    if (found != nullptr && found->Kind() == ckField && IsBackingField(found)) {
      ReadKind = rwField;
      BackingField = static_cast<TFieldItem*>(found);
    } else if (auto* method = dynamic_cast<TMethodItem*>(found);
               method != nullptr && SameText(method->Name(), property.GetReadMethodName()) && IsGetter(*method)) {
      ReadKind = rwMethod;
      ReadMethod = method;
    }
  }
  const String write = Trim(property.WriteSpec());
  if (!write.empty()) {
    WriteKind = rwCustom;
    TCodeItem* found = FindFieldOrMethod(*cls, write, false);
    if (found != nullptr && found->Kind() == ckMethod) {
      String params = property.PropertyIndexParams();
      params += (params.empty() ? u"" : u";") + String(u"Value:") + property.GetDataName();
      found = AccessMethod(write, params);
    }
    WriteMember = dynamic_cast<TMemberItem*>(found);
    if (found != nullptr && found->Kind() == ckField && IsBackingField(found)) {
      WriteKind = rwField;
      BackingField = static_cast<TFieldItem*>(found);
    } else if (auto* method = dynamic_cast<TMethodItem*>(found);
               method != nullptr && SameText(method->Name(), property.GetWriteMethodName()) && IsSetter(*method)) {
      WriteKind = rwMethod;
      WriteMethod = method;
    }
  }
  HasBackingField = ReadKind == rwField || WriteKind == rwField;
  if (!HasBackingField) {
    TCodeItem* field = FindFieldOrMethod(*cls, property.StateFieldNameFor(), false);
    if (IsBackingField(field)) {
      BackingField = static_cast<TFieldItem*>(field);
      HasBackingField = true;
    }
  }
}

// ---- C# ------------------------------------------------------------------------------------

void TCSharpPropertyLinks::Resolve() {
  TPropertyItem& property = *Property();
  const auto accessor = [&property](StringView name, TRWAccessEx& kind, TMemberItem*& member, TMethodItem*& method) {
    if (name.empty()) return;
    kind = rwCustom;
    for (int i = 0; i < property.GetChildCount(); ++i) {
      TCodeItem* child = property.GetChild(i);
      if (child->Name() != name) continue;
      member = dynamic_cast<TMemberItem*>(child);
      if (auto* found = dynamic_cast<TMethodItem*>(child); found != nullptr && child->Kind() == ckMethod) {
        kind = rwMethod;
        method = found;
      }
      return;
    }
  };
  accessor(property.ReadSpecView(), ReadKind, ReadMember, ReadMethod);
  accessor(property.WriteSpecView(), WriteKind, WriteMember, WriteMethod);
  const TClassItem* cls = GetClassItem();
  if (cls == nullptr || property.IsIndexerProperty()) return;
  const String name = property.StateFieldNameFor();
  for (int i = 0; i < cls->GetChildCount(); ++i) {
    auto* field = dynamic_cast<TFieldItem*>(cls->GetChild(i));
    if (field == nullptr || field->Kind() != ckField || !DeclaresField(*field, name, true)) continue;
    if (field->GetDataName() != property.GetDataName()) continue;
    BackingField = field;
    HasBackingField = true;
    return;
  }
}

void TCSharpPropertyLinks::AssignLinks(const TCSharpPropertyLinks* source) {
  Clear();
  if (source == nullptr) return;
  const TPropertyItem* mine = Property();
  const TPropertyItem* theirs = source->Property();
  if (mine == nullptr || theirs == nullptr || mine->Name() != theirs->Name() ||
      mine->GetDataName() != theirs->GetDataName())
    Abort();
  HasBackingField = source->HasBackingField;
  ReadKind = source->ReadKind;
  ReadMember = source->ReadMember;
  ReadMethod = source->ReadMethod;
  BackingField = source->BackingField;
  WriteKind = source->WriteKind;
  WriteMember = source->WriteMember;
  WriteMethod = source->WriteMethod;
  Flag = source->Flag;
}

// ---- the table ------------------------------------------------------------------------------

void RegisterPropertyLinks() {
  SetPropertyLinksClass(TSourceLanguageKind::lanPascal, &TPascalPropertyLinks::kClass);
  SetPropertyLinksClass(TSourceLanguageKind::lanCSharp, &TCSharpPropertyLinks::kClass);
}

void UnregisterPropertyLinks() {
  for (const TSourceLanguageKind language : {TSourceLanguageKind::lanPascal, TSourceLanguageKind::lanCSharp}) {
    const TPropLinksClass* current = GetPropertyLinksClass(language);
    // Resets a slot only while it still holds one of these two classes, so a class that someone
    // else registered later is left in place.
    if (current == &TPascalPropertyLinks::kClass || current == &TCSharpPropertyLinks::kClass)
      SetPropertyLinksClass(language, &TPropLinksData::kClass);
  }
}

}  // namespace qor
