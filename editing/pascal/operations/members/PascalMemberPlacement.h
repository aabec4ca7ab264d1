// TPascalMemberPlacement: where new members of a Pascal class and their
// implementations go, and the lines they need around them.
//
// A new field, method, property or resolution clause goes among the members
// of its kind and visibility (sorted or appended, as InsertMembersSorted
// says), creating the visibility line and the "var"/"class var"/"const"/
// "resourcestring" line it needs, in section order; a method's
// implementation goes among the implementations of its class, never inside
// a conditional block the class is not in, never above "implementation" or
// the form resource directive. Lines are 0-based, clipped to 0 .. the line
// count.
//
// CheckPlaced is the check of every member operation (may a member be added
// to this class): a class whose text the parser could not place (a stub, or
// no header end) is refused with kBadFormattedItem before anything is
// written. Each write runs in a transaction of the editor.
#pragma once

#include <vector>

#include "codemodel/base/CodeModelTypes.h"
#include "platform/rtl/classes/Classes.h"
#include "platform/rtl/text/String.h"

namespace qor {

class TClassItem;
class TCodeItem;
class TMethodImplItem;
class TMethodItem;
class TPascalModuleEditor;
class TVisibilityItem;

class TPascalMemberPlacement {
 public:
  explicit TPascalMemberPlacement(TPascalModuleEditor& editor) : editor_(editor) {}

  // ---- the check
  // The class's header and end are where the text says, else
  // kBadFormattedItem.
  void CheckPlaced(const TClassItem& classItem) const;

  // ---- insertion lines
  int FieldInsertLine(TClassItem& classItem, TFieldKind fieldKind, const String& name, TVisibility visibility);
  int MethodInsertLine(TClassItem& classItem, TVisibility visibility, TMethodKind methodKind, const String& name);
  // kind ckEvent for events, else ckProperty.
  int PropertyInsertLine(TClassItem& classItem, TVisibility visibility, TCodeItemKind kind, const String& name);
  int ResClauseInsertLine(TClassItem& classItem, TVisibility visibility);
  int ImplementationInsertLine(TClassItem& classItem, TMethodItem& method);
  // Constructors, destructors, methods and operators, then the names.
  static int CompareMethodOrder(TMethodKind kindA, const String& nameA, TMethodKind kindB, const String& nameB);
  int MemberIndent(const TClassItem& classItem) const;
  // visibility as the class's classifier adjusts it (unchanged without one).
  static TVisibility AdjustedVisibility(const TClassItem& classItem, TVisibility visibility);
  // The visibility of the member nearest above the caret inside the class;
  // defaultVisibility elsewhere.
  TVisibility VisibilityAtCaret(TClassItem& classItem, TVisibility defaultVisibility);
  // The method implementation of the class that holds the caret.
  TMethodImplItem* ImplementationAtCaret(TClassItem& classItem);

  // ---- writing
  // Inserts a member declaration at line with the class's member indent.
  int InsertMember(TClassItem& classItem, TCodeItem& item, int line, const TStrings* prologLines);
  // A class in short form gets "end;" first. kBadFormattedItem for a stub
  // or unplaced class.
  void EnsureClassBody(TClassItem& classItem);
  // The visibility line of V: the existing one, else a new one in section
  // order; nullptr when the class cannot hold one.
  TVisibilityItem* CreateVisibilitySection(TClassItem& classItem, TVisibility visibility);
  // A new "var"/"class var"/"const"/"resourcestring" line at line.
  void CreateCodeSection(TClassItem& classItem, int line, TVisibility visibility, TCodeSectionKind kind);
  // Writes the implementation of method (line -1: ImplementationInsertLine)
  // and answers its header line. completeBody: body is the whole text below
  // the header; else it goes between "begin" and "end;".
  int WriteImplementation(TClassItem& classItem, TMethodItem& method, bool link, int line, const TStrings* prologLines,
                          bool completeBody, const String& body);
  int AddImplementation(TClassItem& classItem, TMethodItem& method, bool link, int line, const String& body);
  // The implementation WriteImplementation wrote last (in the model);
  // nullptr before the first.
  TMethodImplItem* LastImplementation() const { return lastImplementation_; }

 private:
  // The class's children sorted by position.
  std::vector<TCodeItem*> PlacedChildren(const TClassItem& classItem) const;
  // After the visibility line of V (created when missing), else after the
  // class header.
  int AfterVisibilityLine(TClassItem& classItem, TVisibility visibility);
  // After the last "var", "class var" or "const" line of V among children,
  // else AfterVisibilityLine.
  int AfterVarSection(TClassItem& classItem, const std::vector<TCodeItem*>& children, TVisibility visibility);

  TPascalModuleEditor& editor_;
  TMethodImplItem* lastImplementation_ = nullptr;
};

}  // namespace qor
