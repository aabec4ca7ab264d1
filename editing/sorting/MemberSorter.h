// Member sorters: the text of one classifier body (or of a line range of
// it) rebuilt with its members in a given order.
//
// The caller decides the order and passes the members as a list; the
// sorter produces the new lines of the body (Output) and changes nothing:
// the caller replaces the body's lines by them. Every member's lines are
// copied unchanged (the reformatting Pascal sorter regenerates the
// declarations instead), source regions ({$REGION} / #region) are copied
// whole and placed before or after the loose members by the language's
// RegionPosition (optionally sorted inside with SortInRegions), and the
// Pascal sorter writes the visibility and field-section keywords the new
// order needs.
//
// Nothing in the body is lost. Execute (the whole body) first completes the
// list with the members it does not name, after the named ones in source
// order; members declared together on one line ("A, B: Integer;") are
// written once, with the first of them; the other lines that belong to no
// member, no region and no keyword line (comments that are no prolog,
// other compiler directives) go with the member below them, and those below
// the last member stay at the end (the C# sorter refuses a body with a
// conditional directive between its members, kIrregularRegions); a comment after a visibility or section
// keyword stays without the keyword. Blank lines between members are not
// kept.
//
// Refusals (EQoToolsException, raised before the caller writes anything):
// kIrregularRegions when the body (or the range) starts and ends in
// different regions, a region holds items of other classifiers, or a
// member reaches into a region (a line would be written twice); the
// members' "bad formatted" text when a member reaches outside the body or
// overlaps another one in part; kNestedTypesNotSortable for a Pascal class
// holding nested types or a variant part; and kDefaultVisibilityRefused
// when a Pascal member of the unnamed (default) section would follow a
// named visibility section, where it would change its visibility.
#pragma once

#include <memory>
#include <set>
#include <vector>

#include "codemodel/base/CodeModelTypes.h"
#include "platform/rtl/classes/Classes.h"
#include "platform/rtl/text/String.h"

namespace qor {

class TCodeItem;
class TModuleEditor;
class TModuleItem;
class TSourceRegion;

inline constexpr const Char* kIrregularRegions = u"Sorting aborted: Irregular regions detected.";
inline constexpr const Char* kNestedTypesNotSortable = u"Cannot sort/rearrange class containing nested types.";
inline constexpr const Char* kVariantRecordsNotSortable = u"Variant Records cannot be rearranged";
inline constexpr const Char* kDefaultVisibilityRefused =
    u"Sorting aborted: unable to change to default visibility (%s.%s).";

enum class TSorterKind { CSharp, Pascal, ReformattingPascal };

class TQorCodeSorter {
 public:
  // lines: the module's text (not owned); members: the wanted order.
  TQorCodeSorter(TModuleEditor& editor, const TStrings& lines, TCodeItem& item, std::vector<TCodeItem*> members);
  virtual ~TQorCodeSorter();
  TQorCodeSorter(const TQorCodeSorter&) = delete;
  TQorCodeSorter& operator=(const TQorCodeSorter&) = delete;

  // The whole body, between its first and its last line.
  void Execute();
  // The lines first..last of the body.
  void ExecuteRange(int first, int last);
  const TStringList& Output() const { return output_; }

  // The body's first and last line (the lines between them are sorted).
  virtual void BodyLines(int& first, int& last) const;

