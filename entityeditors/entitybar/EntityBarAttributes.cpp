/*
 * Fills the entity bar with attributes that show properties of the selected entities and pass the
 * user's changes on to the entity editor. An update hands an attribute the selected entities, the
 * set of their kinds and the rules of their classifier; the attribute decides whether it applies
 * and keeps the first entity's value, the permitted choices and whether the selection agrees.
 * FillMenu and Execute work later from these kept members, so they depend on an update having run
 * for the current selection. The entities to change are asked for when a command runs, not when
 * its menu is built. For C#, binding and modifier commands end in NotAvailable, so there the bar
 * displays these values without changing them.
 */
#include "entityeditors/entitybar/EntityBarAttributes.h"

#include <map>
#include <memory>

#include "codemodel/language/PascalLanguage.h"
#include "codemodel/model/items/ClassItems.h"
#include "codemodel/model/items/CodeItem.h"
#include "codemodel/model/items/MemberItems.h"
#include "editing/core/ModuleEditorData.h"
#include "editing/records/ModuleEditorOptions.h"
#include "editing/views/EditorInterfaces.h"
#include "explorer/filters/CodeItemKinds.h"
#include "foundation/core/QoExceptions.h"
#include "foundation/forms/Editable.h"
#include "platform/rtl/system/SysUtils.h"
#include "wizards/snippets/CodeSnippets.h"

