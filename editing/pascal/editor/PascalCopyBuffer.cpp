/*
 * Builds a temporary copier over the given stream and lines and lets it write the whole copy.
 */
#include "editing/pascal/editor/PascalCopyBuffer.h"

#include "editing/pascal/editor/PascalEntityCopier.h"

namespace qor {

void WritePascalCopyBuffer(TEntityCopyKind copyKind, const TEntityList& list, const TStrings& source,
                           TTextStream& stream) {
  TPascalEntityCopier(stream, source).WriteEntities(list, copyKind);
}

}  // namespace qor
