// The indexer implementation templates: how an indexer (a C# indexer or a
// Pascal array property) is implemented, as source files of the language in
// the folder "Indexers" of the shared data folder. Pascal templates are the
// folder's ".pas" files, C# templates its ".cs" files (the extension
// compared ignoring case); subfolders are not searched.
//
// A template carries its parts in comment lines at its top, before the
// first token that is not a comment:
//
//   //Qo#:description=Backing list
//   //Qo#:getter=Result := FItems[Index];
//   //Qo#:ctor=FItems := TList.Create;
//
// The marker "Qo#:" and the keys (description, getter, setter, ctor, dtor)
// are compared ignoring case; the marker must follow the comment opener
// directly (a blank between them makes the line an ordinary comment). The
// rest of the line after the first "=" is the value, untrimmed; a later
// line for a key replaces an earlier one, other keys are ignored. The code
// values are line-break escaped ("\N" a line break, "\L" dropped, a
// backslash and another character that character); the description is
// taken as written. The rest of the file holds the declarations the editing
// engine adds to the class; the code may hold macro tags, which the engine
// expands when it applies the template.
//
// The store lists one language's templates in file-name order (the listing
// order of the folder is not defined); a file that cannot be read or
// tokenized is left out without a message, and a missing folder gives an
// empty list. What was left out or ignored is kept in Problems, one line
// each ("file: ..." for a file, "file(line): ..." for a marker line without
// "=" or with a key the templates do not have), for the template author;
// nothing is shown.
//
// Main thread only (the shared data folder).
#pragma once

#include <memory>
#include <vector>

#include "codemodel/base/SourceLanguageKind.h"
#include "platform/rtl/text/String.h"

namespace qor {

inline constexpr const Char* kIndexersFolderName = u"Indexers";
inline constexpr const Char* kIndexerTemplateMarker = u"Qo#:";

class TIndexerTemplate {
 public:
  String CtorCode;
  String Description;
  String DtorCode;
  String FileName;
  String GetterCode;
  String SetterCode;

  bool Unassigned() const { return unassigned_; }
  // True clears every text.
  void SetUnassigned(bool value);
  // nullptr: unassigned (the texts cleared); else a copy of source.
  void Assign(const TIndexerTemplate* source);

  bool HasCtorCode() const { return !CtorCode.empty(); }
  bool HasDtorCode() const { return !DtorCode.empty(); }
  bool HasGetterCode() const { return !GetterCode.empty(); }
  bool HasSetterCode() const { return !SetterCode.empty(); }

 private:
  bool unassigned_ = false;
};

// Reads the parts of the template file fileName of language into result
// (FileName is set first). False when the file cannot be read or tokenized.
// The ignored marker lines go to problems when one is given.
[[nodiscard]] bool ParseIndexerTemplate(const String& fileName, TSourceLanguageKind language, TIndexerTemplate& result,
                                        std::vector<String>* problems = nullptr);

class TIndexerTemplateStore {
 public:
  // The templates of language in folder (by default IndexersFolder()),
  // loaded at once.
  explicit TIndexerTemplateStore(TSourceLanguageKind language);
  TIndexerTemplateStore(TSourceLanguageKind language, String folder);

  // Empties the list and reads the folder again.
  void Reload();
  int Count() const { return static_cast<int>(items_.size()); }
  const TIndexerTemplate& Items(int index) const { return *items_.at(static_cast<size_t>(index)); }
  TSourceLanguageKind Language() const { return language_; }
  const String& Folder() const { return folder_; }
  // What the last Reload left out or ignored (see the header).
  const std::vector<String>& Problems() const { return problems_; }

  // The shared data folder followed by "Indexers"; empty without a shared
  // data folder.
  static String IndexersFolder();

 private:
  TSourceLanguageKind language_;
  String folder_;
  std::vector<std::unique_ptr<TIndexerTemplate>> items_;
  std::vector<String> problems_;
};

}  // namespace qor
