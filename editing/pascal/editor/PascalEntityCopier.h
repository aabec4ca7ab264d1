// TPascalEntityCopier: the entities of one Pascal module written as the text
// of the entity clipboard (editing/records/EntityClipboard.h).
//
// Class copies (kind 0), members copies (kind 1) and module copies (kind 2)
// become a unit of their own, so that the paste side reads them with the
// ordinary Pascal parser:
//
//   <signature line>
//   unit _Qo_Copy_Buffer_;
//
//   interface
//
//   <the items of the interface-section visibilities>
//
//   implementation
//
//   <the items of the implementation-section visibilities>
//
//   <the method implementations of the copied classes>
//   end.
//
// Each item is its source lines from its first prolog line to its last line,
// then one empty line; within one section "type" goes before each run of
// consecutive type declarations. A procedures copy (kind 3) is the signature
// line and the items alone, whatever their visibility. Namespace and
// enumeration copies (kinds 4 and 5) are refused before anything is written,
// so that a stream never holds half a copy.
#pragma once

#include "editing/core/ModuleEditorIntf.h"
#include "editing/records/EntityClipboard.h"
#include "platform/rtl/classes/Classes.h"

namespace qor {

class TCodeItem;
class TTextStream;

class TPascalEntityCopier {
 public:
  // Neither stream nor lines (the module's source lines) is owned.
  TPascalEntityCopier(TTextStream& stream, const TStrings& lines);

  // Writes one class as a class copy.
  void CopyClass(TCodeItem& classItem);
  // Collects the entries (see Collect) and writes them as a copy of that
  // kind. EQoToolsException "NotImplemented:" for kinds 4 and 5, before the
  // first line.
  void WriteEntities(const TEntityList& list, TEntityCopyKind copyKind);

  // What the last WriteEntities wrote: the items in position order, and the
  // method implementations of the classes among them.
  const TEntityList& Items() const { return items_; }
  const TEntityList& MethodImplementations() const { return methodImplementations_; }

 private:
  // Stand-alone routines bring their declaration and implementation; uses
  // clauses, procedural types, enumerations, unhandled types, stand-alone
  // routines and class kinds are taken; other kinds, unplaced items and
  // repeats are not. Sorted by position.
  void Collect(const TEntityList& list);
  void WriteItem(const TCodeItem& item);
  // The items of one section, a "type" line before each run of types;
  // class kinds add their method implementations.
  void WriteSection(bool interfaceSection);

  TEntityList methodImplementations_;
  TTextStream& stream_;
  TEntityList items_;
  const TStrings& lines_;
};

}  // namespace qor
