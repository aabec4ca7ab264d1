// Token lists, prolog stores and the edit-info items of the entity dialogs.
//
// A token list is a flat list of tokens with their positions, searched for
// a token sequence (the explaining-variable refactorings find every
// occurrence of the selected expression with it). A case-insensitive list
// upper-cases every text it takes (Unicode letters), so patterns and texts
// compare exactly.
//
// A prolog store keeps copies of the prolog lines (the comments and
// attributes directly above an entity) of one or several entities, taken
// before the entities are moved, sorted or copied, so that the prologs can
// be written again with them.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "codemodel/lex/Tokenizers.h"
#include "platform/rtl/classes/Classes.h"
#include "platform/rtl/text/String.h"

namespace qor {

class TCodeItem;
class TModuleEditor;

struct TTokenListEntry {
  TTokenListEntry(TTokenKind kind, String text) : Kind(kind), Text(std::move(text)) {}

  TTokenKind Kind;
  int Column = 0;  // 0-based character index of the token's start
  int Line = 0;    // 0-based
  // Set by the searches when the occurrence is the target of an assignment.
  bool Assigned = false;
  String Text;
};

// Equal kinds and equal texts (exact comparison).
bool SameToken(const TTokenListEntry& a, const TTokenListEntry& b);

class TTokenList : public TObject {
 public:
  explicit TTokenList(bool caseSensitive) : caseSensitive_(caseSensitive) {}

  bool CaseSensitive() const { return caseSensitive_; }
  // Appends an entry (its text upper-cased unless the list is
  // case-sensitive) and answers it; the caller sets Column and Line.
  TTokenListEntry& Add(TTokenKind kind, const String& text);
  int Count() const { return static_cast<int>(entries_.size()); }
  TTokenListEntry& Items(int index) const { return *entries_.at(static_cast<size_t>(index)); }
  // The first position from startIndex on where the pattern's entries
  // follow one another; false for an empty pattern or when fewer entries
  // than the pattern's remain. The next occurrence is searched from
  // index + pattern.Count().
  bool Find(const TTokenList& pattern, int startIndex, int& index) const;

 private:
  bool caseSensitive_;
  std::vector<std::unique_ptr<TTokenListEntry>> entries_;
};

// ---- prolog stores ---------------------------------------------------------------------

// The prolog of one item: its lines from PrologLine to LineNr - 1.
struct TPrologCodeItem {
  TStringList Lines;
  TCodeItem* Item = nullptr;  // not owned
};

class TPrologCodeStore : public TObject {
 public:
  TPrologCodeStore() = default;
  TPrologCodeStore(TCodeItem& item, const TStrings& lines) { Add(item, lines); }
  TPrologCodeStore(const std::vector<TCodeItem*>& list, const TStrings& lines);

  // Records the item's prolog from the text lines when it has one and is
  // not recorded yet.
  void Add(TCodeItem& item, const TStrings& lines);
  bool IndexOf(const TCodeItem* item, int& index) const;
  const TPrologCodeItem& GetItem(int index) const { return *items_.at(static_cast<size_t>(index)); }
  int Count() const { return static_cast<int>(items_.size()); }
  // The recorded prolog of item, empty when it is not recorded; the list is
  // the store's and valid until the next call.
  const TStringList& PrologOf(const TCodeItem* item);

 private:
  TStringList lines_;
  std::vector<std::unique_ptr<TPrologCodeItem>> items_;
};

// The prolog of one item, for the prolog editors.
class IPrologStore {
 public:
  virtual ~IPrologStore() = default;
  virtual TStringList& Lines() = 0;
};

// A prolog that can be regenerated from the item.
class IPrologEditor : public virtual IPrologStore {
 public:
  // Regenerates the prolog into Lines; indent -2 takes the indentation from
  // the item's line, -1 the item's Indention, else indent.
  virtual void UpdateLines(int indent) = 0;
  // Whether the regenerated lines differ from the prolog.
  virtual bool IsModified() = 0;
};

class TIPrologStore : public TObject, public virtual IPrologStore {
 public:
  // The item's prolog lines from the text lines (none without a prolog).
  TIPrologStore(const TCodeItem& item, const TStrings& lines);
  // The same over the editor's current lines (none outside a transaction).
  static std::unique_ptr<TIPrologStore> CreateForEditor(const TModuleEditor& editor, const TCodeItem& item);

  TStringList& Lines() override { return lines_; }

 private:
  TStringList lines_;
};

// The base of the prolog editors: nothing to regenerate, never modified.
class TBasePrologEditor : public TIPrologStore, public IPrologEditor {
 public:
  using TIPrologStore::TIPrologStore;

  TStringList& Lines() override { return TIPrologStore::Lines(); }
  void UpdateLines(int) override {}
  bool IsModified() override { return false; }
};

}  // namespace qor
