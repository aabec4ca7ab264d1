// Rendered declarations are real source: a model of classes with fields,
// methods, properties and events, interfaces, records, helpers, delegates
// and stand-alone routines is written into a Pascal unit through the
// renderings of each Win32 Delphi mode and compiled with "fpc -Mdelphi"; a
// model of C# types and members is written through the renderings of each
// C# mode and compiled with "mcs -target:library" at that language version.
// Skips where a compiler is missing.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "codemodel/language/CSharpLanguage.h"
#include "codemodel/language/PascalLanguage.h"
#include "codemodel/language/Preferences.h"
#include "codemodel/language/SourceLanguage.h"
#include "codemodel/model/items/ClassItems.h"
#include "codemodel/model/items/MemberItems.h"
#include "codemodel/model/items/ModuleItem.h"
#include "platform/rtl/text/String.h"
#include "tests/codemodel/LanguageStateGuard.h"
#include "tests/support/TestSupport.h"

namespace qor {
namespace {

// Numbered listing of a source, for the failure message.
std::string Listing(const String& source) {
  // Works on the UTF-8 bytes, which is enough because only CR and LF are looked at. CR is dropped,
  // so CR LF counts as one line. A source that ends in LF gets one more numbered, empty line at
  // the end.
  std::string out;
  int line = 1;
  out += "   1  ";
  for (char c : ToUtf8(source)) {
    if (c == '\r') continue;
    out += c;
    if (c == '\n') {
      const std::string n = std::to_string(++line);
      out += std::string(4 - std::min<size_t>(4, n.size()), ' ') + n + "  ";
    }
  }
  return out;
}

// The guard member is constructed before SetUp and destroyed after TearDown, so its lifetime
// encloses the saving and restoring of the preference. The tests may change the language mode and
// the preference freely between the two.
class RenderingsCompileTest : public ::testing::Test {
 protected:
  // The preference belongs to the shared Pascal language, not to the test, so its value is read
  // before the test body changes it. TearDown writes it back even when an assertion has ended the
  // body early.
  void SetUp() override { showEmpty_ = LanguagePreferences(TSourceLanguageKind::lanPascal).ShowEmptyParamLists(); }
  void TearDown() override { LanguagePreferences(TSourceLanguageKind::lanPascal).SetShowEmptyParamLists(showEmpty_); }

 private:
  test::LanguageStateGuard languages_;
  bool showEmpty_ = false;
};

// ============================================================================
// Pascal
// ============================================================================

// Builds the items of one Pascal unit the way a parser would, for the
// current Delphi mode (visibilities adjusted to what the mode allows, newer
// constructs only where the mode has them).
class PascalModel {
 public:
  // The mode kept here only answers Has. Visibilities and renderings come from the shared language
  // object, so SetDelphiLanguageMode must have been called with the same mode before items are
  // added.
  explicit PascalModel(TDelphiLanguageMode mode) : mode_(mode) {}

  TModuleItem& Module() { return module_; }
  // Pointers to items that live under module_; the lists own nothing. Their order is the order of
  // the declarations in the unit, so a type has to be added after the types it names.
  std::vector<TClassItem*> Types;
  std::vector<TProcData*> Routines;       // in the interface part
  std::vector<TProcData*> LocalRoutines;  // in the implementation part

  // Relies on the enumerators running from the oldest mode to the newest: Has(dlmDelphi10Win32) is
  // false in the Delphi 7 and Delphi 2005 variants and true in the later ones.
  bool Has(TDelphiLanguageMode from) const { return mode_ >= from; }

  // Asks the current shared language for its visibilities and does not look at mode_. The result
  // depends on the mode set at the moment of the call, not on the one passed to the constructor.
  TVisibility Vis(TVisibility v) const {
    const TPascalLanguage& pascal = *PascalLanguage();
    return pascal.AdjustVisibility(v, pascal.GetVisibilities());
  }

  // Besides adding the item to the module, this enters it in Types, which is what gets it written
  // with the other types. An item added straight through Module().Add has to be written by its own
  // code.
  TClassItem* Class(TClassKind kind, const Char* name, const Char* ancestor = u"", const Char* interfaces = u"") {
    auto* item = module_.Add<TClassItem>();
    item->SetClassKind(kind);
    item->SetName(name);
    item->SetAncestorText(ancestor);
    item->SetInterfaces(interfaces);
    Types.push_back(item);
    return item;
  }

  // The data name carries the field's type. One item may declare several fields when the name is a
  // list such as "FLeft, FTop".
  TFieldItem* Field(TCodeItem* owner, TVisibility v, const Char* name, const Char* type, TFieldKind kind = fkInstance) {
    auto* item = owner->Add<TFieldItem>();
    item->SetVisibility(Vis(v));
    item->SetName(name);
    item->SetDataName(type);
    item->SetFieldKind(kind);
    return item;
  }

  // The data name holds the result type and stays empty for a procedure; with pdMessage it is used
  // for the message number instead. Parameters are passed without their parentheses.
  TMethodItem* Method(TCodeItem* owner, TVisibility v, TMethodKind kind, const Char* name, const Char* params = u"",
                      const Char* result = u"", TMethodDirectives directives = {}, TCallConvention cc = ccDefault) {
    auto* item = owner->Add<TMethodItem>();
    item->SetVisibility(Vis(v));
    item->SetMethodKind(kind);
    item->SetName(name);
    item->SetParameters(params);
    item->SetDataName(result);
    item->SetDirectives(directives);
    item->SetCallConvention(cc);
    return item;
  }

