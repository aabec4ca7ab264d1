// Rearranging the members of a Pascal class, or the stand-alone routines of
// a module, in an order a caller chooses (the rearrange dialog, member
// sorting, "Order implementations like interface").
//
// RearrangeClass collects the candidate lists and hands them to an
// arrangement callback, which reorders (or shrinks) them in place and sets
// the flags saying what to rewrite; ApplyRearrangement writes the new order.
//
// Candidate lists:
//   - a class-kind item: Members are its fields, methods, properties, events
//     and resolution clauses (SortableMembers); Implementations are the
//     placed implementations (ImplRef) of its methods, in position order;
//   - the module: Members are its public stand-alone routines and
//     Implementations its private ones (forward declarations and local
//     routines in neither), Implementations in position order.
//
// Writing (inside one edit transaction, after the history item and the
// regions are brought up to date):
//   - implementations (kArrangeImplementations): those that touch a source
//     region ({$REGION}) leave the list and stay where they are. The rest are
//     split into runs, items that nothing but comments and blank lines
//     separate; each run is deleted and written again with its items in the
//     list's order, each followed by an empty line (the last one dropped), at
//     the line where the first of them started, with an empty line before
//     and after it unless one is there. Nothing moves across a declaration
//     or a compiler directive between two items: it would leave the
//     declarations it uses, or enter or leave conditional code. For the
//     module, the forward declarations of listed routines that lie below the
//     first listed routine go in front of them.
//   - module members (kArrangeMembers): the same, each member written from
//     its source lines, or as its prolog and regenerated declaration with
//     kArrangeRegenerate (or when it is not placed: it goes with the first
//     run).
//   - class members (kArrangeMembers): the class body (the lines between
//     its header and its last line) is rebuilt by the member sorter
//     (MemberSorter.h; the reformatting one with kArrangeRegenerate). The
//     sorter keeps every member the list leaves out, after the listed ones
//     in source order, and the comment lines that belong to no member: a
//     shrunk list never drops a member.
//
// Refusals (EQoToolsException, before anything is written):
// kVariantRecordsNotSortable, kNestedTypesNotSortable, kBadFormattedItem
// for an item that shares a line with another item, and the sorter's
// refusals. A class whose body holds compiler directives asks
// kClassHasDirectives (OK / Cancel, through AskUser); anything but OK ends
// quietly with nothing changed. ENothingToArrange when both lists are
// empty: callers that arrange many classes skip such a class.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "foundation/core/QoExceptions.h"
#include "platform/rtl/text/String.h"

namespace qor {

class TCodeItem;
class TModuleEditor;

inline constexpr const Char* kClassHasDirectives =
    u"Class %s contains compiler directives.\r\nSorting will erase these. Continue anyway?";
inline constexpr const Char* kNothingToArrange = u"Nothing to rearrange";

QOR_DECLARE_EXCEPTION(ENothingToArrange, EQoToolsException);

// The flags an arrangement callback sets.
using TArrangeFlags = uint8_t;
inline constexpr TArrangeFlags kArrangeMembers = 1;          // rewrite the members (declarations)
inline constexpr TArrangeFlags kArrangeImplementations = 2;  // rewrite the implementations
inline constexpr TArrangeFlags kArrangeRegenerate = 4;       // regenerate the members' text

// Reorders (or shrinks) the lists in place and sets flags (0 on entry);
// true to apply.
using TArrangeFunc = std::function<bool(TCodeItem& item, std::vector<TCodeItem*>& members,
                                        std::vector<TCodeItem*>& implementations, TArrangeFlags& flags)>;

// Nothing for nullptr, a stub class, or an item that is neither a class
// kind nor the module.
void RearrangeClass(TModuleEditor& editor, TCodeItem* item, const TArrangeFunc& arrange);

// Nothing unless a list is non-empty and flags hold kArrangeMembers or
// kArrangeImplementations. Members of an item that is neither a class kind
// nor the module: the editor's not-implemented error.
void ApplyRearrangement(TModuleEditor& editor, TCodeItem& item, std::vector<TCodeItem*> members, TArrangeFlags flags,
                        std::vector<TCodeItem*> implementations);

// The callback of "Order implementations like interface": flags become
// kArrangeImplementations; implementations that are no routine or have no
// declaration (DeclRef) leave the list, the rest are sorted by the line of
// their declaration, equal lines by name. Answers true.
bool ArrangeImplementationsLikeDeclarations(TCodeItem& item, std::vector<TCodeItem*>& members,
                                            std::vector<TCodeItem*>& implementations, TArrangeFlags& flags);

}  // namespace qor
