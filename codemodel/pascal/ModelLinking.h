// The passes that run over a finished Pascal model after a complete parse:
//
//   1. ReportClassWarnings        class warnings become messages
//   2. LinkMethodImplementations  method implementations are linked to the
//                                 method declarations of their classes
//   3. LinkProcedures             stand-alone procedures are linked to their
//                                 declarations
//
// The links (DeclRef / ImplRef) are what editors use to jump between a
// declaration and its body and to change both together. Every implementation
// ends up reachable from a class: an implementation whose class is missing
// gets a stub class, one whose declaration is missing a stub method. The
// passes read only the model and the settings given; they raise nothing
// (every missing counterpart becomes a stub or a warning). The C# parser runs
// pass 1 alone.
//
// Names compare ignoring case. A class's reference name is its scoped
// generic name (TCodeItem::GetScopedGenericName: every part in arity form),
// the same form as a method implementation's RefBaseClass, so that an
// implementation written with other type parameter names still finds its
// class.
//
// Cost: linear in the number of items: classes and routines meet their
// counterparts through hash tables of their names (a class's scoped name is
// hashed part by part, never built), and only the names that leave
// something to report are sorted; overloads are paired through a table of
// their keys, made only where the parameter texts cannot tell. A model walk
// is made once for both linking passes.
#pragma once

#include <vector>

#include "codemodel/base/CodeModelTypes.h"
#include "codemodel/model/items/ModuleItem.h"
#include "codemodel/parse/ModuleExplorer.h"

namespace qor {

class TProcItem;

inline constexpr const Char* kClassInterfaceNotFound = u"Class %s interface not found";
inline constexpr const Char* kDeclarationNotFound = u"%s.%s declaration not found";
inline constexpr const Char* kDifferentParameterList =
    u"Associated method implementation with different parameter list";

// Pass 1 is ReportClassWarnings (codemodel/parse/ModuleExplorer.h), shared
// with the C# parser.

// Pass 2. Every class-like item of the model's type registry whose kind has
// method bodies (class, object, helper, record helper; records too in every
// mode but dlmDelphi7Win32 and dlmDelphi9Win32) has its ckMethod children
// matched with the top-level method implementations whose RefBaseClass is
// its reference name; several classes of one reference name (the branches
// of a conditional) are matched together, so that each implementation links
// to the copy that declares it, and stub methods go to the first copy that
// is not bad-format. Then, for each implementation whose RefBaseClass names
// no class-like item of the model (interfaces and records of the two old
// modes count as present), one stub class (BadFormat, Stub, Name =
// BaseClass, generic name = RefBaseClass) is appended to the model with the
// warning "Class %s interface not found" at the first such implementation,
// and all implementations of that class get stub methods without further
// warnings.
void LinkMethodImplementations(TModuleItem& model, TDelphiLanguageMode mode, TMessagesItem& messages);

// Pass 3. The top-level procedures are split, in model order, into
// declarations (LineNr below the model's implementation line, or forward and
// not external) and implementations; each is made public when it lies before
// the implementation line, private otherwise (with no implementation line,
// every procedure is private). The two lists are matched with the model as
// owner. Nested routines are not linked.
void LinkProcedures(TModuleItem& model, TMessagesItem& messages);

// Links declarations to implementations of the same generic name and overload
// key (TProcItem::GetOverloadKey), both ignoring case. When one declaration
// and one implementation of a name are left over, they are linked with the
// warning "Associated method implementation with different parameter list".
// Implementations still unlinked get, when owner is a class item, a stub
// method (a copy of the implementation, Stub set) linked both ways, and,
// unless the class is a stub itself, the warning "%s.%s declaration not
// found" (class name, implementation name). Warnings go at the
// implementation's line + 1 and start column. Unmatched procedures and
// declarations stay unlinked. The names are reported on from the highest
// (upper case, by code unit) down while declarations are left, that is down
// to the highest implemented name not above the lowest declared one; the
// names below it then from the lowest up (all from the lowest up when there
// are no declarations). Within a name the implementations keep their order;
// stub methods are added in the same order.
void MatchRoutines(TCodeItem& owner, std::vector<TProcItem*> declarations, std::vector<TProcItem*> implementations,
                   TMessagesItem& messages);

// The three passes in order, as a complete Pascal parse runs them.
void RunPascalLinkingPasses(TModuleItem& model, TMessagesItem& messages, TClassItemWarnings messageFlags,
                            bool detailedMetaDataHints, TDelphiLanguageMode mode);

}  // namespace qor