  // T lets an event take the same path as a property: Property<TEventItem> sets the same
  // attributes on the other item type. An empty read or write specifier stands for an accessor
  // that is not there.
  template <class T = TPropertyItem>
  T* Property(TCodeItem* owner, TVisibility v, const Char* name, const Char* type, const Char* readSpec,
              const Char* writeSpec = u"", TPropertyDirectives directives = {}) {
    auto* item = owner->Add<T>();
    item->SetVisibility(Vis(v));
    item->SetName(name);
    item->SetDataName(type);
    item->SetReadSpec(readSpec);
    item->SetWriteSpec(writeSpec);
    item->SetDirectives(directives);
    return item;
  }

  // Both kinds of routine become children of the module, and only the list they are entered in
  // decides the part of the unit they are written to. The writer's loop over the module's children
  // picks delegates and enumerations by kind, so a routine is not written twice.
  TProcData* Routine(bool inInterface, TMethodKind kind, const Char* name, const Char* params, const Char* result,
                     TMethodDirectives directives = {}, TCallConvention cc = ccDefault) {
    auto* item = module_.Add<TProcData>();
    item->SetMethodKind(kind);
    item->SetName(name);
    item->SetParameters(params);
    item->SetDataName(result);
    item->SetDirectives(directives);
    item->SetCallConvention(cc);
    (inInterface ? Routines : LocalRoutines).push_back(item);
    return item;
  }

