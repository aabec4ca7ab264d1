// The accessor links of a property: which members of its class implement it
// (the member its read accessor names, the member its write accessor names,
// its backing field), per language. The code model keeps one links object
// per property, of the class registered for the property's language
// (RegisterPropertyLinks puts TPascalPropertyLinks and TCSharpPropertyLinks
// into its table; the add-in's start-up calls it), and the readers refresh
// it (TClassItem::UpdatePropertyLinks) before they use it.
//
// Update recomputes every link and then points the linked members back at
// the property (LinkMembers: TMemberItem::SetPropRef), so that an accessor
// or a state field knows its property (HasPropertyLink). The member
// pointers are valid until the class changes; Update again after a change.
//
// Pascal (names ignoring case): the read accessor, when named, is looked up
// among the class's members: a field that is the backing field gives
// rwField; a method named as the read-method preference names it (Get +
// name, or the add prefix for a multicast event) that is a valid getter
// gives rwMethod (for an indexer property the method whose parameters match
// the index parameters); anything else named gives rwCustom. The write
// accessor likewise with the write-method name and the setter test (which
// also reads the value parameter's name and whether it is const). Without
// an rwField accessor, a field named as the state-field preference names it
// that is the backing field is the backing field all the same.
//   backing field: a field, the property neither an array nor indexed
//   property, named as the state-field preference names it, of the
//   property's type.
//   valid getter: for a multicast event the last-parameter test; else the
//   result type is the property's, and with an index directive the
//   parameters are "Index: Integer".
//   last-parameter test: the parameters parse and are not empty; with an
//   index directive the one before the last is "Index: Integer" without
//   modifier or default.
//
// A field item declared together with others ("FX, FY: Integer" is one
// item named "FX, FY") is found under each of its names, as an accessor and
// as the backing field; LinkMembers does not point such an item at the
// property, since it stands for the other fields as well.
//
// C# (exact names): an accessor named is looked up among the property's
// own children (get, set, add, remove): a method there gives rwMethod, else
// rwCustom; the backing field is the class's field named as the state-field
// preference names it, of the property's type, for a property that is no
// indexer.
//
// Main thread only (as the code items it reads).
#pragma once

#include <cstdint>

#include "codemodel/model/items/MemberItems.h"
#include "platform/rtl/text/String.h"

namespace qor {

class TPropertyLinks : public TPropLinksData {
 public:
  using TPropLinksData::TPropLinksData;

  // Clear, the language's rules, LinkMembers, Resolved.
  void Update() override;
  // Points BackingField, ReadMember and WriteMember back at the property.
  virtual void LinkMembers();
  // Resets the kinds, the members and the backing field (not
  // HasBackingField, not Resolved).
  virtual void Clear();

  bool HasBackingField = false;
  TRWAccessEx ReadKind = rwNone;
  TMemberItem* ReadMember = nullptr;
  TMethodItem* ReadMethod = nullptr;
  TFieldItem* BackingField = nullptr;
  TRWAccessEx WriteKind = rwNone;
  TMemberItem* WriteMember = nullptr;
  TMethodItem* WriteMethod = nullptr;
  // Pascal: the write method's value parameter is const.
  bool Flag = false;
  bool Resolved = false;

 protected:
  virtual void Resolve() = 0;
};

class TPascalPropertyLinks : public TPropertyLinks {
 public:
  static const TPropLinksClass kClass;
  using TPropertyLinks::TPropertyLinks;
  TSourceLanguageKind GetLanguageKind() const override { return TSourceLanguageKind::lanPascal; }
  void Clear() override;

  // The write method's value parameter (the setter-parameter preference
  // until a setter is found).
  String WriteParamName;

 protected:
  void Resolve() override;

 private:
  bool IsBackingField(const TCodeItem* member) const;
  // The last-parameter test of method; true with WriteParamName and Flag
  // set from its last parameter.
  bool LastParameter(const TMethodItem& method, String* name, bool* isConst) const;
  bool IsGetter(const TMethodItem& method) const;
  bool IsSetter(const TMethodItem& method);
  // The class's method of that name; for an indexer property the one whose
  // parameters are params.
  TMethodItem* AccessMethod(const String& name, const String& params) const;
};

class TCSharpPropertyLinks : public TPropertyLinks {
 public:
  static const TPropLinksClass kClass;
  using TPropertyLinks::TPropertyLinks;
  TSourceLanguageKind GetLanguageKind() const override { return TSourceLanguageKind::lanCSharp; }

  // Clears; then, from source (nullptr: nothing more), whose property must
  // have this property's name and type name (exact), else the silent
  // abort (EAbort), copies every link.
  void AssignLinks(const TCSharpPropertyLinks* source);

 protected:
  void Resolve() override;
};

// Puts the two classes into the code model's links class table (Pascal and
// C# slots); Unregister gives those slots the base class again.
void RegisterPropertyLinks();
void UnregisterPropertyLinks();

}  // namespace qor