 protected:
  [[noreturn]] static void RaiseIrregularRegions();
  void SortRange(TSourceRegion& region, int first, int last);
  void EmitRegions(const std::vector<TSourceRegion*>& regions);
  virtual void EmitRegion(TSourceRegion& region);
  virtual void EmitMembers(int first, int last, const std::vector<TSourceRegion*>& regions) = 0;
  // The members of the list EmitMembers writes for first..last, in the
  // list's order: inside the range, outside the regions, and not sharing
  // the lines of one written before.
  std::vector<TCodeItem*> MembersToEmit(int first, int last, const std::vector<TSourceRegion*>& regions);
  // The kept lines that go in front of member (see above), then its lines
  // from its first prolog line to its last line.
  void EmitLinesOf(const TCodeItem& member);
  void EmitKeptLines(const TCodeItem* member);
  // Copies one line of the text; kIrregularRegions for a line copied before.
  void EmitSourceLine(int line);
  // The lines of first..last (inside root, the region that holds them)
  // that would be lost, each assigned to the member below it (nullptr:
  // after the last one).
  void CollectKeptLines(TSourceRegion& root, int first, int last);
  // Whether the line (one that no member or region holds) is written by
  // the sorter itself; otherwise text is what of it must be kept.
  virtual bool IsKeywordLine(int line, String& text) const;
  // Whether a line that belongs to no member may move with the member below
  // it; the sorter refuses (kIrregularRegions) when one may not.
  virtual bool IsMovableLine(const String&) const { return true; }

  TModuleEditor& editor_;
  const TStrings& lines_;
  TCodeItem& item_;
  std::vector<TCodeItem*> members_;
  TModuleItem* module_;
  TStringList output_;

 private:
  struct TKeptLine {
    const TCodeItem* member;  // the member below; nullptr after the last one
    String text;
    int line;
    bool written;
  };
  std::vector<TKeptLine> kept_;
  std::set<int> emittedLines_;
  std::vector<TSourceRegion*> topRegions_;
};

class TQorCSharpSorter : public TQorCodeSorter {
 public:
  using TQorCodeSorter::TQorCodeSorter;

 protected:
  void EmitMembers(int first, int last, const std::vector<TSourceRegion*>& regions) override;
  // Not a conditional directive (#if, #elif, #else, #endif) between
  // members: moved with one member it would pair with other lines, and the
  // sorted text would not compile.
  bool IsMovableLine(const String& text) const override;
};

class TQorPascalSorter : public TQorCodeSorter {
 public:
  // Refuses nested types and variant parts.
  TQorPascalSorter(TModuleEditor& editor, const TStrings& lines, TCodeItem& item, std::vector<TCodeItem*> members);

  // From the line after the class header to the line before its end.
  void BodyLines(int& first, int& last) const override;

 protected:
  void EmitRegion(TSourceRegion& region) override;
  void EmitMembers(int first, int last, const std::vector<TSourceRegion*>& regions) override;
  virtual void EmitMember(TCodeItem& member);
  // The line of a visibility or section keyword: kept without the keyword
  // when more follows it (a comment).
  bool IsKeywordLine(int line, String& text) const override;

  TCodeItemKind currentKind_ = ckField;
  TCodeSectionKind currentFieldSection_ = cskVar;
  TVisibility currentVisibility_ = scDefault;
};

class TQorReformattingPascalSorter : public TQorPascalSorter {
 public:
  using TQorPascalSorter::TQorPascalSorter;

 protected:
  // The prolog lines, then the declaration regenerated and wrapped.
  void EmitMember(TCodeItem& member) override;
};

std::unique_ptr<TQorCodeSorter> CreateSorter(TSorterKind kind, TModuleEditor& editor, const TStrings& lines,
                                             TCodeItem& item, std::vector<TCodeItem*> members);
// The sorted body of item (in a read-only transaction of the editor).
void SortClassText(TSorterKind kind, TCodeItem& item, const std::vector<TCodeItem*>& members, TStringList& text,
                   TModuleEditor& editor);
void SortCSharpRange(TSorterKind kind, TCodeItem& item, int firstLine, TStringList& text, TModuleEditor& editor,
                     const std::vector<TCodeItem*>& members, int lastLine);

// The members of a classifier a sorter rearranges: its children of kind
// field, method, property, event and resolution clause, in source order.
std::vector<TCodeItem*> SortableMembers(const TCodeItem& item);

}  // namespace qor