namespace qor {

namespace {

// Delegates are left out on purpose of the attributes that use this set (overload, calling
// convention); the parameters attribute lists ckDelegate itself.
constexpr TCodeItems kRoutineKinds{ckProcedure, ckMethod};

// A subset test that refuses the empty set. {ckField} lies within {ckProcedure, ckField};
// {ckField, ckProperty} does not, because ckProperty is left after the subtraction. Callers read
// entities.front() after a true result, which relies on an empty selection having an empty kind
// set.
bool Within(TCodeItems kindSet, TCodeItems set) { return !kindSet.Empty() && (kindSet - set).Empty(); }

// Uniform: every entity gives the first one's value.
template <class F>
bool AllAgree(const TEntityList& entities, F value) {
  // Starting at 1 means that an empty or single-entity list agrees without value being called at
  // all, so front() is not touched on an empty list.
  for (size_t i = 1; i < entities.size(); ++i)
    if (!(value(*entities[i]) == value(*entities.front()))) return false;
  return true;
}

// An item that is no routine answers with the empty set, so a Contains test on it reads as
// "directive absent" instead of needing a check at each caller.
TMethodDirectives DirectivesOf(const TCodeItem& item) {
  const auto* proc = dynamic_cast<const TProcItem*>(&item);
  return proc ? proc->Directives() : TMethodDirectives();
}

// Whether the factory has a dialog for the editable; when not, says so.
void CheckEditorRegistered(const TEditable& editable, StringView caption) {
  int index = -1;
  // A null factory and a factory without a matching editor end in the same exception, which names
  // the command by its caption. Callers run this before Edit, so the user gets that message in
  // place of a dialog that cannot open.
  TEditorFactory* factory = TEditorFactory::Instance();
  if (!factory || !factory->FindEditorClass(editable.EditorId(), index))
    throw EQoToolsException(Format(kEntityBarNotAvailable, {String(caption)}));
}

}  // namespace

// The results of new are dropped, so nothing here frees the attributes; their lifetime hangs on
// what the constructors do with host.
void CreateEntityBarAttributes(TEntityInsightHost& host) {
  new TProviderTypeAttribute(host);
  new TEntityTypeAttribute(host);
  // The separator is added at this point of the sequence, after the first two attributes have
  // placed their items, so moving this line changes which items it divides. A host without a
  // toolbar gets none.
  if (TToolbar* toolbar = host.Toolbar()) toolbar->Items().Add(new TSeparatorItem(&host));
  new TNameAttribute(host);
  new TVisibilityAttribute(host);
  new TTypeNameAttribute(host);
  new TParamsAttribute(host);
  new TBindingAttribute(host);
  new TMethodTypeAttribute(host);
  new TOverloadAttribute(host);
  new TCallConventionAttribute(host);
  new TFieldKindAttribute(host);
  // One class serves both modifiers; what tells the two attributes apart is the modifier, the item
  // name and the image index passed here.
  new TCSModifierAttribute(host, csNew, u"NewModifier", 78);
  new TCSModifierAttribute(host, csUnsafe, u"UnsafeModifier", 79);
  new TAddCodeSnippetAttribute(host);
  new THintDirectivesAttribute(host);
}

// ---- selection source -----------------------------------------------------------------

TProviderTypeAttribute::TProviderTypeAttribute(TEntityInsightHost& host)
    : TEntityBarItemAttribute(host, u"ProviderType") {
  Action().SetCaption(u"Selection source");
  PlaceItem(new TMenuItem(&host));
  // Sets image, hint and visibility at once. Reset reads the provider's kind through the host, so
  // host.GetProvider() must already give a provider when the attributes are created.
  Reset();
}

void TProviderTypeAttribute::Reset() {
  TEntityInsightHost* host = Host();
  if (!host) return;
  // Without a handler the item is shown; it takes a handler that answers false to hide it.
  const bool shown = !host->OnSelectionSourceShown || host->OnSelectionSourceShown();
  Action().SetVisible(shown);
  Action().SetEnabled(true);
  static constexpr int kImages[] = {102, 99, 0};
  static constexpr const Char* kLinks[] = {u"none", u"entity at editor cursor position",
                                           u"(multiple) selection in Explorer Members view."};
  // The clamp keeps the index inside the two three-entry tables: a kind of 5 becomes 2 and is
  // shown like the Explorer selection. A new kind with its own text needs an entry in both tables
  // and a higher limit.
  const int kind = std::min<int>(host->GetProvider()->GetProviderKind(), 2);
  Action().SetImageIndex(kImages[kind]);
  Action().SetHint(Format(u"@Selection source|Ridada Dazivaz is linked to %s.", {String(kLinks[kind])}));
}

// ---- entity declaration ---------------------------------------------------------------

TEntityTypeAttribute::TEntityTypeAttribute(TEntityInsightHost& host) : TEntityBarItemAttribute(host, u"EntityType") {
  Action().SetCaption(u"Entity declaration");
  PlaceItem(new TMenuItem(&host));
}

// Runs the update with an empty selection, which gives the "no entity selected" hint and a
// disabled action. The classifier for ckNone is there just to satisfy the signature, as the update
// ignores that parameter.
void TEntityTypeAttribute::Layout() {
  auto none = PascalLanguage()->ClassifierOfItemKind(ckNone);
  UpdateAttribute(TEntityList(), TCodeItems(), *none);
}

void TEntityTypeAttribute::UpdateAttribute(const TEntityList& entities, TCodeItems kindSet, const TClassifierKind&) {
  // The image: the lowest kind from ckModule up, ckCustom when another kind
  // is there as well.
  TCodeItemKind imageKind = ckNone;
  for (int k = ckModule; k < kCodeItemKindCount; ++k) {
    if (kindSet.Contains(static_cast<TCodeItemKind>(k))) {
      imageKind = static_cast<TCodeItemKind>(k);
      break;
    }
  }
  // With {ckMethod} alone the sets are equal and the method image stays; {ckField, ckMethod}
  // differs from the one kind found and becomes ckCustom. A kind below ckModule is not found by
  // the loop, but beside a found kind it makes the sets differ too.
  if (imageKind != ckNone && !(kindSet == TCodeItems{imageKind})) imageKind = ckCustom;
  Action().SetImageIndex(CodeItemKindImageIndex(imageKind));

  String description;
  // The position is cleared first so that an empty selection cannot keep the target of the
  // previous one; a line_ of -1 disables the action below and stops Execute.
  topLine_ = -1;
  line_ = -1;
  charIndex_ = 0;
  if (entities.empty()) {
    description = u"Entity declaration indicator - no entity selected";
  } else if (entities.size() > 1) {
    description = u"Entity declaration indicator - multiple entities selected";
  } else {
    const TCodeItem& entity = *entities.front();
    String declaration = entity.GetDeclaration();
    // Climbs past parents that are not class-like, so the "in" line names the nearest enclosing
    // class-like type. An entity with no such ancestor keeps its bare declaration.
    TCodeItem* owner = entity.Parent();
    while (owner && !IsClassLikeKind(owner->Kind())) owner = owner->Parent();
    if (owner) declaration = Format(u"%s\r\nin %s", {declaration, owner->GetQualifiedName()});
    const TModuleEditorOptions& options = EditorOptionsFor(LanguageKind());
    description = DeclarationHintText(declaration, options.WrapMargin(), options.BlockIndention());
  }
  // With several entities selected the first one is still the jump target, so the hint then says
  // "multiple entities selected" and names that first entity as the one to locate.
  if (!entities.empty()) {
    const TCodeItem* target = entities.front();
    // A routine that has an implementation is located there and not at its declaration. The hint
    // text above was already built from the declaration, so this switch changes the position and
    // the name to locate, not the declaration shown.
    if (target->IsRoutine() && target->GetImplementationLink()) target = target->GetImplementationLink();
    topLine_ = target->GetStartLine();
    line_ = target->LineNr();
    // A start position of 0 gives -1 here, which Execute raises to 0 before it moves the editor.
    charIndex_ = target->ItemStartPos() - 1;
    description = Format(u"%s\r\rClick to locate %s", {description, String(target->Name())});
  }
  Action().SetHint(u"@Entity declaration|" + description);
  Action().SetEnabled(line_ >= 0);
}

void TEntityTypeAttribute::Execute() {
  if (line_ < 0 || !Host()) return;
  // The position was stored at the last update, but the editor is fetched now, because the module
  // may have been closed in between; without an editor the user gets an exception instead of a
  // jump.
  TEditorInterface* editor = Host()->GetProvider()->GetEditorInterface();
  if (!editor) throw EQoToolsException(kEntityModuleNotOpen);
  editor->GotoPosAndTop(std::max(topLine_, 0), line_, std::max(charIndex_, 0));
}

// ---- visibility -------------------------------------------------------------------------

TVisibilityAttribute::TVisibilityAttribute(TEntityInsightHost& host) : TEntityBarMenuAttribute(host, u"Visibility") {
  Action().SetHint(u"@Change visiblity|Change visibility for selected entities");
  Action().SetCaption(u"Change visibility");
  Action().SetImageIndex(31);
}

// Relies on the images lying in the order of TVisibility, from 14 for Pascal and from 65 for C#. A
// visibility with the value 2 shows image 16 in Pascal and 67 in C#, so reordering the enum would
// mix up the images.
int TVisibilityAttribute::ImageOf(TVisibility visibility) const {
  return visibility + (LanguageKind() == TSourceLanguageKind::lanCSharp ? 65 : 14);
}

// Keeps the choices that the new language knows as well, so that FillMenu does not ask it for the
// keyword of a visibility it lacks. The next update replaces the set with the classifier's own.
void TVisibilityAttribute::LanguageChanged() { allowed_ = allowed_ & Language()->GetVisibilities(); }

void TVisibilityAttribute::UpdateAttribute(const TEntityList& entities, TCodeItems kindSet,
                                           const TClassifierKind& classifier) {
  const bool enabled = Within(kindSet, {ckProcedure, ckField, ckMethod, ckProperty, ckEvent, ckResClause}) &&
                       classifier.HasVisibilitySections();
  Action().SetEnabled(enabled);
  allowed_ = classifier.GetVisibilities();
  // The action stays visible but disabled here, so the image and the uniform state are reset;
  // otherwise a previous mixed selection would still show through.
  if (!enabled) {
    Action().SetImageIndex(14);
    SetUniform(true);
    return;
  }
  current_ = entities.front()->Visibility();
  Action().SetImageIndex(ImageOf(current_));
  SetUniform(AllAgree(entities, [](const TCodeItem& e) { return e.Visibility(); }));
}

void TVisibilityAttribute::FillMenu() {
  // The menu is built anew on each call; without clearing it, the choices of the earlier call
  // would stay in front of the new ones.
  Item()->Clear();
  for (int v = scDefault; v <= scAutomated; ++v) {
    const auto visibility = static_cast<TVisibility>(v);
    if (!allowed_.Contains(visibility)) continue;
    // The lambda holds the visibility by value, as the loop variable is gone by the time the user
    // chooses, and asks for EntitiesToModify at that moment.
    AddChoice(Language()->GetVisibilityKeyword(visibility), ImageOf(visibility), visibility == current_, true,
              [this, visibility] { EntityEditor().ChangeVisibility(EntitiesToModify(), visibility); });
  }
}

// ---- parameters -------------------------------------------------------------------------

TParamsAttribute::TParamsAttribute(TEntityInsightHost& host) : TEntityBarItemAttribute(host, u"Params") {
  Action().SetHint(u"@Change parameters|Change parameters for selected methods");
  Action().SetCaption(u"Change parameters");
  Action().SetImageIndex(101);
  PlaceItem(new TMenuItem(&host));
}

void TParamsAttribute::UpdateAttribute(const TEntityList& entities, TCodeItems kindSet, const TClassifierKind&) {
  const bool shown = Within(kindSet, {ckDelegate, ckProcedure, ckMethod});
  Action().SetVisible(shown);
  Action().SetEnabled(shown);
  // Cleared before the early return, so that the text of an earlier selection does not remain as
  // the dialog's starting value.
  params_.clear();
  if (!shown) return;
  // The return type is deduced, so all three returns must have the same type; the explicit String
  // on the first keeps them alike. Agreement is then judged on the parameter text.
  auto paramsOf = [](const TCodeItem& e) {
    if (const auto* proc = dynamic_cast<const TProcItem*>(&e)) return String(proc->Parameters());
    if (const auto* delegate = dynamic_cast<const TDelegateItem*>(&e)) return delegate->Parameters();
    return String();
  };
  params_ = paramsOf(*entities.front());
  SetUniform(AllAgree(entities, paramsOf));
}

// The dialog starts from the first entity's parameters, and after OK one and the same data object
// is applied to all entities to modify, also when their lists differed before. When Edit answers
// false, nothing is applied.
void TParamsAttribute::Execute() {
  TParamWizardData data(params_, LanguageKind());
  CheckEditorRegistered(data, Action().Caption());
  if (!data.Edit()) return;
  EntityEditor().ApplyParamWizard(EntitiesToModify(), &data);
}

// ---- binding ----------------------------------------------------------------------------

namespace {

// The Pascal tables are indexed by TPascalBindingEntry and the C# tables by the binding's distance
// from csmbNonVirtual. Captions, images and enum must therefore keep the same order and length.
constexpr const Char* kPascalBindingCaptions[] = {u"Non Virtual",       u"Virtual",          u"Dynamic",
                                                  u"Override",          u"Virtual Abstract", u"Dynamic Abstract",
                                                  u"Override Abstract", u"Message"};
constexpr int kPascalBindingImages[] = {31, 32, 35, 34, 33, 33, 33, 36};
constexpr const Char* kCSharpBindingCaptions[] = {u"Non Virtual", u"Virtual",           u"Override",       u"Static",
                                                  u"Abstract",    u"Override Abstract", u"Override Sealed"};
constexpr int kCSharpBindingImages[] = {31, 32, 34, 56, 33, 33, 77};

TPascalBindingEntry PascalBindingOf(const TCodeItem& entity) {
  const auto* method = dynamic_cast<const TMethodItem*>(&entity);
  if (!method) return pbeNonVirtual;
  // Abstractness comes from the directives and not from the binding kind, because the bar has
  // separate entries for virtual, dynamic and override abstract. A method of kind bkAbstract with
  // pdAbstract gives pbeVirtualAbstract, one of kind bkOverride with pdAbstract gives
  // pbeOverrideAbstract.
  const bool abstract = method->Directives().Contains(pdAbstract);
  switch (method->GetBindingKind()) {
    case bkVirtual:
    case bkAbstract: return abstract ? pbeVirtualAbstract : pbeVirtual;
    case bkOverride: return abstract ? pbeOverrideAbstract : pbeOverride;
    case bkDynamic: return abstract ? pbeDynamicAbstract : pbeDynamic;
    case bkMessage: return pbeMessage;
    case bkStatic: break;
  }
  return pbeNonVirtual;
}

TMethodDirectives PascalBindingDirectives(TPascalBindingEntry entry) {
  switch (entry) {
    case pbeVirtual: return {pdVirtual};
    case pbeDynamic: return {pdDynamic};
    case pbeOverride: return {pdOverride};
    case pbeVirtualAbstract: return {pdVirtual, pdAbstract};
    case pbeDynamicAbstract: return {pdDynamic, pdAbstract};
    case pbeOverrideAbstract: return {pdAbstract, pdOverride};
    // Non Virtual is expressed as no directive at all; FillMenu's list of replaced directives does
    // the rest. A message binding can be displayed, but it is not put among the allowed entries,
    // so the menu does not reach its case.
    case pbeNonVirtual:
    case pbeMessage: break;
  }
  return {};
}

}  // namespace

TBindingAttribute::TBindingAttribute(TEntityInsightHost& host) : TEntityBarMenuAttribute(host, u"Binding") {}

void TBindingAttribute::UpdateAttribute(const TEntityList& entities, TCodeItems kindSet,
                                        const TClassifierKind& classifier) {
  // Kept for FillMenu, so that the menu takes the same language branch as this update. Hint and
  // caption are set here and not in the constructor because they differ between the languages.
  csharp_ = LanguageKind() == TSourceLanguageKind::lanCSharp;
  if (csharp_) {
    Action().SetHint(u"@Change binding|Change binding for selected methods and properties");
    Action().SetCaption(u"Change binding");
    const bool shown = Within(kindSet, {ckMethod, ckProperty, ckEvent});
    Action().SetVisible(shown);
    Action().SetEnabled(shown);
    if (!shown) return;
    auto bindingOf = [](const TCodeItem& e) { return CSBindingFromModifiers(e.GetCSModifiers()); };
    csBinding_ = bindingOf(*entities.front());
    // A binding value below csmbNonVirtual would give a negative index, so it shows the image of
    // entry 0, Non Virtual.
    const int index = csBinding_ >= csmbNonVirtual ? csBinding_ - csmbNonVirtual : 0;
    Action().SetImageIndex(kCSharpBindingImages[index]);
    SetUniform(AllAgree(entities, bindingOf));
    return;
  }
  Action().SetHint(u"@Change method binding|Change binding for selected methods");
  Action().SetCaption(u"Change method binding");
  // An exact match, unlike the C# branch: a property or procedure selected beside the methods
  // hides the action.
  const bool shown = kindSet == TCodeItems{ckMethod};
  Action().SetVisible(shown);
  if (!shown) {
    Action().SetEnabled(false);
    return;
  }
  pascal_ = PascalBindingOf(*entities.front());
  allowedPascal_ = {pbeNonVirtual};
  // When the selection consists of operators alone, Non Virtual stays the single entry and the
  // action is disabled further down. One method that is no operator is enough to open the other
  // choices.
  bool allOperators = true;
  for (const TCodeItem* e : entities) {
    const auto* method = dynamic_cast<const TMethodItem*>(e);
    if (!method || method->MethodKind() != mkOperator) allOperators = false;
  }
  if (!allOperators) {
    // The order of these tests is the order of the menu. A classifier with virtual, override and
    // abstract but no dynamic binding gives five entries: Non Virtual, Virtual, Override, Virtual
    // Abstract and Override Abstract. The last two combinations need both of their kinds.
    const TBindingKinds kinds = classifier.GetBindingKinds();
    if (kinds.Contains(bkVirtual)) allowedPascal_.push_back(pbeVirtual);
    if (kinds.Contains(bkDynamic)) allowedPascal_.push_back(pbeDynamic);
    if (kinds.Contains(bkOverride)) allowedPascal_.push_back(pbeOverride);
    if (kinds.Contains(bkAbstract)) allowedPascal_.push_back(pbeVirtualAbstract);
    if (kinds.Contains(bkAbstract) && kinds.Contains(bkDynamic)) allowedPascal_.push_back(pbeDynamicAbstract);
    if (kinds.Contains(bkAbstract) && kinds.Contains(bkOverride)) allowedPascal_.push_back(pbeOverrideAbstract);
  }
  Action().SetEnabled(allowedPascal_.size() > 1);
  Action().SetImageIndex(kPascalBindingImages[pascal_]);
  SetUniform(AllAgree(entities, PascalBindingOf));
}

void TBindingAttribute::FillMenu() {
  Item()->Clear();
  if (csharp_) {
    for (int b = csmbNonVirtual; b <= csmbOverrideSealed; ++b) {
      const int index = b - csmbNonVirtual;
      AddChoice(kCSharpBindingCaptions[index], kCSharpBindingImages[index], b == csBinding_, true,
                [this] { NotAvailable(); });
    }
    return;
  }
  for (TPascalBindingEntry entry : allowedPascal_) {
    AddChoice(kPascalBindingCaptions[entry], kPascalBindingImages[entry], entry == pascal_, true, [this, entry] {
      // The third argument names the whole binding group, so that the old binding goes when the
      // new one comes. Non Virtual passes an empty set and works through this list alone; a
      // directive missing from it would survive beside the new binding.
      EntityEditor().SetMethodBinding(EntitiesToModify(), PascalBindingDirectives(entry),
                                      {pdVirtual, pdDynamic, pdAbstract, pdMessage, pdOverride});
    });
  }
}

// ---- method type ------------------------------------------------------------------------

namespace {

// pdStatic counts only together with pdClassMethod: both give emtStaticClass, pdClassMethod alone
// gives emtClass, and pdStatic alone is still emtInstance.
TEntityMethodType MethodTypeOf(const TCodeItem& entity) {
  const TMethodDirectives d = DirectivesOf(entity);
  if (!d.Contains(pdClassMethod)) return emtInstance;
  return d.Contains(pdStatic) ? emtStaticClass : emtClass;
}

}  // namespace

TMethodTypeAttribute::TMethodTypeAttribute(TEntityInsightHost& host) : TEntityBarMenuAttribute(host, u"MethodType") {
  Action().SetHint(u"@Change method type|Change method type for selected methods");
  Action().SetCaption(u"Change method type");
  Action().SetImageIndex(23);
}

void TMethodTypeAttribute::UpdateAttribute(const TEntityList& entities, TCodeItems kindSet,
                                           const TClassifierKind& classifier) {
  const bool shown = kindSet == TCodeItems{ckMethod} && LanguageKind() != TSourceLanguageKind::lanCSharp;
  Action().SetVisible(shown);
  if (!shown) {
    Action().SetEnabled(false);
    return;
  }
  // Class methods need a Pascal classifier that supports them, and static class methods also one
  // that supports nested types. Otherwise the instance entry stays alone and the action is visible
  // but disabled.
  allowed_ = {emtInstance};
  const TPascalClassifierKind* pascal = AsPascalClassifier(&classifier);
  if (pascal && pascal->SupportsClassMethods()) {
    allowed_.push_back(emtClass);
    if (classifier.SupportsNestedTypes()) allowed_.push_back(emtStaticClass);
  }
  Action().SetEnabled(allowed_.size() > 1);
  current_ = MethodTypeOf(*entities.front());
  Action().SetImageIndex(current_ == emtInstance ? 23 : 56);
  SetUniform(AllAgree(entities, MethodTypeOf));
}

void TMethodTypeAttribute::DrawItemImage(TCanvas& canvas, const TRect& imageRect) {
  // Drawn before the inherited image, so that the normal image lies on top of it; in the opposite
  // order this one would be painted over the method image.
  if (current_ == emtStaticClass) canvas.DrawImage(imageRect.Left, imageRect.Top, u"ModelImages", 72, true);
  TEntityBarMenuAttribute::DrawItemImage(canvas, imageRect);
}

void TMethodTypeAttribute::FillMenu() {
  Item()->Clear();
  static constexpr const Char* kCaptions[] = {u"Instance method", u"Class method", u"Static Class method"};
  for (TEntityMethodType type : allowed_) {
    AddChoice(kCaptions[type], type == emtInstance ? 23 : 56, type == current_, true, [this, type] {
      // The counterpart of MethodTypeOf: a static class method needs both directives, an instance
      // method neither. Both are in the list of replaced directives, so going from static class to
      // class method also drops pdStatic.
      TMethodDirectives directives;
      if (type != emtInstance) directives.Include(pdClassMethod);
      if (type == emtStaticClass) directives.Include(pdStatic);
      EntityEditor().SetMethodBinding(EntitiesToModify(), directives, {pdStatic, pdClassMethod});
    });
  }
}

// ---- overload ---------------------------------------------------------------------------

TOverloadAttribute::TOverloadAttribute(TEntityInsightHost& host) : TEntityBarToggleAttribute(host, u"Overload") {
  Action().SetHint(u"@Toggle overload|Toggle overload directive for selected methods");
  Action().SetCaption(u"Toggle overload");
  Action().SetImageIndex(100);
}

void TOverloadAttribute::UpdateAttribute(const TEntityList& entities, TCodeItems kindSet, const TClassifierKind&) {
  const bool shown = Within(kindSet, kRoutineKinds) && LanguageKind() != TSourceLanguageKind::lanCSharp;
  Action().SetVisible(shown);
  Action().SetEnabled(shown);
  if (!shown) return;
  auto overloaded = [](const TCodeItem& e) { return DirectivesOf(e).Contains(pdOverload); };
  value_ = overloaded(*entities.front());
  Action().SetChecked(value_);
  SetUniform(AllAgree(entities, overloaded));
}

void TOverloadAttribute::Execute() {
  // The new state is worked out once from the first entity's value and given to all entities, so a
  // mixed selection ends uniform instead of each entity being flipped. Switching off passes an
  // empty set with pdOverload as the directive to replace.
  const bool on = NewValue(value_);
  EntityEditor().SetMethodBinding(EntitiesToModify(), on ? TMethodDirectives{pdOverload} : TMethodDirectives(),
                                  {pdOverload});
}

// ---- calling convention -------------------------------------------------------------------

namespace {

TCallConvention CallConventionOf(const TCodeItem& entity) {
  const auto* proc = dynamic_cast<const TProcItem*>(&entity);
  return proc ? proc->CallConvention() : ccDefault;
}

}  // namespace

TCallConventionAttribute::TCallConventionAttribute(TEntityInsightHost& host)
    : TEntityBarMenuAttribute(host, u"CallConvention") {
  Action().SetHint(u"@Change calling convention|Change calling convention for selected methods");
  Action().SetCaption(u"Change calling convention");
  Action().SetImageIndex(64);
}

void TCallConventionAttribute::UpdateAttribute(const TEntityList& entities, TCodeItems kindSet,
                                               const TClassifierKind&) {
  const bool shown = Within(kindSet, kRoutineKinds) && LanguageKind() != TSourceLanguageKind::lanCSharp;
  Action().SetVisible(shown);
  Action().SetEnabled(shown);
  if (!shown) return;
  current_ = CallConventionOf(*entities.front());
  SetUniform(AllAgree(entities, CallConventionOf));
}

void TCallConventionAttribute::FillMenu() {
  Item()->Clear();
  // Walks the enum by number, so the conventions from ccDefault to ccFar must stay contiguous. The
  // first gets the literal caption "default" in place of a keyword.
  for (int c = ccDefault; c <= ccFar; ++c) {
    const auto convention = static_cast<TCallConvention>(c);
    AddChoice(c == ccDefault ? String(u"default") : CallConventionKeyword(convention), -1, convention == current_, true,
              [this, convention] { EntityEditor().SetCallConvention(EntitiesToModify(), convention); });
  }
}

// ---- field kind ---------------------------------------------------------------------------

namespace {

TFieldKind FieldKindOf(const TCodeItem& entity) {
  const auto* field = dynamic_cast<const TFieldItem*>(&entity);
  return field ? field->FieldKind() : fkInstance;
}

}  // namespace

TFieldKindAttribute::TFieldKindAttribute(TEntityInsightHost& host) : TEntityBarMenuAttribute(host, u"FieldKind") {
  Action().SetHint(u"@Change field type|Change field type for selected fields");
  Action().SetCaption(u"Change field type");
  Action().SetImageIndex(22);
}

void TFieldKindAttribute::UpdateAttribute(const TEntityList& entities, TCodeItems kindSet,
                                          const TClassifierKind& classifier) {
  allowed_ = {fkInstance};
  if (kindSet == TCodeItems{ckField}) {
    // Kinds other than instance and static are masked out, as the menu offers these two. If
    // nothing is left, the set stays at instance.
    const TFieldKinds kinds = classifier.GetFieldKinds() & TFieldKinds{fkInstance, fkStatic};
    if (!kinds.Empty()) allowed_ = kinds;
  }
  // With instance as the one permitted kind there is nothing to choose, so the action is hidden
  // and not just disabled.
  const bool shown = kindSet == TCodeItems{ckField} && !(allowed_ == TFieldKinds{fkInstance});
  Action().SetVisible(shown);
  Action().SetEnabled(shown);
  if (!shown) return;
  current_ = FieldKindOf(*entities.front());
  bool plain = true;
  for (const TCodeItem* e : entities)
    if (FieldKindOf(*e) != fkInstance && FieldKindOf(*e) != fkStatic) plain = false;
  if (plain) {
    SetUniform(AllAgree(entities, FieldKindOf));
    Action().SetImageIndex(current_ == fkStatic ? 56 : 22);
  }
}

void TFieldKindAttribute::FillMenu() {
  Item()->Clear();
  for (TFieldKind kind : {fkInstance, fkStatic}) {
    if (!allowed_.Contains(kind)) continue;
    AddChoice(FieldKindName(kind), kind == fkStatic ? 56 : 22, kind == current_, true,
              [this, kind] { EntityEditor().SetFieldKind(EntitiesToModify(), kind); });
  }
}

// ---- C# modifiers -------------------------------------------------------------------------

TCSModifierAttribute::TCSModifierAttribute(TEntityInsightHost& host, TCSModifier modifier, StringView itemName,
                                           int imageIndex)
    : TEntityBarToggleAttribute(host, itemName), modifier_(modifier) {
  // The keyword is put into the middle of sentences, where surrounding blanks would show in the
  // hint and the caption.
  const String keyword = Trim(CSModifierKeyword(modifier));
  Action().SetHint(Format(u"@Toggle %s modifier|Toggle %s modifier for selected entities", {keyword, keyword}));
  Action().SetCaption(Format(u"Toggle %s", {keyword}));
  Action().SetImageIndex(imageIndex);
  if (modifier == csUnsafe) Item()->SetCustomHidden(true);
}

void TCSModifierAttribute::UpdateAttribute(const TEntityList& entities, TCodeItems, const TClassifierKind&) {
  // No kind is excluded here, so Within does not guard against an empty selection; the explicit
  // test is what makes front() below valid.
  const bool shown = !entities.empty() && LanguageKind() == TSourceLanguageKind::lanCSharp;
  Action().SetVisible(shown);
  Action().SetEnabled(shown);
  if (!shown) return;
  const TCSModifier modifier = modifier_;
  auto has = [modifier](const TCodeItem& e) { return e.GetCSModifiers().Contains(modifier); };
  value_ = has(*entities.front());
  Action().SetChecked(value_);
  SetUniform(AllAgree(entities, has));
}

void TCSModifierAttribute::Execute() { NotAvailable(); }

// ---- add code snippet ---------------------------------------------------------------------

TAddCodeSnippetAttribute::TAddCodeSnippetAttribute(TEntityInsightHost& host)
    : TEntityBarMenuAttribute(host, u"AddCodeSnippet") {
  Action().SetHint(u"@Add code snippet|Add implementation code snippet to selected methods");
  Action().SetCaption(u"Add code snippet");
  Action().SetImageIndex(98);
}

void TAddCodeSnippetAttribute::UpdateAttribute(const TEntityList& entities, TCodeItems kindSet,
                                               const TClassifierKind& classifier) {
  const bool shown = kindSet == TCodeItems{ckMethod};
  Action().SetVisible(shown);
  bool needed = false;
  // One method that still needs an implementation enables the action for the whole selection. A
  // classifier whose members have no bodies keeps it visible but disabled.
  if (shown && classifier.HasMemberBodies()) {
    for (const TCodeItem* e : entities) {
      const auto* method = dynamic_cast<const TMethodItem*>(e);
      if (method && method->NeedsImplementation()) needed = true;
    }
  }
  Action().SetEnabled(needed);
}

void TAddCodeSnippetAttribute::FillMenu() {
  Item()->Clear();
  TCodeSnippetStores* stores = CodeSnippetStores();
  // Without stores, or without this snippet type, the menu still opens and holds just the
  // separator and the edit entry.
  TCodeSnippetType* type =
      stores
          ? stores->StoreFor(static_cast<std::uint8_t>(LanguageKind())).FindSnippetType(kMethodImplementationSnippets)
          : nullptr;
  if (type) {
    for (int i = 0; i < type->SnippetCount(); ++i) {
      const String name = type->Snippet(i)->Name();
      // The default method body is no choice of its own here; the comparison ignores case, so a
      // differently cased name is skipped as well.
      if (SameText(name, kDefaultMethodBody)) continue;
      // The name is copied into the lambda instead of a pointer to the snippet, so the choice does
      // not depend on the snippet object still existing when it is used.
      AddChoice(name, -1, false, false,
                [this, name] { EntityEditor().AddMethodImplementations(EntitiesToModify(), name); });
    }
  }
  Item()->Add(new TSeparatorItem(Item()));
  AddChoice(kEditImplementationSnippets, -1, false, false, [this] {
    // The snippet type is looked up again when the entry is chosen and not captured, since the
    // pointer found while filling the menu may be null or outdated by then. A failed lookup raises
    // the "not available" exception.
    TCodeSnippetStores* all = CodeSnippetStores();
    TCodeSnippetType* snippets =
        all ? all->StoreFor(static_cast<std::uint8_t>(LanguageKind())).FindSnippetType(kMethodImplementationSnippets)
            : nullptr;
    if (!snippets) throw EQoToolsException(Format(kEntityBarNotAvailable, {String(kEditImplementationSnippets)}));
    CheckEditorRegistered(*snippets, u"The Edit Code Snippets dialog");
    (void)snippets->Edit();
  });
}

// ---- hint directives ----------------------------------------------------------------------

THintDirectivesAttribute::THintDirectivesAttribute(TEntityInsightHost& host)
    : TEntityBarMenuAttribute(host, u"HintDirectives") {
  Action().SetHint(u"@Change hint directives|Change compiler hint directives for selected members");
  Action().SetCaption(u"Change hint directives");
  Action().SetImageIndex(4);
}

void THintDirectivesAttribute::UpdateAttribute(const TEntityList& entities, TCodeItems kindSet,
                                               const TClassifierKind&) {
  const bool shown =
      Within(kindSet, {ckProcedure, ckField, ckMethod}) && LanguageKind() != TSourceLanguageKind::lanCSharp;
  Action().SetVisible(shown);
  Action().SetEnabled(shown);
  if (!shown) return;
  current_ = entities.front()->GetHintDirectives();
  SetUniform(AllAgree(entities, [](const TCodeItem& e) { return e.GetHintDirectives(); }));
}

void THintDirectivesAttribute::FillMenu() {
  Item()->Clear();
  const THintDirectives allowed = PascalLanguage()->GetHintDirectives();
  for (THintDirective d : {hdDeprecated, hdPlatform, hdLibrary, hdExperimental}) {
    if (!allowed.Contains(d)) continue;
    // Unlike visibility or binding, the directives do not exclude each other, so several entries
    // can be checked at once and each one toggles its own directive.
    AddChoice(HintDirectiveKeyword(d), -1, current_.Contains(d), false, [this, d] { Toggle(d); });
  }
}

void THintDirectivesAttribute::Toggle(THintDirective directive) {
  // The direction comes from the first entity's set as of the last update and holds for all
  // entities. With A {platform} and B {deprecated, platform}, toggling deprecated adds it to A and
  // leaves B as it is; both end with the same set and are edited in one call.
  const bool on = !current_.Contains(directive);
  const TEntityList entities = EntitiesToModify();
  // Entities that end with the same set are edited together, in the order
  // their first entity has in the list.
  std::vector<std::pair<THintDirectives, TEntityList>> groups;
  for (TCodeItem* entity : entities) {
    THintDirectives set = entity->GetHintDirectives();
    set.Set(directive, on);
    // A linear search needs nothing but equality of the sets, and appending new groups at the end
    // keeps the order of first appearance that a sorted map would lose.
    auto group = std::find_if(groups.begin(), groups.end(), [&](const auto& g) { return g.first == set; });
    if (group == groups.end()) {
      groups.emplace_back(set, TEntityList());
      // emplace_back may move the vector's storage and invalidate group, so the iterator is taken
      // anew from the end.
      group = std::prev(groups.end());
    }
    group->second.push_back(entity);
  }
  // The edits start after all sets have been computed, so no entity's set is read while the code
  // is already being changed. One call per group is needed because SetHintDirectives takes a
  // single set for its whole list.
  for (const auto& [set, list] : groups) EntityEditor().SetHintDirectives(list, set);
}

}  // namespace qor
