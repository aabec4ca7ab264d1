/*
 * Turns copied items into Pascal text by taking line ranges from the model and the text itself
 * from source, so both must describe the same state of the module. The list is first reduced to
 * placed items in line order. Routines are then written as they stand, while other kinds are split
 * by visibility into the two parts of a unit, followed by the method bodies. TCopyWriter writes
 * the items for both forms.
 */
#include "editing/PascalCopyBuffer.h"

#include <algorithm>

#include "codemodel/model/CodeItem.h"
#include "codemodel/model/MemberItems.h"
#include "foundation/QoExceptions.h"
#include "foundation/TextStreams.h"
#include "platform/rtl/SysUtils.h"

namespace qor {

namespace {

// The type declarations a "type" line stands before.
constexpr TCodeItems kTypeKinds =
    kClassLikeKinds | TCodeItems{ckDelegate, ckFunctionPointer, ckMethodReference, ckEnum, ckUnhandledType};

class TCopyWriter {
 public:
  TCopyWriter(const TStrings& source, TTextStream& stream) : source_(source), stream_(stream) {}

  // The item's lines, prolog included, then an empty line.
  void WriteItem(const TCodeItem& item) {
    const int first = std::max(0, item.GetStartLine());
    // The later of EndLine and LineNr ends the range, so the item's own line is included. With an
    // empty source last is -1 and only the empty line is written.
    const int last = std::min(std::max(item.EndLine(), item.LineNr()), source_.Count() - 1);
    for (int i = first; i <= last; ++i) stream_.WriteLine(source_.Get(i));
    stream_.NewLine();
  }

  // The declarations, with a "type" line before each run of types.
  void WriteDeclarations(const TEntityList& items) {
    bool inTypes = false;
    for (const TCodeItem* item : items) {
      const bool isType = kTypeKinds.Contains(item->Kind());
      // A non-type item ends the run, so the next type needs a new "type" line: class, class,
      // function, enum gives one before the first class and one before the enum.
      if (isType && !inTypes) stream_.WriteLine(u"type");
      inTypes = isType;
      WriteItem(*item);
    }
  }

  // The implementations of a routine, or of a classifier's methods (nested
  // classifiers included).
  void WriteImplementations(const TCodeItem& item) {
    if (IsRoutineKind(item.Kind())) {
      const auto* proc = dynamic_cast<const TProcItem*>(&item);
      // A routine that is its own implementation has already been written by WriteDeclarations and
      // would otherwise appear twice.
      if (proc != nullptr && proc->ImplRef() != nullptr && proc->ImplRef() != proc) WriteItem(*proc->ImplRef());
      return;
    }
    if (!IsClassLikeKind(item.Kind())) return;
    for (int i = 0; i < item.GetChildCount(); ++i) WriteImplementations(*item.GetChild(i));
  }

 private:
  const TStrings& source_;
  TTextStream& stream_;
};

}  // namespace

void WritePascalCopyBuffer(TEntityCopyKind copyKind, const TEntityList& list, const TStrings& source,
                           TTextStream& stream) {
  // Refused before the first write, so the stream stays untouched on failure.
  if (copyKind != eckClass && copyKind != eckModule && copyKind != eckProcedure)
    throw EQoToolsException(Format(u"Copy kind %d is not written for Pascal", {static_cast<int>(copyKind)}));
  TEntityList items;
  for (TCodeItem* item : list) {
    if (item != nullptr && item->LineNr() >= 0) items.push_back(item);
  }
  // Stable, so items on the same line keep their order from the list.
  std::stable_sort(items.begin(), items.end(),
                   [](const TCodeItem* a, const TCodeItem* b) { return a->LineNr() < b->LineNr(); });
  TCopyWriter writer(source, stream);
  stream.WriteLine(EntityClipboardHeader(copyKind, TSourceLanguageKind::lanPascal));
  if (copyKind == eckProcedure) {
    for (const TCodeItem* item : items) writer.WriteItem(*item);
    return;
  }
  TEntityList published;
  TEntityList privates;
  for (TCodeItem* item : items) (item->GetIsPublic() ? published : privates).push_back(item);
  stream.WriteLine(String(u"unit ") + kCopyBufferUnitName + u";");
  stream.NewLine();
  stream.WriteLine(u"interface");
  stream.NewLine();
  writer.WriteDeclarations(published);
  stream.NewLine();
  stream.WriteLine(u"implementation");
  stream.NewLine();
  writer.WriteDeclarations(privates);
  for (const TCodeItem* item : items) writer.WriteImplementations(*item);
  stream.WriteLine(u"end.");
}

}  // namespace qor