 private:
  TDelphiLanguageMode mode_;
  TModuleItem module_;
};

// The order of the calls matters: Pascal wants a type declared before it is used as an ancestor,
// so IWorker and TBase come before TFoo, and TFoo before TLeaf and the helper. Members that
// override or implement something have to match the earlier declaration.
void BuildPascalModel(PascalModel& m) {
  const bool d2006 = m.Has(dlmDelphi10Win32);

  // Delegates of the three kinds.
  auto* changeEvent = m.Module().Add<TDelegateItem>();
  changeEvent->SetName(u"TChangeEvent");
  changeEvent->SetParameters(u"Sender: TObject");
  auto* callback = m.Module().Add<TDelegateItem>();
  callback->SetName(u"TCallback");
  // A plain function pointer has a kind of its own, which is why the writer looks for two kinds
  // when it collects the delegates.
  callback->SetKind(ckFunctionPointer);
  callback->SetMethodKind(mkFunction);
  callback->SetParameters(u"P: Pointer");
  callback->SetDataName(u"Integer");
  callback->SetCallConvention(ccCDecl);
  auto* notify = m.Module().Add<TDelegateItem>();
  notify->SetName(u"TStdNotify");
  notify->SetCallConvention(ccStdCall);
  auto* getter = m.Module().Add<TDelegateItem>();
  getter->SetName(u"TGetter");
  getter->SetMethodKind(mkFunction);
  getter->SetDataName(u"Integer");

  // An enumeration.
  auto* color = m.Module().Add<TEnumItem>();
  color->SetName(u"TColorKind");
  for (const Char* value : {u"ckRed", u"ckGreen", u"ckBlue"}) (color->Add<TEnumValueItem>())->SetName(value);

  // Interfaces.
  TClassItem* worker = m.Class(clInterface, u"IWorker", u"IInterface");
  // The text includes the Pascal quotes, since the GUID is set as it should stand between the
  // brackets. Each interface needs a different one.
  worker->SetGUID(u"'{8F6C2B0E-1111-2222-3333-444455556666}'");
  m.Method(worker, scDefault, mkProcedure, u"Work");
  m.Method(worker, scDefault, mkFunction, u"Busy", u"", u"Boolean");
  TClassItem* disp = m.Class(clDispInterface, u"IDispWorker");
  disp->SetGUID(u"'{8F6C2B0E-1111-2222-3333-444455556667}'");
  // Members of a dispinterface are bound by number and have no accessors, so the properties below
  // pass empty specifiers and state their access through prReadOnly and prWriteOnly.
  m.Method(disp, scDefault, mkProcedure, u"Refresh")->SetDispID(u"7");
  m.Property(disp, scDefault, u"Value", u"OleVariant", u"", u"", {prReadOnly})->SetDispID(u"0");
  m.Property(disp, scDefault, u"Sink", u"Integer", u"", u"", {prWriteOnly})->SetDispID(u"3");

  // A base class.
  TClassItem* base = m.Class(clClass, u"TBase", u"TInterfacedObject");
  // TBase descends from TInterfacedObject, which supplies the reference counting and
  // QueryInterface methods TFoo needs for IWorker.
  m.Field(base, scProtected, u"FTag", u"Integer");
  // Virtual, because TFoo overrides it. The virtual R, V and Paint and the dynamic D are likewise
  // here to give TFoo something to override or reintroduce.
  m.Method(base, scPublic, mkConstructor, u"Create", u"", u"", {pdVirtual});
  m.Method(base, scPublic, mkProcedure, u"R", u"A: Integer", u"", {pdVirtual});
  m.Method(base, scPublic, mkProcedure, u"V", u"", u"", {pdVirtual});
  m.Method(base, scPublic, mkProcedure, u"D", u"", u"", {pdDynamic});
  m.Method(base, scPublic, mkProcedure, u"Paint", u"", u"", {pdVirtual, pdAbstract});
  // TFoo redeclares this property without type or accessors, so both must be found here.
  m.Property(base, scPublic, u"Tag", u"Integer", u"FTag", u"FTag");

  // The class with everything: packed and abstract, an ancestor and an
  // interface, every visibility the mode allows, fields with hints, the
  // bindings and directives, properties of every shape and an event.
  TClassItem* foo = m.Class(clClass, u"TFoo", u"TBase", u"IWorker");
  foo->SetDirectives({cldPacked, cldAbstract});
  m.Field(foo, scStrictPrivate, u"FCount", u"Integer");
  // One item with two names: the rendering has to keep the list together in front of the single
  // type.
  m.Field(foo, scStrictPrivate, u"FLeft, FTop", u"Integer");
  m.Field(foo, scPrivate, u"FWorker", u"IWorker");
  m.Field(foo, scPrivate, u"FOnChange", u"TChangeEvent");
  m.Field(foo, scPrivate, u"FCaption", u"string");
  TFieldItem* old = m.Field(foo, scPrivate, u"FOld", u"Integer");
  // The hints are set without asking for the mode, so what a mode does with them is left to the
  // rendering. The deprecation text brings its own quotes.
  old->SetHintDirectives({hdDeprecated, hdPlatform, hdExperimental});
  old->SetDeprecatedText(u"'use FCount'");
  // Class variables arrive with Delphi 2005.
  m.Field(foo, scPrivate, u"FInstances", u"Integer", m.Has(dlmDelphi9Win32) ? fkStatic : fkInstance);
  // For a message handler the argument in the place of the result type is the message number:
  // "100" belongs to the message directive, and the procedure returns nothing. The parameter is an
  // untyped var, which Pascal allows for such handlers.
  m.Method(foo, scStrictProtected, mkProcedure, u"WMFoo", u"var Msg", u"100", {pdMessage});
  m.Method(foo, scProtected, mkFunction, u"GetItem", u"Index: Integer", u"string");
  // Accessor of Left and Top, which share it through their index specifiers. The index is
  // therefore the first parameter, and in SetCoord the value follows it. IsStored takes the index
  // too, because Left names it as its stored function.
  m.Method(foo, scProtected, mkFunction, u"GetCoord", u"Index: Integer", u"Integer");
  m.Method(foo, scProtected, mkProcedure, u"SetCoord", u"Index: Integer; Value: Integer");
  m.Method(foo, scProtected, mkFunction, u"IsStored", u"Index: Integer", u"Boolean");
  m.Method(foo, scPublic, mkConstructor, u"Create", u"", u"", {pdOverride});
  m.Method(foo, scPublic, mkDestructor, u"Destroy", u"", u"", {pdOverride});
  // Work and Busy have the signatures of IWorker's methods; changing them on one side only would
  // leave the interface unimplemented.
  m.Method(foo, scPublic, mkProcedure, u"Work");
  m.Method(foo, scPublic, mkFunction, u"Busy", u"", u"Boolean", {}, ccDefault);
  // Differs in its parameter from the virtual R(A: Integer) of TBase, so it cannot override it;
  // reintroduce states that the inherited one is hidden on purpose.
  m.Method(foo, scPublic, mkProcedure, u"R", u"const S: string", u"", {pdReintroduce, pdOverload});
  // Sealed here ends the overriding of V, so TLeaf must not override it again.
  m.Method(foo, scPublic, mkProcedure, u"V", u"", u"", {pdOverride, pdSealed});
  m.Method(foo, scPublic, mkProcedure, u"D", u"", u"", {pdOverride});
  m.Method(foo, scPublic, mkProcedure, u"Paint", u"", u"", {pdOverride});
  m.Method(foo, scPublic, mkFunction, u"New", u"", u"TFoo", {pdClassMethod, pdStatic, pdInline});
  m.Method(foo, scPublic, mkProcedure, u"Hello", u"", u"", {pdClassMethod});
  // Two overloads of Run with different calling conventions, one of them virtual, so that overload
  // is rendered together with a convention and with a binding directive.
  m.Method(foo, scPublic, mkProcedure, u"Run", u"Times: Integer", u"", {pdOverload}, ccStdCall);
  m.Method(foo, scPublic, mkProcedure, u"Run", u"", u"", {pdOverload, pdVirtual}, ccCDecl);
  // Puts a binding, a calling convention and four hints on one header to exercise their order. It
  // is abstract and gets no body; TLeaf supplies one.
  TMethodItem* kitchen =
      m.Method(foo, scPublic, mkProcedure, u"Kitchen", u"A: Integer", u"", {pdVirtual, pdAbstract}, ccStdCall);
  kitchen->SetHintDirectives({hdDeprecated, hdPlatform, hdLibrary, hdExperimental});
  kitchen->SetDeprecatedText(u"'gone'");
  m.Method(foo, scPublic, mkFunction, u"Twice", u"X: Integer", u"Integer", {pdInline, pdOverload});
  m.Method(foo, scPublic, mkProcedure, u"Clear");
  // Stored is given as a constant here and as a function for Left, the two forms the specifier can
  // take.
  auto* count = m.Property(foo, scPublic, u"Count", u"Integer", u"FCount", u"FCount", {prStored});
  count->SetStorageStr(u"True");
  count->SetDefaultSpec(dsDefault);
  count->SetDefaultStr(u"0");
  // Array property with a getter and no setter. As the default one it lets an instance be indexed
  // directly, and a class may have only one default array property with a given signature.
  m.Property(foo, scPublic, u"Items", u"string", u"GetItem", u"", {prArray, prDefaultArray})
      ->SetArrayStr(u"Index: Integer");
  // Reading Left calls GetCoord(0) and reading Top calls GetCoord(1); the index text is what tells
  // the two properties apart.
  auto* left = m.Property(foo, scPublic, u"Left", u"Integer", u"GetCoord", u"SetCoord", {prIndex, prStored});
  left->SetIndexStr(u"0");
  left->SetStorageStr(u"IsStored");
  m.Property(foo, scPublic, u"Top", u"Integer", u"GetCoord", u"SetCoord", {prIndex})->SetIndexStr(u"1");
  m.Property(foo, scPublic, u"Caption", u"string", u"FCaption", u"FCaption")->SetDefaultSpec(dsNoDefault);
  // Implements hands the interface over to the object the property returns, so the property's type
  // has to be an interface that the class itself lists.
  m.Property(foo, scPublic, u"Worker", u"IWorker", u"FWorker")->SetImplementsStr(u"IWorker");
  // The property is marked static in each mode, while the field behind it is a class variable only
  // from Delphi 2005 on.
  m.Property(foo, scPublic, u"Instances", u"Integer", u"FInstances", u"", {prStatic});
  // A redeclaration: with type and accessors left empty it inherits them from TBase.Tag and
  // changes nothing but the default value.
  auto* tag = m.Property(foo, scPublic, u"Tag", u"", u"", u"", {prOverride});
  tag->SetDefaultSpec(dsDefault);
  tag->SetDefaultStr(u"0");
  m.Property<TEventItem>(foo, scPublished, u"OnChange", u"TChangeEvent", u"FOnChange", u"FOnChange");

  // A sealed class; a class with interfaces and no ancestor (it gets
  // TObject first) follows further down with a plain interface.
  TClassItem* sealedClass = m.Class(clClass, u"TLeaf", u"TFoo");
  sealedClass->SetDirectives({cldSealed});
  m.Method(sealedClass, scPublic, mkProcedure, u"Paint", u"", u"", {pdOverride});
  // Kitchen is still abstract in TFoo, so the leaf class has to override it. The calling
  // convention is repeated because an override must agree with the inherited method.
  m.Method(sealedClass, scPublic, mkProcedure, u"Kitchen", u"A: Integer", u"", {pdOverride}, ccStdCall);

  // A packed record, with an operator where records have methods.
  TClassItem* vec = m.Class(clRecord, u"TVec");
  vec->SetDirectives({cldPacked});
  // Records have no visibility sections before Delphi 2006, so the fields are then given the
  // default visibility, for which the writer puts out no keyword.
  m.Field(vec, d2006 ? scPublic : scDefault, u"X, Y", u"Double");
  if (d2006) {
    // An operator of a record is declared as a class operator, hence the class method directive;
    // its name is the operator's Pascal name, not its sign.
    m.Method(vec, scPublic, mkOperator, u"Add", u"const A, B: TVec", u"TVec", {pdClassMethod});
    m.Method(vec, scPublic, mkFunction, u"Length", u"", u"Double");
  }

  // An old-style object.
  TClassItem* obj = m.Class(clObject, u"TOldObj");
  obj->SetDirectives({cldPacked});
  // Default visibility again, so the members of the object follow its header without a section
  // keyword.
  m.Field(obj, scDefault, u"Value", u"Integer");
  m.Method(obj, scDefault, mkProcedure, u"Reset");

  // Helpers.
  if (d2006) {
    TClassItem* helper = m.Class(clHelper, u"TFooHelper");
    helper->SetHelperTarget(u"TFoo");
    m.Method(helper, scPublic, mkProcedure, u"Greet");
  }
  if (m.Has(dlmDelphiXE3Win32)) {
    TClassItem* recHelper = m.Class(clRecordHelper, u"TVecHelper");
    recHelper->SetHelperTarget(u"TVec");
    m.Method(recHelper, scPublic, mkFunction, u"IsZero", u"", u"Boolean");
  }

  // Stand-alone routines.
  m.Routine(true, mkProcedure, u"Init", u"", u"");
  // Both versions of Max need the overload directive. The second adds inline and a calling
  // convention, so its body header has more to repeat than the first one's.
  m.Routine(true, mkFunction, u"Max", u"A, B: Integer", u"Integer", {pdOverload});
  m.Routine(true, mkFunction, u"Max", u"A, B: Double", u"Double", {pdOverload, pdInline}, ccCDecl);
  m.Routine(true, mkProcedure, u"Callback", u"P: Pointer", u"", {}, ccStdCall);
  // Bound to a function of the C library, so WriteBody must not give it a body. The specifier is
  // passed as it stands after "external", quotes included.
  m.Routine(true, mkFunction, u"CAbs", u"X: Integer", u"Integer", {pdExternal}, ccCDecl)
      ->SetExternalSpec(u"'c' name 'abs'");
  TProcData* oldRoutine = m.Routine(true, mkProcedure, u"OldInit", u"", u"");
  oldRoutine->SetHintDirectives({hdDeprecated, hdLibrary});
  oldRoutine->SetDeprecatedText(u"'use Init'");
  // A forward declaration in the implementation part has to be followed by a body in the same
  // unit; WriteBody writes it without the forward directive.
  m.Routine(false, mkProcedure, u"Later", u"Count: Integer", u"", {pdForward, pdOverload});
}

// The Pascal source of the model's unit.
class PascalUnitWriter {
 public:
  explicit PascalUnitWriter(PascalModel& model) : m_(model) {}

