/*
 * Reads, reformats, extends and trims the uses clauses of a Pascal module. ScanClause turns the
 * clause's current text into entries with exact positions; the formatter, the mover and
 * AddEntriesToUses edit the text by them, and RescanUsesClause then copies the new text back into
 * the model item. A scan's positions hold only until the next text change, so each edit starts
 * from a fresh scan. Moving a unit deletes its entry and adds it to the other clause, and adding
 * to the interface clause in turn removes the unit from the implementation clause.
 * CompleteUsedUnits looks up type names in the module cache and feeds the units it finds into the
 * same insertion.
 */
#include "editing/pascal/operations/uses/UsesClauses.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <system_error>

#include "codemodel/base/DataTypes.h"
#include "codemodel/cache/ModuleCache.h"
#include "codemodel/language/Classifiers.h"
#include "codemodel/language/MemberSorting.h"
#include "codemodel/lex/ParamLists.h"
#include "codemodel/lex/PascalTokenizer.h"
#include "codemodel/lex/Tokenizers.h"
#include "codemodel/model/items/ClassItems.h"
#include "codemodel/model/items/CodeItem.h"
#include "codemodel/model/items/MemberItems.h"
#include "codemodel/model/items/ModuleItem.h"
#include "codemodel/model/services/CachedTypes.h"
#include "editing/core/CaretTargets.h"
#include "editing/core/TextRangeEdits.h"
#include "editing/records/EditResult.h"
#include "editing/tools/LineWrapping.h"
#include "editing/views/EditorInterfaces.h"
#include "foundation/core/MessageServer.h"
#include "foundation/core/QoExceptions.h"
#include "foundation/core/QoStrUtils.h"
#include "foundation/core/UserQuestions.h"
#include "foundation/forms/MessageDialogs.h"
#include "platform/rtl/system/SysUtils.h"

namespace qor {

namespace {

// Answers a reference to the pointer itself, so that TUsesClauseEnvironmentScope can assign
// through it. The environment is borrowed: nothing here deletes it.
TUsesClauseEnvironment*& InstalledEnvironment() {
  static TUsesClauseEnvironment* environment = nullptr;
  return environment;
}

// A list of the normalizer's kind: ";"-separated, double quotes group,
// strict delimiting.
void SetupDelimited(TStringList& list) {
  list.SetDelimiter(u';');
  list.SetQuoteChar(u'"');
  // With strict delimiting a blank does not split an entry, so a folder name that contains blanks
  // stays whole.
  list.SetStrictDelimiter(true);
}

void RemoveDuplicatesIgnoringCase(TStrings& entries) {
  // Works from the end and deletes the later of two equal entries, so the first one keeps its
  // place and spelling: A, B, a becomes A, B. A deletion at i does not shift the entries still to
  // be visited.
  for (int i = entries.Count() - 1; i > 0; --i) {
    for (int j = 0; j < i; ++j) {
      if (AnsiSameText(entries.Get(i), entries.Get(j))) {
        entries.Delete(i);
        break;
      }
    }
  }
}

bool StartsWithText(const String& text, const String& prefix) {
  return text.size() >= prefix.size() && AnsiSameText(text.substr(0, prefix.size()), prefix);
}

// ---- reading a clause from the text -------------------------------------------------------

struct TTextPos {
  int Line = 0;    // 0-based
  int Column = 1;  // 1-based
  bool operator<(const TTextPos& other) const { return Line != other.Line ? Line < other.Line : Column < other.Column; }
};

// Holds copies of the text and positions, so it is usable only while the clause is unchanged. In
// "uses A, B;" the one comma is recorded twice, as the comma after A and the comma before B, which
// lets EntryRange remove either entry together with it.
struct TScannedEntry {
  String Name;  // the qualified name without blanks
  String Path;  // the value of the "in" literal
  String Text;  // name [in 'literal'] [as name], as the formatter writes it
  TTextPos Start;
  TTextPos End;  // behind the entry
  bool CommaAfter = false;
  TTextPos CommaEnd;  // behind the comma after the entry
  TTextPos CommaBeforeStart;
  bool CommaBefore = false;
};

struct TScannedComment {
  TTextPos End;  // behind the comment
  String Text;
};

// Ok is set only when the closing semicolon was reached. A failed scan still carries the entries
// completed before it stopped, and a UsesEnd left at its default position means that no "uses" was
// found, which MoveUnitAtCaret tests for.
struct TScannedClause {
  bool Ok = false;  // "uses", entries, ";"
  TTextPos UsesStart;
  TTextPos UsesEnd;
  TTextPos SemicolonStart;
  TTextPos SemicolonEnd;
  std::vector<TScannedEntry> Entries;
  bool HasDirective = false;
  bool HasComment = false;
  // Where each directive and each comment ends (behind it); a comment lies
  // between two tokens, so it is inside a range of whole tokens when its end
  // is.
  std::vector<TTextPos> Directives;
  std::vector<TScannedComment> Comments;
  bool BadLiteral = false;
  String Unsupported;  // the first token the formatter does not know
};

// Reads the clause from its first line at its indentation: "uses", the
// entries and the ";". Comments and directives are noted and passed over.
class TClauseScanner {
 public:
  TClauseScanner(const TStrings& lines, int line, int column) : tokenizer_(lines) {
    tokenizer_.SetTolerateInvalid(true);
    // The tokenizer skips no kind, so comments and directives arrive in Next, which records them
    // before passing on.
    tokenizer_.SetSkipKinds(TTokenKinds{});
    tokenizer_.SetCommentTextMode(TCommentTextMode::Whole);  // a comment kept in place is written again
    // A line outside the text, like a failing GotoLine below, leaves the scanner at its end, so
    // Scan answers a clause that is not Ok instead of throwing.
    if (line < 0 || line >= lines.Count()) {
      atEnd_ = true;
      return;
    }
    try {
      // Lines are 0-based here and 1-based in the tokenizer; Next converts back in the other
      // direction.
      tokenizer_.GotoLine(line + 1, std::max(column, 1), false);
    } catch (const Exception&) {
      atEnd_ = true;
    }
  }

