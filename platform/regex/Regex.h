// Regular expressions of the system, over PCRE2's 16-bit library.
//
// A TRegExpr holds an expression text and its modifiers and the compiled
// form. Expressions and subjects are String (UTF-16) and are matched as
// Unicode text: letters, \w, \s, \d and case folding follow the Unicode
// properties; a lone surrogate in a subject is no error, but nothing in an
// expression matches it (not even "."). Positions and lengths are 0-based UTF-16 code units.
//
// Modifiers, as the letters the settings and option pages use:
//   i  rmIgnoreCase   case-insensitive matching
//   x  rmExtended     white space in the expression is ignored and "#" starts
//                     a comment that runs to the end of the line (CR, LF or
//                     CR LF), so an expression may be written over several
//                     commented lines
//   m  rmMultiLine    "^" and "$" also match at line breaks inside the subject
//   s  rmSingleLine   "." also matches CR and LF
//   g  rmGreedy       on by default; off turns every quantifier lazy
//                     (PCRE2_UNGREEDY), as the platform's "g" modifier does
// Line breaks are CR, LF or CR LF for "$", "^" (with m), "." and comments.
//
// Compiling. SetExpression / SetModifiers store the text and modifiers first
// and then compile. An expression that fails to compile keeps its text (it is
// stored and shown), matches nothing, answers its message in CompileError,
// and the setter raises ERegExpr with that message:
//   "TRegExpr(comp): <reason> (pos <1-based position in the expression>)"
// An empty expression compiles to nothing and matches nothing (no error).
//
// Matching never exhausts the stack or the memory, also on very long lines:
// pcre2_match is used without JIT (its backtracking lives on the heap), with
// a match limit, a depth limit and a heap limit per call. A match that runs
// into a limit counts as no match (LastMatchLimitHit tells so).
//
// Threads. The compiled code is immutable and shared between copies; the
// const members (Exec, IsMatch, Replace, Split) may run on several threads at
// once on the same object. Changing the expression or the modifiers needs the
// caller's own exclusion against readers.
#pragma once

#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

#include "platform/rtl/system/Exceptions.h"
#include "platform/rtl/text/String.h"

namespace qor {

QOR_DECLARE_EXCEPTION(ERegExpr, Exception);

enum TRegExprModifier : unsigned {
  rmIgnoreCase = 1u << 0,  // i
  rmExtended = 1u << 1,    // x
  rmMultiLine = 1u << 2,   // m
  rmSingleLine = 1u << 3,  // s
  rmGreedy = 1u << 4,      // g
};
using TRegExprModifiers = unsigned;

inline constexpr TRegExprModifiers kDefaultRegExprModifiers = rmGreedy;

// The modifiers named by the letters of text ("ix", either case); a letter
// after "-" switches its modifier off ("-g"), starting from base. Unknown
// letters raise ERegExpr "TRegExpr(modifier): unknown modifier "%s"".
TRegExprModifiers ParseRegExprModifiers(StringView text, TRegExprModifiers base = kDefaultRegExprModifiers);
// The letters of the modifiers that are on, in the order "imsxg".
String RegExprModifiersText(TRegExprModifiers modifiers);

// One match: the whole match and the capture groups, as 0-based positions
// and lengths in the subject. A group that did not take part has position
// npos and length 0.
struct TRegExprMatch {
  static constexpr std::size_t npos = static_cast<std::size_t>(-1);
  // groups[0] is the whole match.
  std::vector<std::pair<std::size_t, std::size_t>> groups;

  bool Empty() const { return groups.empty(); }
  std::size_t Pos(std::size_t group = 0) const { return group < groups.size() ? groups[group].first : npos; }
  std::size_t Len(std::size_t group = 0) const { return group < groups.size() ? groups[group].second : 0; }
  // The group's text in subject ("" for a group that did not take part).
  String Text(StringView subject, std::size_t group = 0) const;
};

class TRegExpr {
 public:
  TRegExpr();
  // Compiles at once; raises ERegExpr when the expression does not compile
  // (the object then keeps the text and matches nothing).
  explicit TRegExpr(StringView expression, TRegExprModifiers modifiers = kDefaultRegExprModifiers);
  TRegExpr(const TRegExpr&);
  TRegExpr& operator=(const TRegExpr&);
  TRegExpr(TRegExpr&&) noexcept;
  TRegExpr& operator=(TRegExpr&&) noexcept;
  ~TRegExpr();

