/*
 * Compares the order in which a class's members stand in the source with the order the user's
 * sorting options ask for, and adds one hint for a class where they differ. The Pascal extractor
 * sorts a copy of the list and compares the two, while the C# one compares neighbours and needs no
 * copy. RunSortingHints adds to the caller's list under the user's live settings; CheckSorting
 * forces the check, collects into a list of its own and shows the texts. Sorting works on local
 * vectors of pointers, so the class keeps its own child order.
 */
#include "explorer/views/SortingHints.h"

#include <memory>
#include <vector>

#include "codemodel/language/MemberSorting.h"
#include "codemodel/model/items/ClassItems.h"
#include "codemodel/model/items/MemberItems.h"
#include "codemodel/model/items/ModuleItem.h"
#include "editing/sorting/CSharpSortOrder.h"
#include "editing/views/EditorInterfaces.h"
#include "explorer/views/DisplayCache.h"
#include "foundation/core/UserQuestions.h"
#include "platform/rtl/system/Sort.h"
#include "platform/rtl/system/SysUtils.h"

namespace qor {

namespace {

void AddHint(TMessagesItem& messages, const TCodeItem& cls) {
  // Lines and columns of messages are 1-based.
  TMessageDetails* message = messages.AddMessage(Format(kNotSortedHint, {cls.Name()}), cls.LineNr() + 1,
                                                 cls.Indention() + 1, TMessageSeverity::Hint);
  message->Category = kUnsortedClassesCategory;
}

// The class types of the module, all nesting levels.
std::vector<TClassItem*> ClassesOf(const TModuleItem& module) {
  std::vector<TClassItem*> classes;
  for (TTypeItem* type : module.Types())
    if (auto* cls = dynamic_cast<TClassItem*>(type); cls != nullptr && IsClassLikeKind(cls->Kind()))
      classes.push_back(cls);
  return classes;
}

bool InSourceOrderAlready(const std::vector<TCodeItem*>& inSource, TMemberOrder mode, TDetailsSortOptions options) {
  // The equality below is by pointer and place. Members A, C, B that sort to A, B, C differ at the
  // second place, so the class counts as unsorted; an empty list or a single member passes.
  std::vector<TCodeItem*> sorted = inSource;
  SortMembers(sorted, mode, options, false);
  return sorted == inSource;
}

// Sets the baseline for InSourceOrderAlready: the children are taken in the order of the class's
// list, and only this sort makes that the order of the text.
void SortByPosition(std::vector<TCodeItem*>& list) {
  SafeSort(list, [](const TCodeItem* a, const TCodeItem* b) { return CompareByPosition(a, b); });
}

}  // namespace

bool TSortingHintsExtractor::IsDesignedClass(const String& name) const {
  return designer_ != nullptr && designer_->IsDesignedClass(name);
}

void TPascalSortingHintsExtractor::Extract(TMessagesItem& messages, bool forced) {
  const TPascalSortingOptions* options = PascalSortingOptions();
  if (options == nullptr) return;
  const TQorSortingHints hints = options->SortingHints();
  if (!forced && !hints.Contains(shShowHints)) return;
  const TMemberOrder intfMode = options->ClassIntfSortMode();
  const TMemberOrder implMode = options->ClassImplSortMode();
  // With both modes at code order any arrangement is right, so no class needs to be looked at.
  if (intfMode == moCode && implMode == moCode) return;
  const TDetailsSortOptions intfOptions = options->ClassIntfSortOptions();
  const TDetailsSortOptions implOptions = options->ClassImplSortOptions();
  for (TClassItem* cls : ClassesOf(module_)) {
    if (cls->LineNr() == -1) continue;
    if (cls->Kind() == ckRecord && !hints.Contains(shRecords)) continue;
    if (cls->HasVariantSection()) continue;
    if (cls->IsAbstractClass() && !hints.Contains(shDirectiveClass)) continue;
    if (cls->Kind() == ckClass && !hints.Contains(shDesignerClass) && IsDesignedClass(String(cls->Name()))) continue;
    if (!forced && cls->HasNestedTypes()) continue;
    bool sorted = true;
    if (intfMode != moCode) {
      // The property links decide which members are accessors. They are refreshed before the sort
      // when one of these two access options is on, as old links would group the wrong methods.
      if (intfOptions.Contains(dsoGroupAccess) || intfOptions.Contains(dsoAccessLast)) cls->RefreshPropertyLinks();
      std::vector<TCodeItem*> members;
      for (int i = 0; i < cls->GetChildCount(); ++i) {
        TCodeItem* child = cls->GetChild(i);
        if (dynamic_cast<TMemberItem*>(child) != nullptr && child->LineNr() > 0) members.push_back(child);
      }
      SortByPosition(members);
      sorted = InSourceOrderAlready(members, intfMode, intfOptions);
    }
    // The implementations are checked only if the declarations passed. One hint covers the class,
    // so a second failure would add nothing.
    if (sorted && implMode != moCode) {
      std::vector<TCodeItem*> implementations;
      for (int i = 0; i < cls->GetChildCount(); ++i) {
        const auto* method = dynamic_cast<const TProcItem*>(cls->GetChild(i));
        if (method == nullptr || method->Kind() != ckMethod) continue;
        // A method without a body, an abstract one for instance, has no implementation to place
        // and is left out.
        TProcItem* impl = method->ImplRef();
        if (impl != nullptr && impl->LineNr() >= 0) implementations.push_back(impl);
      }
      SortByPosition(implementations);
      // Pascal writes visibility only in the class declaration. It is copied to the
      // implementations before the sort, so that an order by visibility has something to go by.
      CopyDeclarationVisibility(implementations);
      sorted = InSourceOrderAlready(implementations, implMode, implOptions);
    }
    if (!sorted) AddHint(messages, *cls);
  }
}

void TCSharpSortingHintsExtractor::Extract(TMessagesItem& messages, bool forced) {
  const TCSharpSortingOptions* options = CSharpSortingOptions();
  if (options == nullptr) return;
  const TQorSortingHints hints = options->SortingHints();
  // Forcing the check overrides shShowHints but not the sort mode: with code order there is
  // nothing to compare, even on request.
  if ((!forced && !hints.Contains(shShowHints)) || options->SortMode() == moCode) return;
  const TCSCompare compare = CSCompareFunc(options->SortMode());
  for (TClassItem* cls : ClassesOf(module_)) {
    if (cls->LineNr() == -1) continue;
    if (cls->Kind() == ckRecord && !hints.Contains(shRecords)) continue;
    if (cls->IsAbstractClass() && !hints.Contains(shDirectiveClass)) continue;
    if (!hints.Contains(shDesignerClass) && IsDesignedClass(String(cls->Name()))) continue;
    // Starts at the second child, so a class with none or one is in order. For ranks 1, 3, 2 the
    // pair 1, 3 passes and 3, 2 gives the hint; the break keeps it to one hint per class.
    for (int i = 1; i < cls->GetChildCount(); ++i) {
      if (compare(cls->GetChild(i - 1), cls->GetChild(i)) > 0) {
        AddHint(messages, *cls);
        break;
      }
    }
  }
}

void RunSortingHints(TModuleItem& module, TDesignerInterface* designer, TMessagesItem& messages) {
  std::unique_ptr<TSortingHintsExtractor> extractor;
  if (DefaultLanguageKind(module.GetLanguageKind()) == TSourceLanguageKind::lanPascal)
    extractor = std::make_unique<TPascalSortingHintsExtractor>(module, designer);
  else
    extractor = std::make_unique<TCSharpSortingHintsExtractor>(module, designer);
  extractor->Extract(messages, false);
}

String CheckSorting(TModuleItem& module, TDesignerInterface* designer) {
  std::unique_ptr<TSortingHintsExtractor> extractor;
  if (DefaultLanguageKind(module.GetLanguageKind()) == TSourceLanguageKind::lanPascal)
    extractor = std::make_unique<TPascalSortingHintsExtractor>(module, designer);
  else
    extractor = std::make_unique<TCSharpSortingHintsExtractor>(module, designer);
  // A local list, so the forced check leaves the explorer's live hints as they are.
  TMessagesItem messages;
  extractor->Extract(messages, true);
  String text;
  if (messages.GetMsgCount() == 0) {
    text = kAllClassesSorted;
  } else {
    for (int i = 0; i < messages.GetMsgCount(); ++i) text += messages.GetMessage(i)->Text + u"\n";
  }
  AskUser(text, TMsgDlgType::mtInformation, TMsgDlgButtons{TMsgDlgBtn::mbOK});
  return text;
}

}  // namespace qor
