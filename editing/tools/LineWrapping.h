// Wrapping declarations at the wrap margin: the string wrapper, and the
// declaration of an item wrapped with the editor's options.
#pragma once

#include <bitset>

#include "codemodel/base/SourceLanguageKind.h"
#include "platform/rtl/classes/Classes.h"
#include "platform/rtl/text/String.h"

namespace qor {

class TCodeItem;
class TModuleEditor;

// Wraps declaration lines at a margin into Output (not owned): a line longer
// than the margin is cut at the last break point that fits, else at the
// first one beyond the margin; the rest goes on a continuation line indented
// by the line's own indentation plus WrapIndention. A break point is a
// character of BreakChars just before a token.
class TStringWrapper {
 public:
  // tabWidth at least 1, wrapMargin at least 40, wrapIndention within
  // 0 .. wrapMargin / 2.
  TStringWrapper(TStrings& output, int tabWidth, int wrapMargin, int wrapIndention);

  void WrapStrings(const TStrings& list);
  void WrapLine(const String& text);
  // The number of characters of line before the chosen break; the line's
  // length when there is none.
  int FindBreak(const String& line) const;

  bool IsBreakChar(Char c) const;
  void SetBreakChar(Char c, bool on);
  TSourceLanguageKind Language() const { return language_; }
  void SetLanguage(TSourceLanguageKind language) { language_ = language; }
  int TabWidth() const { return tabWidth_; }
  int WrapMargin() const { return wrapMargin_; }
  int WrapIndention() const { return wrapIndention_; }

 private:
  std::bitset<256> breakChars_;  // characters above 255 are never break points
  TSourceLanguageKind language_ = TSourceLanguageKind::lanPascal;
  TStrings& output_;
  int tabWidth_;
  int wrapMargin_;
  int wrapIndention_;
};

// Appends the item's declaration wrapped at the editor's wrap margin (tab
// width BlockIndention, continuation lines indented by WrapIndention),
// indented by the item's Indention.
void WrapLines(const TModuleEditor& editor, const TCodeItem& item, TStrings& lines);

}  // namespace qor
