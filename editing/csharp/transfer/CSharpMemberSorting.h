// Sorting and rearranging the members of C# containers: a classifier, a
// namespace, an enum or the module.
//
// RearrangeCSharpMembers hands the container's children to an arrangement
// callback, which reorders them and answers whether to apply; the text
// between the container's braces is then rebuilt by the C# member sorter
// (editing/sorting/MemberSorter.h), which keeps every member and comment.
// A class whose body holds compiler directives asks first (kClassHasDirectives,
// OK / Cancel): the user may let the sort go on. SortSelectedMembers sorts
// only the members the selection spans, which must belong to one class or
// namespace. Each operation is one transaction and refuses before its first
// write. Main thread only.
#pragma once

#include <functional>
#include <vector>

#include "editing/core/ModuleEditorIntf.h"
#include "platform/rtl/text/String.h"

namespace qor {

class TCodeItem;
class TCSharpModuleEditor;

inline constexpr const Char* kNoBlockToRearrange = u"Cannot rearrange entity without Block";
inline constexpr const Char* kNoMembersSelected = u"No members selected in source";
inline constexpr const Char* kSelectSeveralMembers =
    u"For sorting multiple members within the same class should be selected";
inline constexpr const Char* kOnlySameClassMembers = u"Only members of the same class can be sorted";
inline constexpr const Char* kOnlyClassAndNamespaceMembers = u"Only members of classes and namespaces can be sorted";

// Reorders the list in place; true to apply.
using TCSharpArrangeFunc = std::function<bool(TCodeItem& container, std::vector<TCodeItem*>& list)>;

// The list in the order of the C# sort mode (CSCompareFunc); true.
bool RearrangeByDefaultOrder(TCodeItem& container, std::vector<TCodeItem*>& list);
// Nothing for nullptr or an item that is no container; kBadOrIrregularEntity
// for an unplaced or bad-formatted one; ENothingToArrange with fewer than
// two children; kNoBlockToRearrange without braces.
void RearrangeCSharpMembers(TCSharpModuleEditor& editor, TCodeItem* container, const TCSharpArrangeFunc& arrange);
// Each listed container (duplicates and nested entries out), the last
// first, in the default order.
void SortCSharpMembers(TCSharpModuleEditor& editor, const TEntityList& list);
// The classifier at the caret in the default order.
void SortCSharpClass(TCSharpModuleEditor& editor);
// The members the selection spans in the default order.
void SortSelectedCSharpMembers(TCSharpModuleEditor& editor);

}  // namespace qor
