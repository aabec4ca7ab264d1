/*
 * Wraps PCRE2's 16-bit functions behind a value type that keeps an expression text, its modifiers
 * and a shared compiled form. Changing the text or modifiers goes through Compile, which replaces
 * the compiled form or leaves it null with a message. Exec, ExecNext, ExecAll and Split reach the
 * library through MatchAt, while Replace calls the library's substitution directly. Both paths
 * borrow a per-thread context that carries the process-wide limits, and both record in the
 * per-thread limitHit flag whether a limit ended the work.
 */
#include "platform/regex/Regex.h"

#define PCRE2_CODE_UNIT_WIDTH 16
#include <pcre2.h>

#include <atomic>

#include "platform/rtl/system/SysUtils.h"

namespace qor {

namespace {

// Ptr and the casts back to Char reinterpret buffers in place, so a differing unit size would
// misread the text.
static_assert(sizeof(Char) == sizeof(PCRE2_UCHAR16), "UTF-16 code units of both sides must agree");

constexpr unsigned kDefaultMatchLimit = 10'000'000;
constexpr unsigned kDefaultDepthLimit = 10'000'000;
constexpr unsigned kDefaultHeapLimitKiB = 256u * 1024u;

std::atomic<unsigned> g_matchLimit{kDefaultMatchLimit};
std::atomic<unsigned> g_depthLimit{kDefaultDepthLimit};
std::atomic<unsigned> g_heapLimitKiB{kDefaultHeapLimitKiB};
std::atomic<unsigned> g_limitsGeneration{0};

PCRE2_SPTR16 Ptr(StringView s) {
  // PCRE2 reads the code units through its own unsigned 16-bit type.
  return reinterpret_cast<PCRE2_SPTR16>(s.data());
}

String ErrorText(int code) {
  // The library takes the buffer size in code units, not bytes, and answers the length without the
  // closing zero, or a negative number for a code it does not know.
  PCRE2_UCHAR16 buffer[256];
  const int n = pcre2_get_error_message(code, buffer, sizeof buffer / sizeof buffer[0]);
  if (n < 0) return u"error " + IntToStr(code);
  return String(reinterpret_cast<const Char*>(buffer), static_cast<size_t>(n));
}

// The compile context: line breaks are CR, LF or CR LF (for "$", "." and the
// comments of extended expressions). Created once; only read afterwards.
pcre2_compile_context* CompileContext() {
  // The initialiser of a local static runs once even when threads race here. If creation fails the
  // pointer stays null, and pcre2_compile then uses the library's built-in newline setting.
  static pcre2_compile_context* const context = [] {
    pcre2_compile_context* c = pcre2_compile_context_create(nullptr);
    if (c) pcre2_set_newline(c, PCRE2_NEWLINE_ANYCRLF);
    return c;
  }();
  return context;
}

// Per-thread match context (with the current limits) and match data.
struct ThreadState {
  pcre2_match_context* context = nullptr;
  // Differs from the initial global generation 0, so the first Context call copies the limits in.
  unsigned generation = ~0u;
  pcre2_match_data* data = nullptr;
  uint32_t dataPairs = 0;
  bool limitHit = false;

  ThreadState() = default;
  ThreadState(const ThreadState&) = delete;
  ThreadState& operator=(const ThreadState&) = delete;
  ~ThreadState() {
    if (data) pcre2_match_data_free(data);
    if (context) pcre2_match_context_free(context);
  }

  pcre2_match_context* Context() {
    // The acquire load pairs with the increment in SetMatchLimits: a thread that sees the new
    // generation also sees the limits stored before it. The limits themselves can therefore be
    // read relaxed.
    const unsigned gen = g_limitsGeneration.load(std::memory_order_acquire);
    if (!context) context = pcre2_match_context_create(nullptr);
    if (context && generation != gen) {
      pcre2_set_match_limit(context, g_matchLimit.load(std::memory_order_relaxed));
      pcre2_set_depth_limit(context, g_depthLimit.load(std::memory_order_relaxed));
      pcre2_set_heap_limit(context, g_heapLimitKiB.load(std::memory_order_relaxed));
      generation = gen;
    }
    return context;
  }

