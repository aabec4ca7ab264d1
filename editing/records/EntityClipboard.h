// The text format of copied entities.
//
// Entities travel through the clipboard, a string list or a text file as
// plain source text with one signature line in front:
//
//   kind  signature line           content
//   0     //ViDEZ:CLASSCOPY        classifiers
//   1     //ViDEZ:MEMBERSCOPY      members of one classifier
//   2     //ViDEZ:MODULECOPY       module-level declarations
//   3     //ViDEZ:PROCEDURECOPY    routines without a wrapper unit
//   4     //ViDEZ:NAMESPACECOPY    a C# namespace
//   5     //ViDEZ:ENUMCOPY         a C# enumeration
//
// For a language other than Pascal the signature is followed by ";" and the
// pair Language=<display name> ("//ViDEZ:MEMBERSCOPY;Language=C#"). The
// Pascal bodies of kinds 0 to 2 are a complete unit named _Qo_Copy_Buffer_,
// so the paste side reads them with the ordinary Pascal parser; kind 3 is
// the routines' text alone.
#pragma once

#include <cstdint>

#include "codemodel/base/SourceLanguageKind.h"
#include "platform/rtl/classes/Classes.h"
#include "platform/rtl/text/String.h"

namespace qor {

enum TEntityCopyKind : uint8_t {
  eckClass,
  eckMembers,
  eckModule,
  eckProcedure,
  eckNamespace,
  eckEnum,
};
inline constexpr int kEntityCopyKindCount = 6;

inline constexpr const Char* kCopyBufferUnitName = u"_Qo_Copy_Buffer_";
inline constexpr const Char* kPasteSignatureNotFound = u"Cannot paste: copy buffer signature not found.";
inline constexpr const Char* kPasteLanguageMix = u"Cannot mix source languages in paste operations";

// The signature line of a copy kind for a language.
String EntityClipboardHeader(TEntityCopyKind copyKind, TSourceLanguageKind language);
// Recognises the signature line (blanks inside it and letter case do not
// matter) and removes it from lines; copyKind and language receive what it
// says. Without a Language pair the language is Pascal for kind 3, else
// Pascal when the rest is a unit, else lanUndefined; an unknown language
// name gives lanUndefined. False (lines unchanged) when the first line is no
// signature.
bool ParseEntityClipboardHeader(TStrings& lines, TEntityCopyKind& copyKind, TSourceLanguageKind& language);
// The first token of the text, comments and compiler directives skipped, is
// the word "unit" (any case).
bool IsUnitText(const TStrings& lines);

}  // namespace qor
