/*
 * Finds the class of a module that belongs to a visual designer and records what its design code
 * sets up. Initialize receives the parsed module and its text and picks the class from the code
 * model: for Pascal a form class first, then a .NET designer class; for C# a class inside a
 * region. For a .NET designer, ScanInitializeComponent then reads the tokens of
 * InitializeComponent statement by statement and fills a TDotNetDesignInfo with components,
 * controls, events and handlers. When no class fits, the module's design info is cleared. The
 * register functions hand the factories for both languages to the code that creates extractors.
 */
#include "ide/views/DesignInfoExtractors.h"

#include <vector>

#include "codemodel/csharp/CSharpModuleExplorer.h"
#include "codemodel/lex/CSharpTokenizer.h"
#include "codemodel/lex/PascalTokenizer.h"
#include "codemodel/lex/Tokenizers.h"
#include "codemodel/model/items/ClassItems.h"
#include "codemodel/model/items/MemberItems.h"
#include "codemodel/model/items/ModuleItem.h"
#include "codemodel/pascal/PascalModuleExplorer.h"
#include "platform/rtl/system/SysUtils.h"

namespace qor {

namespace {

// Pascal identifiers ignore case, C# ones do not; the name comparisons for both languages rest on
// this.
bool SameIdent(StringView a, StringView b, bool pascal) { return pascal ? AnsiSameText(a, b) : a == b; }

void PrepareList(TStringList& list, bool caseSensitive) {
  list.SetCaseSensitive(caseSensitive);
  // dupIgnore takes effect only in a sorted list. Adding a name twice then leaves one entry, and
  // with case ignored Button1 and BUTTON1 are one entry too.
  list.SetSorted(true);
  list.SetDuplicates(TDuplicates::dupIgnore);
}

// The class's direct members of a kind in a section.
TCodeItem* FindMember(const TClassItem& cls, StringView name, TCodeItemKind kind, TVisibility visibility, bool pascal) {
  // Name, kind and section must all match, so a components field in another section than the
  // designer's is passed over and the search goes on.
  for (int i = 0; i < cls.GetChildCount(); ++i) {
    TCodeItem* child = cls.GetChild(i);
    if (child->Kind() == kind && child->Visibility() == visibility && SameIdent(child->Name(), name, pascal))
      return child;
  }
  return nullptr;
}

// The type is compared as written in the source, without resolving namespaces: a field declared
// with the short name IContainer does not match.
bool IsContainerType(StringView type, bool pascal) {
  for (StringView name :
       {StringView(u"System.ComponentModel.IContainer"), StringView(u"System.ComponentModel.Container")})
    if (SameIdent(type, name, pascal)) return true;
  return false;
}

// A field's type as written.
String FieldType(const TCodeItem& field) {
  if (const auto* member = dynamic_cast<const TMemberItem*>(&field)) return member->GetDataName();
  // Empty for an item without a data type, which IsContainerType then rejects.
  return String();
}

}  // namespace

// ---- TDotNetDesignInfo -------------------------------------------------------------

TDotNetDesignInfo::TDotNetDesignInfo(TModuleItem& module) : TModuleDesignInfo(module) {
  // The case rule follows the module's language and is set while the lists are still empty.
  const bool caseSensitive = module.GetLanguageKind() == TSourceLanguageKind::lanCSharp;
  for (TStringList* list : {&componentNames_, &controlNames_, &methodNames_}) PrepareList(*list, caseSensitive);
}

TDotNetDesignInfo* TDotNetDesignInfo::Create(TModuleItem& module) {
  return CreateDesignInfo<TDotNetDesignInfo>(module);
}

// A handler shared by several events gets one entry per event but appears once among the method
// names.
void TDotNetDesignInfo::AddEvent(const String& component, const String& event, const String& handler) {
  events_.Add(component, event, handler);
  methodNames_.Add(handler);
}

// ---- TDesignInfoExtractor ----------------------------------------------------------

void TDesignInfoExtractor::Initialize(TModuleItem& model, const TStrings* strings, StringView text) {
  // The model and the strings are kept as pointers, not copied, so both must outlive the scan.
  module_ = &model;
  strings_ = strings;
  text_ = text;
}

// Collects the parts of a dotted name and stops on the token after it: this.button1.Click += gives
// this, button1, Click and leaves the tokenizer on the operator. A token that is no identifier
// gives an empty list and is not consumed. The result is false only at the end of the text, so
// callers must check the list as well.
bool TDesignInfoExtractor::ReadDottedName(TQoBaseTokenizer& tokenizer, std::vector<String>& names) {
  names.clear();
  if (tokenizer.TokenKind() != TTokenKind::Identifier) return tokenizer.TokenKind() != TTokenKind::End;
  for (;;) {
    names.push_back(tokenizer.TokenText());
    if (!tokenizer.NextTokenIs(u".")) return tokenizer.TokenKind() != TTokenKind::End;
    if (!tokenizer.NextIdent()) return tokenizer.TokenKind() != TTokenKind::End;
  }
}

void TDesignInfoExtractor::ScanInitializeComponent(TDotNetDesignInfo& info, TClassItem& cls, TCodeItem& body,
                                                   bool pascal) {
  // These names are recorded before the text is read, so they are there even when the scan stops
  // early.
  info.SetDesignClassName(String(cls.Name()));
  info.MethodNames().Add(u"Dispose");
  info.MethodNames().Add(u"InitializeComponent");
  info.ComponentNames().Add(pascal ? u"Components" : u"components");
  std::unique_ptr<TQoBaseTokenizer> tokenizer;
  if (pascal)
    tokenizer = std::make_unique<TPascalTokenizer>(strings_, text_);
  else
    tokenizer = std::make_unique<TCSharpTokenizer>(strings_, text_);
  TQoBaseTokenizer& t = *tokenizer;
  // Comments and directives, among them the region marks, would otherwise stand between the tokens
  // compared below.
  t.SetSkipKinds(TTokenKinds{TTokenKind::Comment, TTokenKind::Directive});
  const int lastLine = body.GetLastLine() + 1;  // 1-based
  const StringView self = pascal ? StringView(u"Self") : StringView(u"this");
  const auto atEnd = [&] { return t.TokenKind() == TTokenKind::End || t.LineNo() > lastLine; };
  try {
    t.GotoLine(body.LineNr() + 1, 1, true);
    // Past the heading: up to its ";" (Pascal) or to the "{" after its
    // parameters (C#).
    int depth = 0;
    // The depth keeps a semicolon between Pascal parameters from being taken for the end of the
    // heading; only one outside the parentheses counts.
    for (t.NextToken(); !atEnd(); t.NextToken()) {
      if (t.TokenIs(u"(")) ++depth;
      if (t.TokenIs(u")")) --depth;
      if (depth == 0 && t.TokenIs(pascal ? u";" : u"{")) break;
    }
    if (atEnd()) return;
    if (pascal) {
      t.NextToken();
      // The body must begin right after the heading. With local declarations in between, no
      // statement is read.
      if (atEnd() || t.TokenKind() != TTokenKind::Identifier || !AnsiSameText(t.TokenView(), u"begin")) return;
    }
    std::vector<String> names, args, more;
    // Only names qualified with Self or this are taken; an unqualified Button1.Click is ignored.
    const auto isSelf = [&](const std::vector<String>& chain) {
      return !chain.empty() && SameIdent(chain.front(), self, pascal);
    };
    t.NextToken();
    while (!atEnd()) {
      if (!ReadDottedName(t, names) || atEnd()) break;
      if (pascal && names.size() == 1 && AnsiSameText(names[0], u"Include") && t.TokenIs(u"(")) {
        // Include(Self.Button1.Click, Self.Button1Click) gives component Button1, event Click and
        // handler Button1Click. With two parts, as in Self.Load, the event belongs to the form
        // itself and the class name stands for the component.
        t.NextToken();
        if (ReadDottedName(t, args) && t.TokenIs(u",") && isSelf(args) && (args.size() == 2 || args.size() == 3)) {
          t.NextToken();
          if (ReadDottedName(t, more) && t.TokenIs(u")") && isSelf(more) && more.size() == 2)
            info.AddEvent(args.size() == 3 ? args[1] : String(cls.Name()), args.back(), more[1]);
        }
      } else if (!pascal && isSelf(names) && (names.size() == 2 || names.size() == 3) && t.TokenIs(u"+=")) {
        // The C# form is this.button1.Click += new System.EventHandler(this.button1_Click). A
        // handler assigned without new is not recorded.
        t.NextToken();
        if (t.TokenKind() == TTokenKind::Identifier && t.TokenView() == u"new") {
          t.NextToken();
          if (ReadDottedName(t, args) && !args.empty() && t.TokenIs(u"(")) {
            t.NextToken();
            if (ReadDottedName(t, more) && t.TokenIs(u")") && isSelf(more) && more.size() == 2)
              info.AddEvent(names.size() == 3 ? names[1] : String(cls.Name()), names.back(), more[1]);
          }
        }
      } else if (isSelf(names) && names.size() == 2 && t.TokenIs(pascal ? u":=" : u"=")) {
        const String field = names[1];
        t.NextToken();
        bool component = false;
        if (pascal) {
          // Pascal has no new keyword, so a creation is known by the last part of the name:
          // Self.Button1 := System.Windows.Forms.Button.Create.
          component = ReadDottedName(t, args) && !args.empty() && AnsiSameText(args.back(), u"Create");
        } else {
          component = t.TokenKind() == TTokenKind::Identifier && t.TokenView() == u"new";
        }
        // The field test sorts out properties of the form: this.ClientSize = new
        // System.Drawing.Size(...) also creates something, but the class has no such field.
        if (component && cls.FindChild(field, TCodeItems{ckField}) != nullptr) info.ComponentNames().Add(field);
      } else if (isSelf(names) && names.size() == 3 && SameIdent(names[1], u"Controls", pascal) &&
                 SameIdent(names[2], u"Add", pascal) && t.TokenIs(u"(")) {
        // Takes only what is placed on the form itself. In this.panel1.Controls.Add(...) the name
        // has four parts, so the children of a panel are not listed.
        t.NextToken();
        if (ReadDottedName(t, args) && isSelf(args) && args.size() == 2 && t.TokenIs(u")"))
          info.ControlNames().Add(args[1]);
      }
      // On to the next statement.
      while (!atEnd() && !t.TokenIs(u";")) t.NextToken();
      if (atEnd()) break;
      t.NextToken();
    }
  } catch (const Exception&) {
    // Text the tokenizer cannot read ends the scan; what was found stays.
  }
}

// ---- Pascal ------------------------------------------------------------------------

void TPascalDesignInfoExtractor::Initialize(TModuleItem& model, const TStrings* strings, StringView text) {
  TDesignInfoExtractor::Initialize(model, strings, text);
  // The order counts: the .NET search runs only when no form class was found, and the design info
  // is dropped only when both fail.
  if (!FindFormClass() && !FindDotNetDesigner()) model.SetDesignInfo(nullptr);
}

bool TPascalDesignInfoExtractor::FindFormClass() {
  // Only a module that already carries form file information qualifies; this method adds the class
  // name to it and creates nothing.
  auto* info = dynamic_cast<TDFMModuleDesignInfo*>(module_->DesignInfo());
  if (info == nullptr) return false;
  TCodeItem::TCodeItemList classes;
  module_->GetItems(classes, TCodeItems{ckClass}, true);
  if (classes.empty()) return false;
  const auto take = [&](TCodeItem* cls) {
    info->SetDesignClassName(String(cls->Name()));
    return true;
  };
  // A single class is taken without the checks below, even when it is badly formed.
  if (classes.size() == 1) return take(classes.front());
  TCodeItem::TCodeItemList candidates;
  for (TCodeItem* cls : classes)
    if (!cls->GetBadFormat() && cls->LineNr() >= 0 && cls->Visibility() == scPublic) candidates.push_back(cls);
  if (candidates.size() == 1) return take(candidates.front());
  // The first candidate that descends directly from one of these roots wins. A form derived from
  // another form, such as TBaseForm, is left to the scoring below.
  for (TCodeItem* cls : candidates) {
    const String& ancestor = static_cast<TClassItem*>(cls)->Ancestor();
    for (StringView root : {StringView(u"TForm"), StringView(u"TDataModule"), StringView(u"TFrame")})
      if (AnsiSameText(ancestor, root)) return take(cls);
  }
  // The classes with fields or methods in the default section, and their score.
  TCodeItem::TCodeItemList designed;
  std::vector<int> scores;
  for (TCodeItem* cls : candidates) {
    bool hasMember = false;
    int score = 0;
    bool zero = false;
    for (int i = 0; i < cls->GetChildCount(); ++i) {
      const TCodeItem* child = cls->GetChild(i);
      // Only the section before any visibility keyword counts, where the form designer keeps its
      // components and event handlers.
      if (child->Visibility() != scDefault || child->Kind() == ckVisibility) continue;
      ++score;
      if (child->Kind() == ckField || child->Kind() == ckMethod) hasMember = true;
      // Such a member speaks against designer code. It sets the score to 0 but keeps the class in
      // the running, so it can still win when no other class scores higher.
      if (child->Kind() == ckProperty || child->Kind() == ckEvent || child->Kind() == ckResClause) zero = true;
    }
    if (!hasMember) continue;
    designed.push_back(cls);
    scores.push_back(zero ? 0 : score);
  }
  if (designed.empty()) return false;
  size_t best = 0;
  // The strict comparison lets the earlier class win a tie. With scores 5, 0 and 5 the first is
  // taken.
  for (size_t i = 1; i < designed.size(); ++i)
    if (scores[i] > scores[best]) best = i;
  return take(designed[best]);
}

bool TPascalDesignInfoExtractor::FindDotNetDesigner() {
  if (module_->RootRegion().GetRegionCount() == 0) return false;
  TCodeItem::TCodeItemList classes;
  module_->GetItems(classes, TCodeItems{ckClass}, true);
  for (TCodeItem* item : classes) {
    if (item->Parent() != nullptr && item->Parent()->Kind() == ckClass) continue;  // not directly in the module
    auto* cls = static_cast<TClassItem*>(item);
    if (!cls->HasRegionWarning()) continue;
    const TCodeItem* components = FindMember(*cls, u"Components", ckField, scStrictPrivate, true);
    if (components == nullptr || !IsContainerType(FieldType(*components), true)) continue;
    // The class holds only the declaration; the statements are in the implementation, so without a
    // linked body that has a line the class is passed over.
    TCodeItem* method = FindMember(*cls, u"InitializeComponent", ckMethod, scStrictPrivate, true);
    TCodeItem* impl = method ? method->GetImplementationLink() : nullptr;
    if (impl == nullptr || impl->Kind() != ckMethodImpl || impl->LineNr() < 0) continue;
    // Created only after all tests have passed, so a rejected class leaves no design info behind.
    // The first class that fits ends the search.
    TDotNetDesignInfo* info = TDotNetDesignInfo::Create(*module_);
    ScanInitializeComponent(*info, *cls, *impl, true);
    return true;
  }
  return false;
}

// ---- C# ----------------------------------------------------------------------------

void TCSharpDesignInfoExtractor::Initialize(TModuleItem& model, const TStrings* strings, StringView text) {
  TDesignInfoExtractor::Initialize(model, strings, text);
  // The region count is tested first, which spares modules without regions the walk through the
  // whole tree.
  if (model.RootRegion().GetRegionCount() == 0 || !FindDesigner(model)) model.SetDesignInfo(nullptr);
}

// Walks depth first: a class is tested itself before the types inside it, and the first match ends
// the whole search.
bool TCSharpDesignInfoExtractor::FindDesigner(TCodeItem& container) {
  for (int i = 0; i < container.GetChildCount(); ++i) {
    TCodeItem* child = container.GetChild(i);
    if (child->Kind() == ckClass && IsItemInRegion(*module_, *child)) {
      auto* cls = static_cast<TClassItem*>(child);
      const TCodeItem* components = FindMember(*cls, u"components", ckField, kCSPrivate, false);
      TCodeItem* method = FindMember(*cls, u"InitializeComponent", ckMethod, kCSPrivate, false);
      if (components != nullptr && IsContainerType(FieldType(*components), false) && method != nullptr &&
          method->LineNr() >= 0 && method->GetLastLine() > method->LineNr()) {
        ScanInitializeComponent(*TDotNetDesignInfo::Create(*module_), *cls, *method, false);
        return true;
      }
    }
    if (child->Kind() == ckNameSpace || child->Kind() == ckClass || child->Kind() == ckModuleSection) {
      if (FindDesigner(*child)) return true;
    }
  }
  return false;
}

// ---- registration ------------------------------------------------------------------

std::unique_ptr<TDesignInfoExtractorBase> CreatePascalDesignInfoExtractor() {
  return std::make_unique<TPascalDesignInfoExtractor>();
}

std::unique_ptr<TDesignInfoExtractorBase> CreateCSharpDesignInfoExtractor() {
  return std::make_unique<TCSharpDesignInfoExtractor>();
}

void RegisterDesignInfoExtractors() {
  SetPascalDesignInfoExtractorClass(&CreatePascalDesignInfoExtractor);
  SetCSharpDesignInfoExtractorClass(&CreateCSharpDesignInfoExtractor);
}

// Puts back nullptr for both languages, so no pointer to these factories is left should this code
// be unloaded.
void UnregisterDesignInfoExtractors() {
  SetPascalDesignInfoExtractorClass(nullptr);
  SetCSharpDesignInfoExtractorClass(nullptr);
}

}  // namespace qor
