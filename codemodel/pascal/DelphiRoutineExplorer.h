// The routine grammar of the Delphi explorer.
//
// TDelphiRoutineExplorer reads what the routine keywords start: headings
// with their directives, method declarations (one part in a class body),
// method implementations, resolution clauses, procedures, anonymous methods,
// and the local declarations of a routine that ExploreRoutineBody reads on
// demand. TDelphiModuleExplorer (DelphiModuleExplorer.h) derives from it and
// supplies the grammar of types and members, which a routine meets in its
// local declarations and in procedural types: the hooks below.
//
// Bodies are not modelled in the main parse: a routine that has a body
// becomes the current container, and the framework's BEGIN / END handling
// (BeginBlock, PopContainer) records where its body begins and ends.
#pragma once

#include "codemodel/base/CodeModelTypes.h"
#include "codemodel/model/items/ClassItems.h"
#include "codemodel/model/items/MemberItems.h"
#include "codemodel/pascal/PascalModuleExplorer.h"
#include "platform/rtl/text/String.h"

namespace qor {

class TDelphiRoutineExplorer : public TCustomPascalModuleExplorer {
 public:
  // CONSTRUCTOR .. OPERATOR met by a declaration loop (the current token is
  // the keyword): after ":" nothing (a procedural type the field reader
  // skips); after "=" a procedural type (read over in a routine's local
  // types, and after "of" or "to" in declarations); otherwise, by the name that
  // follows, a method declaration (one part in a class body), a method
  // resolution clause (several parts in a class body), a method
  // implementation (several parts elsewhere), a procedure (one part
  // elsewhere) or an anonymous method (no name inside a routine body).
  // Errors are recorded and mark the item; the token that ended the routine
  // is handed back to the loop.
  void ParseRoutineKeyword(int keywordId) override;
  // Kind, name and position; "(...)" into Parameters; ": Type" into
  // DataName (only for function-like kinds); then the directives.
  void ParseRoutineHeading(TProcItem* routine, TMethodKind kind, const TItemPos& position, StringView name) override;
  // The local sections, fields and nested routines of routine, up to its
  // body start line (or to its end with wholeBody).
  void ParseRoutineDeclarations(TProcItem* routine, bool wholeBody, bool& cancelled) override;
  // The method directive of a keyword id of the groups FORWARD .. DELAYED
  // and VIRTUAL .. FINAL; any other id raises Exception "Reserved word %d is
  // not a proc directive".
  static TMethodDirective RoutineDirectiveOf(int keywordId);

 protected:
  TDelphiRoutineExplorer() = default;

  // ---- the grammar of types and members (TDelphiModuleExplorer)
  // PROCEDURE or FUNCTION after "=" (or after "reference to", or inside a
  // field's type when inFieldType): the current token is the keyword.
  virtual TDelegateItem* ParseProceduralType(TMethodKind kind, bool inFieldType, bool methodReference) = 0;
  // VAR, CONST, TYPE (local: RESOURCESTRING, LABEL and THREADVAR too): the
  // section item, which also sets the declaration state.
  virtual TCodeSectionItem* ParseCodeSection(int keywordId, bool local) = 0;
  // A field list at the current identifier.
  virtual TFieldItem* ParseFieldList(bool checkSeparator) = 0;
  // The text from the current token to the first token of stopSet.
  virtual String ReadTypeText(const TKeywordSet& stopSet) = 0;
  // The current token is RECORD: reads to the matching END.
  virtual void SkipInlineRecord() = 0;
  // In a class body, after an error: passes over the tokens to the end of
  // the member; made, the item the member's tokens had begun, is marked.
  virtual void SkipRestOfMember(TCodeItem* made) = 0;

  // Free Pascal's "generic" stood before the routine keyword (or the CLASS
  // before it) that comes next: the routine is marked.
  void SetGenericRoutinePending(bool on) { genericRoutinePending_ = on; }
  bool genericRoutinePending_ = false;

  // The result type of a heading after its ":" (the current token), as
  // Helper().NextTypeName() reads it; a plain name followed by ";" on the
  // same line is scanned in place, the ";" then current. Procedural types
  // read theirs with it too.
  String ReadResultType();

 private:
  // A routine heading's dotted name, read once into one text: the parts with
  // their generic parameters ("<T, U>", "<>"), joined by "." ("A.B<T>.C").
  struct TRoutinePath {
    String Text;
    // The text while it lies in the source's own text (Text is empty then):
    // made a string only where the model keeps it.
    StringView Source;
    // The parts read; 0 for an anonymous method.
    int Count = 0;
    // The last part: where it starts in Text, where its name ends (its
    // generic parameters follow) and their number.
    size_t LastStart = 0;
    size_t LastNameEnd = 0;
    int LastArgCount = 0;
    // Made only once a part has generic parameters (else it is Text): the
    // parts as Name, or Name<,,> with ArgCount - 1 commas; ArityLastStart is
    // where the last part starts in it.
    String Arity;
    size_t ArityLastStart = 0;
    bool HasArity = false;

    StringView Whole() const { return Source.empty() ? StringView(Text) : Source; }
    StringView LastPart() const { return Whole().substr(LastStart); }
    StringView LastName() const { return Whole().substr(LastStart, LastNameEnd - LastStart); }
    StringView LastArgs() const { return Whole().substr(LastNameEnd); }
  };
  // Reads the dotted name of a routine heading, as the tokenizer helper's
  // identifier path (generic parameters read as such); with anonymousAllowed
  // a missing first part or a reserved word ends the read with no part.
  void ReadRoutinePath(TRoutinePath& path, bool anonymousAllowed);
  void ParseMethodDeclaration(TMethodKind kind, TRoutinePath& path, const TItemPos& position, bool classRoutine);
  void ParseMethodImplementation(TMethodKind kind, TRoutinePath& path, const TItemPos& position, bool classRoutine);
  void ParseProcedure(TMethodKind kind, TRoutinePath& path, const TItemPos& position);
  void ParseResolutionClause(TMethodKind kind, TRoutinePath& path, const TItemPos& position);
  bool ApplyRoutineDirective(TProcItem& routine, int keywordId);
  void ReadExternalSpec(TProcItem& routine);
  void SkipLocalTypeSection();
  void ReadLabelList();
  void AddAnonymousMethodLine(int line);
  // What the texts of MESSAGE and DISPID stop at.
  static const TKeywordSet& RoutineDirectiveStopSet();

  // While ParseRoutineDeclarations runs: the routine whose declarations are
  // read; set when a token there would start something outside it.
  TProcItem* localRoutine_ = nullptr;
  bool localStop_ = false;
};

}  // namespace qor