  TScannedClause Scan() {
    TScannedClause clause;
    // Without the keyword a default clause is returned, skipping Finish, so comments met on the
    // way are not reported either.
    if (!Next() || kind_ != TTokenKind::Identifier || !AnsiSameText(text_, u"uses")) return clause;
    clause.UsesStart = start_;
    clause.UsesEnd = end_;
    bool commaBefore = false;
    TTextPos commaStart;
    for (;;) {
      if (!Next()) return Finish(clause);
      // "uses ;" is accepted as a clause without units, the form DeleteEntry leaves behind when
      // the last unit goes. In "uses A, ;" an entry exists already, so the semicolon falls through
      // to Unsupported.
      if (kind_ == TTokenKind::Symbol && text_ == u";" && clause.Entries.empty()) {
        clause.SemicolonStart = start_;
        clause.SemicolonEnd = end_;
        clause.Ok = true;
        return Finish(clause);
      }
      if (kind_ != TTokenKind::Identifier) return Unsupported(clause);
      TScannedEntry entry;
      entry.Start = start_;
      entry.CommaBefore = commaBefore;
      entry.CommaBeforeStart = commaStart;
      entry.Name = text_;
      entry.End = end_;
      // Reads one token past the name, so the tests for "in", "as" and the separator below look at
      // a token that is already current. "System . SysUtils" is joined to System.SysUtils, and End
      // moves along with each part.
      for (;;) {
        if (!Next()) return Finish(clause);
        if (kind_ != TTokenKind::Symbol || text_ != u".") break;
        if (!Next() || kind_ != TTokenKind::Identifier) return Unsupported(clause);
        entry.Name += u"." + text_;
        entry.End = end_;
      }
      entry.Text = entry.Name;
      if (kind_ == TTokenKind::Identifier && AnsiSameText(text_, u"in")) {
        if (!Next()) return Finish(clause);
        if (kind_ != TTokenKind::Literal || !TryPascalStrToStr(text_, entry.Path)) {
          clause.BadLiteral = true;
          return Unsupported(clause);
        }
        // Text keeps the literal as written, quotes included, while Path holds its decoded value:
        // X in 'x.pas' has the path x.pas.
        entry.Text += u" in " + text_;
        entry.End = end_;
        if (!Next()) return Finish(clause);
      }
      if (kind_ == TTokenKind::Identifier && AnsiSameText(text_, u"as")) {
        if (!Next() || kind_ != TTokenKind::Identifier) return Unsupported(clause);
        entry.Text += u" as " + text_;
        entry.End = end_;
        if (!Next()) return Finish(clause);
      }
      if (kind_ != TTokenKind::Symbol || (text_ != u"," && text_ != u";")) return Unsupported(clause);
      const bool last = text_ == u";";
      if (!last) {
        entry.CommaAfter = true;
        entry.CommaEnd = end_;
        // The comma's start is carried over to the next round, where it becomes the
        // CommaBeforeStart of the following entry.
        commaBefore = true;
        commaStart = start_;
      }
      clause.Entries.push_back(entry);
      if (last) {
        clause.SemicolonStart = start_;
        clause.SemicolonEnd = end_;
        clause.Ok = true;
        return Finish(clause);
      }
    }
  }

 private:
  TScannedClause& Finish(TScannedClause& clause) {
    clause.HasDirective = clause.HasDirective || !directives_.empty();
    clause.HasComment = clause.HasComment || !comments_.empty();
    clause.Directives = directives_;
    clause.Comments = comments_;
    return clause;
  }
  TScannedClause& Unsupported(TScannedClause& clause) {
    // At the end of the text there is no offending token, so the message gets an empty one.
    clause.Unsupported = kind_ == TTokenKind::End ? String() : text_;
    clause.Ok = false;
    return Finish(clause);
  }
  // The next token that is neither a comment nor a directive; false at the
  // end of the text.
  bool Next() {
    if (atEnd_) return false;
    for (;;) {
      kind_ = tokenizer_.NextToken();
      if (kind_ == TTokenKind::End) {
        atEnd_ = true;
        text_.clear();
        return false;
      }
      text_ = tokenizer_.TokenText();
      const int line = tokenizer_.LineNo() - 1;
      end_ = TTextPos{line, tokenizer_.Column()};
      // Column stands behind the token, so the start is counted back by its length: "uses" at the
      // line's start ends at column 5 and gives 5 - 4 = 1. Of a comment, which may span lines,
      // only the end is kept.
      start_ = TTextPos{line, std::max(1, tokenizer_.Column() - static_cast<int>(text_.size()))};
      if (kind_ == TTokenKind::Comment) {
        comments_.push_back(TScannedComment{end_, text_});
        continue;
      }
      if (kind_ == TTokenKind::Directive) {
        directives_.push_back(end_);
        continue;
      }
      return true;
    }
  }