  // Adds items to the model while it writes and collects the types in implementations_, so it is
  // meant to run once for a model and a writer. The parts follow the order Pascal asks for: types,
  // interface routines, forward declarations, then the bodies.
  String Write(const String& unitName) {
    text_ = u"unit " + unitName + u";\n\ninterface\n\ntype\n";
    // Delegates and enumerations come before the classes because fields and properties of TFoo
    // name TChangeEvent. They themselves use nothing but predefined types.
    for (int i = 0; i < m_.Module().GetChildCount(); ++i) {
      TCodeItem* item = m_.Module().GetChild(i);
      if (item->Kind() == ckDelegate || item->Kind() == ckFunctionPointer) Line(1, item->GetDeclaration());
      if (item->Kind() == ckEnum) WriteEnum(*item);
    }
    for (TClassItem* type : m_.Types) WriteType(*type);
    // A class that names interfaces but no ancestor: its interface without
    // the COM methods, so that TObject can implement it.
    text_ += u"{$interfaces corba}\n";
    // Added through the module because Types has already been written; WriteType is called by hand
    // instead. The directive above holds from here to the end of the unit, so it must come after
    // IWorker, which is to stay a COM interface.
    auto* plain = m_.Module().Add<TClassItem>();
    plain->SetClassKind(clInterface);
    plain->SetName(u"IPlain");
    m_.Method(plain, scDefault, mkProcedure, u"Hello");
    WriteType(*plain);
    auto* implementor = m_.Module().Add<TClassItem>();
    // No ancestor is set, which is the case under test: an interface cannot stand first in the
    // parentheses without a class before it.
    implementor->SetName(u"TPlain");
    implementor->SetInterfaces(u"IPlain");
    m_.Method(implementor, scPublic, mkProcedure, u"Hello");
    WriteType(*implementor);
    text_ += u"\n";
    for (TProcData* routine : m_.Routines) Line(0, routine->GetDeclaration());

    text_ += u"\nimplementation\n\n";
    // The forward declarations have to precede the bodies that complete them, which the last loop
    // writes.
    for (TProcData* routine : m_.LocalRoutines) Line(0, routine->GetDeclaration());
    for (TClassItem* type : implementations_) WriteBodies(*type);
    for (TProcData* routine : m_.Routines) WriteBody(*routine);
    for (TProcData* routine : m_.LocalRoutines) WriteBody(*routine);
    text_ += u"\nend.\n";
    return text_;
  }

