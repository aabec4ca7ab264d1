// TPascalMemberAdder: adding fields, methods and resolution clauses to a
// Pascal class through their dialogs, the designer's new event handler, and
// bodies put into existing methods.
//
// Each operation checks first (TPascalMemberPlacement::CheckPlaced: may a
// member be added to this class, and why not), then prepares the new member
// as an edit-info item that the class holds while its dialog runs; Cancel
// ends the operation without a change. What the dialog gives is written in
// one transaction of the editor, where TPascalMemberPlacement puts it.
//
// A new method is filled from the call at the caret, and a new field named
// and typed from the assignment at the caret, by the parameter detector and
// the assignment analyzer; TRavonEditorHooks can put other analyses and the
// bookmark number of a new method body in their place. An analysis that
// fails leaves the defaults.
#pragma once

#include "codemodel/base/CodeModelTypes.h"
#include "editing/core/ModuleEditorIntf.h"
#include "editing/pascal/operations/members/PascalMemberPlacement.h"
#include "platform/rtl/text/String.h"

namespace qor {

class TClassItem;
class TCodeItem;
class TDelegateItem;
class TMethodItem;
class TProcItem;
class TRavonEditor;
struct TAddMethodData;
struct TFieldAnalysis;

// The methods of classItem named name (but except) that are not overload
// get "overload", and their declarations are written again.
void MarkSameNameOverloads(TRavonEditor& editor, TClassItem& classItem, StringView name,
                           const TCodeItem* except = nullptr);

class TPascalMemberAdder {
 public:
  explicit TPascalMemberAdder(TRavonEditor& editor);

  // ckField, ckMethod, ckResClause here; ckProperty and ckEvent through
  // AddProperty / AddEvent (PascalProperties.h); any other kind: "This
  // function is not implemented". A class item that is not a class:
  // kNotAllowedOnClassifier.
  void AddMemberToClass(TCodeItem* classItem, TCodeItemKind kind, const String& name);
  void AddField(TClassItem& classItem, const String& name);
  // delegate: a method pointer type whose signature the new method takes.
  void AddMethod(TClassItem& classItem, const String& name, TDelegateItem* delegate);
  void AddResClause(TClassItem& classItem);
  // The designer's new event handler (nothing when the designed class is
  // missing or already has a member of that name).
  void AddMethodFromData(const TAddMethodData& data);
  // The body code into each method: in front of the final "end;" of an
  // implementation it has (a one-line body is split first), else in a new
  // implementation.
  void AddMethodImplementations(const TEntityList& list, const String& bodyCode);

  // name (or the selection, or the word at the caret), made a valid, unique
  // member name of the class; defaultName when it is not valid.
  String MakeMemberName(const String& name, TClassItem& classItem, const String& defaultName);
  // Turns "begin ... end;" on the header's or one line into lines of their
  // own; answers whether anything changed.
  bool SplitOneLineBody(TProcItem& impl);

 private:
  // BookmarkMethodBody on the implementation written last.
  void BookmarkNewBody();

  TRavonEditor& editor_;
  TPascalMemberPlacement placement_;
};

// The call at the caret inside a routine body: a new method takes the
// call's name and its parameters from the arguments, and when the call's
// result is assigned, kind mkFunction with the target's type. False when
// the caret is not on a call in a routine body.
[[nodiscard]] bool DetectMethodFromCall(TRavonEditor& editor, TMethodItem& method);
// The caret statement of routine proc read for a new field: an assignment
// gives the field's type from its expression and, when analysis.wantName,
// its target as the name unless the routine knows that name.
[[nodiscard]] bool AnalyzeFieldAssignment(TRavonEditor& editor, TProcItem& proc, TFieldAnalysis& analysis);

}  // namespace qor