  const String& Expression() const { return expression_; }
  TRegExprModifiers Modifiers() const { return modifiers_; }
  bool ModifierOn(TRegExprModifier m) const { return (modifiers_ & m) != 0; }

  // Store, then compile; see the header comment for failures. Setting the
  // text or modifiers the object already has compiles nothing and raises
  // nothing.
  void SetExpression(StringView expression);
  void SetModifiers(TRegExprModifiers modifiers);
  void SetModifier(TRegExprModifier m, bool on);
  // Both at once (one compile).
  void Assign(StringView expression, TRegExprModifiers modifiers);
  // As Assign, but answers false with the message instead of raising.
  [[nodiscard]] bool TryAssign(StringView expression, TRegExprModifiers modifiers, String* error = nullptr);

  // A compiled, non-empty expression: one that can match.
  bool IsCompiled() const { return code_ != nullptr; }
  // The message of the last failed compile ("" when the expression compiled).
  const String& CompileError() const { return compileError_; }
  // 0-based offset of the failure in the expression (0 when none).
  std::size_t CompileErrorOffset() const { return compileErrorOffset_; }
  // Number of capture groups of the compiled expression (0 when none).
  int SubExprCount() const;

  // Searches subject from offset (a 0-based code-unit index; past the end
  // finds nothing). True with the match filled in when the expression
  // matches.
  bool Exec(StringView subject, std::size_t offset = 0, TRegExprMatch* match = nullptr) const;
  // The expression matches somewhere in subject.
  bool IsMatch(StringView subject) const { return Exec(subject, 0, nullptr); }
  // The next match after the one in match (an empty match advances by one
  // character, so that the search always moves on); match is updated.
  bool ExecNext(StringView subject, TRegExprMatch& match) const;
  // Every match, left to right.
  std::vector<TRegExprMatch> ExecAll(StringView subject) const;

  // The subject with every match (or only the first) replaced. With
  // useSubstitution, "$0" / "${0}" stand for the whole match, "$1" ..
  // "${name}" for groups and "$$" for a "$"; otherwise the replacement is
  // inserted as it is. A subject the expression does not match (or an
  // expression that did not compile) comes back unchanged. A malformed
  // replacement raises ERegExpr "TRegExpr(sub): <reason>".
  String Replace(StringView subject, StringView replacement, bool all = true, bool useSubstitution = true) const;
  // The pieces of subject between the matches (an expression that matches
  // nothing gives the whole subject as one piece).
  std::vector<String> Split(StringView subject) const;

  // Whether the last match attempt on this thread stopped at a limit.
  static bool LastMatchLimitHit();

  // The per-call limits (process-wide; for tests and tools). Defaults: match
  // limit 10,000,000 steps, depth limit 10,000,000, heap 256 MiB.
  static void SetMatchLimits(unsigned matchLimit, unsigned depthLimit, unsigned heapLimitKiB);
  static void ResetMatchLimits();

 private:
  struct Code;
  void Compile(bool raise);

  String expression_;
  TRegExprModifiers modifiers_ = kDefaultRegExprModifiers;
  std::shared_ptr<const Code> code_;
  String compileError_;
  std::size_t compileErrorOffset_ = 0;
};

// One-shot helpers: compile (raising ERegExpr on failure) and match / replace.
bool ExecRegExpr(StringView expression, StringView subject, TRegExprModifiers modifiers = kDefaultRegExprModifiers);
String ReplaceRegExpr(StringView expression, StringView subject, StringView replacement,
                      TRegExprModifiers modifiers = kDefaultRegExprModifiers, bool useSubstitution = true);

}  // namespace qor