 private:
  void Line(int indent, const String& line) { text_ += String(static_cast<size_t>(indent) * 2, u' ') + line + u"\n"; }

  void WriteEnum(const TCodeItem& item) {
    String values;
    // The values run together as "ckRed, ckGreen, ckBlue, ", and cutting two characters removes
    // the last comma and space. The enumeration's own rendering is just the head, to which the
    // list and the semicolon are added.
    for (int i = 0; i < item.GetChildCount(); ++i) values += item.GetChild(i)->GetDeclaration() + u" ";
    // Each value is written with its comma; the list drops the last one.
    if (values.size() >= 2) values.resize(values.size() - 2);
    Line(1, item.GetDeclaration() + u" = (" + values + u");");
  }

  // Writes the type with its members in model order and remembers it for the bodies. The type must
  // stay alive until Write has finished, since only a pointer is kept.
  void WriteType(TClassItem& type) {
    Line(1, type.GetDeclaration());
    TVisibility current = scDefault;
    for (int i = 0; i < type.GetChildCount(); ++i) {
      TCodeItem* member = type.GetChild(i);
      // A section keyword is written where the visibility changes: in TBase "protected" before
      // FTag, "public" before Create and none before R. A member with default visibility gets no
      // keyword and leaves the current section as it is.
      if (member->Visibility() != current && member->Visibility() != scDefault) {
        current = member->Visibility();
        Line(1, PascalLanguage()->GetVisibilityKeyword(current));
      }
      const auto* field = dynamic_cast<const TFieldItem*>(member);
      // A class variable ends its own section.
      Line(2, (field != nullptr && field->FieldKind() == fkStatic ? u"class var " : u"") + member->GetDeclaration());
      // Forgetting the visibility makes the next member write its keyword even if it has the same
      // one. Without that, a plain field after FInstances would fall into the class var section.
      if (field != nullptr && field->FieldKind() == fkStatic) current = scDefault;
    }
    Line(1, u"end;");
    // Interfaces and records are entered as well; WriteBodies sorts out by method which of them
    // need code.
    implementations_.push_back(&type);
  }

  // An implementation item for every method that needs a body.
  void WriteBodies(TClassItem& type) {
    // The implementation items are added to the module and not to the type, so the child count
    // this loop runs on does not change under it.
    for (int i = 0; i < type.GetChildCount(); ++i) {
      auto* method = dynamic_cast<TMethodItem*>(type.GetChild(i));
      if (method == nullptr || !method->NeedsImplementation()) continue;
      auto* impl = m_.Module().Add<TMethodImplItem>();
      // Copies the declaration into a separate item and then names the class, so the header can be
      // rendered qualified, as in TFoo.Work, while the declared method stays unchanged. The empty
      // body is enough for a function too: fpc does not treat an unset result as an error.
      impl->AssignDeclaration(*method);
      impl->SetBaseClass(String(type.Name()));
      text_ += u"\n" + impl->GetDeclaration() + u"\nbegin\nend;\n";
    }
  }

  // The body of a routine repeats its header with the directives that may
  // stand there.
  void WriteBody(const TProcData& routine) {
    // The code of an external routine comes from a library, and Pascal does not accept a body for
    // it.
    if (routine.HasDirective(pdExternal)) return;
    // A fresh item is changed instead of the routine, whose own directives and hints remain as
    // declared.
    auto* header = m_.Module().Add<TProcData>();
    header->AssignDeclaration(routine);
    // Keeps the intersection: the Double version of Max retains overload and inline, while Later
    // loses forward and retains overload. The calling convention is not touched, so it is repeated
    // from the declaration.
    header->SetDirectives(routine.Directives() & TMethodDirectives{pdOverload, pdInline});
    header->SetHintDirectives({});
    text_ += u"\n" + header->GetDeclaration() + u"\nbegin\nend;\n";
  }

