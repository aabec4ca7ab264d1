// Implementing an indexer in a Pascal class: a default array property
// "Items[Index: Integer]" with its read and write methods, filled from the
// implementation template the indexer dialog chose (its getter and setter
// code, its constructor and destructor code, and the members it adds to the
// class).
#pragma once

#include "editing/records/EditInfoItems.h"
#include "platform/rtl/text/String.h"

namespace qor {

class TCodeItem;
class TRavonEditor;

inline constexpr const Char* kNoIndexerImplementation = u"Classifier does not support indexer implementation.";
inline constexpr const Char* kDefaultIndexerName = u"Items";
inline constexpr const Char* kIndexerSnippetName = u"Indexer Implementation";

// What the indexer dialog edits: the indexer, and the template chosen
// (NoTemplate: none, plain accessors).
class TPascalIndexerTemplateInfo : public TIndexerTemplateInfo {
  QOR_PERSISTENT_CLASS(TPascalIndexerTemplateInfo)

 public:
  using TIndexerTemplateInfo::TIndexerTemplateInfo;

  bool NoTemplate = true;
  // The template's members, pasted into the class (a class template text).
  String TemplateText;
  // The whole bodies of the accessors, below their headers.
  String GetterCode;
  String SetterCode;
  String ConstructionCode;
  String DestructionCode;
};

// kNoIndexerImplementation for a classifier without member bodies or a
// helper; the indexer, its accessors, the template's creational code and
// members in one transaction.
void ImplementIndexer(TRavonEditor& editor, TCodeItem* item);

}  // namespace qor
