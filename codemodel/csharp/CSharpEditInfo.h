// Edit information of C# items: where the parts of one declaration stand in
// the text, for the C# module editors that replace modifiers, rename an item
// or rewrite a declaration in place.
//
// TCSharpEditInfoExtractor re-reads the declaration of one item of a model
// (the text must be the one the model was parsed from) with the grammar of
// the C# parser and reports up to five ranges in a TCSharpEditInfo:
//
//   DeclRange         the declaration's first token to the end of its head
//   ModifiersRange    the first to the last modifier keyword
//   NameRange         the declared name (with its generic parameters)
//   HeadRange         delegates and methods: the start to the end of the
//                     name (methods) or of the parameter list (delegates)
//   InitializerRange  a constructor's ": base(...)" or ": this(...)"
//
// A range is start line, start column, end line, end column: lines 0-based,
// a start column 1-based, an end column the column after the last character.
// The extractor refuses (answers false, with an empty TCSharpEditInfo) an
// item that is nullptr, unplaced or BadFormat (a combined field, say), and
// any declaration that does not read as the item's kind; it never raises.
#pragma once

#include <memory>

#include "codemodel/csharp/CSharpModuleExplorer.h"
#include "codemodel/model/items/CodeItem.h"
#include "platform/rtl/classes/Classes.h"

namespace qor {

struct TCSharpRange {
  int StartLine = 0;
  int StartCol = 0;
  int EndLine = 0;
  int EndCol = 0;
};

class TCSharpEditInfo {
 public:
  // The item described (not owned).
  TCodeItem* Item = nullptr;

  // Frees the ranges and clears the item.
  void Clear();
  // Each range is created zero-filled on first use.
  TCSharpRange& DeclRange() { return Get(decl_); }
  TCSharpRange& InitializerRange() { return Get(initializer_); }
  TCSharpRange& ModifiersRange() { return Get(modifiers_); }
  TCSharpRange& NameRange() { return Get(name_); }
  TCSharpRange& HeadRange() { return Get(head_); }
  bool HasDeclRange() const { return decl_ != nullptr; }
  bool HasInitializerRange() const { return initializer_ != nullptr; }
  bool HasModifiersRange() const { return modifiers_ != nullptr; }
  bool HasNameRange() const { return name_ != nullptr; }
  bool HasHeadRange() const { return head_ != nullptr; }

 private:
  static TCSharpRange& Get(std::unique_ptr<TCSharpRange>& range) {
    if (!range) range = std::make_unique<TCSharpRange>();
    return *range;
  }
  std::unique_ptr<TCSharpRange> decl_;
  std::unique_ptr<TCSharpRange> initializer_;
  std::unique_ptr<TCSharpRange> modifiers_;
  std::unique_ptr<TCSharpRange> name_;
  std::unique_ptr<TCSharpRange> head_;
};

class TCSharpEditInfoExtractor : public TCSharpModuleExplorer {
 public:
  // True when the ranges of item could be determined from lines; on false
  // info is cleared. Kinds without a reader answer true with only the item.
  [[nodiscard]] bool Extract(TCSharpEditInfo& info, TCodeItem* item, const TStrings& lines);

 protected:
  // Always a plain TExplorerMetricsHandler.
  std::unique_ptr<TExplorerMetricsHandler> CreateMetricsHandler() override;

 private:
  void ReadItem(TCSharpEditInfo& info, TCodeItem& item);
  void ReadModifiers(TCSharpEditInfo& info, bool allowAsync);
  void ExpectKeyword(int id);
  // The range start at the current token / the end after the token before
  // the current one / after the current token.
  void StartAtToken(TCSharpRange& range) const;
  void EndBeforeToken(TCSharpRange& range) const;
  void EndAfterToken(TCSharpRange& range) const;
  void ReadClass(TCSharpEditInfo& info, TCodeItem& item);
  void ReadMethod(TCSharpEditInfo& info, TCodeItem& item);
};

// Creates an extractor, runs Extract, frees it.
bool GetCSharpEditInfo(TCSharpEditInfo& info, TCodeItem* item, const TStrings& lines);

}  // namespace qor