  // A reference, so the model must outlive the writer. The test uses a temporary writer on a named
  // model, and Write returns its text by value.
  PascalModel& m_;
  String text_;
  std::vector<TClassItem*> implementations_;
};

// Each variant sets the shared language state, builds a fresh model, renders it and compiles the
// unit. A failed compilation is reported with EXPECT, so the remaining variants still run.
TEST_F(RenderingsCompileTest, PascalUnitsCompileWithFpcInEveryWin32Mode) {
  if (test::FindProgram("fpc").empty())
    QOR_SKIP_MISSING() << "fpc not found (package fpc): rendered Pascal declarations were not compiled";

  struct Variant {
    TDelphiLanguageMode mode;
    bool showEmptyParamLists;
    const char* unit;
  };
  // Delphi 7, Delphi 2005, the first mode with record methods and helpers,
  // the mode of record helpers, the start-up mode (also with empty
  // parentheses) and the last Win32 mode.
  const Variant variants[] = {
      {dlmDelphi7Win32, false, "rend_d7"},      {dlmDelphi9Win32, false, "rend_d2005"},
      {dlmDelphi10Win32, false, "rend_d2006"},  {dlmDelphiXE3Win32, false, "rend_xe3"},
      {dlmDelphi10_1Win32, false, "rend_d101"}, {dlmDelphi10_1Win32, true, "rend_d101_parens"},
      {dlmDelphi10_2Win32, false, "rend_d102"},
  };
  // One folder serves the whole loop; the unit names differ, so no variant overwrites the source
  // of another.
  test::TempDir dir;
  for (const Variant& v : variants) {
    // Mode and preference must be set before the model is built, because Vis already consults the
    // language, and must stay unchanged until the text is written.
    SetDelphiLanguageMode(v.mode);
    LanguagePreferences(TSourceLanguageKind::lanPascal).SetShowEmptyParamLists(v.showEmptyParamLists);
    PascalModel model(v.mode);
    BuildPascalModel(model);
    // The unit name and the file name come from the same string, since fpc expects a unit to be
    // stored under its own name.
    const String source = PascalUnitWriter(model).Write(FromUtf8(v.unit));
    const std::string path = dir.File(std::string(v.unit) + ".pas");
    test::WriteBytes(path, ToUtf8(source));
    std::string output;
    const int rc = test::CompileWithFpc(dir.Path(), path, {}, &output);
    // The compiler reports errors by line, so the source is added with line numbers to match them
    // without the temporary file, which is gone after the test.
    EXPECT_EQ(rc, 0) << v.unit << ":\n" << output << "\n" << Listing(source);
  }
}

// ============================================================================
// C#
// ============================================================================

class CSharpModel {
 public:
  // The module is given the C# language before any item is added to it; the Pascal model leaves
  // its module at the default.
  explicit CSharpModel(TCSharpLanguageMode mode) : mode_(mode) { module_.SetLanguage(CSharpLanguage()); }

  TModuleItem& Module() { return module_; }
  bool Has(TCSharpLanguageMode from) const { return mode_ >= from; }

  // The owner may be the module or another class, which is how nested types are built. Unlike in
  // the Pascal model, the visibility is taken as given, so callers must pass one that C# allows at
  // that place.
  TClassItem* Class(TCodeItem* owner, TClassKind kind, TVisibility v, const Char* name,
                    TClassDirectives directives = {}, const Char* ancestor = u"", const Char* additional = u"",
                    const Char* interfaces = u"") {
    auto* item = owner->Add<TClassItem>();
    item->SetClassKind(kind);
    item->SetVisibility(v);
    item->SetName(name);
    item->SetDirectives(directives);
    item->SetAncestorText(ancestor);
    item->SetAdditionalAncestors(additional);
    item->SetInterfaces(interfaces);
    return item;
  }

  // Constants, static and instance fields differ by kind, while modifiers such as readonly and
  // volatile are directives. The initializer is C# source, so a string needs its quotes inside the
  // text.
  TFieldItem* Field(TCodeItem* owner, TVisibility v, const Char* name, const Char* type, TFieldKind kind = fkInstance,
                    TFieldDirectives directives = {}, const Char* initializer = u"") {
    auto* item = owner->Add<TFieldItem>();
    item->SetVisibility(v);
    item->SetName(name);
    item->SetDataName(type);
    item->SetFieldKind(kind);
    item->SetDirectives(directives);
    item->SetInitializer(initializer);
    return item;
  }

  TMethodItem* Method(TCodeItem* owner, TVisibility v, TMethodKind kind, const Char* name, const Char* params = u"",
                      const Char* result = u"", TMethodDirectives directives = {}) {
    auto* item = owner->Add<TMethodItem>();
    item->SetVisibility(v);
    item->SetMethodKind(kind);
    item->SetName(name);
    item->SetParameters(params);
    item->SetDataName(result);
    item->SetDirectives(directives);
    return item;
  }

  // Takes no accessors: the rendering ends before them, and the writer adds a block according to
  // what the item needs.
  template <class T = TPropertyItem>
  T* Property(TCodeItem* owner, TVisibility v, const Char* name, const Char* type,
              TPropertyDirectives directives = {}) {
    auto* item = owner->Add<T>();
    item->SetVisibility(v);
    item->SetName(name);
    item->SetDataName(type);
    item->SetDirectives(directives);
    return item;
  }

