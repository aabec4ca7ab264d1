// Edit-info items: code items made only to carry the data of an entity
// dialog for a new or edited member. Their editor id selects the dialog.
#pragma once

#include <cstdint>
#include <map>
#include <memory>

#include "codemodel/model/items/MemberItems.h"

namespace qor {

class TClassItem;
class TCreationalWizardData;
class TDesignerInterface;

inline constexpr uint16_t eidEventInfo = 33;
inline constexpr uint16_t eidCSharpEventInfo = 34;
inline constexpr uint16_t eidIndexerTemplate = 35;

// Parameter renames: old name = new name.
using TParamRenames = std::map<String, String>;

class TEventInfoItem : public TEventItem {
  QOR_PERSISTENT_CLASS(TEventInfoItem)

 public:
  TEventInfoItem() = default;
  // eidCSharpEventInfo when the item's language is C#, else eidEventInfo.
  uint16_t EditorId() const override;
};

// What a method dialog edits.
enum TMethodInfoMode : uint8_t { mimNew, mimEdit, mimExtracted };

class TMethodInfoItem : public TMethodItem {
  QOR_PERSISTENT_CLASS(TMethodInfoItem)

 public:
  TMethodInfoItem(bool appendMembers, TMethodInfoMode mode) : AppendMembers(appendMembers), Mode(mode) {}

  // Insert the new method at the end of its section instead of sorted.
  bool AppendMembers;
  TMethodInfoMode Mode;
  // The body to give an implementation.
  String BodyCode;
  TParamRenames Renames;
  // Where a new implementation goes: 0 sorted among the class's
  // implementations, 1 after the last of them, 2 after ImplAtCaret, 3 before
  // it (the dialog may change it).
  uint8_t ImplPlacement = 0;
  // The implementation of the class that held the caret; not owned.
  TMethodItem* ImplAtCaret = nullptr;
  // The snippet (of type "method-implementation") the new body comes from.
  String BodySnippet;
  // A to-do line ends the new body.
  bool AddToDo = false;
  // What Extract Method does with the extracted code in the method it came
  // from: 0 leave it, 1 comment it with (* *), 2 with (*TODO: *), 3 remove it.
  uint8_t ExtractMethodMode = 0;
  // Set by the dialog: the other methods of the name become overloads.
  bool MarkOverloads = false;
};

class TProcedureInfoItem : public TProcData {
  QOR_PERSISTENT_CLASS(TProcedureInfoItem)

 public:
  TProcedureInfoItem() = default;

  TParamRenames Renames;
  // The dialog may offer the interface section (a unit's routine that is
  // not a local one).
  bool CanBePublic = false;
};

class TFieldEditInfo : public TFieldItem {
  QOR_PERSISTENT_CLASS(TFieldEditInfo)

 public:
  explicit TFieldEditInfo(TDesignerInterface* designer) : designer_(designer) {}

  TDesignerInterface* Designer() const { return designer_; }
  // The class the creational code goes into: the parent when it is a class.
  TClassItem* OwnerClass() const;
  // The constructor and destructor code the dialog chose for the member,
  // written after OK (the editor's ApplyCreationalCode); none when the
  // dialog offers no creational page.
  std::shared_ptr<TCreationalWizardData> CreationalData;

 private:
  TDesignerInterface* designer_;
};

class TPropertyEditInfo : public TPropertyItem {
  QOR_PERSISTENT_CLASS(TPropertyEditInfo)

 public:
  explicit TPropertyEditInfo(TDesignerInterface* designer) : designer_(designer) {}

  TDesignerInterface* Designer() const { return designer_; }
  // The class the creational code goes into: the parent when it is a class.
  TClassItem* OwnerClass() const;
  // The constructor and destructor code the dialog chose for the member,
  // written after OK (the editor's ApplyCreationalCode); none when the
  // dialog offers no creational page.
  std::shared_ptr<TCreationalWizardData> CreationalData;

 private:
  TDesignerInterface* designer_;
};

class TIndexerTemplateInfo : public TPropertyEditInfo {
  QOR_PERSISTENT_CLASS(TIndexerTemplateInfo)

 public:
  using TPropertyEditInfo::TPropertyEditInfo;
  uint16_t EditorId() const override { return eidIndexerTemplate; }
};

}  // namespace qor
