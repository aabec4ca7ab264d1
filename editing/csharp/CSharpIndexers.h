// Indexers of C#: an indexer ("this[int index]") through the indexer dialog,
// from an implementation template when the dialog names one (its members,
// accessor code and creational code).
#pragma once

namespace qor {

class TClassItem;
class TCodeItem;
class TCSharpModuleEditor;

// May an indexer implementation go into classItem: kNoIndexerImplementation
// for a classifier without member bodies and for helpers.
void CheckIndexerImplementation(const TClassItem& classItem);

// The command on the classifier item.
void ImplementIndexer(TCSharpModuleEditor& editor, TCodeItem* item);

}  // namespace qor