 private:
  TCSharpLanguageMode mode_;
  TModuleItem module_;
};

void BuildCSharpModel(CSharpModel& m) {
  TModuleItem& module = m.Module();

  auto* notify = module.Add<TDelegateItem>();
  notify->SetVisibility(kCSPublic);
  notify->SetName(u"Notify");
  notify->SetParameters(u"object sender, EventArgs e");
  auto* compare = module.Add<TDelegateItem>();
  compare->SetVisibility(kCSInternal);
  // Pointer parameters are legal only in an unsafe context, so the delegate carries the modifier
  // and the compiler is called with -unsafe.
  compare->SetDirectives({doUnsafe});
  compare->SetName(u"Compare");
  compare->SetDataName(u"int");
  compare->SetParameters(u"int* a, int* b");

  auto* color = module.Add<TEnumItem>();
  color->SetName(u"Color");
  color->SetBaseType(u"byte");
  (color->Add<TEnumValueItem>())->SetName(u"Red");
  auto* green = color->Add<TEnumValueItem>();
  green->SetName(u"Green");
  // Only Green has an explicit value, so both forms occur in one list: "Red, Green = 2".
  green->SetInitializer(u"2");

  // An interface with several ancestors and members of each kind.
  TClassItem* shape = m.Class(&module, clInterface, kCSPublic, u"IShape", {}, u"IDisposable", u"ICloneable");
  // Interface members carry no access modifier in these language versions, hence the default
  // visibility for the members of IShape.
  m.Method(shape, kCSDefault, mkFunction, u"Area", u"", u"double");
  m.Property(shape, kCSDefault, u"Name", u"string");
  m.Property<TEventItem>(shape, kCSDefault, u"Changed", u"EventHandler")->SetIsMulticast(true);

  // An abstract base with a nested class.
  TClassItem* base = m.Class(&module, clClass, kCSPublic, u"ShapeBase", {cldAbstract});
  // Circle overrides Draw, Size and Moved. An override must repeat the access of the inherited
  // member, so a visibility changed here has to be changed there too.
  m.Method(base, kCSProtected, mkProcedure, u"Draw", u"", u"", {pdAbstract});
  m.Method(base, kCSPublic, mkFunction, u"Describe", u"", u"string", {pdVirtual});
  m.Property(base, kCSPublic, u"Size", u"int", {prAbstract});
  m.Property<TEventItem>(base, kCSProtected, u"Moved", u"EventHandler", {prAbstract})->SetIsMulticast(true);
  // Protected internal is allowed for a nested type but not for one directly in a namespace, so
  // this case needs an owner class.
  m.Class(base, clClass, kCSProtectedInternal, u"Part");

  // The class with everything.
  TClassItem* circle =
      m.Class(&module, clClass, kCSPublic, u"Circle", {cldSealed, cldPartial}, u"ShapeBase", u"", u"IShape");
  m.Field(circle, kCSPrivate, u"radius", u"double");
  m.Field(circle, kCSDefault, u"x, y", u"int");
  // A constant must have a value and is static by nature, so the rendering may not add the static
  // modifier to it.
  m.Field(circle, kCSPublic, u"MaxSize", u"int", fkConst, {}, u"100");
  m.Field(circle, kCSPrivate, u"Empty", u"string", fkStatic, {foReadOnly}, u"\"\"");
  m.Field(circle, kCSPrivate, u"stopped", u"bool", fkInstance, {foVolatile});
  m.Field(circle, kCSInternal, u"raw", u"int*", fkInstance, {foUnsafe});
  m.Method(circle, kCSPublic, mkConstructor, u"Circle", u"double radius");
  // C# allows neither parameters nor an access modifier on a static constructor. The list is
  // passed to see it left out; if it were rendered, the file would not compile. The destructor
  // below does the same.
  m.Method(circle, kCSDefault, mkConstructor, u"Circle", u"int ignored", u"", {pdStatic});
  m.Method(circle, kCSDefault, mkDestructor, u"Circle", u"int ignored");
  m.Method(circle, kCSProtected, mkProcedure, u"Draw", u"", u"", {pdOverride});
  m.Method(circle, kCSPublic, mkFunction, u"Describe", u"", u"string", {pdOverride, pdSealed});
  m.Method(circle, kCSPublic, mkFunction, u"Area", u"", u"double");
  // Clone and Dispose are needed because IShape extends ICloneable and IDisposable, and Area
  // because IShape declares it.
  m.Method(circle, kCSPublic, mkFunction, u"Clone", u"", u"object");
  m.Method(circle, kCSPublic, mkProcedure, u"Dispose");
  m.Method(circle, kCSPublic, mkFunction, u"ToString", u"", u"string", {pdOverride});
  m.Method(circle, kCSPublic, mkProcedure, u"Hide", u"", u"", {pdReintroduce, pdStatic});
  // User-defined operators must be public and static, and at least one operand or the result has
  // to be the enclosing type, which holds for the three operators here.
  m.Method(circle, kCSPublic, mkOperator, u"+", u"Circle a, Circle b", u"Circle", {pdStatic});
  // For a conversion the name is the keyword and the result type is the target: this one converts
  // a Circle to double.
  m.Method(circle, kCSPublic, mkOperator, u"implicit", u"Circle c", u"double", {pdStatic});
  m.Method(circle, kCSPublic, mkOperator, u"explicit", u"int d", u"Circle", {pdStatic});
  // A partial method returns void and has no access modifier. It also needs a partial class around
  // it, which is why Circle has cldPartial.
  m.Method(circle, kCSDefault, mkProcedure, u"OnChanged", u"int value", u"", {pdPartial});
  m.Method(circle, kCSPublic, mkFunction, u"LoadAsync", u"", u"System.Threading.Tasks.Task", {pdAsync});
  m.Method(circle, kCSPublic, mkFunction, u"GetTickCount", u"", u"int", {pdStatic, pdExternal});
  m.Method(circle, kCSPrivate, mkProcedure, u"Copy", u"byte* p", u"", {pdUnsafe});
  m.Property(circle, kCSPublic, u"Name", u"string");
  m.Property(circle, kCSPublic, u"Size", u"int", {prOverride});
  // An indexer is a property with the name "this" and its parameters in the array text.
  m.Property(circle, kCSPublic, u"this", u"string", {prArray})->SetArrayStr(u"int index");
  m.Property(circle, kCSPublic, u"Total", u"int", {prStatic});
  m.Property<TEventItem>(circle, kCSPublic, u"Changed", u"EventHandler");
  m.Property<TEventItem>(circle, kCSProtected, u"Moved", u"EventHandler", {prOverride, prSealed})->SetIsMulticast(true);
  m.Property<TEventItem>(circle, kCSPublic, u"Created", u"EventHandler", {prStatic})->SetInitializer(u"null");

  // A struct implementing an interface.
  TClassItem* point = m.Class(&module, clRecord, kCSPublic, u"Point", {}, u"", u"", u"IComparable");
  m.Field(point, kCSPublic, u"X", u"int");
  // The signature is that of IComparable.CompareTo, which the struct has to provide.
  m.Method(point, kCSPublic, mkFunction, u"CompareTo", u"object obj", u"int");

  // Static classes arrive with C# 2.
  if (m.Has(clmCSharp2)) {
    TClassItem* util = m.Class(&module, clClass, kCSInternal, u"Util", {cldStatic});
    // A static class may hold static members only, so the method needs the directive.
    m.Method(util, kCSPublic, mkFunction, u"Twice", u"int x", u"int", {pdStatic});
  }
}

class CSharpFileWriter {
 public:
  CSharpFileWriter(CSharpModel& model, TCSharpLanguageMode mode) : m_(model), mode_(mode) {}

