// The macro expander: every text the add-in generates from a user-editable
// template (surround, documentation and class templates, attribute presets,
// code snippets, the try/finally wizard) goes through it.
//
// A template is plain text in which a tag such as <!classname!> or
// <!name(a, b)!> stands for the value of a macro. The expander replaces each
// tag by its value; a value may span several lines, whose continuation
// lines start at the column where the tag stood; a line that held a tag and
// became blank is dropped.
//
// Tags. A start tag ("<!") counts only when the end tag ("!>", compared
// ignoring case like the rest of the tag) follows it somewhere on the line. After the start tag come optional
// characters below U+0021, the name (the longest run of ASCII letters, digits and "_"), more optional such characters,
// then "(" or the end tag; anything else is not a tag and stays as written (<!my-macro!>). An argument list is split at
// commas outside parentheses, brackets and quotes; a list without its ")"
// or with an odd number of quotes is a syntax error. Arguments are trimmed
// and empty ones skipped.
//
// Expansion. A tag's macro is looked up in the expander, then in its
// parents. Its value is expanded in a child expander, where the arguments,
// expanded first, become macros named after the parameters. A tag of an
// undefined macro stays as written when the root expander keeps undefined
// tags (the tags inside its argument list are still expanded); otherwise it
// disappears with its argument list.
//
// Bounds. A macro that is being expanded by an enclosing expander may not
// appear again ("Cyclic references in macro %s", naming the macro that
// closes the cycle); expanders nest at most 16 deep below the root ("Too
// many levels (16) in macro %s"); and the text that all the expanders below
// one root produce together is limited to kMaxMacroExpansionSize code units
// ("Expansion too large (%d characters) in macro %s"), so that a macro whose
// value uses another macro many times cannot blow up exponentially.
//
// Errors. Every error is first passed, as "Error expanding: %s in line %s",
// to the OnError callback of the first expander from the one reporting it up
// through its parents that has one. Undefined macros and a missing end tag
// are then ignored; every other error raises EMacroExpansionError "Error
// expanding line\r%s\r%s" with the input line (cut to 60 characters and
// "..." from 64 on) and the message, and passes through every enclosing
// expansion unchanged.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>

#include "foundation/core/QoExceptions.h"
#include "foundation/forms/Editable.h"
#include "platform/rtl/classes/Classes.h"
#include "platform/rtl/text/String.h"

namespace qor {

// ---- messages ------------------------------------------------------------------

inline constexpr const Char* kMacroEmptyName = u"Empty macro identifiers not allowed";
inline constexpr const Char* kMacroEmptyStartTag = u"Empty StartTag";
inline constexpr const Char* kMacroIllegalEndTag = u"Illegal EndTag %s";
inline constexpr const Char* kMacroCyclic = u"Cyclic references in macro %s";
inline constexpr const Char* kMacroTooManyLevels = u"Too many levels (%d) in macro %s";
inline constexpr const Char* kMacroTooManyParams = u"Too many parameters (%d) for macro %s";
inline constexpr const Char* kMacroNotEnoughParams = u"Not enough parameters (%d) for macro %s";
inline constexpr const Char* kMacroNoEndTag = u"No end tag or illegal end tag %s found";
inline constexpr const Char* kMacroUndefined = u"Undefined macro %s";
inline constexpr const Char* kMacroSyntaxError = u"Syntax error in parameter list for macro %s";
inline constexpr const Char* kMacroTooLarge = u"Expansion too large (%d characters) in macro %s";
inline constexpr const Char* kMacroErrorCallback = u"Error expanding: %s in line %s";
inline constexpr const Char* kMacroErrorRaised = u"Error expanding line\r%s\r%s";

inline constexpr const Char* kDefaultMacroStartTag = u"<!";
inline constexpr const Char* kDefaultMacroEndTag = u"!>";

// The deepest nesting: an expander with more ancestors than this refuses to
// expand a tag.
inline constexpr int kMaxMacroLevels = 16;
// The most code units that the expanders below one root may emit together.
inline constexpr size_t kMaxMacroExpansionSize = size_t{4} << 20;

// The exception that expansion errors raise.
QOR_DECLARE_EXCEPTION(EMacroExpansionError, EQoToolsException);

// ---- macros --------------------------------------------------------------------------

// One macro: a name, its value as lines and the names of its parameters.
// Listed by name, compared ignoring case.
class TMacro : public TListable {
  QOR_PERSISTENT_CLASS(TMacro)

 public:
  static int CompareNames(TCollectionKey key1, TCollectionKey key2);
  static constexpr TListableClass kClass{u"TMacro", &TMacro::CompareNames, true};

  TMacro() = default;
  // The name as SetName stores it.
  explicit TMacro(StringView name);

