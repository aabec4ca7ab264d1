// Align Code: the chosen tokens of the selected lines lined up in columns
// (the colons of declarations, ":=" of assignments, "read" and "write" of
// properties, trailing comments).
//
// The tokens are a fixed table of ten (kAlignmentTokens, index 0 to 9); a
// choice is a mask, bit i for token i. A token's column in a line is the
// 1-based start column of its last occurrence there, matched exactly (case
// counts: "Read" is not "read"); a comment counts with its opener ("//",
// "{", "(*", or C#'s "/*") as its text and the column where it starts; 0
// when the line does not hold it. Each line is read alone, so a line inside
// a multi-line comment is read as code; columns count characters, so a tab
// before the token counts as one.
//
// AlignLines: the chosen tokens that occur take their largest column; then,
// leftmost first (the lower index on a tie), each is aligned anew on the
// lines as the earlier ones left them: every line whose column of the token
// is above 0 and below the largest gets blanks before the token.
//
// The wizard takes the selected lines (a selection that ends at the start
// of a line leaves that line out; fewer than two lines raise
// kSelectLinesToAlign before anything is written), asks for the tokens in
// the "Align Statements" dialog (Cancel ends the command without a change)
// and replaces the lines in one transaction. The last confirmed mask is
// remembered while the library is loaded and preselected the next time.
#pragma once

#include <array>
#include <cstdint>

#include "codemodel/base/SourceLanguageKind.h"
#include "editing/tools/ModuleEditorWizards.h"
#include "platform/rtl/classes/Classes.h"
#include "platform/rtl/text/String.h"

namespace qor {

inline constexpr const Char* kSelectLinesToAlign = u"Please, select multiple lines of text to align";
inline constexpr const Char* kNoAlignmentSelected = u"No alignment selected";
inline constexpr const Char* kAlignmentChangedNothing = u"Align Code: the selected lines are aligned already";

inline constexpr int kAlignmentTokenCount = 10;
inline constexpr std::array<const Char*, kAlignmentTokenCount> kAlignmentTokens = {
    u":", u":=", u"=", u"//", u"{", u"(*", u"+", u"-", u"read", u"write"};

// The column of token in line (see above), read with the language's
// tokenizer (C# for lanCSharp, Pascal otherwise).
int AlignmentTokenColumn(const String& line, StringView token, TSourceLanguageKind language);
// The largest column of token over the lines; 0 when none holds it.
int MaxAlignmentColumn(const TStrings& lines, StringView token, TSourceLanguageKind language);
// Blanks before the token in every line whose column of it is in 1..column-1.
void AlignOnToken(TStrings& lines, StringView token, int column, TSourceLanguageKind language);
void AlignLines(TStrings& lines, uint16_t mask, TSourceLanguageKind language);

// The remembered mask (0 at first).
uint16_t RememberedAlignmentMask();
void SetRememberedAlignmentMask(uint16_t mask);

class TCodeAlignmentWizard : public TModuleEditorWizard {
 public:
  static constexpr const Char* kClassName = u"TCodeAlignmentWizard";
  static constexpr uint32_t kSupportedLanguages = kAllLanguages;
  using TModuleEditorWizard::TModuleEditorWizard;
  void Execute() override;
};

void RegisterCodeAlignmentWizard();
void UnregisterCodeAlignmentWizard();

}  // namespace qor