  String Write() {
    // The using line is needed by the names the model leaves unqualified, such as EventHandler,
    // IDisposable and NotImplementedException.
    text_ = u"using System;\n\nnamespace Rendered {\n";
    WriteMembers(m_.Module(), 1);
    text_ += u"}\n";
    return text_;
  }

 private:
  void Line(int indent, const String& line) { text_ += String(static_cast<size_t>(indent) * 2, u' ') + line + u"\n"; }

  // A body that only throws compiles for any result type, as no return statement is then required.
  static String Throw() { return u"throw new NotImplementedException();"; }

  // Writes the items in model order and calls itself for classes, so nested types land inside
  // their owner, one level deeper. The item type decides what has to follow the rendering.
  void WriteMembers(const TCodeItem& owner, int indent) {
    for (int i = 0; i < owner.GetChildCount(); ++i) {
      TCodeItem* item = owner.GetChild(i);
      const String decl = item->GetDeclaration();
      if (auto* cls = dynamic_cast<TClassItem*>(item)) {
        Line(indent, decl + u" {");
        WriteMembers(*cls, indent + 1);
        Line(indent, u"}");
      } else if (item->Kind() == ckEnum) {
        String values;
        for (int v = 0; v < item->GetChildCount(); ++v) {
          // C# values are rendered without a comma, so the separators are put in here; the Pascal
          // writer has to remove one instead.
          if (v > 0) values += u", ";
          values += item->GetChild(v)->GetDeclaration();
        }
        Line(indent, decl + u" { " + values + u" }");
      } else if (auto* method = dynamic_cast<TMethodItem*>(item)) {
        // From C# 3 on OnChanged is written as a bare partial declaration ending in a semicolon.
        // Before that there are no partial methods, so it is treated as an ordinary method and
        // gets a body.
        const bool partial = method->HasDirective(pdPartial) && mode_ >= clmCSharp3;
        Line(indent, decl + (method->NeedsImplementation() && !partial ? u" { " + Throw() + u" }" : u";"));
      } else if (auto* event = dynamic_cast<TEventItem*>(item)) {
        // Stands before the property branch so that an event gets add and remove and not get and
        // set. Without accessors nothing is appended, as the rendering is then complete.
        Line(indent, decl + (event->NeedsImplementation() ? u" { add { } remove { } }" : u""));
      } else if (auto* property = dynamic_cast<TPropertyItem*>(item)) {
        // The getter has to return a value and therefore throws, while an empty setter is valid.
        // Where no implementation is needed, the plain accessor list serves.
        Line(indent, decl + (property->NeedsImplementation() ? u" { get { " + Throw() + u" } set { } }"
                                                             : String(u" { get; set; }")));
      } else {
        Line(indent, decl);  // delegates and fields end in ";"
      }
    }
  }

  CSharpModel& m_;
  TCSharpLanguageMode mode_;
  String text_;
};

// Follows the same course as the Pascal test, with the language version of the compiler tied to
// the mode, so that a construct newer than the mode makes the compilation fail.
TEST_F(RenderingsCompileTest, CSharpFilesCompileWithMcsInEveryMode) {
  const std::string mcs = test::FindProgram("mcs");
  if (mcs.empty()) QOR_SKIP_MISSING() << "mcs not found (package mono-mcs): rendered C# declarations were not compiled";

  struct Variant {
    TCSharpLanguageMode mode;
    const char* langVersion;
    const Char* modifiersOrder;  // empty: the default order
    const char* file;
  };
  // Mode and compiler version must be paired by hand. The last two entries repeat C# 5 with other
  // modifier orders: one names a single modifier, the other a long list.
  const Variant variants[] = {
      {clmCSharp1, "ISO-1", u"", "cs1"},
      {clmCSharp2, "ISO-2", u"", "cs2"},
      {clmCSharp3, "3", u"", "cs3"},
      {clmCSharp4, "4", u"", "cs4"},
      {clmCSharp5, "5", u"", "cs5"},
      // The compiler takes the modifiers in any order the user sets.
      {clmCSharp5, "5", u"static", "cs5_static_first"},
      {clmCSharp5, "5", u"unsafe volatile readonly extern new sealed override abstract virtual static public private",
       "cs5_reversed"},
  };
  test::TempDir dir;
  for (const Variant& v : variants) {
    SetCSharpLanguageMode(v.mode);
    // Set for each variant, including the default, because the order is kept in the shared
    // language object and would otherwise carry over to the next variant. The test on the first
    // character tells an empty text from a given order.
    CSharpLanguage()->SetModifiersOrder(*v.modifiersOrder != 0 ? String(v.modifiersOrder)
                                                               : test::DefaultModifiersOrderText());
    CSharpModel model(v.mode);
    BuildCSharpModel(model);
    const String source = CSharpFileWriter(model, v.mode).Write();
    const std::string path = dir.File(std::string(v.file) + ".cs");
    test::WriteBytes(path, ToUtf8(source));
    std::string output;
    // The library target spares the source a Main method, and -unsafe is needed for the pointer
    // types in Compare, raw and Copy.
    const int rc = test::RunProgram({mcs, "-target:library", "-unsafe", std::string("-langversion:") + v.langVersion,
                                     "-out:" + dir.File(std::string(v.file) + ".dll"), path},
                                    &output);
    EXPECT_EQ(rc, 0) << v.file << ":\n" << output << "\n" << Listing(source);
  }
}

}  // namespace
}  // namespace qor
