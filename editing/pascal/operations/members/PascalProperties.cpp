/*
 * Creates properties and events in a class together with the members they rely on. AddProperty and
 * AddEvent hold the new item as a pending child, fill it with defaults, run its dialog and, once
 * confirmed, write the accessors, the state field and finally the declaration itself. The choices
 * travel in the property's edit links: the Init functions or AddEvent fill them, the dialog may
 * change them, and AddGetter, AddSetter and SetAccessSpecifiers read them. For events the access
 * specifiers must be set before the dispatch method is written, since its body calls what the read
 * specifier names. Insert lines are worked out just before use, because each inserted member can
 * move the ones below.
 */
#include "editing/pascal/operations/members/PascalProperties.h"

#include <memory>
#include <stdexcept>

#include "codemodel/base/DataTypes.h"
#include "codemodel/language/LanguageInterfaces.h"
#include "codemodel/language/Preferences.h"
#include "codemodel/lex/ParamLists.h"
#include "codemodel/model/items/ClassItems.h"
#include "codemodel/model/items/CodeItem.h"
#include "codemodel/model/items/MemberItems.h"
#include "codemodel/model/items/ModuleItem.h"
#include "editing/core/CaretTargets.h"
#include "editing/dialogs/EntityDialogs.h"
#include "editing/entities/NewEntityProlog.h"
#include "editing/pascal/editor/PascalParamDetection.h"
#include "editing/pascal/editor/PendingChild.h"
#include "editing/pascal/editor/RavonEditor.h"
#include "editing/pascal/operations/members/PascalMemberAdding.h"
#include "editing/pascal/operations/members/PascalMemberPlacement.h"
#include "editing/pascal/operations/members/PascalMethodBodies.h"
#include "editing/text/templates/CodeTemplates.h"
#include "foundation/core/QoStrUtils.h"
#include "platform/rtl/system/SysUtils.h"

