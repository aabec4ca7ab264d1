/*
 * Writes code items as clipboard text: a header line, then either the bare routines or a small
 * unit with an interface and an implementation part. Item text is copied from the source lines and
 * not rebuilt from the model. Collect prepares the sorted list, and WriteSection then writes the
 * items of one section and gathers the method bodies of its classes, which follow at the end.
 */
#include "editing/pascal/editor/PascalEntityCopier.h"

#include <algorithm>

#include "codemodel/model/items/ClassItems.h"
#include "codemodel/model/items/CodeItem.h"
#include "codemodel/model/items/MemberItems.h"
#include "editing/pascal/editor/PascalModuleEditor.h"
#include "editing/pascal/editor/PastedModule.h"
#include "foundation/core/QoExceptions.h"
#include "foundation/text/TextStreams.h"

namespace qor {

namespace {

// The kinds a copy takes.
constexpr TCodeItems kCopiedKinds = kPascalTypeKinds | TCodeItems{ckUses, ckProcedure};

}  // namespace

TPascalEntityCopier::TPascalEntityCopier(TTextStream& stream, const TStrings& lines) : stream_(stream), lines_(lines) {}

void TPascalEntityCopier::CopyClass(TCodeItem& classItem) { WriteEntities(TEntityList{&classItem}, eckClass); }

// A listed routine brings in its declaration and its implementation, whichever of them was listed.
// Unplaced and repeated items are dropped, and the sort makes the result independent of the list's
// order.
void TPascalEntityCopier::Collect(const TEntityList& list) {
  items_.clear();
  auto add = [this](TCodeItem* item) {
    if (item == nullptr || item->LineNr() < 0) return;
    if (std::find(items_.begin(), items_.end(), item) == items_.end()) items_.push_back(item);
  };
  for (TCodeItem* entry : list) {
    if (entry == nullptr) continue;
    if (auto* routine = dynamic_cast<TProcData*>(entry)) {
      add(routine->DeclRef());
      add(routine->ImplRef());
    }
    if (kCopiedKinds.Contains(entry->Kind())) add(entry);
  }
  std::stable_sort(items_.begin(), items_.end(), ItemsByPosition);
}

void TPascalEntityCopier::WriteItem(const TCodeItem& item) {
  const int first = std::max(0, item.GetStartLine());
  const int last = std::min(std::max(item.GetLastLine(), item.LineNr()), lines_.Count() - 1);
  for (int i = first; i <= last; ++i) stream_.WriteLine(lines_.Get(i));
  stream_.NewLine();
}

void TPascalEntityCopier::WriteSection(bool interfaceSection) {
  const TVisibilities visibilities =
      interfaceSection ? kInterfaceSectionVisibilities : kImplementationSectionVisibilities;
  bool inTypes = false;
  for (TCodeItem* item : items_) {
    if (!visibilities.Contains(item->Visibility())) continue;
    const bool isType = kPascalTypeKinds.Contains(item->Kind());
    // One type keyword serves a run of types. A routine or uses clause ends the run, so the next
    // type needs the keyword again.
    if (isType && !inTypes) stream_.WriteLine(u"type");
    inTypes = isType;
    WriteItem(*item);
    if (const auto* classItem = dynamic_cast<const TClassItem*>(item); classItem != nullptr && isType) {
      TCodeItem::TCodeItemList implementations;
      classItem->CollectMethodImplementations(implementations);
      for (TCodeItem* implementation : implementations) {
        // The search keeps a body reported by more than one class from being written twice.
        if (implementation != nullptr && implementation->LineNr() >= 0 &&
            std::find(methodImplementations_.begin(), methodImplementations_.end(), implementation) ==
                methodImplementations_.end())
          methodImplementations_.push_back(implementation);
      }
    }
  }
}

void TPascalEntityCopier::WriteEntities(const TEntityList& list, TEntityCopyKind copyKind) {
  // Refused before the signature line: a stream never receives a copy that
  // cannot be completed.
  if (copyKind == eckNamespace || copyKind == eckEnum) RaiseNotImplemented({});
  Collect(list);
  // WriteSection only appends to this list, so a second copy by the same object has to start
  // empty.
  methodImplementations_.clear();
  stream_.WriteLine(EntityClipboardHeader(copyKind, TSourceLanguageKind::lanPascal));
  if (copyKind == eckProcedure) {
    for (const TCodeItem* item : items_) WriteItem(*item);
    return;
  }
  stream_.WriteLine(String(u"unit ") + kCopyBufferUnitName + u";");
  stream_.NewLine();
  stream_.WriteLine(u"interface");
  stream_.NewLine();
  WriteSection(true);
  stream_.NewLine();
  stream_.WriteLine(u"implementation");
  stream_.NewLine();
  WriteSection(false);
  stream_.NewLine();
  // The bodies were gathered class by class; sorting brings them back into source order.
  std::stable_sort(methodImplementations_.begin(), methodImplementations_.end(), ItemsByPosition);
  for (const TCodeItem* implementation : methodImplementations_) WriteItem(*implementation);
  stream_.WriteLine(u"end.");
}

}  // namespace qor
