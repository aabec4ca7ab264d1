// The design information of a module without an IDE designer, read from its
// source after every parse.
//
// The parsers (codemodel/pascal, codemodel/csharp) create the registered
// extractor after each complete parse and call Initialize with the module
// item and its text; the extractor attaches the module's design information
// or removes it. It reads only what it is given and changes only that
// module item, so it may run on the background parse thread.
//
// Pascal (TPascalDesignInfoExtractor):
//   - a unit with a form file (the parser attached TDFMModuleDesignInfo)
//     gets its designed class: the only class; else among the public,
//     well-formed classes with a line the only one, else the first whose
//     ancestor is TForm, TDataModule or TFrame, else among those with a
//     field or method in the default section the only one, else the one with
//     the most default-section members (0 for one whose default section
//     holds a property, event or resolution clause; the first on a tie);
//   - else, in a unit with regions, the first class that carries the region
//     warning, has a strict private field "Components" of type
//     System.ComponentModel.IContainer or .Container (ignoring case) and a
//     strict private "InitializeComponent" with an implementation gets a
//     TDotNetDesignInfo filled from that implementation.
// C# (TCSharpDesignInfoExtractor): in a module with regions, depth first
// through namespaces and classes, the first class in a region with a private
// field "components" of type System.ComponentModel.IContainer or .Container
// (exactly) and a private "InitializeComponent" with a body.
//
// The body of InitializeComponent (it must open with "begin" / "{") is read
// statement by statement, with Self / this as the object prefix:
//   Include(Self.[c.]Event, Self.Handler)        an event entry (Pascal)
//   this.[c.]Event += new T(this.Handler)         an event entry (C#)
//   Self.F := ... .Create / this.F = new ...      F is a component (F a field
//                                                 of the class)
//   Self.Controls.Add(Self.N)                      N is a control
// An entry without a component names the class. "Dispose" and
// "InitializeComponent" are always methods, "Components" / "components"
// always a component.
#pragma once

#include <memory>

#include "codemodel/model/items/CodeItemModel.h"
#include "codemodel/parse/ModuleExplorer.h"
#include "editing/views/EditorInterfaces.h"
#include "platform/rtl/classes/Classes.h"

namespace qor {

class TClassItem;
class TModuleItem;
class TQoBaseTokenizer;

// The design information of a .NET form class.
class TDotNetDesignInfo : public TModuleDesignInfo {
 public:
  // Sorted lists without duplicates, case-sensitive for a case-sensitive
  // language.
  explicit TDotNetDesignInfo(TModuleItem& module);

  // Attaches a new one to the module (replacing what it had).
  static TDotNetDesignInfo* Create(TModuleItem& module);

  // The entry, and the handler among the method names.
  void AddEvent(const String& component, const String& event, const String& handler);
  void GetMethodNames(TStrings& strings) const { strings.AddStrings(methodNames_); }

  TStringList& ComponentNames() { return componentNames_; }
  TStringList& ControlNames() { return controlNames_; }
  TStringList& MethodNames() { return methodNames_; }
  const TStringList& ComponentNames() const { return componentNames_; }
  const TStringList& ControlNames() const { return controlNames_; }
  const TStringList& MethodNames() const { return methodNames_; }
  const TEventInfoList& Events() const { return events_; }

 private:
  TStringList componentNames_;
  TStringList controlNames_;
  TStringList methodNames_;
  TEventInfoList events_;
};

class TDesignInfoExtractor : public TDesignInfoExtractorBase {
 public:
  void Initialize(TModuleItem& model, const TStrings* strings, StringView text) override;

 protected:
  // Reads identifiers joined by "." into names (the last one too); true
  // when the chain ends on another token, which stays current; false at the
  // end of the text or when no identifier starts it.
  [[nodiscard]] static bool ReadDottedName(TQoBaseTokenizer& tokenizer, std::vector<String>& names);
  // Scans the body of the class's InitializeComponent (method, or its
  // implementation for Pascal) into info.
  void ScanInitializeComponent(TDotNetDesignInfo& info, TClassItem& cls, TCodeItem& body, bool pascal);

  TModuleItem* module_ = nullptr;
  const TStrings* strings_ = nullptr;
  StringView text_;
};

class TPascalDesignInfoExtractor : public TDesignInfoExtractor {
 public:
  void Initialize(TModuleItem& model, const TStrings* strings, StringView text) override;

 private:
  [[nodiscard]] bool FindFormClass();
  [[nodiscard]] bool FindDotNetDesigner();
};

class TCSharpDesignInfoExtractor : public TDesignInfoExtractor {
 public:
  void Initialize(TModuleItem& model, const TStrings* strings, StringView text) override;

 private:
  [[nodiscard]] bool FindDesigner(TCodeItem& container);
};

// The extractor classes as the parsers' registries take them.
std::unique_ptr<TDesignInfoExtractorBase> CreatePascalDesignInfoExtractor();
std::unique_ptr<TDesignInfoExtractorBase> CreateCSharpDesignInfoExtractor();
// Installs both with the parsers (start-up) / removes them (shut-down).
void RegisterDesignInfoExtractors();
void UnregisterDesignInfoExtractors();

}  // namespace qor
