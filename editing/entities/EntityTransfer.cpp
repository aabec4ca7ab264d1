/*
 * Writes entities as text and hands that text to a clipboard, a file, a string list or a stream,
 * and checks such text again before a paste. Copies and cuts share WriteEntitiesTo, which collects
 * the whole text in a local list before a destination is touched. The cuts differ only in the
 * publish function they pass to TransferThrough, which deletes the entities once that function has
 * returned normally. CheckPasteBuffer works the other way round: it reads the signature line,
 * compares languages and strips the line.
 */
#include "editing/entities/EntityTransfer.h"

#include <functional>

#include "editing/core/ModuleEditor.h"
#include "foundation/core/QoExceptions.h"
#include "foundation/core/QoStrUtils.h"
#include "foundation/text/BufTextFile.h"
#include "foundation/text/TextStreams.h"
#include "platform/os/Clipboard.h"

namespace qor {

namespace {

// Every line gets a line break, the last one included, so the text ends in CR LF whenever there is
// at least one line.
String JoinCrLf(const TStrings& lines) {
  String text;
  for (int i = 0; i < lines.Count(); ++i) text += lines.Get(i) + u"\r\n";
  return text;
}

// Puts text on the clipboard and reads it back: the user's clipboard holds
// the copy, or the operation fails.
void PublishToClipboard(const TStrings& lines) {
  const String text = JoinCrLf(lines);
  Clipboard().SetAsText(text);
  // The comparison is exact, so a clipboard that changes even a line break counts as a refusal. In
  // a cut this exception leaves TransferThrough before anything is deleted.
  if (!Clipboard().HasText() || Clipboard().AsText() != text) throw EQoToolsException(kClipboardRefusedText);
}

// The entities' text (as WriteEntitiesText writes it, signature line
// included), written whole into text (a string list is not movable, so it
// is filled in place).
void WriteEntitiesTo(TModuleEditor& editor, TEntityCopyKind copyKind, TCodeItem* container, const TEntityList& list,
                     TStringList& text) {
  TStringsText stream(&text, false);
  WriteEntities(editor, copyKind, container, stream, list);
}

// The cut in one transaction: the checks, the text written whole, publish
// (which raises when the text cannot go where it should), and only then
// the deletion.
void TransferThrough(TModuleEditor& editor, TEntityCopyKind copyKind, TCodeItem* container, TEntityList& list,
                     const std::function<void(const TStringList&)>& publish) {
  // The order carries the guarantee: an exception from the check, the writer or publish skips
  // DeleteCopiedEntities, so entities are not lost without their text having arrived. The list is
  // passed by reference because the check may shorten it, and the same shortened list must then be
  // both written and deleted.
  TEditTransaction transaction(editor);
  editor.CheckTransferEntities(copyKind, container, list);
  TStringList text;
  WriteEntitiesTo(editor, copyKind, container, list, text);
  publish(text);
  editor.DeleteCopiedEntities(copyKind, container, list);
  editor.EditResult().MarkSelectionChanged();
}

}  // namespace

void WriteEntities(TModuleEditor& editor, TEntityCopyKind copyKind, TCodeItem* container, TTextStream& stream,
                   const TEntityList& list) {
  // The filter sits between the language's writer and the stream, so the writer need not know the
  // tab options.
  TOptimalFillFilter filter(&stream, editor.Options().BlockIndention(), editor.Options().UseTabs());
  editor.WriteEntitiesText(copyKind, container, filter, list);
}

void CopyEntitiesToClipboard(TModuleEditor& editor, TEntityCopyKind copyKind, TCodeItem* container,
                             const TEntityList& list) {
  TStringList text;
  WriteEntitiesTo(editor, copyKind, container, list, text);
  // An empty text leaves the user's clipboard as it is instead of replacing it with nothing.
  if (text.Count() > 0) PublishToClipboard(text);
}

void CopyEntitiesToFile(TModuleEditor& editor, TEntityCopyKind copyKind, TCodeItem* container, const String& fileName,
                        const TEntityList& list) {
  TStringList text;
  WriteEntitiesTo(editor, copyKind, container, list, text);
  // Create mode is reached only after the text is complete, so a failing writer does not touch a
  // file of that name.
  TBufTextFile file(fileName, TTextStreamMode::Create, TBufTextFileEncoding::Default, TBufTextFile::kDefaultBufferSize);
  file.WriteStrings(text);
  file.Close();
}

void CopyEntitiesToStrings(TModuleEditor& editor, TEntityCopyKind copyKind, TCodeItem* container, TStrings& strings,
                           const TEntityList& list) {
  // The text goes through a list of its own because strings may already hold lines, and a failure
  // half way would leave a partial addition there.
  TStringList text;
  WriteEntitiesTo(editor, copyKind, container, list, text);
  TStringsText stream(&strings, false);
  stream.WriteStrings(text);
}

void TransferEntities(TModuleEditor& editor, TEntityCopyKind copyKind, TCodeItem* container, TTextStream& stream,
                      TEntityList& list) {
  // Capturing the stream by reference is fine because publish runs and ends inside this call; it
  // must not be stored for later.
  TransferThrough(editor, copyKind, container, list, [&stream](const TStringList& text) { stream.WriteStrings(text); });
}

void TransferEntitiesToClipboard(TModuleEditor& editor, TEntityCopyKind copyKind, TCodeItem* container,
                                 TEntityList& list) {
  // With no text the clipboard step is skipped and raises nothing, and TransferThrough goes on to
  // DeleteCopiedEntities with the checked list.
  TransferThrough(editor, copyKind, container, list, [](const TStringList& text) {
    if (text.Count() > 0) PublishToClipboard(text);
  });
}

void TransferEntitiesToStrings(TModuleEditor& editor, TEntityCopyKind copyKind, TCodeItem* container, TStrings& strings,
                               TEntityList& list) {
  TransferThrough(editor, copyKind, container, list, [&strings](const TStringList& text) {
    TStringsText stream(&strings, false);
    stream.WriteStrings(text);
  });
}

TEntityCopyKind CheckPasteBuffer(const TModuleEditor& editor, TStrings& lines) {
  TStringList probe;
  probe.Assign(lines);
  TEntityCopyKind kind = eckClass;
  TSourceLanguageKind language = TSourceLanguageKind::lanUndefined;
  if (!ParseEntityClipboardHeader(probe, kind, language)) throw EQoToolsException(kPasteSignatureNotFound);
  // The undefined language is refused by itself; the comparison alone would let it through for an
  // editor whose own language is undefined.
  if (language == TSourceLanguageKind::lanUndefined || language != editor.Language())
    throw EQoToolsException(kPasteLanguageMix);
  lines.Delete(0);
  return kind;
}

void CopyEntity(TModuleEditor& editor) { editor.RaiseNotImplemented({}); }

void CutEntity(TModuleEditor& editor) { editor.RaiseNotImplemented({}); }

}  // namespace qor
