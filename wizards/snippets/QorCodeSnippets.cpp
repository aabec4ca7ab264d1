/*
 * Fills the snippet stores with the built-in property and method snippets for C# and Pascal. The
 * start-up entry fetches the process's stores and hands them to the registration function, which
 * asks for one store per language and passes it to a helper that adds the types. Snippet code is
 * template text with <!name!> tags, and the tags used below are all named in the macro list of
 * their type.
 */
#include "wizards/snippets/QorCodeSnippets.h"

#include <vector>

#include "codemodel/base/SourceLanguageKind.h"

namespace qor {

namespace {

struct SnippetDef {
  const Char* name;
  const Char* code;
};

// A type is registered only once: its macro names and snippets belong to
// its first registration.
void Register(TCodeSnippetStore& store, const Char* typeName, std::vector<String> macroNames,
              std::initializer_list<SnippetDef> snippets) {
  if (store.HasSnippetType(typeName)) return;
  TCodeSnippetType* type = store.AddSnippetType(typeName);
  type->SetMacroNames(std::move(macroNames));
  for (const SnippetDef& s : snippets) {
    // A name that is already there is skipped, so of two equal entries in one list the first
    // stays.
    if (type->FindSnippet(s.name) == nullptr) type->AddPredefined(s.name, s.code);
  }
}

const std::vector<String> kCSharpPropertyMacros = {u"Classname", u"TrimmedClassName", u"PropertyName", u"FieldName",
                                                   u"PropertyType"};
// WriteParam is here because a Pascal setter names its own parameter, while in C# it is the fixed
// word value.
const std::vector<String> kPascalPropertyMacros = {u"Classname",  u"TrimmedClassName", u"PropertyName",
                                                   u"FieldName",  u"PropertyType",     u"GetterName",
                                                   u"SetterName", u"WriteParam"};
const std::vector<String> kMethodMacros = {u"Classname",  u"TrimmedClassName",    u"MemberName",       u"CallParams",
                                           u"ReturnType", u"CallInheritedMethod", u"DefaultMethodBody"};

void RegisterMethodImplementation(TCodeSnippetStore& store) {
  // Both snippets are a single tag, so their text comes wholly from the macro's value and the same
  // pair serves both languages.
  Register(store, kMethodImplementationSnippets, kMethodMacros,
           {{u"Default method body", u"<!DefaultMethodBody!>"},
            {u"Call inherited / base method", u"<!CallInheritedMethod!>"}});
}

}  // namespace

void RegisterDefaultSnippetTypes(TCodeSnippetStores& stores) {
  TCodeSnippetStore& cs = stores.StoreFor(static_cast<std::uint8_t>(TSourceLanguageKind::lanCSharp));
  Register(cs, kPropertyGetterSnippets, kCSharpPropertyMacros, {{u"Read Code", u"return <!FieldName!>;"}});
  // With FieldName set to count, the extended form tests count != value before it assigns.
  Register(cs, kPropertySetterSnippets, kCSharpPropertyMacros,
           {{u"Write Code", u"<!FieldName!> = value;"},
            {u"Ext. Write Code", u"if (<!FieldName!> != value) {\r\t<!FieldName!> = value;\r}"}});
  RegisterMethodImplementation(cs);

  TCodeSnippetStore& pas = stores.StoreFor(static_cast<std::uint8_t>(TSourceLanguageKind::lanPascal));
  Register(pas, kPropertyGetterSnippets, kPascalPropertyMacros, {{u"Read Code", u"Result := <!FieldName!>;"}});
  Register(pas, kPropertySetterSnippets, kPascalPropertyMacros,
           {{u"Write Code", u"<!FieldName!> := <!WriteParam!>;"},
            {u"Ext. Write Code",
             u"if <!FieldName!> <> <!WriteParam!> then\rbegin\r\t<!FieldName!> := <!WriteParam!>;\rend;"}});
  RegisterMethodImplementation(pas);
}

void InitQorCodeSnippets() {
  // Without stores nothing is registered and no error is raised.
  if (TCodeSnippetStores* stores = CodeSnippetStores()) RegisterDefaultSnippetTypes(*stores);
}

}  // namespace qor