  // Grows but does not shrink. A request for 3 pairs allocates 16, a later one for 20 replaces
  // that block, and one for 5 then reuses the 20. Growth frees the old block, so an ovector
  // pointer must not be kept across calls.
  pcre2_match_data* Data(uint32_t pairs) {
    if (!data || dataPairs < pairs) {
      if (data) pcre2_match_data_free(data);
      dataPairs = pairs < 16 ? 16 : pairs;
      data = pcre2_match_data_create(dataPairs, nullptr);
      if (!data) dataPairs = 0;
    }
    return data;
  }
};

ThreadState& State() {
  thread_local ThreadState state;
  return state;
}

// Running out of memory counts as a limit too. Other negative codes, such as a plain no-match, do
// not.
bool IsLimitError(int rc) {
  return rc == PCRE2_ERROR_MATCHLIMIT || rc == PCRE2_ERROR_DEPTHLIMIT || rc == PCRE2_ERROR_HEAPLIMIT ||
         rc == PCRE2_ERROR_NOMEMORY;
}

}  // namespace

// ---- modifiers ---------------------------------------------------------------

TRegExprModifiers ParseRegExprModifiers(StringView text, TRegExprModifiers base) {
  TRegExprModifiers result = base;
  // A "-" stays in force to the end of the text. From base rmGreedy (16), "i-gs" gives 17 after
  // "i", then 1 after "g", and "s" clears a bit that is already off.
  bool off = false;
  for (Char c : text) {
    TRegExprModifiers bit = 0;
    switch (c) {
      case u'-': off = true; continue;
      case u'i':
      case u'I': bit = rmIgnoreCase; break;
      case u'x':
      case u'X': bit = rmExtended; break;
      case u'm':
      case u'M': bit = rmMultiLine; break;
      case u's':
      case u'S': bit = rmSingleLine; break;
      case u'g':
      case u'G': bit = rmGreedy; break;
      default: throw ERegExpr(u"TRegExpr(modifier): unknown modifier \"" + String(1, c) + u"\"");
    }
    if (off) {
      result &= ~bit;
    } else {
      result |= bit;
    }
  }
  return result;
}

// Modifiers that are off leave no trace in the text. Reading it back needs base 0, since the
// default base would switch rmGreedy on again.
String RegExprModifiersText(TRegExprModifiers modifiers) {
  String s;
  if (modifiers & rmIgnoreCase) s += u'i';
  if (modifiers & rmMultiLine) s += u'm';
  if (modifiers & rmSingleLine) s += u's';
  if (modifiers & rmExtended) s += u'x';
  if (modifiers & rmGreedy) s += u'g';
  return s;
}

String TRegExprMatch::Text(StringView subject, std::size_t group) const {
  if (group >= groups.size()) return String();
  const auto [pos, len] = groups[group];
  // Guards against a subject shorter than the one that was matched; substr needs a start within
  // the text.
  if (pos == npos || pos > subject.size()) return String();
  return String(subject.substr(pos, len));
}

// ---- TRegExpr ----------------------------------------------------------------

struct TRegExpr::Code {
  pcre2_code* code = nullptr;
  uint32_t captureCount = 0;
  explicit Code(pcre2_code* c) : code(c) {
    if (pcre2_pattern_info(code, PCRE2_INFO_CAPTURECOUNT, &captureCount) != 0) captureCount = 0;
  }
  Code(const Code&) = delete;
  Code& operator=(const Code&) = delete;
  ~Code() { pcre2_code_free(code); }
};

TRegExpr::TRegExpr() = default;

// A failed compile throws out of the constructor, so no object results. To keep a faulty
// expression and its message, default-construct and call TryAssign.
TRegExpr::TRegExpr(StringView expression, TRegExprModifiers modifiers)
    : expression_(expression), modifiers_(modifiers) {
  Compile(true);
}

// Copies share the compiled code. Recompiling one of them replaces its own pointer and leaves the
// others on the old code.
TRegExpr::TRegExpr(const TRegExpr&) = default;
TRegExpr& TRegExpr::operator=(const TRegExpr&) = default;
TRegExpr::TRegExpr(TRegExpr&&) noexcept = default;
TRegExpr& TRegExpr::operator=(TRegExpr&&) noexcept = default;
TRegExpr::~TRegExpr() = default;

void TRegExpr::SetExpression(StringView expression) {
  if (expression == expression_) return;
  expression_ = String(expression);
  Compile(true);
}

void TRegExpr::SetModifiers(TRegExprModifiers modifiers) {
  if (modifiers == modifiers_) return;
  modifiers_ = modifiers;
  Compile(true);
}

void TRegExpr::SetModifier(TRegExprModifier m, bool on) {
  SetModifiers(on ? (modifiers_ | m) : (modifiers_ & ~static_cast<TRegExprModifiers>(m)));
}

void TRegExpr::Assign(StringView expression, TRegExprModifiers modifiers) {
  if (expression == expression_ && modifiers == modifiers_) return;
  expression_ = String(expression);
  modifiers_ = modifiers;
  Compile(true);
}

bool TRegExpr::TryAssign(StringView expression, TRegExprModifiers modifiers, String* error) {
  // An unchanged pair is not compiled again, but the stored message still decides the answer, so a
  // faulty expression keeps answering false. An empty expression answers true although IsCompiled
  // is false.
  if (!(expression == expression_ && modifiers == modifiers_)) {
    expression_ = String(expression);
    modifiers_ = modifiers;
    Compile(false);
  }
  if (error) *error = compileError_;
  return compileError_.empty();
}

void TRegExpr::Compile(bool raise) {
  // Dropping the old code first ensures that a failure below cannot leave the new text paired with
  // the former expression's code.
  code_.reset();
  compileError_.clear();
  compileErrorOffset_ = 0;
  if (expression_.empty()) return;
  // \C is refused because it matches a single code unit and could split a surrogate pair.
  uint32_t options = PCRE2_UTF | PCRE2_UCP | PCRE2_MATCH_INVALID_UTF | PCRE2_NEVER_BACKSLASH_C;
  if (modifiers_ & rmIgnoreCase) options |= PCRE2_CASELESS;
  if (modifiers_ & rmExtended) options |= PCRE2_EXTENDED;
  if (modifiers_ & rmMultiLine) options |= PCRE2_MULTILINE;
  if (modifiers_ & rmSingleLine) options |= PCRE2_DOTALL;
  // PCRE2_UNGREEDY swaps the two forms: on "aaa", "a+" finds "a" while "a+?" finds "aaa".
  if (!(modifiers_ & rmGreedy)) options |= PCRE2_UNGREEDY;
  int errorCode = 0;
  PCRE2_SIZE errorOffset = 0;
  pcre2_code* code =
      pcre2_compile(Ptr(expression_), expression_.size(), options, &errorCode, &errorOffset, CompileContext());
  if (!code) {
    compileErrorOffset_ = errorOffset;
    // The message counts from 1 and compileErrorOffset_ from 0, so offset 4 reads as "pos 5".
    compileError_ = u"TRegExpr(comp): " + ErrorText(errorCode) + u" (pos " +
                    IntToStr(static_cast<long long>(errorOffset) + 1) + u")";
    if (raise) throw ERegExpr(compileError_);
    return;
  }
  code_ = std::make_shared<const Code>(code);
}

int TRegExpr::SubExprCount() const { return code_ ? static_cast<int>(code_->captureCount) : 0; }

namespace {

// One pcre2_match call; fills match on success.
bool MatchAt(const pcre2_code* code, uint32_t captureCount, StringView subject, std::size_t offset, uint32_t options,
             TRegExprMatch* match) {
  ThreadState& state = State();
  state.limitHit = false;
  // An offset equal to the size is allowed, since an empty match can sit at the very end.
  if (offset > subject.size()) return false;
  pcre2_match_data* data = state.Data(captureCount + 1);
  pcre2_match_context* context = state.Context();
  if (!data) {
    state.limitHit = true;
    return false;
  }
  const int rc = pcre2_match(code, Ptr(subject), subject.size(), offset, options, data, context);
  if (rc < 0) {
    if (IsLimitError(rc)) state.limitHit = true;
    return false;
  }
  if (match) {
    const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(data);
    const uint32_t pairs = captureCount + 1;
    // The library's count stops at the highest group that took part, so the rest must be preset.
    // "(a)|(b)" on "a" returns 2, and group 2 keeps npos and length 0.
    match->groups.assign(pairs, {TRegExprMatch::npos, 0});
    const uint32_t set = rc == 0 ? pcre2_get_ovector_count(data) : static_cast<uint32_t>(rc);
    for (uint32_t i = 0; i < pairs && i < set; ++i) {
      const PCRE2_SIZE start = ovector[2 * i];
      const PCRE2_SIZE end = ovector[2 * i + 1];
      // Skips a group left out below the highest one, as group 1 is when "(a)|(b)" matches "b". \K
      // inside a lookahead can also put a start after its end, which would make the length wrap
      // around.
      if (start == PCRE2_UNSET || end < start) continue;
      match->groups[i] = {start, end - start};
    }
  }
  return true;
}

}  // namespace

bool TRegExpr::Exec(StringView subject, std::size_t offset, TRegExprMatch* match) const {
  if (!code_) {
    State().limitHit = false;
    return false;
  }
  return MatchAt(code_->code, code_->captureCount, subject, offset, 0, match);
}

bool TRegExpr::ExecNext(StringView subject, TRegExprMatch& match) const {
  // Needs a match filled by an earlier successful search on the same subject. On failure the match
  // keeps its old contents.
  if (!code_ || match.Empty() || match.Pos() == TRegExprMatch::npos) return false;
  const std::size_t end = match.Pos() + match.Len();
  if (match.Len() > 0) return Exec(subject, end, &match);
  // After an empty match, first look for a non-empty match at the same place,
  // then move on by one character (a surrogate pair counts as one).
  if (MatchAt(code_->code, code_->captureCount, subject, end, PCRE2_NOTEMPTY_ATSTART | PCRE2_ANCHORED, &match)) {
    return true;
  }
  if (end >= subject.size()) return false;
  // With greedy "a*" on "baa", the empty match at 0 is followed by a search from 1, which finds
  // "aa"; the next is the empty match at 3, where the search ends.
  std::size_t next = end + 1;
  if (next < subject.size() && subject[end] >= 0xD800 && subject[end] <= 0xDBFF && subject[next] >= 0xDC00 &&
      subject[next] <= 0xDFFF) {
    ++next;
  }
  return Exec(subject, next, &match);
}

std::vector<TRegExprMatch> TRegExpr::ExecAll(StringView subject) const {
  std::vector<TRegExprMatch> all;
  TRegExprMatch m;
  if (!Exec(subject, 0, &m)) return all;
  all.push_back(m);
  while (ExecNext(subject, m)) all.push_back(m);
  return all;
}

String TRegExpr::Replace(StringView subject, StringView replacement, bool all, bool useSubstitution) const {
  if (!code_) return String(subject);
  ThreadState& state = State();
  state.limitHit = false;
  // The overflow option makes a too-small buffer report the length it needs, and the unset option
  // inserts a group that did not take part as empty text instead of failing.
  uint32_t options = PCRE2_SUBSTITUTE_OVERFLOW_LENGTH | PCRE2_SUBSTITUTE_UNSET_EMPTY;
  if (all) options |= PCRE2_SUBSTITUTE_GLOBAL;
  if (!useSubstitution) options |= PCRE2_SUBSTITUTE_LITERAL;
  // A first guess. Replacing 100 letters "a" by "xy" starts with 166 units but needs 201 with the
  // closing zero, so the second attempt runs with exactly that size.
  std::vector<PCRE2_UCHAR16> out(subject.size() + replacement.size() + 64);
  for (int attempt = 0; attempt < 2; ++attempt) {
    PCRE2_SIZE outLength = out.size();
    const int rc = pcre2_substitute(code_->code, Ptr(subject), subject.size(), 0, options, nullptr, state.Context(),
                                    Ptr(replacement), replacement.size(), out.data(), &outLength);
    if (rc >= 0) return String(reinterpret_cast<const Char*>(out.data()), outLength);
    if (rc == PCRE2_ERROR_NOMEMORY && attempt == 0 && outLength > out.size()) {
      out.resize(outLength);
      continue;
    }
    if (IsLimitError(rc)) {
      state.limitHit = true;
      // Partial output is dropped: the caller gets the whole subject back, and LastMatchLimitHit
      // tells this apart from finding no match.
      return String(subject);
    }
    throw ERegExpr(u"TRegExpr(sub): " + ErrorText(rc));
  }
  return String(subject);
}

std::vector<String> TRegExpr::Split(StringView subject) const {
  std::vector<String> pieces;
  std::size_t from = 0;
  for (const TRegExprMatch& m : ExecAll(subject)) {
    // Empty matches at either end would add empty pieces. Greedy "x*" on "ab" matches empty at 0,
    // 1 and 2, and just the one at 1 splits, giving "a" and "b".
    if (m.Len() == 0 && (m.Pos() == 0 || m.Pos() >= subject.size())) continue;
    pieces.emplace_back(subject.substr(from, m.Pos() - from));
    from = m.Pos() + m.Len();
  }
  // Added even when empty: "," on "a,b," gives "a", "b" and "".
  pieces.emplace_back(subject.substr(from));
  return pieces;
}

// Later calls on this thread, through whichever TRegExpr, overwrite the flag, so read it straight
// after the call in question.
bool TRegExpr::LastMatchLimitHit() { return State().limitHit; }

void TRegExpr::SetMatchLimits(unsigned matchLimit, unsigned depthLimit, unsigned heapLimitKiB) {
  g_matchLimit.store(matchLimit, std::memory_order_relaxed);
  g_depthLimit.store(depthLimit, std::memory_order_relaxed);
  g_heapLimitKiB.store(heapLimitKiB, std::memory_order_relaxed);
  // Must come after the three stores, as it publishes them. A thread takes up the new limits at
  // its next Context call; a match already running keeps its old ones.
  g_limitsGeneration.fetch_add(1, std::memory_order_acq_rel);
}

void TRegExpr::ResetMatchLimits() { SetMatchLimits(kDefaultMatchLimit, kDefaultDepthLimit, kDefaultHeapLimitKiB); }

// Compiles on each call, so a loop over many subjects is cheaper with one TRegExpr kept outside
// it.
bool ExecRegExpr(StringView expression, StringView subject, TRegExprModifiers modifiers) {
  return TRegExpr(expression, modifiers).IsMatch(subject);
}

String ReplaceRegExpr(StringView expression, StringView subject, StringView replacement, TRegExprModifiers modifiers,
                      bool useSubstitution) {
  return TRegExpr(expression, modifiers).Replace(subject, replacement, true, useSubstitution);
}

}  // namespace qor