  const String& Name() const { return name_; }
  // Stores the name without surrounding blanks. Renaming a named macro to an
  // empty name raises EQoToolsException "Empty macro identifiers not
  // allowed".
  void SetName(StringView name);
  // The value, one entry per line.
  TStringList& Body() { return body_; }
  const TStringList& Body() const { return body_; }
  // The parameter names, in order.
  TStringList& Params() { return params_; }
  const TStringList& Params() const { return params_; }

  TCollectionKey KeyOf() const override { return &name_; }
  String GetName() const override { return name_; }

 private:
  String name_;
  TStringList body_;
  TStringList params_;
};

// ---- the expander --------------------------------------------------------------------

class TMacroExpander;

// Called with the expander that reports the error and "Error expanding: %s
// in line %s".
using TMacroErrorEvent = std::function<void(TMacroExpander& sender, const String& message)>;

// One expansion context. The expander owns its macros (a sorted list that
// refuses a second macro of a name with EContainerError "Container error:
// 0"). An expander must not outlive its parent.
class TMacroExpander {
 public:
  // EQoToolsException "Empty StartTag" for an empty start tag; "Illegal
  // EndTag %s" for an end tag that is empty or begins with "(".
  TMacroExpander(TMacroExpander* parent, StringView startTag, StringView endTag);
  // A root with the tags "<!" and "!>".
  TMacroExpander() : TMacroExpander(nullptr, kDefaultMacroStartTag, kDefaultMacroEndTag) {}
  TMacroExpander(const TMacroExpander&) = delete;
  TMacroExpander& operator=(const TMacroExpander&) = delete;

  // A macro named name whose body is value split at line breaks (CR LF, CR
  // or LF; a break at the very end adds no empty line; an empty value gives
  // one empty line), added with AddMacro.
  TMacro* DefineMacro(StringView name, StringView value);
  // Adds the macro to this expander's macros (the expander owns it from
  // then on, also when it is refused as a duplicate: it is freed then).
  TMacro* AddMacro(std::unique_ptr<TMacro> macro);
  // The first macro named name (ignoring case) here, then in the parents;
  // nullptr when none defines it.
  TMacro* FindMacro(StringView name) const;

  // Expands one input line; the result goes to Output as zero, one or more
  // lines.
  void AddLine(StringView line);

  TStringList& Output() { return output_; }
  const TStringList& Output() const { return output_; }
  const TEditableList& Macros() const { return macros_; }
  TMacroExpander* Parent() const { return parent_; }
  const String& StartTag() const { return startTag_; }
  const String& EndTag() const { return endTag_; }
  const String& CurrentLine() const { return currentLine_; }
  // The macro whose tag this expander is expanding (the last one found).
  TMacro* CurrentMacro() const { return currentMacro_; }
  // The number of ancestors (0 for a root).
  int Level() const;

  // Only the root's value counts: tags of undefined macros stay as written.
  bool KeepUndefined() const { return keepUndefined_; }
  void SetKeepUndefined(bool value) { keepUndefined_ = value; }

  TMacroErrorEvent OnError;

 private:
  struct Tag;

  TMacroExpander& Root();
  // Recognises a tag whose start tag is at index start of line; false when
  // the text there is no tag.
  [[nodiscard]] bool ParseTag(StringView line, size_t start, Tag& tag) const;
  // Splits the argument list that begins at line[pos] ("("); pos moves past
  // its ")". Raises the syntax error naming macroName.
  void SplitArguments(StringView line, size_t& pos, StringView macroName, std::vector<String>& args);
  // Skips blanks and the end tag at line[pos]; reports a missing end tag.
  void SkipEndTag(StringView line, size_t& pos);
  // Expands the macro with the arguments in a child; its output lines.
  void ExpandInChild(TMacro& macro, const std::vector<String>& args, std::vector<String>& lines);
  // Appends a line to Output, counting it against the root's size limit
  // when this expander is a child.
  void Emit(String line);
  // Passes the message to the nearest OnError; raises unless ignorable.
  void ReportError(const String& message, bool raise);

  TMacroExpander* parent_;
  String startTag_;
  String endTag_;
  String currentLine_;
  TMacro* currentMacro_ = nullptr;
  TEditableList macros_{&TMacro::kClass};
  TStringList output_;
  bool keepUndefined_ = false;
  size_t emitted_ = 0;  // the root's count of code units emitted below it
};

// Expands text with the macros given as lines name=value (the name before
// the first "=", the value after it, not trimmed; a value holding line
// breaks defines a multi-line macro; lines without "=" are ignored). Tags
// of undefined macros stay as written. The result holds the output lines,
// each followed by CR LF; an empty text gives an empty result. The same name
// twice (in any case) raises EContainerError.
void ExpandMacros(StringView text, const TStrings& macros, String& result);
String ExpandMacros(StringView text, const TStrings& macros);

// True when name is not empty and holds only ASCII letters, digits and "_".
bool IsValidMacroName(StringView name);

}  // namespace qor
