/*
 * Writes the wizard's construction and destruction code into a class, constructor part first,
 * within one editor transaction. Each part takes one of two paths: AddStructor builds and places a
 * new method with its implementation, or InsertCode puts the lines into the body of an existing
 * one. Both paths use lines that CodeLines has trimmed. A newly made constructor or destructor is
 * stored back into the data object, where the caller can find it.
 */
#include "editing/pascal/operations/members/PascalCreationalCode.h"

#include <algorithm>

#include "codemodel/lex/ParamLists.h"
#include "codemodel/model/items/ClassItems.h"
#include "codemodel/model/items/CodeItem.h"
#include "codemodel/model/items/MemberItems.h"
#include "editing/core/TextRangeEdits.h"
#include "editing/pascal/editor/PendingChild.h"
#include "editing/pascal/editor/RavonEditor.h"
#include "editing/pascal/operations/members/PascalMemberAdding.h"
#include "editing/pascal/operations/members/PascalMemberPlacement.h"
#include "foundation/core/QoStrUtils.h"
#include "platform/rtl/system/SysUtils.h"

namespace qor {

TPascalCreationalData::TPascalCreationalData() = default;
TPascalCreationalData::~TPascalCreationalData() = default;

namespace {

// The code's lines without the blank ones at its ends.
void CodeLines(const String& code, TStringList& lines) {
  // Text of blank lines only ends as an empty list, which ApplyCreationalCode takes as nothing to
  // insert. Blank lines between statements stay.
  lines.SetText(code);
  while (lines.Count() > 0 && IsBlankText(lines.Get(0))) lines.Delete(0);
  while (lines.Count() > 0 && IsBlankText(lines.Get(lines.Count() - 1))) lines.Delete(lines.Count() - 1);
}

// The lines indented one block deeper than the implementation, before line.
void InsertCode(TRavonEditor& editor, const TProcItem& impl, const TStringList& code, int line) {
  // The indent is put in front of what a line already has, so nested code keeps its shape: with
  // the header at column 0 and a block indention of 2, "  X;" becomes "    X;". A negative option
  // counts as 0.
  const String indent =
      StringOfChar(u' ', GetLineIndent(editor, impl.LineNr()) + std::max(editor.Options().BlockIndention(), 0));
  // The buffer belongs to the editor, so lines left from an earlier insertion would otherwise be
  // written again.
  editor.Buffer().Clear();
  for (int i = 0; i < code.Count(); ++i) editor.Buffer().Add(indent + code.Get(i));
  editor.InsertBuffer(nullptr, line, true);
  editor.EditResult().AddSelectedLine(line);
}

// Writes a new constructor or destructor and its implementation.
TMethodItem* AddStructor(TRavonEditor& editor, TClassItem& classItem, std::unique_ptr<TMethodItem> method,
                         const String& body) {
  TPascalMemberPlacement placement(editor);
  placement.EnsureClassBody(classItem);
  TPendingChild<TMethodItem> pending(classItem, std::move(method));
  TMethodItem& structor = *pending;
  // Settled before the insert line is looked up, because that line depends on the visibility.
  structor.SetVisibility(TPascalMemberPlacement::AdjustedVisibility(classItem, structor.Visibility()));
  const int line =
      placement.MethodInsertLine(classItem, structor.Visibility(), structor.MethodKind(), String(structor.Name()));
  const int declLine = placement.InsertMember(classItem, structor, line, nullptr);
  pending.Keep();  // the class keeps it: it is in the text now
  editor.EditResult().AddSelectedLine(declLine);
  if (structor.NeedsImplementation()) placement.AddImplementation(classItem, structor, true, -1, body);
  return &structor;
}

// A line break is added only when text already holds something, so an empty first part gives no
// blank line on top: with no code, the new destructor's body is just "inherited Destroy;".
String Joined(const String& first, const TStringList& rest, const String& last) {
  String text = first;
  for (int i = 0; i < rest.Count(); ++i) text += (text.empty() ? u"" : u"\r\n") + rest.Get(i);
  if (!last.empty()) text += (text.empty() ? u"" : u"\r\n") + last;
  return text;
}

}  // namespace

void ApplyCreationalCode(TRavonEditor& editor, TCreationalWizardData* data) {
  // A null data pointer also ends here, since the cast of null gives null; no transaction has been
  // opened yet.
  auto* creational = dynamic_cast<TPascalCreationalData*>(data);
  if (creational == nullptr || creational->ClassItem == nullptr) return;
  TEditTransaction transaction(editor);
  TClassItem& classItem = *creational->ClassItem;
  TPascalMemberAdder adder(editor);
  TStringList construction;
  CodeLines(creational->ConstructionCode, construction);
  if (creational->NewConstructor) {
    auto constructor = std::make_unique<TMethodItem>();
    if (creational->ConstructorTemplate != nullptr) {
      constructor->AssignDeclaration(*creational->ConstructorTemplate);
      constructor->SetName(String(creational->ConstructorTemplate->Name()));
    }
    // Reached without a template or with an unnamed one.
    if (constructor->Name().empty()) constructor->SetName(u"Create");
    if (creational->ConstructorTemplate == nullptr) constructor->SetVisibility(scPublic);
    constructor->SetMethodKind(mkConstructor);
    if (constructor->GetBindingKind() != bkStatic) constructor->SetBindingKind(bkOverride);
    String arguments;
    const std::unique_ptr<TParamList> params =
        ParseParamList(constructor->Parameters(), TSourceLanguageKind::lanPascal);
    // Without parameters the parentheses are left out too, giving "inherited Create;".
    if (params->Count() > 0) arguments = u"(" + params->GetNamesText() + u")";
    const String inherited = Format(u"inherited %s%s;", {constructor->Name(), arguments});
    // The inherited call had to be formatted before this move, which leaves the local pointer
    // null.
    creational->Constructor =
        AddStructor(editor, classItem, std::move(constructor), Joined(inherited, construction, {}));
  } else if (TMethodItem* constructor = creational->Constructor; constructor != nullptr && construction.Count() > 0) {
    if (TProcItem* impl = constructor->ImplRef(); impl != nullptr && impl->LineNr() >= 0) {
      adder.SplitOneLineBody(*impl);
      InsertCode(editor, *impl, construction, impl->GetLastLine());
    }
  }
  TStringList destruction;
  CodeLines(creational->DestructionCode, destruction);
  if (creational->NewDestructor) {
    auto destructor = std::make_unique<TMethodItem>();
    destructor->SetName(u"Destroy");
    destructor->SetVisibility(scPublic);
    destructor->SetMethodKind(mkDestructor);
    // Destroy is virtual in TObject; without override, Free would not reach this destructor.
    destructor->SetBindingKind(bkOverride);
    creational->Destructor =
        AddStructor(editor, classItem, std::move(destructor), Joined({}, destruction, u"inherited Destroy;"));
  } else if (TMethodItem* destructor = creational->Destructor; destructor != nullptr && destruction.Count() > 0) {
    if (TProcItem* impl = destructor->ImplRef(); impl != nullptr && impl->LineNr() >= 0) {
      adder.SplitOneLineBody(*impl);
      // Directly below begin, so the code runs ahead of the existing statements, including an
      // inherited call that frees what it may still use.
      InsertCode(editor, *impl, destruction, impl->BeginLine() + 1);
    }
  }
}

}  // namespace qor
