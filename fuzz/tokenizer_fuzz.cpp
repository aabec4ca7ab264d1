// libFuzzer target over the Pascal, C# and plain-text tokenizers, their
// declaration readers and the token routines.
//
// The first two bytes choose the scanner and its flags, the rest is the text
// (as UTF-16LE code units, so NULs and lone surrogates occur, or as ANSI
// bytes). It checks that every text tokenizes to its end with no crash and
// no endless loop (never more tokens than characters, never an empty token),
// that the readers stop on any input, and that NormalizeTokenSpacing keeps
// the token stream and is idempotent.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "codemodel/lex/CSharpTokenizer.h"
#include "codemodel/lex/CSharpTokenizerHelpers.h"
#include "codemodel/lex/PascalTokenizer.h"
#include "codemodel/lex/PascalTokenizerHelpers.h"
#include "codemodel/lex/PlainTextTokenizer.h"
#include "codemodel/lex/Tokenizers.h"
#include "foundation/text/TextStreams.h"
#include "platform/rtl/classes/Classes.h"
#include "platform/rtl/system/Exceptions.h"

namespace {

using namespace qor;

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

std::unique_ptr<TQoBaseTokenizer> Make(int scanner, const TStrings* lines, const String& text) {
  switch (scanner) {
    case 1: return std::make_unique<TCSharpTokenizer>(lines, text);
    case 2: return std::make_unique<TPlainTextTokenizer>(lines, text);
    default: return std::make_unique<TPascalTokenizer>(lines, text);
  }
}

void Tokenize(int scanner, std::uint8_t a, std::uint8_t b, const String& text) {
  TStringList lines;
  const bool overList = (b & 0x80) != 0;
  if (overList) lines.SetText(text);
  auto t = Make(scanner, overList ? &lines : nullptr, text);
  t->SetNumberMode((a & 0x04) != 0);
  t->SetCommentTextMode(static_cast<TCommentTextMode>(((a >> 5) & 3) % 3));
  t->SetTrackComments((b & 0x10) != 0);
  t->SetTolerateInvalid(true);
  if (auto* p = dynamic_cast<TPascalTokenizer*>(t.get())) {
    p->SetAsmMode((a & 0x08) != 0);
    p->SetAmpersandEscapes((a & 0x10) != 0);
  }
  if (a & 0x80) t->StartMark();
  size_t tokens = 0;
  while (t->NextToken() != TTokenKind::End) {
    Check(!t->TokenText().empty());
    Check(++tokens <= text.size() + 1);
    (void)t->TokenColumn();
    (void)t->LineNo();
  }
  if (t->Marking()) (void)t->GetMarkedText((b & 0x40) != 0);
  if (!overList) (void)t->TextPosition();
  try {
    t->GotoLine(1 + static_cast<int>(b & 7), 1 + (a & 15), true);
    while (t->NextToken() != TTokenKind::End) Check(++tokens <= 2 * (text.size() + 1));
  } catch (const ENoMoreTokens&) {
  }
}

// The readers' tokenizers raise on invalid tokens, as a parser's do.
void Advance(TQoBaseTokenizer& t) {
  try {
    t.NextToken();
  } catch (const ETokenError&) {
  }
}

// Runs the readers one after the other, as chosen by the text's own code
// units, until the text ends; each call either reads or refuses (EAbort).
void Readers(int scanner, const String& text) {
  const size_t limit = text.size() + 8;
  if (scanner == 1) {
    TCSharpTokenizer t(text);
    t.SetNumberMode(true);
    t.SetSkipKinds({TTokenKind::Comment});
    auto helper = CreateCSharpTokenizerHelper(t, nullptr);
    Advance(t);
    for (size_t i = 0; i < limit && t.TokenKind() != TTokenKind::End; ++i) {
      try {
        bool attributes = false;
        int count = 0;
        String s, q;
        switch (text[i % text.size()] % 9) {
          case 0: helper->ReadTypeName(); break;
          case 1: helper->ReadNameAndQualifier(q, s); break;
          case 2: helper->ReadTypeSuffix(true); break;
          case 3: helper->ReadBracketed(u'(', u')', true, false, &count); break;
          case 4: helper->ReadBracketed(u'<', u'>', false, false, &count); break;
          case 5: helper->SkipSquareBrackets(1); break;
          case 6: helper->ReadGenericParams(attributes, count, s); break;
          case 7: helper->ReadQualifiedName(); break;
          default: helper->ReadArrayRanks(); break;
        }
      } catch (const Exception&) {
      }
      Advance(t);
    }
  } else {
    TPascalTokenizer t(text);
    t.SetNumberMode(true);
    t.SetSkipKinds({TTokenKind::Comment});
    auto helper = CreatePascalTokenizerHelper(t, nullptr);
    Advance(t);
    for (size_t i = 0; i < limit && t.TokenKind() != TTokenKind::End; ++i) {
      try {
        TGenericParamList list;
        TGenericIdentPath path;
        switch (text[i % text.size()] % 7) {
          case 0: helper->ReadTypeName(); break;
          case 1: helper->ReadBracketed(u'(', u')', false); break;
          case 2: helper->ReadBracketed(u'<', u'>', false); break;
          case 3:
            helper->ReadGenericParams(&list);
            (void)list.GetText();
            break;
          case 4: helper->ReadIdentPath(path, (i & 1) != 0, (i & 2) != 0); break;
          case 5: helper->SkipSquareBrackets(1); break;
          default: helper->ReadQualifiedName(); break;
        }
      } catch (const Exception&) {
      }
      Advance(t);
    }
    try {
      TGenericParamList list;
      list.SetText(text);
      const String rendered = list.GetText();
      TGenericParamList again;
      again.SetText(rendered);
      Check(again.GetText() == rendered);
    } catch (const Exception&) {
    }
  }
}

void Routines(const String& text) {
  for (TSourceLanguageKind lang : {TSourceLanguageKind::lanPascal, TSourceLanguageKind::lanCSharp}) {
    const String normalized = NormalizeTokenSpacing(text, lang);
    Check(NormalizeTokenSpacing(normalized, lang) == normalized);
    auto x = CreateLanguageTokenizer(nullptr, text, lang);
    auto y = CreateLanguageTokenizer(nullptr, normalized, lang);
    Check(SameTokenStreams(*x, *y, true));
  }
  String s = text;
  (void)StripCommentDelimiters(s);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const std::uint8_t a = data[0];
  const std::uint8_t b = data[1];
  const std::string_view bytes(reinterpret_cast<const char*>(data + 2), size - 2);
  const String text = (b & 0x08) ? FromUtf16LE(bytes) : FromAnsi(bytes);
  CSharpLanguageVersion = 1 + (b & 7) % 5;
  PascalGenerics = (a & 0x01) != 0;
  const int which = a & 3;
  for (int scanner = 0; scanner < 3; ++scanner) {
    if (which == 3 || which == scanner) Tokenize(scanner, a, b, text);
  }
  if (!text.empty() && (b & 0x20)) Readers(which == 1 ? 1 : 0, text);
  if (b & 0x40) Routines(text);
  return 0;
}
