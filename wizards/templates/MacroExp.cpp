/*
 * Expands the tags of template lines by recursion. AddLine scans a line and, for a tag whose macro
 * it finds, runs a child expander over the macro's value and splices the child's output lines into
 * its own. A child points to its parent, and this chain serves for macro lookup, for the cycle and
 * depth checks, for finding an error callback and for reaching the size count and the
 * keep-undefined switch, which both live in the root. ExpandMacros wraps this for a whole text;
 * its macros must be defined before the first line is fed in.
 */
#include "wizards/templates/MacroExp.h"

#include <utility>
#include <vector>

#include "foundation/core/QoStrUtils.h"
#include "platform/rtl/system/SysUtils.h"

namespace qor {

namespace {

constexpr size_t npos = StringView::npos;

bool IsMacroNameChar(Char c) {
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_';
}

// True when text at index begins with what, ignoring case.
bool SameTextAt(StringView text, size_t index, StringView what) {
  // The index is tested first because the subtraction is unsigned and would wrap for an index past
  // the end.
  return index <= text.size() && text.size() - index >= what.size() &&
         AnsiSameText(text.substr(index, what.size()), what);
}

// The first index from which what follows in text, ignoring case; npos when
// none.
size_t FindText(StringView text, size_t from, StringView what) {
  for (size_t i = from; i < text.size() && text.size() - i >= what.size(); ++i) {
    if (SameTextAt(text, i, what)) return i;
  }
  return npos;
}

// The input line as error messages show it.
String ShownLine(const String& line) {
  // No shown line exceeds 63 units: up to 63 it is whole, from 64 on it is 60 units and three
  // dots.
  if (line.size() < 64) return line;
  return line.substr(0, 60) + u"...";
}

}  // namespace

// ---- TMacro ---------------------------------------------------------------------------

int TMacro::CompareNames(TCollectionKey key1, TCollectionKey key2) {
  return AnsiCompareText(*static_cast<const String*>(key1), *static_cast<const String*>(key2));
}

TMacro::TMacro(StringView name) { SetName(name); }

void TMacro::SetName(StringView name) {
  String trimmed = Trim(name);
  // Raised before the assignment, so the old name survives. A macro without a name accepts an
  // empty one, so the constructor does not raise this.
  if (trimmed.empty() && !name_.empty()) throw EQoToolsException(kMacroEmptyName);
  name_ = std::move(trimmed);
}

// ---- TMacroExpander -----------------------------------------------------------------

struct TMacroExpander::Tag {
  String name;       // as written
  size_t after = 0;  // index of the "(" or of the end tag
};

TMacroExpander::TMacroExpander(TMacroExpander* parent, StringView startTag, StringView endTag) : parent_(parent) {
  // After a non-tag AddLine moves on by the length of the start tag, so an empty one would match
  // at the same place forever.
  if (startTag.empty()) throw EQoToolsException(kMacroEmptyStartTag);
  startTag_.assign(startTag);
  // ParseTag reads "(" after the name as the start of an argument list, so an end tag beginning
  // with it would be ambiguous.
  if (endTag.empty() || endTag.front() == u'(') throw EQoToolsException(Format(kMacroIllegalEndTag, {endTag}));
  endTag_.assign(endTag);
}

TMacro* TMacroExpander::DefineMacro(StringView name, StringView value) {
  auto macro = std::make_unique<TMacro>(name);
  if (value.empty()) {
    macro->Body().Add(String());
  } else {
    macro->Body().SetText(value);
  }
  return AddMacro(std::move(macro));
}

TMacro* TMacroExpander::AddMacro(std::unique_ptr<TMacro> macro) {
  TMacro* added = macro.release();
  // On a duplicate Add raises, so the return below never hands out a freed macro.
  macros_.Add(added);  // a refused duplicate is freed by the list
  return added;
}

TMacro* TMacroExpander::FindMacro(StringView name) const {
  // CompareNames casts the key back to a String, so the view has to be copied into one.
  const String key(name);
  // The nearest definition wins: inside a macro's value a parameter hides a root macro of the same
  // name.
  for (const TMacroExpander* e = this; e != nullptr; e = e->parent_) {
    int index = 0;
    if (e->macros_.Search(&key, index)) return static_cast<TMacro*>(e->macros_.GetItem(index));
  }
  return nullptr;
}

int TMacroExpander::Level() const {
  int level = 0;
  for (const TMacroExpander* e = parent_; e != nullptr; e = e->parent_) ++level;
  return level;
}

TMacroExpander& TMacroExpander::Root() {
  TMacroExpander* e = this;
  while (e->parent_ != nullptr) e = e->parent_;
  return *e;
}

// Leaves tag.after on whatever follows the name: in <! name !> the name starts at index 3 and
// after is 8. The caller must already have found the start tag at start.
bool TMacroExpander::ParseTag(StringView line, size_t start, Tag& tag) const {
  const size_t n = line.size();
  size_t i = start + startTag_.size();
  while (i < n && line[i] < 0x21) ++i;
  const size_t nameStart = i;
  while (i < n && IsMacroNameChar(line[i])) ++i;
  if (i == nameStart) return false;
  tag.name.assign(line.substr(nameStart, i - nameStart));
  while (i < n && line[i] < 0x21) ++i;
  if ((i < n && line[i] == u'(') || SameTextAt(line, i, endTag_)) {
    tag.after = i;
    return true;
  }
  return false;
}

void TMacroExpander::SplitArguments(StringView line, size_t& pos, StringView macroName, std::vector<String>& args) {
  const size_t n = line.size();
  // The opening "(" is not counted, so the ")" that takes parens to -1 closes the list. In (a,
  // f(b, c)) the second comma is met at depth 1, which gives the two arguments a and f(b, c).
  int parens = 0;
  int brackets = 0;
  bool quoted = false;
  bool closed = false;
  std::vector<StringView> raw;
  size_t argStart = pos + 1;
  size_t i = pos + 1;
  for (; i < n; ++i) {
    const Char c = line[i];
    if (c == u'(') {
      ++parens;
    } else if (c == u')') {
      if (--parens < 0) {
        raw.push_back(line.substr(argStart, i - argStart));
        ++i;
        closed = true;
        break;
      }
    } else if (c == u'[') {
      ++brackets;
    } else if (c == u']') {
      --brackets;
    } else if (c == u'\'') {
      quoted = !quoted;
    } else if (c == u',' && parens == 0 && brackets == 0 && !quoted) {
      raw.push_back(line.substr(argStart, i - argStart));
      argStart = i + 1;
    }
  }
  if (!closed || quoted) ReportError(Format(kMacroSyntaxError, {macroName}), true);
  pos = i;
  // Dropping empty pieces means that <!m(a,,b)!> passes two arguments and <!m()!> none.
  for (StringView r : raw) {
    String arg = Trim(r);
    if (!arg.empty()) args.push_back(std::move(arg));
  }
}

void TMacroExpander::SkipEndTag(StringView line, size_t& pos) {
  while (pos < line.size() && line[pos] < 0x21) ++pos;
  if (SameTextAt(line, pos, endTag_)) {
    pos += endTag_.size();
  } else {
    // This error does not raise; pos stays behind the skipped blanks and the text goes on from
    // there.
    ReportError(Format(kMacroNoEndTag, {endTag_}), false);
  }
}

void TMacroExpander::ExpandInChild(TMacro& macro, const std::vector<String>& args, std::vector<String>& lines) {
  TMacroExpander child(this, startTag_, endTag_);
  // Arguments not yet handed to the child are freed with this vector when an
  // expansion raises.
  std::vector<std::unique_ptr<TMacro>> argMacros;
  for (size_t i = 0; i < args.size(); ++i) {
    child.AddLine(args[i]);
    // The index is in range because AddLine has compared the number of arguments with Params
    // first.
    auto argMacro = std::make_unique<TMacro>(macro.Params()[static_cast<int>(i)]);
    argMacro->Body().Assign(child.Output());
    // Otherwise this argument's lines would turn up again in the next argument and in the result.
    child.Output().Clear();
    argMacros.push_back(std::move(argMacro));
  }
  // Added only after all arguments are expanded, so that a tag in one argument cannot pick up
  // another argument by its parameter name.
  for (std::unique_ptr<TMacro>& m : argMacros) child.AddMacro(std::move(m));
  const TStringList& body = macro.Body();
  for (int i = 0; i < body.Count(); ++i) child.AddLine(body[i]);
  lines = child.Output().ToVector();
}

void TMacroExpander::Emit(String line) {
  if (parent_ != nullptr) {
    TMacroExpander& root = Root();
    // Text is counted at each child level it passes through, so two nested children count it
    // twice. The count is not reset between lines: the limit covers the root's whole life.
    root.emitted_ += line.size();
    if (root.emitted_ > kMaxMacroExpansionSize) {
      // The macro whose value or arguments this child expands; it is null if the parent has not
      // met a known tag yet.
      const TMacro* expanding = parent_->currentMacro_;
      ReportError(Format(kMacroTooLarge, {static_cast<unsigned long long>(kMaxMacroExpansionSize),
                                          expanding != nullptr ? expanding->Name() : String()}),
                  true);
    }
  }
  output_.Add(line);
}

void TMacroExpander::ReportError(const String& message, bool raise) {
  // This is the reporting expander's own line, so an error inside a macro's value shows the line
  // of that value, not the template line that used it.
  const String shown = ShownLine(currentLine_);
  for (TMacroExpander* e = this; e != nullptr; e = e->parent_) {
    if (e->OnError) {
      e->OnError(*this, Format(kMacroErrorCallback, {message, shown}));
      break;
    }
  }
  if (raise) throw EMacroExpansionError(Format(kMacroErrorRaised, {shown, message}));
}

void TMacroExpander::AddLine(StringView input) {
  currentLine_.assign(input);
  const String lineCopy = currentLine_;  // the view below must not follow later changes
  const StringView line = lineCopy;
  const size_t n = line.size();
  const bool hadStartTag = line.find(startTag_) != npos;
  String out;
  size_t pos = 0;          // line.substr(pos) is what is not consumed yet
  size_t endTagAt = npos;  // an end tag found after an earlier start tag
  for (;;) {
    const size_t start = line.find(startTag_, pos);
    if (start == npos) break;
    // An end tag that still lies ahead is reused, so a line with many start tags is not searched
    // to its end for each of them.
    if (endTagAt == npos || endTagAt < start + startTag_.size()) {
      endTagAt = FindText(line, start + startTag_.size(), endTag_);
      // Without a further end tag nothing more can be a tag; the rest is appended as written.
      if (endTagAt == npos) break;
    }
    Tag tag;
    TMacro* macro = nullptr;
    const bool isTag = ParseTag(line, start, tag);
    if (isTag) macro = FindMacro(tag.name);
    if (!isTag || (macro == nullptr && Root().keepUndefined_)) {
      // Not a tag, or one that stays as written: go on after its start tag,
      // so that the tags of an argument list are still expanded.
      const size_t next = start + startTag_.size();
      out.append(line.substr(pos, next - pos));
      pos = next;
      continue;
    }
    out.append(line.substr(pos, start - pos));
    pos = tag.after;
    if (macro == nullptr) {
      ReportError(Format(kMacroUndefined, {tag.name}), false);
      if (pos < n && line[pos] == u'(') {
        // The list is split only to move pos behind it, yet a malformed one still raises the
        // syntax error.
        std::vector<String> ignored;
        SplitArguments(line, pos, tag.name, ignored);
      }
      SkipEndTag(line, pos);
      continue;
    }
    currentMacro_ = macro;
    // The walk starts at the parent, so a macro may occur twice side by side in a line. Arguments
    // are expanded in the child, so a macro used within its own argument list counts as a cycle.
    for (const TMacroExpander* e = parent_; e != nullptr; e = e->parent_) {
      if (e->currentMacro_ == macro) ReportError(Format(kMacroCyclic, {macro->Name()}), true);
    }
    // An expander at level 15 may still expand a tag in a child of level 16; a tag found there is
    // refused.
    if (Level() > kMaxMacroLevels - 1) ReportError(Format(kMacroTooManyLevels, {kMaxMacroLevels, macro->Name()}), true);
    std::vector<String> args;
    if (pos < n && line[pos] == u'(') SplitArguments(line, pos, macro->Name(), args);
    const int argCount = static_cast<int>(args.size());
    if (argCount > macro->Params().Count()) {
      ReportError(Format(kMacroTooManyParams, {argCount, macro->Name()}), true);
    } else if (argCount < macro->Params().Count()) {
      ReportError(Format(kMacroNotEnoughParams, {argCount, macro->Name()}), true);
    }
    SkipEndTag(line, pos);
    std::vector<String> lines;
    ExpandInChild(*macro, args, lines);
    if (lines.size() == 1) {
      out.append(lines.front());
    } else if (lines.size() > 1) {
      // With six units before the tag, the continuation lines get six spaces; a tab counts as one.
      // The last line stays in out, so that the text behind the tag follows it.
      const String indent(out.size(), u' ');
      out.append(lines.front());
      Emit(std::move(out));
      for (size_t i = 1; i + 1 < lines.size(); ++i) Emit(indent + lines[i]);
      out = indent + lines.back();
    }
  }
  out.append(line.substr(pos));
  // A tag with an empty value thus leaves no gap, while a line that was blank in the template is
  // kept.
  if (hadStartTag && IsBlankText(out)) return;
  Emit(std::move(out));
}

// ---- entry points ---------------------------------------------------------------------

void ExpandMacros(StringView text, const TStrings& macros, String& result) {
  result.clear();
  if (text.empty()) return;
  TMacroExpander root;
  for (int i = 0; i < macros.Count(); ++i) {
    const String entry = macros[i];
    // Only the first "=" splits, so a=b=c defines a with the value b=c.
    const size_t eq = entry.find(u'=');
    if (eq == npos) continue;
    root.DefineMacro(StringView(entry).substr(0, eq), StringView(entry).substr(eq + 1));
  }
  root.SetKeepUndefined(true);
  TStringList lines;
  lines.SetText(text);
  for (int i = 0; i < lines.Count(); ++i) root.AddLine(lines[i]);
  const TStringList& output = root.Output();
  for (int i = 0; i < output.Count(); ++i) {
    result.append(output[i]);
    result.append(u"\r\n");
  }
}

String ExpandMacros(StringView text, const TStrings& macros) {
  String result;
  ExpandMacros(text, macros, result);
  return result;
}

bool IsValidMacroName(StringView name) {
  if (name.empty()) return false;
  for (Char c : name) {
    // The same test as in ParseTag, so a name accepted here can stand in a tag.
    if (!IsMacroNameChar(c)) return false;
  }
  return true;
}

}  // namespace qor
