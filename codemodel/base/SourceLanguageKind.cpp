/*
 * Maps language kinds to display names and back; the reverse lookup compares with
 * LanguageKindName, so each name is spelled in one place.
 */
#include "codemodel/base/SourceLanguageKind.h"

#include "platform/rtl/system/SysUtils.h"

namespace qor {

TSourceLanguageKind DefaultLanguageKind(TSourceLanguageKind kind) {
  return kind == TSourceLanguageKind::lanUndefined ? TSourceLanguageKind::lanPascal : kind;
}

String LanguageKindName(TSourceLanguageKind kind) {
  switch (kind) {
    case TSourceLanguageKind::lanPascal: return u"Object Pascal";
    case TSourceLanguageKind::lanCSharp: return u"C#";
    default: return u"Default language";
  }
}

TSourceLanguageKind LanguageKindFromName(StringView name) {
  // A kind missing from this list is not recognised by name and comes back as lanUndefined.
  for (TSourceLanguageKind kind : {TSourceLanguageKind::lanPascal, TSourceLanguageKind::lanCSharp}) {
    if (SameText(name, LanguageKindName(kind))) return kind;
  }
  return TSourceLanguageKind::lanUndefined;
}

}  // namespace qor
