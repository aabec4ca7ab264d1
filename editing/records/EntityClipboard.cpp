/*
 * Writes and reads the signature line in front of copied entity text, from which a paste learns
 * the copy kind and the source language. The builder and the parser share the signature table and
 * the Language pair name, so text written by one is recognised by the other. When the pair is
 * absent, the parser falls back on the copy kind and then on IsUnitText.
 */
#include "editing/records/EntityClipboard.h"

#include "codemodel/lex/Tokenizers.h"
#include "foundation/core/QoStrUtils.h"
#include "platform/rtl/system/SysUtils.h"

namespace qor {

namespace {

// Indexed by TEntityCopyKind in both directions, so the order must follow the enum.
constexpr const Char* kSignatures[kEntityCopyKindCount] = {
    u"//ViDEZ:CLASSCOPY",     u"//ViDEZ:MEMBERSCOPY",   u"//ViDEZ:MODULECOPY",
    u"//ViDEZ:PROCEDURECOPY", u"//ViDEZ:NAMESPACECOPY", u"//ViDEZ:ENUMCOPY",
};

constexpr const Char* kLanguagePair = u"Language";

}  // namespace

String EntityClipboardHeader(TEntityCopyKind copyKind, TSourceLanguageKind language) {
  String header = kSignatures[copyKind < kEntityCopyKindCount ? copyKind : 0];
  if (language != TSourceLanguageKind::lanPascal) {
    TStringList pairs;
    pairs.SetValues(kLanguagePair, LanguageKindName(language));
    if (pairs.Count() > 0) header += u";" + pairs.CommaText();
  }
  return header;
}

bool ParseEntityClipboardHeader(TStrings& lines, TEntityCopyKind& copyKind, TSourceLanguageKind& language) {
  if (lines.Count() == 0) return false;
  String head = WithoutBlanks(lines.Get(0));
  TStringList pairs;
  if (const size_t semicolon = head.find(u';'); semicolon != String::npos) {
    // The pairs are read before erase cuts them off: "//ViDEZ:MEMBERSCOPY;Language=C#" gives the
    // pair Language=C# and leaves the bare signature in head for the comparison.
    pairs.SetCommaText(StringView(head).substr(semicolon + 1));
    head.erase(semicolon);
  }
  int found = -1;
  for (int i = 0; i < kEntityCopyKindCount && found < 0; ++i) {
    if (SameText(head, kSignatures[i])) found = i;
  }
  if (found < 0) return false;
  copyKind = static_cast<TEntityCopyKind>(found);
  lines.Delete(0);
  if (pairs.IndexOfName(kLanguagePair) >= 0) {
    language = LanguageKindFromName(pairs.Values(kLanguagePair));
  } else if (copyKind == eckProcedure || IsUnitText(lines)) {
    language = TSourceLanguageKind::lanPascal;
  } else {
    language = TSourceLanguageKind::lanUndefined;
  }
  return true;
}

bool IsUnitText(const TStrings& lines) {
  auto tokenizer = CreateLanguageTokenizer(&lines, StringView(), TSourceLanguageKind::lanPascal);
  tokenizer->SetSkipKinds(TTokenKinds{TTokenKind::Comment, TTokenKind::Directive});
  return tokenizer->NextToken() == TTokenKind::Identifier && SameText(tokenizer->TokenText(), u"unit");
}

}  // namespace qor
