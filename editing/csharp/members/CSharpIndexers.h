// Indexers of C#: an indexer ("this[int index]") through the indexer dialog,
// from an implementation template when the dialog names one (its members,
// accessor code and creational code).
#pragma once

#include "platform/rtl/text/String.h"

namespace qor {

class TClassItem;
class TCodeItem;
class TCSharpModuleEditor;

inline constexpr const Char* kIndexerNeedsClassifier = u"An indexer is implemented in a classifier item only";

// May an indexer implementation go into classItem: kNoIndexerImplementation
// for a classifier without member bodies and for helpers.
void CheckIndexerImplementation(const TClassItem& classItem);

// The command on the classifier item; EInvalidOperation
// kIndexerNeedsClassifier for any other item (the caller passes the class
// at the caret, or refuses itself).
void ImplementIndexer(TCSharpModuleEditor& editor, TCodeItem* item);

}  // namespace qor