  TPascalTokenizer tokenizer_;
  TTokenKind kind_ = TTokenKind::End;
  String text_;
  TTextPos start_;
  TTextPos end_;
  bool atEnd_ = false;
  std::vector<TScannedComment> comments_;
  std::vector<TTextPos> directives_;
};

TScannedClause ScanClause(const TPascalModuleEditor& editor, const TUsesClause& clause) {
  const TStrings* lines = editor.Lines();
  if (lines == nullptr || clause.LineNr() < 0) return {};
  // The scan reads the editor's present text from the item's line and start column. These two must
  // therefore be right before each call, while the item's other positions and its unit list may be
  // out of date.
  return TClauseScanner(*lines, clause.LineNr(), std::max(clause.ItemStartPos(), 1)).Scan();
}

bool IsProgramLike(const TPascalModuleEditor& editor) {
  const TModuleItem* module = editor.GetModuleItem();
  // Without a module item both this test and IsUnit answer false, so the editor counts as neither
  // a program nor a unit.
  if (module == nullptr) return false;
  const TModuleType type = module->ModuleType();
  return type == mtProgram || type == mtLibrary || type == mtPackage;
}

bool IsUnit(const TPascalModuleEditor& editor) {
  const TModuleItem* module = editor.GetModuleItem();
  return module != nullptr && module->ModuleType() == mtUnit;
}

String Spaces(int count) { return StringOfChar(u' ', std::max(count, 0)); }

// The width of the line's leading white space, tabs expanded.
int LeadingWidth(const String& line, int tabWidth) {
  // Each tab counts with its full width wherever it stands: a blank and a tab of width 2 give 3.
  int width = 0;
  for (Char c : line) {
    if (c == u' ')
      ++width;
    else if (c == u'\t')
      width += std::max(tabWidth, 1);
    else
      break;
  }
  return width;
}

int UsesWidth(const TPascalModuleEditor& editor) {
  const TPascalSortingOptions* sorting = PascalSortingOptions();
  if (sorting != nullptr && sorting->CustomUsesWrapWidth()) return sorting->UsesWrapWidth();
  return editor.Options().WrapMargin();
}

// Lists the ";"-separated folders of text (double quotes group).
std::vector<String> SplitFolders(const String& text) {
  TStringList list;
  SetupDelimited(list);
  list.SetDelimitedText(text);
  std::vector<String> folders;
  for (int i = 0; i < list.Count(); ++i) {
    const String folder = Trim(list.Get(i));
    if (!folder.empty()) folders.push_back(folder);
  }
  return folders;
}

// The file names without extension of "*.pas" and then "*.dcu" in folder
// (extensions compared without case); nothing for a missing folder.
std::vector<String> UnitFilesOf(const String& folder) {
  std::vector<String> pas;
  std::vector<String> dcu;
  std::error_code error;
  // The overload with an error code reports a missing or unreadable folder instead of throwing, so
  // one bad search path entry does not stop the others.
  std::filesystem::directory_iterator it(std::filesystem::path(ToUtf8(folder)), error);
  if (error) return {};
  for (const auto& file : it) {
    std::error_code fileError;
    if (file.is_directory(fileError)) continue;
    const String name = FromUtf8(file.path().filename().string());
    const String ext = ExtractFileExt(name);
    if (AnsiSameText(ext, u".pas"))
      pas.push_back(ChangeFileExt(name, String()));
    else if (AnsiSameText(ext, u".dcu"))
      dcu.push_back(ChangeFileExt(name, String()));
  }
  // Directory iteration has no defined order; sorting makes the result repeatable, and keeping two
  // lists puts the source units first.
  std::sort(pas.begin(), pas.end());
  std::sort(dcu.begin(), dcu.end());
  pas.insert(pas.end(), dcu.begin(), dcu.end());
  return pas;
}

// Deletes "uses ;" of a clause that holds no unit, and releases the item.
// True when it went.
bool RemoveEmptyClause(TPascalModuleEditor& editor, TUsesClause*& clause) {
  const TScannedClause scan = ScanClause(editor, *clause);
  // A clause that still names a unit, or that cannot be read up to its semicolon, is left as it
  // is.
  if (!scan.Ok || !scan.Entries.empty()) return false;
  TTextRange range{clause->LineNr(), std::max(clause->ItemStartPos(), 1), scan.SemicolonEnd.Line,
                   scan.SemicolonEnd.Column};
  const String rest = editor.GetLine(scan.SemicolonEnd.Line)
                          .substr(std::min<size_t>(static_cast<size_t>(scan.SemicolonEnd.Column - 1),
                                                   editor.GetLine(scan.SemicolonEnd.Line).size()));
  // When only blanks follow the semicolon they are deleted too; other text on that line stays.
  if (Trim(rest).empty()) range.EndPos = static_cast<int>(editor.GetLine(scan.SemicolonEnd.Line).size()) + 1;
  TCodeItem* parent = clause->Parent();
  DeleteTextRange(editor, clause, range, false);
  if (parent != nullptr) {
    // The released item is destroyed at the end of this block. The pointer was passed by reference
    // and is set to null, so the caller cannot go on using it.
    std::unique_ptr<TCodeItem> released = parent->RemoveChild(clause);
    clause = nullptr;
  }
  return true;
}

// The entry of the scan that the caret (0-based character index) lies on
// or before, after the keyword; nullptr when none.
const TScannedEntry* EntryAtCaret(const TScannedClause& scan, int line, int charIndex) {
  // The caret index becomes a 1-based column. The first entry that ends behind the caret wins, so
  // in "uses A, B;" index 5 picks A, while index 6, on the comma, already picks B.
  const TTextPos caret{line, charIndex + 1};
  if (!(scan.UsesEnd < caret)) return nullptr;  // on or before "uses"
  for (const TScannedEntry& entry : scan.Entries)
    if (caret < entry.End) return &entry;
  return nullptr;
}

const TScannedEntry* EntryNamed(const TScannedClause& scan, const String& name) {
  // The answered pointer, like that of EntryAtCaret, points into scan.Entries, so the scan must
  // outlive it.
  for (const TScannedEntry& entry : scan.Entries)
    if (AnsiSameText(entry.Name, name)) return &entry;
  return nullptr;
}

// The whole entry and its comma: the comma after it with the blanks that
// follow it on its line (so "uses A, B;" loses "A, "), else the one before.
TTextRange EntryRange(const TPascalModuleEditor& editor, const TScannedEntry& entry) {
  TTextRange range{entry.Start.Line, entry.Start.Column, entry.End.Line, entry.End.Column};
  if (entry.CommaAfter) {
    range.EndLine = entry.CommaEnd.Line;
    range.EndPos = entry.CommaEnd.Column;
    const String line = editor.GetLine(range.EndLine);
    // The check against the line's size stops the loop at the end of the line, so the range does
    // not run on into the next one.
    const auto blankAt = [&line](int column) {
      return column >= 1 && static_cast<size_t>(column) <= line.size() &&
             (line[static_cast<size_t>(column - 1)] == u' ' || line[static_cast<size_t>(column - 1)] == u'\t');
    };
    while (blankAt(range.EndPos)) ++range.EndPos;
  } else if (entry.CommaBefore) {
    // Removing B from "uses A, B;" takes the comma in front with it and leaves "uses A;". A sole
    // entry has no comma on either side; its range is the entry alone, and RemoveEmptyClause
    // deletes the rest.
    range.StartLine = entry.CommaBeforeStart.Line;
    range.StartPos = entry.CommaBeforeStart.Column;
  }
  return range;
}

// Whether a text position lies in the range, its end included (a comment's
// end behind the range's last token).
bool InRange(const TTextRange& range, const TTextPos& pos) {
  const TTextPos start{range.StartLine, range.StartPos};
  const TTextPos end{range.EndLine, range.EndPos};
  // The start is excluded because a comment that ends exactly there lies in front of the range.
  return start < pos && !(end < pos);
}

// A comment that can stand where the deleted entry stood, on its line: a
// brace or parenthesis comment of one line.
bool IsInlineComment(const String& text) {
  // A line comment is refused, as it would swallow whatever follows the deleted entry on its line.
  // The length test below keeps "(*)" from counting as both opening and closing.
  if (text.find_first_of(u"\r\n") != String::npos) return false;
  return (text.starts_with(u"{") && text.ends_with(u"}")) ||
         (text.size() >= 4 && text.starts_with(u"(*") && text.ends_with(u"*)"));
}

// The comments inside the entry's range, which the deletion writes back.
std::vector<String> CommentsInRange(const TScannedClause& scan, const TTextRange& range) {
  std::vector<String> texts;
  for (const TScannedComment& comment : scan.Comments)
    if (InRange(range, comment.End)) texts.push_back(comment.Text);
  return texts;
}

// Why the entry cannot go without losing a directive or a comment of the
// clause; empty when it can. A unit moved out of a clause that holds a
// directive (wholeClause) could leave or enter a conditional part, so the
// move refuses any; a removal refuses a directive inside the text it
// deletes, a comment there that cannot stay on the line, and a directive
// or comment the emptied clause would take with it.
String EntryBlocker(const TPascalModuleEditor& editor, const TScannedClause& scan, const TScannedEntry& entry,
                    bool wholeClause) {
  const TTextRange range = EntryRange(editor, entry);
  // Here "last" means the only entry: its removal empties the clause, and with it would go every
  // comment and directive the clause holds.
  const bool last = scan.Entries.size() == 1;
  // Directives are checked before comments, and the first one that blocks is named in the message,
  // its line counted from 1.
  for (const TTextPos& pos : scan.Directives) {
    if (wholeClause || last || InRange(range, pos)) return Format(kUsesEntryHasDirective, {entry.Name, pos.Line + 1});
  }
  for (const TScannedComment& comment : scan.Comments) {
    if (last || (InRange(range, comment.End) && !IsInlineComment(comment.Text)))
      return Format(kUsesEntryHasComment, {entry.Name, comment.End.Line + 1});
  }
  return String();
}

// Removes the entry's text and the unit from the item; then an emptied
// clause.
void DeleteEntry(TPascalModuleEditor& editor, TUsesClause*& clause, const TScannedEntry& entry) {
  const String name = entry.Name;
  const TTextRange range = EntryRange(editor, entry);
  // The comments are collected before the text changes, since the deletion would remove them along
  // with the range.
  const std::vector<String> comments = CommentsInRange(ScanClause(editor, *clause), range);
  if (comments.empty()) {
    DeleteTextRange(editor, clause, range, false);
  } else {
    // The comments stay where the entry was.
    String kept;
    for (const String& comment : comments) kept += (kept.empty() ? String() : String(u" ")) + comment;
    // The blank goes on the side of the entry that remains: "uses A {x}, B;" without A becomes
    // "uses {x} B;", and "uses A, {x} B;" without B becomes "uses A {x};".
    kept = entry.CommaAfter ? kept + u" " : u" " + kept;
    ReplaceTextRange(editor, clause, range, true, kept);
  }
  clause->RemoveUnit(name);
  // RemoveEmptyClause works only on a clause that can be read, so a failed rescan ends here. After
  // "uses A;" the text is "uses ;", which scans as empty and is removed; clause may therefore be
  // null when this returns.
  if (!RescanUsesClause(editor, *clause)) return;
  RemoveEmptyClause(editor, clause);
}

}  // namespace

// ---- the environment --------------------------------------------------------------------------

TUsesClauseEnvironment* UsesClauseEnvironment() { return InstalledEnvironment(); }

TUsesClauseEnvironmentScope::TUsesClauseEnvironmentScope(TUsesClauseEnvironment* environment)
    : previous_(InstalledEnvironment()) {
  // The previous environment is remembered and put back by the destructor, so scopes can be nested
  // as long as they end in reverse order.
  InstalledEnvironment() = environment;
}

TUsesClauseEnvironmentScope::~TUsesClauseEnvironmentScope() { InstalledEnvironment() = previous_; }

// ---- the normalizer ------------------------------------------------------------------------------

TUsesClauseNormalizer::TUsesClauseNormalizer() {
  // Find needs a sorted list, and ignoring duplicates works only on one. A unit found as source
  // and as compiled file is thus held once, in the spelling added first.
  knownUnits_.SetSorted(true);
  knownUnits_.SetCaseSensitive(false);
  knownUnits_.SetDuplicates(TDuplicates::dupIgnore);
  SetupDelimited(groupOrder_);
  SetupDelimited(searchFolders_);
  SetupDelimited(aliases_);
  SetupDelimited(scopeNames_);
}

void TUsesClauseNormalizer::AddKnownUnit(const String& name) { knownUnits_.Add(name); }

void TUsesClauseNormalizer::SetSearchFolders(const String& text) {
  searchFolders_.SetDelimitedText(text);
  // Clears names given through AddKnownUnit as well, so those must be added after the folders are
  // set.
  knownUnits_.Clear();
  for (const String& folder : SplitFolders(text))
    for (const String& unit : UnitFilesOf(folder)) knownUnits_.Add(unit);
}

void TUsesClauseNormalizer::SetGroupOrder(const String& text) { groupOrder_.SetDelimitedText(text); }
void TUsesClauseNormalizer::SetAliases(const String& text) { aliases_.SetDelimitedText(text); }
void TUsesClauseNormalizer::SetScopeNames(const String& text) { scopeNames_.SetDelimitedText(text); }
String TUsesClauseNormalizer::GetScopeNames() const { return scopeNames_.DelimitedText(); }

String TUsesClauseNormalizer::GroupOf(const String& entry) const {
  String best;
  auto consider = [&](const String& prefix) {
    // The longest matching prefix wins and a tie keeps the earlier one: with the prefixes System
    // and System.Win, System.Win.Registry belongs to System.Win. Entries without a match share the
    // empty group.
    if (!prefix.empty() && StartsWithText(entry, prefix) && prefix.size() > best.size()) best = prefix;
  };
  for (int i = 0; i < groupOrder_.Count(); ++i) {
    if (groupOrder_.Get(i) == kUnitScopeNamesGroup) {
      for (int j = 0; j < scopeNames_.Count(); ++j) consider(scopeNames_.Get(j));
    } else {
      consider(groupOrder_.Get(i));
    }
  }
  return best;
}

void TUsesClauseNormalizer::Normalize(TStrings& entries, TStringList& lines) const {
  lines.Clear();
  // Aliases come before scope names, because an alias may lead to a short name that still needs
  // its scope. Either pass can make two entries equal, so duplicates are removed after each. The
  // entries are changed in place; only lines is built anew.
  if (aliases_.Count() > 0) {
    for (int i = 0; i < entries.Count(); ++i) {
      for (int a = 0; a < aliases_.Count(); ++a) {
        // The first matching alias applies and its value is not looked up again: WinTypes=Windows
        // turns WinTypes into Windows and stops there.
        if (AnsiSameText(entries.Get(i), aliases_.Names(a))) {
          entries.Put(i, aliases_.ValueFromIndex(a));
          break;
        }
      }
    }
    RemoveDuplicatesIgnoringCase(entries);
  }
  if (scopeNames_.Count() > 0) {
    for (int i = 0; i < entries.Count(); ++i) {
      int index = -1;
      // A name known as it stands only takes on the known spelling. Otherwise the scopes are tried
      // in order, so SysUtils becomes System.SysUtils when System is a scope and that unit is
      // known. A name found neither way stays as written.
      if (knownUnits_.Find(entries.Get(i), index)) {
        entries.Put(i, knownUnits_.Get(index));
        continue;
      }
      for (int s = 0; s < scopeNames_.Count(); ++s) {
        if (knownUnits_.Find(scopeNames_.Get(s) + u"." + entries.Get(i), index)) {
          entries.Put(i, knownUnits_.Get(index));
          break;
        }
      }
    }
    RemoveDuplicatesIgnoringCase(entries);
  }
  if (groupOrder_.Count() > 0) {
    // The scope names replace their placeholder at its own place, so prefixes listed before or
    // after it keep their rank.
    std::vector<String> prefixes;
    for (int i = 0; i < groupOrder_.Count(); ++i) {
      if (groupOrder_.Get(i) == kUnitScopeNamesGroup) {
        for (int j = 0; j < scopeNames_.Count(); ++j) prefixes.push_back(scopeNames_.Get(j));
      } else {
        prefixes.push_back(groupOrder_.Get(i));
      }
    }
    std::vector<String> remaining;
    for (int i = 0; i < entries.Count(); ++i) remaining.push_back(entries.Get(i));
    std::vector<String> ordered;
    for (const String& prefix : prefixes) {
      const String dotted = prefix + u".";
      // Each entry goes to the first prefix that fits and the order within a prefix is kept. With
      // Winapi and System, the entries MyUnit, System.SysUtils, Winapi.Windows become
      // Winapi.Windows, System.SysUtils, MyUnit. The dot keeps SystemTools out of the System
      // group.
      for (auto it = remaining.begin(); it != remaining.end();) {
        if (StartsWithText(*it, dotted)) {
          ordered.push_back(*it);
          it = remaining.erase(it);
        } else {
          ++it;
        }
      }
    }
    ordered.insert(ordered.end(), remaining.begin(), remaining.end());
    entries.Clear();
    for (const String& entry : ordered) entries.Add(entry);
  }
  // No entries give no lines at all, and FormatClause then leaves the text alone.
  if (entries.Count() == 0) return;
  lines.Add(u"uses");
  const String indent = Spaces(Indent);
  String line;
  String group;
  for (int i = 0; i < entries.Count(); ++i) {
    const String& entry = entries.Get(i);
    const String entryGroup = GroupOf(entry);
    if (!line.empty()) {
      // Two characters are counted for the separator and one for the closing comma or semicolon.
      // With a width of 80 and an indent of 2 the entries may fill 77 columns: 2 + 77 + 1 = 80. An
      // entry that is too long by itself still gets a line, since the test is skipped while the
      // line is empty.
      const bool newLine = OnePerLine || static_cast<int>(line.size() + 2 + entry.size()) > Width - Indent - 1 ||
                           !AnsiSameText(entryGroup, group);
      if (newLine) {
        lines.Add(indent + line + u",");
        line.clear();
      } else {
        line += u", ";
      }
    }
    line += entry;
    group = entryGroup;
  }
  lines.Add(indent + line + u";");
}

// ---- the formatter ---------------------------------------------------------------------------------

TUsesClauseFormatter::TUsesClauseFormatter(TPascalModuleEditor& editor, bool mode)
    : TPascalEditorTool(editor), mode_(mode) {}

void TUsesClauseFormatter::FormatClauses(std::vector<TUsesClause*> clauses) {
  TEditTransaction transaction(Editor());
  // Dropped at the start of each command, so that the next one reads the project's paths, aliases
  // and scope names again.
  normalizer_.reset();
  // Null clauses go first, because the comparison below reads from both pointers.
  clauses.erase(std::remove(clauses.begin(), clauses.end(), nullptr), clauses.end());
  std::sort(clauses.begin(), clauses.end(), [](const TUsesClause* a, const TUsesClause* b) {
    return a->LineNr() != b->LineNr() ? a->LineNr() < b->LineNr() : a->ItemStartPos() < b->ItemStartPos();
  });
  // Works from the bottom of the text upwards: a clause that grows or shrinks does not shift the
  // lines of those still to be formatted.
  for (auto it = clauses.rbegin(); it != clauses.rend(); ++it) {
    if ((*it)->LineNr() < 0) continue;
    if (ParseEntries(**it)) FormatClause(**it);
  }
}

bool TUsesClauseFormatter::ParseEntries(TUsesClause& clause) {
  // The entries are handed to FormatClause through this field, so the two calls must follow each
  // other for the same clause.
  entries_.clear();
  const TScannedClause scan = ScanClause(PascalEditor(), clause);
  // The clause is rebuilt from the entry texts alone, which would drop directives and comments, so
  // a clause that has either is refused. Each refusal posts one message and leaves the text
  // unchanged.
  if (clause.HasDirective() || scan.HasDirective) {
    MessageServer().AddText(Format(kUsesHasDirectives, {clause.GetDisplayText()}));
    return false;
  }
  if (scan.HasComment) {
    MessageServer().AddText(Format(kUsesHasComments, {clause.GetDisplayText()}));
    return false;
  }
  if (!scan.Ok || scan.Entries.empty()) {
    MessageServer().AddText(Format(kUsesUnsupportedToken, {clause.GetDisplayText(), scan.Unsupported}));
    return false;
  }
  for (const TScannedEntry& entry : scan.Entries) entries_.push_back(entry.Text);
  return true;
}

void TUsesClauseFormatter::FormatClause(TUsesClause& clause) {
  TPascalModuleEditor& editor = PascalEditor();
  const TScannedClause scan = ScanClause(editor, clause);
  const TPascalSortingOptions* sorting = PascalSortingOptions();
  const bool forceSingle = sorting != nullptr && sorting->ForceSingleLineUses();
  // The mode flips the option: with single-line uses off, mode true writes one unit per line, and
  // with it on, mode true fills the lines. Programs, libraries and packages get one per line in
  // either case.
  const bool onePerLine = forceSingle != mode_ || IsProgramLike(editor);
  const int blockIndent = editor.Options().BlockIndention();
  const int width = UsesWidth(editor);
  TStringList lines;
  if (sorting != nullptr && sorting->GroupAndSortUsesClause()) {
    if (normalizer_ == nullptr) {
      // Set up once per command: the search folders are listed once.
      normalizer_ = std::make_unique<TUsesClauseNormalizer>();
      normalizer_->Width = width;
      normalizer_->Indent = blockIndent;
      normalizer_->OnePerLine = onePerLine;
      // Without an active project the aliases, folders and scope names stay empty, so Normalize
      // skips those passes and the message about missing scope names appears below.
      if (TUsesClauseEnvironment* environment = UsesClauseEnvironment();
          environment != nullptr && environment->HasActiveProject()) {
        const String projectPath = environment->ProjectOption(u"DCC_UnitSearchPath");
        const String libraryPath = environment->LibraryPath();
        // The project's folders come before the library's; an empty project path is left out
        // rather than leaving a leading separator.
        const String folders = projectPath.empty() ? libraryPath : projectPath + u";" + libraryPath;
        normalizer_->SetSearchFolders(environment->ExpandMacros(folders));
        normalizer_->SetAliases(environment->ProjectOption(u"DCC_UnitAlias"));
        normalizer_->SetScopeNames(environment->ProjectOption(u"DCC_Namespace"));
      }
      normalizer_->SetGroupOrder(kUnitScopeNamesGroup);
    }
    TUsesClauseNormalizer& normalizer = *normalizer_;
    if (normalizer.ScopeNames().Count() == 0) {
      MessageServer().AddText(kNoUnitScopeNames);
      MessageServer().ShowMessages();
    }
    TStringList entries;
    for (const String& entry : entries_) entries.Add(entry);
    normalizer.Normalize(entries, lines);
  } else {
    lines.Add(u"uses");
    const String indent = Spaces(blockIndent);
    if (onePerLine) {
      for (size_t i = 0; i < entries_.size(); ++i)
        lines.Add(indent + entries_[i] + (i + 1 < entries_.size() ? u"," : u";"));
    } else {
      String line = indent;
      for (size_t i = 0; i < entries_.size(); ++i) {
        const String entry = entries_[i] + (i + 1 < entries_.size() ? u"," : u";");
        // The entry is measured with its comma or semicolon. The check for a blank line keeps a
        // first entry that is too wide from leaving a line of mere indentation above it.
        if (static_cast<int>(line.size() + entry.size()) >= width) {
          if (!Trim(line).empty()) lines.Add(TrimRight(line));
          line = indent;
        }
        line += entry + u" ";
      }
      if (!Trim(line).empty()) lines.Add(TrimRight(line));
    }
  }
  if (lines.Count() == 0) return;

  // What shares the first and last line with the clause stays.
  const int first = clause.LineNr();
  const int last = scan.SemicolonEnd.Line;
  const String firstLine = editor.GetLine(first);
  const String before = firstLine.substr(0, std::min<size_t>(scan.UsesStart.Column - 1, firstLine.size()));
  const String lastLine = editor.GetLine(last);
  const String after = lastLine.substr(std::min<size_t>(scan.SemicolonEnd.Column - 1, lastLine.size()));
  TStringList& buffer = editor.Buffer();
  buffer.Clear();
  // Code in front of the keyword keeps a line of its own: "unit X; uses A;" gives "unit X;" and
  // the clause starts below it without indentation. Mere blanks in front are kept as the
  // indentation of "uses".
  const bool keepBefore = !Trim(before).empty();
  if (keepBefore) buffer.Add(TrimRight(before));
  const String usesIndent = keepBefore ? String() : before;
  for (int i = 0; i < lines.Count(); ++i) buffer.Add(i == 0 ? usesIndent + lines.Get(i) : lines.Get(i));
  if (!Trim(after).empty()) buffer.Put(buffer.Count() - 1, buffer.Get(buffer.Count() - 1) + after);
  const int usesLine = first + (keepBefore ? 1 : 0);
  editor.ReplaceLines(&clause, first, true, last - first + 1);
  // The line and column are corrected before the rescan, because ScanClause starts reading at
  // exactly this place.
  clause.SetLineNr(usesLine);
  clause.SetItemStartPos(static_cast<int>(usesIndent.size()) + 1);
  RescanUsesClause(editor, clause);
  editor.EditResult().AddSelectedLine(usesLine);
  editor.EditResult().SetCaretPosition(usesLine, usesLine, -1);
}

// ---- the mover -----------------------------------------------------------------------------------------

void TUsesClauseMover::MoveUnitAtCaret(TUsesClause& clause) {
  TPascalModuleEditor& editor = PascalEditor();
  if (!IsUnit(editor)) throw EQoToolsException(kUnableToMoveModule);
  TEditorInterface* view = EditorInterface();
  int caretLine = 0;
  int caretIndex = 0;
  if (view == nullptr || !view->GetCursorPos(caretLine, caretIndex)) throw EQoToolsException(kUnableToMoveModule);
  TEditTransaction transaction(editor);
  const TScannedClause scan = ScanClause(editor, clause);
  // The default position means that the scan found no "uses" where the item says it is, so the
  // model and the text do not agree.
  if (scan.UsesEnd.Line == 0 && scan.UsesEnd.Column == 1) throw EQoToolsException(kUnableToMoveModule);
  const TScannedEntry* entry = EntryAtCaret(scan, caretLine, caretIndex);
  if (entry == nullptr) throw EQoToolsException(kUnableToMoveModule);
  if (const String why = EntryBlocker(editor, scan, *entry, true); !why.empty()) throw EQoToolsException(why);
  const TScannedEntry moved = *entry;
  // Read before the deletion, which may destroy the clause item when its only unit goes.
  const bool toInterface = !clause.GetIsPublic();
  TUsesClause* current = &clause;
  // The unit's name with its "in" part: the other clause gets the entry.
  String unitText = moved.Name;
  if (!moved.Path.empty()) unitText = moved.Text;
  // The other clause must be able to take the entry before this one gives
  // it up.
  if (TUsesClause* target = editor.FindUsesClause(toInterface); target != nullptr && !RescanUsesClause(editor, *target))
    throw EQoToolsException(kUnableToMoveModule);
  // The entry is deleted before it is added elsewhere. When AddEntriesToUses then looks for the
  // unit in the implementation clause, it is no longer there and no question about removing it is
  // asked.
  DeleteEntry(editor, current, moved);
  // The other part need not have a clause yet, since a missing one is created here. NothingToAdd
  // is accepted as well: the unit was already named there, so the deletion alone completes the
  // move.
  const TUsesAddition added = AddEntriesToUses(editor, toInterface, {unitText}, false);
  if (added.Outcome == TUsesAddition::TOutcome::ClauseUnreadable || added.Outcome == TUsesAddition::TOutcome::NoModel)
    throw EQoToolsException(kUnableToMoveModule);
  const TStrings* lines = editor.Lines();
  // The caret keeps its line and its column is cut to the line's new length. When the text no
  // longer reaches that line, no caret position is set.
  if (lines != nullptr && caretLine < lines->Count()) {
    const int length = static_cast<int>(lines->Get(caretLine).size());
    editor.EditResult().SetCaretPosition(caretLine, caretLine, std::min(caretIndex, length));
  }
}

void TUsesClauseMover::RemoveUnitFromClause(TUsesClause& clause, const String& name) {
  TPascalModuleEditor& editor = PascalEditor();
  if (!IsUnit(editor)) throw EQoToolsException(kUnableToMoveModule);
  TEditTransaction transaction(editor);
  const TScannedClause scan = ScanClause(editor, clause);
  const TScannedEntry* entry = EntryNamed(scan, name);
  if (entry == nullptr) throw EQoToolsException(kUnableToMoveModule);
  if (const String why = EntryBlocker(editor, scan, *entry, false); !why.empty()) throw EQoToolsException(why);
  TUsesClause* current = &clause;
  // The clause item may be gone after this call, so a caller that removes several units must look
  // the clause up again each time.
  DeleteEntry(editor, current, *entry);
}

String UnitRemovalBlocker(TPascalModuleEditor& editor, TUsesClause& clause, const String& name) {
  const TScannedClause scan = ScanClause(editor, clause);
  const TScannedEntry* entry = EntryNamed(scan, name);
  // A unit the clause does not name gives the same empty answer as one that can go, so an empty
  // answer does not prove that it is present.
  if (entry == nullptr) return String();
  return EntryBlocker(editor, scan, *entry, false);
}

bool MoveUsesUnitAtCursor(TModuleEditor& editor) {
  auto* pascal = dynamic_cast<TPascalModuleEditor*>(&editor);
  if (pascal == nullptr) return false;
  // False means that there was no clause at the caret to work on; a move that was started but
  // cannot be done throws instead.
  auto* clause = dynamic_cast<TUsesClause*>(EntityAtCursor(editor, false));
  if (clause == nullptr) return false;
  TUsesClauseMover mover(*pascal);
  mover.MoveUnitAtCaret(*clause);
  // The view is moved only now, after MoveUnitAtCaret has returned and its transaction has ended.
  const TEditResult& result = editor.EditResult();
  if (TEditorInterface* view = editor.EditorInterface();
      view != nullptr && result.HasFlag(TEditResult::kCaretPosition) && result.CaretLine() >= 0)
    view->GotoPos(result.CaretLine(), std::max(result.CaretColumn(), 0));
  return true;
}

bool RescanUsesClause(TPascalModuleEditor& editor, TUsesClause& clause) {
  const TScannedClause scan = ScanClause(editor, clause);
  // A clause that cannot be read leaves the item as it was, and callers use the answer to decide
  // whether its positions may be relied on.
  if (!scan.Ok) return false;
  TStringList names;
  TStringList paths;
  String list;
  for (const TScannedEntry& entry : scan.Entries) {
    if (!list.empty()) list += u", ";
    list += entry.Text;
  }
  while (clause.GetUnitCount() > 0) clause.RemoveUnit(clause.GetUnit(clause.GetUnitCount() - 1));
  // The unit list is emptied and filled again from the text rather than merged, so names, paths
  // and order match what stands there now.
  for (const TScannedEntry& entry : scan.Entries) clause.AddUnit(entry.Name, entry.Path);
  clause.SetUsesList(list);
  // The parser's convention: the 1-based column of the ";" (the 0-based
  // column just behind it).
  clause.SetHeaderEndLine(scan.SemicolonStart.Line);
  clause.SetHeaderEndPos(scan.SemicolonStart.Column);
  clause.SetEndLine(scan.SemicolonStart.Line);
  clause.SetEndPos(scan.SemicolonStart.Column);
  return true;
}

// ---- insertion ---------------------------------------------------------------------------------------------

namespace {

// The unit name of an entry ("X in 'x.pas'" names X).
String EntryName(const String& entry) {
  const size_t blank = entry.find_first_of(u" \t");
  return blank == String::npos ? entry : entry.substr(0, blank);
}

String JoinEntries(const std::vector<String>& entries) {
  String text;
  for (const String& entry : entries) {
    if (!text.empty()) text += u", ";
    text += entry;
  }
  return text;
}

}  // namespace

TUsesAddition AddEntriesToUses(TPascalModuleEditor& editor, bool interfaceSection, std::vector<String> entries,
                               bool select) {
  using TOutcome = TUsesAddition::TOutcome;
  if (entries.empty()) return {TOutcome::NothingToAdd};
  // Only a unit has an interface clause; in any other module the flag is ignored and the other
  // clause is looked up.
  const bool useInterface = interfaceSection && IsUnit(editor);
  TEditTransaction transaction(editor);
  TUsesClause* clause = editor.FindUsesClause(useInterface);
  const int blockIndent = editor.Options().BlockIndention();
  // The rescan comes first because both the test for units already named and the place of the
  // semicolon depend on the present text.
  if (clause != nullptr && RescanUsesClause(editor, *clause)) {
    entries.erase(std::remove_if(entries.begin(), entries.end(),
                                 [&](const String& entry) { return clause->Contains(EntryName(entry)); }),
                  entries.end());
    if (entries.empty()) return {TOutcome::NothingToAdd};
    const TScannedClause scan = ScanClause(editor, *clause);
    const int last = scan.SemicolonStart.Line;
    const String lastLine = editor.GetLine(last);
    const size_t semicolon = static_cast<size_t>(scan.SemicolonStart.Column - 1);
    TStringList& buffer = editor.Buffer();
    buffer.Clear();
    if (IsProgramLike(editor)) {
      // The old semicolon becomes a comma and each new entry gets its own line: "  Foo in
      // 'foo.pas';" plus Bar gives "  Foo in 'foo.pas'," and then "  Bar;".
      buffer.Add(lastLine.substr(0, semicolon) + u"," + lastLine.substr(semicolon + 1));
      const String indent = Spaces(LeadingWidth(lastLine, blockIndent));
      for (size_t i = 0; i < entries.size(); ++i)
        buffer.Add(indent + entries[i] + (i + 1 < entries.size() ? u"," : u";"));
    } else {
      // Adding B and C to "uses A;" gives "uses A, B, C;", which the wrapper then breaks at the
      // margin. Only the line with the semicolon is rewritten; the clause's earlier lines stay as
      // they are.
      const String text = lastLine.substr(0, semicolon) + u", " + JoinEntries(entries) + lastLine.substr(semicolon);
      const bool multiLine = clause->LineNr() != last;
      TStringWrapper wrapper(buffer, blockIndent, editor.Options().WrapMargin(), multiLine ? 0 : blockIndent);
      wrapper.WrapLine(text);
    }
    editor.ReplaceLines(clause, last, true, 1);
    RescanUsesClause(editor, *clause);
  } else {
    // A clause that is present but unreadable must not get a second one beside it, since Pascal
    // allows one uses clause in each part.
    if (clause != nullptr) return {TOutcome::ClauseUnreadable};  // left alone
    TModuleItem* module = editor.GetModuleItem();
    if (module == nullptr) return {TOutcome::NoModel};
    // The module owns the new item from here on and clause only refers to it.
    clause = module->AddChild(std::make_unique<TUsesClause>());
    clause->SetIsPublic(useInterface);
    if (!useInterface) clause->SetVisibility(scPrivate);
    for (const String& entry : entries) clause->AddUnit(EntryName(entry));
    clause->SetUsesList(JoinEntries(entries));
    clause->SetItemStartPos(1);
    editor.InsertDeclaration(*clause, editor.UsesInsertLine(useInterface), nullptr);
    // The start column is set once more after the insertion, because the rescan reads from it.
    // That scan also supplies the paths, which AddUnit was not given above.
    clause->SetItemStartPos(1);
    RescanUsesClause(editor, *clause);
  }
  if (select) {
    editor.EditResult().MarkFocusModule();
    editor.EditResult().AddSelectedLine(clause->LineNr());
    editor.EditResult().SetCaretPosition(clause->LineNr(), clause->LineNr(), -1);
  }
  // Taken before the implementation clause is trimmed; that clause lies further down, so its
  // removal does not shift this line.
  const TUsesAddition result{TOutcome::Added, clause->GetLastLine()};
  if (useInterface) {
    TStringList units;
    // By now entries holds only what was really added, so a unit the interface clause already
    // named is not brought up again.
    for (const String& entry : entries) units.Add(EntryName(entry));
    RemoveFromImplementationUses(editor, units);
  }
  return result;
}

TUsesAddition AddUnitsToUses(TPascalModuleEditor& editor, bool interfaceSection, const String& commaText, bool select) {
  TStringList list;
  list.SetCommaText(commaText);
  RemoveDuplicateLines(list);
  std::vector<String> entries;
  for (int i = 0; i < list.Count(); ++i) {
    const String unit = Trim(list.Get(i));
    if (unit.empty()) continue;
    // Compares trimmed names without case, which catches pairs that were still different as list
    // lines. The first spelling is kept.
    if (std::none_of(entries.begin(), entries.end(), [&](const String& e) { return AnsiSameText(e, unit); }))
      entries.push_back(unit);
  }
  return AddEntriesToUses(editor, interfaceSection, std::move(entries), select);
}

void RemoveFromImplementationUses(TPascalModuleEditor& editor, TStringList& units) {
  TUsesClause* clause = editor.FindUsesClause(false);
  if (clause == nullptr) return;
  // Deleting from the end keeps the remaining indexes valid. The caller's list is changed: it is
  // left with the units that the implementation clause really names.
  for (int i = units.Count() - 1; i >= 0; --i)
    if (!clause->Contains(units.Get(i))) units.Delete(i);
  if (units.Count() == 0) return;
  auto* options = dynamic_cast<TPascalEditorOptions*>(&editor.Options());
  // Without Pascal options the user is asked, and the answer cannot be stored for later.
  const TFeatureConfirmationMode mode = options != nullptr ? options->RemoveModuleFromImplUses() : afmConfirm;
  bool remove = false;
  if (mode == afmConfirm) {
    bool dontAsk = false;
    const TModalResult answer =
        AskUserWithCheckBox(kRemoveFromImplUsesQuestion + units.CommaText(), TMsgDlgType::mtConfirmation,
                            TMsgDlgButtons{TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo}, kDontAskMeAgain, dontAsk);
    remove = answer == mrYes;
    // The choice not to be asked again stores the answer just given. A stored afmDisabled later
    // matches neither branch, so remove stays false and nothing happens.
    if (dontAsk && options != nullptr) options->SetRemoveModuleFromImplUses(remove ? afmEnabled : afmDisabled);
  } else if (mode == afmEnabled) {
    remove = true;
    const TModuleItem* module = editor.GetModuleItem();
    MessageServer().AddMessage(module != nullptr ? module->FileName() : String(),
                               kAutoRemovedFromImplUses + Trim(units.Text()), clause->LineNr() + 1, 1);
    MessageServer().ShowMessages();
  }
  if (!remove) return;
  // A unit whose removal would take a directive or a comment with it stays,
  // with a note in the message view.
  for (int i = units.Count() - 1; i >= 0; --i) {
    // Checked here because RemoveUnitFromClause throws on a blocked unit, which would keep the
    // units after it from being removed.
    const String why = UnitRemovalBlocker(editor, *clause, units.Get(i));
    if (why.empty()) continue;
    MessageServer().AddText(why);
    MessageServer().ShowMessages();
    units.Delete(i);
  }
  TUsesClauseMover mover(editor);
  for (int i = 0; i < units.Count(); ++i) {
    // Looked up again for each unit, since removing the last one destroys the clause item.
    clause = editor.FindUsesClause(false);
    if (clause == nullptr) break;
    mover.RemoveUnitFromClause(*clause, units.Get(i));
  }
}

// ---- automatic completion -----------------------------------------------------------------------------

namespace {

// The kinds a used type may have: delegates, function pointers, method
// references, enumerations, unhandled types and the class kinds.
constexpr TCodeItems kUsedTypeKinds =
    kClassLikeKinds | TCodeItems{ckDelegate, ckFunctionPointer, ckMethodReference, ckEnum, ckUnhandledType};

// Present in the clause (nullptr: not).
bool Names(const TUsesClause* clause, const String& unit) { return clause != nullptr && clause->Contains(unit); }

bool Blocked(const TUsesClause* clause) {
  // A missing clause does not block, because one can be created. A clause with a directive does,
  // as a unit added to it could end up in a conditional part.
  return clause != nullptr && (clause->GetBadFormat() || clause->HasDirective());
}

// The types of each parameter of a Pascal parameter list; a list that does
// not parse gives nothing.
void AddParamTypes(StringView params, TStrings& list) {
  if (Trim(params).empty()) return;
  try {
    const std::unique_ptr<TParamList> parsed = ParseParamList(params, TSourceLanguageKind::lanPascal);
    for (int i = 0; i < parsed->Count(); ++i) {
      // An untyped parameter has no type name and adds nothing.
      const String type = Trim(parsed->GetParam(i)->TypeName());
      if (!type.empty()) list.Add(type);
    }
  } catch (const EParamListError&) {
  }
}

void AddName(const String& name, TStrings& list) {
  const String trimmed = Trim(name);
  if (!trimmed.empty()) list.Add(trimmed);
}

}  // namespace

void CollectUsedTypeNames(const TCodeItem& item, TStrings& list) {
  // Each case returns, so the general member case at the end is reached only by items that none of
  // the earlier ones took. Names may repeat; CompleteUnitsOfItem passes a sorted list that drops
  // duplicates.
  if (const auto* cls = dynamic_cast<const TClassItem*>(&item)) {
    const std::shared_ptr<TClassifierKind> classifier = cls->GetClassifier();
    if (classifier != nullptr && classifier->SupportsAncestor()) AddName(cls->Ancestor(), list);
    TStringList names;
    cls->GetAdditionalAncestorList(names);
    for (int i = 0; i < names.Count(); ++i) AddName(names.Get(i), list);
    cls->GetInterfaceList(names);
    for (int i = 0; i < names.Count(); ++i) AddName(names.Get(i), list);
    return;
  }
  if (const auto* delegate = dynamic_cast<const TDelegateItem*>(&item)) {
    AddParamTypes(delegate->Parameters(), list);
    if (delegate->IsDelegateFunction()) AddName(delegate->GetDataName(), list);
    return;
  }
  if (const auto* proc = dynamic_cast<const TProcItem*>(&item)) {
    AddParamTypes(proc->Parameters(), list);
    if (proc->IsFunctionLike()) AddName(proc->GetDataName(), list);
    return;
  }
  if (const auto* property = dynamic_cast<const TPropertyItem*>(&item)) {
    AddParamTypes(property->ArrayStr(), list);
    AddName(property->GetDataName(), list);
    return;
  }
  if (const auto* member = dynamic_cast<const TMemberItem*>(&item)) AddName(member->GetDataName(), list);
}

void CompleteUsedUnits(TPascalModuleEditor& editor, const TStrings& typeNames, bool interfaceSection) {
  if (!editor.Options().AutoCompleteUsedUnits()) return;
  if (Blocked(editor.FindUsesClause(interfaceSection))) return;
  TModuleItem* module = editor.GetModuleItem();
  TModuleCache* cache = CurrentModuleCache();
  if (module == nullptr || cache == nullptr) return;
  std::vector<String> frameworks{u"VCL", u"FMX", u"FMI"};
  const TUsesClauseEnvironment* environment = UsesClauseEnvironment();
  if (environment != nullptr && environment->HasActiveProject()) {
    // The list names the frameworks to leave out, so the active one is taken off it: with FMX
    // active, units of VCL and FMI are dropped. Without an active project or a framework name all
    // three are dropped.
    const String active = environment->Framework();
    frameworks.erase(std::remove_if(frameworks.begin(), frameworks.end(),
                                    [&](const String& name) { return !active.empty() && AnsiSameText(name, active); }),
                     frameworks.end());
  }
  TStringList units;
  units.SetSorted(true);
  units.SetCaseSensitive(false);
  units.SetDuplicates(TDuplicates::dupIgnore);
  // Both clauses are fetched once, which holds because the loop below changes no text; they are
  // not used after AddUnitsToUses.
  const TUsesClause* interfaceClause = editor.FindUsesClause(true);
  const TUsesClause* implementationClause = editor.FindUsesClause(false);
  for (int i = 0; i < typeNames.Count(); ++i) {
    const String& name = typeNames.Get(i);
    // Predefined types and types that the module declares itself need no unit.
    if (PascalDataTypeOf(name) != TDataType::dtUser || module->FindTypeByName(name, kUsedTypeKinds) != nullptr)
      continue;
    TTypeLocationList locations;
    TFindTypesOptions options;
    options.Locations = &locations;
    options.Mode = ftmByName;
    options.KindMask = kUsedTypeKinds;
    cache->FindTypes(TSourceLanguageKind::lanPascal, name, options);
    locations.ResolveLocations(true);
    // Every Pascal unit uses these two implicitly, so they must not be named in a clause. The
    // inner loop removes repeated locations too.
    for (const Char* system : {u"System", u"SysInit"})
      while (locations.Contains(system)) locations.Remove(system);
    locations.RemoveByPrefix(frameworks);
    if (locations.GetCount() == 0) continue;
    bool used = false;
    // One candidate that is already named, or that is the module itself, settles the type, even if
    // others come before it in the list.
    for (int l = 0; l < locations.GetCount() && !used; ++l) {
      const String& unit = locations.GetItem(l)->Location;
      used = Names(interfaceClause, unit) || Names(implementationClause, unit) || AnsiSameText(unit, module->Name());
    }
    // When several units declare the type and none is in use, the first location left after the
    // filters is taken.
    if (!used) units.Add(locations.GetItem(0)->Location);
  }
  if (units.Count() == 0) return;
  const TUsesAddition addition = AddUnitsToUses(editor, interfaceSection, units.CommaText(), false);
  String added;
  for (int i = 0; i < units.Count(); ++i) added += (i > 0 ? u", " : u"") + units.Get(i);
  switch (addition.Outcome) {
    case TUsesAddition::TOutcome::Added:
      // LastLine is 0-based and the message view counts from 1.
      MessageServer().AddMessage(module->FileName(), kAutoCompletedUses + added, addition.LastLine + 1, 1);
      break;
    case TUsesAddition::TOutcome::ClauseUnreadable:
      MessageServer().AddText(Format(kUsesClauseUnreadable, {added}));
      break;
    case TUsesAddition::TOutcome::NothingToAdd:
    case TUsesAddition::TOutcome::NoModel: return;
  }
  MessageServer().ShowMessages();
}

void CompleteUnitOfType(TPascalModuleEditor& editor, const String& typeName, bool interfaceSection) {
  if (!editor.Options().AutoCompleteUsedUnits() || Trim(typeName).empty()) return;
  TStringList names;
  names.Add(Trim(typeName));
  CompleteUsedUnits(editor, names, interfaceSection);
}

void CompleteUnitsOfItem(TPascalModuleEditor& editor, TCodeItem& item, bool interfaceSection) {
  // Tested here as well, so that no type names are collected when completion is switched off.
  if (!editor.Options().AutoCompleteUsedUnits()) return;
  TStringList names;
  names.SetSorted(true);
  names.SetCaseSensitive(false);
  names.SetDuplicates(TDuplicates::dupIgnore);
  CollectUsedTypeNames(item, names);
  if (names.Count() > 0) CompleteUsedUnits(editor, names, interfaceSection);
}

}  // namespace qor
