/*
 * Collects what the creational wizard edits for one class and turns it into code text, constructor
 * parameters and a list of candidate constructors. Construction creates the two new methods inside
 * a private container, and PrepareConstructors later ties them to the class and puts copies of
 * inherited constructors beside them. Members are added first, then sorted by Order, since the
 * text and parameter methods read them in list order. Methods that need the class do nothing when
 * ClassItem finds none.
 */
#include "editing/dialogs/CreationalWizardData.h"

#include <algorithm>

#include "codemodel/model/items/ClassItems.h"
#include "codemodel/model/items/CodeItem.h"
#include "codemodel/model/items/CodeItemModel.h"
#include "codemodel/model/items/MemberItems.h"
#include "editing/views/EditorInterfaces.h"
#include "platform/rtl/classes/Classes.h"
#include "platform/rtl/system/SysUtils.h"

namespace qor {

namespace {

// The cast comes first, so a null item is answered with false before Kind is read.
bool IsConstructor(const TCodeItem* item) {
  const auto* method = dynamic_cast<const TMethodItem*>(item);
  return method != nullptr && item->Kind() == ckMethod && method->MethodKind() == mkConstructor;
}

// The inherited constructor the new constructor stands for already: static
// binding, no "static" directive, no parameters.
bool IsPlainConstructor(const TMethodItem& method) {
  // Blanks alone count as no parameters. A parameterless constructor with any other binding is not
  // plain and stays a candidate.
  return method.GetBindingKind() == bkStatic && !method.HasDirective(pdStatic) && Trim(method.Parameters()).empty();
}

// Takes the first match in child order, ignoring case, so among overloads the earliest declared
// one wins.
TMethodItem* FindMethodNamed(const TClassItem& classItem, const String& name) {
  if (name.empty()) return nullptr;
  for (int i = 0; i < classItem.GetChildCount(); ++i) {
    auto* method = dynamic_cast<TMethodItem*>(classItem.GetChild(i));
    if (method != nullptr && method->Kind() == ckMethod && SameText(method->Name(), name)) return method;
  }
  return nullptr;
}

// Trim only decides whether there is code at all; the lines are added untrimmed and keep their
// indentation.
void AddCodeLines(const String& code, TStringList& lines) {
  if (Trim(code).empty()) return;
  TStringList split;
  split.SetText(code);
  for (int i = 0; i < split.Count(); ++i) lines.Add(split.Get(i));
}

// Breaks stand only between lines: "a" and "b" give a, CRLF, b with no break at the end, and an
// empty list gives an empty string.
String LinesText(const TStringList& lines) {
  String text;
  for (int i = 0; i < lines.Count(); ++i) {
    if (i > 0) text += u"\r\n";
    text += lines.Get(i);
  }
  return text;
}

}  // namespace

// ---- TCreationalWizardMember ------------------------------------------------------------

String TCreationalWizardMember::MemberName() const {
  if (!Name.empty() || Member == nullptr) return Name;
  return String(Member->Name());
}

String TCreationalWizardMember::MemberTypeName() const {
  if (!TypeName.empty() || Member == nullptr) return TypeName;
  return Member->GetDataName();
}

String TCreationalWizardMember::MemberDefaultValue() const {
  if (!DefaultValue.empty()) return DefaultValue;
  // The cast yields nullptr for a null Member as well as for a field, so both end in the empty
  // string.
  if (const auto* property = dynamic_cast<const TPropertyItem*>(Member)) return property->DefaultStr();
  return String();
}

// ---- TCreationalClassData -----------------------------------------------------------------

TCreationalClassData::TCreationalClassData(TClassItem* classItem, TDesignerInterface* designer)
    : classItem_(classItem), designer_(designer), container_(std::make_unique<TCodeItem>()) {
  auto constructor = std::make_unique<TMethodItem>();
  constructor->SetName(u"Create");
  constructor->SetMethodKind(mkConstructor);
  constructor->SetBindingKind(bkStatic);
  constructor->SetVisibility(scPublic);
  // The container owns the method from here on. The raw pointer kept holds only while the method
  // stays a child, so PrepareConstructors must spare it when it clears the container.
  newConstructor_ = container_->AddChild(std::move(constructor));
  auto destructor = std::make_unique<TMethodItem>();
  destructor->SetName(u"Destroy");
  destructor->SetMethodKind(mkDestructor);
  destructor->SetBindingKind(bkOverride);
  destructor->SetVisibility(scPublic);
  newDestructor_ = container_->AddChild(std::move(destructor));
}

// Defined here because the header only forward-declares TCodeItem, and the unique_ptr needs the
// full type to delete it.
TCreationalClassData::~TCreationalClassData() = default;

TClassItem* TCreationalClassData::ClassItem() const {
  if (classItem_ != nullptr) return classItem_;
  // The getter is asked again on each call and its answer is not kept, so callers take the class
  // once and test it for nullptr.
  return ClassGetter ? ClassGetter() : nullptr;
}

// Each entry is allocated on its own, so the returned reference stays valid when the vector grows
// or SortMembers reorders it.
TCreationalWizardMember& TCreationalClassData::AddMember(TMemberItem* item) {
  auto member = std::make_unique<TCreationalWizardMember>();
  member->Member = item;
  members_.push_back(std::move(member));
  return *members_.back();
}

void TCreationalClassData::AddMembersOfKinds(TCodeItems kinds) {
  const TClassItem* cls = ClassItem();
  if (cls == nullptr) return;
  for (int i = 0; i < cls->GetChildCount(); ++i) {
    TCodeItem* child = cls->GetChild(i);
    auto* member = dynamic_cast<TMemberItem*>(child);
    if (member != nullptr && kinds.Contains(child->Kind())) AddMember(member);
  }
}

void TCreationalClassData::SortMembers() {
  // Orders 2, 0, kRemovedMemberOrder, 0 become 0, 0, 2, kRemovedMemberOrder, the two zeros keeping
  // their earlier sequence. Sorting drops no entry.
  std::stable_sort(members_.begin(), members_.end(), [](const auto& a, const auto& b) { return a->Order < b->Order; });
}

bool TCreationalClassData::IsSelected(const TCodeItem* item) const {
  return std::find(selection_.begin(), selection_.end(), item) != selection_.end();
}

bool TCreationalClassData::IsNewConstructor() const {
  // Tests the parent rather than newConstructor_, because a copy of an inherited constructor is
  // also one the class does not have yet.
  return Constructor != nullptr && Constructor->Parent() == container_.get();
}

bool TCreationalClassData::IsNewDestructor() const { return Destructor != nullptr && Destructor == newDestructor_; }

String TCreationalClassData::ConstructionCodeText() const {
  TStringList lines;
  for (const auto& member : members_) AddCodeLines(member->ConstructionCode, lines);
  return LinesText(lines);
}

String TCreationalClassData::DestructionCodeText() const {
  TStringList lines;
  // What was created last is freed first, but the lines of one member keep their order: a1, a2 for
  // the first member and b1 for the second give b1, a1, a2.
  for (auto it = members_.rbegin(); it != members_.rend(); ++it) AddCodeLines((*it)->DestructionCode, lines);
  return LinesText(lines);
}

void TCreationalClassData::AddConstructorParams(TProcItem& routine) const {
  std::unique_ptr<TParamList> list = routine.GetParamList();
  bool added = false;
  for (const auto& member : members_) {
    if (member->ParamName.empty()) continue;
    list->Add(member->ParamModifier, member->ParamName, member->MemberTypeName());
    added = true;
  }
  // Written back only when something was added, so a routine without new parameters keeps its
  // parameter text exactly as it was.
  if (added) routine.SetParameters(list->GetText());
}

void TCreationalClassData::PrepareConstructors() {
  TClassItem* cls = ClassItem();
  if (cls == nullptr) return;
  // Repeated on each call, since ClassGetter may answer with a different class than before.
  container_->SetOwnerOverride(cls);
  newConstructor_->SetOwnerOverride(cls);
  newDestructor_->SetOwnerOverride(cls);
  // Cleared before the designer is asked, so handlers found by an earlier call do not linger when
  // the class is not a designed one.
  OnCreateHandler = OnDestroyHandler = nullptr;
  if (designer_ != nullptr && designer_->IsDesignedClass(String(cls->Name()))) {
    String name;
    designer_->GetOnCreateHandler(name);
    OnCreateHandler = FindMethodNamed(*cls, name);
    // Without this, a designer that leaves the name untouched would have the OnCreate method found
    // as the OnDestroy handler too.
    name.clear();
    designer_->GetOnDestroyHandler(name);
    OnDestroyHandler = FindMethodNamed(*cls, name);
  }
  // Again from the start: the inherited constructors of an earlier call go.
  for (int i = container_->GetChildCount() - 1; i >= 0; --i) {
    // Counting down, a removal shifts only children already visited. A Constructor chosen among
    // the earlier copies is no longer in the container afterwards, so the choice belongs after
    // this call.
    TCodeItem* child = container_->GetChild(i);
    if (child != newConstructor_ && child != newDestructor_) (void)container_->RemoveChild(child);
  }
  if (const std::shared_ptr<TCodeItemModel> model = GetCodeItemModel()) {
    TCodeItem::TCodeItemList inherited;
    model->CollectInheritedMembers(*cls, newConstructor_, inherited);
    for (const TCodeItem* item : inherited) {
      if (!IsConstructor(item)) continue;
      const auto& method = static_cast<const TMethodItem&>(*item);
      if (IsPlainConstructor(method)) continue;
      auto copy = std::make_unique<TMethodItem>();
      // A copy goes into the container, so the ancestor keeps its own constructor item.
      copy->Assign(method);
      copy->SetOwnerOverride(cls);
      container_->AddChild(std::move(copy));
    }
  }
  // The copies were added behind Create and Destroy; this turns Create, Destroy, copy into
  // Destroy, copy, Create.
  newConstructor_->MoveLast();
}

}  // namespace qor
