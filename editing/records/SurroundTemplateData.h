// What a surround operation of the module editors receives: the text put
// before and after the selection, how it is laid out, and where the caret
// goes. The template stores and their popup (wizards/) fill it from a
// template, the built-in wizards of the module editors fill it themselves.
//
// The three characters kCaretMarker in Prefix or Suffix mark where the caret
// goes afterwards; they are never written into the source.
#pragma once

#include <cstdint>

#include "platform/rtl/text/String.h"

namespace qor {

inline constexpr const Char* kCaretMarker = u">|<";

enum class TSurroundTemplateStyle : std::uint8_t {
  stsDefault = 0,     // the template surrounds whole lines (a block)
  stsSingleLine = 1,  // prefix and postfix go inside the text (in line)
  stsMultiLine = 2,   // prefix and postfix go around each selected line
};

struct TSurroundTemplateData {
  String Prefix;
  String Suffix;
  // Block style: the steps of block indentation the surrounded lines move
  // right; a negative value moves the whole block left by that many steps.
  std::int32_t Indent = 0;
  TSurroundTemplateStyle Style = TSurroundTemplateStyle::stsDefault;
  // In line, without a selection: surround the token at the caret.
  bool WordSelect = false;
  // Block, without a selection: surround the method body at the caret.
  bool SelectEntity = false;
  // Block: the caret goes to the first surrounded line, not to the marker.
  bool CaretOnFirstLine = false;
  // Every line: each line becomes a string literal of the language first.
  bool CorrectQuotes = false;
};

inline void InitSurroundTemplateData(TSurroundTemplateData& data) { data = TSurroundTemplateData(); }

}  // namespace qor
