/*
 * Adds fields, methods and method resolution clauses to Pascal classes and puts code into methods
 * that already exist. The dialog-driven operations share one course: open a transaction, check the
 * class, attach a pending child, fill in defaults, run the dialog, then ask the placement object
 * for a line and write the declaration. A method's body follows its declaration. Defaults come
 * from the preferences and from the statement at the caret. The designer's event handler takes the
 * same path without a dialog, with its signature and sorting given by the caller.
 */
#include "editing/pascal/operations/members/PascalMemberAdding.h"

#include <algorithm>
#include <memory>
#include <stdexcept>

#include "codemodel/base/DataTypes.h"
#include "codemodel/language/IdentValidators.h"
#include "codemodel/language/LanguageInterfaces.h"
#include "codemodel/language/Preferences.h"
#include "codemodel/language/SourceLanguage.h"
#include "codemodel/lex/Tokenizers.h"
#include "codemodel/model/items/ClassItems.h"
#include "codemodel/model/items/CodeItem.h"
#include "codemodel/model/items/MemberItems.h"
#include "codemodel/model/items/ModuleItem.h"
#include "editing/core/CaretTargets.h"
#include "editing/core/EntityChecks.h"
#include "editing/core/ModuleEditorHooks.h"
#include "editing/core/TextRangeEdits.h"
#include "editing/dialogs/EntityDialogs.h"
#include "editing/entities/NewEntityProlog.h"
#include "editing/pascal/editor/PascalParamDetection.h"
#include "editing/pascal/editor/PendingChild.h"
#include "editing/pascal/editor/RavonEditor.h"
#include "editing/pascal/operations/members/PascalMethodBodies.h"
#include "editing/pascal/operations/members/PascalProperties.h"
#include "editing/records/EditInfoItems.h"
#include "editing/text/templates/CodeTemplates.h"
#include "foundation/core/QoExceptions.h"
#include "foundation/core/QoStrUtils.h"
#include "foundation/core/UserQuestions.h"
#include "platform/rtl/system/SysUtils.h"
#include "platform/rtl/text/Unicode.h"

