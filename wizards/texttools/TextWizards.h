// The whole-module text wizards: Format Reserved Words, Untabify, Tabify,
// Trim white space and Convert Code To String.
//
// Each wizard rewrites the text of the module in the editor in one step: it
// opens an edit transaction, changes a copy of the lines and puts them back
// as one replacement of every line (one undo step in the IDE; the buffer
// keeps its own line break, and the caret stays where it was when its line
// is still there). The rules of the lines come first, as free functions a
// test can run on any text:
//
//   FormatReservedWords  every Pascal reserved word recased in place
//                        (comments, directives and literals are not words)
//   ExpandLeadingTabs    Untabify: each line's leading tabs become blanks,
//                        the tab width the editor's block indentation
//   CompressLeadingTabs  Tabify: each line's leading white space written as
//                        tabs and the blanks that fill no tab; a line with
//                        nothing above the blank is emptied
//   TrimTrailingSpace    the white space at the end of every line removed
//   DeleteTrailingBlankLines
//                        the lines at the end holding nothing above the blank
//                        (each of the first three wizards ends with it)
//   CodeToStringLines    the lines first..last become quoted string lines,
//                        quotes doubled: 'a := ''x'';'#13#10 + //0
//
// The wizards register by class name (RegisterTextWizards, at the library's
// start) and run from the command table. Code to string works on the
// selected lines: a selection that ends at the start of a line leaves that
// line out, as the other line commands do; without a selection it raises
// kNothingSelected before anything is written.
#pragma once

#include "editing/tools/ModuleEditorWizards.h"
#include "platform/rtl/classes/Classes.h"
#include "platform/rtl/text/String.h"
#include "wizards/texttools/ReservedWordStyle.h"

namespace qor {

inline constexpr const Char* kNothingSelected = u"Nothing selected";

// ---- the rules of the lines

String FormatReservedWords(StringView text, TReservedWordStyle style);
void FormatReservedWordLines(TStrings& lines, TReservedWordStyle style);
// The word as the style writes it; the same length as word.
String ReservedWordInStyle(StringView word, TReservedWordStyle style);
void ExpandLeadingTabs(TStrings& lines, int tabWidth);
void CompressLeadingTabs(TStrings& lines, int tabWidth);
void TrimTrailingSpace(TStrings& lines);
void DeleteTrailingBlankLines(TStrings& lines);
// first..last clipped to the list.
void CodeToStringLines(TStrings& lines, int first, int last);

// ---- the wizards

class TFormatReservedWordsWizard : public TModuleEditorWizard {
 public:
  static constexpr const Char* kClassName = u"TFormatReservedWordsWizard";
  static constexpr uint32_t kSupportedLanguages = LanguageBit(TSourceLanguageKind::lanPascal);
  using TModuleEditorWizard::TModuleEditorWizard;
  void LoadSettings(TRegistry& registry) override;
  void SaveSettings(TRegistry& registry) override;
  // The style dialog first unless DontAskMeAgain is on; with Shift held the
  // dialog shows anyway, so that the style can be changed again. Cancel
  // ends the command silently.
  void Execute() override;
};

class TExpandTabsWizard : public TModuleEditorWizard {
 public:
  static constexpr const Char* kClassName = u"TExpandTabsWizard";
  static constexpr uint32_t kSupportedLanguages = kAllLanguages;
  using TModuleEditorWizard::TModuleEditorWizard;
  void Execute() override;
};

class TOptimalFillTabsWizard : public TModuleEditorWizard {
 public:
  static constexpr const Char* kClassName = u"TOptimalFillTabsWizard";
  static constexpr uint32_t kSupportedLanguages = kAllLanguages;
  using TModuleEditorWizard::TModuleEditorWizard;
  void Execute() override;
};

class TTrimWhiteSpaceWizard : public TModuleEditorWizard {
 public:
  static constexpr const Char* kClassName = u"TTrimWhiteSpaceWizard";
  static constexpr uint32_t kSupportedLanguages = kAllLanguages;
  using TModuleEditorWizard::TModuleEditorWizard;
  void Execute() override;
};

class TCodeToStringWizard : public TModuleEditorWizard {
 public:
  static constexpr const Char* kClassName = u"TCodeToStringWizard";
  static constexpr uint32_t kSupportedLanguages = kAllLanguages;
  using TModuleEditorWizard::TModuleEditorWizard;
  void Execute() override;
};

// The five wizard classes with the wizard registry, the style dialog's
// editor with the editor factory (when there is one). Main thread.
void RegisterTextWizards();
void UnregisterTextWizards();

}  // namespace qor
