// What the stores of the add-in (templates, snippets, known modules) do
// with a store file they cannot read.
//
// A store file that exists but cannot be read (unreadable, not XML, not a
// file of its kind) is damaged. The store then works with its built-in
// defaults and never writes over the file with what it half read: the file
// stays on disk exactly as it was. The user hears of it once per process
// for the same file state (path, size and modification time), so a store
// that is loaded again and again (a popup loads its own copy each time)
// does not repeat the box, while a file damaged anew is reported again.
// The report goes to the message view (the message server), where it is
// seen also when the store is read while the add-in starts and no box can
// be shown yet, and to AskUser as an error box.
// A damaged file is saved over only when the user changed the store: it
// is then first copied aside to the first free name of "<file>.damaged",
// "<file>.damaged.1", "<file>.damaged.2" ..., and only then replaced. A
// store that is rebuilt from what it learns (the known modules) moves the
// damaged file aside at once instead, under the same names.
//
// A store writes its file only when what it holds differs from the file's
// bytes (WriteStoreFileIfChanged), so a start and a shut-down without a
// change leave every store file as it was.
#pragma once

#include <string_view>

#include "platform/rtl/text/String.h"

namespace qor {

class TXMLDocument;

inline constexpr const Char* kDamagedFileSuffix = u".damaged";

// Adds message to the message view and shows it as an error box through
// AskUser unless it was reported for this state of the file already; true
// when it was reported now.
bool ReportDamagedStoreFile(const String& path, const String& message);

// Writes bytes to path atomically (WriteFileAtomic) unless the file holds
// exactly these bytes already; true when it wrote. File errors pass on.
bool WriteStoreFileIfChanged(const String& path, std::string_view bytes);
// The same with the bytes TXMLFiler::SaveXMLFile writes for the document.
bool SaveXMLStoreFile(const String& path, const TXMLDocument& document);

// Copies the file to the first free aside name and answers that name; ""
// when there is no file at path. File errors of the copy pass on, so the
// caller does not go on to replace a file that could not be kept.
String KeepStoreFileAside(const String& path);

// The name KeepStoreFileAside and MoveStoreFileAside would take now.
String FreeStoreFileAsideName(const String& path);

// Renames the file to the first free aside name and answers that name; ""
// when there is no file at path. A failed rename raises EFCreateError, so
// the caller does not go on to replace the file.
String MoveStoreFileAside(const String& path);

// Forgets which damaged files were reported (for tests).
void ForgetReportedStoreFiles();

}  // namespace qor