namespace qor {

namespace {

// The text with the line breaks at its ends taken away.
String TrimLineBreaks(const String& text) {
  size_t first = 0;
  size_t last = text.size();
  while (first < last && (text[first] == u'\r' || text[first] == u'\n')) ++first;
  while (last > first && (text[last - 1] == u'\r' || text[last - 1] == u'\n')) --last;
  // Line breaks inside the text stay, and a text made only of line breaks gives an empty string,
  // because first stops at last.
  return text.substr(first, last - first);
}

// The analysis hooks never stop an operation: a failure keeps the defaults.
template <class F>
bool SafeAnalysis(F f) {
  try {
    return f();
  } catch (const std::logic_error&) {
    // This handler has to stand before the one for std::exception, which is a base of
    // std::logic_error and would otherwise take it.
    throw;  // a programming error is never taken for "found nothing"
  } catch (const std::exception&) {
    // A failure gives the same answer as finding nothing, so callers need only one path for both.
    return false;
  }
}

}  // namespace

TPascalMemberAdder::TPascalMemberAdder(TRavonEditor& editor) : editor_(editor), placement_(editor) {}

// ---- dispatch -------------------------------------------------------------------------

void TPascalMemberAdder::AddMemberToClass(TCodeItem* classItem, TCodeItemKind kind, const String& name) {
  auto* target = dynamic_cast<TClassItem*>(classItem);
  // The first switch settles the kind and the target, which lets the second one dereference target
  // without a test. Only ckResClause is left for the second default. An unsupported kind is
  // reported as such even when the item is not a class.
  switch (kind) {
    case ckField:
    case ckMethod:
    case ckProperty:
    case ckEvent:
    case ckResClause:
      if (target == nullptr) RaiseNotAllowedOnClassifier();
      break;
    default: editor_.RaiseNotImplemented({});
  }
  switch (kind) {
    case ckField: AddField(*target, name); break;
    case ckMethod: AddMethod(*target, name, nullptr); break;
    case ckProperty: qor::AddProperty(editor_, *target, name); break;
    case ckEvent: qor::AddEvent(editor_, *target, name, nullptr); break;
    default: AddResClause(*target); break;
  }
}

void MarkSameNameOverloads(TRavonEditor& editor, TClassItem& classItem, StringView name, const TCodeItem* except) {
  for (int i = 0; i < classItem.GetChildCount(); ++i) {
    auto* other = dynamic_cast<TMethodItem*>(classItem.GetChild(i));
    // Methods that already carry the directive are left alone, so their declarations are not
    // rewritten for nothing.
    if (other == nullptr || other == except || other->Kind() != ckMethod || !other->SameName(name) ||
        other->IsOverload())
      continue;
    other->SetOverload(true);
    // A method without a line has no declaration in the text, so for it only the flag changes.
    if (other->LineNr() >= 0) editor.UpdateDeclaration(*other);
  }
}

// Relies on being called straight after AddImplementation, while the last implementation known to
// the placement is still the new one. Without an implementation in the text no bookmark is set.
void TPascalMemberAdder::BookmarkNewBody() {
  const TMethodImplItem* last = placement_.LastImplementation();
  if (last == nullptr || last->LineNr() < 0) return;
  editor_.BookmarkMethodBody(last->GetHeaderLastLine());
}

// ---- reading the caret statement ------------------------------------------------------

bool DetectMethodFromCall(TRavonEditor& editor, TMethodItem& method) {
  int line = 0;
  int column = 0;
  TProcItem* proc = nullptr;
  if (!editor.GetProcAtCursor(line, column, proc) || proc == nullptr) return false;
  const TStrings* lines = editor.TextLines();
  if (lines == nullptr || line < 0 || line >= lines->Count()) return false;
  // The call's name is the identifier at the caret, or just before it.
  const String text = lines->Strings(line);
  // The column is clamped to the text, since the caret can stand beyond the end of the line. In "
  // DoIt(5)" with column 4 the first loop walks back to 2 and the second on to 6, which gives
  // "DoIt".
  size_t start = std::min(static_cast<size_t>(std::max(column, 0)), text.size());
  while (start > 0 && IsIdentChar(text[start - 1])) --start;
  size_t end = start;
  while (end < text.size() && IsIdentChar(text[end])) ++end;
  // No identifier at the caret, or a run that begins with a digit such as 42, is not a call's
  // name.
  if (end == start || (text[start] >= u'0' && text[start] <= u'9')) return false;

  TPascalValueParamParser parser;
  // Parsing starts at the name itself, not at the caret, so the arguments are found wherever in
  // the name the caret stands.
  parser.Parse(*lines, line, static_cast<int>(start));
  TCodeItem* scope = nullptr;
  TCodeItem* item = nullptr;
  ItemAtCursor(editor, scope, item);
  TPascalParamDetector detector(editor, proc, scope);
  detector.SetArguments(parser.Arguments());
  method.SetName(text.substr(start, end - start));
  method.SetParameters(detector.Params().GetText());

  TPascalAssignmentAnalyzer analyzer(*lines);
  analyzer.Analyze(line);
  // The name must lie within the assigned expression. For "X := DoIt(5)" the method becomes a
  // function with the type of X, while a plain "DoIt(5);" leaves the method kind as it was.
  if (analyzer.HasAssignment() && analyzer.IsInExpression(line, static_cast<int>(start))) {
    method.SetMethodKind(mkFunction);
    method.SetDataName(detector.ParamDeclaration(Trim(analyzer.AssignedText())));
  }
  return true;
}

bool AnalyzeFieldAssignment(TRavonEditor& editor, TProcItem& proc, TFieldAnalysis& analysis) {
  const TStrings* lines = editor.TextLines();
  int line = 0;
  int column = 0;
  if (lines == nullptr || editor.EditorInterface() == nullptr || !editor.EditorInterface()->GetCursorPos(line, column))
    return false;
  TPascalAssignmentAnalyzer analyzer(*lines);
  analyzer.Analyze(line);
  // Without an assignment the analysis record is left as the caller filled it.
  if (!analyzer.HasAssignment()) return false;
  TCodeItem* scope = nullptr;
  TCodeItem* item = nullptr;
  ItemAtCursor(editor, scope, item);
  TPascalParamDetector detector(editor, &proc, scope);
  const String target = Trim(analyzer.AssignedText());
  // Name and type are found independently, and either may stay empty although the answer is true.
  // A target the routine already knows gives no name, and an incomplete expression gives no type,
  // so the caller has to test both.
  if (analysis.wantName && !detector.IsKnown(target)) analysis.name = target;
  if (analyzer.HasCompleteExpression()) analysis.typeName = detector.ParamDeclaration(Trim(analyzer.ExpressionText()));
  return true;
}

// ---- adding ---------------------------------------------------------------------------

void TPascalMemberAdder::AddField(TClassItem& classItem, const String& name) {
  TEditTransaction transaction(editor_);
  placement_.CheckPlaced(classItem);
  TPendingChild<TFieldEditInfo> info(classItem, std::make_unique<TFieldEditInfo>(editor_.Designer()));
  // Integer stands until the assignment at the caret or the dialog gives another type.
  info->SetDataName(PascalDataTypeName(TDataType::dtInteger));
  String fieldName = name;
  int line = 0;
  int column = 0;
  TProcItem* proc = nullptr;
  if (editor_.EditorInterface() != nullptr && editor_.EditorInterface()->GetCursorPos(line, column)) {
    TRect selection;
    TFieldAnalysis analysis;
    // A name from the assignment is wanted only when the caller gave none and nothing is selected.
    // A selection takes precedence, and MakeMemberName picks it up later.
    analysis.wantName = name.empty() && !editor_.EditorInterface()->GetSelection(selection);
    const bool found = SafeAnalysis([&] {
      if (!editor_.GetProcAtCursor(line, column, proc) || proc == nullptr) return false;
      // A registered hook replaces the built-in analysis entirely; the two are not combined.
      const auto& analyze = RavonEditorHooks().AnalyzeFieldAssignment;
      return analyze ? analyze(editor_, *proc, analysis) : AnalyzeFieldAssignment(editor_, *proc, analysis);
    });
    if (found) {
      // The target is taken only if MakeMemberName returns it unchanged. A name that is taken,
      // invalid or equal to the class's own is dropped here, not used in an altered form.
      if (analysis.wantName && !analysis.name.empty() && classItem.FindChild(analysis.name) == nullptr &&
          MakeMemberName(analysis.name, classItem, String()) == analysis.name)
        fieldName = analysis.name;
      if (!analysis.typeName.empty()) info->SetDataName(analysis.typeName);
    }
  }
  TPreferences& preferences = LanguagePreferences(TSourceLanguageKind::lanPascal);
  info->SetName(MakeMemberName(fieldName, classItem, preferences.StateFieldPrefix() + kDefaultFieldName));
  info->SetVisibility(placement_.AdjustedVisibility(classItem, preferences.StateFieldVisibility()));
  // Helpers cannot hold instance data in Pascal, so a field proposed for one starts as static.
  if (classItem.Kind() == ckHelper || classItem.Kind() == ckRecordHelper) info->SetFieldKind(fkStatic);
  if (!info->Edit()) return;
  info->SetVisibility(placement_.AdjustedVisibility(classItem, info->Visibility()));
  // Comes before the insert line is asked for, since giving the class a body can change the lines
  // that follow.
  placement_.EnsureClassBody(classItem);
  const int at = placement_.FieldInsertLine(classItem, info->FieldKind(), String(info->Name()), info->Visibility());
  const int declLine = placement_.InsertMember(classItem, *info, at, nullptr);
  info.Keep();  // the class keeps it: it is in the text now
  editor_.EditResult().AddSelectedLine(declLine);
}

// Proposes a method, lets the user edit it, then writes the declaration and, where one is needed,
// the implementation. The proposal comes from the call at the caret, or from the delegate when no
// name is given. Cancel returns before anything is inserted.
void TPascalMemberAdder::AddMethod(TClassItem& classItem, const String& name, TDelegateItem* delegate) {
  TEditTransaction transaction(editor_);
  placement_.CheckPlaced(classItem);
  const bool sorted = editor_.Options().InsertMembersSorted();
  TPendingChild<TMethodInfoItem> pending(classItem, std::make_unique<TMethodInfoItem>(!sorted, mimNew));
  TMethodInfoItem* info = pending.Get();
  // Sorted insertion and placement at the end exclude each other here: the sorting option gives 0,
  // otherwise 1.
  info->ImplPlacement = sorted ? 0 : 1;
  info->ImplAtCaret = placement_.ImplementationAtCaret(classItem);
  TPreferences& preferences = LanguagePreferences(TSourceLanguageKind::lanPascal);
  String methodName = name;
  // The delegate is read only when name is empty. In the other case the caret supplies the
  // visibility and the call's signature.
  if (!name.empty() || delegate == nullptr) {
    info->SetVisibility(placement_.AdjustedVisibility(
        classItem, placement_.VisibilityAtCaret(classItem, editor_.Options().AddMethodVisibility())));
    const auto& detect = RavonEditorHooks().DetectMethodFromCall;
    const bool detected =
        SafeAnalysis([&] { return detect ? detect(editor_, *info) : DetectMethodFromCall(editor_, *info); });
    // A name from the caller wins over the detected one, though the parameters found at the call
    // are kept.
    if (detected && methodName.empty()) methodName = info->Name();
  } else {
    methodName = delegate->Name();
    // TNotifyEvent loses its last five characters and becomes "TNotify", then its leading T, which
    // leaves "Notify". A type named just "Event" leaves an empty name, for which MakeMemberName
    // has its own fallbacks.
    if (EndsText(u"Event", methodName)) methodName.resize(methodName.size() - 5);
    if (!methodName.empty() && (methodName[0] == u'T' || methodName[0] == u't')) methodName.erase(0, 1);
    info->SetParameters(delegate->Parameters());
    info->SetMethodKind(delegate->MethodKind());
    info->SetDataName(delegate->DataNameField());
    info->SetCallConvention(delegate->CallConvention());
    info->SetVisibility(placement_.AdjustedVisibility(classItem, preferences.EventhandlerVisibility()));
  }
  info->SetName(String());  // not a name the new one must differ from
  info->SetName(MakeMemberName(methodName, classItem, kDefaultMethodName));
  // Placed after the delegate's values are copied, so for an interface the preference overrides
  // the delegate's calling convention.
  if (classItem.IsInterface()) info->SetCallConvention(preferences.IntfCallConvention());
  info->BodySnippet = kDefaultMethodBodySnippet;
  info->AddToDo = editor_.Options().AddToDoItem();
  // What the dialog's documentation page receives, above the declaration.
  TNewEntityPrologEditor prolog(*info, TStringList());
  if (!info->Edit()) return;
  info->SetVisibility(placement_.AdjustedVisibility(classItem, info->Visibility()));
  // Remembered as the proposal for the next new method, but only for real classes, so a choice
  // made in a record or interface does not carry over.
  if (classItem.ClassKind() == clClass) editor_.Options().SetAddMethodVisibility(info->Visibility());
  placement_.EnsureClassBody(classItem);
  const int at = placement_.MethodInsertLine(classItem, info->Visibility(), info->MethodKind(), String(info->Name()));
  prolog.UpdateLines(placement_.MemberIndent(classItem));
  const int declLine = placement_.InsertMember(classItem, *pending, at, &prolog.Lines());
  pending.Keep();  // the class keeps it: it is in the text now
  editor_.EditResult().SetFocusLine(classItem.LineNr());
  editor_.EditResult().AddSelectedLine(declLine);
  if (info->NeedsImplementation()) {
    // Runs after the declaration is in the text and the class owns the method, so the body is made
    // for a method already in place.
    placement_.AddImplementation(classItem, *info, false, -1, NewMethodBody(editor_, *info));
    BookmarkNewBody();
  }
  // The new method is a child of the class by now and has the same name, so it is passed as the
  // exception.
  if (info->MarkOverloads) MarkSameNameOverloads(editor_, classItem, info->Name(), info);
}

// Adds a resolution clause and then, if the method it names is missing, offers to create that too.
// The two have separate dialogs. Declining the question or cancelling the second dialog keeps the
// clause already written.
void TPascalMemberAdder::AddResClause(TClassItem& classItem) {
  TEditTransaction transaction(editor_);
  placement_.CheckPlaced(classItem);
  TPendingChild<TResClauseItem> pending(classItem, std::make_unique<TResClauseItem>());
  TResClauseItem* info = pending.Get();
  info->SetVisibility(scDefault);
  TStringList interfaces;
  classItem.GetInterfaceList(interfaces);
  String clauseName;
  TMethodKind kind = mkProcedure;
  if (interfaces.Count() == 0) {
    clauseName = kDefaultResClauseName;
    kind = mkFunction;
  } else {
    // Only the first interface in the class's list is used for the proposal.
    const String interfaceName = Trim(interfaces.Get(0));
    if (TCodeItem* intf = info->FindInterface(interfaceName)) {
      // The loop stops at the first interface method without a clause. If IFoo declares Open and
      // Close and the class already has "IFoo.Open", the proposal is "IFoo.Close" with the kind of
      // Close.
      for (int i = 0; i < intf->GetChildCount() && clauseName.empty(); ++i) {
        auto* method = dynamic_cast<TMethodItem*>(intf->GetChild(i));
        if (method == nullptr || method->Kind() != ckMethod) continue;
        const String combined = interfaceName + u"." + String(method->Name());
        if (classItem.FindChild(combined) != nullptr) continue;
        clauseName = combined;
        kind = method->MethodKind();
      }
    }
    if (clauseName.empty()) clauseName = classItem.MakeUniqueName(interfaceName + kResClauseNotFoundSuffix);
  }
  info->SetName(clauseName);
  info->SetMethodKind(kind);
  // Must follow SetName, so that the implementing method is first proposed under the method name
  // held by the clause.
  info->SetImplMethod(info->GetMethodName());
  if (!info->Edit()) return;
  placement_.EnsureClassBody(classItem);
  const int at = placement_.ResClauseInsertLine(classItem, info->Visibility());
  const int declLine = placement_.InsertMember(classItem, *pending, at, nullptr);
  pending.Keep();  // the class keeps it: it is in the text now
  editor_.EditResult().AddSelectedLine(declLine);

  const String implementing = info->ImplMethod();
  // Only a method counts as the implementing member; a field or property with that name does not
  // end the operation here.
  if (implementing.empty() || classItem.FindChild(implementing, TCodeItems{ckMethod}) != nullptr) return;
  if (AskUser(Format(kImplementingMethodNotFound, {implementing}), TMsgDlgType::mtConfirmation, mbYesNo) != mrYes)
    return;
  // Unique before the new method is among the children.
  const String methodName = classItem.MakeUniqueName(implementing);
  TPendingChild<TMethodInfoItem> pendingMethod(classItem, std::make_unique<TMethodInfoItem>(true, mimNew));
  TMethodInfoItem* method = pendingMethod.Get();
  method->ImplPlacement = 1;
  // Integer is a fallback result type. The interface's own declaration, when found, is copied over
  // it.
  if (info->MethodKind() == mkFunction) method->SetDataName(PascalDataTypeName(TDataType::dtInteger));
  if (TCodeItem* declared = info->FindInterfaceMethod(info->GetInterfaceName(), info->GetMethodName()))
    method->AssignDeclaration(*declared);
  method->SetVisibility(placement_.AdjustedVisibility(classItem, scPublic));
  // Name and kind are set after AssignDeclaration so that the clause decides them, whatever the
  // copied declaration brought along.
  method->SetName(methodName);
  method->SetMethodKind(info->MethodKind());
  method->AddToDo = editor_.Options().AddToDoItem();
  method->BodySnippet = kDefaultMethodBodySnippet;
  if (!method->Edit()) return;
  placement_.EnsureClassBody(classItem);
  const int methodAt =
      placement_.MethodInsertLine(classItem, method->Visibility(), method->MethodKind(), String(method->Name()));
  const int methodLine = placement_.InsertMember(classItem, *pendingMethod, methodAt, nullptr);
  pendingMethod.Keep();  // the class keeps it: it is in the text now
  if (method->MarkOverloads) MarkSameNameOverloads(editor_, classItem, method->Name(), method);
  editor_.EditResult().AddSelectedLine(methodLine);
  if (!method->IsAbstractMethod() && method->NeedsImplementation())
    placement_.AddImplementation(classItem, *method, false, -1, NewMethodBody(editor_, *method));
}

// ---- the designer's event handler --------------------------------------------------------

void TPascalMemberAdder::AddMethodFromData(const TAddMethodData& data) {
  // Flushed before the module is fetched, because the steps below depend on its items and their
  // line numbers.
  if (editor_.Synchronizer() != nullptr) editor_.Synchronizer()->Flush();
  TModuleItem* module = editor_.GetModuleItem();
  if (module == nullptr || editor_.Designer() == nullptr) return;
  String rootName;
  editor_.Designer()->GetRootClassName(rootName);
  auto* classItem = dynamic_cast<TClassItem*>(module->FindChild(rootName, TCodeItems{ckClass}));
  // A missing class or a member that already has this name ends the call quietly, before a
  // transaction is opened.
  if (classItem == nullptr || classItem->FindChild(data.MethodName) != nullptr) return;
  if (data.MethodKind != mkProcedure && data.MethodKind != mkFunction) return;
  TEditTransaction transaction(editor_);
  placement_.CheckPlaced(*classItem);
  TPendingChild<TMethodItem> pending(*classItem, std::make_unique<TMethodItem>());
  TMethodItem* method = pending.Get();
  method->SetVisibility(scDefault);
  method->SetName(data.MethodName);
  method->SetMethodKind(data.MethodKind);
  // Types known to the language get their standard Pascal name. User types and void keep the
  // spelling that came with the data.
  const auto spelled = [](const String& typeName) {
    const TDataType type = PascalDataTypeOf(typeName);
    return type == TDataType::dtUser || type == TDataType::dtVoid ? typeName : PascalDataTypeName(type);
  };
  if (data.MethodKind == mkFunction) method->SetDataName(spelled(data.ResultType));
  String params;
  // Only one of var, const and out is written, in that order of precedence, while "array of" is
  // added independently. A parameter A of user type TFoo and a var parameter B of user type TBar
  // give "A: TFoo; var B: TBar".
  for (const TAddMethodParam& param : data.Params) {
    if (!params.empty()) params += u"; ";
    if ((param.Flags & TAddMethodParam::kVar) != 0)
      params += u"var ";
    else if ((param.Flags & TAddMethodParam::kConst) != 0)
      params += u"const ";
    else if ((param.Flags & TAddMethodParam::kOut) != 0)
      params += u"out ";
    params += param.Name + u": ";
    if ((param.Flags & TAddMethodParam::kArrayOf) != 0) params += u"array of ";
    params += spelled(param.TypeName);
  }
  method->SetParameters(params);
  placement_.EnsureClassBody(*classItem);
  TModuleEditorOptions& options = editor_.Options();
  const bool sorted = options.InsertMembersSorted();
  const TMethodKind kind = method->MethodKind();
  // The sorting option belongs to the editor and the method stays in the class, so both have to be
  // put back even if a step below throws. The guard is declared after pending and is therefore
  // destroyed first, while the method still exists.
  struct TRestore {
    TModuleEditorOptions& options;
    bool sorted;
    TMethodItem& method;
    TMethodKind kind;
    ~TRestore() {
      options.SetInsertMembersSorted(sorted);
      method.SetMethodKind(kind);
    }
  } restore{options, sorted, *method, kind};
  options.SetInsertMembersSorted(data.SortDeclaration);
  // The line is chosen by SortKind, which may differ from the method's real kind. The declaration
  // itself is still written with the real one.
  const int at = placement_.MethodInsertLine(*classItem, scDefault, data.SortKind, data.MethodName);
  placement_.InsertMember(*classItem, *pending, at, nullptr);
  pending.Keep();  // the class keeps it: it is in the text now
  options.SetInsertMembersSorted(data.SortImplementation);
  // The kind is exchanged only while the implementation's line is looked up. It must be back
  // before AddImplementation, or the header would be written with the sorting kind.
  method->SetMethodKind(data.SortKind);
  const int implLine = placement_.ImplementationInsertLine(*classItem, *method);
  method->SetMethodKind(kind);
  options.SetInsertMembersSorted(sorted);
  String body;
  if (data.AddToDo) ExpandToDoText(editor_, Format(u"%s.%s", {classItem->Name(), data.MethodName}), body);
  // Stands ahead of any to-do text. Without such text the body is "inherited;" plus a line break,
  // which the trimming below removes.
  if (data.CallInherited) body = u"inherited;\r\n" + body;
  body = TrimLineBreaks(Trim(body));
  placement_.AddImplementation(*classItem, *method, true, implLine, body);
}

// ---- bodies into existing methods --------------------------------------------------------

bool TPascalMemberAdder::SplitOneLineBody(TProcItem& impl) {
  const int last = impl.GetLastLine();
  // Positions are 1-based, so 0 or less means there is no usable position. A body whose end is not
  // on the implementation's last line is left alone.
  if (impl.BodyEndLine() != last || impl.BodyEndPos() <= 0) return false;
  const String text = editor_.GetLine(last);
  const size_t endAt = static_cast<size_t>(impl.BodyEndPos() - 1);
  // Checks that the text really has "end" at the recorded position. An "end;" that already stands
  // alone needs no split, and the answer is false.
  if (endAt >= text.size() || !StartsText(u"end", text.substr(endAt)) || Trim(text.substr(0, endAt)).empty())
    return false;
  const String indent = StringOfChar(u' ', GetLineIndent(editor_, impl.LineNr()));
  const String step = StringOfChar(u' ', editor_.Options().BlockIndention());
  TStringList& buffer = editor_.Buffer();
  buffer.Clear();
  // Tells whether "begin" shares the line with "end". If it stands on an earlier line, only the
  // part from "end" on moves to a new line.
  const bool beginHere = impl.BeginLine() == last && impl.BeginPos() > 0 &&
                         static_cast<size_t>(impl.BeginPos() - 1) < endAt &&
                         StartsText(u"begin", text.substr(static_cast<size_t>(impl.BeginPos() - 1)));
  int beginLine = impl.BeginLine();
  if (beginHere) {
    const size_t beginAt = static_cast<size_t>(impl.BeginPos() - 1);
    const String head = TrimRight(text.substr(0, beginAt));
    // The 5 is the length of "begin". With an indent of 0 and a step of 2, "procedure TFoo.Bar;
    // begin X; end;" becomes four lines: the header, "begin", "  X;" and "end;".
    const String code = Trim(text.substr(beginAt + 5, endAt - beginAt - 5));
    if (!head.empty()) buffer.Add(head);
    // With a header in front, "begin" moves to last + 1; without one it stays on line last.
    beginLine = last + buffer.Count();
    buffer.Add(indent + u"begin");
    if (!code.empty()) buffer.Add(indent + step + code);
  } else {
    buffer.Add(TrimRight(text.substr(0, endAt)));
  }
  buffer.Add(indent + text.substr(endAt));
  const int added = buffer.Count();
  editor_.ReplaceLines(&impl, last, false, 1);
  if (beginHere) {
    impl.SetBeginLine(beginLine);
    impl.SetBeginPos(static_cast<int>(indent.size()) + 1);
  }
  if (impl.HeaderEndLine() == last && beginHere && beginLine > last) impl.SetHeaderEndLine(last);
  impl.SetEndLine(last + added - 1);
  impl.SetBodyEndLine(last + added - 1);
  impl.SetBodyEndPos(static_cast<int>(indent.size()) + 1);
  return true;
}

void TPascalMemberAdder::AddMethodImplementations(const TEntityList& list, const String& bodyCode) {
  TEditTransaction transaction(editor_);
  TEntityList sorted = list;
  // Null entries sort to the front as -1. The cast in the loop turns them into null methods, which
  // are skipped.
  std::stable_sort(sorted.begin(), sorted.end(), [](const TCodeItem* a, const TCodeItem* b) {
    return (a != nullptr ? a->LineNr() : -1) < (b != nullptr ? b->LineNr() : -1);
  });
  // Goes from the lowest declaration in the text upwards, so that lines added below do not move
  // the declarations still waiting.
  for (auto it = sorted.rbegin(); it != sorted.rend(); ++it) {
    auto* method = dynamic_cast<TMethodItem*>(*it);
    if (method == nullptr || method->Kind() != ckMethod || !method->NeedsImplementation()) continue;
    auto* classItem = dynamic_cast<TClassItem*>(method->Parent());
    if (classItem == nullptr) continue;
    const String body = SnippetMethodBody(editor_, *method, bodyCode, false, false);
    TProcItem* impl = method->ImplRef();
    if (impl != nullptr && impl->LineNr() >= 0) {
      // A blank body changes nothing in an implementation that exists. A method without one still
      // gets a new implementation below.
      if (IsBlankText(body)) continue;
      // Has to run before the last line is read, because a split moves the final "end" down.
      SplitOneLineBody(*impl);
      const String indent =
          StringOfChar(u' ', GetLineIndent(editor_, impl->LineNr()) + editor_.Options().BlockIndention());
      TStringList bodyLines;
      bodyLines.SetText(body);
      editor_.Buffer().Clear();
      // Each line gets the same extra indent, which keeps the body's inner indentation.
      for (int i = 0; i < bodyLines.Count(); ++i) editor_.Buffer().Add(indent + bodyLines.Get(i));
      const int at = impl->GetLastLine();
      editor_.InsertBuffer(nullptr, at, true);
      editor_.EditResult().AddSelectedLine(at);
    } else {
      placement_.AddImplementation(*classItem, *method, false, -1, body);
    }
  }
}

// Tries the given name, then the selection or word at the caret, then defaultName, and makes the
// outcome unique in the class. The caret is consulted only if the given name is blank.
String TPascalMemberAdder::MakeMemberName(const String& name, TClassItem& classItem, const String& defaultName) {
  String result = Trim(name);
  if (result.empty() && editor_.EditorInterface() != nullptr) {
    editor_.EditorInterface()->GetSelectedTextOrWord(result);
    result = Trim(result);
  }
  const std::shared_ptr<TIdentifierValidator> validator = classItem.GetIdentifierValidator();
  // Without a validator any text that is not empty is accepted. The rules for ckField are applied
  // whatever kind of member the name is for.
  const bool valid = !result.empty() && (validator == nullptr || validator->IsValidName(ckField, result));
  // A member named like its class is refused as well. The default is not validated, so callers
  // have to pass a usable one.
  if (!valid || classItem.SameName(result)) result = defaultName;
  return classItem.MakeUniqueName(result);
}

}  // namespace qor
