// Adding members to C# classifiers: fields, methods, properties, events
// with their dispatch methods, indexers, factory methods, method bodies and
// creational code.
#include <algorithm>
#include <memory>

#include "codemodel/base/DataTypes.h"
#include "codemodel/language/LanguageInterfaces.h"
#include "codemodel/language/Preferences.h"
#include "codemodel/lex/ParamLists.h"
#include "codemodel/model/ClassItems.h"
#include "codemodel/model/CodeItem.h"
#include "codemodel/model/MemberItems.h"
#include "editing/core/ModuleEditorHooks.h"
#include "editing/csharp/CSharpModuleEditor.h"
#include "editing/entities/EntityDialogs.h"
#include "editing/text/CodeTemplates.h"
#include "foundation/QoExceptions.h"
#include "foundation/QoStrUtils.h"
#include "platform/rtl/SysUtils.h"

namespace qor {

namespace {

TPreferences& CSPreferences() { return LanguagePreferences(TSourceLanguageKind::lanCSharp); }

// A class without a classifier counts as having bodies, the opposite of AllowsMemberKind, which
// refuses a member kind when there is no classifier to ask.
bool ClassHasBodies(const TClassItem& classItem) {
  const std::shared_ptr<TClassifierKind> classifier = classItem.GetClassifier();
  return classifier == nullptr || classifier->HasMemberBodies();
}

bool AllowsMemberKind(const TClassItem& classItem, TCodeItemKind kind) {
  const std::shared_ptr<TClassifierKind> classifier = classItem.GetClassifier();
  return classifier != nullptr && classifier->GetMemberKinds().Contains(kind);
}

bool IsInterfaceClass(const TClassItem& classItem) {
  return classItem.ClassKind() == clInterface || classItem.ClassKind() == clDispInterface;
}

// Null stands for "no lines", so callers can pass a null prolog and still use the count in their
// line arithmetic.
int CountOf(const TStrings* lines) { return lines != nullptr ? lines->Count() : 0; }

void AddLines(TStrings& to, const TStrings* from) {
  for (int i = 0; i < CountOf(from); ++i) to.Add(from->Get(i));
}

// The delegate's name without a trailing "Event" and a leading "T" before
// an upper-case letter.
String HandlerBaseName(const String& delegateName) {
  String name = delegateName;
  // The suffix goes first: "TClickEvent" becomes "TClick" and then "Click". The length tests keep
  // the result from becoming empty, so a delegate named just "Event" keeps its name, and "Timer"
  // keeps its T because a lower-case letter follows.
  if (name.size() > 5 && EndsText(u"Event", name)) name.resize(name.size() - 5);
  if (name.size() > 1 && name[0] == u'T' && name[1] >= u'A' && name[1] <= u'Z') name.erase(0, 1);
  return name;
}

bool IsVoidType(const String& type) { return type.empty() || type == u"void"; }

// The name of a class's constructors and destructor: its name without the
// type parameters ("Box" for "Box<T>").
String StructorName(const TClassItem& classItem) {
  // Without a '<' find returns npos, and substr then takes the whole name.
  return String(classItem.Name().substr(0, classItem.Name().find(u'<')));
}

// The last non-blank line of the buffer, counted from first.
int LastNonBlank(const TStrings& buffer, int first) {
  for (int i = buffer.Count() - 1; i >= 0; --i) {
    if (!IsBlankText(buffer.Get(i))) return first + i;
  }
  return first;
}

}  // namespace

// ---- dispatch ---------------------------------------------------------------------------

void TCSharpModuleEditor::AddMemberToClass(TCodeItem* classItem, TCodeItemKind kind) {
  AddMemberToClass(classItem, kind, String());
}

void TCSharpModuleEditor::AddMemberToClass(TCodeItem* item, TCodeItemKind kind, const String& name) {
  auto* classItem = dynamic_cast<TClassItem*>(item);
  // RaiseNotImplemented must not return here, since classItem is dereferenced below. A null item
  // ends here as well, because the cast of null gives null.
  if (classItem == nullptr) RaiseNotImplemented({});
  switch (kind) {
    case ckField: AddField(*classItem, name); break;
    case ckMethod: AddMethod(*classItem, name, nullptr); break;
    case ckProperty: AddProperty(*classItem, name); break;
    case ckEvent: AddEvent(*classItem, name, nullptr); break;
    default: RaiseNotImplemented({});
  }
}

// ---- fields -----------------------------------------------------------------------------

void TCSharpModuleEditor::AddField(TClassItem& classItem, const String& name) {
  TEditTransaction transaction(*this);
  auto field = std::make_unique<TFieldEditInfo>(nullptr, Designer());
  // The edit info has no parent and merely names the class as its owner for look-ups. It is freed
  // when this method returns, which is why InsertField is called with attach off.
  field->SetOwnerOverride(&classItem);
  field->SetName(ResolveMemberName(name, classItem, CSPreferences().StateFieldName(kNewFieldName)));
  field->SetVisibility(AdjustVisibility(classItem, kCSPrivate));
  field->SetDataName(CSharpDataTypeName(TDataType::dtInteger));
  int line = 0;
  int index = 0;
  if (EditorInterface() != nullptr && EditorInterface()->GetCursorPos(line, index)) {
    const String text = GetLine(line);
    String typeName;
    // The cursor may stand behind the end of the line or report a negative index. Both are
    // clamped, because substr throws for a start beyond the size. A type found in the rest of the
    // line replaces the integer default.
    if (FindAssignedType(text.substr(std::min(text.size(), static_cast<size_t>(std::max(0, index)))), typeName))
      field->SetDataName(typeName);
  }
  std::unique_ptr<TCSharpCreationalData> creational;
  const auto& edit = CSharpEditorHooks().EditField;
  // A hook, when set, takes the place of the built-in dialog. A false result means the user
  // cancelled, and nothing has been written to the text so far.
  if (!(edit ? edit(*field, creational) : field->Edit())) return;
  std::unique_ptr<IPrologEditor> prolog = CreatePrologEditor(*field);
  prolog->UpdateLines(0);
  // Constructor and destructor code goes in before the field. It can move lines, and InsertField
  // works out its insertion line afterwards from the class as it then stands.
  if (creational != nullptr) ApplyCreationalCode(creational.get());
  InsertField(classItem, *field, false, &prolog->Lines());
}

// Writes the declaration below its prolog lines and sets the field's positions. With attach the
// field must already be a child of the class, as the one from EnsureStateField is; the children
// are then put back into line order. A field kind the classifier does not know ends the operation
// before the text changes.
void TCSharpModuleEditor::InsertField(TClassItem& classItem, TFieldItem& field, bool attach,
                                      const TStrings* prologLines) {
  const std::shared_ptr<TClassifierKind> classifier = classItem.GetClassifier();
  if (classifier != nullptr && !classifier->GetFieldKinds().Contains(field.FieldKind())) Abort();
  // Comes before MemberInsertLine, as a change to the class block would make a line worked out
  // earlier wrong.
  PrepareClassBlock(classItem);
  field.SetVisibility(AdjustVisibility(classItem, field.Visibility()));
  const int line = MemberInsertLine(classItem, field);
  const int indent = MemberIndent(&classItem);
  Buffer().Clear();
  AddLines(Buffer(), prologLines);
  Buffer().Add(field.GetDeclaration());
  IndentLines(Buffer(), indent);
  InsertBuffer(&field, line, true);
  const int fieldLine = line + CountOf(prologLines);
  field.SetLineNr(fieldLine);
  field.SetItemStartPos(indent + 1);
  // The end is the length of the line as read back from the editor, indentation included, so it
  // can be set only after the insertion.
  field.SetEndPosition(fieldLine, static_cast<int>(GetLine(fieldLine).size()));
  if (CountOf(prologLines) > 0) field.SetPrologLine(line);
  if (attach) classItem.SortChildren([](TCodeItem* a, TCodeItem* b) { return a->LineNr() - b->LineNr(); });
  EditResult().AddSelectedLine(fieldLine);
}

// ---- methods ----------------------------------------------------------------------------

void TCSharpModuleEditor::AddMethod(TClassItem& classItem, const String& name, TDelegateItem* delegate) {
  TEditTransaction transaction(*this);
  auto method = std::make_unique<TCSharpMethodInfoItem>(nullptr, !Options().InsertMembersSorted(), mimNew);
  method->SetOwnerOverride(&classItem);
  method->SetMethodKind(mkMethod);
  method->Reference = ReferenceMember();
  String methodName = name;
  // The delegate shapes the method just when no name was given: it then lends its parameters, its
  // result type and a name made from its own, "TClickEvent" giving "Click". A given name wins, and
  // the delegate is ignored.
  if (delegate == nullptr || !name.empty()) {
    method->SetVisibility(AdjustVisibility(classItem, Options().AddMethodVisibility()));
  } else {
    methodName = HandlerBaseName(String(delegate->Name()));
    method->SetParameters(delegate->Parameters());
    method->SetDataName(delegate->DataNameField());
    method->SetVisibility(AdjustVisibility(classItem, kCSPrivate));
  }
  method->SetName(ResolveMemberName(methodName, classItem, kNewMethodName));
  method->AddToDo = Options().AddToDoItem();
  method->BodySnippetName = kDefaultMethodBodySnippet;
  const auto& edit = CSharpEditorHooks().EditMethod;
  if (!(edit ? edit(*method) : method->Edit())) return;
  std::unique_ptr<IPrologEditor> prolog = CreatePrologEditor(*method);
  prolog->UpdateLines(0);
  InsertMethod(classItem, *method, false, &prolog->Lines(), nullptr);
  // Remembers the visibility for the next AddMethod. It is read after the insertion, so it is the
  // one the dialog left and AdjustVisibility accepted. Other class kinds leave the option alone.
  if (classItem.ClassKind() == clClass) Options().SetAddMethodVisibility(method->Visibility());
  const int first = method->LineNr();
  int last = std::max(first, method->EndLine() - 1);
  if (last == first && method->EndLine() > first) last = method->EndLine();
  SelectionFirst = first;
  SelectionLast = last;
  if (EditorInterface() != nullptr && CSharpEditorHooks().AddMethodBookmark >= 0)
    EditorInterface()->SetBookmark(first + 1, 0, CSharpEditorHooks().AddMethodBookmark);
}

// Fills body for a method that comes without its own code. A method from the dialog carries a
// snippet name and its own to-do choice; another method gets a base call if it overrides, and the
// to-do choice of the options. The body may stay empty, which InsertMethod handles.
void TCSharpModuleEditor::GeneratedBody(const TClassItem& classItem, TMethodItem& method, TStringList& body) {
  bool addToDo = false;
  if (auto* info = dynamic_cast<TCSharpMethodInfoItem*>(&method)) {
    TStringList macros;
    MethodMacros(method, macros);
    ExpandCodeSnippet(*this, kMethodImplementationSnippets, info->BodySnippetName, body, &macros);
    addToDo = info->AddToDo;
  } else {
    if (method.GetBindingKind() == bkOverride)
      body.Add(Format(u"base.%s(%s);", {method.Name(), method.GetParamsText()}));
    addToDo = Options().AddToDoItem();
  }
  // Trimmed before the to-do text is added, so that the text follows directly on the last line of
  // code.
  TrimBlankLinesAtEnds(body);
  if (addToDo) {
    String text;
    ExpandToDoText(*this, Format(u"%s.%s", {classItem.Name(), method.Name()}), text);
    if (!text.empty()) body.Add(text);
  }
}

// Builds prolog, header and body in the buffer at column 0, indents them together, inserts them at
// one line and then derives the method's positions from that line. bodyLines replaces the
// generated body when given. With attach the method must already be a child of classItem. The
// buffer's earlier content is lost.
void TCSharpModuleEditor::InsertMethod(TClassItem& classItem, TMethodItem& method, bool attach,
                                       const TStrings* prologLines, const TStrings* bodyLines) {
  method.SetVisibility(AdjustVisibility(classItem, method.Visibility()));
  PrepareClassBlock(classItem);
  const int line = MemberInsertLine(classItem, method);
  method.SetIndention(0);
  Buffer().Clear();
  AddLines(Buffer(), prologLines);
  int methodLine = line + CountOf(prologLines);
  TStringList header;
  WrapLines(method, header);
  AddLines(Buffer(), &header);
  int headerEnd = methodLine + header.Count() - 1;
  const bool hasBody = method.NeedsImplementation();
  int blockStart = headerEnd;
  if (hasBody) {
    TStringList body;
    if (bodyLines != nullptr) {
      body.Assign(*bodyLines);
    } else {
      GeneratedBody(classItem, method, body);
    }
    // An empty body still gets one line, so the braces enclose a place to type.
    if (body.Count() == 0) body.Add(String());
    const TCSharpEditorOptions* options = dynamic_cast<const TCSharpEditorOptions*>(&Options());
    // Has to agree with where AppendOpenBrace puts the brace: on a line of its own unless blocks
    // are compact. Options of another type count as compact.
    if (options != nullptr && !options->CompactBlocks()) ++blockStart;
    AppendOpenBrace(0);
    IndentLines(body, Options().BlockIndention());
    AddLines(Buffer(), &body);
    AppendCloseBrace(0);
  } else if (Buffer().Count() > 0) {
    // A method without a body, such as one of an interface, ends its last header line with a
    // semicolon.
    Buffer().Put(Buffer().Count() - 1, Buffer().Get(Buffer().Count() - 1) + u";");
  }
  const int indent = MemberIndent(&classItem);
  IndentLines(Buffer(), indent);
  int shift = 0;
  // Outside interfaces a method is set off by blank lines, added just where the neighbouring line
  // is not blank already. The one in front pushes the method down by a line, which shift records;
  // the one behind moves nothing.
  if (!IsInterfaceClass(classItem)) {
    if (!IsBlankLine(line - 1)) {
      Buffer().Insert(0, String());
      shift = 1;
    }
    if (!IsBlankLine(line)) Buffer().Add(String());
  }
  // Counted on the finished buffer, so the blank line in front is already included and shift must
  // not be added again. The blank line behind is skipped, which makes this the line of the closing
  // brace or of the semicolon.
  const int endLine = LastNonBlank(Buffer(), line);
  InsertBuffer(&method, line, true);
  methodLine += shift;
  headerEnd += shift;
  blockStart += shift;
  method.SetLineNr(methodLine);
  method.SetItemStartPos(indent + 1);
  method.SetHeaderEndLine(headerEnd);
  method.SetHeaderEndPos(static_cast<int>(GetLine(headerEnd).size()));
  method.SetEndLine(endLine);
  method.SetEndPos(static_cast<int>(GetLine(endLine).size()));
  if (CountOf(prologLines) > 0) method.SetPrologLine(line + shift);
  if (hasBody) {
    TBlockBounds& bounds = method.GetBlockBounds();
    bounds.StartLine = blockStart;
    const String startText = GetLine(blockStart);
    // rfind counts from 0 and the column from 1, so "    {" gives column 5. The last brace of the
    // line is taken, since a compact block has it at the end of the header.
    bounds.StartCol = static_cast<int>(startText.rfind(u'{')) + 1;
    bounds.EndLine = endLine;
    // One behind the closing brace: a line "    }" has 5 characters and gives 6.
    bounds.EndCol = static_cast<int>(GetLine(endLine).size()) + 1;
  }
  EditResult().SetFocusLine(classItem.LineNr());
  EditResult().AddSelectedLine(methodLine);
  if (attach) classItem.SortChildren([](TCodeItem* a, TCodeItem* b) { return a->LineNr() - b->LineNr(); });
}

// Supplies the name=value pairs the method snippets are expanded with. CallInheritedMethod holds
// the base call for a method of whatever binding, while DefaultMethodBody holds it for an override
// and is empty otherwise.
void TCSharpModuleEditor::MethodMacros(TMethodItem& method, TStrings& macros) {
  MemberMacros(&method, macros);
  const String params = method.GetParamsText();
  macros.Add(u"MemberName=" + String(method.Name()));
  macros.Add(u"ReturnType=" + method.GetDataName());
  macros.Add(u"CallParams=(" + params + u")");
  const String baseCall = Format(u"base.%s(%s);", {method.Name(), params});
  macros.Add(u"CallInheritedMethod=" + baseCall);
  macros.Add(u"DefaultMethodBody=" + (method.GetBindingKind() == bkOverride ? baseCall : String()));
}

// ---- properties -------------------------------------------------------------------------

void TCSharpModuleEditor::InitPropertyLinks(const TClassItem& classItem, TCSharpPropertyEditLinks& links) const {
  TPreferences& prefs = CSPreferences();
  links.ReadAccess = prefs.DefaultReadAccess() == rwMethod ? 2 : 0;
  links.WriteAccess = prefs.DefaultWriteAccess() == rwMethod ? 2 : 0;
  links.CreateStateField = prefs.PropStateField() && AllowsMemberKind(classItem, ckField);
  if (ClassHasBodies(classItem)) {
    links.GetterSnippet = prefs.PropReadSnippet();
    links.SetterSnippet = prefs.PropWriteSnippet();
  }
}

void TCSharpModuleEditor::AddProperty(TClassItem& classItem, const String& name) {
  TEditTransaction transaction(*this);
  auto property = std::make_unique<TPropertyEditInfo>(nullptr, Designer());
  property->SetOwnerOverride(&classItem);
  property->SetName(ResolveMemberName(name, classItem, kNewPropertyName));
  property->SetDataName(CSharpDataTypeName(TDataType::dtInteger));
  property->SetVisibility(AdjustVisibility(classItem, kCSPublic));
  // The links belong to the property and are set before the dialog, so the user's changes to them
  // override these presets.
  InitPropertyLinks(classItem, CSharpEditLinks(*property));
  std::unique_ptr<TCSharpCreationalData> creational;
  const auto& edit = CSharpEditorHooks().EditProperty;
  if (!(edit ? edit(*property, creational) : property->Edit())) return;
  std::unique_ptr<IPrologEditor> prolog = CreatePrologEditor(*property);
  prolog->UpdateLines(0);
  // As in AddField, code that can move lines goes in before InsertProperty looks for its place.
  if (creational != nullptr) ApplyCreationalCode(creational.get());
  const int line = InsertProperty(classItem, *property, false, &prolog->Lines());
  SelectionFirst = line;
  SelectionLast = line;
}

void TCSharpModuleEditor::PropertyMacros(TPropertyItem& property, TStrings& macros) {
  MemberMacros(&property, macros);
  macros.Add(u"PropertyName=" + String(property.Name()));
  macros.Add(u"PropertyType=" + property.GetDataName());
  macros.Add(u"FieldName=" + property.StateFieldNameFor());
  if (!property.ArrayStr().empty()) {
    // Index parameters that cannot be parsed must not stop the insertion. The two macros are then
    // defined as empty, so a snippet that uses them can still be expanded. For "int index" they
    // hold "index" and "int".
    try {
      const std::unique_ptr<TParamList> params = ParseParamList(property.ArrayStr(), TSourceLanguageKind::lanCSharp);
      macros.Add(u"PropIndexCallParams=" + params->GetNamesText());
      macros.Add(u"PropIndexType=" + params->GetTypesText());
    } catch (const Exception&) {
      macros.Add(u"PropIndexCallParams=");
      macros.Add(u"PropIndexType=");
    }
  }
}

// Appends one accessor to out, unindented; InsertProperty indents both accessors together
// afterwards. The code comes from the named snippet, expanded with the macros of the property.
void TCSharpModuleEditor::AppendAccessor(TPropertyItem& property, bool getter, const String& snippetName,
                                         TStrings& out) {
  TStringList macros;
  PropertyMacros(property, macros);
  TStringList code;
  ExpandCodeSnippet(*this, getter ? kPropertyGetterSnippets : kPropertySetterSnippets, snippetName, code, &macros);
  TrimBlankLinesAtEnds(code);
  const auto* options = dynamic_cast<const TCSharpEditorOptions*>(&Options());
  const String keyword = getter ? u"get" : u"set";
  // One line of code or none fits on the keyword's line, as in "get { return size; }". Longer code
  // takes the block form below even when compact properties are chosen.
  if (options != nullptr && options->CompactProperties() && code.Count() <= 1) {
    const String text = code.Count() == 1 ? Trim(code.Get(0)) : String();
    out.Add(keyword + u" { " + text + u" }");
    return;
  }
  // The blank line separates two accessors, so it is left out when no getter stands before the
  // setter.
  if (!getter && options != nullptr && options->EmptyLineBeforeSetter() && CSharpEditLinks(property).ReadAccess != 0)
    out.Add(String());
  // The braces go through the buffer's rules; build them apart.
  TStringList saved;
  // InsertProperty has already put the declaration and its opening brace into the buffer at this
  // point. They are copied away and put back at the end, or they would be lost.
  saved.Assign(Buffer());
  Buffer().Clear();
  Buffer().Add(keyword);
  AppendOpenBrace(0);
  if (code.Count() == 0) code.Add(String());
  IndentLines(code, Options().BlockIndention());
  AddLines(Buffer(), &code);
  AppendCloseBrace(0);
  AddLines(out, &Buffer());
  Buffer().Assign(saved);
}

// Makes sure the class has a member with the state field's name. If the name is free, a field of
// the property's type is added to text and model. If a field of the same type has it, that one is
// used. Other matches produce a message, and the property is inserted all the same.
void TCSharpModuleEditor::EnsureStateField(TClassItem& classItem, TPropertyItem& property) {
  const String name = property.StateFieldNameFor();
  int index = -1;
  if (!classItem.IndexOfLookupName(name, index)) {
    auto* field = new TFieldItem(&classItem);
    field->SetVisibility(AdjustVisibility(classItem, CSPreferences().StateFieldVisibility()));
    field->SetDataName(property.GetDataName());
    field->SetName(name);
    // A static property cannot reach an instance field, so its field has to be static too.
    if (property.IsStaticProperty()) field->SetFieldKind(fkStatic);
    InsertField(classItem, *field, true, nullptr);
    return;
  }
  const TCodeItem* existing = classItem.GetChild(index);
  String message;
  if (const auto* field = dynamic_cast<const TFieldItem*>(existing)) {
    if (field->GetDataName() == property.GetDataName()) return;
    message = Format(kStateFieldTypeConflict, {name});
  } else {
    message = Format(kStateFieldKindConflict, {CodeItemKindDisplayName(existing->Kind()), name});
  }
  if (CSharpEditorHooks().AddMessage) CSharpEditorHooks().AddMessage(message);
}

// Inserts the property and returns the line of its declaration, which the callers may select. The
// accessors written depend on the edit links, so these must be set before the call. With attach
// the property must already be a child of classItem.
int TCSharpModuleEditor::InsertProperty(TClassItem& classItem, TPropertyItem& property, bool attach,
                                        const TStrings* prologLines) {
  property.SetVisibility(AdjustVisibility(classItem, property.Visibility()));
  PrepareClassBlock(classItem);
  TCSharpPropertyEditLinks& links = CSharpEditLinks(property);
  const bool bodies = property.NeedsImplementation();
  // Comes before the insertion line is worked out and before the buffer is filled: adding the
  // field moves lines and uses the same buffer.
  if (bodies && links.CreateStateField) EnsureStateField(classItem, property);
  const int line = MemberInsertLine(classItem, property);
  Buffer().Clear();
  int propertyLine = line;
  if (bodies) {
    if (!IsBlankLine(line - 1)) {
      Buffer().Add(String());
      ++propertyLine;
    }
    AddLines(Buffer(), prologLines);
    propertyLine += CountOf(prologLines);
    Buffer().Add(property.GetDeclaration());
    AppendOpenBrace(0);
    TStringList accessors;
    if (links.ReadAccess == 2) AppendAccessor(property, true, links.GetterSnippet, accessors);
    if (links.WriteAccess == 2) AppendAccessor(property, false, links.SetterSnippet, accessors);
    IndentLines(accessors, Options().BlockIndention());
    AddLines(Buffer(), &accessors);
    AppendCloseBrace(0);
    if (!IsBlankLine(line)) Buffer().Add(String());
  } else {
    AddLines(Buffer(), prologLines);
    propertyLine += CountOf(prologLines);
    // Without bodies the accessors are bare keywords on the declaration's line, as in "int Size {
    // get; set; }".
    String text = property.GetDeclaration() + u" { ";
    if (links.ReadAccess == 2) text += u"get; ";
    if (links.WriteAccess == 2) text += u"set; ";
    Buffer().Add(text + u"}");
  }
  const int indent = MemberIndent(&classItem);
  IndentLines(Buffer(), indent);
  const int endLine = LastNonBlank(Buffer(), line);
  InsertBuffer(&property, line, true);
  property.SetLineNr(propertyLine);
  property.SetItemStartPos(indent + 1);
  property.SetHeaderEndLine(propertyLine);
  property.SetHeaderEndPos(static_cast<int>(GetLine(propertyLine).size()));
  property.SetEndLine(endLine);
  property.SetEndPos(static_cast<int>(GetLine(endLine).size()));
  // The prolog ends directly above the declaration, so it starts on 33 - 2 = 31 in the example
  // above; the blank line in front is not part of it.
  if (CountOf(prologLines) > 0) property.SetPrologLine(propertyLine - CountOf(prologLines));
  if (bodies) {
    TBlockBounds& bounds = property.GetBlockBounds();
    const auto* options = dynamic_cast<const TCSharpEditorOptions*>(&Options());
    // Follows the same brace rule as InsertMethod. The declaration is taken to fill one line, as
    // the header end above also assumes, so a declaration with line breaks would give wrong
    // bounds.
    bounds.StartLine = options != nullptr && !options->CompactBlocks() ? propertyLine + 1 : propertyLine;
    bounds.StartCol = static_cast<int>(GetLine(bounds.StartLine).rfind(u'{')) + 1;
    bounds.EndLine = endLine;
    bounds.EndCol = static_cast<int>(GetLine(endLine).size()) + 1;
  }
  EditResult().SetFocusLine(classItem.LineNr());
  EditResult().AddSelectedLine(propertyLine);
  if (attach) classItem.SortChildren([](TCodeItem* a, TCodeItem* b) { return a->LineNr() - b->LineNr(); });
  return propertyLine;
}

// ---- events -----------------------------------------------------------------------------

void TCSharpModuleEditor::AddEvent(TClassItem& classItem, const String& name, TDelegateItem* delegate) {
  TEditTransaction transaction(*this);
  auto event = std::make_unique<TCSharpEventInfoItem>();
  event->SetOwnerOverride(&classItem);
  String eventName = name;
  event->SetDataName(u"EventHandler");
  // The delegate gives name and type when no name is passed: "TClickEvent" yields the event
  // "OnClick" of type TClickEvent. With a name the type stays EventHandler, whatever delegate was
  // given.
  if (delegate != nullptr && name.empty()) {
    eventName = u"On" + HandlerBaseName(String(delegate->Name()));
    event->SetDataName(String(delegate->Name()));
  }
  event->SetName(ResolveMemberName(eventName, classItem, kNewEventName));
  event->SetVisibility(AdjustVisibility(classItem, kCSPublic));
  const std::shared_ptr<TClassifierKind> classifier = classItem.GetClassifier();
  const bool canBeVirtual = classifier != nullptr && classifier->GetBindingKinds().Contains(bkVirtual);
  event->DispatchBinding = canBeVirtual ? CSPreferences().EventDispatchBinding() : bkStatic;
  event->DispatchVisibility = AdjustVisibility(classItem, CSPreferences().EventDispatchVisibility());
  // Built from the event's name after ResolveMemberName has settled it, so that method and event
  // match.
  event->DispatchMethodName = CSPreferences().EventDispatchPrefix() + String(event->Name());
  const auto& edit = CSharpEditorHooks().EditEvent;
  if (!(edit ? edit(*event) : event->Edit())) return;
  std::unique_ptr<IPrologEditor> prolog = CreatePrologEditor(*event);
  prolog->UpdateLines(0);
  event->SetVisibility(AdjustVisibility(classItem, event->Visibility()));
  PrepareClassBlock(classItem);
  // The same test as at the start of AddEventDispatchMethod. It is kept for the end of this
  // method, where the selection goes to the event just when no dispatch method was asked for or
  // allowed.
  const bool dispatch = event->CreateDispatchMethod && AllowsMemberKind(classItem, ckMethod);
  // The dispatch method goes in first because it moves lines and overwrites the buffer. The
  // event's insertion line is taken after that.
  AddEventDispatchMethod(classItem, *event);
  const int line = MemberInsertLine(classItem, *event);
  Buffer().Clear();
  AddLines(Buffer(), &prolog->Lines());
  Buffer().Add(event->GetDeclaration());
  if (event->NeedsImplementation()) {
    AppendOpenBrace(0);
    // The add and remove blocks are built in an emptied buffer, since the brace calls work on it.
    // That lets them be indented one level as a whole before they are joined to the declaration.
    TStringList saved;
    saved.Assign(Buffer());
    Buffer().Clear();
    for (const Char* accessor : {u"add", u"remove"}) {
      Buffer().Add(accessor);
      AppendOpenBrace(0);
      AppendCloseBrace(0);
    }
    TStringList accessors;
    accessors.Assign(Buffer());
    IndentLines(accessors, Options().BlockIndention());
    Buffer().Assign(saved);
    AddLines(Buffer(), &accessors);
    AppendCloseBrace(0);
    if (!IsBlankLine(line)) Buffer().Add(String());
  }
  IndentLines(Buffer(), MemberIndent(&classItem));
  InsertBuffer(event.get(), line, true);
  EditResult().SetFocusLine(classItem.LineNr());
  EditResult().AddSelectedLine(line);
  if (!dispatch) {
    SelectionFirst = line;
    SelectionLast = line;
  }
}

// Adds a method that raises the event. The parameters and result come from the delegate's
// declaration; if no delegate is found, the method has no parameters and passes this as the single
// argument.
void TCSharpModuleEditor::AddEventDispatchMethod(TClassItem& classItem, TCSharpEventInfoItem& event) {
  if (!event.CreateDispatchMethod || !AllowsMemberKind(classItem, ckMethod)) return;
  TDelegateItem* delegate = nullptr;
  if (CSharpEditorHooks().FindDelegate) delegate = CSharpEditorHooks().FindDelegate(event.GetDataName());
  std::unique_ptr<TDelegateItem> standIn;
  if (delegate == nullptr && event.GetDataName() == u"EventHandler") {
    standIn = std::make_unique<TDelegateItem>();
    standIn->SetLanguageKind(TSourceLanguageKind::lanCSharp);
    standIn->SetName(u"EventHandler");
    standIn->SetParameters(u"object sender, EventArgs e");
    delegate = standIn.get();
  }
  auto* method = new TMethodItem(&classItem);
  method->SetName(event.DispatchMethodName);
  method->SetMethodKind(mkMethod);
  method->SetVisibility(AdjustVisibility(classItem, event.DispatchVisibility));
  const std::shared_ptr<TClassifierKind> classifier = classItem.GetClassifier();
  const bool allowed = classifier != nullptr && classifier->GetBindingKinds().Contains(event.DispatchBinding);
  // A binding the classifier does not support falls back to bkStatic, even if the dialog returned
  // it.
  method->SetBindingKind(allowed ? event.DispatchBinding : bkStatic);
  String arguments = u"this";
  String resultType;
  if (delegate != nullptr) {
    resultType = delegate->DataNameField();
    method->SetDataName(resultType);
    const std::unique_ptr<TParamList> list = ParseParamList(delegate->Parameters(), TSourceLanguageKind::lanCSharp);
    TParamList& params = *list;
    // A leading "object sender" is not made a parameter, because the raising object passes itself.
    // From "object sender, EventArgs e" the method declares "EventArgs e" and calls the event with
    // "this, e". A first parameter of another name or type is kept and passed on.
    const bool senderFirst =
        params.Count() > 0 && SameText(params.First()->Name(), u"sender") && params.First()->TypeName() == u"object";
    if (senderFirst) params.Delete(0);
    String declaration;
    for (int i = 0; i < params.Count(); ++i) {
      if (i > 0) declaration += u", ";
      declaration += params.GetParam(i)->GetDeclaration();
    }
    method->SetParameters(declaration);
    arguments = params.GetNamesText();
    if (senderFirst) arguments = arguments.empty() ? String(u"this") : u"this, " + arguments;
  }
  TStringList body;
  const String indent = StringOfChar(u' ', Options().BlockIndention());
  // An event without subscribers is null in C#, and calling it would throw.
  body.Add(Format(u"if (%s != null)", {event.Name()}));
  if (IsVoidType(resultType)) {
    body.Add(indent + Format(u"%s(%s);", {event.Name(), arguments}));
  } else {
    body.Add(indent + Format(u"return %s(%s);", {event.Name(), arguments}));
    body.Add(u"else");
    body.Add(indent + u"return null; // TODO: " + kProvideDefaultValue);
  }
  InsertMethod(classItem, *method, true, nullptr, &body);
}

// ---- bodies ------------------------------------------------------------------------------

void TCSharpModuleEditor::InsertCodeAt(TCodeItem* item, const TStrings& code, int indent, int line) {
  if (code.Count() == 0) return;
  Buffer().Assign(code);
  IndentLines(Buffer(), indent + Options().BlockIndention());
  InsertBuffer(item, line, true);
}

void TCSharpModuleEditor::AddImplementationBody(TMethodItem& method, const String& snippetName) {
  if (!method.NeedsImplementation() || !method.HasBlockBounds()) return;
  // A block on one line has no line of its own for the closing brace. It is opened first, and the
  // bounds are read after that, because opening it moves them.
  EnsureOpenBlock(method);
  TStringList macros;
  MethodMacros(method, macros);
  TStringList code;
  ExpandCodeSnippet(*this, kMethodImplementationSnippets, snippetName, code, &macros);
  if (IsBlankText(code.Text())) return;
  const int closing = method.BlockBounds()->EndLine;
  InsertCodeAt(nullptr, code, GetItemIndent(method), closing);
}

void TCSharpModuleEditor::AddMethodImplementations(const TEntityList& list, const String& bodyCode) {
  TEditTransaction transaction(*this);
  std::vector<TMethodItem*> methods;
  for (TCodeItem* item : list) {
    // Entries that are null or not methods are passed over.
    if (auto* method = dynamic_cast<TMethodItem*>(item)) methods.push_back(method);
  }
  std::stable_sort(methods.begin(), methods.end(),
                   [](const TMethodItem* a, const TMethodItem* b) { return a->LineNr() < b->LineNr(); });
  // Works from the last method to the first, so that an insertion lies below the methods still
  // waiting and does not move them.
  for (auto it = methods.rbegin(); it != methods.rend(); ++it) AddImplementationBody(**it, bodyCode);
}

// ---- creational code ---------------------------------------------------------------------

void TCSharpModuleEditor::ApplyCreationalCode(TCreationalWizardData* data) {
  auto* creational = dynamic_cast<TCSharpCreationalData*>(data);
  if (creational == nullptr || creational->ClassItem == nullptr) return;
  // AddField, AddProperty and ImplementIndexer already hold a transaction when they call this, so
  // this one is nested in theirs.
  TEditTransaction transaction(*this);
  TClassItem& classItem = *creational->ClassItem;
  TStringList construction;
  creational->ConstructionCodeText(construction);
  if (creational->IsNewConstructor()) {
    auto* constructor = new TMethodItem(&classItem);
    if (creational->ConstructorTemplate != nullptr) constructor->AssignDeclaration(*creational->ConstructorTemplate);
    constructor->SetName(StructorName(classItem));
    constructor->SetMethodKind(mkConstructor);
    creational->Constructor = constructor;
    InsertMethod(classItem, *constructor, true, nullptr, &construction);
  } else if (TMethodItem* constructor = creational->Constructor;
             constructor != nullptr && constructor->HasBlockBounds() && construction.Count() > 0) {
    // A one-line block ("public A() { }") is opened first, so that the code
    // goes inside it.
    EnsureOpenBlock(*constructor);
    InsertCodeAt(nullptr, construction, GetItemIndent(*constructor), constructor->BlockBounds()->EndLine);
    UpdateDeclaration(*constructor);
  }
  TStringList destruction;
  creational->DestructionCodeText(destruction);
  if (creational->IsNewDestructor()) {
    auto* destructor = new TMethodItem(&classItem);
    // A C# destructor takes no access modifier.
    destructor->SetVisibility(scDefault);
    destructor->SetName(StructorName(classItem));
    destructor->SetMethodKind(mkDestructor);
    creational->Destructor = destructor;
    InsertMethod(classItem, *destructor, true, nullptr, &destruction);
  } else if (TMethodItem* destructor = creational->Destructor;
             destructor != nullptr && destructor->HasBlockBounds() && destruction.Count() > 0) {
    EnsureOpenBlock(*destructor);
    InsertCodeAt(nullptr, destruction, GetItemIndent(*destructor), destructor->BlockBounds()->StartLine + 1);
  }
}

// ---- indexers and factory methods ----------------------------------------------------------

void TCSharpModuleEditor::ImplementIndexer(TCodeItem* item) {
  auto* classItem = dynamic_cast<TClassItem*>(item);
  if (classItem == nullptr) Abort();
  if (!ClassHasBodies(*classItem) || classItem->ClassKind() == clHelper || classItem->ClassKind() == clRecordHelper)
    throw EQoToolsException(kNoIndexerImplementation);
  TEditTransaction transaction(*this);
  auto indexer = std::make_unique<TIndexerTemplateInfo>(nullptr, Designer());
  indexer->SetOwnerOverride(classItem);
  // C# declares an indexer under the keyword this, so no unique name is looked for as with other
  // members.
  indexer->SetName(u"this");
  indexer->SetDataName(CSharpDataTypeName(TDataType::dtInteger));
  indexer->SetVisibility(AdjustVisibility(*classItem, kCSPublic));
  indexer->SetDirective(prArray, true);
  indexer->SetDirective(prDefaultArray, true);
  indexer->SetArrayStr(u"int index");
  TCSharpPropertyEditLinks& links = CSharpEditLinks(*indexer);
  links.ReadAccess = 2;
  links.WriteAccess = 2;
  // InsertProperty would otherwise add a state field for the indexer. The dialog comes later and
  // can still change the three links.
  links.CreateStateField = false;
  TIndexerImplementation implementation;
  const auto& edit = CSharpEditorHooks().EditIndexer;
  if (!(edit ? edit(*indexer, implementation) : indexer->Edit())) return;
  std::unique_ptr<IPrologEditor> prolog = CreatePrologEditor(*indexer);
  prolog->UpdateLines(0);
  TStringList macros;
  PropertyMacros(*indexer, macros);
  // Without a macro hook the text is used as it stands. White space at the end goes in both cases.
  const auto expand = [&macros](const String& text) {
    const auto& hook = ModuleEditorHooks().ExpandMacros;
    return TrimRight(hook ? hook(text, macros) : text);
  };
  if (!implementation.NoTemplate &&
      (!implementation.ConstructionCode.empty() || !implementation.DestructionCode.empty())) {
    TCSharpCreationalData creational;
    creational.ClassItem = classItem;
    // The existing constructor and destructor take the code; without one a
    // new one is made.
    for (int i = 0; i < classItem->GetChildCount(); ++i) {
      auto* method = dynamic_cast<TMethodItem*>(classItem->GetChild(i));
      // A member without a line number has no place in the text that could take code.
      if (method == nullptr || method->LineNr() < 0) continue;
      // A static constructor runs once for the type and not for an instance, so it is passed over.
      // The first match is kept if there are several constructors.
      if (method->MethodKind() == mkConstructor && !method->HasDirective(pdStatic) && creational.Constructor == nullptr)
        creational.Constructor = method;
      if (method->MethodKind() == mkDestructor && creational.Destructor == nullptr) creational.Destructor = method;
    }
    // Both lists get an entry even when the code is empty, which is what makes the access to
    // element 0 below valid.
    creational.ConstructionCode.push_back(expand(implementation.ConstructionCode));
    creational.DestructionCode.push_back(expand(implementation.DestructionCode));
    // A new constructor is made only when none was found and the expanded code is not blank, so a
    // template with destruction code alone does not leave an empty constructor behind. The
    // destructor follows the same rule.
    creational.NewConstructor = creational.Constructor == nullptr && !IsBlankText(creational.ConstructionCode[0]);
    if (creational.NewConstructor) {
      creational.ConstructorTemplate = std::make_unique<TMethodItem>();
      creational.ConstructorTemplate->SetVisibility(kCSPublic);
    }
    creational.NewDestructor = creational.Destructor == nullptr && !IsBlankText(creational.DestructionCode[0]);
    ApplyCreationalCode(&creational);
  }
  indexer->SetVisibility(AdjustVisibility(*classItem, indexer->Visibility()));
  PrepareClassBlock(*classItem);
  // The template's accessor code stands in for the snippets of the store.
  TModuleEditorHooks hooks = ModuleEditorHooks();
  const auto previous = hooks.SnippetCode;
  // implementation is captured by reference, which holds because the hook is used within this
  // method. The former hook is copied and answers for other snippet names; if there is none, the
  // result is false.
  hooks.SnippetCode = [&implementation, previous](TSourceLanguageKind language, const String& type,
                                                  const String& snippet, String& code) {
    if (snippet == u"Indexer Implementation") {
      code = type == kPropertyGetterSnippets ? implementation.GetterCode : implementation.SetterCode;
      return true;
    }
    return previous && previous(language, type, snippet, code);
  };
  // With both links on this name, the hook above tells getter from setter by the snippet type.
  // Without a template the links keep their snippets.
  if (!implementation.NoTemplate) {
    links.GetterSnippet = u"Indexer Implementation";
    links.SetterSnippet = u"Indexer Implementation";
  }
  {
    // The scope covers the single call that needs the replaced hook: InsertProperty expands the
    // accessor snippets through it.
    TModuleEditorHooksScope scope(hooks);
    InsertProperty(*classItem, *indexer, false, &prolog->Lines());
  }
  // The rest of the template comes last and is expanded with the indexer's macros, which were
  // collected before the code was inserted.
  if (!implementation.NoTemplate && !implementation.FileName.empty())
    InsertTemplate(*this, classItem, implementation.FileName, &macros);
}

void TCSharpModuleEditor::AddFactoryMethod(TCodeItem* item) {
  auto* classItem = dynamic_cast<TClassItem*>(item);
  if (classItem == nullptr || classItem->Kind() != ckClass) throw EQoToolsException(kNoFactoryMethod);
  TEditTransaction transaction(*this);
  auto method = std::make_unique<TMethodItem>();
  method->SetOwnerOverride(classItem);
  // "Create" and the class name form the method name, made unique so that a second factory method
  // does not clash with the first.
  method->SetName(classItem->MakeUniqueName(u"Create" + classItem->GetNameWithoutPrefix(1)));
  method->SetDirective(pdStatic, true);
  method->SetMethodKind(mkMethod);
  method->SetDataName(String(classItem->Name()));
  method->SetVisibility(AdjustVisibility(*classItem, kCSPublic));
  TStringList body;
  // The full name is used here, unlike in StructorName: "Box<T>" gives "return new Box<T>();", as
  // C# needs the type parameters in the expression and in the result type.
  body.Add(Format(u"return new %s();", {classItem->Name()}));
  // The method object is freed on return, so it is not attached to the class.
  InsertMethod(*classItem, *method, false, nullptr, &body);
}

}  // namespace qor
