// What the creational wizard edits for a class: its members with the code
// that creates and frees each of them, the constructor and destructor that
// code goes into, and the constructors that may be added for it.
//
// TCreationalClassData is the editable (editor id 902) that the creational
// wizard's dialog and the construction page of the field and property
// dialogs fill, and that the language editors' ApplyCreationalCode reads:
//   - Members: one TCreationalWizardMember per field or property, in list
//     order (SortMembers puts them into the order the dialog gave them);
//   - Constructor / Destructor: the chosen method items (nullptr: none);
//     IsNewConstructor when the chosen constructor is one the class does not
//     have yet (it belongs to the Container), IsNewDestructor when it is
//     NewDestructor;
//   - ConstructionCodeText lists the members' non-empty construction code in
//     member order, DestructionCodeText their destruction code in reverse
//     order; AddConstructorParams appends a parameter per member that has a
//     parameter name to a routine's parameter list.
// PrepareConstructors fills the Container: the new constructor "Create"
// (public, static binding) last, before it every constructor the class
// inherits (through the code item model's CollectInheritedMembers) except
// the plain parameterless ones the new constructor stands for; and, when
// the form designer designs this very class, finds the class's OnCreate and
// OnDestroy handlers.
//
// The class, the members, the designer and the chosen methods are not
// owned; the container (with the new constructor and destructor) is. Main
// thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "codemodel/base/CodeModelTypes.h"
#include "codemodel/lex/ParamLists.h"
#include "editing/core/ModuleEditorData.h"
#include "platform/rtl/text/String.h"

namespace qor {

class TClassItem;
class TCodeItem;
class TDesignerInterface;
class TMemberItem;
class TMethodItem;
class TProcItem;

inline constexpr uint16_t kCreationalWizardEditorId = 902;
// The Order of a member the dialog removed.
inline constexpr int kRemovedMemberOrder = 1073741823;

// One field or property.
struct TCreationalWizardMember {
  String ConstructionCode;  // empty: none
  String DefaultValue;      // empty: a property's DefaultStr counts
  String DestructionCode;   // empty: none
  TMemberItem* Member = nullptr;
  String Name;  // empty: the member's name
  int Order = 0;
  TParamModifier ParamModifier = pmNone;
  String ParamName;  // empty: no constructor parameter
  String TypeName;   // empty: the member's DataName

  String MemberName() const;
  String MemberTypeName() const;
  // DefaultValue, else the DefaultStr of a property member.
  String MemberDefaultValue() const;
};

class TCreationalClassData : public TCreationalWizardData {
 public:
  TCreationalClassData(TClassItem* classItem, TDesignerInterface* designer);
  ~TCreationalClassData() override;
  uint16_t EditorId() const override { return kCreationalWizardEditorId; }

  // The class, or ClassGetter's answer when none was given.
  TClassItem* ClassItem() const;
  std::function<TClassItem*()> ClassGetter;
  TDesignerInterface* Designer() const { return designer_; }

  TMethodItem& NewConstructor() const { return *newConstructor_; }
  TMethodItem& NewDestructor() const { return *newDestructor_; }
  TCodeItem& Container() const { return *container_; }
  TMethodItem* OnCreateHandler = nullptr;
  TMethodItem* OnDestroyHandler = nullptr;

  // ---- members
  TCreationalWizardMember& AddMember(TMemberItem* item);
  // A member for every child of the class whose kind is in kinds.
  void AddMembersOfKinds(TCodeItems kinds);
  int MemberCount() const { return static_cast<int>(members_.size()); }
  TCreationalWizardMember& Members(int index) const { return *members_.at(static_cast<size_t>(index)); }
  // Ascending Order (stable).
  void SortMembers();
  void SetSelection(const std::vector<TCodeItem*>& items) { selection_ = items; }
  bool IsSelected(const TCodeItem* item) const;

  // ---- the choice
  TMethodItem* Constructor = nullptr;
  TMethodItem* Destructor = nullptr;
  bool IsNewConstructor() const;
  bool IsNewDestructor() const;

  // One line per non-empty code (a code of several lines gives them all).
  String ConstructionCodeText() const;
  String DestructionCodeText() const;
  // Appends a parameter (modifier, type, name) per member with a ParamName,
  // in member order, to routine's parameters. EParamListError when the
  // routine's list does not parse (nothing changed).
  void AddConstructorParams(TProcItem& routine) const;

  void PrepareConstructors();

 private:
  TClassItem* classItem_;
  TDesignerInterface* designer_;
  std::unique_ptr<TCodeItem> container_;
  TMethodItem* newConstructor_;
  TMethodItem* newDestructor_;
  std::vector<std::unique_ptr<TCreationalWizardMember>> members_;
  std::vector<TCodeItem*> selection_;
};

}  // namespace qor
