// Copying and cutting entities as the entity clipboard text
// (editing/records/EntityClipboard.h): to the clipboard, to a file, to a
// string list or a text stream.
//
// The text is what the editor's language writes (WriteEntitiesText), with
// the leading white space in the options' tab mode, and it is written
// whole before it goes anywhere: a writer that fails part way leaves the
// clipboard, the file and the list as they were. A cut runs in one
// transaction: the check (CheckTransferEntities, which may drop entries
// from the list), the text, its publication (checked), and only then the
// deletion (DeleteCopiedEntities) and MarkSelectionChanged of the edit
// result.
#pragma once

#include "editing/core/ModuleEditorIntf.h"
#include "editing/records/EntityClipboard.h"
#include "platform/rtl/classes/Classes.h"
#include "platform/rtl/text/String.h"

namespace qor {

class TCodeItem;
class TModuleEditor;
class TTextStream;

inline constexpr const Char* kClipboardRefusedText = u"The copied entities could not be put on the clipboard";

// WriteEntitiesText through a filter that writes leading white space in
// the options' tab mode.
void WriteEntities(TModuleEditor& editor, TEntityCopyKind copyKind, TCodeItem* container, TTextStream& stream,
                   const TEntityList& list);
void CopyEntitiesToClipboard(TModuleEditor& editor, TEntityCopyKind copyKind, TCodeItem* container,
                             const TEntityList& list);
void CopyEntitiesToFile(TModuleEditor& editor, TEntityCopyKind copyKind, TCodeItem* container, const String& fileName,
                        const TEntityList& list);
void CopyEntitiesToStrings(TModuleEditor& editor, TEntityCopyKind copyKind, TCodeItem* container, TStrings& strings,
                           const TEntityList& list);
// The cuts: the text is in the stream, on the clipboard (checked by reading
// it back, else kClipboardRefusedText) or in strings before anything is
// deleted.
void TransferEntities(TModuleEditor& editor, TEntityCopyKind copyKind, TCodeItem* container, TTextStream& stream,
                      TEntityList& list);
void TransferEntitiesToClipboard(TModuleEditor& editor, TEntityCopyKind copyKind, TCodeItem* container,
                                 TEntityList& list);
void TransferEntitiesToStrings(TModuleEditor& editor, TEntityCopyKind copyKind, TCodeItem* container, TStrings& strings,
                               TEntityList& list);
// The copy kind of a text to paste: kPasteSignatureNotFound without a
// signature line; kPasteLanguageMix unless the text's language is the
// editor's Language. On success the signature line is gone from lines.
[[nodiscard]] TEntityCopyKind CheckPasteBuffer(const TModuleEditor& editor, TStrings& lines);

// The commands Copy Entity and Cut Entity: not built for any language yet,
// they say so ("This function is not implemented", through the editor's
// RaiseNotImplemented).
void CopyEntity(TModuleEditor& editor);
void CutEntity(TModuleEditor& editor);

}  // namespace qor