namespace qor {

// Serves as the key under which a property's links are looked up, and tells the model how to
// construct links of this class and how to recognise them.
const TPropLinksClass TPascalPropertyEditLinks::kClass{u"TPascalPropertyEditLinks",
                                                       &ConstructPropLinks<TPascalPropertyEditLinks>,
                                                       &IsPropLinksInstance<TPascalPropertyEditLinks>};

TPascalPropertyEditLinks& PascalEditLinks(TPropertyItem& property) {
  // The cast relies on GetLinks being asked for exactly this class. The call may create links, so
  // code that only wants to look should use EditLinksOf.
  return static_cast<TPascalPropertyEditLinks&>(*property.GetLinks(TPascalPropertyEditLinks::kClass));
}

namespace {

TPreferences& PascalPreferences() { return LanguagePreferences(TSourceLanguageKind::lanPascal); }

bool IsHelper(const TClassItem& classItem) {
  return classItem.ClassKind() == clHelper || classItem.ClassKind() == clRecordHelper;
}

// A class without a classifier counts as permitting everything; AllowsFields and AllowsBinding
// below follow the same rule.
bool HasMemberBodies(const TClassItem& classItem) {
  const std::shared_ptr<TClassifierKind> classifier = classItem.GetClassifier();
  return classifier == nullptr || classifier->HasMemberBodies();
}

bool AllowsFields(const TClassItem& classItem) {
  const std::shared_ptr<TClassifierKind> classifier = classItem.GetClassifier();
  return classifier == nullptr || classifier->GetMemberKinds().Contains(ckField);
}

bool AllowsBinding(const TClassItem& classItem, TBindingKind binding) {
  const std::shared_ptr<TClassifierKind> classifier = classItem.GetClassifier();
  return classifier == nullptr || classifier->GetBindingKinds().Contains(binding);
}

bool IsDotNet() { return IsDotNetMode(DelphiLanguageMode()); }

// The links when they are edit links; nullptr otherwise.
TPascalPropertyEditLinks* EditLinksOf(const TPropertyItem& property) {
  // Leaves the property untouched and creates nothing, so callers have to cope with nullptr and
  // fall back to the preferences or to static binding.
  return dynamic_cast<TPascalPropertyEditLinks*>(property.Links());
}

// The visibility of an access method: for a multicast property its own or
// the multicast visibility; for a helper the property's; else the links'
// (the preferences' access visibility without edit links).
TVisibility AccessorVisibility(const TClassItem& classItem, const TPropertyItem& property, bool reader) {
  TPreferences& preferences = PascalPreferences();
  TVisibility visibility = preferences.AccessVisibility();
  // The order of the cases matters: a helper takes the property's visibility even if the property
  // is multicast, and the links are consulted only when neither case applies.
  if (IsHelper(classItem)) {
    visibility = property.Visibility();
  } else if (property.IsMulticast()) {
    visibility =
        preferences.MulticastUsesEventVisibility() ? property.Visibility() : preferences.MulticastMethodVisibility();
  } else if (const TPascalPropertyEditLinks* links = EditLinksOf(property)) {
    visibility = reader ? links->ReadMethodVisibility : links->WriteMethodVisibility;
  }
  // Whatever the source, the value is still fitted to the class, so a visibility chosen in the
  // links is not necessarily the one that gets written.
  return TPascalMemberPlacement::AdjustedVisibility(classItem, visibility);
}

// The accessor's staticness, binding, overloads and call convention.
void FillAccessor(TRavonEditor& editor, TClassItem& classItem, TPropertyItem& property, TMethodItem& method,
                  TBindingKind binding) {
  // A static property needs accessors without an instance, so the binding asked for is ignored and
  // the method becomes a static class method.
  if (property.IsStaticProperty()) {
    method.SetClassMethod(true);
    method.SetDirective(pdStatic, true);
    method.SetBindingKind(bkStatic);
  } else {
    // A binding the classifier does not offer falls back to static instead of failing.
    method.SetBindingKind(AllowsBinding(classItem, binding) ? binding : bkStatic);
    if (binding == bkAbstract) method.SetAbstract(true);
  }
  // Only indexer accessors can meet a namesake here: for other properties ExistingAccessor has
  // already stopped the caller when the name was in use. An indexer is matched by parameters as
  // well, so a second one with different parameters becomes an overload, and the methods of that
  // name have to be marked to match.
  if (property.IsIndexerProperty()) {
    for (int i = 0; i < classItem.GetChildCount(); ++i) {
      const TCodeItem* other = classItem.GetChild(i);
      // The new method is already a pending child of the class at this point, so it must be left
      // out of the search or it would count as its own overload.
      if (other != &method && other->Kind() == ckMethod && other->SameName(method.Name())) {
        method.SetOverload(true);
        MarkSameNameOverloads(editor, classItem, method.Name(), &method);
        break;
      }
    }
  }
  if (classItem.IsInterface()) method.SetCallConvention(PascalPreferences().IntfCallConvention());
}

// The accessor's body from the snippet of that type and name (or the
// multicast body); the default body when that gives nothing.
void WriteAccessorBody(TRavonEditor& editor, TClassItem& classItem, TPropertyItem& property, TMethodItem& method,
                       const String& snippetType, const String& snippetName, bool completeBody) {
  if (!method.NeedsImplementation()) return;
  String body;
  if (property.IsMulticast()) {
    const String parameter =
        EditLinksOf(property) != nullptr ? EditLinksOf(property)->WriteParamName : PascalPreferences().PropWriteParam();
    // The snippet type doubles as the role of the accessor: for a multicast property the getter
    // slot adds a handler to the state field and the setter slot removes one. Snippets are not
    // used for these bodies.
    body = snippetType == kPropertyGetterSnippetType
               ? FormatDelegateCombine(property.StateFieldNameFor(), property.GetDataName(), parameter)
               : FormatDelegateRemove(property.StateFieldNameFor(), property.GetDataName(), parameter);
  } else if (!snippetName.empty()) {
    TStringList macros;
    PascalPropertyMacros(property, macros);
    TStringList lines;
    ExpandCodeSnippet(editor, snippetType, snippetName, lines, &macros);
    while (lines.Count() > 0 && IsBlankText(lines.Get(lines.Count() - 1))) lines.Delete(lines.Count() - 1);
    for (int i = 0; i < lines.Count(); ++i) body += (i > 0 ? u"\r" : u"") + lines.Get(i);
  }
  // Reached without a snippet name, or when the expansion is blank. For an ordinary getter, a
  // static function, the replacement is "Result := ;".
  if (IsBlankText(body)) {
    body = NewMethodBody(editor, method);
    // The flag describes the snippet's text, so it must not be applied to the default body that
    // has just replaced it.
    completeBody = false;
  }
  TPascalMemberPlacement(editor).WriteImplementation(classItem, method, true, -1, nullptr, completeBody, body);
}

// The accessor method of that name (for an indexer property the one with
// those parameters); nullptr when the class has none.
const TCodeItem* ExistingAccessor(const TClassItem& classItem, const TPropertyItem& property, const String& name,
                                  const String& params) {
  // Indexer accessors may share a name, so the parameters decide. For other properties a child of
  // that name is enough, whatever its kind, and the accessor is then not created.
  if (property.IsIndexerProperty()) {
    bool unique = true;
    return classItem.FindMethodBySignature(name, params, unique);
  }
  return classItem.FindChild(name);
}

// The read and write specifiers of the property from its links: the state
// field for rwField, the access method for rwMethod, none for rwNone.
void SetAccessSpecifiers(TPropertyItem& property, const TPascalPropertyEditLinks& links) {
  // Turns one access choice into specifier text. A choice not listed, such as rwCustom, keeps the
  // specifier the property already has, so a name entered in the dialog survives.
  const auto spec = [&](TRWAccessEx access, bool reader, String current) -> String {
    switch (access) {
      case rwNone: return String();
      case rwField: return property.StateFieldNameFor();
      case rwMethod: return reader ? property.GetReadMethodName() : property.GetWriteMethodName();
      default: return current;
    }
  };
  property.SetReadSpec(spec(links.ReadAccess, true, property.ReadSpec()));
  property.SetWriteSpec(spec(links.WriteAccess, false, property.WriteSpec()));
}

// The accessors a new property or event needs, in that order: getter,
// setter, state field.
void AddAccessors(TRavonEditor& editor, TClassItem& classItem, TPropertyItem& property) {
  TPascalPropertyEditLinks& links = PascalEditLinks(property);
  if (links.ReadAccess == rwMethod) AddGetter(editor, classItem, property, false);
  if (links.WriteAccess == rwMethod) AddSetter(editor, classItem, property, false);
  // Direct reading or writing needs the field even if CreateStateField is off. With rwMethod on
  // both sides the field appears only when it is asked for.
  if (links.CreateStateField || links.ReadAccess == rwField || links.WriteAccess == rwField)
    AddStateField(editor, classItem, property);
  // Done whether or not the calls above added anything. AddEventDispatchMethod later reads the
  // read specifier set here, so it must not run before this.
  SetAccessSpecifiers(property, links);
}

// The analyses never stop an operation: a failure keeps the defaults.
template <class F>
void SafeAnalysis(F f) {
  // The handler for logic_error has to stand first: it derives from std::exception, and the
  // general handler would otherwise swallow it.
  try {
    f();
  } catch (const std::logic_error&) {
    throw;  // a programming error is never taken for "found nothing"
  } catch (const std::exception&) {
  }
}

}  // namespace

String DispatchMethodNameFor(const String& eventName) {
  String base = eventName;
  // The length test keeps an event called just "On" from losing its whole name.
  if (base.size() > 2 && StartsText(u"On", base)) base.erase(0, 2);
  String name = PascalPreferences().EventDispatchPrefix() + base;
  // With an empty prefix an event "Changed" would give a method of the same name, and the two
  // would clash in the class; it becomes "DoChanged" instead.
  if (SameText(name, eventName)) name = u"Do" + base;
  return name;
}

// ---- the defaults ----------------------------------------------------------------------

void InitPropertyLinks(const TClassItem& classItem, TPascalPropertyEditLinks& links) {
  TPreferences& preferences = PascalPreferences();
  links.ConstWriteParam = preferences.PropConstWriteParam();
  links.WriteParamName = preferences.PropWriteParam();
  // Helpers cannot hold instance fields and interfaces have no bodies, so the preferences' access,
  // which may be a field, applies only to the other classifiers. In the else branch the snippet
  // names are left as they are; when empty, the accessors get the default body.
  if (HasMemberBodies(classItem) && !IsHelper(classItem)) {
    links.ReadAccess = preferences.DefaultReadAccess();
    links.WriteAccess = preferences.DefaultWriteAccess();
    links.GetterSnippet = preferences.PropReadSnippet();
    links.SetterSnippet = preferences.PropWriteSnippet();
  } else {
    links.ReadAccess = rwMethod;
    links.WriteAccess = rwMethod;
  }
  // The preference alone is not enough: a classifier that takes no fields never starts with one
  // requested.
  links.CreateStateField = preferences.PropStateField() && AllowsFields(classItem);
  const TVisibility access = TPascalMemberPlacement::AdjustedVisibility(classItem, preferences.AccessVisibility());
  links.ReadMethodVisibility = access;
  links.WriteMethodVisibility = access;
}

void InitPropertyInfo(TRavonEditor& editor, TPropertyItem& property) {
  // Set before the analysis so that each early return, and each exception SafeAnalysis absorbs,
  // leaves a usable type behind.
  property.SetDataName(PascalDataTypeName(TDataType::dtInteger));
  SafeAnalysis([&] {
    int line = 0;
    int column = 0;
    TProcItem* proc = nullptr;
    const TStrings* lines = editor.TextLines();
    // Without text or an enclosing routine there is no assignment to learn from, and the default
    // type stays.
    if (lines == nullptr || !editor.GetProcAtCursor(line, column, proc) || proc == nullptr) return;
    TPascalAssignmentAnalyzer analyzer(*lines);
    analyzer.Analyze(line);
    if (!analyzer.HasAssignment()) return;
    TCodeItem* scope = nullptr;
    TCodeItem* item = nullptr;
    ItemAtCursor(editor, scope, item);
    TPascalParamDetector detector(editor, proc, scope);
    // With the caret inside the expression, the type comes from the assigned text; elsewhere the
    // expression itself is used, provided it is complete. If neither applies or the detector finds
    // nothing, this stays empty and the default type is kept.
    String type;
    if (analyzer.IsInExpression(line, column))
      type = detector.ParamDeclaration(Trim(analyzer.AssignedText()));
    else if (analyzer.HasCompleteExpression())
      type = detector.ParamDeclaration(Trim(analyzer.ExpressionText()));
    if (!Trim(type).empty()) property.SetDataName(Trim(type));
  });
}

void PascalPropertyMacros(TPropertyItem& property, TStrings& macros) {
  MemberMacros(&property, macros);
  // May be nullptr for a property without edit links; the WriteParam macro then takes the
  // preferences' parameter name.
  const TPascalPropertyEditLinks* links = EditLinksOf(property);
  macros.Add(u"PropertyName=" + String(property.Name()));
  macros.Add(u"PropertyType=" + property.GetDataName());
  macros.Add(u"FieldName=" + property.StateFieldNameFor());
  macros.Add(u"GetterName=" + property.GetReadMethodName());
  macros.Add(u"SetterName=" + property.GetWriteMethodName());
  macros.Add(u"WriteParam=" + (links != nullptr ? links->WriteParamName : PascalPreferences().PropWriteParam()));
  // The two index macros exist only for array properties. They are added even when the parameters
  // cannot be parsed, so a snippet that uses them still finds them defined.
  if (!property.ArrayStr().empty()) {
    String names;
    String types;
    try {
      const std::unique_ptr<TParamList> params = ParseParamList(property.ArrayStr(), TSourceLanguageKind::lanPascal);
      names = params->GetNamesText();
      types = params->GetTypesText();
    } catch (const Exception&) {
      // An array part that does not parse gives empty macros.
    }
    macros.Add(u"PropIndexCallParams=" + names);
    macros.Add(u"PropIndexType=" + types);
  }
}

// ---- the accessors ---------------------------------------------------------------------

void AddGetter(TRavonEditor& editor, TClassItem& classItem, TPropertyItem& property, bool completeBody) {
  const String name = property.GetReadMethodName();
  // Has to happen before the pending method is created, because from then on the class holds an
  // item that will bear this very name.
  if (ExistingAccessor(classItem, property, name, property.PropertyIndexParams()) != nullptr) return;
  TPascalPropertyEditLinks* links = EditLinksOf(property);
  TPascalMemberPlacement placement(editor);
  const TVisibility visibility = AccessorVisibility(classItem, property, true);
  const int line = placement.MethodInsertLine(classItem, visibility, mkProcedure, name);
  TPendingChild<TMethodItem> method(classItem, std::make_unique<TMethodItem>());
  method->SetName(name);
  method->SetVisibility(visibility);
  const String parameter = links != nullptr ? links->WriteParamName : PascalPreferences().PropWriteParam();
  // The read slot of a multicast property is its add accessor: a procedure that receives the
  // handler, not a function that returns a value. Other getters return the property's type and
  // take only the index parameters.
  if (property.IsMulticast()) {
    method->SetMethodKind(mkProcedure);
    method->SetParameters(property.PropertyAccessorParams(links != nullptr && links->ConstWriteParam, parameter));
  } else {
    method->SetMethodKind(mkFunction);
    method->SetDataName(property.GetDataName());
    method->SetParameters(property.PropertyIndexParams());
  }
  // Called after name, kind and parameters are set, since the search for overloads goes by the
  // method's name.
  FillAccessor(editor, classItem, property, *method, links != nullptr ? links->ReadBinding : bkStatic);
  const int declLine = placement.InsertMember(classItem, *method, line, nullptr);
  // Taken while the pending holder still has the item; after Keep the method belongs to the class
  // and the remaining steps use this reference.
  TMethodItem& getter = *method;
  method.Keep();  // the class keeps it: it is in the text now
  editor.EditResult().AddSelectedLine(declLine);
  // The implementation follows the declaration, so the method is already in its place in the class
  // when its body is written.
  WriteAccessorBody(editor, classItem, property, getter, kPropertyGetterSnippetType,
                    links != nullptr ? links->GetterSnippet : String(), completeBody);
}

void AddSetter(TRavonEditor& editor, TClassItem& classItem, TPropertyItem& property, bool completeBody) {
  TPascalPropertyEditLinks* links = EditLinksOf(property);
  const String parameter = links != nullptr ? links->WriteParamName : PascalPreferences().PropWriteParam();
  // Worked out before the lookup because an indexer's setter is recognised by its full parameter
  // list, including the value parameter.
  const String params = property.PropertyAccessorParams(links != nullptr && links->ConstWriteParam, parameter);
  const String name = property.GetWriteMethodName();
  if (ExistingAccessor(classItem, property, name, params) != nullptr) return;
  TPascalMemberPlacement placement(editor);
  const TVisibility visibility = AccessorVisibility(classItem, property, false);
  const int line = placement.MethodInsertLine(classItem, visibility, mkProcedure, name);
  TPendingChild<TMethodItem> method(classItem, std::make_unique<TMethodItem>());
  method->SetName(name);
  method->SetVisibility(visibility);
  method->SetMethodKind(mkProcedure);
  // Without a type there is nothing to declare the value parameter with, so the setter is left
  // without parameters.
  if (!property.GetDataName().empty()) method->SetParameters(params);
  FillAccessor(editor, classItem, property, *method, links != nullptr ? links->WriteBinding : bkStatic);
  const int declLine = placement.InsertMember(classItem, *method, line, nullptr);
  TMethodItem& setter = *method;
  method.Keep();  // the class keeps it: it is in the text now
  editor.EditResult().AddSelectedLine(declLine);
  // As in AddGetter, missing links mean an empty snippet name, which leads to the default body.
  WriteAccessorBody(editor, classItem, property, setter, kPropertySetterSnippetType,
                    links != nullptr ? links->SetterSnippet : String(), completeBody);
}

void AddStateField(TRavonEditor& editor, TClassItem& classItem, TPropertyItem& property) {
  const String name = property.StateFieldNameFor();
  // A child of that name, even one that is not a field, ends the call. The check precedes the
  // pending field so that the new field cannot find itself.
  if (classItem.FindChild(name) != nullptr) return;
  TPascalMemberPlacement placement(editor);
  TPendingChild<TFieldItem> field(classItem, std::make_unique<TFieldItem>());
  field->SetName(name);
  field->SetVisibility(
      TPascalMemberPlacement::AdjustedVisibility(classItem, PascalPreferences().StateFieldVisibility()));
  if (property.IsStaticProperty()) field->SetFieldKind(fkStatic);
  field->SetDataName(property.GetDataName());
  // Depends on the field's kind and visibility, so it must come after both have been set above.
  const int line = placement.FieldInsertLine(classItem, field->FieldKind(), name, field->Visibility());
  const int declLine = placement.InsertMember(classItem, *field, line, nullptr);
  field.Keep();  // the class keeps it: it is in the text now
  editor.EditResult().AddSelectedLine(declLine);
}

void AddEventDispatchMethod(TRavonEditor& editor, TClassItem& classItem, TPascalEventInfoItem& event) {
  // A classifier without fields gets no dispatch method, even if the dialog asked for one.
  if (!event.CreateDispatchMethod || event.DispatchMethodName.empty() || !AllowsFields(classItem)) return;
  // The event's type, when the module declares it.
  const TDelegateItem* delegate = nullptr;
  // Only types declared in this module are found. For others delegate stays nullptr, and the
  // dispatch method is a procedure without parameters that passes just Self.
  if (TModuleItem* module = editor.GetModuleItem())
    delegate = dynamic_cast<const TDelegateItem*>(
        module->FindChild(event.GetDataName(), TCodeItems{ckDelegate, ckFunctionPointer, ckMethodReference}));
  TPascalMemberPlacement placement(editor);
  TPendingChild<TMethodItem> method(classItem, std::make_unique<TMethodItem>());
  // Must be determined before the pending method gets its name two steps further on, or the method
  // would find itself and be declared as an overload each time.
  const bool taken = classItem.FindChild(event.DispatchMethodName) != nullptr;
  method->SetName(event.DispatchMethodName);
  method->SetMethodKind(mkProcedure);
  method->SetVisibility(TPascalMemberPlacement::AdjustedVisibility(classItem, event.DispatchVisibility));
  method->SetBindingKind(AllowsBinding(classItem, event.DispatchBinding) ? event.DispatchBinding : bkStatic);
  String arguments = u"(Self)";
  if (delegate != nullptr) {
    const std::unique_ptr<TParamList> params = ParseParamList(delegate->Parameters(), TSourceLanguageKind::lanPascal);
    // A leading "Sender: TObject" is dropped from the dispatch method, because the object passes
    // itself. For "Sender: TObject; Index: Integer" the method takes only "Index: Integer" and
    // calls the event with "(Self, Index)". A first parameter with another name or type is kept
    // and passed on unchanged.
    const bool sender = params->Count() > 0 && SameText(params->First()->Name(), u"Sender") &&
                        SameText(params->First()->TypeName(), u"TObject");
    if (sender) params->Delete(0);
    String names = params->GetNamesText();
    if (sender) names = names.empty() ? String(u"Self") : u"Self, " + names;
    // An event type without parameters is called without parentheses.
    arguments = names.empty() ? String() : Format(u"(%s)", {names});
    method->SetParameters(params->GetText());
    method->SetMethodKind(delegate->MethodKind() == mkFunction ? mkFunction : mkProcedure);
    if (method->IsFunctionLike()) method->SetDataName(delegate->GetDataName());
  }
  if (taken) method->SetOverload(true);
  if (classItem.IsInterface()) method->SetCallConvention(PascalPreferences().IntfCallConvention());
  // Prefers what the event reads from, typically its state field, and uses the event's own name
  // when there is no read specifier.
  const String target = event.ReadSpec().empty() ? String(event.Name()) : event.ReadSpec();
  String body;
  // A function needs a result even when no handler is assigned, so it gets an else branch with a
  // to-do note where the user fills in the value. A procedure simply does nothing in that case.
  if (method->IsFunctionLike()) {
    const String indent = StringOfChar(u' ', editor.Options().BlockIndention());
    body = Format(u"if Assigned(%s) then\r\n%sResult := %s%s\r\nelse\r\n%sResult := ; // TODO: ",
                  {target, indent, target, arguments, indent}) +
           kProvideDefaultValue;
  } else {
    body = Format(u"if Assigned(%s) then %s%s;", {target, target, arguments});
  }
  const int line =
      placement.MethodInsertLine(classItem, method->Visibility(), method->MethodKind(), event.DispatchMethodName);
  const int declLine = placement.InsertMember(classItem, *method, line, nullptr);
  TMethodItem& dispatch = *method;
  method.Keep();  // the class keeps it: it is in the text now
  editor.EditResult().AddSelectedLine(declLine);
  // Waits until the new method is in the text, then brings the existing methods of that name in
  // line with its overload directive.
  if (taken) MarkSameNameOverloads(editor, classItem, dispatch.Name(), &dispatch);
  if (dispatch.NeedsImplementation()) placement.AddImplementation(classItem, dispatch, true, -1, body);
}

// ---- the operations --------------------------------------------------------------------

void AddProperty(TRavonEditor& editor, TClassItem& classItem, const String& name) {
  // Opened first so that all later insertions belong to one editor transaction.
  TEditTransaction transaction(editor);
  TPascalMemberPlacement placement(editor);
  placement.CheckPlaced(classItem);
  // The class holds the item while the dialog runs, but it stays pending until Keep; leaving
  // earlier, as on Cancel, does not add the property.
  TPendingChild<TPropertyEditInfo> info(classItem, std::make_unique<TPropertyEditInfo>(editor.Designer()));
  info->SetName(TPascalMemberAdder(editor).MakeMemberName(name, classItem, kNewPropertyName));
  InitPropertyInfo(editor, *info);
  info->SetVisibility(TPascalMemberPlacement::AdjustedVisibility(
      classItem, placement.VisibilityAtCaret(classItem, editor.Options().AddPropertyVisibility())));
  InitPropertyLinks(classItem, PascalEditLinks(*info));
  TNewEntityPrologEditor prolog(*info, TStringList());
  if (!info->Edit()) return;
  // Fitted again because the dialog may have changed the visibility to one this class does not
  // offer.
  info->SetVisibility(TPascalMemberPlacement::AdjustedVisibility(classItem, info->Visibility()));
  // Only ordinary classes update the remembered visibility, so a value adjusted for a record,
  // interface or helper does not become the next proposal.
  if (classItem.ClassKind() == clClass) editor.Options().SetAddPropertyVisibility(info->Visibility());
  placement.EnsureClassBody(classItem);
  AddAccessors(editor, classItem, *info);
  // Computed after AddAccessors, whose insertions can move the lines of the class; a line worked
  // out earlier could point to the wrong place.
  const int line = placement.PropertyInsertLine(classItem, info->Visibility(), ckProperty, String(info->Name()));
  prolog.UpdateLines(placement.MemberIndent(classItem));
  const int declLine = placement.InsertMember(classItem, *info, line, &prolog.Lines());
  info.Keep();  // the class keeps it: it is in the text now
  editor.EditResult().SetFocusLine(classItem.LineNr());
  editor.EditResult().AddSelectedLine(declLine);
}

void AddEvent(TRavonEditor& editor, TClassItem& classItem, const String& name, TDelegateItem* delegate) {
  TEditTransaction transaction(editor);
  TPascalMemberPlacement placement(editor);
  placement.CheckPlaced(classItem);
  TPendingChild<TPascalEventInfoItem> info(classItem, std::make_unique<TPascalEventInfoItem>());
  String eventName = name;
  info->SetDataName(IsDotNet() ? u"EventHandler" : u"TNotifyEvent");
  // Strips "Event" from the end first and then a leading T in either case: "TChangeEvent" becomes
  // "TChange", then "Change", and the event is named "OnChange".
  if (delegate != nullptr && name.empty()) {
    String base = String(delegate->Name());
    if (EndsText(u"Event", base)) base.resize(base.size() - 5);
    if (!base.empty() && (base[0] == u'T' || base[0] == u't')) base.erase(0, 1);
    eventName = u"On" + base;
    info->SetDataName(String(delegate->Name()));
  }
  info->SetName(TPascalMemberAdder(editor).MakeMemberName(eventName, classItem, kNewEventName));
  info->SetVisibility(TPascalMemberPlacement::AdjustedVisibility(classItem, editor.LastEventVisibility()));
  TPreferences& preferences = PascalPreferences();
  TPascalPropertyEditLinks& links = PascalEditLinks(*info);
  links.ConstWriteParam = preferences.PropConstWriteParam();
  links.WriteParamName = preferences.PropWriteParam();
  const bool fields = AllowsFields(classItem);
  // Unlike a new property, an event does not take its access from the preferences: it uses a field
  // on both sides where possible, and methods otherwise.
  links.ReadAccess = fields ? rwField : rwMethod;
  links.WriteAccess = fields ? rwField : rwMethod;
  const TVisibility access = TPascalMemberPlacement::AdjustedVisibility(classItem, preferences.AccessVisibility());
  links.ReadMethodVisibility = access;
  links.WriteMethodVisibility = access;
  // Where virtual methods are not possible, the preferred binding is not even proposed.
  info->DispatchBinding = AllowsBinding(classItem, bkVirtual) ? preferences.EventDispatchBinding() : bkStatic;
  info->DispatchVisibility =
      TPascalMemberPlacement::AdjustedVisibility(classItem, preferences.EventDispatchVisibility());
  // Remembered so that an untouched dispatch name can be told from an edited one after the dialog.
  // With the prefix "Do", "OnChange" proposes "DoChange"; if the user renames only the event to
  // "OnResize", the method becomes "DoResize", whereas a name typed by hand is kept.
  const String proposed = String(info->Name());
  info->DispatchMethodName = DispatchMethodNameFor(proposed);
  TNewEntityPrologEditor prolog(*info, TStringList());
  if (!info->Edit()) return;
  // A dispatch name the dialog left as proposed follows a renamed event.
  if (info->DispatchMethodName == DispatchMethodNameFor(proposed))
    info->DispatchMethodName = DispatchMethodNameFor(String(info->Name()));
  info->SetVisibility(TPascalMemberPlacement::AdjustedVisibility(classItem, info->Visibility()));
  const std::shared_ptr<TClassifierKind> classifier = classItem.GetClassifier();
  // A classifier without visibility sections offers no real choice, so its value is not remembered
  // for the next event.
  if (classifier != nullptr && classifier->HasVisibilitySections()) editor.SetLastEventVisibility(info->Visibility());
  placement.EnsureClassBody(classItem);
  AddAccessors(editor, classItem, *info);
  // Needs the read specifier that AddAccessors has just set, and has to precede the insert line
  // below because it adds lines of its own.
  AddEventDispatchMethod(editor, classItem, *info);
  const int line = placement.PropertyInsertLine(classItem, info->Visibility(), ckEvent, String(info->Name()));
  prolog.UpdateLines(placement.MemberIndent(classItem));
  const int declLine = placement.InsertMember(classItem, *info, line, &prolog.Lines());
  info.Keep();  // the class keeps it: it is in the text now
  editor.EditResult().SetFocusLine(classItem.LineNr());
  editor.EditResult().AddSelectedLine(declLine);
}

}  // namespace qor
